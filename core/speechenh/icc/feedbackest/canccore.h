#ifndef TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_CANCCORE_H
#define TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_CANCCORE_H
// The part the ICC feedback canceller (feedbcanc.h) and the combined echo
// and feedback canceller (combcanc.h) have in common: the loudspeaker
// history and the filters over it, the two noise estimators on the error
// and the loudspeaker signals, a delay estimate per path, the standard
// coupling factors, the divergence detector on the error-to-microphone
// ratio and the one table of their "FC..." keys (read with an empty prefix).
//
// Both canceller structs begin with this struct (they derive from it, so
// every field keeps its access path ps->field and the key table, declared on
// this struct, serves either as its owner).  Each canceller keeps what only
// it has: its other histories, its estimates and its step sizes.
//
// Settings are checked at init, each repair with a level-2 warning naming
// the canceller: pair lengths at least one frame (at most 10 s), the initial
// delay in frames within 0 .. H_l - 1.  The noise-injection duration
// ("FCDivDetDecorrNoiseInjDur", ms) is held in frames and the step-size boost
// ("FCDivDetStepsizeBoost", dB) as the power ratio 10^(x/10); init reads
// these two itself.  Levels configured in dB are held linear after init.
//
// Threads: the GUI writes scalar switches and parameters
// (TovixAlgCoreFieldStore) and the per-pair switches; each is read once per
// frame.  Nothing here allocates, locks or logs while processing.
#include "core/common/noiseest_basic.h"
#include "core/common/noiseest_basic_extended.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"

