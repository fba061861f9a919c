// The medical family with every stage that is built (ME and SPP
// pre-processing with demodulation at half the rate, post-processing with
// detrending, the generator, the OPM enhancement with active shielding, the
// cardiology with its container and converters, the localisation with its
// conversion, filterbank, estimation stand-in and Kalman filter, the medical
// output selection) allocates nothing per frame: counted allocation
// functions (alloc_counter.h), glibc's heap statistics and the memory
// manager's block count over 1,000 frames of noise.

#include "core_frames_noalloc.h"

#include "core/medsigpro/medsigpro.h"
#include "core/medsigpro/opmenhancement.h"

#include <random>

class AlgCoreMedsigproNoAlloc : public CoreFramesNoAlloc
{
};

TEST_F(AlgCoreMedsigproNoAlloc, MedicalFramesAllocateNothing)
{
    writeFile("parameters.ini",
              "bMedsigproEnabled = true\nfSampleRate = 44100\niFrameshift = 64\niNumMedIn = 4\niNumMedOut = 2\n"
              "iNumAuxLspOut = 1\niNumAuxMicIn = 1\n");
    writeFile("medsigpro.ini", "bSigenhEnabled = 1\nbMesigproEnabled = 1\nbOpmEnhancementEnabled = 1\n"
                               "bSiggenEnabled = 1\nbSigselMedOutEnabled = 1\nbCardioEnabled = 1\nbLocEnabled = 1\n");
    writeFile("medsigpro_cardio.ini", "bSamplerateconCardioMedInMedOutEnabled = 1\niDownSampleFactorMed = 4\n"
                                      "bSamplerateconCardioAuxMicLSPEnabled = 1\n");
    writeFile("localization.ini", "bSigselEnabled = true\nbBpsrcEnabled = true\nbSiganaEnabled = true\n"
                                  "bPosestEnabled = true\nbKalmanEnabled = true\nBPSRCfCutoffHigh = 5000\n");
    writeFile("medsigpro_mesigpro.ini",
              "iNumMe = 2\niNumModIn = 1\niNumSppIn = 2\niNumModOut = 2\nbMEPreproEnabled = 1\n"
              "bSppPreproEnabled = 1\nbSRCEnabled = 1\nbPostprocessingEnabled = 1\nbSignalgeneratorEnabled = 1\n"
              "PostprobActive = 1\nPostprobDetrendingEnabled = 1\nPreprobGainAndDelayEnabled = 1\n"
              "PreproPreFilterpbActive[0] = 1\nPreproTimeDemodpeDemodulationType[1] = 3\n");
    writeFile("opm_enhancement.ini", "bOpmEnhancementActive = 1\nbActiveShieldingEnabled = 1\n"
                                     "bActiveShieldingActive = 1\n");
    tTovixAlgCore* psCore = makeCore();
    ASSERT_EQ(psCore->iInitResult, 0);
    ASSERT_NE(psCore->psMedsigpro, nullptr);
    const tTovixAlgCoreMedsigproSigenh* psSigenh = psCore->psMedsigpro->psSigenh;
    ASSERT_NE(psSigenh, nullptr);
    ASSERT_NE(psSigenh->psMesigpro, nullptr);
    EXPECT_NE(psSigenh->psMesigpro->psMePrepro, nullptr);
    EXPECT_NE(psSigenh->psMesigpro->psSppPrepro, nullptr);
    EXPECT_NE(psSigenh->psMesigpro->psPostpro, nullptr);
    ASSERT_NE(psSigenh->psOpmenhancement, nullptr);
    EXPECT_NE(psSigenh->psOpmenhancement->psActiveshielding, nullptr);
    const tTovixAlgCoreCardio* psCardio = psCore->psMedsigpro->psCardio;
    ASSERT_NE(psCardio, nullptr);
    EXPECT_NE(psCardio->psSigpro, nullptr);
    EXPECT_NE(psCardio->psSrcMedDown, nullptr);
    const tTovixAlgCoreMedsigproLoc* psLoc = psCore->psMedsigpro->psLoc;
    ASSERT_NE(psLoc, nullptr);
    EXPECT_NE(psLoc->psBpsrc, nullptr);
    EXPECT_NE(psLoc->psSigana, nullptr);
    EXPECT_NE(psLoc->psPosest, nullptr);
    EXPECT_NE(psLoc->psKalman, nullptr);
    TovixAlgCoreReset(psCore);
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-0.3f, 0.3f);
    const tTovixAlgCoreMainSignals& s = psCore->sMainSignals;
    auto feed = [&] {
        for (int c = 0; c < 4; ++c)
            for (int n = 0; n < 64; ++n)
                s.ppfMedIn[c][n] = dist(gen);
    };
    expectFramesAllocateNothing(feed);
}
