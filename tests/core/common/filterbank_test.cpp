/*
 * Drives the analysis and synthesis filterbanks frame by frame and compares them with references
 * computed here: a direct DFT, closed-form windows, a shifted history and a plain overlap-add
 * ring. Instances live under the fixture's root memory context and profiler, take R samples per
 * channel and call, and keep history or ring state between calls, so the frame order matters.
 * References in double precision are compared with tolerances; references that reuse the
 * instance's own window and FFT must match bit for bit. Two tests repeat their cases for several
 * loop variants and put the process back to the widest one at the end.
 */
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_kernels.h"
#include "core/common/filterbank_synthesis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/pal/pal_primitives.h"
#include "core/pal/random.h"
#include "core/pal/random_fast.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_filterbank_test {

namespace
{

const double kPi = 3.14159265358979323846;

typedef tTovixAlgCoreCommonFilterbankAnalysis Ana;
typedef tTovixAlgCoreCommonFilterbankSynthesis Syn;

// Spectra of all channels with a tTovixAlgCoreComplex** view.
struct Spectra
{
    // rows points into data, and the implicit copy duplicates those pointers. A copied Spectra
    // therefore has data of its own while ptr() still leads to the source's rows, until rows is
    // set again as the decimation test does. Reading a copy through data needs no such step.
    Spectra(int iRows, int iBins) : data(iRows, std::vector<tTovixAlgCoreComplex>(iBins)), rows(iRows)
    {
        // The pointers are taken once data has its final shape. Resizing data or one of its rows
        // later could leave them dangling.
        for (int r = 0; r < iRows; ++r)
            rows[r] = data[r].data();
    }
    tTovixAlgCoreComplex** ptr() { return rows.data(); }
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<tTovixAlgCoreComplex*> rows;
};

// Reference analysis prototype in double precision.
double protoA(int j)
{
    // Two pieces meet near the peak: a sine to the fourth power rising over 0..639 and a squared
    // sine falling over 640..1023. At 639 the rise gives sin(pi * 640 / 1281)^4 = 0.999997, at 640
    // the fall gives sin(pi * 384 / 769)^2 = 0.999996, so the maximum lies at 639. For j in
    // 0..1023 neither argument reaches 0, so the ends are small but positive.
    return j < 640 ? std::pow(std::sin(kPi * (j + 1) / 1281.0), 4) : std::pow(std::sin(kPi * (1024 - j) / 769.0), 2);
}

// Reference analysis window of the filterbank for (N, R, low delay).
std::vector<double> referenceAnalysisWindow(int N, int R, bool bLowDelay)
{
    // Doubles are used throughout so that the reference's own rounding stays far below the float
    // errors being measured.
    std::vector<double> w(N);
    for (int i = 0; i < N; ++i)
    {
        // Index i + 1 over N + 1 leaves out the zeros at both ends, so each of the N coefficients
        // is positive and the window is symmetric.
        const double s = std::sin(kPi * (i + 1) / (N + 1.0));
        // With N = 2R the analysis and synthesis windows each take the sine, whose product is a
        // Hann window; with more overlap the full Hann window is used. N = 256 gives s for R = 128
        // and s * s for R = 64.
        w[i] = N == 2 * R ? s : s * s;
        // The prototype has 1024 points, and a shorter window takes it at a constant step: N = 512
        // reads 0, 2, 4 up to 1022. The step is an integer division, so N has to divide 1024. The
        // value replaces the Hann value set just before.
        if (bLowDelay)
            w[i] = protoA(i * (1024 / N));
    }
    return w;
}

// One-sided DFT in double precision.
std::vector<std::complex<double>> dft(const std::vector<double>& x)
{
    const int N = static_cast<int>(x.size());
    // For real input the upper bins are the complex conjugates of the lower ones, so bins 0 to N /
    // 2 hold the whole spectrum.
    std::vector<std::complex<double>> X(N / 2 + 1);
    for (int k = 0; k <= N / 2; ++k)
    {
        std::complex<double> acc = 0.0;
        // A direct sum, independent of the FFT under test. It costs about N * N / 2 terms, 131584
        // for the largest N = 512 used with it.
        for (int n = 0; n < N; ++n)
            acc += x[n] * std::polar(1.0, -2.0 * kPi * double(k) * double(n % N) / N);
        X[k] = acc;
    }
    return X;
}

// Checks the address only. A null pointer usually converts to 0 and would count as aligned, so a
// true result does not prove that a buffer exists.
bool aligned64(const void* pv)
{
    return reinterpret_cast<uintptr_t>(pv) % 64u == 0;
}

// A copy of the filterbank loops: the vector layer's instruction set and
// the widest loops allowed under it.
struct LoopSet
{
    int iIsa, iKernels;
    // Selects the copy; false where the machine does not offer it.
    bool select() const
    {
        // An entry counts as selected when both calls return exactly the level asked for. The
        // second limit is not touched if the first fails. After a false result nothing is put back
        // here: callers move on to the next entry and finish with restore().
        return TovixPalLimitIsa(iIsa) == iIsa && TovixAlgCoreCommonFilterbankLimitKernels(iKernels) == iKernels;
    }
    // Back to the widest copies.
    static void restore()
    {
        // The limits outlast the test that set them, so tests running later in the same process
        // depend on this call. The results are ignored, since a machine may offer less than the
        // widest level.
        TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
        TovixAlgCoreCommonFilterbankLimitKernels(TOVIX_FB_KERNELS_AVX512);
    }
};
// Ordered from the plain loops to the widest. The two limits are independent: the last entry
// combines the AVX2 vector layer with the AVX-512 copy of the filterbank loops.
const LoopSet kLoopSets[] = {{TOVIX_PAL_ISA_PLAIN, TOVIX_FB_KERNELS_BASELINE},
                             {TOVIX_PAL_ISA_SSE2, TOVIX_FB_KERNELS_BASELINE},
                             {TOVIX_PAL_ISA_AVX2, TOVIX_FB_KERNELS_AVX2},
                             {TOVIX_PAL_ISA_AVX2, TOVIX_FB_KERNELS_AVX512}};

}  // namespace

// Adds creation helpers with a fixed sample rate of 16 kHz to the common fixture. The caller owns
// what they return and frees it with the matching free function.
class FilterbankTest : public FilterTest
{
protected:
    // Returns null when the sizes are refused, for instance for R = 0, so callers assert the
    // pointer before using it. pcPrefix is put in front of the configuration keys the analysis
    // reads.
    Ana* makeAna(int N, int R, bool bLowDelay = false, int iChannels = 1, const tTovixAlgCoreConfig* psConfig = nullptr,
                 const char* pcPrefix = "")
    {
        return TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, psRootProfiler, psConfig, pcPrefix, "", "",
                                                        bLowDelay, N, R, 16000.0f, iChannels, 0);
    }
    // L is the length of the synthesis window. It may be shorter than the transform length N, as
    // with low delay, but a longer one is refused and gives null.
    Syn* makeSyn(int N, int L, int R, bool bLowDelay = false, int iChannels = 1,
                 const tTovixAlgCoreConfig* psConfig = nullptr)
    {
        return TovixAlgCoreCommonFilterbankSynthesisInit(psRoot, psRootProfiler, psConfig, "", "", "", bLowDelay, N, L,
                                                         R, 16000.0f, iChannels, 0);
    }
};

