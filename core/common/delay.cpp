#include "core/common/delay.h"

#include <cmath>
#include <cstring>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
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
// C library: frames are short, and the vector layer's copy adds its checks
// and failure counting per row.  A missing row goes to the vector layer,
// which reports it.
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

// pfGains null: the delay line alone; else the frame leaves scaled by the
// channel's gain, each gain read once per channel and frame.
void delayFrames(tTovixAlgCoreCommonDelay* ps, T_FLOAT** ppfFrames, const T_FLOAT* pfGains)
{
    const int N = ps->iFrameshift;
    const int D = ps->iMaxDelay;
    const int k = ps->iWriteFrameIndex;
    const T_BOOL bMinMax = TovixAlgCoreFieldLoad(&ps->bMinMaxEnabled);
    const int iNew = (k * N < D) ? k + 1 : 0;
    ps->iWriteFrameIndex = iNew;
    const int iRing = D + N;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        move(ppfFrames[c], ps->ppfRingBuffer[c] + k * N, N);
        if (bMinMax)
        {
            float fMin = 0.0f, fMax = 0.0f;
            for (int n = 0; n < N; ++n)
            {
                fMin = ppfFrames[c][n] < fMin ? ppfFrames[c][n] : fMin;
                fMax = ppfFrames[c][n] > fMax ? ppfFrames[c][n] : fMax;
            }
            ps->ppfMinValueOfEachFrame[c][k] = fMin;
            ps->ppfMaxValueOfEachFrame[c][k] = fMax;
        }
        // Clamped at the point of use too: the field may be written by a tab.
        const int d = clampDelay(TovixAlgCoreFieldLoad(&ps->piChannelSpecDelayInSamples[c]), D);
        int iStart = N * (iNew - 1) - d;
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
            readOut(pfRing + iStart, ppfFrames[c], N, pfGain);
        }
        else
        {
            const int iFirst = iRing - iStart;
            readOut(pfRing + iStart, ppfFrames[c], iFirst, pfGain);
            readOut(pfRing, ppfFrames[c] + iFirst, N - iFirst, pfGain);
        }
    }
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
