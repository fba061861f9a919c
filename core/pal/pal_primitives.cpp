#include "core/pal/pal_primitives.h"

#include "core/pal/pal_isa.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

// The complex kernels have an SSE2 copy (every x86-64 CPU) and an AVX2 copy
// chosen at run time; the build itself targets the x86-64 baseline.
#if defined(__GNUC__) && defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define TOVIX_PAL_X86 1
#include <immintrin.h>
#endif

// ------------------------------------------------------------ failure report

namespace {

// Raised by TovixPalResetFailureLimiters; a limiter of an older generation
// starts afresh on its next report.
std::atomic<int32_t> g_iLimiterGeneration{0};
// Guards the limiters themselves: members run in any thread, and two threads
// may fail at the same call site.  Taken on the failure path only.
std::mutex g_limiterMutex;

} // namespace

int TovixPalFormatFailureText(char* pcBuffer, int iSize, int iForm, const char* pcName)
{
    const char* const prefix = "Using Intel Integrated Performance Primitives failed";
    const char* name = pcName ? pcName : "";
    switch (iForm)
    {
    case TOVIX_PAL_FAILURE_A:
        return TovixAlgCoreFormatString(pcBuffer, iSize, "%s in function %s() !", prefix, name);
    case TOVIX_PAL_FAILURE_A2:
        return TovixAlgCoreFormatString(pcBuffer, iSize, "%s in function  %s() !", prefix, name);
    case TOVIX_PAL_FAILURE_B:
        return TovixAlgCoreFormatString(pcBuffer, iSize, "%s in function %s()!", prefix, name);
    case TOVIX_PAL_FAILURE_C:
        return TovixAlgCoreFormatString(pcBuffer, iSize, "%s in funciton %s()!", prefix, name);
    default:
        return TovixAlgCoreFormatString(pcBuffer, iSize, "%s!", prefix);
    }
}

void TovixPalReportFailure(tTovixPalFailureLimiter* psLimiter, int iForm, const char* pcName)
{
    char text[TOVIX_TEXT_SIZE];
    TovixPalFormatFailureText(text, sizeof text, iForm, pcName);
    std::lock_guard<std::mutex> lock(g_limiterMutex);
    const int32_t generation = g_iLimiterGeneration.load(std::memory_order_relaxed);
    if (psLimiter->iGeneration != generation)
    {
        std::memset(&psLimiter->sLimiter, 0, sizeof psLimiter->sLimiter);
        psLimiter->iGeneration = generation;
    }
    TovixAlgCoreMessageLimited(&psLimiter->sLimiter, text, TOVIX_MESSAGE_ERROR);
}

void TovixPalResetFailureLimiters()
{
    g_iLimiterGeneration.fetch_add(1, std::memory_order_relaxed);
}

// ------------------------------------------------------------ the loops

