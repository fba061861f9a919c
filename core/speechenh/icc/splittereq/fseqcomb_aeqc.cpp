#include "core/speechenh/icc/splittereq/fseqcomb_aeqc.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/pal/pal_lanes.h"
#include "core/speechenh/icc/splittereq/fseqcomb_rows.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc tAq;
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcSet tAqSet;

// Smoothed magnitudes never go below these: the slow one decays
// geometrically in silence and would reach denormals within minutes.
const T_FLOAT kSlowFloor = 1e-10f;
const T_FLOAT kFastFlush = 1e-20f;
// A neighbourhood sum below this (long digital silence, float cancellation
// in the running sum) gives the normalised value 1.
const T_FLOAT kSumFloor = 1e-20f;

// The file's values in dB, Hz and dB/s; each is checked after reading with
// its own message (some checks depend on values read before them).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAq, bActive, "ActiveFseqcombAeqc")
        .written("Active Fseqcomb Aeqc")
        .column(30)
        .byDefault(1),
    TOVIX_PARAM(tAq, fSmoothConstSlowUpdBs, "AeqcSmoothConstSlowUpdBs")
        .written("Aeqc Smooth Const Slow Up dBs")
        .column(43)
        .byDefault(0.06)
        .unit("dB/s")
        .range(0, 1)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fSmoothConstSlowDowndBs, "AeqcSmoothConstSlowDowndBs")
        .written("Aeqc Smooth Const Slow Down dBs")
        .column(43)
        .byDefault(5)
        .unit("dB/s")
        .range(0, 100)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fMaSizeHz, "AeqcMaSizeHz")
        .written("Aeqc Ma Size Hz")
        .column(43)
        .byDefault(500)
        .unit("Hz")
        .range(1, 4000)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fPeakThresholdLowdB, "AeqcPeakThresholdLowdB")
        .written("Aeqc Peak Threshold Low dB")
        .column(43)
        .byDefault(4)
        .unit("dB")
        .range(0, 8)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fPeakThresholdHighdB, "AeqcPeakThresholdHighdB")
        .written("Aeqc Peak Threshold High dB")
        .column(43)
        .byDefault(8)
        .unit("dB")
        .range(8, 100)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fSmoothedNormFilterFactor, "AeqcSmoothedNormFilterFactor")
        .written("Aeqc Smoothed Norm Filter Factor")
        .column(43)
        .byDefault(0.5)
        .range(0, 1)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fSmoothConstFastdBs, "AeqcSmoothConstFastdBs")
        .written("Aeqc Smooth Const Fast dBs")
        .column(37)
        .byDefault(100)
        .unit("dB/s")
        .range(0, 10000)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fPeakThresholdFastdB, "AeqcPeakThresholdFastdB")
        .written("Aeqc Peak Threshold Fast dB")
        .column(37)
        .byDefault(-16)
        .unit("dB")
        .range(-1000, 1000)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fNotchDepthLowdB, "AeqcNotchDepthLowdB")
        .written("Aeqc Notch Depth Low dB")
        .column(37)
        .byDefault(-1)
        .unit("dB")
        .range(-14, 0)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fNotchDepthHighdB, "AeqcNotchDepthHighdB")
        .written("Aeqc Notch Depth High dB")
        .column(37)
        .byDefault(-14)
        .unit("dB")
        .range(-10000, -14)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fMaxNotchDepthFastdB, "AeqcMaxNotchDepthFastdB")
        .written("Aeqc Max Notch Depth Fast dB")
        .column(37)
        .byDefault(-14)
        .unit("dB")
        .range(-10000, 0)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fMaxNotchAttdB, "AeqcMaxNotchAttdB")
        .written("Aeqc Max Notch Att dB")
        .column(37)
        .byDefault(14)
        .unit("dB")
        .range(0, 10000)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fNotchWidthHz, "AeqcNotchWidthHz")
        .written("Aeqc Notch Width Hz")
        .column(37)
        .byDefault(80)
        .unit("Hz")
        .range(1, 4000)
        .ownerChecks(),
    TOVIX_PARAM(tAq, fFilterSmoothConstdBs, "AeqcFilterSmoothConstdBs")
        .written("Aeqc Filter Smooth Const dBs")
        .column(37)
        .byDefault(0.5)
        .unit("dB/s")
        .range(0.01, 10000)
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Automatic equalizer control settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAq, piMaWinLen, TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tAq, pfEqFilterInst, ps->iNumSubbands + 8),
    TOVIX_MODULE_ARRAY(tAq, pfAeqcInAbs, TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tAq, puPeakCandidate, ps->iNumSubbands / 64 + 1),
    TOVIX_MODULE_ARRAY(tAq, pfNotchCentre, TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tAq, piNotchFirst, TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tAq, piNotchLast, TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tAq, "Aeqc", "Automatic equalizer control", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

T_FLOAT pow10dB(T_FLOAT fdB)
{
    return TovixAlgCoreMathPow10(fdB / 20.0f);
}

const tTovixAlgCoreModuleArray kSetArrays[] = {
    TOVIX_MODULE_ARRAY(tAqSet, pfMaWinLen, TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
};
const tTovixAlgCoreRecordType kSetType = TOVIX_RECORD_TYPE(tAqSet, "psAeqcSet", kSetArrays);

void freeSet(tAq* ps, tAqSet* psSet)
{
    TovixAlgCoreRecordFree(&kSetType, &psSet, ps->psMemManagement);
}

void freeSmoothed(tAq* ps)
{
    const T_INT R = ps->iNumRows, K = ps->iNumSubbands;
    TovixAlgCoreSpeechenhIccFreeSeatRows(&ps->pppfSigInSmoothNorm, R, ps->piNumTalkersPerRow, K, ps->psMemManagement);
    TovixAlgCoreSpeechenhIccFreeSeatRows(&ps->pppfSigInSmoothFast, R, ps->piNumTalkersPerRow, K, ps->psMemManagement);
    TovixAlgCoreSpeechenhIccFreeSeatRows(&ps->pppfSigInSmoothSlow, R, ps->piNumTalkersPerRow, K, ps->psMemManagement);
}

int destroy(tAq* ps)
{
    if (ps == nullptr)
        return 0;
    freeSmoothed(ps);
    return TovixAlgCoreModuleDestroy(&kType, ps, &tAq::sSwap, freeSet);
}

// "... %f is not available. Set to %f." with the value read and the value used.
void replace(T_FLOAT* pf, bool bBad, const char* pcFormat, T_FLOAT fUse)
{
    if (!bBad)
        return;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, pcFormat, static_cast<double>(*pf), static_cast<double>(fUse));
    *pf = fUse;
}

void readKeys(tAq* ps, const tTovixAlgCoreConfig* psConfig)
{
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    if (psConfig == nullptr)
        return;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, ps->iFrameshift, ps->fSampleRate);
    // The comparisons are written so that a NaN is refused as well.
    replace(&ps->fSmoothConstSlowUpdBs, !(ps->fSmoothConstSlowUpdBs >= 0.0f),
            "Aeqc Smooth Const Slow Up dBs %f is not available. Set to %f.", 0.06f);
    replace(&ps->fSmoothConstSlowDowndBs, !(ps->fSmoothConstSlowDowndBs >= 0.0f),
            "Aeqc Smooth Const Slow Down dBs %f is not available. Set to %f.", 5.0f);
    replace(&ps->fMaSizeHz, !(ps->fMaSizeHz >= 1.0f && ps->fMaSizeHz < 0.5f * ps->fSampleRate),
            "Aeqc Ma Size Hz %f is not available. Set to %f.", 500.0f);
    // Thresholds with no range of their own: only values that are no
    // numbers at all are replaced.
    replace(&ps->fPeakThresholdLowdB, !std::isfinite(ps->fPeakThresholdLowdB),
            "Aeqc Peak Threshold Low dB %f is not available. Set to %f.", 4.0f);
    const T_FLOAT fHighUse = ps->fPeakThresholdLowdB > 8.0f ? ps->fPeakThresholdLowdB : 8.0f;
    replace(&ps->fPeakThresholdHighdB,
            !(ps->fPeakThresholdHighdB >= ps->fPeakThresholdLowdB) || !std::isfinite(ps->fPeakThresholdHighdB),
            "Aeqc Peak Threshold High dB %f is not available. Set to %f.", fHighUse);
    replace(&ps->fSmoothedNormFilterFactor,
            !(ps->fSmoothedNormFilterFactor >= 0.0f && ps->fSmoothedNormFilterFactor <= 1.0f),
            "Aeqc Smoothed Norm Filter Factor %f is not available. Set to %f.", 0.5f);
    replace(&ps->fSmoothConstFastdBs, !(ps->fSmoothConstFastdBs >= 0.0f),
            "Aeqc Smooth Const Fast dBs %f is not available. Set to %f.", 100.0f);
    replace(&ps->fPeakThresholdFastdB, !std::isfinite(ps->fPeakThresholdFastdB),
            "Aeqc Peak Threshold Fast dB %f is not available. Set to %f.", -16.0f);
    replace(&ps->fNotchDepthLowdB, !(ps->fNotchDepthLowdB <= 0.0f),
            "Aeqc Notch Depth Low dB %f is not available. Set to %f.", -1.0f);
    const T_FLOAT fDepthHighUse = ps->fNotchDepthLowdB < -14.0f ? ps->fNotchDepthLowdB : -14.0f;
    replace(&ps->fNotchDepthHighdB, !(ps->fNotchDepthHighdB <= ps->fNotchDepthLowdB),
            "Aeqc Notch Depth High dB %f is not available. Set to %f.", fDepthHighUse);
    replace(&ps->fMaxNotchDepthFastdB, !(ps->fMaxNotchDepthFastdB <= 0.0f),
            "Aeqc Max Notch Depth Fast dB %f is not available. Set to %f.", -14.0f);
    replace(&ps->fMaxNotchAttdB, !(ps->fMaxNotchAttdB >= 0.0f), "Aeqc Max Notch Att dB %f is not available. Set to %f.",
            14.0f);
    replace(&ps->fNotchWidthHz, !(ps->fNotchWidthHz >= 1.0f) || std::isinf(ps->fNotchWidthHz),
            "Aeqc Notch Width Hz %f is not available. Set to %f.", 80.0f);
    replace(&ps->fFilterSmoothConstdBs, !(ps->fFilterSmoothConstdBs > 0.0f) || std::isinf(ps->fFilterSmoothConstdBs),
            "Aeqc Filter Smooth Const dBs %f is not available. Set to %f. ", 0.5f);
}

