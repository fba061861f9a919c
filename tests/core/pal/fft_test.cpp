#include "core/pal/fft.h"

#include "core/pal/direct_spectrum.h"
#include "core/pal/pal_primitives.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace core_pal_fft_test {

namespace
{

// A context "Tovix.Fft" of the real memory manager; buffers come from it, so
// rows are 4-byte but not 16-byte aligned as everywhere in the core.
class FftTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psMem = TovixAlgCoreMemmanInit(psRoot, "Fft", "FFT test");
        ASSERT_NE(psMem, nullptr);
    }
    void TearDown() override
    {
        if (psRoot != nullptr)
        {
            EXPECT_EQ(psMem->psAllocList, nullptr) << "blocks left in the context";
            EXPECT_EQ(TovixAlgCoreMemmanDeinit(psMem), 0);
            EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        }
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
};

// A row of floats either from the memory manager (unaligned like the core's
// rows) or 64-byte aligned, released with the fixture's context.
struct Row
{
    float* p = nullptr;
    int n = 0;
    tTovixAlgCoreMemManagement* mem = nullptr;
    void* aligned = nullptr;
    float* block = nullptr;

    Row(int count, bool bAligned, tTovixAlgCoreMemManagement* psMem) : n(count), mem(psMem)
    {
        if (bAligned)
        {
            aligned = std::aligned_alloc(64, ((static_cast<size_t>(count) * 4 + 63) / 64) * 64 + 64);
            p = static_cast<float*>(aligned);
        }
        else
        {
            // A row of the memory manager, moved by one float should the
            // allocator ever hand out a 16-byte aligned one.
            TovixAlgCoreMemmanAlloc1D(&block, count + 1, sizeof(float), "pfRow", psMem);
            p = block + (reinterpret_cast<uintptr_t>(block) % 16 == 0 ? 1 : 0);
            EXPECT_NE(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        }
        for (int k = 0; k < count; k++)
            p[k] = 0.0f;
    }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    ~Row()
    {
        if (aligned)
            std::free(aligned);
        else
            TovixAlgCoreMemmanFree1D(&block, n + 1, sizeof(float), mem);
    }
    tTovixAlgCoreComplex* c() { return reinterpret_cast<tTovixAlgCoreComplex*>(p); }
};

typedef std::vector<std::complex<double>> Spectrum;

// Direct double-precision DFT; twiddles from an exact table of N entries.
Spectrum dft(const std::vector<std::complex<double>>& x, int sign)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> w(n);
    for (size_t k = 0; k < n; k++)
        w[k] = std::polar(1.0, sign * 2.0 * M_PI * double(k) / double(n));
    Spectrum X(n);
    for (size_t k = 0; k < n; k++)
    {
        std::complex<double> s = 0.0;
        size_t idx = 0;
        for (size_t j = 0; j < n; j++)
        {
            s += x[j] * w[idx];
            idx += k;
            if (idx >= n)
                idx -= n;
        }
        X[k] = s;
    }
    return X;
}

// ||a - b|| / ||b|| over the first count entries.
double relativeError(const std::vector<std::complex<double>>& a, const Spectrum& b, size_t count)
{
    double e = 0.0, r = 0.0;
    for (size_t k = 0; k < count; k++)
    {
        e += std::norm(a[k] - b[k]);
        r += std::norm(b[k]);
    }
    return r > 0 ? std::sqrt(e / r) : std::sqrt(e);
}

double relativeError(const float* a, const float* b, int count)
{
    double e = 0.0, r = 0.0;
    for (int k = 0; k < count; k++)
    {
        e += double(a[k] - b[k]) * double(a[k] - b[k]);
        r += double(b[k]) * double(b[k]);
    }
    return std::sqrt(e / r);
}

// Lengths 2 ... 16384 (powers of two) and a few others FFTW handles exactly.
std::vector<int> lengths()
{
    std::vector<int> v;
    for (int n = 2; n <= 16384; n *= 2)
        v.push_back(n);
    for (int n : {1, 3, 5, 12, 100, 1000, 1023})
        v.push_back(n);
    return v;
}

// float32 FFT: rms error ~ eps * log2 N (<= 2e-6 at N = 16384); 1e-5 leaves
// room for the unscaled sums of the forward transform.
const double kTolerance = 1e-5;

}  // namespace

TEST_F(FftTest, ImpulseAtN512)
{
    MessageCapture messages;
    tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, 512, TOVIX_PAL_FFT_REAL);
    ASSERT_NE(psFft, nullptr);
    EXPECT_EQ(psFft->iOrder, 9);
    EXPECT_EQ(psFft->iType, 1);
    EXPECT_EQ(psFft->psMem, psMem);

    Row x(512, false, psMem), spectrum(2 * 257, false, psMem), back(512, false, psMem);
    x.p[0] = 1.0f;
    TovixAlgCorePalFftForwardReal(psFft, x.p, spectrum.c());
    for (int k = 0; k < 257; k++)
    {
        EXPECT_EQ(spectrum.c()[k].re, 1.0f) << k;
        EXPECT_EQ(spectrum.c()[k].im, 0.0f) << k;
    }
    TovixAlgCorePalFftInverseReal(psFft, spectrum.c(), back.p);
    EXPECT_NEAR(back.p[0], 1.0f, 1e-7);
    for (int k = 1; k < 512; k++)
        EXPECT_NEAR(back.p[k], 0.0f, 1e-7) << k;
    // The inverse leaves its source alone.
    for (int k = 0; k < 257; k++)
        EXPECT_EQ(spectrum.c()[k].re, 1.0f) << k;
    EXPECT_EQ(TovixAlgCorePalFftFree(psFft), 0);
    EXPECT_EQ(messages.count(""), 0) << messages.dump();
}

TEST_F(FftTest, ConstantGoesToBinZero)
{
    for (int n : {2, 64, 1000})
    {
        tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, TOVIX_PAL_FFT_REAL);
        ASSERT_NE(psFft, nullptr);
        Row x(n, false, psMem), spectrum(2 * (n / 2 + 1), false, psMem);
        for (int k = 0; k < n; k++)
            x.p[k] = 1.0f;
        TovixAlgCorePalFftForwardReal(psFft, x.p, spectrum.c());
        EXPECT_EQ(spectrum.c()[0].re, float(n));
        EXPECT_EQ(spectrum.c()[0].im, 0.0f);
        EXPECT_EQ(spectrum.c()[n / 2].im, 0.0f);
        for (int k = 1; k <= n / 2; k++)
            EXPECT_NEAR(std::abs(std::complex<float>(spectrum.c()[k].re, spectrum.c()[k].im)), 0.0f, 1e-5f * n)
                << k;
        TovixAlgCorePalFftFree(psFft);
    }
}

