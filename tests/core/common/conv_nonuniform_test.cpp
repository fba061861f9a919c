// Non-uniformly partitioned convolution: the partitioning, against
// numpy.convolve (per channel and matrix, with the store's gains acting on the
// whole response), the exact delay of a late impulse, bit-identical results
// with and without a job pool, and the restart from silence after a change.

#include "core/common/conv_nonuniform.h"
#include "core/common/conv_params.h"
#include "core/runtime/jobs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "conv_fixture.h"

namespace
{

class ConvNonuniformTest : public ConvTest
{
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        folder = convTempFolder("conv_nonuniform");
        writeFir(folder + "dirac.fir", {1.0f});
        writeFir(folder + "zeros.fir", {0.0f});
        systems = std::make_unique<ScopedSystemsPath>(folder);
    }
    void TearDown() override
    {
        freeEngines();
        systems.reset();
        ConvTest::TearDown();
    }
    void freeEngines()
    {
        if (psNu != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonConvNonuniformFree(psNu), 0);
        }
        if (psNuMatrix != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonConvNonuniformMatrixFree(psNuMatrix), 0);
        }
        TovixAlgCoreCommonConvParamsFree(psParams);
        TovixAlgCoreCommonConvMatrixParamsFree(psMatrixParams);
        psNu = nullptr;
        psNuMatrix = nullptr;
        psParams = nullptr;
        psMatrixParams = nullptr;
    }
    // Per-channel engine over responses h[c] (cap raised to fit them).
    void make(int N, const std::vector<std::vector<float>>& h, const std::string& text = "")
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        const int C = static_cast<int>(h.size());
        psParams = TovixAlgCoreCommonConvParamsInit(psRoot, psConfig, "Conv", N, 48000.0f, C);
        ASSERT_NE(psParams, nullptr);
        psParams->iMaxFilterLength = 1 << 20;
        for (int c = 0; c < C; ++c)
            ASSERT_EQ(TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, c, h[c].data(), int(h[c].size())), 0);
        psNu = TovixAlgCoreCommonConvNonuniformInit(psRoot, psRootProfiler, psConfig, psParams, "Conv", N, 48000.0f,
                                                    C);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psNu, nullptr);
    }
    std::vector<std::vector<float>> run(const std::vector<std::vector<float>>& x)
    {
        return runFrames(x, psNu->iFrameshift, psNu->iNumChannels,
                         [this](float** in, float** out) { TovixAlgCoreCommonConvNonuniformProcess(psNu, in, out); });
    }

    std::string folder;
    std::unique_ptr<ScopedSystemsPath> systems;
    tTovixAlgCoreCommonConvParams* psParams = nullptr;
    tTovixAlgCoreCommonConvMatrixParams* psMatrixParams = nullptr;
    tTovixAlgCoreCommonConvNonuniform* psNu = nullptr;
    tTovixAlgCoreCommonConvNonuniformMatrix* psNuMatrix = nullptr;
};

}  // namespace

// Blocks N, N, 2N, 2N, ... from tap 2N; C = 2N + the block sizes.
TEST(ConvNonuniformPartition, BlocksDoubleEverySecondBlock)
{
    const struct
    {
        int L, N;
        std::vector<int> sizes;
        int ring;
    } cases[] = {
        {1000, 64, {64, 64, 128, 128, 256, 256}, 1024},
        {128, 64, {}, 128},
        {100, 64, {}, 128},
        {129, 64, {64}, 192},
        {192, 64, {64}, 192},
        {193, 64, {64, 64}, 256},
        {48000, 64, {64, 64, 128, 128, 256, 256, 512, 512, 1024, 1024, 2048, 2048, 4096, 4096, 8192, 8192, 16384},
         49152},
    };
    for (const auto& c : cases)
    {
        int piSizes[64];
        int iRing = 0;
        const int n = TovixAlgCoreCommonConvNonuniformPartition(c.L, c.N, piSizes, 64, &iRing);
        EXPECT_EQ(std::vector<int>(piSizes, piSizes + n), c.sizes) << c.L;
        EXPECT_EQ(iRing, c.ring) << c.L;
        EXPECT_GE(iRing, c.L);
    }
}

