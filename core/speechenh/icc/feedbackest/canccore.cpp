/*
 * Sets up, resets and frees the state that a canceller built on tCore shares, and provides array
 * routines for its frame processing. Set-up runs in a fixed order: create, defaults, settings,
 * then Allocate, which turns milliseconds into frames and partitions before the remaining arrays
 * are allocated. The frame routines work on per-loudspeaker ring histories of spectra: they
 * estimate delays from the filter peaks, derive step sizes from magnitudes and coupling factors,
 * add normalised corrections to the partitioned filters and repair subbands that diverge. Run-time
 * settings are read through TovixAlgCoreFieldLoad. The loops with an AVX2 version choose it at run
 * time and are written to give the same bits as the plain ones.
 */
#include "core/speechenh/icc/feedbackest/canccore.h"

#include <cmath>
#include <cstdint>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_isa.h"
#include "core/pal/pal_nd.h"
#include "core/pal/pal_primitives.h"
#include "core/pal/random.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{

typedef tTovixAlgCoreSpeechenhIccCancCore tCore;
typedef tTovixAlgCoreComplex Cx;

// Longest pair filter accepted from the configuration.
const double kMaxLengthMs = 10000.0;

// Keys in reading order.  "ActiveFeedbackSubtraction" and
// "ActiveFCFcSubtraction" both set the subtraction switch; the second wins.
// Most keys are "FC" and a name, written "FC name" ("FCDivDet" and a name,
// written "FC DivDet name"); the switches are "EnabledFC" or "ActiveFC" and
// a name, written "Enabled FC name" or "Active FC name".
#define FC_PARAM(field, name) TOVIX_PARAM(tCore, field, "FC" name).written("FC " name)
#define FC_DIVDET(field, name) TOVIX_PARAM(tCore, field, "FCDivDet" name).written("FC DivDet " name)
#define FC_SWITCH(field, kind, name) TOVIX_PARAM(tCore, field, kind "FC" name).written(kind " FC " name)
// Entries marked ownerChecks() are range-checked by the code below: the two step sizes and
// ResetErrorMode in ReadSettings, the initial delay and the pair lengths in SetLengths. An entry
// with .db() is used further down as a plain factor (the divergence threshold is compared with a
// ratio as it stands), while a field whose name ends in IndB without .db() still holds dB and is
// converted in ReadSettings or setNoiseest. A new dB entry has to follow one of these two ways.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCore, bActiveFeedbackSubtraction, "ActiveFeedbackSubtraction").byDefault(0)
        .written("Active FeedbackSubtraction")
        .column(34),
    FC_SWITCH(bEnabledConvolution, "Enabled", "Convolution").byDefault(1).shape().column(33),
    FC_SWITCH(bEnabledAdaptation, "Enabled", "Adaptation").byDefault(1).shape().column(33),
    FC_SWITCH(bEnabledStepsizeControl, "Enabled", "StepsizeControl").byDefault(1).shape().column(33),
    FC_SWITCH(bEnabledDelayEstimation, "Enabled", "DelayEstimation").byDefault(1).shape().column(35),
    FC_SWITCH(bEnabledStepsizeComp, "Enabled", "StepsizeComp").byDefault(1).shape().column(32),
    FC_SWITCH(bEnabledCouplingFactors, "Enabled", "CouplingFactors").byDefault(1).shape().column(35),
    TOVIX_PARAM(tCore, bEnabledCouplingFactorsTest, "EnabledFCCouplingFactorsTest").byDefault(0).shape(),
    FC_SWITCH(bEnabledNoiseest, "Enabled", "Noiseest").byDefault(1).shape().column(28),
    FC_SWITCH(bEnabledProjectionFilter, "Enabled", "ProjectionFilter").byDefault(0).shape().column(33),
    FC_SWITCH(bEnabledEnclosureDislocationDetection, "Enabled", "EnclosureDislocationDetection")
        .byDefault(0).shape().column(49),
    TOVIX_PARAM(tCore, bActiveFeedbackSubtraction, "ActiveFCFcSubtraction").byDefault(0),
    FC_SWITCH(bActiveConvolution, "Active", "Convolution").byDefault(1).column(30),
    FC_SWITCH(bActiveAdaptation, "Active", "Adaptation").byDefault(1).column(29),
    FC_SWITCH(bActiveDelayEstimation, "Active", "DelayEstimation").byDefault(1).column(34),
    FC_SWITCH(bActiveStepsizeControl, "Active", "StepsizeControl").byDefault(1).column(34),
    FC_SWITCH(bActiveStepsizeComp, "Active", "StepsizeComp").byDefault(1).column(32),
    FC_SWITCH(bActiveCouplingFactors, "Active", "CouplingFactors").byDefault(1).column(34),
    FC_SWITCH(bActiveFrequencySmoothingResidualEcho, "Active", "FrequencySmoothingResidualEcho")
        .byDefault(1).column(49),
    FC_SWITCH(bActiveNoiseest, "Active", "Noiseest").byDefault(1).column(49),
    FC_SWITCH(bActiveDivergenceDetection, "Active", "DivergenceDetection").byDefault(1).column(38),
    FC_SWITCH(bActiveProjectionFilter, "Active", "ProjectionFilter").byDefault(0).column(35),
    TOVIX_PARAM(tCore, bActiveRegularization, "FCActiveActiveRegularization").byDefault(0)
        .written("FCActiveActiveRegularization")
        .column(37),
    TOVIX_PARAM(tCore, bActiveFixedStepSize, "FCActiveFixedStepSize").byDefault(0)
        .written("FC Active FixedStepSize")
        .column(33),
    FC_PARAM(fFixedStepSize, "FixedStepSize").byDefault(0.5).range(0, 1).ownerChecks().column(33),
    FC_PARAM(fMaxStepSize, "MaxStepSize").byDefault(1).range(0, 1).ownerChecks().column(33),
    FC_PARAM(fOverestRegularization, "OverestRegularization").db().byDefault(6).unit("dB").column(33),
    FC_PARAM(fTimeConstSmMagdBperSecond, "TimeConstSmMagdBperSecond").byDefault(300).unit("dB/s").column(37),
    FC_PARAM(fInitialDelayInMs, "InitialDelayInMs").byDefault(10).unit("ms").ownerChecks().column(36),
    FC_PARAM(fSubbandLimitInHz, "SubbandLimitInHz").byDefault(1100).unit("Hz").column(36),
    FC_PARAM(fSmoothDelayIndBperSecond, "SmoothDelayIndBperSecond").byDefault(30).unit("dB/s").column(36),
    FC_PARAM(fDecayConstantIndB, "DecayConstantIndB").byDefault(-0.04).unit("dB").column(36),
    FC_PARAM(fNoiseThresholdIndB, "NoiseThresholdIndB").byDefault(-100).unit("dB").column(33),
    FC_PARAM(fNoiseIncIndBperSecond, "NoiseIncIndBperSecond").byDefault(3).unit("dB/s").column(33),
    FC_PARAM(fNoiseDecIndBperSecond, "NoiseDecIndBperSecond").byDefault(-10).unit("dB/s").column(33),
    FC_DIVDET(bDivDetResetIr, "ResetIr").byDefault(0).column(26),
    FC_DIVDET(bDivDetResetError, "ResetError").byDefault(0).column(36),
    FC_DIVDET(bDivDetCorrectCf, "CorrectCf").byDefault(0).column(36),
    FC_DIVDET(bDivDetNoiseInjection, "NoiseInjection").byDefault(0).column(45),
    FC_DIVDET(fDivDetThreshold, "Threshold").db().byDefault(5).unit("dB").column(28),
    FC_DIVDET(iDivDetResetErrorMode, "ResetErrorMode").byDefault(0).range(0, 2).ownerChecks().column(36),
    FC_DIVDET(fDivDetResetErrorOverest, "ResetErrorOverest").db().byDefault(-10).unit("dB").column(36),
    FC_DIVDET(fDivDetCfCorrectionStep, "CfCorrectionStep").db().byDefault(-0.5).unit("dB").column(36),
    FC_DIVDET(iDivDetDecorrNoiseInjSbbExtension, "DecorrNoiseInjSbbExtension").byDefault(0).column(45),
    FC_DIVDET(fDivDetStepsizeBoostIndB, "StepsizeBoost").byDefault(0).unit("dB").column(45),
    FC_DIVDET(iDivDetDecorrNoiseInjDurInMs, "DecorrNoiseInjDur").byDefault(300).unit("ms").column(45),
    TOVIX_PARAM(tCore, fCouplFacSmoothRatioErrMicIndBperSecond, "FCCouplFacSmoothRatioErrMicIndBperSecond")
        .byDefault(10)
        .unit("dB/s")
        .written("FC CouplFac SmoothRatio ErrMicIndBperSecond")
        .column(52),
    // Per loudspeaker-microphone pair, read once the pair arrays exist
    // (TovixAlgCoreSpeechenhIccCancCoreSetLengths and ...ReadPairSwitches):
    // [m][l], the key names the loudspeaker first.
    TOVIX_PARAM_MATRIX(tCore, ppfImpRespLengthInMilliSeconds, "FCImpRespLengthInMilliSecondsLsp%dToMic%d",
                       ps->iNumMics, ps->iNumLsps)
        .columnFirst()
        .byDefault(20)
        .range(0, kMaxLengthMs)
        .ownerChecks()
        .shape()
        .unit("ms")
        .written("FC ImpRespLengthInMilliSeconds Lsp%d ToMic%d"),
    TOVIX_PARAM_MATRIX(tCore, ppbActiveConvolution, "FCConvolutionActiveLsp%dToMic%d", ps->iNumMics, ps->iNumLsps)
        .columnFirst()
        .byDefault(1)
        .written("FC ConvolutionActive Lsp%d ToMic%d"),
    TOVIX_PARAM_MATRIX(tCore, ppbActiveAdaptation, "FCAdaptionActiveLsp%dToMic%d", ps->iNumMics, ps->iNumLsps)
        .columnFirst()
        .byDefault(1)
        .written("FC AdaptionActive Lsp%d ToMic%d"),
};
#undef FC_PARAM
#undef FC_DIVDET
#undef FC_SWITCH
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC canceller settings", kSettings);

// Magnitude without a square root: the result lies between |c| and about 1.42 |c|, for example 7
// for (3, -4), whose true magnitude is 5. That is enough for smoothing levels and for finding the
// strongest partition. A NaN in either part makes the result NaN, which the peak search in the
// delay estimation relies on to skip such values.
inline T_FLOAT l1(const Cx& c)
{
    return std::fabs(c.re) + std::fabs(c.im);
}

// Delay in frames as an index offset into a history of H frames.
inline int delayFrames(T_FLOAT fDelay, int H)
{
    // Adding 0.5 and truncating rounds to the nearest frame: 2.4 becomes 2 and 2.5 becomes 3.
    const T_FLOAT f = fDelay + 0.5f;
    // The negated comparison is also true for NaN, so an undefined delay gives offset 0, as does a
    // negative one.
    if (!(f >= 1.0f))
        return 0;
    // The upper limit is tested before the cast, because converting a float that does not fit an
    // int is undefined. With H = 6, a delay of 9 or of infinity gives 5, the oldest slot.
    if (!(f < static_cast<T_FLOAT>(H)))
        return H - 1;
    return static_cast<int>(f);
}

