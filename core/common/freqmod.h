#ifndef TOVIX_CORE_COMMON_FREQMOD_H
#define TOVIX_CORE_COMMON_FREQMOD_H
// Frequency modulation of the audio-effects channel strip: each channel is
// replaced by a sum of K carriers whose instantaneous frequencies follow the
// input (standard FM with the input as the modulating signal, for example to
// make a slow EEG signal audible as a tone whose pitch follows it):
//   y(n) = sum_k g_k cos(2 pi f_k t + 2 pi m_k I(n)),   I(n) = sum x T,
// so unit k sounds at f_k + m_k x(t) Hz.  With the power adjustment on, the
// sum is scaled by the smoothed input magnitude s and the factor v.
//
// The carrier time and the input integral are kept in double precision,
// each within one period, so the carrier phase stays exact to well below a
// milliradian over hours of running.
//
// Threads.  The tab writes f_k, m_k, g_k, the power-adjustment switch, a and
// v (single stores, no lock); the processing thread loads each once per
// frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonFreqmod
{
    T_BOOL bActive;                      // key "Active"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;                 // fs, Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fSamplePeriod;               // T = 1 / fs
    T_INT iNumParallelModulations;       // K >= 0
    T_FLOAT* pfGain;                     // [K] linear g_k (file: dB)
    T_FLOAT* pfModulationFrequency;      // [K] carrier f_k, Hz
    T_INT* piModulationIndex;            // [K] m_k, Hz per unit of input
    T_BOOL bPoweradjustActive;
    T_FLOAT fPoweradjustSmoothing;       // per-sample smoothing constant a (file: dB/s)
    T_FLOAT fPoweradjustOverestimation;  // linear v (file: dB)
    double** ppdSignalIntegral;          // [K][channels] I, within one period of m_k
    double** ppdTime;                    // [K][channels] carrier time t, within one period of f_k
    T_FLOAT* pfSmoothedEegInput;         // [channels] s
    // The smoothing rate as configured (dB/s), beside the constant a the
    // processing uses; a is derived from it in double precision, so that a
    // rate written back from a reads as the same rate.
    T_FLOAT fPoweradjustTimeconstSmooth;
} tTovixAlgCoreCommonFreqmod;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFreqmodGetType();

// Note the order: sample rate before frameshift.
tTovixAlgCoreCommonFreqmod* TovixAlgCoreCommonFreqmodInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                          T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumChannels);
// ppfFrame [channels][frameshift], replaced in place by the output.
T_FLOAT TovixAlgCoreCommonFreqmodProcess(tTovixAlgCoreCommonFreqmod* psFreqmod, T_FLOAT** ppfFrame);
int TovixAlgCoreCommonFreqmodReset(tTovixAlgCoreCommonFreqmod* psFreqmod);
int TovixAlgCoreCommonFreqmodFree(tTovixAlgCoreCommonFreqmod* psFreqmod);

// Per-sample smoothing constant a = 1 - 10^(-rate / (20 fs)) of a rate in
// dB/s, and the rate -20 fs log10(1 - a) of a constant, both formed in double
// precision (a single-precision 1 - 10^(...) keeps only about four digits of
// a constant this small).
T_FLOAT TovixAlgCoreCommonFreqmodSmoothingFromRate(T_FLOAT fDbPerSecond, T_FLOAT fSampleRate);
double TovixAlgCoreCommonFreqmodRateFromSmoothing(T_FLOAT fSmoothing, T_FLOAT fSampleRate);

#endif
