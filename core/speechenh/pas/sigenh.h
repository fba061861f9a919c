#ifndef TOVIX_CORE_SPEECHENH_PAS_SIGENH_H
#define TOVIX_CORE_SPEECHENH_PAS_SIGENH_H
// Public-address signal enhancement on the microphone spectra: noise
// estimation (the common selector, basic or advanced robust), noise
// reduction, voice activity detection naming the most active microphone,
// then the mapping onto the loudspeaker spectra: loudspeaker row j takes
// microphone row j for j below the microphone count, microphone row 0 from
// there on (the processed subbands of each row).  Without microphones the
// loudspeaker rows get quiet noise; with more microphones than loudspeakers
// only the first ones are mapped.
//
// The noise reduction and the VAD read the noise estimation's arrays: without
// a noise estimation they are bypassed (the spectra pass unchanged, no voice
// is flagged).
//
// Keys: "ActiveSigenh", "EnabledSigenhNoiseest", "EnabledSigenhNoiseRed",
// "EnabledSigenhVAD"; the noise estimation under the infix "Sigenh".
#include "core/common/noiseest.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/pas/noisered.h"
#include "core/speechenh/pas/vad.h"

typedef struct tTovixAlgCoreSpeechenhPasSigenh
{
    T_BOOL bActive;  // "ActiveSigenh"
    T_BOOL bEnabledSigenhNoiseest;
    T_BOOL bEnabledSigenhNoiseRed;
    T_BOOL bEnabledSigenhVAD;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;
    T_INT iNumMicIn;
    T_INT iNumLspOut;
    T_FLOAT* pfVoiceActivity;  // [mics] mean VAD value
    T_BOOL bGeneralActivity;   // any microphone voice-active
    T_INT iActiveChannel;      // most active microphone
    tTovixAlgCoreComplex** ppcNoiseRedSignal;  // [mics][subbands]
    tTovixAlgCoreCommonNoiseest* psNoiseest;
    tTovixAlgCoreSpeechenhPasNoiseRed* psNoiseRed;
    tTovixAlgCoreSpeechenhPasVad* psVad;
} tTovixAlgCoreSpeechenhPasSigenh;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasSigenhGetType();

tTovixAlgCoreSpeechenhPasSigenh* TovixAlgCoreSpeechenhPasSigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumSubbands,
    T_INT iNumMicIn, T_INT iNumLspOut);
// ppcMicSpec [mics][>= subbands]; ppcLspSpec [lsps][>= subbands], the first
// subbands of every row written.
void TovixAlgCoreSpeechenhPasSigenhProcess(tTovixAlgCoreSpeechenhPasSigenh* ps, tTovixAlgCoreComplex** ppcMicSpec,
                                           tTovixAlgCoreComplex** ppcLspSpec);
int TovixAlgCoreSpeechenhPasSigenhReset(tTovixAlgCoreSpeechenhPasSigenh* ps);
int TovixAlgCoreSpeechenhPasSigenhFree(tTovixAlgCoreSpeechenhPasSigenh* ps);

// The mapping of microphone rows onto loudspeaker rows described above
// (also the top's bridge when the signal enhancement does not run).
void TovixAlgCoreSpeechenhPasMapToLoudspeakers(tTovixAlgCoreComplex* const* ppcMic, T_INT iNumMicIn,
                                               tTovixAlgCoreComplex** ppcLsp, T_INT iNumLspOut, T_INT iNumSubbands);

#endif
