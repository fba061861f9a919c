#include "core/common/subset.h"

#include <cstdint>

#include "core/runtime/message.h"

tTovixAlgCoreCommonSubset* TovixAlgCoreCommonSubsetInit(tTovixAlgCoreMemManagement* psMem, T_INT iCapacity)
{
    if (iCapacity < 0)
    {
        TovixAlgCoreMessage("Subset: a negative capacity cannot be used.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tTovixAlgCoreCommonSubset* psSubset = nullptr;
    if (TovixAlgCoreMemmanAlloc0D(&psSubset, static_cast<int>(sizeof(tTovixAlgCoreCommonSubset)), "psSubset", psMem) !=
        0)
        return nullptr;
    // An empty subset still gets a real (one-element) index block.
    if (TovixAlgCoreMemmanAlloc1D(&psSubset->piChosenOnes, iCapacity > 0 ? iCapacity : 1, sizeof(T_INT),
                                  "piChosenOnes", psMem) != 0)
    {
        TovixAlgCoreMemmanFree0D(&psSubset, static_cast<int>(sizeof(tTovixAlgCoreCommonSubset)), psMem);
        return nullptr;
    }
    psSubset->iCapacity = iCapacity;
    psSubset->iCount = 0;
    return psSubset;
}

tTovixAlgCoreCommonSubset* TovixAlgCoreCommonSubsetInitRange(tTovixAlgCoreMemManagement* psMem, T_INT iCapacity,
                                                            T_INT iFirst, T_INT iLast)
{
    const int64_t i64Count = static_cast<int64_t>(iLast) - static_cast<int64_t>(iFirst) + 1;
    if (i64Count < 1 || i64Count > iCapacity)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Subset: the range %d ... %d does not fit into a capacity of %d.",
                             iFirst, iLast, iCapacity);
        return nullptr;
    }
    tTovixAlgCoreCommonSubset* psSubset = TovixAlgCoreCommonSubsetInit(psMem, iCapacity);
    if (psSubset == nullptr)
        return nullptr;
    for (T_INT i = iFirst; i <= iLast; i++)
        TovixAlgCoreCommonSubsetAdd(psSubset, i);
    return psSubset;
}

T_BOOL TovixAlgCoreCommonSubsetAdd(tTovixAlgCoreCommonSubset* psSubset, T_INT iIndex)
{
    if (psSubset == nullptr || psSubset->iCount >= psSubset->iCapacity)
        return 0;
    psSubset->piChosenOnes[psSubset->iCount++] = iIndex;
    return 1;
}

int TovixAlgCoreCommonSubsetFree(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreCommonSubset* psSubset)
{
    if (psSubset == nullptr)
        return 0;
    TovixAlgCoreMemmanFree1D(&psSubset->piChosenOnes, psSubset->iCapacity > 0 ? psSubset->iCapacity : 1,
                             sizeof(T_INT), psMem);
    TovixAlgCoreMemmanFree0D(&psSubset, static_cast<int>(sizeof(tTovixAlgCoreCommonSubset)), psMem);
    return 0;
}
