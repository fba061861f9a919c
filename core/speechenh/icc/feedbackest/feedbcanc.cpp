/*
 * Runs an adaptive canceller that estimates, frame by frame, the part of each microphone signal
 * that comes from the loudspeakers and subtracts it. Init builds the common core, reads the
 * settings, sizes the arrays and then creates the child estimators; on a failure it frees what
 * exists and returns null. Process filters the uncorrelated history to get an adaptation error,
 * derives step sizes, updates the filters, and filters the full history with the updated filters
 * for the output. Both histories share one write index per loudspeaker, which moves only near the
 * end of the frame, so the steps before that find the newest frame at that index.
 */
#include "core/speechenh/icc/feedbackest/feedbcanc.h"

#include <cmath>

#include "core/common/nlms.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccFeedbcanc tFc;
typedef tTovixAlgCoreComplex Cx;

const char kName[] = "Feedback cancellation";

// This canceller's own key, after the common ones (canccore.h).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFc, iImpRespSubsamplingFactor, "FCImpRespSubsamplingFactor")
        .byDefault(1)
        .min(1)
        .ownerChecks()
        .shape()
        .written("FC ImpResp SubsamplingFactor")
        .column(37),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Feedback cancellation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {TovixAlgCoreSpeechenhIccCancCoreSettings(), &kSettingsTable};

// Partition dimension of the filters. The macro expands to an expression on a variable called ps,
// so it can be used only where such a pointer is in scope; the lower limit of one avoids an empty
// dimension.
#define FC_P TovixAlgCoreAtLeastOne(ps->iMaxImpRespLengthInFramesSubsampled)

// The length tables come first (they size the rest); histories and filters
// are allocated at the longest length (each loudspeaker and pair uses its
// own count of rows).
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_ICC_CANC_CORE_LENGTH_ARRAYS(tFc),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, piMaxImpRespLengthInFramesSubsampled, TOVIX_ICC_CANC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, ppiImpRespLengthInFramesSubsampled, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L),
    TOVIX_ICC_CANC_CORE_ARRAYS(tFc),
    TOVIX_MODULE_ARRAY(tFc, pppcLspOutUncorrBuffer, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_H, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tFc, ppppcEstimatedFrequencyResponse, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, FC_P, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, ppfStepSizeMatrix, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, pppfStepSizeMatrix, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, ppfStepSizeFrame, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, pppfStepSizePairFrame, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tFc, ppcFilteredSignal, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tFc, ppcFilteredSignalUncorr, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tFc, ppcCompensatedInternal, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tFc, ppdSignalNormSum, TOVIX_ICC_CANC_L, TOVIX_ICC_CANC_K),
    TOVIX_MODULE_ARRAY(tFc, ppfSmoothedEstFeedbackComponent, TOVIX_ICC_CANC_M, TOVIX_ICC_CANC_K),
};
// These are plain strings, so the compiler does not notice when a field is renamed; keep them in
// step with the length entries at the head of kArrays.
const char* const kLengthArrays[] = {TOVIX_ICC_CANC_CORE_LENGTH_NAMES, "piMaxImpRespLengthInFramesSubsampled",
                                     "ppiImpRespLengthInFramesSubsampled"};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFc, "Feedbcanc", "Feedback cancellation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The children only this canceller has; the first failure is returned.
int freeOwnChildren(tTovixAlgCoreSpeechenhIccCancCore* psCore)
{
    // The downcast is valid because only the free function of this canceller passes this callback,
    // so the core handed in is the base part of a tFc.
    tFc* ps = static_cast<tFc*>(psCore);
    int iResult = 0;
    // Keeps the first non-zero result while the later frees still run: results 0, 5, 7 give 5.
    auto keep = [&iResult](int r) { iResult = iResult != 0 ? iResult : r; };
    // Each child may be absent, because its switch is off or because Init stopped before creating
    // it, so each is tested on its own.
    if (ps->psNoiseestLspUncorr != nullptr)
        keep(TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseestLspUncorr));
    if (ps->psNoiseestErrUncorr != nullptr)
        keep(TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseestErrUncorr));
    if (ps->psCouplfacTest != nullptr)
        keep(TovixAlgCoreSpeechenhIccCouplfacTestFree(ps->psCouplfacTest));
    // Cleared so that no dangling pointer is left in the structure. psNoiseestLsp and
    // psNoiseestErrMic are fields of the core part and are not touched here.
    ps->psNoiseestLspUncorr = ps->psNoiseestErrUncorr = nullptr;
    ps->psCouplfacTest = nullptr;
    return iResult;
}

