#ifndef TOVIX_CORE_UWSIGPRO_SONAR_H
#define TOVIX_CORE_UWSIGPRO_SONAR_H
// The active sonar of the target-detection path ("sonar.ini", context
// "Sonar").  The underwater top calls it once per sonar frame with the
// hydrophone frame and takes the projector frame.
//
// Ping cycle (H hardware-delay frames, D detection frames, P frames between
// pings): frames 0 .. H + D - 1 of a ping are processed, the rest are idle;
// a ping lasts max(P, H + D) frames.  The pulse goes out in frames 0 ..
// iPulseFrames - 1; the detection window covers frames H .. H + D - 1, in
// which the correlation magnitudes are summed into range cells of one of two
// detector-input buffers.  In the window's last frame the filled buffer goes
// to the detection job (a job of the pool; at once, inside the frame,
// without a pool) and the frame thread goes on with the other buffer.  When
// the previous job still runs, the ping is dropped (its buffer cleared, a
// rate-limited message) rather than summed into the next one.  The job that
// the ping cycle submits to a pool runs in steps, one a frame (its first in
// the submission frame; see sPaceSemaphore), so that a process on a single
// core never gives a frame's time to the whole job: the results are
// published a few dozen frames after the window (tens of milliseconds),
// long before the next ping.
//
// Hand-over of the results: the job works on the sonar's own contact array
// and display map, then copies them into one of three result sets and
// publishes it by an atomic pointer store.  Readers (main control unit,
// plots, panels) take the latest set with TovixAlgCoreSonarAcquireDetectionSet
// and give it back with TovixAlgCoreSonarReleaseDetectionSet; a set a reader
// holds is never refilled.  Reset and free wait for a running job first.
//
// The children (filterbanks, beamformers, correlation, detection, main
// control unit, signal generation, tracking, output normalisation) are
// switched by their "Enable..." keys; those not built yet take the branch of
// a child that is switched off.  After the detection the job runs the
// tracking ("EnableTracking", its active flag bTrackingActive from
// "ActivateTracking") on the ping's contacts, and each published set
// carries a copy of the track store.  The signal generation (with the transmit
// beamformer) writes the pulse frames ppfGenSignTimeFrame, their spectra and
// ppcProjSpectra in every processed frame; the output normalisation scales
// the projector frames of the pulse.  In a window frame the receive chain runs:
// analysis filterbank (hydrophone spectra), receive beamformer (beam spectra,
// beam powers), multichannel correlation (the generated frames, delayed by
// the hardware delay, are its reference) into ppppfCorrOutputFrame.  The
// synthesis filterbank turns ppcProjSpectra into the projector frames.  The
// detection stage of the job can be given
// by the owner (TovixAlgCoreSonarSetDetectionStage); without one the job
// runs the detection module (CFAR, display maps, contacts; "EnableDetection",
// its active flag bDetectionActive), or, when it is switched off, makes the
// display map from the filled buffer and reports no contacts.
//
// Units: seconds, Hz, metres, degrees; frames and samples at the sonar's rate.
#include <semaphore.h>

#include "core/runtime/config.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/sonar/contacts.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"

struct tTovixAlgCoreCommonDelay;
struct tTovixAlgCoreCommonFilterbankSynthesis;
struct tTovixAlgCoreSonarDetection;
struct tTovixAlgCoreSonarTracking;
struct tTovixAlgCoreSonarSignalGeneration;
struct tTovixAlgCoreSonarOutputNormalization;
struct tTovixAlgCoreSonarPreprocFilterbank;
struct tTovixAlgCoreSonarSynthesisFilterbank;
struct tTovixAlgCoreSonarReceiveBeamformer;
struct tTovixAlgCoreSonarMultichannelCorrelation;
struct tTovixAlgCoreSonarMctrlUnit;
struct tTovixAlgCoreSonar;

