#include "core/common/noiseest_advanced_robust.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "noiseest_fixture.h"
#include "test_support.h"

namespace core_common_noiseest_advanced_robust_test {

class NoiseestAdvancedRobustTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonNoiseestAdvancedRobust* create(const std::string& config, int K = 5, int C = 1)
    {
        tTovixAlgCoreConfig* psConfig = config.empty() ? nullptr : loadConfigText(config);
        tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = TovixAlgCoreCommonNoiseestAdvancedRobustInit(
            psRoot, psRootProfiler, psConfig, "UwcNoiseestAdvancedRobust", 44100.0f, K, 64, C);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // Holds every smoothed magnitude at the given value (weight 0) and moves
    // past the initial phase.
    static void hold(tTovixAlgCoreCommonNoiseestAdvancedRobust* ps, float fS, float fDet)
    {
        ps->fSmoothMagFactor = 0.0f;
        ps->fElapsedSeconds = 1.0f;
        for (int c = 0; c < ps->iNumChannels; ++c)
            for (int k = 0; k < ps->iNumSubbands; ++k)
            {
                ps->ppfSmoothedMag[c][k] = fS;
                ps->ppfNoiseEstDetMag[c][k] = fDet;
            }
    }
};

namespace
{
const double kFramesPerSecond = 44100.0 / 64.0;
}

TEST_F(NoiseestAdvancedRobustTest, DefaultsAndFactors)
{
    tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create("", 257, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psProfiler, nullptr);
    EXPECT_EQ(ps->iFftLength, 512);
    EXPECT_NEAR(ps->fSmoothMagFactor, 1.0 - std::pow(10.0, -300.0 / 20.0 / kFramesPerSecond), 1e-7);
    EXPECT_NEAR(ps->fSmoothTimeTrendFactor, 1.0 - std::pow(10.0, -10.0 / 20.0 / kFramesPerSecond), 1e-7);
    EXPECT_NEAR(ps->fNoiseIncTrendUpFactor, std::pow(10.0, 15.0 / 20.0 / kFramesPerSecond), 1e-7);
    EXPECT_NEAR(ps->fNoiseIncTrendUpFactor, 1.002509, 5e-7);
    EXPECT_NEAR(ps->fNoiseDecSlowFactor, std::pow(10.0, -20.0 / 20.0 / kFramesPerSecond), 1e-7);
    EXPECT_NEAR(ps->fSNRThresh, std::pow(10.0, 0.5), 1e-6);
    EXPECT_NEAR(ps->fEstimateToInstRatio, std::pow(10.0, 0.5), 1e-6);
    EXPECT_NEAR(ps->fDefaultInitValueLin, 0.501187, 1e-6);
    EXPECT_NEAR(ps->fSecondsPerFrame, 64.0 / 44100.0, 1e-10);
    EXPECT_EQ(ps->fElapsedSeconds, 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 257; ++k)
        {
            ASSERT_EQ(ps->ppfSmoothedMag[c][k], 0.5f);
            ASSERT_EQ(ps->ppfNoiseEstDetMag[c][k], 0.5f);
            ASSERT_EQ(ps->ppfNoiseEstMag[c][k], ps->fDefaultInitValueLin);
        }
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
}

// One region 1000 ... 2000 Hz at -20 dB (K = 257, 44.1 kHz): bins 11 to 22
// start at 0.01, the others at 10^(-0.3), at init and after every reset.
// Regions that are empty, reversed, reach K (bin 267 here) or start at
// -inf are ignored.
TEST_F(NoiseestAdvancedRobustTest, InitialisationRegions)
{
    const std::string config =
        "UwcNoiseestAdvancedRobustNumOfRegions = 5\r\n"
        "UwcNoiseestAdvancedRobustRegion0Start = 1000\r\n"
        "UwcNoiseestAdvancedRobustRegion0End = 2000\r\n"
        "UwcNoiseestAdvancedRobustNestInitRegion0IndB = -20\r\n"
        "UwcNoiseestAdvancedRobustRegion1Start = 3000\r\n"
        "UwcNoiseestAdvancedRobustRegion1End = 3000\r\n"
        "UwcNoiseestAdvancedRobustNestInitRegion1IndB = 10\r\n"
        "UwcNoiseestAdvancedRobustRegion2Start = 5000\r\n"
        "UwcNoiseestAdvancedRobustRegion2End = 4000\r\n"
        "UwcNoiseestAdvancedRobustNestInitRegion2IndB = 10\r\n"
        "UwcNoiseestAdvancedRobustRegion3Start = 20000\r\n"
        "UwcNoiseestAdvancedRobustRegion3End = 23000\r\n"
        "UwcNoiseestAdvancedRobustNestInitRegion3IndB = 10\r\n"
        "UwcNoiseestAdvancedRobustRegion4Start = -inf\r\n"
        "UwcNoiseestAdvancedRobustRegion4End = 100\r\n"
        "UwcNoiseestAdvancedRobustNestInitRegion4IndB = 10\r\n";
    tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create(config, 257, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumOfRegions, 5);
    EXPECT_EQ(ps->ppiInitRegions[0][0], 11);
    EXPECT_EQ(ps->ppiInitRegions[0][1], 23);
    EXPECT_NEAR(ps->pfInitValue[0], 0.01, 1e-8);
    auto check = [&](const char* pcWhen) {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 257; ++k)
            {
                const double dExpected = (k >= 11 && k <= 22) ? 0.01 : 0.501187;
                ASSERT_NEAR(ps->ppfNoiseEstMag[c][k], dExpected, 1e-6 * dExpected) << pcWhen << " bin " << k;
            }
    };
    check("init");
    Spectra x(2, 257);
    x.fill(0.3f, 0.1f);
    for (int n = 0; n < 50; ++n)
        TovixAlgCoreCommonNoiseestAdvancedRobustProcess(ps, x.ptr());
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustReset(ps), 0);
    check("reset");
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
}

