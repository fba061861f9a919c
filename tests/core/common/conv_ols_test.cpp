// Uniformly partitioned overlap-save, per channel: against numpy.convolve of
// the gained input, the partition count and transform length, silence for a
// missing response, and the frame-boundary change of one channel.

#include "core/common/conv_ols.h"
#include "core/common/conv_params.h"

#include <cmath>

#include "conv_fixture.h"

namespace
{

// Each test builds a parameter store and a per-channel overlap-save engine with make(), writes
// responses into the store and hands each channel over with SetFilter. Noise then goes through
// Process, either by run() or in a loop of its own where something must happen between frames.
// Outputs are mostly held against a float64 convolution; where history is cleared, the reference
// starts anew at that sample. The engine is freed before the store it was built on.
class ConvOlsTest : public ConvTest
{
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        folder = convTempFolder("conv_ols");
        writeFir(folder + "dirac.fir", {1.0f});
        systems = std::make_unique<ScopedSystemsPath>(folder);
    }
    void TearDown() override
    {
        // The pointers may be null here, as a test that frees its own engine and store resets
        // them.
        if (psOls != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonConvOlsFree(psOls), 0);
        }
        if (psParams != nullptr)
            TovixAlgCoreCommonConvParamsFree(psParams);
        systems.reset();
        ConvTest::TearDown();
    }
    void make(int N, int iChannels, const std::string& text = "")
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        psParams = TovixAlgCoreCommonConvParamsInit(psRoot, psConfig, "Conv", N, 48000.0f, iChannels);
        ASSERT_NE(psParams, nullptr);
        psOls = TovixAlgCoreCommonConvOlsInit(psRoot, psRootProfiler, psConfig, psParams, "Conv", N, 48000.0f,
                                              iChannels);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psOls, nullptr);
    }
    std::vector<std::vector<float>> run(const std::vector<std::vector<float>>& x)
    {
        // Frame shift and channel count come from the engine, so run() follows whatever make() was
        // last called with.
        return runFrames(x, psOls->iFrameshift, psOls->iNumChannels,
                         [this](float** in, float** out) { TovixAlgCoreCommonConvOlsProcess(psOls, in, out); });
    }

    std::string folder;
    std::unique_ptr<ScopedSystemsPath> systems;
    tTovixAlgCoreCommonConvParams* psParams = nullptr;
    tTovixAlgCoreCommonConvOls* psOls = nullptr;
};

}  // namespace

TEST(ConvOlsSizes, TransformLengthAndPartitions)
{
    // The length is the smallest power of two that holds 2N: 48 needs 96 and gets 128, 100 needs
    // 200 and gets 256.
    const struct
    {
        int N, F;
    } lengths[] = {{64, 128}, {48, 128}, {1, 2}, {100, 256}, {512, 1024}};
    for (const auto& c : lengths)
        EXPECT_EQ(TovixAlgCoreCommonConvFftLength(c.N), c.F) << c.N;
    // The count is taps / N rounded up, but at least 1: 1000 / 64 = 15.6 gives 16, 65 taps spill
    // into a second block, and an empty response still has one.
    const struct
    {
        int taps, N, blocks;
    } partitions[] = {{1000, 64, 16}, {0, 64, 1}, {1, 64, 1}, {64, 64, 1}, {65, 64, 2}, {128, 64, 2}};
    for (const auto& c : partitions)
        EXPECT_EQ(TovixAlgCoreCommonConvNumBlocks(c.taps, c.N), c.blocks) << c.taps;
}

