#ifndef TOVIX_CORE_SPEECHENH_PART_CREATE_H
#define TOVIX_CORE_SPEECHENH_PART_CREATE_H
// How a part of the speech-enhancement chains is born: the module with its
// common head, the defaults of its settings table, then setUp(ps) (the sizes
// its owner hands it and any other starting value the file may override),
// then the table read without prefix from the owner's configuration when
// there is one (none: the defaults stay).  Null when the module cannot be
// made.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

template <typename T, typename SetUp>
inline T* TovixSpeechenhPartCreate(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psSettings,
                                   tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                   const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate,
                                   SetUp setUp)
{
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(psSettings, ps);
    setUp(ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(psSettings, ps, "", psConfig, iFrameshift, fSampleRate);
    return ps;
}

#endif