TEST_F(FftTest, RealTransformMatchesDftAndRoundTrips)
{
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int n : lengths())
    {
        tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, TOVIX_PAL_FFT_REAL);
        ASSERT_NE(psFft, nullptr) << n;
        const int bins = n / 2 + 1;
        std::vector<std::complex<double>> xd(n);
        Row inputs[2] = {Row(n, false, psMem), Row(n, true, psMem)};
        for (int k = 0; k < n; k++)
        {
            xd[k] = dist(gen);
            inputs[0].p[k] = inputs[1].p[k] = static_cast<float>(xd[k].real());
        }
        const Spectrum ref = dft(xd, -1);
        // Every combination of aligned and unaligned source and destination.
        for (int a = 0; a < 4; a++)
        {
            SCOPED_TRACE("N = " + std::to_string(n) + ", src " + (a & 1 ? "aligned" : "unaligned") + ", dst " +
                         (a & 2 ? "aligned" : "unaligned"));
            Row& x = inputs[a & 1];
            Row spectrum(2 * bins, (a & 2) != 0, psMem);
            Row spectrumCopy(2 * bins, false, psMem);
            Row back(n, (a & 1) != 0, psMem);
            TovixAlgCorePalFftForwardReal(psFft, x.p, spectrum.c());
            std::vector<std::complex<double>> got(bins);
            for (int k = 0; k < bins; k++)
            {
                got[k] = {spectrum.c()[k].re, spectrum.c()[k].im};
                spectrumCopy.c()[k] = spectrum.c()[k];
            }
            EXPECT_LT(relativeError(got, ref, bins), kTolerance);
            EXPECT_EQ(spectrum.c()[0].im, 0.0f);
            if (n % 2 == 0)
            {
                EXPECT_EQ(spectrum.c()[n / 2].im, 0.0f);
            }

            TovixAlgCorePalFftInverseReal(psFft, spectrum.c(), back.p);
            EXPECT_LT(relativeError(back.p, x.p, n), kTolerance);
            double peak = 0.0;
            for (int k = 0; k < n; k++)
                peak = std::max(peak, double(std::fabs(back.p[k] - x.p[k])));
            EXPECT_LT(peak, 4 * kTolerance);
            for (int k = 0; k < 2 * bins; k++)
                ASSERT_EQ(spectrum.p[k], spectrumCopy.p[k]) << "inverse changed its source at " << k;
        }
        TovixAlgCorePalFftFree(psFft);
    }
}

TEST_F(FftTest, ComplexTransformMatchesDftAndRoundTrips)
{
    std::mt19937 gen(2);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int n : lengths())
    {
        tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, TOVIX_PAL_FFT_COMPLEX);
        ASSERT_NE(psFft, nullptr) << n;
        std::vector<std::complex<double>> xd(n);
        Row inputs[2] = {Row(2 * n, false, psMem), Row(2 * n, true, psMem)};
        for (int k = 0; k < n; k++)
        {
            const float re = dist(gen), im = dist(gen);
            xd[k] = {re, im};
            inputs[0].c()[k] = inputs[1].c()[k] = {re, im};
        }
        const Spectrum ref = dft(xd, -1);
        for (int a = 0; a < 4; a++)
        {
            SCOPED_TRACE("N = " + std::to_string(n) + ", case " + std::to_string(a));
            Row& x = inputs[a & 1];
            Row spectrum(2 * n, (a & 2) != 0, psMem), back(2 * n, (a & 1) != 0, psMem);
            TovixAlgCorePalFftComplex(psFft, x.c(), spectrum.c(), 1);
            std::vector<std::complex<double>> got(n);
            for (int k = 0; k < n; k++)
                got[k] = {spectrum.c()[k].re, spectrum.c()[k].im};
            EXPECT_LT(relativeError(got, ref, n), kTolerance);
            TovixAlgCorePalFftComplex(psFft, spectrum.c(), back.c(), -1);
            EXPECT_LT(relativeError(back.p, x.p, 2 * n), kTolerance);
            for (int k = 0; k < n; k++)
                ASSERT_EQ(spectrum.c()[k].re, static_cast<float>(got[k].real())) << "source changed";
        }
        // In place: source and destination the same row (unaligned and
        // aligned).
        for (bool bAligned : {false, true})
        {
            Row inPlace(2 * n, bAligned, psMem);
            for (int k = 0; k < 2 * n; k++)
                inPlace.p[k] = inputs[0].p[k];
            TovixAlgCorePalFftComplex(psFft, inPlace.c(), inPlace.c(), 1);
            std::vector<std::complex<double>> got(n);
            for (int k = 0; k < n; k++)
                got[k] = {inPlace.c()[k].re, inPlace.c()[k].im};
            EXPECT_LT(relativeError(got, ref, n), kTolerance) << n << (bAligned ? " aligned" : " unaligned");
            TovixAlgCorePalFftComplex(psFft, inPlace.c(), inPlace.c(), -1);
            EXPECT_LT(relativeError(inPlace.p, inputs[0].p, 2 * n), kTolerance) << n;
        }
        TovixAlgCorePalFftFree(psFft);
    }
}

// Where the rows of a transform lie, for the bit-identity tests below.
struct RowPlacement
{
    const char* pcName;
    bool bSrcAligned, bDstAligned, bInPlace;  // in place: the destination is the source row
};
const RowPlacement kRowPlacements[] = {{"both unaligned, apart", false, false, false},
                                       {"source unaligned, destination aligned", false, true, false},
                                       {"source aligned, destination unaligned", true, false, false},
                                       {"in place, unaligned", false, false, true},
                                       {"in place, aligned", true, true, true}};

