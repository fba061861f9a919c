#ifndef TOVIX_CORE_RUNTIME_PARAM_TABLE_SPAN_H
#define TOVIX_CORE_RUNTIME_PARAM_TABLE_SPAN_H
// Finding entries by address when one owner is asked for many addresses (a
// writer naming each value it writes by its address): where each entry's
// elements lie, read once, rules out most entries without asking them
// (TovixAlgCoreParamFindElement asks every entry).

#include "core/runtime/param_table.h"

// The same for one entry: 1 with the element's row and column, else 0.
int TovixAlgCoreParamEntryFindElement(const tTovixAlgCoreParam* psParam, const void* pvOwner, const void* pvElement,
                                      int* piRow, int* piCol);
// Where the entry's elements lie, for a caller that looks up many addresses
// in one owner: 1 when every element lies in the bytes from *ppcLow up to
// (not including) *ppcHigh (a scalar, an array, a packed block; an empty
// span when nothing is allocated), 0 when they lie in blocks of their own
// (rows, items, texts): then only TovixAlgCoreParamEntryFindElement tells.
// An address inside the span may still be no element (a record's other
// members): the span only rules addresses out.
int TovixAlgCoreParamEntrySpan(const tTovixAlgCoreParam* psParam, const void* pvOwner, const char** ppcLow,
                               const char** ppcHigh);
#endif
