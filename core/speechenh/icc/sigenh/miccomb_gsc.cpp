/*
 * Implements two adaptive stages that work on subband spectra. The blocking stage turns the
 * microphone spectra into reference signals, either as differences of neighbours or by subtracting
 * a filtered copy of a common signal from each microphone. The interference stage filters its
 * reference signals, subtracts their sum from the main signal and also returns that sum. Both
 * stages keep the last N frames in rings, hold N complex taps per subband, and adapt them with a
 * step normalised by the power in the rings. Within a frame the order is fixed: store the newest
 * spectrum, filter, form the error, adapt, and only then advance the ring index.
 */
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"

#include <cmath>
#include <cstdio>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/range_check.h"
#include "core/speechenh/icc/sigenh/seat.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock tBlock;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc tInterfc;

// Expands to an expression on ps, so it works only where a module of that name is in scope. It
// keeps one row even when there are no outputs.
#define U_ROWS TovixAlgCoreAtLeastOne(ps->iNumBlockOut)
// The filter is laid out as output, tap, subband, while one ring of N frames is shared by all
// outputs. iNumFrames is a dimension here, so the settings have to be read before the allocation.
const tTovixAlgCoreModuleArray kBlockArrays[] = {
    TOVIX_MODULE_ARRAY(tBlock, ppcCombpfMiccombBlockFilter, U_ROWS, ps->iNumFrames, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBlock, ppcCombpfMiccombBlockFixedbfSignals, ps->iNumFrames, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBlock, ppcCombpfMiccombBlockFixedbfFiltered, U_ROWS, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBlock, pfCombpfMiccombBlockFixedbfNormVector, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBlock, pfCombpfMiccombBlockInvFixedbfNormVector, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBlock, ppcCombpfMiccombBlockNLMSUpdateVector, U_ROWS, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBlock, ppfCombpfMiccombBlockNLMSUpdateFactor, U_ROWS, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBlock, pfCombpfMiccombBlockFilterCoefficients, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tBlock, pfErrorShortTermPower, U_ROWS),
    TOVIX_MODULE_ARRAY(tBlock, pfShortTermPowerRatio, U_ROWS),
    TOVIX_MODULE_ARRAY(tBlock, pfStepsize, U_ROWS),
    TOVIX_MODULE_ARRAY(tBlock, pfMovingAveragePowerRatio, U_ROWS),
};
// Frame counts 1 .. 15; anything else keeps the present count with the
// module's own warning.
bool checkBlockFrames(const tTovixAlgCoreParam*, const char*, const char*, double dValue, double dKeep)
{
    // The conversion cuts the fraction off before the test, so 15.9 counts as 15 and passes, while
    // 0.9 counts as 0 and is refused.
    const T_INT i = static_cast<T_INT>(dValue);
    if (i >= 1 && i <= 15)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "Mic comb Blocking matrix number of time frames %f is not available. Set to %d. ", double(i),
                         int(dKeep));
    return false;
}
bool checkInterfcFrames(const tTovixAlgCoreParam*, const char*, const char*, double dValue, double dKeep)
{
    const T_INT i = static_cast<T_INT>(dValue);
    if (i >= 1 && i <= 15)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Interfc number of time frames %d is not available. Set to %f. ",
                         int(i), dKeep);
    return false;
}

