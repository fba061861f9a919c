#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_SIGENH_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_SIGENH_H
// Breathing-mask signal-enhancement frame (spectra only): copies the
// microphone and radio downlink spectra into its own buffers, lets the
// microphone enhancement clean its microphone copies in place, and hands
// everything to the equaliser and combiner (eq.h), which writes the
// loudspeaker and radio uplink spectra and equalises the recognizer rows.
// While the equaliser and combiner exists but is switched off, a fixed
// bypass sends microphone 0 to loudspeakers 0 and 1 and adds radio 0 to
// loudspeaker 1.  The radio and TTS enhancements are created but not
// processed (the radio downlink passes them unchanged).
//
// Radio uplink and recognizer rows.  Every frame, before the equaliser and
// combiner, row 0 of both carries the enhanced microphone 0 (the
// suppression writes it when it runs; otherwise this stage copies it) and
// their further rows are zeroed, so an equaliser on those rows always
// works on this frame's signal and never compounds on its own output.
//
// Keys (no prefix): "SigenhActive", "SigenhMicsigenhEnabled",
// "SigenhEqEnabled", "SigenhRadiosigenhEnabled", "SigenhTtssigenhEnabled",
// "SigenhTtssigenhActive".
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhBreathmaskMicsigenh;
struct tTovixAlgCoreSpeechenhBreathmaskRadiosigenh;
struct tTovixAlgCoreSpeechenhBreathmaskSigenhEq;

typedef struct tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh
{
    T_BOOL bActive;  // "SigenhTtssigenhActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumBins;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
} tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh;

typedef struct tTovixAlgCoreSpeechenhBreathmaskSigenh
{
    T_BOOL bActive;  // "SigenhActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bMicsigenhEnabled;
    T_BOOL bRadiosigenhEnabled;
    T_BOOL bTtssigenhEnabled;
    T_BOOL bEqEnabled;
    T_INT iFftSize;
    T_INT iNumBins;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMicIn;
    T_INT iNumLspOut;
    T_INT iNumLspIn;
    T_INT iNumRadioIn;
    T_INT iNumRadioOut;
    T_INT iNumTtsIn;
    T_INT iNumRecognizerOut;
    tTovixAlgCoreComplex** ppcMicIn;    // [iNumMicIn][iNumBins] this stage's copy, enhanced in place
    tTovixAlgCoreComplex** ppcRadioIn;  // [iNumRadioIn][iNumBins] this stage's copy
    tTovixAlgCoreSpeechenhBreathmaskMicsigenh* psMicsigenh;
    tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* psRadiosigenh;
    tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh* psTtssigenh;
    tTovixAlgCoreSpeechenhBreathmaskSigenhEq* psEq;
} tTovixAlgCoreSpeechenhBreathmaskSigenh;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSigenhGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhGetType();

tTovixAlgCoreSpeechenhBreathmaskSigenh* TovixAlgCoreSpeechenhBreathmaskSigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumBins,
    T_INT iNumMicIn, T_INT iNumLspOut, T_INT iNumLspIn, T_INT iNumRadioIn, T_INT iNumRadioOut,
    T_INT iNumRecognizerOut, T_INT iNumTtsIn);
// All spectra are buffers of the top module.
void TovixAlgCoreSpeechenhBreathmaskSigenhProcess(tTovixAlgCoreSpeechenhBreathmaskSigenh* ps,
                                                  tTovixAlgCoreComplex** ppcLspIn, tTovixAlgCoreComplex** ppcMicIn,
                                                  tTovixAlgCoreComplex** ppcRadioIn, tTovixAlgCoreComplex** ppcTtsIn,
                                                  tTovixAlgCoreComplex** ppcLspOut,
                                                  tTovixAlgCoreComplex** ppcRadioOut,
                                                  tTovixAlgCoreComplex** ppcRecognizerOut, T_FLOAT** ppfNoiseEst);
int TovixAlgCoreSpeechenhBreathmaskSigenhReset(tTovixAlgCoreSpeechenhBreathmaskSigenh* ps);
// The fixed bypass of K bins: microphone 0 to loudspeakers 0 and 1, radio 0
// added to loudspeaker 1; a row that does not exist is skipped.  Also the
// breathing mask's own routing while the enhancement does not run.
void TovixAlgCoreSpeechenhBreathmaskSigenhBypass(const tTovixAlgCoreComplex* const* ppcMic, T_INT iNumMic,
                                                 const tTovixAlgCoreComplex* const* ppcRadio, T_INT iNumRadio,
                                                 tTovixAlgCoreComplex** ppcLsp, T_INT iNumLsp, T_INT K);
int TovixAlgCoreSpeechenhBreathmaskSigenhFree(tTovixAlgCoreSpeechenhBreathmaskSigenh* ps);

tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh* TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumBins,
    T_INT iNumChannels);
int TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhReset(tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh* ps);
int TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhFree(tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh* ps);

#endif
