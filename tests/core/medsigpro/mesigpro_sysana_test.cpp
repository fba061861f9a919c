// ME system analysis: every frame's external-control values against a
// float32 model of the sequencer, the scenario boundaries, steps, ramps and
// phase wrapping, the mode names, the after-sequence row, the run flags and
// the tab's requests, the faults (no scenario, a ramp without time) and the
// wave modes with files written by scipy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/common/siggen.h"
#include "core/medsigpro/mesigpro.h"
#include "core/medsigpro/mesigpro_sysana.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "medsigpro_fixture.h"
#include "mesigpro_analysis_support.h"

namespace mesigpro_sysana_tests
{

typedef tTovixAlgCoreMedsigproMesigproSysana tSysana;
typedef tTovixAlgCoreCommonSiggenExternalControl tControl;

const int kSyF = 10;
const float kSyFs = 1000.0f;

class MesigproSysanaTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        if (psSysana != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaFree(psSysana), 0);
        }
        if (psGen != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(psGen, psControl), 0);
            EXPECT_EQ(TovixAlgCoreCommonSiggenFree(psGen), 0);
        }
        CoreRootTest::TearDown();
    }
    // A generator with C channels of every driven source and its external
    // control, then the system analysis over the same file (bWithList false:
    // no list).
    tSysana* make(const std::string& ini, int C = 3, bool bWithList = true)
    {
        char pcGen[512];
        std::snprintf(pcGen, sizeof(pcGen),
                      "SiggeniNumChannelsWaveread = %d\nSiggeniNumChannelsSinegen = %d\nSiggeniNumChannelsDcgen = %d\n"
                      "SiggeniNumChannelsChirpgen = %d\nSiggeniNumChannelsNoise = 0\nSiggeniNumChannelsTriggen = 0\n"
                      "SiggeniNumChannelsColoredNoise = 0\n",
                      C, C, C, C);
        writeConfigFile("medsigpro_mesigpro.ini", pcGen + ini);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("medsigpro_mesigpro.ini");
        psGen = TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psList, "Siggen", "Signalgenerator", kSyF, kSyFs,
                                             C);
        if (psGen != nullptr)
            psControl = TovixAlgCoreCommonSiggenInitExternalControl(psGen);
        if (psControl != nullptr)
            psSysana = TovixAlgCoreMedsigproMesigproSysanaInit(psRoot, psRootProfiler, bWithList ? psList : nullptr,
                                                               kSyF, kSyFs, 2, psControl);
        TovixAlgCoreConfigFree(psList);
        return psSysana;
    }
    void frame() { TovixAlgCoreMedsigproMesigproSysanaProcess(psSysana, nullptr, psControl); }
    // The ten values of the model for channel ch.
    std::vector<float> values(int ch) const
    {
        const tControl* c = psControl;
        return {float(c->psSingenControl->pbActive[ch]), c->psSingenControl->pfFrequency[ch],
                c->psSingenControl->pfAmplitude[ch], float(c->psDcgenControl->pbActive[ch]),
                c->psDcgenControl->pfAmplitude[ch], float(c->psChirpgenControl->pbActive[ch]),
                c->psChirpgenControl->pfAmplitude[ch], float(c->psWavreaderControl->pbActive[ch]),
                psSysana->pfAmplitudeAct[ch], psSysana->pfPhaseAct[ch]};
    }

    tTovixAlgCoreCommonSiggen* psGen = nullptr;
    tControl* psControl = nullptr;
    tSysana* psSysana = nullptr;
};

