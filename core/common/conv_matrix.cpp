/*
 * Keeps one matrix of impulse responses and up to four convolution engines that build their
 * filters from it, and lets one engine fill the output rows per frame. Init creates the store
 * first, then the engines its settings ask for, and switches off those that cannot be created. Set
 * and Load change the store and then have the enabled engines rebuild from it, so the store is the
 * single source of the taps. Process picks the engine by eActiveConvType, which may change between
 * frames. Free takes the engines down before the store they read.
 */
#include "core/common/conv_matrix.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonConvMatrix tConv;

// The defaults enable and select overlap-save alone. The four enable flags decide at Init which
// engines exist; eActiveConvType decides per frame which of them is heard.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tConv, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tConv, bConvOlsCpuEnabled, "ConvOlsCpuEnabled").byDefault(1).written("ConvOlsCpu Enabled"),
    TOVIX_PARAM(tConv, bConvNonUniformEnabled, "ConvNonUniformEnabled").byDefault(0).written("ConvNonUniform Enabled"),
    TOVIX_PARAM(tConv, bConvOlaEnabled, "ConvOlaEnabled").byDefault(0).written("ConvOla Enabled"),
    TOVIX_PARAM(tConv, bConvFirEnabled, "ConvFirEnabled").byDefault(0).written("ConvFir Enabled"),
    TOVIX_PARAM(tConv, bDeviceSelectable, "DeviceSelectable").byDefault(1).written("Device Selectable"),
    // Values outside the four types are kept and give silence.
    TOVIX_PARAM(tConv, eActiveConvType, "eActiveConvType")
        .byDefault(0)
        .range(0, 3)
        .ownerChecks()
        .comment("     % 0: OLS, 1: NON_UNIFORM, 2: OLA, 3: FIR"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Convolution matrix settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tConv, "Conv", "Convolution",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0, kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// Every engine rebuilds pair (i, j) from the store; the first error ends it.
int updateEngines(tConv* ps, int i, int j)
{
    int iResult = 0;
    // The selected type plays no part here: every enabled engine is brought up to date, so that a
    // later change of eActiveConvType finds the current responses. Nothing is rolled back on an
    // error: the store keeps the new response and the engines further down are not called.
    if (ps->bConvOlsCpuEnabled && ps->psConvOlsCpu != nullptr)
        iResult = TovixAlgCoreCommonConvOlsCpuSetFilter(ps->psConvOlsCpu, i, j);
    // This call takes no pair, unlike those of the other three engines.
    if (iResult == 0 && ps->bConvNonUniformEnabled && ps->psConvNonuniform != nullptr)
        iResult = TovixAlgCoreCommonConvNonuniformMatrixUpdatePartitions(ps->psConvNonuniform);
    if (iResult == 0 && ps->bConvOlaEnabled && ps->psConvOla != nullptr)
        iResult = TovixAlgCoreCommonConvOlaSetFilter(ps->psConvOla, i, j);
    if (iResult == 0 && ps->bConvFirEnabled && ps->psConvFir != nullptr)
        iResult = TovixAlgCoreCommonConvFirSetFilter(ps->psConvFir, i, j);
    return iResult;
}

// Registers the selector's active flag and the store's three gain tables by address, so the store
// must outlive the registrations. The first error ends the sequence, and signals registered before
// it stay.
int registerSignals(tConv* ps)
{
    tTovixAlgCoreCommonConvMatrixParams* psParams = ps->psParams;
    const T_FLOAT fs = psParams->fSampleRate;
    const int N = psParams->iFrameshift;
    int iResult = TovixAlgCoreSalAddSignal(&ps->bActive, ps->psMemManagement, "bActive", "Active flag", fs, N,
                                           TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_LINEAR,
                                           TOVIX_SAL_DOMAIN_TIME, 0, nullptr);
    if (iResult != 0)
        return iResult;
    const tTovixAlgCoreSalDim sInputs[] = {{TOVIX_SAL_AXIS_CHANNEL, psParams->iNumInputs}};
    iResult = TovixAlgCoreSalAddSignal(psParams->pfGainFactorInput, ps->psMemManagement, "pfGainFactorInput",
                                       "Input gain factors", fs, N, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
                                       TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, sInputs);
    if (iResult != 0)
        return iResult;
    const tTovixAlgCoreSalDim sOutputs[] = {{TOVIX_SAL_AXIS_CHANNEL, psParams->iNumOutputs}};
    iResult = TovixAlgCoreSalAddSignal(psParams->pfGainFactorOutput, ps->psMemManagement, "pfGainFactorOutput",
                                       "Output gain factors", fs, N, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
                                       TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, sOutputs);
    if (iResult != 0)
        return iResult;
    // Declared as inputs, then outputs, the index order the response tables use too.
    const tTovixAlgCoreSalDim sPaths[] = {{TOVIX_SAL_AXIS_CHANNEL, psParams->iNumInputs},
                                          {TOVIX_SAL_AXIS_CHANNEL, psParams->iNumOutputs}};
    return TovixAlgCoreSalAddSignal(psParams->ppfGainFactorInternal, ps->psMemManagement, "ppfGainFactorInternal",
                                    "Internal gain factors", fs, N, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
                                    TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, sPaths);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvMatrixGetType()
{
    return &kType;
}

tTovixAlgCoreCommonConvMatrix* TovixAlgCoreCommonConvMatrixInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                const char* pcNodeName, const char* pcDescription,
                                                                const char* pcPrefix, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumInputs,
                                                                T_INT iNumOutputs)
{
    // Zero inputs or outputs are accepted and give a selector with an empty matrix; a frameshift
    // below 1 is not.
    const bool bValid = iFrameshift >= 1 && iNumInputs >= 0 && iNumOutputs >= 0;
    tConv* ps = TovixAlgCoreCommonConvCreate<tConv>(bValid, &kType, psMemParent, psProfilerParent, iFrameshift,
                                                    fSampleRate, pcNodeName, pcDescription);
    if (ps == nullptr)
        return nullptr;
    ps->iNumInputs = iNumInputs;
    ps->iNumOutputs = iNumOutputs;
    char pcKeyPrefix[TOVIX_TEXT_SIZE];
    // The store and the selector's own settings are read under this prefix, and the engines
    // receive it to add their own key: the FIR engine reads under pcKeyPrefix followed by "Fir".
    TovixAlgCoreCommonConvKeyPrefix(pcKeyPrefix, sizeof(pcKeyPrefix), pcPrefix, ps->psMemManagement);
    // Comes before the engines, since they receive the store at their Init and the FIR engine
    // copies its first taps from it there.
    ps->psParams = TovixAlgCoreCommonConvMatrixParamsInit(ps->psMemManagement, psConfig, pcKeyPrefix, iFrameshift,
                                                          fSampleRate, iNumInputs, iNumOutputs);
    if (ps->psParams == nullptr)
    {
        TovixAlgCoreCommonConvMatrixFree(ps);
        return nullptr;
    }
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKeyPrefix, psConfig, iFrameshift, fSampleRate);

    // Judged on the flags as read, before the selected type is forced on. With all four flags 0
    // and type 0, both this warning and the one for OLS appear, and the overlap-save engine is
    // created all the same.
    if (!ps->bConvOlsCpuEnabled && !ps->bConvNonUniformEnabled && !ps->bConvOlaEnabled && !ps->bConvFirEnabled)
        TovixAlgCoreMessage("Non convolution type enabled!", TOVIX_MESSAGE_WARNING);
    // Process runs the selected engine only if it exists, so its flag is raised here, before the
    // engines are created. Example: eActiveConvType 3 with ConvFirEnabled 0 sets bConvFirEnabled
    // to 1 and the FIR engine is built below. A value such as 7 matches no case and enables
    // nothing.
    switch (ps->eActiveConvType)
    {
    case TOVIX_CONV_TYPE_OLS:
        if (!ps->bConvOlsCpuEnabled)
        {
            TovixAlgCoreMessage("Selected convolution type (OLS) automatically enabled!", TOVIX_MESSAGE_WARNING);
            ps->bConvOlsCpuEnabled = 1;
        }
        break;
    case TOVIX_CONV_TYPE_NONUNIFORM:
        if (!ps->bConvNonUniformEnabled)
        {
            TovixAlgCoreMessage("Selected convolution type (Non-Uniform)  automatically enabled!",
                                TOVIX_MESSAGE_WARNING);
            ps->bConvNonUniformEnabled = 1;
        }
        break;
    case TOVIX_CONV_TYPE_OLA:
        if (!ps->bConvOlaEnabled)
        {
            TovixAlgCoreMessage("Selected convolution type (OLA)  automatically enabled!", TOVIX_MESSAGE_WARNING);
            ps->bConvOlaEnabled = 1;
        }
        break;
    case TOVIX_CONV_TYPE_FIR:
        if (!ps->bConvFirEnabled)
        {
            TovixAlgCoreMessage("Selected convolution type (FIR)  automatically enabled!", TOVIX_MESSAGE_WARNING);
            ps->bConvFirEnabled = 1;
        }
        break;
    default:
        break;
    }

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreCommonConvMatrixParams* psParams = ps->psParams;
    if (ps->bConvOlsCpuEnabled)
    {
        ps->psConvOlsCpu = TovixAlgCoreCommonConvOlsCpuInit(psMem, ps->psProfiler, psConfig, psParams, pcKeyPrefix,
                                                            iFrameshift, fSampleRate, iNumInputs, iNumOutputs);
        // A failed engine does not fail the selector. Its flag is cleared so that updates, Reset
        // and Process pass it by; if it is also the selected type, the output is silence until
        // another type is chosen.
        if (ps->psConvOlsCpu == nullptr)
        {
            TovixAlgCoreMessage("Init of CPU overlap-save convolution failed.", TOVIX_MESSAGE_WARNING);
            ps->bConvOlsCpuEnabled = 0;
        }
        else
            ps->psConvOlsCpu->bActive = 1;
    }
    // Engines that are enabled but not selected are built too. They cost memory and rebuild time,
    // but no processing, and allow the type to be switched without a new Init.
    if (ps->bConvNonUniformEnabled)
    {
        ps->psConvNonuniform = TovixAlgCoreCommonConvNonuniformMatrixInit(
            psMem, ps->psProfiler, psConfig, psParams, pcKeyPrefix, iFrameshift, fSampleRate, iNumInputs, iNumOutputs);
        if (ps->psConvNonuniform == nullptr)
        {
            TovixAlgCoreMessage("Init of non-uniform convolution failed.", TOVIX_MESSAGE_WARNING);
            ps->bConvNonUniformEnabled = 0;
        }
        else
            ps->psConvNonuniform->bActive = 1;
    }
    if (ps->bConvOlaEnabled)
    {
        ps->psConvOla = TovixAlgCoreCommonConvOlaInit(psMem, ps->psProfiler, psConfig, psParams, pcKeyPrefix,
                                                      iFrameshift, fSampleRate, iNumInputs, iNumOutputs);
        if (ps->psConvOla == nullptr)
        {
            TovixAlgCoreMessage("Init of overlap-add convolution failed.", TOVIX_MESSAGE_WARNING);
            ps->bConvOlaEnabled = 0;
        }
        else
            ps->psConvOla->bActive = 1;
    }
    if (ps->bConvFirEnabled)
    {
        // This Init reads the engine's own "Active" key, but the assignment after a successful
        // creation overrides it: a configured 0 still starts as 1, and the engine can be turned
        // off only afterwards.
        ps->psConvFir = TovixAlgCoreCommonConvFirInit(psMem, ps->psProfiler, psConfig, psParams, pcKeyPrefix,
                                                      iFrameshift, fSampleRate, iNumInputs, iNumOutputs);
        if (ps->psConvFir == nullptr)
        {
            TovixAlgCoreMessage("Init of FIR convolution failed.", TOVIX_MESSAGE_WARNING);
            ps->bConvFirEnabled = 0;
        }
        else
            ps->psConvFir->bActive = 1;
    }
    // The result is not used: the selector is returned even when a signal could not be registered.
    registerSignals(ps);
    return ps;
}

