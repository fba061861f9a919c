#include "core/common/compressor.h"

#include <cmath>
#include <string>
#include <vector>

#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_compressor_test {

namespace
{

const double kPi = 3.14159265358979323846;

class CompressorTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonCompressor* make(const std::string& ini, int F, float fs, int channels,
                                        const char* prefix = "Comp")
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonCompressor* ps =
            TovixAlgCoreCommonCompressorInit(psRoot, psRootProfiler, psConfig, prefix, F, fs, channels);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Sine of whole cycles per frame: its mean power per frame is A^2 / 2.
std::vector<float> sine(double amplitude, double cyclesPerFrame, int F, int frames)
{
    std::vector<float> x(static_cast<size_t>(F * frames));
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = float(amplitude * std::sin(2.0 * kPi * cyclesPerFrame * double(n) / F + 0.3));
    return x;
}

}  // namespace

// Once the side chain has settled on a steady level L above the threshold T,
// the gain is -(1 - 1/R)(L - T) dB, whatever threshold and ratio; below the
// threshold only the make-up gain acts.  Tolerance 0.01 dB: the level of a
// float frame is exact to about 1e-6 dB.
TEST_F(CompressorTest, SettledGainFollowsTheStaticCurve)
{
    struct Case
    {
        double amplitude, threshold, ratio, makeup;
    };
    const Case cases[] = {
        {1.0, -30, 3, 0}, {1.0, -30, 2.5, 6}, {0.1, -30, 4, 0}, {0.5, -10, 10, 3},
        {0.01, -30, 3, 0}, {1.0, -3.5, 1, 0}, {0.3, -20, 1.5, -6},
    };
    const int F = 64;
    for (const Case& k : cases)
    {
        const std::string ini = "Comp AttackChannel0 = 0\nComp ThresholdChannel0 = " + std::to_string(k.threshold) +
                                "\nComp RatioChannel0 = " + std::to_string(k.ratio) +
                                "\nComp MakeupGainChannel0 = " + std::to_string(k.makeup) + "\n";
        tTovixAlgCoreCommonCompressor* ps = make(ini, F, 48000.0f, 1);
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreCommonCompressorReset(ps);
        const std::vector<float> x = sine(k.amplitude, 1.0, F, 4);
        Frames f(1, F);
        for (int fr = 0; fr < 4; ++fr)
        {
            std::copy(x.begin() + F * fr, x.begin() + F * (fr + 1), f.data[0].begin());
            TovixAlgCoreCommonCompressorProcess(ps, f.ptr(), f.ptr());
        }
        const double L = 10.0 * std::log10(k.amplitude * k.amplitude / 2.0);
        const double expected = L > k.threshold ? -(1.0 - 1.0 / k.ratio) * (L - k.threshold) : 0.0;
        EXPECT_NEAR(20.0 * std::log10(ps->pfReduction[0]), expected, 0.01) << k.amplitude << " " << k.ratio;
        EXPECT_NEAR(ps->pfSideChaindB[0], L, 0.01);
        // The last frame left the module scaled by gain and make-up gain.
        for (int n = 0; n < F; ++n)
            ASSERT_NEAR(f.data[0][n], x[size_t(3 * F + n)] * std::pow(10.0, (expected + k.makeup) / 20.0), 1e-5);
        TovixAlgCoreCommonCompressorFree(ps);
    }
}

