/*
 * Turns loudspeaker spectra into limited time frames through up to four optional children. Init
 * creates the part with its settings, builds just the enabled children and hands back null if one
 * fails, after freeing the rest. Process runs the frequency-domain equaliser before the synthesis,
 * and the peak equaliser and limiter after it, directly on the output frames. Reset and Free visit
 * whichever children exist.
 */
#include "core/speechenh/pas/postproc.h"

#include "core/common/limiter_hybrid_keys.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_create.h"
#include "core/speechenh/part_runs.h"

namespace
{

typedef tTovixAlgCoreSpeechenhPasPostproc tPost;

// The last entry lies inside the synthesis filterbank and is reached through psSynFBLspOut, which
// does not exist yet when the part itself is created. Init therefore reads that entry separately.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPost, bEnabledSynFBLspOut, "EnabledSynFBLspOut")
        .byDefault(1)
        .shape()
        .written("Enabled SynFBLspOut")
        .column(26),
    TOVIX_PARAM(tPost, bEnabledEqualizer, "EnabledEqualizer")
        .byDefault(1)
        .shape()
        .written("Enabled Equalizer")
        .column(26),
    TOVIX_PARAM(tPost, bEnabledLimiter, "EnabledLimiter").byDefault(1).shape().written("Enabled Limiter").column(26),
    TOVIX_PARAM(tPost, bEnabledFreqEq, "EnabledFreqEq").byDefault(1).shape(),
    // The synthesis filterbank's switch, read once the filterbank is built.
    TOVIX_PARAM_CHILD(tPost, psSynFBLspOut, bActive, "ActivePostprocSynFB"),
};
// Takes the last element of kSettings (index 4 of five), so new entries must go above the
// filterbank's switch.
const tTovixAlgCoreParam* const kSynFBSwitch = &kSettings[sizeof(kSettings) / sizeof(kSettings[0]) - 1];
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("PAS post-processing", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tPost, "Postproc", "Postprocessing",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// Lets each failing step of Init clean up and return in one statement. Free skips null children,
// so it does not matter how far Init got.
tPost* failed(tPost* ps)
{
    TovixAlgCoreSpeechenhPasPostprocFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasPostprocGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhPasPostproc* TovixAlgCoreSpeechenhPasPostprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_INT iFrameshift, T_INT iNumLspOut,
    T_FLOAT fSampleRate, T_BOOL bLowDelay, T_INT iDeEmphaseNumBiquads)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the Pas postprocessing module...", TOVIX_MESSAGE_DEBUG);
    // 2.
    const auto setUp = [&](tPost* ps) {
        // Copies the arguments that have no key of their own in the table. The frame shift and
        // sample rate are missing here because they go to the create call as separate arguments.
        ps->iFftSize = iFftSize;
        // Must match the row length of the spectra the caller passes; for a size of 256 this gives
        // 129, as in the PAS module.
        ps->iNumBins = int(float(iFftSize) * 0.5f + 1.0f);
        ps->iNumSubbands = iNumSubbands;
        ps->iNumLspOut = iNumLspOut;
        ps->iDeEmphaseNumBiquads = iDeEmphaseNumBiquads;
    };
    tPost* ps = TovixSpeechenhPartCreate<tPost>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                                iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // The low-delay filterbank uses a window of half the FFT size: 128 samples for a size of 256,
    // against 256 otherwise.
    const int iWindow = bLowDelay ? int(float(iFftSize) * 0.5f) : iFftSize;
    // 3.
    if (ps->bEnabledSynFBLspOut)
    {
        ps->psSynFBLspOut = TovixAlgCoreCommonFilterbankSynthesisInit(
            ps->psMemManagement, ps->psProfiler, psConfig, "", "SynFbLspOut", nullptr, bLowDelay, iFftSize, iWindow,
            iFrameshift, fSampleRate, iNumLspOut, iDeEmphaseNumBiquads);
        if (ps->psSynFBLspOut == nullptr)
            return failed(ps);
        // Only now does the field behind this entry exist. Without a config, the value set by the
        // filterbank's own Init stays.
        if (psConfig != nullptr)
            TovixAlgCoreParamRead(kSynFBSwitch, ps, "", psConfig, iFrameshift, fSampleRate);
        // A filterbank without a de-emphasis stage is accepted; if there is one, failing to set
        // its type fails the whole Init.
        if (ps->psSynFBLspOut->psDeEmphasis != nullptr &&
            TovixAlgCoreCommonBiquadSetFilterType(ps->psSynFBLspOut->psDeEmphasis, psConfig, "DeEmphase",
                                                  TOVIX_BIQUAD_DEEMPHASIS) != 0)
            return failed(ps);
    }
    // 4.
    if (ps->bEnabledEqualizer)
    {
        ps->psEqualizer = TovixAlgCoreCommonEqualizerPeakInit(ps->psMemManagement, psConfig, "Postproc", "Loudspeaker",
                                                              iFrameshift, iNumLspOut, fSampleRate);
        if (ps->psEqualizer == nullptr)
            return failed(ps);
    }
    // 5.
    if (ps->bEnabledFreqEq)
    {
        // Built for iNumSubbands, not iNumBins, as only the processed bins carry signal at this
        // stage.
        ps->psFreqEq = TovixAlgCoreCommonFdEqualizerInit(psConfig, ps->psMemManagement, iFrameshift, fSampleRate,
                                                         iNumLspOut, iNumSubbands, iFftSize, "Postproc");
        if (ps->psFreqEq == nullptr)
            return failed(ps);
    }
    // 6.
    if (ps->bEnabledLimiter)
    {
        ps->psLimiter = TovixAlgCoreCommonLimiterHybridInit(ps->psMemManagement, iFrameshift, iNumLspOut, fSampleRate);
        if (ps->psLimiter == nullptr)
            return failed(ps);
        // The limiter's Init takes no config, so its thresholds are read in this second step.
        TovixAlgCoreCommonLimiterHybridReadOwnerKeys(ps->psLimiter, psConfig, "PostprocLimiter", "",
                                                     TOVIX_LIMITER_HYBRID_MISSING_REPEATS_SOFT);
    }
    return ps;
}

