/*
 * Moves bands of a short-time spectrum in frequency, one frame per call. Init checks the sizes,
 * reads the band count, allocates the per-band tables from it, then reads each band's shift and
 * upper limit and turns them into what Process needs: a shift in whole bins, band edges in bins
 * and a phasor with its step per frame. Process adds the shifted, rotated bins onto a noise-filled
 * output and turns each phasor one step, so the phasors are the state carried between frames. A
 * type descriptor ties the parameter tables and arrays to the shared module code.
 */
#include "core/common/freqshiftbasic.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonFreqshiftbasic tShift;

// Band count used when the configured one is out of range (or the bin count
// when there are fewer bins).
const T_INT kFallbackBands = 3;
// Amplitude of the noise that output bins receiving nothing keep.
const T_FLOAT kNoiseFloor = 1e-7f;

// The band count sizes every table; its range check names the fallback.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tShift, iNumPMShiftSubbands, "FreqShiftNumPMShiftSubbands").byDefault(1).min(1).ownerChecks().shape(),
};
// Per band; the limits' defaults depend on the band and are set by init.
const tTovixAlgCoreParam kBands[] = {
    TOVIX_PARAM_MATRIX(tShift, ppfPMShiftCenter, "FreqShiftPMShiftCenterChan%dPMSbb%d", ps->iNumChannels,
                       ps->iNumPMShiftSubbands)
        .byDefault(0)
        .range(-0.5, 0.5)
        .rangeInFs()
        .ownerChecks()
        .unit("Hz"),
    TOVIX_PARAM_MATRIX(tShift, ppfPMShiftFreqLimit, "FreqShiftPMShiftFreqLimitChan%dPMSbb%d", ps->iNumChannels,
                       ps->iNumPMShiftSubbands)
        .range(0.0, 0.5)
        .rangeInFs()
        .ownerChecks()
        .unit("Hz"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Frequency shift settings", kSettings);
const tTovixAlgCoreParamTable kBandsTable = TOVIX_PARAM_TABLE("Frequency shift bands", kBands);
// The two tables are read at different times: the band count must be known before the per-band
// arrays can be allocated, and the per-band values need those arrays to be written into.
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kBandsTable};

// The dimensions are expressions on ps, so iNumChannels and iNumPMShiftSubbands must hold their
// final values before allocation. With zero channels one row is still requested. The edge table
// has one extra column because B bands have B + 1 edges.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tShift, ppfPMShiftCenter, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumPMShiftSubbands),
    TOVIX_MODULE_ARRAY(tShift, ppfPMShiftFreqLimit, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       ps->iNumPMShiftSubbands),
    TOVIX_MODULE_ARRAY(tShift, ppiPMShiftFreqLimitSbb, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       ps->iNumPMShiftSubbands + 1),
    TOVIX_MODULE_ARRAY(tShift, ppiIntegerShift, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumPMShiftSubbands),
    TOVIX_MODULE_ARRAY(tShift, ppcModTerm, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumPMShiftSubbands),
    TOVIX_MODULE_ARRAY(tShift, ppccModTermUpdate, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumPMShiftSubbands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tShift, "Freqshiftbasic", "Basic frequency shift", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Compares as double before converting, since casting a double beyond the int range is undefined.
// clampInt(300.0, -257, 257) gives 257. A NaN fails both comparisons and would reach the cast, so
// callers test the limit and the shift for it first.
int clampInt(double d, int iLo, int iHi)
{
    return d < iLo ? iLo : (d > iHi ? iHi : static_cast<int>(d));
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFreqshiftbasicGetType()
{
    return &kType;
}

tTovixAlgCoreCommonFreqshiftbasic* TovixAlgCoreCommonFreqshiftbasicInit(const tTovixAlgCoreConfig* psConfig,
                                                                        const char* pcPrefix,
                                                                        tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        T_INT iNumChannels, T_INT iFftSize,
                                                                        T_INT iNumBins, T_FLOAT fSampleRate,
                                                                        T_INT iFrameshift)
{
    TovixAlgCoreMessage("Initialization of the ICC decorrelation module...", TOVIX_MESSAGE_DEBUG);
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // The negated comparison refuses a NaN sample rate as well. Zero channels are accepted; the
    // channel loops then do nothing.
    if (iNumChannels < 0 || iFftSize < 1 || iNumBins < 1 || !(fSampleRate > 0.0f) || iFrameshift < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Basic frequency shift: invalid sizes (%d channels, FFT size %d, %d bins, %g Hz, "
                             "frameshift %d).",
                             int(iNumChannels), int(iFftSize), int(iNumBins), double(fSampleRate), int(iFrameshift));
        return nullptr;
    }
    tShift* ps = TovixAlgCoreModuleCreate<tShift>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumBins = iNumBins;
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);
    // B divides the maximum frequency and sizes the arrays below, so it is settled here. A request
    // for 400 bands with 257 bins becomes 3; 5 bands with 2 bins become 2.
    if (ps->iNumPMShiftSubbands <= 0 || ps->iNumPMShiftSubbands > iNumBins)
    {
        // Never more bands than bins: a band needs at least one bin.
        const T_INT iFallback = kFallbackBands < iNumBins ? kFallbackBands : iNumBins;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Number of frequency shift subbands %f out of valid range. Reset to %d. ",
                             double(ps->iNumPMShiftSubbands), int(iFallback));
        ps->iNumPMShiftSubbands = iFallback;
    }
    const T_INT B = ps->iNumPMShiftSubbands;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonFreqshiftbasicFree(ps);
        return nullptr;
    }
    const double fs = fSampleRate;
    // With N = 512, 257 bins and 16000 Hz this is 257 * 16000 / 514 = 8000 Hz. Three bands then
    // get default limits of about 2666.7, 5333.3 and 8000 Hz, filled in before the read so that
    // bands without a key keep them.
    ps->fMaxFreq = static_cast<T_FLOAT>(double(iNumBins) * fs / (iFftSize + 2));
    for (int c = 0; c < iNumChannels; ++c)
        for (int k = 0; k < B; ++k)
            ps->ppfPMShiftFreqLimit[c][k] = ps->fMaxFreq / static_cast<T_FLOAT>(B) * static_cast<T_FLOAT>(k + 1);
    TovixAlgCoreParamTableRead(&kBandsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);

    ps->fFramePeriod = static_cast<T_FLOAT>(iFrameshift / fs);
    ps->fBinsPerHz = static_cast<T_FLOAT>(iFftSize / fs);
    // Rounding in the repeated multiplication slowly changes a phasor's length. Process rescales
    // only when the length leaves 0.9998 .. 1.0002, so most frames need no division.
    ps->fModTermTolerance = 2e-4f;
    ps->fModTermMax = 1.0f + ps->fModTermTolerance;
    ps->fModTermMin = 1.0f - ps->fModTermTolerance;
    for (int c = 0; c < iNumChannels; ++c)
    {
        // Each band starts where the previous one ends. The limits are not sorted: one below its
        // predecessor gives an empty band, and the next band starts from that lower edge. The
        // example limits above give the edges 0, 86, 172 and 257.
        ps->ppiPMShiftFreqLimitSbb[c][0] = 0;
        for (int k = 0; k < B; ++k)
        {
            T_FLOAT& fLimit = ps->ppfPMShiftFreqLimit[c][k];
            // Computed again because the read above may have overwritten the default stored in the
            // table.
            const T_FLOAT fDefault = ps->fMaxFreq / static_cast<T_FLOAT>(B) * static_cast<T_FLOAT>(k + 1);
            // The negated test also catches NaN. A limit of 0 is valid and leaves the band without
            // bins.
            if (!(fLimit >= 0.0f) || fLimit > ps->fMaxFreq)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Shifting band limit for channel %d and shifting band %d of %f Hz is not valid. "
                                     "Reset to %f. ",
                                     c, k, double(fLimit), double(fDefault));
                fLimit = fDefault;
            }
            T_FLOAT& fShift = ps->ppfPMShiftCenter[c][k];
            if (!std::isfinite(fShift))
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "Shift for channel %d and shifting band %d is not finite. Reset to 0 Hz. ", c,
                                     k);
                fShift = 0.0f;
            }
            // Shifts beyond the spectrum move every bin out of it: the whole
            // band is dropped, and the bin count keeps the index in range.
            ps->ppiIntegerShift[c][k] = clampInt(std::round(double(fShift) * iFftSize / fs), -iNumBins, iNumBins);
            // The phase step uses the exact shift in Hz, not the rounded one. At N = 512 and 16000
            // Hz a shift of 100 Hz is 3.2 bins, so bins move by 3 (93.75 Hz), while with a
            // frameshift of 128 the phasor turns 0.8 of a revolution per frame, as 100 Hz
            // requires.
            const T_FLOAT fArg = 6.2831855f * fShift * static_cast<T_FLOAT>(iFrameshift) / fSampleRate;
            ps->ppccModTermUpdate[c][k] = tTovixAlgCoreComplex{std::cos(fArg), std::sin(fArg)};
            // The phasor starts one step in rather than at 1, so the first processed frame is
            // already rotated by fArg.
            ps->ppcModTerm[c][k] = ps->ppccModTermUpdate[c][k];
            // At most the bin count, whatever rounding does to a limit of
            // exactly the maximum frequency.
            ps->ppiPMShiftFreqLimitSbb[c][k + 1] =
                clampInt(std::ceil(double(iFftSize + 2) * fLimit / fs), 0, iNumBins);
        }
    }
    return ps;
}

