#ifndef TOVIX_CORE_COMMON_MEL_BANDS_H
#define TOVIX_CORE_COMMON_MEL_BANDS_H

// The mel scale and the band tables shared by the mel and the inverse mel
// filterbank (mel_filterbank.h, inv_mel_filterbank.h); not a module.

#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

namespace tovixmel
{

// mel(f) = 2595 log10(1 + f/700) and its inverse, f in Hz.
double melOf(double f);
double freqOf(double mel);
// Edges 1 ... B + 1 made non-decreasing and at most iNumBins.
void clampEdges(T_INT* piEdges, T_INT iBands, T_INT iNumBins);
// Triangle of band j: n rising weights i / n (all 1 in the first band), then
// iFall falling weights 1 - i / d (all 1 in the last band or for d = 0).
void fillTriangle(T_FLOAT* pfWeights, T_INT n, T_INT d, T_INT iFall, bool bFirst, bool bLast);
// Edges 0 ... B + 1 in bins, equally spaced in mel up to fMaxFreq and
// clamped: rounded from the exact spacing (forward), or truncated from a
// whole number of mel per band (inverse).
void bandEdges(T_INT* piEdges, T_INT iBands, T_INT iNumBins, T_FLOAT fMaxFreq, bool bInverse);

// The band tables of either filterbank T, for its array list: lengths [B],
// edges [B + 2] and the rows (at least one weight each, so that an empty
// band is still a real block), which createBands allocates once the lengths
// are known.
#define TOVIX_MEL_BAND_ARRAYS(T)                                                  \
    TOVIX_MODULE_ARRAY(T, piMelBandLengths, ps->iNumMelBands),                    \
        TOVIX_MODULE_ARRAY(T, piMelBandEdges, ps->iNumMelBands + 2),              \
        TOVIX_MODULE_ARRAY_ROWS_MANAGED(T, ppfMelFilters, ps->iNumMelBands,       \
                                        TovixAlgCoreAtLeastOne(ps->piMelBandLengths[row]))

// Announces the init, checks the arguments and creates either filterbank T
// with its band tables filled: edges, lengths (the forward bands include the
// zero end of their falling side) and unnormalised triangles.  Null on
// failure.
bool announce(bool bInverse, T_INT iNumBins, T_INT iNumMelBands, T_FLOAT fMaxFreq);
template <typename T>
T* createBands(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent, T_INT iNumBins,
               T_INT iNumMelBands, T_FLOAT fMaxFreq, bool bInverse)
{
    if (!announce(bInverse, iNumBins, iNumMelBands, fMaxFreq))
        return nullptr;
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, nullptr, 1, 1.0f);
    if (ps == nullptr)
        return nullptr;
    ps->iNumBins = iNumBins;
    ps->iNumMelBands = iNumMelBands;
    if (TovixAlgCoreModuleAllocArrays(psType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(psType, ps);
        return nullptr;
    }
    const T_INT* piEdges = ps->piMelBandEdges;
    bandEdges(ps->piMelBandEdges, iNumMelBands, iNumBins, fMaxFreq, bInverse);
    for (T_INT j = 0; j < iNumMelBands; j++)
        ps->piMelBandLengths[j] = piEdges[j + 2] - piEdges[j] + (bInverse ? 0 : 1);
    if (TovixAlgCoreModuleAllocArray(psType, ps, "ppfMelFilters") != 0)
    {
        TovixAlgCoreModuleDestroy(psType, ps);
        return nullptr;
    }
    for (T_INT j = 0; j < iNumMelBands; j++)
    {
        const T_INT n = piEdges[j + 1] - piEdges[j];
        const T_INT d = piEdges[j + 2] - piEdges[j + 1];
        fillTriangle(ps->ppfMelFilters[j], n, d, bInverse ? d : d + 1, j == 0, j == iNumMelBands - 1);
    }
    return ps;
}

}  // namespace tovixmel

#endif
