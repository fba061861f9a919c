#include "core/common/mel_filterbank.h"

#include "core/common/mel_bands.h"
#include "core/pal/pal.h"

namespace
{

typedef tTovixAlgCoreCommonMelFilterbank tMel;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MEL_BAND_ARRAYS(tMel),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tMel, "Melfb", "Mel filterbank", TOVIX_MODULE_PROFILER_NONE,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonMelFilterbankGetType()
{
    return &kType;
}

tTovixAlgCoreCommonMelFilterbank* TovixAlgCoreCommonMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      T_INT iNumBins, T_INT iNumMelBands,
                                                                      T_FLOAT fMaxFreq)
{
    tMel* psMel = tovixmel::createBands<tMel>(&kType, psMemParent, iNumBins, iNumMelBands, fMaxFreq, false);
    if (psMel == nullptr)
        return nullptr;
    // Unit area.
    for (T_INT j = 0; j < iNumMelBands; j++)
    {
        const T_INT iLength = psMel->piMelBandLengths[j];
        T_FLOAT* pfW = psMel->ppfMelFilters[j];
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
    return TovixAlgCoreModuleDestroy(&kType, psMel);
}
