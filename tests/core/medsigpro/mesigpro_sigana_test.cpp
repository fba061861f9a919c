// ME signal analysis: the flat-top windows against scipy, the spectrum
// analyser's PSD, floor and amplitude against closed forms, scipy's Welch
// estimate and a numpy model, its bounds, and the autotune's timing and
// corrections through the real pre-processing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/mesigpro.h"
#include "core/medsigpro/mesigpro_sigana.h"
#include "core/pal/pal_window.h"
#include "core/runtime/message.h"
#include "medsigpro_fixture.h"
#include "mesigpro_analysis_support.h"

namespace mesigpro_sigana_tests
{

typedef tTovixAlgCoreMedsigproMesigproSigana tSigana;
typedef tTovixAlgCoreMedsigproMesigproSiganaSpec tSpec;
typedef tTovixAlgCoreMedsigproMesigproSiganaTdana tTdana;

double db(double x)
{
    return 10.0 * std::log10(x);
}

class MesigproSiganaTest : public CoreRootTest
{
protected:
    tSigana* init(int F, float fs, int iNumMe, int N)
    {
        return TovixAlgCoreMedsigproMesigproSiganaInit(psRoot, psRootProfiler, F, fs, iNumMe, 0, N, N / 2 + 1);
    }
    // Runs the analysis over x (one row per channel), frame by frame; calls
    // after(frame) after each frame.
    template <typename After>
    void run(tSigana* ps, const std::vector<std::vector<float>>& x, int F, After after)
    {
        const int C = int(x.size());
        Rows in(C, F);
        const int iFrames = int(x[0].size()) / F;
        for (int f = 0; f < iFrames; ++f)
        {
            for (int c = 0; c < C; ++c)
                for (int n = 0; n < F; ++n)
                    in.data[c][n] = x[c][size_t(f * F + n)];
            TovixAlgCoreMedsigproMesigproSiganaProcess(ps, in.rows(), nullptr, nullptr, nullptr);
            after(f);
        }
    }
};

// Both flat-top windows equal scipy's general_cosine (periodic) within 1e-6,
// with the equivalent noise bandwidths 3.7702 and 4.5386 bins.
TEST_F(MesigproSiganaTest, FlatTopWindowsEqualScipysGeneralCosine)
{
    const int n5 = 32768, n7 = 262144;
    std::vector<float> w(n5 + n7);
    TovixPalSet1DFloatToFlatTopWindow5(w.data(), n5);
    TovixPalSet1DFloatToFlatTopWindow(w.data() + n5, n7);
    writeFloats(m_folder + "windows.bin", w);
    const std::string r = runAnalysisReference(m_folder, "windows " + m_folder + "windows.bin 32768 262144");
    double d5 = 1, d7 = 1, e5 = 0, e7 = 0;
    ASSERT_EQ(std::sscanf(r.c_str(), "%lf %lf %lf %lf", &d5, &d7, &e5, &e7), 4) << r;
    std::printf("max |w - general_cosine|: %.2e (5-term), %.2e (7-term); ENBW %.5f, %.5f bins\n", d5, d7, e5, e7);
    EXPECT_LT(d5, 1e-6);
    EXPECT_LT(d7, 1e-6);
    EXPECT_NEAR(e5, 3.7702, 5e-5);
    EXPECT_NEAR(e7, 4.5386, 5e-5);

    // The analysis puts the 5-term window into its filterbank and gives its
    // sums to the spectrum analyser.
    tSigana* ps = init(64, 22050.0f, 1, 32768);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psFbAna, nullptr);
    for (int i = 0; i < n5; i += 97)
        ASSERT_EQ(ps->psFbAna->pfWindow[i], w[size_t(i)]) << i;
    EXPECT_NEAR(ps->psSpec->fEnbwBins, 3.7702, 5e-4);
    EXPECT_EQ(ps->iNumBins, 16385);
    EXPECT_TRUE(ps->bSigselToFftEnabled && ps->bSigselToSpecEnabled && ps->bFbAnaEnabled && ps->bSpecEnabled &&
                ps->bTdAnalysisEnabled);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaFree(ps), 0);
}

