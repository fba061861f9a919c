#include "core/common/smoothing.h"

#include <cmath>

#include "core/pal/pal.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"

namespace
{

// Frequency rate (dB per kHz) to a smoothing constant per bin: one bin
// stands for one frame and K * 1000 / (fs / 2) for the sample rate.
T_FLOAT frequencyRateToSmoothing(T_FLOAT fRate, T_FLOAT fSampleRate, T_INT iNumBins)
{
    return TovixAlgCoreMathDbPerSecondToSmoothing(fRate, static_cast<T_FLOAT>(iNumBins) * 1000.0f / (0.5f * fSampleRate),
                                                  1);
}

}  // namespace

void TovixAlgCoreCommonSmoothingReadParameters(tTovixAlgCoreCommonSmoothing* psSmoothing,
                                               const tTovixAlgCoreConfig* psConfig, const char* pcPrefix)
{
    T_FLOAT fBetaTimeDbps = 20.0f, fIncDbps = 5.0f, fFreqFixedDbps = 40.0f, fFreqLowerDbps = 100.0f,
            fFreqUpperDbps = 20.0f;
    psSmoothing->bActive = 1;
    psSmoothing->bIncdecActive = 1;
    psSmoothing->bFrequencyActive = 0;
    psSmoothing->bFrequencyVariableActive = 1;
    if (psConfig != nullptr)
    {
        char pcKeyPrefix[TOVIX_TEXT_SIZE];
        TovixAlgCoreFormatString(pcKeyPrefix, sizeof(pcKeyPrefix), "%s%s", pcPrefix ? pcPrefix : "",
                                 TovixAlgCoreMemmanGetModuleKey(psSmoothing->psMemManagement)
                                     ? TovixAlgCoreMemmanGetModuleKey(psSmoothing->psMemManagement)
                                     : "Smoothing");
        TovixAlgCoreConfigGetBool(pcKeyPrefix, "Active", &psSmoothing->bActive, psConfig);
        TovixAlgCoreConfigGetBool(pcKeyPrefix, "IncdecActive", &psSmoothing->bIncdecActive, psConfig);
        TovixAlgCoreConfigGetBool(pcKeyPrefix, "FrequencyActive", &psSmoothing->bFrequencyActive, psConfig);
        TovixAlgCoreConfigGetBool(pcKeyPrefix, "FrequencyVariableActive", &psSmoothing->bFrequencyVariableActive,
                                  psConfig);
        TovixAlgCoreConfigGetFloat(pcKeyPrefix, "BetaTimedBps", &fBetaTimeDbps, psConfig);
        TovixAlgCoreConfigGetFloat(pcKeyPrefix, "IncdBps", &fIncDbps, psConfig);
        TovixAlgCoreConfigGetFloat(pcKeyPrefix, "BetaFreqFixeddBps", &fFreqFixedDbps, psConfig);
        TovixAlgCoreConfigGetFloat(pcKeyPrefix, "BetaFreqVariableLowerdBps", &fFreqLowerDbps, psConfig);
        TovixAlgCoreConfigGetFloat(pcKeyPrefix, "BetaFreqVariableUpperdBps", &fFreqUpperDbps, psConfig);
    }
    const T_FLOAT fs = psSmoothing->fSampleRate;
    const T_INT R = psSmoothing->iFrameshift;
    psSmoothing->fBetaTime = TovixAlgCoreMathDbPerSecondToSmoothing(fBetaTimeDbps, fs, R);
    psSmoothing->fIncdecFactor = TovixAlgCoreMathDbPerSecondToFactor(fIncDbps, fs, R);
    psSmoothing->fBetaFreqFixed = frequencyRateToSmoothing(fFreqFixedDbps, fs, psSmoothing->iNumBins);
    psSmoothing->fBetaFreqVariableLower = frequencyRateToSmoothing(fFreqLowerDbps, fs, psSmoothing->iNumBins);
    psSmoothing->fBetaFreqVariableUpper = frequencyRateToSmoothing(fFreqUpperDbps, fs, psSmoothing->iNumBins);
}

