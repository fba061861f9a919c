#include "core/common/interpolation.h"

#include <cmath>

#include "filter_fixture.h"

class InterpolationTest : public FilterTest
{
};

// Buffer lengths of the documented examples, one frame per frame at factor 1, and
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

namespace
{

// Output frames [channels][S][2][R] with the T_FLOAT**** view and the count
// tables of the process call.
struct InterpolationIo
{
    InterpolationIo(int iChannels, int iSpreads, int iLen)
        : in(iChannels, iLen), out(iChannels * iSpreads * 2, std::vector<float>(iLen, 0.0f)),
          pairs(iChannels * iSpreads), perChannel(iChannels), count(iChannels, std::vector<int>(iSpreads, 0)),
          produced(iChannels, std::vector<int>(iSpreads, 0))
    {
        for (int c = 0; c < iChannels; ++c)
        {
            for (int k = 0; k < iSpreads; ++k)
            {
                const int e = c * iSpreads + k;
                pairs[e] = {out[2 * e].data(), out[2 * e + 1].data()};
            }
            perChannel[c] = nullptr;
            pc.push_back(count[c].data());
            pp.push_back(produced[c].data());
        }
        for (int e = 0; e < iChannels * iSpreads; ++e)
            rows.push_back(pairs[e].data());
        for (int c = 0; c < iChannels; ++c)
            perChannel[c] = &rows[c * iSpreads];
    }
    Frames in;
    std::vector<std::vector<float>> out;
    std::vector<std::vector<float*>> pairs;
    std::vector<float**> rows;
    std::vector<float***> perChannel;
    std::vector<std::vector<int>> count, produced;
    std::vector<int*> pc, pp;
};

}  // namespace

// Factors from far below to the largest allowed, tiny and odd frame sizes,
// a maximum above 2 (replaced by 1 after the lengths are taken from it), a
// single factor and factors in descending order (the sonar's Doppler factors
// of a closing and a receding speed): over many frames no write leaves the buffers (ASan), every
// output is finite, at most two frames come per call, and the frames
// delivered plus the samples waiting add up to the samples made.
TEST_F(InterpolationTest, ExtremeFactorsKeepCountsAndBounds)
{
    struct Case
    {
        int R, S;
        float fMax, fMin;
        int L, T;
    };
    const Case cases[] = {{1, 1, 1.99f, 1.99f, 4, 8}, {3, 2, 2.0f, 1.5f, 8, 16},  {8, 1, 2.0f, 2.0f, 8, 8},
                          {16, 4, 2.5f, 0.5f, 8, 16}, {64, 3, 1.02f, 0.98f, 8, 32}, {5, 3, 1.003f, 0.25f, 2, 4},
                          {64, 3, 0.98675f, 1.0134f, 100, 16}, {7, 5, 0.5f, 1.9f, 4, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "R " << c.R << " S " << c.S << " max " << c.fMax << " min " << c.fMin);
        tTovixAlgCoreCommonInterpolation* ps = TovixAlgCoreCommonInterpolationInit(
            psRoot, psRootProfiler, c.R, 16000.0f, 2, c.S, c.fMax, c.fMin, c.L, c.T, 0);
        ASSERT_NE(ps, nullptr);
        if (c.fMax > 2.0f)
        {
            EXPECT_EQ(ps->iOutputBufferLength, int((c.fMax + 1.0f) * float(c.R) - 1.0f));
            EXPECT_EQ(ps->fSpreadMax, 1.0f);
            EXPECT_FLOAT_EQ(ps->pfSpreads[c.S - 1], 1.0f);
        }
        if (c.S == 1)
        {
            EXPECT_EQ(ps->pfSpreads[0], c.fMin);
        }
        InterpolationIo io(2, c.S, c.R);
        const int iFrames = 4000 / c.R + 50;
        for (int f = 0; f < iFrames; ++f)
        {
            for (int j = 0; j < c.R; ++j)
            {
                io.in.data[0][j] = float(std::sin(0.05 * (f * c.R + j)));
                io.in.data[1][j] = (f * c.R + j) % 2 ? 1.0f : -1.0f;
            }
            TovixAlgCoreCommonInterpolationProcess(ps, io.in.ptr(), io.perChannel.data(), f == 0 ? 1 : 0,
                                                   io.pc.data(), io.pp.data());
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < c.S; ++k)
                {
                    ASSERT_LE(io.produced[ch][k], 2);
                    for (int m = 0; m < io.produced[ch][k]; ++m)
                        for (float v : io.out[2 * (ch * c.S + k) + m])
                            ASSERT_TRUE(std::isfinite(v) && std::abs(v) < 10.0f);
                }
        }
        for (int k = 0; k < c.S; ++k)
        {
            const double made = std::floor(double(iFrames) * c.R * ps->pfSpreads[k]);
            EXPECT_NEAR(io.count[0][k] * c.R + ps->ppiStorCounter[0][k], made, 1.0) << "factor " << k;
            EXPECT_EQ(io.count[0][k], io.count[1][k]);
        }
        EXPECT_EQ(TovixAlgCoreCommonInterpolationFree(ps), 0);
    }
    // Factors whose buffer length cannot be represented are refused.
    const float fHuge[] = {INFINITY, 1e30f};
    for (float f : fHuge)
        EXPECT_EQ(TovixAlgCoreCommonInterpolationInit(psRoot, nullptr, 64, 16000.0f, 1, 2, f, 0.5f, 8, 16, 0), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonInterpolationInit(psRoot, nullptr, 64, 16000.0f, 1, 2, NAN, 0.5f, 8, 16, 0), nullptr);
    // A factor that is not positive is refused, in either place.
    EXPECT_EQ(TovixAlgCoreCommonInterpolationInit(psRoot, nullptr, 64, 16000.0f, 1, 2, 0.0f, 0.5f, 8, 16, 0), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonInterpolationInit(psRoot, nullptr, 64, 16000.0f, 1, 2, 1.0f, -0.5f, 8, 16, 0), nullptr);
}