// White noise of sigma: the smoothed one-sided PSD is 2 sigma^2 / fs within
// 0.3 dB, and the noise floor at the signal subband lies within 0.5 dB of
// scipy's Welch estimate with a flat-top window of the same length.
TEST_F(MesigproSiganaTest, WhiteNoisePsdAndFloorAgreeWithTheoryAndWelch)
{
    const int F = 64, N = 1024;
    const float fs = 1000.0f, sigma = 0.3f;
    tSigana* ps = init(F, fs, 1, N);
    ASSERT_NE(ps, nullptr);
    const int iFrames = 3000;
    std::vector<std::vector<float>> x(1, std::vector<float>(size_t(iFrames * F)));
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0.0f, sigma);
    for (auto& v : x[0])
        v = noise(rng);
    double dPsd = 0.0, dFloor = 0.0;
    int iCount = 0;
    const int W = ps->psSpec->iNumSubbandsBW;
    run(ps, x, F, [&](int f) {
        if (f < 500 || f % 8 != 0)
            return;
        for (int k = 0; k < W; ++k)
            dPsd += ps->psSpec->ppfSmoothed[0][k];
        dFloor += ps->psSpec->pfEstLod[0];
        ++iCount;
    });
    dPsd /= double(iCount) * W;
    dFloor /= iCount;
    const double dTheory = 2.0 * sigma * sigma / fs;
    writeFloats(m_folder + "noise.bin", x[0]);
    const std::string r = runAnalysisReference(
        m_folder, "welch " + m_folder + "noise.bin " + std::to_string(x[0].size()) + " 1000 1024");
    double dWelch = 0.0;
    ASSERT_EQ(std::sscanf(r.c_str(), "%lf", &dWelch), 1) << r;
    std::printf("PSD %.4e (theory %.4e, %+.3f dB), floor %.4e (Welch %.4e, %+.3f dB)\n", dPsd, dTheory,
                db(dPsd / dTheory), dFloor, dWelch, db(dFloor / dWelch));
    EXPECT_LT(std::fabs(db(dPsd / dTheory)), 0.3);
    EXPECT_LT(std::fabs(db(dFloor / dWelch)), 0.5);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaFree(ps), 0);
}

// A sine centred in the signal bin (and one 0.3 bins off) gives its peak
// amplitude A within 0.1 dB: sqrt(2 PSD ENBW_Hz).
TEST_F(MesigproSiganaTest, SineAmplitudeIsItsPeakAmplitude)
{
    struct Case
    {
        float fs;
        int N;
        float fOffsetBins;
    };
    const Case cases[] = {{22050.0f, 32768, 0.0f}, {48000.0f, 65536, 0.0f}, {22050.0f, 32768, 0.3f},
                          {48000.0f, 65536, -0.3f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fs);
        const int F = 512;
        tSigana* ps = init(F, c.fs, 1, c.N);
        ASSERT_NE(ps, nullptr);
        const double A = 0.7, f0 = (50.0 + c.fOffsetBins) * c.fs / c.N;
        const int iFrames = 2 * c.N / F + int(5.0 * c.fs / F);
        std::vector<std::vector<float>> x(1, std::vector<float>(size_t(iFrames) * F));
        for (size_t i = 0; i < x[0].size(); ++i)
            x[0][i] = float(A * std::sin(2.0 * M_PI * f0 * double(i) / c.fs + 0.4));
        run(ps, x, F, [](int) {});
        const double dA = ps->pfAmplitudeValues[0];
        std::printf("fs %.0f N %d offset %.1f bins: amplitude %.6f of %.1f (%+.4f dB)\n", c.fs, c.N, c.fOffsetBins, dA,
                    A, 20.0 * std::log10(dA / A));
        EXPECT_LT(std::fabs(20.0 * std::log10(dA / A)), 0.1);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaFree(ps), 0);
    }
}

