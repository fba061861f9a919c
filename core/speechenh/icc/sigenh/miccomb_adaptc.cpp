/*
 * Decides frame by frame when the blocking matrix and the interference canceller of one seat may
 * adapt, and estimates the magnitude of the interference left after combining. The adaptation
 * control compares the power of a beamformer spectrum with the mean power of the blocking outputs,
 * normalises that ratio by its own level in noise, and derives from it a talker flag per subband
 * and one for the seat. These flags go into a record shared by the seats, so each decision also
 * depends on what the other seats last wrote there. The residual estimator scales two power
 * estimates so that they match the combined spectrum in noise-only subbands, and outputs the root
 * of the larger one. It takes noise-only flags per subband such as the adaptation control writes.
 */
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"

#include <cmath>
#include <cstdio>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/seat.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc tAdaptc;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfest tRes;

// The lengths are read from the instance, so iNumSubbands must be set before the arrays are
// allocated.
const tTovixAlgCoreModuleArray kAdaptcArrays[] = {
    TOVIX_MODULE_ARRAY(tAdaptc, pfAdaptcSmoothedFixedbfPower, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tAdaptc, pfNoisePower, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tAdaptc, pfAdaptcBlockShortTermPowers, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tAdaptc, pfAdaptcBfShortTermPowers, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tAdaptc, pfAdaptcPowerRatio, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tAdaptc, pfAdaptcMovingAveragePowerRatio, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tAdaptc, pfAdaptcNormalizedPowerRatio, ps->iNumSubbands),
};
// A value outside [fLow, fHigh] (or not a number), compared as the field
// holds it: the warning names the entry by its description and the seat.
bool inRangeOrWarn(const tTovixAlgCoreParam* psParam, const char* pcKey, double dValue, double dLow, double dHigh,
                   double dKeep)
{
    // The value is narrowed first so that a limit such as 0.1, which float cannot hold exactly,
    // still accepts the value equal to it. A NaN fails both comparisons and ends in the warning.
    const T_FLOAT f = static_cast<T_FLOAT>(dValue);
    if (f >= static_cast<T_FLOAT>(dLow) && f <= static_cast<T_FLOAT>(dHigh))
        return true;
    int iRow = 0, iPos = 0;
    // Row and position are recovered from the key text only for the message; they stay 0 if the
    // key does not start with the seat prefix.
    std::sscanf(pcKey, "CombpfRow%dPos%d", &iRow, &iPos);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s %f for Row %d and Pos %d is not available. Set to %f. ",
                         psParam->pcDescription, double(f), iRow, iPos, dKeep);
    return false;
}
// Check callback for the entries whose limits in the table are final. The band edges do not use
// it, because their upper limits depend on the sample rate and on each other.
bool checkRange(const tTovixAlgCoreParam* psParam, const char*, const char* pcKey, double dValue, double dKeep)
{
    return inRangeOrWarn(psParam, pcKey, dValue, psParam->dMin, psParam->dMax, dKeep);
}

