/*
 * Turns one frame of ENG and MNG rows into a cleaned block by running up to three optional stages
 * over a stacked copy: offset removal, low-pass, then notch. Init reads the switches and values
 * from the nerve analysis ini file, creates the stages that are switched on and then allocates the
 * arrays between them. Process walks those arrays in stage order and copies where a stage is off
 * or paused. An enabled switch and its child pointer belong together, since Process follows the
 * pointer on the strength of the switch. Free is also the way out of a failed Init.
 */
#include "core/medsigpro/neuro/nerve_analysis_preprocessing.h"

#include <cmath>

#include "core/medsigpro/neuro/nerve_analysis_ini.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreNeuroNerveAnalysisPreprocessing tPrepro;

// The section count and cutoff are checked by the low-pass cascade itself
// (it reads the same keys); the notch values are checked here, an
// out-of-range value keeps its default with the reader's message.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPrepro, bActive, "Prepro.bActive").byDefault(0),
    TOVIX_PARAM(tPrepro, bDetrendEnabled, "bDetrendEnabled").byDefault(0),
    TOVIX_PARAM(tPrepro, bLowpassEnabled, "bLowpassEnabled").byDefault(0),
    TOVIX_PARAM(tPrepro, iNumBiquadsLowpass, "Prepro.NumBiquads").byDefault(1).range(0, 16).ownerChecks(),
    TOVIX_PARAM(tPrepro, fCutoffLowpass, "Prepro.Cutoff")
        .byDefault(50.0)
        .range(0.0, 0.48)
        .rangeInFs()
        .ownerChecks()
        .unit("Hz"),
    TOVIX_PARAM(tPrepro, bNotchEnabled, "bNotchEnabled").byDefault(0),
    TOVIX_PARAM(tPrepro, fWidthNotch, "fWidthNotch").byDefault(2.5).range(1e-6, 0.45).rangeInFs().unit("Hz"),
    TOVIX_PARAM(tPrepro, fDamplingNotch, "fDamplingNotch").byDefault(0.05).range(1e-6, 1000.0),
    TOVIX_PARAM(tPrepro, fCenterNotch, "fCenterNotch").byDefault(50.0).range(1e-6, 0.49).rangeInFs().unit("Hz"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Nerve pre-processing settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// At least one row is made even for zero channels, so the row views set at the end of Init have an
// array to point into. The sizes are read from ps, so iNumChannels and iFrameshift must be final
// before the arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPrepro, ppfMedIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPrepro, ppfMedDetrendToLowpass, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPrepro, ppfMedLowpassToNotch, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPrepro, "Prepro.", "Preprocessing", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

const double kPi = 3.14159265358979323846;

// The notch cascade: one custom section, overwritten with the peak design.
tTovixAlgCoreCommonBiquad* createNotch(tPrepro* ps, const tTovixAlgCoreConfig* psList, const char* pcNodeKey)
{
    char pcPrefix[256];
    // The suffix gives the notch its own key space; with the bare node key it would read the
    // section count and cutoff meant for the low-pass.
    TovixAlgCoreFormatString(pcPrefix, sizeof(pcPrefix), "%s%s", pcNodeKey, kTovixNerveAnalysisNotchKeySuffix);
    tTovixAlgCoreCommonBiquad* psNotch = TovixAlgCoreCommonBiquadInit(
        ps->psMemManagement, ps->psProfiler, psList, pcPrefix, ps->iFrameshift, ps->fSampleRate, ps->iNumChannels,
        ps->iNumBiquadsNotch, TOVIX_BIQUAD_CUSTOM, ps->fCenterNotch, ps->fCenterNotch);
    if (psNotch == nullptr)
        return nullptr;
    double pdCoeffs[5];
    TovixAlgCoreNeuroNerveNotchDesign(ps->fSampleRate, ps->fCenterNotch, ps->fWidthNotch, ps->fDamplingNotch,
                                      pdCoeffs);
    // The design is worked out in double and narrowed only here, because a narrow notch puts poles
    // and zeros close together and early rounding would shift them.
    TovixAlgCoreCommonBiquadSetCoefficients(psNotch, 0, T_FLOAT(pdCoeffs[0]), T_FLOAT(pdCoeffs[1]),
                                            T_FLOAT(pdCoeffs[2]), T_FLOAT(pdCoeffs[3]), T_FLOAT(pdCoeffs[4]));
    TovixAlgCoreCommonBiquadCommit(psNotch);
    return psNotch;
}

}  // namespace

