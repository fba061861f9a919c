/*
 * Equalises subband spectra in place: a magnitude stage multiplies a channel's row by real gains,
 * then a phase stage passes the rows through a frequency-domain delay. Init works in a fixed
 * order, since the settings decide which arrays exist, the curve files replace the channel
 * defaults, and the channel switches need the arrays they are written to. Processing then reads
 * the curves and loads the switches per call. Entry 0 of the line table is the same object as
 * psPhaseEq, so reset and free reach it through psPhaseEq and start the table at entry 1.
 */
#include "core/common/fd_equalizer.h"

#include <cmath>
#include <cstring>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonFdEqualizer tEq;

// Longest equaliser name: the file names must fit the reader's 255 characters.
const int kMaxNameLength = 128;
// Largest magnitude a channel default or a file value may have (linear,
// +120 dB): larger gains would overflow float spectra.
const double kMaxMagnitude = 1e6;
// Longest delay a default or the phase equaliser's maximum may ask for (ms).
const double kMaxDelayMs = 1000.0;

// Keys under the equaliser name ("%p"), without a module prefix.  The two
// enable flags decide which arrays exist.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tEq, bEnabledMagnitudeEq, "b%pEnabledMagnitudeEq").byDefault(1).shape(),
    TOVIX_PARAM(tEq, bEnabledPhaseEq, "b%pEnabledPhaseEq").byDefault(0).shape(),
    TOVIX_PARAM(tEq, bActiveMagnitudeEq, "b%pActiveMagnitudeEq").byDefault(1),
    TOVIX_PARAM(tEq, bActivePhaseEq, "b%pActivePhaseEq").byDefault(0),
    TOVIX_PARAM(tEq, fPhaseEqMaxDelay, "%pPhaseEqMaxDelay").byDefault(5.0).range(0.0, kMaxDelayMs).clamp().unit("ms"),
    TOVIX_PARAM_ARRAY(tEq, pfDefaultValue, "%ppfMagDefaultValueCh%d", ps->iNumChannels)
        .byDefault(1.0)
        .range(0.0, kMaxMagnitude),
    TOVIX_PARAM_ARRAY(tEq, pfDelayDefaultValue, "%ppfDelayDefaultValueCh%d", ps->iNumChannels)
        .byDefault(0.0)
        .range(0.0, kMaxDelayMs)
        .unit("ms"),
};
// These switches have a table of their own because their storage appears late: pbMagEqActive is
// allocated after the enable flag is known, and pbPhaseEqActive points into the delay object. Init
// reads this table last. For a name "Mic" and channel 1 the first key is "bActiveMagnitudeEqMic1".
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tEq, pbMagEqActive, "bActiveMagnitudeEq%p%d", ps->iNumChannels).byDefault(1),
    TOVIX_PARAM_ARRAY(tEq, pbPhaseEqActive, "bActivePhaseEq%p%d", ps->iNumChannels).byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Frequency domain equalizer settings", kSettings);
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("Frequency domain equalizer channels", kChannels);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable};

// The magnitude arrays exist only with magnitude equalisation.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tEq, pfDefaultValue, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tEq, pfDelayDefaultValue, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY_MANAGED(tEq, pbMagEqActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY_MANAGED(tEq, ppfFreqResponse, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                               TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tEq, ppsPhaseLines, TovixAlgCoreAtLeastOne(ps->iNumPhaseLines)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tEq, "Fdequalizer", "Frequency domain equalizer", TOVIX_MODULE_PROFILER_NONE, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// A name that may become part of a file name: letters, digits, '_' and '-'.
bool plainWord(const char* pcName)
{
    // With the longest permitted name the phase file's path is 11 + 128 + 21 + 5 + 4 = 169
    // characters, below the reader's 255.
    const size_t n = std::strlen(pcName);
    if (n == 0 || n > static_cast<size_t>(kMaxNameLength))
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        const char c = pcName[i];
        // Spelled-out ranges keep the result independent of the locale. Dots and slashes are
        // refused, so a name cannot lead out of the "parameters" folder.
        const bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '-';
        if (!bOk)
            return false;
    }
    return true;
}