// Under the seat's prefix "CombpfRow<r>Pos<p>".
const tTovixAlgCoreParam kBlockSettings[] = {
    TOVIX_PARAM(tBlock, iNumFrames, "%pMiccombBlockNumFrames")
        .byDefault(5)
        .range(1, 15)
        .shape()
        .ownerChecks(checkBlockFrames)
        .written("%p Miccomb Block NumFrames"),
    TOVIX_PARAM(tBlock, fBasicStepsize, "%pMiccombBlockBasicStepsize")
        .byDefault(0.1)
        .range(0.0, 1.0)
        .ownerChecks(TovixSigenhCheckRange)
        .describe("Mic comb Blocking matrix stepsize")
        .written("%p Miccomb Block Basic Stepsize"),
    TOVIX_PARAM(tBlock, fFilterLimit, "%pMiccombBlockFilterLimit")
        .byDefault(1000.0)
        .range(0.0, HUGE_VAL)
        .ownerChecks(TovixSigenhCheckRange)
        .describe("Mic comb Blocking matrix filter limit")
        .written("%p Miccomb Block Filter Limit"),
    TOVIX_PARAM(tBlock, bAdaptStepsize, "%pMiccombBlockAdaptStepsize")
        .byDefault(1)
        .written("%p Miccomb Block Adapt Stepsize"),
    TOVIX_PARAM(tBlock, fMaxStepsize, "%pMiccombBlockMaxStepsize")
        .byDefault(0.7)
        .range(0.0, HUGE_VAL)
        .ownerChecks(TovixSigenhCheckRange)
        .describe("Mic comb Blocking matrix maximum stepsize")
        .written("%p Miccomb Block Max Stepsize"),
};
const tTovixAlgCoreParamTable kBlockSettingsTable = TOVIX_PARAM_TABLE("Miccomb blocking matrix", kBlockSettings);
const tTovixAlgCoreParamTable* const kBlockTables[] = {&kBlockSettingsTable};
const tTovixAlgCoreModuleType kBlockType =
    TOVIX_MODULE_TYPE(tBlock, "Miccomb Block", "Miccomb Blocking matrix", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kBlockArrays, TOVIX_MODULE_COUNT(kBlockArrays), kBlockTables, TOVIX_MODULE_COUNT(kBlockTables));

// Here each signal has a ring and a frame counter of its own, because a signal may pause while
// others go on. Rows are allocated for all iNumBlockOut outputs, even when the type uses one
// signal fewer.
const tTovixAlgCoreModuleArray kInterfcArrays[] = {
    TOVIX_MODULE_ARRAY(tInterfc, pppcCombpfMiccombInterfcFilter, U_ROWS, ps->iNumFrames, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tInterfc, pppcCombpfMiccombInterfcBlockingSignals, U_ROWS, ps->iNumFrames, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tInterfc, pcCombpfMiccombInterfcFilteredBlockingSignal, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tInterfc, pcCombpfMiccombInterfcLMSUpdateVector, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tInterfc, pfCombpfMiccombInterfcNormVector, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tInterfc, pfCombpfMiccombInterfcInvNormVector, ps->iNumSubbands),
    TOVIX_MODULE_ARRAY(tInterfc, pfCombpfMiccombInterfcTimeFrameCounter, U_ROWS),
    TOVIX_MODULE_ARRAY(tInterfc, pfCombpfMiccombInterfcStepsize, ps->iNumSubbands),
};
#undef U_ROWS
// Under the seat's prefix "CombpfRow<r>Pos<p>".
const tTovixAlgCoreParam kInterfcSettings[] = {
    TOVIX_PARAM(tInterfc, bLimitFilter, "%pMiccombInterfcLimitFilter")
        .byDefault(1)
        .written("%p Miccomb Interfc Limit Filter"),
    TOVIX_PARAM(tInterfc, fFilterLimit, "%pMiccombInterfcFilterLimit")
        .byDefault(10000.0)
        .range(0.0, HUGE_VAL)
        .ownerChecks(TovixSigenhCheckRange)
        .describe("Interfc filter limit")
        .written("%p Miccomb Interfc Filter Limit"),
    TOVIX_PARAM(tInterfc, iNumFrames, "%pMiccombInterfcNumFrames")
        .byDefault(5)
        .range(1, 15)
        .shape()
        .ownerChecks(checkInterfcFrames)
        .written("%p Miccomb Interfc NumFrames"),
    TOVIX_PARAM(tInterfc, fStepsize, "%pMiccombInterfcStepsize")
        .byDefault(0.03)
        .range(0.0, 0.4)
        .ownerChecks(TovixSigenhCheckRange)
        .describe("Interfc stepsize")
        .written("%p Miccomb Interfc Stepsize"),
};
const tTovixAlgCoreParamTable kInterfcSettingsTable =
    TOVIX_PARAM_TABLE("Miccomb interference cancellation", kInterfcSettings);
