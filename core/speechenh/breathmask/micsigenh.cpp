/*
 * Builds the microphone enhancement stages, runs them in a fixed order per frame and releases
 * them. The Enabled settings decide in Init which stages are created, while each stage's own
 * bActive is read again every frame and can pause it. The estimators run before the suppression,
 * which takes their results by pointer, cleans the microphone spectra in place and copies
 * microphone 0 to the outputs. Init therefore has to create the estimators before it links them to
 * the suppression, and Free releases the suppression before them.
 */
#include "core/speechenh/breathmask/micsigenh.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/breathmask/breathdet.h"
#include "core/speechenh/breathmask/feedbackest.h"
#include "core/speechenh/breathmask/noisefeedbsupp.h"
#include "core/speechenh/breathmask/specshift.h"
#include "core/speechenh/part_create.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskMicsigenh tMic;

// Every flag defaults to 0, so a stage is built only when the configuration asks for it. The key
// of bActive is spelled differently from the others; configurations depend on that text, so it
// must stay as it is.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMic, bActive, "SigenhMicsisgenhActive").byDefault(0).written("Sigenh Micsisgenh Active"),
    TOVIX_PARAM(tMic, bBreathdetEnabled, "SigenhMicsigenhBreathdetEnabled")
        .written("Sigenh Micsigenh Breathdet Enabled")
        .column(51)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tMic, bNoiseestEnabled, "SigenhMicsigenhNoiseestEnabled")
        .written("Sigenh Micsigenh Noiseest Enabled")
        .column(51)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tMic, bFeedbackestEnabled, "SigenhMicsigenhFeedbackestEnabled")
        .written("Sigenh Micsigenh Feedbackest Enabled")
        .column(51)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tMic, bNoisefeedbsuppEnabled, "SigenhMicsigenhNoisefeedbsuppEnabled")
        .written("Sigenh Micsigenh Noisefeedbsupp Enabled")
        .column(51)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tMic, bSpecshiftEnabled, "SigenhMicsigenhSpecshiftEnabled")
        .written("Sigenh Micsigenh Specshift Enabled")
        .column(51)
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tMic, bSpeccompEnabled, "SigenhMicsigenhSpeccompEnabled")
        .written("Sigenh Micsigenh Speccomp Enabled")
        .column(51)
        .byDefault(0)
        .shape(),
};
const tTovixAlgCoreParamTable kSettingsTable =
    TOVIX_PARAM_TABLE("Breathing mask microphone signal enhancement", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
// No array list is given, because the frame has no signal buffers of its own; the spectra belong
// to the caller and the estimates to the stages.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMic, "Micsigenh", "Microphone signal enhancement", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0,
                      kTables, TOVIX_MODULE_COUNT(kTables));

