#include "core/pal/pal_arith.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define TOVIX_PAL_ARITH_X86 1
#include <immintrin.h>
#endif

#include "core/pal/pal_primitives.h"
#include "core/pal/pal_scale_avx2.h"

using namespace tovixpal;

namespace {

typedef tTovixAlgCoreComplex Cx;

// Sum of f(i) over i < n in eight partial sums, which g++ keeps in two SSE
// registers; differs from a sequential sum by rounding only.
template <typename F>
inline T_FLOAT laneSum(int n, F f)
{
    T_FLOAT lanes[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; k++)
            lanes[k] += f(i + k);
    T_FLOAT sum = ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
    for (; i < n; i++)
        sum += f(i);
    return sum;
}

inline T_FLOAT power(const Cx& c) { return c.re * c.re + c.im * c.im; }

#if defined(TOVIX_PAL_ARITH_X86)
// Element-wise operations of the real members for the AVX2 kernel below:
// the same arithmetic per element in every width (x * y; x + y; x + y * z
// with the product rounded first, as in the plain loops: no FMA).
struct AddOp
{
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m256 v8(__m256 x, __m256 y, __m256) { return _mm256_add_ps(x, y); }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m128 v4(__m128 x, __m128 y, __m128) { return _mm_add_ps(x, y); }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 T_FLOAT v1(T_FLOAT x, T_FLOAT y, T_FLOAT) { return x + y; }
    enum { kInputs = 2 };
};
struct MulOp
{
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m256 v8(__m256 x, __m256 y, __m256) { return _mm256_mul_ps(x, y); }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m128 v4(__m128 x, __m128 y, __m128) { return _mm_mul_ps(x, y); }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 T_FLOAT v1(T_FLOAT x, T_FLOAT y, T_FLOAT) { return x * y; }
    enum { kInputs = 2 };
};
struct AddProductOp
{
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m256 v8(__m256 x, __m256 y, __m256 z)
    {
        return _mm256_add_ps(x, _mm256_mul_ps(y, z));
    }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m128 v4(__m128 x, __m128 y, __m128 z)
    {
        return _mm_add_ps(x, _mm_mul_ps(y, z));
    }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 T_FLOAT v1(T_FLOAT x, T_FLOAT y, T_FLOAT z) { return x + y * z; }
    enum { kInputs = 3 };
};

// Keeps the stores on either side in program order (no instruction is
// emitted).
#define TOVIX_PAL_STORE_ORDER() __asm__ volatile("" ::: "memory")

// Op on the eight values from i on.
template <class Op>
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m256 opAt(const T_FLOAT* x, const T_FLOAT* y, const T_FLOAT* z, long i)
{
    return Op::v8(_mm256_loadu_ps(x + i), _mm256_loadu_ps(y + i),
                  Op::kInputs == 3 ? _mm256_loadu_ps(z + i) : _mm256_setzero_ps());
}

template <bool kAligned>
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 void storeAt(T_FLOAT* d, __m256 r)
{
    kAligned ? _mm256_store_ps(d, r) : _mm256_storeu_ps(d, r);
}

// Four registers from i on, all loaded before the first store; d + i
// 32-byte aligned with kAligned.  Four named values, not an array: an array
// of 32-byte registers makes g++ realign the stack (a frame) even when it
// keeps them in registers.  The aligned stores keep their order (an empty
// asm between them; the scheduler would otherwise interleave them), which
// measured faster for the long rows; the short rows' unaligned stores
// measured faster as scheduled.
template <class Op, bool kAligned>
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 void fourAt(const T_FLOAT* x, const T_FLOAT* y, const T_FLOAT* z, T_FLOAT* d, long i)
{
    const __m256 r0 = opAt<Op>(x, y, z, i), r1 = opAt<Op>(x, y, z, i + 8), r2 = opAt<Op>(x, y, z, i + 16),
                 r3 = opAt<Op>(x, y, z, i + 24);
    storeAt<kAligned>(d + i, r0);
    if (kAligned)
        TOVIX_PAL_STORE_ORDER();
    storeAt<kAligned>(d + i + 8, r1);
    if (kAligned)
        TOVIX_PAL_STORE_ORDER();
    storeAt<kAligned>(d + i + 16, r2);
    if (kAligned)
        TOVIX_PAL_STORE_ORDER();
    storeAt<kAligned>(d + i + 24, r3);
}

// The values from i to n (n - i >= 0) of a long row, d + i 32-byte
// aligned: four registers a step, then single registers; what is left
// (fewer than eight values) is covered by the last register of the row,
// stored last from `last`, which the caller computed before any store
// (bTail).  Its values that earlier stores wrote again are rewritten with
// the same bits, also in place: every result, there too, was computed from
// the inputs as they were before the call.  Without a rest the caller
// passes bTail false and `last` is not used.
template <class Op>
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 void alignedStepsFrom(const T_FLOAT* x, const T_FLOAT* y, const T_FLOAT* z,
                                                      T_FLOAT* d, long i, long n, bool bTail, __m256 last)
{
    // Counted in advance: the loop's end is then one shift and add away
    // (g++ otherwise works out where the loop ended in a dozen instructions
    // and three branches).
    const long iRegs = (n - i) >> 3;  // whole registers from i
#pragma GCC unroll 1
    for (long k = iRegs >> 2; k > 0; --k, i += 32)
        fourAt<Op, true>(x, y, z, d, i);
    switch (iRegs & 3)
    {
    case 3:
        storeAt<true>(d + i, opAt<Op>(x, y, z, i));
        i += 8;
        // fall through
    case 2:
        storeAt<true>(d + i, opAt<Op>(x, y, z, i));
        i += 8;
        // fall through
    case 1:
        storeAt<true>(d + i, opAt<Op>(x, y, z, i));
        break;
    default:
        break;
    }
    if (bTail)
        _mm256_storeu_ps(d + n - 8, last);
}

// The values from i to n of a short row: one register at a time, then half
// a register and single values.
template <class Op>
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 void restFrom(const T_FLOAT* x, const T_FLOAT* y, const T_FLOAT* z, T_FLOAT* d,
                                              int i, int n)
{
    const bool k3 = Op::kInputs == 3;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(d + i, opAt<Op>(x, y, z, i));
    if (i + 4 <= n)
    {
        _mm_storeu_ps(d + i, Op::v4(_mm_loadu_ps(x + i), _mm_loadu_ps(y + i),
                                    k3 ? _mm_loadu_ps(z + i) : _mm_setzero_ps()));
        i += 4;
    }
    // At most three values: written out so that g++ does not build a
    // vectorised loop with overlap checks for them.
    if (i < n)
    {
        d[i] = Op::v1(x[i], y[i], k3 ? z[i] : 0.0f);
        if (i + 1 < n)
        {
            d[i + 1] = Op::v1(x[i + 1], y[i + 1], k3 ? z[i + 1] : 0.0f);
            if (i + 2 < n)
                d[i + 2] = Op::v1(x[i + 2], y[i + 2], k3 ? z[i + 2] : 0.0f);
        }
    }
}

// As elementwiseAvx2 below for n >= 16, with the stores aligned to 32 bytes:
// rows are only 4-byte aligned, and a store across a cache line costs far
// more than a load.  The first register is stored unaligned together with
// the first aligned one after it (both computed before either is stored, so
// the values they share are the same), then aligned stores follow up to the
// last 32-byte boundary of the row, and the last register of the row covers
// what is left.
template <class Op>
__attribute__((noinline)) TOVIX_PAL_AVX2 void elementwiseAlignedAvx2(const T_FLOAT* x, const T_FLOAT* y,
                                                                     const T_FLOAT* z, T_FLOAT* d, int n)
{
    // 1..8 floats to the first 32-byte boundary of d after d[0]
    const int k = 8 - static_cast<int>((reinterpret_cast<uintptr_t>(d) / sizeof(T_FLOAT)) & 7);
    // the row does not end on a boundary
    const bool bTail = ((reinterpret_cast<uintptr_t>(d + n) / sizeof(T_FLOAT)) & 7) != 0;
    const __m256 head = opAt<Op>(x, y, z, 0);
    const __m256 first = opAt<Op>(x, y, z, k);
    const __m256 last = bTail ? opAt<Op>(x, y, z, n - 8) : head;
    _mm256_storeu_ps(d, head);
    _mm256_store_ps(d + k, first);
    alignedStepsFrom<Op>(x, y, z, d, k + 8, n, bTail, last);
}

// d[i] = Op(x[i], y[i], z[i]) (z only for three-input operations), eight
// values per register, four registers a step, then the rest.  Every result
// is computed from inputs loaded before any result over them is stored, so
// d may be x, y or z (the in-place members); other overlaps are not allowed.
// Longer vectors take the aligned stores; below kAlignFrom values their
// extra head and tail steps cost more than they save (measured at 64).
// Short rows keep their loop fully unrolled by g++ (at most three steps of
// four registers), which measured faster at 64 than a counted loop.
template <class Op>
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 void elementwiseAvx2(const T_FLOAT* x, const T_FLOAT* y, const T_FLOAT* z, T_FLOAT* d,
                                                     int n)
{
    const int kAlignFrom = 128;
    if (n >= kAlignFrom)
        return elementwiseAlignedAvx2<Op>(x, y, z, d, n);
    int i = 0;
    for (; i + 32 <= n; i += 32)
        fourAt<Op, false>(x, y, z, d, i);
    restFrom<Op>(x, y, z, d, i, n);
}

// The kernels with the members' arguments in the members' order: a member
// only checks and jumps, and the arguments are arranged once, in the kernel.
// x[i] += src[i] (src is not x).
TOVIX_PAL_AVX2 void addAvx2(const T_FLOAT* pfSrc, T_FLOAT* pfX, int iLen)
{
    elementwiseAvx2<AddOp>(pfX, pfSrc, nullptr, pfX, iLen);
}

// d[i] = x[i] * y[i]; d may be x.
TOVIX_PAL_AVX2 void mulAvx2(const T_FLOAT* pfX, const T_FLOAT* pfY, T_FLOAT* pfDst, int iLen)
{
    elementwiseAvx2<MulOp>(pfX, pfY, nullptr, pfDst, iLen);
}

// acc[i] += a[i] * b[i].
TOVIX_PAL_AVX2 void addProductAvx2(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfAcc, int iLen)
{
    elementwiseAvx2<AddProductOp>(pfAcc, pfA, pfB, pfAcc, iLen);
}
#endif

// The members' paths other than AVX2, out of line so that the common case
// needs no stack frame.  x[i] += src[i] (src is not x).
__attribute__((noinline)) void addOther(const T_FLOAT* pfSrc, T_FLOAT* pfX, int iLen)
{
    addLoop(pfSrc, pfX, iLen);
}

// d[i] = x[i] * y[i]; d may be x (and y may then be x too).
__attribute__((noinline)) void mulOther(const T_FLOAT* pfX, const T_FLOAT* pfY, T_FLOAT* pfDst, int iLen)
{
    if (pfDst == pfX)
        mul32f_I(pfY, pfDst, iLen);
    else
        mulLoop(pfX, pfY, pfDst, iLen);
}

// acc[i] += a[i] * b[i].
__attribute__((noinline)) void addProductOther(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfAcc, int iLen)
{
    addProductLoop(pfA, pfB, pfAcc, iLen);
}

// The real members' kernels in the instruction set in force.
inline void addFast(const T_FLOAT* pfSrc, T_FLOAT* pfX, int iLen)
{
#if defined(TOVIX_PAL_ARITH_X86)
    if (__builtin_expect(avx2InForce(), 1))
        return addAvx2(pfSrc, pfX, iLen);
#endif
    addOther(pfSrc, pfX, iLen);
}

inline void mulFast(const T_FLOAT* pfX, const T_FLOAT* pfY, T_FLOAT* pfDst, int iLen)
{
#if defined(TOVIX_PAL_ARITH_X86)
    if (__builtin_expect(avx2InForce(), 1))
        return mulAvx2(pfX, pfY, pfDst, iLen);
#endif
    mulOther(pfX, pfY, pfDst, iLen);
}

inline void addProductFast(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfAcc, int iLen)
{
#if defined(TOVIX_PAL_ARITH_X86)
    if (__builtin_expect(avx2InForce(), 1))
        return addProductAvx2(pfA, pfB, pfAcc, iLen);
#endif
    addProductOther(pfA, pfB, pfAcc, iLen);
}

} // namespace