// Lets Init leave with one statement after any failure that follows the creation of the object.
// The result of the free is dropped, since the caller learns of the failure from the null pointer.
tFc* fail(tFc* ps)
{
    TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
    return nullptr;
}

// The reset; bChildren: also the noise and coupling-factor estimators.
int clearState(tFc* ps, bool bChildren)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    // X and Xu are cleared together because they share the write index and must describe the same
    // frames.
    Cx*** const pppcHistories[] = {ps->pppcLspOutBuffer, ps->pppcLspOutUncorrBuffer};
    TovixAlgCoreSpeechenhIccCancCoreClearHistories(ps, pppcHistories, 2, ps->ppiImpRespLengthInFramesSubsampled);
    // The sums have to restart with the histories: Process only adds the new power and takes off
    // the old slot's, so a sum left from before would stay wrong until the next fresh summation.
    TovixPalSet2DDoubleToZero(ps->ppdSignalNormSum, L, K);
    // The four step-size tables exist only with this switch, so they must not be written without
    // it.
    if (ps->bEnabledStepsizeControl)
    {
        TovixPalSet2DFloatToZero(ps->ppfStepSizeMatrix, M, K);
        TovixPalSet3DFloatToZero(ps->pppfStepSizeMatrix, M, L, K);
        TovixPalSet2DFloatToZero(ps->ppfStepSizeFrame, M, K);
        TovixPalSet3DFloatToZero(ps->pppfStepSizePairFrame, M, L, K);
    }
    TovixPalSet2DComplexToTinyNoise(ps->ppcFilteredSignal, M, K);
    TovixPalSet2DComplexToTinyNoise(ps->ppcFilteredSignalUncorr, M, K);
    TovixAlgCoreSpeechenhIccCancCoreClearEstimates(ps);
    TovixPalSet2DFloatToZero(ps->ppfSmoothedEstFeedbackComponent, M, K);
    // Process takes this exit for a requested reset. It returns 0 in every case, so ignoring the
    // result there loses nothing.
    if (!bChildren)
        return 0;
    int r = 0;
    if (ps->bEnabledNoiseest)
    {
        TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseestLspUncorr);
        r = TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseestErrUncorr);
        if (r != 0)
            return r;
    }
    r = TovixAlgCoreSpeechenhIccCancCoreResetChildren(ps);
    if (r != 0)
        return r;
    if (ps->bEnabledCouplingFactorsTest && ps->psCouplfacTest != nullptr)
        r = TovixAlgCoreSpeechenhIccCouplfacTestReset(ps->psCouplfacTest);
    return r;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccFeedbcancGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccFeedbcanc* TovixAlgCoreSpeechenhIccFeedbcancInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, Cx***** pppppcFilters, T_INT*** pppiPartitions, T_INT iFftSize,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumMics, T_INT iNumLsps)
{
    TovixAlgCoreMessage("Initialization of the ICC feedback cancellation module...", TOVIX_MESSAGE_DEBUG);
    tFc* ps = static_cast<tFc*>(TovixAlgCoreSpeechenhIccCancCoreCreate(
        &kType, kName, psMemParent, psProfilerParent, iFftSize, iNumSubbands, fSampleRate, iFrameshift, iNumMics,
        iNumLsps));
    // Nothing has been created yet, so there is nothing to free; later failures have to go through
    // fail().
    if (ps == nullptr)
        return nullptr;
    const int M = iNumMics, L = iNumLsps, K = iNumSubbands;

    // Defaults, keys.
    ps->bStepsizeIndividual = 1;
    TovixAlgCoreSpeechenhIccCancCoreSetDefaults(ps, &kSettingsTable);
    // These two fields are set before the configuration is read; setting them after it would
    // overwrite configured values. A boost of 1 leaves the step sizes as they are.
    ps->bActiveOffsetDetStepsizeBoost = 1;
    ps->fOffsetDetStepsizeBoost = 1.0f;
    TovixAlgCoreSpeechenhIccCancCoreReadSettings(ps, &kSettingsTable, psConfig);
    // The factor divides just below and is the partition spacing in the convolution and the
    // update, so a configured 0 or -3 becomes 1 before anything uses it.
    if (ps->iImpRespSubsamplingFactor < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Feedback cancellation: FCImpRespSubsamplingFactor = %d is below 1; using 1.",
                             int(ps->iImpRespSubsamplingFactor));
        ps->iImpRespSubsamplingFactor = 1;
    }
    const int S = ps->iImpRespSubsamplingFactor;
    // Kept for the per-frame norm check, for example 0.5 for S = 2.
    ps->fImpRespSubsamplingFactorInv = 1.0f / static_cast<T_FLOAT>(S);

    // Arrays, lengths, the coupling factors.
    static const char* const kStepArrays[] = {"ppfStepSizeMatrix", "pppfStepSizeMatrix", "ppfStepSizeFrame",
                                              "pppfStepSizePairFrame"};
    // The last three entries are addresses of fields, not their values, because the length tables
    // do not exist before the allocation below.
    const tTovixAlgCoreSpeechenhIccCancArrays sArrays = {
        kLengthArrays, TOVIX_MODULE_COUNT(kLengthArrays), kStepArrays, TOVIX_MODULE_COUNT(kStepArrays), S,
        &ps->ppiImpRespLengthInFramesSubsampled, &ps->piMaxImpRespLengthInFramesSubsampled,
        &ps->iMaxImpRespLengthInFramesSubsampled};
    // Must follow the settings, which decide the sizes, and precede the hand-over of the filter
    // and partition tables to the caller.
    if (TovixAlgCoreSpeechenhIccCancCoreAllocate(ps, &kType, kName, psConfig, &sArrays) != 0)
        return fail(ps);

    // The other children.
    if (ps->bEnabledCouplingFactorsTest)
    {
        ps->psCouplfacTest = TovixAlgCoreSpeechenhIccCouplfacTestInit(psConfig, ps->psMemManagement, ps->psProfiler,
                                                                      iFftSize, K, fSampleRate, iFrameshift, M, L);
        if (ps->psCouplfacTest == nullptr)
            return fail(ps);
    }
    if (ps->bEnabledNoiseest)
    {
        // The channel count has to match the signal that Process feeds in: L for the two
        // loudspeaker signals, M for the error. The chain stops at the first null, and fail() then
        // releases the estimators already made.
        if ((ps->psNoiseestLsp = TovixAlgCoreSpeechenhIccCancCoreNewNoiseest(ps, L)) == nullptr ||
            (ps->psNoiseestLspUncorr = TovixAlgCoreSpeechenhIccCancCoreNewNoiseest(ps, L)) == nullptr ||
            (ps->psNoiseestErrMic = TovixAlgCoreSpeechenhIccCancCoreNewNoiseestErrMic(ps)) == nullptr ||
            (ps->psNoiseestErrUncorr = TovixAlgCoreSpeechenhIccCancCoreNewNoiseest(ps, M)) == nullptr)
            return fail(ps);
    }
    // The caller gets the live table, not a copy: it sees the coefficients change as Process
    // adapts them, and the pointer is valid only until the canceller is freed.
    if (pppppcFilters != nullptr)
        *pppppcFilters = ps->ppppcEstimatedFrequencyResponse;
    if (pppiPartitions != nullptr)
        *pppiPartitions = ps->ppiImpRespLengthInFramesSubsampled;
    return ps;
}

