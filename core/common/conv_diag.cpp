/*
 * Runs at most one of two convolution engines per frame and owns both, together with the store of
 * impulse responses they are built on. Init makes the store first, then the engines the settings
 * enable; an engine that fails is switched off with a warning while the module lives on. A new
 * impulse response goes into the store, and the enabled engines then rebuild from it. Process
 * prefers the overlap-save engine, falls back to the non-uniform one, and writes zeros if neither
 * is active.
 */
#include "core/common/conv_diag.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonConvDiag tConv;

// With no keys given, the overlap-save engine is built and the non-uniform one is not.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tConv, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tConv, bConvOlsEnabled, "ConvOlsEnabled").byDefault(1).written("ConvOls Enabled"),
    TOVIX_PARAM(tConv, bConvFirEnabled, "ConvFirEnabled").byDefault(0).written("ConvFir Enabled"),
    TOVIX_PARAM(tConv, bConvNonUniformEnabled, "ConvNonUniformEnabled").byDefault(0).written("ConvNonUniform Enabled"),
    TOVIX_PARAM(tConv, bDeviceSelectable, "DeviceSelectable").byDefault(1).written("Device Selectable"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Convolution selector settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tConv, "Conv", "Convolution", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                                                        nullptr, 0, kTables, TOVIX_MODULE_COUNT(kTables));

// Every engine rebuilds channel c from the store; the first error ends it.
int updateEngines(tConv* ps, int iChannel)
{
    // Only the enabled flag and the pointer count here, not bActive, so an engine standing by also
    // gets the new filter and can take over later.
    if (ps->bConvOlsEnabled && ps->psConvOls != nullptr)
    {
        const int iResult = TovixAlgCoreCommonConvOlsSetFilter(ps->psConvOls, iChannel);
        if (iResult != 0)
            return iResult;
    }
    // This call takes no channel, unlike the overlap-save one.
    if (ps->bConvNonUniformEnabled && ps->psConvNonuniform != nullptr)
        return TovixAlgCoreCommonConvNonuniformUpdatePartitions(ps->psConvNonuniform);
    return 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvDiagGetType()
{
    return &kType;
}

tTovixAlgCoreCommonConvDiag* TovixAlgCoreCommonConvDiagInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            const tTovixAlgCoreConfig* psConfig,
                                                            const char* pcNodeName, const char* pcDescription,
                                                            const char* pcPrefix, T_INT iFrameshift,
                                                            T_FLOAT fSampleRate, T_INT iNumChannels)
{
    // Zero channels count as valid; the verdict is handed to the create call, and a null from
    // there ends Init.
    const bool bValid = iFrameshift >= 1 && iNumChannels >= 0;
    tConv* ps = TovixAlgCoreCommonConvCreate<tConv>(bValid, &kType, psMemParent, psProfilerParent, iFrameshift,
                                                    fSampleRate, pcNodeName, pcDescription);
    if (ps == nullptr)
        return nullptr;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->iNumChannels = iNumChannels;
    char pcKeyPrefix[TOVIX_TEXT_SIZE];
    // One prefix is built here and shared by the store, the settings table and both engines.
    TovixAlgCoreCommonConvKeyPrefix(pcKeyPrefix, sizeof(pcKeyPrefix), pcPrefix, ps->psMemManagement);
    // The store has to exist before the engines, since each of them is given its pointer.
    ps->psParams = TovixAlgCoreCommonConvParamsInit(ps->psMemManagement, psConfig, pcKeyPrefix, iFrameshift,
                                                    fSampleRate, iNumChannels);
    if (ps->psParams == nullptr)
    {
        // Free is entered with psParams still null, so the frees it calls must accept null.
        TovixAlgCoreCommonConvDiagFree(ps);
        return nullptr;
    }
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // The flags read here decide which engines are built below.
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKeyPrefix, psConfig, iFrameshift, fSampleRate);
    if (ps->bConvOlsEnabled)
    {
        ps->psConvOls = TovixAlgCoreCommonConvOlsInit(ps->psMemManagement, ps->psProfiler, psConfig, ps->psParams,
                                                      pcKeyPrefix, iFrameshift, fSampleRate, iNumChannels);
        if (ps->psConvOls == nullptr)
        {
            TovixAlgCoreMessage("Init of overlap-save convolution failed.", TOVIX_MESSAGE_WARNING);
            // Clearing the flag matters beyond this function: Reset tests the flag alone before it
            // passes the engine pointer on.
            ps->bConvOlsEnabled = 0;
        }
    }
    if (ps->bConvNonUniformEnabled)
    {
        ps->psConvNonuniform = TovixAlgCoreCommonConvNonuniformInit(
            ps->psMemManagement, ps->psProfiler, psConfig, ps->psParams, pcKeyPrefix, iFrameshift, fSampleRate,
            iNumChannels);
        if (ps->psConvNonuniform == nullptr)
        {
            TovixAlgCoreMessage("Init of non-uniform overlap-save convolution failed.", TOVIX_MESSAGE_WARNING);
            ps->bConvNonUniformEnabled = 0;
        }
        else
        {
            // The non-uniform engine stands by while an active overlap-save
            // engine runs.
            const bool bOlsRuns = ps->psConvOls != nullptr && ps->psConvOls->bActive;
            // Replaces whatever the engine's own Init left in bActive. If overlap-save failed to
            // build or is inactive, the result is 1; if it is active, 0.
            ps->psConvNonuniform->bActive = bOlsRuns ? 0 : 1;
        }
    }
    return ps;
}

