#ifndef TOVIX_CORE_COMMON_FILTERBANK_KERNELS_H
#define TOVIX_CORE_COMMON_FILTERBANK_KERNELS_H

// Per-frame loops of the analysis and synthesis filterbanks, on AVX2 or
// AVX-512 where the vector layer's instruction set (TovixPalGetIsa) is AVX2
// and the processor has them, on the x86-64 baseline otherwise; every path
// gives the same bits.  Nothing is allocated, locked or logged.

#include "core/runtime/types.h"

// Copies of the loops, ascending with register width.
enum
{
    TOVIX_FB_KERNELS_BASELINE = 0,  // x86-64 baseline (also any vector layer below AVX2)
    TOVIX_FB_KERNELS_AVX2 = 1,      // eight floats per register
    TOVIX_FB_KERNELS_AVX512 = 2     // sixteen floats per register
};

// Caps the copy used (tests and benchmarks run the narrower ones) and returns
// the copy now in force, which is also limited by the vector layer's set and
// by the processor.  Not while a filterbank processes.
int TovixAlgCoreCommonFilterbankLimitKernels(int iMax);

// pfOut[i] = pfWindow[i] * history[i], i < N, the history being the ring
// pfRing of N samples read from iStart on (oldest first), wrapping at N.
void TovixAlgCoreCommonFilterbankWindowRing(const T_FLOAT* pfWindow, const T_FLOAT* pfRing, T_INT iStart, T_INT N,
                                            T_FLOAT* pfOut);

// Windows the segment (L samples) and overlap-adds it into the ring of L
// samples from position b on; R samples go out.  The result equals zeroing
// the ring's previous block (b - R), adding window x segment from b on
// (wrapping at L) and copying ring[b ... b + R) out.  L and b are multiples
// of R.
void TovixAlgCoreCommonFilterbankOverlapAdd(T_FLOAT* pfRing, const T_FLOAT* pfSegment, const T_FLOAT* pfWindow,
                                            T_FLOAT* pfOut, T_INT L, T_INT R, T_INT b);

// True when all n floats are zero or subnormal (the test of
// TovixPalIsZero1DFloat, with an early exit after the first block of 16 that
// holds a normal value).
bool TovixAlgCoreCommonFilterbankIsSilent(const T_FLOAT* pf, T_INT n);

#endif