// ------------------------------------------------- element-wise, one vector

void TovixPal1DFloatAbs(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPal1DFloatAbs", abs32f(pfSrc, pfDst, iLen));
}

void TovixPal1DFloatAbsSquaredToDest(const T_FLOAT* __restrict pfSrc, T_FLOAT* __restrict pfDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] = pfSrc[i] * pfSrc[i];
}

void TovixPal1DFloatSquaredToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPal1DFloatSquaredToDest", sqr32f(pfSrc, pfDst, iLen));
}

void TovixPal1DFloatSqrtToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPal1DFloatSqrtToDest", sqrt32f(pfSrc, pfDst, iLen));
}

void TovixPal1DFloatLog10(T_FLOAT* pfVector, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfVector[i] = std::log10(pfVector[i]);
}

void TovixPal1DFloatLog10Mult(T_FLOAT* pfVector, T_FLOAT fFactor, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfVector[i] = fFactor * std::log10(pfVector[i]);
}

void TovixPal1DFloatLog10ToDest(const T_FLOAT* __restrict pfSrc, T_FLOAT* __restrict pfDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] = std::log10(pfSrc[i]);
}

void TovixPal1DFloatLog10MultToDest(const T_FLOAT* __restrict pfSrc, T_FLOAT* __restrict pfDst, T_FLOAT fFactor,
                                    int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] = fFactor * std::log10(pfSrc[i]);
}

