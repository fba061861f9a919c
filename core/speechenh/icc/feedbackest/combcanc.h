#ifndef TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_COMBCANC_H
#define TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_COMBCANC_H
// ICC combined echo and feedback canceller: one set of loudspeaker-to-
// microphone filters (conjugated, one partition per frame) convolved with
// the history of the total loudspeaker signal X, adapted with its external
// component Xe (phone, music) and, when switched on, with its ICC component
// Xi, each with its own step sizes.  Around it the same blocks as the
// feedback canceller (feedbcanc.h): noise estimators, delay estimates,
// standard coupling factors, divergence detection; in addition voice
// activity on the microphones and on the external signals drives tracked
// error ratios (+0.5 dB/s, -10 dB/s) that bound the coupling factors.
//
// Notation as feedbcanc.h (no subsampling here).  Keys are the "FC" keys of
// the feedback canceller plus "FCVADThresh", read with an empty prefix.
//
// The running power of each loudspeaker's total history is kept on the
// first microphone row (float) and copied to the others; one loudspeaker at
// a time is summed exactly over one full pass through its history (from
// its slot 0 to its last slot) and replaces the running value, so rounding
// cannot accumulate.  A loudspeaker whose exact sum would start in the
// middle of its history waits for its next slot 0 (with unequal lengths a
// partial sum would understate the power).
//
// Threads: as the feedback canceller.  The boost of the external step sizes
// in decorrelation-noise subbands acts on a per-frame copy, limited to
// fMaxStepSize.  Process allocates, locks and logs nothing.
#include "core/common/noiseest_basic.h"
#include "core/common/noiseest_basic_extended.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"

typedef struct tTovixAlgCoreSpeechenhIccCombCanc
{
    T_INT iTempNormLspIndex;  // loudspeaker whose norm is being summed exactly; never reset
    T_INT iFftSize;           // N
    T_INT iNumSubbands;       // K
    T_FLOAT fSampleRate;
    T_INT iFrameshift;  // R
    T_INT iNumMics;     // M
    T_INT iNumLsps;     // L
    T_INT iNumRefs;     // stored only
    T_BOOL bEnabledConvolution;
    T_BOOL bEnabledAdaptation;
    T_BOOL bEnabledDelayEstimation;
    T_BOOL bEnabledStepsizeControl;
    T_BOOL bEnabledStepsizeComp;
    T_BOOL bEnabledCouplingFactors;
    T_BOOL bEnabledCouplingFactorsTest;  // only in the start-up check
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
    T_BOOL bActiveRegularization;  // stored only
    T_FLOAT fFixedStepSize;
    T_FLOAT fMaxStepSize;
    T_FLOAT fOverestRegularization;  // linear, stored only
    T_FLOAT fCouplFacIncFactor;      // +0.5 dB/s per frame
    T_FLOAT fCouplFacDecFactor;      // -10 dB/s per frame
    T_FLOAT fVADThresh;              // linear
    T_FLOAT fVADThreshIndB;
    T_INT iMaxImpRespLengthInFrames;
    T_INT* piMaxImpRespLengthInFrames;         // [L] H_l
    T_FLOAT** ppfImpRespLengthInMilliSeconds;  // [M][L]
    T_INT** ppiImpRespLengthInFrames;          // [M][L] partitions of each pair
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
    T_INT iDivDetDecorrNoiseInjSbbExtension;
    T_INT* piDecorrNoiseInjCounter;  // [K]
    T_FLOAT fDivDetStepsizeBoost;    // power ratio
    T_FLOAT fCouplFacSmoothRatioErrMicIndBperSecond;
    T_FLOAT fSmoothingConstRatioErrMic;  // computed, not used
    tTovixAlgCoreComplex cDivDetPhasecorr;
    tTovixAlgCoreComplex cDivDetPhasecorrStep;
    T_FLOAT fDivDetResetIrOverest;
    T_INT iDivDetResetIrMode;  // 0 zero, 1 copy the lower subband, 2 copy and rotate
    T_BOOL bActiveIccAdaptation;       // adapt with the ICC component (0 at init)
    T_BOOL bActiveExternalAdaptation;  // adapt with the external component (1 at init)
    T_BOOL bReset;  // reset request, taken by the next frame (atomic exchange)
    T_FLOAT* pfTempNorm;  // [K] exact norm being summed for iTempNormLspIndex
    tTovixAlgCoreComplex*** pppcIccLspOutBuffer;       // [L][H][K] Xi history
    tTovixAlgCoreComplex*** pppcExternalLspOutBuffer;  // [L][H][K] Xe history
    tTovixAlgCoreComplex*** pppcLspOutBuffer;          // [L][H][K] X history
    tTovixAlgCoreComplex**** ppppcEstimatedFrequencyResponse;  // [M][L][P][K], conjugated
    T_FLOAT** ppfStepSizeMatrixExternal;  // [M][K], only with bEnabledStepsizeControl
    T_FLOAT** pppfStepSizeMatrixIcc;      // [M][K], only with bEnabledStepsizeControl
    tTovixAlgCoreComplex*** ppcFilteredSignalUncorr;  // [M][L][K] estimate of every pair
    tTovixAlgCoreComplex** ppcFilteredSignalPerMIc;   // [M][K]
    tTovixAlgCoreComplex** ppcCompensatedUncorr;      // [M][K] E, error and output
    T_FLOAT*** pppfSignalNorm;                        // [M][L][K]
    T_FLOAT*** pppfCouplingFactors;                   // [M][L][K]
    T_FLOAT*** pppfCouplingFactorsLspErr;             // [M][L][K]
    T_FLOAT*** pppfCouplingfactorsEstEchoErr;         // [M][L][K]
    T_FLOAT** ppfEstimatedDelayOfLspOutSignal;        // [M][L] frames
    T_INT** ppiVADActive;                             // [M][K]
    T_INT** ppiVADActivePhone;                        // [L][K]
    T_FLOAT*** pppfSmoothedDelayedLspOut;             // [M][L][K]
    T_FLOAT*** pppfSmoothedDelayedIccLspOut;          // [M][L][K]
    T_FLOAT*** pppfSmoothedDelayedExternalLspOut;     // [M][L][K]
    T_FLOAT*** pppfSmoothedEstEcho;                   // [M][L][K]
    T_FLOAT** ppfUndistortedErrorSignal;              // [M][K]
    T_FLOAT** ppfRatioErrToMic;                       // [M][K]
    T_FLOAT** ppfRatioErrToMicSmoothed;               // [M][K]
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonNoiseestBasicExtended* psNoiseestErrMic;
    tTovixAlgCoreCommonNoiseestBasic* psNoiseestLsp;
    tTovixAlgCoreSpeechenhIccCouplfac* psCouplfac;
    // External step sizes of this frame with the noise-injection boost
    // (the stored table stays as the control left it).  Only with
    // bEnabledStepsizeControl.
    T_FLOAT** ppfStepSizeFrameExternal;  // [M][K]
    // Frames summed into pfTempNorm since iTempNormLspIndex's last slot 0.
    T_INT iTempNormFrames;
} tTovixAlgCoreSpeechenhIccCombCanc;

