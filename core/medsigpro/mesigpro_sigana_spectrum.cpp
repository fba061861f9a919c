/*
 * Measures, for each channel, the amplitude of a sine in one chosen bin and the noise floor around
 * it. Each frame cuts a band of W bins out of the spectrum, scales it to a one-sided power
 * density, smooths it over time and runs a recursion up and down the band for the floor. The
 * amplitude is returned to the caller, and the floor at the signal bin goes into a delay line for
 * statistics. The init derives the scales from the window sums and fixes W, which sizes the rows,
 * whereas the other settings may change between frames and are loaded and clamped again in each
 * one.
 */
#include "core/medsigpro/mesigpro_sigana_spectrum.h"

#include <cmath>

#include "core/medsigpro/medsigpro_child.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSiganaSpec tSpec;

const char kFileName[] = "medsigpro_mesigpro.ini";
// Replaces a smoothed density that is not above zero once the start-up is over.
const T_FLOAT kFloor = 1e-15f;

// W sizes the rows and is checked against the spectrum by the init; the
// subbands and centre bins are kept inside the band by the init and again
// every frame (the tab writes them).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSpec, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSpec, iNumSubbandsBW, "iNumSubbandsBW").byDefault(100).range(1, 1 << 20).ownerChecks().shape(),
    TOVIX_PARAM(tSpec, iSubbandCarrier, "iSubbandCarrier").byDefault(3).range(0, 1 << 20).ownerChecks(),
    TOVIX_PARAM(tSpec, iSubbandSig, "iSubbandSig").byDefault(50).range(0, 1 << 20).ownerChecks(),
    TOVIX_PARAM(tSpec, fSmoothFactorNoiseSpec, "fSmoothFactorNoiseSpec").byDefault(0.01).range(0, 1),
    TOVIX_PARAM(tSpec, fSmoothFactorSignalSpec, "fSmoothFactorSignalSpec").byDefault(0.1).range(0, 1),
    TOVIX_PARAM(tSpec, fThNoiseToSig, "fThNoiseToSig").byDefault(10).range(0, 1e12),
    TOVIX_PARAM(tSpec, fSmoothFactorOverTime, "fSmoothFactorOverTime").byDefault(0.1).range(0, 1),
    TOVIX_PARAM_ARRAY(tSpec, piCenterSubband, "piCenterSubbandCh%d", ps->iNumChannels).range(0, 1 << 24).ownerChecks()
        .written("piCenterSubband  Ch %d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME spectrum analyser settings", kSettings);
// The centre bins, the last entry.
const int kCentresEntry = TOVIX_MODULE_COUNT(kSettings) - 1;
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The rows are W wide, so iNumSubbandsBW must have its final value before the allocation and keep
// it afterwards: the process loops up to it without a further check.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSpec, piCenterSubband, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSpec, ppfSelectedAbs, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbandsBW),
    TOVIX_MODULE_ARRAY(tSpec, ppfSmoothed, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbandsBW),
    TOVIX_MODULE_ARRAY(tSpec, ppfSmoothedSig, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbandsBW),
    TOVIX_MODULE_ARRAY(tSpec, ppfSmoothedNoise, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbandsBW),
    TOVIX_MODULE_ARRAY(tSpec, ppfAmplSpec, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbandsBW),
    TOVIX_MODULE_ARRAY(tSpec, piWindowSig, ps->iNumSubbandsBW),
    TOVIX_MODULE_ARRAY(tSpec, pfEstLod, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSpec, pfEstLodMean, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSpec, pfEstLodStd, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSpec, ppfEstLodToBuffer, TovixAlgCoreAtLeastOne(ps->iNumChannels), 1),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSpec, "SiganaSpec", "Spectrum analyzer", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

int clampInt(int v, int lo, int hi)
{
    // Expects lo <= hi. The lower bound is tested first.
    return v < lo ? lo : (v > hi ? hi : v);
}

// A subband index outside 0 .. W - 1: the last one, with the message naming it.
void checkSubband(T_INT* pi, int W, const char* pcKey, const char* pcName)
{
    // With W = 100, an index of 120 becomes 99 and one of -3 becomes 0.
    if (*pi >= 0 && *pi < W)
        return;
    const int v = clampInt(*pi, 0, W - 1);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s%s = %d is outside the band (0..%d), using %d.", kFileName,
                         pcKey, pcName, int(*pi), W - 1, v);
    *pi = v;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSiganaSpecGetType()
{
    return &kType;
}

