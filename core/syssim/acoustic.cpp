/*
 * Simulates what microphones pick up in a room: loudspeaker signals, local sources and local noise
 * each run through their own path, are summed, equalised and limited. Init reads the settings,
 * switches off paths without input, then creates one part per enabled stage; if a part can't be
 * created, the whole instance is given up. Process works frame by frame through the instance's own
 * buffers and goes by the part pointers and their active flags, not by the enable flags Init used.
 * Reset and Free walk over whichever parts exist, so both also cope with stages that were never
 * enabled.
 */
#include "core/syssim/acoustic.h"

#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSyssimAcoustic tAc;

// Read in this order, each under the instance key.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAc, bActive, "Active").byDefault(0),
    TOVIX_PARAM(tAc, bLocalNoiseEnabled, "LocalNoiseEnabled").byDefault(1).written("Local Noise Enabled"),
    TOVIX_PARAM(tAc, bConvLspEnabled, "ConvLspEnabled").byDefault(1).written("Conv Lsp Enabled"),
    TOVIX_PARAM(tAc, bConvLocalSourceEnabled, "ConvLocalSourceEnabled").byDefault(1).written("Conv Local Source Enabled"),
    TOVIX_PARAM(tAc, bConvLocalNoiseEnabled, "ConvLocalNoiseEnabled").byDefault(1).written("Conv Local Noise Enabled"),
    TOVIX_PARAM(tAc, bEqualizerEnabled, "EqualizerEnabled").byDefault(1).written("Equalizer Enabled"),
    TOVIX_PARAM(tAc, bGainDelayLspEnabled, "GainDelayLspEnabled").byDefault(1).written("GainDelay Lsp Enabled"),
    TOVIX_PARAM(tAc, bGainDelayLocalSourceEnabled, "GainDelayLocalSourceEnabled").byDefault(1).written("GainDelay Local Source Enabled"),
    TOVIX_PARAM(tAc, bGainDelayLocalNoiseEnabled, "GainDelayLocalNoiseEnabled").byDefault(1).written("GainDelay Local Noise Enabled"),
    TOVIX_PARAM(tAc, bLimiterEnabled, "LimiterEnabled").byDefault(1).written("Limiter Enabled"),
    TOVIX_PARAM(tAc, bSnrEstimationEnabled, "SnrEstimationEnabled").byDefault(1).written("Snr Estimation Enabled"),
};
// Used twice by Init, first for the defaults and then for the values from the configuration, and
// also listed in the module type below.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Acoustic system simulation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The size expressions are evaluated against the instance, so iNumMic must hold its final value
// before Init has the arrays allocated. With no microphones each array still gets one row: iNumMic
// 0 gives 1 x iFrameshift, while Process then handles 0 rows.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAc, ppfLocalNoise, TovixAlgCoreAtLeastOne(ps->iNumMic), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAc, ppfConvLoudspeaker, TovixAlgCoreAtLeastOne(ps->iNumMic), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAc, ppfConvLocalSource, TovixAlgCoreAtLeastOne(ps->iNumMic), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAc, ppfConvLocalNoise, TovixAlgCoreAtLeastOne(ps->iNumMic), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tAc, ppfSumInternal, TovixAlgCoreAtLeastOne(ps->iNumMic), ps->iFrameshift),
};
// The same descriptor must go to the create, allocate, free and destroy calls, as it ties the
// instance to its array list and its settings table.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tAc, "Simulation", "Simulation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Common way out of Init once the instance exists. Always returns null, so callers can return its
// result directly. pbFlag and pcText may both be null, which the array allocation step uses to
// leave without a message from here.
tAc* failInit(tAc* ps, T_BOOL* pbFlag, const char* pcText)
{
    // The flag lies inside the instance, so it has to be written before the instance is freed
    // below.
    if (pbFlag != nullptr)
        *pbFlag = 0;
    if (pcText != nullptr)
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
    TovixAlgCoreSyssimAcousticFree(ps);
    return nullptr;
}

// Clamps a channel count, so -1 becomes 0 and 2 stays 2. The consistency rules compare with
// exactly 0 and rely on this.
int atLeastZero(int n)
{
    return n > 0 ? n : 0;
}

// True when a part was created and is active at this moment. The flag is loaded anew on each call,
// so a part that is switched off while it exists is handled by Process like one that was never
// created.
template <typename T>
bool runs(const T* psPart)
{
    return psPart != nullptr && TovixAlgCoreFieldLoad(&psPart->bActive);
}

