/*
 * Builds a table of triangular band weights once and applies it to bin vectors. Init spaces the
 * band edges equally in mel, converts them to bins, and fills and normalises one weight row per
 * band. Process only reads these tables, forming one weighted sum per band. Free also serves
 * Init's failure paths, so it has to cope with partly built tables.
 */
#include "core/common/mel_filterbank.h"

#include "core/common/mel_bands.h"
#include "core/pal/pal.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"

tTovixAlgCoreCommonMelFilterbank* TovixAlgCoreCommonMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      T_INT iNumBins, T_INT iNumMelBands,
                                                                      T_FLOAT fMaxFreq)
{
    TovixAlgCoreMessage("Initialization of mel filterbank...", TOVIX_MESSAGE_DEBUG);
    if (!tovixmel::argumentsValid("Mel filterbank", iNumBins, iNumMelBands, fMaxFreq))
        return nullptr;
    tTovixAlgCoreCommonMelFilterbank* psMel = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    if (TovixAlgCoreModuleInit(&psMel, &psMem, psMemParent, nullptr, nullptr,
                               static_cast<int>(sizeof(tTovixAlgCoreCommonMelFilterbank)), "Melfb", "Mel filterbank", 1,
                               1.0f) != 0 ||
        psMel == nullptr)
        return nullptr;
    // Set before the tables are allocated, because Free reads the memory management and the band
    // count from the struct.
    psMel->psMemManagement = psMem;
    psMel->iNumBins = iNumBins;
    psMel->iNumMelBands = iNumMelBands;
    psMel->bActive = 1;
    const T_INT B = iNumMelBands;
    if (!tovixmel::allocateBands(psMem, B, &psMel->piMelBandLengths, &psMel->piMelBandEdges, &psMel->ppfMelFilters))
    {
        TovixAlgCoreCommonMelFilterbankFree(psMel);
        return nullptr;
    }
    T_INT* piEdges = psMel->piMelBandEdges;
    // B bands need B + 2 edges and so B + 1 equal steps. For 8000 Hz, about 2840 mel, 39 bands
    // give steps of 71 mel; with 257 bins the first inner edge is about 45.5 Hz, or bin 1.
    const T_FLOAT fStep = static_cast<T_FLOAT>(tovixmel::melOf(fMaxFreq)) / static_cast<T_FLOAT>(B + 1);
    piEdges[0] = 0;
    piEdges[B + 1] = iNumBins;
    for (T_INT j = 1; j <= B; j++)
        piEdges[j] = TovixAlgCoreMathRound(
            static_cast<T_FLOAT>(iNumBins * tovixmel::freqOf(static_cast<T_FLOAT>(j) * fStep) / fMaxFreq));
    // Has to run before the lengths are derived: with edges that never decrease, each length is at
    // least 1.
    tovixmel::clampEdges(piEdges, B, iNumBins);
    for (T_INT j = 0; j < B; j++)
    {
        const T_INT iLength = piEdges[j + 2] - piEdges[j] + 1;
        // Stored before the row is allocated, since freeing the row takes its size from this
        // entry.
        psMel->piMelBandLengths[j] = iLength;
        if (TovixAlgCoreMemmanAlloc1D(&psMel->ppfMelFilters[j], tovixmel::rowAllocLength(iLength), sizeof(T_FLOAT),
                                      "ppfMelFilters", psMem) != 0)
        {
            TovixAlgCoreCommonMelFilterbankFree(psMel);
            return nullptr;
        }
        T_FLOAT* pfW = psMel->ppfMelFilters[j];
        const T_INT n = piEdges[j + 1] - piEdges[j];
        const T_INT d = piEdges[j + 2] - piEdges[j + 1];
        // Edges 3, 5, 8 give n = 2, d = 3 and the weights 0, 1/2, 1, 2/3, 1/3, 0 in an inner band.
        // The first band stays flat at 1 on its rising side.
        for (T_INT i = 0; i < n; i++)
            pfW[i] = j == 0 ? 1.0f : static_cast<T_FLOAT>(i) / static_cast<T_FLOAT>(n);
        // The test for d == 0 also avoids 0 / 0 when two edges coincide.
        for (T_INT i = 0; i <= d; i++)
            pfW[n + i] = (j == B - 1 || d == 0) ? 1.0f : 1.0f - static_cast<T_FLOAT>(i) / static_cast<T_FLOAT>(d);
        // The sum is at least 1, because the weight at index n is 1 before scaling, so the
        // division is always defined. The example row sums to 2.5, and its peak becomes 0.4.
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
        // Neighbouring bands share bins, so pfBands must not overlap pfBins: a band already
        // written would change the input of the next.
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
    // The tables go first, as their pointers live in the block released next.
    tovixmel::freeBands(psMem, psMel->iNumMelBands, &psMel->piMelBandLengths, &psMel->piMelBandEdges, &psMel->ppfMelFilters);
    return TovixAlgCoreModuleDeinit(&psMel, static_cast<int>(sizeof(tTovixAlgCoreCommonMelFilterbank)), psMem, nullptr);
}
