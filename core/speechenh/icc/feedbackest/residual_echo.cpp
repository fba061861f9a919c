/*
 * Provides the life cycle of a residual echo module: Init creates it, Free destroys it through the
 * same type record, and the processing call opens a profiler scope without writing to
 * ppfResidualEcho, so callers must not expect new values there.
 */
#include "core/speechenh/icc/feedbackest/residual_echo.h"

#include "core/runtime/message.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccResidualEcho tResidualEcho;
// The null pointers and zero counts mean that the module has neither managed arrays nor settings
// tables.
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tResidualEcho, "Echo", "Residual echo estimation",
                                                         TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccResidualEchoGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccResidualEcho* TovixAlgCoreSpeechenhIccResidualEchoInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumRefs, T_INT iNumMics, T_INT iNumLsps)
{
    (void)psConfig;
    TovixAlgCoreMessage("Initialization of the ICC residual echo estimation module...", TOVIX_MESSAGE_DEBUG);
    tResidualEcho* ps = TovixAlgCoreSpeechenhIccFeedbackestCreate<tResidualEcho>(
        &kType, psMemParent, psProfilerParent, iFftSize, iNumSubbands, fSampleRate, iFrameshift, iNumMics, iNumLsps);
    if (ps == nullptr)
        return nullptr;
    // The shared creation function takes no reference count, so it is stored here, after the null
    // check.
    ps->iNumRefs = iNumRefs;
    return ps;
}

void TovixAlgCoreSpeechenhIccResidualEchoProcess(tTovixAlgCoreSpeechenhIccResidualEcho* ps, T_FLOAT** ppfResidualEcho)
{
    (void)ppfResidualEcho;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
}

int TovixAlgCoreSpeechenhIccResidualEchoReset(tTovixAlgCoreSpeechenhIccResidualEcho* ps)
{
    (void)ps;
    // Reports success without touching the object.
    return 0;
}

int TovixAlgCoreSpeechenhIccResidualEchoFree(tTovixAlgCoreSpeechenhIccResidualEcho* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
