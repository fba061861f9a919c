#ifndef TOVIX_CORE_MEDSIGPRO_LOC_POSEST_H
#define TOVIX_CORE_MEDSIGPRO_LOC_POSEST_H
// Position estimation of the localisation (stand-in): the interface the
// localisation top calls.  Until the estimators exist it estimates nothing:
// its estimates are all zero, which the combination counts as absent.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLocPosest
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumSensors;
    T_INT iNumExcSignals;
    T_INT iNumPotSrc;
    T_INT eTargetType;
    T_INT iNumTargets;               // iNumExcSignals for type 0, iNumSensors otherwise
} tTovixAlgCoreMedsigproLocPosest;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestGetType();

// ppfLfMat [given][iNumPotSrc], ppfPotSrc [iNumPotSrc][6], piResPoints [3]
// stay the caller's.
tTovixAlgCoreMedsigproLocPosest* TovixAlgCoreMedsigproLocPosestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumSensors, T_INT iNumExcSignals, T_INT iNumPotSrc, T_INT eTargetType,
    T_FLOAT** ppfLfMat, T_FLOAT** ppfPotSrc, T_INT* piResPoints);
// ppfSensors [iNumSensors][F], ppfExc [iNumExcSignals][F] -> ppfEst [targets][6].
void TovixAlgCoreMedsigproLocPosestProcess(tTovixAlgCoreMedsigproLocPosest* ps, T_FLOAT** ppfSensors,
                                           T_FLOAT** ppfExc, T_FLOAT** ppfEst);
int TovixAlgCoreMedsigproLocPosestReset(tTovixAlgCoreMedsigproLocPosest* ps);
int TovixAlgCoreMedsigproLocPosestFree(tTovixAlgCoreMedsigproLocPosest* ps);

#endif
