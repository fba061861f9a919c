// Chorus: the deterministic modulations against a float64 model, the init
// checks and their messages, the reset, and the random modulation's bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/common/chorus.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "modulation_fixture.h"
#include "test_support.h"

namespace
{

class ChorusTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonChorus* make(const std::string& ini, int iFrameshift = 64, float fs = 44100.0f,
                                    int iChannels = 2)
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonChorus* ps =
            TovixAlgCoreCommonChorusInit(psRoot, psRootProfiler, psConfig, "Fx", iFrameshift, fs, iChannels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

std::vector<float> noiseSignal(int iChannels, int iLength, unsigned uSeed)
{
    return noise(iChannels * iLength, uSeed);
}

}  // namespace

// Types 0 and 1 are deterministic: one second of noise through the module in
// frames against the float64 model.  The model keeps the modulation time in
// float32 as the module does (its state is specified so); the line's float
// arithmetic with feedback |g| <= 0.7071 stays within a few 1e-6 of float64.
TEST_F(ChorusTest, DeterministicModulationsMatchTheFloat64Model)
{
    struct Case
    {
        const char* name;
        std::string ini;
    };
    const Case cases[] = {
        {"no modulation, defaults", "FxDelaymodType = 0\r\n"},
        {"vibrato", "FxDelaymodType = 1\r\nFxGainBlend = 0\r\nFxGainFeedforward = 1\r\nFxGainFeedback = 0\r\n"
                    "FxDelaymodDelay = 2\r\nFxDelaymodDepth = 2\r\nFxDelaymodFrequency = 2.5\r\n"},
        {"flanger, fast sweep wrapping twice a second",
         "FxDelaymodType = 1\r\nFxGainBlend = 0.7071\r\nFxGainFeedforward = 0.7071\r\nFxGainFeedback = -0.7071\r\n"
         "FxDelaymodDelay = 15\r\nFxDelaymodDepth = 15\r\nFxDelaymodFrequency = 2.3\r\n"},
        {"unknown type acts as none", "FxDelaymodType = 5\r\nFxGainFeedback = 0.5\r\n"},
    };
    const int C = 2, F = 64, iLength = 688 * F;  // about one second at 44.1 kHz
    const std::vector<float> x = noiseSignal(C, iLength, 11);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tTovixAlgCoreCommonChorus* ps = make(c.ini, F);
        ASSERT_NE(ps, nullptr);
        const int iType = ps->eDelaymodType == TOVIX_CHORUS_MOD_SINE ? 1 : 0;
        const std::vector<double> args = {44100.0,
                                          double(C),
                                          double(ps->iDelayLineLength),
                                          double(ps->iDelaymodDelay),
                                          double(ps->iDelaymodDepth),
                                          double(iType),
                                          double(ps->fDelaymodFrequency),
                                          double(ps->fGainBlend),
                                          double(ps->fGainFeedforward),
                                          double(ps->fGainFeedback)};
        const std::vector<float> y =
            processInFrames(x, C, F, [&](float** pp) { TovixAlgCoreCommonChorusProcess(ps, pp); });
        const std::vector<double> ref = runModulationReference("chorus", std::vector<double>(x.begin(), x.end()), args);
        ASSERT_EQ(ref.size(), y.size());
        double dMax = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
            dMax = std::max(dMax, std::fabs(double(y[i]) - ref[i]));
        EXPECT_LT(dMax, 2e-5);
        EXPECT_EQ(TovixAlgCoreCommonChorusFree(ps), 0);
    }
}

// Without modulation the output tap is line[r - 1], one sample behind the
// feedback tap: with no feedback and blend 0 the output is the input delayed
// by D + 1 samples.
TEST_F(ChorusTest, WithoutModulationTheTapIsOneSampleBehindTheDelay)
{
    tTovixAlgCoreCommonChorus* ps =
        make("FxDelaymodType = 0\r\nFxGainBlend = 0\r\nFxGainFeedback = 0\r\nFxDelaymodDelay = 1\r\n", 16, 8000.0f, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iDelaymodDelay, 8);
    Frames f(1, 16);
    f.data[0][0] = 1.0f;
    TovixAlgCoreCommonChorusProcess(ps, f.ptr());
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(f.data[0][n], n == 9 ? 1.0f : 0.0f) << n;
    TovixAlgCoreCommonChorusFree(ps);
}

