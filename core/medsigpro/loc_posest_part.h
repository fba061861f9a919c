#ifndef TOVIX_CORE_MEDSIGPRO_LOC_POSEST_PART_H
#define TOVIX_CORE_MEDSIGPRO_LOC_POSEST_PART_H
// Leading fields of a position estimator of the localisation that reads the
// sensors' frames: the common module head (switch, memory context,
// profiler record), then the rate and the sizes its owner hands it.  The
// estimator's struct derives from it, so each field keeps its name in the
// estimator (ps->iNumSensors).
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLocPosestPart
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;  // N
    T_INT iNumSensors;  // M
} tTovixAlgCoreMedsigproLocPosestPart;

#endif
