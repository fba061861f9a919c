/*
 * Runs a Parkinson examination frame by frame, with the children that the ini switches turn on. A
 * frame takes the manager's core lock, runs the speech therapy, hands out waiting report writes
 * and then, unless an ambience fade-out is being counted, goes through manager, analysis chain,
 * task start, recording and task end. Report writes are kept in order by three pending flags and
 * one job handle in the shared struct; code that would change what a job reads first checks that
 * no write runs or waits. Init builds the children before the arrays, and Reset and Free first let
 * the report finish.
 */
#include "core/medsigpro/logo/parksigpro.h"

#include "core/ambsim/ambsim.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/siggen.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/logo/park_ini.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/medsigpro/logo/parkpreproc.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/medsigpro/logo/parkreport.h"
#include "core/medsigpro/logo/parksigana.h"
#include "core/medsigpro/logo/speechtherapy.h"
#include "core/medsigpro/medsigpro_child.h"
#include "core/pal/pal.h"
#include "core/runtime/app_services.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/report_html.h"
#include "core/runtime/shared_field.h"

#include <cstring>

namespace
{

typedef tTovixAlgCoreLogoPark tPark;

// Init applies these zeros before it reads the ini file. With bManagerEnabled at 0, Process runs
// nothing but the speech therapy, whatever the other switches say.
const tTovixAlgCoreParam kParkKeys[] = {
    TOVIX_PARAM(tPark, bActiveOnStartup, "bActiveOnStartup").byDefault(0),
    TOVIX_PARAM(tPark, bManagerEnabled, "bManagerEnabled").byDefault(0),
    TOVIX_PARAM(tPark, bRecordingEnabled, "bRecordingEnabled").byDefault(0),
    TOVIX_PARAM(tPark, bSpeechTherapyEnabled, "bSpeechTherapyEnabled").byDefault(0),
    TOVIX_PARAM(tPark, bSigAnaEnabled, "bSigAnaEnabled").byDefault(0),
    TOVIX_PARAM(tPark, bFbAnaEnabled, "bFbAnaEnabled").byDefault(0),
    TOVIX_PARAM(tPark, bSiggenEnabledLsp, "bSiggenEnabledLsp").byDefault(0),
    TOVIX_PARAM(tPark, bSiggenEnabledMed, "bSiggenEnabledMed").byDefault(0),
    TOVIX_PARAM(tPark, bSigselEnabled, "bSigselEnabled").byDefault(0),
    TOVIX_PARAM(tPark, bSiganaPreproEnabled, "bSiganaPreproEnabled").byDefault(0),
    TOVIX_PARAM(tPark, bTrainingEnabled, "bTrainingEnabled").byDefault(0),
    TOVIX_PARAM(tPark, bHtmlOutputActive, "bHtmlOutputActive").byDefault(0),
};
const tTovixAlgCoreParamTable kParkTable = TOVIX_PARAM_TABLE("Parkinson signal processing", kParkKeys);
const tTovixAlgCoreParamTable* const kParkTables[] = {&kParkTable};

// The speech-therapy row also serves the selection when the therapy is off
// (it then stays silent).
int parkTherapyRows(const tPark* ps)
{
    return (ps->bSpeechTherapyEnabled || ps->bSigselEnabled) ? ps->iNumSpeechTherapyOut : 0;
}
// The three results exist only with the recording. Code that writes to pfAnaResults must therefore
// check psRec first, as parkAnalysisChain and parkTaskEnd do.
int parkResultCount(const tPark* ps)
{
    return ps->bRecordingEnabled ? 3 : 0;
}

// The sizes are taken from fields of ps, so Init has to fill in the channel counts, iNumBins and
// the switches before it allocates.
const tTovixAlgCoreModuleArray kParkArrays[] = {
    TOVIX_MODULE_ARRAY(tPark, ppfSpeechTherapyOutput, parkTherapyRows(ps), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPark, ppfSiggenout, ps->iNumSiggenLspOut, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPark, pfPreproOut, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPark, pfAnaResults, parkResultCount(ps)),
    TOVIX_MODULE_ARRAY(tPark, ppcFbanaOut, TovixAlgCoreAtLeastOne(ps->iNumMedIn), ps->iNumBins),
};
const tTovixAlgCoreModuleType kParkType =
    TOVIX_MODULE_TYPE(tPark, "Parksigpro", "Parkinson signal processing", TOVIX_MODULE_PROFILER_ALWAYS, kParkArrays,
                      TOVIX_MODULE_COUNT(kParkArrays), kParkTables, TOVIX_MODULE_COUNT(kParkTables));

// Init stores this and the next function in ps as the default fade-out pair. parkTaskEnd calls
// them through the pointers, so a pair put in after Init is used from the next task end on.
void parkStartFadeOut(tTovixAlgCoreAmbsim* psAmbsim)
{
    TovixAlgCoreAmbsimStartFadeOut(psAmbsim);
}
T_INT parkFadeOutFrames(const tTovixAlgCoreAmbsim* psAmbsim)
{
    return TovixAlgCoreAmbsimGetFadeOutFrames(psAmbsim);
}

// Returning false lets a caller report and leave in a single return statement.
bool parkFail(const char* pcMessage)
{
    TovixAlgCoreMessage(pcMessage, TOVIX_MESSAGE_ERROR);
    return false;
}

// Makes a generator together with its external control. *pbOk is written only on failure, so the
// caller must set it to true beforehand.
tTovixAlgCoreCommonSiggen* parkSiggen(tPark* ps, const tTovixAlgCoreConfig* psList, int iChannels,
                                      tTovixAlgCoreCommonSiggenExternalControl** ppsControl, bool* pbOk)
{
    tTovixAlgCoreCommonSiggen* psGen = TovixAlgCoreCommonSiggenInit(
        ps->psMemManagement, ps->psProfiler, psList, "Siggen", "Parksigpro Siggen", ps->iFrameshift, ps->fSampleRate,
        iChannels);
    if (psGen == nullptr)
    {
        *pbOk = parkFail("Parkinson: Signal generator could not be initialized.");
        return nullptr;
    }
    psGen->bActive = 1;
    *ppsControl = TovixAlgCoreCommonSiggenInitExternalControl(psGen);
    // The generator is still returned when only its control failed: the caller stores it in ps,
    // and the Free that follows a failed Init can then release it.
    if (*ppsControl == nullptr)
        *pbOk = parkFail("Parkinson: Signal generator external control could not be initialized.");
    return psGen;
}

// Step 4 of the init: the enabled children in their order; false at the
// first failure (named), the later ones not made.
bool parkCreateChildren(tPark* ps, const tTovixAlgCoreConfig* psList)
{
    // Each child is stored in ps as soon as it is made. After a failure nothing is undone here:
    // Init calls TovixAlgCoreLogoParkFree, which releases the children made so far.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    tTovixAlgCoreProfiler* psProf = ps->psProfiler;
    const T_INT F = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    if (ps->bManagerEnabled)
    {
        ps->psMan = TovixAlgCoreLogoParkManInit(psMem, psProf, F, fs, ps->bActiveOnStartup, ps->psAmbsim);
        if (ps->psMan == nullptr)
            return parkFail("Parkinson: Manager could not be initialized.");
        ps->psMan->bActive = 1;
        // Kept as text because parkNotify sends this path with each GUI refresh request.
        TovixAlgCoreMemmanGetModulePath(ps->psMan->psMemManagement, ps->pcManagerPath,
                                        int(sizeof(ps->pcManagerPath)));
    }
    if (ps->bSpeechTherapyEnabled)
    {
        ps->psSpeechTherapy = TovixAlgCoreLogoParkSpeechtherapyInit(psMem, psProf, "ParkSpeechThera",
                                                                    "Parkinson Speech Therapy", "Parksigpro", F, fs,
                                                                    ps->iNumMicIn, ps->iNumSpeechTherapyOut);
        if (ps->psSpeechTherapy == nullptr)
            return parkFail("Parkinson: Speech therapy could not be initialized.");
        ps->psSpeechTherapy->bActive = 1;
    }
    if (ps->bSigselEnabled)
    {
        // The three input counts must stand in the same order as the rows of apppfSigselIn:
        // microphones, speech therapy, loudspeaker generator. Changing one order without the other
        // would feed signals to the wrong inputs.
        const T_INT piIn[3] = {ps->iNumMicIn, ps->iNumSpeechTherapyOut, ps->iNumSiggenLspOut};
        const T_INT piOut[1] = {ps->iNumLspOut};
        ps->psSigsel = TovixAlgCoreCommonSigselInit(psMem, psProf, psList, "Sigsel", "Parksigpro Sigsel", F, fs, F, 3,
                                                    piIn, 1, piOut);
        if (ps->psSigsel == nullptr)
            return parkFail("Parkinson: Signal selection could not be initialized.");
        ps->psSigsel->bActive = 1;
    }
    bool bOk = true;
    if (ps->bSiggenEnabledLsp)
    {
        // The loudspeaker generator gets no parameter list, while the medical one below gets the
        // list loaded from the ini file.
        ps->psSiggenLsp = parkSiggen(ps, nullptr, ps->iNumSiggenLspOut, &ps->psSiggenLspControl, &bOk);
        if (!bOk)
            return false;
    }
    if (ps->bSiggenEnabledMed)
    {
        ps->psSiggenMed = parkSiggen(ps, psList, ps->iNumSiggenMedOut, &ps->psSiggenMedControl, &bOk);
        if (!bOk)
            return false;
    }
    if (ps->bFbAnaEnabled)
    {
        ps->psFbAna = TovixAlgCoreCommonFilterbankAnalysisInit(psMem, psProf, nullptr, "", "FbAna", "", 0,
                                                               ps->iFftSize, F, fs, ps->iNumMedIn, 0);
        if (ps->psFbAna == nullptr)
            return parkFail("Parkinson: Analysis Filterbank could not be initialized.");
        ps->psFbAna->bActive = 1;
    }
    if (ps->bRecordingEnabled)
    {
        ps->psRec = TovixAlgCoreLogoParkRecInit(psMem, psProf, F, fs, ps->iNumMicIn, ps->iNumMedIn, ps->iNumLspOut);
        if (ps->psRec == nullptr)
            return parkFail("Parkinson: Recordings could not be initialized.");
        ps->psRec->bActive = 1;
        // Offana only points into the recorder's tables. They live as long as psRec and are not to
        // be freed through these pointers.
        ps->Offana.pfTimeEnvelope = ps->psRec->sScan.pfTimeEnvelope;
        ps->Offana.piTimeEnvelopeIndex = ps->psRec->sScan.piTimeEnvelopeIndex;
    }
    if (ps->bSiganaPreproEnabled)
    {
        // The pre-processing compares microphones: at least two, four at most.
        const T_INT iChannels = ps->iNumMicIn < 4 ? ps->iNumMicIn : 4;
        // With one microphone no creation is tried, psPreproc stays null and the check below makes
        // the whole Init fail. Six microphones are cut to 4 channels, three stay 3.
        if (iChannels >= 2)
            ps->psPreproc = TovixAlgCoreLogoParkPreprocInit(psMem, psProf, F, fs, iChannels);
        if (ps->psPreproc == nullptr)
            return parkFail("Parkinson: Signal analysis preprocessing could not be initialized.");
        ps->psPreproc->bActive = 1;
    }
    if (ps->bSigAnaEnabled)
    {
        ps->psSigana = TovixAlgCoreLogoParkSiganaInit(psMem, psProf, F, fs, 1);
        if (ps->psSigana == nullptr)
            return parkFail("Parkinson: Signal analysis could not be initialized.");
        ps->psSigana->bActive = 1;
    }
    if (ps->bHtmlOutputActive)
    {
        // The report's folder and page counts are the manager's.
        if (ps->psMan == nullptr)
            return parkFail("Parkinson: The HTML output needs the manager (bManagerEnabled).");
        // The first group alone sets the page count: 5 tests there give 6 pages, and no groups
        // give 1, before the upper limit is applied. This reads the manager, which is why the
        // manager is made before the report.
        int iPages = ps->psMan->iNumGroups > 0 ? ps->psMan->psGroupInfo[0].iNumTests + 1 : 1;
        if (iPages > TOVIX_HTMLOUT_MAX_PAGES)
            iPages = TOVIX_HTMLOUT_MAX_PAGES;
        ps->psHtmlout = TovixAlgCoreHtmloutInit(psMem, ps->psMan->pcEvalDir, ps->psMan->iNumGroups + 1, iPages,
                                                kTovixParkSigproMainPage, "Objective Evaluation of Parkinson Speech");
        if (ps->psHtmlout == nullptr)
            return parkFail("Parkinson: HTML output could not be initialized.");
        ps->psHtmlout->bActive = ps->bHtmlOutputActive;
    }
    return true;
}

bool parkManagerOn(const tPark* ps)
{
    // The manager's bActive goes through the shared-field load because it can change while frames
    // run. When this is false, Process takes no lock and skips everything the manager drives.
    return ps->bManagerEnabled && ps->psMan != nullptr && TovixAlgCoreFieldLoad(&ps->psMan->bActive);
}

void parkReportFailedOpen(tPark* ps)
{
    // Gives one warning for each report page: parkReportHead clears the flag when it sets a new
    // page name, and Reset clears it too.
    if (ps->bReportOpenFailed)
        return;
    ps->bReportOpenFailed = 1;
    char pcText[TOVIX_MESSAGE_POST_TEXT_SIZE];
    if (std::snprintf(pcText, sizeof(pcText), "Parkinson: report page %s could not be opened.",
                      ps->pcReportFileName) < 0)
        pcText[0] = '\0';
    TovixAlgCoreMessagePost(pcText, TOVIX_MESSAGE_WARNING);
}

// The kinds travel through the job as a plain int. parkReportJob takes every value other than head
// and section as the footer, so a new kind needs its own branch there.
enum { kParkReportHead = 0, kParkReportSection = 1, kParkReportFooter = 2 };

// Each thread has its own count, so it needs no locking, and a write done on a worker does not
// show in the frame thread's number. It is raised before the write, so a page that could not be
// opened counts as well.
thread_local int tlParkReportWrites = 0;

// The main page's head and the patient section.
void parkWriteHead(tPark* ps)
{
    tTovixAlgCoreHtmlout* psHtml = ps->psHtmlout;
    // These three calls go through the report module. The patient section is then appended to the
    // main page by file name, so it must come after them to land below the header and sidebar.
    TovixAlgCoreHtmloutWriteStyleSheet(psHtml);
    TovixAlgCoreHtmloutWriteHeader(psHtml, TOVIX_HTMLOUT_MAIN_PAGE, "./styles/");
    TovixAlgCoreHtmloutWriteSidebar(psHtml, TOVIX_HTMLOUT_MAIN_PAGE);
    // A name cut to the buffer would name another file: not opened.
    ps->pReportFile = ps->bReportNameCut ? nullptr : std::fopen(ps->pcReportFileName, "ab");
    if (ps->pReportFile != nullptr)
    {
        // A job does not take the manager's lock, so it writes the copies that parkReportHead made
        // while the frame held it. The manager's own patient texts may already be changing for the
        // next patient.
        const char* const apcPatient[4] = {ps->pcReportPatient[0], ps->pcReportPatient[1], ps->pcReportPatient[2],
                                           ps->pcReportPatient[3]};
        TovixAlgCoreLogoParkWritePatientTexts(ps->pReportFile, apcPatient, ps->psMan);
        std::fclose(ps->pReportFile);
        ps->pReportFile = nullptr;
    }
    else
        parkReportFailedOpen(ps);
}

// One report write, on a worker (or in the frame without a pool).
void parkReportJob(void* pvPark, int iKind)
{
    // ps is handed over as a bare pointer and must outlive the job, which is why Free calls
    // parkReportFinish before it releases anything.
    tPark* ps = static_cast<tPark*>(pvPark);
    tlParkReportWrites++;
    if (iKind == kParkReportHead)
        parkWriteHead(ps);
    else if (iKind == kParkReportSection)
        TovixAlgCoreLogoParkWriteTaskSection(ps->pcReportFileName, ps->psMan, ps->iNumMedIn);
    else
        TovixAlgCoreHtmloutWriteFooter(ps->psHtmlout, TOVIX_HTMLOUT_MAIN_PAGE);
}

// The flags are set by the frame and cleared by parkReportDrain. The jobs never touch them, so
// they need no locking against the workers.
bool parkReportPending(const tPark* ps)
{
    return ps->bReportHeadPending || ps->bReportSectionPending || ps->bReportFooterPending;
}

// True while a report write runs or waits.
bool parkReportBusy(const tPark* ps)
{
    // Both halves are needed: the flag of a write is cleared when its job is added, and from then
    // on only sReportJob tells that it is still running.
    return parkReportPending(ps) || !TovixAlgCoreJobmanIsDone(ps->sReportJob);
}

// Hands the waiting writes, oldest first, to jobs: one once the last is done
// (all at once without a pool, their jobs running in the call).
void parkReportDrain(tPark* ps)
{
    // With head and section waiting and the last job done, the first pass hands out the head. If
    // that job is still running at the next test, the loop ends and the section stays flagged for
    // a later frame; if it already ran inside the call, the second pass hands out the section.
    while (parkReportPending(ps) && TovixAlgCoreJobmanIsDone(ps->sReportJob))
    {
        // The order of the tests below is the page order. Each flag holds one request, so a second
        // request of the same kind made while the first still waits adds no further write.
        int iKind = kParkReportFooter;
        if (ps->bReportHeadPending)
        {
            iKind = kParkReportHead;
            ps->bReportHeadPending = 0;
        }
        else if (ps->bReportSectionPending)
        {
            iKind = kParkReportSection;
            ps->bReportSectionPending = 0;
        }
        else
            ps->bReportFooterPending = 0;
        ps->sReportJob = TovixAlgCoreJobmanAddJob(parkReportJob, ps, iKind, false);
    }
}

// Waits (outside the frame) until every write asked for is on the page.
void parkReportFinish(tPark* ps)
{
    for (;;)
    {
        // With the head running and section and footer waiting, this waits for the head, hands out
        // the section, waits, hands out the footer, waits again and finds nothing pending. Testing
        // the flags before the wait could leave while the last job still runs.
        TovixAlgCoreJobmanWait(ps->sReportJob);
        if (!parkReportPending(ps))
            break;
        parkReportDrain(ps);
    }
    ps->sReportJob = tTovixAlgCoreJob{nullptr, 0};
}

// Step 4: asks for the main page's head and the patient section, once the
// writes asked for before are done (the page's name is then free to change).
void parkReportHead(tPark* ps, tTovixAlgCoreLogoParkMan* psMan)
{
    tTovixAlgCoreHtmlout* psHtml = ps->psHtmlout;
    if (psHtml != nullptr && psHtml->bActive)
    {
        // Returning here leaves bPatientDataEntered set, so Process asks again in the next frame.
        // Going on would overwrite the file name and patient texts while a job reads them.
        if (parkReportBusy(ps))
            return;
        const int iLen = std::snprintf(ps->pcReportFileName, sizeof(ps->pcReportFileName), "%s%s.html",
                                       psMan->pcEvalDir, psHtml->pcMainFileName);
        // snprintf returns the length it needed, not the length it wrote. In a buffer of N bytes a
        // name of N - 1 characters fits, and one of N characters counts as cut.
        ps->bReportNameCut = iLen <= 0 || iLen >= int(sizeof(ps->pcReportFileName));
        ps->bReportOpenFailed = 0;
        const char* const apcPatient[4] = {psMan->pcPatientName, psMan->pcPatientAge, psMan->pcPatientGender,
                                           psMan->pcPatientStatus};
        for (int i = 0; i < 4; i++)
            TovixAlgCoreStringCopy(apcPatient[i], ps->pcReportPatient[i], TOVIX_TEXT_SIZE);
        ps->bReportHeadPending = 1;
        parkReportDrain(ps);
    }
    // Cleared even when the report is inactive, so the request is not repeated in each frame.
    psMan->bPatientDataEntered = 0;
}

void parkNotify(const tPark* ps)
{
    TovixAlgCoreNotifyGui(ps->pcManagerPath);
}

// Steps 7 and 8.
void parkAnalysisChain(tPark* ps, tTovixAlgCoreLogoParkMan* psMan, T_FLOAT** ppfMic, T_FLOAT** ppfMed,
                       T_FLOAT** ppfLspOut, T_FLOAT** ppfMedOut)
{
    const T_INT F = ps->iFrameshift;
    // Either way pfPreproOut is filled before the state is looked at: the pre-processing goes on
    // between tasks, and the analysis and the recorder find a current frame even without it, then
    // taken from the first microphone.
    if (TovixMedsigproChildRuns(&ps->bSiganaPreproEnabled, ps->psPreproc))
        TovixAlgCoreLogoParkPreprocProcess(ps->psPreproc, ppfMic, ps->pfPreproOut);
    else
        TovixPalCopy1DFloat(ppfMic[0], ps->pfPreproOut, F);
    // Outside a running task of group kind 1 the chain ends here and leaves ppfLspOut and
    // ppfMedOut as the caller passed them. They are not zeroed.
    if (TovixAlgCoreFieldLoad(&psMan->iState) != PARKMAN_STATE_RUNNING || psMan->iGroupKind != 1)
        return;
    if (TovixMedsigproChildRuns(&ps->bFbAnaEnabled, ps->psFbAna) && ps->iNumMedIn > 0)
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psFbAna, ppfMed, ps->ppcFbanaOut);
    // psRec is asked for because pfAnaResults has its three elements only with the recording.
    if (TovixMedsigproChildRuns(&ps->bSigAnaEnabled, ps->psSigana) && ps->psRec != nullptr)
        TovixAlgCoreLogoParkSiganaProcess(ps->psSigana, ps->apfPreproRow, ps->pfAnaResults, psMan->iTaskCode);
    if (TovixMedsigproChildRuns(&ps->bSiggenEnabledMed, ps->psSiggenMed) && ps->iNumMedOut != 0)
        TovixAlgCoreCommonSiggenProcess(ps->psSiggenMed, ps->psSiggenMedControl, ppfMedOut);
    // Has to run before the selection, which reads ppfSiggenout as its third input.
    if (TovixMedsigproChildRuns(&ps->bSiggenEnabledLsp, ps->psSiggenLsp))
        TovixAlgCoreCommonSiggenProcess(ps->psSiggenLsp, ps->psSiggenLspControl, ps->ppfSiggenout);
    if (TovixMedsigproChildRuns(&ps->bSigselEnabled, ps->psSigsel))
    {
        // Only the microphone and output rows come from the caller and are set anew in each frame.
        // Inputs 1 and 2 are the module's own arrays, wired once in Init.
        ps->apppfSigselIn[0] = ppfMic;
        ps->apppfSigselOut[0] = ppfLspOut;
        TovixAlgCoreCommonSigselProcess(ps->psSigsel, ps->apppfSigselIn, ps->apppfSigselOut);
    }
}