// The order matters: the limiter comes last so that level added by either equaliser is still
// limited.
void TovixAlgCoreSpeechenhPasPostprocProcess(tTovixAlgCoreSpeechenhPasPostproc* ps, tTovixAlgCoreComplex** ppcLspSpec,
                                             T_FLOAT** ppfLspOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int L = ps->iNumLspOut;
    // With no loudspeakers nothing is touched, neither the spectra nor ppfLspOut.
    if (L > 0)
    {
        // 1.
        if (TovixSpeechenhPartRuns(ps->psFreqEq))
            TovixAlgCoreCommonFdEqualizerProcess(ps->psFreqEq, ppcLspSpec);
        // 2.
        if (TovixSpeechenhPartRuns(ps->psSynFBLspOut))
        {
            // With 129 bins and 100 subbands, bins 100 to 128 (29 values) are filled in each row.
            // This has to happen just before the synthesis, which gets whole rows; with all bins
            // processed there is nothing to fill.
            if (ps->iNumSubbands < ps->iNumBins)
                for (int i = 0; i < L; ++i)
                    TovixPalSet1DComplexToTinyNoise(ppcLspSpec[i] + ps->iNumSubbands, ps->iNumBins - ps->iNumSubbands);
            TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynFBLspOut, ppcLspSpec, ppfLspOut);
        }
        else
            TovixPalSet2DFloatToZero(ppfLspOut, L, ps->iFrameshift);
        // 3.
        if (TovixSpeechenhPartRuns(ps->psEqualizer))
            TovixAlgCoreCommonEqualizerPeakProcess(ps->psEqualizer, ppfLspOut);
        // 4.
        if (TovixSpeechenhPartRuns(ps->psLimiter))
            TovixAlgCoreCommonLimiterHybridProcess(ps->psLimiter, ppfLspOut);
    }
}

int TovixAlgCoreSpeechenhPasPostprocReset(tTovixAlgCoreSpeechenhPasPostproc* ps)
{
    // Children are reset one by one, and the first error is returned at once, leaving those after
    // it as they were.
    int iResult = 0;
    if (ps->psSynFBLspOut != nullptr && (iResult = TovixAlgCoreCommonFilterbankSynthesisReset(ps->psSynFBLspOut)) != 0)
        return iResult;
    if (ps->psEqualizer != nullptr && (iResult = TovixAlgCoreCommonEqualizerPeakReset(ps->psEqualizer)) != 0)
        return iResult;
    if (ps->psFreqEq != nullptr && (iResult = TovixAlgCoreCommonFdEqualizerReset(ps->psFreqEq)) != 0)
        return iResult;
    if (ps->psLimiter != nullptr && (iResult = TovixAlgCoreCommonLimiterHybridReset(ps->psLimiter)) != 0)
        return iResult;
    return 0;
}

int TovixAlgCoreSpeechenhPasPostprocFree(tTovixAlgCoreSpeechenhPasPostproc* ps)
{
    if (ps == nullptr)
        return 0;
    // The children are released in sequence while iResult is 0; an error keeps the remaining child
    // calls from running.
    int iResult = 0;
    if (ps->psLimiter != nullptr)
        iResult = TovixAlgCoreCommonLimiterHybridFree(ps->psLimiter);
    if (iResult == 0 && ps->psEqualizer != nullptr)
        iResult = TovixAlgCoreCommonEqualizerPeakFree(ps->psEqualizer);
    if (iResult == 0 && ps->psFreqEq != nullptr)
        iResult = TovixAlgCoreCommonFdEqualizerFree(ps->psFreqEq);
    if (iResult == 0 && ps->psSynFBLspOut != nullptr)
        iResult = TovixAlgCoreCommonFilterbankSynthesisFree(ps->psSynFBLspOut);
    // Runs even after a child has reported an error, so ps must not be used again whatever is
    // returned. The child's error takes precedence over the result of this call.
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    return iResult != 0 ? iResult : iDeinit;
}