// Every value that follows from the dB/Hz fields.
void derive(tAq* ps)
{
    const T_FLOAT T = ps->fFramePeriod;
    ps->fSmoothConstSlowDown = TovixAlgCoreMathPow10(-ps->fSmoothConstSlowDowndBs * T / 20.0f);
    ps->fSmoothConstSlowUp = 1.0f - TovixAlgCoreMathPow10(-ps->fSmoothConstSlowUpdBs * T / 20.0f);
    ps->iMaSize = TovixAlgCoreMathRound(ps->fMaSizeHz * ps->fBinsPerHz);
    ps->fPeakThresholdLow = pow10dB(ps->fPeakThresholdLowdB);
    ps->fPeakThresholdHigh = pow10dB(ps->fPeakThresholdHighdB);
    ps->fPeakThresholdFast = pow10dB(ps->fPeakThresholdFastdB);
    ps->fNotchDepthLow = pow10dB(ps->fNotchDepthLowdB);
    ps->fNotchDepthHigh = pow10dB(ps->fNotchDepthHighdB);
    ps->fMaxNotchDepthFast = pow10dB(ps->fMaxNotchDepthFastdB);
    ps->fMinFilterGain = pow10dB(-ps->fMaxNotchAttdB);
    ps->fSmoothConstFast = 1.0f - TovixAlgCoreMathPow10(-ps->fSmoothConstFastdBs * T / 20.0f);
    ps->fNotchDepthSlope = TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcSlope(
        ps->fNotchDepthLow, ps->fNotchDepthHigh, ps->fPeakThresholdLow, ps->fPeakThresholdHigh);
    ps->fNotchWidth = ps->fNotchWidthHz * ps->fBinsPerHz;
    ps->fNotchWidthInv = ps->fNotchWidth > 0.0f ? 1.0f / ps->fNotchWidth : 0.0f;
    ps->fFilterSmoothConst = TovixAlgCoreMathPow10(-ps->fFilterSmoothConstdBs * T / 20.0f);
}

