/*
 * Conditions the time frames of four signal groups (loudspeaker reference, microphones, radio,
 * TTS) and turns them into spectra for the breathing mask. Init settles the switches first, then
 * builds the high-passes, the analysis filterbanks and, where the rates allow it, a converter that
 * lifts TTS to the main rate; a part that cannot be made ends Init with null. Process filters the
 * frames in place and hands the filtered samples to the filterbanks, so the two stages cannot
 * change places. Reset and Free walk the same parts and skip those that were not built.
 */
#include "core/speechenh/breathmask/preproc.h"

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/part_create.h"

// The zeros of this section, near 0.878 and 0.320, lie inside the unit circle, so the de-emphasis
// below, which has them as poles, is stable; new values must keep that. The gain runs from 1 -
// 1.1980879 + 0.28101024 = 0.0829 at DC to 1 + 1.1980879 + 0.28101024 = 2.479 at half the sample
// rate.
const T_FLOAT kTovixBreathmaskPreEmphase[5] = {1.0f, -1.1980879f, 0.28101024f, 0.0f, 0.0f};
// The b1 and b2 of the pre-emphasis reappear as a1 and a2, so one section of each in series gives
// a gain of exactly 1. A change to one array without the other colours the output.
const T_FLOAT kTovixBreathmaskDeEmphase[5] = {1.0f, 0.0f, 0.0f, -1.1980879f, 0.28101024f};

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskPreproc tPre;

