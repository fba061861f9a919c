#ifndef TOVIX_CORE_TOP_FAMILY_H
#define TOVIX_CORE_TOP_FAMILY_H

// The families of processing modules as the core top sees them: one table,
// one row per family, that every walk of the core (init, process, reset,
// free) reads.  A row names the family, its enable byte in the main
// parameters, and for each walk its step (position; 0 = not in that walk;
// steps need not be consecutive, so a step can go between two others) and
// entry points.  Every entry point takes the core record: the row's
// functions read the counts and rows they pass to the family from it and
// store the family's module in it.
//
// Adding a family: its own files (core/<family>/), its row in family.cpp
// (replacing its stand-in's functions where the signatures differ) and its
// library on the core top's CMake line.
//
// Tests put a fake family in place of a row (TovixAlgCoreFamilyReplace) and
// put the table back afterwards (TovixAlgCoreFamilyRestore...).  The table is
// read by every walk without a lock: rows change only while no core runs.

#include "core/runtime/types.h"

struct tTovixAlgCore;
struct tTovixAlgCoreMainParams;

// Rows of the table, in the order the families are created.
enum
{
    TOVIX_FAMILY_SPEECHENH,
    TOVIX_FAMILY_AUDIOENH,
    TOVIX_FAMILY_MIXER,
    TOVIX_FAMILY_AMBSIM,
    TOVIX_FAMILY_SYSEVAL,
    TOVIX_FAMILY_MEDSIGPRO,
    TOVIX_FAMILY_UWSIGPRO,
    TOVIX_FAMILY_SYSSIM,
    TOVIX_FAMILY_DIALOG,
    TOVIX_FAMILY_CTCPRE,
    TOVIX_FAMILY_CTCPOST,
    TOVIX_FAMILY_HWTEST,
    TOVIX_FAMILY_MEASREC,  // created by the start-up job, not by the core's init
    TOVIX_FAMILY_COUNT
};

// Behaviour flags of a row.
enum
{
    // A failing init writes no message and makes the core's result 1.
    TOVIX_FAMILY_QUIET_INIT_FAILURE = 1 << 0,
    // While it runs it is the only family of the frame.
    TOVIX_FAMILY_RUNS_ALONE = 1 << 1,
    // A non-zero reset or free result does not end that walk.
    TOVIX_FAMILY_RESET_RESULT_IGNORED = 1 << 2,
    TOVIX_FAMILY_FREE_RESULT_IGNORED = 1 << 3
};

// The module-struct convention: every module struct begins with bActive.
inline T_BOOL TovixAlgCoreModuleIsActive(const void* pvModule)
{
    return *static_cast<const T_BOOL*>(pvModule);
}

typedef struct tTovixAlgCoreFamilyInit
{
    int iStep;
    // Null: always created when enabled.  False: the family is switched off
    // without failure (the function has written its warning).
    bool (*pfCanCreate)(tTovixAlgCore* psCore);
    // Creates the module and stores it in the core record: 0, or non-zero
    // when nothing was created.
    int (*pfInit)(tTovixAlgCore* psCore);
} tTovixAlgCoreFamilyInit;

typedef struct tTovixAlgCoreFamilyProcess
{
    int iStep;
    // Called while the family is enabled: runs the family's frame over the
    // core's rows when it runs (by default: its module exists and is active),
    // and says whether it did.
    bool (*pfProcess)(tTovixAlgCore* psCore);
    // After the family's frame: the core adds what it produced where it is
    // summed (null: nothing).
    void (*pfRoute)(tTovixAlgCore* psCore);
    // Disabled, or enabled but not running: what stands in for its output
    // (null: nothing; the rows keep their content).
    void (*pfBypass)(tTovixAlgCore* psCore);
    // At the end of every frame while enabled, running or not (null: nothing).
    void (*pfFrameEnd)(tTovixAlgCore* psCore);
} tTovixAlgCoreFamilyProcess;

typedef struct tTovixAlgCoreFamilyReset
{
    int iStep;
    int (*pfReset)(tTovixAlgCore* psCore);  // 0 or the family's error
} tTovixAlgCoreFamilyReset;

typedef struct tTovixAlgCoreFamilyFree
{
    int iStep;
    // Frees the module: 0 or the family's error.  The core record's pointer
    // is cleared once the module is gone.
    int (*pfFree)(tTovixAlgCore* psCore);
} tTovixAlgCoreFamilyFree;

typedef struct tTovixAlgCoreFamily
{
    const char* pcKey;   // the family's module key, e.g. "Speechenh"
    const char* pcText;  // init reports: pcText + " Init successful." / " Init failed!"
    T_BOOL tTovixAlgCoreMainParams::*pbEnabled;
    // The family's module in the core record, or null.
    const void* (*pfModule)(const tTovixAlgCore* psCore);
    int iFlags;  // TOVIX_FAMILY_ flags
    tTovixAlgCoreFamilyInit sInit;
    tTovixAlgCoreFamilyProcess sProcess;
    tTovixAlgCoreFamilyReset sReset;
    tTovixAlgCoreFamilyFree sFree;
} tTovixAlgCoreFamily;

// Walks over the table.
enum
{
    TOVIX_FAMILY_WALK_INIT,
    TOVIX_FAMILY_WALK_PROCESS,
    TOVIX_FAMILY_WALK_RESET,
    TOVIX_FAMILY_WALK_FREE,
    TOVIX_FAMILY_NUM_WALKS
};

// One position of the process walk, copied from its family's row: what the
// walk reads per frame, side by side.
typedef struct tTovixAlgCoreFamilyStep
{
    T_BOOL tTovixAlgCoreMainParams::*pbEnabled;
    bool (*pfProcess)(tTovixAlgCore* psCore);
    void (*pfRoute)(tTovixAlgCore* psCore);
    void (*pfBypass)(tTovixAlgCore* psCore);
    bool bRunsAlone;
} tTovixAlgCoreFamilyStep;

typedef struct tTovixAlgCoreFamilyTable
{
    tTovixAlgCoreFamily asRows[TOVIX_FAMILY_COUNT];  // indexed by TOVIX_FAMILY_
    // Per walk, derived from the rows' steps: how many families take part and
    // which family comes at each position.
    int aiNumSteps[TOVIX_FAMILY_NUM_WALKS];
    int aaiFamilyAt[TOVIX_FAMILY_NUM_WALKS][TOVIX_FAMILY_COUNT];
    // The process walk (aiNumSteps[TOVIX_FAMILY_WALK_PROCESS] positions), and
    // the families with an end-of-frame step, in process order.
    tTovixAlgCoreFamilyStep asProcessSteps[TOVIX_FAMILY_COUNT];
    int iNumFrameEnds;
    int aiFrameEndFamily[TOVIX_FAMILY_COUNT];
} tTovixAlgCoreFamilyTable;

// The table the walks use now.
const tTovixAlgCoreFamilyTable* TovixAlgCoreFamilyGetTable();
// The row of a family in it (null outside 0..TOVIX_FAMILY_COUNT-1).
const tTovixAlgCoreFamily* TovixAlgCoreFamilyGet(int iFamily);

// Tests: the walks use psRow for the family until it is restored.  -1 (and
// nothing changes) for an unknown family or when a step of the row is taken
// by another family in the same walk; 0 otherwise.
int TovixAlgCoreFamilyReplace(int iFamily, const tTovixAlgCoreFamily* psRow);
void TovixAlgCoreFamilyRestore(int iFamily);
void TovixAlgCoreFamilyRestoreAll();

#endif
