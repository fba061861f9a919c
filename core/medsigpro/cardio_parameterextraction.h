#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_PARAMETEREXTRACTION_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_PARAMETEREXTRACTION_H
// HRV parameter extraction (key and long name "ParameterExtraction"), child
// of the R-wave analysis.  It keeps no beat history of its own: it reads the
// RR-duration histogram's ring (RR in s), write position, stored-value count,
// per-window counts and variance, and for each of the K nested windows
// (window k: the newest W_k = (L / K) (k + 1) beats) computes
//  - SDNN = 1000 x the standard deviation of the newest min(W_k, stored)
//    values in ms (computed from the ring in double precision; the
//    histogram's own variance comes from running float sums),
//  - NN50 (successive differences of at least 50 ms), pNN50 = NN50 / W_k in
//    percent, SDSD = 1000 sqrt(sum (m - d)^2 / (W_k - 1)) with
//    m = sum d / W_k, over the successive differences d of the newest
//    min(W_k, stored) values in time order,
//  - the triangular index (counts of the window over their maximum),
//  - from those values as a tachogram (beat times in whole ms), linearly
//    interpolated on a 1 ms grid, mean removed (stored as mean - x),
//    resampled at 1 Hz: a Welch estimate (N = 256, 50 % overlap, segments
//    wrapping at the end, rectangular window, 2 |X|^2 / (fs N)) once the
//    beats span at least N resampled points, and its LF (0.04 - 0.15 Hz)
//    and HF (0.15 - 0.4 Hz) shares of the 0.04 - 0.4 Hz power in percent.
// The results change only when a beat entered the ring, so everything is
// recomputed only in frames where the write position moved (or after a
// reset).  The tachogram grid holds L x fBinMax seconds (the longest span of
// beats the histogram bins); a longer span is cut to it.  A window without
// counts or power gives 0, never a division by zero.  The GUI refresh
// request is posted at most ten times per second.
//
// Threads: the figures (BPM, SDNN, ...) are stored one word at a time
// (TovixAlgCoreFieldStore) for the windows to load.  The spectra are arrays:
// after each frame that changed them (and after a reset) the frames copy the
// frequencies and every window's spectrum into one of three sets and publish
// it (core/runtime/published_set.h); a window holds the published set
// (TovixAlgCorePublishedSetHold on psPsdShown) while it copies the curves.
#include <atomic>

#include "core/pal/fft.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/published_set.h"
#include "core/runtime/types.h"

// One published copy of the spectra.
typedef struct tTovixAlgCoreCardioPsdShown
{
    std::atomic<int> iReaders;
    T_INT iNumChannels;
    T_INT iNumIntervals;
    T_INT iFftLength;
    double* pdPSDFreq;                  // [N] Hz
    double*** pppdPSD;                  // [nCh][K][N]
} tTovixAlgCoreCardioPsdShown;

typedef struct tTovixAlgCoreCardioParameterExtraction
{
    T_BOOL bActive;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;                 // nCh
    T_INT iNumIntervals;                // K
    T_INT iLengthBuffer;                // L
    T_FLOAT fBinMax;                    // s
    T_FLOAT fBinMin;
    T_FLOAT fBinRes;
    T_INT iNumBins;
    T_INT iFftLength;                   // N = 256
    T_FLOAT fResampleRate;              // 1 Hz
    T_INT iInterLength;                 // points of the 1 ms grid: L x fBinMax x 1000
    T_INT iDownSampLength;              // points of the resampled tachogram
    T_FLOAT* pfCurentBPM;               // [nCh]
    T_FLOAT** ppfSDNN;                  // [nCh][K] ms
    T_FLOAT** ppfpNN50;                 // [nCh][K] %
    T_FLOAT** ppfSDSD;                  // [nCh][K] ms
    T_FLOAT** ppfNN50;                  // [nCh][K]
    T_FLOAT*** pppfNNDifference;        // [nCh][3][L] work rows
    T_FLOAT** ppfHRVTriangIndex;        // [nCh][K]
    T_INT* piXTachogram;                // [L] beat times, ms
    T_FLOAT* pfYTachogram;              // [L] RR, s
    T_INT* piXTachogramInter;           // [iInterLength] 1 ms grid
    T_FLOAT* pfYTachogramInter;         // [iInterLength]
    T_FLOAT* pfYTachogramDownSamp;      // [iDownSampLength]
    T_FLOAT* pfYTachogramInterWind;     // [N]
    tTovixAlgCoreComplex* pcFFTTachogram;  // [N]
    double* pdPSDFreq;                  // [N] Hz
    T_FLOAT* pfPSDHelp;                 // [N]
    T_FLOAT*** pppfPSD;                 // [nCh][K][N] s^2/Hz
    double*** pppdPSD;                  // [nCh][K][N]
    T_FLOAT** ppfLF;                    // [nCh][K] %
    T_FLOAT** ppfHF;                    // [nCh][K] %
    T_INT* piLastPoint;                 // [nCh] write position seen last, -1 after a reset
    tTovixAlgCoreCardioPsdShown* psPsdSets;                 // [3]
    std::atomic<tTovixAlgCoreCardioPsdShown*> psPsdShown;   // the published one
    T_BOOL bPsdPending;                 // a copy is due (every set was held when the last one was)
    T_INT iNotifyInterval;              // frames between two refresh requests
    T_INT iFramesSinceNotify;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCorePalFft* psFft;
} tTovixAlgCoreCardioParameterExtraction;

const tTovixAlgCoreModuleType* TovixAlgCoreCardioParameterExtractionGetType();

tTovixAlgCoreCardioParameterExtraction* TovixAlgCoreCardioParameterExtractionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumIntervals, T_INT iLengthBuffer,
    T_FLOAT fBinMax, T_FLOAT fBinMin, T_FLOAT fBinRes);
// The histogram's arrays: pppfMeanVarianceHist [nCh][K][3], ppfBuffer
// [nCh][L], piPointBuffer [nCh], ppfHist [nCh][K][bins] and piNumValues
// [nCh] (values stored, up to L).
void TovixAlgCoreCardioParameterExtractionProcess(tTovixAlgCoreCardioParameterExtraction* ps, const T_FLOAT* pfBPM,
                                                  T_FLOAT*** pppfMeanVarianceHist, T_FLOAT** ppfBuffer,
                                                  const T_INT* piPointBuffer, T_FLOAT*** ppfHist,
                                                  const T_INT* piNumValues);
int TovixAlgCoreCardioParameterExtractionReset(tTovixAlgCoreCardioParameterExtraction* ps);
int TovixAlgCoreCardioParameterExtractionFree(tTovixAlgCoreCardioParameterExtraction* ps);

#endif