void TovixPal1DFloatPow10(T_FLOAT* pfVector, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfVector[i] = std::pow(10.0f, pfVector[i]);
}

void TovixPal1DFloatPowToDest(const T_FLOAT* __restrict pfSrc, T_FLOAT* __restrict pfDst, T_FLOAT fExponent, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] = std::pow(pfSrc[i], fExponent);
}

void TovixPalReciprocal1DFloat(T_FLOAT* __restrict pfVector, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfVector[i] = 1.0f / pfVector[i];
}

void TovixPalReciprocalThresholded1DFloat(T_FLOAT* __restrict pfVector, T_FLOAT fThreshold, int iLen)
{
    for (int i = 0; i < iLen; i++)
    {
        // The reciprocal is computed for every element and masked to +0 below
        // the threshold: a select on a float comparison (which may trap) is
        // not if-converted, a mask of bits is, so the loop vectorises.  NaN
        // compares false and keeps its reciprocal, as a select would.
        const T_FLOAT x = pfVector[i];
        const T_FLOAT r = 1.0f / (x + 1e-15f);
        uint32_t u;
        std::memcpy(&u, &r, sizeof u);
        u &= static_cast<uint32_t>(x < fThreshold) - 1u;
        std::memcpy(&pfVector[i], &u, sizeof u);
    }
}

void TovixPalThresholdGreaterThan1DFloat(T_FLOAT* pfVector, int iLen, T_FLOAT fValue, T_FLOAT fLevel)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A2, "ippsThreshold_GTVal_32f",
                      thresholdGTVal32f_I(pfVector, iLen, fLevel, fValue));
}

void TovixPalThresholdLessThan1DFloat(T_FLOAT* pfVector, int iLen, T_FLOAT fValue, T_FLOAT fLevel)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A2, "ippsThreshold_LTVal_32f",
                      thresholdLTVal32f_I(pfVector, iLen, fLevel, fValue));
}

void TovixPalAddScalarTo1DFloat(T_FLOAT fScalar, T_FLOAT* pfVector, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsAddC_32f", addC32f_I(fScalar, pfVector, iLen));
}

void TovixPalSubtract1DFloatFromScalar(T_FLOAT* __restrict pfVector, T_FLOAT fScalar, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfVector[i] = fScalar - pfVector[i];
}

void TovixPalSubtract1DFloatFromScalarIpp(T_FLOAT* pfVector, T_FLOAT fScalar, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsSubCRev_32f", subCRev32f_I(pfVector, fScalar, iLen));
}

void TovixPalSubtract1DFloatFromScalarToDest(T_FLOAT* __restrict pfDst, const T_FLOAT* __restrict pfSrc,
                                             T_FLOAT fScalar, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] = fScalar - pfSrc[i];
}

