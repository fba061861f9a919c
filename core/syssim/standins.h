#ifndef TOVIX_CORE_SYSSIM_STANDINS_H
#define TOVIX_CORE_SYSSIM_STANDINS_H
// Stand-in of the underwater channel (sonar) simulation that the system
// simulation drives but that is built elsewhere.  It has the signature of
// the real module; until the module arrives, the stand-in creates the module (memory
// context, profiler record, zeroed struct with bActive set), passes its
// inputs straight to its outputs (input row i to output row i, further
// output rows silent) and counts its calls.  When the real module lands,
// its header replaces the struct and the four functions here.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSyssimSonar
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftOrder;
    T_INT iNumHydrophones;
    T_INT iNumProjectors;
    T_INT iNumCalls;  // process calls since init or reset
} tTovixAlgCoreSyssimSonar;

// psConfig: "syssim.ini" (its keys under the prefix pcKey); pcKey replaces
// the key, pcLongName is the long name.
tTovixAlgCoreSyssimSonar* TovixAlgCoreSyssimSonarInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                      const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                      const char* pcLongName, T_INT iFrameshift, T_INT iFftOrder,
                                                      T_FLOAT fSampleRate, T_INT iNumHydrophones,
                                                      T_INT iNumProjectors);
// ppfHydrophones [iNumHydrophones][F] (written), ppfProjectors [iNumProjectors][F].
void TovixAlgCoreSyssimSonarProcess(tTovixAlgCoreSyssimSonar* ps, T_FLOAT** ppfHydrophones, T_FLOAT** ppfProjectors);
int TovixAlgCoreSyssimSonarReset(tTovixAlgCoreSyssimSonar* ps);
int TovixAlgCoreSyssimSonarFree(tTovixAlgCoreSyssimSonar* ps);

#endif
