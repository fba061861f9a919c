#ifndef TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_H
#define TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_H
// ICC feedback canceller: per microphone and loudspeaker a partitioned
// subband filter (stored conjugated, one partition of K coefficients per S
// frames of delay) over the loudspeaker history.  The estimate from the
// uncorrelated loudspeaker component Xu drives an NLMS adaptation (common:
// one step size per microphone and subband; individual: per path with
// optional noise regularisation); the estimate from the full loudspeaker
// signal X with the updated filters is subtracted.  Around it: four noise
// estimators, a delay estimate per path, coupling factors (couplfac.h or
// couplfactest.h), step sizes from them, and a divergence detector on the
// error-to-microphone ratio that can reset coefficients and error estimates,
// lower coupling factors and ask the loudspeaker side for decorrelation
// noise in flagged subbands.
//
// Notation: M microphones, L loudspeakers, K subbands, R frameshift, fs
// sample rate, S subsampling factor, H_l history length of loudspeaker l
// (frames), P_ml partitions of pair (m, l).  Pair tables are [m][l].  Keys
// are read with an empty prefix ("FC..."); levels configured in dB are held
// linear after init (10^(x/20); the step-size boost as the power 10^(x/10)),
// "FCDivDetDecorrNoiseInjDur" in ms is held in frames.
//
// Settings are checked at init, each repair with a level-2 warning: pair
// lengths at least one frame (at most 10 s), S >= 1, the initial delay in
// frames within 0 .. H_l - 1 (the delay estimates are in frames whatever S
// is, so the initial delay is converted with the frame duration R/fs).
// Every delay read while processing is limited to the history as well.
//
// Threads: the GUI writes scalar switches and parameters (TovixAlgCoreFieldStore)
// and the per-pair switches; each is read once per frame.  A reset request
// sets bReset (TovixAlgCoreSpeechenhIccFeedbcancRequestReset); the next frame
// takes it with an atomic exchange and runs the reset first, keeping the
// noise and coupling-factor estimators' state.  Process allocates, locks
// and logs nothing.
//
// The step-size boosts of noise injection and offset detection act on a
// per-frame copy of the common step sizes, limited to fMaxStepSize, so that
// they never compound from frame to frame.  The running norms are kept in
// double and summed afresh from the history each time a loudspeaker's write
// index wraps, so rounding cannot accumulate.
#include "core/common/noiseest_basic.h"
#include "core/common/noiseest_basic_extended.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"
#include "core/speechenh/icc/feedbackest/couplfactest.h"

