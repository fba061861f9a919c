/*
 * Raises loudspeaker spectra according to their own level and to the local noise, in two optional
 * gain stages that work in place on one buffer. Each frame the input is copied into that buffer,
 * passed through the automatic gain control, then through the noise-dependent gain, and copied
 * out. The noise-dependent stage averages a noise estimate supplied by the caller, smooths it over
 * time and maps its level to one broadband gain. Enable keys decide at init whether a stage
 * exists, while the stage's own bActive decides per frame whether it runs. The outer module owns
 * both stages and frees them before itself.
 */
#include "core/uwsigpro/communication/underwater_telephony_nele.h"

#include <cmath>
#include <cstdio>

#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/common/free_child.h"
#include "core/uwsigpro/communication/underwater_telephony_stage.h"

namespace
{

typedef tTovixAlgCoreUnderwaterTelephonyNele tTelNele;
typedef tTovixAlgCoreUnderwaterTelephonyNdgc tTelNdgc;

const tTovixAlgCoreParam kTelNeleParams[] = {
    TOVIX_PARAM(tTelNele, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tTelNele, Automaticgaincontrolenabled, "Automaticgaincontrolenabled").byDefault(1).shape(),
    TOVIX_PARAM(tTelNele, Noisedependentgaincontrolenabled, "Noisedependentgaincontrolenabled").byDefault(1).shape(),
};
const tTovixAlgCoreParamTable kTelNeleTable = TOVIX_PARAM_TABLE("Telephony near-end listening enhancement",
                                                                kTelNeleParams);
const tTovixAlgCoreParamTable* const kTelNeleTables[] = {&kTelNeleTable};
// Working copy of the loudspeaker spectra; the gain stages change this one and not the caller's
// input rows.
const tTovixAlgCoreModuleArray kTelNeleArrays[] = {
    TOVIX_MODULE_ARRAY(tTelNele, ppcInOut, ps->iNumChannels, ps->iNumBins),
};
const tTovixAlgCoreModuleType kTelNeleType =
    TOVIX_MODULE_TYPE(tTelNele, "Nele", "Near end listening enhancement", TOVIX_MODULE_PROFILER_ALWAYS,
                      kTelNeleArrays, TOVIX_MODULE_COUNT(kTelNeleArrays), kTelNeleTables,
                      TOVIX_MODULE_COUNT(kTelNeleTables));

const tTovixAlgCoreParam kTelNdgcParams[] = {
    TOVIX_PARAM(tTelNdgc, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tTelNdgc, MinimumNoisedB, "MinimumNoisedB").byDefault(-50.0).range(-200.0, 100.0).unit("dB"),
    TOVIX_PARAM(tTelNdgc, MaximumNoisedB, "MaximumNoisedB").byDefault(-35.0).range(-200.0, 100.0).unit("dB"),
    TOVIX_PARAM(tTelNdgc, MaximumGaindB, "MaximumGaindB").byDefault(15.0).range(0.0, 60.0).unit("dB"),
    TOVIX_PARAM(tTelNdgc, alpha, "alpha").byDefault(0.95).range(0.0, 1.0),
};
const tTovixAlgCoreParamTable kTelNdgcTable = TOVIX_PARAM_TABLE("Telephony noise-dependent gain control",
                                                                kTelNdgcParams);
const tTovixAlgCoreParamTable* const kTelNdgcTables[] = {&kTelNdgcTable};
// No array list is given because this stage keeps only scalars, so its Init has no allocation step
// after creation.
const tTovixAlgCoreModuleType kTelNdgcType =
    TOVIX_MODULE_TYPE(tTelNdgc, "Ndgc", "Noise dependent gain control", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0,
                      kTelNdgcTables, TOVIX_MODULE_COUNT(kTelNdgcTables));

// Below this the smoothed level counts as this (about -400 dB): silence
// gives no gain and no infinity.
const double kTelNdgcTiny = 1e-20;

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyNeleTable()
{
    return &kTelNeleTable;
}
const tTovixAlgCoreParamTable* TovixAlgCoreUnderwaterTelephonyNdgcTable()
{
    return &kTelNdgcTable;
}

// iNumChannels counts the spectra that receive the gain, iNumNoiseChannels the noise rows averaged
// to find it; the two need not match.
tTelNdgc* TovixAlgCoreUnderwaterTelephonyNdgcInit(tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                  const tTovixAlgCoreConfig* psList, const char* pcPrefix,
                                                  T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                  T_INT iNumBins, T_INT iNumChannels, T_INT iNumNoiseChannels)
{
    TovixAlgCoreMessage("Initialization of the noise dependent gain control for near end listening enhancement "
                        "module...",
                        TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumBins < 1 || iNumChannels < 0 || iNumNoiseChannels < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tTelNdgc* ps = TovixAlgCoreUnderwaterTelephonyStageCreate<tTelNdgc>(
        &kTelNdgcType, &kTelNdgcTable, psMemParent, psProfilerParent, psList, pcPrefix, iFrameshift, fSampleRate,
        iFftSize, iNumBins, iNumChannels);
    if (ps == nullptr)
        return nullptr;
    ps->iNumNoiseChannels = iNumNoiseChannels;
    // With the defaults the slope is 15 / (-35 + 50) = 1 dB of gain per dB of noise, so the gain
    // climbs from 0 dB at MinimumNoisedB to MaximumGaindB at MaximumNoisedB. The comparison also
    // keeps the divisor positive; equal limits would divide by zero and swapped ones would make
    // the gain fall as noise rises.
    if (ps->MaximumNoisedB > ps->MinimumNoisedB)
        ps->fSlope = ps->MaximumGaindB / (ps->MaximumNoisedB - ps->MinimumNoisedB);
    else
    {
        TovixAlgCoreMessage("Noise dependent gain control: the maximum noise level must lie above the minimum; "
                            "the gain stays 0 dB.",
                            TOVIX_MESSAGE_WARNING);
        // A zero slope makes the offset below zero as well, so the gain formula yields 0 dB at
        // every level.
        ps->fSlope = 0.0f;
    }
    // Folding the lower limit into an offset turns slope * (level - minimum) into slope * level -
    // offset; the defaults give -50.
    ps->fOffset = ps->fSlope * ps->MinimumNoisedB;
    ps->fGain = 1.0f;
    return ps;
}

// Takes a linear magnitude, not dB, and changes no state. With the default limits 0.01 is -40 dB
// and gives -40 + 50 = 10 dB; 0.001 is -60 dB and gives -10, returned as 0; 0.1 is -20 dB and
// gives 30, capped to 15.
T_FLOAT TovixAlgCoreUnderwaterTelephonyNdgcGaindB(const tTelNdgc* ps, T_FLOAT fNoiseLevelSmoothed)
{
    const double dLevel = fNoiseLevelSmoothed > kTelNdgcTiny ? (double)fNoiseLevelSmoothed : kTelNdgcTiny;
    const double dGain = (double)ps->fSlope * 20.0 * std::log10(dLevel) - (double)ps->fOffset;
    // A maximum at or below zero turns the gain off; it never becomes an attenuation.
    const double dMax = ps->MaximumGaindB > 0.0f ? (double)ps->MaximumGaindB : 0.0;
    if (!(dGain > 0.0))
        return 0.0f;  // also a level that is not a number
    return (T_FLOAT)(dGain < dMax ? dGain : dMax);
}

// ppfNoise must hold at least iNumNoiseChannels rows of K values. That is not checked here; the
// Nele process function tests it before calling.
void TovixAlgCoreUnderwaterTelephonyNdgcProcess(tTelNdgc* ps, tTovixAlgCoreComplex** ppcSpectra,
                                                T_FLOAT* const* ppfNoise)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumBins;
    // Bin 0 is left out of the sum. All noise rows count alike and yield a single level, so every
    // loudspeaker channel gets the same gain.
    double dSum = 0.0;
    for (int c = 0; c < ps->iNumNoiseChannels; c++)
        for (int k = 1; k < K; k++)
            dSum += ppfNoise[c][k];
    // Without noise rows the level is 0, which avoids a division by zero and leads to a gain of 0
    // dB.
    ps->fNoiseLevel = ps->iNumNoiseChannels > 0 ? (T_FLOAT)(dSum / ((double)K * ps->iNumNoiseChannels)) : 0.0f;
    // Loaded once into a local so that both weights below use the same value and add up to 1.
    const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->alpha);
    // First-order recursive smoothing: with alpha 0.95 a new frame contributes 5 percent, so after
    // a step from silence the level reaches about 64 percent of its final value in 20 frames. An
    // alpha of 0 follows each frame directly, and 1 freezes the level.
    ps->fNoiseLevelSmoothed = (1.0f - a) * ps->fNoiseLevel + a * ps->fNoiseLevelSmoothed;
    // The recursion would carry an infinity or a not-a-number into every later frame; restarting
    // from zero lets it recover once the noise values are finite again.
    if (!std::isfinite(ps->fNoiseLevelSmoothed))
        ps->fNoiseLevelSmoothed = 0.0f;
    // Stored for information within this stage: the gain below is computed from the linear level,
    // not from this field.
    ps->fNoiseLevelSmootheddB = (T_FLOAT)(20.0 * std::log10(ps->fNoiseLevelSmoothed > kTelNdgcTiny
                                                                ? (double)ps->fNoiseLevelSmoothed
                                                                : kTelNdgcTiny));
    ps->fGaindB = TovixAlgCoreUnderwaterTelephonyNdgcGaindB(ps, ps->fNoiseLevelSmoothed);
    // Division by 20 because the factor scales amplitudes: 10 dB becomes about 3.16. Real and
    // imaginary parts get the same factor, so the phase is kept.
    ps->fGain = (T_FLOAT)std::pow(10.0, (double)ps->fGaindB / 20.0);
    for (int c = 0; c < ps->iNumChannels; c++)
        for (int k = 0; k < K; k++)
        {
            ppcSpectra[c][k].re *= ps->fGain;
            ppcSpectra[c][k].im *= ps->fGain;
        }
}

