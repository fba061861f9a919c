// Sonar system simulation top: the processing band against its closed form
// (a table of cases), the three consistency rules and the refusals (a table
// of "syssim.ini" texts with the warnings they must give, in order), the
// wave-reader path (recorded chirps written by a Python script play through
// the process call sample for sample), failed children freeing what was
// made.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core_root_fixture.h"

namespace core_syssim_sonar_sonar_sim_test {

namespace
{

typedef tTovixAlgCoreSyssimSonar tSonar;

const char kRule1[] = "Wavereader and channelsimulation have been enabled. Just keep wavereader enabled!";
const char kRule2[] = "Channelsimulation is enabled. Set Environment, System and Hardware simulation enabled!";
const char kRule3[] = "Channelsimulation is disabled. Set Environment, System and Hardware simulation disabled!";
const char kNoise[] = "Noisegeneration needs the channelsimulation";
const char kChannel[] = "Initialization of simulation channel for sonar system simulation failed!";
// A 60 m box keeps the channel's responses short.
#define SMALL_BOX "SonarSimEnvEnvironmentalSizeX[m] = 60\nSonarSimEnvEnvironmentalSizeY[m] = 50\n" \
                  "SonarSimEnvEnvironmentalSizeZ[m] = 40\n"

class SonarSimTest : public CoreRootTest
{
protected:
    tSonar* init(const std::string& text, int F = 512, int N = 1024, float fs = 250000.0f, int iHyd = 4,
                 int iProj = 2)
    {
        writeConfigFile("syssim.ini", text);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        tSonar* ps = TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, psList, "SonarSim", "Sonar system simulation",
                                                 F, N, fs, iHyd, iProj);
        TovixAlgCoreConfigFree(psList);
        return ps;
    }
};

// The band as the closed form gives it, in double precision: k0 truncated
// (at most the last bin), k1 rounded up, the widening o = k1 p / 100
// truncated below and rounded up above, clamped to the bins.
struct Band
{
    int first, last;
};

Band closedForm(double fs, int N, double fc, double B, double p)
{
    const int iBins = N / 2 + 1;
    int k0 = static_cast<int>(std::trunc((fc - B / 2) / fs * N));
    if (k0 >= iBins)
        k0 = iBins - 1;
    const int k1 = static_cast<int>(std::ceil((fc + B / 2) / fs * N));
    const double o = k1 * p / 100.0;
    return {std::max(0, k0 - static_cast<int>(std::trunc(o))),
            std::min(iBins - 1, k1 + static_cast<int>(std::ceil(o)))};
}

struct BandCase
{
    const char* pcName;
    float fs;
    int N;
    float fc, B, p;
    int iFirst, iLast;  // expected (-1: take the closed form alone)
};

class SonarBandTest : public SonarSimTest, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(SonarBandTest, BandFollowsTheClosedForm)
{
    const BandCase& c = GetParam();
    char pcText[256];
    std::snprintf(pcText, sizeof(pcText),
                  "SonarSimCenterFrequency[Hz] = %g\nSonarSimProcessingBandwidth[Hz] = %g\n"
                  "SonarSimBandwidthOffset[Proz.] = %g\n",
                  double(c.fc), double(c.B), double(c.p));
    tSonar* ps = init(pcText, c.N / 2, c.N, c.fs);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumBins, c.N / 2 + 1);
    const Band b = closedForm(c.fs, c.N, c.fc, c.B, c.p);
    if (c.iFirst >= 0)
    {
        EXPECT_EQ(b.first, c.iFirst);
        EXPECT_EQ(b.last, c.iLast);
    }
    EXPECT_EQ(ps->iFirstBin, b.first);
    EXPECT_EQ(ps->iLastBin, b.last);
    EXPECT_EQ(ps->iNumBandBins, b.last - b.first + 1);
    EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SonarBandTest,
    ::testing::Values(BandCase{"Defaults250kHz", 250000.0f, 1024, 70000.0f, 40000.0f, 10.0f, 168, 406},
                      BandCase{"ClampedAtHalfTheRate48kHz", 48000.0f, 128, 70000.0f, 40000.0f, 10.0f, 40, 64},
                      BandCase{"OffsetZeroIsK0ToK1", 250000.0f, 1024, 70000.0f, 40000.0f, 0.0f, 204, 369},
                      BandCase{"BelowZeroHertzStartsAtBinZero", 250000.0f, 1024, 1000.0f, 40000.0f, 10.0f, 0, 96},
                      BandCase{"NarrowBandOffBinCentres", 96000.0f, 2048, 12345.0f, 777.0f, 3.5f, -1, -1},
                      BandCase{"WholeBandWiderThanTheRate", 48000.0f, 256, 24000.0f, 96000.0f, 50.0f, 0, 128}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.pcName); });

