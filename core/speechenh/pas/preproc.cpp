/*
 * Filters the microphone frames in place and then turns them into spectra, one Process call per
 * frame. Init creates the module from its settings table and adds the highpass and the analysis
 * filterbank as children, each only if its enable flag is set, so either child pointer can stay
 * null. Process runs the highpass first because the filterbank reads the same sample buffer. Reset
 * and Free go through the children that exist, and Init relies on Free to take down a half-built
 * module.
 */
#include "core/speechenh/pas/preproc.h"

#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_create.h"
#include "core/speechenh/part_runs.h"

namespace
{

typedef tTovixAlgCoreSpeechenhPasPreproc tPre;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPre, bEnabledHighpassMic, "EnabledHighpassMic")
        .byDefault(1)
        .shape()
        .written("Enabled HighpassMic")
        .column(22),
    TOVIX_PARAM(tPre, bEnabledAnaFBMic, "EnabledAnaFBMic").byDefault(1).shape().written("Enabled AnaFBMic").column(22),
    TOVIX_PARAM(tPre, iHighpassMicNumBiquads, "HighpassMicNumBiquads").byDefault(1).range(0, 16).shape(),
    TOVIX_PARAM(tPre, iPreEmphaseNumBiquads, "PreEmphaseNumBiquads").range(0, 16).shape(),
    // The switches of the highpass and the analysis filterbank, read once
    // each part is built.
    TOVIX_PARAM_CHILD(tPre, psHighpassMic, bActive, "ActivePreprocMicHighpass").written("Active Preproc MicHighpass"),
    TOVIX_PARAM_CHILD(tPre, psAnaFBMic, bActive, "ActivePreprocMicAnaFB").written("Active Preproc MicAnaFB"),
};
// The two switches are found by position from the end of kSettings: with six entries they are
// indices 4 and 5. The TOVIX_PARAM_CHILD lines must stay last and in this order, or Init would
// read the wrong setting once a child is built.
const tTovixAlgCoreParam* const kHighpassSwitch = &kSettings[sizeof(kSettings) / sizeof(kSettings[0]) - 2];
const tTovixAlgCoreParam* const kAnaFBSwitch = &kSettings[sizeof(kSettings) / sizeof(kSettings[0]) - 1];
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("PAS pre-processing", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tPre, "Preproc", "Preprocessing",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// Reports the text, frees whatever exists so far and yields null, so Init can leave with one
// return statement. Free skips children that are still null, which lets this serve both build
// steps.
tPre* failed(tPre* ps, const char* pcText)
{
    TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
    TovixAlgCoreSpeechenhPasPreprocFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasPreprocGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhPasPreproc* TovixAlgCoreSpeechenhPasPreprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumMicIn, T_BOOL bLowDelay, T_INT iPreEmphaseNumBiquads)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the PAS preprocessing module...", TOVIX_MESSAGE_DEBUG);
    // 2.
    const auto setUp = [&](tPre* ps) {
        ps->iFftSize = iFftSize;
        // Counts the bins from DC up to and including the Nyquist bin: an FFT size of 512 gives
        // 512 * 0.5 + 1 = 257.
        ps->iNumBins = int(float(iFftSize) * 0.5f + 1.0f);
        ps->iNumSubbands = iNumSubbands;
        ps->iNumMicIn = iNumMicIn;
        // The settings table has no default for this field, so the caller's argument is its
        // starting value.
        ps->iPreEmphaseNumBiquads = iPreEmphaseNumBiquads;
    };
    tPre* ps = TovixSpeechenhPartCreate<tPre>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                              iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // 3.
    if (ps->bEnabledHighpassMic)
    {
        // The child hangs below this module's own memory manager and profiler, which is why Free
        // releases the children before it destroys the module.
        ps->psHighpassMic = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psConfig, "HighpassMic",
                                                         iFrameshift, fSampleRate, iNumMicIn,
                                                         ps->iHighpassMicNumBiquads, TOVIX_BIQUAD_HIGHPASS, 100.0f,
                                                         0.0f);
        if (ps->psHighpassMic == nullptr)
            return failed(ps, "Initialization of the highpass filter for microphone signals has not been successful");
        // The switch is the child's own bActive, reached through psHighpassMic, so it can be read
        // only after the child exists. Without a configuration the child keeps the state its init
        // gave it.
        if (psConfig != nullptr)
            TovixAlgCoreParamRead(kHighpassSwitch, ps, "", psConfig, iFrameshift, fSampleRate);
        TovixAlgCoreMessage("Initialization of the highpass filter for microphone signals has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    // 4.
    if (ps->bEnabledAnaFBMic)
    {
        // Takes the number of pre-emphasis biquads from ps and not from the argument, so that a
        // value the settings put there is the one used.
        ps->psAnaFBMic = TovixAlgCoreCommonFilterbankAnalysisInit(
            ps->psMemManagement, ps->psProfiler, psConfig, "", "AnaFBMic", nullptr, bLowDelay, iFftSize, iFrameshift,
            fSampleRate, iNumMicIn, ps->iPreEmphaseNumBiquads);
        // Pre-emphasis is optional: a null psPreEmphasis skips the type setting by short-circuit.
        // If it exists and its type cannot be set, that counts as a failed filterbank.
        if (ps->psAnaFBMic == nullptr ||
            (ps->psAnaFBMic->psPreEmphasis != nullptr &&
             TovixAlgCoreCommonBiquadSetFilterType(ps->psAnaFBMic->psPreEmphasis, psConfig, "PreEmphase",
                                                    TOVIX_BIQUAD_PREEMPHASIS) != 0))
            return failed(ps,
                          "Initialization of the analysis filterbank for microphone signals has not been successful");
        if (psConfig != nullptr)
            TovixAlgCoreParamRead(kAnaFBSwitch, ps, "", psConfig, iFrameshift, fSampleRate);
        TovixAlgCoreMessage("Initialization of the analysis filterbank for microphone signals has been successful",
                            TOVIX_MESSAGE_DEBUG);
    }
    return ps;
}

void TovixAlgCoreSpeechenhPasPreprocProcess(tTovixAlgCoreSpeechenhPasPreproc* ps, T_FLOAT** ppfMicIn,
                                            tTovixAlgCoreComplex** ppcMicSpec)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // With zero microphones neither buffer is touched.
    if (ps->iNumMicIn > 0)
    {
        // If the highpass does not run, the filterbank below simply gets the unfiltered samples.
        if (TovixSpeechenhPartRuns(ps->psHighpassMic))
            TovixAlgCoreCommonBiquadProcess(ps->psHighpassMic, ppfMicIn);
        // The else branch overwrites the spectra so that no values of an earlier frame remain in
        // them. It covers iNumSubbands values per microphone; bins above that are not written
        // here.
        if (TovixSpeechenhPartRuns(ps->psAnaFBMic))
            TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFBMic, ppfMicIn, ppcMicSpec);
        else
            TovixPalSet2DComplexToTinyNoise(ppcMicSpec, ps->iNumMicIn, ps->iNumSubbands);
    }
}

int TovixAlgCoreSpeechenhPasPreprocReset(tTovixAlgCoreSpeechenhPasPreproc* ps)
{
    if (ps->psHighpassMic != nullptr)
        TovixAlgCoreCommonBiquadReset(ps->psHighpassMic);
    if (ps->psAnaFBMic != nullptr)
        return TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnaFBMic);
    return 0;
}

int TovixAlgCoreSpeechenhPasPreprocFree(tTovixAlgCoreSpeechenhPasPreproc* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psAnaFBMic != nullptr)
        iResult = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnaFBMic);
    if (iResult == 0 && ps->psHighpassMic != nullptr)
        iResult = TovixAlgCoreCommonBiquadFree(ps->psHighpassMic);
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    // A child's error code takes precedence over the result of destroying the module, which is
    // attempted either way.
    return iResult != 0 ? iResult : iDeinit;
}
