#include "core/medsigpro/logo/parkman.h"

#include "core/ambsim/ambsim.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

#include <cstdio>
#include <cstring>

const char kTovixParkManGroupName[] = "Group%dName";
const char kTovixParkManGroupType[] = "Group%dType";
const char kTovixParkManNumTests[] = "iNumTestsGroup%d";
const char kTovixParkManTestType[] = "Group%dTest%dType";
const char kTovixParkManTestName[] = "Group%dTest%dName";
const char kTovixParkManTestHtmlStart[] = "Group%dTest%dHTMLStart";
const char kTovixParkManTestHtmlRun[] = "Group%dTest%dHTMLRun";
const char kTovixParkManSilenceFlag[] = "Group%dTest%dNoiseScenarioSilenceNoiseScenEnabled";
const char kTovixParkManScenarioFlag[] = "Group%dTest%dNoiseScenario%dNoiseScenEnabled";
const char kTovixParkManGroupNameWritten[] = "Group%d Name";
const char kTovixParkManGroupTypeWritten[] = "Group%d Type";
const char kTovixParkManTestTypeWritten[] = "Group%d Test%d Type     ";
const char kTovixParkManTestNameWritten[] = "Group%d Test%d Name     ";
const char kTovixParkManTestHtmlStartWritten[] = "Group%d Test%d HTMLStart";
const char kTovixParkManTestHtmlRunWritten[] = "Group%d Test%d HTMLRun  ";
const char kTovixParkManSilenceFlagWritten[] = "Group%d Test%d NoiseScenarioSilence NoiseScenEnabled";
const char kTovixParkManScenarioFlagWritten[] = "Group%d Test%d NoiseScenario%d NoiseScenEnabled";
const char kTovixParkManPlanFile[] = "parksigpro_manager.ini";
const char kTovixParkManPatientFile[] = "patient_data.ini";

namespace
{

typedef tTovixAlgCoreLogoParkMan tMan;
typedef tTovixAlgCoreLogoParkManGroupInfo tGroup;
typedef tTovixAlgCoreLogoParkManTestInfo tTest;
typedef tTovixAlgCoreLogoParkManScenarioInfo tScenario;

const tTovixAlgCoreParam kPlanKeys[] = {
    TOVIX_PARAM(tMan, bResultButtonEnabled, "bResultButtonEnabled").byDefault(0),
    TOVIX_PARAM(tMan, iNumGroups, "iNumGroups").byDefault(2).range(0, TOVIX_PARKMAN_MAX_GROUPS).ownerChecks(),
    TOVIX_PARAM(tMan, iNumNoiseScenarios, "iNumNoiseScenarios").byDefault(1).ownerChecks(),
};
const tTovixAlgCoreParamTable kPlanTable = TOVIX_PARAM_TABLE("Parkinson test settings", kPlanKeys);

// Written with the keys padded to 13 characters ("PatientName   = ").
const tTovixAlgCoreParam kPatientKeys[] = {
    TOVIX_PARAM(tMan, pcPatientName, "PatientName").column(16),
    TOVIX_PARAM(tMan, pcPatientAge, "PatientAge").column(16),
    TOVIX_PARAM(tMan, pcPatientGender, "PatientGender").column(16),
    TOVIX_PARAM(tMan, pcPatientStatus, "PatientStatus").column(16),
};
const tTovixAlgCoreParamTable kPatientTable = TOVIX_PARAM_TABLE("Parkinson patient data", kPatientKeys);

const tTovixAlgCoreParamTable* const kTables[] = {&kPlanTable, &kPatientTable};

// The plan's tables are allocated as the files give them (TOVIX_MODULE_ARRAY
// sizes cannot follow a count per group): they live in the module's context.
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tMan, "Man", "Manager", TOVIX_MODULE_PROFILER_ALWAYS, nullptr,
                                                        0, kTables, TOVIX_MODULE_COUNT(kTables));

void copyText(char* pcOut, const char* pcIn)
{
    std::snprintf(pcOut, TOVIX_TEXT_SIZE, "%s", pcIn);
}

// Key pattern with up to three indices.
void key(char* pcOut, const char* pcPattern, int a, int b = 0, int c = 0)
{
    std::snprintf(pcOut, TOVIX_TEXT_SIZE, pcPattern, a, b, c);
}