// Tells whether a stage takes part in this frame. The null test comes first because a stage that
// was not built has no bActive to load.
template <typename M>
bool runs(const M* psModule)
{
    return psModule != nullptr && TovixAlgCoreFieldLoad(&psModule->bActive) != 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType()
{
    return &kType;
}

// Each stage gets this object's memory management and profiler as its parents. If one stage cannot
// be created, the stages built so far are released and the caller gets nullptr, so a partly built
// frame is never returned.
tTovixAlgCoreSpeechenhBreathmaskMicsigenh* TovixAlgCoreSpeechenhBreathmaskMicsigenhInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumSubbands,
    T_INT iNumMicIn, T_INT iNumLspIn)
{
    // 1.
    // 2.
    const auto setUp = [&](tMic* ps) {
        // Only the dimensions specific to this frame are stored here; frame shift and sample rate
        // go to the create call as arguments.
        ps->iFftSize = iFftSize;
        ps->iNumSubbands = iNumSubbands;
        ps->iNumMicIn = iNumMicIn;
        ps->iNumLspIn = iNumLspIn;
    };
    tMic* ps = TovixSpeechenhPartCreate<tMic>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                              iFrameshift, fSampleRate, setUp);
    if (ps == nullptr)
        return nullptr;
    // 3.
    if (ps->bFeedbackestEnabled && (iNumLspIn == 0 || iNumMicIn == 0))
    {
        TovixAlgCoreMessage("Number of Breathmask mic inputs is 0. Preprocessing disabled.", TOVIX_MESSAGE_WARNING);
        // The feedback estimation's Init refuses a count of 0, which would make this whole Init
        // fail. With the flag cleared the stage is skipped here and in Process, and the
        // suppression works without a feedback term.
        ps->bFeedbackestEnabled = 0;
    }
    // 4.1
    if (ps->bNoiseestEnabled)
    {
        // The text is the key infix under which the common noise estimation finds its settings for
        // this frame.
        ps->psNoiseest = TovixAlgCoreCommonNoiseestInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                        "SigenhMicsigenh", fSampleRate, iNumSubbands, iFrameshift,
                                                        iNumMicIn, 1, 1, 1, 1, 1);
        if (ps->psNoiseest == nullptr)
        {
            // Free skips stages whose pointer is null, so it also suits an object that is only
            // partly built. The same holds for the failure branches below.
            TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(ps);
            return nullptr;
        }
    }
    // 4.2
    if (ps->bFeedbackestEnabled)
    {
        ps->psFeedbackest = TovixAlgCoreSpeechenhBreathmaskFeedbackestInit(
            ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift, fSampleRate, iNumSubbands, iNumMicIn, iNumLspIn);
        if (ps->psFeedbackest == nullptr)
        {
            TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(ps);
            return nullptr;
        }
    }
    // 4.3
    if (ps->bBreathdetEnabled)
    {
        ps->psBreathdet = TovixAlgCoreSpeechenhBreathmaskBreathdetInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                       iFrameshift, fSampleRate, iNumSubbands,
                                                                       iNumMicIn);
        if (ps->psBreathdet == nullptr)
        {
            TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(ps);
            return nullptr;
        }
    }
    // 4.4
    if (ps->bNoisefeedbsuppEnabled)
    {
        // Created after the three estimators so that their pointers are final when they are linked
        // below.
        ps->psNoisefeedbsupp = TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppInit(
            ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift, fSampleRate, iNumSubbands, iNumMicIn, iNumLspIn);
        if (ps->psNoisefeedbsupp == nullptr)
        {
            TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(ps);
            return nullptr;
        }
        // These are borrowed pointers: the suppression uses them to look at each estimator's
        // bActive and does not free them. One that stays null makes the suppression leave that
        // term out.
        ps->psNoisefeedbsupp->psNoiseest = ps->psNoiseest;
        ps->psNoisefeedbsupp->psFeedbackest = ps->psFeedbackest;
        ps->psNoisefeedbsupp->psBreathdet = ps->psBreathdet;
    }
    // 4.5, 4.6
    if (ps->bSpecshiftEnabled)
    {
        ps->psSpecshift = TovixAlgCoreSpeechenhBreathmaskSpecshiftInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                       iFrameshift, fSampleRate, iNumSubbands,
                                                                       iNumMicIn);
        if (ps->psSpecshift == nullptr)
        {
            TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(ps);
            return nullptr;
        }
    }
    if (ps->bSpeccompEnabled)
    {
        // Built and released like the other stages, but Process makes no call to it.
        ps->psSpeccomp = TovixAlgCoreSpeechenhBreathmaskSpeccompInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                     iFrameshift, fSampleRate, iNumSubbands,
                                                                     iNumMicIn);
        if (ps->psSpeccomp == nullptr)
        {
            TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(ps);
            return nullptr;
        }
    }
    return ps;
}

