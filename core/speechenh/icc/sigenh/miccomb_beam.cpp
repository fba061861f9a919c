/*
 * Aligns a seat's microphones by per-subband phase shifts and then merges them into one spectrum.
 * The residual feedback, residual echo and instationary noise magnitudes are merged by the same
 * choice or weights. Both stages follow one life cycle: init checks its arguments, creates the
 * module, allocates arrays from its size fields and reads the settings; process then runs once per
 * frame. Both read row 0 of the borrowed use table, which must outlive them. The delay stage
 * carries its reference microphone from call to call. The beamformer carries smoothed SNRs,
 * calibration gains and a start latch that only its reset clears.
 */
#include "core/speechenh/icc/sigenh/miccomb_beam.h"

#include <cmath>
#include <cstdio>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/seat.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay tDelay;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf tFixedbf;

// The extents are read from the module's own fields, so those fields must hold their final values
// before TovixAlgCoreModuleAllocArrays runs.
const tTovixAlgCoreModuleArray kDelayArrays[] = {
    TOVIX_MODULE_ARRAY(tDelay, pfDelayMic, ps->iMicPerTalker),
    TOVIX_MODULE_ARRAY(tDelay, pfDelayDistance, ps->iMicPerTalker),
    TOVIX_MODULE_ARRAY(tDelay, pcDelayTerm, ps->iNumSubbands),
};
// Under the seat's prefix "CombpfRow<r>Pos<p>"; init refuses a threshold
// of 1 or more (its own message).
const tTovixAlgCoreParam kDelaySettings[] = {
    TOVIX_PARAM(tDelay, bDelayCorr, "Active%pMiccombDelayCorr").byDefault(1).written("Active %p Miccomb Delay Corr"),
    TOVIX_PARAM(tDelay, fDelayCorrThreshold, "%pMiccombDelayCorrThreshold")
        .byDefault(0.5)
        .max(0.99)
        .ownerChecks()
        .written("%p Miccomb Delay Corr Threshold"),
};
const tTovixAlgCoreParamTable kDelaySettingsTable = TOVIX_PARAM_TABLE("Miccomb delay compensation", kDelaySettings);
const tTovixAlgCoreParamTable* const kDelayTables[] = {&kDelaySettingsTable};
const tTovixAlgCoreModuleType kDelayType =
    TOVIX_MODULE_TYPE(tDelay, "Miccomb Delay", "Miccomb Delay compensation", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kDelayArrays, TOVIX_MODULE_COUNT(kDelayArrays), kDelayTables, TOVIX_MODULE_COUNT(kDelayTables));

// Rows are numbered by used microphone, not by seat microphone. With U = 0 one row is still
// allocated, which matches the loop bound in resetFixedbf.
const tTovixAlgCoreModuleArray kFixedbfArrays[] = {
    TOVIX_MODULE_ARRAY(tFixedbf, pfFixedbfSnrBB, TovixAlgCoreAtLeastOne(ps->iNumMicsUsed)),
    TOVIX_MODULE_ARRAY(tFixedbf, pfFixedbfSnrBBInst, TovixAlgCoreAtLeastOne(ps->iNumMicsUsed)),
    TOVIX_MODULE_ARRAY(tFixedbf, pfFixedbfSnrInstAvg, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tFixedbf, pfFixedbfNoiseAvg, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tFixedbf, pfFixedbfSnr, TovixAlgCoreAtLeastOne(ps->iNumMicsUsed), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tFixedbf, pfFixedbfSnrInst, TovixAlgCoreAtLeastOne(ps->iNumMicsUsed), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tFixedbf, ppfWeightFilter, TovixAlgCoreAtLeastOne(ps->iNumMicsUsed), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tFixedbf, ppfCalibFilter, TovixAlgCoreAtLeastOne(ps->iNumMicsUsed), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tFixedbf, ppfNoiseMag, TovixAlgCoreAtLeastOne(ps->iNumMicsUsed), ps->iNumSubbands),
};
// 0 (inverse microphone weights) or 1; anything else keeps 0 with a warning.
bool checkWeightType(const tTovixAlgCoreParam*, const char*, const char*, double dValue, double)
{
    if (dValue == 0.0 || dValue == 1.0)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Fixed Bf weight type %f is not available. Set to 0 (Inv mic weight). ",
                         dValue);
    return false;
}
// Under the seat's prefix "CombpfRow<r>Pos<p>".
const tTovixAlgCoreParam kFixedbfSettings[] = {
    TOVIX_PARAM(tFixedbf, iWeightType, "%pMiccombFixedbfWeightType")
        .byDefault(0)
        .range(0, 1)
        .ownerChecks(checkWeightType)
        .written("%p Miccomb Fixedbf Weight Type"),
};
const tTovixAlgCoreParamTable kFixedbfSettingsTable = TOVIX_PARAM_TABLE("Miccomb fixed beamformer", kFixedbfSettings);
const tTovixAlgCoreParamTable* const kFixedbfTables[] = {&kFixedbfSettingsTable};
const tTovixAlgCoreModuleType kFixedbfType =
    TOVIX_MODULE_TYPE(tFixedbf, "Miccomb Fixedbf", "Miccomb Fixed beamformer", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kFixedbfArrays, TOVIX_MODULE_COUNT(kFixedbfArrays), kFixedbfTables,
                      TOVIX_MODULE_COUNT(kFixedbfTables));