// The floor across the band equals a float64 model within 1e-5; a one-bin
// peak 20 times (more than fThNoiseToSig = 10 times) above a flat spectrum
// raises it by less than 25 %, where without the threshold rule it would
// almost triple.
TEST_F(MesigproSiganaTest, NoiseFloorIgnoresNarrowPeaks)
{
    const int N = 1024, B = N / 2 + 1;
    const float fs = 1000.0f;
    for (const double dThr : {10.0, 1e12})
    {
        writeConfigFile("medsigpro_mesigpro.ini", "SiganaSpecfThNoiseToSig = " + std::to_string(dThr) + "\n");
        tSpec* ps = TovixAlgCoreMedsigproMesigproSiganaSpecInit(psRoot, psRootProfiler, "SiganaSpec", 64, fs, 1, N, B,
                                                                float(N), float(N));
        ASSERT_NE(ps, nullptr);
        const int W = ps->iNumSubbandsBW, iPeak = 70;
        TestRows<tTovixAlgCoreComplex> spec(1, B);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(0.8f, 1.2f);
        for (int k = 0; k < B; ++k)
            spec.data[0][size_t(k)].re = u(rng);
        const int iBin = ps->piCenterSubband[0] - W / 2 + iPeak;
        spec.data[0][size_t(iBin)].re = std::sqrt(20.0f);
        float fOut = 0.0f;
        TovixAlgCoreMedsigproMesigproSiganaSpecProcess(ps, spec.ptr(), &fOut);
        // The first frames copy the PSD: floor of this frame's spectrum.
        std::vector<float> v(ps->ppfSmoothed[0], ps->ppfSmoothed[0] + W);
        v.insert(v.end(), ps->ppfSmoothedNoise[0], ps->ppfSmoothedNoise[0] + W);
        writeFloats(m_folder + "floor.bin", v);
        char pcArgs[256];
        std::snprintf(pcArgs, sizeof(pcArgs), "floor %sfloor.bin %d %d %g %g %g", m_folder.c_str(), W,
                      int(ps->iSubbandCarrier), dThr, double(ps->fSmoothFactorNoiseSpec),
                      double(ps->fSmoothFactorSignalSpec));
        const std::string r = runAnalysisReference(m_folder, pcArgs);
        double d = 1.0;
        ASSERT_EQ(std::sscanf(r.c_str(), "%lf", &d), 1) << r;
        EXPECT_LT(d, 1e-5) << dThr;
        double dBase = 0.0;
        for (int k = 10; k < 40; ++k)
            dBase += ps->ppfSmoothed[0][k];
        dBase /= 30.0;
        const double dRise = ps->ppfSmoothedNoise[0][iPeak] / dBase;
        std::printf("threshold %g: model difference %.1e, floor at the peak %.3f x the flat level\n", dThr, d, dRise);
        if (dThr == 10.0)
        {
            EXPECT_LT(dRise, 1.25);
        }
        else
        {
            EXPECT_GT(dRise, 2.0);
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaSpecFree(ps), 0);
    }
}

// The limit of detection leaves the statistics delay line 5 s later: at fs
// 1000 and frameshift 10, 500 frames.
TEST_F(MesigproSiganaTest, LimitOfDetectionStatisticsAreFiveSecondsLate)
{
    const int N = 256, B = N / 2 + 1, F = 10;
    tSpec* ps = TovixAlgCoreMedsigproMesigproSiganaSpecInit(psRoot, psRootProfiler, "SiganaSpec", F, 1000.0f, 1, N, B,
                                                            float(N), float(N));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iStatisticsLengthFrames, 500);
    EXPECT_EQ(ps->iStartupFrames, 400);
    TestRows<tTovixAlgCoreComplex> spec(1, B);
    std::vector<float> lod;
    float fOut = 0.0f;
    for (int f = 0; f < 700; ++f)
    {
        for (int k = 0; k < B; ++k)
            spec.data[0][size_t(k)].re = 1.0f + 0.001f * float(f);
        TovixAlgCoreMedsigproMesigproSiganaSpecProcess(ps, spec.ptr(), &fOut);
        lod.push_back(ps->pfEstLod[0]);
        if (f >= 500)
            ASSERT_EQ(ps->ppfEstLodToBuffer[0][0], lod[size_t(f - 500)]) << f;
        else
            ASSERT_EQ(ps->ppfEstLodToBuffer[0][0], 0.0f) << f;
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaSpecReset(ps), 0);
    EXPECT_EQ(ps->iFrameCounter, 0);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaSpecFree(ps), 0);
}