// The two noise estimator types name these fields differently, so the caller passes the addresses
// and both get identical settings. The rates are stored twice, in dB per second and as the factor
// per frame, and the two must be changed together.
void setNoiseest(const tCore* ps, T_FLOAT* pfLocEps, T_FLOAT* pfInc, T_FLOAT* pfIncFactor, T_FLOAT* pfDec,
                 T_FLOAT* pfDecFactor)
{
    // dB to amplitude: the default of -100 dB gives 10^(-5) = 0.00001 in each subband.
    TovixPalSet1DFloatToValue(pfLocEps, ps->iNumSubbands, std::pow(10.0f, ps->fNoiseThresholdIndB / 20.0f));
    *pfInc = ps->fNoiseIncIndBperSecond;
    *pfIncFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseIncIndBperSecond, ps->fSampleRate, ps->iFrameshift);
    *pfDec = ps->fNoiseDecIndBperSecond;
    *pfDecFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseDecIndBperSecond, ps->fSampleRate, ps->iFrameshift);
}

// The pair entry holding the element at pvFirst ([0][0] of an allocated
// pair array): every pair at its default, then what the file gives.
const tTovixAlgCoreParam* readPairEntry(tCore* ps, const void* pvFirst, const tTovixAlgCoreConfig* psConfig)
{
    // The entry is found by the address of the array's first element, so the array must be
    // allocated before this call. A null result means that no table entry owns the address;
    // readPairSwitches reports this as a failure, while SetLengths goes on with an empty key name
    // in its messages.
    const tTovixAlgCoreParam* p = TovixAlgCoreParamFindElement(&kSettingsTable, ps, pvFirst, nullptr, nullptr);
    if (p == nullptr)
        return nullptr;
    // The defaults go in first, so that a pair without a key in the configuration keeps a defined
    // value after the read below.
    for (int m = 0; m < ps->iNumMics; ++m)
        for (int l = 0; l < ps->iNumLsps; ++l)
            TovixAlgCoreParamSetStored(p, ps, m, l, p->dDefault);
    TovixAlgCoreParamRead(p, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    return p;
}

// Per-pair switches of one kind, 1 where the file has none.
int readPairSwitches(tCore* ps, const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreConfig* psConfig,
                     const char* pcArray, T_BOOL** tTovixAlgCoreSpeechenhIccCancCore::*pField)
{
    // pcArray and pField must name the same array: the first selects what is allocated, the second
    // is dereferenced below to find its table entry. Returns 1 when either step fails.
    if (TovixAlgCoreModuleAllocArray(psType, ps, pcArray) != 0)
        return 1;
    return readPairEntry(ps, &(ps->*pField)[0][0], psConfig) != nullptr ? 0 : 1;
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreSpeechenhIccCancCoreSettings()
{
    return &kSettingsTable;
}

// ------------------------------------------------------------------ init

void* TovixAlgCoreSpeechenhIccCancCoreCreate(const tTovixAlgCoreModuleType* psType, const char* pcName,
                                             tTovixAlgCoreMemManagement* psMemParent,
                                             tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftSize,
                                             T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
                                             T_INT iNumMics, T_INT iNumLsps)
{
    // Writing the sample rate test as a negated comparison rejects NaN as well. The minimum of 1
    // matters later on: the frameshift and the FFT size are used as divisors, and the set-up reads
    // element [0][0] of the pair arrays and entry 0 of the loudspeaker lengths without asking
    // again.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iFftSize < 1 || iNumSubbands < 1 || iNumMics < 1 || iNumLsps < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "%s: frameshift %d, sample rate %g Hz, FFT size %d, %d subbands, %d microphones and %d "
                             "loudspeakers cannot be used.",
                             pcName, iFrameshift, double(fSampleRate), iFftSize, iNumSubbands, iNumMics, iNumLsps);
        return nullptr;
    }
    // The common part is the canceller's first base: the same address.
    return TovixAlgCoreSpeechenhIccFeedbackestCreate<tCore>(psType, psMemParent, psProfilerParent, iFftSize,
                                                            iNumSubbands, fSampleRate, iFrameshift, iNumMics,
                                                            iNumLsps);
}

// Gives the settings their defaults, the common table first and then the canceller's own, so a
// field listed in both ends up with the value from psOwn. The frameshift, FFT size and sample rate
// must already be in ps, because defaults and phasor are computed from them. The pair arrays are
// not covered here; readPairEntry sets their defaults once they are allocated.
void TovixAlgCoreSpeechenhIccCancCoreSetDefaults(tCore* ps, const tTovixAlgCoreParamTable* psOwn)
{
    // This switch and the subband count have no entry in kSettings and are therefore set by hand,
    // as are the filter reset mode and its factor further down. The count of 10 survives
    // ReadSettings when the subband limit there cannot be used.
    ps->bActiveCouplingFactorsUpdate = 1;
    ps->iDelayEstNumSubbandsPerFrame = 10;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, ps->iFrameshift, ps->fSampleRate);
    TovixAlgCoreParamTableSetDefaults(psOwn, ps, ps->iFrameshift, ps->fSampleRate);
    // Phase that a frequency one bin higher gains over one frameshift, 2 pi R / N. With R = 64 and
    // N = 256 the angle is pi/2 and the phasor is (0, 1) up to rounding.
    const T_FLOAT fW = 2.0f * static_cast<T_FLOAT>(M_PI) * static_cast<T_FLOAT>(ps->iFrameshift) /
                       static_cast<T_FLOAT>(ps->iFftSize);
    ps->cDivDetPhasecorr = Cx{std::cos(fW), std::sin(fW)};
    // Phasor and step start out equal. AdvancePhasor changes the phasor and leaves the step alone,
    // so the step keeps the angle of a single frame.
    ps->cDivDetPhasecorrStep = ps->cDivDetPhasecorr;
    ps->fDivDetResetIrOverest = 1.0f;
    ps->iDivDetResetIrMode = 0;
    ps->bReset = 0;
}

// Reads both tables, corrects values that cannot be used and then derives the per-frame constants.
// The derived fields are computed here and not refreshed by a later change of the dB or ms field
// they come from. SetDefaults has to run first, as the subband count is replaced only under a
// condition.
void TovixAlgCoreSpeechenhIccCancCoreReadSettings(tCore* ps, const tTovixAlgCoreParamTable* psOwn,
                                                  const tTovixAlgCoreConfig* psConfig)
{
    const T_FLOAT fs = ps->fSampleRate;
    const T_INT R = ps->iFrameshift;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, R, fs);
    TovixAlgCoreParamTableRead(psOwn, ps, "", psConfig, R, fs);

    if (ps->bEnabledCouplingFactors && ps->bEnabledCouplingFactorsTest)
    {
        TovixAlgCoreMessage("Cannot use both standard and test module for coupling factor estimation. Disable test "
                            "method.",
                            TOVIX_MESSAGE_WARNING);
        ps->bEnabledCouplingFactorsTest = 0;
    }
    // The negated range test also catches NaN. The maximum must not be negative, because
    // limitedStep uses it as the upper end of a range that starts at 0.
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

    ps->fSmoothingConstSmMag = TovixAlgCoreMathDbPerSecondToSmoothing(ps->fTimeConstSmMagdBperSecond, fs, R);
    // Number of subbands the delay estimation visits per frame: at 16000 Hz and a limit of 1100
    // Hz, 14.5 is cut to 14. Requiring the limit to lie below the sample rate keeps the quotient
    // at 1 or more, which the division in the next statement needs.
    if (ps->fSubbandLimitInHz > 0.0f && ps->fSubbandLimitInHz < fs)
        ps->iDelayEstNumSubbandsPerFrame = static_cast<T_INT>(fs / ps->fSubbandLimitInHz);
    // The delay estimate is updated once per visited subband, so a frame's share of the dB per
    // second is split over those updates. With 30 dB/s, R = 64, 16000 Hz and 14 subbands, a frame
    // of 4 ms has 0.12 dB and an update about 0.0086 dB, which gives a smoothing constant of about
    // 0.001.
    ps->fSmoothingConstDelay =
        1.0f - std::pow(10.0f, -ps->fSmoothDelayIndBperSecond / 20.0f * static_cast<T_FLOAT>(R) /
                                   (static_cast<T_FLOAT>(ps->iDelayEstNumSubbandsPerFrame) * fs));
    // Weight per filter partition in the delay estimation: -0.04 dB gives about 0.995, so of two
    // equally strong partitions the earlier one wins.
    ps->fDecayConstant = std::pow(10.0f, ps->fDecayConstantIndB / 20.0f);
    // Divided by 10 and not by 20, so the dB value counts as a power ratio: 3 dB gives about 2,
    // and the default of 0 dB gives 1.
    ps->fDivDetStepsizeBoost = std::pow(10.0f, ps->fDivDetStepsizeBoostIndB / 10.0f);
    // Limited to the three modes that exist. Divergence limits the value again after loading it,
    // since the field is read there as a run-time setting.
    ps->iDivDetResetErrorMode =
        ps->iDivDetResetErrorMode < 0 ? 0 : (ps->iDivDetResetErrorMode > 2 ? 2 : ps->iDivDetResetErrorMode);
    // Duration in frames; Divergence loads it into the subband counters.
    ps->iDivDetDecorrNoiseInjDur = TovixAlgCoreMathMsToFrames(static_cast<T_FLOAT>(ps->iDivDetDecorrNoiseInjDurInMs), fs, R);
    ps->fSmoothingConstRatioErrMic = TovixAlgCoreMathDbPerSecondToSmoothing(ps->fCouplFacSmoothRatioErrMicIndBperSecond,
                                                                            fs, R);
}

