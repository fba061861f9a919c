#include "core/common/limiter_cubic.h"

#include <cmath>
#include <limits>

#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

class LimiterCubicTest : public FilterTest
{
};

// The curve's table for I = O = 1 (values to six decimals), and the closed
// form O (u - u^3/3), u = x/I, saturating at +-2/3 O, for other scales
// (abs 1e-6: float arithmetic of values below 10).
TEST_F(LimiterCubicTest, FollowsTheCubicCurve)
{
    tTovixAlgCoreCommonLimiterCubic* ps = TovixAlgCoreCommonLimiterCubicInit(psRoot, 6, 1, 48000.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->fMaxInputScale, 1.0f);
    EXPECT_EQ(ps->fMaxOutputScale, 1.0f);
    Frames f(1, 6);
    const float pfIn[6] = {-2.0f, -1.0f, 0.0f, 0.5f, 1.0f, 2.0f};
    const double pdOut[6] = {-0.666667, -0.666667, 0.0, 0.458333, 0.666667, 0.666667};
    std::copy(pfIn, pfIn + 6, f.data[0].begin());
    TovixAlgCoreCommonLimiterCubicProcess(ps, f.ptr());
    for (int n = 0; n < 6; ++n)
        EXPECT_NEAR(f.data[0][n], pdOut[n], 5e-7) << "x " << pfIn[n];

    struct Scales
    {
        float I, O;
    };
    for (const Scales& s : {Scales{0.3f, 1.0f}, Scales{2.5f, 0.8f}, Scales{10.0f, 10.0f}, Scales{1.0f, 0.0f}})
    {
        ps->fMaxInputScale = s.I;
        ps->fMaxOutputScale = s.O;
        const int N = 6;
        for (double x = -12.0; x <= 12.0; x += 0.0137)
        {
            const double u = x / s.I;
            const double ref = x < -s.I ? -2.0 / 3.0 * s.O : (x > s.I ? 2.0 / 3.0 * s.O : s.O * (u - u * u * u / 3.0));
            std::fill(f.data[0].begin(), f.data[0].end(), float(x));
            TovixAlgCoreCommonLimiterCubicProcess(ps, f.ptr());
            ASSERT_NEAR(f.data[0][N - 1], ref, 1e-6 * (1.0 + std::fabs(ref))) << "I " << s.I << " O " << s.O << " x " << x;
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonLimiterCubicFree(ps), 0);
}

// A sample that is not a number leaves as 0 (reported once per second at
// most); infinities saturate; an input scale of 0 gives no NaN.
TEST_F(LimiterCubicTest, NonFiniteSamplesAndAZeroInputScale)
{
    tTovixAlgCoreCommonLimiterCubic* ps = TovixAlgCoreCommonLimiterCubicInit(psRoot, 4, 2, 48000.0f);
    ASSERT_NE(ps, nullptr);
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    Frames f(2, 4);
    f.data[0] = {kNaN, kInf, -kInf, 0.25f};
    f.data[1] = {kNaN, kNaN, 0.0f, -0.25f};
    MessageCapture cap;
    TovixAlgCoreCommonLimiterCubicProcess(ps, f.ptr());
    EXPECT_EQ(f.data[0][0], 0.0f);
    EXPECT_NEAR(f.data[0][1], 2.0 / 3.0, 1e-7);
    EXPECT_NEAR(f.data[0][2], -2.0 / 3.0, 1e-7);
    EXPECT_EQ(f.data[1][1], 0.0f);
    EXPECT_EQ(cap.count("Limiter: detected undefined number", 2), 1);

    ps->fMaxInputScale = 0.0f;
    f.data[0] = {0.0f, 1e-30f, -1e-30f, kNaN};
    TovixAlgCoreCommonLimiterCubicProcess(ps, f.ptr());
    EXPECT_EQ(f.data[0][0], 0.0f);
    EXPECT_NEAR(f.data[0][1], 2.0 / 3.0, 1e-7);
    EXPECT_NEAR(f.data[0][2], -2.0 / 3.0, 1e-7);
    EXPECT_EQ(f.data[0][3], 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonLimiterCubicFree(ps), 0);
}
