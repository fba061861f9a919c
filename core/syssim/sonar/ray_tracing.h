#ifndef TOVIX_CORE_SYSSIM_SONAR_RAY_TRACING_H
#define TOVIX_CORE_SYSSIM_SONAR_RAY_TRACING_H
// Eigenray tracer between a set of start points and a set of end points in
// the environment's box of sea water.  In the horizontal plane straight rays
// over a grid of azimuths reflect at the four walls; an azimuth whose ray
// crosses the end point is an azimuth eigenray (linear interpolation between
// neighbouring grid rays).  Along each azimuth eigenray a fan of polar angles
// is traced in the range-depth plane, refracted by the sound-speed profile
// (adaptive steps: 1 m first, then between the minimum and the maximum range
// step by the local gradient) and reflected at the surface and the bottom; a
// polar angle whose ray reaches the end point's depth there is a polar
// eigenray.  Each polar eigenray is traced once more with two auxiliary rays
// (+-delta) for the spreading factor g and the caustic count, and with its
// travel time, path length, reflection counts and grazing angles.
//
// Record of a polar eigenray (ten floats): g, time (s), length (m), bottom,
// surface, east, west, north, south reflections, caustics.  Grazing-angle
// lists per eigenray: bottom, surface, east, west, north, south, each of
// iOrderAzimuth + 10 entries.
//
// Ray traces for the plots are double-buffered: the tracer writes slot
// 1 - iPlotSlot; after a run it publishes the written slot as the plot slot
// (atomic) and counts the swap in uTraceSequence.  A reader takes the
// sequence, reads the plot slot, and keeps what it copied only when the
// sequence is unchanged afterwards (TovixAlgCoreSyssimSonarRayTracingPlotSlot
// and ...PlotSlotValid).  The trace arrays are flat, indexed by the Trace*
// helpers below.
//
// Threads: init, process, alloc and free on the processing thread (the tab
// rebuilds buffers only while frames stand still); nothing allocated,
// locked or logged per run.
#include <atomic>
#include <cstdint>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/sonar/environment.h"

enum
{
    TOVIX_RAY_RECORD_SIZE = 10,
    TOVIX_RAY_BOUNDARIES = 6  // bottom, surface, east, west, north, south
};

