/*
 * Tracks one noise level per channel and subband by comparing the previous estimate with the
 * smaller of two input magnitudes and multiplying it by a fixed rise or fall factor. Init sets
 * sizes, flags and factors, then allocates arrays and calls Reset, which needs them in place.
 * Process first updates the smoothed magnitudes and then the estimates, so each decision uses the
 * current frame. Smoothed magnitudes and estimates carry over between calls, so frames must arrive
 * in order.
 */
#include "core/common/noiseest_basic_extended.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonNoiseestBasicExtended tExtended;

// Keeps a silent bin's smoothed magnitude tending to 1e-10, the same value as the lower bound of
// the estimate, instead of to 0.
const T_FLOAT kMagnitudeOffset = 1e-10f;
const T_FLOAT kStart = 0.5f;

// The dimensions are expressions on the object, read when an array is allocated. The two managed
// entries exist only after they are requested by name, which lets Init leave out the one for an
// unused spectrum.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tExtended, pfLocEps, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_MANAGED(tExtended, ppfSmoothedMag2, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY_MANAGED(tExtended, ppfSmoothedMag1, ps->iNumChannels, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tExtended, ppfNoiseEstMag, ps->iNumChannels, ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tExtended, "Noiseestbasicextended", "Basic (extended) noise estimation",
                      TOVIX_MODULE_PROFILER_NONE, kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Moves each value by the fraction a of its distance to the new magnitude. With a = 0.1, an old
// value of 0.5 and parts 0.1 and -0.2, the magnitude is 0.3 and the result 0.48.
void smooth(T_FLOAT* pfS, const tTovixAlgCoreComplex* pcX, T_INT K, T_FLOAT a)
{
    for (T_INT k = 0; k < K; k++)
        pfS[k] += a * (std::fabs(pcX[k].im) + std::fabs(pcX[k].re) + kMagnitudeOffset - pfS[k]);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNoiseestBasicExtendedGetType()
{
    return &kType;
}

tTovixAlgCoreCommonNoiseestBasicExtended* TovixAlgCoreCommonNoiseestBasicExtendedInit(
    tTovixAlgCoreMemManagement* psMemParent, T_BOOL bUseFirstSpectrum, T_BOOL bUseSecondSpectrum,
    T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iFrameshift, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of basic (extended) noise estimation...", TOVIX_MESSAGE_DEBUG);
    // The negated comparison also rejects a sample rate that is not a number, which fSampleRate <=
    // 0 would let through.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumSubbands < 1 || iNumChannels < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Basic (extended) noise estimation: frameshift %d, sample rate %g Hz, %d subbands and %d "
                             "channels cannot be used.",
                             iFrameshift, double(fSampleRate), iNumSubbands, iNumChannels);
        return nullptr;
    }
    tExtended* ps = TovixAlgCoreModuleCreate<tExtended>(&kType, psMemParent, nullptr, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // The sizes must be set before any allocation below, because kArrays takes its dimensions from
    // these fields.
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    ps->bUseFirstSpectrum = bUseFirstSpectrum ? 1 : 0;
    ps->bUseSecondSpectrum = bUseSecondSpectrum ? 1 : 0;
    ps->fSmoothingTimeConstant1 = ps->bUseFirstSpectrum ? 300.0f : 0.0f;
    ps->fSmoothingTimeConstant2 = ps->bUseSecondSpectrum ? 300.0f : 0.0f;
    if (ps->bUseFirstSpectrum)
        ps->fSmoothingFactor1 = TovixAlgCoreMathDbPerSecondToSmoothing(ps->fSmoothingTimeConstant1, fSampleRate,
                                                                       iFrameshift);
    if (ps->bUseSecondSpectrum)
        ps->fSmoothingFactor2 = TovixAlgCoreMathDbPerSecondToSmoothing(ps->fSmoothingTimeConstant2, fSampleRate,
                                                                       iFrameshift);
    ps->fIncreasedBPerSecond = 3.0f;
    ps->fIncreaseFactor = TovixAlgCoreMathDbPerSecondToFactor(ps->fIncreasedBPerSecond, fSampleRate, iFrameshift);
    ps->fDecreasedBPerSecond = 10.0f;
    // The rate is stored positive and negated here to get a falling factor. At 8 ms per frame, 10
    // dB/s is a fall of 0.08 dB per frame, against a rise of 0.024 dB for 3 dB/s.
    ps->fDecreaseFactor = TovixAlgCoreMathDbPerSecondToFactor(-ps->fDecreasedBPerSecond, fSampleRate, iFrameshift);
    // The strings must match the field names in kArrays. The first failure skips the remaining
    // allocations and releases what exists so far.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        (ps->bUseFirstSpectrum && TovixAlgCoreModuleAllocArray(&kType, ps, "ppfSmoothedMag1") != 0) ||
        (ps->bUseSecondSpectrum && TovixAlgCoreModuleAllocArray(&kType, ps, "ppfSmoothedMag2") != 0))
    {
        TovixAlgCoreCommonNoiseestBasicExtendedFree(ps);
        return nullptr;
    }
    TovixPalSet1DFloatToValue(ps->pfLocEps, iNumSubbands, 1e-10f);
    TovixAlgCoreCommonNoiseestBasicExtendedReset(ps);
    return ps;
}

