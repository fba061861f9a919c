#include "core/syseval/comsys.h"

#include "core/common/siggen.h"
#include "core/measrec/measrec_rec.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

#include <cmath>
#include <cstring>

const char* const kTovixComsysRequestActivate = "Tovix.Connections.ANSWERMA.Activate";
const char* const kTovixComsysRequestDeactivate = "Tovix.Connections.ANSWERMA.Deactivate";
const char* const kTovixComsysRequestPickUp = "Tovix.Connections.ANSWERMA.PickUp";
const char* const kTovixComsysRequestHangUp = "Tovix.Connections.ANSWERMA.HangUp";
const char* const kTovixComsysRequestRefresh = "Tovix.Algcore.Syseval.Comsys";

namespace
{

typedef tTovixAlgCoreSysevalComsys tComsys;
typedef tTovixAlgCoreSysevalComsysPlay tPlay;
typedef tTovixAlgCoreSysevalComsysRec tRec;

const tTovixAlgCoreParam kComsysKeys[] = {
    TOVIX_PARAM(tComsys, bActive, "bComsysEvalActive").byDefault(1),
    TOVIX_PARAM(tComsys, bAnswermaActive, "bAnswermaActive").byDefault(1),
    TOVIX_PARAM(tComsys, bPickupActive, "bPickupActive").byDefault(1),
    TOVIX_PARAM(tComsys, iHangup, "iHangup").byDefault(5),
    TOVIX_PARAM(tComsys, bDtmfEnabled, "bDtmfEnabled").byDefault(1),
    TOVIX_PARAM(tComsys, bRecEnabled, "bRecEnabled").byDefault(1),
    TOVIX_PARAM(tComsys, bPlayEnabled, "bPlayEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kComsysTable = TOVIX_PARAM_TABLE("Communication system evaluation", kComsysKeys);
const tTovixAlgCoreParamTable* const kComsysTables[] = {&kComsysTable};
const tTovixAlgCoreModuleArray kComsysArrays[] = {
    TOVIX_MODULE_ARRAY(tComsys, ppfIn, ps->iNumChannelsIn, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tComsys, piDtmfOut, 1),
    TOVIX_MODULE_ARRAY(tComsys, ppfOut, 1, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tComsys, pfPlayOut, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tComsys, pfRecOut, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kComsysType =
    TOVIX_MODULE_TYPE(tComsys, "Comsyseval", "Communication system evaluation", TOVIX_MODULE_PROFILER_ALWAYS,
                      kComsysArrays, TOVIX_MODULE_COUNT(kComsysArrays), kComsysTables,
                      TOVIX_MODULE_COUNT(kComsysTables));

const tTovixAlgCoreParam kPlayKeys[] = {
    TOVIX_PARAM(tPlay, iPlayStart, "iPlayStart").byDefault(5),
    TOVIX_PARAM(tPlay, iPlayStop, "iPlayStop").byDefault(4),
};
const tTovixAlgCoreParamTable kPlayTable = TOVIX_PARAM_TABLE("Comsys Playback", kPlayKeys);
const tTovixAlgCoreParamTable* const kPlayTables[] = {&kPlayTable};
const tTovixAlgCoreModuleArray kPlayArrays[] = {
    TOVIX_MODULE_ARRAY(tPlay, piSteering, 1),
};
const tTovixAlgCoreModuleType kPlayType =
    TOVIX_MODULE_TYPE(tPlay, "Comsys Play", "Comsys Playback", TOVIX_MODULE_PROFILER_ALWAYS, kPlayArrays,
                      TOVIX_MODULE_COUNT(kPlayArrays), kPlayTables, TOVIX_MODULE_COUNT(kPlayTables));

const tTovixAlgCoreParam kRecKeys[] = {
    TOVIX_PARAM(tRec, iRecStart, "iRecStart").byDefault(8),
    TOVIX_PARAM(tRec, iRecStop, "iRecStop").byDefault(9),
    TOVIX_PARAM(tRec, iMaxRecLength, "iMaxRecLength").byDefault(100).min(0).unit("s"),
};
const tTovixAlgCoreParamTable kRecTable = TOVIX_PARAM_TABLE("Comsys Recording", kRecKeys);
const tTovixAlgCoreParamTable* const kRecTables[] = {&kRecTable};
const tTovixAlgCoreModuleArray kRecArrays[] = {
    TOVIX_MODULE_ARRAY(tRec, piSteering, 1),
};
const tTovixAlgCoreModuleType kRecType =
    TOVIX_MODULE_TYPE(tRec, "Comsys Rec", "Comsys Recording", TOVIX_MODULE_PROFILER_ALWAYS, kRecArrays,
                      TOVIX_MODULE_COUNT(kRecArrays), kRecTables, TOVIX_MODULE_COUNT(kRecTables));

// A sub-module with its keys read and its arrays allocated, switched off
// until the call starts; null on failure (freed by pfFree).
template <typename T>
T* createSubModule(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psTable,
                   tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                   const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, int (*pfFree)(T*))
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    TovixAlgCoreParamTableSetDefaults(psTable, ps);
    TovixAlgCoreParamTableRead(psTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(psType, ps) != 0)
    {
        pfFree(ps);
        return nullptr;
    }
    return ps;
}

// Posts a request unless one is pending and younger than the repost time.
void postRequest(tComsys* ps, const char* pcRequest)
{
    if (TovixAlgCoreFieldLoad(&ps->bRequestPending) &&
        ps->iPendingFrames < TovixAlgCoreSysevalComsysRepostFrames(ps->iFrameshift, ps->fSampleRate))
        return;
    TovixAlgCoreFieldStore(&ps->bRequestPending, 1);
    ps->iPendingFrames = 0;
    TovixAlgCoreNotifyGui(pcRequest);
}

void switchSubModules(tComsys* ps, T_BOOL bOn)
{
    if (ps->psDtmf != nullptr)
        TovixAlgCoreFieldStore(&ps->psDtmf->bActive, bOn);
    if (ps->psRec != nullptr)
        TovixAlgCoreFieldStore(&ps->psRec->bActive, bOn);
    if (ps->psPlay != nullptr)
        TovixAlgCoreFieldStore(&ps->psPlay->bActive, bOn);
}

void warnKeyClash(const tComsys* ps)
{
    struct Other
    {
        bool bExists;
        T_INT iKey;
        const char* pcName;
    };
    const Other others[] = {
        {ps->psPlay != nullptr, ps->psPlay ? ps->psPlay->iPlayStart : 0, "iPlayStart"},
        {ps->psPlay != nullptr, ps->psPlay ? ps->psPlay->iPlayStop : 0, "iPlayStop"},
        {ps->psRec != nullptr, ps->psRec ? ps->psRec->iRecStart : 0, "iRecStart"},
        {ps->psRec != nullptr, ps->psRec ? ps->psRec->iRecStop : 0, "iRecStop"},
    };
    for (const Other& o : others)
        if (o.bExists && o.iKey == ps->iHangup)
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Communication system evaluation: the hang-up key %d is also %s; pressing it ends "
                                 "the call.",
                                 ps->iHangup, o.pcName);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSysevalComsysGetType()
{
    return &kComsysType;
}
const tTovixAlgCoreModuleType* TovixAlgCoreSysevalComsysPlayGetType()
{
    return &kPlayType;
}
const tTovixAlgCoreModuleType* TovixAlgCoreSysevalComsysRecGetType()
{
    return &kRecType;
}

T_INT TovixAlgCoreSysevalComsysRepostFrames(T_INT iFrameshift, T_FLOAT fSampleRate)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return 1;
    const double d = std::ceil(double(fSampleRate) / double(iFrameshift));
    return d < 1.0 ? 1 : static_cast<T_INT>(d);
}

// ------------------------------------------------------------- playback

tTovixAlgCoreSysevalComsysPlay* TovixAlgCoreSysevalComsysPlayInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate)
{
    tPlay* ps = createSubModule<tPlay>(&kPlayType, &kPlayTable, psMemParent, psProfilerParent, psConfig, iFrameshift,
                                       fSampleRate, TovixAlgCoreSysevalComsysPlayFree);
    if (ps == nullptr)
        return nullptr;
    ps->psSiggen = TovixAlgCoreCommonSiggenInit(ps->psMemManagement, ps->psProfiler, psConfig, "Siggen",
                                                "Comsys Signalgenerator", iFrameshift, fSampleRate, 1);
    if (ps->psSiggen != nullptr)
    {
        ps->psSiggen->bActive = 0;
        ps->psExternalControl = TovixAlgCoreCommonSiggenInitExternalControl(ps->psSiggen);
    }
    if (ps->psSiggen == nullptr || ps->psExternalControl == nullptr)
    {
        TovixAlgCoreSysevalComsysPlayFree(ps);
        return nullptr;
    }
    if (ps->psExternalControl->psWavreaderControl != nullptr)
        ps->psExternalControl->psWavreaderControl->bEnabled = 1;
    return ps;
}

void TovixAlgCoreSysevalComsysPlayProcess(tTovixAlgCoreSysevalComsysPlay* ps, const T_INT* piSteering,
                                          T_FLOAT* pfOut)
{
    if (!TovixAlgCoreFieldLoad(&ps->bActive))
    {
        TovixPalSet1DFloatToZero(pfOut, ps->iFrameshift);
        return;
    }
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT k = *piSteering;
    ps->piSteering[0] = k;
    tTovixAlgCoreCommonSiggenWavreaderControl* psWave = ps->psExternalControl->psWavreaderControl;
    if (k == ps->iPlayStart)
        ps->psSiggen->bActive = 1;
    else if (k == ps->iPlayStop)
    {
        ps->psSiggen->bActive = 0;
        TovixAlgCoreCommonSiggenDeactivateExternalControl(ps->psExternalControl);
        if (psWave != nullptr)
            psWave->bEnabled = 1;
    }
    if (ps->psSiggen->bActive && psWave != nullptr && k >= 0 && k < psWave->iNumChannels)
    {
        // Wave channel k from its start, every other source off.
        TovixAlgCoreCommonSiggenReset(ps->psSiggen);
        TovixAlgCoreCommonSiggenDeactivateExternalControl(ps->psExternalControl);
        psWave->bEnabled = 1;
        psWave->pbActive[k] = 1;
    }
    T_FLOAT* ppfOut[1] = {pfOut};
    TovixAlgCoreCommonSiggenProcess(ps->psSiggen, ps->psExternalControl, ppfOut);
    if (psWave != nullptr)
        psWave->bEnabled = 0;
}

int TovixAlgCoreSysevalComsysPlayReset(tTovixAlgCoreSysevalComsysPlay* ps)
{
    const int iResult = TovixAlgCoreCommonSiggenReset(ps->psSiggen);
    TovixAlgCoreCommonSiggenDeactivateExternalControl(ps->psExternalControl);
    if (ps->psExternalControl->psWavreaderControl != nullptr)
        ps->psExternalControl->psWavreaderControl->bEnabled = 1;
    ps->piSteering[0] = 0;
    ps->psSiggen->bActive = 0;
    return iResult;
}

int TovixAlgCoreSysevalComsysPlayFree(tTovixAlgCoreSysevalComsysPlay* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psExternalControl != nullptr)
        iResult = TovixAlgCoreCommonSiggenFreeExternalControl(ps->psSiggen, ps->psExternalControl);
    ps->psExternalControl = nullptr;
    if (iResult == 0)
        iResult = TovixAlgCoreCommonSiggenFree(ps->psSiggen);
    ps->psSiggen = nullptr;
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kPlayType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kPlayType, ps);
}

