#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_EQ_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_EQ_H
// Breathing-mask equaliser and combiner, the last stage of the signal
// enhancement (spectra only): up to five frequency-domain equalisers
// (enhanced microphones, radio downlinks, radio uplinks, TTS, recognizer)
// and the mixer (eqmixer.h), which forms the loudspeaker and radio uplink
// spectra.  Without a running mixer, microphone 0 goes to every loudspeaker.
//
// Order per frame: the microphone, radio downlink, TTS and recognizer
// equalisers in place; the mixer (or the microphone-0 copy); then the radio
// uplink equaliser on what the radio uplink rows now hold, so that it acts
// on the mixer's sums.  The caller writes the radio uplink and recognizer
// rows afresh every frame (the signal-enhancement frame does), so no
// equaliser ever works on its own output of the frame before.
//
// Keys (no prefix): "SigenhEqualizerCombinerActive",
// "SigenhEq{Lsp,Radioin,Radioout,Tts,Recog}Enabled" and "...Active",
// "SigenhMixerEnabled".  Each equaliser reads its curves and switches under
// its own name ("SigenhEqLsp", "SigenhEqRadioIn", "SigenhEqRadioOut",
// "SigenhEqTts", "SigenhEqRecog"; fd_equalizer.h).  An enabled equaliser
// whose channel count is 0 is not built.
//
// Threads: init and free off the processing thread; the tabs switch bActive
// of this stage, of each equaliser and of the mixer (read once per frame).
#include "core/common/fd_equalizer.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/breathmask/eqmixer.h"

// The equalisers in their processing order of the table below.
enum
{
    TOVIX_BREATHMASK_EQ_LSP = 0,
    TOVIX_BREATHMASK_EQ_RADIOIN = 1,
    TOVIX_BREATHMASK_EQ_RADIOOUT = 2,
    TOVIX_BREATHMASK_EQ_TTS = 3,
    TOVIX_BREATHMASK_EQ_RECOG = 4,
    TOVIX_BREATHMASK_EQ_COUNT = 5
};

typedef struct tTovixAlgCoreSpeechenhBreathmaskSigenhEq
{
    T_BOOL bActive;  // "SigenhEqualizerCombinerActive"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bEqLspEnabled;
    T_BOOL bEqRadiooutEnabled;
    T_BOOL bEqRadioinEnabled;
    T_BOOL bEqTtsEnabled;
    T_BOOL bEqRecogEnabled;
    T_BOOL bMixerEnabled;
    T_INT iFftSize;
    T_INT iNumBins;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumLspOut;
    T_INT iNumRadioIn;
    T_INT iNumRadioOut;
    T_INT iNumTtsIn;
    T_INT iNumRecognizerOut;
    T_INT iNumMicIn;
    tTovixAlgCoreCommonFdEqualizer* psEqLsp;
    tTovixAlgCoreCommonFdEqualizer* psEqRadioout;
    tTovixAlgCoreCommonFdEqualizer* psEqRadioin;
    tTovixAlgCoreCommonFdEqualizer* psEqTts;
    tTovixAlgCoreCommonFdEqualizer* psEqRecog;
    tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* psMixer;
} tTovixAlgCoreSpeechenhBreathmaskSigenhEq;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType();

// Null on failure; a mixer or equaliser that cannot be made fails the init.
tTovixAlgCoreSpeechenhBreathmaskSigenhEq* TovixAlgCoreSpeechenhBreathmaskSigenhEqInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumLspOut,
    T_INT iNumRadioIn, T_INT iNumRadioOut, T_INT iNumTtsIn, T_INT iNumRecognizerOut, T_INT iNumBins, T_INT iFftSize);
// Spectra [channels][iNumBins].  The caller runs it only while bActive is set.
void TovixAlgCoreSpeechenhBreathmaskSigenhEqProcess(tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps,
                                                    tTovixAlgCoreComplex** ppcMicIn,
                                                    tTovixAlgCoreComplex** ppcLspOut,
                                                    tTovixAlgCoreComplex** ppcRadioOut,
                                                    tTovixAlgCoreComplex** ppcRadioIn,
                                                    tTovixAlgCoreComplex** ppcTtsIn,
                                                    tTovixAlgCoreComplex** ppcRecognizerOut);
int TovixAlgCoreSpeechenhBreathmaskSigenhEqReset(tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps);
int TovixAlgCoreSpeechenhBreathmaskSigenhEqFree(tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps);

// Equaliser e (TOVIX_BREATHMASK_EQ_*): its pointer field, its enable flag,
// its name (the key prefix and file-name stem its curves are read under)
// and its channel count.
tTovixAlgCoreCommonFdEqualizer** TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(
    tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps, int e);
T_BOOL* TovixAlgCoreSpeechenhBreathmaskSigenhEqEnabled(tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps, int e);
const char* TovixAlgCoreSpeechenhBreathmaskSigenhEqName(int e);
T_INT TovixAlgCoreSpeechenhBreathmaskSigenhEqChannels(const tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps, int e);

#endif
