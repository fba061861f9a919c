#ifndef TOVIX_CORE_COMMON_INV_MEL_FILTERBANK_H
#define TOVIX_CORE_COMMON_INV_MEL_FILTERBANK_H

// Inverse mel filterbank: a fixed table of unnormalised triangular weights
// that maps B mel band values back to frequency bins (the forward direction
// is mel_filterbank.h).  Band j spans the bin edges j ... j+2; only the
// non-zero part of each triangle is stored.  mel(f) = 2595 log10(1 + f/700),
// a whole number of mel per band.  No running state; the process function
// allocates and logs nothing.

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonInvMelFilterbank
{
    tTovixAlgCoreMemManagement* psMemManagement;
    T_BOOL bActive;
    T_INT iNumBins;
    T_INT iNumMelBands;
    T_INT* piMelBandLengths;
    T_FLOAT* pfRelMelBandLengths;  // [B] band length / iNumBins
    T_INT* piMelBandEdges;
    T_FLOAT** ppfMelFilters;
} tTovixAlgCoreCommonInvMelFilterbank;

// Key and arrays of the filterbank (it reads no configuration keys).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonInvMelFilterbankGetType();

// Null on failure (also for fewer than one bin or band, or fmax <= 0).
tTovixAlgCoreCommonInvMelFilterbank* TovixAlgCoreCommonInvMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            T_INT iNumBins, T_INT iNumMelBands,
                                                                            T_FLOAT fMaxFreq);
// pfBands [B] -> pfBins [iNumBins] (zeroed first).
void TovixAlgCoreCommonInvMelFilterbankProcess(const tTovixAlgCoreCommonInvMelFilterbank* psInvMel,
                                               const T_FLOAT* pfBands, T_FLOAT* pfBins);
int TovixAlgCoreCommonInvMelFilterbankFree(tTovixAlgCoreCommonInvMelFilterbank* psInvMel);

#endif
