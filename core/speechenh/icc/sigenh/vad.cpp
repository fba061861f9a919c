/*
 * Decides for each frame which seats are talking, by comparing a seat's band levels with its own
 * noise floor and, where there are several seats, with the levels of the others. Init reads the
 * settings, sizes the tables from the band count, turns band edges in Hz into subband ranges and
 * creates one noise estimator per row. Process averages subbands into bands, runs the estimators,
 * scales the seats towards a common noise level, scores them and derives the voice flags. The
 * estimators carry the history between frames; the other signal tables are refilled in that order.
 */
#include "core/speechenh/icc/sigenh/vad.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhVad tVad;

// Width of the [row][seat] tables. It expects a variable ps in scope and stays at one when no row
// has a seat, so the extents remain positive.
#define VAD_W TovixAlgCoreAtLeastOne(ps->iMaxSeatsPerRow)
// The extents read ps, so the row count, the widest row and the final band count must be set
// before the arrays are allocated. ppsNoiseEst gets storage for pointers; the estimators behind
// them are created in Init and released in Free.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tVad, pfNoiseMeanEst, ps->iNumAccumulationBands),
    TOVIX_MODULE_ARRAY(tVad, ppiFreqAccCutoffs, ps->iNumAccumulationBands, 2),
    TOVIX_MODULE_ARRAY(tVad, pfAccInvBandwidth, ps->iNumAccumulationBands),
    TOVIX_MODULE_ARRAY(tVad, pppfTalkerSigAcc, ps->iNumRows, VAD_W, ps->iNumAccumulationBands),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tVad, ppsNoiseEst, ps->iNumRows),
    TOVIX_MODULE_ARRAY(tVad, pppfNormNoiseEst, ps->iNumRows, VAD_W, ps->iNumAccumulationBands),
    TOVIX_MODULE_ARRAY(tVad, pppfNormSmMag, ps->iNumRows, VAD_W, ps->iNumAccumulationBands),
    TOVIX_MODULE_ARRAY(tVad, ppiVoiceActivityScore, ps->iNumRows, VAD_W),
    TOVIX_MODULE_ARRAY(tVad, pfCutoffLowHz, ps->iNumAccumulationBands),
    TOVIX_MODULE_ARRAY(tVad, pfCutoffHighHz, ps->iNumAccumulationBands),
};
// The band count sizes the tables (init checks it against the subbands, its
// own message); the rates go to every row's noise estimation unchecked.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tVad, bActive, "ActiveSigenhVAD").byDefault(1).written("Active Sigenh VAD"),
    TOVIX_PARAM(tVad, iNumAccumulationBands, "VADNumAccumulationBands")
        .byDefault(3)
        .range(1, 64)
        .ownerChecks()
        .shape()
        .written("VAD Num Accumulation Bands"),
    TOVIX_PARAM(tVad, fMinimumSNR, "VADMinimumSNR").byDefault(12.0).unit("dB").written("VAD Minimum SNR"),
    TOVIX_PARAM(tVad, fMinimumSIR, "VADMinimumSIR").byDefault(6.0).unit("dB").written("VAD Minimum SIR"),
    TOVIX_PARAM(tVad, fNoiseMaxNormalization, "VADNoiseMaxNormalization")
        .byDefault(6.0)
        .unit("dB")
        .written("VAD NoiseMaxNormalization"),
    TOVIX_PARAM(tVad, iThresholdPercent, "VADThresholdPercent").byDefault(50).written("VAD ThresholdPercent     "),
    TOVIX_PARAM(tVad, fNoiseSmoothing, "VADSmoothingTimeCostantMagnitude")
        .byDefault(300.0)
        .unit("dB/s")
        .written("VAD SmoothingTimeCostantMagnitude"),
    TOVIX_PARAM(tVad, fNoiseIncrease, "VADNoiseEstIncrease")
        .byDefault(3.0)
        .unit("dB/s")
        .written("VAD NoiseEstIncrease             "),
    TOVIX_PARAM(tVad, fNoiseDecrease, "VADNoiseEstDecrease")
        .byDefault(10.0)
        .unit("dB/s")
        .written("VAD NoiseEstDecrease             "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Voice activity detection", kSettings);
// Band edges in Hz; init keeps them inside 0 .. (K - 1) fs / N (its own
// messages) and turns them into subbands.
const tTovixAlgCoreParam kBands[] = {
    TOVIX_PARAM_ARRAY(tVad, pfCutoffLowHz, "VADCutoffFrequencyLow%d", ps->iNumAccumulationBands)
        .range(0.0, 0.5)
        .rangeInFs()
        .ownerChecks()
        .unit("Hz")
        .written("VAD Cutoff Frequency Low%d "),
    TOVIX_PARAM_ARRAY(tVad, pfCutoffHighHz, "VADCutoffFrequencyHigh%d", ps->iNumAccumulationBands)
        .range(0.0, 0.5)
        .rangeInFs()
        .ownerChecks()
        .unit("Hz")
        .written("VAD Cutoff Frequency High%d"),
};
const tTovixAlgCoreParamTable kBandsTable = TOVIX_PARAM_TABLE("Voice activity detection bands", kBands);
// Two tables because they are read at different times: the settings supply the band count that
// sizes the arrays, and the band edges are read into those arrays after allocation.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kBandsTable};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tVad, "VAD", "Voice activity detection",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// Common exit for an Init that fails after the module exists. Free copes with a half-built module,
// so it works before and after the estimators are created.
tVad* fail(tVad* ps)
{
    TovixAlgCoreSpeechenhIccSigenhVadFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhVadGetType()
{
    return &kType;
}

tTovixAlgCoreSpeechenhIccSigenhVad* TovixAlgCoreSpeechenhIccSigenhVadInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumRows, const T_INT* piNumTalkersPerRow)
{
    TovixAlgCoreMessage("Initialization of the voice activity detection module...", TOVIX_MESSAGE_DEBUG);
    // Checked before anything is created, so there is nothing to release. iFftOrder is a divisor
    // further down, and at least one subband keeps K - 1 from going negative.
    if (iNumRows < 1 || piNumTalkersPerRow == nullptr || iNumSubbands < 1 || iFftOrder < 1)
        return nullptr;
    tVad* ps = TovixAlgCoreModuleCreate<tVad>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    const int K = iNumSubbands;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = K;
    ps->iNumRows = iNumRows;
    // Only the pointer is kept. Process and Reset read the seat counts through it, so the caller's
    // array must outlive the module and its counts must not grow beyond what the tables were sized
    // for.
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    T_FLOAT fSeats = 0.0f;
    for (int r = 0; r < iNumRows; ++r)
    {
        fSeats += static_cast<T_FLOAT>(piNumTalkersPerRow[r]);
        if (piNumTalkersPerRow[r] > ps->iMaxSeatsPerRow)
            ps->iMaxSeatsPerRow = piNumTalkersPerRow[r];
    }
    // Frequency of the last subband, K - 1. With K = 257, N = 512 and fs = 16000 this is 256 / 512
    // * 16000 = 8000 Hz.
    const T_FLOAT fMax = static_cast<T_FLOAT>(K - 1) / static_cast<T_FLOAT>(iFftOrder) * fSampleRate;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    const T_INT iPercent = ps->iThresholdPercent;
    // The band count sizes [B] and [row][seat][B] tables: 1 .. max(1, K / 2).
    const int iMaxBands = K / 2 > 1 ? K / 2 : 1;
    // The count is corrected before it sizes anything. With K = 4 the limit is 2, so a configured
    // 3 becomes 2; with K = 257 the limit is 128 and a configured 200 becomes 3.
    if (ps->iNumAccumulationBands < 1 || ps->iNumAccumulationBands > iMaxBands)
    {
        const int iReplacement = 3 < iMaxBands ? 3 : iMaxBands;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "VAD number of accumulation bands %d is not available. Set to %d. ",
                             int(ps->iNumAccumulationBands), iReplacement);
        ps->iNumAccumulationBands = iReplacement;
    }
    const int B = ps->iNumAccumulationBands;
    // The divisor is 20 because these factors are applied to magnitudes, not powers: 12 dB gives
    // about 3.98 and 6 dB about 2.0. The normalisation limits are reciprocal, about 0.5 and 2.0
    // for 6 dB.
    ps->fMinimumSNRLin = std::pow(10.0f, ps->fMinimumSNR / 20.0f);
    ps->fMinimumSIRLin = std::pow(10.0f, ps->fMinimumSIR / 20.0f);
    ps->fNormMaxLin = std::pow(10.0f, ps->fNoiseMaxNormalization / 20.0f);
    ps->fNormMinLin = std::pow(10.0f, -ps->fNoiseMaxNormalization / 20.0f);
    ps->fInvNumSeats = fSeats > 0.0f ? 1.0f / fSeats : 0.0f;
    // Dividing by the inverse seat count multiplies by the number of seats, and the cast cuts off
    // the fraction. With 50 percent, 4 seats and 3 bands the threshold is 50 * 4 * 3 / 100 = 6,
    // out of at most (4 - 1) * 3 = 9 points; a single seat gives 1.5, cut to 1.
    ps->iVadThreshold = fSeats > 0.0f
                            ? static_cast<T_INT>(static_cast<T_FLOAT>(iPercent) / ps->fInvNumSeats *
                                                 static_cast<T_FLOAT>(B) / 100.0f)
                            : 0;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);
    // Default edges grow by a factor of e per band, each band starting where the one below ends.
    // For three bands and fMax = 8000 Hz they are 0, about 398, 1083 and 2943 Hz. They must be in
    // place before the table is read, so that a key that is absent leaves a usable edge.
    for (int b = 0; b < B; ++b)
    {
        ps->pfCutoffLowHz[b] = b == 0 ? 0.0f : fMax * std::exp(static_cast<T_FLOAT>(b - B - 1));
        ps->pfCutoffHighHz[b] = fMax * std::exp(static_cast<T_FLOAT>(b - B));
    }
    TovixAlgCoreParamTableRead(&kBandsTable, ps, "", psConfig, iFrameshift, fSampleRate);

    for (int b = 0; b < B; ++b)
    {
        T_FLOAT fLow = ps->pfCutoffLowHz[b];
        if (fLow > fMax)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Low VAD Accumulation cutoff frequency for band %d greater than the maximum signal "
                                 "processing frequency. Reset to %d Hz.",
                                 b, int(fMax));
            fLow = fMax;
        }
        if (fLow < 0.0f)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Low VAD Accumulation cutoff frequency for band %d less than 0 Hz. Reset to 0 Hz.", b);
            fLow = 0.0f;
        }
        const int iLow = static_cast<int>(fLow);
        T_FLOAT fHigh = ps->pfCutoffHighHz[b];
        // Compared with the low edge after its clamping and truncation to whole Hz. The check
        // against fMax has to follow, because iLow + 1 can exceed fMax; such a band may end up
        // with equal edges and is then widened to one subband below.
        if (static_cast<T_FLOAT>(iLow) > fHigh)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "High VAD Accumulation cutoff frequency for band %d below low cutoff. Reset to %d Hz.",
                                 b, iLow + 1);
            fHigh = static_cast<T_FLOAT>(iLow + 1);
        }
        if (fHigh > fMax)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "High VAD Accumulation cutoff frequency for band %d greater than the maximum signal "
                                 "processing frequency. Reset to %d Hz.",
                                 b, int(fMax));
            fHigh = fMax;
        }
        if (fHigh < 0.0f)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "High VAD Accumulation cutoff frequency for band %d less than 0 Hz. Reset to 0 Hz.", b);
            fHigh = 0.0f;
        }
        const int iHigh = static_cast<int>(fHigh);
        // Maps 0 .. fs / 2 onto 0 .. K and truncates; the end is exclusive. With K = 257 and fs =
        // 16000, edges of 398 and 1082 Hz give subbands 12 to 33, and the next band starts at 34.
        int iFirst = static_cast<int>(static_cast<T_FLOAT>(iLow) / (fSampleRate * 0.5f) * static_cast<T_FLOAT>(K));
        int iEnd = static_cast<int>(static_cast<T_FLOAT>(iHigh) / (fSampleRate * 0.5f) * static_cast<T_FLOAT>(K));
        iFirst = iFirst < K ? iFirst : K;
        iEnd = iEnd < K ? iEnd : K;
        // A band mean needs at least one subband.
        if (iEnd <= iFirst)
        {
            // A band that starts at K would lie behind the last subband, so it takes K - 1. This
            // also keeps the bandwidth at one or more for the division below.
            const int iNewFirst = iFirst < K ? iFirst : K - 1;
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "VAD accumulation band %d covers no subband. Set to subband %d. ", b, iNewFirst);
            iFirst = iNewFirst;
            iEnd = iNewFirst + 1;
        }
        ps->ppiFreqAccCutoffs[b][0] = iFirst;
        ps->ppiFreqAccCutoffs[b][1] = iEnd;
        ps->pfAccInvBandwidth[b] = 1.0f / static_cast<T_FLOAT>(iEnd - iFirst);
    }
    for (int r = 0; r < iNumRows; ++r)
    {
        // One estimator serves a whole row, with the seats as its channels and the B bands in
        // place of subbands. Empty rows get one too, so that later loops find a valid pointer in
        // each row.
        ps->ppsNoiseEst[r] = TovixAlgCoreCommonNoiseestBasicInit(ps->psMemManagement, nullptr, "", 1, fSampleRate, B,
                                                                 iFrameshift,
                                                                 TovixAlgCoreAtLeastOne(piNumTalkersPerRow[r]));
        if (ps->ppsNoiseEst[r] == nullptr)
            return fail(ps);
        tTovixAlgCoreCommonNoiseestBasic* psB = ps->ppsNoiseEst[r];
        // The module's own rates replace those the estimator was created with; the update call
        // must come after all three assignments for them to take effect.
        psB->fSmoothingTimeCostantMagnitude = ps->fNoiseSmoothing;
        psB->fNoiseestIncrease = ps->fNoiseIncrease;
        psB->fNoiseestDecrease = ps->fNoiseDecrease;
        TovixAlgCoreCommonNoiseestBasicUpdateFactors(psB);
    }
    return ps;
}

