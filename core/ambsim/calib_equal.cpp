/*
 * Applies the gains to the generated spectra and then corrects them from what the microphones
 * heard. In Process, three sets of spectra (microphones, delayed references, delayed generated
 * signals) go through magnitudes and smooth, each stage writing the array that the next one reads;
 * adapt takes the last of these arrays and changes the gains, which therefore act from the
 * following frame on. Once the error is small enough, adapt sets bDone and posts a job for the
 * callback. That job holds a pointer to the module, so Reset and Free wait for it before they
 * touch anything.
 */
#include "core/ambsim/calib_equal.h"

#include <cmath>

#include "core/ambsim/ambsim_shared.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimCalibEqual tEqual;

// Frames before the second time stage comes in. At 48000 Hz and a frame shift of 256 that is 5000
// * 256 / 48000, or about 27 seconds.
const int kFrameCounterMax = 5000;
// A gain of exactly 0 could not grow again by multiplication, so adapt keeps each gain at or above
// this.
const T_FLOAT kGainFloor = 1e-15f;
// Generated magnitudes at or below this do not normalise an error (no
// division by zero, no NaN in a gain).
const T_FLOAT kNormFloor = 1e-20f;

// The entries marked db() are given in dB and used as linear values: the default maximum of 10 dB
// is a gain of about 3.16. The two entries marked ownerChecks() are checked in Init by
// TovixAlgCoreAmbsimCheckSmoothingKeys.
const tTovixAlgCoreParam kEqualSettings[] = {
    TOVIX_PARAM(tEqual, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tEqual, fMaxAmplification, "fMaxAmplification[dB]").db().byDefault(10.0).unit("dB").range(-200, 200),
    TOVIX_PARAM(tEqual, fMinAmplification, "fMinAmplification[dB]").db().byDefault(0.0).unit("dB").range(-200, 200),
    TOVIX_PARAM(tEqual, fMicActivityThreshold, "fMicActivityThreshold[dB]").db().byDefault(-20.0).unit("dB").range(
        -400, 200),
    TOVIX_PARAM(tEqual, fAdaptationFactor, "fAdaptationFactor[dB/s]").factor().byDefault(-500.0).unit("dB/s").range(
        -100000, 100000),
    TOVIX_PARAM(tEqual, fErrorThreshold, "fErrorThreshold[dB]").db().byDefault(-50.0).unit("dB").range(-400, 200),
    TOVIX_PARAM(tEqual, fActivityThreshold, "fActivityThreshold[dB]").db().byDefault(-160.0).unit("dB").range(-400,
                                                                                                              200),
    TOVIX_PARAM(tEqual, bTimeSmoothEnabled, "bTimeSmoothEnabled").byDefault(1),
    TOVIX_PARAM(tEqual, fSmoothingBetaTime, "fSmoothingBetaTime").byDefault(0.99).range(0.0, 1.0),
    TOVIX_PARAM(tEqual, iTimeSmoothingOrder, "iTimeSmoothingOrder").byDefault(2).range(1, 2).ownerChecks(),
    TOVIX_PARAM(tEqual, iTimeSmoothingLinOrLog, "iTimeSmoothingLinOrLog").byDefault(0).range(0, 1).ownerChecks(),
    TOVIX_PARAM(tEqual, eAdaptSwitch, "eAdaptSwitch").byDefault(0),
    TOVIX_PARAM(tEqual, bFreqSmoothEnabled, "bFreqSmoothEnabled").byDefault(0),
    TOVIX_PARAM(tEqual, fSmoothingBetaFreqLower, "fSmoothingBetaFreqLower").byDefault(0.1).range(0.0, 1.0),
    TOVIX_PARAM(tEqual, fSmoothingBetaFreqUpper, "fSmoothingBetaFreqUpper").byDefault(0.9).range(0.0, 1.0),
};
const tTovixAlgCoreParamTable kEqualTable = TOVIX_PARAM_TABLE("Equalizer settings", kEqualSettings);
const tTovixAlgCoreParamTable* const kEqualTables[] = {&kEqualTable};

