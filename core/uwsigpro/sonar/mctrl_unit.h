#ifndef TOVIX_CORE_UWSIGPRO_SONAR_MCTRL_UNIT_H
#define TOVIX_CORE_UWSIGPRO_SONAR_MCTRL_UNIT_H
// The sonar's cognitive main control unit ("MctrlUnit"): once per ping
// cycle, with the cognitive mode on, it builds a decision map over range,
// azimuth and elevation from the track predictions, a fixed preference
// pattern and a penalty around the area searched last (the extraction),
// picks the search area in it (the decision) and writes the area back into
// the sonar's struct.
//
// Maps are float [range cells][azimuth cells][elevation cells]; cell
// (k, j, i) stands for range k * range resolution (m), azimuth j * azimuth
// resolution and elevation i * elevation resolution (degrees); the start
// values do not shift the cells.
//
// Threads: the map build (prediction, mode offset, reduction, decision)
// runs in the sonar's detection job after the tracking, on the job's own
// published result set (its copy of the store), with the parameters the
// processing thread took when it submitted the job; tracks are recognised
// by their never-reused id.  Each build publishes its decision whole (a
// three-slot exchange); the processing thread, in the ping cycle's frame 0,
// takes the latest one, writes it back into the sonar's struct and posts
// the one GUI request.  Without a job pool the job, and so the build, runs
// inline at submission.  The cone points of the predictions are published
// whole for the operator window (TovixAlgCoreSonarMctrlUnitAcquireCone /
// ...ReleaseCone, any thread), and so are, after each build, the four maps
// (first elevation cell), their geometry and the decision for the decision
// plot (TovixAlgCoreSonarMctrlUnitAcquireDecision / ...ReleaseDecision):
// core/runtime/published_set.h.
// Nothing is allocated after init: the prediction lists come from a pool of
// TOVIX_SONAR_TRACK_LIST_CAPACITY entries made at init.
#include <atomic>
#include <cstdint>

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/common/kalmanlinmcu.h"
#include "core/uwsigpro/sonar/contacts.h"

struct tTovixAlgCoreSonar;
struct tTovixAlgCoreSonarDetectionSet;

enum
{
    TOVIX_MCTRL_NUM_CONE_SETS = 3  // published, being filled, held by a reader
};

// Decision-map geometry: start, stop, span (stop - start), resolution and
// cells (span / resolution + 1, truncated) per axis.
typedef struct tTovixAlgCoreSonarMctrlGeometry
{
    T_FLOAT fMapRangeStart, fMapRangeStop, fMapRangeSpan, fMapRangeResolution;  // m
    T_INT iMapNumRange;
    T_FLOAT fMapAzimuthStart, fMapAzimuthStop, fMapAzimuthSpan, fMapAzimuthResolution;  // degrees
    T_INT iMapNumAzimuth;
    T_FLOAT fMapElevationStart, fMapElevationStop, fMapElevationSpan, fMapElevationResolution;  // degrees
    T_INT iMapNumElevation;
} tTovixAlgCoreSonarMctrlGeometry;

// The map geometry and the prediction sizes the unit hands down to its
// extraction, and the extraction to its prediction: each of the three keeps
// them in fields of these names.
template <typename T>
inline void TovixAlgCoreSonarMctrlKeepPredictionSetup(T* ps, const tTovixAlgCoreSonarMctrlGeometry& sGeo,
                                                      T_INT iStateDim, T_INT iMeasDim, T_INT iNumPredictionLines,
                                                      T_INT iNumPredictionPoints, T_FLOAT fPredictionTimeStep,
                                                      T_FLOAT fPredictionHalfAngle)
{
    ps->sGeo = sGeo;
    ps->iStateDim = iStateDim;
    ps->iMeasDim = iMeasDim;
    ps->iNumPredictionLines = iNumPredictionLines;
    ps->iNumPredictionPoints = iNumPredictionPoints;
    ps->fPredictionTimeStep = fPredictionTimeStep;
    ps->fPredictionHalfAngle = fPredictionHalfAngle;
}