// The selected type and the engine's active flag go through TovixAlgCoreFieldLoad because they may
// be changed while frames run. The enable flags and engine pointers are read plainly, as they are
// settled in Init. The selector's own bActive is not tested here, so that decision lies with the
// caller.
void TovixAlgCoreCommonConvMatrixProcess(tTovixAlgCoreCommonConvMatrix* psConv, T_FLOAT** ppfInput,
                                         T_FLOAT** ppfOutput)
{
    tTovixAlgCoreProfilerScope sProfileConv(psConv->psProfiler);
    bool bRan = false;
    // Loaded once per frame, so a change of type made while this frame runs takes effect at the
    // next one.
    switch (TovixAlgCoreFieldLoad(&psConv->eActiveConvType))
    {
    case TOVIX_CONV_TYPE_OLS:
        // There is no fallback from one engine to another. If this engine is selected but
        // inactive, the frame is silent even when the FIR engine is ready; the other cases behave
        // alike.
        if (psConv->bConvOlsCpuEnabled && psConv->psConvOlsCpu != nullptr &&
            TovixAlgCoreFieldLoad(&psConv->psConvOlsCpu->bActive))
        {
            TovixAlgCoreCommonConvOlsCpuProcess(psConv->psConvOlsCpu, ppfInput, ppfOutput);
            bRan = true;
        }
        break;
    case TOVIX_CONV_TYPE_NONUNIFORM:
        if (psConv->bConvNonUniformEnabled && psConv->psConvNonuniform != nullptr &&
            TovixAlgCoreFieldLoad(&psConv->psConvNonuniform->bActive))
        {
            TovixAlgCoreCommonConvNonuniformMatrixProcess(psConv->psConvNonuniform, ppfInput, ppfOutput);
            bRan = true;
        }
        break;
    case TOVIX_CONV_TYPE_OLA:
        if (psConv->bConvOlaEnabled && psConv->psConvOla != nullptr &&
            TovixAlgCoreFieldLoad(&psConv->psConvOla->bActive))
        {
            TovixAlgCoreCommonConvOlaProcess(psConv->psConvOla, ppfInput, ppfOutput);
            bRan = true;
        }
        break;
    case TOVIX_CONV_TYPE_FIR:
        if (psConv->bConvFirEnabled && psConv->psConvFir != nullptr &&
            TovixAlgCoreFieldLoad(&psConv->psConvFir->bActive))
        {
            TovixAlgCoreCommonConvFirProcess(psConv->psConvFir, ppfInput, ppfOutput);
            bRan = true;
        }
        break;
    default:
        break;
    }
    // Covers an unknown type, an engine that does not exist and one that is inactive. Without it
    // the output rows would keep whatever the caller's buffers held before.
    if (!bRan)
        for (int j = 0; j < psConv->iNumOutputs; ++j)
            TovixPalSet1DFloatToZero(ppfOutput[j], psConv->iFrameshift);
}