typedef struct tTovixAlgCoreSpeechenhIccCancCore
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;      // N
    T_INT iNumSubbands;  // K
    T_FLOAT fSampleRate;
    T_INT iFrameshift;  // R
    T_INT iNumMics;     // M
    T_INT iNumLsps;     // L
    T_BOOL bEnabledConvolution;
    T_BOOL bEnabledAdaptation;
    T_BOOL bEnabledDelayEstimation;
    T_BOOL bEnabledStepsizeControl;
    T_BOOL bEnabledStepsizeComp;
    T_BOOL bEnabledCouplingFactors;
    T_BOOL bEnabledCouplingFactorsTest;
    T_BOOL bEnabledNoiseest;
    T_BOOL bEnabledProjectionFilter;               // stored only
    T_BOOL bEnabledEnclosureDislocationDetection;  // stored only
    T_BOOL bActiveFeedbackSubtraction;
    T_BOOL bActiveConvolution;
    T_BOOL bActiveAdaptation;
    T_BOOL bActiveDelayEstimation;
    T_BOOL bActiveStepsizeControl;
    T_BOOL bActiveStepsizeComp;
    T_BOOL bActiveCouplingFactors;
    T_BOOL bActiveCouplingFactorsUpdate;
    T_BOOL bActiveFrequencySmoothingResidualEcho;  // stored only
    T_BOOL bActiveNoiseest;
    T_BOOL bActiveProjectionFilter;  // stored only
    T_BOOL bActiveDivergenceDetection;
    T_BOOL** ppbActiveConvolution;  // [M][L], only with bEnabledConvolution
    T_BOOL** ppbActiveAdaptation;   // [M][L], only with bEnabledAdaptation
    T_BOOL bActiveFixedStepSize;
    T_BOOL bActiveRegularization;
    T_FLOAT fFixedStepSize;
    T_FLOAT fMaxStepSize;
    T_FLOAT fOverestRegularization;  // linear
    T_INT iMaxImpRespLengthInFrames;
    T_INT* piMaxImpRespLengthInFrames;         // [L] H_l
    T_FLOAT** ppfImpRespLengthInMilliSeconds;  // [M][L]
    T_INT** ppiImpRespLengthInFrames;          // [M][L]
    T_INT* piSignalMatrixTimeFrameIndex;       // [L] w_l
    tTovixAlgCoreComplex* pcNlmsSubbandFactor;  // [K] scratch
    T_FLOAT* pfNormInverse;                     // [K] scratch
    T_FLOAT fTimeConstSmMagdBperSecond;
    T_FLOAT fSmoothingConstSmMag;
    T_FLOAT fInitialDelayInMs;
    T_FLOAT fInitialDelay;  // frames
    T_INT iDelayEstSubbandIndex;
    T_FLOAT fSubbandLimitInHz;
    T_INT iDelayEstNumSubbandsPerFrame;
    T_FLOAT fSmoothDelayIndBperSecond;
    T_FLOAT fSmoothingConstDelay;
    T_FLOAT fDecayConstantIndB;
    T_FLOAT fDecayConstant;
    T_FLOAT fNoiseThresholdIndB;
    T_FLOAT fNoiseIncIndBperSecond;
    T_FLOAT fNoiseDecIndBperSecond;
    T_BOOL bDivDetResetIr;
    T_BOOL bDivDetResetError;
    T_BOOL bDivDetCorrectCf;
    T_BOOL bDivDetNoiseInjection;
    T_FLOAT fDivDetThreshold;          // linear
    T_INT iDivDetResetErrorMode;       // 0 zero, 1 overestimate the error, 2 from the microphone
    T_FLOAT fDivDetResetErrorOverest;  // linear
    T_FLOAT fDivDetCfCorrectionStep;   // linear
    T_INT iDivDetDecorrNoiseInjDur;    // frames
    T_INT iDivDetDecorrNoiseInjDurInMs;  // as the file gives it
    T_INT iDivDetDecorrNoiseInjSbbExtension;
    T_INT* piDecorrNoiseInjCounter;  // [K]
    T_FLOAT fDivDetStepsizeBoost;    // power ratio
    T_FLOAT fDivDetStepsizeBoostIndB;  // as the file gives it
    T_FLOAT fCouplFacSmoothRatioErrMicIndBperSecond;
    T_FLOAT fSmoothingConstRatioErrMic;
    tTovixAlgCoreComplex cDivDetPhasecorr;
    tTovixAlgCoreComplex cDivDetPhasecorrStep;
    T_FLOAT fDivDetResetIrOverest;
    T_INT iDivDetResetIrMode;  // 0 zero, 1 copy the lower subband, 2 copy and rotate
    T_BOOL bReset;             // reset request, taken by the next frame
    tTovixAlgCoreComplex*** pppcLspOutBuffer;                  // [L][H][K] X history
    tTovixAlgCoreComplex**** ppppcEstimatedFrequencyResponse;  // [M][L][P][K], conjugated
    tTovixAlgCoreComplex** ppcCompensatedUncorr;               // [M][K] adaptation error
    T_FLOAT*** pppfSignalNorm;                                 // [M][L][K]
    T_FLOAT*** pppfCouplingFactors;                            // [M][L][K]
    T_FLOAT** ppfEstimatedDelayOfLspOutSignal;                 // [M][L] frames
    T_FLOAT*** pppfSmoothedDelayedLspOut;                      // [M][L][K]
    T_FLOAT** ppfUndistortedErrorSignal;                       // [M][K]
    T_FLOAT** ppfRatioErrToMic;                                // [M][K]
    T_FLOAT** ppfRatioErrToMicSmoothed;                        // [M][K]
    tTovixAlgCoreCommonNoiseestBasic* psNoiseestLsp;
    tTovixAlgCoreCommonNoiseestBasicExtended* psNoiseestErrMic;
    tTovixAlgCoreSpeechenhIccCouplfac* psCouplfac;
} tTovixAlgCoreSpeechenhIccCancCore;

