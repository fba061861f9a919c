#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_RWAVDET_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_RWAVDET_H
// R-wave detection of the cardio feature extraction: marks the R peaks of the
// pre-processed ECG with 1.0 in a marker row (0.0 elsewhere) and hands on an
// ECG row in step with the markers.
//
// The selector (key given by its creator, long name "R wave detection") runs
// up to three children, each present when its switch in
// "medsigpro_cardio.ini" was set at init:
//  - the fixed-threshold detector (key K + "Thresh"): every sample strictly
//    above fThreshold is marked, the ECG passes unchanged;
//  - the adaptive detector (K + "Adaptthresh"): the ECG is delayed by
//    fDelayInSec (its delay line reads "AdaptthreshDelayActive" and
//    "AdaptthreshDelayDelay%d" in ms), the threshold is
//    fSignalMaxToThresholdFactor times the largest per-frame maximum the
//    delay line holds (so it looks ahead of the delayed signal), smoothed by
//    a first-order recursion that follows a rising target at every sample
//    but falls only at the first two samples of a frame; a delayed sample
//    above the smoothed threshold is marked once the refractory time (counted
//    in whole frames) has passed and, with peak detection, only where the
//    signal has started to fall;
//  - the output selection (K + "Sigsel"): maps the four detector rows
//    (fixed marker, fixed ECG, adaptive marker, adaptive ECG) onto the two
//    outputs (marker, ECG).  Without it the adaptive detector's rows are the
//    outputs.
// Every key is read behind the module's own key.  The tabs pause a child by
// its bActive and change the detector parameters at run time (single words,
// read once per frame or sample); fDelayInSec takes effect at the next init.
#include "core/common/delay.h"
#include "core/common/sigsel.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCardioRwavdetThresh
{
    T_BOOL bActive;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fThreshold;            // marks samples strictly above it
    T_FLOAT** ppfIn;               // [channels][F] copy of the input
    T_FLOAT** ppfOut;              // [channels][F] markers
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreCardioRwavdetThresh;

typedef struct tTovixAlgCoreCardioRwavdetAdaptthresh
{
    T_BOOL bActive;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_BOOL bDelayEnabled;                         // the delay line exists (always)
    T_FLOAT fSignalMaxToThresholdFactor;
    T_FLOAT fDelayInSec;                          // look-ahead, s (init only)
    T_INT iDelayInFrames;                         // ceil(fs * delay / F)
    T_INT iDelayInSamples;                        // iDelayInFrames * F: capacity of the delay line
    T_FLOAT* pfAdaptiveThresholdFiltered;         // [channels] smoother state
    T_FLOAT fFallingAdaptiveThresholdIIRFilter_a1;
    T_FLOAT fFallingAdaptiveThresholdIIRFilter_b0;
    T_FLOAT fRisingAdaptiveThresholdIIRFilter_a1;
    T_FLOAT fRisingAdaptiveThresholdIIRFilter_b0;
    T_FLOAT fMinDistBetweenRWavesInSec;           // refractory time, s
    T_FLOAT* pfTimeSinceLastRWaveInSec;           // [channels]
    T_BOOL bPeakDetectionEnabled;                 // mark where the signal starts to fall
    T_FLOAT** ppfEcgIn;                           // [channels][F]
    T_FLOAT** ppfEcgDelayed;                      // [channels][F]
    T_FLOAT** ppfAdaptiveThreshold;               // [channels][F] unsmoothed
    T_FLOAT** ppfAdaptiveThresholdFiltered;       // [channels][F] smoothed
    T_FLOAT** ppfRWave;                           // [channels][F] markers
    T_FLOAT* pfOldValue;                          // [channels] previous delayed sample
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonDelay* psDelay;
} tTovixAlgCoreCardioRwavdetAdaptthresh;

typedef struct tTovixAlgCoreCardioRwavdet
{
    T_BOOL bActive;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_BOOL bEcgrwavedetThreshEnabled;             // fixed-threshold detector present
    T_BOOL bEcgrwavedetAdaptthreshEnabled;        // adaptive detector present
    T_BOOL bSigselEnabled;                        // output selection present
    T_FLOAT** ppfEcgPreprocessedInput;            // [channels][F]
    T_FLOAT** ppfThreshRWaveOut;
    T_FLOAT** ppfThreshEcgOut;
    T_FLOAT** ppfAdaptthreshRWaveOut;
    T_FLOAT** ppfAdaptthreshEcgOut;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCardioRwavdetThresh* psThresh;
    tTovixAlgCoreCardioRwavdetAdaptthresh* psAdaptthresh;
    tTovixAlgCoreCommonSigsel* psSigsel;
    // Row tables handed to the selection: the four detector rows, the two
    // outputs (set per frame).
    T_FLOAT** apppfSigselIn[4];
    T_FLOAT** apppfSigselOut[2];
} tTovixAlgCoreCardioRwavdet;

const tTovixAlgCoreModuleType* TovixAlgCoreCardioRwavdetGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreCardioRwavdetThreshGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreCardioRwavdetAdaptthreshGetType();

// Null when the module or a present child cannot be created (a failing
// child's switch is cleared; the creator reports it).
tTovixAlgCoreCardioRwavdet* TovixAlgCoreCardioRwavdetInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
                                                          T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfEcg [channels][F]: input, overwritten with the chosen ECG output;
// ppfRWave [channels][F]: markers.
void TovixAlgCoreCardioRwavdetProcess(tTovixAlgCoreCardioRwavdet* ps, T_FLOAT** ppfEcg, T_FLOAT** ppfRWave);
int TovixAlgCoreCardioRwavdetReset(tTovixAlgCoreCardioRwavdet* ps);
int TovixAlgCoreCardioRwavdetFree(tTovixAlgCoreCardioRwavdet* ps);

tTovixAlgCoreCardioRwavdetThresh* TovixAlgCoreCardioRwavdetThreshInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      const char* pcKey, T_INT iFrameshift,
                                                                      T_FLOAT fSampleRate, T_INT iNumChannels);
void TovixAlgCoreCardioRwavdetThreshProcess(tTovixAlgCoreCardioRwavdetThresh* ps, T_FLOAT** ppfIn, T_FLOAT** ppfEcgOut,
                                            T_FLOAT** ppfRWaveOut);
int TovixAlgCoreCardioRwavdetThreshReset(tTovixAlgCoreCardioRwavdetThresh* ps);
int TovixAlgCoreCardioRwavdetThreshFree(tTovixAlgCoreCardioRwavdetThresh* ps);

tTovixAlgCoreCardioRwavdetAdaptthresh* TovixAlgCoreCardioRwavdetAdaptthreshInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels);
void TovixAlgCoreCardioRwavdetAdaptthreshProcess(tTovixAlgCoreCardioRwavdetAdaptthresh* ps, T_FLOAT** ppfIn,
                                                 T_FLOAT** ppfEcgOut, T_FLOAT** ppfRWaveOut);
int TovixAlgCoreCardioRwavdetAdaptthreshReset(tTovixAlgCoreCardioRwavdetAdaptthresh* ps);
int TovixAlgCoreCardioRwavdetAdaptthreshFree(tTovixAlgCoreCardioRwavdetAdaptthresh* ps);

#endif