// Three scenarios over three channels: SINE steps with a 7 Hz and a -13 Hz
// phase (wrapping both ways), a RAMP over 2 s, STEP, DC, a RAMP without time
// (straight to its stop value), a lower-case mode (DISABLED) and a missing
// one ("OFF"), then the after-sequence row: every frame's values equal the
// float32 model exactly.
TEST_F(MesigproSysanaTest, EveryFrameEqualsTheFloat32Model)
{
    const std::string ini =
        "SysanaiNumScenarios = 3\n"
        "SysanapfScenarioTimeSc0 = 6.0\nSysanapfScenarioTimeSc1 = 1.055\nSysanapfScenarioTimeSc2 = 0.5\n"
        "SysanappiModesSc0Ch0 = SINE\nSysanappfAmplitudeStartSc0Ch0 = 0\nSysanappfAmplitudeStopSc0Ch0 = 1\n"
        "SysanappfAmplitudeStepAmpSc0Ch0 = 0.1\nSysanappfAmplitudeStepTimeSc0Ch0 = 0.5\n"
        "SysanappfFrequencyStartSc0Ch0 = 7\n"
        "SysanappiModesSc0Ch1 = RAMP\nSysanappfAmplitudeStartSc0Ch1 = 0\nSysanappfAmplitudeStopSc0Ch1 = 1\n"
        "SysanappfAmplitudeStepTimeSc0Ch1 = 2\n"
        "SysanappiModesSc0Ch2 = \"SINE\"\nSysanappfAmplitudeStartSc0Ch2 = 0.5\nSysanappfAmplitudeStopSc0Ch2 = -0.25\n"
        "SysanappfAmplitudeStepAmpSc0Ch2 = -0.125\nSysanappfAmplitudeStepTimeSc0Ch2 = 0.3\n"
        "SysanappfFrequencyStartSc0Ch2 = -13\n"
        "SysanappiModesSc1Ch0 = STEP\nSysanappfAmplitudeStartSc1Ch0 = 0.2\nSysanappfAmplitudeStopSc1Ch0 = 0.9\n"
        "SysanappfAmplitudeStepAmpSc1Ch0 = 0.2\nSysanappfAmplitudeStepTimeSc1Ch0 = 0.25\n"
        "SysanappiModesSc1Ch1 = DC\nSysanappfAmplitudeStartSc1Ch1 = -0.75\n"
        "SysanappiModesSc1Ch2 = RAMP\nSysanappfAmplitudeStartSc1Ch2 = 0.1\nSysanappfAmplitudeStopSc1Ch2 = 0.6\n"
        "SysanappfAmplitudeStepTimeSc1Ch2 = 0\n"
        "SysanappiModesSc2Ch0 = sine\nSysanappiModesSc2Ch2 = Dc\n";
    ASSERT_NE(make(ini), nullptr);
    const int iFrames = 800;
    const std::string json =
        "{\"N\": 10, \"fs\": 1000, \"channels\": 3, \"scenarios\": 3, \"frames\": 800,"
        "\"times\": [6.0, 1.055, 0.5],"
        "\"modes\": {\"0,0\": \"SINE\", \"0,1\": \"RAMP\", \"0,2\": \"SINE\", \"1,0\": \"STEP\", \"1,1\": \"DC\","
        " \"1,2\": \"RAMP\", \"2,0\": \"sine\", \"2,2\": \"Dc\"},"
        "\"start\": {\"0,0\": 0, \"0,1\": 0, \"0,2\": 0.5, \"1,0\": 0.2, \"1,1\": -0.75, \"1,2\": 0.1},"
        "\"stop\": {\"0,0\": 1, \"0,1\": 1, \"0,2\": -0.25, \"1,0\": 0.9, \"1,2\": 0.6},"
        "\"stepamp\": {\"0,0\": 0.1, \"0,2\": -0.125, \"1,0\": 0.2},"
        "\"steptime\": {\"0,0\": 0.5, \"0,1\": 2, \"0,2\": 0.3, \"1,0\": 0.25, \"1,2\": 0},"
        "\"freq\": {\"0,0\": 7, \"0,2\": -13}}";
    writeFileBytes(m_folder + "sysana.json", json);
    const std::string r =
        runAnalysisReference(m_folder, "sysana " + m_folder + "sysana.json " + m_folder + "sysana_ref.bin");
    ASSERT_EQ(r.substr(0, 2), "ok") << r;
    const std::vector<float> ref = readRawValues<float>(m_folder + "sysana_ref.bin");
    ASSERT_EQ(ref.size(), size_t(iFrames * 3 * 10));
    const char* const pcNames[] = {"sine on", "sine f", "sine A", "DC on", "DC", "chirp on", "chirp A", "wave on",
                                   "amplitude", "phase"};
    int iWraps = 0;
    float fPrevPhase = 0.0f;
    for (int f = 0; f < iFrames; ++f)
    {
        frame();
        for (int ch = 0; ch < 3; ++ch)
        {
            const std::vector<float> v = values(ch);
            for (int k = 0; k < 10; ++k)
                ASSERT_EQ(v[size_t(k)], ref[size_t((f * 3 + ch) * 10 + k)])
                    << "frame " << f << " channel " << ch << " " << pcNames[k];
        }
        iWraps += psSysana->pfPhaseAct[0] < fPrevPhase ? 1 : 0;
        fPrevPhase = psSysana->pfPhaseAct[0];
        EXPECT_LE(std::fabs(psSysana->pfPhaseAct[2]), 2.0f * 6.2831853f) << f;
    }
    EXPECT_GT(iWraps, 20);
    EXPECT_EQ(psSysana->iActScenario, 3);
    EXPECT_EQ(psSysana->ppiModes[2][0], TOVIX_SYSANA_DISABLED);  // "sine"
    EXPECT_EQ(psSysana->ppiModes[2][1], TOVIX_SYSANA_OFF);       // no key
    EXPECT_EQ(psSysana->ppiModes[2][2], TOVIX_SYSANA_DISABLED);  // "Dc"
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(psSysana->ppiModes[3][ch], TOVIX_SYSANA_OFF);
}

