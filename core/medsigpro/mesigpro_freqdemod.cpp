/*
 * Turns the selected subbands of each channel back by a stored reference phasor and follows the
 * phase that remains on subband 0. Init reads the settings, derives the number of processed
 * subbands and allocates the per-channel arrays; Process then runs once per frame and keeps its
 * state (reference, last phase, smoothed phase change) in those arrays. The caller's frame
 * counter, not one held by the module, decides whether a frame captures the reference, measures
 * against it or does both. Reset clears the channel state but leaves settings and sizes alone.
 */
#include "core/medsigpro/mesigpro_freqdemod.h"

#include <cmath>

#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation tFd;

const char kFileName[] = "medsigpro_mesigpro.ini";
const char kPrefix[] = "SigproFreqdemodulation";

// fMaxFreq takes effect in Init only, where it becomes a subband count. iFirstSelectedBin is read
// anew in each frame and limited there to the real number of subbands, which this fixed range
// cannot know.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFd, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tFd, fMaxFreq, "fMaxFreq").byDefault(100.0).range(0.0, 1e6).clamp().unit("Hz"),
    TOVIX_PARAM(tFd, iFirstSelectedBin, "iFirstSelectedBin").byDefault(0).range(0, 1 << 20).clamp(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME frequency demodulation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The lengths come from ps->iNumChannels, so Init has to set that field before it allocates.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFd, pfPhaseOut, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tFd, pfPhaseOldOut, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tFd, pfPhaseDiffOut, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tFd, pfPhaseMeanOut, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tFd, pcOffsetDemodulationScaled, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFd, "Freqdemodulation", "Frequency demodulation module", TOVIX_MODULE_PROFILER_ALWAYS,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproFreqdemodulationGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* TovixAlgCoreMedsigproMesigproSigproFreqdemodulationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumSubbands, T_INT iNumChannels, T_INT iNumStartupFrames)
{
    tFd* ps = nullptr;
    // A sample rate that is not a number fails the comparison too. Zero channels are accepted: the
    // loops over the channels then do nothing.
    if (iFrameshift >= 1 && fSampleRate > 0.0f && iFftSize >= 1 && iNumSubbands >= 1 && iNumChannels >= 0)
        ps = TovixAlgCoreModuleCreate<tFd>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the medsigpro_mesigpro_sigpro module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iFftSize = iFftSize;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumChannels = iNumChannels;
    ps->iNumStartupFrames = iNumStartupFrames;
    ps->fMeanWeight = 0.03f;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, kPrefix, psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    // Bin index that belongs to fMaxFreq: 100 Hz at a rate of 1000 Hz with an FFT of 256 gives
    // 25.6, cut to 25 subbands.
    const double dBins = static_cast<double>(ps->fMaxFreq) / fSampleRate * iFftSize;
    // Limited while still a double, because converting a value beyond the integer range would be
    // undefined.
    ps->iNumSubbandsMaxFreq = dBins >= iNumSubbands ? iNumSubbands : static_cast<T_INT>(dBins);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMessage("Initialization of the template module failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreMedsigproMesigproSigproFreqdemodulationFree(ps);
        return nullptr;
    }
    TovixAlgCoreMessage("Initialization of the template module successful.", TOVIX_MESSAGE_DEBUG);
    return ps;
}

