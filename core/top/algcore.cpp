// Algorithmic core top: main parameters, main signals, and the walks over
// the family table (family.h) that create, run, reset and free the families.

#include "core/top/algcore.h"

#include <cmath>

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/top/family.h"
#include "core/top/rows.h"

namespace
{

// Reads the main parameters, creates the enabled families, cuts one block of sample rows into
// named signal groups, and then drives the families once per frame through function pointers in
// the family table. Initialisation must come first and runs in a fixed order: globals, parameters,
// profiler, families, signals. Its outcome is kept in iInitResult, which the frame processing
// tests before it touches a row. The enable flags in the main parameters are shared state: a
// family that cannot be created has its flag cleared, and the later walks skip it. Freeing goes
// from the families back to the core's own memory context and stops at the first failure that
// counts.
const char* const kParametersFile = "parameters.ini";

// ------------------------------------------------------ parameters.ini

// A sample rate must be a finite number of at least 1 Hz; anything else is
// refused with its own message.
bool checkSampleRate(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    // The finite test comes first because infinity would pass the comparison with 1.0. NaN,
    // infinity, 0 and 0.5 are all refused here, while exactly 1.0 is accepted.
    if (std::isfinite(dValue) && dValue >= 1.0)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %g is not a valid sample rate, using %.1f.", pcFile, pcKey,
                         dValue, dKeep);
    return false;
}

// A channel count outside its range is refused as an error: the run would
// otherwise process without the inputs or outputs the file asks for (and
// record silence), and still end as if all was well.
bool checkChannelCount(const tTovixAlgCoreParam* p, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    // The limits come from the parameter's own table row, so the check and the message follow the
    // range given in TOVIX_MAIN_COUNT and need no second copy of the numbers.
    const double dMin = TovixAlgCoreParamMin(p, 1.0f), dMax = TovixAlgCoreParamMax(p, 1.0f);
    // Both ends of the range are valid, so 0 channels is a legal count. The test is written as an
    // acceptance, which means a NaN fails both comparisons and ends up in the error branch.
    if (dValue >= dMin && dValue <= dMax)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                         "%s: %s = %.0f is out of range (%.0f..%.0f): the processing would run without these "
                         "channels; the value stays %.0f.",
                         pcFile, pcKey, dValue, dMin, dMax, dKeep);
    return false;
}

// The key in the file is the field name itself, turned into text by the preprocessor. Renaming
// such a field therefore also renames its key, and existing parameter files would no longer switch
// it on.
#define TOVIX_MAIN_ENABLE(field) TOVIX_PARAM(tTovixAlgCoreMainParams, field, #field).byDefault(0)
// The key is passed separately from the field because two keys may feed one field, as iNumExtLspIn
// and iNumExtActIn do below. Each count defaults to 0, so a group the file does not mention gets
// no rows.
#define TOVIX_MAIN_COUNT(field, key)                                                                           \
    TOVIX_PARAM(tTovixAlgCoreMainParams, field, key).range(0, TOVIX_ALGCORE_MAX_CHANNELS).byDefault(0)        \
        .ownerChecks(checkChannelCount)

