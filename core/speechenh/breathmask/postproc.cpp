/*
 * Turns the mask's loudspeaker, radio and recognizer spectra into time frames and shapes their
 * level. Init reads the settings first, because the Enabled flags decide which child stages are
 * built; a stage that is not built keeps a null pointer, and Process skips it. A frame passes
 * through gain control on the loudspeaker spectra, synthesis, equalisers, output gains and
 * limiters, with the later stages working in place on what the earlier ones left. The children are
 * created on the post-processing module's own memory management, so Free releases them before the
 * module itself. The gain stage and the placeholder VAD are small modules of their own, with their
 * own descriptors, Init and Free.
 */
#include "core/speechenh/breathmask/postproc.h"

#include <cmath>
#include <initializer_list>

#include "core/common/limiter_cubic.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/breathmask/preproc.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskPostproc tPost;
typedef tTovixAlgCoreSpeechenhBreathmaskPostprocGain tGain;
typedef tTovixAlgCoreSpeechenhBreathmaskPostprocVad tVad;

// ------------------------------------------------------------------ gain

// A gain the stage cannot use (not finite, or above 200 dB) keeps its
// factor (1, as init set it).
bool usableGain(const tTovixAlgCoreParam*, const char*, const char* pcKey, double dValue, double)
{
    // The limit bounds the factor at 10^(200/20) = 1e10, which a float still holds. There is no
    // lower limit: any finite negative level passes, and -200 dB gives 1e-10. The finite test also
    // turns away an infinite level of either sign.
    if (std::isfinite(dValue) && dValue <= 200.0)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "speechenh_breathmask.ini: %s = %g cannot be used, keeping gain 0 dB.",
                         pcKey, dValue);
    return false;
}

// The keys give the level change of each output in dB; the factor
// multiplies the samples, so it is 10^(x/20) (-6 -> x0.5012) and is written
// back as 20 log10(factor).  The file pads the loudspeaker keys to the radio
// keys' length (three blanks before "=" whatever the number).
const tTovixAlgCoreParam kGainSettings[] = {
    TOVIX_PARAM(tGain, bActive, "PostprocGainActive").written("Postproc Gain Active").column(30).byDefault(0),
    TOVIX_PARAM_ARRAY(tGain, pfGain, "PostprocGainLsp%d", ps->iNumLspOut)
        .written("Postproc Gain Lsp%d  ")
        .dbWithoutUnit()
        .byDefault(0)
        .max(200)
        .unit("dB")
        .ownerChecks(&usableGain),
    TOVIX_PARAM_ARRAY(tGain, pfGainRadio, "PostprocGainRadio%d", ps->iNumRadioOut)
        .written("Postproc Gain Radio%d")
        .dbWithoutUnit()
        .byDefault(0)
        .max(200)
        .unit("dB")
        .ownerChecks(&usableGain),
};
const tTovixAlgCoreParamTable kGainSettingsTable = TOVIX_PARAM_TABLE("Breathing mask gain", kGainSettings);
const tTovixAlgCoreParamTable* const kGainTables[] = {&kGainSettingsTable};
// The lengths are taken from the channel counts in ps, so both counts must be set before the
// arrays are allocated. The AtLeastOne wrapper gives a count of 0 a length too, while the loops in
// Process still run over the true count.
const tTovixAlgCoreModuleArray kGainArrays[] = {
    TOVIX_MODULE_ARRAY(tGain, pfGain, TovixAlgCoreAtLeastOne(ps->iNumLspOut)),
    TOVIX_MODULE_ARRAY(tGain, pfGainRadio, TovixAlgCoreAtLeastOne(ps->iNumRadioOut)),
};
// Create, the array allocation and Destroy must all be given this same descriptor, as it tells
// them which arrays belong to the module.
const tTovixAlgCoreModuleType kGainType =
    TOVIX_MODULE_TYPE(tGain, "Gain", "Gain", TOVIX_MODULE_PROFILER_ALWAYS, kGainArrays,
                      TOVIX_MODULE_COUNT(kGainArrays), kGainTables, TOVIX_MODULE_COUNT(kGainTables));