// ------------------------------------------------------------ prediction
// One track's prediction ("psPredList").  Entries of the pool in chain
// order are those with iTrackId != 0.
typedef struct tTovixAlgCoreSonarMainCtrlPredList
{
    int32_t iTrackId;            // the track's never-reused id; 0: free entry
    int32_t iLastContactNumber;  // newest contact used by the last filter step
    T_FLOAT fTimeStep;           // s, of the next filter step
    T_FLOAT fStateTimeStamp;     // s, time stamp of the contact the state stands at
    T_FLOAT* pfStateEstX;        // [9] x, y, z, vx, vy, vz, ax, ay, az
    T_FLOAT* pfPredictedStateEstX;  // [9] one travel time ahead
    T_FLOAT** ppfCovMatP;        // [9][9]
    T_FLOAT** ppfMeasNoisCovMatR;  // [3][3]
    T_FLOAT* pfPoints;           // [points][3] cone positions x, y, z (m), point p at 3 p
} tTovixAlgCoreSonarMainCtrlPredList;

// The cone points of every prediction, as the operator window reads them.
typedef struct tTovixAlgCoreSonarMctrlConeSet
{
    std::atomic<int> iReaders;
    int32_t iCycle;              // unit cycle that filled it
    int32_t iNumTracks;
    int32_t iNumPoints;          // per track (3 * prediction lines)
    int32_t* piTrackIds;         // [list capacity]
    T_FLOAT* pfPoints;           // [list capacity][points][3]
} tTovixAlgCoreSonarMctrlConeSet;

typedef struct tTovixAlgCoreSonarMainCtrlPrediction
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_BOOL bUseKalmanFilter;
    tTovixAlgCoreSonarMctrlGeometry sGeo;
    T_INT iStateDim, iMeasDim, iNumPredictionLines, iNumPredictionPoints;
    T_FLOAT fPredictionTimeStep;   // s
    T_FLOAT fPredictionHalfAngle;  // degrees
    T_INT iListCapacity;
    T_INT iNumLists;               // entries in use
    T_INT iRefused;                // tracks without a free entry since init
    tTovixAlgCoreSonarMainCtrlPredList* psLists;  // [capacity]
    T_INT* piOrder;                // [capacity] pool indices in chain order
    T_FLOAT** ppfStates;           // [capacity][9]
    T_FLOAT** ppfPredStates;       // [capacity][9]
    T_FLOAT*** pppfCov;            // [capacity][9][9]
    T_FLOAT*** pppfMeasCov;        // [capacity][3][3]
    T_FLOAT** ppfPoints;           // [capacity][3 * points]
    T_BOOL* pbSeen;                // [capacity] track present in this cycle's set
    T_FLOAT* pfStateEstXTemp;      // [9]
    T_FLOAT** ppfCovMatPTemp;      // [9][9]
    T_FLOAT** ppfCovMatPTempInv;   // [3][3]
    T_FLOAT** ppfAuxBufferCholeskyDecomp;  // [3][3]
    tTovixAlgCoreUwsigproCommonKalmanLinMcu* psKalman;
    // Cone sets for the operator window.
    tTovixAlgCoreSonarMctrlConeSet* psConeSets;  // [TOVIX_MCTRL_NUM_CONE_SETS]
    T_INT** ppiConeIds;                          // [sets][capacity]
    T_FLOAT** ppfConePoints;                     // [sets][capacity * 3 * points]
    std::atomic<tTovixAlgCoreSonarMctrlConeSet*> psPublishedCone;
    T_INT iCycle;
    T_INT iUnpublishedCones;
    T_INT iNonFiniteCones;  // cones left out of a published set: not finite
    // Filter steps refused since init: a newest contact not later than the
    // one before it (time step <= 0), which would drive the covariance to
    // zero and its inverse to infinity; warned at most once a minute.
    T_INT iRefusedSteps;
    tTovixAlgCoreMessageLimiter sRefusedStepWarning;
} tTovixAlgCoreSonarMainCtrlPrediction;

