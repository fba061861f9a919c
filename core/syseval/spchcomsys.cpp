/*
 * Steps an evaluation of a speech communication system through its states, in time with an
 * ambience simulation. Init loads the settings, allocates the test list, picks a report folder,
 * opens the HTML writer and last installs OnAmbsimState in the simulation. From then on, that
 * callback and the button jobs drive Step and RunJob, which prepare or run the scene and call the
 * attached external control. They all meet in iEvaluationState, which is claimed or stored
 * atomically once the callback is installed. Free removes the callback, so it must run while the
 * simulation still exists.
 */
#include "core/syseval/spchcomsys.h"

#include "core/ambsim/ambsim.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/report_html.h"
#include "core/runtime/shared_field.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

const char* const kTovixSpchcomsysIniFile = "syseval_spchcomsys.ini";

namespace
{

typedef tTovixAlgCoreSysevalSpchcomsys tSpch;

// Marker for "use the default folder", compared as exact text. A plain "/" does not match it and
// is refused as the root folder instead.
const char* const kSpchDefaultPath = "//";
const char* const kSpchDefaultFolder = "evaluation";

// HtmlResultPath has no default in the table; Init writes "//" into the field before the table is
// read. iProceedProcessing is limited to 0 or 1.
const tTovixAlgCoreParam kSpchKeys[] = {
    TOVIX_PARAM(tSpch, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSpch, bHtmlOutputEnabled, "bHtmlOutputEnabled").byDefault(1),
    TOVIX_PARAM(tSpch, pcResultPath, "HtmlResultPath"),
    TOVIX_PARAM(tSpch, iProceedProcessing, "iProceedProcessing").byDefault(0).min(0).max(1),
};
const tTovixAlgCoreParamTable kSpchTable = TOVIX_PARAM_TABLE("Speech communication system evaluation", kSpchKeys);
// Read only when the report writer exists; its switch starts off.
const tTovixAlgCoreParam kSpchHtmlKeys[] = {
    TOVIX_PARAM(tSpch, bHtmlOutputActive, "bHtmlOutputActive").byDefault(0),
};
const tTovixAlgCoreParamTable kSpchHtmlTable = TOVIX_PARAM_TABLE("HTML Output", kSpchHtmlKeys);
const tTovixAlgCoreParamTable* const kSpchTables[] = {&kSpchTable, &kSpchHtmlTable};
// The nullptr and 0 stand for an empty module array list. The per-test arrays are therefore
// managed by hand in spchAllocTests and spchFreeTests.
const tTovixAlgCoreModuleType kSpchType =
    TOVIX_MODULE_TYPE(tSpch, "Spchcomsyseval", "Speech communication system evaluation",
                      TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kSpchTables, TOVIX_MODULE_COUNT(kSpchTables));

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined, for whatever reason, gives false.
bool spchIsDirectory(const char* pcPath)
{
    struct stat sInfo;
    return stat(pcPath, &sInfo) == 0 && S_ISDIR(sInfo.st_mode);
}

// True for "/", "//", "/./" and the like: the root folder.
bool spchIsRoot(const char* pcPath)
{
    // Accepts slashes, and a dot only as a whole path part after a slash. "/./" passes; "/.."
    // fails because its first dot is followed by another dot; "." fails because no slash comes
    // before it.
    bool bSlash = false;
    for (const char* p = pcPath; *p != '\0'; p++)
    {
        if (*p == '/')
            bSlash = true;
        else if (!(*p == '.' && (p[1] == '/' || p[1] == '\0') && p > pcPath && p[-1] == '/'))
            return false;
    }
    // An empty string runs through the loop without a refusal, so the flag is what makes it false.
    return bSlash;
}

// Chooses the report folder into ps->pcReportFolder: true when usable.
bool spchChooseReportFolder(tSpch* ps)
{
    // Emptied first, so that each refusal below leaves "" as the sign that no folder is in use.
    ps->pcReportFolder[0] = '\0';
    const char* pcPath = ps->pcResultPath;
    if (pcPath[0] == '\0' || std::strcmp(pcPath, kSpchDefaultPath) == 0)
    {
        // The recordings folder comes first, the configuration folder second. If neither is set,
        // or the chosen one is the root, no folder is made.
        const char* pcBase = TovixAlgCoreGetGlobals()->pcRecordingsPath;
        if (pcBase == nullptr || pcBase[0] == '\0')
            pcBase = TovixAlgCoreGetConfigPath();
        if (pcBase == nullptr || pcBase[0] == '\0' || spchIsRoot(pcBase))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Speech communication system evaluation: no recordings folder, no HTML report.");
            return false;
        }
        // The base is known to be non-empty here, so n - 1 is a valid index. Both "/data/rec" and
        // "/data/rec/" become "/data/rec/evaluation".
        const size_t n = std::strlen(pcBase);
        const int iLen = std::snprintf(ps->pcReportFolder, sizeof(ps->pcReportFolder), "%s%s%s", pcBase,
                                       pcBase[n - 1] == '/' ? "" : "/", kSpchDefaultFolder);
        // The order matters: a cut-off path is caught before mkdir can create a wrong folder.
        // EEXIST is accepted because the folder may be there already, but a plain file of that
        // name gives the same error, hence the directory check after it. mkdir makes one level, so
        // the base folder must exist.
        if (iLen < 0 || iLen >= static_cast<int>(sizeof(ps->pcReportFolder)) ||
            (mkdir(ps->pcReportFolder, 0755) != 0 && errno != EEXIST) || !spchIsDirectory(ps->pcReportFolder))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "Speech communication system evaluation: the report folder \"%s\" cannot be "
                                 "created, no HTML report.",
                                 ps->pcReportFolder);
            // Cleared after the message, which still prints the path that was tried.
            ps->pcReportFolder[0] = '\0';
            return false;
        }
        return true;
    }
    // A configured folder is not created, unlike the default one; it has to exist already.
    if (spchIsRoot(pcPath) || !spchIsDirectory(pcPath))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Speech communication system evaluation: HtmlResultPath \"%s\" is not a folder that "
                             "can take the report, no HTML report.",
                             pcPath);
        return false;
    }
    // Both buffers have TOVIX_SPCHCOMSYS_NAME_SIZE bytes, so the copy cannot be cut off.
    std::snprintf(ps->pcReportFolder, sizeof(ps->pcReportFolder), "%s", pcPath);
    return true;
}

