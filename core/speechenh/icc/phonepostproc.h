#ifndef TOVIX_CORE_SPEECHENH_ICC_PHONEPOSTPROC_H
#define TOVIX_CORE_SPEECHENH_ICC_PHONEPOSTPROC_H
// ICC phone post-processing: synthesis filterbank and limiter from the
// enhanced phone spectra to the phone loudspeaker frames.  While the
// synthesis filterbank is switched off the outputs are zero (never the
// previous frame again, which the limiter would re-limit every frame).
//
// Keys (no prefix): "EnabledLimiter", "ActivePhonePreproc" (run switch of
// the synthesis filterbank; the reader also accepts "ActiveSynFBPhone", the
// spelling of files written earlier), "ActivePostprocLimiter",
// "SoftlimiterThreshold", "HardlimiterThreshold" (dB), the last three shared
// with the loudspeaker post-processing.
#include "core/common/filterbank_synthesis.h"
#include "core/common/limiter_hybrid.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccPhonepostproc
{
    T_BOOL bActive;
    T_BOOL bEnabledSynFB;
    T_BOOL bEnabledLimiter;
    T_INT iFrameshift;
    T_INT iNumBins;
    T_INT iFftSize;
    T_INT iNumPhoneLspOut;
    T_FLOAT fSampleRate;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynFB;
    tTovixAlgCoreCommonLimiterHybrid* psLimiter;
} tTovixAlgCoreSpeechenhIccPhonepostproc;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonepostprocGetType();

tTovixAlgCoreSpeechenhIccPhonepostproc* TovixAlgCoreSpeechenhIccPhonepostprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
    T_INT iNumPhoneLspOut, T_INT iNumDeEmphaseBiquads, T_BOOL bLowDelay);
// ppcPhoneSpec [iNumPhoneLspOut][iNumBins], ppfOut [iNumPhoneLspOut][iFrameshift].
void TovixAlgCoreSpeechenhIccPhonepostprocProcess(tTovixAlgCoreSpeechenhIccPhonepostproc* ps,
                                                  tTovixAlgCoreComplex** ppcPhoneSpec, T_FLOAT** ppfOut);
int TovixAlgCoreSpeechenhIccPhonepostprocReset(tTovixAlgCoreSpeechenhIccPhonepostproc* ps);
int TovixAlgCoreSpeechenhIccPhonepostprocFree(tTovixAlgCoreSpeechenhIccPhonepostproc* ps);

#endif