tTovixAlgCoreSonarMainCtrlPrediction* TovixAlgCoreSonarMainCtrlPredictionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const tTovixAlgCoreSonarMctrlGeometry* psGeo, T_INT iStateDim, T_INT iMeasDim,
    T_INT iNumPredictionLines, T_INT iNumPredictionPoints, T_FLOAT fPredictionTimeStep,
    T_FLOAT fPredictionHalfAngle);
// ppfPositionCart [cells][3] in map order; the track store as published
// (null or empty: the map keeps its previous content).
void TovixAlgCoreSonarMainCtrlPredictionProcess(tTovixAlgCoreSonarMainCtrlPrediction* ps, T_FLOAT*** pppfMap,
                                                T_FLOAT fWeight, const T_FLOAT* pfPositionCart,
                                                const struct tTovixAlgCoreSonarDetectionSet* psSet,
                                                T_FLOAT fSoundVelocity);
// Forgets every prediction (the store it followed was reset).  0.
int TovixAlgCoreSonarMainCtrlPredictionReset(tTovixAlgCoreSonarMainCtrlPrediction* ps);
int TovixAlgCoreSonarMainCtrlPredictionFree(tTovixAlgCoreSonarMainCtrlPrediction* ps);
// The entry of a track id, or null.
tTovixAlgCoreSonarMainCtrlPredList* TovixAlgCoreSonarMainCtrlPredictionFindList(
    tTovixAlgCoreSonarMainCtrlPrediction* ps, int32_t iTrackId);
// Speed and heading of a velocity: phi = atan2(vy, vx), theta = acos(vz / s),
// theta = 90 degrees for s = 0 (degrees out).
void TovixAlgCoreSonarMainCtrlPredictionHeading(T_FLOAT vx, T_FLOAT vy, T_FLOAT vz, T_FLOAT* pfSpeed,
                                                T_FLOAT* pfPhiDeg, T_FLOAT* pfThetaDeg);

// ------------------------------------------------------- mode offset, reduction
// What the stages that work on the map hold first, in this order; a stage's
// struct derives from it and adds its own fields.
typedef struct tTovixAlgCoreSonarMainCtrlMapStage
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    tTovixAlgCoreSonarMctrlGeometry sGeo;
} tTovixAlgCoreSonarMainCtrlMapStage;

typedef struct tTovixAlgCoreSonarMainCtrlModeOffset : tTovixAlgCoreSonarMainCtrlMapStage
{
    T_FLOAT fCachedWeight;
    T_INT iCachedMode;              // -1: none
    T_FLOAT fCachedDeviation;       // -1: none
} tTovixAlgCoreSonarMainCtrlModeOffset;

typedef struct tTovixAlgCoreSonarMainCtrlReduction : tTovixAlgCoreSonarMainCtrlMapStage
{
    T_INT iMeasDim;
    T_FLOAT* pfStateEstXTemp;       // [3] centre
    T_FLOAT** ppfCovMatPTemp;       // [3][3]
    T_FLOAT** ppfCovMatPTempInv;
    T_FLOAT** ppfAuxBufferCholeskyDecomp;
} tTovixAlgCoreSonarMainCtrlReduction;

tTovixAlgCoreSonarMainCtrlModeOffset* TovixAlgCoreSonarMainCtrlModeOffsetInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const tTovixAlgCoreSonarMctrlGeometry* psGeo);
// sigma in degrees.  Unchanged settings leave the map alone.
void TovixAlgCoreSonarMainCtrlModeOffsetProcess(tTovixAlgCoreSonarMainCtrlModeOffset* ps, T_FLOAT*** pppfMap,
                                                T_FLOAT fWeight, T_INT iMode, T_FLOAT fSigma);
int TovixAlgCoreSonarMainCtrlModeOffsetReset(tTovixAlgCoreSonarMainCtrlModeOffset* ps);
int TovixAlgCoreSonarMainCtrlModeOffsetFree(tTovixAlgCoreSonarMainCtrlModeOffset* ps);

