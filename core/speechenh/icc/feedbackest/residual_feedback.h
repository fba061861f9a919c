#ifndef TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_RESIDUAL_FEEDBACK_H
#define TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_RESIDUAL_FEEDBACK_H
// Residual feedback estimation: for every ICC microphone and subband, the
// magnitude of the loudspeaker feedback still present after cancellation.
//
// Each loudspeaker-to-microphone path is a first-order recursion per subband:
//   state = state * D + c * |X_l(n - p)|      (|.| is |re| + |im|)
// with a pre-delay p (frames), a coupling factor c (linear amplitude) and a
// decay constant D (per-frame amplitude factor, D = 10^(-3000 F / (T60 fs)),
// T60 in ms).  The microphone estimate is the sum over the loudspeakers.
//
// Fixed parameters come from the feedback-path files
// "parameters/residual_feedback_lsp<l>_mic<m>.par" (keys "PreDelay" in ms,
// "CouplingFactor<k>" in dB, "ReverberationTime<k>" in ms).  Adaptive ones
// are estimated from the feedback canceller's subband responses (peak search
// for the pre-delay, a line fit to the log magnitude for coupling and decay),
// a block of U subbands per frame and path.  The applied parameters mix both.
//
// Tables are [loudspeaker][microphone][subband].  Every decay constant the
// module applies stays below 1 (a T60 is held at one frame at least) and
// every applied pre-delay indexes inside the loudspeaker's history.
//
// Threads: the GUI stores scalar settings (TovixAlgCoreFieldStore; each is
// read once per frame).  Changes of whole tables (fixed T60 and pre-delay
// corrections, the number of line-fitting points with its pseudo-inverse,
// copying fixed into adaptive parameters) are posted to the module's
// mailbox and carried out at the start of the next frame.
//
// Process allocates, locks and logs nothing.
#include "core/runtime/command_mailbox.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/feedbackest/feedbackest_head.h"

typedef struct tTovixAlgCoreSpeechenhIccResidualFeedback : tTovixAlgCoreSpeechenhIccFeedbackestHead
{
    T_INT** ppiPredelay;                    // [L][M] applied, frames
    T_INT** ppiPredelayFixed;               // [L][M] (estimation only)
    T_FLOAT** ppfPredelayAdapt;             // [L][M] frames (estimation only)
    T_FLOAT*** pppfCouplingFactor;          // [L][M][K] applied, linear
    T_FLOAT*** pppfCouplingFactorFixed;     // (estimation only)
    T_FLOAT*** pppfCouplingFactorAdapt;     // (estimation only)
    T_FLOAT*** pppfDecayConstant;           // [L][M][K] applied, per frame
    T_FLOAT*** pppfDecayConstantFixed;      // (estimation only)
    T_FLOAT*** pppfDecayConstantAdapt;      // (estimation only)
    T_INT* piMaxPreDelayPerLsp;             // [L] history length H_l (largest initial pre-delay + 1)
    T_INT* piCurBuffer;                     // [L] write row of the history
    T_FLOAT fOverestFixedPredelayAdditive;  // ms, <= 0
    T_FLOAT fOverestFixedT60Additive;       // ms
    T_FLOAT fOverestFixedT60Multiplicative;
    T_FLOAT fOverestAdaptPredelayAdditive;  // ms, <= 0
    T_FLOAT fOverestAdaptPredelayAdditiveFrames;  // the same in subsampled frames
    T_FLOAT fOverestAdaptT60Additive;       // ms
    T_FLOAT fOverestAdaptT60Multiplicative;
    T_FLOAT fMixweightFixedPredelay;        // 0..1
    T_FLOAT fMixweightAdaptPredelay;
    T_FLOAT fMixweightFixedCouplingfactor;
    T_FLOAT fMixweightAdaptCouplingfactor;
    T_FLOAT fMixweightFixedDecayconstant;
    T_FLOAT fMixweightAdaptDecayconstant;
    T_INT iImpRespSubsamplingFactor;        // S
    T_BOOL bEnabledParameterEstimation;     // fixed after init
    T_BOOL bActiveParameterEstimation;
    T_INT iNumUpdatedSubbandsPerFrameAndIr;  // U
    T_INT iCurSubband;
    T_FLOAT fSmoothConstantFrequency;       // derived from the setting below
    T_FLOAT fAdaptiveParameterIncrease;     // factor per update
    T_FLOAT fAdaptiveParameterDecrease;     // factor per update
    T_FLOAT fMaxDifferenceToFixedCouplingFactors;  // A, linear (the file: dB)
    T_INT iPeakSearchRange;                 // subsampled frames
    T_INT iNumLineFittingPointsMax;
    T_INT iNumLineFittingPoints;            // P
    T_FLOAT** ppfPinvObservationMatrix;     // [2][Pmax] (estimation only)
    T_FLOAT* pfParamsDbDomain;              // [2] intercept, slope (log10 magnitude)
    T_FLOAT*** pppfFeedbackEstPerIrSpec;    // [L][M][K] model states
    T_FLOAT*** pppfLspPsdBuffer;            // [L][iMaxHistory][K]; loudspeaker l uses its first H_l rows
    const tTovixAlgCoreComplex* const* const* const* ppppcFeedbackEstimatedFrequencyResponse;  // [M][L][n][K], canceller's
    const T_INT* const* ppiFeedbackImpRespLengthInFramesSubsampled;  // [M][L] n, canceller's
    T_FLOAT**** ppppfSmoothedFrequencyResponse;  // [M][L][iMaxImpRespLength][K] (estimation only)
    T_FLOAT* pfSubbandIr;                   // [Pmax] (estimation only)
    // Settings as the file gives them (the fields above hold the derived forms).
    T_FLOAT fSmoothConstantFrequencySetting;       // "ResFeedbSmoothConstantFrequency"
    T_FLOAT fPeakSearchRangeInMs;                  // "ResFeedbPeakSearchRange"
    T_FLOAT fAdaptiveParameterIncreaseIndBperSecond;
    T_FLOAT fAdaptiveParameterDecreaseIndBperSecond;
    // Sizes of the history and smoothed-response tables.
    T_INT iMaxHistory;
    T_INT iMaxImpRespLength;
    // Table changes from other threads, run at the start of a frame.
    tTovixAlgCoreCommandMailbox sCommands;
} tTovixAlgCoreSpeechenhIccResidualFeedback;