// Read in this order, so that of two names of one count the later one wins
// (iNumExtActIn over iNumExtLspIn, iNumExtSensOut over iNumExtMicOut).
const tTovixAlgCoreParam kMainParams[] = {
    TOVIX_MAIN_ENABLE(bActiveOnStartup),
    TOVIX_MAIN_ENABLE(bSyssimEnabled),
    TOVIX_MAIN_ENABLE(bAmbsimEnabled),
    TOVIX_MAIN_ENABLE(bAudioenhEnabled),
    TOVIX_MAIN_ENABLE(bCtcPreEnabled),
    TOVIX_MAIN_ENABLE(bCtcPostEnabled),
    TOVIX_MAIN_ENABLE(bDialogEnabled),
    TOVIX_MAIN_ENABLE(bExoEnabled),
    TOVIX_MAIN_ENABLE(bMeasrecEnabled),
    TOVIX_MAIN_ENABLE(bMedsigproEnabled),
    TOVIX_MAIN_ENABLE(bMixerEnabled),
    TOVIX_MAIN_ENABLE(bUwsigproEnabled),
    TOVIX_MAIN_ENABLE(bSpeechenhEnabled),
    TOVIX_MAIN_ENABLE(bSysevalEnabled),
    TOVIX_MAIN_ENABLE(bHwTestEnabled),
    TOVIX_PARAM(tTovixAlgCoreMainParams, fSampleRate, "fSampleRate").unit("Hz").min(1.0).byDefault(44100.0)
        .ownerChecks(checkSampleRate),
    TOVIX_PARAM(tTovixAlgCoreMainParams, iFrameshift, "iFrameshift").unit("samples")
        .range(1, TOVIX_ALGCORE_MAX_FRAMESHIFT).byDefault(64),
    TOVIX_MAIN_COUNT(iNumExtLspIn, "iNumExtLspIn"),
    TOVIX_MAIN_COUNT(iNumExtLspIn, "iNumExtActIn"),
    TOVIX_MAIN_COUNT(iNumAudioIn, "iNumAudioIn"),
    TOVIX_MAIN_COUNT(iNumStdMicIn, "iNumStdMicIn"),
    TOVIX_MAIN_COUNT(iNumAuxMicIn, "iNumAuxMicIn"),
    TOVIX_MAIN_COUNT(iNumPhoneIn, "iNumPhoneIn"),
    TOVIX_MAIN_COUNT(iNumPhoneToCtcPre, "iNumPhoneToCtcPre"),  // absent: iNumPhoneIn
    TOVIX_MAIN_COUNT(iNumTtsIn, "iNumTtsIn"),
    TOVIX_MAIN_COUNT(iNumMedIn, "iNumMedIn"),
    TOVIX_MAIN_COUNT(iNumHydIn, "iNumHydIn"),
    TOVIX_MAIN_COUNT(iNumExtMicOut, "iNumExtMicOut"),
    TOVIX_MAIN_COUNT(iNumExtMicOut, "iNumExtSensOut"),
    TOVIX_MAIN_COUNT(iNumHeadphoneOut, "iNumHeadphoneOut"),
    TOVIX_MAIN_COUNT(iNumStdLspOut, "iNumStdLspOut"),
    TOVIX_MAIN_COUNT(iNumAuxLspOut, "iNumAuxLspOut"),
    TOVIX_MAIN_COUNT(iNumPhoneOut, "iNumPhoneOut"),
    TOVIX_MAIN_COUNT(iNumPhoneFromCtcPost, "iNumPhoneFromCtcPost"),  // absent: iNumPhoneOut
    TOVIX_MAIN_COUNT(iNumRecognizerOut, "iNumRecognizerOut"),
    TOVIX_MAIN_COUNT(iNumMedOut, "iNumMedOut"),
    TOVIX_MAIN_COUNT(iNumProjOut, "iNumProjOut"),
    TOVIX_MAIN_COUNT(iNumSpeechenhReferenceInternal, "iNumSpeechenhReferenceInternal"),
};
#undef TOVIX_MAIN_ENABLE
#undef TOVIX_MAIN_COUNT
// The same table sets the defaults, reads the file and is handed out to callers, so a new row in
// kMainParams takes part in all three at once.
const tTovixAlgCoreParamTable kMainParamsTable = TOVIX_PARAM_TABLE("Main parameters", kMainParams);

// Fills the record from the loaded list and then derives the two card-side phone counts. The
// derivation has to follow the table read, since it copies counts that the read has just set.
void readParameters(tTovixAlgCoreMainParams* p, const tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreParamTableRead(&kMainParamsTable, p, "", psList, 1, 1.0f);
    // The phone rows at the card side default to those at speech enhancement.
    if (TovixAlgCoreConfigFind("", "iNumPhoneToCtcPre", psList) == nullptr)
        p->iNumPhoneToCtcPre = p->iNumPhoneIn;
    // The test asks whether the key is present, not whether the value is 0. With iNumPhoneOut = 2
    // and no iNumPhoneFromCtcPost the count becomes 2, whereas an explicit iNumPhoneFromCtcPost =
    // 0 stays 0 and leads to the warning below.
    if (TovixAlgCoreConfigFind("", "iNumPhoneFromCtcPost", psList) == nullptr)
        p->iNumPhoneFromCtcPost = p->iNumPhoneOut;
}

// The phone groups on the two sides of each channel transmission may differ
// in size; the bypass then copies the rows they have in common.
void warnAboutPhoneCounts(const tTovixAlgCoreMainParams* p)
{
    // A difference is only reported and both counts stay as they are. With iNumPhoneToCtcPre = 4
    // and iNumPhoneIn = 2, for example, the message announces 2 rows passed on.
    if (p->iNumPhoneToCtcPre != p->iNumPhoneIn)
        TovixAlgCoreMessagef(
            TOVIX_MESSAGE_WARNING,
            "Phone inputs: iNumPhoneToCtcPre (%d) differs from iNumPhoneIn (%d); without channel transmission "
            "%d rows are passed on and the others are silent.",
            static_cast<int>(p->iNumPhoneToCtcPre), static_cast<int>(p->iNumPhoneIn),
            tovixMinRows(p->iNumPhoneToCtcPre, p->iNumPhoneIn));
    if (p->iNumPhoneFromCtcPost != p->iNumPhoneOut)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Phone outputs: iNumPhoneFromCtcPost (%d) differs from iNumPhoneOut (%d); without channel "
                             "transmission %d rows are passed on and the others are silent.",
                             static_cast<int>(p->iNumPhoneFromCtcPost), static_cast<int>(p->iNumPhoneOut),
                             tovixMinRows(p->iNumPhoneFromCtcPost, p->iNumPhoneOut));
}

// ---------------------------------------------------------------- globals

