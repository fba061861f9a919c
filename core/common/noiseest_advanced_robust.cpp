/*
 * Tracks a noise floor per channel and subband, frame by frame, from complex spectra, plain
 * magnitudes or magnitudes the caller has already smoothed. The three public process calls are
 * thin wrappers around processFrame, which loads the shared factors, smooths the last frame's
 * trend marks over frequency, refreshes ppfSmoothedMag and hands each channel to updateBins. That
 * step writes back the trend marks, run lengths and detector values from which the next frame
 * starts. Init has to come first, and its order matters: settings, factors, array allocation,
 * regions, start values. UpdateFactors may run again later to bring changed rates into the factors
 * that processing loads.
 */
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noiseest_basic.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonNoiseestAdvancedRobust tRobust;

// Added only on the complex path, where it keeps the smoothed magnitude of silent input at 1e-10
// instead of zero. The plain magnitude path applies kFloor instead.
const T_FLOAT kMagnitudeOffset = 1e-10f;
// Lower bound of the detector estimate and of the magnitudes smoothed here.
const T_FLOAT kFloor = 1e-10f;
// Init and Reset both start Det here. Even in the init phase the value matters for one frame,
// because the rising test runs against the old Det before Det is replaced.
const T_FLOAT kDetectorStart = 0.5f;
const T_FLOAT kSmoothedStart = 0.5f;
// A falling frame weighs four times a rising one, so the marks average to zero when a bin rises in
// 80 % of its frames: 0.8 * 1 - 0.2 * 4 = 0. Leaving the smoothing over frequency aside, an
// average above 0.8 needs more than 96 % rising frames and one below -0.8 needs fewer than 64 %.
const T_FLOAT kTrendRising = 1.0f;
const T_FLOAT kTrendFalling = -4.0f;