tTovixAlgCoreSonarMainCtrlReduction* TovixAlgCoreSonarMainCtrlReductionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const tTovixAlgCoreSonarMctrlGeometry* psGeo, T_INT iMeasDim);
// Mode 1: variance S * V, and no Gaussian while S <= 0 (no area yet);
// otherwise E.  Centre: rho (m), phi, theta (degrees).
void TovixAlgCoreSonarMainCtrlReductionProcess(tTovixAlgCoreSonarMainCtrlReduction* ps, T_FLOAT*** pppfMap,
                                               T_FLOAT fWeight, const T_FLOAT* pfPositionCart, T_INT iMode,
                                               T_FLOAT fAreaSum, T_FLOAT fVolumeWeighting, T_FLOAT fErrorCovariance,
                                               T_FLOAT fRho, T_FLOAT fPhi, T_FLOAT fTheta);
int TovixAlgCoreSonarMainCtrlReductionReset(tTovixAlgCoreSonarMainCtrlReduction* ps);
int TovixAlgCoreSonarMainCtrlReductionFree(tTovixAlgCoreSonarMainCtrlReduction* ps);

// ------------------------------------------------------------ extraction
typedef struct tTovixAlgCoreSonarMainCtrlExtraction
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_BOOL bPrediction, bModeOffset, bReduction;
    tTovixAlgCoreSonarMctrlGeometry sGeo;
    T_INT iStateDim, iMeasDim, iNumPredictionLines, iNumPredictionPoints;
    T_FLOAT fPredictionTimeStep, fPredictionHalfAngle;
    T_FLOAT*** pppfDecisionMapPrediction;
    T_FLOAT*** pppfDecisionMapModeOffset;
    T_FLOAT*** pppfReductionMap;
    T_FLOAT* pfPositionCart;        // [cells][3] x, y, z (m) in map order
    tTovixAlgCoreSonarMainCtrlPrediction* psPrediction;
    tTovixAlgCoreSonarMainCtrlModeOffset* psModeOffset;
    tTovixAlgCoreSonarMainCtrlReduction* psReduction;
} tTovixAlgCoreSonarMainCtrlExtraction;

tTovixAlgCoreSonarMainCtrlExtraction* TovixAlgCoreSonarMainCtrlExtractionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const tTovixAlgCoreSonarMctrlGeometry* psGeo, T_INT iStateDim, T_INT iMeasDim,
    T_INT iNumPredictionLines, T_INT iNumPredictionPoints, T_FLOAT fPredictionTimeStep,
    T_FLOAT fPredictionHalfAngle);
void TovixAlgCoreSonarMainCtrlExtractionProcess(
    tTovixAlgCoreSonarMainCtrlExtraction* ps, T_FLOAT*** pppfDecisionMap, T_FLOAT fPredictionWeight,
    const struct tTovixAlgCoreSonarDetectionSet* psSet, T_FLOAT fSoundVelocity, T_FLOAT fModeOffsetWeight,
    T_INT iExtractionMode, T_FLOAT fModeOffsetDeviation, T_FLOAT fReductionWeight, T_INT iReductionMode,
    T_FLOAT fLastAreaSum, T_FLOAT fVolumeWeighting, T_FLOAT fErrorCovariance, T_FLOAT fLastRange,
    T_FLOAT fLastAzimuth, T_FLOAT fLastElevation, T_BOOL bPredictionOn, T_BOOL bModeOffsetOn, T_BOOL bReductionOn);
int TovixAlgCoreSonarMainCtrlExtractionReset(tTovixAlgCoreSonarMainCtrlExtraction* ps);
int TovixAlgCoreSonarMainCtrlExtractionFree(tTovixAlgCoreSonarMainCtrlExtraction* ps);

// -------------------------------------------------------------- decision
// State of one growth of the search area.
typedef struct tTovixAlgCoreSonarMainCtrlGrowth
{
    T_FLOAT fThreshold;             // T: cells must exceed it
    T_FLOAT fSum;                   // running sum, float additions in acceptance order
    T_INT aiMin[3], aiMax[3];       // smallest and largest accepted index per axis (r, a, e)
    T_INT iProbes, iProbeLimit;
} tTovixAlgCoreSonarMainCtrlGrowth;

