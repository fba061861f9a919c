#include "core/pal/pal_primitives.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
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

#if defined(__SSE2__)
// Two complex products per register: (ar br - ai bi, ai br + ar bi).  g++
// vectorises the plain loop with more shuffles than this needs; unaligned
// loads, since rows are only 4-byte aligned.
inline __m128 complexProduct2(__m128 va, __m128 vb)
{
    const __m128 signRe = _mm_castsi128_ps(_mm_set_epi32(0, static_cast<int>(0x80000000u), 0,
                                                         static_cast<int>(0x80000000u)));
    const __m128 bRe = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 bIm = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(3, 3, 1, 1));
    const __m128 aSwap = _mm_shuffle_ps(va, va, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_add_ps(_mm_mul_ps(va, bRe), _mm_xor_ps(_mm_mul_ps(aSwap, bIm), signRe));
}
#endif

void mulComplexKernel(const tTovixAlgCoreComplex* __restrict a, const tTovixAlgCoreComplex* __restrict b,
                      tTovixAlgCoreComplex* __restrict d, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const float* fa = flt(a);
    const float* fb = flt(b);
    float* fd = flt(d);
    for (; i + 2 <= n; i += 2)
        _mm_storeu_ps(fd + 2 * i, complexProduct2(_mm_loadu_ps(fa + 2 * i), _mm_loadu_ps(fb + 2 * i)));
#endif
    for (; i < n; i++)
    {
        const T_FLOAT ar = a[i].re, ai = a[i].im, br = b[i].re, bi = b[i].im;
        d[i].re = ar * br - ai * bi;
        d[i].im = ar * bi + ai * br;
    }
}

void mulComplexKernel_I(const tTovixAlgCoreComplex* __restrict a, tTovixAlgCoreComplex* __restrict d, int n)
{
    for (int i = 0; i < n; i++)
    {
        const T_FLOAT ar = a[i].re, ai = a[i].im, br = d[i].re, bi = d[i].im;
        d[i].re = ar * br - ai * bi;
        d[i].im = ar * bi + ai * br;
    }
}

// x = a - x, element-wise.
int subRevKernel(const T_FLOAT* __restrict a, T_FLOAT* __restrict x, int n)
{
    for (int i = 0; i < n; i++)
        x[i] = a[i] - x[i];
    return TOVIX_PAL_STS_NO_ERR;
}

// Index of the first element equal to v, or -1; compares blocks of LANES in
// a vectorised pass and looks inside the first block with a hit.
int findFirstEqual(const T_FLOAT* __restrict x, int n, T_FLOAT v)
{
    int i = 0;
    for (; i + 4 * LANES <= n; i += 4 * LANES)
    {
        int hit = 0;
        for (int k = 0; k < 4 * LANES; k++)
            hit |= (x[i + k] == v);
        if (hit)
            break;
    }
    for (; i < n; i++)
        if (x[i] == v)
            return i;
    return -1;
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

int mulC32f(const T_FLOAT* pSrc, T_FLOAT fValue, T_FLOAT* pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    if (pSrc == pDst)
    {
        T_FLOAT* __restrict x = pDst;
        for (int i = 0; i < iLen; i++)
            x[i] *= fValue;
    }
    else
    {
        const T_FLOAT* __restrict src = pSrc;
        T_FLOAT* __restrict dst = pDst;
        for (int i = 0; i < iLen; i++)
            dst[i] = fValue * src[i];
    }
    return TOVIX_PAL_STS_NO_ERR;
}

int mulC64f(const double* pSrc, double dValue, double* pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    if (pSrc == pDst)
    {
        double* __restrict x = pDst;
        for (int i = 0; i < iLen; i++)
            x[i] *= dValue;
    }
    else
    {
        const double* __restrict src = pSrc;
        double* __restrict dst = pDst;
        for (int i = 0; i < iLen; i++)
            dst[i] = dValue * src[i];
    }
    return TOVIX_PAL_STS_NO_ERR;
}

int add32f_I(const T_FLOAT* pSrc, T_FLOAT* pSrcDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pSrcDst))
        return s;
    if (pSrc == pSrcDst)
        return mulC32f(pSrcDst, 2.0f, pSrcDst, iLen);
    const T_FLOAT* __restrict src = pSrc;
    T_FLOAT* __restrict x = pSrcDst;
    for (int i = 0; i < iLen; i++)
        x[i] += src[i];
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
    const T_FLOAT* __restrict src = pSrc;
    T_FLOAT* __restrict x = pSrcDst;
    for (int i = 0; i < iLen; i++)
        x[i] *= src[i];
    return TOVIX_PAL_STS_NO_ERR;
}