// Runs transform(source row, destination row) on the input in every
// placement and expects the bits it gives on aligned rows apart, with the
// source unchanged where it is not the destination.  A row used in place has
// iInPlaceFloats (the larger side).
template <typename Transform>
void expectTheSameBitsInEveryPlacement(tTovixAlgCoreMemManagement* psMem, const std::vector<float>& input,
                                       int iOutFloats, int iInPlaceFloats, Transform transform)
{
    const int iInFloats = static_cast<int>(input.size());
    const size_t iInBytes = input.size() * sizeof(float);
    const size_t iOutBytes = static_cast<size_t>(iOutFloats) * sizeof(float);
    Row refIn(iInFloats, true, psMem), refOut(iOutFloats, true, psMem);
    std::memcpy(refIn.p, input.data(), iInBytes);
    transform(refIn, refOut);
    for (const RowPlacement& c : kRowPlacements)
    {
        SCOPED_TRACE(c.pcName);
        Row src(c.bInPlace ? iInPlaceFloats : iInFloats, c.bSrcAligned, psMem);
        Row dst(iOutFloats, c.bDstAligned, psMem);
        std::memcpy(src.p, input.data(), iInBytes);
        Row& out = c.bInPlace ? src : dst;
        transform(src, out);
        EXPECT_EQ(std::memcmp(out.p, refOut.p, iOutBytes), 0);
        if (!c.bInPlace)
        {
            EXPECT_EQ(std::memcmp(src.p, input.data(), iInBytes), 0) << "source changed";
        }
    }
}

// Where the rows lie decides only how they reach the plans (directly, or
// through the stages): every placement gives the bits of the plans run on
// aligned rows directly, forward and inverse.
TEST_F(FftTest, ComplexResultsAreBitIdenticalForEveryRowPlacement)
{
    std::mt19937 gen(23);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int n : {64, 100, 1024})
    {
        tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, TOVIX_PAL_FFT_COMPLEX);
        ASSERT_NE(psFft, nullptr) << n;
        std::vector<float> input(2 * static_cast<size_t>(n));
        for (float& v : input)
            v = dist(gen);
        for (int iDirection : {1, -1})
        {
            SCOPED_TRACE(testing::Message() << "N " << n << ", direction " << iDirection);
            expectTheSameBitsInEveryPlacement(psMem, input, 2 * n, 2 * n, [&](Row& src, Row& dst) {
                TovixAlgCorePalFftComplex(psFft, src.c(), dst.c(), iDirection);
            });
        }
        TovixAlgCorePalFftFree(psFft);
    }
}

// The same for the real transforms: forward (N samples to N/2 + 1 bins) and
// inverse (bins to samples).
TEST_F(FftTest, RealResultsAreBitIdenticalForEveryRowPlacement)
{
    std::mt19937 gen(29);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int n : {64, 100, 1024})
    {
        tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, TOVIX_PAL_FFT_REAL);
        ASSERT_NE(psFft, nullptr) << n;
        const int iBinFloats = 2 * (n / 2 + 1);
        std::vector<float> samples(static_cast<size_t>(n)), bins(static_cast<size_t>(iBinFloats));
        for (float& v : samples)
            v = dist(gen);
        for (float& v : bins)
            v = dist(gen);
        // The bins of a real row: no imaginary part at 0 and N/2.
        bins[1] = 0.0f;
        if (n % 2 == 0)
            bins[static_cast<size_t>(n) + 1] = 0.0f;
        {
            SCOPED_TRACE(testing::Message() << "N " << n << ", forward");
            expectTheSameBitsInEveryPlacement(psMem, samples, iBinFloats, iBinFloats, [&](Row& src, Row& dst) {
                TovixAlgCorePalFftForwardReal(psFft, src.p, dst.c());
            });
        }
        {
            SCOPED_TRACE(testing::Message() << "N " << n << ", inverse");
            expectTheSameBitsInEveryPlacement(psMem, bins, n, iBinFloats, [&](Row& src, Row& dst) {
                TovixAlgCorePalFftInverseReal(psFft, src.c(), dst.p);
            });
        }
        TovixAlgCorePalFftFree(psFft);
    }
}

TEST_F(FftTest, InverseComplexMatchesDoublePrecisionInverseDft)
{
    const int n = 96;
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, TOVIX_PAL_FFT_COMPLEX);
    ASSERT_NE(psFft, nullptr);
    Row x(2 * n, false, psMem), y(2 * n, false, psMem);
    std::vector<std::complex<double>> xd(n);
    for (int k = 0; k < n; k++)
    {
        x.c()[k] = {dist(gen), dist(gen)};
        xd[k] = {x.c()[k].re, x.c()[k].im};
    }
    Spectrum ref = dft(xd, +1);
    for (auto& v : ref)
        v /= n;
    TovixAlgCorePalFftComplex(psFft, x.c(), y.c(), -1);
    std::vector<std::complex<double>> got(n);
    for (int k = 0; k < n; k++)
        got[k] = {y.c()[k].re, y.c()[k].im};
    EXPECT_LT(relativeError(got, ref, n), kTolerance);
    TovixAlgCorePalFftFree(psFft);
}

