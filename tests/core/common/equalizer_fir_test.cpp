// FIR equaliser: defaults, the three designs (Levinson coefficients against
// scipy.linalg.solve_toeplitz, symmetric and minimum-phase taps, a flat
// equalised magnitude for a resonant response), target files, apply and
// save.

#include "core/common/equalizer_fir.h"

#include <cmath>

#include "conv_fixture.h"
#include "core/runtime/message.h"
#include "test_support.h"

namespace core_common_equalizer_fir_test {

namespace
{

const float kFs = 16000.0f;

class EqualizerFirTest : public ConvTest
{
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        folder = convTempFolder("equalizer_fir");
        writeFir(folder + "dirac.fir", {1.0f});
        systems = std::make_unique<ScopedSystemsPath>(folder);
    }
    void TearDown() override
    {
        if (psEq != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonEqualizerFirFree(psEq), 0);
        }
        systems.reset();
        ConvTest::TearDown();
    }
    void make(const std::string& text = "")
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        psEq = TovixAlgCoreCommonEqualizerFirInit(psRoot, psRootProfiler, psConfig, "", "", "Out", 64, kFs, 2);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psEq, nullptr);
    }
    std::vector<float> taps() const
    {
        return std::vector<float>(psEq->pfLpc, psEq->pfLpc + psEq->iFilterLength);
    }

    std::string folder;
    std::unique_ptr<ScopedSystemsPath> systems;
    tTovixAlgCoreCommonEqualizerFir* psEq = nullptr;
};

// Impulse response of a resonance (two poles at radius 0.9 and 1 kHz),
// 255 taps: an all-pole response whose inverse is a three-tap FIR.
std::vector<float> resonance()
{
    const double r = 0.9, theta = 2.0 * 3.14159265358979 * 1000.0 / kFs;
    std::vector<float> x(255);
    double y1 = 0.0, y2 = 0.0;
    for (int n = 0; n < 255; ++n)
    {
        const double y = (n == 0 ? 1.0 : 0.0) + 2.0 * r * std::cos(theta) * y1 - r * r * y2;
        x[n] = static_cast<float>(y);
        y2 = y1;
        y1 = y;
    }
    return x;
}

}  // namespace

TEST_F(EqualizerFirTest, Defaults)
{
    make();
    EXPECT_EQ(psEq->iFftOrder, 32768);
    EXPECT_EQ(psEq->iMaxFilterLength, 256);
    EXPECT_EQ(psEq->iTargetFilterLength, 64);
    EXPECT_EQ(psEq->iDesignMethod, TOVIX_EQ_FIR_LINEAR_PHASE_LPC);
    EXPECT_EQ(psEq->iFilterLength, 0);
    const double dBins = 16385.0;
    EXPECT_NEAR(psEq->fSmoothLower, 1.0 - std::pow(10.0, -100.0 / 20.0 * (kFs / 2.0) / (1000.0 * dBins)), 1e-7);
    EXPECT_NEAR(psEq->fSmoothUpper, 1.0 - std::pow(10.0, -20.0 / 20.0 * (kFs / 2.0) / (1000.0 * dBins)), 1e-7);
    ASSERT_NE(psEq->psConv, nullptr);
    EXPECT_EQ(psEq->psConv->psParams->iMaxFilterLength, 256);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(psEq->psConv->psMemManagement), "Conv");
}

// Without a response and a target the correction is flat: method 1 gives
// the unit impulse with gain 1; method 0 of 64 taps gives 63 symmetric taps
// (the unit impulse in the middle); method 2 gives 63 taps.
TEST_F(EqualizerFirTest, FlatCorrection)
{
    make("OutEqualizerUseTargetSpectrum = 0\r\n");
    psEq->iDesignMethod = TOVIX_EQ_FIR_MINIMUM_PHASE_LPC;
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirDesign(psEq, 64), 0);
    std::vector<float> h = taps();
    ASSERT_EQ(h.size(), 64u);
    EXPECT_NEAR(h[0], 1.0f, 1e-6);
    for (size_t i = 1; i < h.size(); ++i)
        EXPECT_NEAR(h[i], 0.0f, 1e-6) << i;
    EXPECT_NEAR(psEq->fFilterGain, 1.0f, 1e-6);

    psEq->iDesignMethod = TOVIX_EQ_FIR_LINEAR_PHASE_LPC;
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirDesign(psEq, 64), 0);
    h = taps();
    ASSERT_EQ(h.size(), 63u);
    for (size_t i = 0; i < h.size(); ++i)
        EXPECT_NEAR(h[i], i == 31 ? 1.0f : 0.0f, 1e-6) << i;

    psEq->iDesignMethod = TOVIX_EQ_FIR_DIRECT_INVERSION;
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirDesign(psEq, 64), 0);
    h = taps();
    ASSERT_EQ(h.size(), 63u);
    // A flat inverse is a unit impulse in the middle (the window is 1 there).
    EXPECT_NEAR(h[31], 1.0f, 1e-5);
    EXPECT_NEAR(h[30], 0.0f, 1e-5);
}

