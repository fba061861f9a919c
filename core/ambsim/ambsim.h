#ifndef TOVIX_CORE_AMBSIM_AMBSIM_H
#define TOVIX_CORE_AMBSIM_AMBSIM_H
// The ambience simulation's family top: reads "ambsim.ini" (keys under
// "Ambsim") and one "scenario_%d.ini" per scenario (keys under
// "AmbsimScenario<index>"), creates the enabled stages in a fixed order,
// runs them once per frame on the auxiliary microphone frame and writes the
// auxiliary loudspeaker frame, and carries the control state machine
// (0 "reinit." .. 7 "error.") through which the control tab, the system
// evaluation and the speech therapy prepare, calibrate, run, pause and
// switch scenarios.
//
// Threads.  Process runs on the processing thread.  Prepare, Run, the
// scenario switch and the calibration's completion arrive on workers (or
// inline without a pool).  bHold and bProcessing are the only handshake
// between them, both sequentially consistent: the frame stores bProcessing
// before it loads bHold, the pausing side stores bHold before it loads
// bProcessing, so once the pausing side has seen bProcessing 0 no frame runs
// a stage until bHold is cleared again.  A wait called on the thread that is
// inside this module's frame (inline jobs without a pool) does not wait: the
// calibration's completion is then finished after the frame.  iControlState
// and iCurrentScenario are single words stored and loaded atomically; the
// state callback runs on the thread that changes the state.  Process
// allocates, locks and logs nothing.
#include "core/ambsim/ambsig.h"
#include "core/ambsim/calib.h"
#include "core/ambsim/lombardspk.h"
#include "core/ambsim/prepostproc.h"
#include "core/ambsim/siggen.h"
#include "core/ambsim/sigsplit.h"
#include "core/ambsim/spatial.h"
#include "core/ambsim/vidplay.h"
#include "core/ambsim/vsources.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/maths.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Control states (the control tab shows the texts beside them).
typedef enum tTovixAlgCoreAmbsimControlState
{
    TOVIX_AMBSIM_STATE_REINIT = 0,             // "reinit."
    TOVIX_AMBSIM_STATE_READY_FOR_PREP = 1,     // "ready for prep."
    TOVIX_AMBSIM_STATE_PREPARATION = 2,        // "preparation."
    TOVIX_AMBSIM_STATE_READY_FOR_RUNNING = 3,  // "ready for running."
    TOVIX_AMBSIM_STATE_RUNNING = 4,            // "running."
    TOVIX_AMBSIM_STATE_WAITING = 5,            // "Waiting." (entered by no operation)
    TOVIX_AMBSIM_STATE_DONE = 6,               // "done." (a failed init)
    TOVIX_AMBSIM_STATE_ERROR = 7               // "error." (entered by no operation)
} tTovixAlgCoreAmbsimControlState;

enum
{
    TOVIX_AMBSIM_NAME_SIZE = 256,      // scenario names and file names, terminator included
    TOVIX_AMBSIM_MAX_SCENARIOS = 1000,
    TOVIX_AMBSIM_MAX_VSOURCES = 64
};

typedef void (*TovixAlgCoreAmbsimStateCallback)(void* pvData, int iState);

typedef struct tTovixAlgCoreAmbsimScenario
{
    char pcName[TOVIX_AMBSIM_NAME_SIZE];        // default "scenario_<index>"
    char** ppcLspSignalFileName;                // [iNumLsp][256], common path applied
    char** ppcRefSignalFileName;                // [iNumRef][256], common path applied
    char pcVideoFileName[TOVIX_AMBSIM_NAME_SIZE];
    T_INT iPosAinSeconds;                       // video section start, s (always 0)
    T_INT iPosBinSeconds;                       // video section end, s (always 0)
    // Read only: the common paths as the file gives them, and the row counts
    // of the two file lists (the top's loudspeaker and microphone counts).
    char acLspCommonPath[TOVIX_AMBSIM_NAME_SIZE];
    char acRefCommonPath[TOVIX_AMBSIM_NAME_SIZE];
    T_INT iNumLsp;
    T_INT iNumRef;
} tTovixAlgCoreAmbsimScenario;

