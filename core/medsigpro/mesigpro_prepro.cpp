/*
 * Turns ME frames at the input rate into demodulated frames at the output rate: pre-filter,
 * demodulation against two modulation signals, post-filter, then gain and delay. Two helpers serve
 * this chain: a filter module with one biquad cascade per channel, used before and after
 * demodulation, and a plain record that brings in gain and delay corrections per channel. Buffers
 * ahead of demodulation have the input frame length and those from it onward the output length.
 * Init builds all enabled stages or returns null, Process fills each buffer from the one before
 * it, and Free releases stages and buffers together.
 */
#include "core/medsigpro/mesigpro_prepro.h"

#include <cmath>

#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/medsigpro/medsigpro_child.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproPrepro tPrepro;
typedef tTovixAlgCoreMedsigproMesigproPreproFilter tFilter;
typedef tTovixAlgCoreMedsigproMesigproPreproExtcon tExtcon;

const char kFileName[] = "medsigpro_mesigpro.ini";

// ------------------------------------------------------------ filter

const tTovixAlgCoreParam kFilterSettings[] = {
    TOVIX_PARAM(tFilter, bActive, "bActive").byDefault(1),
    TOVIX_PARAM_ARRAY(tFilter, pbActive, "pbActive[%d]", ps->iNumChannels).byDefault(0),
};
// The "pbActive[%d]" entries are stored in an array listed in kFilterArrays, so that array has to
// exist before this table is applied. Their default is 0, which leaves a channel unfiltered until
// the settings turn it on.
const tTovixAlgCoreParamTable kFilterTable = TOVIX_PARAM_TABLE("ME filter settings", kFilterSettings);
const tTovixAlgCoreParamTable* const kFilterTables[] = {&kFilterTable};
// The table covers the array of biquad pointers, not the biquads themselves; those are created and
// freed one by one in the filter's Init and Free.
const tTovixAlgCoreModuleArray kFilterArrays[] = {
    TOVIX_MODULE_ARRAY(tFilter, pbActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tFilter, ppsColoredNoise, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kFilterType =
    TOVIX_MODULE_TYPE(tFilter, "Filter", "ME filter", TOVIX_MODULE_PROFILER_ALWAYS, kFilterArrays,
                      TOVIX_MODULE_COUNT(kFilterArrays), kFilterTables, TOVIX_MODULE_COUNT(kFilterTables));

// ------------------------------------------------------------ record

const tTovixAlgCoreModuleArray kExtconArrays[] = {
    TOVIX_MODULE_ARRAY(tExtcon, pbActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tExtcon, pfGain, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tExtcon, pfDelayDiff, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
// Unlike the modules, the record is described by its arrays alone, without a settings table. All
// three have one entry per channel, sized from the record's own iNumChannels.
const tTovixAlgCoreRecordType kExtconType = TOVIX_RECORD_TYPE(tExtcon, "psPreproExtcon", kExtconArrays);

// ------------------------------------------------------ pre-processing

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPrepro, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tPrepro, bPreFilterEnabled, "bPreFilterEnabled").byDefault(1),
    TOVIX_PARAM(tPrepro, bSigselModulationSignalEnabled, "bSigselModulationSignalEnabled").byDefault(1),
    TOVIX_PARAM(tPrepro, bDemodulationEnabled, "bDemodulationEnabled").byDefault(1),
    TOVIX_PARAM(tPrepro, bPostFilterEnabled, "bPostFilterEnabled").byDefault(1),
    TOVIX_PARAM(tPrepro, bGainAndDelayEnabled, "bGainAndDelayEnabled").byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME signal preprocessing settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Row counts go through TovixAlgCoreAtLeastOne because the channel and modulation input counts may
// be 0.
#define TOVIX_PREPRO_ROWS(field, rows, cols) \
    TOVIX_MODULE_ARRAY(tPrepro, field, TovixAlgCoreAtLeastOne(rows), cols)
// The column counts follow the signal path. With 64 samples in and 16 out, a row of
// ppfMePreFiltered holds 64 and a row of ppfMeDemodulated 16. The modulation buffers keep the
// input length because demodulation reads them beside the pre-filtered frame. Reset repeats these
// sizes by hand, so a change here has to be made there too.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_PREPRO_ROWS(ppfMeIn, ps->iNumChannels, ps->iFrameshift),
    TOVIX_PREPRO_ROWS(ppfMePreFiltered, ps->iNumChannels, ps->iFrameshift),
    TOVIX_PREPRO_ROWS(ppfMeDemodulated, ps->iNumChannels, ps->iFrameshiftOut),
    TOVIX_PREPRO_ROWS(ppfMePostFiltered, ps->iNumChannels, ps->iFrameshiftOut),
    TOVIX_PREPRO_ROWS(ppfMeGainedAndDelayed, ps->iNumChannels, ps->iFrameshiftOut),
    TOVIX_PREPRO_ROWS(ppfExtModIn, ps->iNumExtModIn, ps->iFrameshift),
    TOVIX_PREPRO_ROWS(ppfIntModIn, ps->iNumIntModIn, ps->iFrameshift),
    TOVIX_PREPRO_ROWS(ppfInternalModulationsignal, ps->iNumChannels, ps->iFrameshift),
    TOVIX_PREPRO_ROWS(ppfInternalModulationsignalQuad, ps->iNumChannels, ps->iFrameshift),
};
#undef TOVIX_PREPRO_ROWS
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPrepro, "Prepro", "ME signal preprocessing", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// "<key><word>" into pcOut (TOVIX_TEXT_SIZE bytes).
void joined(char* pcOut, const char* pcKey, const char* pcWord)
{
    TovixAlgCoreFormatString(pcOut, TOVIX_TEXT_SIZE, "%s%s", pcKey, pcWord);
}

}  // namespace

// ------------------------------------------------------------ filter

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproPreproFilterGetType()
{
    return &kFilterType;
}

// Rate and frame length are those at the filter's place in the chain: the pre-filter gets the
// input values and the post-filter the output values. The settings file is loaded here rather than
// passed in, so the caller's list plays no part.
tTovixAlgCoreMedsigproMesigproPreproFilter* TovixAlgCoreMedsigproMesigproPreproFilterInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_FLOAT fSampleRate,
    T_INT iFrameshift, const char* pcKey, const char* pcDescription, T_INT iNumChannels)
{
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tFilter* ps = TovixAlgCoreModuleCreate<tFilter>(&kFilterType, psMemParent, psProfilerParent, iFrameshift,
                                                    fSampleRate, pcKey, pcDescription);
    if (ps == nullptr)
        return nullptr;
    ps->fSampleRate = fSampleRate;
    ps->iFrameshift = iFrameshift;
    ps->iNumChannels = iNumChannels;
    // Has to come before the settings are applied, because the defaults and file values of
    // pbActive are written into one of these arrays. It also needs iNumChannels, set just above,
    // for the sizes.
    if (TovixAlgCoreModuleAllocArrays(&kFilterType, ps) != 0)
    {
        TovixAlgCoreMedsigproMesigproPreproFilterFree(ps);
        return nullptr;
    }
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableSetDefaults(&kFilterTable, ps);
    TovixAlgCoreParamTableRead(&kFilterTable, ps, pcKey, psList, iFrameshift, fSampleRate);
    bool bFailed = false;
    for (int c = 0; c < iNumChannels; ++c)
    {
        char pcPrefix[TOVIX_TEXT_SIZE];
        // Gives each channel its own settings key: with pcKey "PreproPreFilter" and c = 2 the
        // prefix is "PreproPreFilterCh2".
        TovixAlgCoreFormatString(pcPrefix, TOVIX_TEXT_SIZE, "%s%s%d", pcKey, "Ch", c);
        // Each cascade handles a single channel, so channels can be switched separately and keep
        // their own history. The two frequencies passed scale with the rate: at 8000 Hz they are
        // 1000 Hz and 2000 Hz.
        ps->ppsColoredNoise[c] = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psList, pcPrefix,
                                                              iFrameshift, fSampleRate, 1, 4, TOVIX_BIQUAD_BANDPASS,
                                                              fSampleRate / 8.0f, fSampleRate / 4.0f);
        // The loop carries on after a failure and the outcome is checked once below, when psList
        // has already been freed.
        bFailed = bFailed || ps->ppsColoredNoise[c] == nullptr;
    }
    TovixAlgCoreConfigFree(psList);
    if (bFailed)
    {
        TovixAlgCoreMessage("Filter biquads initialisation failed!", TOVIX_MESSAGE_ERROR);
        // Free visits each channel, so the cascades that were built are released along with the
        // module.
        TovixAlgCoreMedsigproMesigproPreproFilterFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproMesigproPreproFilterProcess(tTovixAlgCoreMedsigproMesigproPreproFilter* ps,
                                                      T_FLOAT** ppfFrame)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Filters the frame in place, and &ppfFrame[c] gives the cascade a view of just one row. The
    // flag is loaded again on each call, so switching a channel takes effect with the next frame.
    // A channel that is off keeps its samples unchanged, and its cascade does not advance.
    for (int c = 0; c < ps->iNumChannels; ++c)
        if (TovixAlgCoreFieldLoad(&ps->pbActive[c]))
            TovixAlgCoreCommonBiquadProcess(ps->ppsColoredNoise[c], &ppfFrame[c]);
}