// ------------------------------------------------------ recording control

tTovixAlgCoreSysevalComsysRec* TovixAlgCoreSysevalComsysRecInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate)
{
    return createSubModule<tRec>(&kRecType, &kRecTable, psMemParent, psProfilerParent, psConfig, iFrameshift,
                                 fSampleRate, TovixAlgCoreSysevalComsysRecFree);
}

void TovixAlgCoreSysevalComsysRecProcess(tTovixAlgCoreSysevalComsysRec* ps, const T_INT* piSteering, T_FLOAT* pfOut)
{
    TovixPalSet1DFloatToZero(pfOut, ps->iFrameshift);
    if (!TovixAlgCoreFieldLoad(&ps->bActive))
        return;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT k = *piSteering;
    const T_FLOAT T = T_FLOAT(ps->iFrameshift) / ps->fSampleRate;
    ps->piSteering[0] = k;
    if (ps->fRecordingTime > 0.0f)
        ps->fRecordingTime += T;
    if (k == ps->iRecStart && ps->fRecordingTime < T_FLOAT(ps->iMaxRecLength))
    {
        // Refusals (already recording, no recordings module) are ignored.
        TovixAlgCoreMeasrecRecRequestStart();
        ps->bRecording = 1;
        if (ps->fRecordingTime == 0.0f)
            ps->fRecordingTime += T;
    }
    else if (k == ps->iRecStop || ps->fRecordingTime > T_FLOAT(ps->iMaxRecLength))
    {
        TovixAlgCoreMeasrecRecRequestStop();
        ps->fRecordingTime = 0.0f;
        ps->bRecording = 0;
    }
}

