/*
 * Tracks who is talking and whether the pause noise is spatial, and turns changes into mixer
 * commands. Each call feeds one frame of decisions into counters: speech frames move only the
 * per-channel voice counters, pause frames only the noise counters. A counter passing its limit
 * proposes a new scenario, a table maps the pair of old and new scenario to a command, and the
 * command is carried out before the new scenario is stored. Init ends with a reset, so the first
 * frame starts in scenario 0 with no talker present.
 */
#include "core/speechenh/icc/phonestateana.h"

#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

// Indexed by iScenario. The index works like two bits: bit 0 is set for spatial noise and bit 1
// for multiple speakers, so 3 means both.
const char* const phoneScenarioNames[4] = {"One speaker\nhomogenous noise", "One speaker\nspatial noise",
                                           "Multiple speakers\nhomogenous noise", "Multiple speakers\nspatial noise"};

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana tSa;

// The ranges keep the five state numbers below TOVIX_PHONEMIXER_MAX_STATES, as they are passed to
// the mixer unchecked. The two hold counts have no default here because theirs depends on the
// frame rate; Init computes it.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSa, bActive, "ActivePhonesigenhStateana").byDefault(1),
    TOVIX_PARAM(tSa, iStateMono, "StateanaStateMono").written("Stateana State Mono").column(42).byDefault(0).range(0, TOVIX_PHONEMIXER_MAX_STATES - 1),
    TOVIX_PARAM(tSa, iStateMultichannel, "StateanaStateMultichannel").written("Stateana State Multichannel").column(42).byDefault(1)
        .range(0, TOVIX_PHONEMIXER_MAX_STATES - 1),
    TOVIX_PARAM(tSa, iStateNewSpeakerOnChannel0, "StateanaStateNewSpeakerOnChannel0").written("Stateana State NewSpeakerOnChannel0").column(42).byDefault(2)
        .range(0, TOVIX_PHONEMIXER_MAX_STATES - 1),
    TOVIX_PARAM(tSa, iStateNewSpeakerOnChannel1, "StateanaStateNewSpeakerOnChannel1").written("Stateana State NewSpeakerOnChannel1").column(42).byDefault(3)
        .range(0, TOVIX_PHONEMIXER_MAX_STATES - 1),
    TOVIX_PARAM(tSa, iStateMultichannelSpatNoise, "StateanaStateMultichannelSpatNoise").written("Stateana State MultichannelSpatNoise").byDefault(4)
        .range(0, TOVIX_PHONEMIXER_MAX_STATES - 1),
    TOVIX_PARAM(tSa, iMinFramesVoice, "StateanaMinFramesVoice").written("Stateana MinFrames Voice").column(35).byDefault(50).range(0, 2147483647),
    TOVIX_PARAM(tSa, iHoldFramesVoice, "StateanaHoldFramesVoice").written("Stateana HoldFrames Voice").column(35).range(0, 2147483647),
    TOVIX_PARAM(tSa, iMinFramesNoise, "StateanaMinFramesNoise").written("Stateana MinFrames Noise").column(35).byDefault(50).range(0, 2147483647),
    TOVIX_PARAM(tSa, iHoldFramesNoise, "StateanaHoldFramesNoise").written("Stateana HoldFrames Noise").column(35).range(0, 2147483647),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Phone state analysis", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// One entry per channel, so iNumChannels must be set before the arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSa, piVoiceFrameCounter, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tSa, piVoiceHoldCounter, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tSa, pbSpeakerPresent, ps->iNumChannels),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSa, "Stateana", "State analysis", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Command for a change of scenario [from][to]; 5 none, -1 "T decides" (2 or 3).
const int kCommands[4][4] = {
    {5, 4, -1, -1},
    {0, 5, 5, 1},
    {0, 5, 5, 5},
    {5, 4, 5, 5},
};

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaGetType()
{
    return &kType;
}

