/*
 * Equalises the mask's spectra by signal path and combines them into the loudspeaker and radio
 * outputs. The equalisers are addressed by an index e, and the lookup functions for slot, enable
 * flag, name and channel count share its order, so Init, Reset and Free can loop over them. Init
 * builds only what is enabled and has channels; a null pointer then marks an absent equaliser for
 * all later calls. Process works on the caller's spectra: input and recognizer equalisers first,
 * then the mixer or a plain microphone copy, and the radio uplink equaliser last.
 */
#include "core/speechenh/breathmask/eq.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskSigenhEq tEq;

// The five equaliser switches at the end must stay the last entries and keep their order, because
// kEqSwitches finds them by counting back from the end of the table. New settings belong before
// them.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tEq, bActive, "SigenhEqualizerCombinerActive")
        .written("Sigenh EqualizerCombiner Active")
        .column(42)
        .byDefault(0),
    TOVIX_PARAM(tEq, bEqLspEnabled, "SigenhEqLspEnabled")
        .written("Sigenh EqLsp Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tEq, bEqRadioinEnabled, "SigenhEqRadioinEnabled")
        .written("Sigenh EqRadioin Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tEq, bEqRadiooutEnabled, "SigenhEqRadiooutEnabled")
        .written("Sigenh EqRadioout Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tEq, bEqTtsEnabled, "SigenhEqTtsEnabled")
        .written("Sigenh EqTts Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tEq, bEqRecogEnabled, "SigenhEqRecogEnabled")
        .written("Sigenh EqRecog Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tEq, bMixerEnabled, "SigenhMixerEnabled")
        .written("Sigenh Mixer Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    // The equalisers' switches, in the order of TOVIX_BREATHMASK_EQ_*, each
    // read once its equaliser is built.
    TOVIX_PARAM_CHILD(tEq, psEqLsp, bActive, "SigenhEqLspActive").written("Sigenh EqLsp Active").column(39),
    TOVIX_PARAM_CHILD(tEq, psEqRadioin, bActive, "SigenhEqRadioinActive").written("Sigenh EqRadioin Active").column(39),
    TOVIX_PARAM_CHILD(tEq, psEqRadioout, bActive, "SigenhEqRadiooutActive")
        .written("Sigenh EqRadioout Active")
        .column(39),
    TOVIX_PARAM_CHILD(tEq, psEqTts, bActive, "SigenhEqTtsActive").written("Sigenh EqTts Active").column(39),
    TOVIX_PARAM_CHILD(tEq, psEqRecog, bActive, "SigenhEqRecogActive").written("Sigenh EqRecog Active").column(39),
};
// Points at the first of the equaliser switches. The table has 12 entries, and 12 less 5 gives
// index 7, the switch of psEqLsp, so kEqSwitches[e] belongs to equaliser e.
const tTovixAlgCoreParam* const kEqSwitches =
    &kSettings[sizeof(kSettings) / sizeof(kSettings[0]) - TOVIX_BREATHMASK_EQ_COUNT];
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Breathing mask equalizer and combiner", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
// No arrays are listed: the module holds settings, counts and child pointers, while the spectra
// come from the caller on each call.
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tEq, "Eq", "Equalizer and combiner",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// Indexed by e and handed to each equaliser's init. The spelling is separate from that of the
// switch keys in kSettings, for example SigenhEqRadioIn here against SigenhEqRadioinActive there.
const char* const kNames[TOVIX_BREATHMASK_EQ_COUNT] = {"SigenhEqLsp", "SigenhEqRadioIn", "SigenhEqRadioOut",
                                                       "SigenhEqTts", "SigenhEqRecog"};

// True only for an equaliser that was built and is switched on. The null test has to come first,
// since equalisers without an enable flag or without channels are never created.
bool runs(tTovixAlgCoreCommonFdEqualizer* psEq)
{
    return psEq != nullptr && TovixAlgCoreFieldLoad(&psEq->bActive) != 0;
}

// Free skips children that are still null, so this works at whatever point Init stopped. It
// returns null for Init to hand on.
tEq* failed(tEq* ps)
{
    TovixAlgCoreSpeechenhBreathmaskSigenhEqFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType()
{
    return &kType;
}

// Gives the address of the member rather than the equaliser, so that Init can store into it and
// Free can clear it. An index out of range yields null; the loops in this module stay within range
// and dereference the result directly.
tTovixAlgCoreCommonFdEqualizer** TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(tEq* ps, int e)
{
    tTovixAlgCoreCommonFdEqualizer** const apps[TOVIX_BREATHMASK_EQ_COUNT] = {
        &ps->psEqLsp, &ps->psEqRadioin, &ps->psEqRadioout, &ps->psEqTts, &ps->psEqRecog};
    return (e >= 0 && e < TOVIX_BREATHMASK_EQ_COUNT) ? apps[e] : nullptr;
}

// Same order and range rule as the slot lookup. The flag says whether the equaliser is to be
// built, which is not the same as its bActive switch, which says whether it runs.
T_BOOL* TovixAlgCoreSpeechenhBreathmaskSigenhEqEnabled(tEq* ps, int e)
{
    T_BOOL* const apb[TOVIX_BREATHMASK_EQ_COUNT] = {&ps->bEqLspEnabled, &ps->bEqRadioinEnabled,
                                                    &ps->bEqRadiooutEnabled, &ps->bEqTtsEnabled,
                                                    &ps->bEqRecogEnabled};
    return (e >= 0 && e < TOVIX_BREATHMASK_EQ_COUNT) ? apb[e] : nullptr;
}

// Unlike the slot and flag lookups, this does not return null for an index out of range.
const char* TovixAlgCoreSpeechenhBreathmaskSigenhEqName(int e)
{
    return (e >= 0 && e < TOVIX_BREATHMASK_EQ_COUNT) ? kNames[e] : "";
}

// The first entry is the microphone count, not the loudspeaker count, because Process applies
// psEqLsp to ppcMicIn. The count for each index has to match the rows of the spectrum that Process
// gives that equaliser. An index out of range counts as 0 channels.
T_INT TovixAlgCoreSpeechenhBreathmaskSigenhEqChannels(const tEq* ps, int e)
{
    const T_INT ai[TOVIX_BREATHMASK_EQ_COUNT] = {ps->iNumMicIn, ps->iNumRadioIn, ps->iNumRadioOut, ps->iNumTtsIn,
                                                 ps->iNumRecognizerOut};
    return (e >= 0 && e < TOVIX_BREATHMASK_EQ_COUNT) ? ai[e] : 0;
}

// Either the whole requested set exists on return or the result is null: one equaliser or mixer
// that cannot be built undoes everything before it.
tTovixAlgCoreSpeechenhBreathmaskSigenhEq* TovixAlgCoreSpeechenhBreathmaskSigenhEqInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumLspOut,
    T_INT iNumRadioIn, T_INT iNumRadioOut, T_INT iNumTtsIn, T_INT iNumRecognizerOut, T_INT iNumBins, T_INT iFftSize)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the breathing mask signal enhancement module...", TOVIX_MESSAGE_DEBUG);
    // 2., 3.
    const auto setUp = [&](tEq* ps) {
        // These counts have to be in place before the equaliser loop, because the channel lookup
        // reads them from ps.
        ps->iFftSize = iFftSize;
        ps->iNumBins = iNumBins;
        ps->iNumLspOut = iNumLspOut;
        ps->iNumRadioIn = iNumRadioIn;
        ps->iNumRadioOut = iNumRadioOut;
        ps->iNumTtsIn = iNumTtsIn;
        ps->iNumRecognizerOut = iNumRecognizerOut;
        ps->iNumMicIn = iNumMicIn;
    };
    tEq* ps = TovixSpeechenhPartCreate<tEq>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                            iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // 4.
    for (int e = 0; e < TOVIX_BREATHMASK_EQ_COUNT; ++e)
    {
        const T_INT iChannels = TovixAlgCoreSpeechenhBreathmaskSigenhEqChannels(ps, e);
        // An equaliser that is enabled for a path without channels is left out quietly. With
        // iNumTtsIn at 0, for instance, psEqTts stays null even if its flag is set, and Process
        // skips it.
        if (!*TovixAlgCoreSpeechenhBreathmaskSigenhEqEnabled(ps, e) || iChannels <= 0)
            continue;
        // Allocated under this module's own memory management, so the equalisers have to be freed
        // before the module is destroyed.
        tTovixAlgCoreCommonFdEqualizer* psEq = TovixAlgCoreCommonFdEqualizerInit(
            psConfig, ps->psMemManagement, iFrameshift, fSampleRate, iChannels, iNumBins, iFftSize, kNames[e]);
        if (psEq == nullptr)
            return failed(ps);
        *TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(ps, e) = psEq;
        // The switch is a field of the child, reached through the pointer in ps, so the slot must
        // be filled first. Without a configuration the value left by the equaliser's own init
        // stands.
        if (psConfig != nullptr)
            TovixAlgCoreParamRead(&kEqSwitches[e], ps, "", psConfig, iFrameshift, fSampleRate);
    }
    // 5.  A mixer that cannot be made fails the init (no null pointer
    // behind a set flag).
    if (ps->bMixerEnabled)
    {
        // Depends only on the enable flag, not on the channel counts, unlike the equalisers above.
        ps->psMixer = TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerInit(
            ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift, fSampleRate, iNumLspOut, iNumRadioIn,
            iNumTtsIn, iNumMicIn, iNumRadioOut, iNumBins, iFftSize);
        if (ps->psMixer == nullptr)
            return failed(ps);
    }
    // 6.
    return ps;
}

// The order carries the signal: the mixer must see inputs that are already equalised, and the
// uplink equaliser needs the radio output the mixer has written. If the mixer is absent or off,
// microphone 0, already equalised, is copied to every loudspeaker row, and the radio output keeps
// what the caller passed in.
void TovixAlgCoreSpeechenhBreathmaskSigenhEqProcess(tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps,
                                                    tTovixAlgCoreComplex** ppcMicIn,
                                                    tTovixAlgCoreComplex** ppcLspOut,
                                                    tTovixAlgCoreComplex** ppcRadioOut,
                                                    tTovixAlgCoreComplex** ppcRadioIn,
                                                    tTovixAlgCoreComplex** ppcTtsIn,
                                                    tTovixAlgCoreComplex** ppcRecognizerOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Needed only by the plain microphone copy that stands in for the mixer.
    const int K = ps->iNumBins;
    // 1.  (The radio uplink equaliser runs after the mixer, step 4.)
    if (runs(ps->psEqLsp))
        TovixAlgCoreCommonFdEqualizerProcess(ps->psEqLsp, ppcMicIn);
    if (runs(ps->psEqRadioin))
        TovixAlgCoreCommonFdEqualizerProcess(ps->psEqRadioin, ppcRadioIn);
    if (runs(ps->psEqTts))
        TovixAlgCoreCommonFdEqualizerProcess(ps->psEqTts, ppcTtsIn);
    // Its place before the mixer is not critical, since the mixer is not given the recognizer
    // spectra.
    if (runs(ps->psEqRecog))
        TovixAlgCoreCommonFdEqualizerProcess(ps->psEqRecog, ppcRecognizerOut);
    // 2.
    if (ps->bMixerEnabled && ps->psMixer != nullptr && TovixAlgCoreFieldLoad(&ps->psMixer->bActive) != 0)
        TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerProcess(ps->psMixer, ppcMicIn, ppcLspOut, ppcRadioOut, ppcRadioIn,
                                                            ppcTtsIn);
    // 3.
    else if (ps->iNumMicIn >= 1)
        for (int i = 0; i < ps->iNumLspOut; ++i)
            TovixPalCopy1DComplex(ppcMicIn[0], ppcLspOut[i], K);
    // 4.
    if (runs(ps->psEqRadioout))
        TovixAlgCoreCommonFdEqualizerProcess(ps->psEqRadioout, ppcRadioOut);
}

// Goes through the equalisers that were built, in index order, whether they are switched on or
// not.
int TovixAlgCoreSpeechenhBreathmaskSigenhEqReset(tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps)
{
    for (int e = 0; e < TOVIX_BREATHMASK_EQ_COUNT; ++e)
    {
        tTovixAlgCoreCommonFdEqualizer* psEq = *TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(ps, e);
        if (psEq == nullptr)
            continue;
        // The first error ends the loop, so equalisers with a higher index are then not reset.
        const int iResult = TovixAlgCoreCommonFdEqualizerReset(psEq);
        if (iResult != 0)
            return iResult;
    }
    return 0;
}

// Null is accepted and returns 0, as for a module that was never made.
int TovixAlgCoreSpeechenhBreathmaskSigenhEqFree(tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps)
{
    if (ps == nullptr)
        return 0;
    // Every child is freed whatever an earlier one returned (nothing is
    // left to the parent's teardown); the first error is reported.
    int iResult = 0;
    // Runs from the last index to the first, the reverse of the order in Init.
    for (int e = TOVIX_BREATHMASK_EQ_COUNT - 1; e >= 0; --e)
    {
        tTovixAlgCoreCommonFdEqualizer** pps = TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(ps, e);
        if (*pps == nullptr)
            continue;
        const int r = TovixAlgCoreCommonFdEqualizerFree(*pps);
        *pps = nullptr;
        // Keeps the earliest error in the order of freeing: if index 4 returns 3 and index 0
        // returns 1, the result is 3. The loop continues either way.
        if (iResult == 0)
            iResult = r;
    }
    if (ps->psMixer != nullptr)
    {
        TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerFree(ps->psMixer);
        ps->psMixer = nullptr;
    }
    // Has to follow all the children, which were created from this module's memory management.
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    // An equaliser's error takes precedence; the result of destroying the module is reported only
    // when the equalisers were freed without one.
    return iResult != 0 ? iResult : iDeinit;
}
