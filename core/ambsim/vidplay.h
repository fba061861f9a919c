#ifndef TOVIX_CORE_AMBSIM_VIDPLAY_H
#define TOVIX_CORE_AMBSIM_VIDPLAY_H
// Video control: keeps a video in step with the ambience scene.  It shows no
// video itself; the video-player window does.  The two sides share one word,
// iVideoPlayerState: the ambience side writes a request into it and posts
// "Tovix.Exo.Videoplayer"; the window's handler reads the word on the GUI
// thread, acts, writes its outcome back and posts
// "Tovix.Algcore.Ambsim.Vidplay".  The control also publishes the length and
// the playback position of the scene in milliseconds, taken from channel 0
// of the ambiance signals' loudspeaker player (0 when there is none), and
// the scenario's video section.  This header is the contract of both sides.
//
// Keys: "bActive" under the top's prefix followed by "Vidplay".
//
// Threads.  The word is written from the processing thread, from jobs, from
// the thread that resets the core and from the GUI thread: every access is
// atomic (TovixAlgCoreFieldLoad/Store).  iPositionMs and iLengthMs are
// written by the processing thread (and at init and reset) and read by the
// window without a lock (atomic stores and loads).  The scenario switch
// waits for the window's answer: it must not run on the GUI thread (the top
// runs it as a job), and it waits at most TOVIX_VIDPLAY_SWITCH_WAIT_MS, then
// goes on with a warning, so that a missing window or a dropped request
// never hangs the switch.
#include <cstdint>

#include "core/ambsim/ambsig.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Values of the shared word (value 3 is not used).
typedef enum tTovixAlgCoreAmbsimVidplayState
{
    TOVIX_VIDPLAY_OPEN_FILE = 0,  // ambience side: open pcFileName
    TOVIX_VIDPLAY_READY = 1,      // window: file opened, or playback stopped
    TOVIX_VIDPLAY_START = 2,      // ambience side: start, or pause when playing
    TOVIX_VIDPLAY_RUNNING = 4,    // window: playing (also when shown again)
    TOVIX_VIDPLAY_STOP = 5,       // ambience side: stop playback
    TOVIX_VIDPLAY_HIDE = 6,       // ambience side: hide, or show when hidden
    TOVIX_VIDPLAY_WAITING = 7,    // window: paused
    TOVIX_VIDPLAY_ERROR = 8       // window: no video file given
} tTovixAlgCoreAmbsimVidplayState;

enum
{
    TOVIX_VIDPLAY_NAME_SIZE = 256,
    TOVIX_VIDPLAY_SWITCH_WAIT_MS = 2000
};

// The two requests of the contract.
#define TOVIX_VIDPLAY_REQUEST_WINDOW "Tovix.Exo.Videoplayer"
#define TOVIX_VIDPLAY_REQUEST_PAGE "Tovix.Algcore.Ambsim.Vidplay"

typedef struct tTovixAlgCoreAmbsimVidplay
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    char pcFileName[TOVIX_VIDPLAY_NAME_SIZE];  // video of the current scenario
    T_INT iPosAinSeconds;                       // video section start
    T_INT iPosBinSeconds;                       // video section end
    T_INT iPositionMs;                          // playback position of the scene (atomic)
    T_INT iLengthMs;                            // length of the scene (atomic)
    T_INT iVideoPlayerState;                    // the shared word (atomic)
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreAmbsimAmbsig* psAmbsig;        // not owned; may be null
} tTovixAlgCoreAmbsimVidplay;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimVidplayGetType();
// The key the writer shows the video's name under ("pcFileName"); no reader
// reads it (the scenario names the video).
const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimVidplayShownTable();

// Null on failure.  pcFileName null counts as empty.
tTovixAlgCoreAmbsimVidplay* TovixAlgCoreAmbsimVidplayInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psList,
                                                          tTovixAlgCoreAmbsimAmbsig* psAmbsig, const char* pcKey,
                                                          const char* pcDescription, const char* pcPrefix,
                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                          const char* pcFileName, T_INT iPosAinSeconds,
                                                          T_INT iPosBinSeconds);
// Once per frame on the processing thread.
void TovixAlgCoreAmbsimVidplayUpdatePosition(tTovixAlgCoreAmbsimVidplay* ps);
// Length anew, word 0 ("open"), request posted.  0.
int TovixAlgCoreAmbsimVidplayReset(tTovixAlgCoreAmbsimVidplay* ps);
// Word 2 ("start or pause"), request posted.
void TovixAlgCoreAmbsimVidplayStartPause(tTovixAlgCoreAmbsimVidplay* ps);
// Word 6 ("hide or show"), request posted.
void TovixAlgCoreAmbsimVidplayToggleHide(tTovixAlgCoreAmbsimVidplay* ps);
// New file; word 5 ("stop") and a request, then waits (bounded) for the
// window's 1, then word 0 ("open") and a request.  Not on the GUI thread.
void TovixAlgCoreAmbsimVidplaySwitchVideo(tTovixAlgCoreAmbsimVidplay* ps, const char* pcFileName);
// The deinit wrapper's result; null accepted.
int TovixAlgCoreAmbsimVidplayFree(tTovixAlgCoreAmbsimVidplay* ps);

// Clock of the switch's bounded wait, a steady counter in nanoseconds; the
// default is the monotonic clock, tests install their own.  Null restores
// the default.
typedef int64_t (*TovixAlgCoreAmbsimVidplayClock)();
void TovixAlgCoreAmbsimVidplaySetClock(TovixAlgCoreAmbsimVidplayClock pfClock);

#endif