// ------------------------------------------------------------- VAD stand-in

const tTovixAlgCoreModuleType kVadType =
    TOVIX_MODULE_TYPE(tVad, "VAD", "VAD", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);

// -------------------------------------------------------- post-processing

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPost, bActive, "PostprocActive").written("Postproc Active").byDefault(0),
    TOVIX_PARAM(tPost, bSynfbEnabled, "PostprocSynfbEnabled")
        .written("Postproc Synfb Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPost, bLimiterEnabled, "PostprocLimiterEnabled")
        .written("Postproc Limiter Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPost, bGainEnabled, "PostprocGainEnabled")
        .written("Postproc Gain Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPost, bAgcEnabled, "PostprocAgcEnabled")
        .written("Postproc Agc Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPost, bNdgcEnabled, "PostprocNdgcEnabled")
        .written("Postproc Ndgc Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPost, bTdEqLoudspEnabled, "PostprocTdEqLoudspEnabled")
        .written("Postproc TdEqLoudsp Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPost, bTdEqRadioEnabled, "PostprocTdEqRadioEnabled")
        .written("Postproc TdEqRadio Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPost, iWindowLengthSynthesisFilterbank, "WindowLengthSynthesisFilterbank").column(36)
        .range(1, 8192)
        .shape(),
    // The loudspeaker synthesis filterbank's switch (it stands for all
    // three), read once the filterbanks are built.
    TOVIX_PARAM_CHILD(tPost, psSynFbLsp, bActive, "PostprocSynfbActive").written("Postproc Synfb Active"),
    // The gain controls' switches, read over what each control read under
    // its own keys once it is built (the writers write those).
    TOVIX_PARAM_CHILD(tPost, psAgc, bActive, "PostprocAgcActive"),
    TOVIX_PARAM_CHILD(tPost, psNdgc, bActive, "PostprocNdgcActive"),
};
// The three switches are found by their distance from the end of kSettings, which has 12 entries:
// index 9 is the synthesis switch, 10 the AGC switch and 11 the NDGC switch. An entry added after
// them, or a change in their order, would make these pointers name the wrong setting without a
// compile error. New entries belong before the three.
const tTovixAlgCoreParam* const kSynfbSwitch = &kSettings[sizeof(kSettings) / sizeof(kSettings[0]) - 3];
const tTovixAlgCoreParam* const kAgcSwitch = &kSettings[sizeof(kSettings) / sizeof(kSettings[0]) - 2];
const tTovixAlgCoreParam* const kNdgcSwitch = &kSettings[sizeof(kSettings) / sizeof(kSettings[0]) - 1];
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Breathing mask post-processing", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
// The module declares no arrays of its own (null and 0), only the settings table.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPost, "Postproc", "Post processing", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kTables,
                      TOVIX_MODULE_COUNT(kTables));

// A stage takes part in a frame when it was built and its own switch is on. The null test comes
// first, so a stage left out at init is never dereferenced. The switch is loaded anew at each
// call, so a change takes effect at the next frame without rebuilding anything.
template <typename M>
bool runs(const M* psModule)
{
    return psModule != nullptr && TovixAlgCoreFieldLoad(&psModule->bActive) != 0;
}

// Lets Init undo a partial build in one return statement. Free tests each child pointer, so this
// works at any step, provided that children not yet built are null in ps.
tPost* failed(tPost* ps)
{
    TovixAlgCoreSpeechenhBreathmaskPostprocFree(ps);
    return nullptr;
}

// Builds one synthesis filterbank for a group of outputs and loads its de-emphasis filters. It
// takes its sizes from ps, so the settings must have been read before. On failure the filterbank
// is released here and null is returned; the caller has not stored it in ps yet, so Free could not
// reach it.
tTovixAlgCoreCommonFilterbankSynthesis* makeSynthesis(tPost* ps, const tTovixAlgCoreConfig* psConfig,
                                                      const char* pcDescription, int iChannels)
{
    tTovixAlgCoreCommonFilterbankSynthesis* psFb = TovixAlgCoreCommonFilterbankSynthesisInit(
        ps->psMemManagement, ps->psProfiler, psConfig, "", "SynFB", pcDescription, ps->bLowDelayProcessingEnabled,
        ps->iFftSize, ps->iWindowLengthSynthesisFilterbank, ps->iFrameshift, ps->fSampleRate, iChannels,
        ps->iNumPreDeEmphaseBiquads);
    if (psFb == nullptr)
        return nullptr;
    int iResult = 0;
    const T_FLOAT* c = ps->pfDeEmphaseCoeffs;
    // The pointer c does not advance: each biquad of the cascade gets the same five coefficients.
    // With 2 biquads, sections 0 and 1 are identical and the de-emphasis is applied twice.
    for (int i = 0; i < ps->iNumPreDeEmphaseBiquads && psFb->psDeEmphasis != nullptr; ++i)
        iResult = TovixAlgCoreCommonBiquadSetCoefficients(psFb->psDeEmphasis, i, c[0], c[1], c[2], c[3], c[4]);
    // With a biquad count of 0 the loop does not run, iResult stays 0 and a missing de-emphasis
    // filter is accepted. With a count above 0 its absence is an error, since the output would
    // otherwise go out without the filtering asked for.
    if (iResult != 0 || (ps->iNumPreDeEmphaseBiquads > 0 && psFb->psDeEmphasis == nullptr))
    {
        TovixAlgCoreCommonFilterbankSynthesisFree(psFb);
        return nullptr;
    }
    return psFb;
}

// AGC on the loudspeaker spectra with its switch entry and its placeholder VAD.
bool makeGainControl(tPost* ps, const tTovixAlgCoreConfig* psConfig, const char* pcKeyAfter,
                     const tTovixAlgCoreParam* psSwitch, tTovixAlgCoreCommonAgc** ppsAgc, tVad** ppsVad)
{
    *ppsAgc = TovixAlgCoreCommonAgcInit(ps->psMemManagement, ps->psProfiler, psConfig, "Postproc", pcKeyAfter,
                                        ps->iFrameshift, ps->fSampleRate, ps->iNumBins, ps->iNumLspOut, 0, 0);
    if (*ppsAgc == nullptr)
        return false;
    // The switch entry reaches bActive through the child pointer in ps, so ppsAgc must point to
    // the very field that psSwitch names, and the control must already be stored there. Read after
    // the control's own init, this value replaces the one found under the control's own keys.
    // Without a configuration the control keeps the state its init gave it.
    if (psConfig != nullptr)
        TovixAlgCoreParamRead(psSwitch, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    *ppsVad = TovixAlgCoreSpeechenhBreathmaskPostprocVadInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                             ps->iFrameshift, ps->iNumBins, ps->iNumLspOut,
                                                             ps->iNumRadioOut, ps->fSampleRate, "VAD");
    // On false the control just built stays in ps, where the caller's failed() finds and frees it.
    return *ppsVad != nullptr;
}

}  // namespace

// Hands out the descriptor that Init and Free work with, so the caller must not free it.
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskPostprocGetType()
{
    return &kType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskPostprocGainGetType()
{
    return &kGainType;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskPostprocVadGetType()
{
    return &kVadType;
}

// ------------------------------------------------------------------ gain

tTovixAlgCoreSpeechenhBreathmaskPostprocGain* TovixAlgCoreSpeechenhBreathmaskPostprocGainInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_INT iNumLspOut, T_INT iNumRadioOut,
    T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of the Breathing mask postprocessing module...", TOVIX_MESSAGE_DEBUG);
    tGain* ps = TovixAlgCoreModuleCreate<tGain>(&kGainType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // The counts come before the allocation, because the array lengths are computed from them.
    ps->iNumLspOut = iNumLspOut;
    ps->iNumRadioOut = iNumRadioOut;
    if (TovixAlgCoreModuleAllocArrays(&kGainType, ps) != 0)
    {
        // Nothing but the module itself exists at this point, so destroying it is the whole
        // cleanup.
        TovixAlgCoreModuleDestroy(&kGainType, ps);
        return nullptr;
    }
    // The switch off, every gain 0 dB (factor 1).
    TovixAlgCoreParamTableSetDefaults(&kGainSettingsTable, ps);
    // Without a configuration the stage is valid but switched off, with factors of 1.
    if (psConfig == nullptr)
        return ps;
    // The defaults must already be in place, since a value that usableGain turns away leaves its
    // field as it was.
    TovixAlgCoreParamTableRead(&kGainSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    return ps;
}

void TovixAlgCoreSpeechenhBreathmaskPostprocGainProcess(tTovixAlgCoreSpeechenhBreathmaskPostprocGain* ps,
                                                        T_FLOAT** ppfLspOut, T_FLOAT** ppfRadioOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    for (int i = 0; i < ps->iNumLspOut; ++i)
        TovixPalMult1DFloatWithScalar(ppfLspOut[i], TovixAlgCoreFieldLoad(&ps->pfGain[i]), ps->iFrameshift);
    for (int i = 0; i < ps->iNumRadioOut; ++i)
        TovixPalMult1DFloatWithScalar(ppfRadioOut[i], TovixAlgCoreFieldLoad(&ps->pfGainRadio[i]), ps->iFrameshift);
}

int TovixAlgCoreSpeechenhBreathmaskPostprocGainFree(tTovixAlgCoreSpeechenhBreathmaskPostprocGain* ps)
{
    return TovixAlgCoreModuleDestroy(&kGainType, ps);
}

// ------------------------------------------------------------- VAD stand-in

tTovixAlgCoreSpeechenhBreathmaskPostprocVad* TovixAlgCoreSpeechenhBreathmaskPostprocVadInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig*,
    T_INT iFrameshift, T_INT iNumBins, T_INT iNumLspOut, T_INT iNumRadioOut, T_FLOAT fSampleRate,
    const char* pcName)
{
    // The configuration argument is unnamed because nothing is read from it.
    TovixAlgCoreMessage("Initialization of the Breathing mask postprocessing module...", TOVIX_MESSAGE_DEBUG);
    tVad* ps = TovixAlgCoreModuleCreate<tVad>(&kVadType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                              pcName);
    if (ps == nullptr)
        return nullptr;
    // The module is created switched off and only records its dimensions; no processing function
    // for it is defined here.
    ps->bActive = 0;
    ps->iNumBins = iNumBins;
    ps->iNumLspOut = iNumLspOut;
    ps->iNumRadioOut = iNumRadioOut;
    return ps;
}

int TovixAlgCoreSpeechenhBreathmaskPostprocVadFree(tTovixAlgCoreSpeechenhBreathmaskPostprocVad* ps)
{
    return TovixAlgCoreModuleDestroy(&kVadType, ps);
}

// -------------------------------------------------------- post-processing

tTovixAlgCoreSpeechenhBreathmaskPostproc* TovixAlgCoreSpeechenhBreathmaskPostprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumBins, T_INT iFrameshift, T_INT iNumLspOut,
    T_INT iNumRadioOut, T_INT iNumRecognizerOut, T_FLOAT fSampleRate, T_INT iNumPreDeEmphaseBiquads,
    T_BOOL bLowDelay)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the Breathing mask postprocessing module...", TOVIX_MESSAGE_DEBUG);
    // 2., 3.
    const auto setUp = [&](tPost* ps) {
        // This lambda is handed to the part creation together with the settings table. It captures
        // Init's arguments by reference, which is sound because it is used only within that call.
        ps->iFftSize = iFftSize;
        ps->iNumBins = iNumBins;
        // The settings table gives this field no default of its own, so the FFT size serves as
        // one. The key accepts 1 to 8192.
        ps->iWindowLengthSynthesisFilterbank = iFftSize;
        ps->iNumLspOut = iNumLspOut;
        ps->iNumRadioOut = iNumRadioOut;
        ps->iNumRecognizerOut = iNumRecognizerOut;
        ps->bLowDelayProcessingEnabled = bLowDelay;
        ps->iNumPreDeEmphaseBiquads = iNumPreDeEmphaseBiquads;
        // A copy of the shared de-emphasis set is kept in ps, from where makeSynthesis loads it
        // into the loudspeaker, radio and recognizer filterbanks alike.
        for (int i = 0; i < 5; ++i)
            ps->pfDeEmphaseCoeffs[i] = kTovixBreathmaskDeEmphase[i];
    };
    // From here on the Enabled flags and the synthesis window length are settled, and the steps
    // below build according to them.
    tPost* ps = TovixSpeechenhPartCreate<tPost>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                                iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // The radio equaliser works on radio frame 0: without radio outputs
    // there is none.
    if (ps->bTdEqRadioEnabled && iNumRadioOut < 1)
    {
        TovixAlgCoreMessage("Number of Breathmask Postprocessing radio outputs is 0. Radio equalizer disabled.",
                            TOVIX_MESSAGE_WARNING);
        // Clearing the flag keeps the equaliser from being built, so its pointer stays null and
        // Process passes over it. Process relies on this: it does not check the radio count before
        // that stage.
        ps->bTdEqRadioEnabled = 0;
    }
    // 4.
    if (ps->bSynfbEnabled)
    {
        // Each filterbank is stored in ps as soon as it exists, so that a failure of a later one
        // still frees the earlier ones.
        ps->psSynFbLsp = makeSynthesis(ps, psConfig, "Lsp Signals", iNumLspOut);
        if (ps->psSynFbLsp == nullptr)
            return failed(ps);
        ps->psSynFbRadio = makeSynthesis(ps, psConfig, "Radio Signals", iNumRadioOut);
        if (ps->psSynFbRadio == nullptr)
            return failed(ps);
        ps->psSynFbRecognizer = makeSynthesis(ps, psConfig, "Recognizer Signals", iNumRecognizerOut);
        if (ps->psSynFbRecognizer == nullptr)
            return failed(ps);
        // This read must wait until the loudspeaker filterbank exists, because the entry writes
        // into that child.
        if (psConfig != nullptr)
            TovixAlgCoreParamRead(kSynfbSwitch, ps, "", psConfig, iFrameshift, fSampleRate);
        // The configured switch lands in the loudspeaker filterbank alone, so it is copied to the
        // other two. Process later asks only the loudspeaker filterbank and runs all three by its
        // answer.
        ps->psSynFbRadio->bActive = ps->psSynFbRecognizer->bActive = ps->psSynFbLsp->bActive;
    }
    // 5.
    if (ps->bTdEqLoudspEnabled)
    {
        ps->psTdEqLoudsp = TovixAlgCoreCommonEqualizerPeakInit(ps->psMemManagement, psConfig, "PostprocLoudspeaker",
                                                               "Channel", iFrameshift, iNumLspOut, fSampleRate);
        if (ps->psTdEqLoudsp == nullptr)
            return failed(ps);
    }
    if (ps->bTdEqRadioEnabled)
    {
        // The radio equaliser has one channel whatever the number of radio outputs, so radio
        // frames 1 and up pass it unchanged.
        ps->psTdEqRadio = TovixAlgCoreCommonEqualizerPeakInit(ps->psMemManagement, psConfig, "PostprocRadio",
                                                              "Channel", iFrameshift, 1, fSampleRate);
        if (ps->psTdEqRadio == nullptr)
            return failed(ps);
    }
    // 6. / 7.
    if (ps->bAgcEnabled && !makeGainControl(ps, psConfig, "Radio", kAgcSwitch, &ps->psAgc, &ps->psAgcVad))
        return failed(ps);
    // Both controls are sized for the loudspeaker outputs and run on the loudspeaker spectra;
    // "Radio" and "Lsp" are only parts of the key names under which each finds its settings.
    if (ps->bNdgcEnabled && !makeGainControl(ps, psConfig, "Lsp", kNdgcSwitch, &ps->psNdgc, &ps->psNdgcVad))
        return failed(ps);
    // 8.
    if (ps->bLimiterEnabled)
    {
        // The two limiters share the key prefix "PostprocLimiter", and so their settings, but each
        // has its own channel count and its own state.
        ps->psLimiterLsp = TovixAlgCoreCommonLimiterInit(ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift,
                                                         iNumLspOut, fSampleRate, "PostprocLimiter");
        if (ps->psLimiterLsp == nullptr)
            return failed(ps);
        ps->psLimiterRadio = TovixAlgCoreCommonLimiterInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                           iFrameshift, iNumRadioOut, fSampleRate, "PostprocLimiter");
        if (ps->psLimiterRadio == nullptr)
            return failed(ps);
    }
    // 9.
    if (ps->bGainEnabled)
    {
        ps->psGain = TovixAlgCoreSpeechenhBreathmaskPostprocGainInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                     iFrameshift, iNumLspOut, iNumRadioOut,
                                                                     fSampleRate);
        if (ps->psGain == nullptr)
            return failed(ps);
    }
    return ps;
}

void TovixAlgCoreSpeechenhBreathmaskPostprocProcess(tTovixAlgCoreSpeechenhBreathmaskPostproc* ps,
                                                    tTovixAlgCoreComplex** ppcLspOut,
                                                    tTovixAlgCoreComplex** ppcRadioOut,
                                                    tTovixAlgCoreComplex** ppcRecognizerOut, T_FLOAT** ppfLspOut,
                                                    T_FLOAT** ppfRadioOut, T_FLOAT** ppfRecognizerOut, T_FLOAT**)
{
    // The last argument is unnamed and unused. The recognizer output gets synthesis alone: no
    // equaliser, gain or limiter below touches it.
    const int F = ps->iFrameshift;
    // 1.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // 2. / 3.
    if (ps->iNumLspOut > 0)
    {
        // The two controls work in series on the same spectra. When both are on, the AGC sees the
        // level that the NDGC has already changed, so swapping them would change the result. They
        // must also come before synthesis, which turns these spectra into the output frames.
        if (runs(ps->psNdgc))
            TovixAlgCoreCommonAgcProcess(ps->psNdgc, ppcLspOut, nullptr, nullptr);
        if (runs(ps->psAgc))
            TovixAlgCoreCommonAgcProcess(ps->psAgc, ppcLspOut, nullptr, nullptr);
    }
    // 4.  Without synthesis nothing writes the frames: they are zeroed, so
    // that the stages below do not work on the last frame again.
    if (ps->bSynfbEnabled && runs(ps->psSynFbLsp))
    {
        // The groups are checked one by one, as a mask may have no outputs of some kind; its
        // filterbank is then built but not run.
        if (ps->iNumLspOut > 0)
            TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynFbLsp, ppcLspOut, ppfLspOut);
        if (ps->iNumRadioOut > 0)
            TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynFbRadio, ppcRadioOut, ppfRadioOut);
        if (ps->iNumRecognizerOut > 0)
            TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynFbRecognizer, ppcRecognizerOut, ppfRecognizerOut);
    }
    else
    {
        // If the caller passes the same buffers every frame, a gain of 0.5 would otherwise turn a
        // left-over sample of 0.8 into 0.4, then 0.2, and so on. The recognizer frames are cleared
        // too, so that stale speech is not handed on.
        TovixPalSet2DFloatToZero(ppfLspOut, ps->iNumLspOut, F);
        TovixPalSet2DFloatToZero(ppfRadioOut, ps->iNumRadioOut, F);
        TovixPalSet2DFloatToZero(ppfRecognizerOut, ps->iNumRecognizerOut, F);
    }
    // 5.
    if (runs(ps->psTdEqLoudsp) && ps->iNumLspOut > 0)
        TovixAlgCoreCommonEqualizerPeakProcess(ps->psTdEqLoudsp, ppfLspOut);
    // No count check is needed here: Init builds this equaliser only when there is at least one
    // radio output.
    if (runs(ps->psTdEqRadio))
        TovixAlgCoreCommonEqualizerPeakProcess(ps->psTdEqRadio, ppfRadioOut);
    // 6.
    if (runs(ps->psGain))
        TovixAlgCoreSpeechenhBreathmaskPostprocGainProcess(ps->psGain, ppfLspOut, ppfRadioOut);
    // 7.
    if (runs(ps->psLimiterLsp))
    {
        // The limiters come last so that they see the peaks the equalisers and gains have raised:
        // at +6 dB a sample of 0.7 arrives here as about 1.4. The loudspeaker limiter's switch
        // decides for both.
        if (ps->iNumLspOut > 0)
            TovixAlgCoreCommonLimiterProcess(ps->psLimiterLsp, ppfLspOut);
        if (ps->iNumRadioOut > 0)
            TovixAlgCoreCommonLimiterProcess(ps->psLimiterRadio, ppfRadioOut);
    }
    // 8.
}

