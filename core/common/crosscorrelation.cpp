#include "core/common/crosscorrelation.h"

#include <cmath>
#include <cstring>

#include "core/pal/fft.h"
#include "core/runtime/message.h"

namespace
{

typedef tTovixAlgCoreCommonCrosscorrelation tXcorr;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tXcorr, pfInputSeqTime, ps->iFftSize),
    TOVIX_MODULE_ARRAY(tXcorr, pcInputSeq1Freq, ps->iFftSize / 2 + 1),
    TOVIX_MODULE_ARRAY(tXcorr, pcInputSeq2Freq, ps->iFftSize / 2 + 1),
    TOVIX_MODULE_ARRAY(tXcorr, pcResult, ps->iFftSize / 2 + 1),
    TOVIX_MODULE_ARRAY(tXcorr, pfLags, 2 * ps->iMaxLag + 1),
};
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

// pfResult = the L - 1 negative lags, then the L lags from zero on, each
// times fScale; entries past 2 L - 1 (a maximum lag beyond F / 2) are
// scaled as they stand.
void scaledLags(const T_FLOAT* __restrict pfNegative, const T_FLOAT* __restrict pfPositive, T_INT L, T_FLOAT fScale,
                T_FLOAT* __restrict pfResult, T_INT iEntries)
{
    for (T_INT k = 0; k < L - 1; k++)
        pfResult[k] = pfNegative[k] * fScale;
    for (T_INT k = 0; k < L; k++)
        pfResult[L - 1 + k] = pfPositive[k] * fScale;
    for (T_INT k = 2 * L - 1; k < iEntries; k++)
        pfResult[k] *= fScale;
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
    T_FLOAT* pfTime = ps->pfInputSeqTime;
    std::memcpy(pfTime, pfSeq1, sizeof(T_FLOAT) * static_cast<size_t>(N));
    std::memset(pfTime + N, 0, sizeof(T_FLOAT) * static_cast<size_t>(F - N));
    TovixAlgCorePalFftForwardReal(ps->psFft, pfTime, ps->pcInputSeq1Freq);
    // The autocorrelation needs one transform only.
    const tTovixAlgCoreComplex* pcX2 = ps->pcInputSeq1Freq;
    if (pfSeq2 != pfSeq1)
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
    TovixAlgCorePalFftInverseReal(ps->psFft, pcR, pfTime);

    // The lags from -(L - 1) to L - 1 in order: the negative ones from the
    // end of the circular result, then zero and the positive ones.  The
    // normalisation is applied as they are copied (the same products as a
    // copy followed by the scaling).
    const T_INT L = writtenLags(ps);
    const T_INT iEntries = 2 * ps->iMaxLag + 1;
    const T_FLOAT* pfNegative = pfTime + F - L + 1;
    switch (ps->eNormalisation)
    {
    case TOVIX_CROSSCORR_NORM_LENGTH:
        scaledLags(pfNegative, pfTime, L, 1.0f / static_cast<T_FLOAT>(N), pfResult, iEntries);
        break;
    case TOVIX_CROSSCORR_NORM_UNBIASED:
        if (L > 1)
            std::memcpy(pfResult, pfNegative, sizeof(T_FLOAT) * static_cast<size_t>(L - 1));
        std::memcpy(pfResult + L - 1, pfTime, sizeof(T_FLOAT) * static_cast<size_t>(L));
        for (T_INT k = 0; k < iEntries; k++)
            pfResult[k] *= ps->pfLags[k];
        break;
    case TOVIX_CROSSCORR_NORM_ENERGY:
    {
        // A silent sequence correlates with nothing: zeros instead of
        // infinities (callers turn entries into peaks and delays).  The
        // autocorrelation's norm is summed once and squared.
        const double dNorm1 = norm(pfSeq1, N);
        const double dNorm = dNorm1 * (pfSeq2 == pfSeq1 ? dNorm1 : norm(pfSeq2, N));
        const T_FLOAT fScale = dNorm > 0.0 ? static_cast<T_FLOAT>(1.0 / dNorm) : 0.0f;
        scaledLags(pfNegative, pfTime, L, fScale, pfResult, iEntries);
        break;
    }
    default:
        if (L > 1)
            std::memcpy(pfResult, pfNegative, sizeof(T_FLOAT) * static_cast<size_t>(L - 1));
        std::memcpy(pfResult + L - 1, pfTime, sizeof(T_FLOAT) * static_cast<size_t>(L));
        break;
    }
}

int TovixAlgCoreCommonCrosscorrelationFree(tTovixAlgCoreCommonCrosscorrelation* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeChild(&ps->psFft, TovixAlgCorePalFftFree);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