void TovixAlgCoreMedsigproMesigproSigproFreqdemodulationProcess(
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps, tTovixAlgCoreComplex** ppcIn,
    tTovixAlgCoreComplex** ppcOut, T_INT iFrameCounter)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands, S = ps->iNumStartupFrames, n = iFrameCounter;
    // Subbands outside the selected range stay zero in the output. As this clears ppcOut before
    // ppcIn is read, the two must not share buffers.
    TovixPalSet2DComplexToZero(ppcOut, ps->iNumChannels, K);
    // A first bin outside the subbands leaves nothing to process.
    int iFirst = TovixAlgCoreFieldLoad(&ps->iFirstSelectedBin);
    iFirst = iFirst < 0 ? 0 : (iFirst > K ? K : iFirst);
    int L = TovixAlgCoreFieldLoad(&ps->iNumSubbandsMaxFreq);
    // Keeps iFirst + L within K: with K = 129, iFirst = 110 and L = 25 only 19 subbands are left.
    if (L + iFirst > K)
        L = K - iFirst;
    ps->iNumSubbandsUsed = L;
    // Loaded once before the channel loop, so that one request makes every channel capture in the
    // same frame.
    const bool bResetOffset = TovixAlgCoreFieldLoad(&ps->bResetOffset) != 0;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        tTovixAlgCoreComplex* pcOut = ppcOut[i];
        for (int k = iFirst; k < iFirst + L; ++k)
            pcOut[k] = ppcIn[i][k];
        // Each capture overwrites the one before, without averaging, so the reference of frame S
        // is the one that stays. Frame S also passes the test n >= S below: with S = 10, frames 0
        // to 10 capture and measuring starts at frame 10.
        if (n < S + 1 || bResetOffset)
        {
            // The conjugate turns the captured phase to zero: 3 + 4i gives the unit phasor 0.6 -
            // 0.8i, and their product is 5 + 0i. The small constant in the divisions turns a
            // silent subband into a zero phasor instead of a division by zero.
            const tTovixAlgCoreComplex c = {pcOut[0].re, -pcOut[0].im};
            const T_FLOAT fMag = std::sqrt(c.re * c.re + c.im * c.im);
            ps->cOffsetDemodulation = c;
            ps->fOffsetMagnitude = fMag;
            ps->pcOffsetDemodulationScaled[i].re = c.re / (fMag + 1e-10f);
            ps->pcOffsetDemodulationScaled[i].im = c.im / (fMag + 1e-10f);
        }
        const tTovixAlgCoreComplex r = ps->pcOffsetDemodulationScaled[i];
        // A zero reference would wipe out the output, so such a channel keeps its copied subbands
        // and its phase values stay as they were.
        if (n >= S && (r.re != 0.0f || r.im != 0.0f))
        {
            for (int k = 0; k < K - 1; ++k)
            {
                // Both parts are computed before either is stored, since im still needs the old
                // re.
                const T_FLOAT re = pcOut[k].re * r.re - pcOut[k].im * r.im;
                const T_FLOAT im = pcOut[k].re * r.im + pcOut[k].im * r.re;
                pcOut[k].re = re;
                pcOut[k].im = im;
            }
            // The old phase must be saved before the new one overwrites it.
            ps->pfPhaseOldOut[i] = ps->pfPhaseOut[i];
            ps->pfPhaseOut[i] = std::atan2(pcOut[0].im, pcOut[0].re);
            // The change per frame is the frequency deviation: taken into
            // (-pi, pi], so that the phase crossing +-pi is no jump of 2 pi.
            T_FLOAT fDiff = ps->pfPhaseOut[i] - ps->pfPhaseOldOut[i];
            // Both phases lie within +-pi, so one correction is enough: from 3.1 to -3.1 the raw
            // change is -6.2, corrected to about 0.083.
            if (fDiff > static_cast<T_FLOAT>(M_PI))
                fDiff -= static_cast<T_FLOAT>(2.0 * M_PI);
            else if (fDiff <= static_cast<T_FLOAT>(-M_PI))
                fDiff += static_cast<T_FLOAT>(2.0 * M_PI);
            ps->pfPhaseDiffOut[i] = fDiff;
            // Frame S seeds the mean with its own difference; later frames move it by 3 percent:
            // mean 0 and difference 0.1 give 0.003.
            ps->pfPhaseMeanOut[i] = n == S ? ps->pfPhaseDiffOut[i]
                                           : ps->fMeanWeight * ps->pfPhaseDiffOut[i] +
                                                 (1.0f - ps->fMeanWeight) * ps->pfPhaseMeanOut[i];
            if (pcOut[0].im > 1e-15f)
            {
                // Divide by the unit phasor of the current phase: turn back by it.
                const T_FLOAT c = std::cos(ps->pfPhaseOut[i]), s = std::sin(ps->pfPhaseOut[i]);
                for (int k = 0; k < L; ++k)
                {
                    const T_FLOAT re = pcOut[k].re * c + pcOut[k].im * s;
                    const T_FLOAT im = pcOut[k].im * c - pcOut[k].re * s;
                    pcOut[k].re = re;
                    pcOut[k].im = im;
                }
            }
        }
    }
    if (bResetOffset)
        TovixAlgCoreFieldStore(&ps->bResetOffset, 0);
}

// The reference 1 + 0i rotates nothing. A new one is captured only if the caller's frame counter
// is at S or below, or bResetOffset is set.
int TovixAlgCoreMedsigproMesigproSigproFreqdemodulationReset(tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps)
{
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        ps->pcOffsetDemodulationScaled[i].re = 1.0f;
        ps->pcOffsetDemodulationScaled[i].im = 0.0f;
        ps->pfPhaseOut[i] = 0.0f;
        ps->pfPhaseOldOut[i] = 0.0f;
        ps->pfPhaseDiffOut[i] = 0.0f;
        ps->pfPhaseMeanOut[i] = 0.0f;
    }
    return 0;
}

int TovixAlgCoreMedsigproMesigproSigproFreqdemodulationFree(tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