const tTovixAlgCoreParamTable* const kInterfcTables[] = {&kInterfcSettingsTable};
const tTovixAlgCoreModuleType kInterfcType =
    TOVIX_MODULE_TYPE(tInterfc, "Miccomb Interfc", "Miccomb interference cancellation",
                      TOVIX_MODULE_PROFILER_UNDER_PARENT, kInterfcArrays, TOVIX_MODULE_COUNT(kInterfcArrays),
                      kInterfcTables, TOVIX_MODULE_COUNT(kInterfcTables));

// Offset of both broadband powers of the step-size control, and the range
// of its long-term ratio.
const T_FLOAT kPowerEps = 1e-10f;
// The long-term ratio is changed by multiplication only, so without bounds it could shrink towards
// zero or grow without end, and the division by it would lose its meaning.
const T_FLOAT kRatioMin = 1e-6f, kRatioMax = 1e6f;

inline T_FLOAT abs2(const tTovixAlgCoreComplex& c)
{
    return c.re * c.re + c.im * c.im;
}

// Scales real and imaginary part by the same factor, so an oversized tap keeps its phase. Example:
// 3+4i with a limit of 2.5 has the squared magnitude 25 against 6.25, g is 0.5 and the tap becomes
// 1.5+2i. A limit of 0 clears the taps.
void limitTaps(tTovixAlgCoreComplex* w, T_FLOAT fLimit, int K)
{
    // Compared squared: the square root is taken only for a tap beyond the
    // limit, which is rare.
    const T_FLOAT fLimit2 = fLimit * fLimit;
    for (int k = 0; k < K; ++k)
    {
        const T_FLOAT a2 = abs2(w[k]);
        if (a2 > fLimit2)
        {
            const T_FLOAT g = fLimit / std::sqrt(a2);
            w[k].re *= g;
            w[k].im *= g;
        }
    }
}

// Norm = sum over the ring slots of |slot|^2, again from the slots.
void recomputeNorm(T_FLOAT* pfNorm, tTovixAlgCoreComplex** ppcRing, int N, int K, bool bFirst)
{
    // With bFirst set, slot 0 overwrites the old norm and the other slots add to it. With bFirst
    // clear, all slots add, which lets a caller sum several rings into one norm. Squared
    // magnitudes 1, 4 and 9 give 14, and a second ring holding 2 raises that to 16.
    for (int j = 0; j < N; ++j)
        for (int k = 0; k < K; ++k)
        {
            const T_FLOAT p = abs2(ppcRing[j][k]);
            pfNorm[k] = (bFirst && j == 0) ? p : pfNorm[k] + p;
        }
}

}  // namespace

