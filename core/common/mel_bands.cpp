#include "core/common/mel_bands.h"

#include <cmath>

#include "core/runtime/message.h"

namespace tovixmel
{

double melOf(double f) { return 2595.0 * std::log10(1.0 + f / 700.0); }
double freqOf(double mel) { return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0); }

// Rows of zero length are allocated with one element so that every row is a
// real block; the free uses the same rule.
int rowAllocLength(int iLength) { return iLength > 0 ? iLength : 1; }

bool argumentsValid(const char* pcWhat, T_INT iNumBins, T_INT iNumMelBands, T_FLOAT fMaxFreq)
{
    if (iNumBins >= 1 && iNumMelBands >= 1 && fMaxFreq > 0.0f && std::isfinite(fMaxFreq))
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s: %d bins, %d bands and fmax %g Hz cannot be used.", pcWhat, iNumBins,
                         iNumMelBands, fMaxFreq);
    return false;
}

// Allocates lengths, edges, the row table and its rows.  False on failure
// (whatever was allocated is left for the free, which checks every pointer).
bool allocateBands(tTovixAlgCoreMemManagement* psMem, T_INT iBands, T_INT** ppiLengths, T_INT** ppiEdges,
                   T_FLOAT*** pppfFilters)
{
    return TovixAlgCoreMemmanAlloc1D(ppiLengths, iBands, sizeof(T_INT), "piMelBandLengths", psMem) == 0 &&
           TovixAlgCoreMemmanAlloc1D(ppiEdges, iBands + 2, sizeof(T_INT), "piMelBandEdges", psMem) == 0 &&
           TovixAlgCoreMemmanAlloc1D(pppfFilters, iBands, sizeof(T_FLOAT*), "ppfMelFilters", psMem) == 0;
}

void freeBands(tTovixAlgCoreMemManagement* psMem, T_INT iBands, T_INT** ppiLengths, T_INT** ppiEdges,
               T_FLOAT*** pppfFilters)
{
    if (*pppfFilters != nullptr)
    {
        for (T_INT j = 0; j < iBands; j++)
            if ((*pppfFilters)[j] != nullptr)
                TovixAlgCoreMemmanFree1D(&(*pppfFilters)[j], rowAllocLength((*ppiLengths)[j]), sizeof(T_FLOAT),
                                         psMem);
        TovixAlgCoreMemmanFree1D(pppfFilters, iBands, sizeof(T_FLOAT*), psMem);
    }
    if (*ppiEdges != nullptr)
        TovixAlgCoreMemmanFree1D(ppiEdges, iBands + 2, sizeof(T_INT), psMem);
    if (*ppiLengths != nullptr)
        TovixAlgCoreMemmanFree1D(ppiLengths, iBands, sizeof(T_INT), psMem);
}

// Edges must not decrease nor leave the bin vector; a rounding that did so
// (more bands than bins) is clamped.
void clampEdges(T_INT* piEdges, T_INT iBands, T_INT iNumBins)
{
    for (T_INT j = 1; j <= iBands + 1; j++)
    {
        if (piEdges[j] > iNumBins)
            piEdges[j] = iNumBins;
        if (piEdges[j] < piEdges[j - 1])
            piEdges[j] = piEdges[j - 1];
    }
}

}  // namespace tovixmel
