#ifndef TOVIX_CORE_COMMON_GAIN_DELAY_H
#define TOVIX_CORE_COMMON_GAIN_DELAY_H
// Gain and delay of time-domain frames, in place and in this order: a
// whole-sample delay line per channel, a linear gain per channel and an
// optional sign inversion per channel.
//
// Keys are read under the key prefix followed by the node key ("Gaindelay"
// unless the owner names the node): "GainEnabled", "DelayEnabled",
// "InversionEnabled", "Active", "MaxDelayInMs" (ms), "InversionActive%d",
// "Gain%d" (dB) and "Delay%d" (ms).  Which parts exist is fixed at init; a
// tab may store gains, delays and inversion flags while processing runs, each
// read once per channel and frame.
#include "core/common/delay.h"
#include "core/common/gain.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonGainDelay
{
    T_BOOL bActive;                               // module switch, tested by the owner
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonDelay* psDelay;            // null when bDelayEnabled was off at init
    tTovixAlgCoreCommonGain* psGain;              // always built
    T_BOOL bGainEnabled;                          // only decides whether the section writes the gains
    T_BOOL bDelayEnabled;                         // the delay line exists
    T_BOOL bInversionEnabled;                     // the inversion flags exist and inversion runs
    T_BOOL* pbInversionActive;                    // [channels], only with bInversionEnabled
    T_INT iFrameshift;
    T_FLOAT fSampleRate;                          // Hz
    T_INT iNumChannels;
    T_FLOAT fMaxDelayInMs;                        // capacity of the delay line, ms
} tTovixAlgCoreCommonGainDelay;

// Key, array and the switches of the module (the gains and delays are the
// gain's and the delay line's parameters).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonGainDelayGetType();

// pcNodeKey and pcDescription may be null or empty (key "Gaindelay", long
// name "Gain and delay").
tTovixAlgCoreCommonGainDelay* TovixAlgCoreCommonGainDelayInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcNodeKey, const char* pcDescription,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumChannels);
void TovixAlgCoreCommonGainDelayProcess(tTovixAlgCoreCommonGainDelay* psGainDelay, T_FLOAT** ppfFrames);
int TovixAlgCoreCommonGainDelayReset(tTovixAlgCoreCommonGainDelay* psGainDelay);
int TovixAlgCoreCommonGainDelayFree(tTovixAlgCoreCommonGainDelay* psGainDelay);

#endif