// Guards the divisions by noise powers and SNR sums that are exactly zero
// (an unused or silent microphone would give inf or NaN weights).
const T_FLOAT kTiny = 1e-10f;

// Puts the adaptive state into a neutral start: each SNR share is 1/U and each calibration gain 1,
// so SNR weighting begins as a plain average. With U = 4 every weight is 0.25. Clearing the latch
// sends process back to picking a single microphone. The configured iWeightType is not touched, so
// a reset keeps the setting.
void resetFixedbf(tFixedbf* ps)
{
    const int U = ps->iNumMicsUsed, K = ps->iNumSubbands;
    // U may be 0, in which case the single spare row is filled with 1 instead of dividing by zero.
    const T_FLOAT fInvU = U > 0 ? 1.0f / static_cast<T_FLOAT>(U) : 1.0f;
    ps->bBeamformingStarted = 0;
    TovixPalSet1DFloatToValue(ps->pfFixedbfSnrBB, TovixAlgCoreAtLeastOne(U), fInvU);
    for (int d = 0; d < TovixAlgCoreAtLeastOne(U); ++d)
    {
        TovixPalSet1DFloatToValue(ps->pfFixedbfSnr[d], K, fInvU);
        TovixPalSet1DFloatToValue(ps->ppfWeightFilter[d], K, fInvU);
        TovixPalSet1DFloatToValue(ps->ppfCalibFilter[d], K, 1.0f);
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayGetType()
{
    return &kDelayType;
}

// Returns null on bad sizes, a missing use table or failed allocation. The use table is only
// borrowed, and process reads its row 0 afresh on each call, so changes to the flags take effect
// with the next frame.
tDelay* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayInit(const tTovixAlgCoreConfig* psConfig,
                                                             tTovixAlgCoreMemManagement* psMem,
                                                             tTovixAlgCoreProfiler* psProfiler, T_INT iFftOrder,
                                                             T_INT iNumSubbands, T_FLOAT fSampleRate,
                                                             T_INT iFrameshift, T_INT iMicPerTalker, T_INT iRow,
                                                             T_INT iPos, T_BOOL** ppbMicsUsed)
{
    TovixAlgCoreMessage("Initialization of the ICC microphone combination delay compensation...", TOVIX_MESSAGE_DEBUG);
    if (iFftOrder < 1 || iNumSubbands < 1 || iMicPerTalker < 1 || ppbMicsUsed == nullptr)
        return nullptr;
    tDelay* ps = TovixSigenhCreateSeatModule<tDelay>(&kDelayType, psMem, psProfiler, iFrameshift, fSampleRate,
                                                     iFftOrder, iNumSubbands, iMicPerTalker);
    if (ps == nullptr)
        return nullptr;
    ps->ppbMiccombMicsUsed = ppbMicsUsed;
    ps->iDelayRefMic = 0;
    if (TovixAlgCoreModuleAllocArrays(&kDelayType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kDelayType, ps);
        return nullptr;
    }
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    TovixAlgCoreParamTableSetDefaults(&kDelaySettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kDelaySettingsTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
    // Written as a negated comparison so that NaN is caught as well as values of 1 or more.
    if (!(ps->fDelayCorrThreshold < 1.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Delay compensation Delay correction %f is not available. Set to 0. ",
                             double(ps->fDelayCorrThreshold));
        ps->fDelayCorrThreshold = 0.0f;
    }
    return ps;
}

// Works in one pass over the microphones: the first used one triggers the computation of all
// delays, and each used one is then multiplied by its own phase term. Unused microphones are
// copied unshifted, so every row of ppcOut is written.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayProcess(tDelay* ps, tTovixAlgCoreComplex** ppcMic,
                                                             T_FLOAT** ppfIccDelayEst, tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iMicPerTalker, K = ps->iNumSubbands;
    const T_BOOL* pbUsed = ps->ppbMiccombMicsUsed[0];
    T_FLOAT* d = ps->pfDelayMic;
    T_FLOAT* pfDist = ps->pfDelayDistance;
    // Delays do not carry over between frames. A zero also remains for the first used microphone,
    // which is the origin of the pairwise delays.
    TovixPalSet1DFloatToZero(d, M);
    // Both settings are loaded once ahead of the loop, so one frame is processed with one
    // consistent pair of values.
    const bool bCorr = TovixAlgCoreFieldLoad(&ps->bDelayCorr) != 0;
    const T_FLOAT fThreshold = TovixAlgCoreFieldLoad(&ps->fDelayCorrThreshold);
    bool bBuilt = false;
    for (int i = 0; i < M; ++i)
    {
        // Runs for the first used microphone only, and before its phase term is built, because the
        // correction may still shift all delays, including its own. If the first used microphone
        // is the last of the seat, there is no pair to read and it keeps delay 0.
        if (pbUsed[i] && !bBuilt && i < M - 1)
        {
            bBuilt = true;
            const int i0 = i;
            // Row i0 holds the delays relative to microphone i0, with column j belonging to
            // microphone i0 + j + 1. For M = 4 and i0 = 1, j runs over 0 and 1 and fills d[2] and
            // d[3], so the index never passes M - 1.
            for (int j = 0; j <= M - i0 - 2; ++j)
                if (pbUsed[i0 + j + 1])
                    d[i0 + j + 1] = ppfIccDelayEst[i0][j];
            if (bCorr)
            {
                int iRef = ps->iDelayRefMic;
                if (iRef < 0 || iRef >= M)
                    iRef = i0;
                // Has to be read before pfDist is recomputed below: it is the reference's distance
                // as an earlier call left it, and serves as the first bound a candidate must beat.
                T_FLOAT e = pfDist[iRef];
                // Microphone i0 is used and has delay 0, so both start values are always replaced
                // and the spread includes 0.
                T_FLOAT hi = -100000.0f, lo = 100000.0f;
                for (int m = i0; m < M; ++m)
                    if (pbUsed[m])
                    {
                        hi = d[m] > hi ? d[m] : hi;
                        lo = d[m] < lo ? d[m] : lo;
                    }
                const T_FLOAT fMiddle = 0.5f * (hi + lo);
                for (int m = i0; m < M; ++m)
                    pfDist[m] = std::fabs(fMiddle - d[m]);
                int iNew = iRef;
                for (int m = i0; m < M; ++m)
                {
                    if (m == iNew)
                        continue;
                    // The threshold gives hysteresis, so the reference does not flip between
                    // microphones about equally near the middle. Take delays 0, -2 and -4 with
                    // reference 0, e = 2 and threshold 0.5. The middle is -2 and the distances are
                    // 2, 0 and 2. Microphone 1 passes with 0 < 2 and 0 < 1.5; microphone 2 then
                    // fails, as 2 is not below the new e of 0.
                    if (pfDist[m] < e && pfDist[m] < pfDist[iNew] - fThreshold)
                    {
                        iNew = m;
                        e = pfDist[m];
                    }
                }
                ps->iDelayRefMic = iNew;
                // Kept in a local because the loop sets d[iNew] itself to 0 on the way. In the
                // example above D is -2 and the applied delays become 2, 0 and -2, which halves
                // the largest shift.
                const T_FLOAT D = d[iNew];
                for (int m = i0; m < M; ++m)
                    if (pbUsed[m])
                        d[m] -= D;
            }
        }
        if (pbUsed[i])
        {
            // exp(-j 2 pi k d / N) by a recursion over k in double precision
            // (within 1e-13 of the exponential over any K, half the time of a
            // sine and cosine per bin).
            tTovixAlgCoreComplex* pcTerm = ps->pcDelayTerm;
            // The phase step from one bin to the next. For N = 256 and d = -2 it is +0.0491 rad,
            // so bin 10 is turned by 0.491 rad. A delay of 0 gives a step of exactly 1 and leaves
            // the microphone unchanged.
            const double a = -2.0 * M_PI * static_cast<double>(d[i]) / static_cast<double>(ps->iFftOrder);
            const double wr = std::cos(a), wi = std::sin(a);
            double zr = 1.0, zi = 0.0;
            for (int k = 0; k < K; ++k)
            {
                pcTerm[k].re = static_cast<T_FLOAT>(zr);
                pcTerm[k].im = static_cast<T_FLOAT>(zi);
                // The new real part waits in t because the imaginary part on the next line still
                // needs the old one.
                const double t = zr * wr - zi * wi;
                zi = zr * wi + zi * wr;
                zr = t;
            }
            TovixPalMult1DComplexWith1DComplexToDest(ppcMic[i], pcTerm, ppcOut[i], K);
        }
        else
            TovixPalCopy1DComplex(ppcMic[i], ppcOut[i], K);
    }
}

// Clears just the phase term, which process rebuilds for each used microphone anyway. The
// reference microphone and the stored distances survive a reset.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayReset(tDelay* ps)
{
    if (ps != nullptr)
        TovixPalSet1DComplexToZero(ps->pcDelayTerm, ps->iNumSubbands);
    return 0;
}

int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree(tDelay* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kDelayType, ps);
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfGetType()
{
    return &kFixedbfType;
}

// Refuses a reference microphone outside the seat and more used microphones than the seat has. The
// number of set flags in row 0 of ppbMicsUsed must not exceed iNumMicsUsed, since process steps
// through the [U] arrays once per set flag.
tFixedbf* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
    T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iMicPerTalker,
    T_INT iNumMicsUsed, T_BOOL** ppbMicsUsed, T_INT iRefMic, T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC microphone combination fixed beamformer...", TOVIX_MESSAGE_DEBUG);
    if (iNumSubbands < 1 || iMicPerTalker < 1 || iNumMicsUsed < 0 || iNumMicsUsed > iMicPerTalker ||
        ppbMicsUsed == nullptr || iRefMic < 0 || iRefMic >= iMicPerTalker)
        return nullptr;
    tFixedbf* ps = TovixSigenhCreateSeatModule<tFixedbf>(&kFixedbfType, psMem, psProfiler, iFrameshift, fSampleRate,
                                                         iFftOrder, iNumSubbands, iMicPerTalker);
    if (ps == nullptr)
        return nullptr;
    // Must precede the array allocation, which takes the number of rows from this field.
    ps->iNumMicsUsed = iNumMicsUsed;
    ps->iRefMic = iRefMic;
    ps->ppbMiccombMicsUsed = ppbMicsUsed;
    ps->iWeightType = 0;
    if (TovixAlgCoreModuleAllocArrays(&kFixedbfType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kFixedbfType, ps);
        return nullptr;
    }
    resetFixedbf(ps);
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    TovixAlgCoreParamTableRead(&kFixedbfSettingsTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
    return ps;
}

// Takes one of four paths: pass microphone r through, pick the best single microphone, average
// equally, or weight by SNR. Throughout, i counts seat microphones and indexes the inputs, while d
// counts used ones and indexes the module's state. For that reason d also advances past a used
// microphone that is skipped as long-term instationary; otherwise later microphones would read and
// write a neighbour's state.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfProcess(
    tFixedbf* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker, tTovixAlgCoreComplex** X,
    T_FLOAT** A, T_FLOAT** N, const T_BOOL* pbLong, tTovixAlgCoreComplex* pcOut, T_FLOAT** ppfResFeedback,
    T_FLOAT** ppfResEcho, T_FLOAT** ppfInstatNoiseSpec, T_FLOAT* pfInstatOut, T_FLOAT* pfFeedbackOut,
    T_FLOAT* pfEchoOut, T_BOOL bVoiceActive, T_BOOL** ppbShort, T_BOOL* pbComfort, T_INT iNumMics,
    T_FLOAT fInvNumMics)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iMicPerTalker, K = ps->iNumSubbands, U = ps->iNumMicsUsed, r = ps->iRefMic;
    const T_BOOL* pbUsed = ps->ppbMiccombMicsUsed[0];
    const bool bVad = psTalker != nullptr && psTalker->bVoiceActivityDetected;
    const int iTalkers = psTalker != nullptr ? psTalker->iNumActiveTalkers : 0;
    // A null psTalker yields no detected voice and no talkers, so the latch below cannot be set by
    // such a call.
    const bool bAlone = bVoiceActive && bVad && iTalkers == 1;
    TovixPalSet1DComplexToZero(pcOut, K);
    TovixPalSet1DFloatToZero(pfInstatOut, K);
    TovixPalSet1DFloatToZero(pfFeedbackOut, K);
    TovixPalSet1DFloatToZero(pfEchoOut, K);
    // Set ahead of the pass-through exit, so a talker heard alone is remembered even in a frame
    // with no microphone to combine.
    if (!ps->bBeamformingStarted && bAlone)
        ps->bBeamformingStarted = 1;
    // Takes the signal and its three magnitude spectra from the same microphone, so that they stay
    // matched.
    auto copyMic = [&](int s) {
        TovixPalCopy1DComplex(X[s], pcOut, K);
        TovixPalCopy1DFloat(ppfResFeedback[s], pfFeedbackOut, K);
        TovixPalCopy1DFloat(ppfResEcho[s], pfEchoOut, K);
        TovixPalCopy1DFloat(ppfInstatNoiseSpec[s], pfInstatOut, K);
    };
    // No microphone to combine (none used, or every used one long-term
    // instationary): microphone r passes through.
    if (U == 0 || iNumMics <= 0)
    {
        copyMic(r);
        return;
    }
    if (!ps->bBeamformingStarted)
    {
        T_FLOAT fBest = 0.0f;
        // Microphone r remains the choice if no candidate has a smoothed SNR above 0.
        int s = r;
        for (int i = 0, d = 0; i < M; ++i)
        {
            if (!pbUsed[i])
                continue;
            if (!pbLong[i])
            {
                T_FLOAT fS = 0.0f, fN = 0.0f;
                for (int k = 0; k < K; ++k)
                {
                    fS += A[i][k] * A[i][k];
                    fN += N[i][k] * N[i][k];
                }
                ps->pfFixedbfSnrBBInst[d] = fS / (fN + kTiny);
                // Slow smoothing: each frame moves the value by a thousandth of the difference, a
                // time constant of about 1000 frames. A long-term instationary microphone keeps
                // its old value and is no candidate in this frame.
                ps->pfFixedbfSnrBB[d] += 0.001f * (ps->pfFixedbfSnrBBInst[d] - ps->pfFixedbfSnrBB[d]);
                // A later microphone must beat the best so far by more than 2 %, so near ties go
                // to the lower index. With SNRs of 1.00, 1.01 and 1.03 the first is taken, the
                // second fails against 1.02 and the third wins.
                if (ps->pfFixedbfSnrBB[d] > 1.02f * fBest)
                {
                    fBest = ps->pfFixedbfSnrBB[d];
                    s = i;
                }
            }
            ++d;
        }
        copyMic(s);
        TovixPalCopy1DBool(ppbShort[s], pbComfort, K);
        return;
    }
    if (TovixAlgCoreFieldLoad(&ps->iWeightType) != 1)
    {
        for (int i = 0; i < M; ++i)
        {
            if (!pbUsed[i] || pbLong[i])
                continue;
            for (int k = 0; k < K; ++k)
            {
                pcOut[k].re += X[i][k].re;
                pcOut[k].im += X[i][k].im;
                pfFeedbackOut[k] += ppfResFeedback[i][k];
                pfEchoOut[k] += ppfResEcho[i][k];
                pfInstatOut[k] += ppfInstatNoiseSpec[i][k];
            }
        }
        // fInvNumMics must match the number of microphones summed above: with three used and one
        // of them long-term instationary, two are added and the factor is 0.5.
        for (int k = 0; k < K; ++k)
        {
            pcOut[k].re *= fInvNumMics;
            pcOut[k].im *= fInvNumMics;
            pfFeedbackOut[k] *= fInvNumMics;
            pfEchoOut[k] *= fInvNumMics;
            pfInstatOut[k] *= fInvNumMics;
        }
    }
    else
    {
        // Gains are learned in noise and SNR shares while one talker is active alone. With
        // detected voice but any other talker count, neither branch runs and both stay frozen,
        // though they are still applied below.
        if (!bVoiceActive || !bVad)
        {
            T_FLOAT* pfAvg = ps->pfFixedbfNoiseAvg;
            TovixPalSet1DFloatToZero(pfAvg, K);
            for (int i = 0, d = 0; i < M; ++i)
            {
                if (!pbUsed[i])
                    continue;
                if (!pbLong[i])
                {
                    TovixPalCopy1DFloat(N[i], ps->ppfNoiseMag[d], K);
                    for (int k = 0; k < K; ++k)
                        pfAvg[k] += N[i][k] * N[i][k];
                }
                ++d;
            }
            // Two passes are needed because the average over all microphones must be complete
            // before any gain is derived. Noise magnitudes of 1 and 7 give an rms of 5, hence
            // gains of 5 and about 0.71, which bring both microphones to the same noise level.
            for (int k = 0; k < K; ++k)
                pfAvg[k] = std::sqrt(pfAvg[k] * fInvNumMics);
            for (int i = 0, d = 0; i < M; ++i)
            {
                if (!pbUsed[i])
                    continue;
                if (!pbLong[i])
                    for (int k = 0; k < K; ++k)
                        ps->ppfCalibFilter[d][k] = pfAvg[k] / (ps->ppfNoiseMag[d][k] + kTiny);
                ++d;
            }
        }
        else if (iTalkers == 1)
        {
            T_FLOAT* pfAvg = ps->pfFixedbfSnrInstAvg;
            TovixPalSet1DFloatToZero(pfAvg, K);
            for (int i = 0, d = 0; i < M; ++i)
            {
                if (!pbUsed[i])
                    continue;
                if (!pbLong[i])
                    for (int k = 0; k < K; ++k)
                    {
                        ps->pfFixedbfSnrInst[d][k] = A[i][k] * A[i][k] / (N[i][k] * N[i][k] + kTiny);
                        pfAvg[k] += ps->pfFixedbfSnrInst[d][k];
                    }
                ++d;
            }
            for (int i = 0, d = 0; i < M; ++i)
            {
                if (!pbUsed[i])
                    continue;
                // Turns the SNRs of a bin into shares that sum to about 1: 9 and 3 become 0.75 and
                // 0.25. If all of them are 0, kTiny keeps the shares at 0 instead of NaN.
                if (!pbLong[i])
                    for (int k = 0; k < K; ++k)
                        ps->pfFixedbfSnrInst[d][k] /= pfAvg[k] + kTiny;
                for (int k = 0; k < K; ++k)
                    ps->pfFixedbfSnr[d][k] += 0.001f * (ps->pfFixedbfSnrInst[d][k] - ps->pfFixedbfSnr[d][k]);
                ++d;
            }
        }
        for (int i = 0, d = 0; i < M; ++i)
        {
            if (!pbUsed[i])
                continue;
            if (!pbLong[i])
            {
                T_FLOAT* w = ps->ppfWeightFilter[d];
                for (int k = 0; k < K; ++k)
                {
                    // The calibration gain levels the noise between microphones and the share
                    // favours the one with the better SNR. The same real weight goes to the signal
                    // and the magnitude spectra, so the phase alignment is kept.
                    w[k] = ps->pfFixedbfSnr[d][k] * ps->ppfCalibFilter[d][k];
                    pcOut[k].re += X[i][k].re * w[k];
                    pcOut[k].im += X[i][k].im * w[k];
                    pfFeedbackOut[k] += ppfResFeedback[i][k] * w[k];
                    pfEchoOut[k] += ppfResEcho[i][k] * w[k];
                    pfInstatOut[k] += ppfInstatNoiseSpec[i][k] * w[k];
                }
            }
            ++d;
        }
    }
    // A bin is flagged as soon as one microphone that entered the sum has its short-term flag set.
    // The single-microphone path copies the chosen microphone's flags instead.
    TovixPalSet1DBoolToValue(pbComfort, K, 0);
    for (int i = 0; i < M; ++i)
        if (pbUsed[i] && !pbLong[i])
            for (int k = 0; k < K; ++k)
                pbComfort[k] = pbComfort[k] || ppbShort[i][k];
}

int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfReset(tFixedbf* ps)
{
    if (ps != nullptr)
        resetFixedbf(ps);
    return 0;
}

int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfFree(tFixedbf* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kFixedbfType, ps);
}