typedef struct tTovixAlgCoreSpeechenhIccFeedbcanc
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;      // N
    T_INT iNumSubbands;  // K
    T_FLOAT fSampleRate;
    T_INT iFrameshift;   // R
    T_INT iNumMics;      // M
    T_INT iNumLsps;      // L
    T_BOOL bStepsizeIndividual;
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
    T_INT iImpRespSubsamplingFactor;  // S
    T_FLOAT fImpRespSubsamplingFactorInv;
    T_INT iMaxImpRespLengthInFrames;
    T_INT iMaxImpRespLengthInFramesSubsampled;
    T_INT* piMaxImpRespLengthInFrames;            // [L] H_l
    T_INT* piMaxImpRespLengthInFramesSubsampled;  // [L]
    T_FLOAT** ppfImpRespLengthInMilliSeconds;     // [M][L]
    T_INT** ppiImpRespLengthInFrames;             // [M][L]
    T_INT** ppiImpRespLengthInFramesSubsampled;   // [M][L] P_ml
    T_INT* piSignalMatrixTimeFrameIndex;          // [L] w_l
    tTovixAlgCoreComplex* pcNlmsSubbandFactor;    // [K] scratch
    T_FLOAT* pfNormInverse;                       // [K] scratch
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
    T_FLOAT fDivDetThreshold;  // linear
    T_INT iDivDetResetErrorMode;  // 0 zero, 1 overestimate the error, 2 from the microphone
    T_FLOAT fDivDetResetErrorOverest;  // linear
    T_FLOAT fDivDetCfCorrectionStep;   // linear
    T_INT iDivDetDecorrNoiseInjDur;    // frames
    T_INT iDivDetDecorrNoiseInjSbbExtension;
    T_INT* piDecorrNoiseInjCounter;  // [K]
    T_FLOAT fDivDetStepsizeBoost;    // power ratio
    T_FLOAT fCouplFacSmoothRatioErrMicIndBperSecond;
    T_FLOAT fSmoothingConstRatioErrMic;
    tTovixAlgCoreComplex cDivDetPhasecorr;
    tTovixAlgCoreComplex cDivDetPhasecorrStep;
    T_FLOAT fDivDetResetIrOverest;
    T_INT iDivDetResetIrMode;  // 0 zero, 1 copy the lower subband, 2 copy and rotate
    T_BOOL bActiveOffsetDetStepsizeBoost;
    T_FLOAT fOffsetDetStepsizeBoost;  // power ratio
    T_BOOL bReset;  // reset request, taken by the next frame (atomic exchange)
    tTovixAlgCoreComplex*** pppcLspOutBuffer;        // [L][H][K] X history
    tTovixAlgCoreComplex*** pppcLspOutUncorrBuffer;  // [L][H][K] Xu history
    tTovixAlgCoreComplex**** ppppcEstimatedFrequencyResponse;  // [M][L][P][K], conjugated
    T_FLOAT** ppfStepSizeMatrix;    // [M][K], only with bEnabledStepsizeControl
    T_FLOAT*** pppfStepSizeMatrix;  // [M][L][K], only with bEnabledStepsizeControl
    tTovixAlgCoreComplex** ppcFilteredSignal;        // [M][K]
    tTovixAlgCoreComplex** ppcFilteredSignalUncorr;  // [M][K]
    tTovixAlgCoreComplex** ppcCompensatedInternal;   // [M][K] E
    tTovixAlgCoreComplex** ppcCompensatedUncorr;     // [M][K] Eu
    T_FLOAT*** pppfSignalNorm;           // [M][L][K]
    T_FLOAT*** pppfCouplingFactors;      // [M][L][K]
    T_FLOAT** ppfEstimatedDelayOfLspOutSignal;  // [M][L] frames
    T_FLOAT*** pppfSmoothedDelayedLspOut;       // [M][L][K]
    T_FLOAT** ppfSmoothedEstFeedbackComponent;  // [M][K]
    T_FLOAT** ppfUndistortedErrorSignal;        // [M][K]
    T_FLOAT** ppfRatioErrToMic;                 // [M][K]
    T_FLOAT** ppfRatioErrToMicSmoothed;         // [M][K]
    tTovixAlgCoreCommonNoiseestBasic* psNoiseestLsp;
    tTovixAlgCoreCommonNoiseestBasic* psNoiseestLspUncorr;
    tTovixAlgCoreCommonNoiseestBasicExtended* psNoiseestErrMic;
    tTovixAlgCoreCommonNoiseestBasic* psNoiseestErrUncorr;
    tTovixAlgCoreSpeechenhIccCouplfac* psCouplfac;
    tTovixAlgCoreSpeechenhIccCouplfacTest* psCouplfacTest;
    // Step sizes of the common update in this frame, boosts applied (the
    // stored table stays as the control left it).  Only with
    // bEnabledStepsizeControl.
    T_FLOAT** ppfStepSizeFrame;  // [M][K]
    // The running power of each loudspeaker's uncorrelated history (divided
    // by S), kept in double: after a loud-to-quiet step of 60 dB a float sum
    // would keep a rounding residue of the loud frames as large as the quiet
    // power itself.  pppfSignalNorm holds it rounded, for every microphone.
    double** ppdSignalNormSum;  // [L][K]
} tTovixAlgCoreSpeechenhIccFeedbcanc;

// Key "Feedbcanc", long name "Feedback cancellation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccFeedbcancGetType();

