/*
 * Tracks a noise floor per channel and subband by comparing a smoothed magnitude with the current
 * estimate and multiplying the estimate by one of five per-frame factors. Init turns rates and
 * durations into factors and counter limits, allocates the arrays and ends in the reset, so
 * processing can start right after it. Each process call first updates the smoothed magnitudes of
 * a channel, then uses them to advance the run counters and the estimate. All state lives in the
 * instance and carries over from frame to frame, so frames must arrive in order.
 */
#include "core/common/noiseest_advanced.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonNoiseestAdvanced tAdvanced;

// Keeps the magnitude fed to the smoother above zero even when a bin is exactly zero.
const T_FLOAT kMagnitudeOffset = 1e-10f;
// Shared by both arrays on reset: with S equal to N, a first magnitude below 0.5 begins a falling
// run.
const T_FLOAT kStart = 0.5f;

// The sizes are expressions on the instance, so its channel and subband counts have to be set
// before the arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAdvanced, ppfCounterStatusDec, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tAdvanced, ppfCounterStatusInc, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tAdvanced, pfLocEps, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tAdvanced, ppfSmoothedMag, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tAdvanced, ppfNoiseEstMag, ps->iNumChannels, ps->iNumSubbands),
};
// Creation, array allocation and destruction must all be given this same descriptor.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tAdvanced, "Noiseestadvanced", "Advanced noise estimation", TOVIX_MODULE_PROFILER_NONE,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseestAdvancedGetType()
{
    return &kType;
}

tTovixAlgCoreCommonNoiseestAdvanced* TovixAlgCoreCommonNoiseestAdvancedInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                                            T_INT iFrameshift, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of advanced noise estimation...", TOVIX_MESSAGE_DEBUG);
    // Written as a negated comparison so that a NaN sample rate is refused too; the frameshift
    // check also protects the division fs/R below.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumSubbands < 1 || iNumChannels < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Advanced noise estimation: frameshift %d, sample rate %g Hz, %d subbands and %d channels "
                             "cannot be used.",
                             iFrameshift, double(fSampleRate), iNumSubbands, iNumChannels);
        return nullptr;
    }
    tAdvanced* ps = TovixAlgCoreModuleCreate<tAdvanced>(&kType, psMemParent, nullptr, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    const T_FLOAT fs = fSampleRate;
    const T_INT R = iFrameshift;
    ps->fSmoothingTimeConstant = 300.0f;
    ps->fSmoothingFactor = TovixAlgCoreMathDbPerSecondToSmoothing(ps->fSmoothingTimeConstant, fs, R);
    ps->fIncAvgdBPerSecond = 10.0f;
    ps->fIncAvgFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fIncAvgdBPerSecond, fs, R);
    ps->fIncSlowdBPerSecond = 1.0f;
    ps->fIncSlowFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fIncSlowdBPerSecond, fs, R);
    ps->fIncFastdBPerSecond = 30.0f;
    ps->fIncFastFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fIncFastdBPerSecond, fs, R);
    ps->fDecSlowdBPerSecond = 6.0f;
    // The falling rates are stored as positive numbers and negated here, which makes the factor
    // shrink the estimate.
    ps->fDecSlowFactor = TovixAlgCoreMathDbPerSecondToFactor(-ps->fDecSlowdBPerSecond, fs, R);
    ps->fDecFastdBPerSecond = 20.0f;
    ps->fDecFastFactor = TovixAlgCoreMathDbPerSecondToFactor(-ps->fDecFastdBPerSecond, fs, R);
    ps->fSpeechThresholddB = 8.0f;
    ps->fSpeechThreshold = TovixAlgCoreMathDbToLinear(ps->fSpeechThresholddB);
    // Counter units: fs/R per frame, limits in seconds times (fs/R)^2.
    const T_FLOAT fFramesPerSecond = fs / static_cast<T_FLOAT>(R);
    // Example: fs = 16000 and R = 128 give 125 frames per second, so a counter grows by 125 per
    // frame and one second is 15625 units. The 3 s limit is then 46875, reached after 375 rising
    // frames.
    const T_FLOAT fUnitsPerSecond = fFramesPerSecond * fFramesPerSecond;
    ps->fCounterIncrement = fFramesPerSecond;
    ps->fCounterMaxInSeconds = 20.0f;
    ps->fCounterMax = ps->fCounterMaxInSeconds * fUnitsPerSecond;
    ps->fFastIncThresholdInSeconds = 3.0f;
    ps->fFastIncThreshold = ps->fFastIncThresholdInSeconds * fUnitsPerSecond;
    ps->fFastDecThresholdInSeconds = 0.05f;
    ps->fFastDecThreshold = ps->fFastDecThresholdInSeconds * fUnitsPerSecond;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonNoiseestAdvancedFree(ps);
        return nullptr;
    }
    // The reset does not touch this floor, so it has to be filled here once, before any frame
    // runs.
    TovixPalSet1DFloatToValue(ps->pfLocEps, iNumSubbands, 1e-10f);
    TovixAlgCoreCommonNoiseestAdvancedReset(ps);
    return ps;
}

