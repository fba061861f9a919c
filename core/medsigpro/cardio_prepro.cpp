/*
 * Runs each block of channel samples through offset removal, a high-pass cascade and a low-pass
 * cascade. Init reads the settings once and builds one child for each stage that is switched on;
 * the switch then stands for "this child exists" in the other functions. Process moves the data
 * through three buffers of the module, so the input, the detrended signal and the filtered signal
 * of the latest block stay readable side by side. A stage that is off or paused passes its input
 * on unchanged. Reset and Free visit the children in the order of the signal path.
 */
#include "core/medsigpro/cardio_prepro.h"

#include "core/pal/pal_nd.h"
#include "core/medsigpro/cardio_ini.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCardioPrepro tPrepro;


// Section counts and cutoffs are checked by the cascades themselves (their
// own messages); these fields keep what was read.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPrepro, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tPrepro, bDetrendingEnabled, "bDetrendingEnabled").byDefault(1),
    TOVIX_PARAM(tPrepro, bHighpassBiquadsEnabled, "bHighpassBiquadsEnabled").byDefault(1),
    TOVIX_PARAM(tPrepro, bLowpassBiquadsEnabled, "bLowpassBiquadsEnabled").byDefault(1),
    TOVIX_PARAM(tPrepro, iNumHighpassBiquads, "iNumHighpassBiquads").byDefault(4).range(0, 16).ownerChecks(),
    TOVIX_PARAM(tPrepro, iNumLowpassBiquads, "iNumLowpassBiquads").byDefault(4).range(0, 16).ownerChecks(),
    TOVIX_PARAM(tPrepro, fCutoffHighpass, "fCutoffHighpass")
        .byDefault(2.0)
        .range(0.0, 0.48)
        .rangeInFs()
        .ownerChecks()
        .unit("Hz"),
    TOVIX_PARAM(tPrepro, fCutoffLowpass, "fCutoffLowpass")
        .byDefault(30.0)
        .range(0.0, 0.48)
        .rangeInFs()
        .ownerChecks()
        .unit("Hz"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Cardio pre-processing settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The dimensions are taken from the struct when the arrays are allocated, so iNumChannels must be
// set before that call. With 0 channels one row is still allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPrepro, ppfIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPrepro, ppfDetrended, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPrepro, ppfLpHpFiltered, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPrepro, "Prepro", "Pre processing", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Builds one filter cascade and posts the error text if that fails. The single cutoff is passed
// for both trailing arguments. A null result is handed back, and the caller has to clear the
// matching switch.
tTovixAlgCoreCommonBiquad* createCascade(tPrepro* ps, const tTovixAlgCoreConfig* psList, const char* pcKey,
                                         T_INT iSections, T_INT iType, T_FLOAT fCutoff, const char* pcName)
{
    tTovixAlgCoreCommonBiquad* psCascade =
        TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psList, pcKey, ps->iFrameshift,
                                     ps->fSampleRate, ps->iNumChannels, iSections, iType, fCutoff, fCutoff);
    if (psCascade == nullptr)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Cardio pre-processing: %s initialization failed!", pcName);
    return psCascade;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCardioPreproGetType()
{
    return &kType;
}

tTovixAlgCoreCardioPrepro* TovixAlgCoreCardioPreproInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumChannels)
{
    // Written as !(rate > 0) so that a NaN sample rate is refused too. Zero channels are accepted.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tPrepro* ps = TovixAlgCoreModuleCreate<tPrepro>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    // Defaults go in before the read.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    char pcKey[256];
    TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%s", TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixCardioIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshift, fSampleRate);

    // From here on a failure is kept in iResult instead of returning at once, so that the
    // configuration list is released on one path for success and failure.
    int iResult = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ? -1 : 0;
    if (iResult == 0 && ps->bDetrendingEnabled)
    {
        ps->psDetrending = TovixAlgCoreCommonOffsetRemovalInit(ps->psMemManagement, ps->psProfiler, psList,
                                                               iFrameshift, fSampleRate, iNumChannels);
        if (ps->psDetrending == nullptr)
        {
            TovixAlgCoreMessage("Detrending (ME) inititialization failed!", TOVIX_MESSAGE_ERROR);
            // Unlike a failing cascade, a failing offset removal ends the whole init: iResult
            // becomes -1, the cascades are not tried and the module is freed below.
            ps->bDetrendingEnabled = 0;
            iResult = -1;
        }
        else
        {
            TovixAlgCoreMessage("Detrending (ME) inititialization successful.", TOVIX_MESSAGE_DEBUG);
        }
    }
    if (iResult == 0 && ps->bHighpassBiquadsEnabled)
    {
        // A cascade that cannot be built does not fail the init. iResult stays 0 and the cleared
        // switch makes Process skip the stage; with the switch still set it would read bActive
        // through a null pointer.
        ps->psHighpassBiquads = createCascade(ps, psList, pcKey, ps->iNumHighpassBiquads, TOVIX_BIQUAD_HIGHPASS,
                                              ps->fCutoffHighpass, "high-pass");
        if (ps->psHighpassBiquads == nullptr)
            ps->bHighpassBiquadsEnabled = 0;
    }
    if (iResult == 0 && ps->bLowpassBiquadsEnabled)
    {
        ps->psLowpassBiquads = createCascade(ps, psList, pcKey, ps->iNumLowpassBiquads, TOVIX_BIQUAD_LOWPASS,
                                             ps->fCutoffLowpass, "low-pass");
        if (ps->psLowpassBiquads == nullptr)
            ps->bLowpassBiquadsEnabled = 0;
    }
    // The children get this list for their own init, so it can be released only after the last of
    // them was built.
    TovixAlgCoreConfigFree(psList);
    if (iResult != 0)
    {
        TovixAlgCoreCardioPreproFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreCardioPreproProcess(tTovixAlgCoreCardioPrepro* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    // The input is copied before anything is written to ppfOut, and ppfOut is written last. This
    // is what lets a caller pass the same rows for both.
    TovixPalCopy2DFloat(ppfIn, ps->ppfIn, C, F);
    // The switch is tested first because it guards the child pointer; bActive is then loaded anew
    // in each block, so a stage can be paused between two blocks.
    if (ps->bDetrendingEnabled && TovixAlgCoreFieldLoad(&ps->psDetrending->bActive))
        TovixAlgCoreCommonOffsetRemovalProcess(ps->psDetrending, ps->ppfIn, ps->ppfDetrended);
    else
        TovixPalCopy2DFloat(ps->ppfIn, ps->ppfDetrended, C, F);
    // The cascades filter in place, so they get a copy and ppfDetrended keeps the signal before
    // filtering. With both cascades off this copy is the output.
    TovixPalCopy2DFloat(ps->ppfDetrended, ps->ppfLpHpFiltered, C, F);
    if (ps->bHighpassBiquadsEnabled && TovixAlgCoreFieldLoad(&ps->psHighpassBiquads->bActive))
        TovixAlgCoreCommonBiquadProcess(ps->psHighpassBiquads, ps->ppfLpHpFiltered);
    if (ps->bLowpassBiquadsEnabled && TovixAlgCoreFieldLoad(&ps->psLowpassBiquads->bActive))
        TovixAlgCoreCommonBiquadProcess(ps->psLowpassBiquads, ps->ppfLpHpFiltered);
    TovixPalCopy2DFloat(ps->ppfLpHpFiltered, ppfOut, C, F);
}

// Clears the running state of the children while keeping their settings. If the offset removal
// reports an error, the function returns at once and the two cascades are not reset.
int TovixAlgCoreCardioPreproReset(tTovixAlgCoreCardioPrepro* ps)
{
    int iResult = 0;
    if (ps->bDetrendingEnabled && ps->psDetrending != nullptr)
    {
        iResult = TovixAlgCoreCommonOffsetRemovalReset(ps->psDetrending);
        if (iResult != 0)
            return iResult;
    }
    if (ps->bHighpassBiquadsEnabled && ps->psHighpassBiquads != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psHighpassBiquads);
    if (ps->bLowpassBiquadsEnabled && ps->psLowpassBiquads != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psLowpassBiquads);
    return iResult;
}

int TovixAlgCoreCardioPreproFree(tTovixAlgCoreCardioPrepro* ps)
{
    if (ps == nullptr)
        return 0;
    // The children go first, since they were created under this module's memory management. After
    // a failing step the later children are left alone, and the pointer just handed to a free
    // function is cleared either way.
    int iResult = TovixAlgCoreCommonOffsetRemovalFree(ps->psDetrending);
    ps->psDetrending = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonBiquadFree(ps->psHighpassBiquads);
        ps->psHighpassBiquads = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonBiquadFree(ps->psLowpassBiquads);
        ps->psLowpassBiquads = nullptr;
    }
    if (iResult != 0)
    {
        // With a child not properly freed the module is abandoned rather than destroyed, and the
        // child's error code is what the caller sees.
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