// Builds the section from an all-pass coefficient a, which sets the width, and d, which sets the
// centre. Example with 1000 Hz, centre 50, width 2.5 and gain 0.05: t = 0.00785, a = -0.728, d =
// -0.951, h = -0.475, giving b0 = 0.871, b1 = a1 = -1.644, b2 = 0.857 and a2 = 0.728. Both
// coefficient sums are then 0.085, so the gain at 0 Hz is 1.
void TovixAlgCoreNeuroNerveNotchDesign(double dSampleRate, double dCenter, double dWidth, double dGain,
                                       double pdCoeffs[5])
{
    // The width must stay below half the sample rate, where the tangent grows without bound and
    // then changes sign; the settings cap it at 0.45 of the rate.
    const double t = std::tan(kPi * dWidth / dSampleRate);
    // A cut scales the width term by its gain and a boost leaves it at 1. A gain of 0 is kept out
    // by the lower limit in the settings, so k stays positive.
    const double k = dGain > 1.0 ? 1.0 : dGain;
    // With t and k both positive, a lies strictly between -1 and 1, which keeps the poles inside
    // the unit circle.
    const double a = (t - k) / (t + k);
    const double d = -std::cos(2.0 * kPi * dCenter / dSampleRate);
    const double h = (dGain - 1.0) / 2.0;
    // The term with h enters b0 and b2 with opposite signs, so it cancels at 0 Hz and at half the
    // sample rate and the gain there is 1 for every V.
    pdCoeffs[0] = 1.0 + (1.0 + a) * h;
    pdCoeffs[1] = d * (1.0 - a);
    pdCoeffs[2] = -a - (1.0 + a) * h;
    pdCoeffs[3] = d * (1.0 - a);
    pdCoeffs[4] = -a;
}

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroNerveAnalysisPreprocessingGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisPreprocessingSettings()
{
    return &kSettingsTable;
}

tTovixAlgCoreNeuroNerveAnalysisPreprocessing* TovixAlgCoreNeuroNerveAnalysisPreprocessingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumEngChannels, T_INT iNumMngChannels)
{
    // The negated comparison also turns away a NaN sample rate, which a plain "<= 0" test would
    // let through.
    if (iFrameshift < 1 || iNumEngChannels < 0 || iNumMngChannels < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    TovixAlgCoreMessage("Initialization of the Nerve analysis preprocessing module...", TOVIX_MESSAGE_DEBUG);
    tPrepro* ps = TovixAlgCoreModuleCreate<tPrepro>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumEngChannels = iNumEngChannels;
    ps->iNumMngChannels = iNumMngChannels;
    ps->iNumChannels = iNumEngChannels + iNumMngChannels;
    // This count has no entry in the settings table, so it is set by hand and must be in place
    // before createNotch uses it.
    ps->iNumBiquadsNotch = 1;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    char pcNodeKey[256];
    TovixAlgCoreFormatString(pcNodeKey, sizeof(pcNodeKey), "%s", TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixNerveAnalysisIniFile);
    // Defaults come first and the file second, so a key that is absent from the file leaves its
    // default standing.
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);

    // From here on a failure is only recorded: later steps test iResult and are skipped, so the
    // settings list and the struct are released at one place below.
    int iResult = 0;
    if (ps->bDetrendEnabled)
    {
        ps->psOffsetRemoval = TovixAlgCoreCommonOffsetRemovalInit(ps->psMemManagement, ps->psProfiler, psList,
                                                                  iFrameshift, fSampleRate, ps->iNumChannels);
        if (ps->psOffsetRemoval == nullptr)
        {
            TovixAlgCoreMessage("Detrending (ME) inititialization failed!", TOVIX_MESSAGE_ERROR);
            ps->bDetrendEnabled = 0;
            iResult = -1;
        }
        else
        {
            TovixAlgCoreMessage("Detrending (ME) inititialization successful.", TOVIX_MESSAGE_DEBUG);
        }
    }
    if (iResult == 0 && ps->bLowpassEnabled)
    {
        ps->psLowpass = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psList, pcNodeKey,
                                                     iFrameshift, fSampleRate, ps->iNumChannels,
                                                     ps->iNumBiquadsLowpass, TOVIX_BIQUAD_LOWPASS,
                                                     ps->fCutoffLowpass, ps->fCutoffLowpass);
        if (ps->psLowpass == nullptr)
        {
            TovixAlgCoreMessage("Nerve preprocessing: low-pass initialization failed!", TOVIX_MESSAGE_ERROR);
            ps->bLowpassEnabled = 0;
            iResult = -1;
        }
    }
    if (iResult == 0 && ps->bNotchEnabled)
    {
        ps->psNotch = createNotch(ps, psList, pcNodeKey);
        if (ps->psNotch == nullptr)
        {
            TovixAlgCoreMessage("Nerve preprocessing: notch initialization failed!", TOVIX_MESSAGE_ERROR);
            ps->bNotchEnabled = 0;
            iResult = -1;
        }
    }
    // Allocation comes last, so a stage that could not be made costs no signal arrays.
    if (iResult == 0 && TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        iResult = -1;
    // The list is needed by the stage inits above and is released on the good and the failed path
    // alike.
    TovixAlgCoreConfigFree(psList);
    if (iResult != 0)
    {
        TovixAlgCoreNeuroNerveAnalysisPreprocessingFree(ps);
        return nullptr;
    }
    // The views share the rows of the stacked arrays and own nothing. With 2 ENG and 1 MNG
    // channels the ENG view starts at row 0 and the MNG view at row 2. They must not be freed on
    // their own.
    ps->ppfEngDetrendToLowpass = ps->ppfMedDetrendToLowpass;
    ps->ppfMngDetrendToLowpass = ps->ppfMedDetrendToLowpass + ps->iNumEngChannels;
    ps->ppfEngLowpassToNotch = ps->ppfMedLowpassToNotch;
    ps->ppfMngLowpassToNotch = ps->ppfMedLowpassToNotch + ps->iNumEngChannels;
    return ps;
}

