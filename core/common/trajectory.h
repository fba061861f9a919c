#ifndef TOVIX_CORE_COMMON_TRAJECTORY_H
#define TOVIX_CORE_COMMON_TRAJECTORY_H
// Moving-source trajectories: every source follows a configured list of
// positions (x, y, z in the unit of the configuration, a time and a gain
// each); per frame the module gives each source's position interpolated
// linearly between its points, its step per frame and its interpolated
// linear gain.  A looping source glides from its last point back to its
// first between the last point's time and its return time, then runs its
// path again from the first point's time.
//
// Keys, with the prefix <key prefix text><memory-context key> ("Traject"
// unless the owner gives a module key), s the source and p the position:
//   "MovingSource<s>NumPos" (default 1), "MovingSource<s>Loop" (default
//   false), "MovingSource<s>ReturnToPos0AfterS" (seconds, default one frame),
//   "MovingSource<s>Pos<p>X", "...Y", "...Z" (default 0),
//   "MovingSource<s>Pos<p>timeInS" (seconds, default 0),
//   "MovingSource<s>Pos<p>gainIndB" (dB, default 0).
// Seconds become frames as seconds * fs / frameshift truncated toward zero.
// The module type's tables hold the keys of the sources and of their
// positions (every position of every source, source by source).
//
// Processing thread only after init; nothing else writes the module.
#include "core/runtime/config.h"
#include "core/runtime/maths.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Most positions of one source.
enum { TOVIX_TRAJECTORY_MAX_POSITIONS = 65536 };

typedef struct tTovixAlgCoreCommonTrajectoryPosition
{
    T_FLOAT fX;
    T_FLOAT fY;
    T_FLOAT fZ;
    T_FLOAT fDeltaX;  // step per frame towards the next position
    T_FLOAT fDeltaY;
    T_FLOAT fDeltaZ;
    T_FLOAT fGain;    // linear
    T_INT iFrame;     // frame at which the source is here
    T_FLOAT fTimeInS;  // time and gain as the file gives them
    T_FLOAT fGaindB;
} tTovixAlgCoreCommonTrajectoryPosition;

typedef struct tTovixAlgCoreCommonTrajectoryMovingSource
{
    T_INT iNumPos;                                      // at least 1
    T_INT iPosIndex;                                    // current position
    tTovixAlgCoreCommonTrajectoryPosition* psPosition;  // [iNumPos]
    T_BOOL bLoop;
    T_INT iFrameCounter;                                // frames since the start
    T_INT iReturnFrame;                                 // a looping source starts again after it
    T_FLOAT fReturnToPos0AfterS;                        // the return time as the file gives it
} tTovixAlgCoreCommonTrajectoryMovingSource;

typedef struct tTovixAlgCoreCommonTrajectory
{
    T_BOOL bActive;                                          // always true after init
    T_INT iFrameshift;
    T_FLOAT fSampleRate;                                     // Hz
    T_INT iNumSources;                                       // 0 when init found no configuration
    tTovixAlgCoreCommonTrajectoryMovingSource* psMovingSource;  // [iNumSources]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreCommonTrajectory;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonTrajectoryGetType();

// pcModuleKey replaces "Traject" when not empty; pcCaller extends the long
// name; pcKeyPrefix goes in front of the key in the configuration keys.
// Without a configuration the module has no sources (a warning) and process
// writes nothing.  Null on failure (module, arrays, a negative source count).
tTovixAlgCoreCommonTrajectory* TovixAlgCoreCommonTrajectoryInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcModuleKey, const char* pcCaller, const char* pcKeyPrefix,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSources);
// One frame.  Each non-null output gets one element per source: the
// positions and the steps per frame (both with distance, azimuth and polar
// angle filled in), and the linear gains.
void TovixAlgCoreCommonTrajectoryProcess(tTovixAlgCoreCommonTrajectory* psTrajectory,
                                         tTovixAlgCorePosition3D* psPositions, tTovixAlgCorePosition3D* psDisplacements,
                                         T_FLOAT* pfGains);
// Rewinds every source to frame 0 and its first position.  0.
int TovixAlgCoreCommonTrajectoryReset(tTovixAlgCoreCommonTrajectory* psTrajectory);
// Null accepted.
int TovixAlgCoreCommonTrajectoryFree(tTovixAlgCoreCommonTrajectory* psTrajectory);

#endif