// Converts the length of each loudspeaker-microphone pair to frames and partitions and records the
// maxima per loudspeaker and overall, then fixes the initial delay. The length arrays in ps and
// the caller's partition arrays must be allocated already. The three output pointers may be null,
// in which case that result is left out. S is the number of frames per partition and must be at
// least 1.
void TovixAlgCoreSpeechenhIccCancCoreSetLengths(tCore* ps, const char* pcName, const tTovixAlgCoreConfig* psConfig,
                                                T_INT S, T_INT** ppiPartitions, T_INT* piMaxPartitions,
                                                T_INT* piMaxPartitionsAll)
{
    const int M = ps->iNumMics, L = ps->iNumLsps;
    // At 16000 Hz and a frameshift of 64 this is 0.25 frames per ms, so dMinMs is 4 ms.
    const double dFramesPerMs = double(ps->fSampleRate) / 1000.0 / double(ps->iFrameshift);
    const double dMinMs = 1.0 / dFramesPerMs;  // below: no frame at all
    // The maxima are cleared first because the loop over the pairs only ever raises them; a value
    // left from before would otherwise survive.
    ps->iMaxImpRespLengthInFrames = 0;
    if (piMaxPartitionsAll != nullptr)
        *piMaxPartitionsAll = 0;
    for (int l = 0; l < L; ++l)
    {
        ps->piMaxImpRespLengthInFrames[l] = 0;
        if (piMaxPartitions != nullptr)
            piMaxPartitions[l] = 0;
    }
    const tTovixAlgCoreParam* psLengths = readPairEntry(ps, &ps->ppfImpRespLengthInMilliSeconds[0][0], psConfig);
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            T_FLOAT fMs = ps->ppfImpRespLengthInMilliSeconds[m][l];
            char pcKey[80] = "";
            if (psLengths != nullptr)
                TovixAlgCoreParamFormatKey(psLengths, "", m, l, pcKey, sizeof(pcKey));
            // trunc(ms fs / 1000 / R) + 1 frames: at least one frame needs
            // ms > -R 1000 / fs.
            if (!(fMs > -dMinMs) || !(fMs <= kMaxLengthMs))
            {
                // Too large a length, infinity included, becomes the maximum of 10000 ms. A
                // negative one and NaN become 0 ms, which still gives a filter of one frame.
                const T_FLOAT fUsed = fMs > 0.0f ? static_cast<T_FLOAT>(kMaxLengthMs) : 0.0f;
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "%s: %s = %g ms gives no usable filter length; using %g ms.", pcName, pcKey,
                                     double(fMs), double(fUsed));
                fMs = fUsed;
            }
            // Stored back, so that the settings show the length in use and not the rejected one.
            ps->ppfImpRespLengthInMilliSeconds[m][l] = fMs;
            // 20 ms at 0.25 frames per ms is 5, plus 1 makes 6 frames. The extra frame keeps the
            // count at 1 or more even for 0 ms.
            const int iFrames = static_cast<int>(double(fMs) * dFramesPerMs) + 1;
            // Division rounded up, so a partly filled last partition counts: 6 frames with S = 4
            // give (6 + 3) / 4 = 2 partitions.
            const int iParts = (iFrames + S - 1) / S;
            ps->ppiImpRespLengthInFrames[m][l] = iFrames;
            // The maximum is kept per loudspeaker because one history per loudspeaker serves the
            // filters of all its microphones and has to reach back as far as the longest of them.
            if (iFrames > ps->piMaxImpRespLengthInFrames[l])
                ps->piMaxImpRespLengthInFrames[l] = iFrames;
            if (iFrames > ps->iMaxImpRespLengthInFrames)
                ps->iMaxImpRespLengthInFrames = iFrames;
            if (ppiPartitions != nullptr)
                ppiPartitions[m][l] = iParts;
            if (piMaxPartitions != nullptr && iParts > piMaxPartitions[l])
                piMaxPartitions[l] = iParts;
            if (piMaxPartitionsAll != nullptr && iParts > *piMaxPartitionsAll)
                *piMaxPartitionsAll = iParts;
        }

    // Initial delay in frames (the unit of the delay estimates, whatever S
    // is), within every history.
    int iShortest = ps->piMaxImpRespLengthInFrames[0];
    // One initial delay is used for all pairs, so the shortest loudspeaker history decides what is
    // allowed.
    for (int l = 1; l < L; ++l)
        iShortest = ps->piMaxImpRespLengthInFrames[l] < iShortest ? ps->piMaxImpRespLengthInFrames[l] : iShortest;
    // Not rounded to whole frames: 10 ms at 16000 Hz and a frameshift of 64 is 2.5 frames. The
    // rounding happens in delayFrames, when a slot is looked up.
    ps->fInitialDelay = ps->fInitialDelayInMs / 1000.0f * ps->fSampleRate / static_cast<T_FLOAT>(ps->iFrameshift);
    // The 0.5 matches the rounding in delayFrames, so an accepted delay rounds to a slot that
    // exists. With a shortest history of 6 frames, 5.4 passes and 5.5 is replaced by 5. A negative
    // delay and NaN are replaced by 0.
    if (!(ps->fInitialDelay >= 0.0f) || !(ps->fInitialDelay + 0.5f < static_cast<T_FLOAT>(iShortest)))
    {
        const T_FLOAT fUsed = ps->fInitialDelay > 0.0f ? static_cast<T_FLOAT>(iShortest - 1) : 0.0f;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: FCInitialDelayInMs = %g ms lies outside the loudspeaker history (0 .. %d frames); "
                             "starting the delay estimates at %g frames.",
                             pcName, double(ps->fInitialDelayInMs), iShortest - 1, double(fUsed));
        ps->fInitialDelay = fUsed;
    }
}

// Allocates and reads the per-pair switches of the parts that are enabled. For a disabled part the
// array is not allocated here, so its pointer must not be followed without checking the enabling
// switch. Returns 1 at the first failure.
int TovixAlgCoreSpeechenhIccCancCoreReadPairSwitches(tCore* ps, const tTovixAlgCoreModuleType* psType,
                                                     const tTovixAlgCoreConfig* psConfig)
{
    if (ps->bEnabledConvolution &&
        readPairSwitches(ps, psType, psConfig, "ppbActiveConvolution", &tCore::ppbActiveConvolution) != 0)
        return 1;
    if (ps->bEnabledAdaptation &&
        readPairSwitches(ps, psType, psConfig, "ppbActiveAdaptation", &tCore::ppbActiveAdaptation) != 0)
        return 1;
    return 0;
}

// Allocates in stages that depend on each other: the length arrays, the lengths written into them,
// the pair switches, the arrays of the module type, the step size arrays and last the coupling
// factor child. The settings must have been read before, as they decide which stages run. A stage
// that fails ends the call with 1; nothing is released here, so the caller still has to free ps.
int TovixAlgCoreSpeechenhIccCancCoreAllocate(tCore* ps, const tTovixAlgCoreModuleType* psType, const char* pcName,
                                             const tTovixAlgCoreConfig* psConfig,
                                             const tTovixAlgCoreSpeechenhIccCancArrays* psArrays)
{
    for (int i = 0; i < psArrays->iNumLengthArrays; ++i)
        if (TovixAlgCoreModuleAllocArray(psType, ps, psArrays->ppcLengthArrays[i]) != 0)
            return 1;
    // psArrays holds the addresses of the partition pointers and not the pointers themselves. They
    // are followed only now, after the loop above has allocated the arrays they point to.
    TovixAlgCoreSpeechenhIccCancCoreSetLengths(
        ps, pcName, psConfig, psArrays->iSubsampling,
        psArrays->pppiPartitions != nullptr ? *psArrays->pppiPartitions : nullptr,
        psArrays->ppiMaxPartitions != nullptr ? *psArrays->ppiMaxPartitions : nullptr, psArrays->piMaxPartitionsAll);
    if (TovixAlgCoreSpeechenhIccCancCoreReadPairSwitches(ps, psType, psConfig) != 0)
        return 1;
    if (TovixAlgCoreModuleAllocArrays(psType, ps) != 0)
        return 1;
    // These arrays exist only with step size control enabled. ReadSwitches therefore keeps
    // adaptation off without it.
    if (ps->bEnabledStepsizeControl)
        for (int i = 0; i < psArrays->iNumStepArrays; ++i)
            if (TovixAlgCoreModuleAllocArray(psType, ps, psArrays->ppcStepArrays[i]) != 0)
                return 1;
    return TovixAlgCoreSpeechenhIccCancCoreInitCouplfac(ps, psConfig);
}

// Being disabled counts as success and leaves psCouplfac as it was. Code that uses the child has
// to test the pointer, as Divergence and ResetChildren do.
int TovixAlgCoreSpeechenhIccCancCoreInitCouplfac(tCore* ps, const tTovixAlgCoreConfig* psConfig)
{
    if (!ps->bEnabledCouplingFactors)
        return 0;
    ps->psCouplfac = TovixAlgCoreSpeechenhIccCouplfacInit(psConfig, ps->psMemManagement, ps->psProfiler, ps->iFftSize,
                                                          ps->iNumSubbands, ps->fSampleRate, ps->iFrameshift,
                                                          ps->iNumMics, ps->iNumLsps);
    return ps->psCouplfac == nullptr ? 1 : 0;
}

// Makes a noise estimator with iChannels channels and replaces its threshold and rates with the
// canceller's own noise settings, which must have been read by then. Null means failure. The
// result is not stored in ps here; FreeChildren releases the one held in psNoiseestLsp.
tTovixAlgCoreCommonNoiseestBasic* TovixAlgCoreSpeechenhIccCancCoreNewNoiseest(tCore* ps, T_INT iChannels)
{
    tTovixAlgCoreCommonNoiseestBasic* pb = TovixAlgCoreCommonNoiseestBasicInit(
        ps->psMemManagement, nullptr, "", 1, ps->fSampleRate, ps->iNumSubbands, ps->iFrameshift, iChannels);
    if (pb != nullptr)
        setNoiseest(ps, pb->pfLocEps, &pb->fNoiseestIncrease, &pb->fIncreaseFactor, &pb->fNoiseestDecrease,
                    &pb->fDecreaseFactor);
    return pb;
}

// The counterpart for error and microphone, one channel per microphone. It goes through the same
// setNoiseest, so both kinds of estimator rise and fall at the same rates.
tTovixAlgCoreCommonNoiseestBasicExtended* TovixAlgCoreSpeechenhIccCancCoreNewNoiseestErrMic(tCore* ps)
{
    tTovixAlgCoreCommonNoiseestBasicExtended* pe = TovixAlgCoreCommonNoiseestBasicExtendedInit(
        ps->psMemManagement, 1, 1, ps->fSampleRate, ps->iNumSubbands, ps->iFrameshift, ps->iNumMics);
    if (pe != nullptr)
        setNoiseest(ps, pe->pfLocEps, &pe->fIncreasedBPerSecond, &pe->fIncreaseFactor, &pe->fDecreasedBPerSecond,
                    &pe->fDecreaseFactor);
    return pe;
}

// Releases the child objects and continues after a failure, so that one child that cannot be freed
// does not keep the others allocated. The pointers are cleared afterwards, which makes a second
// call do nothing and return 0.
int TovixAlgCoreSpeechenhIccCancCoreFreeChildren(tCore* ps)
{
    int iResult = 0;
    // Keeps the first nonzero result: results 0, 3, 5 in this order return 3.
    auto keep = [&iResult](int r) { iResult = iResult != 0 ? iResult : r; };
    if (ps->psNoiseestLsp != nullptr)
        keep(TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseestLsp));
    if (ps->psNoiseestErrMic != nullptr)
        keep(TovixAlgCoreCommonNoiseestBasicExtendedFree(ps->psNoiseestErrMic));
    if (ps->psCouplfac != nullptr)
        keep(TovixAlgCoreSpeechenhIccCouplfacFree(ps->psCouplfac));
    ps->psNoiseestLsp = nullptr;
    ps->psNoiseestErrMic = nullptr;
    ps->psCouplfac = nullptr;
    return iResult;
}

// Takes the canceller apart from the outside in: the caller's own parts, the common children, then
// the object itself. The object has to go last because the first two steps still read pointers
// stored in it. All three steps run whatever the earlier ones return, and the first nonzero result
// in that order is passed on. A null ps counts as already freed.
int TovixAlgCoreSpeechenhIccCancCoreFree(const tTovixAlgCoreModuleType* psType, tCore* ps, int (*pfFreeOwn)(tCore*))
{
    if (ps == nullptr)
        return 0;
    const int iOwn = pfFreeOwn != nullptr ? pfFreeOwn(ps) : 0;
    const int iCommon = TovixAlgCoreSpeechenhIccCancCoreFreeChildren(ps);
    const int iResult = TovixAlgCoreModuleDestroy(psType, ps);
    return iOwn != 0 ? iOwn : (iCommon != 0 ? iCommon : iResult);
}

// ----------------------------------------------------------------- reset

void TovixAlgCoreSpeechenhIccCancCoreRequestReset(tCore* ps)
{
    // Only raises the flag; the clearing itself is done by the functions below. With release
    // order, a thread that reads the flag with acquire order and finds it set also sees what the
    // requesting thread wrote before.
    __atomic_store_n(&ps->bReset, static_cast<T_BOOL>(1), __ATOMIC_RELEASE);
}

