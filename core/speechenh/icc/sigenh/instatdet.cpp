/*
 * Compares the microphones of one seat band by band with the quietest of them and derives per
 * frame a magnitude per subband (S), a comfort-noise decision per subband (D) and a decision per
 * microphone (L). Init reads the seat's keys, converts rates per second into per-frame values and
 * sizes the arrays once the mel filterbank has settled the band count. Process runs six steps in a
 * fixed order, because step 4 corrects the levels of step 1 in place and the later steps need the
 * corrected ones. Smoothed levels, cross-spectra, offsets, band decisions and scores carry over
 * from frame to frame.
 */
#include "core/speechenh/icc/sigenh/instatdet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/seat.h"
#include "core/speechenh/icc/sigenh/seat_mel.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet tInstat;

// Floor for linear magnitudes ahead of logarithms and divisions. As a level it is 20 *
// log10(1e-15) = -300 dB, far below real signals.
const T_FLOAT kTiny = 1.0e-15f;

#define INSTAT_M ps->iNumMics
#define INSTAT_K ps->iNumSubbands
#define INSTAT_B ps->iNumMelBands
// The dimensions are expressions on ps, so the counts of microphones, subbands and mel bands must
// be final before the arrays are allocated. ppfMicFeedbackRedMelMag holds K subband magnitudes per
// microphone despite the Mel in its name; the level arrays with B entries are the ones in mel
// bands.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tInstat, pppcCpsdSmooth, INSTAT_M, INSTAT_M, INSTAT_K),
    TOVIX_MODULE_ARRAY(tInstat, ppfCpsdSmoothAbs, 3, INSTAT_K),
    TOVIX_MODULE_ARRAY(tInstat, ppfCpsdSmoothNorm, INSTAT_M, INSTAT_K),
    TOVIX_MODULE_ARRAY(tInstat, pfWindNoiseDetect, INSTAT_M),
    TOVIX_MODULE_ARRAY(tInstat, ppfWindNoiseMag, INSTAT_M, INSTAT_K),
    TOVIX_MODULE_ARRAY(tInstat, ppfMicFeedbackRedMelMag, INSTAT_M, INSTAT_K),
    TOVIX_MODULE_ARRAY(tInstat, pfMicInMelMag, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, pfMicInMelMagSmoothed, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, ppfNoiseMelMag, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, ppfFeedbackMelMag, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, pfMicMeanMelMag, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, pbVADperMic, INSTAT_M),
    TOVIX_MODULE_ARRAY(tInstat, ppfOffsetCorr, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, ppbShortTermDecisionMel, INSTAT_M, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, pfReferenceMelMag, INSTAT_B),
    TOVIX_MODULE_ARRAY(tInstat, pfScore, INSTAT_M),
};
#undef INSTAT_M
#undef INSTAT_K
#undef INSTAT_B
// Shared by the table check and by the half sample rate check in readKeys, so both refusals read
// the same.
const char* const kHighRangeWarning =
    "Combpf Instatdet Windest Wind Noise Detect Range High Hz %f for Row %d and Pos %d is not available. Set to "
    "400. ";

// Wind-estimation values checked by init as it reads them: outside the
// range (or not a number) a value gets the warning (value, row, position)
// and the default takes its place.  The upper edge of the high range
// frequency, half the sample rate, is checked after reading it.
struct tRanged
{
    // Compared by text with the field name in the parameter table, so renaming a field of the
    // struct means changing it here too; a row that no longer matches leaves its value unchecked.
    const char* pcField;
    T_FLOAT fLow, fHigh;
    // Format string that must take one %f and two %d in this order, as warnRefused passes the
    // value, the row and the position.
    const char* pcWarning;
};
// HUGE_VALF as upper limit means no upper limit from this table. The limits here decide what init
// accepts and are kept beside those given in kSettings, so a changed limit belongs in both places.
const tRanged kRanged[] = {
    {"fWindEstPsdSmoothConst", 0.0f, HUGE_VALF,
     "Combpf Instatdet Windest Psd Smooth Const %f for Row %d and Pos %d is not available. Set to 60. "},
    {"fWindEstPsdNormSpeechThreshold", 0.0f, 1.0f,
     "Combpf Instatdet Windest Psd Norm Speech threshold %f for Row %d and Pos %d is not available. Set to 0.5. "},
    {"fWindEstDetectRangeLowHz", 0.0f, HUGE_VALF,
     "Combpf Instatdet Windest Wind Noise Detect Range Low Hz %f for Row %d and Pos %d is not available. Set to 0. "},
    {"fWindEstDetectRangeHighHz", 0.0f, HUGE_VALF, kHighRangeWarning},
    {"fWindEstDetectThreshold", 0.0f, 1.0f,
     "Combpf Instatdet Windest Wind Detect Threshold %f for Row %d and Pos %d is not available. Set to 0.2. "},
    {"fWindEstWeight", 0.0f, 1.0f,
     "Combpf Instatdet Windest Weight %f for Row %d and Pos %d is not available. Set to 0.9. "},
    {"fWindEstDetectThresholdSbb", 0.0f, 1.0f,
     "Combpf Instatdet Windest Wind Detect Threshold Sbb %f for Row %d and Pos %d is not available. Set to 0.7. "},
};

