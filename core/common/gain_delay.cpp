/*
 * Runs time-domain frames in place through an optional delay line, a gain and an optional sign
 * inversion. Init reads the switches first, since they decide which parts get built, then creates
 * the gain and delay as children in this module's memory context and lets them read their own keys
 * under the same prefix. Process picks the cheapest route for the parts that are present and
 * active, and destroy takes down both finished and half-built modules.
 */
#include "core/common/gain_delay.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonGainDelay tGainDelay;

// The capacity is limited to ten minutes: beyond that the sample count no
// longer fits the delay line's indices.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tGainDelay, bGainEnabled, "GainEnabled").byDefault(1).written("Gain Enabled"),
    TOVIX_PARAM(tGainDelay, bDelayEnabled, "DelayEnabled").byDefault(1).written("Delay Enabled"),
    TOVIX_PARAM(tGainDelay, bInversionEnabled, "InversionEnabled").byDefault(0).written("Inversion Enabled"),
    TOVIX_PARAM(tGainDelay, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tGainDelay, fMaxDelayInMs, "MaxDelayInMs").byDefault(40).range(0, 600000).unit("ms"),
};
// Kept apart from the settings because its target array is allocated only after bInversionEnabled
// has been read from the first table.
const tTovixAlgCoreParam kInversion[] = {
    TOVIX_PARAM_ARRAY(tGainDelay, pbInversionActive, "InversionActive%d", ps->iNumChannels)
        .byDefault(0)
        .written("InversionActive  %2d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Gain and delay settings", kSettings);
const tTovixAlgCoreParamTable kInversionTable = TOVIX_PARAM_TABLE("Gain and delay inversion", kInversion);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kInversionTable};

// The inversion flags exist only with bInversionEnabled (allocated by init).
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tGainDelay, pbInversionActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tGainDelay, "Gaindelay", "Gain and delay", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Sub-modules first, then the arrays and the node.
int destroy(tGainDelay* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psDelay != nullptr)
        TovixAlgCoreCommonDelayFree(ps->psDelay);
    ps->psDelay = nullptr;
    if (ps->psGain != nullptr)
        TovixAlgCoreCommonGainFree(ps->psGain);
    ps->psGain = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonGainDelayGetType()
{
    return &kType;
}

tTovixAlgCoreCommonGainDelay* TovixAlgCoreCommonGainDelayInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcNodeKey, const char* pcDescription,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumChannels)
{
    // Stricter than the gain, which takes a frameshift of 0. The negated comparison also refuses a
    // NaN sample rate.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Gain and delay: invalid frameshift, sample rate or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tGainDelay* ps = TovixAlgCoreModuleCreate<tGainDelay>(&kType, psMemParent, psProfilerParent, iFrameshift,
                                                          fSampleRate, pcNodeKey, pcDescription);
    if (ps == nullptr)
        return nullptr;
    char pcKeyPrefix[TOVIX_TEXT_SIZE];
    // Builds the prefix shared by this module and both children. With prefix "Out" and no node
    // key, the capacity is read from "OutGaindelayMaxDelayInMs". A result that does not fit the
    // buffer fails the whole init.
    if (TovixAlgCoreFormatString(pcKeyPrefix, int(sizeof(pcKeyPrefix)), "%s%s", pcPrefix != nullptr ? pcPrefix : "",
                                 (pcNodeKey != nullptr && pcNodeKey[0] != '\0') ? pcNodeKey : kType.pcKey) != 0)
    {
        destroy(ps);
        return nullptr;
    }
    ps->iNumChannels = iNumChannels;
    // Defaults go in first, so a switch missing from the configuration keeps its default. The
    // values read here steer everything built below.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKeyPrefix, psConfig, iFrameshift, fSampleRate);

    if (ps->bInversionEnabled)
    {
        if (TovixAlgCoreModuleAllocArray(&kType, ps, "pbInversionActive") != 0)
        {
            destroy(ps);
            return nullptr;
        }
        TovixAlgCoreParamTableRead(&kInversionTable, ps, pcKeyPrefix, psConfig, iFrameshift, fSampleRate);
    }

    // Built whatever bGainEnabled says, so processing can use psGain without a null test. Its
    // default of 0 dB leaves channels without a key unchanged.
    ps->psGain = TovixAlgCoreCommonGainInit(ps->psMemManagement, iFrameshift, iNumChannels);
    if (ps->psGain == nullptr || TovixAlgCoreCommonGainSetParameters(ps->psGain, psConfig, 0.0f, pcKeyPrefix) != 0)
    {
        destroy(ps);
        return nullptr;
    }

    if (ps->bDelayEnabled)
    {
        // Truncated; the delay line raises it to whole frames.
        const int iCapacity = int(fSampleRate * ps->fMaxDelayInMs / 1000.0f);
        // At 48000 Hz the default of 40 ms gives 1920 samples; at 44100 Hz, 0.5 ms is 22.05 and
        // becomes 22.
        ps->psDelay = TovixAlgCoreCommonDelayInit(ps->psMemManagement, iFrameshift, fSampleRate, iNumChannels,
                                                  iCapacity);
        if (ps->psDelay == nullptr)
        {
            TovixAlgCoreMessage("Init of delay module failed.", TOVIX_MESSAGE_ERROR);
            destroy(ps);
            return nullptr;
        }
        if (TovixAlgCoreCommonDelaySetParameters(ps->psDelay, psConfig, 0.0f, pcKeyPrefix) != 0)
        {
            destroy(ps);
            return nullptr;
        }
    }
    return ps;
}