// Returns histories, filters, delays and norms to their starting state. ppppcHistories holds n
// sets of histories, each indexed by loudspeaker, slot and subband. The lengths and the initial
// delay must come from SetLengths, since they bound the loops here.
void TovixAlgCoreSpeechenhIccCancCoreClearHistories(tCore* ps, Cx*** const* ppppcHistories, int n,
                                                    T_INT** ppiPartitions)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    for (int l = 0; l < L; ++l)
    {
        const int H = ps->piMaxImpRespLengthInFrames[l];
        for (int h = 0; h < H; ++h)
            for (int i = 0; i < n; ++i)
                TovixPalSet1DComplexToTinyNoise(ppppcHistories[i][l][h], K);
        // The write index restarts with the history. DelayedSlot counts back from it, and it must
        // stay within 0 .. H - 1.
        ps->piSignalMatrixTimeFrameIndex[l] = 0;
    }
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            for (int p = 0; p < ppiPartitions[m][l]; ++p)
                for (int k = 0; k < K; ++k)
                    ps->ppppcEstimatedFrequencyResponse[m][l][p][k] = Cx{1e-15f, 1e-15f};
            // The start value is capped at the last slot of this loudspeaker's history. SetLengths
            // accepts 5.4 frames for a history of 6, for example, and the estimate then starts at
            // 5.
            const T_FLOAT fLast = static_cast<T_FLOAT>(ps->piMaxImpRespLengthInFrames[l] - 1);
            ps->ppfEstimatedDelayOfLspOutSignal[m][l] = ps->fInitialDelay < fLast ? ps->fInitialDelay : fLast;
        }
    TovixPalSet3DFloatToZero(ps->pppfSignalNorm, M, L, K);
}

// Clears the estimates that are carried from frame to frame, apart from the histories and filters,
// which ClearHistories handles. A full reset needs both functions and the children's reset as
// well.
void TovixAlgCoreSpeechenhIccCancCoreClearEstimates(tCore* ps)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    TovixPalSet2DComplexToTinyNoise(ps->ppcCompensatedUncorr, M, K);
    TovixPalSet3DFloatToZero(ps->pppfCouplingFactors, M, L, K);
    TovixPalSet3DFloatToZero(ps->pppfSmoothedDelayedLspOut, M, L, K);
    TovixPalSet2DFloatToZero(ps->ppfUndistortedErrorSignal, M, K);
    // The ratio of error to microphone starts at 1, meaning that the error is as strong as the
    // microphone signal and nothing has been removed yet. Divergence reacts to ratios above its
    // threshold, so with a threshold above 1 a fresh start does not count as diverged.
    TovixPalSet2DFloatToValue(ps->ppfRatioErrToMic, M, K, 1.0f);
    TovixPalSet2DFloatToValue(ps->ppfRatioErrToMicSmoothed, M, K, 1.0f);
    TovixPalSet1DComplexToTinyNoise(ps->pcNlmsSubbandFactor, K);
    TovixPalSet1DFloatToZero(ps->pfNormInverse, K);
    // With the counters at 0, Divergence clears the injection flags in its next call unless it
    // finds a new divergence.
    for (int k = 0; k < K; ++k)
        ps->piDecorrNoiseInjCounter[k] = 0;
}

// Resets the child objects that exist. Both noise estimators are reset even if the first one
// fails, and the first one's error takes precedence. An error among them returns before the
// coupling factors are reset.
int TovixAlgCoreSpeechenhIccCancCoreResetChildren(tCore* ps)
{
    int r = 0;
    if (ps->bEnabledNoiseest)
    {
        const int a = ps->psNoiseestErrMic != nullptr ? TovixAlgCoreCommonNoiseestBasicExtendedReset(ps->psNoiseestErrMic)
                                                      : 0;
        const int b = ps->psNoiseestLsp != nullptr ? TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseestLsp) : 0;
        r = a != 0 ? a : b;
        if (r != 0)
            return r;
    }
    if (ps->bEnabledCouplingFactors && ps->psCouplfac != nullptr)
        r = TovixAlgCoreSpeechenhIccCouplfacReset(ps->psCouplfac);
    return r;
}

// ------------------------------------------------------------ processing

tTovixAlgCoreSpeechenhIccCancSwitches TovixAlgCoreSpeechenhIccCancCoreReadSwitches(const tCore* ps)
{
    // Gathers the switches once, so that a caller using this copy for a whole frame is not
    // affected by a setting that changes halfway through. The bEnabled fields decide what was
    // allocated and are read directly; the bActive fields are run-time settings and go through
    // TovixAlgCoreFieldLoad.
    tTovixAlgCoreSpeechenhIccCancSwitches w;
    w.bConvolution = ps->bEnabledConvolution && TovixAlgCoreFieldLoad(&ps->bActiveConvolution);
    // Needs step size control in addition to its own switches, because Allocate provides the step
    // size arrays only in that case.
    w.bAdaptation = ps->bEnabledAdaptation && TovixAlgCoreFieldLoad(&ps->bActiveAdaptation) &&
                    ps->bEnabledStepsizeControl;
    w.bNoiseest = ps->bEnabledNoiseest && TovixAlgCoreFieldLoad(&ps->bActiveNoiseest);
    w.bDelay = ps->bEnabledDelayEstimation && TovixAlgCoreFieldLoad(&ps->bActiveDelayEstimation);
    w.bCoupling = ps->bEnabledStepsizeControl && TovixAlgCoreFieldLoad(&ps->bActiveCouplingFactors) &&
                  TovixAlgCoreFieldLoad(&ps->bActiveCouplingFactorsUpdate);
    w.bStepsize = ps->bEnabledStepsizeControl && ps->bEnabledStepsizeComp && ps->bEnabledNoiseest &&
                  TovixAlgCoreFieldLoad(&ps->bActiveStepsizeControl) && TovixAlgCoreFieldLoad(&ps->bActiveStepsizeComp);
    w.bFixed = TovixAlgCoreFieldLoad(&ps->bActiveFixedStepSize) != 0;
    w.bDivergence = TovixAlgCoreFieldLoad(&ps->bActiveDivergenceDetection) != 0;
    w.bSubtraction = TovixAlgCoreFieldLoad(&ps->bActiveFeedbackSubtraction) != 0;
    return w;
}

// Slot of the loudspeaker history that lies the estimated delay behind the newest one. With H = 6,
// write index 2 and a delay of 4 frames, 2 - 4 = -2 wraps to slot 4. A single addition of H is
// enough, because delayFrames returns at most H - 1 and the write index is not negative.
int TovixAlgCoreSpeechenhIccCancCoreDelayedSlot(const tCore* ps, int m, int l)
{
    const int H = ps->piMaxImpRespLengthInFrames[l];
    const int d = ps->piSignalMatrixTimeFrameIndex[l] - delayFrames(ps->ppfEstimatedDelayOfLspOutSignal[m][l], H);
    return d < 0 ? d + H : d;
}

// Looks for subbands in which the error exceeds the microphone signal by more than the threshold
// and applies the repairs that are switched on: marking subbands for noise injection, replacing
// filter values, correcting the error together with its estimates, and scaling coupling factors.
// The repairs are independent of each other and may be combined. It reads ppfRatioErrToMic, so
// that ratio has to be up to date before the call. ppcError2 and psEu may be null.
void TovixAlgCoreSpeechenhIccCancCoreDivergence(tCore* ps, Cx** ppcMic, T_BOOL* pbFlags, T_INT** ppiPartitions,
                                                Cx** ppcError, Cx** ppcError2,
                                                tTovixAlgCoreCommonNoiseestBasic* psEu)
{
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    // The settings are loaded once, ahead of the loops, so that all subbands of one call are
    // treated with the same values.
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
    // The second error signal is corrected only if its spectrum and its noise estimator are both
    // given, since one without the other would leave the two out of step.
    const bool bSecond = ppcError2 != nullptr && psEu != nullptr;
    for (int k = 0; k < K; ++k)
    {
        // The flag outlives the divergence by the duration in the counter. For the subband that
        // triggered with a duration of 3, the next three calls count down 2, 1, 0 and leave the
        // flag set, and the fourth clears it unless a new divergence has restarted the counter.
        if (ps->piDecorrNoiseInjCounter[k] >= 1)
            --ps->piDecorrNoiseInjCounter[k];
        else
            pbFlags[k] = 0;
        for (int m = 0; m < M; ++m)
        {
            // Written as a negated comparison so that a NaN ratio is passed over and triggers no
            // repair.
            if (!(ps->ppfRatioErrToMic[m][k] > fThr))
                continue;
            // The extension x widens the injection to the neighbours on both sides, cut off at the
            // band edges: k = 1 and x = 2 mark subbands 0 to 3. With x = 0 only the subband itself
            // is marked, and a negative x turns the injection off.
            if (bInject && x >= 0)
                for (int j = k - x; j <= k + x; ++j)
                    if (j >= 0 && j < K)
                    {
                        pbFlags[j] = 1;
                        ps->piDecorrNoiseInjCounter[j] = iDur;
                    }
            // Replaces this subband's value in each partition of the microphone's filters. Mode 0
            // clears it, mode 1 copies the lower neighbour and mode 2 copies the neighbour turned
            // by the phasor; with another mode the value is just scaled. Subbands are visited
            // upwards, so a neighbour repaired in this call is already in its new state. With 10,
            // 11 and 12 diverged in mode 1 and a factor of 1, all three end up with the value of
            // subband 9.
            if (bResetIr)
                for (int l = 0; l < L; ++l)
                {
                    Cx** ppcW = ps->ppppcEstimatedFrequencyResponse[m][l];
                    for (int p = 0; p < ppiPartitions[m][l]; ++p)
                    {
                        Cx& c = ppcW[p][k];
                        // Subband 0 has no lower neighbour: always zero.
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
                            // Complex product a * cPhase, which turns the neighbour's value by the
                            // phasor's angle. The magnitude stays the same as far as the phasor
                            // has magnitude 1, which AdvancePhasor looks after.
                            c = Cx{a.re * cPhase.re - a.im * cPhase.im, a.re * cPhase.im + a.im * cPhase.re};
                        }
                        c.re *= fIrOver;
                        c.im *= fIrOver;
                    }
                }
            // The error and the levels tracked for it change together. If only the error were
            // replaced, the noise estimate and the smoothed magnitude would carry the diverged
            // level into the following frames.
            if (bResetErr)
            {
                Cx& e = ppcError[m][k];
                // Mode 1 keeps the error and lowers or raises it by the factor o, so the noise
                // estimate and the smoothed magnitude are scaled by the same factor.
                if (iErrMode == 1)
                {
                    e.re *= o;
                    e.im *= o;
                    psEm->ppfNoiseEstMag[m][k] *= o;
                    psEm->ppfSmoothedMag1[m][k] *= o;
                    if (bSecond)
                    {
                        ppcError2[m][k].re *= o;
                        ppcError2[m][k].im *= o;
                        psEu->ppfNoiseEstMag[m][k] *= o;
                        psEu->ppfSmoothedMag[m][k] *= o;
                    }
                }
                else if (iErrMode == 2)
                {
                    // Mode 2 drops the error and takes the scaled microphone spectrum in its
                    // place, so a signal is still passed on.
                    e = Cx{o * ppcMic[m][k].re, o * ppcMic[m][k].im};
                    // The level that goes with the replacement: ppfSmoothedMag2 scaled by the same
                    // factor as the microphone spectrum. Noise estimate and smoothed magnitude
                    // both restart from this one value.
                    const T_FLOAT v = o * psEm->ppfSmoothedMag2[m][k];
                    psEm->ppfNoiseEstMag[m][k] = v;
                    psEm->ppfSmoothedMag1[m][k] = v;
                    if (bSecond)
                    {
                        ppcError2[m][k] = e;
                        psEu->ppfNoiseEstMag[m][k] = v;
                        psEu->ppfSmoothedMag[m][k] = v;
                    }
                }
                else
                {
                    // Mode 0 mutes the subband for this frame, and the tracked levels restart from
                    // 0 to match.
                    e = Cx{0.0f, 0.0f};
                    psEm->ppfNoiseEstMag[m][k] = 0.0f;
                    psEm->ppfSmoothedMag1[m][k] = 0.0f;
                    if (bSecond)
                    {
                        ppcError2[m][k] = Cx{0.0f, 0.0f};
                        psEu->ppfNoiseEstMag[m][k] = 0.0f;
                        psEu->ppfSmoothedMag[m][k] = 0.0f;
                    }
                }
            }
            // Scales the coupling factors from all loudspeakers to this microphone. The factor
            // applies again in each call in which the ratio is still too high, so the effect adds
            // up: two calls with a factor of 0.9 leave 0.81.
            if (bCorrectCf)
                for (int l = 0; l < L; ++l)
                    ps->psCouplfac->pppfCouplingFactorsLspMic[m][l][k] *= fCfStep;
        }
    }
}