// The ambience scenarios: from the live module, else the family's files.
// -1 when the count is out of reach.
int readScenarios(tMan* ps)
{
    int iCount = 0;
    tTovixAlgCoreAmbsim* psAmbsim = ps->psAmbsim;
    tTovixAlgCoreConfig* psList = nullptr;
    if (psAmbsim != nullptr)
        iCount = psAmbsim->iNumScenarios;
    else if ((psList = TovixAlgCoreConfigLoad("ambsim.ini")) != nullptr)
    {
        tTovixAlgCoreAmbsim sFamily;
        std::memset(&sFamily, 0, sizeof(sFamily));
        TovixAlgCoreParamTableSetDefaults(TovixAlgCoreAmbsimGetFamilyTable(), &sFamily);
        TovixAlgCoreParamTableRead(TovixAlgCoreAmbsimGetFamilyTable(), &sFamily, "Ambsim", psList, ps->iFrameshift,
                                   ps->fSampleRate);
        iCount = sFamily.iNumScenarios;
        TovixAlgCoreConfigFree(psList);
    }
    if (iCount < 0 || iCount > TOVIX_PARKMAN_MAX_SCENARIOS)
    {
        TovixAlgCoreMessage("Improper use of parkinson noise scenario control.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    ps->iNumScenarios = iCount;
    if (TovixAlgCoreMemmanAlloc1D(&ps->psNoiseScenarioInfo, iCount + 1, sizeof(tScenario), "psNoiseScenarioInfo",
                                  ps->psMemManagement) != 0)
        return -1;
    copyText(ps->psNoiseScenarioInfo[0].pcName, "Silence");
    ps->psNoiseScenarioInfo[0].iIndex = -1;
    for (int i = 0; i < iCount; i++)
    {
        tScenario* psEntry = &ps->psNoiseScenarioInfo[i + 1];
        psEntry->iIndex = i;
        if (psAmbsim != nullptr && psAmbsim->psScen != nullptr)
        {
            copyText(psEntry->pcName, psAmbsim->psScen[i].pcName);
            continue;
        }
        // As the ambience family names a scenario whose file gives no name.
        tTovixAlgCoreAmbsimScenario sScen;
        std::memset(&sScen, 0, sizeof(sScen));
        std::snprintf(sScen.pcName, sizeof(sScen.pcName), "scenario_%d", i);
        char acFile[64], acPrefix[64];
        std::snprintf(acFile, sizeof(acFile), "scenario_%d.ini", i);
        std::snprintf(acPrefix, sizeof(acPrefix), "AmbsimScenario%d", i);
        if (tTovixAlgCoreConfig* psScenList = TovixAlgCoreConfigLoad(acFile))
        {
            TovixAlgCoreParamTableRead(TovixAlgCoreAmbsimGetScenarioTable(), &sScen, acPrefix, psScenList,
                                       ps->iFrameshift, ps->fSampleRate);
            TovixAlgCoreConfigFree(psScenList);
        }
        copyText(psEntry->pcName, sScen.pcName);
    }
    return 0;
}

int allocFlags(tMan* ps, tTest* psTest, T_BOOL bValue)
{
    if (TovixAlgCoreMemmanAlloc1D(&psTest->pbScenarioInfo, ps->iNumScenarios + 1, sizeof(T_BOOL), "psScenarioInfo",
                                  ps->psMemManagement) != 0)
        return -1;
    std::memset(psTest->pbScenarioInfo, bValue, size_t(ps->iNumScenarios) + 1);
    return 0;
}

int builtInPlan(tMan* ps)
{
    static const char* const kGroups[2] = {"Analysis", "Training"};
    ps->bTaskPagesEnabled = 0;
    ps->iNumGroups = 2;
    if (TovixAlgCoreMemmanAlloc1D(&ps->psGroupInfo, 2, sizeof(tGroup), "psGroupInfo", ps->psMemManagement) != 0)
        return -1;
    for (int j = 0; j < 2; j++)
    {
        tGroup* psGroup = &ps->psGroupInfo[j];
        copyText(psGroup->pcName, kGroups[j]);
        copyText(psGroup->pcType, kGroups[j]);
        psGroup->iNumTests = 1;
        if (TovixAlgCoreMemmanAlloc1D(&psGroup->psTestInfo, 1, sizeof(tTest), "psTestInfo", ps->psMemManagement) != 0)
            return -1;
        tTest* psTest = &psGroup->psTestInfo[0];
        copyText(psTest->pcType, "Sustained Vowel");
        copyText(psTest->pcName, "Sustained /a:/");
        copyText(psTest->pcHtmlStart, " ");
        copyText(psTest->pcHtmlRun, " ");
        if (allocFlags(ps, psTest, 1) != 0)
            return -1;
    }
    return 0;
}

int readPlan(tMan* ps, const tTovixAlgCoreConfig* psList)
{
    ps->bTaskPagesEnabled = 1;
    TovixAlgCoreParamTableRead(&kPlanTable, ps, "", psList, ps->iFrameshift, ps->fSampleRate);
    if (ps->iNumGroups < 0 || ps->iNumGroups > TOVIX_PARKMAN_MAX_GROUPS)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: iNumGroups = %d is outside 0 .. %d, using 0.",
                             kTovixParkManPlanFile, int(ps->iNumGroups), int(TOVIX_PARKMAN_MAX_GROUPS));
        ps->iNumGroups = 0;
    }
    // Flags are read for the scenarios both the file and the ambience know.
    int iFileScenarios = ps->iNumNoiseScenarios;
    if (iFileScenarios > ps->iNumScenarios)
        iFileScenarios = ps->iNumScenarios;
    if (ps->iNumGroups > 0 && TovixAlgCoreMemmanAlloc1D(&ps->psGroupInfo, ps->iNumGroups, sizeof(tGroup),
                                                        "psGroupInfo", ps->psMemManagement) != 0)
        return -1;
    char acKey[TOVIX_TEXT_SIZE];
    for (int j = 0; j < ps->iNumGroups; j++)
    {
        tGroup* psGroup = &ps->psGroupInfo[j];
        key(acKey, kTovixParkManNumTests, j);
        TovixAlgCoreConfigGetInt("", acKey, &psGroup->iNumTests, psList);
        if (psGroup->iNumTests < 0 || psGroup->iNumTests > TOVIX_PARKMAN_MAX_TESTS)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %d is outside 0 .. %d, using 0.",
                                 kTovixParkManPlanFile, acKey, int(psGroup->iNumTests), int(TOVIX_PARKMAN_MAX_TESTS));
            psGroup->iNumTests = 0;
        }
        key(acKey, kTovixParkManGroupName, j);
        TovixAlgCoreConfigGetString("", acKey, psGroup->pcName, psList);
        key(acKey, kTovixParkManGroupType, j);
        TovixAlgCoreConfigGetString("", acKey, psGroup->pcType, psList);
        if (psGroup->iNumTests > 0 && TovixAlgCoreMemmanAlloc1D(&psGroup->psTestInfo, psGroup->iNumTests,
                                                                sizeof(tTest), "psTestInfo", ps->psMemManagement) != 0)
            return -1;
        for (int k = 0; k < psGroup->iNumTests; k++)
        {
            tTest* psTest = &psGroup->psTestInfo[k];
            key(acKey, kTovixParkManTestType, j, k);
            TovixAlgCoreConfigGetString("", acKey, psTest->pcType, psList);
            key(acKey, kTovixParkManTestName, j, k);
            TovixAlgCoreConfigGetString("", acKey, psTest->pcName, psList);
            key(acKey, kTovixParkManTestHtmlStart, j, k);
            TovixAlgCoreConfigGetString("", acKey, psTest->pcHtmlStart, psList);
            key(acKey, kTovixParkManTestHtmlRun, j, k);
            TovixAlgCoreConfigGetString("", acKey, psTest->pcHtmlRun, psList);
            if (allocFlags(ps, psTest, 0) != 0)
                return -1;
            key(acKey, kTovixParkManSilenceFlag, j, k);
            TovixAlgCoreConfigGetBool("", acKey, &psTest->pbScenarioInfo[0], psList);
            for (int l = 0; l < iFileScenarios; l++)
            {
                key(acKey, kTovixParkManScenarioFlag, j, k, l);
                TovixAlgCoreConfigGetBool("", acKey, &psTest->pbScenarioInfo[l + 1], psList);
            }
        }
    }
    return 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkManGetType()
{
    return &kType;
}
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkManGetPlanTable()
{
    return &kPlanTable;
}
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkManGetPatientTable()
{
    return &kPatientTable;
}

