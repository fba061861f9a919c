// Per-channel FIR module: the unit impulse without configuration, numpy
// reference, in-place frames, coefficient files at run time (a shorter file
// clears the rest of the row; a failed read keeps the coefficients), and
// the order held within the taps.

#include "core/common/fir_convolution.h"

#include <cmath>

#include "conv_fixture.h"
#include "core/runtime/message.h"
#include "test_support.h"

namespace
{

class FirConvolutionTest : public ConvTest
{
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        folder = convTempFolder("fir_convolution");
    }
    void TearDown() override
    {
        if (psFir != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonFirConvolutionFree(psFir), 0);
        }
        ConvTest::TearDown();
    }
    void make(int N, int iChannels, int iTaps, const std::string& text = "")
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        psFir = TovixAlgCoreCommonFirConvolutionInit(psRoot, psRootProfiler, psConfig, "Strip", N, 48000.0f,
                                                     iChannels, iTaps);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psFir, nullptr);
    }
    std::vector<std::vector<float>> run(const std::vector<std::vector<float>>& x)
    {
        return runFrames(x, psFir->iFrameshift, psFir->iNumChannels, [this](float** in, float** out) {
            TovixAlgCoreCommonFirConvolutionProcess(psFir, in, out);
        });
    }

    std::string folder;
    tTovixAlgCoreCommonFirConvolution* psFir = nullptr;
};

}  // namespace

TEST_F(FirConvolutionTest, WithoutConfigurationOutputEqualsInput)
{
    make(64, 2, 100);
    EXPECT_EQ(psFir->iFilterOrder, 100);
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionGetNumTapsRead(psFir, 1), 1);
    EXPECT_EQ(std::string(psFir->ppcFileNames[0]), "dirac");
    const std::vector<std::vector<float>> x = {noise(64 * 5, 1), noise(64 * 5, 2)};
    EXPECT_EQ(run(x), x);
}

// A file of 90 coefficients, then one of 7: the second filter alone, as
// numpy gives it (1e-6 relative RMS in float32 against float64).
TEST_F(FirConvolutionTest, LoadedFilesMatchNumpyAndAShorterFileClearsTheRest)
{
    make(32, 1, 100);
    const std::vector<float> hLong = decayingResponse(90, 3), hShort = decayingResponse(7, 4);
    writeFir(folder + "long.fir", hLong);
    writeFir(folder + "short.fir", hShort);
    const std::vector<float> x = noise(32 * 40, 5);
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionLoadFile(psFir, (folder + "long.fir").c_str(), 0), 90);
    TovixAlgCoreCommonFirConvolutionReset(psFir);
    EXPECT_LT(relativeRms(run({x})[0], referenceConvolution(x, hLong)), 1e-6);
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionLoadFile(psFir, (folder + "short.fir").c_str(), 0), 7);
    TovixAlgCoreCommonFirConvolutionReset(psFir);
    EXPECT_LT(relativeRms(run({x})[0], referenceConvolution(x, hShort)), 1e-6);
    EXPECT_EQ(std::string(psFir->ppcFileNames[0]), folder + "short.fir");
}

// A failed read stores its negative result and keeps the coefficients and
// the name.
TEST_F(FirConvolutionTest, FailedReadKeepsTheFilter)
{
    make(16, 1, 20);
    const std::vector<float> h = {0.5f, 0.25f};
    writeFir(folder + "good.fir", h);
    writeFileBytes(folder + "negative.fir", littleEndian32(0xFFFFFFFFu));
    writeFileBytes(folder + "short.fir", littleEndian32(4) + littleEndian32(0));
    ASSERT_EQ(TovixAlgCoreCommonFirConvolutionLoadFile(psFir, (folder + "good.fir").c_str(), 0), 2);
    const struct
    {
        const char* file;
        int result;
    } cases[] = {{"missing.fir", -1}, {"negative.fir", -2}, {"short.fir", -3}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(TovixAlgCoreCommonFirConvolutionLoadFile(psFir, (folder + c.file).c_str(), 0), c.result) << c.file;
        EXPECT_EQ(TovixAlgCoreCommonFirConvolutionGetNumTapsRead(psFir, 0), c.result);
        EXPECT_EQ(std::string(psFir->ppcFileNames[0]), folder + "good.fir");
    }
    const std::vector<float> x = noise(16 * 10, 6);
    EXPECT_LT(relativeRms(run({x})[0], referenceConvolution(x, h)), 1e-6);
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionLoadFile(psFir, (folder + "good.fir").c_str(), 1), -1);
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionGetNumTapsRead(psFir, 1), -1);
}

