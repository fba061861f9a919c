/*
 * Builds, clears and releases a detector made of three chained stages, and copies one input
 * channel to the output while it runs. Init settles channel count and rate first, because the
 * stages and all work buffers are sized from them, then creates the stages under the detector's
 * own memory manager. Reset walks the stages forwards, Free backwards. The three stages share one
 * struct and one set of helpers and differ only in their module type.
 */
#include "core/speechenh/siren/siren.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreSpeechenhEventdetectSiren tSiren;
typedef tTovixAlgCoreSpeechenhEventdetectSirenStage tStage;

// Neither entry carries a default, so Init stores the caller's values in the fields before the
// table is read. The frame shift is not a setting and stays the caller's.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSiren, fSampleRate, "fSampleRate").unit("Hz").shape().column(23),
    TOVIX_PARAM(tSiren, iNumChannels, "iNumChannels").shape().column(17),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Siren detection", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Written for the file's reader only: the module's switch (its owner sets it).
const tTovixAlgCoreParam kShownSwitch[] = {
    TOVIX_PARAM(tSiren, bActive, "bSirendetectionActive"),
};
// Kept out of kTables, so that reading the module's own settings in Init never touches bActive.
const tTovixAlgCoreParamTable kShownSwitchTable = TOVIX_PARAM_TABLE("Siren detection switch, written only", kShownSwitch);

// The sizes are taken from the instance at allocation time. A channel count changed after that
// would no longer match the buffers that Reset clears.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSiren, ppfIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY(tSiren, ppfOut, 1, TovixAlgCoreAtLeastOne(ps->iFrameshift)),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tSiren, "Siren", "Siren detection", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// One array list serves all three stage types, since they share the struct. The first row count
// follows the channels; the output has a single row.
const tTovixAlgCoreModuleArray kStageArrays[] = {
    TOVIX_MODULE_ARRAY(tStage, ppfIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY(tStage, ppfOut, 1, TovixAlgCoreAtLeastOne(ps->iFrameshift)),
};
const tTovixAlgCoreModuleType kPreprocType =
    TOVIX_MODULE_TYPE(tStage, "Preproc", "Preprocessing", TOVIX_MODULE_PROFILER_ALWAYS, kStageArrays,
                      TOVIX_MODULE_COUNT(kStageArrays), nullptr, 0);
const tTovixAlgCoreModuleType kNnetType =
    TOVIX_MODULE_TYPE(tStage, "Neural", "Neural Network", TOVIX_MODULE_PROFILER_ALWAYS, kStageArrays,
                      TOVIX_MODULE_COUNT(kStageArrays), nullptr, 0);
const tTovixAlgCoreModuleType kPostprocType =
    TOVIX_MODULE_TYPE(tStage, "Postproc", "Post processing", TOVIX_MODULE_PROFILER_ALWAYS, kStageArrays,
                      TOVIX_MODULE_COUNT(kStageArrays), nullptr, 0);

// Finds a stage's type again from the key of its memory manager, because the struct does not store
// it. "Neural" is known by its N, "Preproc" by Pr, and the rest, a null key included, counts as
// "Postproc". A further stage, or a renamed key, needs its own test here, or Free would destroy it
// with the wrong type.
const tTovixAlgCoreModuleType* typeOf(const tStage* ps)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    if (pcKey != nullptr && pcKey[0] == 'N')
        return &kNnetType;
    // The second letter is needed because "Preproc" and "Postproc" both start with P.
    if (pcKey != nullptr && pcKey[0] == 'P' && pcKey[1] == 'r')
        return &kPreprocType;
    return &kPostprocType;
}

tStage* stageInit(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                  tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    tStage* ps = TovixAlgCoreModuleCreate<tStage>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Must be set before the arrays are allocated, as their row count is read from it.
    ps->iNumChannels = iNumChannels;
    // The stages have no settings yet; the file is where they will be.
    TovixAlgCoreConfigFree(TovixAlgCoreConfigLoad("eventdetect.ini"));
    if (TovixAlgCoreModuleAllocArrays(psType, ps) != 0)
    {
        // Releases the half-built stage with the type it was created with, so the caller has only
        // a null result to handle.
        TovixAlgCoreModuleDestroy(psType, ps);
        return nullptr;
    }
    return ps;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhEventdetectSirenGetType()
{
    return &kType;
}

tStage* TovixAlgCoreSpeechenhEventdetectSirenPreprocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                         tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                         T_FLOAT fSampleRate, T_INT iNumChannels)
{
    return stageInit(&kPreprocType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, iNumChannels);
}

tStage* TovixAlgCoreSpeechenhEventdetectSirenNnetInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate, T_INT iNumChannels)
{
    return stageInit(&kNnetType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, iNumChannels);
}

