#include "core/common/histogram.h"

#include <cmath>
#include <cstring>

#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCommonHistogram tHist;
typedef tTovixAlgCoreCommonHistogramShown tShown;

// The published copy, one held by a slow reader, one to fill.
const int kNumShownSets = 3;

const tTovixAlgCoreParam kParams[] = {
    TOVIX_PARAM(tHist, bActive, "bActive").byDefault(1),
};
const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Histogram", kParams);
const tTovixAlgCoreParamTable* const kTables[] = {&kTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tHist, ppfHist, ps->iNumChannels, ps->iNumIntervalsHist, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tHist, ppfGaussianFunction, ps->iNumChannels, ps->iNumIntervalsHist, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tHist, ppfBuffer, ps->iNumChannels, ps->iLengthBuffer),
    TOVIX_MODULE_ARRAY(tHist, pppfMeanBuffer, ps->iNumChannels, ps->iNumBlocks, 2),
    TOVIX_MODULE_ARRAY(tHist, pppfMeanBufferPartial, ps->iNumChannels, ps->iNumIntervalsHist + 1, 2),
    TOVIX_MODULE_ARRAY(tHist, pppfMeanVarianceHist, ps->iNumChannels, ps->iNumIntervalsHist, 3),
    TOVIX_MODULE_ARRAY(tHist, piPointBuffer, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tHist, piNumValues, ps->iNumChannels),
    TOVIX_MODULE_ARRAY(tHist, psShownSets, kNumShownSets),
};
// The arrays of one copy (its view's settings size them).
const tTovixAlgCoreModuleArray kShownArrays[] = {
    TOVIX_MODULE_ARRAY(tShown, sView.ppfHist, 1, ps->sView.iNumIntervalsHist, ps->sView.iNumBins),
    TOVIX_MODULE_ARRAY(tShown, sView.ppfGaussianFunction, 1, ps->sView.iNumIntervalsHist, ps->sView.iNumBins),
    TOVIX_MODULE_ARRAY(tShown, sView.ppfBuffer, 1, ps->sView.iLengthBuffer),
    TOVIX_MODULE_ARRAY(tShown, sView.pppfMeanVarianceHist, 1, ps->sView.iNumIntervalsHist, 3),
    TOVIX_MODULE_ARRAY(tShown, sView.piPointBuffer, 1),
    TOVIX_MODULE_ARRAY(tShown, sView.piNumValues, 1),
};
const tTovixAlgCoreRecordType kShownType = TOVIX_RECORD_TYPE(tShown, "psShownSets", kShownArrays);
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tHist, "Histogram", "Histogram", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

T_INT modulo(T_INT a, T_INT n)
{
    const T_INT r = a % n;
    return r < 0 ? r + n : r;
}

// (sum x / R, sum x^2 / R) over ring positions iFrom .. iTo (inclusive,
// taken modulo N); nothing when iTo < iFrom.
void blockSums(const T_FLOAT* pfRing, T_INT N, T_INT iFrom, T_INT iTo, T_FLOAT fInvR, T_FLOAT* pfOut)
{
    T_FLOAT s0 = 0.0f, s1 = 0.0f;
    for (T_INT q = iFrom; q <= iTo; q++)
    {
        const T_FLOAT x = pfRing[modulo(q, N)];
        s0 += x;
        s1 += x * x;
    }
    pfOut[0] = s0 * fInvR;
    pfOut[1] = s1 * fInvR;
}

