#include "core/speechenh/icc/feedbackest/feedbcanc.h"

#include <cmath>
#include <initializer_list>

#include "core/common/nlms.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccFeedbcanc tFc;
typedef tTovixAlgCoreComplex Cx;

// Longest pair filter accepted from the configuration.
const double kMaxLengthMs = 10000.0;

// Keys in reading order (empty prefix).  "ActiveFeedbackSubtraction" and
// "ActiveFCFcSubtraction" both set the subtraction switch; the second wins.
// Two keys are read by init itself, because their fields hold another unit
// than the file: "FCDivDetDecorrNoiseInjDur" (ms, held in frames) and
// "FCDivDetStepsizeBoost" (dB, held as the power ratio).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFc, bActiveFeedbackSubtraction, "ActiveFeedbackSubtraction").byDefault(0),
    TOVIX_PARAM(tFc, bEnabledConvolution, "EnabledFCConvolution").byDefault(1).shape(),
    TOVIX_PARAM(tFc, bEnabledAdaptation, "EnabledFCAdaptation").byDefault(1).shape(),
    TOVIX_PARAM(tFc, bEnabledStepsizeControl, "EnabledFCStepsizeControl").byDefault(1).shape(),
    TOVIX_PARAM(tFc, bEnabledDelayEstimation, "EnabledFCDelayEstimation").byDefault(1).shape(),
    TOVIX_PARAM(tFc, bEnabledStepsizeComp, "EnabledFCStepsizeComp").byDefault(1).shape(),
    TOVIX_PARAM(tFc, bEnabledCouplingFactors, "EnabledFCCouplingFactors").byDefault(1).shape(),
    TOVIX_PARAM(tFc, bEnabledCouplingFactorsTest, "EnabledFCCouplingFactorsTest").byDefault(0).shape(),
    TOVIX_PARAM(tFc, bEnabledNoiseest, "EnabledFCNoiseest").byDefault(1).shape(),
    TOVIX_PARAM(tFc, bEnabledProjectionFilter, "EnabledFCProjectionFilter").byDefault(0).shape(),
    TOVIX_PARAM(tFc, bEnabledEnclosureDislocationDetection, "EnabledFCEnclosureDislocationDetection")
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tFc, bActiveFeedbackSubtraction, "ActiveFCFcSubtraction").byDefault(0),
    TOVIX_PARAM(tFc, bActiveConvolution, "ActiveFCConvolution").byDefault(1),
    TOVIX_PARAM(tFc, bActiveAdaptation, "ActiveFCAdaptation").byDefault(1),
    TOVIX_PARAM(tFc, bActiveDelayEstimation, "ActiveFCDelayEstimation").byDefault(1),
    TOVIX_PARAM(tFc, bActiveStepsizeControl, "ActiveFCStepsizeControl").byDefault(1),
    TOVIX_PARAM(tFc, bActiveStepsizeComp, "ActiveFCStepsizeComp").byDefault(1),
    TOVIX_PARAM(tFc, bActiveCouplingFactors, "ActiveFCCouplingFactors").byDefault(1),
    TOVIX_PARAM(tFc, bActiveFrequencySmoothingResidualEcho, "ActiveFCFrequencySmoothingResidualEcho").byDefault(1),
    TOVIX_PARAM(tFc, bActiveNoiseest, "ActiveFCNoiseest").byDefault(1),
    TOVIX_PARAM(tFc, bActiveDivergenceDetection, "ActiveFCDivergenceDetection").byDefault(1),
    TOVIX_PARAM(tFc, bActiveProjectionFilter, "ActiveFCProjectionFilter").byDefault(0),
    TOVIX_PARAM(tFc, bActiveRegularization, "FCActiveActiveRegularization").byDefault(0),
    TOVIX_PARAM(tFc, bActiveFixedStepSize, "FCActiveFixedStepSize").byDefault(0),
    TOVIX_PARAM(tFc, fFixedStepSize, "FCFixedStepSize").byDefault(0.5).range(0, 1).ownerChecks(),
    TOVIX_PARAM(tFc, fMaxStepSize, "FCMaxStepSize").byDefault(1).range(0, 1).ownerChecks(),
    TOVIX_PARAM(tFc, fOverestRegularization, "FCOverestRegularization").db().byDefault(6).unit("dB"),
    TOVIX_PARAM(tFc, iImpRespSubsamplingFactor, "FCImpRespSubsamplingFactor").byDefault(1).min(1).ownerChecks().shape(),
    TOVIX_PARAM(tFc, fTimeConstSmMagdBperSecond, "FCTimeConstSmMagdBperSecond").byDefault(300).unit("dB/s"),
    TOVIX_PARAM(tFc, fInitialDelayInMs, "FCInitialDelayInMs").byDefault(10).unit("ms").ownerChecks(),
    TOVIX_PARAM(tFc, fSubbandLimitInHz, "FCSubbandLimitInHz").byDefault(1100).unit("Hz"),
    TOVIX_PARAM(tFc, fSmoothDelayIndBperSecond, "FCSmoothDelayIndBperSecond").byDefault(30).unit("dB/s"),
    TOVIX_PARAM(tFc, fDecayConstantIndB, "FCDecayConstantIndB").byDefault(-0.04).unit("dB"),
    TOVIX_PARAM(tFc, fNoiseThresholdIndB, "FCNoiseThresholdIndB").byDefault(-100).unit("dB"),
    TOVIX_PARAM(tFc, fNoiseIncIndBperSecond, "FCNoiseIncIndBperSecond").byDefault(3).unit("dB/s"),
    TOVIX_PARAM(tFc, fNoiseDecIndBperSecond, "FCNoiseDecIndBperSecond").byDefault(-10).unit("dB/s"),
    TOVIX_PARAM(tFc, bDivDetResetIr, "FCDivDetResetIr").byDefault(0),
    TOVIX_PARAM(tFc, bDivDetResetError, "FCDivDetResetError").byDefault(0),
    TOVIX_PARAM(tFc, bDivDetCorrectCf, "FCDivDetCorrectCf").byDefault(0),
    TOVIX_PARAM(tFc, bDivDetNoiseInjection, "FCDivDetNoiseInjection").byDefault(0),
    TOVIX_PARAM(tFc, fDivDetThreshold, "FCDivDetThreshold").db().byDefault(5).unit("dB"),
    TOVIX_PARAM(tFc, iDivDetResetErrorMode, "FCDivDetResetErrorMode").byDefault(0).range(0, 2).ownerChecks(),
    TOVIX_PARAM(tFc, fDivDetResetErrorOverest, "FCDivDetResetErrorOverest").db().byDefault(-10).unit("dB"),
    TOVIX_PARAM(tFc, fDivDetCfCorrectionStep, "FCDivDetCfCorrectionStep").db().byDefault(-0.5).unit("dB"),
    TOVIX_PARAM(tFc, iDivDetDecorrNoiseInjSbbExtension, "FCDivDetDecorrNoiseInjSbbExtension").byDefault(0),
    TOVIX_PARAM(tFc, fCouplFacSmoothRatioErrMicIndBperSecond, "FCCouplFacSmoothRatioErrMicIndBperSecond")
        .byDefault(10)
        .unit("dB/s"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Feedback cancellation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define FC_M TovixAlgCoreAtLeastOne(ps->iNumMics)
#define FC_L TovixAlgCoreAtLeastOne(ps->iNumLsps)
#define FC_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)
#define FC_H TovixAlgCoreAtLeastOne(ps->iMaxImpRespLengthInFrames)
#define FC_P TovixAlgCoreAtLeastOne(ps->iMaxImpRespLengthInFramesSubsampled)

// The length tables come first (they size the rest); histories and filters
// are allocated at the longest length (each loudspeaker and pair uses its
// own count of rows).
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tFc, piMaxImpRespLengthInFrames, FC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, piMaxImpRespLengthInFramesSubsampled, FC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, piSignalMatrixTimeFrameIndex, FC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, ppfImpRespLengthInMilliSeconds, FC_M, FC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, ppiImpRespLengthInFrames, FC_M, FC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, ppiImpRespLengthInFramesSubsampled, FC_M, FC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, ppbActiveConvolution, FC_M, FC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, ppbActiveAdaptation, FC_M, FC_L),
    TOVIX_MODULE_ARRAY(tFc, pcNlmsSubbandFactor, FC_K),
    TOVIX_MODULE_ARRAY(tFc, pfNormInverse, FC_K),
    TOVIX_MODULE_ARRAY(tFc, piDecorrNoiseInjCounter, FC_K),
    TOVIX_MODULE_ARRAY(tFc, pppcLspOutBuffer, FC_L, FC_H, FC_K),
    TOVIX_MODULE_ARRAY(tFc, pppcLspOutUncorrBuffer, FC_L, FC_H, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppppcEstimatedFrequencyResponse, FC_M, FC_L, FC_P, FC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, ppfStepSizeMatrix, FC_M, FC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, pppfStepSizeMatrix, FC_M, FC_L, FC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tFc, ppfStepSizeFrame, FC_M, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppcFilteredSignal, FC_M, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppcFilteredSignalUncorr, FC_M, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppcCompensatedInternal, FC_M, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppcCompensatedUncorr, FC_M, FC_K),
    TOVIX_MODULE_ARRAY(tFc, pppfSignalNorm, FC_M, FC_L, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppdSignalNormSum, FC_L, FC_K),
    TOVIX_MODULE_ARRAY(tFc, pppfCouplingFactors, FC_M, FC_L, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppfEstimatedDelayOfLspOutSignal, FC_M, FC_L),
    TOVIX_MODULE_ARRAY(tFc, pppfSmoothedDelayedLspOut, FC_M, FC_L, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppfSmoothedEstFeedbackComponent, FC_M, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppfUndistortedErrorSignal, FC_M, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppfRatioErrToMic, FC_M, FC_K),
    TOVIX_MODULE_ARRAY(tFc, ppfRatioErrToMicSmoothed, FC_M, FC_K),
};
const char* const kLengthArrays[] = {"piMaxImpRespLengthInFrames",     "piMaxImpRespLengthInFramesSubsampled",
                                     "piSignalMatrixTimeFrameIndex",   "ppfImpRespLengthInMilliSeconds",
                                     "ppiImpRespLengthInFrames",       "ppiImpRespLengthInFramesSubsampled"};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFc, "Feedbcanc", "Feedback cancellation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