void spchRefresh(const tSpch* ps)
{
    TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
}

// Releases the scenario lists before the test array, because the pointers to them are stored in
// that array. Also serves a list that spchAllocTests left half built.
void spchFreeTests(tSpch* ps)
{
    if (ps->psTestInfo == nullptr)
        return;
    // Tests that were never reached hold null and are skipped. The element count has to be formed
    // as in spchAllocTests, including the minimum of one.
    for (int t = 0; t < ps->iNumTests; t++)
        if (ps->psTestInfo[t].psScenarioInfo != nullptr)
            TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->psTestInfo[t].psScenarioInfo),
                                     TovixAlgCoreAtLeastOne(ps->iNumScenarios),
                                     sizeof(tTovixAlgCoreSysevalSpchcomsysScenarioInfo), ps->psMemManagement);
    TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&ps->psTestInfo), ps->iNumTests,
                             sizeof(tTovixAlgCoreSysevalSpchcomsysTestInfo), ps->psMemManagement);
}

// Gives each test its own copy of the scenario list, so a selection belongs to one test. On false
// the part already allocated stays in place for spchFreeTests. iNumTests and iNumScenarios must be
// set before the call.
bool spchAllocTests(tSpch* ps)
{
    if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&ps->psTestInfo), ps->iNumTests,
                                  sizeof(tTovixAlgCoreSysevalSpchcomsysTestInfo), "psTestInfo",
                                  ps->psMemManagement) != 0)
        return false;
    // Makes each psScenarioInfo null before the first inner allocation. If the list for test 3
    // fails, tests 3 to 6 are then seen as empty when freeing.
    std::memset(ps->psTestInfo, 0, sizeof(tTovixAlgCoreSysevalSpchcomsysTestInfo) * size_t(ps->iNumTests));
    for (int t = 0; t < ps->iNumTests; t++)
    {
        tTovixAlgCoreSysevalSpchcomsysTestInfo* psTest = &ps->psTestInfo[t];
        // Without scenarios one zeroed entry is still allocated, so the pointer is valid although
        // iNumScenarios is 0.
        if (TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&psTest->psScenarioInfo),
                                      TovixAlgCoreAtLeastOne(ps->iNumScenarios),
                                      sizeof(tTovixAlgCoreSysevalSpchcomsysScenarioInfo), "psScenarioInfo",
                                      ps->psMemManagement) != 0)
            return false;
        std::memset(psTest->psScenarioInfo, 0,
                    sizeof(tTovixAlgCoreSysevalSpchcomsysScenarioInfo) * size_t(TovixAlgCoreAtLeastOne(ps->iNumScenarios)));
        // Does not run with zero scenarios, which is also the count for a null psAmbsim, so the
        // simulation is not dereferenced then.
        for (int s = 0; s < ps->iNumScenarios; s++)
            std::snprintf(psTest->psScenarioInfo[s].pcName, TOVIX_SPCHCOMSYS_NAME_SIZE, "%s",
                          ps->psAmbsim->psScen[s].pcName);
    }
    return true;
}