typedef struct tTovixAlgCoreSyssimSonarRayTracing
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumTrans;  // start points the buffers hold
    T_INT iCurrNumTrans;  // start points of the last run
    T_INT iNumRec;
    T_INT iCurrNumRec;
    T_FLOAT** ppfPosTrans;  // [iNumTrans][3]
    T_FLOAT** ppfPosRec;  // [iNumRec][4]
    T_INT iNumAzimuthAngles;
    T_INT iMaxNumAzimuthEigenrays;  // "Maxnumberofazimutheigenrays"
    T_FLOAT fMaxAzimuthAngle;  // rad
    T_FLOAT fMinAzimuthAngle;
    T_FLOAT fAzimuthAngleStep;
    T_FLOAT* pfInitialAzimuthAngle;  // [iNumAzimuthAngles]
    T_INT iOrderAzimuth;
    T_INT iNumAzimuthRows;  // rows of the azimuth tables: max(angles, azimuth eigenrays)
    T_FLOAT*** pppfStartPointPerOrder;  // [rows][iOrderAzimuth + 1][5]
    T_FLOAT** ppfAzimuthYValues;  // [rows][iOrderAzimuth]
    T_FLOAT** ppfAzimuthXValues;
    T_FLOAT** ppfAzimuthEigenAnglesHistory;  // [iMaxNumAzimuthEigenrays][4]
    T_INT iAzimuthEigenrayCount;
    T_INT iNumAzimuthEigenrays;
    T_INT iNumPolarAngles;
    T_INT iMaxNumPolarEigenrays;
    T_FLOAT fMaxPolarAngle;
    T_FLOAT fMinPolarAngle;
    T_FLOAT fPolarAngleStep;
    T_FLOAT fPolarAngleStepSpreadingLoss;
    T_FLOAT* pfInitialPolarAngle;  // [iNumPolarAngles]
    T_INT iOrderPolar;
    T_FLOAT** ppfPolarZValues;  // [rows][iNumPolarAngles]
    T_FLOAT*** pppfPolarRValues;  // [rows][iNumPolarAngles][iOrderPolar]
    T_FLOAT** ppfPolarEigenAngles;  // [iMaxNumPolarEigenrays][3]
    T_FLOAT** ppfPolarEigenAnglesHistory;  // [iMaxNumPolarEigenrays][10]
    T_FLOAT**** ppppfPolarEigenAnglesHistory;  // [iNumTrans][iNumRec][iMaxNumPolarEigenrays][10]
    T_FLOAT*** pppfPolarEigenAnglesReflAngle;  // [iMaxNumPolarEigenrays][6][iOrderAzimuth + 10]
    T_FLOAT* pppppfPolarEigenAnglesReflAngle;  // flat [iNumTrans][iNumRec][iMaxNumPolarEigenrays][6][iOrderAzimuth + 10]
    T_INT iNumPolarEigenrays;
    T_INT* piPolarBranch;  // [iNumPolarAngles] branch of each fan ray (sweep scratch, see TraceRZ)
    T_INT** ppiNumPolarEigenAngles;  // [iNumTrans][iNumRec]
    T_FLOAT fMaxRangeStepSize;  // m
    T_FLOAT fMinRangeStepSize;
    T_FLOAT fMaxSoundSpeedGradient;  // 1/s
    T_BOOL bEnableRayTracesPlot;
    T_INT iNumStepsXY;
    T_INT iNumStepsRZ;
    // Flat double buffers, leading dimension 2 (see the Trace* helpers).
    T_FLOAT* ppppppfRayTracesXY;  // [2][T][R][angles][2][iNumStepsXY]
    T_FLOAT* ppppppfEigRayTracesXY;  // [2][T][R][azimuth eigenrays][2][iNumStepsXY]
    T_FLOAT* pppppppfRayTracesRZ;  // [2][T][R][azimuth eigenrays][polar angles][2][iNumStepsRZ]
    T_FLOAT* pppppppfEigRayTracesRZ;  // [2][T][R][azimuth eigenrays][polar eigenrays][2][iNumStepsRZ]
    T_FLOAT* ppppppfBottomHeightAlongAzEig;  // [2][T][R][azimuth eigenrays][2][iNumStepsRZ]
    T_FLOAT* ppppppfSurfaceHeightAlongAzEig;
    T_FLOAT* pppppfMaxRange;  // [2][T][R][azimuth eigenrays][2]
    std::atomic<int> iPlotSlot;  // slot the plots read; the tracer writes the other
    std::atomic<uint32_t> uTraceSequence;  // swaps so far
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment;
    // Set by the channel simulation for a run on the job pool, as the frames
    // may switch the surface on or off and write its grids meanwhile.
    // Submitted while the surface is off: the run keeps the surface at depth
    // 0 throughout.  Submitted while it is on: the run reads the depths the
    // submitting frame copied ([rows][columns], the environment's grid
    // steps) and that frame's surface threshold.  Null (and off) for a run
    // on the processing thread, which reads the environment.
    T_BOOL bSurfaceOffForRun;
    T_FLOAT** ppfSurfaceForRun;
    T_INT iSurfaceRowsForRun, iSurfaceColumnsForRun;
    T_FLOAT fSurfaceThresholdForRun;
    // Allocated sizes (Free releases with these).
    T_INT iAllocTrans, iAllocRec, iAllocAngles, iAllocRows, iAllocAzEig, iAllocOrderAz, iAllocPolar, iAllocPolarEig,
        iAllocOrderPolar, iAllocStepsXY, iAllocStepsRZ;
    // Per-run scratch of one pair: the slot written and the pair's offsets.
    T_INT iWorkSlot;
    T_INT iPairTrans, iPairRec;
} tTovixAlgCoreSyssimSonarRayTracing;

// Keys under pcParentPrefix + pcKey ("Active", "Maximumrangestepsize[m]",
// ...; angles in degrees).  Steps, ranges and counts that are unusable are
// refused (null, level-3 message).
tTovixAlgCoreSyssimSonarRayTracing* TovixAlgCoreSyssimSonarRayTracingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, const tTovixAlgCoreConfig* psConfig, const char* pcKey,
    const char* pcDescription, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumTrans,
    T_INT iNumRec);
// The tracer's module type (its parameter table: keys and written spellings).
const tTovixAlgCoreModuleType* TovixAlgCoreSyssimSonarRayTracingGetType();
// Derived sizes from the parameters; 0, or 1 when they are unusable.
int TovixAlgCoreSyssimSonarRayTracingComputeSizes(tTovixAlgCoreSyssimSonarRayTracing* ps);
int TovixAlgCoreSyssimSonarRayTracingAlloc(tTovixAlgCoreSyssimSonarRayTracing* ps, T_BOOL bKeepPositions);
void TovixAlgCoreSyssimSonarRayTracingInitAngles(tTovixAlgCoreSyssimSonarRayTracing* ps);
void TovixAlgCoreSyssimSonarRayTracingFree(tTovixAlgCoreSyssimSonarRayTracing* ps, T_BOOL bKeepPositions);
int TovixAlgCoreSyssimSonarRayTracingDeinit(tTovixAlgCoreSyssimSonarRayTracing* ps);
// Start and end points as positions (pointers to x, y, z) or targets; 0,
// -1 when a side has neither, or the error of the last azimuth eigenray
// trace.
int TovixAlgCoreSyssimSonarRayTracingProcess(tTovixAlgCoreSyssimSonarRayTracing* ps, T_FLOAT* const* ppfStart,
                                             T_FLOAT* const* ppfEnd,
                                             struct tTovixAlgCoreSyssimSonarTarget* const* ppsStartTargets,
                                             struct tTovixAlgCoreSyssimSonarTarget* const* ppsEndTargets,
                                             T_INT iNumStart, T_INT iNumEnd);

