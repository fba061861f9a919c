// Stand-in of the medical simulation (see standins.h).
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

tTovixAlgCoreSyssimMedical* TovixAlgCoreSyssimMedicalInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
                                                          const char* pcSuffix, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannelsIn,
                                                          T_INT iNumChannelsOut)
{
    tTovixAlgCoreSyssimMedical* ps = createStandIn<tTovixAlgCoreSyssimMedical>(
        psMemParent, psProfilerParent, "Simulation", pcKey, "Simulation", pcSuffix, iFrameshift, fSampleRate);
    if (ps != nullptr)
    {
        ps->iNumChannelsIn = atLeastZero(iNumChannelsIn);
        ps->iNumChannelsOut = atLeastZero(iNumChannelsOut);
    }
    return ps;
}

void TovixAlgCoreSyssimMedicalProcess(tTovixAlgCoreSyssimMedical* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    ++ps->iNumCalls;
    passThrough(ppfIn, ps->iNumChannelsIn, ppfOut, ps->iNumChannelsOut, ps->iFrameshift);
}

int TovixAlgCoreSyssimMedicalReset(tTovixAlgCoreSyssimMedical* ps)
{
    ps->iNumCalls = 0;
    return 0;
}

int TovixAlgCoreSyssimMedicalFree(tTovixAlgCoreSyssimMedical* ps)
{
    return freeStandIn(ps);
}
