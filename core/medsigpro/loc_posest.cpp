#include "core/medsigpro/loc_posest.h"

#include "core/runtime/message.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocPosest tPosest;

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tPosest, "Posest", "Position estimation",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproLocPosest* TovixAlgCoreMedsigproLocPosestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumSensors, T_INT iNumExcSignals, T_INT iNumPotSrc, T_INT eTargetType,
    T_FLOAT** ppfLfMat, T_FLOAT** ppfPotSrc, T_INT* piResPoints)
{
    (void)ppfLfMat;
    (void)ppfPotSrc;
    (void)piResPoints;
    TovixAlgCoreMessage("Initialization of the position estimation module...", TOVIX_MESSAGE_DEBUG);
    tPosest* ps = TovixAlgCoreModuleCreate<tPosest>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSensors = iNumSensors;
    ps->iNumExcSignals = iNumExcSignals;
    ps->iNumPotSrc = iNumPotSrc;
    ps->eTargetType = eTargetType;
    ps->iNumTargets = eTargetType == 0 ? iNumExcSignals : iNumSensors;
    return ps;
}

void TovixAlgCoreMedsigproLocPosestProcess(tTovixAlgCoreMedsigproLocPosest* ps, T_FLOAT** ppfSensors,
                                           T_FLOAT** ppfExc, T_FLOAT** ppfEst)
{
    (void)ppfSensors;
    (void)ppfExc;
    for (int t = 0; t < ps->iNumTargets; ++t)
        for (int m = 0; m < 6; ++m)
            ppfEst[t][m] = 0.0f;
}

int TovixAlgCoreMedsigproLocPosestReset(tTovixAlgCoreMedsigproLocPosest* ps)
{
    (void)ps;
    return 0;
}

int TovixAlgCoreMedsigproLocPosestFree(tTovixAlgCoreMedsigproLocPosest* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
