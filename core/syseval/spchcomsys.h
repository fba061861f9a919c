#ifndef TOVIX_CORE_SYSEVAL_SPCHCOMSYS_H
#define TOVIX_CORE_SYSEVAL_SPCHCOMSYS_H

// The speech-communication-system evaluation: steps through a list of tests
// together with the ambience simulation (which plays each test's scene),
// reports every step and opens an HTML result report ("evaluation_main.html"
// in the report folder).  It processes no signal.  Reads
// "syseval_spchcomsys.ini" (keys under the given key, "Spchcomsyseval").
//
// The evaluated system's own side is reached through an external control
// record; while none is attached, the steps that would call it log a
// message (level 0) and go on.
//
// Report folder: "HtmlResultPath"; the default ("//" or empty) is the folder
// "evaluation" below the recordings folder (the configuration folder when
// none is set).  A folder that does not exist or is not a directory, or the
// root folder, is refused: no report is written (warning), the evaluation
// still runs.

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreAmbsim;
struct tTovixAlgCoreHtmlout;

extern const char* const kTovixSpchcomsysIniFile;  // "syseval_spchcomsys.ini"

enum
{
    TOVIX_SPCHCOMSYS_NAME_SIZE = 256,
    TOVIX_SPCHCOMSYS_NUM_TESTS = 7
};

typedef enum tTovixAlgCoreSysevalSpchcomsysState
{
    TOVIX_SPCHCOMSYS_NOT_INITIALISED = 0,
    TOVIX_SPCHCOMSYS_READY_FOR_PREP = 1,
    TOVIX_SPCHCOMSYS_PREPARATION = 2,
    TOVIX_SPCHCOMSYS_READY_TO_START = 3,
    TOVIX_SPCHCOMSYS_RUNNING = 4,
    TOVIX_SPCHCOMSYS_RESERVED = 5,
    TOVIX_SPCHCOMSYS_TEST_DONE = 6,
    TOVIX_SPCHCOMSYS_RESULT_CALCULATION = 7,
    TOVIX_SPCHCOMSYS_ALL_DONE = 8,
    TOVIX_SPCHCOMSYS_INIT_FAILED = 9
} tTovixAlgCoreSysevalSpchcomsysState;

typedef struct tTovixAlgCoreSysevalSpchcomsysScenarioInfo
{
    char pcName[TOVIX_SPCHCOMSYS_NAME_SIZE];
    T_BOOL bSelected;  // 0; shown by the control tab
} tTovixAlgCoreSysevalSpchcomsysScenarioInfo;

typedef struct tTovixAlgCoreSysevalSpchcomsysTestInfo
{
    char pcName[TOVIX_SPCHCOMSYS_NAME_SIZE];                        // "SNR" for test 0
    tTovixAlgCoreSysevalSpchcomsysScenarioInfo* psScenarioInfo;     // [ambience scenarios]
} tTovixAlgCoreSysevalSpchcomsysTestInfo;

typedef void (*TovixAlgCoreSysevalSpchcomsysCallback)(void* pvData, int iArgument);

typedef struct tTovixAlgCoreSysevalSpchcomsysExternalControl
{
    T_INT iState;  // 1: the evaluated system is ready for the next test (atomic)
    TovixAlgCoreSysevalSpchcomsysCallback pfAmbsimReady;
    TovixAlgCoreSysevalSpchcomsysCallback pfRun;
    void* pvData;
} tTovixAlgCoreSysevalSpchcomsysExternalControl;

typedef struct tTovixAlgCoreSysevalSpchcomsys
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreAmbsim* psAmbsim;
    T_INT iCurrentTest;
    T_INT iNumActiveTests;
    T_INT iNumTests;
    T_INT iProceedProcessing;  // 0: go on by itself; 1: wait for the Preparation and Run buttons
    tTovixAlgCoreSysevalSpchcomsysTestInfo* psTestInfo;  // [iNumTests]
    tTovixAlgCoreSysevalSpchcomsysExternalControl* psExternalControl;  // null: none attached
    T_INT iEvaluationState;  // tTovixAlgCoreSysevalSpchcomsysState (atomic)
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_BOOL bHtmlOutputEnabled;
    T_BOOL bSnrTestEnabled;
    char pcResultPath[TOVIX_SPCHCOMSYS_NAME_SIZE];  // as configured ("//": the default folder)
    T_INT iNumStdMic;
    T_INT iNumAuxMic;
    T_INT iNumStdLsp;
    T_INT iNumAuxLsp;
    struct tTovixAlgCoreHtmlout* psHtml;  // null when off or refused
    T_INT iNumScenarios;                  // of the ambience simulation at init
    char pcReportFolder[TOVIX_SPCHCOMSYS_NAME_SIZE];  // folder in use, "" when refused
    T_BOOL bHtmlOutputActive;  // the report writer's switch as read ("bHtmlOutputActive")
} tTovixAlgCoreSysevalSpchcomsys;

const tTovixAlgCoreModuleType* TovixAlgCoreSysevalSpchcomsysGetType();

// Null on failure.  psAmbsim may be null (no scenarios, no scene played).
tTovixAlgCoreSysevalSpchcomsys* TovixAlgCoreSysevalSpchcomsysInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    const char* pcLongName, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumStdMic, T_INT iNumAuxMic,
    T_INT iNumStdLsp, T_INT iNumAuxLsp, struct tTovixAlgCoreAmbsim* psAmbsim);
// Writes nothing (the loudspeaker rows are left as they are).
void TovixAlgCoreSysevalSpchcomsysProcess(tTovixAlgCoreSysevalSpchcomsys* ps, T_FLOAT** ppfStdMic,
                                          T_FLOAT** ppfAuxMic, T_FLOAT** ppfStdLsp, T_FLOAT** ppfOut);
// Refreshes the control tab; the state stays.  0.
int TovixAlgCoreSysevalSpchcomsysReset(tTovixAlgCoreSysevalSpchcomsys* ps);
// 0 or the first error; null accepted.  Frees before the ambience simulation
// (the core's free order): the state callback installed there is removed.
int TovixAlgCoreSysevalSpchcomsysFree(tTovixAlgCoreSysevalSpchcomsys* ps);

// Installed in the ambience simulation (user data: the module).
void TovixAlgCoreSysevalSpchcomsysOnAmbsimState(void* pvModule, int iState);
void TovixAlgCoreSysevalSpchcomsysStep(tTovixAlgCoreSysevalSpchcomsys* ps);
// Job entries for the control tab's Preparation and Run buttons (context:
// the module; the argument is ignored).
void TovixAlgCoreSysevalSpchcomsysPrepareJob(void* pvModule, int iArgument);
void TovixAlgCoreSysevalSpchcomsysRunJob(void* pvModule, int iArgument);
void TovixAlgCoreSysevalSpchcomsysLogState(const tTovixAlgCoreSysevalSpchcomsys* ps);
// The module's keys, and the report writer's key (read only when the
// writer exists).
const tTovixAlgCoreParamTable* TovixAlgCoreSysevalSpchcomsysGetTable();
const tTovixAlgCoreParamTable* TovixAlgCoreSysevalSpchcomsysGetHtmlTable();

#endif