// The consistency rules and the refusals: the warnings in order, the
// switches after them, whether init succeeds and which children exist.
struct RuleCase
{
    const char* pcName;
    const char* pcIni;
    std::vector<const char*> warnings;
    bool bMade;
    int iWav, iChannel, iEnv, iSys, iHw, iNoise;  // switches after the rules
};

class SonarRuleTest : public SonarSimTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(SonarRuleTest, RulesSettleTheSwitches)
{
    const RuleCase& c = GetParam();
    MessageCapture messages;
    tSonar* ps = init(c.pcIni);
    std::vector<std::string> warnings;
    // The module's own warnings (its children may warn about their files).
    for (const MessageCapture::Entry& e : messages.entries())
        for (const char* pcRule : {kRule1, kRule2, kRule3, kNoise})
            if (e.level == TOVIX_MESSAGE_WARNING && e.text.find(pcRule) != std::string::npos)
                warnings.push_back(e.text);
    ASSERT_EQ(warnings.size(), c.warnings.size()) << messages.dump();
    for (size_t i = 0; i < warnings.size(); ++i)
        EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << warnings[i];
    // A failed child never leaves memory behind (the fixture checks the
    // root; the leak report would say so).
    EXPECT_FALSE(messages.contains("Memory leak")) << messages.dump();
    if (!c.bMade)
    {
        EXPECT_EQ(ps, nullptr);
        EXPECT_TRUE(messages.contains(kChannel, TOVIX_MESSAGE_ERROR)) << messages.dump();
        return;
    }
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bWavereaderEnabled, c.iWav);
    EXPECT_EQ(ps->bChannelsimulationEnabled, c.iChannel);
    EXPECT_EQ(ps->bEnvironmentEnabled, c.iEnv);
    EXPECT_EQ(ps->bSystemEnabled, c.iSys);
    EXPECT_EQ(ps->bHardwaresimulationEnabled, c.iHw);
    EXPECT_EQ(ps->bNoisegenerationEnabled, c.iNoise);
    EXPECT_EQ(ps->psWavreader != nullptr, c.iWav == 1);
    // The channel branch has every child and its buffers, or none.
    const bool bChannel = c.iChannel == 1;
    EXPECT_EQ(ps->psEnvironment != nullptr, bChannel);
    EXPECT_EQ(ps->psSystem != nullptr, bChannel);
    EXPECT_EQ(ps->psChannelSim != nullptr, bChannel);
    EXPECT_EQ(ps->psHardwareSimWetToDry != nullptr, bChannel);
    EXPECT_EQ(ps->psHardwareSimDryToWet != nullptr, bChannel);
    EXPECT_EQ(ps->ppfChanSimOut != nullptr, bChannel);
    EXPECT_EQ(ps->psNoiseGen != nullptr, c.iNoise == 1);
    // Without a source, or without a target and noise, the hydrophones are
    // silent (the channel's filterbanks leave a floor far below 1e-6).
    TestRows<float> hyd(4, 512, 7.0f), proj(2, 512, 1.0f);
    for (int f = 0; f < 3; ++f)
    {
        TovixAlgCoreSyssimSonarProcess(ps, hyd.ptr(), proj.ptr());
        for (const auto& row : hyd.data)
            for (float v : row)
                ASSERT_LE(std::fabs(v), bChannel ? 1e-6f : 0.0f);
    }
    EXPECT_EQ(TovixAlgCoreSyssimSonarReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SonarRuleTest,
    ::testing::Values(
        // Wave reader and channel simulation both on (the defaults): the
        // wave reader alone, two warnings.
        RuleCase{"Defaults", "", {kRule1, kRule3}, true, 1, 0, 0, 0, 0, 0},
        RuleCase{"ChannelOffPartsOn", "SonarSimChannelsimulationEnabled = 0\n", {kRule3}, true, 1, 0, 0, 0, 0, 0},
        RuleCase{"ChannelOffPartsOff",
                 "SonarSimChannelsimulationEnabled = 0\nSonarSimEnvironmentEnabled = 0\nSonarSimSystemEnabled = 0\n"
                 "SonarSimHardwaresimulationEnabled = 0\n",
                 {},
                 true, 1, 0, 0, 0, 0, 0},
        RuleCase{"NoSourceAtAll", "SonarSimWavereaderEnabled = 0\nSonarSimChannelsimulationEnabled = 0\n", {kRule3},
                 true, 0, 0, 0, 0, 0, 0},
        // Noise needs the channel's output: refused beside the wave reader.
        RuleCase{"NoiseWithTheWaveReader", "SonarSimNoisegenerationEnabled = 1\n", {kRule1, kRule3, kNoise}, true, 1,
                 0, 0, 0, 0, 0},
        RuleCase{"NoiseWithoutSource",
                 "SonarSimWavereaderEnabled = 0\nSonarSimChannelsimulationEnabled = 0\n"
                 "SonarSimNoisegenerationEnabled = 1\n",
                 {kRule3, kNoise},
                 true, 0, 0, 0, 0, 0, 0},
        // The channel branch with all its children (no targets: silence).
        RuleCase{"ChannelBranch", "SonarSimWavereaderEnabled = 0\n" SMALL_BOX, {}, true, 0, 1, 1, 1, 1, 0},
        RuleCase{"ChannelWithEnvironmentOff",
                 "SonarSimWavereaderEnabled = 0\nSonarSimEnvironmentEnabled = 0\n" SMALL_BOX,
                 {kRule2},
                 true, 0, 1, 1, 1, 1, 0},
        RuleCase{"ChannelWithNoise", "SonarSimWavereaderEnabled = 0\nSonarSimNoisegenerationEnabled = 1\n" SMALL_BOX,
                 {},
                 true, 0, 1, 1, 1, 1, 1},
        // A channel that cannot be placed (FFT length 4 frames) fails the
        // init, which frees every child made.
        RuleCase{"ChannelFailsAndFreesItsChildren",
                 "SonarSimWavereaderEnabled = 0\nSonarSimFFT-order = 2048\n" SMALL_BOX,
                 {},
                 false, 0, 1, 1, 1, 1, 0}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.pcName); });

