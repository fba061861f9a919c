#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_NOISEGEN_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_NOISEGEN_H
// Noise generation of the decorrelation: every frame one random spectrum
// per loudspeaker, shaped by one of four masking types:
//   0 fixed level a = fFixedNoiseLevel,
//   1 a = fOverestSignal times the smoothed loudspeaker magnitude,
//   2 a = fOverestNoise times the loudspeaker's noise estimate,
//   3 a = fOverestPe times a masking threshold: smoothed magnitude -> mel
//     bands -> spreading function (Schroeder, iPeNumSfNeg taps below and
//     iPeNumSfPos above, normalised to sum 1) -> back to the bins, the top
//     ten bins tapered by 0.7, 0.49, 0.2401, ... (each factor the square of
//     the previous one; factors below 1e-30 are 0, so no denormals arise).
// Other types write nothing.  Levels are stored as linear factors (the
// keys give dB).  The noise comes from the module's own generator (sRng;
// tests seed it with TovixPalRngSeed).
//
// Keys (no prefix): "DecorrelationNoiseGenMaskingType", "...FixedNoiseLevel"
// (dB, -30), "...OverestSignal", "...OverestNoise", "...OverestPe" (dB, 0),
// "...PeNumSfNeg" (1), "...PeNumSfPos" (4), "...PeNumMelbands" (23).
// Negative spreading lengths, a mel band count below 1 or above the number
// of subbands (at least 23) and spreading longer than the mel bands are
// replaced with the defaults, with a warning.
//
// Threads: a tab writes eMaskingType and the four levels while processing
// runs; process reads each once per frame.
#include "core/common/inv_mel_filterbank.h"
#include "core/common/mel_filterbank.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumLoudspeakers;
    T_INT eMaskingType;        // 0 fixed, 1 signal, 2 background noise, 3 perceptual entropy
    T_FLOAT fFixedNoiseLevel;  // linear
    T_FLOAT fOverestNoise;     // linear
    T_FLOAT fOverestSignal;    // linear
    T_INT iPeNumMelbands;
    T_INT iPeNumSfNeg;
    T_INT iPeNumSfPos;
    T_INT iSpreadFunctionLength;
    T_FLOAT fOverestPe;        // linear
    T_FLOAT* pfSpreadFunction;  // [iSpreadFunctionLength]
    T_FLOAT** ppfPeMelSpec;     // [lsp][mel bands]
    T_FLOAT** ppfPeMelSpread;   // [lsp][mel bands]
    T_FLOAT** ppfPeSpreadSpec;  // [lsp][subbands] masking threshold
    tTovixAlgCoreCommonMelFilterbank* psMelFilterbank;
    tTovixAlgCoreCommonInvMelFilterbank* psInvMelFilterbank;
    T_FLOAT pfTaper[10];        // factors of the top ten bins (fewer with fewer subbands)
    T_INT iTaperLength;
    tTovixPalRng sRng;
} tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen;

// Key "Noisegen", long name "Noise generation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenGetType();

tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iFftOrder, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift);
// ppfLspSmoothedMag and ppfLspNoiseEstMag [lsp][subbands] (may be null for
// types 0 to 2), ppcDecorrNoiseOut [lsp][subbands] written.
void TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenProcess(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ps,
                                                             T_FLOAT** ppfLspSmoothedMag,
                                                             T_FLOAT** ppfLspNoiseEstMag,
                                                             tTovixAlgCoreComplex** ppcDecorrNoiseOut);
// The three masking arrays to zero; 0.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenReset(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ps);
int TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ps);

#endif