// Rates in dB/s (bounded so every factor stays a finite float), thresholds,
// times in seconds.  A trend lies between -4 and +1, so trend thresholds
// beyond +-10 mean "never".
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tRobust, bActive, "Active%p").byDefault(1),
    TOVIX_PARAM(tRobust, fTimeConstSmMagdBperSecond, "TimeConstSmMagdBperSecond")
        .alsoWritten("TimeConstSm Mag dB per Second", TOVIX_NOISEEST_SPELLING_WORDS)
        .byDefault(300.0)
        .range(0.0, 1e5)
        .unit("dB/s"),
    TOVIX_PARAM(tRobust, fTimeConstSmFreqCurrTrenddBperSecond, "TimeConstSmFreqCurrTrenddBperSecond")
        .alsoWritten("TimeConstSm Freq Curr Trend dB per Second", TOVIX_NOISEEST_SPELLING_WORDS)
        .byDefault(300.0)
        .range(0.0, 1e5)
        .unit("dB/s"),
    TOVIX_PARAM(tRobust, fTimeConstSmTimeCurrTrenddBperSecond, "TimeConstSmTimeCurrTrenddBperSecond")
        .alsoWritten("TimeConstSm Time Curr Trend dB per Second", TOVIX_NOISEEST_SPELLING_WORDS)
        .byDefault(10.0)
        .range(0.0, 1e5)
        .unit("dB/s"),
    TOVIX_PARAM(tRobust, fNoiseIncFastdBPerSecond, "NoiseIncFastdBPerSecond")
        .alsoWritten("Noise Inc Fast dB Per Second", TOVIX_NOISEEST_SPELLING_WORDS)
        .byDefault(40.0)
        .range(0.0, 1000.0)
        .unit("dB/s"),
    TOVIX_PARAM(tRobust, fNoiseIncSlowSpeechdBPerSecond, "NoiseIncSlowSpeechdBPerSecond")
        .alsoWritten("Noise Inc Slow Speech dB Per Second", TOVIX_NOISEEST_SPELLING_WORDS)
        .byDefault(1.0)
        .range(0.0, 1000.0)
        .unit("dB/s"),
    TOVIX_PARAM(tRobust, fNoiseIncSlowNoisedBPerSecond, "NoiseIncSlowNoisedBPerSecond")
        .alsoWritten("Noise Inc Slow Noise dB Per Second", TOVIX_NOISEEST_SPELLING_WORDS)
        .byDefault(6.0)
        .range(0.0, 1000.0)
        .unit("dB/s"),
    TOVIX_PARAM(tRobust, fNoiseDecSlowdBPerSecond, "NoiseDecSlowdBPerSecond")
        .alsoWritten("Noise Dec Slow dB Per Second", TOVIX_NOISEEST_SPELLING_WORDS)
        .byDefault(20.0)
        .range(0.0, 1000.0)
        .unit("dB/s"),
    TOVIX_PARAM(tRobust, fNoiseIncTrendUpdBPerSecond, "NoiseIncTrendUpdBPerSecond")
        .alsoWritten("Noise Inc Trend Up dB Per Second", TOVIX_NOISEEST_SPELLING_WORDS)
        .byDefault(15.0)
        .range(0.0, 1000.0)
        .unit("dB/s"),
    TOVIX_PARAM(tRobust, fNoiseDecTrendDowndBPerSecond, "NoiseDecTrendDowndBPerSecond")
        .byDefault(20.0)
        .range(0.0, 1000.0)
        .unit("dB/s"),
    TOVIX_PARAM(tRobust, fThreshTrendUp, "ThreshTrendUp")
        .alsoWritten("Thresh Trend Up", TOVIX_NOISEEST_SPELLING_WORDS).byDefault(0.8).range(-10.0, 10.0),
    TOVIX_PARAM(tRobust, fThreshTrendDown, "ThreshTrendDown")
        .alsoWritten("Thresh Trend Down", TOVIX_NOISEEST_SPELLING_WORDS).byDefault(-0.8).range(-10.0, 10.0),
    TOVIX_PARAM(tRobust, fThreshWeightMin, "ThreshWeightMin")
        .alsoWritten("Thresh Weight Min", TOVIX_NOISEEST_SPELLING_WORDS).byDefault(0.1).range(0.0, 1.0),
    TOVIX_PARAM(tRobust, fSNRThreshIndB, "SNRThreshIndB")
        .alsoWritten("SNR Thresh In dB", TOVIX_NOISEEST_SPELLING_WORDS).byDefault(10.0).range(-100.0, 100.0).unit("dB"),
    TOVIX_PARAM(tRobust, fEstimateToInstRatioIndB, "EstimateToInstRatioIndB")
        .byDefault(10.0)
        .range(-100.0, 100.0)
        .unit("dB"),
    TOVIX_PARAM(tRobust, fCounterMaxInSeconds, "CounterMaxInSeconds")
        .alsoWritten("Counter Max In Seconds", TOVIX_NOISEEST_SPELLING_WORDS).byDefault(6.0).range(0.0, 1e6).unit("s"),
    TOVIX_PARAM(tRobust, fInitTimeInSeconds, "InitTimeInSeconds")
        .alsoWritten("Init Time In Seconds", TOVIX_NOISEEST_SPELLING_WORDS).byDefault(0.046).range(0.0, 1e6).unit("s"),
    TOVIX_PARAM(tRobust, fCounterInitInSeconds, "CounterInit")
        .alsoWritten("Counter Init", TOVIX_NOISEEST_SPELLING_WORDS).byDefault(0.0).range(0.0, 1e6).unit("s"),
    TOVIX_PARAM(tRobust, iNumOfRegions, "NumOfRegions").byDefault(0).range(0, 1000).shape(),
    TOVIX_PARAM(tRobust, fDefaultInitValue, "DefaultInitValue").byDefault(-3.0).range(-300.0, 100.0).unit("dB"),
};
// Read once the region arrays exist.  Limits outside the spectrum make a
// region that init ignores.
const tTovixAlgCoreParam kRegions[] = {
    TOVIX_PARAM_COLUMN(tRobust, ppfInitRegionsInHz, "Region%dStart", ps->iNumOfRegions, 0).unit("Hz"),
    TOVIX_PARAM_COLUMN(tRobust, ppfInitRegionsInHz, "Region%dEnd", ps->iNumOfRegions, 1).unit("Hz"),
    TOVIX_PARAM_ARRAY(tRobust, pfInitValueIndB, "NestInitRegion%dIndB", ps->iNumOfRegions)
        .range(-300.0, 100.0)
        .unit("dB"),
};
// The settings are a table of their own because NumOfRegions, read here, sizes the arrays that the
// regions table writes into.
const tTovixAlgCoreParamTable kSettingsTable =
    TOVIX_PARAM_TABLE("Advanced robust noise estimation settings", kSettings);
