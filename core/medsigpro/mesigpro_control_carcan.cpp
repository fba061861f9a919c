#include "core/medsigpro/mesigpro_control_carcan.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/app_services.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproControlCarcan tCarcan;

const char kFileName[] = "medsigpro_mesigpro.ini";

// Ranges are checked by the init itself (replacement values and messages of
// their own, also without a file); the limits given here bound the tab's
// controls.  The written spellings are the parameter object's layout.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCarcan, bActive, "bActive").byDefault(0).written("%p bActive        "),
    TOVIX_PARAM(tCarcan, bUseCurrentAsInitial, "bUseCurrentAsInitial").byDefault(0)
        .written("%p bUseCurrentAsInitial        "),
    TOVIX_PARAM(tCarcan, iNumWaitFrames, "iNumWaitFrames").min(1).max(1 << 24).ownerChecks()
        .written("%p iNumWaitFrames              "),
    TOVIX_PARAM(tCarcan, iNumWaitFramesUpdate, "iNumWaitFramesUpdate").min(1).max(1 << 24).ownerChecks()
        .written("%p iNumWaitFramesUpdate        "),
    TOVIX_PARAM(tCarcan, iNumWaitDirectionMin, "iNumWaitDirectionMin").byDefault(10).min(1).max(1 << 24)
        .ownerChecks().written("%p iNumWaitDirectionMin        "),
    TOVIX_PARAM(tCarcan, iNumWaitDirectionMax, "iNumWaitDirectionMax").byDefault(40).min(1).max(1 << 24)
        .ownerChecks().written("%p iNumWaitDirectionMax        "),
    TOVIX_PARAM(tCarcan, fMinSwapRatio, "fMinSwapRatio").byDefault(0.3).written("%p fMinSwapRatio               "),
    TOVIX_PARAM(tCarcan, iNumSubbandsBW, "iNumSubbandsBW").byDefault(1).min(1).ownerChecks().shape()
        .written("%p iNumSubbandsBW              "),
    TOVIX_PARAM(tCarcan, fPhaseRangeMin, "fPhaseRangeMin").byDefault(0.001).min(0).max(360).ownerChecks()
        .unit("deg").written("%p fPhaseRangeMin              "),
    TOVIX_PARAM(tCarcan, fPhaseRangeMinToStartAmp, "fPhaseRangeMinToStartAmp").byDefault(1).min(0).max(360)
        .ownerChecks().unit("deg").written("%p fPhaseRangeMinToStartAmp    "),
    TOVIX_PARAM(tCarcan, fAmplitudeRangeMin, "fAmplitudeRangeMin").byDefault(0.1).range(0, 1).ownerChecks()
        .written("%p fAmplitudeRangeMin          "),
    TOVIX_PARAM(tCarcan, fAmplitudeUpperLimit, "fAmplitudeUpperLimit").byDefault(1).min(0).max(1e6).ownerChecks()
        .written("%p fAmplitudeUpperLimit        "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Carrier compensation settings", kSettings);

#define CARCAN_CH ps->iNumChannels
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tCarcan, piCenterSubband, "piCenterSubbandCh%d", CARCAN_CH).byDefault(1278).ownerChecks()
        .written("%p piCenterSubband         Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, piErrorMEChannel, "piErrorMEChannelCh%d", CARCAN_CH).byDefault(-1).ownerChecks()
        .written("%p piErrorMEChannel        Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, pfPhaseInitial, "pfPhaseInitialCh%d", CARCAN_CH).byDefault(0).range(-360, 360)
        .ownerChecks().unit("deg").written("%p pfPhaseInitial          Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, pfPhaseRangeInitial, "pfPhaseRangeInitialCh%d", CARCAN_CH).byDefault(90)
        .range(0, 360).ownerChecks().unit("deg").written("%p pfPhaseRangeInitial     Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, pfAmplitudeInitial, "pfAmplitudeInitialCh%d", CARCAN_CH).byDefault(2).min(0)
        .max(1e6).ownerChecks().written("%p pfAmplitudeInitial      Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, pfAmplitudeRangeInitial, "pfAmplitudeRangeInitialCh%d", CARCAN_CH).byDefault(0.5)
        .min(0).max(1e6).ownerChecks().written("%p pfAmplitudeRangeInitial Ch %d "),
    TOVIX_PARAM_ARRAY(tCarcan, pfFrequency, "pfFrequencyCh%d", CARCAN_CH).byDefault(860).min(0).max(1e7)
        .ownerChecks().unit("Hz").written("%p pfFrequency             Ch %d "),
};
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("Carrier compensation channels", kChannels);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCarcan, piCenterSubband, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, piErrorMEChannel, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfAmplitudeInitial, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfPhaseInitial, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfAmplitudeRangeInitial, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfPhaseRangeInitial, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, peCurrentState, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, peCurrentStateDomain, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, peCurrentStateDirection, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfFrequency, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, ppfSpec, TovixAlgCoreAtLeastOne(CARCAN_CH), TovixAlgCoreAtLeastOne(ps->iNumSubbandsBW)),
    TOVIX_MODULE_ARRAY(tCarcan, pfError, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfErrorOld, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfErrorInitial, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfGain, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfPhase, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfPhaseCurrentRange, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfAmplitude, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, pfAmplitudeCurrentRange, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, piDirectionCounter, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, piSwapCounter, TovixAlgCoreAtLeastOne(CARCAN_CH)),
    TOVIX_MODULE_ARRAY(tCarcan, piFrameCounter, TovixAlgCoreAtLeastOne(CARCAN_CH)),
};
#undef CARCAN_CH
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCarcan, "Carcan", "Carrier compensation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproControlCarcanGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproControlCarcan* TovixAlgCoreMedsigproMesigproControlCarcanInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannelsAna, T_INT iNumChannels, T_INT iNumSubbands,
    T_INT iFftOrder)
{
    (void)psMemParent;
    (void)psProfilerParent;
    (void)pcKey;
    (void)iFrameshift;
    (void)fSampleRate;
    (void)iNumChannelsAna;
    (void)iNumChannels;
    (void)iNumSubbands;
    (void)iFftOrder;
    (void)kFileName;
    return nullptr;
}

void TovixAlgCoreMedsigproMesigproControlCarcanProcess(tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                       tTovixAlgCoreComplex** ppcSpec,
                                                       tTovixAlgCoreCommonSiggenSingenExternalControl* psSine)
{
    (void)ps;
    (void)ppcSpec;
    (void)psSine;
}

int TovixAlgCoreMedsigproMesigproControlCarcanReset(tTovixAlgCoreMedsigproMesigproControlCarcan* ps)
{
    (void)ps;
    return 0;
}

int TovixAlgCoreMedsigproMesigproControlCarcanFree(tTovixAlgCoreMedsigproMesigproControlCarcan* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

void TovixAlgCoreMedsigproMesigproControlCarcanStepAmplitude(tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                             T_INT iChannel)
{
    (void)ps;
    (void)iChannel;
}

void TovixAlgCoreMedsigproMesigproControlCarcanAdjust(tTovixAlgCoreMedsigproMesigproControlCarcan* ps)
{
    (void)ps;
}

void TovixAlgCoreMedsigproMesigproControlCarcanStop(tTovixAlgCoreMedsigproMesigproControlCarcan* ps)
{
    (void)ps;
}

T_INT TovixAlgCoreMedsigproMesigproControlCarcanState(const tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                      T_INT iChannel)
{
    return TovixAlgCoreFlagLoad(&ps->peCurrentState[iChannel]);
}

void TovixAlgCoreMedsigproMesigproControlCarcanSetIoManagerHandle(tTovixAlgCoreMedsigproMesigproControlCarcan* ps,
                                                                  void* pvIoManager)
{
    __atomic_store_n(&ps->pvIoManagerHandle, pvIoManager, __ATOMIC_RELEASE);
}
