/*
 * Chooses, for one seat, which microphone supplies each frequency bin of the output. Each frame
 * reduces the magnitudes, noise and feedback estimates to mel bands, decides from the band SNRs
 * whether a microphone carries speech, and moves a slow quality score per microphone. The best
 * score, with hysteresis, names the microphone in use, and single disturbed bins are borrowed from
 * another one. Only the scores and the chosen microphone carry over between frames here, while the
 * mel tables are filled anew each time. Band weights reach Process through sWeightsSwap, which
 * init installs and the commit function renews.
 */
#include "core/speechenh/icc/sigenh/snrcomb.h"

#include <cmath>
#include <cstdio>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/seat.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb tSnr;

// Every size here depends on iMicPerTalker or iNumMelBands, so both must have their final values
// before the arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSnr, ppfFeatures, ps->iMicPerTalker, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tSnr, pfFeatureWeights, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tSnr, pbSpeechActivity, ps->iMicPerTalker),
    TOVIX_MODULE_ARRAY(tSnr, pfQualityScore, ps->iMicPerTalker),
    TOVIX_MODULE_ARRAY(tSnr, ppfMicSmoothedMel, ps->iMicPerTalker, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tSnr, ppfFeedbackestMel, ps->iMicPerTalker, ps->iNumMelBands),
    TOVIX_MODULE_ARRAY(tSnr, ppfNoiseestMel, ps->iMicPerTalker, ps->iNumMelBands),
};
// The band count sizes the tables and the standard microphone must be one
// of the seat's: init checks both (its own messages).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSnr, bActive, "Active%pMiccombSnrcomb").byDefault(1).written("Active %p Miccomb Snrcomb"),
    TOVIX_PARAM(tSnr, iMethod, "%pMiccombSnrcombMethod").byDefault(1).written("%p Miccomb Snrcomb Method"),
    TOVIX_PARAM(tSnr, bBinReplacement, "Active%pMiccombSnrcombBinReplacement")
        .byDefault(1)
        .written("Active %p Miccomb Snrcomb Bin Replacement"),
    TOVIX_PARAM(tSnr, iActiveMicPerTalker, "%pMiccombSnrcombStandardMicrophone")
        .byDefault(0)
        .range(0, 16)
        .ownerChecks()
        .written("%p Miccomb Snrcomb Standard Microphone"),
    TOVIX_PARAM(tSnr, iNumMelBands, "%pMiccombSnrcombNumMelBands")
        .byDefault(10)
        .range(1, 64)
        .ownerChecks()
        .shape()
        .written("%p Miccomb Snrcomb NumMelBands"),
    TOVIX_PARAM(tSnr, fActMinSnrdB, "%pMiccombSnrcombActMinSNR")
        .byDefault(3.0)
        .unit("dB")
        .written("%p Miccomb Snrcomb Act Min SNR"),
    TOVIX_PARAM(tSnr, fActThresholdSnr, "%pMiccombSnrcombActThresholdSNR")
        .byDefault(50.0)
        .unit("%")
        .written("%p Miccomb Snrcomb Act Threshold SNR"),
    TOVIX_PARAM(tSnr, fQualityMinSnr, "%pMiccombSnrcombQualityMinSNR")
        .byDefault(0.01)
        .unit("dB")
        .written("%p Miccomb Snrcomb Quality Min SNR"),
    TOVIX_PARAM(tSnr, fQualityMaxSnr, "%pMiccombSnrcombQualityMaxSNR")
        .byDefault(20.0)
        .unit("dB")
        .written("%p Miccomb Snrcomb Quality Max SNR"),
    TOVIX_PARAM(tSnr, fScoreSmoothingdBs, "%pMiccombSnrcombScoreSmoothing")
        .byDefault(2.0)
        .unit("dB/s")
        .written("%p Miccomb Snrcomb Score Smoothing"),
    TOVIX_PARAM(tSnr, fInstatPenaltydBs, "%pMiccombSnrcombInstatPenalty")
        .byDefault(3.0)
        .unit("dB/s")
        .written("%p Miccomb Snrcomb Instat Penalty "),
    TOVIX_PARAM(tSnr, fHysteresisSnr, "%pMiccombSnrcombHysteresisSNR")
        .byDefault(3.0)
        .unit("dB")
        .written("%p Miccomb Snrcomb Hysteresis SNR "),
    TOVIX_PARAM(tSnr, bNoiseFeedbackSupp, "Active%pMiccombSnrcombNoiseFeedbackSupp")
        .byDefault(1)
        .written("Active %p Miccomb Snrcomb Noise Feedback Supp"),
    TOVIX_PARAM(tSnr, bNoiseSupp, "Active%pMiccombSnrcombNoiseSupp")
        .byDefault(1)
        .written("Active %p Miccomb Snrcomb Noise Supp"),
    TOVIX_PARAM(tSnr, bFeedbSupp, "Active%pMiccombSnrcombFeedbSupp")
        .byDefault(1)
        .written("Active %p Miccomb Snrcomb Feedb Supp"),
    TOVIX_PARAM(tSnr, fOverestNoisedB, "%pMiccombSnrcombOverestNoiseindB")
        .byDefault(0.0)
        .unit("dB")
        .written("%p Miccomb Snrcomb Overest Noise in dB"),
    TOVIX_PARAM(tSnr, fOverestFeedbdB, "%pMiccombSnrcombOverestFeedbindB")
        .byDefault(0.0)
        .unit("dB")
        .written("%p Miccomb Snrcomb Overest Feedb in dB"),
    TOVIX_PARAM(tSnr, fSpectralFloordB, "%pMiccombSnrcombSpectralFloorindB")
        .byDefault(12.0)
        .unit("dB")
        .written("%p Miccomb Snrcomb Spectral Floor in dB"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Miccomb SNR-based combination", kSettings);
const tTovixAlgCoreParam kWeights[] = {
    TOVIX_PARAM_ARRAY(tSnr, pfFeatureWeights, "%pMiccombSnrcombWeightMelband%d", ps->iNumMelBands)
        .byDefault(1.0)
        .written("%p Miccomb Snrcomb Weight Melband%d "),
};
// The weights form a second table because their number is iNumMelBands, which is known only after
// kSettingsTable has been read and the count corrected.
const tTovixAlgCoreParamTable kWeightsTable = TOVIX_PARAM_TABLE("Miccomb SNR-based combination weights", kWeights);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kWeightsTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSnr, "Miccomb snrcomb", "Miccomb SNR-based combination", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Handed to TovixAlgCoreModuleDestroy along with sWeightsSwap, so that weight sets are released
// with the memory management they were allocated from.
void freeWeights(tSnr* ps, tTovixSigenhValueSet* psWeights)
{
    TovixSigenhValueSetFree(ps->psMemManagement, psWeights);
}

// The free function accepts a partly built module because it tests each child for null, so every
// failure after creation can end here.
tSnr* fail(tSnr* ps)
{
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(ps);
    return nullptr;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombGetType()
{
    return &kType;
}

// Call this after changing pfFeatureWeights. Process takes its weights only from sWeightsSwap,
// once at the start of a frame, so a change is never picked up halfway through one. If the
// allocation fails, the weights in use stay in force.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombCommitFeatureWeights(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps)
{
    return TovixSigenhValueSetCommit(&ps->sWeightsSwap, ps->psMemManagement, ps->pfFeatureWeights, ps->iNumMelBands,
                                     "psFeatureWeightSet",
                                     "Miccomb SNR-based combination: could not allocate the mel-band weights; the "
                                     "previous ones stay.");
}

// Reads the settings, corrects the band count, derives the per-frame factors, and only then
// allocates the tables and children. The order is forced by the band count, which sizes the
// tables, the filterbank, the noise reduction and the weights.
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iMicPerTalker, T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC Snr combination module...", TOVIX_MESSAGE_DEBUG);
    // iFrameshift and iFftOrder are used as divisors below. The negated comparison also rejects a
    // sample rate that is not a number, which a test for <= 0 would let through.
    if (iNumSubbands < 1 || iMicPerTalker < 1 || iFftOrder < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tSnr* ps = TovixSigenhCreateSeatModule<tSnr>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                 iFftOrder, iNumSubbands, iMicPerTalker);
    if (ps == nullptr)
        return nullptr;
    ps->iRow = iRow;
    ps->iPos = iPos;
    ps->fComfortNoiseScore = 0.0f;
    // Half a second expressed in frames, cut to a whole number: 16000 Hz with a frameshift of 128
    // gives 62.5, hence 62.
    ps->iComfortNoiseStartFrames = static_cast<T_INT>(fSampleRate * 0.5f / static_cast<T_FLOAT>(iFrameshift));
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
    T_INT iBands = ps->iNumMelBands;

    // The band count sizes [M][L] tables and the mel filterbank: at least one
    // band, and no more than every band can hold a bin.
    const int iMaxBands = iNumSubbands / 2 > 1 ? iNumSubbands / 2 : 1;
    // With 257 subbands the limit is 128, so a count of 200 is replaced by 10. With 8 subbands the
    // limit is 4, so even the default of 10 is replaced, by 4. With a single subband the limit is
    // held at 1.
    if (iBands < 1 || iBands > iMaxBands)
    {
        const int iReplacement = 10 < iMaxBands ? 10 : iMaxBands;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Miccomb Snrcomb Num Mel Bands %d for Row %d and Pos %d is not available. Set to "
                             "%d. ",
                             int(iBands), int(iRow), int(iPos), iReplacement);
        iBands = iReplacement;
    }
    // Must be stored before the arrays are allocated and the weights read, because both take their
    // length from this field.
    ps->iNumMelBands = iBands;
    const T_FLOAT L = static_cast<T_FLOAT>(iBands);
    // The divisor is 20 because the factor is compared with magnitudes: 3 dB gives about 1.41.
    ps->fActMinSnr = std::pow(10.0f, ps->fActMinSnrdB / 20.0f);
    // The factor is below 1 for a positive setting: 3 dB gives about 0.50. Process multiplies the
    // best score by it before comparing.
    ps->fHysteresisFactor = std::pow(10.0f, -ps->fHysteresisSnr / 10.0f);
    // A percentage of the bands: 50 % of 10 bands gives 5. Process asks for more than this, so 6
    // bands are needed.
    ps->fActThresholdBands = L * ps->fActThresholdSnr / 100.0f;
    // Converts a rate per second into a step per frame. With a frameshift of 128 at 16000 Hz, 2
    // dB/s becomes 0.016 dB per frame, and the penalty of 3 dB/s becomes 0.024 dB.
    ps->fScoreSmoothing = static_cast<T_FLOAT>(iFrameshift) * ps->fScoreSmoothingdBs / fSampleRate;
    ps->fInstatPenalty = static_cast<T_FLOAT>(iFrameshift) * ps->fInstatPenaltydBs / fSampleRate;
    ps->fInvNumMelBands = 1.0f / L;

    // The index selects a row in the per-microphone tables, so it must be below iMicPerTalker:
    // with 2 microphones, 0 and 1 are accepted and 2 becomes 0.
    if (ps->iActiveMicPerTalker < 0 || iMicPerTalker <= ps->iActiveMicPerTalker)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "ICC SNR-based signal combination: microphone %d not available for talker %d. Reset "
                             "standard microphone to 0",
                             int(ps->iActiveMicPerTalker), int(iMicPerTalker));
        ps->iActiveMicPerTalker = 0;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return fail(ps);
    // Only possible now, since pfFeatureWeights is one of the arrays just allocated.
    TovixAlgCoreParamTableSetDefaults(&kWeightsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kWeightsTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
    // The upper band edge is the frequency that iNumSubbands bins reach: 257 bins of a 512-point
    // transform at 16000 Hz give 8031.25 Hz.
    ps->psMelfb = TovixAlgCoreCommonMelFilterbankInit(
        ps->psMemManagement, iNumSubbands, iBands,
        static_cast<T_FLOAT>(iNumSubbands) / static_cast<T_FLOAT>(iFftOrder) * fSampleRate);
    if (ps->psMelfb == nullptr)
        return fail(ps);
    ps->psNoisered = TovixAlgCoreCommonNoiseredFeedbackSuppInit(ps->psMemManagement, iBands, iMicPerTalker);
    if (ps->psNoisered == nullptr)
        return fail(ps);
    // Passes this module's settings on to the noise reduction. Without a configuration the child
    // keeps the values its own init gave it.
    if (psConfig != nullptr)
    {
        tTovixAlgCoreCommonNoiseredFeedbackSupp* psN = ps->psNoisered;
        psN->bActive = ps->bNoiseFeedbackSupp;
        psN->bTerm1 = ps->bNoiseSupp;
        psN->bTerm2 = ps->bFeedbSupp;
        psN->fOverest1dB = ps->fOverestNoisedB;
        psN->fOverest1 = std::pow(10.0f, psN->fOverest1dB / 10.0f);
        psN->fOverest2dB = ps->fOverestFeedbdB;
        psN->fOverest2 = std::pow(10.0f, psN->fOverest2dB / 10.0f);
        psN->fMaxAttenuationdB = ps->fSpectralFloordB;
        // The attenuation limit is a positive dB number, hence the minus sign: 12 dB gives a floor
        // of about 0.25. The floor is also kept per band, so the array has to be filled along with
        // the single value.
        psN->fSpectralFloor = std::pow(10.0f, -psN->fMaxAttenuationdB / 20.0f);
        TovixPalSet1DFloatToValue(psN->pfSpectralFloor, iBands, psN->fSpectralFloor);
    }
    // Process takes its weights from the swap, so a first set must be installed before the module
    // is handed out, and only after the weights have been read.
    if (TovixSigenhValueSetInstall(&ps->sWeightsSwap, ps->psMemManagement, ps->pfFeatureWeights, iBands,
                                   "psFeatureWeightSet") != 0)
        return fail(ps);
    return ps;
}