const tTovixAlgCoreParamTable kRegionsTable = TOVIX_PARAM_TABLE("Advanced robust noise estimation regions", kRegions);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kRegionsTable};

// The sizes are expressions over ps, so iNumChannels, iNumSubbands and iNumOfRegions must hold
// their final values before Init allocates.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tRobust, ppfCounterStatusInc, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tRobust, ppfNoiseEstDetMag, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tRobust, pfInitValue, TovixAlgCoreAtLeastOne(ps->iNumOfRegions)),
    TOVIX_MODULE_ARRAY(tRobust, pfInitValueIndB, TovixAlgCoreAtLeastOne(ps->iNumOfRegions)),
    TOVIX_MODULE_ARRAY(tRobust, ppiInitRegions, TovixAlgCoreAtLeastOne(ps->iNumOfRegions), 2),
    TOVIX_MODULE_ARRAY(tRobust, ppfInitRegionsInHz, TovixAlgCoreAtLeastOne(ps->iNumOfRegions), 2),
    TOVIX_MODULE_ARRAY(tRobust, ppfNoiseEstdoubleSmoothedTrend, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tRobust, ppfNoiseEstCurrTrend, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tRobust, ppfSmoothedMag, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tRobust, ppfNoiseEstMag, ps->iNumChannels, ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tRobust, "NoiseestAdvancedRobust", "Advanced robust noise estimation",
                      TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays, TOVIX_MODULE_COUNT(kArrays), kTables,
                      TOVIX_MODULE_COUNT(kTables));

// Bin of a region limit in Hz: truncated toward zero; -1 for a limit that is
// not a number or lies outside 0 .. K (such a region is ignored).
T_INT regionBin(T_FLOAT fHz, const tRobust* ps)
{
    // With 16000 Hz and 257 subbands iFftLength is 512, so 1000 Hz gives 1000 / 16000 * 512 = bin
    // 32, and 1010 Hz gives 32.32, also bin 32. With a single subband iFftLength is 0 and every
    // finite limit lands on bin 0.
    const double dBin = double(fHz) / double(ps->fSampleRate) * double(ps->iFftLength);
    // The negated comparison also catches NaN, for which dBin >= 0.0 is false. The range test has
    // to precede the cast, since converting a double that does not fit an integer is undefined. In
    // the example above 8000 Hz is bin 256 and accepted, while 8032 Hz gives 257.02 and returns
    // -1.
    if (!(dBin >= 0.0) || dBin >= double(ps->iNumSubbands))
        return -1;
    return static_cast<T_INT>(dBin);
}