#define TOVIX_EQUAL_MIC_ARRAY(field) TOVIX_MODULE_ARRAY(tEqual, field, TovixAlgCoreAtLeastOne(ps->iNumMic), ps->iNumBins)
#define TOVIX_EQUAL_LSP_ARRAY(field) TOVIX_MODULE_ARRAY(tEqual, field, TovixAlgCoreAtLeastOne(ps->iNumLsp), ps->iNumBins)
// In the loudspeaker rows iNumLsp is the full-range count, since Init has taken the subwoofers off
// before the arrays are allocated.
const tTovixAlgCoreModuleArray kEqualArrays[] = {
    TOVIX_EQUAL_LSP_ARRAY(ppfEqualFilterMatrix),
    TOVIX_EQUAL_MIC_ARRAY(ppfMicInAbsSpec),
    TOVIX_EQUAL_MIC_ARRAY(ppfRefInPowerSpectrum),
    TOVIX_EQUAL_LSP_ARRAY(ppfSiggenInAbsSpec),
    TOVIX_EQUAL_MIC_ARRAY(ppfMicInLinOrLogSmoothFirst),
    TOVIX_EQUAL_MIC_ARRAY(ppfRefInLinOrLogSmoothFirst),
    TOVIX_EQUAL_LSP_ARRAY(ppfSiggenInLinOrLogSmoothFirst),
    TOVIX_EQUAL_MIC_ARRAY(ppfMicInLinOrLogSmoothSecond),
    TOVIX_EQUAL_MIC_ARRAY(ppfRefInLinOrLogSmoothSecond),
    TOVIX_EQUAL_LSP_ARRAY(ppfSiggenInLinOrLogSmoothSecond),
    TOVIX_EQUAL_MIC_ARRAY(ppfMicInLinOrLogSmoothFreq),
    TOVIX_EQUAL_MIC_ARRAY(ppfRefInLinOrLogSmoothFreq),
    TOVIX_EQUAL_LSP_ARRAY(ppfSiggenInLinOrLogSmoothFreq),
    TOVIX_EQUAL_MIC_ARRAY(ppfError),
    TOVIX_EQUAL_MIC_ARRAY(ppfAbsError),
    TOVIX_EQUAL_LSP_ARRAY(ppfMappedNormError),
    TOVIX_EQUAL_LSP_ARRAY(ppfAbsMappedNormError),
    TOVIX_MODULE_ARRAY(tEqual, pbErrorTest, TovixAlgCoreAtLeastOne(ps->iNumMic)),
};
#undef TOVIX_EQUAL_MIC_ARRAY
#undef TOVIX_EQUAL_LSP_ARRAY
const tTovixAlgCoreModuleType kEqualType =
    TOVIX_MODULE_TYPE(tEqual, "Equal", "Equalizer", TOVIX_MODULE_PROFILER_UNDER_PARENT, kEqualArrays,
                      TOVIX_MODULE_COUNT(kEqualArrays), kEqualTables, TOVIX_MODULE_COUNT(kEqualTables));

// Magnitudes of one set of spectra (or their dB).
void magnitudes(tTovixAlgCoreComplex** ppc, T_FLOAT** ppf, int iRows, int B, bool bLog)
{
    for (int r = 0; r < iRows; ++r)
        for (int b = 0; b < B; ++b)
        {
            const T_FLOAT m = std::sqrt(ppc[r][b].re * ppc[r][b].re + ppc[r][b].im * ppc[r][b].im);
            // The floor keeps log10 away from 0. Its minus infinity would otherwise stay in the
            // recursive smoothers, which build each value on the one before. A magnitude of 0.1
            // becomes -20 dB.
            ppf[r][b] = bLog ? 20.0f * std::log10(m > kTovixAmbsimLogFloor ? m : kTovixAmbsimLogFloor) : m;
        }
}