// Below type 3 the signals are differences of neighbours, so four outputs give three signals; from
// type 3 on there is one per output. With no outputs and a lower type the result is -1, which the
// interference stage clamps to 0 before looping.
T_INT TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcNumSignals(T_INT iNumBlockOut, T_INT iMiccombType)
{
    return iMiccombType < 3 ? iNumBlockOut - 1 : iNumBlockOut;
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockGetType()
{
    return &kBlockType;
}

tBlock* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockInit(const tTovixAlgCoreConfig* psConfig,
                                                             tTovixAlgCoreMemManagement* psMem,
                                                             tTovixAlgCoreProfiler* psProfiler, T_INT iFftOrder,
                                                             T_INT iNumSubbands, T_FLOAT fSampleRate,
                                                             T_INT iFrameshift, const T_INT* piNumBlockOut,
                                                             T_INT iNumFixedBlockOut, T_INT iMiccombType, T_INT iRow,
                                                             T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC microphone combination blocking matrix...", TOVIX_MESSAGE_DEBUG);
    // The count is read through the pointer right away, so a null pointer has to be refused first.
    // Zero outputs are allowed.
    if (iNumSubbands < 1 || piNumBlockOut == nullptr || piNumBlockOut[0] < 0)
        return nullptr;
    // No used microphone (U = 0): no fixed output; the combination never
    // runs a beamformer type then.
    if (iNumFixedBlockOut < 0)
        iNumFixedBlockOut = 0;
    tBlock* ps = TovixAlgCoreModuleCreate<tBlock>(&kBlockType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->piNumBlockOut = piNumBlockOut;
    // The count is copied here and sizes both the arrays and the loops. A later change behind
    // piNumBlockOut does not reach them.
    ps->iNumBlockOut = piNumBlockOut[0];
    ps->iNumFixedBlockOut = iNumFixedBlockOut;
    ps->iMiccombType = iMiccombType;
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    // Defaults come first so that a setting missing from the configuration still has a value. Both
    // calls have to precede the allocation, which uses iNumFrames.
    TovixAlgCoreParamTableSetDefaults(&kBlockSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kBlockSettingsTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kBlockType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kBlockType, ps);
        return nullptr;
    }
    // Needs the allocated arrays. It gives the long-term ratios and step sizes their non-zero
    // starting values.
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockReset(ps);
    return ps;
}

// Subtracts each microphone from its neighbour, so whatever both carry equally cancels and only
// their differences remain. This path keeps no history and adapts nothing. Y and pbLong need one
// entry more than there are fixed outputs.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessFixed(tBlock* ps, const T_BOOL* pbLong,
                                                                  tTovixAlgCoreComplex** Y,
                                                                  tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands;
    for (int b = 0; b < ps->iNumFixedBlockOut; ++b)
    {
        // A difference is usable only if both of its microphones are. With four microphones and
        // microphone 1 flagged, outputs 0 and 1 are silenced and output 2 remains.
        if (pbLong[b] || pbLong[b + 1])
        {
            TovixPalSet1DComplexToZero(ppcOut[b], K);
            continue;
        }
        for (int k = 0; k < K; ++k)
        {
            ppcOut[b][k].re = Y[b][k].re - Y[b + 1][k].re;
            ppcOut[b][k].im = Y[b][k].im - Y[b + 1][k].im;
        }
    }
}

