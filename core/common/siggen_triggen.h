#ifndef TOVIX_CORE_COMMON_SIGGEN_TRIGGEN_H
#define TOVIX_CORE_COMMON_SIGGEN_TRIGGEN_H
// Trigger generator: a periodic rectangular pulse train, the same on every
// channel.  A pulse of floor(fs * fPulseLength) samples of height fAmplitude
// starts every floor(fs / fPulseRate) + 1 samples; both counts are
// recomputed every frame, so edits apply at the next frame.  A pulse rate
// whose period is no non-negative int (0, negative, not finite, or so small
// that the period exceeds the int range) gives a constant fAmplitude while
// the pulse length is at least one sample; a pulse length of 0 samples (or
// a height that is not finite) gives zeros.
//
// Keys under the module's memory-context key: "bActive", "fAmplitude",
// "fPulseRate" (Hz), "fPulseLength" (s).  Threads: the tab writes the three
// values while processing runs (relaxed stores); process reads each once per
// frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonSiggenTriggen
{
    T_BOOL bActive;           // read by the owner; default 1
    T_INT iCounter;           // position in the pulse period, 0 ... iPeriod
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;      // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_INT iPulseLength;       // samples
    T_INT iPeriod;            // samples; a pulse starts every iPeriod + 1 samples
    T_FLOAT fAmplitude;       // default 5
    T_FLOAT fPulseRate;       // Hz; default 3
    T_FLOAT fPulseLength;     // s; default 0.001
} tTovixAlgCoreCommonSiggenTriggen;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenTriggenGetType();

// pcModuleKey replaces the key "Triggenerator" when not empty; pcCaller
// extends the long name.  Null on failure.
tTovixAlgCoreCommonSiggenTriggen* TovixAlgCoreCommonSiggenTriggenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      const tTovixAlgCoreConfig* psConfig,
                                                                      const char* pcModuleKey, const char* pcCaller,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                      T_INT iNumChannels);
// ppfOut [channels][frameshift].
void TovixAlgCoreCommonSiggenTriggenProcess(tTovixAlgCoreCommonSiggenTriggen* psTriggen, T_FLOAT** ppfOut);
// The next sample starts a pulse.  0.
int TovixAlgCoreCommonSiggenTriggenReset(tTovixAlgCoreCommonSiggenTriggen* psTriggen);
int TovixAlgCoreCommonSiggenTriggenFree(tTovixAlgCoreCommonSiggenTriggen* psTriggen);

// Samples of fs * fSeconds or fs / fRate as the generator counts them:
// truncated toward zero; -1 when the value is no non-negative int.
T_INT TovixAlgCoreCommonSiggenTriggenSamples(T_FLOAT fValue);

#endif
