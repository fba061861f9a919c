/*
 * Keeps the level of complex spectra near a desired peak with one gain per channel. Init reads the
 * settings, turns them into per-frame factors, allocates what the chosen noise source needs and
 * resets the state. Process then runs once per frame: it maps magnitudes to mel bands, compares
 * them with a noise estimate, follows a peak in the speech bands and moves the gain by one factor.
 * Peaks and gains carry over between frames and are updated by multiplication, so they must start
 * above zero. The derived levels and factors go through field stores and loads, because an owner
 * may change them while frames are processed.
 */
#include "core/common/agc.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonAgc tAgc;

// Start value of the band peaks after a reset. It has to be above zero because Process changes a
// peak only by multiplying it.
const T_FLOAT kPeakStart = 0.01f;

// Levels in dB, rates in dB/s, as configured (the derived values follow).
// The band count sizes the arrays; a mel filterbank needs at least one band.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAgc, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tAgc, fPercentageTreshold, "PercentageTreshold").byDefault(0.7),
    TOVIX_PARAM(tAgc, fPeakDesdB, "PeakDesdB").byDefault(0.0).unit("dB"),
    TOVIX_PARAM(tAgc, iNumMelFB, "NumMelFB").byDefault(10).range(1, 256).shape(),
    TOVIX_PARAM(tAgc, fSNRThresholddB, "SNRThresholddB").byDefault(15.0).unit("dB").written("SNRThreshold dB"),
    TOVIX_PARAM(tAgc, fPeakIncdBPerSecond, "PeakIncdBPerSecond").byDefault(50.0).unit("dB/s"),
    TOVIX_PARAM(tAgc, fPeakDecdBPerSecond, "PeakDecdBPerSecond").byDefault(-1.0).unit("dB/s"),
    TOVIX_PARAM(tAgc, fGainIncdBPerSecond, "GainIncdBPerSecond").byDefault(1.5).unit("dB/s"),
    TOVIX_PARAM(tAgc, fGainDecdBPerSecond, "GainDecdBPerSecond").byDefault(-3.0).unit("dB/s"),
    TOVIX_PARAM(tAgc, fUpperGainLimitdB, "UpperGainLimitdB").byDefault(10.0).unit("dB"),
    TOVIX_PARAM(tAgc, fLowerGainLimitdB, "LowerGainLimitdB").byDefault(-10.0).unit("dB"),
    TOVIX_PARAM(tAgc, fNoiseEstSmoothConstdbPerSecond, "NoiseEstSmoothConstdbPerSecond")
        .byDefault(100.0)
        .unit("dB/s")
        .written("NoiseEst SmoothConst dbPerSecond"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Automatic gain control settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are taken from the node, so the channel, bin and band counts must be set before the
// arrays are allocated. The two managed arrays are requested by name in Init, and only with
// external noise, since Process touches them in that mode alone.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAgc, ppfMag, ps->iNumChannels, ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tAgc, ppfSmoothedMag, ps->iNumChannels, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tAgc, ppfMelOutPow, ps->iNumChannels, ps->iNumMelFB),
    TOVIX_MODULE_ARRAY(tAgc, ppfMelOutNoise, ps->iNumChannels, ps->iNumMelFB),
    TOVIX_MODULE_ARRAY(tAgc, ppfPeak, ps->iNumChannels, ps->iNumMelFB),
    TOVIX_MODULE_ARRAY(tAgc, pfPeakEst, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tAgc, pfGain, ps->iNumChannels),
    TOVIX_MODULE_ARRAY_MANAGED(tAgc, ppfMelVad, ps->iNumChannels, ps->iNumMelFB),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tAgc, "Agc", "Automatic gain control", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Sub-modules first, then the node with every array.
int destroy(tAgc* ps)
{
    // A null node counts as already freed, so a caller may pass on the result of a failed Init.
    if (ps == nullptr)
        return 0;
    // The failure paths of Init come through here too, so a sub-module may not exist yet. Each was
    // created on this node's memory management, which must still be there when it is freed.
    if (ps->psMelFb != nullptr)
        TovixAlgCoreCommonMelFilterbankFree(ps->psMelFb);
    if (ps->psMelFbExt != nullptr)
        TovixAlgCoreCommonMelFilterbankFree(ps->psMelFbExt);
    if (ps->psNoiseest != nullptr)
        TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseest);
    ps->psMelFb = nullptr;
    ps->psMelFbExt = nullptr;
    ps->psNoiseest = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonAgcGetType()
{
    return &kType;
}

// Turns the dB and dB/s settings into the linear levels and per-frame factors that Process loads.
// At 16000 Hz and a frameshift of 160 samples a frame lasts 0.01 s, so a gain rate of 1.5 dB/s
// comes to 0.015 dB per frame. The sample rate, the frameshift and a band count of at least one
// must be in place before the call.
void TovixAlgCoreCommonAgcUpdateDerived(tTovixAlgCoreCommonAgc* ps)
{
    const T_FLOAT fs = ps->fSampleRate;
    const T_INT R = ps->iFrameshift;
    TovixAlgCoreFieldStore(&ps->fSmoothConst,
                           TovixAlgCoreMathDbPerSecondToSmoothing(ps->fNoiseEstSmoothConstdbPerSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fPeakInc, TovixAlgCoreMathDbPerSecondToFactor(ps->fPeakIncdBPerSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fPeakDec, TovixAlgCoreMathDbPerSecondToFactor(ps->fPeakDecdBPerSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fGainInc, TovixAlgCoreMathDbPerSecondToFactor(ps->fGainIncdBPerSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fGainDec, TovixAlgCoreMathDbPerSecondToFactor(ps->fGainDecdBPerSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fSNRThreshold, TovixAlgCoreMathDbToLinear(ps->fSNRThresholddB));
    TovixAlgCoreFieldStore(&ps->fUpperGainLimit, TovixAlgCoreMathDbToLinear(ps->fUpperGainLimitdB));
    TovixAlgCoreFieldStore(&ps->fLowerGainLimit, TovixAlgCoreMathDbToLinear(ps->fLowerGainLimitdB));
    TovixAlgCoreFieldStore(&ps->fPeakDes, TovixAlgCoreMathDbToLinear(ps->fPeakDesdB));
    // Stored plainly, unlike the values above: the band count also sizes the arrays and stays as
    // it is while frames run.
    ps->fInvNumMelFB = 1.0f / static_cast<T_FLOAT>(ps->iNumMelFB);
}

tTovixAlgCoreCommonAgc* TovixAlgCoreCommonAgcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                  const tTovixAlgCoreConfig* psConfig, const char* pcKeyBefore,
                                                  const char* pcKeyAfter, T_INT iFrameshift, T_FLOAT fSampleRate,
                                                  T_INT iNumBins, T_INT iNumChannels, T_BOOL bExternalNoise,
                                                  T_BOOL bExternalVad)
{
    TovixAlgCoreMessage("Initialization of AGC...", TOVIX_MESSAGE_DEBUG);
    // Written as a negated comparison so that a NaN sample rate is refused as well.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumBins < 1 || iNumChannels < 1)
        return nullptr;
    // Key prefix for the settings: the parts "Front" and "" give "FrontAGC". A prefix that cannot
    // be formatted ends Init before anything is allocated.
    char pcPrefix[256];
    if (TovixAlgCoreFormatString(pcPrefix, sizeof(pcPrefix), "%sAGC%s", pcKeyBefore != nullptr ? pcKeyBefore : "",
                                 pcKeyAfter != nullptr ? pcKeyAfter : "") < 0)
        return nullptr;
    tAgc* ps = TovixAlgCoreModuleCreate<tAgc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumBins = iNumBins;
    ps->iNumChannels = iNumChannels;
    ps->bExternalNoise = bExternalNoise ? 1 : 0;
    ps->bExternalVad = bExternalVad ? 1 : 0;
    if (ps->bExternalVad && !ps->bExternalNoise)
    {
        // Activity bands come with the caller's noise spectra only.
        TovixAlgCoreMessage("AGC: external voice activity needs external noise spectra; speech is decided from the "
                            "band SNR instead.",
                            TOVIX_MESSAGE_WARNING);
        ps->bExternalVad = 0;
    }
    // Defaults go in first and the configuration is read over them. Both have to precede the
    // allocation, because the band count read here sizes the band arrays.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreCommonAgcUpdateDerived(ps);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        (ps->bExternalNoise && (TovixAlgCoreModuleAllocArray(&kType, ps, "ppfSmoothedMag") != 0 ||
                                TovixAlgCoreModuleAllocArray(&kType, ps, "ppfMelVad") != 0)))
    {
        // The node may be only partly built at this point; destroy skips the sub-modules that are
        // still null.
        destroy(ps);
        return nullptr;
    }
    // The upper end of the filterbank is half the sample rate, for example 8000 Hz at 16000 Hz.
    ps->psMelFb = TovixAlgCoreCommonMelFilterbankInit(ps->psMemManagement, iNumBins, ps->iNumMelFB,
                                                      fSampleRate / 2.0f);
    if (ps->psMelFb == nullptr)
    {
        destroy(ps);
        return nullptr;
    }
    if (ps->bExternalNoise)
    {
        // The caller's noise and activity spectra get a filterbank of their own with the same bins
        // and bands, so that band b means the same range in all three inputs.
        ps->psMelFbExt = TovixAlgCoreCommonMelFilterbankInit(ps->psMemManagement, iNumBins, ps->iNumMelFB,
                                                             fSampleRate / 2.0f);
        if (ps->psMelFbExt == nullptr)
        {
            destroy(ps);
            return nullptr;
        }
    }
    else
    {
        // The estimator is sized with the band count and not the bin count, because Process feeds
        // it the mel band values. It gets no configuration here; its rates are read below under
        // the AGC prefix.
        ps->psNoiseest = TovixAlgCoreCommonNoiseestBasicInit(ps->psMemManagement, nullptr, "", 1, fSampleRate,
                                                             ps->iNumMelFB, iFrameshift, iNumChannels);
        if (ps->psNoiseest == nullptr)
        {
            destroy(ps);
            return nullptr;
        }
        if (psConfig != nullptr)
        {
            // The estimator's three rates under the AGC's key parts.
            const tTovixAlgCoreModuleType* psEstType = TovixAlgCoreCommonNoiseestBasicGetType();
            const tTovixAlgCoreParamTable* psEst = psEstType->ppsTables[0];
            static const char* const kRates[] = {"SmoothingTimeCostantMagnitude", "NoiseestIncrease",
                                                 "NoiseestDecrease"};
            for (const char* pcRate : kRates)
                TovixAlgCoreParamRead(TovixAlgCoreParamTableFind(psEst, pcRate), ps->psNoiseest, pcPrefix, psConfig,
                                      iFrameshift, fSampleRate);
            // The rates were written straight into the estimator, so its factors have to be
            // recomputed before the first frame.
            TovixAlgCoreCommonNoiseestBasicUpdateFactors(ps->psNoiseest);
        }
    }
    // A frame processed before the owner's reset must not find zero peaks
    // and gains: the multiplicative updates would keep them at zero.
    TovixAlgCoreCommonAgcReset(ps);
    return ps;
}

// Works in two passes. The first fills the band values and band noise of every channel, the second
// decides on speech and updates peak, gain and spectrum. They are separate because the internal
// estimator takes all channels in a single call between them.
void TovixAlgCoreCommonAgcProcess(tTovixAlgCoreCommonAgc* ps, tTovixAlgCoreComplex** ppcSpectra, T_FLOAT** ppfVad,
                                  T_FLOAT** ppfNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT C = ps->iNumChannels;
    const T_INT K = ps->iNumBins;
    const T_INT B = ps->iNumMelFB;
    const bool bExtNoise = ps->bExternalNoise != 0;
    const bool bExtVad = ps->bExternalVad != 0;
    // Each shared value is loaded once into a local, so all channels and bands of a frame work
    // with the same number even if an owner stores a new one meanwhile.
    const T_FLOAT fSmooth = TovixAlgCoreFieldLoad(&ps->fSmoothConst);
    const T_FLOAT fPeakInc = TovixAlgCoreFieldLoad(&ps->fPeakInc);
    const T_FLOAT fPeakDec = TovixAlgCoreFieldLoad(&ps->fPeakDec);
    const T_FLOAT fGainInc = TovixAlgCoreFieldLoad(&ps->fGainInc);
    const T_FLOAT fGainDec = TovixAlgCoreFieldLoad(&ps->fGainDec);
    const T_FLOAT fSnr = TovixAlgCoreFieldLoad(&ps->fSNRThreshold);
    const T_FLOAT fUpper = TovixAlgCoreFieldLoad(&ps->fUpperGainLimit);
    const T_FLOAT fLower = TovixAlgCoreFieldLoad(&ps->fLowerGainLimit);
    const T_FLOAT fPeakDes = TovixAlgCoreFieldLoad(&ps->fPeakDes);
    const T_FLOAT fInvBands = ps->fInvNumMelFB;
    // The product is truncated: 10 bands with a share of 0.75 need 7 speech bands. A product below
    // 1 gives 0, and then the gain steps in every frame, with or without speech.
    const T_INT iNeeded = static_cast<T_INT>(static_cast<T_FLOAT>(B) * TovixAlgCoreFieldLoad(&ps->fPercentageTreshold));

    // Band values of every channel (the estimator runs over all channels at
    // once; channels do not interact).
    for (T_INT c = 0; c < C; ++c)
    {
        ps->pfPeakEst[c] = 0.0f;
        const tTovixAlgCoreComplex* __restrict pcX = ppcSpectra[c];
        // The sum of absolute parts avoids a square root per bin. For 3 + 4i it gives 7 where the
        // true magnitude is 5; the excess is at most a factor of the square root of 2.
        T_FLOAT* __restrict pfMag = ps->ppfMag[c];
        for (T_INT k = 0; k < K; ++k)
            pfMag[k] = std::fabs(pcX[k].re) + std::fabs(pcX[k].im);
        if (bExtNoise)
        {
            // One-pole smoothing whose state lives on between frames. With a weight of 0.25, an
            // old value of 1 and a new magnitude of 3, the result is 1 + 0.25 * 2 = 1.5.
            T_FLOAT* __restrict pfS = ps->ppfSmoothedMag[c];
            for (T_INT k = 0; k < K; ++k)
                pfS[k] += fSmooth * (pfMag[k] - pfS[k]);
            TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFb, pfS, ps->ppfMelOutPow[c]);
            // With a null noise pointer the band noise keeps the values of the last frame that
            // supplied some.
            if (ppfNoise != nullptr)
                TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFbExt, ppfNoise[c], ps->ppfMelOutNoise[c]);
            // The activity is mapped even when Init switched external activity off; the speech
            // decision below then ignores it.
            if (ppfVad != nullptr)
                TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFbExt, ppfVad[c], ps->ppfMelVad[c]);
        }
        else
            TovixAlgCoreCommonMelFilterbankProcess(ps->psMelFb, pfMag, ps->ppfMelOutPow[c]);
    }
    if (!bExtNoise)
    {
        // The estimator reads the raw band values, so it must run before the copies below
        // overwrite them.
        TovixAlgCoreCommonNoiseestBasicProcess(ps->psNoiseest, ps->ppfMelOutPow);
        for (T_INT c = 0; c < C; ++c)
        {
            // From here ppfMelOutPow holds smoothed values in both modes, and the second pass need
            // not know where they came from.
            TovixPalCopy1DFloat(ps->psNoiseest->ppfSmoothedMag[c], ps->ppfMelOutPow[c], B);
            TovixPalCopy1DFloat(ps->psNoiseest->ppfNoiseEstMag[c], ps->ppfMelOutNoise[c], B);
        }
    }

    for (T_INT c = 0; c < C; ++c)
    {
        const T_FLOAT* pfBand = ps->ppfMelOutPow[c];
        const T_FLOAT* pfNoise = ps->ppfMelOutNoise[c];
        const T_FLOAT* pfVad = bExtVad ? ps->ppfMelVad[c] : nullptr;
        T_FLOAT* pfPeak = ps->ppfPeak[c];
        T_INT iSpeech = 0;
        T_FLOAT fPeakEst = 0.0f;
        for (T_INT b = 0; b < B; ++b)
        {
            // Both tests are strict. With a linear threshold of 5 and a band noise of 0.2 a band
            // has to exceed 1.0, and a silent band over zero noise is not speech.
            const bool bSpeech = bExtVad ? pfVad[b] > 0.0f : pfBand[b] > pfNoise[b] * fSnr;
            if (bSpeech)
            {
                ++iSpeech;
                // The peak moves towards the band value by a fixed ratio per frame and is never
                // set to it, so a single loud frame shifts it by one step only. Bands without
                // speech hold their peak.
                pfPeak[b] *= pfBand[b] > pfPeak[b] ? fPeakInc : fPeakDec;
            }
            // The mean runs over all bands, including those that hold an older peak in this frame.
            fPeakEst += pfPeak[b] * fInvBands;
        }
        ps->pfPeakEst[c] = fPeakEst;
        // Too few speech bands: the channel keeps its gain, and its spectrum stays unscaled for
        // this frame.
        if (iSpeech < iNeeded)
            continue;
        T_FLOAT fGain = ps->pfGain[c];
        // The test predicts the level after the gain. A gain of 2 and a mean peak of 0.6 give 1.2,
        // which is above a desired peak of 1.0, so the gain goes down. There is no dead zone: near
        // the target the gain keeps alternating between small steps.
        fGain *= fGain * fPeakEst > fPeakDes ? fGainDec : fGainInc;
        // The limits apply to the stored gain, so it cannot run away while the target is out of
        // reach. The lower limit is checked last and wins if the two are set crosswise.
        if (fGain >= fUpper)
            fGain = fUpper;
        if (fGain <= fLower)
            fGain = fLower;
        ps->pfGain[c] = fGain;
        tTovixAlgCoreComplex* __restrict pcX = ppcSpectra[c];
        for (T_INT k = 0; k < K; ++k)
        {
            pcX[k].re *= fGain;
            pcX[k].im *= fGain;
        }
    }
}

// Restores peaks and gains directly in the arrays that Process updates, without any
// synchronisation, so it must not run at the same time as Process.
int TovixAlgCoreCommonAgcReset(tTovixAlgCoreCommonAgc* ps)
{
    for (T_INT c = 0; c < ps->iNumChannels; ++c)
    {
        TovixPalSet1DFloatToValue(ps->ppfPeak[c], ps->iNumMelFB, kPeakStart);
        ps->pfGain[c] = 1.0f;
    }
    return 0;
}

int TovixAlgCoreCommonAgcFree(tTovixAlgCoreCommonAgc* ps)
{
    return destroy(ps);
}