namespace tovixpal {

namespace {

// Width of the partial sums and extremes kept in reductions; g++ maps the
// lanes onto two SSE registers, so reductions run vectorised without
// -ffast-math.  The result differs from a sequential sum only by rounding.
enum { LANES = 8 };

// x = a - x, element-wise.
int subRevKernel(const T_FLOAT* __restrict a, T_FLOAT* __restrict x, int n)
{
    for (int i = 0; i < n; i++)
        x[i] = a[i] - x[i];
    return TOVIX_PAL_STS_NO_ERR;
}

} // namespace

int setComplex(tTovixAlgCoreComplex* __restrict pDst, int iLen, T_FLOAT re, T_FLOAT im)
{
    if (const int s = check(iLen, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
    {
        pDst[i].re = re;
        pDst[i].im = im;
    }
    return TOVIX_PAL_STS_NO_ERR;
}

int move32f(const T_FLOAT* pSrc, T_FLOAT* pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    std::memmove(pDst, pSrc, static_cast<size_t>(iLen) * sizeof(T_FLOAT));
    return TOVIX_PAL_STS_NO_ERR;
}

int flip32f(const T_FLOAT* __restrict pSrc, T_FLOAT* __restrict pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pDst[iLen - 1 - i] = pSrc[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int abs32f(const T_FLOAT* __restrict pSrc, T_FLOAT* __restrict pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pDst[i] = std::fabs(pSrc[i]);
    return TOVIX_PAL_STS_NO_ERR;
}

int sqr32f(const T_FLOAT* __restrict pSrc, T_FLOAT* __restrict pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pDst[i] = pSrc[i] * pSrc[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int sqrt32f(const T_FLOAT* __restrict pSrc, T_FLOAT* __restrict pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pDst[i] = std::sqrt(pSrc[i]);
    return TOVIX_PAL_STS_NO_ERR;
}

int thresholdGTVal32f_I(T_FLOAT* __restrict pSrcDst, int iLen, T_FLOAT fLevel, T_FLOAT fValue)
{
    if (const int s = check(iLen, pSrcDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pSrcDst[i] = pSrcDst[i] > fLevel ? fValue : pSrcDst[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int thresholdLTVal32f_I(T_FLOAT* __restrict pSrcDst, int iLen, T_FLOAT fLevel, T_FLOAT fValue)
{
    if (const int s = check(iLen, pSrcDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pSrcDst[i] = pSrcDst[i] < fLevel ? fValue : pSrcDst[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int addC32f_I(T_FLOAT fValue, T_FLOAT* __restrict pSrcDst, int iLen)
{
    if (const int s = check(iLen, pSrcDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pSrcDst[i] += fValue;
    return TOVIX_PAL_STS_NO_ERR;
}

int subCRev32f_I(T_FLOAT* __restrict pSrcDst, T_FLOAT fValue, int iLen)
{
    if (const int s = check(iLen, pSrcDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pSrcDst[i] = fValue - pSrcDst[i];
    return TOVIX_PAL_STS_NO_ERR;
}

namespace {

// dst = value * src for float and double; in place when the two are one
// vector, so that both loops can run without aliasing.
template <typename T>
TOVIX_PAL_INLINE int mulCKernel(const T* pSrc, T value, T* pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    if (pSrc == pDst)
    {
        T* __restrict x = pDst;
        for (int i = 0; i < iLen; i++)
            x[i] *= value;
    }
    else
    {
        const T* __restrict src = pSrc;
        T* __restrict dst = pDst;
        for (int i = 0; i < iLen; i++)
            dst[i] = value * src[i];
    }
    return TOVIX_PAL_STS_NO_ERR;
}

} // namespace

int mulC32f(const T_FLOAT* pSrc, T_FLOAT fValue, T_FLOAT* pDst, int iLen)
{
    return mulCKernel(pSrc, fValue, pDst, iLen);
}

int mulC64f(const double* pSrc, double dValue, double* pDst, int iLen)
{
    return mulCKernel(pSrc, dValue, pDst, iLen);
}

int add32f_I(const T_FLOAT* pSrc, T_FLOAT* pSrcDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pSrcDst))
        return s;
    if (pSrc == pSrcDst)
        return mulC32f(pSrcDst, 2.0f, pSrcDst, iLen);
    addLoop(pSrc, pSrcDst, iLen);
    return TOVIX_PAL_STS_NO_ERR;
}

int add32f(const T_FLOAT* __restrict pA, const T_FLOAT* __restrict pB, T_FLOAT* __restrict pDst, int iLen)
{
    if (const int s = check(iLen, pA, pB, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pDst[i] = pA[i] + pB[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int add64f_I(const double* pSrc, double* pSrcDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pSrcDst))
        return s;
    if (pSrc == pSrcDst)
        return mulC64f(pSrcDst, 2.0, pSrcDst, iLen);
    const double* __restrict src = pSrc;
    double* __restrict x = pSrcDst;
    for (int i = 0; i < iLen; i++)
        x[i] += src[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int sub32f_I(const T_FLOAT* pSrc, T_FLOAT* pSrcDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pSrcDst))
        return s;
    if (pSrc == pSrcDst)
    {
        for (int i = 0; i < iLen; i++)
            pSrcDst[i] = pSrcDst[i] - pSrcDst[i];
        return TOVIX_PAL_STS_NO_ERR;
    }
    const T_FLOAT* __restrict src = pSrc;
    T_FLOAT* __restrict x = pSrcDst;
    for (int i = 0; i < iLen; i++)
        x[i] -= src[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int sub32f(const T_FLOAT* __restrict pA, const T_FLOAT* __restrict pB, T_FLOAT* __restrict pDst, int iLen)
{
    if (const int s = check(iLen, pA, pB, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pDst[i] = pB[i] - pA[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int mul32f_I(const T_FLOAT* pSrc, T_FLOAT* pSrcDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pSrcDst))
        return s;
    if (pSrc == pSrcDst)
    {
        T_FLOAT* __restrict x = pSrcDst;
        for (int i = 0; i < iLen; i++)
            x[i] *= x[i];
        return TOVIX_PAL_STS_NO_ERR;
    }
    mulInPlaceLoop(pSrc, pSrcDst, iLen);
    return TOVIX_PAL_STS_NO_ERR;
}

int mul32f(const T_FLOAT* pA, const T_FLOAT* pB, T_FLOAT* pDst, int iLen)
{
    if (const int s = check(iLen, pA, pB, pDst))
        return s;
    mulLoop(pA, pB, pDst, iLen);
    return TOVIX_PAL_STS_NO_ERR;
}

int div32f(const T_FLOAT* pDivisors, const T_FLOAT* pDividends, T_FLOAT* pDst, int iLen)
{
    if (const int s = check(iLen, pDivisors, pDividends, pDst))
        return s;
    if (pDst == pDividends && pDst != pDivisors)
    {
        const T_FLOAT* __restrict d = pDivisors;
        T_FLOAT* __restrict x = pDst;
        for (int i = 0; i < iLen; i++)
            x[i] /= d[i];
    }
    else if (pDst == pDivisors || pDst == pDividends)
    {
        // dst aliases the divisors (or both): element-wise, one element at a time
        for (int i = 0; i < iLen; i++)
            pDst[i] = pDividends[i] / pDivisors[i];
    }
    else
    {
        const T_FLOAT* __restrict d = pDivisors;
        const T_FLOAT* __restrict n = pDividends;
        T_FLOAT* __restrict x = pDst;
        for (int i = 0; i < iLen; i++)
            x[i] = n[i] / d[i];
    }
    return TOVIX_PAL_STS_NO_ERR;
}

int addProduct32f(const T_FLOAT* pA, const T_FLOAT* pB, T_FLOAT* pAcc, int iLen)
{
    if (const int s = check(iLen, pA, pB, pAcc))
        return s;
    addProductLoop(pA, pB, pAcc, iLen);
    return TOVIX_PAL_STS_NO_ERR;
}

int addProductC32f(const T_FLOAT* __restrict pSrc, T_FLOAT fValue, T_FLOAT* __restrict pAcc, int iLen)
{
    if (const int s = check(iLen, pSrc, pAcc))
        return s;
    for (int i = 0; i < iLen; i++)
        pAcc[i] += fValue * pSrc[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int or32u_I(const T_INT* pSrc, T_INT* pSrcDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pSrcDst))
        return s;
    if (pSrc == pSrcDst)
        return TOVIX_PAL_STS_NO_ERR;  // x | x = x
    const T_INT* __restrict src = pSrc;
    T_INT* __restrict x = pSrcDst;
    for (int i = 0; i < iLen; i++)
        x[i] |= src[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int add32fc(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, tTovixAlgCoreComplex* pDst, int iLen)
{
    if (const int s = check(iLen, pA, pB, pDst))
        return s;
    if (pDst == pA || pDst == pB)
    {
        const tTovixAlgCoreComplex* other = pDst == pA ? pB : pA;
        if (other == pDst)
            return mulC32f(flt(pDst), 2.0f, flt(pDst), 2 * iLen);
        return add32f_I(flt(other), flt(pDst), 2 * iLen);
    }
    return add32f(flt(pA), flt(pB), flt(pDst), 2 * iLen);
}

int sub32fc(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, tTovixAlgCoreComplex* pDst, int iLen)
{
    if (const int s = check(iLen, pA, pB, pDst))
        return s;
    if (pDst == pA)
        return sub32f_I(flt(pB), flt(pDst), 2 * iLen);
    if (pDst == pB)
        return subRevKernel(flt(pA), flt(pDst), 2 * iLen);
    return sub32f(flt(pB), flt(pA), flt(pDst), 2 * iLen);
}

int mul32fc(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, tTovixAlgCoreComplex* pDst, int iLen)
{
    if (const int s = check(iLen, pA, pB, pDst))
        return s;
    complexMul(pA, pB, pDst, iLen, nullptr, false);
    return TOVIX_PAL_STS_NO_ERR;
}

int addProduct32fc(const tTovixAlgCoreComplex* pA, const tTovixAlgCoreComplex* pB, tTovixAlgCoreComplex* pAcc,
                   int iLen)
{
    if (const int s = check(iLen, pA, pB, pAcc))
        return s;
    complexMulAcc(pA, pB, pAcc, iLen, nullptr, false);
    return TOVIX_PAL_STS_NO_ERR;
}

int magnitude32fc(const tTovixAlgCoreComplex* pSrc, T_FLOAT* pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    complexPower(pSrc, pDst, iLen, true);
    return TOVIX_PAL_STS_NO_ERR;
}

int sum32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfSum)
{
    if (const int s = check(iLen, pSrc, pfSum))
        return s;
    T_FLOAT lanes[LANES] = {};
    int i = 0;
    for (; i + LANES <= iLen; i += LANES)
        for (int k = 0; k < LANES; k++)
            lanes[k] += pSrc[i + k];
    T_FLOAT sum = ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
    for (; i < iLen; i++)
        sum += pSrc[i];
    *pfSum = sum;
    return TOVIX_PAL_STS_NO_ERR;
}

namespace {

// x beyond the extreme so far (greater for kMax, smaller otherwise); false
// for a NaN on either side.
template <bool kMax>
TOVIX_PAL_INLINE bool beyond(T_FLOAT x, T_FLOAT extreme)
{
    if constexpr (kMax)
        return x > extreme;
    else
        return x < extreme;
}

// The greater (kMax) or smaller of x and the extreme so far; a NaN x never
// replaces it.
template <bool kMax>
TOVIX_PAL_INLINE T_FLOAT pickExtreme(T_FLOAT x, T_FLOAT extreme)
{
    return beyond<kMax>(x, extreme) ? x : extreme;
}

// Maximum (kMax) or minimum, kept per lane over blocks of LANES and then
// over the lanes and the tail.  Every lane starts from the first element, as
// the scalar scan does: a NaN further on loses its comparisons and hides
// nothing behind it in its lane.
template <bool kMax>
TOVIX_PAL_INLINE int extreme32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfExtreme)
{
    if (const int s = check(iLen, pSrc, pfExtreme))
        return s;
    T_FLOAT m = pSrc[0];
    int i = 0;
    if (iLen >= LANES)
    {
        T_FLOAT lanes[LANES];
        for (int k = 0; k < LANES; k++)
            lanes[k] = m;
        for (; i + LANES <= iLen; i += LANES)
            for (int k = 0; k < LANES; k++)
                lanes[k] = pickExtreme<kMax>(pSrc[i + k], lanes[k]);
        for (int k = 0; k < LANES; k++)
            m = pickExtreme<kMax>(lanes[k], m);
    }
    for (; i < iLen; i++)
        m = pickExtreme<kMax>(pSrc[i], m);
    *pfExtreme = m;
    return TOVIX_PAL_STS_NO_ERR;
}

// The extreme and its first position in one pass: per lane the extreme and
// the index where it first appeared (both starting from the first element,
// replaced only by a value strictly beyond), then over the lanes the
// extreme with the smallest index, then the tail.  The result is that of
// the scalar scan: NaN never replaces an extreme, and when the first
// element is NaN it stays the result at index 0.  The lanes run over the
// whole blocks of LANES; *pi is left at the first element after them.
#if defined(TOVIX_PAL_X86)
// Two SSE2 registers of values and of indices.  max/min keep the register's
// value on ties and NaNs, as the comparison does that picks the indices.
// Over the lanes without a branch: the extreme of the values, then the
// smallest index among the lanes that hold it.
template <bool kMax>
TOVIX_PAL_INLINE void lanesExtremeIndex(const T_FLOAT* __restrict pSrc, int iLen, int* pi, T_FLOAT* pm, int* pIndex)
{
    static_assert(LANES == 8, "two registers of four lanes");
    // a where the mask is set, b elsewhere.
    const auto select = [](__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    };
    __m128 v0 = _mm_set1_ps(pSrc[0]), v1 = v0;
    __m128i k0 = _mm_setzero_si128(), k1 = k0;
    __m128i c0 = _mm_setr_epi32(0, 1, 2, 3), c1 = _mm_setr_epi32(4, 5, 6, 7);
    const __m128i step = _mm_set1_epi32(LANES);
    int i = 0;
    for (; i + LANES <= iLen; i += LANES)
    {
        const __m128 x0 = _mm_loadu_ps(pSrc + i), x1 = _mm_loadu_ps(pSrc + i + 4);
        const __m128i b0 = _mm_castps_si128(kMax ? _mm_cmpgt_ps(x0, v0) : _mm_cmplt_ps(x0, v0));
        const __m128i b1 = _mm_castps_si128(kMax ? _mm_cmpgt_ps(x1, v1) : _mm_cmplt_ps(x1, v1));
        v0 = kMax ? _mm_max_ps(x0, v0) : _mm_min_ps(x0, v0);
        v1 = kMax ? _mm_max_ps(x1, v1) : _mm_min_ps(x1, v1);
        k0 = select(b0, c0, k0);
        k1 = select(b1, c1, k1);
        c0 = _mm_add_epi32(c0, step);
        c1 = _mm_add_epi32(c1, step);
    }
    // No lane holds a NaN unless the first element is one; then all do.
    __m128 v = kMax ? _mm_max_ps(v0, v1) : _mm_min_ps(v0, v1);
    const __m128 vSwapped = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2));
    v = kMax ? _mm_max_ps(v, vSwapped) : _mm_min_ps(v, vSwapped);
    const __m128 vPaired = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1));
    v = kMax ? _mm_max_ps(v, vPaired) : _mm_min_ps(v, vPaired);
    const __m128i none = _mm_set1_epi32(0x7fffffff);
    const __m128i e0 = _mm_castps_si128(_mm_cmpeq_ps(v0, v)), e1 = _mm_castps_si128(_mm_cmpeq_ps(v1, v));
    __m128i j0 = select(e0, k0, none);
    const __m128i j1 = select(e1, k1, none);
    const auto smaller = [&](__m128i a, __m128i b) { return select(_mm_cmplt_epi32(a, b), a, b); };
    j0 = smaller(j0, j1);
    j0 = smaller(j0, _mm_shuffle_epi32(j0, _MM_SHUFFLE(1, 0, 3, 2)));
    j0 = smaller(j0, _mm_shuffle_epi32(j0, _MM_SHUFFLE(2, 3, 0, 1)));
    const int index = _mm_cvtsi128_si32(j0);
    // A NaN equals nothing: the first element stays.
    *pIndex = index == 0x7fffffff ? 0 : index;
    *pm = pSrc[*pIndex];
    *pi = i;
}
#else
template <bool kMax>
TOVIX_PAL_INLINE void lanesExtremeIndex(const T_FLOAT* __restrict pSrc, int iLen, int* pi, T_FLOAT* pm, int* pIndex)
{
    T_FLOAT values[LANES];
    int indices[LANES];
    for (int k = 0; k < LANES; k++)
    {
        values[k] = pSrc[0];
        indices[k] = 0;
    }
    int i = 0;
    for (; i + LANES <= iLen; i += LANES)
        for (int k = 0; k < LANES; k++)
        {
            const bool b = beyond<kMax>(pSrc[i + k], values[k]);
            values[k] = b ? pSrc[i + k] : values[k];
            indices[k] = b ? i + k : indices[k];
        }
    T_FLOAT m = pSrc[0];
    int index = 0;
    for (int k = 0; k < LANES; k++)
        if (beyond<kMax>(values[k], m) || (values[k] == m && indices[k] < index))
        {
            m = values[k];
            index = indices[k];
        }
    *pIndex = index;
    *pm = m;
    *pi = i;
}
#endif

template <bool kMax>
TOVIX_PAL_INLINE int extremeIndx32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfExtreme, int* piIndex)
{
    if (const int s = check(iLen, pSrc, pfExtreme, piIndex))
        return s;
    T_FLOAT m = pSrc[0];
    int index = 0;
    int i = 0;
    if (iLen >= LANES)
        lanesExtremeIndex<kMax>(pSrc, iLen, &i, &m, &index);
    for (; i < iLen; i++)
        if (beyond<kMax>(pSrc[i], m))
        {
            m = pSrc[i];
            index = i;
        }
    *piIndex = index;
    *pfExtreme = pSrc[index];
    return TOVIX_PAL_STS_NO_ERR;
}

} // namespace

int max32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfMax)
{
    return extreme32f<true>(pSrc, iLen, pfMax);
}

int min32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfMin)
{
    return extreme32f<false>(pSrc, iLen, pfMin);
}

int maxIndx32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfMax, int* piIndex)
{
    return extremeIndx32f<true>(pSrc, iLen, pfMax, piIndex);
}

int minIndx32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfMin, int* piIndex)
{
    return extremeIndx32f<false>(pSrc, iLen, pfMin, piIndex);
}

// Mean and standard deviation with the divisor len - 1 (0 for one element),
// accumulated in double precision so that a large mean does not swamp the
// deviation.
int meanStdDev32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfMean, T_FLOAT* pfStdDev)
{
    if (const int s = check(iLen, pSrc, pfMean, pfStdDev))
        return s;
    double sum = 0.0;
    for (int i = 0; i < iLen; i++)
        sum += pSrc[i];
    const double mean = sum / iLen;
    double squares = 0.0;
    for (int i = 0; i < iLen; i++)
    {
        const double d = pSrc[i] - mean;
        squares += d * d;
    }
    *pfMean = static_cast<T_FLOAT>(mean);
    *pfStdDev = iLen > 1 ? static_cast<T_FLOAT>(std::sqrt(squares / (iLen - 1))) : 0.0f;
    return TOVIX_PAL_STS_NO_ERR;
}

// ------------------------------------------------------------ complex kernels
//
// The per-bin complex products run on AVX2 (four values per register) where
// the CPU and the operating system offer it, on SSE2 (two values) on every
// other x86-64 CPU, and as plain loops elsewhere.  The choice is made on the
// first call (CPUID only: nothing allocated or locked) and kept.  No path uses
// FMA: each product is rounded before the sum, as in the plain loops, so every
// path gives the same bits on every machine, and the 1-D members agree exactly
// with the 2-D ones and with recorded results.

namespace {

typedef tTovixAlgCoreComplex Cx;

// One complex value per "register": the formulas of the plain loops.
struct Plain
{
    typedef Cx R;
    enum { kWidth = 1 };
    static TOVIX_PAL_INLINE R load(const Cx* p) { return *p; }
    static TOVIX_PAL_INLINE R loadOnce(const Cx* p) { return *p; }
    static TOVIX_PAL_INLINE R loadMapped(const Cx* a, const T_INT* map) { return a[*map]; }
    static TOVIX_PAL_INLINE void store(Cx* p, R v) { *p = v; }
    static TOVIX_PAL_INLINE R set1(T_FLOAT s) { return R{s, s}; }
    static TOVIX_PAL_INLINE R add(R x, R y) { return R{x.re + y.re, x.im + y.im}; }
    static TOVIX_PAL_INLINE R mul(R x, R y) { return R{x.re * y.re, x.im * y.im}; }
    static TOVIX_PAL_INLINE R product(R a, R b) { return R{a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im}; }
    static TOVIX_PAL_INLINE R productConj(R a, R b) { return R{a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im}; }
    static TOVIX_PAL_INLINE R abs1(R a)
    {
        const T_FLOAT m = std::fabs(a.re) + std::fabs(a.im);
        return R{m, m};
    }
};

// dst[i] = re^2 + im^2 (its square root with kRoot); g++ vectorises this for
// SSE2 itself.  The plain and SSE2 sets use it; the AVX2 set has its own.
template <bool kRoot>
void powerKernel(const Cx* __restrict s, T_FLOAT* __restrict d, int n)
{
    for (int i = 0; i < n; i++)
    {
        const T_FLOAT p = s[i].re * s[i].re + s[i].im * s[i].im;
        d[i] = kRoot ? std::sqrt(p) : p;
    }
}

#define TOVIX_PAL_KERNEL
namespace plainKernels {
typedef Plain V;
#include "core/pal/pal_primitives_complex.h"
} // namespace plainKernels
#undef TOVIX_PAL_KERNEL

#if defined(TOVIX_PAL_X86)
// Two complex values per register.  With x = a * (br, br) = (ar br, ai br)
// and y = swap(a) * (bi, bi) = (ai bi, ar bi), the product is (x - y, x + y)
// per value and a * conj(b) is (x + y, x - y); the subtraction is written as
// the addition of -y, which IEEE arithmetic rounds identically.
struct Sse2
{
    typedef __m128 R;
    enum { kWidth = 2 };
    static TOVIX_PAL_INLINE R load(const Cx* p) { return _mm_loadu_ps(flt(p)); }
    static TOVIX_PAL_INLINE R loadOnce(const Cx* p) { return load(p); }
    static TOVIX_PAL_INLINE R loadMapped(const Cx* a, const T_INT* map)
    {
        const __m128 lo = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + map[0])));
        return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(a + map[1]));
    }
    static TOVIX_PAL_INLINE void store(Cx* p, R v) { _mm_storeu_ps(flt(p), v); }
    static TOVIX_PAL_INLINE R set1(T_FLOAT s) { return _mm_set1_ps(s); }
    static TOVIX_PAL_INLINE R add(R x, R y) { return _mm_add_ps(x, y); }
    static TOVIX_PAL_INLINE R mul(R x, R y) { return _mm_mul_ps(x, y); }
    static TOVIX_PAL_INLINE R crossed(R a, R b, R sign)
    {
        const __m128 bRe = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 0, 0));
        const __m128 bIm = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 1, 1));
        const __m128 aSwap = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1));
        return _mm_add_ps(_mm_mul_ps(a, bRe), _mm_xor_ps(_mm_mul_ps(aSwap, bIm), sign));
    }
    static TOVIX_PAL_INLINE R product(R a, R b)
    {
        const int m = static_cast<int>(0x80000000u);
        return crossed(a, b, _mm_castsi128_ps(_mm_set_epi32(0, m, 0, m)));
    }
    static TOVIX_PAL_INLINE R productConj(R a, R b)
    {
        const int m = static_cast<int>(0x80000000u);
        return crossed(a, b, _mm_castsi128_ps(_mm_set_epi32(m, 0, m, 0)));
    }
    // |re| + |im| in both parts (the sum is commutative, so both parts
    // hold the same bits).
    static TOVIX_PAL_INLINE R abs1(R a)
    {
        const __m128 s = _mm_andnot_ps(_mm_set1_ps(-0.0f), a);
        return _mm_add_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1)));
    }
};

#define TOVIX_PAL_KERNEL
namespace sse2Kernels {
typedef Sse2 V;
#include "core/pal/pal_primitives_complex.h"
} // namespace sse2Kernels
#undef TOVIX_PAL_KERNEL

// Everything from here to the end of the AVX2 kernels is compiled for AVX2
// (without FMA, see above), function by function, and runs only after the
// CPU check.

// Four complex values per register; addsub gives (x - y, x + y) directly.
struct Avx2
{
    typedef __m256 R;
    enum { kWidth = 4 };
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 R load(const Cx* p) { return _mm256_loadu_ps(flt(p)); }
    // A register the product reads twice (as is and with its parts swapped):
    // loaded once into a register, where g++ would fold the load into both
    // instructions.  Rows are only 4-byte aligned, so half of the 32-byte
    // loads cross a cache line and cost two; the load ports are the limit.
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 R loadOnce(const Cx* p)
    {
        R v = load(p);
        __asm__("" : "+x"(v));
        return v;
    }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 R loadMapped(const Cx* a, const T_INT* map)
    {
        const __m128 lo = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + map[0]))),
                                       reinterpret_cast<const __m64*>(a + map[1]));
        const __m128 hi = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + map[2]))),
                                       reinterpret_cast<const __m64*>(a + map[3]));
        return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
    }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 void store(Cx* p, R v) { _mm256_storeu_ps(flt(p), v); }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 R set1(T_FLOAT s) { return _mm256_set1_ps(s); }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 R add(R x, R y) { return _mm256_add_ps(x, y); }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 R mul(R x, R y) { return _mm256_mul_ps(x, y); }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 R product(R a, R b)
    {
        const __m256 x = _mm256_mul_ps(a, _mm256_moveldup_ps(b));
        const __m256 y = _mm256_mul_ps(_mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)), _mm256_movehdup_ps(b));
        return _mm256_addsub_ps(x, y);
    }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 R productConj(R a, R b)
    {
        const int m = static_cast<int>(0x80000000u);
        const __m256 signIm = _mm256_castsi256_ps(_mm256_set_epi32(m, 0, m, 0, m, 0, m, 0));
        const __m256 x = _mm256_mul_ps(a, _mm256_moveldup_ps(b));
        const __m256 y = _mm256_mul_ps(_mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)), _mm256_movehdup_ps(b));
        return _mm256_add_ps(x, _mm256_xor_ps(y, signIm));
    }
    static TOVIX_PAL_INLINE TOVIX_PAL_AVX2 R abs1(R a)
    {
        const __m256 s = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a);
        return _mm256_add_ps(s, _mm256_permute_ps(s, _MM_SHUFFLE(2, 3, 0, 1)));
    }
};