// Segment tracers.  Start record s = (x, y, z, azimuth, trace index), mode
// 'x' or 'y'; writes the crossing value, the next start record and (when
// given) fields [2], [3] of an azimuth record; pfTraceX/Y (iNumStepsXY
// points each) or null.
int TovixAlgCoreSyssimSonarRayTracingTraceXY(tTovixAlgCoreSyssimSonarRayTracing* ps, const T_FLOAT* pfStart,
                                             const T_FLOAT* pfEnd, char cMode, T_FLOAT* pfValue, T_FLOAT* pfNext,
                                             T_FLOAT* pfAzimuthRecord, T_FLOAT* pfTraceX, T_FLOAT* pfTraceY);
// Range-depth trace along azimuth fAzimuth with crossing code iCode and
// polar angle fTheta in mode 'z' or 'R'.  Outputs (each may be null): the
// 'z' value or iOrderPolar 'R' values, grazing lists [6][iOrderAzimuth + 10],
// the eigenray record [10], the trace (range row, negative depth row, each
// iNumStepsRZ), the max-range pair, the surface and bottom traces, and the
// branch: 3 x the surface and bottom reflections + 1 or 2 for a first
// reflection at the surface or the bottom (-1 for a ray turned back).
int TovixAlgCoreSyssimSonarRayTracingTraceRZ(tTovixAlgCoreSyssimSonarRayTracing* ps, T_FLOAT* pfValues,
                                             T_FLOAT* const* ppfGrazing, T_FLOAT* pfRecord, T_FLOAT* pfTrace,
                                             T_FLOAT* pfMaxRange, T_FLOAT* pfSurface, T_FLOAT* pfBottom,
                                             const T_FLOAT* pfS, const T_FLOAT* pfE, T_FLOAT fAzimuth, T_INT iCode,
                                             T_FLOAT fTheta, char cMode, T_INT* piBranch = nullptr);
int TovixAlgCoreSyssimSonarRayTracingSweepAzimuth(tTovixAlgCoreSyssimSonarRayTracing* ps, const T_FLOAT* pfS,
                                                  const T_FLOAT* pfE);
int TovixAlgCoreSyssimSonarRayTracingTraceAzimuthEigenrays(tTovixAlgCoreSyssimSonarRayTracing* ps, const T_FLOAT* pfS,
                                                           const T_FLOAT* pfE);
int TovixAlgCoreSyssimSonarRayTracingSweepPolar(tTovixAlgCoreSyssimSonarRayTracing* ps, const T_FLOAT* pfS,
                                                const T_FLOAT* pfE);
int TovixAlgCoreSyssimSonarRayTracingTracePolarEigenrays(tTovixAlgCoreSyssimSonarRayTracing* ps, const T_FLOAT* pfS,
                                                         const T_FLOAT* pfE);
// Publishes the slot just written as the plot slot.
void TovixAlgCoreSyssimSonarRayTracingSwapViews(tTovixAlgCoreSyssimSonarRayTracing* ps);

// Readers (GUI): the plot slot and the sequence it was taken under; the copy
// made from it is whole when ...PlotSlotValid(sequence) still holds.
int TovixAlgCoreSyssimSonarRayTracingPlotSlot(const tTovixAlgCoreSyssimSonarRayTracing* ps, uint32_t* puSequence);
bool TovixAlgCoreSyssimSonarRayTracingPlotSlotValid(const tTovixAlgCoreSyssimSonarRayTracing* ps, uint32_t uSequence);

// Flat indices of the trace buffers (slot, start i, end j, ...): the first
// point of a row.
long TovixAlgCoreSyssimSonarRayTracingIndexXY(const tTovixAlgCoreSyssimSonarRayTracing* ps, int iSlot, int i, int j,
                                              int iRay, int iRow, bool bEigen);
long TovixAlgCoreSyssimSonarRayTracingIndexRZ(const tTovixAlgCoreSyssimSonarRayTracing* ps, int iSlot, int i, int j,
                                              int iAzEig, int iRay, int iRow, bool bEigen);
// The surface and bottom rows (range row, then negative depth row, each
// iNumStepsRZ) and the max-range pair of azimuth eigenray iAzEig of pair
// (i, j) in a slot.
long TovixAlgCoreSyssimSonarRayTracingIndexBoundary(const tTovixAlgCoreSyssimSonarRayTracing* ps, int iSlot, int i,
                                                    int j, int iAzEig);
long TovixAlgCoreSyssimSonarRayTracingIndexMaxRange(const tTovixAlgCoreSyssimSonarRayTracing* ps, int iSlot, int i,
                                                    int j, int iAzEig);
// 'y' for an azimuth searched against the end point's x line (near the x
// axis), else 'x'.
char TovixAlgCoreSyssimSonarRayTracingSearchMode(T_FLOAT fAzimuth);
// The grazing list n of eigenray l of pair (i, j).
T_FLOAT* TovixAlgCoreSyssimSonarRayTracingGrazingList(const tTovixAlgCoreSyssimSonarRayTracing* ps, int i, int j, int l,
                                                      int n);

#endif
