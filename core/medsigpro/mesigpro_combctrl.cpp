/*
 * Turns one frame of subband spectra into the matrices a channel combiner works with: first a
 * smoothed level and a noise floor per channel and subband, then the broadband correlation of each
 * channel pair, and from these the noise correlation per subband. Smoothed levels, floors and
 * cross-spectra live in the instance and carry over between frames, so Process has to see the
 * frames in order, with a counter kept by the caller. Init reads the settings and allocates, Reset
 * puts the history to its start values. Process does not test bActive itself.
 */
#include "core/medsigpro/mesigpro_combctrl.h"

#include <algorithm>
#include <cmath>

#include "core/medsigpro/mesigpro_level.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigproCombcon tCc;

const char kFileName[] = "medsigpro_mesigpro.ini";

// Smallest level and switch factor taken (levels compare as if in dB).
const double kTinyLevel = 1e-30;

// The smoothing and increase rates are stored per frame (the file gives
// them in dB/s); their defaults are set as stored values by the init.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCc, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tCc, iFirstNoiseSubband, "iFirstNoiseSubband").range(0, 1 << 20).ownerChecks(),
    TOVIX_PARAM(tCc, iLastNoiseSubband, "iLastNoiseSubband").range(0, 1 << 20).ownerChecks(),
    TOVIX_PARAM(tCc, bBackgroundEstEnabled, "bBackgroundEstEnabled").byDefault(0),
    TOVIX_PARAM(tCc, fSmoothFactor, "fSmoothFactor").kind(TOVIX_PARAM_SMOOTHING).unit("dB/s"),
    TOVIX_PARAM(tCc, fSmoothFactorFast, "fSmoothFactorFast").kind(TOVIX_PARAM_SMOOTHING).unit("dB/s"),
    TOVIX_PARAM(tCc, fDiffForSmoothFactorSwitch, "fDiffForSmoothFactorSwitch").db().unit("dB"),
    TOVIX_PARAM(tCc, fBackgroundNoiseIncFactor, "fBackgroundNoiseIncFactor").kind(TOVIX_PARAM_FACTOR).unit("dB/s"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME combiner control settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are taken from ps when the arrays are allocated, so Init must have set the channel and
// subband counts by then. Zero channels still give one row, while the channel loops of Process run
// zero times. pppfCorr has the subband as its first index; in the caller's noise correlation it is
// the last.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCc, piNoiseSubband, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCc, ppfCorr, TovixAlgCoreAtLeastOne(ps->iNumChannels), TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tCc, pppfCorr, ps->iNumSubbands, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tCc, ppfBackgroundNoise, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCc, ppfBackgroundNoiseNorm, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCc, ppfSmoothedNoise, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCc, ppfCurrentMag, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCc, ppfFastActive, TovixAlgCoreAtLeastOne(ps->iNumChannels), ps->iNumSubbands),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCc, "Combcon", "Combiner control", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// The noise range within the subbands, first <= last.
void noiseRange(const tCc* ps, int* piFirst, int* piLast)
{
    // Works on copies and leaves the fields alone. K is at least 1 by the check in Init, so K - 1
    // is a valid index. With K = 129 a setting of 200..50 first gives 128..50 and then 128..128; a
    // negative last subband is raised to the first in the same way.
    const int K = ps->iNumSubbands;
    int iFirst = TovixAlgCoreFieldLoad(&ps->iFirstNoiseSubband);
    int iLast = TovixAlgCoreFieldLoad(&ps->iLastNoiseSubband);
    iFirst = iFirst < 0 ? 0 : (iFirst > K - 1 ? K - 1 : iFirst);
    iLast = iLast > K - 1 ? K - 1 : iLast;
    if (iLast < iFirst)
        iLast = iFirst;
    *piFirst = iFirst;
    *piLast = iLast;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproCombconGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproSigproCombcon* TovixAlgCoreMedsigproMesigproSigproCombconInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumSubbands, T_INT iFftSize,
    T_INT iNumStartupFrames)
{
    // Zero channels are accepted, zero subbands are not, since the noise range needs at least one.
    // The negated comparison also rejects a NaN sample rate.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumChannels < 0 || iNumSubbands < 1 || pcKey == nullptr)
        return nullptr;
    tCc* ps = TovixAlgCoreModuleCreate<tCc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iNumSubbands = iNumSubbands;
    ps->iFftSize = iFftSize;
    ps->iNumStartupFrames = iNumStartupFrames;
    // Table defaults come first, then the values below, then the file, which may override both.
    // The values below are already in stored units: 1.0001 is a factor per frame, not a rate in
    // dB/s.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    ps->iFirstNoiseSubband = 40;
    ps->iLastNoiseSubband = iNumSubbands;
    ps->fSmoothFactor = 0.99f;
    ps->fSmoothFactorFast = 0.5f;
    ps->fDiffForSmoothFactorSwitch = 6.0f;
    ps->fBackgroundNoiseIncFactor = 1.0001f;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    int iFirst = 0, iLast = 0;
    // With K = 129 and no keys in the file, 40..129 becomes 40..128 without a warning. With K = 33
    // it becomes 32..32 and is reported, because the first subband moved as well.
    noiseRange(ps, &iFirst, &iLast);
    if (iFirst != ps->iFirstNoiseSubband || iLast != ps->iLastNoiseSubband)
    {
        // The default last subband K names the end of the subbands.
        if (!(ps->iLastNoiseSubband == iNumSubbands && iFirst == ps->iFirstNoiseSubband))
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "%s: noise subbands %d..%d of %s lie outside 0..%d, using %d..%d.", kFileName,
                                 int(ps->iFirstNoiseSubband), int(ps->iLastNoiseSubband), pcKey, int(iNumSubbands - 1),
                                 iFirst, iLast);
        ps->iFirstNoiseSubband = iFirst;
        ps->iLastNoiseSubband = iLast;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMedsigproMesigproSigproCombconFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproMesigproSigproCombconProcess(tTovixAlgCoreMedsigproMesigproSigproCombcon* ps,
                                                       tTovixAlgCoreComplex** ppcX, T_FLOAT** ppfCorrelations,
                                                       T_FLOAT*** pppfNoiseCorrelation, T_INT iFrameCounter)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int I = ps->iNumChannels, K = ps->iNumSubbands, n = iFrameCounter, S = ps->iNumStartupFrames;
    // Each setting is loaded once into a local, so a value changed during the frame cannot act on
    // some subbands and not on others.
    const T_FLOAT fSlow = TovixAlgCoreFieldLoad(&ps->fSmoothFactor);
    const T_FLOAT fFast = TovixAlgCoreFieldLoad(&ps->fSmoothFactorFast);
    const double dSwitch = std::max<double>(TovixAlgCoreFieldLoad(&ps->fDiffForSmoothFactorSwitch), kTinyLevel);
    const T_FLOAT fInc = TovixAlgCoreFieldLoad(&ps->fBackgroundNoiseIncFactor);
    const bool bBackground = TovixAlgCoreFieldLoad(&ps->bBackgroundEstEnabled) != 0;
    int iFirst = 0, iLast = 0;
    noiseRange(ps, &iFirst, &iLast);

    for (int i = 0; i < I; ++i)
    {
        T_FLOAT* pfS = ps->ppfSmoothedNoise[i];
        T_FLOAT* pfB = ps->ppfBackgroundNoise[i];
        for (int k = 0; k < K; ++k)
        {
            // The sum of the absolute parts needs no square root: 3 + 4j gives 7 instead of 5. It
            // is never below the true magnitude and exceeds it by a factor of at most about 1.41.
            const T_FLOAT m = std::fabs(ppcX[i][k].re) + std::fabs(ppcX[i][k].im);
            ps->ppfCurrentMag[i][k] = m;
            // The limit of 1e-30 applies to the comparison only; the smoothing uses the raw
            // values. The result picks the constant for this channel and subband alone. With a
            // constant of 0.5, a state of 1000 and a magnitude of 200 give 600.
            if (TovixMedsigproLevelsDiffer(std::max<double>(pfS[k], kTinyLevel), std::max<double>(m, kTinyLevel),
                                           dSwitch))
            {
                pfS[k] += (m - pfS[k]) * fFast;
                ps->ppfFastActive[i][k] = 1.0f;
            }
            else
            {
                pfS[k] += (m - pfS[k]) * fSlow;
                ps->ppfFastActive[i][k] = 0.0f;
            }
            // In the first S frames the floor copies the smoothed level. Later it follows a drop
            // at once but rises by no more than the factor per frame: with 1.0001 a floor of 100
            // becomes 100.01 under a higher level, while a level of 80 pulls it to 80 in the same
            // frame.
            if (n < S)
                pfB[k] = pfS[k];
            else
            {
                pfB[k] *= fInc;
                if (pfS[k] < pfB[k])
                    pfB[k] = pfS[k];
            }
        }
        // The mean floor of the noise range is the reference, so a normalised value of 2 is twice
        // the average noise. The count iLast - iFirst + 1 is at least 1 thanks to noiseRange.
        // Subbands outside the range are normalised too.
        double dMean = 0.0;
        for (int k = iFirst; k <= iLast; ++k)
            dMean += pfB[k];
        dMean /= (iLast - iFirst + 1);
        const double dDiv = dMean > 1e-15 ? dMean : 1e-15;
        for (int k = 0; k < K; ++k)
            ps->ppfBackgroundNoiseNorm[i][k] = static_cast<T_FLOAT>(pfB[k] / dDiv);
    }
    for (int k = 0; k < K; ++k)
        ps->piNoiseSubband[k] = k >= iFirst && k <= iLast ? 1 : 0;
    // iLast bounds only the mean and the flags above; this sum runs on to K - 1. For one subband,
    // 1 + 2j and 3 + 4j add 3 + 8 = 11. The code below reads the copy in ppfCorr, never the
    // caller's matrix.
    for (int i = 0; i < I; ++i)
        for (int l = 0; l < I; ++l)
        {
            T_FLOAT c = 0.0f;
            for (int k = iFirst; k < K; ++k)
                c += ppcX[i][k].re * ppcX[l][k].re + ppcX[i][k].im * ppcX[l][k].im;
            ppfCorrelations[i][l] = c;
            ps->ppfCorr[i][l] = c;
        }
    // Without a target the frame ends here: levels, floors and correlations are updated, the
    // smoothed cross-spectra in pppfCorr keep their last values.
    if (pppfNoiseCorrelation == nullptr)
        return;
    for (int i = 0; i < I; ++i)
        for (int l = 0; l < I; ++l)
        {
            const T_FLOAT c = ps->ppfCorr[i][l];
            for (int k = 0; k < K; ++k)
            {
                // Scales the broadband correlation by the floors of both channels; normalised
                // floors of 2 and 0.5 leave c as it is. The added 1e-15 keeps a zero product from
                // giving exactly zero. pppfCorr is not touched on this path.
                if (bBackground)
                {
                    pppfNoiseCorrelation[i][l][k] =
                        ps->ppfBackgroundNoiseNorm[i][k] * c * ps->ppfBackgroundNoiseNorm[l][k] + 1e-15f;
                    continue;
                }
                const T_FLOAT v = ppcX[i][k].re != 0.0f
                                      ? ppcX[i][k].re * ppcX[l][k].re + ppcX[i][k].im * ppcX[l][k].im
                                      : 1.0f;
                // A NaN in the state would survive each further smoothing step, so the new value
                // replaces it. The same copy is made in the first 2 * S frames: with S = 10,
                // frames 0 to 19 are copied and smoothing starts at frame 20.
                T_FLOAT& p = ps->pppfCorr[k][i][l];
                if (std::isnan(p) || n < 2 * S)
                    p = v;
                else
                    p += (v - p) * fSlow;
                pppfNoiseCorrelation[i][l][k] = p;
            }
        }
}

// The frame counter belongs to the caller: unless it restarts too, the startup copying in Process
// does not happen again and the floor comes down from 1000 with the smoothed level. ppfCurrentMag
// and ppfFastActive can stay as they are, because Process rewrites them each frame.
int TovixAlgCoreMedsigproMesigproSigproCombconReset(tTovixAlgCoreMedsigproMesigproSigproCombcon* ps)
{
    const int I = TovixAlgCoreAtLeastOne(ps->iNumChannels), K = ps->iNumSubbands;
    for (int k = 0; k < K; ++k)
        ps->piNoiseSubband[k] = 0;
    TovixPalSet2DFloatToZero(ps->ppfCorr, I, I);
    for (int k = 0; k < K; ++k)
        TovixPalSet2DFloatToZero(ps->pppfCorr[k], I, I);
    TovixPalSet2DFloatToZero(ps->ppfBackgroundNoiseNorm, I, K);
    for (int i = 0; i < I; ++i)
        for (int k = 0; k < K; ++k)
        {
            ps->ppfBackgroundNoise[i][k] = 1000.0f;
            ps->ppfSmoothedNoise[i][k] = 1000.0f;
        }
    return 0;
}

// Null is accepted and counts as success. Init also calls this for an instance whose arrays could
// not be allocated.
int TovixAlgCoreMedsigproMesigproSigproCombconFree(tTovixAlgCoreMedsigproMesigproSigproCombcon* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