void setWindowLengths(tAq* ps)
{
    const T_INT K = ps->iNumSubbands, M = ps->iMaSize;
    for (T_INT k = 0; k < K; ++k)
    {
        const T_INT hi = k + M < K - 1 ? k + M : K - 1;
        const T_INT lo = k - M > 0 ? k - M : 0;
        ps->piMaWinLen[k] = hi - lo;
    }
}

// Processing side: takes a published set over.
const tAqSet* takeOver(tAq* ps)
{
    tAqSet* psOld = nullptr;
    const tAqSet* psSet = TovixAlgCoreFrameSwapAcquire(&ps->sSwap, &psOld);
    if (psOld != nullptr)
        TovixAlgCoreFrameSwapRetire(&ps->sSwap, psOld);
    return psSet;
}

// Vertex of the parabola through the three values around l; l itself when
// it lies outside [l - 1, l + 1] or is no number (flat neighbourhood).
inline T_FLOAT peakPosition(const T_FLOAT* N, T_INT l)
{
    const T_FLOAT fl = static_cast<T_FLOAT>(l);
    const T_FLOAT b = fl + (N[l - 1] - N[l + 1]) / (2.0f * N[l - 1] - 4.0f * N[l] + 2.0f * N[l + 1]);
    return (b >= fl - 1.0f && b <= fl + 1.0f) ? b : fl;
}

// Subbands ceil(b - W) .. trunc(b + W) inside [0, K - 1].  b lies in
// [0, K - 1]; the bounds are clipped before the conversion to int, which
// gives the same range and stays defined for any width (also inf).
inline void notchRange(const tAqSet* psSet, T_INT K, T_FLOAT b, T_INT* pm0, T_INT* pm1)
{
    T_FLOAT lo = b - psSet->fNotchWidth;
    T_FLOAT hi = b + psSet->fNotchWidth;
    lo = lo > 0.0f ? lo : 0.0f;
    hi = hi < static_cast<T_FLOAT>(K - 1) ? hi : static_cast<T_FLOAT>(K - 1);
    T_INT m0 = static_cast<T_INT>(lo);
    m0 += static_cast<T_FLOAT>(m0) < lo ? 1 : 0;  // ceil of a value >= 0
    *pm0 = m0;
    *pm1 = static_cast<T_INT>(hi);
}

// The per-subband passes: lanes of eight subbands (pal_lanes.h).

// Slow smoothing: rises at the up constant, falls geometrically, floored.
// Both candidates are formed and one is chosen.
TOVIX_PAL_LANES_INLINE void smoothSlow(const T_FLOAT* __restrict A, T_FLOAT* __restrict Ss, T_INT K, T_FLOAT fUp,
                                  T_FLOAT fDown)
{
    T_INT k = 0;
    const tLanes up = TOVIX_LANES_SPLAT(fUp), down = TOVIX_LANES_SPLAT(fDown);
    const tLanes floor = TOVIX_LANES_SPLAT(kSlowFloor);
    for (; k + kLanes <= K; k += kLanes)
    {
        const tLanes s = TOVIX_LANES_LOAD(Ss + k), a = TOVIX_LANES_LOAD(A + k);
        const tLanes v = a > s ? s + up * (a - s) : s * down;
        TOVIX_LANES_STORE(Ss + k, v > floor ? v : floor);
    }
    for (; k < K; ++k)
    {
        const T_FLOAT s = Ss[k];
        const T_FLOAT v = A[k] > s ? s + fUp * (A[k] - s) : s * fDown;
        Ss[k] = v > kSlowFloor ? v : kSlowFloor;
    }
}

// Fast smoothing of the magnitudes, flushed to 0 below 1e-20.
TOVIX_PAL_LANES_INLINE void smoothFast(const T_FLOAT* __restrict A, T_FLOAT* __restrict Sf, T_INT K, T_FLOAT a)
{
    const tLanes va = TOVIX_LANES_SPLAT(a), flush = TOVIX_LANES_SPLAT(kFastFlush), zero = TOVIX_LANES_SPLAT(0.0f);
    T_INT k = 0;
    for (; k + kLanes <= K; k += kLanes)
    {
        const tLanes sf = TOVIX_LANES_LOAD(Sf + k);
        const tLanes v = sf + va * (TOVIX_LANES_LOAD(A + k) - sf);
        TOVIX_LANES_STORE(Sf + k, v < flush ? zero : v);
    }
    for (; k < K; ++k)
    {
        const T_FLOAT v = Sf[k] + a * (A[k] - Sf[k]);
        Sf[k] = v < kFastFlush ? 0.0f : v;
    }
}

// Recovery of the attenuation, I = 1 - (1 - G) c.
TOVIX_PAL_LANES_INLINE void recover(const T_FLOAT* __restrict G, T_FLOAT* __restrict I, T_INT K, T_FLOAT c)
{
    const tLanes vc = TOVIX_LANES_SPLAT(c), one = TOVIX_LANES_SPLAT(1.0f);
    T_INT k = 0;
    for (; k + kLanes <= K; k += kLanes)
        TOVIX_LANES_STORE(I + k, one - (one - TOVIX_LANES_LOAD(G + k)) * vc);
    for (; k < K; ++k)
        I[k] = 1.0f - (1.0f - G[k]) * c;
}