// "SINE" from 0 to 1 in steps of 0.1 every 0.5 s: the amplitude rises by
// 0.1 at every step and stays at 1; "RAMP" from 0 to 1 over 2 s rises by
// N / (2 fs) per frame and holds at 1.
TEST_F(MesigproSysanaTest, SineStepsAndRampReachAndHoldTheirStop)
{
    ASSERT_NE(make("SysanapfScenarioTimeSc0 = 20\n"
                   "SysanappiModesSc0Ch0 = SINE\nSysanappfAmplitudeStopSc0Ch0 = 1\n"
                   "SysanappfAmplitudeStepAmpSc0Ch0 = 0.1\nSysanappfAmplitudeStepTimeSc0Ch0 = 0.5\n"
                   "SysanappfFrequencyStartSc0Ch0 = 50\n"
                   "SysanappiModesSc0Ch1 = RAMP\nSysanappfAmplitudeStopSc0Ch1 = 1\n"
                   "SysanappfAmplitudeStepTimeSc0Ch1 = 2\n",
                   2),
              nullptr);
    std::vector<float> sine, dc;
    for (int f = 0; f < 1500; ++f)
    {
        frame();
        sine.push_back(psControl->psSingenControl->pfAmplitude[0]);
        dc.push_back(psControl->psDcgenControl->pfAmplitude[1]);
    }
    int iSteps = 0;
    for (size_t f = 1; f < sine.size(); ++f)
    {
        const float d = sine[f] - sine[f - 1];
        if (d != 0.0f)
        {
            ++iSteps;
            EXPECT_NEAR(d, 0.1f, 1e-6f) << f;
        }
    }
    EXPECT_EQ(iSteps, 10);
    EXPECT_FLOAT_EQ(sine.back(), 1.0f);
    // The first step after 0.5 s (51 frames: 0 .. 50 counted).
    EXPECT_EQ(sine[49], 0.0f);
    EXPECT_NEAR(sine[51], 0.1f, 1e-6f);
    // Ramp: the DC level is the amplitude before the frame's update.
    for (int f = 1; f < 200; ++f)
        EXPECT_NEAR(dc[size_t(f)] - dc[size_t(f - 1)], 10.0f / 2000.0f, 2e-6f) << f;
    EXPECT_NEAR(dc[200], 1.0f, 1e-4f);
    for (size_t f = 202; f < dc.size(); ++f)
        ASSERT_EQ(dc[f], 1.0f) << f;
}

// A scenario of time T lasts the frames k = 0, 1, ... up to the first k with
// k N / fs >= T, that frame included.
TEST_F(MesigproSysanaTest, ScenarioBoundariesAreFrameExact)
{
    const float pfTimes[] = {0.0f, 0.055f, 0.06f, 0.5f, 0.123f};
    std::string ini = "SysanaiNumScenarios = 5\n";
    for (int sc = 0; sc < 5; ++sc)
        ini += "SysanapfScenarioTimeSc" + std::to_string(sc) + " = " + std::to_string(pfTimes[sc]) + "\n";
    ASSERT_NE(make(ini, 1), nullptr);
    int f = 0;
    for (int sc = 0; sc < 5; ++sc)
    {
        int k = 0;
        const float dt = float(kSyF) / kSyFs;
        while (float(k) * dt < psSysana->pfScenarioTime[sc])
            ++k;
        // Frames k + 1 of this scenario.
        for (int j = 0; j <= k; ++j, ++f)
        {
            ASSERT_EQ(psSysana->iActScenario, sc) << "frame " << f;
            frame();
        }
        EXPECT_EQ(psSysana->iActScenario, sc + 1) << sc;
    }
    EXPECT_NEAR(psSysana->fTotalScenarioTime, 0.738f, 1e-6f);
    EXPECT_EQ(f, 1 + 7 + 7 + 51 + 14);
}

