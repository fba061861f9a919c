/*
 * Plays recorded speech into auxiliary loudspeakers, choosing each recording by a random walk over
 * a set of states and by the noise measured at the microphones. Each frame runs from microphone
 * signals through the analysis filterbank and the noise estimation to the signal selection, which
 * writes the loudspeaker buffers. The selection holds two wave readers: one plays the current
 * state while a background job draws the next state and loads it into the other, and the two
 * change places when the recording ends. Settings come from an ini file, and their counts must be
 * read before the arrays they size are made. After Init, Reset puts the first recording into the
 * play reader, and Free waits for a running load before it releases anything.
 */
#include "core/ambsim/lombardspk.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimLombardspk tLombard;
typedef tTovixAlgCoreAmbsimLombardspkSignalsel tSel;
typedef tTovixAlgCoreAmbsimLombardspkState tState;

// Read separately by the module, by the signal selection and by each state, so all three levels
// find their keys in the same file unless it names another one for the states.
const char kFileName[] = "lombardspk.ini";
// Floor of the measured noise magnitude (-400 dB): the level stays finite,
// so the gain adaptation never meets -inf times a zero slope.
const double kNoiseFloor = 1e-20;

// ------------------------------------------------------------ tables

const tTovixAlgCoreParam kLombardSettings[] = {
    TOVIX_PARAM(tLombard, bActiveLombardspk, "bActiveLombardspk").byDefault(1),
    TOVIX_PARAM(tLombard, bAnalysisFbMicInEnabled, "bAnalysisFbMicInEnabled").byDefault(1),
    TOVIX_PARAM(tLombard, bNoiseestimationEnabled, "bNoiseestimationEnabled").byDefault(1),
    TOVIX_PARAM(tLombard, bSignalselectionEnabled, "bSignalselectionEnabled").byDefault(1),
    TOVIX_PARAM(tLombard, iFftOrder, "iFftOrder").byDefault(512).range(4, 65536).shape(),
};
const tTovixAlgCoreParamTable kLombardTable = TOVIX_PARAM_TABLE("Lombard speaker settings", kLombardSettings);
const tTovixAlgCoreParamTable* const kLombardTables[] = {&kLombardTable};
// Holds one spectrum per microphone with iFftOrder / 2 + 1 bins, for example 257 bins for an order
// of 512. The sizes come from fields of the instance, so Init has to fill in the channel count and
// the final FFT order before it allocates.
const tTovixAlgCoreModuleArray kLombardArrays[] = {
    TOVIX_MODULE_ARRAY(tLombard, ppcSignal, TovixAlgCoreAtLeastOne(ps->iNumAuxMicIn), ps->iFftOrder / 2 + 1),
};
const tTovixAlgCoreModuleType kLombardType = TOVIX_MODULE_TYPE(
    tLombard, "Lombardspk", "Lombard speaker", TOVIX_MODULE_PROFILER_UNDER_PARENT, kLombardArrays,
    TOVIX_MODULE_COUNT(kLombardArrays), kLombardTables, TOVIX_MODULE_COUNT(kLombardTables));

const tTovixAlgCoreParam kSelSettings[] = {
    TOVIX_PARAM(tSel, bActiveSignalsel, "bActiveSignalsel").byDefault(1),
    TOVIX_PARAM(tSel, bSignalselWavreaderEnabled, "bSignalselWavreaderEnabled").byDefault(1),
    TOVIX_PARAM(tSel, bLGAEnabled, "bLGAEnabled").byDefault(1),
    TOVIX_PARAM(tSel, bLGAActive, "bLGAActive").byDefault(1),
    TOVIX_PARAM(tSel, bDataSetEnabled, "bDataSetEnabled").byDefault(1),
    TOVIX_PARAM(tSel, fSignalselGlobalGaindB, "fSignalselGlobalGaindB").byDefault(10.0).unit("dB"),
    TOVIX_PARAM(tSel, fLGAInc, "fLGAIncindB/dB").written("fLGAInc in dB/dB").byDefault(0.5).range(0.0, 10.0).unit("dB/dB"),
    TOVIX_PARAM(tSel, iNumStatesOfDataSet, "iNumStatesOfDataSet").byDefault(0).range(0, 100000).shape(),
};
const tTovixAlgCoreParamTable kSelTable = TOVIX_PARAM_TABLE("Lombard signal selection settings", kSelSettings);
const tTovixAlgCoreParamTable* const kSelTables[] = {&kSelTable};
// The data set array is allocated by name ahead of the other two, because the states are created
// into it in the middle of the initialisation.
const tTovixAlgCoreModuleArray kSelArrays[] = {
    TOVIX_MODULE_ARRAY(tSel, pfNoiseLevel, TovixAlgCoreAtLeastOne(ps->iNumAuxMicIn)),
    TOVIX_MODULE_ARRAY(tSel, pfLombardOut, ps->iFrameshift),
    TOVIX_MODULE_ARRAY_OF_POINTERS_MANAGED(tSel, ppsDataSet, TovixAlgCoreAtLeastOne(ps->iNumStatesOfDataSet)),
};
const tTovixAlgCoreModuleType kSelType =
    TOVIX_MODULE_TYPE(tSel, "Signalsel", "Signal selection", TOVIX_MODULE_PROFILER_UNDER_PARENT, kSelArrays,
                      TOVIX_MODULE_COUNT(kSelArrays), kSelTables, TOVIX_MODULE_COUNT(kSelTables));

