/*
 * Tests the feedback canceller of the ICC by measuring a reference response and then comparing the
 * running estimate with it. Process is called per frame and acts on iState: starting saves the run
 * switches of the ICC and forces a measurement setup, stopping copies the canceller's estimate as
 * the reference and restores the switches, and testing computes the error against that reference.
 * A reference can also be loaded from files and appended to new ones. The flag bSwitchesSaved ties
 * saving and restoring together, so that the user's settings come back exactly once. Independently
 * of the state, Process can track the coherence of selected pairs of spectra.
 */
#include "core/speechenh/icc/fctest.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/pal/pal_nd.h"
#include "core/runtime/datafile.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/icc.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccFctest tFc;
typedef tTovixAlgCoreSpeechenhIcc tIcc;
typedef tTovixAlgCoreComplex Cx;

// Sizes an allocation: more MSC channels are refused with a warning.
const int kMaxMscChannels = 64;

// Keeps each array dimension at one or more, so a zero count still yields an allocation that can
// be indexed at 0.
#define FC_1(n) TovixAlgCoreAtLeastOne(n)

// The per-channel switch entry must stay last: Init reads the scalars through a copy of this table
// shortened by one, and later addresses that entry as count - 1, once its array has been
// allocated.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFc, bAutoStartMeasure, "FCTestAutoStartMeasure").written("FCTest AutoStartMeasure").column(29).byDefault(0),
    TOVIX_PARAM(tFc, bAutoStartComparison, "FCTestAutoStartComparison").written("FCTest AutoStartComparison").column(29).byDefault(0),
    TOVIX_PARAM(tFc, bUseMeasureTimer, "FCTestUseMeasureTimer").written("FCTest UseMeasureTimer").column(29).byDefault(0),
    TOVIX_PARAM(tFc, fMeasureDuration, "FCTestMeasureDuration").written("FCTest MeasureDuration").column(29).byDefault(1000).range(0, 1e9).unit("ms"),
    TOVIX_PARAM(tFc, fMeasureNoiseGain, "FCTestMeasureNoiseGain").written("FCTest MeasureNoiseGain").column(36).byDefault(-30).db().range(-200, 60).unit("dB"),
    TOVIX_PARAM(tFc, bMeasureUseFixedStepSize, "FCTestMeasureUseFixedStepSize").written("FCTest MeasureUseFixedStepSize").column(36).byDefault(1)
        .alias("FCTestUseMeasureFixedStepSize"),
    TOVIX_PARAM(tFc, fMeasureFixedStepSize, "FCTestMeasureFixedStepSize").written("FCTest MeasureFixedStepSize").column(36).byDefault(0.7).range(0, 1),
    TOVIX_PARAM(tFc, bEnabledTvbWriter, "FCTestEnabledTvbWriter").written("FCTest EnabledTvbWriter").column(29).byDefault(0).shape(),
    TOVIX_PARAM(tFc, bInitFromTvb, "FCTestInitFromTvb").written("FCTest InitFromTvb").column(29).byDefault(0).shape(),
    TOVIX_PARAM(tFc, bUseResetTimer, "FCTestUseResetTimer").written("FCTest UseResetTimer").column(29).byDefault(0),
    // Seconds despite the key's name (see fctest.h).
    TOVIX_PARAM(tFc, fResetTimeInMs, "FCTestResetTimeInMs").written("FCTest ResetTimeInMs").column(29).byDefault(11).range(0, 1e6).unit("s"),
    TOVIX_PARAM(tFc, bAutoResetFrequencyResponseAfterMeasurement, "FCTestAutoResetFrequencyResponseAfterMeasurement")
        .written("FCTest AutoResetFrequencyResponseAfterMeasurement")
        .byDefault(0),
    TOVIX_PARAM(tFc, bMscComputationActive, "FCTestMscComputationActive").written("FCTest MscComputation Active").byDefault(0),
    TOVIX_PARAM(tFc, iMscComputationNumChannels, "FCTestMscComputationNumChannels")
        .written("FCTest MscComputation NumChannels")
        .column(40)
        .byDefault(4)
        .range(0, kMaxMscChannels)
        .shape(),
    // Converted into the smoothing factor after reading.
    TOVIX_PARAM(tFc, fMscComputationTimeMs, "FCTestMscComputationTimeConstant")
        .written("FCTest MscComputation TimeConstant")
        .byDefault(40)
        .unit("ms"),
    TOVIX_PARAM_ARRAY(tFc, pbMscComputationChActive, "FCTestMscComputationActiveChannel%d",
                      ps->iMscComputationNumChannels)
        .written("FCTest MscComputation ActiveChannel%d")
        .byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC feedback-cancellation test", kSettings);
// The reference file of each path (a name in the recordings folder, written
// without quotes), read for the paths the canceller has.
const tTovixAlgCoreParam kReferences[] = {
    TOVIX_PARAM_TEXT_MATRIX(tFc, pppcTvbFileNames, "FCTestReferenceFrMic%dLsp%d", ps->iNumMic, ps->iNumLsp,
                            TOVIX_FCTEST_NAME_SIZE)
        .bare()
        .written("FCTest ReferenceFr Mic%d Lsp%d"),
};
const tTovixAlgCoreParamTable kReferencesTable =
    TOVIX_PARAM_TABLE("ICC feedback-cancellation test references", kReferences);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kReferencesTable};

