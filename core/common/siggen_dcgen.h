#ifndef TOVIX_CORE_COMMON_SIGGEN_DCGEN_H
#define TOVIX_CORE_COMMON_SIGGEN_DCGEN_H
// DC generator: a constant value per channel, each channel switched on by
// its own flag.  No state between frames: the output follows the fields at
// once.  An embedding module may drive channels through the external-control
// record (a flag of exactly 1 drives the channel with its pfAmplitude, also
// when the channel's own flag is off).  A value that is not finite gives
// zeros.
//
// Keys under the module's memory-context key: "bActive", then per channel
// "pfValue%d" and "pbActive%d".  The module starts switched off (bActive 0).
// Threads: the tab writes values and flags while processing runs (relaxed
// stores); process reads each once per frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonSiggenDcgen
{
    T_BOOL bActive;                   // read by the embedding generator; default 0
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT* pfValue;                 // [n] the constant of each channel
    T_BOOL* pbActive;                 // [n] channel on
} tTovixAlgCoreCommonSiggenDcgen;

typedef struct tTovixAlgCoreCommonSiggenDcgenExternalControl
{
    T_BOOL* pbActive;      // [n] 1: the channel outputs pfAmplitude
    T_FLOAT* pfAmplitude;  // [n]
    T_INT iNumChannels;
} tTovixAlgCoreCommonSiggenDcgenExternalControl;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenDcgenGetType();

// pcModuleKey replaces the key "DCgenerator" when not empty; pcCaller
// extends the long name.  Null on failure.
tTovixAlgCoreCommonSiggenDcgen* TovixAlgCoreCommonSiggenDcgenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                                  const tTovixAlgCoreConfig* psConfig,
                                                                  const char* pcModuleKey, const char* pcCaller,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                  T_INT iNumChannels);
// ppfOut [n][frameshift]; psControl may be null.
void TovixAlgCoreCommonSiggenDcgenProcess(tTovixAlgCoreCommonSiggenDcgen* psDcgen,
                                          const tTovixAlgCoreCommonSiggenDcgenExternalControl* psControl,
                                          T_FLOAT** ppfOut);
int TovixAlgCoreCommonSiggenDcgenFree(tTovixAlgCoreCommonSiggenDcgen* psDcgen);

tTovixAlgCoreCommonSiggenDcgenExternalControl* TovixAlgCoreCommonSiggenDcgenInitExternalControl(
    tTovixAlgCoreCommonSiggenDcgen* psDcgen);
int TovixAlgCoreCommonSiggenDcgenFreeExternalControl(tTovixAlgCoreCommonSiggenDcgen* psDcgen,
                                                     tTovixAlgCoreCommonSiggenDcgenExternalControl* psControl);
int TovixAlgCoreCommonSiggenDcgenDeactivateExternalControl(tTovixAlgCoreCommonSiggenDcgenExternalControl* psControl);

#endif