void TovixAlgCoreCommonConvDiagProcess(tTovixAlgCoreCommonConvDiag* psConv, T_FLOAT** ppfInput, T_FLOAT** ppfOutput)
{
    tTovixAlgCoreProfilerScope sProfileConv(psConv->psProfiler);
    // If both engines are active, this one wins. The shared-field load of bActive lets another
    // thread switch engines between frames.
    if (psConv->bConvOlsEnabled && psConv->psConvOls != nullptr &&
        TovixAlgCoreFieldLoad(&psConv->psConvOls->bActive))
    {
        TovixAlgCoreCommonConvOlsProcess(psConv->psConvOls, ppfInput, ppfOutput);
    }
    else if (psConv->bConvNonUniformEnabled && psConv->psConvNonuniform != nullptr &&
             TovixAlgCoreFieldLoad(&psConv->psConvNonuniform->bActive))
    {
        TovixAlgCoreCommonConvNonuniformProcess(psConv->psConvNonuniform, ppfInput, ppfOutput);
    }
    else
    {
        // The output is overwritten even with no engine running, so the caller never gets stale
        // samples in the first iFrameshift values of a channel.
        for (int c = 0; c < psConv->iNumChannels; ++c)
            TovixPalSet1DFloatToZero(ppfOutput[c], psConv->iFrameshift);
    }
}

int TovixAlgCoreCommonConvDiagReset(tTovixAlgCoreCommonConvDiag* psConv)
{
    // Null is a success here and in Free, whereas the functions that set or load a response return
    // -1 for it.
    if (psConv == nullptr)
        return 0;
    // Enabled engines are reset whether active or not; an error from the first returns before the
    // second is reached.
    if (psConv->bConvOlsEnabled)
    {
        const int iResult = TovixAlgCoreCommonConvOlsReset(psConv->psConvOls);
        if (iResult != 0)
            return iResult;
    }
    if (psConv->bConvNonUniformEnabled)
        return TovixAlgCoreCommonConvNonuniformReset(psConv->psConvNonuniform);
    return 0;
}