// The band, carrier and signal subbands and centre bins are kept inside the
// spectrum at init (with a message naming the value used) and in every
// frame after a tab wrote them.
TEST_F(MesigproSiganaTest, BandLimitsAreClampedAtInitAndOnEveryWrite)
{
    const int N = 256, B = N / 2 + 1;
    writeConfigFile("medsigpro_mesigpro.ini",
                    "SiganaSpeciNumSubbandsBW = 500\nSiganaSpeciSubbandCarrier = 900\nSiganaSpeciSubbandSig = -4\n"
                    "SiganaSpecpiCenterSubbandCh0 = 3\nSiganaSpecpiCenterSubbandCh1 = 100000\n");
    MessageCapture capture;
    tSpec* ps = TovixAlgCoreMedsigproMesigproSiganaSpecInit(psRoot, psRootProfiler, "SiganaSpec", 16, 1000.0f, 2, N, B,
                                                            float(N), float(N));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumSubbandsBW, B);
    EXPECT_EQ(ps->iSubbandCarrier, B - 1);
    EXPECT_EQ(ps->iSubbandSig, 0);
    EXPECT_EQ(ps->piCenterSubband[0], B / 2);
    EXPECT_EQ(ps->piCenterSubband[1], B / 2);
    EXPECT_TRUE(capture.contains("SiganaSpeciNumSubbandsBW = 500", TOVIX_MESSAGE_WARNING)) << capture.dump();
    EXPECT_TRUE(capture.contains("SiganaSpeciSubbandCarrier = 900", TOVIX_MESSAGE_WARNING)) << capture.dump();
    TestRows<tTovixAlgCoreComplex> spec(2, B, tTovixAlgCoreComplex{1.0f, 0.0f});
    float pfOut[2] = {0, 0};
    // Values a tab may write: every frame stays inside the rows (ASan checks).
    const int piBad[] = {-1000, -1, 0, B - 1, B, 1 << 30};
    for (int v : piBad)
    {
        ps->iSubbandCarrier = v;
        ps->iSubbandSig = v;
        ps->piCenterSubband[0] = v;
        ps->piCenterSubband[1] = -v;
        TovixAlgCoreMedsigproMesigproSiganaSpecProcess(ps, spec.ptr(), pfOut);
        EXPECT_TRUE(std::isfinite(pfOut[0]) && std::isfinite(pfOut[1])) << v;
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaSpecFree(ps), 0);
}

// "To Spec" with its default mapping hands the filterbank spectra on
// channel by channel; mapping a channel to the supplementary signal (no
// channels) zeros it with the selection's warning.
TEST_F(MesigproSiganaTest, ToSpecSelectionMapsTheFilterbankSpectra)
{
    tSigana* ps = init(16, 1000.0f, 2, 256);
    ASSERT_NE(ps, nullptr);
    std::vector<std::vector<float>> x(2, std::vector<float>(16 * 20));
    for (size_t i = 0; i < x[0].size(); ++i)
    {
        x[0][i] = std::sin(0.3f * float(i));
        x[1][i] = std::cos(0.11f * float(i));
    }
    run(ps, x, 16, [](int) {});
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < ps->iNumBins; ++k)
        {
            ASSERT_EQ(ps->ppcToSpec[c][k].re, ps->ppcFft[c][k].re);
            ASSERT_EQ(ps->ppcToSpec[c][k].im, ps->ppcFft[c][k].im);
        }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaFree(ps), 0);

    writeConfigFile("medsigpro_mesigpro.ini", "SiganaSigselToSpecSelectSignal0_1 = 0\n");
    MessageCapture capture;
    ps = init(16, 1000.0f, 2, 256);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("Signal 0 has no channels. Output signal 0 (channel 1) set to zeros.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    run(ps, x, 16, [](int) {});
    for (int k = 0; k < ps->iNumBins; ++k)
    {
        ASSERT_EQ(ps->ppcToSpec[0][k].re, ps->ppcFft[0][k].re);
        ASSERT_EQ(ps->ppcToSpec[1][k].re, 0.0f);
        ASSERT_EQ(ps->ppcToSpec[1][k].im, 0.0f);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaFree(ps), 0);
}