// The inverse scaling runs on the vector layer's widest instruction set:
// every set gives the same bits, on aligned rows (scaled in place) and on
// the core's rows (scaled out of the stage), for lengths that leave a tail
// after the last full register, and the result is the inverse DFT.
TEST_F(FftTest, InverseScalingIsTheSameOnEveryInstructionSet)
{
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int n : {5, 13, 64, 100})
        for (bool bAligned : {true, false})
            for (int iType : {TOVIX_PAL_FFT_COMPLEX, TOVIX_PAL_FFT_REAL})
            {
                SCOPED_TRACE(testing::Message() << "N " << n << (bAligned ? " aligned" : " unaligned")
                                                << (iType == TOVIX_PAL_FFT_REAL ? " real" : " complex"));
                tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, iType);
                ASSERT_NE(psFft, nullptr);
                const int iBins = iType == TOVIX_PAL_FFT_REAL ? n / 2 + 1 : n;
                const int iOut = iType == TOVIX_PAL_FFT_REAL ? n : 2 * n;
                Row X(2 * iBins, bAligned, psMem), y(2 * n, bAligned, psMem);
                for (int k = 0; k < 2 * iBins; k++)
                    X.p[k] = dist(gen);
                if (iType == TOVIX_PAL_FFT_REAL)
                {
                    X.c()[0].im = 0.0f;
                    if (n % 2 == 0)
                        X.c()[n / 2].im = 0.0f;
                }
                std::vector<std::vector<float>> results;
                for (int isa : {TOVIX_PAL_ISA_PLAIN, TOVIX_PAL_ISA_SSE2, TOVIX_PAL_ISA_AVX2})
                {
                    if (isa > iBest)
                        continue;
                    TovixPalLimitIsa(isa);
                    if (iType == TOVIX_PAL_FFT_REAL)
                        TovixAlgCorePalFftInverseReal(psFft, X.c(), y.p);
                    else
                        TovixAlgCorePalFftComplex(psFft, X.c(), y.c(), -1);
                    results.emplace_back(y.p, y.p + iOut);
                }
                TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
                for (size_t r = 1; r < results.size(); r++)
                    EXPECT_EQ(results[r], results[0]) << "set " << r;
                // Against the inverse DFT of the full (Hermitian for real) spectrum.
                std::vector<std::complex<double>> Xd(n);
                for (int k = 0; k < n; k++)
                {
                    if (iType == TOVIX_PAL_FFT_COMPLEX)
                        Xd[k] = {X.c()[k].re, X.c()[k].im};
                    else if (k < iBins)
                        Xd[k] = {X.c()[k].re, X.c()[k].im};
                    else
                        Xd[k] = {X.c()[n - k].re, -X.c()[n - k].im};
                }
                Spectrum ref = dft(Xd, +1);
                double dErr = 0.0, dNorm = 0.0;
                for (int k = 0; k < n; k++)
                {
                    const std::complex<double> v = ref[k] / double(n);
                    const std::complex<double> got =
                        iType == TOVIX_PAL_FFT_REAL ? std::complex<double>(y.p[k], 0.0)
                                                    : std::complex<double>(y.c()[k].re, y.c()[k].im);
                    dErr += std::norm(got - (iType == TOVIX_PAL_FFT_REAL ? std::complex<double>(v.real(), 0.0) : v));
                    dNorm += std::norm(v);
                }
                EXPECT_LT(std::sqrt(dErr / dNorm), kTolerance);
                TovixAlgCorePalFftFree(psFft);
            }
    TovixPalLimitIsa(iBest);
}

TEST_F(FftTest, OtherDirectionsDoNothing)
{
    MessageCapture messages;
    tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, 16, TOVIX_PAL_FFT_COMPLEX);
    ASSERT_NE(psFft, nullptr);
    Row x(32, false, psMem), y(32, false, psMem);
    for (int k = 0; k < 32; k++)
    {
        x.p[k] = float(k);
        y.p[k] = -7.0f;
    }
    for (int direction : {0, 2, -2})
    {
        TovixAlgCorePalFftComplex(psFft, x.c(), y.c(), direction);
        for (int k = 0; k < 32; k++)
            ASSERT_EQ(y.p[k], -7.0f) << direction;
    }
    TovixAlgCorePalFftFree(psFft);
    EXPECT_EQ(messages.count(""), 0) << messages.dump();
}

// Set-ups whose owner never frees them (a failing free leaves the rest to
// the context teardown) take their plans, which are the FFT library's
// memory, along when the teardown frees their blocks.  The leak check of the
// sanitizer build sees plans left behind.
TEST_F(FftTest, SetUpsLeftToAContextTeardownTakeTheirPlansAlong)
{
    tTovixAlgCoreMemManagement* psLeft = TovixAlgCoreMemmanInit(psMem, "Left", "Left behind");
    ASSERT_NE(psLeft, nullptr);
    for (int iType : {TOVIX_PAL_FFT_REAL, TOVIX_PAL_FFT_COMPLEX})
        for (int n : {64, 96, 1024})
            ASSERT_NE(TovixAlgCorePalFftInit(psLeft, n, iType), nullptr) << iType << " " << n;
    TovixAlgCoreMemmanSetLeakReport(psLeft, 0);
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psLeft), 0);
    EXPECT_EQ(messages.count("", TOVIX_MESSAGE_ERROR), 0) << messages.dump();
    // Later set-ups of the same lengths plan and run as before.
    tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, 64, TOVIX_PAL_FFT_REAL);
    ASSERT_NE(psFft, nullptr);
    Row x(64, false, psMem), y(66, false, psMem);
    for (int k = 0; k < 64; k++)
        x.p[k] = 1.0f;
    TovixAlgCorePalFftForwardReal(psFft, x.p, y.c());
    EXPECT_NEAR(y.p[0], 64.0f, 1e-4f);
    EXPECT_NEAR(y.p[2], 0.0f, 1e-4f);
    EXPECT_EQ(TovixAlgCorePalFftFree(psFft), 0);
}

TEST_F(FftTest, InitRefusals)
{
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCorePalFftInit(psMem, 512, 3), nullptr);
    EXPECT_EQ(TovixAlgCorePalFftInit(psMem, 512, 0), nullptr);
    EXPECT_EQ(messages.count(""), 0) << "another type is refused silently";

    EXPECT_EQ(TovixAlgCorePalFftInit(psMem, 0, TOVIX_PAL_FFT_REAL), nullptr);
    EXPECT_TRUE(messages.contains(
        "Using Intel Integrated Performance Primitives failed in FFT function ippsFFTGetSize_R_32f!", 3))
        << messages.dump();
    EXPECT_EQ(TovixAlgCorePalFftInit(psMem, -4, TOVIX_PAL_FFT_COMPLEX), nullptr);
    EXPECT_TRUE(messages.contains(
        "Using Intel Integrated Performance Primitives failed in FFT function ippsFFTGetSize_C_32fc()!", 3))
        << messages.dump();
    EXPECT_EQ(psMem->psAllocList, nullptr) << "a refused init leaves nothing behind";
}

TEST_F(FftTest, LengthOneAndNonPowersOfTwo)
{
    tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, 1, TOVIX_PAL_FFT_REAL);
    ASSERT_NE(psFft, nullptr);
    EXPECT_EQ(psFft->iOrder, 0);
    Row x(1, false, psMem), X(2, false, psMem), back(1, false, psMem);
    x.p[0] = 2.5f;
    TovixAlgCorePalFftForwardReal(psFft, x.p, X.c());
    EXPECT_EQ(X.c()[0].re, 2.5f);
    EXPECT_EQ(X.c()[0].im, 0.0f);
    TovixAlgCorePalFftInverseReal(psFft, X.c(), back.p);
    EXPECT_EQ(back.p[0], 2.5f);
    TovixAlgCorePalFftFree(psFft);

    // A length that is no power of two is transformed with exactly N points
    // (the order is only the nearest exponent): 1000 writes 501 bins, not 513.
    psFft = TovixAlgCorePalFftInit(psMem, 1000, TOVIX_PAL_FFT_REAL);
    ASSERT_NE(psFft, nullptr);
    EXPECT_EQ(psFft->iOrder, 10);
    Row y(1000, false, psMem), Y(2 * 513, false, psMem);
    for (int k = 0; k < 2 * 513; k++)
        Y.p[k] = 99.0f;
    TovixAlgCorePalFftForwardReal(psFft, y.p, Y.c());
    EXPECT_EQ(Y.c()[500].re, 0.0f);
    EXPECT_EQ(Y.c()[501].re, 99.0f);
    TovixAlgCorePalFftFree(psFft);
}