// The running sums N[k] = Q + N[2] + ... + N[k] for k = 2 .. K - 1 (N holds
// their changes, Q the sum at subband 1) of S seats side by side.  Each sum
// is one addition after the other; the seats' sums do not depend on each
// other, so S of them advance together in the time one addition waits for
// the one before.
template <int S>
TOVIX_PAL_LANES_INLINE void runningSums(T_FLOAT* const* ppN, const T_FLOAT* pQ, T_INT K)
{
    T_FLOAT* N[S];
    T_FLOAT Q[S];
    for (int s = 0; s < S; ++s)
    {
        N[s] = ppN[s];
        Q[s] = pQ[s];
    }
    for (T_INT k = 2; k < K; ++k)
        for (int s = 0; s < S; ++s)
        {
            Q[s] += N[s][k];
            N[s][k] = Q[s];
        }
}

// N[k] from the neighbourhood sums N[k] for k = 1 .. K - 1: the smoothed
// magnitude against the mean of its neighbours, weighted by the filter's
// remaining attenuation; 1 where the sum is too small or the value below 1.
TOVIX_PAL_LANES_INLINE void normalise(const T_FLOAT* __restrict G, const T_FLOAT* __restrict Ss,
                                 const T_FLOAT* __restrict pfWin, T_FLOAT* __restrict N, T_INT K, T_FLOAT fFactor)
{
    T_INT k = 1;
    const tLanes one = TOVIX_LANES_SPLAT(1.0f), factor = TOVIX_LANES_SPLAT(fFactor);
    const tLanes sumFloor = TOVIX_LANES_SPLAT(kSumFloor);
    for (; k + kLanes <= K; k += kLanes)
    {
        const tLanes q = TOVIX_LANES_LOAD(N + k);
        const tLaneInts bSum = q > sumFloor;
        const tLanes w = one - (one - TOVIX_LANES_LOAD(G + k)) * factor;
        const tLanes v = w * TOVIX_LANES_LOAD(pfWin + k) * TOVIX_LANES_LOAD(Ss + k) / (bSum ? q : one);
        TOVIX_LANES_STORE(N + k, (bSum & (v > one)) ? v : one);
    }
    for (; k < K; ++k)
    {
        const T_FLOAT q = N[k];
        const bool bSum = q > kSumFloor;
        const T_FLOAT v = (1.0f - (1.0f - G[k]) * fFactor) * pfWin[k] * Ss[k] / (bSum ? q : 1.0f);
        N[k] = (bSum & (v > 1.0f)) ? v : 1.0f;
    }
}

// Centre and subband range of the notch each subband l would cut, for
// l = 1 .. K - 1, formed for all subbands at once (both detectors take their
// centres from N, which no notch changes): the candidates then only look
// them up.  A notch at the last subband is centred there, without
// interpolation.  The lanes repeat peakPosition and notchRange.
TOVIX_PAL_LANES_INLINE void placeNotches(const tAqSet* psSet, const T_FLOAT* __restrict N, T_INT K,
                                    T_FLOAT* __restrict B, T_INT* __restrict M0, T_INT* __restrict M1)
{
    if (K < 2)
        return;
    T_INT l = 1;
    const tLanes one = TOVIX_LANES_SPLAT(1.0f), two = TOVIX_LANES_SPLAT(2.0f), four = TOVIX_LANES_SPLAT(4.0f);
    const tLanes width = TOVIX_LANES_SPLAT(psSet->fNotchWidth), zero = TOVIX_LANES_SPLAT(0.0f);
    const tLanes last = TOVIX_LANES_SPLAT(static_cast<T_FLOAT>(K - 1));
    for (; l + kLanes <= K - 1; l += kLanes)
    {
        const tLanes fl = __builtin_convertvector(TOVIX_LANES_SPLAT_INTS(l) + TOVIX_LANES_IOTA, tLanes);
        const tLanes lo = TOVIX_LANES_LOAD(N + l - 1), mid = TOVIX_LANES_LOAD(N + l), hi = TOVIX_LANES_LOAD(N + l + 1);
        const tLanes v = fl + (lo - hi) / (two * lo - four * mid + two * hi);
        const tLanes b = ((v >= fl - one) & (v <= fl + one)) ? v : fl;
        TOVIX_LANES_STORE(B + l, b);
        const tLanes below = b - width, above = b + width;
        const tLanes from = below > zero ? below : zero;
        const tLanes to = above < last ? above : last;
        const tLaneInts m0 = __builtin_convertvector(from, tLaneInts);
        // ceil of a value >= 0: one more where the truncation lies below
        // (the comparison's lanes are -1)
        TOVIX_LANES_STORE_INTS(M0 + l, m0 - (__builtin_convertvector(m0, tLanes) < from));
        TOVIX_LANES_STORE_INTS(M1 + l, __builtin_convertvector(to, tLaneInts));
    }
    for (; l < K; ++l)
    {
        B[l] = l == K - 1 ? static_cast<T_FLOAT>(l) : peakPosition(N, l);
        notchRange(psSet, K, B[l], &M0[l], &M1[l]);
    }
}

