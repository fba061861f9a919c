// Overlap-save matrix: against numpy.convolve with input, path and output
// gains, silent pairs that cost nothing, the in-place input gain, and the
// restart of every path fed by a changed input.

#include "core/common/conv_ols_cpu.h"
#include "core/common/conv_params.h"

#include <cmath>

#include "conv_fixture.h"

namespace
{

// Each test builds a parameter store and an overlap-save matrix engine with make(), loads
// responses with set(), and pushes noise through Process frame by frame. The expected output comes
// from reference(), which sums one full convolution per input in float64 and takes its gains from
// the same store as the engine. The store and the engine are fixture members, so a response goes
// into the store first and is then published to the engine. TearDown frees the engine before the
// store it was built on.
class ConvOlsCpuTest : public ConvTest
{
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        folder = convTempFolder("conv_ols_cpu");
        writeFir(folder + "dirac.fir", {1.0f});
        writeFir(folder + "zeros.fir", {0.0f});
        // A config names its responses without a folder, such as zeros.fir, so the files and this
        // path must be in place before make() runs.
        systems = std::make_unique<ScopedSystemsPath>(folder);
    }
    void TearDown() override
    {
        if (psOls != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonConvOlsCpuFree(psOls), 0);
        }
        TovixAlgCoreCommonConvMatrixParamsFree(psParams);
        systems.reset();
        ConvTest::TearDown();
    }
    void make(int N, int I, int O, const std::string& text)
    {
        // Without text both Init calls get a null config, so gains and initial responses are the
        // defaults.
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        psParams = TovixAlgCoreCommonConvMatrixParamsInit(psRoot, psConfig, "Conv", N, 48000.0f, I, O);
        ASSERT_NE(psParams, nullptr);
        psOls = TovixAlgCoreCommonConvOlsCpuInit(psRoot, psRootProfiler, psConfig, psParams, "Conv", N, 48000.0f, I,
                                                 O);
        // Store and engine outlive the config, which is why the tests read the linear gains from
        // psParams.
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psOls, nullptr);
    }
    void set(int i, int j, const std::vector<float>& h)
    {
        // The order matters: SetFilter names only the pair, so the new taps must already be in the
        // store when it is called.
        ASSERT_EQ(TovixAlgCoreCommonConvMatrixParamsSetImpulseResponse(psParams, i, j, h.data(), int(h.size())), 0);
        ASSERT_EQ(TovixAlgCoreCommonConvOlsCpuSetFilter(psOls, i, j), 0);
    }
    // Reference of output j over the inputs as gained by their gains.
    std::vector<double> reference(const std::vector<std::vector<float>>& x,
                                  const std::vector<std::vector<std::vector<float>>>& h, int j)
    {
        std::vector<double> ref(x[0].size(), 0.0);
        for (size_t i = 0; i < x.size(); ++i)
        {
            // The input gain is applied to a copy in float32. Path and output gains are factored
            // in afterwards in double, which is allowed because convolution is linear.
            std::vector<float> xg = x[i];
            for (float& v : xg)
                v *= psParams->pfGainFactorInput[i];
            const std::vector<double> r = referenceConvolution(xg, h[i][j]);
            for (size_t n = 0; n < ref.size() && n < r.size(); ++n)
                ref[n] += double(psParams->pfGainFactorOutput[j]) * psParams->ppfGainFactorInternal[i][j] * r[n];
        }
        return ref;
    }

    std::string folder;
    std::unique_ptr<ScopedSystemsPath> systems;
    tTovixAlgCoreCommonConvMatrixParams* psParams = nullptr;
    tTovixAlgCoreCommonConvOlsCpu* psOls = nullptr;
};

}  // namespace

