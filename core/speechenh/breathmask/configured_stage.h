#ifndef TOVIX_CORE_SPEECHENH_BREATHMASK_CONFIGURED_STAGE_H
#define TOVIX_CORE_SPEECHENH_BREATHMASK_CONFIGURED_STAGE_H
// A stage of the breathing mask that is configured, shown, written back and
// freed but has no per-frame operation (the spectral compression of the
// microphone path, the bandwidth extension of the radio path): its switch,
// the common head and the sizes its owner hands it.  Each such stage keeps
// its own module type and settings table (key, names, switch key).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/part_create.h"

typedef struct tTovixAlgCoreSpeechenhBreathmaskConfiguredStage
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
} tTovixAlgCoreSpeechenhBreathmaskConfiguredStage;

// The stage of psType, its table psSettings read from psConfig (no prefix;
// none: the defaults).  Null when it cannot be made.
inline tTovixAlgCoreSpeechenhBreathmaskConfiguredStage* TovixAlgCoreSpeechenhBreathmaskConfiguredStageInit(
    const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psSettings,
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iNumChannels)
{
    typedef tTovixAlgCoreSpeechenhBreathmaskConfiguredStage tStage;
    const auto setUp = [&](tStage* ps) {
        ps->iNumSubbands = iNumSubbands;
        ps->iNumChannels = iNumChannels;
    };
    return TovixSpeechenhPartCreate<tStage>(psType, psSettings, psMemParent, psProfilerParent, psConfig, iFrameshift,
                                            fSampleRate, setUp);
}

#endif
