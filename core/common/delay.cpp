#include "core/common/delay.h"

#include <cmath>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TOVIX_DELAY_X86 1
#endif

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_primitives.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonDelay tDelay;

// Delays in ms; the owner gives the default and SetParameters limits each to
// 0 .. iMaxDelay samples with its own message.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tDelay, bActive, "Active").byDefault(1),
    TOVIX_PARAM_ARRAY(tDelay, pfChannelSpecDelayInMs, "Delay%d", ps->iNumChannels)
        .min(0)
        .ownerChecks()
        .unit("ms")
        .written("Delay %2d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Delay settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tDelay, pfChannelSpecDelayInMs, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tDelay, piChannelSpecDelayInSamples, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tDelay, ppfRingBuffer, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       ps->iMaxDelay + ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tDelay, ppfMinValueOfEachFrame, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumFrameSlots),
    TOVIX_MODULE_ARRAY(tDelay, ppfMaxValueOfEachFrame, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumFrameSlots),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tDelay, "Delay", "Delay", TOVIX_MODULE_PROFILER_NONE, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

int clampDelay(int iDelay, int iMax)
{
    return iDelay < 0 ? 0 : (iDelay > iMax ? iMax : iDelay);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonDelayGetType()
{
    return &kType;
}

tTovixAlgCoreCommonDelay* TovixAlgCoreCommonDelayInit(tTovixAlgCoreMemManagement* psMemParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iMaxDelay)
{
    if (iFrameshift < 1 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Delay: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tDelay* ps = TovixAlgCoreModuleCreate<tDelay>(&kType, psMemParent, nullptr, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    if (iMaxDelay < 1)
        iMaxDelay = 1;
    ps->iMaxDelay = ((iMaxDelay + iFrameshift - 1) / iFrameshift) * iFrameshift;
    ps->iNumFrameSlots = ps->iMaxDelay / iFrameshift + 1;
    ps->iWriteFrameIndex = 0;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonDelayFree(ps);
        return nullptr;
    }
    return ps;
}

int TovixAlgCoreCommonDelaySetParameters(tTovixAlgCoreCommonDelay* ps, const tTovixAlgCoreConfig* psConfig,
                                         T_FLOAT fDefaultDelayInMs, const char* pcPrefix)
{
    if (pcPrefix == nullptr)
        pcPrefix = "";
    for (int c = 0; c < ps->iNumChannels; ++c)
        ps->pfChannelSpecDelayInMs[c] = fDefaultDelayInMs;
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix, psConfig, ps->iFrameshift, ps->fSampleRate);
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        const float fSamples = ps->pfChannelSpecDelayInMs[c] * ps->fSampleRate / 1000.0f;
        int iSamples = std::isfinite(fSamples) ? (fSamples > 2e9f ? 2000000000 : (fSamples < -2e9f ? -2000000000
                                                                                                  : int(fSamples)))
                                               : 0;
        if (iSamples < 0 || iSamples > ps->iMaxDelay)
        {
            const int iClamped = clampDelay(iSamples, ps->iMaxDelay);
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Delay of channel %d (%.3f ms) outside 0 .. %d samples. Limited to %d samples.", c,
                                 double(ps->pfChannelSpecDelayInMs[c]), int(ps->iMaxDelay), iClamped);
            iSamples = iClamped;
            ps->pfChannelSpecDelayInMs[c] = float(iSamples) * 1000.0f / ps->fSampleRate;
        }
        ps->piChannelSpecDelayInSamples[c] = iSamples;
    }
    return 0;
}

