#include "core/common/noiseest_advanced.h"

#include <cmath>
#include <vector>

#include "filter_fixture.h"
#include "noiseest_fixture.h"

class NoiseestAdvancedTest : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        ps = TovixAlgCoreCommonNoiseestAdvancedInit(psRoot, 44100.0f, 3, 64, 1);
        ASSERT_NE(ps, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedFree(ps), 0);
        FilterTest::TearDown();
    }
    // One frame with every bin's smoothed magnitude held at its value (the
    // smoothing weight is 0 for these tests); returns N_after / N_before of
    // bin 0.
    double step()
    {
        const float fBefore = ps->ppfNoiseEstMag[0][0];
        TovixAlgCoreCommonNoiseestAdvancedProcess(ps, x.ptr());
        return double(ps->ppfNoiseEstMag[0][0]) / double(fBefore);
    }
    void holdSmoothed(float fLevel)
    {
        ps->fSmoothingFactor = 0.0f;
        for (int k = 0; k < 3; ++k)
            ps->ppfSmoothedMag[0][k] = fLevel;
    }
    tTovixAlgCoreCommonNoiseestAdvanced* ps = nullptr;
    Spectra x{1, 3};
};

namespace
{
// One float multiplication: the ratio is the factor to a few 1e-8.
::testing::AssertionResult isFactor(double dRatio, float fFactor)
{
    if (std::fabs(dRatio - fFactor) <= 2e-7)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ratio " << dRatio << ", factor " << fFactor;
}
}  // namespace

// Counter units at 44.1 kHz and R = 64: fs/R = 689.0625 per frame and
// limits in seconds times (fs/R)^2 (relative 1e-6, float).
TEST_F(NoiseestAdvancedTest, CountersAreInSquaredFramesPerSecond)
{
    EXPECT_FLOAT_EQ(ps->fCounterIncrement, 689.0625f);
    EXPECT_NEAR(ps->fCounterMax, 9496142.6, 9.5);
    EXPECT_NEAR(ps->fFastIncThreshold, 1424421.4, 1.5);
    EXPECT_NEAR(ps->fFastDecThreshold, 23740.36, 0.03);
    EXPECT_NEAR(ps->fSpeechThreshold, std::pow(10.0, 8.0 / 20.0), 1e-6);
    EXPECT_NEAR(ps->fIncAvgFactor, std::pow(10.0, 10.0 / 20.0 / 689.0625), 1e-7);
    EXPECT_NEAR(ps->fDecFastFactor, std::pow(10.0, -20.0 / 20.0 / 689.0625), 1e-7);
}

// More than 8 dB above the estimate: 1 dB/s until the rising run passes
// 3 s, which happens in its 2,068th frame; from then on 30 dB/s.  The
// counter saturates at 20 s.
TEST_F(NoiseestAdvancedTest, LongRisingRunTurnsFast)
{
    holdSmoothed(100.0f);
    for (int n = 1; n <= 2067; ++n)
        ASSERT_TRUE(isFactor(step(), ps->fIncSlowFactor)) << "frame " << n;
    EXPECT_TRUE(isFactor(step(), ps->fIncFastFactor)) << "frame 2068";
    EXPECT_EQ(ps->ppfCounterStatusDec[0][0], 0.0f);
    // Past 20 s of rising frames the counter stays at its limit.
    holdSmoothed(1e30f);
    for (int n = 2069; n <= 14000; ++n)
        step();
    EXPECT_NEAR(ps->ppfCounterStatusInc[0][0], 9496142.6, 9.5);
    // A falling run after it starts fast (its counter starts from 0).
    holdSmoothed(0.0f);
    EXPECT_TRUE(isFactor(step(), ps->fDecFastFactor));
    EXPECT_EQ(ps->ppfCounterStatusInc[0][0], 0.0f);
}

// Falling: 20 dB/s during the first 34 frames, 6 dB/s from the 35th.
TEST_F(NoiseestAdvancedTest, FallingRunIsFastFor34Frames)
{
    holdSmoothed(1e-3f);
    for (int n = 1; n <= 34; ++n)
        ASSERT_TRUE(isFactor(step(), ps->fDecFastFactor)) << "frame " << n;
    for (int n = 35; n <= 100; ++n)
        ASSERT_TRUE(isFactor(step(), ps->fDecSlowFactor)) << "frame " << n;
}

// Up to 8 dB above: the average rate.  Equal: the falling branch, which
// restarts the rising counter.
TEST_F(NoiseestAdvancedTest, AverageRiseAndEquality)
{
    holdSmoothed(1.0f);  // 6 dB above 0.5
    EXPECT_TRUE(isFactor(step(), ps->fIncAvgFactor));
    EXPECT_GT(ps->ppfCounterStatusInc[0][0], 0.0f);
    ps->ppfSmoothedMag[0][0] = ps->ppfNoiseEstMag[0][0];
    EXPECT_TRUE(isFactor(step(), ps->fDecFastFactor));
    EXPECT_EQ(ps->ppfCounterStatusInc[0][0], 0.0f);
    EXPECT_FLOAT_EQ(ps->ppfCounterStatusDec[0][0], 689.0625f);
}

// Silence: never below 1e-10; reset restores the start values.
TEST_F(NoiseestAdvancedTest, BoundAndReset)
{
    for (int n = 0; n < 30000; ++n)
        TovixAlgCoreCommonNoiseestAdvancedProcess(ps, x.ptr());
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_GE(ps->ppfNoiseEstMag[0][k], 1e-10f);
        EXPECT_LE(ps->ppfNoiseEstMag[0][k], 1e-10f * ps->fIncAvgFactor);
        EXPECT_EQ(std::fpclassify(ps->ppfSmoothedMag[0][k]), FP_NORMAL);
    }
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedReset(ps), 0);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(ps->ppfNoiseEstMag[0][k], 0.5f);
        EXPECT_EQ(ps->ppfSmoothedMag[0][k], 0.5f);
        EXPECT_EQ(ps->ppfCounterStatusInc[0][k], 0.0f);
        EXPECT_EQ(ps->ppfCounterStatusDec[0][k], 0.0f);
        EXPECT_EQ(ps->pfLocEps[k], 1e-10f);
    }
}
