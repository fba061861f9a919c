#ifndef TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_POSTPROC_H
#define TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_POSTPROC_H
// Post-processing of the telephony's transmit spectrum: synthesis of the
// projector signal, then a limiter on it (built without configuration,
// key prefix "PostprocLimiter", so its defaults apply).  A synthesis or
// limiter that fails to build is reported at level 3 and left out; the
// post-processing itself is still made.
#include "core/common/filterbank_synthesis.h"
#include "core/common/limiter.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreUnderwaterTelephonyPostproc
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;  // projectors
    T_INT iNumBins;
    T_INT iFftSize;
    T_BOOL bSynthesisEnabled;
    T_BOOL bLimiterEnabled;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonFilterbankSynthesis* psFbSyn;  // null when not built
    tTovixAlgCoreCommonLimiter* psLimiter;            // null when not built
} tTovixAlgCoreUnderwaterTelephonyPostproc;

tTovixAlgCoreUnderwaterTelephonyPostproc* TovixAlgCoreUnderwaterTelephonyPostprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumProjChannels, T_INT iFftSize, T_INT iNumBins);
// ppcSpectra [proj][K] into ppfProjOut [proj][frameshift].
void TovixAlgCoreUnderwaterTelephonyPostprocProcess(tTovixAlgCoreUnderwaterTelephonyPostproc* ps,
                                                    tTovixAlgCoreComplex** ppcSpectra, T_FLOAT** ppfProjOut);
int TovixAlgCoreUnderwaterTelephonyPostprocReset(tTovixAlgCoreUnderwaterTelephonyPostproc* ps);
int TovixAlgCoreUnderwaterTelephonyPostprocFree(tTovixAlgCoreUnderwaterTelephonyPostproc* ps);

#endif
