// Dialog-system top.

#include "core/dialog/dialog.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

// Creates, runs and frees the dialog module, which so far is a shell with settings and a profiler
// record. Init builds the module from kType, fills it with the table defaults and then lets
// dialog.ini override them. Process opens and closes a profiler scope, and Free hands the module
// back through the same kType.
typedef tTovixAlgCoreDialog tDialog;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tDialog, bActive, "Active").byDefault(1).column(40),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Dialog system settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tDialog, "Dialog", "Dialog system",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreDialogGetType()
{
    return &kType;
}

tTovixAlgCoreDialog* TovixAlgCoreDialogInit(tTovixAlgCoreMemManagement* psMemParent,
                                            tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                            T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumLspOut)
{
    TovixAlgCoreMessage("Initialization of the dialog system module...", TOVIX_MESSAGE_DEBUG);
    tDialog* ps = TovixAlgCoreModuleCreate<tDialog>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    // Nothing has been built yet at this point, so there is nothing to undo.
    if (ps == nullptr)
        return nullptr;
    ps->iNumMicIn = iNumMicIn;
    ps->iNumLspOut = iNumLspOut;
    // Defaults go in before the file is read, so a key missing from dialog.ini, or a missing file,
    // leaves bActive at 1.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("dialog.ini");
    if (psList != nullptr)
    {
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
        TovixAlgCoreConfigFree(psList);
    }
    return ps;
}

void TovixAlgCoreDialogProcess(tTovixAlgCoreDialog* ps, T_FLOAT**, T_FLOAT**, tTovixAlgCoreSpeechRecognitionResult*)
{
    // The scope object covers the whole body, so the record gets an entry for each call.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
}

int TovixAlgCoreDialogFree(tTovixAlgCoreDialog* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