// The two time stages and the frequency stage of one set of rows.
void smooth(tEqual* ps, T_FLOAT** ppfIn, T_FLOAT** ppfFirst, T_FLOAT** ppfSecond, T_FLOAT** ppfFreq, int iRows,
            bool bFirst, bool bSecond, bool bLog)
{
    const int B = ps->iNumBins;
    // The smoother takes the complement of beta: the default 0.99 gives about 0.01.
    const T_FLOAT fA = 1.0f - ps->fSmoothingBetaTime;
    for (int r = 0; r < iRows; ++r)
    {
        // ppfFirst is the output and also the memory of the recursion, so it must survive from
        // frame to frame. A stage that is off copies its input, so the next stage finds current
        // data.
        if (bFirst)
            TovixPalSmoothRecursive1DFloat(ppfIn[r], ppfFirst[r], B, fA);
        else
            TovixPalCopy1DFloat(ppfIn[r], ppfFirst[r], B);
        // While this stage is off, the copy keeps ppfSecond up to date, so the recursion starts
        // from the latest first-stage value when it is switched on and does not jump.
        if (bSecond)
            TovixPalSmoothRecursive1DFloat(ppfFirst[r], ppfSecond[r], B, fA);
        else
            TovixPalCopy1DFloat(ppfFirst[r], ppfSecond[r], B);
        if (ps->bFreqSmoothEnabled)
            TovixPalSmoothForwardBackwardRamped1DFloat(ppfSecond[r], ppfFreq[r], B, 1.0f - ps->fSmoothingBetaFreqLower,
                                                       1.0f - ps->fSmoothingBetaFreqUpper);
        else
            TovixPalCopy1DFloat(ppfSecond[r], ppfFreq[r], B);
        // Turns the last stage back to linear, -20 dB into 0.1, so that the activity test and
        // adapt work on linear values in both modes. The time stages keep their dB values, as the
        // recursion goes on from them.
        if (bLog)
            for (int b = 0; b < B; ++b)
                ppfFreq[r][b] = std::pow(10.0f, ppfFreq[r][b] / 20.0f);
    }
}

T_FLOAT sumOf(T_FLOAT** ppf, int iRows, int B)
{
    T_FLOAT f = 0.0f;
    for (int r = 0; r < iRows; ++r)
        for (int b = 0; b < B; ++b)
            f += ppf[r][b];
    return f;
}

void runCallback(void* pvEqual, int iArgument)
{
    // Runs as a job and reads the callback and its data at that moment, not when the job was
    // posted. Without a callback the job does nothing.
    tEqual* ps = static_cast<tEqual*>(pvEqual);
    if (ps->pfCallback != nullptr)
        ps->pfCallback(ps->pvCallbackData, iArgument);
}

void adapt(tEqual* ps)
{
    const int L = ps->iNumLsp, M = ps->iNumMic, B = ps->iNumBins;
    T_FLOAT fMaxError = 0.0f;
    for (int m = 0; m < M; ++m)
        for (int b = 0; b < B; ++b)
        {
            // Positive where the reference is louder than the microphone, which calls for more
            // gain.
            const T_FLOAT e = ps->ppfRefInLinOrLogSmoothFreq[m][b] - ps->ppfMicInLinOrLogSmoothFreq[m][b];
            ps->ppfError[m][b] = e;
            ps->ppfAbsError[m][b] = std::fabs(e);
            if (ps->ppfAbsError[m][b] > fMaxError)
                fMaxError = ps->ppfAbsError[m][b];
        }
    // The page writes both factors while frames run: one load per frame.
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fAdaptationFactor);
    const T_FLOAT fMaxGain = TovixAlgCoreFieldLoad(&ps->fMaxAmplification);
    const T_INT eSwitch = TovixAlgCoreFieldLoad(&ps->eAdaptSwitch);
    for (int i = 0; i < L; ++i)
        for (int b = 0; b < B; ++b)
        {
            // Without a mapping matrix the sum stays 0, and neither adaptation mode moves the
            // gain.
            T_FLOAT fSum = 0.0f;
            if (ps->pppfMappingMatrix != nullptr)
                for (int m = 0; m < M; ++m)
                    fSum += ps->pppfMappingMatrix[i][m][b] * ps->ppfError[m][b];
            // Relates the error to the level the loudspeaker was fed: a mapped error of 0.02 at a
            // generated level of 0.1 gives 0.2.
            const T_FLOAT fNorm = ps->ppfSiggenInLinOrLogSmoothFreq[i][b];
            const T_FLOAT n = fNorm > kNormFloor ? fSum / fNorm : 0.0f;
            ps->ppfMappedNormError[i][b] = n;
            ps->ppfAbsMappedNormError[i][b] = std::fabs(n);
            T_FLOAT g = ps->ppfEqualFilterMatrix[i][b];
            // Here just the sign of the error counts. With a = 0.01 a gain of 1 goes to 1.01 or to
            // 0.99, however large the error is, and stays put at an error of exactly 0. A switch
            // value other than 0 or 1 leaves the gain to the limits below.
            if (eSwitch == 0)
            {
                if (n > 0.0f)
                    g *= 1.0f + a;
                else if (n < 0.0f)
                    g *= 1.0f - a;
            }
            else if (eSwitch == 1)
            {
                // The step grows with the error: with a = 0.01 and n = 0.3 a gain of 1 goes to
                // 1.003. A large negative error can take the sum below 0, hence the floor.
                g += a * n;
                if (g <= 0.0f)
                    g = kGainFloor;
            }
            if (g > fMaxGain)
                g = fMaxGain;
            // Written as a negated comparison so that a NaN is caught too; it would pass the test
            // above and then stay in the gain for good. It comes after the upper limit, so the
            // result is positive whatever that limit is.
            if (!(g > 0.0f))
                g = kGainFloor;
            ps->ppfEqualFilterMatrix[i][b] = g;
        }
    // Counts adapted frames, not all frames: a frame without activity does not reach this point.
    ps->iAdaptationCounter += 1;
    // Asks for roughly one second of adapted frames before the result may count as settled. 48000
    // / 256 is 187 in integers, so the 188th adaptation since Reset is the first that can end it.
    // The error tested was measured before the step just made.
    if (fMaxError < ps->fErrorThreshold &&
        ps->iAdaptationCounter > static_cast<T_INT>(ps->fSampleRate) / ps->iFrameshift)
    {
        // Process does not call adapt again while this is set, so one run posts one job. The gains
        // stay as they are and go on being applied.
        ps->bDone = 1;
        ps->sDoneJob = TovixAlgCoreJobmanAddJob(&runCallback, ps, 0, false);
        // Tells waitForDone that sDoneJob refers to a real job.
        ps->bDonePending = 1;
    }
}