// The Enabled flags decide in Init which parts get built. Setting one afterwards builds nothing,
// and Process goes by the part pointers, except that it also tests bAnaFbEnabled.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tPre, bActive, "PreprocActive").written("Preproc Active").byDefault(0),
    TOVIX_PARAM(tPre, bAnaFbEnabled, "PreprocAnaFBEnabled")
        .written("Preproc AnaFB Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPre, bHighpassLspEnabled, "PreprocHighpassLspEnabled")
        .written("Preproc HighpassLsp Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPre, bHighpassMicEnabled, "PreprocHighpassMicEnabled")
        .written("Preproc HighpassMic Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPre, bHighpassTtsEnabled, "PreprocHighpassTtsEnabled")
        .written("Preproc HighpassTts Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tPre, bHighpassRadioEnabled, "PreprocHighpassRadioEnabled")
        .written("Preproc HighpassRadio Enabled")
        .column(36)
        .byDefault(0)
        .shape(),
    // The reference analysis filterbank's switch (it stands for all four),
    // read once the filterbanks are built.
    TOVIX_PARAM_CHILD(tPre, psAnaFbLsp, bActive, "PreprocAnafbActive").written("Preproc Anafb Active"),
};
// Picks the last of the seven entries (index 6) by position, not by key. A setting appended behind
// it would silently become the one that Init reads here, so new entries go in front.
const tTovixAlgCoreParam* const kAnafbSwitch = &kSettings[sizeof(kSettings) / sizeof(kSettings[0]) - 1];
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Breathing mask pre-processing", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
// The up-converted TTS frames. Init asks for this array by its field name, and only when the
// converter is used. The row count is kept at one or more even without TTS channels.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tPre, ppfTtsUp, TovixAlgCoreAtLeastOne(ps->iNumTtsIn), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tPre, "Preproc", "Preprocessing",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// Tells whether a part was built and is switched on. The null test comes first, so a part that was
// left out counts as off; it serves the high-passes and the filterbanks alike.
template <typename M>
bool runs(const M* psModule)
{
    return psModule != nullptr && TovixAlgCoreFieldLoad(&psModule->bActive) != 0;
}

// Common exit for a failed build step: it relies on Free skipping null members, so it works at
// each stage of Init from the first high-pass on.
tPre* failed(tPre* ps)
{
    TovixAlgCoreSpeechenhBreathmaskPreprocFree(ps);
    return nullptr;
}

// The analysis filterbank of one group with the fixed pre-emphasis in each
// of its sections.  Null on failure.
tTovixAlgCoreCommonFilterbankAnalysis* makeAnalysis(tPre* ps, const tTovixAlgCoreConfig* psConfig,
                                                    const char* pcNode, const char* pcDescription, int F, float fs,
                                                    int iChannels)
{
    tTovixAlgCoreCommonFilterbankAnalysis* psFb = TovixAlgCoreCommonFilterbankAnalysisInit(
        ps->psMemManagement, ps->psProfiler, psConfig, "", pcNode, pcDescription, ps->bLowDelayProcessingEnabled,
        ps->iFftSize, F, fs, iChannels, ps->iNumPreDeEmphaseBiquads);
    if (psFb == nullptr)
        return nullptr;
    int iResult = 0;
    // Each section of the cascade gets the same five coefficients, so the emphasis grows with the
    // count: two sections give 0.0829 * 0.0829 = 0.0069 at DC. The synthesis side needs the same
    // number of de-emphasis sections to undo it.
    const T_FLOAT* c = ps->pfPreEmphaseCoeffs;
    for (int i = 0; i < ps->iNumPreDeEmphaseBiquads && psFb->psPreEmphasis != nullptr; ++i)
        iResult = TovixAlgCoreCommonBiquadSetCoefficients(psFb->psPreEmphasis, i, c[0], c[1], c[2], c[3], c[4]);
    // Zero sections is a valid choice and needs no pre-emphasis filter. When sections were asked
    // for, a missing filter is a failure, since the spectra would not match the later de-emphasis.
    if (iResult != 0 || (ps->iNumPreDeEmphaseBiquads > 0 && psFb->psPreEmphasis == nullptr))
    {
        // The filterbank is not yet stored in ps, so the caller's clean-up through failed() could
        // not reach it; it has to be freed here.
        TovixAlgCoreCommonFilterbankAnalysisFree(psFb);
        return nullptr;
    }
    return psFb;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskPreprocGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhBreathmaskPreproc* TovixAlgCoreSpeechenhBreathmaskPreprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumBins, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFrameshiftTts, T_FLOAT fSampleRateTts, T_INT iNumLspIn, T_INT iNumMicIn, T_INT iNumRadioIn,
    T_INT iNumTtsIn, T_BOOL bLowDelay, T_INT iNumPreDeEmphaseBiquads, T_INT iNumHighpassBiquads)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the breathing mask preprocessing module...", TOVIX_MESSAGE_DEBUG);
    // 2., 3.
    const auto setUp = [&](tPre* ps) {
        // Sizes that the creation call does not take itself. The frame shift and the sample rate
        // of the main groups are handed to it as separate arguments.
        ps->iFftSize = iFftSize;
        ps->iNumBins = iNumBins;
        ps->fSampleRateTts = fSampleRateTts;
        ps->iFrameshiftTts = iFrameshiftTts;
        ps->iNumLspIn = iNumLspIn;
        ps->iNumMicIn = iNumMicIn;
        ps->iNumRadioIn = iNumRadioIn;
        ps->iNumTtsIn = iNumTtsIn;
        ps->bLowDelayProcessingEnabled = bLowDelay;
        ps->iNumPreDeEmphaseBiquads = iNumPreDeEmphaseBiquads;
        ps->iNumHighpassBiquads = iNumHighpassBiquads;
        // makeAnalysis reads the coefficients from this copy in the module, so it must be filled
        // before step 6.
        for (int i = 0; i < 5; ++i)
            ps->pfPreEmphaseCoeffs[i] = kTovixBreathmaskPreEmphase[i];
    };
    tPre* ps = TovixSpeechenhPartCreate<tPre>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                              iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // 4.
    struct Check
    {
        T_BOOL* pbFlag;
        int iCount;
        const char* pcMessage;
    };
    // These entries point at the flags themselves, so the loop can clear them. It has to run
    // before the table of step 5, which takes the flags by value: with iNumTtsIn = 0 and the TTS
    // high-pass enabled, the flag drops to 0 here and no filter is built there.
    const Check asChecks[] = {
        {&ps->bHighpassMicEnabled, iNumMicIn, "Number of Breathmask Preprocessing mic inputs is 0. HP disabled."},
        {&ps->bHighpassLspEnabled, iNumLspIn, "Number of Breathmask Preprocessing lsp inputs is 0. HP disabled."},
        {&ps->bHighpassRadioEnabled, iNumRadioIn,
         "Number of Breathmask Preprocessing radio inputs is 0. HP disabled."},
        {&ps->bHighpassTtsEnabled, iNumTtsIn, "Number of Breathmask Preprocessing tts inputs is 0. HP disabled."},
    };
    for (const Check& c : asChecks)
        if (*c.pbFlag && c.iCount == 0)
        {
            TovixAlgCoreMessage(c.pcMessage, TOVIX_MESSAGE_WARNING);
            *c.pbFlag = 0;
        }
    // 5.
    struct Highpass
    {
        T_BOOL bEnabled;
        tTovixAlgCoreCommonBiquad** ppsBiquad;
        const char* pcPrefix;
        int iChannels;
        int F;
        float fs;
    };
    // ppsBiquad leads straight to the member in ps, so a filter is owned by the module as soon as
    // it is made and a later failure frees it. TTS uses its own frame shift and rate, because its
    // high-pass runs before the up-conversion.
    const Highpass asHighpasses[] = {
        {ps->bHighpassLspEnabled, &ps->psHighpassLsp, "PreprocHighpassLsp", iNumLspIn, iFrameshift, fSampleRate},
        {ps->bHighpassMicEnabled, &ps->psHighpassMic, "PreprocHighpassMic", iNumMicIn, iFrameshift, fSampleRate},
        {ps->bHighpassRadioEnabled, &ps->psHighpassRadio, "PreprocHighpassRadio", iNumRadioIn, iFrameshift,
         fSampleRate},
        {ps->bHighpassTtsEnabled, &ps->psHighpassTts, "PreprocHighpassTts", iNumTtsIn, iFrameshiftTts,
         fSampleRateTts},
    };
    for (const Highpass& h : asHighpasses)
    {
        // The member is left as it is here, and the null test in runs() makes Process pass over
        // the group.
        if (!h.bEnabled)
            continue;
        *h.ppsBiquad = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, psConfig, h.pcPrefix, h.F,
                                                    h.fs, h.iChannels, iNumHighpassBiquads, TOVIX_BIQUAD_HIGHPASS,
                                                    100.0f, 0.49f * h.fs);
        if (*h.ppsBiquad == nullptr)
            return failed(ps);
    }
    // 6.
    if (ps->bAnaFbEnabled)
    {
        // The four filterbanks are built together, also for groups without channels, because step
        // 7 writes to each of them without a null test. Process skips the empty groups by their
        // channel counts.
        ps->psAnaFbLsp = makeAnalysis(ps, psConfig, "AnaFBLsp", "Lsp Signals", iFrameshift, fSampleRate, iNumLspIn);
        if (ps->psAnaFbLsp == nullptr)
            return failed(ps);
        ps->psAnaFbMic = makeAnalysis(ps, psConfig, "AnaFBMic", "Mic Signals", iFrameshift, fSampleRate, iNumMicIn);
        if (ps->psAnaFbMic == nullptr)
            return failed(ps);
        ps->psAnaFbRadio =
            makeAnalysis(ps, psConfig, "AnaFBRadio", "Radio Signals", iFrameshift, fSampleRate, iNumRadioIn);
        if (ps->psAnaFbRadio == nullptr)
            return failed(ps);
        // TTS at the main rate when the converter can bring it there.
        const int r = fSampleRateTts > 0.0f ? static_cast<int>(fSampleRate / fSampleRateTts + 0.5f) : 0;
        // The rounded ratio is checked by multiplying back. With 48000 and 16000 Hz r is 3 and 3 *
        // 16000 = 48000 fits, so a TTS shift of 160 needs a main shift of 480. With 44100 and
        // 16000 Hz r is also 3, but 48000 differs from 44100 and TTS stays at its own rate. Equal
        // rates give r = 1 and need no converter; a TTS rate of zero or less gives r = 0.
        if (iNumTtsIn > 0 && r >= 2 && TovixAlgCoreCommonSamplerateconIsRateSupported(r) &&
            static_cast<float>(r) * fSampleRateTts == fSampleRate && r * iFrameshiftTts == iFrameshift)
        {
            ps->psUpTts = TovixAlgCoreCommonSamplerateconInit(ps->psMemManagement, ps->psProfiler, iFrameshift,
                                                              iFrameshiftTts, fSampleRate, fSampleRateTts, 0,
                                                              iNumTtsIn, 3);
            if (ps->psUpTts == nullptr || TovixAlgCoreModuleAllocArray(&kType, ps, "ppfTtsUp") != 0)
                return failed(ps);
            // Set only once both the converter and its output frames exist, since Process uses the
            // two on the strength of this flag alone.
            ps->bTtsAtMainRate = 1;
        }
        // Frame shift and rate must match the frames that Process will pass in: the converted ones
        // if the flag is set, else the original TTS frames.
        ps->psAnaFbTts = makeAnalysis(ps, psConfig, "AnaFBTts", "Tts Signals",
                                      ps->bTtsAtMainRate ? iFrameshift : iFrameshiftTts,
                                      ps->bTtsAtMainRate ? fSampleRate : fSampleRateTts, iNumTtsIn);
        if (ps->psAnaFbTts == nullptr)
            return failed(ps);
        // 7.  The reference filterbank's switch stands for all four.
        if (psConfig != nullptr)
            TovixAlgCoreParamRead(kAnafbSwitch, ps, "", psConfig, iFrameshift, fSampleRate);
        // Done even without a configuration, so the four switches agree in that case too. The copy
        // is made once; afterwards Process takes the decision for all groups from the loudspeaker
        // filterbank's switch.
        ps->psAnaFbMic->bActive = ps->psAnaFbRadio->bActive = ps->psAnaFbTts->bActive = ps->psAnaFbLsp->bActive;
    }
    return ps;
}

// The high-passes overwrite the caller's time frames, so whoever reads these after the call sees
// filtered samples, whether or not the analysis runs.
void TovixAlgCoreSpeechenhBreathmaskPreprocProcess(tTovixAlgCoreSpeechenhBreathmaskPreproc* ps, T_FLOAT** ppfLspIn,
                                                   T_FLOAT** ppfMicIn, T_FLOAT** ppfRadioIn, T_FLOAT** ppfTtsIn,
                                                   tTovixAlgCoreComplex** ppcLspIn, tTovixAlgCoreComplex** ppcMicIn,
                                                   tTovixAlgCoreComplex** ppcRadioIn, tTovixAlgCoreComplex** ppcTtsIn)
{
    // 1.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // 2.
    if (runs(ps->psHighpassLsp))
        TovixAlgCoreCommonBiquadProcess(ps->psHighpassLsp, ppfLspIn);
    if (runs(ps->psHighpassMic))
        TovixAlgCoreCommonBiquadProcess(ps->psHighpassMic, ppfMicIn);
    if (runs(ps->psHighpassRadio))
        TovixAlgCoreCommonBiquadProcess(ps->psHighpassRadio, ppfRadioIn);
    // Works at the TTS rate, ahead of the converter, which is why this filter was set up with the
    // TTS frame shift and rate.
    if (runs(ps->psHighpassTts))
        TovixAlgCoreCommonBiquadProcess(ps->psHighpassTts, ppfTtsIn);
    // 3.
    if (ps->bAnaFbEnabled && runs(ps->psAnaFbLsp))
    {
        if (ps->iNumLspIn > 0)
            TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFbLsp, ppfLspIn, ppcLspIn);
        if (ps->iNumMicIn > 0)
            TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFbMic, ppfMicIn, ppcMicIn);
        if (ps->iNumRadioIn > 0)
            TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFbRadio, ppfRadioIn, ppcRadioIn);
        if (ps->iNumTtsIn > 0)
        {
            // The converted frames go to the module's own buffer, so ppfTtsIn keeps the TTS-rate
            // samples. The conversion must come before the analysis, which reads that buffer.
            if (ps->bTtsAtMainRate)
                TovixAlgCoreCommonSamplerateconProcessUp(ps->psUpTts, ppfTtsIn, ps->ppfTtsUp);
            TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnaFbTts, ps->bTtsAtMainRate ? ps->ppfTtsUp : ppfTtsIn,
                                                        ppcTtsIn);
        }
    }
    // 4.
}

