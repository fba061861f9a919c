/*
 * Reads the limiter settings, builds the enabled limiters inside its own memory context and passes
 * each frame through the active ones. Init first settles which limiter is the default, then
 * builds, reads each limiter's own keys and sets the two active switches. Process and Reset go by
 * the enabled flags to know which pointers are valid, so a flag must not be turned on after Init.
 * Free also serves as the clean-up path of a half-finished Init.
 */
#include "core/common/limiter.h"

#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonLimiter tLimiter;

// Read in this order; any default limiter value is taken (other values than
// 1 and 2 leave both limiters inactive).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tLimiter, bCubicLimiterEnabled, "bCubicLimiterEnabled").byDefault(1),
    TOVIX_PARAM(tLimiter, bHybridLimiterEnabled, "bHybridLimiterEnabled").byDefault(1),
    TOVIX_PARAM(tLimiter, iDefaultLimiter, "iDefaultLimiter").byDefault(TOVIX_LIMITER_HYBRID),
    TOVIX_PARAM(tLimiter, bActive, "bActiveLimiter").byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Limiter settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tLimiter, "Lim", "Limiter", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                                                        nullptr, 0, kTables, TOVIX_MODULE_COUNT(kTables));

// Index 0 relies on the hybrid type listing its threshold table first; cubicScales relies on the
// same for the scales.
const tTovixAlgCoreParamTable* hybridThresholds()
{
    return TovixAlgCoreCommonLimiterHybridGetType()->ppsTables[0];
}

const tTovixAlgCoreParamTable* cubicScales()
{
    return TovixAlgCoreCommonLimiterCubicGetType()->ppsTables[0];
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonLimiterGetType()
{
    return &kType;
}

tTovixAlgCoreCommonLimiter* TovixAlgCoreCommonLimiterInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                          T_INT iNumChannels, T_FLOAT fSampleRate,
                                                          const char* pcPrefix)
{
    TovixAlgCoreMessage("Initialization of limiter...", TOVIX_MESSAGE_DEBUG);
    tLimiter* ps = TovixAlgCoreModuleCreate<tLimiter>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    if (pcPrefix == nullptr)
        pcPrefix = "";
    ps->iNumChannels = iNumChannels;
    // Defaults go in before the read, so every setting holds a defined value whatever the
    // configuration contains.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);

    if (!ps->bCubicLimiterEnabled && ps->iDefaultLimiter == TOVIX_LIMITER_CUBIC)
    {
        TovixAlgCoreMessage("The chosen default limiter is disabled. Default limiter set to hybrid limiter",
                            TOVIX_MESSAGE_WARNING);
        ps->iDefaultLimiter = TOVIX_LIMITER_HYBRID;
    }
    // Runs after the cubic check and may undo it: with both limiters disabled, a default of 2
    // becomes 1 above and 2 again here, with both warnings logged.
    if (!ps->bHybridLimiterEnabled && ps->iDefaultLimiter == TOVIX_LIMITER_HYBRID)
    {
        TovixAlgCoreMessage("The chosen default limiter is disabled. Default limiter set to cubic limiter",
                            TOVIX_MESSAGE_WARNING);
        ps->iDefaultLimiter = TOVIX_LIMITER_CUBIC;
    }
    // A selector without limiters is a valid result, not a failure: both pointers stay null, and
    // Process and Reset then do nothing.
    if (!ps->bCubicLimiterEnabled && !ps->bHybridLimiterEnabled)
        return ps;

    if (ps->bHybridLimiterEnabled)
    {
        ps->psHybridLimiter =
            TovixAlgCoreCommonLimiterHybridInit(ps->psMemManagement, iFrameshift, iNumChannels, fSampleRate);
        if (ps->psHybridLimiter == nullptr)
        {
            // Free skips null pointers, so it can take the selector down before the cubic limiter
            // has been built.
            TovixAlgCoreCommonLimiterFree(ps);
            return nullptr;
        }
        TovixAlgCoreParamTableRead(hybridThresholds(), ps->psHybridLimiter, pcPrefix, psConfig, iFrameshift,
                                   fSampleRate);
        // The hybrid init derived its linear factors from the default thresholds. Without this
        // call Process would go on limiting at 4 dB and 0.1 dB whatever keys were just read. The
        // cubic scales need no such step, as they are used directly.
        TovixAlgCoreCommonLimiterHybridUpdateThresholds(ps->psHybridLimiter);
    }
    if (ps->bCubicLimiterEnabled)
    {
        ps->psCubicLimiter =
            TovixAlgCoreCommonLimiterCubicInit(ps->psMemManagement, iFrameshift, iNumChannels, fSampleRate);
        if (ps->psCubicLimiter == nullptr)
        {
            TovixAlgCoreCommonLimiterFree(ps);
            return nullptr;
        }
        TovixAlgCoreParamTableRead(cubicScales(), ps->psCubicLimiter, pcPrefix, psConfig, iFrameshift, fSampleRate);
    }
    const bool bHybrid = ps->iDefaultLimiter == TOVIX_LIMITER_HYBRID;
    const bool bCubic = ps->iDefaultLimiter == TOVIX_LIMITER_CUBIC;
    // Replaces the switch value each limiter got from its own init, so that at most one starts
    // active.
    if (ps->psHybridLimiter != nullptr)
        ps->psHybridLimiter->bActive = bHybrid ? 1 : 0;
    if (ps->psCubicLimiter != nullptr)
        ps->psCubicLimiter->bActive = bCubic ? 1 : 0;
    return ps;
}

