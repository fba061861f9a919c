#include "core/common/noiseest_basic.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "noiseest_fixture.h"
#include "test_support.h"

namespace core_common_noiseest_basic_test {

class NoiseestBasicTest : public FilterTest
{
};

namespace
{
const float kFs = 44100.0f;
const int kR = 64;
const double kFramesPerSecond = 44100.0 / 64.0;  // 689.0625
}  // namespace

// The per-frame constants against the closed forms (double precision) and
// the rounded values quoted for 44.1 kHz and R = 64.  A float pow of an
// exponent near 0 is good to a few 1e-8.
TEST_F(NoiseestBasicTest, FactorsFollowTheRatesInDbPerSecond)
{
    tTovixAlgCoreCommonNoiseestBasic* ps =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "Sigenh", 1, kFs, 9, kR, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->fSmoothingTimeCostantMagnitude, 300.0f);
    EXPECT_EQ(ps->fNoiseestIncrease, 3.0f);
    EXPECT_EQ(ps->fNoiseestDecrease, 10.0f);
    EXPECT_NEAR(ps->fSmoothingFactor, 1.0 - std::pow(10.0, -300.0 / 20.0 / kFramesPerSecond), 1e-7);
    EXPECT_NEAR(ps->fIncreaseFactor, std::pow(10.0, 3.0 / 20.0 / kFramesPerSecond), 1e-7);
    EXPECT_NEAR(ps->fDecreaseFactor, std::pow(10.0, -10.0 / 20.0 / kFramesPerSecond), 1e-7);
    EXPECT_NEAR(ps->fSmoothingFactor, 0.04889, 5e-6);
    EXPECT_NEAR(ps->fIncreaseFactor, 1.000501, 5e-7);
    EXPECT_NEAR(ps->fDecreaseFactor, 0.998331, 5e-7);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(ps->pfLocEps[k], 1e-10f);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 9; ++k)
        {
            EXPECT_EQ(ps->ppfSmoothedMag[c][k], 0.5f);
            EXPECT_EQ(ps->ppfNoiseEstMag[c][k], 0.5f);
        }
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicFree(ps), 0);
}

// A constant smoothed level: an estimate below it rises by the increase
// factor every frame (3 dB per second of frames), one above it falls by the
// decrease factor (10 dB per second), and equality falls.  Products of 689
// float multiplications are good to 689 * 6e-8 (relative 1e-4).
TEST_F(NoiseestBasicTest, ConstantLevelIsTrackedAtTheConfiguredRates)
{
    tTovixAlgCoreCommonNoiseestBasic* ps =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "", 0, kFs, 3, kR, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->ppfSmoothedMag, nullptr);
    EXPECT_EQ(ps->fSmoothingFactor, 0.0f);
    // Bin 0 below its level, bin 1 above, bin 2 equal.
    Frames level(1, 3);
    level.data[0] = {1.0f, 0.1f, 0.5f};
    const double f = ps->fIncreaseFactor, d = ps->fDecreaseFactor;
    for (int n = 1; n <= 689; ++n)
    {
        level.data[0][2] = ps->ppfNoiseEstMag[0][2];  // keep equality
        const float fEqualBefore = level.data[0][2];
        TovixAlgCoreCommonNoiseestBasicProcessSmoothed(ps, level.ptr());
        ASSERT_NEAR(ps->ppfNoiseEstMag[0][0], 0.5 * std::pow(f, n), 1e-4 * 0.5 * std::pow(f, n)) << n;
        ASSERT_NEAR(ps->ppfNoiseEstMag[0][1], 0.5 * std::pow(d, n), 1e-4 * 0.5 * std::pow(d, n)) << n;
        ASSERT_EQ(ps->ppfNoiseEstMag[0][2], fEqualBefore * float(d)) << n;
    }
    // 689 of 689.0625 frames per second: 3 and 10 dB less 0.0625 frames.
    EXPECT_NEAR(20.0 * std::log10(ps->ppfNoiseEstMag[0][0] / 0.5), 3.0 * 689.0 / kFramesPerSecond, 1e-3);
    EXPECT_NEAR(20.0 * std::log10(ps->ppfNoiseEstMag[0][1] / 0.5), -10.0 * 689.0 / kFramesPerSecond, 1e-3);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicFree(ps), 0);
}