// bAutotune set from the start at fs 1000 and frameshift 10: 500 frames of
// countdown, the autotune fires in the frame in which the counter reaches
// 501, once; the record is valid in that frame only.
TEST_F(MesigproSiganaTest, AutotuneFiresOnceAtCounter501)
{
    writeConfigFile("medsigpro_mesigpro.ini", "SiganaTdAnalysisbAutotune = 1\n");
    tTdana* ps = TovixAlgCoreMedsigproMesigproSiganaTdanaInit(psRoot, psRootProfiler, "SiganaTdAnalysis", 10, 1000.0f,
                                                              1, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iTimeTillAutotuneFrames, 500);
    EXPECT_EQ(ps->iMaxLag, 2000);
    tTovixAlgCoreMedsigproMesigproPreproExtcon* psRec = TovixAlgCoreMedsigproMesigproPreproExtconInit(psRoot, 1);
    ASSERT_NE(psRec, nullptr);
    Rows in(1, 10);
    const float fAmp = 4.0f;
    int iFired = -1, iCount = 0;
    for (int f = 1; f <= 700; ++f)
    {
        for (int n = 0; n < 10; ++n)
            in.data[0][n] = std::sin(0.2f * float(f * 10 + n));
        TovixAlgCoreMedsigproMesigproSiganaTdanaProcess(ps, in.rows(), &fAmp, psRec);
        if (f == 500)
        {
            EXPECT_EQ(ps->iAutotuneCounter, 500);
        }
        if (psRec->bActive)
        {
            iFired = f;
            ++iCount;
            EXPECT_TRUE(psRec->pbActive[0]);
            EXPECT_FLOAT_EQ(psRec->pfGain[0], 100000.0f / fAmp);
            EXPECT_EQ(psRec->pfDelayDiff[0], 0.0f);  // its own lag is zero
        }
    }
    EXPECT_EQ(iFired, 501);
    EXPECT_EQ(iCount, 1);
    EXPECT_EQ(ps->iAutotuneCounter, -1);
    // A reset starts a new countdown.
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaTdanaReset(ps), 0);
    EXPECT_EQ(ps->iAutotuneCounter, 0);
    TovixAlgCoreMedsigproMesigproPreproExtconFree(psRoot, psRec);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaTdanaFree(ps), 0);
}

// Gains that are not finite or not above 0 set no correction: a silent
// channel, a zero spectral amplitude, a NaN amplitude.  A spectrum channel
// beyond the analyser's is the last one; a negative one takes half the peak
// to peak amplitude.
TEST_F(MesigproSiganaTest, AutotuneGainsWithoutAMeasurementSetNoCorrection)
{
    writeConfigFile("medsigpro_mesigpro.ini",
                    "SiganaTdAnalysisbAutotune = 1\nSiganaTdAnalysisfTimeTillAutotune = 0.1\n"
                    "SiganaTdAnalysisfDelaySizeInSeconds = 0.1\nSiganaTdAnalysispiSpecChannelCh3 = 7\n"
                    "SiganaTdAnalysispiSpecChannelCh4 = -1\n");
    MessageCapture capture;
    tTdana* ps = TovixAlgCoreMedsigproMesigproSiganaTdanaInit(psRoot, psRootProfiler, "SiganaTdAnalysis", 10, 1000.0f,
                                                              5, 4);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->piSpecChannel[3], 3);
    EXPECT_EQ(ps->piSpecChannel[4], -1);
    EXPECT_TRUE(capture.contains("SiganaTdAnalysispiSpecChannelCh3 = 7", TOVIX_MESSAGE_WARNING)) << capture.dump();
    tTovixAlgCoreMedsigproMesigproPreproExtcon* psRec = TovixAlgCoreMedsigproMesigproPreproExtconInit(psRoot, 5);
    ASSERT_NE(psRec, nullptr);
    // Channel 0 silent; 1 zero amplitude; 2 NaN amplitude; 3 amplitude 2; 4 a
    // square wave of +-3 (half peak to peak 3).
    const float pfAmp[4] = {1.0f, 0.0f, std::nanf(""), 2.0f};
    Rows in(5, 10);
    bool bFired = false;
    for (int f = 0; f < 200 && !bFired; ++f)
    {
        for (int c = 1; c < 5; ++c)
            for (int n = 0; n < 10; ++n)
                in.data[c][n] = (n % 2 != 0 ? 3.0f : -3.0f);
        TovixAlgCoreMedsigproMesigproSiganaTdanaProcess(ps, in.rows(), pfAmp, psRec);
        bFired = psRec->bActive != 0;
    }
    ASSERT_TRUE(bFired);
    EXPECT_FALSE(psRec->pbActive[0]);
    EXPECT_FALSE(psRec->pbActive[1]);
    EXPECT_FALSE(psRec->pbActive[2]);
    EXPECT_TRUE(psRec->pbActive[3]);
    EXPECT_FLOAT_EQ(psRec->pfGain[3], 100000.0f / 2.0f);
    EXPECT_TRUE(psRec->pbActive[4]);
    EXPECT_NEAR(psRec->pfGain[4], 100000.0f / 3.0f, 100000.0f / 3.0f * 0.25f);  // smoothed extremes
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(std::isfinite(psRec->pfGain[c])) << c;
    TovixAlgCoreMedsigproMesigproPreproExtconFree(psRoot, psRec);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaTdanaFree(ps), 0);
}

