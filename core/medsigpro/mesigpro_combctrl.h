#ifndef TOVIX_CORE_MEDSIGPRO_MESIGPRO_COMBCTRL_H
#define TOVIX_CORE_MEDSIGPRO_MESIGPRO_COMBCTRL_H
// Combiner control of the ME frequency-domain processing: the statistics
// with which the channel combiner weights the ME channels, computed from the
// base-band subbands X [I][K].  The broadband correlation of every pair
// (i, l) is the sum over k >= iFirstNoiseSubband of Re(X_i conj X_l); per
// subband it gives either a smoothed cross-spectrum or (with
// bBackgroundEstEnabled) a noise cross-spectrum from the normalised tracked
// background level.  Keys behind the instance key ("SigproCombcon") in
// "medsigpro_mesigpro.ini": "bActive", "iFirstNoiseSubband",
// "iLastNoiseSubband", "bBackgroundEstEnabled", "fSmoothFactor" and
// "fSmoothFactorFast" (dB/s, kept as smoothing constants),
// "fDiffForSmoothFactorSwitch" (dB, kept linear),
// "fBackgroundNoiseIncFactor" (dB/s, kept as a per-frame factor).
//
// The noise range is clamped into the subbands with the first not above
// the last (it can never be empty), and the normalisation divides by at
// least 1e-15, so no NaN reaches the combiner.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproMesigproSigproCombcon
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;   // I
    T_INT iNumSubbands;   // K
    T_INT iFftSize;
    T_INT iFirstNoiseSubband;   // tab-written, clamped per frame
    T_INT iLastNoiseSubband;
    T_FLOAT fSmoothFactor;      // weight of the new value
    T_FLOAT fSmoothFactorFast;
    T_FLOAT fDiffForSmoothFactorSwitch;  // linear
    T_INT iNumStartupFrames;
    T_FLOAT fBackgroundNoiseIncFactor;   // per frame
    T_BOOL bBackgroundEstEnabled;
    T_INT* piNoiseSubband;               // [K]
    T_FLOAT** ppfCorr;                   // [I][I]
    T_FLOAT*** pppfCorr;                 // [K][I][I]
    T_FLOAT** ppfBackgroundNoise;        // [I][K]
    T_FLOAT** ppfBackgroundNoiseNorm;
    T_FLOAT** ppfSmoothedNoise;
    T_FLOAT** ppfCurrentMag;
    T_FLOAT** ppfFastActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreMedsigproMesigproSigproCombcon;

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproCombconGetType();

tTovixAlgCoreMedsigproMesigproSigproCombcon* TovixAlgCoreMedsigproMesigproSigproCombconInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumSubbands, T_INT iFftSize,
    T_INT iNumStartupFrames);
// ppcX [I][K]; ppfCorrelations [I][I]; pppfNoiseCorrelation [I][I][K] or null.
void TovixAlgCoreMedsigproMesigproSigproCombconProcess(tTovixAlgCoreMedsigproMesigproSigproCombcon* ps,
                                                       tTovixAlgCoreComplex** ppcX, T_FLOAT** ppfCorrelations,
                                                       T_FLOAT*** pppfNoiseCorrelation, T_INT iFrameCounter);
int TovixAlgCoreMedsigproMesigproSigproCombconReset(tTovixAlgCoreMedsigproMesigproSigproCombcon* ps);
int TovixAlgCoreMedsigproMesigproSigproCombconFree(tTovixAlgCoreMedsigproMesigproSigproCombcon* ps);

#endif
