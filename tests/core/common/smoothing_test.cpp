/*
 * Checks the smoothing code frame by frame against a double-precision model and against values
 * worked out by hand from the sample rate, frame length and config text. The tests go through
 * init, add a group, process, then free, and read the module's struct directly for its constants
 * and stage arrays. State carries over from frame to frame, so the order of process and reset
 * calls decides what the expected values are.
 */
#include "core/common/smoothing.h"

#include <cmath>
#include <vector>

#include "filter_fixture.h"
#include "test_support.h"

class SmoothingTest : public FilterTest
{
};

namespace
{
// Double-precision model of the three smoothing stages without frequency smoothing.
struct SmoothingModel
{
    std::vector<double> T, I;
    double beta, factor;
    void step(const std::vector<tTovixAlgCoreComplex>& x, bool bIncdec)
    {
        for (size_t k = 0; k < x.size(); ++k)
        {
            T[k] += beta * (std::fabs(x[k].re) + std::fabs(x[k].im) - T[k]);
            if (!bIncdec)
                I[k] = T[k];
            else if (I[k] < T[k])
                I[k] *= factor;
            else if (I[k] > 1e-10)
                I[k] /= factor;
        }
    }
};
}  // namespace

TEST_F(SmoothingTest, ConstantsStagesAndReset)
{
    const int K = 33;
    tTovixAlgCoreCommonSmoothing* ps =
        TovixAlgCoreCommonSmoothingInit(psRoot, nullptr, "", "", "", 64, 16000.0f, 2, K);
    ASSERT_NE(ps, nullptr);
    // One frame lasts 64 / 16000 = 0.004 s, which gives the exponent at 20 dB per second.
    EXPECT_NEAR(ps->fBetaTime, 1.0 - std::pow(10.0, -0.004), 1e-6);
    EXPECT_NEAR(ps->fBetaTime, 0.0092, 5e-5);
    // A factor of 1.0023 is about 0.02 dB per frame, or 5 dB per second at 250 frames per second.
    EXPECT_NEAR(ps->fIncdecFactor, 1.0023, 5e-5);
    // With K = 33 the exponent is -2 * 8000 / 33000 = -0.485, so the value is about 0.67.
    EXPECT_NEAR(ps->fBetaFreqFixed, 1.0 - std::pow(10.0, -40.0 / 20.0 * 8000.0 / (1000.0 * K)), 1e-6);
    EXPECT_TRUE(ps->bIncdecActive && !ps->bFrequencyActive && ps->bFrequencyVariableActive && ps->bActive);
    ASSERT_EQ(TovixAlgCoreCommonSmoothingAddGroup(ps, psRootProfiler, "SmoothA", "group A", 0, 2), 0);
    ASSERT_EQ(TovixAlgCoreCommonSmoothingAddGroup(ps, psRootProfiler, "SmoothB", "group B", 1, 1), 0);
    EXPECT_NE(TovixAlgCoreCommonSmoothingAddGroup(ps, psRootProfiler, "SmoothC", "bad", 2, 1), 0);
    EXPECT_EQ(TovixAlgCoreCommonSmoothingReset(ps), 0);

    std::vector<std::vector<tTovixAlgCoreComplex>> in(2, std::vector<tTovixAlgCoreComplex>(K));
    // These pointers refer to the buffers of in, so the loop below may overwrite samples in place
    // but must not resize the rows.
    std::vector<tTovixAlgCoreComplex*> inRows = {in[0].data(), in[1].data()};
    Frames out(2, K);
    SmoothingModel model{std::vector<double>(K, 0.0), std::vector<double>(K, 0.01), ps->fBetaTime, ps->fIncdecFactor};
    for (int t = 0; t < 300; ++t)
    {
        const std::vector<float> x = noise(2 * K, 100 + t);
        for (int k = 0; k < K; ++k)
        {
            in[0][k] = {4.0f * x[2 * k], 4.0f * x[2 * k + 1]};
            in[1][k] = {x[k], 0.0f};
        }
        TovixAlgCoreCommonSmoothingProcess(ps, 0, inRows.data(), out.ptr());
        model.step(in[0], true);
        for (int k = 0; k < K; ++k)
            ASSERT_NEAR(out.data[0][k], model.I[k], 1e-5 * model.I[k] + 1e-9) << "frame " << t << " bin " << k;
    }
    // After reset the output starts at 0.01 and rises by at most the factor per frame.
    TovixAlgCoreCommonSmoothingReset(ps);
    for (int k = 0; k < K; ++k)
        in[0][k] = {100.0f, 0.0f};
    // One frame lifts the time stage to about 0.0092 * 100 = 0.92, far above 0.01, so the limit
    // takes one step up, to about 0.010023.
    TovixAlgCoreCommonSmoothingProcess(ps, 0, inRows.data(), out.ptr());
    EXPECT_NEAR(out.data[0][0], 0.01f * ps->fIncdecFactor, 1e-7f);
    // Limit off, frequency off: output = time-smoothed |Re| + |Im|.
    ps->bIncdecActive = 0;
    TovixAlgCoreCommonSmoothingProcess(ps, 0, inRows.data(), out.ptr());
    for (int k = 0; k < K; ++k)
        EXPECT_EQ(out.data[0][k], ps->pSignals[0].ppfSmoothedTime[0][k]);
    // Frequency smoothing on: a smoothed, still positive and bounded spectrum.
    ps->bFrequencyActive = 1;
    // Group 1 gets the row list advanced by one, so it reads in[1], still filled from the loop's
    // last frame, and its result is checked in output row 0.
    TovixAlgCoreCommonSmoothingProcess(ps, 1, inRows.data() + 1, out.ptr());
    for (int k = 0; k < K; ++k)
        EXPECT_TRUE(std::isfinite(out.data[0][k]) && out.data[0][k] >= 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
}

// A group fresh from init, processed without a reset, rises from where a
// reset would start it instead of staying at zero.
TEST_F(SmoothingTest, ANewGroupRisesWithoutAReset)
{
    const int K = 9;
    tTovixAlgCoreCommonSmoothing* ps = TovixAlgCoreCommonSmoothingInit(psRoot, nullptr, "", "", "", 64, 16000.0f, 1, K);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreCommonSmoothingAddGroup(ps, psRootProfiler, "SmoothA", "group A", 0, 1), 0);
    std::vector<tTovixAlgCoreComplex> in(K, tTovixAlgCoreComplex{100.0f, 0.0f});
    tTovixAlgCoreComplex* pcIn = in.data();
    Frames out(1, K);
    for (int t = 0; t < 10; ++t)
        TovixAlgCoreCommonSmoothingProcess(ps, 0, &pcIn, out.ptr());
    // The input stays far above the output, so all ten frames step upwards: 0.01 * 1.0023^10 is
    // about 0.01023.
    for (int k = 0; k < K; ++k)
        EXPECT_NEAR(out.data[0][k], 0.01 * std::pow(ps->fIncdecFactor, 10.0), 1e-7) << "bin " << k;
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
}

TEST_F(SmoothingTest, KeysCarryPrefixAndModuleKey)
{
    // The last key lacks the prefix and module key and contradicts the second one, so the test
    // fails if the bare name wins.
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "SnrNoiseSmoothIncdecActive = 0\nSnrNoiseSmoothFrequencyActive = 1\nSnrNoiseSmoothBetaTimedBps = 40\n"
        "SmoothingFrequencyActive = 0\n");
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSmoothing* ps =
        TovixAlgCoreCommonSmoothingInit(psRoot, psConfig, "NoiseSmooth", "noise", "Snr", 64, 16000.0f, 1, 17);
    ASSERT_NE(ps, nullptr);
    // Both switches are expected opposite to their values without a config, so a key that was not
    // found would show.
    EXPECT_FALSE(ps->bIncdecActive);
    EXPECT_TRUE(ps->bFrequencyActive);
    // 40 dB per second over 0.004 s gives 40 / 20 * 0.004 = 0.008.
    EXPECT_NEAR(ps->fBetaTime, 1.0 - std::pow(10.0, -0.008), 1e-6);
    EXPECT_EQ(TovixAlgCoreCommonSmoothingFree(ps), 0);
    TovixAlgCoreConfigFree(psConfig);
}
