/*
 * Takes each channel's frame, band-passes a copy of it and lets that copy steer a compressor
 * working on the frame itself. Init builds two filter cascades and one compressor under the
 * module's own memory context, and destroy takes them down again, both for Free and for an Init
 * that fails midway. Process routes each channel to one cascade through a pair of opposite
 * switches, so both cascades can run over the same side-chain buffer. bActive is a setting here,
 * but Process does not test it, so a bypass is up to the caller.
 */
#include "core/common/deesser.h"

#include <string>

#include "core/common/deesser_steps.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonDeEsser tDe;

// The default bands overlap: 5000 to 7000 Hz for male and 6000 to 8000 Hz for female channels.
// MaleChannel defaults to 0, so an unconfigured channel uses the female band.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tDe, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tDe, iNumBiquads, "NumBiquads").byDefault(6).min(0),
    TOVIX_PARAM(tDe, fCutoffMaleLow, "CutoffMaleLow").byDefault(5000).unit("Hz"),
    TOVIX_PARAM(tDe, fCutoffMaleHigh, "CutoffMaleHigh").byDefault(7000).unit("Hz"),
    TOVIX_PARAM(tDe, fCutoffFemaleLow, "CutoffFemaleLow").byDefault(6000).unit("Hz"),
    TOVIX_PARAM(tDe, fCutoffFemaleHigh, "CutoffFemaleHigh").byDefault(8000).unit("Hz"),
    TOVIX_PARAM_ARRAY(tDe, pbMale, "MaleChannel%d", ps->iNumChannels).byDefault(0).written("MaleChannel %d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("De-esser settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are expressions over ps, so iNumChannels and iFrameshift must be set before the arrays
// are allocated. Init accepts zero channels, hence TovixAlgCoreAtLeastOne on that dimension; the
// frameshift goes in directly because Init refuses values below 1.
#define TOVIX_DE_FRAMES(field) \
    TOVIX_MODULE_ARRAY(tDe, field, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tDe, pbMale, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_DE_FRAMES(ppfBpSignal),
    TOVIX_DE_FRAMES(ppfOutput),
    TOVIX_DE_FRAMES(ppfInput),
};
#undef TOVIX_DE_FRAMES
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tDe, "DeEsser", "DeEsser", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Frees the sub-modules made so far, then the module.
int destroy(tDe* ps)
{
    // The null tests let this run after an Init that stopped partway. The first non-zero result
    // ends the freeing: if the male cascade reports an error, the female cascade and the
    // compressor are not attempted and the module is abandoned instead of destroyed.
    int iResult = 0;
    if (ps->psBiquadMale != nullptr)
        iResult = TovixAlgCoreCommonBiquadFree(ps->psBiquadMale);
    if (iResult == 0 && ps->psBiquadFemale != nullptr)
        iResult = TovixAlgCoreCommonBiquadFree(ps->psBiquadFemale);
    if (iResult == 0 && ps->psCompressor != nullptr)
        iResult = TovixAlgCoreCommonCompressorFree(ps->psCompressor);
    ps->psBiquadMale = nullptr;
    ps->psBiquadFemale = nullptr;
    ps->psCompressor = nullptr;
    if (iResult != 0)
    {
        // The frame buffers stay to the memory context's leak report.
        return TovixAlgCoreModuleAbandon(&kType, ps);
    }
    // The sub-modules were made on ps->psMemManagement, so they have to be freed before the module
    // that holds this context.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonDeEsserGetType()
{
    return &kType;
}

tTovixAlgCoreCommonDeEsser* TovixAlgCoreCommonDeEsserInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                          T_INT iNumChannels)
{
    // Must come before the std::string built from the prefix further down, since constructing one
    // from a null pointer is undefined.
    if (pcPrefix == nullptr)
        pcPrefix = "";
    TovixAlgCoreMessage("Initialization of common audio effects de-esser...", 0);
    // The negated comparison also refuses a NaN sample rate, which a test for <= 0 would let
    // through. Zero channels are accepted; the per-channel loops then do nothing.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("De-esser: invalid frameshift, sample rate or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tDe* ps = TovixAlgCoreCommonDeEsserStart<tDe>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                                  pcPrefix, iFrameshift, fSampleRate, iNumChannels, destroy);
    if (ps == nullptr)
        return nullptr;

    // The section count and the cutoffs are settings, so this can only follow the start step that
    // is given the settings table. Both cascades span all channels, so a channel can change its
    // band at run time without a new allocation.
    ps->psBiquadMale = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psConfig, pcPrefix,
                                                    iFrameshift, fSampleRate, iNumChannels, ps->iNumBiquads,
                                                    TOVIX_BIQUAD_BANDPASS, ps->fCutoffMaleLow, ps->fCutoffMaleHigh);
    if (!TovixAlgCoreCommonDeEsserMade(ps, ps->psBiquadMale,
                                       "Initialization of biquad module (bandpass male) for de-esser failed!", destroy))
        return nullptr;
    ps->psBiquadFemale = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psConfig, pcPrefix,
                                                      iFrameshift, fSampleRate, iNumChannels, ps->iNumBiquads,
                                                      TOVIX_BIQUAD_BANDPASS, ps->fCutoffFemaleLow,
                                                      ps->fCutoffFemaleHigh);
    if (!TovixAlgCoreCommonDeEsserMade(ps, ps->psBiquadFemale,
                                       "Initialization of biquad module (bandpass female) for de-esser failed!",
                                       destroy))
        return nullptr;
    // A prefix "Mic" gives "MicCompressor". The string is a named local, so the pointer from
    // c_str() stays valid during the call.
    const std::string sCompressorPrefix = std::string(pcPrefix) + "Compressor";
    ps->psCompressor = TovixAlgCoreCommonCompressorInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                        sCompressorPrefix.c_str(), iFrameshift, fSampleRate,
                                                        iNumChannels);
    return TovixAlgCoreCommonDeEsserFinish(ps, &kType, ps->psCompressor, destroy);
}

