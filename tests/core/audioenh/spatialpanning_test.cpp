// Spatial panning: weights against their closed form, the mix, the glide of
// the positions, the refresh requests every 10th frame, and targets that
// reach the processing side only as whole triples.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "audioenh_fixture.h"
#include "core/audioenh/spatialpanning.h"
#include "core/runtime/message.h"

namespace core_audioenh_spatialpanning_test {

namespace
{
typedef tTovixAlgCoreAudioenhSpatialpanning tPan;

const int kF = 64;
const float kFs = 16000.0f;

// Weights are ratios of float inverse distances: a few ulp of 1, far below
// 1e-6.
const double kWeightTol = 1e-6;

// Writes one line per coordinate, for example "ppfLspPos 1 0 = 2.000000 % m". Other tests write
// the indices without spaces (ppfLspPos10); the reader takes both forms. Each inner vector must
// hold three values, since the loop reads three without looking at its size.
std::string lspLines(const std::vector<std::vector<float>>& lsp)
{
    std::string text;
    for (size_t i = 0; i < lsp.size(); ++i)
        for (int j = 0; j < 3; ++j)
            text += "ppfLspPos " + std::to_string(i) + " " + std::to_string(j) + " = " + std::to_string(lsp[i][j]) +
                    " % m\n";
    return text;
}

// Same layout for the sources. std::to_string keeps six decimals, so positions given here should
// need no more than that.
std::string sourceLines(const std::vector<std::vector<float>>& src)
{
    std::string text;
    for (size_t i = 0; i < src.size(); ++i)
        for (int j = 0; j < 3; ++j)
            text += "ppfSourcePos " + std::to_string(i) + " " + std::to_string(j) + " = " +
                    std::to_string(src[i][j]) + " % m\n";
    return text;
}

class SpatialpanningTest : public AudioenhTest
{
protected:
    // The counts passed to Init come from the sizes of the same vectors that fill the file, so the
    // two cannot disagree. The file must be written first because Init reads it. The caller frees
    // the returned instance.
    tPan* make(const std::vector<std::vector<float>>& lsp, const std::vector<std::vector<float>>& src,
               const std::string& extra = "")
    {
        writeConfigFile("spatial_panning.ini", lspLines(lsp) + sourceLines(src) + extra);
        return TovixAlgCoreAudioenhSpatialpanningInit(psRoot, psRootProfiler, kF, kFs, int(src.size()),
                                                      int(lsp.size()));
    }
};

// Both vectors hold one entry per loudspeaker; the number of distances sets how many are tested.
struct WeightCase
{
    const char* pcName;
    std::vector<float> distances;
    std::vector<double> weights;
};

TEST_F(SpatialpanningTest, WeightsFollowTheNormalisedInverseDistancesOfTheTwoNearest)
{
    // At 1, 2 and 4 m the two nearest have inverse distances 1 and 0.5, together 1.5, which gives
    // 2/3 and 1/3; the third gets nothing. A distance of 0 has no finite inverse, so the
    // co-located loudspeaker is expected to take the whole weight.
    const WeightCase cases[] = {
        {"1, 2 and 4 m", {1.0f, 2.0f, 4.0f}, {2.0 / 3.0, 1.0 / 3.0, 0.0}},
        {"4, 2 and 1 m", {4.0f, 2.0f, 1.0f}, {0.0, 1.0 / 3.0, 2.0 / 3.0}},
        {"midpoint of the nearest two", {1.5f, 3.0f, 1.5f}, {0.5, 0.0, 0.5}},
        {"three equal: lowest indices", {2.0f, 2.0f, 2.0f}, {0.5, 0.5, 0.0}},
        {"co-located", {0.0f, 1.0f, 2.0f}, {1.0, 0.0, 0.0}},
        {"single loudspeaker at full level", {2.5f}, {1.0}},
    };
    for (const WeightCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        const int n = int(c.distances.size());
        // The weights start at -1, so an entry that is not written fails, also one whose expected
        // weight is 0.
        std::vector<float> gains(n), weights(n, -1.0f);
        T_INT iA = -2, iB = -2;
        TovixAlgCoreAudioenhSpatialpanningWeights(c.distances.data(), gains.data(), weights.data(), n, &iA, &iB);
        double dSum = 0.0;
        for (int l = 0; l < n; ++l)
        {
            EXPECT_NEAR(weights[l], c.weights[l], kWeightTol) << "loudspeaker " << l;
            dSum += weights[l];
        }
        EXPECT_NEAR(dSum, 1.0, kWeightTol);
    }
    T_INT iA = 0, iB = 0;
    // With a count of 0 the arrays may be null, and -1 in both indices means that no loudspeaker
    // was chosen.
    TovixAlgCoreAudioenhSpatialpanningWeights(nullptr, nullptr, nullptr, 0, &iA, &iB);
    EXPECT_EQ(iA, -1);
    EXPECT_EQ(iB, -1);
}

// A source at the origin with loudspeakers at 1, 2 and 4 m along the axes:
// a frame of ones comes out as the weights, every sample.
TEST_F(SpatialpanningTest, MixPlaysEachSourceOnItsTwoNearestLoudspeakers)
{
    tPan* ps = make({{1, 0, 0}, {0, 2, 0}, {0, 0, 4}}, {{0, 0, 0}});
    ASSERT_NE(ps, nullptr);
    TestRows<float> in(1, kF, 1.0f), out(3, kF, 99.0f);
    TovixAlgCoreAudioenhSpatialpanningProcess(ps, in.ptr(), out.ptr());
    const double expected[3] = {2.0 / 3.0, 1.0 / 3.0, 0.0};
    for (int l = 0; l < 3; ++l)
        for (int t = 0; t < kF; ++t)
            ASSERT_NEAR(out.data[l][t], expected[l], kWeightTol) << l << " " << t;
    EXPECT_NEAR(ps->ppfDistance[0][2], 4.0, 1e-6);
    // ppfGains holds the inverse distance before normalisation: 1 / 2 m = 0.5, while the weight of
    // the same loudspeaker is 1/3.
    EXPECT_NEAR(ps->ppfGains[0][1], 0.5, 1e-6);
    EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningFree(ps), 0);
}

TEST_F(SpatialpanningTest, NoLoudspeakerSkipsTheMixAndTheSourceStillGlides)
{
    writeConfigFile("spatial_panning.ini", "ppfSourcePos00 = 1\n");
    tPan* ps = TovixAlgCoreAudioenhSpatialpanningInit(psRoot, psRootProfiler, kF, kFs, 1, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreAudioenhSpatialpanningSetTarget(ps, 0, 3.0f, 0.0f, 0.0f), 0);
    TestRows<float> in(1, kF, 1.0f);
    // Without loudspeakers there are no output rows, so a null output is accepted.
    TovixAlgCoreAudioenhSpatialpanningProcess(ps, in.ptr(), nullptr);
    // The file gives no smoothing rate, so the default constant 0.5 applies: 1 + 0.5 x (3 - 1) = 2
    // after one frame.
    EXPECT_FLOAT_EQ(ps->ppfSourcePos[0][0], 2.0f);
    // The only valid index is 0 here. One past the end and a negative index both return 1; 0 means
    // that the target was taken.
    EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningSetTarget(ps, 1, 0, 0, 0), 1);
    EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningSetTarget(ps, -1, 0, 0, 0), 1);
    EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningFree(ps), 0);
}