int TovixAlgCoreSpeechenhIccClearCancellerState(tTovixAlgCoreSpeechenhIccFeedbcanc* ps)
{
    // The flag is read before the reset because it decides how far the reset goes, and cleared
    // afterwards so that the next frame does not repeat the work.
    const bool bRequested = TovixAlgCoreFieldLoad(&ps->bReset) != 0;
    const int r = clearState(ps, !bRequested);
    TovixAlgCoreFieldStore(&ps->bReset, 0);
    return r;
}

void TovixAlgCoreSpeechenhIccFeedbcancRequestReset(tTovixAlgCoreSpeechenhIccFeedbcanc* ps)
{
    TovixAlgCoreSpeechenhIccCancCoreRequestReset(ps);
}

int TovixAlgCoreSpeechenhIccFeedbcancFree(tTovixAlgCoreSpeechenhIccFeedbcanc* ps)
{
    return TovixAlgCoreSpeechenhIccCancCoreFree(&kType, ps, &freeOwnChildren);
}

// ------------------------------------------------------------ processing

namespace
{

// Estimate of every microphone from one history (X or Xu) into ppcAcc.
void convolve(tFc* ps, Cx*** pppcHistory, Cx** ppcAcc, bool bOn)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands, S = ps->iImpRespSubsamplingFactor;
    // The partitions are added on top of this fill, so it has to come first. With bOn false the
    // fill is the whole estimate, and the later subtraction leaves the microphone signal
    // practically as it was.
    TovixAlgCoreSpeechenhIccCancTinyNoise(ppcAcc, M, K);
    if (!bOn)
        return;
    // A pair that is switched off adds nothing. With M = L = 2 and pair (0, 1) off, microphone 0
    // is estimated from loudspeaker 0 alone and microphone 1 from both.
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
            if (TovixAlgCoreFieldLoad(&ps->ppbActiveConvolution[m][l]))
                TovixAlgCoreCommonConvAccumulatePartitionsStep(
                    pppcHistory[l], ps->ppppcEstimatedFrequencyResponse[m][l], ppcAcc[m],
                    ps->piSignalMatrixTimeFrameIndex[l], ps->piMaxImpRespLengthInFrames[l],
                    ps->ppiImpRespLengthInFramesSubsampled[m][l], K, S, nullptr);
}

}  // namespace

