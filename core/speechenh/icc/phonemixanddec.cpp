/*
 * Mixes the phone inputs into one spectrum per loudspeaker and shifts each of these by a few
 * hertz, by a different amount per output and band. Init turns the offsets into two tables, a
 * whole-bin move and a rotation per frame; processing mixes into an internal buffer, then moves
 * and rotates the bins into the output. The running rotations and uFrameCounter must advance
 * together, because the resynchronisation at the end of each frame recomputes a rotation from the
 * counter alone.
 */
#include "core/speechenh/icc/phonemixanddec.h"

#include <cmath>

#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec tMad;

// The dimensions are expressions on ps, so the channel and subband counts must be set in the
// instance before these arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMad, ppfMixMatrix, ps->iNumIn, ps->iNumOut),
    TOVIX_MODULE_ARRAY(tMad, ppiShiftInBins, ps->iNumOut, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tMad, ppiBand, ps->iNumOut, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tMad, ppbActive, ps->iNumIn, ps->iNumOut),
    TOVIX_MODULE_ARRAY(tMad, ppcModTerm, ps->iNumOut, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tMad, ppcUpdate, ps->iNumOut, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tMad, ppcMixOut, ps->iNumOut, ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMad, "Mixanddec", "Mixer and Decorrelation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

const float kPi = 3.1415927f;

void setRotationsToOne(tMad* ps)
{
    for (int o = 0; o < ps->iNumOut; ++o)
        for (int k = 0; k < ps->iNumSubbands; ++k)
            ps->ppcModTerm[o][k] = tTovixAlgCoreComplex{1.0f, 0.0f};
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccPhonesigenhMixanddecGetType()
{
    return &kType;
}

// Both the per-frame rotation set at init and the exact phase of the resynchronisation take their
// offset from here; if they differed, the phase would jump at every resynchronisation. Output 2 in
// the middle band gets 25 + 2 * 2 = 29 Hz.
T_FLOAT TovixAlgCoreSpeechenhIccPhonesigenhMixanddecOffset(const tMad* ps, T_INT iOut, T_INT iBand)
{
    const float o = static_cast<float>(iOut);
    if (iBand == 0)
        return ps->fLowBandShift + 0.5f * o;
    if (iBand == 1)
        return ps->fMidBandShift + 2.0f * o;
    return ps->fHighBandShift + 3.0f * o;
}

tMad* TovixAlgCoreSpeechenhIccPhonesigenhMixanddecInit(tTovixAlgCoreMemManagement* psMemParent,
                                                       tTovixAlgCoreProfiler* psProfilerParent,
                                                       const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift,
                                                       T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iNumIn,
                                                       T_INT iNumOut)
{
    (void)psConfig;
    // At least two subbands are needed because the FFT length 2K - 2 is a divisor below and would
    // be 0 for K = 1. The negated rate comparison also refuses NaN.
    if (iNumIn < 1 || iNumOut < 1 || iNumSubbands < 2 || iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    tMad* ps = TovixAlgCoreModuleCreate<tMad>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumIn = iNumIn;
    ps->iNumOut = iNumOut;
    ps->iNumSubbands = iNumSubbands;
    ps->bDecorrelationActive = 1;
    ps->fLowBandEdge = 900.0f;
    ps->fMidBandEdge = 4000.0f;
    ps->fLowBandShift = 8.0f;
    ps->fMidBandShift = 25.0f;
    ps->fHighBandShift = 60.0f;
    TovixPalRngSeed(&ps->sRng, TovixPalRngNextSeed());
    // From here on the instance exists, so a failure has to release it through Free instead of
    // just returning null.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSpeechenhIccPhonesigenhMixanddecFree(ps);
        return nullptr;
    }
    for (int i = 0; i < iNumIn; ++i)
        for (int o = 0; o < iNumOut; ++o)
        {
            ps->ppfMixMatrix[i][o] = 1.0f;
            ps->ppbActive[i][o] = 1;
        }
    // FFT length recovered from the one-sided bin count: 257 subbands give 512.
    const float fN = static_cast<float>(2 * iNumSubbands - 2);
    for (int o = 0; o < iNumOut; ++o)
        for (int k = 0; k < iNumSubbands; ++k)
        {
            // Centre frequency of bin k. The comparisons below are strict, so a bin exactly on an
            // edge falls into the upper band.
            const float f = static_cast<float>(k) * fSampleRate / fN;
            int iBand = 2;
            if (f < ps->fLowBandEdge + 10.0f * static_cast<float>(o))
                iBand = 0;
            else if (f < ps->fMidBandEdge + 50.0f * static_cast<float>(o))
                iBand = 1;
            const float D = TovixAlgCoreSpeechenhIccPhonesigenhMixanddecOffset(ps, o, iBand);
            ps->ppiBand[o][k] = iBand;
            // Only whole bins can be moved. At 16 kHz with 257 subbands a bin is 31.25 Hz wide, so
            // for output 0 the offsets 8, 25 and 60 Hz become 0.26, 0.8 and 1.92 bins, rounded to
            // 0, 1 and 2.
            ps->ppiShiftInBins[o][k] = static_cast<int>(std::round(D * fN / fSampleRate));
            // Angle by which a component offset by D Hz advances over one frame shift. With D = 8
            // Hz, 128 samples a frame and 16 kHz it is 2 pi * 0.064, about 0.4 rad.
            const float w = 2.0f * kPi * D * static_cast<float>(iFrameshift) / fSampleRate;
            ps->ppcUpdate[o][k] = tTovixAlgCoreComplex{std::cos(w), std::sin(w)};
        }
    setRotationsToOne(ps);
    TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcMixOut, iNumOut, iNumSubbands);
    return ps;
}

void TovixAlgCoreSpeechenhIccPhonesigenhMixanddecProcess(tMad* ps, tTovixAlgCoreComplex** ppcIn,
                                                         tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    // 1.  Zero the mix, advance the rotations.
    for (int o = 0; o < ps->iNumOut; ++o)
    {
        tTovixAlgCoreComplex* pcMix = ps->ppcMixOut[o];
        tTovixAlgCoreComplex* pcMod = ps->ppcModTerm[o];
        const tTovixAlgCoreComplex* pcUpd = ps->ppcUpdate[o];
        for (int k = 0; k < K; ++k)
        {
            pcMix[k] = tTovixAlgCoreComplex{0.0f, 0.0f};
            // Both parts are computed before the store, since each needs the old real and
            // imaginary values. The advance also runs while decorrelation is off, so the phase is
            // still in step with the frame counter when it is switched on again.
            const float re = pcMod[k].re * pcUpd[k].re - pcMod[k].im * pcUpd[k].im;
            const float im = pcMod[k].re * pcUpd[k].im + pcMod[k].im * pcUpd[k].re;
            pcMod[k] = tTovixAlgCoreComplex{re, im};
        }
    }
    // Counted after the rotations have advanced, so the counter equals the number of steps they
    // contain: one step and a count of 1 after the first frame.
    ++ps->uFrameCounter;
    // 2.  Mix.
    for (int i = 0; i < ps->iNumIn; ++i)
        for (int o = 0; o < ps->iNumOut; ++o)
        {
            if (!TovixAlgCoreFieldLoad(&ps->ppbActive[i][o]))
                continue;
            // Loaded once per path, so a gain changed during the frame cannot apply to only some
            // of the bins.
            const float g = TovixAlgCoreFieldLoad(&ps->ppfMixMatrix[i][o]);
            const tTovixAlgCoreComplex* pcIn = ppcIn[i];
            tTovixAlgCoreComplex* pcMix = ps->ppcMixOut[o];
            for (int k = 0; k < K; ++k)
            {
                pcMix[k].re += g * pcIn[k].re;
                pcMix[k].im += g * pcIn[k].im;
            }
        }
    // 3.  Shift and rotate.
    if (TovixAlgCoreFieldLoad(&ps->bDecorrelationActive))
        for (int o = 0; o < ps->iNumOut; ++o)
        {
            tTovixAlgCoreComplex* pcOut = ppcOut[o];
            // The noise must be laid down before the bins are written, because the shift leaves
            // gaps where it grows between bands. In the 16 kHz example, bin 28 stays at 28 and bin
            // 29 moves to 30, so nothing lands on 29.
            TovixPalRngSet1DComplexToTinyNoise(&ps->sRng, pcOut, K);
            const tTovixAlgCoreComplex* pcMix = ps->ppcMixOut[o];
            const tTovixAlgCoreComplex* pcMod = ps->ppcModTerm[o];
            const int* piShift = ps->ppiShiftInBins[o];
            for (int k = 0; k < K; ++k)
            {
                const int t = k + piShift[k];
                // Bins moved past the upper end are dropped.
                if (t < 0 || t >= K)
                    continue;
                // Plain assignment is enough: with the offsets set at init the shift does not
                // shrink towards higher bins, so no two bins share a target.
                pcOut[t].re = pcMod[k].re * pcMix[k].re - pcMod[k].im * pcMix[k].im;
                pcOut[t].im = pcMod[k].re * pcMix[k].im + pcMod[k].im * pcMix[k].re;
            }
        }
    else
        for (int o = 0; o < ps->iNumOut; ++o)
            for (int k = 0; k < K; ++k)
                ppcOut[o][k] = ps->ppcMixOut[o][k];
    // 4.  One band of one output back to its exact rotation.
    const int iBand = static_cast<int>(ps->uFrameCounter % 3u);
    // This comes after the output is written, so the corrected rotation takes effect from the next
    // frame. The band follows the counter and the output moves on after band 2, so with 2 outputs
    // each band is renewed every 6 frames.
    TovixAlgCoreSpeechenhIccPhonesigenhMixanddecResync(ps, ps->iResyncOutput, iBand, ps->uFrameCounter);
    if (iBand == 2)
        ps->iResyncOutput = (ps->iResyncOutput + 1) % ps->iNumOut;
}

void TovixAlgCoreSpeechenhIccPhonesigenhMixanddecResync(tMad* ps, T_INT iOut, T_INT iBand, uint64_t uFrame)
{
    // A band outside 0 to 2 needs no such test, as it matches no bin and changes nothing.
    if (iOut < 0 || iOut >= ps->iNumOut)
        return;
    // The phase after n frames is 2 pi (n D R mod fs) / fs.  D is a multiple
    // of 0.5 Hz and R an integer, so n D R is exact in double for any frame
    // count of a realistic run (below 2^53).
    const double D = TovixAlgCoreSpeechenhIccPhonesigenhMixanddecOffset(ps, iOut, iBand);
    const double fs = ps->fSampleRate;
    // Taking the remainder first keeps the angle within one turn, where cosine and sine lose no
    // accuracy to its size. With D = 8, R = 128 and fs = 16000, frame 20 gives 20480 mod 16000 =
    // 4480, hence 0.28 of a turn.
    const double x = std::fmod(static_cast<double>(uFrame) * D * static_cast<double>(ps->iFrameshift), fs);
    const double p = 2.0 * 3.14159265358979323846 * x / fs;
    const tTovixAlgCoreComplex c{static_cast<float>(std::cos(p)), static_cast<float>(std::sin(p))};
    const int* piBand = ps->ppiBand[iOut];
    tTovixAlgCoreComplex* pcMod = ps->ppcModTerm[iOut];
    // All bins of a band share one offset and therefore one rotation, so a single value serves
    // them all.
    for (int k = 0; k < ps->iNumSubbands; ++k)
        if (piBand[k] == iBand)
            pcMod[k] = c;
}

// As the counter is kept, a band turns on from phase 0 only until its next resynchronisation,
// which sets it to the phase that belongs to the total frame count.
int TovixAlgCoreSpeechenhIccPhonesigenhMixanddecReset(tMad* ps)
{
    setRotationsToOne(ps);
    TovixPalRngSet2DComplexToTinyNoise(&ps->sRng, ps->ppcMixOut, ps->iNumOut, ps->iNumSubbands);
    return 0;
}

int TovixAlgCoreSpeechenhIccPhonesigenhMixanddecFree(tMad* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