// Paths by the module's counts; references and partition sums sized by the
// canceller's largest partition count.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFc, pppcTvbFileNames, FC_1(ps->iNumMic), FC_1(ps->iNumLsp), TOVIX_FCTEST_NAME_SIZE),
    TOVIX_MODULE_ARRAY(tFc, ppbMemActiveConvolution, FC_1(ps->iNumMic), FC_1(ps->iNumLsp)),
    TOVIX_MODULE_ARRAY(tFc, ppbMemActiveAdaptation, FC_1(ps->iNumMic), FC_1(ps->iNumLsp)),
    TOVIX_MODULE_ARRAY(tFc, ppppcReferenceFrequencyResponse, FC_1(ps->iNumMic), FC_1(ps->iNumLsp),
                       FC_1(ps->iMaxPartitions), FC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tFc, pppfFrequencyResponseError, FC_1(ps->iNumMic), FC_1(ps->iNumLsp), FC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tFc, ppfChannelEstimationError, FC_1(ps->iNumMic), FC_1(ps->iNumLsp)),
    TOVIX_MODULE_ARRAY(tFc, ppfChannelEstimationErrorCopy, FC_1(ps->iNumMic), FC_1(ps->iNumLsp)),
    TOVIX_MODULE_ARRAY(tFc, pppfAccFreqResp, FC_1(ps->iNumMic), FC_1(ps->iNumLsp), FC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tFc, pppfAccFreqRespReference, FC_1(ps->iNumMic), FC_1(ps->iNumLsp), FC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tFc, pppfAccSubbandIr, FC_1(ps->iNumMic), FC_1(ps->iNumLsp), FC_1(ps->iMaxPartitions)),
    TOVIX_MODULE_ARRAY(tFc, pppfAccSubbandIrReference, FC_1(ps->iNumMic), FC_1(ps->iNumLsp),
                       FC_1(ps->iMaxPartitions)),
    TOVIX_MODULE_ARRAY(tFc, ppfAccReference, FC_1(ps->iNumMic), FC_1(ps->iNumLsp)),
    TOVIX_MODULE_ARRAY(tFc, pbMscComputationChActive, FC_1(ps->iMscComputationNumChannels)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tFc, pppcMscSource, FC_1(ps->iMscComputationNumChannels), 2),
    TOVIX_MODULE_ARRAY(tFc, pppfMscAutoPsd, FC_1(ps->iMscComputationNumChannels), 2, FC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tFc, ppcMscCrossPsd, FC_1(ps->iMscComputationNumChannels), FC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tFc, ppfMsc, FC_1(ps->iMscComputationNumChannels), FC_1(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tFc, pppsTvbWriters, FC_1(ps->iNumMic), FC_1(ps->iNumLsp)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFc, "Fctest", "Feedback cancellation test", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Begins with a space because missing() appends it directly to the description of the absent part.
const char* const kNeeded = " but needed for feedback cancelation test. Disable feedback cancelation test module.";

// Reports and clears the status but does not abort, so Init can list several unmet requirements in
// one run.
void missing(T_BOOL* pbStatus, const char* pcWhat)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s%s", pcWhat, kNeeded);
    *pbStatus = 0;
}

// ------------------------------------------------------ run switches

// The run switch of one row of the start table, or null when the row's
// condition does not hold (the part is not built).
typedef T_BOOL* (*tSwitchFn)(tIcc* psIcc);

// Pairs a lookup with the value that the switch takes during a measurement.
struct SwitchRow
{
    // Returns the address of the live switch. It is looked up again at each save and restore
    // rather than stored.
    tSwitchFn pfSwitch;
    // 1 for a part the measurement needs running, 0 for a part it silences.
    T_BOOL bForced;
};

// Every module struct starts with its bActive byte; the parts that the ICC
// keeps as opaque pointers are reached through it.
T_BOOL* firstByte(void* pv)
{
    return static_cast<T_BOOL*>(pv);
}

// The enable flags are tested before the pointers are followed. The result can also be null when
// the flags are set but the part itself is absent, so callers check it.
tTovixAlgCoreSpeechenhIccFeedbcanc* canceller(tIcc* p)
{
    if (!p->bEnabledFeedbackest || p->psFeedbackest == nullptr || !p->psFeedbackest->bEnabledFeedbackCancellation)
        return nullptr;
    return p->psFeedbackest->psFeedbcanc;
}

tTovixAlgCoreSpeechenhIccSplitterEqDecorr* decorrelation(tIcc* p)
{
    if (!p->bEnabledSplitterEq || p->psSplitterEq == nullptr || !p->psSplitterEq->bEnabledDecorrelation)
        return nullptr;
    return p->psSplitterEq->psDecorr;
}

tTovixAlgCoreSpeechenhIccPostprocPreproc* postprocPreproc(tIcc* p)
{
    if (!p->bEnabledPostproc || p->psPostproc == nullptr || !p->psPostproc->bEnabledPreprocessing)
        return nullptr;
    return p->psPostproc->psPreproc;
}

// The lambda captures nothing and therefore converts to the plain function pointer in the table.
#define FC_SWITCH(expr) [](tIcc* p) -> T_BOOL* { return (expr); }
// The condition comes first, so short-circuit evaluation keeps ptr from being evaluated when its
// parent is absent.
#define FC_IF(cond, ptr, field) ((cond) && (ptr) != nullptr ? &(ptr)->field : nullptr)

// The row index links a switch to pbMemSwitch and pbSwitchSaved. Forced on are the microphone and
// loudspeaker filterbank paths, the canceller and the decorrelation; forced off are, among others,
// echo cancellation, signal enhancement, the equalizer and the phone parts. The number of rows
// must equal TOVIX_FCTEST_NUM_SWITCHES, since a row left out would leave a null function that the
// loops call.
const SwitchRow kSwitches[TOVIX_FCTEST_NUM_SWITCHES] = {
    {FC_SWITCH(FC_IF(p->bEnabledPreproc, p->psPreproc, bActive)), 1},
    {FC_SWITCH(FC_IF(p->bEnabledPreproc && p->psPreproc && p->psPreproc->bEnabledAnaFBMic,
                     (p->psPreproc ? p->psPreproc->psAnaFBMic : nullptr), bActive)),
     1},
    {FC_SWITCH(FC_IF(p->bEnabledPreproc && p->psPreproc, (p->psPreproc ? p->psPreproc->psHighpassMic : nullptr),
                     bActive)),
     1},
    {FC_SWITCH(FC_IF(p->bEnabledFeedbackest, p->psFeedbackest, bActive)), 1},
    {FC_SWITCH(FC_IF(p->bEnabledFeedbackest && p->psFeedbackest && p->psFeedbackest->bEnabledEchoCancellation,
                     (p->psFeedbackest ? p->psFeedbackest->psEchocanc : nullptr), bActive)),
     0},
    {FC_SWITCH(FC_IF(p->bEnabledFeedbackest && p->psFeedbackest && p->psFeedbackest->bEnabledEchoResidualEstimation,
                     (p->psFeedbackest ? p->psFeedbackest->psResidualEcho : nullptr), bActive)),
     0},
    {FC_SWITCH(FC_IF(true, canceller(p), bActive)), 1},
    {FC_SWITCH(FC_IF(canceller(p) && canceller(p)->bEnabledAdaptation, canceller(p), bActiveFeedbackSubtraction)), 1},
    {FC_SWITCH(FC_IF(canceller(p) && canceller(p)->bEnabledConvolution, canceller(p), bActiveConvolution)), 1},
    {FC_SWITCH(FC_IF(canceller(p) && canceller(p)->bEnabledAdaptation, canceller(p), bActiveAdaptation)), 1},
    {FC_SWITCH(FC_IF(canceller(p) && canceller(p)->bEnabledStepsizeControl, canceller(p), bActiveStepsizeControl)),
     1},
    {FC_SWITCH(FC_IF(canceller(p) && canceller(p)->bEnabledStepsizeComp, canceller(p), bActiveStepsizeComp)), 1},
    {FC_SWITCH(FC_IF(p->bEnabledFeedbackest && p->psFeedbackest &&
                         p->psFeedbackest->bEnabledFeedbackResidualEstimation,
                     (p->psFeedbackest ? p->psFeedbackest->psResidualFeedback : nullptr), bActive)),
     0},
    {FC_SWITCH(FC_IF(p->bEnabledSigenh, p->psSigenh, bActive)), 0},
    {FC_SWITCH(FC_IF(p->bEnabledSplitterEq, p->psSplitterEq, bActive)), 1},
    {FC_SWITCH(FC_IF(true, decorrelation(p), bActive)), 1},
    {FC_SWITCH(FC_IF(decorrelation(p) && decorrelation(p)->bEnabledNoiseGenerator,
                     (decorrelation(p) ? decorrelation(p)->psNoisegen : nullptr), bActive)),
     1},
    {FC_SWITCH(FC_IF(decorrelation(p) && decorrelation(p)->bEnabledMixer,
                     (decorrelation(p) ? decorrelation(p)->psMixer : nullptr), bActive)),
     1},
    {FC_SWITCH(FC_IF(p->bEnabledSplitterEq && p->psSplitterEq && p->psSplitterEq->bEnabledFreqEqualizer,
                     (p->psSplitterEq ? p->psSplitterEq->psFreqEq : nullptr), bActive)),
     0},
    {FC_SWITCH(FC_IF(p->bEnabledSplitterEq && p->psSplitterEq && p->psSplitterEq->bEnabledNoiseDepGainControl,
                     (p->psSplitterEq ? p->psSplitterEq->psNdgc : nullptr), bActive)),
     0},
    {FC_SWITCH(FC_IF(p->bEnabledSplitterEq && p->psSplitterEq && p->psSplitterEq->bEnabledSplitter,
                     (p->psSplitterEq ? p->psSplitterEq->psSplitter : nullptr), bActive)),
     0},
    {FC_SWITCH(FC_IF(p->bEnabledPostproc, p->psPostproc, bActive)), 1},
    {FC_SWITCH(FC_IF(p->bEnabledPostproc && p->psPostproc && p->psPostproc->bEnabledSynFBLspOut,
                     (p->psPostproc ? p->psPostproc->psSynFB : nullptr), bActive)),
     1},
    {FC_SWITCH(FC_IF(true, postprocPreproc(p), bActive)), 1},
    {FC_SWITCH(FC_IF(postprocPreproc(p) && postprocPreproc(p)->bEnabledHighpassLsp,
                     (postprocPreproc(p) ? postprocPreproc(p)->psHighpass : nullptr), bActive)),
     1},
    {FC_SWITCH(FC_IF(postprocPreproc(p) && postprocPreproc(p)->bEnabledAnalysisFbLsp,
                     (postprocPreproc(p) ? postprocPreproc(p)->psAnaFB : nullptr), bActive)),
     1},
    {FC_SWITCH(p->bEnabledAdditionalOutputs && p->psAddoutput != nullptr ? firstByte(p->psAddoutput) : nullptr), 0},
    {FC_SWITCH(p->bEnabledPhonesigenh && p->psPhonesigenh != nullptr ? firstByte(p->psPhonesigenh) : nullptr), 0},
    {FC_SWITCH(FC_IF(p->bEnabledPostProcPhone, p->psPostprocPhone, bActive)), 0},
};

#undef FC_IF
#undef FC_SWITCH

// Start and restore both find the generator through this lookup, so the same condition decides
// about saving and writing back.
tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* noiseGenerator(tIcc* p)
{
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* d = decorrelation(p);
    return d != nullptr && d->bEnabledNoiseGenerator ? d->psNoisegen : nullptr;
}

tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* decorrMixer(tIcc* p)
{
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* d = decorrelation(p);
    return d != nullptr && d->bEnabledMixer ? d->psMixer : nullptr;
}

// The current value is read before it is overwritten. Calling this twice without a restore in
// between would save the forced value and lose the user's setting.
template <typename T>
void saveAndForce(T* pField, T* pMem, T value)
{
    *pMem = TovixAlgCoreFieldLoad(pField);
    TovixAlgCoreFieldStore(pField, value);
}

// Writes back what the start of a measurement saved (each row under its
// condition, evaluated again).
void restoreSwitches(tFc* ps)
{
    // Makes the call harmless when nothing is saved, so start, reset and stop handling can call it
    // unconditionally.
    if (!ps->bSwitchesSaved)
        return;
    tIcc* psIcc = ps->psIcc;
    for (int i = 0; i < TOVIX_FCTEST_NUM_SWITCHES; ++i)
    {
        // The saved flag is checked as well as the pointer: a part that was absent at the start
        // has no valid value in pbMemSwitch.
        T_BOOL* pb = kSwitches[i].pfSwitch(psIcc);
        if (pb != nullptr && ps->pbSwitchSaved[i])
            TovixAlgCoreFieldStore(pb, ps->pbMemSwitch[i]);
    }
    tTovixAlgCoreSpeechenhIccFeedbcanc* fc = ps->psFeedbackCanceller;
    if (fc != nullptr)
    {
        for (int m = 0; m < fc->iNumMics; ++m)
            for (int l = 0; l < fc->iNumLsps; ++l)
            {
                if (fc->ppbActiveConvolution != nullptr)
                    TovixAlgCoreFieldStore(&fc->ppbActiveConvolution[m][l], ps->ppbMemActiveConvolution[m][l]);
                if (fc->ppbActiveAdaptation != nullptr)
                    TovixAlgCoreFieldStore(&fc->ppbActiveAdaptation[m][l], ps->ppbMemActiveAdaptation[m][l]);
            }
        // From here on the fields mirror those forced in StartMeasurement; a field added there
        // needs its counterpart here.
        TovixAlgCoreFieldStore(&fc->bActiveFixedStepSize, ps->bMemActiveFixedStepSize);
        TovixAlgCoreFieldStore(&fc->fFixedStepSize, ps->fMemFixedStepSize);
    }
    if (tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ng = noiseGenerator(psIcc))
    {
        TovixAlgCoreFieldStore(&ng->eMaskingType, ps->iMemMaskingType);
        TovixAlgCoreFieldStore(&ng->fFixedNoiseLevel, ps->fMemFixedNoiseLevel);
    }
    if (tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* mx = decorrMixer(psIcc))
    {
        TovixAlgCoreFieldStore(&mx->eMixType, ps->iMemMixType);
        TovixAlgCoreFieldStore(&mx->bUnweightedAddNoise, ps->bMemUnweightedAddNoise);
        TovixAlgCoreFieldStore(&mx->bUnweightedAddSignalOnlyWhenVad, ps->bMemUnweightedAddSignalOnlyWhenVad);
        TovixAlgCoreFieldStore(&mx->bUnweightedAddSignal, ps->bMemUnweightedAddSignal);
    }
    // Cleared once everything is written back, so a later call cannot overwrite settings the user
    // has changed in the meantime.
    ps->bSwitchesSaved = 0;
}

// Partition count of one path, limited to 0 .. iMaxPartitions because that maximum sizes the
// arrays: with a maximum of 8, a length of 12 gives 8 and -1 gives 0.
int partitions(const tFc* ps, int m, int l)
{
    const tTovixAlgCoreSpeechenhIccFeedbcanc* fc = ps->psFeedbackCanceller;
    int P = fc->ppiImpRespLengthInFramesSubsampled[m][l];
    P = P > ps->iMaxPartitions ? ps->iMaxPartitions : P;
    return P < 0 ? 0 : P;
}

// Statistics of the reference of every path.
void referenceStatistics(tFc* ps)
{
    // These energies are the divisors in the comparison: per subband over the partitions, per
    // partition over the subbands, and in total. They cover the full reference, whatever ranges
    // the comparison is set to. With one subband and two partitions holding 3+4i and 1, the
    // subband sum is 26, the partition sums are 25 and 1, and the total is 26.
    const tTovixAlgCoreSpeechenhIccFeedbcanc* fc = ps->psFeedbackCanceller;
    const int K = ps->iNumSubbands;
    for (int m = 0; m < fc->iNumMics && m < ps->iNumMic; ++m)
        for (int l = 0; l < fc->iNumLsps && l < ps->iNumLsp; ++l)
        {
            const int L = partitions(ps, m, l);
            Cx** R = ps->ppppcReferenceFrequencyResponse[m][l];
            T_FLOAT* pfFreq = ps->pppfAccFreqRespReference[m][l];
            T_FLOAT* pfIr = ps->pppfAccSubbandIrReference[m][l];
            // Cleared first because it accumulates over the partitions, whereas pfIr is assigned
            // once per partition.
            for (int k = 0; k < K; ++k)
                pfFreq[k] = 0.0f;
            T_FLOAT fTotal = 0.0f;
            for (int p = 0; p < L; ++p)
            {
                T_FLOAT fRow = 0.0f;
                for (int k = 0; k < K; ++k)
                {
                    const T_FLOAT e = R[p][k].re * R[p][k].re + R[p][k].im * R[p][k].im;
                    pfFreq[k] += e;
                    fRow += e;
                }
                pfIr[p] = fRow;
                fTotal += fRow;
            }
            ps->ppfAccReference[m][l] = fTotal;
        }
}

// A quotient whose divisor is an energy of the reference: a reference
// without energy gives 0 for a zero error and 1 otherwise, never Inf/NaN.
inline T_FLOAT ratio(T_FLOAT fError, T_FLOAT fReference)
{
    if (fReference > 0.0f)
        return fError / fReference;
    return fError > 0.0f ? 1.0f : 0.0f;
}

// One partition row of the comparison: adds the row's errors and
// accumulations per subband and returns the row's accumulation.  One loop
// per pair of modes, so that each vectorises.
template <int iErr, int iAcc>
T_FLOAT compareRowIn(const Cx* pcR, const Cx* pcE, T_FLOAT* pfError, T_FLOAT* pfAcc, int k0, int k1)
{
    // The modes are template arguments, so their branches are settled at compile time and the loop
    // body stays free of mode tests.
    T_FLOAT fIr = 0.0f;
    for (int k = k0; k < k1; ++k)
    {
        const T_FLOAT dr = pcR[k].re - pcE[k].re;
        const T_FLOAT di = pcR[k].im - pcE[k].im;
        T_FLOAT e = 0.0f;
        // For a difference of 3+4i, mode 1 adds the energy 25 and mode 2 the absolute sum 7; mode
        // 0 adds nothing.
        if (iErr == 1)
            e = dr * dr + di * di;
        else if (iErr == 2)
            e = std::fabs(dr) + std::fabs(di);
        pfError[k] += e;
        T_FLOAT v = 0.0f;
        if (iAcc == 1)
            v = pcE[k].re * pcE[k].re + pcE[k].im * pcE[k].im;
        else if (iAcc == 2)
        {
            const T_FLOAT a = std::fabs(pcE[k].re) + std::fabs(pcE[k].im);
            v = a * a;
        }
        pfAcc[k] += v;
        fIr += v;
    }
    return fIr;
}

// Second step of the dispatch: turns the accumulation mode into a template argument. An unknown
// value falls to mode 0, which accumulates zeros.
template <int iErr>
T_FLOAT compareRowErr(const Cx* pcR, const Cx* pcE, T_FLOAT* pfError, T_FLOAT* pfAcc, int k0, int k1, int iAcc)
{
    switch (iAcc)
    {
    case 1:
        return compareRowIn<iErr, 1>(pcR, pcE, pfError, pfAcc, k0, k1);
    case 2:
        return compareRowIn<iErr, 2>(pcR, pcE, pfError, pfAcc, k0, k1);
    default:
        return compareRowIn<iErr, 0>(pcR, pcE, pfError, pfAcc, k0, k1);
    }
}

// Entry point of the dispatch from run-time modes to the nine compiled loops. The error mode is
// resolved here and the accumulation mode in compareRowErr; an unknown error mode counts as 0.
T_FLOAT compareRow(const Cx* pcR, const Cx* pcE, T_FLOAT* pfError, T_FLOAT* pfAcc, int k0, int k1, int iErr,
                   int iAcc)
{
    switch (iErr)
    {
    case 1:
        return compareRowErr<1>(pcR, pcE, pfError, pfAcc, k0, k1, iAcc);
    case 2:
        return compareRowErr<2>(pcR, pcE, pfError, pfAcc, k0, k1, iAcc);
    default:
        return compareRowErr<0>(pcR, pcE, pfError, pfAcc, k0, k1, iAcc);
    }
}

// Whether a file of this name exists (the writers never replace one).
bool exists(const char* pcName)
{
    // A stat call that fails for another reason also counts as not existing.
    struct stat s;
    return ::stat(pcName, &s) == 0;
}

// The result is joined to file names without a separator, so a configured path has to end with
// one. Without a path the names stay relative to the working directory.
const char* recordingsFolder()
{
    const char* pc = TovixAlgCoreGetGlobals()->pcRecordingsPath;
    return pc != nullptr ? pc : "";
}

// Opens the writer of every path: a new file per path, never an existing one.
int openWriters(tFc* ps)
{
    const tTovixAlgCoreSpeechenhIccFeedbcanc* fc = ps->psFeedbackCanceller;
    const char* pcFolder = recordingsFolder();
    for (int m = 0; m < fc->iNumMics && m < ps->iNumMic; ++m)
        for (int l = 0; l < fc->iNumLsps && l < ps->iNumLsp; ++l)
        {
            char pcName[TOVIX_TEXT_SIZE];
            // The plain name is tried first, then _run1, _run2 and so on until a name is free. If
            // the plain name and _run1 exist, the file becomes _run2. A name that does not fit its
            // buffer ends the search.
            int iFormat = TovixAlgCoreFormatString(pcName, sizeof pcName,
                                                   "%sppppcReferenceFrequencyResponse_lsp%d_mic%d.tvb", pcFolder, l, m);
            for (int iRun = 1; iFormat == 0 && exists(pcName); ++iRun)
                iFormat = TovixAlgCoreFormatString(pcName, sizeof pcName,
                                                   "%sppppcReferenceFrequencyResponse_lsp%d_mic%d_run%d.tvb", pcFolder,
                                                   l, m, iRun);
            if (iFormat != 0)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                     "Feedback cancellation test: the reference file name in %s is too long.",
                                     pcFolder);
                return -1;
            }
            // The first dimension counts the records and starts at 0; StopMeasurement appends one
            // record per finished measurement.
            const int piSizes[3] = {0, partitions(ps, m, l), ps->iNumSubbands};
            ps->pppsTvbWriters[m][l] = TovixAlgCoreTvbWriterOpen(pcName, ps->psMemManagement, 3, 3,
                                                                 static_cast<int>(sizeof(Cx)), piSizes,
                                                                 "Feedback cancellation test reference");
            // A writer that opened with an error stays in the table, so the caller's cleanup
            // closes it along with those opened before.
            if (ps->pppsTvbWriters[m][l] == nullptr || TovixAlgCoreTvbGetError(ps->pppsTvbWriters[m][l]) != 0)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                     "Feedback cancellation test: could not create the reference file %s.", pcName);
                return -1;
            }
        }
    return 0;
}