// Gives the spectrum bin behind subband 0. With 100 subbands and 257 bins, centre 120 starts at
// 70, so subband 50 is the centre itself. Centre 240 would start at 190 and is moved to 157, the
// last start that fits; the centre then lies at subband 83. Needs iNumSubbands <= iNumBins.
T_INT TovixAlgCoreMedsigproMesigproSiganaSpecBandStart(T_INT iCenter, T_INT iNumSubbands, T_INT iNumBins)
{
    return clampInt(iCenter - iNumSubbands / 2, 0, iNumBins - iNumSubbands);
}

tTovixAlgCoreMedsigproMesigproSiganaSpec* TovixAlgCoreMedsigproMesigproSiganaSpecInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iFftSize, T_INT iNumBins, T_FLOAT fWindowSum,
    T_FLOAT fWindowSumSquares)
{
    // The window sums become divisors, so zero, infinite and NaN sums are refused. A NaN in
    // fWindowSum passes the comparison with zero and is caught by isfinite.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 0 || iNumBins < 1 || iFftSize < 1 ||
        !(fWindowSum != 0.0f) || !(fWindowSumSquares > 0.0f) || !std::isfinite(fWindowSum) ||
        !std::isfinite(fWindowSumSquares))
        return nullptr;
    tSpec* ps = TovixAlgCoreModuleCreate<tSpec>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iNumBins = iNumBins;
    ps->iFftSize = iFftSize;
    ps->fReserved = 10000.0f;
    ps->bStatistics = 1;
    ps->fStatisticsLength = 5.0f;
    // Five seconds counted in frames, rounded up: at 8000 Hz and a frameshift of 64 there are 125
    // frames per second, which gives 625.
    ps->iStatisticsLengthFrames = int(std::ceil(5.0 * fSampleRate / iFrameshift));
    ps->fWindowSum = fWindowSum;
    ps->fWindowSumSquares = fWindowSumSquares;
    const double dS1Sq = double(fWindowSum) * fWindowSum;
    // Equivalent noise bandwidth N * S2 / S1^2 in bins, and fs * S2 / S1^2 in Hz below. With S1 =
    // 1024 and S2 = 3861 for N = 1024 this is 3.77 bins, or 29.5 Hz at 8000 Hz.
    ps->fEnbwBins = T_FLOAT(double(iFftSize) * fWindowSumSquares / dS1Sq);
    ps->fEnbwHz = T_FLOAT(double(fWindowSumSquares) * fSampleRate / dS1Sq);
    // Four seconds in frames, 500 in the same example. Until then the process does not smooth over
    // time.
    ps->iStartupFrames = int(4.0 * fSampleRate / iFrameshift);

    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // The centre bins are read after the band width is known.
    const tTovixAlgCoreParam* psCentres = &kSettings[kCentresEntry];
    // Reads all entries but the centre bins, whose array does not exist yet. A new entry must go
    // ahead of them in kSettings, as kCentresEntry is the last index.
    for (int i = 0; i < kSettingsTable.iNumParams; ++i)
        if (&kSettings[i] != psCentres)
            TovixAlgCoreParamRead(&kSettings[i], ps, pcKey, psList, iFrameshift, fSampleRate);
    // The range in the table does not know the spectrum, so the width is fitted here: 400 subbands
    // with 257 bins become 257.
    if (ps->iNumSubbandsBW < 1 || ps->iNumSubbandsBW > iNumBins)
    {
        const int W = clampInt(ps->iNumSubbandsBW, 1, iNumBins);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %siNumSubbandsBW = %d does not fit the spectrum (1..%d), using %d.",
                             kFileName, pcKey, int(ps->iNumSubbandsBW), int(iNumBins), W);
        ps->iNumSubbandsBW = W;
    }
    const int W = ps->iNumSubbandsBW;
    // Both indices count within the band and not within the spectrum, so they are checked against
    // the final W.
    checkSubband(&ps->iSubbandCarrier, W, pcKey, "iSubbandCarrier");
    checkSubband(&ps->iSubbandSig, W, pcKey, "iSubbandSig");

    bool bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;
    if (!bFailed)
    {
        // The default centre depends on W and therefore cannot stand in the table. W / 2 puts the
        // band at the start of the spectrum.
        for (int i = 0; i < iNumChannels; ++i)
            ps->piCenterSubband[i] = W / 2;
        TovixAlgCoreParamRead(psCentres, ps, pcKey, psList, iFrameshift, fSampleRate);
        for (int i = 0; i < iNumChannels; ++i)
        {
            const int c = ps->piCenterSubband[i];
            // A centre whose band would stick out is replaced by W / 2. With W = 100 and 257 bins,
            // 50 to 207 are kept and 230 becomes 50. A value written later is treated differently:
            // the process shifts the band to the nearest start that fits.
            if (c - W / 2 < 0 || c - W / 2 + W > iNumBins)
                ps->piCenterSubband[i] = W / 2;
        }
        // The delay line runs at the frame rate with blocks of one value, because each channel
        // delivers one noise estimate per frame.
        ps->psLodStatistics = TovixAlgCoreCommonDelayInit(ps->psMemManagement, 1, fSampleRate / iFrameshift,
                                                          TovixAlgCoreAtLeastOne(iNumChannels),
                                                          TovixAlgCoreAtLeastOne(ps->iStatisticsLengthFrames));
        bFailed = ps->psLodStatistics == nullptr ||
                  TovixAlgCoreCommonDelaySetParameters(ps->psLodStatistics, psList, 5000.0f, "SpecLodStat") != 0;
    }
    TovixAlgCoreConfigFree(psList);
    if (bFailed)
    {
        TovixAlgCoreMedsigproMesigproSiganaSpecFree(ps);
        return nullptr;
    }
    return ps;
}