// Loads "parameters/<name>_frequency_domain_eq_<kind>.par", or warns and
// gives null (also for a name that is not a plain word: nothing is opened).
tTovixAlgCoreConfig* loadParameterFile(const char* pcName, const char* pcKind, bool bNameUsable)
{
    // The path is formatted even when the name is not usable, because the warning below prints it.
    char pcFile[TOVIX_CONFIG_TEXT_SIZE];
    TovixAlgCoreFormatString(pcFile, sizeof(pcFile), "parameters/%s_frequency_domain_eq_%s.par", pcName, pcKind);
    tTovixAlgCoreConfig* psFile = bNameUsable ? TovixAlgCoreConfigLoad(pcFile) : nullptr;
    if (psFile == nullptr)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Could not open '%s', using default values for frequency domain equalizer", pcFile);
    return psFile;
}

// Value of "<name><channel>Subband<subband>" from a parameter file, when
// present.
bool fileValue(const tTovixAlgCoreConfig* psFile, const char* pcName, int iChannel, int iSubband, T_FLOAT* pfValue)
{
    // On false from here pfValue is untouched, so a caller that stored the channel default in it
    // beforehand simply keeps that default.
    if (psFile == nullptr)
        return false;
    char pcKey[TOVIX_CONFIG_TEXT_SIZE];
    // Name "Mic", channel 0 and subband 12 give the key "Mic0Subband12". When formatting reports a
    // failure the lookup is given up and the subband counts as not present.
    if (TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "%s%dSubband%d", pcName, iChannel, iSubband) != 0)
        return false;
    return TovixAlgCoreConfigGetFloat("", pcKey, pfValue, psFile) == 0;
}

void reportInvalidValues(const tTovixAlgCoreConfig* psFile, int iInvalid, const char* pcWhat)
{
    // This return also covers a missing file: without one fileValue gives false, the count stays 0
    // and psFile is not used below.
    if (iInvalid == 0)
        return;
    char pcFile[TOVIX_CONFIG_TEXT_SIZE];
    if (TovixAlgCoreConfigGetString("", "FileName", pcFile, psFile) != 0)
        pcFile[0] = '\0';
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "'%s': %d values are not valid %s; the channel defaults are used for them.",
                         pcFile, iInvalid, pcWhat);
}

// The magnitude responses: the channel default, replaced by the file's value.
void readMagnitudes(tEq* ps, const tTovixAlgCoreConfig* psFile)
{
    int iInvalid = 0;
    for (int c = 0; c < ps->iNumChannels; ++c)
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            T_FLOAT f = ps->pfDefaultValue[c];
            // The range test is negated on purpose: a NaN fails both comparisons and is therefore
            // counted as invalid, which a test for "below 0 or above the limit" would miss. Zero
            // is valid and mutes the subband.
            if (fileValue(psFile, ps->pcName, c, k, &f) && !(f >= 0.0f && f <= kMaxMagnitude))
            {
                ++iInvalid;
                // The lookup has already overwritten f, so the default has to be loaded again.
                // With a default of 1.0, a file value of -0.5 ends up as 1.0.
                f = ps->pfDefaultValue[c];
            }
            ps->ppfFreqResponse[c][k] = f;
        }
    reportInvalidValues(psFile, iInvalid, "magnitudes (negative, not finite or above 1e+06)");
}

// The delays of the phase equaliser: the channel default, replaced by the
// file's value, limited to the maximum.
void setDelays(tEq* ps, const tTovixAlgCoreConfig* psFile)
{
    int iInvalid = 0;
    const T_FLOAT fMax = ps->fPhaseEqMaxDelay;
    for (int c = 0; c < ps->iNumChannels; ++c)
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            T_FLOAT f = ps->pfDelayDefaultValue[c];
            // An infinite delay is rejected here and falls back to the default; without isfinite
            // it would pass as a large value and be cut to the maximum below.
            if (fileValue(psFile, ps->pcName, c, k, &f) && !(std::isfinite(f) && f >= 0.0f))
            {
                ++iInvalid;
                f = ps->pfDelayDefaultValue[c];
            }
            // The limit applies to defaults too. With a maximum of 5 ms a file value of 7.5
            // becomes 5, and a channel default of 8 gives this warning for each subband that uses
            // it.
            if (f > fMax)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Phase equalizer delay for %s %d, subband %d too large. Reset to maximum delay.",
                                     ps->pcName, c, k);
                f = fMax;
            }
            // The maximum itself lies within the ring, so this cannot fail.
            TovixAlgCoreCommonFreqdelaySetDelay(ps->psPhaseEq, c, k, f);
        }
    reportInvalidValues(psFile, iInvalid, "delays (negative or not finite)");
}

