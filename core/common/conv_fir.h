#ifndef TOVIX_CORE_COMMON_CONV_FIR_H
#define TOVIX_CORE_COMMON_CONV_FIR_H
// Direct-form FIR convolution matrix: output j is the sum over inputs i of
// input i filtered by response (i, j) of a matrix store, sample by sample in
// the time domain (one multiply-add per tap, sample and path).  Trailing taps
// that are exactly zero are not summed.  The store's gains are not applied.
// Responses are capped at the store's iMaxFilterLength as it was at init
// (the length of the input rings).
//
// Threads.  Each input's taps (of all its paths) form one set, copied from
// the store off the processing thread and taken over at the next frame
// boundary; the rings run on.  Process never allocates, locks, waits or
// logs.  Input and output rows may be the same.
#include <atomic>

#include "core/common/conv_params.h"
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Taps of every path of one input, reversed (last tap first), so that each
// output sample is one dot product over contiguous ring samples.
typedef struct tTovixAlgCoreCommonConvFirInput
{
    T_INT iNumOutputs;
    T_INT* piFilterLength;          // [outputs] taps summed per path
    T_FLOAT** ppfTapsReversed;      // [outputs] -> [length] (null for length 0)
} tTovixAlgCoreCommonConvFirInput;

typedef struct tTovixAlgCoreCommonConvFir
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonConvMatrixParams* psParams;  // not owned
    T_INT iWritePosition;           // ring position of the next sample
    T_INT iMaxLength;               // L: the store's cap at init, at least 1
    T_INT iRingLength;              // L + N: a frame is stored before it is filtered
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumInputs;
    T_INT iNumOutputs;
    T_FLOAT** ppfSignalBuffer;      // [inputs][L + N] rings of past input samples
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonConvFirInput>* psSwap;  // [inputs]
    tTovixAlgCoreCommonConvFirInput** ppsCurrent;  // [inputs]
    std::atomic<T_BOOL> bResetPending;
} tTovixAlgCoreCommonConvFir;

// Key "Fir" (long name "Overlap-add"); parameter "Active".
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvFirGetType();

tTovixAlgCoreCommonConvFir* TovixAlgCoreCommonConvFirInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig,
                                                          tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                          const char* pcPrefix, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumInputs, T_INT iNumOutputs);
void TovixAlgCoreCommonConvFirProcess(tTovixAlgCoreCommonConvFir* psFir, T_FLOAT** ppfInput, T_FLOAT** ppfOutput);
// Rings cleared and the write position back to 0 at the next frame.  0.
int TovixAlgCoreCommonConvFirReset(tTovixAlgCoreCommonConvFir* psFir);
// Copies the taps of every path of input i from the store and publishes
// them.  0, -1 for a bad pair, or the allocator's error.
int TovixAlgCoreCommonConvFirSetFilter(tTovixAlgCoreCommonConvFir* psFir, T_INT iInput, T_INT iOutput);
int TovixAlgCoreCommonConvFirFree(tTovixAlgCoreCommonConvFir* psFir);

// Number of taps of a response that are summed: trailing taps that are
// exactly zero are dropped (a NaN tap counts as non-zero).
T_INT TovixAlgCoreCommonConvTrimmedLength(const T_FLOAT* pfTaps, T_INT iLength);
// Sum over m < iLength of the taps h (given reversed: pfReversed[u] =
// h[iLength - 1 - u]) times ring[(p - m) mod iRingLength].
T_FLOAT TovixAlgCoreCommonConvRingDot(const T_FLOAT* pfReversed, T_INT iLength, const T_FLOAT* pfRing, T_INT p,
                                      T_INT iRingLength);

#endif