// The channel branch makes the environment, the system description and
// both hardware sides before the channel; a channel that fails is reported
// after them, and all of them are freed.
TEST_F(SonarSimTest, ChannelBranchMakesItsChildrenInOrderBeforeItFails)
{
    MessageCapture messages;
    EXPECT_EQ(init("SonarSimWavereaderEnabled = 0\nSonarSimEnvNumberOfTargets = 3\nSonarSimFFT-order = 2048\n" SMALL_BOX),
              nullptr);
    const std::vector<MessageCapture::Entry> e = messages.entries();
    int iEnv = -1, iSys = -1, iFail = -1, iDeinitEnv = -1, iWet = -1, iDry = -1;
    for (size_t i = 0; i < e.size(); ++i)
    {
        if (iWet < 0 && e[i].text.find("Init: ") == 0 && e[i].text.find("SonarSim.HardwareSimWetToDry") != std::string::npos)
            iWet = int(i);
        if (iDry < 0 && e[i].text.find("Init: ") == 0 && e[i].text.find("SonarSim.HardwareSimDryToWet") != std::string::npos)
            iDry = int(i);
        if (iEnv < 0 && e[i].text.find("Init: ") == 0 && e[i].text.find("SonarSim.Env") != std::string::npos)
            iEnv = int(i);
        if (iSys < 0 && e[i].text.find("Init: ") == 0 && e[i].text.find("SonarSim.Sys") != std::string::npos)
            iSys = int(i);
        if (iFail < 0 && e[i].text.find(kChannel) != std::string::npos)
            iFail = int(i);
        if (iDeinitEnv < 0 && e[i].text.find("Deinit: ") == 0 && e[i].text.find("SonarSim.Env") != std::string::npos)
            iDeinitEnv = int(i);
    }
    EXPECT_GE(iEnv, 0) << messages.dump();
    EXPECT_GT(iSys, iEnv) << messages.dump();
    EXPECT_GT(iWet, iSys) << messages.dump();
    EXPECT_GT(iDry, iWet) << messages.dump();
    EXPECT_GT(iFail, iDry) << messages.dump();
    EXPECT_GT(iDeinitEnv, iFail) << messages.dump();
    EXPECT_FALSE(messages.contains("Memory leak")) << messages.dump();
}