inline T_FLOAT l1(const Cx& c)
{
    return std::fabs(c.re) + std::fabs(c.im);
}

// Children are freed in creation order; the first failure is returned.
int freeChildren(tFc* ps)
{
    int iResult = 0;
    auto keep = [&iResult](int r) { iResult = iResult != 0 ? iResult : r; };
    if (ps->psNoiseestLsp != nullptr)
        keep(TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseestLsp));
    if (ps->psNoiseestLspUncorr != nullptr)
        keep(TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseestLspUncorr));
    if (ps->psNoiseestErrMic != nullptr)
        keep(TovixAlgCoreCommonNoiseestBasicExtendedFree(ps->psNoiseestErrMic));
    if (ps->psNoiseestErrUncorr != nullptr)
        keep(TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseestErrUncorr));
    if (ps->psCouplfac != nullptr)
        keep(TovixAlgCoreSpeechenhIccCouplfacFree(ps->psCouplfac));
    if (ps->psCouplfacTest != nullptr)
        keep(TovixAlgCoreSpeechenhIccCouplfacTestFree(ps->psCouplfacTest));
    ps->psNoiseestLsp = ps->psNoiseestLspUncorr = ps->psNoiseestErrUncorr = nullptr;
    ps->psNoiseestErrMic = nullptr;
    ps->psCouplfac = nullptr;
    ps->psCouplfacTest = nullptr;
    return iResult;
}

tFc* fail(tFc* ps)
{
    TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
    return nullptr;
}