// The predictor of the minimum-phase design solves the normal equations of
// its own autocorrelation: against scipy.linalg.solve_toeplitz within 1e-4.
TEST_F(EqualizerFirTest, LevinsonCoefficientsMatchSolveToeplitz)
{
    make("OutEqualizerUseTargetSpectrum = 0\r\n");
    writeFir(folder + "room.fir", resonance());
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirLoadIrToInvert(psEq, (folder + "room.fir").c_str()), 0);
    psEq->iDesignMethod = TOVIX_EQ_FIR_MINIMUM_PHASE_LPC;
    for (int L : {8, 32, 64})
    {
        ASSERT_EQ(TovixAlgCoreCommonEqualizerFirDesign(psEq, L), 0);
        const int d = psEq->iNumPredictor;
        ASSERT_EQ(d, L - 1);
        const std::vector<double> r(psEq->pfAcf, psEq->pfAcf + d + 1);
        const std::vector<double> c = runReference("toeplitz", r, {double(d)});
        ASSERT_EQ(c.size(), size_t(d));
        double dMax = 0.0, dScale = 1.0;
        for (int k = 0; k < d; ++k)
        {
            dMax = std::max(dMax, std::fabs(c[k] - psEq->pfPredictor[k]));
            dScale = std::max(dScale, std::fabs(c[k]));
        }
        EXPECT_LT(dMax, 1e-4 * dScale) << L;
        // Every coefficient enters the filter: h = [1, -c].
        EXPECT_EQ(psEq->pfLpc[0], psEq->fFilterGain);
        EXPECT_FLOAT_EQ(psEq->pfLpc[d], -psEq->pfPredictor[d - 1] * psEq->fFilterGain);
    }
}

// Method 0: exactly symmetric taps; method 1: minimum phase (every root of
// the taps' polynomial inside the unit circle).
TEST_F(EqualizerFirTest, LinearPhaseIsSymmetricAndMinimumPhaseHasItsRootsInside)
{
    make("OutEqualizerUseTargetSpectrum = 0\r\n");
    writeFir(folder + "room.fir", resonance());
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirLoadIrToInvert(psEq, (folder + "room.fir").c_str()), 0);
    for (bool bSmooth : {false, true})
    {
        psEq->bSmoothFrequencyResponse = bSmooth ? 1 : 0;
        psEq->iDesignMethod = TOVIX_EQ_FIR_LINEAR_PHASE_LPC;
        ASSERT_EQ(TovixAlgCoreCommonEqualizerFirDesign(psEq, 64), 0);
        const std::vector<float> h = taps();
        ASSERT_EQ(h.size(), 63u);
        for (size_t i = 0; i < h.size(); ++i)
            ASSERT_EQ(h[i], h[h.size() - 1 - i]) << i;
        psEq->iDesignMethod = TOVIX_EQ_FIR_MINIMUM_PHASE_LPC;
        ASSERT_EQ(TovixAlgCoreCommonEqualizerFirDesign(psEq, 64), 0);
        const std::vector<float> hMin = taps();
        const std::vector<double> root = runReference("maxroot", std::vector<double>(hMin.begin(), hMin.end()), {});
        ASSERT_EQ(root.size(), 1u);
        EXPECT_LT(root[0], 1.0) << "smoothing " << bSmooth;
    }
}

// For the resonant response (smoothing off) every method equalises the
// magnitude to within +-1 dB of its mean over 100 Hz .. 0.45 fs, evaluated
// by numpy on the taps and the response.
TEST_F(EqualizerFirTest, EqualisedMagnitudeIsFlatForEveryMethod)
{
    make("OutEqualizerUseTargetSpectrum = 0\r\nOutEqualizerSmoothFrequencyResponse = 0\r\n");
    const std::vector<float> x = resonance();
    writeFir(folder + "room.fir", x);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirLoadIrToInvert(psEq, (folder + "room.fir").c_str()), 0);
    for (int m : {0, 1, 2})
    {
        psEq->iDesignMethod = m;
        ASSERT_EQ(TovixAlgCoreCommonEqualizerFirDesign(psEq, 255), 0);
        const std::vector<float> h = taps();
        std::vector<double> input(h.begin(), h.end());
        input.insert(input.end(), x.begin(), x.end());
        const std::vector<double> level =
            runReference("eqflat", input, {double(h.size()), kFs, 100.0, 0.45 * kFs});
        ASSERT_EQ(level.size(), 3u);
        std::printf("Method %d, %zu taps: |H X| from %.3f to %.3f dB, mean %.3f dB\n", m, h.size(), level[0],
                    level[1], level[2]);
        EXPECT_LE(level[1] - level[2], 1.0) << m;
        EXPECT_LE(level[2] - level[0], 1.0) << m;
        // With the power equalised the level is about 0 dB.
        EXPECT_LT(std::fabs(level[2]), 1.0) << m;
    }
}

