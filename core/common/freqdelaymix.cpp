/*
 * Mixes spectra from inputs to outputs, each path applying its own delay and gain. The type table
 * sizes the arrays, and Init builds an instance from it. The setters then store, per path, a
 * whole-frame count, one phase factor per bin and a gain. Process writes the new input frame into
 * a ring shared by all paths, reads each path's frame back from an earlier slot, and adds it,
 * rotated and scaled, to the output. The ring position advances once per Process call, so the
 * owner calls Process exactly once per frame.
 */
#include "core/common/freqdelaymix.h"

#include "core/common/freqdelay.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"

namespace
{

typedef tTovixAlgCoreCommonFreqdelaymix tMix;

// The sizes are expressions over the instance, so the counts they name must be set before the
// arrays are allocated. Ring length and bin count need no lower limit here, since Init refuses a
// ring below 1 and N/2 + 1 is at least 1.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMix, ppiDelayInFrames, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY(tMix, pppcPhaseFactors, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tMix, ppfGainFactors, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY(tMix, ppcSignalBuffer, ps->iMaxDelayInFrames, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       ps->iNumBins),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMix, "Freqdelaymix", "Frequency-domain delay and mixer", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

const T_INT kMaxRingFrames = 1 << 24;

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFreqdelaymixGetType()
{
    return &kType;
}

tTovixAlgCoreCommonFreqdelaymix* TovixAlgCoreCommonFreqdelaymixInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                    T_INT iFftSize, T_INT iNumInputs,
                                                                    T_INT iNumOutputs, T_FLOAT fMaxDelayInMs)
{
    // The ring length is worked out before the arguments are checked; a failure comes back as -1
    // and is caught by the iRing < 1 test below.
    const T_INT iRing = TovixAlgCoreCommonFreqdelayRingLength(fMaxDelayInMs, fSampleRate, iFrameshift, kMaxRingFrames);
    // Written as !(x > 0) so that a NaN sample rate is refused too. Zero inputs or outputs are
    // accepted, and the loops then do nothing.
    if (iFrameshift < 1 || iFftSize < 1 || !(fSampleRate > 0.0f) || iNumInputs < 0 || iNumOutputs < 0 || iRing < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Frequency-domain delay and mixer: invalid frameshift %d, FFT size %d, sample rate %g, "
                             "%d inputs, %d outputs or maximum delay %g ms.",
                             int(iFrameshift), int(iFftSize), double(fSampleRate), int(iNumInputs), int(iNumOutputs),
                             double(fMaxDelayInMs));
        return nullptr;
    }
    tMix* ps = TovixAlgCoreModuleCreate<tMix>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    // Bins 0 to N/2 of a real signal's spectrum: N = 256 gives 129.
    ps->iNumBins = iFftSize / 2 + 1;
    ps->iNumInputs = iNumInputs;
    ps->iNumOutputs = iNumOutputs;
    ps->iMaxDelayInFrames = iRing;
    ps->iBufferIndex = 0;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // The instance exists at this point, so it has to be released before null is returned.
        TovixAlgCoreCommonFreqdelaymixFree(ps);
        return nullptr;
    }
    return ps;
}

int TovixAlgCoreCommonFreqdelaymixSetDelay(tTovixAlgCoreCommonFreqdelaymix* ps, T_INT iInput, T_INT iOutput,
                                           T_FLOAT fDelayInMs)
{
    T_INT iFrames = 0;
    double dRemainder = 0.0;
    // The split works on locals, so a refused delay leaves the path as it was. Example: 9 ms at
    // 16000 Hz with R = 64 is 144 samples, giving trunc(2.25 + 0.5) = 2 frames and a remainder of
    // 16.
    if (!TovixAlgCoreCommonFreqdelaySplit(fDelayInMs, ps->fSampleRate, ps->iFrameshift, ps->iMaxDelayInFrames,
                                          &iFrames, &dRemainder))
        return TOVIX_FREQDELAYMIX_ERR_DELAY;
    if (iInput < 0 || iInput >= ps->iNumInputs || iOutput < 0 || iOutput >= ps->iNumOutputs)
        return TOVIX_FREQDELAYMIX_ERR_PATH;
    ps->ppiDelayInFrames[iInput][iOutput] = iFrames;
    tTovixAlgCoreComplex* pcPhase = ps->pppcPhaseFactors[iInput][iOutput];
    // Computed here once per change, so that Process needs just one complex product per bin. With
    // a remainder of 16 and N = 256, bin 4 gets exp(-j pi/2) = -j.
    for (int k = 0; k < ps->iNumBins; ++k)
        pcPhase[k] = TovixAlgCoreCommonFreqdelayPhaseFactor(dRemainder, k, ps->iFftSize);
    return 0;
}

