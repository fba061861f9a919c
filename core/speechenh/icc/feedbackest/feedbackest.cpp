/*
 * Builds, runs, resets and frees the chain that takes echo and loudspeaker feedback out of the ICC
 * microphone spectra. Init settles the switches, turns off children that have no signals,
 * allocates the shared arrays and then builds the children in dependency order, because later
 * children receive pointers or channel counts that earlier steps filled in. Process runs once per
 * frame: references go through the signal selection, microphones through up to two cancellers via
 * one intermediate spectrum, and the residual estimates are written last. The module struct holds
 * all shared state. Free also serves as the cleanup path for an Init that fails halfway.
 */
#include "core/speechenh/icc/feedbackest/feedbackest.h"

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccFeedbackest tFe;
typedef tTovixAlgCoreComplex Cx;

// With no configuration the selection, the echo canceller, the feedback canceller and the residual
// feedback estimation are built, with echo cancellation first; the combined canceller and the
// residual echo estimation are not. The bEnabled switches decide at init what gets built, so
// setting one later creates no child. The order switch in the last row is different: Process loads
// it again in every frame.
const tTovixAlgCoreParam kSwitches[] = {
    TOVIX_PARAM(tFe, bEnabledFeedbackEstSigSel, "EnabledFeedbackEstSigSel").byDefault(1).shape(),
    TOVIX_PARAM(tFe, bEnabledEchoCancellation, "EnabledEchoCancellation").byDefault(1).shape()
        .written("Enabled Echo Cancellation")
        .column(38),
    TOVIX_PARAM(tFe, bEnabledFeedbackCancellation, "EnabledFeedbackCancellation").byDefault(1).shape()
        .written("Enabled Feedback Cancellation")
        .column(38),
    TOVIX_PARAM(tFe, bEnabledCombinedCancellation, "EnabledCombinedCancellation").byDefault(0).shape()
        .written("Enabled Combined Cancellation")
        .column(38),
    TOVIX_PARAM(tFe, bEnabledFeedbackResidualEstimation, "EnabledFeedbackResidualEstimation").byDefault(1).shape()
        .written("Enabled Feedback ResidualEstimation")
        .column(38),
    TOVIX_PARAM(tFe, bEnabledEchoResidualEstimation, "EnabledEchoResidualEstimation").byDefault(0).shape()
        .written("Enabled Echo ResidualEstimation")
        .column(38),
    TOVIX_PARAM(tFe, bProcessEchoCancellationFirst, "ProcessEchoCancellationFirst").byDefault(1).column(34),
};
const tTovixAlgCoreParamTable kSwitchTable = TOVIX_PARAM_TABLE("Feedback estimation switches", kSwitches);
// The run switches of the built children, each read once its child exists.
enum
{
    // These values index kChildSwitches, so both lists must keep the same order: kChildCombined is
    // 2 and picks the third row, the one that goes through psCombCanc. A row inserted in only one
    // of them would make a child read another child's key.
    kChildEcho,
    kChildFeedback,
    kChildCombined,
    kChildResidualEcho,
    kChildResidualFeedback
};
// Each row reaches its field through a child pointer of the module. Init therefore applies no
// defaults pass to this table and reads single rows, each right after the child it points into has
// been created.
const tTovixAlgCoreParam kChildSwitches[] = {
    TOVIX_PARAM_CHILD(tFe, psEchocanc, bActive, "ActiveFeedbackestEchoCancellation")
        .written("Active Feedbackest EchoCancellation"),
    TOVIX_PARAM_CHILD(tFe, psFeedbcanc, bActive, "ActiveFeedbackestFeedbackCancellation")
        .written("Active Feedbackest FeedbackCancellation"),
    TOVIX_PARAM_CHILD(tFe, psCombCanc, bActive, "ActiveFeedbackestCombinedCancellation")
        .written("Active Feedbackest CombinedCancellation"),
    TOVIX_PARAM_CHILD(tFe, psResidualEcho, bActive, "ActiveResidualEstimationEcho")
        .written("Active ResidualEstimation Echo"),
    TOVIX_PARAM_CHILD(tFe, psResidualFeedback, bActive, "ActiveResidualEstimationFeedback")
        .written("Active ResidualEstimation Feedback")
        .column(42),
};
const tTovixAlgCoreParamTable kChildSwitchTable = TOVIX_PARAM_TABLE("Feedback estimation child switches", kChildSwitches);
// Switches of the module itself and of its children, both attached to the module type below. The
// table of written-only counts is left out on purpose of this list and is handed out by its own
// getter.
const tTovixAlgCoreParamTable* const kTables[] = {&kSwitchTable, &kChildSwitchTable};
// Written for the file's reader only, behind the signal selection's prefix:
// the selection's internal channels follow the loudspeaker count.
const tTovixAlgCoreParam kShownCounts[] = {
    TOVIX_PARAM(tFe, ppiNumInternalReferenceChannels[1][0], "NumInternalReferenceChannels")
        .written("Num Internal Reference Channels"),
    TOVIX_PARAM(tFe, ppiNumInternalReferenceChannels[1][1], "NumInternalLoudspeakerChannels")
        .written("Num Internal Loudspeaker Channels"),
};
// Both rows show entries of row 1 of the count table, which Init fills with the loudspeaker count.
// With 1 reference and 4 loudspeakers both keys show 4.
const tTovixAlgCoreParamTable kShownCountsTable = TOVIX_PARAM_TABLE("Feedback estimation, written only", kShownCounts);