// Turns the phasor by one frame's angle through a complex multiplication, which avoids a sine and
// a cosine per frame. With a step of (0, 1) the phasor goes from (0, 1) to (-1, 0) and then to (0,
// -1). Divergence uses the current value in filter reset mode 2, so how often this is called sets
// the angle applied there.
void TovixAlgCoreSpeechenhIccCancCoreAdvancePhasor(tCore* ps)
{
    Cx& c = ps->cDivDetPhasecorr;
    const Cx st = ps->cDivDetPhasecorrStep;
    c = Cx{c.re * st.re - c.im * st.im, c.re * st.im + c.im * st.re};
    const T_FLOAT fMag = std::sqrt(c.re * c.re + c.im * c.im);
    // Rounding makes the magnitude drift slowly over many multiplications. It is brought back to 1
    // once it is more than 5 percent off; dividing both parts by the same number leaves the angle
    // as it is.
    if (fMag > 1.05f || fMag < 0.95f)
    {
        c.re /= fMag;
        c.im /= fMag;
    }
}

// ----------------------------------------------- operations on plain arrays

namespace
{

// The process-wide uniform generator (random.h): x <- a x + c modulo 2^32,
// one value (float(x) 2^-31 - 1) scale per step.
const uint32_t kLcgMultiplier = 2147001325u;
const uint32_t kLcgIncrement = 715136305u;
// Sixteen lanes are two AVX2 registers of eight. The AVX2 fill loads the jump tables as exactly
// two registers, so this number cannot be changed without changing that function.
const int kNoiseLanes = 16;

// The jump of j + 1 steps for every lane j (x <- A[j] x + C[j]), and of
// kNoiseLanes steps.
struct tNoiseJumps
{
    uint32_t A[kNoiseLanes], C[kNoiseLanes];
    // The jump of a whole block equals the jump of the last lane, A[15] and C[15], because lane j
    // is j + 1 steps ahead.
    uint32_t uBlockA, uBlockC;
};

// Builds the jumps by applying the generator step to the previous jump: a (A x + C) + c = (a A) x
// + (a C + c). Lane 0 gets the multiplier and the increment themselves, which is one step. The
// products are meant to overflow: unsigned 32-bit arithmetic wraps, and this is the generator's
// modulo 2^32.
constexpr tNoiseJumps noiseJumps()
{
    tNoiseJumps s{};
    uint32_t a = 1u, c = 0u;
    for (int j = 0; j < kNoiseLanes; ++j)
    {
        a = kLcgMultiplier * a;
        c = kLcgMultiplier * c + kLcgIncrement;
        s.A[j] = a;
        s.C[j] = c;
    }
    s.uBlockA = a;
    s.uBlockC = c;
    return s;
}
// Evaluated at compile time, so the fill loops read a constant table and need no initialisation.
constexpr tNoiseJumps kNoiseJumps = noiseJumps();

// n values of tiny noise from the generator state x; the state after them.
// The plain loop below; the AVX2 one keeps its sixteen lanes' states in two
// registers.
#define TOVIX_ICC_TINY_NOISE_FILL                                                                 \
    uint32_t fill(T_FLOAT* __restrict pf, int n, uint32_t x)                                     \
    {                                                                                            \
        const T_FLOAT fTwoPowM31 = 4.6566128730773926e-10f;                                      \
        const T_FLOAT fScale = 1e-10f;                                                           \
        int i = 0;                                                                               \
        for (; i + kNoiseLanes <= n; i += kNoiseLanes)                                           \
        {                                                                                        \
            for (int j = 0; j < kNoiseLanes; ++j)                                                \
            {                                                                                    \
                const uint32_t u = kNoiseJumps.A[j] * x + kNoiseJumps.C[j];                      \
                pf[i + j] = (static_cast<T_FLOAT>(u) * fTwoPowM31 - 1.0f) * fScale;              \
            }                                                                                    \
            x = kNoiseJumps.uBlockA * x + kNoiseJumps.uBlockC;                                   \
        }                                                                                        \
        for (; i < n; ++i)                                                                       \
        {                                                                                        \
            x = kLcgMultiplier * x + kLcgIncrement;                                              \
            pf[i] = (static_cast<T_FLOAT>(x) * fTwoPowM31 - 1.0f) * fScale;                      \
        }                                                                                        \
        return x;                                                                                \
    }

namespace noise_plain
{
// All lanes of a block are computed from the state at its start, so no value waits for the one
// before it. A state of 0 gives -1e-10, a state of 2^31 gives 0, and the largest states round to
// +1e-10. The loop for the remaining values takes single steps and continues the same sequence.
TOVIX_ICC_TINY_NOISE_FILL
}  // namespace noise_plain

#undef TOVIX_ICC_TINY_NOISE_FILL

#if defined(__GNUC__) && defined(__x86_64__)
#define TOVIX_ICC_NOISE_X86 1
namespace noise_avx2
{

// Lane j of a block holds the state j + 1 steps on; every lane jumps by
// kNoiseLanes steps per block (x <- uBlockA x + uBlockC, modulo 2^32 in
// each lane), so the values come out in the generator's order.  An unsigned
// state becomes a float as float(x >> 16) * 65536 + float(x & 0xFFFF): both
// terms exact, the sum rounded once, the same value as the scalar
// conversion.  Then * 2^-31 (exact) - 1 and * 1e-10, each rounded as the
// plain loop rounds them (no fused operations: the same bits).
__attribute__((target("avx2"))) inline __m256 tinyNoiseOf(__m256i vState)
{
    // The conversion instruction reads signed integers, so a state of 2^31 or more would turn
    // negative. After the split both halves are below 65536 and convert correctly. The state
    // 0x80000001 gives 32768 * 65536 + 1, which rounds to 2147483648, and the result is 0.
    const __m256 vHigh = _mm256_cvtepi32_ps(_mm256_srli_epi32(vState, 16));
    const __m256 vLow = _mm256_cvtepi32_ps(_mm256_and_si256(vState, _mm256_set1_epi32(0xFFFF)));
    const __m256 vValue = _mm256_add_ps(_mm256_mul_ps(vHigh, _mm256_set1_ps(65536.0f)), vLow);
    const __m256 vCentred =
        _mm256_sub_ps(_mm256_mul_ps(vValue, _mm256_set1_ps(4.6566128730773926e-10f)), _mm256_set1_ps(1.0f));
    return _mm256_mul_ps(vCentred, _mm256_set1_ps(1e-10f));
}

__attribute__((target("avx2"))) uint32_t fill(T_FLOAT* __restrict pf, int n, uint32_t x)
{
    int i = 0;
    if (n >= kNoiseLanes)
    {
        const __m256i* pvA = reinterpret_cast<const __m256i*>(kNoiseJumps.A);
        const __m256i* pvC = reinterpret_cast<const __m256i*>(kNoiseJumps.C);
        const __m256i vX = _mm256_set1_epi32(static_cast<int>(x));
        // States of the first block, 1 to 16 steps after x: v0 holds lanes 0 to 7 and v1 lanes 8
        // to 15. From here on the registers advance by whole blocks.
        __m256i v0 = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_loadu_si256(pvA), vX), _mm256_loadu_si256(pvC));
        __m256i v1 =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_loadu_si256(pvA + 1), vX), _mm256_loadu_si256(pvC + 1));
        const __m256i vBlockA = _mm256_set1_epi32(static_cast<int>(kNoiseJumps.uBlockA));
        const __m256i vBlockC = _mm256_set1_epi32(static_cast<int>(kNoiseJumps.uBlockC));
        for (; i + kNoiseLanes <= n; i += kNoiseLanes)
        {
            _mm256_storeu_ps(pf + i, tinyNoiseOf(v0));
            _mm256_storeu_ps(pf + i + 8, tinyNoiseOf(v1));
            v0 = _mm256_add_epi32(_mm256_mullo_epi32(v0, vBlockA), vBlockC);
            v1 = _mm256_add_epi32(_mm256_mullo_epi32(v1, vBlockA), vBlockC);
            // The scalar state advances with the registers, so that the remaining values and the
            // returned state follow on without a gap. For n = 20, one block writes 16 values, x
            // moves 16 steps and the plain loop adds the last 4.
            x = kNoiseJumps.uBlockA * x + kNoiseJumps.uBlockC;
        }
    }
    // The last values (fewer than a block) one step at a time.
    return noise_plain::fill(pf + i, n - i, x);
}

}  // namespace noise_avx2
#endif

}  // namespace

// Fills rows of K complex values with tiny noise, treating each row as 2 K floats with real and
// imaginary parts alternating; this needs Cx to be exactly those two floats. The rows draw from
// one continuous sequence, row 1 starting where row 0 stopped. The shared generator state is
// fetched once at the start and written back once at the end, so later draws continue after the
// last value used here.
void TovixAlgCoreSpeechenhIccCancTinyNoise(Cx** ppcRows, T_INT iRows, T_INT K)
{
    uint32_t x = TovixPalGetRandomUniformState();
#if defined(TOVIX_ICC_NOISE_X86)
    const bool bAvx2 = TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2;
#endif
    for (int r = 0; r < iRows; ++r)
    {
        T_FLOAT* pf = &ppcRows[r][0].re;
#if defined(TOVIX_ICC_NOISE_X86)
        if (bAvx2)
        {
            x = noise_avx2::fill(pf, 2 * K, x);
            continue;
        }
#endif
        x = noise_plain::fill(pf, 2 * K, x);
    }
    TovixPalSetRandomUniformState(x);
}

namespace
{

// The smoothing loop, compiled once per instruction set below (sums,
// differences and products, no fused operations: the same bits on each).
#define TOVIX_ICC_SMOOTH_MAGNITUDE                                                                       \
    void smooth(const Cx* __restrict pcSource, T_FLOAT* __restrict pfState, T_FLOAT fA, int K)           \
    {                                                                                                    \
        for (int k = 0; k < K; ++k)                                                                      \
            pfState[k] += fA * (l1(pcSource[k]) + 1e-15f - pfState[k]);                                  \
    }

namespace smooth_plain
{
// First-order smoothing towards the magnitude: with fA = 0.1, a state of 1 and a silent input, the
// next state is about 0.9. The added 1e-15 makes the state settle slightly above 0 for silence.
TOVIX_ICC_SMOOTH_MAGNITUDE
}  // namespace smooth_plain

#if defined(TOVIX_ICC_NOISE_X86)
TOVIX_PAL_TARGET_BEGIN("avx2")
namespace smooth_avx2
{
// The same loop body compiled for AVX2, so a change to the formula reaches both versions at once.
TOVIX_ICC_SMOOTH_MAGNITUDE
}  // namespace smooth_avx2
TOVIX_PAL_TARGET_END
#endif
#undef TOVIX_ICC_SMOOTH_MAGNITUDE

}  // namespace