// Analysis frames equal the DFT of window x history, computed independently in
// double precision, for the standard, square-root and low-delay windows.
TEST_F(FilterbankTest, AnalysisMatchesDoublePrecisionDft)
{
    struct Case
    {
        int N, R;
        bool bLowDelay;
    };
    // The entries cover Hann at four and eight times overlap (256/64 and 128/16), the square-root
    // window of N = 2R (256/128), and low delay with N = 8R and N = 4R (512/64 and 512/128).
    const Case cases[] = {{256, 64, false}, {256, 128, false}, {512, 64, true}, {512, 128, true}, {128, 16, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "N=" << c.N << " R=" << c.R << " lowdelay=" << c.bLowDelay);
        const int iChannels = 2;
        Ana* ps = makeAna(c.N, c.R, c.bLowDelay, iChannels);
        ASSERT_NE(ps, nullptr);
        // N / R frames fill the history once; three more push the first samples out again, so
        // shifting is tested too. N = 256 and R = 64 give 7 frames, or 448 samples.
        const int iFrames = c.N / c.R + 3;
        std::vector<std::vector<float>> x(iChannels);
        // Each channel has its own seed, so mixed-up channels would show as a mismatch.
        for (int ch = 0; ch < iChannels; ++ch)
            x[ch] = noise(iFrames * c.R, 11 + ch);
        Frames in(iChannels, c.R);
        Spectra out(iChannels, c.N / 2 + 1);
        for (int t = 0; t < iFrames; ++t)
        {
            for (int ch = 0; ch < iChannels; ++ch)
                for (int i = 0; i < c.R; ++i)
                    in.data[ch][i] = x[ch][t * c.R + i];
            // out is overwritten by each call, so the comparison below sees the spectrum of the
            // last frame.
            TovixAlgCoreCommonFilterbankAnalysisProcess(ps, in.ptr(), out.ptr());
        }
        const std::vector<double> w = referenceAnalysisWindow(c.N, c.R, c.bLowDelay);
        for (int ch = 0; ch < iChannels; ++ch)
        {
            // The last frame covers the newest N samples, oldest first. For N = 256, R = 64 and 7
            // frames these are samples 192 to 447.
            std::vector<double> seg(c.N);
            for (int n = 0; n < c.N; ++n)
                seg[n] = w[n] * x[ch][iFrames * c.R - c.N + n];
            const auto X = dft(seg);
            double dNorm = 0.0, dErr = 0.0;
            for (size_t k = 0; k < X.size(); ++k)
            {
                // std::norm is the squared magnitude, so the square root of dNorm is the Euclidean
                // norm of the spectrum. dErr is the largest error of a single bin; relating it to
                // the norm keeps weak bins from failing on rounding alone.
                dNorm += std::norm(X[k]);
                dErr = std::max(dErr, std::abs(X[k] - std::complex<double>(out.data[ch][k].re, out.data[ch][k].im)));
            }
            // Float32 FFT of O(N) terms: errors of a few 1e-7 of the frame norm.
            EXPECT_LT(dErr, 1e-5 * std::sqrt(dNorm));
            // The DC and Nyquist bins of a real signal are real. Their imaginary parts must be
            // exactly zero, not merely small.
            EXPECT_EQ(out.data[ch][0].im, 0.0f);
            EXPECT_EQ(out.data[ch][c.N / 2].im, 0.0f);
        }
        EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(ps), 0);
    }
}

// The prototypes are checked against given values, by the position of their peaks, and by their
// products with the analysis prototype, which decide whether overlapping blocks add up to the
// input again.
TEST_F(FilterbankTest, LowDelayPrototypesReproduceReferenceValues)
{
    // The analysis prototype has 1024 points. The synthesis prototypes have 512 and line up with
    // its second half, which is why the products below read protoA from index 512 on.
    std::vector<float> A(1024), S8(512), S4(512);
    TovixAlgCoreCommonFilterbankLowDelayAnalysisWindow(A.data());
    TovixAlgCoreCommonFilterbankLowDelaySynthesisWindow8(S8.data());
    TovixAlgCoreCommonFilterbankLowDelaySynthesisWindow4(S4.data());
    struct Ref
    {
        const std::vector<float>* v;
        int i;
        double value;
    };
    // The first value of A has four digits, and half a unit of its last digit is 0.0005 / 3.617 =
    // 1.4e-4 relative. That exceeds the general bound of 1e-4, hence the wider tolerance for this
    // one entry.
    const Ref refs[] = {{&A, 0, 3.617e-11},   {&A, 511, 0.81709},    {&A, 639, 0.999997},   {&A, 767, 0.75235},
                        {&A, 1023, 1.66896e-5}, {&S8, 0, 1.1415e-9},  {&S8, 127, 0.16531},   {&S8, 255, 0.88428},
                        {&S8, 383, 0.66967},  {&S8, 511, 5.6066e-5}, {&S4, 0, 3.5114e-4},   {&S4, 64, 0.24381},
                        {&S4, 128, 0.69957},  {&S4, 255, 1.32916},   {&S4, 325, 1.54019},   {&S4, 383, 1.21631},
                        {&S4, 511, 8.4271e-5}};
    // 1e-4 relative, or half a unit of the last digit the value is given with.
    for (const Ref& r : refs)
        EXPECT_NEAR((*r.v)[r.i] / r.value, 1.0, r.i == 0 && r.v == &A ? 1.5e-4 : 1e-4) << "index " << r.i << " value " << (*r.v)[r.i];
    // The entries at 639 and 640 differ by about 1.2e-6, some twenty float steps near 1, so
    // rounding does not move the peak.
    EXPECT_EQ(std::max_element(A.begin(), A.end()) - A.begin(), 639);
    // S4 peaks at 325 up to the resolution of its reference values.
    const auto itMax = std::max_element(S4.begin(), S4.end());
    EXPECT_NEAR(*itMax, 1.54019, 2e-4);
    EXPECT_NEAR(itMax - S4.begin(), 325, 3);
    // Products with the analysis prototype overlap-add to 1: hop 128 (8x), hop 256 (4x).
    for (int j = 0; j < 128; ++j)
    {
        // At hop 128 four blocks overlap in each output sample. For j = 0 the sum takes the
        // analysis prototype at 512, 640, 768 and 896, each times the synthesis value 512 places
        // lower.
        double d8 = 0.0;
        for (int k = 0; k < 4; ++k)
            d8 += protoA(512 + j + 128 * k) * S8[j + 128 * k];
        EXPECT_NEAR(d8, 1.0, 1e-6) << j;
    }
    // Points on the rising half of the 4x product, paired by index with piP. At 255 the product is
    // 0.75235 * 1.32916 = 1.0000, using the analysis value at 767 and the synthesis value at 255.
    const double pdP[] = {0.000288, 0.0766, 0.2322, 0.4925, 0.6996, 0.9765, 1.0};
    const int piP[] = {0, 32, 64, 101, 128, 192, 255};
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(protoA(512 + piP[k]) * S4[piP[k]], pdP[k], 1e-4) << piP[k];
    for (int j = 0; j < 256; ++j)
    {
        // At hop 256 just two blocks overlap, so the falling half of the product has to be one
        // minus the rising half.
        EXPECT_NEAR(protoA(512 + j) * S4[j] + protoA(768 + j) * S4[j + 256], 1.0, 1e-6) << j;
        // j = 0 has no predecessor inside the synthesis window. The slack of 1e-6 allows for float
        // rounding where the product is nearly flat.
        if (j > 0)
        {
            EXPECT_GE(protoA(512 + j) * S4[j], protoA(511 + j) * S4[j - 1] - 1e-6) << "rising half is monotone at " << j;
        }
    }
    // The falling half's tail approaches the squared 512-point Hann window.
    for (int j = 480; j < 512; ++j)
    {
        // The last entry is (pi / 513)^4 = 1.406e-9, the same as 1.66896e-5 * 8.4271e-5 from the
        // values above. There the relative part of the tolerance is about 1.4e-15, so the absolute
        // 1e-12 decides.
        const double w = std::pow(std::sin(kPi * (512 - j) / 513.0), 4);
        EXPECT_NEAR(protoA(512 + j) * S4[j], w, 1e-6 * w + 1e-12) << j;
    }
}