// The notches are cut a block of lanes at a time: a subband's value is
// formed by the same float operations as in the plain formula and lanes
// outside the notch keep their value.  The blocks lie on a grid of eight
// from the start of I: notches follow each other closely (one every other
// subband at worst) and overlap, and a block read where an earlier notch
// wrote the same block comes straight from the store, which a block
// straddling two earlier stores would not.  The last block may read and
// write back up to seven values past the end of I (the work array has that
// spare room).  The lanes' subband numbers fm are floats (exact for any K
// a frame has); inside marks the lanes in m0 .. m1, h is the squared
// distance from the centre relative to the width.  The width's inverse comes
// in the lanes vinv, read once per frame: I might alias the set's fields as
// far as the compiler knows.  Most notches cover one or two blocks: the
// loop ends on the lanes' first subband number, which spares the count of
// blocks the compiler would otherwise form for each notch.
template <typename tCut>
TOVIX_PAL_LANES_INLINE void cutNotchBlocks(T_INT m0, T_INT m1, T_FLOAT b, const tLanes& vinv, const tCut& cut)
{
    const T_INT mStart = m0 & ~(kLanes - 1);
    if (mStart > m1)
        return;
    const tLanes vb = TOVIX_LANES_SPLAT(b), vstep = TOVIX_LANES_SPLAT(8.0f);
    const tLanes vfirst = TOVIX_LANES_SPLAT(static_cast<T_FLOAT>(m0));
    const tLanes vlast = TOVIX_LANES_SPLAT(static_cast<T_FLOAT>(m1));
    tLanes fm = __builtin_convertvector(TOVIX_LANES_SPLAT_INTS(mStart) + TOVIX_LANES_IOTA, tLanes);
    T_INT m = mStart;
    do
    {
        const tLanes dist = (fm - vb) * vinv;
        const tLaneInts inside = (fm >= vfirst) & (fm <= vlast);
        cut(m, dist * dist, inside);
        m += kLanes;
        fm += vstep;
    } while (fm[0] <= vlast[0]);  // m <= m1, tested on the floats
}

// Multiplies the parabolic notch of relative depth e centred at b into I
// (slow detector: e fixed for the notch).
TOVIX_PAL_LANES_INLINE void cutSlowNotch(T_FLOAT* I, T_INT m0, T_INT m1, T_FLOAT b, T_FLOAT e, const tLanes& vinv,
                                         const tLanes& one)
{
    const tLanes ve = TOVIX_LANES_SPLAT(e);
    cutNotchBlocks(m0, m1, b, vinv, [&](T_INT m, const tLanes& h, const tLaneInts& inside) {
        const tLanes i = TOVIX_LANES_LOAD(I + m);
        const tLanes v = i * (one + ve * (one - h));
        TOVIX_LANES_STORE(I + m, inside ? (v < one ? v : one) : i);
    });
}

// Fast detector: each subband above the fast depth D is pulled toward it,
// I (1 + (D / I - 1)(1 - h)) written without the division as
// I + (D - I)(1 - h); subbands at or below D (also I = 0) stay.
TOVIX_PAL_LANES_INLINE void cutFastNotch(T_FLOAT* I, T_INT m0, T_INT m1, T_FLOAT b, const tLanes& vinv,
                                         const tLanes& depth, const tLanes& one)
{
    cutNotchBlocks(m0, m1, b, vinv, [&](T_INT m, const tLanes& h, const tLaneInts& inside) {
        const tLanes i = TOVIX_LANES_LOAD(I + m);
        const tLanes v = i + (depth - i) * (one - h);
        TOVIX_LANES_STORE(I + m, (inside & (depth < i)) ? (v < one ? v : one) : i);
    });
}

// Candidate marks: bit l % 64 of word l / 64 stands for subband l.  The
// blocks start at a multiple of eight, so that a block's bits stay inside
// one word.
TOVIX_PAL_LANES_INLINE void markCandidate(uint64_t* C, T_INT l, bool b)
{
    C[l >> 6] |= static_cast<uint64_t>(b) << (l & 63);
}

// Slow detector: local maxima of N at or above the lower threshold among
// subbands 1 .. K - 1 (the last one against its lower neighbour only).
TOVIX_PAL_LANES_INLINE void markSlowCandidates(const T_FLOAT* __restrict N, T_INT K, T_FLOAT thLow,
                                          uint64_t* __restrict C)
{
    T_INT l = 1;
    for (; l < kLanes && l < K - 1; ++l)
        markCandidate(C, l, (N[l] >= thLow) & (N[l] > N[l - 1]) & (N[l] > N[l + 1]));
    const tLanes th = TOVIX_LANES_SPLAT(thLow);
    for (; l + kLanes <= K - 1; l += kLanes)
    {
        const tLanes n = TOVIX_LANES_LOAD(N + l);
        C[l >> 6] |= laneBits((n >= th) & (n > TOVIX_LANES_LOAD(N + l - 1)) & (n > TOVIX_LANES_LOAD(N + l + 1)))
                     << (l & 63);
    }
    for (; l < K - 1; ++l)
        markCandidate(C, l, (N[l] >= thLow) & (N[l] > N[l - 1]) & (N[l] > N[l + 1]));
    if (K >= 2)
        markCandidate(C, K - 1, (N[K - 1] >= thLow) & (N[K - 1] > N[K - 2]));
}

// Fast detector: subbands 2 .. K - 3 that are local maxima of Sf and lie
// more than the threshold above the mean of their four neighbours.
TOVIX_PAL_LANES_INLINE bool fastCandidate(const T_FLOAT* Sf, T_INT l, T_FLOAT thFast)
{
    const T_FLOAT fMean = (Sf[l - 2] + Sf[l - 1] + Sf[l + 1] + Sf[l + 2]) * 0.25f;
    return (Sf[l] - fMean > thFast) & (Sf[l] > Sf[l + 1]) & (Sf[l] > Sf[l - 1]);
}

TOVIX_PAL_LANES_INLINE void markFastCandidates(const T_FLOAT* __restrict Sf, T_INT K, T_FLOAT thFast,
                                          uint64_t* __restrict C)
{
    T_INT l = 2;
    for (; l < kLanes && l < K - 2; ++l)
        markCandidate(C, l, fastCandidate(Sf, l, thFast));
    const tLanes th = TOVIX_LANES_SPLAT(thFast), quarter = TOVIX_LANES_SPLAT(0.25f);
    for (; l + kLanes <= K - 2; l += kLanes)
    {
        const tLanes s = TOVIX_LANES_LOAD(Sf + l), sl = TOVIX_LANES_LOAD(Sf + l - 1), sh = TOVIX_LANES_LOAD(Sf + l + 1);
        const tLanes mean = (TOVIX_LANES_LOAD(Sf + l - 2) + sl + sh + TOVIX_LANES_LOAD(Sf + l + 2)) * quarter;
        C[l >> 6] |= laneBits((s - mean > th) & (s > sh) & (s > sl)) << (l & 63);
    }
    for (; l < K - 2; ++l)
        markCandidate(C, l, fastCandidate(Sf, l, thFast));
}