// No scenario keys: one scenario of time 0, every channel "OFF" in its one
// frame; the next frame plays the after-sequence row, still "DISABLED"
// (sources off); from then on it is "OFF".  Without a list every mode is
// "DISABLED" and the after-sequence row still turns "OFF".
TEST_F(MesigproSysanaTest, EmptyFileAndNoListPlayTheAfterSequenceRow)
{
    for (const bool bWithList : {true, false})
    {
        SCOPED_TRACE(bWithList);
        ASSERT_NE(make("", 2, bWithList), nullptr);
        EXPECT_EQ(psSysana->iNumScenarios, 1);
        frame();
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(psControl->psDcgenControl->pbActive[ch], bWithList ? 1 : 0) << ch;
        frame();
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(psControl->psDcgenControl->pbActive[ch], 0) << ch;
        frame();
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ(psControl->psDcgenControl->pbActive[ch], 1) << ch;
            EXPECT_EQ(psControl->psDcgenControl->pfAmplitude[ch], 0.0f);
            EXPECT_EQ(psSysana->ppiModes[1][ch], TOVIX_SYSANA_OFF);
        }
        EXPECT_TRUE(psControl->psChirpgenControl->bReset);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaFree(psSysana), 0);
        psSysana = nullptr;
        EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(psGen, psControl), 0);
        EXPECT_EQ(TovixAlgCoreCommonSiggenFree(psGen), 0);
        psGen = nullptr;
        psControl = nullptr;
    }
}

// iNumScenarios below 1 is 1 (with a message): the tables of scenario 0
// always exist.  Without a complete external control the init fails with
// "Please activate signal generator.".
TEST_F(MesigproSysanaTest, FaultsOfTheConfiguration)
{
    for (const char* pcValue : {"0", "-3"})
    {
        SCOPED_TRACE(pcValue);
        MessageCapture capture;
        ASSERT_NE(make(std::string("SysanaiNumScenarios = ") + pcValue + "\n", 1), nullptr);
        EXPECT_EQ(psSysana->iNumScenarios, 1);
        EXPECT_TRUE(capture.contains(std::string("SysanaiNumScenarios = ") + pcValue, TOVIX_MESSAGE_WARNING))
            << capture.dump();
        frame();
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaFree(psSysana), 0);
        psSysana = nullptr;
        EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(psGen, psControl), 0);
        EXPECT_EQ(TovixAlgCoreCommonSiggenFree(psGen), 0);
        psGen = nullptr;
        psControl = nullptr;
    }
    MessageCapture capture;
    tControl sIncomplete{};
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaInit(psRoot, psRootProfiler, nullptr, kSyF, kSyFs, 1, &sIncomplete),
              nullptr);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaInit(psRoot, psRootProfiler, nullptr, kSyF, kSyFs, 1, nullptr),
              nullptr);
    EXPECT_EQ(capture.count("Please activate signal generator.", TOVIX_MESSAGE_ERROR), 2);
}