// Analysis followed by synthesis returns white noise delayed by L - R.
TEST_F(FilterbankTest, AnalysisSynthesisReconstructsDelayedNoise)
{
    struct Case
    {
        const char* pcName;
        int N, L, R;
        bool bLowDelay;
        double dMinSnrDb;
    };
    // The required SNR follows the window. The Hann forms over N + 1 add up to a constant only
    // approximately, and the ripple grows as fewer blocks overlap: 100 dB for N = 8R, 75 dB for
    // 4R, 50 dB for 2R. The low-delay pairs have products that sum to 1, so they must reach 100 dB
    // at both overlaps.
    const Case cases[] = {
        {"Hann N=8R", 512, 512, 64, false, 100.0},      {"Hann N=8R", 256, 256, 32, false, 100.0},
        {"Hann N=4R", 256, 256, 64, false, 75.0},       {"Hann N=4R", 512, 512, 128, false, 75.0},
        {"sqrt Hann N=2R", 256, 256, 128, false, 50.0}, {"sqrt Hann N=2R", 512, 512, 256, false, 50.0},
        {"low delay 8x", 512, 256, 64, true, 100.0},    {"low delay 8x", 1024, 512, 128, true, 100.0},
        {"low delay 8x", 256, 128, 32, true, 100.0},    {"low delay 4x", 512, 256, 128, true, 100.0},
        {"low delay 4x", 1024, 512, 256, true, 100.0},  {"low delay 4x", 256, 128, 64, true, 100.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pcName << " N=" << c.N << " R=" << c.R);
        // Set up before the instances are made, because the messages of interest are issued during
        // init.
        MessageCapture capture;
        Ana* psA = makeAna(c.N, c.R, c.bLowDelay, 1);
        Syn* psS = makeSyn(c.N, c.L, c.R, c.bLowDelay, 1);
        ASSERT_NE(psA, nullptr);
        ASSERT_NE(psS, nullptr);
        // A fallback to Hann windows still returns a usable instance, so it can be noticed only
        // through the message.
        EXPECT_FALSE(capture.contains("could not be configured for low delay"));
        // Long enough for the start-up to be a small part of the signal: N = 512 and R = 64 give
        // 360 frames, or 23040 samples.
        const int iFrames = 40 * (c.N / c.R) + 40;
        const std::vector<float> x = noise(iFrames * c.R, 5);
        std::vector<float> y(iFrames * c.R);
        Frames in(1, c.R), out(1, c.R);
        Spectra spec(1, c.N / 2 + 1);
        for (int t = 0; t < iFrames; ++t)
        {
            std::copy(x.begin() + t * c.R, x.begin() + (t + 1) * c.R, in.data[0].begin());
            TovixAlgCoreCommonFilterbankAnalysisProcess(psA, in.ptr(), spec.ptr());
            TovixAlgCoreCommonFilterbankSynthesisProcess(psS, spec.ptr(), out.ptr());
            std::copy(out.data[0].begin(), out.data[0].end(), y.begin() + t * c.R);
        }
        // The delay depends on the synthesis window and not on N. With N = 512 and R = 64 it is
        // 448 samples for L = 512 and 192 samples for the low-delay L = 256.
        const int iDelay = c.L - c.R;
        double dSig = 0.0, dErr = 0.0;
        // Skips the first N + L - R output samples, where the analysis history and the overlap-add
        // ring are still partly empty. From there on n - iDelay is at least N, so the index into x
        // stays in range.
        for (int n = c.N + iDelay; n < iFrames * c.R; ++n)
        {
            const double e = double(y[n]) - double(x[n - iDelay]);
            dSig += double(x[n - iDelay]) * x[n - iDelay];
            dErr += e * e;
        }
        // A perfect reconstruction would make dErr zero and the ratio infinite, which still passes
        // the comparison below.
        const double dSnr = 10.0 * std::log10(dSig / dErr);
        std::printf("[ reconstruction ] %-15s N=%4d R=%3d L=%4d delay=%4d  SNR %6.1f dB (required %.0f dB)\n",
                    c.pcName, c.N, c.R, c.L, iDelay, dSnr, c.dMinSnrDb);
        EXPECT_GT(dSnr, c.dMinSnrDb);
        EXPECT_EQ(TovixAlgCoreCommonFilterbankSynthesisFree(psS), 0);
        EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psA), 0);
    }
}

// Reads the windows straight out of the instances and compares them with closed forms, then checks
// the fallback from low delay and the sizes that are refused.
TEST_F(FilterbankTest, WindowsAndLowDelayFallback)
{
    {
        // N = 2R: square root of the Hann window on both sides; synthesis
        // scaled by R / sum w^2.
        Ana* psA = makeAna(256, 128);
        Syn* psS = makeSyn(256, 256, 128);
        ASSERT_NE(psA, nullptr);
        ASSERT_NE(psS, nullptr);
        // The squared sines over 257 add up to 257 / 2 = 128.5, so the synthesis window is the
        // sine times 128 / 128.5 = 0.9961.
        double dEnergy = 0.0;
        for (int i = 0; i < 256; ++i)
        {
            const double s = std::sin(kPi * (i + 1) / 257.0);
            EXPECT_NEAR(psA->pfWindow[i], s, 1e-6);
            dEnergy += s * s;
        }
        for (int i = 0; i < 256; ++i)
            EXPECT_NEAR(psS->pfWindow[i], std::sin(kPi * (i + 1) / 257.0) * 128.0 / dEnergy, 1e-6);
        TovixAlgCoreCommonFilterbankSynthesisFree(psS);
        TovixAlgCoreCommonFilterbankAnalysisFree(psA);
    }
    {
        // Window length 500 with R = 64 is padded to 512 with 12 leading zeros.
        Syn* psS = makeSyn(512, 500, 64);
        ASSERT_NE(psS, nullptr);
        // 500 is not a multiple of the hop. Eight blocks of 64 make 512, and the 12 extra samples
        // become zeros in front, so the window still ends with the transform.
        EXPECT_EQ(psS->iWindowLength, 512);
        EXPECT_EQ(psS->iWindowOffset, 0);
        EXPECT_EQ(psS->iNumOlaBlocks, 8);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(psS->pfWindow[i], 0.0f);
        EXPECT_GT(psS->pfWindow[12], 0.0f);
        EXPECT_NEAR(psS->pfWindow[12] / psS->pfWindow[511], 1.0, 1e-5);  // symmetric 500-point Hann
        TovixAlgCoreCommonFilterbankSynthesisFree(psS);
    }
    {
        // Low delay with N = 512, R = 64: analysis window = prototype at step 2.
        Ana* psA = makeAna(512, 64, true);
        ASSERT_NE(psA, nullptr);
        // The odd step visits even and odd indices alike, 14 positions from 0 to 481.
        for (int i = 0; i < 512; i += 37)
            EXPECT_NEAR(psA->pfWindow[i], protoA(2 * i), 1e-6);
        TovixAlgCoreCommonFilterbankAnalysisFree(psA);
        std::vector<float> S4(512);
        TovixAlgCoreCommonFilterbankLowDelaySynthesisWindow4(S4.data());
        // N = 4R selects the 4x prototype. Its 512 points are taken at step 2 for L = 256, and
        // since the same floats are copied the comparison is exact.
        Syn* psS = makeSyn(512, 256, 128, true);
        ASSERT_NE(psS, nullptr);
        for (int l = 0; l < 256; ++l)
            EXPECT_EQ(psS->pfWindow[l], S4[2 * l]);
        TovixAlgCoreCommonFilterbankSynthesisFree(psS);
    }
    struct Bad
    {
        int N, L, R;
    };
    // Too long, not 4R/8R, and a synthesis window that is not N/2 long.
    const Bad bad[] = {{2048, 1024, 256}, {384, 192, 64}, {512, 512, 64}};
    // A layout that low delay cannot serve is not an error: the instance is made with Hann windows
    // and a message. In the second entry N / R is 6, and in the third L would have to be 256.
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(testing::Message() << "N=" << b.N << " L=" << b.L << " R=" << b.R);
        MessageCapture capture;
        Syn* psS = makeSyn(b.N, b.L, b.R, true);
        ASSERT_NE(psS, nullptr);
        EXPECT_TRUE(capture.contains("Filterbank could not be configured for low delay. Standard Hann windows used.", 2));
        // Index L / 2 and its mirror image are compared as a ratio, which cancels the scaling of
        // the synthesis window. For L = 512 these are entries 256 and 255.
        const double dHann = std::pow(std::sin(kPi * (b.L / 2 + 1) / (b.L + 1.0)), 2);
        EXPECT_NEAR(psS->pfWindow[b.L / 2] / psS->pfWindow[b.L - 1 - b.L / 2 + 0], dHann /
                    std::pow(std::sin(kPi * (b.L - b.L / 2) / (b.L + 1.0)), 2), 1e-4);
        TovixAlgCoreCommonFilterbankSynthesisFree(psS);
        // Leaves out the third entry: N = 512 with R = 64 is a valid low-delay layout for the
        // analysis, which knows nothing of L and so has no reason to warn.
        if (b.L * 2 == b.N)
        {
            // A capture of its own, so that the synthesis message from above cannot satisfy the
            // check on the analysis.
            MessageCapture captureA;
            Ana* psA = makeAna(b.N, b.R, true);
            ASSERT_NE(psA, nullptr);
            EXPECT_TRUE(captureA.contains("Filterbank could not be configured for low delay", 2));
            EXPECT_NEAR(psA->pfWindow[7], std::pow(std::sin(kPi * 8 / (b.N + 1.0)), 2), 1e-6);
            TovixAlgCoreCommonFilterbankAnalysisFree(psA);
        }
    }
    // Windows that cannot fit the transform are refused.
    MessageCapture capture;
    // The window of 300 samples is longer than the 256-point transform.
    EXPECT_EQ(makeSyn(256, 300, 64), nullptr);
    EXPECT_EQ(makeAna(256, 0), nullptr);
    EXPECT_TRUE(capture.contains("cannot be used", 3));
}

