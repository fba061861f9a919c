#ifndef TOVIX_CORE_COMMON_NOISEEST_BASIC_H
#define TOVIX_CORE_COMMON_NOISEEST_BASIC_H
// Basic noise estimation: per channel and subband the magnitude is smoothed
// over time (first-order recursion, magnitude of a complex bin taken as
// |re| + |im|), and the noise estimate creeps towards the smoothed magnitude
// by fixed per-frame factors: up while the smoothed magnitude lies strictly
// above it, down otherwise, never below 1e-10.
//
// Rates are configured in dB/s; with R = iFrameshift and fs = fSampleRate
//   increase factor   10^( D/20 * R/fs)
//   decrease factor   10^(-D/20 * R/fs)
//   smoothing weight  1 - 10^(-T/20 * R/fs)   (weight of the new value).
// A tab may rewrite a rate and its factor while processing runs (each one
// float, stored with TovixAlgCoreFieldStore); process reads every factor once
// per frame.
//
// Arrays are [channel][subband]; the smoothed magnitudes exist only when the
// creator asks for the smoothing stage (bSmoothedMagnitude).  Without it only
// the pre-smoothed entry does anything.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

// Name of the noise estimators' second key spelling, word by word
// ("Smoothing Time Costant Magnitude"), which the seat postfilter section
// writes where the other sections write the keys whole.
#define TOVIX_NOISEEST_SPELLING_WORDS "words"

typedef struct tTovixAlgCoreCommonNoiseestBasic
{
    T_BOOL bActive;                          // for the owner; processing does not look at it
    tTovixAlgCoreMemManagement* psMemManagement;
    T_FLOAT fSampleRate;                     // fs, Hz
    T_INT iNumSubbands;                      // K
    T_INT iFrameshift;                       // R, samples per frame
    T_INT iNumChannels;                      // C
    T_BOOL bSmoothedMagnitude;               // the smoothing stage exists
    T_FLOAT fSmoothingTimeCostantMagnitude;  // dB/s
    T_FLOAT fSmoothingFactor;                // per-frame weight of the new magnitude (0 without the stage)
    T_FLOAT fNoiseestIncrease;               // dB/s
    T_FLOAT fIncreaseFactor;                 // per frame, > 1
    T_FLOAT fNoiseestDecrease;               // dB/s
    T_FLOAT fDecreaseFactor;                 // per frame, < 1
    T_FLOAT* pfLocEps;                       // [K] lower bound of the estimate, 1e-10
    T_FLOAT** ppfSmoothedMag;                // [C][K], null without the smoothing stage
    T_FLOAT** ppfNoiseEstMag;                // [C][K]
} tTovixAlgCoreCommonNoiseestBasic;

// Key "Noiseestbasic"; parameters ("Active" + p, p + "SmoothingTimeCostantMagnitude",
// p + "NoiseestIncrease", p + "NoiseestDecrease", rates in dB/s).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseestBasicGetType();

// Null on failure (sizes that cannot be used, node or arrays).
tTovixAlgCoreCommonNoiseestBasic* TovixAlgCoreCommonNoiseestBasicInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      const tTovixAlgCoreConfig* psConfig,
                                                                      const char* pcPrefix, T_BOOL bSmoothedMagnitude,
                                                                      T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                                      T_INT iFrameshift, T_INT iNumChannels);
// Recomputes the three per-frame factors from the rates (after reading keys).
void TovixAlgCoreCommonNoiseestBasicUpdateFactors(tTovixAlgCoreCommonNoiseestBasic* psBasic);
// Magnitudes [C][K]; needs the smoothing stage (does nothing without it).
void TovixAlgCoreCommonNoiseestBasicProcess(tTovixAlgCoreCommonNoiseestBasic* psBasic, T_FLOAT** ppfMagnitude);
// Complex spectra [C][K]; needs the smoothing stage (does nothing without it).
void TovixAlgCoreCommonNoiseestBasicProcessComplex(tTovixAlgCoreCommonNoiseestBasic* psBasic,
                                                   tTovixAlgCoreComplex** ppcSpectra);
// The caller's smoothed magnitudes [C][K] stand in for the smoothing stage;
// ppfSmoothedMag is neither read nor written.
void TovixAlgCoreCommonNoiseestBasicProcessSmoothed(tTovixAlgCoreCommonNoiseestBasic* psBasic,
                                                    T_FLOAT** ppfSmoothedMag);
// Smoothed magnitudes and estimates back to 0.5.  0.
int TovixAlgCoreCommonNoiseestBasicReset(tTovixAlgCoreCommonNoiseestBasic* psBasic);
int TovixAlgCoreCommonNoiseestBasicFree(tTovixAlgCoreCommonNoiseestBasic* psBasic);

#endif
