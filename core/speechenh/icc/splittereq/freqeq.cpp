/*
 * Multiplies each loudspeaker spectrum by fixed real gains and then delays its subbands, in place,
 * once per frame. Init reads the settings first, because they decide which of the two stages is
 * built; each stage then takes its values from its own parameter file. Process only looks at the
 * run switches and applies what init prepared, gains before delays. The delay stage is a child
 * object whose per-loudspeaker switch array is borrowed here, so Free lets go of both together.
 */
#include "core/speechenh/icc/splittereq/freqeq.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFreqeq tEq;

const char* const kMagFile = "parameters/frequency_domain_eq_mag.par";
const char* const kPhaseFile = "parameters/frequency_domain_eq_phase.par";

// Accepts a maximum delay above 0 and up to 1000 ms. A NaN fails both comparisons and is refused
// like 0 or 1000.5, while exactly 1000 passes.
bool checkMaxDelay(const tTovixAlgCoreParam* psParam, const char* pcFile, const char* pcKey, double dValue,
                   double dKeep)
{
    (void)psParam;
    (void)pcFile;
    if (dValue > 0.0 && dValue <= TOVIX_ICC_FREQEQ_MAX_DELAY_MS)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "Frequency EQ: %s = %g ms is out of range (0..%g], using %g ms.", pcKey, dValue,
                         TOVIX_ICC_FREQEQ_MAX_DELAY_MS, dKeep);
    return false;
}

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tEq, bEnabledMagnitudeEq, "EnabledMagnitudeEq")
        .written("Enabled MagnitudeEq")
        .column(25)
        .byDefault(1)
        .shape(),
    TOVIX_PARAM(tEq, bEnabledPhaseEq, "EnabledPhaseEq")
        .written("Enabled PhaseEq")
        .column(25)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tEq, bActive, "ActiveSplitterEqEqualizer")
        .written("Active SplitterEq Equalizer")
        .byDefault(1),
    TOVIX_PARAM(tEq, bActiveMagnitudeEq, "ActiveMagnitudeEq")
        .written("Active MagnitudeEq")
        .byDefault(1),
    TOVIX_PARAM(tEq, fPhaseEqMaxDelay, "PhaseEqMaxDelay")
        .byDefault(5)
        .unit("ms")
        .range(1e-3, TOVIX_ICC_FREQEQ_MAX_DELAY_MS)
        .ownerChecks(checkMaxDelay)
        .shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Frequency domain equalizer settings", kSettings);
const tTovixAlgCoreParam kSwitches[] = {
    TOVIX_PARAM_ARRAY(tEq, pbMagEqActive, "ActiveMagnitudeEqLoudspeaker%d", ps->iNumLoudspeakers)
        .written("Active MagnitudeEq Loudspeaker %d")
        .byDefault(1),
};
const tTovixAlgCoreParamTable kSwitchesTable = TOVIX_PARAM_TABLE("Frequency domain equalizer switches", kSwitches);
// The phase equaliser's switches, while it exists.
const tTovixAlgCoreParam kPhaseSwitches[] = {
    TOVIX_PARAM_ARRAY_MEMBER(tEq, psPhaseEq, bActive, "ActivePhaseEq", 1)
        .written("Active PhaseEq")
        .byDefault(1),
    TOVIX_PARAM_ARRAY(tEq, pbPhaseEqChannelActive, "ActivePhaseEqLoudspeaker%d", ps->iNumLoudspeakers)
        .written("Active PhaseEq Loudspeaker %d")
        .byDefault(1),
};
const tTovixAlgCoreParamTable kPhaseSwitchesTable =
    TOVIX_PARAM_TABLE("Phase equalizer switches", kPhaseSwitches);
// The tables are separate because they are applied at different times. The settings lie directly
// in the struct and come first; the two switch tables write through pbMagEqActive, psPhaseEq and
// pbPhaseEqChannelActive, which must be set by then.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kSwitchesTable, &kPhaseSwitchesTable};

