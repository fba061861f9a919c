/*
 * Turns receive-beam spectra and stretched signal copies into one frame of correlation magnitudes
 * per call. Process runs in a fixed order: it stores the beams' new spectra in a history ring,
 * turns newly arrived copy frames into conjugate partitions, forms the sums from both, and finally
 * transforms those sums back and writes magnitudes. Frame numbers stamped on history slots and
 * partitions decide what enters a sum, so old data is shut out by its stamp instead of by clearing
 * it. All scratch lives in the module struct, so two calls on one instance must not run at the
 * same time. Window frame 0 starts everything afresh.
 */
#include "core/uwsigpro/sonar/correlator.h"

#include <cmath>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_lanes.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/uwsigpro/common/free_child.h"
#include "core/uwsigpro/sonar/filterbanks.h"


namespace
{

typedef tTovixAlgCoreSonarCorrelation tCorr;

// The dimensions are read from ps, so Init must set every size field used here before it allocates
// the arrays. pfIfftBuff has no row because it only points into pfIfftBlock.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCorr, ppppcRefBuff, ps->iNumSignals, ps->iNumSpreads, ps->iNumPartitions, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tCorr, pppiRefFrame, ps->iNumSignals, ps->iNumSpreads, ps->iNumPartitions),
    TOVIX_MODULE_ARRAY(tCorr, pppfRefSplit, ps->iNumSignals * ps->iNumSpreads, ps->iNumPartitions,
                       2 * ps->iBandStride),
    TOVIX_MODULE_ARRAY(tCorr, pppfBfHistory, ps->iNumPartitions, ps->iNumBeams, 2 * ps->iBandStride),
    TOVIX_MODULE_ARRAY(tCorr, piHistoryFrame, ps->iNumPartitions),
    TOVIX_MODULE_ARRAY(tCorr, pfZeroPartition, 2 * ps->iBandStride),
    TOVIX_MODULE_ARRAY(tCorr, pfSumSplit, 2 * ps->iBandStride),
    TOVIX_MODULE_ARRAY(tCorr, piTermPart, ps->iNumPartitions),
    TOVIX_MODULE_ARRAY(tCorr, piTermSlot, ps->iNumPartitions),
    TOVIX_MODULE_ARRAY(tCorr, pppcSums, ps->iNumSignals * ps->iNumSpreads, ps->iNumBeams, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tCorr, ppfBeamTimedom, ps->iNumBeams, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tCorr, ppfBfAnalyBuf, ps->iNumBeams, ps->iFftSize),
    TOVIX_MODULE_ARRAY(tCorr, ppcBfSignal, ps->iNumBeams, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tCorr, pppfSiggenAnalyBuf, ps->iNumSignals, ps->iNumSpreads, ps->iFftSize),
    TOVIX_MODULE_ARRAY(tCorr, pfSiggenAnalyBufWind, ps->iFftSize),
    TOVIX_MODULE_ARRAY(tCorr, pcSiggenSignal, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tCorr, pfIfftBlock, ps->iFftSize + TOVIX_FB_ALIGN_PAD),
    TOVIX_MODULE_ARRAY(tCorr, pfAbsOut, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tCorr, ppbLocOutWriteIndicatorMatrix, ps->iNumSpreads, ps->iNumBeams),
    TOVIX_MODULE_ARRAY(tCorr, piLocElPos, ps->iNumSignals),
    TOVIX_MODULE_ARRAY(tCorr, piLocAscPos, ps->iNumSignals),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tCorr, "Correlation", "Correlation",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// The values index both kapcStageNames and apsStageProfilers, so a new stage needs a name pair
// here and a larger array in the struct.
enum
{
    STAGE_ZERO,
    STAGE_BEAMS,
    STAGE_COPIES,
    STAGE_MULTIPLY,
    STAGE_OUTPUT,
    NUM_STAGES
};
const char* const kapcStageNames[NUM_STAGES][2] = {{"One", "Buff to zero"},
                                                   {"Two", "Tranf. inc. sig"},
                                                   {"Three", "Transf siggen sig"},
                                                   {"4", "Multiply"},
                                                   {"Five", "Output signal"}};

// Measures one stage of a call to the end of the scope.
struct tStage
{
    tTovixAlgCoreProfiler* ps;
    explicit tStage(const tCorr* psCorr, int iStage) : ps(psCorr->apsStageProfilers[iStage])
    {
        TovixAlgCoreProfilerStart(ps);
    }
    ~tStage() { TovixAlgCoreProfilerStop(ps); }
};

// Halves away from zero.
int nearestInt(double d)
{
    // For example, 2.5 gives 3 and -2.5 gives -3. A bare cast would cut toward zero, and the lower
    // beam edge passed in here can be negative.
    return int(d < 0.0 ? std::ceil(d - 0.5) : std::floor(d + 0.5));
}

// No beam spectrum of an earlier frame enters a sum any more (what zeroing
// a ring of partial sums would do).
void forgetHistory(tCorr* ps)
{
    // termsOf accepts a slot only if its stamp equals a frame number of 0 or more, so -1 can never
    // match and the spectra themselves may stay as they are.
    for (int p = 0; p < ps->iNumPartitions; ++p)
        ps->piHistoryFrame[p] = -1;
}

// Clears the sliding sample blocks of copies and beams. Without this, the first transforms after a
// restart would still contain up to N - R samples from before it.
void zeroBlocks(tCorr* ps)
{
    for (int i = 0; i < ps->iNumSignals; ++i)
        for (int s = 0; s < ps->iNumSpreads; ++s)
            TovixPalSet1DFloatToZero(ps->pppfSiggenAnalyBuf[i][s], ps->iFftSize);
    for (int b = 0; b < ps->iNumBeams; ++b)
        TovixPalSet1DFloatToZero(ps->ppfBfAnalyBuf[b], ps->iFftSize);
}

// The band of a spectrum into a split row (see the header).
void splitBand(const tTovixAlgCoreComplex* pc, int k0, int iBins, int iStride, T_FLOAT* pf)
{
    // Needs iStride >= iBins. With 10 bins and a stride of 16, the real parts go to 0..9 and the
    // imaginary parts to 16..25; the padding between them is not written.
    for (int j = 0; j < iBins; ++j)
    {
        pf[j] = pc[k0 + j].re;
        pf[iStride + j] = pc[k0 + j].im;
    }
}

// The terms of one sum, in ascending partition order: term j multiplies
// partition piPart[j] (-1: zeros) by the beam's spectrum in history slot
// piSlot[j]; bFresh: the first term is partition 0 and the sum starts with
// its product, else from zero (plus the first product).
struct tTerms
{
    // Both lists point into scratch arrays of the module, so a tTerms is valid only until termsOf
    // is called again.
    const T_INT* piPart;
    const T_INT* piSlot;
    int n;
    bool bFresh;
    T_FLOAT* const* ppfRef;  // the split partitions of the signal and spread
    T_FLOAT* const* const* pppfHistory;
    const T_FLOAT* pfZero;
    int b;  // the beam
    // A missing partition still yields a row to read, so the bin loop needs no special case for
    // it.
    TOVIX_PAL_LANES_INLINE const T_FLOAT* ref(int j) const { return piPart[j] >= 0 ? ppfRef[piPart[j]] : pfZero; }
    TOVIX_PAL_LANES_INLINE const T_FLOAT* beam(int j) const { return pppfHistory[piSlot[j]][b]; }
};

// Per bin, in this order of operations: s = a0 x0 (or 0 + a0 x0), then
// s += a_j x_j, each complex product as (ar xr - ai xi, ar xi + ai xr).
// iStride lanes of each row (a multiple of 8), into the split row pfOut.
TOVIX_PAL_LANES_INLINE void sumTermsLanes(const tTerms& t, int iStride, T_FLOAT* pfOut)
{
    // Bins are the outer loop and terms the inner one, so a running sum stays in two lane
    // variables and is stored once. Whole lane groups also run across the padding, which is why
    // the stride must be a multiple of kLanes.
    for (int c = 0; c < iStride; c += kLanes)
    {
        tLanes vRe = TOVIX_LANES_SPLAT(0.0f), vIm = vRe;
        for (int j = 0; j < t.n; ++j)
        {
            const T_FLOAT* pfA = t.ref(j);
            const T_FLOAT* pfX = t.beam(j);
            const tLanes ar = TOVIX_LANES_LOAD(pfA + c), ai = TOVIX_LANES_LOAD(pfA + iStride + c);
            const tLanes xr = TOVIX_LANES_LOAD(pfX + c), xi = TOVIX_LANES_LOAD(pfX + iStride + c);
            const tLanes pr = ar * xr - ai * xi, pi = ar * xi + ai * xr;
            // Starting with the product differs from adding it to zero only in the sign of a zero:
            // 0 + (-0) gives +0, while the bare product keeps -0.
            if (j == 0 && t.bFresh)
            {
                vRe = pr;
                vIm = pi;
            }
            else
            {
                vRe = vRe + pr;
                vIm = vIm + pi;
            }
        }
        TOVIX_LANES_STORE(pfOut + c, vRe);
        TOVIX_LANES_STORE(pfOut + iStride + c, vIm);
    }
}

void sumTermsPlain(const tTerms& t, int iStride, T_FLOAT* pfOut)
{
    sumTermsLanes(t, iStride, pfOut);
}

#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
// The same inlined body as the plain variant, so both keep one order of operations. It may be
// entered only after the instruction set check in sumTerms.
TOVIX_PAL_LANES_AVX2_FN void sumTermsAvx2(const tTerms& t, int iStride, T_FLOAT* pfOut)
{
    sumTermsLanes(t, iStride, pfOut);
}
#endif

// Picks the variant at run time for each sum, so one binary also serves processors without AVX2.
void sumTerms(const tTerms& t, int iStride, T_FLOAT* pfOut)
{
#if defined(TOVIX_PAL_LANES_HAVE_AVX2)
    if (TovixPalLanesIsa() == TOVIX_PAL_LANES_AVX2)
    {
        sumTermsAvx2(t, iStride, pfOut);
        return;
    }
#endif
    sumTermsPlain(t, iStride, pfOut);
}

// The terms of signal i and spread s at window frame d (see the header):
// p = 0 .. M - 1 of frames d - (M - 1) + p in ascending p.  A frame before
// the window (or before a reset) brings no term; a partition built after
// the term's frame enters as zero.  The beam is set per beam.
tTerms termsOf(tCorr* ps, int i, int s, int d)
{
    // With M = 4 and d = 2, p = 0 asks for frame -1 and is skipped, while p = 1, 2, 3 take frames
    // 0, 1, 2: three terms, bFresh false. At d = 3, p = 0 takes frame 0 and bFresh becomes true.
    const int M = ps->iNumPartitions;
    const T_INT* piBuilt = ps->pppiRefFrame[i][s];
    tTerms t = {ps->piTermPart, ps->piTermSlot, 0, false, ps->pppfRefSplit[i * ps->iNumSpreads + s],
                ps->pppfBfHistory, ps->pfZeroPartition, 0};
    for (int p = 0; p < M; ++p)
    {
        const int f = d - (M - 1) + p;
        // The test for negative f must come first, since f % M would then be a negative index. The
        // stamp test drops slots that hold another frame or were forgotten.
        if (f < 0 || ps->piHistoryFrame[f % M] != f)
            continue;
        if (t.n == 0)
            t.bFresh = p == 0;
        // With M = 4, a partition 1 built in frame 2 meets frame 1 at d = 3 and counts as zeros;
        // at d = 4 it meets frame 2 and is used. The term is kept in both cases, so the order of
        // additions does not change.
        ps->piTermPart[t.n] = piBuilt[p] >= 0 && piBuilt[p] <= f ? p : -1;
        ps->piTermSlot[t.n] = f % M;
        ++t.n;
    }
    return t;
}

// The split sum back into the band of a spectrum.
void joinBand(const T_FLOAT* pf, int iStride, int k0, int iBins, tTovixAlgCoreComplex* pc)
{
    // Writes the band bins only; whatever the destination holds outside the band goes into the
    // inverse transform unchanged.
    for (int j = 0; j < iBins; ++j)
    {
        pc[k0 + j].re = pf[j];
        pc[k0 + j].im = pf[iStride + j];
    }
}

}  // namespace

