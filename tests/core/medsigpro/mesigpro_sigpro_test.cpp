// ME frequency-domain processing: the subband selection (frame-phase
// correction, lower sideband, offsets clamped), the frequency demodulation
// (phase step of a frequency offset), the combiner control (against a
// float64 model) and the whole stage (every stage off against an STFT model,
// an AM carrier's envelope), with the float64 models of
// mesigpro_sigpro_ref.py beside this file.
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/medsigpro/mesigpro.h"
#include "core/medsigpro/mesigpro_combctrl.h"
#include "core/medsigpro/mesigpro_freqdemod.h"
#include "core/medsigpro/mesigpro_sigpro.h"
#include "core/medsigpro/mesigpro_subsel.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"

namespace mesigpro_sigpro_tests
{

typedef tTovixAlgCoreComplex tCx;
typedef std::complex<double> cd;

// Complex rows [rows][cols] with a row table.
struct CRows
{
    CRows(int iRows, int iCols) : data(iRows, std::vector<tCx>(iCols, tCx{0.0f, 0.0f})), ptr(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            ptr[r] = data[r].data();
    }
    tCx** rows() { return ptr.data(); }
    std::vector<std::vector<tCx>> data;
    std::vector<tCx*> ptr;
};

cd toCd(const tCx& c)
{
    return cd(c.re, c.im);
}

// A steady clock that stands still: every rate-limited message after the
// first of an interval is held back.
int64_t stillClock()
{
    return 1000;
}

class SigproTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        TovixAlgCoreMessageSetClock(nullptr);
        CoreRootTest::TearDown();
    }
    // Runs the model: command first, the folder, then the numbers.
    std::vector<double> model(const std::string& command, const std::vector<double>& in, const std::string& numbers)
    {
        writeFileBytes(m_folder + "in.bin",
                       std::string(reinterpret_cast<const char*>(in.data()), in.size() * sizeof(double)));
        const std::string script =
            readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + "mesigpro_sigpro_ref.py");
        const std::string printed =
            runPythonScript(script, m_folder + "mesigpro_sigpro_ref.py", command + " " + m_folder + " " + numbers);
        EXPECT_NE(printed.find("ok"), std::string::npos) << printed;
        return readRawValues<double>(m_folder + "out.bin");
    }
};

// ------------------------------------------------------------ subband selection

// A tone exactly on bin o through the analysis filterbank: uncorrected, the
// bin turns by 2 pi o R / N per frame; corrected (from frame S - 1 on) its
// subband 0 keeps its phase within 1e-4 rad.  Cases with P = N / R of 4 and
// 8 and offsets whose turn is not a multiple of 2 pi.
TEST_F(SigproTest, SubselCorrectionHoldsTheCarrierPhase)
{
    struct Case
    {
        int N, R, o;
    };
    for (const Case& c : {Case{256, 64, 5}, Case{256, 32, 21}, Case{512, 64, 37}})
    {
        SCOPED_TRACE(c.o);
        const float fs = 1000.0f;
        const int S = 3, iFrames = 60, K = 16, B = c.N / 2 + 1;
        tTovixAlgCoreCommonFilterbankAnalysis* psFb = TovixAlgCoreCommonFilterbankAnalysisInit(
            psRoot, psRootProfiler, nullptr, "", "", "", 0, c.N, c.R, fs, 1, 0);
        ASSERT_NE(psFb, nullptr);
        writeConfigFile("medsigpro_mesigpro.ini", "SubselTestpiSubbandOffset0 = " + std::to_string(c.o) + "\n");
        tTovixAlgCoreMedsigproMesigproSigproSubsel* psCorr = TovixAlgCoreMedsigproMesigproSigproSubselInit(
            psRoot, psRootProfiler, c.R, fs, 1, B, K, c.N, "Subband selection (test)", "SubselTest", S);
        // Start-up beyond the run: never corrected.
        tTovixAlgCoreMedsigproMesigproSigproSubsel* psRaw = TovixAlgCoreMedsigproMesigproSigproSubselInit(
            psRoot, psRootProfiler, c.R, fs, 1, B, K, c.N, "Subband selection (test)", "SubselTest", 1 << 20);
        ASSERT_NE(psCorr, nullptr);
        ASSERT_NE(psRaw, nullptr);
        EXPECT_EQ(psCorr->piSubbandOffsetMeg[0], c.o);
        Rows in(1, c.R);
        CRows spec(1, B), corr(1, K), raw(1, K);
        std::vector<double> corrPhase, rawPhase;
        for (int f = 0; f < iFrames; ++f)
        {
            for (int j = 0; j < c.R; ++j)
            {
                const long n = long(f) * c.R + j;
                in.data[0][j] = float(std::cos(2.0 * M_PI * double((long(c.o) * n) % c.N) / c.N + 0.3));
            }
            TovixAlgCoreCommonFilterbankAnalysisProcess(psFb, in.rows(), spec.rows());
            TovixAlgCoreMedsigproMesigproSigproSubselProcess(psCorr, spec.rows(), corr.rows(), f);
            TovixAlgCoreMedsigproMesigproSigproSubselProcess(psRaw, spec.rows(), raw.rows(), f);
            // Full history from frame N / R on.
            if (f >= c.N / c.R && f >= S - 1)
            {
                corrPhase.push_back(std::arg(toCd(corr.data[0][0])));
                rawPhase.push_back(std::arg(toCd(raw.data[0][0])));
            }
        }
        const double dStep = std::remainder(2.0 * M_PI * c.o * c.R / c.N, 2.0 * M_PI);
        for (size_t i = 1; i < corrPhase.size(); ++i)
        {
            EXPECT_NEAR(std::remainder(corrPhase[i] - corrPhase[0], 2.0 * M_PI), 0.0, 1e-4) << i;
            EXPECT_NEAR(std::remainder(rawPhase[i] - rawPhase[i - 1] - dStep, 2.0 * M_PI), 0.0, 1e-4) << i;
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(psCorr), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(psRaw), 0);
        EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psFb), 0);
    }
}

