#ifndef TOVIX_CORE_COMMON_EQUALIZER_PEAK_H
#define TOVIX_CORE_COMMON_EQUALIZER_PEAK_H
// Time-domain parametric equaliser: per channel one low shelving filter, any
// number of peak filters and one high shelving filter, each built on an
// allpass (first order for the shelves, second order for the peaks) so that
// gain, frequency and bandwidth change by recomputing one or two
// coefficients.  With V = 10^(G/20) and g = (V - 1)/2:
//   low shelf   out = x + g (x + A1(x))          (gain V at 0 Hz)
//   peak        out = x + g (x - A2(x))          (gain V at the centre)
//   high shelf  out = x + g (x - A1(x))          (gain V at fs/2)
// Frequencies and bandwidths in Hz, gains in dB.
//
// Threads.  The parameter arrays below (gains, frequencies, activations and
// the derived factors and coefficients) belong to the builder side: owner
// init, the GUI editor and the static curve plot read and write them.  Every
// setter ends by publishing a snapshot of the coefficients
// (TovixAlgCoreCommonEqualizerPeakCommit); the processing thread takes it
// over at the top of its next process call, so a frame never sees a
// half-written filter.  A caller that writes the arrays directly calls
// TovixAlgCoreCommonEqualizerPeakCommit when its edit is complete.  Builders
// must not run concurrently with each other.  The allpass memories of the
// peak filters live in the processing snapshot (their count changes with
// TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters); the shelving memories
// below belong to the processing thread.
#include <atomic>

#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"

// Coefficient snapshot of the processing thread (defined by the equaliser).
struct tTovixAlgCoreCommonEqualizerPeakSet;

typedef struct tTovixAlgCoreCommonEqualizerPeak
{
    T_BOOL bActive;  // process only while 1 (plain, GUI-written)
    tTovixAlgCoreMemManagement* psMemManagement;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fSampleRate;              // Hz
    T_INT* piNumPeakFilters;          // [channels]
    T_FLOAT fDeadBandUpper;           // 0.001: setters compare dB, process compares the gain factor
    T_FLOAT fDeadBandLower;           // -0.001
    T_BOOL* pbLowShelvActivation;     // [channels]
    T_FLOAT* pfLowShelvGain_dB;       // [channels]
    T_FLOAT* pfLowShelvBandwidth_Hz;  // [channels] cut-off frequency
    T_BOOL** ppbPeakFiltActivation;   // [channels][peaks of the channel]
    T_FLOAT** ppfPeakFiltGain_dB;
    T_FLOAT** ppfPeakFiltCenterFreq_Hz;
    T_FLOAT** ppfPeakFiltBandwidth_Hz;
    T_BOOL* pbHighShelvActivation;     // [channels]
    T_FLOAT* pfHighShelvGain_dB;       // [channels]
    T_FLOAT* pfHighShelvBandwidth_Hz;  // [channels] cut-off frequency
    T_FLOAT* pfLowShelvGain;           // [channels] gain factor g
    T_FLOAT* pfLowShelvAlpha;          // [channels] allpass coefficient
    T_FLOAT** ppfPeakFiltGain;         // [channels][peaks]
    T_FLOAT** ppfPeakFiltAlpha;
    T_FLOAT** ppfPeakFiltBeta;
    T_FLOAT* pfHighShelvGain;          // [channels]
    T_FLOAT* pfHighShelvAlpha;
    // Processing thread only: x[n-1] and allpass output y[n-1] of the shelves.
    T_FLOAT* pfLowShelvApMemInput;
    T_FLOAT* pfLowShelvApMemOutput;
    T_FLOAT* pfHighShelvApMemInput;
    T_FLOAT* pfHighShelvApMemOutput;
    // Builder / processing exchange of coefficient snapshots.
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonEqualizerPeakSet> sSwap;
    std::atomic<T_BOOL> bResetPending;  // memories are cleared at the next frame
} tTovixAlgCoreCommonEqualizerPeak;

