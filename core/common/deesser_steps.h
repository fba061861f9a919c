#ifndef TOVIX_CORE_COMMON_DEESSER_STEPS_H
#define TOVIX_CORE_COMMON_DEESSER_STEPS_H
// Steps shared by the time-domain and the frequency-domain de-esser
// (deesser.h, deesser_fd.h): both keep a male/female switch per channel in
// their settings table, two band-passes and a compressor.  pfDestroy frees
// what a de-esser made so far and the module.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// The module with its channel count and its switches, the table's defaults
// and what psConfig gives under pcPrefix; nullptr on failure.
template <typename T>
T* TovixAlgCoreCommonDeEsserStart(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psSettings,
                                  tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                  const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, T_INT iFrameshift,
                                  T_FLOAT fSampleRate, T_INT iNumChannels, int (*pfDestroy)(T*))
{
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    if (TovixAlgCoreModuleAllocArray(psType, ps, "pbMale") != 0)
    {
        pfDestroy(ps);
        return nullptr;
    }
    TovixAlgCoreParamTableSetDefaults(psSettings, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(psSettings, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    return ps;
}

// True when the part was made; otherwise says pcFailure (an error) and
// frees the de-esser.
template <typename T, typename Part>
bool TovixAlgCoreCommonDeEsserMade(T* ps, const Part* psPart, const char* pcFailure, int (*pfDestroy)(T*))
{
    if (psPart != nullptr)
        return true;
    TovixAlgCoreMessage(pcFailure, TOVIX_MESSAGE_ERROR);
    pfDestroy(ps);
    return false;
}

// The end of the init: the compressor made and the remaining arrays
// allocated; ps, or nullptr with the de-esser freed.
template <typename T, typename Compressor>
T* TovixAlgCoreCommonDeEsserFinish(T* ps, const tTovixAlgCoreModuleType* psType, const Compressor* psCompressor,
                                   int (*pfDestroy)(T*))
{
    if (!TovixAlgCoreCommonDeEsserMade(ps, psCompressor, "Initialization of compressor module for de-esser failed!",
                                       pfDestroy))
        return nullptr;
    if (TovixAlgCoreModuleAllocArrays(psType, ps) != 0)
    {
        pfDestroy(ps);
        return nullptr;
    }
    return ps;
}

#endif