// Resets every enabled engine, not just the selected one: an engine that is not selected gets no
// frames, and the FIR rings, for one, would otherwise bring back samples from when it last ran.
// For the FIR engine the clearing happens at its next processed frame, not during this call. The
// first error ends the sequence.
int TovixAlgCoreCommonConvMatrixReset(tTovixAlgCoreCommonConvMatrix* psConv)
{
    if (psConv == nullptr)
        return 0;
    int iResult = 0;
    if (psConv->bConvOlsCpuEnabled && (iResult = TovixAlgCoreCommonConvOlsCpuReset(psConv->psConvOlsCpu)) != 0)
        return iResult;
    if (psConv->bConvNonUniformEnabled &&
        (iResult = TovixAlgCoreCommonConvNonuniformMatrixReset(psConv->psConvNonuniform)) != 0)
        return iResult;
    if (psConv->bConvOlaEnabled && (iResult = TovixAlgCoreCommonConvOlaReset(psConv->psConvOla)) != 0)
        return iResult;
    if (psConv->bConvFirEnabled && (iResult = TovixAlgCoreCommonConvFirReset(psConv->psConvFir)) != 0)
        return iResult;
    return 0;
}

// Also used by Init to undo a selector whose store could not be created. On an error it returns at
// once, and the selector with its remaining parts stays allocated.
int TovixAlgCoreCommonConvMatrixFree(tTovixAlgCoreCommonConvMatrix* psConv)
{
    if (psConv == nullptr)
        return 0;
    int iResult = TovixAlgCoreCommonConvOlsCpuFree(psConv->psConvOlsCpu);
    // Cleared before the result is looked at, so that a second call after an error does not hand
    // over the same engine again. The steps below follow the same pattern.
    psConv->psConvOlsCpu = nullptr;
    if (iResult != 0)
        return iResult;
    iResult = TovixAlgCoreCommonConvNonuniformMatrixFree(psConv->psConvNonuniform);
    psConv->psConvNonuniform = nullptr;
    if (iResult != 0)
        return iResult;
    iResult = TovixAlgCoreCommonConvOlaFree(psConv->psConvOla);
    psConv->psConvOla = nullptr;
    if (iResult != 0)
        return iResult;
    iResult = TovixAlgCoreCommonConvFirFree(psConv->psConvFir);
    psConv->psConvFir = nullptr;
    if (iResult != 0)
        return iResult;
    // Only now is no engine left that holds a pointer to the store.
    iResult = TovixAlgCoreCommonConvMatrixParamsFree(psConv->psParams);
    psConv->psParams = nullptr;
    if (iResult != 0)
        return iResult;
    // Last, because the store and the engines were created under this module's memory manager.
    return TovixAlgCoreModuleDestroy(&kType, psConv);
}

