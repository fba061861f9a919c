#ifndef TOVIX_CORE_SYSSIM_SONAR_TARGET_H
#define TOVIX_CORE_SYSSIM_SONAR_TARGET_H
// A moving target of the simulated sea: it travels leg by leg through its
// way points at the speed interpolated along the leg, keeps its type's
// depth rules (a ship rides 2.5 m below the surface, a marine mammal and a
// submarine stay 1 m below the surface and 5 m / 10 m above the bottom) and
// loops once, forward or back and forth.  The environment owns the targets,
// moves each once per frame and puts them back on way point 0 at reset.
//
// Way-point edits from the target panel reach the arrays at a frame start;
// every index the motion derives from iCurrentWaypoint is checked
// against the current count, so an edit never makes it read outside them.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/sonar/sonar_head.h"

struct tTovixAlgCoreSyssimSonarEnvironment;

enum TovixSyssimSonarTargetType
{
    TOVIX_SONAR_TARGET_MARINE_MAMMAL = 0,
    TOVIX_SONAR_TARGET_SHIP = 1,
    TOVIX_SONAR_TARGET_SUBMARINE = 2
};

enum TovixSyssimSonarLoopType
{
    TOVIX_SONAR_LOOP_ONCE = 0,
    TOVIX_SONAR_LOOP_INF_FW = 1,  // from the last way point back to way point 0
    TOVIX_SONAR_LOOP_INF_BW = 2   // back and forth
};

typedef struct tTovixAlgCoreSyssimSonarTarget : tTovixAlgCoreSyssimSonarHead
{
    T_INT iNumberOfTargets;  // targets when this one was made (its start position)
    T_INT iTargetIndex;  // place in the environment's ppsTargets
    T_FLOAT fCurrentVelocity;  // m/s
    T_INT iTargetType;  // TovixSyssimSonarTargetType
    T_INT iLoopType;  // TovixSyssimSonarLoopType
    T_INT iDirection;  // +1 forward through the way points, -1 backward
    T_INT iMaximumNumberOfWaypoints;  // capacity of the way-point arrays
    T_INT iNumberOfWaypoints;
    T_FLOAT* pfSizeOfTarget;  // [3] m
    T_FLOAT* pfCurrPos;  // [3] x, y, depth in m
    T_FLOAT** ppfWaypointPos;  // [iMaximumNumberOfWaypoints][3]
    T_FLOAT* pfVelocity;  // [iMaximumNumberOfWaypoints] m/s at each way point
    T_BOOL* pbWayPointEnabled;  // [iMaximumNumberOfWaypoints] kept for the panel; the motion ignores it
    T_FLOAT* pfMovementDirection;  // [3] unit vector towards the next way point (zero when there is none)
    T_INT iCurrentWaypoint;  // way point last reached
    T_BOOL bWaypointReached;  // the next way point was passed in the last frame
    T_FLOAT* pfMovDirSign;  // [3] -1 or +1 per direction component
    struct tTovixAlgCoreSyssimSonarEnvironment* psEnvironment;  // owner
} tTovixAlgCoreSyssimSonarTarget;

// pcPrefix + pcKey is the key prefix ("SonarSimEnv" + "Target0").  Null when
// the way-point capacity is below 1, an argument is unusable or an
// allocation fails.
tTovixAlgCoreSyssimSonarTarget* TovixAlgCoreSyssimSonarTargetInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    struct tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, const char* pcKey, const char* pcLongName,
    const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder, T_INT iMaximumNumberOfWaypoints,
    T_INT iNumberOfTargets, T_INT iIndex);
// Keys behind the target's prefix ("SonarSimEnvTarget0"): its loop, type and
// way-point count, and the way points' keys ("Wp%dPosX[m]"; the reader takes
// the first way-point count of them).
const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarTargetTable();
const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarWaypointTable();
int TovixAlgCoreSyssimSonarTargetReadConfig(tTovixAlgCoreSyssimSonarTarget* ps, const tTovixAlgCoreConfig* psConfig,
                                            const char* pcPrefix);
// One frame of motion.
int TovixAlgCoreSyssimSonarTargetProcess(tTovixAlgCoreSyssimSonarTarget* ps);
int TovixAlgCoreSyssimSonarTargetReset(tTovixAlgCoreSyssimSonarTarget* ps);
int TovixAlgCoreSyssimSonarTargetFree(tTovixAlgCoreSyssimSonarTarget* ps);
int TovixAlgCoreSyssimSonarTargetUpdateDirection(tTovixAlgCoreSyssimSonarTarget* ps);
void TovixAlgCoreSyssimSonarTargetUpdateVelocity(tTovixAlgCoreSyssimSonarTarget* ps);

// Way-point editing.  While frames run, the target panel posts its edits
// through the environment (TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit)
// and the frame applies them at its start with ApplyWaypointEdit; the
// arrays, the count and the position, direction and speed are written with
// whole stores, so the GUI reads them with TovixAlgCoreFieldLoad.
void TovixAlgCoreSyssimSonarTargetAppendWaypoint(tTovixAlgCoreSyssimSonarTarget* ps);
void TovixAlgCoreSyssimSonarTargetInsertWaypoint(tTovixAlgCoreSyssimSonarTarget* ps, T_INT iPosition);
void TovixAlgCoreSyssimSonarTargetDropLastWaypoint(tTovixAlgCoreSyssimSonarTarget* ps);
void TovixAlgCoreSyssimSonarTargetRemoveWaypoint(tTovixAlgCoreSyssimSonarTarget* ps, T_INT iPosition);
struct tTovixAlgCoreSyssimSonarWaypointEdit;
void TovixAlgCoreSyssimSonarTargetApplyWaypointEdit(tTovixAlgCoreSyssimSonarTarget* ps,
                                                    const struct tTovixAlgCoreSyssimSonarWaypointEdit* psEdit);

#endif
