#ifndef TOVIX_CORE_COMMON_CONV_OLA_H
#define TOVIX_CORE_COMMON_CONV_OLA_H
// Filterbank overlap-add convolution matrix: convolution in the short-time
// spectrum domain of the analysis and synthesis filterbanks (transform
// length F, frame shift N, Hann or square-root Hann windows).  Every frame
// the analysis spectra enter a circular history per input, and each output
// spectrum is the sum over inputs and partitions of history spectrum times
// partition, with the store's gains; the synthesis filterbank makes the
// output (delayed by the pair's F - N samples).  A partition is the transfer
// function of one block of N taps (the block at the start of F zeros), so a
// unit impulse passes as the filterbank pair reconstructs and a pure delay
// of whole frames is exact.  Longer responses are approximated: a band-wise
// product cannot reproduce what one frame of the response spreads over its
// neighbours (the tests measure the error).  Partitions without energy cost
// nothing.
//
// Threads as for the overlap-save matrix engine: one set per input (the
// partitions of its paths and its history), rebuilt off the processing
// thread and taken over at the next frame boundary.  The filterbanks belong
// to the processing side; the builder has an FFT set-up and a work row of
// its own.
#include <atomic>

#include "core/common/conv_ols_cpu.h"
#include "core/common/conv_params.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonConvOla
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonConvMatrixParams* psParams;  // not owned
    T_INT iFftLength;                           // F
    T_INT iNumBins;                             // B
    T_FLOAT fNonSparsePower;                    // written in dB
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumInputs;
    T_INT iNumOutputs;
    tTovixAlgCoreComplex** ppcCurrentSpectrum;  // [inputs] where the analysis writes this frame
    tTovixAlgCoreComplex** ppcSpareSpectrum;    // [inputs][B] for inputs without a set
    tTovixAlgCoreComplex** ppcOutputBufferFreq; // [outputs][B]
    T_FLOAT* pfImpresZeroPadded;                // [F] builder: one block of taps, zeros behind
    tTovixAlgCorePalFft* psFftBuilder;          // builder side, length F
    tTovixAlgCoreCommonFilterbankAnalysis* psAnalysis;    // inputs channels
    tTovixAlgCoreCommonFilterbankSynthesis* psSynthesis;  // outputs channels
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonConvOlsCpuInput>* psSwap;  // [inputs]
    tTovixAlgCoreCommonConvOlsCpuInput** ppsCurrent;  // [inputs]
    std::atomic<T_BOOL> bResetPending;
    char pcKeyPrefix[TOVIX_TEXT_SIZE];          // prefix of the engine's keys (its filterbanks' too)
} tTovixAlgCoreCommonConvOla;

// Key "Ola" (long name "Overlap-add"); parameters "Active" and
// "NonSparsePower" (dB).
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvOlaGetType();

tTovixAlgCoreCommonConvOla* TovixAlgCoreCommonConvOlaInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig,
                                                          tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                          const char* pcPrefix, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumInputs, T_INT iNumOutputs);
void TovixAlgCoreCommonConvOlaProcess(tTovixAlgCoreCommonConvOla* psOla, T_FLOAT** ppfInput, T_FLOAT** ppfOutput);
int TovixAlgCoreCommonConvOlaReset(tTovixAlgCoreCommonConvOla* psOla);
// Processing side: the sets published since the last frame become current
// now (as at the top of Process), for an owner that writes the current
// partitions itself.
void TovixAlgCoreCommonConvOlaTakeOverSets(tTovixAlgCoreCommonConvOla* psOla);
// Rebuilds every path of input i and publishes it.  0, -1 for a bad pair,
// or the allocator's error (the input keeps its set).
int TovixAlgCoreCommonConvOlaSetFilter(tTovixAlgCoreCommonConvOla* psOla, T_INT iInput, T_INT iOutput);
int TovixAlgCoreCommonConvOlaFree(tTovixAlgCoreCommonConvOla* psOla);

#endif
