/*
 * Turns the enhanced phone spectra into time frames for the phone loudspeakers and limits them.
 * Init builds the synthesis filterbank first, then reads its run switch and, if enabled, adds the
 * limiter; a failure on the way frees what exists and returns null. Process writes the output
 * frame by synthesis or with zeros and then lets the limiter work on that same buffer. Whether the
 * limiter exists is fixed at Init, while the run switches of both parts are looked at in every
 * frame.
 */
#include "core/speechenh/icc/phonepostproc.h"

#include "core/pal/pal_nd.h"
#include "core/speechenh/icc/postproc.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonepostproc tPpp;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPpp, bEnabledLimiter, "EnabledLimiter").byDefault(1).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC phone post-processing", kSettings);
// The synthesis filterbank's run switch, read once it is built; the reader
// also takes the spelling of files written earlier (the key wins where a
// file holds both).
const tTovixAlgCoreParam kSwitches[] = {
    TOVIX_PARAM_CHILD(tPpp, psSynFB, bActive, "ActivePhonePreproc")
        .alias("ActiveSynFBPhone")
        .written("Active PhonePreproc")
        .column(23),
};
const tTovixAlgCoreParamTable kSwitchesTable = TOVIX_PARAM_TABLE("ICC phone post-processing run switch", kSwitches);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kSwitchesTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tPpp, "Phonepostproc", "phone_postprocessing",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonepostprocGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccPhonepostproc* TovixAlgCoreSpeechenhIccPhonepostprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
    T_INT iNumPhoneLspOut, T_INT iNumDeEmphaseBiquads, T_BOOL bLowDelay)
{
    // Zero outputs are accepted here; only a negative count is refused.
    if (iNumPhoneLspOut < 0)
        return nullptr;
    tPpp* ps = TovixAlgCoreModuleCreate<tPpp>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bEnabledSynFB = 1;
    ps->iFftSize = iFftSize;
    // The spectrum of a real signal has half the FFT size plus one bins, for example 257 for 512.
    ps->iNumBins = iFftSize / 2 + 1;
    ps->iNumPhoneLspOut = iNumPhoneLspOut;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    // Low delay halves the synthesis window: an FFT size of 512 gives a window of 256 instead of
    // 512.
    const int iWindow = bLowDelay ? iFftSize / 2 : iFftSize;
    ps->psSynFB = TovixAlgCoreCommonFilterbankSynthesisInit(ps->psMemManagement, ps->psProfiler, psConfig, "",
                                                            "SynFbPhone", nullptr, bLowDelay, iFftSize, iWindow,
                                                            iFrameshift, fSampleRate, iNumPhoneLspOut,
                                                            iNumDeEmphaseBiquads);
    // The switch is a member of the filterbank, so the entry can only be read once psSynFB points
    // to one. Without a configuration the filterbank keeps the value its own init gave it.
    if (ps->psSynFB != nullptr && psConfig != nullptr)
        TovixAlgCoreParamRead(&kSwitches[0], ps, "", psConfig, iFrameshift, fSampleRate);
    // The order of the tests matters: the filterbank must exist before its de-emphasis is looked
    // at, and a filterbank without de-emphasis skips the filter type. A filter type that cannot be
    // set counts as a failed init.
    if (ps->psSynFB == nullptr ||
        (ps->psSynFB->psDeEmphasis != nullptr &&
         TovixAlgCoreCommonBiquadSetFilterType(ps->psSynFB->psDeEmphasis, psConfig, "DeEmphase", 6) != 0))
    {
        TovixAlgCoreMessage("Initialization of the synthesis filterbank for phone signals has not been successful",
                            TOVIX_MESSAGE_ERROR);
        // Free checks both child pointers, so it also serves an object that is only partly built.
        TovixAlgCoreSpeechenhIccPhonepostprocFree(ps);
        return nullptr;
    }
    TovixAlgCoreMessage("Initialization of the synthesis filterbank for phone signals has been successful",
                        TOVIX_MESSAGE_DEBUG);
    // With the limiter disabled psLimiter stays unset, and Process, Reset and Free test the
    // pointer rather than the flag.
    if (ps->bEnabledLimiter)
    {
        ps->psLimiter = TovixAlgCoreCommonLimiterHybridInit(ps->psMemManagement, iFrameshift, iNumPhoneLspOut,
                                                            fSampleRate);
        if (ps->psLimiter == nullptr)
        {
            TovixAlgCoreSpeechenhIccPhonepostprocFree(ps);
            return nullptr;
        }
        // Has to follow the limiter's init, as the settings go into the limiter object.
        TovixAlgCoreSpeechenhIccPostprocReadLimiter(psConfig, ps->psLimiter);
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccPhonepostprocProcess(tTovixAlgCoreSpeechenhIccPhonepostproc* ps,
                                                  tTovixAlgCoreComplex** ppcPhoneSpec, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (TovixAlgCoreFieldLoad(&ps->psSynFB->bActive))
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynFB, ppcPhoneSpec, ppfOut);
    else
        TovixPalSet2DFloatToZero(ppfOut, ps->iNumPhoneLspOut, ps->iFrameshift);
    // Runs in place after the outputs have been written, also on the zeros of a switched-off
    // filterbank, so the limiter keeps seeing consecutive frames.
    if (ps->psLimiter != nullptr && TovixAlgCoreFieldLoad(&ps->psLimiter->bActive))
        TovixAlgCoreCommonLimiterHybridProcess(ps->psLimiter, ppfOut);
}

int TovixAlgCoreSpeechenhIccPhonepostprocReset(tTovixAlgCoreSpeechenhIccPhonepostproc* ps)
{
    // Needs no null check: Init returns an object only when its filterbank exists.
    TovixAlgCoreCommonFilterbankSynthesisReset(ps->psSynFB);
    if (ps->psLimiter != nullptr)
        TovixAlgCoreCommonLimiterHybridReset(ps->psLimiter);
    return 0;
}

// The children were created with this module's memory management, so they go before the module
// itself. The filterbank is freed only if the limiter reported 0, but the module is destroyed in
// either case.
int TovixAlgCoreSpeechenhIccPhonepostprocFree(tTovixAlgCoreSpeechenhIccPhonepostproc* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psLimiter != nullptr)
        iResult = TovixAlgCoreCommonLimiterHybridFree(ps->psLimiter);
    if (iResult == 0 && ps->psSynFB != nullptr)
        iResult = TovixAlgCoreCommonFilterbankSynthesisFree(ps->psSynFB);
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    // The first error wins: a limiter result of 3 is returned even when the destroy gives 0.
    return iResult != 0 ? iResult : iDeinit;
}