void TovixAlgCoreCommonDeEsserProcess(tTovixAlgCoreCommonDeEsser* ps, T_FLOAT** ppfFrames)
{
    tTovixAlgCoreProfiler* psProfiler = ps->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    const int F = ps->iFrameshift;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        // Two separate copies are needed: the cascades filter ppfBpSignal in place, and the
        // compressor later overwrites ppfFrames, after which the unprocessed frame would be lost
        // to ppfInput.
        TovixPalCopy1DFloat(ppfFrames[c], ps->ppfBpSignal[c], F);
        TovixPalCopy1DFloat(ppfFrames[c], ps->ppfInput[c], F);
        // One load feeds both switches, so a change from the GUI thread between the two stores
        // cannot turn both cascades on or both off. Reducing the byte to 0 or 1 matters for the
        // subtraction: a stored 2 becomes 1 and gives the female switch 0, whereas 1 - 2 would be
        // non-zero and leave both on.
        const T_BOOL bMale = TovixAlgCoreFieldLoad(&ps->pbMale[c]) ? 1 : 0;
        TovixAlgCoreFieldStore(&ps->psBiquadMale->pbChannelActive[c], bMale);
        TovixAlgCoreFieldStore(&ps->psBiquadFemale->pbChannelActive[c], T_BOOL(1 - bMale));
    }
    // Both calls work on the same buffer and rely on a switched-off channel being left as it is;
    // otherwise a channel would pass through two band-passes in series. They must precede the
    // compressor, which takes the filtered buffer as its side chain.
    TovixAlgCoreCommonBiquadProcess(ps->psBiquadMale, ps->ppfBpSignal);
    TovixAlgCoreCommonBiquadProcess(ps->psBiquadFemale, ps->ppfBpSignal);
    TovixAlgCoreCommonCompressorProcess(ps->psCompressor, ppfFrames, ps->ppfBpSignal);
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixPalCopy1DFloat(ppfFrames[c], ps->ppfOutput[c], F);
}

int TovixAlgCoreCommonDeEsserReset(tTovixAlgCoreCommonDeEsser* ps)
{
    // Clears the side chain only; ppfInput and ppfOutput keep the last frame. A failing reset
    // below returns at once, so the sub-modules after it keep their state.
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixPalSet1DFloatToZero(ps->ppfBpSignal[c], ps->iFrameshift);
    int iResult = TovixAlgCoreCommonBiquadReset(ps->psBiquadMale);
    if (iResult != 0)
        return iResult;
    iResult = TovixAlgCoreCommonBiquadReset(ps->psBiquadFemale);
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreCommonCompressorReset(ps->psCompressor);
}

int TovixAlgCoreCommonDeEsserFree(tTovixAlgCoreCommonDeEsser* ps)
{
    if (ps == nullptr)
        return 0;
    return destroy(ps);
}
