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
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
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
    T_FLOAT* pfWindow;           // [N] analysis window, 64-byte aligned start in pfWindowBlock
    T_FLOAT** ppfBuffer;         // [channels][N] history ring, oldest sample at iHistoryStart; rows in ppfBufferBlock
    T_FLOAT* pfBufferWindowed;   // [N] scratch: window x history; 64-byte aligned start in pfBufferWindowedBlock
    T_BOOL bFbDecEnabled;        // frequency decimation on
    T_BOOL bDemoMode;            // as read: full spectra leave (the synthesis decimates them), no decimation here
    T_INT iNumNeighboringBins;   // n, neighbours on each side of a centre
    // p + q entries of a decimated spectrum; the tabs call them the
    // decimated subbands (one value under both names).
    union
    {
        T_INT iDecGridSize;
        T_INT iNumDecSubbands;
    };
    T_INT iNumFullResBins;       // p
    T_INT iNumDecBins;           // q
    T_INT iNumCenterBins;        // p + number of centres
    T_INT* piDecGrid;            // [iDecGridSize] bin of every entry
    T_FLOAT fMainCutoffFreq;     // Hz
    T_FLOAT fDecFactor;          // bins per group above the cutoff
    tTovixAlgCoreComplex* pcFftBuffer;  // [N] full spectrum (decimation only)
    tTovixAlgCorePalFft* psFft;         // real FFT of length N
    tTovixAlgCoreCommonBiquad* psPreEmphasis;
    // Allocation behind pfBufferWindowed (N + TOVIX_FB_ALIGN_PAD floats): on
    // a 64-byte boundary the FFT reads the windowed history without staging
    // it first.
    T_FLOAT* pfBufferWindowedBlock;
    // Ring position of the oldest history sample in every ppfBuffer row (all
    // channels advance together): each frame writes its R samples over the
    // R oldest ones instead of moving N - R samples.  Any value is right for
    // an all-zero history, so init's zeroed struct and Reset need no care.
    T_INT iHistoryStart;
    // Allocations behind pfWindow ([N + TOVIX_FB_ALIGN_PAD]) and the rows of
    // ppfBuffer ([channels][N + TOVIX_FB_ALIGN_PAD]): window and history
    // start on 64-byte boundaries, so that the windowing loop reads whole
    // cache lines.
    T_FLOAT* pfWindowBlock;
    T_FLOAT** ppfBufferBlock;
} tTovixAlgCoreCommonFilterbankAnalysis;

// Key, arrays and parameters of the analysis filterbank: the decimation
// keys (TovixAlgCoreCommonFilterbankDecimationTable) under the prefix; its
// pre-emphasis is a cascade of its own under "<prefix>PreEmphase".
const tTovixAlgCoreModuleType* TovixAlgCoreCommonFilterbankAnalysisGetType();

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
// One channel's frame apart from process, for an owner that runs its
// channels as jobs of its own (one job per channel at a time): the R samples
// of pfInput go into the channel's history ring at iStart (the owner keeps
// the position: the oldest sample then sits at (iStart + R) mod N), and the
// window and transform of process follow in the caller's buffers: psFft
// (length N, no other call at the same time), pfWindowed (N floats, 64-byte
// aligned), pcFull (N bins, with decimation; else unused) and psRng, the
// generator of the silent and decimated spectra.  Gives what process gives
// the channel, apart from those noise values; no pre-emphasis, no profiler
// stamp.  bTransform false: the samples only enter the history (a frame
// whose spectrum nobody needs), the spectrum stays.
void TovixAlgCoreCommonFilterbankAnalysisProcessChannel(const tTovixAlgCoreCommonFilterbankAnalysis* psFb,
                                                        T_INT iChannel, T_INT iStart, const T_FLOAT* pfInput,
                                                        T_BOOL bTransform, tTovixAlgCorePalFft* psFft,
                                                        T_FLOAT* pfWindowed, tTovixAlgCoreComplex* pcFull,
                                                        struct tTovixPalRng* psRng, tTovixAlgCoreComplex* pcSpectrum);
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
// Subbands processed for a bandwidth of fBandwidth Hz: the bins up to it, or
// with decimation the grid entries up to it (the cutoff may move as in
// TovixAlgCoreCommonFilterbankCalcDecGridSize); limited to 1 .. N/2 + 1.
// Init only (a temporary grid); nonzero when it cannot be allocated.
int TovixAlgCoreCommonFilterbankProcessedSubbands(tTovixAlgCoreMemManagement* psMemManagement, T_BOOL bFbDecEnabled,
                                                  T_FLOAT fDecFactor, T_FLOAT* pfMainCutoffFreq,
                                                  T_INT iNumNeighboringBins, T_FLOAT fBandwidth, T_FLOAT fSampleRate,
                                                  T_INT iFftSize, T_INT* piNumSubbands);
// True when the grid can be used: strictly increasing, starting at bin 0
// and ending at the Nyquist bin N/2.
bool TovixAlgCoreCommonFilterbankDecGridValid(const T_INT* piDecGrid, T_INT iDecGridSize, T_INT iFftSize);
// First 64-byte aligned float of a block of at least n + TOVIX_FB_ALIGN_PAD
// floats (the aligned row then holds n floats).
T_FLOAT* TovixAlgCoreCommonFilterbankAlign64(T_FLOAT* pfBlock);
// Fills 1024 floats with the low-delay analysis prototype.
void TovixAlgCoreCommonFilterbankLowDelayAnalysisWindow(T_FLOAT* pfWindow);

// ------------------------------------------ parts both filterbanks share
// T is either filterbank struct (both name these fields alike); Init, reset
// and free only.