void closeWriters(tFc* ps)
{
    // Init can fail before this table has been allocated.
    if (ps->pppsTvbWriters == nullptr)
        return;
    for (int m = 0; m < FC_1(ps->iNumMic); ++m)
        for (int l = 0; l < FC_1(ps->iNumLsp); ++l)
            if (ps->pppsTvbWriters[m][l] != nullptr)
            {
                TovixAlgCoreTvbWriterClose(ps->pppsTvbWriters[m][l], ps->psMemManagement);
                // Clearing the entry makes a second call harmless.
                ps->pppsTvbWriters[m][l] = nullptr;
            }
}

// Error exit of Init once the module exists. The writers go first because their table and memory
// manager belong to the module being destroyed; the null result lets callers return this call
// directly.
tFc* failed(tFc* ps)
{
    closeWriters(ps);
    TovixAlgCoreModuleDestroy(&kType, ps);
    return nullptr;
}

void notify(const tFc* ps)
{
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
}

// A name from the configuration, resolved inside pcFolder into pcOut:
// relative names below the folder, absolute ones only when they lie below
// it; ".." is refused in either.
bool resolveInside(const char* pcFolder, const char* pcName, char* pcOut, int iSize)
{
    if (pcName == nullptr || pcName[0] == '\0')
        return false;
    // Looks for \"..\" as a whole path component: \"a/../b\" is refused, while \"a..b\" passes
    // because the dots are part of a longer name.
    for (const char* pc = pcName; *pc != '\0'; ++pc)
        if (pc[0] == '.' && pc[1] == '.' && (pc == pcName || pc[-1] == '/' || pc[-1] == '\\') &&
            (pc[2] == '\0' || pc[2] == '/' || pc[2] == '\\'))
            return false;
    if (TovixAlgCoreIsAbsolutePath(pcName))
    {
        // An empty folder gives no prefix to compare with, so absolute names are then refused.
        const size_t n = std::strlen(pcFolder);
        if (n == 0 || std::strncmp(pcName, pcFolder, n) != 0)
            return false;
        return TovixAlgCoreFormatString(pcOut, iSize, "%s", pcName) == 0;
    }
    return TovixAlgCoreFormatString(pcOut, iSize, "%s%s", pcFolder, pcName) == 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccFctestGetType()
{
    return &kType;
}

// Turns a time into the weight of a recursive average. x is the time in frames, and after x + 1
// frames about a tenth of the old value remains. For 40 ms at 16000 Hz and a frame shift of 160, x
// is 4 and the result is 1 - 0.1^(1/5), about 0.369. A time of 0 gives about 0.9.
T_FLOAT TovixAlgCoreSpeechenhIccTimeMsToSmoothingFactor(T_FLOAT fTimeMs, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    const T_FLOAT c = 0.10000002f;
    const T_FLOAT fDen = static_cast<T_FLOAT>(static_cast<double>(iFrameshift) * 1000.0);
    const T_FLOAT x = fTimeMs * fSampleRate / fDen;
    return 1.0f - std::pow(c, 1.0f / (x + 1.0f));
}

// Inverse of the function above: 0.369 at 16000 Hz and a shift of 160 gives 5 - 1 = 4 frames, or
// 40 ms. The factor must lie strictly between 0 and 1, as 0 makes the divisor log(1) = 0 and 1
// takes the logarithm of 0.
T_FLOAT TovixAlgCoreSpeechenhIccSmoothingFactorToTimeMs(T_FLOAT fFactor, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    const T_FLOAT c = 0.10000002f;
    const T_FLOAT fNum = static_cast<T_FLOAT>(static_cast<double>(iFrameshift) * 1000.0);
    return (std::log(c) / std::log(1.0f - fFactor) - 1.0f) * fNum / fSampleRate;
}

// Fills ppcReference from the last record of a file, which is the most recent measurement when
// StopMeasurement wrote it. Returns 0 or a TOVIX_TVB_ERR code; after a read error the leading rows
// may already hold new data.
int TovixAlgCoreSpeechenhIccFctestLoadReference(const char* pcFolder, const char* pcName, Cx** ppcReference,
                                                T_INT iNumPartitions, T_INT iNumSubbands,
                                                tTovixAlgCoreMemManagement* psMem)
{
    char pcPath[TOVIX_TEXT_SIZE];
    if (!resolveInside(pcFolder != nullptr ? pcFolder : "", pcName, pcPath, sizeof pcPath))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Feeback cancellation test: the reference file (%s) is not inside the recordings folder.",
                             pcName != nullptr ? pcName : "");
        return TOVIX_TVB_ERR_OPEN;
    }
    tTovixAlgCoreTvbFileInfo* p = TovixAlgCoreTvbReaderOpen(pcPath, psMem);
    if (p == nullptr)
        return TOVIX_TVB_ERR_NULL;
    // An error found while opening skips the checks and the reading below but still reaches the
    // close at the end.
    int iResult = p->iError;
    // The shape is checked before anything is read: complex elements,
    // records x partitions x subbands with at least one record.
    if (iResult == 0 && (p->iElementFormat != 3 || p->iElementSize != static_cast<int>(sizeof(Cx))))
        iResult = TOVIX_TVB_ERR_LOAD_FORMAT;
    if (iResult == 0 && p->iNumDims != 3)
        iResult = TOVIX_TVB_ERR_LOAD_DIMS;
    if (iResult == 0 && (p->piDimensionSizes[0] < 1 || p->piDimensionSizes[1] != iNumPartitions ||
                         p->piDimensionSizes[2] != iNumSubbands))
        iResult = TOVIX_TVB_ERR_LOAD_SIZE;
    if (iResult == 0)
    {
        // Computed in 64 bits because many records can exceed the int range. With 3 records the
        // offset skips 2 record lengths to reach the last one.
        const int64_t iRecordBytes = static_cast<int64_t>(iNumPartitions) * iNumSubbands * sizeof(Cx);
        const int64_t iOffset = static_cast<int64_t>(p->iDataOffset) + 4 +
                                static_cast<int64_t>(p->piDimensionSizes[0] - 1) * iRecordBytes;
        if (fseeko(p->psFile, static_cast<off_t>(iOffset), SEEK_SET) != 0)
            iResult = TOVIX_TVB_ERR_MARKER;
        // Read row by row because ppcReference is a table of separate row pointers; a short read
        // ends the loop.
        for (int r = 0; iResult == 0 && r < iNumPartitions; ++r)
            if (std::fread(ppcReference[r], sizeof(Cx), static_cast<size_t>(iNumSubbands), p->psFile) !=
                static_cast<size_t>(iNumSubbands))
                iResult = TOVIX_TVB_ERR_READ;
    }
    if (iResult != 0 && p->iError == 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Feeback cancellation test: the reference file %s does not hold %d x %d complex values "
                             "per record.",
                             pcPath, iNumPartitions, iNumSubbands);
    TovixAlgCoreTvbReaderClose(p, psMem);
    return iResult;
}

