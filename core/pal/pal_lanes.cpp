/*
 * Holds the single choice of lane width shared by the modules' passes: AVX2 where the processor
 * reports it, otherwise plain.
 */
#include "core/pal/pal_lanes.h"

#include "core/pal/pal_isa.h"

namespace
{
int bestIsa()
{
    return (TovixPalCpuFeatures() & TOVIX_PAL_CPU_AVX2) != 0 ? TOVIX_PAL_LANES_AVX2 : TOVIX_PAL_LANES_PLAIN;
}

tTovixPalIsaChoice g_sIsa{bestIsa, {TOVIX_PAL_LANES_AVX2}, {0}};
}  // namespace

int TovixPalLanesIsa()
{
    return TovixPalIsaInForce(&g_sIsa);
}

int TovixPalLanesLimitIsa(int iMaxIsa)
{
    return TovixPalIsaLimit(&g_sIsa, iMaxIsa);
}