tSa* TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaInit(tTovixAlgCoreMemManagement* psMemParent,
                                                             tTovixAlgCoreProfiler* psProfilerParent,
                                                             const tTovixAlgCoreConfig* psConfig,
                                                             tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer,
                                                             T_INT iFrameshift, T_FLOAT fSampleRate,
                                                             T_INT iNumSubbands, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of the ICC state analysis module...", TOVIX_MESSAGE_DEBUG);
    // The frame shift is a divisor below, hence the lower limit of 1. Writing the rate test as a
    // negated comparison also rejects NaN.
    if (iNumChannels < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tSa* ps = TovixAlgCoreModuleCreate<tSa>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // The mixer is borrowed: Free does not release it. It may be null, in which case scenarios are
    // still tracked but no command is sent.
    ps->psMixer = psMixer;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // Ten seconds in frames, rounded down: 16000 Hz with a shift of 128 gives 1250. It has to
    // stand between the table defaults and the configuration read, so that configured values
    // replace it.
    ps->iHoldFramesVoice = static_cast<T_INT>(10.0f * fSampleRate / static_cast<float>(iFrameshift));
    ps->iHoldFramesNoise = ps->iHoldFramesVoice;
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaFree(ps);
        return nullptr;
    }
    // Reset writes the per-channel arrays, so it can only come after their allocation.
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaReset(ps);
    return ps;
}

void TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaProcess(tSa* ps, T_BOOL bSpeech, T_INT iActive,
                                                                T_BOOL bSpatialNoise)
{
    ps->iCommand = 5;
    int T = 0;
    // The limits can be changed from outside while this runs. Loading each one once gives all
    // channels of this frame the same value.
    const int iMinVoice = TovixAlgCoreFieldLoad(&ps->iMinFramesVoice);
    const int iHoldVoice = TovixAlgCoreFieldLoad(&ps->iHoldFramesVoice);
    const int iMinNoise = TovixAlgCoreFieldLoad(&ps->iMinFramesNoise);
    const int iHoldNoise = TovixAlgCoreFieldLoad(&ps->iHoldFramesNoise);
    if (bSpeech)
    {
        for (int j = 0; j < ps->iNumChannels; ++j)
        {
            // A talker already present clears its hold count only after more than iMinVoice active
            // frames, not at the first one. With a limit of 50 that is the 51st, so short bursts
            // do not stop it from being dropped.
            if (j == iActive && ps->pbSpeakerPresent[j])
            {
                if (++ps->piVoiceFrameCounter[j] > iMinVoice)
                {
                    ps->piVoiceFrameCounter[j] = 0;
                    ps->piVoiceHoldCounter[j] = 0;
                }
            }
            else if (j == iActive)
            {
                // Counts towards accepting a new talker. Speech frames in which an absent channel
                // is not active match no branch and leave its count alone, so the active frames
                // need not be consecutive.
                if (++ps->piVoiceFrameCounter[j] > iMinVoice)
                {
                    // P is counted before channel j is marked present, so 0 means that this is the
                    // first talker. A further talker sets the multiple-speaker bit and keeps the
                    // noise bit: 0 or 2 leads to 2, 1 or 3 leads to 3.
                    int P = 0;
                    for (int c = 0; c < ps->iNumChannels; ++c)
                        P += ps->pbSpeakerPresent[c] ? 1 : 0;
                    T = j;
                    ps->piVoiceHoldCounter[j] = 0;
                    ps->pbSpeakerPresent[j] = 1;
                    if (P == 0)
                        ps->iNewScenario = ps->iScenario == 0 ? 0 : 1;
                    else
                        ps->iNewScenario = (ps->iScenario == 0 || ps->iScenario == 2) ? 2 : 3;
                }
            }
            else if (ps->pbSpeakerPresent[j])
            {
                // A present talker ages in speech frames that belong to another channel or to
                // none; pauses do not age it. Dropping one leads from scenario 2 to 0 and from 3
                // to 1. Until then its active count restarts at zero.
                if (++ps->piVoiceHoldCounter[j] > iHoldVoice)
                {
                    ps->pbSpeakerPresent[j] = 0;
                    ps->piVoiceHoldCounter[j] = 0;
                    ps->iNewScenario = ps->iScenario == 2 ? 0 : 1;
                }
                else
                    ps->piVoiceFrameCounter[j] = 0;
            }
        }
    }
    else if (bSpatialNoise)
    {
        // Same scheme as for the voice: once spatial noise is confirmed, a further long enough run
        // clears the hold count. The first confirmation leads from 0 to 1 and from 2 to 3.
        if (++ps->iNoiseFrameCounter > iMinNoise)
        {
            if (ps->bSpatialNoiseState)
            {
                ps->iNoiseFrameCounter = 0;
                ps->iNoiseHoldCounter = 0;
            }
            else
            {
                ps->iNoiseHoldCounter = 0;
                ps->iNewScenario = ps->iScenario == 0 ? 1 : 3;
                ps->bSpatialNoiseState = 1;
            }
        }
    }
    else if (ps->bSpatialNoiseState)
    {
        // Pause frames without spatial noise use up the hold time, and beyond it the noise bit is
        // taken back: 1 leads to 0 and 3 to 2. Each such frame before that restarts the count of
        // noisy frames.
        if (++ps->iNoiseHoldCounter > iHoldNoise)
        {
            ps->iNewScenario = ps->iScenario == 1 ? 0 : 2;
            ps->iNoiseHoldCounter = 0;
            ps->bSpatialNoiseState = 0;
        }
        else
            ps->iNoiseFrameCounter = 0;
    }
    else
        ps->iNoiseFrameCounter = 0;

    if (ps->iNewScenario == ps->iScenario)
        return;
    // Example with a limit of 50: in scenario 0 with channel 0 present, the 51st active frame of
    // channel 1 gives T = 1 and new scenario 2. The table holds -1 there, which becomes command 3.
    // Going from 2 to 3 yields 5, so the mixer is left as it is.
    int iCommand = kCommands[ps->iScenario][ps->iNewScenario];
    if (iCommand < 0)
        iCommand = T == 0 ? 2 : 3;
    ps->iCommand = iCommand;
    if (iCommand != 5 && ps->psMixer != nullptr)
    {
        tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer = ps->psMixer;
        int iResult = 0;
        switch (iCommand)
        {
        case 0:
            iResult = TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(psMixer, ps->iStateMono, 0);
            break;
        case 1:
            iResult = TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(psMixer, ps->iStateMultichannel, 0);
            break;
        case 2:
        case 3:
            // The state for the new talker's channel is set first and then serves as the start of
            // the fade to the multichannel state. Swapping the calls would end in the new-speaker
            // state instead.
            TovixAlgCoreSpeechenhIccPhonesigenhMixerSetState(
                psMixer, iCommand == 2 ? ps->iStateNewSpeakerOnChannel0 : ps->iStateNewSpeakerOnChannel1, 0);
            iResult = TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(psMixer, ps->iStateMultichannel, 0);
            break;
        // Only command 4 gets here, since 5 was excluded above and -1 has been resolved.
        default:
            iResult = TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(psMixer, ps->iStateMultichannelSpatNoise, 0);
            break;
        }
        // A failed command is reported but not repeated: the scenario is stored below all the
        // same, so the next frame sees no change. The limiter keeps frequent failures from
        // flooding the log.
        if (iResult != 0)
            TovixAlgCoreMessageLimited(
                &ps->sLimiter, "Command for mixer could not be executed, automatic switching of states might be blocked.",
                TOVIX_MESSAGE_WARNING);
    }
    // Stored even when the command was 5 or there is no mixer, which makes both scenario fields
    // equal again and so lets each change act once. The notification follows the store so that a
    // reader it wakes finds the new value.
    TovixAlgCoreFieldStore(&ps->iScenario, ps->iNewScenario);
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
}

// Forgets talkers, noise state and counts but sends nothing to the mixer, whose state has to be
// reset separately. Both scenario fields must be cleared together, or the next frame would see a
// change that never happened.
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaReset(tSa* ps)
{
    TovixAlgCoreFieldStore(&ps->iScenario, 0);
    ps->iNewScenario = 0;
    ps->iNoiseFrameCounter = 0;
    ps->iNoiseHoldCounter = 0;
    ps->iCommand = 5;
    ps->bSpatialNoiseState = 0;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        ps->piVoiceFrameCounter[c] = 0;
        ps->piVoiceHoldCounter[c] = 0;
        ps->pbSpeakerPresent[c] = 0;
    }
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaFree(tSa* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