TEST_F(FftTest, MemoryIsBookedInTheCallersContext)
{
    const int iBefore = psMem->iOwnBytes;
    tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, 1024, TOVIX_PAL_FFT_COMPLEX);
    ASSERT_NE(psFft, nullptr);
    std::multiset<std::string> names;
    for (tTovixAlgCoreMemAlloc* p = psMem->psAllocList; p != nullptr; p = p->psNext)
        names.insert(p->pcName ? p->pcName : "");
    EXPECT_EQ(names, (std::multiset<std::string>{"tTovixAlgCorePalFft", "cIppiSpecArea", "cIppiSpecBuffer",
                                                 "cIppiBuffer"}));
    // Both staging buffers hold N complex values.
    EXPECT_GE(psFft->iSpecBufferSize, 1024 * 8);
    EXPECT_GE(psFft->iBufferSize, 1024 * 8);
    EXPECT_GT(psMem->iOwnBytes, iBefore + 2 * 1024 * 8);
    EXPECT_EQ(TovixAlgCorePalFftFree(psFft), 0);
    EXPECT_EQ(psMem->iOwnBytes, iBefore);
    EXPECT_EQ(psMem->psAllocList, nullptr);
}

TEST_F(FftTest, WrongSetUpIsReportedWithTheTransformName)
{
    MessageCapture messages;
    tTovixAlgCorePalFft* psComplex = TovixAlgCorePalFftInit(psMem, 8, TOVIX_PAL_FFT_COMPLEX);
    tTovixAlgCorePalFft* psReal = TovixAlgCorePalFftInit(psMem, 8, TOVIX_PAL_FFT_REAL);
    ASSERT_NE(psComplex, nullptr);
    ASSERT_NE(psReal, nullptr);
    Row x(16, false, psMem), y(16, false, psMem);
    TovixAlgCorePalFftForwardReal(psComplex, x.p, y.c());
    TovixAlgCorePalFftInverseReal(psComplex, y.c(), x.p);
    TovixAlgCorePalFftComplex(psReal, x.c(), y.c(), 1);
    TovixAlgCorePalFftComplex(psReal, x.c(), y.c(), -1);
    TovixAlgCorePalFftForwardReal(psReal, nullptr, y.c());
    const char* prefix = "Using Intel Integrated Performance Primitives failed in FFT function ";
    EXPECT_EQ(messages.count(std::string(prefix) + "ippsFFTFwd_RToCCS_32f()!", 3), 2) << messages.dump();
    EXPECT_EQ(messages.count(std::string(prefix) + "ippsFFTInv_CCSToR_32f()!", 3), 1);
    EXPECT_EQ(messages.count(std::string(prefix) + "ippsFFTFwd_CToC_32fc()!", 3), 1);
    EXPECT_EQ(messages.count(std::string(prefix) + "ippsFFTInv_CToC_32fc()!", 3), 1);
    TovixAlgCorePalFftFree(psComplex);
    TovixAlgCorePalFftFree(psReal);
}

TEST_F(FftTest, DirectSpectrumAgreesWithZeroPaddedFft)
{
    // The direct spectrum at count outputs samples the spectrum of the frame
    // zero-padded to 2 count, scaled by g = 1 / (2 pi count).
    const int count = 256;
    std::mt19937 gen(4);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    Row x(2 * count, false, psMem), X(2 * (count + 1), false, psMem), direct(count, false, psMem);
    for (int k = 0; k < count; k++)
        x.p[k] = dist(gen);
    tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, 2 * count, TOVIX_PAL_FFT_REAL);
    ASSERT_NE(psFft, nullptr);
    TovixAlgCorePalFftForwardReal(psFft, x.p, X.c());
    TovixPalGetDftSpectrum1DFloat(x.p, direct.p, 1, count, count);
    const double g = 1.0 / (2.0 * M_PI * count);
    double peak = 0.0;
    for (int i = 0; i < count; i++)
        peak = std::max(peak, double(direct.p[i]));
    for (int i = 0; i < count; i++)
    {
        const double p = (double(X.c()[i].re) * X.c()[i].re + double(X.c()[i].im) * X.c()[i].im) * g * g;
        EXPECT_NEAR(direct.p[i], p, 1e-5 * peak) << i;
    }
    TovixAlgCorePalFftFree(psFft);
}

// The unscaled real inverse gives N times the scaled one, on aligned and
// unaligned rows, and leaves its bins alone.
TEST_F(FftTest, UnscaledRealInverseIsNTimesTheScaledOne)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int n : {2, 64, 100, 512, 1024})
        for (bool aligned : {false, true})
        {
            tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, TOVIX_PAL_FFT_REAL);
            ASSERT_NE(psFft, nullptr) << n;
            const int bins = n / 2 + 1;
            Row x(n, aligned, psMem), spectrum(2 * bins, aligned, psMem), scaled(n, aligned, psMem),
                unscaled(n, aligned, psMem);
            for (int k = 0; k < n; k++)
                x.p[k] = uniform(rng);
            TovixAlgCorePalFftForwardReal(psFft, x.p, spectrum.c());
            std::vector<float> bins0(spectrum.p, spectrum.p + 2 * bins);
            TovixAlgCorePalFftInverseReal(psFft, spectrum.c(), scaled.p);
            TovixAlgCorePalFftInverseRealUnscaled(psFft, spectrum.c(), unscaled.p);
            for (int k = 0; k < 2 * bins; k++)
                ASSERT_EQ(spectrum.p[k], bins0[static_cast<size_t>(k)]) << "bins changed, n " << n;
            for (int k = 0; k < n; k++)
            {
                // Both round trips are float32 FFTs of the same bins: they
                // differ by the rounding of the 1/N product only.
                EXPECT_NEAR(unscaled.p[k], n * scaled.p[k], kTolerance * n) << "n " << n << " k " << k;
                EXPECT_NEAR(unscaled.p[k] / n, x.p[k], kTolerance) << "n " << n << " k " << k;
            }
            EXPECT_EQ(TovixAlgCorePalFftFree(psFft), 0);
        }
}