// Target points in INI syntax: a lower bound of "-inf" is 0 at its point
// and rises linearly towards the neighbouring points; bad values are
// reported and skipped.
TEST_F(EqualizerFirTest, TargetSpectrumFile)
{
    make();
    const std::string file = folder + "target.ini";
    writeFileBytes(file, "Freq0 = 0\r\nMin0 = -6\r\nMax0 = 6\r\nFreq1 = 1000\r\nMin1 = -6\r\nMax1 = 6\r\n"
                         "Freq2 = 2000\r\nMin2 = -inf\r\nMax2 = 0\r\nFreq3 = 3000\r\nMin3 = 0\r\nMax3 = 0\r\n"
                         "Freq4 = 4000\r\nMin4 = loud\r\n");
    MessageCapture capture;
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirLoadTargetSpectrum(psEq, file.c_str()), 0);
    EXPECT_TRUE(capture.contains("Min4", TOVIX_MESSAGE_WARNING)) << capture.dump();
    const double dBinHz = kFs / psEq->iFftOrder;
    auto bin = [dBinHz](double f) { return static_cast<int>(std::floor(f / dBinHz)); };
    const float* pfMin = psEq->pfTargetMin;
    const float* pfMax = psEq->pfTargetMax;
    const float fHalf = std::pow(10.0f, -6.0f / 20.0f);
    EXPECT_NEAR(pfMin[bin(500)], fHalf, 1e-6);
    EXPECT_NEAR(pfMax[bin(500)], 1.0f / fHalf, 1e-5);
    EXPECT_NEAR(pfMin[bin(2000)], 0.0f, 1e-7);
    EXPECT_NEAR(pfMin[bin(1500)], 0.5f * fHalf, 1e-3);
    EXPECT_NEAR(pfMin[bin(2500)], 0.5f, 1e-3);
    EXPECT_NEAR(pfMax[bin(2500)], 1.0f, 1e-6);
    // Point 4 keeps point 3's lower bound and the band runs on to fs / 2.
    EXPECT_NEAR(pfMin[bin(7000)], 1.0f, 1e-6);
    EXPECT_NEAR(pfMin[psEq->iFftOrder / 2], 1.0f, 1e-6);

    writeFileBytes(file, "Freq0 = 100\r\nMin0 = 0\r\nFreq1 = 50\r\nMin1 = 0\r\n");
    MessageCapture second;
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirLoadTargetSpectrum(psEq, file.c_str()), 0);
    EXPECT_TRUE(second.contains("Freq1", TOVIX_MESSAGE_WARNING)) << second.dump();
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirLoadTargetSpectrum(psEq, (folder + "none.ini").c_str()), -1);
}

// Apply hands the taps to the selector; Save writes them as a ".fir" file
// that the store reads back; without a design both refuse with a message.
TEST_F(EqualizerFirTest, ApplyAndSave)
{
    make("OutEqualizerUseTargetSpectrum = 0\r\n");
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirApply(psEq, 0), -1);
    EXPECT_EQ(TovixAlgCoreCommonEqualizerFirSaveFilter(psEq, (folder + "eq.fir").c_str()), -1);
    EXPECT_EQ(capture.count("no designed filter", TOVIX_MESSAGE_WARNING), 2);
    writeFir(folder + "room.fir", resonance());
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirLoadIrToInvert(psEq, (folder + "room.fir").c_str()), 0);
    psEq->iDesignMethod = TOVIX_EQ_FIR_MINIMUM_PHASE_LPC;
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirDesign(psEq, 300), 0);
    EXPECT_EQ(psEq->iFilterLength, 256);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirApply(psEq, 1), 0);
    EXPECT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponseLength(psEq->psConv, 1), 256);
    EXPECT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponse(psEq->psConv, 1)[2], psEq->pfLpc[2]);
    ASSERT_EQ(TovixAlgCoreCommonEqualizerFirSaveFilter(psEq, (folder + "eq.fir").c_str()), 0);
    ASSERT_EQ(TovixAlgCoreCommonConvDiagLoadImpulseResponse(psEq->psConv, 0, (folder + "eq.fir").c_str()), 0);
    EXPECT_EQ(TovixAlgCoreCommonConvDiagGetImpulseResponseLength(psEq->psConv, 0), 256);
    // The processing path filters with the applied taps.
    const std::vector<float> x = noise(64 * 20, 3);
    const std::vector<std::vector<float>> y = runFrames({x, x}, 64, 2, [this](float** in, float** out) {
        TovixAlgCoreCommonEqualizerFirProcess(psEq, in, out);
    });
    EXPECT_LT(relativeRms(y[1], referenceConvolution(x, taps())), 1e-5);
}

}  // namespace core_common_equalizer_fir_test
