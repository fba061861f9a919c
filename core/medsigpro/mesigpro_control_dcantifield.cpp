#include "core/medsigpro/mesigpro_control_dcantifield.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproControlDcantifield tDcaf;

// The written spellings are the parameter object's layout.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tDcaf, fControlP, "fControlP").db().byDefault(-100.0).written("%p fControlP            "),
    TOVIX_PARAM(tDcaf, fControlI, "fControlI").db().byDefault(-120.0).written("%p fControlI            "),
    TOVIX_PARAM(tDcaf, fSmoothingConstant, "fSmoothingConstant").smoothing()
        .written("%p fSmoothingConstant   "),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("DC anti-field control settings", kSettings);

#define DCAF_CH ps->iNumChannels
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tDcaf, piCostfunctionCarrierBin, "piCostfunctionCarrierBin%d", DCAF_CH).byDefault(9661)
        .min(0).written("%p piCostfunctionCarrierBin %d            "),
    TOVIX_PARAM_ARRAY(tDcaf, piCostfunctionPilotBin, "piCostfunctionPilotBin%d", DCAF_CH).min(0)
        .written("%p piCostfunctionPilotBin   %d            "),
    TOVIX_PARAM_ARRAY(tDcaf, pfOffset, "pfOffset%d", DCAF_CH).byDefault(0)
        .written("%p pfOffset                 %d           "),
    TOVIX_PARAM_ARRAY(tDcaf, pbInvertDirection, "pbInvertDirection%d", DCAF_CH).byDefault(0)
        .written("%p pbInvertDirection        %d           "),
    TOVIX_PARAM_ARRAY(tDcaf, pbActiveControl, "pbActiveControl%d", DCAF_CH).byDefault(0)
        .written("%p pbActiveControl          %d           "),
};
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("DC anti-field control channels", kChannels);

// Written by the parameter object, never read back.
const tTovixAlgCoreParam kWritten[] = {
    TOVIX_PARAM(tDcaf, bActive, "bActive").byDefault(1).written("%p bActive              "),
};
const tTovixAlgCoreParamTable kWrittenTable = TOVIX_PARAM_TABLE("DC anti-field control activation", kWritten);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable, &kWrittenTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tDcaf, piCostfunctionCarrierBin, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, piCostfunctionPilotBin, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfOffset, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfLowerSideband, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfUpperSideband, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pbActiveControl, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pbInvertDirection, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfCostfunction, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfSmoothedCostfunction, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfOutput, TovixAlgCoreAtLeastOne(DCAF_CH)),
    TOVIX_MODULE_ARRAY(tDcaf, pfControlIPart, TovixAlgCoreAtLeastOne(DCAF_CH)),
};
#undef DCAF_CH
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tDcaf, "DCantifield", "DC anti field control", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproControlDcantifieldGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproMesigproControlDcantifield* TovixAlgCoreMedsigproMesigproControlDcantifieldInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iFftOrder, T_INT iNumSubbands, const tTovixAlgCoreConfig* psConfig)
{
    (void)psMemParent;
    (void)psProfilerParent;
    (void)iFrameshift;
    (void)fSampleRate;
    (void)iNumChannels;
    (void)iFftOrder;
    (void)iNumSubbands;
    (void)psConfig;
    return nullptr;
}

void TovixAlgCoreMedsigproMesigproControlDcantifieldProcess(tTovixAlgCoreMedsigproMesigproControlDcantifield* ps,
                                                            T_FLOAT** ppfIn, tTovixAlgCoreComplex** ppcSpec,
                                                            tTovixAlgCoreCommonSiggenExternalControl* psControl)
{
    (void)ps;
    (void)ppfIn;
    (void)ppcSpec;
    (void)psControl;
}

int TovixAlgCoreMedsigproMesigproControlDcantifieldReset(tTovixAlgCoreMedsigproMesigproControlDcantifield* ps)
{
    (void)ps;
    return 0;
}

int TovixAlgCoreMedsigproMesigproControlDcantifieldFree(tTovixAlgCoreMedsigproMesigproControlDcantifield* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