#define TOVIX_PAL_KERNEL TOVIX_PAL_AVX2
namespace avx2Kernels {
typedef Avx2 V;
// x + y with x as the first operand, as the plain loops compute re^2 + im^2:
// g++ may swap the operands of an addition, and where both are NaNs the
// result is the first one's, so the order decides its bits.
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m256 addInOrder(__m256 x, __m256 y)
{
    __m256 r;
    __asm__("vaddps %2, %1, %0" : "=x"(r) : "x"(x), "x"(y));
    return r;
}
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m128 addInOrder(__m128 x, __m128 y)
{
    __m128 r;
    __asm__("vaddps %2, %1, %0" : "=x"(r) : "x"(x), "x"(y));
    return r;
}

// re^2 + im^2 (its square root with kRoot) of the eight values from s:
// two shufps split the parts per 128-bit half, both squared and summed in
// the order of the plain loop, and one lane-crossing permute puts
// (p0 p1 p4 p5 | p2 p3 p6 p7) back in order.
template <bool kRoot>
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m256 powerOf8(const Cx* s)
{
    // each register loaded once (g++ would fold the load into both shufps)
    const __m256 v0 = Avx2::loadOnce(s);
    const __m256 v1 = Avx2::loadOnce(s + 4);
    const __m256 re = _mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 im = _mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m256 mixed = addInOrder(_mm256_mul_ps(re, re), _mm256_mul_ps(im, im));
    const __m256 p = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(mixed), _MM_SHUFFLE(3, 1, 2, 0)));
    return kRoot ? _mm256_sqrt_ps(p) : p;
}