// A region count outside 0 ... 1000 is refused with the generic message.
TEST_F(NoiseestAdvancedRobustTest, RegionCountIsChecked)
{
    MessageCapture capture;
    tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create("UwcNoiseestAdvancedRobustNumOfRegions = -3\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumOfRegions, 0);
    EXPECT_TRUE(capture.contains("UwcNoiseestAdvancedRobustNumOfRegions = -3 is out of range (0..1000), using 0.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
}

// With the defaults the first 31 frames copy the smoothed magnitude into
// the detector estimate (31 * 64 / 44100 < 0.046 s); the 32nd does not.  A
// reset keeps the elapsed time, so the phase does not come back.
TEST_F(NoiseestAdvancedRobustTest, InitialPhaseLasts31Frames)
{
    tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create("");
    ASSERT_NE(ps, nullptr);
    Frames m(1, 5);
    for (int k = 0; k < 5; ++k)
        m.data[0][k] = 0.01f * float(k + 1);
    for (int n = 1; n <= 31; ++n)
    {
        TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, m.ptr());
        for (int k = 0; k < 5; ++k)
            ASSERT_EQ(ps->ppfNoiseEstDetMag[0][k], ps->ppfSmoothedMag[0][k]) << "frame " << n;
    }
    TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, m.ptr());
    EXPECT_NE(ps->ppfNoiseEstDetMag[0][0], ps->ppfSmoothedMag[0][0]);
    TovixAlgCoreCommonNoiseestAdvancedRobustReset(ps);
    TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, m.ptr());
    EXPECT_NE(ps->ppfNoiseEstDetMag[0][0], ps->ppfSmoothedMag[0][0]);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
}