void TovixPalMult1DFloatWithScalar(T_FLOAT* pfVector, T_FLOAT fScalar, int iLen)
{
    TovixPalMult1DFloatWithScalarToDest(pfVector, pfVector, fScalar, iLen);
}

void TovixPalMult1DFloatWithScalarToDest(const T_FLOAT* pfSrc, T_FLOAT* pfDst, T_FLOAT fScalar, int iLen)
{
#if defined(TOVIX_PAL_ARITH_X86)
    // The common case straight to the kernel (frames of a few dozen values
    // are scaled per channel); refused arguments through the primitive.
    if (__builtin_expect(iLen > 0 && pfSrc && pfDst && avx2InForce(), 1))
        return scaleAvx2(pfSrc, pfDst, fScalar, iLen);
#endif
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsMulC_32f", mulC32f(pfSrc, fScalar, pfDst, iLen));
}

void TovixPalDivide1DFloatByScalar(T_FLOAT* __restrict pfVector, T_FLOAT fScalar, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfVector[i] = pfVector[i] / fScalar;
}

void TovixPalMult1DDoubleWithScalar(double* pdVector, T_FLOAT fScalar, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsMulC_64f",
                      mulC64f(pdVector, static_cast<double>(fScalar), pdVector, iLen));
}

void TovixPalMult1DDoubleWithScalarToDest(const double* pdSrc, double* pdDst, double dScalar, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsMulC_64f", mulC64f(pdSrc, dScalar, pdDst, iLen));
}

// -------------------------------------------------------- two real vectors

void TovixPalAdd1DFloatTo1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfDst, int iLen)
{
    // The common case straight to the kernel; the doubling (src == dst) and
    // refused arguments through the primitive and its report.
    if (__builtin_expect(iLen > 0 && pfSrc && pfDst && pfSrc != pfDst, 1))
        return addFast(pfSrc, pfDst, iLen);
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsAdd_32f_I", add32f_I(pfSrc, pfDst, iLen));
}

void TovixPalAdd1DFloatFrom1DFloatToDest(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfDst, int iLen)
{
    if (iLen == 0)
        return;
    // dst may be one of the operands (dst = dst + b): then it is an in-place add
    if (pfDst == pfA || pfDst == pfB)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsAdd_32f", add32f_I(pfDst == pfA ? pfB : pfA, pfDst, iLen));
    else
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsAdd_32f", add32f(pfA, pfB, pfDst, iLen));
}

void TovixPalAdd1DFloatTo1DDouble(const T_FLOAT* __restrict pfSrc, double* __restrict pdDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pdDst[i] += pfSrc[i];
}

void TovixPalAdd1DDoubleTo1DDouble(const double* pdSrc, double* pdDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsAdd_64f_I", add64f_I(pdSrc, pdDst, iLen));
}

void TovixPalAdd1DIntTo1DInt(T_INT* __restrict piDst, const T_INT* __restrict piSrc, int iLen)
{
    for (int i = 0; i < iLen; i++)
        piDst[i] = static_cast<T_INT>(static_cast<uint32_t>(piDst[i]) + static_cast<uint32_t>(piSrc[i]));
}

void TovixPalSubtract1DFloatFrom1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfVector, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsSub_32f", sub32f_I(pfSrc, pfVector, iLen));
}

void TovixPalSubtract1DFloatFrom1DFloatToDest(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfDst, int iLen)
{
    if (iLen == 0)
        return;
    if (pfDst == pfB)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsSub_32f", sub32f_I(pfA, pfDst, iLen));
    else if (pfDst == pfA)
    {
        const int status = check(iLen, pfA, pfB);
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsSub_32f", status);
        if (status == TOVIX_PAL_STS_NO_ERR)
            for (int i = 0; i < iLen; i++)
                pfDst[i] = pfB[i] - pfDst[i];
    }
    else
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsSub_32f", sub32f(pfA, pfB, pfDst, iLen));
}

void TovixPalSubtract1DIntFrom1DInt(T_INT* __restrict piVector, const T_INT* __restrict piSrc, int iLen)
{
    for (int i = 0; i < iLen; i++)
        piVector[i] = static_cast<T_INT>(static_cast<uint32_t>(piVector[i]) - static_cast<uint32_t>(piSrc[i]));
}

void TovixPalMult1DFloatWith1DFloat(const T_FLOAT* pfSrc, T_FLOAT* pfVector, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsMul_32f_I", mul32f_I(pfSrc, pfVector, iLen));
}

namespace {
// The refused arguments of TovixPalMult1DFloatWith1DFloatToDest (iLen < 0 or
// a null row), out of line so that the member's common path needs no stack
// frame: copy a to dst, then multiply by b, each step reported on its own.
__attribute__((noinline, cold)) void mulToDestRefused(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfDst,
                                                      int iLen)
{
    const int copyStatus = check(iLen, pfA, pfDst);
    TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A2, "ippsCopy_32f", copyStatus);
    const int mulStatus = check(iLen, pfB, pfDst);
    TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsMul_32f_I", mulStatus);
    if (copyStatus != 0 || mulStatus != 0)
        return;
    if (pfDst == pfA || pfDst == pfB)
        mul32f_I(pfDst == pfA ? pfB : pfA, pfDst, iLen);
    else
        mul32f(pfA, pfB, pfDst, iLen);
}
} // namespace

void TovixPalMult1DFloatWith1DFloatToDest(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfDst, int iLen)
{
    // In place (dst is a or b) the product keeps dst as its first factor.
    if (__builtin_expect(iLen > 0 && pfA && pfB && pfDst, 1))
        return pfDst == pfB ? mulFast(pfDst, pfA, pfDst, iLen) : mulFast(pfA, pfB, pfDst, iLen);
    if (iLen != 0)
        mulToDestRefused(pfA, pfB, pfDst, iLen);
}