// A state's keys, under "StateId<i>": counts first (they size the arrays).
const tTovixAlgCoreParam kStateCounts[] = {
    TOVIX_PARAM(tState, iNumLombardLevel, "iNumLombardLevel").byDefault(0).range(0, 1024).shape(),
    TOVIX_PARAM(tState, iNumTransition, "iNumTransition").byDefault(0).range(0, 1024).shape(),
    TOVIX_PARAM(tState, iOutputChannel, "iOutputChannel").byDefault(0).range(0, 1024),
    TOVIX_PARAM(tState, acUtteranceType, "UtteranceType").bare(),
};
// The arrays share the level index: level l of a state pairs recording l with noise level l. The
// noise levels have to ascend, since the level search puts its boundaries halfway between
// neighbours.
const tTovixAlgCoreParam kStateLevels[] = {
    TOVIX_PARAM_TEXTS(tState, ppcWavFileName, "ppcWavFileNameLombardLevelNo%d", ps->iNumLombardLevel,
                      TOVIX_LOMBARDSPK_NAME_SIZE)
        .written("ppcWavFileName Lombard Level No%d"),
    TOVIX_PARAM_ARRAY(tState, pfSpeechLevel, "pfSpeechLevel%d", ps->iNumLombardLevel).byDefault(0).unit("dB"),
    TOVIX_PARAM_ARRAY(tState, pfNoiseLevel, "pfNoiseLevel%d", ps->iNumLombardLevel).byDefault(0).unit("dB"),
};
// Entry t of one array belongs to entry t of the other: the probability of taking transition t and
// the index of the state it leads to.
const tTovixAlgCoreParam kStateTransitions[] = {
    TOVIX_PARAM_ARRAY(tState, pfTransitionProb, "pfTransitionProb%d", ps->iNumTransition).byDefault(0).range(0, 1),
    TOVIX_PARAM_ARRAY(tState, piTransitionID, "piTransitionID%d", ps->iNumTransition).byDefault(0),
};
const tTovixAlgCoreParamTable kStateCountTable = TOVIX_PARAM_TABLE("Lombard state", kStateCounts);
const tTovixAlgCoreParamTable kStateLevelTable = TOVIX_PARAM_TABLE("Lombard state levels", kStateLevels);
const tTovixAlgCoreParamTable kStateTransitionTable =
    TOVIX_PARAM_TABLE("Lombard state transitions", kStateTransitions);
const tTovixAlgCoreParamTable* const kStateTables[] = {&kStateCountTable, &kStateLevelTable,
                                                       &kStateTransitionTable};
const tTovixAlgCoreModuleArray kStateArrays[] = {
    TOVIX_MODULE_ARRAY(tState, ppcWavFileName, TovixAlgCoreAtLeastOne(ps->iNumLombardLevel),
                       TOVIX_LOMBARDSPK_NAME_SIZE),
    TOVIX_MODULE_ARRAY(tState, pfSpeechLevel, TovixAlgCoreAtLeastOne(ps->iNumLombardLevel)),
    TOVIX_MODULE_ARRAY(tState, pfNoiseLevel, TovixAlgCoreAtLeastOne(ps->iNumLombardLevel)),
    TOVIX_MODULE_ARRAY(tState, pfTransitionProb, TovixAlgCoreAtLeastOne(ps->iNumTransition)),
    TOVIX_MODULE_ARRAY(tState, piTransitionID, TovixAlgCoreAtLeastOne(ps->iNumTransition)),
};
const tTovixAlgCoreModuleType kStateType =
    TOVIX_MODULE_TYPE(tState, "Dataset", "Lombard Dataset", TOVIX_MODULE_PROFILER_UNDER_PARENT, kStateArrays,
                      TOVIX_MODULE_COUNT(kStateArrays), kStateTables, TOVIX_MODULE_COUNT(kStateTables));

// Where the data set's keys are: "IniFileNameForDataSet" and "CommonPath".
typedef tTovixAlgCoreAmbsimLombardspkDataSetFile tDataSetFile;
const tTovixAlgCoreParam kDataSetFileParams[] = {
    TOVIX_PARAM(tDataSetFile, acIniFileName, "IniFileNameForDataSet").bare(),
};
// Kept apart from the file name table because it is read from the list that finally supplies the
// states, which may be a different file from the one holding the file name key.
const tTovixAlgCoreParam kCommonPathParams[] = {
    TOVIX_PARAM(tDataSetFile, acCommonPath, "CommonPath").bare(),
};
const tTovixAlgCoreParamTable kDataSetFileTable = TOVIX_PARAM_TABLE("Lombard data set file", kDataSetFileParams);
const tTovixAlgCoreParamTable kCommonPathTable = TOVIX_PARAM_TABLE("Lombard data set path", kCommonPathParams);

}  // namespace

// Gives code outside this unit access to the path table, which is otherwise local to the unnamed
// namespace.
const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimLombardspkGetDataSetPathTable()
{
    return &kCommonPathTable;
}

