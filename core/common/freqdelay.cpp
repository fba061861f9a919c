/*
 * Delays subband spectra by splitting each delay, set in milliseconds per channel and subband,
 * into whole frames and a remainder in samples. The whole frames become a look-back into a ring of
 * past spectra, the remainder a phase factor on the bin. SetDelay makes the split and stores both
 * parts; Process first puts the new frame into the ring, then multiplies the stored value each bin
 * looks back to by its factor and steps the ring index. Init derives the ring length from the
 * maximum delay, and that length bounds what SetDelay accepts.
 */
#include "core/common/freqdelay.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{
// First index from e on (below K) whose frames differ from iFrames: four
// bins per comparison where SSE2 is there (every x86-64 processor).
int runEnd(const T_INT* piFrames, int e, int K, T_INT iFrames)
{
#if defined(__SSE2__)
    // Relies on T_INT being 32 bits wide, four to a register.
    const __m128i v = _mm_set1_epi32(iFrames);
    for (; e + 4 <= K; e += 4)
    {
        // The load is unaligned because e starts right after the run's first bin. The mask has
        // four bits per element, so 0xFFFF means that all four are equal.
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piFrames + e));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(x, v)) != 0xFFFF)
            break;
    }
#endif
    // Finds the exact end inside the group that failed, and handles the last bins when fewer than
    // four remain.
    while (e < K && piFrames[e] == iFrames)
        ++e;
    return e;
}

typedef tTovixAlgCoreCommonFreqdelay tFreqdelay;

// The ring's first dimension is the frame slot, so one slot holds the spectra of every channel for
// one frame.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFreqdelay, pbChannelActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tFreqdelay, ppfDelayInMs, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tFreqdelay, ppiDelayInFrames, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tFreqdelay, ppcPhaseFactors, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
    TOVIX_MODULE_ARRAY(tFreqdelay, pppcSignalBuffer, ps->iMaxDelayInFrames, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       TovixAlgCoreAtLeastOne(ps->iNumSubbands)),
};
// No parameter tables: the delays come in through SetDelay.
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFreqdelay, "Freqdelay", "Frequency-domain delay", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// 2 pi as the phase factors use it.
const double kTwoPi = 6.283185307179586;

// Ring slots beyond this are refused: the ring of one channel and subband
// alone would pass the memory manager's block limit.
const T_INT kMaxRingFrames = 1 << 24;

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonFreqdelayGetType()
{
    return &kType;
}

// Rounds the maximum delay to the nearest whole frame and adds a slot for the current one: 100 ms
// at 16000 Hz with frameshift 256 is 6.25 frames, so 7 slots. A maximum of 0 gives one slot; -1
// reports unusable arguments.
T_INT TovixAlgCoreCommonFreqdelayRingLength(T_FLOAT fMaxDelayInMs, T_FLOAT fSampleRate, T_INT iFrameshift,
                                            T_INT iMaxFrames)
{
    if (!(fMaxDelayInMs >= 0.0f) || !std::isfinite(fMaxDelayInMs) || !(fSampleRate > 0.0f) || iFrameshift < 1)
        return -1;
    const double dFrames = std::trunc(double(fMaxDelayInMs) / 1000.0 * fSampleRate / iFrameshift + 0.5) + 1.0;
    // Compared in double before the cast, because a huge delay would not fit the integer type.
    if (!(dFrames <= double(iMaxFrames)))
        return -1;
    return static_cast<T_INT>(dFrames);
}

// Rounding to the nearest frame keeps the remainder within half a frameshift either way. At 16000
// Hz and frameshift 256, 20 ms is 320 samples, split into 1 frame and 64 samples; 25 ms is 400
// samples, split into 2 frames and -112 samples. On false the outputs are not written.
bool TovixAlgCoreCommonFreqdelaySplit(T_FLOAT fDelayInMs, T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iRingLength,
                                      T_INT* piFrames, double* pdRemainder)
{
    if (!(fDelayInMs >= 0.0f) || !std::isfinite(fDelayInMs))
        return false;
    const double d = double(fDelayInMs) * fSampleRate / 1000.0;
    const double c = std::trunc(d / iFrameshift + 0.5);
    // A ring of 7 slots reaches back at most 6 frames. The test is on the rounded count, so a
    // delay slightly above the configured maximum can still pass.
    if (!(c < double(iRingLength)))
        return false;
    *piFrames = static_cast<T_INT>(c);
    *pdRemainder = d - double(iFrameshift) * c;
    return true;
}

