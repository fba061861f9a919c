#ifndef TOVIX_CORE_COMMON_NOISEEST_ADVANCED_H
#define TOVIX_CORE_COMMON_NOISEEST_ADVANCED_H
// Advanced noise estimation: the basic scheme with run-length counters per
// channel and subband.  A rising run (smoothed magnitude S strictly above the
// estimate N) rises at the average rate, slowly while S lies more than the
// speech threshold above N, and fast once the run is longer than the fast
// increment threshold; a falling run falls fast during its first part and
// slowly after it.  N never falls below 1e-10.
//
// Counter units: a counter grows by fs/R per frame, and every limit given in
// seconds T is stored as T * (fs/R)^2, so a counter passes a limit of T
// seconds after T seconds of frames.  Rates in dB/s become per-frame factors
// as in the basic scheme.  No configuration keys; a tab may rewrite the
// factors and the scaled thresholds while processing runs (each one float,
// stored with TovixAlgCoreFieldStore; process reads them once per frame).
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonNoiseestAdvanced
{
    T_BOOL bActive;                        // for the owner; processing does not look at it
    tTovixAlgCoreMemManagement* psMemManagement;
    T_FLOAT fSampleRate;                   // fs, Hz
    T_INT iNumSubbands;                    // K
    T_INT iFrameshift;                     // R
    T_INT iNumChannels;                    // C
    T_FLOAT fSmoothingTimeConstant;        // dB/s, 300
    T_FLOAT fSmoothingFactor;              // per-frame weight of the new magnitude
    T_FLOAT fIncAvgdBPerSecond;            // 10
    T_FLOAT fIncAvgFactor;
    T_FLOAT fIncSlowdBPerSecond;           // 1
    T_FLOAT fIncSlowFactor;
    T_FLOAT fIncFastdBPerSecond;           // 30
    T_FLOAT fIncFastFactor;
    T_FLOAT fDecSlowdBPerSecond;           // 6
    T_FLOAT fDecSlowFactor;
    T_FLOAT fDecFastdBPerSecond;           // 20
    T_FLOAT fDecFastFactor;
    T_FLOAT fSpeechThresholddB;            // 8
    T_FLOAT fSpeechThreshold;              // linear ratio S/N above which a rise is slow
    T_FLOAT fCounterMaxInSeconds;          // 20
    T_FLOAT fCounterMax;                   // counter units
    T_FLOAT fCounterIncrement;             // fs/R per frame
    T_FLOAT fFastIncThresholdInSeconds;    // 3
    T_FLOAT fFastIncThreshold;             // counter units
    T_FLOAT fFastDecThresholdInSeconds;    // 0.05
    T_FLOAT fFastDecThreshold;             // counter units
    T_FLOAT* pfLocEps;                     // [K] 1e-10
    T_FLOAT** ppfSmoothedMag;              // [C][K]
    T_FLOAT** ppfNoiseEstMag;              // [C][K]
    T_FLOAT** ppfCounterStatusInc;         // [C][K] length of the rising run, counter units
    T_FLOAT** ppfCounterStatusDec;         // [C][K] length of the falling run, counter units
} tTovixAlgCoreCommonNoiseestAdvanced;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseestAdvancedGetType();

tTovixAlgCoreCommonNoiseestAdvanced* TovixAlgCoreCommonNoiseestAdvancedInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                                            T_INT iFrameshift, T_INT iNumChannels);
// Complex spectra [C][K] of one frame (magnitude |re| + |im|).
void TovixAlgCoreCommonNoiseestAdvancedProcess(tTovixAlgCoreCommonNoiseestAdvanced* psAdvanced,
                                               tTovixAlgCoreComplex** ppcSpectra);
// Smoothed magnitudes and estimates to 0.5, counters to 0.  0.
int TovixAlgCoreCommonNoiseestAdvancedReset(tTovixAlgCoreCommonNoiseestAdvanced* psAdvanced);
int TovixAlgCoreCommonNoiseestAdvancedFree(tTovixAlgCoreCommonNoiseestAdvanced* psAdvanced);

#endif