// Per-frame gains, side chains and thresholds against the float64 model on
// noise with a changing envelope, with finite attack and release and with the
// automatic threshold.  1e-4 dB: float rounding of levels near 100 dB range.
TEST_F(CompressorTest, PerFrameGainsMatchTheModel)
{
    struct Case
    {
        const char* ini;
        int F;
        float fs;
    };
    const Case cases[] = {
        {"", 64, 48000.0f},
        {"Comp AttackChannel1 = 5\nComp ReleaseChannel1 = 40\nComp RatioChannel1 = 2.5\nComp ThresholdChannel1 = -25\n",
         64, 48000.0f},
        {"Comp AutoThresholdChannel1 = true\nComp SmoothingdBpsChannel1 = 200\nComp ThresholdOffsetChannel1 = 3\n"
         "Comp AttackChannel1 = 20\nComp ReleaseChannel1 = 100\nComp MinimumLevel = -40\n",
         128, 16000.0f},
    };
    const int frames = 120;
    for (const Case& k : cases)
    {
        tTovixAlgCoreCommonCompressor* ps = make(k.ini, k.F, k.fs, 2);
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreCommonCompressorReset(ps);
        const int c = 1;
        const std::vector<float> n = noise(k.F * frames, 7);
        std::vector<float> x(n.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double t = double(i) / (k.F * frames);
            // envelope from -70 dB up to 0 dB and back, with a silent stretch
            const double env = t > 0.8 && t < 0.85 ? 0.0 : std::pow(10.0, (-70.0 + 140.0 * std::min(t, 1.0 - t)) / 20);
            x[i] = float(n[i] * env);
        }
        const std::vector<double> in(x.begin(), x.end());
        const std::vector<double> ref = runReferenceScript(
            "compressor_ref.py", "td", in,
            {double(k.F), double(frames), ps->pfAttack[c], ps->pfRelease[c], ps->pfRatio[c], ps->pfThreshold[c],
             ps->fMinimumLevel, double(ps->pbAutoThreshold[c]), ps->pfThresholdOffset[c], ps->pfSmooth[c],
             ps->pfSideChaindB[c], ps->pfAutoThreshold[c]});
        ASSERT_EQ(ref.size(), size_t(3 * frames));
        Frames f(2, k.F);
        for (int fr = 0; fr < frames; ++fr)
        {
            std::copy(x.begin() + k.F * fr, x.begin() + k.F * (fr + 1), f.data[c].begin());
            TovixAlgCoreCommonCompressorProcess(ps, f.ptr(), f.ptr());
            ASSERT_NEAR(20.0 * std::log10(double(ps->pfReduction[c])), ref[size_t(fr)], 1e-4) << k.ini << fr;
            ASSERT_NEAR(ps->pfSideChaindB[c], ref[size_t(frames + fr)], 1e-4) << fr;
            ASSERT_NEAR(ps->pfThreshold[c], ref[size_t(2 * frames + fr)], 1e-4) << fr;
        }
        TovixAlgCoreCommonCompressorFree(ps);
    }
}

