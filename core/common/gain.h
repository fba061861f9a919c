#ifndef TOVIX_CORE_COMMON_GAIN_H
#define TOVIX_CORE_COMMON_GAIN_H
// Per-channel gain of time-domain frames: every channel of a frame is
// multiplied in place by its own linear factor (pfGains, full scale 1.0).
// The owner sets the factors (SetParameters: a default in dB and the keys
// "Gain%d" in dB under its key prefix); a tab may store single factors while
// processing runs, each read once per channel and frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonGain
{
    T_BOOL bActive;                               // 1 after init; owners test it before processing
    tTovixAlgCoreMemManagement* psMemManagement;  // own context "Gain"
    T_INT iFrameshift;                            // samples per channel and frame
    T_INT iNumChannels;
    T_FLOAT* pfGains;                             // [channels] linear factors
} tTovixAlgCoreCommonGain;

// Key, array and the parameter "Gain%d" (dB) of the gain.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonGainGetType();

tTovixAlgCoreCommonGain* TovixAlgCoreCommonGainInit(tTovixAlgCoreMemManagement* psMemParent, T_INT iFrameshift,
                                                    T_INT iNumChannels);
// Every factor 10^(default/20), then each channel's "Gain%d" (dB) under the
// prefix where the configuration has it.  0, or -1 when a key does not fit.
int TovixAlgCoreCommonGainSetParameters(tTovixAlgCoreCommonGain* psGain, const tTovixAlgCoreConfig* psConfig,
                                        T_FLOAT fDefaultGainInDb, const char* pcPrefix);
// Does not test bActive (the owner does).
void TovixAlgCoreCommonGainProcess(tTovixAlgCoreCommonGain* psGain, T_FLOAT** ppfFrames);
int TovixAlgCoreCommonGainFree(tTovixAlgCoreCommonGain* psGain);

#endif