// Calls one of the external control's callbacks; without a control the step
// is logged and skipped.
void spchCallControl(const tSpch* ps, bool bRun)
{
    const tTovixAlgCoreSysevalSpchcomsysExternalControl* psControl = ps->psExternalControl;
    // A control that is attached but leaves the wanted callback null is treated like no control at
    // all.
    TovixAlgCoreSysevalSpchcomsysCallback pf =
        psControl == nullptr ? nullptr : (bRun ? psControl->pfRun : psControl->pfAmbsimReady);
    if (pf == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG,
                             "Speech communication system evaluation: no external control attached (%s).",
                             bRun ? "run" : "scene ready");
        return;
    }
    pf(psControl->pvData, 0);
}

void spchLogState(const tSpch* ps, int iState)
{
    const int t = ps->iCurrentTest;
    // The name is looked up only for a test index inside the list; otherwise the text gets an
    // empty name.
    const char* pcName = (ps->psTestInfo != nullptr && t >= 0 && t < ps->iNumTests) ? ps->psTestInfo[t].pcName : "";
    // Indexed by the state value, so the entries must keep the order of the state enum from 0 to
    // 8. A null entry means that the state is passed over silently.
    static const char* const kMessages[] = {nullptr,
                                            nullptr,
                                            "Preparation for %s test (%d) starts.",
                                            "%s test (%d) ist ready to start.",
                                            "%s test (%d) is running.",
                                            nullptr,
                                            "%s test (%d) is done.",
                                            "Resul calculation for %s test (%d) starts.",
                                            "All done!"};
    // TOVIX_SPCHCOMSYS_INIT_FAILED is 9, one past the table, and so ends here with the warning.
    if (iState < 0 || iState > TOVIX_SPCHCOMSYS_ALL_DONE)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Evaluation state not defined!");
        return;
    }
    if (kMessages[iState] == nullptr)
        return;
    // The last text has no placeholders; the others take the test name and index. State 4 with
    // test 0 gives "SNR test (0) is running."
    if (iState == TOVIX_SPCHCOMSYS_ALL_DONE)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "%s", kMessages[iState]);
    else
        TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, kMessages[iState], pcName, t);
}