int TovixAlgCoreMedsigproMesigproPreproFilterReset(tTovixAlgCoreMedsigproMesigproPreproFilter* ps)
{
    // Channels that are switched off are reset as well, so one enabled later does not start from
    // old history.
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixAlgCoreCommonBiquadReset(ps->ppsColoredNoise[c]);
    return 0;
}

int TovixAlgCoreMedsigproMesigproPreproFilterFree(tTovixAlgCoreMedsigproMesigproPreproFilter* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    // The null test covers a module whose arrays could not be allocated. The cascades are freed
    // before the final step because their pointers are stored in one of the module's own arrays.
    for (int c = 0; c < ps->iNumChannels && ps->ppsColoredNoise != nullptr; ++c)
        TovixMedsigproFreeChild(&iResult, &ps->ppsColoredNoise[c], TovixAlgCoreCommonBiquadFree);
    return TovixMedsigproFinishFree(&kFilterType, ps, iResult);
}

// ------------------------------------------------------------ record

tTovixAlgCoreMedsigproMesigproPreproExtcon* TovixAlgCoreMedsigproMesigproPreproExtconInit(
    tTovixAlgCoreMemManagement* psMem, T_INT iNumChannels)
{
    if (iNumChannels < 0)
        return nullptr;
    // The callback stores the channel count in the new record, since kExtconArrays computes its
    // sizes from that field.
    return TovixAlgCoreRecordCreate<tExtcon>(&kExtconType, psMem, [&](tExtcon* p) { p->iNumChannels = iNumChannels; });
}