// Float32 against float64: relative RMS error within 1e-5; the channel gain
// scales head and tail alike; a response of at most 2N taps has no tail.
TEST_F(ConvNonuniformTest, MatchesNumpyConvolutionOfTheGainedInput)
{
    const int N = 64;
    const std::vector<std::vector<float>> h = {decayingResponse(12000, 21), decayingResponse(1000, 22),
                                               decayingResponse(100, 23)};
    make(N, h, "ConvGain0 = -6\r\nConvGain1 = 4\r\n");
    const int iLength = N * 300;
    const std::vector<std::vector<float>> x = {noise(iLength, 24), noise(iLength, 25), noise(iLength, 26)};
    const std::vector<std::vector<float>> y = run(x);
    for (int c = 0; c < 3; ++c)
    {
        std::vector<float> xg = x[c];
        for (float& v : xg)
            v *= psParams->pfGainFactor[c];
        const double dError = relativeRms(y[c], referenceConvolution(xg, h[c]));
        EXPECT_LT(dError, 1e-5) << "channel " << c;
        std::printf("Non-uniform, %zu taps: relative RMS error %.3g\n", h[c].size(), dError);
    }
}

TEST_F(ConvNonuniformTest, UnitImpulseAtTap700DelaysBy700Samples)
{
    std::vector<float> h(701, 0.0f);
    h[700] = 1.0f;
    make(64, {h});
    const std::vector<float> x = noise(64 * 40, 27);
    const std::vector<float> y = run({x})[0];
    double dMax = 0.0;
    for (size_t n = 0; n < y.size(); ++n)
        dMax = std::max(dMax, std::fabs(double(y[n]) - (n >= 700 ? x[n - 700] : 0.0)));
    EXPECT_LT(dMax, 1e-5);
}

// Jobs on four workers or at once on the calling thread: the same bits.
TEST_F(ConvNonuniformTest, JobPoolGivesBitIdenticalResults)
{
    const int N = 32;
    const std::vector<std::vector<float>> h = {decayingResponse(5000, 31), decayingResponse(2000, 32)};
    const std::vector<std::vector<float>> x = {noise(N * 400, 33), noise(N * 400, 34)};
    ASSERT_EQ(tovixJobPool(), nullptr);
    make(N, h);
    const std::vector<std::vector<float>> yAtOnce = run(x);
    freeEngines();
    std::vector<std::vector<float>> yPool;
    {
        ScopedJobPool pool(4);
        make(N, h);
        yPool = run(x);
        freeEngines();
    }
    ASSERT_EQ(yPool.size(), yAtOnce.size());
    for (size_t c = 0; c < yPool.size(); ++c)
        EXPECT_EQ(std::memcmp(yPool[c].data(), yAtOnce[c].data(), yPool[c].size() * sizeof(float)), 0) << c;
    EXPECT_LT(relativeRms(yPool[0], referenceConvolution(x[0], h[0])), 1e-5);
}

// The benchmark's case, a 1 s response at N = 64 and 48 kHz with the tail on
// two workers: every block size up to 16,384 (due in the same frames, one
// job for all that are due) against numpy's float64 convolution.  Float32
// transforms of up to 32,768 points: relative RMS error within 2e-6 (the
// float rounding, 1.2e-7, over the 15 stages of the largest transform).
TEST_F(ConvNonuniformTest, OneSecondResponseOnWorkersMatchesNumpy)
{
    const int N = 64;
    const std::vector<std::vector<float>> h = {decayingResponse(48000, 41)};
    const std::vector<std::vector<float>> x = {noise(N * 800, 42)};
    ScopedJobPool pool(2);
    make(N, h);
    const std::vector<std::vector<float>> y = run(x);
    freeEngines();
    const double dError = relativeRms(y[0], referenceConvolution(x[0], h[0]));
    std::printf("relative RMS error against float64: %.3g\n", dError);
    EXPECT_LT(dError, 2e-6);
}