// Null on failure (sizes below 1 with a level-3 message, allocation or a
// child).  The out-parameters (may be null) receive the filters and the
// partition counts.
tTovixAlgCoreSpeechenhIccFeedbcanc* TovixAlgCoreSpeechenhIccFeedbcancInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreComplex***** pppppcFilters, T_INT*** pppiPartitions,
    T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumMics, T_INT iNumLsps);
// One frame: ppcMic Y [M][K], ppcLsp X [L][K], ppcLspUncorr Xu [L][K] in,
// ppcOut [M][K] out, pbDecorrNoiseInjection [K] read and written.
void TovixAlgCoreSpeechenhIccFeedbcancProcess(tTovixAlgCoreSpeechenhIccFeedbcanc* ps, tTovixAlgCoreComplex** ppcMic,
                                              tTovixAlgCoreComplex** ppcLsp, tTovixAlgCoreComplex** ppcLspUncorr,
                                              tTovixAlgCoreComplex** ppcOut, T_BOOL* pbDecorrNoiseInjection);
// The reset.  With bReset clear (a reset from outside the frame) it also
// resets the noise and coupling-factor estimators; it clears bReset.  0 or
// the first error of a child's reset.  Not concurrently with Process.
int TovixAlgCoreSpeechenhIccClearCancellerState(tTovixAlgCoreSpeechenhIccFeedbcanc* ps);
// Any thread: the next frame starts with the reset.
void TovixAlgCoreSpeechenhIccFeedbcancRequestReset(tTovixAlgCoreSpeechenhIccFeedbcanc* ps);
int TovixAlgCoreSpeechenhIccFeedbcancFree(tTovixAlgCoreSpeechenhIccFeedbcanc* ps);

// Operations on plain arrays (shared with the combined canceller).
// s[k] += a (|c[k]|1 + 1e-15 - s[k]).
void TovixAlgCoreSpeechenhIccCancSmoothMagnitude(const tTovixAlgCoreComplex* pcSource, T_FLOAT* pfState, T_FLOAT fA,
                                                 T_INT iNumSubbands);
void TovixAlgCoreSpeechenhIccCancDelayEstimationSubsampled(T_FLOAT** ppfDelays, tTovixAlgCoreComplex**** ppppcFilters,
                                                           T_INT** ppiPartitions, T_INT* piSubbandIndex,
                                                           T_INT iSubbandsPerFrame, T_FLOAT fDecay, T_FLOAT fSmoothing,
                                                           T_INT iNumMics, T_INT iNumLsps, T_INT iNumSubbands,
                                                           T_INT iSubsampling);
void TovixAlgCoreSpeechenhIccCancStepsize(T_FLOAT** ppfStepSizes, T_FLOAT** ppfErrMag, T_FLOAT*** pppfLspMag,
                                          T_FLOAT** ppfUndistortedError, T_FLOAT*** pppfCoupling, T_INT iNumMics,
                                          T_INT iNumLsps, T_INT iNumSubbands, T_BOOL bFixed, T_FLOAT fFixed);
void TovixAlgCoreSpeechenhIccCancStepsizePerPath(T_FLOAT*** pppfStepSizes, T_FLOAT** ppfErrMag, T_FLOAT*** pppfLspMag,
                                                 T_FLOAT*** pppfCoupling, T_INT iNumMics, T_INT iNumLsps,
                                                 T_INT iNumSubbands, T_BOOL bFixed, T_FLOAT fFixed, T_FLOAT fMax);
void TovixAlgCoreSpeechenhIccCancNlmsUpdatePerPath(
    tTovixAlgCoreComplex*** pppcHistory, tTovixAlgCoreComplex**** ppppcFilters, tTovixAlgCoreComplex** ppcError,
    T_FLOAT*** pppfStepSizes, T_INT iNumLsps, T_INT iNumMics, T_INT iNumSubbands, T_FLOAT*** pppfNorms,
    T_INT** ppiPartitions, const T_INT* piWriteIndex, const T_INT* piHistoryLengths, tTovixAlgCoreComplex* pcWork,
    T_FLOAT* pfWork, T_BOOL** ppbActive, T_INT iSubsampling, T_BOOL bRegularization, T_FLOAT fOverest,
    T_FLOAT** ppfNoise);

#endif
