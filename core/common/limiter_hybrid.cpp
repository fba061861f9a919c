/*
 * Limits each channel with a gain driven by a smoothed peak envelope, followed by a hard clip.
 * Thresholds are set in dB but applied as linear factors, so UpdateThresholds must follow each
 * change and precede the next Process that should use it. Init derives the smoothing coefficients
 * and the factors from the defaults; an owner may then load its own keys through ReadOwnerKeys,
 * which refreshes the factors itself. Between frames only the envelope carries signal history, and
 * Reset clears just that.
 */
#include "core/common/limiter_hybrid.h"
#include "core/common/limiter_hybrid_keys.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonLimiterHybrid tHybrid;

// Thresholds that are not numbers or infinite would switch the limiting
// off; anything within +-300 dB is taken.
const tTovixAlgCoreParam kThresholds[] = {
    TOVIX_PARAM(tHybrid, fSoftThreshold, "SoftlimiterThreshold").byDefault(4.0).range(-300, 300).unit("dB"),
    TOVIX_PARAM(tHybrid, fHardThreshold, "HardlimiterThreshold").byDefault(0.1).range(-300, 300).unit("dB"),
};
const tTovixAlgCoreParamTable kThresholdsTable = TOVIX_PARAM_TABLE("Hybrid limiter thresholds", kThresholds);
const tTovixAlgCoreParamTable* const kTables[] = {&kThresholdsTable};

