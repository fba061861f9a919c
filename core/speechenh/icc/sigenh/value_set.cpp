/*
 * Copies a builder's row of values into a newly allocated set and passes it through a frame swap
 * to the processing thread. Install puts the first set in use, Commit hands over later ones, and
 * Take picks up the set that a frame reads. Take only retires the set it replaces; Commit collects
 * and frees it, so the processing side never touches the memory manager. Install must have
 * succeeded before the first Take, which reads through the acquired set at once.
 */
#include "core/speechenh/icc/sigenh/value_set.h"

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

// A set holding pfSource (loaded as shared fields: the builder's copy may be
// written by another builder thread); null when it could not be allocated.
tTovixSigenhValueSet* newSet(tTovixAlgCoreMemManagement* psMem, const T_FLOAT* pfSource, T_INT iCount,
                             const char* pcName)
{
    tTovixSigenhValueSet* psSet = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&psSet, sizeof(tTovixSigenhValueSet), pcName, psMem) != 0)
        return nullptr;
    psSet->iCount = iCount;
    if (TovixAlgCoreMemmanAlloc1D(&psSet->pfValues, iCount, sizeof(T_FLOAT), pcName, psMem) != 0)
    {
        // The set exists but has no values yet; Free skips the null pfValues and releases only the
        // structure.
        TovixSigenhValueSetFree(psMem, psSet);
        return nullptr;
    }
    for (T_INT i = 0; i < iCount; ++i)
        psSet->pfValues[i] = TovixAlgCoreFieldLoad(&pfSource[i]);
    return psSet;
}

}  // namespace

void TovixSigenhValueSetFree(tTovixAlgCoreMemManagement* psMem, tTovixSigenhValueSet* psSet)
{
    if (psSet == nullptr)
        return;
    // iCount is passed back as the size of the block, so it must not change after the allocation.
    if (psSet->pfValues != nullptr)
        TovixAlgCoreMemmanFree1D(&psSet->pfValues, psSet->iCount, sizeof(T_FLOAT), psMem);
    TovixAlgCoreMemmanFree0D(&psSet, sizeof(tTovixSigenhValueSet), psMem);
}

int TovixSigenhValueSetInstall(tTovixSigenhValueSetSwap* psSwap, tTovixAlgCoreMemManagement* psMem,
                               const T_FLOAT* pfSource, T_INT iCount, const char* pcName)
{
    tTovixSigenhValueSet* psSet = newSet(psMem, pfSource, iCount, pcName);
    if (psSet == nullptr)
        return 1;
    TovixAlgCoreFrameSwapInstall(psSwap, psSet);
    return 0;
}

int TovixSigenhValueSetCommit(tTovixSigenhValueSetSwap* psSwap, tTovixAlgCoreMemManagement* psMem,
                              const T_FLOAT* pfSource, T_INT iCount, const char* pcName, const char* pcError)
{
    // Collecting before allocating returns the retired set's memory first; with nothing retired,
    // Free gets null.
    TovixSigenhValueSetFree(psMem, TovixAlgCoreFrameSwapCollect(psSwap));
    tTovixSigenhValueSet* psSet = newSet(psMem, pfSource, iCount, pcName);
    if (psSet == nullptr)
    {
        TovixAlgCoreMessage(pcError, TOVIX_MESSAGE_ERROR);
        return 1;
    }
    TovixAlgCoreFrameSwapHandOver(psSwap, psSet, psMem, TovixSigenhValueSetFree);
    return 0;
}

const T_FLOAT* TovixSigenhValueSetTake(tTovixSigenhValueSetSwap* psSwap)
{
    tTovixSigenhValueSet* psPrevious = nullptr;
    const tTovixSigenhValueSet* psSet = TovixAlgCoreFrameSwapAcquire(psSwap, &psPrevious);
    if (psPrevious != nullptr)
        TovixAlgCoreFrameSwapRetire(psSwap, psPrevious);
    return psSet->pfValues;
}