// Clears the flags of stages that would have no input. Must run after the counts and settings are
// in place and before the parts are created, since Init decides by these flags. Example: with
// iNumLsp 0 and the default settings, both loudspeaker flags drop to 0 with one warning, and
// neither part is created. If both were already off in the settings, no warning appears.
void consistencyRules(tAc* ps)
{
    if (ps->iNumLsp == 0 && (ps->bConvLspEnabled || ps->bGainDelayLspEnabled))
    {
        ps->bConvLspEnabled = 0;
        ps->bGainDelayLspEnabled = 0;
        TovixAlgCoreMessage("Acoustic system simulation: No loudspeaker inputs.", TOVIX_MESSAGE_WARNING);
    }
    if (ps->iNumLocalSource == 0 && (ps->bConvLocalSourceEnabled || ps->bGainDelayLocalSourceEnabled))
    {
        ps->bConvLocalSourceEnabled = 0;
        ps->bGainDelayLocalSourceEnabled = 0;
        TovixAlgCoreMessage("Acoustic system simulation: No local sources.", TOVIX_MESSAGE_WARNING);
    }
    // Here the condition is the noise setting and not a count, since the noise comes from a reader
    // that this module creates itself and not from a caller's input.
    if (!ps->bLocalNoiseEnabled && (ps->bConvLocalNoiseEnabled || ps->bGainDelayLocalNoiseEnabled))
    {
        ps->bConvLocalNoiseEnabled = 0;
        ps->bGainDelayLocalNoiseEnabled = 0;
        TovixAlgCoreMessage("Acoustic system simulation: No local noise.", TOVIX_MESSAGE_WARNING);
    }
    // Nothing to compare the noise with.
    if (ps->bLocalNoiseEnabled && ps->iNumLocalSource == 0)
        ps->bSnrEstimationEnabled = 0;
}

}  // namespace

// Hands out a constant with static lifetime, which the caller must not free.
const tTovixAlgCoreModuleType* TovixAlgCoreSyssimAcousticGetType()
{
    return &kType;
}