// p_n = t + (p_0 - t)(1 - a)^n, with a read from the file as a rate in dB/s.
// Coordinates within 2 m: each step rounds to half an ulp (1.2e-7) and the
// errors decay by (1 - a), so the sum stays below 1e-6.
TEST_F(SpatialpanningTest, PositionsGlideGeometricallyTowardsTheirTargets)
{
    const double a = 0.25;
    // Turns the per-frame constant into the file's unit: the remaining distance shrinks by 20
    // log10(0.75) = -2.5 dB per frame, and 250 frames per second make that about 624.7 dB/s.
    const double dRate = -20.0 * std::log10(1.0 - a) * kFs / kF;
    tPan* ps = make({{0, 0, 0}, {2, 0, 0}}, {{0.5f, 1.5f, 0.25f}, {2, 2, 2}},
                    "fSmooth = " + std::to_string(dRate) + " % dB/s\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NEAR(ps->fSmooth, a, 1e-6);
    const double p0[2][3] = {{0.5, 1.5, 0.25}, {2, 2, 2}};
    const double t[2][3] = {{1.75, 0.125, 1.0}, {0.0, 1.0, 1.5}};
    for (int s = 0; s < 2; ++s)
        ASSERT_EQ(TovixAlgCoreAudioenhSpatialpanningSetTarget(ps, s, float(t[s][0]), float(t[s][1]), float(t[s][2])),
                  0);
    // The target is stored at once, whereas ppfSourcePos moves only when a frame is processed.
    EXPECT_FLOAT_EQ(ps->ppfSourcePosNew[0][0], 1.75f);
    TestRows<float> in(2, kF, 0.0f), out(2, kF);
    // The closed form uses the constant as it was read, not 0.25: the rate was rounded to text and
    // to float, and that difference would grow into the comparison over the frames.
    const double dA = double(ps->fSmooth);
    for (int n = 1; n <= 40; ++n)
    {
        TovixAlgCoreAudioenhSpatialpanningProcess(ps, in.ptr(), out.ptr());
        // Source 0 on the first axis goes from 0.5 to 1.75: the remaining 1.25 becomes 0.9375 and
        // then 0.703125, so the position is 0.8125 after one frame and 1.046875 after two.
        for (int s = 0; s < 2; ++s)
            for (int j = 0; j < 3; ++j)
                ASSERT_NEAR(ps->ppfSourcePos[s][j], t[s][j] + (p0[s][j] - t[s][j]) * std::pow(1.0 - dA, n), 1e-6)
                    << "frame " << n << " source " << s << " axis " << j;
    }
    EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningFree(ps), 0);
}

