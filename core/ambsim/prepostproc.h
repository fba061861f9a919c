#ifndef TOVIX_CORE_AMBSIM_PREPOSTPROC_H
#define TOVIX_CORE_AMBSIM_PREPOSTPROC_H
// The ambience simulation's filterbank stages: the pre-processing analyses
// the auxiliary microphone frames into spectra, the post-processing
// synthesises the loudspeaker spectra back into frames.  Neither reads a key;
// the top creates them when its enable bytes are set.  Process allocates,
// locks and logs nothing.
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreAmbsimPreproc
{
    T_BOOL bActive;
    T_BOOL bFilterbankEnabled;            // the analysis filterbank exists
    T_INT iFftSize;
    T_FLOAT fSampleRate;                  // Hz
    T_INT iFrameshift;
    T_INT iNumAuxMicIn;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonFilterbankAnalysis* psFilterbank;
} tTovixAlgCoreAmbsimPreproc;

typedef struct tTovixAlgCoreAmbsimPostproc
{
    T_BOOL bActive;
    T_BOOL bFilterbankEnabled;            // the synthesis filterbank exists
    T_INT iFftSize;
    T_FLOAT fSampleRate;                  // Hz
    T_INT iFrameshift;
    T_INT iNumAuxLspOut;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonFilterbankSynthesis* psFilterbank;
} tTovixAlgCoreAmbsimPostproc;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimPreprocGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimPostprocGetType();

// Null on failure (sizes, filterbank, pre-emphasis type).
tTovixAlgCoreAmbsimPreproc* TovixAlgCoreAmbsimPreprocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumAuxMicIn);
// ppfMic [iNumAuxMicIn][iFrameshift] (filtered in place by the pre-emphasis);
// ppcMic [iNumAuxMicIn][iFftSize / 2 + 1] written while the filterbank is
// enabled and active, else left as it is.
void TovixAlgCoreAmbsimPreprocProcess(tTovixAlgCoreAmbsimPreproc* ps, T_FLOAT** ppfMic, tTovixAlgCoreComplex** ppcMic);
// 0 or the first error; null accepted.
int TovixAlgCoreAmbsimPreprocFree(tTovixAlgCoreAmbsimPreproc* ps);

tTovixAlgCoreAmbsimPostproc* TovixAlgCoreAmbsimPostprocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                            T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumAuxLspOut);
// ppcLsp [iNumAuxLspOut][iFftSize / 2 + 1]; ppfLsp [iNumAuxLspOut][iFrameshift]
// written (zeros while the filterbank is disabled or inactive).
void TovixAlgCoreAmbsimPostprocProcess(tTovixAlgCoreAmbsimPostproc* ps, tTovixAlgCoreComplex** ppcLsp,
                                       T_FLOAT** ppfLsp);
int TovixAlgCoreAmbsimPostprocFree(tTovixAlgCoreAmbsimPostproc* ps);

#endif
