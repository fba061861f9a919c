#ifndef TOVIX_CORE_SYSSIM_SONAR_CHANNEL_SIM_H
#define TOVIX_CORE_SYSSIM_SONAR_CHANNEL_SIM_H
// The simulated underwater channel between the projectors and the
// hydrophones: one impulse response per pair, held as the block spectra of
// the matrix convolution's engine (block b applied with a delay of b
// frames), recomputed every frame from the current geometry.  Simple mode:
// one straight bistatic path per target, projector -> target -> hydrophone,
// of length l, delay l / c * fs samples and amplitude alpha(l) / l (sea-water
// absorption at the middle of the processing band).  Ray-traced mode: the
// eigenrays of three tracers (projectors -> targets, targets -> hydrophones,
// projectors -> hydrophones), each path with its travel time, spreading,
// absorption, bottom, surface and wall reflection factors and a phase of
// -pi/2 per caustic; a target path combines one eigenray of each side with
// the spreading 1 / (1/g1 + 1/g2).  Each path is placed
// into the band bins of its block with a delay row of the precomputed table
// (fractional delays in steps of fDeltaSample samples).
//
// Process convolves with the responses computed at the end of the previous
// frame and then computes the next ones: the channel lags the geometry by
// one frame.  The engine must transform N = FFT length = twice the
// frameshift (otherwise init refuses with a warning); it is the overlap-save
// engine (or the filterbank overlap-add engine) that the convolution runs.
//
// Tracing on the job pool (ray-traced mode): with a published job pool the
// tracers run as a job.  A frame that is due to trace copies the geometry
// (projector, hydrophone and target positions) and the reflection settings,
// and submits the job; the job traces and writes the paths of every pair
// (delay in samples, complex amplitude) into the back one of two path sets.
// Every frame places the front set into the block spectra; the first frame
// that finds the job done makes its set the front one.  The frame never
// waits for the job.  The lag: the paths placed at the end of frame n come
// from the geometry of frame n - 1 - d, d >= 0 the further frames the job
// took (inline: from frame n itself), and the engine applies them in frame
// n + 1.  A trace that falls due while the job still runs is submitted by
// the first frame that finds it done.  While the moving sea surface is on
// (the frames rewrite its depths), the submitting frame also copies the
// surface grid and its threshold, and the job traces against that copy: its
// paths are those an inline trace of the submitting frame gives, bit for
// bit.  Without a pool the job runs inline on the processing thread.
//
// Threads: init, process, reset and free on the processing thread; the
// responses are written there between two frames of the engine; nothing is
// allocated, locked or logged per frame.  The tracers belong to the job
// while it runs: whoever changes their buffers calls
// TovixAlgCoreSyssimSonarChannelSimFinishJob first (reset and free do).
#include "core/common/conv_matrix.h"
#include "core/runtime/jobs.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/system.h"

// One path of a pair: delay in samples, complex amplitude.
typedef struct tTovixAlgCoreSyssimSonarChannelPath
{
    T_FLOAT fDelay;
    tTovixAlgCoreComplex cAmplitude;
} tTovixAlgCoreSyssimSonarChannelPath;

// What the reflection factors of a path read from the environment, copied
// when a trace is submitted.
typedef struct tTovixAlgCoreSyssimSonarChannelReflections
{
    T_INT iBottomType;
    T_INT iSurfacemodelType;
    T_FLOAT fWindSpeed;
    T_FLOAT fRoughnessRms;
    T_FLOAT fRoughnessMeanAbs;
    tTovixAlgCoreComplex acWalls[4];  // east, west, north, south
} tTovixAlgCoreSyssimSonarChannelReflections;

