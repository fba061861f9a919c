// The delay line's frame loop, included by delay.cpp once for the x86-64
// baseline and once under the AVX2 target (no FMA), each time after its
// move(source, destination, n) and scale(source, destination, n, gain) for
// distinct rows, so that the row moves inline into the loop.  No include
// guard on purpose.

// Reads n delayed samples from the ring into the frame: copied, or each
// multiplied by the channel's gain (the product a gain stage after the
// delay line would make of the copy).
inline void readOut(const float* pfRing, float* pfFrame, int n, const T_FLOAT* pfGain)
{
    if (pfGain == nullptr)
        move(pfRing, pfFrame, n);
    else
        scale(pfRing, pfFrame, n, *pfGain);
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