// Y = X I, the gain of a subband on both parts.
TOVIX_PAL_LANES_INLINE void filterSpectrum(const tTovixAlgCoreComplex* __restrict X, const T_FLOAT* __restrict I,
                                      tTovixAlgCoreComplex* __restrict Y, T_INT K)
{
    T_INT k = 0;
    for (; k + kLanes <= K; k += kLanes)
    {
        const tLanes i = TOVIX_LANES_LOAD(I + k);
        const float* x = reinterpret_cast<const float*>(X + k);
        float* y = reinterpret_cast<float*>(Y + k);
        TOVIX_LANES_STORE(y, TOVIX_LANES_LOAD(x) * lanesTwiceLow(i));
        TOVIX_LANES_STORE(y + kLanes, TOVIX_LANES_LOAD(x + kLanes) * lanesTwiceHigh(i));
    }
    for (; k < K; ++k)
    {
        Y[k].re = X[k].re * I[k];
        Y[k].im = X[k].im * I[k];
    }
}

// The seat's rows are distinct arrays (restrict lets the passes vectorise).
// The first part of a seat: the magnitudes, both smoothings and the changes
// of the neighbourhood sum; returns the sum at subband 1.
TOVIX_PAL_LANES_INLINE T_FLOAT prepareSeat(tAq* ps, const tAqSet* psSet, const tTovixAlgCoreComplex* __restrict X,
                                           T_FLOAT* __restrict Ss, T_FLOAT* __restrict Sf, T_FLOAT* __restrict N)
{
    const T_INT K = ps->iNumSubbands;
    const T_INT M = psSet->iMaSize;
    T_FLOAT* __restrict A = ps->pfAeqcInAbs;
    TovixPal1DComplexAbsToDest(X, A, K);
    // Slow smoothing: rises at the up constant, falls geometrically.
    smoothSlow(A, Ss, K, psSet->fSmoothConstSlowUp, psSet->fSmoothConstSlowDown);
    smoothFast(A, Sf, K, psSet->fSmoothConstFast);
    // Normalisation against the running neighbourhood sum Q (subband 0
    // excluded from the sum, k itself excluded).  The sum's change from k - 1
    // to k, ((Ss[k - 1] - Ss[k]) + Ss[k + M]) - Ss[k - M - 1] with the terms
    // outside [1, K - 1] left out, is formed for all k first (independent, so
    // the compiler vectorises it), leaving one addition per subband on the
    // serial path.  N holds the changes, then the sums, then the values.
    T_FLOAT Q = 0.0f;
    if (K >= 2)
    {
        const T_INT iLast = M + 1 < K - 1 ? M + 1 : K - 1;
        for (T_INT m = 2; m <= iLast; ++m)
            Q += Ss[m];
        N[1] = Q;
        for (T_INT k = 2; k < K; ++k)
            N[k] = Ss[k - 1] - Ss[k];
        for (T_INT k = 2; k + M <= K - 1; ++k)
            N[k] += Ss[k + M];
        for (T_INT k = M + 2 > 2 ? M + 2 : 2; k < K; ++k)
            N[k] -= Ss[k - M - 1];
    }
    return Q;
}

// The rest of a seat once its running sum is formed: the recovery of the
// attenuation, the detectors and their notches, and the filtered spectrum.
TOVIX_PAL_LANES_INLINE void finishSeat(tAq* ps, const tAqSet* psSet, const tTovixAlgCoreComplex* __restrict X,
                                       tTovixAlgCoreComplex* __restrict Y, T_FLOAT* __restrict G,
                                       T_BOOL* __restrict D, T_FLOAT* __restrict Ss, T_FLOAT* __restrict Sf,
                                       T_FLOAT* __restrict N)
{
    const T_INT K = ps->iNumSubbands;
    T_FLOAT* __restrict I = ps->pfEqFilterInst;
    recover(G, I, K, psSet->fFilterSmoothConst);
    if (K >= 2)
        normalise(G, Ss, psSet->pfMaWinLen, N, K, psSet->fSmoothedNormFilterFactor);
    // Slow detection.  Whether a subband is a local maximum of N above the
    // lower threshold does not change within the frame, so those candidates
    // are marked first for all subbands (vectorised); the notches then run
    // in increasing order over the candidates whose gain is still above the
    // lowest gain.
    T_FLOAT* __restrict B = ps->pfNotchCentre;
    T_INT* __restrict M0 = ps->piNotchFirst;
    T_INT* __restrict M1 = ps->piNotchLast;
    placeNotches(psSet, N, K, B, M0, M1);
    const T_FLOAT thLow = psSet->fPeakThresholdLow, thHigh = psSet->fPeakThresholdHigh;
    const T_FLOAT fMinGain = psSet->fMinFilterGain;
    const tLanes vinv = TOVIX_LANES_SPLAT(psSet->fNotchWidthInv);
    const tLanes vdepth = TOVIX_LANES_SPLAT(psSet->fMaxNotchDepthFast);
    // The notches' 1 in lanes the compiler cannot see as a constant: with a
    // constant it forms the AVX2 copy's minimum with 1 as a comparison and a
    // blend, with this one as the minimum instruction (the same value, one
    // step less on the path from one notch's store to the next).
    T_FLOAT fOne = 1.0f;
    __asm__("" : "+m"(fOne));
    const tLanes vone = TOVIX_LANES_SPLAT(fOne);
    uint64_t* __restrict C = ps->puPeakCandidate;
    const T_INT iWords = K / 64 + 1;
    std::memset(C, 0, static_cast<size_t>(iWords) * sizeof(uint64_t));
    markSlowCandidates(N, K, thLow, C);
    for (T_INT w = 0; w < iWords; ++w)
        for (uint64_t u = C[w]; u != 0; u &= u - 1)
        {
            const T_INT l = 64 * w + static_cast<T_INT>(__builtin_ctzll(u));
            if (!(I[l] > fMinGain))
                continue;
            // A peak at the last subband is taken there, without interpolation.
            const T_FLOAT b = B[l];
            D[l] = 1;
            // Equal thresholds have no interpolation interval: the high depth.
            const T_FLOAT d = (N[l] > thHigh || !(thHigh > thLow))
                                  ? psSet->fNotchDepthHigh
                                  : psSet->fNotchDepthLow + (N[l] - thLow) * psSet->fNotchDepthSlope;
            const T_FLOAT fFloor = fMinGain / I[l];
            T_FLOAT e = (d > fFloor ? d : fFloor) - 1.0f;
            e = e < 0.0f ? e : 0.0f;
            cutSlowNotch(I, M0[l], M1[l], b, e, vinv, vone);
        }
    // Fast detection: two neighbours on each side needed; candidates from
    // the fast magnitudes first, as above.
    std::memset(C, 0, static_cast<size_t>(iWords) * sizeof(uint64_t));
    markFastCandidates(Sf, K, psSet->fPeakThresholdFast, C);
    for (T_INT w = 0; w < iWords; ++w)
        for (uint64_t u = C[w]; u != 0; u &= u - 1)
        {
            const T_INT l = 64 * w + static_cast<T_INT>(__builtin_ctzll(u));
            if (!(I[l] > fMinGain))
                continue;
            D[l] = 1;
            cutFastNotch(I, M0[l], M1[l], B[l], vinv, vdepth, vone);
        }
    std::memcpy(G, I, static_cast<size_t>(K) * sizeof(T_FLOAT));
    filterSpectrum(X, I, Y, K);
}