// "CounterInit" sets where the elapsed time starts; at or above the initial
// time the initial phase is skipped.
TEST_F(NoiseestAdvancedRobustTest, CounterInitSkipsTheInitialPhase)
{
    tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create("UwcNoiseestAdvancedRobustCounterInit = 0.05\r\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->fCounterInitInSeconds, 0.05f);
    EXPECT_EQ(ps->fElapsedSeconds, 0.05f);
    Frames m(1, 5);
    TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, m.ptr());
    EXPECT_NE(ps->ppfNoiseEstDetMag[0][0], ps->ppfSmoothedMag[0][0]);
    // The configured value stays while the running one advances.
    EXPECT_EQ(ps->fCounterInitInSeconds, 0.05f);
    EXPECT_GT(ps->fElapsedSeconds, 0.05f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
}

// A rising run: the slow speech rate while more than 10 dB above, the fast
// rate once the run is longer than 6 s (frame 4,135 at 1.45125 ms per
// frame; the float sum of the frame times decides the exact frame, so the
// test leaves frames 4,131 ... 4,139 open), without limit.  A falling frame
// restarts the counter and marks the bin -4.
TEST_F(NoiseestAdvancedRobustTest, RisingRunTurnsFastAfterSixSeconds)
{
    tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create("", 3);
    ASSERT_NE(ps, nullptr);
    hold(ps, 1e20f, 1e-6f);
    ps->fThreshTrendUp = 10.0f;  // no trend factor
    Frames m(1, 3);
    for (int k = 0; k < 3; ++k)
        m.data[0][k] = 1e20f;
    int iFirstFast = 0;
    for (int n = 1; n <= 5000; ++n)
    {
        const float fBefore = ps->ppfNoiseEstDetMag[0][0];
        TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, m.ptr());
        const float fFast = fBefore * ps->fNoiseIncFastFactor;
        const float fSlow = fBefore * ps->fNoiseIncSlowSpeechFactor;
        const float fGot = ps->ppfNoiseEstDetMag[0][0];
        ASSERT_TRUE(fGot == fFast || fGot == fSlow) << n;
        ASSERT_EQ(ps->ppfNoiseEstCurrTrend[0][0], 1.0f);
        if (fGot == fFast && iFirstFast == 0)
            iFirstFast = n;
        if (iFirstFast != 0)
        {
            ASSERT_EQ(fGot, fFast) << n;
        }
    }
    EXPECT_GE(iFirstFast, 4131);
    EXPECT_LE(iFirstFast, 4139);
    EXPECT_NEAR(ps->ppfCounterStatusInc[0][0], 5000.0 / kFramesPerSecond, 1e-2);
    // Falling.
    for (int k = 0; k < 3; ++k)
        m.data[0][k] = 0.0f;
    hold(ps, 1e-3f, 1.0f);
    TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, m.ptr());
    EXPECT_EQ(ps->ppfCounterStatusInc[0][0], 0.0f);
    EXPECT_EQ(ps->ppfNoiseEstCurrTrend[0][0], -4.0f);
    EXPECT_EQ(ps->ppfNoiseEstDetMag[0][0], 1.0f * ps->fNoiseDecSlowFactor);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
}

// The weighted combination against a table of (S, Det) pairs, computed in
// double from the Det of this frame: w = min((Det / S * ratio)^2, 1), 0
// below 0.1, N = (1 - w) Det + w S.  The ratio is 10 dB for the magnitude
// entry and 1 for the pre-smoothed entry.
TEST_F(NoiseestAdvancedRobustTest, WeightedCombination)
{
    struct Case
    {
        float fS, fDet;
    };
    const Case cases[] = {{1.0f, 1.0f},  {1.0f, 0.2f}, {1.0f, 0.05f}, {1.0f, 0.11f},
                          {0.5f, 0.4f},  {1e-3f, 1.0f}, {1.0f, 0.5f},  {2.0f, 0.3f}};
    for (int iEntry = 0; iEntry < 2; ++iEntry)
    {
        tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create("", 1);
        ASSERT_NE(ps, nullptr);
        const double dRatio = iEntry == 0 ? std::sqrt(10.0) : 1.0;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "entry " << iEntry << " S " << c.fS << " Det " << c.fDet);
            hold(ps, c.fS, c.fDet);
            ps->ppfNoiseEstdoubleSmoothedTrend[0][0] = 0.0f;
            ps->ppfNoiseEstCurrTrend[0][0] = 0.0f;
            ps->ppfCounterStatusInc[0][0] = 0.0f;
            float fInput = c.fS;
            float* pfInput = &fInput;
            if (iEntry == 0)
                TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, &pfInput);
            else
                TovixAlgCoreCommonNoiseestAdvancedRobustProcessSmoothed(ps, &pfInput);
            const float fDet = c.fS > c.fDet ? c.fDet * (c.fS > c.fDet * ps->fSNRThresh
                                                             ? ps->fNoiseIncSlowSpeechFactor
                                                             : ps->fNoiseIncSlowNoiseFactor)
                                             : c.fDet * ps->fNoiseDecSlowFactor;
            EXPECT_EQ(ps->ppfNoiseEstDetMag[0][0], fDet);
            const double q = double(fDet) / double(c.fS) * dRatio;
            double w = std::min(q * q, 1.0);
            if (w < 0.1)
                w = 0.0;
            const double dN = (1.0 - w) * fDet + w * c.fS;
            EXPECT_NEAR(ps->ppfNoiseEstMag[0][0], dN, 1e-6 * dN);
        }
        EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
    }
}