// Frees the delay lines after the first and leaves one line.
void freeExtraLines(tEq* ps)
{
    // Nothing to do when the table already exists with a single line. A missing table does not
    // return here, so the code below can build it again.
    if (ps->iNumPhaseLines <= 1 && ps->ppsPhaseLines != nullptr)
        return;
    // The loop starts at 1 because entry 0 belongs to psPhaseEq and must survive. The null test
    // matters after a failed allocation in SetLines, where the count is already raised.
    for (int l = 1; ps->ppsPhaseLines != nullptr && l < ps->iNumPhaseLines; ++l)
    {
        TovixAlgCoreCommonFreqdelayFree(ps->ppsPhaseLines[l]);  // null accepted
        ps->ppsPhaseLines[l] = nullptr;
    }
    // The table's size in kArrays is computed from iNumPhaseLines, so the table is freed while the
    // old count still stands, and the count drops to 1 before the new allocation.
    TovixAlgCoreModuleFreeArray(&kType, ps, "ppsPhaseLines");
    ps->iNumPhaseLines = 1;
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppsPhaseLines") == 0)
        ps->ppsPhaseLines[0] = ps->psPhaseEq;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFdEqualizerGetType()
{
    return &kType;
}

tTovixAlgCoreCommonFdEqualizer* TovixAlgCoreCommonFdEqualizerInit(const tTovixAlgCoreConfig* psConfig,
                                                                  tTovixAlgCoreMemManagement* psMemParent,
                                                                  T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                  T_INT iNumChannels, T_INT iNumSubbands,
                                                                  T_INT iFftSize, const char* pcName)
{
    TovixAlgCoreMessage("Initialization of the frequency domain equalizer module...", TOVIX_MESSAGE_DEBUG);
    if (pcName == nullptr)
        pcName = "";
    // Zero channels or subbands are accepted, and the arrays then still get one element. The
    // sample rate test is written as a negation so that NaN is refused as well.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 0 || iNumSubbands < 0 || iFftSize < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Frequency domain equalizer %s: invalid sizes (frameshift %d, %g Hz, %d channels, "
                             "%d subbands, FFT size %d).",
                             pcName, int(iFrameshift), double(fSampleRate), int(iNumChannels), int(iNumSubbands),
                             int(iFftSize));
        return nullptr;
    }
    tEq* ps = TovixAlgCoreModuleCreate<tEq>(&kType, psMemParent, nullptr, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // The sizes must be stored before the first allocation, because the expressions in kArrays
    // read them from ps.
    ps->iNumSubbands = iNumSubbands;
    ps->iFftSize = iFftSize;
    ps->iNumChannels = iNumChannels;
    ps->iNumPhaseLines = 1;
    TovixAlgCoreStringCopy(pcName, ps->pcName, sizeof(ps->pcName));
    // The caller's full name is tested, not the copy in ps, whose length is bounded by the field.
    // An unusable name is reported but does not fail the init; the curves then come from the
    // channel defaults.
    const bool bNameUsable = plainWord(pcName);
    if (!bNameUsable)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Frequency domain equalizer: the name '%s' is not a plain word (letters, digits, '_', "
                             "'-'); no parameter files are read for it.",
                             ps->pcName);
    // This must precede the settings: the per-channel defaults are written into pfDefaultValue and
    // pfDelayDefaultValue. The two magnitude arrays are requested by name further down, once
    // bEnabledMagnitudeEq has been read.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonFdEqualizerFree(ps);
        return nullptr;
    }
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, ps->pcName, psConfig, iFrameshift, fSampleRate);

    if (ps->bEnabledMagnitudeEq &&
        (TovixAlgCoreModuleAllocArray(&kType, ps, "pbMagEqActive") != 0 ||
         TovixAlgCoreModuleAllocArray(&kType, ps, "ppfFreqResponse") != 0))
    {
        TovixAlgCoreCommonFdEqualizerFree(ps);
        return nullptr;
    }
    // The file is looked up even when the magnitude stage is disabled, so the warning about a file
    // that cannot be opened appears in that case too.
    tTovixAlgCoreConfig* psMagnitudes = loadParameterFile(ps->pcName, "mag", bNameUsable);
    if (ps->bEnabledMagnitudeEq)
        readMagnitudes(ps, psMagnitudes);
    TovixAlgCoreConfigFree(psMagnitudes);

    tTovixAlgCoreConfig* psDelays = loadParameterFile(ps->pcName, "phase", bNameUsable);
    if (ps->bEnabledPhaseEq)
    {
        // The ring is built for fPhaseEqMaxDelay, the same limit setDelays applies to the values,
        // so the two must stay equal.
        ps->psPhaseEq = TovixAlgCoreCommonFreqdelayInit(ps->psMemManagement, nullptr, iFrameshift, iNumSubbands,
                                                        fSampleRate, iFftSize, iNumChannels, ps->fPhaseEqMaxDelay);
        if (ps->psPhaseEq == nullptr)
        {
            TovixAlgCoreConfigFree(psDelays);
            TovixAlgCoreCommonFdEqualizerFree(ps);
            return nullptr;
        }
        ps->psPhaseEq->bActive = ps->bActivePhaseEq;
        // This is an alias, not a copy: writing a switch through pbPhaseEqActive changes what the
        // delay object reads. The array lives and dies with that object.
        ps->pbPhaseEqActive = ps->psPhaseEq->pbChannelActive;
        ps->ppsPhaseLines[0] = ps->psPhaseEq;
        setDelays(ps, psDelays);
    }
    TovixAlgCoreConfigFree(psDelays);

    // Channel switches: all on, then the configuration's.
    if (ps->bEnabledMagnitudeEq)
        TovixPalSet1DBoolToValue(ps->pbMagEqActive, iNumChannels, 1);
    if (ps->bEnabledPhaseEq)
        TovixPalSet1DBoolToValue(ps->pbPhaseEqActive, iNumChannels, 1);
    TovixAlgCoreParamTableRead(&kChannelsTable, ps, ps->pcName, psConfig, iFrameshift, fSampleRate);
    return ps;
}

