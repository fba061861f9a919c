// Measurements module (see measrec_meas.h).

#include "core/measrec/measrec_meas.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "core/measrec/measrec_rec.h"
#include "core/runtime/app_services.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

// Owns the two measurements and drives them once per frame from the request bytes. For impulse
// responses a start or stop is only noted here and handed to a job, because folders, allocations
// and files would hold up the frame; bRunning and bJobPending carry the state between the two
// sides. The complexity measurement is started and stopped directly in the frame call. Init builds
// the enabled children below this module's own memory and profiler nodes, and Free takes them down
// before the module itself.
typedef tTovixAlgCoreMeasrecMeas tMeas;

// Both switches default to 1, so a list without these keys leaves both measurements on. The key
// strings must match the user's files: after a rename, a stored 0 would no longer be found and the
// measurement would come back on.
const tTovixAlgCoreParam kSwitches[] = {
    TOVIX_PARAM(tMeas, bImpulseResponseEnabled, "MeasurementImpulseResponseEnabled")
        .byDefault(1)
        .written("Measurement ImpulseResponse Enabled")
        .column(40),
    TOVIX_PARAM(tMeas, bComplexityEnabled, "MeasurementImpulseComplexityEnabled")
        .byDefault(1)
        .written("Measurement ImpulseComplexity Enabled")
        .column(40),
};
const tTovixAlgCoreParamTable kSwitchesTable = TOVIX_PARAM_TABLE("Measurement switches", kSwitches);
const tTovixAlgCoreParamTable* const kMeasrecMeasTables[] = {&kSwitchesTable};

// Creation and destruction of the module both pass this same description, so the two stay matched.
const tTovixAlgCoreModuleType kMeasrecMeasType =
    TOVIX_MODULE_TYPE(tMeas, "Meas", "Measurements", TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kMeasrecMeasTables,
                      TOVIX_MODULE_COUNT(kMeasrecMeasTables));

// A folder that cannot be opened counts as not empty, which sends the caller on to a fresh sibling
// instead of one it cannot inspect. The scan ends at the first entry other than "." and "..", so
// one "log.txt" is enough for false.
bool folderIsEmpty(const char* pcFolder)
{
    DIR* d = opendir(pcFolder);
    if (d == nullptr)
        return false;
    bool bEmpty = true;
    for (struct dirent* e = readdir(d); e != nullptr && bEmpty; e = readdir(d))
        bEmpty = std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0;
    closedir(d);
    return bEmpty;
}

// Start job: the folder, then the result arrays and the log (Start); the
// measurement runs from the next frame the processing thread sees.
void impresStartJob(void* pvModule, int)
{
    tTovixAlgCoreMeasrecMeasImpres* m = static_cast<tTovixAlgCoreMeasrecMeasImpres*>(pvModule);
    const tTovixAlgCoreGlobals* g = TovixAlgCoreGetGlobals();
    const char* pcBase = g != nullptr ? g->pcMeasurementsPath : nullptr;
    const int iFolder = pcBase != nullptr ? TovixAlgCoreMeasrecMeasMakeFolder(pcBase, m->pcFoldername,
                                                                            m->pcMeasurementPath,
                                                                            int(sizeof m->pcMeasurementPath))
                                          : -1;
    // Covers the case without a base path too, where the folder function was not called and the
    // path of the previous measurement would still stand here.
    if (iFolder != 0)
        m->pcMeasurementPath[0] = '\0';
    // A stop asked for while this job waited is kept (Start clears the bytes).
    const T_BOOL bStop = TovixAlgCoreFlagLoad(&m->bStopRequest);
    // Without its folder the measurement does not start (Start would open
    // its log and write its files relative to the working directory).
    const int iStart = iFolder == 0 ? TovixAlgCoreMeasrecMeasImpresStart(m) : -1;
    if (iFolder == 0 && iStart == 0)
    {
        // Restored before bRunning is set, so the first frame that sees the measurement running
        // also sees the stop. That frame then queues the finishing job and measures nothing.
        TovixAlgCoreFlagStore(&m->bStopRequest, bStop);
        TovixAlgCoreFlagStore(&m->bRunning, 1);
    }
    else
    {
        // Drops a request made while this job was busy as well. A start that keeps failing, for
        // instance for want of a folder, is thus tried once per request and not again on every
        // frame.
        TovixAlgCoreFlagStore(&m->bStartRequest, 0);
        TovixAlgCoreFlagStore(&m->bStopRequest, 0);
        TovixAlgCoreFlagStore(&m->bRunning, 0);
        TovixAlgCoreMeasrecMeasImpresCloseLog(m);
        TovixAlgCoreMessage("Could not start measurement.", TOVIX_MESSAGE_ERROR);
    }
    // The tab is told before the flag goes: once bJobPending is 0 the owner
    // may free the module (the free waits for this job only while it is set).
    if (!TovixAlgCoreFlagLoad(&m->bRunning))
        TovixAlgCoreNotifyGuiModule(m->psMemManagement);
    TovixAlgCoreFlagStore(&m->bJobPending, 0);
}