// Float32 arithmetic against float64: relative RMS error within 1e-5 for
// every frame shift (N = 48 has F = 128 > 2N), with channel gains.
TEST_F(ConvOlsTest, MatchesNumpyConvolutionOfTheGainedInput)
{
    for (int N : {64, 48})
    {
        SCOPED_TRACE(N);
        make(N, 2, "ConvGain0 = -6\r\nConvGain1 = 3.5\r\n");
        const std::vector<float> h0 = decayingResponse(1000, 11), h1 = decayingResponse(333, 12);
        ASSERT_EQ(TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 0, h0.data(), 1000), 0);
        ASSERT_EQ(TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 1, h1.data(), 333), 0);
        // The store alone does not change the engine; each channel has to be handed over after its
        // taps are written.
        ASSERT_EQ(TovixAlgCoreCommonConvOlsSetFilter(psOls, 0), 0);
        ASSERT_EQ(TovixAlgCoreCommonConvOlsSetFilter(psOls, 1), 0);
        const int iLength = N * 100;
        const std::vector<std::vector<float>> x = {noise(iLength, 1), noise(iLength, 2)};
        const std::vector<std::vector<float>> y = run(x);
        // Worked out from the dB values instead of read from the store, so the store's conversion
        // is tested too: -6 dB is about 0.501 and 3.5 dB about 1.496.
        const float g[2] = {std::pow(10.0f, -0.3f), std::pow(10.0f, 3.5f / 20.0f)};
        const std::vector<float>* h[2] = {&h0, &h1};
        for (int c = 0; c < 2; ++c)
        {
            std::vector<float> xg = x[c];
            for (float& v : xg)
                v *= g[c];
            const std::vector<double> ref = referenceConvolution(xg, *h[c]);
            // An empty reference ends the test here, before it could be compared with the output.
            ASSERT_FALSE(ref.empty());
            EXPECT_LT(relativeRms(y[c], ref), 1e-5) << "channel " << c;
        }
        EXPECT_EQ(TovixAlgCoreCommonConvOlsFree(psOls), 0);
        TovixAlgCoreCommonConvParamsFree(psParams);
        // Cleared so that TearDown does not free them a second time after the last pass; the next
        // pass builds a new pair for its own N.
        psOls = nullptr;
        psParams = nullptr;
    }
}

TEST_F(ConvOlsTest, UnitImpulseAtTap700DelaysBy700Samples)
{
    make(64, 1);
    std::vector<float> h(701, 0.0f);
    // Tap 700 = 10 * 64 + 60 lies in the last of 11 partitions, so both the delay by whole blocks
    // and the offset within a block must be right.
    h[700] = 1.0f;
    ASSERT_EQ(TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 0, h.data(), 701), 0);
    ASSERT_EQ(TovixAlgCoreCommonConvOlsSetFilter(psOls, 0), 0);
    const std::vector<float> x = noise(64 * 40, 3);
    const std::vector<float> y = run({x})[0];
    double dMax = 0.0;
    // The first 700 outputs must be zero. The condition also keeps the unsigned n - 700 from
    // wrapping around.
    for (size_t n = 0; n < y.size(); ++n)
        dMax = std::max(dMax, std::fabs(double(y[n]) - (n >= 700 ? x[n - 700] : 0.0)));
    EXPECT_LT(dMax, 1e-5);
}

// A channel without a response (missing file) has one silent partition.
TEST_F(ConvOlsTest, MissingResponseGivesSilence)
{
    make(64, 1, "ConvImpRes0 = \"no_such_file.fir\"\r\n");
    // Init still delivers a store when the file is absent; the channel just has length 0.
    EXPECT_EQ(psParams->piImpulseResponseLengths[0], 0);
    ASSERT_EQ(TovixAlgCoreCommonConvOlsSetFilter(psOls, 0), 0);
    const std::vector<float> y = run({noise(64 * 10, 4)})[0];
    // Compared exactly, with no tolerance: a silent partition must not leave even rounding noise.
    for (float v : y)
        ASSERT_EQ(v, 0.0f);
}