int TovixAlgCoreCommonConvDiagFree(tTovixAlgCoreCommonConvDiag* psConv)
{
    if (psConv == nullptr)
        return 0;
    int iResult = TovixAlgCoreCommonConvOlsFree(psConv->psConvOls);
    // The pointer is cleared before the result is tested, so a repeated Free after an error does
    // not release the same engine twice.
    psConv->psConvOls = nullptr;
    if (iResult != 0)
        return iResult;
    iResult = TovixAlgCoreCommonConvNonuniformFree(psConv->psConvNonuniform);
    psConv->psConvNonuniform = nullptr;
    if (iResult != 0)
        return iResult;
    // The store goes after both engines, which were given its pointer in Init.
    iResult = TovixAlgCoreCommonConvParamsFree(psConv->psParams);
    psConv->psParams = nullptr;
    if (iResult != 0)
        return iResult;
    // The module itself goes last, because its parts were created on its memory management.
    return TovixAlgCoreModuleDestroy(&kType, psConv);
}

int TovixAlgCoreCommonConvDiagSetImpulseResponse(tTovixAlgCoreCommonConvDiag* psConv, const T_FLOAT* pfSamples,
                                                 T_INT iCount, T_INT iChannel)
{
    if (psConv == nullptr)
        return -1;
    const int iResult = TovixAlgCoreCommonConvParamsSetImpulseResponse(psConv->psParams, iChannel, pfSamples, iCount);
    // The engines rebuild only after the store accepted the samples; on a store error its code is
    // returned and they are not touched.
    return iResult != 0 ? iResult : updateEngines(psConv, iChannel);
}

int TovixAlgCoreCommonConvDiagLoadImpulseResponse(tTovixAlgCoreCommonConvDiag* psConv, T_INT iChannel,
                                                  const char* pcFileName)
{
    if (psConv == nullptr)
        return -1;
    const int iResult = TovixAlgCoreCommonConvParamsLoadImpulseResponse(psConv->psParams, iChannel, pcFileName);
    return iResult != 0 ? iResult : updateEngines(psConv, iChannel);
}

int TovixAlgCoreCommonConvDiagLoadImpulseResponseFile(tTovixAlgCoreCommonConvDiag* psConv, T_INT iChannel,
                                                      const char* pcFileName)
{
    return TovixAlgCoreCommonConvDiagLoadImpulseResponse(psConv, iChannel, pcFileName);
}

void TovixAlgCoreCommonConvDiagSetMaxFilterLength(tTovixAlgCoreCommonConvDiag* psConv, T_INT iLength)
{
    // Lengths below 1 become 1, so 0 and -5 both give 1 while 4096 stays. Only the limit is set:
    // no response is reloaded and no engine rebuilt here.
    if (psConv != nullptr && psConv->psParams != nullptr)
        psConv->psParams->iMaxFilterLength = iLength < 1 ? 1 : iLength;
}

const T_FLOAT* TovixAlgCoreCommonConvDiagGetImpulseResponse(const tTovixAlgCoreCommonConvDiag* psConv,
                                                            T_INT iChannel)
{
    if (psConv == nullptr || TovixAlgCoreCommonConvParamsCheckChannel(psConv->psParams, iChannel) != 0)
        return nullptr;
    // Hands out the store's own pointer, not a copy, so the caller must not free it.
    return psConv->psParams->ppfImpulseResponses[iChannel];
}

const char* TovixAlgCoreCommonConvDiagGetImpulseResponseFileName(const tTovixAlgCoreCommonConvDiag* psConv,
                                                                 T_INT iChannel)
{
    if (psConv == nullptr || TovixAlgCoreCommonConvParamsCheckChannel(psConv->psParams, iChannel) != 0)
        return nullptr;
    return psConv->psParams->ppcImpulseResponseFileName[iChannel];
}

T_INT TovixAlgCoreCommonConvDiagGetImpulseResponseLength(const tTovixAlgCoreCommonConvDiag* psConv, T_INT iChannel)
{
    // A bad channel also gives 0, so the length alone does not tell it from an empty response.
    if (psConv == nullptr || TovixAlgCoreCommonConvParamsCheckChannel(psConv->psParams, iChannel) != 0)
        return 0;
    return psConv->psParams->piImpulseResponseLengths[iChannel];
}
