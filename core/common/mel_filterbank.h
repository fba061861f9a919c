#ifndef TOVIX_CORE_COMMON_MEL_FILTERBANK_H
#define TOVIX_CORE_COMMON_MEL_FILTERBANK_H

// Mel filterbank: a fixed table of triangular weights that maps a vector of
// frequency bins to B mel bands (unit-area triangles); the way back is the
// inverse mel filterbank (inv_mel_filterbank.h).  Band j spans the bin edges
// j ... j+2; only the non-zero part of each triangle is stored.
// mel(f) = 2595 log10(1 + f/700).  No running state; the process function
// allocates and logs nothing.

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonMelFilterbank
{
    tTovixAlgCoreMemManagement* psMemManagement;
    T_BOOL bActive;
    T_INT iNumBins;
    T_INT iNumMelBands;        // B
    T_INT* piMelBandLengths;   // [B] weights per band
    T_INT* piMelBandEdges;     // [B + 2] edges in bins
    T_FLOAT** ppfMelFilters;   // [B][length of band]
} tTovixAlgCoreCommonMelFilterbank;

// Key and arrays of the filterbank (it reads no configuration keys).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonMelFilterbankGetType();

// Null on failure (also for fewer than one bin or band, or fmax <= 0).
tTovixAlgCoreCommonMelFilterbank* TovixAlgCoreCommonMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      T_INT iNumBins, T_INT iNumMelBands,
                                                                      T_FLOAT fMaxFreq);
// pfBins [iNumBins] -> pfBands [B].
void TovixAlgCoreCommonMelFilterbankProcess(const tTovixAlgCoreCommonMelFilterbank* psMel, const T_FLOAT* pfBins,
                                            T_FLOAT* pfBands);
int TovixAlgCoreCommonMelFilterbankFree(tTovixAlgCoreCommonMelFilterbank* psMel);

#endif