// The tab's start, stop and restart requests act at the next frame: stop
// clears both run flags and restarts with every source off; the idle state
// keeps the first channel on at zero level.
TEST_F(MesigproSysanaTest, RequestsStartStopAndRestart)
{
    ASSERT_NE(make("SysanapfScenarioTimeSc0 = 10\nSysanappiModesSc0Ch0 = DC\nSysanappfAmplitudeStartSc0Ch0 = 0.5\n"
                   "SysanappiModesSc0Ch1 = DC\nSysanappfAmplitudeStartSc0Ch1 = 0.25\n",
                   2),
              nullptr);
    for (int f = 0; f < 5; ++f)
        frame();
    EXPECT_EQ(psSysana->iCurrentStep, 5);
    EXPECT_EQ(psControl->psDcgenControl->pfAmplitude[1], 0.25f);
    TovixAlgCoreMedsigproMesigproSysanaRequest(psSysana, TOVIX_SYSANA_REQUEST_STOP);
    EXPECT_EQ(psSysana->iCurrentStep, 5);  // nothing before the next frame
    frame();
    EXPECT_FALSE(psSysana->bActiveOnStart);
    EXPECT_FALSE(psSysana->bScenariosRunning);
    EXPECT_EQ(psSysana->iCurrentStep, 0);
    EXPECT_EQ(psControl->psDcgenControl->pbActive[0], 1);
    EXPECT_EQ(psControl->psDcgenControl->pfAmplitude[0], 0.0f);
    EXPECT_EQ(psControl->psDcgenControl->pbActive[1], 0);
    TovixAlgCoreMedsigproMesigproSysanaRequest(psSysana, TOVIX_SYSANA_REQUEST_START);
    frame();
    EXPECT_TRUE(psSysana->bScenariosRunning);
    EXPECT_EQ(psSysana->iCurrentStep, 1);
    EXPECT_EQ(psControl->psDcgenControl->pfAmplitude[1], 0.25f);
    frame();
    TovixAlgCoreMedsigproMesigproSysanaRequest(psSysana, TOVIX_SYSANA_REQUEST_RESET);
    frame();
    EXPECT_EQ(psSysana->iCurrentStep, 1);
    EXPECT_TRUE(psSysana->bScenariosRunning);
    TovixAlgCoreMedsigproMesigproSysanaRequest(psSysana, 99);  // unknown: ignored
    EXPECT_EQ(psSysana->iRequest, 0);
}

// "WAV" and "NOISE" switch the wave sources on: the generator plays the
// files (written by scipy.io.wavfile) that the channels name.
TEST_F(MesigproSysanaTest, WaveModesPlayTheChannelsFiles)
{
    const int n = 4000;
    for (int ch = 0; ch < 2; ++ch)
    {
        const std::string r = runAnalysisReference(m_folder, "wav " + m_folder + "ch" + std::to_string(ch) +
                                                                 ".wav 1000 " + std::to_string(n) + " " +
                                                                 std::to_string(ch + 1));
        ASSERT_EQ(r.substr(0, 2), "ok") << r;
    }
    ASSERT_NE(make("SysanapfScenarioTimeSc0 = 10\nSysanappiModesSc0Ch0 = WAV\nSysanappiModesSc0Ch1 = NOISE\n"
                   "SysanappcFileNameCh0 = \"" + m_folder + "ch0.wav\"\nSysanappcFileNameCh1 = \"" + m_folder +
                       "ch1.wav\"\n",
                   2),
              nullptr);
    ASSERT_NE(psGen->psWavreader, nullptr);
    EXPECT_EQ(std::string(psSysana->ppcFileName[0]), m_folder + "ch0.wav");
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(TovixAlgCoreCommonWavreaderGetChannelLength(psGen->psWavreader, ch), n) << ch;
    TestRows<float> out(2, kSyF);
    std::vector<std::vector<float>> played(2);
    for (int f = 0; f < 20; ++f)
    {
        frame();
        EXPECT_TRUE(psControl->psWavreaderControl->bEnabled);
        TovixAlgCoreCommonSiggenProcess(psGen, psControl, out.ptr());
        for (int ch = 0; ch < 2; ++ch)
            played[size_t(ch)].insert(played[size_t(ch)].end(), psGen->ppfMixInWaveread[ch],
                                      psGen->ppfMixInWaveread[ch] + kSyF);
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        // The float32 samples behind the file's "data" chunk header.
        const std::string bytes = readFileBytes(m_folder + "ch" + std::to_string(ch) + ".wav");
        const size_t iData = bytes.find("data");
        ASSERT_NE(iData, std::string::npos);
        std::vector<float> file(static_cast<size_t>(n), 0.0f);
        std::memcpy(file.data(), bytes.data() + iData + 8, file.size() * sizeof(float));
        for (size_t i = 0; i < played[size_t(ch)].size(); ++i)
            ASSERT_NEAR(played[size_t(ch)][i], file[i], 1e-6f) << "channel " << ch << " sample " << i;
    }
}

}  // namespace mesigpro_sysana_tests
