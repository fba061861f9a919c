/*
 * Wraps one analysis and one synthesis filterbank as two modules with the same life cycle. Each
 * Init checks the sizes, creates the module, builds the filterbank inside the module's own memory
 * management and then gives it a fixed emphasis filter type. Process runs the filterbank between a
 * profiler start and stop, and Free releases the filterbank before the module that holds it. The
 * stages share no state, so either can exist without the other.
 */
#include "core/ambsim/prepostproc.h"

#include "core/ambsim/ambsim_shared.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimPreproc tPre;
typedef tTovixAlgCoreAmbsimPostproc tPost;

// Neither stage type lists arrays or parameter tables, so the filterbank pointer is unknown to the
// type and each Free has to release it itself.
const tTovixAlgCoreModuleType kPreprocType =
    TOVIX_MODULE_TYPE(tPre, "Preproc", "Preprocessing", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0, nullptr, 0);
const tTovixAlgCoreModuleType kPostprocType =
    TOVIX_MODULE_TYPE(tPost, "Postproc", "Postprocessing", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0, nullptr, 0);

// Runs before anything is created, so a refusal leaves nothing to release. Zero channels pass:
// frameshift 128, FFT size 512 and 0 channels is accepted, while frameshift 256 with FFT size 128
// is refused.
bool stageSizesValid(T_INT iFrameshift, T_INT iFftSize, T_INT iNumChannels)
{
    return iFrameshift > 0 && iFftSize >= iFrameshift && iNumChannels >= 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimPreprocGetType()
{
    return &kPreprocType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimPostprocGetType()
{
    return &kPostprocType;
}

tTovixAlgCoreAmbsimPreproc* TovixAlgCoreAmbsimPreprocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumAuxMicIn)
{
    TovixAlgCoreMessage("Initialize Preprocessing", TOVIX_MESSAGE_DEBUG);
    if (!stageSizesValid(iFrameshift, iFftSize, iNumAuxMicIn))
        return nullptr;
    tPre* ps = TovixAlgCoreModuleCreate<tPre>(&kPreprocType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bFilterbankEnabled = 1;
    ps->iFftSize = iFftSize;
    ps->iNumAuxMicIn = iNumAuxMicIn;
    ps->psFilterbank = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, nullptr, "", "",
                                                                "", 0, iFftSize, iFrameshift, fSampleRate,
                                                                iNumAuxMicIn, 0);
    // The null test must stay first, because the second operand dereferences the filterbank to
    // reach its pre-emphasis filter. A filter type that cannot be set counts as a failed Init.
    if (ps->psFilterbank == nullptr ||
        TovixAlgCoreCommonBiquadSetFilterType(ps->psFilterbank->psPreEmphasis, nullptr, "Preemphase",
                                              TOVIX_AMBSIM_PREEMPHASIS_TYPE) != 0)
    {
        TovixAlgCoreAmbsimPreprocFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreAmbsimPreprocProcess(tTovixAlgCoreAmbsimPreproc* ps, T_FLOAT** ppfMic, tTovixAlgCoreComplex** ppcMic)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    // bActive goes through the shared-field load because it may change while frames are processed.
    // Only the value 1 counts as on.
    if (ps->bFilterbankEnabled && ps->psFilterbank != nullptr && TovixAlgCoreFieldLoad(&ps->psFilterbank->bActive) == 1)
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFilterbank, ppfMic, ppcMic);
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreAmbsimPreprocFree(tTovixAlgCoreAmbsimPreproc* ps)
{
    if (ps == nullptr)
        return 0;
    // The filterbank was created from this module's memory management, so it has to go before the
    // module does.
    const int iError = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psFilterbank);
    ps->psFilterbank = nullptr;
    if (iError != 0)
    {
        // With the filterbank not properly released the module is abandoned instead of destroyed,
        // and the caller gets the filterbank's error.
        TovixAlgCoreModuleAbandon(&kPreprocType, ps);
        return iError;
    }
    return TovixAlgCoreModuleDestroy(&kPreprocType, ps);
}

tTovixAlgCoreAmbsimPostproc* TovixAlgCoreAmbsimPostprocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                            T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumAuxLspOut)
{
    TovixAlgCoreMessage("Initialize postprocessing", TOVIX_MESSAGE_DEBUG);
    if (!stageSizesValid(iFrameshift, iFftSize, iNumAuxLspOut))
        return nullptr;
    tPost* ps =
        TovixAlgCoreModuleCreate<tPost>(&kPostprocType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreMessage("Init: Algcore.Ambsim.Postproc", TOVIX_MESSAGE_DEBUG);
    ps->bFilterbankEnabled = 1;
    ps->iFftSize = iFftSize;
    ps->iNumAuxLspOut = iNumAuxLspOut;
    ps->psFilterbank = TovixAlgCoreCommonFilterbankSynthesisInit(ps->psMemManagement, ps->psProfiler, nullptr, "",
                                                                 "", "", 0, iFftSize, iFftSize, iFrameshift,
                                                                 fSampleRate, iNumAuxLspOut, 0);
    // Same order as in the pre-processing: the filterbank must be known to exist before its
    // de-emphasis filter is touched.
    if (ps->psFilterbank == nullptr ||
        TovixAlgCoreCommonBiquadSetFilterType(ps->psFilterbank->psDeEmphasis, nullptr, "Deemphase",
                                              TOVIX_AMBSIM_DEEMPHASIS_TYPE) != 0)
    {
        TovixAlgCoreAmbsimPostprocFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreAmbsimPostprocProcess(tTovixAlgCoreAmbsimPostproc* ps, tTovixAlgCoreComplex** ppcLsp,
                                       T_FLOAT** ppfLsp)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    // Unlike the pre-processing, the bypass writes its output: without the zeros the caller's
    // loudspeaker frames would keep the samples of an earlier call.
    if (ps->bFilterbankEnabled && ps->psFilterbank != nullptr && TovixAlgCoreFieldLoad(&ps->psFilterbank->bActive) == 1)
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psFilterbank, ppcLsp, ppfLsp);
    else
        TovixPalSet2DFloatToZero(ppfLsp, ps->iNumAuxLspOut, ps->iFrameshift);
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreAmbsimPostprocFree(tTovixAlgCoreAmbsimPostproc* ps)
{
    if (ps == nullptr)
        return 0;
    // Child before parent, as in the pre-processing Free; the first error ends the release and is
    // returned.
    const int iError = TovixAlgCoreCommonFilterbankSynthesisFree(ps->psFilterbank);
    ps->psFilterbank = nullptr;
    if (iError != 0)
    {
        TovixAlgCoreModuleAbandon(&kPostprocType, ps);
        return iError;
    }
    return TovixAlgCoreModuleDestroy(&kPostprocType, ps);
}