// exp(-j 2 pi k r / N) for remainder r, bin k and FFT size N: 64 samples at bin 2 of a 512-point
// FFT is a quarter turn, about 0 - j. A negative remainder turns the other way, making up for a
// frame count that was rounded up.
tTovixAlgCoreComplex TovixAlgCoreCommonFreqdelayPhaseFactor(double dRemainder, T_INT iBin, T_INT iFftSize)
{
    const double dPhase = kTwoPi * iBin * dRemainder / iFftSize;
    return tTovixAlgCoreComplex{static_cast<T_FLOAT>(std::cos(dPhase)), static_cast<T_FLOAT>(-std::sin(dPhase))};
}

tTovixAlgCoreCommonFreqdelay* TovixAlgCoreCommonFreqdelayInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              T_INT iFrameshift, T_INT iNumSubbands,
                                                              T_FLOAT fSampleRate, T_INT iFftSize,
                                                              T_INT iNumChannels, T_FLOAT fMaxDelayInMs)
{
    // May run before the checks below, as it tests sample rate and frameshift itself and returns
    // -1 for bad ones.
    const T_INT iRing = TovixAlgCoreCommonFreqdelayRingLength(fMaxDelayInMs, fSampleRate, iFrameshift, kMaxRingFrames);
    if (iFrameshift < 1 || iFftSize < 1 || !(fSampleRate > 0.0f) || iNumSubbands < 0 || iNumChannels < 0 ||
        iRing < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Frequency-domain delay: invalid frameshift %d, FFT size %d, sample rate %g, %d channels, "
                             "%d subbands or maximum delay %g ms.",
                             int(iFrameshift), int(iFftSize), double(fSampleRate), int(iNumChannels),
                             int(iNumSubbands), double(fMaxDelayInMs));
        return nullptr;
    }
    tFreqdelay* ps = TovixAlgCoreModuleCreate<tFreqdelay>(&kType, psMemParent, psProfilerParent, iFrameshift,
                                                          fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    ps->iMaxDelayInFrames = iRing;
    ps->iBufferIndex = 0;
    // kArrays takes its sizes from the fields set above, so they have to be in place before this
    // call.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonFreqdelayFree(ps);
        return nullptr;
    }
    for (int c = 0; c < iNumChannels; ++c)
    {
        ps->pbChannelActive[c] = 1;
        // A factor of 1 passes a stored bin unchanged, so a bin without a set delay gets no phase
        // shift.
        TovixPalSet1DComplexToFloat(ps->ppcPhaseFactors[c], 1.0f, iNumSubbands);
    }
    return ps;
}

int TovixAlgCoreCommonFreqdelaySetDelay(tTovixAlgCoreCommonFreqdelay* ps, T_INT iChannel, T_INT iSubband,
                                        T_FLOAT fDelayInMs)
{
    T_INT iFrames = 0;
    double dRemainder = 0.0;
    // The delay is tested first, so a call with both a bad delay and a bad index reports the
    // delay. Nothing is stored until all three tests have passed.
    if (!TovixAlgCoreCommonFreqdelaySplit(fDelayInMs, ps->fSampleRate, ps->iFrameshift, ps->iMaxDelayInFrames,
                                          &iFrames, &dRemainder))
        return TOVIX_FREQDELAY_ERR_DELAY;
    if (iChannel < 0 || iChannel >= ps->iNumChannels)
        return TOVIX_FREQDELAY_ERR_CHANNEL;
    if (iSubband < 0 || iSubband >= ps->iNumSubbands)
        return TOVIX_FREQDELAY_ERR_SUBBAND;
    // Frame count and phase factor come from the same split and are only right together; a change
    // of one needs the other.
    ps->ppiDelayInFrames[iChannel][iSubband] = iFrames;
    ps->ppcPhaseFactors[iChannel][iSubband] = TovixAlgCoreCommonFreqdelayPhaseFactor(dRemainder, iSubband,
                                                                                     ps->iFftSize);
    // Keeps the delay as requested; Process works from the two derived values alone.
    ps->ppfDelayInMs[iChannel][iSubband] = fDelayInMs;
    return 0;
}

