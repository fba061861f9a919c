#include "core/speechenh/icc/feedbackest/combcanc.h"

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
#include "core/speechenh/icc/feedbackest/feedbcanc.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccCombCanc tCc;
typedef tTovixAlgCoreComplex Cx;

// Longest pair filter accepted from the configuration.
const double kMaxLengthMs = 10000.0;

// Keys in reading order (empty prefix), the feedback canceller's without
// the subsampling factor, with "FCVADThresh".  As there, the noise-
// injection duration (ms, held in frames) and the step-size boost (dB, held
// as a power ratio) are read by init itself.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCc, bActiveFeedbackSubtraction, "ActiveFeedbackSubtraction").byDefault(0),
    TOVIX_PARAM(tCc, bEnabledConvolution, "EnabledFCConvolution").byDefault(1).shape(),
    TOVIX_PARAM(tCc, bEnabledAdaptation, "EnabledFCAdaptation").byDefault(1).shape(),
    TOVIX_PARAM(tCc, bEnabledStepsizeControl, "EnabledFCStepsizeControl").byDefault(1).shape(),
    TOVIX_PARAM(tCc, bEnabledDelayEstimation, "EnabledFCDelayEstimation").byDefault(1).shape(),
    TOVIX_PARAM(tCc, bEnabledStepsizeComp, "EnabledFCStepsizeComp").byDefault(1).shape(),
    TOVIX_PARAM(tCc, bEnabledCouplingFactors, "EnabledFCCouplingFactors").byDefault(1).shape(),
    TOVIX_PARAM(tCc, bEnabledCouplingFactorsTest, "EnabledFCCouplingFactorsTest").byDefault(0).shape(),
    TOVIX_PARAM(tCc, bEnabledNoiseest, "EnabledFCNoiseest").byDefault(1).shape(),
    TOVIX_PARAM(tCc, bEnabledProjectionFilter, "EnabledFCProjectionFilter").byDefault(0).shape(),
    TOVIX_PARAM(tCc, bEnabledEnclosureDislocationDetection, "EnabledFCEnclosureDislocationDetection")
        .byDefault(0)
        .shape(),
    TOVIX_PARAM(tCc, bActiveFeedbackSubtraction, "ActiveFCFcSubtraction").byDefault(0),
    TOVIX_PARAM(tCc, bActiveConvolution, "ActiveFCConvolution").byDefault(1),
    TOVIX_PARAM(tCc, bActiveAdaptation, "ActiveFCAdaptation").byDefault(1),
    TOVIX_PARAM(tCc, bActiveDelayEstimation, "ActiveFCDelayEstimation").byDefault(1),
    TOVIX_PARAM(tCc, bActiveStepsizeControl, "ActiveFCStepsizeControl").byDefault(1),
    TOVIX_PARAM(tCc, bActiveStepsizeComp, "ActiveFCStepsizeComp").byDefault(1),
    TOVIX_PARAM(tCc, bActiveCouplingFactors, "ActiveFCCouplingFactors").byDefault(1),
    TOVIX_PARAM(tCc, bActiveFrequencySmoothingResidualEcho, "ActiveFCFrequencySmoothingResidualEcho").byDefault(1),
    TOVIX_PARAM(tCc, bActiveNoiseest, "ActiveFCNoiseest").byDefault(1),
    TOVIX_PARAM(tCc, bActiveDivergenceDetection, "ActiveFCDivergenceDetection").byDefault(1),
    TOVIX_PARAM(tCc, bActiveProjectionFilter, "ActiveFCProjectionFilter").byDefault(0),
    TOVIX_PARAM(tCc, bActiveRegularization, "FCActiveActiveRegularization").byDefault(0),
    TOVIX_PARAM(tCc, bActiveFixedStepSize, "FCActiveFixedStepSize").byDefault(0),
    TOVIX_PARAM(tCc, fFixedStepSize, "FCFixedStepSize").byDefault(0.5).range(0, 1).ownerChecks(),
    TOVIX_PARAM(tCc, fMaxStepSize, "FCMaxStepSize").byDefault(1).range(0, 1).ownerChecks(),
    TOVIX_PARAM(tCc, fOverestRegularization, "FCOverestRegularization").db().byDefault(6).unit("dB"),
    TOVIX_PARAM(tCc, fVADThreshIndB, "FCVADThresh").byDefault(30).unit("dB"),
    TOVIX_PARAM(tCc, fTimeConstSmMagdBperSecond, "FCTimeConstSmMagdBperSecond").byDefault(300).unit("dB/s"),
    TOVIX_PARAM(tCc, fInitialDelayInMs, "FCInitialDelayInMs").byDefault(10).unit("ms").ownerChecks(),
    TOVIX_PARAM(tCc, fSubbandLimitInHz, "FCSubbandLimitInHz").byDefault(1100).unit("Hz"),
    TOVIX_PARAM(tCc, fSmoothDelayIndBperSecond, "FCSmoothDelayIndBperSecond").byDefault(30).unit("dB/s"),
    TOVIX_PARAM(tCc, fDecayConstantIndB, "FCDecayConstantIndB").byDefault(-0.04).unit("dB"),
    TOVIX_PARAM(tCc, fNoiseThresholdIndB, "FCNoiseThresholdIndB").byDefault(-100).unit("dB"),
    TOVIX_PARAM(tCc, fNoiseIncIndBperSecond, "FCNoiseIncIndBperSecond").byDefault(3).unit("dB/s"),
    TOVIX_PARAM(tCc, fNoiseDecIndBperSecond, "FCNoiseDecIndBperSecond").byDefault(-10).unit("dB/s"),
    TOVIX_PARAM(tCc, bDivDetResetIr, "FCDivDetResetIr").byDefault(0),
    TOVIX_PARAM(tCc, bDivDetResetError, "FCDivDetResetError").byDefault(0),
    TOVIX_PARAM(tCc, bDivDetCorrectCf, "FCDivDetCorrectCf").byDefault(0),
    TOVIX_PARAM(tCc, bDivDetNoiseInjection, "FCDivDetNoiseInjection").byDefault(0),
    TOVIX_PARAM(tCc, fDivDetThreshold, "FCDivDetThreshold").db().byDefault(5).unit("dB"),
    TOVIX_PARAM(tCc, iDivDetResetErrorMode, "FCDivDetResetErrorMode").byDefault(0).range(0, 2).ownerChecks(),
    TOVIX_PARAM(tCc, fDivDetResetErrorOverest, "FCDivDetResetErrorOverest").db().byDefault(-10).unit("dB"),
    TOVIX_PARAM(tCc, fDivDetCfCorrectionStep, "FCDivDetCfCorrectionStep").db().byDefault(-0.5).unit("dB"),
    TOVIX_PARAM(tCc, iDivDetDecorrNoiseInjSbbExtension, "FCDivDetDecorrNoiseInjSbbExtension").byDefault(0),
    TOVIX_PARAM(tCc, fCouplFacSmoothRatioErrMicIndBperSecond, "FCCouplFacSmoothRatioErrMicIndBperSecond")
        .byDefault(10)
        .unit("dB/s"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Combined cancellation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define CC_M TovixAlgCoreAtLeastOne(ps->iNumMics)
#define CC_L TovixAlgCoreAtLeastOne(ps->iNumLsps)
#define CC_K TovixAlgCoreAtLeastOne(ps->iNumSubbands)
#define CC_H TovixAlgCoreAtLeastOne(ps->iMaxImpRespLengthInFrames)

// In allocation order: the length tables, the switch tables, the scratch,
// the three histories, the filters, the step-size tables, the rest.
// Histories and filters are allocated at the longest length (each
// loudspeaker and pair uses its own count of rows).
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tCc, piMaxImpRespLengthInFrames, CC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, piSignalMatrixTimeFrameIndex, CC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, ppfImpRespLengthInMilliSeconds, CC_M, CC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, ppiImpRespLengthInFrames, CC_M, CC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, ppbActiveConvolution, CC_M, CC_L),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, ppbActiveAdaptation, CC_M, CC_L),
    TOVIX_MODULE_ARRAY(tCc, pcNlmsSubbandFactor, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pfNormInverse, CC_K),
    TOVIX_MODULE_ARRAY(tCc, piDecorrNoiseInjCounter, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pfTempNorm, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppcIccLspOutBuffer, CC_L, CC_H, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppcExternalLspOutBuffer, CC_L, CC_H, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppcLspOutBuffer, CC_L, CC_H, CC_K),
    TOVIX_MODULE_ARRAY(tCc, ppppcEstimatedFrequencyResponse, CC_M, CC_L, CC_H, CC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, ppfStepSizeMatrixExternal, CC_M, CC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, pppfStepSizeMatrixIcc, CC_M, CC_K),
    TOVIX_MODULE_ARRAY_MANAGED(tCc, ppfStepSizeFrameExternal, CC_M, CC_K),
    TOVIX_MODULE_ARRAY(tCc, ppcFilteredSignalUncorr, CC_M, CC_L, CC_K),
    TOVIX_MODULE_ARRAY(tCc, ppcFilteredSignalPerMIc, CC_M, CC_K),
    TOVIX_MODULE_ARRAY(tCc, ppcCompensatedUncorr, CC_M, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfSignalNorm, CC_M, CC_L, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfCouplingFactors, CC_M, CC_L, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfCouplingFactorsLspErr, CC_M, CC_L, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfCouplingfactorsEstEchoErr, CC_M, CC_L, CC_K),
    TOVIX_MODULE_ARRAY(tCc, ppfEstimatedDelayOfLspOutSignal, CC_M, CC_L),
    TOVIX_MODULE_ARRAY(tCc, ppiVADActive, CC_M, CC_K),
    TOVIX_MODULE_ARRAY(tCc, ppiVADActivePhone, CC_L, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfSmoothedDelayedLspOut, CC_M, CC_L, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfSmoothedDelayedIccLspOut, CC_M, CC_L, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfSmoothedDelayedExternalLspOut, CC_M, CC_L, CC_K),
    TOVIX_MODULE_ARRAY(tCc, pppfSmoothedEstEcho, CC_M, CC_L, CC_K),
    TOVIX_MODULE_ARRAY(tCc, ppfUndistortedErrorSignal, CC_M, CC_K),
    TOVIX_MODULE_ARRAY(tCc, ppfRatioErrToMic, CC_M, CC_K),
    TOVIX_MODULE_ARRAY(tCc, ppfRatioErrToMicSmoothed, CC_M, CC_K),
};
const char* const kLengthArrays[] = {"piMaxImpRespLengthInFrames", "piSignalMatrixTimeFrameIndex",
                                     "ppfImpRespLengthInMilliSeconds", "ppiImpRespLengthInFrames"};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCc, "CombCanc", "combined_cancellation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

