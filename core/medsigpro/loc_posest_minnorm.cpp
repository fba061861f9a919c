#include "core/medsigpro/loc_posest_minnorm.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocPosestMinnorm tMn;

// Values of the ratio table at most (4 bytes each).
const long kMaxRatioTable = 16L * 1024L * 1024L;
// Keeps the ratio finite where a lead-field entry is exactly 0.
const T_FLOAT kRatioGuard = 1e-15f;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMn, ppfLfMat, TovixAlgCoreAtLeastOne(ps->iNumLfRows), ps->iNumPotSrc),
    TOVIX_MODULE_ARRAY(tMn, ppfPotDip, ps->iNumPotSrc, 6),
    TOVIX_MODULE_ARRAY(tMn, ppfIn, TovixAlgCoreAtLeastOne(ps->iNumTargets), TovixAlgCoreAtLeastOne(ps->iNumLfRows)),
    TOVIX_MODULE_ARRAY(tMn, pfCostVal, ps->iNumPotSrc),
    TOVIX_MODULE_ARRAY(tMn, pfIn, TovixAlgCoreAtLeastOne(ps->iNumLfRows)),
    TOVIX_MODULE_ARRAY(tMn, pfRatio, ps->iNumPotSrc),
    TOVIX_MODULE_ARRAY_MANAGED(tMn, pppfRatioTable, TovixAlgCoreAtLeastOne(ps->iNumLfRows),
                               TovixAlgCoreAtLeastOne(ps->iNumLfRows), ps->iNumPotSrc),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tMn, "Minnorm", "Minimum Norm", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Standard deviation (divisor n - 1) of the finite entries: a source whose
// lead-field entry at row k is 0 has a cost beyond the float range, which
// must not make the value of a valid estimate not a number.
T_FLOAT finiteStd(const T_FLOAT* pf, int n)
{
    double dSum = 0.0;
    int iCount = 0;
    for (int i = 0; i < n; ++i)
        if (std::isfinite(pf[i]))
        {
            dSum += pf[i];
            ++iCount;
        }
    if (iCount < 2)
        return 0.0f;
    const double dMean = dSum / iCount;
    double dSq = 0.0;
    for (int i = 0; i < n; ++i)
        if (std::isfinite(pf[i]))
            dSq += (pf[i] - dMean) * (pf[i] - dMean);
    return T_FLOAT(std::sqrt(dSq / (iCount - 1)));
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestMinnormGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproLocPosestMinnorm* TovixAlgCoreMedsigproLocPosestMinnormInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT** ppfLfMat, T_FLOAT** ppfPotSrc, T_INT iNumLfRows, T_INT iNumPotSrc,
    T_INT iNumTargets, T_INT eTargetType)
{
    TovixAlgCoreMessage("Initialization of the minimum norm module...", TOVIX_MESSAGE_DEBUG);
    if (iNumLfRows < 0 || iNumPotSrc < 1 || iNumTargets < 0)
        return nullptr;
    tMn* ps = TovixAlgCoreModuleCreate<tMn>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumLfRows = iNumLfRows;
    ps->iNumPotSrc = iNumPotSrc;
    ps->iNumTargets = iNumTargets;
    ps->eTargetType = eTargetType;
    const int L = iNumLfRows, Np = iNumPotSrc;
    ps->bRatioTable = long(L) * long(L) * long(Np) <= kMaxRatioTable;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0 ||
        (ps->bRatioTable && TovixAlgCoreModuleAllocArray(&kType, ps, "pppfRatioTable") != 0))
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    TovixPalCopy2DFloat(ppfLfMat, ps->ppfLfMat, L, Np);
    TovixPalCopy2DFloat(ppfPotSrc, ps->ppfPotDip, Np, 6);
    if (ps->bRatioTable)
        for (int k = 0; k < L; ++k)
            for (int l = 0; l < L; ++l)
                for (int p = 0; p < Np; ++p)
                    ps->pppfRatioTable[k][l][p] = ps->ppfLfMat[l][p] / (ps->ppfLfMat[k][p] + kRatioGuard);
    return ps;
}

void TovixAlgCoreMedsigproLocPosestMinnormProcess(tTovixAlgCoreMedsigproLocPosestMinnorm* ps, T_FLOAT** ppfMf,
                                                  T_FLOAT** ppfEst, T_FLOAT* pfVal)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int L = ps->iNumLfRows, Np = ps->iNumPotSrc, T = ps->iNumTargets;
    if (ps->eTargetType == 0)
    {
        for (int t = 0; t < T; ++t)
            for (int l = 0; l < L; ++l)
                ps->ppfIn[t][l] = ppfMf[l][t];
    }
    else if (ps->eTargetType == 1)
        TovixPalCopy2DFloat(ppfMf, ps->ppfIn, T, L);
    for (int t = 0; t < T; ++t)
    {
        TovixPalSet1DFloatToZero(ps->pfCostVal, Np);
        TovixPalCopy1DFloat(ps->ppfIn[t], ps->pfIn, L);
        int k = 0;
        bool bFinite = true;
        for (int l = 0; l < L; ++l)
        {
            bFinite = bFinite && std::isfinite(ps->pfIn[l]);
            if (ps->pfIn[l] > ps->pfIn[k])
                k = l;
        }
        const T_FLOAT fRef = L > 0 ? ps->pfIn[k] : 0.0f;
        if (!bFinite || fRef == 0.0f)
        {
            pfVal[t] = 0.0f;
            continue;
        }
        for (int l = 0; l < L; ++l)
        {
            const T_FLOAT r = ps->pfIn[l] / fRef;
            if (ps->bRatioTable)
            {
                const T_FLOAT* pfTable = ps->pppfRatioTable[k][l];
                for (int p = 0; p < Np; ++p)
                {
                    const T_FLOAT d = pfTable[p] - r;
                    ps->pfCostVal[p] += d * d;
                }
            }
            else
            {
                const T_FLOAT* pfRow = ps->ppfLfMat[l];
                const T_FLOAT* pfRowK = ps->ppfLfMat[k];
                for (int p = 0; p < Np; ++p)
                {
                    const T_FLOAT d = pfRow[p] / (pfRowK[p] + kRatioGuard) - r;
                    ps->pfCostVal[p] += d * d;
                }
            }
        }
        // Smallest cost, first occurrence; a cost that is not a number is
        // never the smallest.
        int iBest = -1;
        for (int p = 0; p < Np; ++p)
            if (std::isfinite(ps->pfCostVal[p]) && (iBest < 0 || ps->pfCostVal[p] < ps->pfCostVal[iBest]))
                iBest = p;
        if (iBest < 0)
        {
            pfVal[t] = 0.0f;
            continue;
        }
        TovixPalCopy1DFloat(ps->ppfPotDip[iBest], ppfEst[t], 6);
        pfVal[t] = finiteStd(ps->pfCostVal, Np);
    }
}

int TovixAlgCoreMedsigproLocPosestMinnormReset(tTovixAlgCoreMedsigproLocPosestMinnorm* ps)
{
    TovixPalSet1DFloatToZero(ps->pfIn, ps->iNumLfRows);
    return 0;
}

int TovixAlgCoreMedsigproLocPosestMinnormFree(tTovixAlgCoreMedsigproLocPosestMinnorm* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
