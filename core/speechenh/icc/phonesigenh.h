#ifndef TOVIX_CORE_SPEECHENH_ICC_PHONESIGENH_H
#define TOVIX_CORE_SPEECHENH_ICC_PHONESIGENH_H
// ICC phone signal enhancement: maps the phone input spectra onto the phone
// loudspeaker spectra through the mixer and decorrelation (which has
// priority when both are enabled) or the spatial processing; otherwise the
// inputs pass through, with quiet noise on outputs beyond the inputs.  A
// noise-estimation selector runs when the spatial processing or the noise
// suppression is enabled.  Noise suppression and gain control are enable
// flags only (no processing of their own).
//
// Keys (no prefix): "EnabledPhonesigenhNoiseSup", "EnabledPhonesigenhGc",
// "EnabledPhonesigenhSpatialProc" (needs two phone inputs),
// "EnabledPhonesigenhMixAndDec"; the noise estimation under the infix
// "Phonesigenh".  The ICC top sets bActive from "ActivePhonesigenh".
#include "core/common/noiseest.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/phonemixanddec.h"
#include "core/speechenh/icc/phonespatialproc.h"

typedef struct tTovixAlgCoreSpeechenhIccPhonesigenh : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_INT iNumPhoneIn;
    T_INT iNumPhoneLspOut;
    T_BOOL bNoiseestEnabled;       // derived
    T_BOOL bGcEnabled;
    T_BOOL bNoiseSupEnabled;
    T_BOOL bSpatialProcEnabled;
    T_BOOL bMixAndDecEnabled;
    tTovixAlgCoreCommonNoiseest* psNoiseest;
    tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* psSpatialProc;
    tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* psMixAndDec;
    tTovixPalRng sRng;             // quiet noise
} tTovixAlgCoreSpeechenhIccPhonesigenh;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhGetType();

tTovixAlgCoreSpeechenhIccPhonesigenh* TovixAlgCoreSpeechenhIccPhonesigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumPhoneIn, T_INT iNumPhoneLspOut);
// ppcIn [iNumPhoneIn][>= K], ppcOut [iNumPhoneLspOut][>= K]; the first K bins
// of every output row are written.
void TovixAlgCoreSpeechenhIccPhonesigenhProcess(tTovixAlgCoreSpeechenhIccPhonesigenh* ps,
                                                tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreSpeechenhIccPhonesigenhReset(tTovixAlgCoreSpeechenhIccPhonesigenh* ps);
int TovixAlgCoreSpeechenhIccPhonesigenhFree(tTovixAlgCoreSpeechenhIccPhonesigenh* ps);

#endif