// Lower sideband: subband k = conj(bin o - k) times the frame's correction,
// against numpy over frames before and after the start-up (1e-5: products
// of two floats of magnitude about 1).
TEST_F(SigproTest, SubselLowerSidebandMatchesNumpy)
{
    const int B = 65, N = 20, o = 30, R = 32, Nfft = 128, P = Nfft / R, S = 3, T = 12;
    writeConfigFile("medsigpro_mesigpro.ini",
                    "SubselTestpeSubbandDirection0 = 0\nSubselTestpiSubbandOffset0 = 30\n");
    tTovixAlgCoreMedsigproMesigproSigproSubsel* ps = TovixAlgCoreMedsigproMesigproSigproSubselInit(
        psRoot, psRootProfiler, R, 1000.0f, 1, B, N, Nfft, "Subband selection (test)", "SubselTest", S);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->peSubbandDirection[0], TOVIX_SUBSEL_LOWER_SIDEBAND);
    std::mt19937 rng(3);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<double> in;
    std::vector<std::vector<tCx>> outs;
    CRows spec(1, B), out(1, N);
    for (int m = 0; m < T; ++m)
    {
        for (int b = 0; b < B; ++b)
        {
            spec.data[0][b] = tCx{g(rng), g(rng)};
            in.push_back(spec.data[0][b].re);
            in.push_back(spec.data[0][b].im);
        }
        TovixAlgCoreMedsigproMesigproSigproSubselProcess(ps, spec.rows(), out.rows(), m);
        outs.push_back(out.data[0]);
    }
    std::ostringstream args;
    args << B << " " << o << " " << N << " " << P << " " << S << " " << T;
    const std::vector<double> ref = model("subsel", in, args.str());
    ASSERT_EQ(ref.size(), size_t(2 * N * T));
    for (int m = 0; m < T; ++m)
        for (int k = 0; k < N; ++k)
        {
            EXPECT_NEAR(outs[m][k].re, ref[2 * (m * N + k)], 1e-5) << m << " " << k;
            EXPECT_NEAR(outs[m][k].im, ref[2 * (m * N + k) + 1], 1e-5) << m << " " << k;
        }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(ps), 0);
}

// Offsets outside the spectrum (negative, o + N beyond the bins, a lower
// sideband reaching below bin 0) are clamped to the nearest valid offset,
// and the warning is rate-limited: 200 frames within one interval give one.
TEST_F(SigproTest, SubselClampsOffsetsWithOneWarningPerInterval)
{
    const int B = 65, N = 20;
    struct Case
    {
        int iDirection, iOffset, iUsed;
        const char* pcWarning;
    };
    const Case cases[] = {
        {1, -3, 0, "Subband offset outside the spectrum"},
        {1, 60, 45, "Subband offset outside the spectrum"},
        {0, 5, 19, "Subband offset to small."},
        {0, 400, 64, "Subband offset outside the spectrum"},
        {1, 45, 45, nullptr},
        {0, 19, 19, nullptr},
    };
    TovixAlgCoreMessageSetClock(&stillClock);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iOffset);
        writeConfigFile("medsigpro_mesigpro.ini", "SubselTestpeSubbandDirection0 = " + std::to_string(c.iDirection) +
                                                      "\nSubselTestpiSubbandOffset0 = " +
                                                      std::to_string(c.iOffset) + "\n");
        tTovixAlgCoreMedsigproMesigproSigproSubsel* ps = TovixAlgCoreMedsigproMesigproSigproSubselInit(
            psRoot, psRootProfiler, 32, 1000.0f, 1, B, N, 128, "Subband selection (test)", "SubselTest", 1 << 20);
        ASSERT_NE(ps, nullptr);
        CRows spec(1, B), out(1, N);
        for (int b = 0; b < B; ++b)
            spec.data[0][b] = tCx{float(b), float(-2 * b)};
        MessageCapture capture;
        for (int m = 0; m < 200; ++m)
            TovixAlgCoreMedsigproMesigproSigproSubselProcess(ps, spec.rows(), out.rows(), m);
        for (int k = 0; k < N; ++k)
        {
            const int b = c.iDirection == 1 ? c.iUsed + k : c.iUsed - k;
            EXPECT_EQ(out.data[0][k].re, float(b));
            EXPECT_EQ(out.data[0][k].im, c.iDirection == 1 ? float(-2 * b) : float(2 * b));
        }
        if (c.pcWarning != nullptr)
            EXPECT_EQ(capture.count(c.pcWarning, TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        else
            EXPECT_EQ(capture.count("Subband offset", -1), 0) << capture.dump();
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(ps), 0);
    }
}