inline T_FLOAT l1(const Cx& c)
{
    return std::fabs(c.re) + std::fabs(c.im);
}

// Children in the order extended estimator, basic estimator, coupling
// factors; the first failure ends the free (the context teardown reports
// what is left).
int freeChildren(tCc* ps)
{
    int r = 0;
    if (ps->psNoiseestErrMic != nullptr)
    {
        r = TovixAlgCoreCommonNoiseestBasicExtendedFree(ps->psNoiseestErrMic);
        ps->psNoiseestErrMic = nullptr;
        if (r != 0)
            return r;
    }
    if (ps->psNoiseestLsp != nullptr)
    {
        r = TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseestLsp);
        ps->psNoiseestLsp = nullptr;
        if (r != 0)
            return r;
    }
    if (ps->psCouplfac != nullptr)
    {
        r = TovixAlgCoreSpeechenhIccCouplfacFree(ps->psCouplfac);
        ps->psCouplfac = nullptr;
    }
    return r;
}

tCc* fail(tCc* ps)
{
    TovixAlgCoreSpeechenhIccCombCancFree(ps);
    return nullptr;
}

void setLengths(tCc* ps, const tTovixAlgCoreConfig* psConfig)
{
    const int M = ps->iNumMics, L = ps->iNumLsps;
    const double dFramesPerMs = double(ps->fSampleRate) / 1000.0 / double(ps->iFrameshift);
    const double dMinMs = 1.0 / dFramesPerMs;
    ps->iMaxImpRespLengthInFrames = 0;
    for (int l = 0; l < L; ++l)
        ps->piMaxImpRespLengthInFrames[l] = 0;
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            T_FLOAT fMs = 20.0f;
            char pcKey[80];
            TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "FCImpRespLengthInMilliSecondsLsp%dToMic%d", l, m);
            TovixAlgCoreConfigGetFloat("", pcKey, &fMs, psConfig);
            if (!(fMs > -dMinMs) || !(fMs <= kMaxLengthMs))
            {
                const T_FLOAT fUsed = fMs > 0.0f ? static_cast<T_FLOAT>(kMaxLengthMs) : 0.0f;
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Combined cancellation: %s = %g ms gives no usable filter length; using %g ms.",
                                     pcKey, double(fMs), double(fUsed));
                fMs = fUsed;
            }
            ps->ppfImpRespLengthInMilliSeconds[m][l] = fMs;
            const int iFrames = static_cast<int>(double(fMs) * dFramesPerMs) + 1;
            ps->ppiImpRespLengthInFrames[m][l] = iFrames;
            if (iFrames > ps->piMaxImpRespLengthInFrames[l])
                ps->piMaxImpRespLengthInFrames[l] = iFrames;
            if (iFrames > ps->iMaxImpRespLengthInFrames)
                ps->iMaxImpRespLengthInFrames = iFrames;
        }
}

