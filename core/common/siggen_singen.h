#ifndef TOVIX_CORE_COMMON_SIGGEN_SINGEN_H
#define TOVIX_CORE_COMMON_SIGGEN_SINGEN_H
// Sine generator: one sine per channel with its own frequency (Hz, or a bin
// of an FFT of a given order so that the sine is periodic in that FFT),
// linear amplitude and phase in degrees.  Three ways of computing it, chosen
// for the whole module: a phase accumulator with one sine per sample (the
// default; the phase runs in double, each sample's sine within 1e-6 of the
// exact one however long it runs), a sample-by-sample rotation whose amplitude is corrected once per
// frame, and a frame-based rotation that advances a whole frame of sines and
// cosines by one 2x2 product.
//
// Keys under the module's memory-context key: "bActive",
// "bRecursionEnabled", "bFramebasedEnabled", and per channel "piFreqBin%d",
// "piFftOrder%d", "pfPhase%d", "pfFreq%d", "pbFftBase%d", "pfAmplitude%d".
//
// A channel whose frequency is 0 (bin 0, or 0 Hz) is silent; so is an
// FFT-based channel whose FFT order is not positive and any channel whose
// frequency, amplitude or phase is not finite.
//
// Threads: the tab writes the parameters, the mode switches, bReset and
// piFreqBinOld while processing runs (relaxed stores); process reads each
// once per frame.  Every ~0.5 s process asks the GUI to refresh the tab.
// An embedding module may drive channels through the external-control
// record (written on the processing thread before the frame).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonSiggenSingen
{
    T_BOOL bActive;                     // read by the embedding generator; default 1
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;                // Hz
    T_INT iFrameshift;                  // N
    T_INT iNumChannels;                 // n
    T_INT* piFreqBin;                   // [n] bin of an FFT-based channel
    T_INT* piFreqBinOld;                // [n] bin at the last oscillator update
    T_INT* piFftOrder;                  // [n] FFT length of an FFT-based channel; default 1024
    T_INT* piFftOrderOld;               // [n] length at the last oscillator update
    T_FLOAT* pfPhase;                   // [n] degrees
    T_BOOL* pbFftBase;                  // [n] frequency = bin * fs / order
    T_FLOAT* pfFreq;                    // [n] Hz
    T_FLOAT* pfAmplitude;               // [n] linear; default 1
    T_BOOL* pbExtConActive;             // [n] driven from outside in the last frame
    T_INT* piOscIdx;                    // [n] channel whose phase counter the channel uses
    T_INT iStateSize;                   // 2
    T_BOOL bRecursionEnabled;
    T_BOOL bFramebasedEnabled;
    T_BOOL bReset;                      // restart all oscillators at the next frame
    T_INT iFramesPerGuiUpdate;          // frames between refresh requests: fs * 0.5 / N
    T_FLOAT*** pppfTransformation;      // [n][2][2] rotation ((c, s), (-s, c))
    T_FLOAT*** pppfState;               // [n][2][N] row 0 sines, row 1 cosines
    T_FLOAT*** pppfStateNew;            // [n][2][N]
    T_FLOAT** ppfCounter;               // [n][N] phase accumulator in radians
    T_INT iFrameCounter;                // frames since the last refresh request
    // [n] the accumulator's running phase after the last sample, radians.
    // Kept in double with a double increment: a float sum repeats the same
    // roundings every period and drifts (6e-4 rad after 10^4 samples at
    // 1 kHz / 48 kHz); ppfCounter holds each sample's phase rounded once.
    double* pdPhase;
} tTovixAlgCoreCommonSiggenSingen;

// Channels driven by an embedding module: a flag of exactly 1 drives the
// channel with the given frequency (Hz), amplitude (linear) and phase
// (degrees); for every other channel the generator writes its own values
// back each frame.
typedef struct tTovixAlgCoreCommonSiggenSingenExternalControl
{
    T_BOOL* pbActive;      // [n]
    T_FLOAT* pfFrequency;  // [n]
    T_FLOAT* pfAmplitude;  // [n]
    T_FLOAT* pfPhase;      // [n]
    T_INT iNumChannels;
} tTovixAlgCoreCommonSiggenSingenExternalControl;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenSingenGetType();

// pcModuleKey replaces the key "Sinegenerator" when not empty; pcCaller
// extends the long name.  Null on failure (module, allocation, negative
// sizes).
tTovixAlgCoreCommonSiggenSingen* TovixAlgCoreCommonSiggenSingenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    const char* pcModuleKey, const char* pcCaller,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                    T_INT iNumChannels);
// ppfOut [n][N]; psControl may be null.
void TovixAlgCoreCommonSiggenSingenProcess(tTovixAlgCoreCommonSiggenSingen* psSingen,
                                           tTovixAlgCoreCommonSiggenSingenExternalControl* psControl,
                                           T_FLOAT** ppfOut);
int TovixAlgCoreCommonSiggenSingenReset(tTovixAlgCoreCommonSiggenSingen* psSingen);
int TovixAlgCoreCommonSiggenSingenFree(tTovixAlgCoreCommonSiggenSingen* psSingen);
// Restarts every channel at its phase (rotations and first-frame states).
void TovixAlgCoreCommonSiggenSingenUpdateOscillators(tTovixAlgCoreCommonSiggenSingen* psSingen);
// Each channel shares the phase counter of the first channel with the same
// frequency setting.
void TovixAlgCoreCommonSiggenSingenFindSharedOscillators(tTovixAlgCoreCommonSiggenSingen* psSingen);
// Normalised frequency (cycles per sample) of channel i as the generator
// uses it; false for a silent or invalid channel (then *pfCycles is 0).
bool TovixAlgCoreCommonSiggenSingenCycles(const tTovixAlgCoreCommonSiggenSingen* psSingen, T_INT i,
                                          T_FLOAT* pfCycles);

tTovixAlgCoreCommonSiggenSingenExternalControl* TovixAlgCoreCommonSiggenSingenInitExternalControl(
    tTovixAlgCoreCommonSiggenSingen* psSingen);
int TovixAlgCoreCommonSiggenSingenFreeExternalControl(tTovixAlgCoreCommonSiggenSingen* psSingen,
                                                      tTovixAlgCoreCommonSiggenSingenExternalControl* psControl);
int TovixAlgCoreCommonSiggenSingenDeactivateExternalControl(
    tTovixAlgCoreCommonSiggenSingenExternalControl* psControl);

#endif