// A direction other than 0 in the file is the upper sideband; missing keys
// give offset 0 and the upper sideband; more subbands than bins are cut.
TEST_F(SigproTest, SubselReadsDirectionsAndOffsets)
{
    writeConfigFile("medsigpro_mesigpro.ini", "SubselTestpeSubbandDirection0 = 7\nSubselTestpeSubbandDirection1 = 0\n"
                                              "SubselTestpiSubbandOffset1 = 40\nSubselTestbActive = 0\n");
    tTovixAlgCoreMedsigproMesigproSigproSubsel* ps = TovixAlgCoreMedsigproMesigproSigproSubselInit(
        psRoot, psRootProfiler, 32, 1000.0f, 3, 65, 100, 128, "Subband selection (test)", "SubselTest", 5);
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->bActive);
    EXPECT_EQ(ps->iNumSubbands, 65);
    EXPECT_EQ(ps->iFramesPerFft, 4);
    const int piDir[3] = {1, 0, 1}, piOff[3] = {0, 40, 0};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(ps->peSubbandDirection[c], piDir[c]) << c;
        EXPECT_EQ(ps->piSubbandOffsetMeg[c], piOff[c]) << c;
    }
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(ps->ppcCorrectionFactors[0][k].re, std::cos(-2 * M_PI * k / 4), 1e-7);
        EXPECT_NEAR(ps->ppcCorrectionFactors[0][k].im, std::sin(-2 * M_PI * k / 4), 1e-7);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(ps), 0);
}

// ------------------------------------------------------------ frequency demodulation

// Subband 0 carries a carrier offset by dF from its bin: after the start-up
// the phase left after the reference rotation steps by 2 pi dF R / fs per
// frame (+-1e-4 rad), also where the phase crosses +-pi (channel 1 does,
// several times), the mean approaches it, and the subbands at and above
// L = fMaxFreq / fs x FFT size stay zero.
TEST_F(SigproTest, FreqdemodPhaseStepsByTheFrequencyOffset)
{
    const int R = 64, Nfft = 256, K = 40, S = 5, I = 2;
    const float fs = 1000.0f;
    writeConfigFile("medsigpro_mesigpro.ini", "SigproFreqdemodulationbActive = 1\n");
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps =
        TovixAlgCoreMedsigproMesigproSigproFreqdemodulationInit(psRoot, psRootProfiler, R, fs, Nfft, K, I, S);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->bActive);
    EXPECT_EQ(ps->iNumSubbandsMaxFreq, 25);  // 100 / 1000 x 256 = 25.6
    const double pdDelta[I] = {0.4, -1.3};    // Hz
    CRows in(I, K), out(I, K);
    for (int n = 0; n < 40; ++n)
    {
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
            {
                const double ph = 0.7 + i + 2.0 * M_PI * pdDelta[i] * R / fs * n + 0.1 * k;
                in.data[i][k] = tCx{float(2.0 * std::cos(ph)), float(2.0 * std::sin(ph))};
            }
        TovixAlgCoreMedsigproMesigproSigproFreqdemodulationProcess(ps, in.rows(), out.rows(), n);
        for (int i = 0; i < I; ++i)
        {
            for (int k = 25; k < K; ++k)
                ASSERT_EQ(toCd(out.data[i][k]), cd(0.0, 0.0)) << n << " " << k;
            if (n > S)
            {
                const double dStep = 2.0 * M_PI * pdDelta[i] * R / fs;
                EXPECT_NEAR(ps->pfPhaseDiffOut[i], dStep, 1e-4) << n;
                EXPECT_NEAR(std::remainder(ps->pfPhaseOut[i] - dStep * (n - S), 2.0 * M_PI), 0.0, 1e-4) << n;
                // The mean starts from the difference at frame S (0: the
                // reference is captured there too) and smooths with 0.03.
                EXPECT_NEAR(ps->pfPhaseMeanOut[i], dStep * (1.0 - std::pow(0.97, n - S)), 1e-4) << n;
            }
        }
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFreqdemodulationFree(ps), 0);
}