// Resets the high-passes, then the filterbanks, then the converter, and stops at the first
// non-zero result, which it returns. The ppfTtsUp frames need no clearing, as Process rewrites
// them before reading them.
int TovixAlgCoreSpeechenhBreathmaskPreprocReset(tTovixAlgCoreSpeechenhBreathmaskPreproc* ps)
{
    int iResult = 0;
    tTovixAlgCoreCommonBiquad* const apsHighpasses[] = {ps->psHighpassLsp, ps->psHighpassMic, ps->psHighpassRadio,
                                                        ps->psHighpassTts};
    for (tTovixAlgCoreCommonBiquad* psHp : apsHighpasses)
        if (iResult == 0 && psHp != nullptr)
            iResult = TovixAlgCoreCommonBiquadReset(psHp);
    tTovixAlgCoreCommonFilterbankAnalysis* const apsFbs[] = {ps->psAnaFbLsp, ps->psAnaFbMic, ps->psAnaFbRadio,
                                                             ps->psAnaFbTts};
    for (tTovixAlgCoreCommonFilterbankAnalysis* psFb : apsFbs)
        if (iResult == 0 && psFb != nullptr)
            iResult = TovixAlgCoreCommonFilterbankAnalysisReset(psFb);
    if (iResult == 0 && ps->psUpTts != nullptr)
        iResult = TovixAlgCoreCommonSamplerateconReset(ps->psUpTts);
    return iResult;
}

