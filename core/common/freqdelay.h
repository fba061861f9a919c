#ifndef TOVIX_CORE_COMMON_FREQDELAY_H
#define TOVIX_CORE_COMMON_FREQDELAY_H
// Frequency-domain delay: delays every channel and subband of short-time
// spectra (an analysis filterbank's output) by its own time, without going
// back to the time domain.  A delay of t ms is d = t fs / 1000 samples, split
// into the nearest whole number of frames c = trunc(d / R + 0.5), served from
// a ring of the M past spectra, and a remainder rho = d - R c in [-R/2, R/2],
// applied as the linear phase exp(-j 2 pi k rho / N) of bin k.
//
// The ring holds M = trunc(maxDelayMs / 1000 fs / R + 0.5) + 1 frames; a
// delay needs c < M.  Delays are set by the owner between frames (on the
// processing thread, inside its own process call); the channel switches may
// be written by a tab at any time and are read once per frame.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Results of TovixAlgCoreCommonFreqdelaySetDelay (tested in this order).
enum
{
    TOVIX_FREQDELAY_ERR_DELAY = -10,    // negative (or not a number), or not shorter than the ring
    TOVIX_FREQDELAY_ERR_CHANNEL = -11,  // channel out of range
    TOVIX_FREQDELAY_ERR_SUBBAND = -12   // subband out of range
};

typedef struct tTovixAlgCoreCommonFreqdelay
{
    T_BOOL bActive;                      // set at init; owners consult it, Process does not
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;                   // R
    T_FLOAT fSampleRate;                 // Hz
    T_INT iFftSize;                      // N, the phase slope's length
    T_INT iNumSubbands;                  // bins per spectrum
    T_INT iNumChannels;
    T_INT iMaxDelayInFrames;             // M, slots of the ring
    T_INT iBufferIndex;                  // ring slot of the current frame
    T_BOOL* pbChannelActive;             // [channels]; 1 at init, an inactive channel passes undelayed
    T_FLOAT** ppfDelayInMs;              // [channels][subbands] as requested
    T_INT** ppiDelayInFrames;            // [channels][subbands] whole frames c
    tTovixAlgCoreComplex** ppcPhaseFactors;      // [channels][subbands] remainder, (1, 0) at init
    tTovixAlgCoreComplex*** pppcSignalBuffer;    // [M][channels][subbands] ring of past input spectra
} tTovixAlgCoreCommonFreqdelay;

// Key "Freqdelay", long name "Frequency-domain delay"; no parameters of its own.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonFreqdelayGetType();

// Null when an argument cannot size the module (frameshift, FFT size or
// sample rate not positive, negative counts, a maximum delay that is
// negative or not finite, a ring too large to allocate) or an allocation
// fails.
tTovixAlgCoreCommonFreqdelay* TovixAlgCoreCommonFreqdelayInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              T_INT iFrameshift, T_INT iNumSubbands,
                                                              T_FLOAT fSampleRate, T_INT iFftSize,
                                                              T_INT iNumChannels, T_FLOAT fMaxDelayInMs);
// 0, or a TOVIX_FREQDELAY_ERR_* code with nothing changed.  Takes effect in
// the next Process.
int TovixAlgCoreCommonFreqdelaySetDelay(tTovixAlgCoreCommonFreqdelay* psDelay, T_INT iChannel, T_INT iSubband,
                                        T_FLOAT fDelayInMs);
// ppcIn, ppcOut [channels][subbands]; ppcOut may be ppcIn (in place).
void TovixAlgCoreCommonFreqdelayProcess(tTovixAlgCoreCommonFreqdelay* psDelay, tTovixAlgCoreComplex** ppcIn,
                                        tTovixAlgCoreComplex** ppcOut);
// Clears the ring.  0.
int TovixAlgCoreCommonFreqdelayReset(tTovixAlgCoreCommonFreqdelay* psDelay);
int TovixAlgCoreCommonFreqdelayFree(tTovixAlgCoreCommonFreqdelay* psDelay);

// Shared with the delay mixer.  Ring length M for a maximum delay, or -1
// when the arguments do not give a ring of at most iMaxFrames slots.
T_INT TovixAlgCoreCommonFreqdelayRingLength(T_FLOAT fMaxDelayInMs, T_FLOAT fSampleRate, T_INT iFrameshift,
                                            T_INT iMaxFrames);
// Splits a delay into whole frames (returned through *piFrames) and the
// remainder in samples (the return value); false for a delay that is
// negative, not finite, or needs a ring longer than iRingLength.
bool TovixAlgCoreCommonFreqdelaySplit(T_FLOAT fDelayInMs, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iRingLength,
                                      T_INT* piFrames, double* pdRemainder);
// exp(-j 2 pi k rho / N), computed in double precision.
tTovixAlgCoreComplex TovixAlgCoreCommonFreqdelayPhaseFactor(double dRemainder, T_INT iBin, T_INT iFftSize);

#endif
