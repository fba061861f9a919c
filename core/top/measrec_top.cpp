#include "core/top/measrec_top.h"

#include "core/top/algcore.h"

tTovixAlgCoreMeasrec* TovixAlgCoreMeasrecInit(tTovixAlgCoreMemManagement* psParentMem,
                                              tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore)
{
    if (psCore == nullptr)
        return nullptr;
    return TovixAlgCoreMeasrecCreate(psParentMem, psParentProfiler, psCore, psCore->sMainParams.iFrameshift,
                                     psCore->sMainParams.fSampleRate, psCore->psMemManagement);
}
