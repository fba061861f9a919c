/*
 * Each frame and channel runs through one chain: measure the side-chain level, move the tracked
 * level towards it, settle the threshold, derive one gain and scale the whole frame with it. The
 * tracked level and the automatic threshold carry over from frame to frame; the rest is worked out
 * anew. Fields that a tab may touch go through the shared load and store calls, and Process keeps
 * local copies so that one frame works with consistent values.
 */
#include "core/common/compressor.h"

#include <cmath>

#include "core/common/compressor_settings.h"
#include "core/pal/pal_arith.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonCompressor tComp;

const tTovixAlgCoreParam kSettings[] = {TOVIX_COMPRESSOR_SETTINGS_PARAMS(tComp, pfThreshold)};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Compressor settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define TOVIX_COMP_CHANNELS(field) TOVIX_MODULE_ARRAY(tComp, field, TovixAlgCoreAtLeastOne(ps->iNumChannels))
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_COMP_CHANNELS(pbAutoThreshold),   TOVIX_COMP_CHANNELS(pfThresholdOffset),
    TOVIX_COMP_CHANNELS(pfSmooth),          TOVIX_COMP_CHANNELS(pfAttack),
    TOVIX_COMP_CHANNELS(pfRelease),         TOVIX_COMP_CHANNELS(pfRatio),
    TOVIX_COMP_CHANNELS(pfThreshold),       TOVIX_COMP_CHANNELS(pfAutoThreshold),
    TOVIX_COMP_CHANNELS(pfMakeUpGain),      TOVIX_COMP_CHANNELS(pfReduction),
    TOVIX_COMP_CHANNELS(pfSideChaindB),     TOVIX_COMP_CHANNELS(pfAttackMs),
    TOVIX_COMP_CHANNELS(pfReleaseMs),       TOVIX_COMP_CHANNELS(pfRatioX),
    TOVIX_COMP_CHANNELS(pfSmoothingdBps),
};
#undef TOVIX_COMP_CHANNELS
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tComp, "Compressor", "Compressor", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonCompressorGetType()
{
    return &kType;
}

// The step covers 90 percent of the range between the minimum level and 0 dB in the given time.
// For -80 dB, 100 ms and 480 samples at 48000 Hz it is 72 * 10 * 0.01 = 7.2 dB per frame. The
// minimum level must be negative, or the step would change sign.
T_FLOAT TovixAlgCoreCommonCompressorStepFromMs(T_FLOAT fMs, T_FLOAT fMinimumLevel, T_INT iFrameshift,
                                               T_FLOAT fSampleRate)
{
    // 0 ms gives +inf: the side chain then follows the level at once.
    return T_FLOAT(0.9 * -double(fMinimumLevel) * (1000.0 / double(fMs)) * (double(iFrameshift) / fSampleRate));
}

// The remaining distance to the target shrinks by fDbps decibels per second. 20 dB/s with 10 ms
// frames gives 1 - 10^(-0.01), about 0.023 per frame; 0 dB/s gives 0, which freezes the smoothed
// value.
T_FLOAT TovixAlgCoreCommonCompressorSmoothFromDbps(T_FLOAT fDbps, T_INT iFrameshift, T_FLOAT fSampleRate)
{
    return T_FLOAT(1.0 - std::pow(10.0, -double(fDbps) * iFrameshift / (20.0 * fSampleRate)));
}

tTovixAlgCoreCommonCompressor* TovixAlgCoreCommonCompressorInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                const char* pcPrefix, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of common audio effects compressor...", 0);
    // Process divides by the frameshift, so it must be at least 1. The negated comparison also
    // refuses a NaN sample rate.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Compressor: invalid frameshift, sample rate or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tComp* ps = TovixCompressorCreate<tComp>(&kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig,
                                             pcPrefix, iFrameshift, fSampleRate, iNumChannels, [](tComp*) {});
    if (ps == nullptr)
        return nullptr;
    for (int c = 0; c < iNumChannels; ++c)
    {
        // The automatic threshold starts from the configured one instead of sweeping in from an
        // arbitrary level.
        ps->pfAutoThreshold[c] = ps->pfThreshold[c];
        ps->pfReduction[c] = 1.0f;
    }
    return ps;
}