// Finishing job: the last files and log lines, the log closed; then the tab
// is told that the results can be read.
void impresFinishJob(void* pvModule, int)
{
    tTovixAlgCoreMeasrecMeasImpres* m = static_cast<tTovixAlgCoreMeasrecMeasImpres*>(pvModule);
    TovixAlgCoreMeasrecMeasImpresFinishWrites(m);
    TovixAlgCoreNotifyGuiModule(m->psMemManagement);
    TovixAlgCoreFlagStore(&m->bJobPending, 0);  // the last access to the module
}

// Order within a frame: start, stop, then measure. The caller has checked that psImpres is not
// null.
void serveImpres(tMeas* ps, T_FLOAT** ppfStdMicIn, T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfStdLspOut,
                 T_FLOAT** ppfAuxLspOut)
{
    tTovixAlgCoreMeasrecMeasImpres* m = ps->psImpres;
    // Folder, allocations and files are the jobs' work; while one is served
    // a new start waits (its request stays set).
    if (!TovixAlgCoreFlagLoad(&m->bRunning) && !TovixAlgCoreFlagLoad(&m->bJobPending) && TovixAlgCoreFlagLoad(&m->bStartRequest))
    {
        TovixAlgCoreFlagStore(&m->bStartRequest, 0);
        // Stop requests are consumed only while a measurement runs, so one made while idle stays
        // set. Left standing, it would end the new measurement on its first frame.
        TovixAlgCoreFlagStore(&m->bStopRequest, 0);
        // Set before the job is queued: the job clears this byte when it is done, and on a fast
        // worker a later store here would leave it at 1 and block every further start.
        TovixAlgCoreFlagStore(&m->bJobPending, 1);
        m->sServeJob = TovixAlgCoreJobmanAddJob(impresStartJob, m, 0, false);
    }
    if (TovixAlgCoreFlagLoad(&m->bRunning) && TovixAlgCoreFlagLoad(&m->bStopRequest))
    {
        // A start request still set at this point falls together with the stop; otherwise a new
        // measurement would begin as soon as the finishing job is done.
        TovixAlgCoreFlagStore(&m->bStartRequest, 0);
        TovixAlgCoreFlagStore(&m->bStopRequest, 0);
        // Raised before bRunning falls. In the other order there would be a moment with both bytes
        // 0, in which a measurement with files still to be written would look finished.
        TovixAlgCoreFlagStore(&m->bJobPending, 1);
        TovixAlgCoreFlagStore(&m->bRunning, 0);
        m->sServeJob = TovixAlgCoreJobmanAddJob(impresFinishJob, m, 0, false);
    }
    // A caller without the frames of a group that has rows runs nothing.
    const bool bFrames = (m->iNumStdMic == 0 || ppfStdMicIn != nullptr) &&
                         (m->iNumMic == m->iNumStdMic || ppfAuxMicIn != nullptr) &&
                         (m->iNumStdLsp == 0 || ppfStdLspOut != nullptr) &&
                         (m->iNumLsp == m->iNumStdLsp || ppfAuxLspOut != nullptr);
    // bRunning is read again because the stop above may just have cleared it. With 2 standard and
    // 3 microphones in total, a null ppfAuxMicIn makes bFrames false: the frame is skipped without
    // being counted, and the measurement stays running until complete frames arrive.
    if (TovixAlgCoreFlagLoad(&m->bRunning) && bFrames)
        TovixAlgCoreMeasrecMeasImpresProcess(m, ppfStdMicIn, ppfAuxMicIn, ppfStdLspOut, ppfAuxLspOut);
}

}  // namespace