// Through the ME top (pre-processing with its gain and delay, then the
// signal analysis): two channels with gain ratio 2 and channel 1 37 samples
// late.  In the frame after the autotune both carry fTargetAmplitude (their
// sine's amplitude times the gain, within 0.1 dB) and their cross-correlation (direct
// loop) peaks at lag 0 +- 1.
TEST_F(MesigproSiganaTest, AutotuneAlignsGainAndDelayThroughThePreProcessing)
{
    const int F = 10, N = 1024;
    const float fs = 1000.0f;
    writeConfigFile("medsigpro_mesigpro.ini",
                    "iNumMe = 2\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 0\niFftOrder = 1024\n"
                    "bMEPreproEnabled = 1\nbSignalAnalysisEnabled = 1\nPreprobDemodulationEnabled = 0\n"
                    "PreprobPreFilterEnabled = 0\nPreprobPostFilterEnabled = 0\nPreprobGainAndDelayEnabled = 1\n"
                    "SiganaTdAnalysisbAutotune = 1\nSiganaTdAnalysisfTargetAmplitude = 1000\n");
    tTovixAlgCoreMedsigproMesigpro* ps =
        TovixAlgCoreMedsigproMesigproInit(psRoot, psRootProfiler, F, fs, 2, 0, 0, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPreproExtcon, nullptr);
    ASSERT_NE(ps->psSigana, nullptr);
    const double A = 0.5, f0 = 50.0 * fs / N;  // centred in the signal bin
    const int D = 37;
    // Sine plus broadband noise that makes the lag unique: white noise
    // through a fourth difference, which leaves the sine's bin 41 dB below
    // its average (the amplitude reads the sine alone).
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 0.02);
    const int iTotal = 800 * F;
    std::vector<double> s(size_t(iTotal + D)), w(s.size() + 4);
    for (double& v : w)
        v = noise(rng);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = A * std::sin(2.0 * M_PI * f0 * (double(i) - D) / fs) + w[i + 4] - 4 * w[i + 3] + 6 * w[i + 2] -
               4 * w[i + 1] + w[i];
    Rows in(2, F), out(2, F), none(1, F);
    std::vector<std::vector<double>> y(2);
    int iFired = -1;
    for (int f = 0; f * F < iTotal; ++f)
    {
        for (int n = 0; n < F; ++n)
        {
            const int i = f * F + n + D;
            in.data[0][n] = float(s[size_t(i)]);
            in.data[1][n] = float(2.0 * s[size_t(i - D)]);
        }
        TovixAlgCoreMedsigproMesigproProcess(ps, in.rows(), none.rows(), none.rows(), out.rows(), none.rows());
        if (iFired < 0 && ps->psPreproExtcon->bActive)
            iFired = f;
        if (iFired >= 0 && f > iFired)
            for (int c = 0; c < 2; ++c)
                y[c].insert(y[c].end(), out.data[c].begin(), out.data[c].end());
    }
    ASSERT_EQ(iFired, 500);  // the 501st frame
    ASSERT_GE(y[0].size(), 2048u);
    // The sine's amplitude after the correction: the channel's input sine
    // amplitude times the gain it now has (output rms over input rms, 2048
    // samples after the delay line settled).
    for (int c = 0; c < 2; ++c)
    {
        double dOut = 0.0, dIn = 0.0;
        for (int i = 100; i < 100 + 2048; ++i)
        {
            const double x = c == 0 ? s[size_t((iFired + 1) * F + i + D)] : 2.0 * s[size_t((iFired + 1) * F + i)];
            dOut += y[c][size_t(i)] * y[c][size_t(i)];
            dIn += x * x;
        }
        const double dAmp = (c == 0 ? A : 2.0 * A) * std::sqrt(dOut / dIn);
        std::printf("channel %d after the autotune: sine amplitude %.2f of 1000 (%+.3f dB)\n", c, dAmp,
                    20.0 * std::log10(dAmp / 1000.0));
        EXPECT_LT(std::fabs(20.0 * std::log10(dAmp / 1000.0)), 0.1) << c;
    }
    int iBest = 0;
    double dBest = -1e300;
    for (int lag = -60; lag <= 60; ++lag)
    {
        double r = 0.0;
        for (int i = 200; i < 200 + 1024; ++i)
            r += y[0][size_t(i)] * y[1][size_t(i + lag)];
        if (r > dBest)
        {
            dBest = r;
            iBest = lag;
        }
    }
    std::printf("cross-correlation after the autotune peaks at lag %d\n", iBest);
    EXPECT_LE(std::abs(iBest), 1);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
}