// A first selected bin out of range from the file: negative is clamped to 0
// at reading (nothing before the rows is read), beyond the subbands leaves
// nothing to process (silent output).  A first bin above 0 leaves subband 0
// zero, so the captured reference is zero and nothing is rotated.
TEST_F(SigproTest, FreqdemodFirstSelectedBinOutOfRange)
{
    struct Case
    {
        const char* pcValue;
        int iRead, iFirstNonZero, iEnd;
    };
    const int K = 40;
    for (const Case& c : {Case{"-7", 0, 0, 25}, Case{"3", 3, 3, 28}, Case{"39", 39, 39, 40}, Case{"500", 500, 40, 40}})
    {
        SCOPED_TRACE(c.pcValue);
        writeConfigFile("medsigpro_mesigpro.ini",
                        std::string("SigproFreqdemodulationbActive = 1\nSigproFreqdemodulationiFirstSelectedBin = ") +
                            c.pcValue + "\n");
        tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps =
            TovixAlgCoreMedsigproMesigproSigproFreqdemodulationInit(psRoot, psRootProfiler, 64, 1000.0f, 256, K, 1, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iFirstSelectedBin, c.iRead);
        CRows in(1, K), out(1, K);
        for (int k = 0; k < K; ++k)
            in.data[0][k] = tCx{float(k + 1), 0.5f};
        for (int n = 0; n < 6; ++n)
            TovixAlgCoreMedsigproMesigproSigproFreqdemodulationProcess(ps, in.rows(), out.rows(), n);
        // From bin 0 on the subbands are turned back by the reference
        // phasor conj(subband 0) / |subband 0|.
        const cd r = c.iFirstNonZero == 0 ? std::conj(cd(1.0, 0.5)) / std::abs(cd(1.0, 0.5)) : cd(1.0, 0.0);
        for (int k = 0; k < K; ++k)
        {
            const bool bInside = k >= c.iFirstNonZero && k < c.iEnd;
            const cd want = bInside ? cd(k + 1, 0.5) * r : cd(0.0, 0.0);
            EXPECT_NEAR(out.data[0][k].re, want.real(), 1e-5) << k;
            EXPECT_NEAR(out.data[0][k].im, want.imag(), 1e-5) << k;
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFreqdemodulationFree(ps), 0);
    }
}

// ------------------------------------------------------------ combiner control

// Correlations and noise correlations over 80 frames against the float64
// model, without and with the background estimate: 1e-5 relative to the
// largest value of the frame (float sums of K products of values about 1).
// The input has zero real parts (correlation 1.0 before smoothing) and level
// jumps of 30 dB (the fast smoothing).
TEST_F(SigproTest, CombconMatchesNumpy)
{
    const int I = 3, K = 48, T = 80, S = 10, R = 64;
    const float fs = 1000.0f;
    for (int bg : {0, 1})
    {
        SCOPED_TRACE(bg);
        writeConfigFile("medsigpro_mesigpro.ini", "SigproCombconiFirstNoiseSubband = 12\nSigproCombconiLastNoiseSubband = 30\n"
                                                  "SigproCombconbBackgroundEstEnabled = " + std::to_string(bg) + "\n");
        tTovixAlgCoreMedsigproMesigproSigproCombcon* ps = TovixAlgCoreMedsigproMesigproSigproCombconInit(
            psRoot, psRootProfiler, "SigproCombcon", R, fs, I, K, 256, S);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproCombconReset(ps), 0);
        EXPECT_FLOAT_EQ(ps->fSmoothFactor, 0.99f);
        EXPECT_FLOAT_EQ(ps->fDiffForSmoothFactorSwitch, 6.0f);
        std::mt19937 rng(11);
        std::normal_distribution<float> g(0.0f, 1.0f);
        CRows x(I, K);
        TestRows<float> corr(I, I);
        std::vector<std::vector<float>> noise(I * I, std::vector<float>(K));
        std::vector<std::vector<float*>> noiseRows(I, std::vector<float*>(I));
        std::vector<float**> noisePtr(I);
        for (int i = 0; i < I; ++i)
        {
            for (int l = 0; l < I; ++l)
                noiseRows[i][l] = noise[i * I + l].data();
            noisePtr[i] = noiseRows[i].data();
        }
        std::vector<double> in, got;
        for (int n = 0; n < T; ++n)
        {
            const float fLevel = (n / 20) % 2 == 1 ? 30.0f : 1.0f;
            for (int i = 0; i < I; ++i)
                for (int k = 0; k < K; ++k)
                {
                    x.data[i][k] = tCx{(k % 7 == 3) ? 0.0f : fLevel * g(rng), fLevel * g(rng)};
                    in.push_back(x.data[i][k].re);
                    in.push_back(x.data[i][k].im);
                }
            TovixAlgCoreMedsigproMesigproSigproCombconProcess(ps, x.rows(), corr.ptr(), noisePtr.data(), n);
            for (int i = 0; i < I; ++i)
                for (int l = 0; l < I; ++l)
                    got.push_back(corr.data[i][l]);
            for (int i = 0; i < I; ++i)
                for (int l = 0; l < I; ++l)
                    for (int k = 0; k < K; ++k)
                        got.push_back(noise[i * I + l][k]);
        }
        std::ostringstream args;
        args << T << " " << I << " " << K << " 12 30 " << S << " " << bg << " " << ps->fSmoothFactor << " "
             << ps->fSmoothFactorFast << " " << ps->fDiffForSmoothFactorSwitch << " " << ps->fBackgroundNoiseIncFactor;
        const std::vector<double> ref = model("combcon", in, args.str());
        ASSERT_EQ(ref.size(), got.size());
        const size_t iPer = I * I + I * I * K;
        for (int n = 0; n < T; ++n)
        {
            double dScaleC = 0.0, dScaleN = 0.0;
            for (size_t j = 0; j < iPer; ++j)
                (j < size_t(I * I) ? dScaleC : dScaleN) =
                    std::max(j < size_t(I * I) ? dScaleC : dScaleN, std::fabs(ref[n * iPer + j]));
            for (size_t j = 0; j < iPer; ++j)
            {
                const double dScale = j < size_t(I * I) ? dScaleC : dScaleN;
                ASSERT_NEAR(got[n * iPer + j], ref[n * iPer + j], 1e-5 * dScale) << n << " " << j;
            }
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproCombconFree(ps), 0);
    }
}

