#include "core/common/mel_filterbank.h"

#include <cmath>

#include "core/pal/pal.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"

namespace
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
    TovixAlgCoreMessagef(3, "%s: %d bins, %d bands and fmax %g Hz cannot be used.", pcWhat, iNumBins, iNumMelBands,
                         fMaxFreq);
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

}  // namespace

tTovixAlgCoreCommonMelFilterbank* TovixAlgCoreCommonMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      T_INT iNumBins, T_INT iNumMelBands,
                                                                      T_FLOAT fMaxFreq)
{
    TovixAlgCoreMessage("Initialization of mel filterbank...", 0);
    if (!argumentsValid("Mel filterbank", iNumBins, iNumMelBands, fMaxFreq))
        return nullptr;
    tTovixAlgCoreCommonMelFilterbank* psMel = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    if (TovixAlgCoreModuleInit(&psMel, &psMem, psMemParent, nullptr, nullptr,
                               static_cast<int>(sizeof(tTovixAlgCoreCommonMelFilterbank)), "Melfb", "Mel filterbank", 1,
                               1.0f) != 0 ||
        psMel == nullptr)
        return nullptr;
    psMel->psMemManagement = psMem;
    psMel->iNumBins = iNumBins;
    psMel->iNumMelBands = iNumMelBands;
    psMel->bActive = 1;
    const T_INT B = iNumMelBands;
    if (!allocateBands(psMem, B, &psMel->piMelBandLengths, &psMel->piMelBandEdges, &psMel->ppfMelFilters))
    {
        TovixAlgCoreCommonMelFilterbankFree(psMel);
        return nullptr;
    }
    T_INT* piEdges = psMel->piMelBandEdges;
    const T_FLOAT fStep = static_cast<T_FLOAT>(melOf(fMaxFreq)) / static_cast<T_FLOAT>(B + 1);
    piEdges[0] = 0;
    piEdges[B + 1] = iNumBins;
    for (T_INT j = 1; j <= B; j++)
        piEdges[j] = TovixAlgCoreMathRound(
            static_cast<T_FLOAT>(iNumBins * freqOf(static_cast<T_FLOAT>(j) * fStep) / fMaxFreq));
    clampEdges(piEdges, B, iNumBins);
    for (T_INT j = 0; j < B; j++)
    {
        const T_INT iLength = piEdges[j + 2] - piEdges[j] + 1;
        psMel->piMelBandLengths[j] = iLength;
        if (TovixAlgCoreMemmanAlloc1D(&psMel->ppfMelFilters[j], rowAllocLength(iLength), sizeof(T_FLOAT),
                                      "ppfMelFilters", psMem) != 0)
        {
            TovixAlgCoreCommonMelFilterbankFree(psMel);
            return nullptr;
        }
        T_FLOAT* pfW = psMel->ppfMelFilters[j];
        const T_INT n = piEdges[j + 1] - piEdges[j];
        const T_INT d = piEdges[j + 2] - piEdges[j + 1];
        for (T_INT i = 0; i < n; i++)
            pfW[i] = j == 0 ? 1.0f : static_cast<T_FLOAT>(i) / static_cast<T_FLOAT>(n);
        for (T_INT i = 0; i <= d; i++)
            pfW[n + i] = (j == B - 1 || d == 0) ? 1.0f : 1.0f - static_cast<T_FLOAT>(i) / static_cast<T_FLOAT>(d);
        double dSum = 0.0;
        for (T_INT i = 0; i < iLength; i++)
            dSum += pfW[i];
        TovixPalMult1DFloatWithScalar(pfW, static_cast<T_FLOAT>(1.0 / dSum), iLength);
    }
    return psMel;
}

void TovixAlgCoreCommonMelFilterbankProcess(const tTovixAlgCoreCommonMelFilterbank* psMel, const T_FLOAT* pfBins,
                                            T_FLOAT* pfBands)
{
    for (T_INT j = 0; j < psMel->iNumMelBands; j++)
    {
        // The last weight of a band is not applied: it is 0 for every band but
        // the last, and there it would fall one past the bin vector.
        const T_FLOAT* pfW = psMel->ppfMelFilters[j];
        const T_FLOAT* pfX = pfBins + psMel->piMelBandEdges[j];
        T_FLOAT fSum = 0.0f;
        for (T_INT i = 0; i < psMel->piMelBandLengths[j] - 1; i++)
            fSum += pfX[i] * pfW[i];
        pfBands[j] = fSum;
    }
}

int TovixAlgCoreCommonMelFilterbankFree(tTovixAlgCoreCommonMelFilterbank* psMel)
{
    if (psMel == nullptr)
        return 0;
    tTovixAlgCoreMemManagement* psMem = psMel->psMemManagement;
    freeBands(psMem, psMel->iNumMelBands, &psMel->piMelBandLengths, &psMel->piMelBandEdges, &psMel->ppfMelFilters);
    return TovixAlgCoreModuleDeinit(&psMel, static_cast<int>(sizeof(tTovixAlgCoreCommonMelFilterbank)), psMem, nullptr);
}

