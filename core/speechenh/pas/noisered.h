#ifndef TOVIX_CORE_SPEECHENH_PAS_NOISERED_H
#define TOVIX_CORE_SPEECHENH_PAS_NOISERED_H
// Public-address noise reduction: power subtraction with a spectral floor,
// per microphone i and subband k
//   a = 1 - fOverestNoise * N^2 / M^2,  factor = max(a, fSpectralFloor),
// with M the smoothed magnitude and N the noise magnitude of the noise
// estimation.  N = 0 gives the factor 1; M = 0 with N > 0 (and any ratio
// above 1e6) counts as a ratio of 1e6, so the floor applies and no NaN or
// Inf reaches a factor or an output.
//
// Comfort noise: a bin whose decision value 1 - fCnOverest * N^2 / m^2 (m a
// magnitude smoothed with fCnSmoothing) exceeds fActivityThreshold is
// replaced by uniform noise of amplitude fSpectralFloor * N * 1.7355.  No key
// sets fCnOverest or fCnSmoothing (both 0), so m stays 0, the decision is 0
// and nothing is replaced: the injection is a placeholder.
//
// fOverestNoise (power factor of "OverestNoisedB") and fSpectralFloor
// (amplitude factor of -"SpectralFloordB") are what process reads, once per
// frame; a tab writes the dB field first and the factor last.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhPasNoiseRed
{
    T_BOOL bActive;        // "ActiveNoiseRed"
    T_BOOL bComfortNoise;  // "ActiveComfortNoise"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumSubbands;
    T_INT iNumMicIn;
    T_FLOAT fOverestNoisedB;   // "OverestNoisedB"
    T_FLOAT fOverestNoise;     // 10^(dB/10)
    T_FLOAT fSpectralFloordB;  // "SpectralFloordB"
    T_FLOAT fSpectralFloor;    // 10^(-dB/20)
    T_FLOAT fCnOverest;
    T_FLOAT fCnSmoothing;
    T_FLOAT fActivityThreshold;  // "ActivityThreshold"
    T_FLOAT** ppfAttFactor;       // [mics][subbands]
    T_FLOAT** ppfAttFactorUnlim;  // [mics][subbands]
    T_FLOAT** ppfWienerFilter;    // [mics][subbands] comfort-noise decision
    T_FLOAT** ppfMicMag;          // [mics][subbands] comfort-noise magnitudes
} tTovixAlgCoreSpeechenhPasNoiseRed;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasNoiseRedGetType();

tTovixAlgCoreSpeechenhPasNoiseRed* TovixAlgCoreSpeechenhPasNoiseRedInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        const tTovixAlgCoreConfig* psConfig,
                                                                        T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                        T_INT iNumSubbands, T_INT iNumMicIn);
// ppcIn, ppcOut [mics][subbands]; ppfSmoothedMag (M) and ppfNoiseMag (N)
// [mics][subbands].
void TovixAlgCoreSpeechenhPasNoiseRedProcess(tTovixAlgCoreSpeechenhPasNoiseRed* ps, tTovixAlgCoreComplex** ppcIn,
                                             tTovixAlgCoreComplex** ppcOut, T_FLOAT** ppfSmoothedMag,
                                             T_FLOAT** ppfNoiseMag);
int TovixAlgCoreSpeechenhPasNoiseRedReset(tTovixAlgCoreSpeechenhPasNoiseRed* ps);
int TovixAlgCoreSpeechenhPasNoiseRedFree(tTovixAlgCoreSpeechenhPasNoiseRed* ps);

// 10^(dB/10) and 10^(-dB/20): the two conversions of the noise reduction
// (shared with its tab).
T_FLOAT TovixAlgCoreSpeechenhPasNoiseRedOverestFactor(T_FLOAT fDb);
T_FLOAT TovixAlgCoreSpeechenhPasNoiseRedFloorFactor(T_FLOAT fDb);

#endif