// The check gets only the formatted key, so row and position are parsed back out of it.
// "CombpfRow2Pos1Instatdet..." gives 2 and 1; a key with another beginning leaves both at 0.
void warnRefused(const char* pcWarning, const char* pcKey, T_FLOAT fValue)
{
    int iRow = 0, iPos = 0;
    std::sscanf(pcKey, "CombpfRow%dPos%d", &iRow, &iPos);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, pcWarning, double(fValue), iRow, iPos);
}

// The refused value keeps the default there (set just before reading).
bool checkRanged(const tTovixAlgCoreParam* psParam, const char*, const char* pcKey, double dValue, double)
{
    // The comparison uses the value in T_FLOAT precision, so a number that exceeds a limit only by
    // double rounding, such as 1.00000001 against 1, still passes.
    const T_FLOAT f = static_cast<T_FLOAT>(dValue);
    for (const tRanged& r : kRanged)
        if (std::strcmp(r.pcField, psParam->pcField) == 0)
        {
            // Written as an acceptance test on purpose of NaN: both comparisons are false for it,
            // so it is refused. The opposite form, f < low || f > high, would let it through.
            if (f >= r.fLow && f <= r.fHigh)
                return true;
            warnRefused(r.pcWarning, pcKey, f);
            return false;
        }
    return true;
}

// "%p" in the key and in the written spelling stands for the seat's prefix, so one table serves
// any row and position.
#define INSTAT_KEY(field, key, spelling, value) \
    TOVIX_PARAM(tInstat, field, "%pInstatdet" key).byDefault(value).written("%p Instatdet " spelling)
#define INSTAT_RANGED(field, key, spelling, value, lo, hi) \
    INSTAT_KEY(field, key, spelling, value).range(lo, hi).ownerChecks(checkRanged)
// Under the seat's prefix "CombpfRow<r>Pos<p>", in the order init reads
// them (the checks warn in this order).  The band count is checked by the
// mel filterbank's init, the score threshold against the limits, the rates
// against zero (own messages).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tInstat, bActive, "ActiveSigenh%pInstatdet").byDefault(1),
    INSTAT_KEY(bActiveWindNoiseEst, "ActiveWindNoiseEst", "Active Wind Noise Est", 1),
    INSTAT_RANGED(fWindEstPsdSmoothConst, "WindEstPsdSmoothConst", "WindEst Psd Smooth Const", 60.0, 0.0, 1e6)
        .unit("dB/s"),
    INSTAT_RANGED(fWindEstPsdNormSpeechThreshold, "WindEstPsdNormSpeechThreshold",
                  "WindEst Psd Norm Speech Threshold", 0.5, 0.0, 1.0),
    INSTAT_RANGED(fWindEstDetectRangeLowHz, "WindEstDetectRangeLowHz", "WindEst Detect Range Low Hz", 0.0, 0.0, 0.5)
        .rangeInFs()
        .unit("Hz"),
    INSTAT_RANGED(fWindEstDetectRangeHighHz, "WindEstDetectRangeHighHz", "WindEst Detect Range High Hz", 400.0, 0.0,
                  0.5)
        .rangeInFs()
        .unit("Hz"),
    INSTAT_RANGED(fWindEstDetectThreshold, "WindEstDetectThreshold", "WindEst Detect Threshold", 0.2, 0.0, 1.0),
    INSTAT_RANGED(fWindEstWeight, "WindEstWeight", "WindEst Weight", 0.9, 0.0, 1.0),
    INSTAT_RANGED(fWindEstDetectThresholdSbb, "WindEstDetectThresholdSbb", "WindEst Detect Threshold Sbb", 0.7, 0.0,
                  1.0),
    INSTAT_KEY(iNumMelBands, "NumMelBands", "Num Mel Bands", 10).range(1, 64).ownerChecks().shape(),
    INSTAT_KEY(bActiveOffsetCorr, "ActiveOffsetCorr", "Active Offset Corr", 1),
    INSTAT_KEY(fOffsetVadMinSNR, "OffsetVadMinSNR", "Offset Vad Min SNR", 10.0).unit("dB"),
    INSTAT_KEY(fOffsetVadMinSFR, "OffsetVadMinSFR", "Offset Vad Min SFR", 10.0).unit("dB"),
    INSTAT_KEY(fOffsetVadActThresholdPercent, "OffsetVadActThreshold", "Offset Vad Act Threshold", 50.0).unit("%"),
    INSTAT_KEY(fOffsetCorrChangedBs, "OffsetCorrChange", "Offset Corr Change", 0.5).unit("dB/s"),
    INSTAT_KEY(fOffsetCorrMaxCorr, "OffsetCorrMaxCorr", "Offset Corr Max Corr", 6.0).unit("dB"),
    INSTAT_KEY(fThresholdDiff, "ThresholdDiff", "Threshold Diff", 10.0).unit("dB"),
    INSTAT_KEY(fSmoothingTimeConstant, "SmoothingTimeConstant", "Smoothing Time Constant", 300.0).unit("dB/s"),
    INSTAT_KEY(fComfortNoiseThreshold, "ComfortNoiseThreshold", "Comfort Noise Threshold", 10.0).unit("dB"),
    INSTAT_KEY(iComfortNoiseExtensionHz, "ComfortNoiseExtensionInHz", "Comfort Noise Extension In Hz", 800).unit("Hz"),
    INSTAT_KEY(fInstatDetThreshold, "Threshold", "Threshold", 15.0).unit("dB"),
    INSTAT_KEY(fScoreLowerLimit, "ScoreLowerLimit", "Score Lower Limit", 0.0),
    INSTAT_KEY(fScoreUpperLimit, "ScoreUpperLimit", "Score Upper Limit", 100.0),
    INSTAT_KEY(fScoreThreshold, "ScoreThreshold", "Score Threshold", 75.0).ownerChecks(),
    INSTAT_KEY(fScoreIncrementPercent, "ScoreIncrement", "Score Increment", 75.0).min(0.0).ownerChecks().unit("%/s"),
    INSTAT_KEY(fScoreDecrementPercent, "ScoreDecrement", "Score Decrement", 5.0).min(0.0).ownerChecks().unit("%/s"),
};
#undef INSTAT_RANGED
#undef INSTAT_KEY
// The same table supplies the defaults, drives readKeys and is listed in the module type, so a new
// setting needs an entry in kSettings only.
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Combpf instationarity detection", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tInstat, "Combpf instatdet", "Combpf instationarity detection",
                      TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays, TOVIX_MODULE_COUNT(kArrays), kTables,
                      TOVIX_MODULE_COUNT(kTables));

