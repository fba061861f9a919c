/*
 * Keeps a noise floor per channel and subband that is multiplied up while the smoothed magnitude
 * lies above it and down otherwise, with a lower bound per bin. Two process calls smooth their
 * input through smoothAndEstimate, while the third takes magnitudes already smoothed and goes
 * straight to updateEstimates. Init decides whether the first two have any effect, since it
 * allocates ppfSmoothedMag only when bSmoothedMagnitude is set. Processing loads the factors on
 * each call, so a changed rate acts once UpdateFactors has converted it.
 */
#include "core/common/noiseest_basic.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonNoiseestBasic tBasic;

// Offset added to every magnitude: the smoothed magnitude of digital silence
// settles at 1e-10 instead of decaying through denormals.
const T_FLOAT kMagnitudeOffset = 1e-10f;
// Smoothed magnitudes and estimates start equal, so the first smoothing step alone decides the
// first direction: input quieter than 0.5 makes the estimate fall, louder input makes it rise.
const T_FLOAT kStart = 0.5f;

// Rates in dB/s.  Negative rates would turn rising into falling, and rates
// beyond these bounds give factors no float holds at long frames.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tBasic, bActive, "Active%p").byDefault(1),
    TOVIX_PARAM(tBasic, fSmoothingTimeCostantMagnitude, "SmoothingTimeCostantMagnitude")
        .alsoWritten("Smoothing Time Costant Magnitude", TOVIX_NOISEEST_SPELLING_WORDS)
        .byDefault(300.0)
        .range(0.0, 1e5)
        .unit("dB/s"),
    TOVIX_PARAM(tBasic, fNoiseestIncrease, "NoiseestIncrease").byDefault(3.0).range(0.0, 1000.0).unit("dB/s"),
    TOVIX_PARAM(tBasic, fNoiseestDecrease, "NoiseestDecrease").byDefault(10.0).range(0.0, 1000.0).unit("dB/s"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Basic noise estimation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Released last listed first: estimates, smoothed magnitudes, bounds.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tBasic, pfLocEps, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_MANAGED(tBasic, ppfSmoothedMag, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBasic, ppfNoiseEstMag, ps->iNumChannels, ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tBasic, "Noiseestbasic", "Basic noise estimation", TOVIX_MODULE_PROFILER_NONE, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The estimate update of one channel: up while S > N (strictly), down
// otherwise, then the lower bound.  Written with selects so that it
// vectorises.
inline void updateEstimates(const T_FLOAT* __restrict pfS, T_FLOAT* __restrict pfN, const T_FLOAT* __restrict pfEps,
                            T_INT K, T_FLOAT fInc, T_FLOAT fDec)
{
    for (T_INT k = 0; k < K; k++)
    {
        // The estimate never settles on a constant S but steps up past it and down again. With the
        // default rates of 3 dB/s up and 10 dB/s down, the two balance when S lies above N in 10 /
        // 13, about 77 %, of the frames, so N stays near the lower values of a fluctuating
        // magnitude.
        const T_FLOAT n = pfN[k] * (pfS[k] > pfN[k] ? fInc : fDec);
        // The bound is applied after the factor, because an estimate that reached zero could not
        // be multiplied back up.
        pfN[k] = pfEps[k] > n ? pfEps[k] : n;
    }
}

// One frame of either input: each channel's magnitudes (magnitudeOf of its
// bins) smoothed, then the estimates follow the smoothed magnitudes.
template <typename In, typename MagnitudeOf>
inline void smoothAndEstimate(tTovixAlgCoreCommonNoiseestBasic* ps, In* const* ppIn, MagnitudeOf magnitudeOf)
{
    // Without smoothing memory the call does nothing and the estimates keep their values; such a
    // module is driven through ProcessSmoothed.
    if (ps->ppfSmoothedMag == nullptr)
        return;
    const T_INT K = ps->iNumSubbands;
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothingFactor);
    const T_FLOAT fInc = TovixAlgCoreFieldLoad(&ps->fIncreaseFactor);
    const T_FLOAT fDec = TovixAlgCoreFieldLoad(&ps->fDecreaseFactor);
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        const In* __restrict pX = ppIn[c];
        T_FLOAT* __restrict pfS = ps->ppfSmoothedMag[c];
        // Leaving the tiny offset aside, a = 0.25 moves a smoothed value of 0.5 towards an input
        // of 0.1 by 0.25 * (0.1 - 0.5), giving 0.4.
        for (T_INT k = 0; k < K; k++)
            pfS[k] += a * (magnitudeOf(pX[k]) + kMagnitudeOffset - pfS[k]);
        // Runs after the smoothing loop so that the comparison sees this frame's S. All channels
        // share the one set of bounds in pfLocEps.
        updateEstimates(pfS, ps->ppfNoiseEstMag[c], ps->pfLocEps, K, fInc, fDec);
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseestBasicGetType()
{
    return &kType;
}

// Must be called after a rate changes, since processing reads only the three stored factors. The
// decrease is configured as a positive rate and negated here.
void TovixAlgCoreCommonNoiseestBasicUpdateFactors(tTovixAlgCoreCommonNoiseestBasic* ps)
{
    const T_FLOAT fs = ps->fSampleRate;
    const T_INT R = ps->iFrameshift;
    // A module without its own smoothing gets 0, a value it does not use because smoothAndEstimate
    // returns before loading it.
    TovixAlgCoreFieldStore(&ps->fSmoothingFactor,
                           ps->bSmoothedMagnitude
                               ? TovixAlgCoreMathDbPerSecondToSmoothing(ps->fSmoothingTimeCostantMagnitude, fs, R)
                               : 0.0f);
    TovixAlgCoreFieldStore(&ps->fIncreaseFactor, TovixAlgCoreMathDbPerSecondToFactor(ps->fNoiseestIncrease, fs, R));
    TovixAlgCoreFieldStore(&ps->fDecreaseFactor, TovixAlgCoreMathDbPerSecondToFactor(-ps->fNoiseestDecrease, fs, R));
}

// Returns nullptr on unusable arguments or a failed allocation; otherwise the caller owns the
// module and releases it with the Free function below.
tTovixAlgCoreCommonNoiseestBasic* TovixAlgCoreCommonNoiseestBasicInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      const tTovixAlgCoreConfig* psConfig,
                                                                      const char* pcPrefix, T_BOOL bSmoothedMagnitude,
                                                                      T_FLOAT fSampleRate, T_INT iNumSubbands,
                                                                      T_INT iFrameshift, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of basic noise estimation...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumSubbands < 1 || iNumChannels < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Basic noise estimation: frameshift %d, sample rate %g Hz, %d subbands and %d channels "
                             "cannot be used.",
                             iFrameshift, double(fSampleRate), iNumSubbands, iNumChannels);
        return nullptr;
    }
    tBasic* ps = TovixAlgCoreModuleCreate<tBasic>(&kType, psMemParent, nullptr, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    ps->bSmoothedMagnitude = bSmoothedMagnitude ? 1 : 0;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix != nullptr ? pcPrefix : "", psConfig, iFrameshift,
                               fSampleRate);
    TovixAlgCoreCommonNoiseestBasicUpdateFactors(ps);
    // ppfSmoothedMag is requested by name and only when smoothing is wanted; its absence is what
    // smoothAndEstimate and Reset test for. If the first allocation fails, the second is not
    // tried.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        (ps->bSmoothedMagnitude && TovixAlgCoreModuleAllocArray(&kType, ps, "ppfSmoothedMag") != 0))
    {
        TovixAlgCoreCommonNoiseestBasicFree(ps);
        return nullptr;
    }
    // Filled once, here, because Reset leaves the bounds alone. It has to happen before the first
    // frame, which already compares against them.
    TovixPalSet1DFloatToValue(ps->pfLocEps, iNumSubbands, 1e-10f);
    // Start values come from Reset, so a new module and a reset one begin with the same magnitudes
    // and estimates.
    TovixAlgCoreCommonNoiseestBasicReset(ps);
    return ps;
}