// The record's globals become the process-wide ones; folder paths and the
// frame clock already set up in the record in use are taken over where the
// core's record has none.
void installGlobals(tTovixAlgCore* psCore)
{
    tTovixAlgCoreGlobals* psCurrent = TovixAlgCoreGetGlobals();
    tTovixAlgCoreGlobals* psOwn = &psCore->sGlobals;
    // Initialising a record that is already the installed one has nothing to take over, so it
    // leaves here.
    if (psCurrent == psOwn)
        return;
    // The list holds pointers to members, so one loop can treat every path alike. A new path needs
    // an entry here as well as a larger TOVIX_NUM_MAIN_PATHS: with too few entries the rest of the
    // array would be null member pointers, which the loop below would dereference.
    char* tTovixAlgCoreGlobals::*const kPaths[TOVIX_NUM_MAIN_PATHS] = {
        &tTovixAlgCoreGlobals::pcConfigPath,       &tTovixAlgCoreGlobals::pcSignalPath,
        &tTovixAlgCoreGlobals::pcLocalSignalPath,  &tTovixAlgCoreGlobals::pcAmbsimSignalPath,
        &tTovixAlgCoreGlobals::pcSystemsPath,      &tTovixAlgCoreGlobals::pcRecordingsPath,
        &tTovixAlgCoreGlobals::pcMeasurementsPath, &tTovixAlgCoreGlobals::pcSysEvalPath,
        &tTovixAlgCoreGlobals::pcParkSigProPath,   &tTovixAlgCoreGlobals::pcCardioReportsPath,
        &tTovixAlgCoreGlobals::pcBinarydataPath,   &tTovixAlgCoreGlobals::pcLogPath};
    // Only paths still null are filled, so a path set in the core's own record wins. The pointer
    // is copied and not the text, which leaves both records referring to the same string.
    for (char* tTovixAlgCoreGlobals::*pm : kPaths)
        if (psOwn->*pm == nullptr)
            psOwn->*pm = psCurrent->*pm;
    // A limit of 0 marks a frame clock that has not been set up. Limit, period and counter are
    // taken over together, because a counter is only meaningful with the limit it runs against.
    if (psOwn->iFrameCounterLimit == 0)
    {
        psOwn->iFrameCounterLimit = psCurrent->iFrameCounterLimit;
        psOwn->fFramePeriod = psCurrent->fFramePeriod;
        psOwn->iFrameCounter.store(psCurrent->iFrameCounter.load(std::memory_order_relaxed),
                                   std::memory_order_relaxed);
    }
    TovixAlgCoreSetGlobals(psOwn);
}

// ------------------------------------------------------------- families

const tTovixAlgCoreFamily& familyAt(const tTovixAlgCoreFamilyTable* psTable, int iWalk, int iStep)
{
    // Two lookups: the walk and the step give a row index, and the index gives the family. Each
    // walk can thus have its own order over the same rows, and a step number must not be used as a
    // row number.
    return psTable->asRows[psTable->aaiFamilyAt[iWalk][iStep]];
}

// Enabled and created: the reset and free walks reach only these.
bool exists(const tTovixAlgCore* psCore, const tTovixAlgCoreFamily& sFamily)
{
    // The flag is tested first, so pfModule is not called for a family that is switched off.
    // Clearing the flag is therefore enough to take a family out of the reset and free walks.
    return psCore->sMainParams.*sFamily.pbEnabled && sFamily.pfModule(psCore) != nullptr;
}

// Creates the enabled families in the init order.  Once the result is not 0
// every later family is switched off without being tried; a family that
// fails is reported by its text and switched off.
void initFamilies(tTovixAlgCore* psCore, int* piResult)
{
    const tTovixAlgCoreFamilyTable* psTable = TovixAlgCoreFamilyGetTable();
    for (int i = 0; i < psTable->aiNumSteps[TOVIX_FAMILY_WALK_INIT]; i++)
    {
        const tTovixAlgCoreFamily& sFamily = familyAt(psTable, TOVIX_FAMILY_WALK_INIT, i);
        // A pointer to the flag in the main parameters, not a copy: clearing it below is what the
        // process, reset and free walks see later.
        T_BOOL* pbEnabled = &(psCore->sMainParams.*sFamily.pbEnabled);
        if (!*pbEnabled)
            continue;
        // A refusal by pfCanCreate switches off just this family and leaves the result at 0, so
        // the walk goes on and the core can still start. A failing pfInit, in contrast, sets the
        // result and thereby ends creation for all families after it.
        if (*piResult != 0 || (sFamily.sInit.pfCanCreate != nullptr && !sFamily.sInit.pfCanCreate(psCore)))
        {
            *pbEnabled = 0;
            continue;
        }
        if (sFamily.sInit.pfInit(psCore) == 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "%s Init successful.", sFamily.pcText);
            continue;
        }
        *pbEnabled = 0;
        // Quiet refers only to the family's own message. The result becomes 1 instead of -1, which
        // is still non-zero, so the core's initialisation counts as failed in either case.
        if (sFamily.iFlags & TOVIX_FAMILY_QUIET_INIT_FAILURE)
            *piResult = 1;
        else
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s Init failed!", sFamily.pcText);
            *piResult = -1;
        }
    }
}

}  // namespace

// ========================================================= main parameters

void TovixAlgCoreMainParamsSetDefaults(tTovixAlgCoreMainParams* p)
{
    // The two pointers are saved around the wipe because the assignment below zeroes the whole
    // record. Without this, the context that TovixAlgCoreMainParamsInit has stored just before
    // calling here would be lost.
    tTovixAlgCoreMemManagement* psMem = p->psMemManagement;
    tTovixAlgCoreDeviceparameters* psDevparams = p->psDeviceparameters;
    *p = tTovixAlgCoreMainParams{};
    p->psMemManagement = psMem;
    p->psDeviceparameters = psDevparams;
    TovixAlgCoreParamTableSetDefaults(&kMainParamsTable, p);
    // fLatencyMs has no row in the table, so its start value is set by hand, and only after the
    // wipe that would have made it 0.
    p->fLatencyMs = -1.0f;
}

