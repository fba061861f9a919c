/*
 * Moves a replay position through one averaged beat and works out the grid lines and fading
 * snapshots of the plots. A tick or step advance goes into exoMeMsaReplayAdvance, and
 * exoMeMsaReplayIndex turns the resulting position into an array index. The fading functions share
 * a caller-owned tExoMeMsaFading, which exoMeMsaFadingInit must fill before the first tick.
 */
#include "exo/medical/exo_me_msa_replay.h"

#include <climits>
#include <cmath>

double exoMeMsaReplayTickAdvance(double dSampleRate, int iSpeed)
{
    return static_cast<double>(static_cast<float>(dSampleRate * iSpeed)) / 28.57142857142857 * 0.01;
}

double exoMeMsaReplayStepAdvance(double dSampleRate, int iStepMs, bool bForward)
{
    const double dAdvance = dSampleRate * iStepMs / 1000.0;
    return bForward ? dAdvance : -dAdvance;
}

double exoMeMsaReplayAdvance(double dPos, double dAdvance, int iLength, double dSampleRate, int iStartMs,
                             int iStopMs)
{
    if (iLength <= 0)
        return 0.0;
    // For 1000 samples the limits are -500 and 499, for 5 samples -2 and 2.
    const double dFirst = -static_cast<double>(iLength / 2);
    const double dLast = static_cast<double>(iLength - 1 - iLength / 2);
    double dNew = dPos + dAdvance;
    if (!std::isfinite(dNew))
        return dFirst;
    // The range bounds stay doubles: start and stop times far outside the
    // beat must not overflow an int conversion.
    const double dStart = std::trunc(iStartMs / 1000.0 * dSampleRate);
    const double dStop = std::trunc(iStopMs / 1000.0 * dSampleRate);
    if (dNew > iLength)
        dNew = dFirst;
    // A wrap goes to the first sample and the start test then lifts it into the range, so the
    // order matters: with 1000 samples at 1000 Hz and -200 to 300 ms, 295 + 10 passes 300, becomes
    // -500 and ends at -200.
    if (dNew > dStop)
        dNew = dFirst;
    if (dNew < dStart)
        dNew = dStart;
    if (!(dNew >= dFirst))  // also a start that is not a number
        dNew = dFirst;
    if (dNew > dLast)
        dNew = dLast;
    return dNew;
}

int exoMeMsaReplayIndex(double dPos, int iLength)
{
    if (iLength <= 0)
        return -1;
    // floor, because a cast would round -0.5 up to 0: with 10 samples -0.5 gives index 4, not 5.
    const double dIndex = std::floor(dPos) + iLength / 2;
    if (!(dIndex >= 0.0))
        return 0;
    if (dIndex > iLength - 1)
        return iLength - 1;
    return static_cast<int>(dIndex);
}

int exoMeMsaGridSampleStep(double dSamples)
{
    if (!(dSamples >= 1.0))
        return 1;
    if (dSamples >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(dSamples);
}

int exoMeMsaGridLines(double dLow, double dHigh, double dStep, double* pdOut, int iMax)
{
    if (!pdOut || iMax <= 0 || !(dStep > 0.0) || !std::isfinite(dStep) || !(dHigh > dLow) ||
        !std::isfinite(dHigh - dLow))
        return 0;
    int n = 0;
    // Zero is written even when it lies outside the axis; both ends are exclusive, so -2.5 to 2.5
    // with step 1 gives 0, 1, 2, -1, -2.
    pdOut[n++] = 0.0;
    // Counted steps, not repeated sums: a step far below the axis values can
    // not stall on rounding.
    for (long k = 1; n < iMax; ++k)
    {
        const double d = dStep * static_cast<double>(k);
        if (!(d < dHigh))
            break;
        pdOut[n++] = d;
    }
    for (long k = 1; n < iMax; ++k)
    {
        const double d = -dStep * static_cast<double>(k);
        if (!(d > dLow))
            break;
        pdOut[n++] = d;
    }
    return n;
}

void exoMeMsaFadingInit(tExoMeMsaFading* ps)
{
    ps->iThreshold = 1;
    ps->iCurrentCurve = 0;
}

int exoMeMsaFadingTick(tExoMeMsaFading* ps, int iNumAverages)
{
    // With threshold 8 a count of 3 resets it to 1 and takes a snapshot in this same tick; the
    // ring slot simply carries on.
    if (iNumAverages < ps->iThreshold / 2)
        ps->iThreshold = 1;
    if (ps->iThreshold >= iNumAverages)
        return -1;
    const int iSlot = ps->iCurrentCurve;
    ps->iCurrentCurve = (ps->iCurrentCurve + 1) % TOVIX_EXO_MSA_FADING_CURVES;
    // Past INT_MAX / 2 the threshold saturates rather than overflowing.
    ps->iThreshold = ps->iThreshold > INT_MAX / 2 ? INT_MAX : 2 * ps->iThreshold;
    return iSlot;
}

int exoMeMsaFadingAlpha(const tExoMeMsaFading* ps, int iSlot)
{
    const int n = TOVIX_EXO_MSA_FADING_CURVES;
    // The second modulo is needed because % keeps the sign: with current slot 3, slot 2 gives -1,
    // then 9, and so opacity 229.
    const int k = ((iSlot - ps->iCurrentCurve) % n + n) % n;
    return 255 * k / n;
}
