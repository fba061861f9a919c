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

namespace
{

// The constants of one frame.
struct tFrameConstants
{
    T_FLOAT fBeta;
    T_FLOAT fFactor;
    T_FLOAT fInvFactor;
    T_BOOL bFrequency;
    T_BOOL bFrequencyVariable;
    T_BOOL bIncdec;
    T_FLOAT fBetaFixed;
    T_FLOAT fBetaLower;
    T_FLOAT fBetaUpper;
};

// One signal's rows.
struct tSignalRows
{
    const tTovixAlgCoreComplex* pcX;
    T_FLOAT* pfT;
    T_FLOAT* pfF;
    T_FLOAT* pfI;
    T_FLOAT* pfOut;
};

// Time smoothing of bin k.
inline T_FLOAT timeSmoothed(const tSignalRows& r, T_INT k, T_FLOAT fBeta)
{
    r.pfT[k] += fBeta * (std::fabs(r.pcX[k].re) + std::fabs(r.pcX[k].im) - r.pfT[k]);
    return r.pfT[k];
}

// Rise/fall limit and output of bin k, once its frequency-smoothed value is
// final.  Multiplying by 1 leaves a value as it is, so the choice of the
// factor needs no branch.
inline void limited(const tSignalRows& r, T_INT k, T_FLOAT fF, const tFrameConstants& c)
{
    if (c.bIncdec)
    {
        const T_FLOAT fI = r.pfI[k];
        const T_FLOAT g = fI < fF ? c.fFactor : (fI > 1e-10f ? c.fInvFactor : 1.0f);
        r.pfI[k] = fI * g;
    }
    else
        r.pfI[k] = fF;
    r.pfOut[k] = r.pfI[k];
}

// The three stages for S signals in lockstep, bin by bin: the recursions
// along frequency of different signals are independent chains, so they
// overlap.  Each value is computed with the operations, in the order, of the
// stages run one after the other (forward pass b F[k-1] + a T[k], the last
// bin 0.5 T + 0.5 F, backward pass b F[k+1] + a F[k]; the ramped constant
// stepped from the lower end forwards and from the upper end backwards).
template <int S>
void smoothSignals(const tSignalRows* r, T_INT K, const tFrameConstants& c)
{
    if (!c.bFrequency)
    {
        for (T_INT k = 0; k < K; k++)
            for (int s = 0; s < S; s++)
            {
                const T_FLOAT fT = timeSmoothed(r[s], k, c.fBeta);
                r[s].pfF[k] = fT;
                limited(r[s], k, fT, c);
            }
        return;
    }
    T_FLOAT prev[S];
    for (int s = 0; s < S; s++)
    {
        prev[s] = timeSmoothed(r[s], 0, c.fBeta);
        r[s].pfF[0] = prev[s];
    }
    if (c.bFrequencyVariable)
    {
        if (K == 1)
        {
            for (int s = 0; s < S; s++)
                limited(r[s], 0, prev[s], c);
            return;
        }
        const T_FLOAT step = (c.fBetaUpper - c.fBetaLower) / static_cast<T_FLOAT>(K - 1);
        T_FLOAT a = c.fBetaLower;
        for (T_INT k = 1; k < K; k++)
        {
            a += step;
            for (int s = 0; s < S; s++)
            {
                prev[s] = (1.0f - a) * prev[s] + a * timeSmoothed(r[s], k, c.fBeta);
                r[s].pfF[k] = prev[s];
            }
        }
        for (int s = 0; s < S; s++)
        {
            prev[s] = 0.5f * r[s].pfT[K - 1] + 0.5f * prev[s];
            r[s].pfF[K - 1] = prev[s];
            limited(r[s], K - 1, prev[s], c);
        }
        a = c.fBetaUpper;
        for (T_INT k = K - 2; k >= 0; k--)
        {
            a -= step;
            for (int s = 0; s < S; s++)
            {
                prev[s] = (1.0f - a) * prev[s] + a * r[s].pfF[k];
                r[s].pfF[k] = prev[s];
                limited(r[s], k, prev[s], c);
            }
        }
        return;
    }
    const T_FLOAT a = c.fBetaFixed, b = 1.0f - a;
    for (T_INT k = 1; k < K; k++)
        for (int s = 0; s < S; s++)
        {
            prev[s] = b * prev[s] + a * timeSmoothed(r[s], k, c.fBeta);
            r[s].pfF[k] = prev[s];
        }
    for (int s = 0; s < S; s++)
    {
        prev[s] = 0.5f * r[s].pfT[K - 1] + 0.5f * prev[s];
        r[s].pfF[K - 1] = prev[s];
        limited(r[s], K - 1, prev[s], c);
    }
    for (T_INT k = K - 2; k >= 0; k--)
        for (int s = 0; s < S; s++)
        {
            prev[s] = b * prev[s] + a * r[s].pfF[k];
            r[s].pfF[k] = prev[s];
            limited(r[s], k, prev[s], c);
        }
}

// Signals smoothed in lockstep at most.
const int kLockstep = 4;

}  // namespace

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
    tFrameConstants c;
    c.fBeta = TovixAlgCoreFieldLoad(&psSmoothing->fBetaTime);
    c.fFactor = TovixAlgCoreFieldLoad(&psSmoothing->fIncdecFactor);
    c.fInvFactor = 1.0f / c.fFactor;
    c.bFrequency = TovixAlgCoreFieldLoad(&psSmoothing->bFrequencyActive);
    c.bFrequencyVariable = TovixAlgCoreFieldLoad(&psSmoothing->bFrequencyVariableActive);
    c.bIncdec = TovixAlgCoreFieldLoad(&psSmoothing->bIncdecActive);
    c.fBetaFixed = TovixAlgCoreFieldLoad(&psSmoothing->fBetaFreqFixed);
    c.fBetaLower = TovixAlgCoreFieldLoad(&psSmoothing->fBetaFreqVariableLower);
    c.fBetaUpper = TovixAlgCoreFieldLoad(&psSmoothing->fBetaFreqVariableUpper);
    for (T_INT s0 = 0; s0 < psGroup->iNumSignals; s0 += kLockstep)
    {
        const T_INT S = psGroup->iNumSignals - s0 < kLockstep ? psGroup->iNumSignals - s0 : kLockstep;
        tSignalRows rows[kLockstep];
        for (T_INT s = 0; s < S; s++)
            rows[s] = tSignalRows{ppcInput[s0 + s], psGroup->ppfSmoothedTime[s0 + s], psGroup->ppfSmoothedFreq[s0 + s],
                                  psGroup->ppfSmoothedIncdec[s0 + s], ppfOutput[s0 + s]};
        switch (S)
        {
        case 1: smoothSignals<1>(rows, K, c); break;
        case 2: smoothSignals<2>(rows, K, c); break;
        case 3: smoothSignals<3>(rows, K, c); break;
        default: smoothSignals<4>(rows, K, c); break;
        }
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
