#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_PARKMAN_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_PARKMAN_H
// Test-manager core of the Parkinson speech examination: the plan (groups of
// tests, each run under chosen noise scenarios), the patient, the names and
// pages of the measurement in progress, and the state machine of
// parkman_table.h that the GUI's test manager drives with commands.
//
// Files: "parksigpro_manager.ini" (the plan; missing: a built-in plan of two
// groups), "patient_data.ini" (the patient), read once at init.  The noise
// scenarios come from the ambience module when one is handed in, otherwise
// from the ambience family's own files ("ambsim.ini" and "scenario_%d.ini");
// entry 0 is always "Silence" (index -1).
//
// Threads.  The step runs on the processing thread (and once on the GUI
// thread when processing has stopped).  iCommand is the one word both sides
// write while frames run: the GUI posts with TovixAlgCoreLogoParkManPost, the
// step replaces a handled command by its follow-up only when no newer post
// arrived meanwhile, so a Stop posted during a step is never lost.  The
// manager's own commands (the reset's arming Start, the advance after a
// finished task, and their follow-ups) wait in a slot of their own,
// iCoreCommand, written only by the side that steps the manager: they never
// overwrite or merge with a GUI post, and the step takes them first, except
// that a GUI Stop goes first and drops them (an abort ends the sequence).  iState
// and bStateChanged are written by the step only and read by the GUI through
// the field loads; everything else of a measurement is written under the
// bGuiWriting / bCoreBusy handshake of the Parkinson top.  The scenario job
// runs on the job pool; the step only polls its handle.

#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreAmbsim;

enum
{
    TOVIX_PARKMAN_MAX_SCENARIOS = 999,  // ambience scenarios the plan can name
    TOVIX_PARKMAN_MAX_GROUPS = 64,      // checked counts of the plan file
    TOVIX_PARKMAN_MAX_TESTS = 256
};

typedef struct tTovixAlgCoreLogoParkManTestInfo
{
    char pcType[TOVIX_TEXT_SIZE];       // "Sustained Vowel", "Read Text", ...
    char pcName[TOVIX_TEXT_SIZE];
    char pcHtmlStart[TOVIX_TEXT_SIZE];  // page before the task, relative to the configuration folder
    char pcHtmlRun[TOVIX_TEXT_SIZE];    // page during the task
    T_BOOL* pbScenarioInfo;             // [iNumNoiseScenarios] 1: run under that entry; 0 is silence
} tTovixAlgCoreLogoParkManTestInfo;

typedef struct tTovixAlgCoreLogoParkManGroupInfo
{
    char pcName[TOVIX_TEXT_SIZE];
    char pcType[TOVIX_TEXT_SIZE];       // "Analysis" or "Training"
    T_INT iNumTests;
    tTovixAlgCoreLogoParkManTestInfo* psTestInfo;  // [iNumTests]
} tTovixAlgCoreLogoParkManGroupInfo;

typedef struct tTovixAlgCoreLogoParkManScenarioInfo
{
    char pcName[TOVIX_TEXT_SIZE];
    T_INT iIndex;                       // ambience scenario, -1 for silence
} tTovixAlgCoreLogoParkManScenarioInfo;

// Loads ambience scenario iIndex (job function; context: the ambience module).
typedef void (*TovixAlgCoreLogoParkManScenarioLoader)(void* pvAmbsim, int iIndex);

typedef struct tTovixAlgCoreLogoParkMan
{
    T_BOOL bActive;
    T_BOOL bExoConnected;          // a task window is bound (written by the window)
    T_BOOL bActiveOnStartup;       // unattended start (init argument)
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_BOOL bStateChanged;          // a transition fired; kept in READY until the task has started
    T_BOOL bNewMeasRequested;      // the GUI announced the next measurement
    T_BOOL bStopRequested;         // written by the GUI, cleared by reset
    T_BOOL bResultButtonEnabled;   // file key
    T_INT iNumGroups;
    T_INT iNumNoiseScenarios;      // entries of psNoiseScenarioInfo (iNumScenarios + 1)
    T_INT iFadeOutFrames;          // ambience fade-out after a task, frames
    T_INT iFadeOutWaitCounter;     // frames waited for the fade-out, 0 = not waiting
    T_BOOL bLoadScenario;          // the next measurement's scenario must be loaded
    T_BOOL bScenarioReady;         // that scenario plays (or silence)
    T_BOOL bScenarioJobStarted;    // the loading job was submitted
    T_BOOL bTaskPagesEnabled;      // 0 when "parksigpro_manager.ini" is missing
    T_INT iNoiseScenarioIndex;     // ambience scenario of the next measurement, -1 silence
    T_INT iNumScenarios;           // ambience scenarios
    tTovixAlgCoreJob sJob;         // the loading job while it has not been seen done
    T_BOOL bJobPending;            // sJob names a job this measurement submitted
    T_BOOL bGuiWriting;            // GUI side of the handshake
    T_BOOL bCoreBusy;              // core side of the handshake
    T_BOOL bItemsEnabled;          // GUI list lock
    T_BOOL bPatientDataEntered;    // the report head is due
    T_BOOL bEvalDirCreated;        // the evaluation folder exists
    T_INT iState;                  // PARKMAN_STATE_*
    T_INT iCommand;                // PARKMAN_EVENT_*: the GUI's pending command
    T_INT iCoreCommand;            // PARKMAN_EVENT_*: the manager's own pending command
    T_INT iGroupKind;              // 1 analysis, 2 training
    T_INT iTaskCode;               // 1 .. 8
    char pcNoiseScenarioName[TOVIX_TEXT_SIZE];
    char pcHtmlStart[TOVIX_TEXT_SIZE];
    char pcHtmlRun[TOVIX_TEXT_SIZE];
    char pcTestName[TOVIX_TEXT_SIZE];
    char pcGroupName[TOVIX_TEXT_SIZE];
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreLogoParkManGroupInfo* psGroupInfo;        // [iNumGroups]
    tTovixAlgCoreLogoParkManScenarioInfo* psNoiseScenarioInfo;  // [iNumNoiseScenarios]
    char pcEvalDir[TOVIX_TEXT_SIZE];             // evaluation folder, ends with "/" (GUI)
    char pcPatientFolderName[TOVIX_TEXT_SIZE];   // (GUI)
    // Report texts, filled per task by the Parkinson top.
    char pcReportSection[TOVIX_TEXT_SIZE];       // section heading
    char pcReportLastSection[TOVIX_TEXT_SIZE];   // last heading written, "Nothing" at init
    char pcReportGroupLabel[TOVIX_TEXT_SIZE];
    char pcReportTestLabel[TOVIX_TEXT_SIZE];
    char pcReportTaskFolder[TOVIX_TEXT_SIZE];    // relative folder of the task's files
    char pcReportRecordingFile[TOVIX_TEXT_SIZE];
    char pcReportBackPage[TOVIX_TEXT_SIZE];
    char pcPatientName[TOVIX_TEXT_SIZE];
    char pcPatientAge[TOVIX_TEXT_SIZE];
    char pcPatientGender[TOVIX_TEXT_SIZE];
    char pcPatientStatus[TOVIX_TEXT_SIZE];
    void* pExoWindow;                            // bound task window or null
    struct tTovixAlgCoreAmbsim* psAmbsim;        // ambience module or null
    // The scenario loader run as a job (the ambience module's pause and
    // re-init); a test may put its own here.
    TovixAlgCoreLogoParkManScenarioLoader pfScenarioLoader;
} tTovixAlgCoreLogoParkMan;