tTovixAlgCoreLogoParkMan* TovixAlgCoreLogoParkManInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate, T_BOOL bActiveOnStartup,
                                                      struct tTovixAlgCoreAmbsim* psAmbsim)
{
    tMan* ps = TovixAlgCoreModuleCreate<tMan>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    ps->bActiveOnStartup = bActiveOnStartup ? 1 : 0;
    ps->psAmbsim = psAmbsim;
    ps->pfScenarioLoader = TovixAlgCoreAmbsimPauseAndReinitJob;
    ps->bItemsEnabled = 1;
    ps->iGroupKind = 1;
    ps->iTaskCode = 1;
    ps->iNoiseScenarioIndex = -1;
    TovixAlgCoreParamTableSetDefaults(&kPlanTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kPatientTable, ps);
    copyText(ps->pcReportLastSection, "Nothing");

    int iResult = readScenarios(ps);
    if (iResult == 0)
    {
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixParkManPlanFile);
        iResult = psList != nullptr ? readPlan(ps, psList) : builtInPlan(ps);
        TovixAlgCoreConfigFree(psList);
        ps->iNumNoiseScenarios = ps->iNumScenarios + 1;
    }
    if (iResult == 0)
    {
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixParkManPatientFile);
        TovixAlgCoreParamTableRead(&kPatientTable, ps, "", psList, iFrameshift, fSampleRate);
        TovixAlgCoreConfigFree(psList);
    }
    if (iResult != 0)
    {
        TovixAlgCoreLogoParkManFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreLogoParkManPost(tTovixAlgCoreLogoParkMan* ps, int iCommand)
{
    TovixAlgCoreFlagStore(&ps->iCommand, iCommand);
}

void TovixAlgCoreLogoParkManPostCore(tTovixAlgCoreLogoParkMan* ps, int iCommand)
{
    TovixAlgCoreFieldStore(&ps->iCoreCommand, iCommand);
}

bool TovixAlgCoreLogoParkManGuiTryLock(tTovixAlgCoreLogoParkMan* ps)
{
    return TovixAlgCoreFlagClaim(&ps->bGuiWriting, 0, 1);
}

void TovixAlgCoreLogoParkManGuiUnlock(tTovixAlgCoreLogoParkMan* ps)
{
    TovixAlgCoreFlagClaim(&ps->bGuiWriting, 1, 0);
}

bool TovixAlgCoreLogoParkManCoreTryLock(tTovixAlgCoreLogoParkMan* ps)
{
    if (!TovixAlgCoreFlagClaim(&ps->bGuiWriting, 0, 2))
        return false;
    TovixAlgCoreFlagStore(&ps->bCoreBusy, 1);
    return true;
}

void TovixAlgCoreLogoParkManCoreUnlock(tTovixAlgCoreLogoParkMan* ps)
{
    TovixAlgCoreFlagStore(&ps->bCoreBusy, 0);
    TovixAlgCoreFlagClaim(&ps->bGuiWriting, 2, 0);
}

void TovixAlgCoreLogoParkManHandleEvent(tTovixAlgCoreLogoParkMan* ps)
{
    const int iState = TovixAlgCoreFieldLoad(&ps->iState);
    if (iState != PARKMAN_STATE_READY)
        TovixAlgCoreFieldStore(&ps->bStateChanged, 0);
    // The manager's own command goes first; a GUI command posted meanwhile
    // waits in its own slot for the next step.  Only an abort goes before
    // it and ends it: the step after the end of processing must reach idle.
    const int iGuiCommand = TovixAlgCoreFlagLoad(&ps->iCommand);
    int iCoreCommand = TovixAlgCoreFieldLoad(&ps->iCoreCommand);
    if (iGuiCommand == PARKMAN_EVENT_STOP && iCoreCommand != PARKMAN_EVENT_NONE)
    {
        TovixAlgCoreFieldStore(&ps->iCoreCommand, int(PARKMAN_EVENT_NONE));
        iCoreCommand = PARKMAN_EVENT_NONE;
    }
    const bool bOwn = iCoreCommand != PARKMAN_EVENT_NONE;
    const int iCommand = bOwn ? iCoreCommand : iGuiCommand;
    if (iCommand == PARKMAN_EVENT_NONE)
        return;
    const tTovixAlgCoreLogoParkManTransition* psRow = TovixAlgCoreLogoParkManFindTransition(iState, iCommand);
    // The handled (or discarded) command gives way to the follow-up, in the
    // slot it came from.  A GUI command is replaced only when no newer
    // command was posted meanwhile: that one stays for the next step.
    // The command is taken before the new state is published: a GUI that
    // sees the new state and posts the same command again (Start in Ready
    // after Start in Wait-start) must not have it cleared as the old one.
    int iNext = PARKMAN_EVENT_NONE;
    const int iNewState = psRow != nullptr ? psRow->pfHandler(ps->bActiveOnStartup, &iNext) : iState;
    if (bOwn)
        TovixAlgCoreFieldStore(&ps->iCoreCommand, iNext);
    else
        TovixAlgCoreFlagClaim(&ps->iCommand, iCommand, iNext);
    if (psRow != nullptr)
    {
        TovixAlgCoreFlagStore(&ps->iState, iNewState);
        TovixAlgCoreFieldStore(&ps->bStateChanged, 1);
    }
}

void TovixAlgCoreLogoParkManProcess(tTovixAlgCoreLogoParkMan* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (TovixAlgCoreFieldLoad(&ps->iState) == PARKMAN_STATE_READY)
    {
        if (ps->bLoadScenario && !TovixAlgCoreFieldLoad(&ps->bScenarioReady))
        {
            ps->bLoadScenario = 0;
            ps->bScenarioJobStarted = 1;
            if (ps->psAmbsim == nullptr || ps->pfScenarioLoader == nullptr)
                TovixAlgCoreFieldStore(&ps->bScenarioReady, 1);  // nothing to load: the silence plays
            else
            {
                ps->sJob = TovixAlgCoreJobmanAddJob(ps->pfScenarioLoader, ps->psAmbsim, ps->iNoiseScenarioIndex,
                                                    false);
                // Without a pool the loader has run already.
                ps->bJobPending = ps->sJob.psRecord != nullptr;
                if (!ps->bJobPending)
                    TovixAlgCoreFieldStore(&ps->bScenarioReady, 1);
            }
        }
        else if (ps->bJobPending && TovixAlgCoreJobmanIsDone(ps->sJob))
        {
            // Seen once: a record the pool recycles can no longer answer for
            // a later measurement.
            ps->bJobPending = 0;
            ps->sJob = tTovixAlgCoreJob{nullptr, 0};
            TovixAlgCoreFieldStore(&ps->bScenarioReady, 1);
        }
    }
    TovixAlgCoreLogoParkManHandleEvent(ps);
}

int TovixAlgCoreLogoParkManReset(tTovixAlgCoreLogoParkMan* ps)
{
    if (ps->bActiveOnStartup && (TovixAlgCoreFlagLoad(&ps->iCommand) != PARKMAN_EVENT_NONE ||
                                 TovixAlgCoreFieldLoad(&ps->iCoreCommand) != PARKMAN_EVENT_NONE))
        return 0;
    if (TovixAlgCoreFieldLoad(&ps->iState) == PARKMAN_STATE_IDLE)
    {
        // Its own slot: a GUI command already posted (a Start pressed before
        // the first frame) is neither overwritten nor merged with this one.
        TovixAlgCoreLogoParkManPostCore(ps, PARKMAN_EVENT_START);
        ps->iGroupKind = 1;
        ps->iTaskCode = 1;
        TovixAlgCoreFieldStore(&ps->bStateChanged, 0);
        TovixAlgCoreFieldStore(&ps->bNewMeasRequested, 0);
    }
    TovixAlgCoreFlagStore(&ps->bGuiWriting, 0);
    if (ps->bJobPending)
        TovixAlgCoreJobmanWait(ps->sJob);  // a scenario switch still running ends first
    ps->sJob = tTovixAlgCoreJob{nullptr, 0};
    ps->bJobPending = 0;
    ps->bScenarioJobStarted = 0;
    ps->iFadeOutWaitCounter = 0;
    TovixAlgCoreFlagStore(&ps->bCoreBusy, 0);
    ps->bStopRequested = 0;
    ps->bLoadScenario = 0;
    TovixAlgCoreFieldStore(&ps->bScenarioReady, 0);
    return 0;
}

int TovixAlgCoreLogoParkManFree(tTovixAlgCoreLogoParkMan* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->bJobPending)
        TovixAlgCoreJobmanWait(ps->sJob);
    // The plan's tables go with the context.
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
