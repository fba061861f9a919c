/*
 * Mixes the phone input spectra into the loudspeaker spectra with the gain matrix of the current
 * state, or during a fade with a weighted sum of the current and the target matrix. Init reads the
 * settings, allocates the states and fills them from the configuration; Process then does the work
 * of one frame. Switching requests pass a common mode and index check, after which a manual one
 * waits in a single atomic word and an automatic one changes the state directly. A spare record
 * behind the named states holds the blended matrix when a running fade gets a new target.
 */
#include "core/speechenh/icc/phonemixer.h"

#include <cstdio>
#include <cstring>

#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenhMixer tMixer;
typedef tTovixAlgCoreSpeechenhIccPhonesigenhMixerState tState;

// InitialState can only be ranged against the fixed maximum here, because the real number of
// states comes from this same table; Init limits the index afterwards.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMixer, bActive, "Active%p").written("Active %p").byDefault(1),
    TOVIX_PARAM(tMixer, iNumStates, "NumStates").byDefault(1).range(1, TOVIX_PHONEMIXER_MAX_STATES).shape(),
    TOVIX_PARAM(tMixer, iInitialState, "InitialState").byDefault(0).range(0, TOVIX_PHONEMIXER_MAX_STATES - 1)
        .ownerChecks(),
    TOVIX_PARAM(tMixer, fFadeTimeInSeconds, "FadeTimeInSeconds").byDefault(2.0).range(0, 3600).clamp().unit("s"),
    TOVIX_PARAM(tMixer, bManualMode, "ManualMode").byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Phone mixer", kSettings);

// The states' names and mix factors, read state by state once the states
// exist (each name checked, a state without one gets the diagonal mix).
void* mixerStateName(const void* pvOwner, int iState, int)
{
    const tMixer* ps = static_cast<const tMixer*>(pvOwner);
    // The address is the record's own buffer, so a read puts the name straight into the state.
    // Null stands for states that are not allocated yet.
    return ps->ppsStates != nullptr ? ps->ppsStates[iState]->pcName : nullptr;
}

// Factor item i: state, input and output, the output fastest.
void* mixerFactor(const void* pvOwner, int i, int)
{
    const tMixer* ps = static_cast<const tMixer*>(pvOwner);
    if (ps->ppsStates == nullptr)
        return nullptr;
    // With 2 inputs and 3 outputs a state has 6 factors: item 10 is state 10 / 6 = 1, input (10 %
    // 6) / 3 = 1, output 10 % 3 = 1.
    const int iPerState = ps->iNumIn * ps->iNumOut;
    return &ps->ppsStates[i / iPerState]->ppfMixMatrix[(i % iPerState) / ps->iNumOut][i % ps->iNumOut];
}

// Splits the item number into the three indices of the key text. It must use the same order as
// mixerFactor, or a key would name a different cell from the one that is read or written.
int mixerFactorKey(const void* pvOwner, int i, int, const char**, int* piIndices)
{
    const tMixer* ps = static_cast<const tMixer*>(pvOwner);
    const int iPerState = ps->iNumIn * ps->iNumOut;
    // Without inputs or outputs the divisions below would divide by zero.
    if (iPerState < 1)
        return -1;
    piIndices[0] = i / iPerState;
    piIndices[1] = (i % iPerState) / ps->iNumOut;
    piIndices[2] = i % ps->iNumOut;
    return 0;
}

// The order of the entries matters: readStates picks the name as kStates[0] and the factors as
// kStates[1].
const tTovixAlgCoreParam kStates[] = {
    TOVIX_PARAM_ITEMS_AT(tMixer, char[TOVIX_PHONEMIXER_NAME_SIZE], "State%dName", ps->iNumStates, mixerStateName)
        .written("State %d Name"),
    TOVIX_PARAM_ITEMS_AT(tMixer, T_FLOAT, "State%dIn%dOut%d", ps->iNumStates * ps->iNumIn * ps->iNumOut, mixerFactor)
        .keyParts(mixerFactorKey)
        .written("State %d   In %d   Out %d"),
};
const tTovixAlgCoreParamTable kStatesTable = TOVIX_PARAM_TABLE("Phone mixer states", kStates);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kStatesTable};