// Delay in frames as an index offset into a history of H frames.
inline int delayFrames(T_FLOAT fDelay, int H)
{
    const T_FLOAT f = fDelay + 0.5f;
    if (!(f >= 1.0f))
        return 0;
    if (!(f < static_cast<T_FLOAT>(H)))
        return H - 1;
    return static_cast<int>(f);
}

inline int delayedSlot(const tCc* ps, int m, int l)
{
    const int H = ps->piMaxImpRespLengthInFrames[l];
    int d = ps->piSignalMatrixTimeFrameIndex[l] - delayFrames(ps->ppfEstimatedDelayOfLspOutSignal[m][l], H);
    return d < 0 ? d + H : d;
}

void setNoiseest(tCc* ps, T_FLOAT* pfLocEps, T_FLOAT* pfInc, T_FLOAT* pfIncFactor, T_FLOAT* pfDec,
                 T_FLOAT* pfDecFactor)
{
    TovixPalSet1DFloatToValue(pfLocEps, ps->iNumSubbands, std::pow(10.0f, ps->fNoiseThresholdIndB / 20.0f));
    *pfInc = ps->fNoiseIncIndBperSecond;
    *pfIncFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseIncIndBperSecond, ps->fSampleRate, ps->iFrameshift);
    *pfDec = ps->fNoiseDecIndBperSecond;
    *pfDecFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseDecIndBperSecond, ps->fSampleRate, ps->iFrameshift);
}

