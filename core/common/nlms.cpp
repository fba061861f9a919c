#include "core/common/nlms.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonNlms tNlms;
typedef tTovixAlgCoreComplex Cx;

const double kPi = 3.14159265358979323846;
// Bins whose summed input power lies below these are not adapted.
const T_FLOAT kPowerThreshold = 1e-5f;
const T_FLOAT kPowerThresholdWeighted = 1e-10f;

// Rows handed to one vector-layer call; longer row lists are cut into
// chunks (each chunk's sums are stored and reloaded: the same bits).
enum { kRowChunk = 64 };
// Rows per call of the filtering sum.  The sum walks its rows side by side
// in steps of 16 bins, so every row is one more stream for the processor's
// prefetchers: with 4 x 8 paths of 8 partitions (512 row pairs, more than
// the second-level cache holds) chunks of 64 rows left the loads waiting on
// memory.  Eight rows, one path's partitions at the usual 8, keep the
// streams few; the sum row (2 kB at 257 bins) stays in the first-level
// cache between the chunks.
enum { kFilterRowChunk = 8 };

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tNlms, ppiFilterlength, TovixAlgCoreAtLeastOne(ps->iNumOutputs),
                       TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY(tNlms, piCurrentIndex, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY(tNlms, piSignalLength, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY(tNlms, ppbActive, TovixAlgCoreAtLeastOne(ps->iNumOutputs),
                       TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY_MANAGED(tNlms, pfWindowAna, ps->iFftSize),
    TOVIX_MODULE_ARRAY_MANAGED(tNlms, pcInBufferSpec, ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tNlms, pcInBufferSpec2, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tNlms, pppcInputSignalMatrix, TovixAlgCoreAtLeastOne(ps->iNumInputs), ps->iNumSignalPartitions,
                       ps->iNumBins),
    TOVIX_MODULE_ARRAY(tNlms, ppppcFilterMatrix, TovixAlgCoreAtLeastOne(ps->iNumOutputs),
                       TovixAlgCoreAtLeastOne(ps->iNumInputs), ps->iNumFilterPartitions, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tNlms, ppcFilteredSignalMatrix, TovixAlgCoreAtLeastOne(ps->iNumOutputs), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tNlms, ppcErrorSignalMatrix, TovixAlgCoreAtLeastOne(ps->iNumOutputs), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tNlms, ppfStepSizeMatrix, TovixAlgCoreAtLeastOne(ps->iNumOutputs), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tNlms, pppfInputSignalNorm, TovixAlgCoreAtLeastOne(ps->iNumOutputs),
                       TovixAlgCoreAtLeastOne(ps->iNumInputs), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tNlms, pcTempInputWeighting, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tNlms, pfTempErrorWeighting, ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tNlms, pppfImpulseResponse, TovixAlgCoreAtLeastOne(ps->iNumOutputs),
                               TovixAlgCoreAtLeastOne(ps->iNumInputs), ps->iImpulseResponseLength),
    TOVIX_MODULE_ARRAY_MANAGED(tNlms, pfBufferTimeWindowed, ps->iFftSize),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tNlms, "Nlms", "NLMS filter matrix",
                                                        TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Slot h of a history of length S, wrapped into 0 .. S - 1.
inline int wrapSlot(int h, int S)
{
    h %= S;
    return h < 0 ? h + S : h;
}

inline int clampLength(int L, int iMax)
{
    return L < 0 ? 0 : (L > iMax ? iMax : L);
}

// acc += sum of a_r[k'] conj(b_r[k]) over the rows added, in the order added.
class FilterRows
{
public:
    FilterRows(Cx* pcAcc, int iLen, const T_INT* piBins) : m_pcAcc(pcAcc), m_iLen(iLen), m_piBins(piBins) {}
    ~FilterRows() { flush(); }
    void add(const Cx* pcA, const Cx* pcB)
    {
        m_ppcA[m_iRows] = pcA;
        m_ppcB[m_iRows] = pcB;
        if (++m_iRows == kFilterRowChunk)
            flush();
    }
    void flush()
    {
        TovixPalMultAcc2DComplexWithConj2DComplexSumRows(m_ppcA, m_ppcB, m_iRows, m_pcAcc, m_iLen, m_piBins);
        m_iRows = 0;
    }

private:
    const Cx* m_ppcA[kFilterRowChunk];
    const Cx* m_ppcB[kFilterRowChunk];
    int m_iRows = 0;
    Cx* m_pcAcc;
    int m_iLen;
    const T_INT* m_piBins;
};

// acc_r += a_r[k'] g[k] for every row added.  With a second weighting g2
// each row also gets a2_r[k'] g2[k], added after the first: for each chunk
// of rows the first pass runs, then the second, so the rows are loaded once
// for both while they stay in the cache, and every element ends with the
// same bits as after two whole passes.  The chunk is then some 16 kB of
// rows at 257 bins, for the first-level cache.
class AdaptRows
{
public:
    AdaptRows(const Cx* pcG, int iLen, const T_INT* piBins, const Cx* pcG2 = nullptr)
        : m_pcG(pcG), m_pcG2(pcG2), m_iLen(iLen), m_piBins(piBins), m_iChunk(pcG2 != nullptr ? 8 : kRowChunk)
    {
    }
    ~AdaptRows() { flush(); }
    void add(const Cx* pcA, Cx* pcAcc, const Cx* pcA2 = nullptr)
    {
        m_ppcA[m_iRows] = pcA;
        m_ppcA2[m_iRows] = pcA2;
        m_ppcAcc[m_iRows] = pcAcc;
        if (++m_iRows == m_iChunk)
            flush();
    }
    void flush()
    {
        TovixPalMultAcc2DComplexWith1DComplexRows(m_ppcA, m_pcG, m_ppcAcc, m_iRows, m_iLen, m_piBins);
        if (m_pcG2 != nullptr)
            TovixPalMultAcc2DComplexWith1DComplexRows(m_ppcA2, m_pcG2, m_ppcAcc, m_iRows, m_iLen, m_piBins);
        m_iRows = 0;
    }

private:
    const Cx* m_ppcA[kRowChunk];
    const Cx* m_ppcA2[kRowChunk];
    Cx* m_ppcAcc[kRowChunk];
    int m_iRows = 0;
    const Cx* m_pcG;
    const Cx* m_pcG2;
    int m_iLen;
    const T_INT* m_piBins;
    int m_iChunk;
};

// G[k] = conj(e[k]) * mu[k] / Q[k] for one output, Q the sum of the norms
// of all inputs (through the bin table when given), zero below the
// threshold.  Without a step size (pfStepSize null) only 1 / Q, into pfQ.
void errorWeighting(T_FLOAT*** pppfNorms, const Cx* pcError, const T_FLOAT* pfStepSize, int o, int iNumInputs, int K,
                    const T_INT* piBins, T_FLOAT fThreshold, Cx* pcG, T_FLOAT* pfQ)
{
    TovixPalSet1DFloatToZero(pfQ, K);
    for (int i = 0; i < iNumInputs; ++i)
    {
        if (piBins == nullptr)
            TovixPalAdd1DFloatTo1DFloat(pppfNorms[o][i], pfQ, K);
        else
            for (int k = 0; k < K; ++k)
                pfQ[k] += pppfNorms[o][i][piBins[k]];
    }
    TovixPalReciprocalThresholded1DFloat(pfQ, fThreshold, K);
    if (pfStepSize == nullptr)
        return;
    TovixPalMult1DFloatWith1DFloat(pfStepSize, pfQ, K);
    TovixPalMultConj1DComplexWith1DFloatToDest(pcError, pfQ, pcG, K);
}

void advance(tNlms* ps)
{
    for (int i = 0; i < ps->iNumInputs; ++i)
        ps->piCurrentIndex[i] = ps->piCurrentIndex[i] + 1 < ps->piSignalLength[i] ? ps->piCurrentIndex[i] + 1 : 0;
}

// Norms and histories of one frame (the indexes do not move).  The work
// row pcTempInputWeighting (2K floats, free until the update fills it)
// holds the powers of the new spectrum and of the one leaving the window:
// each is computed once per input instead of once per path, and every norm
// is read and written once, as (norm - leaving) + new, the bits of the
// subtraction followed by the addition.
void enterFrame(tNlms* ps, Cx** ppcIn)
{
    const int K = ps->iNumBins;
    const int P = ps->iNumFilterPartitions;
    const int O = ps->iNumOutputs;
    T_FLOAT* __restrict pfNew = &ps->pcTempInputWeighting[0].re;
    T_FLOAT* __restrict pfOld = pfNew + K;
    for (int i = 0; i < ps->iNumInputs; ++i)
    {
        const int S = ps->piSignalLength[i];
        const int iNow = ps->piCurrentIndex[i];
        Cx** ppcHistory = ps->pppcInputSignalMatrix[i];
        // Once per pass through the history (at slot 0) the window power is
        // summed afresh instead of updated, so rounding cannot pile up.
        const bool bRefresh = iNow == 0;
        if (!bRefresh && O > 0)
        {
            TovixPal1DComplexAbsSquaredToDest(ppcIn[i], pfNew, K);
            int iOldSlot = -1;
            for (int o = 0; o < O; ++o)
            {
                const int iSlot = wrapSlot(iNow - clampLength(ps->ppiFilterlength[o][i], P), S);
                if (iSlot != iOldSlot)
                {
                    TovixPal1DComplexAbsSquaredToDest(ppcHistory[iSlot], pfOld, K);
                    iOldSlot = iSlot;
                }
                T_FLOAT* __restrict pfNorm = ps->pppfInputSignalNorm[o][i];
                for (int k = 0; k < K; ++k)
                    pfNorm[k] = pfNorm[k] - pfOld[k] + pfNew[k];
            }
        }
        TovixPalCopy1DComplex(ppcIn[i], ppcHistory[iNow], K);
        if (bRefresh)
            for (int o = 0; o < O; ++o)
            {
                const int L = clampLength(ps->ppiFilterlength[o][i], P);
                T_FLOAT* pfNorm = ps->pppfInputSignalNorm[o][i];
                // Paths of one input with the same length sum the same
                // spectra in the same order.
                int oSame = 0;
                while (oSame < o && clampLength(ps->ppiFilterlength[oSame][i], P) != L)
                    ++oSame;
                if (oSame < o)
                {
                    TovixPalCopy1DFloat(ps->pppfInputSignalNorm[oSame][i], pfNorm, K);
                    continue;
                }
                TovixPalSet1DFloatToZero(pfNorm, K);
                for (int p = 0; p < L; ++p)
                    TovixPalAddSquaredAbs1DComplex(ppcHistory[wrapSlot(iNow - p, S)], pfNorm, K);
            }
    }
}

// Filtered sum of output o: every active path, partitions in order.
void filterOutput(tNlms* ps, int o, Cx* pcOut)
{
    const int K = ps->iNumBins;
    const int P = ps->iNumFilterPartitions;
    TovixPalSet1DComplexToZero(pcOut, K);
    FilterRows rows(pcOut, K, nullptr);
    for (int i = 0; i < ps->iNumInputs; ++i)
    {
        if (!TovixAlgCoreFieldLoad(&ps->ppbActive[o][i]))
            continue;
        const int S = ps->piSignalLength[i];
        const int iNow = ps->piCurrentIndex[i];
        const int L = clampLength(ps->ppiFilterlength[o][i], P);
        Cx** ppcHistory = ps->pppcInputSignalMatrix[i];
        Cx** ppcFilter = ps->ppppcFilterMatrix[o][i];
        for (int p = 0; p < L; ++p)
            rows.add(ppcHistory[wrapSlot(iNow - p, S)], ppcFilter[p]);
    }
}

// The update of output o (UpdateFilters for one output); with a second
// history (pppcHistory2 not null) its update with ppfStepSizes2 follows the
// first one row chunk by row chunk (UpdateFiltersPair).  The first weighting
// goes to pcWork2, the second to pcWork, so pcWork and pfWork end as after
// two whole passes.
void adaptOutput(Cx*** pppcHistory, Cx*** pppcHistory2, Cx**** ppppcFilters, Cx** ppcError, T_FLOAT** ppfStepSizes,
                 T_FLOAT** ppfStepSizes2, int iNumInputs, int o, int K, T_FLOAT*** pppfNorms,
                 T_INT** ppiFilterLengths, const T_INT* piCurrentIndex, const T_INT* piHistoryLengths, Cx* pcWork,
                 Cx* pcWork2, T_FLOAT* pfWork, T_BOOL** ppbActive, int iStride)
{
    const bool bPair = pppcHistory2 != nullptr;
    if (!bPair)
        errorWeighting(pppfNorms, ppcError[o], ppfStepSizes[o], o, iNumInputs, K, nullptr, kPowerThreshold, pcWork,
                       pfWork);
    else
    {
        // Both weightings divide by the same sum of norms: it is summed and
        // inverted once, and the first step-size product goes through
        // pcWork's memory (free until the second weighting fills it).  The
        // same products as two whole passes.
        errorWeighting(pppfNorms, ppcError[o], nullptr, o, iNumInputs, K, nullptr, kPowerThreshold, nullptr,
                       pfWork);
        T_FLOAT* pfQ1 = &pcWork[0].re;
        TovixPalMult1DFloatWith1DFloatToDest(ppfStepSizes[o], pfWork, pfQ1, K);
        TovixPalMultConj1DComplexWith1DFloatToDest(ppcError[o], pfQ1, pcWork2, K);
        TovixPalMult1DFloatWith1DFloat(ppfStepSizes2[o], pfWork, K);
        TovixPalMultConj1DComplexWith1DFloatToDest(ppcError[o], pfWork, pcWork, K);
    }
    AdaptRows rows(bPair ? pcWork2 : pcWork, K, nullptr, bPair ? pcWork : nullptr);
    for (int i = 0; i < iNumInputs; ++i)
    {
        if (ppbActive != nullptr && !TovixAlgCoreFieldLoad(&ppbActive[o][i]))
            continue;
        const int S = piHistoryLengths[i];
        if (S < 1)
            continue;
        const int L = clampLength(ppiFilterLengths[o][i], S);
        int h = piCurrentIndex[i];
        for (int p = 0; p < L; ++p, h -= iStride)
        {
            while (h < 0)
                h += S;
            rows.add(pppcHistory[i][h], ppppcFilters[o][i][p], bPair ? pppcHistory2[i][h] : nullptr);
        }
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonNlmsGetType()
{
    return &kType;
}

// ------------------------------------------------------ accumulation

int TovixAlgCoreCommonConvAccumulatePartitions(Cx** ppcHistory, Cx** ppcFilters, Cx* pcAcc, T_INT iNewestIndex,
                                               T_INT iCount, T_INT iNumBins, const T_INT* piBins)
{
    FilterRows rows(pcAcc, iNumBins, piBins);
    int p = 0;
    for (; iNewestIndex - p >= 0 && p < iCount; ++p)
        rows.add(ppcHistory[iNewestIndex - p], ppcFilters[p]);
    return p;
}

void TovixAlgCoreCommonConvAccumulatePartitionsWrap(Cx** ppcHistory, Cx** ppcFilters, Cx* pcAcc, T_INT iLastIndex,
                                                    T_INT iCount, T_INT iFirstPartition, T_INT iNumBins,
                                                    const T_INT* piBins)
{
    FilterRows rows(pcAcc, iNumBins, piBins);
    for (int p = iFirstPartition, h = iLastIndex; p < iCount && h >= 0; ++p, --h)
        rows.add(ppcHistory[h], ppcFilters[p]);
}

void TovixAlgCoreCommonConvAccumulatePartitionsStep(Cx** ppcHistory, Cx** ppcFilters, Cx* pcAcc, T_INT iNewestIndex,
                                                    T_INT iHistoryLength, T_INT iCount, T_INT iNumBins, T_INT iStride,
                                                    const T_INT* piBins)
{
    if (iHistoryLength < 1 || iStride < 1)
        return;
    FilterRows rows(pcAcc, iNumBins, piBins);
    int h = iNewestIndex;
    for (int p = 0; p < iCount; ++p, h -= iStride)
    {
        while (h < 0)
            h += iHistoryLength;
        rows.add(ppcHistory[h], ppcFilters[p]);
    }
}

// ------------------------------------------------------------ update

void TovixAlgCoreCommonNlmsUpdateFilters(Cx*** pppcHistory, Cx**** ppppcFilters, Cx** ppcError, T_FLOAT** ppfStepSizes,
                                         T_INT iNumInputs, T_INT iNumOutputs, T_INT iNumBins, T_FLOAT*** pppfNorms,
                                         T_INT** ppiFilterLengths, const T_INT* piCurrentIndex,
                                         const T_INT* piHistoryLengths, Cx* pcWork, T_FLOAT* pfWork,
                                         T_BOOL** ppbActive, T_INT iStride)
{
    if (iStride < 1)
        return;
    for (int o = 0; o < iNumOutputs; ++o)
        adaptOutput(pppcHistory, nullptr, ppppcFilters, ppcError, ppfStepSizes, nullptr, iNumInputs, o, iNumBins,
                    pppfNorms, ppiFilterLengths, piCurrentIndex, piHistoryLengths, pcWork, nullptr, pfWork,
                    ppbActive, iStride);
}

void TovixAlgCoreCommonNlmsUpdateFiltersPair(Cx*** pppcHistory, Cx*** pppcHistory2, Cx**** ppppcFilters,
                                             Cx** ppcError, T_FLOAT** ppfStepSizes, T_FLOAT** ppfStepSizes2,
                                             T_INT iNumInputs, T_INT iNumOutputs, T_INT iNumBins,
                                             T_FLOAT*** pppfNorms, T_INT** ppiFilterLengths,
                                             const T_INT* piCurrentIndex, const T_INT* piHistoryLengths, Cx* pcWork,
                                             Cx* pcWork2, T_FLOAT* pfWork, T_BOOL** ppbActive, T_INT iStride)
{
    if (iStride < 1)
        return;
    for (int o = 0; o < iNumOutputs; ++o)
        adaptOutput(pppcHistory, pppcHistory2, ppppcFilters, ppcError, ppfStepSizes, ppfStepSizes2, iNumInputs, o,
                    iNumBins, pppfNorms, ppiFilterLengths, piCurrentIndex, piHistoryLengths, pcWork, pcWork2, pfWork,
                    ppbActive, iStride);
}

void TovixAlgCoreCommonNlmsUpdate(Cx*** pppcHistory, Cx**** ppppcFilters, Cx** ppcError, T_FLOAT** ppfStepSizes,
                                  T_INT iNumInputs, T_INT iNumOutputs, T_INT iNumBins, T_FLOAT*** pppfNorms,
                                  T_INT iNewestIndex, T_INT iNumPartitions, Cx* pcWork, T_FLOAT* pfWork,
                                  T_BOOL** ppbActive)
{
    if (iNumPartitions < 1)
        return;
    for (int o = 0; o < iNumOutputs; ++o)
    {
        errorWeighting(pppfNorms, ppcError[o], ppfStepSizes[o], o, iNumInputs, iNumBins, nullptr, kPowerThreshold,
                       pcWork, pfWork);
        AdaptRows rows(pcWork, iNumBins, nullptr);
        for (int i = 0; i < iNumInputs; ++i)
        {
            if (ppbActive != nullptr && !TovixAlgCoreFieldLoad(&ppbActive[o][i]))
                continue;
            for (int p = 0; p < iNumPartitions; ++p)
                rows.add(pppcHistory[i][wrapSlot(iNewestIndex - p, iNumPartitions)], ppppcFilters[o][i][p]);
        }
    }
}

void TovixAlgCoreCommonNlmsUpdatePartitionWeighted(Cx*** pppcHistory, Cx**** ppppcFilters, Cx** ppcError,
                                                   T_FLOAT** ppfStepSizes, T_INT iNumInputs, T_INT iNumOutputs,
                                                   T_INT iNumBins, T_FLOAT*** pppfNorms, T_INT iNewestIndex,
                                                   T_INT iNumPartitions, Cx* pcWork, T_FLOAT* pfWork,
                                                   T_BOOL** ppbActive, T_FLOAT** ppfPartitionWeights)
{
    if (iNumPartitions < 1)
        return;
    for (int o = 0; o < iNumOutputs; ++o)
    {
        errorWeighting(pppfNorms, ppcError[o], ppfStepSizes[o], o, iNumInputs, iNumBins, nullptr, kPowerThreshold,
                       pcWork, pfWork);
        for (int i = 0; i < iNumInputs; ++i)
        {
            if (ppbActive != nullptr && !TovixAlgCoreFieldLoad(&ppbActive[o][i]))
                continue;
            for (int p = 0; p < iNumPartitions; ++p)
                TovixPalMultAccScaled1DComplexWith1DComplex(pppcHistory[i][wrapSlot(iNewestIndex - p, iNumPartitions)],
                                                            pcWork, ppfPartitionWeights[i][p],
                                                            ppppcFilters[o][i][p], iNumBins);
        }
    }
}

void TovixAlgCoreCommonNlmsUpdateWeighted(Cx*** pppcHistory, Cx**** ppppcFilters, Cx** ppcError,
                                          T_FLOAT** ppfStepSizes, T_INT iNumInputs, T_INT iNumOutputs, T_INT iNumBins,
                                          T_FLOAT*** pppfNorms, T_INT iNewestIndex, T_INT iNumPartitions, Cx* pcWork,
                                          T_FLOAT* pfWork, Cx* pcWork2, const T_INT* piBins)
{
    (void)pcWork2;
    if (iNumPartitions < 1)
        return;
    for (int o = 0; o < iNumOutputs; ++o)
    {
        errorWeighting(pppfNorms, ppcError[o], ppfStepSizes[o], o, iNumInputs, iNumBins, piBins,
                       kPowerThresholdWeighted, pcWork, pfWork);
        AdaptRows rows(pcWork, iNumBins, piBins);
        for (int i = 0; i < iNumInputs; ++i)
            for (int p = 0; p < iNumPartitions; ++p)
                rows.add(pppcHistory[i][wrapSlot(iNewestIndex - p, iNumPartitions)], ppppcFilters[o][i][p]);
    }
}

// ------------------------------------------------------------ module

tTovixAlgCoreCommonNlms* TovixAlgCoreCommonNlmsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                    T_FLOAT fSampleRate, T_INT iFftSize, T_INT iNumBins,
                                                    T_INT iNumInputs, T_INT iNumOutputs, T_INT iNumPartitions,
                                                    T_INT iImpulseResponseOutput)
{
    TovixAlgCoreMessage("Initialization of the nlms module...", TOVIX_MESSAGE_DEBUG);
    const bool bResponses = iImpulseResponseOutput != 0;
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumBins < 1 || iNumInputs < 0 || iNumOutputs < 0 ||
        iNumPartitions < 1 || (bResponses && (iFftSize < 2 || iNumBins != iFftSize / 2 + 1)))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "NLMS: invalid sizes (frameshift %d, %g Hz, FFT size %d, %d bins, %d inputs, "
                             "%d outputs, %d partitions).",
                             int(iFrameshift), double(fSampleRate), int(iFftSize), int(iNumBins), int(iNumInputs),
                             int(iNumOutputs), int(iNumPartitions));
        TovixAlgCoreMessage("Initialization of the nlms module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tNlms* ps = TovixAlgCoreModuleCreate<tNlms>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the nlms module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iNumInputs = iNumInputs;
    ps->iNumOutputs = iNumOutputs;
    ps->iFftSize = iFftSize;
    ps->iNumBins = iNumBins;
    ps->iNumFilterPartitions = iNumPartitions;
    ps->iNumSignalPartitions = iNumPartitions;
    ps->iImpulseResponseOutput = bResponses ? 1 : 0;
    ps->iImpulseResponseLength = iNumPartitions * iFrameshift + iFftSize;
    bool bFailed = TovixAlgCoreModuleAllocArrays(&kType, ps) != 0;
    if (!bFailed && bResponses)
    {
        bFailed = TovixAlgCoreModuleAllocArray(&kType, ps, "pfWindowAna") != 0 ||
                  TovixAlgCoreModuleAllocArray(&kType, ps, "pcInBufferSpec") != 0 ||
                  TovixAlgCoreModuleAllocArray(&kType, ps, "pcInBufferSpec2") != 0 ||
                  TovixAlgCoreModuleAllocArray(&kType, ps, "pppfImpulseResponse") != 0 ||
                  TovixAlgCoreModuleAllocArray(&kType, ps, "pfBufferTimeWindowed") != 0;
        if (!bFailed)
        {
            ps->psFft = TovixAlgCorePalFftInit(ps->psMemManagement, iFftSize, TOVIX_PAL_FFT_REAL);
            bFailed = ps->psFft == nullptr;
        }
        if (!bFailed)
        {
            // Hann window without zero end points, scaled so that its
            // squares at the frame positions 0, N, 2N, ... sum to 1.
            double dSum = 0.0;
            for (int i = 0; i < iFftSize; ++i)
                ps->pfWindowAna[i] =
                    static_cast<T_FLOAT>((std::cos(2.0 * kPi * (i + 1) / (iFftSize + 1) - kPi) + 1.0) / 2.0);
            for (int m = 0; m < iFftSize; m += iFrameshift)
                dSum += double(ps->pfWindowAna[m]) * ps->pfWindowAna[m];
            const T_FLOAT fScale = static_cast<T_FLOAT>(1.0 / std::sqrt(dSum));
            TovixPalMult1DFloatWithScalar(ps->pfWindowAna, fScale, iFftSize);
        }
    }
    if (bFailed)
    {
        TovixAlgCoreMessage("Initialization of the nlms module failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreCommonNlmsFree(ps);
        return nullptr;
    }
    for (int i = 0; i < iNumInputs; ++i)
        ps->piSignalLength[i] = ps->iNumSignalPartitions;
    for (int o = 0; o < iNumOutputs; ++o)
    {
        TovixPalSet1DIntToValue(ps->ppiFilterlength[o], iNumInputs, iNumPartitions);
        TovixPalSet1DBoolToValue(ps->ppbActive[o], iNumInputs, 1);
    }
    TovixAlgCoreMessage("Initialization of the nlms module successful.", TOVIX_MESSAGE_DEBUG);
    return ps;
}

void TovixAlgCoreCommonNlmsProcess(tTovixAlgCoreCommonNlms* ps, tTovixAlgCoreComplex** ppcIn,
                                   tTovixAlgCoreComplex** ppcOut)
{
    enterFrame(ps, ppcIn);
    for (int o = 0; o < ps->iNumOutputs; ++o)
        filterOutput(ps, o, ppcOut[o]);
    advance(ps);
}

void TovixAlgCoreCommonNlmsProcessAndAdapt(tTovixAlgCoreCommonNlms* ps, tTovixAlgCoreComplex** ppcIn,
                                           tTovixAlgCoreComplex** ppcDesired)
{
    tTovixAlgCoreProfiler* psProfiler = ps->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    enterFrame(ps, ppcIn);
    // Output by output: the filters of one output are adapted right after
    // they filtered, while they are still in the cache (the outputs do not
    // depend on each other's filters).
    for (int o = 0; o < ps->iNumOutputs; ++o)
    {
        filterOutput(ps, o, ps->ppcFilteredSignalMatrix[o]);
        TovixPalSubtract1DComplexFrom1DComplexToDest(ppcDesired[o], ps->ppcFilteredSignalMatrix[o],
                                                     ps->ppcErrorSignalMatrix[o], ps->iNumBins);
        adaptOutput(ps->pppcInputSignalMatrix, nullptr, ps->ppppcFilterMatrix, ps->ppcErrorSignalMatrix,
                    ps->ppfStepSizeMatrix, nullptr, ps->iNumInputs, o, ps->iNumBins, ps->pppfInputSignalNorm,
                    ps->ppiFilterlength, ps->piCurrentIndex, ps->piSignalLength, ps->pcTempInputWeighting, nullptr,
                    ps->pfTempErrorWeighting, ps->ppbActive, 1);
    }
    advance(ps);
}

int TovixAlgCoreCommonNlmsReset(tTovixAlgCoreCommonNlms* ps)
{
    const int K = ps->iNumBins;
    for (int i = 0; i < ps->iNumInputs; ++i)
        for (int s = 0; s < ps->iNumSignalPartitions; ++s)
            TovixPalSet1DComplexToZero(ps->pppcInputSignalMatrix[i][s], K);
    for (int o = 0; o < ps->iNumOutputs; ++o)
        for (int i = 0; i < ps->iNumInputs; ++i)
        {
            TovixPalSet1DFloatToZero(ps->pppfInputSignalNorm[o][i], K);
            if (ps->pppfImpulseResponse != nullptr)
                TovixPalSet1DFloatToZero(ps->pppfImpulseResponse[o][i], ps->iImpulseResponseLength);
        }
    return 0;
}

int TovixAlgCoreCommonNlmsResetFilters(tTovixAlgCoreCommonNlms* ps)
{
    for (int o = 0; o < ps->iNumOutputs; ++o)
        for (int i = 0; i < ps->iNumInputs; ++i)
            for (int p = 0; p < ps->iNumFilterPartitions; ++p)
                TovixPalSet1DComplexToZero(ps->ppppcFilterMatrix[o][i][p], ps->iNumBins);
    return 0;
}

void TovixAlgCoreCommonNlmsSetInputActive(tTovixAlgCoreCommonNlms* ps, T_INT iInput, T_BOOL bActive)
{
    if (iInput < 0 || iInput >= ps->iNumInputs)
        return;
    for (int o = 0; o < ps->iNumOutputs; ++o)
        ps->ppbActive[o][iInput] = bActive;
}

void TovixAlgCoreCommonNlmsSetStepSize(tTovixAlgCoreCommonNlms* ps, T_FLOAT fStepSize)
{
    for (int o = 0; o < ps->iNumOutputs; ++o)
        TovixPalSet1DFloatToValue(ps->ppfStepSizeMatrix[o], ps->iNumBins, fStepSize);
}

void TovixAlgCoreCommonNlmsComputeImpulseResponses(tTovixAlgCoreCommonNlms* ps)
{
    if (!ps->iImpulseResponseOutput || ps->psFft == nullptr)
        return;
    const int F = ps->iFftSize;
    const int N = ps->iFrameshift;
    const int K = ps->iNumBins;
    const int P = ps->iNumFilterPartitions;
    T_FLOAT* pfTime = ps->pfBufferTimeWindowed;
    for (int o = 0; o < ps->iNumOutputs; ++o)
        for (int i = 0; i < ps->iNumInputs; ++i)
        {
            T_FLOAT* pfResponse = ps->pppfImpulseResponse[o][i];
            TovixPalSet1DFloatToZero(pfResponse, ps->iImpulseResponseLength);
            for (int s = 0; s < F / N; ++s)
            {
                // A windowed impulse at place F - sN - 1 of a frame ...
                const int iPlace = F - s * N - 1;
                TovixPalSet1DFloatToZero(pfTime, F);
                pfTime[iPlace] = ps->pfWindowAna[iPlace];
                TovixAlgCorePalFftForwardReal(ps->psFft, pfTime, ps->pcInBufferSpec);
                // ... through every partition it still meets, windowed again
                // and overlapped at the partition's frame.
                for (int p = 0; p < P && s + p < P; ++p)
                {
                    TovixPalMult1DComplexWithConj1DComplexToDest(ps->pcInBufferSpec, ps->ppppcFilterMatrix[o][i][p],
                                                                 ps->pcInBufferSpec2, K);
                    TovixAlgCorePalFftInverseReal(ps->psFft, ps->pcInBufferSpec2, pfTime);
                    TovixPalMult1DFloatWith1DFloat(ps->pfWindowAna, pfTime, F);
                    TovixPalAdd1DFloatTo1DFloat(pfTime, pfResponse + (s + p) * N, F);
                }
            }
        }
}

int TovixAlgCoreCommonNlmsFree(tTovixAlgCoreCommonNlms* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeChild(&ps->psFft, TovixAlgCorePalFftFree);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