tTovixAlgCoreCommonSmoothing* TovixAlgCoreCommonSmoothingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcOverrideKey, const char* pcSuffix,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumGroups, T_INT iNumBins)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumGroups < 1 || iNumBins < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Smoothing: frameshift %d, %d groups and %d bins cannot be used.",
                             iFrameshift, iNumGroups, iNumBins);
        return nullptr;
    }
    tTovixAlgCoreCommonSmoothing* psSmoothing = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    if (TovixAlgCoreModuleInitNamed(&psSmoothing, &psMem, psMemParent, nullptr, nullptr,
                                    static_cast<int>(sizeof(tTovixAlgCoreCommonSmoothing)), "Smoothing", "Smoothing",
                                    iFrameshift, fSampleRate, pcOverrideKey, pcSuffix) != 0 ||
        psSmoothing == nullptr)
        return nullptr;
    psSmoothing->psMemManagement = psMem;
    psSmoothing->iFrameshift = iFrameshift;
    psSmoothing->fSampleRate = fSampleRate;
    psSmoothing->iNumGroups = iNumGroups;
    psSmoothing->iNumBins = iNumBins;
    TovixAlgCoreCommonSmoothingReadParameters(psSmoothing, psConfig, pcPrefix);
    if (TovixAlgCoreMemmanAlloc1D(&psSmoothing->pSignals, iNumGroups,
                                  static_cast<int>(sizeof(tTovixAlgCoreCommonSmoothingGroup)), "pSignals", psMem) != 0)
    {
        TovixAlgCoreCommonSmoothingFree(psSmoothing);
        return nullptr;
    }
    return psSmoothing;
}

int TovixAlgCoreCommonSmoothingAddGroup(tTovixAlgCoreCommonSmoothing* psSmoothing,
                                        tTovixAlgCoreProfiler* psProfilerParent, const char* pcName,
                                        const char* pcDescription, T_INT iGroup, T_INT iNumSignals)
{
    if (iGroup < 0 || iGroup >= psSmoothing->iNumGroups || iNumSignals < 1 ||
        psSmoothing->pSignals[iGroup].ppfSmoothedTime != nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Smoothing: group %d with %d signals cannot be added (%d groups).",
                             iGroup, iNumSignals, psSmoothing->iNumGroups);
        return -1;
    }
    tTovixAlgCoreMemManagement* psMem = psSmoothing->psMemManagement;
    tTovixAlgCoreCommonSmoothingGroup* psGroup = &psSmoothing->pSignals[iGroup];
    const T_INT K = psSmoothing->iNumBins;
    psGroup->psSmoothing = psSmoothing;
    if (psProfilerParent != nullptr)
        psGroup->psProfiler = TovixAlgCoreProfilerInit(psProfilerParent, psMem, pcName, pcDescription,
                                                       psSmoothing->iFrameshift, psSmoothing->fSampleRate);
    int iResult = TovixAlgCoreMemmanAlloc2D(&psGroup->ppfSmoothedTime, iNumSignals, K, sizeof(T_FLOAT),
                                            "ppfSmoothedTime", psMem);
    if (iResult == 0)
        iResult = TovixAlgCoreMemmanAlloc2D(&psGroup->ppfSmoothedIncdec, iNumSignals, K, sizeof(T_FLOAT),
                                            "ppfSmoothedIncdec", psMem);
    if (iResult == 0)
        iResult = TovixAlgCoreMemmanAlloc2D(&psGroup->ppfSmoothedFreq, iNumSignals, K, sizeof(T_FLOAT),
                                            "ppfSmoothedFreq", psMem);
    // The signal count is stored only with the arrays, so the free releases
    // exactly what was allocated.
    psGroup->iNumSignals = iNumSignals;
    return iResult;
}