// The configured pair lengths, frames and partitions, and the per-
// loudspeaker and overall maxima.
void setLengths(tFc* ps, const tTovixAlgCoreConfig* psConfig)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, S = ps->iImpRespSubsamplingFactor;
    const double dFramesPerMs = double(ps->fSampleRate) / 1000.0 / double(ps->iFrameshift);
    const double dMinMs = 1.0 / dFramesPerMs;  // below: no frame at all
    ps->iMaxImpRespLengthInFrames = 0;
    ps->iMaxImpRespLengthInFramesSubsampled = 0;
    for (int l = 0; l < L; ++l)
        ps->piMaxImpRespLengthInFrames[l] = ps->piMaxImpRespLengthInFramesSubsampled[l] = 0;
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            T_FLOAT fMs = 20.0f;
            char pcKey[80];
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "FCImpRespLengthInMilliSecondsLsp%dToMic%d", l, m);
            TovixAlgCoreConfigGetFloat("", pcKey, &fMs, psConfig);
            // trunc(ms fs / 1000 / R) + 1 frames: at least one frame needs
            // ms > -R 1000 / fs.
            if (!(fMs > -dMinMs) || !(fMs <= kMaxLengthMs))
            {
                const T_FLOAT fUsed = fMs > 0.0f ? static_cast<T_FLOAT>(kMaxLengthMs) : 0.0f;
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Feedback cancellation: %s = %g ms gives no usable filter length; using %g ms.",
                                     pcKey, double(fMs), double(fUsed));
                fMs = fUsed;
            }
            ps->ppfImpRespLengthInMilliSeconds[m][l] = fMs;
            const int iFrames = static_cast<int>(double(fMs) * dFramesPerMs) + 1;
            const int iParts = (iFrames + S - 1) / S;
            ps->ppiImpRespLengthInFrames[m][l] = iFrames;
            ps->ppiImpRespLengthInFramesSubsampled[m][l] = iParts;
            if (iFrames > ps->piMaxImpRespLengthInFrames[l])
                ps->piMaxImpRespLengthInFrames[l] = iFrames;
            if (iParts > ps->piMaxImpRespLengthInFramesSubsampled[l])
                ps->piMaxImpRespLengthInFramesSubsampled[l] = iParts;
            if (iFrames > ps->iMaxImpRespLengthInFrames)
                ps->iMaxImpRespLengthInFrames = iFrames;
            if (iParts > ps->iMaxImpRespLengthInFramesSubsampled)
                ps->iMaxImpRespLengthInFramesSubsampled = iParts;
        }
}

// Delay in frames as an index offset into loudspeaker l's history.
inline int delayFrames(T_FLOAT fDelay, int H)
{
    const T_FLOAT f = fDelay + 0.5f;
    if (!(f >= 1.0f))
        return 0;
    if (!(f < static_cast<T_FLOAT>(H)))
        return H - 1;
    return static_cast<int>(f);
}

void setNoiseest(tFc* ps, T_FLOAT* pfLocEps, T_FLOAT* pfInc, T_FLOAT* pfIncFactor, T_FLOAT* pfDec,
                 T_FLOAT* pfDecFactor)
{
    TovixPalSet1DFloatToValue(pfLocEps, ps->iNumSubbands, std::pow(10.0f, ps->fNoiseThresholdIndB / 20.0f));
    *pfInc = ps->fNoiseIncIndBperSecond;
    *pfIncFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseIncIndBperSecond, ps->fSampleRate, ps->iFrameshift);
    *pfDec = ps->fNoiseDecIndBperSecond;
    *pfDecFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseDecIndBperSecond, ps->fSampleRate, ps->iFrameshift);
}

