/*
 * Measures each channel of a time-domain frame: peaks, mean, magnitude, crest factor, clipping,
 * noise level and voice activity, and condenses them into a per-channel availability flag. Init
 * reads the settings, switches off measures whose inputs are missing and allocates only the
 * history that the remaining ones need. Process then works channel by channel in a fixed order,
 * because later measures read what earlier ones have just written to the caller's results record.
 * Peaks and clipping use rings of time blocks whose position is shared by the channels, so it
 * advances once after the channel loop. The record must outlive the analysis, since Reset and Free
 * write through it too.
 */
#include "core/speechenh/icc/sigana.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigana tSa;

// The %p becomes "Mic" or "Ref", so one table serves both kinds of input, as in
// "EnabledPreprocSignalAnaMicMean". The key strings must match the configuration files letter for
// letter, including the spelling "Costant".
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSa, bEnabledMean, "EnabledPreprocSignalAna%pMean").byDefault(1).shape().written("Enabled PreprocSignalAna %p Mean").column(47),
    TOVIX_PARAM(tSa, bEnabledMinMax, "EnabledPreprocSignalAna%pMinMax").byDefault(1).shape().written("Enabled PreprocSignalAna %p MinMax").column(47),
    TOVIX_PARAM(tSa, bEnabledMagnitudeEst, "EnabledPreprocSignalAna%pMagnitudeEst").byDefault(1).shape().written("Enabled PreprocSignalAna %p MagnitudeEst").column(47),
    TOVIX_PARAM(tSa, bEnabledCrestFac, "EnabledPreprocSignalAna%pCrestFac").byDefault(1).shape().written("Enabled PreprocSignalAna %p CrestFac").column(47),
    TOVIX_PARAM(tSa, bEnabledClipping, "EnabledPreprocSignalAna%pClipping").byDefault(1).shape().written("Enabled PreprocSignalAna %p Clipping").column(47),
    TOVIX_PARAM(tSa, bEnabledNoiseEst, "EnabledPreprocSignalAna%pNoiseEst").byDefault(1).shape().written("Enabled PreprocSignalAna %p NoiseEst").column(47),
    TOVIX_PARAM(tSa, bEnabledVAD, "EnabledPreprocSignalAna%pVAD").byDefault(1).shape().written("Enabled PreprocSignalAna %p VAD").column(47),
    TOVIX_PARAM(tSa, bEnabledDiagnosis, "EnabledPreprocSignalAna%pDiagnosis").byDefault(1).shape().written("Enabled PreprocSignalAna %p Diagnosis").column(47),
    TOVIX_PARAM(tSa, bActiveMean, "ActivePreprocSignalAna%pMean").byDefault(1).written("Active PreprocSignalAna %p Mean"),
    TOVIX_PARAM(tSa, bActiveMinMax, "ActivePreprocSignalAna%pMinMax").byDefault(1).written("Active PreprocSignalAna %p MinMax"),
    TOVIX_PARAM(tSa, bActiveMagnitudeEst, "ActivePreprocSignalAna%pMagnitudeEst").byDefault(1).written("Active PreprocSignalAna %p MagnitudeEst"),
    TOVIX_PARAM(tSa, bActiveCrestFac, "ActivePreprocSignalAna%pCrestFac").byDefault(1).written("Active PreprocSignalAna %p CrestFac"),
    TOVIX_PARAM(tSa, bActiveClipping, "ActivePreprocSignalAna%pClipping").byDefault(1).written("Active PreprocSignalAna %p Clipping"),
    TOVIX_PARAM(tSa, bActiveNoiseEst, "ActivePreprocSignalAna%pNoiseEst").byDefault(1).written("Active PreprocSignalAna %p NoiseEst"),
    TOVIX_PARAM(tSa, bActiveVAD, "ActivePreprocSignalAna%pVAD").byDefault(1).written("Active PreprocSignalAna %p VAD"),
    TOVIX_PARAM(tSa, bActiveDiagnosis, "ActivePreprocSignalAna%pDiagnosis").byDefault(1).written("Active PreprocSignalAna %p Diagnosis"),
    TOVIX_PARAM(tSa, fSmoothingTimeConstantMean, "SignalAna%pSmoothingTimeCostantMean").byDefault(10).unit("dB/s").written("SignalAna %p SmoothingTimeCostant Mean"),
    TOVIX_PARAM(tSa, fMeanLimit, "SignalAna%pMeanLimit").byDefault(0.01).written("SignalAna %p Mean Limit").column(55),
    TOVIX_PARAM(tSa, fMinMaxResolutionTime, "SignalAna%pMinAndMaxTrackingResolutionTime").byDefault(0.1).unit("s").ownerChecks().written("SignalAna %p MinAndMaxTrackingResolutionTime"),
    TOVIX_PARAM(tSa, fMinMaxTrackingTime, "SignalAna%pMinAndMaxTrackingTime").byDefault(4).unit("s").ownerChecks().written("SignalAna %p MinAndMaxTrackingTime").column(54),
    TOVIX_PARAM(tSa, fShortTermMagTimeconst, "SignalAna%pShortTermMagTimeconst").byDefault(25).unit("dB/s").written("SignalAna %p ShortTermMagTimeconst"),
    TOVIX_PARAM(tSa, fLongTermMagTimeconst, "SignalAna%pLongTermMagTimeconst").byDefault(10).unit("dB/s").written("SignalAna %p LongTermMagTimeconst").column(44),
    TOVIX_PARAM(tSa, fClippingLimit, "SignalAna%pClippingLimit").byDefault(0.5).written("SignalAna %p ClippingLimit").column(54),
    TOVIX_PARAM(tSa, iClippingAllowedMistakes, "SignalAna%pClippingAllowedMistakesInTime").byDefault(10).written("SignalAna %p Clipping AllowedMistakesInTime").column(54),
    TOVIX_PARAM(tSa, fClippingResolutionTime, "SignalAna%pClippingTrackingResolutionTime").byDefault(0.1).unit("s").ownerChecks().written("SignalAna %p Clipping TrackingResolutionTime"),
    TOVIX_PARAM(tSa, fClippingTrackingTime, "SignalAna%pClippingTrackingTime").byDefault(4).unit("s").ownerChecks().written("SignalAna %p Clipping TrackingTime").column(54),
    TOVIX_PARAM(tSa, fNoiseEstIncrease, "SignalAna%pNoiseEstIncrease").byDefault(1.5).unit("dB/s").written("SignalAna %p NoiseEstIncrease"),
    TOVIX_PARAM(tSa, fNoiseEstDecrease, "SignalAna%pNoiseEstDecrease").byDefault(10).unit("dB/s").written("SignalAna %p NoiseEstDecrease"),
    TOVIX_PARAM(tSa, fVadDistance, "SignalAna%pVadDistance").byDefault(2).unit("dB").written("SignalAna %p VadDistance"),
    TOVIX_PARAM(tSa, fSmoothingTimeConstantCrestfactor, "SignalAna%pSmoothingTimeCostantCrestfactor").byDefault(10).unit("dB/s").written("SignalAna %p SmoothingTimeCostant Crestfactor"),
    TOVIX_PARAM(tSa, fShortTermMagMinLim, "SignalAna%pShortTermMagMinLim").byDefault(-100).unit("dB").written("SignalAna %p ShortTermMag MinLim").column(55),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ICC signal analysis", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Used as the channel dimension both when allocating and when freeing, so the sizes agree, also
