#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_SIGANA_TDANA_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_SIGANA_TDANA_H
// Time-domain analysis of the ME signal analysis: smoothed minimum and
// maximum of every channel over a history of fDelaySizeInSeconds, and the
// autotune.  While bAutotune is set a counter runs; when it passes
// fTimeTillAutotune (in frames) the autotune fires once: per channel a gain
// correction that brings the channel to fTargetAmplitude (from the spectrum
// analyser's amplitude, or half the peak-to-peak amplitude for a negative
// piSpecChannel entry) and a delay correction that aligns the channel with
// the reference (the first channel with a non-negative piChannel entry) at
// the peak of their energy-normalised cross-correlation over the history.
// The corrections go into the pre-processing's record for one frame.
//
// A gain that is not finite or not above 0 (a silent channel, a zero
// amplitude) sets no correction for that channel.
//
// Keys (file "medsigpro_mesigpro.ini", behind the module key, in the ME chain
// "SiganaTdAnalysis"): "bActive", "bAutotune", "fDelaySizeInSeconds" (s),
// "fTimeTillAutotune" (s), "fTargetAmplitude", "fTimeSmooth" (dB/s, held as
// the weight of the new value), "piChannelCh%d", "piSpecChannelCh%d".
//
// bAutotune and fTargetAmplitude may be written by the tab while frames run
// (read once per frame).
#include "core/common/crosscorrelation.h"
#include "core/common/delay.h"
#include "core/medsigpro/mesigpro_prepro.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproMesigproSiganaTdana
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;         // C
    T_INT iNumSpecChannels;     // S
    T_INT iMaxLag;              // L = round(fDelaySizeInSeconds * fs)
    T_FLOAT fDelaySizeInSeconds;
    T_FLOAT fTimeSmooth;        // weight of the new value
    T_INT* piChannel;           // [C] negative: left out of the autotune
    T_INT* piSpecChannel;       // [C] amplitude source; negative: half peak-to-peak
    T_FLOAT fTargetAmplitude;
    T_BOOL bAutotuneTrigger;
    T_BOOL bAutotune;
    T_FLOAT fTimeTillAutotune;  // s
    T_INT iTimeTillAutotuneFrames;
    T_FLOAT* pfMin;             // [C] smoothed minimum
    T_FLOAT* pfMax;             // [C] smoothed maximum
    T_FLOAT* pfDelay;           // [C] delay estimate (s)
    T_FLOAT** ppfIn;            // [C][frameshift]
    T_FLOAT** ppfXCorr;         // [C][2L + 1]
    T_INT iAutotuneCounter;     // frames counted; -1 after the autotune fired
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonDelay* psDelay;                   // history, min/max per frame
    tTovixAlgCoreCommonCrosscorrelation* psCrossCorr;
    T_FLOAT** ppfHistory;       // [C][D] the history in time order, filled when the autotune fires
} tTovixAlgCoreMedsigproMesigproSiganaTdana;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSiganaTdanaGetType();

tTovixAlgCoreMedsigproMesigproSiganaTdana* TovixAlgCoreMedsigproMesigproSiganaTdanaInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumSpecChannels);
// ppfIn [C][frameshift]; pfSpecAmplitudes [S]; psExtcon may be null.
void TovixAlgCoreMedsigproMesigproSiganaTdanaProcess(tTovixAlgCoreMedsigproMesigproSiganaTdana* ps, T_FLOAT** ppfIn,
                                                     const T_FLOAT* pfSpecAmplitudes,
                                                     tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon);
int TovixAlgCoreMedsigproMesigproSiganaTdanaReset(tTovixAlgCoreMedsigproMesigproSiganaTdana* ps);
int TovixAlgCoreMedsigproMesigproSiganaTdanaFree(tTovixAlgCoreMedsigproMesigproSiganaTdana* ps);

#endif