enum
{
    TOVIX_SONAR_CONTACT_CAPACITY = 300,
    TOVIX_SONAR_MAX_SIGNALS = 16,     // MaximumNumberProcessedSignals at most
    TOVIX_SONAR_NUM_RESULT_SETS = 3,  // published, being filled, held by a reader
    // Values of one detector-input buffer at most (16 MB of floats): a
    // configuration asking for more is refused at init.  The detection keeps
    // some thirty buffers of that size (maps, CFAR, labels, result sets),
    // about 120 bytes per value: at 2^24 values one sonar took 2 GB and half
    // a minute to set up.  The shipped sonar needs about 63,000 values; the
    // longest detection range (20 km) at 1 m range cells with 61 beams and
    // one spread needs 2.5 million.
    TOVIX_SONAR_MAX_DETECTOR_VALUES = 1 << 22
};

// What a detection job works with, copied when it is submitted: the frame
// thread may change the sonar's fields while the job runs.
typedef struct tTovixAlgCoreSonarJobParams
{
    T_INT iBufferIndex;       // detector-input buffer the job reads and clears
    T_INT iPingNumber;        // 1 for the first job since init or reset
    T_INT iNumberSpreads;
    T_INT iNumRangeCells;
    T_INT iNumBeams;
    T_INT iDetectorInputLength;
    T_INT iDetectorFirstRow;
    T_BOOL bDetect;           // detection enabled and active at submission
    T_BOOL bTrack;            // tracking enabled and active at submission
    T_FLOAT fSignalType;      // type of the first transmit signal
    double dPingTime;         // s on the sonar's clock: the first frame of the ping
    T_FLOAT fPingInterval;    // s, at submission
    T_BOOL bMctrl;            // main control unit present and cognitive mode on at submission
    tTovixAlgCoreSonarMctrlParams sMctrl;  // its parameters for the map build after the tracking
} tTovixAlgCoreSonarJobParams;

// One published result of a detection job.
typedef struct tTovixAlgCoreSonarDetectionSet
{
    T_INT iReaders;           // readers holding the set (atomic accesses)
    T_INT iPingNumber;        // job that filled it
    T_INT iBufferIndex;
    T_INT iNumContacts;
    tTovixAlgCoreSonarContactData* psContactData;  // [TOVIX_SONAR_CONTACT_CAPACITY]
    T_FLOAT*** pppfDetectorMap;  // [spreads + 1][range cells][beams]; the last slice sums the spreads
    // The track store after the job's tracking (with "EnableTracking"):
    // lists in chain order, their contacts oldest first; the arrays hold
    // TOVIX_SONAR_TRACK_LIST_CAPACITY lists and
    // TOVIX_SONAR_TRACK_CONTACT_CAPACITY contacts (tracking.h), null
    // without tracking.
    T_INT iNumTracks;
    T_INT iNumTrackContacts;
    T_INT iTrackNumbering;  // the store's count of list deletions: post display states under it (tracking.h)
    tTovixAlgCoreSonarTrackSnapshotList* psTracks;
    tTovixAlgCoreSonarTrackSnapshotContact* psTrackContacts;
} tTovixAlgCoreSonarDetectionSet;

// The detection step of the job: pppfInput [spreads][iDetectorInputLength]
// [beams] is the filled buffer; writes ps->psContactData, ps->iNumContacts
// and the display map ps->pppfDetectorInputDataToPlot (the first spreads
// slices).  Runs on the job's thread.
typedef void (*TovixAlgCoreSonarDetectionStage)(void* pvContext, struct tTovixAlgCoreSonar* ps,
                                                const tTovixAlgCoreSonarJobParams* psParams, T_FLOAT*** pppfInput);

