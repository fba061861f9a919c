/*
 * Builds a compressor of either form in one fixed sequence: struct, counts, arrays, defaults,
 * configuration, then the derived per-frame values. The table macros name fields of T directly, so
 * both compressor structs need fields of the same names, except for the threshold, whose field is
 * passed in. Values as a user gives them (ms, dB/s, X:1) stay in their own fields, and the
 * deriving step computes the processing forms from them. Code that changes a configured value
 * later has to refresh the derived one too.
 */
#ifndef TOVIX_CORE_COMMON_COMPRESSOR_SETTINGS_H
#define TOVIX_CORE_COMMON_COMPRESSOR_SETTINGS_H
// Settings the time-domain and the frequency-domain compressor share: the
// same keys, defaults, ranges and conversions.  Included by the two module
// sources only.
#include <cstdio>

#include "core/common/compressor.h"
#include "core/runtime/config.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"

// Entries of the settings table of compressor struct T (scalars first, then
// the per-channel keys in reading order).  The threshold is read into the
// owner's field (the frequency domain keeps a row per channel beside it).
#define TOVIX_COMPRESSOR_SETTINGS_PARAMS(T, thresholdField)                                          \
    TOVIX_COMPRESSOR_HEAD_PARAMS(T), TOVIX_COMPRESSOR_CHANNEL_PARAMS_1(T),                            \
        TOVIX_PARAM_ARRAY(T, thresholdField, "ThresholdChannel%d", ps->iNumChannels)                 \
            .byDefault(-30)                                                                          \
            .unit("dB")                                                                              \
            .written("Threshold Channel       %d"),                                                  \
        TOVIX_COMPRESSOR_CHANNEL_PARAMS_2(T)
// The range keeps the minimum level below 0 dB; the level also feeds the attack and release
// conversion. There is no trailing comma, because the macro that joins the groups puts one between
// them.
#define TOVIX_COMPRESSOR_HEAD_PARAMS(T)                                                              \
    TOVIX_PARAM(T, bActive, "Active").byDefault(1),                                                  \
        TOVIX_PARAM(T, fMinimumLevel, "MinimumLevel").byDefault(-80).range(-200, -1).unit("dB")
// The channel count is read from ps, so iNumChannels must be set before the table is used. The
// minimum of 1 on the ratio keeps the divisor in TovixCompressorDeriveSettings away from zero and
// its result within (0, 1].
#define TOVIX_COMPRESSOR_CHANNEL_PARAMS_1(T)                                                          \
    TOVIX_PARAM_ARRAY(T, pbAutoThreshold, "AutoThresholdChannel%d", ps->iNumChannels)                      \
            .byDefault(0)                                                                              \
            .written("AutoThreshold Channel   %d"),                                                   \
        TOVIX_PARAM_ARRAY(T, pfThresholdOffset, "ThresholdOffsetChannel%d", ps->iNumChannels)            \
            .byDefault(10)                                                                             \
            .written("ThresholdOffset Channel %d")                                                     \
            .unit("dB"),                                                                               \
        TOVIX_PARAM_ARRAY(T, pfSmoothingdBps, "SmoothingdBpsChannel%d", ps->iNumChannels)                \
            .byDefault(1)                                                                              \
            .written("Smoothing dBps Channel  %d")                                                     \
            .min(0)                                                                                    \
            .unit("dB/s"),                                                                             \
        TOVIX_PARAM_ARRAY(T, pfAttackMs, "AttackChannel%d", ps->iNumChannels)                                \
            .byDefault(150)                                                                            \
            .min(0)                                                                                    \
            .unit("ms")                                                                                \
            .written("Attack Channel          %d"),                                                    \
        TOVIX_PARAM_ARRAY(T, pfReleaseMs, "ReleaseChannel%d", ps->iNumChannels)                              \
            .byDefault(500)                                                                            \
            .min(0)                                                                                    \
            .unit("ms")                                                                                \
            .written("Release Channel         %d"),                                                    \
        TOVIX_PARAM_ARRAY(T, pfRatioX, "RatioChannel%d", ps->iNumChannels)                                  \
            .byDefault(3)                                                                              \
            .min(1)                                                                                    \
            .written("Ratio Channel           %d")
