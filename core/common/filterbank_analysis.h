#ifndef TOVIX_CORE_COMMON_FILTERBANK_ANALYSIS_H
#define TOVIX_CORE_COMMON_FILTERBANK_ANALYSIS_H

// Analysis filterbank: every frame the newest R samples of each channel are
// shifted into an N-sample history, weighted with the analysis window and
// transformed by a real FFT into N/2 + 1 bins (unscaled, bins 0 and N/2
// real).  Options: a pre-emphasis biquad cascade before the window, a
// low-delay asymmetric window (N = 4R or 8R, N <= 1024), and frequency
// decimation, which keeps the bins below a main cutoff and above it only
// groups of bins around mel-spaced centres (entry i of a decimated spectrum
// holds bin piDecGrid[i]; the entries behind iDecGridSize hold tiny noise).
//
// A history that is entirely zero (or subnormal) gives a white-noise
// spectrum of amplitude 1e-10 instead of zeros, so later logarithms and
// divisions never meet exact zeros.
//
// Init, reset and free belong to the owner's init, reset and free; process
// runs on the processing thread, allocates and logs nothing.

#include "core/common/biquad.h"
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Length of the low-delay analysis prototype.
enum { TOVIX_FB_LOW_DELAY_PROTOTYPE_LENGTH = 1024 };
// Extra floats allocated behind the FFT-side work rows of both filterbanks so
// that their used part can start on a 64-byte boundary.
enum { TOVIX_FB_ALIGN_PAD = 16 };

typedef struct tTovixAlgCoreCommonFilterbankAnalysis
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;              // N = window length
    T_INT iFrameshift;           // R, new samples per frame
    T_FLOAT fSampleRate;         // Hz
    T_INT iNumChannels;
    T_INT iNumOldSamples;        // N - R
    T_INT iNumBiquads;           // sections of the pre-emphasis cascade
    T_FLOAT* pfWindow;           // [N] analysis window
    T_FLOAT** ppfBuffer;         // [channels][N] history ring, oldest sample at iHistoryStart
    T_FLOAT* pfBufferWindowed;   // [N] scratch: window x history; 64-byte aligned start in pfBufferWindowedBlock
    T_BOOL bFbDecEnabled;        // frequency decimation on
    T_INT iNumNeighboringBins;   // n, neighbours on each side of a centre
    T_INT iDecGridSize;          // p + q entries of a decimated spectrum
    T_INT iNumFullResBins;       // p
    T_INT iNumDecBins;           // q
    T_INT iNumCenterBins;        // p + number of centres
    T_INT* piDecGrid;            // [iDecGridSize] bin of every entry
    T_FLOAT fMainCutoffFreq;     // Hz
    T_FLOAT fDecFactor;          // bins per group above the cutoff
    tTovixAlgCoreComplex* pcFftBuffer;  // [N] full spectrum (decimation only)
    tTovixAlgCorePalFft* psFft;         // real FFT of length N
    tTovixAlgCoreCommonBiquad* psPreEmphase;
    // Allocation behind pfBufferWindowed (N + TOVIX_FB_ALIGN_PAD floats): on
    // a 64-byte boundary the FFT reads the windowed history without staging
    // it first.
    T_FLOAT* pfBufferWindowedBlock;
    // Ring position of the oldest history sample in every ppfBuffer row (all
    // channels advance together): each frame writes its R samples over the
    // R oldest ones instead of moving N - R samples.  Any value is right for
    // an all-zero history, so init's zeroed struct and Reset need no care.
    T_INT iHistoryStart;
} tTovixAlgCoreCommonFilterbankAnalysis;

// Null on failure.  pcPrefix is the INI key prefix (may be empty); a
// non-empty pcOverrideKey replaces the module key "Fbana", a non-empty
// pcSuffix extends the long name.  Without a parent profiler record the
// filterbank and its pre-emphasis get none and stamp nothing.
tTovixAlgCoreCommonFilterbankAnalysis* TovixAlgCoreCommonFilterbankAnalysisInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, const char* pcOverrideKey, const char* pcSuffix,
    T_BOOL bLowDelay, T_INT iFftSize, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels,
    T_INT iNumBiquads);
// ppfInput [channels][R] (filtered in place by the pre-emphasis),
// ppcSpectrum [channels][N/2 + 1], written.
void TovixAlgCoreCommonFilterbankAnalysisProcess(tTovixAlgCoreCommonFilterbankAnalysis* psFb, T_FLOAT** ppfInput,
                                                 tTovixAlgCoreComplex** ppcSpectrum);
int TovixAlgCoreCommonFilterbankAnalysisReset(tTovixAlgCoreCommonFilterbankAnalysis* psFb);
int TovixAlgCoreCommonFilterbankAnalysisFree(tTovixAlgCoreCommonFilterbankAnalysis* psFb);

// Sizes of the decimation grid.  *pfMainCutoffFreq is adjusted into its
// valid range (with a warning).  Shared with the synthesis filterbank.
void TovixAlgCoreCommonFilterbankCalcDecGridSize(T_FLOAT fDecFactor, T_FLOAT* pfMainCutoffFreq,
                                                 T_INT iNumNeighboringBins, T_FLOAT fSampleRate, T_INT iFftSize,
                                                 T_INT* piNumFullResBins, T_INT* piNumDecBins, T_INT* piDecGridSize,
                                                 T_INT* piNumCenterBins);
// Fills piDecGrid (p + q entries).
void TovixAlgCoreCommonFilterbankCalcDecGrid(T_INT* piDecGrid, T_INT iNumFullResBins, T_INT iNumDecBins,
                                             T_INT iNumNeighboringBins, T_INT iFftSize, T_FLOAT fMainCutoffFreq,
                                             T_FLOAT fSampleRate);
// True when the grid can be used: strictly increasing, starting at bin 0
// and ending at the Nyquist bin N/2.
bool TovixAlgCoreCommonFilterbankDecGridValid(const T_INT* piDecGrid, T_INT iDecGridSize, T_INT iFftSize);
// First 64-byte aligned float of a block of at least n + TOVIX_FB_ALIGN_PAD
// floats (the aligned row then holds n floats).
T_FLOAT* TovixAlgCoreCommonFilterbankAlign64(T_FLOAT* pfBlock);
// Fills 1024 floats with the low-delay analysis prototype.
void TovixAlgCoreCommonFilterbankLowDelayAnalysisWindow(T_FLOAT* pfWindow);

#endif
