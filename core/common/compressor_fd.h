#ifndef TOVIX_CORE_COMMON_COMPRESSOR_FD_H
#define TOVIX_CORE_COMMON_COMPRESSOR_FD_H
// Frequency-domain compressor: the subband twin of compressor.h.  One gain
// computer per channel and subband on complex spectra, each subband scaled by
// its own real gain computed from the same subband of a side-chain spectrum.
// Attack, release, ratio, make-up gain and the automatic threshold's offset
// and smoothing are per channel (keys, defaults, ranges and conversions as in
// compressor.h); thresholds, side chains and gains per channel and subband.
//
// Level scale: a subband's level is 10 log10(|X| + 1e-15), ten times the log
// of the magnitude (half of the bin's level in dB); side chains, thresholds,
// offsets and fMinimumLevel all use this scale, so a ratio R acts as
// 2R / (R + 1) on true dB.
//
// Threads.  A tab writes the per-channel scalar fields from the GUI thread
// (TovixAlgCoreFieldStore; Process loads each once per frame).  The rows of
// thresholds and automatic thresholds belong to the processing thread: a tab
// asks for a new threshold row or for the automatic threshold to start at the
// side chain through the two request functions below, and Process carries
// the request out at the top of the channel's next frame, so no frame sees
// a row half written.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonCompressorFd
{
    T_BOOL bActive;  // read by the owner, not by Process
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_INT iNumSubbands;
    T_FLOAT* pfRatio;            // [channels] 1 / ratio
    T_FLOAT** ppfThreshold;      // [channels][subbands] in use
    T_FLOAT* pfAttack;           // [channels] per frame
    T_FLOAT* pfRelease;          // [channels] per frame
    T_FLOAT* pfMakeUpGain;       // [channels] linear
    T_FLOAT fMinimumLevel;       // default -80, below 0
    T_BOOL* pbAutoThreshold;     // [channels]
    T_FLOAT* pfThresholdOffset;  // [channels]
    T_FLOAT* pfSmooth;           // [channels] smoothing constant of the automatic threshold
    T_FLOAT** ppfReduction;      // [channels][subbands] gain of the last frame
    T_FLOAT** ppfSideChaindB;    // [channels][subbands]
    T_FLOAT** ppfAutoThreshold;  // [channels][subbands]
    T_FLOAT* pfTmpMag;           // [subbands] levels of the channel being processed
    // Configured values, as the file and the tab give them.
    T_FLOAT* pfAttackMs;         // [channels] ms
    T_FLOAT* pfReleaseMs;        // [channels] ms
    T_FLOAT* pfRatioX;           // [channels] X of X:1 (at least 1)
    T_FLOAT* pfSmoothingdBps;    // [channels] dB/s
    T_FLOAT* pfThresholdChannel; // [channels] threshold given for all subbands of the channel
    // Requests of a tab (see Threads), taken by Process.
    T_BOOL* pbThresholdRowRequest;  // [channels] fill the threshold row with pfThresholdChannel
    T_BOOL* pbAutoSeedRequest;      // [channels] start the automatic thresholds at the side chain
} tTovixAlgCoreCommonCompressorFd;

// Key "CompressorFd"; the keys of compressor.h, "ThresholdChannel%d" setting
// a whole row.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonCompressorFdGetType();

tTovixAlgCoreCommonCompressorFd* TovixAlgCoreCommonCompressorFdInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    const char* pcPrefix, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumChannels,
                                                                    T_INT iNumSubbands);
// ppcSignal [channels][subbands] scaled in place; ppcSideChain only read (may
// be ppcSignal).
void TovixAlgCoreCommonCompressorFdProcess(tTovixAlgCoreCommonCompressorFd* ps, tTovixAlgCoreComplex** ppcSignal,
                                           tTovixAlgCoreComplex** ppcSideChain);
// GUI thread: every subband of channel c takes the threshold fThreshold (dB,
// this module's level scale).  pfThresholdChannel[c] holds it at once, the
// row from the next frame on.  Nothing for a channel out of range.
void TovixAlgCoreCommonCompressorFdRequestThreshold(tTovixAlgCoreCommonCompressorFd* ps, T_INT iChannel,
                                                    T_FLOAT fThreshold);
// GUI thread: at the next frame the automatic thresholds of channel c start
// at the side-chain levels (at least fMinimumLevel).
void TovixAlgCoreCommonCompressorFdRequestAutoSeed(tTovixAlgCoreCommonCompressorFd* ps, T_INT iChannel);
// Side chains to fMinimumLevel.  0.
int TovixAlgCoreCommonCompressorFdReset(tTovixAlgCoreCommonCompressorFd* ps);
int TovixAlgCoreCommonCompressorFdFree(tTovixAlgCoreCommonCompressorFd* ps);

// pfLevel[k] = 10 log10(|pcSpectrum[k]| + 1e-15) (vectorised; within 1e-6
// relative + 2e-6 dB of the exact value for finite input).
void TovixAlgCoreCommonCompressorFdLevels(const tTovixAlgCoreComplex* pcSpectrum, T_FLOAT* pfLevel, int iLen);

#endif