// Channel 0 into a set no reader holds, then published; when every set is
// held the copy is due at the next frame.
void publishShown(tHist* ps)
{
    tShown* psSet = TovixAlgCorePublishedSetFree(ps->psShownSets, kNumShownSets, &ps->psShown);
    ps->bShownPending = psSet == nullptr ? 1 : 0;
    if (psSet == nullptr)
        return;
    tHist* psView = &psSet->sView;
    const size_t iBins = sizeof(T_FLOAT) * static_cast<size_t>(ps->iNumBins);
    for (T_INT k = 0; k < ps->iNumIntervalsHist; k++)
    {
        std::memcpy(psView->ppfHist[0][k], ps->ppfHist[0][k], iBins);
        std::memcpy(psView->ppfGaussianFunction[0][k], ps->ppfGaussianFunction[0][k], iBins);
        std::memcpy(psView->pppfMeanVarianceHist[0][k], ps->pppfMeanVarianceHist[0][k], sizeof(T_FLOAT) * 3);
    }
    std::memcpy(psView->ppfBuffer[0], ps->ppfBuffer[0], sizeof(T_FLOAT) * static_cast<size_t>(ps->iLengthBuffer));
    psView->piPointBuffer[0] = ps->piPointBuffer[0];
    psView->piNumValues[0] = ps->piNumValues[0];
    psView->iNumSteps = ps->iNumSteps;
    TovixAlgCorePublishedSetPublish(&ps->psShown, psSet);
}

// The settings of the module in a copy's view (one channel, no context).
void setUpView(const tHist* ps, tHist* psView)
{
    psView->bActive = ps->bActive;
    psView->fSampleRate = ps->fSampleRate;
    psView->iFrameshift = ps->iFrameshift;
    psView->iNumChannels = 1;
    psView->iNumIntervalsHist = ps->iNumIntervalsHist;
    psView->fBinMax = ps->fBinMax;
    psView->fBinMin = ps->fBinMin;
    psView->fBinRes = ps->fBinRes;
    psView->iNumBins = ps->iNumBins;
    psView->iLengthBuffer = ps->iLengthBuffer;
    psView->iBufferRes = ps->iBufferRes;
    psView->iNumBlocks = ps->iNumBlocks;
    psView->pcAxisText = ps->pcAxisText;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonHistogramGetType()
{
    return &kType;
}

T_FLOAT TovixAlgCoreCommonHistogramEdge(const tTovixAlgCoreCommonHistogram* ps, T_INT l)
{
    return ps->fBinMin + static_cast<T_FLOAT>(l) * ps->fBinRes;
}

T_INT TovixAlgCoreCommonHistogramBinOf(const tTovixAlgCoreCommonHistogram* ps, T_FLOAT v)
{
    // The edges rise with l: the first edge above v, found by bisection.
    T_INT lo = 0, hi = ps->iNumBins;  // answer in [lo, hi]; hi = no bin
    while (lo < hi)
    {
        const T_INT mid = (lo + hi) / 2;
        if (TovixAlgCoreCommonHistogramEdge(ps, mid) > v)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo < ps->iNumBins ? lo : -1;
}

tTovixAlgCoreCommonHistogram* TovixAlgCoreCommonHistogramInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcModuleKey, const char* pcCallerText, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannels,
    const char* pcAxisText, T_INT iNumIntervalsHist, T_INT iLengthBuffer, T_INT iBufferRes, T_FLOAT fBinMax,
    T_FLOAT fBinMin, T_FLOAT fBinRes)
{
    const double dBins = fBinRes > 0.0f ? (static_cast<double>(fBinMax) - fBinMin) / fBinRes + 0.5 : 0.0;
    if (iNumChannels < 1 || iNumIntervalsHist < 1 || iBufferRes < 1 || iLengthBuffer < iBufferRes ||
        iLengthBuffer < iNumIntervalsHist || !(dBins >= 1.0) || dBins > 1e7)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Histogram: %d channels, %d windows over %d values in blocks of %d and bins of %g from "
                             "%g to %g cannot be used.",
                             iNumChannels, iNumIntervalsHist, iLengthBuffer, iBufferRes, static_cast<double>(fBinRes),
                             static_cast<double>(fBinMin), static_cast<double>(fBinMax));
        return nullptr;
    }
    tHist* ps = TovixAlgCoreModuleCreate<tHist>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                pcModuleKey, pcCallerText);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iNumIntervalsHist = iNumIntervalsHist;
    ps->fBinMax = fBinMax;
    ps->fBinMin = fBinMin;
    ps->fBinRes = fBinRes;
    ps->iNumBins = static_cast<T_INT>(dBins);
    ps->iLengthBuffer = iLengthBuffer;
    ps->iBufferRes = iBufferRes;
    ps->iNumBlocks = iLengthBuffer / iBufferRes;
    ps->pcAxisText = pcAxisText;
    TovixAlgCoreParamTableSetDefaults(&kTable, ps);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kTable, ps, TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), psConfig,
                                   iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonHistogramFree(ps);
        return nullptr;
    }
    for (int s = 0; s < kNumShownSets; s++)
    {
        setUpView(ps, &ps->psShownSets[s].sView);
        if (TovixAlgCoreRecordAllocArrays(&kShownType, &ps->psShownSets[s], ps->psMemManagement) != 0)
        {
            TovixAlgCoreCommonHistogramFree(ps);
            return nullptr;
        }
    }
    publishShown(ps);
    return ps;
}

