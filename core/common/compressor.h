#ifndef TOVIX_CORE_COMMON_COMPRESSOR_H
#define TOVIX_CORE_COMMON_COMPRESSOR_H
// Time-domain compressor with a separate side chain, one gain computer per
// channel.  Per frame and channel: the side-chain level L (mean power in dB,
// 10 log10(E/F + 1e-15)) is tracked by the side chain S with at most the
// attack step up and the release step down (dB per frame); above the
// threshold T the frame is scaled by 10^(-(1 - 1/R)(S - T)/20) (no knee), and
// every frame by the make-up gain.  An automatic threshold follows L
// (first-order smoothing, only while L is above fMinimumLevel) plus an
// offset.
//
// Units: the configured values (ms, X:1, dB/s) are kept beside the derived
// ones the processing reads (dB steps per frame, 1/X, smoothing constant).
// An attack or release time of x ms gives the step
//   0.9 (-fMinimumLevel) (1000 / x) (F / fs) dB per frame,
// so 0 ms is an infinite step (the side chain follows the level at once).
//
// Threads.  A tab writes the per-channel fields (one float or byte each)
// from the GUI thread; the processing thread loads each once per frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonCompressor
{
    T_BOOL bActive;  // read by the owner, not by Process
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT* pfRatio;            // [channels] 1 / ratio
    T_FLOAT* pfThreshold;        // [channels] dB in use (overwritten by the automatic threshold)
    T_FLOAT* pfAttack;           // [channels] dB per frame
    T_FLOAT* pfRelease;          // [channels] dB per frame
    T_FLOAT* pfMakeUpGain;       // [channels] linear
    T_FLOAT fMinimumLevel;       // dB (default -80), below 0
    T_BOOL* pbAutoThreshold;     // [channels]
    T_FLOAT* pfThresholdOffset;  // [channels] dB
    T_FLOAT* pfSmooth;           // [channels] smoothing constant 0..1 of the automatic threshold
    T_FLOAT* pfReduction;        // [channels] gain of the last frame (1: not above the threshold)
    T_FLOAT* pfSideChaindB;      // [channels] tracked level, dB
    T_FLOAT* pfAutoThreshold;    // [channels] smoothed level, dB
    // Configured values, as the file and the tab give them.
    T_FLOAT* pfAttackMs;         // [channels] ms
    T_FLOAT* pfReleaseMs;        // [channels] ms
    T_FLOAT* pfRatioX;           // [channels] X of X:1 (at least 1)
    T_FLOAT* pfSmoothingdBps;    // [channels] dB/s
} tTovixAlgCoreCommonCompressor;

// Key "Compressor"; one parameter table: "Active", "MinimumLevel" and the
// per-channel keys "AutoThresholdChannel%d", "ThresholdOffsetChannel%d",
// "SmoothingdBpsChannel%d", "AttackChannel%d", "ReleaseChannel%d",
// "RatioChannel%d", "ThresholdChannel%d", "MakeupGainChannel%d".
const tTovixAlgCoreModuleType* TovixAlgCoreCommonCompressorGetType();

// Values out of range (a ratio below 1, a minimum level not below 0 dB,
// negative times) are refused with a warning and the default kept.  A
// channel without a smoothing key takes the value of the nearest lower
// channel that has one.
tTovixAlgCoreCommonCompressor* TovixAlgCoreCommonCompressorInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                const char* pcPrefix, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfSignal scaled in place; ppfSideChain only read (may be ppfSignal).
void TovixAlgCoreCommonCompressorProcess(tTovixAlgCoreCommonCompressor* ps, T_FLOAT** ppfSignal,
                                         T_FLOAT** ppfSideChain);
// Side chains to fMinimumLevel; the automatic thresholds stay.  0.
int TovixAlgCoreCommonCompressorReset(tTovixAlgCoreCommonCompressor* ps);
int TovixAlgCoreCommonCompressorFree(tTovixAlgCoreCommonCompressor* ps);

// Conversions shared with the frequency-domain twin and the tabs.
// Attack or release time (ms) -> step in dB per frame.
T_FLOAT TovixAlgCoreCommonCompressorStepFromMs(T_FLOAT fMs, T_FLOAT fMinimumLevel, T_INT iFrameshift,
                                               T_FLOAT fSampleRate);
// Smoothing rate (dB/s) -> per-frame constant 1 - 10^(-x F / (20 fs)).
T_FLOAT TovixAlgCoreCommonCompressorSmoothFromDbps(T_FLOAT fDbps, T_INT iFrameshift, T_FLOAT fSampleRate);

#endif
