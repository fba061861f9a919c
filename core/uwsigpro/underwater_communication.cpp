/*
 * Keeps the channel counts and frame length of the communication path and answers every frame with
 * zeros on both outputs, which lets the caller run its conversions and selections around it
 * unchanged.
 */
#include "core/uwsigpro/underwater_communication.h"

#include "core/pal/pal_nd.h"
#include "core/runtime/module_type.h"

namespace
{

typedef tTovixAlgCoreUnderwaterCommunication tUwc;
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tUwc, "Underwatercommunication", "Underwater communication",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, nullptr, 0);

}  // namespace

tUwc* TovixAlgCoreUnderwaterCommunicationInit(tTovixAlgCoreMemManagement* psMemParent,
                                              tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                              T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumHydIn,
                                              T_INT iNumProjOut, T_INT iNumLspOut, T_INT iFourFrameLength)
{
    // The frameshift is the column count Process clears, so a frame needs at least one sample.
    if (iFrameshift < 1)
        return nullptr;
    tUwc* ps = TovixAlgCoreModuleCreate<tUwc>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumMicIn = iNumMicIn;
    ps->iNumHydIn = iNumHydIn;
    ps->iNumProjOut = iNumProjOut;
    ps->iNumLspOut = iNumLspOut;
    ps->iFourFrameLength = iFourFrameLength;
    return ps;
}

// The two input arguments are unnamed because they are not read; both outputs are overwritten, not
// added to.
void TovixAlgCoreUnderwaterCommunicationProcess(tUwc* ps, T_FLOAT**, T_FLOAT**, T_FLOAT** ppfToProj,
                                                T_FLOAT** ppfToLsp)
{
    TovixPalSet2DFloatToZero(ppfToProj, ps->iNumProjOut, ps->iFrameshift);
    TovixPalSet2DFloatToZero(ppfToLsp, ps->iNumLspOut, ps->iFrameshift);
}

// No state is carried from frame to frame, so success is the one result.
int TovixAlgCoreUnderwaterCommunicationReset(tUwc*)
{
    return 0;
}

int TovixAlgCoreUnderwaterCommunicationFree(tUwc* ps)
{
    // The caller passes its pointer even when the module was not built, hence the null case.
    return ps == nullptr ? 0 : TovixAlgCoreModuleDestroy(&kType, ps);
}