// The restart flag on a later frame clears all state first: the output from
// there on equals that of a fresh module fed from the same frame.
TEST_F(InterpolationTest, RestartOnLaterFrameEqualsFreshStart)
{
    const int R = 16, S = 3;
    tTovixAlgCoreCommonInterpolation* psA =
        TovixAlgCoreCommonInterpolationInit(psRoot, psRootProfiler, R, 16000.0f, 1, S, 1.3f, 0.7f, 8, 16, 0);
    tTovixAlgCoreCommonInterpolation* psB =
        TovixAlgCoreCommonInterpolationInit(psRoot, psRootProfiler, R, 16000.0f, 1, S, 1.3f, 0.7f, 8, 16, 0);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psB, nullptr);
    InterpolationIo a(1, S, R), b(1, S, R);
    const std::vector<float> x = noise(R * 60, 8);
    for (int f = 0; f < 60; ++f)
    {
        std::copy(x.begin() + f * R, x.begin() + (f + 1) * R, a.in.data[0].begin());
        TovixAlgCoreCommonInterpolationProcess(psA, a.in.ptr(), a.perChannel.data(), f == 0 || f == 30 ? 1 : 0,
                                               a.pc.data(), a.pp.data());
        if (f < 30)
            continue;
        std::copy(x.begin() + f * R, x.begin() + (f + 1) * R, b.in.data[0].begin());
        TovixAlgCoreCommonInterpolationProcess(psB, b.in.ptr(), b.perChannel.data(), f == 30 ? 1 : 0, b.pc.data(),
                                               b.pp.data());
        for (int k = 0; k < S; ++k)
        {
            ASSERT_EQ(a.produced[0][k], b.produced[0][k]) << "frame " << f;
            for (int m = 0; m < a.produced[0][k]; ++m)
                ASSERT_EQ(a.out[2 * k + m], b.out[2 * k + m]) << "frame " << f << " factor " << k;
        }
    }
    TovixAlgCoreCommonInterpolationFree(psA);
    TovixAlgCoreCommonInterpolationFree(psB);
}