int TovixAlgCoreMedsigproMesigproPreproExtconFree(tTovixAlgCoreMemManagement* psMem,
                                                  tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon)
{
    // psExtcon is a by-value parameter, so only this local copy can be changed. The caller's
    // pointer still holds the old address afterwards and must not be used again.
    TovixAlgCoreRecordFree(&kExtconType, &psExtcon, psMem);
    return 0;
}

// Folds the corrections into the live gain and delay values: first each one is applied, then the
// delays are shifted so they start from 0, and last the millisecond values are refreshed. Results
// go back into the fields they were read from, so repeated calls build on each other: a factor of
// 2 applied twice to a gain of 1 gives 4. Channels whose pbActive is 0 keep their gain and sample
// delay.
void TovixAlgCoreMedsigproMesigproPreproApplyCorrections(tTovixAlgCoreCommonGainDelay* psGainDelay,
                                                         const tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon,
                                                         T_FLOAT fSampleRate)
{
    // The record and the gain stage each carry their own channel count. Taking the smaller keeps
    // each index valid in both; channels beyond it are left alone.
    const int n = psExtcon->iNumChannels < psGainDelay->iNumChannels ? psExtcon->iNumChannels
                                                                       : psGainDelay->iNumChannels;
    // psDelay may be null, in which case only the gains are corrected. psGain is used without a
    // check and must exist.
    tTovixAlgCoreCommonDelay* psDelay = psGainDelay->psDelay;
    T_FLOAT* pfGains = psGainDelay->psGain->pfGains;
    for (int i = 0; i < n; ++i)
    {
        if (!psExtcon->pbActive[i])
            continue;
        // A factor that is not finite or not above 0 is no correction.
        const T_FLOAT fFactor = psExtcon->pfGain[i];
        if (std::isfinite(fFactor) && fFactor > 0.0f)
        {
            T_FLOAT fGain = TovixAlgCoreFieldLoad(&pfGains[i]) * fFactor;
            // The factor is finite and above 0 here, so the product is NaN only if the stored gain
            // already was. Falling back to 1 stops the NaN from being carried on by later calls.
            if (std::isnan(fGain))
                fGain = 1.0f;
            TovixAlgCoreFieldStore(&pfGains[i], fGain);
        }
        if (psDelay != nullptr)
        {
            // pfDelayDiff is in seconds and is added to the delay already set. At 8000 Hz, a
            // difference of 0.002 s is 16 samples, which with a stored delay of 3 gives 19.
            const double dSamples = double(psExtcon->pfDelayDiff[i]) * fSampleRate +
                                    double(TovixAlgCoreFieldLoad(&psDelay->piChannelSpecDelayInSamples[i]));
            // Negative delays are allowed at this point because the shift below removes them. The
            // bound, 400 either way for an iMaxDelay of 100, keeps extreme values from leaving the
            // integer range when rounded. A sum that is not finite becomes 0, which also drops the
            // delay stored before.
            const double dBound = 4.0 * psDelay->iMaxDelay;
            const double dClamped = std::isfinite(dSamples) ? (dSamples < -dBound ? -dBound
                                                               : dSamples > dBound ? dBound
                                                                                   : dSamples)
                                                            : 0.0;
            TovixAlgCoreFieldStore(&psDelay->piChannelSpecDelayInSamples[i], T_INT(std::lround(dClamped)));
        }
    }
    if (psDelay == nullptr)
        return;
    // Only active channels count towards the minimum. Because the search starts at iMaxDelay, the
    // shift is never larger than that: with iMaxDelay 100, delays of 130 and 150 become 30 and 50,
    // not 0 and 20.
    int iMin = psDelay->iMaxDelay;
    for (int i = 0; i < n; ++i)
        if (psExtcon->pbActive[i] && psDelay->piChannelSpecDelayInSamples[i] < iMin)
            iMin = psDelay->piChannelSpecDelayInSamples[i];
    for (int i = 0; i < n; ++i)
    {
        if (!psExtcon->pbActive[i])
            continue;
        // Subtracting the minimum keeps the differences between active channels while making the
        // delays non-negative: -5, 3 and 10 become 0, 8 and 15.
        int d = psDelay->piChannelSpecDelayInSamples[i] - iMin;
        // The largest delay kept is iMaxDelay - 1. With iMaxDelay 100, delays of -20 and 90 shift
        // to 0 and 110, and the second is cut to 99, so the difference between them shrinks.
        if (d > psDelay->iMaxDelay - 1)
            d = psDelay->iMaxDelay - 1;
        // Must follow the upper limit: with an iMaxDelay of 0 that limit is -1, and this check
        // brings the result back to 0.
        if (d < 0)
            d = 0;
        TovixAlgCoreFieldStore(&psDelay->piChannelSpecDelayInSamples[i], d);
    }
    // Keeps the millisecond values in step with the sample counts, for inactive channels too: 16
    // samples at 8000 Hz are 2 ms. The division needs a non-zero rate, which Init checks for the
    // output rate passed by Process.
    for (int i = 0; i < n; ++i)
        TovixAlgCoreFieldStore(&psDelay->pfChannelSpecDelayInMs[i],
                               T_FLOAT(psDelay->piChannelSpecDelayInSamples[i]) / fSampleRate * 1000.0f);
}

