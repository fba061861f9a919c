/*
 * Predicts the noise in each ME channel from the reference channels with adaptive subband filters
 * and subtracts it. The init reads and limits the settings between two allocation steps, because
 * the filter order sizes most of the state. A frame passes the delay rings, the filtering, the
 * error, the step sizes and the filter update in this order, since the update needs the error made
 * by the filters as they stood. The result replaces the ME spectrum in the caller's buffer and
 * belongs to an earlier frame. Switches, steps and weights arrive in exchange buffers; filter
 * power, error and delayed spectrum leave through others.
 */
#include "core/medsigpro/mesigpro_noisered.h"

#include <cmath>
#include <cstdio>

#include "core/common/nlms.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan tCan;
typedef tTovixAlgCoreComplex tCx;

const char kFileName[] = "medsigpro_mesigpro.ini";

// The filter order and the carrier subbands are checked by the init.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tCan, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tCan, iFilterOrder, "iFilterOrder").byDefault(16).range(2, 4096).ownerChecks(),
    TOVIX_PARAM(tCan, iSubbandsCarrier, "iSubbandsCarrier").byDefault(3).range(0, 1 << 20).ownerChecks(),
    TOVIX_PARAM_ARRAY(tCan, pbInstabilityCheck, "pbInstabilityCheck%d", ps->iNumMe).byDefault(0),
    TOVIX_PARAM_ARRAY(tCan, pfForgottennessFactor, "pfForgottennessFactor%d", ps->iNumMe).byDefault(0.9),
    TOVIX_PARAM_ARRAY(tCan, pfInstabilityTolerance, "pfInstabilityTolerance%d", ps->iNumMe).byDefault(2.0),
    TOVIX_PARAM_ARRAY(tCan, pbJustDifference, "pbJustDifference%d", ps->iNumMe).byDefault(0),
    TOVIX_PARAM_ARRAY(tCan, pbNoAdaption, "pbNoAdaption%d", ps->iNumMe).byDefault(0),
    TOVIX_PARAM_ARRAY(tCan, pbStepsizeEstActive, "pbStepsizeEstActive%d", ps->iNumMe).byDefault(1),
    TOVIX_PARAM_ARRAY(tCan, pbWeightFilterOutput, "pbWeightFilterOutput%d", ps->iNumMe).byDefault(0),
    TOVIX_PARAM(tCan, fSmoothingTime, "fSmoothingTime").byDefault(0.1).unit("s"),
    TOVIX_PARAM(tCan, fMaxStepsize, "fMaxStepsize").byDefault(1.0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME noise cancellation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define I1 TovixAlgCoreAtLeastOne(ps->iNumMe)
#define J1 TovixAlgCoreAtLeastOne(ps->iNumRef)
// The sizes are expressions over ps, so the channel counts, the subbands, the filter order and the
// delay length must be final before an array that uses them is allocated. I1 and J1 keep one row
// even for a channel count of 0. The largest entry is ppppcW: 2 ME channels, 1 reference, order 16
// and 257 subbands make 2 x 1 x 16 x 257 = 8224 complex values.
const tTovixAlgCoreModuleArray kPerChannel[] = {
    TOVIX_MODULE_ARRAY(tCan, pbStepsizeEstActive, I1),
    TOVIX_MODULE_ARRAY(tCan, pbNoAdaption, I1),
    TOVIX_MODULE_ARRAY(tCan, pbJustDifference, I1),
    TOVIX_MODULE_ARRAY(tCan, pbInstabilityCheck, I1),
    TOVIX_MODULE_ARRAY(tCan, pfInstabilityTolerance, I1),
    TOVIX_MODULE_ARRAY(tCan, pfForgottennessFactor, I1),
    TOVIX_MODULE_ARRAY(tCan, pbWeightFilterOutput, I1),
    TOVIX_MODULE_ARRAY(tCan, pppcMeBuffer, ps->iDelayLength, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, pppcNoiseBuffer, ps->iDelayLength, J1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, ppiInstaCheckActive, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, pcTempFilterOutput, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, ppcFilteredOutWeighted, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, ppcOutputSignal, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, pppcHistory, J1, ps->iFilterOrder, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, ppppcW, I1, J1, ps->iFilterOrder, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, ppbPathActive, I1, J1),
    TOVIX_MODULE_ARRAY(tCan, ppcY, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, ppcE, I1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, ppfPower, J1, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, pcG, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tCan, pcMaskedGain, ps->iNumSubbands),
};
#undef I1
#undef J1
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tCan, "Can", "Noise cancellation", TOVIX_MODULE_PROFILER_ALWAYS, kPerChannel,
                      TOVIX_MODULE_COUNT(kPerChannel), kTables, TOVIX_MODULE_COUNT(kTables));

