/*
 * Fills one output frame per channel with a single constant, chosen anew in each Process call. An
 * external-control record has the first say, then the channel's own flag and value, and a channel
 * driven by neither gets zeros. Init sets the channel count, allocates the arrays, writes the
 * defaults and then reads the configuration. Nothing is carried from frame to frame, so a new
 * value appears as a step at the next frame start. Process does not look at bActive; that switch
 * is left to the caller.
 */
#include "core/common/siggen_dcgen.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSiggenDcgen tDcgen;
typedef tTovixAlgCoreCommonSiggenDcgenExternalControl tControl;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tDcgen, bActive, "bActive").byDefault(0),
};
// The tab's range; the file's values are used as they are.
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tDcgen, pfValue, "pfValue%d", ps->iNumChannels)
        .written("pfValue %d").byDefault(0).range(-16, 16).ownerChecks(),
    TOVIX_PARAM_ARRAY(tDcgen, pbActive, "pbActive%d", ps->iNumChannels)
        .written("pbActive %d").byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("DC generator settings", kSettings);
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("DC generator channels", kChannels);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable};

// The sizes are expressions over ps, so iNumChannels has to be in place before these arrays are
// allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tDcgen, pfValue, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tDcgen, pbActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tDcgen, "DCgenerator", "DCgenerator", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The record the owner drives the generator with, sized by its channels.
const tTovixAlgCoreModuleArray kControlArrays[] = {
    TOVIX_MODULE_ARRAY(tControl, pbActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tControl, pfAmplitude, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreRecordType kControlType = TOVIX_RECORD_TYPE(tControl, "psExternalControl", kControlArrays);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenDcgenGetType()
{
    return &kType;
}

tTovixAlgCoreCommonSiggenDcgen* TovixAlgCoreCommonSiggenDcgenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  const char* pcModuleKey, const char* pcCaller,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                  T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of DC generator module...", TOVIX_MESSAGE_DEBUG);
    // Zero is accepted for both sizes. A negative one is refused before anything is created, so
    // there is nothing to undo here.
    if (iFrameshift < 0 || iNumChannels < 0)
        return nullptr;
    tDcgen* ps = TovixAlgCoreModuleCreate<tDcgen>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                  pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    // The defaults go in before the read, so a configured value replaces its default and not the
    // other way round.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kChannelsTable, ps);
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kChannelsTable, ps, pcKey, psConfig, iFrameshift, fSampleRate);
    return ps;
}

void TovixAlgCoreCommonSiggenDcgenProcess(tTovixAlgCoreCommonSiggenDcgen* ps, const tControl* psControl,
                                          T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        T_FLOAT fValue = 0.0f;
        // With an own value of 3 switched on, a record flag of 1 and amplitude 0.25 gives 0.25,
        // and a record flag of 0 gives 3. The index runs to the module's channel count, so the
        // record must hold at least that many channels.
        if (psControl != nullptr && psControl->pbActive[i] == 1)
            fValue = psControl->pfAmplitude[i];
        else if (TovixAlgCoreFieldLoad(&ps->pbActive[i]))
            fValue = TovixAlgCoreFieldLoad(&ps->pfValue[i]);
        // A value without a number (infinite, from a file) gives zeros.
        TovixPalSet1DFloatToValue(ppfOut[i], ps->iFrameshift, std::isfinite(fValue) ? fValue : 0.0f);
    }
}

int TovixAlgCoreCommonSiggenDcgenFree(tTovixAlgCoreCommonSiggenDcgen* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

tTovixAlgCoreCommonSiggenDcgenExternalControl* TovixAlgCoreCommonSiggenDcgenInitExternalControl(
    tTovixAlgCoreCommonSiggenDcgen* ps)
{
    if (ps == nullptr)
        return nullptr;
    // The callback sets the count on the new record because kControlArrays takes its sizes from
    // it.
    return TovixAlgCoreRecordCreate<tControl>(&kControlType, ps->psMemManagement,
                                              [&](tControl* p) { p->iNumChannels = ps->iNumChannels; });
}

int TovixAlgCoreCommonSiggenDcgenFreeExternalControl(tTovixAlgCoreCommonSiggenDcgen* ps, tControl* psControl)
{
    if (ps == nullptr || psControl == nullptr)
        return 0;
    // The address passed is that of the local parameter, so the caller's own pointer keeps its old
    // value and must not be used afterwards.
    TovixAlgCoreRecordFree(&kControlType, &psControl, ps->psMemManagement);
    return 0;
}

int TovixAlgCoreCommonSiggenDcgenDeactivateExternalControl(tControl* psControl)
{
    // The amplitudes stay in the record. With the flags at 0 the next Process falls back on the
    // module's own flags and values.
    if (psControl != nullptr)
        TovixPalSet1DBoolToValue(psControl->pbActive, psControl->iNumChannels, 0);
    return 0;
}
