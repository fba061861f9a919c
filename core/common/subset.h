#ifndef TOVIX_CORE_COMMON_SUBSET_H
#define TOVIX_CORE_COMMON_SUBSET_H

// Index subset: a fixed-capacity list of chosen indices that lets a loop
// visit only the entries in use.

#include "core/runtime/memman.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCommonSubset
{
    T_INT iCapacity;
    T_INT iCount;
    T_INT* piChosenOnes;  // [iCapacity], in the order added
} tTovixAlgCoreCommonSubset;

tTovixAlgCoreCommonSubset* TovixAlgCoreCommonSubsetInit(tTovixAlgCoreMemManagement* psMem, T_INT iCapacity);
// Holds first ... last; null when the range is empty or exceeds the capacity.
tTovixAlgCoreCommonSubset* TovixAlgCoreCommonSubsetInitRange(tTovixAlgCoreMemManagement* psMem, T_INT iCapacity,
                                                            T_INT iFirst, T_INT iLast);
// True when appended, false when the subset is full (unchanged).
T_BOOL TovixAlgCoreCommonSubsetAdd(tTovixAlgCoreCommonSubset* psSubset, T_INT iIndex);
int TovixAlgCoreCommonSubsetFree(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreCommonSubset* psSubset);

#endif