typedef struct tTovixAlgCoreSonarMainCtrlDecisionResult
{
    T_FLOAT fMaximum, fThreshold, fSum;
    T_FLOAT fCentreRange, fCentreAzimuth, fCentreElevation;  // m, degrees
    T_INT iRangeIndex, iAzimuthIndex, iElevationIndex;
    T_FLOAT fRangeExtent, fAzimuthExtent, fElevationExtent;  // m, degrees
    T_INT iRangeCells, iAzimuthCells, iElevationCells;
} tTovixAlgCoreSonarMainCtrlDecisionResult;

typedef struct tTovixAlgCoreSonarMainCtrlDecision : tTovixAlgCoreSonarMainCtrlMapStage
{
    T_FLOAT*** pppfDecisionMap;     // work copy the growth consumes
    T_INT* piStack;                 // [4 * cells + 4] explicit stack of the growth
    T_INT iStackCapacity;           // entries (4 ints each)
} tTovixAlgCoreSonarMainCtrlDecision;

tTovixAlgCoreSonarMainCtrlDecision* TovixAlgCoreSonarMainCtrlDecisionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, const tTovixAlgCoreSonarMctrlGeometry* psGeo);
// psResult holds the previous cycle's values on entry (mode 0 keeps the
// extents, mode 2 the centre).
void TovixAlgCoreSonarMainCtrlDecisionProcess(tTovixAlgCoreSonarMainCtrlDecision* ps, T_FLOAT*** pppfDecisionMap,
                                              T_INT iMode, const tTovixAlgCoreSonarMainCtrlPrediction* psPrediction,
                                              T_FLOAT fThresholdWeight,
                                              tTovixAlgCoreSonarMainCtrlDecisionResult* psResult);
// Grows the area of the work copy from (r, a, e), depth first without
// recursion, in the probe order (r+1, r-1, a+1, a-1, e+1, then e-1).
void TovixAlgCoreSonarMainCtrlDecisionGrow(tTovixAlgCoreSonarMainCtrlDecision* ps,
                                           tTovixAlgCoreSonarMainCtrlGrowth* psGrowth, T_INT r, T_INT a, T_INT e);
int TovixAlgCoreSonarMainCtrlDecisionReset(tTovixAlgCoreSonarMainCtrlDecision* ps);
int TovixAlgCoreSonarMainCtrlDecisionFree(tTovixAlgCoreSonarMainCtrlDecision* ps);

// ------------------------------------------------------------------ unit
typedef struct tTovixAlgCoreSonarMainCtrlParameterAdjustment
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
} tTovixAlgCoreSonarMainCtrlParameterAdjustment;

// The unit's parameters as one cycle uses them, taken once from the sonar's
// fields (the tab may write them meanwhile).
typedef struct tTovixAlgCoreSonarMctrlParams
{
    T_FLOAT fWeightingOfPredictionModule, fWeightingOfModeOffsetModule;
    T_INT iExtractionMode;
    T_FLOAT fStandardDeviationOfModeOffsetModule;  // degrees
    T_FLOAT fWeightingOfReductionModule;
    T_INT iReductionMode;
    T_FLOAT fReductionVolumeWeighting, fErrorCovarianceValue;
    T_INT iDecisionMode;
    T_FLOAT fWeightingOfThresholdOfSearchArea;
    T_FLOAT fSoundVelocity;  // m/s
    // The children's "On" switches (their bActive bytes, which the tab
    // writes): a child that exists runs in this cycle only while its
    // switch is set.
    T_BOOL bExtractionOn, bDecisionOn, bPredictionOn, bModeOffsetOn, bReductionOn;
} tTovixAlgCoreSonarMctrlParams;

// The maps of a published decision set, in this order.
enum
{
    TOVIX_MCTRL_MAP_MAIN = 0,
    TOVIX_MCTRL_MAP_PREDICTION = 1,
    TOVIX_MCTRL_MAP_MODE_OFFSET = 2,
    TOVIX_MCTRL_MAP_REDUCTION = 3,
    TOVIX_MCTRL_NUM_MAPS = 4,
    TOVIX_MCTRL_NUM_DECISION_SETS = 3,  // published, being filled, held by a reader
    // Largest decision map (range x azimuth x elevation cells) the unit is
    // made with: a map of 5 km in 1 m steps around the full circle
    // (5001 x 73 x 1) fits.
    TOVIX_MCTRL_MAX_MAP_CELLS = 524288
};