// Resets the stages that were built, and stops at the first error, which is returned; the stages
// after it then keep their state. The output gains and the placeholder VADs are not part of the
// reset, so configured levels survive it.
int TovixAlgCoreSpeechenhBreathmaskPostprocReset(tTovixAlgCoreSpeechenhBreathmaskPostproc* ps)
{
    int iResult = 0;
    for (tTovixAlgCoreCommonAgc* psAgc : {ps->psNdgc, ps->psAgc})
        if (iResult == 0 && psAgc != nullptr)
            iResult = TovixAlgCoreCommonAgcReset(psAgc);
    for (tTovixAlgCoreCommonFilterbankSynthesis* psFb : {ps->psSynFbLsp, ps->psSynFbRadio, ps->psSynFbRecognizer})
        if (iResult == 0 && psFb != nullptr)
            iResult = TovixAlgCoreCommonFilterbankSynthesisReset(psFb);
    for (tTovixAlgCoreCommonEqualizerPeak* psEq : {ps->psTdEqLoudsp, ps->psTdEqRadio})
        if (iResult == 0 && psEq != nullptr)
            iResult = TovixAlgCoreCommonEqualizerPeakReset(psEq);
    for (tTovixAlgCoreCommonLimiter* psLim : {ps->psLimiterLsp, ps->psLimiterRadio})
        if (iResult == 0 && psLim != nullptr)
            iResult = TovixAlgCoreCommonLimiterReset(psLim);
    return iResult;
}

