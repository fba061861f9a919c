#ifndef TOVIX_CORE_COMMON_MEL_FILTERBANK_H
#define TOVIX_CORE_COMMON_MEL_FILTERBANK_H

// Mel and inverse mel filterbanks: fixed tables of triangular weights that
// map a vector of frequency bins to B mel bands (unit-area triangles) and
// band values back to bins (unnormalised triangles).  Band j spans the bin
// edges j ... j+2; only the non-zero part of each triangle is stored.
// mel(f) = 2595 log10(1 + f/700).  No running state; process functions
// allocate and log nothing.

#include "core/runtime/memman.h"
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

// Null on failure (also for fewer than one bin or band, or fmax <= 0).
tTovixAlgCoreCommonMelFilterbank* TovixAlgCoreCommonMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      T_INT iNumBins, T_INT iNumMelBands,
                                                                      T_FLOAT fMaxFreq);
// pfBins [iNumBins] -> pfBands [B].
void TovixAlgCoreCommonMelFilterbankProcess(const tTovixAlgCoreCommonMelFilterbank* psMel, const T_FLOAT* pfBins,
                                            T_FLOAT* pfBands);
int TovixAlgCoreCommonMelFilterbankFree(tTovixAlgCoreCommonMelFilterbank* psMel);

tTovixAlgCoreCommonInvMelFilterbank* TovixAlgCoreCommonInvMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            T_INT iNumBins, T_INT iNumMelBands,
                                                                            T_FLOAT fMaxFreq);
// pfBands [B] -> pfBins [iNumBins] (zeroed first).
void TovixAlgCoreCommonInvMelFilterbankProcess(const tTovixAlgCoreCommonInvMelFilterbank* psInvMel,
                                               const T_FLOAT* pfBands, T_FLOAT* pfBins);
int TovixAlgCoreCommonInvMelFilterbankFree(tTovixAlgCoreCommonInvMelFilterbank* psInvMel);

#endif