void TovixAlgCoreCommonHistogramProcess(tTovixAlgCoreCommonHistogram* ps, const T_FLOAT* pfValues,
                                        const unsigned char* pbNewValue)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT N = ps->iLengthBuffer;
    const T_INT R = ps->iBufferRes;
    const T_INT K = ps->iNumIntervalsHist;
    const T_INT Nb = ps->iNumBins;
    const T_INT iBlocks = ps->iNumBlocks;
    const T_FLOAT fInvR = 1.0f / static_cast<T_FLOAT>(R);
    for (T_INT i = 0; i < ps->iNumChannels; i++)
    {
        if (pbNewValue[i] == 0)
            continue;
        T_FLOAT* pfRing = ps->ppfBuffer[i];
        const T_INT p = ps->piPointBuffer[i];
        const T_FLOAT o = pfRing[p];
        const T_FLOAT v = pfValues[i];
        pfRing[p] = v;
        // Values held before this one (the ring's initial zeros were never counted).
        const T_INT iSeen = ps->piNumValues[i];

        const T_INT j = p / R;
        const T_INT c = j;
        const T_INT r = p % R;
        if (j < iBlocks)
        {
            blockSums(pfRing, N, j * R, j * R + R - 1, fInvR, ps->pppfMeanBuffer[i][j]);
            blockSums(pfRing, N, j * R, p, fInvR, ps->pppfMeanBufferPartial[i][0]);
            for (T_INT k = 1; k <= K; k++)
            {
                const T_INT u = k * (N / K);
                blockSums(pfRing, N, p - u + 1, (j + 1) * R - u - 1, fInvR, ps->pppfMeanBufferPartial[i][k]);
            }
        }

        const T_INT l = TovixAlgCoreCommonHistogramBinOf(ps, v);
        for (T_INT k = 1; k <= K; k++)
        {
            const T_INT u = k * (N / K);
            T_FLOAT* pfCounts = ps->ppfHist[i][k - 1];
            // The histogram: the new value enters, the value leaving the window
            // (u values back) leaves with the same bin lookup, once the window
            // is full; each window counts exactly the binned values it holds.
            if (l >= 0)
                pfCounts[l] += 1.0f;
            if (iSeen >= u)
            {
                const T_INT q = modulo(p - u, N);
                const T_FLOAT w = q == p ? o : pfRing[q];
                const T_INT m = TovixAlgCoreCommonHistogramBinOf(ps, w);
                if (m >= 0)
                    pfCounts[m] -= 1.0f;
            }

            // Mean and mean square over the last u values: the newest part of
            // the current block, the full blocks before it and the oldest part
            // of the block the window starts in.
            const T_INT nb = ((k * N) / R) / K;
            T_FLOAT s0 = 0.0f, s1 = 0.0f;
            if (nb > 0)
            {
                s0 = ps->pppfMeanBufferPartial[i][0][0] + ps->pppfMeanBufferPartial[i][k][0];
                s1 = ps->pppfMeanBufferPartial[i][0][1] + ps->pppfMeanBufferPartial[i][k][1];
                for (T_INT b = 0; b < nb - 1; b++)
                {
                    const T_FLOAT* pfBlock = ps->pppfMeanBuffer[i][modulo(c - b - 1, iBlocks)];
                    s0 += pfBlock[0];
                    s1 += pfBlock[1];
                }
                const T_FLOAT fDiv = static_cast<T_FLOAT>((k * N) / (K * R));
                s0 /= fDiv;
                s1 /= fDiv;
            }
            (void)r;
            T_FLOAT* pfStats = ps->pppfMeanVarianceHist[i][k - 1];
            pfStats[0] = s0;
            pfStats[1] = s1;
            pfStats[2] = s1 - s0 * s0;

            // The Gaussian; a window without spread has none (zeros).
            const T_FLOAT fVar = pfStats[2];
            T_FLOAT* pfGauss = ps->ppfGaussianFunction[i][k - 1];
            if (fVar > 0.0f)
            {
                const T_FLOAT fNorm = std::sqrt(static_cast<T_FLOAT>(static_cast<double>(fVar) * 6.283185307179586));
                for (T_INT m = 0; m < Nb; m++)
                {
                    const T_FLOAT x = TovixAlgCoreCommonHistogramEdge(ps, m) - s0;
                    pfGauss[m] = std::exp(x * x / (-2.0f * fVar)) / fNorm;
                }
            }
            else
                std::memset(pfGauss, 0, sizeof(T_FLOAT) * static_cast<size_t>(Nb));
        }
        ps->piPointBuffer[i] = p + 1 < N ? p + 1 : 0;
        if (iSeen < N)
            ps->piNumValues[i] = iSeen + 1;
        if (i == 0)
            ps->bShownPending = 1;
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    }
    ps->iNumSteps++;
    if (ps->bShownPending)
        publishShown(ps);
}