tStage* TovixAlgCoreSpeechenhEventdetectSirenPostprocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannels)
{
    return stageInit(&kPostprocType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, iNumChannels);
}

// Clears the stage's work buffers with the same dimensions they were allocated with; settings and
// pointers stay. It reports success in every case.
int TovixAlgCoreSpeechenhEventdetectSirenStageReset(tStage* ps)
{
    TovixPalSet2DFloatToZero(ps->ppfIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), TovixAlgCoreAtLeastOne(ps->iFrameshift));
    TovixPalSet2DFloatToZero(ps->ppfOut, 1, TovixAlgCoreAtLeastOne(ps->iFrameshift));
    return 0;
}

int TovixAlgCoreSpeechenhEventdetectSirenStageFree(tStage* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(typeOf(ps), ps);
}

// The order matters: store the caller's values, let the file override them, check the result,
// build the stages, then allocate the detector's own buffers. On a failure after creation, Free
// takes back what exists and null is returned.
tSiren* TovixAlgCoreSpeechenhEventdetectSirenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                  T_FLOAT fSampleRate, T_INT iNumChannels)
{
    // 1. / 2.
    tSiren* ps = TovixAlgCoreModuleCreate<tSiren>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    // 3.
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("siren.ini");
    // Without a file the values passed in stay in force.
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psConfig);
    // Checked after the file is read, because the file can replace the count and the rate. The
    // negated comparison also refuses a NaN rate.
    if (ps->iNumChannels < 1 || ps->iFrameshift < 1 || !(ps->fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Siren detection: %d channels, frame shift %d and %g Hz cannot be used.",
                             int(ps->iNumChannels), int(ps->iFrameshift), double(ps->fSampleRate));
        TovixAlgCoreSpeechenhEventdetectSirenFree(ps);
        return nullptr;
    }
    // 4.  A stage that cannot be built fails the init (reset and free then
    // never meet a missing stage).
    ps->psPreproc = TovixAlgCoreSpeechenhEventdetectSirenPreprocInit(ps->psMemManagement, ps->psProfiler,
                                                                     ps->iFrameshift, ps->fSampleRate, ps->iNumChannels);
    // Each stage is tried only if the one before it exists. This relies on the stage pointers
    // being null after creation, and it lets one test of psPostproc below stand for all three.
    if (ps->psPreproc != nullptr)
        ps->psNnet = TovixAlgCoreSpeechenhEventdetectSirenNnetInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshift,
                                                                   ps->fSampleRate, ps->iNumChannels);
    if (ps->psNnet != nullptr)
        ps->psPostproc = TovixAlgCoreSpeechenhEventdetectSirenPostprocInit(
            ps->psMemManagement, ps->psProfiler, ps->iFrameshift, ps->fSampleRate, ps->iNumChannels);
    // 5.
    if (ps->psPostproc == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSpeechenhEventdetectSirenFree(ps);
        return nullptr;
    }
    return ps;
}

// Neither bActive nor the stages are consulted here, so the caller decides whether to run it. The
// instance's own work buffers are not touched.
void TovixAlgCoreSpeechenhEventdetectSirenProcess(tSiren* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    TovixPalCopy1DFloat(ppfIn[0], ppfOut[0], ps->iFrameshift);
}

int TovixAlgCoreSpeechenhEventdetectSirenReset(tSiren* ps)
{
    // The first stage to report a nonzero code ends the reset, and the detector's own buffers are
    // then not cleared.
    tStage* apsStages[] = {ps->psPreproc, ps->psNnet, ps->psPostproc};
    for (tStage* psStage : apsStages)
    {
        int r = 0;
        if (psStage != nullptr && (r = TovixAlgCoreSpeechenhEventdetectSirenStageReset(psStage)) != 0)
            return r;
    }
    TovixPalSet2DFloatToZero(ps->ppfIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), TovixAlgCoreAtLeastOne(ps->iFrameshift));
    TovixPalSet2DFloatToZero(ps->ppfOut, 1, TovixAlgCoreAtLeastOne(ps->iFrameshift));
    return 0;
}

int TovixAlgCoreSpeechenhEventdetectSirenFree(tSiren* ps)
{
    if (ps == nullptr)
        return 0;
    // Last created, first released, and all before the detector itself, whose memory manager is
    // the parent of theirs. Null entries are skipped because Init also calls this with a chain
    // that is only partly built.
    tStage* apsStages[] = {ps->psPostproc, ps->psNnet, ps->psPreproc};
    for (tStage* psStage : apsStages)
    {
        int r = 0;
        if (psStage != nullptr && (r = TovixAlgCoreSpeechenhEventdetectSirenStageFree(psStage)) != 0)
            return r;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

const tTovixAlgCoreParamTable* TovixAlgCoreSpeechenhEventdetectSirenShownSwitchTable()
{
    return &kShownSwitchTable;
}
