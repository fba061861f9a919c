// The medical top, its signal enhancement and the ME signal processing top:
// child creation and failure, the per-frame routing with its copy and zero
// fallbacks, and the checks of the ME top's configuration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/medsigpro/medsigpro.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "medsigpro_fixture.h"

namespace medsigpro_top_tests
{

typedef tTovixAlgCoreMedsigpro tTop;
typedef tTovixAlgCoreMedsigproMesigpro tMe;

const int kTopF = 64;
const float kTopFs = 44100.0f;

class MedsigproTopTest : public CoreRootTest
{
protected:
    tTop* init(int iAuxMic, int iMedIn, int iAuxLsp, int iMedOut)
    {
        return TovixAlgCoreMedsigproInit(psRoot, psRootProfiler, kTopF, kTopFs, iAuxMic, iMedIn, iAuxLsp, iMedOut,
                                         nullptr);
    }
    // One frame with medical input rows of distinct ramps; outputs start as NaN
    // so that a row left unwritten shows.
    void frame(tTop* ps, Rows& medIn, Rows& lsp, Rows& medOut)
    {
        Rows aux(1, kTopF), amb(TovixAlgCoreAtLeastOne(ps->iNumAuxLspOut), kTopF);
        for (auto& r : lsp.data)
            std::fill(r.begin(), r.end(), std::nanf(""));
        for (auto& r : medOut.data)
            std::fill(r.begin(), r.end(), std::nanf(""));
        TovixAlgCoreMedsigproProcess(ps, aux.rows(), medIn.rows(), amb.rows(), nullptr, lsp.rows(), medOut.rows());
    }
    static Rows ramps(int iRows)
    {
        Rows r(iRows, kTopF);
        for (int i = 0; i < iRows; ++i)
            for (int n = 0; n < kTopF; ++n)
                r.data[i][n] = 0.01f * float(n + 1) + float(i);
        return r;
    }
};

// Generator keys behind pcKey: iChannels sine channels, each straight to its
// output (the other sources off).
std::string sineGenerator(const char* pcKey, int iChannels, double dFreq, double dAmplitude)
{
    std::string s;
    for (const char* pcCount : {"iNumChannelsWaveread", "iNumChannelsNoise", "iNumChannelsDcgen",
                                "iNumChannelsTriggen", "iNumChannelsChirpgen", "iNumChannelsColoredNoise"})
        s += std::string(pcKey) + pcCount + " = 0\n";
    s += std::string(pcKey) + "iNumChannelsSinegen = " + std::to_string(iChannels) + "\n";
    s += std::string(pcKey) + "MixmatrixActive = 1\n";
    for (int c = 0; c < iChannels; ++c)
    {
        s += std::string(pcKey) + "MixmatrixIn" + std::to_string(c) + "Out" + std::to_string(c) + "Active = 1\n";
        s += std::string(pcKey) + "SingenpfFreq" + std::to_string(c) + " = " + std::to_string(dFreq) + "\n";
        s += std::string(pcKey) + "SingenpfAmplitude" + std::to_string(c) + " = " + std::to_string(dAmplitude) +
             "\n";
    }
    return s;
}


// Every switch off: the enhanced inputs are the medical inputs, the medical
// outputs and the loudspeaker signal are silent.
TEST_F(MedsigproTopTest, AllSwitchesOffCopiesTheInputsAndSilencesTheOutputs)
{
    tTop* ps = init(1, 3, 2, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->bActive);
    Rows in = ramps(3), lsp(2, kTopF), out(2, kTopF);
    frame(ps, in, lsp, out);
    for (int i = 0; i < 3; ++i)
        for (int n = 0; n < kTopF; ++n)
            ASSERT_EQ(ps->ppfMedInEnh[i][n], in.data[i][n]);
    for (auto* r : {&lsp, &out})
        for (const auto& row : r->data)
            for (float v : row)
                ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(TovixAlgCoreMedsigproReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
}

// The generator alone reaches the medical outputs (through the sum path):
// the same generator built from the same keys gives the same samples.
TEST_F(MedsigproTopTest, GeneratorAloneReachesTheMedicalOutputs)
{
    const std::string ini = "bSiggenEnabled = 1\n" + sineGenerator("Siggen", 2, 440.0, 0.5);
    writeConfigFile("medsigpro.ini", ini);
    tTop* ps = init(1, 2, 1, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSiggen, nullptr);
    writeConfigFile("reference.ini", ini);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("reference.ini");
    tTovixAlgCoreCommonSiggen* psRef =
        TovixAlgCoreCommonSiggenInit(psRoot, nullptr, psList, "Siggen", "Signal generation", kTopF, kTopFs, 2);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(psRef, nullptr);
    Rows in = ramps(2), lsp(1, kTopF), out(2, kTopF), ref(2, kTopF);
    double dEnergy = 0.0;
    for (int f = 0; f < 5; ++f)
    {
        frame(ps, in, lsp, out);
        TovixAlgCoreCommonSiggenProcess(psRef, nullptr, ref.rows());
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < kTopF; ++n)
            {
                ASSERT_EQ(out.data[c][n], ref.data[c][n]) << f << " " << c << " " << n;
                dEnergy += double(ref.data[c][n]) * ref.data[c][n];
            }
        for (float v : lsp.data[0])
            ASSERT_EQ(v, 0.0f);
    }
    EXPECT_GT(dEnergy, 1.0);
    TovixAlgCoreCommonSiggenFree(psRef);
    EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
}

// A child that cannot be created clears its switch and every later one;
// the top still initialises and runs the children created before it.  The
// localisation fails on a grid beyond its dipole limit; the cardiology
// created before it still runs.  (The cardiology itself fails only when its
// memory cannot be allocated.)
TEST_F(MedsigproTopTest, AChildFailureClearsItAndEveryLaterChild)
{
    struct Case
    {
        const char* pcSwitch;
        const char* pcMessage;
        const char* pcGeometry;  // "arraygeometry.ini"
        bool bCardio;            // the cardiology switched on as well
        const char* pcExtra = "";  // more lines of "medsigpro.ini"
    };
    const Case cases[] = {
        // The logopedic module refuses a negative channel count of its own.
        {"bLogoEnabled", "Logopedic signal processing inititialization failed!", "", false,
         "LOGO bParkinsonEnabled = 1\nLOGO iNumMicToPark = -1\n"},
        {"bLocEnabled", "Localization inititialization failed!",
         "piResPoints0 = 1000\npiResPoints1 = 1000\npiResPoints2 = 1000\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcSwitch);
        writeConfigFile("medsigpro.ini", std::string("bSigenhEnabled = 1\nbSiggenEnabled = 1\nbExcSigEqEnabled = 1\n"
                                                     "bSigselMedOutEnabled = 1\n") +
                                             c.pcSwitch + " = 1\n" + (c.bCardio ? "bCardioEnabled = 1\n" : "") +
                                             c.pcExtra);
        writeConfigFile("arraygeometry.ini", c.pcGeometry);
        MessageCapture capture;
        tTop* ps = init(1, 2, 1, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(capture.count(c.pcMessage, TOVIX_MESSAGE_ERROR), 1) << capture.dump();
        EXPECT_NE(ps->psSigenh, nullptr);
        EXPECT_TRUE(ps->bSigenhEnabled);
        EXPECT_EQ(capture.count("Signal enhancement inititialization successful.", TOVIX_MESSAGE_DEBUG), 1);
        EXPECT_EQ(capture.count("Cardio signal processing inititialization successful.", TOVIX_MESSAGE_DEBUG),
                  c.bCardio ? 1 : 0);
        EXPECT_EQ(ps->psCardio != nullptr, c.bCardio);
        EXPECT_EQ(bool(ps->bCardioEnabled), c.bCardio);
        if (!c.bCardio)
        {
            EXPECT_FALSE(ps->bCardioEnabled);
        }
        for (T_BOOL b : {ps->bLogoEnabled, ps->bNeuroEnabled, ps->bLocEnabled, ps->bExcSigEqEnabled,
                         ps->bSigselMedOutEnabled})
            EXPECT_FALSE(b);
        EXPECT_EQ(ps->psLoc, nullptr);
        EXPECT_EQ(ps->psExcSigEq, nullptr);
        EXPECT_EQ(ps->psSigselMedOut, nullptr);
        // The generator comes after the logopedics and the neurology,
        // before the localisation.
        EXPECT_EQ(ps->psSiggen != nullptr, std::string(c.pcSwitch) == "bLocEnabled");
        // The enhancement runs: with the ME top off its output selection is
        // off too, so its outputs stay silent (zeros after init).
        Rows in = ramps(2), lsp(1, kTopF), out(2, kTopF);
        if (c.bCardio)
            TovixPalSet2DFloatToValue(ps->ppfCardioMedOut, 2, kTopF, std::nanf(""));
        frame(ps, in, lsp, out);
        for (int i = 0; i < 2; ++i)
            for (float v : std::vector<float>(ps->ppfMedInEnh[i], ps->ppfMedInEnh[i] + kTopF))
                ASSERT_EQ(v, 0.0f);
        if (c.bCardio)  // the cardiology ran and wrote its (silent) outputs
        {
            for (int i = 0; i < 2; ++i)
                ASSERT_EQ(ps->ppfCardioMedOut[i][kTopF - 1], 0.0f);
        }
        EXPECT_EQ(TovixAlgCoreMedsigproReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
    }
}

// The neurology is created after the cardiology when its switch is set
// (its bActive set by the top), runs every frame on the enhanced inputs
// (its tremor analysis counts the frames), is reset with the top, stops and
// silences its outputs when its switch goes off at run time, and is freed.
TEST_F(MedsigproTopTest, NeurologyIsCreatedRunResetAndFreed)
{
    writeConfigFile("medsigpro.ini", "bNeuroEnabled = 1\nbCardioEnabled = 1\n");
    writeConfigFile("medsigpro_neuro.ini", "iNumENGIn = 1\niNumEMGIn = 1\niNumAccIn = 1\n"
                                           "bNeuroNerveAnalysis = 1\nbNeuroTremorAnalysisEnabled = 1\n");
    writeConfigFile("neuro_nerve_analysis.ini", "bNeuroSiggen = 1\n");
    MessageCapture capture;
    tTop* ps = init(1, 3, 1, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(capture.count("Neuro signal processing inititialization successful.", TOVIX_MESSAGE_DEBUG), 1)
        << capture.dump();
    tTovixAlgCoreNeuro* psNeuro = static_cast<tTovixAlgCoreNeuro*>(ps->pvNeuro);
    ASSERT_NE(psNeuro, nullptr);
    EXPECT_EQ(psNeuro->bActive, 1);
    EXPECT_NE(ps->psCardio, nullptr);
    ASSERT_NE(psNeuro->psTremorAnalysis, nullptr);
    Rows in = ramps(3), lsp(1, kTopF), out(2, kTopF);
    for (int f = 0; f < 3; ++f)
        frame(ps, in, lsp, out);
    EXPECT_EQ(psNeuro->psTremorAnalysis->iFrameCount, 3);
    EXPECT_EQ(TovixAlgCoreMedsigproReset(ps), 0);
    TovixPalSet2DFloatToValue(ps->ppfNeuroMedOut, 2, kTopF, 7.0f);
    ps->bNeuroEnabled = 0;
    frame(ps, in, lsp, out);
    EXPECT_EQ(psNeuro->psTremorAnalysis->iFrameCount, 3) << "not run while switched off";
    for (int i = 0; i < 2; ++i)
        for (int n = 0; n < kTopF; ++n)
            ASSERT_EQ(ps->ppfNeuroMedOut[i][n], 0.0f);
    EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
}

// The selections need outputs to select into; without them the sum paths.
TEST_F(MedsigproTopTest, SelectionsWithoutOutputChannelsAreNotCreated)
{
    writeConfigFile("medsigpro.ini", "bSigselMedOutEnabled = 1\nbSigselLspOutEnabled = 1\n");
    MessageCapture capture;
    tTop* ps = init(1, 2, 0, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(capture.count("Medsigpro: Number of medical output signals equals zero. Med. signal selection "
                            "disabled!",
                            TOVIX_MESSAGE_WARNING),
              1);
    EXPECT_EQ(capture.count("Medsigpro: Number of loudspeaker output signals equals zero. Lsp. signal selection "
                            "disabled!",
                            TOVIX_MESSAGE_WARNING),
              1);
    EXPECT_FALSE(ps->bSigselMedOutEnabled);
    EXPECT_FALSE(ps->bSigselLspOutEnabled);
    EXPECT_EQ(ps->psSigselMedOut, nullptr);
    Rows in = ramps(2), lsp(1, kTopF), out(1, kTopF);
    frame(ps, in, lsp, out);
    EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
}

// Without medical inputs the ME signal processing is switched off.
TEST_F(MedsigproTopTest, NoMedicalInputsSwitchTheMeProcessingOff)
{
    writeConfigFile("medsigpro.ini", "bSigenhEnabled = 1\nbMesigproEnabled = 1\n");
    MessageCapture capture;
    tTop* ps = init(1, 0, 1, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigenh, nullptr);
    EXPECT_EQ(capture.count("ME signal processing has been disabled! Too few input channels.", TOVIX_MESSAGE_WARNING),
              1);
    EXPECT_EQ(ps->psSigenh->psMesigpro, nullptr);
    EXPECT_EQ(ps->psSigenh->psSigselInput, nullptr);
    EXPECT_EQ(ps->psSigenh->psSigselOutput, nullptr);
    EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
}

// With the ME top on and the default selections the ME rows pass the ME
// processing (all its stages off) into the enhanced medical inputs; with the
// output selection off the enhanced inputs stay silent.
TEST_F(MedsigproTopTest, EnhancementRoutesThroughTheMeTopOrStaysSilent)
{
    for (int iOutputSelection = 1; iOutputSelection >= 0; --iOutputSelection)
    {
        SCOPED_TRACE(iOutputSelection);
        writeConfigFile("medsigpro.ini", "bSigenhEnabled = 1\nbMesigproEnabled = 1\nbMesigproSignalselOutputEnabled = " +
                                             std::to_string(iOutputSelection) + "\n");
        writeConfigFile("medsigpro_mesigpro.ini", "iNumMe = 2\niNumSppIn = 0\niNumModIn = 0\niNumModOut = 1\n");
        tTop* ps = init(1, 2, 1, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psSigenh, nullptr);
        ASSERT_NE(ps->psSigenh->psMesigpro, nullptr);
        EXPECT_EQ(ps->psSigenh->iNumMe, 2);
        Rows in = ramps(2), lsp(1, kTopF), out(1, kTopF);
        frame(ps, in, lsp, out);
        for (int i = 0; i < 2; ++i)
            for (int n = 0; n < kTopF; ++n)
                ASSERT_EQ(ps->ppfMedInEnh[i][n], iOutputSelection ? in.data[i][n] : 0.0f) << i << " " << n;
        EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
    }
}

// ------------------------------------------------------------ ME top

class MesigproTest : public CoreRootTest
{
protected:
    tMe* init(int F = kTopF, float fs = kTopFs, int iNum = 2)
    {
        return TovixAlgCoreMedsigproMesigproInit(psRoot, psRootProfiler, F, fs, iNum, iNum, iNum, iNum);
    }
};

// The file's counts, factor and FFT length, each with its message.
TEST_F(MesigproTest, ConfigurationChecksTable)
{
    struct Case
    {
        const char* pcIni;
        const char* pcMessage;  // level in iLevel; null: none
        int iLevel;
        int iFftOrder, iFrameshiftLow, iNumMe;
        bool bSrc;
    };
    const Case cases[] = {
        {"", nullptr, 0, 65536, 64, 2, false},
        {"iFftOrder = 1000\n", "Fft order should be of power 2. Default value will be used.", 2, 65536, 64, 2, false},
        {"iFftOrder = 1000\nbSRCEnabled = 1\n", "Fft order should be of power 2. Default value will be used.", 2,
         32768, 32, 2, true},
        {"iFftOrder = 0\n", "Fft order should be of power 2. Default value will be used.", 2, 65536, 64, 2, false},
        {"iFftOrder = -4096\n", "Fft order should be of power 2. Default value will be used.", 2, 65536, 64, 2,
         false},
        {"iFftOrder = 4096\n", nullptr, 0, 4096, 64, 2, false},
        {"bSRCEnabled = 1\niDownSampleFactor = 6\n", "Downsample factor not supported. SRC will be disabled.", 2,
         65536, 64, 2, false},
        {"bSRCEnabled = 1\niDownSampleFactor = 0\n", "Downsample factor not supported. SRC will be disabled.", 2,
         65536, 64, 2, false},
        {"bSRCEnabled = 1\niDownSampleFactor = 1\n", "SRC disabled because ratio is equal one.", 1, 65536, 64, 2,
         false},
        {"bSRCEnabled = 1\niDownSampleFactor = 4\n", nullptr, 0, 65536, 16, 2, true},
        {"iNumMe = -3\n", "Invalid number of input channels for MEG signal processing. Set to zero!", 2, 65536, 64, 0,
         false},
        {"iNumMe = 100000\n", "iNumMe = 100000 is above 64, using 64.", 2, 65536, 64, 64, false},
        {"iNumModOut = -1\n", "Invalid number of output channels for MEG signal processing. Set to zero!", 2, 65536,
         64, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeConfigFile("medsigpro_mesigpro.ini", c.pcIni);
        MessageCapture capture;
        tMe* ps = init();
        ASSERT_NE(ps, nullptr);
        if (c.pcMessage != nullptr)
            EXPECT_EQ(capture.count(c.pcMessage, c.iLevel), 1) << capture.dump();
        else
            EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
        EXPECT_EQ(ps->iFftOrder, c.iFftOrder);
        EXPECT_EQ(ps->iNumBins, c.iFftOrder / 2 + 1);
        EXPECT_EQ(ps->iFrameshiftLow, c.iFrameshiftLow);
        EXPECT_FLOAT_EQ(ps->fSampleRateLow, kTopFs * float(c.iFrameshiftLow) / float(kTopF));
        EXPECT_EQ(ps->iNumMe, c.iNumMe);
        EXPECT_EQ(bool(ps->bSRCEnabled), c.bSrc);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
    }
}

// Every switch off: the ME outputs are the ME inputs bit for bit and the
// modulation outputs are zero.
TEST_F(MesigproTest, AllSwitchesOffPassTheMeInputsBitForBit)
{
    writeConfigFile("medsigpro_mesigpro.ini", "iNumMe = 3\niNumModIn = 1\niNumSppIn = 2\niNumModOut = 2\n");
    tMe* ps = init();
    ASSERT_NE(ps, nullptr);
    Rows me(3, kTopF), mod(1, kTopF), spp(2, kTopF), out(3, kTopF), modOut(2, kTopF);
    for (int f = 0; f < 3; ++f)
    {
        for (int i = 0; i < 3; ++i)
            for (int n = 0; n < kTopF; ++n)
                me.data[i][n] = std::sin(0.37f * float(n + f * kTopF) + float(i)) * 1e3f + 1e-30f * float(n);
        for (auto& r : modOut.data)
            std::fill(r.begin(), r.end(), 7.0f);
        TovixAlgCoreMedsigproMesigproProcess(ps, me.rows(), mod.rows(), spp.rows(), out.rows(), modOut.rows());
        EXPECT_EQ(out.data, me.data);
        for (const auto& r : modOut.data)
            for (float v : r)
                ASSERT_EQ(v, 0.0f);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
}

// The system analysis without the generator it drives fails the ME top with
// its message.
TEST_F(MesigproTest, ChildrenNotBuiltFailTheInitWithTheirMessage)
{
    const std::pair<const char*, const char*> cases[] = {
        {"bSystemAnalysisEnabled", "System analysis (ME) inititialization failed!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        writeConfigFile("medsigpro_mesigpro.ini", std::string(c.first) + " = 1\n");
        MessageCapture capture;
        EXPECT_EQ(init(), nullptr);
        EXPECT_EQ(capture.count(c.second, TOVIX_MESSAGE_ERROR), 1) << capture.dump();
    }
}

}  // namespace medsigpro_top_tests

namespace medsigpro_top_tests
{

// Corrections the analysis hands over at the end of a frame reach the ME
// pre-processing's gain in the next frame (the pre-processing runs first).
TEST_F(MesigproTest, AutotuneCorrectionsActInTheNextFrame)
{
    writeConfigFile("medsigpro_mesigpro.ini", "iNumMe = 2\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 0\n"
                                              "bMEPreproEnabled = 1\nPreprobDemodulationEnabled = 0\n"
                                              "PreprobGainAndDelayEnabled = 1\n");
    tMe* ps = init();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psMePrepro, nullptr);
    ASSERT_NE(ps->psMePrepro->psGainAndDelay, nullptr);
    // The record as the ME top keeps it once the time-domain analysis exists.
    ps->psPreproExtcon = TovixAlgCoreMedsigproMesigproPreproExtconInit(ps->psMemManagement, 2);
    ASSERT_NE(ps->psPreproExtcon, nullptr);
    Rows me(2, kTopF), none(1, kTopF), out(2, kTopF);
    for (int i = 0; i < 2; ++i)
        for (int n = 0; n < kTopF; ++n)
            me.data[i][n] = 0.25f * float(n % 7) - 0.5f + float(i);
    TovixAlgCoreMedsigproMesigproProcess(ps, me.rows(), none.rows(), none.rows(), out.rows(), none.rows());
    EXPECT_EQ(out.data, me.data);
    ps->psPreproExtcon->pbActive[0] = 1;
    ps->psPreproExtcon->pfGain[0] = 2.0f;
    ps->psPreproExtcon->bActive = 1;  // end of frame 1
    TovixAlgCoreMedsigproMesigproProcess(ps, me.rows(), none.rows(), none.rows(), out.rows(), none.rows());
    for (int n = 0; n < kTopF; ++n)
    {
        EXPECT_EQ(out.data[0][n], 2.0f * me.data[0][n]);
        EXPECT_EQ(out.data[1][n], me.data[1][n]);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
}

}  // namespace medsigpro_top_tests

namespace medsigpro_top_tests
{

// Generator and excitation equaliser on, no selections: the medical outputs
// are the generator's signal through the equaliser (the same generator and
// equaliser built from the same keys give the same samples).
TEST_F(MedsigproTopTest, GeneratorThroughTheEqualiserReachesTheMedicalOutputs)
{
    const std::string ini = "bSiggenEnabled = 1\nbExcSigEqEnabled = 1\n" + sineGenerator("Siggen", 2, 440.0, 0.5);
    writeConfigFile("medsigpro.ini", ini);
    tTop* ps = init(1, 2, 1, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psExcSigEq, nullptr);
    writeConfigFile("reference.ini", ini);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("reference.ini");
    tTovixAlgCoreCommonSiggen* psGen =
        TovixAlgCoreCommonSiggenInit(psRoot, nullptr, psList, "Siggen", "Signal generation", kTopF, kTopFs, 2);
    tTovixAlgCoreCommonEqualizerFir* psEq = TovixAlgCoreCommonEqualizerFirInit(
        psRoot, nullptr, psList, "ExcSigEqualizer", "Excitation Signal Equalizer", "ExcSigEqualizer", kTopF, kTopFs,
        2);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(psGen, nullptr);
    ASSERT_NE(psEq, nullptr);
    Rows in = ramps(2), lsp(1, kTopF), out(2, kTopF), gen(2, kTopF), ref(2, kTopF);
    for (int f = 0; f < 5; ++f)
    {
        frame(ps, in, lsp, out);
        TovixAlgCoreCommonSiggenProcess(psGen, nullptr, gen.rows());
        if (psEq->bActive)
            TovixAlgCoreCommonEqualizerFirProcess(psEq, gen.rows(), ref.rows());
        else
            ref.data = gen.data;
        EXPECT_EQ(out.data, ref.data) << f;
    }
    TovixAlgCoreCommonEqualizerFirFree(psEq);
    TovixAlgCoreCommonSiggenFree(psGen);
    EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
}

}  // namespace medsigpro_top_tests

namespace medsigpro_top_tests
{

// Rows [iRows][iCols] of a module buffer as vectors, for bit-exact compares.
std::vector<std::vector<float>> rowsOf(T_FLOAT** ppf, int iRows, int iCols)
{
    std::vector<std::vector<float>> v;
    for (int r = 0; r < iRows; ++r)
        v.emplace_back(ppf[r], ppf[r] + iCols);
    return v;
}

double energyOf(const std::vector<std::vector<float>>& rows)
{
    double d = 0.0;
    for (const auto& r : rows)
        for (float x : r)
            d += double(x) * x;
    return d;
}

// Medical inputs and the microphone of frame f: sines of distinct rates.
void fillFrame(Rows& aux, Rows& med, int f)
{
    for (size_t i = 0; i < med.data.size(); ++i)
        for (int n = 0; n < kTopF; ++n)
            med.data[i][n] = std::sin(0.05f * float(i + 1) * float(f * kTopF + n)) + 0.1f * float(i);
    for (int n = 0; n < kTopF; ++n)
        aux.data[0][n] = 0.5f * std::cos(0.03f * float(f * kTopF + n));
}

// The cardiology, switched on by "medsigpro.ini", runs in the top's frame
// on the enhanced medical inputs and the microphone: its down-converted
// input rows and its outputs equal those of a cardiology built from the
// same "medsigpro_cardio.ini" and run directly on the same rows, bit for
// bit, before and after a reset; its outputs (silent, but written: they
// start as NaN) reach the medical outputs and the loudspeaker signal by the
// sum path.  With the enhancement on and its ME top off the enhanced inputs,
// and so the cardiology's, are silent (the converter keeps tiny noise on
// silent rows).
TEST_F(MedsigproTopTest, CardiologyRunsInTheFrameOnTheEnhancedInputs)
{
    writeConfigFile("medsigpro_cardio.ini", "bSamplerateconCardioMedInMedOutEnabled = 1\niDownSampleFactorMed = 4\n"
                                            "bSamplerateconCardioAuxMicLSPEnabled = 1\niDownSampleFactorMicLsp = 2\n");
    for (int iSigenh = 0; iSigenh <= 1; ++iSigenh)
    {
        SCOPED_TRACE(iSigenh);
        writeConfigFile("medsigpro.ini", "bCardioEnabled = 1\nbSigenhEnabled = " + std::to_string(iSigenh) + "\n");
        MessageCapture capture;
        tTop* ps = init(1, 3, 1, 2);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psCardio, nullptr);
        EXPECT_TRUE(ps->bCardioEnabled);
        EXPECT_EQ(capture.count("Cardio signal processing inititialization successful.", TOVIX_MESSAGE_DEBUG), 1);
        EXPECT_EQ(ps->psCardio->iFrameshiftMed, kTopF / 4);
        tTovixAlgCoreCardio* psRef = TovixAlgCoreCardioInit(psRoot, psRootProfiler, kTopF, kTopFs, 1, 3, 1, 2);
        ASSERT_NE(psRef, nullptr);
        const int iMed = psRef->iNumCardioMedChannels, Fm = psRef->iFrameshiftMed, Fa = psRef->iFrameshiftMic;
        Rows aux(1, kTopF), med(3, kTopF), lsp(1, kTopF), out(2, kTopF), refLsp(1, kTopF), refOut(2, kTopF);
        double dEnergy = 0.0;
        for (int f = 0; f < 8; ++f)
        {
            if (f == 5)
            {
                EXPECT_EQ(TovixAlgCoreMedsigproReset(ps), 0);
                EXPECT_EQ(TovixAlgCoreCardioReset(psRef), 0);
            }
            fillFrame(aux, med, f);
            TovixPalSet2DFloatToValue(ps->ppfCardioMedOut, 2, kTopF, std::nanf(""));
            TovixPalSet2DFloatToValue(ps->ppfCardioLspOut, 1, kTopF, std::nanf(""));
            // Both draw the converters' tiny noise (kept on silent rows) from
            // the same state.
            const uint32_t uNoise = TovixPalGetRandomUniformState();
            TovixAlgCoreMedsigproProcess(ps, aux.rows(), med.rows(), nullptr, nullptr, lsp.rows(), out.rows());
            const uint32_t uNoiseAfter = TovixPalGetRandomUniformState();
            TovixPalSetRandomUniformState(uNoise);
            TovixAlgCoreCardioProcess(psRef, aux.rows(), ps->ppfMedInEnh, refLsp.rows(), refOut.rows());
            ASSERT_EQ(TovixPalGetRandomUniformState(), uNoiseAfter);
            const auto cardioIn = rowsOf(ps->psCardio->ppfCardioMedIn, iMed, Fm);
            ASSERT_EQ(cardioIn, rowsOf(psRef->ppfCardioMedIn, iMed, Fm)) << f;
            ASSERT_EQ(rowsOf(ps->psCardio->ppfCardioMicIn, 1, Fa), rowsOf(psRef->ppfCardioMicIn, 1, Fa)) << f;
            ASSERT_EQ(rowsOf(ps->ppfCardioMedOut, 2, kTopF), refOut.data) << f;
            ASSERT_EQ(rowsOf(ps->ppfCardioLspOut, 1, kTopF), refLsp.data) << f;
            ASSERT_EQ(out.data, refOut.data) << f;
            ASSERT_EQ(lsp.data, refLsp.data) << f;
            dEnergy += energyOf(cardioIn);
        }
        if (iSigenh)  // silence: the converter's +-1e-10 noise only
            EXPECT_LT(dEnergy, 1e-15);
        else
            EXPECT_GT(dEnergy, 1.0);
        EXPECT_EQ(TovixAlgCoreCardioFree(psRef), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
    }
}

// The localisation, switched on by "medsigpro.ini", runs in the top's frame
// on the enhanced medical inputs (its sensors) and the excitation signal
// before equalisation (its coils, one per medical output): its converted
// signals, spectra and estimates equal those of a localisation built from
// the same files and run directly on the same rows, bit for bit, before and
// after a reset.
TEST_F(MedsigproTopTest, LocalisationRunsInTheFrameOnTheEnhancedInputsAndTheExcitation)
{
    writeConfigFile("localization.ini", "bBpsrcEnabled = true\nbKalmanEnabled = true\nbSiganaEnabled = true\n"
                                        "BPSRCfCutoffHigh = 5000\n");
    writeConfigFile("arraygeometry.ini", "piResPoints0 = 3\npiResPoints1 = 3\npiResPoints2 = 2\n");
    writeConfigFile("medsigpro.ini", "bLocEnabled = 1\nbExcSigEqEnabled = 1\n" + sineGenerator("Siggen", 2, 440.0, 0.5) +
                                         "bSiggenEnabled = 1\n");
    MessageCapture capture;
    tTop* ps = init(1, 3, 1, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psLoc, nullptr);
    EXPECT_TRUE(ps->bLocEnabled);
    EXPECT_NE(ps->psExcSigEq, nullptr);
    EXPECT_EQ(capture.count("Localization inititialization successful.", TOVIX_MESSAGE_DEBUG), 1);
    tTovixAlgCoreMedsigproLoc* psRef = TovixAlgCoreMedsigproLocInit(psRoot, psRootProfiler, kTopF, kTopFs, 3, 2);
    ASSERT_NE(psRef, nullptr);
    tTovixAlgCoreMedsigproLoc* psLoc = ps->psLoc;
    EXPECT_EQ(psLoc->iNumSensors, 3);
    EXPECT_EQ(psLoc->iNumExcSignals, 2);
    const int S = psRef->iNumSensors, E = psRef->iNumExcSignals, T = psRef->iNumTargets, Fo = psRef->iFrameshiftOut;
    EXPECT_LT(Fo, kTopF);  // the conversion runs
    Rows aux(1, kTopF), med(3, kTopF), lsp(1, kTopF), out(2, kTopF);
    double dSensors = 0.0, dCoils = 0.0;
    for (int f = 0; f < 8; ++f)
    {
        if (f == 5)
        {
            EXPECT_EQ(TovixAlgCoreMedsigproReset(ps), 0);
            EXPECT_EQ(TovixAlgCoreMedsigproLocReset(psRef), 0);
        }
        fillFrame(aux, med, f);
        TovixAlgCoreMedsigproProcess(ps, aux.rows(), med.rows(), nullptr, nullptr, lsp.rows(), out.rows());
        TovixAlgCoreMedsigproLocProcess(psRef, ps->ppfMedInEnh, ps->ppfSigselExcOut);
        const auto sensors = rowsOf(psLoc->ppfSRCOutMedSig, S, Fo);
        const auto coils = rowsOf(psLoc->ppfSRCOutExcSig, E, Fo);
        ASSERT_EQ(sensors, rowsOf(psRef->ppfSRCOutMedSig, S, Fo)) << f;
        ASSERT_EQ(coils, rowsOf(psRef->ppfSRCOutExcSig, E, Fo)) << f;
        ASSERT_EQ(rowsOf(psLoc->ppfSrcEstEnh, T, 6), rowsOf(psRef->ppfSrcEstEnh, T, 6)) << f;
        for (int c = 0; c < S + E; ++c)
            for (int k = 0; k < psRef->iNumBins; ++k)
            {
                ASSERT_EQ(psLoc->ppcAnaSig[c][k].re, psRef->ppcAnaSig[c][k].re) << f << " " << c << " " << k;
                ASSERT_EQ(psLoc->ppcAnaSig[c][k].im, psRef->ppcAnaSig[c][k].im) << f << " " << c << " " << k;
            }
        dSensors += energyOf(sensors);
        dCoils += energyOf(coils);
    }
    EXPECT_GT(dSensors, 1.0);
    EXPECT_GT(dCoils, 0.1);
    EXPECT_EQ(TovixAlgCoreMedsigproLocFree(psRef), 0);
    EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
}

}  // namespace medsigpro_top_tests