// Predicts each microphone spectrum Y[b] from the last N frames of X and returns the prediction
// error in E[b]. The error comes from the filter as it was before this frame's update. The power
// tracking runs even when bAdapt is 0; only the taps then stay as they are.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessAdaptive(tBlock* ps, T_BOOL bAdapt, const T_BOOL* pbLong,
                                                                     tTovixAlgCoreComplex** Y,
                                                                     tTovixAlgCoreComplex* X,
                                                                     tTovixAlgCoreComplex** E)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands, N = ps->iNumFrames, U = ps->iNumBlockOut;
    // Slot i receives the newest frame and has to keep that meaning until the taps are updated, so
    // the index moves on at the very end.
    const int i = ps->iFrameIndex;
    tTovixAlgCoreComplex** ring = ps->ppcCombpfMiccombBlockFixedbfSignals;
    T_FLOAT* pfNorm = ps->pfCombpfMiccombBlockFixedbfNormVector;
    // The norm is summed from the ring every frame: a running sum kept by
    // subtracting the overwritten slot leaves float residues far above the
    // true power after a large level drop.
    TovixPalCopy1DComplex(X, ring[i], K);
    recomputeNorm(pfNorm, ring, N, K, true);
    // Filter: tap j pairs with the frame j frames old, slot (i - j) mod N.
    for (int b = 0; b < U; ++b)
    {
        // Cleared even for a flagged output, so no prediction from an earlier frame is left in it.
        tTovixAlgCoreComplex* F = ps->ppcCombpfMiccombBlockFixedbfFiltered[b];
        TovixPalSet1DComplexToZero(F, K);
        if (pbLong[b])
            continue;
        // Adding N keeps the index from going negative, since the remainder of a negative number
        // is negative in C++. With N = 5 and i = 1, tap 3 reads slot 3, which was written three
        // frames ago.
        for (int j = 0; j < N; ++j)
            TovixPalMultAcc1DComplexWithConj1DComplex(ring[(i - j + N) % N], ps->ppcCombpfMiccombBlockFilter[b][j], F,
                                                      K);
    }
    // The error of a flagged output is forced to zero, which keeps that microphone out of whatever
    // consumes E.
    for (int b = 0; b < U; ++b)
    {
        if (pbLong[b])
        {
            TovixPalSet1DComplexToZero(E[b], K);
            continue;
        }
        const tTovixAlgCoreComplex* F = ps->ppcCombpfMiccombBlockFixedbfFiltered[b];
        for (int k = 0; k < K; ++k)
        {
            E[b][k].re = Y[b][k].re - F[k].re;
            E[b][k].im = Y[b][k].im - F[k].im;
        }
    }
    const T_FLOAT fBasic = TovixAlgCoreFieldLoad(&ps->fBasicStepsize);
    const T_FLOAT fMax = TovixAlgCoreFieldLoad(&ps->fMaxStepsize);
    // The step follows how the power of X compares with the power of the error, relative to the
    // usual value of that ratio. When X stands out more than usual the step grows; when the error
    // dominates it shrinks.
    if (TovixAlgCoreFieldLoad(&ps->bAdaptStepsize))
    {
        T_FLOAT fP = 0.0f;
        for (int k = 0; k < K; ++k)
            fP += abs2(X[k]);
        // Half of the new frame and half of the past, so a jump in power is followed within a few
        // frames. The error power below is smoothed in the same way to keep the two comparable.
        ps->fFixedbfShortTermPower += 0.5f * (fP - ps->fFixedbfShortTermPower);
        for (int b = 0; b < U; ++b)
        {
            // An instationary output is forced to 0: its power says nothing
            // about the adaptation, so its ratio and average stay.
            if (pbLong[b])
            {
                // The output does not adapt in this frame, so the step is only set back to its
                // basic value.
                ps->pfStepsize[b] = fBasic;
                continue;
            }
            T_FLOAT fE = 0.0f;
            for (int k = 0; k < K; ++k)
                fE += abs2(E[b][k]);
            ps->pfErrorShortTermPower[b] += 0.5f * (fE - ps->pfErrorShortTermPower[b]);
            // The offset on both sides turns silence into a ratio of 1 instead of a division of
            // zero by zero.
            const T_FLOAT fRatio =
                (ps->fFixedbfShortTermPower + kPowerEps) / (ps->pfErrorShortTermPower[b] + kPowerEps);
            T_FLOAT fAvg = ps->pfMovingAveragePowerRatio[b];
            // The average moves by one percent per frame towards the current ratio, however far
            // away that is, so a single outlier hardly shifts it. From 0.5 and a ratio of 2 it
            // goes to 0.505.
            fAvg *= fAvg < fRatio ? 1.01f : 0.99f;
            fAvg = fAvg < kRatioMin ? kRatioMin : (fAvg > kRatioMax ? kRatioMax : fAvg);
            ps->pfMovingAveragePowerRatio[b] = fAvg;
            ps->pfShortTermPowerRatio[b] = fRatio / fAvg;
            // Continuing those numbers, 2 / 0.505 is about 3.96, and a basic step of 0.1 becomes
            // 0.396. A ratio of 4 would give 0.792 and is capped at the default maximum of 0.7.
            const T_FLOAT fStep = ps->pfShortTermPowerRatio[b] * fBasic;
            ps->pfStepsize[b] = fStep < fMax ? fStep : fMax;
        }
    }
    else
        TovixPalSet1DFloatToValue(ps->pfStepsize, U, fBasic);
    if (bAdapt)
    {
        T_FLOAT* pfInv = ps->pfCombpfMiccombBlockInvFixedbfNormVector;
        // A subband with hardly any power in the ring gets the factor 0 and does not adapt.
        // Dividing by such a small norm would blow up the update.
        for (int k = 0; k < K; ++k)
            pfInv[k] = pfNorm[k] < 1e-5f ? 0.0f : 1.0f / (pfNorm[k] + 1e-15f);
        const T_FLOAT fLimit = TovixAlgCoreFieldLoad(&ps->fFilterLimit);
        for (int b = 0; b < U; ++b)
        {
            // Written before the flag is tested, so the factors of a flagged output are current
            // too, although its taps are not touched.
            T_FLOAT* pfFactor = ps->ppfCombpfMiccombBlockNLMSUpdateFactor[b];
            for (int k = 0; k < K; ++k)
                pfFactor[k] = pfInv[k] * ps->pfStepsize[b];
            if (pbLong[b])
                continue;
            // Holds the conjugate of the error times the normalised step. The conjugate is needed
            // because the prediction multiplies the ring with the conjugated taps; without the
            // minus sign the taps would not move along the error gradient.
            tTovixAlgCoreComplex* u = ps->ppcCombpfMiccombBlockNLMSUpdateVector[b];
            for (int k = 0; k < K; ++k)
            {
                u[k].re = E[b][k].re * pfFactor[k];
                u[k].im = -E[b][k].im * pfFactor[k];
            }
            // Has to pair taps and slots exactly as the filter loop above does, otherwise a tap
            // would be corrected with a frame it did not see. Each tap is limited right after its
            // own update.
            for (int j = 0; j < N; ++j)
            {
                TovixPalMultAcc1DComplexWith1DComplex(ring[(i - j + N) % N], u, ps->ppcCombpfMiccombBlockFilter[b][j],
                                                      K);
                limitTaps(ps->ppcCombpfMiccombBlockFilter[b][j], fLimit, K);
            }
        }
    }
    else
        TovixPalSet1DFloatToValue(ps->pfStepsize, U, fBasic);
    // Wraps from N - 1 to 0, where the oldest frame will be overwritten next.
    ps->iFrameIndex = (i + 1) % N;
}

