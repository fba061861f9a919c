#include "core/common/spectral_weighting.h"

#include "core/pal/pal.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"

T_FLOAT TovixAlgCoreCommonSpectralwgtCurve(T_INT iCurve, T_FLOAT f)
{
    const T_FLOAT f2 = f * f;
    // 12200^2 and the squared pole frequencies 20.6, 107.7, 737.9, 158.5 Hz;
    // the last factors normalise the curves to 0 dB at 1 kHz.
    switch (iCurve)
    {
    case TOVIX_SPECTRALWGT_A:
        return 1.4884e8f * f2 * f2 /
               ((f2 + 424.36f) * TovixAlgCoreMathSqrt(f2 + 11599.29f) * TovixAlgCoreMathSqrt(f2 + 544496.44f) *
                (f2 + 1.4884e8f)) *
               1.2589254f;
    case TOVIX_SPECTRALWGT_B:
        return 1.4884e8f * f2 * f / ((f2 + 424.36f) * TovixAlgCoreMathSqrt(f2 + 25122.25f) * (f2 + 1.4884e8f)) *
               1.0197648f;
    case TOVIX_SPECTRALWGT_C:
        return 1.4884e8f * f2 / ((f2 + 424.36f) * (f2 + 1.4884e8f)) * 1.0069317f;
    default:
        return 1.0f;
    }
}

tTovixAlgCoreCommonSpectralwgt* TovixAlgCoreCommonSpectralwgtInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  T_INT iFrameshift, T_INT iNumChannels,
                                                                  T_FLOAT fSampleRate, T_INT iNumBins,
                                                                  const char* pcPrefix)
{
    TovixAlgCoreMessage("Initialization of spectral weighting...", 0);
    // Bin k stands for k fs / (2K - 2): at least two bins are needed.
    if (iNumBins < 2 || iNumChannels < 0 || iFrameshift < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(3, "Spectral weighting: %d bins and %d channels cannot be used.", iNumBins, iNumChannels);
        return nullptr;
    }
    char pcKey[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%sSpectralwgt", pcPrefix ? pcPrefix : "");
    tTovixAlgCoreCommonSpectralwgt* psWgt = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    if (TovixAlgCoreModuleInit(&psWgt, &psMem, psMemParent, &psProfiler, psProfilerParent,
                               static_cast<int>(sizeof(tTovixAlgCoreCommonSpectralwgt)), pcKey, "Spectral weighting",
                               iFrameshift, fSampleRate) != 0 ||
        psWgt == nullptr)
        return nullptr;
    psWgt->psMemManagement = psMem;
    psWgt->psProfiler = psProfiler;
    psWgt->iFrameshift = iFrameshift;
    psWgt->iNumChannels = iNumChannels;
    psWgt->fSampleRate = fSampleRate;
    psWgt->iNumBins = iNumBins;
    psWgt->iNumCurves = TOVIX_SPECTRALWGT_NUM_CURVES;
    psWgt->bActive = 1;
    psWgt->iIndxSelectedWeightCurve = TOVIX_SPECTRALWGT_A;
    if (psConfig != nullptr)
    {
        TovixAlgCoreConfigGetBool(pcKey, "Active", &psWgt->bActive, psConfig);
        T_INT iCurve = psWgt->iIndxSelectedWeightCurve;
        if (TovixAlgCoreConfigGetInt(pcKey, "iIndxSelectedWeightCurve", &iCurve, psConfig) == 0)
        {
            if (iCurve < 0 || iCurve >= TOVIX_SPECTRALWGT_NUM_CURVES)
            {
                TovixAlgCoreMessagef(2,
                                     "Spectral weighting: weighting curve %d does not exist (0 A, 1 B, 2 C), "
                                     "A-weighting used.",
                                     iCurve);
                iCurve = TOVIX_SPECTRALWGT_A;
            }
            psWgt->iIndxSelectedWeightCurve = iCurve;
        }
    }
    if (TovixAlgCoreMemmanAlloc2D(&psWgt->ppfWeightCurves, TOVIX_SPECTRALWGT_NUM_CURVES, iNumBins, sizeof(T_FLOAT),
                                  "ppfWeightCurves", psMem) != 0)
    {
        TovixAlgCoreCommonSpectralwgtFree(psWgt);
        return nullptr;
    }
    const T_FLOAT fBinWidth = fSampleRate / static_cast<T_FLOAT>(2 * iNumBins - 2);
    for (T_INT c = 0; c < TOVIX_SPECTRALWGT_NUM_CURVES; c++)
    {
        psWgt->ppfWeightCurves[c][0] = 1e-15f;
        for (T_INT k = 1; k < iNumBins; k++)
            psWgt->ppfWeightCurves[c][k] = TovixAlgCoreCommonSpectralwgtCurve(c, static_cast<T_FLOAT>(k) * fBinWidth);
    }
    return psWgt;
}

void TovixAlgCoreCommonSpectralwgtProcess(tTovixAlgCoreCommonSpectralwgt* psWgt, T_FLOAT** ppfBins)
{
    // The selection is a plain field a tab may write: read it once and never
    // index outside the table.
    const T_INT iCurve = psWgt->iIndxSelectedWeightCurve;
    if (iCurve < 0 || iCurve >= psWgt->iNumCurves)
        return;
    if (psWgt->psProfiler != nullptr)
        TovixAlgCoreProfilerStart(psWgt->psProfiler);
    for (T_INT ch = 0; ch < psWgt->iNumChannels; ch++)
        TovixPalMult1DFloatWith1DFloat(psWgt->ppfWeightCurves[iCurve], ppfBins[ch], psWgt->iNumBins);
    if (psWgt->psProfiler != nullptr)
        TovixAlgCoreProfilerStop(psWgt->psProfiler);
}

int TovixAlgCoreCommonSpectralwgtFree(tTovixAlgCoreCommonSpectralwgt* psWgt)
{
    if (psWgt == nullptr)
        return 0;
    tTovixAlgCoreMemManagement* psMem = psWgt->psMemManagement;
    if (psWgt->ppfWeightCurves != nullptr)
        TovixAlgCoreMemmanFree2D(&psWgt->ppfWeightCurves, TOVIX_SPECTRALWGT_NUM_CURVES, psWgt->iNumBins,
                                 sizeof(T_FLOAT), psMem);
    return TovixAlgCoreModuleDeinit(&psWgt, static_cast<int>(sizeof(tTovixAlgCoreCommonSpectralwgt)), psMem,
                                    psWgt->psProfiler);
}

tTovixAlgCoreCommonSubset* TovixAlgCoreCommonSubsetInit(tTovixAlgCoreMemManagement* psMem, T_INT iCapacity)
{
    if (iCapacity < 0)
    {
        TovixAlgCoreMessage("Subset: a negative capacity cannot be used.", 3);
        return nullptr;
    }
    tTovixAlgCoreCommonSubset* psSubset = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&psSubset, static_cast<int>(sizeof(tTovixAlgCoreCommonSubset)), "psSubset", psMem) !=
        0)
        return nullptr;
    // An empty subset still gets a real (one-element) index block.
    if (TovixAlgCoreMemmanAlloc1D(&psSubset->piChosenOnes, iCapacity > 0 ? iCapacity : 1, sizeof(T_INT),
                                  "piChosenOnes", psMem) != 0)
    {
        TovixAlgCoreMemmanFree0D(&psSubset, static_cast<int>(sizeof(tTovixAlgCoreCommonSubset)), psMem);
        return nullptr;
    }
    psSubset->iCapacity = iCapacity;
    psSubset->iCount = 0;
    return psSubset;
}

