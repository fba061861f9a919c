#include "core/common/inv_mel_filterbank.h"

#include "core/common/mel_bands.h"
#include "core/pal/pal.h"

namespace
{

typedef tTovixAlgCoreCommonInvMelFilterbank tInvMel;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MEL_BAND_ARRAYS(tInvMel),
    TOVIX_MODULE_ARRAY(tInvMel, pfRelMelBandLengths, ps->iNumMelBands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tInvMel, "Invmelfb", "Inverse mel filterbank", TOVIX_MODULE_PROFILER_NONE, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonInvMelFilterbankGetType()
{
    return &kType;
}

tTovixAlgCoreCommonInvMelFilterbank* TovixAlgCoreCommonInvMelFilterbankInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            T_INT iNumBins, T_INT iNumMelBands,
                                                                            T_FLOAT fMaxFreq)
{
    tInvMel* psInv = tovixmel::createBands<tInvMel>(&kType, psMemParent, iNumBins, iNumMelBands, fMaxFreq, true);
    if (psInv == nullptr)
        return nullptr;
    for (T_INT k = 0; k < iNumMelBands; k++)
        psInv->pfRelMelBandLengths[k] =
            static_cast<T_FLOAT>(psInv->piMelBandLengths[k]) / static_cast<T_FLOAT>(iNumBins);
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
    return TovixAlgCoreModuleDestroy(&kType, psInvMel);
}