// A noise range with the first subband behind the last, or outside the
// subbands, is clamped at init (with a warning) and per frame: silent input
// with the background estimate gives finite noise correlations, never NaN.
TEST_F(SigproTest, CombconNoiseRangeCannotPutNanIntoTheCombiner)
{
    const int I = 2, K = 16;
    writeConfigFile("medsigpro_mesigpro.ini", "SigproCombconiFirstNoiseSubband = 50\nSigproCombconiLastNoiseSubband = 3\n"
                                              "SigproCombconbBackgroundEstEnabled = 1\n");
    MessageCapture capture;
    tTovixAlgCoreMedsigproMesigproSigproCombcon* ps = TovixAlgCoreMedsigproMesigproSigproCombconInit(
        psRoot, psRootProfiler, "SigproCombcon", 64, 1000.0f, I, K, 256, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("noise subbands 50..3", TOVIX_MESSAGE_WARNING)) << capture.dump();
    EXPECT_EQ(ps->iFirstNoiseSubband, K - 1);
    EXPECT_EQ(ps->iLastNoiseSubband, K - 1);
    TovixAlgCoreMedsigproMesigproSigproCombconReset(ps);
    CRows x(I, K);
    TestRows<float> corr(I, I);
    std::vector<float> noise(I * I * K);
    std::vector<float*> rows(I * I);
    std::vector<float**> ptr(I);
    for (int j = 0; j < I * I; ++j)
        rows[j] = noise.data() + j * K;
    for (int i = 0; i < I; ++i)
        ptr[i] = rows.data() + i * I;
    for (int n = 0; n < 20; ++n)
    {
        // A tab writes an empty range while frames run.
        if (n == 10)
        {
            TovixAlgCoreFieldStore(&ps->iFirstNoiseSubband, 9);
            TovixAlgCoreFieldStore(&ps->iLastNoiseSubband, -4);
        }
        TovixAlgCoreMedsigproMesigproSigproCombconProcess(ps, x.rows(), corr.ptr(), ptr.data(), n);
        for (float v : noise)
            ASSERT_TRUE(std::isfinite(v)) << n;
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
                ASSERT_TRUE(std::isfinite(ps->ppfBackgroundNoiseNorm[i][k])) << n;
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproCombconFree(ps), 0);
}

// ------------------------------------------------------------ the whole stage

typedef tTovixAlgCoreMedsigproMesigproSigpro tSp;

// SNR in dB of got against want from sample iFrom on.
double snrDb(const std::vector<double>& want, const std::vector<double>& got, size_t iFrom)
{
    double dS = 0.0, dE = 0.0;
    for (size_t i = iFrom; i < want.size(); ++i)
    {
        dS += want[i] * want[i];
        dE += (got[i] - want[i]) * (got[i] - want[i]);
    }
    return 10.0 * std::log10(dS / std::max(dE, 1e-300));
}