void TovixAlgCoreCommonLimiterProcess(tTovixAlgCoreCommonLimiter* ps, T_FLOAT** ppfFrames)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The enabled flag is tested first because the pointer is null for a limiter that was not
    // built. If both switches are on, the hybrid limiter works on the cubic one's output.
    if (ps->bCubicLimiterEnabled && TovixAlgCoreFieldLoad(&ps->psCubicLimiter->bActive))
        TovixAlgCoreCommonLimiterCubicProcess(ps->psCubicLimiter, ppfFrames);
    if (ps->bHybridLimiterEnabled && TovixAlgCoreFieldLoad(&ps->psHybridLimiter->bActive))
        TovixAlgCoreCommonLimiterHybridProcess(ps->psHybridLimiter, ppfFrames);
}

int TovixAlgCoreCommonLimiterReset(tTovixAlgCoreCommonLimiter* ps)
{
    if (ps->bCubicLimiterEnabled)
    {
        const int iResult = TovixAlgCoreNoOp(ps->psCubicLimiter);
        if (iResult != 0)
            return iResult;
    }
    // Goes by built, not active, so a hybrid limiter that is switched off also loses its old
    // envelope and does not bring it back when switched on later.
    if (ps->bHybridLimiterEnabled)
        TovixAlgCoreCommonLimiterHybridReset(ps->psHybridLimiter);
    return 0;
}

int TovixAlgCoreCommonLimiterFree(tTovixAlgCoreCommonLimiter* ps)
{
    if (ps == nullptr)
        return 0;
    // Both limiters were created in the selector's own context, so they go before the selector
    // itself is destroyed.
    if (ps->psHybridLimiter != nullptr)
        TovixAlgCoreCommonLimiterHybridFree(ps->psHybridLimiter);
    ps->psHybridLimiter = nullptr;
    if (ps->psCubicLimiter != nullptr)
        TovixAlgCoreCommonLimiterCubicFree(ps->psCubicLimiter);
    ps->psCubicLimiter = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

T_BOOL TovixAlgCoreCommonLimiterGetActive(const tTovixAlgCoreCommonLimiter* ps)
{
    return TovixAlgCoreFieldLoad(&ps->bActive) != 0 ? 1 : 0;
}
