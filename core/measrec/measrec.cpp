// Measurements-and-recordings top (see measrec.h).

#include "core/measrec/measrec.h"

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"

tTovixAlgCoreMeasrec* TovixAlgCoreMeasrecCreate(tTovixAlgCoreMemManagement* psParentMem,
                                                tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore,
                                                T_INT iFrameshift, T_FLOAT fSampleRate,
                                                tTovixAlgCoreMemManagement* psCoreMem)
{
    tTovixAlgCoreMeasrec* ps = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    if (TovixAlgCoreModuleInit(&ps, &psMem, psParentMem, &psProfiler, psParentProfiler,
                               static_cast<int>(sizeof(tTovixAlgCoreMeasrec)), "Measrec", "Measurements and recordings",
                               iFrameshift, fSampleRate) != 0 ||
        ps == nullptr)
        return nullptr;
    ps->psMemManagement = psMem;
    ps->psProfiler = psProfiler;
    ps->bActive = 0;
    ps->bMeasurementEnabled = kTovixMeasrecMeasurementsAvailable ? 1 : 0;
    ps->bRecordingEnabled = 1;
    ps->fSampleRate = fSampleRate;
    ps->iFrameshift = iFrameshift;
    ps->psAlgCore = psCore;

    tTovixAlgCoreConfig* psIni = TovixAlgCoreConfigLoad("measrec.ini");
    if (psIni != nullptr)
    {
        TovixAlgCoreConfigGetBool("", "MeasurementEnabled", &ps->bMeasurementEnabled, psIni);
        TovixAlgCoreConfigGetBool("", "RecordingEnabled", &ps->bRecordingEnabled, psIni);
        TovixAlgCoreConfigFree(psIni);
    }
    if (ps->bMeasurementEnabled && !kTovixMeasrecMeasurementsAvailable)
    {
        TovixAlgCoreMessage("Measurements are not part of this build; measrec.ini \"Measurement Enabled\" is ignored.",
                            TOVIX_MESSAGE_WARNING);
        ps->bMeasurementEnabled = 0;
    }
    if (ps->bRecordingEnabled)
    {
        ps->psRec = TovixAlgCoreMeasrecRecInit(psMem, psProfiler, psCore, iFrameshift, fSampleRate, psCoreMem);
        if (ps->psRec == nullptr)
        {
            TovixAlgCoreMessage("The initilization of the recordings module has failed.", TOVIX_MESSAGE_ERROR);
            return nullptr;
        }
    }
    return ps;
}

void TovixAlgCoreMeasrecProcess(tTovixAlgCoreMeasrec* ps)
{
    // The measurements step comes here with the measurements module.
    (void)ps;
}

int TovixAlgCoreMeasrecFree(tTovixAlgCoreMeasrec* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->bRecordingEnabled && ps->psRec != nullptr)
        TovixAlgCoreMeasrecRecFree(ps->psRec);
    ps->psRec = nullptr;
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(tTovixAlgCoreMeasrec)), ps->psMemManagement,
                                    ps->psProfiler);
}
