#ifndef TOVIX_CORE_SYSSIM_SONAR_ENVIRONMENT_H
#define TOVIX_CORE_SYSSIM_SONAR_ENVIRONMENT_H
// The box of sea water the sonar simulation works in: size, boundaries and
// their reflection, the sound-speed profile over depth, the bottom relief,
// wind and shipping conditions, the 3-D file names of the scene and the
// moving targets.  Ray tracers, channel simulation, noise generation and the
// GUI read its fields directly.
//
// Coordinates: x from the west wall (0) to the east wall (size x), y from
// the south wall (0) to the north wall (size y), z the depth in m, 0 at the
// mean surface plane, size z at a flat bottom.
#include "core/runtime/command_mailbox.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

#include <cstdio>

struct tTovixAlgCoreSyssimSonarSurface;  // sea-surface generator (core/syssim/sonar/surface.h)
struct tTovixAlgCoreSyssimSonarTarget;

enum TovixSyssimSonarSoundProfileType
{
    TOVIX_SONAR_PROFILE_NONE = 0,
    TOVIX_SONAR_PROFILE_MEDWIN = 1,
    TOVIX_SONAR_PROFILE_DELGROSSO = 2,
    TOVIX_SONAR_PROFILE_MACKENZIE = 3,
    TOVIX_SONAR_PROFILE_LEROY = 4,
    TOVIX_SONAR_PROFILE_MUNK = 5,
    TOVIX_SONAR_PROFILE_TABLE = 6
};

enum
{
    // Largest grid count accepted from a relief file in either axis.
    TOVIX_SONAR_MAX_GRID = 4096,
    // Default (and fallback) grid of the bottom relief.
    TOVIX_SONAR_DEFAULT_GRID = 128,
    // Largest target and per-target way-point capacities accepted from the file.
    TOVIX_SONAR_MAX_TARGETS = 256,
    TOVIX_SONAR_MAX_WAYPOINTS = 4096
};

// The GUI-written settings one frame works with.  The environment's process
// loads each GUI field once at its start (relaxed atomic loads) and stores
// the copy here; everything the frame does (surface, targets, boundary
// depths, ray tracing, channel reflections) reads this copy, so that a value
// the GUI changes meanwhile takes effect at the next frame as a whole.  The
// copy is written with relaxed stores too: a tracing job on the job pool may
// read it while the next frame replaces it.
typedef struct tTovixAlgCoreSyssimSonarEnvironmentSettings
{
    T_FLOAT fWindSpeed;  // m/s
    T_FLOAT fWindDirection;  // degrees
    T_FLOAT fSurfaceThreshold;  // m
    T_BOOL bSurface;
    T_BOOL bBottom;
    T_BOOL bEastWall;
    T_BOOL bWestWall;
    T_BOOL bNorthWall;
    T_BOOL bSouthWall;
} tTovixAlgCoreSyssimSonarEnvironmentSettings;

// The scene's file names as the file gives them: a common folder and the
// names relative to it (init joins them into the environment's file names;
// the writer gives the folder the names have in common now).
typedef struct tTovixAlgCoreSyssimSonarEnvironmentFiles
{
    char pcBottomPath[TOVIX_TEXT_SIZE];  // "CommonPathbottomsurface"
    char pcBottomName[TOVIX_TEXT_SIZE];
    char pcObjectsPath[TOVIX_TEXT_SIZE];  // "CommonPath3DObjects"
    char ppcObjectName[3][TOVIX_TEXT_SIZE];  // by target type
    char pcTexturesPath[TOVIX_TEXT_SIZE];  // "CommonPath3DTextures"
    char ppcTextureName[3][TOVIX_TEXT_SIZE];
} tTovixAlgCoreSyssimSonarEnvironmentFiles;

