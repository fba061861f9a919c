/*
 * Keeps a list of indices in a block whose size is fixed at creation. Init creates the record for
 * a given capacity, InitRange builds on it and fills in consecutive indices through Add, and Add
 * appends at position iCount until the capacity is reached.
 */
#include "core/common/subset.h"

#include <cstdint>

#include "core/runtime/message.h"
#include "core/runtime/module_type.h"

namespace
{

typedef tTovixAlgCoreCommonSubset tSubset;
// An empty subset still gets a real (one-element) index block.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSubset, piChosenOnes, TovixAlgCoreAtLeastOne(ps->iCapacity)),
};
const tTovixAlgCoreRecordType kType = TOVIX_RECORD_TYPE(tSubset, "psSubset", kArrays);

}  // namespace

tTovixAlgCoreCommonSubset* TovixAlgCoreCommonSubsetInit(tTovixAlgCoreMemManagement* psMem, T_INT iCapacity)
{
    if (iCapacity < 0)
    {
        TovixAlgCoreMessage("Subset: a negative capacity cannot be used.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // The capacity is set in the callback because the size of the index block is computed from it.
    // Add relies on iCount starting at 0, which is not assigned here.
    return TovixAlgCoreRecordCreate<tSubset>(&kType, psMem, [&](tSubset* p) { p->iCapacity = iCapacity; });
}

tTovixAlgCoreCommonSubset* TovixAlgCoreCommonSubsetInitRange(tTovixAlgCoreMemManagement* psMem, T_INT iCapacity,
                                                            T_INT iFirst, T_INT iLast)
{
    // Computed in 64 bits, since the difference of two T_INT values can exceed their range. For 3
    // ... 7 the count is 5.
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
    // Capacity 0 refuses every index, even though its block has one element. Duplicates are not
    // filtered out.
    if (psSubset == nullptr || psSubset->iCount >= psSubset->iCapacity)
        return 0;
    psSubset->piChosenOnes[psSubset->iCount++] = iIndex;
    return 1;
}

int TovixAlgCoreCommonSubsetFree(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreCommonSubset* psSubset)
{
    // This takes the address of the local parameter, so the caller's own pointer is not changed
    // and must not be used afterwards.
    TovixAlgCoreRecordFree(&kType, &psSubset, psMem);
    return 0;
}
