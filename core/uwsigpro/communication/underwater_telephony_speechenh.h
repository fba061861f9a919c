#ifndef TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_SPEECHENH_H
#define TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_SPEECHENH_H
// Speech enhancement of the telephony's microphone spectra: a noise
// suppression made of the advanced robust noise estimation and the recursive
// Wiener filter,
//   X = |re| + |im| + 1e-15,
//   G = max(floor, min(1, 1 - o N^2 / (X^2 max(0.5, G') + 1e-10))),
// with N the estimator's noise magnitudes and G' the last frame's gain.
//
// Keys behind the owner's prefix P (the telephony passes "SpeechEnh"):
//   P "Active", P "Noisesuppressionenabled";
//   P "NoiseSup" + "Active", "WienerFilterenabled", "Noiseestimationenabled";
//   P "NoiseSupNoiseEst" + the estimator's keys;
//   P "NoiseSupWiener" + "Active" (the Wiener filter's switch),
//   "Overestimation[dB]" (o = 10^(dB/10), default 1.5) and "Noisefloor[dB]"
//   (floor = 10^(dB/20), default -9).
// The noise estimate is also the listener-side noise of the near-end
// listening enhancement and the input of the voice detection.
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noisered.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/communication/underwater_telephony_stage.h"

typedef struct tTovixAlgCoreUnderwaterTelephonyNoiseSup : tTovixAlgCoreUnderwaterTelephonyStage
{
    T_BOOL Noiseestimationenabled;
    T_BOOL WienerFilterenabled;
    T_FLOAT** ppfInputMag;                              // [ch][K], 0.5 after init and reset
    tTovixAlgCoreCommonNoiseestAdvancedRobust* psNoiseEst;
    tTovixAlgCoreCommonNoiseredWienerRec* psWiener;
    T_FLOAT fOverestimationdB;                          // "Overestimation[dB]"
    T_FLOAT fNoisefloordB;                              // "Noisefloor[dB]"
} tTovixAlgCoreUnderwaterTelephonyNoiseSup;

typedef struct tTovixAlgCoreUnderwaterTelephonySpeechEnh : tTovixAlgCoreUnderwaterTelephonyStage
{
    T_BOOL Noisesuppressionenabled;
    tTovixAlgCoreComplex** ppcInOut;                    // [ch][K]
    tTovixAlgCoreUnderwaterTelephonyNoiseSup* psNoiseSup;  // null when not enabled
} tTovixAlgCoreUnderwaterTelephonySpeechEnh;

// The parts the inner modules' key prefixes are made of, each behind its
// owner's prefix ("SpeechEnh" "NoiseSup" "NoiseEst"); the writers of the
// telephony file use the same.
extern const char kTovixAlgCoreUwtNoiseSupKeyPart[];
extern const char kTovixAlgCoreUwtNoiseEstKeyPart[];
extern const char kTovixAlgCoreUwtWienerKeyPart[];

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonySpeechEnhTable();
const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyNoiseSupTable();
const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyNoiseSupWienerTable();

// Null on failure (printed at level 3).
tTovixAlgCoreUnderwaterTelephonySpeechEnh* TovixAlgCoreUnderwaterTelephonySpeechEnhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psList, const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
    T_INT iNumBins, T_INT iNumChannels);
// ppcIn, ppcOut [ch][K] (may be the same rows).
void TovixAlgCoreUnderwaterTelephonySpeechEnhProcess(tTovixAlgCoreUnderwaterTelephonySpeechEnh* ps,
                                                     tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreUnderwaterTelephonySpeechEnhReset(tTovixAlgCoreUnderwaterTelephonySpeechEnh* ps);
int TovixAlgCoreUnderwaterTelephonySpeechEnhFree(tTovixAlgCoreUnderwaterTelephonySpeechEnh* ps);
// The noise estimator the other stages read, or null (no noise suppression).
tTovixAlgCoreCommonNoiseestAdvancedRobust* TovixAlgCoreUnderwaterTelephonySpeechEnhNoiseEst(
    const tTovixAlgCoreUnderwaterTelephonySpeechEnh* ps);

tTovixAlgCoreUnderwaterTelephonyNoiseSup* TovixAlgCoreUnderwaterTelephonyNoiseSupInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psList, const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
    T_INT iNumBins, T_INT iNumChannels);
// Spectra [ch][K] in place.
void TovixAlgCoreUnderwaterTelephonyNoiseSupProcess(tTovixAlgCoreUnderwaterTelephonyNoiseSup* ps,
                                                    tTovixAlgCoreComplex** ppcSpectra);
int TovixAlgCoreUnderwaterTelephonyNoiseSupReset(tTovixAlgCoreUnderwaterTelephonyNoiseSup* ps);
int TovixAlgCoreUnderwaterTelephonyNoiseSupFree(tTovixAlgCoreUnderwaterTelephonyNoiseSup* ps);

#endif