namespace
{

// Delay line, gain and inversion on one frame.
__attribute__((noinline)) void processFrame(tTovixAlgCoreCommonGainDelay* ps, T_FLOAT** ppfFrames)
{
    // psDelay is tested first because it is null when the delay was disabled at init. Both
    // activity flags are loaded once, so the route chosen below rests on one consistent pair of
    // values.
    const bool bDelay = ps->psDelay != nullptr && TovixAlgCoreFieldLoad(&ps->psDelay->bActive);
    const bool bGain = TovixAlgCoreFieldLoad(&ps->psGain->bActive);
    // Delay line and gain together scale the delayed samples as they leave
    // the ring: one pass over the frame instead of two.
    if (bDelay && bGain)
        TovixAlgCoreCommonDelayProcessScaled(ps->psDelay, ppfFrames, ps->psGain->pfGains);
    else if (bDelay)
        TovixAlgCoreCommonDelayProcess(ps->psDelay, ppfFrames);
    else if (bGain)
        TovixAlgCoreCommonGainProcess(ps->psGain, ppfFrames);
    // The outer test guards the array, which is not allocated without bInversionEnabled. Inversion
    // comes last and works on the frame whichever route ran before it, even when delay and gain
    // are both inactive.
    if (ps->bInversionEnabled)
        for (int c = 0; c < ps->iNumChannels; ++c)
            if (TovixAlgCoreFieldLoad(&ps->pbInversionActive[c]))
                TovixPalMult1DFloatWithScalar(ppfFrames[c], -1.0f, ps->iFrameshift);
}

// The scope object must live until the frame is done, so its function cannot end in a direct jump
// to the delay line. Keeping it here leaves the unprofiled path free of it.
__attribute__((noinline)) void processProfiled(tTovixAlgCoreCommonGainDelay* ps, T_FLOAT** ppfFrames)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    processFrame(ps, ppfFrames);
}

}  // namespace

// Does not test the module's own bActive; the owner decides whether to call.
void TovixAlgCoreCommonGainDelayProcess(tTovixAlgCoreCommonGainDelay* ps, T_FLOAT** ppfFrames)
{
    // No record without a parent record (the owner's profiling is off).
    if (ps->psProfiler != nullptr)
        return processProfiled(ps, ppfFrames);
    // The common case, delay line and gain on and no inversion, goes
    // straight to the delay line's scaled read-out, which returns to the
    // caller itself.
    tTovixAlgCoreCommonDelay* psDelay = ps->psDelay;
    // This repeats the first branch of processFrame for the case without inversion, so a change to
    // that branch or its conditions has to be made in both places.
    if (!ps->bInversionEnabled && psDelay != nullptr && TovixAlgCoreFieldLoad(&psDelay->bActive) &&
        TovixAlgCoreFieldLoad(&ps->psGain->bActive))
        return TovixAlgCoreCommonDelayProcessScaled(psDelay, ppfFrames, ps->psGain->pfGains);
    processFrame(ps, ppfFrames);
}

// Only the delay line remembers samples between frames; gain and inversion have nothing to clear.
// Without a delay line this reports success with 0.
int TovixAlgCoreCommonGainDelayReset(tTovixAlgCoreCommonGainDelay* ps)
{
    return ps->psDelay != nullptr ? TovixAlgCoreCommonDelayReset(ps->psDelay) : 0;
}

// Accepts null, for which destroy returns 0.
int TovixAlgCoreCommonGainDelayFree(tTovixAlgCoreCommonGainDelay* ps)
{
    return destroy(ps);
}
