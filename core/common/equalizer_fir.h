#ifndef TOVIX_CORE_COMMON_EQUALIZER_FIR_H
#define TOVIX_CORE_COMMON_EQUALIZER_FIR_H
// FIR equaliser: each channel is filtered by an FIR filter held in a
// per-channel convolution selector, with an offline design tool that
// computes such a filter from a measured impulse response to invert (a
// loudspeaker, a sensor path) and an optional target tolerance band.
//
// Design (F: transform length iFftOrder, B = F/2 + 1 bins, P[k]: the
// correction curve = the response's power spectrum, optionally smoothed
// along frequency and normalised by the response energy E, divided by the
// target band where it leaves it; P is held within 1e-12 .. 1e12):
//   0 "Linear-phase LPC": an order-(a-1) predictor A of the spectrum
//     sqrt(P), h = A convolved with A reversed (|H| ~ 1/sqrt(P)), n = 2a - 1
//     taps, exactly symmetric about the centre (a = (L + 1) / 2);
//   1 "Minimum-phase LPC": the order-(n-1) predictor of P itself, h = A
//     (|H|^2 ~ 1/P, minimum phase);
//   2 "Direct inversion": the zero-phase inverse 1/sqrt(P) (inverse real
//     transform), centred in n taps (n odd) and tapered by a Hann window,
//     so that |H X| is flat like the other two.
// Every recursion step the predictor takes enters the filter.  With
// bEqualizePower the taps are scaled by 1 / sqrt(e E) (e: the prediction
// error, squared for method 0; 1 for method 2), which makes |H X| about 1.
//
// Threads.  Processing runs per frame on the processing thread (the
// selector).  Loading, design, apply and save run on the builder side (the
// design dialog, the owner): Apply hands the taps to the selector, whose
// engines rebuild off the processing thread and swap at a frame boundary.
// Design uses an FFT set-up of its own that processing never touches.
#include "core/common/conv_diag.h"
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_EQ_FIR_LINEAR_PHASE_LPC = 0,
    TOVIX_EQ_FIR_MINIMUM_PHASE_LPC = 1,
    TOVIX_EQ_FIR_DIRECT_INVERSION = 2
};

typedef struct tTovixAlgCoreCommonEqualizerFir
{
    T_BOOL bActive;                        // default 1
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonConvDiag* psConv;   // null without convolution
    tTovixAlgCorePalFft* psFft;            // design transform of length F, or null
    T_BOOL bConvEnabled;                   // default 1
    T_BOOL bFftEnabled;                    // default 1; the design needs it
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_FLOAT fSampleRate;
    T_INT iFftOrder;                       // F (a length), default 32768, even
    T_BOOL bImpulseResponseLoaded;
    T_INT iMaxFilterLength;                // Lmax, default 256; also the selector store's cap
    T_INT iFilterLength;                   // taps of the last design, 0 before
    T_INT iTargetFilterLength;             // default 64 (for the dialog)
    T_INT iDesignMethod;                   // TOVIX_EQ_FIR_*
    T_FLOAT fSmoothLower;                  // smoothing constant at 0 Hz; written in dB per kHz-second (100)
    T_FLOAT fSmoothUpper;                  // at fs/2 (20)
    T_BOOL bUseImpulseResponse;
    T_BOOL bUseTargetSpectrum;
    T_BOOL bNormalizeImpulseResponse;
    T_BOOL bEqualizePower;
    T_BOOL bSmoothFrequencyResponse;
    T_FLOAT fEnergy;                       // E
    T_FLOAT fPredictionError;              // e
    T_FLOAT fFilterGain;                   // 1 / sqrt(e E)
    T_INT iNumPredictor;                   // recursion steps of the last LPC design
    T_FLOAT* pfIrToInvert;                 // [F]
    T_FLOAT* pfIrWindowed;                 // [F] work row
    tTovixAlgCoreComplex* pcSpectrum;      // [B]
    T_FLOAT* pfIrPower;                    // [B] power spectrum of the response
    T_FLOAT* pfIrPowerSmoothed;            // [B] smoothed (or copied) power
    T_FLOAT* pfIrMagnitudeNormalized;      // [B] normalised power
    T_FLOAT* pfCorrection;                 // [B] P
    T_FLOAT* pfEqualized;                  // [B] |H|^2 times the response power
    T_FLOAT* pfEqualizedSmoothed;          // [B]
    T_FLOAT* pfAcf;                        // [F] autocorrelation of the last LPC design
    T_FLOAT* pfTargetMin;                  // [F] lower bound of the target band, linear (1)
    T_FLOAT* pfTargetMax;                  // [F] upper bound (1)
    T_FLOAT* pfFilterTargetMin;            // [F] band seen by the filter (dialog curves)
    T_FLOAT* pfFilterTargetMax;            // [F]
    T_FLOAT* pfLpc;                        // [Lmax] the designed filter
    T_FLOAT* pfLpcTemp;                    // [Lmax]
    T_FLOAT* pfPredictor;                  // [Lmax] predictor coefficients of the last LPC design
} tTovixAlgCoreCommonEqualizerFir;