// The reset; bChildren: also the noise and coupling-factor estimators.
int clearState(tFc* ps, bool bChildren)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    for (int l = 0; l < L; ++l)
    {
        const int H = ps->piMaxImpRespLengthInFrames[l];
        for (int h = 0; h < H; ++h)
        {
            TovixPalSet1DComplexToTinyNoise(ps->pppcLspOutBuffer[l][h], K);
            TovixPalSet1DComplexToTinyNoise(ps->pppcLspOutUncorrBuffer[l][h], K);
        }
        ps->piSignalMatrixTimeFrameIndex[l] = 0;
    }
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            for (int p = 0; p < ps->ppiImpRespLengthInFramesSubsampled[m][l]; ++p)
                for (int k = 0; k < K; ++k)
                    ps->ppppcEstimatedFrequencyResponse[m][l][p][k] = Cx{1e-15f, 1e-15f};
            const int H = ps->piMaxImpRespLengthInFrames[l];
            ps->ppfEstimatedDelayOfLspOutSignal[m][l] =
                ps->fInitialDelay < static_cast<T_FLOAT>(H - 1) ? ps->fInitialDelay : static_cast<T_FLOAT>(H - 1);
        }
    TovixPalSet3DFloatToZero(ps->pppfSignalNorm, M, L, K);
    TovixPalSet2DDoubleToZero(ps->ppdSignalNormSum, L, K);
    if (ps->bEnabledStepsizeControl)
    {
        TovixPalSet2DFloatToZero(ps->ppfStepSizeMatrix, M, K);
        TovixPalSet3DFloatToZero(ps->pppfStepSizeMatrix, M, L, K);
        TovixPalSet2DFloatToZero(ps->ppfStepSizeFrame, M, K);
    }
    TovixPalSet2DComplexToTinyNoise(ps->ppcFilteredSignal, M, K);
    TovixPalSet2DComplexToTinyNoise(ps->ppcFilteredSignalUncorr, M, K);
    TovixPalSet2DComplexToTinyNoise(ps->ppcCompensatedUncorr, M, K);
    TovixPalSet3DFloatToZero(ps->pppfCouplingFactors, M, L, K);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedDelayedLspOut, M, L, K);
    TovixPalSet2DFloatToZero(ps->ppfSmoothedEstFeedbackComponent, M, K);
    TovixPalSet2DFloatToZero(ps->ppfUndistortedErrorSignal, M, K);
    TovixPalSet2DFloatToValue(ps->ppfRatioErrToMic, M, K, 1.0f);
    TovixPalSet2DFloatToValue(ps->ppfRatioErrToMicSmoothed, M, K, 1.0f);
    TovixPalSet1DComplexToTinyNoise(ps->pcNlmsSubbandFactor, K);
    TovixPalSet1DFloatToZero(ps->pfNormInverse, K);
    for (int k = 0; k < K; ++k)
        ps->piDecorrNoiseInjCounter[k] = 0;
    if (!bChildren)
        return 0;
    int r = 0;
    if (ps->bEnabledNoiseest)
    {
        TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseestLsp);
        TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseestLspUncorr);
        TovixAlgCoreCommonNoiseestBasicExtendedReset(ps->psNoiseestErrMic);
        r = TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseestErrUncorr);
        if (r != 0)
            return r;
    }
    if (ps->bEnabledCouplingFactors && ps->psCouplfac != nullptr)
    {
        r = TovixAlgCoreSpeechenhIccCouplfacReset(ps->psCouplfac);
        if (r != 0)
            return r;
    }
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
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iFftSize < 1 || iNumSubbands < 1 || iNumMics < 1 || iNumLsps < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Feedback cancellation: frameshift %d, sample rate %g Hz, FFT size %d, %d subbands, %d "
                             "microphones and %d loudspeakers cannot be used.",
                             iFrameshift, double(fSampleRate), iFftSize, iNumSubbands, iNumMics, iNumLsps);
        return nullptr;
    }
    tFc* ps = TovixAlgCoreModuleCreate<tFc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumMics = iNumMics;
    ps->iNumLsps = iNumLsps;
    const int M = iNumMics, L = iNumLsps, K = iNumSubbands;

    // Defaults, keys.
    ps->bStepsizeIndividual = 1;
    ps->bActiveCouplingFactorsUpdate = 1;
    ps->iDelayEstNumSubbandsPerFrame = 10;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    const T_FLOAT fW = 2.0f * static_cast<T_FLOAT>(M_PI) * static_cast<T_FLOAT>(iFrameshift) /
                       static_cast<T_FLOAT>(iFftSize);
    ps->cDivDetPhasecorr = Cx{std::cos(fW), std::sin(fW)};
    ps->cDivDetPhasecorrStep = ps->cDivDetPhasecorr;
    ps->fDivDetResetIrOverest = 1.0f;
    ps->iDivDetResetIrMode = 0;
    ps->bActiveOffsetDetStepsizeBoost = 1;
    ps->fOffsetDetStepsizeBoost = 1.0f;
    ps->bReset = 0;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    T_INT iNoiseInjMs = 300;
    TovixAlgCoreConfigGetInt("", "FCDivDetDecorrNoiseInjDur", &iNoiseInjMs, psConfig);
    T_FLOAT fBoostDb = 0.0f;
    TovixAlgCoreConfigGetFloat("", "FCDivDetStepsizeBoost", &fBoostDb, psConfig);

    if (ps->bEnabledCouplingFactors && ps->bEnabledCouplingFactorsTest)
    {
        TovixAlgCoreMessage("Cannot use both standard and test module for coupling factor estimation. Disable test "
                            "method.",
                            TOVIX_MESSAGE_WARNING);
        ps->bEnabledCouplingFactorsTest = 0;
    }
    if (!(ps->fMaxStepSize >= 0.0f && ps->fMaxStepSize <= 1.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Maximum stepsize %.2f out of the valid range of [0, 1]. Reset to 1.",
                             double(ps->fMaxStepSize));
        ps->fMaxStepSize = 1.0f;
    }
    if (!(ps->fFixedStepSize >= 0.0f && ps->fFixedStepSize <= 1.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Fixed stepsize %.2f out of the valid range of [0, 1]. Reset to 0.5.",
                             double(ps->fFixedStepSize));
        ps->fFixedStepSize = 0.5f;
    }
    if (ps->iImpRespSubsamplingFactor < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Feedback cancellation: FCImpRespSubsamplingFactor = %d is below 1; using 1.",
                             int(ps->iImpRespSubsamplingFactor));
        ps->iImpRespSubsamplingFactor = 1;
    }

    // Derived values.
    const int S = ps->iImpRespSubsamplingFactor;
    ps->fImpRespSubsamplingFactorInv = 1.0f / static_cast<T_FLOAT>(S);
    ps->fSmoothingConstSmMag = TovixAlgCoreMathDbPerSecondToSmoothing(ps->fTimeConstSmMagdBperSecond, fSampleRate,
                                                                      iFrameshift);
    if (ps->fSubbandLimitInHz > 0.0f && ps->fSubbandLimitInHz < fSampleRate)
        ps->iDelayEstNumSubbandsPerFrame = static_cast<T_INT>(fSampleRate / ps->fSubbandLimitInHz);
    ps->fSmoothingConstDelay =
        1.0f - std::pow(10.0f, -ps->fSmoothDelayIndBperSecond / 20.0f * static_cast<T_FLOAT>(iFrameshift) /
                                   (static_cast<T_FLOAT>(ps->iDelayEstNumSubbandsPerFrame) * fSampleRate));
    ps->fDecayConstant = std::pow(10.0f, ps->fDecayConstantIndB / 20.0f);
    ps->fDivDetStepsizeBoost = std::pow(10.0f, fBoostDb / 10.0f);
    ps->iDivDetResetErrorMode = ps->iDivDetResetErrorMode < 0 ? 0 : (ps->iDivDetResetErrorMode > 2 ? 2 : ps->iDivDetResetErrorMode);
    ps->iDivDetDecorrNoiseInjDur = TovixAlgCoreMathMsToFrames(static_cast<T_FLOAT>(iNoiseInjMs), fSampleRate,
                                                              iFrameshift);
    ps->fSmoothingConstRatioErrMic = TovixAlgCoreMathDbPerSecondToSmoothing(
        ps->fCouplFacSmoothRatioErrMicIndBperSecond, fSampleRate, iFrameshift);

    // Lengths.
    for (const char* pc : kLengthArrays)
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
            return fail(ps);
    setLengths(ps, psConfig);

    // Initial delay in frames (the unit of the delay estimates), within
    // every history.
    int iShortest = ps->piMaxImpRespLengthInFrames[0];
    for (int l = 1; l < L; ++l)
        iShortest = ps->piMaxImpRespLengthInFrames[l] < iShortest ? ps->piMaxImpRespLengthInFrames[l] : iShortest;
    ps->fInitialDelay = ps->fInitialDelayInMs / 1000.0f * fSampleRate / static_cast<T_FLOAT>(iFrameshift);
    if (!(ps->fInitialDelay >= 0.0f) || !(ps->fInitialDelay + 0.5f < static_cast<T_FLOAT>(iShortest)))
    {
        const T_FLOAT fUsed = ps->fInitialDelay > 0.0f ? static_cast<T_FLOAT>(iShortest - 1) : 0.0f;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Feedback cancellation: FCInitialDelayInMs = %g ms lies outside the loudspeaker history "
                             "(0 .. %d frames); starting the delay estimates at %g frames.",
                             double(ps->fInitialDelayInMs), iShortest - 1, double(fUsed));
        ps->fInitialDelay = fUsed;
    }

    if (ps->bEnabledConvolution)
    {
        if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppbActiveConvolution") != 0)
            return fail(ps);
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
            {
                char pcKey[64];
                ps->ppbActiveConvolution[m][l] = 1;
                TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "FCConvolutionActiveLsp%dToMic%d", l, m);
                TovixAlgCoreConfigGetBool("", pcKey, &ps->ppbActiveConvolution[m][l], psConfig);
            }
    }
    if (ps->bEnabledAdaptation)
    {
        if (TovixAlgCoreModuleAllocArray(&kType, ps, "ppbActiveAdaptation") != 0)
            return fail(ps);
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
            {
                char pcKey[64];
                ps->ppbActiveAdaptation[m][l] = 1;
                TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "FCAdaptionActiveLsp%dToMic%d", l, m);
                TovixAlgCoreConfigGetBool("", pcKey, &ps->ppbActiveAdaptation[m][l], psConfig);
            }
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);
    if (ps->bEnabledStepsizeControl)
        for (const char* pc : {"ppfStepSizeMatrix", "pppfStepSizeMatrix", "ppfStepSizeFrame"})
            if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
                return fail(ps);

    // Children.
    if (ps->bEnabledCouplingFactors)
    {
        ps->psCouplfac = TovixAlgCoreSpeechenhIccCouplfacInit(psConfig, ps->psMemManagement, ps->psProfiler, iFftSize,
                                                              K, fSampleRate, iFrameshift, M, L);
        if (ps->psCouplfac == nullptr)
            return fail(ps);
    }
    if (ps->bEnabledCouplingFactorsTest)
    {
        ps->psCouplfacTest = TovixAlgCoreSpeechenhIccCouplfacTestInit(psConfig, ps->psMemManagement, ps->psProfiler,
                                                                      iFftSize, K, fSampleRate, iFrameshift, M, L);
        if (ps->psCouplfacTest == nullptr)
            return fail(ps);
    }
    if (ps->bEnabledNoiseest)
    {
        ps->psNoiseestLsp = TovixAlgCoreCommonNoiseestBasicInit(ps->psMemManagement, nullptr, "", 1, fSampleRate, K,
                                                                iFrameshift, L);
        if (ps->psNoiseestLsp == nullptr)
            return fail(ps);
        ps->psNoiseestLspUncorr = TovixAlgCoreCommonNoiseestBasicInit(ps->psMemManagement, nullptr, "", 1, fSampleRate,
                                                                      K, iFrameshift, L);
        if (ps->psNoiseestLspUncorr == nullptr)
            return fail(ps);
        ps->psNoiseestErrMic = TovixAlgCoreCommonNoiseestBasicExtendedInit(ps->psMemManagement, 1, 1, fSampleRate, K,
                                                                           iFrameshift, M);
        if (ps->psNoiseestErrMic == nullptr)
            return fail(ps);
        ps->psNoiseestErrUncorr = TovixAlgCoreCommonNoiseestBasicInit(ps->psMemManagement, nullptr, "", 1, fSampleRate,
                                                                      K, iFrameshift, M);
        if (ps->psNoiseestErrUncorr == nullptr)
            return fail(ps);
        for (tTovixAlgCoreCommonNoiseestBasic* pb : {ps->psNoiseestLsp, ps->psNoiseestLspUncorr, ps->psNoiseestErrUncorr})
            setNoiseest(ps, pb->pfLocEps, &pb->fNoiseestIncrease, &pb->fIncreaseFactor, &pb->fNoiseestDecrease,
                        &pb->fDecreaseFactor);
        tTovixAlgCoreCommonNoiseestBasicExtended* pe = ps->psNoiseestErrMic;
        setNoiseest(ps, pe->pfLocEps, &pe->fIncreasedBPerSecond, &pe->fIncreaseFactor, &pe->fDecreasedBPerSecond,
                    &pe->fDecreaseFactor);
    }
    if (pppppcFilters != nullptr)
        *pppppcFilters = ps->ppppcEstimatedFrequencyResponse;
    if (pppiPartitions != nullptr)
        *pppiPartitions = ps->ppiImpRespLengthInFramesSubsampled;
    return ps;
}