// Region bins and values, and the published estimates they start from.
void applyRegions(tRobust* ps)
{
    const T_INT K = ps->iNumSubbands;
    for (T_INT r = 0; r < ps->iNumOfRegions; r++)
    {
        const T_INT iStart = regionBin(ps->ppfInitRegionsInHz[r][0], ps);
        const T_INT iEnd = regionBin(ps->ppfInitRegionsInHz[r][1], ps);
        // Bins and linear value are stored for every region, including one that is skipped below;
        // skipping only leaves the estimates untouched.
        ps->ppiInitRegions[r][0] = iStart;
        ps->ppiInitRegions[r][1] = iEnd;
        // The division by 10 treats the value as a power level: -20 dB becomes 0.01.
        ps->pfInitValue[r] = TovixAlgCoreMathPow10(ps->pfInitValueIndB[r] / 10.0f);
        // The end bin is exclusive: limits at bins 32 and 64 fill bins 32 to 63. Two limits that
        // truncate to the same bin therefore describe an empty region, which is skipped.
        if (iStart < 0 || iEnd < 0 || iStart >= iEnd || iEnd >= K)
            continue;
        // All channels get the same value, and where regions overlap the later one wins. Only the
        // published estimate is set, not Det; updateBins overwrites it on the next frame without
        // reading it.
        for (T_INT c = 0; c < ps->iNumChannels; c++)
            TovixPalSet1DFloatToValue(ps->ppfNoiseEstMag[c] + iStart, iEnd - iStart, ps->pfInitValue[r]);
    }
}

// Used as a template argument, so the kind of input is settled at compile time and the bin loops
// carry no test for it.
enum Entry
{
    kComplex,
    kMagnitude,
    kPreSmoothed
};

// The per-frame constants, read once for the frame.
struct FrameConstants
{
    T_FLOAT fGamma, fSecondsPerFrame, fSnr, fUp, fDown, fCounterMax;
    T_FLOAT fIncFast, fIncSpeech, fIncNoise, fIncTrend, fDecSlow, fDecTrend;
    T_FLOAT fRatio, fWeightMin;
};

// Detector, trend, counter and published estimate of one channel's bins,
// from the smoothed magnitudes of this frame.  Every comparison is made and
// then only selects follow, so that the loop vectorises (the file is built
// without floating-point traps); the factors apply one after the other as
// in the rule (a factor of 1 is exact).  InitPhase: the detector estimate
// copies the smoothed magnitude.
template <bool InitPhase>
void updateBins(const FrameConstants& f, T_INT K, const T_FLOAT* __restrict pfS, T_FLOAT* __restrict pfN,
                T_FLOAT* __restrict pfDet, T_FLOAT* __restrict pfT, T_FLOAT* __restrict pfD2, T_FLOAT* __restrict pfI)
{
    for (T_INT k = 0; k < K; k++)
    {
        const T_FLOAT s = pfS[k];
        // pfT still holds the marks of the previous frame, already smoothed across frequency, so
        // the trend that steers this frame lags by one. With fGamma 0.1, an old d2 of 0 and a mark
        // of 1, d2 becomes 0.1. This read must stay ahead of the store to pfT[k] below.
        const T_FLOAT d2 = pfD2[k] + f.fGamma * (pfT[k] - pfD2[k]);
        const T_FLOAT det = pfDet[k];
        const T_FLOAT fRun = pfI[k] + f.fSecondsPerFrame;
        // Equality counts as falling, and so does a NaN in s, because the comparison is then
        // false.
        const bool bRising = s > det;
        // fSnr is a linear amplitude ratio. The default 10 dB gives about 3.16, so with Det at
        // 0.01 a bin counts as speech once s exceeds about 0.0316.
        const bool bSpeech = s > det * f.fSnr;
        const bool bTrendUp = d2 > f.fUp;
        const bool bTrendDown = d2 < f.fDown;
        // The run includes the current frame and drops to zero at the first frame that does not
        // rise. With 10 ms frames and the default limit of 6 s, the fast rate begins after about
        // 600 rising frames in a row.
        const T_FLOAT i = bRising ? fRun : 0.0f;
        const bool bFast = i > f.fCounterMax;
        const T_FLOAT fSlowRise = bSpeech ? f.fIncSpeech : f.fIncNoise;
        // The fast rate overrides the speech test. Otherwise a lasting jump of the noise level
        // would keep passing for speech: leaving the trend factor aside, 14 dB take 14 s at the
        // default speech rate of 1 dB/s but 0.35 s at the fast rate of 40 dB/s.
        const T_FLOAT fRise = bFast ? f.fIncFast : fSlowRise;
        const T_FLOAT fRiseTrend = bTrendUp ? f.fIncTrend : 1.0f;
        const T_FLOAT fFallTrend = bTrendDown ? f.fDecTrend : 1.0f;
        T_FLOAT fNew = det * (bRising ? fRise : f.fDecSlow);
        // A trend factor acts only in its own direction, so an upward trend does not slow a fall.
        // Multiplying factors adds their rates: by default a noise-like bin with a clear upward
        // trend rises at 6 + 15 = 21 dB/s, and one with a clear downward trend falls at 20 + 20 =
        // 40 dB/s.
        fNew = fNew * (bRising ? fRiseTrend : fFallTrend);
        // Only the result is replaced. The run length and the trend mark still come from comparing
        // s with the old Det, which after the first frame of this phase is the previous frame's
        // smoothed magnitude.
        if constexpr (InitPhase)
            fNew = s;
        // Det changes by multiplication alone, so from zero it could never rise again. A NaN fails
        // the comparison and becomes the floor too.
        fNew = fNew > kFloor ? fNew : kFloor;
        // Wiener-like weight; a quotient that is not a number counts as 1.
        const T_FLOAT q = fNew / s * f.fRatio;
        // With the default 10 dB ratio and minimum weight 0.1, w is 1 while s is at most about 10
        // dB above Det, and 0 once s is more than about 20 dB above it. In between, Det 0.02 and s
        // 0.1 give q = 0.2 * 3.162 = 0.632 and w = 0.4, so the published value is 0.6 * 0.02 + 0.4
        // * 0.1 = 0.052.
        T_FLOAT w = q * q;
        w = w < 1.0f ? w : 1.0f;
        w = w < f.fWeightMin ? 0.0f : w;
        pfD2[k] = d2;
        // This is a raw mark; processFrame smooths it across frequency at the start of the next
        // frame.
        pfT[k] = bRising ? kTrendRising : kTrendFalling;
        pfI[k] = i;
        pfDet[k] = fNew;
        // The floor holds for Det, not for this value: a pre-smoothed s of 0 gives an infinite q,
        // hence w = 1 and a published 0.
        pfN[k] = (1.0f - w) * fNew + w * s;
    }
}