// Digital silence through the magnitude entry: the smoothed magnitude and
// the detector estimate stop at 1e-10 instead of decaying into denormals and
// zero (a multiplicative estimate at zero would never rise again), and the
// estimate rises again when a signal returns.  A silent pre-smoothed input
// (S = 0) gives w = 1 and N = 0.
TEST_F(NoiseestAdvancedRobustTest, SilenceNeverSticksAtZero)
{
    tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create("", 4, 2);
    ASSERT_NE(ps, nullptr);
    Frames m(2, 4);
    for (int n = 0; n < 40000; ++n)
        TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, m.ptr());
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(ps->ppfSmoothedMag[c][k], 1e-10f);
            EXPECT_EQ(ps->ppfNoiseEstDetMag[c][k], 1e-10f);
            EXPECT_EQ(std::fpclassify(ps->ppfNoiseEstMag[c][k]), FP_NORMAL);
        }
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
            m.data[c][k] = 1e-3f;
    for (int n = 0; n < 3000; ++n)
        TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, m.ptr());
    EXPECT_GT(ps->ppfNoiseEstDetMag[0][0], 1.5e-10f);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
            m.data[c][k] = 0.0f;
    TovixAlgCoreCommonNoiseestAdvancedRobustProcessSmoothed(ps, m.ptr());
    EXPECT_EQ(ps->ppfNoiseEstMag[0][0], 0.0f);
    EXPECT_EQ(ps->ppfSmoothedMag[0][0], 0.0f);
    EXPECT_GE(ps->ppfNoiseEstDetMag[0][0], 1e-10f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
}

// The trend smoothing (marks across frequency, up then down, then over
// time) against a float64 numpy/scipy model over 1,000 frames of random
// input, given the marks the module set in every frame.  Float rounding in
// the two recursions stays near 1e-6; the trend lies in [-4, 1].
TEST_F(NoiseestAdvancedRobustTest, TrendSmoothingMatchesTheModel)
{
    struct Rates
    {
        const char* pcConfig;
    };
    const Rates rates[] = {
        {""},
        {"UwcNoiseestAdvancedRobustTimeConstSmFreqCurrTrenddBperSecond = 50\r\n"
         "UwcNoiseestAdvancedRobustTimeConstSmTimeCurrTrenddBperSecond = 200\r\n"},
    };
    const int F = 1000, C = 2, K = 65;
    for (const Rates& r : rates)
    {
        SCOPED_TRACE(r.pcConfig);
        tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = create(r.pcConfig, K, C);
        ASSERT_NE(ps, nullptr);
        std::mt19937 gen(11);
        std::uniform_real_distribution<float> level(-2.0f, 0.0f);
        Frames m(C, K);
        std::vector<double> marks, trend;
        for (int n = 0; n < F; ++n)
        {
            for (int c = 0; c < C; ++c)
                for (int k = 0; k < K; ++k)
                    m.data[c][k] = std::pow(10.0f, level(gen));
            TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(ps, m.ptr());
            for (int c = 0; c < C; ++c)
                for (int k = 0; k < K; ++k)
                {
                    marks.push_back(ps->ppfNoiseEstCurrTrend[c][k]);
                    trend.push_back(ps->ppfNoiseEstdoubleSmoothedTrend[c][k]);
                }
        }
        const std::vector<double> ref = runReferenceScript(
            "noiseest_ref.py", "trend", marks,
            {double(F), double(C), double(K), double(ps->fSmoothFreqTrendFactor), double(ps->fSmoothTimeTrendFactor)});
        ASSERT_EQ(ref.size(), trend.size());
        double dMaxError = 0.0, dMaxTrend = 0.0;
        for (size_t i = 0; i < ref.size(); ++i)
        {
            dMaxError = std::max(dMaxError, std::fabs(trend[i] - ref[i]));
            dMaxTrend = std::max(dMaxTrend, std::fabs(ref[i]));
        }
        EXPECT_LE(dMaxError, 1e-5);
        EXPECT_GT(dMaxTrend, 0.5);  // the trend did move
        ::testing::Test::RecordProperty(r.pcConfig[0] == 0 ? "max_error_defaults" : "max_error_faster",
                                        std::to_string(dMaxError));
        EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps), 0);
    }
}

}  // namespace core_common_noiseest_advanced_robust_test
