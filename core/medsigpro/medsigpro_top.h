#ifndef TOVIX_CORE_MEDSIGPRO_MEDSIGPRO_TOP_H
#define TOVIX_CORE_MEDSIGPRO_MEDSIGPRO_TOP_H
// How a sub-family top of the medical family (logopedics, neuro) opens: the
// owner's frame shift and rate must be positive and each of its four channel
// counts (auxiliary microphones, medical inputs, auxiliary loudspeakers,
// medical outputs) within 0 .. iMaxCount; then the module is made with the
// counts stored.  Null when a value is out of range or the module cannot be
// made.
#include <initializer_list>

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

template <typename T>
inline T* TovixMedsigproTopCreate(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                                  tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                                  T_INT iNumAuxMicIn, T_INT iNumMedIn, T_INT iNumAuxLspOut, T_INT iNumMedOut,
                                  T_INT iMaxCount)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    for (const T_INT n : {iNumAuxMicIn, iNumMedIn, iNumAuxLspOut, iNumMedOut})
        if (n < 0 || n > iMaxCount)
            return nullptr;
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumAuxMicIn = iNumAuxMicIn;
    ps->iNumMedIn = iNumMedIn;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    ps->iNumMedOut = iNumMedOut;
    return ps;
}

#endif