// One build's maps and decision as the decision plot reads them.
typedef struct tTovixAlgCoreSonarMctrlDecisionSet
{
    std::atomic<int> iReaders;
    int32_t iBuild;              // build that filled it (0: the cleared maps of init or reset)
    tTovixAlgCoreSonarMctrlGeometry sGeo;
    tTovixAlgCoreSonarMainCtrlDecisionResult sResult;
    // [TOVIX_MCTRL_NUM_MAPS][range cells][azimuth cells], the first
    // elevation cell of each map; a map the unit lacks is zero.
    T_FLOAT* pfMaps;
} tTovixAlgCoreSonarMctrlDecisionSet;

enum
{
    TOVIX_MCTRL_NUM_RESULT_SLOTS = 3,  // latest, being written by the build, held by the write-back
    TOVIX_MCTRL_RESULT_FRESH = 4       // flag on the latest slot's index: not yet taken
};

typedef struct tTovixAlgCoreSonarMctrlUnit
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    uint8_t bExtraction, bDecision, bParameterAdjustment;
    tTovixAlgCoreSonarMctrlGeometry sGeo;
    T_INT iStateDim, iMeasDim, iNumPredictionLines, iNumPredictionPoints;
    T_FLOAT fPredictionTimeStep, fPredictionHalfAngle;
    T_FLOAT*** pppfDecisionMapMain;
    T_INT iCycles;                  // cycles written back since init or reset
    T_INT iBuilds;                  // maps built since init or reset (the build's thread)
    tTovixAlgCoreSonarMainCtrlDecisionResult sResult;  // of the last build (the build's thread)
    // The builds' decisions, published whole: the build writes slot
    // iBuildSlot and exchanges it with iLatestSlot; the write-back exchanges
    // its iTakenSlot with a fresh latest one.
    tTovixAlgCoreSonarMainCtrlDecisionResult asResultSlots[TOVIX_MCTRL_NUM_RESULT_SLOTS];
    std::atomic<int> iLatestSlot;   // slot index, | TOVIX_MCTRL_RESULT_FRESH until taken
    T_INT iBuildSlot, iTakenSlot;
    tTovixAlgCoreSonarMainCtrlDecisionResult sWrittenBack;  // last written back (the processing thread)
    tTovixAlgCoreSonarMainCtrlExtraction* psExtraction;
    tTovixAlgCoreSonarMainCtrlDecision* psDecision;
    tTovixAlgCoreSonarMainCtrlParameterAdjustment* psParameterAdjustment;
    // Decision sets for the decision plot, filled by the build's thread.
    tTovixAlgCoreSonarMctrlDecisionSet* psDecisionSets;  // [TOVIX_MCTRL_NUM_DECISION_SETS]
    T_FLOAT** ppfDecisionSetMaps;   // [sets][maps * range cells * azimuth cells]
    std::atomic<tTovixAlgCoreSonarMctrlDecisionSet*> psPublishedDecision;
    T_INT iUnpublishedDecisions;    // builds whose set was dropped: every set held
} tTovixAlgCoreSonarMctrlUnit;

// Resolutions <= 0, fewer than one cell per axis and prediction lines < 1
// are refused with a warning (null).
tTovixAlgCoreSonarMctrlUnit* TovixAlgCoreSonarMctrlUnitInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT fMapRangeStart, T_FLOAT fMapRangeStop, T_FLOAT fMapRangeSpan,
    T_FLOAT fMapRangeResolution, T_INT iMapNumRange, T_FLOAT fMapAzimuthStart, T_FLOAT fMapAzimuthStop,
    T_FLOAT fMapAzimuthSpan, T_FLOAT fMapAzimuthResolution, T_INT iMapNumAzimuth, T_FLOAT fMapElevationStart,
    T_FLOAT fMapElevationStop, T_FLOAT fMapElevationSpan, T_FLOAT fMapElevationResolution,
    T_INT iMapNumElevation, T_INT iStateDim, T_INT iMeasDim, T_INT iNumPredictionLines,
    T_INT iNumPredictionPoints, T_FLOAT fPredictionTimeStep, T_FLOAT fPredictionHalfAngle);