// Dimension expressions of a canceller's array list (of its typed `ps`):
// M, L, K and the longest history H.
#define TOVIX_ICC_CANC_M TovixAlgCoreAtLeastOne(ps->iNumMics)
#define TOVIX_ICC_CANC_L TovixAlgCoreAtLeastOne(ps->iNumLsps)
#define TOVIX_ICC_CANC_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)
#define TOVIX_ICC_CANC_H TovixAlgCoreAtLeastOne(ps->iMaxImpRespLengthInFrames)
// The arrays of the common part, for a canceller's array list (T the
// canceller's struct): the length and switch tables (allocated by init
// before the lengths are read), then the rest.  The filters and the
// histories are the canceller's own entries (their lengths differ).
#define TOVIX_ICC_CANC_CORE_LENGTH_ARRAYS(T)                                                               \
    TOVIX_MODULE_ARRAY_MANAGED(T, piMaxImpRespLengthInFrames, TOVIX_ICC_CANC_L),                           \
        TOVIX_MODULE_ARRAY_MANAGED(T, piSignalMatrixTimeFrameIndex, TOVIX_ICC_CANC_L),                     \
        TOVIX_MODULE_ARRAY_MANAGED(T, ppfImpRespLengthInMilliSeconds, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L), \
        TOVIX_MODULE_ARRAY_MANAGED(T, ppiImpRespLengthInFrames, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L),       \
        TOVIX_MODULE_ARRAY_MANAGED(T, ppbActiveConvolution, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L),           \
        TOVIX_MODULE_ARRAY_MANAGED(T, ppbActiveAdaptation, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L)
#define TOVIX_ICC_CANC_CORE_ARRAYS(T)                                                                           \
    TOVIX_MODULE_ARRAY(T, pcNlmsSubbandFactor, TOVIX_ICC_CANC_K), TOVIX_MODULE_ARRAY(T, pfNormInverse, TOVIX_ICC_CANC_K), \
        TOVIX_MODULE_ARRAY(T, piDecorrNoiseInjCounter, TOVIX_ICC_CANC_K),                                        \
        TOVIX_MODULE_ARRAY(T, pppcLspOutBuffer, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_H, TOVIX_ICC_CANC_K),           \
        TOVIX_MODULE_ARRAY(T, ppcCompensatedUncorr, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),                         \
        TOVIX_MODULE_ARRAY(T, pppfSignalNorm, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),             \
        TOVIX_MODULE_ARRAY(T, pppfCouplingFactors, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),        \
        TOVIX_MODULE_ARRAY(T, ppfEstimatedDelayOfLspOutSignal, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L),              \
        TOVIX_MODULE_ARRAY(T, pppfSmoothedDelayedLspOut, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),  \
        TOVIX_MODULE_ARRAY(T, ppfUndistortedErrorSignal, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),                    \
        TOVIX_MODULE_ARRAY(T, ppfRatioErrToMic, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),                             \
        TOVIX_MODULE_ARRAY(T, ppfRatioErrToMicSmoothed, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K)
// The length arrays above by name, allocated before the lengths are read.
#define TOVIX_ICC_CANC_CORE_LENGTH_NAMES \
    "piMaxImpRespLengthInFrames", "piSignalMatrixTimeFrameIndex", "ppfImpRespLengthInMilliSeconds", \
        "ppiImpRespLengthInFrames"

// The key table of the common part (owner: this struct, or a canceller).
const tTovixAlgCoreParamTable* TovixAlgCoreSpeechenhIccCancCoreSettings();

// ------------------------------------------------------------------ init
// pcName ("Feedback cancellation", "Combined cancellation") begins each
// message of the canceller.

// Creates a canceller of type psType (its struct derives from this one)
// and sets its sizes; null, with a level-3 message when the sizes cannot be
// used, or when the module cannot be created.
void* TovixAlgCoreSpeechenhIccCancCoreCreate(const tTovixAlgCoreModuleType* psType, const char* pcName,
                                             tTovixAlgCoreMemManagement* psMemParent,
                                             tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftSize,
                                             T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
                                             T_INT iNumMics, T_INT iNumLsps);
// Defaults (the common ones, then psOwn's), the phasor of the
// impulse-response reset.
void TovixAlgCoreSpeechenhIccCancCoreSetDefaults(tTovixAlgCoreSpeechenhIccCancCore* ps,
                                                 const tTovixAlgCoreParamTable* psOwn);