// for an analysis with zero channels.
#define SA_C TovixAlgCoreAtLeastOne(ps->iNumChannels)

// All of these are requested by name in Init, and only for measures that stay enabled. A null
// pointer therefore tells Reset and Process that the measure has no history.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tSa, ppfPeakMaxInResolutionTime, SA_C, TovixAlgCoreAtLeastOne(ps->iMinMaxNumBlocks)),
    TOVIX_MODULE_ARRAY_MANAGED(tSa, ppfPeakMinInResolutionTime, SA_C, TovixAlgCoreAtLeastOne(ps->iMinMaxNumBlocks)),
    TOVIX_MODULE_ARRAY_MANAGED(tSa, ppfSigOptForPlot, SA_C, TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY_MANAGED(tSa, pfNoiseEst, SA_C),
    TOVIX_MODULE_ARRAY_MANAGED(tSa, ppiClippingInResolutionTime, SA_C,
                               TovixAlgCoreAtLeastOne(ps->iClippingNumBlocks)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSa, "Sigana", "Signal analysis", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Memory of a smoothed value decays by fDbPerSecond per second.
T_FLOAT smoothingFactor(T_FLOAT fDbPerSecond, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    // Returns the weight of the new value. For 10 dB/s, a shift of 128 and 16000 Hz the exponent
    // is -0.004, so the old value keeps 0.9908 and the new one gets about 0.0092. Over the 125
    // frames of one second the old share falls to 0.316, which is -10 dB. A setting of 0 gives
    // weight 0 and freezes the value.
    return 1.0f - std::pow(10.0f, -fDbPerSecond * float(iFrameshift) / (20.0f * fSampleRate));
}

void warnIf(bool bCondition, const char* pcWho, const char* pcText)
{
    if (bCondition)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s %s", pcWho, pcText);
}

// The thirteen result arrays live in the analysis's context; the record
// only points at them.
int allocResults(tSa* ps)
{
    tTovixAlgCoreSpeechenhIccSiganaResults* r = ps->psResults;
    const int n = SA_C;
    tTovixAlgCoreMemManagement* m = ps->psMemManagement;
    // Error codes are gathered with OR, so the result is zero only if each request succeeded. A
    // failure does not stop the later requests; the caller releases whatever was obtained.
    int e = 0;
    e |= TovixAlgCoreMemmanAlloc1D(&r->pfMean, n, sizeof(T_FLOAT), "pfMean", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pfMaxMag, n, sizeof(T_FLOAT), "pfMaxMag", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pfVad, n, sizeof(T_FLOAT), "pfVad", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pfPeakMin, n, sizeof(T_FLOAT), "pfPeakMin", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pfPeakMax, n, sizeof(T_FLOAT), "pfPeakMax", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pfClippingDet, n, sizeof(T_FLOAT), "pfClippingDet", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pfCrestFac, n, sizeof(T_FLOAT), "pfCrestFac", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pfCrestfactorIfVad, n, sizeof(T_FLOAT), "pfCrestfactorIfVad", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pfShortTermMag, n, sizeof(T_FLOAT), "pfShortTermMag", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pfLongTermMag, n, sizeof(T_FLOAT), "pfLongTermMag", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pbMean, n, sizeof(T_BOOL), "pbMean", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pbClipping, n, sizeof(T_BOOL), "pbClipping", m);
    e |= TovixAlgCoreMemmanAlloc1D(&r->pbChannelAvailable, n, sizeof(T_BOOL), "pbChannelAvailable", m);
    return e;
}

// Releases in reverse order of allocation, with the same count and element sizes. It needs both
// the record and the module's memory management, so it must run before either goes away.
void freeResults(tSa* ps)
{
    tTovixAlgCoreSpeechenhIccSiganaResults* r = ps->psResults;
    if (r == nullptr)
        return;
    const int n = SA_C;
    tTovixAlgCoreMemManagement* m = ps->psMemManagement;
    TovixAlgCoreMemmanFree1D(&r->pbChannelAvailable, n, sizeof(T_BOOL), m);
    TovixAlgCoreMemmanFree1D(&r->pbClipping, n, sizeof(T_BOOL), m);
    TovixAlgCoreMemmanFree1D(&r->pbMean, n, sizeof(T_BOOL), m);
    TovixAlgCoreMemmanFree1D(&r->pfLongTermMag, n, sizeof(T_FLOAT), m);
    TovixAlgCoreMemmanFree1D(&r->pfShortTermMag, n, sizeof(T_FLOAT), m);
    TovixAlgCoreMemmanFree1D(&r->pfCrestfactorIfVad, n, sizeof(T_FLOAT), m);
    TovixAlgCoreMemmanFree1D(&r->pfCrestFac, n, sizeof(T_FLOAT), m);
    TovixAlgCoreMemmanFree1D(&r->pfClippingDet, n, sizeof(T_FLOAT), m);
    TovixAlgCoreMemmanFree1D(&r->pfPeakMax, n, sizeof(T_FLOAT), m);
    TovixAlgCoreMemmanFree1D(&r->pfPeakMin, n, sizeof(T_FLOAT), m);
    TovixAlgCoreMemmanFree1D(&r->pfVad, n, sizeof(T_FLOAT), m);
    TovixAlgCoreMemmanFree1D(&r->pfMaxMag, n, sizeof(T_FLOAT), m);
    TovixAlgCoreMemmanFree1D(&r->pfMean, n, sizeof(T_FLOAT), m);
}

// The enable flag is fixed after Init and tells whether the memory exists; the active flag can
// change during operation. Testing the enable flag first means that activating a disabled measure
// cannot reach unallocated history.
bool on(T_BOOL bEnabled, const T_BOOL* pbActive)
{
    return bEnabled && TovixAlgCoreFieldLoad(pbActive);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSiganaGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSigana* TovixAlgCoreSpeechenhIccSiganaInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreSpeechenhIccSiganaResults* psResults, const char* pcKey,
    const char* pcLongName, T_INT iNumChannels, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iKind)
{
    TovixAlgCoreMessage("Initialization of the ICC signal analysis module...", TOVIX_MESSAGE_DEBUG);
    // The sample rate test is written as a negation so that NaN is rejected as well. Zero channels
    // are accepted and give an instance that measures nothing.
    if (iNumChannels < 0 || iFrameshift < 1 || !(fSampleRate > 0.0f) || psResults == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "ICC signal analysis: %d channels at frame shift %d and %g Hz cannot be analysed.",
                             iNumChannels, iFrameshift, double(fSampleRate));
        return nullptr;
    }
    tSa* ps = TovixAlgCoreModuleCreate<tSa>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    (void)pcLongName;
    ps->iNumChannels = iNumChannels;
    ps->iKind = iKind;
    ps->psResults = psResults;
    // Kept as a reciprocal so that the frame averages need a multiplication instead of a division.
    ps->fInvFrameshift = 1.0f / float(iFrameshift);
    // This one completes the parameter keys, while the longer word below appears only in warnings.
    // Any kind other than 0 counts as a reference.
    const char* pcK = iKind == 0 ? "Mic" : "Ref";
    const char* pcWho = iKind == 0 ? "Microphone" : "Reference";
    // Also needed with zero channels, because the block lengths and smoothing factors below are
    // computed in any case.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    if (iNumChannels < 1)
    {
        // Nothing to analyse: every measure stays off.
        ps->bEnabledMean = ps->bEnabledMinMax = ps->bEnabledMagnitudeEst = ps->bEnabledCrestFac = 0;
        ps->bEnabledClipping = ps->bEnabledNoiseEst = ps->bEnabledVAD = ps->bEnabledDiagnosis = 0;
    }
    else if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcK, psConfig, iFrameshift, fSampleRate);

    // Block lengths: a resolution longer than the tracking time, or one that
    // gives no whole frame or block, cannot track anything.
    if (ps->fMinMaxResolutionTime > ps->fMinMaxTrackingTime)
    {
        // Five blocks per tracking time: a resolution of 2 s with a tracking time of 1 s becomes
        // 0.2 s.
        const float fNew = ps->fMinMaxTrackingTime / 5.0f;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s Min and max tracker in ICC signal analysis: the tracking time resolution %d s is "
                             "bigger than the tracking time %d s. Rest the resolution to %d s.",
                             pcWho, int(ps->fMinMaxResolutionTime), int(ps->fMinMaxTrackingTime), int(fNew));
        ps->fMinMaxResolutionTime = fNew;
    }
    // Both divisions truncate. At 16000 Hz and a shift of 128, 0.1 s is 12.5 frames and becomes
    // 12; with 40 blocks for 4 s the ring then spans 480 frames, or 3.84 s. A resolution of zero
    // gives zero blocks instead of a division by zero.
    ps->iMinMaxFramesPerBlock = int(ps->fMinMaxResolutionTime * fSampleRate / float(iFrameshift));
    ps->iMinMaxNumBlocks = ps->fMinMaxResolutionTime > 0.0f ? int(ps->fMinMaxTrackingTime / ps->fMinMaxResolutionTime) : 0;
    // Process indexes the ring and takes its position modulo iMinMaxNumBlocks, so a tracker
    // without at least one block must not run.
    if (ps->bEnabledMinMax && (ps->iMinMaxFramesPerBlock < 1 || ps->iMinMaxNumBlocks < 1))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s Min and max tracker in ICC signal analysis: resolution %g s and tracking time %g s "
                             "give no whole block. Tracker disabled.",
                             pcWho, double(ps->fMinMaxResolutionTime), double(ps->fMinMaxTrackingTime));
        ps->bEnabledMinMax = 0;
    }
    // Clipping has its own ring with its own times, so its blocks need not line up with those of
    // the peak tracker.
    ps->iClippingFramesPerBlock = int(ps->fClippingResolutionTime * fSampleRate / float(iFrameshift));
    ps->iClippingNumBlocks =
        ps->fClippingResolutionTime > 0.0f ? int(ps->fClippingTrackingTime / ps->fClippingResolutionTime) : 0;
    // As for the peaks, the block count is the divisor of the ring index and must not be zero
    // while the detection is enabled.
    if (ps->bEnabledClipping && (ps->iClippingFramesPerBlock < 1 || ps->iClippingNumBlocks < 1))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s Clipping detection in ICC signal analysis: resolution %g s and tracking time %g s "
                             "give no whole block. Clipping detection disabled.",
                             pcWho, double(ps->fClippingResolutionTime), double(ps->fClippingTrackingTime));
        ps->bEnabledClipping = 0;
    }

    // The checks come before any dependent switch is changed, so they report the configuration as
    // it was read. Diagnosis is only warned about and keeps running: without the mean measure, for
    // example, it sees the value 0 left by Reset.
    warnIf(ps->bEnabledDiagnosis && !ps->bEnabledMean, pcWho,
           "Diagnosis in ICC signal analysis is enabled but mean calculation not.");
    warnIf(ps->bEnabledDiagnosis && !ps->bEnabledClipping, pcWho,
           "Diagnosis in ICC signal analysis is enabled but clipping detection not.");
    warnIf(ps->bEnabledCrestFac && !ps->bEnabledMinMax, pcWho,
           "Crest factor estimation in ICC signal analysis is enabled but min and max tracker not.");
    warnIf(ps->bEnabledCrestFac && !ps->bEnabledMagnitudeEst, pcWho,
           "Crest factor estimation in ICC signal analysis is enabled but magnitude estimation not.");
    warnIf(ps->bEnabledNoiseEst && !ps->bEnabledMagnitudeEst, pcWho,
           "Noise estimation in ICC signal analysis is enabled but magnitude estimation not.");
    warnIf(ps->bEnabledVAD && !ps->bEnabledNoiseEst, pcWho,
           "Voice activity detection in ICC signal analysis is enabled but noise estimation not.");
    warnIf(ps->bEnabledVAD && !ps->bEnabledMagnitudeEst, pcWho,
           "Voice activity detection in ICC signal analysis is enabled but magnitude estimation not.");
    // Measures whose input would not exist are switched off (the warnings
    // above name them); the others run on what they have.
    if (!ps->bEnabledNoiseEst || !ps->bEnabledMagnitudeEst)
        ps->bEnabledVAD = 0;
    // The noise estimate is steered by the short-term magnitude. The voice activity test above
    // names the magnitude itself, because at that point this step has not yet switched the noise
    // estimate off.
    if (!ps->bEnabledMagnitudeEst)
        ps->bEnabledNoiseEst = 0;
    // The crest factor divides the peak by the long-term magnitude, so it needs both.
    if (!ps->bEnabledMinMax || !ps->bEnabledMagnitudeEst)
        ps->bEnabledCrestFac = 0;

    // The settings are decay rates per second; converting them once here leaves Process with one
    // multiplication per smoothed value and frame.
    ps->fSmoothingFactorMean = smoothingFactor(ps->fSmoothingTimeConstantMean, iFrameshift, fSampleRate);
    ps->fShortTermMagFactor = smoothingFactor(ps->fShortTermMagTimeconst, iFrameshift, fSampleRate);
    ps->fLongTermMagFactor = smoothingFactor(ps->fLongTermMagTimeconst, iFrameshift, fSampleRate);
    ps->fCrestFactorSmoothingFactor = smoothingFactor(ps->fSmoothingTimeConstantCrestfactor, iFrameshift, fSampleRate);
    ps->fNoiseEstIncFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseEstIncrease, fSampleRate, iFrameshift);
    // The decrease is configured as a positive rate and negated here, so that this factor shrinks
    // the estimate while the one above raises it.
    ps->fNoiseEstDecFactor = TovixAlgCoreMathDbPerSecondToFactor(-ps->fNoiseEstDecrease, fSampleRate, iFrameshift);
    ps->fVadDistanceLin = TovixAlgCoreMathDbToLinear(ps->fVadDistance);
    ps->fShortTermMagMinLimLin = TovixAlgCoreMathDbToLinear(ps->fShortTermMagMinLim);

    // Allocated whatever is enabled, because Reset clears these arrays unconditionally and
    // diagnosis reads results of measures that may be off.
    int iError = allocResults(ps);
    if (iError == 0 && ps->bEnabledMinMax)
    {
        iError |= TovixAlgCoreModuleAllocArray(&kType, ps, "ppfPeakMaxInResolutionTime");
        iError |= TovixAlgCoreModuleAllocArray(&kType, ps, "ppfPeakMinInResolutionTime");
        // The copy of the input frame exists only together with the peak tracker; Process tests
        // the pointer, not the switch.
        iError |= TovixAlgCoreModuleAllocArray(&kType, ps, "ppfSigOptForPlot");
    }
    if (iError == 0 && ps->bEnabledNoiseEst)
        iError |= TovixAlgCoreModuleAllocArray(&kType, ps, "pfNoiseEst");
    if (iError == 0 && ps->bEnabledClipping)
        iError |= TovixAlgCoreModuleAllocArray(&kType, ps, "ppiClippingInResolutionTime");
    // Free also handles a partial set of arrays, so failures at any of the requests above end
    // here.
    if (iError != 0)
    {
        TovixAlgCoreSpeechenhIccSiganaFree(ps);
        return nullptr;
    }
    // The histories need start values other than zero, such as the extremes of the peak ring and a
    // positive noise estimate, so this has to run before the first frame.
    TovixAlgCoreSpeechenhIccSiganaReset(ps);
    return ps;
}