// The consuming inverse runs the same plan on the bins themselves where the
// rows allow it: the same bits as the unscaled inverse in every placement
// (source and destination each aligned or not), and bins on rows that had
// to be staged are left as they were.
TEST_F(FftTest, ConsumingInverseGivesTheUnscaledInversesBits)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int n : {1, 2, 12, 64, 100, 256, 1023, 2048})
        for (bool bAlignedSrc : {false, true})
            for (bool bAlignedDst : {false, true})
            {
                SCOPED_TRACE("n " + std::to_string(n) + " src " + std::to_string(bAlignedSrc) + " dst " +
                             std::to_string(bAlignedDst));
                tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, TOVIX_PAL_FFT_REAL);
                ASSERT_NE(psFft, nullptr);
                const int bins = n / 2 + 1;
                Row x(n, true, psMem), spectrum(2 * bins, bAlignedSrc, psMem), reference(n, bAlignedDst, psMem),
                    consumed(n, bAlignedDst, psMem);
                for (int k = 0; k < n; k++)
                    x.p[k] = uniform(rng);
                TovixAlgCorePalFftForwardReal(psFft, x.p, spectrum.c());
                const std::vector<float> bins0(spectrum.p, spectrum.p + 2 * bins);
                TovixAlgCorePalFftInverseRealUnscaled(psFft, spectrum.c(), reference.p);
                TovixAlgCorePalFftInverseRealUnscaledConsuming(psFft, spectrum.c(), consumed.p);
                for (int k = 0; k < n; k++)
                    ASSERT_EQ(std::memcmp(&consumed.p[k], &reference.p[k], sizeof(float)), 0)
                        << "k " << k << ": " << consumed.p[k] << " vs " << reference.p[k];
                if (!(bAlignedSrc && bAlignedDst))
                {
                    for (int k = 0; k < 2 * bins; k++)
                        ASSERT_EQ(spectrum.p[k], bins0[static_cast<size_t>(k)]) << "staged bins changed, k " << k;
                }
                EXPECT_EQ(TovixAlgCorePalFftFree(psFft), 0);
            }
}

// ------------------------------------------------------------ planning

namespace
{

// Measured plans and a wisdom file in a temporary folder; everything the
// planner learnt is forgotten afterwards, so that the estimated plans of the
// other tests stay what they are.
class FftPlanningTest : public FftTest
{
protected:
    void SetUp() override
    {
        FftTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        TovixAlgCorePalFftForgetWisdom();
        TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_MEASURE);
    }
    void TearDown() override
    {
        TovixAlgCorePalFftUseWisdomFile(nullptr);
        TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_DEFAULT);
        TovixAlgCorePalFftForgetWisdom();
        FftTest::TearDown();
    }
    std::string path(const std::string& name) const { return folder.path().toStdString() + "/" + name; }

    // Forward and inverse of a fixed signal through a new set-up: the bits
    // of both results, appended to *pBits; the set-up's plan source.
    int transform(int n, int iType, std::vector<float>* pBits)
    {
        tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, iType);
        EXPECT_NE(psFft, nullptr) << n;
        if (psFft == nullptr)
            return -1;
        const int iFloats = iType == TOVIX_PAL_FFT_REAL ? n + 2 : 2 * n;
        Row x(iFloats, false, psMem), X(iFloats, false, psMem), y(iFloats, false, psMem);
        std::mt19937 gen(static_cast<unsigned>(n));
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (int k = 0; k < iFloats; k++)
            x.p[k] = dist(gen);
        if (iType == TOVIX_PAL_FFT_REAL)
        {
            TovixAlgCorePalFftForwardReal(psFft, x.p, X.c());
            TovixAlgCorePalFftInverseReal(psFft, X.c(), y.p);
        }
        else
        {
            TovixAlgCorePalFftComplex(psFft, x.c(), X.c(), 1);
            TovixAlgCorePalFftComplex(psFft, X.c(), y.c(), -1);
        }
        const int iOut = iType == TOVIX_PAL_FFT_REAL ? n : 2 * n;
        EXPECT_LT(relativeError(y.p, x.p, iOut), kTolerance) << n;
        pBits->insert(pBits->end(), X.p, X.p + iFloats);
        pBits->insert(pBits->end(), y.p, y.p + iOut);
        const int iSource = psFft->iPlanSource;
        TovixAlgCorePalFftFree(psFft);
        return iSource;
    }

    QTemporaryDir folder;
};

struct SetUpKind
{
    int n, iType;
};
// A typical set of a configuration: the filterbank sizes and a few complex
// ones (small enough to measure in a test).
const SetUpKind kTypicalSet[] = {{256, TOVIX_PAL_FFT_REAL},
                                 {512, TOVIX_PAL_FFT_REAL},
                                 {64, TOVIX_PAL_FFT_COMPLEX},
                                 {128, TOVIX_PAL_FFT_COMPLEX}};

}  // namespace