typedef struct tTovixAlgCoreAmbsim
{
    T_BOOL bActive;
    T_BOOL bAmbsigEnabled;
    T_BOOL bCalibrationEnabled;
    T_BOOL bPostprocEnabled;
    T_BOOL bPreprocEnabled;
    T_BOOL bRenderingEnabled;
    T_BOOL bSignalGenerationEnabled;
    T_BOOL bSigsplitEnabled;
    T_BOOL bVsourcesEnabled;
    T_BOOL bLombardspkEnabled;
    T_BOOL bVideoPlayerEnabled;
    T_INT iFrameshift;
    T_INT iFftSize;                       // key "FftOrder"; default 4 x iFrameshift
    T_INT iNumBins;                       // iFftSize / 2 + 1
    T_FLOAT fSampleRate;                  // Hz
    T_INT iNumAuxMicIn;
    T_INT iNumAuxLspOut;                  // loudspeaker rows in use (subwoofers included)
    T_INT iNumAuxSubOut;                  // the last rows that are subwoofers
    T_INT iNumVsources;
    T_INT iControlState;                  // tTovixAlgCoreAmbsimControlState (atomic)
    T_BOOL bProcessing;                   // 1 while a frame runs (sequentially consistent)
    T_BOOL bHold;                         // 1: silence, no stage runs (sequentially consistent)
    T_INT iRestartCalib;                  // 0 restart, 1 keep the old results, 2 ask
    T_INT iProceedProcessing;             // kept and written back
    T_BOOL bStartOnStartup;               // prepare and run the scene at every processing start (key)
    TovixAlgCoreAmbsimStateCallback pfStateCallback;  // atomic (release / acquire)
    void* pvStateCallbackData;
    tTovixAlgCoreComplex** ppcAuxMicIn;          // [iNumAuxMicIn][iNumBins]
    tTovixAlgCoreComplex** ppcAmbsigLsp;         // [iNumAuxLspOut][iNumBins]
    tTovixAlgCoreComplex** ppcAmbsigReference;   // [iNumAuxMicIn][iNumBins]
    tTovixAlgCoreComplex** ppcSiggenSignals;     // [iNumAuxLspOut][iNumBins]
    tTovixAlgCoreComplex** ppcCalibrated;        // [iNumAuxLspOut][iNumBins]
    tTovixAlgCoreComplex** ppcVsources;          // [iNumVsources][iNumBins]
    tTovixAlgCoreComplex** ppcRendered;          // [iNumAuxLspOut][iNumBins]
    tTovixAlgCoreComplex** ppcSplitted;          // [iNumAuxLspOut][iNumBins]
    T_FLOAT** ppfAuxLspOutLombardspk;            // [iNumAuxLspOut][iFrameshift]
    tTovixAlgCorePosition3D* psVsourcesPos;      // [iNumVsources]
    T_INT iNumScenarios;                  // at least 1
    T_INT iCurrentScenario;               // atomic
    tTovixAlgCoreAmbsimScenario* psScen;  // [iNumScenarios]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreAmbsimAmbsig* psAmbsig;
    tTovixAlgCoreAmbsimCalib* psCalib;
    tTovixAlgCoreAmbsimPostproc* psPostproc;
    tTovixAlgCoreAmbsimPreproc* psPreproc;
    tTovixAlgCoreAmbsimSpatial* psRendering;
    tTovixAlgCoreAmbsimSiggen* psSiggen;
    tTovixAlgCoreAmbsimSigsplit* psSigsplit;
    tTovixAlgCoreAmbsimVsources* psVsources;
    tTovixAlgCoreAmbsimLombardspk* psLombardspk;
    tTovixAlgCoreAmbsimVidplay* psVidplay;
    // The calibration finished inside a frame (inline job): the frame ends
    // the handler after it has set bProcessing to 0.  Processing thread only.
    T_BOOL bCalibDoneAfterFrame;
    tTovixPalRng sRng;                    // tiny noise
} tTovixAlgCoreAmbsim;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimGetType();
// The family keys and the scenario keys.
const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimGetFamilyTable();
const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimGetScenarioTable();
// Keys the writers show that no reader reads: the family's "Frameshift"
// (the core's) and a scenario's video section ("iPosAinSeconds", ...).
const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimGetFamilyShownTable();
const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimGetScenarioShownTable();