int TovixAlgCoreSpeechenhIccClearCancellerState(tTovixAlgCoreSpeechenhIccFeedbcanc* ps)
{
    const bool bRequested = TovixAlgCoreFieldLoad(&ps->bReset) != 0;
    const int r = clearState(ps, !bRequested);
    TovixAlgCoreFieldStore(&ps->bReset, 0);
    return r;
}

void TovixAlgCoreSpeechenhIccFeedbcancRequestReset(tTovixAlgCoreSpeechenhIccFeedbcanc* ps)
{
    __atomic_store_n(&ps->bReset, static_cast<T_BOOL>(1), __ATOMIC_RELEASE);
}

int TovixAlgCoreSpeechenhIccFeedbcancFree(tTovixAlgCoreSpeechenhIccFeedbcanc* ps)
{
    if (ps == nullptr)
        return 0;
    const int iChildren = freeChildren(ps);
    const int iResult = TovixAlgCoreModuleDestroy(&kType, ps);
    return iChildren != 0 ? iChildren : iResult;
}

// ------------------------------------------------------ array operations

void TovixAlgCoreSpeechenhIccCancSmoothMagnitude(const Cx* pcSource, T_FLOAT* pfState, T_FLOAT fA, T_INT K)
{
    for (int k = 0; k < K; ++k)
        pfState[k] += fA * (l1(pcSource[k]) + 1e-15f - pfState[k]);
}

void TovixAlgCoreSpeechenhIccCancDelayEstimationSubsampled(T_FLOAT** ppfDelays, Cx**** ppppcFilters,
                                                           T_INT** ppiPartitions, T_INT* piSubbandIndex, T_INT n,
                                                           T_FLOAT fDecay, T_FLOAT fSmoothing, T_INT M, T_INT L,
                                                           T_INT K, T_INT S)
{
    int b = *piSubbandIndex;
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            b = *piSubbandIndex;
            T_FLOAT d = ppfDelays[m][l];
            const int P = ppiPartitions[m][l];
            for (int i = 0; i < n; ++i)
            {
                b = (b + 1) % K;
                T_FLOAT fWeight = 1.0f, fBest = -1.0f;
                int iIndex = -1;
                for (int p = 0; p < P; ++p)
                {
                    fWeight *= fDecay;
                    const T_FLOAT v = fWeight * l1(ppppcFilters[m][l][p][b]);
                    if (v > fBest)
                    {
                        fBest = v;
                        iIndex = p;
                    }
                }
                // A NaN filter finds no maximum: the estimate stays.
                if (iIndex >= 0)
                    d += (static_cast<T_FLOAT>(S * iIndex) - d) * fSmoothing;
            }
            ppfDelays[m][l] = d;
        }
    *piSubbandIndex = b;
}

