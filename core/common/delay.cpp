#include "core/common/delay.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TOVIX_DELAY_X86 1
#endif

#include <cmath>
#include <cstring>

#include "core/pal/pal_arith.h"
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

// A frame into its ring slot, or a delayed frame out, copied straight by the
// C library.  A missing row goes to the vector layer, which reports it.
inline void move(const float* pfSrc, float* pfDst, int n)
{
    if (pfSrc == nullptr || pfDst == nullptr)
    {
        TovixPalCopy1DFloat(pfSrc, pfDst, n);
        return;
    }
    std::memcpy(pfDst, pfSrc, sizeof(float) * size_t(n));
}

// Reads n delayed samples from the ring into the frame: copied, or each
// multiplied by the channel's gain (the product a gain stage after the
// delay line would make of the copy).
inline void readOut(const float* pfRing, float* pfFrame, int n, const T_FLOAT* pfGain)
{
    if (pfGain == nullptr)
        move(pfRing, pfFrame, n);
    else
        TovixPalMult1DFloatWithScalarToDest(pfRing, pfFrame, *pfGain, n);
}

// Advances the write position: the slot of this frame (samples from the
// ring's start); the next frame takes the following one.
inline int takeSlot(tTovixAlgCoreCommonDelay* ps)
{
    const int k = ps->iWriteFrameIndex;
    const int iSlot = k * ps->iFrameshift;
    ps->iWriteFrameIndex = iSlot < ps->iMaxDelay ? k + 1 : 0;
    return iSlot;
}

// Channels c and on of a frame whose slot starts at iSlot, with every case
// the line knows: missing rows (reported by the vector layer) and the
// per-frame minimum and maximum.  pfGains null: the delay line alone.  Out
// of line: the frame loops below hand channels over to it only in those
// cases.
__attribute__((noinline)) void delayChannelsChecked(tTovixAlgCoreCommonDelay* ps, T_FLOAT* const* ppfFrames,
                                                    const T_FLOAT* pfGains, int iSlot, int c)
{
    const int N = ps->iFrameshift;
    const int D = ps->iMaxDelay;
    const int iRing = D + N;
    const int k = iSlot / N;
    const bool bMinMax = TovixAlgCoreFieldLoad(&ps->bMinMaxEnabled) != 0;
    for (; c < ps->iNumChannels; ++c)
    {
        T_FLOAT* pf = ppfFrames[c];
        move(pf, ps->ppfRingBuffer[c] + iSlot, N);
        if (bMinMax && pf != nullptr)
        {
            float fMin = 0.0f, fMax = 0.0f;
            for (int n = 0; n < N; ++n)
            {
                fMin = pf[n] < fMin ? pf[n] : fMin;
                fMax = pf[n] > fMax ? pf[n] : fMax;
            }
            ps->ppfMinValueOfEachFrame[c][k] = fMin;
            ps->ppfMaxValueOfEachFrame[c][k] = fMax;
        }
        // Clamped at the point of use too: the field may be written by a tab.
        const int d = clampDelay(TovixAlgCoreFieldLoad(&ps->piChannelSpecDelayInSamples[c]), D);
        int iStart = iSlot - d;
        if (iStart < 0)
            iStart += iRing;
        const float* pfRing = ps->ppfRingBuffer[c];
        T_FLOAT fGain = 0.0f;
        const T_FLOAT* pfGain = nullptr;
        if (pfGains != nullptr)
        {
            fGain = TovixAlgCoreFieldLoad(&pfGains[c]);
            pfGain = &fGain;
        }
        if (iStart + N <= iRing)
        {
            readOut(pfRing + iStart, pf, N, pfGain);
        }
        else
        {
            const int iFirst = iRing - iStart;
            readOut(pfRing + iStart, pf, iFirst, pfGain);
            readOut(pfRing, pf + iFirst, N - iFirst, pfGain);
        }
    }
}

// One frame through the line: per channel the frame into its slot and the
// delayed frame out, scaled by the channel's gain when kScaled (g * x,
// rounded once, as the vector layer's scaling does).  The common case runs
// here; a missing row or the minimum and maximum hand the rest of the frame
// to delayChannelsChecked.
//
// The frame goes into its slot first; the delayed frame, which starts d
// samples before the slot, then comes out in at most two straight runs: from
// its start (wrapped round the ring's end when d reaches back past the
// ring's start) and, when it wraps, the rest from the ring's start.  A delay
// below the frame length reads samples of the slot just written.
template <bool kScaled>
__attribute__((noinline)) void delayFramePlain(tTovixAlgCoreCommonDelay* ps, T_FLOAT* const* ppfFrames,
                                               const T_FLOAT* pfGains)
{
    const int iSlot = takeSlot(ps);
    if (TovixAlgCoreFieldLoad(&ps->bMinMaxEnabled))
        return delayChannelsChecked(ps, ppfFrames, kScaled ? pfGains : nullptr, iSlot, 0);
    const int N = ps->iFrameshift;
    const int D = ps->iMaxDelay;
    const int iRing = D + N;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        T_FLOAT* pf = ppfFrames[c];
        T_FLOAT* pfRing = ps->ppfRingBuffer[c];
        if (pf == nullptr || pfRing == nullptr)
            return delayChannelsChecked(ps, ppfFrames, kScaled ? pfGains : nullptr, iSlot, c);
        const T_FLOAT g = kScaled ? TovixAlgCoreFieldLoad(&pfGains[c]) : 1.0f;
        const int iStart = iSlot - clampDelay(TovixAlgCoreFieldLoad(&ps->piChannelSpecDelayInSamples[c]), D);
        const int iFirst = iStart >= 0 || -iStart >= N ? N : -iStart;
        const T_FLOAT* pfFrom = pfRing + (iStart >= 0 ? iStart : iStart + iRing);
        for (int i = 0; i < N; ++i)
            pfRing[iSlot + i] = pf[i];
        for (int i = 0; i < iFirst; ++i)
            pf[i] = kScaled ? g * pfFrom[i] : pfFrom[i];
        for (int i = iFirst; i < N; ++i)
            pf[i] = kScaled ? g * pfRing[i - iFirst] : pfRing[i - iFirst];
    }
}