// Under the seat's prefix "CombpfRow<r>Pos<p>".  The frequency bands are
// checked by init, the low edge against the high one read.
const tTovixAlgCoreParam kAdaptcSettings[] = {
    TOVIX_PARAM(tAdaptc, fControlThreshold, "%pMiccombAdaptcControlThreshold")
        .byDefault(8.0)
        .range(0.0, HUGE_VAL)
        .unit("dB")
        .ownerChecks(checkRange)
        .describe("Miccomb Adaptation control threshold")
        .written("%p Miccomb Adaptc Control Threshold"),
    TOVIX_PARAM(tAdaptc, fControlThresholdSbb, "%pMiccombAdaptcControlThresholdSbb")
        .byDefault(10.0)
        .range(0.0, HUGE_VAL)
        .unit("dB")
        .ownerChecks(checkRange)
        .describe("Miccomb Adaptation subband control threshold")
        .written("%p Miccomb Adaptc Control Threshold Sbb"),
    TOVIX_PARAM(tAdaptc, fIncFactor, "%pMiccombAdaptcIncFactor")
        .byDefault(60.0)
        .unit("dB/s")
        .written("%p Miccomb Adaptc Inc Factor"),
    TOVIX_PARAM(tAdaptc, fDecFactor, "%pMiccombAdaptcDecFactor")
        .byDefault(60.0)
        .unit("dB/s")
        .written("%p Miccomb Adaptc Dec Factor"),
    TOVIX_PARAM(tAdaptc, fHighVadFreq, "%pMiccombAdaptcHighVadFreq")
        .byDefault(4000.0)
        .range(0.0, 0.5)
        .rangeInFs()
        .unit("Hz")
        .ownerChecks()
        .describe("Miccomb Adaptation control high vad frequency")
        .written("%p Miccomb Adaptc High Vad Freq"),
    TOVIX_PARAM(tAdaptc, fLowVadFreq, "%pMiccombAdaptcLowVadFreq")
        .byDefault(1500.0)
        .range(0.0, 0.5)
        .rangeInFs()
        .unit("Hz")
        .ownerChecks()
        .describe("Miccomb Adaptation control low vad frequency")
        .written("%p Miccomb Adaptc Low Vad Freq"),
    TOVIX_PARAM(tAdaptc, fBlockAdaptTime, "%pMiccombAdaptcBlockAdaptTime")
        .byDefault(500.0)
        .range(0.0, HUGE_VAL)
        .unit("ms")
        .ownerChecks(checkRange)
        .describe("Miccomb Adaptation control blocking matrix adaptation time")
        .written("%p Miccomb Adaptc Block Adapt Time"),
    TOVIX_PARAM(tAdaptc, fInterfcAdaptTime, "%pMiccombAdaptcInterfcAdaptTime")
        .byDefault(3000.0)
        .range(0.0, HUGE_VAL)
        .unit("ms")
        .ownerChecks(checkRange)
        .describe("Miccomb Adaptation control interfc adaptation time")
        .written("%p Miccomb Adaptc Interfc Adapt Time"),
};
// The order of the entries matters: the high VAD edge stands before the low one, because init
// checks the low edge against the high edge already read.
const tTovixAlgCoreParamTable kAdaptcSettingsTable = TOVIX_PARAM_TABLE("Miccomb adaptation control", kAdaptcSettings);
const tTovixAlgCoreParamTable* const kAdaptcTables[] = {&kAdaptcSettingsTable};
// Creation, array allocation and destruction must all be given this same descriptor.
const tTovixAlgCoreModuleType kAdaptcType =
    TOVIX_MODULE_TYPE(tAdaptc, "Miccomb Adaptc", "Miccomb Adaptation control", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kAdaptcArrays, TOVIX_MODULE_COUNT(kAdaptcArrays), kAdaptcTables,
                      TOVIX_MODULE_COUNT(kAdaptcTables));