// Sum of the absolute parts instead of the true magnitude, which saves the square root: 3 + 4i
// gives 7, not 5. It overshoots by at most a factor of 1.41, so compare it only with values made
// the same way.
inline T_FLOAT mag1(const tCx& c)
{
    return std::fabs(c.re) + std::fabs(c.im);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanGetType()
{
    return &kType;
}

// Returns null after an error message for bad arguments or a failed creation. A failed array
// allocation frees the instance and returns null without a message from here. The caller owns the
// instance and releases it with the matching free function.
tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumSubbands, T_INT iFftSize, T_INT iNumMe, T_INT iNumRef)
{
    tCan* ps = nullptr;
    // Channel counts of 0 are accepted, because the arrays keep one row and the frame loops then
    // do nothing. The frameshift has to be at least 1, as it divides the FFT size below.
    if (iFrameshift >= 1 && fSampleRate > 0.0f && iNumSubbands >= 1 && iNumMe >= 0 && iNumRef >= 0 &&
        pcKey != nullptr)
        ps = TovixAlgCoreModuleCreate<tCan>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the medsigpro_mesigpro_sigpro_noisecan module failed!",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iNumSubbands = iNumSubbands;
    ps->iFftSize = iFftSize;
    ps->iNumMe = iNumMe;
    ps->iNumRef = iNumRef;
    // Integer division: an FFT size of 512 and a frameshift of 128 give 4 frames.
    ps->iNumStartupFrames = iFftSize / iFrameshift;
    // The per-channel arrays first (read from the file), the rest after the
    // order is known.
    for (const char* pcName : {"pbStepsizeEstActive", "pbNoAdaption", "pbJustDifference", "pbInstabilityCheck",
                               "pfInstabilityTolerance", "pfForgottennessFactor", "pbWeightFilterOutput"})
        if (TovixAlgCoreModuleAllocArray(&kType, ps, pcName) != 0)
        {
            TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanFree(ps);
            return nullptr;
        }
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    // The defaults go in before the read, which replaces them with the file's values; the other
    // way round the file would have no effect.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    // An order below 2 gives delay rings of one frame and no partition.
    if (ps->iFilterOrder < 2 || ps->iFilterOrder > 4096)
    {
        const int iUsed = ps->iFilterOrder < 2 ? 2 : 4096;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %siFilterOrder = %d is out of range (2..4096), using %d.",
                             kFileName, pcKey, int(ps->iFilterOrder), iUsed);
        // The limited order must be stored before the delay length is derived and the remaining
        // arrays are sized from it. An order of 1 becomes 2, one of 5000 becomes 4096.
        ps->iFilterOrder = iUsed;
    }
    if (ps->iSubbandsCarrier < 0 || ps->iSubbandsCarrier > iNumSubbands)
    {
        // The upper limit is the subband count, which differs per instance and so cannot stand in
        // the settings table. A value equal to the count is valid and means that no subband
        // adapts.
        const int iUsed = ps->iSubbandsCarrier < 0 ? 0 : iNumSubbands;
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "%s: %siSubbandsCarrier = %d is out of range (0..%d), using %d.", kFileName, pcKey,
                             int(ps->iSubbandsCarrier), int(iNumSubbands), iUsed);
        ps->iSubbandsCarrier = iUsed;
    }
    // The slot after the newest one in a ring of D holds the spectrum D - 1 frames back. Order 16
    // gives D = 9 and a delay of 8 frames; an odd order rounds down, so 5 gives D = 3 and a delay
    // of 2.
    ps->iDelayLength = ps->iFilterOrder / 2 + 1;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanFree(ps);
        return nullptr;
    }
    return ps;
}

