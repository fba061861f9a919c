/*
 * Delays the signal in one circular line per channel and mixes in a tap whose position is swept by
 * a sine or by low-pass filtered noise, with feedback from an unswept tap. Init reads the
 * settings, corrects the millisecond values, turns them into samples, and only then sizes the
 * arrays and builds the lowpass. Process works in place on one frame and carries the write index
 * and modulation time, both shared by the channels, over to the next frame. Reset and Free need a
 * module that Init completed, though Free also accepts null.
 */
#include "core/common/chorus.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonChorus tChorus;

const double kTwoPi = 6.283185307179586476925;

// The millisecond keys are checked by init with its own messages (delay
// within the line, depth within min(D, L - D)) before they become samples.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tChorus, bActive, "Active").byDefault(1).written("%pActive"),
    TOVIX_PARAM(tChorus, fGainBlend, "GainBlend").byDefault(0.7071).written("%pGainBlend"),
    TOVIX_PARAM(tChorus, fGainFeedforward, "GainFeedforward").byDefault(1.0).written("%pGainFeedforward"),
    TOVIX_PARAM(tChorus, fGainFeedback, "GainFeedback").byDefault(0.7071).written("%pGainFeedback"),
    TOVIX_PARAM(tChorus, eDelaymodType, "DelaymodType").byDefault(TOVIX_CHORUS_MOD_NOISE).written("%pDelaymodType"),
    TOVIX_PARAM(tChorus, iDelayLineLengthMs, "DelayLineLength").byDefault(30).min(1).ownerChecks().unit("ms").written("%pDelayLineLength"),
    TOVIX_PARAM(tChorus, iDelaymodDelayMs, "DelaymodDelay").byDefault(10).min(0).ownerChecks().unit("ms").written("%pDelaymodDelay"),
    TOVIX_PARAM(tChorus, iDelaymodDepthMs, "DelaymodDepth").byDefault(10).min(0).ownerChecks().unit("ms").written("%pDelaymodDepth"),
    TOVIX_PARAM(tChorus, fDelaymodFrequency, "DelaymodFrequency").byDefault(0.5).unit("Hz").written("%pDelaymodFrequency"),
    TOVIX_PARAM(tChorus, iDelaymodLowpassNumBiquads, "DelaymodLowpassNumBiquads").byDefault(1).min(0).shape().written("%pDelaymodLowpassNumBiquads"),
    TOVIX_PARAM(tChorus, fDelaymodLowpassCutoffFreq, "DelaymodLowpassCutoffFreq").byDefault(100.0).unit("Hz").written("%pDelaymodLowpassCutoffFreq"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Chorus settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are read from the module's own fields, so those fields must be final before the arrays
// are allocated. With zero channels one row is still requested.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tChorus, ppfDelayLine, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iDelayLineLength),
    TOVIX_MODULE_ARRAY(tChorus, ppfModsigNoise, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
// Create, array allocation and destroy must all be given this same descriptor, since it ties the
// array list and the settings table to the struct.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tChorus, "Chorus", "Chorus", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// ms -> samples as float arithmetic, truncated toward zero.
int msToSamples(int iMs, float fSampleRate)
{
    // At 44100 Hz, 1 ms gives 44.1 and so 44 samples; at 16000 Hz, 30 ms gives 480.
    const float f = static_cast<float>(iMs) / 1000.0f * fSampleRate;
    // Converting a float beyond the int range is undefined, hence the cap before the cast.
    return f >= 2e9f ? 2000000000 : static_cast<int>(f);
}

int clampInt(int i, int iLo, int iHi)
{
    return i < iLo ? iLo : (i > iHi ? iHi : i);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonChorusGetType()
{
    return &kType;
}

// Returns null on failure, after releasing whatever was already built. Out-of-range times are not
// failures: they are corrected with a warning.
tTovixAlgCoreCommonChorus* TovixAlgCoreCommonChorusInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of common audio effects chorus...", TOVIX_MESSAGE_DEBUG);
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // The negated comparison also rejects a NaN sample rate. Zero channels are accepted.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Chorus: invalid frameshift, channel count or sample rate.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tChorus* ps = TovixAlgCoreModuleCreate<tChorus>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->fSamplePeriod = 1.0f / fSampleRate;
    ps->fModulationTime = 0.0f;
    ps->iWriteIndex = 0;
    // Defaults must come before the read, or they would overwrite the configured values.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);

    // A line needs at least one sample and the taps must not point forward:
    // otherwise the indices below leave the line.
    const int iMinLengthMs = static_cast<int>(std::ceil(1000.0 / fSampleRate));
    // The time checks build on each other: length first, then the delay against the corrected
    // length, then the depth against both. At 500 Hz one sample lasts 2 ms, so the minimum is 2;
    // at 16000 Hz it is 1.
    if (ps->iDelayLineLengthMs < iMinLengthMs)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s chorus: delay line length (%i ms) too short. Reset to %i ms.",
                             pcPrefix, int(ps->iDelayLineLengthMs), iMinLengthMs);
        ps->iDelayLineLengthMs = iMinLengthMs;
    }
    if (ps->iDelaymodDelayMs < 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s chorus: negative delay (%i ms). Reset to 0 ms.", pcPrefix,
                             int(ps->iDelaymodDelayMs));
        ps->iDelaymodDelayMs = 0;
    }
    if (ps->iDelaymodDepthMs < 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s chorus: negative modulation depth (%i ms). Reset to 0 ms.",
                             pcPrefix, int(ps->iDelaymodDepthMs));
        ps->iDelaymodDepthMs = 0;
    }
    if (ps->iDelaymodDelayMs > ps->iDelayLineLengthMs)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s chorus: delay (%i ms) larger than delay line length (%i ms). Reset to %i ms.",
                             pcPrefix, int(ps->iDelaymodDelayMs), int(ps->iDelayLineLengthMs),
                             int(ps->iDelayLineLengthMs));
        ps->iDelaymodDelayMs = ps->iDelayLineLengthMs;
    }
    // The sweep must fit on both sides of the delay. With a 30 ms line and a 10 ms delay the limit
    // is min(10, 20) = 10 ms; with a 25 ms delay it is 5 ms.
    const int iLimitMs = ps->iDelaymodDelayMs < ps->iDelayLineLengthMs - ps->iDelaymodDelayMs
                             ? ps->iDelaymodDelayMs
                             : ps->iDelayLineLengthMs - ps->iDelaymodDelayMs;
    if (ps->iDelaymodDepthMs > iLimitMs)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s chorus: modulation depth (%i ms) too large. Reset to %i ms.",
                             pcPrefix, int(ps->iDelaymodDepthMs), iLimitMs);
        ps->iDelaymodDepthMs = iLimitMs;
    }
    ps->iDelayLineLength = msToSamples(ps->iDelayLineLengthMs, fSampleRate);
    // Truncation after float rounding could still give 0, and the index arithmetic needs at least
    // one slot.
    if (ps->iDelayLineLength < 1)
        ps->iDelayLineLength = 1;
    ps->iDelaymodDelay = clampInt(msToSamples(ps->iDelaymodDelayMs, fSampleRate), 0, ps->iDelayLineLength);
    ps->iDelaymodDepth = clampInt(msToSamples(ps->iDelaymodDepthMs, fSampleRate), 0, ps->iDelayLineLength);

    // On failure the module is already destroyed here, so a plain return is enough, unlike the
    // lowpass failure below.
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    // The lowpass gets no config; its order and cutoff come from the chorus settings. Frameshift
    // and channel count match the noise array it has to filter.
    ps->psLowpass = TovixAlgCoreCommonBiquadInit(ps->psMemManagement, ps->psProfiler, nullptr, "", iFrameshift,
                                                 fSampleRate, iNumChannels, ps->iDelaymodLowpassNumBiquads,
                                                 TOVIX_BIQUAD_LOWPASS, ps->fDelaymodLowpassCutoffFreq, 0.0f);
    if (ps->psLowpass == nullptr)
    {
        TovixAlgCoreMessage("Initialization of biquad module for chorus failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

// Per sample, v = x - gBack * line[r] is stored in the line, and the output is gForward * swept
// tap + gBlend * v. bActive is not read here, so whether to run is the caller's decision.
void TovixAlgCoreCommonChorusProcess(tTovixAlgCoreCommonChorus* ps, T_FLOAT** ppfFrame)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iFrameshift;
    const int L = ps->iDelayLineLength;
    // Tab-written settings, once per frame; D and A kept inside the line.
    const int D = clampInt(TovixAlgCoreFieldLoad(&ps->iDelaymodDelay), 0, L);
    const int A = clampInt(TovixAlgCoreFieldLoad(&ps->iDelaymodDepth), 0, L);
    // A value that is neither sine nor noise leaves the modulation at 0, which gives a fixed tap.
    const int iType = TovixAlgCoreFieldLoad(&ps->eDelaymodType);
    const float f = TovixAlgCoreFieldLoad(&ps->fDelaymodFrequency);
    const float gBlend = TovixAlgCoreFieldLoad(&ps->fGainBlend);
    const float gForward = TovixAlgCoreFieldLoad(&ps->fGainFeedforward);
    const float gBack = TovixAlgCoreFieldLoad(&ps->fGainFeedback);
    const float T = ps->fSamplePeriod;

    // The noise is drawn and filtered for every type, so that switching the
    // type does not change what the generator hands out later.
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixPalSet1DFloatToRandomUniform(N, ps->ppfModsigNoise[c], static_cast<float>(A));
    TovixAlgCoreCommonBiquadProcess(ps->psLowpass, ps->ppfModsigNoise);

    // An index outside the line restarts at 0, because it is used below to write without a further
    // check.
    int w = ps->iWriteIndex;
    if (w < 0 || w >= L)
        w = 0;
    float t = ps->fModulationTime;
    const float fLimit = static_cast<float>(L);
    for (int n = 0; n < N; ++n)
    {
        // As D lies in 0..L, one addition is enough: w = 100, D = 160, L = 480 gives -60 and then
        // 420. D = 0 and D = L both give r = w.
        int r = w - D;
        if (r < 0)
            r += L;
        // The sinusoid is the same for every channel (same w and t).
        const float fSine = static_cast<float>(std::sin(kTwoPi * static_cast<double>(f) * static_cast<double>(t)) *
                                               static_cast<double>(A));
        // Channels form the inner loop because w and t may advance only once per sample.
        for (int c = 0; c < ps->iNumChannels; ++c)
        {
            float m = 0.0f;
            if (iType == TOVIX_CHORUS_MOD_SINE)
                m = fSine;
            else if (iType == TOVIX_CHORUS_MOD_NOISE)
                m = ps->ppfModsigNoise[c][n];
            // The filtered noise may overshoot A a little; nothing may reach
            // beyond the line (or be NaN).
            if (!(m >= -fLimit && m <= fLimit))
                m = m > 0.0f ? fLimit : (m < 0.0f ? -fLimit : 0.0f);
            // With m limited to -L..L and r inside the line, a single correction by L brings i
            // back into range. For L = 480, r = 420, m = 70.25: k = 70, phi = 0.25, i = 490
            // becomes 10 and iPrev is 9, so the tap is 0.75 * line[9] + 0.25 * line[10].
            const int k = static_cast<int>(m);  // toward zero
            const float phi = m - static_cast<float>(k);
            int i = r + k;
            if (i < 0)
                i += L;
            else if (i >= L)
                i -= L;
            const int iPrev = i == 0 ? L - 1 : i - 1;
            float* pfLine = ps->ppfDelayLine[c];
            const float x = ppfFrame[c][n];
            // The right side is read before the slot is overwritten, so with r = w the feedback is
            // the value from L samples ago. The write must precede the output line, which reads
            // slot w for the blend and may reach it with the tap.
            pfLine[w] = x - gBack * pfLine[r];
            ppfFrame[c][n] = gForward * ((1.0f - phi) * pfLine[iPrev] + phi * pfLine[i]) + gBlend * pfLine[w];
        }
        w = w + 1 == L ? 0 : w + 1;
        // Time is in seconds and wraps by subtracting one period, 2 s at 0.5 Hz, which keeps the
        // sine's phase continuous. At frequency 0 the test never holds, so there is no division by
        // zero.
        t += T;
        if (f * t > 1.0f)
            t -= 1.0f / f;
    }
    ps->iWriteIndex = w;
    ps->fModulationTime = t;
}

// Silences the line, the noise buffer and the lowpass, and returns the lowpass's result. Write
// index and modulation time keep their values: in a zeroed line any start position is equivalent,
// and the sweep goes on from its current phase.
int TovixAlgCoreCommonChorusReset(tTovixAlgCoreCommonChorus* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        TovixPalSet1DFloatToZero(ps->ppfDelayLine[c], ps->iDelayLineLength);
        TovixPalSet1DFloatToZero(ps->ppfModsigNoise[c], ps->iFrameshift);
    }
    return TovixAlgCoreCommonBiquadReset(ps->psLowpass);
}

int TovixAlgCoreCommonChorusFree(tTovixAlgCoreCommonChorus* ps)
{
    if (ps == nullptr)
        return 0;
    // The lowpass was created under this module's memory context, so it is released before the
    // module itself. It is null if Init did not get that far.
    if (ps->psLowpass != nullptr)
        TovixAlgCoreCommonBiquadFree(ps->psLowpass);
    ps->psLowpass = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
