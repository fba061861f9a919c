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
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/feedbackest/canccore.h"

// The common part (canccore.h) comes first; the fields below are this
// canceller's own.
typedef struct tTovixAlgCoreSpeechenhIccCombCanc : tTovixAlgCoreSpeechenhIccCancCore
{
    T_INT iTempNormLspIndex;  // loudspeaker whose norm is being summed exactly; never reset
    T_INT iNumRefs;           // stored only
    T_FLOAT fCouplFacIncFactor;  // +0.5 dB/s per frame
    T_FLOAT fCouplFacDecFactor;  // -10 dB/s per frame
    T_FLOAT fVADThresh;          // linear
    T_FLOAT fVADThreshIndB;
    T_BOOL bActiveIccAdaptation;       // adapt with the ICC component (0 at init)
    T_BOOL bActiveExternalAdaptation;  // adapt with the external component (1 at init)
    T_FLOAT* pfTempNorm;  // [K] exact norm being summed for iTempNormLspIndex
    tTovixAlgCoreComplex*** pppcIccLspOutBuffer;       // [L][H][K] Xi history
    tTovixAlgCoreComplex*** pppcExternalLspOutBuffer;  // [L][H][K] Xe history
    T_FLOAT** ppfStepSizeMatrixExternal;  // [M][K], only with bEnabledStepsizeControl
    T_FLOAT** pppfStepSizeMatrixIcc;      // [M][K], only with bEnabledStepsizeControl
    tTovixAlgCoreComplex*** ppcFilteredSignalUncorr;  // [M][L][K] estimate of every pair
    tTovixAlgCoreComplex** ppcFilteredSignalPerMIc;   // [M][K]
    T_FLOAT*** pppfCouplingFactorsLspErr;             // [M][L][K]
    T_FLOAT*** pppfCouplingfactorsEstEchoErr;         // [M][L][K]
    T_INT** ppiVADActive;                             // [M][K]
    T_INT** ppiVADActivePhone;                        // [L][K]
    T_FLOAT*** pppfSmoothedDelayedIccLspOut;          // [M][L][K]
    T_FLOAT*** pppfSmoothedDelayedExternalLspOut;     // [M][L][K]
    T_FLOAT*** pppfSmoothedEstEcho;                   // [M][L][K]
    // External step sizes of this frame with the noise-injection boost
    // (the stored table stays as the control left it).  Only with
    // bEnabledStepsizeControl.
    T_FLOAT** ppfStepSizeFrameExternal;  // [M][K]
    // Frames summed into pfTempNorm since iTempNormLspIndex's last slot 0.
    T_INT iTempNormFrames;
    // The external weighting while both adaptations run in one walk over
    // the filters (pcNlmsSubbandFactor holds the ICC one).
    tTovixAlgCoreComplex* pcNlmsSubbandFactorExternal;  // [K] scratch
    // Both weightings' parts of every microphone, each repeated in a value
    // (the walk's vector loop multiplies by them).
    tTovixAlgCoreComplex* pcNlmsPairRepeated;  // [M][4 K] scratch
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

#endif
