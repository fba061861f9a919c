/*
 * Applies a sine-swept comb filter in place to frames of several channels. Init reads the
 * settings, replaces unusable ones and sizes a ring of whole frames for each channel. Process
 * copies the incoming frame into the ring's current slot before it writes output, then computes
 * one fractional delay per sample index, shared by the channels, and mixes in the interpolated
 * past sample. The ring, its two slot indices, which start equal and step together, and the frame
 * counter behind the sweep phase carry over from call to call.
 */
#include "core/common/flange.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonFlange tFlange;

// "MaxDelaySamples" names the full maximum delay; the field keeps its half.
int parseMaxDelay(void* pvField, const char* pcText)
{
    // strtod stops at the first character it cannot use, so "32 samples" counts as 32 and is
    // stored as 16.
    char* pcEnd = nullptr;
    const double d = std::strtod(pcText, &pcEnd);
    // strtod also accepts "inf" and "nan", hence the finiteness test. On -1 the field keeps its
    // value.
    if (pcEnd == pcText || !std::isfinite(d))
        return -1;
    *static_cast<T_FLOAT*>(pvField) = static_cast<T_FLOAT>(0.5 * d);
    return 0;
}

void formatMaxDelay(const void* pvField, char* pcText, int iSize)
{
    // Undoes the halving in parseMaxDelay: a stored 16 prints as 32. The two functions must change
    // together.
    std::snprintf(pcText, static_cast<size_t>(iSize), "%g", 2.0 * static_cast<double>(*static_cast<const T_FLOAT*>(pvField)));
}

const double kTwoPi = 6.283185307179586476925;