// Relative RMS error within 1e-5; pair (1, 0) is silent (zeros.fir) and
// its partitions are all unmarked, so output 0 is the other pair alone.
TEST_F(ConvOlsCpuTest, MatchesNumpyWithAllGainsAndSkipsSilentPairs)
{
    const int N = 64;
    make(N, 2, 2,
         "ConvGainInput0 = -6\r\nConvGainInput1 = 3\r\nConvGainOutput1 = -2.5\r\nConvGainInternal0To1 = 4\r\n"
         "ConvImpRes1To0 = \"zeros.fir\"\r\n");
    // h[1][0] is not passed to set(): the engine gets that pair from zeros.fir, and the single
    // zero tap here gives reference() the same silent path.
    std::vector<std::vector<std::vector<float>>> h = {{decayingResponse(1000, 1), decayingResponse(300, 2)},
                                                      {{0.0f}, decayingResponse(777, 3)}};
    set(0, 0, h[0][0]);
    set(0, 1, h[0][1]);
    set(1, 1, h[1][1]);
    const tTovixAlgCoreCommonConvOlsCpuInput* psInput1 = TovixAlgCoreFrameSwapCurrent(&psOls->psSwap[1]);
    // Sets published by SetFilter are taken over at the first frame.
    const int iLength = N * 120;
    const std::vector<std::vector<float>> x = {noise(iLength, 4), noise(iLength, 5)};
    // x stays ungained because reference() applies the input gain itself; gained samples there
    // would count the gain twice.
    std::vector<std::vector<float>> xIn = x;
    const std::vector<std::vector<float>> y =
        runFrames(xIn, N, 2, [this](float** in, float** out) { TovixAlgCoreCommonConvOlsCpuProcess(psOls, in, out); });
    // Fetched after the run, since the first frame is what makes the published sets current.
    psInput1 = TovixAlgCoreFrameSwapCurrent(&psOls->psSwap[1]);
    ASSERT_NE(psInput1, nullptr);
    // One zero tap still occupies one partition. The count is asserted before its marker is read
    // in the next check.
    ASSERT_EQ(psInput1->piNumberBlocks[0], 1);
    EXPECT_EQ(psInput1->ppbNonSparseIndicatorFilter[0][0], 0);
    for (int k = 0; k < psInput1->piNumberBlocks[1]; ++k)
        EXPECT_EQ(psInput1->ppbNonSparseIndicatorFilter[1][k], 1) << k;
    // The maximum runs over the outputs of input 1: 777 taps in blocks of 64 need 13 partitions
    // (12 * 64 = 768 is too short), against 1 for the silent pair.
    EXPECT_EQ(psInput1->iMaxNumberBlocks, 13);
    for (int j = 0; j < 2; ++j)
        EXPECT_LT(relativeRms(y[j], reference(x, h, j)), 1e-5) << "output " << j;
}

// The input gain scales the caller's frame in place.
TEST_F(ConvOlsCpuTest, InputGainScalesTheCallersFrame)
{
    const int N = 64;
    make(N, 1, 1, "ConvGainInput0 = -6.0206\r\n");
    Frames in(1, N), out(1, N);
    const std::vector<float> x = noise(N, 6);
    std::copy(x.begin(), x.end(), in.data[0].begin());
    // Process is called directly, because the check below needs the input row as the engine leaves
    // it.
    TovixAlgCoreCommonConvOlsCpuProcess(psOls, in.ptr(), out.ptr());
    for (int n = 0; n < N; ++n)
        EXPECT_FLOAT_EQ(in.data[0][n], x[n] * psParams->pfGainFactorInput[0]);
    // -6.0206 dB is 10^(-0.30103), a factor of 0.5.
    EXPECT_NEAR(psParams->pfGainFactorInput[0], 0.5f, 1e-6);
}

// A change of pair (0, 1) restarts every path fed by input 0 (its history
// is shared); input 1 goes on without a gap.
TEST_F(ConvOlsCpuTest, ChangeRestartsThePathsOfTheChangedInput)
{
    const int N = 32, iFrames = 60, iChange = 23;
    make(N, 2, 2, "");
    std::vector<std::vector<std::vector<float>>> h = {{decayingResponse(200, 7), decayingResponse(150, 8)},
                                                      {decayingResponse(90, 9), decayingResponse(260, 10)}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            set(i, j, h[i][j]);
    const std::vector<float> h01 = decayingResponse(500, 11);
    const std::vector<std::vector<float>> x = {noise(N * iFrames, 12), noise(N * iFrames, 13)};
    std::vector<std::vector<float>> y(2);
    Frames in(2, N), out(2, N);
    for (int f = 0; f < iFrames; ++f)
    {
        // Published just before frame 23 is processed, so that frame is the first with the new
        // response, starting at sample 23 * 32 = 736.
        if (f == iChange)
            set(0, 1, h01);
        for (int i = 0; i < 2; ++i)
            std::copy(x[i].begin() + f * N, x[i].begin() + (f + 1) * N, in.data[i].begin());
        TovixAlgCoreCommonConvOlsCpuProcess(psOls, in.ptr(), out.ptr());
        for (int j = 0; j < 2; ++j)
            y[j].insert(y[j].end(), out.data[j].begin(), out.data[j].end());
    }
    // After the change: input 0 contributes from the change on only.
    std::vector<std::vector<float>> xCut = x;
    // Zeroing the first 736 samples of input 0 models its cleared history. Input 1 is left whole,
    // so the tail of its earlier samples still counts after the change.
    std::fill(xCut[0].begin(), xCut[0].begin() + iChange * N, 0.0f);
    std::vector<std::vector<std::vector<float>>> hNew = h;
    hNew[0][1] = h01;
    for (int j = 0; j < 2; ++j)
    {
        // Output 0 keeps its responses, yet it also needs the cut input, because path (0, 0)
        // restarts along with (0, 1).
        const std::vector<double> before = reference(x, h, j), after = reference(xCut, hNew, j);
        // The splice is exact: convolution is causal, so the samples before 736 depend on neither
        // the later input nor the new response.
        std::vector<double> ref(before.begin(), before.begin() + iChange * N);
        ref.insert(ref.end(), after.begin() + iChange * N, after.end());
        EXPECT_LT(relativeRms(y[j], ref), 1e-5) << "output " << j;
    }
}