void TovixAlgCoreCommonSmoothingProcess(tTovixAlgCoreCommonSmoothing* psSmoothing, T_INT iGroup,
                                        tTovixAlgCoreComplex** ppcInput, T_FLOAT** ppfOutput)
{
    if (iGroup < 0 || iGroup >= psSmoothing->iNumGroups)
        return;
    tTovixAlgCoreCommonSmoothingGroup* psGroup = &psSmoothing->pSignals[iGroup];
    if (psGroup->ppfSmoothedFreq == nullptr)
        return;
    if (psGroup->psProfiler != nullptr)
        TovixAlgCoreProfilerStart(psGroup->psProfiler);
    const T_INT K = psSmoothing->iNumBins;
    const T_FLOAT fBeta = psSmoothing->fBetaTime;
    const T_FLOAT fFactor = psSmoothing->fIncdecFactor;
    const T_FLOAT fInvFactor = 1.0f / fFactor;
    for (T_INT s = 0; s < psGroup->iNumSignals; s++)
    {
        const tTovixAlgCoreComplex* pcX = ppcInput[s];
        T_FLOAT* pfT = psGroup->ppfSmoothedTime[s];
        T_FLOAT* pfF = psGroup->ppfSmoothedFreq[s];
        T_FLOAT* pfI = psGroup->ppfSmoothedIncdec[s];
        for (T_INT k = 0; k < K; k++)
            pfT[k] += fBeta * (std::fabs(pcX[k].re) + std::fabs(pcX[k].im) - pfT[k]);
        if (!psSmoothing->bFrequencyActive)
            TovixPalCopy1DFloat(pfT, pfF, K);
        else if (psSmoothing->bFrequencyVariableActive)
            TovixPalSmoothForwardBackwardRamped1DFloat(pfT, pfF, K, psSmoothing->fBetaFreqVariableLower,
                                                       psSmoothing->fBetaFreqVariableUpper);
        else
            TovixPalSmoothForwardBackward1DFloat(pfT, pfF, K, psSmoothing->fBetaFreqFixed);
        if (psSmoothing->bIncdecActive)
        {
            for (T_INT k = 0; k < K; k++)
            {
                if (pfI[k] < pfF[k])
                    pfI[k] *= fFactor;
                else if (pfI[k] > 1e-10f)
                    pfI[k] *= fInvFactor;
            }
        }
        else
            TovixPalCopy1DFloat(pfF, pfI, K);
        TovixPalCopy1DFloat(pfI, ppfOutput[s], K);
    }
    if (psGroup->psProfiler != nullptr)
        TovixAlgCoreProfilerStop(psGroup->psProfiler);
}

int TovixAlgCoreCommonSmoothingReset(tTovixAlgCoreCommonSmoothing* psSmoothing)
{
    for (T_INT g = 0; g < psSmoothing->iNumGroups; g++)
    {
        tTovixAlgCoreCommonSmoothingGroup* psGroup = &psSmoothing->pSignals[g];
        if (psGroup->ppfSmoothedIncdec == nullptr)
            continue;
        for (T_INT s = 0; s < psGroup->iNumSignals; s++)
            TovixPalSet1DFloatToValue(psGroup->ppfSmoothedIncdec[s], psSmoothing->iNumBins, 0.01f);
    }
    return 0;
}

int TovixAlgCoreCommonSmoothingFree(tTovixAlgCoreCommonSmoothing* psSmoothing)
{
    if (psSmoothing == nullptr)
        return 0;
    tTovixAlgCoreMemManagement* psMem = psSmoothing->psMemManagement;
    const T_INT K = psSmoothing->iNumBins;
    if (psSmoothing->pSignals != nullptr)
    {
        for (T_INT g = 0; g < psSmoothing->iNumGroups; g++)
        {
            tTovixAlgCoreCommonSmoothingGroup* psGroup = &psSmoothing->pSignals[g];
            const T_INT S = psGroup->iNumSignals;
            if (psGroup->ppfSmoothedTime != nullptr)
                TovixAlgCoreMemmanFree2D(&psGroup->ppfSmoothedTime, S, K, sizeof(T_FLOAT), psMem);
            if (psGroup->ppfSmoothedIncdec != nullptr)
                TovixAlgCoreMemmanFree2D(&psGroup->ppfSmoothedIncdec, S, K, sizeof(T_FLOAT), psMem);
            if (psGroup->ppfSmoothedFreq != nullptr)
                TovixAlgCoreMemmanFree2D(&psGroup->ppfSmoothedFreq, S, K, sizeof(T_FLOAT), psMem);
            if (psGroup->psProfiler != nullptr)
            {
                const int iResult = TovixAlgCoreProfilerDeinit(psGroup->psProfiler, psMem);
                psGroup->psProfiler = nullptr;
                if (iResult != 0)
                    return iResult;
            }
        }
        TovixAlgCoreMemmanFree1D(&psSmoothing->pSignals, psSmoothing->iNumGroups,
                                 static_cast<int>(sizeof(tTovixAlgCoreCommonSmoothingGroup)), psMem);
    }
    return TovixAlgCoreModuleDeinit(&psSmoothing, static_cast<int>(sizeof(tTovixAlgCoreCommonSmoothing)), psMem,
                                    nullptr);
}