void waitForDone(tEqual* ps)
{
    // The job uses the module through a bare pointer and has to end before the module is reset or
    // freed. Called from inside the callback, this would wait for the very job it runs in.
    if (ps->bDonePending)
        TovixAlgCoreJobmanWait(ps->sDoneJob);
    // With the handle and the flag cleared, a second call returns without waiting.
    ps->sDoneJob = tTovixAlgCoreJob{nullptr, 0};
    ps->bDonePending = 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimCalibEqualGetType()
{
    return &kEqualType;
}

tTovixAlgCoreAmbsimCalibEqual* TovixAlgCoreAmbsimCalibEqualInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                                const char* pcDescription, const char* pcPrefix,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                                T_INT iNumMic, T_INT iNumLsp, T_INT iNumSub)
{
    (void)pcDescription;
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    tEqual* ps = TovixAlgCoreAmbsimCalibModuleCreate<tEqual>(&kEqualType, &kEqualTable, psMemParent, psProfilerParent,
                                                             pcKey, pcPrefix, acPrefix, iFrameshift, fSampleRate,
                                                             iFftSize, iNumMic, iNumLsp, iNumSub);
    if (ps == nullptr)
        return nullptr;
    // Differs from the delay module, whose iNumLsp counts the subwoofers as well: 7 loudspeakers
    // with 1 subwoofer are stored as 6 here. It must be set before the arrays are allocated, as it
    // gives their row count.
    ps->iNumLsp = iNumLsp - iNumSub;
    ps->iNumMic = iNumMic;
    // Without a list the values from the module's creation stay in force.
    if (psList != nullptr)
    {
        TovixAlgCoreParamTableRead(&kEqualTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
        TovixAlgCoreAmbsimCheckSmoothingKeys(&ps->iTimeSmoothingOrder, &ps->iTimeSmoothingLinOrLog);
    }
    bool bMade = TovixAlgCoreModuleAllocArrays(&kEqualType, ps) == 0;
    // The extra profiler measures adapt on its own. Failing to get it fails the whole Init, just
    // as a missing array does.
    if (bMade && ps->psProfiler != nullptr)
    {
        ps->psProfilerAdaption = TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, "Adaption", "Adaption",
                                                          iFrameshift, fSampleRate);
        bMade = ps->psProfilerAdaption != nullptr;
    }
    if (!bMade)
    {
        TovixAlgCoreAmbsimCalibEqualFree(ps);
        return nullptr;
    }
    // With unit gains the output equals the generated signal until the first adaptation.
    for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumLsp); ++i)
        TovixPalSet1DFloatToValue(ps->ppfEqualFilterMatrix[i], ps->iNumBins, 1.0f);
    return ps;
}