// Call once per frame, in order, because each unbypassed call advances the phasors by one
// frameshift.
void TovixAlgCoreCommonFreqshiftbasicProcess(tTovixAlgCoreCommonFreqshiftbasic* ps, tTovixAlgCoreComplex** ppcIn,
                                             tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfiler* psProfiler = ps->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    const int K = ps->iNumBins;
    if (TovixAlgCoreFieldLoad(&ps->bBypass))
    {
        // Bypass: the input spectrum unchanged; the modulation phasors hold.
        for (int c = 0; c < ps->iNumChannels; ++c)
            if (ppcOut[c] != ppcIn[c])
                for (int k = 0; k < K; ++k)
                    ppcOut[c][k] = ppcIn[c][k];
        return;
    }
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        tTovixAlgCoreComplex* pcOut = ppcOut[c];
        const tTovixAlgCoreComplex* pcIn = ppcIn[c];
        // The whole row is overwritten before any input is read, which is why pcOut must not be
        // the same row as pcIn. The bands below add to this noise instead of replacing it.
        TovixPalSet1DComplexToRandomSpectrum(pcOut, K, kNoiseFloor, kNoiseFloor);
        const T_INT* piEdges = ps->ppiPMShiftFreqLimitSbb[c];
        for (int k = 0; k < ps->iNumPMShiftSubbands; ++k)
        {
            // The tab edits a band's shift, edges and phasors word by word
            // while this runs: each word is read once, and whatever mix of
            // old and new words a frame sees, the clamps below keep every
            // source and target bin inside the spectrum.
            const int s = TovixAlgCoreFieldLoad(&ps->ppiIntegerShift[c][k]);
            // Source bins l of the band whose target l + s lies in the spectrum.
            int iFirst = TovixAlgCoreFieldLoad(&piEdges[k]);
            int iEnd = TovixAlgCoreFieldLoad(&piEdges[k + 1]);
            if (iFirst < 0)
                iFirst = 0;
            // For a downward shift the first -s bins would land below bin 0. With s = -3, a band
            // starting at 0 begins at bin 3.
            if (iFirst < -s)
                iFirst = -s;
            if (iEnd > K)
                iEnd = K;
            // For an upward shift the last s bins would land past the end. With K = 257 and s = 3
            // the band stops at 254, so bins 254 to 256 are dropped.
            if (iEnd > K - s)
                iEnd = K - s;
            tTovixAlgCoreComplex* pcTerm = &ps->ppcModTerm[c][k];
            // One local copy serves every bin of the band and the update below, so the whole band
            // is rotated by the same phase even if the stored phasor changes meanwhile.
            const tTovixAlgCoreComplex cPhasor = TovixAlgCoreFieldLoad(pcTerm);
            // Only the copying is skipped for an empty band; its phasor still advances, so its
            // phase stays in step with time.
            if (iEnd > iFirst)
            {
                for (int l = iFirst; l < iEnd; ++l)
                {
                    const tTovixAlgCoreComplex x = pcIn[l];
                    // Complex product of bin and phasor. It is added because bands with different
                    // shifts can reach the same target: with edges 0, 86, 172, band 0 shifted by 3
                    // and band 1 by 0, both write bins 86 to 88.
                    pcOut[l + s].re += x.re * cPhasor.re - x.im * cPhasor.im;
                    pcOut[l + s].im += x.im * cPhasor.re + x.re * cPhasor.im;
                }
            }
            const tTovixAlgCoreComplex u = TovixAlgCoreFieldLoad(&ps->ppccModTermUpdate[c][k]);
            tTovixAlgCoreComplex cNext;
            // Multiplying two phasors adds their angles, which advances the phase without calling
            // sine or cosine each frame.
            cNext.re = cPhasor.re * u.re - cPhasor.im * u.im;
            cNext.im = cPhasor.im * u.re + cPhasor.re * u.im;
            const T_FLOAT fMagnitude = std::sqrt(cNext.re * cNext.re + cNext.im * cNext.im);
            if (fMagnitude > ps->fModTermMax || fMagnitude < ps->fModTermMin)
            {
                // Dividing both parts by the length restores magnitude 1 and keeps the angle.
                cNext.re /= fMagnitude;
                cNext.im /= fMagnitude;
            }
            TovixAlgCoreFieldStore(pcTerm, cNext);
        }
    }
}

int TovixAlgCoreCommonFreqshiftbasicFree(tTovixAlgCoreCommonFreqshiftbasic* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
