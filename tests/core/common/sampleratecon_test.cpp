#include "core/common/sampleratecon.h"

#include <cmath>
#include <numeric>

#include "filter_fixture.h"
#include "test_support.h"

class SamplerateconTest : public FilterTest
{
};

// Down-conversion equals scipy's sosfilt of the table (added denominators)
// followed by taking every N-th sample; submodule subsampling fills the
// low-rate frame in three parts.
TEST_F(SamplerateconTest, DownMatchesSosfiltAndDecimation)
{
    tTovixAlgCoreCommonSampleratecon* ps =
        TovixAlgCoreCommonSamplerateconInit(psRoot, psRootProfiler, 96, 96, 48000.0f, 16000.0f, 1, 1, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iConversionRate, 3);
    EXPECT_EQ(ps->iSubsamplingFactor, 3);
    EXPECT_EQ(ps->iFrameshiftLow, 32);
    const int frames = 30;
    const std::vector<float> x = noise(96 * frames, 11);
    std::vector<float> y;
    Frames in(1, 96), out(1, 96);
    for (int f = 0; f < frames; ++f)
    {
        std::copy(x.begin() + 96 * f, x.begin() + 96 * (f + 1), in.data[0].begin());
        const T_BOOL bDone = TovixAlgCoreCommonSamplerateconProcessDown(ps, in.ptr(), out.ptr());
        EXPECT_EQ(bDone, (f % 3) == 2 ? 1 : 0);
        if (bDone)
            y.insert(y.end(), out.data[0].begin(), out.data[0].end());
    }
    std::vector<double> ref_in = sosAdded(ps->ppfFilterNumerator, ps->ppfFilterDenominator, 3);
    ref_in.insert(ref_in.end(), x.begin(), x.end());
    const std::vector<double> ref = runReference("sosfilt", ref_in, {3.0, 3.0, 0.0});
    ASSERT_EQ(ref.size(), y.size());
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR(y[i], ref[i], 1e-5) << i;
    TovixAlgCoreCommonSamplerateconFree(ps);
}

TEST_F(SamplerateconTest, InitCasesAndSilence)
{
    {
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 441, 160, 44100.0f, 16000.0f, 1, 1, 3), nullptr);
        EXPECT_TRUE(cap.contains("Sample rate conversion: Conversion rate is not an integer.", 3));
    }
    {
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 64, 64, 44100.0f, 16000.0f, 1, 1, 3), nullptr);
        EXPECT_TRUE(cap.contains("Sample rate conversion: Conversion rate not supported.", 3));
    }
    {
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 96, 16, 48000.0f, 8000.0f, 1, 1, 3), nullptr);
        EXPECT_TRUE(cap.contains("Sample rate conversion: Conversion rate not supported.", 3));
    }
    {
        MessageCapture cap;
        tTovixAlgCoreCommonSampleratecon* ps =
            TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 64, 64, 16000.0f, 16000.0f, 1, 1, 3);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActiveUp, 0);
        EXPECT_EQ(ps->bActiveDown, 0);
        EXPECT_TRUE(cap.contains("High and low sample rate and frameshift are equal.", 2));
        TovixAlgCoreCommonSamplerateconFree(ps);
    }
    EXPECT_TRUE(TovixAlgCoreCommonSamplerateconIsRateSupportedForFrameshift(32, 64));
    EXPECT_FALSE(TovixAlgCoreCommonSamplerateconIsRateSupportedForFrameshift(3, 64));

    tTovixAlgCoreCommonSampleratecon* ps =
        TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 64, 32, 32000.0f, 16000.0f, 1, 1, 3);
    ASSERT_NE(ps, nullptr);
    Frames in(1, 64), out(1, 64);
    TovixAlgCoreCommonSamplerateconProcessDown(ps, in.ptr(), out.ptr());
    for (int i = 0; i < 32; ++i)
        EXPECT_LE(std::abs(out.data[0][i]), 1e-10f);
    TovixAlgCoreCommonSamplerateconFree(ps);
}
