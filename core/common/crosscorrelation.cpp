#include "core/common/crosscorrelation.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/pal/fft.h"
#include "core/runtime/message.h"

namespace
{

typedef tTovixAlgCoreCommonCrosscorrelation tXcorr;

// Room behind each work row for moving its start to a 64-byte boundary
// (blocks are at least 4-byte aligned): 16 floats, 8 bins.
const int kPadFloats = 16;
const int kPadBins = 8;

// A block kept in the field `block` under the allocation name `name` (the
// name of the aligned row that lives in it).
#define TOVIX_XCORR_BLOCK(name, block, ...)                                              \
    tovix_module_detail::array<decltype(static_cast<tXcorr*>(nullptr)->block)>(         \
        name, TOVIX_MODULE_FIELD_FN(tXcorr, block), TOVIX_MODULE_DIMS_FN(tXcorr, block, 0, __VA_ARGS__), 0)

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_XCORR_BLOCK("pfInputSeqTime", pfInputSeqTimeBlock, ps->iFftSize + kPadFloats),
    TOVIX_XCORR_BLOCK("pcInputSeq1Freq", pcInputSeq1FreqBlock, ps->iFftSize / 2 + 1 + kPadBins),
    TOVIX_XCORR_BLOCK("pcInputSeq2Freq", pcInputSeq2FreqBlock, ps->iFftSize / 2 + 1 + kPadBins),
    TOVIX_XCORR_BLOCK("pcResult", pcResultBlock, ps->iFftSize / 2 + 1 + kPadBins),
    TOVIX_MODULE_ARRAY(tXcorr, pfLags, 2 * ps->iMaxLag + 1),
};

#undef TOVIX_XCORR_BLOCK

template <typename T>
T* align64(T* pBlock)
{
    const uintptr_t iAddress = reinterpret_cast<uintptr_t>(pBlock);
    return reinterpret_cast<T*>(iAddress + (64u - iAddress % 64u) % 64u);
}
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tXcorr, "Crosscorrelation", "Cross correlation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// L: the lags actually written on each side (the zero lag counted once).
T_INT writtenLags(const tXcorr* ps)
{
    return ps->iMaxLag < ps->iFftSize / 2 ? ps->iMaxLag : ps->iFftSize / 2;
}

// Euclidean norm in double precision (the sums of long frames lose digits in float).
double norm(const T_FLOAT* pf, T_INT n)
{
    double d = 0.0;
    for (T_INT i = 0; i < n; i++)
        d += static_cast<double>(pf[i]) * pf[i];
    return std::sqrt(d);
}

// Both norms in one pass: two independent sums, each in the order of norm(),
// so the products are the same bits and the loop waits half as long on its
// additions.
void norms(const T_FLOAT* pf1, const T_FLOAT* pf2, T_INT n, double* pd1, double* pd2)
{
    double d1 = 0.0, d2 = 0.0;
    for (T_INT i = 0; i < n; i++)
    {
        d1 += static_cast<double>(pf1[i]) * pf1[i];
        d2 += static_cast<double>(pf2[i]) * pf2[i];
    }
    *pd1 = std::sqrt(d1);
    *pd2 = std::sqrt(d2);
}

// r[k] = (t[k] * fInverse) * w: the inverse transform's 1/F and the
// normalisation in one pass, rounded as the two passes they replace.
void scaleOut(const T_FLOAT* __restrict pfT, T_FLOAT* __restrict pfR, T_INT n, T_FLOAT fInverse, T_FLOAT fWeight)
{
    for (T_INT k = 0; k < n; k++)
        pfR[k] = (pfT[k] * fInverse) * fWeight;
}

void scaleOutWeighted(const T_FLOAT* __restrict pfT, T_FLOAT* __restrict pfR, T_INT n, T_FLOAT fInverse,
                      const T_FLOAT* __restrict pfWeights)
{
    for (T_INT k = 0; k < n; k++)
        pfR[k] = (pfT[k] * fInverse) * pfWeights[k];
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonCrosscorrelationGetType()
{
    return &kType;
}

T_INT TovixAlgCoreCommonCrosscorrelationZeroLagIndex(const tTovixAlgCoreCommonCrosscorrelation* ps)
{
    return writtenLags(ps) - 1;
}

tTovixAlgCoreCommonCrosscorrelation* TovixAlgCoreCommonCrosscorrelationInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                                            T_INT iSeqLength, T_INT eNormalisation,
                                                                            T_INT iMaxLag, T_INT iFrameshift,
                                                                            T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of cross correlation...", TOVIX_MESSAGE_DEBUG);
    // A zero lag range would copy a block of length -1; a sequence of no
    // samples has nothing to correlate.
    if (iSeqLength < 1 || iMaxLag == 0)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Cross correlation: sequence length %d and maximum lag %d cannot be used.", iSeqLength,
                             iMaxLag);
        return nullptr;
    }
    T_INT F = 1;
    while (F < 2 * iSeqLength + 1)
        F *= 2;
    tXcorr* ps = TovixAlgCoreModuleCreate<tXcorr>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    ps->iFftSize = F;
    ps->iFftType = TOVIX_PAL_FFT_REAL;
    ps->iSeqLength = iSeqLength;
    ps->eNormalisation = eNormalisation;
    ps->iMaxLag = iMaxLag < 0 ? F / 2 : iMaxLag;
    ps->psFft = TovixAlgCorePalFftInit(ps->psMemManagement, F, TOVIX_PAL_FFT_REAL);
    if (ps->psFft == nullptr || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonCrosscorrelationFree(ps);
        return nullptr;
    }
    ps->pfInputSeqTime = align64(ps->pfInputSeqTimeBlock);
    ps->pcInputSeq1Freq = align64(ps->pcInputSeq1FreqBlock);
    ps->pcInputSeq2Freq = align64(ps->pcInputSeq2FreqBlock);
    ps->pcResult = align64(ps->pcResultBlock);
    const T_INT L = writtenLags(ps);
    for (T_INT k = 0; k <= 2 * ps->iMaxLag; k++)
    {
        const T_INT t = k - (L - 1);
        const T_INT n = iSeqLength - (t < 0 ? -t : t);
        ps->pfLags[k] = n > 0 ? 1.0f / static_cast<T_FLOAT>(n) : 1.0f;
    }
    return ps;
}

