#ifndef TOVIX_CORE_RUNTIME_PARAM_TABLE_SPAN_H
#define TOVIX_CORE_RUNTIME_PARAM_TABLE_SPAN_H
// Finding entries by address when one owner is asked for many addresses (a
// writer naming each value it writes by its address): where each entry's
// elements lie, read once, rules out most entries without asking them
// (TovixAlgCoreParamFindElement asks every entry).

#include "core/runtime/param_table.h"

#include <cstddef>

// Whether a key pattern or written spelling places the prefix itself
// ("%p"); without, the prefix goes in front.
inline bool TovixAlgCoreParamPatternHasPrefix(const char* pcPattern)
{
    for (const char* pc = pcPattern; *pc != '\0'; ++pc)
        if (pc[0] == '%' && pc[1] == 'p')
            return true;
    return false;
}

// The same for one entry: 1 with the element's row and column, else 0.
int TovixAlgCoreParamEntryFindElement(const tTovixAlgCoreParam* psParam, const void* pvOwner, const void* pvElement,
                                      int* piRow, int* piCol);
// Where the entry's elements lie, for a caller that looks up many addresses
// in one owner: the number of blocks holding them (a scalar, an array or a
// packed entry one, a matrix or column entry one per row), or -1 when they
// are reached one by one (items, texts): then only
// TovixAlgCoreParamEntryFindElement tells.
int TovixAlgCoreParamEntryBlocks(const tTovixAlgCoreParam* psParam, const void* pvOwner);
// Block iBlock: every element of it lies in the bytes from *ppcLow up to (not
// including) *ppcHigh; both null where nothing is allocated.  An address
// inside may still be no element (a record's other members): a block only
// rules addresses out.
// *piStride: the distance from one element of the block to the next.
void TovixAlgCoreParamEntryBlock(const tTovixAlgCoreParam* psParam, const void* pvOwner, int iBlock,
                                 const char** ppcLow, const char** ppcHigh, std::ptrdiff_t* piStride);
#endif