const tTovixAlgCoreModuleArray kResArrays[] = {
    TOVIX_MODULE_ARRAY(tRes, pfInterfPow, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tRes, pfBlockPow, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tRes, pfInterfFactor, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tRes, pfBlockFactor, ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kResType =
    TOVIX_MODULE_TYPE(tRes, "Miccomb ResIntefEst", "Miccomb Residual interference estimation",
                      TOVIX_MODULE_PROFILER_UNDER_PARENT, kResArrays, TOVIX_MODULE_COUNT(kResArrays), nullptr, 0);

// Offset of both powers of the ratio, and the bounds of ratio and average.
const T_FLOAT kPowerEps = 1e-10f;
// Bounding both the ratio and the average keeps their quotient finite: at most 1e12 / 1e-6 = 1e18.
// With a silent blocking path a beam power of 1e4 would give 1e14 and is cut to 1e12.
const T_FLOAT kRatioMax = 1e12f;
const T_FLOAT kAverageMin = 1e-6f, kAverageMax = 1e6f;
// Range of the residual-interference factors.
const T_FLOAT kFactorMin = 1e-6f, kFactorMax = 1e6f;

// A NaN fails both comparisons and is returned unchanged.
inline T_FLOAT clampf(T_FLOAT v, T_FLOAT lo, T_FLOAT hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcGetType()
{
    return &kAdaptcType;
}

// Builds the module in a fixed order: sizes, defaults, configured values, values derived from
// them, arrays, noise estimator. A failure after creation releases what exists and returns null.
// The pointer piNumTalkersPerRow is kept, not copied, so the array must outlive the module.
tAdaptc* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcInit(const tTovixAlgCoreConfig* psConfig,
                                                               tTovixAlgCoreMemManagement* psMem,
                                                               tTovixAlgCoreProfiler* psProfiler, T_INT iFftOrder,
                                                               T_INT iNumSubbands, T_FLOAT fSampleRate,
                                                               T_INT iFrameshift, T_INT iNumFixedBlockOut,
                                                               T_INT iNumRows, const T_INT* piNumTalkersPerRow,
                                                               T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC microphone combination adaptation control...",
                        TOVIX_MESSAGE_DEBUG);
    // The negated comparison also rejects a NaN sample rate. The frame shift and the sample rate
    // are divisors further down.
    if (iNumSubbands < 1 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tAdaptc* ps = TovixAlgCoreModuleCreate<tAdaptc>(&kAdaptcType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumBlockOut = iNumFixedBlockOut > 0 ? iNumFixedBlockOut : 0;
    ps->iNumRows = iNumRows;
    ps->piNumTalkersPerRow = piNumTalkersPerRow;
    ps->iRow = iRow;
    ps->iPos = iPos;
    ps->fShortTermSmoothing = 0.3f;
    TovixAlgCoreParamTableSetDefaults(&kAdaptcSettingsTable, ps, iFrameshift, fSampleRate);
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    // Entry by entry, so that the band edges are checked where they are read:
    // the high edge up to fs / 2, the low one up to the high edge.
    for (int k = 0; k < kAdaptcSettingsTable.iNumParams; ++k)
    {
        const tTovixAlgCoreParam* psParam = &kAdaptcSettingsTable.psParams[k];
        T_FLOAT* pfField = static_cast<T_FLOAT*>(TovixAlgCoreParamElement(psParam, ps, 0, 0));
        // The field still holds its default here; it is put back if a band edge turns out to be
        // out of range.
        const T_FLOAT fBefore = *pfField;
        if (TovixAlgCoreParamRead(psParam, ps, pcSeat, psConfig, iFrameshift, fSampleRate) != 0)
            continue;
        // The two band edges are recognised by the address of their field, so the loop does not
        // depend on their index in the table.
        const bool bHigh = pfField == &ps->fHighVadFreq;
        if (!bHigh && pfField != &ps->fLowVadFreq)
            continue;
        char pcKey[128];
        TovixAlgCoreParamFormatKey(psParam, pcSeat, 0, 0, pcKey, sizeof(pcKey));
        // At fs = 8000 a high edge of 5000 Hz exceeds 4000 and the default of 4000 stays; a low
        // edge of 4500 Hz is then refused against that 4000 and 1500 stays.
        const double dHigh = bHigh ? 0.5 * static_cast<double>(fSampleRate) : static_cast<double>(ps->fHighVadFreq);
        if (!inRangeOrWarn(psParam, pcKey, *pfField, 0.0, dHigh, fBefore))
            *pfField = fBefore;
    }
    const double dFramesPerSecond = static_cast<double>(fSampleRate) / iFrameshift;
    // The defaults of 8 and 10 dB become about 2.51 and 3.16, the values with which the normalised
    // ratios are compared.
    ps->fControlThresholdLin = static_cast<T_FLOAT>(std::pow(10.0, ps->fControlThreshold / 20.0));
    ps->fControlThresholdSbbLin = static_cast<T_FLOAT>(std::pow(10.0, ps->fControlThresholdSbb / 20.0));
    const double dHalf = 0.5 * fSampleRate;
    // Bin 0 is 0 Hz and bin iNumSubbands - 1 is fs / 2. With 257 subbands at 16 kHz, 1500 Hz gives
    // bin 48 and 4000 Hz bin 128; both ends count, so the mean runs over 81 bins.
    ps->iLowVadBin = static_cast<T_INT>((iNumSubbands - 1) * ps->fLowVadFreq / dHalf);
    ps->iHighVadBin = static_cast<T_INT>((iNumSubbands - 1) * ps->fHighVadFreq / dHalf);
    ps->fInvNumVadBins = 1.0f / static_cast<T_FLOAT>(ps->iHighVadBin - ps->iLowVadBin + 1);
    // Times become frame counts: at 16 kHz and a frame shift of 64 there are 250 frames per
    // second, so 500 ms are 125 frames and 3000 ms are 750.
    ps->fBlockAdaptFrames = static_cast<T_FLOAT>(ps->fBlockAdaptTime / 1000.0 * dFramesPerSecond);
    ps->fInterfcAdaptFrames = static_cast<T_FLOAT>(ps->fInterfcAdaptTime / 1000.0 * dFramesPerSecond);
    // The slopes in dB per second become one multiplication per frame: 60 dB/s at 250 frames per
    // second is 0.24 dB, a factor of about 1.028 upwards and 0.973 downwards.
    ps->fIncFactorLin = static_cast<T_FLOAT>(std::pow(10.0, ps->fIncFactor / 20.0 / dFramesPerSecond));
    ps->fDecFactorLin = static_cast<T_FLOAT>(std::pow(10.0, -ps->fDecFactor / 20.0 / dFramesPerSecond));
    // Without a fixed blocking output there is no blocking power to average.
    ps->fInvNumBlockOut = ps->iNumBlockOut > 0 ? 1.0f / static_cast<T_FLOAT>(ps->iNumBlockOut) : 0.0f;
    // A full counter means that no hold time is running, so silence right after the start does not
    // make the blocking matrix adapt.
    ps->fBlockAdaptCounter = ps->fBlockAdaptFrames;
    ps->fInterfcAdaptCounter = ps->fInterfcAdaptFrames;
    if (TovixAlgCoreModuleAllocArrays(&kAdaptcType, ps) != 0)
        return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(ps), nullptr;
    // Process divides by this average, so it must start above zero; 1 leaves the first ratios
    // unscaled.
    TovixPalSet1DFloatToValue(ps->pfAdaptcMovingAveragePowerRatio, iNumSubbands, 1.0f);
    ps->psNoiseest = TovixAlgCoreCommonNoiseestBasicInit(ps->psMemManagement, nullptr, "", 1, fSampleRate,
                                                         iNumSubbands, iFrameshift, 1);
    if (ps->psNoiseest == nullptr)
        return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(ps), nullptr;
    // A magnitude of 0.1 is a noise power of 0.01 in the first comparisons of Process.
    TovixPalSet1DFloatToValue(ps->psNoiseest->ppfNoiseEstMag[0], iNumSubbands, 0.1f);
    // The new increase has to be in place before the factors are updated from it.
    ps->psNoiseest->fNoiseestIncrease = 1.0f;
    TovixAlgCoreCommonNoiseestBasicUpdateFactors(ps->psNoiseest);
    return ps;
}

// Runs in two passes over the subbands. The first updates the noise estimate and the noise-only
// flags, the second forms the ratios and the flags per subband, and the seat's decision then
// drives the two hold counters. X is the beam spectrum and B holds iNumBlockOut blocking spectra;
// pbLong needs one entry more than that. Without a complete talker record the seat counts only
// itself.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcProcess(tAdaptc* ps,
                                                              tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
                                                              T_BOOL* pbNoiseOnlySbb, const T_BOOL* pbLong,
                                                              tTovixAlgCoreComplex* X, tTovixAlgCoreComplex** B,
                                                              T_BOOL* pbAdaptBlockSbb, T_BOOL* pbAdaptInterfcSbb)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    // While the estimator is inactive, its last magnitudes stay in use for all comparisons below.
    if (TovixAlgCoreFieldLoad(&ps->psNoiseest->bActive))
        TovixAlgCoreCommonNoiseestBasicProcessComplex(ps->psNoiseest, &X);
    const T_FLOAT* pfNoise = ps->psNoiseest->ppfNoiseEstMag[0];
    for (int k = 0; k < K; ++k)
    {
        const T_FLOAT p = X[k].re * X[k].re + X[k].im * X[k].im;
        // The weight of 0.01 averages over roughly 100 frames, so that short speech peaks hardly
        // move this power. The short-term powers below use 0.3, about three frames, to follow
        // speech onsets.
        ps->pfAdaptcSmoothedFixedbfPower[k] += 0.01f * (p - ps->pfAdaptcSmoothedFixedbfPower[k]);
        ps->pfNoisePower[k] = pfNoise[k] * pfNoise[k];
        // Noise only means that the slow power is less than twice the noise power, about 3 dB. The
        // average of the ratio further down is adapted up to four times, about 6 dB.
        pbNoiseOnlySbb[k] = 2.0f * ps->pfNoisePower[k] > ps->pfAdaptcSmoothedFixedbfPower[k];
    }
    const T_FLOAT fInc = TovixAlgCoreFieldLoad(&ps->fIncFactorLin);
    const T_FLOAT fDec = TovixAlgCoreFieldLoad(&ps->fDecFactorLin);
    const T_FLOAT fThrSbb = TovixAlgCoreFieldLoad(&ps->fControlThresholdSbbLin);
    const T_FLOAT fThr = TovixAlgCoreFieldLoad(&ps->fControlThresholdLin);
    const bool bRecord = psTalker != nullptr && psTalker->pppiVoiceActiveSbb != nullptr &&
                         psTalker->ppiVoiceActive != nullptr;
    T_INT* piOwnSbb = bRecord ? psTalker->pppiVoiceActiveSbb[ps->iRow][ps->iPos] : nullptr;
    T_FLOAT S = 0.0f;
    for (int k = 0; k < K; ++k)
    {
        const T_FLOAT p = X[k].re * X[k].re + X[k].im * X[k].im;
        ps->pfAdaptcBfShortTermPowers[k] += 0.3f * (p - ps->pfAdaptcBfShortTermPowers[k]);
        T_FLOAT P = 0.0f;
        // Output b is left out if flag b or flag b + 1 is set, hence the extra entry in pbLong.
        for (int b = 0; b < ps->iNumBlockOut; ++b)
            if (!pbLong[b] && !pbLong[b + 1])
                P += B[b][k].re * B[b][k].re + B[b][k].im * B[b][k].im;
        ps->pfAdaptcBlockShortTermPowers[k] += 0.3f * (P * ps->fInvNumBlockOut - ps->pfAdaptcBlockShortTermPowers[k]);
        T_FLOAT fRatio =
            (ps->pfAdaptcBfShortTermPowers[k] + kPowerEps) / (ps->pfAdaptcBlockShortTermPowers[k] + kPowerEps);
        fRatio = clampf(fRatio, 0.0f, kRatioMax);
        ps->pfAdaptcPowerRatio[k] = fRatio;
        T_FLOAT fAvg = ps->pfAdaptcMovingAveragePowerRatio[k];
        // The average learns only near the noise floor, so speech does not raise its own
        // reference. It moves by a fixed factor towards the ratio: from 1 with a ratio of 5 it
        // goes to about 1.028 in one frame, whatever the distance.
        if (ps->pfAdaptcSmoothedFixedbfPower[k] < 4.0f * ps->pfNoisePower[k])
        {
            fAvg *= fRatio > fAvg ? fInc : fDec;
            fAvg = clampf(fAvg, kAverageMin, kAverageMax);
            ps->pfAdaptcMovingAveragePowerRatio[k] = fAvg;
        }
        // In steady noise this stays near 1; speech from the seat raises the beam power more than
        // the blocking power and lifts it. The lower bound of the average keeps the divisor
        // positive.
        const T_FLOAT fNorm = fRatio / fAvg;
        ps->pfAdaptcNormalizedPowerRatio[k] = fNorm;
        const T_INT iSbb = fNorm >= fThrSbb ? 1 : 0;
        if (piOwnSbb != nullptr)
            piOwnSbb[k] = iSbb;
        // The blocking matrix may adapt in a subband only if this seat is active there and the
        // record counts exactly one talker. That count is only read here, not updated after the
        // seat's own flag was written. Without a record no subband is released.
        pbAdaptBlockSbb[k] = iSbb != 0 && bRecord && psTalker->piNumActiveTalkersSbb != nullptr &&
                             psTalker->piNumActiveTalkersSbb[k] == 1;
        // This is the opposite of the seat's own flag, so a subband is never released for both
        // adaptations in one frame.
        pbAdaptInterfcSbb[k] = iSbb == 0;
        if (k >= ps->iLowVadBin && k <= ps->iHighVadBin)
            S += fNorm;
    }
    // With 81 bins and a sum of 243 the mean is 3.0, which passes the default threshold of 2.51
    // and marks the seat as active.
    const bool a = S * ps->fInvNumVadBins >= fThr;
    int T = a ? 1 : 0;
    if (bRecord)
    {
        // The own entry must be written before the sum, so that T includes this frame's decision.
        // T == 1 together with a then means that this seat talks alone.
        psTalker->ppiVoiceActive[ps->iRow][ps->iPos] = a ? 1 : 0;
        T = 0;
        for (int r = 0; r < ps->iNumRows; ++r)
            for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
                T += psTalker->ppiVoiceActive[r][p];
    }
    // Loaded once, so that the stored counter and the comparison use the same value even if the
    // field changes meanwhile.
    const T_FLOAT H = TovixAlgCoreFieldLoad(&ps->fBlockAdaptFrames);
    // Talking alone starts adaptation and restarts the hold time. A second talker, or another seat
    // talking alone, stops it at once and fills the counter, so that it does not resume in the
    // following silence. In silence after own speech it goes on for the hold time: with 125
    // frames, exactly 125 more.
    if (a && T == 1)
    {
        ps->bTalkerDetected = 1;
        ps->bAdaptBlock = 1;
        ps->fBlockAdaptCounter = 0.0f;
    }
    else if ((a && T >= 2) || (!a && T > 0))
    {
        ps->fBlockAdaptCounter = H;
        ps->bAdaptBlock = 0;
    }
    else if (ps->fBlockAdaptCounter < H)
    {
        ps->bAdaptBlock = 1;
        ps->fBlockAdaptCounter += 1.0f;
    }
    else
        ps->bAdaptBlock = 0;
    const T_FLOAT H2 = TovixAlgCoreFieldLoad(&ps->fInterfcAdaptFrames);
    // The canceller waits until the seat has talked alone once, since only then has the blocking
    // matrix been released to adapt. The block above sets this flag, so it must run first.
    if (!TovixAlgCoreFieldLoad(&ps->bTalkerDetected))
        ps->bAdaptInterfc = 0;
    else if (a)
    {
        ps->fInterfcAdaptCounter = 0.0f;
        ps->bAdaptInterfc = 0;
    }
    else if (T > 0)
    {
        // Another talker is the signal to be cancelled, so adaptation starts without waiting, and
        // the full counter lets it continue in the silence that follows.
        ps->fInterfcAdaptCounter = H2;
        ps->bAdaptInterfc = 1;
    }
    else if (ps->fInterfcAdaptCounter >= H2)
        ps->bAdaptInterfc = 1;
    else
    {
        ps->fInterfcAdaptCounter += 1.0f;
        ps->bAdaptInterfc = 0;
    }
}

// Restarts the noise estimator, ends both hold times and requires the seat to talk alone again
// before the canceller adapts. The smoothed powers and the averages of the ratio keep their
// values. Null is accepted and gives 0.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcReset(tAdaptc* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreCommonNoiseestBasicReset(ps->psNoiseest);
    ps->fBlockAdaptCounter = ps->fBlockAdaptFrames;
    ps->fInterfcAdaptCounter = ps->fInterfcAdaptFrames;
    ps->bTalkerDetected = 0;
    return 0;
}

// The noise estimator was created from this module's memory management, so it goes first. If
// releasing it fails, its code is returned and the module is left in place. Init also uses this
// function when the estimator does not exist yet.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(tAdaptc* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psNoiseest != nullptr)
    {
        const int iResult = TovixAlgCoreCommonNoiseestBasicFree(ps->psNoiseest);
        if (iResult != 0)
            return iResult;
        ps->psNoiseest = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kAdaptcType, ps);
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestGetType()
{
    return &kResType;
}

// Types below 3 have one blocking signal fewer than iNumBlockOut. With iNumBlockOut = 3, type 2
// gives 2 signals and a factor of 1/2, type 3 gives 3 signals and 1/3. The learned factors are not
// touched; only a reset starts them from the new value.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestSetType(tRes* ps, T_INT iMiccombType)
{
    // Relaxed atomic stores: the processing thread calls this on a type
    // change while tabs and writers read these fields.
    TovixAlgCoreFieldStore(&ps->iMiccombType, iMiccombType);
    int B = iMiccombType < 3 ? ps->iNumBlockOut - 1 : ps->iNumBlockOut;
    B = B < 0 ? 0 : B;
    // No blocking signal: the block power is 0 and its factor is irrelevant.
    TovixAlgCoreFieldStore(&ps->fInvNumBlockSignals, B > 0 ? 1.0f / static_cast<T_FLOAT>(B) : 1.0f);
    TovixAlgCoreFieldStore(&ps->iNumBlockSignals, B);
}

// Only the first entry of piNumBlockOut is used, and it becomes the upper limit for the number of
// signals. It must be stored before the type is set, and the type must be set before the reset,
// which reads the factor derived from it.
tRes* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestInit(const tTovixAlgCoreConfig*,
                                                                  tTovixAlgCoreMemManagement* psMem,
                                                                  tTovixAlgCoreProfiler* psProfiler, T_INT iFftOrder,
                                                                  T_INT iNumSubbands, T_FLOAT fSampleRate,
                                                                  T_INT iFrameshift, T_INT iMiccombType,
                                                                  const T_INT* piNumBlockOut)
{
    TovixAlgCoreMessage("Initialization of the ICC microphone combination bresidual interference estimation...",
                        TOVIX_MESSAGE_DEBUG);
    if (iNumSubbands < 1 || piNumBlockOut == nullptr)
        return nullptr;
    tRes* ps = TovixAlgCoreModuleCreate<tRes>(&kResType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumBlockOut = piNumBlockOut[0] > 0 ? piNumBlockOut[0] : 0;
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestSetType(ps, iMiccombType);
    if (TovixAlgCoreModuleAllocArrays(&kResType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kResType, ps);
        return nullptr;
    }
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestReset(ps);
    return ps;
}

// Computes per subband the power of the residual signal and the summed power of the blocking
// signals, each times its learned factor. The output uses the factors from before this frame's
// update; a corrected factor takes effect in the next frame.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestProcess(tRes* ps, const T_BOOL* pbLong,
                                                                    const T_BOOL* pbNoiseOnly,
                                                                    tTovixAlgCoreComplex* pcResInterf,
                                                                    tTovixAlgCoreComplex** ppcBlockOut,
                                                                    tTovixAlgCoreComplex* X, T_FLOAT* pfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    int B = TovixAlgCoreFieldLoad(&ps->iNumBlockSignals);
    // The count can change while processing runs; limiting the loaded copy keeps the loop within
    // the blocking outputs that this instance was created for.
    B = B < 0 ? 0 : (B > ps->iNumBlockOut ? ps->iNumBlockOut : B);
    for (int k = 0; k < K; ++k)
    {
        const T_FLOAT fInterf = pcResInterf[k].re * pcResInterf[k].re + pcResInterf[k].im * pcResInterf[k].im;
        T_FLOAT fBlock = 0.0f;
        for (int b = 0; b < B; ++b)
            if (!pbLong[b])
                fBlock += ppcBlockOut[b][k].re * ppcBlockOut[b][k].re + ppcBlockOut[b][k].im * ppcBlockOut[b][k].im;
        const T_FLOAT fInterfPow = fInterf * ps->pfInterfFactor[k];
        const T_FLOAT fBlockPow = fBlock * ps->pfBlockFactor[k];
        ps->pfInterfPow[k] = fInterfPow;
        ps->pfBlockPow[k] = fBlockPow;
        // Where only noise is present, the combined power c is the target for both scaled powers.
        // A residual power of 4 with c = 1 lowers its factor from 1 by 0.2 % per frame towards
        // 0.25. Falling is twice as fast as rising, so the factor settles where the scaled power
        // exceeds c in about one frame of three. Elsewhere the factors are held, so that speech
        // does not change them.
        if (pbNoiseOnly[k])
        {
            const T_FLOAT c = X[k].re * X[k].re + X[k].im * X[k].im;
            // A factor rises only while its power is there to scale: with a
            // zero power it would climb by 0.1 % per frame to overflow.
            if (fInterfPow > c && ps->pfInterfFactor[k] > 0.0f)
                ps->pfInterfFactor[k] = clampf(ps->pfInterfFactor[k] * 0.998f, kFactorMin, kFactorMax);
            else if (fInterf > 0.0f)
                ps->pfInterfFactor[k] = clampf(ps->pfInterfFactor[k] * 1.001f, kFactorMin, kFactorMax);
            if (fBlockPow > c && ps->pfBlockFactor[k] > 0.0f)
                ps->pfBlockFactor[k] = clampf(ps->pfBlockFactor[k] * 0.998f, kFactorMin, kFactorMax);
            else if (fBlock > 0.0f)
                ps->pfBlockFactor[k] = clampf(ps->pfBlockFactor[k] * 1.001f, kFactorMin, kFactorMax);
        }
        // The larger power; a NaN on either side gives the other one.
        const T_FLOAT fMax = fInterfPow > fBlockPow || std::isnan(fBlockPow) ? fInterfPow : fBlockPow;
        // The root turns the power into a magnitude. If both powers are NaN the subband gives 0,
        // so that no NaN is passed on.
        pfOut[k] = std::isnan(fMax) ? 0.0f : std::sqrt(fMax);
    }
}

// The residual power starts unscaled, while the block factor starts at one over the number of
// signals, which turns their sum into a mean: powers of 2 and 4 with two signals give 3. The
// arrays must exist and the type must be set.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestReset(tRes* ps)
{
    if (ps == nullptr)
        return 0;
    TovixPalSet1DFloatToValue(ps->pfInterfFactor, ps->iNumSubbands, 1.0f);
    TovixPalSet1DFloatToValue(ps->pfBlockFactor, ps->iNumSubbands, ps->fInvNumBlockSignals);
    return 0;
}

int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombResinterfestFree(tRes* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kResType, ps);
}
