/*
 * Detects the processor's vector features once and settles which instruction set each kernel
 * family runs in. The family's pfBest proposes a set, TovixPalIsaDecide caps it with the limit and
 * caches the result, and TovixPalIsaLimit clears that cache so the next query decides again.
 */
#include "core/pal/pal_isa.h"

#if defined(__x86_64__) || defined(__i386__)
#define TOVIX_PAL_ISA_X86 1
#endif

bool TovixPalCpuIsX86()
{
#if defined(TOVIX_PAL_ISA_X86)
    return true;
#else
    return false;
#endif
}

int TovixPalCpuFeatures()
{
#if defined(TOVIX_PAL_ISA_X86)
    static const int iFeatures = [] {
        __builtin_cpu_init();
        int i = 0;
        if (__builtin_cpu_supports("avx2"))
            i |= TOVIX_PAL_CPU_AVX2;
        if (__builtin_cpu_supports("fma"))
            i |= TOVIX_PAL_CPU_FMA;
        if (__builtin_cpu_supports("avx512f"))
            i |= TOVIX_PAL_CPU_AVX512F;
        if ((i & TOVIX_PAL_CPU_AVX512F) != 0 && !__builtin_cpu_is("intel"))
            i |= TOVIX_PAL_CPU_WIDE_STORES;
        return i;
    }();
    return iFeatures;
#else
    return 0;
#endif
}

int TovixPalIsaDecide(tTovixPalIsaChoice* psChoice)
{
    const int iBest = psChoice->pfBest();
    const int iLimit = psChoice->iLimit.load(std::memory_order_relaxed);
    const int iIsa = iBest < iLimit ? iBest : iLimit;
    // Stored one up because 0 means undecided: best 1 under limit 0 gives set 0, kept as 1.
    psChoice->iInForce.store(iIsa + 1, std::memory_order_relaxed);
    return iIsa;
}

int TovixPalIsaLimit(tTovixPalIsaChoice* psChoice, int iMaxIsa)
{
    psChoice->iLimit.store(iMaxIsa, std::memory_order_relaxed);
    // Without this reset the old decision would outlive the new limit.
    psChoice->iInForce.store(0, std::memory_order_relaxed);
    return TovixPalIsaInForce(psChoice);
}
