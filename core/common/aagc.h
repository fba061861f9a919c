#ifndef TOVIX_CORE_COMMON_AAGC_H
#define TOVIX_CORE_COMMON_AAGC_H
// Analog gain control of a device's inputs: keeps each controlled channel's
// peak near a target level by choosing the analog gain of the card or
// amplifier, and divides the digital input by the gain in use so that the
// processing sees a level that does not jump with it.  It applies no gain to
// the device itself: once per decision period it reports the new gain per
// channel (linear amplitude factor, -1 for "unchanged") and the caller hands
// them to the device.
//
// Runs first in a device's input chain, on the device's thread; the owner
// tests bActive.  A tab writes the scalar settings and channel flags while it
// runs; they are read once per frame.  Levels and gains are linear.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonAagc
{
    T_BOOL bActive;              // 0 unless the configuration sets it
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;          // input channels
    T_FLOAT fInitialGain;        // gain after reset (40)
    T_FLOAT fTargetModulation;   // target peak (0.1)
    T_FLOAT fMinGain;            // 10
    T_FLOAT fMaxGain;            // 10^3.25 (65 dB)
    T_BOOL* pbChannelActive;     // [channel] controlled
    T_INT iTimeNoAction;         // frames between decisions
    T_FLOAT fTolerance;          // factor allowed around the target (2)
    T_FLOAT* pfSetGain;          // [channel] gain in use
    T_FLOAT fUpperTolerance;     // target x tolerance, renewed every frame
    T_FLOAT fLowerTolerance;     // target / tolerance
    T_FLOAT* pfMaximum;          // [channel] largest |x| since the last decision
    T_FLOAT** ppfIn;             // [channel][frameshift] copy of the input frame
    T_FLOAT** ppfOut;            // [channel][frameshift] copy of the output frame
    T_INT iFrameCounter;         // frames since the last decision
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreCommonAagc;

// Key, arrays and keys (dB, seconds) of the analog gain control.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonAagcGetType();

// pcKey names the context and prefixes the keys ("PAAagc").  Null on any
// failure, without a message (the owner reports it).  The gains in use
// start at fInitialGain.
tTovixAlgCoreCommonAagc* TovixAlgCoreCommonAagcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                    const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                    const char* pcLongName, T_INT iFrameshift, T_FLOAT fSampleRate,
                                                    T_INT iNumChannels);
// Divides the controlled channels of ppfFrame in place by their gains in use;
// pfGains[channel] gets the new gain in a frame with a decision that changed
// it, else -1.  Every gain reported lies in [fMinGain, fMaxGain].
void TovixAlgCoreCommonAagcProcess(tTovixAlgCoreCommonAagc* psAagc, T_FLOAT** ppfFrame, T_FLOAT* pfGains);
int TovixAlgCoreCommonAagcReset(tTovixAlgCoreCommonAagc* psAagc);
int TovixAlgCoreCommonAagcFree(tTovixAlgCoreCommonAagc* psAagc);

#endif