int TovixAlgCoreSysevalComsysRecReset(tTovixAlgCoreSysevalComsysRec* ps)
{
    TovixAlgCoreMeasrecRecRequestStop();
    ps->bRecording = 0;
    ps->fRecordingTime = 0.0f;
    ps->piSteering[0] = 0;
    return 0;
}

int TovixAlgCoreSysevalComsysRecFree(tTovixAlgCoreSysevalComsysRec* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->piSteering != nullptr)
        TovixAlgCoreMeasrecRecRequestStop();
    return TovixAlgCoreModuleDestroy(&kRecType, ps);
}

// ------------------------------------------------------------ the module

tTovixAlgCoreSysevalComsys* TovixAlgCoreSysevalComsysInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannelsIn)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannelsIn < 1)
        return nullptr;
    tComsys* ps =
        TovixAlgCoreModuleCreate<tComsys>(&kComsysType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannelsIn = iNumChannelsIn;
    ps->iCallState = TOVIX_COMSYS_CALL_INACTIVE;
    TovixAlgCoreParamTableSetDefaults(&kComsysTable, ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixComsysIniFile);
    TovixAlgCoreParamTableRead(&kComsysTable, ps, "", psList, iFrameshift, fSampleRate);
    bool bFailed = false;
    if (ps->bDtmfEnabled)
    {
        ps->psDtmf = TovixAlgCoreSysevalComsysDtmfInitFrom(ps->psMemManagement, ps->psProfiler, psList, iFrameshift,
                                                           fSampleRate);
        bFailed = ps->psDtmf == nullptr;
    }
    if (!bFailed && ps->bRecEnabled)
    {
        ps->psRec =
            TovixAlgCoreSysevalComsysRecInit(ps->psMemManagement, ps->psProfiler, psList, iFrameshift, fSampleRate);
        bFailed = ps->psRec == nullptr;
    }
    if (!bFailed && ps->bPlayEnabled)
    {
        ps->psPlay =
            TovixAlgCoreSysevalComsysPlayInit(ps->psMemManagement, ps->psProfiler, psList, iFrameshift, fSampleRate);
        bFailed = ps->psPlay == nullptr;
    }
    TovixAlgCoreConfigFree(psList);
    if (bFailed || TovixAlgCoreModuleAllocArrays(&kComsysType, ps) != 0)
    {
        TovixAlgCoreSysevalComsysFree(ps);
        return nullptr;
    }
    ps->piDtmfOut[0] = TOVIX_COMSYS_DTMF_NO_KEY;
    warnKeyClash(ps);
    return ps;
}

