#include "core/common/limiter_cubic.h"

#include <cmath>

#include "core/pal/pal_primitives.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TOVIX_CUBIC_X86 1
#include <immintrin.h>
#endif

namespace
{

typedef tTovixAlgCoreCommonLimiterCubic tCubic;
// Read by the owning limiter under its prefix.
const tTovixAlgCoreParam kScales[] = {
    TOVIX_PARAM(tCubic, fMaxInputScale, "MaxInputScale").byDefault(1),
    TOVIX_PARAM(tCubic, fMaxOutputScale, "MaxOutputScale").byDefault(1),
};
const tTovixAlgCoreParamTable kScalesTable = TOVIX_PARAM_TABLE("Cubic limiter scales", kScales);
const tTovixAlgCoreParamTable* const kTables[] = {&kScalesTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCubic, "Cubicsoftlim", "Cubic soft limiter", TOVIX_MODULE_PROFILER_NONE, nullptr, 0, kTables,
                      TOVIX_MODULE_COUNT(kTables));

inline T_FLOAT curve(T_FLOAT x, T_FLOAT I, T_FLOAT O)
{
    const T_FLOAT fSaturation = 2.0f / 3.0f * O;
    if (x < -I)
        return -fSaturation;
    if (x > I)
        return fSaturation;
    // Here -I <= x <= I; with I = 0 only x = 0 is left, which u = 0/0 would
    // turn into a NaN.
    if (!(I > 0.0f))
        return 0.0f;
    // The cube in double precision (a product: the same value as a power
    // function to far below float resolution, without its cost).
    const double u = static_cast<double>(x / I);
    return O * static_cast<T_FLOAT>(u - u * u * u / 3.0);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonLimiterCubicGetType()
{
    return &kType;
}

T_FLOAT TovixAlgCoreCommonLimiterCubicCurve(T_FLOAT x, T_FLOAT I, T_FLOAT O)
{
    return curve(x, I, O);
}

tTovixAlgCoreCommonLimiterCubic* TovixAlgCoreCommonLimiterCubicInit(tTovixAlgCoreMemManagement* psMem,
                                                                    T_INT iFrameshift, T_INT iNumChannels,
                                                                    T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of cubic soft limiter...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 0 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Cubic soft limiter: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // A part of its owner: no context or profiler record of its own.
    tCubic* ps = TovixAlgCoreModuleCreateInOwner<tCubic>(&kType, psMem, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kScalesTable, ps);
    return ps;
}

namespace
{

// One row in place; returns the count of NaN samples (they leave as 0).
int cubicRow(T_FLOAT* pf, int n, T_FLOAT I, T_FLOAT O)
{
    int iUndefined = 0;
    for (int k = 0; k < n; ++k)
    {
        if (std::isnan(pf[k]))
        {
            ++iUndefined;
            pf[k] = 0.0f;
            continue;
        }
        pf[k] = curve(pf[k], I, O);
    }
    return iUndefined;
}

#if defined(TOVIX_CUBIC_X86)
// The same row eight samples at a time (AVX2, no fused multiply-add): every
// sample takes each case's value, worked out exactly as the scalar curve
// does (x / I in float, the cube and its third in double, the product with O
// in float), and the case that the scalar branches would pick is selected.
// An input scale of 1 divides nothing (x / 1 is x, bit for bit).
__attribute__((target("avx2"))) int cubicRowAvx2(T_FLOAT* pf, int n, T_FLOAT I, T_FLOAT O)
{
    const T_FLOAT fSaturation = 2.0f / 3.0f * O;
    const bool bDivide = I != 1.0f;
    const bool bCurve = I > 0.0f;
    const __m256 vI = _mm256_set1_ps(I), vNegI = _mm256_set1_ps(-I);
    const __m256 vSat = _mm256_set1_ps(fSaturation), vNegSat = _mm256_set1_ps(-fSaturation);
    const __m256 vO = _mm256_set1_ps(O);
    const __m256d vThree = _mm256_set1_pd(3.0);
    int iUndefined = 0;
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        const __m256 x = _mm256_loadu_ps(pf + k);
        __m256 y = _mm256_setzero_ps();
        if (bCurve)
        {
            const __m256 u = bDivide ? _mm256_div_ps(x, vI) : x;
            __m256d lo = _mm256_cvtps_pd(_mm256_castps256_ps128(u));
            __m256d hi = _mm256_cvtps_pd(_mm256_extractf128_ps(u, 1));
            lo = _mm256_sub_pd(lo, _mm256_div_pd(_mm256_mul_pd(_mm256_mul_pd(lo, lo), lo), vThree));
            hi = _mm256_sub_pd(hi, _mm256_div_pd(_mm256_mul_pd(_mm256_mul_pd(hi, hi), hi), vThree));
            const __m256 v = _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo));
            y = _mm256_mul_ps(vO, v);
        }
        y = _mm256_blendv_ps(y, vSat, _mm256_cmp_ps(x, vI, _CMP_GT_OQ));
        y = _mm256_blendv_ps(y, vNegSat, _mm256_cmp_ps(x, vNegI, _CMP_LT_OQ));
        const __m256 vNaN = _mm256_cmp_ps(x, x, _CMP_UNORD_Q);
        y = _mm256_andnot_ps(vNaN, y);
        iUndefined += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(vNaN)));
        _mm256_storeu_ps(pf + k, y);
    }
    return iUndefined + cubicRow(pf + k, n - k, I, O);
}
#endif

}  // namespace

void TovixAlgCoreCommonLimiterCubicProcess(tTovixAlgCoreCommonLimiterCubic* ps, T_FLOAT** ppfFrames)
{
    const T_FLOAT I = TovixAlgCoreFieldLoad(&ps->fMaxInputScale);
    const T_FLOAT O = TovixAlgCoreFieldLoad(&ps->fMaxOutputScale);
    int iUndefined = 0;
#if defined(TOVIX_CUBIC_X86)
    if (TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2)
    {
        for (int c = 0; c < ps->iNumChannels; ++c)
            iUndefined += cubicRowAvx2(ppfFrames[c], ps->iFrameshift, I, O);
    }
    else
#endif
    {
        for (int c = 0; c < ps->iNumChannels; ++c)
            iUndefined += cubicRow(ppfFrames[c], ps->iFrameshift, I, O);
    }
    if (iUndefined > 0)
        TovixAlgCoreMessageLimited(&ps->sUndefinedLimiter, "Limiter: detected undefined number",
                                   TOVIX_MESSAGE_WARNING);
}

int TovixAlgCoreCommonLimiterCubicFree(tTovixAlgCoreCommonLimiterCubic* ps)
{
    return TovixAlgCoreModuleDestroyInOwner(&kType, ps);
}