// Every stage off: the output is the re-synthesis of the lowest K bins of
// the ME input, equal to a float64 STFT model (Hann analysis over the FFT
// size, the lowest K bins kept, scaled Hann synthesis with overlap-add) at
// SNR >= 60 dB, per channel, for N = 4R and N = 2R (square-root windows).
TEST_F(SigproTest, EveryStageOffEqualsTheStftModel)
{
    struct Case
    {
        int N, R, K;
    };
    for (const Case& c : {Case{256, 64, 40}, Case{128, 64, 20}})
    {
        SCOPED_TRACE(c.N);
        writeConfigFile("medsigpro_mesigpro.ini", "SigprobActive = 1\nSigprobSubbandSelectionEnabled = 0\n"
                                                  "SigprobCombinerFreqEnabled = 0\nSigprobCombinerControlEnabled = 0\n"
                                                  "SigproiNumSubbandsOut = " + std::to_string(c.K) + "\n");
        const int I = 2, J = 1, T = 150;
        tSp* ps = TovixAlgCoreMedsigproMesigproSigproInit(psRoot, psRootProfiler, c.R, 1000.0f, I, J, c.N, 0);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(ps->bActive);
        EXPECT_EQ(ps->iNumBins, c.N / 2 + 1);
        EXPECT_EQ(ps->iNumSubbandsOut, c.K);
        std::mt19937 rng(5);
        std::normal_distribution<float> g(0.0f, 1.0f);
        Rows me(I, c.R), spp(J, c.R), out(I, c.R);
        std::vector<std::vector<double>> x(I), y(I);
        for (int f = 0; f < T; ++f)
        {
            for (int i = 0; i < I; ++i)
                for (int j = 0; j < c.R; ++j)
                {
                    const int n = f * c.R + j;
                    me.data[i][j] = float(std::sin(0.05 * n + i) + 0.3 * std::sin(1.9 * n) + 0.2 * g(rng));
                    x[i].push_back(me.data[i][j]);
                }
            TovixAlgCoreMedsigproMesigproSigproProcess(ps, me.rows(), spp.rows(), out.rows());
            for (int i = 0; i < I; ++i)
                for (int j = 0; j < c.R; ++j)
                    y[i].push_back(out.data[i][j]);
        }
        for (int i = 0; i < I; ++i)
        {
            std::ostringstream args;
            args << c.N << " " << c.R << " " << c.K;
            const std::vector<double> ref = model("stft", x[i], args.str());
            ASSERT_EQ(ref.size(), y[i].size());
            const double dSnr = snrDb(ref, y[i], size_t(c.N));
            EXPECT_GE(dSnr, 60.0) << i;
            RecordProperty("snr_db_" + std::to_string(c.N) + "_" + std::to_string(i), std::to_string(dSnr));
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFree(ps), 0);
    }
}

// An AM carrier on bin o, (1 + d cos(2 pi fm t)) A cos(2 pi fc t): with the
// subband selection at o the side band at fc + fm (upper) or fc - fm (lower
// sideband selection) becomes a tone at fm of amplitude A d / 2 in the
// output: the envelope's modulation, within 0.5 dB.  fm lies on a bin, so
// the amplitude is read by projection over whole periods.
TEST_F(SigproTest, AmCarrierGivesItsEnvelope)
{
    const int N = 256, R = 64, o = 64, m = 4, I = 2, T = 200;
    const double fs = 1000.0, fc = o * fs / N, fm = m * fs / N, A = 0.8, d = 0.5;
    writeConfigFile("medsigpro_mesigpro.ini",
                    "SigprobActive = 1\nSigprobCombinerFreqEnabled = 0\nSigprobCombinerControlEnabled = 0\n"
                    "SigproiNumSubbandsOut = 40\nSigproiNumFramesStartUp = 3\n"
                    "SigproSubselMepiSubbandOffset0 = 64\nSigproSubselMepiSubbandOffset1 = 64\n"
                    "SigproSubselMepeSubbandDirection1 = 0\n");
    tSp* ps = TovixAlgCoreMedsigproMesigproSigproInit(psRoot, psRootProfiler, R, float(fs), I, 0, N, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSubselMe, nullptr);
    EXPECT_EQ(ps->psSubselMe->peSubbandDirection[1], 0);
    Rows me(I, R), spp(1, R), out(I, R);
    std::vector<std::vector<double>> y(I);
    for (int f = 0; f < T; ++f)
    {
        for (int j = 0; j < R; ++j)
        {
            const long n = long(f) * R + j;
            const double dEnv = 1.0 + d * std::cos(2.0 * M_PI * double((long(m) * n) % N) / N);
            const float v = float(A * dEnv * std::cos(2.0 * M_PI * double((long(o) * n) % N) / N));
            for (int i = 0; i < I; ++i)
                me.data[i][j] = v;
        }
        TovixAlgCoreMedsigproMesigproSigproProcess(ps, me.rows(), spp.rows(), out.rows());
        for (int i = 0; i < I; ++i)
            for (int j = 0; j < R; ++j)
                y[i].push_back(out.data[i][j]);
    }
    (void)fc;
    // The last 64 periods of fm (N / m samples each).
    const int iPeriod = N / m, iLen = 64 * iPeriod, iStart = T * R - iLen;
    for (int i = 0; i < I; ++i)
    {
        double dC = 0.0, dS = 0.0;
        for (int n = iStart; n < T * R; ++n)
        {
            dC += y[i][n] * std::cos(2.0 * M_PI * fm * n / fs);
            dS += y[i][n] * std::sin(2.0 * M_PI * fm * n / fs);
        }
        const double dAmp = 2.0 * std::hypot(dC, dS) / iLen;
        const double dErrDb = 20.0 * std::log10(dAmp / (A * d / 2.0));
        EXPECT_NEAR(dErrDb, 0.0, 0.5) << i << " amplitude " << dAmp;
        RecordProperty("am_error_db_" + std::to_string(i), std::to_string(dErrDb));
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFree(ps), 0);
}