// Counts the smaller entries for each signal, which is quadratic but needs no scratch. Breaking
// ties by index makes the ranks a permutation, so the inverse table has no holes. Steering {5, 2,
// 5} gives ranks {1, 0, 2} and signals by rank {1, 0, 2}.
void TovixAlgCoreSonarCorrelationRank(const T_INT* piSteer, T_INT* piRank, T_INT* piSignalOfRank, T_INT iCount)
{
    for (int i = 0; i < iCount; ++i)
    {
        int r = 0;
        for (int j = 0; j < iCount; ++j)
            if (piSteer[j] < piSteer[i] || (piSteer[j] == piSteer[i] && j < i))
                ++r;
        piRank[i] = r;
    }
    for (int i = 0; i < iCount; ++i)
        piSignalOfRank[piRank[i]] = i;
}

// The computed ends are not clamped to the fan: lo may be negative and hi may exceed the last
// beam. Process tests only beams 0 .. B - 1 against them; another caller must not use them
// directly as indices.
void TovixAlgCoreSonarCorrelationBeamRange(const tTovixAlgCoreSonarCorrelation* ps, T_INT i, T_INT iArea,
                                           const T_INT* piActiveSteerDir, T_INT iSteerCount, const T_INT* piRank,
                                           const T_INT* piSignalOfRank, T_FLOAT fRxResolution,
                                           T_FLOAT fTxResolution, T_INT iBeamformerType, T_FLOAT fAngularWidth,
                                           T_INT* piLo, T_INT* piHi)
{
    const int B = ps->iNumBeams;
    if (!ps->bLimitedCorr || iBeamformerType == 3)
    {
        *piLo = 0;
        *piHi = B - 1;
        return;
    }
    // The entry of the steering table this range belongs to: the signal's
    // own, or for pseudo-omni the beam area.
    const int iEntry = iBeamformerType == 2 ? iArea : i;
    // Returns the empty range 1..0 before the table is read or the resolution divides anything.
    // Written as a negated comparison, the resolution test also catches NaN.
    if (iEntry < 0 || iEntry >= iSteerCount || !(fRxResolution > 0.0f))
    {
        *piLo = 1;
        *piHi = 0;
        return;
    }
    // Converts an index on the transmit grid to a receive beam: at 2 degrees transmit and 1 degree
    // receive resolution, index 10 becomes beam 20.
    const double rho = double(fTxResolution) / double(fRxResolution);
    const double w = fAngularWidth;
    const int t = piActiveSteerDir[iEntry];
    // With both resolutions at 2 degrees, t = 10 and w = 20, lo is 10 - 5 = 5 and hi is 10 + 5 =
    // 15, both ends included.
    int lo = nearestInt(double(t) * rho - w / (2.0 * double(fRxResolution)));
    int hi = nearestInt(w / double(fRxResolution) + lo);
    // Drops the shared end beam: in the example above 5..15 becomes 5..14, so an area centred 10
    // beams further on starts at 15 without overlap.
    if (iBeamformerType == 2)
        --hi;
    else if (ps->bGaplessBeams && piRank != nullptr)
    {
        const int r = piRank[i];
        int iGapLo, iGapHi;
        if (r == 0)
            iGapLo = 0;
        else
        {
            const int tLower = piActiveSteerDir[piSignalOfRank[r - 1]];
            // At rho = 1 with neighbours 4 and 10, the lower sector ends at 7 and this one starts
            // at 8. Equal directions get no + 1: both include beam 10, where starting at 11 could
            // leave the later signal an empty range.
            iGapLo = tLower == t ? int(std::trunc(double(t) * rho))
                                 : int(std::trunc(double(t + tLower) * rho * 0.5)) + 1;
        }
        if (r == iSteerCount - 1)
            iGapHi = B - 1;
        else
        {
            const int tUpper = piActiveSteerDir[piSignalOfRank[r + 1]];
            iGapHi = int(std::trunc(double(tUpper + t) * rho * 0.5));
        }
        // When overlap is allowed, the result spans both ranges: gap limits 8..20 and a sector
        // 5..15 give 5..20. Otherwise the gap limits replace the sector completely and the angular
        // width has no effect.
        if (!ps->bPreventOverlapping)
        {
            iGapLo = iGapLo < lo ? iGapLo : lo;
            iGapHi = iGapHi > hi ? iGapHi : hi;
        }
        lo = iGapLo;
        hi = iGapHi;
    }
    *piLo = lo;
    *piHi = hi;
}

