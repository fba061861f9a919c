#include "core/medsigpro/neuro/nerve_analysis.h"

#include "core/medsigpro/neuro/nerve_analysis_ini.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreNeuroNerveAnalysis tNerve;
typedef tTovixAlgCoreNeuroNerveAnalysisSignalgeneration tSiggen;
typedef tTovixAlgCoreNeuroNerveAnalysisPlaceholder tPlaceholder;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNerve, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tNerve, bNeuroPrepro, "bNeuroPrepro").byDefault(0),
    TOVIX_PARAM(tNerve, bNeuroAverage, "bNeuroAverage").byDefault(0),
    TOVIX_PARAM(tNerve, bNeuroFilterbank, "bNeuroFilterbank").byDefault(0),
    TOVIX_PARAM(tNerve, bNeuroNerveconsp, "bNeuroNerveconsp").byDefault(0),
    TOVIX_PARAM(tNerve, bNeuroNerveloca, "bNeuroNerveloca").byDefault(0),
    TOVIX_PARAM(tNerve, bNeuroSiggen, "bNeuroSiggen").byDefault(0),
    TOVIX_PARAM(tNerve, iNumSiggenOut, "iNumSiggenOut").byDefault(1).range(1, 64).flags(TOVIX_PARAM_SHAPE),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Nerve analysis switches", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tNerve, ppfEngPreproIn, TovixAlgCoreAtLeastOne(ps->iNumEngChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNerve, ppfMngPreproIn, TovixAlgCoreAtLeastOne(ps->iNumMngChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNerve, ppfMedPreproToAveraging, TovixAlgCoreAtLeastOne(ps->iNumNerveChannels),
                       ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNerve, ppfSiggenOut, ps->iNumSiggenOut, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNerve, ppfMedAveragingToNSC, TovixAlgCoreAtLeastOne(ps->iNumNerveChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tNerve, "Nerv_ana.", "Nerv_analysis", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

const tTovixAlgCoreParam kSiggenSettings[] = {
    TOVIX_PARAM(tSiggen, bActive, "Siggen.bActive").byDefault(0),
    TOVIX_PARAM(tSiggen, bNeuroSiggen, "bNeuroSiggen").byDefault(0),
};
const tTovixAlgCoreParamTable kSiggenTable = TOVIX_PARAM_TABLE("Nerve signal generation", kSiggenSettings);
const tTovixAlgCoreParamTable* const kSiggenTables[] = {&kSiggenTable};
const tTovixAlgCoreModuleType kSiggenType =
    TOVIX_MODULE_TYPE(tSiggen, "Siggen.", "Signalgenerator", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kSiggenTables,
                      TOVIX_MODULE_COUNT(kSiggenTables));

// Both placeholders; the filterbank's node takes its own key.
const tTovixAlgCoreModuleType kPlaceholderType = TOVIX_MODULE_TYPE(
    tPlaceholder, "Nerveloca.", "Nerve Localization", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);

tPlaceholder* createPlaceholder(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iEng, T_INT iMng, const char* pcKey)
{
    tPlaceholder* ps = TovixAlgCoreModuleCreate<tPlaceholder>(&kPlaceholderType, psMemParent, psProfilerParent,
                                                              iFrameshift, fSampleRate, pcKey, nullptr);
    if (ps == nullptr)
        return nullptr;
    ps->iNumEngChannels = iEng;
    ps->iNumMngChannels = iMng;
    ps->bActive = 1;
    return ps;
}

// Logs a child's init: success at level 0, failure at level 3.  0 or -1.
int childResult(const void* pvChild, const char* pcName)
{
    if (pvChild == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Neuro %s initialization failed!", pcName);
        return -1;
    }
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "Neuro %s initialization successful.", pcName);
    return 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroNerveAnalysisGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisSettings()
{
    return &kSettingsTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisSignalgenerationSettings()
{
    return &kSiggenTable;
}

// ------------------------------------------------------------ placeholders

tTovixAlgCoreNeuroNerveAnalysisPlaceholder* TovixAlgCoreNeuroNerveAnalysisFilterbankInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumEngChannels, T_INT iNumMngChannels)
{
    TovixAlgCoreMessage("Initialization of the Nerve analysis filterbank module...", TOVIX_MESSAGE_DEBUG);
    return createPlaceholder(psMemParent, psProfilerParent, iFrameshift, fSampleRate, iNumEngChannels,
                             iNumMngChannels, "Filterbank.");
}

tTovixAlgCoreNeuroNerveAnalysisPlaceholder* TovixAlgCoreNeuroNerveAnalysisLocalizationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumEngChannels, T_INT iNumMngChannels)
{
    TovixAlgCoreMessage("Initialization of the Nerve analysis Nerve localization module...", TOVIX_MESSAGE_DEBUG);
    return createPlaceholder(psMemParent, psProfilerParent, iFrameshift, fSampleRate, iNumEngChannels,
                             iNumMngChannels, nullptr);
}