// Clearing the smoothed level is enough, since Process derives the gain from it anew before
// applying it. After a reset the gain builds up again as from silence.
int TovixAlgCoreUnderwaterTelephonyNdgcReset(tTelNdgc* ps)
{
    ps->fNoiseLevelSmoothed = 0.0f;
    return 0;
}

int TovixAlgCoreUnderwaterTelephonyNdgcFree(tTelNdgc* ps)
{
    return ps == nullptr ? 0 : TovixAlgCoreModuleDestroy(&kTelNdgcType, ps);
}

// If a stage or the buffer cannot be created, what exists so far is released through the module's
// own Free, so the caller gets either a complete instance or null.
tTelNele* TovixAlgCoreUnderwaterTelephonyNeleInit(tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                  const tTovixAlgCoreConfig* psList, const char* pcPrefix,
                                                  T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                  T_INT iNumBins, T_INT iNumLspChannels, T_INT iNumMicChannels)
{
    TovixAlgCoreMessage("Initialization of the Near end listening enhancement for underwater telephony module...",
                        TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumBins < 1 || iNumLspChannels < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tTelNele* ps = TovixAlgCoreUnderwaterTelephonyStageCreate<tTelNele>(
        &kTelNeleType, &kTelNeleTable, psMemParent, psProfilerParent, psList, pcPrefix, iFrameshift, fSampleRate,
        iFftSize, iNumBins, iNumLspChannels);
    if (ps == nullptr)
        return nullptr;
    // A negative count becomes 0 because the noise-dependent stage rejects negative counts, which
    // would make this Init fail; with 0 its gain simply stays at 0 dB.
    ps->iNumMicChannels = iNumMicChannels > 0 ? iNumMicChannels : 0;
    if (ps->Automaticgaincontrolenabled)
    {
        // This stage gets the same key prefix as its owner, unlike the noise-dependent one, which
        // gets a prefix of its own.
        ps->psAgc = TovixAlgCoreCommonAgcInit(ps->psMemManagement, ps->psProfiler, psList, pcPrefix, nullptr,
                                              iFrameshift, fSampleRate, iNumBins, iNumLspChannels, 0, 0);
        if (ps->psAgc == nullptr)
        {
            TovixAlgCoreMessage("Automatic gain control in near end listening enhancement inititialization failed!",
                                TOVIX_MESSAGE_ERROR);
            TovixAlgCoreUnderwaterTelephonyNeleFree(ps);
            return nullptr;
        }
        TovixAlgCoreMessage("Automatic gain control in near end listening enhancement inititialization successful.",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (ps->Noisedependentgaincontrolenabled)
    {
        char acPrefix[128];
        // A prefix "Nele" becomes "NeleNdgc", which keeps keys such as "Active" apart from the
        // owner's. A result longer than 127 characters is cut and not written past the buffer.
        std::snprintf(acPrefix, sizeof acPrefix, "%sNdgc", pcPrefix);
        ps->psNdgc = TovixAlgCoreUnderwaterTelephonyNdgcInit(ps->psMemManagement, ps->psProfiler, psList, acPrefix,
                                                             iFrameshift, fSampleRate, iFftSize, iNumBins,
                                                             iNumLspChannels, ps->iNumMicChannels);
        if (ps->psNdgc == nullptr)
        {
            TovixAlgCoreMessage("Noise dependent gain control in near end listening enhancement inititialization "
                                "failed!",
                                TOVIX_MESSAGE_ERROR);
            TovixAlgCoreUnderwaterTelephonyNeleFree(ps);
            return nullptr;
        }
        TovixAlgCoreMessage("Noise dependent gain control in near end listening enhancement inititialization "
                            "successful.",
                            TOVIX_MESSAGE_DEBUG);
    }
    if (TovixAlgCoreModuleAllocArrays(&kTelNeleType, ps) != 0)
    {
        TovixAlgCoreUnderwaterTelephonyNeleFree(ps);
        return nullptr;
    }
    return ps;
}

// A null psNoiseEst, or one with too few channels or another bin count, only skips the
// noise-dependent gain for that frame; its smoothed level stays as it was and the automatic gain
// control still runs.
void TovixAlgCoreUnderwaterTelephonyNeleProcess(tTelNele* ps,
                                                const tTovixAlgCoreCommonNoiseestAdvancedRobust* psNoiseEst,
                                                tTovixAlgCoreComplex** ppcIn, tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Input is read in full before any output is written. If both stages are absent or inactive,
    // the spectrum passes unchanged.
    TovixPalCopy2DComplex(ppcIn, ps->ppcInOut, ps->iNumChannels, ps->iNumBins);
    // The automatic gain control comes first so that it works on the spectrum without the
    // noise-dependent boost; in the opposite order it would see the boost as signal level and
    // could level it out again.
    if (ps->psAgc != nullptr && TovixAlgCoreFieldLoad(&ps->psAgc->bActive))
        TovixAlgCoreCommonAgcProcess(ps->psAgc, ps->ppcInOut, nullptr, nullptr);
    // The noise rows must cover the microphones the gain averages over.
    if (ps->psNdgc != nullptr && TovixAlgCoreFieldLoad(&ps->psNdgc->bActive) && psNoiseEst != nullptr &&
        psNoiseEst->iNumChannels >= ps->psNdgc->iNumNoiseChannels && psNoiseEst->iNumSubbands == ps->iNumBins)
        TovixAlgCoreUnderwaterTelephonyNdgcProcess(ps->psNdgc, ps->ppcInOut, psNoiseEst->ppfNoiseEstMag);
    TovixPalCopy2DComplex(ps->ppcInOut, ppcOut, ps->iNumChannels, ps->iNumBins);
}

// Stages that were not created are skipped. An error from the automatic gain control returns at
// once, and the noise-dependent stage then keeps its level.
int TovixAlgCoreUnderwaterTelephonyNeleReset(tTelNele* ps)
{
    int iResult = 0;
    if (ps->psAgc != nullptr && (iResult = TovixAlgCoreCommonAgcReset(ps->psAgc)) != 0)
        return iResult;
    if (ps->psNdgc != nullptr)
        return TovixAlgCoreUnderwaterTelephonyNdgcReset(ps->psNdgc);
    return 0;
}

// The stages go first because their pointers live in ps. A nonzero result from either returns at
// once and leaves ps itself undestroyed. Init also calls this on a partly built instance, so a
// stage pointer may still be unset.
int TovixAlgCoreUnderwaterTelephonyNeleFree(tTelNele* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = 0;
    if ((iResult = TovixUwsigproFreeChild(&ps->psAgc, TovixAlgCoreCommonAgcFree)) != 0)
        return iResult;
    if ((iResult = TovixUwsigproFreeChild(&ps->psNdgc, TovixAlgCoreUnderwaterTelephonyNdgcFree)) != 0)
        return iResult;
    return TovixAlgCoreModuleDestroy(&kTelNeleType, ps);
}
