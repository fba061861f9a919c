#ifndef TOVIX_CORE_CTC_MONOSTEREO_H
#define TOVIX_CORE_CTC_MONOSTEREO_H
// Mono/stereo stage of the phone-channel simulations: while active every
// output channel carries the mean of the input channels.  Its one key, its
// switch (default off), lives in "ctc.ini", which both channel transmission
// families read; no writer of the program writes that file.  The switch is
// also saved in the family's file ("% Actives"), which the family reads
// after building the stage, so a saved switch wins there; "ctc.ini" may
// spell it either way.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCtcMonostereo
{
    T_BOOL bActive;  // mixes to mono while set (GUI-written, read once per frame by the owner)
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;
    T_INT iNumChannels;
} tTovixAlgCoreCtcMonostereo;

const tTovixAlgCoreModuleType* TovixAlgCoreCtcMonostereoGetType();

tTovixAlgCoreCtcMonostereo* TovixAlgCoreCtcMonostereoInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfIn and ppfOut [iNumChannels][iFrameshift], distinct.  The input is left
// scaled by 1 / iNumChannels.
void TovixAlgCoreCtcMonostereoProcess(tTovixAlgCoreCtcMonostereo* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
// Releases a stage that owns no buffers (mono/stereo); 0 or the deinit result.
int TovixAlgCoreCtcFreeBareModule(tTovixAlgCoreCtcMonostereo* ps);

#endif