tTovixAlgCoreCommonSubset* TovixAlgCoreCommonSubsetInitRange(tTovixAlgCoreMemManagement* psMem, T_INT iCapacity,
                                                            T_INT iFirst, T_INT iLast)
{
    const int64_t i64Count = static_cast<int64_t>(iLast) - static_cast<int64_t>(iFirst) + 1;
    if (i64Count < 1 || i64Count > iCapacity)
    {
        TovixAlgCoreMessagef(3, "Subset: the range %d ... %d does not fit into a capacity of %d.", iFirst, iLast,
                             iCapacity);
        return nullptr;
    }
    tTovixAlgCoreCommonSubset* psSubset = TovixAlgCoreCommonSubsetInit(psMem, iCapacity);
    if (psSubset == nullptr)
        return nullptr;
    for (T_INT i = iFirst; i <= iLast; i++)
        TovixAlgCoreCommonSubsetAdd(psSubset, i);
    return psSubset;
}

T_BOOL TovixAlgCoreCommonSubsetAdd(tTovixAlgCoreCommonSubset* psSubset, T_INT iIndex)
{
    if (psSubset == nullptr || psSubset->iCount >= psSubset->iCapacity)
        return 0;
    psSubset->piChosenOnes[psSubset->iCount++] = iIndex;
    return 1;
}

int TovixAlgCoreCommonSubsetFree(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreCommonSubset* psSubset)
{
    if (psSubset == nullptr)
        return 0;
    TovixAlgCoreMemmanFree1D(&psSubset->piChosenOnes, psSubset->iCapacity > 0 ? psSubset->iCapacity : 1,
                             sizeof(T_INT), psMem);
    TovixAlgCoreMemmanFree0D(&psSubset, static_cast<int>(sizeof(tTovixAlgCoreCommonSubset)), psMem);
    return 0;
}