namespace
{

// Maps the text to its position in the word list by an exact, case-sensitive comparison. An empty
// or unknown text gives TOVIX_UTTERANCE_OTHER, and such a state still needs recordings.
T_INT utteranceTypeOf(const char* pcText)
{
    // The position of a word is returned as the utterance type, so the order here must agree with
    // the TOVIX_UTTERANCE constants. "control_state" gives 3, which is later compared with
    // TOVIX_UTTERANCE_CONTROL_STATE.
    static const char* const apcWords[] = {"question", "answer", "statement", "control_state"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(pcText, apcWords[i]) == 0)
            return i;
    return TOVIX_UTTERANCE_OTHER;
}

// The list the states are read from: "lombardspk.ini", or the file it names.
tTovixAlgCoreConfig* loadDataSetList()
{
    // The caller owns the returned list and has to free it. Null comes back when either file fails
    // to load.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    if (psList == nullptr)
        return nullptr;
    tDataSetFile sFile = {};
    TovixAlgCoreParamTableRead(&kDataSetFileTable, &sFile, "", psList, 1, 1.0f);
    // Without a name the first file is itself the list. The redirection goes one step deep: a file
    // name key inside the second file is not followed.
    if (sFile.acIniFileName[0] == '\0')
        return psList;
    TovixAlgCoreConfigFree(psList);
    return TovixAlgCoreConfigLoad(sFile.acIniFileName);
}

// Drops the low 8 bits of the draw and scales by 2^-24. For a 32-bit draw the result lies in [0,
// 1): 0x80000000 becomes 8388608 / 16777216 = 0.5. A float holds 24 significant bits, so the
// largest value is not rounded up to 1, while exactly 0 can occur.
T_FLOAT uniform(tTovixPalRng* psRng)
{
    return static_cast<T_FLOAT>(TovixPalRngNext(psRng) >> 8) * (1.0f / 16777216.0f);
}

// Serves as the range check for state indices: callers test the result for null instead of
// comparing the index themselves. With an empty data set the array is not touched.
tState* stateOf(const tSel* ps, int i)
{
    return (i >= 0 && i < ps->iNumStatesOfDataSet) ? ps->ppsDataSet[i] : nullptr;
}

// The first active state reached from state s by the walk, at most one step
// per state of the data set; s itself when it is active.  -1 when none is.
int walkToActive(tSel* ps, int s)
{
    // The bound gives one look at the start state plus one after each of n steps. That is enough
    // once the data set is checked, because a deactivated state leads to its right neighbour with
    // probability 1. With three states of which 1 and 2 are deactivated, a start at 1 goes 1, 2,
    // 0.
    for (int iStep = 0; iStep <= ps->iNumStatesOfDataSet; ++iStep)
    {
        const tState* psState = stateOf(ps, s);
        if (psState == nullptr)
            return -1;
        if (psState->bActive)
            return s;
        s = TovixAlgCoreAmbsimLombardspkStateDrawNextState(psState, &ps->sRng);
    }
    return -1;
}

// Next state by the chain, passed on over deactivated states.
int drawActiveSuccessor(tSel* ps, int s)
{
    const tState* psState = stateOf(ps, s);
    // An index outside the data set starts the walk at state 0 instead of drawing. An active state
    // may draw itself again when one of its transitions leads back to it.
    const int iNext = psState != nullptr ? TovixAlgCoreAmbsimLombardspkStateDrawNextState(psState, &ps->sRng) : 0;
    const int iActive = walkToActive(ps, iNext);
    return iActive >= 0 ? iActive : 0;
}

// Level of state s for the measured noise; iFallback where the noise lies
// on a boundary, clamped to the state's levels.
int levelFor(const tSel* ps, int s, int iFallback)
{
    const tState* psState = stateOf(ps, s);
    // Control states may have no levels at all. They get level 0, so the stored level is still a
    // valid number.
    if (psState == nullptr || psState->iNumLombardLevel <= 0)
        return 0;
    int l = TovixAlgCoreAmbsimLombardspkStateGetLevelIndex(psState, TovixAlgCoreFieldLoad(&ps->fNoiseLevelDb));
    // The fallback keeps the level in use when the noise sits exactly between two levels, so the
    // choice does not flip there.
    if (l < 0)
        l = iFallback;
    // The fallback comes from the current state, which may have more levels than state s. A
    // fallback of 4 for a state with 3 levels becomes 2.
    if (l >= psState->iNumLombardLevel)
        l = psState->iNumLombardLevel - 1;
    return l < 0 ? 0 : l;
}

// Loads the recording of (state, level) into the reader (caller's thread).
void loadRecording(const tSel* ps, tTovixAlgCoreCommonWavreader* psReader, int s, int l)
{
    // LoadNext calls this on the job's thread for the load reader, while Reset calls it directly
    // for the play reader. The level must not be negative, which levelFor guarantees.
    const tState* psState = stateOf(ps, s);
    // A control state leaves the reader with its previous recording. This is not heard, because
    // Process tests the utterance type before it plays.
    if (psReader == nullptr || psState == nullptr || psState->iUtteranceType == TOVIX_UTTERANCE_CONTROL_STATE ||
        l >= psState->iNumLombardLevel)
        return;
    TovixAlgCoreCommonWavreaderSetFileName(psReader, 0, psState->ppcWavFileName[l]);
    TovixAlgCoreCommonWavreaderLoadFiles(psReader);
}

// Checks the data set once all states exist: targets, probabilities,
// output channels; false when no state is active.
bool checkDataSet(tSel* ps)
{
    // Transitions refer to other states by index, so this can run only after the last state has
    // been created. It repairs the states in place, and Process and the random walk rely on the
    // result without checking again.
    const int n = ps->iNumStatesOfDataSet;
    bool bAnyActive = false;
    for (int i = 0; i < n; ++i)
    {
        tState* psState = ps->ppsDataSet[i];
        if (!psState->bActive)
        {
            // The walk passes a deactivated state on to the next one (the
            // first after the last).
            psState->piTransitionID[0] = (i + 1) % n;
            continue;
        }
        bAnyActive = true;
        double dSum = 0.0;
        for (int t = 0; t < psState->iNumTransition; ++t)
        {
            // The dropped entry keeps a valid target, the state itself, so no index outside the
            // data set remains in the array. With three states and the transitions 0.5 to state 1
            // and 0.5 to state 9, the second is zeroed, the sum is 0.5, and the normalisation
            // below raises the first to 1.
            if (psState->piTransitionID[t] < 0 || psState->piTransitionID[t] >= n)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Lombard speaker: StateId%d transition %d leads to state %d outside the data set; "
                                     "it is dropped.",
                                     i, t, int(psState->piTransitionID[t]));
                psState->pfTransitionProb[t] = 0.0f;
                psState->piTransitionID[t] = i;
            }
            // A negative entry would lower the sum and distort the normalisation, so it counts as
            // no transition.
            if (psState->pfTransitionProb[t] < 0.0f)
                psState->pfTransitionProb[t] = 0.0f;
            dSum += psState->pfTransitionProb[t];
        }
        // The draw needs at least one entry above zero. Here all entries have become 0, so setting
        // entry 0 to probability 1 makes it the one that is drawn, whatever the transition count
        // is.
        if (dSum <= 0.0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Lombard speaker: StateId%d has no transition with a probability; it is deactivated.",
                                 i);
            // Passed on like a deactivated state.  The count stays: the
            // arrays were made with it and are released with it.
            psState->bActive = 0;
            psState->pfTransitionProb[0] = 1.0f;
            psState->piTransitionID[0] = (i + 1) % n;
            continue;
        }
        // The tolerance lets decimal probabilities stored as floats pass without a warning.
        // Probabilities of 0.3 and 0.3 sum to 0.6 and become 0.5 each.
        if (std::fabs(dSum - 1.0) > 1e-6)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Lombard speaker: the transition probabilities of StateId%d sum to %g; they are "
                                 "normalised to 1.",
                                 i, dSum);
            for (int t = 0; t < psState->iNumTransition; ++t)
                psState->pfTransitionProb[t] = static_cast<T_FLOAT>(psState->pfTransitionProb[t] / dSum);
        }
        // Process uses this number directly as an index into the output buffers, so an unusable
        // value is replaced before the first frame.
        if (psState->iOutputChannel < 0 || psState->iOutputChannel >= ps->iNumAuxLspOut)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Lombard speaker: StateId%d iOutputChannel = %d is outside the %d loudspeakers; "
                                 "using 0.",
                                 i, int(psState->iOutputChannel), int(ps->iNumAuxLspOut));
            psState->iOutputChannel = 0;
        }
    }
    // Any active state now has transitions that stay inside the data set.
    bAnyActive = false;
    // The loop above can itself deactivate states, so the answer is taken from the final flags.
    // One active state is enough: the deactivated ones form a chain that leads to it.
    for (int i = 0; i < n; ++i)
        bAnyActive = bAnyActive || ps->ppsDataSet[i]->bActive;
    return bAnyActive;
}

