#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_BREATHMASK_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_BREATHMASK_H
// Breathing-mask family: microphones inside a breathing mask, a radio link
// (downlink in, uplink out), spoken prompts (TTS), the mask and ear
// loudspeakers and the outputs for a speech recognizer.  The module owns the
// spectra between its three stages and calls them in a fixed order:
// pre-processing (high-passes, analysis), the signal-enhancement frame
// (spectra only) and post-processing (gain controls, synthesis, equalisers,
// gain, limiters).  It runs at half the parent's rate; the TTS path at a
// quarter.
//
// "speechenh_breathmask.ini" holds the keys of this module and of all its
// stages (no prefix); it is loaded once at init and handed to every stage.
//
// Rates and frame shifts.  Main path fs/2, TTS path fs/4 of the parent rate
// fs.  FFT length and frame shift follow the main rate: up to 11025 Hz 256
// and 64, up to 22050 Hz 512 and 128, above 1024 and 256.  The TTS frame
// shift, when "FrameshiftTts" is not given, spans the same time as the main
// frame (main frame shift x TTS rate / main rate, when that is a whole
// number; otherwise the same thresholds on the TTS rate): the parent calls
// both paths on the same frames, so their call ratios must agree (a 16 kHz
// parent: main 8000 Hz / 64, TTS 4000 Hz / 32).
//
// Routing.  When the signal enhancement does not run, "BasestationEnabled"
// sends microphone 0 to radio uplink 0 and the radio downlink 0 to
// loudspeakers 0 and 1.  When the signal enhancement exists but is switched
// off, microphone 0 goes to loudspeakers 0 and 1, radio 0 is added to
// loudspeaker 1 and microphone 0 goes to radio uplink 0.  Copies whose
// source or destination row does not exist are skipped.  Whenever the
// post-processing does not run the output frames are zeroed (nothing stale
// is left in them).  The first iNumLspIn loudspeaker output frames are the
// next frame's loudspeaker reference.
//
// Threads: init and free on the parent's jobs, process and reset on the
// processing thread; the tabs write bActive of the module and its stages
// (read once per frame).  Process allocates, locks and logs nothing.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhBreathmaskPreproc;
struct tTovixAlgCoreSpeechenhBreathmaskSigenh;
struct tTovixAlgCoreSpeechenhBreathmaskPostproc;

typedef struct tTovixAlgCoreSpeechenhBreathmask
{
    T_BOOL bActive;  // "Active"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bPreprocEnabled;   // "PreprocEnabled"
    T_BOOL bSigenhEnabled;    // "SigenhEnabled"
    T_BOOL bPostprocEnabled;  // "PostprocEnabled"
    T_BOOL bBasestationEnabled;  // "BasestationEnabled"
    T_INT iFftSize;           // "FftOrder" (the length, not an order)
    T_INT iNumBins;           // iFftSize / 2 + 1
    T_FLOAT fSampleRate;      // main path, Hz
    T_FLOAT fSampleRateTts;   // TTS path, Hz
    T_INT iFrameshift;        // main path, samples
    T_INT iFrameshiftTts;     // TTS path, samples
    T_INT iNumPreDeEmphaseBiquads;
    T_BOOL bLowDelayProcessingEnabled;
    T_INT iNumHighpassBiquads;  // always 1
    T_INT iNumLspIn;
    T_INT iNumMicIn;
    T_INT iNumRadioIn;
    T_INT iNumTtsIn;
    T_INT iNumLspOut;
    T_INT iNumRecognizerOut;
    T_INT iNumRadioOut;
    T_FLOAT** ppfLspIn;                  // [iNumLspIn][iFrameshift] last loudspeaker frames
    tTovixAlgCoreComplex** ppcLspIn;     // [iNumLspIn][iNumBins]
    tTovixAlgCoreComplex** ppcMicIn;     // [iNumMicIn][iNumBins]
    tTovixAlgCoreComplex** ppcRadioIn;   // [iNumRadioIn][iNumBins]
    tTovixAlgCoreComplex** ppcTtsIn;     // [iNumTtsIn][iNumBins]
    tTovixAlgCoreComplex** ppcLspOut;    // [iNumLspOut][iNumBins]
    tTovixAlgCoreComplex** ppcRadioOut;  // [iNumRadioOut][iNumBins]
    tTovixAlgCoreComplex** ppcRecognizerOut;  // [iNumRecognizerOut][iNumBins]
    T_FLOAT** ppfNoiseEst;               // [iNumMicIn][iFrameshift] first bins of the noise estimate
    tTovixAlgCoreSpeechenhBreathmaskPreproc* psPreproc;
    tTovixAlgCoreSpeechenhBreathmaskSigenh* psSigenh;
    tTovixAlgCoreSpeechenhBreathmaskPostproc* psPostproc;
} tTovixAlgCoreSpeechenhBreathmask;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskGetType();

// The frame shift is used for the module's own record only; the module
// chooses its own rates and frame shifts (read them back after init).  Null
// on failure (with the message of what failed).
tTovixAlgCoreSpeechenhBreathmask* TovixAlgCoreSpeechenhBreathmaskInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumRadioIn, T_INT iNumTtsIn, T_INT iNumLspOut, T_INT iNumRadioOut,
    T_INT iNumRecognizerOut);
// Inputs [rows][iFrameshift] (TTS [rows][iFrameshiftTts]) are high-pass
// filtered in place when the pre-processing runs; the three outputs
// [rows][iFrameshift] are written.
void TovixAlgCoreSpeechenhBreathmaskProcess(tTovixAlgCoreSpeechenhBreathmask* ps, T_FLOAT** ppfMicIn,
                                            T_FLOAT** ppfRadioIn, T_FLOAT** ppfTtsIn, T_FLOAT** ppfLspOut,
                                            T_FLOAT** ppfRadioOut, T_FLOAT** ppfRecognizerOut);
// 0, or the first stage error (the buffers are zeroed in any case).
int TovixAlgCoreSpeechenhBreathmaskReset(tTovixAlgCoreSpeechenhBreathmask* ps);
// 0, or the first stage error (the module itself is then not released).
int TovixAlgCoreSpeechenhBreathmaskFree(tTovixAlgCoreSpeechenhBreathmask* ps);

// A spectrum of K bins analysed at fSampleRateTts (Hz) moved in place onto
// the bin grid of fSampleRate with the same FFT length: bin k takes the bin
// nearest to its frequency, bins beyond the TTS band become zero.
void TovixAlgCoreSpeechenhBreathmaskTtsToMainBins(tTovixAlgCoreComplex* pcRow, T_INT K, T_FLOAT fSampleRate,
                                                  T_FLOAT fSampleRateTts);

// Default FFT length and frame shift of a path at fSampleRate (Hz).
void TovixAlgCoreSpeechenhBreathmaskDefaultFraming(T_FLOAT fSampleRate, T_INT* piFftSize, T_INT* piFrameshift);

#endif