// Reads the common keys and psOwn's, checks the step sizes and the choice of
// coupling-factor module (warnings), derives the per-frame constants.
void TovixAlgCoreSpeechenhIccCancCoreReadSettings(tTovixAlgCoreSpeechenhIccCancCore* ps,
                                                  const tTovixAlgCoreParamTable* psOwn,
                                                  const tTovixAlgCoreConfig* psConfig);
// Pair lengths in ms, frames, and partitions of S frames each (ppiPartitions
// and piMaxPartitions, [M][L] and [L], may be null when S is 1), the
// per-loudspeaker and overall maxima (*piMaxPartitionsAll may be null), then
// the initial delay limited to the shortest history.  Needs the length
// arrays.
void TovixAlgCoreSpeechenhIccCancCoreSetLengths(tTovixAlgCoreSpeechenhIccCancCore* ps, const char* pcName,
                                                const tTovixAlgCoreConfig* psConfig, T_INT iSubsampling,
                                                T_INT** ppiPartitions, T_INT* piMaxPartitions,
                                                T_INT* piMaxPartitionsAll);
// Allocates and reads the per-pair switches that are enabled.  0 or 1.
int TovixAlgCoreSpeechenhIccCancCoreReadPairSwitches(tTovixAlgCoreSpeechenhIccCancCore* ps,
                                                     const tTovixAlgCoreModuleType* psType,
                                                     const tTovixAlgCoreConfig* psConfig);
// The allocation part of a canceller's init: its length arrays
// (ppcLengthArrays), the lengths (as SetLengths; the partition tables are
// given by the addresses of their fields, null when S is 1), the per-pair
// switches, every array of psType's list that is not managed, the step-size
// tables ppcStepArrays (only with bEnabledStepsizeControl), the coupling
// factors.  0, or 1 on failure.
struct tTovixAlgCoreSpeechenhIccCancArrays
{
    const char* const* ppcLengthArrays;
    int iNumLengthArrays;
    const char* const* ppcStepArrays;
    int iNumStepArrays;
    T_INT iSubsampling;
    T_INT*** pppiPartitions;
    T_INT** ppiMaxPartitions;
    T_INT* piMaxPartitionsAll;
};
int TovixAlgCoreSpeechenhIccCancCoreAllocate(tTovixAlgCoreSpeechenhIccCancCore* ps,
                                             const tTovixAlgCoreModuleType* psType, const char* pcName,
                                             const tTovixAlgCoreConfig* psConfig,
                                             const tTovixAlgCoreSpeechenhIccCancArrays* psArrays);
// The standard coupling factors when enabled.  0, or 1 on failure.
int TovixAlgCoreSpeechenhIccCancCoreInitCouplfac(tTovixAlgCoreSpeechenhIccCancCore* ps,
                                                 const tTovixAlgCoreConfig* psConfig);
// A noise estimator of iChannels channels configured from the FCNoise keys;
// null on failure.
tTovixAlgCoreCommonNoiseestBasic* TovixAlgCoreSpeechenhIccCancCoreNewNoiseest(tTovixAlgCoreSpeechenhIccCancCore* ps,
                                                                             T_INT iChannels);
tTovixAlgCoreCommonNoiseestBasicExtended* TovixAlgCoreSpeechenhIccCancCoreNewNoiseestErrMic(
    tTovixAlgCoreSpeechenhIccCancCore* ps);
// Frees the common children (all of them; the first failure is returned).
int TovixAlgCoreSpeechenhIccCancCoreFreeChildren(tTovixAlgCoreSpeechenhIccCancCore* ps);
// A canceller's free (null accepted: 0): its own children (pfFreeOwn, may
// be null), the common ones, its arrays and memory context (psType is the
// canceller's type).  The first failure, else the teardown's result.
int TovixAlgCoreSpeechenhIccCancCoreFree(const tTovixAlgCoreModuleType* psType,
                                         tTovixAlgCoreSpeechenhIccCancCore* ps,
                                         int (*pfFreeOwn)(tTovixAlgCoreSpeechenhIccCancCore* ps));