void TovixAlgCoreCommonFdEqualizerProcess(tTovixAlgCoreCommonFdEqualizer* ps, tTovixAlgCoreComplex** ppcSpectra)
{
    // The enable flag is tested first because pbMagEqActive and ppfFreqResponse are not allocated
    // without it.
    if (ps->bEnabledMagnitudeEq && TovixAlgCoreFieldLoad(&ps->bActiveMagnitudeEq) == 1)
    {
        for (int c = 0; c < ps->iNumChannels; ++c)
            if (TovixAlgCoreFieldLoad(&ps->pbMagEqActive[c]) == 1)
                TovixPalMult1DComplexWith1DFloat(ps->ppfFreqResponse[c], ppcSpectra[c], ps->iNumSubbands);
    }
    // Running after the gains, the delay takes in spectra that are already weighted. The same rows
    // serve as input and output.
    if (ps->psPhaseEq != nullptr && TovixAlgCoreFieldLoad(&ps->bActivePhaseEq) == 1)
        TovixAlgCoreCommonFreqdelayProcess(ps->psPhaseEq, ppcSpectra, ppcSpectra);
}

int TovixAlgCoreCommonFdEqualizerSetLines(tTovixAlgCoreCommonFdEqualizer* ps, T_INT iNumLines)
{
    if (ps == nullptr || ps->iNumChannels != 1 || iNumLines < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Frequency domain equalizer: %d delay lines cannot be given to an equalizer of %d "
                             "channels.",
                             int(iNumLines), ps != nullptr ? int(ps->iNumChannels) : 0);
        return 1;
    }
    // Checked after the arguments, so a wrong channel or line count is an error even where no
    // phase equaliser exists.
    if (ps->psPhaseEq == nullptr)
        return 0;
    // Going back to one line first gives a repeated call the same starting point as the first one,
    // and for a single line the work is then done.
    freeExtraLines(ps);
    if (iNumLines == 1)
        return 0;
    // The one-entry table is released while the count is still 1; after that the count may be
    // raised for the larger table.
    TovixAlgCoreModuleFreeArray(&kType, ps, "ppsPhaseLines");
    ps->iNumPhaseLines = iNumLines;
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppsPhaseLines") != 0)
    {
        freeExtraLines(ps);
        return 1;
    }
    ps->ppsPhaseLines[0] = ps->psPhaseEq;
    const tTovixAlgCoreCommonFreqdelay* psFirst = ps->psPhaseEq;
    for (int l = 1; l < iNumLines; ++l)
    {
        tTovixAlgCoreCommonFreqdelay* psLine =
            TovixAlgCoreCommonFreqdelayInit(ps->psMemManagement, nullptr, ps->iFrameshift, ps->iNumSubbands,
                                            ps->fSampleRate, ps->iFftSize, 1, ps->fPhaseEqMaxDelay);
        // Lines made so far are already in the table, so freeExtraLines can release them. It walks
        // the full count and relies on entries not yet filled being null.
        if (psLine == nullptr)
        {
            freeExtraLines(ps);
            return 1;
        }
        ps->ppsPhaseLines[l] = psLine;
        psLine->bActive = psFirst->bActive;
        // The first line's delays passed its own checks, so they fit the
        // same ring.
        for (int k = 0; k < ps->iNumSubbands; ++k)
            TovixAlgCoreCommonFreqdelaySetDelay(psLine, 0, k, psFirst->ppfDelayInMs[0][k]);
    }
    return 0;
}

