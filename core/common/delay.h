#ifndef TOVIX_CORE_COMMON_DELAY_H
#define TOVIX_CORE_COMMON_DELAY_H
// Multichannel integer-sample delay line for time-domain frames, with
// optional per-frame minimum and maximum recording.  Delays are given in ms
// per channel (pfChannelSpecDelayInMs) and held in samples
// (piChannelSpecDelayInSamples); both may be written by owners and tabs at run
// time.  Every delay is kept within 0 .. iMaxDelay: SetParameters clamps with
// a warning, and Process clamps again at the point of use, so no value can
// make it read outside the ring.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonDelay
{
    T_BOOL bActive;
    T_BOOL bMinMaxEnabled;
    T_INT iFrameshift;              // N
    T_FLOAT fSampleRate;            // Hz
    T_INT iNumChannels;
    T_INT iWriteFrameIndex;         // ring slot of the next frame, 0 .. D/N
    T_INT iMaxDelay;                // D, a multiple of N, at least N
    T_INT iNumFrameSlots;           // D/N + 1
    T_FLOAT* pfChannelSpecDelayInMs;       // [channels]
    T_INT* piChannelSpecDelayInSamples;    // [channels]
    T_FLOAT** ppfRingBuffer;               // [channels][D + N]
    T_FLOAT** ppfMinValueOfEachFrame;      // [channels][D/N + 1]
    T_FLOAT** ppfMaxValueOfEachFrame;      // [channels][D/N + 1]
    tTovixAlgCoreMemManagement* psMemManagement;
} tTovixAlgCoreCommonDelay;

// Key, arrays and parameters of the delay: "Active" and the delays in ms
// ("Delay%d"), each with the owner's key prefix (SetParameters).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonDelayGetType();

tTovixAlgCoreCommonDelay* TovixAlgCoreCommonDelayInit(tTovixAlgCoreMemManagement* psMemParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iMaxDelay);
int TovixAlgCoreCommonDelaySetParameters(tTovixAlgCoreCommonDelay* psDelay, const tTovixAlgCoreConfig* psConfig,
                                         T_FLOAT fDefaultDelayInMs, const char* pcPrefix);
void TovixAlgCoreCommonDelayProcess(tTovixAlgCoreCommonDelay* psDelay, T_FLOAT** ppfFrames);
// The same, each channel leaving multiplied by its linear gain pfGains[c]
// (read once per channel and frame): the bits of the delay line followed
// by a gain stage, in one pass over the delayed samples.
void TovixAlgCoreCommonDelayProcessScaled(tTovixAlgCoreCommonDelay* psDelay, T_FLOAT** ppfFrames,
                                          const T_FLOAT* pfGains);
int TovixAlgCoreCommonDelayReset(tTovixAlgCoreCommonDelay* psDelay);
void TovixAlgCoreCommonDelayEnableMinMax(tTovixAlgCoreCommonDelay* psDelay, T_BOOL bOn);
T_FLOAT TovixAlgCoreCommonDelayGetMaxValue(tTovixAlgCoreCommonDelay* psDelay, T_INT iChannel);
T_FLOAT TovixAlgCoreCommonDelayGetMinValue(tTovixAlgCoreCommonDelay* psDelay, T_INT iChannel);
int TovixAlgCoreCommonDelayFree(tTovixAlgCoreCommonDelay* psDelay);

#endif