namespace
{

// Frames with a missing row go to the vector layer, which reports them.
bool rowsPresent(const float* pfSrc, const float* pfDst)
{
    return pfSrc != nullptr && pfDst != nullptr;
}

// A frame into its ring slot, or a delayed frame out, copied straight by the
// C library: frames are short, and the vector layer's copy adds its checks
// and failure counting per row.  The same in both sets of loops below.
inline void move(const float* pfSrc, float* pfDst, int n)
{
    if (!rowsPresent(pfSrc, pfDst))
    {
        TovixPalCopy1DFloat(pfSrc, pfDst, n);
        return;
    }
    std::memcpy(pfDst, pfSrc, sizeof(float) * size_t(n));
}

namespace baseline
{
inline void scale(const float* pfSrc, float* pfDst, int n, float g)
{
    if (!rowsPresent(pfSrc, pfDst))
    {
        TovixPalCopy1DFloat(pfSrc, pfDst, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        pfDst[i] = pfSrc[i] * g;
}
#include "core/common/delay_loops.h"
}  // namespace baseline

#if defined(TOVIX_DELAY_X86)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2
{
// Sixteen delayed samples per step, each one rounded product as anywhere
// else.
inline void scale(const float* pfSrc, float* pfDst, int n, float g)
{
    if (!rowsPresent(pfSrc, pfDst))
    {
        TovixPalCopy1DFloat(pfSrc, pfDst, n);
        return;
    }
    const __m256 vg = _mm256_set1_ps(g);
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        const __m256 a = _mm256_mul_ps(_mm256_loadu_ps(pfSrc + i), vg);
        const __m256 b = _mm256_mul_ps(_mm256_loadu_ps(pfSrc + i + 8), vg);
        _mm256_storeu_ps(pfDst + i, a);
        _mm256_storeu_ps(pfDst + i + 8, b);
    }
    for (; i < n; ++i)
        pfDst[i] = pfSrc[i] * g;
}
#include "core/common/delay_loops.h"
}  // namespace avx2
#pragma GCC pop_options
#endif

void delayFrames(tTovixAlgCoreCommonDelay* ps, T_FLOAT** ppfFrames, const T_FLOAT* pfGains)
{
#if defined(TOVIX_DELAY_X86)
    if (TovixPalGetIsa() >= TOVIX_PAL_ISA_AVX2)
    {
        avx2::delayFrames(ps, ppfFrames, pfGains);
        return;
    }
#endif
    baseline::delayFrames(ps, ppfFrames, pfGains);
}

}  // namespace

void TovixAlgCoreCommonDelayProcess(tTovixAlgCoreCommonDelay* ps, T_FLOAT** ppfFrames)
{
    delayFrames(ps, ppfFrames, nullptr);
}

void TovixAlgCoreCommonDelayProcessScaled(tTovixAlgCoreCommonDelay* ps, T_FLOAT** ppfFrames, const T_FLOAT* pfGains)
{
    delayFrames(ps, ppfFrames, pfGains);
}

int TovixAlgCoreCommonDelayReset(tTovixAlgCoreCommonDelay* ps)
{
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        TovixPalSet1DFloatToZero(ps->ppfRingBuffer[c], ps->iMaxDelay + ps->iFrameshift);
        TovixPalSet1DFloatToZero(ps->ppfMinValueOfEachFrame[c], ps->iNumFrameSlots);
        TovixPalSet1DFloatToZero(ps->ppfMaxValueOfEachFrame[c], ps->iNumFrameSlots);
    }
    ps->iWriteFrameIndex = 0;
    return 0;
}

void TovixAlgCoreCommonDelayEnableMinMax(tTovixAlgCoreCommonDelay* ps, T_BOOL bOn)
{
    ps->bMinMaxEnabled = bOn;
}

T_FLOAT TovixAlgCoreCommonDelayGetMaxValue(tTovixAlgCoreCommonDelay* ps, T_INT iChannel)
{
    if (!ps->bMinMaxEnabled)
    {
        TovixAlgCoreMessage("TovixAlgCoreCommonDelayGetMaxValue used but min/max value determination not enabled!",
                            TOVIX_MESSAGE_WARNING);
        return 0.0f;
    }
    if (iChannel < 0 || iChannel >= ps->iNumChannels)
        return 0.0f;
    float f = ps->ppfMaxValueOfEachFrame[iChannel][0];
    for (int i = 1; i < ps->iNumFrameSlots; ++i)
        f = ps->ppfMaxValueOfEachFrame[iChannel][i] > f ? ps->ppfMaxValueOfEachFrame[iChannel][i] : f;
    return f;
}

T_FLOAT TovixAlgCoreCommonDelayGetMinValue(tTovixAlgCoreCommonDelay* ps, T_INT iChannel)
{
    if (!ps->bMinMaxEnabled)
    {
        TovixAlgCoreMessage("TovixAlgCoreCommonDelayGetMinValue used but min/max value determination not enabled!",
                            TOVIX_MESSAGE_WARNING);
        return 0.0f;
    }
    if (iChannel < 0 || iChannel >= ps->iNumChannels)
        return 0.0f;
    float f = ps->ppfMinValueOfEachFrame[iChannel][0];
    for (int i = 1; i < ps->iNumFrameSlots; ++i)
        f = ps->ppfMinValueOfEachFrame[iChannel][i] < f ? ps->ppfMinValueOfEachFrame[iChannel][i] : f;
    return f;
}

int TovixAlgCoreCommonDelayFree(tTovixAlgCoreCommonDelay* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