// One frame of every entry; In is the input's element type.
template <Entry E, typename In>
void processFrame(tRobust* ps, In** ppInput)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT K = ps->iNumSubbands;
    const T_INT C = ps->iNumChannels;
    // Everything a tab may rewrite, read once for the frame.
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothMagFactor);
    const T_FLOAT fBeta = TovixAlgCoreFieldLoad(&ps->fSmoothFreqTrendFactor);
    // Each field is loaded on its own, so a rewrite between two loads can mix old and new settings
    // for one frame. Working from this copy still gives every channel and bin of the frame the
    // same set.
    FrameConstants f;
    f.fGamma = TovixAlgCoreFieldLoad(&ps->fSmoothTimeTrendFactor);
    f.fSecondsPerFrame = ps->fSecondsPerFrame;
    f.fSnr = TovixAlgCoreFieldLoad(&ps->fSNRThresh);
    f.fUp = TovixAlgCoreFieldLoad(&ps->fThreshTrendUp);
    f.fDown = TovixAlgCoreFieldLoad(&ps->fThreshTrendDown);
    f.fCounterMax = TovixAlgCoreFieldLoad(&ps->fCounterMaxInSeconds);
    f.fIncFast = TovixAlgCoreFieldLoad(&ps->fNoiseIncFastFactor);
    f.fIncSpeech = TovixAlgCoreFieldLoad(&ps->fNoiseIncSlowSpeechFactor);
    f.fIncNoise = TovixAlgCoreFieldLoad(&ps->fNoiseIncSlowNoiseFactor);
    f.fIncTrend = TovixAlgCoreFieldLoad(&ps->fNoiseIncTrendUpFactor);
    f.fDecSlow = TovixAlgCoreFieldLoad(&ps->fNoiseDecSlowFactor);
    f.fDecTrend = TovixAlgCoreFieldLoad(&ps->fNoiseDecTrendDownFactor);
    // For input smoothed by the caller the weight is plainly (Det / S)^2: it reaches 1 only when
    // Det is at least S, and with the default minimum weight it is 0 once S exceeds about 3.16
    // times Det.
    f.fRatio = E == kPreSmoothed ? 1.0f : TovixAlgCoreFieldLoad(&ps->fEstimateToInstRatio);
    f.fWeightMin = TovixAlgCoreFieldLoad(&ps->fThreshWeightMin);

    // Trend marks of the last frame, smoothed across frequency: up, then
    // down.  The channels' recursions are independent; running them side by
    // side hides the latency of each step.
    const T_FLOAT fKeep = 1.0f - fBeta;
    T_FLOAT** ppfT = ps->ppfNoiseEstCurrTrend;
    // Both passes work in place, each step taking the already smoothed neighbour, so the order
    // over k is essential. With fBeta 0.5 the marks 1, -4, 1 become 1, -1.5, -0.25 on the way up.
    for (T_INT k = 1; k < K; k++)
        for (T_INT c = 0; c < C; c++)
            ppfT[c][k] = fKeep * ppfT[c][k - 1] + fBeta * ppfT[c][k];
    // The way down starts from the result of the way up, which lets a mark influence bins on both
    // sides: the example ends as 0.0625, -0.875, -0.25. The top bin has no upper neighbour and
    // stays as it is; with one subband neither loop runs.
    for (T_INT k = K - 2; k >= 0; k--)
        for (T_INT c = 0; c < C; c++)
            ppfT[c][k] = fKeep * ppfT[c][k + 1] + fBeta * ppfT[c][k];
    // Time advances before the test, so the current frame counts. With 10 ms frames and the
    // default 0.046 s, four frames copy S into Det and the fifth, at 0.05 s, starts the normal
    // update. A configured start at or beyond the limit leaves the phase out.
    ps->fElapsedSeconds += f.fSecondsPerFrame;
    const bool bInitPhase = ps->fElapsedSeconds < TovixAlgCoreFieldLoad(&ps->fInitTimeInSeconds);

    for (T_INT c = 0; c < C; c++)
    {
        // __restrict promises that the input does not overlap the arrays written here, so a caller
        // must not pass the module's own ppfSmoothedMag back in.
        const In* __restrict pX = ppInput[c];
        T_FLOAT* __restrict pfS = ps->ppfSmoothedMag[c];
        // The smoothed magnitudes first, in a loop of their own.
        if constexpr (E == kComplex)
            for (T_INT k = 0; k < K; k++)
                pfS[k] += a * (std::fabs(pX[k].im) + std::fabs(pX[k].re) + kMagnitudeOffset - pfS[k]);
        else if constexpr (E == kMagnitude)
            for (T_INT k = 0; k < K; k++)
            {
                const T_FLOAT s = pfS[k] + a * (pX[k] - pfS[k]);
                // Written so that a NaN fails the comparison and becomes the floor; otherwise it
                // would stay in the recursion on every later frame.
                pfS[k] = s > kFloor ? s : kFloor;
            }
        else
            for (T_INT k = 0; k < K; k++)
                pfS[k] = pX[k];
        if (bInitPhase)
            updateBins<true>(f, K, pfS, ps->ppfNoiseEstMag[c], ps->ppfNoiseEstDetMag[c], ps->ppfNoiseEstCurrTrend[c],
                             ps->ppfNoiseEstdoubleSmoothedTrend[c], ps->ppfCounterStatusInc[c]);
        else
            updateBins<false>(f, K, pfS, ps->ppfNoiseEstMag[c], ps->ppfNoiseEstDetMag[c], ps->ppfNoiseEstCurrTrend[c],
                              ps->ppfNoiseEstdoubleSmoothedTrend[c], ps->ppfCounterStatusInc[c]);
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseestAdvancedRobustGetType()
{
    return &kType;
}

// Has to run after any change of a rate or dB value, because processing loads only the derived
// fields. The trend thresholds, the minimum weight and the two time limits are loaded directly and
// need no call.
void TovixAlgCoreCommonNoiseestAdvancedRobustUpdateFactors(tTovixAlgCoreCommonNoiseestAdvancedRobust* ps)
{
    const T_FLOAT fs = ps->fSampleRate;
    const T_INT R = ps->iFrameshift;
    TovixAlgCoreFieldStore(&ps->fSmoothMagFactor,
                           TovixAlgCoreMathDbPerSecondToSmoothing(ps->fTimeConstSmMagdBperSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fSmoothFreqTrendFactor,
                           TovixAlgCoreMathDbPerSecondToSmoothing(ps->fTimeConstSmFreqCurrTrenddBperSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fSmoothTimeTrendFactor,
                           TovixAlgCoreMathDbPerSecondToSmoothing(ps->fTimeConstSmTimeCurrTrenddBperSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fNoiseIncFastFactor,
                           TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseIncFastdBPerSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fNoiseIncSlowSpeechFactor,
                           TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseIncSlowSpeechdBPerSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fNoiseIncSlowNoiseFactor,
                           TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseIncSlowNoisedBPerSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fNoiseIncTrendUpFactor,
                           TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseIncTrendUpdBPerSecond, fs, R));
    // Decrease rates are configured as positive numbers; the minus sign turns them into factors
    // that lower Det.
    TovixAlgCoreFieldStore(&ps->fNoiseDecSlowFactor,
                           TovixAlgCoreMathDbPerSecondToFactor(-ps->fNoiseDecSlowdBPerSecond, fs, R));
    TovixAlgCoreFieldStore(&ps->fNoiseDecTrendDownFactor,
                           TovixAlgCoreMathDbPerSecondToFactor(-ps->fNoiseDecTrendDowndBPerSecond, fs, R));
    // These two are amplitude ratios, 10 dB giving about 3.16, whereas the start value below is a
    // power level, -3 dB giving about 0.5.
    TovixAlgCoreFieldStore(&ps->fSNRThresh, TovixAlgCoreMathDbToLinear(ps->fSNRThreshIndB));
    TovixAlgCoreFieldStore(&ps->fEstimateToInstRatio, TovixAlgCoreMathDbToLinear(ps->fEstimateToInstRatioIndB));
    // A plain store is enough for this field here, as only Init and Reset read it, not
    // processFrame.
    ps->fDefaultInitValueLin = TovixAlgCoreMathPow10(ps->fDefaultInitValue / 10.0f);
}

// Returns nullptr on unusable arguments or a failed allocation; otherwise the caller owns the
// module and releases it with the Free function below.
tTovixAlgCoreCommonNoiseestAdvancedRobust* TovixAlgCoreCommonNoiseestAdvancedRobustInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, T_FLOAT fSampleRate, T_INT iNumSubbands,
    T_INT iFrameshift, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of advanced robust noise estimation...", TOVIX_MESSAGE_DEBUG);
    // Written as !(fSampleRate > 0.0f) so that NaN is refused as well. The sample rate is a
    // divisor further down, and the counts size the arrays.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumSubbands < 1 || iNumChannels < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Advanced robust noise estimation: frameshift %d, sample rate %g Hz, %d subbands and %d "
                             "channels cannot be used.",
                             iFrameshift, double(fSampleRate), iNumSubbands, iNumChannels);
        return nullptr;
    }
    tRobust* ps =
        TovixAlgCoreModuleCreate<tRobust>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of of advanced robust noise estimation!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    if (pcPrefix == nullptr)
        pcPrefix = "";
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    ps->iFftLength = 2 * iNumSubbands - 2;
    ps->fSecondsPerFrame = static_cast<T_FLOAT>(iFrameshift) / fSampleRate;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    // Must follow the read and precede the fills below, which use fDefaultInitValueLin.
    TovixAlgCoreCommonNoiseestAdvancedRobustUpdateFactors(ps);
    // The elapsed time starts where the configuration says; the configured
    // value stays apart from the running one, so a configuration written
    // later saves what was read, not how long the module has run.
    ps->fElapsedSeconds = ps->fCounterInitInSeconds;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMessage("Initialization of the advanced robust noise estimation failed!", TOVIX_MESSAGE_ERROR);
        // Some arrays may already exist at this point, so the module goes through the regular
        // release path.
        TovixAlgCoreCommonNoiseestAdvancedRobustFree(ps);
        return nullptr;
    }
    TovixAlgCoreParamTableSetDefaults(&kRegionsTable, ps, iFrameshift, fSampleRate);
    if (ps->iNumOfRegions > 0)
        TovixAlgCoreParamTableRead(&kRegionsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    for (T_INT c = 0; c < iNumChannels; c++)
    {
        TovixPalSet1DFloatToValue(ps->ppfSmoothedMag[c], iNumSubbands, kSmoothedStart);
        TovixPalSet1DFloatToValue(ps->ppfNoiseEstMag[c], iNumSubbands, ps->fDefaultInitValueLin);
        TovixPalSet1DFloatToValue(ps->ppfNoiseEstDetMag[c], iNumSubbands, kDetectorStart);
    }
    // Comes after the default fill, which would otherwise wipe out the region values.
    applyRegions(ps);
    TovixAlgCoreMessage("Initialization of the advanced robust noise estimation successful.", TOVIX_MESSAGE_DEBUG);
    return ps;
}