// A null result has two meanings, told apart by *pbStatus: 0 means that the ICC lacks a part the
// test needs, 1 means that creating, allocating or opening a writer failed.
tTovixAlgCoreSpeechenhIccFctest* TovixAlgCoreSpeechenhIccFctestInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    tTovixAlgCoreSpeechenhIcc* psIcc, T_BOOL* pbStatus)
{
    // 1.
    *pbStatus = 1;
    if (!psIcc->bEnabledPreproc || psIcc->psPreproc == nullptr)
        missing(pbStatus, "Preprocessing module not enabled");
    else if (!psIcc->psPreproc->bEnabledAnaFBMic)
        missing(pbStatus, "Preprocessing analysis filterbank for microphone signals not enabled");
    // Stays null unless the canceller exists, and in that case the status is 0 and Init returns
    // before using it.
    tTovixAlgCoreSpeechenhIccFeedbcanc* fc = nullptr;
    if (!psIcc->bEnabledFeedbackest || psIcc->psFeedbackest == nullptr)
        missing(pbStatus, "Echo and feedback estimation module not enabled");
    else if (!psIcc->psFeedbackest->bEnabledFeedbackCancellation || psIcc->psFeedbackest->psFeedbcanc == nullptr)
        missing(pbStatus, "Feedback cancelation module not enabled");
    else
    {
        fc = psIcc->psFeedbackest->psFeedbcanc;
        if (!fc->bEnabledConvolution)
            missing(pbStatus, "Feedback cancelation convolution not enabled");
        if (!fc->bEnabledAdaptation)
            missing(pbStatus, "Feedback cancelation adaptation not enabled");
    }
    if (!psIcc->bEnabledSplitterEq || psIcc->psSplitterEq == nullptr)
        missing(pbStatus, "Splitter and equalizer module not enabled");
    else if (!psIcc->psSplitterEq->bEnabledDecorrelation || psIcc->psSplitterEq->psDecorr == nullptr)
        missing(pbStatus, "Decorrelation module not enabled");
    else
    {
        if (!psIcc->psSplitterEq->psDecorr->bEnabledNoiseGenerator || psIcc->psSplitterEq->psDecorr->psNoisegen == nullptr)
            missing(pbStatus, "Decorrelation noise generation module not enabled");
        if (!psIcc->psSplitterEq->psDecorr->bEnabledMixer || psIcc->psSplitterEq->psDecorr->psMixer == nullptr)
            missing(pbStatus, "Decorrelation mixer module not enabled");
    }
    bool bStop = false;
    if (!psIcc->bEnabledPostproc || psIcc->psPostproc == nullptr)
    {
        missing(pbStatus, "Postprocessing module not enabled");
        bStop = true;
    }
    else if (!psIcc->psPostproc->bEnabledSynFBLspOut)
        missing(pbStatus, "Postprocessing synthesis filterbank not enabled");
    else if (!psIcc->psPostproc->bEnabledPreprocessing || psIcc->psPostproc->psPreproc == nullptr ||
             !psIcc->psPostproc->psPreproc->bEnabledAnalysisFbLsp)
    {
        missing(pbStatus, "Postprocessing analysis filterbank not enabled");
        bStop = true;
    }
    if (bStop || *pbStatus == 0)
    {
        // Switches the test off in the ICC as well, since there will be no module to run.
        psIcc->bEnabledFeedbackCancellationTest = 0;
        return nullptr;
    }
    // 2.
    tFc* ps = TovixAlgCoreModuleCreate<tFc>(&kType, psMemParent, psProfilerParent, psIcc->iFrameshift,
                                            psIcc->fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // 3.
    ps->psIcc = psIcc;
    // Not null at this point, which is why the measurement and comparison code follows this
    // pointer without checking it.
    ps->psFeedbackCanceller = fc;
    ps->iState = FCTEST_INACTIVE;
    ps->iNumSubbands = psIcc->iNumSubbands;
    ps->iNumMic = psIcc->iNumMicInternal;
    ps->iNumLsp = psIcc->iNumLspOut;
    // Raised to the longest path below. It must be final before the arrays are allocated, as it
    // sizes the references and the partition sums.
    ps->iMaxPartitions = fc->iMaxImpRespLengthInFramesSubsampled;
    for (int m = 0; m < fc->iNumMics; ++m)
        for (int l = 0; l < fc->iNumLsps; ++l)
            if (fc->ppiImpRespLengthInFramesSubsampled[m][l] > ps->iMaxPartitions)
                ps->iMaxPartitions = fc->ppiImpRespLengthInFramesSubsampled[m][l];
    // The ranges are half-open and start out covering everything: partitions 0 .. iMaxPartitions -
    // 1 and subbands 0 .. iNumSubbands - 1.
    ps->iFirstPartition = 0;
    ps->iLastPartition = ps->iMaxPartitions;
    ps->iSubbandMin = 0;
    ps->iSubbandMax = ps->iNumSubbands;
    ps->iComputationModeError = 1;
    ps->iComputationModeAccResp = 1;
    // Used by the measurement timer: a shift of 160 at 16000 Hz is 10 ms per frame.
    ps->fFrameDurationMs = static_cast<T_FLOAT>(ps->iFrameshift) / ps->fSampleRate * 1000.0f;
    // The scalars first; the per-channel switches once their array exists.
    const tTovixAlgCoreParamTable sScalars = {kSettingsTable.pcName, kSettings, TOVIX_MODULE_COUNT(kSettings) - 1};
    TovixAlgCoreParamTableSetDefaults(&sScalars, ps, ps->iFrameshift, ps->fSampleRate);
    // 4. / 5.
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&sScalars, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    // Checked once more because the value sizes several arrays.
    if (ps->iMscComputationNumChannels < 0 || ps->iMscComputationNumChannels > kMaxMscChannels)
        ps->iMscComputationNumChannels = 4;
    // The setting is in seconds, so no division by 1000 takes place: 11 s at 16000 Hz with a shift
    // of 160 gives 1100 frames.
    ps->iResetTimeInFrames = static_cast<T_INT>(ps->fResetTimeInMs * ps->fSampleRate / ps->iFrameshift);
    // Despite its name the target field holds the smoothing factor, not a time.
    ps->fMscComputationTimeConstant = TovixAlgCoreSpeechenhIccTimeMsToSmoothingFactor(ps->fMscComputationTimeMs, ps->fSampleRate,
                                                                             ps->iFrameshift);
    // 7.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failed(ps);
    // 8.  References before any writer exists, so that a file written by an
    // earlier run under the same name is read, never emptied first.
    // The configured names are kept whether or not they are loaded, so that
    // a file saved with the switch off still carries them.
    for (int m = 0; m < fc->iNumMics && m < ps->iNumMic; ++m)
        for (int l = 0; l < fc->iNumLsps && l < ps->iNumLsp; ++l)
        {
            // Emptied first, so a path without a configured name is left with an empty string,
            // which the loader refuses.
            ps->pppcTvbFileNames[m][l][0] = '\0';
            TovixAlgCoreParamReadElement(&kReferences[0], ps, "", psConfig, ps->iFrameshift, ps->fSampleRate, m, l);
        }
    bool bAllLoaded = true;
    if (ps->bInitFromTvb)
    {
        int iFailed = 0;
        for (int m = 0; m < fc->iNumMics && m < ps->iNumMic; ++m)
            for (int l = 0; l < fc->iNumLsps && l < ps->iNumLsp; ++l)
            {
                const char* pcName = ps->pppcTvbFileNames[m][l];
                // Each path is loaded with its own partition count, so a file recorded with
                // another impulse response length is rejected.
                const int r = TovixAlgCoreSpeechenhIccFctestLoadReference(
                    recordingsFolder(), pcName, ps->ppppcReferenceFrequencyResponse[m][l], partitions(ps, m, l),
                    ps->iNumSubbands, ps->psMemManagement);
                if (r != 0)
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                         "Feeback cancellation test: Could not read reference frequency response "
                                         "from file (%s).",
                                         pcName);
                    ++iFailed;
                }
                else
                {
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO,
                                         "Feeback cancellation test: Using reference frequency response from file "
                                         "(%s).",
                                         pcName);
                    // One loaded path is enough to mark a reference as available.
                    ps->bReferenceAvailable = 1;
                }
            }
        if (iFailed > 0)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Feeback cancellation test: Reading reference frequency response failed %i times.",
                                 iFailed);
            bAllLoaded = false;
        }
    }
    else
    {
        // Without references from files the reset timer is off, whatever the configuration says.
        ps->bUseResetTimer = 0;
        ps->bInitFromTvb = 0;
    }
    // 6.
    if (ps->bEnabledTvbWriter && openWriters(ps) != 0)
        return failed(ps);
    // 10.
    for (int i = 0; i < ps->iMscComputationNumChannels; ++i)
        ps->pbMscComputationChActive[i] = 0;
    if (psConfig != nullptr)
        TovixAlgCoreParamRead(&kSettings[TOVIX_MODULE_COUNT(kSettings) - 1], ps, "", psConfig, ps->iFrameshift,
                              ps->fSampleRate);
    for (int i = 0; i < ps->iMscComputationNumChannels; ++i)
    {
        // Both inputs start at the first loudspeaker spectrum, so until another source is set an
        // active channel compares a signal with itself and shows a coherence near 1.
        ps->pppcMscSource[i][0] = psIcc->ppcLspOutSpec[0];
        ps->pppcMscSource[i][1] = psIcc->ppcLspOutSpec[0];
    }
    // 12.
    if (ps->bInitFromTvb && bAllLoaded)
        referenceStatistics(ps);
    return ps;
}