bool parkRecordingRuns(const tPark* ps)
{
    return TovixMedsigproChildRuns(&ps->bRecordingEnabled, ps->psRec);
}

// Step 9: true when the task started.  bRecordingHolds: the last task's
// jobs still use what the task start changes.
void parkTaskStart(tPark* ps, tTovixAlgCoreLogoParkMan* psMan, bool bRecordingHolds)
{
    // All conditions must hold in the same frame. Leaving here or at one of the two waits below
    // changes no flag, so the start is tried again in the next frame.
    if (!parkRecordingRuns(ps) || TovixAlgCoreFieldLoad(&psMan->iState) != PARKMAN_STATE_READY ||
        !TovixAlgCoreFieldLoad(&psMan->bStateChanged) || !TovixAlgCoreFieldLoad(&psMan->bNewMeasRequested) ||
        !TovixAlgCoreFieldLoad(&psMan->bScenarioReady))
        return;
    // The last task's vowel-duration scan reads the recording, and its WAV
    // recording's start and stop jobs the task's folder: the reset waits for
    // them in whole frames.
    if (bRecordingHolds)
        return;
    // The last task's report section reads the texts refilled here.
    if (parkReportBusy(ps))
        return;
    // From here on the start is certain, so only now are the state change and the request taken
    // back. Clearing them before the waits above would lose the measurement.
    TovixAlgCoreFieldStore(&psMan->bStateChanged, 0);
    if (TovixAlgCoreFieldLoad(&psMan->bExoConnected))
        enableUserControls(TovixAlgCoreFieldLoad(&psMan->pExoWindow));
    parkNotify(ps);
    TovixAlgCoreFieldStore(&psMan->bNewMeasRequested, 0);
    TovixAlgCoreLogoParkRecReset(ps->psRec);
    if (ps->psHtmlout != nullptr)
        TovixAlgCoreLogoParkFillReportTexts(psMan);
}

