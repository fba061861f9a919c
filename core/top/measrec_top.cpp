/*
 * Passes channel counts, frame shift and sample rate from the core's main parameters to the
 * creation call; a null core gives null.
 */
#include "core/top/measrec_top.h"

#include "core/top/algcore.h"

tTovixAlgCoreMeasrec* TovixAlgCoreMeasrecInit(tTovixAlgCoreMemManagement* psParentMem,
                                              tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore)
{
    if (psCore == nullptr)
        return nullptr;
    const tTovixAlgCoreMainParams& p = psCore->sMainParams;
    // The latency goes in by address, so the callee is given the core record's own field.
    const tTovixAlgCoreMeasrecChannels sChannels = {p.iNumStdMicIn, p.iNumAuxMicIn, p.iNumStdLspOut, p.iNumAuxLspOut,
                                                    &p.fLatencyMs};
    return TovixAlgCoreMeasrecCreate(psParentMem, psParentProfiler, psCore, p.iFrameshift, p.fSampleRate,
                                     psCore->psMemManagement, &sChannels);
}