// The reset without the children.
void clearState(tCc* ps)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    TovixPalSet1DFloatToZero(ps->pfTempNorm, K);
    ps->iTempNormFrames = 0;
    for (int l = 0; l < L; ++l)
    {
        for (int h = 0; h < ps->piMaxImpRespLengthInFrames[l]; ++h)
        {
            TovixPalSet1DComplexToTinyNoise(ps->pppcIccLspOutBuffer[l][h], K);
            TovixPalSet1DComplexToTinyNoise(ps->pppcExternalLspOutBuffer[l][h], K);
            TovixPalSet1DComplexToTinyNoise(ps->pppcLspOutBuffer[l][h], K);
        }
        ps->piSignalMatrixTimeFrameIndex[l] = 0;
    }
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            for (int p = 0; p < ps->ppiImpRespLengthInFrames[m][l]; ++p)
                for (int k = 0; k < K; ++k)
                    ps->ppppcEstimatedFrequencyResponse[m][l][p][k] = Cx{1e-15f, 1e-15f};
            const T_FLOAT fLast = static_cast<T_FLOAT>(ps->piMaxImpRespLengthInFrames[l] - 1);
            ps->ppfEstimatedDelayOfLspOutSignal[m][l] = ps->fInitialDelay < fLast ? ps->fInitialDelay : fLast;
        }
    TovixPalSet3DFloatToZero(ps->pppfSignalNorm, M, L, K);
    if (ps->bEnabledStepsizeControl)
    {
        TovixPalSet2DFloatToZero(ps->ppfStepSizeMatrixExternal, M, K);
        TovixPalSet2DFloatToZero(ps->pppfStepSizeMatrixIcc, M, K);
        TovixPalSet2DFloatToZero(ps->ppfStepSizeFrameExternal, M, K);
    }
    TovixPalSet3DComplexToTinyNoise(ps->ppcFilteredSignalUncorr, M, L, K);
    TovixPalSet2DComplexToTinyNoise(ps->ppcFilteredSignalPerMIc, M, K);
    TovixPalSet2DComplexToTinyNoise(ps->ppcCompensatedUncorr, M, K);
    TovixPalSet3DFloatToZero(ps->pppfCouplingFactors, M, L, K);
    TovixPalSet3DFloatToValue(ps->pppfCouplingFactorsLspErr, M, L, K, 1.0f);
    TovixPalSet3DFloatToValue(ps->pppfCouplingfactorsEstEchoErr, M, L, K, 1.0f);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedDelayedLspOut, M, L, K);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedDelayedIccLspOut, M, L, K);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedDelayedExternalLspOut, M, L, K);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedEstEcho, M, L, K);
    TovixPalSet2DFloatToZero(ps->ppfUndistortedErrorSignal, M, K);
    TovixPalSet2DFloatToValue(ps->ppfRatioErrToMic, M, K, 1.0f);
    TovixPalSet2DFloatToValue(ps->ppfRatioErrToMicSmoothed, M, K, 1.0f);
    TovixPalSet1DComplexToTinyNoise(ps->pcNlmsSubbandFactor, K);
    TovixPalSet1DFloatToZero(ps->pfNormInverse, K);
    for (int k = 0; k < K; ++k)
        ps->piDecorrNoiseInjCounter[k] = 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccCombCancGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccCombCanc* TovixAlgCoreSpeechenhIccCombCancInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, Cx***** pppppcFilters, T_INT iFftSize, T_INT iNumSubbands,
    T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumMics, T_INT iNumLsps, T_INT iNumRefs)
{
    TovixAlgCoreMessage("Initialization of the ICC combined cancellation module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iFftSize < 1 || iNumSubbands < 1 || iNumMics < 1 || iNumLsps < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Combined cancellation: frameshift %d, sample rate %g Hz, FFT size %d, %d subbands, %d "
                             "microphones and %d loudspeakers cannot be used.",
                             iFrameshift, double(fSampleRate), iFftSize, iNumSubbands, iNumMics, iNumLsps);
        return nullptr;
    }
    tCc* ps = TovixAlgCoreModuleCreate<tCc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumMics = iNumMics;
    ps->iNumLsps = iNumLsps;
    ps->iNumRefs = iNumRefs;
    const int M = iNumMics, L = iNumLsps, K = iNumSubbands;

    // Defaults (the tracking factors before the keys), keys.
    ps->fCouplFacIncFactor = TovixAlgCoreMathDbPerSecondToFactor(0.5f, fSampleRate, iFrameshift);
    ps->fCouplFacDecFactor = TovixAlgCoreMathDbPerSecondToFactor(-10.0f, fSampleRate, iFrameshift);
    ps->bActiveCouplingFactorsUpdate = 1;
    ps->iDelayEstNumSubbandsPerFrame = 10;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    const T_FLOAT fW = 2.0f * static_cast<T_FLOAT>(M_PI) * static_cast<T_FLOAT>(iFrameshift) /
                       static_cast<T_FLOAT>(iFftSize);
    ps->cDivDetPhasecorr = Cx{std::cos(fW), std::sin(fW)};
    ps->cDivDetPhasecorrStep = ps->cDivDetPhasecorr;
    ps->fDivDetResetIrOverest = 1.0f;
    ps->iDivDetResetIrMode = 0;
    ps->bActiveIccAdaptation = 0;
    ps->bActiveExternalAdaptation = 1;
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

    // Derived values.
    ps->fSmoothingConstSmMag = TovixAlgCoreMathDbPerSecondToSmoothing(ps->fTimeConstSmMagdBperSecond, fSampleRate,
                                                                      iFrameshift);
    if (ps->fSubbandLimitInHz > 0.0f && ps->fSubbandLimitInHz < fSampleRate)
        ps->iDelayEstNumSubbandsPerFrame = static_cast<T_INT>(fSampleRate / ps->fSubbandLimitInHz);
    ps->fSmoothingConstDelay =
        1.0f - std::pow(10.0f, -ps->fSmoothDelayIndBperSecond / 20.0f * static_cast<T_FLOAT>(iFrameshift) /
                                   (static_cast<T_FLOAT>(ps->iDelayEstNumSubbandsPerFrame) * fSampleRate));
    ps->fDecayConstant = std::pow(10.0f, ps->fDecayConstantIndB / 20.0f);
    ps->fDivDetStepsizeBoost = std::pow(10.0f, fBoostDb / 10.0f);
    ps->iDivDetResetErrorMode =
        ps->iDivDetResetErrorMode < 0 ? 0 : (ps->iDivDetResetErrorMode > 2 ? 2 : ps->iDivDetResetErrorMode);
    ps->iDivDetDecorrNoiseInjDur = TovixAlgCoreMathMsToFrames(static_cast<T_FLOAT>(iNoiseInjMs), fSampleRate,
                                                              iFrameshift);
    ps->fSmoothingConstRatioErrMic = TovixAlgCoreMathDbPerSecondToSmoothing(
        ps->fCouplFacSmoothRatioErrMicIndBperSecond, fSampleRate, iFrameshift);
    ps->fVADThresh = std::pow(10.0f, ps->fVADThreshIndB / 20.0f);

    // Lengths.
    for (const char* pc : kLengthArrays)
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
            return fail(ps);
    setLengths(ps, psConfig);
    int iShortest = ps->piMaxImpRespLengthInFrames[0];
    for (int l = 1; l < L; ++l)
        iShortest = ps->piMaxImpRespLengthInFrames[l] < iShortest ? ps->piMaxImpRespLengthInFrames[l] : iShortest;
    ps->fInitialDelay = ps->fInitialDelayInMs / 1000.0f * fSampleRate / static_cast<T_FLOAT>(iFrameshift);
    if (!(ps->fInitialDelay >= 0.0f) || !(ps->fInitialDelay + 0.5f < static_cast<T_FLOAT>(iShortest)))
    {
        const T_FLOAT fUsed = ps->fInitialDelay > 0.0f ? static_cast<T_FLOAT>(iShortest - 1) : 0.0f;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combined cancellation: FCInitialDelayInMs = %g ms lies outside the loudspeaker history "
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
    for (const char* pc : {"pcNlmsSubbandFactor", "pfNormInverse", "piDecorrNoiseInjCounter", "pfTempNorm",
                           "pppcIccLspOutBuffer", "pppcExternalLspOutBuffer", "pppcLspOutBuffer",
                           "ppppcEstimatedFrequencyResponse"})
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
            return fail(ps);
    if (ps->bEnabledStepsizeControl)
        for (const char* pc : {"ppfStepSizeMatrixExternal", "pppfStepSizeMatrixIcc", "ppfStepSizeFrameExternal"})
            if (TovixAlgCoreModuleAllocArray(&kType, ps, pc) != 0)
                return fail(ps);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);

    // Children.
    if (ps->bEnabledCouplingFactors)
    {
        ps->psCouplfac = TovixAlgCoreSpeechenhIccCouplfacInit(psConfig, ps->psMemManagement, ps->psProfiler, iFftSize,
                                                              K, fSampleRate, iFrameshift, M, L);
        if (ps->psCouplfac == nullptr)
            return fail(ps);
    }
    if (ps->bEnabledNoiseest)
    {
        ps->psNoiseestErrMic = TovixAlgCoreCommonNoiseestBasicExtendedInit(ps->psMemManagement, 1, 1, fSampleRate, K,
                                                                           iFrameshift, M);
        if (ps->psNoiseestErrMic == nullptr)
            return fail(ps);
        ps->psNoiseestLsp = TovixAlgCoreCommonNoiseestBasicInit(ps->psMemManagement, nullptr, "", 1, fSampleRate, K,
                                                                iFrameshift, L);
        if (ps->psNoiseestLsp == nullptr)
            return fail(ps);
        tTovixAlgCoreCommonNoiseestBasic* pb = ps->psNoiseestLsp;
        setNoiseest(ps, pb->pfLocEps, &pb->fNoiseestIncrease, &pb->fIncreaseFactor, &pb->fNoiseestDecrease,
                    &pb->fDecreaseFactor);
        tTovixAlgCoreCommonNoiseestBasicExtended* pe = ps->psNoiseestErrMic;
        setNoiseest(ps, pe->pfLocEps, &pe->fIncreasedBPerSecond, &pe->fIncreaseFactor, &pe->fDecreasedBPerSecond,
                    &pe->fDecreaseFactor);
    }
    clearState(ps);
    if (pppppcFilters != nullptr)
        *pppppcFilters = ps->ppppcEstimatedFrequencyResponse;
    return ps;
}