// For the builder side, not for the processing thread: the FIR engine, for one, allocates a new
// tap set here. A null selector gives -1; otherwise the result is the first error of the store or
// of an engine.
int TovixAlgCoreCommonConvMatrixSetImpulseResponse(tTovixAlgCoreCommonConvMatrix* psConv, const T_FLOAT* pfSamples,
                                                   T_INT iCount, T_INT iInput, T_INT iOutput)
{
    if (psConv == nullptr)
        return -1;
    // The store goes first because the engines take their taps from it and not from pfSamples. If
    // it refuses the call, the engines are left alone and keep their filters.
    const int iResult =
        TovixAlgCoreCommonConvMatrixParamsSetImpulseResponse(psConv->psParams, iInput, iOutput, pfSamples, iCount);
    return iResult != 0 ? iResult : updateEngines(psConv, iInput, iOutput);
}

int TovixAlgCoreCommonConvMatrixLoadImpulseResponse(tTovixAlgCoreCommonConvMatrix* psConv, T_INT iInput,
                                                    T_INT iOutput, const char* pcFileName)
{
    if (psConv == nullptr)
        return -1;
    // The file is known to the store alone; the engines are updated just as after a Set.
    const int iResult =
        TovixAlgCoreCommonConvMatrixParamsLoadImpulseResponse(psConv->psParams, iInput, iOutput, pcFileName);
    return iResult != 0 ? iResult : updateEngines(psConv, iInput, iOutput);
}