void TovixAlgCoreSysevalComsysProcess(tTovixAlgCoreSysevalComsys* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    for (int c = 0; c < ps->iNumChannelsIn; c++)
        std::memcpy(ps->ppfIn[c], ppfIn[c], static_cast<size_t>(F) * sizeof(T_FLOAT));

    if (TovixAlgCoreFieldLoad(&ps->bRequestPending))
        ps->iPendingFrames++;
    switch (TovixAlgCoreFieldLoad(&ps->iCallState))
    {
    case TOVIX_COMSYS_CALL_INACTIVE:
        if (TovixAlgCoreFieldLoad(&ps->bAnswermaActive))
            postRequest(ps, kTovixComsysRequestActivate);
        break;
    case TOVIX_COMSYS_CALL_WAITING:
        if (!TovixAlgCoreFieldLoad(&ps->bAnswermaActive))
            postRequest(ps, kTovixComsysRequestDeactivate);
        else if (TovixAlgCoreFieldLoad(&ps->bRinging) && TovixAlgCoreFieldLoad(&ps->bPickupActive))
            postRequest(ps, kTovixComsysRequestPickUp);
        break;
    case TOVIX_COMSYS_CALL_PICKED_UP:
        // Moved on only if the answering machine has not moved the state
        // meanwhile (a hang-up written now is kept).
        if (TovixAlgCoreFlagClaim(&ps->iCallState, TOVIX_COMSYS_CALL_PICKED_UP, TOVIX_COMSYS_CALL_RUNNING))
        {
            switchSubModules(ps, 1);
            TovixAlgCoreNotifyGui(kTovixComsysRequestRefresh);
        }
        break;
    case TOVIX_COMSYS_CALL_RUNNING:
        // The key of the previous frame: the detector runs below.
        if (ps->piDtmfOut[0] == ps->iHangup)
            postRequest(ps, kTovixComsysRequestHangUp);
        break;
    case TOVIX_COMSYS_CALL_HUNG_UP:
        if (TovixAlgCoreFlagClaim(&ps->iCallState, TOVIX_COMSYS_CALL_HUNG_UP, TOVIX_COMSYS_CALL_WAITING))
        {
            switchSubModules(ps, 0);
            if (ps->psDtmf != nullptr)
                TovixAlgCoreSysevalComsysDtmfReset(ps->psDtmf);
            if (ps->psRec != nullptr)
                TovixAlgCoreSysevalComsysRecReset(ps->psRec);
            if (ps->psPlay != nullptr)
                TovixAlgCoreSysevalComsysPlayReset(ps->psPlay);
            TovixAlgCoreNotifyGui(kTovixComsysRequestRefresh);
        }
        break;
    default:
        break;
    }

    if (ps->psDtmf != nullptr)
        TovixAlgCoreSysevalComsysDtmfProcess(ps->psDtmf, ps->ppfIn[0], ps->piDtmfOut);
    if (ps->psRec != nullptr)
        TovixAlgCoreSysevalComsysRecProcess(ps->psRec, ps->piDtmfOut, ps->pfRecOut);
    if (ps->psPlay != nullptr)
        TovixAlgCoreSysevalComsysPlayProcess(ps->psPlay, ps->piDtmfOut, ps->pfPlayOut);
    else
        TovixPalSet1DFloatToZero(ps->pfPlayOut, F);
    std::memcpy(ps->ppfOut[0], ps->pfPlayOut, static_cast<size_t>(F) * sizeof(T_FLOAT));
    std::memcpy(ppfOut[0], ps->ppfOut[0], static_cast<size_t>(F) * sizeof(T_FLOAT));
}

