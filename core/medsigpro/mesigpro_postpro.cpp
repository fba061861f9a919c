/*
 * Carries ME frames through a fixed chain of offset removal, high-pass, low-pass, and gain and
 * delay, where each stage can be switched off. Init reads the settings, allocates one buffer per
 * step and builds a child module for each enabled stage; if one part fails, it frees the whole
 * module and returns null. Process copies the caller's frame in, moves it from buffer to buffer
 * and copies the last one out, so a disabled stage just passes its input on. Process and Reset use
 * ps without a null check, so Init must have succeeded first.
 */
#include "core/medsigpro/mesigpro_postpro.h"

#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/medsigpro/medsigpro_child.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproPostpro tPostpro;

const char kFileName[] = "medsigpro_mesigpro.ini";
const char kKey[] = "Postpro";

// The cascades check their cutoffs themselves.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPostpro, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tPostpro, bDetrendingEnabled, "bDetrendingEnabled").byDefault(0),
    TOVIX_PARAM(tPostpro, bGainAndDelayEnabled, "bGainAndDelayEnabled").byDefault(1),
    TOVIX_PARAM(tPostpro, bHighpassBiquadsEnabled, "bHighpassBiquadsEnabled").byDefault(1),
    TOVIX_PARAM(tPostpro, bLowpassBiquadsEnabled, "bLowpassBiquadsEnabled").byDefault(1),
    TOVIX_PARAM(tPostpro, iNumHighpassBiquads, "iNumHighpassBiquads").byDefault(4).range(0, 32),
    TOVIX_PARAM(tPostpro, iNumLowpassBiquads, "iNumLowpassBiquads").byDefault(4).range(0, 32),
    TOVIX_PARAM(tPostpro, fCutoffHighpass, "fCutoffHighpass").byDefault(2.0).range(0.1, 100).unit("Hz"),
    TOVIX_PARAM(tPostpro, fCutoffLowpass, "fCutoffLowpass").byDefault(30.0).range(1, 1000).unit("Hz"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME post processing settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are expressions on ps, so iNumChannels and iFrameshift must hold their final values
// before the arrays are allocated. With 2 channels and a frameshift of 64, each array has 2 rows
// of 64 samples.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPostpro, ppfIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPostpro, ppfDetrended, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPostpro, ppfLpHpFiltered, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPostpro, ppfGainedAndDelayed, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPostpro, "Postpro", "Post processing", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproPostproGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproPostpro* TovixAlgCoreMedsigproMesigproPostproInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels)
{
    // The form !(x > 0) also rejects a NaN sample rate, which x <= 0 would let through. Zero
    // channels are accepted.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tPostpro* ps = TovixAlgCoreModuleCreate<tPostpro>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Must precede TovixAlgCoreModuleAllocArrays, which takes its row counts from this field
    // through kArrays.
    ps->iNumChannels = iNumChannels;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    // Defaults go in first and the values read under kKey are applied over them. The stage flags,
    // cascade sizes and cutoffs used below all come from this step.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, kKey, psList, iFrameshift, fSampleRate);
    // A failed allocation is noted rather than returned at once, because psList still has to be
    // freed. Once bFailed is set, the remaining stages skip their setup.
    bool bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;

    // The flag decides here whether the child is built at all. Setting it later on a module that
    // was created without the child does not create one.
    if (!bFailed && ps->bDetrendingEnabled)
    {
        ps->psOffsetRemoval = TovixAlgCoreCommonOffsetRemovalInit(ps->psMemManagement, ps->psProfiler, psList,
                                                                  iFrameshift, fSampleRate, iNumChannels);
        if (ps->psOffsetRemoval == nullptr)
        {
            TovixAlgCoreMessage("Detrending (ME) inititialization failed!", TOVIX_MESSAGE_ERROR);
            ps->bDetrendingEnabled = 0;
            bFailed = true;
        }
        else
        {
            TovixAlgCoreMessage("Detrending (ME) inititialization successful.", TOVIX_MESSAGE_DEBUG);
        }
    }
    if (!bFailed && ps->bHighpassBiquadsEnabled)
    {
        // The key "PostproHp" keeps these settings apart from those of the low-pass, which is the
        // same child type read from the same list.
        ps->psHighpass = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psList, "PostproHp",
                                                      iFrameshift, fSampleRate, iNumChannels, ps->iNumHighpassBiquads,
                                                      TOVIX_BIQUAD_HIGHPASS, ps->fCutoffHighpass, 100.0f);
        if (ps->psHighpass == nullptr)
        {
            ps->bHighpassBiquadsEnabled = 0;
            bFailed = true;
        }
    }
    if (!bFailed && ps->bLowpassBiquadsEnabled)
    {
        // With both cutoffs at their defaults, the high-pass at 2 Hz and this low-pass at 30 Hz
        // leave the band between them.
        ps->psLowpass = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psList, "PostproLp",
                                                     iFrameshift, fSampleRate, iNumChannels, ps->iNumLowpassBiquads,
                                                     TOVIX_BIQUAD_LOWPASS, ps->fCutoffLowpass, 100.0f);
        if (ps->psLowpass == nullptr)
        {
            ps->bLowpassBiquadsEnabled = 0;
            bFailed = true;
        }
    }
    if (!bFailed && ps->bGainAndDelayEnabled)
    {
        ps->psGainAndDelay = TovixAlgCoreCommonGainDelayInit(ps->psMemManagement, ps->psProfiler, psList,
                                                             "PostproGainAndDelay", "Gain and Delay", "", iFrameshift,
                                                             fSampleRate, iNumChannels);
        if (ps->psGainAndDelay == nullptr)
        {
            ps->bGainAndDelayEnabled = 0;
            bFailed = true;
        }
    }
    // Released after the last child Init, since each of them is given psList. Success and failure
    // both pass through here.
    TovixAlgCoreConfigFree(psList);
    if (bFailed)
    {
        // Free copes with a partly built module, so the stages finished before the failure are
        // released as well.
        TovixAlgCoreMedsigproMesigproPostproFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproMesigproPostproProcess(tTovixAlgCoreMedsigproMesigproPostpro* ps, T_FLOAT** ppfIn,
                                                 T_FLOAT** ppfOut)
{
    // The scope object lives until the function returns, so it spans all stages and copies.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels, F = ps->iFrameshift;
    // ppfIn is read here and nowhere later, and ppfOut is written only by the last copy, so the
    // caller may pass the same buffer for both.
    TovixPalCopy2DFloat(ppfIn, ps->ppfIn, C, F);
    // Both branches fill ppfDetrended, so the steps below need not know whether detrending ran.
    if (TovixMedsigproChildRuns(&ps->bDetrendingEnabled, ps->psOffsetRemoval))
        TovixAlgCoreCommonOffsetRemovalProcess(ps->psOffsetRemoval, ps->ppfIn, ps->ppfDetrended);
    else
        TovixPalCopy2DFloat(ps->ppfIn, ps->ppfDetrended, C, F);
    // The two cascades work in place, one after the other on the same buffer. Copying first leaves
    // the detrended signal intact in ppfDetrended.
    TovixPalCopy2DFloat(ps->ppfDetrended, ps->ppfLpHpFiltered, C, F);
    if (TovixMedsigproChildRuns(&ps->bHighpassBiquadsEnabled, ps->psHighpass))
        TovixAlgCoreCommonBiquadProcess(ps->psHighpass, ps->ppfLpHpFiltered);
    if (TovixMedsigproChildRuns(&ps->bLowpassBiquadsEnabled, ps->psLowpass))
        TovixAlgCoreCommonBiquadProcess(ps->psLowpass, ps->ppfLpHpFiltered);
    // Gain and delay overwrites its frame too, hence another copy; ppfLpHpFiltered keeps the
    // filtered signal.
    TovixPalCopy2DFloat(ps->ppfLpHpFiltered, ps->ppfGainedAndDelayed, C, F);
    if (TovixMedsigproChildRuns(&ps->bGainAndDelayEnabled, ps->psGainAndDelay))
        TovixAlgCoreCommonGainDelayProcess(ps->psGainAndDelay, ps->ppfGainedAndDelayed);
    TovixPalCopy2DFloat(ps->ppfGainedAndDelayed, ppfOut, C, F);
}

int TovixAlgCoreMedsigproMesigproPostproReset(tTovixAlgCoreMedsigproMesigproPostpro* ps)
{
    int iResult = 0;
    if (ps->bDetrendingEnabled && ps->psOffsetRemoval != nullptr)
        iResult = TovixAlgCoreCommonOffsetRemovalReset(ps->psOffsetRemoval);
    // The cascades are reset whenever they exist, even while switched off, so they do not resume
    // with old history. Offset removal and gain and delay are reset only while enabled.
    if (ps->psHighpass != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psHighpass);
    if (ps->psLowpass != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psLowpass);
    // Skipped if the offset removal reset failed, so that its error code is the one returned.
    if (iResult == 0 && ps->bGainAndDelayEnabled && ps->psGainAndDelay != nullptr)
        iResult = TovixAlgCoreCommonGainDelayReset(ps->psGainAndDelay);
    return iResult;
}

int TovixAlgCoreMedsigproMesigproPostproFree(tTovixAlgCoreMedsigproMesigproPostpro* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    // One result variable is handed to each child release in turn and then to the final step, so
    // the caller gets a single code for the whole teardown.
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psOffsetRemoval, TovixAlgCoreCommonOffsetRemovalFree);
    TovixMedsigproFreeChild(&iResult, &ps->psHighpass, TovixAlgCoreCommonBiquadFree);
    TovixMedsigproFreeChild(&iResult, &ps->psLowpass, TovixAlgCoreCommonBiquadFree);
    TovixMedsigproFreeChild(&iResult, &ps->psGainAndDelay, TovixAlgCoreCommonGainDelayFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