// Any thread: the next frame starts with the reset.
void TovixAlgCoreSpeechenhIccCancCoreRequestReset(tTovixAlgCoreSpeechenhIccCancCore* ps);

// ----------------------------------------------------------------- reset
// A reset runs ClearHistories, the canceller's own estimates (the random
// fill of the estimates comes between), ClearEstimates.

// Every history in ppppcHistories (n of them, [L][H][K], filled in turn per
// frame slot) to tiny noise, write indices to 0, filters (ppiPartitions
// rows each) to 1e-15, delays to the initial delay, norms to 0.
void TovixAlgCoreSpeechenhIccCancCoreClearHistories(tTovixAlgCoreSpeechenhIccCancCore* ps,
                                                    tTovixAlgCoreComplex*** const* ppppcHistories, int n,
                                                    T_INT** ppiPartitions);
// Error to tiny noise, coupling factors, smoothed magnitudes and the
// undistorted error to 0, ratios to 1, scratch, noise-injection counters.
void TovixAlgCoreSpeechenhIccCancCoreClearEstimates(tTovixAlgCoreSpeechenhIccCancCore* ps);
// Resets the common children that exist.  0 or the first error.
int TovixAlgCoreSpeechenhIccCancCoreResetChildren(tTovixAlgCoreSpeechenhIccCancCore* ps);

// ------------------------------------------------------------ processing

// Switches of one frame, each read once.  bCoupling and bStepsize as the
// feedback canceller needs them (the combined canceller narrows them).
typedef struct tTovixAlgCoreSpeechenhIccCancSwitches
{
    bool bConvolution;
    bool bAdaptation;
    bool bNoiseest;
    bool bDelay;
    bool bCoupling;
    bool bStepsize;
    bool bFixed;
    bool bDivergence;
    bool bSubtraction;
} tTovixAlgCoreSpeechenhIccCancSwitches;
tTovixAlgCoreSpeechenhIccCancSwitches TovixAlgCoreSpeechenhIccCancCoreReadSwitches(
    const tTovixAlgCoreSpeechenhIccCancCore* ps);

// Slot of loudspeaker l's history that path (m, l)'s delay estimate points
// to.
int TovixAlgCoreSpeechenhIccCancCoreDelayedSlot(const tTovixAlgCoreSpeechenhIccCancCore* ps, int m, int l);

// Divergence detection on ppfRatioErrToMic: flags and counters of the
// decorrelation noise, coefficient reset (ppiPartitions rows), error reset
// of ppcError with the extended estimator and, where given, of ppcError2
// with psErr2, coupling-factor correction.
void TovixAlgCoreSpeechenhIccCancCoreDivergence(tTovixAlgCoreSpeechenhIccCancCore* ps, tTovixAlgCoreComplex** ppcMic,
                                                T_BOOL* pbFlags, T_INT** ppiPartitions,
                                                tTovixAlgCoreComplex** ppcError, tTovixAlgCoreComplex** ppcError2,
                                                tTovixAlgCoreCommonNoiseestBasic* psErr2);

// One step of the phasor, renormalised when its magnitude leaves
// [0.95, 1.05].
void TovixAlgCoreSpeechenhIccCancCoreAdvancePhasor(tTovixAlgCoreSpeechenhIccCancCore* ps);

// ----------------------------------------------- operations on plain arrays