// The same for four values (already in order in a 128-bit register).
template <bool kRoot>
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 __m128 powerOf4(const Cx* s)
{
    __m128 v0 = _mm_loadu_ps(flt(s)), v1 = _mm_loadu_ps(flt(s + 2));
    __asm__("" : "+x"(v0), "+x"(v1));
    const __m128 re = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 p = addInOrder(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
    return kRoot ? _mm_sqrt_ps(p) : p;
}

template <bool kRoot>
TOVIX_PAL_INLINE TOVIX_PAL_AVX2 T_FLOAT powerOf1(const Cx* s)
{
    const T_FLOAT p = s->re * s->re + s->im * s->im;
    return kRoot ? std::sqrt(p) : p;
}

// Sixteen values per step (two independent registers), then one register;
// the rest of a row of eight values or more is covered by the row's last
// register, rows of four to seven by their first and last four values, and
// shorter rows value by value.  Every overlapping register is computed before
// the first store, so a destination over the source (in place, d the floats
// of s) still gets every value from the source as it was: the steps only
// ever store below what they and later steps read.
template <bool kRoot>
TOVIX_PAL_AVX2 void powerKernel(const Cx* s, T_FLOAT* d, int n)
{
    if (__builtin_expect(n >= 8, 1))
    {
        const long iLen = n;
        const bool bRest = (n & 7) != 0;
        const __m256 last = bRest ? powerOf8<kRoot>(s + iLen - 8) : _mm256_setzero_ps();
        long i = 0;
        for (; i + 16 <= iLen; i += 16)
        {
            const __m256 p0 = powerOf8<kRoot>(s + i);
            const __m256 p1 = powerOf8<kRoot>(s + i + 8);
            _mm256_storeu_ps(d + i, p0);
            _mm256_storeu_ps(d + i + 8, p1);
        }
        if (i + 8 <= iLen)
        {
            _mm256_storeu_ps(d + i, powerOf8<kRoot>(s + i));
            i += 8;
        }
        if (bRest)
            _mm256_storeu_ps(d + iLen - 8, last);
        return;
    }
    if (n >= 4)
    {
        const __m128 first = powerOf4<kRoot>(s);
        const __m128 last = powerOf4<kRoot>(s + n - 4);
        _mm_storeu_ps(d, first);
        _mm_storeu_ps(d + n - 4, last);
        return;
    }
    // At most three values, written out so that g++ builds no loop for them.
    if (n > 0)
    {
        const T_FLOAT p0 = powerOf1<kRoot>(s);
        if (n > 1)
        {
            const T_FLOAT p1 = powerOf1<kRoot>(s + 1);
            if (n > 2)
            {
                const T_FLOAT p2 = powerOf1<kRoot>(s + 2);
                d[2] = p2;
            }
            d[1] = p1;
        }
        d[0] = p0;
    }
}
#include "core/pal/pal_primitives_complex.h"
} // namespace avx2Kernels
#undef TOVIX_PAL_KERNEL