int mul32f(const T_FLOAT* __restrict pA, const T_FLOAT* __restrict pB, T_FLOAT* __restrict pDst, int iLen)
{
    if (const int s = check(iLen, pA, pB, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pDst[i] = pA[i] * pB[i];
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

int addProduct32f(const T_FLOAT* __restrict pA, const T_FLOAT* __restrict pB, T_FLOAT* __restrict pAcc, int iLen)
{
    if (const int s = check(iLen, pA, pB, pAcc))
        return s;
    for (int i = 0; i < iLen; i++)
        pAcc[i] += pA[i] * pB[i];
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
    if (pA == pB || (pDst != pA && pDst != pB))
    {
        if (pDst == pA)
        {
            // squaring in place: element by element
            for (int i = 0; i < iLen; i++)
            {
                const T_FLOAT re = pDst[i].re, im = pDst[i].im;
                pDst[i].re = re * re - im * im;
                pDst[i].im = 2.0f * re * im;
            }
            return TOVIX_PAL_STS_NO_ERR;
        }
        mulComplexKernel(pA, pB, pDst, iLen);
        return TOVIX_PAL_STS_NO_ERR;
    }
    mulComplexKernel_I(pDst == pA ? pB : pA, pDst, iLen);
    return TOVIX_PAL_STS_NO_ERR;
}

int addProduct32fc(const tTovixAlgCoreComplex* __restrict pA, const tTovixAlgCoreComplex* __restrict pB,
                   tTovixAlgCoreComplex* __restrict pAcc, int iLen)
{
    if (const int s = check(iLen, pA, pB, pAcc))
        return s;
    int i = 0;
#if defined(__SSE2__)
    const float* fa = flt(pA);
    const float* fb = flt(pB);
    float* facc = flt(pAcc);
    for (; i + 2 <= iLen; i += 2)
    {
        const __m128 product = complexProduct2(_mm_loadu_ps(fa + 2 * i), _mm_loadu_ps(fb + 2 * i));
        _mm_storeu_ps(facc + 2 * i, _mm_add_ps(_mm_loadu_ps(facc + 2 * i), product));
    }
#endif
    for (; i < iLen; i++)
    {
        const T_FLOAT ar = pA[i].re, ai = pA[i].im, br = pB[i].re, bi = pB[i].im;
        pAcc[i].re += ar * br - ai * bi;
        pAcc[i].im += ar * bi + ai * br;
    }
    return TOVIX_PAL_STS_NO_ERR;
}

int magnitude32fc(const tTovixAlgCoreComplex* __restrict pSrc, T_FLOAT* __restrict pDst, int iLen)
{
    if (const int s = check(iLen, pSrc, pDst))
        return s;
    for (int i = 0; i < iLen; i++)
        pDst[i] = std::sqrt(pSrc[i].re * pSrc[i].re + pSrc[i].im * pSrc[i].im);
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

int max32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfMax)
{
    if (const int s = check(iLen, pSrc, pfMax))
        return s;
    T_FLOAT m = pSrc[0];
    int i = 0;
    if (iLen >= LANES)
    {
        T_FLOAT lanes[LANES];
        for (int k = 0; k < LANES; k++)
            lanes[k] = pSrc[k];
        for (i = LANES; i + LANES <= iLen; i += LANES)
            for (int k = 0; k < LANES; k++)
                lanes[k] = pSrc[i + k] > lanes[k] ? pSrc[i + k] : lanes[k];
        for (int k = 0; k < LANES; k++)
            m = lanes[k] > m ? lanes[k] : m;
    }
    for (; i < iLen; i++)
        m = pSrc[i] > m ? pSrc[i] : m;
    *pfMax = m;
    return TOVIX_PAL_STS_NO_ERR;
}

int min32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfMin)
{
    if (const int s = check(iLen, pSrc, pfMin))
        return s;
    T_FLOAT m = pSrc[0];
    int i = 0;
    if (iLen >= LANES)
    {
        T_FLOAT lanes[LANES];
        for (int k = 0; k < LANES; k++)
            lanes[k] = pSrc[k];
        for (i = LANES; i + LANES <= iLen; i += LANES)
            for (int k = 0; k < LANES; k++)
                lanes[k] = pSrc[i + k] < lanes[k] ? pSrc[i + k] : lanes[k];
        for (int k = 0; k < LANES; k++)
            m = lanes[k] < m ? lanes[k] : m;
    }
    for (; i < iLen; i++)
        m = pSrc[i] < m ? pSrc[i] : m;
    *pfMin = m;
    return TOVIX_PAL_STS_NO_ERR;
}

// The extreme is found in one vectorised pass, its first position in a
// second pass that stops at the first equal element.  NaN never replaces an
// extreme; when the first element is NaN it stays the result at index 0.
int maxIndx32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfMax, int* piIndex)
{
    if (const int s = check(iLen, pSrc, pfMax, piIndex))
        return s;
    T_FLOAT m;
    max32f(pSrc, iLen, &m);
    const int index = findFirstEqual(pSrc, iLen, m);
    *piIndex = index < 0 ? 0 : index;
    *pfMax = pSrc[*piIndex];
    return TOVIX_PAL_STS_NO_ERR;
}

int minIndx32f(const T_FLOAT* __restrict pSrc, int iLen, T_FLOAT* pfMin, int* piIndex)
{
    if (const int s = check(iLen, pSrc, pfMin, piIndex))
        return s;
    T_FLOAT m;
    min32f(pSrc, iLen, &m);
    const int index = findFirstEqual(pSrc, iLen, m);
    *piIndex = index < 0 ? 0 : index;
    *pfMin = pSrc[*piIndex];
    return TOVIX_PAL_STS_NO_ERR;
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

} // namespace tovixpal
