/*
 * Owns three optional children of the speech therapy and passes one selected microphone row
 * between them. Init takes the settings from defaults and then the ini file, creates the
 * switched-on children, and allocates the shared row last. Each frame, Process first fills
 * ppfSignalSelectorOutput, then lets the n-puzzle read it, and finally has the generator write the
 * caller's output. Reset and Free walk the children in a fixed order and stop at the first nonzero
 * result.
 */
#include "core/medsigpro/logo/speechtherapy.h"

#include "core/common/siggen.h"
#include "core/common/sigsel.h"
#include "core/pal/pal.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreLogoParkSpeechtherapy tTherapy;

// The spelling of the n-puzzle switch that files written before carry; read
// when the file has no "bNPuzzleEnabled".
const char kOlderNpuzzleKey[] = "bNpuzzleEnabled";

// Without an ini file these defaults stand: the therapy does not ask to start active, while the
// selection, the n-puzzle and the generator are all created.
const tTovixAlgCoreParam kTherapyKeys[] = {
    TOVIX_PARAM(tTherapy, bActiveOnStartup, "bActiveOnStartup").byDefault(0),
    TOVIX_PARAM(tTherapy, bSignalSelectorEnabled, "bSignalSelectorEnabled").byDefault(1),
    TOVIX_PARAM(tTherapy, bNPuzzleEnabled, "bNPuzzleEnabled").byDefault(1),
    TOVIX_PARAM(tTherapy, bSignalGeneratorEnabled, "bSignalGeneratorEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kTherapyTable = TOVIX_PARAM_TABLE("Parkinson speech therapy", kTherapyKeys);
const tTovixAlgCoreParamTable* const kTherapyTables[] = {&kTherapyTable};

// The row count is read from the instance, so iNumSelectedOut and iFrameshift must be set before
// the arrays are allocated. With 1 selected channel and a frameshift of 64 this is one row of 64
// samples.
const tTovixAlgCoreModuleArray kTherapyArrays[] = {
    TOVIX_MODULE_ARRAY(tTherapy, ppfSignalSelectorOutput, ps->iNumSelectedOut, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kTherapyType =
    TOVIX_MODULE_TYPE(tTherapy, "ParkSpeechThera", "Parkinson Speech Therapy", TOVIX_MODULE_PROFILER_ALWAYS,
                      kTherapyArrays, TOVIX_MODULE_COUNT(kTherapyArrays), kTherapyTables,
                      TOVIX_MODULE_COUNT(kTherapyTables));

// Returns false so that createChildren can report and leave in one statement.
bool fail(const char* pcMessage)
{
    TovixAlgCoreMessage(pcMessage, TOVIX_MESSAGE_ERROR);
    return false;
}

// Stops at the first child that fails and leaves those already made in ps, because Init answers
// false with a full Free. psList is null when the ini file could not be loaded.
bool createChildren(tTherapy* ps, const tTovixAlgCoreConfig* psList, const char* pcChildPrefix)
{
    const T_INT F = ps->iFrameshift;
    if (ps->bSignalSelectorEnabled)
    {
        // The selection takes one group of iNumMicIn channels and gives one group of
        // iNumSelectedOut, hence the two counts of 1 and the addresses of single integers.
        const T_INT iIn = ps->iNumMicIn;
        const T_INT iOut = ps->iNumSelectedOut;
        ps->psSignalSelector = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, "Sigsel",
                                                            "Signal Selection", F, ps->fSampleRate, F, 1, &iIn, 1,
                                                            &iOut);
        if (ps->psSignalSelector == nullptr)
            return fail("Parkinson Speech Therapy: Signal Selector could not be initialized.");
        // Each child is switched active here after its creation, since Process tests the child's
        // bActive as well as the therapy's own switch.
        ps->psSignalSelector->bActive = 1;
    }
    if (ps->bNPuzzleEnabled)
    {
        // The n-puzzle gets the prefix instead of psList, unlike the other two children, and is
        // sized for the selected channels, not for the microphones.
        ps->psNpuzzle = TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(
            ps->psMemManagement, ps->psProfiler, "NPuzzle", "N-puzzle", pcChildPrefix, F, ps->fSampleRate,
            ps->iNumSelectedOut);
        if (ps->psNpuzzle == nullptr)
            return fail("Parkinson Speech Therapy: N-Puzzle could not be initialized.");
        ps->psNpuzzle->bActive = 1;
    }
    if (ps->bSignalGeneratorEnabled)
    {
        ps->psSignalGenerator = TovixAlgCoreCommonSiggenInit(ps->psMemManagement, ps->psProfiler, psList, "Siggen",
                                                             "Signal Generator", F, ps->fSampleRate, ps->iNumOut);
        if (ps->psSignalGenerator == nullptr)
            return fail("Parkinson Speech Therapy: Signal generator could not be initialized.");
        ps->psSignalGenerator->bActive = 1;
        // The control is built from the finished generator, so it must come after it here and go
        // before it in Free.
        ps->psSignalGeneratorControl = TovixAlgCoreCommonSiggenInitExternalControl(ps->psSignalGenerator);
        if (ps->psSignalGeneratorControl == nullptr)
            return fail("Parkinson Speech Therapy: Signal generator external control could not be initialized.");
    }
    return true;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkSpeechtherapyGetType()
{
    return &kTherapyType;
}
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkSpeechtherapySettings()
{
    return &kTherapyTable;
}

tTovixAlgCoreLogoParkSpeechtherapy* TovixAlgCoreLogoParkSpeechtherapyInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    const char* pcLongName, const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMicIn,
    T_INT iNumOut)
{
    // The negated comparison also turns away a NaN sample rate, which fSampleRate <= 0 would let
    // through. Zero outputs are accepted, zero microphones are not, because Process may read
    // ppfMic[0].
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMicIn < 1 || iNumOut < 0)
        return nullptr;
    // The parent's prefix and this module's key are joined: "Parksigpro" and "ParkSpeechThera"
    // give "ParksigproParkSpeechThera". A null part counts as empty text.
    char pcChildPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcChildPrefix, sizeof(pcChildPrefix), "%s%s", pcPrefix ? pcPrefix : "",
                             pcKey ? pcKey : "");
    (void)pcLongName;  // the type's name
    tTherapy* ps = TovixAlgCoreModuleCreate<tTherapy>(&kTherapyType, psMemParent, psProfilerParent, iFrameshift,
                                                      fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    // The instance starts inactive whatever the file says; bActiveOnStartup is only stored here.
    ps->bActive = 0;
    ps->iFrameshiftOut = iFrameshift;
    ps->iNumMicIn = iNumMicIn;
    ps->iNumOut = iNumOut;
    // Must be set before createChildren and the array allocation, as both take their channel count
    // from it.
    ps->iNumSelectedOut = 1;
    // Defaults go in before the file is read, so they cannot overwrite a value from it.
    TovixAlgCoreParamTableSetDefaults(&kTherapyTable, ps, iFrameshift, fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixSpeechtherapyIniFile);
    if (psList != nullptr)
    {
        TovixAlgCoreParamTableRead(&kTherapyTable, ps, "", psList, iFrameshift, fSampleRate);
        // The older spelling counts only when the current one is absent. A file holding both
        // therefore follows bNPuzzleEnabled.
        if (TovixAlgCoreConfigFind("", "bNPuzzleEnabled", psList) == nullptr)
            TovixAlgCoreConfigGetBool("", kOlderNpuzzleKey, &ps->bNPuzzleEnabled, psList);
    }
    // The children read their own keys from psList, so it is freed only after this call, on
    // success and failure alike.
    const bool bMade = createChildren(ps, psList, pcChildPrefix);
    TovixAlgCoreConfigFree(psList);
    // The selection's output row also exists without the selection: the
    // n-puzzle then hears microphone channel 0 there.
    if (!bMade || TovixAlgCoreModuleAllocArrays(&kTherapyType, ps) != 0)
    {
        TovixAlgCoreLogoParkSpeechtherapyFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreLogoParkSpeechtherapyProcess(tTovixAlgCoreLogoParkSpeechtherapy* ps, T_FLOAT** ppfMic,
                                              T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->bSignalSelectorEnabled && ps->psSignalSelector != nullptr && ps->psSignalSelector->bActive)
        TovixAlgCoreCommonSigselProcess(ps->psSignalSelector, &ppfMic, &ps->ppfSignalSelectorOutput);
    else if (ps->psSignalSelector == nullptr)
        TovixPalCopy1DFloat(ppfMic[0], ps->ppfSignalSelectorOutput[0], ps->iFrameshift);
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* psNp = ps->psNpuzzle;
    // The n-puzzle is run, reset and freed through function pointers it carries itself. It reads
    // the shared row, so it must come after the selection or the copy.
    if (ps->bNPuzzleEnabled && psNp != nullptr && psNp->bActive)
        psNp->pfProcess(psNp, ps->ppfSignalSelectorOutput);
    if (ps->bSignalGeneratorEnabled && ps->psSignalGenerator != nullptr && ps->psSignalGenerator->bActive)
        TovixAlgCoreCommonSiggenProcess(ps->psSignalGenerator, ps->psSignalGeneratorControl, ppfOut);
}

// Returns the first nonzero result and leaves the later children untouched. The control is
// deactivated only after the generator has been reset; the selection has no step here.
int TovixAlgCoreLogoParkSpeechtherapyReset(tTovixAlgCoreLogoParkSpeechtherapy* ps)
{
    int iResult = 0;
    if (ps->psNpuzzle != nullptr)
        iResult = ps->psNpuzzle->pfReset(ps->psNpuzzle);
    if (iResult == 0 && ps->psSignalGenerator != nullptr)
        iResult = TovixAlgCoreCommonSiggenReset(ps->psSignalGenerator);
    if (iResult == 0 && ps->psSignalGeneratorControl != nullptr)
        iResult = TovixAlgCoreCommonSiggenDeactivateExternalControl(ps->psSignalGeneratorControl);
    return iResult;
}

// Also cleans up a half-built instance for Init. After a failing step the remaining children are
// not freed, and the instance is abandoned instead of destroyed.
int TovixAlgCoreLogoParkSpeechtherapyFree(tTovixAlgCoreLogoParkSpeechtherapy* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = TovixAlgCoreCommonSigselFree(ps->psSignalSelector);
    ps->psSignalSelector = nullptr;
    if (iResult == 0 && ps->psNpuzzle != nullptr)
    {
        iResult = ps->psNpuzzle->pfFree(ps->psNpuzzle);
        ps->psNpuzzle = nullptr;
    }
    if (iResult == 0 && ps->psSignalGeneratorControl != nullptr)
    {
        // Needs the generator as well as the control, so it has to run while the generator still
        // exists.
        iResult = TovixAlgCoreCommonSiggenFreeExternalControl(ps->psSignalGenerator, ps->psSignalGeneratorControl);
        ps->psSignalGeneratorControl = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonSiggenFree(ps->psSignalGenerator);
        ps->psSignalGenerator = nullptr;
    }
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kTherapyType, ps);
        // The caller gets the code of the child that failed, not a result of the abandoning.
        return iResult;
    }
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kTherapyType, ps);
}