// Returns null on every failure, after releasing whatever was already built. The size fields come
// first because the children and arrays are made from them.
tTovixAlgCoreSonarCorrelation* TovixAlgCoreSonarCorrelationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumBeams, T_INT iDetectionSamples, T_INT iLowerBin, T_INT iUpperBin,
    T_INT iPulseFrames, T_INT iNumSignals, T_INT iNumSpreads, T_INT iMaxStretchedFrames, T_BOOL bLimitedCorr,
    T_BOOL bGaplessBeams, T_BOOL bPreventOverlapping)
{
    TovixAlgCoreMessage("Initialization of the correlation module...", 0);
    // The overlap-save blocks hold whole frames; the band indexes spectra.
    if (iFrameshift < 1 || iFftSize < 2 * iFrameshift || iFftSize % iFrameshift != 0 || iNumBeams < 1 ||
        iNumSignals < 1 || iNumSpreads < 1 || iPulseFrames < 0 || iLowerBin < 0 || iUpperBin > iFftSize / 2)
        return nullptr;
    // The rings and partitions grow with signals, spreads, beams and the
    // pulse: a configuration that would need more than the cap is refused
    // with a message instead of being allocated (or failing later).
    const double dPartitions = double(iFftSize / iFrameshift + iPulseFrames);
    // The leading double in each product keeps large settings from overflowing an integer before
    // the comparison. The three parts are sums, partitions and beam history: 2 signals, 1 spread,
    // 100 beams, 1025 bins and 10 partitions give 205000 + 20500 + 1025000 = 1250500 values.
    const double dValues = double(iNumSignals) * iNumSpreads * iNumBeams * (iFftSize / 2 + 1) +
                           double(iNumSignals) * iNumSpreads * dPartitions * (iFftSize / 2 + 1) +
                           dPartitions * iNumBeams * (iFftSize / 2 + 1);
    if (dValues > double(TOVIX_SONAR_CORRELATION_MAX_VALUES))
    {
        TovixAlgCoreMessagef(3,
                             "Correlation: %d signals, %d spreads, %d beams and %.0f partitions would need %.0f "
                             "complex values, at most %d are possible (NumberProcessedSignals, NumberSpreads, "
                             "PulseLength, the receive fan).",
                             int(iNumSignals), int(iNumSpreads), int(iNumBeams), dPartitions, dValues,
                             int(TOVIX_SONAR_CORRELATION_MAX_VALUES));
        return nullptr;
    }
    tCorr* ps = TovixAlgCoreModuleCreate<tCorr>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iFftSize = iFftSize;
    ps->iNumBins = iFftSize / 2 + 1;
    ps->iNumBeams = iNumBeams;
    ps->iNumSpreads = iNumSpreads;
    ps->iNumSignals = iNumSignals;
    ps->iMaxStretchedFrames = iMaxStretchedFrames;
    ps->iDetectionSamples = iDetectionSamples;
    ps->iDetectionFrames = iDetectionSamples / iFrameshift;
    ps->iPulseFrames = iPulseFrames;
    ps->iLowerBin = iLowerBin;
    ps->iUpperBin = iUpperBin;
    ps->iNumBandBins = iUpperBin >= iLowerBin ? iUpperBin - iLowerBin + 1 : 0;
    // 10 bins become 16 and 16 stay 16. An empty band is raised to 8, so the rows still have a
    // length.
    ps->iBandStride = (ps->iNumBandBins + 7) / 8 * 8;
    if (ps->iBandStride < 8)
        ps->iBandStride = 8;
    ps->iOverlap = iFftSize - iFrameshift;
    ps->iFramesPerFft = iFftSize / iFrameshift;
    ps->iNumPartitions = ps->iFramesPerFft + iPulseFrames;
    ps->bLimitedCorr = bLimitedCorr;
    ps->bGaplessBeams = bGaplessBeams;
    ps->bPreventOverlapping = bPreventOverlapping;
    ps->psSynthesis = TovixAlgCoreSonarSynthesisWithSqrtHann(ps->psMemManagement, ps->psProfiler,
                                                             "Correlation result", iFftSize, iFrameshift, fSampleRate,
                                                             iNumBeams);
    // The transform is tried only if the synthesis succeeded, so the null test on psFft below
    // covers both.
    ps->psFft = ps->psSynthesis != nullptr ? TovixAlgCorePalFftInit(ps->psMemManagement, iFftSize, TOVIX_PAL_FFT_REAL)
                                           : nullptr;
    // Free checks each child before releasing it and can therefore take this half-built module.
    if (ps->psFft == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSonarCorrelationFree(ps);
        return nullptr;
    }
    // A new node goes first under its parent: made last to first, the five
    // stand in their order ahead of the synthesis filterbank's.
    for (int k = NUM_STAGES - 1; k >= 0; --k)
        ps->apsStageProfilers[k] = TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, kapcStageNames[k][0],
                                                            kapcStageNames[k][1], iFrameshift, fSampleRate);
    // Process overwrites only the first iOverlap samples of this buffer, so the zeros behind them
    // are the padding of every partition. The forward transform must leave its input unchanged for
    // that to hold.
    TovixPalSet1DFloatToZero(ps->pfSiggenAnalyBufWind, iFftSize);
    ps->pfIfftBuff = TovixAlgCoreCommonFilterbankAlign64(ps->pfIfftBlock);
    forgetHistory(ps);
    for (int i = 0; i < iNumSignals; ++i)
        for (int s = 0; s < iNumSpreads; ++s)
            for (int p = 0; p < ps->iNumPartitions; ++p)
                ps->pppiRefFrame[i][s][p] = -1;
    return ps;
}

