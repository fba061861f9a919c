#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_EQMIXER_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_EQMIXER_H
// Breathing-mask mixer: every loudspeaker and radio uplink spectrum is the
// sum, over the inputs routed to it, of a linear gain times the input
// spectrum.  Inputs j: microphones 0 .. M-1, then radio downlinks, then TTS
// inputs.  Outputs i: loudspeakers 0 .. L-1 (0 the mask, 1 the ear
// loudspeaker), then radio uplinks.  A switched-off output is written zero;
// the recognizer spectra are not touched.
//
// Keys (no prefix, "speechenh_breathmask.ini"): "SigenhMixerActive"; output
// switches "ActiveMaskLsp0", "ActiveEarLsp1", "ActiveLspOut%d" (i >= 2),
// "ActiveRadioUp%d" (u); the matrix "Active<out><in>" / "Gain<out><in>"
// (dB) with <out> "MaskLsp", "EarLsp", "LspOut%d" or "RadioUp%d" and <in>
// "MicIn%d", "RadioDown%d" or "TtsIn%d".  Default: every output on, radio r
// to output r, TTS t to outputs t and iNumRadioIn + t, 0 dB, no microphone
// routed.  Gains are taken without limits.
//
// Threads.  pbOutActive, ppbInToOutActive and ppfInToOutGain are the
// builder's view: the init, the tab's controls and the INI writer use them
// on the GUI side.  After a change the editor calls
// TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerCommit, which builds the
// matrix the processing side uses and publishes it through a frame swap; the
// processing side takes it over at the top of its next frame, so every
// frame mixes with one whole matrix.  bActive is one word (read once per
// frame by the owner).
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// The matrix as the processing side uses it: for output i and input j,
// element i * iNumIn + j; pbRoute is 1 where the output is on and the input
// routed to it.
typedef struct tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixerMatrix
{
    T_FLOAT* pfGain;  // [iNumOut * iNumIn] linear
    T_BOOL* pbRoute;  // [iNumOut * iNumIn]
    T_INT iNumElements;  // max(iNumOut * iNumIn, 1), as allocated
} tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixerMatrix;

typedef struct tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer
{
    T_BOOL bActive;  // "SigenhMixerActive"; 1 after init
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;      // stored only
    T_INT iNumBins;
    T_FLOAT fSampleRate;  // Hz (for the tab's spin boxes)
    T_INT iFrameshift;
    T_INT iNumLspOut;
    T_INT iNumRadioIn;
    T_INT iNumMicIn;
    T_INT iNumRadioOut;
    T_INT iNumTtsIn;
    T_INT iNumIn;   // iNumMicIn + iNumRadioIn + iNumTtsIn
    T_INT iNumOut;  // iNumLspOut + iNumRadioOut
    T_BOOL* pbOutActive;         // [iNumOut] output switched on
    T_BOOL** ppbInToOutActive;   // [iNumIn][iNumOut] input j feeds output i
    T_FLOAT** ppfInToOutGain;    // [iNumIn][iNumOut] linear (read in dB)
    char** ppcOutName;           // [iNumOut][16] output i as the pair keys name it ("MaskLsp", "LspOut2")
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixerMatrix> sMatrixSwap;
} tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerGetType();

// Null on failure (invalid counts or an allocation).
tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumLspOut,
    T_INT iNumRadioIn, T_INT iNumTtsIn, T_INT iNumMicIn, T_INT iNumRadioOut, T_INT iNumBins, T_INT iFftSize);
// Spectra [channels][iNumBins]; the loudspeaker and radio uplink rows are
// overwritten.  The caller runs it only while bActive is set.
void TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerProcess(tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps,
                                                         tTovixAlgCoreComplex** ppcMicIn,
                                                         tTovixAlgCoreComplex** ppcLspOut,
                                                         tTovixAlgCoreComplex** ppcRadioOut,
                                                         tTovixAlgCoreComplex** ppcRadioIn,
                                                         tTovixAlgCoreComplex** ppcTtsIn);
// Builder side (one editor at a time): publishes the present switches and
// gains for the next frame.  0, or -1 when the matrix could not be
// allocated (the processing side keeps the one it has; call again).
int TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerCommit(tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps);
// Null accepted (0).  No processing may run.
int TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerFree(tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps);

// Input j as group and index: 0 microphone, 1 radio downlink, 2 TTS.
void TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerInput(const tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps,
                                                       T_INT j, T_INT* piGroup, T_INT* piIndex);
// Key of the output switch of output i ("ActiveMaskLsp0", ...), or of the
// pair (j, i) with pcWhat "Active" or "Gain" ("GainEarLspMicIn2", ...).
// -1 when it does not fit into iSize bytes.
int TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerOutKey(const tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps,
                                                       T_INT i, char* pcKey, int iSize);
int TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerPairKey(const tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps,
                                                        const char* pcWhat, T_INT j, T_INT i, char* pcKey,
                                                        int iSize);

#endif