// Puts the ICC into the measurement setup. The previous restore has to come before the new saves,
// and the state changes last, so the following frame is the first one counted as measuring.
void TovixAlgCoreSpeechenhIccFctestStartMeasurement(tTovixAlgCoreSpeechenhIccFctest* ps)
{
    tIcc* psIcc = ps->psIcc;
    // A measurement that was cut short without its restore gives its saved
    // values back first, so that the new one saves the user's settings.
    restoreSwitches(ps);
    ps->fMeasureTime = 0.0f;
    for (int i = 0; i < TOVIX_FCTEST_NUM_SWITCHES; ++i)
    {
        T_BOOL* pb = kSwitches[i].pfSwitch(psIcc);
        // Remembers whether the part existed, because the restore must not write back a value that
        // was never saved.
        ps->pbSwitchSaved[i] = pb != nullptr;
        if (pb != nullptr)
            saveAndForce(pb, &ps->pbMemSwitch[i], kSwitches[i].bForced);
    }
    tTovixAlgCoreSpeechenhIccFeedbcanc* fc = ps->psFeedbackCanceller;
    for (int m = 0; m < fc->iNumMics; ++m)
        for (int l = 0; l < fc->iNumLsps; ++l)
        {
            // The per-path switches are optional in the canceller; restoreSwitches makes the same
            // null checks.
            if (fc->ppbActiveConvolution != nullptr)
                saveAndForce<T_BOOL>(&fc->ppbActiveConvolution[m][l], &ps->ppbMemActiveConvolution[m][l], 1);
            if (fc->ppbActiveAdaptation != nullptr)
                saveAndForce<T_BOOL>(&fc->ppbActiveAdaptation[m][l], &ps->ppbMemActiveAdaptation[m][l], 1);
        }
    // The test's own settings replace the canceller's step size for the duration of the
    // measurement.
    saveAndForce(&fc->bActiveFixedStepSize, &ps->bMemActiveFixedStepSize,
                 TovixAlgCoreFieldLoad(&ps->bMeasureUseFixedStepSize));
    saveAndForce(&fc->fFixedStepSize, &ps->fMemFixedStepSize, TovixAlgCoreFieldLoad(&ps->fMeasureFixedStepSize));
    if (tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ng = noiseGenerator(psIcc))
    {
        saveAndForce<T_INT>(&ng->eMaskingType, &ps->iMemMaskingType, 0);
        // The generator's fixed level is taken from the measurement gain setting, so the
        // excitation does not depend on the user's masking setup.
        saveAndForce(&ng->fFixedNoiseLevel, &ps->fMemFixedNoiseLevel, TovixAlgCoreFieldLoad(&ps->fMeasureNoiseGain));
    }
    if (tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* mx = decorrMixer(psIcc))
    {
        saveAndForce<T_INT>(&mx->eMixType, &ps->iMemMixType, 3);
        saveAndForce<T_BOOL>(&mx->bUnweightedAddNoise, &ps->bMemUnweightedAddNoise, 1);
        saveAndForce<T_BOOL>(&mx->bUnweightedAddSignalOnlyWhenVad, &ps->bMemUnweightedAddSignalOnlyWhenVad, 0);
        saveAndForce<T_BOOL>(&mx->bUnweightedAddSignal, &ps->bMemUnweightedAddSignal, 0);
    }
    // Set after the last save, so a restore finds a complete set of values.
    ps->bSwitchesSaved = 1;
    TovixAlgCoreFieldStore(&ps->iState, static_cast<T_INT>(FCTEST_MEASURING));
    notify(ps);
}