// Updates pfState in place for K subbands; the caller keeps it between frames. Source and state
// must not overlap, since the loops declare them __restrict.
void TovixAlgCoreSpeechenhIccCancSmoothMagnitude(const Cx* pcSource, T_FLOAT* pfState, T_FLOAT fA, T_INT K)
{
#if defined(TOVIX_ICC_NOISE_X86)
    if (TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2)
    {
        smooth_avx2::smooth(pcSource, pfState, fA, K);
        return;
    }
#endif
    smooth_plain::smooth(pcSource, pfState, fA, K);
}

// Tracks the delay of each pair by looking for the strongest filter partition, a few subbands per
// call to limit the work. The subbands are taken in turn, starting after the one stored in
// piSubbandIndex: with K = 5, index 3 and n = 3 these are 4, 0 and 1, and 1 is stored. Since the
// strongest partition marks where the main echo path sets in, its frame offset S * p serves as the
// measured delay, and the estimate moves towards it by fSmoothing per subband.
void TovixAlgCoreSpeechenhIccCancDelayEstimationSubsampled(T_FLOAT** ppfDelays, Cx**** ppppcFilters,
                                                           T_INT** ppiPartitions, T_INT* piSubbandIndex, T_INT n,
                                                           T_FLOAT fDecay, T_FLOAT fSmoothing, T_INT M, T_INT L,
                                                           T_INT K, T_INT S)
{
    // Starts as the stored index, so that the index stays as it is when there are no pairs to go
    // through.
    int b = *piSubbandIndex;
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
        {
            // Back to the stored index for each pair, so that all pairs look at the same subbands
            // and the index moves on by n per call, not by n per pair.
            b = *piSubbandIndex;
            T_FLOAT d = ppfDelays[m][l];
            const int P = ppiPartitions[m][l];
            for (int i = 0; i < n; ++i)
            {
                b = (b + 1) % K;
                // Starting below 0 lets an all-zero filter still choose partition 0, which draws
                // the estimate towards delay 0. The strict comparison further down keeps the
                // earlier partition on a tie.
                T_FLOAT fWeight = 1.0f, fBest = -1.0f;
                int iIndex = -1;
                for (int p = 0; p < P; ++p)
                {
                    // The weight shrinks with each partition, so a later peak must be clearly
                    // stronger to win. With a decay of 0.5 and magnitudes 1 and 1.5, the weighted
                    // values are 0.5 and 0.375, and partition 0 is chosen.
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

// The case of one frame per partition: with S = 1 the partition index is itself the delay in
// frames.
void TovixAlgCoreSpeechenhIccCancDelayEstimation(T_FLOAT** ppfDelays, Cx**** ppppcFilters, T_INT** ppiPartitions,
                                                 T_INT* piSubbandIndex, T_INT n, T_FLOAT fDecay, T_FLOAT fSmoothing,
                                                 T_INT M, T_INT L, T_INT K)
{
    TovixAlgCoreSpeechenhIccCancDelayEstimationSubsampled(ppfDelays, ppppcFilters, ppiPartitions, piSubbandIndex, n,
                                                          fDecay, fSmoothing, M, L, K, 1);
}

namespace
{

// mu = (u / e)^2 limited to [0, fMax].
inline T_FLOAT limitedStep(T_FLOAT u, T_FLOAT e, T_FLOAT fMax)
{
    // Squaring removes the sign: u = 1 and e = 2 give 0.25, as does u = -1. An error of 0 with u
    // above 0 gives infinity, which the upper limit turns into fMax.
    const T_FLOAT q = u / e;
    const T_FLOAT mu = q * q;
    // NaN (0/0) stops the adaptation.
    return !(mu >= 0.0f) ? 0.0f : (mu > fMax ? fMax : mu);
}

// One microphone's step sizes: U = sum over the loudspeakers in order of
// s c, mu = (U / e)^2 limited to [0, fMax]; pfU starts at 0.  Compiled once
// per instruction set below (products, sums in the same order, a division
// and comparisons, no fused operations: the same bits on each).
#define TOVIX_ICC_STEPSIZE_ROW                                                                           \
    void stepsizeRow(T_FLOAT* __restrict pfMu, const T_FLOAT* __restrict pfErr, T_FLOAT* __restrict pfU,     \
                     T_FLOAT* const* ppfLsp, T_FLOAT* const* ppfC, int L, int K, T_FLOAT fMax)          \
    {                                                                                                    \
        for (int l = 0; l < L; ++l)                                                                      \
        {                                                                                                \
            const T_FLOAT* __restrict pfS = ppfLsp[l];                                                   \
            const T_FLOAT* __restrict pfC = ppfC[l];                                                     \
            for (int k = 0; k < K; ++k)                                                                  \
                pfU[k] += pfS[k] * pfC[k];                                                               \
        }                                                                                                \
        for (int k = 0; k < K; ++k)                                                                      \
            pfMu[k] = limitedStep(pfU[k], pfErr[k], fMax);                                               \
    }

namespace stepsize_plain
{
TOVIX_ICC_STEPSIZE_ROW
}  // namespace stepsize_plain

#if defined(TOVIX_ICC_NOISE_X86)
TOVIX_PAL_TARGET_BEGIN("avx2")
namespace stepsize_avx2
{
TOVIX_ICC_STEPSIZE_ROW
}  // namespace stepsize_avx2
TOVIX_PAL_TARGET_END
#endif
#undef TOVIX_ICC_STEPSIZE_ROW

}  // namespace

// Computes one step size per microphone and subband from the loudspeaker magnitudes, the coupling
// factors and the error magnitude. The sum U is the feedback level expected at the microphone:
// when the error is mostly feedback, U / e is near 1 and adaptation is fast; when other sound
// dominates, the step becomes small. U stays in ppfU after the call.
void TovixAlgCoreSpeechenhIccCancStepsizeLimited(T_FLOAT** ppfMu, T_FLOAT** ppfErr, T_FLOAT*** pppfLsp,
                                                 T_FLOAT** ppfU, T_FLOAT*** pppfC, T_INT M, T_INT L, T_INT K,
                                                 T_BOOL bFixed, T_FLOAT fFixed, T_FLOAT fMax)
{
    // Cleared before the branch for two reasons: stepsizeRow only adds to U, and a fixed step size
    // leaves U at 0 and not at the values of an earlier frame.
    TovixPalSet2DFloatToZero(ppfU, M, K);
    if (bFixed)
    {
        // The fixed value is used as given and is not limited to fMax.
        TovixPalSet2DFloatToValue(ppfMu, M, K, fFixed);
        return;
    }
    // The version is chosen once per call and then used for all microphones.
    auto pfRow = &stepsize_plain::stepsizeRow;
#if defined(TOVIX_ICC_NOISE_X86)
    if (TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2)
        pfRow = &stepsize_avx2::stepsizeRow;
#endif
    for (int m = 0; m < M; ++m)
        pfRow(ppfMu[m], ppfErr[m], ppfU[m], pppfLsp[m], pppfC[m], L, K, fMax);
}

namespace
{

// One microphone's step sizes of both components, subbands k0 .. K - 1:
// each sum over the loudspeakers in order, as stepsizeRow.
void stepsizePairRow(T_FLOAT* __restrict pfMu1, T_FLOAT* __restrict pfMu2, const T_FLOAT* __restrict pfErr,
                     T_FLOAT* __restrict pfU, T_FLOAT* const* ppfLsp1, T_FLOAT* const* ppfLsp2,
                     T_FLOAT* const* ppfC, int L, int K, T_FLOAT fMax, int k0)
{
    for (int k = k0; k < K; ++k)
    {
        // Both components share the coupling factor and the error and differ in the loudspeaker
        // magnitude, so their sums are formed side by side and c is read once.
        T_FLOAT u1 = 0.0f, u2 = 0.0f;
        for (int l = 0; l < L; ++l)
        {
            const T_FLOAT c = ppfC[l][k];
            u1 += ppfLsp1[l][k] * c;
            u2 += ppfLsp2[l][k] * c;
        }
        // Only the second component's sum is handed back; the first one's is dropped after its
        // step size.
        pfU[k] = u2;
        pfMu1[k] = limitedStep(u1, pfErr[k], fMax);
        pfMu2[k] = limitedStep(u2, pfErr[k], fMax);
    }
}

#if defined(TOVIX_ICC_NOISE_X86)
// The vector form of limitedStep. For a NaN both ordered comparisons are false: the blend keeps
// the NaN and the final mask turns it into 0, as the scalar version does. Infinity compares
// greater than vMax and is replaced by it.
__attribute__((target("avx2"))) inline __m256 limitedStepAvx2(__m256 u, __m256 e, __m256 vMax)
{
    const __m256 q = _mm256_div_ps(u, e);
    const __m256 mu = _mm256_mul_ps(q, q);
    const __m256 vLimited = _mm256_blendv_ps(mu, vMax, _mm256_cmp_ps(mu, vMax, _CMP_GT_OQ));
    return _mm256_and_ps(vLimited, _mm256_cmp_ps(mu, _mm256_setzero_ps(), _CMP_GE_OQ));
}

// stepsizePairRow eight subbands at a time, the sums in registers.
__attribute__((target("avx2"))) void stepsizePairRowAvx2(T_FLOAT* __restrict pfMu1, T_FLOAT* __restrict pfMu2,
                                                         const T_FLOAT* __restrict pfErr, T_FLOAT* __restrict pfU,
                                                         T_FLOAT* const* ppfLsp1, T_FLOAT* const* ppfLsp2,
                                                         T_FLOAT* const* ppfC, int L, int K, T_FLOAT fMax)
{
    const __m256 vMax = _mm256_set1_ps(fMax);
    int k = 0;
    for (; k + 8 <= K; k += 8)
    {
        __m256 u1 = _mm256_setzero_ps(), u2 = _mm256_setzero_ps();
        for (int l = 0; l < L; ++l)
        {
            const __m256 c = _mm256_loadu_ps(ppfC[l] + k);
            u1 = _mm256_add_ps(u1, _mm256_mul_ps(_mm256_loadu_ps(ppfLsp1[l] + k), c));
            u2 = _mm256_add_ps(u2, _mm256_mul_ps(_mm256_loadu_ps(ppfLsp2[l] + k), c));
        }
        const __m256 e = _mm256_loadu_ps(pfErr + k);
        _mm256_storeu_ps(pfU + k, u2);
        _mm256_storeu_ps(pfMu1 + k, limitedStepAvx2(u1, e, vMax));
        _mm256_storeu_ps(pfMu2 + k, limitedStepAvx2(u2, e, vMax));
    }
    // The subbands that do not fill a block of eight go through the scalar row: for K = 20 the
    // loop covers 0 to 15 and this call 16 to 19.
    stepsizePairRow(pfMu1, pfMu2, pfErr, pfU, ppfLsp1, ppfLsp2, ppfC, L, K, fMax, k);
}
#endif

// stepsizePairRow over all subbands, with the signature of the AVX2 version.
void stepsizePairRowPlain(T_FLOAT* __restrict pfMu1, T_FLOAT* __restrict pfMu2, const T_FLOAT* __restrict pfErr,
                          T_FLOAT* __restrict pfU, T_FLOAT* const* ppfLsp1, T_FLOAT* const* ppfLsp2,
                          T_FLOAT* const* ppfC, int L, int K, T_FLOAT fMax)
{
    stepsizePairRow(pfMu1, pfMu2, pfErr, pfU, ppfLsp1, ppfLsp2, ppfC, L, K, fMax, 0);
}

}  // namespace

// Step sizes of two components in one pass over the data, with the rules of StepsizeLimited. The
// error and the coupling factors are common to both; ppfU receives the sum of the second
// component.
void TovixAlgCoreSpeechenhIccCancStepsizeLimitedPair(T_FLOAT** ppfMu1, T_FLOAT** ppfMu2, T_FLOAT** ppfErr,
                                                     T_FLOAT*** pppfLsp1, T_FLOAT*** pppfLsp2, T_FLOAT** ppfU,
                                                     T_FLOAT*** pppfC, T_INT M, T_INT L, T_INT K, T_BOOL bFixed,
                                                     T_FLOAT fFixed, T_FLOAT fMax)
{
    // U has to be cleared only here, because the row functions assign it and do not add to it.
    if (bFixed)
    {
        TovixPalSet2DFloatToZero(ppfU, M, K);
        TovixPalSet2DFloatToValue(ppfMu1, M, K, fFixed);
        TovixPalSet2DFloatToValue(ppfMu2, M, K, fFixed);
        return;
    }
    auto pfRow = &stepsizePairRowPlain;
#if defined(TOVIX_ICC_NOISE_X86)
    if (TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2)
        pfRow = &stepsizePairRowAvx2;
#endif
    for (int m = 0; m < M; ++m)
        pfRow(ppfMu1[m], ppfMu2[m], ppfErr[m], ppfU[m], pppfLsp1[m], pppfLsp2[m], pppfC[m], L, K, fMax);
}

void TovixAlgCoreSpeechenhIccCancStepsize(T_FLOAT** ppfMu, T_FLOAT** ppfErr, T_FLOAT*** pppfLsp, T_FLOAT** ppfU,
                                          T_FLOAT*** pppfC, T_INT M, T_INT L, T_INT K, T_BOOL bFixed, T_FLOAT fFixed)
{
    TovixAlgCoreSpeechenhIccCancStepsizeLimited(ppfMu, ppfErr, pppfLsp, ppfU, pppfC, M, L, K, bFixed, fFixed, 1.0f);
}

// One step size per loudspeaker-microphone path, without a sum over the loudspeakers. A magnitude
// of 2, a coupling factor of 0.5 and an error of 4 give 0.25 squared, 0.0625. With two equally
// strong loudspeakers each path gets a quarter of the step that StepsizeLimited derives from their
// sum, as long as no limit applies.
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
                // The same limits as limitedStep: NaN becomes 0 and stops the adaptation of this
                // value.
                pppfMu[m][l][k] = !(mu >= 0.0f) ? 0.0f : (mu > fMax ? fMax : mu);
            }
}

// Normalised LMS update in which each path has its own norm and step size: partition p of a filter
// gains history * conj(e) * mu / norm, with the history slot p * S frames back. pcWork and pfWork
// are scratch rows of K values that each path overwrites. Filters whose switch is off stay as they
// are; a null ppbActive updates all of them.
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
                // Regularisation adds the squared noise level, scaled by the number of partitions
                // and the overestimation, to the norm. A noise level of 0.01 with 4 partitions and
                // a factor of 2 adds 0.08 squared, 0.0064. This slows the adaptation where the
                // loudspeaker signal is close to the noise and hardly matters where it is strong.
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
                // Below 1e-5 there is too little loudspeaker signal to learn from, and the
                // division would magnify the error. The weighting becomes 0 and the filter keeps
                // its value.
                const T_FLOAT inv = r < 1e-5f ? 0.0f : 1.0f / (r + 1e-15f);
                pfWork[k] = inv;
                const T_FLOAT f = inv * pfMu[k];
                // The minus sign forms the conjugate of the error, which the update rule needs.
                // The product with the history is left to the loop over the partitions, so this
                // row is computed once per path.
                pcWork[k] = Cx{f * pcE[k].re, -f * pcE[k].im};
            }
            // Partition 0 belongs to the newest slot and later ones go back S slots at a time,
            // wrapping around the ring. With write index 1, S = 2 and H = 6 the slots are 1, 5 and
            // 3. The wrap is a loop because a step may be longer than the whole history; it needs
            // H to be at least 1 to come to an end.
            int h = piWriteIndex[l];
            for (int p = 0; p < P; ++p, h -= S)
            {
                while (h < 0)
                    h += H;
                TovixPalMultAcc1DComplexWith1DComplex(pppcHistory[l][h], pcWork, ppppcFilters[m][l][p], K);
            }
        }
}