// Drops all that was learned and the stored frames. The ring index may stay where it is, because
// every slot is zero afterwards and any slot can be the first. Null is accepted and returns 0.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockReset(tBlock* ps)
{
    if (ps == nullptr)
        return 0;
    const int K = ps->iNumSubbands, N = ps->iNumFrames, U = TovixAlgCoreAtLeastOne(ps->iNumBlockOut);
    TovixPalSet1DFloatToZero(ps->pfCombpfMiccombBlockFixedbfNormVector, K);
    for (int b = 0; b < U; ++b)
        for (int j = 0; j < N; ++j)
            TovixPalSet1DComplexToZero(ps->ppcCombpfMiccombBlockFilter[b][j], K);
    for (int j = 0; j < N; ++j)
        TovixPalSet1DComplexToZero(ps->ppcCombpfMiccombBlockFixedbfSignals[j], K);
    // The average is multiplied from frame to frame, so it has to start above zero. From 0.5, a
    // first ratio of 1 gives a step of about twice the basic one.
    TovixPalSet1DFloatToValue(ps->pfMovingAveragePowerRatio, U, 0.5f);
    TovixPalSet1DFloatToValue(ps->pfStepsize, U, ps->fBasicStepsize);
    return 0;
}

// Null counts as already freed and returns 0, otherwise the result is that of the destruction.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(tBlock* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kBlockType, ps);
}

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcGetType()
{
    return &kInterfcType;
}

