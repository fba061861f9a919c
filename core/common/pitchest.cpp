/*
 * Finds one pitch value per channel and frame by clipping a copy of the input, correlating it with
 * itself and turning the best lag into a frequency. Init builds the correlation object first,
 * because the autocorrelation rows take their length from it, and the free function undoes this in
 * the opposite order. Each process call reloads the tunable values, derives one lag range for the
 * whole frame and then handles the channels one after another with the same correlation object. No
 * audio is carried from frame to frame here, so a longer analysis window has to come from the
 * caller.
 */
#include "core/common/pitchest.h"

#include <cmath>
#include <cstring>

#include "core/common/crosscorrelation.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonPitchest tPitch;

// The row holds the lags -K to K, hence 2K + 1 values: K = 255 gives 511.
T_INT acfLength(const tPitch* ps)
{
    return 2 * ps->psCrosscorrelation->iMaxLag + 1;
}

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPitch, ppfMicIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPitch, ppfAcfOut, TovixAlgCoreAtLeastOne(ps->iNumChannels), acfLength(ps)),
    TOVIX_MODULE_ARRAY(tPitch, pfPitchOut, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPitch, "Pitchest", "Pitch estimation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// x - c above c, x + c below -c, else 0 (c may be negative when every sample is).
void centreClip(T_FLOAT* pf, T_INT n, T_FLOAT c)
{
    // With c = 0.15 the samples 1.0, -0.5 and 0.1 become 0.85, -0.35 and 0, so what remains joins
    // zero without a jump at the threshold.
    for (T_INT i = 0; i < n; i++)
    {
        const T_FLOAT x = pf[i];
        pf[i] = x > c ? x - c : (x < -c ? x + c : 0.0f);
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonPitchestGetType()
{
    return &kType;
}

tTovixAlgCoreCommonPitchest* TovixAlgCoreCommonPitchestInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                            T_INT iNumChannels)
{
    // The negated comparison also turns away a NaN sample rate. At least one sample is required
    // because processing reads the first sample of a frame before its loop.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Pitch estimation: frames of %d samples at %g Hz with %d channels cannot be used.",
                             iFrameshift, static_cast<double>(fSampleRate), iNumChannels);
        return nullptr;
    }
    tPitch* ps = TovixAlgCoreModuleCreate<tPitch>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 1;
    ps->fClipLevel = 0.0f;
    ps->fClipThreshold = 0.15f;
    ps->fFreqMax = 400.0f;
    ps->fFreqMin = 80.0f;
    ps->fPeakHeight = 0.3f;
    ps->iNumChannels = iNumChannels;
    ps->psCrosscorrelation = TovixAlgCoreCommonCrosscorrelationInit(
        ps->psMemManagement, ps->psProfiler, iFrameshift, TOVIX_CROSSCORR_NORM_ENERGY, -1, iFrameshift, fSampleRate);
    if (ps->psCrosscorrelation == nullptr)
    {
        TovixAlgCoreMessage("Pitch estimation: Failed to initialize cross-correltaion analysis.", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonPitchestFree(ps);
        return nullptr;
    }
    // Lags at or above N have no products: the lowest pitch in reach is fs / (N - 1).
    const T_INT iLagNeeded = TovixAlgCoreMathRound(fSampleRate / ps->fFreqMin);
    // At 16000 Hz the default 80 Hz needs lag 200, so frames of 200 samples or fewer warn. Init
    // still succeeds, since higher pitches remain within reach.
    if (iLagNeeded > iFrameshift - 1)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Pitch estimation: frames of %d samples reach lags up to %d only; pitches down to %g Hz "
                             "need frames of more than %d samples.",
                             iFrameshift, iFrameshift - 1, static_cast<double>(ps->fFreqMin), iLagNeeded);
    return ps;
}

