// Phone mixer and decorrelation: bands and shifts in closed form, a numpy
// frame model of mixing, shifts, rotation and resynchronisation, the exact
// phase after very long runs, and a tone and noise through real analysis
// and synthesis filterbanks.
#include "../speechenh_fixture.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/speechenh/icc/phonemixanddec.h"

namespace core_speechenh_icc_phonemixanddec_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec tMad;
using CRows = TestRows<tTovixAlgCoreComplex>;

class PhoneMixanddecTest : public SpeechenhTest
{
protected:
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixanddecFree(ps), 0);
        }
        SpeechenhTest::TearDown();
    }
    void make(int R, float fs, int K, int I, int O)
    {
        ps = TovixAlgCoreSpeechenhIccPhonesigenhMixanddecInit(psRoot, psRootProfiler, nullptr, R, fs, K, I, O);
        ASSERT_NE(ps, nullptr);
    }
    std::string runScript(const std::string& name, const std::string& args)
    {
        const std::string text = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR) + "/icc/" + name);
        return runPythonScript(text, m_folder + name, args);
    }
    tMad* ps = nullptr;
};

// Wrapped difference of two angles, in [-pi, pi].
double angleDiff(double a, double b)
{
    return std::remainder(a - b, 2.0 * M_PI);
}

// 16 kHz, N = 512 (257 bins), R = 128: output 0 has its bands at bins
// 0..28, 29..127 and 128..256 with shifts of 0, 1 and 2 bins and rotations
// of 2 pi D R / fs = 0.4021, 1.2566 and 3.0159 rad per frame; output 1 has
// its edges at bins 30 and 130 and offsets 8.5, 27 and 63 Hz.
TEST_F(PhoneMixanddecTest, BandsShiftsAndRotationsPerOutput)
{
    make(128, 16000.0f, 257, 1, 2);
    struct Row
    {
        int o, k, band, shift;
        double offsetHz;
    };
    const Row rows[] = {
        {0, 0, 0, 0, 8.0},    {0, 28, 0, 0, 8.0},   {0, 29, 1, 1, 25.0},  {0, 127, 1, 1, 25.0},
        {0, 128, 2, 2, 60.0}, {0, 256, 2, 2, 60.0}, {1, 29, 0, 0, 8.5},   {1, 30, 1, 1, 27.0},
        {1, 129, 1, 1, 27.0}, {1, 130, 2, 2, 63.0},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(ps->ppiBand[r.o][r.k], r.band) << r.o << "/" << r.k;
        EXPECT_EQ(ps->ppiShiftInBins[r.o][r.k], r.shift) << r.o << "/" << r.k;
        const double w = 2.0 * M_PI * r.offsetHz * 128.0 / 16000.0;
        // Single-precision cos/sin of a single-precision angle: 1e-6.
        EXPECT_NEAR(ps->ppcUpdate[r.o][r.k].re, std::cos(w), 1e-6) << r.o << "/" << r.k;
        EXPECT_NEAR(ps->ppcUpdate[r.o][r.k].im, std::sin(w), 1e-6) << r.o << "/" << r.k;
    }
    EXPECT_NEAR(2.0 * M_PI * 8.0 * 128 / 16000, 0.4021, 1e-4);
    EXPECT_NEAR(2.0 * M_PI * 25.0 * 128 / 16000, 1.2566, 1e-4);
    EXPECT_NEAR(2.0 * M_PI * 60.0 * 128 / 16000, 3.0159, 1e-4);
}