// Changing channel 1 leaves channel 0 running without a gap; channel 1
// starts from silence at the frame that takes the change over.
TEST_F(ConvOlsTest, SetFilterRestartsOnlyTheChangedChannel)
{
    const int N = 64;
    make(N, 2);
    const std::vector<float> h0 = decayingResponse(300, 5), h1 = decayingResponse(200, 6), h1b = decayingResponse(450, 7);
    TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 0, h0.data(), 300);
    TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 1, h1.data(), 200);
    TovixAlgCoreCommonConvOlsSetFilter(psOls, 0);
    TovixAlgCoreCommonConvOlsSetFilter(psOls, 1);
    const int iFrames = 40, iChange = 17;
    const std::vector<float> x0 = noise(N * iFrames, 8), x1 = noise(N * iFrames, 9);
    std::vector<float> y0, y1;
    Frames in(2, N), out(2, N);
    for (int f = 0; f < iFrames; ++f)
    {
        if (f == iChange)
        {
            // The new response is also longer, 450 taps against 200, so the channel goes from 4 to
            // 8 partitions while running.
            TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 1, h1b.data(), 450);
            ASSERT_EQ(TovixAlgCoreCommonConvOlsSetFilter(psOls, 1), 0);
        }
        std::copy(x0.begin() + f * N, x0.begin() + (f + 1) * N, in.data[0].begin());
        std::copy(x1.begin() + f * N, x1.begin() + (f + 1) * N, in.data[1].begin());
        TovixAlgCoreCommonConvOlsProcess(psOls, in.ptr(), out.ptr());
        y0.insert(y0.end(), out.data[0].begin(), out.data[0].end());
        y1.insert(y1.end(), out.data[1].begin(), out.data[1].end());
    }
    // Channel 0 is checked over the whole run without a split, so a gap at frame 17 would show up
    // as an error.
    EXPECT_LT(relativeRms(y0, referenceConvolution(x0, h0)), 1e-5);
    // Channel 1: the old response before the change, afterwards the new one
    // applied to the input from the change on.
    const std::vector<float> x1Before(x1.begin(), x1.begin() + iChange * N);
    // Cutting the input at sample 17 * 64 = 1088 gives a reference without memory: a remaining
    // tail of the old response or of earlier input would break the match.
    const std::vector<float> x1After(x1.begin() + iChange * N, x1.end());
    const std::vector<float> y1Before(y1.begin(), y1.begin() + iChange * N);
    const std::vector<float> y1After(y1.begin() + iChange * N, y1.end());
    EXPECT_LT(relativeRms(y1Before, referenceConvolution(x1Before, h1)), 1e-5);
    EXPECT_LT(relativeRms(y1After, referenceConvolution(x1After, h1b)), 1e-5);
}

// Input and output rows may be the same.
TEST_F(ConvOlsTest, InPlaceEqualsSeparateFrames)
{
    const int N = 64;
    make(N, 2);
    const std::vector<float> h = decayingResponse(500, 13);
    TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 0, h.data(), 500);
    TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 1, h.data(), 500);
    TovixAlgCoreCommonConvOlsSetFilter(psOls, 0);
    TovixAlgCoreCommonConvOlsSetFilter(psOls, 1);
    const std::vector<float> x = noise(N * 20, 14);
    Frames sep(1, N), out(2, N), both(1, N);
    for (int f = 0; f < 20; ++f)
    {
        std::copy(x.begin() + f * N, x.begin() + (f + 1) * N, sep.data[0].begin());
        // Refilled for each frame, because the previous call overwrote this row with its output.
        std::copy(x.begin() + f * N, x.begin() + (f + 1) * N, both.data[0].begin());
        // Channel 0 has separate rows and channel 1 uses one row for both. With the same response
        // and input, the two must agree exactly within a single call.
        float* ppIn[2] = {sep.data[0].data(), both.data[0].data()};
        float* ppOut[2] = {out.data[0].data(), both.data[0].data()};
        TovixAlgCoreCommonConvOlsProcess(psOls, ppIn, ppOut);
        ASSERT_EQ(out.data[0], both.data[0]) << "frame " << f;
    }
}

// Reset clears the history at the next frame: the output then equals the
// response applied to the input from the reset on.
TEST_F(ConvOlsTest, ResetStartsFromSilence)
{
    const int N = 64;
    make(N, 1);
    const std::vector<float> h = decayingResponse(400, 15);
    TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 0, h.data(), 400);
    TovixAlgCoreCommonConvOlsSetFilter(psOls, 0);
    // Fills the history with other noise, and the output is dropped. Without the reset, its tail
    // would reach into the first 399 samples of the next run.
    run({noise(N * 10, 16)});
    EXPECT_EQ(TovixAlgCoreCommonConvOlsReset(psOls), 0);
    const std::vector<float> x = noise(N * 15, 17);
    EXPECT_LT(relativeRms(run({x})[0], referenceConvolution(x, h)), 1e-5);
}