void TovixAlgCoreAmbsimCalibEqualProcess(tTovixAlgCoreAmbsimCalibEqual* ps, tTovixAlgCoreComplex** ppcGen,
                                         tTovixAlgCoreComplex** ppcGenDelayed, tTovixAlgCoreComplex** ppcRefDelayed,
                                         tTovixAlgCoreComplex** ppcMic, tTovixAlgCoreComplex** ppcOut)
{
    TovixAlgCoreProfilerStart(ps->psProfiler);
    const int L = ps->iNumLsp, M = ps->iNumMic, B = ps->iNumBins;
    for (int i = 0; i < L; ++i)
        for (int b = 0; b < B; ++b)
        {
            // Uses the gains left by the previous frame. One real gain scales both parts, so the
            // phase stays as it is.
            ppcOut[i][b].re = ps->ppfEqualFilterMatrix[i][b] * ppcGen[i][b].re;
            ppcOut[i][b].im = ps->ppfEqualFilterMatrix[i][b] * ppcGen[i][b].im;
        }
    const bool bLog = ps->iTimeSmoothingLinOrLog == 1;
    magnitudes(ppcMic, ps->ppfMicInAbsSpec, M, B, bLog);
    // ppfRefInPowerSpectrum holds magnitudes or dB like the other two, not powers. M rows are
    // read, so ppcRefDelayed needs at least as many rows as there are microphones.
    magnitudes(ppcRefDelayed, ps->ppfRefInPowerSpectrum, M, B, bLog);
    magnitudes(ppcGenDelayed, ps->ppfSiggenInAbsSpec, L, B, bLog);
    // Loaded once, so that all three sets are smoothed in the same way even if the setting changes
    // during the frame.
    const bool bTime = TovixAlgCoreFieldLoad(&ps->bTimeSmoothEnabled) != 0;
    const bool bFirst = bTime && ps->iTimeSmoothingOrder >= 1;
    // Stops at the maximum, so it cannot overflow and the equality test below stays true from then
    // on.
    if (ps->iFrameCounter < kFrameCounterMax)
        ps->iFrameCounter += 1;
    const bool bSecond = bTime && ps->iTimeSmoothingOrder == 2 && ps->iFrameCounter == kFrameCounterMax;
    smooth(ps, ps->ppfMicInAbsSpec, ps->ppfMicInLinOrLogSmoothFirst, ps->ppfMicInLinOrLogSmoothSecond,
           ps->ppfMicInLinOrLogSmoothFreq, M, bFirst, bSecond, bLog);
    smooth(ps, ps->ppfRefInPowerSpectrum, ps->ppfRefInLinOrLogSmoothFirst, ps->ppfRefInLinOrLogSmoothSecond,
           ps->ppfRefInLinOrLogSmoothFreq, M, bFirst, bSecond, bLog);
    smooth(ps, ps->ppfSiggenInAbsSpec, ps->ppfSiggenInLinOrLogSmoothFirst, ps->ppfSiggenInLinOrLogSmoothSecond,
           ps->ppfSiggenInLinOrLogSmoothFreq, L, bFirst, bSecond, bLog);
    const T_FLOAT fThreshold = ps->fActivityThreshold;
    // Compares the mean with the threshold without a division. The default of -160 dB is 1e-8, so
    // 2 microphones with 513 bins need a sum above about 1.03e-5. Without rows both sides are 0
    // and the result is no activity.
    ps->bMicActivity = sumOf(ps->ppfMicInLinOrLogSmoothFreq, M, B) > T_FLOAT(M) * T_FLOAT(B) * fThreshold;
    ps->bLspActivity = sumOf(ps->ppfSiggenInLinOrLogSmoothFreq, L, B) > T_FLOAT(L) * T_FLOAT(B) * fThreshold;
    if (!(ps->bMicActivity && ps->bLspActivity) && !ps->bActivityWarningShown)
    {
        // Keeps the warning from being posted again in each silent frame; Reset arms it anew.
        ps->bActivityWarningShown = 1;
        // Posted: the processing thread neither allocates nor locks for it.
        TovixAlgCoreMessagePost("Calibration: No microphone or loudspeaker signal activity!", TOVIX_MESSAGE_WARNING);
    }
    // With silent microphones the reference would look too loud and could drive the gains up to
    // their limit. Smoothing and the gains' use go on in any case.
    if (!ps->bDone && ps->bMicActivity && ps->bLspActivity)
    {
        tTovixAlgCoreProfilerScope sAdaption(ps->psProfilerAdaption);
        adapt(ps);
    }
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

void TovixAlgCoreAmbsimCalibEqualSetMappingMatrix(tTovixAlgCoreAmbsimCalibEqual* ps, T_FLOAT*** pppfMapping)
{
    // Just the pointer is kept, so the matrix must outlive its use here.
    ps->pppfMappingMatrix = pppfMapping;
}

void TovixAlgCoreAmbsimCalibEqualSetCallback(tTovixAlgCoreAmbsimCalibEqual* ps,
                                             TovixAlgCoreAmbsimCalibEqualCallback pfCallback, void* pvData)
{
    // Two separate stores, so the pair should be set while no completion job can be running.
    ps->pfCallback = pfCallback;
    ps->pvCallbackData = pvData;
}

int TovixAlgCoreAmbsimCalibEqualReset(tTovixAlgCoreAmbsimCalibEqual* ps)
{
    // Comes first, since the callback may still be using the module. The mapping matrix and the
    // callback stay set through a reset.
    waitForDone(ps);
    const int M = TovixAlgCoreAtLeastOne(ps->iNumMic), B = ps->iNumBins;
    for (int i = 0; i < TovixAlgCoreAtLeastOne(ps->iNumLsp); ++i)
        TovixPalSet1DFloatToValue(ps->ppfEqualFilterMatrix[i], B, 1.0f);
    // Only arrays with iNumMic rows may be listed, because the loop clears M rows of each.
    // Clearing the time stages makes their recursion start from 0 and not from the previous run.
    T_FLOAT** const micArrays[] = {ps->ppfMicInAbsSpec,           ps->ppfRefInPowerSpectrum,
                                   ps->ppfMicInLinOrLogSmoothFirst, ps->ppfRefInLinOrLogSmoothFirst,
                                   ps->ppfMicInLinOrLogSmoothSecond, ps->ppfRefInLinOrLogSmoothSecond,
                                   ps->ppfMicInLinOrLogSmoothFreq,  ps->ppfRefInLinOrLogSmoothFreq,
                                   ps->ppfError,                    ps->ppfAbsError};
    for (T_FLOAT** ppf : micArrays)
        TovixPalSet2DFloatToZero(ppf, M, B);
    TovixPalSet2DFloatToZero(ps->ppfMappedNormError, TovixAlgCoreAtLeastOne(ps->iNumLsp), B);
    for (int m = 0; m < M; ++m)
        ps->pbErrorTest[m] = 0;
    // With the count at 0 and bDone cleared, a new run has to adapt for about a second again
    // before it can finish.
    ps->iAdaptationCounter = 0;
    ps->bDone = 0;
    ps->bMicActivity = ps->bLspActivity = 0;
    ps->bActivityWarningShown = 0;
    return 0;
}

int TovixAlgCoreAmbsimCalibEqualFree(tTovixAlgCoreAmbsimCalibEqual* ps)
{
    if (ps == nullptr)
        return 0;
    // Must come before anything is released, as the job reads the module.
    waitForDone(ps);
    if (ps->psProfilerAdaption != nullptr)
    {
        // This profiler was made by hand in Init and is not in kEqualType's array table, so it is
        // released here, while the module and its memory management still exist. The mapping
        // matrix belongs to someone else and is left alone.
        TovixAlgCoreProfilerDeinit(ps->psProfilerAdaption, ps->psMemManagement);
        ps->psProfilerAdaption = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kEqualType, ps);
}