// Silence is judged per channel: the silent one gets a tiny noise floor while its neighbour is
// transformed as usual. The synthesis does the same for a spectrum of zeros.
TEST_F(FilterbankTest, SilentInputGivesTinyNoiseNotZeros)
{
    Ana* psA = makeAna(256, 64, false, 2);
    Syn* psS = makeSyn(256, 256, 64, false, 2);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psS, nullptr);
    Frames in(2, 64), out(2, 64);
    Spectra spec(2, 129);
    // Channel 1 carries a signal, channel 0 stays silent.
    const std::vector<float> x = noise(64 * 8, 3);
    for (int t = 0; t < 8; ++t)
    {
        std::fill(in.data[0].begin(), in.data[0].end(), 0.0f);
        std::copy(x.begin() + 64 * t, x.begin() + 64 * (t + 1), in.data[1].begin());
        TovixAlgCoreCommonFilterbankAnalysisProcess(psA, in.ptr(), spec.ptr());
        double dMax = 0.0;
        bool bNonZero = false;
        for (const auto& c : spec.data[0])
        {
            dMax = std::max({dMax, std::fabs(double(c.re)), std::fabs(double(c.im))});
            // Looks at the real parts, since the imaginary part of the DC bin is zero in any case.
            bNonZero = bNonZero || c.re != 0.0f;
        }
        EXPECT_TRUE(bNonZero);
        EXPECT_LT(dMax, 1e-8);  // white noise of amplitude 1e-10 per bin
        // The noise floor keeps the DC bin real, just as the transform of a real signal does.
        EXPECT_EQ(spec.data[0][0].im, 0.0f);
    }
    // An all-zero spectrum gives a noise frame of at most 1e-10 and leaves the ring as it was.
    std::vector<float> ring(psS->ppfBuffer[1], psS->ppfBuffer[1] + psS->iWindowLength);
    // Only channel 1 is cleared. Channel 0 still holds its noise floor, so the two channels take
    // different paths in the same call.
    for (auto& c : spec.data[1])
        c = {0.0f, 0.0f};
    TovixAlgCoreCommonFilterbankSynthesisProcess(psS, spec.ptr(), out.ptr());
    bool bNonZero = false;
    for (float f : out.data[1])
    {
        EXPECT_LE(std::fabs(f), 1e-10f);
        bNonZero = bNonZero || f != 0.0f;
    }
    EXPECT_TRUE(bNonZero);
    EXPECT_EQ(ring, std::vector<float>(psS->ppfBuffer[1], psS->ppfBuffer[1] + psS->iWindowLength));
    // The ring position is shared by the channels and moves on with each call, even for a channel
    // that added nothing.
    EXPECT_EQ(psS->iOlaIndex, 1);
    // Reset clears the history: the next frame of zeros is silent again.
    EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisReset(psA), 0);
    EXPECT_EQ(TovixAlgCoreCommonFilterbankSynthesisReset(psS), 0);
    // Reset returns the ring to its first block, so an instance starts again as if newly made.
    EXPECT_EQ(psS->iOlaIndex, 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(psA->ppfBuffer[1][i], 0.0f);
    TovixAlgCoreCommonFilterbankSynthesisFree(psS);
    TovixAlgCoreCommonFilterbankAnalysisFree(psA);
}

// Checks the three address tables of the ring: row 0 is the read position of each block, row 1 the
// block before it, row 2 the number of samples from the read position to the ring's end.
TEST_F(FilterbankTest, OlaIndexCyclesAndSingleBlockHasNoOverlap)
{
    Syn* psS = makeSyn(128, 64, 64);
    ASSERT_NE(psS, nullptr);
    EXPECT_EQ(psS->iNumOlaBlocks, 1);
    // With L = R the previous block is the current one, so both positions are 0 and nothing
    // carries over between frames.
    EXPECT_EQ(psS->ppiOLAAddresses[0][0], 0);
    EXPECT_EQ(psS->ppiOLAAddresses[1][0], 0);
    EXPECT_EQ(psS->ppiOLAAddresses[2][0], 64);
    TovixAlgCoreCommonFilterbankSynthesisFree(psS);
    psS = makeSyn(256, 256, 64);
    ASSERT_NE(psS, nullptr);
    // Block i starts at 64 * i, and the block before it wraps at the front: for i = 0 it starts at
    // 192. The samples left before the ring's end are 256, 192, 128 and 64.
    const int piRead[] = {0, 64, 128, 192}, piPrev[] = {192, 0, 64, 128};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(psS->ppiOLAAddresses[0][i], piRead[i]);
        EXPECT_EQ(psS->ppiOLAAddresses[1][i], piPrev[i]);
        EXPECT_EQ(psS->ppiOLAAddresses[2][i], 256 - piRead[i]);
    }
    Spectra spec(1, 129);
    Frames out(1, 64);
    // Nine calls go through the four blocks twice and start a third round, so the wrap from 3 back
    // to 0 is seen two times.
    for (int t = 0; t < 9; ++t)
    {
        EXPECT_EQ(psS->iOlaIndex, t % 4);
        // Written anew for each frame, so the spectrum is not all zero even if the previous call
        // changed it in place.
        spec.data[0][3] = {1.0f, 0.0f};
        TovixAlgCoreCommonFilterbankSynthesisProcess(psS, spec.ptr(), out.ptr());
    }
    TovixAlgCoreCommonFilterbankSynthesisFree(psS);
}

TEST_F(FilterbankTest, DecimationGridSizesAndLayout)
{
    struct Case
    {
        int n, p, K, q, size, centres;
    };
    // At 16 kHz and 512 points a bin is 31.25 Hz wide, so 6000 Hz is bin 192 and the 192 bins
    // below stay untouched. With n = 1 there are 20 groups of 2 + 18 * 3 + 2 = 58 entries, since
    // the first lacks its lower neighbour and the last, at the Nyquist bin, its upper one. 192 +
    // 58 gives the grid size 250.
    const Case cases[] = {{0, 192, 19, 19, 211, 211}, {1, 192, 19, 58, 250, 212}, {2, 192, 19, 96, 288, 212}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "n=" << c.n);
        // Passed by pointer because the size calculation may move the cutoff. It is set again for
        // each case, and the check after the call shows that 6000 Hz is left alone.
        float fc = 6000.0f;
        int p, q, size, centres;
        TovixAlgCoreCommonFilterbankCalcDecGridSize(3.37f, &fc, c.n, 16000.0f, 512, &p, &q, &size, &centres);
        EXPECT_EQ(fc, 6000.0f);
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(q, c.q);
        EXPECT_EQ(size, c.size);
        if (c.n <= 1)
        {
            EXPECT_EQ(centres, c.centres);
        }
        if (size > 257)
            continue;  // more entries than bins: refused by the filterbanks
        std::vector<int> grid(size), pos(centres), bins(centres);
        TovixAlgCoreCommonFilterbankCalcDecGridCenters(grid.data(), pos.data(), bins.data(), p, q, c.n, centres, 512,
                                                        fc, 16000.0f);
        EXPECT_TRUE(TovixAlgCoreCommonFilterbankDecGridValid(grid.data(), size, 512));
        for (int i = 0; i < p; ++i)
            EXPECT_EQ(grid[i], i);
        EXPECT_EQ(grid[size - 1], 256);
        // Distance between centres in the grid. For n = 1 it is 3, so the centres sit at entries
        // 192, 195 and so on up to 249.
        const int m = 2 * c.n + 1;
        for (int k = 0; p + k * m < size; ++k)
        {
            const int iCentre = grid[p + k * m];
            // pos gives the place of a centre within the grid, bins the spectral bin it stands
            // for. Both begin with the p untouched bins, so group k is found at p + k.
            EXPECT_EQ(pos[p + k], p + k * m);
            EXPECT_EQ(bins[p + k], iCentre);
            for (int d = 1; d <= c.n; ++d)
            {
                // The last group ends at the Nyquist bin and has no upper neighbours.
                if (p + k * m + d < size)
                {
                    EXPECT_EQ(grid[p + k * m + d], iCentre + d);
                }
                // Below the first centre lie the p untouched bins, so lower neighbours exist from
                // the second group on.
                if (k > 0)
                {
                    EXPECT_EQ(grid[p + k * m - d], iCentre - d);
                }
            }
        }
        if (c.n == 1)
        {
            EXPECT_EQ(grid[193], grid[192] + 1);  // first group: centre and its upper neighbour
            EXPECT_EQ(grid[248], 255);           // last group: lower neighbour and the Nyquist bin
        }
    }
    // Cutoffs out of range are moved into it with a warning.
    {
        MessageCapture capture;
        float fc = 0.0f;
        int p, q, size, centres;
        TovixAlgCoreCommonFilterbankCalcDecGridSize(3.37f, &fc, 0, 16000.0f, 512, &p, &q, &size, &centres);
        // 16000 / 514 is 31.13, rounded up to 32 Hz as the lowest cutoff.
        EXPECT_EQ(fc, std::ceil(16000.0f / 514.0f));
        EXPECT_TRUE(capture.contains("fMainCutoffFrequency is not large enough, value has been adjusted.", 2));
        fc = 7990.0f;
        TovixAlgCoreCommonFilterbankCalcDecGridSize(3.37f, &fc, 1, 16000.0f, 512, &p, &q, &size, &centres);
        // The upper limit leaves room for the groups: 8000 - 224 = 7776 Hz for one neighbour. The
        // factors 7 here and 403 for a hundred neighbours both follow 4 n + 3.
        EXPECT_EQ(fc, 8000.0f - 32.0f * 7.0f);
        EXPECT_TRUE(capture.contains("fMainCutoffFreq is too high. Value has been adjusted", 2));
        // So many neighbouring bins that even the lowest cutoff is above the
        // highest (8000 - 32 * 403 < 0): the lowest stays, and the centres'
        // mel scale stays finite (a negative cutoff made it NaN).
        fc = 6000.0f;
        TovixAlgCoreCommonFilterbankCalcDecGridSize(3.37f, &fc, 100, 16000.0f, 512, &p, &q, &size, &centres);
        EXPECT_EQ(fc, std::ceil(16000.0f / 514.0f));
        // The sizes are checked because a vector cannot be made with a negative one. No values are
        // compared here; the call just has to run with the moved cutoff.
        if (size > 0 && centres > 0)
        {
            std::vector<int> grid(size), pos(centres), bins(centres);
            TovixAlgCoreCommonFilterbankCalcDecGridCenters(grid.data(), pos.data(), bins.data(), p, q, 100, centres,
                                                            512, fc, 16000.0f);
        }
    }
}