// Follows the same order as the blocking stage: copy the counts, set defaults, read the settings,
// and allocate last because the tap count is a setting. A failed allocation destroys the module
// and returns null.
tInterfc* TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcInit(const tTovixAlgCoreConfig* psConfig,
                                                                 tTovixAlgCoreMemManagement* psMem,
                                                                 tTovixAlgCoreProfiler* psProfiler, T_INT iFftOrder,
                                                                 T_INT iNumSubbands, T_FLOAT fSampleRate,
                                                                 T_INT iFrameshift, const T_INT* piNumBlockOut,
                                                                 T_INT iNumFixedBlockOut, T_INT iMiccombType,
                                                                 T_INT iRow, T_INT iPos)
{
    TovixAlgCoreMessage("Initialization of the ICC microphone combination interference cancellation...",
                        TOVIX_MESSAGE_DEBUG);
    if (iNumSubbands < 1 || piNumBlockOut == nullptr || piNumBlockOut[0] < 0)
        return nullptr;
    // No used microphone (U = 0): no fixed output; the combination never
    // runs a beamformer type then.
    if (iNumFixedBlockOut < 0)
        iNumFixedBlockOut = 0;
    tInterfc* ps = TovixAlgCoreModuleCreate<tInterfc>(&kInterfcType, psMem, psProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftOrder = iFftOrder;
    ps->iNumSubbands = iNumSubbands;
    ps->iNumBlockOut = piNumBlockOut[0];
    ps->iNumFixedBlockOut = iNumFixedBlockOut;
    ps->iMiccombType = iMiccombType;
    char pcSeat[64];
    TovixSigenhSeatPrefix(pcSeat, iRow, iPos);
    TovixAlgCoreParamTableSetDefaults(&kInterfcSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kInterfcSettingsTable, ps, pcSeat, psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kInterfcType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kInterfcType, ps);
        return nullptr;
    }
    // Process takes its step from this per-subband array and not from fStepsize itself.
    TovixPalSet1DFloatToValue(ps->pfCombpfMiccombInterfcStepsize, iNumSubbands, ps->fStepsize);
    // May be -1 when there are no outputs, so users of the field have to clamp it as Process does.
    ps->iNumBlockSignals = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcNumSignals(ps->iNumBlockOut, iMiccombType);
    return ps;
}