// ppcMicIn is changed in place, so each stage sees what the earlier ones left there. The noise
// estimation gets the spectra first, before breathing detection, suppression and shifting can
// alter them.
T_BOOL TovixAlgCoreSpeechenhBreathmaskMicsigenhProcess(tTovixAlgCoreSpeechenhBreathmaskMicsigenh* ps,
                                                     tTovixAlgCoreComplex** ppcLspIn, tTovixAlgCoreComplex** ppcMicIn,
                                                     tTovixAlgCoreComplex** ppcRadioOut,
                                                     tTovixAlgCoreComplex** ppcRecognizerOut, T_FLOAT** ppfNoiseEst)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // 1.  Noise estimation.
    if (ps->bNoiseestEnabled && runs(ps->psNoiseest))
        TovixAlgCoreCommonNoiseestProcess(ps->psNoiseest, ppcMicIn);
    // 2.  Residual feedback estimation from the loudspeaker references.
    if (ps->bFeedbackestEnabled && runs(ps->psFeedbackest))
        TovixAlgCoreSpeechenhBreathmaskFeedbackestProcess(ps->psFeedbackest, ppcLspIn);
    // 3.  Breathing detection (with comfort noise it may replace microphone 0).
    if (ps->bBreathdetEnabled && runs(ps->psBreathdet))
        TovixAlgCoreSpeechenhBreathmaskBreathdetProcess(ps->psBreathdet, ppcMicIn);
    // 4.  Suppression; it writes microphone 0 to radio uplink and recognizer
    // row 0.  An estimator that is not enabled is passed as absent.
    T_BOOL bRowsWritten = 0;
    if (ps->bNoisefeedbsuppEnabled && runs(ps->psNoisefeedbsupp))
    {
        // Set by the call itself, not by what was suppressed: with no estimator active the
        // suppression still copies microphone 0 to the outputs.
        bRowsWritten = 1;
        // Tests the Enabled flag, not bActive. A noise estimation that is built but paused still
        // hands over its rows from earlier frames; the suppression checks bActive itself and
        // ignores them.
        tTovixAlgCoreCommonNoiseest* psN = ps->bNoiseestEnabled ? ps->psNoiseest : nullptr;
        TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppProcess(
            ps->psNoisefeedbsupp, ppcMicIn, ppcRadioOut, ppcRecognizerOut, psN ? psN->ppfNoiseEstMag : nullptr,
            psN ? psN->ppfSmoothedMag : nullptr, ps->psFeedbackest ? ps->psFeedbackest->ppfFeedbackEstMic : nullptr,
            ps->psBreathdet ? ps->psBreathdet->ppfPSDofBreathingNoise : nullptr);
    }
    // 5.  Spectral shifting, after the copies of step 4.
    if (ps->bSpecshiftEnabled && runs(ps->psSpecshift))
        TovixAlgCoreSpeechenhBreathmaskSpecshiftProcess(ps->psSpecshift, ppcMicIn);
    // 7.  The first frame-shift bins of each microphone's estimate (at most
    // the subbands there are).
    if (ps->bNoiseestEnabled && ps->psNoiseest != nullptr && ps->psNoiseest->ppfNoiseEstMag != nullptr)
    {
        // The smaller of the two sizes keeps the copy inside both rows. With a frame shift of 128
        // and 129 subbands the last bin is left out; with 65 subbands, entries 65 to 127 of the
        // caller's row are not written.
        const int n = ps->iFrameshift < ps->iNumSubbands ? ps->iFrameshift : ps->iNumSubbands;
        // Runs even while the noise estimation is paused, so the caller then receives the last
        // estimate again.
        for (int m = 0; m < ps->iNumMicIn; ++m)
            TovixPalCopy1DFloat(ps->psNoiseest->ppfNoiseEstMag[m], ppfNoiseEst[m], n);
    }
    // On 0 this call has not written the two output rows, and the caller must fill them itself if
    // it needs them.
    return bRowsWritten;
}

// Looks at the pointers and not at bActive, so a paused stage is reset too and does not resume
// with old history. ps itself must not be null.
int TovixAlgCoreSpeechenhBreathmaskMicsigenhReset(tTovixAlgCoreSpeechenhBreathmaskMicsigenh* ps)
{
    if (ps->psFeedbackest != nullptr)
        TovixAlgCoreSpeechenhBreathmaskFeedbackestReset(ps->psFeedbackest);
    if (ps->psNoisefeedbsupp != nullptr)
        TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppReset(ps->psNoisefeedbsupp);
    // Of the built stages only the feedback estimation and the suppression
    // keep state this frame resets; the noise estimation is not reset here.
    return 0;
}

// Releases the suppression before the estimators it points to, and this object last, since the
// stages were created under its memory management. Every path past the null check ends in the
// destroy call, whose result is returned.
int TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(tTovixAlgCoreSpeechenhBreathmaskMicsigenh* ps)
{
    if (ps == nullptr)
        return 0;
    // A stage whose free fails leaves the rest alone.
    if (ps->psSpeccomp != nullptr && TovixAlgCoreSpeechenhBreathmaskSpeccompFree(ps->psSpeccomp) != 0)
        return TovixAlgCoreModuleDestroy(&kType, ps);
    if (ps->psSpecshift != nullptr && TovixAlgCoreSpeechenhBreathmaskSpecshiftFree(ps->psSpecshift) != 0)
        return TovixAlgCoreModuleDestroy(&kType, ps);
    if (ps->psNoisefeedbsupp != nullptr &&
        TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppFree(ps->psNoisefeedbsupp) != 0)
        return TovixAlgCoreModuleDestroy(&kType, ps);
    if (ps->psFeedbackest != nullptr && TovixAlgCoreSpeechenhBreathmaskFeedbackestFree(ps->psFeedbackest) != 0)
        return TovixAlgCoreModuleDestroy(&kType, ps);
    if (ps->psBreathdet != nullptr && TovixAlgCoreSpeechenhBreathmaskBreathdetFree(ps->psBreathdet) != 0)
        return TovixAlgCoreModuleDestroy(&kType, ps);
    // Last of the stages; its result is not looked at, since nothing but the frame itself is left
    // to release.
    if (ps->psNoiseest != nullptr)
        TovixAlgCoreCommonNoiseestFree(ps->psNoiseest);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