// These sizes are evaluated on the module ps when its arrays are allocated, so all four counts
// must be set in the struct before that. A count of 0 still gives one row, so a module without
// references, microphones or loudspeakers has valid arrays.
#define FE_M TovixAlgCoreAtLeastOne(ps->iNumMics)
#define FE_R TovixAlgCoreAtLeastOne(ps->iNumRefs)
#define FE_L TovixAlgCoreAtLeastOne(ps->iNumLsps)
#define FE_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)

// Allocation order: the channel table, the selection's input and output,
// then the intermediate spectra.  Destroy releases newest first, which
// after the children is the order outputs, inputs, channel table.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFe, ppiNumInternalReferenceChannels, 2, 3),
    TOVIX_MODULE_ARRAY(tFe, pppcRefLspSigSelIn, 3, FE_R, FE_K),
    TOVIX_MODULE_ARRAY(tFe, pppcRefLspSigSelOut, 3, FE_L, FE_K),
    TOVIX_MODULE_ARRAY_MANAGED(tFe, ppcMicAfterFirstCancSpec, FE_M, FE_K),
};
// The one descriptor used for creation, array allocation, release by name and destruction. The
// field names and dimensions in kArrays must therefore match the struct.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFe, "Feedbackest", "Feedback estimation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Warns only if the switch is still on, then clears it. A child that loses its signals for several
// reasons is thus reported once, with the first reason: with 0 microphones and 0 references the
// echo canceller gets the microphone warning, and the later call for the references stays silent.
void disable(T_BOOL* pbSwitch, const char* pcText)
{
    if (*pbSwitch)
    {
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_WARNING);
        *pbSwitch = 0;
    }
}

// Reads one child's activity switch, with an empty key prefix. The child must exist already, since
// the row dereferences its pointer. Without a configuration, bActive stays as the child's own init
// left it.
void readChildSwitch(const tTovixAlgCoreConfig* psConfig, tFe* ps, int iChild)
{
    if (psConfig != nullptr)
        TovixAlgCoreParamRead(&kChildSwitches[iChild], ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
}

// Init failure of a child: its message, then everything made so far is
// freed (a context teardown would free the blocks but not release the
// children's profiler records).
tFe* childFailed(tFe* ps, const char* pcChild)
{
    // Returns null typed as the module, so that Init can report, clean up and leave in a single
    // return statement. The caller must not touch ps afterwards.
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Initialization of the %s has not been successful", pcChild);
    TovixAlgCoreSpeechenhIccFeedbackestFree(ps);
    return nullptr;
}

void childDone(const char* pcChild)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "Initialization of the %s has been successful", pcChild);
}

// True when some channel of selection output iOut comes from a reference.
bool outputHasReference(const tFe* ps, int iOut)
{
    if (ps->psSigSel == nullptr)
        return false;  // without the selection only output 0 carries references
    // Each selection output has one channel per loudspeaker, hence the bound. A mapping entry of 0
    // or more counts as a reference, a negative one as no source: entries -1, -1, 0, -1 give true,
    // four times -1 gives false. With 0 loudspeakers the result is false.
    for (int l = 0; l < ps->iNumLsps; ++l)
        if (ps->psSigSel->ppiSignalMapping[iOut][l] >= 0)
            return true;
    return false;
}

