/*
 * Equalises the microphones of one seat subband by subband, with one real gain per used microphone
 * and subband. Init validates the arguments, reads the settings, turns the dB-per-second rates
 * into per-frame factors and only then allocates the arrays. Process, called once per frame, first
 * averages the raw input magnitudes, then applies the stored gains, then corrects those gains from
 * the calibrated output. Per-microphone state is stored in rows counted over used microphones
 * only, so both loops in Process have to count in the same way.
 */
#include "core/speechenh/icc/sigenh/miccomb_calib.h"

#include <cmath>
#include <cstdio>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/range_check.h"
#include "core/speechenh/icc/sigenh/seat.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib tCalib;

// The dimensions are read from the module itself, so iNumMicsUsed and iNumSubbands have to be set
// before the arrays are allocated. With no used microphone the tables still get one row.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCalib, ppfMicCalibFactors, TovixAlgCoreAtLeastOne(ps->iNumMicsUsed), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCalib, pfAvrMicSignalPower, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCalib, pfSmoothedAvrMicSignalPower, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCalib, pfMicSignalPower, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCalib, ppfSmoothedMicSignalPower, TovixAlgCoreAtLeastOne(ps->iNumMicsUsed), ps->iNumSubbands),
};
// Under the seat's prefix "CombpfRow<r>Pos<p>"; written with the blanks that
// align the section's values.  The minimum factor is checked by init
// against the maximum read.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCalib, fSmoothFactor, "%pMiccombCalibSmoothFactor")
        .byDefault(600.0)
        .range(0.0, HUGE_VAL)
        .ownerChecks(TovixSigenhCheckRange)
        .describe("Calibration smooth factor")
        .written("%p Miccomb Calib Smooth Factor "),
    TOVIX_PARAM(tCalib, fIncFactor, "%pMiccombCalibIncFactor")
        .byDefault(5.0)
        .range(0.0, HUGE_VAL)
        .ownerChecks(TovixSigenhCheckRange)
        .describe("Calibration increase factor")
        .written("%p Miccomb Calib Inc Factor    "),
    TOVIX_PARAM(tCalib, fDecFactor, "%pMiccombCalibDecFactor")
        .byDefault(5.0)
        .range(0.0, HUGE_VAL)
        .ownerChecks(TovixSigenhCheckRange)
        .describe("Calibration decrease factor")
        .written("%p Miccomb Calib Dec Factor    "),
    TOVIX_PARAM(tCalib, fPowerOffset, "%pMiccombCalibPowerOffset")
        .byDefault(0.02)
        .range(0.0, 1.0)
        .ownerChecks(TovixSigenhCheckRange)
        .describe("Calibration power offset")
        .written("%p Miccomb Calib Power Offset  "),
    TOVIX_PARAM(tCalib, fMaxCalibFactor, "%pMiccombCalibMaxFactor")
        .byDefault(2.0)
        .range(1.0, 3.0)
        .ownerChecks(TovixSigenhCheckRange)
        .describe("Calibration max factor")
        .written("%p Miccomb Calib Max Factor    "),
    TOVIX_PARAM(tCalib, fMinCalibFactor, "%pMiccombCalibMinFactor")
        .byDefault(0.5)
        .range(0.0, 1.0)
        .ownerChecks()
        .describe("Calibration min factor")
        .written("%p Miccomb Calib Min Factor    "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Miccomb calibration", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCalib, "Miccomb Calib", "Miccomb Calibration", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibGetType()
{
    return &kType;
}

tCalib* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibInit(const tTovixAlgCoreConfig* psConfig,
                                                             tTovixAlgCoreMemManagement* psMem,
                                                             tTovixAlgCoreProfiler* psProfiler, T_INT iFftOrder,
                                                             T_INT iNumSubbands, T_FLOAT fSampleRate,
                                                             T_INT iFrameshift, T_INT iMicPerTalker,
                                                             T_INT iNumMicsUsed, T_BOOL** ppbMicsUsed, T_INT iRow,
                                                             T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC microphone combination calibration...", TOVIX_MESSAGE_DEBUG);
    // No used microphone is accepted, but more used ones than the seat has are not. The sample
    // rate test is written negated so that NaN is rejected too.
    if (iNumSubbands < 1 || iMicPerTalker < 1 || iNumMicsUsed < 0 || iNumMicsUsed > iMicPerTalker ||
        ppbMicsUsed == nullptr || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tCalib* ps = TovixSigenhCreateSeatModule<tCalib>(&kType, psMem, psProfiler, iFrameshift, fSampleRate,
                                                     iFftOrder, iNumSubbands, iMicPerTalker);
    if (ps == nullptr)
        return nullptr;
    // Must precede the allocation, which takes its row count from this field.
    ps->iNumMicsUsed = iNumMicsUsed;
    // Only the pointer is kept and Process reads row 0 in every frame, so the table has to outlive
    // the module. The number of set flags must not exceed iNumMicsUsed, which sized the gain rows.
    ps->ppbMiccombMicsUsed = ppbMicsUsed;
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // Taken between defaults and reading, so it holds the default minimum as the fallback.
    const T_FLOAT fMinBefore = ps->fMinCalibFactor;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
    const T_FLOAT fMin = ps->fMinCalibFactor;
    // NaN needs its own test because it fails both comparisons. Example: a minimum of 1.4 read
    // with a maximum of 1.2 is replaced by the default 0.5.
    if (fMin < 0.0f || fMin > ps->fMaxCalibFactor || std::isnan(fMin))
    {
        const T_FLOAT fKept = fMinBefore < ps->fMaxCalibFactor ? fMinBefore : ps->fMaxCalibFactor;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Calibration min factor %f is not available. Set to %f. ",
                             double(fMin), double(fKept));
        ps->fMinCalibFactor = fKept;
    }
    // Rates per second are spread over the frames of a second. At 16000 Hz and a frameshift of 128
    // there are 125 frames, so 5 dB/s becomes 0.04 dB per frame.
    const double dFramesPerSecond = static_cast<double>(fSampleRate) / iFrameshift;
    // With 600 dB/s and 125 frames per second the exponent is -0.24, the decay 0.575 and fBeta
    // about 0.425. Process works with this value and the two linear factors below, not with the
    // dB/s settings.
    ps->fBeta = static_cast<T_FLOAT>(1.0 - std::pow(10.0, -ps->fSmoothFactor / 20.0 / dFramesPerSecond));
    // 5 dB/s at 125 frames per second gives about 1.0046 per frame, so a gain needs about 151
    // frames, or 1.2 seconds, to double.
    ps->fIncFactorLin = static_cast<T_FLOAT>(std::pow(10.0, ps->fIncFactor / 20.0 / dFramesPerSecond));
    ps->fDecFactorLin = static_cast<T_FLOAT>(std::pow(10.0, -ps->fDecFactor / 20.0 / dFramesPerSecond));
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // The gains are only ever multiplied, so they have to start at one: a gain of zero could never
    // grow and would mute its microphone.
    for (int c = 0; c < TovixAlgCoreAtLeastOne(iNumMicsUsed); ++c)
        TovixPalSet1DFloatToValue(ps->ppfMicCalibFactors[c], iNumSubbands, 1.0f);
    return ps;
}

void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibProcess(tCalib* ps, T_BOOL bVoiceActive, T_FLOAT fInvNumMics,
                                                             const T_BOOL* pbLong, tTovixAlgCoreComplex** X,
                                                             tTovixAlgCoreComplex** Y)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iMicPerTalker, K = ps->iNumSubbands;
    const T_BOOL* pbUsed = ps->ppbMiccombMicsUsed[0];
    // Without a stationary microphone there is no mean to calibrate to (the
    // mean would be 0 * inf): apply the gains and learn nothing.
    const bool bUpdate = bVoiceActive && fInvNumMics > 0.0f && std::isfinite(fInvNumMics);
    // Filled only in frames that learn. In other frames it keeps old values, which nothing below
    // reads.
    T_FLOAT* pfAvr = ps->pfAvrMicSignalPower;
    if (bUpdate)
    {
        TovixPalSet1DFloatToZero(pfAvr, K);
        // Microphones flagged in pbLong are left out of the mean but are still calibrated towards
        // it. Magnitudes 1 and 3 with fInvNumMics 0.5 give a mean of 2.
        for (int m = 0; m < M; ++m)
            if (pbUsed[m] && !pbLong[m])
                for (int k = 0; k < K; ++k)
                    pfAvr[k] += std::sqrt(X[m][k].re * X[m][k].re + X[m][k].im * X[m][k].im);
        for (int k = 0; k < K; ++k)
            pfAvr[k] *= fInvNumMics;
    }
    // c advances for used microphones only. With flags 1, 0, 1 microphone 2 uses row 1, and the
    // learning loop below has to arrive at the same row.
    for (int m = 0, c = 0; m < M; ++m)
    {
        if (!pbUsed[m])
        {
            TovixPalCopy1DComplex(X[m], Y[m], K);
            continue;
        }
        const T_FLOAT* F = ps->ppfMicCalibFactors[c];
        for (int k = 0; k < K; ++k)
        {
            Y[m][k].re = F[k] * X[m][k].re;
            Y[m][k].im = F[k] * X[m][k].im;
        }
        ++c;
    }
    if (bUpdate)
    {
        // Each setting is loaded once, so one frame treats all microphones and subbands with the
        // same values.
        const T_FLOAT fBeta = TovixAlgCoreFieldLoad(&ps->fBeta);
        const T_FLOAT fInc = TovixAlgCoreFieldLoad(&ps->fIncFactorLin);
        const T_FLOAT fDec = TovixAlgCoreFieldLoad(&ps->fDecFactorLin);
        const T_FLOAT fOffset = TovixAlgCoreFieldLoad(&ps->fPowerOffset);
        const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fMaxCalibFactor);
        const T_FLOAT fMin = TovixAlgCoreFieldLoad(&ps->fMinCalibFactor);
        T_FLOAT* pfAvrS = ps->pfSmoothedAvrMicSignalPower;
        // The reference has to be smoothed before the loop below compares against it. Both sides
        // use the same fBeta and so lag alike.
        for (int k = 0; k < K; ++k)
            pfAvrS[k] += fBeta * (pfAvr[k] - pfAvrS[k]);
        T_FLOAT* pfMag = ps->pfMicSignalPower;
        for (int m = 0, c = 0; m < M; ++m)
        {
            if (!pbUsed[m])
                continue;
            T_FLOAT* S = ps->ppfSmoothedMicSignalPower[c];
            T_FLOAT* F = ps->ppfMicCalibFactors[c];
            for (int k = 0; k < K; ++k)
            {
                pfMag[k] = std::sqrt(Y[m][k].re * Y[m][k].re + Y[m][k].im * Y[m][k].im);
                S[k] += fBeta * (pfMag[k] - S[k]);
                // With an offset of 0.02 and a reference of 1, the gain rises below 0.98, falls
                // above 1.02 and rests in between. The comparisons are strict, so a subband where
                // both magnitudes are zero keeps its gain.
                if (S[k] < (1.0f - fOffset) * pfAvrS[k] && F[k] <= fMax)
                    F[k] *= fInc;
                else if (S[k] > (1.0f + fOffset) * pfAvrS[k] && F[k] >= fMin)
                    F[k] *= fDec;
            }
            ++c;
        }
    }
}

int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibFree(tCalib* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
