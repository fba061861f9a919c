#ifndef TOVIX_CORE_SPEECHENH_PAS_PAS_H
#define TOVIX_CORE_SPEECHENH_PAS_PAS_H
// Public-address system: one family of the speech-enhancement top.  Per PAS
// frame: pre-processing (high-pass, analysis filterbank) into the
// microphone spectra, signal enhancement (noise estimation and reduction,
// VAD) into the loudspeaker spectra, room effects in place, post-processing
// (equalisers, synthesis filterbank, limiter) into the loudspeaker frames.
//
// "speechenh_pas.ini" (no key prefix) chooses the rate, frame shift, FFT
// size ("PasFftOrder" holds the size itself), processed bandwidth,
// decimation and channel counts; the speech-enhancement top reads iNumMicIn,
// iNumLspOut, iPasFrameShift and fPasSampleRate back after init.
//
// Bridges of parts that are absent or switched off: no pre-processing gives
// quiet-noise microphone spectra; no signal enhancement maps the microphone
// spectra onto the loudspeakers (row j from microphone j, or microphone 0
// beyond the microphone count; only as many rows as there are
// loudspeakers); no post-processing copies the input frames the same way,
// quiet noise when there are no microphones.
//
// Ownership: the module owns its spectra and children; the parameter objects
// and tabs only point into it.  Threads: init and free on the start-up and
// shut-down jobs, process and reset on the processing thread; the active
// bytes are written by the tabs and read once per frame.  Kept light: the
// speech-enhancement top's header includes this one.
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreModuleType;
struct tTovixAlgCoreSpeechenhPasPreproc;      // core/speechenh/pas/preproc.h
struct tTovixAlgCoreSpeechenhPasSigenh;       // core/speechenh/pas/sigenh.h
struct tTovixAlgCoreSpeechenhPasPostproc;     // core/speechenh/pas/postproc.h
struct tTovixAlgCoreSpeechenhPasRoomEffects;  // core/speechenh/pas/roomeffects.h

typedef struct tTovixAlgCoreSpeechenhPas
{
    T_BOOL bActive;  // "ActivePAS"
    T_BOOL bEnabledPreproc;
    T_BOOL bEnabledSigenh;
    T_BOOL bEnabledPostproc;
    T_BOOL bEnabledRoomeffects;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iPasFftSize;  // "PasFftOrder"
    T_INT iNumBins;     // iPasFftSize / 2 + 1
    T_BOOL bLowDelayFilterbanks;
    T_INT iNumSubbands;  // bins the stages process
    T_FLOAT fPasSampleRate;        // Hz
    T_INT iPasFrameShift;          // samples
    T_FLOAT fProcessingBandwidth;  // Hz, <= fPasSampleRate / 2
    T_INT iNumMicIn;
    T_INT iNumLspOut;
    T_INT iPreDeEmphaseNumBiquads;
    T_BOOL bFbDecEnabled;
    T_FLOAT fMainCutoffFreq;  // Hz
    T_FLOAT fDecFactor;
    T_INT iNumNeighboringBins;
    T_BOOL bDemoMode;
    tTovixAlgCoreComplex** ppcMicInSpec;      // [mics][bins]
    tTovixAlgCoreComplex** ppcLspOutSpecEnh;  // [lsps][bins]
    struct tTovixAlgCoreSpeechenhPasPreproc* psPreproc;
    struct tTovixAlgCoreSpeechenhPasSigenh* psSigenh;
    struct tTovixAlgCoreSpeechenhPasPostproc* psPostproc;
    struct tTovixAlgCoreSpeechenhPasRoomEffects* psRoomEffects;
} tTovixAlgCoreSpeechenhPas;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasGetType();

tTovixAlgCoreSpeechenhPas* TovixAlgCoreSpeechenhPasInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumLspOut);
// ppfIn [iNumMicIn][iPasFrameShift] (filtered in place by the high-pass),
// ppfOut [iNumLspOut][iPasFrameShift].
void TovixAlgCoreSpeechenhPasProcess(tTovixAlgCoreSpeechenhPas* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreSpeechenhPasReset(tTovixAlgCoreSpeechenhPas* ps);
int TovixAlgCoreSpeechenhPasFree(tTovixAlgCoreSpeechenhPas* ps);

#endif