// The sizes depend on iNumStates, iNumIn and iNumOut, so these must be set before the arrays are
// allocated. Records and matrices have one element more than ppsStates, the extra one being the
// fade state.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_OF_POINTERS(tMixer, ppsStates, ps->iNumStates),
    TOVIX_MODULE_ARRAY(tMixer, psStateRecords, ps->iNumStates + 1),
    TOVIX_MODULE_ARRAY(tMixer, pppfMatrices, ps->iNumStates + 1, ps->iNumIn, ps->iNumOut),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMixer, "Mixer", "Mixer", TOVIX_MODULE_PROFILER_ALWAYS, kArrays, TOVIX_MODULE_COUNT(kArrays),
                      kTables, TOVIX_MODULE_COUNT(kTables));

void warn(tMixer* ps, T_BOOL bManual, const char* pcText)
{
    // The tab's requests come from the GUI thread; the state analysis's from
    // the processing thread, where messages go through the limiter.
    if (bManual)
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
    else
        TovixAlgCoreMessageLimited(&ps->sLimiter, pcText, TOVIX_MESSAGE_WARNING);
}

int check(tMixer* ps, T_INT iState, T_BOOL bManual)
{
    // Both sides are reduced to true or false first, since a flag may hold any nonzero value. A
    // request passes only when its origin matches the mode: a manual one in automatic mode gives 1
    // != 0 and is refused before its index is looked at.
    if ((bManual != 0) != (TovixAlgCoreFieldLoad(&ps->bManualMode) != 0))
    {
        warn(ps, bManual,
             bManual ? "Switching of states blocked, mixer in automatic mode."
                     : "Switching of states blocked, mixer in manual mode.");
        return -1;
    }
    if (iState < 0 || iState >= ps->iNumStates)
    {
        warn(ps, bManual, "Desired state not available, staying in current state.");
        return -1;
    }
    return 0;
}

// Starts a fade, or bends a running one towards a new target. It changes the fade members without
// a lock, so it belongs on the processing thread, where manual requests arrive through
// ApplyPending.
void fadeNow(tMixer* ps, T_INT iState)
{
    tState* psCurrent = TovixAlgCoreFieldLoad(&ps->psCurrentState);
    if (!ps->bFading)
    {
        ps->psTargetState = ps->ppsStates[iState];
        ps->fFadePosition = 0.0f;
        ps->bFading = 1;
        return;
    }
    // Re-target: the new fade starts from the mix in effect.
    const float p = ps->fFadePosition;
    // The weights are those of the last mixed frame, so the gains do not jump: a = 1, b = 0 and p
    // = 0.25 give 0.75. At a second re-target psCurrent is the fade state itself; this still works
    // in place because each cell depends only on its own old value.
    for (int i = 0; i < ps->iNumIn; ++i)
        for (int o = 0; o < ps->iNumOut; ++o)
        {
            const float a = TovixAlgCoreFieldLoad(&psCurrent->ppfMixMatrix[i][o]);
            const float b = TovixAlgCoreFieldLoad(&ps->psTargetState->ppfMixMatrix[i][o]);
            ps->psFadeState->ppfMixMatrix[i][o] = (1.0f - p) * a + p * b;
        }
    // Stored only after the matrix is filled, so the current state never points to a half-blended
    // mix.
    TovixAlgCoreFieldStore(&ps->psCurrentState, ps->psFadeState);
    ps->psTargetState = ps->ppsStates[iState];
    ps->fFadePosition = 0.0f;
}

void setNow(tMixer* ps, T_INT iState)
{
    TovixAlgCoreFieldStore(&ps->psCurrentState, ps->ppsStates[iState]);
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
}

