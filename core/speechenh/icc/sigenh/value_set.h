#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_VALUE_SET_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_VALUE_SET_H
// A row of parameter values (a spectral floor, mel-band weights) that a
// builder (init, a tab) hands to the processing thread at a frame boundary,
// so that every frame uses one whole set: the builder keeps writing its own
// copy element by element and then commits it; process takes the committed
// set at its top and reads only that.  Sets are allocated and freed by the
// builder through the module's memory manager (see core/runtime/frame_swap.h).
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/types.h"

typedef struct tTovixSigenhValueSet
{
    T_INT iCount;
    T_FLOAT* pfValues;  // [iCount]
} tTovixSigenhValueSet;

typedef tTovixAlgCoreFrameSwapOf<tTovixSigenhValueSet> tTovixSigenhValueSetSwap;

// Null accepted.
void TovixSigenhValueSetFree(tTovixAlgCoreMemManagement* psMem, tTovixSigenhValueSet* psSet);
// Init: a set holding pfSource[iCount] becomes the one in use.  0, or 1 when
// it could not be allocated.
int TovixSigenhValueSetInstall(tTovixSigenhValueSetSwap* psSwap, tTovixAlgCoreMemManagement* psMem,
                               const T_FLOAT* pfSource, T_INT iCount, const char* pcName);
// Builder side: hands a copy of pfSource[iCount] over to the next frame.
// 0, or 1 when it could not be allocated (error message pcError; the frames
// keep the previous set).
int TovixSigenhValueSetCommit(tTovixSigenhValueSetSwap* psSwap, tTovixAlgCoreMemManagement* psMem,
                              const T_FLOAT* pfSource, T_INT iCount, const char* pcName, const char* pcError);
// Processing side, at the top of a process call: the values to use for this
// frame.
const T_FLOAT* TovixSigenhValueSetTake(tTovixSigenhValueSetSwap* psSwap);

#endif