// Turns a decay in dB per second into the factor per frame of R samples. With R = 128 and fs =
// 16000 a frame lasts 8 ms: 60 dB/s gives 10^(-3 * 0.008) = 0.946, and 300 dB/s gives 10^(-15 *
// 0.008) = 0.759. A rate of 0 gives 1, which means no decay.
T_FLOAT decayOf(T_FLOAT fdBPerSecond, int R, T_FLOAT fs)
{
    return static_cast<T_FLOAT>(std::pow(10.0, -static_cast<double>(fdBPerSecond) / 20.0 * R / fs));
}

// Reads the table entry by entry, so that the high range edge's check
// against half the sample rate warns where the range check would.  That
// edge is not a number until read and accepted: missing or refused, it
// takes its default without a second warning.
void readKeys(tInstat* ps, const tTovixAlgCoreConfig* psConfig, const char* pcSeat)
{
    const T_FLOAT fNyquist = ps->fSampleRate * 0.5f;
    for (int k = 0; k < kSettingsTable.iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &kSettings[k];
        // The entry is recognised by the address of the field it writes, not by its index, so
        // entries of kSettings can be reordered without touching this loop.
        if (TovixAlgCoreParamElement(p, ps, 0, 0) != &ps->fWindEstDetectRangeHighHz)
        {
            TovixAlgCoreParamRead(p, ps, pcSeat, psConfig, ps->iFrameshift, ps->fSampleRate);
            continue;
        }
        // NaN marks "nothing accepted yet". Without it a default left in the field could not be
        // told from a value that was read, and a default of 400 Hz above half the sample rate
        // would cause a warning about a key nobody set.
        ps->fWindEstDetectRangeHighHz = NAN;
        TovixAlgCoreParamRead(p, ps, pcSeat, psConfig, ps->iFrameshift, ps->fSampleRate);
        if (!std::isnan(ps->fWindEstDetectRangeHighHz) && ps->fWindEstDetectRangeHighHz > fNyquist)
        {
            char pcKey[128];
            TovixAlgCoreParamFormatKey(p, pcSeat, 0, 0, pcKey, sizeof(pcKey));
            warnRefused(kHighRangeWarning, pcKey, ps->fWindEstDetectRangeHighHz);
            ps->fWindEstDetectRangeHighHz = NAN;
        }
        // The default is not compared with half the sample rate. Should it lie above, the bin
        // clamping in the wind range update still keeps the range inside the subbands.
        if (std::isnan(ps->fWindEstDetectRangeHighHz))
            ps->fWindEstDetectRangeHighHz = static_cast<T_FLOAT>(p->dDefault);
    }
}