// Reads up to K subbands for each seat. ppbVoiceActive is written only on a detection outside
// manual mode; otherwise the caller's flags keep their values, so the last talker stays marked
// through a pause.
void TovixAlgCoreSpeechenhIccSigenhVadProcess(tTovixAlgCoreSpeechenhIccSigenhVad* ps,
                                              tTovixAlgCoreComplex*** pppcSeat, T_BOOL** ppbVoiceActive)
{
    ps->bVoiceActivityDetected = 0;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iNumRows, B = ps->iNumAccumulationBands, K = ps->iNumSubbands;
    for (int r = 0; r < R; ++r)
    {
        const int S = ps->piNumTalkersPerRow[r];
        for (int s = 0; s < S; ++s)
        {
            const tTovixAlgCoreComplex* pc = pppcSeat[r][s];
            for (int b = 0; b < B; ++b)
            {
                // Bins as the tab may have written them, kept inside 0 .. K.
                int iFirst = TovixAlgCoreFieldLoad(&ps->ppiFreqAccCutoffs[b][0]);
                int iEnd = TovixAlgCoreFieldLoad(&ps->ppiFreqAccCutoffs[b][1]);
                // iFirst is limited first because iEnd is then held against it. A reversed pair
                // becomes an empty range with sum 0 instead of an access outside the spectrum.
                iFirst = iFirst < 0 ? 0 : (iFirst > K ? K : iFirst);
                iEnd = iEnd < iFirst ? iFirst : (iEnd > K ? K : iEnd);
                // |re| + |im| stands in for the magnitude and saves a square root: 3 + 4i counts
                // as 7, not 5. All seats are measured the same way, and the decisions compare
                // levels by ratio.
                T_FLOAT fSum = 0.0f;
                for (int k = iFirst; k < iEnd; ++k)
                    fSum += std::fabs(pc[k].re) + std::fabs(pc[k].im);
                ps->pppfTalkerSigAcc[r][s][b] = fSum * ps->pfAccInvBandwidth[b];
            }
        }
        // An inactive estimator is skipped, and its last estimates are still used below.
        if (S > 0 && ps->ppsNoiseEst[r]->bActive)
            TovixAlgCoreCommonNoiseestBasicProcess(ps->ppsNoiseEst[r], ps->pppfTalkerSigAcc[r]);
        TovixPalSet1DIntToZero(ps->ppiVoiceActivityScore[r], TovixAlgCoreAtLeastOne(ps->iMaxSeatsPerRow));
    }
    // Averages over the seats of all rows, so the estimators of every row must have run before
    // this loop.
    for (int b = 0; b < B; ++b)
    {
        T_FLOAT fSum = 0.0f;
        for (int r = 0; r < R; ++r)
            for (int s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
                fSum += ps->ppsNoiseEst[r]->ppfNoiseEstMag[s][b];
        ps->pfNoiseMeanEst[b] = ps->fInvNumSeats * fSum;
    }
    const T_FLOAT fMinLin = TovixAlgCoreFieldLoad(&ps->fNormMinLin);
    const T_FLOAT fMaxLin = TovixAlgCoreFieldLoad(&ps->fNormMaxLin);
    for (int r = 0; r < R; ++r)
        for (int s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
            for (int b = 0; b < B; ++b)
            {
                // The gain pulls a seat's noise towards the mean, so that a noisier microphone
                // does not win the comparison between seats. With noise 1 and 4 the mean is 2.5:
                // the first seat would need 2.5 but is held at about 2.0 for a 6 dB limit, the
                // second gets 0.625. If n is 0, the quotient is infinite or not a number, fails
                // both comparisons and yields fMaxLin.
                const T_FLOAT n = ps->ppsNoiseEst[r]->ppfNoiseEstMag[s][b];
                const T_FLOAT q = ps->pfNoiseMeanEst[b] / n;
                const T_FLOAT g = q < fMinLin ? fMinLin : (q < fMaxLin ? q : fMaxLin);
                ps->pppfNormNoiseEst[r][s][b] = n * g;
                ps->pppfNormSmMag[r][s][b] = g * ps->ppsNoiseEst[r]->ppfSmoothedMag[s][b];
            }
    const T_FLOAT fSnr = TovixAlgCoreFieldLoad(&ps->fMinimumSNRLin);
    const T_FLOAT fSir = TovixAlgCoreFieldLoad(&ps->fMinimumSIRLin);
    // Read once per frame, so that the overall detection and the flags per seat are judged against
    // the same value.
    const int iThreshold = TovixAlgCoreFieldLoad(&ps->iVadThreshold);
    // One divided by one is exact, so this equality holds for exactly one seat in total.
    const bool bSingle = ps->fInvNumSeats == 1.0f;
    for (int r = 0; r < R; ++r)
        for (int s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
        {
            int iScore = 0;
            for (int b = 0; b < B; ++b)
            {
                const T_FLOAT x = ps->pppfNormSmMag[r][s][b];
                // Noise and level carry the same gain, so normalisation does not shift this SNR
                // test. Silence on a zero noise estimate scores nothing, as the comparison is
                // strict.
                if (!(x > ps->pppfNormNoiseEst[r][s][b] * fSnr))
                    continue;
                if (bSingle)
                {
                    ++iScore;
                    continue;
                }
                // A band earns one point per other seat it exceeds by the SIR factor, across all
                // rows. A seat that leads two of three rivals in a band gets 2 points there.
                for (int r2 = 0; r2 < R; ++r2)
                    for (int s2 = 0; s2 < ps->piNumTalkersPerRow[r2]; ++s2)
                        if ((r2 != r || s2 != s) && x > ps->pppfNormSmMag[r2][s2][b] * fSir)
                            ++iScore;
            }
            ps->ppiVoiceActivityScore[r][s] = iScore;
            if (iScore >= iThreshold)
                ps->bVoiceActivityDetected = 1;
        }
    // Runs after all scores are known. Every seat is written, so a detection also clears the seats
    // below the threshold, and several seats can be active together.
    if (ps->bVoiceActivityDetected && !TovixAlgCoreFieldLoad(&ps->bManualVad))
        for (int r = 0; r < R; ++r)
            for (int s = 0; s < ps->piNumTalkersPerRow[r]; ++s)
                ppbVoiceActive[r][s] = ps->ppiVoiceActivityScore[r][s] >= iThreshold;
}

int TovixAlgCoreSpeechenhIccSigenhVadReset(tTovixAlgCoreSpeechenhIccSigenhVad* ps)
{
    // W must match the width the tables were allocated with. Settings and band limits survive a
    // reset, and pfNoiseMeanEst needs no clearing because Process fills it before reading it.
    const int W = TovixAlgCoreAtLeastOne(ps->iMaxSeatsPerRow), B = ps->iNumAccumulationBands;
    int iResult = 0;
    for (int r = 0; r < ps->iNumRows; ++r)
    {
        TovixPalSet2DFloatToZero(ps->pppfTalkerSigAcc[r], W, B);
        TovixPalSet2DFloatToZero(ps->pppfNormNoiseEst[r], W, B);
        TovixPalSet2DFloatToZero(ps->pppfNormSmMag[r], W, B);
        iResult = TovixAlgCoreCommonNoiseestBasicReset(ps->ppsNoiseEst[r]);
    }
    if (iResult == 0)
        TovixPalSet2DIntToZero(ps->ppiVoiceActivityScore, ps->iNumRows, W);
    return iResult;
}

int TovixAlgCoreSpeechenhIccSigenhVadFree(tTovixAlgCoreSpeechenhIccSigenhVad* ps)
{
    if (ps == nullptr)
        return 0;
    // Accepts null and half-built modules: the table may be missing, or later rows may still be
    // null. The estimators go first, since they were created under this module's memory context
    // and their pointers sit in its arrays.
    for (int r = 0; ps->ppsNoiseEst != nullptr && r < ps->iNumRows; ++r)
        if (ps->ppsNoiseEst[r] != nullptr)
        {
            TovixAlgCoreCommonNoiseestBasicFree(ps->ppsNoiseEst[r]);
            ps->ppsNoiseEst[r] = nullptr;
        }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
