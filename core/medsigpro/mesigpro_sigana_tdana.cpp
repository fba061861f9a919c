/*
 * Tracks the smoothed extremes of each channel over a sample history and, on request or after a
 * timer, works out a gain and a delay correction per channel. Each frame is copied in and pushed
 * through the delay line, whose minimum and maximum feed the smoothed values. When a tune is due,
 * autotune() unrolls the delay line into time order, correlates the selected channels with the
 * reference and fills the pre-processing record; in the other frames Process clears that record's
 * flags. Init must create the delay line before the correlation and the history rows, because both
 * take their length from it.
 */
#include "core/medsigpro/mesigpro_sigana_tdana.h"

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

typedef tTovixAlgCoreMedsigproMesigproSiganaTdana tTdana;

const char kFileName[] = "medsigpro_mesigpro.ini";

// The history length sizes the delay line and the correlation (at most 10 s).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tTdana, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tTdana, bAutotune, "bAutotune").byDefault(0),
    TOVIX_PARAM(tTdana, fDelaySizeInSeconds, "fDelaySizeInSeconds").byDefault(2.0).range(0.001, 10.0).clamp().unit("s").shape(),
    TOVIX_PARAM(tTdana, fTimeTillAutotune, "fTimeTillAutotune").byDefault(5.0).range(0.0, 1e6).clamp().unit("s"),
    TOVIX_PARAM(tTdana, fTargetAmplitude, "fTargetAmplitude").byDefault(100000.0).range(0.0, 1e30).clamp(),
    TOVIX_PARAM(tTdana, fTimeSmooth, "fTimeSmooth").smoothing().unit("dB/s"),
    TOVIX_PARAM_ARRAY(tTdana, piChannel, "piChannelCh%d", ps->iNumChannels).range(-1, 1 << 20)
        .written("piChannel Ch %d"),
    TOVIX_PARAM_ARRAY(tTdana, piSpecChannel, "piSpecChannelCh%d", ps->iNumChannels).range(-1, 1 << 20).ownerChecks()
        .written("piSpecChannel Ch %d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME time domain analysis settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The size expressions are evaluated on ps, so a count or child that one of them uses must be set
// before that array is allocated. ppfHistory falls back to one column while psDelay is null.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_MANAGED(tTdana, piChannel, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY_MANAGED(tTdana, piSpecChannel, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tTdana, pfMin, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tTdana, pfMax, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tTdana, pfDelay, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tTdana, ppfIn, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tTdana, ppfXCorr, TovixAlgCoreAtLeastOne(ps->iNumChannels), 2 * ps->iMaxLag + 1),
    TOVIX_MODULE_ARRAY_MANAGED(tTdana, ppfHistory, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                               ps->psDelay != nullptr ? ps->psDelay->iMaxDelay : 1),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tTdana, "SiganaTdAnalysis", "Time domain analysis", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The last D samples of channel c of the delay line, oldest first.
void historyOf(const tTovixAlgCoreCommonDelay* psDelay, int c, T_FLOAT* pfOut)
{
    // Example with N = 4 and D = 8, so 12 ring samples: write slot 1 gives iStart = (4 + 4) % 12 =
    // 8, and the two copies take samples 8..11, then 0..3. With write slot 2 the start wraps to 0,
    // the first copy takes all 8 and the second has length 0.
    const int N = psDelay->iFrameshift, D = psDelay->iMaxDelay, iRing = D + N;
    // The newest frame sits in the slot before the write slot; the oldest of
    // the D + N ring samples right after it.
    int iStart = (psDelay->iWriteFrameIndex * N + N) % iRing;
    const T_FLOAT* pfRing = psDelay->ppfRingBuffer[c];
    const int iFirst = iRing - iStart < D ? iRing - iStart : D;
    TovixPalCopy1DFloat(pfRing + iStart, pfOut, iFirst);
    TovixPalCopy1DFloat(pfRing, pfOut + iFirst, D - iFirst);
}

void autotune(tTdana* ps, const T_FLOAT* pfSpec, tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon)
{
    const int C = ps->iNumChannels;
    const T_FLOAT fs = ps->fSampleRate;
    const T_FLOAT fTarget = TovixAlgCoreFieldLoad(&ps->fTargetAmplitude);
    TovixAlgCoreFieldStore(&psExtcon->bActive, T_BOOL(1));
    int iRef = -1;
    for (int i = 0; i < C && iRef < 0; ++i)
        if (ps->piChannel[i] >= 0)
            iRef = i;
    if (iRef < 0)
    {
        // Without a reference no delay can be measured, so no channel is corrected, although the
        // record's own bActive stays 1 for this frame.
        for (int i = 0; i < C && i < psExtcon->iNumChannels; ++i)
            TovixAlgCoreFieldStore(&psExtcon->pbActive[i], T_BOOL(0));
        return;
    }
    for (int c = 0; c < C; ++c)
        historyOf(ps->psDelay, c, ps->ppfHistory[c]);
    const int iZero = TovixAlgCoreCommonCrosscorrelationZeroLagIndex(ps->psCrossCorr);
    // The lag axis is symmetric about iZero: with iZero = 3 the lags -3..3 take 7 entries.
    const int iLags = 2 * (iZero + 1) - 1;
    // Bounded by the record's channel count as well, since its arrays follow that count and not C.
    for (int i = 0; i < C && i < psExtcon->iNumChannels; ++i)
    {
        if (ps->piChannel[i] < 0)
        {
            TovixAlgCoreFieldStore(&psExtcon->pbActive[i], T_BOOL(0));
            continue;
        }
        T_BOOL bValid = 0;
        // With both smoothed extremes at exactly 0 there is nothing to scale: bValid stays 0 and
        // pfGain keeps its former value.
        if (!(ps->pfMax[i] == 0.0f && ps->pfMin[i] == 0.0f))
        {
            T_FLOAT fAmplitude = (ps->pfMax[i] - ps->pfMin[i]) * 0.5f;
            int iSpec = ps->piSpecChannel[i];
            if (iSpec >= ps->iNumSpecChannels)
                iSpec = ps->iNumSpecChannels - 1;
            // Half the peak-to-peak value remains in use for a negative entry and for a call
            // without spectrum amplitudes.
            if (iSpec >= 0 && pfSpec != nullptr)
                fAmplitude = pfSpec[iSpec];
            // Example: target 100000 with extremes 30000 and -10000 gives an amplitude of 20000
            // and a gain of 5. A zero amplitude divides to infinity, or to NaN if the target is 0
            // too, and the test below turns both away.
            const T_FLOAT fGain = fTarget / fAmplitude;
            // A zero or lost amplitude is no measurement: no correction.
            bValid = std::isfinite(fGain) && fGain > 0.0f;
            psExtcon->pfGain[i] = bValid ? fGain : 1.0f;
        }
        TovixAlgCoreCommonCrosscorrelationProcess(ps->psCrossCorr, ps->ppfHistory[iRef], ps->ppfHistory[i],
                                                  ps->ppfXCorr[i]);
        int m = 0;
        // The strict comparison keeps the first of several equal peaks, the one with the most
        // negative lag.
        for (int k = 1; k < iLags; ++k)
            if (ps->ppfXCorr[i][k] > ps->ppfXCorr[i][m])
                m = k;
        // Lag of the peak: channel i late by d samples peaks at -d, so it
        // gets d samples less delay than the reference.
        ps->pfDelay[i] = T_FLOAT(m - iZero) / fs;
        // Example: a peak 48 entries below iZero at 48000 Hz is a difference of -0.001 s.
        psExtcon->pfDelayDiff[i] = ps->pfDelay[i];
        // Stored after gain and delay are in the record. The one flag covers both, so a channel
        // without a valid gain has its delay left unflagged too.
        TovixAlgCoreFieldStore(&psExtcon->pbActive[i], bValid);
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSiganaTdanaGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproSiganaTdana* TovixAlgCoreMedsigproMesigproSiganaTdanaInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumSpecChannels)
{
    // The negated comparison also turns away a NaN sample rate, which a test for <= 0 would let
    // through.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 0 || iNumSpecChannels < 0)
        return nullptr;
    tTdana* ps = TovixAlgCoreModuleCreate<tTdana>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                  pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iNumSpecChannels = iNumSpecChannels;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    ps->fTimeSmooth = 0.2f;
    // The per-channel entries need their arrays.
    ps->iMaxLag = 1;
    // Just these two arrays are allocated before the settings are read; the others wait until
    // iMaxLag and the delay line fix their sizes.
    bool bFailed = TovixAlgCoreModuleAllocArray(&kType, ps, "piChannel") != 0 ||
                   TovixAlgCoreModuleAllocArray(&kType, ps, "piSpecChannel") != 0;
    if (!bFailed)
    {
        for (int i = 0; i < iNumChannels; ++i)
        {
            ps->piChannel[i] = i;
            // Example: 4 channels with 2 spectrum channels give 0, 1, 1, 1. Without spectrum
            // channels -1 selects the peak-to-peak amplitude.
            ps->piSpecChannel[i] = iNumSpecChannels > 0 ? (i < iNumSpecChannels - 1 ? i : iNumSpecChannels - 1) : -1;
        }
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshift, fSampleRate);
        for (int i = 0; i < iNumChannels; ++i)
        {
            // An entry beyond the spectrum channels addresses the last one.
            if (ps->piSpecChannel[i] >= iNumSpecChannels)
            {
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "%s: %spiSpecChannelCh%d = %d is not a spectrum channel (0..%d), using %d.",
                                     kFileName, pcKey, i, int(ps->piSpecChannel[i]), int(iNumSpecChannels) - 1,
                                     int(iNumSpecChannels) - 1);
                ps->piSpecChannel[i] = iNumSpecChannels - 1;
            }
            if (ps->piSpecChannel[i] < 0)
                ps->piSpecChannel[i] = -1;
        }
    }
    TovixAlgCoreConfigFree(psList);
    // A weight outside (0, 1], NaN included, falls back to 0.2: 0 would freeze the extremes and
    // more than 1 would overshoot the measured value.
    if (!(ps->fTimeSmooth > 0.0f && ps->fTimeSmooth <= 1.0f))
        ps->fTimeSmooth = 0.2f;
    // Example: 5 s at 48000 Hz and a frameshift of 64 give 3750 frames. The counter must exceed
    // this, so the timed tune fires in counted frame 3751.
    ps->iTimeTillAutotuneFrames = int(std::ceil(double(ps->fTimeTillAutotune) / iFrameshift * fSampleRate));
    // Example: 2 s at 48000 Hz give 96000 samples. The lower limit catches a short time at a low
    // rate, such as 0.001 s at 100 Hz, which rounds to 0.
    ps->iMaxLag = int(std::lround(double(ps->fDelaySizeInSeconds) * fSampleRate));
    if (ps->iMaxLag < 1)
        ps->iMaxLag = 1;
    if (!bFailed)
    {
        ps->psDelay = TovixAlgCoreCommonDelayInit(ps->psMemManagement, iFrameshift, fSampleRate,
                                                  TovixAlgCoreAtLeastOne(iNumChannels), ps->iMaxLag);
        bFailed = ps->psDelay == nullptr;
    }
    if (!bFailed)
    {
        // Converted back from whole samples, so that the delay set here matches iMaxLag and not
        // the unrounded setting.
        const T_FLOAT fDelayMs = T_FLOAT(ps->iMaxLag) / fSampleRate * 1000.0f;
        TovixAlgCoreCommonDelaySetParameters(ps->psDelay, nullptr, fDelayMs, "psDelay");
        TovixAlgCoreCommonDelayEnableMinMax(ps->psDelay, 1);
        // The correlation length is the delay line's own iMaxDelay, the number of samples
        // historyOf() delivers, while iMaxLag bounds the lags.
        ps->psCrossCorr = TovixAlgCoreCommonCrosscorrelationInit(ps->psMemManagement, ps->psProfiler,
                                                                 ps->psDelay->iMaxDelay, TOVIX_CROSSCORR_NORM_ENERGY,
                                                                 ps->iMaxLag, iFrameshift, fSampleRate);
        bFailed = ps->psCrossCorr == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
                  TovixAlgCoreModuleAllocArray(&kType, ps, "ppfHistory") != 0;
    }
    if (bFailed)
    {
        TovixAlgCoreMedsigproMesigproSiganaTdanaFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproMesigproSiganaTdanaProcess(tTovixAlgCoreMedsigproMesigproSiganaTdana* ps, T_FLOAT** ppfIn,
                                                     const T_FLOAT* pfSpecAmplitudes,
                                                     tTovixAlgCoreMedsigproMesigproPreproExtcon* psExtcon)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels, N = ps->iFrameshift;
    // The tab's request (any number of clicks since the last frame) is
    // taken once; the timed autotune joins it.
    bool bTune = TovixAlgCoreFlagLoad(&ps->bAutotuneTrigger) != 0 &&
                 TovixAlgCoreFlagClaim(&ps->bAutotuneTrigger, T_BOOL(1), T_BOOL(0));
    // While bAutotune is off the count pauses and keeps its value. After firing it holds -1 and
    // fails this test until Reset, so switching bAutotune off and on does not start it again.
    if (ps->iAutotuneCounter >= 0 && TovixAlgCoreFieldLoad(&ps->bAutotune))
    {
        ps->iAutotuneCounter += 1;
        if (ps->iAutotuneCounter > ps->iTimeTillAutotuneFrames)
        {
            bTune = true;
            ps->iAutotuneCounter = -1;
        }
    }
    // By now a pending trigger has been taken, so it does not linger in an instance without
    // channels.
    if (C < 1)
        return;
    TovixPalCopy2DFloat(ppfIn, ps->ppfIn, C, N);
    TovixAlgCoreCommonDelayProcess(ps->psDelay, ps->ppfIn);
    const T_FLOAT a = ps->fTimeSmooth;
    for (int i = 0; i < C; ++i)
    {
        // One-pole smoothing: with a = 0.2 and a constant maximum of 100 the value goes 0, 20, 36,
        // 48.8.
        ps->pfMax[i] += (TovixAlgCoreCommonDelayGetMaxValue(ps->psDelay, i) - ps->pfMax[i]) * a;
        ps->pfMin[i] += (TovixAlgCoreCommonDelayGetMinValue(ps->psDelay, i) - ps->pfMin[i]) * a;
    }
    if (bTune)
    {
        // Without a record the request is used up and no correction is computed.
        if (psExtcon != nullptr)
            autotune(ps, pfSpecAmplitudes, psExtcon);
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    }
    else if (psExtcon != nullptr)
    {
        // Withdraws the flags in the frame after a tune, so that one measurement is not applied
        // twice.
        TovixAlgCoreFieldStore(&psExtcon->bActive, T_BOOL(0));
        for (int i = 0; i < psExtcon->iNumChannels; ++i)
            TovixAlgCoreFieldStore(&psExtcon->pbActive[i], T_BOOL(0));
    }
}

int TovixAlgCoreMedsigproMesigproSiganaTdanaReset(tTovixAlgCoreMedsigproMesigproSiganaTdana* ps)
{
    const int C = TovixAlgCoreAtLeastOne(ps->iNumChannels);
    TovixPalSet1DFloatToZero(ps->pfMin, C);
    TovixPalSet1DFloatToZero(ps->pfMax, C);
    TovixPalSet1DFloatToZero(ps->pfDelay, C);
    TovixPalSet2DFloatToZero(ps->ppfXCorr, C, 2 * ps->iMaxLag + 1);
    TovixAlgCoreCommonDelayReset(ps->psDelay);
    // Re-arms the timed tune, also after it has fired; a click not yet taken is dropped below.
    ps->iAutotuneCounter = 0;
    TovixAlgCoreFlagStore(&ps->bAutotuneTrigger, T_BOOL(0));
    return 0;
}

int TovixAlgCoreMedsigproMesigproSiganaTdanaFree(tTovixAlgCoreMedsigproMesigproSiganaTdana* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    // Goes before the delay line, because its column count is read from psDelay->iMaxDelay and
    // would become 1 once that pointer is null.
    TovixAlgCoreModuleFreeArray(&kType, ps, "ppfHistory");
    TovixMedsigproFreeChild(&iResult, &ps->psCrossCorr, TovixAlgCoreCommonCrosscorrelationFree);
    TovixMedsigproFreeChild(&iResult, &ps->psDelay, TovixAlgCoreCommonDelayFree);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