// Follows a spectrum through both ways of decimating: packed by the analysis and expanded by the
// synthesis, then, in demo mode, full width all the way with the synthesis thinning it out itself.
TEST_F(FilterbankTest, DecimatedAnalysisAndDemoModeSynthesis)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "FbDecEnabled = 1\nMainCutoffFreq = 6000\nDecFactor = 3.37\nNumNeighboringBins = 1\nDemoMode = 0\n");
    ASSERT_NE(psConfig, nullptr);
    Ana* psFull = makeAna(512, 128);
    Ana* psDec = makeAna(512, 128, false, 1, psConfig);
    ASSERT_NE(psDec, nullptr);
    EXPECT_TRUE(psDec->bFbDecEnabled);
    // The same layout as in the grid test: 192 untouched bins plus 58 grouped ones, and 192 + 20
    // centres.
    EXPECT_EQ(psDec->iDecGridSize, 250);
    EXPECT_EQ(psDec->iNumCenterBins, 212);
    Frames in(1, 128);
    Spectra full(1, 257), dec(1, 257);
    const std::vector<float> x = noise(128 * 6, 9);
    for (int t = 0; t < 6; ++t)
    {
        std::copy(x.begin() + 128 * t, x.begin() + 128 * (t + 1), in.data[0].begin());
        // Both instances read the same input frame. This works because neither has pre-emphasis
        // sections, which would filter the frame in place before the second call.
        TovixAlgCoreCommonFilterbankAnalysisProcess(psFull, in.ptr(), full.ptr());
        TovixAlgCoreCommonFilterbankAnalysisProcess(psDec, in.ptr(), dec.ptr());
    }
    // The decimated spectrum is packed: entry i carries bin piDecGrid[i]. Both sides run the same
    // transform, so the values must be equal without tolerance.
    for (int i = 0; i < psDec->iDecGridSize; ++i)
    {
        EXPECT_EQ(dec.data[0][i].re, full.data[0][psDec->piDecGrid[i]].re);
        EXPECT_EQ(dec.data[0][i].im, full.data[0][psDec->piDecGrid[i]].im);
    }
    // Entries behind the packed ones hold noise of at most 1e-10, so a reader of the full width
    // finds no stale values there.
    for (int i = psDec->iDecGridSize; i < 257; ++i)
    {
        EXPECT_LE(std::fabs(dec.data[0][i].re), 1e-10f);
        EXPECT_LE(std::fabs(dec.data[0][i].im), 1e-10f);
    }
    // The synthesis expands the decimated spectrum: transmitted bins exactly,
    // the others interpolated with random factors of at most 0.6.
    Syn* psSyn = makeSyn(512, 512, 128, false, 1, psConfig);
    ASSERT_NE(psSyn, nullptr);
    EXPECT_TRUE(psSyn->bFbDecEnabled);
    EXPECT_EQ(psSyn->iDecGridSize, 250);
    Frames out(1, 128);
    // The synthesis expands the spectrum in its input memory, so it gets a copy and dec remains as
    // the reference. The copied row pointer still leads into dec and has to be set to the copy's
    // own row before the call.
    Spectra work = dec;
    work.rows[0] = work.data[0].data();
    TovixAlgCoreCommonFilterbankSynthesisProcess(psSyn, work.ptr(), out.ptr());
    std::vector<bool> transmitted(257, false);
    for (int i = 0; i < psSyn->iDecGridSize; ++i)
    {
        transmitted[psSyn->piDecGrid[i]] = true;
        EXPECT_EQ(work.data[0][psSyn->piDecGrid[i]].re, dec.data[0][i].re);
        EXPECT_EQ(work.data[0][psSyn->piDecGrid[i]].im, dec.data[0][i].im);
    }
    for (int k = 0; k < 257; ++k)
    {
        // An interpolated bin may have one part equal to zero but not both, which would mean the
        // expansion had left it out.
        EXPECT_TRUE(std::isfinite(work.data[0][k].re) && std::isfinite(work.data[0][k].im));
        if (!transmitted[k])
        {
            EXPECT_GT(std::fabs(work.data[0][k].re) + std::fabs(work.data[0][k].im), 0.0f) << k;
        }
    }
    TovixAlgCoreCommonFilterbankSynthesisFree(psSyn);
    // psDec was made from this configuration and is freed further down, so an instance must not
    // need its configuration once init has returned.
    TovixAlgCoreConfigFree(psConfig);

    // Demo mode: the analysis delivers full spectra, the synthesis decimates
    // them itself; the transmitted bins come out unchanged (bit-exact).
    psConfig = loadConfigText("FbDecEnabled = 1\nNumNeighboringBins = 0\nMainCutoffFreq = 6000\nDecFactor = 3.37\n"
                              "DemoMode = 1\n");
    Ana* psDemoAna = makeAna(512, 128, false, 1, psConfig);
    Syn* psDemoSyn = makeSyn(512, 512, 128, false, 1, psConfig);
    ASSERT_NE(psDemoAna, nullptr);
    ASSERT_NE(psDemoSyn, nullptr);
    // In demo mode the flag is off on the analysis side although the configuration enables
    // decimation. That tells the two sides apart: the analysis delivers 257 bins, the synthesis
    // owns the grid.
    EXPECT_FALSE(psDemoAna->bFbDecEnabled);
    EXPECT_TRUE(psDemoSyn->bFbDecEnabled && psDemoSyn->bDemoMode);
    EXPECT_EQ(psDemoSyn->iDecGridSize, 211);
    Spectra demo(1, 257);
    TovixAlgCoreCommonFilterbankAnalysisReset(psDemoAna);
    // Replays the same six frames, so the last spectrum must equal the one psFull produced above.
    for (int t = 0; t < 6; ++t)
    {
        std::copy(x.begin() + 128 * t, x.begin() + 128 * (t + 1), in.data[0].begin());
        TovixAlgCoreCommonFilterbankAnalysisProcess(psDemoAna, in.ptr(), demo.ptr());
    }
    for (int k = 0; k < 257; ++k)
        EXPECT_EQ(demo.data[0][k].re, full.data[0][k].re);
    TovixAlgCoreCommonFilterbankSynthesisProcess(psDemoSyn, demo.ptr(), out.ptr());
    for (int i = 0; i < psDemoSyn->iDecGridSize; ++i)
    {
        // Here the spectrum stays at full width, so both sides are indexed by the bin k. In the
        // packed form above one side was indexed by i.
        const int k = psDemoSyn->piDecGrid[i];
        EXPECT_EQ(demo.data[0][k].re, full.data[0][k].re);
        EXPECT_EQ(demo.data[0][k].im, full.data[0][k].im);
    }
    TovixAlgCoreCommonFilterbankSynthesisFree(psDemoSyn);
    TovixAlgCoreCommonFilterbankAnalysisFree(psDemoAna);
    TovixAlgCoreCommonFilterbankAnalysisFree(psDec);
    TovixAlgCoreCommonFilterbankAnalysisFree(psFull);
    TovixAlgCoreConfigFree(psConfig);
}