typedef struct tTovixAlgCoreSyssimSonarEnvironment
{
    T_BOOL bActive;
    struct tTovixAlgCoreSyssimSonarSurface* psSurface;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    char* pcPrefix;  // [TOVIX_TEXT_SIZE] parent prefix + key ("SonarSimEnv")
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftOrder;
    T_FLOAT* pfEnvSize;  // [3] x, y, z in m
    T_FLOAT fSpeedOfSound;  // m/s
    T_FLOAT* pfSoundSpeedProfile;  // [iNumProfileDepths] m/s at depth i * fProfileDepthStep
    T_FLOAT fProfileDepthStep;  // m
    T_INT iNumProfileDepths;
    T_FLOAT* pfSoundSpeedGradient;  // [iNumGradientDepths] (m/s)/m
    T_FLOAT fGradientDepthStep;  // m
    T_INT iNumGradientDepths;
    T_INT iSoundProfileType;  // TovixSyssimSonarSoundProfileType
    T_FLOAT fMinimumWindSpeed;  // m/s
    T_FLOAT fMaximumWindSpeed;
    T_FLOAT fCurrentWindSpeed;
    T_FLOAT fPreviousWindSpeed;
    T_FLOAT fWindDirection;  // degrees
    T_FLOAT fPreviousWindDirection;
    T_FLOAT fWindDirectionStandardDeviation;
    T_FLOAT fMinimumShippingActivity;  // 0 .. 1
    T_FLOAT fMaximumShippingActivity;
    T_FLOAT fCurrentShippingActivity;
    tTovixAlgCoreComplex cReflectionCoeffSouth;
    tTovixAlgCoreComplex cReflectionCoeffNorth;
    tTovixAlgCoreComplex cReflectionCoeffEast;
    tTovixAlgCoreComplex cReflectionCoeffWest;
    T_FLOAT fSurfaceThreshold;  // m: depth band [0, threshold] of the wavy surface
    T_FLOAT fBottomThreshold;  // m: shallowest depth the relief can reach
    T_BOOL bSurfaceenabled;
    T_BOOL bBottomenabled;
    T_BOOL bEastwallenabled;
    T_BOOL bWestwallenabled;
    T_BOOL bNorthwallenabled;
    T_BOOL bSouthwallenabled;
    T_FLOAT fSurfaceGridStepX;  // m
    T_FLOAT fSurfaceGridStepY;
    T_INT* piSurfaceRes;  // [2]
    T_BOOL bWindSpeedChanged;
    T_BOOL bWindDirectionChanged;
    T_FLOAT fWavesScalingFactor;  // at most 5
    T_FLOAT fSurfaceRoughnessRms;  // m
    T_FLOAT fSurfaceRoughnessMeanAbs;  // m
    T_FLOAT fMeanSurfaceLevel;  // m
    T_INT iSurfacemodelType;
    T_INT iBottomType;
    FILE* pBottomFile;  // open only while the relief is read
    char** ppcBottomFileName;  // [2][TOVIX_TEXT_SIZE]; [0] the relief file
    T_FLOAT** ppfBottomReliefZ;  // [piBottomRes[0]][piBottomRes[1]] depth in m
    T_FLOAT fBottomGridStepX;  // m
    T_FLOAT fBottomGridStepY;
    T_INT* piBottomRes;  // [2]
    T_INT iMaximumNumberOfTargets;
    T_INT iNumberOfTargets;
    T_INT iMaximumNumberOfWaypoints;
    char** ppc3DObjectFileName;  // [3][TOVIX_TEXT_SIZE] by target type
    char** ppc3DTextureFileName;  // [3][TOVIX_TEXT_SIZE]
    T_BOOL bShowHydrophones;
    T_BOOL bShowProjectors;
    tTovixAlgCoreSyssimSonarEnvironmentFiles sFiles;  // as read
    void* pEnvironmentTab;  // the GUI's environment tab, set and cleared by it
    void* pEnvironmentParameterObject;  // the GUI's parameter object, set by it
    struct tTovixAlgCoreSyssimSonarTarget** ppsTargets;  // [iMaximumNumberOfTargets]; 0 .. iNumberOfTargets - 1 live
    // Targets added and removed while frames run (see AddTarget below).
    // The GUI thread's view of the list: every edit it posted, applied.
    struct tTovixAlgCoreSyssimSonarTarget** ppsTargetsGui;  // [iMaximumNumberOfTargets]
    T_INT iNumberOfTargetsGui;
    tTovixAlgCoreCommandMailbox sTargetCommands;  // add and remove, GUI thread -> frame start
    T_INT iTargetCommandsPosted;  // GUI thread
    T_INT iTargetCommandsApplied;  // written by the processing side (flag access)
    // Removed on the GUI side, freed there once the processing side has
    // applied the removal (iTargetCommandsApplied reached piRemovedAt).
    struct tTovixAlgCoreSyssimSonarTarget** ppsRemovedTargets;  // [iNumRemovedSlots]
    T_INT* piRemovedAt;  // [iNumRemovedSlots] number of the removal's command
    T_INT iNumRemovedSlots;
    T_INT iNumRemoved;
    T_INT iNumRemovedFreed;  // GUI thread: removed targets freed so far, by whichever call collected them
    tTovixAlgCoreSyssimSonarEnvironmentSettings sFrame;  // this frame's copy of the GUI-written settings
} tTovixAlgCoreSyssimSonarEnvironment;