// An existing but empty folder is used as it is; only one with content leads to a numbered
// sibling.
int TovixAlgCoreMeasrecMeasMakeFolder(const char* pcBase, const char* pcName, char* pcOut, int iOutSize)
{
    if (createMeasurementDirectory(pcBase, pcName, pcOut, iOutSize) != 0)
        return -1;
    if (folderIsEmpty(pcOut))
        return 0;
    // Taken by an earlier measurement: the next free sibling.
    char pcStem[TOVIX_TEXT_SIZE];
    std::snprintf(pcStem, sizeof pcStem, "%s", pcOut);
    size_t n = std::strlen(pcStem);
    // The number has to follow the name: "a/meas/" becomes "a/meas" and then "a/meas_2", not
    // "a/meas/_2". The test of n keeps a path made only of slashes from running below index 0.
    while (n > 0 && pcStem[n - 1] == '/')
        pcStem[--n] = '\0';
    // The extra 16 characters leave room for the suffix behind a stem of full length.
    char pcCandidate[TOVIX_TEXT_SIZE + 16];
    if (makeFreshFolder(pcStem, 2, pcCandidate, sizeof pcCandidate) == 0 &&
        TovixAlgCoreFormatString(pcOut, iOutSize, "%s/", pcCandidate) == 0)
        return 0;
    TovixAlgCoreMessage("Could not create measurements directory.", TOVIX_MESSAGE_WARNING);
    // pcOut still names the folder that is already taken; emptying it keeps a caller from writing
    // there.
    pcOut[0] = '\0';
    return -1;
}

const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecMeasGetType()
{
    return &kMeasrecMeasType;
}

tTovixAlgCoreMeasrecMeas* TovixAlgCoreMeasrecMeasInit(tTovixAlgCoreMemManagement* psParentMem,
                                                      tTovixAlgCoreProfiler* psParentProfiler, tTovixAlgCore* psCore,
                                                      T_INT iFrameshift, T_FLOAT fSampleRate,
                                                      const tTovixAlgCoreMeasrecChannels* psChannels)
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("measrec.ini");
    tMeas* ps = TovixAlgCoreMeasrecMeasInitFrom(psParentMem, psParentProfiler, psCore, iFrameshift, fSampleRate,
                                                psChannels, psList);
    // The list lives only as long as the initialisation, so neither child may keep a pointer into
    // it.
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
    tMeas* ps =
        TovixAlgCoreModuleCreate<tMeas>(&kMeasrecMeasType, psParentMem, psParentProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->psAlgCore = psCore;
    if (psChannels != nullptr)
    {
        // Negative counts become 0, so the totals never drop below the standard counts. With 2
        // standard and -1 auxiliary microphones iNumMic is 2, and the difference passed on as the
        // auxiliary count is 0.
        ps->iNumStdMic = psChannels->iNumStdMic > 0 ? psChannels->iNumStdMic : 0;
        ps->iNumStdLsp = psChannels->iNumStdLsp > 0 ? psChannels->iNumStdLsp : 0;
        ps->iNumMic = ps->iNumStdMic + (psChannels->iNumAuxMic > 0 ? psChannels->iNumAuxMic : 0);
        ps->iNumLsp = ps->iNumStdLsp + (psChannels->iNumAuxLsp > 0 ? psChannels->iNumAuxLsp : 0);
        ps->pfIoLatency = psChannels->pfIoLatency;
    }
    // Defaults come first, so a key absent from the list keeps its default.
    TovixAlgCoreParamTableSetDefaults(&kSwitchesTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSwitchesTable, ps, "", psList, iFrameshift, fSampleRate);
    // A pair needs one loudspeaker and one microphone. Without either, only this measurement is
    // switched off; the module still comes up and can offer the complexity measurement.
    if (ps->bImpulseResponseEnabled && (ps->iNumLsp <= 0 || ps->iNumMic <= 0))
    {
        TovixAlgCoreMessage("No impulse responses to measure. Disable impulse response measurement module.",
                            TOVIX_MESSAGE_WARNING);
        ps->bImpulseResponseEnabled = 0;
    }
    if (ps->bImpulseResponseEnabled)
    {
        ps->psImpres = TovixAlgCoreMeasrecMeasImpresInit(
            ps->psMemManagement, ps->psProfiler, fSampleRate, iFrameshift, ps->iNumStdMic, ps->iNumStdLsp,
            ps->iNumMic - ps->iNumStdMic, ps->iNumLsp - ps->iNumStdLsp, ps->pfIoLatency, psList);
        if (ps->psImpres == nullptr)
        {
            TovixAlgCoreMeasrecMeasFree(ps);
            return nullptr;
        }
    }
    if (ps->bComplexityEnabled)
    {
        ps->psComplexity = TovixAlgCoreMeasrecMeasComplexityInitFrom(ps->psMemManagement, ps->psProfiler,
                                                                     fSampleRate, iFrameshift, psList);
        if (ps->psComplexity == nullptr)
        {
            // Also releases the impulse-response child if it was built above. Free skips null
            // children, so a half-built module can pass through it.
            TovixAlgCoreMeasrecMeasFree(ps);
            return nullptr;
        }
    }
    return ps;
}

