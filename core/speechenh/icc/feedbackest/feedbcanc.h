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
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/feedbackest/canccore.h"
#include "core/speechenh/icc/feedbackest/couplfactest.h"

// The common part (canccore.h) comes first; the fields below are this
// canceller's own.
typedef struct tTovixAlgCoreSpeechenhIccFeedbcanc : tTovixAlgCoreSpeechenhIccCancCore
{
    T_BOOL bStepsizeIndividual;
    T_INT iImpRespSubsamplingFactor;  // S
    T_FLOAT fImpRespSubsamplingFactorInv;
    T_INT iMaxImpRespLengthInFramesSubsampled;
    T_INT* piMaxImpRespLengthInFramesSubsampled;  // [L]
    T_INT** ppiImpRespLengthInFramesSubsampled;   // [M][L] P_ml
    T_BOOL bActiveOffsetDetStepsizeBoost;
    T_FLOAT fOffsetDetStepsizeBoost;  // power ratio
    tTovixAlgCoreComplex*** pppcLspOutUncorrBuffer;  // [L][H][K] Xu history
    T_FLOAT** ppfStepSizeMatrix;    // [M][K], only with bEnabledStepsizeControl
    T_FLOAT*** pppfStepSizeMatrix;  // [M][L][K], only with bEnabledStepsizeControl
    tTovixAlgCoreComplex** ppcFilteredSignal;        // [M][K]
    tTovixAlgCoreComplex** ppcFilteredSignalUncorr;  // [M][K]
    tTovixAlgCoreComplex** ppcCompensatedInternal;   // [M][K] E
    T_FLOAT** ppfSmoothedEstFeedbackComponent;       // [M][K]
    tTovixAlgCoreCommonNoiseestBasic* psNoiseestLspUncorr;
    tTovixAlgCoreCommonNoiseestBasic* psNoiseestErrUncorr;
    tTovixAlgCoreSpeechenhIccCouplfacTest* psCouplfacTest;
    // Step sizes of the common update in this frame, boosts applied (the
    // stored table stays as the control left it).  Only with
    // bEnabledStepsizeControl.
    T_FLOAT** ppfStepSizeFrame;  // [M][K]
    // The same for the per-path update: the stored table, held at 0 where a
    // pair's norm has collapsed (TovixAlgCoreSpeechenhIccCancNormCollapsed).
    // Only with bEnabledStepsizeControl.
    T_FLOAT*** pppfStepSizePairFrame;  // [M][L][K]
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

#endif