// Accepts null and a module that is only partly built. The parts go before the module itself,
// because they were created with its memory management.
int TovixAlgCoreSpeechenhBreathmaskPreprocFree(tTovixAlgCoreSpeechenhBreathmaskPreproc* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    tTovixAlgCoreCommonFilterbankAnalysis* const apsFbs[] = {ps->psAnaFbLsp, ps->psAnaFbMic, ps->psAnaFbRadio,
                                                             ps->psAnaFbTts};
    for (tTovixAlgCoreCommonFilterbankAnalysis* psFb : apsFbs)
        if (iResult == 0 && psFb != nullptr)
            iResult = TovixAlgCoreCommonFilterbankAnalysisFree(psFb);
    if (iResult == 0 && ps->psUpTts != nullptr)
        iResult = TovixAlgCoreCommonSamplerateconFree(ps->psUpTts);
    tTovixAlgCoreCommonBiquad* const apsHighpasses[] = {ps->psHighpassLsp, ps->psHighpassMic, ps->psHighpassRadio,
                                                        ps->psHighpassTts};
    for (tTovixAlgCoreCommonBiquad* psHp : apsHighpasses)
        if (iResult == 0 && psHp != nullptr)
            iResult = TovixAlgCoreCommonBiquadFree(psHp);
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps);
    // An error from a part takes precedence over the result of the module's own removal, which is
    // carried out in both cases.
    return iResult != 0 ? iResult : iDeinit;
}