// Forces 0 <= low <= high <= K - 1, so the range holds at least one bin and high - low + 1 can be
// a divisor. With K = 129, a range of 200 to 300 becomes 128 to 128.
void clampBins(T_INT* piLow, T_INT* piHigh, int K)
{
    T_INT lo = *piLow, hi = *piHigh;
    // The high edge is settled first because the low edge is then limited to it; in the other
    // order low could end up above high.
    hi = hi > K - 1 ? K - 1 : hi;
    hi = hi < 0 ? 0 : hi;
    lo = lo < 0 ? 0 : lo;
    lo = lo > hi ? hi : lo;
    *piLow = lo;
    *piHigh = hi;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetGetType()
{
    return &kType;
}

// Derives the bin range from the two frequencies and has to be called again after either of them
// changes. Rounding goes outwards so that the range covers both edges: with N = 512 and fs = 16000
// there are 0.032 bins per Hz, so 0 to 400 Hz becomes bins 0 to 13 (12.8 rounded up) and the norm
// 1/14.
void TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetUpdateWindRange(tInstat* ps)
{
    const double dBinsPerHz = static_cast<double>(ps->iFftSize) / ps->fSampleRate;
    T_INT lo = static_cast<T_INT>(std::floor(dBinsPerHz * ps->fWindEstDetectRangeLowHz));
    T_INT hi = static_cast<T_INT>(std::ceil(dBinsPerHz * ps->fWindEstDetectRangeHighHz));
    clampBins(&lo, &hi, ps->iNumSubbands);
    // The three values are stored one after the other, not as a set. Process therefore clamps the
    // pair it loads once more and computes its own norm from it.
    TovixAlgCoreFieldStore(&ps->iWindEstDetectRangeLowBin, lo);
    TovixAlgCoreFieldStore(&ps->iWindEstDetectRangeHighBin, hi);
    TovixAlgCoreFieldStore(&ps->fWindEstDetectRangeNorm, 1.0f / static_cast<T_FLOAT>(hi - lo + 1));
}

// Returns nullptr for impossible dimensions or failed allocation. The order is binding:
// dimensions, defaults, keys, derived per-frame values, mel filterbank, arrays.
tInstat* TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetInit(tTovixAlgCoreMemManagement* psMem,
                                                          tTovixAlgCoreProfiler* psProfiler,
                                                          const tTovixAlgCoreConfig* psConfig, T_INT R, T_FLOAT fs,
                                                          T_INT N, T_INT K, T_INT M, T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC instationarity detection module...", TOVIX_MESSAGE_DEBUG);
    // !(fs > 0) also refuses a sample rate that is not a number, which fs <= 0 would accept.
    if (N < 1 || K < 1 || R < 1 || M < 1 || !(fs > 0.0f))
        return nullptr;
    tInstat* ps = TovixAlgCoreModuleCreate<tInstat>(&kType, psMem, psProfiler, R, fs);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = N;
    ps->iNumSubbands = K;
    ps->iNumMics = M;
    ps->fNumMicsInv = 1.0f / static_cast<T_FLOAT>(M);
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, R, fs);
    readKeys(ps, psConfig, pcSeat);
    // A copy passed by address: the filterbank's init may replace a band count it cannot use, and
    // the field takes the result afterwards.
    T_INT iBands = ps->iNumMelBands;

    ps->fWindEstPsdSmoothDecay = decayOf(ps->fWindEstPsdSmoothConst, R, fs);
    // The range must lie inside the K bins the seat receives (K may be
    // bandwidth-limited), with low <= high.
    const double dBinsPerHz = static_cast<double>(N) / fs;
    // Uses the same rounding as the wind range update, but only to decide on the warnings. The
    // clamped bins themselves come from the update call below, and the frequencies stay as
    // configured.
    const T_INT iHighBin = static_cast<T_INT>(std::ceil(dBinsPerHz * ps->fWindEstDetectRangeHighHz));
    const T_INT iLowBin = static_cast<T_INT>(std::floor(dBinsPerHz * ps->fWindEstDetectRangeLowHz));
    if (iHighBin > K - 1)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Instatdet Windest Wind Noise Detect Range High Hz %f for Row %d and Pos %d lies "
                             "above the %d processed subbands. Set to subband %d. ",
                             double(ps->fWindEstDetectRangeHighHz), int(iRow), int(iPos), int(K), int(K - 1));
    // Compares with the high edge after its own limitation, so a low edge above the processed
    // subbands is reported even if the configured high edge lies higher still.
    if (iLowBin > (iHighBin < K - 1 ? iHighBin : K - 1))
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Combpf Instatdet Windest Wind Noise Detect Range Low Hz %f for Row %d and Pos %d lies "
                             "above the high edge of the range. Set to the high edge. ",
                             double(ps->fWindEstDetectRangeLowHz), int(iRow), int(iPos));
    TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetUpdateWindRange(ps);

    ps->fOffsetVadActThreshold = ps->fOffsetVadActThresholdPercent / 100.0f;
    // Hz to whole bins, rounded down: 800 Hz with N = 512 and fs = 16000 is 25.6, so 25 bins.
    ps->iComfortNoiseExtension = static_cast<T_INT>(
        std::floor(static_cast<double>(N) * ps->iComfortNoiseExtensionHz / static_cast<double>(fs)));
    // Step in dB per frame: 0.5 dB/s at 8 ms per frame is 0.004 dB.
    ps->fOffsetCorrChange = ps->fOffsetCorrChangedBs * static_cast<T_FLOAT>(R) / fs;
    // Weight of the new value in the recursive smoothing, the complement of the decay: 300 dB/s at
    // 8 ms per frame gives 1 - 0.759 = 0.241.
    ps->fSmoothing = 1.0f - decayOf(ps->fSmoothingTimeConstant, R, fs);
    // Process limits the score to the range between the two limits, so the threshold has to lie in
    // that range as well.
    if (ps->fScoreThreshold > ps->fScoreUpperLimit)
    {
        ps->fScoreThreshold = ps->fScoreUpperLimit;
        TovixAlgCoreMessage("ICC instationarity detection: InstatDetScoreThreshold is greater than "
                            "InstatDetScoreUpperLimit. Reset to InstatDetScoreUpperLimit.",
                            TOVIX_MESSAGE_WARNING);
    }
    else if (ps->fScoreThreshold < ps->fScoreLowerLimit)
    {
        ps->fScoreThreshold = ps->fScoreLowerLimit;
        TovixAlgCoreMessage("ICC instationarity detection: InstatDetScoreThreshold is less than "
                            "InstatDetScoreLowerLimit. Reset to InstatDetScoreLowerLimit.",
                            TOVIX_MESSAGE_WARNING);
    }
    // Score range covered per frame by a rate of 100 %/s. With limits 0 and 100 and 8 ms frames it
    // is 0.8, so an increment of 75 %/s adds 0.6 per frame and a decrement of 5 %/s takes off
    // 0.04. A score then climbs from 0 to 75 in about one second and needs about five seconds to
    // fall from 100 to 75.
    const T_FLOAT fRange = (ps->fScoreUpperLimit - ps->fScoreLowerLimit) * (static_cast<T_FLOAT>(R) / fs);
    ps->fScoreIncrement = ps->fScoreIncrementPercent;
    if (ps->fScoreIncrement < 0.0f)
    {
        ps->fScoreIncrement = 10.0f;
        TovixAlgCoreMessage("ICC instationarity detection: InstatDetScoreIncrement is less than 0. Reset to default "
                            "value 10.",
                            TOVIX_MESSAGE_WARNING);
    }
    ps->fScoreIncrement = fRange * ps->fScoreIncrement / 100.0f;
    ps->fScoreDecrement = ps->fScoreDecrementPercent;
    if (ps->fScoreDecrement < 0.0f)
    {
        ps->fScoreDecrement = 3.0f;
        TovixAlgCoreMessage("ICC instationarity detection: InstatDetScoreDecrement is less than 0. Reset to default "
                            "value 3.",
                            TOVIX_MESSAGE_WARNING);
    }
    ps->fScoreDecrement = fRange * ps->fScoreDecrement / 100.0f;

    // Has to come before the arrays are allocated, since it may change the band count that sizes
    // them.
    ps->psMelfb = TovixSigenhSeatMelInit(ps->psMemManagement, K, N, fs, &iBands,
                                         "Combpf Instatdet Num Mel Bands %d for Row %d and Pos %d is not available. "
                                         "Set to %d. ",
                                         iRow, iPos);
    ps->iNumMelBands = iBands;
    ps->fNumMelBandsInv = 1.0f / static_cast<T_FLOAT>(iBands);
    // Either failure goes through the regular free function, which thus has to cope with a module
    // that is only partly built.
    if (ps->psMelfb == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(ps);
        return nullptr;
    }
    return ps;
}

