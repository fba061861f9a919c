#ifndef TOVIX_CORE_COMMON_MEL_BANDS_H
#define TOVIX_CORE_COMMON_MEL_BANDS_H

// The mel scale and the band tables shared by the mel and the inverse mel
// filterbank (mel_filterbank.h, inv_mel_filterbank.h); not a module.

#include "core/runtime/memman.h"
#include "core/runtime/types.h"

namespace tovixmel
{

// mel(f) = 2595 log10(1 + f/700) and its inverse, f in Hz.
double melOf(double f);
double freqOf(double mel);
// Elements allocated for a band row of iLength weights (at least one).
int rowAllocLength(int iLength);
// True when the filterbank can be built; otherwise a level-3 message naming pcWhat.
bool argumentsValid(const char* pcWhat, T_INT iNumBins, T_INT iNumMelBands, T_FLOAT fMaxFreq);
// Lengths [B], edges [B + 2] and the row table [B] (rows are allocated by the caller).
bool allocateBands(tTovixAlgCoreMemManagement* psMem, T_INT iBands, T_INT** ppiLengths, T_INT** ppiEdges,
                   T_FLOAT*** pppfFilters);
// Releases what allocateBands and the caller's rows left; null pointers are skipped.
void freeBands(tTovixAlgCoreMemManagement* psMem, T_INT iBands, T_INT** ppiLengths, T_INT** ppiEdges,
               T_FLOAT*** pppfFilters);
// Edges 1 ... B + 1 made non-decreasing and at most iNumBins.
void clampEdges(T_INT* piEdges, T_INT iBands, T_INT iNumBins);

}  // namespace tovixmel

#endif