namespace
{

// This frame's step sizes of the update (per path: a copy of the stored
// table; common: ppfStepSizeFrame, boosts applied) held at 0 where the norm
// of the loudspeaker history has collapsed against the smoothed magnitude of
// the uncorrelated loudspeaker signal.  A norm sums |Xu|^2 / S over the
// H_l frames of its loudspeaker's history.  Without the noise estimators
// there is no smoothed magnitude and nothing is held.  The threshold lies
// 20 dB down, not 10 dB as in the echo canceller: in a closed loop the
// ringing after a talker stops is adapted on too, and at 10 dB the added
// stable gain of the loop test fell from 7 to 5.5 dB (at 20 dB 6.75 to
// 7.5 dB; the 30 ms filter of the short room holds 21 dB either way).
constexpr T_FLOAT kNormCollapseRatio = 0.01f;  // -20 dB

// Works on this frame's tables only, so a hold ends by itself once the norm recovers. For the
// per-path update it also makes the copy that the update reads, so it has to run even when no new
// step sizes were computed; for the common update it expects ppfStepSizeFrame to be filled
// already.
void holdWhereTheNormCollapsed(tFc* ps, bool bIndividual)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    if (bIndividual)
        for (int m = 0; m < M; ++m)
            TovixPalCopy2DFloat(ps->pppfStepSizeMatrix[m], ps->pppfStepSizePairFrame[m], L, K);
    if (!ps->bEnabledNoiseest)
        return;
    // This is a magnitude, so it is squared below before it is compared with the norm, which is a
    // power.
    T_FLOAT** ppfXs = ps->psNoiseestLspUncorr->ppfSmoothedMag;
    const T_FLOAT fInvS = ps->fImpRespSubsamplingFactorInv;
    for (int m = 0; m < M; ++m)
        for (int k = 0; k < K; ++k)
        {
            T_FLOAT fNorm = 0.0f, fSmoothed = 0.0f;
            for (int l = 0; l < L; ++l)
            {
                // Number of frames the norm effectively sums, since the norm is divided by S as
                // well: a history of 30 frames with S = 2 counts as 15.
                const T_FLOAT fFrames = static_cast<T_FLOAT>(ps->piMaxImpRespLengthInFrames[l]) * fInvS;
                const T_FLOAT fPower = ppfXs[l][k] * ppfXs[l][k];
                // Each path is judged on its own loudspeaker, so one silent loudspeaker stops its
                // own paths while the others go on adapting.
                if (bIndividual &&
                    TovixAlgCoreSpeechenhIccCancNormCollapsed(ps->pppfSignalNorm[m][l][k], fPower, fFrames,
                                                              kNormCollapseRatio))
                    ps->pppfStepSizePairFrame[m][l][k] = 0.0f;
                fNorm += ps->pppfSignalNorm[m][l][k];
                fSmoothed += TovixAlgCoreSpeechenhIccCancNormCollapseSpan(fFrames) * fPower;
            }
            // The common step size serves all loudspeakers of a microphone, so the sums over them
            // are compared. The frame counts already entered fSmoothed through the span of each
            // loudspeaker, hence the 1.0 here.
            if (!bIndividual && TovixAlgCoreSpeechenhIccCancNormCollapsed(fNorm, fSmoothed, 1.0f, kNormCollapseRatio))
                ps->ppfStepSizeFrame[m][k] = 0.0f;
        }
}

}  // namespace