int TovixAlgCoreSpeechenhIccCombCancReset(tTovixAlgCoreSpeechenhIccCombCanc* ps)
{
    clearState(ps);
    if (__atomic_exchange_n(&ps->bReset, static_cast<T_BOOL>(0), __ATOMIC_ACQ_REL) != 0)
        return 0;
    if (ps->bEnabledNoiseest)
    {
        int r = TovixAlgCoreCommonNoiseestBasicExtendedReset(ps->psNoiseestErrMic);
        if (ps->psNoiseestLsp != nullptr)
            r = TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseestLsp);
        if (r != 0)
            return r;
    }
    if (ps->bEnabledCouplingFactors && ps->psCouplfac != nullptr)
        return TovixAlgCoreSpeechenhIccCouplfacReset(ps->psCouplfac);
    return 0;
}

void TovixAlgCoreSpeechenhIccCombCancRequestReset(tTovixAlgCoreSpeechenhIccCombCanc* ps)
{
    __atomic_store_n(&ps->bReset, static_cast<T_BOOL>(1), __ATOMIC_RELEASE);
}

int TovixAlgCoreSpeechenhIccCombCancFree(tTovixAlgCoreSpeechenhIccCombCanc* ps)
{
    if (ps == nullptr)
        return 0;
    const int iChildren = freeChildren(ps);
    const int iResult = TovixAlgCoreModuleDestroy(&kType, ps);
    return iChildren != 0 ? iChildren : iResult;
}

// ------------------------------------------------------ array operations

void TovixAlgCoreSpeechenhIccCancStepsizeLimited(T_FLOAT** ppfMu, T_FLOAT** ppfErr, T_FLOAT*** pppfLsp,
                                                 T_FLOAT** ppfU, T_FLOAT*** pppfC, T_INT M, T_INT L, T_INT K,
                                                 T_BOOL bFixed, T_FLOAT fFixed, T_FLOAT fMax)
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
            ppfMu[m][k] = !(mu >= 0.0f) ? 0.0f : (mu > fMax ? fMax : mu);
        }
    }
}

void TovixAlgCoreSpeechenhIccCancDelayEstimation(T_FLOAT** ppfDelays, Cx**** ppppcFilters, T_INT** ppiPartitions,
                                                 T_INT* piSubbandIndex, T_INT n, T_FLOAT fDecay, T_FLOAT fSmoothing,
                                                 T_INT M, T_INT L, T_INT K)
{
    TovixAlgCoreSpeechenhIccCancDelayEstimationSubsampled(ppfDelays, ppppcFilters, ppiPartitions, piSubbandIndex, n,
                                                          fDecay, fSmoothing, M, L, K, 1);
}

// ------------------------------------------------------------ processing