void TovixAlgCoreSpeechenhIccCancStepsize(T_FLOAT** ppfMu, T_FLOAT** ppfErr, T_FLOAT*** pppfLsp, T_FLOAT** ppfU,
                                          T_FLOAT*** pppfC, T_INT M, T_INT L, T_INT K, T_BOOL bFixed, T_FLOAT fFixed)
{
    TovixPalSet2DFloatToZero(ppfU, M, K);
    if (bFixed)
    {
        TovixPalSet2DFloatToValue(ppfMu, M, K, fFixed);
        return;
    }
    for (int m = 0; m < M; ++m)
    {
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
                ppfU[m][k] += pppfLsp[m][l][k] * pppfC[m][l][k];
        for (int k = 0; k < K; ++k)
        {
            const T_FLOAT q = ppfU[m][k] / ppfErr[m][k];
            const T_FLOAT mu = q * q;
            // NaN (0/0) stops the adaptation.
            ppfMu[m][k] = !(mu >= 0.0f) ? 0.0f : (mu > 1.0f ? 1.0f : mu);
        }
    }
}

void TovixAlgCoreSpeechenhIccCancStepsizePerPath(T_FLOAT*** pppfMu, T_FLOAT** ppfErr, T_FLOAT*** pppfLsp,
                                                 T_FLOAT*** pppfC, T_INT M, T_INT L, T_INT K, T_BOOL bFixed,
                                                 T_FLOAT fFixed, T_FLOAT fMax)
{
    if (bFixed)
    {
        TovixPalSet3DFloatToValue(pppfMu, M, L, K, fFixed);
        return;
    }
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
            {
                const T_FLOAT q = pppfLsp[m][l][k] * pppfC[m][l][k] / ppfErr[m][k];
                const T_FLOAT mu = q * q;
                pppfMu[m][l][k] = !(mu >= 0.0f) ? 0.0f : (mu > fMax ? fMax : mu);
            }
}

void TovixAlgCoreSpeechenhIccCancNlmsUpdatePerPath(Cx*** pppcHistory, Cx**** ppppcFilters, Cx** ppcError,
                                                   T_FLOAT*** pppfMu, T_INT L, T_INT M, T_INT K, T_FLOAT*** pppfNorms,
                                                   T_INT** ppiPartitions, const T_INT* piWriteIndex,
                                                   const T_INT* piHistoryLengths, Cx* pcWork, T_FLOAT* pfWork,
                                                   T_BOOL** ppbActive, T_INT S, T_BOOL bRegularization,
                                                   T_FLOAT fOverest, T_FLOAT** ppfNoise)
{
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            if (ppbActive != nullptr && !TovixAlgCoreFieldLoad(&ppbActive[m][l]))
                continue;
            const int P = ppiPartitions[m][l];
            const int H = piHistoryLengths[l];
            const T_FLOAT* __restrict pfNorm = pppfNorms[m][l];
            const T_FLOAT* __restrict pfMu = pppfMu[m][l];
            const Cx* __restrict pcE = ppcError[m];
            if (bRegularization && ppfNoise != nullptr)
            {
                const T_FLOAT g = static_cast<T_FLOAT>(P) * fOverest;
                for (int k = 0; k < K; ++k)
                {
                    const T_FLOAT v = ppfNoise[m][k] * g;
                    pfWork[k] = v * v + pfNorm[k];
                }
            }
            else
            {
                for (int k = 0; k < K; ++k)
                    pfWork[k] = pfNorm[k];
            }
            for (int k = 0; k < K; ++k)
            {
                const T_FLOAT r = pfWork[k];
                const T_FLOAT inv = r < 1e-5f ? 0.0f : 1.0f / (r + 1e-15f);
                pfWork[k] = inv;
                const T_FLOAT f = inv * pfMu[k];
                pcWork[k] = Cx{f * pcE[k].re, -f * pcE[k].im};
            }
            int h = piWriteIndex[l];
            for (int p = 0; p < P; ++p, h -= S)
            {
                while (h < 0)
                    h += H;
                TovixPalMultAcc1DComplexWith1DComplex(pppcHistory[l][h], pcWork, ppppcFilters[m][l][p], K);
            }
        }
}

// ------------------------------------------------------------ processing

namespace
{

// Switches of one frame, each read once.
struct FrameSwitches
{
    bool bConvolution;
    bool bAdaptation;
    bool bNoiseest;
    bool bDelay;
    bool bCoupling;
    bool bStepsize;
    bool bIndividual;
    bool bFixed;
    bool bDivergence;
    bool bSubtraction;
};

FrameSwitches readSwitches(const tFc* ps)
{
    FrameSwitches w;
    w.bConvolution = ps->bEnabledConvolution && TovixAlgCoreFieldLoad(&ps->bActiveConvolution);
    w.bAdaptation = ps->bEnabledAdaptation && TovixAlgCoreFieldLoad(&ps->bActiveAdaptation) &&
                    ps->bEnabledStepsizeControl;
    w.bNoiseest = ps->bEnabledNoiseest && TovixAlgCoreFieldLoad(&ps->bActiveNoiseest);
    w.bDelay = ps->bEnabledDelayEstimation && TovixAlgCoreFieldLoad(&ps->bActiveDelayEstimation);
    w.bCoupling = ps->bEnabledStepsizeControl && TovixAlgCoreFieldLoad(&ps->bActiveCouplingFactors) &&
                  TovixAlgCoreFieldLoad(&ps->bActiveCouplingFactorsUpdate);
    w.bStepsize = ps->bEnabledStepsizeControl && ps->bEnabledStepsizeComp && ps->bEnabledNoiseest &&
                  TovixAlgCoreFieldLoad(&ps->bActiveStepsizeControl) && TovixAlgCoreFieldLoad(&ps->bActiveStepsizeComp);
    w.bIndividual = TovixAlgCoreFieldLoad(&ps->bStepsizeIndividual) != 0;
    w.bFixed = TovixAlgCoreFieldLoad(&ps->bActiveFixedStepSize) != 0;
    w.bDivergence = TovixAlgCoreFieldLoad(&ps->bActiveDivergenceDetection) != 0;
    w.bSubtraction = TovixAlgCoreFieldLoad(&ps->bActiveFeedbackSubtraction) != 0;
    return w;
}

// Estimate of every microphone from one history (X or Xu) into ppcAcc.
void convolve(tFc* ps, Cx*** pppcHistory, Cx** ppcAcc, bool bOn)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands, S = ps->iImpRespSubsamplingFactor;
    TovixPalSet2DComplexToTinyNoise(ppcAcc, M, K);
    if (!bOn)
        return;
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
            if (TovixAlgCoreFieldLoad(&ps->ppbActiveConvolution[m][l]))
                TovixAlgCoreCommonConvAccumulatePartitionsStep(
                    pppcHistory[l], ps->ppppcEstimatedFrequencyResponse[m][l], ppcAcc[m],
                    ps->piSignalMatrixTimeFrameIndex[l], ps->piMaxImpRespLengthInFrames[l],
                    ps->ppiImpRespLengthInFramesSubsampled[m][l], K, S, nullptr);
}