// Key "Man"; the parameter sets of both files (fixed keys).
const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkManGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkManGetPlanTable();
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkManGetPatientTable();

// Key patterns of the plan's per-group and per-test keys (one "%d" per
// index: group, then test, then scenario), shared by the reader here and the
// writer of the settings object.
extern const char kTovixParkManGroupName[];      // "Group%dName"
extern const char kTovixParkManGroupType[];      // "Group%dType"
extern const char kTovixParkManNumTests[];       // "iNumTestsGroup%d"
extern const char kTovixParkManTestType[];       // "Group%dTest%dType"
extern const char kTovixParkManTestName[];
extern const char kTovixParkManTestHtmlStart[];
extern const char kTovixParkManTestHtmlRun[];
extern const char kTovixParkManSilenceFlag[];    // "Group%dTest%dNoiseScenarioSilenceNoiseScenEnabled"
extern const char kTovixParkManScenarioFlag[];   // "Group%dTest%dNoiseScenario%dNoiseScenEnabled"
// The same keys as the settings object writes them (blanks inside, which
// the reader removes; values aligned), without the " = ".
extern const char kTovixParkManGroupNameWritten[];     // "Group%d Name"
extern const char kTovixParkManGroupTypeWritten[];
extern const char kTovixParkManTestTypeWritten[];      // "Group%d Test%d Type     "
extern const char kTovixParkManTestNameWritten[];
extern const char kTovixParkManTestHtmlStartWritten[];
extern const char kTovixParkManTestHtmlRunWritten[];
extern const char kTovixParkManSilenceFlagWritten[];
extern const char kTovixParkManScenarioFlagWritten[];
extern const char kTovixParkManPlanFile[];       // "parksigpro_manager.ini"
extern const char kTovixParkManPatientFile[];    // "patient_data.ini"

// Null on failure (allocation, more than 999 ambience scenarios), with
// everything it made freed.
tTovixAlgCoreLogoParkMan* TovixAlgCoreLogoParkManInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate, T_BOOL bActiveOnStartup,
                                                      struct tTovixAlgCoreAmbsim* psAmbsim);
// One step per frame: scenario job, then one transition.
void TovixAlgCoreLogoParkManProcess(tTovixAlgCoreLogoParkMan* ps);
// The transition step alone.
void TovixAlgCoreLogoParkManHandleEvent(tTovixAlgCoreLogoParkMan* ps);
// Posts a command (any thread); it overwrites one not handled yet.
void TovixAlgCoreLogoParkManPost(tTovixAlgCoreLogoParkMan* ps, int iCommand);
// Posts the manager's own command (the thread that steps it); a GUI command
// pending at the same time is kept and handled one step later.
void TovixAlgCoreLogoParkManPostCore(tTovixAlgCoreLogoParkMan* ps, int iCommand);
// The lock word of a measurement (bGuiWriting: 0 free, 1 the GUI writes,
// 2 the core's frame runs its manager branch).  Both sides take it with one
// test-and-set and never wait inside: the GUI retries on its timer, the core
// skips its frame.  bCoreBusy mirrors the core's hold for readers.
bool TovixAlgCoreLogoParkManGuiTryLock(tTovixAlgCoreLogoParkMan* ps);
void TovixAlgCoreLogoParkManGuiUnlock(tTovixAlgCoreLogoParkMan* ps);
bool TovixAlgCoreLogoParkManCoreTryLock(tTovixAlgCoreLogoParkMan* ps);
void TovixAlgCoreLogoParkManCoreUnlock(tTovixAlgCoreLogoParkMan* ps);
// Start of processing: arms an idle manager with its own Start; 0.
int TovixAlgCoreLogoParkManReset(tTovixAlgCoreLogoParkMan* ps);
int TovixAlgCoreLogoParkManFree(tTovixAlgCoreLogoParkMan* ps);

#endif
