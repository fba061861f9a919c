// Acoustic simulation: the loudspeaker path (room responses from files,
// gains and delays) against scipy's fftconvolve, the raw local noise, the
// SNR of local sources against local noise, the consistency rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/common/snrest.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/syssim/acoustic.h"
#include "core_root_fixture.h"

namespace core_syssim_acoustic_test {

namespace
{

typedef tTovixAlgCoreSyssimAcoustic tAc;

const int kF = 64;
const float kFs = 16000.0f;
const int kFrames = 40;
const int kN = kF * kFrames;

class AcousticTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/acoustic_ref.py");
        ASSERT_FALSE(script.empty());
        ASSERT_EQ(runPythonScript(script, m_folder + "acoustic_ref.py", m_folder), "ok\n");
    }

    // Two microphones; by default two loudspeakers and no local source.
    tAc* init(const std::string& text, int iNumLsp = 2, int iNumLocalSource = 0)
    {
        writeConfigFile("syssim.ini", text);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        tAc* ps = TovixAlgCoreSyssimAcousticInit(psRoot, psRootProfiler, psList, "SimMic", "Microphones", kF, kFs,
                                                 iNumLsp, iNumLocalSource, 2);
        TovixAlgCoreConfigFree(psList);
        return ps;
    }

    // Runs every frame; out[j] holds microphone j over all frames.
    std::vector<std::vector<float>> run(tAc* ps, const std::vector<float>& x)
    {
        std::vector<std::vector<float>> out(2, std::vector<float>(kN));
        TestRows<float> lsp(2, kF), src(1, kF), mic(2, kF);
        for (int k = 0; k < kFrames; ++k)
        {
            for (int i = 0; i < 2; ++i)
                for (int t = 0; t < kF; ++t)
                    lsp.data[i][t] = x.empty() ? 0.0f : x[size_t(i) * kN + k * kF + t];
            TovixAlgCoreSyssimAcousticProcess(ps, lsp.ptr(), src.ptr(), mic.ptr());
            for (int j = 0; j < 2; ++j)
                std::copy(mic.data[j].begin(), mic.data[j].end(), out[j].begin() + k * kF);
        }
        return out;
    }

    std::string loudspeakerPath() const
    {
        return "SimMicActive = 1\nSimMicLocalNoiseEnabled = 0\nSimMicEqualizerEnabled = 0\n"
               "SimMicSnrEstimationEnabled = 0\nSimMicLimiterEnabled = 0\n"
               "SimMicConvLspCommonPath = \"" + m_folder + "\"\n"
               "SimMicConvLspImpRes0To0 = \"h0To0.fir\"\nSimMicConvLspImpRes0To1 = \"h0To1.fir\"\n"
               "SimMicConvLspImpRes1To0 = \"h1To0.fir\"\nSimMicConvLspImpRes1To1 = \"h1To1.fir\"\n"
               "SimMicGainDelayLspGain0 = -6\nSimMicGainDelayLspGain1 = 3\n"
               "SimMicGainDelayLspDelay0 = 1\nSimMicGainDelayLspDelay1 = 0.5\n";
    }
};

// Responses of 300 taps through the default convolution engine, then the
// gains and delays: within 1e-5 of the reference's norm per microphone.
TEST_F(AcousticTest, LoudspeakersThroughRoomResponsesMatchTheReference)
{
    tAc* ps = init(loudspeakerPath());
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psConvLsp, nullptr);
    ASSERT_NE(ps->psGainDelayLsp, nullptr);
    EXPECT_EQ(ps->psConvSource, nullptr);  // no local source
    const std::vector<float> x = readRawValues<float>(m_folder + "x.f32");
    const std::vector<double> y = readRawValues<double>(m_folder + "y.f64");
    ASSERT_EQ(x.size(), size_t(2 * kN));
    ASSERT_EQ(y.size(), size_t(2 * kN));
    const auto out = run(ps, x);
    for (int j = 0; j < 2; ++j)
    {
        double dNorm = 0.0, dError = 0.0;
        for (int t = 0; t < kN; ++t)
        {
            const double d = out[j][t] - y[size_t(j) * kN + t];
            dNorm += y[size_t(j) * kN + t] * y[size_t(j) * kN + t];
            dError += d * d;
        }
        EXPECT_GT(dNorm, 1.0);
        std::printf("microphone %d: error %.3g of the reference's norm\n", j, std::sqrt(dError / dNorm));
        EXPECT_LE(std::sqrt(dError), 1e-5 * std::sqrt(dNorm)) << "microphone " << j;
    }
    EXPECT_EQ(TovixAlgCoreSyssimAcousticReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSyssimAcousticFree(ps), 0);
}

