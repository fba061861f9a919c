// Direct-form FIR matrix: against numpy.convolve (1e-6), the trimming of
// exact trailing zeros, the cap at init, in-place frames.

#include "core/common/conv_fir.h"
#include "core/common/conv_params.h"

#include <cmath>
#include <limits>

#include "conv_fixture.h"

namespace
{

// Every test builds a parameter store and an FIR engine on it with make(), hands over responses
// with set(), and checks filtered frames or the published tap count. A response travels in two
// steps: the store takes the samples, then the engine rebuilds that path from the store. The
// engine therefore depends on the store, and TearDown() frees it first. length() has to run one
// silent frame before it can read a count, so it also advances the engine.
class ConvFirTest : public ConvTest
{
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        folder = convTempFolder("conv_fir");
        writeFir(folder + "dirac.fir", {1.0f});
        writeFir(folder + "zeros.fir", {0.0f});
        systems = std::make_unique<ScopedSystemsPath>(folder);
    }
    void TearDown() override
    {
        // Still null when make() stopped at an assertion before the engine was created.
        if (psFir != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonConvFirFree(psFir), 0);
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
        psFir = TovixAlgCoreCommonConvFirInit(psRoot, psRootProfiler, psConfig, psParams, "Conv", N, 48000.0f, I, O);
        // Both inits have read the config by now; releasing it ahead of the last assertion keeps a
        // failed engine init from leaking it.
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psFir, nullptr);
    }
    void set(int i, int j, const std::vector<float>& h)
    {
        ASSERT_EQ(TovixAlgCoreCommonConvMatrixParamsSetImpulseResponse(psParams, i, j, h.data(), int(h.size())), 0);
        ASSERT_EQ(TovixAlgCoreCommonConvFirSetFilter(psFir, i, j), 0);
    }
    int length(int i, int j)
    {
        // The set published last is the one the next frame takes.
        Frames in(psFir->iNumInputs, psFir->iFrameshift), out(psFir->iNumOutputs, psFir->iFrameshift);
        TovixAlgCoreCommonConvFirProcess(psFir, in.ptr(), out.ptr());
        // Each input has its own swap, and the set inside it lists the lengths by output.
        return TovixAlgCoreFrameSwapCurrent(&psFir->psSwap[i])->piFilterLength[j];
    }

    std::string folder;
    std::unique_ptr<ScopedSystemsPath> systems;
    tTovixAlgCoreCommonConvMatrixParams* psParams = nullptr;
    tTovixAlgCoreCommonConvFir* psFir = nullptr;
};

}  // namespace