// The magnitudes are taken as they are and smoothed here; ones the caller has smoothed belong in
// ProcessSmoothed, or they would be smoothed twice.
void TovixAlgCoreCommonNoiseestBasicProcess(tTovixAlgCoreCommonNoiseestBasic* ps, T_FLOAT** ppfMagnitude)
{
    smoothAndEstimate(ps, ppfMagnitude, [](T_FLOAT fX) { return fX; });
}

void TovixAlgCoreCommonNoiseestBasicProcessComplex(tTovixAlgCoreCommonNoiseestBasic* ps,
                                                   tTovixAlgCoreComplex** ppcSpectra)
{
    // |re| + |im| stands for the magnitude (no square root).
    smoothAndEstimate(ps, ppcSpectra,
                      [](const tTovixAlgCoreComplex& cX) { return std::fabs(cX.im) + std::fabs(cX.re); });
}

// Works with or without bSmoothedMagnitude, as it reads the caller's array and leaves
// ppfSmoothedMag untouched. The array needs a row of iNumSubbands values for each channel.
void TovixAlgCoreCommonNoiseestBasicProcessSmoothed(tTovixAlgCoreCommonNoiseestBasic* ps, T_FLOAT** ppfSmoothedMag)
{
    const T_FLOAT fInc = TovixAlgCoreFieldLoad(&ps->fIncreaseFactor);
    const T_FLOAT fDec = TovixAlgCoreFieldLoad(&ps->fDecreaseFactor);
    for (T_INT c = 0; c < ps->iNumChannels; c++)
        updateEstimates(ppfSmoothedMag[c], ps->ppfNoiseEstMag[c], ps->pfLocEps, ps->iNumSubbands, fInc, fDec);
}

// Restores only the running state; factors, rates and lower bounds stay as they are.
int TovixAlgCoreCommonNoiseestBasicReset(tTovixAlgCoreCommonNoiseestBasic* ps)
{
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        if (ps->ppfSmoothedMag != nullptr)
            TovixPalSet1DFloatToValue(ps->ppfSmoothedMag[c], ps->iNumSubbands, kStart);
        TovixPalSet1DFloatToValue(ps->ppfNoiseEstMag[c], ps->iNumSubbands, kStart);
    }
    return 0;
}

int TovixAlgCoreCommonNoiseestBasicFree(tTovixAlgCoreCommonNoiseestBasic* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