#if defined(TOVIX_DELAY_X86)
#define TOVIX_DELAY_AVX2 __attribute__((target("avx2")))

// Lanes below n set (n from 1 to 7).
TOVIX_DELAY_AVX2 inline __m256i headMask(int n)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

template <bool kScaled>
TOVIX_DELAY_AVX2 inline __m256 out(__m256 vg, __m256 x)
{
    return kScaled ? _mm256_mul_ps(vg, x) : x;
}

// n samples from pfSrc to pfDst, scaled when kScaled: iWhole of them (a
// multiple of eight, at most n) in whole registers, the last 1 .. 7
// through a masked load and store.
template <bool kScaled, bool kPairs = false>
TOVIX_DELAY_AVX2 inline void runAvx2(const T_FLOAT* pfSrc, T_FLOAT* pfDst, __m256 vg, int iWhole, int n)
{
    int i = 0;
    // Two registers a step, each stored before the next load: both loads
    // first measured slower with eight channels.
    for (; i + 16 <= iWhole; i += 16)
    {
        _mm256_storeu_ps(pfDst + i, out<kScaled>(vg, _mm256_loadu_ps(pfSrc + i)));
        _mm256_storeu_ps(pfDst + i + 8, out<kScaled>(vg, _mm256_loadu_ps(pfSrc + i + 8)));
    }
    if (kPairs)
        return;
    if (i < iWhole)
        _mm256_storeu_ps(pfDst + i, out<kScaled>(vg, _mm256_loadu_ps(pfSrc + i)));
    if (iWhole < n)
    {
        const __m256i m = headMask(n - iWhole);
        _mm256_maskstore_ps(pfDst + iWhole, m, out<kScaled>(vg, _mm256_maskload_ps(pfSrc + iWhole, m)));
    }
}

template <bool kScaled>
TOVIX_DELAY_AVX2 inline void runAvx2(const T_FLOAT* pfSrc, T_FLOAT* pfDst, __m256 vg, int n)
{
    runAvx2<kScaled>(pfSrc, pfDst, vg, n & ~7, n);
}

// The same frame on AVX2, eight samples per register.  kPairs: frames of a
// multiple of sixteen samples, without a rest.
template <bool kScaled, bool kPairs>
TOVIX_DELAY_AVX2 void delayFrameAvx2(tTovixAlgCoreCommonDelay* ps, T_FLOAT* const* ppfFrames,
                                     const T_FLOAT* pfGains)
{
    const int iSlot = takeSlot(ps);
    if (TovixAlgCoreFieldLoad(&ps->bMinMaxEnabled))
        return delayChannelsChecked(ps, ppfFrames, kScaled ? pfGains : nullptr, iSlot, 0);
    const int N = ps->iFrameshift;
    const int iWhole = N & ~7;
    const int D = ps->iMaxDelay;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        T_FLOAT* pf = ppfFrames[c];
        T_FLOAT* pfRing = ps->ppfRingBuffer[c];
        if (pf == nullptr || pfRing == nullptr)
            return delayChannelsChecked(ps, ppfFrames, kScaled ? pfGains : nullptr, iSlot, c);
        const __m256 vg = kScaled ? _mm256_set1_ps(TovixAlgCoreFieldLoad(&pfGains[c])) : __m256();
        const int iStart = iSlot - clampDelay(TovixAlgCoreFieldLoad(&ps->piChannelSpecDelayInSamples[c]), D);
        runAvx2<false, kPairs>(pf, pfRing + iSlot, vg, iWhole, N);
        if (iStart >= 0)
        {
            runAvx2<kScaled, kPairs>(pfRing + iStart, pf, vg, iWhole, N);
        }
        else
        {
            // Wrapped round the ring's end (iStart + D + N in the ring).
            const int iFirst = -iStart < N ? -iStart : N;
            runAvx2<kScaled>(pfRing + iStart + D + N, pf, vg, iFirst);
            if (iFirst < N)
                runAvx2<kScaled>(pfRing, pf + iFirst, vg, N - iFirst);
        }
    }
}
#endif

// Both kernels out of line, so that choosing one is a load and a jump.
template <bool kScaled>
inline void delayFrame(tTovixAlgCoreCommonDelay* ps, T_FLOAT* const* ppfFrames, const T_FLOAT* pfGains)
{
#if defined(TOVIX_DELAY_X86)
    if (tovixpal::avx2InForce())
        return (ps->iFrameshift & 15) == 0 ? delayFrameAvx2<kScaled, true>(ps, ppfFrames, pfGains)
                                           : delayFrameAvx2<kScaled, false>(ps, ppfFrames, pfGains);
#endif
    delayFramePlain<kScaled>(ps, ppfFrames, pfGains);
}

}  // namespace

void TovixAlgCoreCommonDelayProcess(tTovixAlgCoreCommonDelay* ps, T_FLOAT** ppfFrames)
{
    delayFrame<false>(ps, ppfFrames, nullptr);
}

void TovixAlgCoreCommonDelayProcessScaled(tTovixAlgCoreCommonDelay* ps, T_FLOAT** ppfFrames, const T_FLOAT* pfGains)
{
    delayFrame<true>(ps, ppfFrames, pfGains);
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