typedef struct tTovixAlgCoreSonar
{
    T_BOOL bActive;                      // "bSonarActive" of "uwsigpro.ini"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;                   // samples per sonar frame
    T_FLOAT fSampleRate;                 // sonar rate, Hz
    T_INT iNumHydrophones, iNumProjectors;
    T_FLOAT fInputStreamDelay;           // s, of the hydrophone stream (D)

    // "sonar.ini", in reading order.
    T_BOOL bActivatePreprocAndAnalysisFilterbank;
    T_BOOL bActivatePostprocAndAnalysisFilterbank;
    T_BOOL bActivatePreciseTimeOffset;
    T_INT iMaximumNumberProcessedSignals;
    T_FLOAT fSoundVelocity;              // m/s
    T_INT iNumberProcessedSignals;
    T_BOOL bEnableReceiveWhileTransmit;
    T_FLOAT fFseBandwidth, fFseCenterFrequency;  // Hz
    T_BOOL bEnableMainControlUnit;
    T_BOOL bEnableCognitiveMode;
    T_FLOAT fDecisionMapRangeStart, fDecisionMapRangeStop, fDecisionMapRangeResolution;  // m
    T_FLOAT fDecisionMapAzimuthStart, fDecisionMapAzimuthStop, fDecisionMapAzimuthResolution;  // degrees
    T_FLOAT fDecisionMapElevationStart, fDecisionMapElevationStop, fDecisionMapElevationResolution;
    T_FLOAT fWeightingOfPredictionModule;
    T_INT iNumberOfPredictionLines;
    T_FLOAT fTimeStepsOfPredictionCone, fHalfAngleOfPredictionCone;  // s, degrees
    T_FLOAT fWeightingOfModeOffsetModule;
    T_INT iExtractionMode;
    T_FLOAT fStandardDeviationOfModeOffsetModule;
    T_FLOAT fWeightingOfReductionModule;
    T_INT iReductionMode;
    T_FLOAT fReductionVolumeWeighting, fErrorCovarianceValue;
    T_INT iDecisionMode;
    T_FLOAT fRangeOfInterest, fAzimuthOfInterest, fElevationOfInterest;
    T_FLOAT fWeightingOfThresholdOfSearchArea;
    T_BOOL bEnableMultichannelCorrelation;
    T_INT iNumberSpreads;
    T_FLOAT fSpeedOfSonar, fMaxTargetSpeed, fMinTargetSpeed;  // m/s
    T_INT iOversamplingFactorSI, iNumSuperimposedSI;
    T_BOOL bEnabledLimitedCorr;
    T_INT iLimitedCorrAngularWidth;
    T_BOOL bEnableGaplessBeams, bPreventOverlapping, bEnableNormalization;
    T_FLOAT fRangeCellLength;            // m
    T_INT iNumberofSimulatedTargets;
    T_BOOL bActivateDopplerDataUsage;
    T_BOOL bEnableDetection;
    T_FLOAT fDetectionRange;             // m
    T_FLOAT fMinTimeBetweenPings;        // s
    T_INT iNumTrainingsCells, iNumGuardCellsRange, iNumGuardCellsAzimuth;
    T_INT iCfarType, iCfarOsOrder;
    T_FLOAT fVariabilityThreshold, fMeanRatioThreshold, fCfarForgettingFactor, fCfarFalseAlarmRate;
    T_BOOL bEnableCca, bEnableCfar;
    T_BOOL bEnableTracking;
    T_BOOL bEnableSignalGeneration;
    T_FLOAT fMaximumPulseLength, fPulseLength;  // s
    T_FLOAT fNormalizetoValue;
    T_INT* peSigType;                    // [TOVIX_SONAR_MAX_SIGNALS]
    T_FLOAT* pfTransmSigCenterfreq;      // [TOVIX_SONAR_MAX_SIGNALS] Hz
    T_FLOAT* pfTransmSigBdwdth;          // [TOVIX_SONAR_MAX_SIGNALS] Hz
    T_INT* piOmniActiveStave;            // [TOVIX_SONAR_MAX_SIGNALS]
    T_BOOL bEnableSignalPrototyping;
    T_BOOL bEnableReceiveBeamformer;
    T_FLOAT fRxBfFanWidth, fRxBfAngularResolution;  // degrees
    T_INT iRxBfWindowType;
    T_BOOL bEnableTransmitBeamformer;
    T_FLOAT fInterStaveDistance;         // m
    T_FLOAT fMaximumFanWidth, fMinimumAngleResolution;  // degrees
    T_INT iBeamformerType;
    T_INT iNumberOfBeamAreas;
    T_INT iTxBfWindowType;
    T_FLOAT fTxBfFanWidth, fTxBfAngularResolution;  // degrees
    T_INT* piSteerDir;                   // [TOVIX_SONAR_MAX_SIGNALS] degrees
    T_BOOL bEnableOutputNormalization;
    T_FLOAT fDesiredMaxAmplitude, fOutputHysteresis;
    // Active flags of the children ("Activate..."), read once a child is built.
    T_BOOL bDetectionActive, bTrackingActive;
    T_BOOL bActivateReceiveBeamformer, bActivateMultichannelCorrelation;

    // Derived at init.
    T_INT iHardwareDelayFrames;          // H
    T_FLOAT fPreciseTimeOffset;          // s below one frame
    T_INT iHardwareDelaySamples;
    T_FLOAT fHardwareDelayMs;
    T_INT iFftSize, iNumBins, iNumBeams;
    T_FLOAT fDopplerFactorMax, fDopplerFactorMin;
    T_INT iRangeCellSamples;
    T_FLOAT fRoundTripTime;              // s
    T_INT iDetectionFrames;              // D
    T_INT iDetectionSamples;
    T_INT iNumRangeCells;
    T_INT iDetectorInputLength;
    T_INT iFramesBetweenPings;           // P
    T_FLOAT fPingInterval;               // s, max(P, H + D) frames
    T_INT iPulseFrames, iPulseSamples;
    T_FLOAT fTimeReferenceLength;        // s
    T_INT iLowerBin, iUpperBin;
    T_INT iNumPseudoOmniDirections;
    T_FLOAT fNormalizeValuePerProjector;
    T_INT iBeamAreaWidth;                // degrees
    T_FLOAT fDecisionMapRangeSpan, fDecisionMapAzimuthSpan, fDecisionMapElevationSpan;
    T_INT iDecisionMapNumRangeCells, iDecisionMapNumAzimuthCells, iDecisionMapNumElevationCells;
    T_INT iRangeCellsOfInterest, iAzimuthCellsOfInterest, iElevationCellsOfInterest;
    T_INT iNumPredictionPoints;
    T_INT iPredictionStateDim, iPredictionMeasDim;  // 9 and 3
    T_FLOAT pfOwnPosition[6];            // main control unit's own-position block
    // Search area the main control unit wrote back in its last cycle (with
    // the extents fRangeOfInterest ... and i...CellsOfInterest above);
    // relaxed atomic accesses, the tab reads them.
    T_FLOAT fMctrlMapMaximum, fMctrlSearchThreshold, fMctrlSearchAreaSum;
    T_FLOAT fMctrlCentreRange, fMctrlCentreAzimuth, fMctrlCentreElevation;  // m, degrees
    T_INT iMctrlCentreRangeIndex, iMctrlCentreAzimuthIndex, iMctrlCentreElevationIndex;

    // Ping cycle.
    T_INT iPingFrameCounter;             // c
    T_INT iDetectionFrameIndex;          // d
    tTovixAlgCoreJob psJobLatest, psJobPrevious;
    T_INT iJobBufferIndex;               // buffer the current ping fills
    T_INT iJobsSubmitted;                // since init or reset
    T_INT iDroppedPings;                 // pings dropped because a job still ran
    tTovixAlgCoreMessageLimiter sDropLimiter;
    // Pacing of a job submitted by the ping cycle: the job does one step of
    // the ping (a part of the detection, the tracking, the hand-over) and
    // then waits for the next frame, which posts one permit while the job
    // runs; so on a single core a frame shares its time with one step at
    // most.  bPacedJob (atomic accesses) is 0 for a job that runs through:
    // one submitted directly, or one that a wait, reset or free releases.
    sem_t sPaceSemaphore;
    T_BOOL bPaceSemaphoreReady;
    T_BOOL bPacedJob;
    T_INT iPacedSteps;                   // steps the latest job waited for a frame (atomic accesses)
    tTovixAlgCoreSonarJobParams sJobParams;  // the running job's; written only while no job runs
    TovixAlgCoreSonarDetectionStage pfDetectionStage;
    void* pvDetectionStageContext;
    T_INT iProcessCount;                 // calls of Process since init or reset
    // The sonar's clock: frames through Process since init (a reset keeps
    // counting, as the tracks outlive it), and its time (s) at the current
    // ping's first frame.  Processing thread only.
    int64_t iClockFrames;
    double dPingStartTime;
    // The sonar tab that shows this sonar (an application object the core
    // never touches): set and cleared by that tab on the GUI thread, read by
    // the operator window to reach it.  Null without one.
    void* pTabSonar;
    // For tests of the family's routing only: the frame is handed on as it
    // came in (output j = input j), nothing else runs.
    T_BOOL bRoutingProbe;

    // Job results (written by the job) and their published copies.
    T_INT iNumContacts;
    T_INT iDetectorFirstRow;             // 0
    T_INT iContactCapacity;              // TOVIX_SONAR_CONTACT_CAPACITY
    tTovixAlgCoreSonarContactData* psContactData;   // [capacity]
    tTovixAlgCoreSonarDetectionSet* apsResultSets[TOVIX_SONAR_NUM_RESULT_SETS];
    tTovixAlgCoreSonarDetectionSet* psPublishedSet;  // atomic accesses; null before the first job
    T_INT iUnpublishedResults;           // results not published: every set was held by readers

    // Steering.
    T_INT iActiveSteerCount;
    T_INT* piActiveSteerCount;           // &iActiveSteerCount
    T_INT* piActiveSteerDir;             // piInternalSteerDirGeneral or ...PseudoOmni
    T_INT* piInternalSteerDirGeneral;    // [TOVIX_SONAR_MAX_SIGNALS]
    T_INT* piInternalSteerDirPseudoOmni; // [iNumPseudoOmniDirections]
    T_BOOL bFileReaderEnabled;
    unsigned char* psCognitiveParams;    // 12 bytes for the signal generation

    // Children and array setups.
    tTovixAlgCoreUwsigproCommonArray* psRxArray;
    tTovixAlgCoreUwsigproCommonArray* psTxArray;
    struct tTovixAlgCoreCommonDelay* psDelay;
    struct tTovixAlgCoreSonarDetection* psDetection;  // with "EnableDetection"
    struct tTovixAlgCoreSonarTracking* psTracking;    // with "EnableTracking"
    struct tTovixAlgCoreSonarSignalGeneration* psSignalGeneration;  // with "EnableSignalGeneration"
    struct tTovixAlgCoreSonarOutputNormalization* psOutputNormalization;  // with "EnableOutputNormalization"
    // The receive chain and the projector side's synthesis.
    struct tTovixAlgCoreSonarPreprocFilterbank* psPreprocFilterbank;      // "ActivatePreprocAndAnalysisFilterbank"
    struct tTovixAlgCoreSonarReceiveBeamformer* psReceiveBeamformer;     // "EnableReceiveBeamformer"
    struct tTovixAlgCoreSonarMultichannelCorrelation* psMchCorr;         // "EnableMultichannelCorrelation"
    struct tTovixAlgCoreSonarSynthesisFilterbank* psSynthesisFilterbank;  // "ActivatePostprocAndAnalysisFilterbank"
    struct tTovixAlgCoreCommonFilterbankSynthesis* psBeamformerTimeDomain;  // built and freed, not run
    struct tTovixAlgCoreSonarMctrlUnit* psMctrlUnit;  // with "EnableMainControlUnit" (needs the tracking)

    // Work buffers.
    tTovixAlgCoreComplex** ppcMicInSpec;      // [hydrophones][bins]
    tTovixAlgCoreComplex** ppcBeamSpect;      // [beams][bins]
    T_FLOAT* pfPowerSpecDir;                  // [beams]
    tTovixAlgCoreComplex** ppcProjSpectra;    // [projectors][bins]
    T_FLOAT** ppfGenSignTimeFrame;            // [max signals][frameshift]
    tTovixAlgCoreComplex** ppcGenSignSpecFrame;  // [max signals][bins]
    T_FLOAT**** ppppfCorrOutputFrame;         // [signals][spreads][beams][frameshift]
    T_BOOL** ppbCFARResult;                   // [beams][range cells]
    T_FLOAT* pfCCLRegions;                    // [2 * range cells * beams]
    T_FLOAT*** pppfTotalAbsOut;               // [spreads][beams][frameshift]
    T_FLOAT* pfAbsOut;                        // [frameshift]
    T_FLOAT* pfTmpBuffer;                     // [frameshift] magnitudes of one signal
    T_FLOAT**** ppppfDetectorInputData;       // [2][spreads][detector input length][beams]
    T_FLOAT*** pppfDetectorInputDataToPlot;   // [spreads + 1][range cells][beams]
    T_INT** ppiDetectCount;                   // [spreads][beams]
    T_INT** ppiDetectPos;                     // [spreads][beams]

    // Sizes the buffers were allocated with.
    T_INT iAllocSignals, iAllocSpreads, iAllocBeams, iAllocCells, iAllocInputLength, iAllocOmni;
} tTovixAlgCoreSonar;

