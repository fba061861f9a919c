#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_ROWS_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_ROWS_H
// Per-seat arrays [rows][seats of the row][K] of any element type for the
// frequency-shift equaliser combination and its children: a row table, then
// one S_i x K block per row (empty for rows without seats).
#include "core/runtime/memman.h"
#include "core/runtime/types.h"

template <typename T>
inline void TovixAlgCoreSpeechenhIccFreeSeatRows(T**** pppp, T_INT iNumRows, const T_INT* piSeatsPerRow, T_INT K,
                                                 tTovixAlgCoreMemManagement* psMem)
{
    if (*pppp == nullptr)
        return;
    for (T_INT r = iNumRows - 1; r >= 0; --r)
        if ((*pppp)[r] != nullptr)
            TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&(*pppp)[r]), piSeatsPerRow[r], K, sizeof(T), psMem);
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(pppp), iNumRows, sizeof(void*), psMem);
}

// Every element set to value.  0, or 1 (what was made is released again).
template <typename T>
inline int TovixAlgCoreSpeechenhIccAllocSeatRows(T**** pppp, T_INT iNumRows, const T_INT* piSeatsPerRow, T_INT K,
                                                 T value, const char* pcName, tTovixAlgCoreMemManagement* psMem)
{
    *pppp = nullptr;
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(pppp), iNumRows, sizeof(void*), pcName, psMem) != 0)
        return 1;
    for (T_INT r = 0; r < iNumRows; ++r)
    {
        if (TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&(*pppp)[r]), piSeatsPerRow[r], K, sizeof(T), pcName,
                                      psMem) != 0)
        {
            TovixAlgCoreSpeechenhIccFreeSeatRows(pppp, iNumRows, piSeatsPerRow, K, psMem);
            return 1;
        }
        for (T_INT s = 0; s < piSeatsPerRow[r]; ++s)
            for (T_INT k = 0; k < K; ++k)
                (*pppp)[r][s][k] = value;
    }
    return 0;
}

#endif