TEST_F(ChorusTest, InitLimitsDelayDepthAndLengthWithMessages)
{
    struct Case
    {
        const char* ini;
        int iLengthMs, iDelayMs, iDepthMs;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"FxDelaymodDelay = 10\r\nFxDelaymodDepth = 10\r\nFxDelayLineLength = 30\r\n", 30, 10, 10, {}},
        {"FxDelaymodDelay = 40\r\nFxDelayLineLength = 30\r\n",
         30,
         30,
         0,
         {"Fx chorus: delay (40 ms) larger than delay line length (30 ms). Reset to 30 ms.",
          "Fx chorus: modulation depth (10 ms) too large. Reset to 0 ms."}},
        {"FxDelaymodDelay = 25\r\nFxDelaymodDepth = 8\r\n",
         30,
         25,
         5,
         {"Fx chorus: modulation depth (8 ms) too large. Reset to 5 ms."}},
        {"FxDelayLineLength = 0\r\nFxDelaymodDelay = -3\r\nFxDelaymodDepth = -2\r\n",
         1,
         0,
         0,
         {"Fx chorus: delay line length (0 ms) too short. Reset to 1 ms.",
          "Fx chorus: negative delay (-3 ms). Reset to 0 ms.",
          "Fx chorus: negative modulation depth (-2 ms). Reset to 0 ms."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture capture;
        tTovixAlgCoreCommonChorus* ps = make(c.ini, 64, 48000.0f, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iDelayLineLength, c.iLengthMs * 48);
        EXPECT_EQ(ps->iDelaymodDelay, c.iDelayMs * 48);
        EXPECT_EQ(ps->iDelaymodDepth, c.iDepthMs * 48);
        EXPECT_EQ(capture.count("chorus:", TOVIX_MESSAGE_WARNING), int(c.messages.size())) << capture.dump();
        for (const std::string& m : c.messages)
            EXPECT_TRUE(capture.contains(m, TOVIX_MESSAGE_WARNING)) << m << "\n" << capture.dump();
        // The smallest line still runs.
        Frames f(1, 64);
        f.data[0][3] = 1.0f;
        TovixAlgCoreCommonChorusProcess(ps, f.ptr());
        for (float v : f.data[0])
            EXPECT_TRUE(std::isfinite(v));
        TovixAlgCoreCommonChorusFree(ps);
    }
}

TEST_F(ChorusTest, DefaultsAndConversionTruncateTowardZero)
{
    tTovixAlgCoreCommonChorus* ps = make("", 64, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_FLOAT_EQ(ps->fGainBlend, 0.7071f);
    EXPECT_FLOAT_EQ(ps->fGainFeedforward, 1.0f);
    EXPECT_FLOAT_EQ(ps->fGainFeedback, 0.7071f);
    EXPECT_EQ(ps->eDelaymodType, TOVIX_CHORUS_MOD_NOISE);
    EXPECT_EQ(ps->iDelayLineLength, 1323);  // 30 ms of 44.1 kHz
    EXPECT_EQ(ps->iDelaymodDelay, 441);
    EXPECT_EQ(ps->iDelaymodDepth, 441);
    EXPECT_FLOAT_EQ(ps->fDelaymodFrequency, 0.5f);
    EXPECT_FLOAT_EQ(ps->fDelaymodLowpassCutoffFreq, 100.0f);
    EXPECT_EQ(ps->psLowpass->iNumBiquads, 1);
    TovixAlgCoreCommonChorusFree(ps);
    // 7 ms at 22050 Hz are 154.35 samples: 154.
    ps = make("FxDelaymodDelay = 7\r\nFxDelaymodDepth = 3\r\n", 64, 22050.0f, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iDelaymodDelay, 154);
    EXPECT_EQ(ps->iDelaymodDepth, 66);
    TovixAlgCoreCommonChorusFree(ps);
}

// Reset silences the lines; the sinusoid goes on from its phase.
TEST_F(ChorusTest, ResetSilencesTheLinesButKeepsThePhase)
{
    tTovixAlgCoreCommonChorus* ps = make("FxDelaymodType = 1\r\n", 64, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    Frames f(1, 64);
    for (int k = 0; k < 10; ++k)
    {
        for (int n = 0; n < 64; ++n)
            f.data[0][n] = 0.5f;
        TovixAlgCoreCommonChorusProcess(ps, f.ptr());
    }
    const float t = ps->fModulationTime;
    const int w = ps->iWriteIndex;
    EXPECT_GT(t, 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonChorusReset(ps), 0);
    EXPECT_EQ(ps->fModulationTime, t);
    EXPECT_EQ(ps->iWriteIndex, w);
    for (int n = 0; n < 64; ++n)
        f.data[0][n] = 0.0f;
    TovixAlgCoreCommonChorusProcess(ps, f.ptr());
    for (float v : f.data[0])
        EXPECT_EQ(v, 0.0f);
    TovixAlgCoreCommonChorusFree(ps);
}

// Random modulation with a fixed seed: finite, no read outside the line
// (the sanitizer build watches the indices), and an output level that the
// gains bound.  Settings a tab writes beyond the line are held inside it.
TEST_F(ChorusTest, RandomModulationStaysBoundedAndInsideTheLine)
{
    const uint32_t uSaved = TovixPalGetRandomUniformState();
    TovixPalSetRandomUniformState(12345u);
    tTovixAlgCoreCommonChorus* ps = make("FxDelaymodLowpassCutoffFreq = 2000\r\n", 64, 44100.0f, 2);
    ASSERT_NE(ps, nullptr);
    const int C = 2, F = 64, iLength = 200 * F;
    const std::vector<float> x = noiseSignal(C, iLength, 5);
    int k = 0;
    const std::vector<float> y = processInFrames(x, C, F, [&](float** pp) {
        if (++k == 100)
        {
            ps->iDelaymodDelay = 1000000;  // a stray write: held at the line length
            ps->iDelaymodDepth = -7;
        }
        TovixAlgCoreCommonChorusProcess(ps, pp);
    });
    double dSum = 0.0;
    for (float v : y)
    {
        ASSERT_TRUE(std::isfinite(v));
        dSum += double(v) * v;
    }
    const double dRms = std::sqrt(dSum / y.size());
    // Input RMS 1/sqrt(3); the line's gain is at most 1/(1 - 0.7071) and
    // the output sums two taps of it with gains 1 and 0.7071.
    EXPECT_GT(dRms, 0.05);
    EXPECT_LT(dRms, (1.0 + 0.7071) / (1.0 - 0.7071) / std::sqrt(3.0));
    TovixAlgCoreCommonChorusFree(ps);
    TovixPalSetRandomUniformState(uSaved);
}
