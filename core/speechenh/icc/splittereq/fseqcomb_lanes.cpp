/*
 * Chooses between AVX2 and plain code from the processor's features and keeps the choice in one
 * shared object that callers can query or limit.
 */
#include "core/speechenh/icc/splittereq/fseqcomb_lanes.h"

#include "core/pal/pal_isa.h"

namespace
{
int bestIsa()
{
    return (TovixPalCpuFeatures() & TOVIX_PAL_CPU_AVX2) != 0 ? TOVIX_FSEQCOMB_ISA_AVX2 : TOVIX_FSEQCOMB_ISA_PLAIN;
}

tTovixPalIsaChoice g_sIsa{bestIsa, {TOVIX_FSEQCOMB_ISA_AVX2}, {0}};
}  // namespace

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombIsa()
{
    return TovixPalIsaInForce(&g_sIsa);
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombLimitIsa(int iMaxIsa)
{
    return TovixPalIsaLimit(&g_sIsa, iMaxIsa);
}
