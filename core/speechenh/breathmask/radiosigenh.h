#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_RADIOSIGENH_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_RADIOSIGENH_H
// Radio signal enhancement of the breathing mask: the stage for the radio
// downlink with an optional noise estimation (the common selector, basic
// scheme only, key infix "SigenhRadiosigenh"), a three-term noise reduction
// and a bandwidth extension.  All of it is configured, shown, written back
// and freed, but nothing runs per frame: there is no process and no reset,
// and the radio downlink spectra pass the stage unchanged.
//
// Keys (no prefix): "SigenhRadiosigenhActive",
// "SigenhRadiosigenh{Bandwidthext,Noiseest,Noisesupp}Enabled",
// "SigenhRadiosigenhNoisesuppActive" (the noise reduction's own default:
// on), "SigenhRadiosigenhBandwidthextActive".
#include "core/common/noiseest.h"
#include "core/common/noisered.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhBreathmaskBandwidthext
{
    T_BOOL bActive;  // "SigenhRadiosigenhBandwidthextActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
} tTovixAlgCoreSpeechenhBreathmaskBandwidthext;

typedef struct tTovixAlgCoreSpeechenhBreathmaskRadiosigenh
{
    T_BOOL bActive;  // "SigenhRadiosigenhActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bNoiseestEnabled;
    T_BOOL bBandwidthextEnabled;
    T_BOOL bNoisesuppEnabled;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    tTovixAlgCoreCommonNoiseest* psNoiseest;
    tTovixAlgCoreCommonNoisered3Terms* psNoisesupp;
    tTovixAlgCoreSpeechenhBreathmaskBandwidthext* psBandwidthext;
} tTovixAlgCoreSpeechenhBreathmaskRadiosigenh;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskRadiosigenhGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskBandwidthextGetType();

// Null when the stage or one of its parts cannot be made.
tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* TovixAlgCoreSpeechenhBreathmaskRadiosigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels);
// Null accepted (0).  The first non-zero result of the parts, else the
// stage's own deinit result.
int TovixAlgCoreSpeechenhBreathmaskRadiosigenhFree(tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* ps);

tTovixAlgCoreSpeechenhBreathmaskBandwidthext* TovixAlgCoreSpeechenhBreathmaskBandwidthextInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels);
// The module deinit wrapper (null accepted).
int TovixAlgCoreSpeechenhBreathmaskBandwidthextFree(tTovixAlgCoreSpeechenhBreathmaskBandwidthext* ps);

#endif
