#ifndef TOVIX_CORE_SYSSIM_STANDINS_H
#define TOVIX_CORE_SYSSIM_STANDINS_H
// Stand-in of the medical system simulation, which the system simulation
// drives but which is built elsewhere.  It has the signature of the real
// module; until the module arrives, it creates the module (memory context,
// profiler record, zeroed struct with bActive set), passes its inputs
// straight to its outputs (input row i to output row i, further output rows
// silent) and counts its calls.  When the real module lands, its header
// replaces the struct and the four functions here.
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSyssimMedical
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannelsIn;
    T_INT iNumChannelsOut;
    T_INT iNumCalls;  // process calls since init or reset
} tTovixAlgCoreSyssimMedical;

// pcKey replaces "Simulation"; long name "Simulation (<pcSuffix>)".
tTovixAlgCoreSyssimMedical* TovixAlgCoreSyssimMedicalInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
                                                          const char* pcSuffix, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannelsIn,
                                                          T_INT iNumChannelsOut);
// ppfIn [iNumChannelsIn][F], ppfOut [iNumChannelsOut][F] (written).
void TovixAlgCoreSyssimMedicalProcess(tTovixAlgCoreSyssimMedical* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreSyssimMedicalReset(tTovixAlgCoreSyssimMedical* ps);
int TovixAlgCoreSyssimMedicalFree(tTovixAlgCoreSyssimMedical* ps);

#endif
