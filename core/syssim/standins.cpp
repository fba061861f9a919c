// Stand-in of the sonar simulation (see standins.h).
#include "core/syssim/standins.h"

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/module.h"

namespace
{

template <typename T>
T* createStandIn(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                 const char* pcDefaultKey, const char* pcKey, const char* pcLongName, const char* pcSuffix,
                 T_INT iFrameshift, T_FLOAT fSampleRate)
{
    T* ps = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    if (iFrameshift < 1 ||
        TovixAlgCoreModuleInitNamed(&ps, &psMem, psMemParent, &psProfiler, psProfilerParent, static_cast<int>(sizeof(T)),
                                    pcDefaultKey, pcLongName, iFrameshift, fSampleRate, pcKey, pcSuffix) != 0 ||
        ps == nullptr)
        return nullptr;
    ps->bActive = 1;
    ps->psMemManagement = psMem;
    ps->psProfiler = psProfiler;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    return ps;
}

template <typename T>
int freeStandIn(T* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(T)), ps->psMemManagement, ps->psProfiler);
}

// Input row i to output row i; output rows without an input are silent.
void passThrough(T_FLOAT** ppfIn, int iNumIn, T_FLOAT** ppfOut, int iNumOut, int F)
{
    for (int i = 0; i < iNumOut; ++i)
    {
        if (i < iNumIn)
            TovixPalCopy1DFloat(ppfIn[i], ppfOut[i], F);
        else
            TovixPalSet1DFloatToZero(ppfOut[i], F);
    }
}

int atLeastZero(int n)
{
    return n > 0 ? n : 0;
}

}  // namespace

tTovixAlgCoreSyssimSonar* TovixAlgCoreSyssimSonarInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                      const tTovixAlgCoreConfig*, const char* pcKey,
                                                      const char* pcLongName, T_INT iFrameshift, T_INT iFftOrder,
                                                      T_FLOAT fSampleRate, T_INT iNumHydrophones,
                                                      T_INT iNumProjectors)
{
    tTovixAlgCoreSyssimSonar* ps = createStandIn<tTovixAlgCoreSyssimSonar>(
        psMemParent, psProfilerParent, "SonarSim", pcKey, pcLongName, nullptr, iFrameshift, fSampleRate);
    if (ps != nullptr)
    {
        ps->iFftOrder = iFftOrder;
        ps->iNumHydrophones = atLeastZero(iNumHydrophones);
        ps->iNumProjectors = atLeastZero(iNumProjectors);
    }
    return ps;
}

void TovixAlgCoreSyssimSonarProcess(tTovixAlgCoreSyssimSonar* ps, T_FLOAT** ppfHydrophones, T_FLOAT** ppfProjectors)
{
    ++ps->iNumCalls;
    passThrough(ppfProjectors, ps->iNumProjectors, ppfHydrophones, ps->iNumHydrophones, ps->iFrameshift);
}

int TovixAlgCoreSyssimSonarReset(tTovixAlgCoreSyssimSonar* ps)
{
    ps->iNumCalls = 0;
    return 0;
}

int TovixAlgCoreSyssimSonarFree(tTovixAlgCoreSyssimSonar* ps)
{
    return freeStandIn(ps);
}