// The keys of owners that build a hybrid limiter of their own: the owner's
// name for the limiter sits inside the threshold keys, its switch name after
// "Active".  Same defaults and range as above.
const tTovixAlgCoreParam kOwnerKeys[] = {
    TOVIX_PARAM(tHybrid, bActive, "Active%p").written("Active %p").byDefault(1),
    TOVIX_PARAM(tHybrid, fSoftThreshold, "Softlimiter%pThreshold").byDefault(4.0).range(-300, 300).unit("dB"),
    TOVIX_PARAM(tHybrid, fHardThreshold, "Hardlimiter%pThreshold").byDefault(0.1).range(-300, 300).unit("dB"),
};
const tTovixAlgCoreParamTable kOwnerKeysTable = TOVIX_PARAM_TABLE("Hybrid limiter of an owner", kOwnerKeys);

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tHybrid, pfShortTermMag, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tHybrid, "Softlim", "Hybrid limiter", TOVIX_MODULE_PROFILER_NONE, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Per-sample smoothing constant of a rate in dB/s: the exponent in single
// precision, raised in double precision.
T_FLOAT rateCoefficient(T_FLOAT fRate, T_FLOAT fSampleRate)
{
    // At 16000 Hz the attack rate of 40000 dB/s gives an exponent of -0.125 and a coefficient of
    // about 0.25; the release rate of 1000 dB/s gives about 0.0072. The envelope thus rises fast
    // and falls slowly.
    const T_FLOAT fExponent = -fRate / 20.0f / fSampleRate;
    return static_cast<T_FLOAT>(1.0 - std::pow(10.0, static_cast<double>(fExponent)));
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonLimiterHybridGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreCommonLimiterHybridOwnerTable()
{
    return &kOwnerKeysTable;
}

void TovixAlgCoreCommonLimiterHybridReadOwnerKeys(tTovixAlgCoreCommonLimiterHybrid* ps,
                                                  const tTovixAlgCoreConfig* psConfig, const char* pcSwitch,
                                                  const char* pcName, int iMissing)
{
    // Without a configuration the switch, both thresholds and their linear factors stay as they
    // were.
    if (psConfig == nullptr)
        return;
    const T_INT F = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    TovixAlgCoreParamRead(&kOwnerKeys[0], ps, pcSwitch, psConfig, F, fs);
    // In this mode the fallback is written into the field before its key is read. The soft key
    // must come first, since the hard fallback copies its result: after a soft value of 6 dB, the
    // hard read starts from 6 dB too. In other modes the reads start from the values already held.
    if (iMissing == TOVIX_LIMITER_HYBRID_MISSING_REPEATS_SOFT)
        ps->fSoftThreshold = 0.0f;
    TovixAlgCoreParamRead(&kOwnerKeys[1], ps, pcName, psConfig, F, fs);
    if (iMissing == TOVIX_LIMITER_HYBRID_MISSING_REPEATS_SOFT)
        ps->fHardThreshold = ps->fSoftThreshold;
    TovixAlgCoreParamRead(&kOwnerKeys[2], ps, pcName, psConfig, F, fs);
    TovixAlgCoreCommonLimiterHybridUpdateThresholds(ps);
}

T_FLOAT TovixAlgCoreCommonLimiterHybridThresholdLin(T_FLOAT fThresholdInDb)
{
    // The sign is turned, so a positive threshold lies below full scale: 4 dB gives about 0.631, 0
    // dB gives 1 and -6 dB about 1.995. The +-300 dB range of the keys keeps the factor between
    // 1e-15 and 1e15, which single precision can hold.
    const T_FLOAT fExponent = -fThresholdInDb / 20.0f;
    return static_cast<T_FLOAT>(std::pow(10.0, static_cast<double>(fExponent)));
}

void TovixAlgCoreCommonLimiterHybridUpdateThresholds(tTovixAlgCoreCommonLimiterHybrid* ps)
{
    TovixAlgCoreFieldStore(&ps->fSoftThresholdLin, TovixAlgCoreCommonLimiterHybridThresholdLin(ps->fSoftThreshold));
    TovixAlgCoreFieldStore(&ps->fHardThresholdLin, TovixAlgCoreCommonLimiterHybridThresholdLin(ps->fHardThreshold));
}

tTovixAlgCoreCommonLimiterHybrid* TovixAlgCoreCommonLimiterHybridInit(tTovixAlgCoreMemManagement* psMem,
                                                                      T_INT iFrameshift, T_INT iNumChannels,
                                                                      T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of Hybrid limiter...", TOVIX_MESSAGE_DEBUG);
    // Written as a negated comparison so that a NaN sample rate is refused too; the rate is a
    // divisor in rateCoefficient.
    if (iFrameshift < 0 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Hybrid limiter: invalid frameshift, sample rate or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // Neither a context nor a profiler record of its own: the buffers live
    // in the owner's context.
    tHybrid* ps = TovixAlgCoreModuleCreateInOwner<tHybrid>(&kType, psMem, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->fAttack = 40000.0f;
    ps->fRelease = 1000.0f;
    TovixAlgCoreParamTableSetDefaults(&kThresholdsTable, ps);
    // The array is sized from ps->iNumChannels, which therefore has to be set before this call.
    // With zero channels one element is still allocated.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonLimiterHybridFree(ps);
        return nullptr;
    }
    // Derived only here, so a later change of fAttack or fRelease has no effect until its
    // coefficient is recomputed.
    ps->fAttackCoeff = rateCoefficient(ps->fAttack, fSampleRate);
    ps->fReleaseCoeff = rateCoefficient(ps->fRelease, fSampleRate);
    TovixAlgCoreCommonLimiterHybridUpdateThresholds(ps);
    return ps;
}

void TovixAlgCoreCommonLimiterHybridProcess(tTovixAlgCoreCommonLimiterHybrid* ps, T_FLOAT** ppfFrames)
{
    // Read once into locals, so that all channels and samples of a frame are limited with the same
    // values.
    const T_FLOAT fAttack = TovixAlgCoreFieldLoad(&ps->fAttackCoeff);
    const T_FLOAT fRelease = TovixAlgCoreFieldLoad(&ps->fReleaseCoeff);
    const T_FLOAT fSoft = TovixAlgCoreFieldLoad(&ps->fSoftThresholdLin);
    const T_FLOAT fHard = TovixAlgCoreFieldLoad(&ps->fHardThresholdLin);
    const int N = ps->iFrameshift;
    int iUndefined = 0, iInfinite = 0;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        T_FLOAT* pf = ppfFrames[c];
        T_FLOAT e = ps->pfShortTermMag[c];
        for (int n = 0; n < N; ++n)
        {
            T_FLOAT x = pf[n];
            if (!std::isfinite(x))
            {
                if (std::isnan(x))
                    ++iUndefined;
                else
                    ++iInfinite;
                x = 0.0f;
            }
            // The small offset keeps the envelope above zero. In silence it decays towards 1e-10
            // instead of shrinking into the slow subnormal range.
            const T_FLOAT g = std::fabs(x) + 1e-10f;
            if (g > e)
                e = e + (g - e) * fAttack;
            else
                e = e + (g - e) * fRelease;
            // With the envelope settled at a steady level of 2.0, a soft factor of 0.631 gives a
            // gain of 0.3155 and a peak of 0.631.
            if (e > fSoft)
                x = fSoft / e * x;
            // Catches peaks that the envelope has not yet followed. With the default thresholds at
            // 16000 Hz, a signal jumping from silence to 1.0 brings e to 0.25, 0.44 and 0.58, all
            // below 0.631, so three samples are clipped at 0.989; at the fourth e is 0.68 and the
            // gain brings it down to about 0.92.
            if (x > fHard)
                x = fHard;
            if (x < -fHard)
                x = -fHard;
            // Only thresholds that are not numbers could let one through.
            pf[n] = std::isfinite(x) ? x : 0.0f;
        }
        // Written back so that the next frame goes on where this one ended, without a gain jump at
        // the border.
        ps->pfShortTermMag[c] = e;
    }
    if (iUndefined > 0)
        TovixAlgCoreMessageLimited(&ps->sUndefinedLimiter, "Limiter: detected undefined number",
                                   TOVIX_MESSAGE_WARNING);
    if (iInfinite > 0)
        TovixAlgCoreMessageLimited(&ps->sInfiniteLimiter, "Limiter: detected infinite number", TOVIX_MESSAGE_WARNING);
}

int TovixAlgCoreCommonLimiterHybridReset(tTovixAlgCoreCommonLimiterHybrid* ps)
{
    // The next frame starts as after silence; thresholds, coefficients and the active switch are
    // kept.
    TovixPalSet1DFloatToZero(ps->pfShortTermMag, ps->iNumChannels);
    return 0;
}

int TovixAlgCoreCommonLimiterHybridFree(tTovixAlgCoreCommonLimiterHybrid* ps)
{
    return TovixAlgCoreModuleDestroyInOwner(&kType, ps);
}