// Both arrays belong to the magnitude stage, and init allocates them by name only when that stage
// is enabled. pbPhaseEqChannelActive is absent because its memory belongs to the phase equaliser.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tEq, pbMagEqActive, TovixAlgCoreAtLeastOne(ps->iNumLoudspeakers)),
    TOVIX_MODULE_ARRAY_MANAGED(tEq, ppfFreqResponse, TovixAlgCoreAtLeastOne(ps->iNumLoudspeakers),
                               TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tEq, "Freqeq", "Frequency domain equalizer", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Common exit for a failed init: releases the parameter file, if one is loaded, and the partly
// built module, then gives the null that init returns.
tEq* fail(tEq* ps, tTovixAlgCoreConfig* psFile)
{
    TovixAlgCoreConfigFree(psFile);
    TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(ps);
    return nullptr;
}

// Value of "Loudspeaker<i>Subband<k>" from a parameter file: true with a
// finite number in *pd; false when the key is absent or the value is refused
// (with its warning).
bool readParValue(const tTovixAlgCoreConfig* psFile, const char* pcFileName, int i, int k, double* pd,
                  const char* pcUnit, double dDefault)
{
    char pcKey[64];
    TovixAlgCoreFormatString(pcKey, sizeof pcKey, "Loudspeaker%dSubband%d", i, k);
    char pcText[TOVIX_CONFIG_TEXT_SIZE];
    if (TovixAlgCoreConfigGetString("", pcKey, pcText, psFile) != 0)
        return false;
    // Parsed here, so that text that is no number is refused like inf.
    double d = 0.0;
    if (TovixAlgCoreParseFloat(pcText, &d) != 0 || !std::isfinite(d))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Frequency EQ parameter file '%s': %s is not a finite number, using %g%s.", pcFileName,
                             pcKey, dDefault, pcUnit);
        return false;
    }
    *pd = d;
    return true;
}

void readGains(tEq* ps, const tTovixAlgCoreConfig* psFile)
{
    // With the 40 dB limit dMax is 10^(40/20) = 100 and dMin is 0.01. A file value of 250 becomes
    // 100, -0.001 becomes -0.01, and 0 is kept because the lower limit applies only to magnitudes
    // above 0.
    const double dMax = std::pow(10.0, TOVIX_ICC_FREQEQ_MAX_GAIN_DB / 20.0);
    const double dMin = 1.0 / dMax;
    for (int i = 0; i < ps->iNumLoudspeakers; ++i)
    {
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            // Unity is stored before the file is consulted, so the continue below leaves the
            // subband unchanged.
            ps->ppfFreqResponse[i][k] = 1.0f;
            double d = 1.0;
            if (psFile == nullptr || !readParValue(psFile, "frequency_domain_eq_mag.par", i, k, &d, "", 1.0))
                continue;
            const double dAbs = std::fabs(d);
            double dUsed = d;
            if (dAbs > dMax)
                dUsed = d > 0.0 ? dMax : -dMax;
            else if (dAbs > 0.0 && dAbs < dMin)
                dUsed = d > 0.0 ? dMin : -dMin;
            if (dUsed != d)
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Frequency EQ parameter file 'frequency_domain_eq_mag.par': "
                                     "Loudspeaker%dSubband%d = %g is beyond +-%g dB, using %g.",
                                     i, k, d, TOVIX_ICC_FREQEQ_MAX_GAIN_DB, dUsed);
            ps->ppfFreqResponse[i][k] = static_cast<T_FLOAT>(dUsed);
        }
    }
}