void TovixAlgCoreCommonCompressorProcess(tTovixAlgCoreCommonCompressor* ps, T_FLOAT** ppfSignal,
                                         T_FLOAT** ppfSideChain)
{
    tTovixAlgCoreProfiler* psProfiler = ps->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    const int F = ps->iFrameshift;
    const T_FLOAT fMinimum = ps->fMinimumLevel;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        // The level is taken before this channel is scaled, which is what lets the side chain be
        // the signal itself.
        const double dEnergy = TovixPalGetSumOfSquares1DFloat(ppfSideChain[c], F);
        // The small constant keeps the logarithm finite: digital silence reads as -150 dB, while a
        // mean power of 0.01 reads as -20 dB.
        const T_FLOAT fLevel = T_FLOAT(10.0 * std::log10(dEnergy / F + 1e-15));
        T_FLOAT fSide = ps->pfSideChaindB[c];
        // The limits stop the tracker from overshooting the level. From -40 dB towards -10 dB with
        // a step of 7.2 it moves to -32.8; an infinite step lands exactly on the level in either
        // direction.
        if (fLevel > fSide)
            fSide = std::fmin(fSide + TovixAlgCoreFieldLoad(&ps->pfAttack[c]), fLevel);
        else
            fSide = std::fmax(fSide - TovixAlgCoreFieldLoad(&ps->pfRelease[c]), fLevel);
        // The tab reads it (to start the automatic threshold there).
        TovixAlgCoreFieldStore(&ps->pfSideChaindB[c], fSide);

        T_FLOAT fThreshold;
        // Frames at or below the minimum level do not feed the average, so pauses cannot drag the
        // threshold down. They take the other branch and reuse the threshold stored last.
        if (TovixAlgCoreFieldLoad(&ps->pbAutoThreshold[c]) && fLevel > fMinimum)
        {
            T_FLOAT fAuto = TovixAlgCoreFieldLoad(&ps->pfAutoThreshold[c]);
            fAuto += (fLevel - fAuto) * TovixAlgCoreFieldLoad(&ps->pfSmooth[c]);
            TovixAlgCoreFieldStore(&ps->pfAutoThreshold[c], fAuto);
            fThreshold = TovixAlgCoreFieldLoad(&ps->pfThresholdOffset[c]) + fAuto;
            // This replaces the configured threshold, so after the automatic mode is switched off
            // the last automatic value stays in force until something else is stored.
            TovixAlgCoreFieldStore(&ps->pfThreshold[c], fThreshold);
        }
        else
        {
            fThreshold = TovixAlgCoreFieldLoad(&ps->pfThreshold[c]);
        }

        T_FLOAT fGain = 1.0f;
        if (fSide > fThreshold)
        {
            const double dRatio = TovixAlgCoreFieldLoad(&ps->pfRatio[c]);
            // pfRatio holds 1/X. For 4:1, S = -10 and T = -30 the exponent is -0.75 * 20 / 20, a
            // gain of about 0.178 or -15 dB, which leaves 5 of the 20 dB above the threshold.
            fGain = T_FLOAT(std::pow(10.0, -(1.0 - dRatio) * (double(fSide) - fThreshold) / 20.0));
        }
        // Stored without the make-up gain, so it shows the compression alone.
        TovixAlgCoreFieldStore(&ps->pfReduction[c], fGain);
        TovixPalMult1DFloatWithScalar(ppfSignal[c], fGain * TovixAlgCoreFieldLoad(&ps->pfMakeUpGain[c]), F);
    }
}

// The trackers climb from the floor again with the attack step, so a loud signal right after a
// reset may pass with less reduction at first.
int TovixAlgCoreCommonCompressorReset(tTovixAlgCoreCommonCompressor* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
        ps->pfSideChaindB[c] = ps->fMinimumLevel;
    return 0;
}

int TovixAlgCoreCommonCompressorFree(tTovixAlgCoreCommonCompressor* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