void TovixAlgCoreSpeechenhIccFctestStopMeasurement(tTovixAlgCoreSpeechenhIccFctest* ps)
{
    // Stopping a measurement that never started only returns to rest.
    if (!ps->bSwitchesSaved)
    {
        // Leaves the existing reference untouched, since no new estimate was measured.
        TovixAlgCoreFieldStore(&ps->iState, static_cast<T_INT>(FCTEST_INACTIVE));
        notify(ps);
        return;
    }
    tTovixAlgCoreSpeechenhIccFeedbcanc* fc = ps->psFeedbackCanceller;
    const int K = ps->iNumSubbands;
    for (int m = 0; m < fc->iNumMics && m < ps->iNumMic; ++m)
        for (int l = 0; l < fc->iNumLsps && l < ps->iNumLsp; ++l)
        {
            const int L = partitions(ps, m, l);
            // The estimate has to be copied before the switches are restored and the canceller is
            // possibly cleared. Rows are copied one at a time because they are separate pointers.
            for (int p = 0; p < L; ++p)
                std::memcpy(ps->ppppcReferenceFrequencyResponse[m][l][p], fc->ppppcEstimatedFrequencyResponse[m][l][p],
                            sizeof(Cx) * static_cast<size_t>(K));
        }
    TovixAlgCoreFieldStore(&ps->bReferenceAvailable, static_cast<T_BOOL>(1));  // the tab shows it
    restoreSwitches(ps);
    // Must follow the copy, as later comparisons divide by these energies.
    referenceStatistics(ps);
    if (ps->bEnabledTvbWriter && ps->pppsTvbWriters != nullptr)
        for (int m = 0; m < fc->iNumMics && m < ps->iNumMic; ++m)
            for (int l = 0; l < fc->iNumLsps && l < ps->iNumLsp; ++l)
            {
                // Every finished measurement adds one record, so a file can hold several of them.
                // A writer with an earlier error is skipped and does not affect the other paths.
                tTovixAlgCoreTvbFileInfo* w = ps->pppsTvbWriters[m][l];
                if (w != nullptr && w->iError == 0 &&
                    TovixAlgCoreTvbWriterAppend(w, ps->ppppcReferenceFrequencyResponse[m][l]) != 0)
                    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                                         "Feedback cancellation test: could not append the reference to %s.",
                                         w->pcFileName);
            }
    // Comes after the copy and the file output, so clearing the canceller cannot affect the
    // reference just taken.
    if (TovixAlgCoreFieldLoad(&ps->bAutoResetFrequencyResponseAfterMeasurement))
        TovixAlgCoreSpeechenhIccClearCancellerState(fc);
    // The comparison can begin with the next frame, because Process has already chosen its branch
    // for this one.
    TovixAlgCoreFieldStore(&ps->iState, static_cast<T_INT>(TovixAlgCoreFieldLoad(&ps->bAutoStartComparison)
                                                               ? FCTEST_TESTING
                                                               : FCTEST_INACTIVE));
    notify(ps);
}