// Builds the instance in a fixed order: create, counts, defaults, settings, consistency rules,
// parts, arrays. Returns null for a frame shift below 1 or when any enabled part fails; a failed
// optional stage is not skipped.
tTovixAlgCoreSyssimAcoustic* TovixAlgCoreSyssimAcousticInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            const tTovixAlgCoreConfig* psConfig, const char* pcKey,
                                                            const char* pcSuffix, T_INT iFrameshift,
                                                            T_FLOAT fSampleRate, T_INT iNumLsp,
                                                            T_INT iNumLocalSource, T_INT iNumMic)
{
    if (iFrameshift < 1)
        return nullptr;
    tAc* ps = TovixAlgCoreModuleCreate<tAc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey,
                                            pcSuffix);
    // There is no instance yet, so failInit is not needed here.
    if (ps == nullptr)
        return nullptr;
    ps->iNumLsp = atLeastZero(iNumLsp);
    ps->iNumLocalSource = atLeastZero(iNumLocalSource);
    ps->iNumMic = atLeastZero(iNumMic);
    // Defaults go in first so that the read that follows can replace them; the other way round
    // they would overwrite the configured values.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // A null key is replaced here because the settings read and the parts below all take this
    // prefix.
    const char* pcPrefix = pcKey != nullptr ? pcKey : "";
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    consistencyRules(ps);

    // The parts are created under the instance's own memory context and profiler, not under the
    // parent's.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const int M = ps->iNumMic;
    if (ps->bLocalNoiseEnabled)
    {
        ps->psLocalNoise = TovixAlgCoreCommonWavreaderInit(psMem, psProf, psConfig, "LocalNoise", "Local noise",
                                                           pcPrefix, iFrameshift, fSampleRate, M);
        if (ps->psLocalNoise == nullptr)
            return failInit(ps, &ps->bLocalNoiseEnabled, "Acoustic system simulation: Local noise module init failed.");
    }
    // The matrix takes iNumLsp inputs to M outputs, for example 2 loudspeakers to 4 microphones.
    // From there on the path has one row per microphone, which is why its gain and delay stage is
    // created with M alone.
    if (ps->bConvLspEnabled)
    {
        ps->psConvLsp = TovixAlgCoreCommonConvMatrixInit(psMem, psProf, psConfig, "ConvLsp", "Loudspeaker", pcPrefix,
                                                         iFrameshift, fSampleRate, ps->iNumLsp, M);
        if (ps->psConvLsp == nullptr)
            return failInit(ps, &ps->bConvLspEnabled, "Acoustic system simulation: Loudspeaker convolution init failed.");
    }
    if (ps->bConvLocalSourceEnabled)
    {
        ps->psConvSource = TovixAlgCoreCommonConvMatrixInit(psMem, psProf, psConfig, "ConvSource", "Local source",
                                                            pcPrefix, iFrameshift, fSampleRate, ps->iNumLocalSource,
                                                            M);
        if (ps->psConvSource == nullptr)
            return failInit(ps, &ps->bConvLocalSourceEnabled,
                            "Acoustic system simulation: Local source convolution init failed.");
    }
    // Noise is already read as M rows, one per microphone, so this stage needs one channel count
    // where the matrices take two.
    if (ps->bConvLocalNoiseEnabled)
    {
        ps->psConvLocalNoise = TovixAlgCoreCommonConvDiagInit(psMem, psProf, psConfig, "ConvLocalNoise", "Local Noise",
                                                              pcPrefix, iFrameshift, fSampleRate, M);
        if (ps->psConvLocalNoise == nullptr)
            return failInit(ps, &ps->bConvLocalNoiseEnabled,
                            "Acoustic system simulation: Local noise convolution init failed.");
    }
    if (ps->bGainDelayLspEnabled)
    {
        ps->psGainDelayLsp = TovixAlgCoreCommonGainDelayInit(psMem, psProf, psConfig, "GainDelayLsp", "Loudspeaker",
                                                             pcPrefix, iFrameshift, fSampleRate, M);
        if (ps->psGainDelayLsp == nullptr)
            return failInit(ps, &ps->bGainDelayLspEnabled,
                            "Acoustic system simulation: Loudspeaker gain and delay init failed.");
    }
    if (ps->bGainDelayLocalSourceEnabled)
    {
        ps->psGainDelaySource = TovixAlgCoreCommonGainDelayInit(psMem, psProf, psConfig, "GainDelaySource",
                                                                "Local source", pcPrefix, iFrameshift, fSampleRate, M);
        if (ps->psGainDelaySource == nullptr)
            return failInit(ps, &ps->bGainDelayLocalSourceEnabled,
                            "Acoustic system simulation: Local source gain and delay init failed.");
    }
    if (ps->bGainDelayLocalNoiseEnabled)
    {
        ps->psGainDelayNoise = TovixAlgCoreCommonGainDelayInit(psMem, psProf, psConfig, "GainDelayNoise",
                                                               "Local noise", pcPrefix, iFrameshift, fSampleRate, M);
        if (ps->psGainDelayNoise == nullptr)
            return failInit(ps, &ps->bGainDelayLocalNoiseEnabled,
                            "Acoustic system simulation: Local noise gain and delay init failed.");
    }
    if (ps->bSnrEstimationEnabled)
    {
        ps->psSnrest = TovixAlgCoreCommonSnrestInit(psMem, psProf, psConfig, iFrameshift, M, fSampleRate, pcPrefix);
        if (ps->psSnrest == nullptr)
            return failInit(ps, &ps->bSnrEstimationEnabled, "Acoustic system simulation: SNR estimation init failed.");
    }
    if (ps->bLimiterEnabled)
    {
        ps->psLimiter = TovixAlgCoreCommonLimiterInit(psMem, psProf, psConfig, iFrameshift, M, fSampleRate, pcPrefix);
        if (ps->psLimiter == nullptr)
            return failInit(ps, &ps->bLimiterEnabled,
                            "Acoustic system simulation: Microphone signals limiter init failed.");
    }
    if (ps->bEqualizerEnabled)
    {
        ps->psEqualizer = TovixAlgCoreCommonConvDiagInit(psMem, psProf, psConfig, "Equalizer", "Equalizer", pcPrefix,
                                                         iFrameshift, fSampleRate, M);
        if (ps->psEqualizer == nullptr)
            return failInit(ps, &ps->bEqualizerEnabled, "Acoustic system simulation: Equalizer init failed.");
    }
    // The arrays come last. A failure here still releases all parts created above, through
    // failInit.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, nullptr, nullptr);
    return ps;
}