// Kept apart from the first group so that the threshold entry can stand between ratio and make-up
// gain. The key is in dB while processing multiplies by the field, so the default of 0 dB stands
// for a factor of 1.
#define TOVIX_COMPRESSOR_CHANNEL_PARAMS_2(T) \
    TOVIX_PARAM_ARRAY(T, pfMakeUpGain, "MakeupGainChannel%d", ps->iNumChannels) \
        .byDefault(0)                                                     \
        .db()                                                             \
        .unit("dB")                                                       \
        .written("MakeupGain Channel      %d")

// After the table has been read: carries the smoothing rate over to channels
// without their key, and derives the processing forms.
template <typename T>
void TovixCompressorDeriveSettings(T* ps, const tTovixAlgCoreConfig* psConfig, const char* pcPrefix)
{
    // Channel 0 has no predecessor, so the loop starts at 1, and going upwards lets one value
    // cross several gaps: with keys for channels 0 (2 dB/s) and 3 (5 dB/s) out of five, the rates
    // become 2, 2, 2, 5, 5. Without a configuration each channel keeps its default.
    for (int c = 1; c < ps->iNumChannels && psConfig != nullptr; ++c)
    {
        char acKey[64];
        std::snprintf(acKey, sizeof(acKey), "SmoothingdBpsChannel%d", c);
        // Tests for the key, not for its value: a channel explicitly set to the default rate keeps
        // it.
        if (TovixAlgCoreConfigFind(pcPrefix, acKey, psConfig) == nullptr)
            ps->pfSmoothingdBps[c] = ps->pfSmoothingdBps[c - 1];
    }
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        ps->pfSmooth[c] = TovixAlgCoreCommonCompressorSmoothFromDbps(ps->pfSmoothingdBps[c], ps->iFrameshift,
                                                                     ps->fSampleRate);
        // The step depends on fMinimumLevel as well as on the time, so a change of either calls
        // for a new conversion; the release below goes the same way.
        ps->pfAttack[c] = TovixAlgCoreCommonCompressorStepFromMs(ps->pfAttackMs[c], ps->fMinimumLevel,
                                                                 ps->iFrameshift, ps->fSampleRate);
        ps->pfRelease[c] = TovixAlgCoreCommonCompressorStepFromMs(ps->pfReleaseMs[c], ps->fMinimumLevel,
                                                                  ps->iFrameshift, ps->fSampleRate);
        // A ratio of 4 is stored as 0.25; the frequency-domain gain then uses 1 - 0.25 = 0.75, so
        // 8 dB above the threshold are lowered by 6 dB.
        ps->pfRatio[c] = 1.0f / ps->pfRatioX[c];
    }
}

// A compressor of iNumChannels channels (pfSize(ps) sets the counts a form
// adds), its arrays, then its settings from the table under pcPrefix (null
// for none; defaults first) and their processing forms.  Null on failure.
template <typename T, typename SizeFn>
T* TovixCompressorCreate(const tTovixAlgCoreModuleType* psType, const tTovixAlgCoreParamTable* psTable,
                         tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                         const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, T_INT iFrameshift,
                         T_FLOAT fSampleRate, T_INT iNumChannels, SizeFn pfSize)
{
    if (pcPrefix == nullptr)
        pcPrefix = "";
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    // The counts must be in place before the allocation, since array sizes in the module type are
    // expressions on ps.
    pfSize(ps);
    if (TovixAlgCoreModuleAllocArraysOrDestroy(psType, ps) != 0)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(psTable, ps, ps->iFrameshift, ps->fSampleRate);
    TovixAlgCoreParamTableRead(psTable, ps, pcPrefix, psConfig, ps->iFrameshift, ps->fSampleRate);
    // Comes last because it reads the configured fields the table has just filled.
    TovixCompressorDeriveSettings(ps, psConfig, pcPrefix);
    return ps;
}

#endif