// iNumAuxMicIn and iNumAuxLspOut are the core's auxiliary channel counts.
// Null on failure.
tTovixAlgCoreAmbsim* TovixAlgCoreAmbsimInit(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumAuxMicIn,
                                            T_INT iNumAuxLspOut);
// ppfAuxMic [iNumAuxMicIn][iFrameshift] (the pre-processing filters it in
// place); ppfOut [core loudspeaker count][iFrameshift]: rows 0 ..
// iNumAuxLspOut - 1 written every frame.
void TovixAlgCoreAmbsimProcess(tTovixAlgCoreAmbsim* ps, T_FLOAT** ppfAuxMic, T_FLOAT** ppfOut);
// State 1 and bHold 1 whatever the stages return; 0 or the first error.
int TovixAlgCoreAmbsimReset(tTovixAlgCoreAmbsim* ps);
// 0 or the first error; null accepted.
int TovixAlgCoreAmbsimFree(tTovixAlgCoreAmbsim* ps);
// Mode 0: the family keys (prefix "Ambsim"); mode 1: scenario iIndex's keys
// (prefix "Ambsim" + "Scenario" + index).  A null list reads nothing.  0.
int TovixAlgCoreAmbsimReadParameters(tTovixAlgCoreAmbsim* ps, const tTovixAlgCoreConfig* psList,
                                     const char* pcPrefix, int iMode, int iIndex);

// Control.  Any thread but the processing thread (which runs them only as
// inline jobs); never from a frame of this module.
void TovixAlgCoreAmbsimPrepare(tTovixAlgCoreAmbsim* ps);
void TovixAlgCoreAmbsimRun(tTovixAlgCoreAmbsim* ps);
// The reset's result, or -1 when the scenario does not exist (state 0 and
// bHold 1 stay).
int TovixAlgCoreAmbsimPauseAndReinit(tTovixAlgCoreAmbsim* ps, int iIndex);
// Pause and re-initialise to scenario iIndex, then prepare it.  The result
// of the switch (nothing is prepared after a failed one).
int TovixAlgCoreAmbsimLoadScenario(tTovixAlgCoreAmbsim* ps, int iIndex);
void TovixAlgCoreAmbsimSetCurrentScenario(tTovixAlgCoreAmbsim* ps, int iIndex);
void TovixAlgCoreAmbsimSetStateCallback(tTovixAlgCoreAmbsim* ps, TovixAlgCoreAmbsimStateCallback pfCallback,
                                        void* pvData);
// Installed as the calibration's completion callback (context: the top).
void TovixAlgCoreAmbsimOnCalibrationDone(void* pvAmbsim, int iArgument);
void TovixAlgCoreAmbsimStartFadeOut(tTovixAlgCoreAmbsim* ps);
T_INT TovixAlgCoreAmbsimGetFadeOutFrames(const tTovixAlgCoreAmbsim* ps);

// Job entries for TovixAlgCoreJobmanAddJob (context: the top).  The
// argument is ignored by Prepare and Run and is the scenario index of the
// other two.
void TovixAlgCoreAmbsimPrepareJob(void* pvAmbsim, int iArgument);
void TovixAlgCoreAmbsimRunJob(void* pvAmbsim, int iArgument);
void TovixAlgCoreAmbsimPauseAndReinitJob(void* pvAmbsim, int iIndex);
void TovixAlgCoreAmbsimLoadScenarioJob(void* pvAmbsim, int iIndex);

#endif