// The tab's demonstration switch and noise gains, written between frames:
// switched off, the synthesis works on the full spectra as they come (bit
// for bit the output of a filterbank without decimation); switched on again
// with zero gains, every bin off the grid is zeroed and the grid bins pass.
TEST_F(FilterbankTest, DemonstrationFieldsWrittenBetweenFramesTakeEffect)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText("FbDecEnabled = 1\nDemoMode = 1\nMainCutoffFreq = 6000\n");
    ASSERT_NE(psConfig, nullptr);
    Syn* psDemo = makeSyn(512, 512, 128, false, 2, psConfig);
    Syn* psPlain = makeSyn(512, 512, 128, false, 2);
    ASSERT_NE(psDemo, nullptr);
    ASSERT_NE(psPlain, nullptr);
    ASSERT_TRUE(psDemo->bFbDecEnabled && psDemo->bDemoMode);
    Spectra a(2, 257), b(2, 257);
    Frames outA(2, 128), outB(2, 128);
    // Six frames of two channels with 257 complex bins take 4 * 257 * 6 = 6168 values. The last
    // one read below is x[6167], for t = 5, ch = 1 and k = 256.
    const std::vector<float> x = noise(4 * 257 * 6, 21);
    // The fields are written directly while no call is running, and the next call reads them. The
    // grid built at init stays in place, which is what allows switching back on later.
    psDemo->bFbDecEnabled = 0;
    psDemo->bDemoMode = 0;
    for (int t = 0; t < 6; ++t)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 257; ++k)
            {
                const size_t j = size_t(((t * 2 + ch) * 257 + k) * 2);
                a.data[ch][k] = b.data[ch][k] = tTovixAlgCoreComplex{x[j], x[j + 1]};
            }
        // Taken before the call because the synthesis may change the spectrum in place. Only its
        // data is read; its row pointers still lead to a.
        const Spectra input = a;
        TovixAlgCoreCommonFilterbankSynthesisProcess(psDemo, a.ptr(), outA.ptr());
        TovixAlgCoreCommonFilterbankSynthesisProcess(psPlain, b.ptr(), outB.ptr());
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ(outA.data[ch], outB.data[ch]) << "frame " << t << " channel " << ch;
            for (int k = 0; k < 257; ++k)
                EXPECT_EQ(a.data[ch][k].re, input.data[ch][k].re);
        }
    }
    psDemo->bFbDecEnabled = 1;
    psDemo->bDemoMode = 1;
    psDemo->fNoiseGainRe = 0.0f;
    psDemo->fNoiseGainIm = 0.0f;
    // a still holds the last frame's spectrum, which passed through unchanged while decimation was
    // off.
    const Spectra input = a;
    TovixAlgCoreCommonFilterbankSynthesisProcess(psDemo, a.ptr(), outA.ptr());
    std::vector<bool> onGrid(257, false);
    for (int i = 0; i < psDemo->iDecGridSize; ++i)
        onGrid[psDemo->piDecGrid[i]] = true;
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < 257; ++k)
        {
            // Bins off the grid are noise-filled through the two gains, so zero gains leave
            // exactly zero. A negative zero compares equal as well.
            EXPECT_EQ(a.data[ch][k].re, onGrid[k] ? input.data[ch][k].re : 0.0f) << ch << " " << k;
            EXPECT_EQ(a.data[ch][k].im, onGrid[k] ? input.data[ch][k].im : 0.0f) << ch << " " << k;
        }
    TovixAlgCoreCommonFilterbankSynthesisFree(psPlain);
    TovixAlgCoreCommonFilterbankSynthesisFree(psDemo);
    TovixAlgCoreConfigFree(psConfig);
}

// Groups that would be pushed past the Nyquist bin switch decimation off
// instead of indexing outside the spectra; bad factors are replaced.
TEST_F(FilterbankTest, UnfittingDecimationIsSwitchedOff)
{
    // A 64-point transform has just 33 bins of 250 Hz. Factor 1 with three neighbours asks for
    // groups of seven entries above the cutoff, more than that range can hold.
    tTovixAlgCoreConfig* psConfig =
        loadConfigText("FbDecEnabled = 1\nDecFactor = 1\nNumNeighboringBins = 3\nMainCutoffFreq = 6000\n");
    MessageCapture capture;
    Ana* psA = TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, psRootProfiler, psConfig, "", "", "", 0, 64, 16,
                                                       16000.0f, 1, 0);
    Syn* psS = TovixAlgCoreCommonFilterbankSynthesisInit(psRoot, psRootProfiler, psConfig, "", "", "", 0, 64, 64, 16,
                                                        16000.0f, 1, 0);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psS, nullptr);
    EXPECT_FALSE(psA->bFbDecEnabled);
    EXPECT_FALSE(psS->bFbDecEnabled);
    // One message from each side, since analysis and synthesis check the grid separately.
    EXPECT_EQ(capture.count("decimation switched off", 3), 2);
    // One frame through both sides shows that they work on plain 33-bin spectra after the
    // switch-off.
    Frames in(1, 16), out(1, 16);
    Spectra spec(1, 33);
    const std::vector<float> x = noise(16, 1);
    std::copy(x.begin(), x.end(), in.data[0].begin());
    TovixAlgCoreCommonFilterbankAnalysisProcess(psA, in.ptr(), spec.ptr());
    TovixAlgCoreCommonFilterbankSynthesisProcess(psS, spec.ptr(), out.ptr());
    TovixAlgCoreCommonFilterbankSynthesisFree(psS);
    TovixAlgCoreCommonFilterbankAnalysisFree(psA);
    TovixAlgCoreConfigFree(psConfig);

    psConfig = loadConfigText("FbDecEnabled = 1\nDecFactor = 0\nNumNeighboringBins = -2\n");
    psA = TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, psRootProfiler, psConfig, "", "", "", 0, 512, 128,
                                                  16000.0f, 1, 0);
    ASSERT_NE(psA, nullptr);
    EXPECT_TRUE(capture.contains("DecFactor 0 is not positive", 2));
    EXPECT_TRUE(capture.contains("NumNeighboringBins -2 is negative", 2));
    // Bad values are replaced by usable ones, so decimation stays on here, unlike in the case
    // above where the grid itself does not fit.
    EXPECT_EQ(psA->fDecFactor, 3.37f);
    EXPECT_EQ(psA->iNumNeighboringBins, 0);
    EXPECT_TRUE(psA->bFbDecEnabled);
    TovixAlgCoreCommonFilterbankAnalysisFree(psA);
    TovixAlgCoreConfigFree(psConfig);
}

// Keys of the analysis side carry the prefix; the pre-emphasis cascade reads
// "<prefix>PreEmphase..." and filters the input in place.
TEST_F(FilterbankTest, PrefixedKeysAndPreEmphasis)
{
    // The unprefixed key says the opposite of the prefixed one, so reading the wrong key would
    // show up as decimation being off. The section has b0 = 0.5 and zeros elsewhere, a plain gain
    // without memory.
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "MicFbDecEnabled = 1\nFbDecEnabled = 0\nMicPreEmphaseBiquad0b0 = 0.5\nMicPreEmphaseBiquad0b1 = 0\n"
        "MicPreEmphaseBiquad0b2 = 0\nMicPreEmphaseBiquad0a1 = 0\nMicPreEmphaseBiquad0a2 = 0\n");
    ASSERT_NE(psConfig, nullptr);
    MessageCapture capture;
    Ana* psA = TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, psRootProfiler, psConfig, "Mic", "AnaFBMic", "left",
                                                       0, 256, 64, 16000.0f, 1, 1);
    ASSERT_NE(psA, nullptr);
    EXPECT_TRUE(psA->bFbDecEnabled);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(psA->psMemManagement), "AnaFBMic");
    EXPECT_TRUE(capture.contains("Init: ", 0));
    Frames in(1, 64);
    Spectra spec(1, 129);
    for (int i = 0; i < 64; ++i)
        in.data[0][i] = 1.0f;
    TovixAlgCoreCommonFilterbankAnalysisProcess(psA, in.ptr(), spec.ptr());
    EXPECT_FLOAT_EQ(in.data[0][10], 0.5f);
    // The newest history sample (the ring's oldest sits at iHistoryStart).
    EXPECT_FLOAT_EQ(psA->ppfBuffer[0][(psA->iHistoryStart + 255) % 256], 0.5f);
    TovixAlgCoreCommonFilterbankAnalysisFree(psA);
    TovixAlgCoreConfigFree(psConfig);
}