void TovixAlgCoreMeasrecMeasProcess(tTovixAlgCoreMeasrecMeas* ps, T_FLOAT** ppfStdMicIn, T_FLOAT** ppfAuxMicIn,
                                    T_FLOAT** ppfStdLspOut, T_FLOAT** ppfAuxLspOut)
{
    if (ps == nullptr)
        return;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->bImpulseResponseEnabled && ps->psImpres != nullptr)
        serveImpres(ps, ppfStdMicIn, ppfAuxMicIn, ppfStdLspOut, ppfAuxLspOut);
    tTovixAlgCoreMeasrecMeasComplexity* c = ps->psComplexity;
    if (ps->bComplexityEnabled && c != nullptr)
    {
        // Start runs on the calling thread, so the measurement already processes this same frame
        // unless a stop is pending.
        if (!TovixAlgCoreFlagLoad(&c->bRunning) && TovixAlgCoreFlagLoad(&c->bStartRequest))
        {
            TovixAlgCoreMeasrecMeasComplexityStart(c);
            TovixAlgCoreFlagStore(&c->bRunning, 1);
        }
        if (TovixAlgCoreFlagLoad(&c->bRunning) && TovixAlgCoreFlagLoad(&c->bStopRequest))
        {
            // With the start byte left at 1, the next frame would begin the measurement again
            // straight after the stop.
            TovixAlgCoreFlagStore(&c->bStartRequest, 0);
            TovixAlgCoreFlagStore(&c->bStopRequest, 0);
            TovixAlgCoreFlagStore(&c->bRunning, 0);
        }
        if (TovixAlgCoreFlagLoad(&c->bRunning))
            TovixAlgCoreMeasrecMeasComplexityProcess(c);
    }
}

// The children hang below this module's memory and profiler nodes and therefore go first. Their
// own results are dropped; the return value is that of the module's destruction, and 0 for null.
int TovixAlgCoreMeasrecMeasFree(tTovixAlgCoreMeasrecMeas* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psImpres != nullptr)
        TovixAlgCoreMeasrecMeasImpresFree(ps->psImpres);
    ps->psImpres = nullptr;
    if (ps->psComplexity != nullptr)
        TovixAlgCoreMeasrecMeasComplexityFree(ps->psComplexity);
    ps->psComplexity = nullptr;
    return TovixAlgCoreModuleDestroy(&kMeasrecMeasType, ps);
}