// Key "Equalizer" (or the node name), long name "Time-domain equalizer".
// Parameters under P = prefix + key: "Active", "ConvEnabled", "FftEnabled",
// "FftOrder", "MaxFilterLength", "TargetFilterLength",
// "UseImpulseResponse", "SmoothFrequencyResponse",
// "NormalizeImpulseResponse", "EqualizePower", "UseTargetSpectrum"; and
// "SmoothLower" / "SmoothUpper" (second table: a rate of 1 dB/s per
// TovixAlgCoreCommonEqualizerFirSmoothingRate frames).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonEqualizerFirGetType();
// Frames per second of the smoothing keys: 1000 B / (fs/2) (frame shift 1).
T_FLOAT TovixAlgCoreCommonEqualizerFirSmoothingRate(const tTovixAlgCoreCommonEqualizerFir* psEq);

tTovixAlgCoreCommonEqualizerFir* TovixAlgCoreCommonEqualizerFirInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    const char* pcNodeName,
                                                                    const char* pcDescription, const char* pcPrefix,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                    T_INT iNumChannels);
void TovixAlgCoreCommonEqualizerFirProcess(tTovixAlgCoreCommonEqualizerFir* psEq, T_FLOAT** ppfInput,
                                           T_FLOAT** ppfOutput);
int TovixAlgCoreCommonEqualizerFirReset(tTovixAlgCoreCommonEqualizerFir* psEq);
int TovixAlgCoreCommonEqualizerFirFree(tTovixAlgCoreCommonEqualizerFir* psEq);
// Reads at most F samples.  0, or the loader's negative code (the previous
// response stays).
int TovixAlgCoreCommonEqualizerFirLoadIrToInvert(tTovixAlgCoreCommonEqualizerFir* psEq, const char* pcFileName);
// INI-syntax points "Freq%d", "Min%d", "Max%d" (Hz, dB, text beginning
// with "-i" for minus infinity dB).  0, or -1 when the file cannot be read
// (the previous band stays).  Bad values are reported and skipped.
int TovixAlgCoreCommonEqualizerFirLoadTargetSpectrum(tTovixAlgCoreCommonEqualizerFir* psEq, const char* pcFileName);
// Designs with iDesignMethod and the requested length (held within 1 ..
// Lmax).  0, or -1 without a design transform.
int TovixAlgCoreCommonEqualizerFirDesign(tTovixAlgCoreCommonEqualizerFir* psEq, T_INT iLength);
// The designed taps become the channel's response.  The selector's result,
// or -1 without a design or without convolution.
int TovixAlgCoreCommonEqualizerFirApply(tTovixAlgCoreCommonEqualizerFir* psEq, T_INT iChannel);
// Writes the designed taps as a ".fir" file: 0, the writer's error, or -1
// (with a message) when nothing has been designed.
int TovixAlgCoreCommonEqualizerFirSaveFilter(tTovixAlgCoreCommonEqualizerFir* psEq, const char* pcFileName);

#endif