void divergence(tFc* ps, tTovixAlgCoreComplex** ppcMic, T_BOOL* pbFlags)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    const T_FLOAT fThr = TovixAlgCoreFieldLoad(&ps->fDivDetThreshold);
    const bool bInject = TovixAlgCoreFieldLoad(&ps->bDivDetNoiseInjection) != 0;
    const bool bResetIr = TovixAlgCoreFieldLoad(&ps->bDivDetResetIr) != 0;
    const bool bResetErr = TovixAlgCoreFieldLoad(&ps->bDivDetResetError) != 0;
    const bool bCorrectCf = TovixAlgCoreFieldLoad(&ps->bDivDetCorrectCf) != 0 && ps->psCouplfac != nullptr;
    const int x = TovixAlgCoreFieldLoad(&ps->iDivDetDecorrNoiseInjSbbExtension);
    const int iDur = TovixAlgCoreFieldLoad(&ps->iDivDetDecorrNoiseInjDur);
    const int iIrMode = TovixAlgCoreFieldLoad(&ps->iDivDetResetIrMode);
    const T_FLOAT fIrOver = TovixAlgCoreFieldLoad(&ps->fDivDetResetIrOverest);
    int iErrMode = TovixAlgCoreFieldLoad(&ps->iDivDetResetErrorMode);
    iErrMode = iErrMode < 0 ? 0 : (iErrMode > 2 ? 2 : iErrMode);
    const T_FLOAT o = TovixAlgCoreFieldLoad(&ps->fDivDetResetErrorOverest);
    const T_FLOAT fCfStep = TovixAlgCoreFieldLoad(&ps->fDivDetCfCorrectionStep);
    const Cx cPhase = ps->cDivDetPhasecorr;
    tTovixAlgCoreCommonNoiseestBasicExtended* psEm = ps->psNoiseestErrMic;
    tTovixAlgCoreCommonNoiseestBasic* psEu = ps->psNoiseestErrUncorr;
    for (int k = 0; k < K; ++k)
    {
        if (ps->piDecorrNoiseInjCounter[k] >= 1)
            --ps->piDecorrNoiseInjCounter[k];
        else
            pbFlags[k] = 0;
        for (int m = 0; m < M; ++m)
        {
            if (!(ps->ppfRatioErrToMic[m][k] > fThr))
                continue;
            if (bInject && x >= 0)
                for (int j = k - x; j <= k + x; ++j)
                    if (j >= 0 && j < K)
                    {
                        pbFlags[j] = 1;
                        ps->piDecorrNoiseInjCounter[j] = iDur;
                    }
            if (bResetIr)
                for (int l = 0; l < L; ++l)
                {
                    Cx** ppcW = ps->ppppcEstimatedFrequencyResponse[m][l];
                    for (int p = 0; p < ps->ppiImpRespLengthInFramesSubsampled[m][l]; ++p)
                    {
                        Cx& c = ppcW[p][k];
                        if (k == 0)
                        {
                            c = Cx{0.0f, 0.0f};
                            continue;
                        }
                        if (iIrMode == 0)
                            c = Cx{0.0f, 0.0f};
                        else if (iIrMode == 1)
                            c = ppcW[p][k - 1];
                        else if (iIrMode == 2)
                        {
                            const Cx a = ppcW[p][k - 1];
                            c = Cx{a.re * cPhase.re - a.im * cPhase.im, a.re * cPhase.im + a.im * cPhase.re};
                        }
                        c.re *= fIrOver;
                        c.im *= fIrOver;
                    }
                }
            if (bResetErr)
            {
                Cx& e = ps->ppcCompensatedInternal[m][k];
                Cx& eu = ps->ppcCompensatedUncorr[m][k];
                if (iErrMode == 1)
                {
                    e.re *= o;
                    e.im *= o;
                    psEm->ppfNoiseEstMag[m][k] *= o;
                    psEm->ppfSmoothedMag1[m][k] *= o;
                    eu.re *= o;
                    eu.im *= o;
                    psEu->ppfNoiseEstMag[m][k] *= o;
                    psEu->ppfSmoothedMag[m][k] *= o;
                }
                else if (iErrMode == 2)
                {
                    e = Cx{o * ppcMic[m][k].re, o * ppcMic[m][k].im};
                    const T_FLOAT v = o * psEm->ppfSmoothedMag2[m][k];
                    psEm->ppfNoiseEstMag[m][k] = v;
                    psEm->ppfSmoothedMag1[m][k] = v;
                    eu = e;
                    psEu->ppfNoiseEstMag[m][k] = v;
                    psEu->ppfSmoothedMag[m][k] = v;
                }
                else
                {
                    e = Cx{0.0f, 0.0f};
                    eu = Cx{0.0f, 0.0f};
                    psEm->ppfNoiseEstMag[m][k] = 0.0f;
                    psEm->ppfSmoothedMag1[m][k] = 0.0f;
                    psEu->ppfNoiseEstMag[m][k] = 0.0f;
                    psEu->ppfSmoothedMag[m][k] = 0.0f;
                }
            }
            if (bCorrectCf)
                for (int l = 0; l < L; ++l)
                    ps->psCouplfac->pppfCouplingFactorsLspMic[m][l][k] *= fCfStep;
        }
    }
}

}  // namespace