// Needs at least iNumBins values in each row of ppcSpectra and one place per channel in pfOut.
void TovixAlgCoreMedsigproMesigproSiganaSpecProcess(tTovixAlgCoreMedsigproMesigproSiganaSpec* ps,
                                                    tTovixAlgCoreComplex** ppcSpectra, T_FLOAT* pfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int W = ps->iNumSubbandsBW;
    const int C = ps->iNumChannels;
    // Read once: the tab may write them while this frame runs.
    const int s = clampInt(TovixAlgCoreFieldLoad(&ps->iSubbandCarrier), 0, W - 1);
    const int iSig = clampInt(TovixAlgCoreFieldLoad(&ps->iSubbandSig), 0, W - 1);
    const T_FLOAT fOverTime = TovixAlgCoreFieldLoad(&ps->fSmoothFactorOverTime);
    const T_FLOAT fNoise = TovixAlgCoreFieldLoad(&ps->fSmoothFactorNoiseSpec);
    const T_FLOAT fSignal = TovixAlgCoreFieldLoad(&ps->fSmoothFactorSignalSpec);
    const T_FLOAT thr = TovixAlgCoreFieldLoad(&ps->fThNoiseToSig);
    // Factor from squared magnitude to one-sided density. A centred sine of amplitude A has the
    // magnitude A * S1 / 2, hence the density A^2 * S1^2 / (2 * S2 * fs); times 2 * fEnbwHz this
    // is A^2, so the root taken with fAmplitudeScale gives back A.
    const T_FLOAT fScale = 2.0f / (ps->fWindowSumSquares * ps->fSampleRate);
    const T_FLOAT fAmplitudeScale = std::sqrt(2.0f * ps->fEnbwHz);
    ps->iFrameCounter += 1;
    // The counter is raised first, so with 500 start-up frames the frames 1 to 499 count as
    // start-up and frame 500 is the first one smoothed.
    const bool bStartup = ps->iFrameCounter < ps->iStartupFrames;

    for (int i = 0; i < C; ++i)
    {
        const int iStart = TovixAlgCoreMedsigproMesigproSiganaSpecBandStart(
            TovixAlgCoreFieldLoad(&ps->piCenterSubband[i]), W, ps->iNumBins);
        const tTovixAlgCoreComplex* pc = ppcSpectra[i] + iStart;
        T_FLOAT* pfSel = ps->ppfSelectedAbs[i];
        T_FLOAT* pfSm = ps->ppfSmoothed[i];
        for (int k = 0; k < W; ++k)
            pfSel[k] = (pc[k].re * pc[k].re + pc[k].im * pc[k].im) * fScale;
        for (int k = 0; k < W; ++k)
        {
            // During start-up the present density is taken as it is, so the smoothing later starts
            // from a real value and not from an old or empty row.
            T_FLOAT v = bStartup ? pfSel[k] : pfSm[k] + fOverTime * (pfSel[k] - pfSm[k]);
            // The negated test is also true for NaN, so one bad frame cannot stay in the
            // recursion.
            if (!bStartup && !(v > 0.0f))
                v = kFloor;
            // Matters during start-up only, where the test above does not apply.
            if (std::isnan(v))
                v = 0.0f;
            pfSm[k] = v;
            ps->ppfAmplSpec[i][k] = std::sqrt(v);
        }
        TovixPalCopy1DFloat(pfSm, ps->ppfSmoothedSig[i], W);

        // Noise floor: up the band, then down again; a value more than thr
        // above the running floor gets the small weight.
        const T_FLOAT* in = pfSm;
        T_FLOAT* out = ps->ppfSmoothedNoise[i];
        // The carrier subband seeds the recursion, which runs from there upwards; entries below s
        // are not written.
        out[s] = in[s];
        for (int k = s + 1; k < W; ++k)
        {
            // thr is a factor on densities. With the default settings and a running floor of 1, a
            // bin of 50 exceeds 10 and gets weight 0.01, giving 1.49, where weight 0.1 would give
            // 5.9. A bin of 2 gets weight 0.1 and gives 1.1.
            const T_FLOAT a = in[k] > thr * out[k - 1] ? fNoise : fSignal;
            out[k] = (1.0f - a) * out[k - 1] + a * in[k];
        }
        // The way down starts from the mean of the last bin and its floor. If s is the last
        // subband, both loops are empty and the result is the bin itself.
        out[W - 1] = 0.5f * in[W - 1] + 0.5f * out[W - 1];
        // Works in place: out[k] still holds the result of the way up, while out[k + 1] is already
        // final, so k has to fall. The second pass lets the bins above a subband count as well as
        // those below.
        for (int k = W - 2; k >= s; --k)
        {
            const T_FLOAT a = out[k] > thr * out[k + 1] ? fNoise : fSignal;
            out[k] = (1.0f - a) * out[k + 1] + a * out[k];
        }
    }
    // Rebuilt in every frame, since the signal subband may have changed.
    for (int k = 0; k < W; ++k)
        ps->piWindowSig[k] = k == iSig ? 1 : 0;
    for (int i = 0; i < C; ++i)
    {
        // The noise estimate is a power density, whereas pfOut is an amplitude, so the two cannot
        // be compared directly.
        ps->pfEstLod[i] = ps->ppfSmoothedNoise[i][iSig];
        ps->ppfEstLodToBuffer[i][0] = ps->pfEstLod[i];
        // Peak amplitude of a sine centred in the signal bin: sqrt(2 PSD ENBW).
        pfOut[i] = ps->ppfAmplSpec[i][iSig] * fAmplitudeScale;
    }
    // With no channels the delay line still has one, but the loop above has filled nothing for it.
    if (C > 0)
        TovixAlgCoreCommonDelayProcess(ps->psLodStatistics, ps->ppfEstLodToBuffer);
}

// Setting the counter back restarts the start-up phase. As long as that lasts more than one frame,
// the smoothed rows are overwritten before they are read and need no clearing.
int TovixAlgCoreMedsigproMesigproSiganaSpecReset(tTovixAlgCoreMedsigproMesigproSiganaSpec* ps)
{
    ps->iFrameCounter = 0;
    return TovixAlgCoreCommonDelayReset(ps->psLodStatistics);
}

// Also called by a failed init, when the delay line may not exist yet. Null is accepted and gives
// 0.
int TovixAlgCoreMedsigproMesigproSiganaSpecFree(tTovixAlgCoreMedsigproMesigproSiganaSpec* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psLodStatistics, TovixAlgCoreCommonDelayFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
