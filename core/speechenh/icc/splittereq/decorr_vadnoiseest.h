#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_VADNOISEEST_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_DECORR_VADNOISEEST_H
// Voice activity and noise estimation of the loudspeaker signals, a branch
// of the decorrelation.  It owns a basic noise estimator (key prefix
// "DecorrelationVad", smoothed magnitudes kept) and flags a loudspeaker
// active in a subband when the smoothed magnitude S lies strictly above
// fMinimumSnr * N, N the noise estimate.  The decorrelation borrows the
// estimator's two arrays for the noise generator.
//
// Keys (no prefix): "ActiveDecorrelationVad" (also the estimator's own
// switch), "DecorrelationVadMiniumSnr" in dB (default 6, stored linear), and
// the estimator's "DecorrelationVadSmoothingTimeCostantMagnitude",
// "DecorrelationVadNoiseestIncrease", "DecorrelationVadNoiseestDecrease".
//
// Threads: a tab writes fMinimumSnr and the estimator's rates while
// processing runs; process reads fMinimumSnr once per frame.
#include "core/common/noiseest_basic.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonNoiseestBasic* psNoiseEst;
    T_INT iNumSubbands;
    T_INT iFrameshift;
    T_INT iNumLoudspeakers;
    T_FLOAT fSampleRate;
    T_FLOAT fMinimumSnr;  // linear amplitude factor
} tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest;

// Key "VadNoiseest", long name "VAD and noise estimation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestGetType();

tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumLoudspeakers, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift);
// ppcLspIn [loudspeakers][subbands] read; ppbDecorrVadOut of the same shape written.
void TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestProcess(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* ps, tTovixAlgCoreComplex** ppcLspIn,
    T_BOOL** ppbDecorrVadOut);
// Smoothed magnitudes and estimates back to 0.5; 0.
int TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestReset(tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* ps);
int TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestFree(tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* ps);

#endif