// Step 12.
void parkTaskEnd(tPark* ps, tTovixAlgCoreLogoParkMan* psMan)
{
    // The job gets the address of the third result and may still write there after this task's
    // end. TovixAlgCoreLogoParkRecHoldsTaskStart then keeps the next task start from resetting the
    // recorder under it.
    if (psMan->iTaskCode == 1 && ps->psRec != nullptr)
        TovixAlgCoreLogoParkRecSubmitVowelDuration(ps->psRec, &ps->pfAnaResults[2]);
    if (ps->psRec != nullptr)
        TovixAlgCoreLogoParkRecEndTask(ps->psRec);
    // bScenarioJobStarted is cleared in this block, so a scenario is faded out once. A null
    // psAmbsim simply skips the fade-out and its wait.
    if (ps->psAmbsim != nullptr && TovixAlgCoreFieldLoad(&psMan->bScenarioReady) && psMan->bScenarioJobStarted)
    {
        ps->pfStartFadeOut(ps->psAmbsim);
        psMan->iFadeOutFrames = ps->pfFadeOutFrames(ps->psAmbsim);
        // Starting at 1 and not 0 is what switches on the wait in Process, where 0 means that no
        // fade-out is being counted.
        psMan->iFadeOutWaitCounter = 1;
        psMan->bScenarioJobStarted = 0;
        // parkTaskStart also tests this flag, so the next task cannot start until a scenario is
        // ready again.
        TovixAlgCoreFieldStore(&psMan->bScenarioReady, 0);
    }
    if (TovixAlgCoreFieldLoad(&psMan->bExoConnected))
        disableUserControls(TovixAlgCoreFieldLoad(&psMan->pExoWindow));
    if (ps->bHtmlOutputActive && psMan->bEvalDirCreated && ps->psHtmlout != nullptr)
    {
        // While the section waits or runs, parkReportBusy holds back the next task start, which
        // would refill the texts the section reads.
        ps->bReportSectionPending = 1;
        parkReportDrain(ps);
    }
    // Posted last, after the steps that use the finished task's code and flags. Process still
    // holds the core lock here.
    TovixAlgCoreLogoParkManPostCore(psMan, PARKMAN_EVENT_START);
}