// After UpdatePartitions the engine restarts from silence, head and tail:
// from the change on the output is the new response applied to the input
// from the change on.
TEST_F(ConvNonuniformTest, ResponseChangeRestartsFromSilence)
{
    const int N = 64;
    const std::vector<float> hOld = decayingResponse(3000, 41), hNew = decayingResponse(1500, 42);
    ScopedJobPool pool(2);
    make(N, {hOld});
    const int iFrames = 120, iChange = 53;
    const std::vector<float> x = noise(N * iFrames, 43);
    std::vector<float> y;
    Frames in(1, N), out(1, N);
    for (int f = 0; f < iFrames; ++f)
    {
        if (f == iChange)
        {
            TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 0, hNew.data(), int(hNew.size()));
            ASSERT_EQ(TovixAlgCoreCommonConvNonuniformUpdatePartitions(psNu), 0);
        }
        std::copy(x.begin() + f * N, x.begin() + (f + 1) * N, in.data[0].begin());
        TovixAlgCoreCommonConvNonuniformProcess(psNu, in.ptr(), out.ptr());
        y.insert(y.end(), out.data[0].begin(), out.data[0].end());
    }
    const std::vector<float> xBefore(x.begin(), x.begin() + iChange * N), xAfter(x.begin() + iChange * N, x.end());
    const std::vector<float> yBefore(y.begin(), y.begin() + iChange * N), yAfter(y.begin() + iChange * N, y.end());
    EXPECT_LT(relativeRms(yBefore, referenceConvolution(xBefore, hOld)), 1e-5);
    EXPECT_LT(relativeRms(yAfter, referenceConvolution(xAfter, hNew)), 1e-5);
    freeEngines();
}

// Matrix: y_j = gOut_j sum_i gPath_ij (gIn_i x_i) * h_ij, with the gains on
// the whole response; a zero path costs nothing and adds nothing.
TEST_F(ConvNonuniformTest, MatrixMatchesNumpyWithAllGains)
{
    const int N = 32, I = 2, O = 3;
    ScopedJobPool pool(3);
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "ConvGainInput0 = -3\r\nConvGainInput1 = 2\r\nConvGainOutput2 = -10\r\nConvGainInternal1To0 = 6\r\n"
        "ConvGainInternal0To2 = -1.5\r\n");
    psMatrixParams = TovixAlgCoreCommonConvMatrixParamsInit(psRoot, psConfig, "Conv", N, 48000.0f, I, O);
    ASSERT_NE(psMatrixParams, nullptr);
    psMatrixParams->iMaxFilterLength = 1 << 20;
    std::vector<std::vector<std::vector<float>>> h(I, std::vector<std::vector<float>>(O));
    for (int i = 0; i < I; ++i)
        for (int j = 0; j < O; ++j)
        {
            h[i][j] = (i == 1 && j == 1) ? std::vector<float>(700, 0.0f) : decayingResponse(400 + 900 * i + 300 * j,
                                                                                             50 + 3 * i + j);
            ASSERT_EQ(TovixAlgCoreCommonConvMatrixParamsSetImpulseResponse(psMatrixParams, i, j, h[i][j].data(),
                                                                           int(h[i][j].size())),
                      0);
        }
    psNuMatrix = TovixAlgCoreCommonConvNonuniformMatrixInit(psRoot, psRootProfiler, psConfig, psMatrixParams, "Conv",
                                                            N, 48000.0f, I, O);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psNuMatrix, nullptr);
    const int iLength = N * 200;
    const std::vector<std::vector<float>> x = {noise(iLength, 61), noise(iLength, 62)};
    const std::vector<std::vector<float>> y = runFrames(x, N, O, [this](float** in, float** out) {
        TovixAlgCoreCommonConvNonuniformMatrixProcess(psNuMatrix, in, out);
    });
    for (int j = 0; j < O; ++j)
    {
        std::vector<double> ref(iLength, 0.0);
        for (int i = 0; i < I; ++i)
        {
            std::vector<float> xg = x[i];
            for (float& v : xg)
                v *= psMatrixParams->pfGainFactorInput[i];
            const std::vector<double> r = referenceConvolution(xg, h[i][j]);
            ASSERT_EQ(r.size(), size_t(iLength));
            for (int n = 0; n < iLength; ++n)
                ref[n] += double(psMatrixParams->pfGainFactorOutput[j]) * psMatrixParams->ppfGainFactorInternal[i][j] *
                          r[n];
        }
        EXPECT_LT(relativeRms(y[j], ref), 1e-5) << "output " << j;
    }
    freeEngines();
}
