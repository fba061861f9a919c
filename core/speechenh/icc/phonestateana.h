#ifndef TOVIX_CORE_SPEECHENH_ICC_PHONESTATEANA_H
#define TOVIX_CORE_SPEECHENH_ICC_PHONESTATEANA_H
// Phone state analysis: keeps one of four listening scenarios of the two
// watched phone channels and commands the state-driven mixer when it
// changes.
//   0 "One speaker\nhomogenous noise"      1 "One speaker\nspatial noise"
//   2 "Multiple speakers\nhomogenous noise" 3 "Multiple speakers\nspatial noise"
// A talker counts as present after more than "StateanaMinFramesVoice" active
// frames and is dropped after more than "StateanaHoldFramesVoice" speech
// frames in which another channel (or none) was active; spatial noise is
// confirmed after more than "StateanaMinFramesNoise" pause frames with it
// and ends after more than "StateanaHoldFramesNoise" pause frames without.
//
// Keys: "ActivePhonesigenhStateana", "StateanaStateMono" (0),
// "StateanaStateMultichannel" (1), "StateanaStateMultichannelSpatNoise" (4),
// "StateanaStateNewSpeakerOnChannel0" (2),
// "StateanaStateNewSpeakerOnChannel1" (3), "StateanaMinFramesVoice" (50),
// "StateanaHoldFramesVoice" (10 s of frames), "StateanaMinFramesNoise" (50),
// "StateanaHoldFramesNoise" (10 s of frames).
//
// Runs on the processing thread; the mixer commands take effect at once.
// The tab writes the four frame counts (one word each).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/phonemixer.h"

extern const char* const phoneScenarioNames[4];

typedef struct tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iNumChannels;
    T_INT iStateMono;
    T_INT iStateMultichannel;
    T_INT iStateMultichannelSpatNoise;
    T_INT iStateNewSpeakerOnChannel0;
    T_INT iStateNewSpeakerOnChannel1;
    T_BOOL bSpatialNoiseState;
    T_INT iScenario;
    T_INT iNewScenario;
    T_INT iCommand;                // 0 .. 5, 5 none
    T_INT iMinFramesVoice;
    T_INT iHoldFramesVoice;
    T_INT* piVoiceFrameCounter;    // [C]
    T_INT* piVoiceHoldCounter;     // [C]
    T_INT iMinFramesNoise;
    T_INT iHoldFramesNoise;
    T_INT iNoiseFrameCounter;
    T_INT iNoiseHoldCounter;
    T_BOOL* pbSpeakerPresent;      // [C]
    tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer;
    tTovixAlgCoreMessageLimiter sLimiter;
} tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaGetType();

tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iNumChannels);
void TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaProcess(
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* ps, T_BOOL bSpeech, T_INT iActiveChannel,
    T_BOOL bSpatialNoise);
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaReset(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* ps);
int TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaFree(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* ps);

#endif