// Key "Feedb", long name "Residual feedback estimation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccResidualFeedbackGetType();

// pppcResponses / ppiLengths: the feedback canceller's estimated responses
// [M][L][n][K] and their lengths n [M][L], or null (no adaptive estimation).
// iNumLspsUnused is not used.  Null on bad sizes (level-3 message) or when
// an allocation fails.
tTovixAlgCoreSpeechenhIccResidualFeedback* TovixAlgCoreSpeechenhIccResidualFeedbackInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreComplex* const* const* const* pppcResponses,
    const T_INT* const* ppiLengths, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumLspsUnused, T_INT iNumMics, T_INT iNumLsps);
// ppcLspSpec [L][K] loudspeaker spectra; ppfEstimate [M][K] out.
void TovixAlgCoreSpeechenhIccResidualFeedbackProcess(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                     const tTovixAlgCoreComplex* const* ppcLspSpec,
                                                     T_FLOAT** ppfEstimate);
int TovixAlgCoreSpeechenhIccResidualFeedbackReset(tTovixAlgCoreSpeechenhIccResidualFeedback* ps);
int TovixAlgCoreSpeechenhIccResidualFeedbackFree(tTovixAlgCoreSpeechenhIccResidualFeedback* ps);

// Table changes, posted by any thread but the processing one and carried
// out at the start of the next frame (each returns 0, or the mailbox's
// refusal with nothing posted); the Apply forms act at once, for the
// processing side or for the owner while no processing runs.  A correction
// or point count still waiting is replaced by a newer one of its kind; a
// reset keeps its place between them.
//
// New fixed T60 corrections a (ms) and m: every fixed decay constant (the
// applied ones without estimation) gets the T60 m T0 + a of its file's T0,
// as init would give it with these corrections (the stored corrections
// a0, m0 are undone first: T = (m / m0) (T - a0) + a); the stored
// corrections then take the new values.
int TovixAlgCoreSpeechenhIccResidualFeedbackPostFixedT60(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                         T_FLOAT fAdditive, T_FLOAT fMultiplicative);
void TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedT60(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                           T_FLOAT fAdditive, T_FLOAT fMultiplicative);
// New fixed pre-delay correction (ms, <= 0) with the duration of one
// pre-delay step (ms): every fixed pre-delay (the applied ones without
// estimation) moves by round(new / step) - round(stored / step) steps, held
// to 0 .. H_l - 1 of its loudspeaker's history; the stored correction takes
// the new value.
int TovixAlgCoreSpeechenhIccResidualFeedbackPostFixedPredelay(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                              T_FLOAT fCorrectionMs, T_FLOAT fStepMs);
void TovixAlgCoreSpeechenhIccResidualFeedbackApplyFixedPredelay(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                                T_FLOAT fCorrectionMs, T_FLOAT fStepMs);
// Number of line-fitting points (with estimation, 2 .. iNumLineFittingPointsMax;
// other counts change nothing), the pseudo-inverse filled again.
int TovixAlgCoreSpeechenhIccResidualFeedbackPostLineFitPoints(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                              T_INT iNumPoints);
void TovixAlgCoreSpeechenhIccResidualFeedbackApplyLineFitPoints(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                                T_INT iNumPoints);
// Copies fixed into adaptive parameters (with estimation): bit 0 the
// pre-delays, bit 1 the coupling factors, bit 2 the decay constants.
enum
{
    TOVIX_RESFEEDB_RESET_PREDELAY = 1,
    TOVIX_RESFEEDB_RESET_COUPLFAC = 2,
    TOVIX_RESFEEDB_RESET_DECAY = 4
};
int TovixAlgCoreSpeechenhIccResidualFeedbackPostResetAdaptive(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                              T_INT iWhich);
void TovixAlgCoreSpeechenhIccResidualFeedbackApplyResetAdaptive(tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                                                                T_INT iWhich);
// Runs the waiting changes now (the owner, while no processing runs); how many.
int TovixAlgCoreSpeechenhIccResidualFeedbackRunCommands(tTovixAlgCoreSpeechenhIccResidualFeedback* ps);

