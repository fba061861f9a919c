#ifndef TOVIX_CORE_COMMON_NOISEEST_BASIC_EXTENDED_H
#define TOVIX_CORE_COMMON_NOISEEST_BASIC_EXTENDED_H
// Basic noise estimation driven by two spectra of the same size: one
// estimate per channel and subband rises (3 dB/s) only while both inputs lie
// above it and falls (10 dB/s) otherwise, never below 1e-10.  A spectrum that
// is "used" is smoothed over time (300 dB/s, magnitude |re| + |im|); one that
// is not used enters with its exact magnitude of the frame.  With neither
// spectrum used the estimates stay as they are.  The rates are fixed; no
// configuration keys.  Arrays are [channel][subband].
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonNoiseestBasicExtended
{
    T_BOOL bActive;                  // process does nothing while 0
    tTovixAlgCoreMemManagement* psMemManagement;
    T_FLOAT fSampleRate;             // fs, Hz
    T_INT iNumSubbands;              // K
    T_INT iFrameshift;               // R
    T_INT iNumChannels;              // C
    T_FLOAT fSmoothingTimeConstant1; // dB/s, 300 when the first spectrum is used, else 0
    T_FLOAT fSmoothingTimeConstant2; // dB/s, 300 when the second spectrum is used, else 0
    T_FLOAT fSmoothingFactor1;       // per-frame weight of the new magnitude
    T_FLOAT fSmoothingFactor2;
    T_FLOAT fIncreasedBPerSecond;    // 3
    T_FLOAT fIncreaseFactor;
    T_FLOAT fDecreasedBPerSecond;    // 10
    T_FLOAT fDecreaseFactor;
    T_BOOL bUseFirstSpectrum;
    T_BOOL bUseSecondSpectrum;
    T_FLOAT* pfLocEps;               // [K] 1e-10
    T_FLOAT** ppfSmoothedMag1;       // [C][K] only when the first spectrum is used
    T_FLOAT** ppfSmoothedMag2;       // [C][K] only when the second spectrum is used
    T_FLOAT** ppfNoiseEstMag;        // [C][K]
} tTovixAlgCoreCommonNoiseestBasicExtended;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseestBasicExtendedGetType();

tTovixAlgCoreCommonNoiseestBasicExtended* TovixAlgCoreCommonNoiseestBasicExtendedInit(
    tTovixAlgCoreMemManagement* psMemParent, T_BOOL bUseFirstSpectrum, T_BOOL bUseSecondSpectrum,
    T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iFrameshift, T_INT iNumChannels);
// Two complex spectra [C][K] of one frame.
void TovixAlgCoreCommonNoiseestBasicExtendedProcess(tTovixAlgCoreCommonNoiseestBasicExtended* psExtended,
                                                    tTovixAlgCoreComplex** ppcFirst, tTovixAlgCoreComplex** ppcSecond);
// Smoothed magnitudes and estimates back to 0.5.  0.
int TovixAlgCoreCommonNoiseestBasicExtendedReset(tTovixAlgCoreCommonNoiseestBasicExtended* psExtended);
int TovixAlgCoreCommonNoiseestBasicExtendedFree(tTovixAlgCoreCommonNoiseestBasicExtended* psExtended);

#endif