namespace
{

struct FrameSwitches
{
    bool bConvolution;
    bool bNoiseest;
    bool bDelay;
    bool bCoupling;
    bool bStepsize;
    bool bFixed;
    bool bExternal;
    bool bIcc;
    bool bAdaptation;
    bool bDivergence;
    bool bSubtraction;
};

FrameSwitches readSwitches(const tCc* ps)
{
    FrameSwitches w;
    w.bConvolution = ps->bEnabledConvolution && TovixAlgCoreFieldLoad(&ps->bActiveConvolution);
    w.bNoiseest = ps->bEnabledNoiseest && TovixAlgCoreFieldLoad(&ps->bActiveNoiseest);
    w.bDelay = ps->bEnabledDelayEstimation && TovixAlgCoreFieldLoad(&ps->bActiveDelayEstimation);
    w.bCoupling = ps->bEnabledStepsizeControl && ps->bEnabledCouplingFactors &&
                  TovixAlgCoreFieldLoad(&ps->bActiveCouplingFactors) &&
                  TovixAlgCoreFieldLoad(&ps->bActiveCouplingFactorsUpdate);
    // The step sizes need the error magnitude of the extended estimator.
    w.bStepsize = w.bCoupling && ps->bEnabledStepsizeComp && ps->bEnabledNoiseest &&
                  TovixAlgCoreFieldLoad(&ps->bActiveStepsizeControl) && TovixAlgCoreFieldLoad(&ps->bActiveStepsizeComp);
    w.bFixed = TovixAlgCoreFieldLoad(&ps->bActiveFixedStepSize) != 0;
    w.bExternal = TovixAlgCoreFieldLoad(&ps->bActiveExternalAdaptation) != 0;
    w.bIcc = TovixAlgCoreFieldLoad(&ps->bActiveIccAdaptation) != 0;
    w.bAdaptation = ps->bEnabledAdaptation && ps->bEnabledStepsizeControl &&
                    TovixAlgCoreFieldLoad(&ps->bActiveAdaptation);
    w.bDivergence = TovixAlgCoreFieldLoad(&ps->bActiveDivergenceDetection) != 0;
    w.bSubtraction = TovixAlgCoreFieldLoad(&ps->bActiveFeedbackSubtraction) != 0;
    return w;
}

void divergence(tCc* ps, Cx** ppcMic, T_BOOL* pbFlags)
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
                    for (int p = 0; p < ps->ppiImpRespLengthInFrames[m][l]; ++p)
                    {
                        Cx& c = ppcW[p][k];
                        if (k == 0 || iIrMode == 0)
                            c = Cx{0.0f, 0.0f};
                        else if (iIrMode == 1)
                            c = ppcW[p][k - 1];
                        else if (iIrMode == 2)
                        {
                            const Cx a = ppcW[p][k - 1];
                            c = Cx{a.re * cPhase.re - a.im * cPhase.im, a.re * cPhase.im + a.im * cPhase.re};
                        }
                        if (k != 0)
                        {
                            c.re *= fIrOver;
                            c.im *= fIrOver;
                        }
                    }
                }
            if (bResetErr)
            {
                Cx& e = ps->ppcCompensatedUncorr[m][k];
                if (iErrMode == 1)
                {
                    e.re *= o;
                    e.im *= o;
                    psEm->ppfNoiseEstMag[m][k] *= o;
                    psEm->ppfSmoothedMag1[m][k] *= o;
                }
                else if (iErrMode == 2)
                {
                    e = Cx{o * ppcMic[m][k].re, o * ppcMic[m][k].im};
                    const T_FLOAT v = o * psEm->ppfSmoothedMag2[m][k];
                    psEm->ppfNoiseEstMag[m][k] = v;
                    psEm->ppfSmoothedMag1[m][k] = v;
                }
                else
                {
                    e = Cx{0.0f, 0.0f};
                    psEm->ppfNoiseEstMag[m][k] = 0.0f;
                    psEm->ppfSmoothedMag1[m][k] = 0.0f;
                }
            }
            if (bCorrectCf)
                for (int l = 0; l < L; ++l)
                    ps->psCouplfac->pppfCouplingFactorsLspMic[m][l][k] *= fCfStep;
        }
    }
}

// Voice activity, the tracked ratios and the divergence detection.
void ratiosAndDivergence(tCc* ps, Cx** ppcMic, Cx** ppcLspExternal, T_BOOL* pbFlags, bool bDivergence)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    tTovixAlgCoreCommonNoiseestBasicExtended* psEm = ps->psNoiseestErrMic;
    tTovixAlgCoreCommonNoiseestBasic* psLsp = ps->psNoiseestLsp;
    const T_FLOAT fThr = TovixAlgCoreFieldLoad(&ps->fVADThresh);
    const T_FLOAT fInc = ps->fCouplFacIncFactor, fDec = ps->fCouplFacDecFactor;
    for (int m = 0; m < M; ++m)
        for (int k = 0; k < K; ++k)
        {
            const T_FLOAT fDen = psEm->ppfSmoothedMag2[m][k];
            ps->ppfRatioErrToMic[m][k] = fDen > 0.0f ? psEm->ppfSmoothedMag1[m][k] / fDen : 1.0f;
            ps->ppiVADActive[m][k] = l1(ppcMic[m][k]) > psEm->ppfNoiseEstMag[m][k] * fThr ? 1 : 0;
        }
    for (int l = 0; l < L; ++l)
        for (int k = 0; k < K; ++k)
            ps->ppiVADActivePhone[l][k] = l1(ppcLspExternal[l][k]) > psLsp->ppfNoiseEstMag[l][k] * fThr ? 1 : 0;
    for (int m = 0; m < M; ++m)
    {
        const Cx* pcE = ps->ppcCompensatedUncorr[m];
        for (int k = 0; k < K; ++k)
        {
            if (!ps->ppiVADActive[m][k])
                continue;
            T_FLOAT& r = ps->ppfRatioErrToMicSmoothed[m][k];
            r *= ps->ppfRatioErrToMic[m][k] > r ? fInc : fDec;
        }
        for (int l = 0; l < L; ++l)
        {
            const Cx* pcDelayed = ps->pppcLspOutBuffer[l][delayedSlot(ps, m, l)];
            const Cx* pcNewest = ps->pppcLspOutBuffer[l][ps->piSignalMatrixTimeFrameIndex[l]];
            T_FLOAT* pfLspErr = ps->pppfCouplingFactorsLspErr[m][l];
            T_FLOAT* pfEstErr = ps->pppfCouplingfactorsEstEchoErr[m][l];
            for (int k = 0; k < K; ++k)
            {
                if (!ps->ppiVADActive[m][k] || !ps->ppiVADActivePhone[l][k])
                    continue;
                // q = |E| / |X| > r, compared as |E| > r |X| (no division;
                // the same decision for |X| = 0).
                const T_FLOAT e = l1(pcE[k]);
                pfLspErr[k] *= e > pfLspErr[k] * l1(pcDelayed[k]) ? fInc : fDec;
                pfEstErr[k] *= e > pfEstErr[k] * l1(pcNewest[k]) ? fInc : fDec;
            }
        }
    }
    if (bDivergence)
        divergence(ps, ppcMic, pbFlags);
}