// Two inputs, three outputs, 129 bins at 16 kHz / 128, one path switched
// off and uneven gains, 40 frames of random spectra: every written bin
// matches the numpy model within 1e-5 (float32 products against the
// model's complex64 ones, values of order 1); bins that no shifted bin
// reaches hold quiet noise (|re|, |im| < 1e-10), never stale values.
TEST_F(PhoneMixanddecTest, MatchesTheNumpyFrameModel)
{
    const int I = 2, O = 3, K = 129, R = 128, T = 40;
    const float fs = 16000.0f;
    make(R, fs, K, I, O);
    const float gains[I][O] = {{1.0f, 0.5f, -0.25f}, {0.75f, 2.0f, 1.0f}};
    const T_BOOL act[I][O] = {{1, 1, 0}, {1, 0, 1}};
    for (int i = 0; i < I; ++i)
        for (int o = 0; o < O; ++o)
        {
            ps->ppfMixMatrix[i][o] = gains[i][o];
            ps->ppbActive[i][o] = act[i][o];
        }
    std::ostringstream data;
    data.precision(9);
    for (int i = 0; i < I; ++i)
        for (int o = 0; o < O; ++o)
            data << gains[i][o] << "\n";
    for (int i = 0; i < I; ++i)
        for (int o = 0; o < O; ++o)
            data << int(act[i][o]) << "\n";
    uint32_t seed = 12345u;
    auto uni = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    };
    std::vector<CRows> inputs;
    for (int t = 0; t < T; ++t)
    {
        inputs.emplace_back(I, K);
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
            {
                inputs.back().data[i][k] = tTovixAlgCoreComplex{uni(), uni()};
                data << inputs.back().data[i][k].re << " " << inputs.back().data[i][k].im << "\n";
            }
    }
    const std::string file = m_folder + "mad_data.txt";
    writeFileBytes(file, data.str());
    std::istringstream model(runScript("phonemixanddec_ref.py", file + " 2 3 129 16000 128 40"));
    CRows out(O, K, tTovixAlgCoreComplex{5.0f, 5.0f});
    int iUnreached = 0;
    for (int t = 0; t < T; ++t)
    {
        TovixAlgCoreSpeechenhIccPhonesigenhMixanddecProcess(ps, inputs[size_t(t)].ptr(), out.ptr());
        for (int o = 0; o < O; ++o)
            for (int k = 0; k < K; ++k)
            {
                std::string re, im;
                ASSERT_TRUE(model >> re >> im) << "model output ends at frame " << t;
                const tTovixAlgCoreComplex c = out.data[o][k];
                if (re == "nan")
                {
                    ++iUnreached;
                    EXPECT_LT(std::fabs(c.re), 1e-10f) << t << "/" << o << "/" << k;
                    EXPECT_LT(std::fabs(c.im), 1e-10f) << t << "/" << o << "/" << k;
                    continue;
                }
                EXPECT_NEAR(c.re, std::stod(re), 1e-5) << t << "/" << o << "/" << k;
                EXPECT_NEAR(c.im, std::stod(im), 1e-5) << t << "/" << o << "/" << k;
            }
    }
    EXPECT_GT(iUnreached, 0);
    EXPECT_EQ(ps->uFrameCounter, uint64_t(T));
    EXPECT_EQ(ps->iResyncOutput, (T / 3) % O);
}

// After 10^6 and 10^7 frames the resynchronised band holds the exact phase
// 2 pi (n D R mod fs) / fs of a float64 reference within 1e-3 rad (a
// single-precision phase of n D R would be off by up to 0.1 rad there).
// The counter lives in the instance: a second instance starts at 0.
TEST_F(PhoneMixanddecTest, ResynchronisationStaysExactAfterLongRuns)
{
    const int K = 129, R = 128;
    make(R, 16000.0f, K, 1, 2);
    CRows in(1, K, tTovixAlgCoreComplex{1.0f, 0.0f});
    CRows out(2, K);
    for (uint64_t n : {uint64_t(1000000), uint64_t(10000000)})
        for (int b = 0; b < 3; ++b)
        {
            // The frame whose counter reaches m = n + b resynchronises band m mod 3.
            const uint64_t m = n + uint64_t(b);
            ps->uFrameCounter = m - 1;
            ps->iResyncOutput = 1;
            TovixAlgCoreSpeechenhIccPhonesigenhMixanddecProcess(ps, in.ptr(), out.ptr());
            const int band = int(m % 3);
            const double D = (band == 0 ? 8.5 : band == 1 ? 27.0 : 63.0);
            const long double exact = 2.0L * 3.14159265358979323846264338L *
                                      std::fmod((long double)m * D * R, 16000.0L) / 16000.0L;
            int iChecked = 0;
            for (int k = 0; k < K; ++k)
                if (ps->ppiBand[1][k] == band)
                {
                    const tTovixAlgCoreComplex c = ps->ppcModTerm[1][k];
                    EXPECT_LT(std::fabs(angleDiff(std::atan2(c.im, c.re), double(exact))), 1e-3) << m;
                    EXPECT_NEAR(std::hypot(c.re, c.im), 1.0, 1e-6);
                    ++iChecked;
                }
            EXPECT_GT(iChecked, 0);
        }
    tMad* psOther = TovixAlgCoreSpeechenhIccPhonesigenhMixanddecInit(psRoot, psRootProfiler, nullptr, R, 16000.0f, K,
                                                                      1, 2);
    ASSERT_NE(psOther, nullptr);
    EXPECT_EQ(psOther->uFrameCounter, 0u);
    EXPECT_EQ(psOther->iResyncOutput, 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccPhonesigenhMixanddecFree(psOther), 0);
}

