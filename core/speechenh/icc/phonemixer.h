#ifndef TOVIX_CORE_SPEECHENH_ICC_PHONEMIXER_H
#define TOVIX_CORE_SPEECHENH_ICC_PHONEMIXER_H
// State-driven phone mixer: one real gain per phone input and loudspeaker,
// taken from one of several named states; another state is taken at once or
// reached by a linear cross-fade of the matrices.  In manual mode only the
// user switches states, in automatic mode only the state analysis.
//
// Keys ("speechenh_icc.ini"): "ActiveMixer"; with the prefix "Mixer":
// "NumStates" (1 .. 256; other values are refused), "InitialState" (limited
// to the states, with a warning), "FadeTimeInSeconds" (0 switches at once),
// "ManualMode", "State%iName" and "State%iIn%iOut%i".
//
// Threads: the state analysis switches on the processing thread and its
// requests take effect at once.  Requests from the tab (the manual flag set)
// are checked on the calling thread and queued as one atomic word (kind and
// index); the processing thread takes the newest one over at the start of
// its next frame, so a frame never mixes with a half-changed state.  The
// current-state pointer is read and written with TovixAlgCoreFieldLoad/Store
// (the tab shows its name); the tab's matrix cells are stored one float at a
// time and read the same way.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

enum
{
    TOVIX_PHONEMIXER_NAME_SIZE = 256,
    TOVIX_PHONEMIXER_MAX_STATES = 256
};

typedef struct tTovixAlgCoreSpeechenhIccPhonesigenhMixerState
{
    T_FLOAT** ppfMixMatrix;                    // [iNumIn][iNumOut]; [i][o] from input i to output o
    char pcName[TOVIX_PHONEMIXER_NAME_SIZE];   // at most 255 characters
} tTovixAlgCoreSpeechenhIccPhonesigenhMixerState;

typedef struct tTovixAlgCoreSpeechenhIccPhonesigenhMixer : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iNumIn;
    T_INT iNumOut;
    T_BOOL bFading;
    T_FLOAT fFadePosition;         // 0 .. 1
    T_FLOAT fFadeStep;             // per frame; 1 for a fade time of 0
    T_INT iNumStates;
    T_INT iInitialState;
    T_FLOAT fFadeTimeInSeconds;
    T_BOOL bManualMode;
    tTovixAlgCoreSpeechenhIccPhonesigenhMixerState** ppsStates;  // [iNumStates]
    tTovixAlgCoreSpeechenhIccPhonesigenhMixerState* psCurrentState;
    tTovixAlgCoreSpeechenhIccPhonesigenhMixerState* psTargetState;  // null until the first fade
    tTovixAlgCoreSpeechenhIccPhonesigenhMixerState* psFadeState;    // mix in effect at a re-target, name ""
    // Storage of the states: iNumStates + 1 records (the last is the fade
    // state) and their matrices.
    tTovixAlgCoreSpeechenhIccPhonesigenhMixerState* psStateRecords;
    T_FLOAT*** pppfMatrices;       // [iNumStates + 1][iNumIn][iNumOut]
    // Queued request of the tab: -1, or kind * 65536 + index (atomic).
    T_INT iPendingCommand;
    tTovixAlgCoreMessageLimiter sLimiter;  // warnings on the processing thread
} tTovixAlgCoreSpeechenhIccPhonesigenhMixer;

enum
{
    TOVIX_PHONEMIXER_FADE = 1,
    TOVIX_PHONEMIXER_SET = 2
};

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhMixerGetType();

tTovixAlgCoreSpeechenhIccPhonesigenhMixer* TovixAlgCoreSpeechenhIccPhonesigenhMixerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumIn, T_INT iNumOut,
    T_INT iNumSubbands);
// ppcIn [iNumIn][>= K], ppcOut [iNumOut][>= K]; the first K bins of each
// output row are written.
void TovixAlgCoreSpeechenhIccPhonesigenhMixerProcess(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps,
                                                     tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreSpeechenhIccPhonesigenhMixerReset(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps);
int TovixAlgCoreSpeechenhIccPhonesigenhMixerFree(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps);
// 0, or -1 when refused (mode, index; warned).  bManual true: a request of
// the tab, queued for the next frame; false: the state analysis, at once.
int TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps, T_INT iState,
                                                        T_BOOL bManual);
int TovixAlgCoreSpeechenhIccPhonesigenhMixerSetState(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps, T_INT iState,
                                                     T_BOOL bManual);
// Takes a queued request over (the processing thread does so at the start
// of every frame and in the reset).
void TovixAlgCoreSpeechenhIccPhonesigenhMixerApplyPending(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps);
// The tab's initial-state box (while processing is stopped): the initial
// state and, at once, the current state.  -1 for an index outside the states.
int TovixAlgCoreSpeechenhIccPhonesigenhMixerSetInitialState(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps,
                                                            T_INT iState);
// Fade time in seconds (negative taken as 0) and the step that follows.
void TovixAlgCoreSpeechenhIccPhonesigenhMixerSetFadeTime(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps,
                                                         T_FLOAT fSeconds);
// Index of the current state, -1 while it is the fade state (any thread).
T_INT TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(const tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps);
// True when the text can be a state name: at most 255 characters, none of
// them a control character, '%' or '"' (they would cut the INI line, end
// the quoted value or start another line).
bool TovixAlgCoreSpeechenhIccPhonesigenhMixerNameValid(const char* pcName);
// Renames state iState: 0, or -1 (index, or a name that is not valid; warned).
int TovixAlgCoreSpeechenhIccPhonesigenhMixerRenameState(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps, T_INT iState,
                                                        const char* pcName);

#endif
