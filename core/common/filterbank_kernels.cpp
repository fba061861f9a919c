#include "core/common/filterbank_kernels.h"

#include "core/pal/pal_isa.h"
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
TOVIX_PAL_TARGET_BEGIN("avx2")
namespace avx2
{
#include "core/common/filterbank_kernels_loops.h"
}  // namespace avx2
TOVIX_PAL_TARGET_END

// The same loops on AVX-512 registers (sixteen floats), where the processor
// and the operating system offer AVX-512F.  That target brings FMA with it;
// the file is compiled with -ffp-contract=off, so every product and sum is
// still rounded as written and the bits match the other copies.
#if defined(__clang__)
TOVIX_PAL_TARGET_BEGIN("avx512f,avx2")
#else
TOVIX_PAL_TARGET_BEGIN("avx512f,avx2,prefer-vector-width=512")
#endif
namespace avx512
{
#include "core/common/filterbank_kernels_loops.h"
}  // namespace avx512
TOVIX_PAL_TARGET_END
#endif

// The widest copy this processor can run, capped by
// TovixAlgCoreCommonFilterbankLimitKernels.
int bestKernels()
{
#if defined(TOVIX_FB_X86)
    const int iCpu = TovixPalCpuFeatures();
    if ((iCpu & TOVIX_PAL_CPU_AVX2) == 0)
        return TOVIX_FB_KERNELS_BASELINE;
    return (iCpu & TOVIX_PAL_CPU_AVX512F) != 0 ? TOVIX_FB_KERNELS_AVX512 : TOVIX_FB_KERNELS_AVX2;
#else
    return TOVIX_FB_KERNELS_BASELINE;
#endif
}

tTovixPalIsaChoice g_sKernels{bestKernels, {TOVIX_FB_KERNELS_AVX512}, {0}};

// The copy in force: the baseline unless the vector layer runs AVX2 (so that
// limiting the layer limits these loops too), then the widest one allowed.
inline int kernels()
{
#if defined(TOVIX_FB_X86)
    if (TovixPalGetIsa() < TOVIX_PAL_ISA_AVX2)
        return TOVIX_FB_KERNELS_BASELINE;
    return TovixPalIsaInForce(&g_sKernels);
#else
    return TOVIX_FB_KERNELS_BASELINE;
#endif
}

}  // namespace

int TovixAlgCoreCommonFilterbankLimitKernels(int iMax)
{
    TovixPalIsaLimit(&g_sKernels, iMax);
    return kernels();
}

void TovixAlgCoreCommonFilterbankWindowRing(const T_FLOAT* pfWindow, const T_FLOAT* pfRing, T_INT iStart, T_INT N,
                                            T_FLOAT* pfOut)
{
#if defined(TOVIX_FB_X86)
    switch (kernels())
    {
    case TOVIX_FB_KERNELS_AVX512:
        avx512::windowRing(pfWindow, pfRing, iStart, N, pfOut);
        return;
    case TOVIX_FB_KERNELS_AVX2:
        avx2::windowRing(pfWindow, pfRing, iStart, N, pfOut);
        return;
    default:
        break;
    }
#endif
    baseline::windowRing(pfWindow, pfRing, iStart, N, pfOut);
}

void TovixAlgCoreCommonFilterbankOverlapAdd(T_FLOAT* pfRing, const T_FLOAT* pfSegment, const T_FLOAT* pfWindow,
                                            T_FLOAT* pfOut, T_INT L, T_INT R, T_INT b)
{
#if defined(TOVIX_FB_X86)
    switch (kernels())
    {
    case TOVIX_FB_KERNELS_AVX512:
        avx512::overlapAdd(pfRing, pfSegment, pfWindow, pfOut, L, R, b);
        return;
    case TOVIX_FB_KERNELS_AVX2:
        avx2::overlapAdd(pfRing, pfSegment, pfWindow, pfOut, L, R, b);
        return;
    default:
        break;
    }
#endif
    baseline::overlapAdd(pfRing, pfSegment, pfWindow, pfOut, L, R, b);
}

bool TovixAlgCoreCommonFilterbankIsSilent(const T_FLOAT* pf, T_INT n)
{
    return baseline::isSilent(pf, n);
}