void TovixPalMult1DFloatWith1DFloatMapped(const T_FLOAT* __restrict pfGains, T_FLOAT* __restrict pfVector, int iLen,
                                          const T_INT* __restrict piMap)
{
    if (piMap)
    {
        for (int i = 0; i < iLen; i++)
            pfVector[i] *= pfGains[piMap[i]];
    }
    else
    {
        for (int i = 0; i < iLen; i++)
            pfVector[i] *= pfGains[i];
    }
}

void TovixPalDivide1DFloatBy1DFloat(const T_FLOAT* pfDivisors, T_FLOAT* pfVector, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsDiv_32f", div32f(pfDivisors, pfVector, pfVector, iLen));
}

void TovixPalDivide1DFloatBy1DFloatToDest(const T_FLOAT* pfDivisors, const T_FLOAT* pfDividends, T_FLOAT* pfDst,
                                          int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "ippsDiv_32f", div32f(pfDivisors, pfDividends, pfDst, iLen));
}

void TovixPalMultAcc1DFloatWith1DFloat(const T_FLOAT* pfA, const T_FLOAT* pfB, T_FLOAT* pfAcc, int iLen)
{
    if (__builtin_expect(iLen > 0 && pfA && pfB && pfAcc, 1))
        return addProductFast(pfA, pfB, pfAcc, iLen);
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_C, "ippsAddProduct_32f", addProduct32f(pfA, pfB, pfAcc, iLen));
}

void TovixPalMultAcc1DFloatWithScalar(const T_FLOAT* pfSrc, T_FLOAT fScalar, T_FLOAT* pfAcc, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_C, "ippsAddProductC_32f", addProductC32f(pfSrc, fScalar, pfAcc, iLen));
}

void TovixPalOr1DInt(const T_INT* piSrc, T_INT* piVector, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_C, "ippsOr_32u", or32u_I(piSrc, piVector, iLen));
}

// --------------------------------------------------------- complex vectors

void TovixPalAdd1DComplexTo1DComplex(const Cx* pcSrc, Cx* pcDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_B, "TovixPalAdd1DComplexTo1DComplex", add32fc(pcSrc, pcDst, pcDst, iLen));
}

void TovixPalAdd1DComplexFrom1DComplexToDest(const Cx* pcA, const Cx* pcB, Cx* pcDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_B, "TovixPalAdd1DComplexFrom1DComplexToDest", add32fc(pcA, pcB, pcDst, iLen));
}

void TovixPalSubtract1DComplexFrom1DComplex(const Cx* pcA, Cx* pcB, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_B, "TovixPalSubtract1DComplexFrom1DComplex", sub32fc(pcA, pcB, pcB, iLen));
}

void TovixPalSubtract1DComplexFrom1DComplexToDest(const Cx* pcA, const Cx* pcB, Cx* pcDst, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_B, "TovixPalSubtract1DComplexFrom1DComplexToDest",
                      sub32fc(pcA, pcB, pcDst, iLen));
}

void TovixPalSubtract1DComplexFrom1DComplexMappedToDest(const Cx* __restrict pcA, const Cx* __restrict pcB,
                                                        Cx* __restrict pcDst, int iLen, const T_INT* __restrict piMap)
{
    if (!piMap)
    {
        for (int i = 0; i < iLen; i++)
        {
            pcDst[i].re = pcA[i].re - pcB[i].re;
            pcDst[i].im = pcA[i].im - pcB[i].im;
        }
        return;
    }
    for (int i = 0; i < iLen; i++)
    {
        const Cx a = pcA[piMap[i]];
        pcDst[i].re = a.re - pcB[i].re;
        pcDst[i].im = a.im - pcB[i].im;
    }
}

void TovixPalMult1DComplexWith1DComplex(const Cx* pcSrc, Cx* pcVector, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_B, "TovixPalMult1DComplexWith1DComplex", mul32fc(pcSrc, pcVector, pcVector, iLen));
}

void TovixPalMult1DComplexWith1DComplexToDest(const Cx* pcA, const Cx* pcB, Cx* pcDst, int iLen)
{
    if (__builtin_expect(iLen > 0 && pcA && pcB && pcDst, 1))
        return complexMul(pcA, pcB, pcDst, iLen, nullptr, false);
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_B, "TovixPalMult1DComplexWith1DComplexToDest", mul32fc(pcA, pcB, pcDst, iLen));
}

void TovixPalMult1DComplexWith1DComplexMappedToDest(const Cx* __restrict pcA, const Cx* __restrict pcB,
                                                    Cx* __restrict pcDst, int iLen, const T_INT* __restrict piMap)
{
    complexMul(pcA, pcB, pcDst, iLen, piMap, false);
}

void TovixPalMult1DComplexWithConj1DComplexToDest(const Cx* __restrict pcA, const Cx* __restrict pcB,
                                                  Cx* __restrict pcDst, int iLen)
{
    complexMul(pcA, pcB, pcDst, iLen, nullptr, true);
}

void TovixPalMultConj1DComplexWith1DComplexToDest(Cx* pcDst, const Cx* pcB, const Cx* pcA, int iLen)
{
    TovixPalMult1DComplexWithConj1DComplexToDest(pcA, pcB, pcDst, iLen);
}