void TovixAlgCoreCommonNoiseestBasicExtendedProcess(tTovixAlgCoreCommonNoiseestBasicExtended* ps,
                                                    tTovixAlgCoreComplex** ppcFirst, tTovixAlgCoreComplex** ppcSecond)
{
    if (!TovixAlgCoreFieldLoad(&ps->bActive))
        return;
    const T_INT K = ps->iNumSubbands;
    const bool bFirst = ps->bUseFirstSpectrum != 0;
    const bool bSecond = ps->bUseSecondSpectrum != 0;
    // Without this return both spectra would enter with their exact magnitudes and move the
    // estimates.
    if (!bFirst && !bSecond)
        return;
    const T_FLOAT fInc = ps->fIncreaseFactor;
    const T_FLOAT fDec = ps->fDecreaseFactor;
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        if (bFirst)
            smooth(ps->ppfSmoothedMag1[c], ppcFirst[c], K, ps->fSmoothingFactor1);
        if (bSecond)
            smooth(ps->ppfSmoothedMag2[c], ppcSecond[c], K, ps->fSmoothingFactor2);
    }
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        T_FLOAT* pfN = ps->ppfNoiseEstMag[c];
        for (T_INT k = 0; k < K; k++)
        {
            // A spectrum that is not smoothed enters with its exact magnitude.
            const T_FLOAT m1 = bFirst ? ps->ppfSmoothedMag1[c][k] : TovixAlgCoreMathComplexAbs(ppcFirst[c][k]);
            // An unused spectrum is still read here, so both pointers must be valid whenever at
            // least one spectrum is used.
            const T_FLOAT m2 = bSecond ? ps->ppfSmoothedMag2[c][k] : TovixAlgCoreMathComplexAbs(ppcSecond[c][k]);
            // Taking the minimum makes one test cover both inputs: with n = 0.5, m1 = 0.8 and m2 =
            // 0.4, m is 0.4 and the estimate falls. Equality also counts as falling.
            const T_FLOAT m = m1 < m2 ? m1 : m2;
            T_FLOAT n = pfN[k];
            n = m > n ? n * fInc : n * fDec;
            // The estimate only changes by multiplication, so it could never leave 0 again; the
            // lower bound keeps it able to rise.
            pfN[k] = ps->pfLocEps[k] > n ? ps->pfLocEps[k] : n;
        }
    }
}

int TovixAlgCoreCommonNoiseestBasicExtendedReset(tTovixAlgCoreCommonNoiseestBasicExtended* ps)
{
    for (T_INT c = 0; c < ps->iNumChannels; c++)
    {
        // The smoothed arrays are null for unused spectra, while the noise estimate array is
        // required. Factors and lower bounds are left alone.
        if (ps->ppfSmoothedMag1 != nullptr)
            TovixPalSet1DFloatToValue(ps->ppfSmoothedMag1[c], ps->iNumSubbands, kStart);
        if (ps->ppfSmoothedMag2 != nullptr)
            TovixPalSet1DFloatToValue(ps->ppfSmoothedMag2[c], ps->iNumSubbands, kStart);
        TovixPalSet1DFloatToValue(ps->ppfNoiseEstMag[c], ps->iNumSubbands, kStart);
    }
    return 0;
}

int TovixAlgCoreCommonNoiseestBasicExtendedFree(tTovixAlgCoreCommonNoiseestBasicExtended* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