// X holds the spectra, Nn the noise and F the feedback magnitudes, each [M][K]; S and D are
// written per subband and L per microphone. Tunable values are loaded into locals, mostly once per
// frame, so that a change from outside does not take effect in the middle of a loop over the
// bands.
void TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetProcess(tInstat* ps, tTovixAlgCoreComplex** X, T_FLOAT** Nn,
                                                          T_FLOAT** F, T_FLOAT** S, T_BOOL** D, T_BOOL* L)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumMics, K = ps->iNumSubbands, B = ps->iNumMelBands;
    // Bin edges of overlapping bands: band b spans e[b] up to but not including e[b + 2], so B
    // bands need the B + 2 edges e[0] to e[B + 1].
    const T_INT* e = ps->psMelfb->piMelBandEdges;
    T_FLOAT** A = ps->ppfMicFeedbackRedMelMag;
    const T_FLOAT fAlpha = TovixAlgCoreFieldLoad(&ps->fSmoothing);

    // 1. Levels.
    T_FLOAT* pfMean = ps->pfMicMeanMelMag;
    TovixPalSet1DFloatToZero(pfMean, B);
    for (int m = 0; m < M; ++m)
    {
        TovixPal1DComplexMagnitudeToDest(X[m], A[m], K);
        T_FLOAT* pfLevel = ps->pfMicInMelMag[m];
        T_FLOAT* pfSmooth = ps->pfMicInMelMagSmoothed[m];
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, A[m], pfLevel);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, Nn[m], ps->ppfNoiseMelMag[m]);
        TovixAlgCoreCommonMelFilterbankProcess(ps->psMelfb, F[m], ps->ppfFeedbackMelMag[m]);
        // Smoothing happens on linear magnitudes, before the logarithm. Adding kTiny to the input
        // keeps the smoothed value above 0 from the first frame after a reset, so a silent band
        // gives a very low level and not -inf.
        for (int b = 0; b < B; ++b)
            pfSmooth[b] += fAlpha * (pfLevel[b] + kTiny - pfSmooth[b]);
        // From here on pfLevel holds the smoothed level in dB; the unsmoothed band magnitude it
        // held before is overwritten. Noise and feedback are converted in place without smoothing.
        TovixPal1DFloatLog10MultToDest(pfSmooth, pfLevel, 20.0f, B);
        TovixPal1DFloatLog10Mult(ps->ppfNoiseMelMag[m], 20.0f, B);
        TovixPal1DFloatLog10Mult(ps->ppfFeedbackMelMag[m], 20.0f, B);
        // The mean is taken over dB values, so a microphone that is 6 dB louder than another
        // shifts it by the same amount at any level.
        for (int b = 0; b < B; ++b)
            pfMean[b] += pfLevel[b];
    }
    for (int b = 0; b < B; ++b)
        pfMean[b] *= ps->fNumMicsInv;

    // 2. Per-microphone VAD on the uncorrected levels and last frame's
    // comfort-noise decisions.
    const T_FLOAT fSnr = TovixAlgCoreFieldLoad(&ps->fOffsetVadMinSNR);
    const T_FLOAT fSfr = TovixAlgCoreFieldLoad(&ps->fOffsetVadMinSFR);
    // Number of bands that must pass: 10 bands at 50 % give 5.
    const T_FLOAT fActBands = static_cast<T_FLOAT>(B) * TovixAlgCoreFieldLoad(&ps->fOffsetVadActThreshold);
    for (int m = 0; m < M; ++m)
    {
        int iCount = 0;
        // A band counts if its level exceeds both the noise and the feedback by their margins and
        // it was not marked in the previous frame. The marks still hold last frame's values here,
        // because step 6 rewrites them later.
        for (int b = 0; b < B; ++b)
            if (!ps->ppbShortTermDecisionMel[m][b] && ps->pfMicInMelMag[m][b] > ps->ppfNoiseMelMag[m][b] + fSnr &&
                ps->pfMicInMelMag[m][b] > ps->ppfFeedbackMelMag[m][b] + fSfr)
                ++iCount;
        ps->pbVADperMic[m] = static_cast<T_FLOAT>(iCount) >= fActBands;
    }

    // 3. Wind: coherence with the neighbouring microphones.
    const bool bWindOn = TovixAlgCoreFieldLoad(&ps->bActiveWindNoiseEst) != 0;
    // Coherence needs a neighbour. With a single microphone the estimate is replaced by kTiny,
    // while step 6 still follows the switch itself and mixes with that tiny value.
    const bool bWind = bWindOn && M >= 2;
    const T_FLOAT fDetectThreshold = TovixAlgCoreFieldLoad(&ps->fWindEstDetectThreshold);
    if (bWind)
    {
        const T_FLOAT d = TovixAlgCoreFieldLoad(&ps->fWindEstPsdSmoothDecay);
        const T_FLOAT fSpeech = TovixAlgCoreFieldLoad(&ps->fWindEstPsdNormSpeechThreshold);
        T_INT lo = TovixAlgCoreFieldLoad(&ps->iWindEstDetectRangeLowBin);
        T_INT hi = TovixAlgCoreFieldLoad(&ps->iWindEstDetectRangeHighBin);
        // The two edges may stem from different updates, so they are put in order again before
        // they serve as loop limits and divisor.
        clampBins(&lo, &hi, K);
        const T_FLOAT fNorm = 1.0f / static_cast<T_FLOAT>(hi - lo + 1);
        T_FLOAT* P0 = ps->ppfCpsdSmoothAbs[0];
        T_FLOAT* P1 = ps->ppfCpsdSmoothAbs[1];
        T_FLOAT* P2 = ps->ppfCpsdSmoothAbs[2];
        // All cross-spectra first: the mean for microphone i reads row i - 1
        // and row i.
        for (int i = 0; i < M; ++i)
            for (int j = 0; j < M - i; ++j)
                TovixPalSmoothCrossSpectrum1DComplex(X[i], X[i + j], ps->pppcCpsdSmooth[i][j], K, d);
        // pppcCpsdSmooth[i][j] pairs microphone i with microphone i + j. Entry [i][0] is thus the
        // microphone's own power, [i][1] its link to the next one and [i - 1][1] its link to the
        // previous one.
        for (int i = 0; i < M; ++i)
        {
            TovixPal1DComplexMagnitudeToDest(ps->pppcCpsdSmooth[i][0], P0, K);
            // The outer microphones have one neighbour, the inner ones average the magnitudes of
            // two. With M = 2 both microphones use the same entry [0][1].
            if (i == 0)
                TovixPal1DComplexMagnitudeToDest(ps->pppcCpsdSmooth[0][1], P1, K);
            else if (i == M - 1)
                TovixPal1DComplexMagnitudeToDest(ps->pppcCpsdSmooth[i - 1][1], P1, K);
            else
            {
                TovixPal1DComplexMagnitudeToDest(ps->pppcCpsdSmooth[i - 1][1], P1, K);
                TovixPal1DComplexMagnitudeToDest(ps->pppcCpsdSmooth[i][1], P2, K);
                for (int k = 0; k < K; ++k)
                    P1[k] = 0.5f * (P1[k] + P2[k]);
            }
            T_FLOAT* C = ps->ppfCpsdSmoothNorm[i];
            for (int k = 0; k < K; ++k)
            {
                // Only the microphone's own power normalises, so c can exceed 1 when the neighbour
                // is louder; the next line catches this by setting values above the speech
                // threshold to 1. With a threshold of 0.5, c = 0.6 gives C = 0 and c = 0.3 gives C
                // = 0.7: high C means incoherent, as wind is. The two kTiny keep the quotient
                // finite in a silent bin, which ends up with C = 1.
                T_FLOAT c = P1[k] / (P0[k] + kTiny + kTiny);
                c = c > fSpeech ? 1.0f : c;
                C[k] = 1.0f - c;
            }
            T_FLOAT fSum = 0.0f;
            for (int k = lo; k <= hi; ++k)
                fSum += C[k];
            // Mean incoherence over the detection range. Of 14 bins, five with C = 0.7 and the
            // rest at 0 give 3.5 / 14 = 0.25, which reaches the default threshold of 0.2.
            ps->pfWindNoiseDetect[i] = fNorm * fSum;
            // The wind magnitude is the incoherent share of the microphone's magnitude; below the
            // threshold it drops to kTiny, so isolated incoherent bins have no effect.
            if (ps->pfWindNoiseDetect[i] >= fDetectThreshold)
                TovixPalMult1DFloatWith1DFloatToDest(A[i], C, ps->ppfWindNoiseMag[i], K);
            else
                TovixPalSet1DFloatToValue(ps->ppfWindNoiseMag[i], K, kTiny);
        }
    }
    else
        for (int m = 0; m < M; ++m)
            TovixPalSet1DFloatToValue(ps->ppfWindNoiseMag[m], K, kTiny);

    // 4. Offsets, learned while the microphone's VAD is on.
    const T_FLOAT fChange = TovixAlgCoreFieldLoad(&ps->fOffsetCorrChange);
    const T_FLOAT fMaxCorr = TovixAlgCoreFieldLoad(&ps->fOffsetCorrMaxCorr);
    const bool bApply = TovixAlgCoreFieldLoad(&ps->bActiveOffsetCorr) != 0;
    for (int m = 0; m < M; ++m)
    {
        T_FLOAT* o = ps->ppfOffsetCorr[m];
        T_FLOAT* pfLevel = ps->pfMicInMelMag[m];
        for (int b = 0; b < B; ++b)
        {
            if (ps->pbVADperMic[m])
            {
                // Moves the offset by a fixed step towards the difference between mean and
                // uncorrected level, so single outliers cannot pull it far. A microphone 3 dB
                // below the mean needs 6 s of active VAD at 0.5 dB/s; after that the offset swings
                // around the target by about one step.
                o[b] += pfMean[b] - pfLevel[b] > o[b] ? fChange : -fChange;
                o[b] = o[b] > fMaxCorr ? fMaxCorr : o[b] < -fMaxCorr ? -fMaxCorr : o[b];
            }
            // Learning goes on even while the correction is switched off, so switching it on
            // applies the offsets learned so far. The level is changed in place, and steps 5 and 6
            // see the corrected one.
            if (bApply)
                pfLevel[b] += o[b];
        }
    }

    // 5. Reference.
    T_FLOAT* pfRef = ps->pfReferenceMelMag;
    // The reference is the lowest corrected level per band, hence the excess in step 6 is never
    // negative and is 0 for the quietest microphone.
    TovixPalCopy1DFloat(ps->pfMicInMelMag[0], pfRef, B);
    for (int m = 1; m < M; ++m)
        for (int b = 0; b < B; ++b)
            pfRef[b] = ps->pfMicInMelMag[m][b] < pfRef[b] ? ps->pfMicInMelMag[m][b] : pfRef[b];

    // 6. Outputs per microphone.
    const T_FLOAT fDiffThreshold = TovixAlgCoreFieldLoad(&ps->fThresholdDiff);
    const T_FLOAT fComfort = TovixAlgCoreFieldLoad(&ps->fComfortNoiseThreshold);
    const T_FLOAT w = TovixAlgCoreFieldLoad(&ps->fWindEstWeight);
    const int E = TovixAlgCoreFieldLoad(&ps->iComfortNoiseExtension);
    const T_FLOAT fSbb = TovixAlgCoreFieldLoad(&ps->fWindEstDetectThresholdSbb);
    const T_FLOAT fInstatThreshold = TovixAlgCoreFieldLoad(&ps->fInstatDetThreshold);
    const T_FLOAT fLower = TovixAlgCoreFieldLoad(&ps->fScoreLowerLimit);
    const T_FLOAT fUpper = TovixAlgCoreFieldLoad(&ps->fScoreUpperLimit);
    for (int m = 0; m < M; ++m)
    {
        T_BOOL* pbBand = ps->ppbShortTermDecisionMel[m];
        const T_FLOAT* pfLevel = ps->pfMicInMelMag[m];
        const T_FLOAT* pfWindMag = ps->ppfWindNoiseMag[m];
        T_FLOAT fSum = 0.0f;
        for (int b = 0; b < B; ++b)
        {
            // Each band writes S from its own lower edge to the next one, and the last band runs
            // on to the final edge, so the stretches join without gap or overlap.
            const int s = e[b], t = b < B - 1 ? e[b + 1] : e[B + 1];
            const T_FLOAT fDiff = pfLevel[b] - pfRef[b];
            fSum += fDiff;
            pbBand[b] = 0;
            // A band also counts if the band below it exceeded the threshold.
            const bool bInstat = fDiff > fDiffThreshold || ps->bPrevBandInstat;
            if (bWindOn)
            {
                // In a marked band most of the microphone's own magnitude is left out: with w =
                // 0.9, a magnitude of 1 and a wind magnitude of 0.7 give 0.1 + 0.63 = 0.73.
                // Unmarked bands take the wind magnitude alone.
                if (bInstat)
                    for (int k = s; k < t; ++k)
                        S[m][k] = (1.0f - w) * A[m][k] + w * pfWindMag[k];
                else
                    TovixPalCopy1DFloat(pfWindMag + s, S[m] + s, t - s);
            }
            else if (bInstat)
                TovixPalCopy1DFloat(A[m] + s, S[m] + s, t - s);
            else
                TovixPalSet1DFloatToValue(S[m] + s, t - s, kTiny);
            if (bInstat && pfLevel[b] - ps->ppfNoiseMelMag[m][b] > fComfort)
                pbBand[b] = 1;
            // Stores the band's own comparison and not bInstat; otherwise one loud band would mark
            // everything above it. If only band 3 exceeds the threshold, bands 3 and 4 are marked
            // and band 5 is not.
            ps->bPrevBandInstat = fDiff > fDiffThreshold;
        }
        const T_FLOAT fMeanExcess = fSum * ps->fNumMelBandsInv;
        // Cleared so that the last band of this microphone does not mark the first band of the
        // next one.
        ps->bPrevBandInstat = 0;

        T_BOOL* d = D[m];
        TovixPalSet1DBoolToValue(d, e[1], pbBand[0]);
        // Bins between e[b] and e[b + 1] belong to bands b - 1 and b, so either decision sets
        // them. The stretches below e[1] and above e[B] belong to one band each and are set
        // separately.
        for (int b = 1; b < B; ++b)
            TovixPalSet1DBoolToValue(d + e[b], e[b + 1] - e[b], pbBand[b - 1] || pbBand[b]);
        TovixPalSet1DBoolToValue(d + e[B], e[B + 1] - e[B], pbBand[B - 1]);

        // Widens each marked region by E - 1 bins downwards and E bins upwards. With E = 3, marks
        // at 10 and 11 grow to 8 to 14.
        if (E > 0)
        {
            int k = 1;
            while (k < K)
            {
                if (!d[k - 1] && d[k])
                {
                    for (int i = 1; i < E && k - i >= 0; ++i)
                        d[k - i] = 1;
                    k += 1;
                }
                else if (d[k - 1] && !d[k])
                {
                    int n = 0;
                    for (; n < E && k + n <= K - 1; ++n)
                        d[k + n] = 1;
                    // Jumps past the end of the extension. Stopping at the first bin behind it
                    // would find a new falling edge made by the extension itself, and the mark
                    // would spread up to the last subband.
                    k += n + 1;
                }
                else
                    k += 1;
            }
        }
        // Comes after the widening on purpose, so that bins marked for wind are not extended. C
        // above 0.7 means a coherence below 0.3.
        if (bWindOn && ps->pfWindNoiseDetect[m] >= fDetectThreshold)
        {
            const T_FLOAT* C = ps->ppfCpsdSmoothNorm[m];
            for (int k = 0; k < K; ++k)
                if (C[k] > fSbb)
                    d[k] = 1;
        }
        T_FLOAT fScore = ps->pfScore[m];
        // Integrates over time: the score rises while the mean excess over the bands is above the
        // threshold and falls otherwise, so L reacts to lasting differences and not to a single
        // frame.
        fScore += fMeanExcess > fInstatThreshold ? TovixAlgCoreFieldLoad(&ps->fScoreIncrement)
                                                 : -TovixAlgCoreFieldLoad(&ps->fScoreDecrement);
        fScore = fScore > fUpper ? fUpper : fScore < fLower ? fLower : fScore;
        ps->pfScore[m] = fScore;
        L[m] = fScore > TovixAlgCoreFieldLoad(&ps->fScoreThreshold);
    }
}