// Switches off: a disabled step leaves its buffer as it was; the analysis
// without its filterbank still builds its analyser (the flat-top's sums).
TEST_F(MesigproSiganaTest, SwitchesAndFailures)
{
    writeConfigFile("medsigpro_mesigpro.ini", "SiganabFbAnaEnabled = 0\nSiganabSigselToFftEnabled = 0\n");
    tSigana* ps = init(16, 1000.0f, 1, 256);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psFbAna, nullptr);
    EXPECT_EQ(ps->ppfToFft, nullptr);
    ASSERT_NE(ps->psSpec, nullptr);
    EXPECT_NEAR(ps->psSpec->fEnbwBins, 3.7702, 5e-4);
    std::vector<std::vector<float>> x(1, std::vector<float>(160, 1.0f));
    run(ps, x, 16, [](int) {});
    EXPECT_EQ(ps->pfAmplitudeValues[0], 0.0f);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaFree(ps), 0);
    // "To Fft" off: the filterbank analyses the zeros of its input buffer,
    // the low-level noise spectrum of a silent history.
    writeConfigFile("medsigpro_mesigpro.ini", "SiganabSigselToFftEnabled = 0\n");
    ps = init(16, 1000.0f, 1, 256);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->ppfToFft, nullptr);
    std::vector<std::vector<float>> loud(1, std::vector<float>(160, 100.0f));
    run(ps, loud, 16, [](int) {});
    for (int n = 0; n < 16; ++n)
        ASSERT_EQ(ps->ppfToFft[0][n], 0.0f);
    for (int k = 0; k < ps->iNumBins; ++k)
        ASSERT_LT(std::hypot(ps->ppcFft[0][k].re, ps->ppcFft[0][k].im), 1e-6f) << k;
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaFree(ps), 0);
    // Bad sizes fail with the module's message.
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSiganaInit(psRoot, psRootProfiler, 16, 1000.0f, 1, 0, 256, 100), nullptr);
    EXPECT_TRUE(capture.contains("Initialization of the medsigpro_mesigpro_sigana module failed!", TOVIX_MESSAGE_ERROR));
}

}  // namespace mesigpro_sigana_tests