// Once per sonar frame on the processing thread; works at the frame whose
// ping-cycle counter is 0 with the cognitive mode on: writes the latest
// published decision back (nothing when no new one arrived since).
void TovixAlgCoreSonarMctrlUnitProcess(tTovixAlgCoreSonarMctrlUnit* ps, struct tTovixAlgCoreSonar* psSonar);
// The unit's parameters from the sonar's fields, each read once.
void TovixAlgCoreSonarMctrlUnitTakeParams(const struct tTovixAlgCoreSonar* psSonar,
                                          tTovixAlgCoreSonarMctrlParams* psParams);
// The children's "On" switches into p, once per cycle on the processing
// thread (a build on another thread then uses what p holds).
void TovixAlgCoreSonarMctrlUnitTakeSwitches(const tTovixAlgCoreSonarMctrlUnit* psUnit,
                                            tTovixAlgCoreSonarMctrlParams* p);
// The map build on a given result set (null: no store) and the decision in
// it, published whole.  The detection job's thread (one build at a time).
void TovixAlgCoreSonarMctrlUnitBuild(tTovixAlgCoreSonarMctrlUnit* ps, const tTovixAlgCoreSonarMctrlParams* psParams,
                                     const struct tTovixAlgCoreSonarDetectionSet* psSet);
// Writes the latest published decision into the sonar's struct and posts
// one GUI request.  1 when there was a new one, else 0.  Processing thread.
int TovixAlgCoreSonarMctrlUnitWriteBack(tTovixAlgCoreSonarMctrlUnit* ps, struct tTovixAlgCoreSonar* psSonar);
// A whole cycle on one thread: parameters, build on the given set, write-back.
void TovixAlgCoreSonarMctrlUnitCycle(tTovixAlgCoreSonarMctrlUnit* ps, struct tTovixAlgCoreSonar* psSonar,
                                     const struct tTovixAlgCoreSonarDetectionSet* psSet);
int TovixAlgCoreSonarMctrlUnitReset(tTovixAlgCoreSonarMctrlUnit* ps);
int TovixAlgCoreSonarMctrlUnitFree(tTovixAlgCoreSonarMctrlUnit* ps);

tTovixAlgCoreSonarMainCtrlParameterAdjustment* TovixAlgCoreSonarMainCtrlParameterAdjustmentInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate);
void TovixAlgCoreSonarMainCtrlParameterAdjustmentProcess(tTovixAlgCoreSonarMainCtrlParameterAdjustment* ps,
                                                         struct tTovixAlgCoreSonar* psSonar);
int TovixAlgCoreSonarMainCtrlParameterAdjustmentFree(tTovixAlgCoreSonarMainCtrlParameterAdjustment* ps);

// The latest published cone points (null before the first cycle), held
// until released.  Any thread.
const tTovixAlgCoreSonarMctrlConeSet* TovixAlgCoreSonarMctrlUnitAcquireCone(tTovixAlgCoreSonarMctrlUnit* ps);
void TovixAlgCoreSonarMctrlUnitReleaseCone(tTovixAlgCoreSonarMctrlUnit* ps, const tTovixAlgCoreSonarMctrlConeSet* psSet);
// The latest published decision set (the cleared maps after init or reset,
// then each build's), held until released.  Any thread.
const tTovixAlgCoreSonarMctrlDecisionSet* TovixAlgCoreSonarMctrlUnitAcquireDecision(tTovixAlgCoreSonarMctrlUnit* ps);
void TovixAlgCoreSonarMctrlUnitReleaseDecision(tTovixAlgCoreSonarMctrlUnit* ps,
                                               const tTovixAlgCoreSonarMctrlDecisionSet* psSet);

#endif
