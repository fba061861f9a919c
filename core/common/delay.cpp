#include "core/common/delay.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"

namespace
{

int clampDelay(int iDelay, int iMax)
{
    return iDelay < 0 ? 0 : (iDelay > iMax ? iMax : iDelay);
}

void freeArrays(tTovixAlgCoreCommonDelay* ps)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int c = ps->iNumChannels > 0 ? ps->iNumChannels : 1;
    if (ps->pfChannelSpecDelayInMs != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->pfChannelSpecDelayInMs, c, sizeof(T_FLOAT), psMem);
    if (ps->piChannelSpecDelayInSamples != nullptr)
        TovixAlgCoreMemmanFree1D(&ps->piChannelSpecDelayInSamples, c, sizeof(T_INT), psMem);
    if (ps->ppfRingBuffer != nullptr)
        TovixAlgCoreMemmanFree2D(&ps->ppfRingBuffer, c, ps->iMaxDelay + ps->iFrameshift, sizeof(T_FLOAT), psMem);
    if (ps->ppfMinValueOfEachFrame != nullptr)
        TovixAlgCoreMemmanFree2D(&ps->ppfMinValueOfEachFrame, c, ps->iNumFrameSlots, sizeof(T_FLOAT), psMem);
    if (ps->ppfMaxValueOfEachFrame != nullptr)
        TovixAlgCoreMemmanFree2D(&ps->ppfMaxValueOfEachFrame, c, ps->iNumFrameSlots, sizeof(T_FLOAT), psMem);
}

}  // namespace

tTovixAlgCoreCommonDelay* TovixAlgCoreCommonDelayInit(tTovixAlgCoreMemManagement* psMemParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iMaxDelay)
{
    if (iFrameshift < 1 || iNumChannels < 0)
    {
        TovixAlgCoreMessage("Delay: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tTovixAlgCoreCommonDelay* ps = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    if (TovixAlgCoreModuleInit(&ps, &psMem, psMemParent, nullptr, nullptr,
                               static_cast<int>(sizeof(tTovixAlgCoreCommonDelay)), "Delay", "Delay", iFrameshift,
                               fSampleRate) != 0 ||
        ps == nullptr)
        return nullptr;
    ps->psMemManagement = psMem;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->iNumChannels = iNumChannels;
    if (iMaxDelay < 1)
        iMaxDelay = 1;
    ps->iMaxDelay = ((iMaxDelay + iFrameshift - 1) / iFrameshift) * iFrameshift;
    ps->iNumFrameSlots = ps->iMaxDelay / iFrameshift + 1;
    ps->iWriteFrameIndex = 0;
    const int c = iNumChannels > 0 ? iNumChannels : 1;
    if (TovixAlgCoreMemmanAlloc1D(&ps->pfChannelSpecDelayInMs, c, sizeof(T_FLOAT), "pfChannelSpecDelayInMs", psMem) !=
            0 ||
        TovixAlgCoreMemmanAlloc1D(&ps->piChannelSpecDelayInSamples, c, sizeof(T_INT), "piChannelSpecDelayInSamples",
                                  psMem) != 0 ||
        TovixAlgCoreMemmanAlloc2D(&ps->ppfRingBuffer, c, ps->iMaxDelay + iFrameshift, sizeof(T_FLOAT),
                                  "ppfRingBuffer", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc2D(&ps->ppfMinValueOfEachFrame, c, ps->iNumFrameSlots, sizeof(T_FLOAT),
                                  "ppfMinValueOfEachFrame", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc2D(&ps->ppfMaxValueOfEachFrame, c, ps->iNumFrameSlots, sizeof(T_FLOAT),
                                  "ppfMaxValueOfEachFrame", psMem) != 0)
    {
        TovixAlgCoreCommonDelayFree(ps);
        return nullptr;
    }
    ps->bActive = 1;
    return ps;
}

int TovixAlgCoreCommonDelaySetParameters(tTovixAlgCoreCommonDelay* ps, const tTovixAlgCoreConfig* psConfig,
                                         T_FLOAT fDefaultDelayInMs, const char* pcPrefix)
{
    if (pcPrefix == nullptr)
        pcPrefix = "";
    int iResult = 0;
    for (int c = 0; c < ps->iNumChannels; ++c)
        ps->pfChannelSpecDelayInMs[c] = fDefaultDelayInMs;
    if (psConfig != nullptr)
    {
        TovixAlgCoreConfigGetBool(pcPrefix, "Active", &ps->bActive, psConfig);
        for (int c = 0; c < ps->iNumChannels; ++c)
        {
            char pcKey[TOVIX_TEXT_SIZE];
            if (TovixAlgCoreFormatString(pcKey, sizeof(pcKey), "Delay%d", c) != 0)
                iResult = -1;
            TovixAlgCoreConfigGetFloat(pcPrefix, pcKey, &ps->pfChannelSpecDelayInMs[c], psConfig);
        }
    }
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
    return iResult;
}

void TovixAlgCoreCommonDelayProcess(tTovixAlgCoreCommonDelay* ps, T_FLOAT** ppfFrames)
{
    const int N = ps->iFrameshift;
    const int D = ps->iMaxDelay;
    const int k = ps->iWriteFrameIndex;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        TovixPalCopy1DFloat(ppfFrames[c], ps->ppfRingBuffer[c] + k * N, N);
        if (ps->bMinMaxEnabled)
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
    }
    const int iNew = (k * N < D) ? k + 1 : 0;
    ps->iWriteFrameIndex = iNew;
    const int iRing = D + N;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        // Clamped at the point of use too: the field may be written by a tab.
        const int d = clampDelay(ps->piChannelSpecDelayInSamples[c], D);
        int iStart = N * (iNew - 1) - d;
        if (iStart < 0)
            iStart += iRing;
        const float* pfRing = ps->ppfRingBuffer[c];
        if (iStart + N <= iRing)
        {
            TovixPalCopy1DFloat(pfRing + iStart, ppfFrames[c], N);
        }
        else
        {
            const int iFirst = iRing - iStart;
            TovixPalCopy1DFloat(pfRing + iStart, ppfFrames[c], iFirst);
            TovixPalCopy1DFloat(pfRing, ppfFrames[c] + iFirst, N - iFirst);
        }
    }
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
    if (ps == nullptr)
        return 0;
    freeArrays(ps);
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(tTovixAlgCoreCommonDelay)), psMem, nullptr);
}
