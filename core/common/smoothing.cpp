#include "core/common/smoothing.h"

#include <cmath>

#include "core/pal/pal.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSmoothing tSmoothing;

// Rates over time in dB/s, stored as the per-frame constants.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSmoothing, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tSmoothing, bIncdecActive, "IncdecActive")
        .byDefault(1)
        .alsoWritten("Incdec Active", TOVIX_SMOOTHING_SPELLING_WORDS),
    TOVIX_PARAM(tSmoothing, bFrequencyActive, "FrequencyActive")
        .byDefault(0)
        .alsoWritten("Frequency Active", TOVIX_SMOOTHING_SPELLING_WORDS),
    TOVIX_PARAM(tSmoothing, bFrequencyVariableActive, "FrequencyVariableActive")
        .byDefault(1)
        .alsoWritten("Frequency Variable Active", TOVIX_SMOOTHING_SPELLING_WORDS),
    TOVIX_PARAM(tSmoothing, fBetaTime, "BetaTimedBps")
        .smoothing()
        .alsoWritten("Beta Time dBps", TOVIX_SMOOTHING_SPELLING_WORDS)
        .byDefault(20.0)
        .unit("dB/s"),
    TOVIX_PARAM(tSmoothing, fIncdecFactor, "IncdBps")
        .factor()
        .alsoWritten("Inc dBps", TOVIX_SMOOTHING_SPELLING_WORDS)
        .byDefault(5.0)
        .unit("dB/s"),
};
// Rates along frequency in dB/kHz, read with one bin per frame and
// TovixAlgCoreCommonSmoothingFrequencyRate as the rate.
const tTovixAlgCoreParam kFrequency[] = {
    TOVIX_PARAM(tSmoothing, fBetaFreqFixed, "BetaFreqFixeddBps")
        .smoothing()
        .alsoWritten("BetaFreq Fixed dBps", TOVIX_SMOOTHING_SPELLING_WORDS)
        .byDefault(40.0)
        .unit("dB/kHz"),
    TOVIX_PARAM(tSmoothing, fBetaFreqVariableLower, "BetaFreqVariableLowerdBps")
        .smoothing()
        .alsoWritten("BetaFreq Variable Lower dBps", TOVIX_SMOOTHING_SPELLING_WORDS)
        .byDefault(100.0)
        .unit("dB/kHz"),
    TOVIX_PARAM(tSmoothing, fBetaFreqVariableUpper, "BetaFreqVariableUpperdBps")
        .smoothing()
        .alsoWritten("BetaFreq Variable Upper dBps", TOVIX_SMOOTHING_SPELLING_WORDS)
        .byDefault(20.0)
        .unit("dB/kHz"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Smoothing settings", kSettings);
const tTovixAlgCoreParamTable kFrequencyTable = TOVIX_PARAM_TABLE("Smoothing along frequency", kFrequency);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kFrequencyTable};

// The groups' own arrays (their sizes come with AddGroup) are released by
// Free before the list.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSmoothing, pSignals, ps->iNumGroups),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSmoothing, "Smoothing", "Smoothing", TOVIX_MODULE_PROFILER_NONE, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSmoothingGetType()
{
    return &kType;
}

T_FLOAT TovixAlgCoreCommonSmoothingFrequencyRate(const tTovixAlgCoreCommonSmoothing* psSmoothing)
{
    return static_cast<T_FLOAT>(psSmoothing->iNumBins) * 1000.0f / (0.5f * psSmoothing->fSampleRate);
}

void TovixAlgCoreCommonSmoothingReadParameters(tTovixAlgCoreCommonSmoothing* psSmoothing,
                                               const tTovixAlgCoreConfig* psConfig, const char* pcPrefix)
{
    const T_INT R = psSmoothing->iFrameshift;
    const T_FLOAT fs = psSmoothing->fSampleRate;
    const T_FLOAT fBinRate = TovixAlgCoreCommonSmoothingFrequencyRate(psSmoothing);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, psSmoothing, R, fs);
    TovixAlgCoreParamTableSetDefaults(&kFrequencyTable, psSmoothing, 1, fBinRate);
    if (psConfig == nullptr)
        return;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psSmoothing->psMemManagement);
    char pcKeyPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcKeyPrefix, sizeof(pcKeyPrefix), "%s%s", pcPrefix ? pcPrefix : "",
                             pcKey != nullptr ? pcKey : kType.pcKey);
    TovixAlgCoreParamTableRead(&kSettingsTable, psSmoothing, pcKeyPrefix, psConfig, R, fs);
    TovixAlgCoreParamTableRead(&kFrequencyTable, psSmoothing, pcKeyPrefix, psConfig, 1, fBinRate);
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
    tSmoothing* psSmoothing = TovixAlgCoreModuleCreate<tSmoothing>(&kType, psMemParent, nullptr, iFrameshift,
                                                                   fSampleRate, pcOverrideKey, pcSuffix);
    if (psSmoothing == nullptr)
        return nullptr;
    psSmoothing->iNumGroups = iNumGroups;
    psSmoothing->iNumBins = iNumBins;
    TovixAlgCoreCommonSmoothingReadParameters(psSmoothing, psConfig, pcPrefix);
    if (TovixAlgCoreModuleAllocArrays(&kType, psSmoothing) != 0)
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
    // The rise/fall state starts where a reset puts it: from zero it could
    // only be multiplied and would stay at zero until the first reset.
    if (iResult == 0)
        for (T_INT s = 0; s < iNumSignals; s++)
            TovixPalSet1DFloatToValue(psGroup->ppfSmoothedIncdec[s], K, 0.01f);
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
    tTovixAlgCoreProfilerScope sProfileGroup(psGroup->psProfiler);
    // The constants and switches a tab may change: read once for the frame.
    const T_INT K = psSmoothing->iNumBins;
    const T_FLOAT fBeta = TovixAlgCoreFieldLoad(&psSmoothing->fBetaTime);
    const T_FLOAT fFactor = TovixAlgCoreFieldLoad(&psSmoothing->fIncdecFactor);
    const T_FLOAT fInvFactor = 1.0f / fFactor;
    const T_BOOL bFrequency = TovixAlgCoreFieldLoad(&psSmoothing->bFrequencyActive);
    const T_BOOL bFrequencyVariable = TovixAlgCoreFieldLoad(&psSmoothing->bFrequencyVariableActive);
    const T_BOOL bIncdec = TovixAlgCoreFieldLoad(&psSmoothing->bIncdecActive);
    const T_FLOAT fBetaFixed = TovixAlgCoreFieldLoad(&psSmoothing->fBetaFreqFixed);
    const T_FLOAT fBetaLower = TovixAlgCoreFieldLoad(&psSmoothing->fBetaFreqVariableLower);
    const T_FLOAT fBetaUpper = TovixAlgCoreFieldLoad(&psSmoothing->fBetaFreqVariableUpper);
    for (T_INT s = 0; s < psGroup->iNumSignals; s++)
    {
        const tTovixAlgCoreComplex* pcX = ppcInput[s];
        T_FLOAT* pfT = psGroup->ppfSmoothedTime[s];
        T_FLOAT* pfF = psGroup->ppfSmoothedFreq[s];
        T_FLOAT* pfI = psGroup->ppfSmoothedIncdec[s];
        for (T_INT k = 0; k < K; k++)
            pfT[k] += fBeta * (std::fabs(pcX[k].re) + std::fabs(pcX[k].im) - pfT[k]);
        if (!bFrequency)
            TovixPalCopy1DFloat(pfT, pfF, K);
        else if (bFrequencyVariable)
            TovixPalSmoothForwardBackwardRamped1DFloat(pfT, pfF, K, fBetaLower, fBetaUpper);
        else
            TovixPalSmoothForwardBackward1DFloat(pfT, pfF, K, fBetaFixed);
        if (bIncdec)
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
    for (T_INT g = 0; g < psSmoothing->iNumGroups && psSmoothing->pSignals != nullptr; g++)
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
    return TovixAlgCoreModuleDestroy(&kType, psSmoothing);
}