// Steps 6 to 13.
void parkManagerBranch(tPark* ps, tTovixAlgCoreLogoParkMan* psMan, T_FLOAT** ppfMic, T_FLOAT** ppfMed,
                       T_FLOAT** ppfAmbsim, T_FLOAT** ppfLspOut, T_FLOAT** ppfMedOut)
{
    // The manager goes first, so that the rest of the frame acts on the state it has just reached.
    TovixAlgCoreLogoParkManProcess(psMan);
    parkAnalysisChain(ps, psMan, ppfMic, ppfMed, ppfLspOut, ppfMedOut);
    const bool bRecordingHolds = ps->psRec != nullptr && TovixAlgCoreLogoParkRecHoldsTaskStart(ps->psRec);
    parkTaskStart(ps, psMan, bRecordingHolds);
    // Read after parkTaskStart, which may clear bStateChanged, and kept for the rest of the frame.
    // The event posted in parkTaskEnd can therefore not make the idle branch below run in the same
    // frame.
    const int iState = TovixAlgCoreFieldLoad(&psMan->iState);
    const bool bChanged = TovixAlgCoreFieldLoad(&psMan->bStateChanged) != 0;
    if (iState == PARKMAN_STATE_RUNNING && bChanged)
        parkNotify(ps);
    // Comes after the analysis chain because it takes that frame's pfAnaResults and pfPreproOut.
    // The group kind is not tested here, so tasks outside kind 1 are recorded too.
    if (iState == PARKMAN_STATE_RUNNING && parkRecordingRuns(ps))
        TovixAlgCoreLogoParkRecProcess(ps->psRec, psMan, ps->pfAnaResults, ppfMic, ppfMed, ps->pfPreproOut,
                                       ppfAmbsim);
    if (iState == PARKMAN_STATE_FINISHED && bChanged)
        parkTaskEnd(ps, psMan);
    if (iState == PARKMAN_STATE_IDLE && bChanged)
    {
        // A task stopped while it ran has had no end: its WAV recording ends
        // here, not at the next examination's first task.
        if (ps->psRec != nullptr)
            TovixAlgCoreLogoParkRecEndTask(ps->psRec);
        if (TovixAlgCoreFieldLoad(&psMan->bExoConnected))
            disableUserControls(TovixAlgCoreFieldLoad(&psMan->pExoWindow));
        parkNotify(ps);
        if (ps->bHtmlOutputActive && ps->psHtmlout != nullptr && ps->psHtmlout->bActive)
        {
            // Drained behind a section that still waits, so the footer closes the page even when
            // the last task has only just ended.
            ps->bReportFooterPending = 1;
            parkReportDrain(ps);
        }
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkGetType()
{
    return &kParkType;
}
const tTovixAlgCoreParamTable* TovixAlgCoreLogoParkSettings()
{
    return &kParkTable;
}

tTovixAlgCoreLogoPark* TovixAlgCoreLogoParkInit(tTovixAlgCoreMemManagement* psMemParent,
                                                tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                T_FLOAT fSampleRate, T_INT iNumMedIn, T_INT iNumMicIn,
                                                T_INT iNumLspOut, T_INT iNumMedOut, struct tTovixAlgCoreAmbsim* psAmbsim)
{
    // Written as a negated comparison, the rate test also turns down NaN. One microphone is the
    // minimum because parkAnalysisChain reads ppfMic[0] when there is no pre-processing.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMicIn < 1 || iNumMedIn < 0 || iNumLspOut < 0 ||
        iNumMedOut < 0)
    {
        TovixAlgCoreMessage("Parkinson: unusable frame length, rate or channel counts.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tPark* ps = TovixAlgCoreModuleCreate<tPark>(&kParkType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    ps->iFftSize = iFrameshift;
    // Bins from zero up to half the transform length: a frame of 256 samples gives 129.
    ps->iNumBins = iFrameshift / 2 + 1;
    ps->iNumMicIn = iNumMicIn;
    ps->iNumMedIn = iNumMedIn;
    ps->iNumLspOut = iNumLspOut;
    ps->iNumMedOut = iNumMedOut;
    ps->iNumSpeechTherapyOut = 1;
    ps->iNumSiggenLspOut = 1;
    ps->iNumSiggenMedOut = iNumMedOut;
    ps->fOffanaBlockLengthMs = 10.0f;
    // Borrowed from the caller: Free leaves it alone, and it has to outlive this module.
    ps->psAmbsim = psAmbsim;
    ps->pfStartFadeOut = parkStartFadeOut;
    ps->pfFadeOutFrames = parkFadeOutFrames;
    ps->sLoadingLimiter.iIntervalMs = 1000;
    // The defaults go in first and the file's values over them. Both must be done before the
    // children are made, since the switches decide which ones are.
    TovixAlgCoreParamTableSetDefaults(&kParkTable, ps, iFrameshift, fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixParkIniFile);
    TovixAlgCoreParamTableRead(&kParkTable, ps, "", psList, iFrameshift, fSampleRate);
    const bool bMade = parkCreateChildren(ps, psList);
    // The list is lent to the children for their creation only, and is freed here whether that
    // worked or not.
    TovixAlgCoreConfigFree(psList);
    if (!bMade || TovixAlgCoreModuleAllocArrays(&kParkType, ps) != 0)
    {
        TovixAlgCoreLogoParkFree(ps);
        return nullptr;
    }
    // These views hold the addresses of the allocated arrays, so they can be set only after the
    // allocation. apppfSigselIn[0] is left for parkAnalysisChain to set in each frame.
    ps->apfPreproRow[0] = ps->pfPreproOut;
    ps->apppfSigselIn[1] = ps->ppfSpeechTherapyOutput;
    ps->apppfSigselIn[2] = ps->ppfSiggenout;
    return ps;
}

void TovixAlgCoreLogoParkProcess(tTovixAlgCoreLogoPark* ps, T_FLOAT** ppfMic, T_FLOAT** ppfMed, T_FLOAT** ppfAmbsim,
                                 T_FLOAT** ppfLspOut, T_FLOAT** ppfMedOut)
{
    // Chosen once for the whole frame. If the manager is switched off meanwhile, the lock taken
    // below is still given back, because the unlock tests this same pointer.
    tTovixAlgCoreLogoParkMan* psMan = parkManagerOn(ps) ? ps->psMan : nullptr;
    // Step 1: the GUI holds the measurement (with or without a command
    // pending): this frame is skipped, nothing written.
    if (psMan != nullptr && !TovixAlgCoreLogoParkManCoreTryLock(psMan))
    {
        TovixAlgCoreMessageLimited(&ps->sLoadingLimiter, "Loading active", TOVIX_MESSAGE_INFO);
        return;
    }
    {
        tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
        // Not tied to the manager's state: it also runs between tasks and during a fade-out, and
        // stops only for frames skipped by the lock.
        if (TovixMedsigproChildRuns(&ps->bSpeechTherapyEnabled, ps->psSpeechTherapy))
            TovixAlgCoreLogoParkSpeechtherapyProcess(ps->psSpeechTherapy, ppfMic, ps->ppfSpeechTherapyOutput);
        if (psMan != nullptr)
        {
            // Called in every frame that gets the lock, fade-out included, so waiting writes move
            // on even while the manager branch is held back.
            parkReportDrain(ps);
            if (psMan->bEvalDirCreated && ps->bHtmlOutputActive && psMan->bPatientDataEntered)
                parkReportHead(ps, psMan);
            // With iFadeOutFrames at 3 the counter starts at 1 and the next three frames only
            // raise it to 2, 3 and 4. The fourth finds 4 > 3, sets it back to 0 and runs the
            // branch. With 0 frames there is no pause, since 1 > 0 at once.
            if (psMan->iFadeOutWaitCounter == 0 || psMan->iFadeOutWaitCounter > psMan->iFadeOutFrames)
            {
                psMan->iFadeOutWaitCounter = 0;
                parkManagerBranch(ps, psMan, ppfMic, ppfMed, ppfAmbsim, ppfLspOut, ppfMedOut);
            }
            else
                psMan->iFadeOutWaitCounter++;
        }
    }
    // Reached on every path that took the lock. A new return added above would have to unlock
    // first, or later frames would all be skipped.
    if (psMan != nullptr)
        TovixAlgCoreLogoParkManCoreUnlock(psMan);
}

int TovixAlgCoreLogoParkReportWritesOnThisThread()
{
    return tlParkReportWrites;
}

int TovixAlgCoreLogoParkReset(tTovixAlgCoreLogoPark* ps)
{
    // The manager's reset clears the texts a section job may still read.
    parkReportFinish(ps);
    // The first non-zero result ends the chain and is returned. The children after it then keep
    // their old state.
    int iResult = 0;
    if (iResult == 0 && ps->psMan != nullptr)
        iResult = TovixAlgCoreLogoParkManReset(ps->psMan);
    if (iResult == 0 && ps->psSpeechTherapy != nullptr)
        iResult = TovixAlgCoreLogoParkSpeechtherapyReset(ps->psSpeechTherapy);
    if (iResult == 0 && ps->psSiggenLsp != nullptr)
        iResult = TovixAlgCoreCommonSiggenReset(ps->psSiggenLsp);
    if (iResult == 0 && ps->psSiggenMed != nullptr)
        iResult = TovixAlgCoreCommonSiggenReset(ps->psSiggenMed);
    if (iResult == 0 && ps->psRec != nullptr)
        iResult = TovixAlgCoreLogoParkRecReset(ps->psRec);
    if (iResult == 0 && ps->psFbAna != nullptr)
        iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psFbAna);
    if (iResult == 0 && ps->psSiggenLspControl != nullptr)
        iResult = TovixAlgCoreCommonSiggenDeactivateExternalControl(ps->psSiggenLspControl);
    if (iResult == 0 && ps->psSiggenMedControl != nullptr)
        iResult = TovixAlgCoreCommonSiggenDeactivateExternalControl(ps->psSiggenMedControl);
    if (iResult == 0 && ps->psPreproc != nullptr)
        iResult = TovixAlgCoreLogoParkPreprocReset(ps->psPreproc);
    if (iResult == 0 && ps->psSigana != nullptr)
        iResult = TovixAlgCoreLogoParkSiganaReset(ps->psSigana);
    ps->bReportOpenFailed = 0;
    return iResult;
}

namespace
{
int parkFreeGenerator(tTovixAlgCoreCommonSiggen** ppsGen, tTovixAlgCoreCommonSiggenExternalControl** ppsControl)
{
    // The control goes first because freeing it still needs its generator. A pointer is cleared
    // only once its free succeeded, so a repeated call takes up what is left.
    int iResult = 0;
    if (*ppsControl != nullptr)
        iResult = TovixAlgCoreCommonSiggenFreeExternalControl(*ppsGen, *ppsControl);
    if (iResult != 0)
        return iResult;
    *ppsControl = nullptr;
    iResult = TovixAlgCoreCommonSiggenFree(*ppsGen);
    if (iResult == 0)
        *ppsGen = nullptr;
    return iResult;
}
}  // namespace

int TovixAlgCoreLogoParkFree(tTovixAlgCoreLogoPark* ps)
{
    if (ps == nullptr)
        return 0;
    // The page is whole before its writer goes.
    parkReportFinish(ps);
    int iResult = 0;
    // The manager may go only after parkReportFinish above, because the head and section jobs read
    // from it.
    TovixMedsigproFreeChild(&iResult, &ps->psMan, TovixAlgCoreLogoParkManFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSpeechTherapy, TovixAlgCoreLogoParkSpeechtherapyFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigsel, TovixAlgCoreCommonSigselFree);
    // The null test is needed here because parkFreeGenerator passes the generator on without
    // checking it.
    if (iResult == 0 && ps->psSiggenLsp != nullptr)
        iResult = parkFreeGenerator(&ps->psSiggenLsp, &ps->psSiggenLspControl);
    if (iResult == 0 && ps->psSiggenMed != nullptr)
        iResult = parkFreeGenerator(&ps->psSiggenMed, &ps->psSiggenMedControl);
    TovixMedsigproFreeChild(&iResult, &ps->psPreproc, TovixAlgCoreLogoParkPreprocFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigana, TovixAlgCoreLogoParkSiganaFree);
    TovixMedsigproFreeChild(&iResult, &ps->psRec, TovixAlgCoreLogoParkRecFree);
    TovixMedsigproFreeChild(&iResult, &ps->psFbAna, TovixAlgCoreCommonFilterbankAnalysisFree);
    TovixMedsigproFreeChild(&iResult, &ps->psHtmlout, TovixAlgCoreHtmloutFree);
    if (iResult == 0)
        TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixMedsigproFinishFree(&kParkType, ps, iResult);
}