// Computes one frame of iNumMic rows into ppfOut. The three paths stay in separate buffers until
// the sum, so that the SNR estimate can see source and noise apart. ppfLsp and ppfLocalSource are
// used only when their convolution runs.
void TovixAlgCoreSyssimAcousticProcess(tTovixAlgCoreSyssimAcoustic* ps, T_FLOAT** ppfLsp, T_FLOAT** ppfLocalSource,
                                       T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int M = ps->iNumMic;

    // When a stage doesn't run its buffer must be cleared, because the sum below adds all three
    // paths each time and would otherwise repeat the last frame.
    if (runs(ps->psLocalNoise))
        TovixAlgCoreCommonWavreaderProcess(ps->psLocalNoise, ps->ppfLocalNoise);
    else
        TovixPalSet2DFloatToZero(ps->ppfLocalNoise, M, F);

    // Without its convolution a loudspeaker signal can't be passed on as it is: its row count is
    // iNumLsp, while the buffer has one row per microphone. The path is silent instead, and the
    // local source path follows the same rule.
    if (runs(ps->psConvLsp))
        TovixAlgCoreCommonConvMatrixProcess(ps->psConvLsp, ppfLsp, ps->ppfConvLoudspeaker);
    else
        TovixPalSet2DFloatToZero(ps->ppfConvLoudspeaker, M, F);

    if (runs(ps->psConvSource))
        TovixAlgCoreCommonConvMatrixProcess(ps->psConvSource, ppfLocalSource, ps->ppfConvLocalSource);
    else
        TovixPalSet2DFloatToZero(ps->ppfConvLocalSource, M, F);

    // Unlike the other two, the noise still reaches the sum without its
    // room response.
    if (runs(ps->psConvLocalNoise))
        TovixAlgCoreCommonConvDiagProcess(ps->psConvLocalNoise, ps->ppfLocalNoise, ps->ppfConvLocalNoise);
    else
        TovixPalCopy2DFloat(ps->ppfLocalNoise, ps->ppfConvLocalNoise, M, F);

    // These stages work in place on the convolved buffers, so a stage that doesn't run simply
    // leaves its signal as it was.
    if (runs(ps->psGainDelayLsp))
        TovixAlgCoreCommonGainDelayProcess(ps->psGainDelayLsp, ps->ppfConvLoudspeaker);
    if (runs(ps->psGainDelaySource))
        TovixAlgCoreCommonGainDelayProcess(ps->psGainDelaySource, ps->ppfConvLocalSource);
    if (runs(ps->psGainDelayNoise))
        TovixAlgCoreCommonGainDelayProcess(ps->psGainDelayNoise, ps->ppfConvLocalNoise);

    // Placed after gain and delay and before the sum, so the estimate compares source and noise as
    // they enter the microphone signal. The loudspeaker share is not part of it.
    if (runs(ps->psSnrest))
        TovixAlgCoreCommonSnrestProcess(ps->psSnrest, ps->ppfConvLocalSource, ps->ppfConvLocalNoise);

    // Two steps, as the first overwrites the sum buffer and the second adds to it. Sample values
    // 0.2 from the loudspeakers, 0.3 from the source and 0.1 from the noise give 0.6.
    TovixPalAdd2DFloatFrom2DFloatToDest(ps->ppfConvLoudspeaker, ps->ppfConvLocalSource, ps->ppfSumInternal, M, F);
    TovixPalAdd2DFloatTo2DFloat(ps->ppfConvLocalNoise, ps->ppfSumInternal, M, F);

    // Both branches fill ppfOut, which the limiter below depends on.
    if (runs(ps->psEqualizer))
        TovixAlgCoreCommonConvDiagProcess(ps->psEqualizer, ps->ppfSumInternal, ppfOut);
    else
        TovixPalCopy2DFloat(ps->ppfSumInternal, ppfOut, M, F);

    // Last step, in place on the output, so that it acts on the level after equalising. The
    // limiter is asked through its own getter instead of runs().
    if (ps->psLimiter != nullptr && TovixAlgCoreCommonLimiterGetActive(ps->psLimiter))
        TovixAlgCoreCommonLimiterProcess(ps->psLimiter, ppfOut);
}