// Keys of "syssim.ini" behind the environment's prefix ("SonarSimEnv"): its
// size, boundaries, sea state, scene files and target counts.  Ranges are the
// environment's own checks after reading (their messages name what is kept).
const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarEnvironmentTable();

// pcParentPrefix + pcKey is the key prefix ("SonarSim" + "Env").  Sizes,
// ranges and counts out of range are replaced with a warning; a relief file
// that is missing or malformed gives a flat bottom at size z with the bottom
// switched off.  Null on an unusable frame shift or rate, an allocation
// failure or a target that cannot be made (all that was made is freed).
tTovixAlgCoreSyssimSonarEnvironment* TovixAlgCoreSyssimSonarEnvironmentInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder);
// One frame: posted target and way-point edits applied, the GUI-written
// settings loaded once into sFrame, wind changes handed to the surface once
// they settle, the surface advanced (when enabled) with its
// roughness, every live target moved.
void TovixAlgCoreSyssimSonarEnvironmentProcess(tTovixAlgCoreSyssimSonarEnvironment* ps);
// Posted target edits applied, every live target back on its first way point.
void TovixAlgCoreSyssimSonarEnvironmentReset(tTovixAlgCoreSyssimSonarEnvironment* ps);
int TovixAlgCoreSyssimSonarEnvironmentFree(tTovixAlgCoreSyssimSonarEnvironment* ps);
// Targets added and removed while frames run.  The GUI thread (the sonar
// simulator window) calls AddTarget and RemoveTarget; they change the GUI's
// list (ppsTargetsGui, iNumberOfTargetsGui) at once and post the edit; the
// processing side applies the edits at the start of its next frame
// (ApplyTargetCommands, run by the environment's process and reset), so the
// list it moves and reads (ppsTargets, iNumberOfTargets) never holds a
// target that is not completely made or already freed.  A removed target is
// freed on the GUI thread once the processing side has applied its removal
// (CollectRemovedTargets, also run by every add and remove).  Edits pile up
// without loss until the mailbox is full (then refused).  Without frames
// running (before start, after stop) the edits wait for the next frame,
// reset or free.
//
// AddTarget: reads "syssim.ini" for the new target's keys (index n =
// iNumberOfTargetsGui, "Target%d"), makes it with n + 1 targets and index n
// and posts it.  The new target, or null (list full, the target could not
// be made, or the mailbox is full; a message says which).
struct tTovixAlgCoreSyssimSonarTarget* TovixAlgCoreSyssimSonarEnvironmentAddTarget(
    tTovixAlgCoreSyssimSonarEnvironment* ps);
