#ifndef TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_H
#define TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_H
// ICC feedback estimation: the container of everything that removes
// loudspeaker and reference signals from the ICC microphones.  Up to six
// children, each behind an enable switch read at init: a signal selection
// mapping the R reference channels onto three per-loudspeaker signals
// ("Reference signals", "Phone reference signals", "ICC reference
// signals"), the echo canceller, the feedback canceller, the combined
// canceller (run only while neither of the other two is enabled), the
// residual echo and the residual feedback estimation.  The two cancellers
// run in the order of bProcessEchoCancellationFirst, the second on the
// first one's output; a child that does not run is replaced by a copy or by
// zeros, so every output is defined in every frame.
//
// Keys (empty prefix): "EnabledFeedbackEstSigSel", "EnabledEchoCancellation",
// "EnabledFeedbackCancellation", "EnabledCombinedCancellation",
// "EnabledFeedbackResidualEstimation", "EnabledEchoResidualEstimation",
// "ProcessEchoCancellationFirst"; after each child is created its activity
// ("ActiveFeedbackestEchoCancellation", "ActiveFeedbackestFeedbackCancellation",
// "ActiveFeedbackestCombinedCancellation", "ActiveResidualEstimationEcho",
// "ActiveResidualEstimationFeedback").  The selection reads its own keys
// behind "FeedbackestSigSel".
//
// Threads: processing thread only; the tabs write the children's activity
// switches and bProcessEchoCancellationFirst, each read once per frame.
#include "core/common/sigsel.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/feedbackest/residual_echo.h"
#include "core/speechenh/icc/feedbackest/residual_feedback.h"

typedef struct tTovixAlgCoreSpeechenhIccFeedbackest
{
    T_BOOL bActive;
    T_BOOL bEnabledFeedbackEstSigSel;
    T_BOOL bEnabledEchoCancellation;
    T_BOOL bEnabledFeedbackCancellation;
    T_BOOL bEnabledCombinedCancellation;
    T_BOOL bEnabledFeedbackResidualEstimation;
    T_BOOL bEnabledEchoResidualEstimation;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;
    T_INT iNumSubbands;  // K
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumRefs;  // R
    T_INT iNumMics;  // M
    T_INT iNumLsps;  // L
    T_BOOL bProcessEchoCancellationFirst;
    T_INT** ppiNumInternalReferenceChannels;     // [2][3]: inputs (R each), outputs (L each)
    tTovixAlgCoreComplex** ppcMicAfterFirstCancSpec;  // [M][K]
    // Handed out by the feedback canceller, or else the combined canceller;
    // owned by it.
    tTovixAlgCoreComplex**** ppppcFeedbackEstimatedFrequencyResponse;  // [M][L][P][K]
    T_INT** ppiFeedbackImpRespLengthInFramesSubsampled;              // [M][L], feedback canceller only
    // Selection input: only signal 0 is used (R channels); the three slots
    // are allocated alike.
    tTovixAlgCoreComplex*** pppcRefLspSigSelIn;   // [3][R][K]
    tTovixAlgCoreComplex*** pppcRefLspSigSelOut;  // [3][L][K]
    tTovixAlgCoreSpeechenhIccEchocanc* psEchocanc;
    tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc;
    tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc;
    tTovixAlgCoreSpeechenhIccResidualEcho* psResidualEcho;
    tTovixAlgCoreSpeechenhIccResidualFeedback* psResidualFeedback;
    tTovixAlgCoreCommonSigsel* psSigSel;
} tTovixAlgCoreSpeechenhIccFeedbackest;

// Key "Feedbackest", long name "Feedback estimation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccFeedbackestGetType();
// The internal channel counts of the signal selection as the writer shows
// them ("NumInternalReferenceChannels" behind the selection's prefix); no
// reader reads them.
const tTovixAlgCoreParamTable* TovixAlgCoreSpeechenhIccFeedbackestShownTable();

// Null when the module or an enabled child cannot be made (the child's
// failure with a level-3 message; what was made is freed).  Children without signals (M, R or L 0)
// are switched off with a level-2 warning each.
tTovixAlgCoreSpeechenhIccFeedbackest* TovixAlgCoreSpeechenhIccFeedbackestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumRefs, T_INT iNumMics, T_INT iNumLsps);
// One frame: microphones [M][K], references [R][K], loudspeakers and their
// uncorrelated part [L][K] in; residual feedback and residual echo
// estimates [M][K] and microphones after cancellation [M][K] out; the remote
// activity flag is only ever set; decorrelation-noise flags [K] read and
// written.
void TovixAlgCoreSpeechenhIccFeedbackestProcess(tTovixAlgCoreSpeechenhIccFeedbackest* ps,
                                                tTovixAlgCoreComplex** ppcMicIn, tTovixAlgCoreComplex** ppcRef,
                                                tTovixAlgCoreComplex** ppcLsp, tTovixAlgCoreComplex** ppcLspUncorr,
                                                T_FLOAT** ppfResidualFeedback, T_FLOAT** ppfResidualEcho,
                                                tTovixAlgCoreComplex** ppcMicOut, T_BOOL* pbRemoteActive,
                                                T_BOOL* pbDecorrNoiseInjection);
// Children in the order echo, feedback, combined canceller, residual echo,
// residual feedback; their results are ignored.  0.
int TovixAlgCoreSpeechenhIccFeedbackestReset(tTovixAlgCoreSpeechenhIccFeedbackest* ps);
// Children in the order residual feedback, residual echo, feedback, combined
// and echo canceller, selection; a child's error skips to the deinit, whose
// result is returned.
int TovixAlgCoreSpeechenhIccFeedbackestFree(tTovixAlgCoreSpeechenhIccFeedbackest* ps);

#endif
