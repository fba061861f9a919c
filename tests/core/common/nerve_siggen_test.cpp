#include "core/common/nerve_siggen.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "filter_fixture.h"

class NerveSiggenTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonNerveSiggen* make(int N, int n)
    {
        return TovixAlgCoreCommonNerveSiggenInit(psRoot, psRootProfiler, nullptr, "Nerve", "", N, 48000.0f, n);
    }
};

// The stored response passes through its anchor points (within 0.005):
// exactly 0 up to sample 12, below 0.003 up to sample 100, the positive lobe
// with its maximum 1 at sample 140, the zero crossing near 220, the minimum
// -0.784 at 260, the negative tail, and within 0.003 of 0 from 1100 on.
TEST_F(NerveSiggenTest, ResponseHasItsAnchorPoints)
{
    const float* r = TovixAlgCoreCommonNerveSiggenResponse();
    for (int n = 0; n <= 12; ++n)
        EXPECT_EQ(r[n], 0.0f) << n;
    for (int n = 13; n <= 100; ++n)
        EXPECT_LT(std::abs(r[n]), 0.003f) << n;
    const struct
    {
        int n;
        float v;
    } anchors[] = {{120, 0.827f},  {140, 1.0f},     {160, 0.926f},   {200, 0.365f},  {240, -0.551f},
                   {260, -0.784f}, {280, -0.600f},  {320, -0.185f},  {400, -0.103f}, {560, -0.054f},
                   {800, -0.016f}, {1000, -0.0046f}};
    for (const auto& a : anchors)
        EXPECT_NEAR(r[a.n], a.v, 0.005f) << a.n;
    float fMax = -2.0f, fMin = 2.0f;
    int iMax = -1, iMin = -1;
    for (int n = 0; n < TOVIX_NERVE_RESPONSE_LENGTH; ++n)
    {
        if (r[n] > fMax)
            fMax = r[n], iMax = n;
        if (r[n] < fMin)
            fMin = r[n], iMin = n;
    }
    EXPECT_EQ(fMax, 1.0f);
    EXPECT_EQ(iMax, 140);
    EXPECT_NEAR(fMin, -0.784f, 0.005f);
    EXPECT_EQ(iMin, 260);
    EXPECT_GT(r[210], 0.0f);
    EXPECT_LT(r[230], 0.0f);
    for (int n = 1100; n < TOVIX_NERVE_RESPONSE_LENGTH; ++n)
        EXPECT_LT(std::abs(r[n]), 0.003f) << n;
}

// One trigger sample of 5 inside frame 3 (frame shift 64): the scaled
// response runs from that frame's first sample in every channel for 30
// frames, then one silent frame whose trigger is not seen; a trigger during
// the response neither restarts nor extends it; a trigger row at or below 4
// gives silence.
TEST_F(NerveSiggenTest, TriggerTimeline)
{
    const int N = 64;
    tTovixAlgCoreCommonNerveSiggen* ps = make(N, 2);
    ASSERT_NE(ps, nullptr);
    ps->fAmplitude = 2.0f;
    const float* r = TovixAlgCoreCommonNerveSiggenResponse();
    Frames trigger(1, N), out(2, N);
    for (int f = 0; f < 40; ++f)
    {
        trigger.data[0].assign(N, 4.0f);
        if (f == 3)
            trigger.data[0][37] = 5.0f;
        if (f == 10 || f == 33)  // during the response; in the silent frame
            trigger.data[0][0] = 5.0f;
        TovixAlgCoreCommonNerveSiggenProcess(ps, trigger.ptr(), out.ptr());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < N; ++i)
            {
                const int n = (f - 3) * N + i;
                const float fExpect = (f >= 3 && f < 33) ? 2.0f * r[n] : 0.0f;
                ASSERT_EQ(out.data[size_t(c)][size_t(i)], fExpect) << "frame " << f << " sample " << i;
            }
    }
    // An infinite scale gives zeros during a response.
    ps->fAmplitude = std::numeric_limits<float>::infinity();
    trigger.data[0].assign(N, 9.0f);
    for (int f = 0; f < 3; ++f)
    {
        TovixAlgCoreCommonNerveSiggenProcess(ps, trigger.ptr(), out.ptr());
        for (float v : out.data[0])
            ASSERT_EQ(v, 0.0f);
    }
    EXPECT_EQ(TovixAlgCoreCommonNerveSiggenFree(ps), 0);
}

// Frame shifts that do not divide the table: the response is played once,
// complete, and the frame in which it ends carries zeros after its last
// sample; the next frame is silent.  Frames longer than the table too.
TEST_F(NerveSiggenTest, FrameShiftsThatDoNotDivideTheTable)
{
    const float* r = TovixAlgCoreCommonNerveSiggenResponse();
    for (int N : {1, 7, 50, 100, 127, 1000, 3000})
    {
        SCOPED_TRACE(N);
        tTovixAlgCoreCommonNerveSiggen* ps = make(N, 1);
        ASSERT_NE(ps, nullptr);
        Frames trigger(1, N), out(1, N);
        std::vector<float> y;
        const int iFrames = (TOVIX_NERVE_RESPONSE_LENGTH + N - 1) / N + 1;
        for (int f = 0; f < iFrames; ++f)
        {
            trigger.data[0].assign(size_t(N), f == 0 ? 10.0f : 0.0f);
            TovixAlgCoreCommonNerveSiggenProcess(ps, trigger.ptr(), out.ptr());
            y.insert(y.end(), out.data[0].begin(), out.data[0].end());
        }
        for (size_t n = 0; n < y.size(); ++n)
            ASSERT_EQ(y[n], n < size_t(TOVIX_NERVE_RESPONSE_LENGTH) ? r[n] : 0.0f) << n;
        EXPECT_EQ(ps->iSampleIndex, 0);
        EXPECT_EQ(ps->bTriggered, 0);
        EXPECT_EQ(TovixAlgCoreCommonNerveSiggenFree(ps), 0);
    }
}