// Every seat of the frame, in the lanes of one instruction set, in groups
// of up to eight seats whose running sums are formed side by side (eight
// additions with their loads and stores take about as long as one addition
// waits for the one before).
TOVIX_PAL_LANES_INLINE void processSeats(tAq* ps, const tAqSet* psSet, tTovixAlgCoreComplex*** pppcIn,
                                    tTovixAlgCoreComplex*** pppcFiltered, T_FLOAT*** pppfEqFilter,
                                    T_BOOL*** pppbPeakDec)
{
    const T_INT K = ps->iNumSubbands;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        for (T_INT s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
            std::memset(pppbPeakDec[r][s], 0, static_cast<size_t>(K) * sizeof(T_BOOL));
    enum
    {
        kGroup = 8
    };
    T_INT rows[kGroup], seats[kGroup];
    T_FLOAT* N[kGroup];
    T_FLOAT Q[kGroup];
    T_INT r = 0, s = 0;
    for (;;)
    {
        T_INT n = 0;
        for (; n < kGroup && r < ps->iNumRows; ++s)
        {
            if (s >= ps->piNumTalkersPerRow[r])
            {
                ++r;
                s = -1;
                continue;
            }
            rows[n] = r;
            seats[n] = s;
            N[n] = ps->pppfSigInSmoothNorm[r][s];
            Q[n] = prepareSeat(ps, psSet, pppcIn[r][s], ps->pppfSigInSmoothSlow[r][s], ps->pppfSigInSmoothFast[r][s],
                               N[n]);
            ++n;
        }
        if (n == 0)
            break;
        switch (n)
        {
        case 1:
            runningSums<1>(N, Q, K);
            break;
        case 2:
            runningSums<2>(N, Q, K);
            break;
        case 3:
            runningSums<3>(N, Q, K);
            break;
        case 4:
            runningSums<4>(N, Q, K);
            break;
        case 5:
            runningSums<5>(N, Q, K);
            break;
        case 6:
            runningSums<6>(N, Q, K);
            break;
        case 7:
            runningSums<7>(N, Q, K);
            break;
        default:
            runningSums<8>(N, Q, K);
            break;
        }
        for (T_INT i = 0; i < n; ++i)
        {
            const T_INT rr = rows[i], ss = seats[i];
            finishSeat(ps, psSet, pppcIn[rr][ss], pppcFiltered[rr][ss], pppfEqFilter[rr][ss], pppbPeakDec[rr][ss],
                       ps->pppfSigInSmoothSlow[rr][ss], ps->pppfSigInSmoothFast[rr][ss], N[i]);
        }
    }
}

void processSeatsPlain(tAq* ps, const tAqSet* psSet, tTovixAlgCoreComplex*** pppcIn,
                       tTovixAlgCoreComplex*** pppcFiltered, T_FLOAT*** pppfEqFilter, T_BOOL*** pppbPeakDec)
{
    processSeats(ps, psSet, pppcIn, pppcFiltered, pppfEqFilter, pppbPeakDec);
}

#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
TOVIX_PAL_LANES_AVX2_FN void processSeatsAvx2(tAq* ps, const tAqSet* psSet, tTovixAlgCoreComplex*** pppcIn,
                                                      tTovixAlgCoreComplex*** pppcFiltered, T_FLOAT*** pppfEqFilter,
                                                      T_BOOL*** pppbPeakDec)
{
    processSeats(ps, psSet, pppcIn, pppcFiltered, pppfEqFilter, pppbPeakDec);
}
#endif

}  // namespace

