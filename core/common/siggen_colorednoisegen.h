#ifndef TOVIX_CORE_COMMON_SIGGEN_COLOREDNOISEGEN_H
#define TOVIX_CORE_COMMON_SIGGEN_COLOREDNOISEGEN_H
// Coloured-noise generator: per channel, uniform white noise in [-1, 1)
// shaped by an FIR filter whose power response follows a few supporting
// points (frequency in Hz, level in dB).  Design: the levels are
// interpolated linearly in dB onto the grid k fs / N (k = 0 ... N/2), the
// reciprocal of the target power is transformed into an autocorrelation
// sequence, and the Levinson-Durbin prediction-error filter of order L - 1,
// scaled by 1 / sqrt(prediction-error power), has approximately the target
// power response (the output's power density is target / 3, the white
// noise having power 1/3).  The filters run in an embedded matrix
// convolution (channel i into channel i only).
//
// Supporting points are used sorted by frequency; points with a frequency or
// level that is not finite are left out, points of equal frequency count
// once (the last), and the first and last levels extend to 0 Hz and fs/2.
// Levels are bounded to [-300, 250] dB.  With no usable point the filter is
// the unit impulse (with a warning).  Flat 0 dB gives the unit impulse.
//
// Keys under the module's memory-context key K: "bActive", "iFilterLength"
// (L, default 500, below N), "iFftOrderSupPoints" (N, default 65536, rounded
// up to a power of two, at most 2^22), "iNumSuppoints" (P, default 8, 1 to
// 1024),
// "bShowColoredNoiseSpec", per channel "pbActive%d", "pbLoadDataFromFile%d",
// and "%dppfSuppointsFreq%d", "%dppfSuppointsVdB%d" (channel, point).  A
// channel with pbLoadDataFromFile takes its points from
// "colored_noise_suppoints.ini" in the configuration folder
// ("Channel%dppfSuppointsFreq%d" without prefix, K + "%dppfSuppointsVdB%d").
// The convolution reads its keys under K + "Conv".
//
// Threads: the design belongs to the builder side (init, the tab on the GUI
// thread): TovixAlgCoreCommonSiggenColoredNoisegenUpdateFilter designs a
// channel and hands the filter to the convolution, whose engines build their
// partitions off the processing thread and take them over at a frame
// boundary.  Process only draws noise, convolves and copies; it reads
// pbActive and bShowColoredNoiseSpec once per frame.
#include "core/common/conv_matrix.h"
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonSiggenColoredNoisegen
{
    T_BOOL bActive;                          // read by the embedding generator; default 0
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    char pcModuleNameLongExt[256];           // the caller's text (messages, plot scenario)
    T_FLOAT fSampleRate;                     // Hz
    T_INT iFrameshift;
    T_INT iFftOrderSupPoints;                // N
    T_INT iFftLengthSpectrum;                // frame shift rounded up to a power of two
    T_INT iFilterLength;                     // L
    T_INT iNumChannels;                      // C
    T_INT iNumSuppoints;                     // P
    T_FLOAT** ppfSupPointsFreq;              // [C][P] Hz
    T_FLOAT** ppfSupPointsVdB;               // [C][P] dB
    T_FLOAT** ppfGradient;                   // [C][P-1] dB per Hz between the sorted points
    T_FLOAT** ppfSupPointFreqInterp;         // [C][N/2+1] design grid, Hz
    T_FLOAT** ppfSuppointVInterp;            // [C][N/2+1] target power (linear)
    T_FLOAT** ppfSupPointVDummy;             // [C][N/2+1] its reciprocal
    tTovixAlgCoreComplex** ppcSupPointVCmplx;  // [C][N] reciprocal as a spectrum
    T_FLOAT** ppfAcf;                        // [C][N] autocorrelation
    T_FLOAT** ppfLpc;                        // [C][L] the colouring filter
    T_FLOAT** ppfLpcTemp;                    // [C][L] scratch
    T_FLOAT* pfErrorPower;                   // [C] prediction-error power of the last design
    T_BOOL* pbUpdateNecessary;               // [C] redesign asked for (cleared by the design)
    T_BOOL* pbActive;                        // [C] channel on; default 0
    T_BOOL bShowColoredNoiseSpec;            // compute the spectrum every frame
    T_BOOL* pbLoadDataFromFile;              // [C]
    T_FLOAT** ppfMagnitude;                  // [C][N/2] magnitude response (written by the tab)
    T_FLOAT** ppfWhiteNoise;                 // [C][frameshift]
    T_FLOAT** ppfColoredNoise;               // [C][frameshift]
    tTovixAlgCoreComplex** ppcColoredNoiseSpec;  // [C][iFftLengthSpectrum/2+1]
    tTovixAlgCorePalFft* psFftSupPoints;     // real, N
    tTovixAlgCorePalFft* psFftSpectrum;      // real, iFftLengthSpectrum
    tTovixAlgCoreCommonConvMatrix* psConvolution;
    T_FLOAT* pfSortFreq;                     // [P] design scratch: sorted points
    T_FLOAT* pfSortVdB;                      // [P]
    T_FLOAT* pfSpectrumFrame;                // [iFftLengthSpectrum] a frame zero-padded for the spectrum
} tTovixAlgCoreCommonSiggenColoredNoisegen;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenColoredNoisegenGetType();

// Null on failure (module, FFT, convolution, allocation, no channel).
tTovixAlgCoreCommonSiggenColoredNoisegen* TovixAlgCoreCommonSiggenColoredNoisegenInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcModuleKey, const char* pcCaller, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfOut [C][frameshift].
void TovixAlgCoreCommonSiggenColoredNoisegenProcess(tTovixAlgCoreCommonSiggenColoredNoisegen* psGen,
                                                   T_FLOAT** ppfOut);
int TovixAlgCoreCommonSiggenColoredNoisegenReset(tTovixAlgCoreCommonSiggenColoredNoisegen* psGen);
int TovixAlgCoreCommonSiggenColoredNoisegenFree(tTovixAlgCoreCommonSiggenColoredNoisegen* psGen);

// Builder side: designs channel i from its points and hands the filter to
// the convolution; clears pbUpdateNecessary[i].  0, or the convolution's
// error.
int TovixAlgCoreCommonSiggenColoredNoisegenUpdateFilter(tTovixAlgCoreCommonSiggenColoredNoisegen* psGen, T_INT i);
// Builder side: UpdateFilter for every channel whose pbUpdateNecessary is set.
int TovixAlgCoreCommonSiggenColoredNoisegenServeUpdates(tTovixAlgCoreCommonSiggenColoredNoisegen* psGen);

// Design steps of channel i (UpdateFilter runs the three).
void TovixAlgCoreCommonSiggenColoredNoisegenInterpolateSupPoints(tTovixAlgCoreCommonSiggenColoredNoisegen* psGen,
                                                                 T_INT i);
void TovixAlgCoreCommonSiggenColoredNoisegenBuildInverseSpectrum(tTovixAlgCoreCommonSiggenColoredNoisegen* psGen,
                                                                 T_INT i);
void TovixAlgCoreCommonSiggenColoredNoisegenComputeFilter(tTovixAlgCoreCommonSiggenColoredNoisegen* psGen, T_INT i);

#endif