// Checks of the init: iNumSubbandsOut of 0 or less gives the bins, above
// the bins the bins (with a warning); iNumFramesStartUp of 0 or less gives
// 1; an FFT below the frameshift is raised to it and the bins follow the
// FFT in use, whatever the caller passed.
TEST_F(SigproTest, InitChecksCountsAndDerivesTheBins)
{
    struct Case
    {
        const char* pcIni;
        int iFft, iWantFft, iWantSubbands, iWantStartup;
        const char* pcMessage;
    };
    const Case cases[] = {
        {"SigproiNumSubbandsOut = 0\nSigproiNumFramesStartUp = -3\n", 256, 256, 129, 1, nullptr},
        {"SigproiNumSubbandsOut = 4000\n", 256, 256, 129, 31, "iNumSubbandsOut = 4000 is above the 129 bins"},
        {"SigproiNumSubbandsOut = 20\n", 32, 64, 20, 31, "Increased fft order to frameshift size!"},
        {"SigproiNumSubbandsOut = -5\n", 16, 64, 33, 31, "Increased fft order to frameshift size!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeConfigFile("medsigpro_mesigpro.ini", c.pcIni);
        MessageCapture capture;
        tSp* ps = TovixAlgCoreMedsigproMesigproSigproInit(psRoot, psRootProfiler, 64, 1000.0f, 2, 1, c.iFft,
                                                          c.iFft / 2 + 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_FALSE(ps->bActive);
        EXPECT_EQ(ps->iFftSize, c.iWantFft);
        EXPECT_EQ(ps->iNumBins, c.iWantFft / 2 + 1);
        EXPECT_EQ(ps->iNumSubbandsOut, c.iWantSubbands);
        EXPECT_EQ(ps->iNumFramesStartUp, c.iWantStartup);
        if (c.pcMessage != nullptr)
        {
            EXPECT_TRUE(capture.contains(c.pcMessage, TOVIX_MESSAGE_WARNING)) << capture.dump();
        }
        // Frames run over the derived sizes (ASan checks the rows).
        Rows me(2, 64), spp(1, 64), out(2, 64);
        TovixAlgCoreFieldStore(&ps->bActive, 1);
        for (int f = 0; f < 5; ++f)
            TovixAlgCoreMedsigproMesigproSigproProcess(ps, me.rows(), spp.rows(), out.rows());
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproReset(ps), 0);
        EXPECT_EQ(ps->iFrameCounter, 0);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFree(ps), 0);
    }
}