// Unusable arguments and a bad "FFT-order" from the file.
TEST_F(SonarSimTest, UnusableSetUpIsRefused)
{
    EXPECT_EQ(TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, nullptr, "SonarSim", "S", 0, 1024, 250000.0f, 4, 2),
              nullptr);
    EXPECT_EQ(TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, nullptr, "SonarSim", "S", 512, 1024, 0.0f, 4, 2),
              nullptr);
    EXPECT_EQ(TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, nullptr, "SonarSim", "S", 512, 1024, 250000.0f, -1, 2),
              nullptr);
    MessageCapture messages;
    tSonar* ps = init("SonarSimFFT-order = -4\nSonarSimCenterFrequency[Hz] = -5\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFftOrder, 1024);  // the parent's
    EXPECT_EQ(ps->fCenterFrequency, 70000.0f);
    EXPECT_EQ(ps->iFirstBin, 168);
    EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
    // A parent's FFT length below 2 is replaced by twice the frame.
    ps = TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, nullptr, "SonarSim", "S", 64, 0, 48000.0f, 1, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFftOrder, 128);
    EXPECT_EQ(ps->iLastBin, 64);
    EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
    // "FFT-order" from the file overrides the parent's.
    ps = init("SonarSimFFT-order = 2048\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFftOrder, 2048);
    EXPECT_EQ(ps->iNumBins, 1025);
    EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
}

