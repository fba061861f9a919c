#ifndef TOVIX_CORE_SYSSIM_SONAR_SONAR_HEAD_H
#define TOVIX_CORE_SYSSIM_SONAR_SONAR_HEAD_H
// What the modules of the sonar simulation that work at its FFT length hold
// first, in this order; a module's struct derives from it and adds its own
// fields.
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSyssimSonarHead
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFftOrder;      // FFT length N of the sonar simulation
} tTovixAlgCoreSyssimSonarHead;

#endif