// The decimation keys of both filterbanks, one declaration for either owner
// type T: "FbDecEnabled", "MainCutoffFreq" (Hz), "DecFactor" (bins per group,
// positive), "NumNeighboringBins" (not negative) and "DemoMode".  The
// defaults differ between the two (TovixAlgCoreCommonFilterbankCreate).
template <typename T>
const tTovixAlgCoreParamTable* TovixAlgCoreCommonFilterbankDecimationTable()
{
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, bFbDecEnabled, "FbDecEnabled"),
        TOVIX_PARAM(T, fMainCutoffFreq, "MainCutoffFreq").unit("Hz"),
        TOVIX_PARAM(T, fDecFactor, "DecFactor").min(0.0).ownerChecks(),
        TOVIX_PARAM(T, iNumNeighboringBins, "NumNeighboringBins").min(0).ownerChecks(),
        TOVIX_PARAM(T, bDemoMode, "DemoMode"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Filterbank decimation", kParams);
    return &kTable;
}

// Replaces the values that would make the grid computation divide by zero
// or index backwards, with a warning (a factor that is not positive by
// fDefaultFactor, negative neighbours by 0; a cutoff that is not finite by 0,
// which the grid computation then raises).
void TovixAlgCoreCommonFilterbankCheckDecimation(T_FLOAT* pfCutoff, T_FLOAT* pfFactor, T_INT* piNeighbours,
                                                 T_FLOAT fDefaultFactor);

// Creates the filterbank with its sizes and reads its decimation keys (under
// pcDecimationPrefix) over the defaults given.  Null on failure.
template <typename T>
T* TovixAlgCoreCommonFilterbankCreate(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                                      tTovixAlgCoreProfiler* psProfilerParent, const char* pcOverrideKey,
                                      const char* pcSuffix, T_INT iFftSize, T_INT iFrameshift, T_FLOAT fSampleRate,
                                      T_INT iNumChannels, T_INT iNumBiquads, const tTovixAlgCoreConfig* psConfig,
                                      const char* pcDecimationPrefix, T_FLOAT fDefaultCutoff, T_FLOAT fDefaultFactor)
{
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                        pcOverrideKey, pcSuffix);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumChannels = iNumChannels;
    ps->iNumBiquads = iNumBiquads;
    ps->fMainCutoffFreq = fDefaultCutoff;
    ps->fDecFactor = fDefaultFactor;
    if (psConfig == nullptr)
        return ps;
    TovixAlgCoreParamTableRead(TovixAlgCoreCommonFilterbankDecimationTable<T>(), ps, pcDecimationPrefix, psConfig,
                               iFrameshift, fSampleRate);
    TovixAlgCoreCommonFilterbankCheckDecimation(&ps->fMainCutoffFreq, &ps->fDecFactor, &ps->iNumNeighboringBins,
                                                fDefaultFactor);
    return ps;
}

// Sizes of the grid from the decimation fields (the cutoff may move).
template <typename T>
void TovixAlgCoreCommonFilterbankSizeDecGrid(T* ps)
{
    TovixAlgCoreCommonFilterbankCalcDecGridSize(ps->fDecFactor, &ps->fMainCutoffFreq, ps->iNumNeighboringBins,
                                                ps->fSampleRate, ps->iFftSize, &ps->iNumFullResBins,
                                                &ps->iNumDecBins, &ps->iDecGridSize, &ps->iNumCenterBins);
}

// A grid that does not fit the spectrum: decimation off, with its message
// (the caller has released the grid arrays).
void TovixAlgCoreCommonFilterbankReportGridMisfit();
template <typename T>
void TovixAlgCoreCommonFilterbankDropDecimation(T* ps)
{
    TovixAlgCoreCommonFilterbankReportGridMisfit();
    ps->bFbDecEnabled = 0;
    ps->bDemoMode = 0;
    ps->iDecGridSize = ps->iNumFullResBins = ps->iNumDecBins = ps->iNumCenterBins = 0;
}

// The emphasis cascade (owner coefficients, keys under pcPrefix +
// pcEmphasis) and the FFT.  0, or 1 when either cannot be made.
int TovixAlgCoreCommonFilterbankMakePartsOf(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                            const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                            const char* pcEmphasis, T_INT iFftSize, T_INT iFrameshift,
                                            T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumBiquads,
                                            tTovixAlgCoreCommonBiquad** ppsEmphasis, tTovixAlgCorePalFft** ppsFft);
template <typename T>
int TovixAlgCoreCommonFilterbankMakeParts(T* ps, tTovixAlgCoreCommonBiquad* T::*pEmphasis,
                                          const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                          const char* pcEmphasis)
{
    return TovixAlgCoreCommonFilterbankMakePartsOf(ps->psMemManagement, ps->psProfiler, psConfig, pcPrefix,
                                                   pcEmphasis, ps->iFftSize, ps->iFrameshift, ps->fSampleRate,
                                                   ps->iNumChannels, ps->iNumBiquads, &(ps->*pEmphasis), &ps->psFft);
}

// Free of either filterbank: the FFT, the emphasis cascade, then the module
// with its arrays (whatever part exists).  Null accepted.
void TovixAlgCoreCommonFilterbankFreeParts(tTovixAlgCoreCommonBiquad** ppsEmphasis, tTovixAlgCorePalFft** ppsFft);
template <typename T>
int TovixAlgCoreCommonFilterbankDestroy(const tTovixAlgCoreModuleType* psType, T* ps,
                                        tTovixAlgCoreCommonBiquad* T::*pEmphasis)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreCommonFilterbankFreeParts(&(ps->*pEmphasis), &ps->psFft);
    return TovixAlgCoreModuleDestroy(psType, ps);
}

#endif