// Recorded hydrophone signals: four chirps (a 4-channel WAV split into one
// file per hydrophone by the script) play through the process call exactly
// as the script's samples, frame after frame, and from the start again
// after a reset.
TEST_F(SonarSimTest, WaveReaderPlaysRecordedChirpsSampleExact)
{
    const int F = 512, kFrames = 40, L = kFrames * F;
    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/chirps_wav.py");
    ASSERT_EQ(runPythonScript(script, m_folder + "chirps_wav.py", m_folder + " 250000 " + std::to_string(L)), "ok\n");
    const std::vector<float> ref = readRawValues<float>(m_folder + "chirps4.f32");
    ASSERT_EQ(ref.size(), size_t(4 * L));
    std::string text;
    for (int c = 0; c < 4; ++c)
        text += "SonarSimWavreaderFileName" + std::to_string(c) + " = \"" + m_folder + "chirps4_ch" +
                std::to_string(c) + ".wav\"\n";
    MessageCapture messages;
    tSonar* ps = init(text);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psWavreader, nullptr);
    EXPECT_FALSE(messages.contains("Could not load wave file")) << messages.dump();
    EXPECT_FALSE(messages.contains("is recorded at")) << messages.dump();
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "SonarSim");
    ASSERT_EQ(TovixAlgCoreSyssimSonarReset(ps), 0);
    TestRows<float> hyd(4, F, 99.0f), proj(2, F, 0.5f);
    int iMismatch = 0;
    for (int n = 0; n < kFrames + 3; ++n)
    {
        TovixAlgCoreSyssimSonarProcess(ps, hyd.ptr(), proj.ptr());
        for (int c = 0; c < 4; ++c)
            for (int t = 0; t < F; ++t)
            {
                // The files loop: frame kFrames is frame 0 again.
                const float want = ref[size_t(c) * L + size_t((n % kFrames) * F + t)];
                if (hyd.data[c][t] != want && iMismatch++ < 5)
                    ADD_FAILURE() << "frame " << n << " hydrophone " << c << " sample " << t << ": "
                                  << hyd.data[c][t] << " != " << want;
            }
    }
    EXPECT_EQ(iMismatch, 0);
    EXPECT_EQ(ps->psProfiler->iCallCount, kFrames + 3);
    // Reset rewinds the recordings.
    EXPECT_EQ(TovixAlgCoreSyssimSonarReset(ps), 0);
    TovixAlgCoreSyssimSonarProcess(ps, hyd.ptr(), proj.ptr());
    for (int c = 0; c < 4; ++c)
        for (int t = 0; t < F; ++t)
            ASSERT_EQ(hyd.data[c][t], ref[size_t(c) * L + size_t(t)]);
    // The wave reader switched off by the GUI: silence.
    ps->psWavreader->bActive = 0;
    TovixAlgCoreSyssimSonarProcess(ps, hyd.ptr(), proj.ptr());
    for (const auto& row : hyd.data)
        for (float f : row)
            ASSERT_EQ(f, 0.0f);
    EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
}

// Files recorded at another rate than the simulation's are said at init,
// each once with its hydrophone and both rates, whether or not the wave
// reader's own rate control is on; files at the simulation's rate are not.
TEST_F(SonarSimTest, WaveFilesAtAnotherRateAreSaidAtInit)
{
    const int F = 512, L = 4 * F;
    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/chirps_wav.py");
    ASSERT_EQ(runPythonScript(script, m_folder + "chirps_wav.py", m_folder + " 200000 " + std::to_string(L)), "ok\n");
    for (const char* pcControl : {"", "SonarSimWavreaderSamplerateControlActive = 1\n"})
    {
        SCOPED_TRACE(pcControl);
        std::string text = pcControl;
        for (int c = 0; c < 4; ++c)
            text += "SonarSimWavreaderFileName" + std::to_string(c) + " = \"" + m_folder + "chirps4_ch" +
                    std::to_string(c) + ".wav\"\n";
        struct Case
        {
            float fs;
            int iWarnings;
        } const asCases[] = {{250000.0f, 4}, {200000.0f, 0}};
        for (const Case& c : asCases)
        {
            SCOPED_TRACE(c.fs);
            MessageCapture messages;
            tSonar* ps = init(text, F, 1024, c.fs);
            ASSERT_NE(ps, nullptr);
            EXPECT_EQ(messages.count("is recorded at 200000 Hz, the simulation runs at 250000 Hz", 2), c.iWarnings)
                << messages.dump();
            for (int h = 0; h < 4; ++h)
                EXPECT_EQ(messages.count("chirps4_ch" + std::to_string(h) + ".wav' is recorded at"), c.iWarnings / 4);
            EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
        }
    }
}

}  // namespace

}  // namespace core_syssim_sonar_sonar_sim_test