// Running norms of the total signal on the first microphone row, the exact
// sum of one loudspeaker in turn, the copy to the other rows.  Called with
// the new frames in ppcLsp before they are stored.
void storeAndNorms(tCc* ps, Cx** ppcLsp, Cx** ppcLspExternal, Cx** ppcLspIcc)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    for (int l = 0; l < L; ++l)
    {
        const int wl = ps->piSignalMatrixTimeFrameIndex[l];
        Cx* pcSlot = ps->pppcLspOutBuffer[l][wl];
        const Cx* pcNew = ppcLsp[l];
        // The frame leaving the history out, the new one in.
        TovixPalSubtractSquaredAbs1DComplex(pcSlot, ps->pppfSignalNorm[0][l], K);
        TovixPalAddSquaredAbs1DComplex(pcNew, ps->pppfSignalNorm[0][l], K);
        TovixPalCopy1DComplex(pcNew, pcSlot, K);
        TovixPalCopy1DComplex(ppcLspExternal[l], ps->pppcExternalLspOutBuffer[l][wl], K);
        TovixPalCopy1DComplex(ppcLspIcc[l], ps->pppcIccLspOutBuffer[l][wl], K);
    }
    // The exact sum runs from loudspeaker t's slot 0 to its last slot; a sum
    // that began elsewhere (t's turn came in the middle of its history)
    // starts again at slot 0.
    int t = ps->iTempNormLspIndex;
    if (t < 0 || t >= L)
        t = 0;
    const int wt = ps->piSignalMatrixTimeFrameIndex[t];
    const int Ht = ps->piMaxImpRespLengthInFrames[t];
    const Cx* pcNew = ppcLsp[t];
    T_FLOAT* __restrict pfTemp = ps->pfTempNorm;
    if (wt == 0)
    {
        TovixPalSet1DFloatToZero(pfTemp, K);
        ps->iTempNormFrames = 0;
    }
    TovixPalAddSquaredAbs1DComplex(pcNew, pfTemp, K);
    ++ps->iTempNormFrames;
    if (wt >= Ht - 1)
    {
        if (ps->iTempNormFrames >= Ht)
        {
            TovixPalCopy1DFloat(pfTemp, ps->pppfSignalNorm[0][t], K);
            t = (t + 1) % L;
        }
        TovixPalSet1DFloatToZero(pfTemp, K);
        ps->iTempNormFrames = 0;
    }
    ps->iTempNormLspIndex = t;
    for (int m = 1; m < M; ++m)
        for (int l = 0; l < L; ++l)
            TovixPalCopy1DFloat(ps->pppfSignalNorm[0][l], ps->pppfSignalNorm[m][l], K);
}

}  // namespace