void TovixAlgCoreCommonFdEqualizerProcessLine(tTovixAlgCoreCommonFdEqualizer* ps, tTovixAlgCoreComplex* pcRow,
                                              T_INT iLine)
{
    if (ps->iNumChannels < 1)
        return;
    if (ps->bEnabledMagnitudeEq && TovixAlgCoreFieldLoad(&ps->bActiveMagnitudeEq) == 1 &&
        TovixAlgCoreFieldLoad(&ps->pbMagEqActive[0]) == 1)
        TovixPalMult1DComplexWith1DFloat(ps->ppfFreqResponse[0], pcRow, ps->iNumSubbands);
    if (ps->psPhaseEq == nullptr || TovixAlgCoreFieldLoad(&ps->bActivePhaseEq) != 1)
        return;
    tTovixAlgCoreCommonFreqdelay* psLine =
        iLine > 0 && iLine < ps->iNumPhaseLines ? ps->ppsPhaseLines[iLine] : ps->psPhaseEq;
    // The tab switches line 0's channel; the other lines follow it.
    if (psLine != ps->psPhaseEq)
        psLine->pbChannelActive[0] = TovixAlgCoreFieldLoad(&ps->psPhaseEq->pbChannelActive[0]);
    // The delay expects an array of channel rows; the address of the row pointer serves as such an
    // array with one entry.
    TovixAlgCoreCommonFreqdelayProcess(psLine, &pcRow, &pcRow);
}

int TovixAlgCoreCommonFdEqualizerReset(tTovixAlgCoreCommonFdEqualizer* ps)
{
    if (ps->psPhaseEq == nullptr)
        return 0;
    int iResult = TovixAlgCoreCommonFreqdelayReset(ps->psPhaseEq);
    // The loop ends at the first line that fails and returns its result; the lines after it then
    // keep their past spectra.
    for (int l = 1; l < ps->iNumPhaseLines && iResult == 0; ++l)
        iResult = TovixAlgCoreCommonFreqdelayReset(ps->ppsPhaseLines[l]);
    return iResult;
}

int TovixAlgCoreCommonFdEqualizerFree(tTovixAlgCoreCommonFdEqualizer* ps)
{
    if (ps == nullptr)
        return 0;
    // The further lines go first, since freeExtraLines still stores psPhaseEq in entry 0. The
    // switch pointer is cleared because its memory belonged to the delay object. Init also comes
    // through here with a partly built equaliser.
    if (ps->psPhaseEq != nullptr)
    {
        freeExtraLines(ps);
        TovixAlgCoreCommonFreqdelayFree(ps->psPhaseEq);
        ps->psPhaseEq = nullptr;
        ps->pbPhaseEqActive = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