// Keys, their conversions and the carry-over of the smoothing rate; values
// that would make the gain computer misbehave are refused with a warning.
TEST_F(CompressorTest, ReadsKeysWithConversionsAndRefusesHarmfulValues)
{
    MessageCapture cap;
    tTovixAlgCoreCommonCompressor* ps =
        make("Comp Active = false\nComp MinimumLevel = -60\nComp SmoothingdBpsChannel0 = 3\n"
             "Comp AttackChannel0 = 50\nComp RatioChannel0 = 2.5\nComp RatioChannel2 = 0\n"
             "Comp ReleaseChannel2 = -5\nComp MakeupGainChannel1 = 6\nComp ThresholdChannel1 = -12\n",
             100, 10000.0f, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(cap.contains("Initialization of common audio effects compressor...", 0));
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_FLOAT_EQ(ps->fMinimumLevel, -60.0f);
    const double frame = 100.0 / 10000.0;
    // smoothing carried over from channel 0 to channels 1 and 2
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(ps->pfSmooth[c], 1.0 - std::pow(10.0, -3.0 * frame / 20.0), 1e-9) << c;
    EXPECT_NEAR(ps->pfAttack[0], 54.0 * (1000.0 / 50.0) * frame, 1e-4);
    EXPECT_NEAR(ps->pfAttack[1], 54.0 * (1000.0 / 150.0) * frame, 1e-4);  // default, scaled by -60
    EXPECT_NEAR(ps->pfRelease[1], 54.0 * (1000.0 / 500.0) * frame, 1e-4);
    EXPECT_FLOAT_EQ(ps->pfRatio[0], 1.0f / 2.5f);
    EXPECT_FLOAT_EQ(ps->pfRatioX[0], 2.5f);
    EXPECT_FLOAT_EQ(ps->pfRatio[2], 1.0f / 3.0f);          // ratio 0 refused
    EXPECT_FLOAT_EQ(ps->pfReleaseMs[2], 500.0f);           // negative time refused
    EXPECT_EQ(cap.count("out of range", 2), 2) << cap.dump();
    EXPECT_NEAR(ps->pfMakeUpGain[1], std::pow(10.0, 6.0 / 20.0), 1e-6);
    EXPECT_FLOAT_EQ(ps->pfThreshold[1], -12.0f);
    EXPECT_FLOAT_EQ(ps->pfAutoThreshold[1], -12.0f);
    EXPECT_FLOAT_EQ(ps->pfThreshold[0], -30.0f);
    EXPECT_EQ(ps->pbAutoThreshold[0], 0);
    EXPECT_FLOAT_EQ(ps->pfThresholdOffset[2], 10.0f);
    TovixAlgCoreCommonCompressorFree(ps);

    MessageCapture cap2;
    ps = make("Comp MinimumLevel = 0\n", 64, 48000.0f, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->fMinimumLevel, -80.0f);
    EXPECT_TRUE(cap2.contains("MinimumLevel", 2));
    EXPECT_GT(ps->pfAttack[0], 0.0f);
    TovixAlgCoreCommonCompressorFree(ps);
}

// Silence: the side chain falls by one release step per frame down to the
// level of digital silence (-150 dB, below the minimum level), the automatic
// threshold stays; reset puts the side chain at the minimum level.
TEST_F(CompressorTest, SilenceLetsTheSideChainFallAndFreezesTheAutoThreshold)
{
    tTovixAlgCoreCommonCompressor* ps = make("Comp AutoThresholdChannel0 = true\nComp ReleaseChannel0 = 100\n", 64,
                                             48000.0f, 1);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonCompressorReset(ps);
    EXPECT_FLOAT_EQ(ps->pfSideChaindB[0], -80.0f);
    ps->pfSideChaindB[0] = -10.0f;
    const float fAuto = ps->pfAutoThreshold[0], fThr = ps->pfThreshold[0];
    Frames f(1, 64);
    float fPrev = -10.0f;
    for (int fr = 0; fr < 400; ++fr)
    {
        TovixAlgCoreCommonCompressorProcess(ps, f.ptr(), f.ptr());
        const float fExpected = std::max(fPrev - ps->pfRelease[0], -150.0f);
        ASSERT_NEAR(ps->pfSideChaindB[0], fExpected, 1e-3) << fr;
        fPrev = ps->pfSideChaindB[0];
    }
    EXPECT_NEAR(ps->pfSideChaindB[0], -150.0f, 1e-3);
    EXPECT_EQ(ps->pfAutoThreshold[0], fAuto);
    EXPECT_EQ(ps->pfThreshold[0], fThr);
    TovixAlgCoreCommonCompressorFree(ps);
}

// A loud side chain compresses a quiet, separate signal frame by the side
// chain's excess over the threshold; the side chain itself is not touched.
TEST_F(CompressorTest, SeparateSideChainDrivesTheGain)
{
    tTovixAlgCoreCommonCompressor* ps = make("Comp AttackChannel0 = 0\n", 64, 48000.0f, 1);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonCompressorReset(ps);
    const std::vector<float> loud = sine(1.0, 2.0, 64, 1);
    Frames side(1, 64), sig(1, 64);
    side.data[0] = loud;
    for (int n = 0; n < 64; ++n)
        sig.data[0][n] = 0.001f;
    TovixAlgCoreCommonCompressorProcess(ps, sig.ptr(), side.ptr());
    const double g = -(2.0 / 3.0) * (10.0 * std::log10(0.5) + 30.0);
    for (int n = 0; n < 64; ++n)
    {
        ASSERT_NEAR(sig.data[0][n], 0.001 * std::pow(10.0, g / 20.0), 1e-8);
        ASSERT_EQ(side.data[0][n], loud[size_t(n)]);
    }
    TovixAlgCoreCommonCompressorFree(ps);
}

}  // namespace core_common_compressor_test