// ------------------------------------------------------ pre-processing

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproPreproGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproPrepro* TovixAlgCoreMedsigproMesigproPreproInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshiftIn, T_INT iFrameshiftOut, T_FLOAT fSampleRateIn, T_FLOAT fSampleRateOut, T_INT iNumChannels,
    T_INT iNumExtModIn, T_INT iNumIntModIn)
{
    TovixAlgCoreMessage("Initialization of the ME signal preprocessing module...", TOVIX_MESSAGE_DEBUG);
    // Both rates and both frame lengths must be positive, and a NaN rate fails the test as well.
    // The three counts may be 0.
    if (iFrameshiftIn < 1 || iFrameshiftOut < 1 || !(fSampleRateIn > 0.0f) || !(fSampleRateOut > 0.0f) ||
        iNumChannels < 0 || iNumExtModIn < 0 || iNumIntModIn < 0)
        return nullptr;
    tPrepro* ps = TovixAlgCoreModuleCreate<tPrepro>(&kType, psMemParent, psProfilerParent, iFrameshiftIn,
                                                    fSampleRateIn, pcKey, "ME signal preprocessing");
    if (ps == nullptr)
        return nullptr;
    // The module's own rate and frame length are those of the input side; the output side has
    // separate fields. The lengths and counts set here are what kArrays uses for its sizes, so
    // they must be in place before the allocation at the end.
    ps->fSampleRate = fSampleRateIn;
    ps->fSampleRateOut = fSampleRateOut;
    ps->iFrameshift = iFrameshiftIn;
    ps->iFrameshiftOut = iFrameshiftOut;
    ps->iNumChannels = iNumChannels;
    ps->iNumExtModIn = iNumExtModIn;
    ps->iNumIntModIn = iNumIntModIn;

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshiftIn, fSampleRateIn);
    // Demodulation is the one stage that takes frames of one length and returns another, so with
    // 64 samples in and 16 out the chain cannot do without it. The test comes after the settings
    // are read, so it overrides a file that switches the stage off.
    if (iFrameshiftIn != iFrameshiftOut && !ps->bDemodulationEnabled)
    {
        ps->bDemodulationEnabled = 1;
        TovixAlgCoreMessage("Demodulation enabled since sample rate conversion is required.", TOVIX_MESSAGE_WARNING);
    }

    char pcName[TOVIX_TEXT_SIZE];
    bool bFailed = false;
    if (ps->bPreFilterEnabled)
    {
        // Stage keys are the module key plus a word, so several instances can share one settings
        // file: "Prepro" gives "PreproPreFilter". The same buffer is refilled for each stage.
        joined(pcName, pcKey, "PreFilter");
        ps->psPreFilter = TovixAlgCoreMedsigproMesigproPreproFilterInit(ps->psMemManagement, ps->psProfiler,
                                                                        fSampleRateIn, iFrameshiftIn, pcName, pcName,
                                                                        iNumChannels);
        if (ps->psPreFilter == nullptr)
        {
            ps->bPreFilterEnabled = 0;
            bFailed = true;
        }
    }
    if (!bFailed && ps->bDemodulationEnabled)
    {
        joined(pcName, pcKey, "TimeDemod");
        char pcDescription[TOVIX_TEXT_SIZE];
        TovixAlgCoreFormatString(pcDescription, TOVIX_TEXT_SIZE, "%s %s", pcKey, "Time demodulation");
        // Receives both frame lengths and both rates, as this is where the signal passes from the
        // input side to the output side.
        ps->psDemodulation = TovixAlgCoreMedsigproMesigproPreproDemodulationInit(
            ps->psMemManagement, ps->psProfiler, pcName, pcDescription, iFrameshiftIn, iFrameshiftOut, fSampleRateIn,
            fSampleRateOut, iNumChannels);
        if (ps->psDemodulation == nullptr)
        {
            TovixAlgCoreMessage("Demodulation (ME) inititialization failed!", TOVIX_MESSAGE_ERROR);
            ps->bDemodulationEnabled = 0;
            bFailed = true;
        }
        else
        {
            TovixAlgCoreMessage("Demodulation (ME) inititialization successful.", TOVIX_MESSAGE_DEBUG);
        }
    }
    if (!bFailed && ps->bSigselModulationSignalEnabled)
    {
        joined(pcName, pcKey, "ModulationSigSel");
        // Two input groups, external then internal, feed two output groups of iNumChannels signals
        // each. The order has to match apppfSelIn and apppfSelOut, which are filled at the end of
        // this function. The selection works at the input rate because its outputs go into
        // demodulation.
        const T_INT piIn[2] = {iNumExtModIn, iNumIntModIn};
        const T_INT piOut[2] = {iNumChannels, iNumChannels};
        ps->psSigselModulation = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, pcName,
                                                              "Modulation signal input", iFrameshiftIn, fSampleRateIn,
                                                              iFrameshiftIn, 2, piIn, 2, piOut);
        if (ps->psSigselModulation == nullptr)
        {
            TovixAlgCoreMessage("Modulation signal selection inititialization failed!", TOVIX_MESSAGE_ERROR);
            ps->bSigselModulationSignalEnabled = 0;
            bFailed = true;
        }
        else
        {
            TovixAlgCoreMessage("Modulation signal selection inititialization successful.", TOVIX_MESSAGE_DEBUG);
        }
    }
    if (!bFailed && ps->bPostFilterEnabled)
    {
        joined(pcName, pcKey, "PostFilter");
        // Same filter type as the pre-filter, but after demodulation, hence the output rate and
        // output frame length.
        ps->psPostFilter = TovixAlgCoreMedsigproMesigproPreproFilterInit(ps->psMemManagement, ps->psProfiler,
                                                                         fSampleRateOut, iFrameshiftOut, pcName,
                                                                         pcName, iNumChannels);
        if (ps->psPostFilter == nullptr)
        {
            ps->bPostFilterEnabled = 0;
            bFailed = true;
        }
    }
    if (!bFailed && ps->bGainAndDelayEnabled)
    {
        joined(pcName, pcKey, "GainAndDelay");
        ps->psGainAndDelay = TovixAlgCoreCommonGainDelayInit(ps->psMemManagement, ps->psProfiler, psList, pcName,
                                                             "Gain and Delay", "", iFrameshiftOut, fSampleRateOut,
                                                             iNumChannels);
        if (ps->psGainAndDelay == nullptr)
        {
            ps->bGainAndDelayEnabled = 0;
            bFailed = true;
        }
    }
    // The signal selection and the gain and delay stage are given psList, so it can go only after
    // both have been set up.
    TovixAlgCoreConfigFree(psList);
    // The allocation stands first in the condition, so it is attempted even when a stage has
    // failed; either failure ends in the same cleanup.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 || bFailed)
    {
        TovixAlgCoreMedsigproMesigproPreproFree(ps);
        return nullptr;
    }
    // These entries borrow the module's buffers, so they can be set only once the allocation has
    // filled the pointers. They are not freed on their own.
    ps->apppfSelIn[0] = ps->ppfExtModIn;
    ps->apppfSelIn[1] = ps->ppfIntModIn;
    ps->apppfSelOut[0] = ps->ppfInternalModulationsignal;
    ps->apppfSelOut[1] = ps->ppfInternalModulationsignalQuad;
    return ps;
}