// Must not be called while a load is pending. The job writes the next state, the load reader and
// the random generator without a lock, so there may be just one job at a time.
void submitLoad(tSel* ps)
{
    ps->sLoadJob = TovixAlgCoreJobmanAddJob(&TovixAlgCoreAmbsimLombardspkSignalselLoadNext, ps, 0, false);
    ps->bLoadPending = 1;
}

// Blocks until the job has ended and forgets its handle, so a second call returns at once. The
// finished recording is not announced through bNextLoaded; what becomes of it is left to the
// caller.
void waitForLoad(tSel* ps)
{
    if (ps->bLoadPending)
        TovixAlgCoreJobmanWait(ps->sLoadJob);
    ps->sLoadJob = tTovixAlgCoreJob{nullptr, 0};
    ps->bLoadPending = 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimLombardspkGetType()
{
    return &kLombardType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimLombardspkSignalselGetType()
{
    return &kSelType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimLombardspkStateGetType()
{
    return &kStateType;
}

// ------------------------------------------------------------ state

tTovixAlgCoreAmbsimLombardspkState* TovixAlgCoreAmbsimLombardspkStateInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                        T_INT iStateIndex)
{
    // Works in a fixed order: counts, then arrays sized by them, then levels and transitions read
    // into those arrays. A state with missing content is still created, as a deactivated one, so
    // that the indices of the other states stay valid.
    TovixAlgCoreMessage("Initialization of Lombard Dataset...", TOVIX_MESSAGE_DEBUG);
    tState* ps = TovixAlgCoreModuleCreate<tState>(&kStateType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 1;
    ps->iStateId = iStateIndex;
    // Each state loads the list for itself and frees it on both ways out below.
    tTovixAlgCoreConfig* psList = loadDataSetList();
    char acPrefix[32];
    std::snprintf(acPrefix, sizeof(acPrefix), "StateId%d", int(iStateIndex));
    TovixAlgCoreParamTableRead(&kStateCountTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
    ps->iUtteranceType = utteranceTypeOf(ps->acUtteranceType);
    // A control state plays nothing: it needs transitions but no recordings
    // (its file section carries no level lines).
    const bool bNeedsLevels = ps->iUtteranceType != TOVIX_UTTERANCE_CONTROL_STATE;
    // A control state passes without levels, but no state passes without transitions.
    if ((bNeedsLevels && ps->iNumLombardLevel <= 0) || ps->iNumTransition <= 0)
    {
        // Set before the arrays are made, leaving one transition slot through which the walk can
        // pass this state on.
        ps->iNumTransition = 1;
        ps->bActive = 0;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Lombard speaker: StateId%d is deactivated due to missing content.",
                             int(iStateIndex));
    }
    if (TovixAlgCoreModuleAllocArrays(&kStateType, ps) != 0)
    {
        TovixAlgCoreConfigFree(psList);
        TovixAlgCoreAmbsimLombardspkStateFree(ps);
        return nullptr;
    }
    if (psList != nullptr)
    {
        // The global signal path is put in first, and "CommonPath" from the list is then read on
        // top of it.
        tDataSetFile sPath = {};
        const char* pcLocal = TovixAlgCoreGetGlobals()->pcLocalSignalPath;
        std::snprintf(sPath.acCommonPath, sizeof(sPath.acCommonPath), "%s", pcLocal != nullptr ? pcLocal : "");
        TovixAlgCoreParamTableRead(&kCommonPathTable, &sPath, "", psList, 1, 1.0f);
        TovixAlgCoreParamTableRead(&kStateLevelTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
        for (int l = 0; l < ps->iNumLombardLevel; ++l)
        {
            char* pcName = ps->ppcWavFileName[l];
            // An empty name has nothing to join, and an absolute one does not depend on the common
            // path.
            if (pcName[0] == '\0' || TovixAlgCoreIsAbsolutePath(pcName))
                continue;
            char acJoined[TOVIX_LOMBARDSPK_NAME_SIZE];
            // The two parts are joined without a separator, so the common path has to end with
            // one: "data/" and "a.wav" give "data/a.wav". The separate buffer is needed because
            // snprintf must not read from the buffer it writes to. A result that is too long is
            // cut to the buffer size.
            std::snprintf(acJoined, sizeof(acJoined), "%s%s", sPath.acCommonPath, pcName);
            std::memcpy(pcName, acJoined, sizeof(acJoined));
        }
        // A deactivated state skips its transitions from the file, because its single slot is
        // filled below.
        if (ps->bActive)
            TovixAlgCoreParamTableRead(&kStateTransitionTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
    }
    if (!ps->bActive)
    {
        // A provisional target. The state does not know how many others there are, so the last one
        // points one past the end: in a set of three, state 2 gets target 3. checkDataSet turns
        // that into 0.
        ps->pfTransitionProb[0] = 1.0f;
        ps->piTransitionID[0] = iStateIndex + 1;
    }
    TovixAlgCoreConfigFree(psList);
    return ps;
}

int TovixAlgCoreAmbsimLombardspkStateFree(tTovixAlgCoreAmbsimLombardspkState* ps)
{
    return TovixAlgCoreModuleDestroy(&kStateType, ps);
}

// Finds the level nearest to the noise, with boundaries halfway between neighbouring levels. For
// levels 50, 60 and 70 the boundaries are 55 and 65: 54 gives 0, 58 gives 1 and 66 gives 2, while
// exactly 55 or 65 gives -1.
T_INT TovixAlgCoreAmbsimLombardspkStateGetLevelIndex(const tTovixAlgCoreAmbsimLombardspkState* ps, T_FLOAT fNoiseDb)
{
    const int n = ps->iNumLombardLevel;
    const T_FLOAT* L = ps->pfNoiseLevel;
    const T_FLOAT x = fNoiseDb;
    // With one level there is no neighbour to compute a boundary from, so L[1] must not be read.
    if (n <= 1)
        return 0;
    if (x < L[1] - (L[1] - L[0]) / 2.0f)
        return 0;
    if (x > L[n - 2] + (L[n - 1] - L[n - 2]) / 2.0f)
        return n - 1;
    // Checks the inner levels, each between its lower and upper midpoint. With two levels the loop
    // does not run, and the two tests above decide alone.
    for (int i = 1; i <= n - 2; ++i)
        if (L[i] - (L[i] - L[i - 1]) / 2.0f < x && x < L[i] + (L[i + 1] - L[i]) / 2.0f)
            return i;
    // Every comparison is strict, so a value exactly on a boundary ends here, as does a NaN.
    // levelFor then puts its fallback in place.
    return -1;
}

T_INT TovixAlgCoreAmbsimLombardspkStateDrawNextState(const tTovixAlgCoreAmbsimLombardspkState* ps,
                                                     tTovixPalRng* psRng)
{
    // Adds up the probabilities until they reach a uniform number. With 0.2, 0.5 and 0.3 and u =
    // 0.6, the sums are 0.2 and then 0.7, so transition 1 is taken. One number is used per call,
    // even where there is a single transition.
    const T_FLOAT u = uniform(psRng);
    T_FLOAT fSum = 0.0f;
    int iLast = 0;
    for (int t = 0; t < ps->iNumTransition; ++t)
    {
        // The uniform number can be exactly 0, and then a sum of 0 would already satisfy the test
        // below. Skipping empty entries keeps a transition without probability from being chosen.
        if (ps->pfTransitionProb[t] <= 0.0f)
            continue;
        fSum += ps->pfTransitionProb[t];
        iLast = t;
        if (fSum >= u)
            return ps->piTransitionID[t];
    }
    // Rounding left the sum just below u: the last transition with a
    // probability.
    return ps->piTransitionID[iLast];
}

// ------------------------------------------------------------ signal selection

tTovixAlgCoreAmbsimLombardspkSignalsel* TovixAlgCoreAmbsimLombardspkSignalselInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_INT iFftSize, T_FLOAT fSampleRate, T_INT iNumAuxMicIn, T_INT iNumAuxLspOut)
{
    TovixAlgCoreMessage("Initialization of signal selection...", TOVIX_MESSAGE_DEBUG);
    tSel* ps = TovixAlgCoreModuleCreate<tSel>(&kSelType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Defaults go in first, and the values from the file are read over them further down.
    TovixAlgCoreParamTableSetDefaults(&kSelTable, ps, iFrameshift, fSampleRate);
    ps->iFftSize = iFftSize;
    ps->iNumAuxMicIn = iNumAuxMicIn;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    ps->fLGAGain = 1.0f;
    // The gain limits are linear factors: 0.05 is about -26 dB and 7 about +16.9 dB.
    ps->fLGAGainMin = 0.05f;
    ps->fLGAGainMax = 7.0f;
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    // The number of states is read from this file even where it names another file for the states
    // themselves, so the two have to agree.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kSelTable, ps, "", psList, iFrameshift, fSampleRate);
    // Remembers whether the key was written at all. The table's default of 10 dB fills the field
    // but is not passed to the readers; they get this gain just when the file gives it.
    ps->bGlobalGainGiven = psList != nullptr && TovixAlgCoreConfigFind("", "fSignalselGlobalGaindB", psList) != nullptr;
    bool bFailed = false;
    if (ps->iNumStatesOfDataSet <= 0)
    {
        ps->iNumStatesOfDataSet = 0;
        if (ps->bDataSetEnabled)
            TovixAlgCoreMessage("Lombard speaker: No states found, disabling data set module.", TOVIX_MESSAGE_WARNING);
        ps->bDataSetEnabled = 0;
    }
    // Process asks the play reader for the length of its recording whenever the data set is on, so
    // the data set cannot run without readers.
    if (ps->bDataSetEnabled && !ps->bSignalselWavreaderEnabled)
    {
        TovixAlgCoreMessage("Lombard speaker: the data set needs the wave readers (bSignalselWavreaderEnabled).",
                            TOVIX_MESSAGE_ERROR);
        bFailed = true;
    }
    if (!bFailed && ps->bDataSetEnabled)
    {
        bFailed = TovixAlgCoreModuleAllocArray(&kSelType, ps, "ppsDataSet") != 0;
        for (int i = 0; !bFailed && i < ps->iNumStatesOfDataSet; ++i)
        {
            // The states are created under this module's memory and profiler contexts, and a
            // failure stops the loop with the remaining entries not created.
            ps->ppsDataSet[i] = TovixAlgCoreAmbsimLombardspkStateInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                                     fSampleRate, i);
            bFailed = ps->ppsDataSet[i] == nullptr;
        }
        if (!bFailed && !checkDataSet(ps))
        {
            TovixAlgCoreMessage("Lombard speaker: No active state found, disabling data set module.",
                                TOVIX_MESSAGE_WARNING);
            // The states stay allocated although the data set is off. SignalselFree goes by the
            // array and not by this flag, so it still releases them.
            ps->bDataSetEnabled = 0;
        }
    }
    // The gain adaptation compares the noise with the reference level of the current state, which
    // does not exist without a data set.
    if (!ps->bDataSetEnabled)
        ps->bLGAEnabled = 0;
    if (!bFailed && ps->bSignalselWavreaderEnabled)
    {
        // Both readers get the same section name and the same settings because they swap roles
        // after each recording. A setting given to just one of them would apply to every second
        // recording.
        ps->psLoadReader = TovixAlgCoreCommonWavreaderInit(ps->psMemManagement, ps->psProfiler, psList, "Signalsel",
                                                           "Signal selection - load", "", iFrameshift, fSampleRate, 1);
        ps->psPlayReader = ps->psLoadReader == nullptr
                               ? nullptr
                               : TovixAlgCoreCommonWavreaderInit(ps->psMemManagement, ps->psProfiler, psList,
                                                                 "Signalsel", "Signal selection - play", "",
                                                                 iFrameshift, fSampleRate, 1);
        if (ps->psLoadReader == nullptr || ps->psPlayReader == nullptr)
        {
            TovixAlgCoreMessage("Signal selection wave reader initialisation failed!", TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
        else if (ps->bGlobalGainGiven)
        {
            TovixAlgCoreCommonWavreaderSetGlobalGainDb(ps->psLoadReader, ps->fSignalselGlobalGaindB);
            TovixAlgCoreCommonWavreaderSetGlobalGainDb(ps->psPlayReader, ps->fSignalselGlobalGaindB);
        }
    }
    TovixAlgCoreConfigFree(psList);
    // The failure path hands a partly built module to SignalselFree, so that function has to cope
    // with steps that were not reached.
    if (bFailed || TovixAlgCoreModuleAllocArrays(&kSelType, ps) != 0)
    {
        TovixAlgCoreAmbsimLombardspkSignalselFree(ps);
        return nullptr;
    }
    return ps;
}

// The body of the background job. It reads the current state, the current level and the noise
// level through the shared field calls, since Process stores them from another thread. Its results
// go into the "next" fields and the load reader, which Process leaves alone until the job is done.
void TovixAlgCoreAmbsimLombardspkSignalselLoadNext(void* pvSignalsel, int iArgument)
{
    (void)iArgument;
    tSel* ps = static_cast<tSel*>(pvSignalsel);
    const int s = drawActiveSuccessor(ps, TovixAlgCoreFieldLoad(&ps->iCurrentState));
    ps->iNextState = s;
    // The level is fixed at loading time. Noise that changes later, while the previous recording
    // is still playing, affects the next one through the adaptive gain but not through the choice
    // of file.
    ps->iNextLevel = levelFor(ps, s, TovixAlgCoreFieldLoad(&ps->iCurrentLevel));
    // The count is swapped in together with the state, so the new recording starts from its
    // beginning.
    ps->iNextFrames = 0;
    loadRecording(ps, ps->psLoadReader, s, ps->iNextLevel);
}

void TovixAlgCoreAmbsimLombardspkSignalselProcess(tTovixAlgCoreAmbsimLombardspkSignalsel* ps, T_FLOAT** ppfNoiseMag,
                                                  T_FLOAT** ppfOut)
{
    // The bin count must equal that of the noise estimation. Both derive it from the same FFT
    // order.
    const int K = ps->iFftSize / 2 + 1;
    const int F = ps->iFrameshift;
    double dMean = 0.0;
    for (int m = 0; m < ps->iNumAuxMicIn; ++m)
    {
        double dSum = 0.0;
        for (int k = 0; k < K; ++k)
            dSum += ppfNoiseMag[m][k];
        // Averages the magnitudes over the bins for each microphone, and the mean over the
        // microphones then gives the single level that steers the choice. Without microphones the
        // mean stays 0 and the level falls to the floor.
        ps->pfNoiseLevel[m] = static_cast<T_FLOAT>(dSum / K);
        dMean += dSum / K;
    }
    if (ps->iNumAuxMicIn > 0)
        dMean /= ps->iNumAuxMicIn;
    // Converts the magnitude to dB: a mean of 0.1 gives -20 dB. The value is stored as a shared
    // field because the load job reads it.
    TovixAlgCoreFieldStore(&ps->fNoiseLevelDb,
                           static_cast<T_FLOAT>(20.0 * std::log10(dMean > kNoiseFloor ? dMean : kNoiseFloor)));
    // Clears all loudspeakers, since at most one channel is written below and a frame without
    // playback must be silent.
    TovixPalSet2DFloatToZero(ppfOut, ps->iNumAuxLspOut, F);
    const bool bLga = ps->bLGAEnabled && TovixAlgCoreFieldLoad(&ps->bLGAActive);
    if (ps->bDataSetEnabled)
    {
        const tState* psCur = stateOf(ps, ps->iCurrentState);
        const int iLength = TovixAlgCoreCommonWavreaderGetChannelLength(ps->psPlayReader, 0);
        // Compares samples with samples. With a frame shift of 256 and a length of 1000, the
        // frames starting at 0, 256, 512 and 768 are played, and the count of 4 (1024) ends the
        // recording. A control state does not count as playing, so it lasts just until its
        // successor is loaded.
        const bool bPlaying = psCur != nullptr && psCur->iUtteranceType != TOVIX_UTTERANCE_CONTROL_STATE &&
                              ps->iCurrentFrames * F < iLength;
        if (bPlaying)
        {
            // Advances even when the reader is switched off, so the recording still ends on time
            // and the walk goes on.
            ps->iCurrentFrames += 1;
            if (ps->bSignalselWavreaderEnabled && TovixAlgCoreFieldLoad(&ps->psPlayReader->bActive))
            {
                T_FLOAT* apOut[1] = {ps->pfLombardOut};
                TovixAlgCoreCommonWavreaderProcess(ps->psPlayReader, apOut);
            }
            // Applies the gain computed at the end of the previous frame, because this frame's
            // gain is worked out further down.
            if (bLga)
                for (int n = 0; n < F; ++n)
                    ps->pfLombardOut[n] *= ps->fLGAGain;
            TovixPalCopy1DFloat(ps->pfLombardOut, ppfOut[psCur->iOutputChannel], F);
            // The successor is loaded while the current recording still plays, so it is normally
            // ready when that one ends. The two flags keep a finished load from being overwritten
            // and a running one from being doubled.
            if (!ps->bNextLoaded && !ps->bLoadPending)
                submitLoad(ps);
        }
        else
        {
            // If the successor is not ready yet, the output stays silent and the test repeats in
            // the next frame. No job is running when this flag is set, so the readers and fields
            // can be exchanged freely.
            if (ps->bNextLoaded)
            {
                TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
                tTovixAlgCoreCommonWavreader* psSwap = ps->psPlayReader;
                ps->psPlayReader = ps->psLoadReader;
                ps->psLoadReader = psSwap;
                // The current and next sets change places along with the readers. The old values
                // left in the "next" fields are overwritten by the following load.
                const int iState = ps->iCurrentState, iLevel = ps->iCurrentLevel, iFrames = ps->iCurrentFrames;
                TovixAlgCoreFieldStore(&ps->iCurrentState, ps->iNextState);
                TovixAlgCoreFieldStore(&ps->iCurrentLevel, ps->iNextLevel);
                ps->iCurrentFrames = ps->iNextFrames;
                ps->iNextState = iState;
                ps->iNextLevel = iLevel;
                ps->iNextFrames = iFrames;
                ps->bNextLoaded = 0;
            }
            // Has to come after the swap: the job draws the successor of the current state, so an
            // earlier start would draw from the state that has just ended.
            if (!ps->bLoadPending)
                submitLoad(ps);
        }
        // Polls without blocking the audio thread. As this comes after the swap, a load seen as
        // finished here is swapped in during the next frame at the earliest, and the swapping
        // frame itself is silent.
        if (ps->bLoadPending && TovixAlgCoreJobmanIsDone(ps->sLoadJob))
        {
            ps->sLoadJob = tTovixAlgCoreJob{nullptr, 0};
            ps->bNextLoaded = 1;
            ps->bLoadPending = 0;
        }
    }
    if (bLga)
    {
        // Looked up again because the state may have changed in the swap above. The gain then fits
        // the new recording's reference level before its first sample is played.
        const tState* psCur = stateOf(ps, ps->iCurrentState);
        const int l = ps->iCurrentLevel;
        const T_FLOAT fRef =
            (psCur != nullptr && l >= 0 && l < psCur->iNumLombardLevel) ? psCur->pfNoiseLevel[l] : 0.0f;
        // Raises the gain by fLGAInc dB for each dB of noise above the reference. With 0.5 dB/dB,
        // noise 10 dB above it gives 5 dB, a factor of about 1.78. At 40 dB above, the result
        // would be 10 and is limited to 7.
        T_FLOAT fGain = std::pow(10.0f, (TovixAlgCoreFieldLoad(&ps->fNoiseLevelDb) - fRef) *
                                            TovixAlgCoreFieldLoad(&ps->fLGAInc) / 20.0f);
        // Written as a negated comparison so that a NaN also ends up at the lower limit.
        if (!(fGain >= ps->fLGAGainMin))
            fGain = ps->fLGAGainMin;
        if (fGain > ps->fLGAGainMax)
            fGain = ps->fLGAGainMax;
        ps->fLGAGain = fGain;
    }
    else
    {
        // Returns to unity while the adaptation is off, so switching it on again does not start
        // with an old gain.
        ps->fLGAGain = 1.0f;
    }
}

int TovixAlgCoreAmbsimLombardspkSignalselReset(tTovixAlgCoreAmbsimLombardspkSignalsel* ps)
{
    // The job uses the load reader, the random generator and the "next" fields, all of which are
    // touched below, so it has to end first.
    waitForLoad(ps);
    TovixPalSet1DFloatToZero(ps->pfLombardOut, ps->iFrameshift);
    if (ps->bSignalselWavreaderEnabled)
    {
        TovixAlgCoreCommonWavreaderReset(ps->psPlayReader);
        const int iError = TovixAlgCoreCommonWavreaderReset(ps->psLoadReader);
        if (iError != 0)
            return iError;
    }
    if (ps->bDataSetEnabled)
    {
        ps->iCurrentFrames = 0;
        // The walk starts at state 0, or at the first active state it reaches from there.
        const int s = walkToActive(ps, 0);
        TovixAlgCoreFieldStore(&ps->iCurrentState, s >= 0 ? s : 0);
        // Uses the last noise level that Process stored. With noise exactly on a boundary, the
        // first recording falls back to level 0.
        TovixAlgCoreFieldStore(&ps->iCurrentLevel, levelFor(ps, ps->iCurrentState, 0));
        // Loads in the calling thread and straight into the play reader, so the first frame after
        // a reset can play at once. The caller waits for the file access.
        loadRecording(ps, ps->psPlayReader, ps->iCurrentState, ps->iCurrentLevel);
        ps->iNextState = 0;
        ps->iNextLevel = 0;
        ps->iNextFrames = 0;
        // Discards a successor that was loaded before the reset, so Process starts a fresh load
        // from the new current state.
        ps->bNextLoaded = 0;
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    }
    return 0;
}

int TovixAlgCoreAmbsimLombardspkSignalselFree(tTovixAlgCoreAmbsimLombardspkSignalsel* ps)
{
    if (ps == nullptr)
        return 0;
    // The job loads into a reader and works on the states, so both must outlive it.
    waitForLoad(ps);
    int iError = TovixAlgCoreCommonWavreaderFree(ps->psLoadReader);
    ps->psLoadReader = nullptr;
    // From here on each step runs only if the previous ones succeeded, and the first error is the
    // one returned.
    if (iError == 0)
    {
        iError = TovixAlgCoreCommonWavreaderFree(ps->psPlayReader);
        ps->psPlayReader = nullptr;
    }
    // The array is null when the data set was off or the initialisation stopped before allocating
    // it.
    for (int i = 0; iError == 0 && ps->ppsDataSet != nullptr && i < ps->iNumStatesOfDataSet; ++i)
    {
        iError = TovixAlgCoreAmbsimLombardspkStateFree(ps->ppsDataSet[i]);
        ps->ppsDataSet[i] = nullptr;
    }
    if (iError != 0)
    {
        TovixAlgCoreModuleAbandon(&kSelType, ps);
        return iError;
    }
    return TovixAlgCoreModuleDestroy(&kSelType, ps);
}

// ------------------------------------------------------------ module

tTovixAlgCoreAmbsimLombardspk* TovixAlgCoreAmbsimLombardspkInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                T_INT iNumAuxMicIn, T_INT iNumAuxLspOut)
{
    TovixAlgCoreMessage("Initialization of the Lombard speaker module...", TOVIX_MESSAGE_DEBUG);
    // Zero microphones or loudspeakers are accepted, as the arrays keep at least one row. A frame
    // shift below 1 is refused.
    if (iFrameshift < 1 || iNumAuxMicIn < 0 || iNumAuxLspOut < 0)
        return nullptr;
    tLombard* ps =
        TovixAlgCoreModuleCreate<tLombard>(&kLombardType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kLombardTable, ps, iFrameshift, fSampleRate);
    ps->iNumAuxMicIn = iNumAuxMicIn;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kLombardTable, ps, "", psList, iFrameshift, fSampleRate);
    // An FFT shorter than the frame shift would skip samples between frames. A shift of 256 gives
    // an order of 512, and a shift of 1024 gives 4096. This comes before the submodules are
    // created, because all of them take their bin count from this order.
    if (ps->iFftOrder < iFrameshift)
        ps->iFftOrder = 512 > iFrameshift ? 512 : 4 * iFrameshift;
    bool bFailed = false;
    // The signal selection works on the magnitudes held by the noise estimation and has no other
    // source for them.
    if (ps->bSignalselectionEnabled && !ps->bNoiseestimationEnabled)
    {
        TovixAlgCoreMessage("Lombard speaker: the signal selection needs the noise estimation "
                            "(bNoiseestimationEnabled).",
                            TOVIX_MESSAGE_ERROR);
        bFailed = true;
    }
    // The submodules are created in the order of the signal flow. A disabled one stays null, and
    // Process, Reset and Free rely on that.
    if (!bFailed && ps->bAnalysisFbMicInEnabled)
    {
        ps->psAnalysisFb = TovixAlgCoreCommonFilterbankAnalysisInit(
            ps->psMemManagement, ps->psProfiler, psList, "", "AnalysisFbMic", "Analysis filterbank Mic Input", 0,
            ps->iFftOrder, iFrameshift, fSampleRate, iNumAuxMicIn, 0);
        bFailed = ps->psAnalysisFb == nullptr;
    }
    if (!bFailed && ps->bNoiseestimationEnabled)
    {
        ps->psNoiseest = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psList, "", fSampleRate,
                                                        ps->iFftOrder / 2 + 1, iFrameshift, iNumAuxMicIn, 1, 1, 1, 1,
                                                        1);
        if (ps->psNoiseest == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the noise estimation module has not been successful",
                                TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
        else
        {
            TovixAlgCoreMessage("Initialization of the noise estimation module has been successful",
                                TOVIX_MESSAGE_DEBUG);
        }
    }
    if (!bFailed && ps->bSignalselectionEnabled)
    {
        ps->psSignalsel = TovixAlgCoreAmbsimLombardspkSignalselInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                                   ps->iFftOrder, fSampleRate, iNumAuxMicIn,
                                                                   iNumAuxLspOut);
        if (ps->psSignalsel == nullptr)
        {
            TovixAlgCoreMessage("Initialization of the signal selection module has not been successful",
                                TOVIX_MESSAGE_ERROR);
            bFailed = true;
        }
        else
        {
            TovixAlgCoreMessage("Initialization of the signal selection module has been successful",
                                TOVIX_MESSAGE_DEBUG);
        }
    }
    TovixAlgCoreConfigFree(psList);
    // The spectrum buffer is allocated last, when the order and the channel count are final. Any
    // failure up to here goes through the one cleanup path.
    if (bFailed || TovixAlgCoreModuleAllocArrays(&kLombardType, ps) != 0)
    {
        TovixAlgCoreAmbsimLombardspkFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreAmbsimLombardspkProcess(tTovixAlgCoreAmbsimLombardspk* ps, T_FLOAT** ppfMic, T_FLOAT** ppfOut)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    // Each stage can be switched off at run time. The spectra are not cleared when the filterbank
    // pauses, so the noise estimation goes on with the last ones.
    if (ps->psAnalysisFb != nullptr && TovixAlgCoreFieldLoad(&ps->psAnalysisFb->bActive) == 1)
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnalysisFb, ppfMic, ps->ppcSignal);
    if (ps->psNoiseest != nullptr && TovixAlgCoreFieldLoad(&ps->psNoiseest->bActive) == 1)
        TovixAlgCoreCommonNoiseestProcess(ps->psNoiseest, ps->ppcSignal);
    // The output is written on both branches: by the selection, which clears it first, or here
    // with zeros. The caller does not find an old frame in it.
    if (ps->psSignalsel != nullptr && ps->psNoiseest != nullptr &&
        TovixAlgCoreFieldLoad(&ps->psSignalsel->bActiveSignalsel) == 1)
        TovixAlgCoreAmbsimLombardspkSignalselProcess(ps->psSignalsel, ps->psNoiseest->ppfNoiseEstMag, ppfOut);
    else
        TovixPalSet2DFloatToZero(ppfOut, ps->iNumAuxLspOut, ps->iFrameshift);
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreAmbsimLombardspkReset(tTovixAlgCoreAmbsimLombardspk* ps)
{
    // Resets the stages in signal flow order and stops at the first error, which leaves the later
    // stages as they were.
    int iError = 0;
    if (ps->psAnalysisFb != nullptr)
        iError = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnalysisFb);
    if (iError == 0 && ps->psNoiseest != nullptr)
        iError = TovixAlgCoreCommonNoiseestReset(ps->psNoiseest);
    if (iError == 0 && ps->psSignalsel != nullptr)
        iError = TovixAlgCoreAmbsimLombardspkSignalselReset(ps->psSignalsel);
    return iError;
}

int TovixAlgCoreAmbsimLombardspkFree(tTovixAlgCoreAmbsimLombardspk* ps)
{
    if (ps == nullptr)
        return 0;
    // A load job still running allocates and frees in this module's context
    // tree: it ends before any part of the tree is freed.
    if (ps->psSignalsel != nullptr)
        waitForLoad(ps->psSignalsel);
    // Pointers are cleared after each attempt, and a failure stops the sequence, so the module is
    // then abandoned instead of destroyed and the first error is returned.
    int iError = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnalysisFb);
    ps->psAnalysisFb = nullptr;
    if (iError == 0)
    {
        iError = TovixAlgCoreCommonNoiseestFree(ps->psNoiseest);
        ps->psNoiseest = nullptr;
    }
    if (iError == 0)
    {
        // Waits for the load job once more, which has no effect here because the handle was
        // already cleared above.
        iError = TovixAlgCoreAmbsimLombardspkSignalselFree(ps->psSignalsel);
        ps->psSignalsel = nullptr;
    }
    if (iError != 0)
    {
        TovixAlgCoreModuleAbandon(&kLombardType, ps);
        return iError;
    }
    return TovixAlgCoreModuleDestroy(&kLombardType, ps);
}