int TovixAlgCoreCommonHistogramReset(tTovixAlgCoreCommonHistogram* ps)
{
    const T_INT M = ps->iNumChannels, K = ps->iNumIntervalsHist, Nb = ps->iNumBins;
    for (T_INT i = 0; i < M; i++)
    {
        for (T_INT k = 0; k < K; k++)
        {
            std::memset(ps->ppfHist[i][k], 0, sizeof(T_FLOAT) * static_cast<size_t>(Nb));
            std::memset(ps->ppfGaussianFunction[i][k], 0, sizeof(T_FLOAT) * static_cast<size_t>(Nb));
            std::memset(ps->pppfMeanVarianceHist[i][k], 0, sizeof(T_FLOAT) * 3);
        }
        for (T_INT k = 0; k <= K; k++)
            std::memset(ps->pppfMeanBufferPartial[i][k], 0, sizeof(T_FLOAT) * 2);
        for (T_INT b = 0; b < ps->iNumBlocks; b++)
            std::memset(ps->pppfMeanBuffer[i][b], 0, sizeof(T_FLOAT) * 2);
        std::memset(ps->ppfBuffer[i], 0, sizeof(T_FLOAT) * static_cast<size_t>(ps->iLengthBuffer));
        ps->piPointBuffer[i] = 0;
        ps->piNumValues[i] = 0;
    }
    ps->iNumSteps = 0;
    publishShown(ps);
    return 0;
}

int TovixAlgCoreCommonHistogramFree(tTovixAlgCoreCommonHistogram* ps)
{
    if (ps != nullptr && ps->psShownSets != nullptr)
        for (int s = 0; s < kNumShownSets; s++)
            TovixAlgCoreRecordFreeArrays(&kShownType, &ps->psShownSets[s], ps->psMemManagement);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
