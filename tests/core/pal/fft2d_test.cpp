// Two-dimensional complex transforms against numpy's fft2 / ifft2 (double
// precision), on blocks from the memory manager (4-byte aligned: through the
// staging buffers), 64-byte aligned blocks (run directly) and in place.
// Tolerance from float arithmetic: an FFT's error in the 2-norm grows like
// eps * log2(R C) * |y|_2, so every element must lie within
// 4 * 2^-24 * log2(R C + 1) * |y|_2 of numpy's result.
#include "core/pal/fft.h"

#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace core_pal_fft2d_test {

namespace
{

// Computes the reference in double precision: the single-precision input is widened to complex128
// before either transform, so numpy's own rounding is negligible beside the tolerance. The reshape
// is row-major, r rows of c values, and both outputs are raw interleaved re/im doubles.
const char* kScript = R"PY(
import sys
import numpy as np
folder, r, c = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
x = np.fromfile(folder + '/x.c64', dtype=np.complex64).astype(np.complex128).reshape(r, c)
np.fft.ifft2(x).astype(np.complex128).tofile(folder + '/inv.c128')
np.fft.fft2(x).astype(np.complex128).tofile(folder + '/fwd.c128')
print('ok')
)PY";

// The parameter is the grid as (rows, columns). Each test gets a fresh context psMem below psRoot
// and has to release whatever it took from psMem before it returns, because TearDown expects an
// empty allocation list.
class Fft2DTest : public ::testing::TestWithParam<std::pair<int, int>>
{
protected:
    void SetUp() override
    {
        TovixAlgCoreResmanSetDefaults();
        // The effort is set without a context or set-up argument, so it outlasts this test;
        // TearDown puts the default back for the tests that follow.
        TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_ESTIMATE);
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psMem = TovixAlgCoreMemmanInit(psRoot, "Fft2D", "2-D FFT test");
        ASSERT_NE(psMem, nullptr);
    }
    void TearDown() override
    {
        // Has to come before the deinit calls, which end the context being inspected. The child
        // context goes before its root.
        EXPECT_EQ(psMem->psAllocList, nullptr) << "blocks left in the context";
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psMem), 0);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        TovixAlgCorePalFftSetPlanningEffort(TOVIX_PAL_FFT_PLAN_DEFAULT);
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
};

// Compares n complex values with 2 * n interleaved reference doubles: ref[2 * k] is the real part
// and ref[2 * k + 1] the imaginary part of element k. Only the largest deviation is kept, so a bad
// result gives one failure line rather than thousands.
void expectClose(const tTovixAlgCoreComplex* pc, const std::vector<double>& ref, int n, const char* pcWhat)
{
    double dNorm = 0.0;
    for (int k = 0; k < 2 * n; ++k)
        dNorm += ref[k] * ref[k];
    // For 128 x 128, n is 16384 and log2(n + 1) is about 14, so the bound is about 3.3e-6 times
    // the norm of the reference. The + 1 keeps the bound above zero for a single element, where
    // log2(1) would be 0.
    const double dTol = 4.0 * std::ldexp(1.0, -24) * std::log2(double(n) + 1.0) * std::sqrt(dNorm);
    double dWorst = 0.0;
    for (int k = 0; k < n; ++k)
    {
        dWorst = std::max(dWorst, std::fabs(pc[k].re - ref[2 * k]));
        dWorst = std::max(dWorst, std::fabs(pc[k].im - ref[2 * k + 1]));
    }
    EXPECT_LE(dWorst, dTol) << pcWhat;
}