struct SmoothCase
{
    const char* pcText;
    double dExpected;
};

// The constant is 1 - 10^(-rate / (20 x frames per second)). An infinite rate gives 1, a jump to
// the target within one frame; rate 0 gives 0, a source that never moves; a file without the key
// gives the default 0.5.
TEST_F(SpatialpanningTest, SmoothingRatesReadIntoPerFrameConstants)
{
    // 44.1 kHz / 64: 0.5 is 20 log10(2) * 689.0625 = 4148.57 dB/s.
    const SmoothCase cases[] = {
        {"", 0.5},
        {"fSmooth = 4148.57 % dB/s\n", 0.5},
        {"fSmooth = inf % dB/s\n", 1.0},
        {"fSmooth = 0 % dB/s\n", 0.0},
    };
    for (const SmoothCase& c : cases)
    {
        SCOPED_TRACE(c.pcText);
        writeConfigFile("spatial_panning.ini", c.pcText);
        tPan* ps = TovixAlgCoreAudioenhSpatialpanningInit(psRoot, psRootProfiler, 64, 44100.0f, 1, 2);
        ASSERT_NE(ps, nullptr);
        // 4148.57 has six digits: the constant it gives is within 1e-6 of 0.5.
        EXPECT_NEAR(ps->fSmooth, c.dExpected, 1e-6);
        EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningFree(ps), 0);
    }
}

