#ifndef TOVIX_CORE_SPEECHENH_ICC_BUTTONS_H
#define TOVIX_CORE_SPEECHENH_ICC_BUTTONS_H
// ICC hardware buttons: push buttons on GPIO pins (Linux sysfs) that switch
// the ICC on and off with a fade (button 0) and raise (1) or lower (2) the
// gain of every loudspeaker by a fixed step.  The buttons act on the ICC
// post-processing only through its SAL parameters
// ("Tovix.Algcore.Speechenh.Icc.Postproc.bIccOn", ...), as any other client.
//
// Pins.  The GPIO root is a setting ("IccHwbuttonsGpioRoot", an absolute
// folder, default "/sys/class/gpio/"); init writes each pin number into
// <root>export, free into <root>unexport.  A pin's value file is
// <root><pin name>/value.  Pin names are restricted to letters, digits and
// '_' and pin numbers to non-negative integers; a button that breaks either
// rule is refused at init (level 3) and never reads a file.
//
// Polling.  Every iSubsample-th call the processing side takes the levels of
// the last completed poll and hands a new poll of the value files to the job
// pool, so no file is opened on the processing thread (without a pool the
// poll runs at once and its levels are taken in the same call).  A value
// text whose first non-blank character is '1' is pressed.  Each pressed poll
// counts one up, a released one sets the counter back to 0 (re-arms); the
// button fires once, when its counter reaches iDebounceThreshold (at least
// 1).  A value file that cannot be read counts as released and is reported
// "Could not read value for pin %i (%s)." at most once a second.
//
// Keys (prefix "IccHwbuttons"): "Active", "NumButtons", "Subsample",
// "DebounceThreshold", "GainIncDb", "GainDecDb", "Pin%d", "PinName%d",
// "GpioRoot".  Threads: init and free on the start-up and shut-down jobs,
// process and reset on the processing thread, the poll on a job worker; the
// simulated buttons (TovixAlgCoreSpeechenhIccHwbuttonsAction) on the GUI
// thread.
#include "core/runtime/config.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_HWBUTTONS_PATH_SIZE = 256 + 256 + 16  // root, pin name, "/value"
};

typedef struct tTovixAlgCoreSpeechenhIccHwbuttons
{
    T_BOOL bActive;  // "Active"
    T_INT iNumLspOut;
    T_INT iNumButtons;         // "NumButtons"
    T_INT iSubsample;          // "Subsample": the pins are polled on calls 0, n, 2n, ...
    T_INT iPollCounter;        // calls since init
    T_INT* piPressCounter;     // [iNumButtons] consecutive pressed polls
    T_INT* piPin;              // [iNumButtons] "Pin%d", -1 when refused
    char** ppcPinName;         // [iNumButtons][256] "PinName%d"
    char** ppcValueFile;       // [iNumButtons][TOVIX_HWBUTTONS_PATH_SIZE], "" when refused
    T_INT iDebounceThreshold;  // "DebounceThreshold"
    T_FLOAT fGainIncDb;        // "GainIncDb"
    T_FLOAT fGainDecDb;        // "GainDecDb"
    char pcGpioRoot[256];      // "GpioRoot", ends with '/'
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT* piLevel;            // [iNumButtons] 1 pressed, 0 released; written by the poll
    T_BOOL* pbUnreadable;      // [iNumButtons] poll side: the file could not be read last time
    T_INT iPollsDone;          // polls completed (written by the poll, read with an atomic load)
    T_BOOL bPollPending;       // a poll was handed to the pool and not yet taken
    tTovixAlgCoreJob sPollJob;
    tTovixAlgCoreMessageLimiter sReadLimiter;
} tTovixAlgCoreSpeechenhIccHwbuttons;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccHwbuttonsGetType();

tTovixAlgCoreSpeechenhIccHwbuttons* TovixAlgCoreSpeechenhIccHwbuttonsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          const tTovixAlgCoreConfig* psConfig,
                                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                          T_INT iNumLspOut);
// One call of the ICC frame (no signals); nothing while bActive is 0.
void TovixAlgCoreSpeechenhIccHwbuttonsProcess(tTovixAlgCoreSpeechenhIccHwbuttons* ps);
// Zeroes the press counters; 0.
int TovixAlgCoreSpeechenhIccHwbuttonsReset(tTovixAlgCoreSpeechenhIccHwbuttons* ps);
// Waits for a poll still running, unexports the pins, frees the module.
int TovixAlgCoreSpeechenhIccHwbuttonsFree(tTovixAlgCoreSpeechenhIccHwbuttons* ps);

// The actions, shared with the simulated buttons.  psMem: any context of the
// tree that holds the post-processing.
enum
{
    TOVIX_HWBUTTONS_ON_OFF = 0,
    TOVIX_HWBUTTONS_VOL_UP = 1,
    TOVIX_HWBUTTONS_VOL_DOWN = 2,
    TOVIX_HWBUTTONS_FADE_IN = 3,
    TOVIX_HWBUTTONS_FADE_OUT = 4
};
// 0, or -1 after the logged error or refusal.  Volume steps in dB; the
// volume actions post "Tovix.Algcore.Speechenh.Icc.Postproc.Gaindelay.Gain"
// after a step was tried.
int TovixAlgCoreSpeechenhIccHwbuttonsAction(const tTovixAlgCoreMemManagement* psMem, int iAction, T_FLOAT fStepDb,
                                            T_INT iNumLspOut);
// Reads every value file and publishes the levels (the poll's work; the
// job pool runs it).
void TovixAlgCoreSpeechenhIccHwbuttonsPoll(tTovixAlgCoreSpeechenhIccHwbuttons* ps);

#endif