void TovixAlgCoreCommonFreqdelayProcess(tTovixAlgCoreCommonFreqdelay* ps, tTovixAlgCoreComplex** ppcIn,
                                        tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfiler* psProfiler = ps->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    const int M = ps->iMaxDelayInFrames;
    const int K = ps->iNumSubbands;
    const int iNow = ps->iBufferIndex;
    // The input is stored first, so the output may overwrite it.
    tTovixAlgCoreComplex** ppcNow = ps->pppcSignalBuffer[iNow];
    // Every channel is stored before any output is written, so an output row may even share memory
    // with another channel's input.
    for (int c = 0; c < ps->iNumChannels; ++c)
        TovixPalCopy1DComplex(ppcIn[c], ppcNow[c], K);
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        tTovixAlgCoreComplex* pcOut = ppcOut[c];
        // A switched-off channel passes its input undelayed. Its frames still went into the ring
        // above, so the delayed signal is there as soon as it is switched on again.
        if (!TovixAlgCoreFieldLoad(&ps->pbChannelActive[c]))
        {
            TovixPalCopy1DComplex(ppcNow[c], pcOut, K);
            continue;
        }
        const T_INT* piFrames = ps->ppiDelayInFrames[c];
        const tTovixAlgCoreComplex* pcPhase = ps->ppcPhaseFactors[c];
        // Neighbouring bins mostly share their whole frames: each run of
        // equal frames is one product of a stored row with the phase
        // factors, by the vector layer (products rounded before their sum,
        // re = xr pr - xi pi, im = xi pr + xr pi); runs shorter than a
        // vector register's four bins are multiplied here, alike.
        enum { kShortRun = 4 };
        for (int k = 0; k < K;)
        {
            const T_INT iFrames = piFrames[k];
            // Frame counts 1 1 1 1 1 2 2 form a run of five bins, done by the vector call, and a
            // run of two, done by the loop below.
            const int e = runEnd(piFrames, k + 1, K, iFrames);
            // With 7 slots, current slot 2 and 5 frames of delay, -3 wraps to 4. A count of 0
            // reads the row stored just now. SetDelay keeps the count below M, so one addition is
            // enough.
            int iSlot = iNow - iFrames;
            if (iSlot < 0)
                iSlot += M;
            const tTovixAlgCoreComplex* pcRow = ps->pppcSignalBuffer[iSlot][c];
            if (e - k >= kShortRun)
            {
                TovixPalMult1DComplexWith1DComplexToDest(pcRow + k, pcPhase + k, pcOut + k, e - k);
                k = e;
                continue;
            }
            for (; k < e; ++k)
            {
                const tTovixAlgCoreComplex x = pcRow[k];
                const tTovixAlgCoreComplex p = pcPhase[k];
                pcOut[k].re = x.re * p.re - x.im * p.im;
                pcOut[k].im = x.im * p.re + x.re * p.im;
            }
        }
    }
    // The next call overwrites the oldest slot. With a single slot the index stays at 0.
    ps->iBufferIndex = iNow + 1 < M ? iNow + 1 : 0;
}

int TovixAlgCoreCommonFreqdelayReset(tTovixAlgCoreCommonFreqdelay* ps)
{
    // Clears only the stored spectra; delays, phase factors and channel switches stay. The ring
    // index can stay too, as all slots are now alike.
    for (int m = 0; m < ps->iMaxDelayInFrames; ++m)
        for (int c = 0; c < ps->iNumChannels; ++c)
            TovixPalSet1DComplexToZero(ps->pppcSignalBuffer[m][c], ps->iNumSubbands);
    return 0;
}

int TovixAlgCoreCommonFreqdelayFree(tTovixAlgCoreCommonFreqdelay* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