namespace
{

// w[k] += x1[k] g1[k], then w[k] += x2[k] g2[k], for k from k0 on (the
// weightings' parts g1.re, g1.im, g2.re, g2.im taken from pcRep): each
// product (x.re g.re - x.im g.im, x.im g.re + x.re g.im) rounded before it
// is added, as the vector layer's complex products.
void pairRowPlain(Cx* __restrict w, const Cx* __restrict x1, const Cx* __restrict x2, const Cx* __restrict pcRep,
                  int k0, int K)
{
    for (int k = k0; k < K; ++k)
    {
        // pcRep is laid out as four rows of K values: real and imaginary part of g1, then of g2.
        // Each entry holds its number twice, as the vector loops want it, so reading .re is enough
        // here.
        const Cx a = x1[k], b = x2[k];
        const Cx c = {pcRep[k].re, pcRep[K + k].re}, d = {pcRep[2 * K + k].re, pcRep[3 * K + k].re};
        Cx v = w[k];
        // The first product is added before the second is. Both vector versions keep this order;
        // another one would round differently and break the agreement bit for bit.
        v.re = v.re + (a.re * c.re - a.im * c.im);
        v.im = v.im + (a.im * c.re + a.re * c.im);
        v.re = v.re + (b.re * d.re - b.im * d.im);
        v.im = v.im + (b.im * d.re + b.re * d.im);
        w[k] = v;
    }
}

#if defined(TOVIX_ICC_NOISE_X86)
// Four values per register.  With the weighting's real part repeated (r)
// and its imaginary part repeated (i), x r = (x.re g.re, x.im g.re) and
// swap(x) i = (x.im g.im, x.re g.im); addsub gives the product with the
// plain loop's roundings (no fused operations).
__attribute__((target("avx2"))) inline __m256 pairProduct(const Cx* x, const Cx* r, const Cx* i)
{
    const __m256 v = _mm256_loadu_ps(&x->re);
    // addsub subtracts in the even positions and adds in the odd ones. For x = (1, 2) and g = (3,
    // 4), x r = (3, 6) and swap(x) i = (8, 4), which gives (-5, 10), the complex product.
    return _mm256_addsub_ps(_mm256_mul_ps(v, _mm256_loadu_ps(&r->re)),
                            _mm256_mul_ps(_mm256_permute_ps(v, _MM_SHUFFLE(2, 3, 0, 1)), _mm256_loadu_ps(&i->re)));
}

// Updates the four values from k on. K is not a limit here but the distance between the rows of
// pcRep, so the caller has to make sure that k + 4 <= K.
__attribute__((target("avx2"))) inline void pairBlock(Cx* w, const Cx* x1, const Cx* x2, const Cx* pcRep, int K,
                                                      int k)
{
    const __m256 v = _mm256_add_ps(_mm256_loadu_ps(&w[k].re), pairProduct(x1 + k, pcRep + k, pcRep + K + k));
    _mm256_storeu_ps(&w[k].re, _mm256_add_ps(v, pairProduct(x2 + k, pcRep + 2 * K + k, pcRep + 3 * K + k)));
}

// Works in steps of eight, then four, then single values: K = 13 takes one double block, one block
// and one value in the plain loop.
__attribute__((target("avx2"))) void pairRowAvx2(Cx* w, const Cx* x1, const Cx* x2, const Cx* pcRep, int K)
{
    int k = 0;
    for (; k + 8 <= K; k += 8)
    {
        pairBlock(w, x1, x2, pcRep, K, k);
        pairBlock(w, x1, x2, pcRep, K, k + 4);
    }
    for (; k + 4 <= K; k += 4)
        pairBlock(w, x1, x2, pcRep, K, k);
    pairRowPlain(w, x1, x2, pcRep, k, K);
}

// pairRowAvx2 for four microphones' filters on the same history slot: the
// slot's values and their swapped copies are loaded once for the four (each
// filter value still gets its own products, in the same order).
__attribute__((target("avx2"))) inline void pairQuadBlock(Cx* w, const Cx* pcRep, int K, int k, __m256 a, __m256 aSwap,
                                                          __m256 b, __m256 bSwap)
{
    // The same products as pairProduct, with the loads of the history and its swapped copy moved
    // out to the caller.
    const __m256 p1 = _mm256_addsub_ps(_mm256_mul_ps(a, _mm256_loadu_ps(&pcRep[k].re)),
                                       _mm256_mul_ps(aSwap, _mm256_loadu_ps(&pcRep[K + k].re)));
    const __m256 p2 = _mm256_addsub_ps(_mm256_mul_ps(b, _mm256_loadu_ps(&pcRep[2 * K + k].re)),
                                       _mm256_mul_ps(bSwap, _mm256_loadu_ps(&pcRep[3 * K + k].re)));
    _mm256_storeu_ps(&w[k].re, _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(&w[k].re), p1), p2));
}

// Takes four different filters with the weightings of their four microphones; one pair of history
// rows serves them all. Each filter gets the same result as from pairRowAvx2, so the way rows are
// grouped does not show in the output.
__attribute__((target("avx2"))) void pairQuadAvx2(Cx* const* ppcW, const Cx* x1, const Cx* x2,
                                                  const Cx* const* ppcRep, int K)
{
    Cx* const w0 = ppcW[0];
    Cx* const w1 = ppcW[1];
    Cx* const w2 = ppcW[2];
    Cx* const w3 = ppcW[3];
    const Cx* const r0 = ppcRep[0];
    const Cx* const r1 = ppcRep[1];
    const Cx* const r2 = ppcRep[2];
    const Cx* const r3 = ppcRep[3];
    int k = 0;
    for (; k + 4 <= K; k += 4)
    {
        const __m256 a = _mm256_loadu_ps(&x1[k].re);
        const __m256 b = _mm256_loadu_ps(&x2[k].re);
        const __m256 aSwap = _mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1));
        const __m256 bSwap = _mm256_permute_ps(b, _MM_SHUFFLE(2, 3, 0, 1));
        pairQuadBlock(w0, r0, K, k, a, aSwap, b, bSwap);
        pairQuadBlock(w1, r1, K, k, a, aSwap, b, bSwap);
        pairQuadBlock(w2, r2, K, k, a, aSwap, b, bSwap);
        pairQuadBlock(w3, r3, K, k, a, aSwap, b, bSwap);
    }
    // Up to three values are left when K is not a multiple of four, and each filter finishes them
    // in the plain loop.
    for (int j = 0; j < 4; ++j)
        pairRowPlain(ppcW[j], x1, x2, ppcRep[j], k, K);
}
#endif