// Local noise alone, its convolution switched off at run time: the file's
// samples reach the microphones unchanged.  Each output plays a file of its
// own and, as every wave-reader channel does, that file's first channel: the
// stereo file given to both outputs gives both its left channel, never the
// right one.
TEST_F(AcousticTest, LocalNoiseWithoutItsConvolutionReachesTheOutputBitExact)
{
    tAc* ps = init("SimMicActive = 1\nSimMicConvLspEnabled = 0\nSimMicGainDelayLspEnabled = 0\n"
                   "SimMicGainDelayLocalNoiseEnabled = 0\nSimMicEqualizerEnabled = 0\n"
                   "SimMicLimiterEnabled = 0\nSimMicSnrEstimationEnabled = 0\n"
                   "SimMicLocalNoiseCommonPath = \"" + m_folder + "\"\n"
                   "SimMicLocalNoiseFileName0 = \"noise.wav\"\nSimMicLocalNoiseFileName1 = \"noise.wav\"\n"
                   "SimMicLocalNoiseSignalsFadeIn = 0\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psLocalNoise, nullptr);
    ASSERT_NE(ps->psConvLocalNoise, nullptr);
    ps->psConvLocalNoise->bActive = 0;
    const std::vector<double> noise = readRawValues<double>(m_folder + "noise.f64");
    ASSERT_EQ(noise.size(), size_t(2 * kN));
    const auto out = run(ps, {});
    int iDiffersFromRight = 0;
    for (int j = 0; j < 2; ++j)
        for (int t = 0; t < kN; ++t)
        {
            ASSERT_EQ(out[j][t], float(noise[t])) << "output " << j << " sample " << t;
            iDiffersFromRight += out[j][t] != float(noise[size_t(kN) + t]) ? 1 : 0;
        }
    EXPECT_GT(iDiffersFromRight, kN) << "the file's two channels differ";
    EXPECT_EQ(TovixAlgCoreSyssimAcousticFree(ps), 0);
}

// Local sources and local noise of the same signals through the same room
// responses, their gains 10 dB apart: the estimator's magnitude ratio is
// 10^(10/20) in every bin and in the mean, to a relative 1e-5.  The rise and
// fall limiter of the smoothing is off: it tracks each magnitude by steps of
// its own and would hold the ratio only to a step.
TEST_F(AcousticTest, SourcesTenDecibelsAboveNoiseReadTenDecibels)
{
    const double dGainSourcedB = 4.0, dGainNoisedB = -6.0;
    tAc* ps = init("SimMicActive = 1\nSimMicConvLspEnabled = 0\nSimMicGainDelayLspEnabled = 0\n"
                   "SimMicEqualizerEnabled = 0\nSimMicLimiterEnabled = 0\n"
                   "SimMicLocalNoiseCommonPath = \"" + m_folder + "\"\n"
                   "SimMicLocalNoiseFileName0 = \"noise.wav\"\nSimMicLocalNoiseFileName1 = \"noise.wav\"\n"
                   "SimMicLocalNoiseSignalsFadeIn = 0\n"
                   "SimMicConvSourceCommonPath = \"" + m_folder + "\"\n"
                   "SimMicConvSourceImpRes0To0 = \"h0To0.fir\"\nSimMicConvSourceImpRes1To1 = \"h1To1.fir\"\n"
                   "SimMicConvSourceImpRes0To1 = \"zeros.fir\"\nSimMicConvSourceImpRes1To0 = \"zeros.fir\"\n"
                   "SimMicConvLocalNoiseCommonPath = \"" + m_folder + "\"\n"
                   "SimMicConvLocalNoiseImpRes0 = \"h0To0.fir\"\nSimMicConvLocalNoiseImpRes1 = \"h1To1.fir\"\n"
                   "SimMicGainDelaySourceGain0 = " + std::to_string(dGainSourcedB) + "\n"
                   "SimMicGainDelaySourceGain1 = " + std::to_string(dGainSourcedB) + "\n"
                   "SimMicGainDelayNoiseGain0 = " + std::to_string(dGainNoisedB) + "\n"
                   "SimMicGainDelayNoiseGain1 = " + std::to_string(dGainNoisedB) + "\n"
                   "SimMicGainDelaySourceDelay0 = 0.5\nSimMicGainDelaySourceDelay1 = 1\n"
                    "SimMicGainDelayNoiseDelay0 = 0.5\nSimMicGainDelayNoiseDelay1 = 1\n"
                   "SimMicSnrestSmoothingIncdecActive = 0\n",
                   0, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psConvSource, nullptr);
    ASSERT_NE(ps->psConvLocalNoise, nullptr);
    ASSERT_NE(ps->psGainDelaySource, nullptr);
    ASSERT_NE(ps->psGainDelayNoise, nullptr);
    ASSERT_NE(ps->psSnrest, nullptr);
    ASSERT_NE(ps->psSnrest->psSnrCalc, nullptr);
    const std::vector<double> noise = readRawValues<double>(m_folder + "noise.f64");
    ASSERT_EQ(noise.size(), size_t(2 * kN));
    // Each noise output plays the file's first channel; both local sources
    // get the same samples.
    TestRows<float> lsp(1, kF), src(2, kF), mic(2, kF);
    for (int k = 0; k < kFrames; ++k)
    {
        for (int i = 0; i < 2; ++i)
            for (int t = 0; t < kF; ++t)
                src.data[i][t] = float(noise[size_t(k) * kF + t]);
        TovixAlgCoreSyssimAcousticProcess(ps, lsp.ptr(), src.ptr(), mic.ptr());
    }
    const double dExpected = std::pow(10.0, (dGainSourcedB - dGainNoisedB) / 20.0);
    const tTovixAlgCoreCommonSnrestCalc* psCalc = ps->psSnrest->psSnrCalc;
    for (int c = 0; c < 2; ++c)
    {
        for (int j = 0; j < psCalc->iNumBins; ++j)
            ASSERT_NEAR(psCalc->ppfSnrEst[c][j], dExpected, 1e-5 * dExpected) << "microphone " << c << " bin " << j;
        std::printf("microphone %d: %.6f dB\n", c, 20.0 * std::log10(psCalc->pfSnrEstMean[c]));
        EXPECT_NEAR(psCalc->pfSnrEstMean[c], dExpected, 1e-5 * dExpected) << "microphone " << c;
    }
    EXPECT_EQ(TovixAlgCoreSyssimAcousticReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSyssimAcousticFree(ps), 0);
}

struct RuleCase
{
    const char* pcIni;
    int iNumLsp, iNumLocalSource;
    const char* pcMessage;
    T_BOOL tAc::*pbCleared;
    T_BOOL tAc::*pbCleared2;
};

class AcousticRuleTest : public CoreRootTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(AcousticRuleTest, RuleClearsItsPartsWithItsWarning)
{
    const RuleCase& rc = GetParam();
    writeConfigFile("syssim.ini", rc.pcIni);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
    MessageCapture messages;
    tAc* ps = TovixAlgCoreSyssimAcousticInit(psRoot, psRootProfiler, psList, "SimHp", "Headphones", kF, kFs,
                                             rc.iNumLsp, rc.iNumLocalSource, 2);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    if (rc.pcMessage[0] != '\0')
        EXPECT_TRUE(messages.contains(rc.pcMessage, TOVIX_MESSAGE_WARNING)) << messages.dump();
    else
        EXPECT_EQ(messages.count("Acoustic system simulation", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
    EXPECT_EQ(ps->*rc.pbCleared, 0);
    if (rc.pbCleared2 != nullptr)
    {
        EXPECT_EQ(ps->*rc.pbCleared2, 0);
    }
    EXPECT_EQ(TovixAlgCoreSyssimAcousticFree(ps), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AcousticRuleTest,
    ::testing::Values(
        RuleCase{"SimHpLocalNoiseEnabled = 0\n", 0, 1, "Acoustic system simulation: No loudspeaker inputs.",
                 &tAc::bConvLspEnabled, &tAc::bGainDelayLspEnabled},
        RuleCase{"SimHpLocalNoiseEnabled = 0\n", 1, 0, "Acoustic system simulation: No local sources.",
                 &tAc::bConvLocalSourceEnabled, &tAc::bGainDelayLocalSourceEnabled},
        RuleCase{"SimHpLocalNoiseEnabled = 0\n", 1, 1, "Acoustic system simulation: No local noise.",
                 &tAc::bConvLocalNoiseEnabled, &tAc::bGainDelayLocalNoiseEnabled},
        // Local noise on without local sources: no SNR estimation, no message.
        RuleCase{"SimHpConvLocalSourceEnabled = 0\nSimHpGainDelayLocalSourceEnabled = 0\n", 1, 0, "",
                 &tAc::bSnrEstimationEnabled, nullptr}));

// Without a configuration every part is built and the instance is off.
class AcousticDefaultsTest : public CoreRootTest
{
};

TEST_F(AcousticDefaultsTest, WithoutConfigurationTheInstanceIsInactiveWithEveryPart)
{
    tAc* ps = TovixAlgCoreSyssimAcousticInit(psRoot, psRootProfiler, nullptr, "SimMic", "Microphones", kF, kFs, 2, 1, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_NE(ps->psLocalNoise, nullptr);
    EXPECT_NE(ps->psConvLsp, nullptr);
    EXPECT_NE(ps->psConvSource, nullptr);
    EXPECT_NE(ps->psSnrest, nullptr);
    EXPECT_NE(ps->psLimiter, nullptr);
    EXPECT_NE(ps->psEqualizer, nullptr);
    EXPECT_EQ(TovixAlgCoreSyssimAcousticReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSyssimAcousticFree(ps), 0);
}

}  // namespace

}  // namespace core_syssim_acoustic_test