int TovixAlgCoreNeuroNerveAnalysisPlaceholderFree(tTovixAlgCoreNeuroNerveAnalysisPlaceholder* ps)
{
    return TovixAlgCoreModuleDestroy(&kPlaceholderType, ps);
}

// ------------------------------------------------------------ signal generation

tTovixAlgCoreNeuroNerveAnalysisSignalgeneration* TovixAlgCoreNeuroNerveAnalysisSignalgenerationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const char* pcParentKey)
{
    TovixAlgCoreMessage("Initialization of the Nerve analysis signal generator module...", TOVIX_MESSAGE_DEBUG);
    tSiggen* ps = TovixAlgCoreModuleCreate<tSiggen>(&kSiggenType, psMemParent, psProfilerParent, iFrameshift,
                                                    fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = 1;
    TovixAlgCoreParamTableSetDefaults(&kSiggenTable, ps, iFrameshift, fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixNerveAnalysisIniFile);
    TovixAlgCoreParamTableRead(&kSiggenTable, ps, "", psList, iFrameshift, fSampleRate);
    if (ps->bNeuroSiggen)
    {
        char pcKey[256];
        TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%sTriggen", pcParentKey != nullptr ? pcParentKey : "");
        ps->psTriggerGenerator = TovixAlgCoreCommonSiggenTriggenInit(ps->psMemManagement, ps->psProfiler, psList,
                                                                     pcKey, pcKey, iFrameshift, fSampleRate, 1);
        if (ps->psTriggerGenerator == nullptr)
        {
            TovixAlgCoreMessage("Triggergeneration (ME) inititialization failed!", TOVIX_MESSAGE_ERROR);
            ps->bNeuroSiggen = 0;
        }
        else
        {
            TovixAlgCoreMessage("Triggergeneration (ME) inititialization successful.", TOVIX_MESSAGE_DEBUG);
        }
    }
    TovixAlgCoreConfigFree(psList);
    return ps;
}

void TovixAlgCoreNeuroNerveAnalysisSignalgenerationProcess(tTovixAlgCoreNeuroNerveAnalysisSignalgeneration* ps,
                                                           T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->bNeuroSiggen && TovixAlgCoreFieldLoad(&ps->psTriggerGenerator->bActive))
        TovixAlgCoreCommonSiggenTriggenProcess(ps->psTriggerGenerator, ppfOut);
}

int TovixAlgCoreNeuroNerveAnalysisSignalgenerationReset(tTovixAlgCoreNeuroNerveAnalysisSignalgeneration* ps)
{
    if (ps->bNeuroSiggen && ps->psTriggerGenerator != nullptr)
        return TovixAlgCoreCommonSiggenTriggenReset(ps->psTriggerGenerator);
    return 0;
}

int TovixAlgCoreNeuroNerveAnalysisSignalgenerationFree(tTovixAlgCoreNeuroNerveAnalysisSignalgeneration* ps)
{
    if (ps == nullptr)
        return 0;
    const int iResult = TovixAlgCoreCommonSiggenTriggenFree(ps->psTriggerGenerator);
    ps->psTriggerGenerator = nullptr;
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kSiggenType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kSiggenType, ps);
}

// ------------------------------------------------------------ nerve analysis

