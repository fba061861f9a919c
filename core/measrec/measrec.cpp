// Measurements-and-recordings top (see measrec.h).

#include "core/measrec/measrec.h"

#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"

namespace
{

// Owns the recordings and measurements parts and decides from measrec.ini which of them are built.
// Create applies the defaults, reads the file, then builds the recordings and after them the
// measurements; if either fails, the whole module is given up. Process forwards the frame's
// signals to the measurements alone. Free takes the parts down before the module whose memory
// context they were created in.
typedef tTovixAlgCoreMeasrec tMeasrecTop;

// Which of the two parts exist.
const tTovixAlgCoreParam kMeasrecSettings[] = {
    TOVIX_PARAM(tMeasrecTop, bMeasurementEnabled, "MeasurementEnabled")
        .written("Measurement Enabled")
        .column(22)
        .byDefault(1)
        .shape(),
    TOVIX_PARAM(tMeasrecTop, bRecordingEnabled, "RecordingEnabled")
        .written("Recording Enabled")
        .column(22)
        .byDefault(1)
        .shape(),
};
// Create uses this table directly for defaults and reading, while kType publishes it through
// kMeasrecTables.
const tTovixAlgCoreParamTable kMeasrecSettingsTable = TOVIX_PARAM_TABLE("Measurements and recordings", kMeasrecSettings);
const tTovixAlgCoreParamTable* const kMeasrecTables[] = {&kMeasrecSettingsTable};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tTovixAlgCoreMeasrec, "Measrec", "Measurements and recordings", TOVIX_MODULE_PROFILER_ALWAYS,
                      nullptr, 0, kMeasrecTables, TOVIX_MODULE_COUNT(kMeasrecTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecGetType()
{
    return &kType;
}

// Returns a complete module or null: an enabled part that cannot be built is an error, whereas a
// disabled one just leaves its pointer null. psCoreMem is passed only to the recordings and
// psChannels only to the measurements.
tTovixAlgCoreMeasrec* TovixAlgCoreMeasrecCreate(tTovixAlgCoreMemManagement* psParentMem,
                                                tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore,
                                                T_INT iFrameshift, T_FLOAT fSampleRate,
                                                tTovixAlgCoreMemManagement* psCoreMem,
                                                const tTovixAlgCoreMeasrecChannels* psChannels)
{
    tTovixAlgCoreMeasrec* ps =
        TovixAlgCoreModuleCreate<tTovixAlgCoreMeasrec>(&kType, psParentMem, psParentProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProfiler = ps->psProfiler;
    ps->bActive = 0;
    // Both switches default to 1, so without measrec.ini both parts are built. This has to come
    // before the file is read, or it would overwrite the file's values.
    TovixAlgCoreParamTableSetDefaults(&kMeasrecSettingsTable, ps);
    ps->psAlgCore = psCore;

    tTovixAlgCoreConfig* psIni = TovixAlgCoreConfigLoad("measrec.ini");
    if (psIni != nullptr)
    {
        TovixAlgCoreParamTableRead(&kMeasrecSettingsTable, ps, "", psIni, iFrameshift, fSampleRate);
        TovixAlgCoreConfigFree(psIni);
    }
    if (ps->bRecordingEnabled)
    {
        ps->psRec = TovixAlgCoreMeasrecRecInit(psMem, psProfiler, psCore, iFrameshift, fSampleRate, psCoreMem);
        if (ps->psRec == nullptr)
        {
            TovixAlgCoreMessage("The initilization of the recordings module has failed.", TOVIX_MESSAGE_ERROR);
            // The measurements have not been created yet; Free relies on psMeas being null here.
            TovixAlgCoreMeasrecFree(ps);
            return nullptr;
        }
    }
    if (ps->bMeasurementEnabled)
    {
        ps->psMeas = TovixAlgCoreMeasrecMeasInit(psMem, psProfiler, psCore, iFrameshift, fSampleRate, psChannels);
        if (ps->psMeas == nullptr)
        {
            TovixAlgCoreMessage("The initilization of the measurements module has failed.", TOVIX_MESSAGE_ERROR);
            // Also releases the recordings built just above.
            TovixAlgCoreMeasrecFree(ps);
            return nullptr;
        }
    }
    return ps;
}

void TovixAlgCoreMeasrecProcess(tTovixAlgCoreMeasrec* ps, T_FLOAT** ppfStdMicIn, T_FLOAT** ppfAuxMicIn,
                                T_FLOAT** ppfStdLspOut, T_FLOAT** ppfAuxLspOut)
{
    // A null module is accepted, so the caller may run frames while this module does not exist.
    if (ps == nullptr || !ps->bMeasurementEnabled || ps->psMeas == nullptr)
        return;
    TovixAlgCoreMeasrecMeasProcess(ps->psMeas, ppfStdMicIn, ppfAuxMicIn, ppfStdLspOut, ppfAuxLspOut);
}

int TovixAlgCoreMeasrecFree(tTovixAlgCoreMeasrec* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->bRecordingEnabled && ps->psRec != nullptr)
        TovixAlgCoreMeasrecRecFree(ps->psRec);
    // Cleared at once, so that a second call after the early return below does not free the
    // recordings twice.
    ps->psRec = nullptr;
    if (ps->psMeas != nullptr)
    {
        const int iResult = TovixAlgCoreMeasrecMeasFree(ps->psMeas);
        // A nonzero result is passed on and the module is kept, with psMeas still set.
        if (iResult != 0)
            return iResult;
    }
    ps->psMeas = nullptr;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
