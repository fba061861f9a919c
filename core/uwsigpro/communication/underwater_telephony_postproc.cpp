/*
 * Turns projector spectra into time signals and limits them, one frameshift per call. Init builds
 * a synthesis filterbank and a limiter under the module's own memory management and profiler, and
 * Process runs them in that order on the same output rows. A part that could not be built stays
 * null, and both Process and Reset step over it. Reset and Free stop at the first part that
 * returns a nonzero result and pass that result on.
 */
#include "core/uwsigpro/communication/underwater_telephony_postproc.h"

#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreUnderwaterTelephonyPostproc tTelPost;

// No arrays and no key tables are registered here, so Init has to set the fields by hand.
const tTovixAlgCoreModuleType kTelPostType = TOVIX_MODULE_TYPE(tTelPost, "Postproc", "postprocessing",
                                                               TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);

}  // namespace

tTelPost* TovixAlgCoreUnderwaterTelephonyPostprocInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate, T_INT iNumProjChannels, T_INT iFftSize,
                                                      T_INT iNumBins)
{
    TovixAlgCoreMessage("Initialization of the postprocessing for underwater telephony module...",
                        TOVIX_MESSAGE_DEBUG);
    // Written as !(x > 0) so that a NaN sample rate is refused along with zero and negative ones.
    if (iFrameshift < 1 || iFftSize < 2 || iNumProjChannels < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tTelPost* ps =
        TovixAlgCoreModuleCreate<tTelPost>(&kTelPostType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 1;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->iNumChannels = iNumProjChannels;
    ps->iNumBins = iNumBins;
    ps->iFftSize = iFftSize;
    ps->bSynthesisEnabled = 1;
    ps->bLimiterEnabled = 1;
    ps->psFbSyn = TovixAlgCoreCommonFilterbankSynthesisInit(ps->psMemManagement, ps->psProfiler, nullptr, "", nullptr,
                                                            "Tel. proj. output", 0, iFftSize, iFftSize, iFrameshift,
                                                            fSampleRate, iNumProjChannels, 0);
    if (ps->psFbSyn == nullptr)
        TovixAlgCoreMessage("Synthesis filterbank for Hydrophone output initialization failed!", TOVIX_MESSAGE_ERROR);
    else
        TovixAlgCoreMessage("Synthesis filterbank for Hydrophone output initialization successful.",
                            TOVIX_MESSAGE_DEBUG);
    ps->psLimiter = TovixAlgCoreCommonLimiterInit(ps->psMemManagement, ps->psProfiler, nullptr, iFrameshift,
                                                  iNumProjChannels, fSampleRate, "PostprocLimiter");
    if (ps->psLimiter == nullptr)
        TovixAlgCoreMessage("Limiter for Hydrophone output initialization failed!", TOVIX_MESSAGE_ERROR);
    else
        TovixAlgCoreMessage("Limiter for Hydrophone output initialization successful.", TOVIX_MESSAGE_DEBUG);
    return ps;
}

void TovixAlgCoreUnderwaterTelephonyPostprocProcess(tTelPost* ps, tTovixAlgCoreComplex** ppcSpectra,
                                                    T_FLOAT** ppfProjOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->psFbSyn != nullptr && TovixAlgCoreFieldLoad(&ps->psFbSyn->bActive))
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psFbSyn, ppcSpectra, ppfProjOut);
    // The limiter works in place on the rows the synthesis has just filled, so it has to come
    // second. Both switches are loaded on each call, so a change counts from the next frame.
    if (ps->psLimiter != nullptr && TovixAlgCoreFieldLoad(&ps->psLimiter->bActive))
        TovixAlgCoreCommonLimiterProcess(ps->psLimiter, ppfProjOut);
}

int TovixAlgCoreUnderwaterTelephonyPostprocReset(tTelPost* ps)
{
    int iResult = 0;
    // A failing synthesis reset returns here with the limiter still in its old state.
    if (ps->psFbSyn != nullptr && (iResult = TovixAlgCoreCommonFilterbankSynthesisReset(ps->psFbSyn)) != 0)
        return iResult;
    if (ps->psLimiter != nullptr && (iResult = TovixAlgCoreCommonLimiterReset(ps->psLimiter)) != 0)
        return iResult;
    return 0;
}

int TovixAlgCoreUnderwaterTelephonyPostprocFree(tTelPost* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    // The parts go before the module because they were made under its memory management. Each
    // pointer is cleared as soon as its part is gone, so a second call after a failure does not
    // hand over a freed one.
    if ((iResult = TovixAlgCoreCommonFilterbankSynthesisFree(ps->psFbSyn)) != 0)
        return iResult;
    ps->psFbSyn = nullptr;
    if ((iResult = TovixAlgCoreCommonLimiterFree(ps->psLimiter)) != 0)
        return iResult;
    ps->psLimiter = nullptr;
    return TovixAlgCoreModuleDestroy(&kTelPostType, ps);
}
