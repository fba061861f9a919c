#ifndef TOVIX_CORE_SYSEVAL_COMSYS_H
#define TOVIX_CORE_SYSEVAL_COMSYS_H
// Communication-system evaluation: answers phone calls on the system under
// test and lets the caller steer it with DTMF keys.  The DTMF detector
// (comsys_dtmf.h) listens to one phone-downlink channel; the key it reports
// steers the playback (a signal generator whose wave channels are played
// back into the phone uplink) and the recording control (start and stop
// requests to the recordings module).  Each of the three exists only when
// enabled.
//
// The call itself is handled by the answering machine on a serial line.  This
// module posts it dotted requests ("Tovix.Connections.ANSWERMA.Activate",
// ".Deactivate", ".PickUp", ".HangUp") and the answering machine moves
// iCallState (-1 not active, 0 waiting, 1 picked up, 2 running, 3 hung up),
// bRinging and bRequestPending from the GUI or its serial thread:
//   -1  bAnswermaActive                 -> post Activate
//    0  !bAnswermaActive                -> post Deactivate
//    0  bRinging and bPickupActive       -> post PickUp
//    1  sub-modules on, tab refresh ("Tovix.Algcore.Syseval.Comsys"), 1 -> 2
//    2  previous frame's key == iHangup  -> post HangUp
//    3  sub-modules off and reset, tab refresh, 3 -> 0
// A request is posted once while bRequestPending is set; a request nobody
// acted on (dropped by a full queue) is posted again after about a second
// (TovixAlgCoreSysevalComsysRepostFrames).  The module's own moves 1 -> 2
// and 3 -> 0 are compare-and-swap, so a hang-up or deactivation written by
// the answering machine in between is never overwritten.
//
// Configuration "comsys.ini" (no prefix): "bComsysEvalActive",
// "bDtmfEnabled", "bRecEnabled", "bPlayEnabled", "bAnswermaActive",
// "bPickupActive", "iHangup"; the detector's, the playback's ("iPlayStart",
// "iPlayStop", the generator under "Siggen") and the recording control's
// ("iMaxRecLength", "iRecStart", "iRecStop").  A hang-up key equal to a play
// or record key is warned about at init (the keys are kept).

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syseval/comsys_dtmf.h"

struct tTovixAlgCoreCommonSiggen;
struct tTovixAlgCoreCommonSiggenExternalControl;

typedef enum tTovixAlgCoreSysevalComsysCallState
{
    TOVIX_COMSYS_CALL_INACTIVE = -1,
    TOVIX_COMSYS_CALL_WAITING = 0,
    TOVIX_COMSYS_CALL_PICKED_UP = 1,
    TOVIX_COMSYS_CALL_RUNNING = 2,
    TOVIX_COMSYS_CALL_HUNG_UP = 3
} tTovixAlgCoreSysevalComsysCallState;

extern const char* const kTovixComsysRequestActivate;    // "Tovix.Connections.ANSWERMA.Activate"
extern const char* const kTovixComsysRequestDeactivate;  // "Tovix.Connections.ANSWERMA.Deactivate"
extern const char* const kTovixComsysRequestPickUp;      // "Tovix.Connections.ANSWERMA.PickUp"
extern const char* const kTovixComsysRequestHangUp;      // "Tovix.Connections.ANSWERMA.HangUp"
extern const char* const kTovixComsysRequestRefresh;     // "Tovix.Algcore.Syseval.Comsys"

typedef struct tTovixAlgCoreSysevalComsysPlay
{
    T_BOOL bActive;                  // 0 after init
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iPlayStart;                // 5: arms the playback
    T_INT iPlayStop;                 // 4
    T_INT* piSteering;               // [1] last steering value
    struct tTovixAlgCoreCommonSiggen* psSiggen;
    struct tTovixAlgCoreCommonSiggenExternalControl* psExternalControl;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreSysevalComsysPlay;

typedef struct tTovixAlgCoreSysevalComsysRec
{
    T_BOOL bActive;                  // 0 after init
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iMaxRecLength;             // s, 100
    T_INT iRecStart;                 // 8
    T_INT iRecStop;                  // 9
    T_FLOAT fRecordingTime;          // s since the start, 0 when not recording
    T_BOOL bRecording;
    T_INT* piSteering;               // [1]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreSysevalComsysRec;

typedef struct tTovixAlgCoreSysevalComsys
{
    T_BOOL bActive;                  // "bComsysEvalActive"
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannelsIn;            // 1
    T_BOOL bDtmfEnabled;
    T_BOOL bRecEnabled;
    T_BOOL bPlayEnabled;
    T_BOOL bRinging;                 // written by the answering machine
    T_INT iCallState;                // tTovixAlgCoreSysevalComsysCallState
    T_BOOL bAnswermaActive;
    T_BOOL bPickupActive;
    T_INT iHangup;                   // 5
    T_BOOL bRequestPending;          // cleared by the answering machine
    T_INT iPendingFrames;            // frames since the last post while pending
    T_FLOAT** ppfIn;                 // [iNumChannelsIn][F]
    T_INT* piDtmfOut;                // [1] key of this frame, -1
    T_FLOAT** ppfOut;                // [1][F]
    T_FLOAT* pfPlayOut;              // [F]
    T_FLOAT* pfRecOut;               // [F] zeros
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreSysevalComsysDtmf* psDtmf;
    tTovixAlgCoreSysevalComsysRec* psRec;
    tTovixAlgCoreSysevalComsysPlay* psPlay;
    void* pvAnswerma;                // the answering-machine connection, set by it
} tTovixAlgCoreSysevalComsys;

const tTovixAlgCoreModuleType* TovixAlgCoreSysevalComsysGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSysevalComsysPlayGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSysevalComsysRecGetType();

// Frames after which a request still pending is posted again (about 1 s).
T_INT TovixAlgCoreSysevalComsysRepostFrames(T_INT iFrameshift, T_FLOAT fSampleRate);

// Null on failure (nothing left allocated).
tTovixAlgCoreSysevalComsys* TovixAlgCoreSysevalComsysInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannelsIn);
// ppfIn [iNumChannelsIn][F], ppfOut [1][F].
void TovixAlgCoreSysevalComsysProcess(tTovixAlgCoreSysevalComsys* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreSysevalComsysReset(tTovixAlgCoreSysevalComsys* ps);
int TovixAlgCoreSysevalComsysFree(tTovixAlgCoreSysevalComsys* ps);

tTovixAlgCoreSysevalComsysPlay* TovixAlgCoreSysevalComsysPlayInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate);
void TovixAlgCoreSysevalComsysPlayProcess(tTovixAlgCoreSysevalComsysPlay* ps, const T_INT* piSteering,
                                          T_FLOAT* pfOut);
int TovixAlgCoreSysevalComsysPlayReset(tTovixAlgCoreSysevalComsysPlay* ps);
int TovixAlgCoreSysevalComsysPlayFree(tTovixAlgCoreSysevalComsysPlay* ps);

tTovixAlgCoreSysevalComsysRec* TovixAlgCoreSysevalComsysRecInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate);
void TovixAlgCoreSysevalComsysRecProcess(tTovixAlgCoreSysevalComsysRec* ps, const T_INT* piSteering,
                                         T_FLOAT* pfOut);
int TovixAlgCoreSysevalComsysRecReset(tTovixAlgCoreSysevalComsysRec* ps);
int TovixAlgCoreSysevalComsysRecFree(tTovixAlgCoreSysevalComsysRec* ps);

#endif