// An unconditional change of state. Step uses a claim instead where two callers may compete for
// the same change.
void spchEnter(tSpch* ps, int iState)
{
    TovixAlgCoreFieldStore(&ps->iEvaluationState, iState);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSysevalSpchcomsysGetType()
{
    return &kSpchType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSysevalSpchcomsysGetTable()
{
    return &kSpchTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSysevalSpchcomsysGetHtmlTable()
{
    return &kSpchHtmlTable;
}

tTovixAlgCoreSysevalSpchcomsys* TovixAlgCoreSysevalSpchcomsysInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const char* pcKey,
    const char* pcLongName, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumStdMic, T_INT iNumAuxMic,
    T_INT iNumStdLsp, T_INT iNumAuxLsp, struct tTovixAlgCoreAmbsim* psAmbsim)
{
    (void)pcLongName;
    // Written as a negated comparison so that a NaN sample rate is refused too.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    const char* pcPrefix = (pcKey != nullptr && pcKey[0] != '\0') ? pcKey : kSpchType.pcKey;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixSpchcomsysIniFile);
    tSpch* ps = TovixAlgCoreModuleCreate<tSpch>(&kSpchType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                pcPrefix);
    if (ps == nullptr)
    {
        TovixAlgCoreConfigFree(psList);
        return nullptr;
    }
    ps->psAmbsim = psAmbsim;
    // The count is taken once here and sizes the scenario lists; spchFreeTests relies on it
    // staying the same.
    ps->iNumScenarios = psAmbsim != nullptr ? psAmbsim->iNumScenarios : 0;
    TovixAlgCoreParamTableSetDefaults(&kSpchTable, ps);
    // Placed between the table defaults and the table read, so that a configured path replaces it.
    std::snprintf(ps->pcResultPath, sizeof(ps->pcResultPath), "%s", kSpchDefaultPath);
    ps->bSnrTestEnabled = 1;
    ps->iCurrentTest = 0;
    ps->iNumTests = TOVIX_SPCHCOMSYS_NUM_TESTS;
    ps->iNumStdMic = iNumStdMic;
    ps->iNumAuxMic = iNumAuxMic;
    ps->iNumStdLsp = iNumStdLsp;
    ps->iNumAuxLsp = iNumAuxLsp;
    TovixAlgCoreParamTableRead(&kSpchTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);

    bool bFailed = !spchAllocTests(ps);
    if (!bFailed && ps->bHtmlOutputEnabled)
    {
        // A refused folder only turns the report off and Init goes on. A writer that fails to
        // start, below, makes the whole Init fail.
        if (!spchChooseReportFolder(ps))
            ps->bHtmlOutputEnabled = 0;
        else
        {
            ps->psHtml = TovixAlgCoreHtmloutInit(ps->psMemManagement, ps->pcReportFolder, 3, 6, "evaluation_main",
                                                 "Automatic Evaluation");
            if (ps->psHtml == nullptr)
            {
                ps->bHtmlOutputEnabled = 0;
                TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "HTML Output init failed!");
                bFailed = true;
            }
        }
    }
    if (!bFailed && ps->psHtml != nullptr)
    {
        // Starts from the writer's own switch, reads the key over it, and hands the result back to
        // the writer as 0 or 1.
        ps->bHtmlOutputActive = ps->psHtml->bActive;
        TovixAlgCoreParamTableRead(&kSpchHtmlTable, ps, pcPrefix, psList, iFrameshift, fSampleRate);
        ps->psHtml->bActive = ps->bHtmlOutputActive ? 1 : 0;
    }
    // Only test 0 gets a name; the others keep the empty name from the zeroed allocation.
    if (!bFailed && ps->bSnrTestEnabled)
        std::snprintf(ps->psTestInfo[0].pcName, TOVIX_SPCHCOMSYS_NAME_SIZE, "%s", "SNR");
    ps->iNumActiveTests = 1;
    TovixAlgCoreConfigFree(psList);
    if (bFailed)
    {
        ps->iEvaluationState = TOVIX_SPCHCOMSYS_INIT_FAILED;
        TovixAlgCoreSysevalSpchcomsysFree(ps);
        return nullptr;
    }
    // The state is set before the callback is installed, because the simulation may report as soon
    // as it has it and Step can claim only from this state.
    spchEnter(ps, TOVIX_SPCHCOMSYS_READY_FOR_PREP);
    if (psAmbsim != nullptr)
        TovixAlgCoreAmbsimSetStateCallback(psAmbsim, TovixAlgCoreSysevalSpchcomsysOnAmbsimState, ps);
    return ps;
}

void TovixAlgCoreSysevalSpchcomsysProcess(tTovixAlgCoreSysevalSpchcomsys* ps, T_FLOAT** ppfStdMic,
                                          T_FLOAT** ppfAuxMic, T_FLOAT** ppfStdLsp, T_FLOAT** ppfOut)
{
    (void)ppfStdMic;
    (void)ppfAuxMic;
    (void)ppfStdLsp;
    (void)ppfOut;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
}

int TovixAlgCoreSysevalSpchcomsysReset(tTovixAlgCoreSysevalSpchcomsys* ps)
{
    spchRefresh(ps);
    return 0;
}

int TovixAlgCoreSysevalSpchcomsysFree(tTovixAlgCoreSysevalSpchcomsys* ps)
{
    if (ps == nullptr)
        return 0;
    // Removed only if it is still registered for this module. After a failed Init it was not yet
    // installed, and a callback of another owner must stay.
    if (ps->psAmbsim != nullptr && ps->psAmbsim->pvStateCallbackData == ps)
        TovixAlgCoreAmbsimSetStateCallback(ps->psAmbsim, nullptr, nullptr);
    // A writer error is remembered, not returned at once, so the tests and the module are still
    // released. The writer goes first because it was created in this module's memory context.
    int iHtml = 0;
    if (ps->psHtml != nullptr)
        iHtml = TovixAlgCoreHtmloutFree(ps->psHtml);
    ps->psHtml = nullptr;
    spchFreeTests(ps);
    const int iResult = TovixAlgCoreModuleDestroy(&kSpchType, ps);
    return iHtml != 0 ? iHtml : iResult;
}

// Ignores the state passed in and reads iControlState from the simulation. Value 1 can start a
// preparation; value 3 takes a step, which in the preparation state calls the control's
// pfAmbsimReady.
void TovixAlgCoreSysevalSpchcomsysOnAmbsimState(void* pvModule, int iState)
{
    (void)iState;
    tSpch* ps = static_cast<tSpch*>(pvModule);
    if (ps == nullptr || ps->psAmbsim == nullptr)
        return;
    const int iControl = TovixAlgCoreFieldLoad(&ps->psAmbsim->iControlState);
    if (iControl == 1)
    {
        if (ps->psExternalControl == nullptr)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG,
                                 "Speech communication system evaluation: no external control attached (scene "
                                 "ready for preparation).");
            return;
        }
        // Until the control reports 1, nothing changes and the evaluation state is left alone.
        if (TovixAlgCoreFieldLoad(&ps->psExternalControl->iState) != 1)
            return;
        spchEnter(ps, TOVIX_SPCHCOMSYS_READY_FOR_PREP);
        // With 0 the state just entered lets Step begin the preparation at once. With 1 the module
        // waits for PrepareJob.
        if (TovixAlgCoreFieldLoad(&ps->iProceedProcessing) == 0)
            TovixAlgCoreSysevalSpchcomsysStep(ps);
        else
        {
            TovixAlgCoreSysevalSpchcomsysLogState(ps);
            spchRefresh(ps);
        }
    }
    else if (iControl == 3)
        TovixAlgCoreSysevalSpchcomsysStep(ps);
}