// The combined canceller adapts with the selection's second output (the
// external component of the loudspeaker signals) and, when switched on,
// with its third (the ICC component).  The shipped selection fills only the
// first from the references, so with one far end the canceller has nothing
// to adapt with; and its subtraction is off by default.  Either way it
// cancels nothing: say so, with the keys that make it cancel.
void warnIfCombinedCancelsNothing(const tFe* ps)
{
    const tTovixAlgCoreSpeechenhIccCombCanc* psComb = ps->psCombCanc;
    // A path counts only if its adaptation switch is on and its selection output really carries a
    // reference; one working path is enough.
    const bool bReference = (psComb->bActiveExternalAdaptation && outputHasReference(ps, 1)) ||
                            (psComb->bActiveIccAdaptation && outputHasReference(ps, 2));
    const bool bSubtraction = psComb->bActiveFeedbackSubtraction != 0;
    // At most one message comes out. A missing reference is reported first, and if the subtraction
    // is off as well, that hint is appended to the same text; the second message is for a
    // canceller that has a reference but does not subtract.
    if (!bReference)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combined cancellation has no reference: no channel of output 1 of the signal selection "
                             "(the external loudspeaker signal) comes from a reference, so it cancels nothing. Map the "
                             "far end onto it (\"FeedbackestSigSelSelectSignal1_0\" = 0, "
                             "\"FeedbackestSigSelSelectChannel1_0\" = the far end's channel)%s.",
                             bSubtraction ? "" : " and set \"ActiveFCFcSubtraction\" = true");
    else if (!bSubtraction)
        TovixAlgCoreMessage("Combined cancellation subtracts nothing: set \"ActiveFCFcSubtraction\" = true.",
                            TOVIX_MESSAGE_WARNING);
}

