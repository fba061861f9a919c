#ifndef TOVIX_CORE_SPEECHENH_ICC_SIGENH_SEAT_H
#define TOVIX_CORE_SPEECHENH_ICC_SIGENH_SEAT_H
// What the sub-modules of one seat's combination and post-filter have in
// common: they are made with the seat's spectral dimensions, and their keys
// stand under the seat's prefix "CombpfRow<r>Pos<p>".  Init only.
#include <cstdio>

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// The module made through its type, holding iFftOrder, iNumSubbands and
// iMicPerTalker; null when it cannot be made.
template <typename T>
T* TovixSigenhCreateSeatModule(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMem,
                               tTovixAlgCoreProfiler* psProfiler, T_INT iFrameshift, T_FLOAT fSampleRate,
                               T_INT iFftOrder, T_INT iNumSubbands, T_INT iMicPerTalker)
{
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iMicPerTalker = iMicPerTalker;
    return ps;
}

// The key prefix of the seat in row iRow at position iPos.
inline void TovixSigenhSeatPrefix(char (&pcSeat)[64], T_INT iRow, T_INT iPos)
{
    std::snprintf(pcSeat, sizeof(pcSeat), "CombpfRow%dPos%d", int(iRow), int(iPos));
}

#endif