typedef struct tTovixAlgCoreSyssimSonarChannelSim
{
    T_BOOL bActive;  // "Active"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;  // M
    T_INT iFftOrder;  // N
    T_INT iFirstBin;  // processing band
    T_INT iLastBin;
    T_INT iNumBandBins;
    T_FLOAT fDeltaSample;  // "DeltaSample": delay resolution in samples, default 0.02
    T_INT iNumDiracDelays;  // rows of the delay table: ceil(N / delta / 2) + 1
    T_INT iImpulseResponseLength;  // L: twice the box diagonal at the nominal sound speed, samples
    T_INT iNumBlocks;  // ceil((L - N) / M) + 1
    T_INT iNumBlocksPerFft;  // P = ceil(N / M)
    T_INT iNumBins;  // N / 2 + 1
    T_BOOL bRayTracingTrTTEnabled;  // "RayTracingtransmittertotargetEnabled"
    T_BOOL bRayTracingTTREnabled;  // "RayTracingtargettoreceiverEnabled"
    T_BOOL bRayTracingTrTREnabled;  // "RayTracingtransmittertoreceiverEnabled"
    T_BOOL bSimpleChannelSimulationEnabled;  // "SimpleChannelSimulationEnabled"
    T_INT iNumHydrophones;
    T_INT iNumProjectors;
    // The engine's block flags and block spectra of pair (projector,
    // hydrophone): [projector][hydrophone] -> [block], -> [block][bin]
    // (the engine's rows, refreshed after every frame of the engine; null
    // for a pair whose engine row has fewer than iNumBlocks blocks).
    T_BOOL*** pppbNonSparseIndicatorFilter;
    tTovixAlgCoreComplex**** ppppcFilter;
    tTovixAlgCoreComplex** ppcDiracDelay;  // [iNumDiracDelays][iNumBandBins] e^(-j 2 pi k i delta / N)
    T_FLOAT* pfTempDist;  // [3] scratch
    tTovixAlgCoreComplex* pcDiracDelay;  // [iNumBandBins] the row of the path being placed
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment;
    tTovixAlgCoreSyssimSonarSystem* psSystem;
    tTovixAlgCoreCommonConvMatrix* psConv;  // "Conv": projectors to hydrophones
    struct tTovixAlgCoreSyssimSonarRayTracing* psRayTracTrTT;  // projectors to targets, or null
    struct tTovixAlgCoreSyssimSonarRayTracing* psRayTracTTR;  // targets to hydrophones, or null
    struct tTovixAlgCoreSyssimSonarRayTracing* psRayTracTrTR;  // projectors to hydrophones, or null
    tTovixAlgCoreProfiler* psProfilerResponse;  // "1" Channel response calculation
    tTovixAlgCoreProfiler* psProfilerSimple;  // "2" Channel simulation simple
    T_INT iCenterBin;  // round((iFirstBin + iLastBin) / 2): the absorption's frequency
    // "RayTracingFrameInterval", default 1: the tracers run in every k-th
    // response computation (the paths are placed every frame from their last
    // eigenrays), for set-ups whose tracing does not fit into a frame.
    T_INT iRayTracingFrameInterval;
    T_INT iResponseCount;  // response computations so far
    T_FLOAT* pfTempImpulseresp;  // [L] init only
    // Ray-traced paths, double-buffered: set s holds piNumPaths[s][pair]
    // paths of pair p * iNumHydrophones + o from psPaths[s] + pair *
    // iMaxPathsPerPair.  The frame places set iPathSlot; the job writes the
    // other one.
    T_INT iMaxPathsPerPair;
    tTovixAlgCoreSyssimSonarChannelPath* apsPaths[2];  // [pairs * iMaxPathsPerPair]
    T_INT* apiNumPaths[2];  // [pairs]
    T_INT iPathSlot;
    // The geometry and reflection settings the job traces (copied by the
    // submitting frame): [projectors][3], [hydrophones][3], [targets][3].
    T_FLOAT** ppfJobTxPos;
    T_FLOAT** ppfJobRxPos;
    T_FLOAT** ppfJobTargetPos;
    T_INT iJobTargets;
    T_INT iJobTargetRows;  // rows of ppfJobTargetPos
    tTovixAlgCoreSyssimSonarChannelReflections sJobReflections;
    // The surface depths the job traces against ([rows][columns] of the
    // environment's surface, copied by the submitting frame while the
    // surface is on; null without a surface).
    T_FLOAT** ppfJobSurface;
    T_INT iJobSurfaceRows, iJobSurfaceColumns;
    tTovixAlgCoreJob sJob;  // the submitted job (processing thread)
    T_BOOL bJobPending;  // sJob submitted and its set not taken over yet
    T_BOOL bTraceDue;  // a trace is due and waits for the running job
    T_INT iFrameCount;  // response computations since init or reset
    T_INT iJobFrame;  // the frame whose geometry the pending job traces
    T_INT iPlacedFrame;  // the frame whose geometry the placed set holds
} tTovixAlgCoreSyssimSonarChannelSim;

const tTovixAlgCoreModuleType* TovixAlgCoreSyssimSonarChannelSimGetType();

// pcKey "ChanResp", keys under pcParentPrefix + pcKey.  Null on failure,
// after a level-3 message (or the warning of an unusable FFT length).
tTovixAlgCoreSyssimSonarChannelSim* TovixAlgCoreSyssimSonarChannelSimInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcDescription, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iFirstBin, T_INT iLastBin, T_INT iNumBandBins, T_INT iNumHydrophones, T_INT iNumProjectors,
    tTovixAlgCoreSyssimSonarEnvironment* psEnvironment, tTovixAlgCoreSyssimSonarSystem* psSystem);
// ppfHydrophones [hydrophones][M] out, ppfProjectors [projectors][M] in
// (scaled in place by the convolution's input gains); ppfTargetSignals is
// not used.  Returns the profiler time.
float TovixAlgCoreSyssimSonarChannelSimProcess(tTovixAlgCoreSyssimSonarChannelSim* ps, T_FLOAT** ppfHydrophones,
                                               T_FLOAT** ppfProjectors, T_FLOAT** ppfTargetSignals);
int TovixAlgCoreSyssimSonarChannelSimReset(tTovixAlgCoreSyssimSonarChannelSim* ps);
// Null accepted.
int TovixAlgCoreSyssimSonarChannelSimFree(tTovixAlgCoreSyssimSonarChannelSim* ps);
// The responses of the current geometry into the block spectra (ray-traced
// mode: traced inline after any running job has finished).  0.
int TovixAlgCoreSyssimSonarChannelSimComputeResponses(tTovixAlgCoreSyssimSonarChannelSim* ps);
// The job (context: the channel simulation, argument: the path set it
// writes): traces the copied geometry and writes the paths of every pair.
void TovixAlgCoreSyssimSonarChannelSimTraceJob(void* pvChannel, int iSlot);
// Waits for a running job and makes its set the front one.  0.
int TovixAlgCoreSyssimSonarChannelSimFinishJob(tTovixAlgCoreSyssimSonarChannelSim* ps);
// Adds (or sets, for a block not flagged yet) a path of fDelay samples and
// amplitude cAmplitude into pair (iProjector, iHydrophone); paths reaching
// iNumBlocks frames, and delays or amplitudes that are not finite, are
// dropped.
void TovixAlgCoreSyssimSonarChannelSimPlacePath(tTovixAlgCoreSyssimSonarChannelSim* ps, T_INT iProjector,
                                                T_INT iHydrophone, T_FLOAT fDelay, tTovixAlgCoreComplex cAmplitude);

#endif