// Does one of two things depending on the state: from ready-for-preparation it prepares the scene,
// in preparation it tells the external control that the scene is ready. In other states it does
// nothing.
void TovixAlgCoreSysevalSpchcomsysStep(tTovixAlgCoreSysevalSpchcomsys* ps)
{
    if (ps == nullptr)
        return;
    // Claimed, so that a second step (a button pressed twice) does not
    // prepare the scene again.
    if (TovixAlgCoreFlagClaim(&ps->iEvaluationState, TOVIX_SPCHCOMSYS_READY_FOR_PREP, TOVIX_SPCHCOMSYS_PREPARATION))
    {
        // Logged first: a scene that is ready at once moves the state on
        // from inside the preparation.
        spchLogState(ps, TOVIX_SPCHCOMSYS_PREPARATION);
        if (ps->psAmbsim != nullptr)
            TovixAlgCoreAmbsimPrepare(ps->psAmbsim);
        // The page start is written once per claimed preparation, and only when a writer exists
        // and is switched on.
        if (ps->psHtml != nullptr && ps->psHtml->bActive)
        {
            TovixAlgCoreHtmloutWriteStyleSheet(ps->psHtml);
            TovixAlgCoreHtmloutWriteHeader(ps->psHtml, TOVIX_HTMLOUT_MAIN_PAGE, "./styles/");
            TovixAlgCoreHtmloutWriteSidebar(ps->psHtml, TOVIX_HTMLOUT_MAIN_PAGE);
        }
        spchRefresh(ps);
    }
    else if (TovixAlgCoreFieldLoad(&ps->iEvaluationState) == TOVIX_SPCHCOMSYS_PREPARATION)
        spchCallControl(ps, false);
}

// The same step as the callback takes, so a press during preparation calls the control's
// pfAmbsimReady.
void TovixAlgCoreSysevalSpchcomsysPrepareJob(void* pvModule, int iArgument)
{
    (void)iArgument;
    TovixAlgCoreSysevalSpchcomsysStep(static_cast<tSpch*>(pvModule));
}

void TovixAlgCoreSysevalSpchcomsysRunJob(void* pvModule, int iArgument)
{
    (void)iArgument;
    tSpch* ps = static_cast<tSpch*>(pvModule);
    if (ps == nullptr)
        return;
    // The state is set before the simulation runs, so a Step triggered from inside that call finds
    // RUNNING and does nothing.
    spchEnter(ps, TOVIX_SPCHCOMSYS_RUNNING);
    spchLogState(ps, TOVIX_SPCHCOMSYS_RUNNING);
    if (ps->psAmbsim != nullptr)
        TovixAlgCoreAmbsimRun(ps->psAmbsim);
    spchCallControl(ps, true);
    spchRefresh(ps);
}

// Loads the state once, so the range check and the text lookup work on the same value even if it
// changes meanwhile.
void TovixAlgCoreSysevalSpchcomsysLogState(const tTovixAlgCoreSysevalSpchcomsys* ps)
{
    spchLogState(ps, TovixAlgCoreFieldLoad(&ps->iEvaluationState));
}
