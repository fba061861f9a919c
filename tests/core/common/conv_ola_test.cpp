// Filterbank overlap-add matrix: an approximation of the linear convolution
// in the short-time spectrum domain.  Its error against the exact
// convolution is measured and held to the level measured once.

#include "core/common/conv_ola.h"
#include "core/common/conv_params.h"

#include <cmath>

#include "conv_fixture.h"

namespace
{

class ConvOlaTest : public ConvTest
{
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        folder = convTempFolder("conv_ola");
        writeFir(folder + "dirac.fir", {1.0f});
        writeFir(folder + "zeros.fir", {0.0f});
        systems = std::make_unique<ScopedSystemsPath>(folder);
    }
    void TearDown() override
    {
        if (psOla != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonConvOlaFree(psOla), 0);
        }
        TovixAlgCoreCommonConvMatrixParamsFree(psParams);
        systems.reset();
        ConvTest::TearDown();
    }
    void make(int N, int I, int O, const std::string& text = "")
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        psParams = TovixAlgCoreCommonConvMatrixParamsInit(psRoot, psConfig, "Conv", N, 48000.0f, I, O);
        ASSERT_NE(psParams, nullptr);
        psOla = TovixAlgCoreCommonConvOlaInit(psRoot, psRootProfiler, psConfig, psParams, "Conv", N, 48000.0f, I, O);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psOla, nullptr);
    }
    std::vector<std::vector<float>> run(const std::vector<std::vector<float>>& x)
    {
        return runFrames(x, psOla->iFrameshift, psOla->iNumOutputs,
                         [this](float** in, float** out) { TovixAlgCoreCommonConvOlaProcess(psOla, in, out); });
    }

    std::string folder;
    std::unique_ptr<ScopedSystemsPath> systems;
    tTovixAlgCoreCommonConvMatrixParams* psParams = nullptr;
    tTovixAlgCoreCommonConvOla* psOla = nullptr;
};

// SNR in dB of y against the reference delayed by d samples (over the part
// where both are defined).
double snrDb(const std::vector<float>& y, const std::vector<double>& ref, int d)
{
    double dSignal = 0.0, dError = 0.0;
    for (size_t n = static_cast<size_t>(d) + 4096; n < y.size(); ++n)
    {
        const double r = ref[n - d];
        dSignal += r * r;
        dError += (y[n] - r) * (y[n] - r);
    }
    return 10.0 * std::log10(dSignal / std::max(dError, 1e-300));
}

}  // namespace

// Measured once: the filterbank pair delays by F - N = N samples and
// reconstructs a unit impulse at 48.7 dB; a decaying 800-tap noise response
// comes out at 10.0 dB (a band-wise product with 50 % overlapping frames of
// 2N cannot hold what one frame of the response spreads into its
// neighbours).  The thresholds sit 1 dB below, and every other delay is far
// worse, so the delay is checked too.
TEST_F(ConvOlaTest, ApproximatesTheLinearConvolutionToTheMeasuredLevel)
{
    const int N = 64;
    make(N, 1, 1);
    const std::vector<float> x = noise(N * 300, 2);
    const struct
    {
        int taps;
        double minSnr;
    } cases[] = {{1, 47.7}, {800, 9.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.taps);
        std::vector<float> h = c.taps == 1 ? std::vector<float>{1.0f} : decayingResponse(c.taps, 1);
        ASSERT_EQ(TovixAlgCoreCommonConvMatrixParamsSetImpulseResponse(psParams, 0, 0, h.data(), c.taps), 0);
        ASSERT_EQ(TovixAlgCoreCommonConvOlaSetFilter(psOla, 0, 0), 0);
        TovixAlgCoreCommonConvOlaReset(psOla);
        const std::vector<float> y = run({x})[0];
        const std::vector<double> ref = referenceConvolution(x, h);
        const double dSnr = snrDb(y, ref, N);
        std::printf("Filterbank overlap-add, %d taps: SNR %.2f dB at delay %d\n", c.taps, dSnr, N);
        EXPECT_GT(dSnr, c.minSnr);
        EXPECT_LT(snrDb(y, ref, N - 16), c.minSnr);
        EXPECT_LT(snrDb(y, ref, N + 16), c.minSnr);
    }
}

// Gains: the output of a 2 x 1 matrix is the sum of both paths with their
// input, path and output gains; a silent path (zeros) has no useful
// partition.
TEST_F(ConvOlaTest, GainsAndSilentPaths)
{
    const int N = 64;
    make(N, 2, 1, "ConvImpRes1To0 = \"zeros.fir\"\r\nConvGainInput0 = -6.0206\r\nConvGainOutput0 = 6.0206\r\n"
                  "ConvGainInternal0To0 = -20\r\n");
    const tTovixAlgCoreCommonConvOlsCpuInput* psSilent = TovixAlgCoreFrameSwapCurrent(&psOla->psSwap[1]);
    ASSERT_NE(psSilent, nullptr);
    EXPECT_EQ(psSilent->ppbNonSparseIndicatorFilter[0][0], 0);
    const std::vector<float> x0 = noise(N * 100, 3), x1 = noise(N * 100, 4);
    const std::vector<float> y = run({x0, x1})[0];
    // Dirac on (0, 0): x0 * 0.5 * 0.1 * 2, delayed by N.
    std::vector<double> ref(x0.size());
    for (size_t n = 0; n < ref.size(); ++n)
        ref[n] = double(x0[n]) * psParams->pfGainFactorInput[0] * psParams->pfGainFactorOutput[0] *
                 psParams->ppfGainFactorInternal[0][0];
    EXPECT_GT(snrDb(y, ref, N), 47.0);
}