// Per path, accumulates the error over the selected partitions and subbands and then normalises it
// by the energy of the reference. The settings are read once per call, so all paths are compared
// with the same modes and ranges.
void TovixAlgCoreSpeechenhIccFctestCompare(tTovixAlgCoreSpeechenhIccFctest* ps)
{
    const tTovixAlgCoreSpeechenhIccFeedbcanc* fc = ps->psFeedbackCanceller;
    const int K = ps->iNumSubbands;
    const int iErrorMode = TovixAlgCoreFieldLoad(&ps->iComputationModeError);
    const int iAccMode = TovixAlgCoreFieldLoad(&ps->iComputationModeAccResp);
    // The tab writes the ranges; they are kept inside the arrays here.
    int k0 = TovixAlgCoreFieldLoad(&ps->iSubbandMin);
    int k1 = TovixAlgCoreFieldLoad(&ps->iSubbandMax);
    int p0 = TovixAlgCoreFieldLoad(&ps->iFirstPartition);
    const int p1Set = TovixAlgCoreFieldLoad(&ps->iLastPartition);
    // Only the outer bounds need limiting. A start beyond its end, such as k0 = 50 with k1 = 40,
    // simply leaves the loops empty.
    k0 = k0 < 0 ? 0 : k0;
    k1 = k1 > K ? K : k1;
    p0 = p0 < 0 ? 0 : p0;
    for (int m = 0; m < ps->iNumMic && m < fc->iNumMics; ++m)
        for (int l = 0; l < ps->iNumLsp && l < fc->iNumLsps; ++l)
        {
            const int L = partitions(ps, m, l);
            // The end is also limited by the path's own length, so shorter paths are not read past
            // their valid partitions.
            const int p1 = p1Set < L ? p1Set : L;
            Cx** R = ps->ppppcReferenceFrequencyResponse[m][l];
            Cx** E = fc->ppppcEstimatedFrequencyResponse[m][l];
            T_FLOAT* pfError = ps->pppfFrequencyResponseError[m][l];
            T_FLOAT* pfAcc = ps->pppfAccFreqResp[m][l];
            T_FLOAT* pfIr = ps->pppfAccSubbandIr[m][l];
            const T_FLOAT* pfAccRef = ps->pppfAccFreqRespReference[m][l];
            // 1.
            for (int k = 0; k < K; ++k)
            {
                // The whole width is cleared, not just the selected range, so subbands outside the
                // range show 0 instead of values from an earlier selection.
                pfError[k] = 0.0f;
                pfAcc[k] = 0.0f;
            }
            for (int p = 0; p < L; ++p)
                pfIr[p] = 0.0f;
            T_FLOAT fTotal = 0.0f;
            // 2.  Partitions outer, subbands inner: rows are read in order.
            // Each subband's error and each partition's sum still add in
            // increasing partition and subband order.
            for (int p = p0; p < p1; ++p)
                pfIr[p] = compareRow(R[p], E[p], pfError, pfAcc, k0, k1, iErrorMode, iAccMode);
            for (int k = k0; k < k1; ++k)
            {
                // The total takes the raw error, so it must be added before the division below. In
                // mode 1, a reference of 3+4i and an estimate of 3 give an error of 16 and a ratio
                // of 16/25 = 0.64; in mode 2 the error is 4 and the result is (4/25)^2 = 0.0256.
                fTotal += pfError[k];
                if (iErrorMode != 0)
                    pfError[k] = ratio(pfError[k], pfAccRef[k]);
                if (iErrorMode == 2)
                    pfError[k] *= pfError[k];
            }
            // 3.
            if (iErrorMode != 0)
            {
                // With mode 0 this step is skipped and the path keeps its last channel error,
                // which is still copied below.
                T_FLOAT f = ratio(fTotal, ps->ppfAccReference[m][l]);
                if (iErrorMode == 2)
                    f *= f;
                ps->ppfChannelEstimationError[m][l] = f;
            }
            ps->ppfChannelEstimationErrorCopy[m][l] = ps->ppfChannelEstimationError[m][l];
        }
}