// Measured plans compute the same transforms as the estimated ones: the
// double-precision DFT within the layer's tolerance, forward and back, with
// the source left alone, on unaligned and aligned rows.
TEST_F(FftPlanningTest, MeasuredPlansMatchTheDft)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<int> sizes;
    // Up to 2048: measuring the longer lengths takes seconds.
    for (int n = 2; n <= 2048; n *= 2)
        sizes.push_back(n);
    sizes.push_back(100);
    sizes.push_back(1000);
    for (int n : sizes)
        for (int iType : {TOVIX_PAL_FFT_REAL, TOVIX_PAL_FFT_COMPLEX})
            for (bool bAligned : {false, true})
            {
                SCOPED_TRACE("N = " + std::to_string(n) + (iType == 1 ? " real" : " complex") +
                             (bAligned ? " aligned" : " unaligned"));
                tTovixAlgCorePalFft* psFft = TovixAlgCorePalFftInit(psMem, n, iType);
                ASSERT_NE(psFft, nullptr);
                EXPECT_NE(psFft->iPlanSource, TOVIX_PAL_FFT_PLANNED_ESTIMATED);
                const int bins = iType == TOVIX_PAL_FFT_REAL ? n / 2 + 1 : n;
                std::vector<std::complex<double>> xd(n);
                Row x(2 * n, bAligned, psMem), X(2 * bins, bAligned, psMem), y(2 * n, bAligned, psMem);
                for (int k = 0; k < n; k++)
                {
                    const float re = dist(gen), im = iType == TOVIX_PAL_FFT_REAL ? 0.0f : dist(gen);
                    xd[k] = {re, im};
                    if (iType == TOVIX_PAL_FFT_REAL)
                        x.p[k] = re;
                    else
                        x.c()[k] = {re, im};
                }
                const Spectrum ref = dft(xd, -1);
                if (iType == TOVIX_PAL_FFT_REAL)
                    TovixAlgCorePalFftForwardReal(psFft, x.p, X.c());
                else
                    TovixAlgCorePalFftComplex(psFft, x.c(), X.c(), 1);
                std::vector<std::complex<double>> got(bins);
                for (int k = 0; k < bins; k++)
                    got[k] = {X.c()[k].re, X.c()[k].im};
                EXPECT_LT(relativeError(got, ref, bins), kTolerance);
                const std::vector<float> spectrum(X.p, X.p + 2 * bins);
                if (iType == TOVIX_PAL_FFT_REAL)
                    TovixAlgCorePalFftInverseReal(psFft, X.c(), y.p);
                else
                    TovixAlgCorePalFftComplex(psFft, X.c(), y.c(), -1);
                const int iOut = iType == TOVIX_PAL_FFT_REAL ? n : 2 * n;
                EXPECT_LT(relativeError(y.p, x.p, iOut), kTolerance);
                EXPECT_EQ(std::vector<float>(X.p, X.p + 2 * bins), spectrum) << "the inverse changed its source";
                TovixAlgCorePalFftFree(psFft);
            }
}

// First start: no file (a level-1 message), every set-up is measured and the
// file written.  Second start (the planner's memory forgotten, the file read
// again): every set-up comes from the file, which is left as it was, and
// the transforms give the same bits.
TEST_F(FftPlanningTest, WisdomRoundTripThroughTheFile)
{
    // In a folder that does not exist yet: the save creates it.
    const std::string file = path("config/" TOVIX_PAL_FFT_WISDOM_FILE_NAME);
    std::vector<float> first, second;
    {
        MessageCapture messages;
        EXPECT_EQ(TovixAlgCorePalFftUseWisdomFile(file.c_str()), 1);
        EXPECT_TRUE(messages.contains("No FFT wisdom in " + file + " yet: FFT set-ups are planned afresh.", 1))
            << messages.dump();
        for (const SetUpKind& k : kTypicalSet)
            EXPECT_EQ(transform(k.n, k.iType, &first), TOVIX_PAL_FFT_PLANNED_MEASURED) << k.n;
        EXPECT_FALSE(messages.contains("could not be written")) << messages.dump();
    }
    const std::string saved = readFileBytes(file);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.rfind("(fftw-3", 0), 0u) << saved.substr(0, 40);
    // Within one process a second set-up of a known length is not measured
    // again and does not rewrite the file.
    std::vector<float> again;
    EXPECT_EQ(transform(256, TOVIX_PAL_FFT_REAL, &again), TOVIX_PAL_FFT_PLANNED_FROM_WISDOM);

    TovixAlgCorePalFftForgetWisdom();
    {
        MessageCapture messages;
        EXPECT_EQ(TovixAlgCorePalFftUseWisdomFile(file.c_str()), 0);
        EXPECT_EQ(messages.count("", 1), 0) << messages.dump();
        for (const SetUpKind& k : kTypicalSet)
            EXPECT_EQ(transform(k.n, k.iType, &second), TOVIX_PAL_FFT_PLANNED_FROM_WISDOM) << k.n;
    }
    EXPECT_EQ(readFileBytes(file), saved);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); i++)
        ASSERT_EQ(first[i], second[i]) << "value " << i;

    // A length the file does not know is measured and added to it.
    std::vector<float> more;
    EXPECT_EQ(transform(32, TOVIX_PAL_FFT_REAL, &more), TOVIX_PAL_FFT_PLANNED_MEASURED);
    EXPECT_GT(readFileBytes(file).size(), saved.size());
}

// Files that are no wisdom of this build are reported at level 1 and the
// set-ups planned afresh, with results as good as ever; the next save
// replaces the file with one that reads.
TEST_F(FftPlanningTest, BrokenWisdomFileFallsBackToPlanning)
{
    // Valid wisdom to cut short.
    const std::string good = path("good.txt");
    ASSERT_EQ(TovixAlgCorePalFftUseWisdomFile(good.c_str()), 1);
    std::vector<float> reference;
    transform(256, TOVIX_PAL_FFT_REAL, &reference);
    const std::string wisdom = readFileBytes(good);
    ASSERT_GT(wisdom.size(), 40u);

    struct Case
    {
        const char* pcName;
        std::string text;
    };
    const Case cases[] = {
        {"garbage", "this is not wisdom\n\x01\x02\xff"},
        {"empty", ""},
        {"truncated", wisdom.substr(0, wisdom.size() / 2)},
        {"double precision", "(fftw-3.3.10 fftw_wisdom #x3c273403 #x0 #x0 #x0\n)\n"},
        {"unbalanced", "(fftw-3.3.10 fftwf_wisdom #x0 #x0 #x0 #x0\n  (fftwf_codelet_r2cf_32 0 #x11bdd #x11bdd #x0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        TovixAlgCorePalFftUseWisdomFile(nullptr);
        TovixAlgCorePalFftForgetWisdom();
        const std::string file = path(std::string("broken_") + c.pcName + ".txt");
        writeFileBytes(file, c.text);
        MessageCapture messages;
        EXPECT_EQ(TovixAlgCorePalFftUseWisdomFile(file.c_str()), -1);
        EXPECT_TRUE(messages.contains("FFT wisdom file " + file + " could not be read: FFT set-ups are planned afresh.",
                                      1))
            << messages.dump();
        EXPECT_EQ(messages.count("", 3), 0) << messages.dump();
        std::vector<float> bits;
        EXPECT_EQ(transform(256, TOVIX_PAL_FFT_REAL, &bits), TOVIX_PAL_FFT_PLANNED_MEASURED);
        // The file now holds wisdom that reads.
        TovixAlgCorePalFftForgetWisdom();
        EXPECT_EQ(TovixAlgCorePalFftUseWisdomFile(file.c_str()), 0);
        std::vector<float> fromFile;
        EXPECT_EQ(transform(256, TOVIX_PAL_FFT_REAL, &fromFile), TOVIX_PAL_FFT_PLANNED_FROM_WISDOM);
        EXPECT_EQ(fromFile, bits);
    }
}

// A wisdom "file" that is a folder cannot be read or replaced: planning goes
// on, and the failed write is reported once, at level 2, with the name.
TEST_F(FftPlanningTest, UnwritableWisdomFileIsReportedOnce)
{
    const std::string file = path("wisdom_is_a_folder");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(file)));
    MessageCapture messages;
    EXPECT_EQ(TovixAlgCorePalFftUseWisdomFile(file.c_str()), -1);
    std::vector<float> bits;
    EXPECT_EQ(transform(64, TOVIX_PAL_FFT_REAL, &bits), TOVIX_PAL_FFT_PLANNED_MEASURED);
    EXPECT_EQ(transform(128, TOVIX_PAL_FFT_REAL, &bits), TOVIX_PAL_FFT_PLANNED_MEASURED);
    EXPECT_EQ(messages.count("FFT wisdom could not be written to " + file + ".", 2), 1) << messages.dump();
    EXPECT_TRUE(QFileInfo(QString::fromStdString(file)).isDir());
}

