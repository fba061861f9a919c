#ifndef TOVIX_CORE_UWSIGPRO_UNDERWATER_COMMUNICATION_H
#define TOVIX_CORE_UWSIGPRO_UNDERWATER_COMMUNICATION_H
// The underwater communication (speech over the hydrophones and
// projectors) as the underwater top sees it.  Until it is built this is a
// silent module: its two outputs are zeros.
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreUnderwaterCommunication
{
    T_BOOL bActive;                      // "bUnderwaterTelephonyActive" of "uwsigpro.ini"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumMicIn, iNumHydIn, iNumProjOut, iNumLspOut;
    T_INT iFourFrameLength;
} tTovixAlgCoreUnderwaterCommunication;

tTovixAlgCoreUnderwaterCommunication* TovixAlgCoreUnderwaterCommunicationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumHydIn, T_INT iNumProjOut, T_INT iNumLspOut,
    T_INT iFourFrameLength);
// ppfHydIn [hyd][F], ppfMicIn [mic][F] -> ppfToProj [proj][F], ppfToLsp [lsp][F].
void TovixAlgCoreUnderwaterCommunicationProcess(tTovixAlgCoreUnderwaterCommunication* ps, T_FLOAT** ppfHydIn,
                                                T_FLOAT** ppfMicIn, T_FLOAT** ppfToProj, T_FLOAT** ppfToLsp);
int TovixAlgCoreUnderwaterCommunicationReset(tTovixAlgCoreUnderwaterCommunication* ps);
int TovixAlgCoreUnderwaterCommunicationFree(tTovixAlgCoreUnderwaterCommunication* ps);

#endif
