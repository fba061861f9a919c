#include "core/common/snrest.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/common/filterbank_analysis.h"
#include "core/common/smoothing.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSnrest tSnrest;
typedef tTovixAlgCoreCommonSnrestCalc tCalc;

const char* const kTypeNames[] = {"InputSpectra", "InputTimeSignals"};

// An unknown text keeps the type it had (-1: the reader leaves the field).
int parseType(void* pvField, const char* pcText)
{
    for (int i = 0; i < 2; i++)
        if (std::strcmp(pcText, kTypeNames[i]) == 0)
        {
            *static_cast<T_INT*>(pvField) = i;
            return 0;
        }
    return -1;
}

void formatType(const void* pvField, char* pcText, int iSize)
{
    std::snprintf(pcText, static_cast<size_t>(iSize), "%s",
                  TovixAlgCoreCommonSnrestTypeName(*static_cast<const T_INT*>(pvField)));
}

const tTovixAlgCoreParam kParams[] = {
    TOVIX_PARAM_CUSTOM(tSnrest, eSnrEstimationType, "eSnrEstimationType", parseType, formatType)
        .written("eSnr Estimation Type")
        .byDefault(TOVIX_SNREST_INPUT_TIME_SIGNALS)
        .range(0, 1)
        .bare(),
    TOVIX_PARAM(tSnrest, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tSnrest, bAnaFBEnabled, "bAnaFBEnabled").byDefault(1).written("bAnaFB Enabled"),
    TOVIX_PARAM(tSnrest, bNoiseEstEnabled, "bNoiseEstEnabled").byDefault(1).written("bNoiseEst Enabled"),
    TOVIX_PARAM(tSnrest, bSnrCalcEnabled, "bSnrCalcEnabled").byDefault(1).written("bSnrCalc Enabled"),
    TOVIX_PARAM(tSnrest, iFftOrder, "iFftOrder").byDefault(1024).range(2, 65536).shape().written("iFft Order"),
};
const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("SNR estimation", kParams);
const tTovixAlgCoreParamTable* const kTables[] = {&kTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSnrest, ppcAnaFbOutput, 2 * ps->iNumChannels, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tSnrest, ppfAnaFbInput, 2 * ps->iNumChannels, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSnrest, "Snrest", "SNR estimation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

const tTovixAlgCoreParam kCalcParams[] = {
    TOVIX_PARAM(tCalc, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tCalc, fSpeechActivityThresholddB, "fSpeechActivityThresholddB")
        .byDefault(-100.0)
        .unit("dB")
        .written("fSpeech Activity ThresholddB"),
};
const tTovixAlgCoreParamTable kCalcTable = TOVIX_PARAM_TABLE("SNR calculation", kCalcParams);
const tTovixAlgCoreParamTable* const kCalcTables[] = {&kCalcTable};

const tTovixAlgCoreModuleArray kCalcArrays[] = {
    TOVIX_MODULE_ARRAY(tCalc, ppfSnrEst, ps->iNumChannels, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tCalc, pfSnrEstMean, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tCalc, ppfNoiseSmoothedMag, ps->iNumChannels, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tCalc, ppfSpeechSmoothedMag, ps->iNumChannels, ps->iNumBins),
};
const tTovixAlgCoreModuleType kCalcType =
    TOVIX_MODULE_TYPE(tCalc, "SnrestCalc", "SNR calculation", TOVIX_MODULE_PROFILER_ALWAYS, kCalcArrays,
                      TOVIX_MODULE_COUNT(kCalcArrays), kCalcTables, TOVIX_MODULE_COUNT(kCalcTables));

// Smallest smoothed noise magnitude a ratio divides by.
const T_FLOAT kNoiseFloor = 1e-10f;

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSnrestGetType()
{
    return &kType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSnrestCalcGetType()
{
    return &kCalcType;
}

const char* TovixAlgCoreCommonSnrestTypeName(T_INT eType)
{
    return eType == TOVIX_SNREST_INPUT_SPECTRA ? kTypeNames[0] : kTypeNames[1];
}

// ------------------------------------------------------------ calculation

tTovixAlgCoreCommonSnrestCalc* TovixAlgCoreCommonSnrestCalcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                T_INT iFrameshift, T_INT iNumChannels,
                                                                T_FLOAT fSampleRate, T_INT iNumBins,
                                                                const char* pcKeyName)
{
    TovixAlgCoreMessage("Initialization of SNR estimation...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumChannels < 1 || iNumBins < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "SNR calculation: frameshift %d, %d channels and %d bins cannot be used.", iFrameshift,
                             iNumChannels, iNumBins);
        return nullptr;
    }
    tCalc* ps = TovixAlgCoreModuleCreate<tCalc>(&kCalcType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iNumBins = iNumBins;
    const char* pcPrefix = pcKeyName != nullptr ? pcKeyName : "";
    TovixAlgCoreParamTableSetDefaults(&kCalcTable, ps);
    TovixAlgCoreParamTableRead(&kCalcTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    ps->fSpeechActivityThreshold = std::pow(10.0f, ps->fSpeechActivityThresholddB / 20.0f);
    ps->psSmoothing = TovixAlgCoreCommonSmoothingInit(ps->psMemManagement, psConfig, nullptr, nullptr, pcPrefix,
                                                      iFrameshift, fSampleRate, 2, iNumBins);
    if (ps->psSmoothing == nullptr)
    {
        TovixAlgCoreMessage("Initialization of signal smoothing failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreModuleDestroy(&kCalcType, ps);
        return nullptr;
    }
    if (TovixAlgCoreCommonSmoothingAddGroup(ps->psSmoothing, ps->psProfiler, "SpeechSig", "Smoothing - Speech signal", 0,
                                            iNumChannels) != 0 ||
        TovixAlgCoreCommonSmoothingAddGroup(ps->psSmoothing, ps->psProfiler, "NoiseSig", "Smoothing - Noise signal", 1,
                                            iNumChannels) != 0 ||
        TovixAlgCoreModuleAllocArrays(&kCalcType, ps) != 0)
    {
        TovixAlgCoreCommonSnrestCalcFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreCommonSnrestCalcProcess(tTovixAlgCoreCommonSnrestCalc* ps, tTovixAlgCoreComplex** ppcSpeech,
                                         tTovixAlgCoreComplex** ppcNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    TovixAlgCoreCommonSmoothingProcess(ps->psSmoothing, 0, ppcSpeech, ps->ppfSpeechSmoothedMag);
    TovixAlgCoreCommonSmoothingProcess(ps->psSmoothing, 1, ppcNoise, ps->ppfNoiseSmoothedMag);
    const T_FLOAT fThreshold = TovixAlgCoreFieldLoad(&ps->fSpeechActivityThreshold);
    const T_INT K = ps->iNumBins, C = ps->iNumChannels;
    for (T_INT i = 0; i < C; i++)
    {
        const T_FLOAT* __restrict pfS = ps->ppfSpeechSmoothedMag[i];
        const T_FLOAT* __restrict pfN = ps->ppfNoiseSmoothedMag[i];
        T_FLOAT* __restrict pfSnr = ps->ppfSnrEst[i];
        // The ratio is formed in every bin and kept where the speech is
        // active, so the loop has no branch.  A silent noise bin still
        // gives a finite (large) ratio.
        for (T_INT j = 0; j < K; j++)
        {
            const T_FLOAT fNoise = pfN[j] > kNoiseFloor ? pfN[j] : kNoiseFloor;
            const T_FLOAT fRatio = pfS[j] / fNoise;
            pfSnr[j] = pfS[j] > fThreshold ? fRatio : 1.0f;
        }
    }
    // The means: each channel's sum in bin order; up to four channels side
    // by side, so that their sums overlap.
    const T_INT kSide = 4;
    for (T_INT i0 = 0; i0 < C; i0 += kSide)
    {
        const T_INT B = C - i0 < kSide ? C - i0 : kSide;
        T_FLOAT fSum[kSide] = {0.0f, 0.0f, 0.0f, 0.0f};
        T_FLOAT* const* ppfSnr = ps->ppfSnrEst + i0;
        for (T_INT j = 0; j < K; j++)
            for (T_INT b = 0; b < B; b++)
                fSum[b] += ppfSnr[b][j];
        for (T_INT b = 0; b < B; b++)
            ps->pfSnrEstMean[i0 + b] = fSum[b] / static_cast<T_FLOAT>(K);
    }
}

int TovixAlgCoreCommonSnrestCalcReset(tTovixAlgCoreCommonSnrestCalc* ps)
{
    TovixAlgCoreCommonSmoothingReset(ps->psSmoothing);
    return 0;
}

int TovixAlgCoreCommonSnrestCalcFree(tTovixAlgCoreCommonSnrestCalc* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psSmoothing != nullptr)
    {
        TovixAlgCoreCommonSmoothingFree(ps->psSmoothing);
        ps->psSmoothing = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kCalcType, ps);
}

// ------------------------------------------------------------ estimation

tTovixAlgCoreCommonSnrest* TovixAlgCoreCommonSnrestInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                        T_INT iNumChannels, T_FLOAT fSampleRate,
                                                        const char* pcKeyPrefix)
{
    TovixAlgCoreMessage("Initialization of SNR estimation...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumChannels < 1 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "SNR estimation: frameshift %d and %d channels cannot be used.",
                             iFrameshift, iNumChannels);
        return nullptr;
    }
    tSnrest* ps = TovixAlgCoreModuleCreate<tSnrest>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    char pcKey[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%sSnrest", pcKeyPrefix != nullptr ? pcKeyPrefix : "");
    TovixAlgCoreParamTableSetDefaults(&kTable, ps);
    ps->eSnrEstimationType = TOVIX_SNREST_INPUT_TIME_SIGNALS;  // texts have no numeric default
    TovixAlgCoreParamTableRead(&kTable, ps, pcKey, psConfig, iFrameshift, fSampleRate);
    ps->iNumBins = ps->iFftOrder / 2 + 1;
    if (ps->bAnaFBEnabled)
    {
        ps->psAnaFB = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, nullptr, "",
                                                               "AnaFB", nullptr, 0, ps->iFftOrder, iFrameshift,
                                                               fSampleRate, 2 * iNumChannels, 0);
        if (ps->psAnaFB == nullptr)
        {
            TovixAlgCoreCommonSnrestFree(ps);
            return nullptr;
        }
    }
    if (ps->bSnrCalcEnabled)
    {
        ps->psSnrCalc = TovixAlgCoreCommonSnrestCalcInit(ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift,
                                                         iNumChannels, fSampleRate, ps->iNumBins, pcKey);
        if (ps->psSnrCalc == nullptr)
        {
            TovixAlgCoreCommonSnrestFree(ps);
            return nullptr;
        }
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonSnrestFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreCommonSnrestProcess(tTovixAlgCoreCommonSnrest* ps, T_FLOAT** ppfSpeech, T_FLOAT** ppfNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT N = ps->iNumChannels;
    const size_t uRow = sizeof(T_FLOAT) * static_cast<size_t>(ps->iFrameshift);
    if (ps->bAnaFBEnabled && ps->psAnaFB != nullptr && TovixAlgCoreFieldLoad(&ps->psAnaFB->bActive))
    {
        for (T_INT i = 0; i < N; i++)
        {
            std::memcpy(ps->ppfAnaFbInput[i], ppfSpeech[i], uRow);
            std::memcpy(ps->ppfAnaFbInput[N + i], ppfNoise[i], uRow);
        }
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFB, ps->ppfAnaFbInput, ps->ppcAnaFbOutput);
    }
    if (ps->bSnrCalcEnabled && ps->psSnrCalc != nullptr && TovixAlgCoreFieldLoad(&ps->psSnrCalc->bActive))
        TovixAlgCoreCommonSnrestCalcProcess(ps->psSnrCalc, ps->ppcAnaFbOutput, ps->ppcAnaFbOutput + N);
}

int TovixAlgCoreCommonSnrestReset(tTovixAlgCoreCommonSnrest* ps)
{
    if (ps->bAnaFBEnabled && ps->psAnaFB != nullptr)
    {
        const int iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFB);
        if (iResult != 0)
            return iResult;
    }
    if (ps->bSnrCalcEnabled && ps->psSnrCalc != nullptr)
        TovixAlgCoreCommonSnrestCalcReset(ps->psSnrCalc);
    return 0;
}

int TovixAlgCoreCommonSnrestFree(tTovixAlgCoreCommonSnrest* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArray(&kType, ps, "ppcAnaFbOutput");
    TovixAlgCoreModuleFreeArray(&kType, ps, "ppfAnaFbInput");
    if (ps->psAnaFB != nullptr)
    {
        TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnaFB);
        ps->psAnaFB = nullptr;
    }
    if (ps->psSnrCalc != nullptr)
    {
        TovixAlgCoreCommonSnrestCalcFree(ps->psSnrCalc);
        ps->psSnrCalc = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
