#include "core/uwsigpro/sonar/correlator.h"

#include <cmath>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/uwsigpro/sonar/filterbanks.h"

namespace
{

typedef tTovixAlgCoreSonarCorrelation tCorr;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tCorr, ppppcRefBuff, ps->iNumSignals, ps->iNumSpreads, ps->iNumPartitions, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tCorr, ppppcCorrRingBuffer, ps->iNumSignals * (ps->iNumPartitions - 1), ps->iNumSpreads,
                       ps->iNumBeams, ps->iNumBins),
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
    return int(d < 0.0 ? std::ceil(d - 0.5) : std::floor(d + 0.5));
}

void zeroRings(tCorr* ps)
{
    const int iRows = ps->iNumSignals * (ps->iNumPartitions - 1);
    for (int r = 0; r < iRows; ++r)
        for (int s = 0; s < ps->iNumSpreads; ++s)
            for (int b = 0; b < ps->iNumBeams; ++b)
                TovixPalSet1DComplexToZero(ps->ppppcCorrRingBuffer[r][s][b], ps->iNumBins);
}

void zeroBlocks(tCorr* ps)
{
    for (int i = 0; i < ps->iNumSignals; ++i)
        for (int s = 0; s < ps->iNumSpreads; ++s)
            TovixPalSet1DFloatToZero(ps->pppfSiggenAnalyBuf[i][s], ps->iFftSize);
    for (int b = 0; b < ps->iNumBeams; ++b)
        TovixPalSet1DFloatToZero(ps->ppfBfAnalyBuf[b], ps->iFftSize);
}

// acc[k] += a[k] * x[k] over [k0, k1].
inline void macBand(tTovixAlgCoreComplex* pcAcc, const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcX,
                    int k0, int k1)
{
    for (int k = k0; k <= k1; ++k)
    {
        const float ar = pcA[k].re, ai = pcA[k].im, xr = pcX[k].re, xi = pcX[k].im;
        pcAcc[k].re += ar * xr - ai * xi;
        pcAcc[k].im += ar * xi + ai * xr;
    }
}

// acc[k] = a[k] * x[k] over [k0, k1].
inline void mulBand(tTovixAlgCoreComplex* pcAcc, const tTovixAlgCoreComplex* pcA, const tTovixAlgCoreComplex* pcX,
                    int k0, int k1)
{
    for (int k = k0; k <= k1; ++k)
    {
        const float ar = pcA[k].re, ai = pcA[k].im, xr = pcX[k].re, xi = pcX[k].im;
        pcAcc[k].re = ar * xr - ai * xi;
        pcAcc[k].im = ar * xi + ai * xr;
    }
}

}  // namespace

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
    if (iEntry < 0 || iEntry >= iSteerCount || !(fRxResolution > 0.0f))
    {
        *piLo = 1;
        *piHi = 0;
        return;
    }
    const double rho = double(fTxResolution) / double(fRxResolution);
    const double w = fAngularWidth;
    const int t = piActiveSteerDir[iEntry];
    int lo = nearestInt(double(t) * rho - w / (2.0 * double(fRxResolution)));
    int hi = nearestInt(w / double(fRxResolution) + lo);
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
    const double dValues = double(iNumSignals) * iNumSpreads * (dPartitions - 1.0) * iNumBeams * (iFftSize / 2 + 1) +
                           double(iNumSignals) * iNumSpreads * dPartitions * (iFftSize / 2 + 1);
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
    ps->iOverlap = iFftSize - iFrameshift;
    ps->iFramesPerFft = iFftSize / iFrameshift;
    ps->iNumPartitions = ps->iFramesPerFft + iPulseFrames;
    ps->bLimitedCorr = bLimitedCorr;
    ps->bGaplessBeams = bGaplessBeams;
    ps->bPreventOverlapping = bPreventOverlapping;
    ps->psSynthesis = TovixAlgCoreSonarSynthesisWithSqrtHann(ps->psMemManagement, ps->psProfiler,
                                                             "Correlation result", iFftSize, iFrameshift, fSampleRate,
                                                             iNumBeams);
    ps->psFft = ps->psSynthesis != nullptr ? TovixAlgCorePalFftInit(ps->psMemManagement, iFftSize, TOVIX_PAL_FFT_REAL)
                                           : nullptr;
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
    TovixPalSet1DFloatToZero(ps->pfSiggenAnalyBufWind, iFftSize);
    ps->pfIfftBuff = TovixAlgCoreCommonFilterbankAlign64(ps->pfIfftBlock);
    return ps;
}