// Needs the allocated states and the final iNumStates, iNumIn and iNumOut. Without a configuration
// each state silently becomes a diagonal "default"; with one, a missing name does the same with
// warnings.
void readStates(tMixer* ps, const tTovixAlgCoreConfig* psConfig)
{
    static_assert(int(TOVIX_PHONEMIXER_NAME_SIZE) == int(TOVIX_CONFIG_TEXT_SIZE),
                  "a name holds what the reader gives");
    for (int s = 0; s < ps->iNumStates; ++s)
    {
        tState* psState = ps->ppsStates[s];
        const int m = ps->iNumIn < ps->iNumOut ? ps->iNumIn : ps->iNumOut;
        bool bNamed = false;
        if (psConfig != nullptr)
        {
            if (TovixAlgCoreParamReadElement(&kStates[0], ps, "Mixer", psConfig, ps->iFrameshift, ps->fSampleRate, s,
                                             0) == 0)
            {
                bNamed = true;
                // An unusable name only loses its text. bNamed stays true, so the factors of the
                // state are still read.
                if (!TovixAlgCoreSpeechenhIccPhonesigenhMixerNameValid(psState->pcName))
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Name for state %i holds a control character, '%%' or '\"', set to 'default'.",
                                         s);
                    std::snprintf(psState->pcName, sizeof(psState->pcName), "default");
                }
            }
            else
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Name for state %i not found, set to 'default'.", s);
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Setting diagonal mix matrix for state %i.", s);
            }
        }
        if (!bNamed)
        {
            std::snprintf(psState->pcName, sizeof(psState->pcName), "default");
            // Only the common part of the diagonal exists in a matrix that is not square: 2 inputs
            // and 3 outputs set [0][0] and [1][1], and output 2 gets no 1.
            for (int k = 0; k < m; ++k)
                psState->ppfMixMatrix[k][k] = 1.0f;
            continue;
        }
        for (int i = 0; i < ps->iNumIn; ++i)
            for (int o = 0; o < ps->iNumOut; ++o)
            {
                // The inverse of the split in mixerFactor: state 1, input 1, output 1 with 2
                // inputs and 3 outputs gives (1 * 2 + 1) * 3 + 1 = 10.
                const int iItem = (s * ps->iNumIn + i) * ps->iNumOut + o;
                if (TovixAlgCoreParamReadElement(&kStates[1], ps, "Mixer", psConfig, ps->iFrameshift,
                                                 ps->fSampleRate, iItem, 0) != 0)
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Factor for state %i, input channel %i, output channel %i not found, set to 0.",
                                         s, i, o);
            }
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhMixerGetType()
{
    return &kType;
}

tMixer* TovixAlgCoreSpeechenhIccPhonesigenhMixerInit(tTovixAlgCoreMemManagement* psMemParent,
                                                     tTovixAlgCoreProfiler* psProfilerParent,
                                                     const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                     T_FLOAT fSampleRate, T_INT iNumIn, T_INT iNumOut,
                                                     T_INT iNumSubbands)
{
    // The negated comparison also refuses a sample rate that is NaN. Later divisions by
    // iFrameshift and by the matrix sizes rely on these checks.
    if (iNumIn < 1 || iNumOut < 1 || iNumSubbands < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tMixer* ps = TovixAlgCoreModuleCreate<tMixer>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumIn = iNumIn;
    ps->iNumOut = iNumOut;
    ps->iNumSubbands = iNumSubbands;
    // A negative word means that no request is queued.
    ps->iPendingCommand = -1;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "Mixer", psConfig, iFrameshift, fSampleRate);
    // An index of 5 with 4 states becomes 3. This has to happen before ppsStates is indexed with
    // it at the end.
    if (ps->iInitialState < 0 || ps->iInitialState >= ps->iNumStates)
    {
        const int iLimited = ps->iInitialState < 0 ? 0 : ps->iNumStates - 1;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "MixerInitialState = %i is not one of the %i mixer states, using %i.",
                             static_cast<int>(ps->iInitialState), static_cast<int>(ps->iNumStates), iLimited);
        ps->iInitialState = iLimited;
    }
    // The table read sets only the time; this call derives the step per frame from it and needs
    // the sample rate and frameshift.
    TovixAlgCoreSpeechenhIccPhonesigenhMixerSetFadeTime(ps, ps->fFadeTimeInSeconds);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccPhonesigenhMixerFree(ps);
        return nullptr;
    }
    // The loop runs one past the named states to give the fade record its matrix too. That record
    // stays out of ppsStates, so no index can select it.
    for (int s = 0; s <= ps->iNumStates; ++s)
    {
        ps->psStateRecords[s].ppfMixMatrix = ps->pppfMatrices[s];
        if (s < ps->iNumStates)
            ps->ppsStates[s] = &ps->psStateRecords[s];
    }
    ps->psFadeState = &ps->psStateRecords[ps->iNumStates];
    ps->psFadeState->pcName[0] = '\0';
    readStates(ps, psConfig);
    ps->psCurrentState = ps->ppsStates[ps->iInitialState];
    ps->psTargetState = nullptr;
    return ps;
}

