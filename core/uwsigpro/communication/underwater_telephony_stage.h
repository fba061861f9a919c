#ifndef TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_STAGE_H
#define TOVIX_CORE_UWSIGPRO_COMMUNICATION_UNDERWATER_TELEPHONY_STAGE_H
// The common start of every spectral stage of the underwater telephony: the
// module made under its parent, the sizes stored (frameshift, sample rate,
// FFT size, bins, channels: fields of the same names in every stage), the
// key table's defaults set and its keys read behind the owner's prefix
// (when a configuration list is given).
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// What the bandpass and every spectral stage hold first, in this order; a
// module's struct derives from it and adds its own fields.
typedef struct tTovixAlgCoreUnderwaterTelephonyHead
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftSize;
} tTovixAlgCoreUnderwaterTelephonyHead;

// What every spectral stage holds first: the head, then its bins and rows.
typedef struct tTovixAlgCoreUnderwaterTelephonyStage : tTovixAlgCoreUnderwaterTelephonyHead
{
    T_INT iNumBins;
    T_INT iNumChannels;  // rows of the stage's spectra
} tTovixAlgCoreUnderwaterTelephonyStage;

template <typename T>
T* TovixAlgCoreUnderwaterTelephonyStageCreate(const tTovixAlgCoreModuleType* psType,
                                              const tTovixAlgCoreParamTable* psTable,
                                              tTovixAlgCoreMemManagement* psMemParent,
                                              tTovixAlgCoreProfiler* psProfilerParent,
                                              const tTovixAlgCoreConfig* psList, const char* pcPrefix,
                                              T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumBins,
                                              T_INT iNumChannels)
{
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->iFftSize = iFftSize;
    ps->iNumBins = iNumBins;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(psTable, ps, iFrameshift, fSampleRate);
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(psTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);
    return ps;
}

#endif
