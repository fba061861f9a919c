#include "core/common/interpolation.h"

#include <cmath>

#include "filter_fixture.h"

class InterpolationTest : public FilterTest
{
};

// Buffer lengths of the Part's examples, one frame per frame at factor 1, and
// factors up to the maximum run for many frames without a lost or extra
// sample: the frames produced add up to the samples made (the buffer holds
// every leftover; ASan checks the bounds).
TEST_F(InterpolationTest, LengthsCountsAndNoOverrun)
{
    tTovixAlgCoreCommonInterpolation* ps =
        TovixAlgCoreCommonInterpolationInit(psRoot, psRootProfiler, 64, 16000.0f, 1, 3, 1.02f, 0.98f, 8, 16, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iOutputBufferLength, 128);
    EXPECT_EQ(ps->iOverhangLength, 0);
    TovixAlgCoreCommonInterpolationFree(ps);
    ps = TovixAlgCoreCommonInterpolationInit(psRoot, nullptr, 64, 16000.0f, 1, 2, 1.05f, 0.95f, 8, 16, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iOutputBufferLength, 130);
    EXPECT_EQ(ps->iOverhangLength, 2);
    TovixAlgCoreCommonInterpolationFree(ps);

    const int R = 64, S = 3;
    ps = TovixAlgCoreCommonInterpolationInit(psRoot, nullptr, R, 16000.0f, 2, S, 1.02f, 1.0f, 8, 16, 0);
    ASSERT_NE(ps, nullptr);
    Frames in(2, R);
    std::vector<std::vector<std::vector<float>>> out(2, std::vector<std::vector<float>>(S * 2, std::vector<float>(R)));
    std::vector<std::vector<float*>> rows(2 * S, std::vector<float*>(2));
    std::vector<float**> perSpread(2 * S);
    std::vector<float***> perChannel(2);
    for (int c = 0; c < 2; ++c)
    {
        for (int k = 0; k < S; ++k)
        {
            rows[c * S + k][0] = out[c][2 * k].data();
            rows[c * S + k][1] = out[c][2 * k + 1].data();
            perSpread[c * S + k] = rows[c * S + k].data();
        }
        perChannel[c] = &perSpread[c * S];
    }
    std::vector<std::vector<int>> count(2, std::vector<int>(S, 0)), produced(2, std::vector<int>(S, 0));
    std::vector<int*> pc = {count[0].data(), count[1].data()}, pp = {produced[0].data(), produced[1].data()};
    for (int f = 0; f < 500; ++f)
    {
        for (int j = 0; j < R; ++j)
            in.data[0][j] = in.data[1][j] = float(std::sin(0.05 * (f * R + j)));
        TovixAlgCoreCommonInterpolationProcess(ps, in.ptr(), perChannel.data(), f == 0 ? 1 : 0, pc.data(), pp.data());
        EXPECT_EQ(produced[0][0], 1);  // factor 1.0
        for (int k = 0; k < S; ++k)
            for (int j = 0; j < R; ++j)
                ASSERT_TRUE(std::isfinite(out[0][2 * k][j]));
    }
    for (int k = 0; k < S; ++k)
    {
        const double made = std::floor(500.0 * R * ps->pfSpreads[k]);
        EXPECT_NEAR(count[0][k] * R + ps->ppiStorCounter[0][k], made, 1.0) << k;
    }
    TovixAlgCoreCommonInterpolationFree(ps);
}
