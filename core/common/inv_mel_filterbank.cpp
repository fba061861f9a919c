#include "core/common/inv_mel_filterbank.h"

#include <cmath>

#include "core/common/mel_bands.h"
#include "core/pal/pal.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"

tTovixAlgCoreCommonInvMelFilterbank* TovixAlgCoreCommonInvMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            T_INT iNumBins, T_INT iNumMelBands,
                                                                            T_FLOAT fMaxFreq)
{
    TovixAlgCoreMessage("Initialization of inverse mel filterbank...", TOVIX_MESSAGE_DEBUG);
    if (!tovixmel::argumentsValid("Inverse mel filterbank", iNumBins, iNumMelBands, fMaxFreq))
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
    if (!tovixmel::allocateBands(psMem, B, &psInv->piMelBandLengths, &psInv->piMelBandEdges, &psInv->ppfMelFilters) ||
        TovixAlgCoreMemmanAlloc1D(&psInv->pfRelMelBandLengths, B, sizeof(T_FLOAT), "pfRelMelBandLengths", psMem) != 0)
    {
        TovixAlgCoreCommonInvMelFilterbankFree(psInv);
        return nullptr;
    }
    T_INT* piEdges = psInv->piMelBandEdges;
    // A whole number of mel per band.
    const double dStep = std::trunc(static_cast<T_FLOAT>(tovixmel::melOf(fMaxFreq)) / static_cast<T_FLOAT>(B + 1));
    piEdges[0] = 0;
    piEdges[B + 1] = iNumBins;
    for (T_INT k = 1; k <= B; k++)
        piEdges[k] = static_cast<T_INT>(iNumBins * std::trunc(tovixmel::freqOf(k * dStep)) / fMaxFreq);
    tovixmel::clampEdges(piEdges, B, iNumBins);
    for (T_INT k = 0; k < B; k++)
    {
        const T_INT iLength = piEdges[k + 2] - piEdges[k];
        psInv->piMelBandLengths[k] = iLength;
        psInv->pfRelMelBandLengths[k] = static_cast<T_FLOAT>(iLength) / static_cast<T_FLOAT>(iNumBins);
        if (TovixAlgCoreMemmanAlloc1D(&psInv->ppfMelFilters[k], tovixmel::rowAllocLength(iLength), sizeof(T_FLOAT),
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
    tovixmel::freeBands(psMem, psInvMel->iNumMelBands, &psInvMel->piMelBandLengths, &psInvMel->piMelBandEdges,
              &psInvMel->ppfMelFilters);
    if (psInvMel->pfRelMelBandLengths != nullptr)
        TovixAlgCoreMemmanFree1D(&psInvMel->pfRelMelBandLengths, psInvMel->iNumMelBands, sizeof(T_FLOAT), psMem);
    return TovixAlgCoreModuleDeinit(&psInvMel, static_cast<int>(sizeof(tTovixAlgCoreCommonInvMelFilterbank)), psMem,
                                    nullptr);
}