void TovixAlgCoreCommonCrosscorrelationProcess(tTovixAlgCoreCommonCrosscorrelation* ps, const T_FLOAT* pfSeq1,
                                               const T_FLOAT* pfSeq2, T_FLOAT* pfResult)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT N = ps->iSeqLength;
    const T_INT F = ps->iFftSize;
    const T_INT K = F / 2 + 1;
    const bool bAuto = pfSeq2 == pfSeq1;
    // Samples N ... F-1 of the time row are zero from init on and nothing
    // writes them: only the sequences are copied in.
    T_FLOAT* pfTime = ps->pfInputSeqTime;
    std::memcpy(pfTime, pfSeq1, sizeof(T_FLOAT) * static_cast<size_t>(N));
    TovixAlgCorePalFftForwardReal(ps->psFft, pfTime, ps->pcInputSeq1Freq);
    // The autocorrelation needs one transform only.
    const tTovixAlgCoreComplex* pcX2 = ps->pcInputSeq1Freq;
    if (!bAuto)
    {
        std::memcpy(pfTime, pfSeq2, sizeof(T_FLOAT) * static_cast<size_t>(N));
        TovixAlgCorePalFftForwardReal(ps->psFft, pfTime, ps->pcInputSeq2Freq);
        pcX2 = ps->pcInputSeq2Freq;
    }
    const tTovixAlgCoreComplex* pcX1 = ps->pcInputSeq1Freq;
    tTovixAlgCoreComplex* pcR = ps->pcResult;
    for (T_INT k = 0; k < K; k++)
    {
        pcR[k].re = pcX1[k].re * pcX2[k].re + pcX1[k].im * pcX2[k].im;
        pcR[k].im = pcX1[k].im * pcX2[k].re - pcX1[k].re * pcX2[k].im;
    }
    // The second spectrum is spent: its F + 2 floats take the lags, and the
    // cross spectrum is scratch the transform may overwrite.  The 1/F of the
    // inverse rides on the copy-out below.
    T_FLOAT* pfLagsTime = reinterpret_cast<T_FLOAT*>(ps->pcInputSeq2Freq);
    TovixAlgCorePalFftInverseRealUnscaledConsuming(ps->psFft, pcR, pfLagsTime);

    // Weight of every entry: 1, 1/N, the unbiased weights or 1/(|x1| |x2|).
    const T_INT iEntries = 2 * ps->iMaxLag + 1;
    const T_FLOAT* pfWeights = nullptr;
    T_FLOAT fWeight = 1.0f;
    switch (ps->eNormalisation)
    {
    case TOVIX_CROSSCORR_NORM_LENGTH:
        fWeight = 1.0f / static_cast<T_FLOAT>(N);
        break;
    case TOVIX_CROSSCORR_NORM_UNBIASED:
        pfWeights = ps->pfLags;
        break;
    case TOVIX_CROSSCORR_NORM_ENERGY:
    {
        // A silent sequence correlates with nothing: zeros instead of
        // infinities (callers turn entries into peaks and delays).
        double d1 = 0.0, d2 = 0.0;
        if (bAuto)
            d1 = d2 = norm(pfSeq1, N);
        else
            norms(pfSeq1, pfSeq2, N, &d1, &d2);
        const double dNorm = d1 * d2;
        fWeight = dNorm > 0.0 ? static_cast<T_FLOAT>(1.0 / dNorm) : 0.0f;
        break;
    }
    default:
        break;
    }

    // Entry k holds lag k - (L - 1): the L - 1 negative lags from the end of
    // the transform, then lags 0 ... L - 1.  The entries behind 2L - 1 are
    // not written, only weighted.
    const T_INT L = writtenLags(ps);
    const T_FLOAT fInverse = 1.0f / static_cast<T_FLOAT>(F);
    if (pfWeights != nullptr)
    {
        scaleOutWeighted(pfLagsTime + F - L + 1, pfResult, L - 1, fInverse, pfWeights);
        scaleOutWeighted(pfLagsTime, pfResult + L - 1, L, fInverse, pfWeights + L - 1);
        for (T_INT k = 2 * L - 1; k < iEntries; k++)
            pfResult[k] *= pfWeights[k];
    }
    else
    {
        scaleOut(pfLagsTime + F - L + 1, pfResult, L - 1, fInverse, fWeight);
        scaleOut(pfLagsTime, pfResult + L - 1, L, fInverse, fWeight);
        if (ps->eNormalisation == TOVIX_CROSSCORR_NORM_LENGTH || ps->eNormalisation == TOVIX_CROSSCORR_NORM_ENERGY)
            for (T_INT k = 2 * L - 1; k < iEntries; k++)
                pfResult[k] *= fWeight;
    }
}

int TovixAlgCoreCommonCrosscorrelationFree(tTovixAlgCoreCommonCrosscorrelation* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeChild(&ps->psFft, TovixAlgCorePalFftFree);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