void TovixAlgCoreNeuroNerveAnalysisPreprocessingProcess(tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps,
                                                        T_FLOAT** ppfEngIn, T_FLOAT** ppfMngIn, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    // With no channels the stages and the output stay untouched.
    if (C < 1)
        return;
    // Stacking the rows lets each stage handle all channels in one call. Since ppfOut is written
    // only by the last copy, the inputs have been read completely by then.
    TovixPalCopy2DFloat(ppfEngIn, ps->ppfMedIn, ps->iNumEngChannels, F);
    TovixPalCopy2DFloat(ppfMngIn, ps->ppfMedIn + ps->iNumEngChannels, ps->iNumMngChannels, F);
    // The switch is tested first because psOffsetRemoval is set only for an enabled stage. The
    // child's bActive is loaded anew each frame, so pausing it takes effect at the next call.
    if (ps->bDetrendEnabled && TovixAlgCoreFieldLoad(&ps->psOffsetRemoval->bActive))
        TovixAlgCoreCommonOffsetRemovalProcess(ps->psOffsetRemoval, ps->ppfMedIn, ps->ppfMedDetrendToLowpass);
    else
        TovixPalCopy2DFloat(ps->ppfMedIn, ps->ppfMedDetrendToLowpass, C, F);
    // Low-pass and notch work in place, so they get their own copy; ppfMedDetrendToLowpass keeps
    // the signal as it was before filtering.
    TovixPalCopy2DFloat(ps->ppfMedDetrendToLowpass, ps->ppfMedLowpassToNotch, C, F);
    if (ps->bLowpassEnabled && TovixAlgCoreFieldLoad(&ps->psLowpass->bActive))
        TovixAlgCoreCommonBiquadProcess(ps->psLowpass, ps->ppfMedLowpassToNotch);
    if (ps->bNotchEnabled && TovixAlgCoreFieldLoad(&ps->psNotch->bActive))
        TovixAlgCoreCommonBiquadProcess(ps->psNotch, ps->ppfMedLowpassToNotch);
    // Whichever stages ran, the finished signal is in this array, so the output needs no case
    // distinction.
    TovixPalCopy2DFloat(ps->ppfMedLowpassToNotch, ppfOut, C, F);
}

int TovixAlgCoreNeuroNerveAnalysisPreprocessingReset(tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps)
{
    // Reset goes by the switches and not by bActive, so a paused stage is cleared too and does not
    // resume with old filter state. An offset removal error ends the call before the filters are
    // reached.
    if (ps->bDetrendEnabled && ps->psOffsetRemoval != nullptr)
    {
        const int iResult = TovixAlgCoreCommonOffsetRemovalReset(ps->psOffsetRemoval);
        if (iResult != 0)
            return iResult;
    }
    if (ps->bLowpassEnabled && ps->psLowpass != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psLowpass);
    if (ps->bNotchEnabled && ps->psNotch != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psNotch);
    return 0;
}

int TovixAlgCoreNeuroNerveAnalysisPreprocessingFree(tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps)
{
    if (ps == nullptr)
        return 0;
    // The arrays go first, then the children, then the struct that holds their pointers.
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = TovixAlgCoreCommonOffsetRemovalFree(ps->psOffsetRemoval);
    // The pointer is cleared whatever the result was, so the child cannot be handed to its free
    // function twice.
    ps->psOffsetRemoval = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonBiquadFree(ps->psLowpass);
        ps->psLowpass = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonBiquadFree(ps->psNotch);
        ps->psNotch = nullptr;
    }
    // A child that failed to free leads to the abandon call instead of the normal destroy, and the
    // caller gets the child's error code.
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