tTovixAlgCoreCommonInvMelFilterbank* TovixAlgCoreCommonInvMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            T_INT iNumBins, T_INT iNumMelBands,
                                                                            T_FLOAT fMaxFreq)
{
    TovixAlgCoreMessage("Initialization of inverse mel filterbank...", 0);
    if (!argumentsValid("Inverse mel filterbank", iNumBins, iNumMelBands, fMaxFreq))
        return nullptr;
    tTovixAlgCoreCommonInvMelFilterbank* psInv = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    if (TovixAlgCoreModuleInit(&psInv, &psMem, psMemParent, nullptr, nullptr,
                               static_cast<int>(sizeof(tTovixAlgCoreCommonInvMelFilterbank)), "Invmelfb",
                               "Inverse mel filterbank", 1, 1.0f) != 0 ||
        psInv == nullptr)
        return nullptr;
    psInv->psMemManagement = psMem;
    psInv->iNumBins = iNumBins;
    psInv->iNumMelBands = iNumMelBands;
    psInv->bActive = 1;
    const T_INT B = iNumMelBands;
    if (!allocateBands(psMem, B, &psInv->piMelBandLengths, &psInv->piMelBandEdges, &psInv->ppfMelFilters) ||
        TovixAlgCoreMemmanAlloc1D(&psInv->pfRelMelBandLengths, B, sizeof(T_FLOAT), "pfRelMelBandLengths", psMem) != 0)
    {
        TovixAlgCoreCommonInvMelFilterbankFree(psInv);
        return nullptr;
    }
    T_INT* piEdges = psInv->piMelBandEdges;
    // A whole number of mel per band.
    const double dStep = std::trunc(static_cast<T_FLOAT>(melOf(fMaxFreq)) / static_cast<T_FLOAT>(B + 1));
    piEdges[0] = 0;
    piEdges[B + 1] = iNumBins;
    for (T_INT k = 1; k <= B; k++)
        piEdges[k] = static_cast<T_INT>(iNumBins * std::trunc(freqOf(k * dStep)) / fMaxFreq);
    clampEdges(piEdges, B, iNumBins);
    for (T_INT k = 0; k < B; k++)
    {
        const T_INT iLength = piEdges[k + 2] - piEdges[k];
        psInv->piMelBandLengths[k] = iLength;
        psInv->pfRelMelBandLengths[k] = static_cast<T_FLOAT>(iLength) / static_cast<T_FLOAT>(iNumBins);
        if (TovixAlgCoreMemmanAlloc1D(&psInv->ppfMelFilters[k], rowAllocLength(iLength), sizeof(T_FLOAT),
                                      "ppfMelFilters", psMem) != 0)
        {
            TovixAlgCoreCommonInvMelFilterbankFree(psInv);
            return nullptr;
        }
        T_FLOAT* pfW = psInv->ppfMelFilters[k];
        const T_INT n = piEdges[k + 1] - piEdges[k];
        const T_INT d = piEdges[k + 2] - piEdges[k + 1];
        for (T_INT i = 0; i < n; i++)
            pfW[i] = k == 0 ? 1.0f : static_cast<T_FLOAT>(i) / static_cast<T_FLOAT>(n);
        for (T_INT i = 0; i < d; i++)
            pfW[n + i] = k == B - 1 ? 1.0f : 1.0f - static_cast<T_FLOAT>(i) / static_cast<T_FLOAT>(d);
    }
    return psInv;
}

void TovixAlgCoreCommonInvMelFilterbankProcess(const tTovixAlgCoreCommonInvMelFilterbank* psInvMel,
                                               const T_FLOAT* pfBands, T_FLOAT* pfBins)
{
    TovixPalSet1DFloatToZero(pfBins, psInvMel->iNumBins);
    for (T_INT k = 0; k < psInvMel->iNumMelBands; k++)
    {
        const T_FLOAT* pfW = psInvMel->ppfMelFilters[k];
        T_FLOAT* pfY = pfBins + psInvMel->piMelBandEdges[k];
        const T_FLOAT fBand = pfBands[k];
        for (T_INT i = 0; i < psInvMel->piMelBandLengths[k]; i++)
            pfY[i] += pfW[i] * fBand;
    }
}

int TovixAlgCoreCommonInvMelFilterbankFree(tTovixAlgCoreCommonInvMelFilterbank* psInvMel)
{
    if (psInvMel == nullptr)
        return 0;
    tTovixAlgCoreMemManagement* psMem = psInvMel->psMemManagement;
    freeBands(psMem, psInvMel->iNumMelBands, &psInvMel->piMelBandLengths, &psInvMel->piMelBandEdges,
              &psInvMel->ppfMelFilters);
    if (psInvMel->pfRelMelBandLengths != nullptr)
        TovixAlgCoreMemmanFree1D(&psInvMel->pfRelMelBandLengths, psInvMel->iNumMelBands, sizeof(T_FLOAT), psMem);
    return TovixAlgCoreModuleDeinit(&psInvMel, static_cast<int>(sizeof(tTovixAlgCoreCommonInvMelFilterbank)), psMem,
                                    nullptr);
}
