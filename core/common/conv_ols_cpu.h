#ifndef TOVIX_CORE_COMMON_CONV_OLS_CPU_H
#define TOVIX_CORE_COMMON_CONV_OLS_CPU_H
// Uniformly partitioned overlap-save convolution as a full matrix: output j
// is the sum over inputs i of input i filtered by response (i, j) of a matrix
// store, with the store's input, path and output gains:
//   y_j = gOut_j * sum_i gPath_ij * (gIn_i * x_i) * h_ij.
// The caller's input frames are multiplied by their input gains in place.
// Partitions (one frame of taps each, transform length F as for the
// per-channel engine) whose spectrum carries less energy than
// fNonSparsePower are skipped and cost nothing.
//
// Threads.  Each input's partitions (all its outputs) and its history form
// one set, rebuilt off the processing thread when any response of that input
// changes and taken over at the top of the next Process through a frame swap
// of its own; every path fed by the input then starts from silence.  As for
// the per-channel engine, Process never allocates, locks, waits or logs.
#include <atomic>

#include "core/common/conv_params.h"
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Partitions of every path of one input, and the input's history.
typedef struct tTovixAlgCoreCommonConvOlsCpuInput
{
    T_INT iNumOutputs;
    T_INT iMaxNumberBlocks;                    // history slots: the largest partition count of the input
    T_INT iInputBufferBlockPointerFreq;        // slot of the newest spectrum
    T_INT iNumBins;                            // B
    T_INT* piNumberBlocks;                     // [outputs] partitions of each path
    tTovixAlgCoreComplex*** pppcFilter;        // [outputs] -> [partitions][B]
    T_BOOL** ppbNonSparseIndicatorFilter;      // [outputs] -> [partitions] 1: energy reaches the threshold
    tTovixAlgCoreComplex** ppcInputBufferFreq; // [iMaxNumberBlocks][B] circular history
} tTovixAlgCoreCommonConvOlsCpuInput;

typedef struct tTovixAlgCoreCommonConvOlsCpu
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonConvMatrixParams* psParams;  // not owned
    T_INT iFftLength;                          // F
    T_INT iNumBins;                            // B
    T_FLOAT fNonSparsePower;                   // energy threshold of a useful partition; written in dB
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumInputs;
    T_INT iNumOutputs;
    T_FLOAT** ppfInputBufferTime;              // [inputs][F]
    tTovixAlgCoreComplex* pcOutputBufferFreq;  // [B] processing side
    T_FLOAT* pfOutputBufferTime;               // [F] processing side
    T_FLOAT* pfFftInBuffer;                    // [F] builder side
    tTovixAlgCorePalFft* psFft;                // processing side
    tTovixAlgCorePalFft* psFftBuilder;         // builder side
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonConvOlsCpuInput>* psSwap;  // [inputs]
    tTovixAlgCoreCommonConvOlsCpuInput** ppsCurrent;  // [inputs] sets of the frame
    std::atomic<T_BOOL> bResetPending;
} tTovixAlgCoreCommonConvOlsCpu;

// Key "OlsCpu"; parameters "Active" and "NonSparsePower" (dB, default
// -300 dB = 1e-15).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvOlsCpuGetType();

tTovixAlgCoreCommonConvOlsCpu* TovixAlgCoreCommonConvOlsCpuInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                                const char* pcPrefix, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumInputs,
                                                                T_INT iNumOutputs);
// ppfInput [inputs][N] (scaled in place by the input gains), ppfOutput
// [outputs][N].
void TovixAlgCoreCommonConvOlsCpuProcess(tTovixAlgCoreCommonConvOlsCpu* psOls, T_FLOAT** ppfInput,
                                         T_FLOAT** ppfOutput);
int TovixAlgCoreCommonConvOlsCpuReset(tTovixAlgCoreCommonConvOlsCpu* psOls);
// Processing side: the sets published since the last frame become current
// now (as at the top of Process; inputs with a new set start from silence).
// An owner that writes the current partitions itself calls it once after
// its responses were set.
void TovixAlgCoreCommonConvOlsCpuTakeOverSets(tTovixAlgCoreCommonConvOlsCpu* psOls);
// Rebuilds every path of input i (the pair's output only selects nothing
// more: the input's history is shared) and publishes it.  0, -1 for a bad
// pair, or the allocator's error (the input keeps its set).
int TovixAlgCoreCommonConvOlsCpuSetFilter(tTovixAlgCoreCommonConvOlsCpu* psOls, T_INT iInput, T_INT iOutput);
int TovixAlgCoreCommonConvOlsCpuFree(tTovixAlgCoreCommonConvOlsCpu* psOls);

// An input set with piBlocks[j] partitions for output j and a history of
// the largest count (all zero; marks cleared).  Shared with the filterbank
// engine.  Null on failure (nothing left behind).
tTovixAlgCoreCommonConvOlsCpuInput* TovixAlgCoreCommonConvInputSetAlloc(tTovixAlgCoreMemManagement* psMem,
                                                                        T_INT iNumOutputs, const T_INT* piBlocks,
                                                                        T_INT iNumBins);
void TovixAlgCoreCommonConvInputSetFree(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreCommonConvOlsCpuInput* psSet);
// Builder side: 1 when the partition's energy (sum of re^2 + im^2 over B
// bins) reaches the threshold.
T_BOOL TovixAlgCoreCommonConvPartitionUseful(const tTovixAlgCoreComplex* pcPartition, T_INT iNumBins,
                                             T_FLOAT fThreshold);

// ----------------------------------------- head of the non-uniform engine

tTovixAlgCoreCommonConvOlsCpu* TovixAlgCoreCommonConvOlsCpuInitHead(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                                    const char* pcPrefix, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumInputs,
                                                                    T_INT iNumOutputs);
// Builder side: a new set of input i from the first min(length, iCap) taps
// of each of its responses, with an empty history.  Null on failure.
tTovixAlgCoreCommonConvOlsCpuInput* TovixAlgCoreCommonConvOlsCpuBuildInput(tTovixAlgCoreCommonConvOlsCpu* psOls,
                                                                           T_INT iInput, T_INT iCap);
void TovixAlgCoreCommonConvOlsCpuFreeInput(tTovixAlgCoreCommonConvOlsCpu* psOls,
                                           tTovixAlgCoreCommonConvOlsCpuInput* psSet);
void TovixAlgCoreCommonConvOlsCpuProcessSets(tTovixAlgCoreCommonConvOlsCpu* psOls,
                                             tTovixAlgCoreCommonConvOlsCpuInput* const* ppsSets, T_FLOAT** ppfInput,
                                             T_FLOAT** ppfOutput);
void TovixAlgCoreCommonConvOlsCpuClear(tTovixAlgCoreCommonConvOlsCpu* psOls,
                                       tTovixAlgCoreCommonConvOlsCpuInput* const* ppsSets);

#endif