// Float32 sums of 8 partial sums against float64: within 1e-6 relative RMS.
// The store's gains are not applied by this engine.
TEST_F(ConvFirTest, MatchesNumpyConvolution)
{
    const int N = 64;
    // The reference below contains no gain, so a gain applied by the engine would show up as an
    // error far above the limit.
    make(N, 2, 2, "ConvGainInput0 = -6\r\nConvGainOutput1 = 6\r\n");
    // Indexed as h[input][output]. The lengths lie on both sides of the 64-sample frame, and the
    // single zero tap leaves output 1 with input 0 alone.
    const std::vector<std::vector<std::vector<float>>> h = {{decayingResponse(1000, 1), decayingResponse(37, 2)},
                                                             {decayingResponse(513, 3), {0.0f}}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            set(i, j, h[i][j]);
    // 3840 samples, several times the longest response of 1000 taps, so most of the run has every
    // tap working on real input.
    const int iLength = N * 60;
    const std::vector<std::vector<float>> x = {noise(iLength, 4), noise(iLength, 5)};
    const std::vector<std::vector<float>> y =
        runFrames(x, N, 2, [this](float** in, float** out) { TovixAlgCoreCommonConvFirProcess(psFir, in, out); });
    for (int j = 0; j < 2; ++j)
    {
        std::vector<double> ref(iLength, 0.0);
        for (int i = 0; i < 2; ++i)
        {
            const std::vector<double> r = referenceConvolution(x[i], h[i][j]);
            ASSERT_EQ(r.size(), size_t(iLength));
            for (int n = 0; n < iLength; ++n)
                ref[n] += r[n];
        }
        const double dError = relativeRms(y[j], ref);
        EXPECT_LT(dError, 1e-6) << "output " << j;
        std::printf("Direct-form FIR, output %d: relative RMS error %.3g\n", j, dError);
    }
}

// Only the leading non-zero taps are summed: exact zeros at the end are
// dropped, a NaN stops the trimming, an all-zero response sums nothing.
TEST_F(ConvFirTest, TrailingZerosAreNotSummed)
{
    make(16, 1, 1);
    std::vector<float> h = decayingResponse(700, 6);
    std::fill(h.begin() + 400, h.end(), 0.0f);
    set(0, 0, h);
    EXPECT_EQ(length(0, 0), 400);
    // NaN compares unequal to zero, so the scan from the end stops at index 550 and the length is
    // 551. The zeros from 400 to 549 lie before it and stay in.
    h[550] = std::numeric_limits<float>::quiet_NaN();
    set(0, 0, h);
    EXPECT_EQ(length(0, 0), 551);
    set(0, 0, std::vector<float>(300, 0.0f));
    EXPECT_EQ(length(0, 0), 0);
    const float pf[] = {0.0f, 0.0f, 2.0f, 0.0f};
    // The last non-zero tap is at index 2, which gives 3. With a count of 2 only the leading zeros
    // are looked at, which gives 0.
    EXPECT_EQ(TovixAlgCoreCommonConvTrimmedLength(pf, 4), 3);
    EXPECT_EQ(TovixAlgCoreCommonConvTrimmedLength(pf, 2), 0);
}

// The rings keep the cap at init: a later, larger cap of the store does not
// lengthen the paths; a cap below the frame still filters correctly.
TEST_F(ConvFirTest, CapAtInitAndShortRings)
{
    const int N = 64;
    make(N, 1, 1, "ConvMaxFilterLength = 10\r\n");
    EXPECT_EQ(psFir->iMaxLength, 10);
    // With the store's cap now above the 50 taps set below, only the engine's own limit of 10 can
    // still shorten the path.
    psParams->iMaxFilterLength = 100;
    const std::vector<float> h = decayingResponse(50, 7);
    set(0, 0, h);
    EXPECT_EQ(length(0, 0), 10);
    // length() has already run a frame, while the reference starts from silence at sample 0.
    TovixAlgCoreCommonConvFirReset(psFir);
    const std::vector<float> x = noise(N * 10, 8);
    const std::vector<float> y =
        runFrames({x}, N, 1, [this](float** in, float** out) { TovixAlgCoreCommonConvFirProcess(psFir, in, out); })[0];
    // The cap cuts the response: the reference uses its first 10 taps unchanged.
    EXPECT_LT(relativeRms(y, referenceConvolution(x, std::vector<float>(h.begin(), h.begin() + 10))), 1e-6);
}

TEST_F(ConvFirTest, InPlaceEqualsSeparateFrames)
{
    const int N = 32;
    make(N, 2, 2);
    set(0, 0, decayingResponse(100, 9));
    set(1, 0, decayingResponse(80, 10));
    set(0, 1, decayingResponse(60, 11));
    // No set() call reaches this engine, so its init has to pick up the three responses already in
    // the store.
    tTovixAlgCoreCommonConvFir* psSecond = TovixAlgCoreCommonConvFirInit(psRoot, nullptr, nullptr, psParams, "Conv",
                                                                         N, 48000.0f, 2, 2);
    ASSERT_NE(psSecond, nullptr);
    Frames a(2, N), b(2, N), out(2, N);
    for (int f = 0; f < 12; ++f)
    {
        for (int c = 0; c < 2; ++c)
        {
            // Input 0 uses seeds 20 to 31 and input 1 seeds 40 to 51, so no frame repeats.
            const std::vector<float> x = noise(N, 20 * (c + 1) + f);
            std::copy(x.begin(), x.end(), a.data[c].begin());
            std::copy(x.begin(), x.end(), b.data[c].begin());
        }
        TovixAlgCoreCommonConvFirProcess(psFir, a.ptr(), out.ptr());
        TovixAlgCoreCommonConvFirProcess(psSecond, b.ptr(), b.ptr());
        // Compared without tolerance: writing over the input must not change a single sample.
        // Since b now holds output, both inputs are refilled for each frame.
        ASSERT_EQ(out.data, b.data) << "frame " << f;
    }
    // Freed here because TearDown() knows only psFir and then frees the store both engines share.
    EXPECT_EQ(TovixAlgCoreCommonConvFirFree(psSecond), 0);
}