void TovixAlgCoreSpeechenhIccFeedbcancProcess(tTovixAlgCoreSpeechenhIccFeedbcanc* ps, Cx** ppcMic, Cx** ppcLsp,
                                              Cx** ppcLspUncorr, Cx** ppcOut, T_BOOL* pbFlags)
{
    // 1, 2.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Reading and clearing in one step means that a request arriving during the reset sets the
    // flag again and is served by the next frame instead of being lost.
    if (__atomic_exchange_n(&ps->bReset, static_cast<T_BOOL>(0), __ATOMIC_ACQ_REL) != 0)
        clearState(ps, false);
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands, S = ps->iImpRespSubsamplingFactor;
    // One snapshot for the whole frame, so both convolutions act on the same switch even if it is
    // changed in between.
    const tTovixAlgCoreSpeechenhIccCancSwitches w = TovixAlgCoreSpeechenhIccCancCoreReadSwitches(ps);
    // Also read just once: it selects which step-size table is computed and which update consumes
    // it, and the two choices must agree.
    const bool bIndividual = TovixAlgCoreFieldLoad(&ps->bStepsizeIndividual) != 0;

    // 3 to 5. Histories and running norms (the same for every microphone).
    const double dInvS = 1.0 / static_cast<double>(S);
    for (int l = 0; l < L; ++l)
    {
        // The slot at the write index holds the oldest frame, written H_l frames ago, and is about
        // to be replaced.
        const int wl = ps->piSignalMatrixTimeFrameIndex[l];
        Cx* pcSlot = ps->pppcLspOutUncorrBuffer[l][wl];
        const Cx* pcNew = ppcLspUncorr[l];
        double* __restrict pdSum = ps->ppdSignalNormSum[l];
        T_FLOAT* __restrict pfNorm = ps->pppfSignalNorm[0][l];
        for (int k = 0; k < K; ++k)
        {
            // The old power must be taken before the slot is overwritten at the end of this loop.
            // With S = 2, a sum of 10, old power 4 and new power 8, the new sum is 10 + (8 - 4) *
            // 0.5 = 12.
            const double dOld = double(pcSlot[k].re) * pcSlot[k].re + double(pcSlot[k].im) * pcSlot[k].im;
            const double dNew = double(pcNew[k].re) * pcNew[k].re + double(pcNew[k].im) * pcNew[k].im;
            const double d = pdSum[k] + (dNew - dOld) * dInvS;
            pdSum[k] = d;
            // Rounding can leave a sum slightly below zero after loud frames have gone. The norm
            // is limited to 0, while pdSum keeps the unlimited value so that later differences
            // still add up.
            pfNorm[k] = d > 0.0 ? static_cast<T_FLOAT>(d) : 0.0f;
        }
        for (int m = 1; m < M; ++m)
            TovixPalCopy1DFloat(pfNorm, ps->pppfSignalNorm[m][l], K);
        // X goes into the same slot number as Xu, which is why one write index serves both
        // histories.
        TovixPalCopy1DComplex(ppcLsp[l], ps->pppcLspOutBuffer[l][wl], K);
        TovixPalCopy1DComplex(pcNew, pcSlot, K);
    }

    // 6, 7. Estimate from Xu and the adaptation error.
    convolve(ps, ps->pppcLspOutUncorrBuffer, ps->ppcFilteredSignalUncorr, w.bConvolution);
    // This error belongs to the filters as they were before this frame's update, which is what the
    // update below has to be given.
    TovixPalSubtract2DComplexFrom2DComplexToDest(ppcMic, ps->ppcFilteredSignalUncorr, ps->ppcCompensatedUncorr, M, K);

    // 8.
    if (w.bNoiseest)
    {
        // The fourth estimator, psNoiseestErrMic, runs only in step 16, because its input needs
        // the updated filters. Whatever reads it before then sees the values of an earlier frame.
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps->psNoiseestLsp, ppcLsp);
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps->psNoiseestLspUncorr, ppcLspUncorr);
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps->psNoiseestErrUncorr, ps->ppcCompensatedUncorr);
    }

    // 9, 10. Delays and smoothed magnitudes.
    if (w.bDelay)
        TovixAlgCoreSpeechenhIccCancDelayEstimationSubsampled(
            ps->ppfEstimatedDelayOfLspOutSignal, ps->ppppcEstimatedFrequencyResponse,
            ps->ppiImpRespLengthInFramesSubsampled, &ps->iDelayEstSubbandIndex,
            TovixAlgCoreFieldLoad(&ps->iDelayEstNumSubbandsPerFrame), TovixAlgCoreFieldLoad(&ps->fDecayConstant),
            TovixAlgCoreFieldLoad(&ps->fSmoothingConstDelay), M, L, K, S);
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothingConstSmMag);
    for (int m = 0; m < M; ++m)
    {
        for (int l = 0; l < L; ++l)
        {
            // d is a slot of the ring, not a delay: the frame lying the path's estimated delay
            // behind the newest one. The magnitude smoothed from it feeds the step sizes in step
            // 12, so this loop has to come first.
            const int d = TovixAlgCoreSpeechenhIccCancCoreDelayedSlot(ps, m, l);
            TovixAlgCoreSpeechenhIccCancSmoothMagnitude(ps->pppcLspOutUncorrBuffer[l][d],
                                                        ps->pppfSmoothedDelayedLspOut[m][l], a, K);
        }
        TovixAlgCoreSpeechenhIccCancSmoothMagnitude(ps->ppcFilteredSignalUncorr[m],
                                                    ps->ppfSmoothedEstFeedbackComponent[m], a, K);
    }

    // 11. Coupling factors.
    if (w.bCoupling)
    {
        if (ps->psCouplfac != nullptr)
            TovixAlgCoreSpeechenhIccCouplfacProcess(ps->psCouplfac, ps->pppfCouplingFactors,
                                                    ps->ppfRatioErrToMicSmoothed);
        // Its inputs come from the noise estimators, which exist only with bEnabledNoiseest. The
        // error magnitudes are those of an earlier frame, as psNoiseestErrMic has not run yet.
        if (ps->psCouplfacTest != nullptr && ps->bEnabledNoiseest)
            TovixAlgCoreSpeechenhIccCouplfacTestProcess(
                ps->psCouplfacTest, ps->pppfCouplingFactors, ps->psNoiseestErrMic->ppfSmoothedMag1,
                ps->psNoiseestErrMic->ppfNoiseEstMag, ps->psNoiseestLsp->ppfSmoothedMag, ps->ppfRatioErrToMicSmoothed);
    }

    // 12. Step sizes; the boosts act on this frame's copy of the common
    // table.
    if (w.bStepsize)
    {
        // Both branches write the stored tables only. When the computation is switched off, those
        // keep their last values and the steps below go on working from them.
        if (bIndividual)
            TovixAlgCoreSpeechenhIccCancStepsizePerPath(
                ps->pppfStepSizeMatrix, ps->psNoiseestErrUncorr->ppfSmoothedMag, ps->pppfSmoothedDelayedLspOut,
                ps->pppfCouplingFactors, M, L, K, w.bFixed, TovixAlgCoreFieldLoad(&ps->fFixedStepSize),
                TovixAlgCoreFieldLoad(&ps->fMaxStepSize));
        else
            TovixAlgCoreSpeechenhIccCancStepsize(ps->ppfStepSizeMatrix, ps->psNoiseestErrUncorr->ppfSmoothedMag,
                                                 ps->pppfSmoothedDelayedLspOut, ps->ppfUndistortedErrorSignal,
                                                 ps->pppfCouplingFactors, M, L, K, w.bFixed,
                                                 TovixAlgCoreFieldLoad(&ps->fFixedStepSize));
    }
    if (ps->bEnabledStepsizeControl && !bIndividual)
    {
        // The copy is needed even when no boost applies, because the common update reads
        // ppfStepSizeFrame. Boosting the stored table instead would, with a factor of 2 and no new
        // computation, turn 0.1 into 0.2, 0.4 and so on.
        TovixPalCopy2DFloat(ps->ppfStepSizeMatrix, ps->ppfStepSizeFrame, M, K);
        const bool bNoiseBoost = TovixAlgCoreFieldLoad(&ps->bActiveNoiseest) &&
                                 TovixAlgCoreFieldLoad(&ps->bDivDetNoiseInjection);
        const bool bOffsetBoost = ps->psCouplfacTest != nullptr &&
                                  TovixAlgCoreFieldLoad(&ps->bActiveOffsetDetStepsizeBoost);
        if (bNoiseBoost || bOffsetBoost)
        {
            const T_FLOAT fNoiseBoost = TovixAlgCoreFieldLoad(&ps->fDivDetStepsizeBoost);
            const T_FLOAT fOffsetBoost = TovixAlgCoreFieldLoad(&ps->fOffsetDetStepsizeBoost);
            const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fMaxStepSize);
            for (int m = 0; m < M; ++m)
                for (int k = 0; k < K; ++k)
                {
                    T_FLOAT& mu = ps->ppfStepSizeFrame[m][k];
                    // The flags are per subband, so a flagged subband is boosted for every
                    // microphone. They are read before step 16 can change them in this frame.
                    if (bNoiseBoost && pbFlags[k])
                        mu *= fNoiseBoost;
                    if (bOffsetBoost && TovixAlgCoreSpeechenhIccCouplfacTestOffset(ps->psCouplfacTest, m, k))
                        mu *= fOffsetBoost;
                    // Both boosts may hit the same entry: 0.2 with factors 2 and 3 gives 1.2,
                    // which a maximum of 1 cuts to 1. The limit applies to unflagged entries too
                    // once either boost is active.
                    mu = mu > fMax ? fMax : mu;
                }
        }
    }

    // Has to follow the copy above, which would otherwise overwrite the zeros set here with the
    // stored step sizes.
    if (ps->bEnabledStepsizeControl)
        holdWhereTheNormCollapsed(ps, bIndividual);

    // 13. Adaptation.
    if (w.bAdaptation)
    {
        // Either branch changes the filters in place, using the error from before the update and
        // the write index that still points at the newest frame. In the per-path call the noise
        // table is null exactly when bEnabledNoiseest is off, and the regularisation flag is then
        // false as well.
        if (bIndividual)
            TovixAlgCoreSpeechenhIccCancNlmsUpdatePerPath(
                ps->pppcLspOutUncorrBuffer, ps->ppppcEstimatedFrequencyResponse, ps->ppcCompensatedUncorr,
                ps->pppfStepSizePairFrame, L, M, K, ps->pppfSignalNorm, ps->ppiImpRespLengthInFramesSubsampled,
                ps->piSignalMatrixTimeFrameIndex, ps->piMaxImpRespLengthInFrames, ps->pcNlmsSubbandFactor,
                ps->pfNormInverse, ps->ppbActiveAdaptation, S,
                ps->bEnabledNoiseest && TovixAlgCoreFieldLoad(&ps->bActiveRegularization),
                TovixAlgCoreFieldLoad(&ps->fOverestRegularization),
                ps->bEnabledNoiseest ? ps->psNoiseestErrUncorr->ppfNoiseEstMag : nullptr);
        else
            TovixAlgCoreCommonNlmsUpdateFilters(ps->pppcLspOutUncorrBuffer, ps->ppppcEstimatedFrequencyResponse,
                                                ps->ppcCompensatedUncorr, ps->ppfStepSizeFrame, L, M, K,
                                                ps->pppfSignalNorm, ps->ppiImpRespLengthInFramesSubsampled,
                                                ps->piSignalMatrixTimeFrameIndex, ps->piMaxImpRespLengthInFrames,
                                                ps->pcNlmsSubbandFactor, ps->pfNormInverse, ps->ppbActiveAdaptation, S);
    }

    // 14, 15. Estimate from X with the new filters, compensated signal.
    convolve(ps, ps->pppcLspOutBuffer, ps->ppcFilteredSignal, w.bConvolution);
    TovixPalSubtract2DComplexFrom2DComplexToDest(ppcMic, ps->ppcFilteredSignal, ps->ppcCompensatedInternal, M, K);

    // 16. Ratios and divergence.
    if (w.bNoiseest)
    {
        // The order of the two signals matters: the compensated signal fills ppfSmoothedMag1 and
        // the microphone ppfSmoothedMag2, so the quotient below is error over microphone.
        tTovixAlgCoreCommonNoiseestBasicExtended* psEm = ps->psNoiseestErrMic;
        TovixAlgCoreCommonNoiseestBasicExtendedProcess(psEm, ps->ppcCompensatedInternal, ppcMic);
        const T_FLOAT b = TovixAlgCoreFieldLoad(&ps->fSmoothingConstRatioErrMic);
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
            {
                const T_FLOAT fDen = psEm->ppfSmoothedMag2[m][k];
                // A silent microphone gives no usable quotient, so the ratio becomes 1, the value
                // for nothing cancelled. Otherwise 0.2 over 0.8 gives 0.25.
                const T_FLOAT r = fDen > 0.0f ? psEm->ppfSmoothedMag1[m][k] / fDen : 1.0f;
                ps->ppfRatioErrToMic[m][k] = r;
                // First-order smoothing: from 1.0 with b = 0.1 and r = 0.25 the value moves to 1.0
                // - 0.1 * 0.75 = 0.925.
                ps->ppfRatioErrToMicSmoothed[m][k] += b * (r - ps->ppfRatioErrToMicSmoothed[m][k]);
            }
        // Placed inside the noise-estimator branch and after the loop because the detector works
        // on the ratios of this very frame. It may change pbFlags, which the step-size boost then
        // sees in the next frame.
        if (w.bDivergence)
            TovixAlgCoreSpeechenhIccCancCoreDivergence(ps, ppcMic, pbFlags, ps->ppiImpRespLengthInFramesSubsampled,
                                                       ps->ppcCompensatedInternal, ps->ppcCompensatedUncorr,
                                                       ps->psNoiseestErrUncorr);
    }

    // 17.
    if (w.bSubtraction)
        TovixPalCopy2DComplex(ps->ppcCompensatedInternal, ppcOut, M, K);
    else
        TovixPalCopy2DComplex(ppcMic, ppcOut, M, K);

    // 18. Write indices; at each wrap the norms of that loudspeaker are
    // summed afresh from its history.
    for (int l = 0; l < L; ++l)
    {
        const int H = ps->piMaxImpRespLengthInFrames[l];
        // The index runs through the loudspeaker's own history length: with H = 3 it goes 0, 1, 2,
        // 0. H must be at least 1 for the remainder to be defined.
        const int wl = (ps->piSignalMatrixTimeFrameIndex[l] + 1) % H;
        ps->piSignalMatrixTimeFrameIndex[l] = wl;
        if (wl != 0)
            continue;
        // The fresh sum covers all H slots, including the frame just stored, and is divided by S
        // once at the end, so it equals what the running update stands for. The rounded norms in
        // pppfSignalNorm pick it up in step 3 of the next frame.
        double* __restrict pdSum = ps->ppdSignalNormSum[l];
        for (int k = 0; k < K; ++k)
            pdSum[k] = 0.0;
        for (int h = 0; h < H; ++h)
        {
            const Cx* pc = ps->pppcLspOutUncorrBuffer[l][h];
            for (int k = 0; k < K; ++k)
                pdSum[k] += double(pc[k].re) * pc[k].re + double(pc[k].im) * pc[k].im;
        }
        for (int k = 0; k < K; ++k)
            pdSum[k] *= dInvS;
    }

    // 19.
    TovixAlgCoreSpeechenhIccCancCoreAdvancePhasor(ps);
}