void TovixAlgCoreSpeechenhIccPhonesigenhMixerSetFadeTime(tMixer* ps, T_FLOAT fSeconds)
{
    // Written as a negation so that NaN ends up as 0 as well as negative values.
    if (!(fSeconds > 0.0f))
        fSeconds = 0.0f;
    TovixAlgCoreFieldStore(&ps->fFadeTimeInSeconds, fSeconds);
    // A fade time of 0 takes the target in the next frame.
    const float fFrames = fSeconds * ps->fSampleRate / static_cast<float>(ps->iFrameshift);
    // For example 2 s at 16000 Hz with a frameshift of 128 are 250 frames, a step of 0.004.
    // Anything up to one frame gets the full step of 1, which also avoids dividing by zero.
    TovixAlgCoreFieldStore(&ps->fFadeStep, fFrames > 1.0f ? 1.0f / fFrames : 1.0f);
}

void TovixAlgCoreSpeechenhIccPhonesigenhMixerApplyPending(tMixer* ps)
{
    // Reading and emptying are one atomic step, so a request stored in between cannot be lost.
    // Acquire pairs with the release store of the requesting thread.
    const T_INT iCommand = __atomic_exchange_n(&ps->iPendingCommand, -1, __ATOMIC_ACQ_REL);
    if (iCommand < 0)
        return;
    // A fade to state 3 is queued as 1 * 65536 + 3 = 65539, which splits into kind 1 and index 3.
    // The index stays below 65536 because there are at most 256 states.
    const int iKind = iCommand / 65536;
    const int iState = iCommand % 65536;
    if (iState >= ps->iNumStates)
        return;
    if (iKind == TOVIX_PHONEMIXER_FADE)
        fadeNow(ps, iState);
    else if (iKind == TOVIX_PHONEMIXER_SET)
        setNow(ps, iState);
}

void TovixAlgCoreSpeechenhIccPhonesigenhMixerProcess(tMixer* ps, tTovixAlgCoreComplex** ppcIn,
                                                     tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Must come before the current state is loaded, so that a queued request already shapes this
    // frame.
    TovixAlgCoreSpeechenhIccPhonesigenhMixerApplyPending(ps);
    const int K = ps->iNumSubbands;
    // The loops below add to the outputs, so these start at zero. The output rows must not be the
    // input rows, which would be cleared here.
    for (int o = 0; o < ps->iNumOut; ++o)
        std::memset(ppcOut[o], 0, sizeof(tTovixAlgCoreComplex) * static_cast<size_t>(K));
    tState* psCurrent = TovixAlgCoreFieldLoad(&ps->psCurrentState);
    float p = 0.0f;
    if (ps->bFading)
    {
        // The position moves before the mixing, so the first frame of a fade already contains one
        // step of the target. The limit catches the overshoot: a step of 0.3 runs 0.3, 0.6, 0.9
        // and then 1 instead of 1.2.
        p = ps->fFadePosition + TovixAlgCoreFieldLoad(&ps->fFadeStep);
        if (p > 1.0f)
            p = 1.0f;
        ps->fFadePosition = p;
    }
    for (int i = 0; i < ps->iNumIn; ++i)
        for (int o = 0; o < ps->iNumOut; ++o)
        {
            // The cells are loaded anew in every frame, so an edited factor is heard without
            // switching states.
            float g = TovixAlgCoreFieldLoad(&psCurrent->ppfMixMatrix[i][o]);
            if (ps->bFading)
                g = (1.0f - p) * g + p * TovixAlgCoreFieldLoad(&ps->psTargetState->ppfMixMatrix[i][o]);
            if (g == 0.0f)
                continue;
            const tTovixAlgCoreComplex* pcIn = ppcIn[i];
            tTovixAlgCoreComplex* pcOut = ppcOut[o];
            for (int k = 0; k < K; ++k)
            {
                pcOut[k].re += g * pcIn[k].re;
                pcOut[k].im += g * pcIn[k].im;
            }
        }
    // Done after the mixing: p = 1 has already given the target's gains, and the next frame reads
    // the same matrix as the current state. psTargetState keeps its value, as bFading alone tells
    // whether a fade runs.
    if (ps->bFading && p >= 1.0f)
    {
        TovixAlgCoreFieldStore(&ps->psCurrentState, ps->psTargetState);
        ps->fFadePosition = 0.0f;
        ps->bFading = 0;
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    }
}

int TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(tMixer* ps, T_INT iState, T_BOOL bManual)
{
    if (check(ps, iState, bManual) != 0)
        return -1;
    // For a manual request the result 0 means queued, not done. A later request overwrites one
    // that has not been taken over yet.
    if (bManual)
        __atomic_store_n(&ps->iPendingCommand, TOVIX_PHONEMIXER_FADE * 65536 + iState, __ATOMIC_RELEASE);
    else
        fadeNow(ps, iState);
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhMixerSetState(tMixer* ps, T_INT iState, T_BOOL bManual)
{
    if (check(ps, iState, bManual) != 0)
        return -1;
    if (bManual)
        __atomic_store_n(&ps->iPendingCommand, TOVIX_PHONEMIXER_SET * 65536 + iState, __ATOMIC_RELEASE);
    else
        setNow(ps, iState);
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhMixerSetInitialState(tMixer* ps, T_INT iState)
{
    if (iState < 0 || iState >= ps->iNumStates)
        return -1;
    TovixAlgCoreFieldStore(&ps->iInitialState, iState);
    TovixAlgCoreFieldStore(&ps->psCurrentState, ps->ppsStates[iState]);
    return 0;
}

T_INT TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(const tMixer* ps)
{
    const tState* psCurrent = TovixAlgCoreFieldLoad(&ps->psCurrentState);
    // The fade record is not in ppsStates, so the search fails while it is current. During a first
    // fade the index is still that of the old state.
    for (int s = 0; s < ps->iNumStates; ++s)
        if (ps->ppsStates[s] == psCurrent)
            return s;
    return -1;
}

bool TovixAlgCoreSpeechenhIccPhonesigenhMixerNameValid(const char* pcName)
{
    if (pcName == nullptr)
        return false;
    const size_t n = std::strlen(pcName);
    // 255 characters plus the terminating zero just fill the buffer. An empty name passes.
    if (n >= TOVIX_PHONEMIXER_NAME_SIZE)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        // Without the unsigned type, bytes from 0x80 up, as in UTF-8 text, could be negative and
        // be taken for control characters.
        const unsigned char c = static_cast<unsigned char>(pcName[i]);
        if (c < 0x20 || c == 0x7f || c == '%' || c == '"')
            return false;
    }
    return true;
}

int TovixAlgCoreSpeechenhIccPhonesigenhMixerRenameState(tMixer* ps, T_INT iState, const char* pcName)
{
    if (iState < 0 || iState >= ps->iNumStates)
        return -1;
    if (!TovixAlgCoreSpeechenhIccPhonesigenhMixerNameValid(pcName))
    {
        TovixAlgCoreMessage("A state name may hold at most 255 characters and no control characters, '%' or '\"'; "
                            "the name stays as it was.",
                            TOVIX_MESSAGE_WARNING);
        return -1;
    }
    std::snprintf(ps->ppsStates[iState]->pcName, TOVIX_PHONEMIXER_NAME_SIZE, "%s", pcName);
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhMixerReset(tMixer* ps)
{
    TovixAlgCoreSpeechenhIccPhonesigenhMixerApplyPending(ps);
    // Init and SetInitialState both keep this index within the states, so it is used unchecked.
    TovixAlgCoreFieldStore(&ps->psCurrentState, ps->ppsStates[TovixAlgCoreFieldLoad(&ps->iInitialState)]);
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhMixerFree(tMixer* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