int TovixAlgCoreCommonFreqdelaymixSetGain(tTovixAlgCoreCommonFreqdelaymix* ps, T_INT iInput, T_INT iOutput,
                                          T_FLOAT fGain)
{
    if (iInput < 0 || iInput >= ps->iNumInputs || iOutput < 0 || iOutput >= ps->iNumOutputs)
        return TOVIX_FREQDELAYMIX_ERR_PATH;
    // The gain alone does not make a path sound: its phase factors are 0 until SetDelay fills
    // them, so call that as well, even for 0 ms.
    ps->ppfGainFactors[iInput][iOutput] = fGain;
    return 0;
}

void TovixAlgCoreCommonFreqdelaymixProcess(tTovixAlgCoreCommonFreqdelaymix* ps, tTovixAlgCoreComplex** ppcIn,
                                           tTovixAlgCoreComplex** ppcOut,
                                           const tTovixAlgCoreCommonSubset* psOutputs,
                                           const tTovixAlgCoreCommonSubset* psBins)
{
    tTovixAlgCoreProfiler* psProfiler = ps->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    const int M = ps->iMaxDelayInFrames;
    const int K = ps->iNumBins;
    const int iNow = ps->iBufferIndex;
    // Storing the inputs first lets a path with 0 frames of delay read the current frame. Every
    // input is stored, even if its gains are 0, so a path opened later finds its past frames in
    // the ring.
    for (int i = 0; i < ps->iNumInputs; ++i)
        TovixPalCopy1DComplex(ppcIn[i], ps->ppcSignalBuffer[iNow][i], K);
    const int iOutputs = psOutputs != nullptr ? psOutputs->iCount : ps->iNumOutputs;
    for (int i = 0; i < ps->iNumInputs; ++i)
    {
        for (int j = 0; j < iOutputs; ++j)
        {
            const int o = psOutputs != nullptr ? psOutputs->piChosenOnes[j] : j;
            // An index listed twice in a subset is added twice.
            if (o < 0 || o >= ps->iNumOutputs)
                continue;
            const T_FLOAT g = ps->ppfGainFactors[i][o];
            if (g == 0.0f)
                continue;  // a silent path adds nothing
            // SetDelay keeps the frame count below M, so a single addition of M is enough to wrap.
            // With M = 4, slot 1 current and a delay of 3, 1 - 3 = -2 becomes slot 2, which was
            // written three frames ago.
            int iSlot = iNow - ps->ppiDelayInFrames[i][o];
            if (iSlot < 0)
                iSlot += M;
            const tTovixAlgCoreComplex* pcX = ps->ppcSignalBuffer[iSlot][i];
            const tTovixAlgCoreComplex* pcPhase = ps->pppcPhaseFactors[i][o];
            tTovixAlgCoreComplex* pcY = ppcOut[o];
            if (psBins == nullptr)
            {
                // The whole-spectrum case goes to the platform routine; the loop below does the
                // same sum for listed bins.
                TovixPalMultAccScaled1DComplexWith1DComplex(pcX, pcPhase, g, pcY, K);
                continue;
            }
            for (int n = 0; n < psBins->iCount; ++n)
            {
                const int k = psBins->piChosenOnes[n];
                if (k < 0 || k >= K)
                    continue;
                const tTovixAlgCoreComplex x = pcX[k], p = pcPhase[k];
                pcY[k].re += g * (x.re * p.re - x.im * p.im);
                pcY[k].im += g * (x.im * p.re + x.re * p.im);
            }
        }
    }
    // Moves on after all paths have read, making the next slot, which holds the oldest frame, the
    // one to overwrite. With M = 1 the index stays 0.
    ps->iBufferIndex = iNow + 1 < M ? iNow + 1 : 0;
}

int TovixAlgCoreCommonFreqdelaymixReset(tTovixAlgCoreCommonFreqdelaymix* ps)
{
    // Delays, phase factors and gains are kept. The ring position is kept as well, which makes no
    // difference once all slots hold zeros.
    for (int m = 0; m < ps->iMaxDelayInFrames; ++m)
        for (int i = 0; i < ps->iNumInputs; ++i)
            TovixPalSet1DComplexToZero(ps->ppcSignalBuffer[m][i], ps->iNumBins);
    return 0;
}

int TovixAlgCoreCommonFreqdelaymixFree(tTovixAlgCoreCommonFreqdelaymix* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
