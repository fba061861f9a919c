/*
 * Turns raw EMG rows into envelopes, frame by frame, and manages the two filter cascades this
 * takes. Process high-passes the input rows in place, writes their absolute values to the output
 * rows and low-passes those in place, keeping a copy of the frame before and after. Init builds
 * the cascades and calls ApplySettings for the first design; later setting changes reach a cascade
 * only through another ApplySettings call. The applied copies of section count and cutoff link the
 * two, since a cascade is redesigned only when a setting differs from its copy.
 */
#include "core/medsigpro/neuro/tremor_analysis_emgpreprocessing.h"

#include <cmath>

#include "core/medsigpro/medsigpro_child.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing tEmg;

const int kMaxSections = 16;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tEmg, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tEmg, bRectificationEnabled, "bRectificationEnabled").byDefault(1),
    TOVIX_PARAM(tEmg, bHighpassBiquadsEnabled, "bHighpassBiquadsEnabled").byDefault(1),
    TOVIX_PARAM(tEmg, bLowpassBiquadsEnabled, "bLowpassBiquadsEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("EMG pre-processing switches", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The dimensions are expressions on ps, so iNumChannels has to be stored before init allocates
// these arrays.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tEmg, ppfEmgInput, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tEmg, ppfEmgOutput, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tEmg, "EMGpre", "EMG preprocessing", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The cutoff must lie strictly between zero and half the sample rate: at 1000 Hz, 499 Hz passes
// and 500 Hz is refused. A NaN fails the comparisons.
bool cutoffUsable(T_FLOAT fCutoff, T_FLOAT fSampleRate)
{
    return fCutoff > 0.0f && fCutoff < 0.5f * fSampleRate && std::isfinite(fCutoff);
}

// One cascade: new section count when it changed, then the design.  0, or 1
// when refused (the cascade keeps what it had).
int applyCascade(tTovixAlgCoreCommonBiquad* psCascade, T_INT iSections, T_INT* piApplied, T_FLOAT fCutoff,
                 T_FLOAT* pfApplied, T_FLOAT fSampleRate, bool bHighpass)
{
    // An absent cascade counts as success, since there is nothing to design. Exact float
    // comparison is right here because the applied value is a plain copy of the setting, not a
    // computed result.
    if (psCascade == nullptr || (iSections == *piApplied && fCutoff == *pfApplied))
        return 0;
    if (iSections < 0 || iSections > kMaxSections || !cutoffUsable(fCutoff, fSampleRate))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "EMG preprocessing: %s of %d sections at %g Hz cannot be designed for %g Hz; the "
                             "cascade keeps its design.",
                             bHighpass ? "high-pass" : "low-pass", iSections, static_cast<double>(fCutoff),
                             static_cast<double>(fSampleRate));
        return 1;
    }
    // The applied copies change only after a successful design. After a failure they still differ
    // from the settings, so the next ApplySettings call tries again.
    if (TovixAlgCoreCommonBiquadDesignSections(psCascade, iSections,
                                              bHighpass ? TOVIX_BIQUAD_HIGHPASS : TOVIX_BIQUAD_LOWPASS, fCutoff,
                                              fSampleRate) != 0)
        return 1;
    *piApplied = iSections;
    *pfApplied = fCutoff;
    return 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingSettings()
{
    return &kSettingsTable;
}

tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels)
{
    if (iFrameshift < 1 || iNumChannels < 0 || iNumChannels > kTovixTremorMaxChannels || !(fSampleRate > 0.0f))
        return nullptr;
    TovixAlgCoreMessage(kTovixTremorAnalysisInitMessage, TOVIX_MESSAGE_DEBUG);
    tEmg* ps = TovixAlgCoreModuleCreate<tEmg>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // These four settings are not in the parameter table, so they are assigned here, before the
    // cascades that take them as arguments are made.
    ps->iNumLowpassBiquads = 2;
    ps->iNumHighpassBiquads = 2;
    ps->fLowpassCutoff = 30.0f;
    ps->fHighpassCutoff = 50.0f;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixTremorAnalysisIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);

    // From here on a failure is carried in iResult rather than returned at once, so that the
    // configuration list, which both cascade inits still need, is released in one place.
    int iResult = TovixAlgCoreModuleAllocArrays(&kType, ps);
    // A cascade that cannot be made is absent and its stage skipped.
    if (iResult == 0 && ps->bLowpassBiquadsEnabled)
        ps->psLowpassBiquad = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psList, "",
                                                           iFrameshift, fSampleRate, iNumChannels,
                                                           ps->iNumLowpassBiquads, TOVIX_BIQUAD_LOWPASS,
                                                           ps->fLowpassCutoff, ps->fLowpassCutoff);
    // The switch decides at init whether the cascade exists at all. Turning it on later has no
    // effect on a module that was made without the cascade.
    if (iResult == 0 && ps->bHighpassBiquadsEnabled)
        ps->psHighpassBiquad = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psList, "",
                                                            iFrameshift, fSampleRate, iNumChannels,
                                                            ps->iNumHighpassBiquads, TOVIX_BIQUAD_HIGHPASS,
                                                            ps->fHighpassCutoff, ps->fHighpassCutoff);
    TovixAlgCoreConfigFree(psList);
    // Only the array allocation can set iResult, and both cascade inits are skipped in that case,
    // so no cascade exists when the module is freed here.
    if (iResult != 0)
    {
        TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(ps);
        return nullptr;
    }
    // The first design happens here, on the init thread, not in a frame.
    TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingApplySettings(ps);
    // A refused design does not fail the init. At a sample rate of 80 Hz, for example, the limit
    // is 40 Hz: an existing low-pass is designed for 30 Hz, while an existing high-pass at 50 Hz
    // is refused with a warning.
    return ps;
}

int TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingApplySettings(tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps)
{
    if (ps == nullptr)
        return 1;
    int iRefused = applyCascade(ps->psLowpassBiquad, ps->iNumLowpassBiquads, &ps->iNumLowpassBiquadsApplied,
                                ps->fLowpassCutoff, &ps->fLowpassCutoffApplied, ps->fSampleRate, false);
    // The results are combined with |= so that the high-pass is still brought up to date when the
    // low-pass was refused.
    iRefused |= applyCascade(ps->psHighpassBiquad, ps->iNumHighpassBiquads, &ps->iNumHighpassBiquadsApplied,
                             ps->fHighpassCutoff, &ps->fHighpassCutoffApplied, ps->fSampleRate, true);
    return iRefused;
}

void TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingProcess(tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps,
                                                            T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    if (C < 1)
        return;
    // The copy has to come first, because the high-pass below overwrites ppfIn and the unfiltered
    // frame would be lost.
    TovixPalCopy2DFloat(ppfIn, ps->ppfEmgInput, C, F);
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Both conditions are needed: the switch can be turned on while the module runs, but the
    // cascade may never have been made.
    if (TovixAlgCoreFieldLoad(&ps->bHighpassBiquadsEnabled) && ps->psHighpassBiquad != nullptr)
        TovixAlgCoreCommonBiquadProcess(ps->psHighpassBiquad, ppfIn);
    // Rectifying turns samples such as 0.2 and -0.3 into 0.2 and 0.3. Without it the low-pass
    // would average a signal that swings around zero, and little would remain of what the
    // high-pass let through.
    if (TovixAlgCoreFieldLoad(&ps->bRectificationEnabled))
    {
        for (int c = 0; c < C; ++c)
            for (int n = 0; n < F; ++n)
                ppfOut[c][n] = std::fabs(ppfIn[c][n]);
    }
    else
    {
        // With the rectifier off the rows are still copied, because the low-pass and the output
        // copy below work on ppfOut.
        TovixPalCopy2DFloat(ppfIn, ppfOut, C, F);
    }
    if (TovixAlgCoreFieldLoad(&ps->bLowpassBiquadsEnabled) && ps->psLowpassBiquad != nullptr)
        TovixAlgCoreCommonBiquadProcess(ps->psLowpassBiquad, ppfOut);
    TovixPalCopy2DFloat(ppfOut, ps->ppfEmgOutput, C, F);
}

int TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingReset(tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps)
{
    // Only cascades that are switched on are reset; one that is switched off is passed over.
    if (ps->bLowpassBiquadsEnabled && ps->psLowpassBiquad != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psLowpassBiquad);
    if (ps->bHighpassBiquadsEnabled && ps->psHighpassBiquad != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psHighpassBiquad);
    return 0;
}

int TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps)
{
    if (ps == nullptr)
        return 0;
    // The module itself goes last, since its arrays and cascades are reached through its fields.
    // Both cascade calls share iResult, which is handed to the final step so that the outcome of
    // the whole release is returned.
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psLowpassBiquad, TovixAlgCoreCommonBiquadFree);
    TovixMedsigproFreeChild(&iResult, &ps->psHighpassBiquad, TovixAlgCoreCommonBiquadFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