// Treats the signals in S as references for the interference in X. The filtered references of all
// usable signals are summed into one estimate, which is subtracted from X, and the single
// remaining error drives the update of every filter. A signal that is not usable takes no part in
// the frame: its ring, taps and counter stay as they are.
void TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcProcess(tInterfc* ps, T_BOOL bAdapt, const T_BOOL* pbLong,
                                                               tTovixAlgCoreComplex* X, tTovixAlgCoreComplex** S,
                                                               tTovixAlgCoreComplex* pcOut,
                                                               tTovixAlgCoreComplex* pcResInterf,
                                                               const T_BOOL* pbAdaptSbb)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int K = ps->iNumSubbands, N = ps->iNumFrames;
    const int iType = TovixAlgCoreFieldLoad(&ps->iMiccombType);
    int B = TovixAlgCoreFieldLoad(&ps->iNumBlockSignals);
    // Keeps the loops inside the allocated rows and turns a negative count into no signals at all.
    // In that case pcOut is simply X and the estimate is zero.
    B = B < 0 ? 0 : (B > ps->iNumBlockOut ? ps->iNumBlockOut : B);
    // For type 2, signal b is tied to microphones b and b + 1, as in the fixed differences, so a
    // flag on either one rules it out. That is why type 2 has one signal fewer than microphones: b
    // + 1 then still names an existing one.
    auto valid = [&](int b) { return !pbLong[b] && (iType != 2 || !pbLong[b + 1]); };
    T_FLOAT* pfNorm = ps->pfCombpfMiccombInterfcNormVector;
    T_INT* piCounter = ps->pfCombpfMiccombInterfcTimeFrameCounter;
    // Only usable signals are stored, so a ring holds the last N usable frames of its signal,
    // without gaps for the frames it missed.
    for (int b = 0; b < B; ++b)
        if (valid(b))
            TovixPalCopy1DComplex(S[b], ps->pppcCombpfMiccombInterfcBlockingSignals[b][piCounter[b]], K);
    // One norm for all signals: every slot ever written stays counted until
    // it is overwritten, so the norm is the sum over all rings, summed again
    // every frame (no running sum to drift).
    const int iRows = TovixAlgCoreAtLeastOne(ps->iNumBlockOut);
    // Only the first ring starts the norm afresh, the others add to it. The loop covers all
    // allocated rows, not just the B in use.
    for (int b = 0; b < iRows; ++b)
        recomputeNorm(pfNorm, ps->pppcCombpfMiccombInterfcBlockingSignals[b], N, K, b == 0);
    tTovixAlgCoreComplex* F = ps->pcCombpfMiccombInterfcFilteredBlockingSignal;
    TovixPalSet1DComplexToZero(F, K);
    // F collects the contributions of all signals and taps, so it is cleared once before this loop
    // and not per signal.
    for (int b = 0; b < B; ++b)
    {
        if (!valid(b))
            continue;
        const int i = piCounter[b];
        for (int j = 0; j < N; ++j)
            TovixPalMultAcc1DComplexWithConj1DComplex(ps->pppcCombpfMiccombInterfcBlockingSignals[b][(i - j + N) % N],
                                                      ps->pppcCombpfMiccombInterfcFilter[b][j], F, K);
    }
    // The estimate and the output always add up to X again. X is read after pcResInterf is
    // written, so these two must not share storage.
    for (int k = 0; k < K; ++k)
    {
        pcResInterf[k] = F[k];
        pcOut[k].re = X[k].re - F[k].re;
        pcOut[k].im = X[k].im - F[k].im;
    }
    if (bAdapt)
    {
        T_FLOAT* pfInv = ps->pfCombpfMiccombInterfcInvNormVector;
        tTovixAlgCoreComplex* u = ps->pcCombpfMiccombInterfcLMSUpdateVector;
        // All filters share one error and one norm, so a single update vector serves them all.
        // pbAdaptSbb freezes individual subbands by setting their factor to 0, and it is read only
        // when bAdapt is set. Example: a norm of 2 and a step of 0.03 give a factor of 0.015.
        for (int k = 0; k < K; ++k)
        {
            T_FLOAT f = pfNorm[k] < 1e-5f ? 0.0f : 1.0f / (pfNorm[k] + 1e-15f);
            f *= ps->pfCombpfMiccombInterfcStepsize[k];
            pfInv[k] = pbAdaptSbb[k] ? f : 0.0f;
            u[k].re = pcOut[k].re * pfInv[k];
            // Conjugated for the same reason as in the blocking stage: the filter sum above uses
            // the conjugated taps.
            u[k].im = -pcOut[k].im * pfInv[k];
        }
        const bool bLimit = TovixAlgCoreFieldLoad(&ps->bLimitFilter) != 0;
        const T_FLOAT fLimit = TovixAlgCoreFieldLoad(&ps->fFilterLimit);
        for (int b = 0; b < B; ++b)
        {
            if (!valid(b))
                continue;
            // The counter still points to the frame stored at the top, so the taps meet the same
            // slots as in the filter sum.
            const int i = piCounter[b];
            for (int j = 0; j < N; ++j)
            {
                TovixPalMultAcc1DComplexWith1DComplex(ps->pppcCombpfMiccombInterfcBlockingSignals[b][(i - j + N) % N],
                                                      u, ps->pppcCombpfMiccombInterfcFilter[b][j], K);
                // Unlike in the blocking stage, the limit can be switched off here by a setting.
                if (bLimit)
                    limitTaps(ps->pppcCombpfMiccombInterfcFilter[b][j], fLimit, K);
            }
        }
    }
    // Runs whether or not the taps adapted, since the rings took a new frame in either case. It
    // has to use the same test as the store above; otherwise a ring would skip a slot or overwrite
    // its newest frame.
    for (int b = 0; b < B; ++b)
        if (valid(b))
            piCounter[b] = (piCounter[b] + 1) % N;
}

// Clears the taps and rings of every allocated row. The counters are left alone, as their position
// makes no difference in rings full of zeros, and the step sizes set by Init are kept.
int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcReset(tInterfc* ps)
{
    if (ps == nullptr)
        return 0;
    const int K = ps->iNumSubbands, N = ps->iNumFrames, U = TovixAlgCoreAtLeastOne(ps->iNumBlockOut);
    TovixPalSet1DFloatToZero(ps->pfCombpfMiccombInterfcNormVector, K);
    for (int b = 0; b < U; ++b)
        for (int j = 0; j < N; ++j)
        {
            TovixPalSet1DComplexToZero(ps->pppcCombpfMiccombInterfcFilter[b][j], K);
            TovixPalSet1DComplexToZero(ps->pppcCombpfMiccombInterfcBlockingSignals[b][j], K);
        }
    return 0;
}

int TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcFree(tInterfc* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kInterfcType, ps);
}