// 1 - 10^(x / -10000 * fs / iFftSize).
T_FLOAT TovixAlgCoreSpeechenhIccResidualFeedbackSettingToSmoothing(T_FLOAT fSetting, T_FLOAT fSampleRate,
                                                                    T_INT iFftSize);
// log10(1 - a) * (-10000 * iFftSize / fs), the inverse.
T_FLOAT TovixAlgCoreSpeechenhIccResidualFeedbackSmoothingToSetting(T_FLOAT fSmoothing, T_FLOAT fSampleRate,
                                                                    T_INT iFftSize);
// D with its T60 replaced by m * T60 + a (ms); D itself when a = 0 and m = 1.
// The corrected T60 is held at one frame at least, so the result stays
// below 1 (pbClamped, when given, tells whether that hold acted).
T_FLOAT TovixAlgCoreSpeechenhIccResidualFeedbackOverestimateDecay(T_FLOAT fDecay, T_INT iFrameshift,
                                                                   T_FLOAT fSampleRate, T_FLOAT fAdditive,
                                                                   T_FLOAT fMultiplicative,
                                                                   T_BOOL* pbClamped = nullptr);
// Whether 10^x, taken as exp2(x * log2(10)) in single precision, exceeds
// fLimit: the same outcome as computing the power, mostly without it.
bool TovixAlgCoreSpeechenhIccResidualFeedbackPow10Exceeds(T_FLOAT x, T_FLOAT fLimit);
// Pseudo-inverse of the rows [1, i], i = 0..P-1: fills columns 0..P-1 of
// ppfMatrix [2][>= P] (row 0 intercept, row 1 slope).  P >= 2.
void TovixAlgCoreSpeechenhIccResidualFeedbackPinvObservationMatrix(T_FLOAT** ppfMatrix, T_INT iNumPoints);
// Fits a line to log10 of ppfSmoothed [n][K] in subband k from frame
// iStartFrame on (P points; beyond n the previous point repeats, a start at
// or beyond n uses the last frame).  Magnitudes are floored at 1e-15 before
// the logarithm.  pfResult[0] intercept, pfResult[1] slope per frame.
void TovixAlgCoreSpeechenhIccResidualFeedbackLineFit(const T_FLOAT* const* ppfSmoothed, T_FLOAT* pfData,
                                                     const T_FLOAT* const* ppfPinv, T_FLOAT* pfResult,
                                                     T_INT iStartFrame, T_INT iLength, T_INT iNumPoints,
                                                     T_INT iSubband);

#endif