void TovixAlgCoreCommonNoiseestAdvancedProcess(tTovixAlgCoreCommonNoiseestAdvanced* ps,
                                               tTovixAlgCoreComplex** ppcSpectra)
{
    const T_INT K = ps->iNumSubbands;
    // Everything a tab may rewrite, read once for the frame.
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothingFactor);
    // Each value is loaded on its own, so one frame may combine a freshly written factor with an
    // older threshold.
    const T_FLOAT fIncAvg = TovixAlgCoreFieldLoad(&ps->fIncAvgFactor);
    const T_FLOAT fIncSlow = TovixAlgCoreFieldLoad(&ps->fIncSlowFactor);
    const T_FLOAT fIncFast = TovixAlgCoreFieldLoad(&ps->fIncFastFactor);
    const T_FLOAT fDecSlow = TovixAlgCoreFieldLoad(&ps->fDecSlowFactor);
    const T_FLOAT fDecFast = TovixAlgCoreFieldLoad(&ps->fDecFastFactor);
    const T_FLOAT fSpeech = TovixAlgCoreFieldLoad(&ps->fSpeechThreshold);
    const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fCounterMax);
    const T_FLOAT fStep = TovixAlgCoreFieldLoad(&ps->fCounterIncrement);
    const T_FLOAT fFastInc = TovixAlgCoreFieldLoad(&ps->fFastIncThreshold);
    const T_FLOAT fFastDec = TovixAlgCoreFieldLoad(&ps->fFastDecThreshold);
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        // The restrict qualifiers promise that these arrays do not overlap; passing spectra that
        // share memory with the state would break that.
        const tTovixAlgCoreComplex* __restrict pcX = ppcSpectra[c];
        T_FLOAT* __restrict pfS = ps->ppfSmoothedMag[c];
        T_FLOAT* __restrict pfN = ps->ppfNoiseEstMag[c];
        T_FLOAT* __restrict pfI = ps->ppfCounterStatusInc[c];
        T_FLOAT* __restrict pfD = ps->ppfCounterStatusDec[c];
        const T_FLOAT* __restrict pfEps = ps->pfLocEps;
        // Every comparison made, then only selects: the loop vectorises
        // (no comparison hides behind another).  The tests use the counters
        // after this frame's step.
        for (T_INT k = 0; k < K; k++)
            pfS[k] += a * (std::fabs(pcX[k].im) + std::fabs(pcX[k].re) + kMagnitudeOffset - pfS[k]);
        for (T_INT k = 0; k < K; k++)
        {
            const T_FLOAT s = pfS[k];
            const T_FLOAT n = pfN[k];
            const T_FLOAT fI0 = pfI[k] + fStep;
            const T_FLOAT fD0 = pfD[k] + fStep;
            // The cap bounds the counters in endless runs. It must stay above the fast increment
            // threshold: the test below is strict, so a cap at or under that threshold would rule
            // out the fast rise.
            const T_FLOAT fI = fI0 < fMax ? fI0 : fMax;
            const T_FLOAT fD = fD0 < fMax ? fD0 : fMax;
            // Equality counts as falling, so an estimate that exactly meets the magnitude is
            // lowered again.
            const bool bRising = s > n;
            const bool bSpeech = s > n * fSpeech;
            // Only the counter of the current direction survives; the other is cleared, so a
            // single frame in the opposite direction starts the run length over.
            const T_FLOAT i = bRising ? fI : 0.0f;
            const T_FLOAT d = bRising ? 0.0f : fD;
            const bool bFastRise = i > fFastInc;
            // With 125 frames per second the limit is 781.25 units: six falling frames (750) are
            // fast, the seventh (875) is slow. During a rise d is 0 and this is true, but the
            // result is not selected.
            const bool bFastFall = d < fFastDec;
            const T_FLOAT fSlowRise = bSpeech ? fIncSlow : fIncAvg;
            // A long run overrides the speech test, so after a lasting jump in level the estimate
            // still catches up although S stays far above N.
            const T_FLOAT fRise = bFastRise ? fIncFast : fSlowRise;
            const T_FLOAT fFall = bFastFall ? fDecFast : fDecSlow;
            const T_FLOAT fNew = n * (bRising ? fRise : fFall);
            // The update is purely multiplicative, so an estimate that reached zero could never
            // rise again; the floor prevents that.
            pfN[k] = pfEps[k] > fNew ? pfEps[k] : fNew;
            pfI[k] = i;
            pfD[k] = d;
        }
    }
}

int TovixAlgCoreCommonNoiseestAdvancedReset(tTovixAlgCoreCommonNoiseestAdvanced* ps)
{
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        TovixPalSet1DFloatToValue(ps->ppfSmoothedMag[c], ps->iNumSubbands, kStart);
        TovixPalSet1DFloatToValue(ps->ppfNoiseEstMag[c], ps->iNumSubbands, kStart);
        // Cleared counters make the next run count from its first frame, so an initial fall begins
        // in its fast part.
        TovixPalSet1DFloatToZero(ps->ppfCounterStatusInc[c], ps->iNumSubbands);
        TovixPalSet1DFloatToZero(ps->ppfCounterStatusDec[c], ps->iNumSubbands);
    }
    return 0;
}

int TovixAlgCoreCommonNoiseestAdvancedFree(tTovixAlgCoreCommonNoiseestAdvanced* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