void TovixAlgCoreSpeechenhIccCombCancProcess(tTovixAlgCoreSpeechenhIccCombCanc* ps, Cx** ppcMic, Cx** ppcLsp,
                                             Cx** ppcLspExternal, Cx** ppcLspIcc, Cx** ppcOut, T_BOOL* pbFlags)
{
    // 1.
    if (ps->psProfiler != nullptr)
        TovixAlgCoreProfilerStart(ps->psProfiler);
    if (__atomic_load_n(&ps->bReset, __ATOMIC_ACQUIRE) != 0)
        TovixAlgCoreSpeechenhIccCombCancReset(ps);
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    const FrameSwitches w = readSwitches(ps);

    // 2 to 6.
    storeAndNorms(ps, ppcLsp, ppcLspExternal, ppcLspIcc);

    // 7, 8. Estimate of every pair from the total history, error.
    TovixPalSet3DComplexToTinyNoise(ps->ppcFilteredSignalUncorr, M, L, K);
    TovixPalSet2DComplexToTinyNoise(ps->ppcFilteredSignalPerMIc, M, K);
    if (w.bConvolution)
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
                if (TovixAlgCoreFieldLoad(&ps->ppbActiveConvolution[m][l]))
                {
                    TovixAlgCoreCommonConvAccumulatePartitionsStep(
                        ps->pppcLspOutBuffer[l], ps->ppppcEstimatedFrequencyResponse[m][l],
                        ps->ppcFilteredSignalUncorr[m][l], ps->piSignalMatrixTimeFrameIndex[l],
                        ps->piMaxImpRespLengthInFrames[l], ps->ppiImpRespLengthInFrames[m][l], K, 1, nullptr);
                    TovixPalAdd1DComplexTo1DComplex(ps->ppcFilteredSignalUncorr[m][l], ps->ppcFilteredSignalPerMIc[m],
                                                    K);
                }
    TovixPalSubtract2DComplexFrom2DComplexToDest(ppcMic, ps->ppcFilteredSignalPerMIc, ps->ppcCompensatedUncorr, M, K);

    // 9.
    if (w.bNoiseest)
    {
        TovixAlgCoreCommonNoiseestBasicExtendedProcess(ps->psNoiseestErrMic, ps->ppcCompensatedUncorr, ppcMic);
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps->psNoiseestLsp, ppcLspExternal);
    }

    // 10, 11.
    if (w.bDelay)
        TovixAlgCoreSpeechenhIccCancDelayEstimation(
            ps->ppfEstimatedDelayOfLspOutSignal, ps->ppppcEstimatedFrequencyResponse, ps->ppiImpRespLengthInFrames,
            &ps->iDelayEstSubbandIndex, TovixAlgCoreFieldLoad(&ps->iDelayEstNumSubbandsPerFrame),
            TovixAlgCoreFieldLoad(&ps->fDecayConstant), TovixAlgCoreFieldLoad(&ps->fSmoothingConstDelay), M, L, K);
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothingConstSmMag);
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            const int d = delayedSlot(ps, m, l);
            TovixAlgCoreSpeechenhIccCancSmoothMagnitude(ps->pppcLspOutBuffer[l][d], ps->pppfSmoothedDelayedLspOut[m][l],
                                                        a, K);
            TovixAlgCoreSpeechenhIccCancSmoothMagnitude(ps->pppcIccLspOutBuffer[l][d],
                                                        ps->pppfSmoothedDelayedIccLspOut[m][l], a, K);
            TovixAlgCoreSpeechenhIccCancSmoothMagnitude(ps->pppcExternalLspOutBuffer[l][d],
                                                        ps->pppfSmoothedDelayedExternalLspOut[m][l], a, K);
            TovixAlgCoreSpeechenhIccCancSmoothMagnitude(ps->ppcFilteredSignalUncorr[m][l],
                                                        ps->pppfSmoothedEstEcho[m][l], a, K);
        }

    // 12. Coupling factors bounded by the tracked ratios, step sizes.
    if (w.bCoupling)
    {
        TovixAlgCoreSpeechenhIccCouplfacProcessLimited(ps->psCouplfac, ps->pppfCouplingFactors,
                                                       ps->pppfCouplingFactorsLspErr, ps->ppfRatioErrToMicSmoothed);
        if (w.bStepsize)
        {
            const T_FLOAT fFixed = TovixAlgCoreFieldLoad(&ps->fFixedStepSize);
            const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fMaxStepSize);
            T_FLOAT** ppfErr = ps->psNoiseestErrMic->ppfSmoothedMag1;
            if (w.bExternal)
                TovixAlgCoreSpeechenhIccCancStepsizeLimited(
                    ps->ppfStepSizeMatrixExternal, ppfErr, ps->pppfSmoothedDelayedExternalLspOut,
                    ps->ppfUndistortedErrorSignal, ps->pppfCouplingFactors, M, L, K, w.bFixed, fFixed, fMax);
            if (w.bIcc)
                TovixAlgCoreSpeechenhIccCancStepsizeLimited(
                    ps->pppfStepSizeMatrixIcc, ppfErr, ps->pppfSmoothedDelayedIccLspOut, ps->ppfUndistortedErrorSignal,
                    ps->pppfCouplingFactors, M, L, K, w.bFixed, fFixed, fMax);
        }
    }

    // 13. The boost acts on this frame's copy.
    if (ps->bEnabledStepsizeControl)
    {
        TovixPalCopy2DFloat(ps->ppfStepSizeMatrixExternal, ps->ppfStepSizeFrameExternal, M, K);
        if (TovixAlgCoreFieldLoad(&ps->bActiveNoiseest) && TovixAlgCoreFieldLoad(&ps->bDivDetNoiseInjection))
        {
            const T_FLOAT fBoost = TovixAlgCoreFieldLoad(&ps->fDivDetStepsizeBoost);
            const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fMaxStepSize);
            for (int k = 0; k < K; ++k)
                if (pbFlags[k])
                    for (int m = 0; m < M; ++m)
                    {
                        T_FLOAT& mu = ps->ppfStepSizeFrameExternal[m][k];
                        mu *= fBoost;
                        mu = mu > fMax ? fMax : mu;
                    }
        }
    }

    // 14. External update, then the ICC update from the filters it left.
    if (w.bAdaptation)
    {
        if (w.bExternal)
            TovixAlgCoreCommonNlmsUpdateFilters(ps->pppcExternalLspOutBuffer, ps->ppppcEstimatedFrequencyResponse,
                                                ps->ppcCompensatedUncorr, ps->ppfStepSizeFrameExternal, L, M, K,
                                                ps->pppfSignalNorm, ps->ppiImpRespLengthInFrames,
                                                ps->piSignalMatrixTimeFrameIndex, ps->piMaxImpRespLengthInFrames,
                                                ps->pcNlmsSubbandFactor, ps->pfNormInverse, ps->ppbActiveAdaptation, 1);
        if (w.bIcc)
            TovixAlgCoreCommonNlmsUpdateFilters(ps->pppcIccLspOutBuffer, ps->ppppcEstimatedFrequencyResponse,
                                                ps->ppcCompensatedUncorr, ps->pppfStepSizeMatrixIcc, L, M, K,
                                                ps->pppfSignalNorm, ps->ppiImpRespLengthInFrames,
                                                ps->piSignalMatrixTimeFrameIndex, ps->piMaxImpRespLengthInFrames,
                                                ps->pcNlmsSubbandFactor, ps->pfNormInverse, ps->ppbActiveAdaptation, 1);
    }

    // 15.
    if (w.bNoiseest)
        ratiosAndDivergence(ps, ppcMic, ppcLspExternal, pbFlags, w.bDivergence);

    // 16.
    if (w.bSubtraction)
        TovixPalCopy2DComplex(ps->ppcCompensatedUncorr, ppcOut, M, K);
    else
        TovixPalCopy2DComplex(ppcMic, ppcOut, M, K);
    for (int l = 0; l < L; ++l)
        ps->piSignalMatrixTimeFrameIndex[l] = (ps->piSignalMatrixTimeFrameIndex[l] + 1) %
                                              ps->piMaxImpRespLengthInFrames[l];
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