// Handles one frame in place: ppcMe holds the current spectrum on entry and the result for the
// delayed frame on return. The references are filtered without delay while the ME spectrum is
// delayed, which lets the filters also model a coupling that reaches the ME channel up to L / 2
// frames before the reference.
void TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanProcess(
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* ps, tTovixAlgCoreComplex** ppcMe,
    tTovixAlgCoreComplex** ppcRef, T_BOOL*** pppbActive, T_FLOAT*** pppfStepsize, T_FLOAT** ppfMagMe,
    tTovixAlgCoreComplex** ppcErrorFreqDomain, tTovixAlgCoreComplex** ppcSpecMeInSubBeforeCan,
    T_FLOAT*** pppfFilterWeight, T_FLOAT*** pppfWeightFilterOutput)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int I = ps->iNumMe, J = ps->iNumRef, K = ps->iNumSubbands, L = ps->iFilterOrder, D = ps->iDelayLength;
    const int n = ps->iFrameCounter;
    // Settings that can change while frames run are loaded through TovixAlgCoreFieldLoad. The
    // carrier limit is applied again here, because the init's check only covers the value read
    // from the file. The filter order is taken as it is, since the arrays were sized with it.
    const int iCarrier = TovixAlgCoreFieldLoad(&ps->iSubbandsCarrier);
    const int iKeep = iCarrier < 0 ? 0 : (iCarrier > K ? K : iCarrier);
    const T_FLOAT fMaxStep = TovixAlgCoreFieldLoad(&ps->fMaxStepsize);

    // Filter power per path (partitions summed in order, row by row).
    for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j)
        {
            // These are the filters left by the previous frame's update. The sum of squared
            // magnitudes over the partitions is scaled by their number: 16 partitions of power
            // 0.01 each give 0.16 x 16 = 2.56. The control multiplies the reference sensor noise
            // power by this value.
            TovixPalSumUpSquaredAbsOverRows2DComplex(ps->ppppcW[i][j], pppfFilterWeight[i][j], L, K);
            for (int k = 0; k < K; ++k)
                pppfFilterWeight[i][j][k] *= static_cast<T_FLOAT>(L);
        }

    // Delay rings: the delayed spectra are those of L / 2 frames ago.
    for (int i = 0; i < I; ++i)
        for (int k = 0; k < K; ++k)
            ps->pppcMeBuffer[ps->iRingIndex][i][k] = ppcMe[i][k];
    for (int j = 0; j < J; ++j)
        for (int k = 0; k < K; ++k)
            ps->pppcNoiseBuffer[ps->iRingIndex][j][k] = ppcRef[j][k];
    // After the step the index names the oldest slot, which is read as the delayed spectrum now
    // and overwritten by the next frame. The current spectra must be stored before this point, as
    // ppcMe is overwritten with the result further down.
    ps->iRingIndex = (ps->iRingIndex + 1) % D;
    tCx** ppcMeDelayed = ps->pppcMeBuffer[ps->iRingIndex];
    tCx** ppcRefDelayed = ps->pppcNoiseBuffer[ps->iRingIndex];

    // A path counts as active as soon as one of its subbands is switched on. An inactive path is
    // left out of the filter sum, but its filter is kept and applies again once a subband is
    // switched on.
    for (int i = 0; i < I; ++i)
        for (int j = 0; j < J; ++j)
        {
            T_BOOL bOn = 0;
            for (int k = 0; k < K && !bOn; ++k)
                bOn = pppbActive[i][j][k];
            ps->ppbPathActive[i][j] = bOn;
        }

    // Filtering: history at the current slot, path output sum over the
    // partitions of history x conj(W).
    const int h = ps->iHistoryIndex;
    // Every reference is stored, selected or not, so that a path switched on later finds a
    // complete history.
    for (int j = 0; j < J; ++j)
        for (int k = 0; k < K; ++k)
            ps->pppcHistory[j][h][k] = ppcRef[j][k];
    for (int i = 0; i < I; ++i)
    {
        const bool bWeight = TovixAlgCoreFieldLoad(&ps->pbWeightFilterOutput[i]) != 0;
        for (int k = 0; k < K; ++k)
        {
            ps->ppcY[i][k] = tCx{0.0f, 0.0f};
            ps->ppcFilteredOutWeighted[i][k] = tCx{0.0f, 0.0f};
        }
        for (int j = 0; j < J; ++j)
        {
            if (!ps->ppbPathActive[i][j])
                continue;
            tCx* pcT = ps->pcTempFilterOutput;
            for (int k = 0; k < K; ++k)
                pcT[k] = tCx{0.0f, 0.0f};
            // Partition l meets the spectrum l frames back: from the
            // current slot down, then from the ring's end.
            const int iDone =
                TovixAlgCoreCommonConvAccumulatePartitions(ps->pppcHistory[j], ps->ppppcW[i][j], pcT, h, L, K, nullptr);
            // The first call covers the partitions down to slot 0 and returns how many it did;
            // this one goes on from the last slot. With L = 4 and h = 1, partitions 0 and 1 meet
            // slots 1 and 0, then partitions 2 and 3 meet slots 3 and 2.
            if (iDone < L)
                TovixAlgCoreCommonConvAccumulatePartitionsWrap(ps->pppcHistory[j], ps->ppppcW[i][j], pcT, L - 1, L,
                                                               iDone, K, nullptr);
            for (int k = 0; k < K; ++k)
            {
                ps->ppcY[i][k].re += pcT[k].re;
                ps->ppcY[i][k].im += pcT[k].im;
                // The weight acts only on the sum meant for the output. The plain sum in ppcY
                // feeds the error, so a reduced weight does not look like a filter error to the
                // adaptation.
                const T_FLOAT g = bWeight ? pppfWeightFilterOutput[i][j][k] : 1.0f;
                ps->ppcFilteredOutWeighted[i][k].re += g * pcT[k].re;
                ps->ppcFilteredOutWeighted[i][k].im += g * pcT[k].im;
            }
        }
    }

    // Error and output.
    for (int i = 0; i < I; ++i)
    {
        if (!TovixAlgCoreFieldLoad(&ps->pbJustDifference[i]))
        {
            const bool bWeight = TovixAlgCoreFieldLoad(&ps->pbWeightFilterOutput[i]) != 0;
            for (int k = 0; k < K; ++k)
            {
                ps->ppcE[i][k].re = ppcMeDelayed[i][k].re - ps->ppcY[i][k].re;
                ps->ppcE[i][k].im = ppcMeDelayed[i][k].im - ps->ppcY[i][k].im;
                const tCx& f = bWeight ? ps->ppcFilteredOutWeighted[i][k] : ps->ppcY[i][k];
                ps->ppcOutputSignal[i][k].re = ppcMeDelayed[i][k].re - f.re;
                ps->ppcOutputSignal[i][k].im = ppcMeDelayed[i][k].im - f.im;
            }
        }
        else
        {
            for (int j = 0; j < J; ++j)
                if (ps->ppbPathActive[i][j])
                    for (int k = 0; k < K; ++k)
                    {
                        // Both spectra were taken at the same ring position, so they belong to the
                        // same frame although no filter aligns them.
                        ps->ppcOutputSignal[i][k].re = ppcMeDelayed[i][k].re - ppcRefDelayed[j][k].re;
                        ps->ppcOutputSignal[i][k].im = ppcMeDelayed[i][k].im - ppcRefDelayed[j][k].im;
                    }
        }
    }

    // Step sizes.
    if (J > 0 && I > 0)
    {
        // A -1 in the very first entry asks for the fixed step in all paths and subbands. The
        // replacement is written to the caller's buffer, marker included, so zeroes set by the
        // loop below stay there until the caller writes the buffer again or pbStepsizeEstActive is
        // off.
        if (pppfStepsize[0][0][0] == -1.0f)
            for (int i = 0; i < I; ++i)
                for (int j = 0; j < J; ++j)
                    for (int k = 0; k < K; ++k)
                        pppfStepsize[i][j][k] = fMaxStep;
        for (int i = 0; i < I; ++i)
        {
            const bool bEst = TovixAlgCoreFieldLoad(&ps->pbStepsizeEstActive[i]) != 0;
            const bool bFrozen = TovixAlgCoreFieldLoad(&ps->pbNoAdaption[i]) != 0;
            for (int j = 0; j < J; ++j)
                for (int k = 0; k < K; ++k)
                {
                    T_FLOAT& mu = pppfStepsize[i][j][k];
                    if (!bEst)
                        mu = fMaxStep;
                    // A step of 0 stops the adaptation but not the filtering. This test comes last
                    // so that it also overrides the fixed step. With 4 start-up frames, frames 0
                    // to 3 do not adapt and frame 4 is the first that can.
                    if (bFrozen || k < iKeep || n < ps->iNumStartupFrames)
                        mu = 0.0f;
                }
        }
    }

    // Update: W += X x conj(E) x mu / (sum of the reference powers).
    for (int j = 0; j < J; ++j)
        TovixPalSumUpSquaredAbsOverRows2DComplex(ps->pppcHistory[j], ps->ppfPower[j], L, K);
    for (int i = 0; i < I && J > 0; ++i)
    {
        for (int k = 0; k < K; ++k)
        {
            // The power of all references together normalizes the step, including references that
            // are switched off, so each path of a channel moves with the same gain.
            T_FLOAT s = 0.0f;
            for (int j = 0; j < J; ++j)
                s += ps->ppfPower[j][k];
            // The step of reference 0 serves the whole channel, which matches the control, where
            // only that entry is computed. Almost silent references give a gain of 0 instead of a
            // huge one.
            const T_FLOAT q = s < 1e-15f ? 0.0f : pppfStepsize[i][0][k] / (s + 1e-15f);
            // This is the conjugate error times the normalized step. With a step of 0.5, a power
            // of 100 and an error of 2 + 4i, q is 0.005 and the gain 0.01 - 0.02i.
            ps->pcG[k] = tCx{ps->ppcE[i][k].re * q, -ps->ppcE[i][k].im * q};
        }
        // Subbands whose path does not adapt add nothing (gain 0).
        for (int j = 0; j < J; ++j)
        {
            tCx* pcGain = ps->pcMaskedGain;
            for (int k = 0; k < K; ++k)
                pcGain[k] = pppbActive[i][j][k] ? ps->pcG[k] : tCx{0.0f, 0.0f};
            // Uses the same pairing of partition and history slot as the filtering. Any other
            // pairing would correct a partition with a spectrum that had no part in its output.
            for (int l = 0; l < L; ++l)
                TovixPalMultAcc1DComplexWith1DComplex(ps->pppcHistory[j][(h - l + L) % L], pcGain,
                                                      ps->ppppcW[i][j][l], K);
        }
    }
    ps->iHistoryIndex = (h + 1) % L;

    // Reports the size of the unweighted filter output, not of the ME signal.
    for (int i = 0; i < I; ++i)
        for (int k = 0; k < K; ++k)
            ppfMagMe[i][k] = mag1(ps->ppcY[i][k]);

    // Output: the delayed input during the start-up; then the result, or
    // with the instability check the input where the result grew beyond
    // the tolerance (those filters shrink by the forgetting factor).
    for (int i = 0; i < I; ++i)
    {
        // The comparison includes the last start-up frame, unlike the one for the step sizes. With
        // 4 start-up frames, frames 0 to 4 pass the delayed input and frame 5 delivers the first
        // filtered result.
        if (n <= ps->iNumStartupFrames)
        {
            for (int k = 0; k < K; ++k)
                ppcMe[i][k] = ppcMeDelayed[i][k];
            continue;
        }
        if (!TovixAlgCoreFieldLoad(&ps->pbInstabilityCheck[i]))
        {
            for (int k = 0; k < K; ++k)
            {
                ppcMe[i][k] = ps->ppcOutputSignal[i][k];
                ps->ppiInstaCheckActive[i][k] = 0;
            }
            continue;
        }
        const T_FLOAT fTol = TovixAlgCoreFieldLoad(&ps->pfInstabilityTolerance[i]);
        const T_FLOAT fForget = TovixAlgCoreFieldLoad(&ps->pfForgottennessFactor[i]);
        for (int k = 0; k < K; ++k)
        {
            // The check runs per subband. With a tolerance of 2, a delayed input of 1 accepts
            // results below 2; a result of exactly 2 is rejected, and so is 0 against 0.
            if (mag1(ps->ppcOutputSignal[i][k]) < mag1(ppcMeDelayed[i][k]) * fTol)
            {
                ppcMe[i][k] = ps->ppcOutputSignal[i][k];
                ps->ppiInstaCheckActive[i][k] = 0;
                continue;
            }
            ppcMe[i][k] = ppcMeDelayed[i][k];
            // The filters of all references shrink in this subband, as the check cannot tell which
            // of them caused the growth. At the default of 0.9, ten rejected frames in a row leave
            // about 35 % of a coefficient, apart from what the updates add.
            for (int j = 0; j < J; ++j)
                for (int l = 0; l < L; ++l)
                {
                    ps->ppppcW[i][j][l][k].re *= fForget;
                    ps->ppppcW[i][j][l][k].im *= fForget;
                }
            ps->ppiInstaCheckActive[i][k] = 1;
        }
    }

    // The copies are needed because the delayed spectrum lies in the ring slot that the next frame
    // overwrites, and ppcMe already holds the result.
    for (int i = 0; i < I; ++i)
        for (int k = 0; k < K; ++k)
        {
            ppcErrorFreqDomain[i][k] = ps->ppcE[i][k];
            ppcSpecMeInSubBeforeCan[i][k] = ppcMeDelayed[i][k];
        }
    // The count only has to outlast the start-up, so it stops at a fixed value instead of
    // overflowing in a long run.
    if (ps->iFrameCounter < 100000)
        ps->iFrameCounter++;
}

int TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanReset(tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* ps)
{
    const int I = TovixAlgCoreAtLeastOne(ps->iNumMe), J = TovixAlgCoreAtLeastOne(ps->iNumRef);
    const int K = ps->iNumSubbands, L = ps->iFilterOrder;
    for (int d = 0; d < ps->iDelayLength; ++d)
    {
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
                ps->pppcMeBuffer[d][i][k] = tCx{0.1f, 0.1f};
        for (int j = 0; j < J; ++j)
            for (int k = 0; k < K; ++k)
                ps->pppcNoiseBuffer[d][j][k] = tCx{0.1f, 0.1f};
    }
    // Starts the start-up phase again, so the output is the delayed input until the rings hold
    // real frames.
    ps->iFrameCounter = 0;
    for (int j = 0; j < J; ++j)
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
                ps->pppcHistory[j][l][k] = tCx{0.0f, 0.0f};
    for (int i = 0; i < I; ++i)
    {
        for (int k = 0; k < K; ++k)
        {
            ps->ppcY[i][k] = tCx{0.0f, 0.0f};
            ps->ppcE[i][k] = tCx{0.0f, 0.0f};
        }
        for (int j = 0; j < J; ++j)
            for (int l = 0; l < L; ++l)
                for (int k = 0; k < K; ++k)
                    ps->ppppcW[i][j][l][k] = tCx{0.0f, 0.0f};
    }
    return 0;
}

// Accepts null and also takes a partly built instance, which the error paths of the init rely on.
int TovixAlgCoreMedsigproMesigproSigproNoiseredNoisecanFree(tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