// Digital silence: the smoothed magnitude settles at the 1e-10 offset and
// the estimate at its bound; neither goes to zero or through denormals, and
// both recover when a signal returns.
TEST_F(NoiseestBasicTest, SilenceNeverSticksAtZero)
{
    tTovixAlgCoreCommonNoiseestBasic* ps =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "", 1, kFs, 4, kR, 2);
    ASSERT_NE(ps, nullptr);
    Spectra x(2, 4);
    Frames m(2, 4);
    for (int n = 0; n < 20000; ++n)
    {
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps, x.ptr());
        TovixAlgCoreCommonNoiseestBasicProcess(ps, m.ptr());
    }
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
        {
            // At the bound, or one increase above it while the smoothed
            // magnitude sits on its 1e-10 offset.
            EXPECT_GE(ps->ppfNoiseEstMag[c][k], 1e-10f);
            EXPECT_LE(ps->ppfNoiseEstMag[c][k], 1e-10f * ps->fIncreaseFactor);
            EXPECT_GE(ps->ppfSmoothedMag[c][k], 1e-10f);
            EXPECT_EQ(std::fpclassify(ps->ppfSmoothedMag[c][k]), FP_NORMAL);
        }
    x.fill(1.0f, 0.0f);
    for (int n = 0; n < 700; ++n)
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps, x.ptr());
    EXPECT_GT(ps->ppfNoiseEstMag[0][0], 1.3e-10f);  // 3 dB per second up
    // Reset: 0.5 everywhere, bounds unchanged.
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicReset(ps), 0);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(ps->ppfNoiseEstMag[c][k], 0.5f);
            EXPECT_EQ(ps->ppfSmoothedMag[c][k], 0.5f);
            EXPECT_EQ(ps->pfLocEps[k], 1e-10f);
        }
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicFree(ps), 0);
}

// The magnitude and complex entries smooth |re| + |im| + 1e-10 (checked
// against a double loop) and feed the same update; without the smoothing
// stage they leave everything as it is.
TEST_F(NoiseestBasicTest, EntriesSmoothAndNeedTheirStage)
{
    tTovixAlgCoreCommonNoiseestBasic* ps =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "", 1, kFs, 5, kR, 1);
    tTovixAlgCoreCommonNoiseestBasic* psNoStage =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "", 0, kFs, 5, kR, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psNoStage, nullptr);
    std::vector<double> S(5, 0.5);
    Spectra x(1, 5);
    const double a = ps->fSmoothingFactor;
    for (int n = 0; n < 300; ++n)
    {
        const std::vector<float> v = noise(10, 40 + n);
        for (int k = 0; k < 5; ++k)
            x.data[0][k] = {v[2 * k] * (k + 1), v[2 * k + 1]};
        const std::vector<float> before(ps->ppfNoiseEstMag[0], ps->ppfNoiseEstMag[0] + 5);
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps, x.ptr());
        TovixAlgCoreCommonNoiseestBasicProcessComplex(psNoStage, x.ptr());
        for (int k = 0; k < 5; ++k)
        {
            S[k] += a * (std::fabs(x.data[0][k].re) + std::fabs(x.data[0][k].im) + 1e-10 - S[k]);
            ASSERT_NEAR(ps->ppfSmoothedMag[0][k], S[k], 1e-5 * S[k]) << n;
            // The update of this frame, in the module's own float arithmetic.
            const float fExpected = ps->ppfSmoothedMag[0][k] > before[k] ? before[k] * ps->fIncreaseFactor
                                                                          : before[k] * ps->fDecreaseFactor;
            ASSERT_EQ(ps->ppfNoiseEstMag[0][k], fExpected) << n;
            ASSERT_EQ(psNoStage->ppfNoiseEstMag[0][k], 0.5f);
        }
    }
    Frames m(1, 5);
    TovixAlgCoreCommonNoiseestBasicProcess(psNoStage, m.ptr());
    EXPECT_EQ(psNoStage->ppfNoiseEstMag[0][0], 0.5f);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicFree(psNoStage), 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicFree(ps), 0);
}

// Keys under the owner's prefix; a negative rate is refused with the
// generic message and the default stays.
TEST_F(NoiseestBasicTest, ReadsItsKeysUnderThePrefix)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "ActiveSigenhNoiseestBasic = false\r\n"
        "SigenhNoiseestBasicSmoothingTimeCostantMagnitude = 150\r\n"
        "SigenhNoiseestBasicNoiseestIncrease = 6\r\n"
        "SigenhNoiseestBasicNoiseestDecrease = -4\r\n");
    ASSERT_NE(psConfig, nullptr);
    MessageCapture capture;
    tTovixAlgCoreCommonNoiseestBasic* ps =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, psConfig, "SigenhNoiseestBasic", 1, kFs, 5, kR, 1);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->fSmoothingTimeCostantMagnitude, 150.0f);
    EXPECT_EQ(ps->fNoiseestIncrease, 6.0f);
    EXPECT_EQ(ps->fNoiseestDecrease, 10.0f);
    EXPECT_NEAR(ps->fIncreaseFactor, std::pow(10.0, 6.0 / 20.0 / kFramesPerSecond), 1e-7);
    EXPECT_TRUE(capture.contains("SigenhNoiseestBasicNoiseestDecrease = -4 is out of range (0..1000), using 10.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicFree(ps), 0);
}

// Sizes that cannot be used are refused with a message.
TEST_F(NoiseestBasicTest, RefusesSizesThatCannotBeUsed)
{
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "", 1, kFs, 0, kR, 1), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "", 1, 0.0f, 5, kR, 1), nullptr);
    EXPECT_EQ(capture.count("cannot be used", TOVIX_MESSAGE_ERROR), 2);
}

}  // namespace core_common_noiseest_basic_test