// Call once per frame with d counting up from 0 within a window. If a frame number is skipped, its
// term drops out of later sums because the slot carries a different stamp.
void TovixAlgCoreSonarCorrelationProcess(tTovixAlgCoreSonarCorrelation* ps, T_FLOAT**** ppppfStretched,
                                         T_INT** ppiFrameCount, T_INT** ppiNewFrames, tTovixAlgCoreComplex** ppcBeams,
                                         T_INT d, T_FLOAT**** ppppfOut, const T_INT* piActiveSteerCount,
                                         const T_INT* piActiveSteerDir, T_FLOAT fRxResolution, T_FLOAT fTxResolution,
                                         T_INT iBeamformerType, T_BOOL bNormalize, T_FLOAT fNormalizeValue,
                                         T_FLOAT fAngularWidth)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iFrameshift, N = ps->iFftSize, B = ps->iNumBeams, S = ps->iNumSpreads;
    const int M = ps->iNumPartitions;
    // A new window: every sum, partition and block starts from zero.
    if (d == 0)
    {
        const tStage sStage(ps, STAGE_ZERO);
        forgetHistory(ps);
        for (int i = 0; i < ps->iNumSignals; ++i)
            for (int s = 0; s < S; ++s)
                for (int p = 0; p < M; ++p)
                {
                    // Only the full spectra are cleared. The split rows that the sums read keep
                    // their old values, and the stamp of -1 set next is what stops termsOf from
                    // using them.
                    TovixPalSet1DComplexToZero(ps->ppppcRefBuff[i][s][p], ps->iNumBins);
                    ps->pppiRefFrame[i][s][p] = -1;
                }
        zeroBlocks(ps);
    }
    // The beams' frames and the spectra of their last N samples, kept in
    // the history slot of this frame.
    {
        const tStage sStage(ps, STAGE_BEAMS);
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynthesis, ppcBeams, ps->ppfBeamTimedom);
        // This slot held frame d - M, which has just left the range d - (M - 1) .. d that a sum
        // can ask for.
        ps->piHistoryFrame[d % M] = d;
        for (int b = 0; b < B; ++b)
        {
            T_FLOAT* pfBlock = ps->ppfBfAnalyBuf[b];
            // Slides the block by one frame and must be memmove, because source and destination
            // overlap when N is more than 2R. With N = 4 and R = 2, the block 1 2 3 4 followed by
            // samples 5 6 becomes 3 4 5 6.
            std::memmove(pfBlock, pfBlock + R, size_t(N - R) * sizeof(T_FLOAT));
            std::memcpy(pfBlock + N - R, ps->ppfBeamTimedom[b], size_t(R) * sizeof(T_FLOAT));
            TovixAlgCorePalFftForwardReal(ps->psFft, pfBlock, ps->ppcBfSignal[b]);
            splitBand(ps->ppcBfSignal[b], ps->iLowerBin, ps->iNumBandBins, ps->iBandStride,
                      ps->pppfBfHistory[d % M][b]);
        }
    }
    // Partitions of the copies' frames that arrived in this call.
    if (d <= M)
    {
        const tStage sStage(ps, STAGE_COPIES);
        for (int i = 0; i < ps->iNumSignals; ++i)
            for (int s = 0; s < S; ++s)
            {
                const int n = ppiFrameCount[i][s], kNew = ppiNewFrames[i][s];
                // n already includes the kNew frames, so they fill partitions n - kNew .. n - 1: n
                // = 5 and kNew = 2 fill 3 and 4. The test keeps that range inside 0 .. M - 1; a
                // copy that fails it gets no partition in this call.
                if (n > M || kNew <= 0 || n < kNew)
                    continue;
                T_FLOAT* pfCopy = ps->pppfSiggenAnalyBuf[i][s];
                for (int j = 0; j < kNew; ++j)
                {
                    std::memmove(pfCopy, pfCopy + R, size_t(N - R) * sizeof(T_FLOAT));
                    std::memcpy(pfCopy + N - R, ppppfStretched[i][s][j], size_t(R) * sizeof(T_FLOAT));
                    // Takes the older part of the block and leaves out the newest frame. With N =
                    // 2R, the first arrival therefore yields a partition of zeros and the second
                    // one holds the first frame.
                    std::memcpy(ps->pfSiggenAnalyBufWind, pfCopy, size_t(ps->iOverlap) * sizeof(T_FLOAT));
                    TovixAlgCorePalFftForwardReal(ps->psFft, ps->pfSiggenAnalyBufWind, ps->pcSiggenSignal);
                    // The conjugate turns the later product of spectra into a correlation; without
                    // it the sum would be a convolution.
                    TovixPalConj1DComplexToDest(ps->pcSiggenSignal, ps->ppppcRefBuff[i][s][n - kNew + j],
                                                ps->iNumBins);
                    ps->pppiRefFrame[i][s][n - kNew + j] = d;
                    splitBand(ps->ppppcRefBuff[i][s][n - kNew + j], ps->iLowerBin, ps->iNumBandBins,
                              ps->iBandStride, ps->pppfRefSplit[i * S + s][n - kNew + j]);
                }
            }
    }
    // Sums, read-out and the magnitude frames.
    const int iSteerCount = piActiveSteerCount != nullptr ? *piActiveSteerCount : 0;
    // Ranks serve only gapless limited correlation with these two beamformer types; otherwise
    // BeamRange receives a null rank table and keeps the plain sector.
    const bool bRanks = ps->bLimitedCorr && ps->bGaplessBeams && (iBeamformerType == 0 || iBeamformerType == 1);
    // The rank arrays have one entry per signal, so a longer steering table is cut here. With
    // fewer directions than signals, the signals left over get an empty range.
    const int iRankCount = iSteerCount < ps->iNumSignals ? iSteerCount : ps->iNumSignals;
    if (bRanks)
        TovixAlgCoreSonarCorrelationRank(piActiveSteerDir, ps->piLocElPos, ps->piLocAscPos, iRankCount);
    // The flags tell the read-out whether a beam of row 0 has been written in this call, so the
    // caller need not clear the output.
    if (ps->bLimitedCorr)
        for (int s = 0; s < S; ++s)
            TovixPalSet1DBoolToValue(ps->ppbLocOutWriteIndicatorMatrix[s], B, 0);
    // The inverse transforms run unscaled; their 1/N rides on the factor.
    const T_FLOAT g = (bNormalize ? fNormalizeValue : 1.0f) / T_FLOAT(N);
    // Every beam of signal i and spread s in order, fn(s, b, in the signal's
    // sector): both passes below walk the same beams.
    const auto forEachBeam = [&](int i, auto&& fn) {
        const bool bRanked = bRanks && i < iRankCount;
        int iArea = i;
        int lo = 0, hi = -1;
        const auto range = [&]() {
            TovixAlgCoreSonarCorrelationBeamRange(ps, i, iArea, piActiveSteerDir, bRanks ? iRankCount : iSteerCount,
                                                  bRanked ? ps->piLocElPos : nullptr, ps->piLocAscPos, fRxResolution,
                                                  fTxResolution, iBeamformerType, fAngularWidth, &lo, &hi);
        };
        for (int s = 0; s < S; ++s)
        {
            // The previous spread may have moved on to later areas, so each spread starts again at
            // the signal's own.
            iArea = i;
            range();
            for (int b = 0; b < B; ++b)
            {
                // Pseudo-omni: the signal's further beam areas, S apart.
                while (ps->bLimitedCorr && iBeamformerType == 2 && b > hi &&
                       iArea + ps->iNumSignals < iSteerCount)
                {
                    // With 3 signals and 7 directions, signal 0 works through entries 0, 3 and 6.
                    // Beams only count upward, so the entries must ascend; the loop may pass
                    // several ranges that already lie behind b.
                    iArea += ps->iNumSignals;
                    range();
                }
                fn(s, b, b >= lo && b <= hi);
            }
        }
    };
    // The sums of every beam of a signal's sectors, then their read-out.
    {
        const tStage sStage(ps, STAGE_MULTIPLY);
        for (int i = 0; i < ps->iNumSignals; ++i)
        {
            tTerms sTerms = {};
            int iTermsOf = -1;
            forEachBeam(i, [&](int s, int b, bool bIn) {
                if (!bIn)
                    return;
                // The term list depends on signal and spread but not on the beam, so it is built
                // at the first beam inside the sector and reused for the rest. This relies on
                // forEachBeam finishing one spread before the next, as the lists share one
                // scratch.
                if (iTermsOf != s)
                {
                    sTerms = termsOf(ps, i, s, d);
                    iTermsOf = s;
                }
                sTerms.b = b;
                sumTerms(sTerms, ps->iBandStride, ps->pfSumSplit);
                joinBand(ps->pfSumSplit, ps->iBandStride, ps->iLowerBin, ps->iNumBandBins,
                         ps->pppcSums[i * S + s][b]);
            });
        }
    }
    const tStage sStage(ps, STAGE_OUTPUT);
    for (int i = 0; i < ps->iNumSignals; ++i)
    {
        forEachBeam(i, [&](int s, int b, bool bIn) {
            if (!bIn)
            {
                // The first signal to reach an unwritten beam clears it, so beams outside every
                // sector end as zeros. A beam already written is left alone, which preserves
                // another signal's result.
                if (ps->bLimitedCorr && !ps->ppbLocOutWriteIndicatorMatrix[s][b])
                {
                    TovixPalSet1DFloatToZero(ppppfOut[0][s][b], R);
                    ps->ppbLocOutWriteIndicatorMatrix[s][b] = 1;
                }
                return;
            }
            TovixAlgCorePalFftInverseRealUnscaled(ps->psFft, ps->pppcSums[i * S + s][b], ps->pfIfftBuff);
            // Without limited correlation the magnitudes go straight out.
            T_FLOAT* pfAbs = ps->bLimitedCorr ? ps->pfAbsOut : ppppfOut[i][s][b];
            // Only the first R of the N samples are read; the others contain wrap-around of the
            // circular correlation.
            for (int m = 0; m < R; ++m)
                pfAbs[m] = std::fabs(ps->pfIfftBuff[m]) * g;
            if (ps->bLimitedCorr && !ps->ppbLocOutWriteIndicatorMatrix[s][b])
            {
                TovixPalCopy1DFloat(ps->pfAbsOut, ppppfOut[0][s][b], R);
                ps->ppbLocOutWriteIndicatorMatrix[s][b] = 1;
            }
            else if (ps->bLimitedCorr)
            {
                // Where sectors overlap, magnitudes are added, not signed values: 0.2 from one
                // signal and 0.3 from another give 0.5.
                T_FLOAT* pfOut = ppppfOut[0][s][b];
                for (int m = 0; m < R; ++m)
                    pfOut[m] += ps->pfAbsOut[m];
            }
        });
    }
}

int TovixAlgCoreSonarCorrelationReset(tTovixAlgCoreSonarCorrelation* ps)
{
    // Partitions and their build frames survive, so the same window can go on. Its next sum then
    // has the current beam frame as its only term, and the history fills up again from there.
    zeroBlocks(ps);
    forgetHistory(ps);
    return 0;
}

int TovixAlgCoreSonarCorrelationFree(tTovixAlgCoreSonarCorrelation* ps)
{
    if (ps == nullptr)
        return 0;
    // If this fails, the function returns with the transform, the stage profilers and the module
    // still in place.
    const int iResult = TovixUwsigproFreeChild(&ps->psSynthesis, TovixAlgCoreCommonFilterbankSynthesisFree);
    if (iResult != 0)
        return iResult;
    if (ps->psFft != nullptr)
    {
        TovixAlgCorePalFftFree(ps->psFft);
        ps->psFft = nullptr;
    }
    // The stage nodes are released through ps->psMemManagement, so this must happen before the
    // module itself is destroyed below.
    for (tTovixAlgCoreProfiler*& psStage : ps->apsStageProfilers)
        if (psStage != nullptr)
        {
            TovixAlgCoreProfilerDeinit(psStage, ps->psMemManagement);
            psStage = nullptr;
        }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