// The magnitude used is |re| + |im|: for re 3 and im 4 it is 7 where the true magnitude is 5. The
// excess is at most a factor of the square root of 2, about 3 dB.
void TovixAlgCoreCommonNoiseestAdvancedRobustProcess(tTovixAlgCoreCommonNoiseestAdvancedRobust* ps,
                                                     tTovixAlgCoreComplex** ppcSpectra)
{
    processFrame<kComplex>(ps, ppcSpectra);
}

void TovixAlgCoreCommonNoiseestAdvancedRobustProcessMagnitude(tTovixAlgCoreCommonNoiseestAdvancedRobust* ps,
                                                              T_FLOAT** ppfMagnitude)
{
    processFrame<kMagnitude>(ps, ppfMagnitude);
}

void TovixAlgCoreCommonNoiseestAdvancedRobustProcessSmoothed(tTovixAlgCoreCommonNoiseestAdvancedRobust* ps,
                                                             T_FLOAT** ppfSmoothedMag)
{
    processFrame<kPreSmoothed>(ps, ppfSmoothedMag);
}

// Neither allocates nor reads the configuration; the stored region limits and dB values are
// applied afresh. As the elapsed time is kept, a module past its init phase does not enter it
// again, and Det moves away from 0.5 only by the rise and fall factors.
int TovixAlgCoreCommonNoiseestAdvancedRobustReset(tTovixAlgCoreCommonNoiseestAdvancedRobust* ps)
{
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        TovixPalSet1DFloatToValue(ps->ppfSmoothedMag[c], ps->iNumSubbands, ps->fDefaultInitValueLin);
        TovixPalSet1DFloatToValue(ps->ppfNoiseEstMag[c], ps->iNumSubbands, ps->fDefaultInitValueLin);
        TovixPalSet1DFloatToValue(ps->ppfNoiseEstDetMag[c], ps->iNumSubbands, kDetectorStart);
        TovixPalSet1DFloatToZero(ps->ppfCounterStatusInc[c], ps->iNumSubbands);
        TovixPalSet1DFloatToZero(ps->ppfNoiseEstCurrTrend[c], ps->iNumSubbands);
        TovixPalSet1DFloatToZero(ps->ppfNoiseEstdoubleSmoothedTrend[c], ps->iNumSubbands);
    }
    applyRegions(ps);
    return 0;
}

int TovixAlgCoreCommonNoiseestAdvancedRobustFree(tTovixAlgCoreCommonNoiseestAdvancedRobust* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