T_FLOAT TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcSlope(T_FLOAT fDepthLow, T_FLOAT fDepthHigh,
                                                            T_FLOAT fThresholdLow, T_FLOAT fThresholdHigh)
{
    if (!(fThresholdHigh > fThresholdLow))
        return 0.0f;
    const T_FLOAT f = (fDepthHigh - fDepthLow) / (fThresholdHigh - fThresholdLow);
    return std::isfinite(f) ? f : 0.0f;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcGetType()
{
    return &kType;
}

namespace
{
// bInstall: the first set, made by init before any frame runs; later sets
// are published.  (The builder never looks at the set in use: that belongs
// to the processing thread.)
int commitSet(tAq* ps, bool bInstall)
{
    freeSet(ps, TovixAlgCoreFrameSwapCollect(&ps->sSwap));
    derive(ps);
    if (ps->iMaSize < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Aeqc Ma Size Hz %f is less than half a subband. Set to one subband (%f Hz).",
                             static_cast<double>(ps->fMaSizeHz), static_cast<double>(1.0f / ps->fBinsPerHz));
        ps->iMaSize = 1;
    }
    setWindowLengths(ps);
    const T_INT K = ps->iNumSubbands;
    tAqSet* psSet =
        TovixAlgCoreRecordCreate<tAqSet>(&kSetType, ps->psMemManagement, [&](tAqSet* p) { p->iNumSubbands = K; });
    if (psSet == nullptr)
    {
        TovixAlgCoreMessage("Aeqc: could not allocate the parameter set; the previous values stay.",
                            TOVIX_MESSAGE_ERROR);
        return 1;
    }
    for (T_INT k = 0; k < K; ++k)
        psSet->pfMaWinLen[k] = static_cast<T_FLOAT>(ps->piMaWinLen[k]);
    psSet->fSmoothConstSlowUp = ps->fSmoothConstSlowUp;
    psSet->fSmoothConstSlowDown = ps->fSmoothConstSlowDown;
    psSet->iMaSize = ps->iMaSize;
    psSet->fPeakThresholdLow = ps->fPeakThresholdLow;
    psSet->fPeakThresholdHigh = ps->fPeakThresholdHigh;
    psSet->fSmoothedNormFilterFactor = ps->fSmoothedNormFilterFactor;
    psSet->fSmoothConstFast = ps->fSmoothConstFast;
    psSet->fPeakThresholdFast = ps->fPeakThresholdFast;
    psSet->fNotchDepthLow = ps->fNotchDepthLow;
    psSet->fNotchDepthHigh = ps->fNotchDepthHigh;
    psSet->fMaxNotchDepthFast = ps->fMaxNotchDepthFast;
    psSet->fNotchDepthSlope = ps->fNotchDepthSlope;
    psSet->fMinFilterGain = ps->fMinFilterGain;
    psSet->fNotchWidth = ps->fNotchWidth;
    psSet->fNotchWidthInv = ps->fNotchWidthInv;
    psSet->fFilterSmoothConst = ps->fFilterSmoothConst;
    if (bInstall)
    {
        TovixAlgCoreFrameSwapInstall(&ps->sSwap, psSet);
        return 0;
    }
    TovixAlgCoreFrameSwapHandOver(&ps->sSwap, psSet, ps, freeSet);
    return 0;
}
}  // namespace

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcCommit(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* ps)
{
    return ps != nullptr ? commitSet(ps, false) : 1;
}

tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumRows, const T_INT* piNumTalkersPerRow, T_INT iFftOrder,
    T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the ICC automatic eq control module...", TOVIX_MESSAGE_DEBUG);
    if (iFftOrder < 0 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tAq* ps = TovixAlgCoreSpeechenhIccSplitterEqFseqcombCreate<tAq>(&kType, psMemParent, psProfilerParent, iNumRows,
        piNumTalkersPerRow, iFftOrder, iNumSubbands, fSampleRate, iFrameshift);
    if (ps == nullptr)
        return nullptr;
    ps->fFramePeriod = static_cast<T_FLOAT>(iFrameshift) / fSampleRate;
    ps->fBinsPerHz = static_cast<T_FLOAT>(iFftOrder) / fSampleRate;
    readKeys(ps, psConfig);
    const T_INT K = iNumSubbands;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        TovixAlgCoreSpeechenhIccAllocSeatRows(&ps->pppfSigInSmoothSlow, iNumRows, piNumTalkersPerRow, K, 0.01f,
                                              "pppfSigInSmoothSlow", ps->psMemManagement) != 0 ||
        TovixAlgCoreSpeechenhIccAllocSeatRows(&ps->pppfSigInSmoothFast, iNumRows, piNumTalkersPerRow, K, 0.0f,
                                              "pppfSigInSmoothFast", ps->psMemManagement) != 0 ||
        TovixAlgCoreSpeechenhIccAllocSeatRows(&ps->pppfSigInSmoothNorm, iNumRows, piNumTalkersPerRow, K, 0.0f,
                                              "pppfSigInSmoothNorm", ps->psMemManagement) != 0 ||
        commitSet(ps, true) != 0)
    {
        destroy(ps);
        return nullptr;
    }
    // The notch blocks read the spare values past the end of the filter and
    // write them back unchanged: give them a value.
    TovixPalSet1DFloatToValue(ps->pfEqFilterInst, K + 8, 1.0f);
    return ps;
}

void TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcProcess(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* ps,
                                                           tTovixAlgCoreComplex*** pppcIn,
                                                           tTovixAlgCoreComplex*** pppcFiltered,
                                                           T_FLOAT*** pppfEqFilter, T_BOOL*** pppbPeakDec)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tAqSet* psSet = takeOver(ps);
#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
    if (TovixPalLanesIsa() == TOVIX_PAL_LANES_AVX2)
    {
        processSeatsAvx2(ps, psSet, pppcIn, pppcFiltered, pppfEqFilter, pppbPeakDec);
        return;
    }
#endif
    processSeatsPlain(ps, psSet, pppcIn, pppcFiltered, pppfEqFilter, pppbPeakDec);
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcReset(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* ps)
{
    const T_INT K = ps->iNumSubbands;
    for (T_INT r = 0; r < ps->iNumRows; ++r)
        for (T_INT s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
            for (T_INT k = 0; k < K; ++k)
            {
                ps->pppfSigInSmoothSlow[r][s][k] = 0.01f;
                ps->pppfSigInSmoothFast[r][s][k] = 0.0f;
            }
    return 0;
}

int TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* ps)
{
    return destroy(ps);
}
