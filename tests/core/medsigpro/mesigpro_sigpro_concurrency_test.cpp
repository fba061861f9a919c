// A tab's thread switches the stages of the ME frequency-domain processing
// (subband selection, noise reduction with the cancellation's step rules,
// its control's step-size and noise-estimation types, reference selection
// and bin ranges (also out of range), the post equaliser, demodulation,
// combiner and its control, the children's own switches), the carrier
// offsets and sidebands (also out of range), the demodulation's first bin
// and offset reset and the combiner control's noise range while the ME top
// runs its frames: no data race (ThreadSanitizer), every output finite.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "core/medsigpro/mesigpro.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"

namespace mesigpro_sigpro_concurrency_tests
{

class MesigproSigproConcurrencyTest : public CoreRootTest
{
};

// Two threads share ps: the test thread runs every frame while the tab thread repeats one pass of
// stores. No particular output value is expected, because the settings a frame sees depend on
// timing.
TEST_F(MesigproSigproConcurrencyTest, TabSwitchesStagesWhileFramesRun)
{
    // Written before the init, which reads it. The stages start enabled so that their children
    // exist for the tab to write to; the post equaliser, for one, is not created when its switch
    // is off at init. Its keys carry the FFT size, so a new iFftOrder means renaming the
    // SigproPostMe128 keys too.
    writeConfigFile("medsigpro_mesigpro.ini",
                    "iNumMe = 2\niNumModIn = 0\niNumSppIn = 2\niNumModOut = 0\niFftOrder = 128\n"
                    "bSigproEnabled = 1\nSigprobActive = 1\nSigprobDemodulationEnabled = 1\n"
                    "SigproFreqdemodulationbActive = 1\nSigproiNumSubbandsOut = 30\nSigproiNumFramesStartUp = 4\n"
                    "SigprobNoiseReductionEnabled = 1\nSigproNoiseredbActive = 1\nSigproNoiseredbCanEnabled = 1\n"
                    "SigproNoiseredbSuppEnabled = 1\nSigproNoiseredCanbActive = 1\n"
                    "SigproNoiseredbControlEnabled = 1\nSigprobPostEqMeEnabled = 1\nSigproPostMe128bActive = 1\n"
                    "bSigproPostMe128EnabledPhaseEq = 1\nbSigproPostMe128ActivePhaseEq = 1\n");
    const int F = 32;
    tTovixAlgCoreMedsigproMesigpro* ps =
        TovixAlgCoreMedsigproMesigproInit(psRoot, psRootProfiler, F, 1000.0f, 2, 0, 2, 0);
    ASSERT_NE(ps, nullptr);
    // These checks stand before the thread starts: the tab dereferences the pointers unchecked,
    // and a failing ASSERT returns from the body, which must not happen while a std::thread is
    // joinable.
    tTovixAlgCoreMedsigproMesigproSigpro* psSp = ps->psSigpro;
    ASSERT_NE(psSp, nullptr);
    ASSERT_NE(psSp->psSubselMe, nullptr);
    ASSERT_NE(psSp->psFreqdemod, nullptr);
    ASSERT_NE(psSp->psCombcon, nullptr);
    ASSERT_NE(psSp->psCombiner, nullptr);
    ASSERT_NE(psSp->psNoisered, nullptr);
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* psCan = psSp->psNoisered->psNoisecan;
    ASSERT_NE(psCan, nullptr);
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* psCtl = psSp->psNoisered->psControl;
    ASSERT_NE(psCtl, nullptr);
    tTovixAlgCoreCommonFdEqualizer* psEq = psSp->psPostEqMe;
    ASSERT_NE(psEq, nullptr);

    std::atomic<bool> bDone{false};
    // Counts whole passes of the tab, not single stores.
    std::atomic<int> iWrites{0};
    std::thread tab([&] {
        for (int k = 0; !bDone.load(); ++k)
        {
            // The differing divisors keep the switches from moving in step: pass 6 turns selection
            // and demodulation off but leaves the combiner and its control on.
            TovixAlgCoreFieldStore(&psSp->bSubbandSelectionEnabled, T_BOOL(k % 2));
            TovixAlgCoreFieldStore(&psSp->bDemodulationEnabled, T_BOOL(k % 3 != 0));
            TovixAlgCoreFieldStore(&psSp->bCombinerControlEnabled, T_BOOL(k % 4 != 0));
            TovixAlgCoreFieldStore(&psSp->bCombinerFreqEnabled, T_BOOL(k % 5 != 0));
            TovixAlgCoreFieldStore(&psSp->psSubselMe->bActive, T_BOOL(k % 7 != 0));
            // Runs from -10 to 79, past both ends of the 65 bins (0 to 64) of a 128-point FFT.
            TovixAlgCoreFieldStore(&psSp->psSubselMe->piSubbandOffsetMeg[k % 2], k % 90 - 10);
            TovixAlgCoreFieldStore(&psSp->psSubselMe->peSubbandDirection[(k + 1) % 2], k % 3);
            // Runs from -5 to 34 against 30 subbands. A store bypasses the clamp applied when the
            // file is read, so the frame has to bound the value itself.
            TovixAlgCoreFieldStore(&psSp->psFreqdemod->iFirstSelectedBin, k % 40 - 5);
            TovixAlgCoreFieldStore(&psSp->psFreqdemod->bResetOffset, T_BOOL(k % 11 == 0));
            // First and last are separate stores, so a frame may pair values of different passes.
            // The range also turns empty within a pass: k = 30 gives first 20, last 10.
            TovixAlgCoreFieldStore(&psSp->psCombcon->iFirstNoiseSubband, k % 50 - 10);
            TovixAlgCoreFieldStore(&psSp->psCombcon->iLastNoiseSubband, 40 - k % 60);
            TovixAlgCoreFieldStore(&psSp->psCombcon->bBackgroundEstEnabled, T_BOOL(k % 2));
            TovixAlgCoreFieldStore(&psSp->bNoiseReductionEnabled, T_BOOL(k % 6 != 0));
            TovixAlgCoreFieldStore(&psSp->psNoisered->bSuppEnabled, T_BOOL(k % 2));
            TovixAlgCoreFieldStore(&psCan->pbNoAdaption[k % 2], T_BOOL(k % 3 == 0));
            TovixAlgCoreFieldStore(&psCan->pbStepsizeEstActive[k % 2], T_BOOL(k % 4 == 0));
            TovixAlgCoreFieldStore(&psCan->pbJustDifference[(k + 1) % 2], T_BOOL(k % 5 == 0));
            TovixAlgCoreFieldStore(&psCan->pbInstabilityCheck[k % 2], T_BOOL(k % 2));
            TovixAlgCoreFieldStore(&psCan->iSubbandsCarrier, k % 50 - 10);
            TovixAlgCoreFieldStore(&psCan->fMaxStepsize, 0.1f * float(k % 10));
            TovixAlgCoreFieldStore(&psSp->psNoisered->bControlEnabled, T_BOOL(k % 9 != 0));
            TovixAlgCoreFieldStore(&psCtl->peStepsizeEstType[k % 2], k % 6);
            TovixAlgCoreFieldStore(&psCtl->peMENoiseEstType[(k + 1) % 2], k % 8);
            TovixAlgCoreFieldStore(&psCtl->peSigRefNoiseEstType[k % 2], (k + 3) % 8);
            // k % 2 with (k / 2) % 2 reaches all four entries in four passes: [0][0], [1][0],
            // [0][1], [1][1].
            TovixAlgCoreFieldStore(&psCtl->ppeRefNoiseEstType[k % 2][(k / 2) % 2], (k + 5) % 8);
            TovixAlgCoreFieldStore(&psCtl->ppbRefSelected[k % 2][(k + 1) % 2], T_BOOL(k % 3 != 0));
            TovixAlgCoreFieldStore(&psCtl->pbExcitationDetection[k % 2], T_BOOL(k % 4 < 2));
            // The minimum can pass the maximum: k = 30 stores 25 here and 5 below.
            TovixAlgCoreFieldStore(&psCtl->ppiMinFreqBin[k % 2][k % 2], k % 40 - 5);
            TovixAlgCoreFieldStore(&psCtl->ppiMaxFreqBin[k % 2][k % 2], 35 - k % 45);
            TovixAlgCoreFieldStore(&psCtl->piMinFreqBinMe[k % 2], k % 40 - 5);
            TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish(psCtl);
            TovixAlgCoreFieldStore(&psCtl->fSmoothingThreshold, 0.5f + float(k % 20));
            TovixAlgCoreFieldStore(&psSp->bPostEqMeEnabled, T_BOOL(k % 5 != 1));
            TovixAlgCoreFieldStore(&psEq->bActive, T_BOOL(k % 7 != 2));
            TovixAlgCoreFieldStore(&psEq->bActiveMagnitudeEq, T_BOOL(k % 3 != 1));
            TovixAlgCoreFieldStore(&psEq->bActivePhaseEq, T_BOOL(k % 4 != 1));
            iWrites.fetch_add(1);
        }
    });
    TestRows<float> me(2, F), spp(2, F), none(1, F), out(2, F);
    bool bFinite = true;
    // Both minimums must be met: 3000 frames alone could finish before the tab had made enough
    // passes to overlap them.
    for (int f = 0; f < 3000 || iWrites.load() < 2000; ++f)
    {
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < F; ++j)
            {
                // f * F + j continues the tone across frames, and c shifts the phase so that the
                // channels differ.
                me.data[c][j] = float(std::sin(0.9 * (f * F + j) + c));
                spp.data[c][j] = float(std::cos(0.4 * (f * F + j) + c));
            }
        TovixAlgCoreMedsigproMesigproProcess(ps, me.ptr(), none.ptr(), spp.ptr(), out.ptr(), none.ptr());
        // Collected in a flag, since an ASSERT here would leave the body without joining the tab.
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < F; ++j)
                bFinite = bFinite && std::isfinite(out.data[c][j]);
    }
    // The tab ends its current pass before it sees the flag, so the join has to come before the
    // free; otherwise it would store into released memory.
    bDone.store(true);
    tab.join();
    EXPECT_TRUE(bFinite);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
}

}  // namespace mesigpro_sigpro_concurrency_tests