// Filterbanks made without emphasis sections skip the empty cascade while
// nothing new is published; sections a tab publishes while they run are
// taken over at the next frame: a gain of 0.5 then halves the analysis input
// in place and the synthesis output (exactly: a power of two), against a
// twin synthesis that keeps its empty cascade.
TEST_F(FilterbankTest, EmphasisPublishedWhileRunningIsTakenOver)
{
    Ana* psA = makeAna(256, 64);
    Syn* psS = makeSyn(256, 256, 64);
    Syn* psTwin = makeSyn(256, 256, 64);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psS, nullptr);
    ASSERT_NE(psTwin, nullptr);
    Frames in(1, 64), out(1, 64), outTwin(1, 64);
    Spectra spec(1, 129), specTwin(1, 129);
    const std::vector<float> x = noise(64 * 6, 5);
    for (int f = 0; f < 6; ++f)
    {
        // Three frames have run with empty cascades by now. The section count is set before the
        // coefficients so that section 0 exists, and the commit comes last because it publishes
        // the edit.
        if (f == 3)
        {
            for (tTovixAlgCoreCommonBiquad* psEmphasis : {psA->psPreEmphasis, psS->psDeEmphasis})
            {
                TovixAlgCoreCommonBiquadSetNumBiquads(psEmphasis, 1);
                ASSERT_EQ(TovixAlgCoreCommonBiquadSetCoefficients(psEmphasis, 0, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f), 0);
                ASSERT_EQ(TovixAlgCoreCommonBiquadCommit(psEmphasis), 0);
            }
        }
        // Filled anew for each frame, since pre-emphasis overwrites the input from frame 3 on.
        for (int i = 0; i < 64; ++i)
            in.data[0][i] = x[size_t(64 * f + i)];
        TovixAlgCoreCommonFilterbankAnalysisProcess(psA, in.ptr(), spec.ptr());
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(in.data[0][i], (f < 3 ? 1.0f : 0.5f) * x[size_t(64 * f + i)]) << "frame " << f << " i " << i;
        // Copied before either synthesis runs, because a call may change the spectrum it is given.
        // Both instances thus start from the same values.
        std::copy(spec.data[0].begin(), spec.data[0].end(), specTwin.data[0].begin());
        TovixAlgCoreCommonFilterbankSynthesisProcess(psS, spec.ptr(), out.ptr());
        TovixAlgCoreCommonFilterbankSynthesisProcess(psTwin, specTwin.ptr(), outTwin.ptr());
        // The section has no memory, so the gain applies from the first sample of frame 3. Both
        // rings hold the same content, as de-emphasis acts on the output and not on the ring.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(out.data[0][i], (f < 3 ? 1.0f : 0.5f) * outTwin.data[0][i]) << "frame " << f << " i " << i;
    }
    TovixAlgCoreCommonFilterbankSynthesisFree(psTwin);
    TovixAlgCoreCommonFilterbankSynthesisFree(psS);
    TovixAlgCoreCommonFilterbankAnalysisFree(psA);
}

// The analysis history is a ring: every frame must give bit for bit the
// spectrum of window x (history shifted by R, oldest first), computed here
// the plain way with the same window and FFT set-up, over frameshifts that
// do and do not divide N (the new samples then straddle the ring's end),
// with silent stretches and a reset in between.
TEST_F(FilterbankTest, AnalysisRingEqualsShiftedHistoryBitForBit)
{
    struct Case
    {
        int N, R, iChannels;
    };
    // Hops that divide N keep each write in one piece. With N = 256 and R = 96 the third frame
    // starts at 192: 64 samples fill the ring to its end and 32 go to the front. N = R replaces
    // the whole history, and R = 1 moves it by single samples.
    const Case cases[] = {{256, 64, 1}, {256, 96, 3}, {200, 64, 2}, {128, 128, 1}, {512, 500, 1}, {64, 1, 1},
                          {2048, 512, 1}, {248, 40, 2}};
    // Every copy of the loops the machine offers (AVX2 and AVX-512 too).
    for (const LoopSet& set : kLoopSets)
    {
        if (!set.select())
            continue;
        SCOPED_TRACE(testing::Message() << "instruction set " << set.iIsa << ", loops " << set.iKernels);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "N=" << c.N << " R=" << c.R << " channels=" << c.iChannels);
            Ana* ps = makeAna(c.N, c.R, false, c.iChannels);
            ASSERT_NE(ps, nullptr);
            // The loops read window and history rows from 64-byte boundaries.
            EXPECT_TRUE(aligned64(ps->pfWindow));
            for (int ch = 0; ch < c.iChannels; ++ch)
                EXPECT_TRUE(aligned64(ps->ppfBuffer[ch])) << ch;
            const int iBins = c.N / 2 + 1;
            std::vector<std::vector<float>> history(c.iChannels, std::vector<float>(c.N, 0.0f));
            std::vector<float> windowed(c.N);
            std::vector<tTovixAlgCoreComplex> expected(iBins);
            Frames in(c.iChannels, c.R);
            Spectra out(c.iChannels, iBins);
            // Enough frames to fill the history before and after the reset halfway. N = 256 and R
            // = 64 give 19 frames with the reset at frame 9.
            const int iFrames = 3 * (c.N / c.R) + 7;
            for (int t = 0; t < iFrames; ++t)
            {
                // The reference history is cleared together with the instance; otherwise the two
                // would differ until the old samples had left.
                if (t == iFrames / 2)
                {
                    EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisReset(ps), 0);
                    for (auto& h : history)
                        std::fill(h.begin(), h.end(), 0.0f);
                }
                // Channel 0 falls silent for a while (its history empties).
                const bool bSilent0 = t >= 2 && t < 2 + c.N / c.R + 1;
                // The silence spans N / R + 1 frames, always more than N samples. For N = 256 and
                // R = 64 it covers frames 2 to 6, or 320 samples, so the history is empty for part
                // of it.
                for (int ch = 0; ch < c.iChannels; ++ch)
                {
                    const std::vector<float> x = noise(c.R, 1000u * unsigned(t) + unsigned(ch));
                    for (int i = 0; i < c.R; ++i)
                        in.data[ch][i] = (ch == 0 && bSilent0) ? 0.0f : x[i];
                }
                TovixAlgCoreCommonFilterbankAnalysisProcess(ps, in.ptr(), out.ptr());
                for (int ch = 0; ch < c.iChannels; ++ch)
                {
                    std::vector<float>& h = history[ch];
                    // Moves the history towards the front, where a forward copy may overlap
                    // itself. With R = N the range is empty and the new frame replaces everything.
                    std::copy(h.begin() + c.R, h.end(), h.begin());
                    std::copy(in.data[ch].begin(), in.data[ch].end(), h.end() - c.R);
                    bool bZero = true;
                    // Subnormal samples count as silence too, so the reference chooses the noise
                    // floor for a history that holds nothing else.
                    for (float v : h)
                        bZero = bZero && (v == 0.0f || std::fpclassify(v) == FP_SUBNORMAL);
                    if (bZero)
                    {
                        // A noise floor instead of a transform: uniform parts of rms
                        // 1e-10, so at most sqrt(3) 1e-10.
                        for (int k = 0; k < iBins; ++k)
                            ASSERT_LE(std::max(std::fabs(out.data[ch][k].re), std::fabs(out.data[ch][k].im)), 1.75e-10f)
                                << t;
                        continue;
                    }
                    // Uses the instance's own window and FFT set-up, so the rounding is the same
                    // and exact equality can be demanded. What remains under test is the ring's
                    // order and the windowing loops.
                    for (int i = 0; i < c.N; ++i)
                        windowed[i] = ps->pfWindow[i] * h[i];
                    TovixAlgCorePalFftForwardReal(ps->psFft, windowed.data(), expected.data());
                    for (int k = 0; k < iBins; ++k)
                    {
                        ASSERT_EQ(out.data[ch][k].re, expected[k].re)
                            << "frame " << t << " channel " << ch << " bin " << k;
                        ASSERT_EQ(out.data[ch][k].im, expected[k].im)
                            << "frame " << t << " channel " << ch << " bin " << k;
                    }
                }
            }
            EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(ps), 0);
        }
    }
    LoopSet::restore();
}