namespace
{
// pcDst[i] = pcSrc[i] g[i] on both parts (pcSrc may be pcDst).  The SSE2
// lanes take two values of a gain for the two parts of a complex, four
// complex values a step, with the one multiplication per part of the plain
// loop, which the compiler left scalar because of the interleaved parts.
inline void scaleComplexByGains(const T_FLOAT* __restrict pfGains, const Cx* pcSrc, Cx* pcDst, int iLen)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= iLen; i += 4)
    {
        const __m128 g = _mm_loadu_ps(pfGains + i);
        const float* x = reinterpret_cast<const float*>(pcSrc + i);
        float* y = reinterpret_cast<float*>(pcDst + i);
        const __m128 lo = _mm_mul_ps(_mm_loadu_ps(x), _mm_unpacklo_ps(g, g));
        const __m128 hi = _mm_mul_ps(_mm_loadu_ps(x + 4), _mm_unpackhi_ps(g, g));
        _mm_storeu_ps(y, lo);
        _mm_storeu_ps(y + 4, hi);
    }
#endif
    for (; i < iLen; i++)
    {
        pcDst[i].re = pcSrc[i].re * pfGains[i];
        pcDst[i].im = pcSrc[i].im * pfGains[i];
    }
}
}  // namespace

void TovixPalMult1DComplexWith1DFloat(const T_FLOAT* __restrict pfGains, Cx* __restrict pcVector, int iLen)
{
    scaleComplexByGains(pfGains, pcVector, pcVector, iLen);
}

void TovixPalMult1DComplexWith1DFloatToDest(const T_FLOAT* __restrict pfGains, const Cx* __restrict pcSrc,
                                            Cx* __restrict pcDst, int iLen)
{
    scaleComplexByGains(pfGains, pcSrc, pcDst, iLen);
}

void TovixPalMultConj1DComplexWith1DFloatToDest(const Cx* __restrict pcSrc, const T_FLOAT* __restrict pfGains,
                                                Cx* __restrict pcDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
    {
        pcDst[i].re = pcSrc[i].re * pfGains[i];
        pcDst[i].im = -pcSrc[i].im * pfGains[i];
    }
}

void TovixPalMult1DComplexWithComplexScalar(Cx* __restrict pcVector, const Cx* __restrict pcScalar, int iLen)
{
    const T_FLOAT sr = pcScalar->re, si = pcScalar->im;
    for (int i = 0; i < iLen; i++)
    {
        const T_FLOAT xr = pcVector[i].re, xi = pcVector[i].im;
        pcVector[i].re = xr * sr - xi * si;
        pcVector[i].im = xr * si + xi * sr;
    }
}

void TovixPalMult1DComplexWithScalar(Cx* pcVector, T_FLOAT fScalar, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_D, nullptr,
                      pcVector ? mulC32f(flt(pcVector), fScalar, flt(pcVector), 2 * iLen) : TOVIX_PAL_STS_NULL_PTR_ERR);
}

void TovixPalMult1DComplexWithScalarToDest(const Cx* pcSrc, Cx* pcDst, T_FLOAT fScalar, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_D, nullptr,
                      pcSrc && pcDst ? mulC32f(flt(pcSrc), fScalar, flt(pcDst), 2 * iLen) : TOVIX_PAL_STS_NULL_PTR_ERR);
}

void TovixPalDivide1DComplexBy1DFloat(const T_FLOAT* __restrict pfDivisors, Cx* __restrict pcVector, int iLen)
{
    for (int i = 0; i < iLen; i++)
    {
        const T_FLOAT g = 1.0f / (pfDivisors[i] + 1e-10f);
        pcVector[i].re *= g;
        pcVector[i].im *= g;
    }
}

void TovixPalMultAcc1DComplexWith1DComplex(const Cx* pcA, const Cx* pcB, Cx* pcAcc, int iLen)
{
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_C, "TovixPalMultAcc1DComplexWith1DComplex",
                      addProduct32fc(pcA, pcB, pcAcc, iLen));
}

void TovixPalMultAcc1DComplexWithConj1DComplex(const Cx* __restrict pcA, const Cx* __restrict pcB,
                                               Cx* __restrict pcAcc, int iLen)
{
    complexMulAcc(pcA, pcB, pcAcc, iLen, nullptr, true);
}

void TovixPalMultAcc1DComplexWithConj1DComplexMapped(const Cx* __restrict pcA, const Cx* __restrict pcB,
                                                     Cx* __restrict pcAcc, int iLen, const T_INT* __restrict piMap)
{
    complexMulAcc(pcA, pcB, pcAcc, iLen, piMap, true);
}

void TovixPalMultAcc2DComplexWithConj2DComplexSumRows(const Cx* const* ppcA, const Cx* const* ppcB, int iRows,
                                                      Cx* pcAcc, int iLen, const T_INT* piMap)
{
    complexMulAccRowsConj(ppcA, ppcB, iRows, pcAcc, iLen, piMap);
}

void TovixPalMultAcc2DComplexWithConj2DComplexSumRowsAbs(const Cx* const* ppcA, const Cx* const* ppcB, int iRows,
                                                         Cx* pcAcc, Cx* pcMag, int iLen)
{
    complexMulAccRowsConjAbs(ppcA, ppcB, iRows, pcAcc, pcMag, iLen);
}

void TovixPalMultAcc2DComplexWith1DComplexRows(const Cx* const* ppcA, const Cx* pcB, Cx* const* ppcAcc, int iRows,
                                               int iLen, const T_INT* piMap)
{
    complexMulAccRows(ppcA, pcB, ppcAcc, iRows, iLen, piMap);
}

