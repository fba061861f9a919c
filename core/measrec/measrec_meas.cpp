// Measurements module (see measrec_meas.h).

#include "core/measrec/measrec_meas.h"

#include "core/measrec/measrec_rec.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreMeasrecMeas tMeas;

const tTovixAlgCoreParam kSwitches[] = {
    TOVIX_PARAM(tMeas, bImpulseResponseEnabled, "MeasurementImpulseResponseEnabled").byDefault(1),
    TOVIX_PARAM(tMeas, bComplexityEnabled, "MeasurementImpulseComplexityEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kSwitchesTable = TOVIX_PARAM_TABLE("Measurement switches", kSwitches);
const tTovixAlgCoreParamTable* const kTables[] = {&kSwitchesTable};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tMeas, "Meas", "Measurements", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        nullptr, 0, kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecMeasGetType()
{
    return &kType;
}

tTovixAlgCoreMeasrecMeas* TovixAlgCoreMeasrecMeasInit(tTovixAlgCoreMemManagement* psParentMem,
                                                      tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore,
                                                      T_INT iFrameshift, T_FLOAT fSampleRate,
                                                      const tTovixAlgCoreMeasrecChannels* psChannels)
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("measrec.ini");
    tMeas* ps = TovixAlgCoreMeasrecMeasInitFrom(psParentMem, psParentProfiler, psCore, iFrameshift, fSampleRate,
                                                psChannels, psList);
    if (psList != nullptr)
        TovixAlgCoreConfigFree(psList);
    return ps;
}

tTovixAlgCoreMeasrecMeas* TovixAlgCoreMeasrecMeasInitFrom(tTovixAlgCoreMemManagement* psParentMem,
                                                          tTovixAlgCoreProfiler* psParentProfiler,
                                                          tTovixAlgCore* psCore, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate,
                                                          const tTovixAlgCoreMeasrecChannels* psChannels,
                                                          const tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreMessage("Initialization of the measurement module...", TOVIX_MESSAGE_DEBUG);
    tMeas* ps = TovixAlgCoreModuleCreate<tMeas>(&kType, psParentMem, psParentProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->psAlgCore = psCore;
    if (psChannels != nullptr)
    {
        ps->iNumStdMic = psChannels->iNumStdMic > 0 ? psChannels->iNumStdMic : 0;
        ps->iNumStdLsp = psChannels->iNumStdLsp > 0 ? psChannels->iNumStdLsp : 0;
        ps->iNumMic = ps->iNumStdMic + (psChannels->iNumAuxMic > 0 ? psChannels->iNumAuxMic : 0);
        ps->iNumLsp = ps->iNumStdLsp + (psChannels->iNumAuxLsp > 0 ? psChannels->iNumAuxLsp : 0);
        ps->pfIoLatency = psChannels->pfIoLatency;
    }
    TovixAlgCoreParamTableSetDefaults(&kSwitchesTable, ps, iFrameshift, fSampleRate);
    // Until the impulse-response measurement is built it is off unless the
    // file asks for it, which is refused below.
    if (!kTovixMeasrecImpulseResponseAvailable)
        ps->bImpulseResponseEnabled = 0;
    TovixAlgCoreParamTableRead(&kSwitchesTable, ps, "", psList, iFrameshift, fSampleRate);
    if (ps->bImpulseResponseEnabled && !kTovixMeasrecImpulseResponseAvailable)
    {
        TovixAlgCoreMessage("The impulse response measurement is not part of this build; measrec.ini "
                            "\"Measurement ImpulseResponse Enabled\" is ignored.",
                            TOVIX_MESSAGE_WARNING);
        ps->bImpulseResponseEnabled = 0;
    }
    if (ps->bImpulseResponseEnabled && (ps->iNumLsp <= 0 || ps->iNumMic <= 0))
    {
        TovixAlgCoreMessage("No impulse responses to measure. Disable impulse response measurement module.",
                            TOVIX_MESSAGE_WARNING);
        ps->bImpulseResponseEnabled = 0;
    }
    if (ps->bComplexityEnabled)
    {
        ps->psComplexity = TovixAlgCoreMeasrecMeasComplexityInitFrom(ps->psMemManagement, ps->psProfiler,
                                                                     fSampleRate, iFrameshift, psList);
        if (ps->psComplexity == nullptr)
        {
            TovixAlgCoreMeasrecMeasFree(ps);
            return nullptr;
        }
    }
    return ps;
}

void TovixAlgCoreMeasrecMeasProcess(tTovixAlgCoreMeasrecMeas* ps, T_FLOAT** ppfStdMicIn, T_FLOAT** ppfAuxMicIn,
                                    T_FLOAT** ppfStdLspOut, T_FLOAT** ppfAuxLspOut)
{
    (void)ppfStdMicIn;
    (void)ppfAuxMicIn;
    (void)ppfStdLspOut;
    (void)ppfAuxLspOut;
    if (ps == nullptr)
        return;
    TovixAlgCoreProfilerStart(ps->psProfiler);
    tTovixAlgCoreMeasrecMeasComplexity* c = ps->psComplexity;
    if (ps->bComplexityEnabled && c != nullptr)
    {
        if (!TovixAlgCoreMeasrecRecFlag(&c->bRunning) && TovixAlgCoreMeasrecRecFlag(&c->bStartRequest))
        {
            TovixAlgCoreMeasrecMeasComplexityStart(c);
            TovixAlgCoreMeasrecRecSetFlag(&c->bRunning, 1);
        }
        if (TovixAlgCoreMeasrecRecFlag(&c->bRunning) && TovixAlgCoreMeasrecRecFlag(&c->bStopRequest))
        {
            TovixAlgCoreMeasrecRecSetFlag(&c->bStartRequest, 0);
            TovixAlgCoreMeasrecRecSetFlag(&c->bStopRequest, 0);
            TovixAlgCoreMeasrecRecSetFlag(&c->bRunning, 0);
        }
        if (TovixAlgCoreMeasrecRecFlag(&c->bRunning))
            TovixAlgCoreMeasrecMeasComplexityProcess(c);
    }
    TovixAlgCoreProfilerStop(ps->psProfiler);
}

int TovixAlgCoreMeasrecMeasFree(tTovixAlgCoreMeasrecMeas* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psComplexity != nullptr)
        TovixAlgCoreMeasrecMeasComplexityFree(ps->psComplexity);
    ps->psComplexity = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