void TovixAlgCoreSpeechenhIccSiganaProcess(tTovixAlgCoreSpeechenhIccSigana* ps, T_FLOAT** ppfFrames)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    tTovixAlgCoreSpeechenhIccSiganaResults* r = ps->psResults;
    const int R = ps->iFrameshift;
    // Switches are sampled once, ahead of the channel loop. A change during the frame takes effect
    // with the next one, so the channels and the shared block counters agree on what ran.
    const bool bMinMax = on(ps->bEnabledMinMax, &ps->bActiveMinMax);
    const bool bMean = on(ps->bEnabledMean, &ps->bActiveMean);
    const bool bMag = on(ps->bEnabledMagnitudeEst, &ps->bActiveMagnitudeEst);
    const bool bCrest = on(ps->bEnabledCrestFac, &ps->bActiveCrestFac);
    const bool bClip = on(ps->bEnabledClipping, &ps->bActiveClipping);
    const bool bNoise = on(ps->bEnabledNoiseEst, &ps->bActiveNoiseEst);
    const bool bVad = on(ps->bEnabledVAD, &ps->bActiveVAD);
    const bool bDiag = on(ps->bEnabledDiagnosis, &ps->bActiveDiagnosis);
    // Settings the tabs write while processing runs, read once per frame.
    const auto fMeanFactor = TovixAlgCoreFieldLoad(&ps->fSmoothingFactorMean);
    const auto fShortFactor = TovixAlgCoreFieldLoad(&ps->fShortTermMagFactor);
    const auto fLongFactor = TovixAlgCoreFieldLoad(&ps->fLongTermMagFactor);
    const auto fCrestFactor = TovixAlgCoreFieldLoad(&ps->fCrestFactorSmoothingFactor);
    const auto fNoiseInc = TovixAlgCoreFieldLoad(&ps->fNoiseEstIncFactor);
    const auto fNoiseDec = TovixAlgCoreFieldLoad(&ps->fNoiseEstDecFactor);
    const auto fVadDistance = TovixAlgCoreFieldLoad(&ps->fVadDistanceLin);
    const auto fClipLimit = TovixAlgCoreFieldLoad(&ps->fClippingLimit);
    const auto iMistakes = TovixAlgCoreFieldLoad(&ps->iClippingAllowedMistakes);
    const auto fMeanLimit = TovixAlgCoreFieldLoad(&ps->fMeanLimit);
    const auto fMinLim = TovixAlgCoreFieldLoad(&ps->fShortTermMagMinLimLin);
    const auto iMinMaxFrames = TovixAlgCoreFieldLoad(&ps->iMinMaxFramesPerBlock);
    const auto iClipFrames = TovixAlgCoreFieldLoad(&ps->iClippingFramesPerBlock);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        const T_FLOAT* x = ppfFrames[i];
        // Follows the enable flag only: the copy is refreshed even while the peak tracker is
        // switched inactive.
        if (ps->ppfSigOptForPlot != nullptr)
            TovixPalCopy1DFloat(x, ps->ppfSigOptForPlot[i], R);
        if (bMinMax)
        {
            T_FLOAT* pfMax = ps->ppfPeakMaxInResolutionTime[i];
            T_FLOAT* pfMin = ps->ppfPeakMinInResolutionTime[i];
            const int b = ps->iMinMaxBlockIndex;
            // First frame of a block. The peaks are recomputed from the whole ring before the
            // oldest block, now at index b, is emptied for reuse. Its peak therefore still counts
            // during this block and disappears at the start of the next one.
            if (ps->iMinMaxFrameCount == 0)
            {
                // Start values lie beyond those that Reset writes to the ring, so any stored block
                // replaces them.
                T_FLOAT fMax = -1e11f, fMin = 1e11f;
                for (int k = 0; k < ps->iMinMaxNumBlocks; ++k)
                {
                    fMax = pfMax[k] > fMax ? pfMax[k] : fMax;
                    fMin = pfMin[k] < fMin ? pfMin[k] : fMin;
                }
                r->pfPeakMax[i] = fMax;
                r->pfPeakMin[i] = fMin;
                pfMax[b] = -1e11f;
                pfMin[b] = 1e11f;
            }
            for (int n = 0; n < R; ++n)
            {
                // The overall peak is at least as high as that of the current block, so it can
                // rise only when the block's own peak does. That is why the second comparison is
                // nested, here and for the minimum.
                if (x[n] > pfMax[b])
                {
                    pfMax[b] = x[n];
                    if (x[n] > r->pfPeakMax[i])
                        r->pfPeakMax[i] = x[n];
                }
                if (x[n] < pfMin[b])
                {
                    pfMin[b] = x[n];
                    if (x[n] < r->pfPeakMin[i])
                        r->pfPeakMin[i] = x[n];
                }
            }
            // The larger of the two excursions counts: a minimum of -0.8 and a maximum of 0.5 give
            // 0.8.
            const T_FLOAT fAbsMin = std::fabs(r->pfPeakMin[i]);
            r->pfMaxMag[i] = fAbsMin > r->pfPeakMax[i] ? fAbsMin : r->pfPeakMax[i];
        }
        if (bMean)
        {
            T_FLOAT fSum = 0.0f;
            for (int n = 0; n < R; ++n)
                fSum += x[n];
            // Moves the stored mean a fraction of the way to the mean of this frame. From 0, with
            // a frame mean of 0.02 and a factor of 0.0092, it goes to about 0.00018, so a short
            // offset hardly shows while a lasting one builds up.
            r->pfMean[i] += (fSum * ps->fInvFrameshift - r->pfMean[i]) * fMeanFactor;
        }
        if (bMag)
        {
            T_FLOAT fSum = 0.0f;
            for (int n = 0; n < R; ++n)
                fSum += std::fabs(x[n]);
            // Mean absolute value of the frame, fed to both smoothers. They differ only in speed;
            // with the defaults of 25 and 10 dB/s the short-term value reacts faster.
            const T_FLOAT a = fSum * ps->fInvFrameshift;
            r->pfShortTermMag[i] += (a - r->pfShortTermMag[i]) * fShortFactor;
            r->pfLongTermMag[i] += (a - r->pfLongTermMag[i]) * fLongFactor;
        }
        // Uses the peak and magnitude as they stand after this frame: 0.8 over 0.1 gives 8. The
        // zero test covers silence since the last reset, where no ratio exists.
        if (bCrest)
            r->pfCrestFac[i] = r->pfLongTermMag[i] > 0.0f ? r->pfMaxMag[i] / r->pfLongTermMag[i] : 0.0f;
        if (bClip)
        {
            // Counts samples whose magnitude is strictly above the limit; one exactly at the limit
            // is not counted.
            int c = 0;
            for (int n = 0; n < R; ++n)
                c += std::fabs(x[n]) > fClipLimit ? 1 : 0;
            T_INT* piBlocks = ps->ppiClippingInResolutionTime[i];
            const int b = ps->iClippingBlockIndex;
            // The running total equals the sum over the ring, so the oldest count is taken out
            // before its block is reused. With blocks 3, 0, 5 the total is 8; re-entering the
            // first block makes it 5, and two clipped samples then raise it to 7.
            if (ps->iClippingFrameCount == 0)
            {
                r->pfClippingDet[i] -= float(piBlocks[b]);
                piBlocks[b] = 0;
            }
            if (c != 0)
            {
                r->pfClippingDet[i] += float(c);
                piBlocks[b] += c;
            }
        }
        if (bNoise)
        {
            // The estimate moves by a fixed ratio per frame, whatever the distance to the
            // magnitude. With the default rates it climbs slowly and falls faster, so speech lifts
            // it little and pauses pull it down. An equal magnitude leaves it unchanged.
            if (r->pfShortTermMag[i] > ps->pfNoiseEst[i])
                ps->pfNoiseEst[i] *= fNoiseInc;
            else if (r->pfShortTermMag[i] < ps->pfNoiseEst[i])
                ps->pfNoiseEst[i] *= fNoiseDec;
        }
        // Compares with the estimate already updated by this frame. With an estimate of 0.01 and a
        // distance factor of 1.25, the magnitude must exceed 0.0125.
        if (bVad)
            r->pfVad[i] = r->pfShortTermMag[i] > ps->pfNoiseEst[i] * fVadDistance ? 1.0f : 0.0f;
        if (bDiag)
        {
            // The two flags have opposite senses: 1 here means that the mean is acceptable, limit
            // included, while 1 for clipping means that more clipped samples than allowed lie in
            // the tracked time.
            r->pbMean[i] = std::fabs(r->pfMean[i]) <= fMeanLimit ? 1 : 0;
            r->pbClipping[i] = r->pfClippingDet[i] > float(iMistakes) ? 1 : 0;
            // A channel counts as available only if its mean is within the limit, it is not marked
            // as clipping and its short-term magnitude is above the floor, so a silent input is
            // reported as unavailable.
            r->pbChannelAvailable[i] =
                (r->pbMean[i] == 1 && r->pbClipping[i] == 0 && r->pfShortTermMag[i] > fMinLim) ? 1
                                                                                                                 : 0;
            // The exact comparison works because the value is only ever set to 0 or 1. Smoothing
            // only in frames with voice keeps pauses from shifting this crest factor.
            if (r->pfVad[i] == 1.0f)
                r->pfCrestfactorIfVad[i] +=
                    (r->pfCrestFac[i] - r->pfCrestfactorIfVad[i]) * fCrestFactor;
        }
    }
    // Block counters advance once per frame.
    if (bMinMax && ps->iNumChannels > 0)
    {
        // With 12 frames per block the count runs from 0 to 11 and the next block starts at 0.
        // Because the test is for less than, a block length lowered during operation ends the
        // current block at once instead of running past its end.
        if (ps->iMinMaxFrameCount < iMinMaxFrames - 1)
            ++ps->iMinMaxFrameCount;
        else
        {
            ps->iMinMaxFrameCount = 0;
            // Init keeps the tracker disabled unless there is at least one block, so the modulo is
            // defined. The index wraps to the oldest block, which is emptied in the next frame.
            ps->iMinMaxBlockIndex = (ps->iMinMaxBlockIndex + 1) % ps->iMinMaxNumBlocks;
        }
    }
    if (bClip && ps->iNumChannels > 0)
    {
        // Works like the peak counter but on its own ring. While the detection is inactive,
        // position, counts and total stay as they are and continue from there.
        if (ps->iClippingFrameCount < iClipFrames - 1)
            ++ps->iClippingFrameCount;
        else
        {
            ps->iClippingFrameCount = 0;
            ps->iClippingBlockIndex = (ps->iClippingBlockIndex + 1) % ps->iClippingNumBlocks;
        }
    }
}