void TovixPalMultAccScaled1DComplexWith1DComplex(const Cx* __restrict pcA, const Cx* __restrict pcB, T_FLOAT fScalar,
                                                 Cx* __restrict pcAcc, int iLen)
{
    complexMulAccScaled(pcA, pcB, fScalar, pcAcc, iLen);
}

void TovixPalMultAcc1DComplexWith1DFloat(const Cx* __restrict pcSrc, const T_FLOAT* __restrict pfGains,
                                         Cx* __restrict pcAcc, int iLen)
{
    for (int i = 0; i < iLen; i++)
    {
        pcAcc[i].re += pcSrc[i].re * pfGains[i];
        pcAcc[i].im += pcSrc[i].im * pfGains[i];
    }
}

void TovixPalMultAcc1DComplexWithScalar(const Cx* __restrict pcSrc, T_FLOAT fScalar, Cx* __restrict pcAcc, int iLen)
{
    const T_FLOAT* __restrict src = flt(pcSrc);
    T_FLOAT* __restrict acc = flt(pcAcc);
    for (int i = 0; i < 2 * iLen; i++)
        acc[i] += fScalar * src[i];
}

void TovixPalSmoothCrossSpectrum1DComplex(const Cx* __restrict pcA, const Cx* __restrict pcB, Cx* __restrict pcAcc,
                                          int iLen, T_FLOAT fDecay)
{
    complexSmoothConj(pcA, pcB, pcAcc, iLen, fDecay, 1.0f - fDecay);
}

// ----------------------------------------- complex to float (power, magnitude)

void TovixPal1DComplexAbsToDest(const Cx* pcSrc, T_FLOAT* pfDst, int iLen)
{
    if (__builtin_expect(iLen > 0 && pcSrc && pfDst, 1))
        return complexPower(pcSrc, pfDst, iLen, true);
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_C, "TovixPal1DComplexAbsToDest", magnitude32fc(pcSrc, pfDst, iLen));
}

void TovixPal1DComplexMagnitudeToDest(const Cx* pcSrc, T_FLOAT* pfDst, int iLen)
{
    complexPower(pcSrc, pfDst, iLen, true);
}

void TovixPal1DComplexAbsSquaredToDest(const Cx* pcSrc, T_FLOAT* pfDst, int iLen)
{
    complexPower(pcSrc, pfDst, iLen, false);
}

void TovixPal1DComplexL1NormToDest(const Cx* __restrict pcSrc, T_FLOAT* __restrict pfDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] = std::fabs(pcSrc[i].re) + std::fabs(pcSrc[i].im);
}

void TovixPalAddAbs1DComplex(const Cx* __restrict pcSrc, T_FLOAT* __restrict pfDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] += std::sqrt(power(pcSrc[i]));
}

void TovixPalAddSquaredAbs1DComplex(const Cx* __restrict pcSrc, T_FLOAT* __restrict pfDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] += power(pcSrc[i]);
}

void TovixPalAddScaledSquaredAbs1DComplex(const Cx* __restrict pcSrc, T_FLOAT* __restrict pfDst, T_FLOAT fScalar,
                                          int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] += fScalar * power(pcSrc[i]);
}

void TovixPalSubtractSquaredAbs1DComplex(const Cx* __restrict pcSrc, T_FLOAT* __restrict pfDst, int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] -= power(pcSrc[i]);
}

void TovixPalSubtractScaledSquaredAbs1DComplex(const Cx* __restrict pcSrc, T_FLOAT* __restrict pfDst, T_FLOAT fScalar,
                                               int iLen)
{
    for (int i = 0; i < iLen; i++)
        pfDst[i] -= fScalar * power(pcSrc[i]);
}

// -------------------------------------------------------------- reductions