namespace mesigpro_sigana_tests
{

// Keys far outside their ranges, words where numbers belong and non-numbers:
// the ME top with its three analysers still initialises (with the values
// kept or bounded) and runs frames inside its arrays (ASan and UBSan check).
TEST_F(MesigproSiganaTest, OutOfRangeKeysKeepEveryFrameInsideItsArrays)
{
    const char* const pcCases[] = {
        "InputspeciNumFft = 99999\nInputspeciNumChAFft = -5\nInputspecfFrequencyAna = 1e30\n"
        "InputspecppiCenterBinFft0Sub2 = 2147483647\nInputspecpiChannelSelectionFft0 = -2147483648\n",
        "InputspeciFftOrder = 0\nInputspecfFrequencyAna = nan\nInputspecfSmoothingConstant = 7\n",
        "InputspeciFftOrder = 3000000\nInputspecfFrequencyAna = -1\nInputspeciNumFft = abc\n",
        "SiganaSpeciNumSubbandsBW = -5\nSiganaSpeciSubbandCarrier = 2147483647\nSiganaSpeciSubbandSig = -2147483648\n"
        "SiganaSpecpiCenterSubbandCh1 = -9\nSiganaSpecfThNoiseToSig = inf\nSiganaSpecfSmoothFactorOverTime = nan\n",
        "SiganaSpeciNumSubbandsBW = 2147483647\n",
        "SiganaTdAnalysisfDelaySizeInSeconds = 1e9\nSiganaTdAnalysispiChannelCh0 = -7\n"
        "SiganaTdAnalysispiSpecChannelCh1 = 2147483647\nSiganaTdAnalysisfTimeTillAutotune = -3\n"
        "SiganaTdAnalysisbAutotune = 1\nSiganaTdAnalysisfTimeSmooth = -1e30\n",
        "SiganaTdAnalysisfDelaySizeInSeconds = 0\nSiganaTdAnalysisbAutotune = 1\nSiganaTdAnalysisfTargetAmplitude = nan\n",
        "SysanaiNumScenarios = 100000000\n",
        "SysanaiNumScenarios = 2\nSysanappiModesSc0Ch0 = \nSysanappiModesSc1Ch1 = RAMPRAMPRAMPRAMPRAMPRAMPRAMPRAMPRAMP\n"
        "SysanapfScenarioTimeSc0 = nan\nSysanappfAmplitudeStepTimeSc1Ch1 = -inf\nSysanappiModesSc7Ch9 = SINE\n",
    };
    for (const char* pcCase : pcCases)
    {
        SCOPED_TRACE(pcCase);
        writeConfigFile("medsigpro_mesigpro.ini",
                        std::string("iNumMe = 2\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 2\niFftOrder = 512\n"
                                    "bMEPreproEnabled = 1\nPreprobDemodulationEnabled = 0\n"
                                    "PreprobGainAndDelayEnabled = 1\nbSignalgeneratorEnabled = 1\n"
                                    "bSystemAnalysisEnabled = 1\nbSignalAnalysisEnabled = 1\nbInputspecEnabled = 1\n"
                                    "InputspeciFftOrder = 1024\nSiggeniNumChannelsSinegen = 2\n"
                                    "SiggeniNumChannelsDcgen = 2\nSiggeniNumChannelsChirpgen = 2\n"
                                    "SiggeniNumChannelsWaveread = 2\n") +
                            pcCase);
        tTovixAlgCoreMedsigproMesigpro* ps =
            TovixAlgCoreMedsigproMesigproInit(psRoot, psRootProfiler, 16, 1000.0f, 2, 0, 0, 2);
        ASSERT_NE(ps, nullptr);
        Rows me(2, 16), none(1, 16), out(2, 16), mod(2, 16);
        for (int f = 0; f < 120; ++f)
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 16; ++n)
                    me.data[c][n] = std::sin(0.3f * float(f * 16 + n) + float(c));
            TovixAlgCoreMedsigproMesigproProcess(ps, me.rows(), none.rows(), none.rows(), out.rows(), mod.rows());
        }
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 16; ++n)
                EXPECT_TRUE(std::isfinite(mod.data[c][n]));
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
    }
}

}  // namespace mesigpro_sigana_tests

namespace mesigpro_sigana_tests
{

// Without ME channels the analysers exist and run on nothing.
TEST_F(MesigproSiganaTest, NoMeChannels)
{
    writeConfigFile("medsigpro_mesigpro.ini",
                    "iNumMe = 0\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 1\niFftOrder = 256\n"
                    "bSignalgeneratorEnabled = 1\nbSystemAnalysisEnabled = 1\nbSignalAnalysisEnabled = 1\n"
                    "bInputspecEnabled = 1\nInputspeciFftOrder = 256\nSiganaTdAnalysisbAutotune = 1\n"
                    "SiganaTdAnalysisfTimeTillAutotune = 0.01\n");
    tTovixAlgCoreMedsigproMesigpro* ps =
        TovixAlgCoreMedsigproMesigproInit(psRoot, psRootProfiler, 16, 1000.0f, 0, 0, 0, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigana, nullptr);
    ASSERT_NE(ps->psInputspec, nullptr);
    Rows none(1, 16), mod(1, 16);
    for (int f = 0; f < 50; ++f)
        TovixAlgCoreMedsigproMesigproProcess(ps, none.rows(), none.rows(), none.rows(), none.rows(), mod.rows());
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
}

}  // namespace mesigpro_sigana_tests