// The normalisation's collapse at the end of a syllable: the reference (or
// loudspeaker) power over a filter's partitions, the NLMS norm, falls within
// a few frames once the excitation has passed, while the smoothed magnitude
// on which the step size rests and the echo of the excitation that has left
// the filter fall slowly.  An update normalised by that small power throws a
// short filter off by many dB at every syllable end.  True where the norm
// lies below fRatio times the power that the smoothed magnitude stands for
// over the norm's fFrames frames, but at most over
// kTovixAlgCoreSpeechenhIccCancNormCollapseFrames of them (fSmoothedPower:
// the squared smoothed magnitude, summed over the signals the norm sums);
// the cancellers then hold the step size at 0 for that frame.  The collapse
// is that of the last few frames: over all the partitions of a filter much
// longer than that, a history still holding the pause before a syllable
// would hold the adaptation at every onset (a 1 s filter cancelled 3 dB
// less after 20 s).
constexpr T_FLOAT kTovixAlgCoreSpeechenhIccCancNormCollapseFrames = 8.0f;
inline T_FLOAT TovixAlgCoreSpeechenhIccCancNormCollapseSpan(T_FLOAT fFrames)
{
    return fFrames < kTovixAlgCoreSpeechenhIccCancNormCollapseFrames ? fFrames
                                                                     : kTovixAlgCoreSpeechenhIccCancNormCollapseFrames;
}
inline bool TovixAlgCoreSpeechenhIccCancNormCollapsed(T_FLOAT fNorm, T_FLOAT fSmoothedPower, T_FLOAT fFrames,
                                                      T_FLOAT fRatio)
{
    return fNorm < fRatio * TovixAlgCoreSpeechenhIccCancNormCollapseSpan(fFrames) * fSmoothedPower;
}

// iRows rows of K subbands to tiny noise (+-1e-10 in both parts), the same
// values from the same process-wide generator as TovixPalSet2DComplexToTinyNoise
// (random.h), which it leaves in the same state; sixteen steps of the
// generator are taken at once (AVX2 where the vector layer chose it).
void TovixAlgCoreSpeechenhIccCancTinyNoise(tTovixAlgCoreComplex** ppcRows, T_INT iRows, T_INT iNumSubbands);
// s[k] += a (|c[k]|1 + 1e-15 - s[k]).
void TovixAlgCoreSpeechenhIccCancSmoothMagnitude(const tTovixAlgCoreComplex* pcSource, T_FLOAT* pfState, T_FLOAT fA,
                                                 T_INT iNumSubbands);
// The delay search: per path and per searched subband the partition of the
// largest decayed coefficient, the delay smoothed towards S times it.
void TovixAlgCoreSpeechenhIccCancDelayEstimationSubsampled(T_FLOAT** ppfDelays, tTovixAlgCoreComplex**** ppppcFilters,
                                                           T_INT** ppiPartitions, T_INT* piSubbandIndex,
                                                           T_INT iSubbandsPerFrame, T_FLOAT fDecay, T_FLOAT fSmoothing,
                                                           T_INT iNumMics, T_INT iNumLsps, T_INT iNumSubbands,
                                                           T_INT iSubsampling);
// The delay search without subsampling.
void TovixAlgCoreSpeechenhIccCancDelayEstimation(T_FLOAT** ppfDelays, tTovixAlgCoreComplex**** ppppcFilters,
                                                 T_INT** ppiPartitions, T_INT* piSubbandIndex, T_INT iSubbandsPerFrame,
                                                 T_FLOAT fDecay, T_FLOAT fSmoothing, T_INT iNumMics, T_INT iNumLsps,
                                                 T_INT iNumSubbands);
// Step sizes of one component: U[m][k] = sum_l s[m][l][k] c[m][l][k],
// mu = (U / e)^2 limited to [0, fMax] (0/0 gives 0); with the fixed flag
// every step size is fFixed and U is 0.
void TovixAlgCoreSpeechenhIccCancStepsizeLimited(T_FLOAT** ppfStepSizes, T_FLOAT** ppfErrMag, T_FLOAT*** pppfLspMag,
                                                 T_FLOAT** ppfUndistortedError, T_FLOAT*** pppfCoupling,
                                                 T_INT iNumMics, T_INT iNumLsps, T_INT iNumSubbands, T_BOOL bFixed,
                                                 T_FLOAT fFixed, T_FLOAT fMax);