// Estimated plans (the test programs' default through TOVIX_FFT_PLANNING)
// neither read nor write wisdom files and are marked as such.
TEST_F(FftPlanningTest, EstimatedPlansTouchNoFile)
{
    TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_ESTIMATE);
    EXPECT_EQ(TovixAlgCorePalFftGetPlanningEffort(), TOVIX_PAL_FFT_PLAN_ESTIMATE);
    const std::string file = path(TOVIX_PAL_FFT_WISDOM_FILE_NAME);
    EXPECT_EQ(TovixAlgCorePalFftUseWisdomFile(file.c_str()), 1);
    std::vector<float> bits;
    EXPECT_EQ(transform(256, TOVIX_PAL_FFT_REAL, &bits), TOVIX_PAL_FFT_PLANNED_ESTIMATED);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    // Back to the default: the environment's choice where there is one.
    TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_DEFAULT);
    const char* pcEnvironment = std::getenv("TOVIX_FFT_PLANNING");
    if (pcEnvironment != nullptr && std::string(pcEnvironment) == "estimate")
    {
        EXPECT_EQ(TovixAlgCorePalFftGetPlanningEffort(), TOVIX_PAL_FFT_PLAN_ESTIMATE);
    }
}

// Set-ups planned while another thread keeps reloading the wisdom file
// (planning, saving and loading share the planner) and a third keeps
// transforming with a set-up of its own (executing needs no lock): every
// set-up transforms correctly and the file ends up holding every length.
// (Inits themselves are made on one thread: the memory manager's books are
// not shared between threads.)
TEST_F(FftPlanningTest, PlanningLoadingAndTransformingOnThreeThreads)
{
    const std::string file = path(TOVIX_PAL_FFT_WISDOM_FILE_NAME);
    EXPECT_EQ(TovixAlgCorePalFftUseWisdomFile(file.c_str()), 1);
    tTovixAlgCorePalFft* psRunning = TovixAlgCorePalFftInit(psMem, 48, TOVIX_PAL_FFT_REAL);
    ASSERT_NE(psRunning, nullptr);
    std::atomic<bool> bStop{false};
    std::atomic<bool> bRunningOk{true};
    std::atomic<int> iLoads{0};
    std::thread processing([&]() {
        std::vector<float> x(48), X(50), y(48);
        for (int k = 0; k < 48; k++)
            x[static_cast<size_t>(k)] = float(k % 5) - 2.0f;
        while (!bStop.load())
        {
            TovixAlgCorePalFftForwardReal(psRunning, x.data(), reinterpret_cast<tTovixAlgCoreComplex*>(X.data()));
            TovixAlgCorePalFftInverseReal(psRunning, reinterpret_cast<tTovixAlgCoreComplex*>(X.data()), y.data());
            for (int k = 0; k < 48; k++)
                if (std::fabs(y[static_cast<size_t>(k)] - x[static_cast<size_t>(k)]) > 1e-5f)
                    bRunningOk.store(false);
        }
    });
    std::thread loading([&]() {
        while (!bStop.load())
        {
            TovixAlgCorePalFftUseWisdomFile(file.c_str());
            EXPECT_EQ(TovixAlgCorePalFftGetPlanningEffort(), TOVIX_PAL_FFT_PLAN_MEASURE);
            iLoads.fetch_add(1);
        }
    });
    std::vector<float> bits;
    for (int t = 0; t < 4; t++)
    {
        const int n = 16 << t;  // 16, 32, 64, 128
        const int iType = t % 2 == 0 ? TOVIX_PAL_FFT_REAL : TOVIX_PAL_FFT_COMPLEX;
        EXPECT_EQ(transform(n, iType, &bits), TOVIX_PAL_FFT_PLANNED_MEASURED) << n;
    }
    // At least a few loads overlapped the planning.
    while (iLoads.load() < 3)
        std::this_thread::yield();
    bStop.store(true);
    processing.join();
    loading.join();
    EXPECT_TRUE(bRunningOk.load());
    TovixAlgCorePalFftFree(psRunning);
    // A new start finds every length in the file.
    TovixAlgCorePalFftForgetWisdom();
    EXPECT_EQ(TovixAlgCorePalFftUseWisdomFile(file.c_str()), 0);
    for (int t = 0; t < 4; t++)
        EXPECT_EQ(transform(16 << t, t % 2 == 0 ? TOVIX_PAL_FFT_REAL : TOVIX_PAL_FFT_COMPLEX, &bits),
                  TOVIX_PAL_FFT_PLANNED_FROM_WISDOM)
            << t;
    EXPECT_EQ(transform(48, TOVIX_PAL_FFT_REAL, &bits), TOVIX_PAL_FFT_PLANNED_FROM_WISDOM);
}

}  // namespace core_pal_fft_test
