/*
 * Weights a copy of each channel's spectrum with one of two band-pass equalisers and hands it,
 * together with the original spectrum, to a compressor that works per subband. Unlike the
 * time-domain module, it picks the equaliser directly for each channel, so just one of the two
 * runs and no channel switches are involved. Init makes the equalisers, gives them one delay line
 * per channel and then makes the compressor; Process depends on those lines, because it passes the
 * channel number as the line number. Input and output spectra are kept in the module beside the
 * side chain.
 */
#include "core/common/deesser_fd.h"

#include <string>

#include "core/common/deesser_steps.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonDeEsserFd tDe;

// There are no band edges in this table, because the two responses belong to the equalisers' own
// configuration. A MaleChannel of 0, the default, selects the female response.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tDe, bActive, "Active").byDefault(1),
    TOVIX_PARAM_ARRAY(tDe, pbMale, "MaleChannel%d", ps->iNumChannels).byDefault(0).written("MaleChannel %d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Frequency-domain de-esser settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Init accepts zero channels as well as zero subbands, so both dimensions go through
// TovixAlgCoreAtLeastOne. The expressions read ps, which is why iNumSubbands has to be stored
// before the spectra are allocated.
#define TOVIX_DE_SPECTRA(field)                                                \
    TOVIX_MODULE_ARRAY(tDe, field, TovixAlgCoreAtLeastOne(ps->iNumChannels),   \
                       TovixAlgCoreAtLeastOne(ps->iNumSubbands))
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tDe, pbMale, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_DE_SPECTRA(ppcBpSignal),
    TOVIX_DE_SPECTRA(ppcInput),
    TOVIX_DE_SPECTRA(ppcOutput),
};
#undef TOVIX_DE_SPECTRA
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tDe, "DeEsserFd", "De-esser (frequency domain)", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Serves Free and a failed Init alike, so each sub-module may still be null. Freeing stops at the
// first non-zero result, and that result also decides between abandoning and destroying the
// module. The sub-modules go first because they live on the memory context that the module holds.
int destroy(tDe* ps)
{
    int iResult = 0;
    if (ps->psEqualizerMale != nullptr)
        iResult = TovixAlgCoreCommonFdEqualizerFree(ps->psEqualizerMale);
    if (iResult == 0 && ps->psEqualizerFemale != nullptr)
        iResult = TovixAlgCoreCommonFdEqualizerFree(ps->psEqualizerFemale);
    if (iResult == 0 && ps->psCompressor != nullptr)
        iResult = TovixAlgCoreCommonCompressorFdFree(ps->psCompressor);
    ps->psEqualizerMale = nullptr;
    ps->psEqualizerFemale = nullptr;
    ps->psCompressor = nullptr;
    if (iResult != 0)  // the buffers stay to the memory context's leak report
        return TovixAlgCoreModuleAbandon(&kType, ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonDeEsserFdGetType()
{
    return &kType;
}

tTovixAlgCoreCommonDeEsserFd* TovixAlgCoreCommonDeEsserFdInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumChannels,
                                                              T_INT iNumSubbands, T_INT iFftSize)
{
    if (pcPrefix == nullptr)
        pcPrefix = "";
    TovixAlgCoreMessage("Initialization of common de-esser...", 0);
    // The sample rate test is negated so that NaN is refused as well. iFftSize is not checked
    // here; it is stored and passed on to the equalisers.
    if (iFrameshift < 1 || iNumChannels < 0 || iNumSubbands < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("De-esser (frequency domain): invalid frameshift, sample rate, channel or subband count.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tDe* ps = TovixAlgCoreCommonDeEsserStart<tDe>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                                  pcPrefix, iFrameshift, fSampleRate, iNumChannels, destroy);
    if (ps == nullptr)
        return nullptr;
    // The start step is not given these two values, so they are set here, ahead of the finish step
    // that receives kType and with it the array sizes depending on iNumSubbands.
    ps->iNumSubbands = iNumSubbands;
    ps->iFftSize = iFftSize;

    const std::string sPrefix(pcPrefix);
    // The 1 is the channel count: one response serves all channels, and the separate histories
    // come from the delay lines set up below. A prefix "Mic" makes this equaliser "MicBpMale" and
    // the other one "MicBpFemale", so each can have its own configuration.
    ps->psEqualizerMale = TovixAlgCoreCommonFdEqualizerInit(psConfig, ps->psMemManagement, iFrameshift, fSampleRate,
                                                            1, iNumSubbands, iFftSize, (sPrefix + "BpMale").c_str());
    if (!TovixAlgCoreCommonDeEsserMade(ps, ps->psEqualizerMale,
                                       "Initialization of equalizer module (bandpass male) for de-esser failed!",
                                       destroy))
        return nullptr;
    ps->psEqualizerFemale = TovixAlgCoreCommonFdEqualizerInit(psConfig, ps->psMemManagement, iFrameshift,
                                                              fSampleRate, 1, iNumSubbands, iFftSize,
                                                              (sPrefix + "BpFemale").c_str());
    if (!TovixAlgCoreCommonDeEsserMade(ps, ps->psEqualizerFemale,
                                       "Initialization of equalizer module (bandpass female) for de-esser failed!",
                                       destroy))
        return nullptr;
    // The band-passes are one-channel responses shared by every channel, but
    // a phase equaliser keeps past spectra: one delay line per channel, so
    // no channel continues from another channel's spectra.
    if (TovixAlgCoreCommonFdEqualizerSetLines(ps->psEqualizerMale, TovixAlgCoreAtLeastOne(iNumChannels)) != 0 ||
        TovixAlgCoreCommonFdEqualizerSetLines(ps->psEqualizerFemale, TovixAlgCoreAtLeastOne(iNumChannels)) != 0)
    {
        TovixAlgCoreMessage("De-esser (frequency domain): the band-passes' delay lines could not be allocated.",
                            TOVIX_MESSAGE_ERROR);
        // The earlier steps pass destroy to a helper, but this check is made by hand and has to
        // clean up itself. At this point both equalisers exist and psCompressor has not been made,
        // which destroy handles through its null tests.
        destroy(ps);
        return nullptr;
    }
    ps->psCompressor = TovixAlgCoreCommonCompressorFdInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                          (sPrefix + "Compressor").c_str(), iFrameshift, fSampleRate,
                                                          iNumChannels, iNumSubbands);
    // The compressor pointer is passed on without a test here, so a failed compressor is left to
    // the finish step, which gets destroy for that case.
    return TovixAlgCoreCommonDeEsserFinish(ps, &kType, ps->psCompressor, destroy);
}

void TovixAlgCoreCommonDeEsserFdProcess(tTovixAlgCoreCommonDeEsserFd* ps, tTovixAlgCoreComplex** ppcSpectra)
{
    tTovixAlgCoreProfiler* psProfiler = ps->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    const int S = ps->iNumSubbands;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        // The equaliser works in place on ppcBpSignal and the compressor in place on ppcSpectra,
        // so the side chain and the untouched input each need their own copy before either of them
        // runs.
        TovixPalCopy1DComplex(ppcSpectra[c], ps->ppcBpSignal[c], S);
        TovixPalCopy1DComplex(ppcSpectra[c], ps->ppcInput[c], S);
        TovixAlgCoreCommonFdEqualizerProcessLine(TovixAlgCoreFieldLoad(&ps->pbMale[c]) ? ps->psEqualizerMale
                                                                                       : ps->psEqualizerFemale,
                                                 ps->ppcBpSignal[c], c);
    }
    // Runs after the loop because it takes all channels at once and needs every side chain already
    // weighted. ppcOutput can be filled only afterwards, when ppcSpectra holds the reduced
    // spectra.
    TovixAlgCoreCommonCompressorFdProcess(ps->psCompressor, ppcSpectra, ps->ppcBpSignal);
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixPalCopy1DComplex(ppcSpectra[c], ps->ppcOutput[c], S);
}

int TovixAlgCoreCommonDeEsserFdReset(tTovixAlgCoreCommonDeEsserFd* ps)
{
    // Only the side chain is zeroed; ppcInput and ppcOutput go on showing the last frame until the
    // next Process call.
    for (int c = 0; c < ps->iNumChannels; ++c)
        for (int k = 0; k < ps->iNumSubbands; ++k)
            ps->ppcBpSignal[c][k] = tTovixAlgCoreComplex{0.0f, 0.0f};
    // Both equalisers are reset whatever band the channels use at the moment, so a later change of
    // pbMale does not bring back spectra from before the reset. An error returns immediately and
    // leaves the remaining sub-modules as they were.
    int iResult = TovixAlgCoreCommonFdEqualizerReset(ps->psEqualizerMale);
    if (iResult != 0)
        return iResult;
    iResult = TovixAlgCoreCommonFdEqualizerReset(ps->psEqualizerFemale);
    if (iResult != 0)
        return iResult;
    return TovixAlgCoreCommonCompressorFdReset(ps->psCompressor);
}

int TovixAlgCoreCommonDeEsserFdFree(tTovixAlgCoreCommonDeEsserFd* ps)
{
    // Null counts as already freed and returns 0, so a caller can pass on the result of a failed
    // Init.
    if (ps == nullptr)
        return 0;
    return destroy(ps);
}