TEST_F(SpatialpanningTest, RefreshRequestsFallOnEveryTenthFrameAfterInitAndReset)
{
    tPan* ps = make({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}});
    ASSERT_NE(ps, nullptr);
    TestRows<float> in(1, kF, 0.0f), out(2, kF);
    std::vector<int> frames;
    for (int n = 1; n <= 35; ++n)
    {
        // The list is static and keeps growing during the test, so a request is recognised by the
        // change in its size across one call.
        const size_t before = requests().size();
        TovixAlgCoreAudioenhSpatialpanningProcess(ps, in.ptr(), out.ptr());
        if (requests().size() != before)
            frames.push_back(n);
    }
    EXPECT_EQ(frames, (std::vector<int>{10, 20, 30}));
    ASSERT_FALSE(requests().empty());
    EXPECT_EQ(requests().back(), "Tovix.Spatialpanning");
    // After a reset the count starts again: the next request is 10 frames on.
    EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningReset(ps), 0);
    frames.clear();
    // The 35 frames above end five frames after the last request. If the reset kept the counter,
    // the next request would come on frame 5 instead of 10.
    for (int n = 1; n <= 12; ++n)
    {
        const size_t before = requests().size();
        TovixAlgCoreAudioenhSpatialpanningProcess(ps, in.ptr(), out.ptr());
        if (requests().size() != before)
            frames.push_back(n);
    }
    EXPECT_EQ(frames, (std::vector<int>{10}));
    EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningFree(ps), 0);
}

// A GUI thread moves the target along the diagonal (v, v, v) while the
// processing thread runs with fSmooth 1, so each position is the target the
// frame saw: its three coordinates must always be equal.
TEST_F(SpatialpanningTest, TargetsReachTheProcessingSideAsWholeTriples)
{
    writeConfigFile("spatial_panning.ini", "fSmooth = inf\nppfLspPos00 = 1\nppfLspPos11 = 1\n");
    tPan* ps = TovixAlgCoreAudioenhSpatialpanningInit(psRoot, psRootProfiler, kF, kFs, 1, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_FLOAT_EQ(ps->fSmooth, 1.0f);
    std::atomic<bool> bStop{false};
    std::thread gui([&]() {
        // Only this thread sets bStop, after its last target, so the loop normally runs up to k =
        // 19999.
        for (int k = 0; k < 20000 && !bStop.load(); ++k)
            TovixAlgCoreAudioenhSpatialpanningSetTarget(ps, 0, float(k), float(k), float(k));
        bStop.store(true);
    });
    TestRows<float> in(1, kF, 1.0f), out(2, kF);
    int iTorn = 0;
    int iFrames = 0;
    float fLast = 0.0f;
    // The second condition guarantees one checked frame even if the other thread finishes before
    // this loop starts.
    while (!bStop.load() || iFrames == 0)
    {
        TovixAlgCoreAudioenhSpatialpanningProcess(ps, in.ptr(), out.ptr());
        const float* p = ps->ppfSourcePos[0];
        // A mixture of two targets would show up as unequal coordinates such as (7, 7, 6). The
        // positions are read on the thread that has just processed the frame.
        if (p[0] != p[1] || p[1] != p[2])
            ++iTorn;
        EXPECT_GE(p[0], fLast);  // targets only move on
        fLast = p[0];
        ++iFrames;
    }
    gui.join();
    // The last target may have been set after the loop's final frame began. One more frame after
    // the join picks it up, and with constant 1 the position becomes exactly 19999.
    TovixAlgCoreAudioenhSpatialpanningProcess(ps, in.ptr(), out.ptr());
    EXPECT_EQ(iTorn, 0) << "of " << iFrames << " frames";
    EXPECT_FLOAT_EQ(ps->ppfSourcePos[0][0], 19999.0f);
    EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningFree(ps), 0);
}

// A refused Init returns null and leaves nothing to free; memory it kept would make the check in
// the fixture's teardown fail.
TEST_F(SpatialpanningTest, NegativeCountsAreRefused)
{
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningInit(psRoot, psRootProfiler, kF, kFs, -1, 2), nullptr);
    EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningInit(psRoot, psRootProfiler, kF, kFs, 1, -3), nullptr);
    // One error for each refused call.
    EXPECT_EQ(messages.count("Spatial panning: invalid sizes", TOVIX_MESSAGE_ERROR), 2);
}

}  // namespace

}  // namespace core_audioenh_spatialpanning_test