// The post equaliser on the base-band subbands, named after the FFT size in
// use ("SigproPostMe256"): channel 0 takes its default magnitude 0.5 and the
// parameter file's 2.0 on subband 3 and 0 on subband 7, channel 1 has a file
// entry but its channel switch off.  With every other stage off the output
// equals the STFT model with those gains on the kept bins (SNR >= 60 dB);
// with the equaliser's "bActive" off in the file, or cleared by a tab while
// frames run, and with the stage's switch off, the subbands pass unchanged.
// Its phase equaliser delays the subbands by whole frames (4 ms at 64
// samples and 16 kHz).
TEST_F(SigproTest, PostEqualiserWeightsTheBaseBandSubbands)
{
    const int N = 256, R = 64, K = 40, I = 2, T = 150;
    QDir().mkpath(QString::fromStdString(m_folder + "parameters"));
    writeFileBytes(m_folder + "parameters/SigproPostMe256_frequency_domain_eq_mag.par",
                   "SigproPostMe2560Subband3 = 2.0\nSigproPostMe2560Subband7 = 0\nSigproPostMe2561Subband5 = 3.0\n");
    writeFileBytes(m_folder + "parameters/SigproPostMe256_frequency_domain_eq_phase.par",
                   "SigproPostMe2560Subband2 = 4\n");
    std::vector<double> eqGains(K, 0.5), plain(K, 1.0);
    eqGains[3] = 2.0;
    eqGains[7] = 0.0;
    struct Case
    {
        const char* pcIni;   // behind the common keys
        bool bTabOff;        // a tab clears the equaliser's bActive before the frames
        bool bEqualised;
        bool bPhase;         // the phase equaliser delays subband 2 of channel 0
    };
    const Case cases[] = {
        {"SigprobPostEqMeEnabled = 1\nSigproPostMe256bActive = 1\n", false, true, false},
        {"SigprobPostEqMeEnabled = 1\n", false, true, false},
        {"SigprobPostEqMeEnabled = 1\nSigproPostMe256bActive = 0\n", false, false, false},
        {"SigprobPostEqMeEnabled = 1\nSigproPostMe256bActive = 1\n", true, false, false},
        {"SigprobPostEqMeEnabled = 0\n", false, false, false},
        {"SigprobPostEqMeEnabled = 1\nbSigproPostMe256EnabledPhaseEq = 1\nbSigproPostMe256ActivePhaseEq = 1\n", false,
         true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeConfigFile("medsigpro_mesigpro.ini",
                        std::string("SigprobActive = 1\nSigprobSubbandSelectionEnabled = 0\n"
                                    "SigprobCombinerFreqEnabled = 0\nSigprobCombinerControlEnabled = 0\n"
                                    "SigproiNumSubbandsOut = 40\n"
                                    "SigproPostMe256pfMagDefaultValueCh0 = 0.5\n"
                                    "bActiveMagnitudeEqSigproPostMe2561 = 0\n") +
                            c.pcIni);
        tSp* ps = TovixAlgCoreMedsigproMesigproSigproInit(psRoot, psRootProfiler, R, 16000.0f, I, 1, N, 0);
        ASSERT_NE(ps, nullptr);
        if (!ps->bPostEqMeEnabled)
        {
            EXPECT_EQ(ps->psPostEqMe, nullptr);
        }
        else
        {
            ASSERT_NE(ps->psPostEqMe, nullptr);
            EXPECT_STREQ(ps->psPostEqMe->pcName, "SigproPostMe256");
            EXPECT_EQ(ps->psPostEqMe->iNumSubbands, K);
        }
        if (c.bTabOff)
            TovixAlgCoreFieldStore(&ps->psPostEqMe->bActive, 0);
        std::mt19937 rng(9);
        std::normal_distribution<float> g(0.0f, 1.0f);
        Rows me(I, R), spp(1, R), out(I, R);
        std::vector<std::vector<double>> x(I), y(I);
        for (int f = 0; f < T; ++f)
        {
            for (int i = 0; i < I; ++i)
                for (int j = 0; j < R; ++j)
                {
                    const int n = f * R + j;
                    me.data[i][j] = float(std::sin(0.05 * n + i) + 0.4 * std::sin(0.31 * n) + 0.2 * g(rng));
                    x[i].push_back(me.data[i][j]);
                }
            TovixAlgCoreMedsigproMesigproSigproProcess(ps, me.rows(), spp.rows(), out.rows());
            for (int i = 0; i < I; ++i)
                for (int j = 0; j < R; ++j)
                    y[i].push_back(out.data[i][j]);
        }
        for (int i = 0; i < I; ++i)
        {
            SCOPED_TRACE(i);
            const std::vector<double>& gains = c.bEqualised && i == 0 ? eqGains : plain;
            std::ostringstream args;
            args << N << " " << R << " " << K;
            for (double v : gains)
                args << " " << v;
            const std::vector<double> ref = model("stft", x[i], args.str());
            ASSERT_EQ(ref.size(), y[i].size());
            const double dSnr = snrDb(ref, y[i], size_t(N));
            RecordProperty("snr_db_case" + std::to_string(&c - cases) + "_" + std::to_string(i), std::to_string(dSnr));
            if (c.bPhase && i == 0)
                EXPECT_LT(dSnr, 20.0);  // subband 2 arrives a frame late
            else
                EXPECT_GE(dSnr, 60.0);
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFree(ps), 0);
    }
    // Without ME channels the equaliser has no channel and the frames run.
    tSp* ps = TovixAlgCoreMedsigproMesigproSigproInit(psRoot, psRootProfiler, R, 16000.0f, 0, 1, N, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_NE(ps->psPostEqMe, nullptr);
    Rows spp(1, R);
    for (int f = 0; f < 5; ++f)
        TovixAlgCoreMedsigproMesigproSigproProcess(ps, nullptr, spp.rows(), nullptr);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFree(ps), 0);
}

// Within the ME top: with "bSigproEnabled" and "SigprobActive" the chain's
// output is the stage's low-pass (a tone above the kept bins is removed);
// with "SigprobActive" off the frames pass unchanged.
TEST_F(SigproTest, MeTopRunsTheStageWhileActive)
{
    for (int bActive : {1, 0})
    {
        SCOPED_TRACE(bActive);
        writeConfigFile("medsigpro_mesigpro.ini",
                        "iNumMe = 1\niNumModIn = 0\niNumSppIn = 1\niNumModOut = 0\niFftOrder = 256\n"
                        "bSigproEnabled = 1\nSigprobActive = " + std::to_string(bActive) +
                            "\nSigprobSubbandSelectionEnabled = 0\nSigproiNumSubbandsOut = 20\n");
        tTovixAlgCoreMedsigproMesigpro* ps =
            TovixAlgCoreMedsigproMesigproInit(psRoot, psRootProfiler, 64, 1000.0f, 1, 0, 1, 0);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psSigpro, nullptr);
        Rows me(1, 64), mod(1, 64), spp(1, 64), out(1, 64), modOut(1, 64);
        double dIn = 0.0, dOut = 0.0;
        for (int f = 0; f < 40; ++f)
        {
            // 300 Hz: bin 76.8, far above the 20 kept bins.
            for (int j = 0; j < 64; ++j)
                me.data[0][j] = float(std::sin(2.0 * M_PI * 300.0 * (f * 64 + j) / 1000.0));
            TovixAlgCoreMedsigproMesigproProcess(ps, me.rows(), mod.rows(), spp.rows(), out.rows(), modOut.rows());
            if (f >= 10)
                for (int j = 0; j < 64; ++j)
                {
                    dIn += double(me.data[0][j]) * me.data[0][j];
                    dOut += double(out.data[0][j]) * out.data[0][j];
                }
        }
        if (bActive)
            EXPECT_LT(10.0 * std::log10(dOut / dIn), -60.0);
        else
            EXPECT_EQ(dOut, dIn);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproFree(ps), 0);
    }
}

}  // namespace mesigpro_sigpro_tests
