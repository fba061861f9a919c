#ifndef TOVIX_CORE_SPEECHENH_ICC_PHONESPATIALPROC_H
#define TOVIX_CORE_SPEECHENH_ICC_PHONESPATIALPROC_H
// Phone spatial processing: the state-driven mixer over all phone inputs,
// steered by the state detection, which watches two phone channels picked by
// two signal selections (one for the spectra, one for the noise estimate).
// Without the mixer there is no state detection.  Without a running mixer
// the output is a plain copy, with quiet noise on outputs beyond the inputs.
//
// Keys (no prefix): "ActivePhonesigenhSpatialProc", "EnabledSpatialProcMixer",
// "EnabledSpatialProcStateDet"; the selections under "SigSelSignalPhoneSpec"
// and "SigSelSignalNoiseEst".
#include "core/common/sigsel.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/phonemixer.h"
#include "core/speechenh/icc/phonestatedet.h"

typedef struct tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iNumPhoneIn;
    T_INT iNumPhoneLspOut;
    T_INT iNumSelected;                         // 2
    T_BOOL bMixerEnabled;
    T_BOOL bStateDetEnabled;
    T_FLOAT** ppfNoiseEstSelected;              // [2][K]
    tTovixAlgCoreComplex** ppcPhoneInSpecSelected;  // [2][K]
    tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer;
    tTovixAlgCoreCommonSigsel* psSigselSignal;
    tTovixAlgCoreCommonSigsel* psSigselNoise;
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* psStatedet;
    tTovixPalRng sRng;                          // quiet noise
} tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcGetType();

// Null on failure; at least two phone inputs.
tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumPhoneIn, T_INT iNumPhoneLspOut);
// ppcIn [inputs][>= K], ppfNoise [inputs][>= K], ppcOut [outputs][>= K].
void TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcProcess(tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* ps,
                                                           tTovixAlgCoreComplex** ppcIn, T_FLOAT** ppfNoise,
                                                           tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcReset(tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* ps);
int TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcFree(tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* ps);

#endif