// Keys under the owner's prefix; an order above the taps would index past
// the rings: it is held at the taps with a message.
TEST_F(FirConvolutionTest, ConfigurationAndOrderWithinTheTaps)
{
    writeFir(folder + "three.fir", {1.0f, -1.0f, 0.5f});
    MessageCapture capture;
    make(16, 2, 100,
         "StripFirConvolutionNumFilterTaps = 50\r\nStripFirConvolutionNumFilterOrder = 80\r\n"
         "StripFirConvolutionCommonPath = \"" + folder + "\"\r\nStripFirConvolutionImpResFileName_1 = \"three.fir\"\r\n");
    EXPECT_TRUE(capture.contains("filter order 80", TOVIX_MESSAGE_WARNING)) << capture.dump();
    EXPECT_EQ(psFir->iNumFilterTaps, 50);
    EXPECT_EQ(psFir->iFilterOrder, 50);
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionGetNumTapsRead(psFir, 0), 1);
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionGetNumTapsRead(psFir, 1), 3);
    const std::vector<std::vector<float>> x = {noise(16 * 8, 7), noise(16 * 8, 8)};
    const std::vector<std::vector<float>> y = run(x);
    EXPECT_EQ(y[0], x[0]);
    EXPECT_LT(relativeRms(y[1], referenceConvolution(x[1], {1.0f, -1.0f, 0.5f})), 1e-6);
}

TEST_F(FirConvolutionTest, InPlaceEqualsSeparateFrames)
{
    make(32, 1, 100);
    writeFir(folder + "h.fir", decayingResponse(60, 9));
    ASSERT_EQ(TovixAlgCoreCommonFirConvolutionLoadFile(psFir, (folder + "h.fir").c_str(), 0), 60);
    tTovixAlgCoreCommonFirConvolution* psSecond =
        TovixAlgCoreCommonFirConvolutionInit(psRoot, nullptr, nullptr, "", 32, 48000.0f, 1, 100);
    ASSERT_NE(psSecond, nullptr);
    ASSERT_EQ(TovixAlgCoreCommonFirConvolutionLoadFile(psSecond, (folder + "h.fir").c_str(), 0), 60);
    Frames a(1, 32), b(1, 32), out(1, 32);
    for (int f = 0; f < 10; ++f)
    {
        const std::vector<float> x = noise(32, 30 + f);
        std::copy(x.begin(), x.end(), a.data[0].begin());
        std::copy(x.begin(), x.end(), b.data[0].begin());
        TovixAlgCoreCommonFirConvolutionProcess(psFir, a.ptr(), out.ptr());
        TovixAlgCoreCommonFirConvolutionProcess(psSecond, b.ptr(), b.ptr());
        ASSERT_EQ(out.data[0], b.data[0]) << f;
    }
    EXPECT_EQ(TovixAlgCoreCommonFirConvolutionFree(psSecond), 0);
}

// The order changed between frames (as the tab does while the filter runs):
// from the next frame on, once the ring holds that many new samples, the
// output is the convolution with the first `order` coefficients (double
// reference, float sums of at most 8 terms: 1e-5).  Orders are clamped to
// 1 .. taps; growing past the published set's length must not read beyond it.
TEST_F(FirConvolutionTest, OrderChangesApplyFromTheNextFrame)
{
    const int N = 16;
    make(N, 1, 8);
    const std::vector<float> h = {0.5f, -0.25f, 0.125f, 0.75f, -0.5f, 0.3f, 0.2f, -0.1f};
    const std::string file = folder + "/h8.fir";
    writeFir(file, h);
    ASSERT_EQ(TovixAlgCoreCommonFirConvolutionLoadFile(psFir, file.c_str(), 0), 8);
    const std::vector<float> x = noise(N * 12, 5);
    const struct
    {
        int iFrame;     // first frame with the new order
        int iRequest;   // asked for
        int iExpected;  // in use
    } changes[] = {{0, 8, 8}, {3, 3, 3}, {6, 20, 8}, {9, 0, 1}};
    std::vector<float> frame(N), out(N);
    int iChange = 0, iOrder = 8, iSince = 0;
    for (int f = 0; f < 12; ++f)
    {
        if (iChange < 4 && changes[iChange].iFrame == f)
        {
            EXPECT_EQ(TovixAlgCoreCommonFirConvolutionSetFilterOrder(psFir, changes[iChange].iRequest),
                      changes[iChange].iExpected);
            iOrder = changes[iChange].iExpected;
            EXPECT_EQ(psFir->iFilterOrder, iOrder);
            iSince = 0;
            ++iChange;
        }
        std::copy(x.begin() + f * N, x.begin() + (f + 1) * N, frame.begin());
        float* pIn = frame.data();
        float* pOut = out.data();
        TovixAlgCoreCommonFirConvolutionProcess(psFir, &pIn, &pOut);
        for (int n = 0; n < N; ++n, ++iSince)
        {
            if (iSince < iOrder - 1)
                continue;  // the ring still holds samples from before the change
            const int t = f * N + n;
            double ref = 0.0;
            for (int k = 0; k < iOrder && t - k >= 0; ++k)
                ref += double(h[size_t(k)]) * x[size_t(t - k)];
            EXPECT_NEAR(out[size_t(n)], ref, 1e-5) << "frame " << f << " sample " << n << " order " << iOrder;
        }
    }
}