// Also serves Init as the cleanup of a half-built module, hence the null test on each child. After
// a child reports an error, the remaining children are not freed one by one, but the module itself
// is still destroyed. Null is accepted and counts as success.
int TovixAlgCoreSpeechenhBreathmaskPostprocFree(tTovixAlgCoreSpeechenhBreathmaskPostproc* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    for (tTovixAlgCoreCommonEqualizerPeak* psEq : {ps->psTdEqLoudsp, ps->psTdEqRadio})
        if (iResult == 0 && psEq != nullptr)
            iResult = TovixAlgCoreCommonEqualizerPeakFree(psEq);
    for (tTovixAlgCoreCommonLimiter* psLim : {ps->psLimiterLsp, ps->psLimiterRadio})
        if (iResult == 0 && psLim != nullptr)
            iResult = TovixAlgCoreCommonLimiterFree(psLim);
    if (iResult == 0 && ps->psAgc != nullptr)
        iResult = TovixAlgCoreCommonAgcFree(ps->psAgc);
    if (iResult == 0 && ps->psAgcVad != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskPostprocVadFree(ps->psAgcVad);
    if (iResult == 0 && ps->psNdgc != nullptr)
        iResult = TovixAlgCoreCommonAgcFree(ps->psNdgc);
    if (iResult == 0 && ps->psNdgcVad != nullptr)
        iResult = TovixAlgCoreSpeechenhBreathmaskPostprocVadFree(ps->psNdgcVad);
    for (tTovixAlgCoreCommonFilterbankSynthesis* psFb : {ps->psSynFbLsp, ps->psSynFbRadio, ps->psSynFbRecognizer})
        if (iResult == 0 && psFb != nullptr)
            iResult = TovixAlgCoreCommonFilterbankSynthesisFree(psFb);
    if (iResult == 0 && ps->psGain != nullptr)
        TovixAlgCoreSpeechenhBreathmaskPostprocGainFree(ps->psGain);
    // The module goes last, because the child pointers are read from ps and the children were
    // created on its memory management. After this call ps must not be used.
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    // A child's error takes precedence over the result of destroying the module, so the caller
    // learns of the earlier failure.
    return iResult != 0 ? iResult : iDeinit;
}