// Key "CombCanc", long name "combined_cancellation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccCombCancGetType();

// Null on failure (sizes below 1 with a level-3 message, allocation or a
// child).  pppppcFilters (may be null) receives the filters.
tTovixAlgCoreSpeechenhIccCombCanc* TovixAlgCoreSpeechenhIccCombCancInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreComplex***** pppppcFilters, T_INT iFftSize,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumMics, T_INT iNumLsps, T_INT iNumRefs);
// One frame: Y [M][K], X, Xe, Xi [L][K] in, out [M][K], decorrelation-noise
// flags [K] read and written.
void TovixAlgCoreSpeechenhIccCombCancProcess(tTovixAlgCoreSpeechenhIccCombCanc* ps, tTovixAlgCoreComplex** ppcMic,
                                             tTovixAlgCoreComplex** ppcLsp, tTovixAlgCoreComplex** ppcLspExternal,
                                             tTovixAlgCoreComplex** ppcLspIcc, tTovixAlgCoreComplex** ppcOut,
                                             T_BOOL* pbDecorrNoiseInjection);
// With bReset clear (a reset from outside the frame) it also resets the
// noise and coupling-factor estimators; it clears bReset.  0 or a child's
// error.  Not concurrently with Process.
int TovixAlgCoreSpeechenhIccCombCancReset(tTovixAlgCoreSpeechenhIccCombCanc* ps);
// Any thread: the next frame starts with the reset.
void TovixAlgCoreSpeechenhIccCombCancRequestReset(tTovixAlgCoreSpeechenhIccCombCanc* ps);
int TovixAlgCoreSpeechenhIccCombCancFree(tTovixAlgCoreSpeechenhIccCombCanc* ps);

// Step sizes of one component: U[m][k] = sum_l s[m][l][k] c[m][l][k],
// mu = (U / e)^2 limited to [0, fMax] (0/0 gives 0); with the fixed flag
// every step size is fFixed and U is 0.
void TovixAlgCoreSpeechenhIccCancStepsizeLimited(T_FLOAT** ppfStepSizes, T_FLOAT** ppfErrMag, T_FLOAT*** pppfLspMag,
                                                 T_FLOAT** ppfUndistortedError, T_FLOAT*** pppfCoupling,
                                                 T_INT iNumMics, T_INT iNumLsps, T_INT iNumSubbands, T_BOOL bFixed,
                                                 T_FLOAT fFixed, T_FLOAT fMax);
// The delay search of the feedback canceller without subsampling.
void TovixAlgCoreSpeechenhIccCancDelayEstimation(T_FLOAT** ppfDelays, tTovixAlgCoreComplex**** ppppcFilters,
                                                 T_INT** ppiPartitions, T_INT* piSubbandIndex, T_INT iSubbandsPerFrame,
                                                 T_FLOAT fDecay, T_FLOAT fSmoothing, T_INT iNumMics, T_INT iNumLsps,
                                                 T_INT iNumSubbands);

#endif