// Key, arrays and parameter sets of the equaliser: the switch
// ("Active%pEqualizer" with the name), the shelves and peak counts per
// channel ("%dLowShelvGain", "%dLowShelvBandwidth", "%dHighShelvGain",
// "%dHighShelvBandwidth", "%dNumPeakFilters") and the peaks
// ("%dPeakFilt%dGain", "%dPeakFilt%dCenterFreq", "%dPeakFilt%dBandwidth"),
// the last two sets under name + prefix.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonEqualizerPeakGetType();

// pcName: equaliser name (module key, first part of every key); pcPrefix:
// second part of the per-channel keys (for example "Channel").  Null or empty
// accepted for both.
tTovixAlgCoreCommonEqualizerPeak* TovixAlgCoreCommonEqualizerPeakInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      const tTovixAlgCoreConfig* psConfig,
                                                                      const char* pcName, const char* pcPrefix,
                                                                      T_INT iFrameshift, T_INT iNumChannels,
                                                                      T_FLOAT fSampleRate);
// ppfFrames [channels][iFrameshift], in place; nothing while bActive is 0.
void TovixAlgCoreCommonEqualizerPeakProcess(tTovixAlgCoreCommonEqualizerPeak* psEq, T_FLOAT** ppfFrames);
// The peak stage alone on double frames (coefficients and memories stay
// float, arithmetic in double); nothing while bActive is 0.
void TovixAlgCoreCommonEqualizerPeakProcessDouble(tTovixAlgCoreCommonEqualizerPeak* psEq, double** ppdFrames);
// Clears every allpass memory (at the next frame boundary).  0.
int TovixAlgCoreCommonEqualizerPeakReset(tTovixAlgCoreCommonEqualizerPeak* psEq);
int TovixAlgCoreCommonEqualizerPeakFree(tTovixAlgCoreCommonEqualizerPeak* psEq);

// Setters (builder side).  A frequency at or above fs/2 is replaced by
// 0.49 fs, and one at or below 0 Hz of a filter with gain by 1 Hz, with a
// warning.  0, or 1 for an index out of range (nothing changed).
int TovixAlgCoreCommonEqualizerPeakSetLowShelv(tTovixAlgCoreCommonEqualizerPeak* psEq, T_INT iChannel,
                                               T_FLOAT fGain_dB, T_FLOAT fCutoff_Hz);
int TovixAlgCoreCommonEqualizerPeakSetHighShelv(tTovixAlgCoreCommonEqualizerPeak* psEq, T_INT iChannel,
                                                T_FLOAT fGain_dB, T_FLOAT fCutoff_Hz);
int TovixAlgCoreCommonEqualizerPeakSetPeakFilter(tTovixAlgCoreCommonEqualizerPeak* psEq, T_INT iChannel,
                                                 T_INT iFilter, T_FLOAT fGain_dB, T_FLOAT fCenter_Hz,
                                                 T_FLOAT fBandwidth_Hz);
int TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(tTovixAlgCoreCommonEqualizerPeak* psEq, T_INT iChannel,
                                                       T_INT iFilter, T_BOOL bActive);
// Most peak filters of one channel: a file's count above it is reset to it
// with a warning, a setter's count is limited to it.
#define TOVIX_EQUALIZER_PEAK_MAX_FILTERS 64
// New zeroed peak arrays of iCount inactive filters (0 dB, 0 Hz) for one
// channel, iCount within 0 .. TOVIX_EQUALIZER_PEAK_MAX_FILTERS.  0 (also for
// a channel out of range: nothing changed), or the allocator's result (the
// channel keeps its old filters).
int TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(tTovixAlgCoreCommonEqualizerPeak* psEq, T_INT iChannel,
                                                     T_INT iCount);
// Publishes the parameter arrays to the processing thread (next frame).  0,
// or 1 when the snapshot could not be allocated (the processing thread keeps
// the coefficients it has).
int TovixAlgCoreCommonEqualizerPeakCommit(tTovixAlgCoreCommonEqualizerPeak* psEq);

// Name of the second key spelling, aligned column by column ("Active
// %pEqualizer", "%p%d LowShelv  Gain      "), which the equaliser's own
// section writes where the line-by-line writers write the keys whole.
#define TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED "aligned"

#endif