void TovixAlgCoreSonarCorrelationProcess(tTovixAlgCoreSonarCorrelation* ps, T_FLOAT**** ppppfStretched,
                                         T_INT** ppiFrameCount, T_INT** ppiNewFrames, tTovixAlgCoreComplex** ppcBeams,
                                         T_INT d, T_FLOAT**** ppppfOut, const T_INT* piActiveSteerCount,
                                         const T_INT* piActiveSteerDir, T_FLOAT fRxResolution, T_FLOAT fTxResolution,
                                         T_INT iBeamformerType, T_BOOL bNormalize, T_FLOAT fNormalizeValue,
                                         T_FLOAT fAngularWidth)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int R = ps->iFrameshift, N = ps->iFftSize, B = ps->iNumBeams, S = ps->iNumSpreads;
    const int M = ps->iNumPartitions, Q = M - 1;
    const int k0 = ps->iLowerBin, k1 = ps->iUpperBin;
    // A new window: every sum, partition and block starts from zero.
    if (d == 0)
    {
        const tStage sStage(ps, STAGE_ZERO);
        zeroRings(ps);
        for (int i = 0; i < ps->iNumSignals; ++i)
            for (int s = 0; s < S; ++s)
                for (int p = 0; p < M; ++p)
                    TovixPalSet1DComplexToZero(ps->ppppcRefBuff[i][s][p], ps->iNumBins);
        zeroBlocks(ps);
    }
    // The beams' frames and the spectra of their last N samples.
    {
        const tStage sStage(ps, STAGE_BEAMS);
        TovixAlgCoreCommonFilterbankSynthesisProcess(ps->psSynthesis, ppcBeams, ps->ppfBeamTimedom);
        for (int b = 0; b < B; ++b)
        {
            T_FLOAT* pfBlock = ps->ppfBfAnalyBuf[b];
            std::memmove(pfBlock, pfBlock + R, size_t(N - R) * sizeof(T_FLOAT));
            std::memcpy(pfBlock + N - R, ps->ppfBeamTimedom[b], size_t(R) * sizeof(T_FLOAT));
            TovixAlgCorePalFftForwardReal(ps->psFft, pfBlock, ps->ppcBfSignal[b]);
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
                if (n > M || kNew <= 0 || n < kNew)
                    continue;
                T_FLOAT* pfCopy = ps->pppfSiggenAnalyBuf[i][s];
                for (int j = 0; j < kNew; ++j)
                {
                    std::memmove(pfCopy, pfCopy + R, size_t(N - R) * sizeof(T_FLOAT));
                    std::memcpy(pfCopy + N - R, ppppfStretched[i][s][j], size_t(R) * sizeof(T_FLOAT));
                    std::memcpy(ps->pfSiggenAnalyBufWind, pfCopy, size_t(ps->iOverlap) * sizeof(T_FLOAT));
                    TovixAlgCorePalFftForwardReal(ps->psFft, ps->pfSiggenAnalyBufWind, ps->pcSiggenSignal);
                    TovixPalConj1DComplexToDest(ps->pcSiggenSignal, ps->ppppcRefBuff[i][s][n - kNew + j],
                                                ps->iNumBins);
                }
            }
    }
    // Sums, read-out and the magnitude frames.
    const int iSteerCount = piActiveSteerCount != nullptr ? *piActiveSteerCount : 0;
    const bool bRanks = ps->bLimitedCorr && ps->bGaplessBeams && (iBeamformerType == 0 || iBeamformerType == 1);
    const int iRankCount = iSteerCount < ps->iNumSignals ? iSteerCount : ps->iNumSignals;
    if (bRanks)
        TovixAlgCoreSonarCorrelationRank(piActiveSteerDir, ps->piLocElPos, ps->piLocAscPos, iRankCount);
    if (ps->bLimitedCorr)
        for (int s = 0; s < S; ++s)
            TovixPalSet1DBoolToValue(ps->ppbLocOutWriteIndicatorMatrix[s], B, 0);
    const int q = d % Q;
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
            iArea = i;
            range();
            for (int b = 0; b < B; ++b)
            {
                // Pseudo-omni: the signal's further beam areas, S apart.
                while (ps->bLimitedCorr && iBeamformerType == 2 && b > hi &&
                       iArea + ps->iNumSignals < iSteerCount)
                {
                    iArea += ps->iNumSignals;
                    range();
                }
                fn(s, b, b >= lo && b <= hi);
            }
        }
    };
    // Each beam's sums are its own, so the sums of all beams can be formed
    // before any is read out.  Slot q takes the last partition and is read
    // out below; the other slots take theirs now.
    {
        const tStage sStage(ps, STAGE_MULTIPLY);
        for (int i = 0; i < ps->iNumSignals; ++i)
        {
            tTovixAlgCoreComplex**** ppppcRing = ps->ppppcCorrRingBuffer + i * Q;
            forEachBeam(i, [&](int s, int b, bool bIn) {
                if (!bIn)
                    return;
                tTovixAlgCoreComplex** ppcRef = ps->ppppcRefBuff[i][s];
                const tTovixAlgCoreComplex* pcX = ps->ppcBfSignal[b];
                macBand(ppppcRing[q][s][b], ppcRef[M - 1], pcX, k0, k1);
                for (int l = 1; l <= M - 2; ++l)
                    macBand(ppppcRing[(q + l) % Q][s][b], ppcRef[M - 1 - l], pcX, k0, k1);
            });
        }
    }
    // Slot q is complete: its magnitude frame goes out, and the slot starts
    // the sum that is read out M - 1 frames later.
    const tStage sStage(ps, STAGE_OUTPUT);
    for (int i = 0; i < ps->iNumSignals; ++i)
    {
        tTovixAlgCoreComplex**** ppppcRing = ps->ppppcCorrRingBuffer + i * Q;
        forEachBeam(i, [&](int s, int b, bool bIn) {
            if (!bIn)
            {
                if (ps->bLimitedCorr && !ps->ppbLocOutWriteIndicatorMatrix[s][b])
                {
                    TovixPalSet1DFloatToZero(ppppfOut[0][s][b], R);
                    ps->ppbLocOutWriteIndicatorMatrix[s][b] = 1;
                }
                return;
            }
            tTovixAlgCoreComplex* pcSlot = ppppcRing[q][s][b];
            TovixAlgCorePalFftInverseRealUnscaled(ps->psFft, pcSlot, ps->pfIfftBuff);
            // Without limited correlation the magnitudes go straight out.
            T_FLOAT* pfAbs = ps->bLimitedCorr ? ps->pfAbsOut : ppppfOut[i][s][b];
            for (int m = 0; m < R; ++m)
                pfAbs[m] = std::fabs(ps->pfIfftBuff[m]) * g;
            if (ps->bLimitedCorr && !ps->ppbLocOutWriteIndicatorMatrix[s][b])
            {
                TovixPalCopy1DFloat(ps->pfAbsOut, ppppfOut[0][s][b], R);
                ps->ppbLocOutWriteIndicatorMatrix[s][b] = 1;
            }
            else if (ps->bLimitedCorr)
            {
                T_FLOAT* pfOut = ppppfOut[0][s][b];
                for (int m = 0; m < R; ++m)
                    pfOut[m] += ps->pfAbsOut[m];
            }
            mulBand(pcSlot, ps->ppppcRefBuff[i][s][0], ps->ppcBfSignal[b], k0, k1);
        });
    }
}

int TovixAlgCoreSonarCorrelationReset(tTovixAlgCoreSonarCorrelation* ps)
{
    zeroBlocks(ps);
    zeroRings(ps);
    return 0;
}

int TovixAlgCoreSonarCorrelationFree(tTovixAlgCoreSonarCorrelation* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psSynthesis != nullptr)
    {
        const int iResult = TovixAlgCoreCommonFilterbankSynthesisFree(ps->psSynthesis);
        if (iResult != 0)
            return iResult;
        ps->psSynthesis = nullptr;
    }
    if (ps->psFft != nullptr)
    {
        TovixAlgCorePalFftFree(ps->psFft);
        ps->psFft = nullptr;
    }
    for (tTovixAlgCoreProfiler*& psStage : ps->apsStageProfilers)
        if (psStage != nullptr)
        {
            TovixAlgCoreProfilerDeinit(psStage, ps->psMemManagement);
            psStage = nullptr;
        }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
