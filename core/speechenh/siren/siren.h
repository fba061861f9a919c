#ifndef TOVIX_CORE_SPEECHENH_SIREN_SIREN_H
#define TOVIX_CORE_SPEECHENH_SIREN_SIREN_H
// Siren detection, the detector of event detection: a chain of three stages
// (pre-processing, neural network, post-processing) that hold their work
// buffers and no processing yet.  Process passes input channel 0 through to
// output channel 0; the other output channels are left as they are.
//
// "siren.ini" (no prefix): "fSampleRate" and "iNumChannels", defaults the
// caller's; counts below 1 are refused (level 3, init fails).  Threads:
// init, reset and free on the start-up and shut-down jobs, process on the
// processing thread; bActive is written by the event-detection overview.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhEventdetectSirenStage
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_FLOAT** ppfIn;   // [iNumChannels][iFrameshift]
    T_FLOAT** ppfOut;  // [1][iFrameshift]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreSpeechenhEventdetectSirenStage;

typedef struct tTovixAlgCoreSpeechenhEventdetectSiren
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;   // "fSampleRate"
    T_INT iNumChannels;    // "iNumChannels"
    T_FLOAT** ppfIn;       // [iNumChannels][iFrameshift] work buffer
    T_FLOAT** ppfOut;      // [1][iFrameshift] work buffer
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreSpeechenhEventdetectSirenStage* psPreproc;
    tTovixAlgCoreSpeechenhEventdetectSirenStage* psNnet;
    tTovixAlgCoreSpeechenhEventdetectSirenStage* psPostproc;
} tTovixAlgCoreSpeechenhEventdetectSiren;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhEventdetectSirenGetType();
// The module's switch as its file is written (no init reads it).
const struct tTovixAlgCoreParamTable* TovixAlgCoreSpeechenhEventdetectSirenShownSwitchTable();

tTovixAlgCoreSpeechenhEventdetectSiren* TovixAlgCoreSpeechenhEventdetectSirenInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels);
// Rows of at least iFrameshift samples; one input and one output row at least.
void TovixAlgCoreSpeechenhEventdetectSirenProcess(tTovixAlgCoreSpeechenhEventdetectSiren* ps, T_FLOAT** ppfIn,
                                                  T_FLOAT** ppfOut);
int TovixAlgCoreSpeechenhEventdetectSirenReset(tTovixAlgCoreSpeechenhEventdetectSiren* ps);
int TovixAlgCoreSpeechenhEventdetectSirenFree(tTovixAlgCoreSpeechenhEventdetectSiren* ps);

tTovixAlgCoreSpeechenhEventdetectSirenStage* TovixAlgCoreSpeechenhEventdetectSirenPreprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels);
tTovixAlgCoreSpeechenhEventdetectSirenStage* TovixAlgCoreSpeechenhEventdetectSirenNnetInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels);
tTovixAlgCoreSpeechenhEventdetectSirenStage* TovixAlgCoreSpeechenhEventdetectSirenPostprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels);
int TovixAlgCoreSpeechenhEventdetectSirenStageReset(tTovixAlgCoreSpeechenhEventdetectSirenStage* ps);
int TovixAlgCoreSpeechenhEventdetectSirenStageFree(tTovixAlgCoreSpeechenhEventdetectSirenStage* ps);

#endif