void TovixAlgCoreSpeechenhIccFeedbcancProcess(tTovixAlgCoreSpeechenhIccFeedbcanc* ps, Cx** ppcMic, Cx** ppcLsp,
                                              Cx** ppcLspUncorr, Cx** ppcOut, T_BOOL* pbFlags)
{
    // 1, 2.
    if (ps->psProfiler != nullptr)
        TovixAlgCoreProfilerStart(ps->psProfiler);
    if (__atomic_exchange_n(&ps->bReset, static_cast<T_BOOL>(0), __ATOMIC_ACQ_REL) != 0)
        clearState(ps, false);
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands, S = ps->iImpRespSubsamplingFactor;
    const FrameSwitches w = readSwitches(ps);

    // 3 to 5. Histories and running norms (the same for every microphone).
    const double dInvS = 1.0 / static_cast<double>(S);
    for (int l = 0; l < L; ++l)
    {
        const int wl = ps->piSignalMatrixTimeFrameIndex[l];
        Cx* pcSlot = ps->pppcLspOutUncorrBuffer[l][wl];
        const Cx* pcNew = ppcLspUncorr[l];
        double* __restrict pdSum = ps->ppdSignalNormSum[l];
        T_FLOAT* __restrict pfNorm = ps->pppfSignalNorm[0][l];
        for (int k = 0; k < K; ++k)
        {
            const double dOld = double(pcSlot[k].re) * pcSlot[k].re + double(pcSlot[k].im) * pcSlot[k].im;
            const double dNew = double(pcNew[k].re) * pcNew[k].re + double(pcNew[k].im) * pcNew[k].im;
            const double d = pdSum[k] + (dNew - dOld) * dInvS;
            pdSum[k] = d;
            pfNorm[k] = d > 0.0 ? static_cast<T_FLOAT>(d) : 0.0f;
        }
        for (int m = 1; m < M; ++m)
            TovixPalCopy1DFloat(pfNorm, ps->pppfSignalNorm[m][l], K);
        TovixPalCopy1DComplex(ppcLsp[l], ps->pppcLspOutBuffer[l][wl], K);
        TovixPalCopy1DComplex(pcNew, pcSlot, K);
    }

    // 6, 7. Estimate from Xu and the adaptation error.
    convolve(ps, ps->pppcLspOutUncorrBuffer, ps->ppcFilteredSignalUncorr, w.bConvolution);
    TovixPalSubtract2DComplexFrom2DComplexToDest(ppcMic, ps->ppcFilteredSignalUncorr, ps->ppcCompensatedUncorr, M, K);

    // 8.
    if (w.bNoiseest)
    {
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
            const int H = ps->piMaxImpRespLengthInFrames[l];
            int d = ps->piSignalMatrixTimeFrameIndex[l] - delayFrames(ps->ppfEstimatedDelayOfLspOutSignal[m][l], H);
            if (d < 0)
                d += H;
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
        if (ps->psCouplfacTest != nullptr && ps->bEnabledNoiseest)
            TovixAlgCoreSpeechenhIccCouplfacTestProcess(
                ps->psCouplfacTest, ps->pppfCouplingFactors, ps->psNoiseestErrMic->ppfSmoothedMag1,
                ps->psNoiseestErrMic->ppfNoiseEstMag, ps->psNoiseestLsp->ppfSmoothedMag, ps->ppfRatioErrToMicSmoothed);
    }

    // 12. Step sizes; the boosts act on this frame's copy of the common
    // table.
    if (w.bStepsize)
    {
        if (w.bIndividual)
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
    if (ps->bEnabledStepsizeControl && !w.bIndividual)
    {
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
                    if (bNoiseBoost && pbFlags[k])
                        mu *= fNoiseBoost;
                    if (bOffsetBoost && TovixAlgCoreSpeechenhIccCouplfacTestOffset(ps->psCouplfacTest, m, k))
                        mu *= fOffsetBoost;
                    mu = mu > fMax ? fMax : mu;
                }
        }
    }

    // 13. Adaptation.
    if (w.bAdaptation)
    {
        if (w.bIndividual)
            TovixAlgCoreSpeechenhIccCancNlmsUpdatePerPath(
                ps->pppcLspOutUncorrBuffer, ps->ppppcEstimatedFrequencyResponse, ps->ppcCompensatedUncorr,
                ps->pppfStepSizeMatrix, L, M, K, ps->pppfSignalNorm, ps->ppiImpRespLengthInFramesSubsampled,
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
        tTovixAlgCoreCommonNoiseestBasicExtended* psEm = ps->psNoiseestErrMic;
        TovixAlgCoreCommonNoiseestBasicExtendedProcess(psEm, ps->ppcCompensatedInternal, ppcMic);
        const T_FLOAT b = TovixAlgCoreFieldLoad(&ps->fSmoothingConstRatioErrMic);
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
            {
                const T_FLOAT fDen = psEm->ppfSmoothedMag2[m][k];
                const T_FLOAT r = fDen > 0.0f ? psEm->ppfSmoothedMag1[m][k] / fDen : 1.0f;
                ps->ppfRatioErrToMic[m][k] = r;
                ps->ppfRatioErrToMicSmoothed[m][k] += b * (r - ps->ppfRatioErrToMicSmoothed[m][k]);
            }
        if (w.bDivergence)
            divergence(ps, ppcMic, pbFlags);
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
        const int wl = (ps->piSignalMatrixTimeFrameIndex[l] + 1) % H;
        ps->piSignalMatrixTimeFrameIndex[l] = wl;
        if (wl != 0)
            continue;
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

    // 19. Phasor, renormalised when its magnitude leaves [0.95, 1.05].
    Cx& c = ps->cDivDetPhasecorr;
    const Cx st = ps->cDivDetPhasecorrStep;
    c = Cx{c.re * st.re - c.im * st.im, c.re * st.im + c.im * st.re};
    const T_FLOAT fMag = std::sqrt(c.re * c.re + c.im * c.im);
    if (fMag > 1.05f || fMag < 0.95f)
    {
        c.re /= fMag;
        c.im /= fMag;
    }
    if (ps->psProfiler != nullptr)
        TovixAlgCoreProfilerStop(ps->psProfiler);
}
