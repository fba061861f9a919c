#ifndef TOVIX_CORE_COMMON_HISTOGRAM_H
#define TOVIX_CORE_COMMON_HISTOGRAM_H

// Distribution of a per-event quantity (one value whenever the caller has a
// new one) over K nested windows of the last N/K, 2N/K, ... N values: per
// window a sliding histogram of fixed bins, the mean, the mean square, the
// variance and a Gaussian with that mean and variance at the bins' lower
// edges.  Means are accumulated over blocks of R values, so a new value costs
// O(R + K N / R + K Nb) and no pass over a window.
//
// Bins: value v falls into the first bin l (0 <= l < Nb) with
// fBinMin + l fBinRes > v, so bin 0 holds every value below fBinMin and bin
// l >= 1 the interval [fBinMin + (l-1) fBinRes, fBinMin + l fBinRes); a value
// at or above fBinMin + (Nb-1) fBinRes has no bin.  Each window counts
// exactly the values it holds that have a bin.  While the ring fills, the
// mean and variance include its initial zeros.
//
// Threads: the windows never read the arrays the frames write.  After each
// new value of channel 0 (and after a reset) the frames copy that channel
// into one of three sets and publish it (core/runtime/published_set.h); a
// window holds the published set while it draws (tTovixAlgCoreCommonHistogramShownScope)
// and reads it as a histogram of one channel with the module's settings.

#include <atomic>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/published_set.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonHistogram
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;      // for the profiler only
    T_INT iFrameshift;        // for the profiler only
    T_INT iNumChannels;       // M
    T_INT iNumIntervalsHist;  // K, nested windows
    T_FLOAT fBinMax;
    T_FLOAT fBinMin;          // upper edge of bin 0
    T_FLOAT fBinRes;          // bin width
    T_INT iNumBins;           // Nb = (max - min) / res + 0.5, truncated
    T_INT iLengthBuffer;      // N, ring length in values
    T_INT iBufferRes;         // R, block length in values
    T_INT iNumBlocks;         // N / R
    const char* pcAxisText;   // caller's text naming the quantity (not copied)
    T_FLOAT*** ppfHist;                // [M][K][Nb] counts
    T_FLOAT*** ppfGaussianFunction;    // [M][K][Nb] Gaussian at the lower bin edges
    T_FLOAT** ppfBuffer;               // [M][N] ring of the last N values
    T_FLOAT*** pppfMeanBuffer;         // [M][N/R][2] per block: mean and mean square
    T_FLOAT*** pppfMeanBufferPartial;  // [M][K+1][2] partial block sums
    T_FLOAT*** pppfMeanVarianceHist;   // [M][K][3] per window: mean, mean square, variance
    T_INT* piPointBuffer;              // [M] ring write position
    T_INT iNumSteps;                   // process calls since the last reset
    T_INT* piNumValues;                // [M] values seen since the last reset, up to N
    struct tTovixAlgCoreCommonHistogramShown* psShownSets;       // [3] copies of channel 0
    std::atomic<struct tTovixAlgCoreCommonHistogramShown*> psShown;  // the published one
    T_BOOL bShownPending;              // a copy is due (every set was held when the last one was)
} tTovixAlgCoreCommonHistogram;

// One published copy: sView is a histogram of one channel with the module's
// settings; of its arrays it has ppfHist, ppfGaussianFunction, ppfBuffer,
// pppfMeanVarianceHist, piPointBuffer and piNumValues (the others are null).
typedef struct tTovixAlgCoreCommonHistogramShown
{
    std::atomic<int> iReaders;
    tTovixAlgCoreCommonHistogram sView;
} tTovixAlgCoreCommonHistogramShown;

// Parameter set: "bActive" under the module's key (for writers and tests).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonHistogramGetType();
// Upper edge of bin l (lower edge of bin l + 1), as the core compares.
T_FLOAT TovixAlgCoreCommonHistogramEdge(const tTovixAlgCoreCommonHistogram* ps, T_INT l);
// Bin of v, or -1 when it has none.
T_INT TovixAlgCoreCommonHistogramBinOf(const tTovixAlgCoreCommonHistogram* ps, T_FLOAT v);

// Null (with a message) for counts below 1, R > N, K > N, or a bin range
// that holds no bin.
tTovixAlgCoreCommonHistogram* TovixAlgCoreCommonHistogramInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcModuleKey, const char* pcCallerText, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels,
    const char* pcAxisText, T_INT iNumIntervalsHist, T_INT iLengthBuffer, T_INT iBufferRes, T_FLOAT fBinMax,
    T_FLOAT fBinMin, T_FLOAT fBinRes);
// pfValues [M]; pbNewValue [M]: channels whose flag is 0 are skipped.
void TovixAlgCoreCommonHistogramProcess(tTovixAlgCoreCommonHistogram* ps, const T_FLOAT* pfValues,
                                        const unsigned char* pbNewValue);
int TovixAlgCoreCommonHistogramReset(tTovixAlgCoreCommonHistogram* ps);
int TovixAlgCoreCommonHistogramFree(tTovixAlgCoreCommonHistogram* ps);

// Reader side (any thread): holds the published copy of channel 0 for the
// scope's lifetime; get() is null only for a null module.  Locks nothing and
// allocates nothing.
class tTovixAlgCoreCommonHistogramShownScope
{
public:
    explicit tTovixAlgCoreCommonHistogramShownScope(const tTovixAlgCoreCommonHistogram* ps)
        : m_sHold(ps != nullptr ? &ps->psShown : nullptr)
    {
    }
    const tTovixAlgCoreCommonHistogram* get() const { return m_sHold.get() != nullptr ? &m_sHold.get()->sView : nullptr; }

private:
    TovixAlgCorePublishedSetHold<tTovixAlgCoreCommonHistogramShown> m_sHold;
};

#endif