// Runs in three passes: speech decision for all microphones, score update for all, then the choice
// per bin. They cannot be merged, because the score update needs to know whether any microphone
// has speech, and the choice compares all updated scores.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombProcess(
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity*,
    T_BOOL bVoiceActive, tTovixAlgCoreComplex** ppcMic, tTovixAlgCoreComplex* pcOut, T_FLOAT** ppfSmoothedMag,
    T_FLOAT** ppfNoiseEstMag, T_BOOL** ppbShort, const T_BOOL* pbLong, T_FLOAT** ppfResFeedback,
    T_FLOAT** ppfResEcho, T_FLOAT** ppfInstatNoiseSpec, T_FLOAT* pfInstatOut, T_FLOAT* pfFeedbackOut,
    T_FLOAT* pfEchoOut, T_BOOL* pbComfort)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iMicPerTalker, L = ps->iNumMelBands, K = ps->iNumSubbands;
    // Taken once, so that all microphones of a frame are scored with the same weights.
    const T_FLOAT* pfWeights = TovixSigenhValueSetTake(&ps->sWeightsSwap);
    for (int m = 0; m < M; ++m)
    {
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, ppfSmoothedMag[m], ps->ppfMicSmoothedMel[m]);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, ppfNoiseEstMag[m], ps->ppfNoiseestMel[m]);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, ppfResFeedback[m], ps->ppfFeedbackestMel[m]);
    }
    // Source and destination are the same table, so the speech decision and the scores below see
    // the reduced magnitudes. When the reduction is switched off they see the plain mel values.
    if (TovixAlgCoreFieldLoad(&ps->psNoisered->bActive))
        TovixAlgCoreCommonNoiseredFeedbackSuppProcess(ps->psNoisered, ps->ppfMicSmoothedMel, ps->ppfMicSmoothedMel,
                                                      ps->ppfNoiseestMel, ps->ppfFeedbackestMel);

    // Parameters the tab may write, read once.
    const T_FLOAT fActMinSnr = TovixAlgCoreFieldLoad(&ps->fActMinSnr);
    const T_FLOAT fActBands = TovixAlgCoreFieldLoad(&ps->fActThresholdBands);
    const T_FLOAT fMin = TovixAlgCoreFieldLoad(&ps->fQualityMinSnr);
    const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fQualityMaxSnr);
    const T_FLOAT fStep = TovixAlgCoreFieldLoad(&ps->fScoreSmoothing);
    const T_FLOAT fPenalty = TovixAlgCoreFieldLoad(&ps->fInstatPenalty);
    const T_FLOAT fHyst = TovixAlgCoreFieldLoad(&ps->fHysteresisFactor);
    bool bAny = false;
    for (int m = 0; m < M; ++m)
    {
        int c = 0;
        for (int b = 0; b < L; ++b)
            if (ps->ppfMicSmoothedMel[m][b] > fActMinSnr * ps->ppfNoiseestMel[m][b])
                ++c;
        // Speech needs three things at once: the seat's voice flag, enough bands above the noise,
        // and no pbLong flag for this microphone.
        ps->pbSpeechActivity[m] = bVoiceActive && static_cast<T_FLOAT>(c) > fActBands && !pbLong[m];
        bAny = bAny || ps->pbSpeechActivity[m];
    }
    for (int m = 0; m < M; ++m)
    {
        T_FLOAT& fScore = ps->pfQualityScore[m];
        // Scores move only while at least one microphone has speech, so pauses do not erode them.
        // In that case every microphone is updated, including those without speech, which keeps
        // the scores comparable.
        if (bAny)
        {
            T_FLOAT q = 0.0f;
            for (int b = 0; b < L; ++b)
            {
                // The small constant prevents a division by zero when the noise estimate is 0. A
                // magnitude of 0 gives minus infinity, which the limit on the next line turns into
                // fMin.
                T_FLOAT f = 20.0f * std::log10(ps->ppfMicSmoothedMel[m][b] / (ps->ppfNoiseestMel[m][b] + 1e-15f));
                f = f < fMin ? fMin : (f > fMax ? fMax : f);
                ps->ppfFeatures[m][b] = f;
                q += f * pfWeights[b];
            }
            // Divides by the number of bands, not by the sum of the weights, so larger weights
            // raise the result. With unit weights, five bands at 20 dB and five at 0.01 dB give
            // about 10 dB.
            q *= ps->fInvNumMelBands;
            // The score follows q in steps of fixed size, however far apart they are, so one
            // outlying frame can shift it by no more than fStep. An equal value also counts as a
            // step down.
            fScore += q > fScore ? fStep : -fStep;
        }
        // Applied without regard to bAny, so a flagged microphone loses score in speech pauses
        // too.
        if (pbLong[m])
            fScore -= fPenalty;
        // Bounding the score also bounds the time a penalised microphone needs to recover. After a
        // reset it lifts the zeroed scores to fMin, 0.01 by default.
        fScore = fScore < fMin ? fMin : (fScore > fMax ? fMax : fScore);
    }
    // The index can be written while the module runs, so it is checked again before it is used on
    // the tables. The fallback to 0 is local and is not stored.
    int iActive = TovixAlgCoreFieldLoad(&ps->iActiveMicPerTalker);
    if (iActive < 0 || iActive >= M)
        iActive = 0;
    // With any other method value the microphone set in iActiveMicPerTalker stays in use, whatever
    // the scores say.
    if (TovixAlgCoreFieldLoad(&ps->iMethod) == 1)
    {
        int iBest = 0;
        // The strict comparison leaves a tie with the lower index.
        for (int m = 1; m < M; ++m)
            if (ps->pfQualityScore[m] > ps->pfQualityScore[iBest])
                iBest = m;
        // Prevents switching back and forth between similar microphones. With the default factor
        // of about 0.50 and a best score of 20, a current score of 12 stays in use, while 10 lies
        // below 10.02 and leads to a switch.
        if (ps->pfQualityScore[iActive] < ps->pfQualityScore[iBest] * fHyst)
        {
            iActive = iBest;
            TovixAlgCoreFieldStore(&ps->iActiveMicPerTalker, iActive);
        }
    }
    const bool bReplace = TovixAlgCoreFieldLoad(&ps->bBinReplacement) != 0;
    // Comfort noise is held back at the start: with a limit of 62, the flags can be set from a
    // counter value of 63 onwards.
    const bool bAfterStart = TovixAlgCoreGetFrameCounter() > ps->iComfortNoiseStartFrames;
    const T_FLOAT fComfortScore = TovixAlgCoreFieldLoad(&ps->fComfortNoiseScore);
    for (int k = 0; k < K; ++k)
    {
        int s = iActive;
        // Replaces only this bin, by the microphone with the highest score among those whose
        // ppbShort flag is clear here. If all are flagged, s is unchanged and the bin stays with
        // the active microphone.
        if (bReplace && ppbShort[s][k])
        {
            T_FLOAT fBestScore = -1000.0f;
            for (int j = 0; j < M; ++j)
                if (!ppbShort[j][k] && ps->pfQualityScore[j] > fBestScore)
                {
                    fBestScore = ps->pfQualityScore[j];
                    s = j;
                }
        }
        // The spectrum and its three estimates must come from the same microphone, otherwise later
        // stages would apply one microphone's estimates to another's signal.
        pcOut[k] = ppcMic[s][k];
        pfInstatOut[k] = ppfInstatNoiseSpec[s][k];
        pfEchoOut[k] = ppfResEcho[s][k];
        pfFeedbackOut[k] = ppfResFeedback[s][k];
        // The flag in ppbShort is still set here only if no replacement was found or replacement
        // is off. The score condition has no effect at first, because fComfortNoiseScore starts at
        // 0 and the default score limit keeps scores at 0.01 or more.
        pbComfort[k] = bAfterStart && (ppbShort[s][k] || ps->pfQualityScore[s] < fComfortScore);
    }
}

