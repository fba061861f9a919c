#include "core/medsigpro/neuro/tremor_analysis.h"

#include "core/medsigpro/medsigpro_child.h"
#include "core/medsigpro/neuro/tremor_analysis_child.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysis tTremor;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tTremor, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tTremor, bEmgpreprocessingEnabled, "bEmgpreprocessingEnabled").byDefault(0),
    TOVIX_PARAM(tTremor, bAccpreprocessingEnabled, "bAccpreprocessingEnabled").byDefault(0),
    TOVIX_PARAM(tTremor, bSignaltestEnabled, "bSignaltestEnabled").byDefault(0),
    TOVIX_PARAM(tTremor, bFeatureextractionEnabled, "bFeatureextractionEnabled").byDefault(0),
    TOVIX_PARAM(tTremor, bClassificationEnabled, "bClassificationEnabled").byDefault(0),
    TOVIX_PARAM(tTremor, fRecordingTime, "fRecordingTime").byDefault(0.0).min(0.0).unit("s"),
    TOVIX_PARAM(tTremor, fInstructionTime, "fInstructionTime").byDefault(0.0).min(0.0).unit("s"),
    TOVIX_PARAM(tTremor, fCorrectionTime, "fCorrectionTime").byDefault(0.0).min(0.0).unit("s"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Tremor analysis", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tTremor, ppfAccEnh, TovixAlgCoreAtLeastOne(ps->iNumAccChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tTremor, ppfAccOut, TovixAlgCoreAtLeastOne(ps->iNumAccChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tTremor, ppfEmgEnh, TovixAlgCoreAtLeastOne(ps->iNumEmgChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tTremor, ppfEmgOut, TovixAlgCoreAtLeastOne(ps->iNumEmgChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tTremor, piTestOut, TovixAlgCoreAtLeastOne(ps->iNumAccChannels + ps->iNumEmgChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tTremor, "Tremorana", "Tremor analysis", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

const T_FLOAT kCountdownTime = 3.0f;

// The sequence as the processing thread keeps it; the window reads the
// struct's fields, which are stored whole once per step.
struct tSequence
{
    T_INT iState, iReturn, iCorrection, iPaused, iFrameCount;
    T_FLOAT fTime, fStart;
};

tSequence loadSequence(const tTremor* ps)
{
    return {TovixAlgCoreFieldLoad(&ps->iSequenceState), TovixAlgCoreFieldLoad(&ps->iReturnState),
            TovixAlgCoreFieldLoad(&ps->iCorrectionRequest), TovixAlgCoreFieldLoad(&ps->iPaused),
            TovixAlgCoreFieldLoad(&ps->iFrameCount), TovixAlgCoreFieldLoad(&ps->fSequenceTime),
            TovixAlgCoreFieldLoad(&ps->fStateStartTime)};
}

void storeSequence(tTremor* ps, const tSequence& s)
{
    TovixAlgCoreFieldStore(&ps->iSequenceState, s.iState);
    TovixAlgCoreFieldStore(&ps->iReturnState, s.iReturn);
    TovixAlgCoreFieldStore(&ps->iCorrectionRequest, s.iCorrection);
    TovixAlgCoreFieldStore(&ps->iPaused, s.iPaused);
    TovixAlgCoreFieldStore(&ps->iFrameCount, s.iFrameCount);
    TovixAlgCoreFieldStore(&ps->fSequenceTime, s.fTime);
    TovixAlgCoreFieldStore(&ps->fStateStartTime, s.fStart);
}

// Enters state iNext, timed from now (all but 6 -> 10 and 10 -> 0).
void enter(tSequence* s, T_INT iNext)
{
    s->iState = iNext;
    s->fStart = s->fTime;
}

void step(const tTremor* ps, tSequence* s)
{
    const T_FLOAT fElapsed = s->fTime - s->fStart;
    switch (s->iState)
    {
    case 0:
        s->iReturn = 0;
        break;
    case 1:
        if (fElapsed >= ps->fInstructionTime)
        {
            enter(s, 9);
            s->iReturn = 1;
        }
        break;
    case 2:
        if (fElapsed >= ps->fRecordingTime)
        {
            enter(s, 3);
            s->iCorrection = 1;
        }
        break;
    case 3:
    case 5:
        if (fElapsed >= ps->fInstructionTime)
        {
            const T_INT iReturn = s->iState;
            if (s->iCorrection == 1 || s->iCorrection == 2)
                enter(s, s->iCorrection == 1 ? 7 : 8);
            s->iReturn = iReturn;
        }
        break;
    case 4:
        if (fElapsed >= ps->fRecordingTime)
        {
            enter(s, 5);
            s->iCorrection = 2;
        }
        break;
    case 6:
        if (fElapsed >= ps->fRecordingTime)
            s->iState = 10;
        break;
    case 7:
    case 8:
        if (fElapsed >= ps->fCorrectionTime)
            enter(s, 9);
        break;
    case 9:
        if (fElapsed >= kCountdownTime)
            enter(s, s->iReturn + 1);
        break;
    case 10:
        s->iState = 0;
        break;
    default:
        break;
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisGetType()
{
    return &kType;
}

T_BOOL TovixAlgCoreNeuroTremorNodeActive(tTovixAlgCoreMemManagement* psMem)
{
    T_BOOL bActive = 1;
    const tTremor sProbe{};
    const tTovixAlgCoreParam* psEntry =
        TovixAlgCoreParamFindElement(&kSettingsTable, &sProbe, &sProbe.bActive, nullptr, nullptr);
    const char* pcNode = TovixAlgCoreMemmanGetModuleKey(psMem);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixTremorAnalysisIniFile);
    if (psEntry != nullptr && pcNode != nullptr && psList != nullptr)
        TovixAlgCoreConfigGetBool(pcNode, psEntry->pcKey, &bActive, psList);
    TovixAlgCoreConfigFree(psList);
    return bActive;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroTremorAnalysisSettings()
{
    return &kSettingsTable;
}

tTovixAlgCoreNeuroTremorAnalysis* TovixAlgCoreNeuroTremorAnalysisInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                      T_INT iNumAccChannels, T_INT iNumEmgChannels)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumAccChannels < 0 || iNumAccChannels > kTovixTremorMaxChannels ||
        iNumEmgChannels < 0 || iNumEmgChannels > kTovixTremorMaxChannels)
        return nullptr;
    TovixAlgCoreMessage(kTovixTremorAnalysisInitMessage, TOVIX_MESSAGE_DEBUG);
    tTremor* ps = TovixAlgCoreModuleCreate<tTremor>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumAccChannels = iNumAccChannels;
    ps->iNumEmgChannels = iNumEmgChannels;
    ps->iCorrectionRequest = 1;
    ps->bShareSpectra = 1;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixTremorAnalysisIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);

    bool bMade = true;
    if (ps->bEmgpreprocessingEnabled)
        bMade = TovixAlgCoreNeuroTremorChildMade(ps->psEmgpreprocessing = TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingInit(
                              ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, iNumEmgChannels),
                          "EMG preprocessing");
    if (bMade && ps->bAccpreprocessingEnabled)
        bMade = TovixAlgCoreNeuroTremorChildMade(ps->psAccpreprocessing = TovixAlgCoreNeuroTremorAnalysisAccpreprocessingInit(
                              ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, iNumAccChannels),
                          "ACC preprocessing");
    if (bMade && ps->bSignaltestEnabled)
        bMade = TovixAlgCoreNeuroTremorChildMade(ps->psSignaltest = TovixAlgCoreNeuroTremorAnalysisSignaltestInit(
                              ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, iNumAccChannels,
                              iNumEmgChannels),
                          "Signal test");
    if (bMade && ps->bFeatureextractionEnabled)
        bMade = TovixAlgCoreNeuroTremorChildMade(ps->psFeatureextraction = TovixAlgCoreNeuroTremorAnalysisFeatureextractionInit(
                              ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, iNumAccChannels,
                              iNumEmgChannels),
                          "Feature extraction");
    if (bMade && ps->bClassificationEnabled)
        bMade = TovixAlgCoreNeuroTremorChildMade(ps->psClassification = TovixAlgCoreNeuroTremorAnalysisClassificationInit(
                              ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate, iNumAccChannels,
                              iNumEmgChannels),
                          "Classification");
    if (!bMade || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreNeuroTremorAnalysisFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreNeuroTremorAnalysisRequest(tTovixAlgCoreNeuroTremorAnalysis* ps, T_INT iRequest)
{
    // A stop or pause cancels a start still pending before it, so that the
    // frame serves the window's last word (it serves stop, pause, start).
    const T_INT iCancel = (iRequest & (TOVIX_TREMOR_REQUEST_STOP | TOVIX_TREMOR_REQUEST_PAUSE)) != 0
                              ? TOVIX_TREMOR_REQUEST_START
                              : 0;
    T_INT iOld = TovixAlgCoreFlagLoad(&ps->iRequests);
    while (!TovixAlgCoreFlagClaim(&ps->iRequests, iOld, (iOld & ~iCancel) | iRequest))
        iOld = TovixAlgCoreFlagLoad(&ps->iRequests);
}

void TovixAlgCoreNeuroTremorAnalysisServeRequests(tTovixAlgCoreNeuroTremorAnalysis* ps)
{
    T_INT iRequests = TovixAlgCoreFlagLoad(&ps->iRequests);
    if (iRequests == 0)
        return;
    while (!TovixAlgCoreFlagClaim(&ps->iRequests, iRequests, 0))
        iRequests = TovixAlgCoreFlagLoad(&ps->iRequests);
    tSequence s = loadSequence(ps);
    if (iRequests & TOVIX_TREMOR_REQUEST_STOP)
    {
        s = tSequence{0, 0, 1, s.iPaused, 0, 0.0f, 0.0f};
        TovixAlgCoreFieldStore(&ps->iStopped, 1);
    }
    if (iRequests & TOVIX_TREMOR_REQUEST_PAUSE)
    {
        // Back to the instruction of the interrupted posture.
        s.iPaused = 1;
        switch (s.iState)
        {
        case 0:
        case 1:
        case 2:
            s.iState = 1;
            break;
        case 4:
            s.iState = 3;
            break;
        case 6:
            s.iState = 5;
            break;
        case 7:
        case 8:
        case 9:
            s.iState = s.iReturn;
            break;
        case 10:
            s.iState = 0;
            break;
        default:
            break;
        }
    }
    if (iRequests & TOVIX_TREMOR_REQUEST_START)
    {
        TovixAlgCoreFieldStore(&ps->iStopped, 0);
        s.iPaused = 0;
        s.fStart = s.fTime;
    }
    storeSequence(ps, s);
}

void TovixAlgCoreNeuroTremorAnalysisUpdateSequence(tTovixAlgCoreNeuroTremorAnalysis* ps)
{
    tSequence s = loadSequence(ps);
    if (s.iPaused == 0)
        step(ps, &s);
    storeSequence(ps, s);
}

void TovixAlgCoreNeuroTremorAnalysisProcess(tTovixAlgCoreNeuroTremorAnalysis* ps, T_FLOAT** ppfAcc, T_FLOAT** ppfEmg)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int A = ps->iNumAccChannels, E = ps->iNumEmgChannels, F = ps->iFrameshift;
    TovixAlgCoreNeuroTremorAnalysisServeRequests(ps);
    TovixPalCopy2DFloat(ppfAcc, ps->ppfAccEnh, A, F);
    TovixPalCopy2DFloat(ppfEmg, ps->ppfEmgEnh, E, F);

    if (!TovixAlgCoreFieldLoad(&ps->iStopped))
    {
        tSequence s = loadSequence(ps);
        s.iFrameCount++;
        s.fTime = (1.0f / ps->fSampleRate) * static_cast<T_FLOAT>(F) * static_cast<T_FLOAT>(s.iFrameCount);
        if (s.iFrameCount == 1)
            s.iState = 1;
        storeSequence(ps, s);
        TovixAlgCoreNeuroTremorAnalysisUpdateSequence(ps);
    }

    if (TovixMedsigproChildRuns(&ps->bEmgpreprocessingEnabled, ps->psEmgpreprocessing))
        TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingProcess(ps->psEmgpreprocessing, ppfEmg, ps->ppfEmgEnh);
    if (TovixMedsigproChildRuns(&ps->bAccpreprocessingEnabled, ps->psAccpreprocessing))
        TovixAlgCoreNeuroTremorAnalysisAccpreprocessingProcess(ps->psAccpreprocessing, ppfAcc, ps->ppfAccEnh);
    bool bPowerRan = false;
    if (TovixMedsigproChildRuns(&ps->bSignaltestEnabled, ps->psSignaltest))
    {
        TovixAlgCoreNeuroTremorAnalysisSignaltestProcess(ps->psSignaltest, ps->ppfAccEnh, ps->ppfEmgEnh,
                                                         ps->piTestOut);
        bPowerRan = TovixMedsigproChildRuns(&ps->psSignaltest->bPowertestEnabled, ps->psSignaltest->psPowertest);
    }
    if (TovixMedsigproChildRuns(&ps->bFeatureextractionEnabled, ps->psFeatureextraction))
    {
        const tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* psPower =
            bPowerRan ? ps->psSignaltest->psPowertest : nullptr;
        if (psPower != nullptr && TovixAlgCoreFieldLoad(&ps->bShareSpectra) &&
            psPower->iFftOrder == ps->psFeatureextraction->iFftOrder)
        {
            TovixAlgCoreNeuroTremorAnalysisFeatureextractionProcessSpectra(
                ps->psFeatureextraction, psPower->ppfInputPsdAcc, psPower->ppfInputPsdEmg);
            ps->iSharedSpectraFrames++;
        }
        else
        {
            TovixAlgCoreNeuroTremorAnalysisFeatureextractionProcess(ps->psFeatureextraction, ps->ppfAccEnh,
                                                                    ps->ppfEmgEnh);
        }
    }
    if (TovixMedsigproChildRuns(&ps->bClassificationEnabled, ps->psClassification))
        TovixAlgCoreNeuroTremorAnalysisClassificationProcess(ps->psClassification, ps->ppfAccOut, ps->ppfEmgOut);
}