int TovixAlgCoreSpeechenhIccSiganaReset(tTovixAlgCoreSpeechenhIccSigana* ps)
{
    tTovixAlgCoreSpeechenhIccSiganaResults* r = ps->psResults;
    const int n = ps->iNumChannels;
    TovixPalSet1DFloatToZero(r->pfMean, n);
    TovixPalSet1DFloatToZero(r->pfMaxMag, n);
    TovixPalSet1DFloatToZero(r->pfVad, n);
    TovixPalSet1DFloatToZero(r->pfPeakMin, n);
    TovixPalSet1DFloatToZero(r->pfPeakMax, n);
    TovixPalSet1DFloatToZero(r->pfClippingDet, n);
    TovixPalSet1DFloatToZero(r->pfCrestFac, n);
    TovixPalSet1DFloatToZero(r->pfShortTermMag, n);
    TovixPalSet1DFloatToZero(r->pfLongTermMag, n);
    // Zero means that a channel is reported as unavailable until diagnosis has run for the first
    // time.
    for (int i = 0; i < n; ++i)
        r->pbMean[i] = r->pbClipping[i] = r->pbChannelAvailable[i] = 0;
    if (ps->ppfPeakMaxInResolutionTime != nullptr)
        for (int i = 0; i < n; ++i)
            for (int b = 0; b < ps->iMinMaxNumBlocks; ++b)
            {
                // Extremes that real samples replace at once. They are less extreme than the start
                // values of the search in Process, so an untouched ring yields these and the first
                // sample then takes over.
                ps->ppfPeakMaxInResolutionTime[i][b] = -1e10f;
                ps->ppfPeakMinInResolutionTime[i][b] = 1e10f;
            }
    // Must be positive, because the estimate changes only by multiplication and would stay at
    // zero. Without a loud signal it comes down from here, and until then quiet speech may not
    // count as voice.
    if (ps->pfNoiseEst != nullptr)
        for (int i = 0; i < n; ++i)
            ps->pfNoiseEst[i] = 0.5f;
    // Cleared together with the running total above, so that the total remains the sum of the
    // blocks.
    if (ps->ppiClippingInResolutionTime != nullptr)
        for (int i = 0; i < n; ++i)
            for (int b = 0; b < ps->iClippingNumBlocks; ++b)
                ps->ppiClippingInResolutionTime[i][b] = 0;
    return 0;
}

int TovixAlgCoreSpeechenhIccSiganaFree(tTovixAlgCoreSpeechenhIccSigana* ps)
{
    if (ps == nullptr)
        return 0;
    // The result arrays were allocated in this module's memory management, so they are returned
    // before the module is destroyed. The record itself belongs to the caller and is not freed.
    freeResults(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