// Both components of the combined canceller at once (mu1 from pppfLspMag1,
// mu2 from pppfLspMag2, the same coupling factors and error): the bits of
// StepsizeLimited for the first, then for the second (U ends with the
// second's sums).
void TovixAlgCoreSpeechenhIccCancStepsizeLimitedPair(T_FLOAT** ppfStepSizes1, T_FLOAT** ppfStepSizes2,
                                                     T_FLOAT** ppfErrMag, T_FLOAT*** pppfLspMag1,
                                                     T_FLOAT*** pppfLspMag2, T_FLOAT** ppfUndistortedError,
                                                     T_FLOAT*** pppfCoupling, T_INT iNumMics, T_INT iNumLsps,
                                                     T_INT iNumSubbands, T_BOOL bFixed, T_FLOAT fFixed, T_FLOAT fMax);
// As above limited to [0, 1].
void TovixAlgCoreSpeechenhIccCancStepsize(T_FLOAT** ppfStepSizes, T_FLOAT** ppfErrMag, T_FLOAT*** pppfLspMag,
                                          T_FLOAT** ppfUndistortedError, T_FLOAT*** pppfCoupling, T_INT iNumMics,
                                          T_INT iNumLsps, T_INT iNumSubbands, T_BOOL bFixed, T_FLOAT fFixed);
// Step sizes per path: mu = (s c / e)^2 limited to [0, fMax].
void TovixAlgCoreSpeechenhIccCancStepsizePerPath(T_FLOAT*** pppfStepSizes, T_FLOAT** ppfErrMag, T_FLOAT*** pppfLspMag,
                                                 T_FLOAT*** pppfCoupling, T_INT iNumMics, T_INT iNumLsps,
                                                 T_INT iNumSubbands, T_BOOL bFixed, T_FLOAT fFixed, T_FLOAT fMax);
// NLMS update with a step size per path, optionally regularised by the
// error noise.
void TovixAlgCoreSpeechenhIccCancNlmsUpdatePerPath(
    tTovixAlgCoreComplex*** pppcHistory, tTovixAlgCoreComplex**** ppppcFilters, tTovixAlgCoreComplex** ppcError,
    T_FLOAT*** pppfStepSizes, T_INT iNumLsps, T_INT iNumMics, T_INT iNumSubbands, T_FLOAT*** pppfNorms,
    T_INT** ppiPartitions, const T_INT* piWriteIndex, const T_INT* piHistoryLengths, tTovixAlgCoreComplex* pcWork,
    T_FLOAT* pfWork, T_BOOL** ppbActive, T_INT iSubsampling, T_BOOL bRegularization, T_FLOAT fOverest,
    T_FLOAT** ppfNoise);
// The combined canceller's two updates in one walk over the filters (no
// subsampling): the update with pppcHistory and ppfStepSizes
// (TovixAlgCoreCommonNlmsUpdateFilters, stride 1), then the update with
// pppcHistory2 and ppfStepSizes2 on the filters the first left.  Each
// filter value is loaded once, gets the first product added, then the
// second, and is stored: the bits of the two updates in turn.  Both
// weightings divide by the same sum of the norms.  pcWork2 ends with the
// first weighting, pcWork with the second and pfWork with the second step
// sizes over the sum (as after the two updates, of the last microphone);
// pcRepeated [M][4 K] is scratch (every microphone's weighting parts, each
// repeated in both halves of a value, as the vector loop multiplies by
// them).
void TovixAlgCoreSpeechenhIccCancNlmsUpdatePair(
    tTovixAlgCoreComplex*** pppcHistory, tTovixAlgCoreComplex*** pppcHistory2, tTovixAlgCoreComplex**** ppppcFilters,
    tTovixAlgCoreComplex** ppcError, T_FLOAT** ppfStepSizes, T_FLOAT** ppfStepSizes2, T_INT iNumLsps,
    T_INT iNumMics, T_INT iNumSubbands, T_FLOAT*** pppfNorms, T_INT** ppiPartitions, const T_INT* piWriteIndex,
    const T_INT* piHistoryLengths, tTovixAlgCoreComplex* pcWork, tTovixAlgCoreComplex* pcWork2, T_FLOAT* pfWork,
    tTovixAlgCoreComplex* pcRepeated, T_BOOL** ppbActive);

#endif