int TovixAlgCoreNeuroTremorAnalysisReset(tTovixAlgCoreNeuroTremorAnalysis* ps)
{
    if (ps->bEmgpreprocessingEnabled && ps->psEmgpreprocessing != nullptr)
    {
        const int iResult = TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingReset(ps->psEmgpreprocessing);
        if (iResult != 0)
            return iResult;
    }
    if (ps->bSignaltestEnabled && ps->psSignaltest != nullptr)
        return TovixAlgCoreNeuroTremorAnalysisSignaltestReset(ps->psSignaltest);
    return 0;
}

int TovixAlgCoreNeuroTremorAnalysisFree(tTovixAlgCoreNeuroTremorAnalysis* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psEmgpreprocessing, TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree);
    TovixMedsigproFreeChild(&iResult, &ps->psAccpreprocessing, TovixAlgCoreNeuroTremorAnalysisAccpreprocessingFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSignaltest, TovixAlgCoreNeuroTremorAnalysisSignaltestFree);
    TovixMedsigproFreeChild(&iResult, &ps->psFeatureextraction, TovixAlgCoreNeuroTremorAnalysisFeatureextractionFree);
    TovixMedsigproFreeChild(&iResult, &ps->psClassification, TovixAlgCoreNeuroTremorAnalysisClassificationFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