// Each name is used for both the success and the failure message of a child.
const char* const kSigSel = "signal selection module";
const char* const kEcho = "echo cancelation module";
const char* const kFeedback = "feedback cancelation module";
const char* const kResEcho = "residual feedback estimation module for reference";
const char* const kResFeedback = "residual feedback estimation module for loudspeakers";

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreSpeechenhIccFeedbackestShownTable()
{
    return &kShownCountsTable;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccFeedbackestGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccFeedbackest* TovixAlgCoreSpeechenhIccFeedbackestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumRefs, T_INT iNumMics, T_INT iNumLsps)
{
    // 1.
    TovixAlgCoreMessage("Initialization of the ICC feedback estimation module...", TOVIX_MESSAGE_DEBUG);
    // At least one subband is required, but zero references, microphones or loudspeakers are
    // accepted: step 3 then switches off the children that would have no signals.
    if (iNumSubbands < 1 || iNumRefs < 0 || iNumMics < 0 || iNumLsps < 0)
    {
        // Nothing has been allocated yet, so this exit needs no cleanup.
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Feedback estimation: %d subbands, %d references, %d microphones and %d loudspeakers "
                             "cannot be used.",
                             iNumSubbands, iNumRefs, iNumMics, iNumLsps);
        return nullptr;
    }
    // The creation sets FFT size, subbands, microphones and loudspeakers but takes no reference
    // count. That one is set separately in step 2, and must be set before the arrays are sized
    // from it.
    tFe* ps = TovixAlgCoreSpeechenhIccFeedbackestCreate<tFe>(&kType, psMemParent, psProfilerParent, iFftSize,
                                                             iNumSubbands, fSampleRate, iFrameshift, iNumMics, iNumLsps);
    if (ps == nullptr)
        return nullptr;

    // 2.
    ps->iNumRefs = iNumRefs;
    // Defaults go in before the configuration is read, so a null configuration leaves a complete
    // set of switches.
    TovixAlgCoreParamTableSetDefaults(&kSwitchTable, ps, iFrameshift, fSampleRate);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSwitchTable, ps, "", psConfig, iFrameshift, fSampleRate);

    // 3.
    if (iNumMics == 0)
    {
        // Without microphones there is nothing to clean, so every canceller and estimator goes.
        // The signal selection has no such check and is still built if enabled.
        disable(&ps->bEnabledEchoCancellation, "Number of ICC mic inputs is 0. Echo cancellation disabled.");
        disable(&ps->bEnabledFeedbackCancellation, "Number of ICC mic inputs is 0. Feedback cancellation disabled.");
        disable(&ps->bEnabledCombinedCancellation, "Number of ICC mic inputs is 0. Combined cancellation disabled.");
        disable(&ps->bEnabledEchoResidualEstimation,
                "Number of ICC mic inputs is 0. Residual echo estimation disabled.");
        disable(&ps->bEnabledFeedbackResidualEstimation,
                "Number of ICC mic inputs is 0. Residual feedback estimation disabled.");
    }
    if (iNumRefs == 0)
    {
        // Only the echo path depends on references. The feedback canceller works on the
        // loudspeaker signals and stays enabled.
        disable(&ps->bEnabledEchoCancellation,
                "Number of ICC reference channels is 0. Echo cancellation disabled.");
        disable(&ps->bEnabledEchoResidualEstimation,
                "Number of ICC reference channels is 0. Residual echo estimation disabled.");
    }
    if (iNumLsps == 0)
    {
        // The echo canceller's references are the selection's first output
        // signal, which has one channel per loudspeaker.
        disable(&ps->bEnabledEchoCancellation,
                "Number of ICC loudspeaker outputs is 0. Echo cancellation disabled.");
        // The feedback path needs a loudspeaker signal as its source, so its canceller and its
        // residual estimation go together with the combined canceller.
        disable(&ps->bEnabledFeedbackCancellation,
                "Number of ICC loudspeaker outputs is 0. Feedback cancellation disabled.");
        disable(&ps->bEnabledCombinedCancellation,
                "Number of ICC loudspeaker outputs is 0. Combined cancellation disabled.");
        disable(&ps->bEnabledFeedbackResidualEstimation,
                "Number of ICC loudspeaker outputs is 0. Residual feedback estimation disabled.");
    }

    // 4.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // No child exists yet. Free skips them by their null pointers and releases the module with
        // whatever arrays were made.
        TovixAlgCoreSpeechenhIccFeedbackestFree(ps);
        return nullptr;
    }
    for (int j = 0; j < 3; ++j)
    {
        // Row 0 holds the channel counts of the selection's inputs, row 1 those of its outputs.
        // With 1 reference and 4 loudspeakers they are 1, 1, 1 and 4, 4, 4. They must be filled
        // before the selection and the echo canceller are created, which both take counts from
        // here.
        ps->ppiNumInternalReferenceChannels[0][j] = iNumRefs;
        ps->ppiNumInternalReferenceChannels[1][j] = iNumLsps;
    }

    // 5.
    if (ps->bEnabledFeedbackEstSigSel)
    {
        // Created with one input signal and three output signals, which matches the buffers
        // Process hands it: only input slot 0 is filled, and all three output slots are available.
        ps->psSigSel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                    "FeedbackestSigSel", "Feedback estimation", iFrameshift,
                                                    fSampleRate, iNumSubbands, 1, ps->ppiNumInternalReferenceChannels[0],
                                                    3, ps->ppiNumInternalReferenceChannels[1]);
        if (ps->psSigSel == nullptr)
            return childFailed(ps, kSigSel);
        childDone(kSigSel);
    }
    // 6.
    if (ps->bEnabledEchoCancellation)
    {
        // The reference count passed here is the channel count of selection output 0, which equals
        // the loudspeaker count and not the number of references, because that output is what
        // Process feeds this canceller.
        ps->psEchocanc = TovixAlgCoreSpeechenhIccEchocancInit(psConfig, ps->psMemManagement, ps->psProfiler,
                                                              fSampleRate, iFftSize, iFrameshift, iNumSubbands,
                                                              iNumMics, ps->ppiNumInternalReferenceChannels[1][0]);
        if (ps->psEchocanc == nullptr)
            return childFailed(ps, kEcho);
        readChildSwitch(psConfig, ps, kChildEcho);
        childDone(kEcho);
    }
    // 7.
    if (ps->bEnabledFeedbackCancellation)
    {
        ps->ppppcFeedbackEstimatedFrequencyResponse = nullptr;
        ps->ppiFeedbackImpRespLengthInFramesSubsampled = nullptr;
        // The addresses of the two pointers are passed so that the canceller can publish its
        // response and length arrays in the module. The module only borrows them and must not free
        // them.
        ps->psFeedbcanc = TovixAlgCoreSpeechenhIccFeedbcancInit(
            psConfig, ps->psMemManagement, ps->psProfiler, &ps->ppppcFeedbackEstimatedFrequencyResponse,
            &ps->ppiFeedbackImpRespLengthInFramesSubsampled, iFftSize, iNumSubbands, fSampleRate, iFrameshift,
            iNumMics, iNumLsps);
        if (ps->psFeedbcanc == nullptr)
            return childFailed(ps, kFeedback);
        readChildSwitch(psConfig, ps, kChildFeedback);
        childDone(kFeedback);
    }
    // 8. With both cancellers the responses are the combined canceller's and
    // there are no lengths (no adaptive residual estimation).
    if (ps->bEnabledCombinedCancellation)
    {
        ps->ppppcFeedbackEstimatedFrequencyResponse = nullptr;
        ps->ppiFeedbackImpRespLengthInFramesSubsampled = nullptr;
        // Gets the address of the response pointer only, so the length pointer stays null as set
        // above, even if the feedback canceller had filled it in step 7.
        ps->psCombCanc = TovixAlgCoreSpeechenhIccCombCancInit(
            psConfig, ps->psMemManagement, ps->psProfiler, &ps->ppppcFeedbackEstimatedFrequencyResponse, iFftSize,
            iNumSubbands, fSampleRate, iFrameshift, iNumMics, iNumLsps, iNumRefs);
        if (ps->psCombCanc == nullptr)
            return childFailed(ps, kFeedback);
        readChildSwitch(psConfig, ps, kChildCombined);
        childDone(kFeedback);
        // It runs only without the two separate cancellers.
        if (!ps->bEnabledEchoCancellation && !ps->bEnabledFeedbackCancellation)
            warnIfCombinedCancelsNothing(ps);
    }
    // 9.
    if (ps->bEnabledEchoResidualEstimation)
    {
        // Built after the echo canceller, whose residual output it works on in each frame.
        ps->psResidualEcho = TovixAlgCoreSpeechenhIccResidualEchoInit(psConfig, ps->psMemManagement, ps->psProfiler,
                                                                      iFftSize, iNumSubbands, fSampleRate,
                                                                      iFrameshift, iNumLsps, iNumMics, iNumLsps);
        if (ps->psResidualEcho == nullptr)
            return childFailed(ps, kResEcho);
        readChildSwitch(psConfig, ps, kChildResidualEcho);
        childDone(kResEcho);
    }
    // 10.
    if (ps->bEnabledFeedbackResidualEstimation)
    {
        // Takes the values of the response and length pointers, not their addresses. It must
        // therefore be created after the cancellers that fill them; built earlier, it would
        // receive pointers not yet set.
        ps->psResidualFeedback = TovixAlgCoreSpeechenhIccResidualFeedbackInit(
            psConfig, ps->psMemManagement, ps->psProfiler, ps->ppppcFeedbackEstimatedFrequencyResponse,
            ps->ppiFeedbackImpRespLengthInFramesSubsampled, iFftSize, iNumSubbands, fSampleRate, iFrameshift,
            iNumLsps, iNumMics, iNumLsps);
        if (ps->psResidualFeedback == nullptr)
            return childFailed(ps, kResFeedback);
        readChildSwitch(psConfig, ps, kChildResidualFeedback);
        childDone(kResFeedback);
    }
    // 11.
    if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppcMicAfterFirstCancSpec") != 0)
    {
        // All enabled children exist at this point, so this exit has to go through Free to release
        // them too.
        TovixAlgCoreSpeechenhIccFeedbackestFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSpeechenhIccFeedbackestProcess(tTovixAlgCoreSpeechenhIccFeedbackest* ps, Cx** ppcMicIn,
                                                Cx** ppcRef, Cx** ppcLsp, Cx** ppcLspUncorr,
                                                T_FLOAT** ppfResidualFeedback, T_FLOAT** ppfResidualEcho,
                                                Cx** ppcMicOut, T_BOOL* pbRemoteActive, T_BOOL* pbFlags)
{
    // 1.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The sizes are fixed at init; the arrays the caller passes must match them.
    const int M = ps->iNumMics, R = ps->iNumRefs, L = ps->iNumLsps, K = ps->iNumSubbands;
    // Output 0 is the reference of the echo canceller and the first one of the combined canceller,
    // output 1 goes to the combined canceller and the residual feedback estimation, output 2 to
    // the combined canceller alone.
    Cx*** pppcOut = ps->pppcRefLspSigSelOut;
    // The references are copied into input slot 0 because the selection reads from the module's
    // own buffers. If no selection is active, step 2 copies the smaller of the reference and
    // loudspeaker counts from there into output 0: with 1 reference and 4 loudspeakers that is
    // channel 0 alone.
    if (R > 0)
        TovixPalCopy2DComplex(ppcRef, ps->pppcRefLspSigSelIn[0], R, K);

    // 2.
    if (ps->psSigSel != nullptr && TovixAlgCoreFieldLoad(&ps->psSigSel->bActive))
        TovixAlgCoreCommonSigselProcessComplex(ps->psSigSel, ps->pppcRefLspSigSelIn, pppcOut);
    else if (R > 0 && L > 0)
        TovixPalCopy2DComplex(ps->pppcRefLspSigSelIn[0], pppcOut[0], R < L ? R : L, K);

    // 3.
    const bool bEcho = ps->psEchocanc != nullptr && TovixAlgCoreFieldLoad(&ps->psEchocanc->bActive);
    // Both activity switches are loaded once into locals, so a change from another thread during
    // the frame cannot make the later steps disagree about whether a canceller ran.
    const bool bFeedback = ps->psFeedbcanc != nullptr && TovixAlgCoreFieldLoad(&ps->psFeedbcanc->bActive);
    // Carries the result of the first stage to the second, whichever canceller comes first.
    Cx** ppcMid = ps->ppcMicAfterFirstCancSpec;
    // With no microphones none of the output arrays is written; only the selection above has run.
    if (M > 0)
    {
        // The order can change from one frame to the next without any reallocation, since the
        // intermediate spectrum has the same size in both orders.
        if (TovixAlgCoreFieldLoad(&ps->bProcessEchoCancellationFirst))
        {
            // An inactive canceller becomes a plain copy, so the next stage still finds a valid
            // spectrum. The remote activity flag is then not touched here, so its start value for
            // the frame is up to the caller.
            if (bEcho)
                TovixAlgCoreSpeechenhIccEchocancProcess(ps->psEchocanc, ppcMicIn, pppcOut[0], ppcMid,
                                                        ppfResidualEcho, pbRemoteActive);
            else
                TovixPalCopy2DComplex(ppcMicIn, ppcMid, M, K);
            // The second stage writes the final output; it gets the echo-reduced microphones here,
            // but the loudspeaker signals straight from the caller.
            if (bFeedback)
                TovixAlgCoreSpeechenhIccFeedbcancProcess(ps->psFeedbcanc, ppcMid, ppcLsp, ppcLspUncorr, ppcMicOut,
                                                         pbFlags);
            else
                TovixPalCopy2DComplex(ppcMid, ppcMicOut, M, K);
        }
        else
        {
            // Reversed order: the feedback canceller now sees the raw microphones, echo included,
            // and the echo canceller below works on its result.
            if (bFeedback)
                TovixAlgCoreSpeechenhIccFeedbcancProcess(ps->psFeedbcanc, ppcMicIn, ppcLsp, ppcLspUncorr, ppcMid,
                                                         pbFlags);
            else
                TovixPalCopy2DComplex(ppcMicIn, ppcMid, M, K);
            if (bEcho)
                TovixAlgCoreSpeechenhIccEchocancProcess(ps->psEchocanc, ppcMid, pppcOut[0], ppcMicOut,
                                                        ppfResidualEcho, pbRemoteActive);
            else
                TovixPalCopy2DComplex(ppcMid, ppcMicOut, M, K);
        }

        // 4.
        if (!ps->bEnabledEchoCancellation && !ps->bEnabledFeedbackCancellation)
        {
            // The condition around this tests the enable switches, not the activity. If a separate
            // canceller was enabled and is merely inactive at the moment, the combined one does
            // not step in. When it does run, it starts from the raw microphones and overwrites the
            // copy that step 3 left in the output.
            if (ps->psCombCanc != nullptr && TovixAlgCoreFieldLoad(&ps->psCombCanc->bActive))
                TovixAlgCoreSpeechenhIccCombCancProcess(ps->psCombCanc, ppcMicIn, pppcOut[0], pppcOut[1],
                                                        pppcOut[2], ppcMicOut, pbFlags);
            else
                TovixPalCopy2DComplex(ppcMid, ppcMicOut, M, K);
        }

        // 5. The residual echo estimation passes on what the echo canceller
        // wrote; in a frame without the echo canceller that is zeros.
        if (ps->psResidualEcho != nullptr && TovixAlgCoreFieldLoad(&ps->psResidualEcho->bActive))
        {
            // The estimation gets this array as its only signal, so it must hold defined values on
            // entry. Without the clearing, a frame with the echo canceller off would process
            // whatever the caller's buffer still contained.
            if (!bEcho)
                TovixPalSet2DFloatToZero(ppfResidualEcho, M, K);
            // Works in place on the echo canceller's result. If this estimation is missing or
            // inactive, the branch below clears the array, even when the echo canceller has just
            // written to it.
            TovixAlgCoreSpeechenhIccResidualEchoProcess(ps->psResidualEcho, ppfResidualEcho);
        }
        else
            TovixPalSet2DFloatToZero(ppfResidualEcho, M, K);

        // 6.
        if (ps->psResidualFeedback != nullptr && TovixAlgCoreFieldLoad(&ps->psResidualFeedback->bActive))
            TovixAlgCoreSpeechenhIccResidualFeedbackProcess(ps->psResidualFeedback, pppcOut[1], ppfResidualFeedback);
        else
            TovixPalSet2DFloatToZero(ppfResidualFeedback, M, K);
    }
}

int TovixAlgCoreSpeechenhIccFeedbackestReset(tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    // The intermediate spectrum is set to tiny noise, not to exact zeros. The selection and its
    // buffers are not part of the reset.
    TovixPalSet2DComplexToTinyNoise(ps->ppcMicAfterFirstCancSpec, ps->iNumMics, ps->iNumSubbands);
    // The resets go by enable switch and existence, not by activity, so a child that is paused now
    // does not come back later with its old state.
    if (ps->bEnabledEchoCancellation && ps->psEchocanc != nullptr)
        TovixAlgCoreSpeechenhIccEchocancReset(ps->psEchocanc);
    if (ps->bEnabledFeedbackCancellation && ps->psFeedbcanc != nullptr)
        TovixAlgCoreSpeechenhIccClearCancellerState(ps->psFeedbcanc);
    // Also reset when a separate canceller is enabled and Process therefore leaves it idle.
    if (ps->bEnabledCombinedCancellation && ps->psCombCanc != nullptr)
        TovixAlgCoreSpeechenhIccCombCancReset(ps->psCombCanc);
    if (ps->bEnabledEchoResidualEstimation && ps->psResidualEcho != nullptr)
        TovixAlgCoreSpeechenhIccResidualEchoReset(ps->psResidualEcho);
    if (ps->bEnabledFeedbackResidualEstimation && ps->psResidualFeedback != nullptr)
        TovixAlgCoreSpeechenhIccResidualFeedbackReset(ps->psResidualFeedback);
    return 0;
}

int TovixAlgCoreSpeechenhIccFeedbackestFree(tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    // Null is accepted and counts as success.
    if (ps == nullptr)
        return 0;
    // This array is allocated by name after the children, so it is released by name before them;
    // the other arrays go with the module at the end.
    TovixAlgCoreModuleFreeArray(&kType, ps, "ppcMicAfterFirstCancSpec");
    int r = 0;
    // Freed before the cancellers, because it was given pointers to response arrays that they own.
    // The check on r in the lines below makes the first error stop all further child releases.
    if (ps->psResidualFeedback != nullptr && r == 0)
        r = TovixAlgCoreSpeechenhIccResidualFeedbackFree(ps->psResidualFeedback);
    if (ps->psResidualEcho != nullptr && r == 0)
        r = TovixAlgCoreSpeechenhIccResidualEchoFree(ps->psResidualEcho);
    if (ps->psFeedbcanc != nullptr && r == 0)
        r = TovixAlgCoreSpeechenhIccFeedbcancFree(ps->psFeedbcanc);
    if (ps->psCombCanc != nullptr && r == 0)
        r = TovixAlgCoreSpeechenhIccCombCancFree(ps->psCombCanc);
    if (ps->psEchocanc != nullptr && r == 0)
        r = TovixAlgCoreSpeechenhIccEchocancFree(ps->psEchocanc);
    // The selection goes last among the children; the count table it was created with stays valid
    // until the module itself is destroyed.
    if (ps->psSigSel != nullptr && r == 0)
        r = TovixAlgCoreCommonSigselFree(ps->psSigSel);
    // After a child's error the remaining children are left to the context
    // teardown inside the deinit; the result is the deinit's.
    (void)r;
    // Reached whatever the children returned, so the module is destroyed even after a child's
    // error. The pointer is invalid afterwards.
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
