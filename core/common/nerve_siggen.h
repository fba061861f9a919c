#ifndef TOVIX_CORE_COMMON_NERVE_SIGGEN_H
#define TOVIX_CORE_COMMON_NERVE_SIGGEN_H
// Nerve signal generator: plays a stored nerve response (a biphasic action
// potential of 1920 samples, peak 1) scaled by fAmplitude into every output
// channel when the first trigger row exceeds 4.  The response starts with
// the first sample of the frame in which the trigger is found and runs for
// 1920 samples; the frame after it is silent and blind to triggers; triggers
// during a response are ignored.  Where the frame shift does not divide
// 1920, the frame in which the table ends is filled with zeros after its
// last sample.
//
// Keys under the module's memory-context key: "bActive", "fAmplitude".
// Threads: the tab writes fAmplitude while processing runs (relaxed store,
// read once per frame).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum { TOVIX_NERVE_RESPONSE_LENGTH = 1920 };

typedef struct tTovixAlgCoreCommonNerveSiggen
{
    T_BOOL bActive;             // configured switch; the embedding module decides whether it runs
    T_FLOAT fSampleRate;        // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_INT iSampleIndex;         // next response sample; 0 when idle
    T_INT iResponseLength;      // 1920
    T_FLOAT fAmplitude;         // output scale; default 1
    T_BOOL bTriggered;          // a response is running
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    const T_FLOAT* pfResponse;  // the stored response (program constant)
} tTovixAlgCoreCommonNerveSiggen;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNerveSiggenGetType();
// The stored response, TOVIX_NERVE_RESPONSE_LENGTH samples.
const T_FLOAT* TovixAlgCoreCommonNerveSiggenResponse();

// pcModuleKey replaces the key "Nervesiggen" when not empty; pcCaller
// extends the long name "Nervesignalgenerator".  Null only when the module
// cannot be created.
tTovixAlgCoreCommonNerveSiggen* TovixAlgCoreCommonNerveSiggenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  const char* pcModuleKey, const char* pcCaller,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                  T_INT iNumChannels);
// ppfTrigger: only row 0 is examined; ppfOut [channels][frameshift].
void TovixAlgCoreCommonNerveSiggenProcess(tTovixAlgCoreCommonNerveSiggen* psNerve, T_FLOAT** ppfTrigger,
                                          T_FLOAT** ppfOut);
int TovixAlgCoreCommonNerveSiggenFree(tTovixAlgCoreCommonNerveSiggen* psNerve);

#endif
