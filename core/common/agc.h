#ifndef TOVIX_CORE_COMMON_AGC_H
#define TOVIX_CORE_COMMON_AGC_H
// Automatic gain control of complex spectra, one per channel, in place.
//
// Each frame the magnitudes (|re| + |im|) are mapped to mel bands; a band
// carries speech when it lies above its noise estimate by the SNR threshold
// (or, with external voice activity, when the caller's activity of the band
// is positive).  Speech bands move their peak up or down by per-frame
// factors; when at least int(bands x fPercentageTreshold) bands carry
// speech, the channel's gain steps towards the value that brings the mean
// band peak to the desired peak, within the gain limits, and scales the
// whole spectrum.
//
// Keys: first key part + "AGC" + second key part + "Active",
// "PercentageTreshold", "PeakDesdB", "NumMelFB", "SNRThresholddB",
// "PeakIncdBPerSecond", "PeakDecdBPerSecond", "GainIncdBPerSecond",
// "GainDecdBPerSecond", "UpperGainLimitdB", "LowerGainLimitdB",
// "NoiseEstSmoothConstdbPerSecond" (levels in dB, rates in dB/s), and for
// the own noise estimator "SmoothingTimeCostantMagnitude",
// "NoiseestIncrease", "NoiseestDecrease".
//
// Every configured value sits beside its derived one; process reads only
// the derived ones, each once per frame, so a tab may store a value and its
// derived factor (TovixAlgCoreFieldStore) while processing runs.
#include "core/common/mel_filterbank.h"
#include "core/common/noiseest_basic.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonAgc
{
    T_BOOL bActive;                   // tested by the owner
    T_FLOAT fSampleRate;              // Hz
    T_INT iNumBins;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fPeakDesdB;               // desired peak, dB
    T_FLOAT fPeakDes;                 // linear
    T_INT iNumMelFB;                  // mel bands
    T_FLOAT fPeakIncdBPerSecond;
    T_FLOAT fPeakDecdBPerSecond;      // negative
    T_FLOAT fPeakInc;                 // per-frame factors of the two peak rates
    T_FLOAT fPeakDec;
    T_FLOAT fGainIncdBPerSecond;
    T_FLOAT fGainDecdBPerSecond;      // negative
    T_FLOAT fGainInc;                 // per-frame factors of the two gain rates
    T_FLOAT fGainDec;
    T_FLOAT fSNRThresholddB;
    T_FLOAT fSNRThreshold;            // linear
    T_FLOAT fUpperGainLimitdB;
    T_FLOAT fUpperGainLimit;          // linear
    T_FLOAT fLowerGainLimitdB;
    T_FLOAT fLowerGainLimit;          // linear
    T_FLOAT fInvNumMelFB;             // 1 / iNumMelFB
    T_BOOL bExternalNoise;            // the caller gives noise (and activity) spectra
    T_BOOL bExternalVad;              // speech from the caller's activity (needs bExternalNoise)
    T_FLOAT fNoiseEstSmoothConstdbPerSecond;  // magnitude smoothing with external noise, dB/s
    T_FLOAT fSmoothConst;             // its per-frame weight of the new magnitude
    T_FLOAT fPercentageTreshold;      // share of speech bands for a gain step
    T_FLOAT** ppfMelOutPow;           // [ch][bands] band values of the frame
    T_FLOAT** ppfMelOutNoise;         // [ch][bands] band noise estimates
    T_FLOAT** ppfMelVad;              // [ch][bands], external noise only
    T_FLOAT** ppfPeak;                // [ch][bands]
    T_FLOAT* pfPeakEst;               // [ch] mean band peak of the frame
    T_FLOAT* pfGain;                  // [ch] linear
    T_FLOAT** ppfMag;                 // [ch][bins]
    T_FLOAT** ppfSmoothedMag;         // [ch][bins], external noise only
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonMelFilterbank* psMelFb;     // bands of the input spectra
    tTovixAlgCoreCommonMelFilterbank* psMelFbExt;  // bands of the caller's spectra, external noise only
    tTovixAlgCoreCommonNoiseestBasic* psNoiseest;  // own estimator, without external noise
} tTovixAlgCoreCommonAgc;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonAgcGetType();

// pcKeyBefore / pcKeyAfter: the key parts around "AGC" (null for empty).
// bExternalVad without bExternalNoise has no activity bands to read: it is
// switched off with a warning.  Null on failure.  Peaks start at 0.01 and
// gains at 1, as after a reset.
tTovixAlgCoreCommonAgc* TovixAlgCoreCommonAgcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                  const tTovixAlgCoreConfig* psConfig, const char* pcKeyBefore,
                                                  const char* pcKeyAfter, T_INT iFrameshift, T_FLOAT fSampleRate,
                                                  T_INT iNumBins, T_INT iNumChannels, T_BOOL bExternalNoise,
                                                  T_BOOL bExternalVad);
// The derived values from the configured ones (init does this; an owner
// that rewrites configured values may call it off the processing thread).
void TovixAlgCoreCommonAgcUpdateDerived(tTovixAlgCoreCommonAgc* psAgc);
// ppcSpectra [ch][bins] changed in place; ppfVad and ppfNoise [ch][bins] or
// null (read only with bExternalNoise).
void TovixAlgCoreCommonAgcProcess(tTovixAlgCoreCommonAgc* psAgc, tTovixAlgCoreComplex** ppcSpectra, T_FLOAT** ppfVad,
                                  T_FLOAT** ppfNoise);
// Band peaks to 0.01, gains to 1.  0.
int TovixAlgCoreCommonAgcReset(tTovixAlgCoreCommonAgc* psAgc);
int TovixAlgCoreCommonAgcFree(tTovixAlgCoreCommonAgc* psAgc);

#endif
