#include "core/common/pitchest.h"

#include <cmath>
#include <vector>

#include "core/common/crosscorrelation.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

class PitchestTest : public FilterTest
{
};

namespace
{

// Five harmonics with falling amplitudes and fixed phases.
std::vector<float> harmonicComplex(double f0, double fs, int n, int iOffset)
{
    std::vector<float> x(size_t(n), 0.0f);
    const double phases[] = {0.3, 1.1, 2.0, 0.7, 2.9};
    for (int i = 0; i < n; i++)
        for (int h = 1; h <= 5; h++)
            x[size_t(i)] += float(std::sin(2.0 * M_PI * h * f0 * (i + iOffset) / fs + phases[h - 1]) / h);
    return x;
}

// Fills a row in place (the row pointers of Frames must stay valid).
void setRow(Frames& f, int r, const std::vector<float>& x)
{
    std::copy(x.begin(), x.end(), f.data[size_t(r)].begin());
}

}  // namespace

// Harmonic complexes from 100 to 300 Hz in frames long enough for the lowest
// pitch (N = 1024 at 44.1 kHz searches lags 110 to 551): within +-1 %, frame
// after frame and in every channel at once.
TEST_F(PitchestTest, HarmonicComplexesWithinOnePercent)
{
    const float fs = 44100.0f;
    const int N = 1024;
    const double f0s[] = {100.0, 150.0, 220.0, 300.0, 123.4};
    const int C = int(sizeof(f0s) / sizeof(f0s[0]));
    MessageCapture cap;
    tTovixAlgCoreCommonPitchest* ps = TovixAlgCoreCommonPitchestInit(psRoot, psRootProfiler, N, fs, C);
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(cap.contains("Pitch estimation", TOVIX_MESSAGE_WARNING)) << cap.dump();
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_FLOAT_EQ(ps->fClipThreshold, 0.15f);
    EXPECT_FLOAT_EQ(ps->fPeakHeight, 0.3f);
    EXPECT_FLOAT_EQ(ps->fFreqMin, 80.0f);
    EXPECT_FLOAT_EQ(ps->fFreqMax, 400.0f);
    Frames in(C, N);
    std::vector<float> pitch(size_t(C), 0.0f);
    for (int frame = 0; frame < 4; frame++)
    {
        for (int c = 0; c < C; c++)
            setRow(in, c, harmonicComplex(f0s[c], fs, N, frame * N));
        TovixAlgCoreCommonPitchestProcess(ps, in.ptr(), pitch.data());
        EXPECT_EQ(ps->iLagMin, 110);
        EXPECT_EQ(ps->iLagMax, 551);
        for (int c = 0; c < C; c++)
        {
            EXPECT_NEAR(pitch[size_t(c)], f0s[c], 0.01 * f0s[c]) << "frame " << frame;
            EXPECT_EQ(ps->pfPitchOut[c], pitch[size_t(c)]);
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonPitchestFree(ps), 0);
}

// What has no pitch reports -1: white noise, silence, an empty or inverted
// search range, and frames too short for the lowest pitch (N = 64 at 44.1 kHz: no lag of 110 or more exists; init warns).
TEST_F(PitchestTest, NoPitchGivesMinusOne)
{
    const float fs = 44100.0f;
    const int N = 1024;
    tTovixAlgCoreCommonPitchest* ps = TovixAlgCoreCommonPitchestInit(psRoot, psRootProfiler, N, fs, 3);
    ASSERT_NE(ps, nullptr);
    Frames in(3, N);
    std::vector<float> pitch(3, 0.0f);
    for (int frame = 0; frame < 20; frame++)
    {
        setRow(in, 0, noise(N, unsigned(100 + frame)));
        std::fill(in.data[1].begin(), in.data[1].end(), 0.0f);
        setRow(in, 2, noise(N, unsigned(900 + frame)));
        TovixAlgCoreCommonPitchestProcess(ps, in.ptr(), pitch.data());
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(pitch[size_t(c)], -1.0f) << "channel " << c << " frame " << frame;
    }
    // A voiced frame, then ranges that hold no lag.
    for (int c = 0; c < 3; c++)
        setRow(in, c, harmonicComplex(200.0, fs, N, 0));
    struct Range
    {
        float fMin, fMax;
    };
    for (const Range& r : {Range{300.0f, 300.0f}, Range{400.0f, 80.0f}, Range{0.0f, 400.0f}, Range{-5.0f, 400.0f}})
    {
        ps->fFreqMin = r.fMin;
        ps->fFreqMax = r.fMax;
        TovixAlgCoreCommonPitchestProcess(ps, in.ptr(), pitch.data());
        EXPECT_EQ(pitch[0], -1.0f) << r.fMin << " .. " << r.fMax;
    }
    ps->fFreqMin = 80.0f;
    ps->fFreqMax = 400.0f;
    TovixAlgCoreCommonPitchestProcess(ps, in.ptr(), pitch.data());
    EXPECT_NEAR(pitch[0], 200.0f, 2.0f);
    EXPECT_EQ(TovixAlgCoreCommonPitchestFree(ps), 0);

    MessageCapture cap;
    ps = TovixAlgCoreCommonPitchestInit(psRoot, psRootProfiler, 64, fs, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(cap.contains("Pitch estimation: frames of 64 samples", TOVIX_MESSAGE_WARNING)) << cap.dump();
    EXPECT_EQ(ps->psCrosscorrelation->iFftSize, 256);
    EXPECT_EQ(ps->psCrosscorrelation->iMaxLag, 128);
    Frames shortIn(1, 64);
    setRow(shortIn, 0, harmonicComplex(400.0, fs, 64, 0));
    TovixAlgCoreCommonPitchestProcess(ps, shortIn.ptr(), pitch.data());
    EXPECT_EQ(pitch[0], -1.0f);
    EXPECT_EQ(TovixAlgCoreCommonPitchestFree(ps), 0);
}

// The search ends below N (lags from N on hold no products) and so inside
// the written lags (K >= N + 1): the refinement never reads the unwritten
// entry behind the last lag.  Pulses at 0 and 16 in frames of 32: the
// autocorrelation is 1 at lag 0, 0.5 at lag 16 and 0 at lags 15 and 17, so
// the vertex stays at 16.  A constant frame falls linearly: its maximum sits
// on the first searched lag, which is not refined.
TEST_F(PitchestTest, SearchEndsInsideWrittenLags)
{
    const float fs = 1600.0f;
    const int N = 32;
    tTovixAlgCoreCommonPitchest* ps = TovixAlgCoreCommonPitchestInit(psRoot, psRootProfiler, N, fs, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psCrosscorrelation->iMaxLag, 64);
    Frames in(1, N);
    in.data[0][0] = 1.0f;
    in.data[0][16] = 1.0f;
    ps->fClipThreshold = 0.0f;
    ps->fFreqMin = 10.0f;   // lag 160: beyond every written lag
    ps->fFreqMax = 200.0f;  // lag 8
    std::vector<float> pitch(1, 0.0f);
    TovixAlgCoreCommonPitchestProcess(ps, in.ptr(), pitch.data());
    EXPECT_EQ(ps->iLagMin, 8);
    EXPECT_EQ(ps->iLagMax, N);
    EXPECT_NEAR(pitch[0], 100.0f, 1e-3f);

    std::fill(in.data[0].begin(), in.data[0].end(), 1.0f);
    ps->fPeakHeight = 0.1f;
    TovixAlgCoreCommonPitchestProcess(ps, in.ptr(), pitch.data());
    EXPECT_FLOAT_EQ(pitch[0], fs / 8.0f);
    EXPECT_EQ(TovixAlgCoreCommonPitchestFree(ps), 0);
}

// A frame whose samples are all negative gets a negative clipping level;
// the clipped copy follows the rule x - c above c, x + c below -c, else 0.
TEST_F(PitchestTest, CentreClippingTable)
{
    tTovixAlgCoreCommonPitchest* ps = TovixAlgCoreCommonPitchestInit(psRoot, psRootProfiler, 4, 8000.0f, 2);
    ASSERT_NE(ps, nullptr);
    ps->fClipThreshold = 0.5f;
    Frames in(2, 4);
    setRow(in, 0, {1.0f, 0.4f, -0.6f, -0.2f});     // max 1 -> c = 0.5
    setRow(in, 1, {-1.0f, -0.2f, -0.4f, -0.05f});  // max -0.05 -> c = -0.025
    std::vector<float> pitch(2, 0.0f);
    TovixAlgCoreCommonPitchestProcess(ps, in.ptr(), pitch.data());
    const float expected0[] = {0.5f, 0.0f, -0.1f, 0.0f};
    const float expected1[] = {-1.025f, -0.225f, -0.425f, -0.075f};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_FLOAT_EQ(ps->ppfMicIn[0][i], expected0[i]) << i;
        EXPECT_NEAR(ps->ppfMicIn[1][i], expected1[i], 1e-7f) << i;
    }
    EXPECT_FLOAT_EQ(ps->fClipLevel, -0.025f);
    EXPECT_EQ(TovixAlgCoreCommonPitchestFree(ps), 0);
}
