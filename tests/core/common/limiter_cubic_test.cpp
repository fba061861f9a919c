#include "core/common/limiter_cubic.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/pal/pal_primitives.h"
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

    // A NaN inside a vector-wide stretch of a longer frame, in every
    // instruction set: 0 out and reported.
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    for (int iIsa = TOVIX_PAL_ISA_PLAIN; iIsa <= iBest; ++iIsa)
    {
        ASSERT_EQ(TovixPalLimitIsa(iIsa), iIsa);
        ps = TovixAlgCoreCommonLimiterCubicInit(psRoot, 64, 1, 48000.0f);
        Frames g(1, 64);
        g.data[0].assign(64, 0.5f);
        g.data[0][13] = kNaN;
        MessageCapture nan;
        TovixAlgCoreCommonLimiterCubicProcess(ps, g.ptr());
        EXPECT_EQ(g.data[0][13], 0.0f) << "isa " << iIsa;
        EXPECT_EQ(g.data[0][12], TovixAlgCoreCommonLimiterCubicCurve(0.5f, 1.0f, 1.0f)) << "isa " << iIsa;
        EXPECT_EQ(nan.count("Limiter: detected undefined number", 2), 1) << "isa " << iIsa;
        EXPECT_EQ(TovixAlgCoreCommonLimiterCubicFree(ps), 0);
    }
    TovixPalLimitIsa(iBest);
}

namespace
{

// FNV-1a over the bytes of every output row.
uint64_t digest(uint64_t h, const std::vector<float>& row)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(row.data());
    for (size_t i = 0; i < row.size() * sizeof(float); ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Input sample n of a frame: mostly values spread over -4 .. 4 (both sides
// of every scale below, around the knees), with zeros of both signs, tiny
// and huge values, infinities and NaNs mixed in.
float cubicInput(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    const uint32_t r = state >> 8;
    const float kSpecial[] = {0.0f,  -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 1e-40f, -1e-38f, 3e38f,
                              -3e38f, std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                              std::nextafter(1.0f, 2.0f), std::nextafter(-1.0f, -2.0f), 2.0f};
    if ((r & 15u) == 0u)
        return kSpecial[(r >> 4) % (sizeof(kSpecial) / sizeof(kSpecial[0]))];
    return (float(r >> 4) / float(1u << 20) - 0.5f) * 8.0f;
}

}  // namespace

// The outputs of many frames over several scale pairs, channel counts and
// frame lengths (tails of every vector width), in every instruction set the
// machine offers, hash to the values the scalar curve gave: any change of
// the arithmetic shows up as another digest.
TEST_F(LimiterCubicTest, OutputsKeepTheirDigestsInEveryInstructionSet)
{
    struct Case
    {
        float I, O;
        int iChannels, iFrameshift;
        uint64_t u64Digest;
    };
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const Case kCases[] = {
        {1.0f, 1.0f, 1, 64, 0x3332937946703235ull},      {0.5f, 2.0f, 2, 64, 0xa0ca0a56106967cdull},     {3.0f, 0.25f, 3, 37, 0x49a3d5b8d6cae021ull},
        {0.0f, 1.0f, 1, 64, 0x7c51b2c2e1528345ull},      {1e-20f, 1.0f, 2, 19, 0xf0bed74d0797ae6full},   {-1.0f, 1.0f, 1, 64, 0xe7b87985e4f1aaefull},
        {1.0f, -0.7f, 2, 8, 0x6f70147f13edbaddull},      {kNaN, 1.0f, 1, 33, 0x17bbcf087ffb81a5ull},     {1.0f, kNaN, 1, 16, 0x2acb1b8c17ceb1f5ull},
        {0.7071f, 1.3f, 8, 64, 0xd5bdd66cfc235da0ull},   {1.0f, 1.0f, 1, 1, 0xb97b3587a12f8dfbull},      {1e30f, 1e-3f, 2, 64, 0xbc3728c4593a425cull},
    };
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    for (int iIsa = TOVIX_PAL_ISA_PLAIN; iIsa <= iBest; ++iIsa)
    {
        ASSERT_EQ(TovixPalLimitIsa(iIsa), iIsa);
        for (const Case& c : kCases)
        {
            tTovixAlgCoreCommonLimiterCubic* ps =
                TovixAlgCoreCommonLimiterCubicInit(psRoot, c.iFrameshift, c.iChannels, 48000.0f);
            ASSERT_NE(ps, nullptr);
            ps->fMaxInputScale = c.I;
            ps->fMaxOutputScale = c.O;
            Frames f(c.iChannels, c.iFrameshift);
            uint32_t state = 12345u;
            uint64_t h = 14695981039346656037ull;
            for (int frame = 0; frame < 200; ++frame)
            {
                for (auto& row : f.data)
                    for (float& x : row)
                        x = cubicInput(state);
                TovixAlgCoreCommonLimiterCubicProcess(ps, f.ptr());
                for (const auto& row : f.data)
                    h = digest(h, row);
            }
            EXPECT_EQ(h, c.u64Digest) << std::hex << "0x" << h << std::dec << " I " << c.I << " O " << c.O << " channels "
                                      << c.iChannels << " frameshift " << c.iFrameshift << " isa " << iIsa;
            EXPECT_EQ(TovixAlgCoreCommonLimiterCubicFree(ps), 0);
        }
    }
    TovixPalLimitIsa(iBest);
}