// Channels stepped one by one apart from process (each with an FFT and a
// work row of its own, as an owner's jobs step them) give process's spectra
// bit for bit; a channel step without the transform only moves the history,
// so the next transformed step still matches.  Ring positions that wrap in
// two pieces are included.
TEST_F(FilterbankTest, ChannelStepsEqualTheProcessOfAllChannels)
{
    struct Case
    {
        int N, R, iChannels;
    };
    // N = 200 with R = 64 wraps in two pieces: the fourth frame starts at 192, puts 8 samples at
    // the end and 56 at the front.
    const Case cases[] = {{256, 64, 2}, {200, 64, 3}, {512, 96, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "N=" << c.N << " R=" << c.R << " channels=" << c.iChannels);
        Ana* psAll = makeAna(c.N, c.R, false, c.iChannels);
        Ana* psOne = makeAna(c.N, c.R, false, c.iChannels);
        ASSERT_NE(psAll, nullptr);
        ASSERT_NE(psOne, nullptr);
        const int iBins = c.N / 2 + 1;
        std::vector<tTovixAlgCorePalFft*> ffts;
        // 16 extra floats are 64 bytes, enough to move the start up to the next 64-byte boundary
        // and still have N floats left.
        std::vector<std::vector<float>> work(size_t(c.iChannels), std::vector<float>(size_t(c.N) + 16));
        // The channel step takes the ring position as an argument, so it is kept here, one per
        // channel, and advanced by R after each step.
        std::vector<int> starts(size_t(c.iChannels), 0);
        for (int ch = 0; ch < c.iChannels; ++ch)
            ffts.push_back(TovixAlgCorePalFftInit(psRoot, c.N, TOVIX_PAL_FFT_REAL));
        tTovixPalRng sRng;
        TovixPalRngSeed(&sRng, 5);
        Frames in(c.iChannels, c.R);
        Spectra all(c.iChannels, iBins), one(c.iChannels, iBins);
        for (int t = 0; t < 3 * (c.N / c.R) + 5; ++t)
        {
            for (int ch = 0; ch < c.iChannels; ++ch)
            {
                const std::vector<float> x = noise(c.R, 77u * unsigned(t) + unsigned(ch));
                std::copy(x.begin(), x.end(), in.data[ch].begin());
            }
            TovixAlgCoreCommonFilterbankAnalysisProcess(psAll, in.ptr(), all.ptr());
            for (int ch = 0; ch < c.iChannels; ++ch)
            {
                // Channel 1 skips the transform of every third frame.
                const bool bTransform = !(ch == 1 && t % 3 == 1);
                TovixAlgCoreCommonFilterbankAnalysisProcessChannel(
                    psOne, ch, starts[size_t(ch)], in.data[ch].data(), T_BOOL(bTransform), ffts[size_t(ch)],
                    TovixAlgCoreCommonFilterbankAlign64(work[size_t(ch)].data()), nullptr, &sRng, one.data[ch].data());
                // Advances even when the transform was skipped, because the step has stored the
                // new samples all the same. Without this the next step would overwrite them.
                starts[size_t(ch)] = (starts[size_t(ch)] + c.R) % c.N;
                // A skipped frame leaves no new spectrum to compare. For channel 1 these are
                // frames 1, 4, 7 and so on.
                if (!bTransform)
                    continue;
                for (int k = 0; k < iBins; ++k)
                {
                    ASSERT_EQ(one.data[ch][k].re, all.data[ch][k].re) << "frame " << t << " channel " << ch << " bin " << k;
                    ASSERT_EQ(one.data[ch][k].im, all.data[ch][k].im) << "frame " << t << " channel " << ch << " bin " << k;
                }
            }
        }
        for (tTovixAlgCorePalFft* psFft : ffts)
            EXPECT_EQ(TovixAlgCorePalFftFree(psFft), 0);
        EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psAll), 0);
        EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psOne), 0);
    }
}

// The one-pass overlap-add equals, bit for bit, the plain one: zero the
// previous block, add the windowed segment into the ring from the read
// position on (wrapping), copy the block at the read position out; frames
// with an all-zero spectrum leave the ring alone.  Window lengths below N
// (low delay, padded windows) and a single block are included.
TEST_F(FilterbankTest, OverlapAddEqualsPlainRingBitForBit)
{
    struct Case
    {
        int N, L, R;
        bool bLowDelay;
        int iChannels;
    };
    // N = 512 with L = 256 is the low-delay form, 256/250/50 and 248/240/40 use slightly fewer
    // samples than the transform delivers, and 128/64/64 has a single block without overlap.
    const Case cases[] = {{256, 256, 64, false, 2}, {512, 256, 64, true, 1}, {256, 250, 50, false, 1},
                          {128, 64, 64, false, 1},  {256, 256, 128, false, 3}, {100, 100, 25, false, 1},
                          {2048, 2048, 512, false, 1}, {248, 240, 40, false, 2}};
    // Every copy of the loops the machine offers (AVX2 and AVX-512 too).
    for (const LoopSet& set : kLoopSets)
    {
        if (!set.select())
            continue;
        SCOPED_TRACE(testing::Message() << "instruction set " << set.iIsa << ", loops " << set.iKernels);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "N=" << c.N << " L=" << c.L << " R=" << c.R);
            Syn* ps = makeSyn(c.N, c.L, c.R, c.bLowDelay, c.iChannels);
            ASSERT_NE(ps, nullptr);
            // Taken from the instance and not from the case, since init may lengthen the window to
            // a multiple of the hop.
            const int L = ps->iWindowLength;
            const int iBins = c.N / 2 + 1;
            // The scaled window belongs with the unscaled inverse FFT and the plain window with
            // the scaled one. The choice here and the one before the inverse transform below have
            // to agree.
            const float* pfWindow = ps->pfWindowScaled != nullptr ? ps->pfWindowScaled : ps->pfWindow;
            // Scaled window (where there is one) and rings start on 64-byte
            // boundaries.
            EXPECT_TRUE(ps->pfWindowScaled == nullptr || aligned64(ps->pfWindowScaled));
            for (int ch = 0; ch < c.iChannels; ++ch)
                EXPECT_TRUE(aligned64(ps->ppfBuffer[ch])) << ch;
            std::vector<std::vector<float>> ring(c.iChannels, std::vector<float>(L, 0.0f));
            std::vector<float> ifft(c.N);
            Spectra spec(c.iChannels, iBins), copy(c.iChannels, iBins);
            Frames out(c.iChannels, c.R);
            int iBlock = 0;
            // At least four turns of the ring, so each block is cleared and reused several times:
            // 21 frames for L = 256 and R = 64.
            const int iFrames = 4 * (L / c.R) + 5;
            for (int t = 0; t < iFrames; ++t)
            {
                for (int ch = 0; ch < c.iChannels; ++ch)
                {
                    const std::vector<float> x = noise(2 * iBins, 77u * unsigned(t) + unsigned(ch));
                    // Every fifth frame of channel 0 is an all-zero spectrum.
                    const bool bZero = ch == 0 && t % 5 == 3;
                    for (int k = 0; k < iBins; ++k)
                    {
                        // The DC bin and, for even N, the bin at N / 2 are real in the spectrum of
                        // a real signal, so their imaginary parts are set to zero.
                        const float im = k == 0 || 2 * k == c.N ? 0.0f : x[2 * k + 1];
                        spec.data[ch][k] = bZero ? tTovixAlgCoreComplex{0.0f, 0.0f} : tTovixAlgCoreComplex{x[2 * k], im};
                    }
                    // Kept apart because the synthesis may change its input in place, while the
                    // reference needs the original spectrum.
                    copy.data[ch] = spec.data[ch];
                }
                TovixAlgCoreCommonFilterbankSynthesisProcess(ps, spec.ptr(), out.ptr());
                const int b = iBlock * c.R;
                // The block read in the previous frame, wrapped at the front: for b = 0, L = 256
                // and R = 64 it starts at 192. With a single block it equals b, so the block is
                // cleared before the new segment goes in.
                const int cPrev = (b - c.R + L) % L;
                for (int ch = 0; ch < c.iChannels; ++ch)
                {
                    bool bZero = true;
                    for (const auto& v : copy.data[ch])
                        bZero = bZero && v.re == 0.0f && v.im == 0.0f;
                    // The reference ring stays as it is for this channel, but iBlock still moves
                    // on below because the channels share it.
                    if (bZero)
                    {
                        for (int i = 0; i < c.R; ++i)
                            ASSERT_LE(std::fabs(out.data[ch][i]), 1e-10f);
                        continue;
                    }
                    if (ps->pfWindowScaled != nullptr)
                        TovixAlgCorePalFftInverseRealUnscaled(ps->psFft, copy.data[ch].data(), ifft.data());
                    else
                        TovixAlgCorePalFftInverseReal(ps->psFft, copy.data[ch].data(), ifft.data());
                    std::vector<float>& r = ring[ch];
                    // Has to come before the addition: the segment's last block lands on these
                    // samples and must not add to output already delivered.
                    std::fill(r.begin() + cPrev, r.begin() + cPrev + c.R, 0.0f);
                    // The window covers the last L samples of the transform: N = 512 and L = 256
                    // start at sample 256. The index wraps at the ring's end, so a segment
                    // starting at block 1 finishes in block 0.
                    for (int k = 0; k < L; ++k)
                        r[(b + k) % L] += pfWindow[k] * ifft[c.N - L + k];
                    // b + i needs no wrap, because a block of R samples starting at a multiple of
                    // R ends within the ring.
                    for (int i = 0; i < c.R; ++i)
                        ASSERT_EQ(out.data[ch][i], r[b + i]) << "frame " << t << " channel " << ch << " sample " << i;
                }
                iBlock = (iBlock + 1) % (L / c.R);
            }
            EXPECT_EQ(TovixAlgCoreCommonFilterbankSynthesisFree(ps), 0);
        }
    }
    LoopSet::restore();
}

}  // namespace core_common_filterbank_test
