#include "core/common/spectralwgt.h"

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
    TovixAlgCoreMessage("Initialization of spectral weighting...", TOVIX_MESSAGE_DEBUG);
    // Bin k stands for k fs / (2K - 2): at least two bins are needed.
    if (iNumBins < 2 || iNumChannels < 0 || iFrameshift < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Spectral weighting: %d bins and %d channels cannot be used.",
                             iNumBins, iNumChannels);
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
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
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