const tTovixAlgCoreModuleType* TovixAlgCoreSonarGetType();
// The keyed parameters of "sonar.ini" (for writers and tests), in reading
// order; the first entry of each section is its enable key.
int TovixAlgCoreSonarNumParamTables();
const tTovixAlgCoreParamTable* TovixAlgCoreSonarParamTable(int i);

// Null on failure.
tTovixAlgCoreSonar* TovixAlgCoreSonarInit(tTovixAlgCoreMemManagement* psMemParent,
                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                          T_FLOAT fSampleRate, T_INT iNumHydrophones, T_INT iNumProjectors,
                                          T_FLOAT fInputStreamDelay);
// One sonar frame: ppfIn [hydrophones][iFrameshift] (may be cleared in
// place: receive blanking), ppfOut [projectors][iFrameshift].
void TovixAlgCoreSonarProcess(tTovixAlgCoreSonar* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
// Waits for a running detection job first.  0 or the first child's error.
int TovixAlgCoreSonarReset(tTovixAlgCoreSonar* ps);
// Waits for a running detection job first.  0 or the first error; null accepted.
int TovixAlgCoreSonarFree(tTovixAlgCoreSonar* ps);

// Doppler factor of a radial target speed (m/s, negative: moving away)
// against the sonar's own speed, and back.
T_FLOAT TovixAlgCoreSonarSpeedToDopplerFactor(const tTovixAlgCoreSonar* ps, T_FLOAT fSpeed);
T_FLOAT TovixAlgCoreSonarDopplerFactorToSpeed(const tTovixAlgCoreSonar* ps, T_FLOAT fFactor);

// Returns once the latest detection job has finished (its set published);
// a job paced by the frames runs its remaining steps without waiting.
// Processing thread, or while no frame is processed.
void TovixAlgCoreSonarWaitForDetection(tTovixAlgCoreSonar* ps);
// The detection step of the job (null: the built-in one).  Set while no
// job runs (after init or reset).
void TovixAlgCoreSonarSetDetectionStage(tTovixAlgCoreSonar* ps, TovixAlgCoreSonarDetectionStage pfStage,
                                        void* pvContext);

// The latest published result, held until released (null before the first
// job).  Any thread.
const tTovixAlgCoreSonarDetectionSet* TovixAlgCoreSonarAcquireDetectionSet(tTovixAlgCoreSonar* ps);
void TovixAlgCoreSonarReleaseDetectionSet(tTovixAlgCoreSonar* ps, const tTovixAlgCoreSonarDetectionSet* psSet);

// Parts of the ping cycle (used by Process).
// True when the frame is processed; an idle frame only advances the counter.
bool TovixAlgCoreSonarPingCycleGate(tTovixAlgCoreSonar* ps);
void TovixAlgCoreSonarPingCycleAdvance(tTovixAlgCoreSonar* ps);
void TovixAlgCoreSonarAccumulateDetectorInput(tTovixAlgCoreSonar* ps);
void TovixAlgCoreSonarSubmitDetectionJob(tTovixAlgCoreSonar* ps);
// Job entry: pvContext the sonar, iArgument the buffer index.
void TovixAlgCoreSonarDetectionJob(void* pvContext, int iArgument);
void TovixAlgCoreSonarDetectAndTrack(tTovixAlgCoreSonar* ps, const tTovixAlgCoreSonarJobParams* psParams);
void TovixAlgCoreSonarSumDetectorPlotOverSpreads(tTovixAlgCoreSonar* ps, int iNumberSpreads);
void TovixAlgCoreSonarInitSteeringTables(tTovixAlgCoreSonar* ps);
void TovixAlgCoreSonarUpdateSteeringTables(tTovixAlgCoreSonar* ps);

#endif