void TovixAlgCoreMedsigproMesigproPreproProcess(tTovixAlgCoreMedsigproMesigproPrepro* ps, T_FLOAT** ppfMeIn,
                                                T_FLOAT** ppfExtModIn, T_FLOAT** ppfIntModIn, T_FLOAT** ppfOut,
                                                tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels;
    const int N = ps->iFrameshift, NO = ps->iFrameshiftOut;
    // The inputs are copied before any output is written, and the work goes on in the module's own
    // buffers, so the caller's input frames are not modified by the in-place stages.
    TovixPalCopy2DFloat(ppfMeIn, ps->ppfMeIn, C, N);
    TovixPalCopy2DFloat(ppfExtModIn, ps->ppfExtModIn, ps->iNumExtModIn, N);
    TovixPalCopy2DFloat(ppfIntModIn, ps->ppfIntModIn, ps->iNumIntModIn, N);
    TovixPalCopy2DFloat(ps->ppfMeIn, ps->ppfMePreFiltered, C, N);

    if (TovixMedsigproChildRuns(&ps->bPreFilterEnabled, ps->psPreFilter))
        TovixAlgCoreMedsigproMesigproPreproFilterProcess(ps->psPreFilter, ps->ppfMePreFiltered);

    if (TovixMedsigproChildRuns(&ps->bSigselModulationSignalEnabled, ps->psSigselModulation))
    {
        TovixAlgCoreCommonSigselProcess(ps->psSigselModulation, ps->apppfSelIn, ps->apppfSelOut);
    }
    else
    {
        // Without a selection both modulation signals are set to a constant 1, so demodulation
        // still reads defined values instead of those from an earlier frame.
        TovixPalSet2DFloatToValue(ps->ppfInternalModulationsignal, C, N, 1.0f);
        TovixPalSet2DFloatToValue(ps->ppfInternalModulationsignalQuad, C, N, 1.0f);
    }

    // The plain copy is limited to equal frame lengths. With N = 64 and NO = 16, copying N samples
    // would run past the end of the rows of ppfMeDemodulated.
    if (TovixMedsigproChildRuns(&ps->bDemodulationEnabled, ps->psDemodulation))
        TovixAlgCoreMedsigproMesigproPreproDemodulationProcess(ps->psDemodulation, ps->ppfMePreFiltered,
                                                               ps->ppfInternalModulationsignal,
                                                               ps->ppfInternalModulationsignalQuad,
                                                               ps->ppfMeDemodulated);
    else if (N == NO)
        TovixPalCopy2DFloat(ps->ppfMePreFiltered, ps->ppfMeDemodulated, C, N);

    // From here on the frames have NO samples per channel. The filter works in place, so the copy
    // keeps the demodulated signal as it was.
    TovixPalCopy2DFloat(ps->ppfMeDemodulated, ps->ppfMePostFiltered, C, NO);
    if (TovixMedsigproChildRuns(&ps->bPostFilterEnabled, ps->psPostFilter))
        TovixAlgCoreMedsigproMesigproPreproFilterProcess(ps->psPostFilter, ps->ppfMePostFiltered);

    TovixPalCopy2DFloat(ps->ppfMePostFiltered, ps->ppfMeGainedAndDelayed, C, NO);
    if (TovixMedsigproChildRuns(&ps->bGainAndDelayEnabled, ps->psGainAndDelay))
    {
        // psExtcon may be null, and its corrections are used only while its bActive is set and the
        // gain and delay stage runs. They go in before the stage processes the frame, so they
        // already act on this frame.
        if (psExtcon != nullptr && TovixAlgCoreFieldLoad(&psExtcon->bActive))
        {
            // The delays are counted in samples at the output rate, the rate this stage was
            // created with.
            TovixAlgCoreMedsigproMesigproPreproApplyCorrections(ps->psGainAndDelay, psExtcon, ps->fSampleRateOut);
            TovixAlgCoreNotifyGuiModule(ps->psGainAndDelay->psMemManagement);
        }
        TovixAlgCoreCommonGainDelayProcess(ps->psGainAndDelay, ps->ppfMeGainedAndDelayed);
    }
    // Each row of ppfOut must have room for iFrameshiftOut samples, which can differ from the
    // length of the input rows.
    TovixPalCopy2DFloat(ps->ppfMeGainedAndDelayed, ppfOut, C, NO);
}