#endif

int bestIsa()
{
    if (!TovixPalCpuIsX86())
        return TOVIX_PAL_ISA_PLAIN;
    return (TovixPalCpuFeatures() & TOVIX_PAL_CPU_AVX2) != 0 ? TOVIX_PAL_ISA_AVX2 : TOVIX_PAL_ISA_SSE2;
}

} // namespace

tTovixPalIsaChoice g_sKernelIsa{bestIsa, {TOVIX_PAL_ISA_AVX2}, {0}};

namespace {
int bestCopyWidth()
{
    return (TovixPalCpuFeatures() & TOVIX_PAL_CPU_WIDE_STORES) != 0 ? TOVIX_PAL_COPY_WIDE : TOVIX_PAL_COPY_AVX2;
}
} // namespace

tTovixPalIsaChoice g_sCopyWidth{bestCopyWidth, {TOVIX_PAL_COPY_WIDE}, {0}};

#if defined(TOVIX_PAL_X86)
const ComplexKernelSet* const g_apComplexKernels[4] = {&plainKernels::kKernels, &plainKernels::kKernels,
                                                       &sse2Kernels::kKernels, &avx2Kernels::kKernels};
#else
const ComplexKernelSet* const g_apComplexKernels[4] = {&plainKernels::kKernels, &plainKernels::kKernels,
                                                       &plainKernels::kKernels, &plainKernels::kKernels};
#endif

namespace {
// The choice is made as the program starts (CPUID only), so that the
// members' tables and checks never need to make it.
[[maybe_unused]] const int s_iIsaAtStart = isa();
[[maybe_unused]] const int s_iCopyWidthAtStart = TovixPalIsaInForce(&g_sCopyWidth);
} // namespace

} // namespace tovixpal

int TovixPalGetIsa()
{
    return tovixpal::isa();
}

int TovixPalLimitIsa(int iMaxIsa)
{
    return TovixPalIsaLimit(&tovixpal::g_sKernelIsa, iMaxIsa);
}

int TovixPalGetCopyWidth()
{
    return TovixPalIsaInForce(&tovixpal::g_sCopyWidth);
}

int TovixPalLimitCopyWidth(int iMaxWidth)
{
    return TovixPalIsaLimit(&tovixpal::g_sCopyWidth, iMaxWidth);
}