int TovixAlgCoreSysevalComsysReset(tTovixAlgCoreSysevalComsys* ps)
{
    int iResult = 0;
    if (ps->psDtmf != nullptr)
        iResult = TovixAlgCoreSysevalComsysDtmfReset(ps->psDtmf);
    if (iResult == 0 && ps->psRec != nullptr)
        iResult = TovixAlgCoreSysevalComsysRecReset(ps->psRec);
    if (iResult == 0 && ps->psPlay != nullptr)
        iResult = TovixAlgCoreSysevalComsysPlayReset(ps->psPlay);
    if (iResult != 0)
        return iResult;
    for (int c = 0; c < ps->iNumChannelsIn; c++)
        TovixPalSet1DFloatToZero(ps->ppfIn[c], ps->iFrameshift);
    TovixPalSet1DFloatToZero(ps->ppfOut[0], ps->iFrameshift);
    TovixPalSet1DFloatToZero(ps->pfPlayOut, ps->iFrameshift);
    TovixPalSet1DFloatToZero(ps->pfRecOut, ps->iFrameshift);
    ps->piDtmfOut[0] = TOVIX_COMSYS_DTMF_NO_KEY;
    TovixAlgCoreFieldStore(&ps->bRinging, 0);
    TovixAlgCoreFieldStore(&ps->iCallState, TOVIX_COMSYS_CALL_INACTIVE);
    // bRequestPending stays: the answering machine clears it when it acts.
    ps->iPendingFrames = 0;
    return 0;
}

int TovixAlgCoreSysevalComsysFree(tTovixAlgCoreSysevalComsys* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = TovixAlgCoreSysevalComsysDtmfFree(ps->psDtmf);
    ps->psDtmf = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreSysevalComsysRecFree(ps->psRec);
        ps->psRec = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreSysevalComsysPlayFree(ps->psPlay);
        ps->psPlay = nullptr;
    }
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kComsysType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kComsysType, ps);
}