tTovixAlgCoreNeuroNerveAnalysis* TovixAlgCoreNeuroNerveAnalysisInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                    T_INT iNumEngChannels, T_INT iNumMngChannels,
                                                                    T_INT iNumMedOut)
{
    if (iFrameshift < 1 || iNumEngChannels < 0 || iNumMngChannels < 0 || iNumMedOut < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tNerve* ps = TovixAlgCoreModuleCreate<tNerve>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->fSampleRate = fSampleRate;
    ps->iFrameshift = iFrameshift;
    ps->iNumEngChannels = iNumEngChannels;
    ps->iNumMngChannels = iNumMngChannels;
    ps->iNumNerveChannels = iNumEngChannels + iNumMngChannels;
    ps->iNumMedOut = iNumMedOut;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixNerveAnalysisIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int E = iNumEngChannels, M = iNumMngChannels;
    int iResult = 0;
    if (ps->iNumNerveChannels < 1)
    {
        TovixAlgCoreMessage("Neuro: Med Input Channels=0, Med Input NerveAnalysis will be disabled!",
                            TOVIX_MESSAGE_WARNING);
        ps->bNeuroAverage = ps->bNeuroFilterbank = ps->bNeuroNerveconsp = ps->bNeuroNerveloca = ps->bNeuroPrepro = 0;
    }
    else
    {
        if (ps->bNeuroPrepro)
        {
            ps->psPreprocessing =
                TovixAlgCoreNeuroNerveAnalysisPreprocessingInit(psMem, psProf, iFrameshift, fSampleRate, E, M);
            iResult = childResult(ps->psPreprocessing, "signal preprocessing");
            if (iResult == 0)
                ps->psPreprocessing->bActive = 1;
        }
        if (iResult == 0 && ps->bNeuroFilterbank)
        {
            ps->psFilterbank =
                TovixAlgCoreNeuroNerveAnalysisFilterbankInit(psMem, psProf, iFrameshift, fSampleRate, E, M);
            iResult = childResult(ps->psFilterbank, "Filterbank");
        }
        if (iResult == 0 && ps->bNeuroNerveconsp)
        {
            ps->psNerveconductionspeed =
                TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedInit(psMem, psProf, iFrameshift, fSampleRate, E, M);
            iResult = childResult(ps->psNerveconductionspeed, "Nerve cond. speed est.");
            if (iResult == 0)
                ps->psNerveconductionspeed->bActive = 1;
        }
        if (iResult == 0 && ps->bNeuroNerveloca)
        {
            ps->psLocalization =
                TovixAlgCoreNeuroNerveAnalysisLocalizationInit(psMem, psProf, iFrameshift, fSampleRate, E, M);
            iResult = childResult(ps->psLocalization, "Nerve localization");
        }
        if (iResult == 0 && ps->bNeuroAverage)
        {
            ps->psAveraging =
                TovixAlgCoreNeuroNerveAnalysisAveragingInit(psMem, psProf, iFrameshift, fSampleRate, E, M);
            iResult = childResult(ps->psAveraging, "Average");
            if (iResult == 0)
                ps->psAveraging->bActive = 1;
        }
    }
    if (iNumMedOut < 1 && ps->iNumNerveChannels < 1)
    {
        TovixAlgCoreMessage(
            "Neuro: Med Input and Output Channels=0, Med Input and Output NerveAnalysis will be disabled!",
            TOVIX_MESSAGE_WARNING);
        ps->bNeuroSiggen = 0;
    }
    else if (iResult == 0 && ps->bNeuroSiggen)
    {
        ps->psSignalgeneration = TovixAlgCoreNeuroNerveAnalysisSignalgenerationInit(
            psMem, psProf, iFrameshift, fSampleRate, TovixAlgCoreMemmanGetModuleKey(psMem));
        iResult = childResult(ps->psSignalgeneration, "Signal generation");
        if (iResult == 0)
        {
            ps->psSignalgeneration->bActive = 1;
            // The averaging watches the pulses of this generator at its height.
            if (ps->psAveraging != nullptr && ps->psSignalgeneration->psTriggerGenerator != nullptr)
                ps->psAveraging->pfTriggerAmplitude = &ps->psSignalgeneration->psTriggerGenerator->fAmplitude;
        }
    }
    if (iResult == 0 && TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        iResult = -1;
    if (iResult != 0)
    {
        TovixAlgCoreNeuroNerveAnalysisFree(ps);
        return nullptr;
    }
    ps->ppfEngPreproToAveraging = ps->ppfMedPreproToAveraging;
    ps->ppfMngPreproToAveraging = ps->ppfMedPreproToAveraging + E;
    ps->ppfEngAveragingToNSC = ps->ppfMedAveragingToNSC;
    ps->ppfMngAveragingToNSC = ps->ppfMedAveragingToNSC + E;
    return ps;
}

void TovixAlgCoreNeuroNerveAnalysisProcess(tTovixAlgCoreNeuroNerveAnalysis* ps, T_FLOAT** ppfIn, T_FLOAT** ppfMedOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int E = ps->iNumEngChannels;
    const int M = ps->iNumMngChannels;
    const int C = ps->iNumNerveChannels;
    if (C > 0)
    {
        TovixPalCopy2DFloat(ppfIn, ps->ppfEngPreproIn, E, F);
        TovixPalCopy2DFloat(ppfIn + E, ps->ppfMngPreproIn, M, F);
        if (ps->bNeuroPrepro && TovixAlgCoreFieldLoad(&ps->psPreprocessing->bActive))
            TovixAlgCoreNeuroNerveAnalysisPreprocessingProcess(ps->psPreprocessing, ps->ppfEngPreproIn,
                                                               ps->ppfMngPreproIn, ps->ppfMedPreproToAveraging);
        else
            TovixPalCopy2DFloat(ppfIn, ps->ppfMedPreproToAveraging, C, F);
    }
    if (ps->bNeuroSiggen && TovixAlgCoreFieldLoad(&ps->psSignalgeneration->bActive))
        TovixAlgCoreNeuroNerveAnalysisSignalgenerationProcess(ps->psSignalgeneration, ps->ppfSiggenOut);
    const int iCopied = ps->iNumMedOut < ps->iNumSiggenOut ? ps->iNumMedOut : ps->iNumSiggenOut;
    TovixPalCopy2DFloat(ps->ppfSiggenOut, ppfMedOut, iCopied, F);
    if (ps->iNumMedOut > iCopied)
        TovixPalSet2DFloatToZero(ppfMedOut + iCopied, ps->iNumMedOut - iCopied, F);
    if (C > 0)
    {
        if (ps->bNeuroAverage && TovixAlgCoreFieldLoad(&ps->psAveraging->bActive))
            TovixAlgCoreNeuroNerveAnalysisAveragingProcess(ps->psAveraging, ps->ppfMedPreproToAveraging,
                                                           ps->ppfMedAveragingToNSC, ps->ppfSiggenOut);
        else
            TovixPalCopy2DFloat(ps->ppfMedPreproToAveraging, ps->ppfMedAveragingToNSC, C, F);
        if (ps->bNeuroNerveconsp && TovixAlgCoreFieldLoad(&ps->psNerveconductionspeed->bActive))
            TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedProcess(ps->psNerveconductionspeed,
                                                                      ps->ppfMedAveragingToNSC);
    }
}

int TovixAlgCoreNeuroNerveAnalysisReset(tTovixAlgCoreNeuroNerveAnalysis* ps)
{
    int iResult = 0;
    if (ps->bNeuroAverage && ps->psAveraging != nullptr)
        iResult = TovixAlgCoreNeuroNerveAnalysisAveragingReset(ps->psAveraging);
    if (iResult == 0 && ps->bNeuroNerveconsp && ps->psNerveconductionspeed != nullptr)
        iResult = TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedReset(ps->psNerveconductionspeed);
    if (iResult == 0 && ps->bNeuroPrepro && ps->psPreprocessing != nullptr)
        iResult = TovixAlgCoreNeuroNerveAnalysisPreprocessingReset(ps->psPreprocessing);
    if (iResult == 0 && ps->bNeuroSiggen && ps->psSignalgeneration != nullptr)
        iResult = TovixAlgCoreNeuroNerveAnalysisSignalgenerationReset(ps->psSignalgeneration);
    return iResult;
}

int TovixAlgCoreNeuroNerveAnalysisFree(tTovixAlgCoreNeuroNerveAnalysis* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = TovixAlgCoreNeuroNerveAnalysisAveragingFree(ps->psAveraging);
    ps->psAveraging = nullptr;
    if (iResult == 0)
        iResult = TovixAlgCoreNeuroNerveAnalysisPlaceholderFree(ps->psFilterbank);
    ps->psFilterbank = nullptr;
    if (iResult == 0)
        iResult = TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedFree(ps->psNerveconductionspeed);
    ps->psNerveconductionspeed = nullptr;
    if (iResult == 0)
        iResult = TovixAlgCoreNeuroNerveAnalysisPlaceholderFree(ps->psLocalization);
    ps->psLocalization = nullptr;
    if (iResult == 0)
        iResult = TovixAlgCoreNeuroNerveAnalysisPreprocessingFree(ps->psPreprocessing);
    ps->psPreprocessing = nullptr;
    if (iResult == 0)
        iResult = TovixAlgCoreNeuroNerveAnalysisSignalgenerationFree(ps->psSignalgeneration);
    ps->psSignalgeneration = nullptr;
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
