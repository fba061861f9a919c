#include "core/medsigpro/loc_posest_matchedfilt.h"

#include <cmath>

#include "core/medsigpro/loc_ini.h"
#include "core/pal/pal_arith.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocPosestMatchedfilt tMf;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMf, ppfMatchedFilter, TovixAlgCoreAtLeastOne(ps->iNumExcSignals), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tMf, pppfMatchedFiltOut, TovixAlgCoreAtLeastOne(ps->iNumSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumExcSignals), ps->iConvLength),
    TOVIX_MODULE_ARRAY(tMf, ppfMfAbs, TovixAlgCoreAtLeastOne(ps->iNumExcSignals), ps->iConvLength),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tMf, "Matchedfilt", "Matched filter",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestMatchedfiltGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproLocPosestMatchedfilt* TovixAlgCoreMedsigproLocPosestMatchedfiltInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumSensors, T_INT iNumExcSignals)
{
    TovixAlgCoreMessage("Initialization of the matched filter module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumSensors < 0 || iNumExcSignals < 0)
        return nullptr;
    tMf* ps = TovixAlgCoreModuleCreate<tMf>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSensors = iNumSensors;
    ps->iNumExcSignals = iNumExcSignals;
    ps->iConvLength = 2 * iFrameshift - 1;
    ps->bNormaliseSensors = 1;
    // The file is opened as the other estimators open it; the matched filter
    // has no key of its own.
    TovixAlgCoreConfigFree(TovixAlgCoreConfigLoad(kTovixLocIniFile));
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproLocPosestMatchedfiltProcess(tTovixAlgCoreMedsigproLocPosestMatchedfilt* ps,
                                                      T_FLOAT** ppfSensors, T_FLOAT** ppfExc, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumSensors, E = ps->iNumExcSignals, N = ps->iFrameshift, C = ps->iConvLength;
    const bool bNormalise = TovixAlgCoreFieldLoad(&ps->bNormaliseSensors) != 0;
    for (int e = 0; e < E; ++e)
        for (int j = 0; j < N; ++j)
            ps->ppfMatchedFilter[e][j] = ppfExc[e][N - 1 - j];
    for (int m = 0; m < M; ++m)
    {
        T_FLOAT** ppfCorr = ps->pppfMatchedFiltOut[m];
        for (int e = 0; e < E; ++e)
            TovixPalConvolve1DFloat(ppfCorr[e], ppfSensors[m], ps->ppfMatchedFilter[e], N, N);
        int r = 0, c = 0;
        T_FLOAT fMax = -1.0f;
        for (int e = 0; e < E; ++e)
            for (int k = 0; k < C; ++k)
            {
                const T_FLOAT fAbs = ps->ppfMfAbs[e][k] = std::fabs(ppfCorr[e][k]);
                if (fAbs > fMax)
                {
                    fMax = fAbs;
                    r = e;
                    c = k;
                }
            }
        // The division by the largest magnitude is guarded: a silent sensor
        // (or one whose correlations are not finite) gives a zero row.
        const T_FLOAT fNorm = E > 0 ? std::fabs(ppfCorr[r][c]) : 0.0f;
        if (!(fNorm > 0.0f) || !std::isfinite(fNorm))
        {
            for (int e = 0; e < E; ++e)
                ppfOut[m][e] = 0.0f;
            continue;
        }
        for (int e = 0; e < E; ++e)
            ppfOut[m][e] = bNormalise ? ppfCorr[e][c] / fNorm : ppfCorr[e][c];
    }
}

int TovixAlgCoreMedsigproLocPosestMatchedfiltFree(tTovixAlgCoreMedsigproLocPosestMatchedfilt* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