// Clears the signal history but keeps the settings, the weights and the microphone currently in
// use. If the noise reduction reports an error, this module's own tables are left as they were.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombReset(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps)
{
    TovixAlgCoreNoOp(ps->psMelfb);
    const int iResult = TovixAlgCoreCommonNoiseredFeedbackSuppReset(ps->psNoisered);
    if (iResult != 0)
        return iResult;
    const int M = ps->iMicPerTalker, L = ps->iNumMelBands;
    TovixPalSet2DFloatToZero(ps->ppfFeatures, M, L);
    TovixPalSet1DBoolToValue(ps->pbSpeechActivity, M, 0);
    TovixPalSet1DFloatToZero(ps->pfQualityScore, M);
    TovixPalSet2DFloatToZero(ps->ppfMicSmoothedMel, M, L);
    TovixPalSet2DFloatToZero(ps->ppfFeedbackestMel, M, L);
    TovixPalSet2DFloatToZero(ps->ppfNoiseestMel, M, L);
    return 0;
}

// Goes on after an error so that the remaining parts are still released, and returns the first
// error met. Null is accepted and gives 0. The children are released before the module that owns
// their memory management.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if (ps->psNoisered != nullptr)
        iResult = TovixAlgCoreCommonNoiseredFeedbackSuppFree(ps->psNoisered);
    ps->psNoisered = nullptr;
    if (ps->psMelfb != nullptr)
    {
        const int r = TovixAlgCoreCommonMelFilterbankFree(ps->psMelfb);
        iResult = iResult != 0 ? iResult : r;
    }
    ps->psMelfb = nullptr;
    const int iDeinit = TovixAlgCoreModuleDestroy(&kType, ps, &tSnr::sWeightsSwap, freeWeights);
    return iResult != 0 ? iResult : iDeinit;
}
