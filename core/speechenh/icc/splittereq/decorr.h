#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_H
// Loudspeaker signal decorrelation, the last stage of the splitter and
// equaliser.  A parent of up to five branches, each created once at init by
// its enable key and switched at run time by its bActive byte:
//   voice activity and noise estimation  -> ppbDecorrVadOut (and the borrowed
//                                           smoothed magnitudes / estimates)
//   frequency shift (extended or basic)   -> ppcDecorrFreqshiftOut
//   nonlinear processing (a copy)        -> ppcDecorrNonlinOut
//   noise generation                     -> ppcDecorrNoiseOut
//   mixer                                -> ppcLspEqSpec, ppcLspOutUncorrSpec
// A branch that does not run fills its output with tiny noise (+-1e-10);
// the noise generator needs the noise estimation, so enabling it enables
// that branch too (warning).  Without an active mixer the input passes to
// ppcLspEqSpec and the uncorrelated part is 0 (the feedback estimation of
// the next frame reads it, so it must not keep old values).
//
// Keys (no prefix): "EnabledDecorrelationNoiseEstVad" (0),
// "EnabledDecorrelationFrequencyShiftExtended" (0),
// "EnabledDecorrelationFrequencyShift" (1),
// "EnabledDecorrelationNonlinearProcessing" (0),
// "EnabledDecorrelationNoiseGenerator" (0), "EnabledDecorrelationMixer" (1),
// and "ActiveDecorrelation..." for each created branch.
//
// Threads: the tabs write the bActive bytes while processing runs; process
// reads each once per frame.
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/splittereq/decorr_freqshift.h"
#include "core/speechenh/icc/splittereq/decorr_freqshiftbasic.h"
#include "core/speechenh/icc/splittereq/decorr_mixer.h"
#include "core/speechenh/icc/splittereq/decorr_noisegen.h"
#include "core/speechenh/icc/splittereq/decorr_vadnoiseest.h"

// The nonlinear processing branch: a copy of the input spectra.
typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumLoudspeakers;
} tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin;

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorr
{
    T_BOOL bActive;
    T_BOOL bEnabledFrequencyShift;
    T_BOOL bEnabledNoiseEstVad;
    T_BOOL bEnabledMixer;
    T_BOOL bEnabledNoiseGenerator;
    T_BOOL bEnabledNonlinearProcessing;
    T_BOOL bEnabledFrequencyShiftExtended;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumLoudspeakers;
    tTovixAlgCoreComplex** ppcDecorrFreqshiftOut;  // [lsp][subbands]
    tTovixAlgCoreComplex** ppcDecorrNonlinOut;     // [lsp][subbands]
    tTovixAlgCoreComplex** ppcDecorrNoiseOut;      // [lsp][subbands]
    T_FLOAT** ppfLspSmoothedMag;                   // borrowed from the noise estimation, or null
    T_FLOAT** ppfLspNoiseEstMag;                   // borrowed from the noise estimation, or null
    T_BOOL** ppbDecorrVadOut;                      // [lsp][subbands]
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* psFreqshift;
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* psFreqshiftbasic;
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* psVadNoiseest;
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* psMixer;
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* psNonlin;
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* psNoisegen;
    tTovixPalRng sRng;  // tiny noise of the branches that do not run
} tTovixAlgCoreSpeechenhIccSplitterEqDecorr;

// Key "Decorr", long name "Decorrelation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrGetType();

tTovixAlgCoreSpeechenhIccSplitterEqDecorr* TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift);
// ppcLspIn [loudspeakers][subbands] (read only); ppcLspEqSpec and
// ppcLspOutUncorrSpec [loudspeakers][>= subbands]; pbNoiseInjection [subbands].
void TovixAlgCoreSpeechenhIccSplitterEqDecorrProcess(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps,
                                                     tTovixAlgCoreComplex** ppcLspIn,
                                                     tTovixAlgCoreComplex** ppcLspEqSpec,
                                                     tTovixAlgCoreComplex** ppcLspOutUncorrSpec,
                                                     const T_BOOL* pbNoiseInjection);
int TovixAlgCoreSpeechenhIccSplitterEqDecorrReset(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps);
int TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps);
// Seeds the generators of the module and of every branch from one seed
// (reproducible noise for tests and measurements).
void TovixAlgCoreSpeechenhIccSplitterEqDecorrSeed(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps, uint64_t uSeed);

// Key "Nonlin", long name "Nonlinearity".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinGetType();
tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift);
void TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinProcess(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* ps,
                                                           tTovixAlgCoreComplex** ppcIn,
                                                           tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* ps);

#endif
