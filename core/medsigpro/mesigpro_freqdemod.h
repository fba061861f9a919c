#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_FREQDEMOD_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_FREQDEMOD_H
// Frequency demodulation of the base-band subbands of each ME channel: up to
// the start-up frame S the phase of the lowest subband is captured as the
// reference (and again whenever the tab asks for a new offset); from frame
// S on every frame's subbands are turned back by the reference, the phase
// left on the lowest subband is measured (pfPhaseOut, radians), its change
// per frame tracked (pfPhaseDiffOut: the frequency deviation, 2 pi dF R / fs)
// and smoothed (pfPhaseMeanOut), and the processed subbands are rotated by
// the current phase.  Keys behind "SigproFreqdemodulation" in
// "medsigpro_mesigpro.ini": "bActive", "fMaxFreq" (Hz, sizes the processed
// range at init), "iFirstSelectedBin".
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreComplex cOffsetDemodulation;  // reference phasor work value
    T_FLOAT fOffsetMagnitude;
    T_INT iNumSubbandsMaxFreq;   // subbands below fMaxFreq, at most the subbands
    T_INT iNumSubbandsUsed;      // L of the current frame
    T_INT iFirstSelectedBin;     // tab-written; negative values count as 0
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_INT iFftSize;
    T_INT iNumSubbands;          // K
    T_INT iNumStartupFrames;     // S
    T_FLOAT fMeanWeight;         // weight of the new phase difference, 0.03
    T_BOOL bResetOffset;         // tab-set: capture a new reference next frame
    T_FLOAT fMaxFreq;            // Hz, as read
    T_FLOAT* pfPhaseOut;         // [channels] rad
    T_FLOAT* pfPhaseOldOut;
    T_FLOAT* pfPhaseDiffOut;
    T_FLOAT* pfPhaseMeanOut;
    tTovixAlgCoreComplex* pcOffsetDemodulationScaled;  // [channels] unit reference phasors
} tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproFreqdemodulationGetType();

tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* TovixAlgCoreMedsigproMesigproSigproFreqdemodulationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumSubbands, T_INT iNumChannels, T_INT iNumStartupFrames);
// ppcIn, ppcOut [channels][subbands]; iFrameCounter the parent's.
void TovixAlgCoreMedsigproMesigproSigproFreqdemodulationProcess(
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps, tTovixAlgCoreComplex** ppcIn,
    tTovixAlgCoreComplex** ppcOut, T_INT iFrameCounter);
int TovixAlgCoreMedsigproMesigproSigproFreqdemodulationReset(tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps);
int TovixAlgCoreMedsigproMesigproSigproFreqdemodulationFree(tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps);

#endif