// The two weightings of microphone m over one sum of the norms, subbands
// k0 .. K - 1: Q = the norms summed over the loudspeakers in order,
// 1 / (Q + 1e-15) (0 below 1e-5, NaN kept), times each step size, times
// conj(e).
void pairWeightings(T_FLOAT*** pppfNorms, const Cx* __restrict pcE, const T_FLOAT* __restrict pfMu1,
                    const T_FLOAT* __restrict pfMu2, int m, int L, int K, Cx* __restrict pcG1, Cx* __restrict pcG2,
                    T_FLOAT* __restrict pfQ, Cx* __restrict pcRep, int k0)
{
    // The norms are added up over the loudspeakers first, so all filters of a microphone share one
    // normalisation. With norms 2 and 2, a step size of 0.5 and e = (8, -4), the inverse is 0.25,
    // the factor 0.125 and the weighting (1, 0.5).
    for (int k = k0; k < K; ++k)
        pfQ[k] = 0.0f;
    for (int l = 0; l < L; ++l)
    {
        const T_FLOAT* __restrict pfNorm = pppfNorms[m][l];
        for (int k = k0; k < K; ++k)
            pfQ[k] += pfNorm[k];
    }
    for (int k = k0; k < K; ++k)
    {
        const T_FLOAT q = pfQ[k];
        const T_FLOAT inv = q < 1e-5f ? 0.0f : 1.0f / (q + 1e-15f);
        const T_FLOAT f1 = pfMu1[k] * inv;
        const T_FLOAT f2 = pfMu2[k] * inv;
        const Cx g1 = {pcE[k].re * f1, -pcE[k].im * f1};
        const Cx g2 = {pcE[k].re * f2, -pcE[k].im * f2};
        // pfQ changes its meaning here: until now it held the sum of the norms, and from here on
        // the second component's step size divided by that sum, which the caller finds there
        // afterwards. The sum was copied to q beforehand for this reason.
        pfQ[k] = f2;
        pcG1[k] = g1;
        pcG2[k] = g2;
        pcRep[k] = Cx{g1.re, g1.re};
        pcRep[K + k] = Cx{g1.im, g1.im};
        pcRep[2 * K + k] = Cx{g2.re, g2.re};
        pcRep[3 * K + k] = Cx{g2.im, g2.im};
    }
}

#if defined(TOVIX_ICC_NOISE_X86)
// pairWeightings eight subbands at a time (a division, comparisons,
// products and sign flips: the plain loop's bits); the rest through it.
__attribute__((target("avx2"))) void pairWeightingsAvx2(T_FLOAT*** pppfNorms, const Cx* __restrict pcE,
                                                        const T_FLOAT* __restrict pfMu1,
                                                        const T_FLOAT* __restrict pfMu2, int m, int L, int K,
                                                        Cx* __restrict pcG1, Cx* __restrict pcG2,
                                                        T_FLOAT* __restrict pfQ, Cx* __restrict pcRep)
{
    // INT32_MIN has just the sign bit set. The mask covers the odd positions, the imaginary parts,
    // so the xor further down negates them and forms the conjugate.
    const __m256 vSignIm = _mm256_castsi256_ps(_mm256_set_epi32(INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 0));
    // These indices repeat each of the eight factors for the real and the imaginary part of its
    // subband: 0, 0, 1, 1, 2, 2, 3, 3 for the lower half and 4 to 7 likewise for the upper.
    const __m256i vLow = _mm256_set_epi32(3, 3, 2, 2, 1, 1, 0, 0);
    const __m256i vHigh = _mm256_set_epi32(7, 7, 6, 6, 5, 5, 4, 4);
    int k = 0;
    for (; k + 8 <= K; k += 8)
    {
        __m256 q = _mm256_setzero_ps();
        for (int l = 0; l < L; ++l)
            q = _mm256_add_ps(q, _mm256_loadu_ps(pppfNorms[m][l] + k));
        const __m256 r = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_add_ps(q, _mm256_set1_ps(1e-15f)));
        // The division is done for all eight subbands, and results with a sum below 1e-5 are then
        // masked to 0. A NaN fails the ordered comparison and passes through, as in the plain
        // loop.
        const __m256 inv = _mm256_andnot_ps(_mm256_cmp_ps(q, _mm256_set1_ps(1e-5f), _CMP_LT_OQ), r);
        const __m256 f1 = _mm256_mul_ps(_mm256_loadu_ps(pfMu1 + k), inv);
        const __m256 f2 = _mm256_mul_ps(_mm256_loadu_ps(pfMu2 + k), inv);
        _mm256_storeu_ps(pfQ + k, f2);
        for (int half = 0; half < 2; ++half)
        {
            const int j = k + 4 * half;
            const __m256i vIdx = half == 0 ? vLow : vHigh;
            const __m256 e = _mm256_loadu_ps(&pcE[j].re);
            const __m256 g1 = _mm256_xor_ps(_mm256_mul_ps(e, _mm256_permutevar8x32_ps(f1, vIdx)), vSignIm);
            const __m256 g2 = _mm256_xor_ps(_mm256_mul_ps(e, _mm256_permutevar8x32_ps(f2, vIdx)), vSignIm);
            _mm256_storeu_ps(&pcG1[j].re, g1);
            _mm256_storeu_ps(&pcG2[j].re, g2);
            // moveldup repeats the real parts and movehdup the imaginary parts, which gives the
            // doubled rows that pairProduct and pairQuadBlock load.
            _mm256_storeu_ps(&pcRep[j].re, _mm256_moveldup_ps(g1));
            _mm256_storeu_ps(&pcRep[K + j].re, _mm256_movehdup_ps(g1));
            _mm256_storeu_ps(&pcRep[2 * K + j].re, _mm256_moveldup_ps(g2));
            _mm256_storeu_ps(&pcRep[3 * K + j].re, _mm256_movehdup_ps(g2));
        }
    }
    if (k < K)
        pairWeightings(pppfNorms, pcE, pfMu1, pfMu2, m, L, K, pcG1, pcG2, pfQ, pcRep, k);
}
#endif

}  // namespace

// Updates each filter with two history signals in one pass: w += x1 g1 + x2 g2, where g1 and g2
// come from the two step size arrays and share error and norm. pcRepeated needs room for 4 M K
// values, one set of four rows per microphone, because all weightings are kept until the filters
// are walked. After the call pcWork2 holds the first weighting of the last microphone, pcWork the
// second and pfWork the second normalised step.
void TovixAlgCoreSpeechenhIccCancNlmsUpdatePair(Cx*** pppcHistory, Cx*** pppcHistory2, Cx**** ppppcFilters,
                                                Cx** ppcError, T_FLOAT** ppfStepSizes, T_FLOAT** ppfStepSizes2,
                                                T_INT L, T_INT M, T_INT K, T_FLOAT*** pppfNorms,
                                                T_INT** ppiPartitions, const T_INT* piWriteIndex,
                                                const T_INT* piHistoryLengths, Cx* pcWork, Cx* pcWork2,
                                                T_FLOAT* pfWork, Cx* pcRepeated, T_BOOL** ppbActive)
{
#if defined(TOVIX_ICC_NOISE_X86)
    const bool bAvx2 = TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2;
#endif
    // Every microphone's weightings first (the work rows end with the last
    // one's), then the filters loudspeaker by loudspeaker and partition by
    // partition: the two history rows of a slot are read from memory once
    // and serve every microphone's filter from the first-level cache.  The
    // filter values are independent of each other, so the order of the
    // walk leaves every bit as it was.
    for (int m = 0; m < M; ++m)
    {
        // The cast comes before the multiplication by K, so the offset is computed in size_t and
        // cannot overflow an int when there are many microphones and subbands.
        Cx* pcRep = pcRepeated + static_cast<size_t>(4 * m) * K;
#if defined(TOVIX_ICC_NOISE_X86)
        if (bAvx2)
        {
            pairWeightingsAvx2(pppfNorms, ppcError[m], ppfStepSizes[m], ppfStepSizes2[m], m, L, K, pcWork2, pcWork,
                               pfWork, pcRep);
            continue;
        }
#endif
        pairWeightings(pppfNorms, ppcError[m], ppfStepSizes[m], ppfStepSizes2[m], m, L, K, pcWork2, pcWork, pfWork,
                       pcRep, 0);
    }
    // Microphones in groups, each pair's switch read once per frame.
    enum { kGroup = 16 };
    // Fixed arrays on the stack, so no memory is allocated during processing. More than kGroup
    // microphones are handled in several rounds: 20 give a group of 16 and one of 4.
    int piParts[kGroup];
    Cx* ppcRows[kGroup];
    const Cx* ppcReps[kGroup];
    for (int l = 0; l < L; ++l)
    {
        const int H = piHistoryLengths[l];
        // Without a history there is nothing to adapt from, and the wrap loop below would not end
        // with H = 0.
        if (H < 1)
            continue;
        for (int m0 = 0; m0 < M; m0 += kGroup)
        {
            const int n = M - m0 < kGroup ? M - m0 : kGroup;
            int iMost = 0;
            for (int j = 0; j < n; ++j)
            {
                const int m = m0 + j;
                // Limited to 0 .. H: a filter with more partitions than the history has slots
                // would come round to the same slot a second time.
                const int P = ppiPartitions[m][l] < 0 ? 0 : (ppiPartitions[m][l] > H ? H : ppiPartitions[m][l]);
                // A pair that is switched off counts as having no partitions, so it drops out of
                // the loop below without a test of its own. The switch is read here once, and a
                // change during the frame cannot leave a filter partly updated.
                piParts[j] = ppbActive != nullptr && !TovixAlgCoreFieldLoad(&ppbActive[m][l]) ? 0 : P;
                iMost = piParts[j] > iMost ? piParts[j] : iMost;
            }
            int h = piWriteIndex[l];
            // Goes as far back as the longest filter of the group needs, one slot per partition.
            for (int p = 0; p < iMost; ++p, --h)
            {
                while (h < 0)
                    h += H;
                const Cx* pcX1 = pppcHistory[l][h];
                const Cx* pcX2 = pppcHistory2[l][h];
                // The filters of this slot, four at a time where the vector
                // loop runs.
                int iRows = 0;
                for (int j = 0; j < n; ++j)
                {
                    // Shorter filters drop out as p grows. The remaining ones are packed together
                    // in ppcRows and ppcReps, so groups of four can still form when microphones in
                    // between are missing.
                    if (p >= piParts[j])
                        continue;
                    const int m = m0 + j;
                    ppcRows[iRows] = ppppcFilters[m][l][p];
                    ppcReps[iRows] = pcRepeated + static_cast<size_t>(4 * m) * K;
                    ++iRows;
                }
                int r = 0;
#if defined(TOVIX_ICC_NOISE_X86)
                if (bAvx2)
                {
                    // Six rows, for example, are handled as one group of four and two single rows.
                    for (; r + 4 <= iRows; r += 4)
                        pairQuadAvx2(ppcRows + r, pcX1, pcX2, ppcReps + r, K);
                    for (; r < iRows; ++r)
                        pairRowAvx2(ppcRows[r], pcX1, pcX2, ppcReps[r], K);
                }
#endif
                // After the AVX2 branch r has already reached iRows, so this loop does work only
                // when that branch did not run.
                for (; r < iRows; ++r)
                    pairRowPlain(ppcRows[r], pcX1, pcX2, ppcReps[r], 0, K);
            }
        }
    }
}