int TovixAlgCoreMedsigproMesigproPreproReset(tTovixAlgCoreMedsigproMesigproPrepro* ps)
{
    const int C = ps->iNumChannels;
    const int N = ps->iFrameshift, NO = ps->iFrameshiftOut;
    // The lengths must match those in kArrays: N up to the pre-filtered frame and for the
    // modulation signals, NO from demodulation onward. Using the longer one throughout would write
    // past the shorter rows.
    TovixPalSet2DFloatToZero(ps->ppfMeIn, C, N);
    TovixPalSet2DFloatToZero(ps->ppfMePreFiltered, C, N);
    TovixPalSet2DFloatToZero(ps->ppfMeDemodulated, C, NO);
    TovixPalSet2DFloatToZero(ps->ppfMePostFiltered, C, NO);
    TovixPalSet2DFloatToZero(ps->ppfMeGainedAndDelayed, C, NO);
    TovixPalSet2DFloatToZero(ps->ppfExtModIn, ps->iNumExtModIn, N);
    TovixPalSet2DFloatToZero(ps->ppfIntModIn, ps->iNumIntModIn, N);
    TovixPalSet2DFloatToZero(ps->ppfInternalModulationsignal, C, N);
    TovixPalSet2DFloatToZero(ps->ppfInternalModulationsignalQuad, C, N);
    int iResult = 0;
    // The stages are reset in processing order, and the first one to report an error keeps the
    // later ones from being reset and supplies the return value. A stage whose flag is off is
    // passed over and keeps its state.
    if (ps->bPreFilterEnabled && ps->psPreFilter != nullptr)
        iResult = TovixAlgCoreMedsigproMesigproPreproFilterReset(ps->psPreFilter);
    if (iResult == 0 && ps->bDemodulationEnabled && ps->psDemodulation != nullptr)
        iResult = TovixAlgCoreMedsigproMesigproPreproDemodulationReset(ps->psDemodulation);
    if (iResult == 0 && ps->bPostFilterEnabled && ps->psPostFilter != nullptr)
        iResult = TovixAlgCoreMedsigproMesigproPreproFilterReset(ps->psPostFilter);
    if (iResult == 0 && ps->bGainAndDelayEnabled && ps->psGainAndDelay != nullptr)
        iResult = TovixAlgCoreCommonGainDelayReset(ps->psGainAndDelay);
    return iResult;
}

int TovixAlgCoreMedsigproMesigproPreproFree(tTovixAlgCoreMedsigproMesigproPrepro* ps)
{
    if (ps == nullptr)
        return 0;
    // Init also calls this on a module that is only partly built. The selection pointers need no
    // step of their own, since they refer to the buffers released here.
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psPreFilter, TovixAlgCoreMedsigproMesigproPreproFilterFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigselModulation, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psDemodulation, TovixAlgCoreMedsigproMesigproPreproDemodulationFree);
    TovixMedsigproFreeChild(&iResult, &ps->psPostFilter, TovixAlgCoreMedsigproMesigproPreproFilterFree);
    TovixMedsigproFreeChild(&iResult, &ps->psGainAndDelay, TovixAlgCoreCommonGainDelayFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