void readDelays(tEq* ps, const tTovixAlgCoreConfig* psFile)
{
    // Widening the float maximum to double is exact, so a delay limited to dMax converts back to
    // precisely the maximum the phase equaliser was built with. With the default of 5 ms, a file
    // value of 7.5 becomes 5 and -1 becomes 0.
    const double dMax = ps->fPhaseEqMaxDelay;
    for (int i = 0; i < ps->iNumLoudspeakers; ++i)
    {
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            double d = 0.0;
            if (psFile == nullptr || !readParValue(psFile, "frequency_domain_eq_phase.par", i, k, &d, " ms", 0.0))
                d = 0.0;
            if (d > dMax)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Phase equalizer delay for loudspeaker %d, subband %d too large. Reset to "
                                     "maximum delay.",
                                     i, k);
                d = dMax;
            }
            else if (d < 0.0)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Phase equalizer delay for loudspeaker %d, subband %d is negative. Set to 0 ms.",
                                     i, k);
                d = 0.0;
            }
            // The split of a delay within 0 .. max always fits the ring.
            TovixAlgCoreCommonFreqdelaySetDelay(ps->psPhaseEq, i, k, static_cast<T_FLOAT>(d));
        }
    }
}
}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFreqeqGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* TovixAlgCoreSpeechenhIccSplitterEqFreqeqInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumLoudspeakers,
    T_INT iNumSubbands, T_INT iFftOrder)
{
    TovixAlgCoreMessage("Initialization of the ICC frequency domain equalizer module...", TOVIX_MESSAGE_DEBUG);
    // Zero loudspeakers or subbands are accepted and leave the loops empty. The negated comparison
    // also refuses a NaN sample rate, which a plain <= 0 test would let pass.
    if (iNumLoudspeakers < 0 || iNumSubbands < 0 || iFrameshift < 1 || !(fSampleRate > 0.0f) || iFftOrder < 1)
        return nullptr;
    tEq* ps = TovixAlgCoreModuleCreate<tEq>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // The counts must be stored before an array is allocated or a switch table applied, since
    // those sizes are expressions on these fields.
    ps->iNumLoudspeakers = iNumLoudspeakers;
    ps->iNumSubbands = iNumSubbands;
    ps->iFftOrder = iFftOrder;
    // Defaults go in before the configuration is read. Both enable flags and fPhaseEqMaxDelay must
    // be final after these two calls, as the stages below are built from them.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);

    if (ps->bEnabledMagnitudeEq)
    {
        if (TovixAlgCoreModuleAllocArray(&kType, ps, "pbMagEqActive") != 0 ||
            TovixAlgCoreModuleAllocArray(&kType, ps, "ppfFreqResponse") != 0)
            return fail(ps, nullptr);
        tTovixAlgCoreConfig* psFile = TovixAlgCoreConfigLoad(kMagFile);
        if (psFile == nullptr)
            TovixAlgCoreMessage("Frequency EQ parameter file 'frequency_domain_eq_mag.par' could not be opened. Use "
                                "default settings.",
                                TOVIX_MESSAGE_WARNING);
        readGains(ps, psFile);
        TovixAlgCoreConfigFree(psFile);
    }
    if (ps->bEnabledPhaseEq)
    {
        tTovixAlgCoreConfig* psFile = TovixAlgCoreConfigLoad(kPhaseFile);
        if (psFile == nullptr)
            TovixAlgCoreMessage("Frequency EQ parameter file 'frequency_domain_eq_phase.par' could not be opened. "
                                "Use default settings.",
                                TOVIX_MESSAGE_WARNING);
        ps->psPhaseEq = TovixAlgCoreCommonFreqdelayInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                        iNumSubbands, fSampleRate, iFftOrder, iNumLoudspeakers,
                                                        ps->fPhaseEqMaxDelay);
        if (ps->psPhaseEq == nullptr)
            return fail(ps, psFile);
        // A borrowed pointer, not a copy: a switch written through it is the phase equaliser's
        // own. It has to be set before the table below uses it and must not be freed separately.
        ps->pbPhaseEqChannelActive = ps->psPhaseEq->pbChannelActive;
        TovixAlgCoreParamTableSetDefaults(&kPhaseSwitchesTable, ps);
        TovixAlgCoreParamTableRead(&kPhaseSwitchesTable, ps, "", psConfig, iFrameshift, fSampleRate);
        readDelays(ps, psFile);
        TovixAlgCoreConfigFree(psFile);
    }
    if (ps->bEnabledMagnitudeEq)
    {
        TovixAlgCoreParamTableSetDefaults(&kSwitchesTable, ps);
        TovixAlgCoreParamTableRead(&kSwitchesTable, ps, "", psConfig, iFrameshift, fSampleRate);
    }
    return ps;
}

// The switches are loaded through the shared-field helper because another thread may change them
// while a frame runs. A loudspeaker whose magnitude switch is off passes the gain stage unchanged.
void TovixAlgCoreSpeechenhIccSplitterEqFreqeqProcess(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps,
                                                     tTovixAlgCoreComplex** ppcSpectra)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->bEnabledMagnitudeEq && TovixAlgCoreFieldLoad(&ps->bActiveMagnitudeEq) != 0)
    {
        for (T_INT i = 0; i < ps->iNumLoudspeakers; ++i)
            if (TovixAlgCoreFieldLoad(&ps->pbMagEqActive[i]) != 0)
                TovixPalMult1DComplexWith1DFloat(ps->ppfFreqResponse[i], ppcSpectra[i], ps->iNumSubbands);
    }
    // The enable flag is tested first and guards the pointer: init fails when an enabled phase
    // equaliser cannot be built. Input and output are the same spectra, so it delays the already
    // weighted values.
    if (ps->bEnabledPhaseEq && TovixAlgCoreFieldLoad(&ps->psPhaseEq->bActive) != 0)
        TovixAlgCoreCommonFreqdelayProcess(ps->psPhaseEq, ppcSpectra, ppcSpectra);
}

// Only the phase equaliser is reset; the magnitude stage carries nothing from one frame to the
// next, and its gains and switches stay.
int TovixAlgCoreSpeechenhIccSplitterEqFreqeqReset(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps)
{
    if (ps->bEnabledPhaseEq && ps->psPhaseEq != nullptr)
        return TovixAlgCoreCommonFreqdelayReset(ps->psPhaseEq);
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps)
{
    if (ps == nullptr)
        return 0;
    // Null after an init that failed early or without the phase stage. The child goes before the
    // module that supplied its memory manager, and the borrowed switch pointer is cleared with it.
    if (ps->psPhaseEq != nullptr)
    {
        TovixAlgCoreCommonFreqdelayFree(ps->psPhaseEq);
        ps->psPhaseEq = nullptr;
        ps->pbPhaseEqChannelActive = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