// Decorrelation off: every output bin is the mix, all bins written; gains
// 1.0 with two inputs give the sum on every output; a path switched off
// contributes nothing whatever its gain.
TEST_F(PhoneMixanddecTest, WithoutDecorrelationTheOutputIsTheMix)
{
    const int K = 65;
    make(64, 16000.0f, K, 2, 2);
    ps->bDecorrelationActive = 0;
    CRows in(2, K);
    for (int k = 0; k < K; ++k)
    {
        in.data[0][k] = tTovixAlgCoreComplex{float(k), 1.0f};
        in.data[1][k] = tTovixAlgCoreComplex{0.5f, -float(k)};
    }
    CRows out(2, K, tTovixAlgCoreComplex{99.0f, 99.0f});
    ps->ppbActive[1][1] = 0;
    ps->ppfMixMatrix[1][1] = 7.0f;
    TovixAlgCoreSpeechenhIccPhonesigenhMixanddecProcess(ps, in.ptr(), out.ptr());
    for (int k = 0; k < K; ++k)
    {
        EXPECT_EQ(out.data[0][k].re, float(k) + 0.5f);
        EXPECT_EQ(out.data[0][k].im, 1.0f - float(k));
        EXPECT_EQ(out.data[1][k].re, float(k));
        EXPECT_EQ(out.data[1][k].im, 1.0f);
    }
}

// A 1 kHz tone through analysis filterbank, decorrelation and synthesis
// filterbank at 16 kHz / 128 (N = 256): in the last 4 s (0.25 Hz bins) each
// output's spectral peak sits at 1 kHz + D(o) (25 Hz for output 0, 27 Hz for
// output 1) within one bin.  White noise through the same chain: the
// coherence of outputs 0 and 1 (scipy.signal.coherence, 512-sample
// segments) stays below 0.5 in every band above 1 kHz.
TEST_F(PhoneMixanddecTest, ToneMovesByTheOffsetAndOutputsDecorrelate)
{
    const int R = 128, N = 256, K = N / 2 + 1, O = 2;
    const float fs = 16000.0f;
    make(R, fs, K, 1, O);
    auto* psAna = TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, nullptr, nullptr, "", "", "", 0, N, R, fs, 1, 0);
    auto* psSyn =
        TovixAlgCoreCommonFilterbankSynthesisInit(psRoot, nullptr, nullptr, "", "", "", 0, N, N, R, fs, O, 0);
    ASSERT_NE(psAna, nullptr);
    ASSERT_NE(psSyn, nullptr);
    Rows frame(1, R), y(O, R);
    CRows X(1, K), Y(O, K);
    const int iFrames = int(5.0 * fs / R);
    std::ostringstream tone, noise;
    tone.precision(9);
    noise.precision(9);
    uint32_t seed = 99u;
    for (int pass = 0; pass < 2; ++pass)
    {
        TovixAlgCoreCommonFilterbankAnalysisReset(psAna);
        TovixAlgCoreCommonFilterbankSynthesisReset(psSyn);
        TovixAlgCoreSpeechenhIccPhonesigenhMixanddecReset(ps);
        std::ostringstream& os = pass == 0 ? tone : noise;
        for (int m = 0; m < iFrames; ++m)
        {
            for (int n = 0; n < R; ++n)
            {
                const double t = double(m * R + n) / fs;
                if (pass == 0)
                    frame.data[0][n] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * t));
                else
                {
                    seed = seed * 1664525u + 1013904223u;
                    frame.data[0][n] = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.5f;
                }
            }
            TovixAlgCoreCommonFilterbankAnalysisProcess(psAna, frame.ptr(), X.ptr());
            TovixAlgCoreSpeechenhIccPhonesigenhMixanddecProcess(ps, X.ptr(), Y.ptr());
            TovixAlgCoreCommonFilterbankSynthesisProcess(psSyn, Y.ptr(), y.ptr());
            if (m * R >= int(0.5 * fs))
                for (int n = 0; n < R; ++n)
                    os << y.data[0][n] << " " << y.data[1][n] << "\n";
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psAna), 0);
    EXPECT_EQ(TovixAlgCoreCommonFilterbankSynthesisFree(psSyn), 0);
    writeFileBytes(m_folder + "tone.txt", tone.str());
    writeFileBytes(m_folder + "noise.txt", noise.str());
    const std::string script =
        "import sys, numpy as np, scipy.signal as ss\n"
        "fs = 16000.0\n"
        "y = np.loadtxt(sys.argv[1], ndmin=2)\n"
        "n = int(4 * fs)\n"
        "for o in range(2):\n"
        "    s = np.abs(np.fft.rfft(y[-n:, o] * np.hanning(n)))\n"
        "    print(np.argmax(s) * fs / n)\n"
        "z = np.loadtxt(sys.argv[2], ndmin=2)\n"
        "f, c = ss.coherence(z[:, 0], z[:, 1], fs=fs, nperseg=512)\n"
        "print(np.max(c[f > 1000]))\n";
    std::istringstream res(runPythonScript(script, m_folder + "peaks.py", m_folder + "tone.txt " + m_folder + "noise.txt"));
    double p0 = 0, p1 = 0, coh = 1;
    ASSERT_TRUE(res >> p0 >> p1 >> coh);
    EXPECT_NEAR(p0, 1025.0, 0.25);
    EXPECT_NEAR(p1, 1027.0, 0.25);
    EXPECT_LT(coh, 0.5);
}

}  // namespace

}  // namespace core_speechenh_icc_phonemixanddec_test