// Returns the levels, offsets, band decisions and scores to their start, so the microphone offsets
// are learned anew. A score of 0 below the lower limit is lifted to that limit in the next frame.
// The settings and the values derived from them stay. Returns 0.
int TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetReset(tInstat* ps)
{
    const int M = ps->iNumMics, K = ps->iNumSubbands, B = ps->iNumMelBands;
    for (int m = 0; m < M; ++m)
    {
        TovixPalSet1DFloatToZero(ps->ppfMicFeedbackRedMelMag[m], K);
        TovixPalSet1DFloatToZero(ps->pfMicInMelMag[m], B);
        TovixPalSet1DFloatToZero(ps->pfMicInMelMagSmoothed[m], B);
        TovixPalSet1DFloatToZero(ps->ppfNoiseMelMag[m], B);
        TovixPalSet1DFloatToZero(ps->ppfFeedbackMelMag[m], B);
        TovixPalSet1DFloatToZero(ps->ppfOffsetCorr[m], B);
        TovixPalSet1DBoolToValue(ps->ppbShortTermDecisionMel[m], B, 0);
    }
    TovixPalSet1DFloatToZero(ps->pfMicMeanMelMag, B);
    TovixPalSet1DFloatToZero(ps->pfReferenceMelMag, B);
    TovixPalSet1DFloatToZero(ps->pfScore, M);
    TovixPalSet1DBoolToValue(ps->pbVADperMic, M, 0);
    return 0;
}

// Accepts nullptr. The filterbank goes first, as its pointer is stored in the module; if freeing
// it fails, the code is returned and the module itself is not destroyed.
int TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(tInstat* ps)
{
    if (ps == nullptr)
        return 0;
    const int r = TovixSigenhSeatMelFree(&ps->psMelfb);
    if (r != 0)
        return r;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