// Returns the store's own array, not a copy, so the caller must neither free it nor rely on it
// across a later change of the responses. Null can mean a bad pair or a pair without a response.
const T_FLOAT* TovixAlgCoreCommonConvMatrixGetImpulseResponse(const tTovixAlgCoreCommonConvMatrix* psConv,
                                                              T_INT iInput, T_INT iOutput)
{
    // The pair is checked before it is used as an index, so a bad one never reaches the tables.
    if (psConv == nullptr || TovixAlgCoreCommonConvMatrixParamsCheckPair(psConv->psParams, iInput, iOutput) != 0)
        return nullptr;
    return psConv->psParams->pppfImpulseResponses[iInput][iOutput];
}

const char* TovixAlgCoreCommonConvMatrixGetImpulseResponseFileName(const tTovixAlgCoreCommonConvMatrix* psConv,
                                                                   T_INT iInput, T_INT iOutput)
{
    if (psConv == nullptr || TovixAlgCoreCommonConvMatrixParamsCheckPair(psConv->psParams, iInput, iOutput) != 0)
        return nullptr;
    return psConv->psParams->pppcImpulseResponseFileName[iInput][iOutput];
}

// The length held by the store, which can exceed what an engine sums: for a stored {1, 0, 2, 0, 0}
// of length 5 this gives 5, while the FIR engine uses 3 taps. A bad pair gives 0, the same as an
// empty response.
T_INT TovixAlgCoreCommonConvMatrixGetImpulseResponseLength(const tTovixAlgCoreCommonConvMatrix* psConv, T_INT iInput,
                                                           T_INT iOutput)
{
    if (psConv == nullptr || TovixAlgCoreCommonConvMatrixParamsCheckPair(psConv->psParams, iInput, iOutput) != 0)
        return 0;
    return psConv->psParams->ppiImpulseResponseLengths[iInput][iOutput];
}