const tTovixAlgCoreParamTable* TovixAlgCoreMainParamsGetTable()
{
    return &kMainParamsTable;
}

// Creates the parameter context, then sets defaults, reads the file and creates the device
// parameters. A non-zero return leaves behind what was already created, with the pointers still in
// the record, so that TovixAlgCoreFree can find it.
int TovixAlgCoreMainParamsInit(tTovixAlgCoreMainParams* p, tTovixAlgCoreMemManagement* psParentMem)
{
    p->psMemManagement = TovixAlgCoreMemmanInit(psParentMem, "Params", "Main parameters");
    TovixAlgCoreMainParamsSetDefaults(p);
    // Without its context nothing can be created beneath it.
    if (p->psMemManagement == nullptr)
        return -1;

    // A list that could not be loaded is no error at this point: the defaults stay in force, which
    // means all families off, no channels, 44100 Hz and 64 samples per frame.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kParametersFile);
    if (psList != nullptr)
        readParameters(p, psList);
    TovixAlgCoreConfigFree(psList);
    warnAboutPhoneCounts(p);

    // Has to follow the reading of the file, since the device parameters are created for the final
    // channel counts.
    p->psDeviceparameters =
        TovixAlgCoreDeviceparametersInit(p->psMemManagement, p->iNumStdMicIn, p->iNumAuxMicIn, p->iNumStdLspOut,
                                         p->iNumAuxLspOut, p->iNumStdLspOut, p->iNumStdMicIn);
    if (p->psDeviceparameters == nullptr)
    {
        TovixAlgCoreMessage("Device parameter init failed!", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    return 0;
}

// Releases the device parameters only; the context they were created under is closed separately by
// TovixAlgCoreFree. On failure the pointer is kept, so the record still shows that they exist.
int TovixAlgCoreMainParamsFree(tTovixAlgCoreMainParams* p)
{
    const int iResult = TovixAlgCoreDeviceparametersFree(p->psDeviceparameters);
    if (iResult == 0)
        p->psDeviceparameters = nullptr;
    return iResult;
}

// ============================================================ main signals

int TovixAlgCoreMainSignalsInit(tTovixAlgCoreMainSignals* s, tTovixAlgCoreMainParams* p,
                                tTovixAlgCoreMemManagement* psParentMem)
{
    s->psMemManagement = TovixAlgCoreMemmanInit(psParentMem, "Signals", "Main signals");

    // These sums must name the same counts as the take() calls further down. The phone inputs
    // enter with the card-side count iNumPhoneToCtcPre, because that is the size of ppfPhoneIn;
    // iNumPhoneIn sizes an internal group instead.
    p->iNumInputSignals = p->iNumExtLspIn + p->iNumAudioIn + p->iNumHydIn + p->iNumPhoneToCtcPre + p->iNumTtsIn +
                          p->iNumStdMicIn + p->iNumAuxMicIn + p->iNumMedIn;
    p->iNumOutputSignals = p->iNumExtMicOut + p->iNumHeadphoneOut + p->iNumProjOut + p->iNumPhoneFromCtcPost +
                           p->iNumRecognizerOut + p->iNumStdLspOut + p->iNumAuxLspOut + p->iNumMedOut;
    // The factor 4 stands for four groups of each kind: three loudspeaker inputs to the mixer plus
    // the previous frame's loudspeakers, and three auxiliary loudspeaker sources plus the previous
    // frame's auxiliary loudspeakers. Adding another such group means changing the factor too.
    p->iNumInternalSignals = 4 * p->iNumStdLspOut + 4 * p->iNumAuxLspOut + p->iNumProjOut +
                             p->iNumSpeechenhReferenceInternal + p->iNumStdMicIn + p->iNumAuxMicIn + p->iNumPhoneIn +
                             p->iNumPhoneOut;
    p->iNumAllSignals = p->iNumInputSignals + p->iNumOutputSignals + p->iNumInternalSignals;

    if (s->psMemManagement == nullptr)
        return -1;
    const int F = p->iFrameshift;
    // With no signals at all nothing is allocated. That is consistent with take(), which then
    // returns null for every group and does not use ppfAll.
    if (p->iNumAllSignals > 0)
    {
        const int iAlloc =
            TovixAlgCoreMemmanAlloc2D(&s->ppfAll, p->iNumAllSignals, F, sizeof(T_FLOAT), "ppfAll", s->psMemManagement);
        if (iAlloc != 0)
            return iAlloc;
    }

    int iResult = 0;
    int iRow = 0;
    // Hands out the next iRows row pointers of ppfAll and moves the position on; the groups are
    // views into that block and are not freed on their own. With 2 external loudspeaker, 2 audio,
    // 0 hydrophone and 1 phone row, the groups start at rows 0 and 2, then null, then row 4. It
    // does not check the end of the block, which is why the position is compared with the sums
    // after each run.
    auto take = [&](int iRows) -> T_FLOAT** {
        T_FLOAT** ppf = iRows > 0 ? s->ppfAll + iRow : nullptr;
        iRow += iRows;
        return ppf;
    };

    // Inputs and outputs each form one run: the I/O signal mappers address
    // them from their first row.
    s->ppfInputs = p->iNumInputSignals > 0 ? s->ppfAll + iRow : nullptr;
    s->ppfExtLspIn = take(p->iNumExtLspIn);
    s->ppfAudioIn = take(p->iNumAudioIn);
    s->ppfHydIn = take(p->iNumHydIn);
    s->ppfPhoneIn = take(p->iNumPhoneToCtcPre);
    s->ppfTtsIn = take(p->iNumTtsIn);
    s->ppfStdMicIn = take(p->iNumStdMicIn);
    s->ppfAuxMicIn = take(p->iNumAuxMicIn);
    s->ppfMedIn = take(p->iNumMedIn);
    // Catches a group that was added to the sum but not to the calls above, or the reverse. The
    // remaining groups are still assigned, but the result of -1 keeps TovixAlgCoreProcess from
    // working on them.
    if (iRow != p->iNumInputSignals)
    {
        TovixAlgCoreMessage("Algcore signals: Error when counting the input signals!", TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }

    s->ppfOutputs = p->iNumOutputSignals > 0 ? s->ppfAll + iRow : nullptr;
    s->ppfExtMicOut = take(p->iNumExtMicOut);
    s->ppfHeadphoneOut = take(p->iNumHeadphoneOut);
    s->ppfProjOut = take(p->iNumProjOut);
    s->ppfPhoneOut = take(p->iNumPhoneFromCtcPost);
    s->ppfRecognizerOut = take(p->iNumRecognizerOut);
    s->ppfStdLspOut = take(p->iNumStdLspOut);
    s->ppfAuxLspOut = take(p->iNumAuxLspOut);
    s->ppfMedOut = take(p->iNumMedOut);
    if (iRow != p->iNumInputSignals + p->iNumOutputSignals)
    {
        TovixAlgCoreMessage("Algcore signals: Error when counting the output signals!", TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }

    // The internal rows follow the outputs directly, so they too can be addressed as one run from
    // their first row.
    s->ppfInternals = p->iNumInternalSignals > 0 ? s->ppfAll + iRow : nullptr;
    s->ppfSpeechenhToMixerInternal = take(p->iNumStdLspOut);
    s->ppfAudioenhToMixerInternal = take(p->iNumStdLspOut);
    s->ppfUwToMixerInternalLspOut = take(p->iNumStdLspOut);
    s->ppfUwToMixerInternalProjOut = take(p->iNumProjOut);
    s->ppfSpeechenhReferenceInternal = take(p->iNumSpeechenhReferenceInternal);
    s->ppfStdMicAndSyssimInternal = take(p->iNumStdMicIn);
    s->ppfAuxMicAndSyssimInternal = take(p->iNumAuxMicIn);
    s->ppfLspOutPrevFrameInternal = take(p->iNumStdLspOut);
    s->ppfAuxLspOutPrevFrameInternal = take(p->iNumAuxLspOut);
    s->ppfAmbsimToAuxLspInternal = take(p->iNumAuxLspOut);
    s->ppfMedsigproToAuxLspInternal = take(p->iNumAuxLspOut);
    s->ppfSysevalToAuxLspInternal = take(p->iNumAuxLspOut);
    s->ppfPhoneToSpeechenhInternal = take(p->iNumPhoneIn);
    s->ppfPhoneToCtcPostInternal = take(p->iNumPhoneOut);
    if (iRow != p->iNumInputSignals + p->iNumOutputSignals + p->iNumInternalSignals)
    {
        TovixAlgCoreMessage("Algcore signals: Error when counting the internal signals!", TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }

    // The order of the two allocations matters: the text pointer lives inside the result record,
    // and the short-circuit keeps it from being touched when the record itself could not be
    // allocated.
    if (TovixAlgCoreMemmanAlloc0D(&s->psSpeechRecognitionResult,
                                  static_cast<int>(sizeof(tTovixAlgCoreSpeechRecognitionResult)),
                                  "psSpeechRecognitionResult", s->psMemManagement) != 0 ||
        TovixAlgCoreMemmanAlloc1D(&s->psSpeechRecognitionResult->pcString, TOVIX_TEXT_SIZE, 1, "pcString",
                                  s->psMemManagement) != 0)
        iResult = -1;

    if (iRow != p->iNumAllSignals)
    {
        TovixAlgCoreMessage("Algcore signals: Error when counting the signals!", TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }
    return iResult;
}

void TovixAlgCoreMainSignalsReset(tTovixAlgCoreMainSignals* s, const tTovixAlgCoreMainParams* p)
{
    // Either pointer may still be null if the initialisation ended early, so each is tested. The
    // rows are cleared in place and keep their addresses, and so the group pointers remain valid.
    if (s->ppfAll != nullptr)
        tovixZeroRows(s->ppfAll, p->iNumAllSignals, p->iFrameshift);
    if (s->psSpeechRecognitionResult != nullptr)
    {
        s->psSpeechRecognitionResult->bState = 0;
        if (s->psSpeechRecognitionResult->pcString != nullptr)
            s->psSpeechRecognitionResult->pcString[0] = '\0';
    }
}

int TovixAlgCoreMainSignalsFree(tTovixAlgCoreMainSignals* s, const tTovixAlgCoreMainParams* p)
{
    // Kept in a local because the record that holds it is wiped at the end.
    tTovixAlgCoreMemManagement* psMem = s->psMemManagement;
    if (psMem == nullptr)
        return 0;  // never created: nothing to free
    // The text goes before the record that points to it; the other way round its address would be
    // gone.
    if (s->psSpeechRecognitionResult != nullptr)
    {
        if (s->psSpeechRecognitionResult->pcString != nullptr)
            TovixAlgCoreMemmanFree1D(&s->psSpeechRecognitionResult->pcString, TOVIX_TEXT_SIZE, 1, psMem);
        TovixAlgCoreMemmanFree0D(&s->psSpeechRecognitionResult,
                                 static_cast<int>(sizeof(tTovixAlgCoreSpeechRecognitionResult)), psMem);
    }
    // The sizes are passed again on freeing, so iNumAllSignals and iFrameshift must still have the
    // values used for the allocation.
    if (s->ppfAll != nullptr)
        TovixAlgCoreMemmanFree2D(&s->ppfAll, p->iNumAllSignals, p->iFrameshift, sizeof(T_FLOAT), psMem);
    // The context is closed last, after everything allocated from it. If that fails, the record is
    // not wiped and the error goes back to the caller.
    const int iResult = TovixAlgCoreMemmanDeinit(psMem);
    if (iResult == 0)
    {
        // Nothing points into the freed block any more.
        *s = tTovixAlgCoreMainSignals{};
    }
    return iResult;
}

// ================================================ mixer input registration

void TovixAlgCoreGetMixerInputGroups(const tTovixAlgCore* psCore,
                                     tTovixAlgCoreMainSignalGroup pasGroups[TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS])
{
    const tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    const tTovixAlgCoreMainSignals* s = &psCore->sMainSignals;
    // Built afresh on each call from the current pointers and counts, so it is useful only after
    // the main signals exist; before that the rows are null. The two microphone groups depend on
    // the system simulation being enabled, the others only on their row count.
    const tTovixAlgCoreMainSignalGroup groups[] = {
        {s->ppfSpeechenhToMixerInternal, p->iNumStdLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfSpeechenhToMixerInternal",
         "Speech enhancement output", true},
        {s->ppfAudioenhToMixerInternal, p->iNumStdLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfAudioenhToMixerInternal",
         "Audio enhancement output", true},
        {s->ppfUwToMixerInternalLspOut, p->iNumStdLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfUwToMixerInternalLspOut",
         "Sonar signal processing output (to Lsp)", true},
        {s->ppfUwToMixerInternalProjOut, p->iNumProjOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfUwToMixerInternalProjOut",
         "Sonar signal processing output (to Proj)", true},
        {s->ppfSpeechenhReferenceInternal, p->iNumSpeechenhReferenceInternal, TOVIX_SAL_AXIS_CHANNEL,
         "ppfSpeechenhReferenceInternal", "Speech enhancement reference", true},
        {s->ppfStdMicAndSyssimInternal, p->iNumStdMicIn, TOVIX_SAL_AXIS_MICROPHONE, "ppfStdMicAndSyssimInternal",
         "Standard microphones and system simulation output", p->bSyssimEnabled != 0},
        {s->ppfAuxMicAndSyssimInternal, p->iNumAuxMicIn, TOVIX_SAL_AXIS_CHANNEL, "ppfAuxMicAndSyssimInternal",
         "Aux microphones and system simulation output", p->bSyssimEnabled != 0},
        {s->ppfAmbsimToAuxLspInternal, p->iNumAuxLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfAmbsimToAuxLspInternal",
         "Ambiance simulation output", true},
        {s->ppfMedsigproToAuxLspInternal, p->iNumAuxLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER,
         "ppfMedsigproToAuxLspInternal", "Medical signal processing output", true},
        {s->ppfSysevalToAuxLspInternal, p->iNumAuxLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfSysevalToAuxLspInternal",
         "System evaluation output", true},
    };
    static_assert(sizeof(groups) / sizeof(groups[0]) == TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS,
                  "one entry per mixer input group");
    for (int i = 0; i < TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS; i++)
        pasGroups[i] = groups[i];
}

bool TovixAlgCoreMainSignalGroupExists(const tTovixAlgCoreMainSignalGroup* psGroup)
{
    // A group without rows has a null pointer from take(), so it must be left out of the
    // registration. The condition covers groups that have rows but are not offered in the current
    // configuration.
    return psGroup->bCondition && psGroup->iRows != 0;
}

int TovixAlgCoreRegisterMainSignalGroup(const tTovixAlgCore* psCore, const tTovixAlgCoreMainSignalGroup* psGroup)
{
    const tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    // The signal is described as rows by samples, with the group's own axis first. The
    // registration uses the context of the main signals, the one the rows were allocated from.
    return TovixAlgCoreSalAddSignal(psGroup->ppf, psCore->sMainSignals.psMemManagement, psGroup->pcName,
                                    psGroup->pcDescription, p->fSampleRate, p->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                    TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                    {{psGroup->eAxis, psGroup->iRows}, {TOVIX_SAL_AXIS_SAMPLE, p->iFrameshift}});
}

// Stops at the first group that cannot be registered and returns its result; the groups before it
// stay registered.
int TovixAlgCoreRegisterMixerInputs(tTovixAlgCore* psCore)
{
    tTovixAlgCoreMainSignalGroup groups[TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS];
    TovixAlgCoreGetMixerInputGroups(psCore, groups);
    for (const tTovixAlgCoreMainSignalGroup& g : groups)
    {
        if (!TovixAlgCoreMainSignalGroupExists(&g))
            continue;
        const int iResult = TovixAlgCoreRegisterMainSignalGroup(psCore, &g);
        if (iResult != 0)
            return iResult;
    }
    return 0;
}

// =================================================================== init

void TovixAlgCoreInit(tTovixAlgCore* psCore, tTovixAlgCoreMemManagement* psParentMem,
                      tTovixAlgCoreProfiler* psParentProfiler)
{
    tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    // The vector layer needs no start-up of its own (it replaces the
    // platform library's initialisation).
    TovixAlgCoreMessage("Start of the initialization of the algorithmic core", TOVIX_MESSAGE_INFO);
    installGlobals(psCore);
    // Gives the record defined values before anything can fail. If the memory context cannot be
    // created, all enable flags are 0 and the family walk below finds nothing to create.
    TovixAlgCoreMainParamsSetDefaults(p);

    int iResult = 0;
    psCore->psMemManagement = TovixAlgCoreMemmanInit(psParentMem, "Algcore", "Algorithmic core");
    if (psCore->psMemManagement == nullptr)
    {
        TovixAlgCoreMessage("The initialization of the memory manager (algorithmic core) has failed!",
                            TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }

    // Nothing is created beneath a context that does not exist.
    if (iResult == 0 && TovixAlgCoreMainParamsInit(p, psCore->psMemManagement) != 0)
    {
        TovixAlgCoreMessage("The initialization of the main parameter section (algorithmic core) has failed!",
                            TOVIX_MESSAGE_ERROR);
        iResult = -1;
    }

    if (iResult == 0)
    {
        // Needs the frame length and sample rate, and therefore comes after the parameters have
        // been read.
        psCore->psProfiler = TovixAlgCoreProfilerInit(psParentProfiler, psCore->psMemManagement, "Algcore",
                                                      "Algorithmic core", p->iFrameshift, p->fSampleRate);
        if (psCore->psProfiler == nullptr)
        {
            TovixAlgCoreMessage("The initialization of the profiler has failed!", TOVIX_MESSAGE_ERROR);
            iResult = -1;
        }
    }

    // Runs even after an earlier failure, because it then clears the flags of all families that
    // are still enabled. The main signals do not exist yet, so a family's init can rely on the
    // channel counts but not on the row pointers.
    initFamilies(psCore, &iResult);

    if (iResult == 0)
    {
        iResult = TovixAlgCoreMainSignalsInit(&psCore->sMainSignals, p, psCore->psMemManagement);
        if (iResult == 0)
            TovixAlgCoreMessage("The initialization of the main signal section (algorithmic core) has been successful!",
                                TOVIX_MESSAGE_DEBUG);
        else
            TovixAlgCoreMessage(
                "The initialization of the main signal section (algorithmic core) has not been successful!",
                TOVIX_MESSAGE_ERROR);
    }

    // Both 1 and -1 are stored as they are; TovixAlgCoreProcess accepts nothing but 0.
    psCore->iInitResult = iResult;
    if (iResult == 0)
    {
        psCore->bRun.store(p->bActiveOnStartup, std::memory_order_relaxed);
        // Registration has to wait for the main signals, whose row pointers it passes on.
        if (TovixAlgCoreRegisterMixerInputs(psCore) == 0)
            TovixAlgCoreMessage("Algorithmic core successfully initialized.", TOVIX_MESSAGE_INFO);
        else
            TovixAlgCoreMessage("Algorithmic core initialization failed!", TOVIX_MESSAGE_ERROR);
    }
    else
    {
        psCore->bRun.store(0, std::memory_order_relaxed);
        p->bExoEnabled = 0;
        TovixAlgCoreMessage("Algorithmic core initialization failed!", TOVIX_MESSAGE_ERROR);
    }
}

// ================================================================ process

void TovixAlgCoreProcess(tTovixAlgCore* psCore)
{
    // Only a core that initialised soundly has rows to work on.
    if (psCore->iInitResult != 0 || psCore->psProfiler == nullptr)
        return;
    const tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    const tTovixAlgCoreFamilyTable* psTable = TovixAlgCoreFamilyGetTable();
    const int iSteps = psTable->aiNumSteps[TOVIX_FAMILY_WALK_PROCESS];

    // The scope object lives until the function returns, so it also spans the early return of a
    // step that runs alone.
    tTovixAlgCoreProfilerScope sProfileCore(psCore->psProfiler);
    // Cleared before any step runs, so a frame in which nothing writes these rows gives silence
    // and not the previous frame's samples again.
    tovixZeroRows(psCore->sMainSignals.ppfAuxLspOut, p->iNumAuxLspOut, p->iFrameshift);

    for (const tTovixAlgCoreFamilyStep* ps = psTable->asProcessSteps; ps != psTable->asProcessSteps + iSteps; ps++)
    {
        // A step is bypassed in two cases: its family is switched off, or its process function
        // returns false. Routing happens only after a true result, so for each step at most one of
        // route and bypass runs.
        if (p->*ps->pbEnabled && ps->pfProcess(psCore))
        {
            if (ps->pfRoute != nullptr)
                ps->pfRoute(psCore);
            // A running hardware test owns the microphones and loudspeakers alone.
            if (ps->bRunsAlone)
            {
                return;
            }
        }
        else if (ps->pfBypass != nullptr)
            ps->pfBypass(psCore);
    }

    // The frame ends form a pass of their own after all steps, for work that has to see the
    // finished frame. They are not reached when a step that runs alone has ended the frame above.
    for (int i = 0; i < psTable->iNumFrameEnds; i++)
    {
        const tTovixAlgCoreFamily& sFamily = psTable->asRows[psTable->aiFrameEndFamily[i]];
        if (p->*sFamily.pbEnabled)
            sFamily.sProcess.pfFrameEnd(psCore);
    }

}

// ================================================================== reset

void TovixAlgCoreReset(tTovixAlgCore* psCore)
{
    tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    // The counter and the signal rows are reset before the families, so a family's reset already
    // finds frame zero conditions and silent rows.
    TovixAlgCoreResetFrameCounter();
    TovixAlgCoreMainSignalsReset(&psCore->sMainSignals, p);

    // Some families' reset results are ignored (their rows say so); any
    // other failure ends the reset.
    const tTovixAlgCoreFamilyTable* psTable = TovixAlgCoreFamilyGetTable();
    int iResult = 0;
    // The result is part of the loop condition: the first failure that counts ends the walk, and
    // the families after it are not reset.
    for (int i = 0; i < psTable->aiNumSteps[TOVIX_FAMILY_WALK_RESET] && iResult == 0; i++)
    {
        const tTovixAlgCoreFamily& sFamily = familyAt(psTable, TOVIX_FAMILY_WALK_RESET, i);
        if (!exists(psCore, sFamily))
            continue;
        const int iFamilyResult = sFamily.sReset.pfReset(psCore);
        // An ignored failure is not stored, so the result stays 0 and the walk continues.
        if (!(sFamily.iFlags & TOVIX_FAMILY_RESET_RESULT_IGNORED))
            iResult = iFamilyResult;
    }
    if (iResult != 0)
        TovixAlgCoreMessage("Algorithmic core reset failed!", TOVIX_MESSAGE_ERROR);
}

// =================================================================== free

namespace
{

// Frees the enabled families that exist, in the free order.  False when a
// free failed whose result counts.
bool freeFamilies(tTovixAlgCore* psCore)
{
    // The free walk has its own order in the table, independent of the init order. The free
    // function is called before the flag is looked at, so a family with an ignored result is still
    // freed.
    const tTovixAlgCoreFamilyTable* psTable = TovixAlgCoreFamilyGetTable();
    for (int i = 0; i < psTable->aiNumSteps[TOVIX_FAMILY_WALK_FREE]; i++)
    {
        const tTovixAlgCoreFamily& sFamily = familyAt(psTable, TOVIX_FAMILY_WALK_FREE, i);
        if (!exists(psCore, sFamily))
            continue;
        if (sFamily.sFree.pfFree(psCore) != 0 && !(sFamily.iFlags & TOVIX_FAMILY_FREE_RESULT_IGNORED))
            return false;
    }
    return true;
}

}  // namespace

// Takes the core down from the inside out: families, signal rows, device parameters, parameter
// context, profiler, and last the core's own context, which the others were created beneath.
// Pointers are tested first, so it also copes with a core whose initialisation ended early.
void TovixAlgCoreFree(tTovixAlgCore* psCore)
{
    tTovixAlgCoreMainParams* p = &psCore->sMainParams;
    // A failing free stops here; what it left is reported and freed by the
    // root context's teardown at the end of the shut-down.
    if (!freeFamilies(psCore))
        return;

    if (TovixAlgCoreMainSignalsFree(&psCore->sMainSignals, p) != 0)
        return;
    if (p->psDeviceparameters != nullptr && TovixAlgCoreMainParamsFree(p) != 0)
        return;
    // Can only be closed once the device parameters created in it are gone. The pointer is cleared
    // after success alone, so a failure leaves it visible in the record.
    if (p->psMemManagement != nullptr)
    {
        if (TovixAlgCoreMemmanDeinit(p->psMemManagement) != 0)
            return;
        p->psMemManagement = nullptr;
    }
    if (psCore->psProfiler != nullptr)
    {
        // The profiler was created from the core's context and needs it again here, so it has to
        // go before that context is closed.
        TovixAlgCoreProfilerDeinit(psCore->psProfiler, psCore->psMemManagement);
        psCore->psProfiler = nullptr;
    }
    if (psCore->psMemManagement != nullptr)
    {
        TovixAlgCoreMemmanDeinit(psCore->psMemManagement);
        psCore->psMemManagement = nullptr;
    }
}