T_FLOAT TovixPalSumUp1DFloatVectorToScalar(const T_FLOAT* pfVector, int iLen)
{
    T_FLOAT sum = 0.0f;
    if (iLen != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalSumUp1DFloatVectorToScalar", sum32f(pfVector, iLen, &sum));
    return sum;
}

T_FLOAT TovixPalSumUpAbs1DComplex(const Cx* __restrict pcVector, int iLen)
{
    return laneSum(iLen, [pcVector](int i) { return std::sqrt(power(pcVector[i])); });
}

T_FLOAT TovixPalGetSumOfSquares1DFloat(const T_FLOAT* __restrict pfVector, int iLen)
{
    return laneSum(iLen, [pfVector](int i) { return pfVector[i] * pfVector[i]; });
}

T_FLOAT TovixPalGetDotProduct1DFloat(const T_FLOAT* __restrict pfA, const T_FLOAT* __restrict pfB, int iLen)
{
    return laneSum(iLen, [pfA, pfB](int i) { return pfA[i] * pfB[i]; });
}

T_FLOAT TovixPalGetNorm1DFloat(const T_FLOAT* pfVector, int iLen)
{
    return std::sqrt(TovixPalGetSumOfSquares1DFloat(pfVector, iLen));
}

T_FLOAT TovixPalGetDistance1DFloat(const T_FLOAT* __restrict pfA, const T_FLOAT* __restrict pfB, int iLen)
{
    return std::sqrt(laneSum(iLen, [pfA, pfB](int i) {
        const T_FLOAT d = pfA[i] - pfB[i];
        return d * d;
    }));
}

T_FLOAT TovixPalGetMean1DFloat(const T_FLOAT* __restrict pfVector, int iLen)
{
    if (iLen <= 0)
        return 0.0f;
    return laneSum(iLen, [pfVector](int i) { return pfVector[i]; }) / static_cast<T_FLOAT>(iLen);
}

T_FLOAT TovixPalCumSum1DFloatToDest(const T_FLOAT* __restrict pfSrc, T_FLOAT* __restrict pfDst, int iLen)
{
    T_FLOAT sum = 0.0f;
    for (int i = 0; i < iLen; i++)
    {
        sum += pfSrc[i];
        pfDst[i] = sum;
    }
    return sum;
}

T_FLOAT TovixPalGetMax1DFloat(const T_FLOAT* pfVector, int iLen)
{
    T_FLOAT value = 0.0f;
    TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalGetMax1DFloat", max32f(pfVector, iLen, &value));
    return value;
}

T_FLOAT TovixPalGetMin1DFloat(const T_FLOAT* pfVector, int iLen)
{
    T_FLOAT value = 0.0f;
    TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalGetMin1DFloat", min32f(pfVector, iLen, &value));
    return value;
}

T_FLOAT TovixPalGetMaxValAndIndex1DFloat(const T_FLOAT* pfVector, int iLen, int* piIndex)
{
    T_FLOAT value = 0.0f;
    TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalGetMaxValAndIndex1DFloat", maxIndx32f(pfVector, iLen, &value, piIndex));
    return value;
}

T_FLOAT TovixPalGetMinValAndIndex1DFloat(const T_FLOAT* pfVector, int iLen, int* piIndex)
{
    T_FLOAT value = 0.0f;
    TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalGetMinValAndIndex1DFloat", minIndx32f(pfVector, iLen, &value, piIndex));
    return value;
}

T_FLOAT TovixPalGetMax1DFloatNoIpp(const T_FLOAT* pfVector, int iLen)
{
    if (iLen <= 0)
        return 0.0f;
    T_FLOAT value = pfVector[0];
    max32f(pfVector, iLen, &value);
    return value;
}

T_INT TovixPalGetMax1DInt(const T_INT* __restrict piVector, int iLen)
{
    if (iLen <= 0)
        return 0;
    T_INT m = piVector[0];
    for (int i = 1; i < iLen; i++)
        m = piVector[i] > m ? piVector[i] : m;
    return m;
}

T_FLOAT TovixPalGetStdOf1DFloatToDest(const T_FLOAT* pfVector, int iLen, T_FLOAT* pfMean)
{
    if (iLen == 0)
        return 0.0f;
    T_FLOAT mean = 0.0f;
    T_FLOAT deviation = 0.0f;
    const int status = pfMean ? meanStdDev32f(pfVector, iLen, &mean, &deviation) : TOVIX_PAL_STS_NULL_PTR_ERR;
    TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalGetStdOf1DFloatToDest", status);
    if (status != TOVIX_PAL_STS_NO_ERR)
        return 0.0f;
    *pfMean = mean;
    return deviation;
}

// ------------------------------------------------------ sequence operations

void TovixPalSmoothRecursive1DFloat(const T_FLOAT* __restrict pfX, T_FLOAT* __restrict pfY, int iLen, T_FLOAT fA)
{
    for (int i = 0; i < iLen; i++)
        pfY[i] += fA * (pfX[i] - pfY[i]);
}

void TovixPalSmoothForwardBackward1DFloat(const T_FLOAT* __restrict pfSrc, T_FLOAT* __restrict pfDst, int iLen,
                                          T_FLOAT fA)
{
    if (iLen <= 0)
        return;
    const T_FLOAT b = 1.0f - fA;
    pfDst[0] = pfSrc[0];
    for (int i = 1; i < iLen; i++)
        pfDst[i] = b * pfDst[i - 1] + fA * pfSrc[i];
    pfDst[iLen - 1] = 0.5f * pfSrc[iLen - 1] + 0.5f * pfDst[iLen - 1];
    for (int i = iLen - 2; i >= 0; i--)
        pfDst[i] = b * pfDst[i + 1] + fA * pfDst[i];
}

void TovixPalSmoothForwardBackwardRamped1DFloat(const T_FLOAT* __restrict pfSrc, T_FLOAT* __restrict pfDst, int iLen,
                                                T_FLOAT fA0, T_FLOAT fA1)
{
    if (iLen <= 0)
        return;
    pfDst[0] = pfSrc[0];
    if (iLen == 1)
        return;
    const T_FLOAT step = (fA1 - fA0) / static_cast<T_FLOAT>(iLen - 1);
    T_FLOAT a = fA0;
    for (int i = 1; i < iLen; i++)
    {
        a += step;
        pfDst[i] = (1.0f - a) * pfDst[i - 1] + a * pfSrc[i];
    }
    pfDst[iLen - 1] = 0.5f * pfSrc[iLen - 1] + 0.5f * pfDst[iLen - 1];
    a = fA1;
    for (int i = iLen - 2; i >= 0; i--)
    {
        a -= step;
        pfDst[i] = (1.0f - a) * pfDst[i + 1] + a * pfDst[i];
    }
}

void TovixPalConvolve1DFloat(T_FLOAT* __restrict pfDst, const T_FLOAT* __restrict pfX, const T_FLOAT* __restrict pfH,
                             int iLenX, int iLenH)
{
    const int lenY = iLenX + iLenH - 1;
    if (lenY != 0)
        TOVIX_PAL_RUN(TOVIX_PAL_FAILURE_A, "TovixPalSet1DFloatToZero", set<T_FLOAT>(pfDst, lenY, 0.0f));
    // Output i collects x[j] h[i - j] in increasing j.
    for (int j = 0; j < iLenX; j++)
    {
        const T_FLOAT x = pfX[j];
        T_FLOAT* __restrict y = pfDst + j;
        for (int k = 0; k < iLenH; k++)
            y[k] += x * pfH[k];
    }
}