TEST_P(Fft2DTest, MatchesNumpyOnEveryKindOfBlock)
{
    const int r = GetParam().first, c = GetParam().second, n = r * c;
    // The seed depends on the grid, so each size has its own repeatable data: 5 x 12 gives 7 +
    // 5000 + 12 = 5019.
    std::mt19937 rng(7 + r * 1000 + c);
    std::normal_distribution<float> normal;
    std::vector<tTovixAlgCoreComplex> x(n);
    for (auto& v : x)
        v = {normal(rng), normal(rng)};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    {
        FILE* f = std::fopen((folder + "/x.c64").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(x.data(), sizeof(tTovixAlgCoreComplex), n, f), size_t(n));
        // Closing flushes the buffered values; the script started below reads this file.
        std::fclose(f);
    }
    // "ok" is printed after both result files are written, so an exact match also shows that the
    // script got to its end.
    ASSERT_EQ(runPythonScript(kScript, folder + "/ref.py",
                              folder + " " + std::to_string(r) + " " + std::to_string(c)),
              "ok\n");
    const std::vector<double> inv = readRawValues<double>(folder + "/inv.c128");
    const std::vector<double> fwd = readRawValues<double>(folder + "/fwd.c128");
    // Two doubles per element; expectClose indexes up to 2 * n - 1 without a check of its own.
    ASSERT_EQ(inv.size(), size_t(2 * n));
    ASSERT_EQ(fwd.size(), size_t(2 * n));

    tTovixAlgCorePalFft2D* ps = TovixAlgCorePalFft2DInit(psMem, r, c);
    ASSERT_NE(ps, nullptr);
    // Blocks of the memory manager (not 16-byte aligned).
    tTovixAlgCoreComplex* pcSrc = nullptr;
    tTovixAlgCoreComplex* pcDst = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pcSrc, n, int(sizeof(tTovixAlgCoreComplex)), "pcSrc", psMem), 0);
    ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pcDst, n, int(sizeof(tTovixAlgCoreComplex)), "pcDst", psMem), 0);
    std::memcpy(pcSrc, x.data(), n * sizeof(tTovixAlgCoreComplex));
    TovixAlgCorePalFft2DComplex(ps, pcSrc, pcDst, -1);
    expectClose(pcDst, inv, n, "inverse, staged");
    // The forward run below reads the same source again, so a changed source would spoil that
    // result too.
    EXPECT_EQ(std::memcmp(pcSrc, x.data(), n * sizeof(tTovixAlgCoreComplex)), 0) << "source changed";
    TovixAlgCorePalFft2DComplex(ps, pcSrc, pcDst, 1);
    expectClose(pcDst, fwd, n, "forward, staged");
    // In place.
    TovixAlgCorePalFft2DComplex(ps, pcSrc, pcSrc, -1);
    expectClose(pcSrc, inv, n, "inverse, in place");
    // 64-byte aligned blocks run on the plans directly.
    const size_t iBytes = ((n * sizeof(tTovixAlgCoreComplex) + 63) / 64) * 64;
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding: 1 x 7
    // needs 56 bytes and gets 64, 5 x 12 needs 480 and gets 512.
    auto* pcA = static_cast<tTovixAlgCoreComplex*>(std::aligned_alloc(64, iBytes));
    auto* pcB = static_cast<tTovixAlgCoreComplex*>(std::aligned_alloc(64, iBytes));
    std::memcpy(pcA, x.data(), n * sizeof(tTovixAlgCoreComplex));
    TovixAlgCorePalFft2DComplex(ps, pcA, pcB, -1);
    expectClose(pcB, inv, n, "inverse, aligned");
    TovixAlgCorePalFft2DComplex(ps, pcA, pcB, 1);
    expectClose(pcB, fwd, n, "forward, aligned");
    // Unscaled: the inverse is the plain sum (numpy's ifft2 times R * C), on
    // staged and on aligned blocks; the forward is the same as scaled.
    std::vector<double> sum(inv);
    // The tolerance is taken from the norm of the reference, so it grows by the same factor n as
    // the values.
    for (double& v : sum)
        v *= double(n);
    TovixAlgCorePalFft2DComplexUnscaled(ps, pcA, pcB, -1);
    expectClose(pcB, sum, n, "unscaled inverse, aligned");
    // The in-place run left its result in pcSrc, so the input has to be restored first.
    std::memcpy(pcSrc, x.data(), n * sizeof(tTovixAlgCoreComplex));
    TovixAlgCorePalFft2DComplexUnscaled(ps, pcSrc, pcDst, -1);
    expectClose(pcDst, sum, n, "unscaled inverse, staged");
    TovixAlgCorePalFft2DComplexUnscaled(ps, pcSrc, pcDst, 1);
    expectClose(pcDst, fwd, n, "unscaled forward, staged");
    // Any other direction leaves the destination alone.
    std::memset(pcB, 0, iBytes);
    // Element 0 of either transform is the sum of the input, scaled or not, and that is not zero
    // for this random data. A zero still standing there shows that no transform was written.
    TovixAlgCorePalFft2DComplex(ps, pcA, pcB, 0);
    EXPECT_EQ(pcB[0].re, 0.0f);
    std::free(pcA);
    std::free(pcB);
    // Count and element size repeat those of the allocation.
    TovixAlgCoreMemmanFree1D(&pcSrc, n, int(sizeof(tTovixAlgCoreComplex)), psMem);
    TovixAlgCoreMemmanFree1D(&pcDst, n, int(sizeof(tTovixAlgCoreComplex)), psMem);
    EXPECT_EQ(TovixAlgCorePalFft2DFree(ps), 0);
}

// Covers a square power of two, two oblong grids where swapped rows and columns would show, and a
// single row and a single column.
INSTANTIATE_TEST_SUITE_P(Sizes, Fft2DTest,
                         ::testing::Values(std::make_pair(128, 128), std::make_pair(32, 48), std::make_pair(5, 12),
                                           std::make_pair(1, 7), std::make_pair(9, 1)));

TEST(Fft2DInit, RefusesEmptyAndOversizedGrids)
{
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    EXPECT_EQ(TovixAlgCorePalFft2DInit(psRoot, 0, 8), nullptr);
    EXPECT_EQ(TovixAlgCorePalFft2DInit(psRoot, 8, -1), nullptr);
    // 8192 * 4096 is 2^25 elements: both sides are valid by themselves, and it is the size of the
    // grid that is refused.
    EXPECT_EQ(TovixAlgCorePalFft2DInit(psRoot, 8192, 4096), nullptr);
    // A refused init must leave no block behind in the caller's context.
    EXPECT_EQ(psRoot->psAllocList, nullptr);
    EXPECT_EQ(TovixAlgCorePalFft2DFree(nullptr), 0);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

}  // namespace

}  // namespace core_pal_fft2d_test
