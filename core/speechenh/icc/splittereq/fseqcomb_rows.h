#ifndef TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_ROWS_H
#define TOVIX_CORE_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_ROWS_H
// What the frequency-shift equaliser combination and its children (the
// automatic equaliser control and the equaliser based frequency shift) have
// in common: the leading fields of their structs, their creation, and the
// per-seat arrays [rows][seats of the row][K] of any element type (a row
// table, then one S_i x K block per row, empty for rows without seats).
#include <type_traits>

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Each of the three structs derives from this head, so every field keeps its
// access path ps->field.
typedef struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcombHead
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftOrder;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumRows;
    const T_INT* piNumTalkersPerRow;  // the ICC frame's table, not copied
} tTovixAlgCoreSpeechenhIccSplitterEqFseqcombHead;

// Creates a module of type T (deriving from the head) and sets its sizes.
// Null when the seat table cannot be used (rows below 0, subbands below 1,
// no table for rows, a row with fewer than 0 seats; nothing created) or the
// creation fails.
template <typename T>
inline T* TovixAlgCoreSpeechenhIccSplitterEqFseqcombCreate(const tTovixAlgCoreModuleType* psType,
                                                          tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows,
                                                          const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
                                                          T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    static_assert(std::is_base_of<tTovixAlgCoreSpeechenhIccSplitterEqFseqcombHead, T>::value,
                  "a module of the combination derives from its head");
    if (iNumRows < 0 || iNumSubbands < 1 || (iNumRows > 0 && piNumTalkersPerRow == nullptr))
        return nullptr;
    for (T_INT r = 0; r < iNumRows; ++r)
        if (piNumTalkersPerRow[r] < 0)
            return nullptr;
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumRows = iNumRows;
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    return ps;
}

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