// Removes target iIndex of the GUI's list; the later ones move down and take
// their new iTargetIndex.  0, -1 for an index outside the list, or
// TOVIX_COMMAND_MAILBOX_FULL (nothing changed).
int TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(tTovixAlgCoreSyssimSonarEnvironment* ps, T_INT iIndex);
// Way-point edits of a live target (target panel, GUI thread), posted like
// the list edits and applied at the next frame start, so a frame never sees
// half a point nor a shift of the arrays half done.  iOp selects the edit;
// for a set, iFields says which of position axes, speed and enable flag
// change (the others keep what the frames left there, such as a depth the
// depth rules corrected).
enum TovixSyssimSonarWaypointOp
{
    TOVIX_SONAR_WAYPOINT_SET = 0,
    TOVIX_SONAR_WAYPOINT_APPEND = 1,
    TOVIX_SONAR_WAYPOINT_INSERT = 2,
    TOVIX_SONAR_WAYPOINT_DROP_LAST = 3,
    TOVIX_SONAR_WAYPOINT_REMOVE = 4
};
enum
{
    TOVIX_SONAR_WAYPOINT_X = 1,
    TOVIX_SONAR_WAYPOINT_Y = 2,
    TOVIX_SONAR_WAYPOINT_Z = 4,
    TOVIX_SONAR_WAYPOINT_SPEED = 8,
    TOVIX_SONAR_WAYPOINT_ENABLED = 16
};
typedef struct tTovixAlgCoreSyssimSonarWaypointEdit
{
    struct tTovixAlgCoreSyssimSonarTarget* psTarget;
    T_INT iOp;  // TovixSyssimSonarWaypointOp
    T_INT iIndex;  // way point (set, insert, remove)
    T_INT iFields;  // set: TOVIX_SONAR_WAYPOINT_* bits
    T_FLOAT pfPos[3];  // m
    T_FLOAT fSpeed;  // m/s
    T_BOOL bEnabled;
} tTovixAlgCoreSyssimSonarWaypointEdit;
// Posts one way-point edit.  With bApplyNow (no frames run: before start,
// after stop) the posted edits are applied at once on the calling thread.
// 0, or TOVIX_COMMAND_MAILBOX_FULL (nothing posted; a message says so).
int TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit(tTovixAlgCoreSyssimSonarEnvironment* ps,
                                                      const tTovixAlgCoreSyssimSonarWaypointEdit* psEdit,
                                                      bool bApplyNow);
// GUI thread: true while edits it posted wait for a frame start.
bool TovixAlgCoreSyssimSonarEnvironmentEditsPending(const tTovixAlgCoreSyssimSonarEnvironment* ps);
// Processing thread (or the owner while no frame runs): loads the GUI-written
// settings into sFrame.
void TovixAlgCoreSyssimSonarEnvironmentTakeSettings(tTovixAlgCoreSyssimSonarEnvironment* ps);

// GUI thread: frees the removed targets whose removal has been applied;
// returns how many.
int TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(tTovixAlgCoreSyssimSonarEnvironment* ps);
// Processing thread, start of a frame: applies the posted edits in order;
// returns how many.
int TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(tTovixAlgCoreSyssimSonarEnvironment* ps);

// Reads ppcBottomFileName[0] into ppfBottomReliefZ and piBottomRes (text:
// x count, y count, then x count * y count relative heights v, x outer;
// depth = size z - (size z - fBottomThreshold) * v).  Counts of 1..4096
// (at most 2^20 points) and a complete list of finite values are required;
// otherwise a level-2 message and a flat 128 x 128 bottom at size z with the
// bottom switched off.  0, or the allocator's result.
int TovixAlgCoreSyssimSonarEnvironmentReadBottomRelief(tTovixAlgCoreSyssimSonarEnvironment* ps);

// Depth of a boundary at (x, y): 'B' the bottom (bilinear in the relief, or
// size z with the bottom off), 'S' the sea surface (bilinear in the
// surface's current depth grid; 0 while the surface is off), any other selector -1.
T_FLOAT TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(const struct tTovixAlgCoreSyssimSonarEnvironment* ps,
                                                           T_FLOAT fX, T_FLOAT fY, char cSelector);

// Sound-speed tables (written over all their entries from iSoundProfileType).
void TovixAlgCoreSyssimSonarEnvironmentFillSoundSpeedProfile(tTovixAlgCoreSyssimSonarEnvironment* ps);
void TovixAlgCoreSyssimSonarEnvironmentFillSoundSpeedGradient(tTovixAlgCoreSyssimSonarEnvironment* ps);
// Linear lookups at a depth in m; outside the tables (and for a depth that
// is not a number) the last entry.
T_FLOAT TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeed(const tTovixAlgCoreSyssimSonarEnvironment* ps, T_FLOAT fDepth);
T_FLOAT TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeedGradient(const tTovixAlgCoreSyssimSonarEnvironment* ps,
                                                                T_FLOAT fDepth);
// Closed forms the tables are filled from (double precision), per profile kind.
double TovixAlgCoreSyssimSonarSoundSpeedOf(T_INT iSoundProfileType, double dDepth);
double TovixAlgCoreSyssimSonarSoundSpeedGradientOf(T_INT iSoundProfileType, double dDepth);

#endif