void TovixAlgCoreSpeechenhIccFctestProcess(tTovixAlgCoreSpeechenhIccFctest* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Read once, so a state change made during this frame takes effect in the next one.
    const int iState = TovixAlgCoreFieldLoad(&ps->iState);
    // 2.
    if (TovixAlgCoreFieldLoad(&ps->bUseResetTimer) && !ps->bResetTimerExpired && iState == FCTEST_TESTING)
    {
        // Counts comparison frames only. For 1100 frames, the counter first exceeds the limit at
        // 1101, which is the 1102nd comparison frame.
        const int n = ps->iResetTimerCount;
        ps->iResetTimerCount = n + 1;
        if (n > ps->iResetTimeInFrames)
        {
            TovixAlgCoreSpeechenhIccFeedbcancRequestReset(ps->psFeedbackCanceller);
            // Limits the request to one; FctestReset arms the timer again.
            ps->bResetTimerExpired = 1;
        }
    }
    // 3.
    switch (iState)
    {
    case FCTEST_START_MEASUREMENT:
        TovixAlgCoreSpeechenhIccFctestStartMeasurement(ps);
        break;
    case FCTEST_MEASURING:
        if (TovixAlgCoreFieldLoad(&ps->bUseMeasureTimer))
        {
            // Without the timer the measurement runs until the state is changed from elsewhere.
            // With 10 ms frames and a duration of 1000 ms, the sum exceeds the limit at the 101st
            // frame, and the stop itself runs in the frame after that.
            ps->fMeasureTime += ps->fFrameDurationMs;
            if (ps->fMeasureTime > TovixAlgCoreFieldLoad(&ps->fMeasureDuration))
            {
                TovixAlgCoreFieldStore(&ps->iState, static_cast<T_INT>(FCTEST_STOP_MEASUREMENT));
                notify(ps);
            }
        }
        break;
    case FCTEST_STOP_MEASUREMENT:
        TovixAlgCoreSpeechenhIccFctestStopMeasurement(ps);
        break;
    case FCTEST_TESTING:
        TovixAlgCoreSpeechenhIccFctestCompare(ps);
        break;
    default:
        break;
    }
    // 4.
    if (TovixAlgCoreFieldLoad(&ps->bMscComputationActive))
    {
        // The coherence is computed in every state, so it also works while no test is running.
        const int K = ps->iNumSubbands;
        const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fMscComputationTimeConstant);
        for (int i = 0; i < ps->iMscComputationNumChannels; ++i)
        {
            T_FLOAT* pfMsc = ps->ppfMsc[i];
            if (!TovixAlgCoreFieldLoad(&ps->pbMscComputationChActive[i]))
            {
                // An inactive channel reports 1. Its averages are left as they are, and it
                // continues from them when it is switched on again.
                for (int k = 0; k < K; ++k)
                    pfMsc[k] = 1.0f;
                continue;
            }
            const Cx* x = TovixAlgCoreFieldLoad(&ps->pppcMscSource[i][0]);
            const Cx* y = TovixAlgCoreFieldLoad(&ps->pppcMscSource[i][1]);
            T_FLOAT* P0 = ps->pppfMscAutoPsd[i][0];
            T_FLOAT* P1 = ps->pppfMscAutoPsd[i][1];
            Cx* C = ps->ppcMscCrossPsd[i];
            for (int k = 0; k < K; ++k)
            {
                // Recursive average of the power. The tiny offset keeps a silent input slightly
                // above zero, so the quotient below does not divide by 0. The cross spectrum must
                // use the same weight a, otherwise the ratio loses its meaning.
                P0[k] += a * ((x[k].re * x[k].re + x[k].im * x[k].im) - P0[k] + 1e-15f);
                P1[k] += a * ((y[k].re * y[k].re + y[k].im * y[k].im) - P1[k] + 1e-15f);
                // Real and imaginary part of x times the conjugate of y.
                C[k].re += a * ((x[k].im * y[k].im + x[k].re * y[k].re) - C[k].re + 1e-15f);
                C[k].im += a * ((x[k].im * y[k].re - x[k].re * y[k].im) - C[k].im + 1e-15f);
                // Squared magnitude of the averaged cross spectrum over the product of the two
                // powers. Averaging is essential: for a single frame this ratio would be 1
                // whatever the two signals are.
                pfMsc[k] = (C[k].re * C[k].re + C[k].im * C[k].im) / (P1[k] * P0[k]);
            }
        }
    }
}

// Clears results, averages and the timer but keeps the reference, so a comparison can go on with
// it after a reset.
int TovixAlgCoreSpeechenhIccFctestReset(tTovixAlgCoreSpeechenhIccFctest* ps)
{
    // A measurement cut short by a stop or reset gives its switches back.
    restoreSwitches(ps);
    // Provisional: an available reference with automatic comparison takes precedence below, and
    // then no new measurement starts.
    T_INT iState = ps->bAutoStartMeasure ? FCTEST_START_MEASUREMENT : FCTEST_INACTIVE;
    const tTovixAlgCoreSpeechenhIccFeedbcanc* fc = ps->psFeedbackCanceller;
    const int K = ps->iNumSubbands;
    for (int m = 0; m < fc->iNumMics && m < ps->iNumMic; ++m)
        for (int l = 0; l < fc->iNumLsps && l < ps->iNumLsp; ++l)
        {
            for (int k = 0; k < K; ++k)
                ps->pppfFrequencyResponseError[m][l][k] = 0.0f;
            // 1 means an error as large as the reference itself, the value to expect before the
            // canceller has adapted.
            ps->ppfChannelEstimationError[m][l] = 1.0f;
            ps->ppfChannelEstimationErrorCopy[m][l] = 1.0f;
        }
    for (int i = 0; i < ps->iMscComputationNumChannels; ++i)
        for (int k = 0; k < K; ++k)
        {
            ps->pppfMscAutoPsd[i][0][k] = 0.0f;
            ps->pppfMscAutoPsd[i][1][k] = 0.0f;
            ps->ppcMscCrossPsd[i][k].re = 0.0f;
            ps->ppcMscCrossPsd[i][k].im = 0.0f;
            ps->ppfMsc[i][k] = 0.0f;
        }
    // Both fields are needed to arm the timer again, since the expired flag alone blocks the
    // counting.
    ps->iResetTimerCount = 0;
    ps->bResetTimerExpired = 0;
    if (ps->bReferenceAvailable && ps->bAutoStartComparison)
        iState = FCTEST_TESTING;
    TovixAlgCoreFieldStore(&ps->iState, iState);
    notify(ps);
    return 0;
}

// Ends an unfinished measurement without taking a reference. A requested start and a running
// comparison keep their state and go on when processing resumes.
void TovixAlgCoreSpeechenhIccFctestProcessingStopped(tTovixAlgCoreSpeechenhIccFctest* ps)
{
    if (ps == nullptr)
        return;
    const int iState = TovixAlgCoreFieldLoad(&ps->iState);
    restoreSwitches(ps);
    if (iState == FCTEST_MEASURING || iState == FCTEST_STOP_MEASUREMENT)
        TovixAlgCoreFieldStore(&ps->iState, static_cast<T_INT>(FCTEST_INACTIVE));
}

// The writers are closed first because closing needs the module's memory manager and table. A null
// pointer is accepted and returns 0.
int TovixAlgCoreSpeechenhIccFctestFree(tTovixAlgCoreSpeechenhIccFctest* ps)
{
    if (ps == nullptr)
        return 0;
    closeWriters(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