// The file gives the full maximum delay; init keeps half of it.  The
// replacements of out-of-range values are silent and not the nearer bound
// everywhere (a sweep outside 0 .. 1 becomes 0), so init checks them itself.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFlange, bActive, "Active").byDefault(1).written("%pActive"),
    TOVIX_PARAM(tFlange, fFlangeFrequency, "FlangeFrequency")
        .byDefault(10.0)
        .min(0)
        .ownerChecks()
        .unit("Hz")
        .written("%pFlangeFrequency"),
    TOVIX_PARAM(tFlange, fDepth, "Depth").byDefault(1.0).min(0).ownerChecks().written("%pDepth"),
    TOVIX_PARAM_CUSTOM(tFlange, fMaxDelayHalf, "MaxDelaySamples", parseMaxDelay, formatMaxDelay)
        .range(0, TOVIX_FLANGE_MAX_DELAY)
        .ownerChecks()
        .bare()
        .unit("samples")
        .written("%pMaxDelaySamples"),
    TOVIX_PARAM(tFlange, fSweep, "Sweep").byDefault(1.0).range(0, 1).ownerChecks().written("%pSweep"),
    TOVIX_PARAM(tFlange, iFlangeType, "FlangeType").byDefault(TOVIX_FLANGE_SINUSOIDAL).written("%pFlangeType"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Flange settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are expressions over the module's own fields, so Init has to set iNumChannels and
// iBufferLength before it allocates.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFlange, ppf2DBuffer, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iBufferLength),
    TOVIX_MODULE_ARRAY(tFlange, ppfInSignal, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFlange, "Flange", "Flange module", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

float clampFloat(float f, float fLo, float fHi)
{
    // NaN ends at the lower bound.
    return f >= fLo ? (f <= fHi ? f : fHi) : fLo;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFlangeGetType()
{
    return &kType;
}

tTovixAlgCoreCommonFlange* TovixAlgCoreCommonFlangeInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                        const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of common audio effects flange...", TOVIX_MESSAGE_DEBUG);
    if (pcPrefix == nullptr)
        pcPrefix = "";
    // The form !(x > 0) refuses a NaN sample rate too. Zero channels are accepted; a frameshift of
    // 0 would divide by zero where the ring is sized.
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessage("Initialization of the flange module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tFlange* ps = TovixAlgCoreModuleCreate<tFlange>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the flange module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // This field's row in kSettings has no byDefault, so its default is set here, already halved,
    // and before the read, which may replace it.
    ps->fMaxDelayHalf = 16.0f;  // "MaxDelaySamples" 32
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, iFrameshift, fSampleRate);

    // Checks in this order: maximum delay (read as its half), sweep, depth,
    // frequency.
    ps->fMaxDelayHalf = clampFloat(ps->fMaxDelayHalf, 0.0f, 0.5f * TOVIX_FLANGE_MAX_DELAY);
    // The negated comparisons here and below also hold for NaN, which a plain "less than 0" test
    // would let through.
    if (!(ps->fSweep >= 0.0f && ps->fSweep <= 1.0f))
        ps->fSweep = 0.0f;
    if (!(ps->fDepth >= 0.0f))
        ps->fDepth = 0.0f;
    // A frequency of 0 is kept: the phase then stays at 0 and the delay is constant at
    // fMaxDelayHalf.
    if (!(ps->fFlangeFrequency >= 0.0f))
        ps->fFlangeFrequency = 10.0f;

    // Whole frames, enough for the maximum delay behind the first sample of
    // the current frame.
    const int iBlocks = (TOVIX_FLANGE_MAX_DELAY + iFrameshift - 1) / iFrameshift + 1;
    // Frameshift 64 gives 1343 / 64 + 1 = 21 blocks or 1344 samples; frameshift 100 gives 14
    // blocks or 1400 samples, where 1380 are needed.
    ps->iBufferLength = iBlocks * iFrameshift;
    ps->iWriteBlock = 0;
    ps->iReadBlock = 0;
    ps->iFrameCounter = 0;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMessage("Initialization of the flange module failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    TovixAlgCoreMessage("Initialization of the flange module successful.", TOVIX_MESSAGE_DEBUG);
    return ps;
}

T_FLOAT TovixAlgCoreCommonFlangeProcess(tTovixAlgCoreCommonFlange* ps, T_FLOAT** ppfFrame)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iFrameshift;
    // Any other type leaves the frame as it came, but the counter still advances, so the sweep
    // phase keeps following the elapsed frames.
    if (TovixAlgCoreFieldLoad(&ps->iFlangeType) != TOVIX_FLANGE_SINUSOIDAL)
    {
        ps->iFrameCounter++;
        return sProfile.Stop();
    }
    // The upper bound turns an infinite depth into a finite one; infinity times the zero fNorm
    // would give NaN.
    const float fDepth = clampFloat(TovixAlgCoreFieldLoad(&ps->fDepth), 0.0f, 3.0e38f);
    const float fHalf = clampFloat(TovixAlgCoreFieldLoad(&ps->fMaxDelayHalf), 0.0f, 0.5f * TOVIX_FLANGE_MAX_DELAY);
    const float fSweep = clampFloat(TovixAlgCoreFieldLoad(&ps->fSweep), 0.0f, 1.0f);
    const double dFrequency = TovixAlgCoreFieldLoad(&ps->fFlangeFrequency);
    // The two mixing weights sum to 1: depth 1 gives 0.5 and 0.5, depth 3 gives 0.25 and 0.75.
    const float fNorm = 1.0f / (1.0f + fDepth);
    const int iRing = ps->iBufferLength;
    const int P = ps->iReadBlock * N;

    // Must come before the sample loop: a delay shorter than a frame reads samples of this same
    // frame from the ring, and the loop overwrites ppfFrame.
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        TovixPalCopy1DFloat(ppfFrame[c], ps->ppfInSignal[c], N);
        TovixPalCopy1DFloat(ppfFrame[c], ps->ppf2DBuffer[c] + ps->iWriteBlock * N, N);
    }
    // Phase step per sample and the phase at the frame's first sample, both
    // reduced modulo 2 pi (the count itself is exact in double up to 2^53).
    const double dStep = kTwoPi * dFrequency / static_cast<double>(ps->fSampleRate);
    // At 10 Hz and 48000 Hz a sweep lasts 4800 samples, so with frameshift 64 frame 75 starts
    // exactly one turn on.
    const double dFirst = std::fmod(dStep * static_cast<double>(ps->iFrameCounter * static_cast<int64_t>(N)), kTwoPi);
    for (int i = 0; i < N; ++i)
    {
        const double dPhase = dFirst + dStep * static_cast<double>(i);
        // The delay in double: near 1280 samples a float would resolve only
        // 1.2e-4 of a sample.
        double d = (std::sin(dPhase) * fSweep + 1.0) * fHalf;
        const double dMax = TOVIX_FLANGE_MAX_DELAY;
        // A NaN fails the first comparison and ends as delay 0, so the conversions to int below
        // get a value in range.
        d = d >= 0.0 ? (d <= dMax ? d : dMax) : 0.0;
        const int iLo = static_cast<int>(d);
        // ceil rather than iLo + 1: at a delay of exactly 1280 both neighbours are the same
        // sample, and no read goes 1281 samples back, which the ring need not hold.
        const int iHi = static_cast<int>(std::ceil(d));
        const float fFrac = static_cast<float>(d - iLo);
        // With P = 0, i = 5 and a delay of 12.25 the positions are -7 and -8, wrapped in a ring of
        // 1344 to 1337 and 1336 and weighted 0.75 and 0.25. One addition is enough, as the ring is
        // longer than the largest delay.
        int iPosLo = P + i - iLo;
        int iPosHi = P + i - iHi;
        if (iPosLo < 0)
            iPosLo += iRing;
        if (iPosHi < 0)
            iPosHi += iRing;
        for (int c = 0; c < ps->iNumChannels; ++c)
        {
            const float* pfRing = ps->ppf2DBuffer[c];
            const float fDelayed = (1.0f - fFrac) * pfRing[iPosLo] + fFrac * pfRing[iPosHi];
            ppfFrame[c][i] = (pfRing[P + i] + fDepth * fDelayed) * fNorm;
        }
    }
    // With 21 blocks of 64, block 20 is followed by block 0. Both indices must stay equal, since
    // the loop above finds the current frame through iReadBlock.
    ps->iWriteBlock = (ps->iWriteBlock + 1) * N >= iRing ? 0 : ps->iWriteBlock + 1;
    ps->iReadBlock = (ps->iReadBlock + 1) * N >= iRing ? 0 : ps->iReadBlock + 1;
    ps->iFrameCounter++;
    return sProfile.Stop();
}

int TovixAlgCoreCommonFlangeReset(tTovixAlgCoreCommonFlange* ps)
{
    // The slot indices may stay where they are: once the whole ring is zero, it does not matter
    // which slot comes next.
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        TovixPalSet1DFloatToZero(ps->ppf2DBuffer[c], ps->iBufferLength);
        TovixPalSet1DFloatToZero(ps->ppfInSignal[c], ps->iFrameshift);
    }
    ps->iFrameCounter = 0;
    return 0;
}

int TovixAlgCoreCommonFlangeFree(tTovixAlgCoreCommonFlange* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