// Clears the signal buffers, then resets each existing part, including inactive ones. Stops at the
// first error and returns it, so parts further down keep their state: if the source convolution
// fails, the noise convolution and all that follow are not reset.
int TovixAlgCoreSyssimAcousticReset(tTovixAlgCoreSyssimAcoustic* ps)
{
    const int F = ps->iFrameshift;
    const int M = ps->iNumMic;
    TovixPalSet2DFloatToZero(ps->ppfLocalNoise, M, F);
    TovixPalSet2DFloatToZero(ps->ppfConvLoudspeaker, M, F);
    TovixPalSet2DFloatToZero(ps->ppfConvLocalSource, M, F);
    TovixPalSet2DFloatToZero(ps->ppfConvLocalNoise, M, F);
    TovixPalSet2DFloatToZero(ps->ppfSumInternal, M, F);
    int r = 0;
    if (ps->psLocalNoise != nullptr && (r = TovixAlgCoreCommonWavreaderReset(ps->psLocalNoise)) != 0)
        return r;
    if (ps->psConvLsp != nullptr && (r = TovixAlgCoreCommonConvMatrixReset(ps->psConvLsp)) != 0)
        return r;
    if (ps->psConvSource != nullptr && (r = TovixAlgCoreCommonConvMatrixReset(ps->psConvSource)) != 0)
        return r;
    if (ps->psConvLocalNoise != nullptr && (r = TovixAlgCoreCommonConvDiagReset(ps->psConvLocalNoise)) != 0)
        return r;
    if (ps->psGainDelayLsp != nullptr && (r = TovixAlgCoreCommonGainDelayReset(ps->psGainDelayLsp)) != 0)
        return r;
    if (ps->psGainDelaySource != nullptr && (r = TovixAlgCoreCommonGainDelayReset(ps->psGainDelaySource)) != 0)
        return r;
    if (ps->psGainDelayNoise != nullptr && (r = TovixAlgCoreCommonGainDelayReset(ps->psGainDelayNoise)) != 0)
        return r;
    if (ps->psSnrest != nullptr && (r = TovixAlgCoreCommonSnrestReset(ps->psSnrest)) != 0)
        return r;
    if (ps->psEqualizer != nullptr && (r = TovixAlgCoreCommonConvDiagReset(ps->psEqualizer)) != 0)
        return r;
    if (ps->psLimiter != nullptr && (r = TovixAlgCoreCommonLimiterReset(ps->psLimiter)) != 0)
        return r;
    return 0;
}

namespace
{

// Frees one part (when it exists) unless an earlier one failed; the
// pointer becomes null once freed.
template <typename T>
void freePart(int& iResult, T*& psPart, int (*pfFree)(T*))
{
    // An earlier error turns the remaining calls into no-ops, so iResult keeps the first error and
    // the parts not yet reached keep their pointers.
    if (iResult != 0 || psPart == nullptr)
        return;
    iResult = pfFree(psPart);
    if (iResult == 0)
        psPart = nullptr;
}

}  // namespace

// Also the clean-up for a half-built instance, where the pointers of parts not yet created are
// still null and get skipped. Null is accepted and gives 0.
int TovixAlgCoreSyssimAcousticFree(tTovixAlgCoreSyssimAcoustic* ps)
{
    if (ps == nullptr)
        return 0;
    // failInit can get here before the arrays were allocated, so this call has to cope with an
    // instance that has none.
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    freePart(iResult, ps->psLocalNoise, TovixAlgCoreCommonWavreaderFree);
    freePart(iResult, ps->psConvLsp, TovixAlgCoreCommonConvMatrixFree);
    freePart(iResult, ps->psConvSource, TovixAlgCoreCommonConvMatrixFree);
    freePart(iResult, ps->psConvLocalNoise, TovixAlgCoreCommonConvDiagFree);
    freePart(iResult, ps->psGainDelayLsp, TovixAlgCoreCommonGainDelayFree);
    freePart(iResult, ps->psGainDelaySource, TovixAlgCoreCommonGainDelayFree);
    freePart(iResult, ps->psGainDelayNoise, TovixAlgCoreCommonGainDelayFree);
    freePart(iResult, ps->psSnrest, TovixAlgCoreCommonSnrestFree);
    freePart(iResult, ps->psLimiter, TovixAlgCoreCommonLimiterFree);
    // The equaliser's result is not looked at.
    if (iResult == 0 && ps->psEqualizer != nullptr)
    {
        TovixAlgCoreCommonConvDiagFree(ps->psEqualizer);
        ps->psEqualizer = nullptr;
    }
    // After a failed part the instance is abandoned instead of destroyed, and the caller gets the
    // part's error. Example: an error from the source convolution leaves the reader and
    // loudspeaker pointers null, while the later parts are not freed here.
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
