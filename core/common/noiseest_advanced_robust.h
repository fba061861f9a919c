#ifndef TOVIX_CORE_COMMON_NOISEEST_ADVANCED_ROBUST_H
#define TOVIX_CORE_COMMON_NOISEEST_ADVANCED_ROBUST_H
// Advanced robust noise estimation.  Per channel and subband a detector
// estimate Det follows the smoothed magnitude S: while S lies strictly above
// it, it rises slowly (noise or speech rate by an SNR test) or, after a rising
// run longer than fCounterMaxInSeconds, fast; otherwise it falls.  A trend
// mark per bin (+1 rising, -4 falling) is smoothed across frequency (up, then
// down) and over time; a clear upward or downward trend adds its own factor.
// The published estimate is the combination (1 - w) Det + w S with the
// Wiener-like weight w = (Det / S * ratio)^2, limited to 1 and set to 0 below
// fThreshWeightMin.  During the first fInitTimeInSeconds after init Det
// copies S.  Det never falls below 1e-10, so digital silence cannot leave it
// at zero.
//
// Rates in dB/s become per-frame factors as in the basic scheme
// (noiseest_basic.h).  A tab may rewrite rates, thresholds and factors while
// processing runs (each one float, stored with TovixAlgCoreFieldStore);
// process reads each once per frame.  Arrays are [channel][subband].
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonNoiseestAdvancedRobust
{
    T_BOOL bActive;                                // for the owner; processing does not look at it
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;                           // fs, Hz
    T_INT iNumSubbands;                            // K
    T_INT iFrameshift;                             // R
    T_INT iNumChannels;                            // C
    T_INT iFftLength;                              // 2K - 2: converts region limits from Hz to bins
    T_FLOAT fTimeConstSmMagdBperSecond;            // magnitude smoothing, dB/s
    T_FLOAT fSmoothMagFactor;
    T_FLOAT fTimeConstSmFreqCurrTrenddBperSecond;  // trend smoothing across frequency, dB/s
    T_FLOAT fSmoothFreqTrendFactor;
    T_FLOAT fTimeConstSmTimeCurrTrenddBperSecond;  // trend smoothing over time, dB/s
    T_FLOAT fSmoothTimeTrendFactor;
    T_INT iNumOfRegions;                           // initialisation regions
    T_FLOAT** ppfInitRegionsInHz;                  // [regions][2] start, end in Hz
    T_INT** ppiInitRegions;                        // [regions][2] start, end bin
    T_FLOAT* pfInitValueIndB;                      // [regions] initial estimate, dB (power)
    T_FLOAT* pfInitValue;                          // [regions] 10^(dB/10)
    T_FLOAT fDefaultInitValue;                     // initial estimate outside the regions, dB (power)
    T_FLOAT fDefaultInitValueLin;
    T_FLOAT fNoiseIncFastdBPerSecond;
    T_FLOAT fNoiseIncFastFactor;
    T_FLOAT fNoiseIncSlowSpeechdBPerSecond;
    T_FLOAT fNoiseIncSlowSpeechFactor;
    T_FLOAT fNoiseIncSlowNoisedBPerSecond;
    T_FLOAT fNoiseIncSlowNoiseFactor;
    T_FLOAT fNoiseIncTrendUpdBPerSecond;
    T_FLOAT fNoiseIncTrendUpFactor;
    T_FLOAT fNoiseDecSlowdBPerSecond;
    T_FLOAT fNoiseDecSlowFactor;
    T_FLOAT fNoiseDecTrendDowndBPerSecond;
    T_FLOAT fNoiseDecTrendDownFactor;
    T_FLOAT fSNRThreshIndB;
    T_FLOAT fSNRThresh;                            // 10^(dB/20)
    T_FLOAT fCounterMaxInSeconds;                  // rising run after which the fast increase applies, s
    T_FLOAT fSecondsPerFrame;                      // R/fs
    T_FLOAT fThreshTrendUp;
    T_FLOAT fThreshTrendDown;
    T_FLOAT fThreshWeightMin;
    T_FLOAT fInitTimeInSeconds;
    T_FLOAT fEstimateToInstRatioIndB;
    T_FLOAT fEstimateToInstRatio;                  // 10^(dB/20)
    T_FLOAT** ppfSmoothedMag;                      // [C][K] S
    T_FLOAT** ppfNoiseEstMag;                      // [C][K] published estimate N
    T_FLOAT** ppfNoiseEstDetMag;                   // [C][K] detector estimate Det
    T_FLOAT** ppfNoiseEstCurrTrend;                // [C][K] trend mark of the last frame
    T_FLOAT** ppfNoiseEstdoubleSmoothedTrend;      // [C][K] trend smoothed over time
    T_FLOAT** ppfCounterStatusInc;                 // [C][K] length of the rising run, s
    T_FLOAT fElapsedSeconds;                       // since init (run-time state, processing thread)
    T_FLOAT fCounterInitInSeconds;                 // configured start of fElapsedSeconds ("CounterInit")
} tTovixAlgCoreCommonNoiseestAdvancedRobust;

// Key "NoiseestAdvancedRobust"; two parameter sets under the caller's
// prefix: the settings (rates in dB/s, thresholds, times in s, "NumOfRegions",
// "DefaultInitValue") and the regions ("Region%dStart", "Region%dEnd" in Hz,
// "NestInitRegion%dIndB").
const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseestAdvancedRobustGetType();

tTovixAlgCoreCommonNoiseestAdvancedRobust* TovixAlgCoreCommonNoiseestAdvancedRobustInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iFrameshift, T_INT iNumChannels);
// Recomputes every per-frame factor and linear threshold from the rates
// and dB values (after reading keys).
void TovixAlgCoreCommonNoiseestAdvancedRobustUpdateFactors(tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust);
// One frame: complex spectra [C][K] (magnitude |re| + |im|), magnitudes
// [C][K], or magnitudes the caller has smoothed [C][K] (copied into
// ppfSmoothedMag; the weight then has no estimate-to-instantaneous ratio).
void TovixAlgCoreCommonNoiseestAdvancedRobustProcess(tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust,
                                                     tTovixAlgCoreComplex** ppcSpectra);
void TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust,
                                                              T_FLOAT** ppfMagnitude);
void TovixAlgCoreCommonNoiseestAdvancedRobustProcessSmoothed(tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust,
                                                             T_FLOAT** ppfSmoothedMag);
// Smoothed magnitudes and estimates to their initial values, Det to 0.5,
// counters and trends to 0; the elapsed time stays.  0.
int TovixAlgCoreCommonNoiseestAdvancedRobustReset(tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust);
int TovixAlgCoreCommonNoiseestAdvancedRobustFree(tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust);

#endif
