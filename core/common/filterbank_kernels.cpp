#include "core/common/filterbank_kernels.h"

#include "core/pal/pal_primitives.h"

#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TOVIX_FB_X86 1
#endif

namespace
{

namespace baseline
{
#include "core/common/filterbank_kernels_loops.h"
}  // namespace baseline

#if defined(TOVIX_FB_X86)
// Compiled for AVX2 without FMA; runs only where the vector layer chose AVX2.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2
{
#include "core/common/filterbank_kernels_loops.h"
}  // namespace avx2
#pragma GCC pop_options
#endif

inline bool useAvx2()
{
#if defined(TOVIX_FB_X86)
    return TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2;
#else
    return false;
#endif
}

}  // namespace

void TovixAlgCoreCommonFilterbankWindowRing(const T_FLOAT* pfWindow, const T_FLOAT* pfRing, T_INT iStart, T_INT N,
                                            T_FLOAT* pfOut)
{
#if defined(TOVIX_FB_X86)
    if (useAvx2())
    {
        avx2::windowRing(pfWindow, pfRing, iStart, N, pfOut);
        return;
    }
#endif
    baseline::windowRing(pfWindow, pfRing, iStart, N, pfOut);
}

void TovixAlgCoreCommonFilterbankOverlapAdd(T_FLOAT* pfRing, const T_FLOAT* pfSegment, const T_FLOAT* pfWindow,
                                            T_FLOAT* pfOut, T_INT L, T_INT R, T_INT b)
{
#if defined(TOVIX_FB_X86)
    if (useAvx2())
    {
        avx2::overlapAdd(pfRing, pfSegment, pfWindow, pfOut, L, R, b);
        return;
    }
#endif
    baseline::overlapAdd(pfRing, pfSegment, pfWindow, pfOut, L, R, b);
}

bool TovixAlgCoreCommonFilterbankIsSilent(const T_FLOAT* pf, T_INT n)
{
    return baseline::isSilent(pf, n);
}