void TovixAlgCoreCommonPitchestProcess(tTovixAlgCoreCommonPitchest* ps, T_FLOAT** ppfInput, T_FLOAT* pfPitch)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT N = ps->iFrameshift;
    const T_INT C = ps->iNumChannels;
    const T_FLOAT fs = ps->fSampleRate;
    const T_INT K = ps->psCrosscorrelation->iMaxLag;
    const T_INT z = TovixAlgCoreCommonCrosscorrelationZeroLagIndex(ps->psCrosscorrelation);
    // The parameters a tab may change: read once for the frame.
    const T_FLOAT fClipThreshold = TovixAlgCoreFieldLoad(&ps->fClipThreshold);
    const T_FLOAT fPeakHeight = TovixAlgCoreFieldLoad(&ps->fPeakHeight);
    const T_FLOAT fFreqMax = TovixAlgCoreFieldLoad(&ps->fFreqMax);
    const T_FLOAT fFreqMin = TovixAlgCoreFieldLoad(&ps->fFreqMin);

    // Lag range; lags from N on hold no products and are not searched.  A
    // range that is empty (or frequencies that are not positive) finds no pitch.
    bool bRange = fFreqMax > 0.0f && fFreqMin > 0.0f && fFreqMin < fFreqMax;
    // Equal limits describe an empty range; the instance shows them when the frequencies are
    // rejected.
    T_INT iLagMin = 1, iLagMax = 1;
    if (bRange)
    {
        const T_FLOAT fLagMin = fs / fFreqMax;
        const T_FLOAT fLagMax = fs / fFreqMin;
        // Both quotients are limited to N while still in floating point, so a tiny frequency
        // cannot overflow the conversion to an integer. At 16000 Hz, 400 Hz and 80 Hz give lags 40
        // and 200, and with long enough frames the search covers 40 to 199.
        iLagMin = fLagMin < 1.0f ? 1 : (fLagMin > static_cast<T_FLOAT>(N) ? N : TovixAlgCoreMathRound(fLagMin));
        iLagMax = fLagMax > static_cast<T_FLOAT>(N) ? N : TovixAlgCoreMathRound(fLagMax);
        if (iLagMax > K)
            iLagMax = K;
        if (iLagMin < 1)
            iLagMin = 1;
        bRange = iLagMax > iLagMin;
    }
    ps->iLagMin = iLagMin;
    ps->iLagMax = iLagMax;

    for (T_INT c = 0; c < C; c++)
    {
        T_FLOAT* pfX = ps->ppfMicIn[c];
        std::memcpy(pfX, ppfInput[c], sizeof(T_FLOAT) * static_cast<size_t>(N));
        T_FLOAT fMax = pfX[0];
        for (T_INT i = 1; i < N; i++)
            if (pfX[i] > fMax)
                fMax = pfX[i];
        const T_FLOAT fClip = fMax * fClipThreshold;
        ps->fClipLevel = fClip;
        centreClip(pfX, N, fClip);
        T_FLOAT* a = ps->ppfAcfOut[c];
        TovixAlgCoreCommonCrosscorrelationProcess(ps->psCrosscorrelation, pfX, pfX, a);
        T_FLOAT fPitch = -1.0f;
        if (bRange)
        {
            T_INT f = iLagMin;
            T_FLOAT e = a[z + iLagMin];
            // The strict comparison keeps the smallest lag among equal values, that is the highest
            // pitch.
            for (T_INT l = iLagMin + 1; l < iLagMax; l++)
                if (a[z + l] > e)
                {
                    e = a[z + l];
                    f = l;
                }
            T_FLOAT g = static_cast<T_FLOAT>(f);
            // Refine with both neighbours inside the searched (and written) lags;
            // a flat top has no vertex and keeps the integer lag.
            if (f > iLagMin && f + 1 < iLagMax)
            {
                const T_FLOAT l0 = a[z + f - 1], l1 = a[z + f], l2 = a[z + f + 1];
                const T_FLOAT fDen = 2.0f * l0 - 4.0f * l1 + 2.0f * l2;
                if (fDen != 0.0f)
                {
                    // Vertex of the parabola through three neighbouring values. For 0.6, 0.9, 0.8
                    // the denominator is -0.8 and the shift 0.25, so lag 100 becomes 100.25 and
                    // 16000 Hz gives about 159.6 Hz instead of 160.
                    const T_FLOAT fShift = (l0 - l2) / fDen;
                    if (std::fabs(fShift) <= 1.0f)
                        g += fShift;
                }
            }
            // When the best value and the zero-lag value are both 0, this strict test fails and
            // the channel keeps -1.
            if (e > a[z] * fPeakHeight && g > 0.0f)
                fPitch = fs / g;
        }
        ps->pfPitchOut[c] = fPitch;
        pfPitch[c] = fPitch;
    }
}

int TovixAlgCoreCommonPitchestFree(tTovixAlgCoreCommonPitchest* ps)
{
    if (ps == nullptr)
        return 0;
    // The autocorrelation rows are sized by the correlation: release them while it exists.
    if (ps->psCrosscorrelation != nullptr)
        TovixAlgCoreModuleFreeArray(&kType, ps, "ppfAcfOut");
    const int iResult = TovixAlgCoreCommonCrosscorrelationFree(ps->psCrosscorrelation);
    // On failure ps stays allocated and keeps its correlation pointer, so the caller still owns
    // the instance.
    if (iResult != 0)
        return iResult;
    ps->psCrosscorrelation = nullptr;
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
