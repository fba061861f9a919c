#ifndef TOVIX_CORE_COMMON_MIXMATRIX_H
#define TOVIX_CORE_COMMON_MIXMATRIX_H
// Mixing matrix of time-domain frames: output j is the sum over the inputs i
// whose pair (i, j) is switched on of gain[i][j] times input i.  Rows index
// inputs, columns outputs.  Gains are held linear and configured in dB under
// the key prefix: "Active", "In%dOut%dActive", "In%dOut%dGain".
//
// A tab may switch pairs and store gains while processing runs; each element
// is read once per frame, so a frame sees the old or the new value of each
// element.  No state between frames (no reset).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonMixmatrix
{
    T_BOOL bActive;                               // tested by the owner, not by process
    tTovixAlgCoreMemManagement* psMemManagement;  // own context "Mixmatrix"
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;                          // Hz, stored only
    T_INT iNumInputs;                             // rows
    T_INT iNumOutputs;                            // columns
    T_BOOL** ppbActivationMatrix;                 // [inputs][outputs]
    T_FLOAT** ppfGainMatrix;                      // [inputs][outputs], linear
    // Processing side's work lists, refilled for every output of a frame:
    // the rows and gains of the pairs switched on, in input order.
    T_FLOAT** ppfPairInput;                       // [inputs] borrowed input rows
    T_FLOAT* pfPairGain;                          // [inputs]
} tTovixAlgCoreCommonMixmatrix;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonMixmatrixGetType();

tTovixAlgCoreCommonMixmatrix* TovixAlgCoreCommonMixmatrixInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumInputs,
                                                              T_INT iNumOutputs);
// ppfInput: iNumInputs rows, ppfOutput: iNumOutputs rows of iFrameshift
// samples (distinct buffers); the output rows are overwritten.  Returns 0.
int TovixAlgCoreCommonMixmatrixProcess(tTovixAlgCoreCommonMixmatrix* psMix, T_FLOAT** ppfInput, T_FLOAT** ppfOutput);
int TovixAlgCoreCommonMixmatrixFree(tTovixAlgCoreCommonMixmatrix* psMix);

#endif
