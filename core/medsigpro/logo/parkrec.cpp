#include "core/medsigpro/logo/parkrec.h"

#include "core/common/sampleratecon_v2.h"
#include "core/measrec/measrec_rec.h"
#include "core/medsigpro/logo/park_ini.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

typedef tTovixAlgCoreLogoParkRec tRec;
typedef tTovixAlgCoreCommonSamplerateconV2 tSrc;

const tTovixAlgCoreParam kRecKeys[] = {
    TOVIX_PARAM(tRec, fMaxRecLengthInMin, "fMaxRecLengthInMin").byDefault(2.0).range(0.01, 20.0).clamp().unit("min"),
};
const tTovixAlgCoreParamTable kRecTable = TOVIX_PARAM_TABLE("Parkinson recording", kRecKeys);
const tTovixAlgCoreParamTable* const kRecTables[] = {&kRecTable};

const tTovixAlgCoreModuleArray kRecArrays[] = {
    TOVIX_MODULE_ARRAY(tRec, ppfInput, ps->iNumMicIn, ps->iDecimatedCapacity),
    TOVIX_MODULE_ARRAY(tRec, ppfMedInput, TovixAlgCoreAtLeastOne(ps->iNumMedIn), ps->iDecimatedCapacity),
    TOVIX_MODULE_ARRAY(tRec, pfPreprocOut, ps->iDecimatedCapacity),
    TOVIX_MODULE_ARRAY(tRec, ppfAmbsimOut, TovixAlgCoreAtLeastOne(ps->iNumLspOut), ps->iDecimatedCapacity),
    TOVIX_MODULE_ARRAY(tRec, pfMicInForNorm, ps->iCapacityFrames * ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tRec, ppfInputTmp, ps->iNumMicIn, ps->iMaxOut),
    TOVIX_MODULE_ARRAY(tRec, ppfMedInputTmp, TovixAlgCoreAtLeastOne(ps->iNumMedIn), ps->iMaxOut),
    TOVIX_MODULE_ARRAY(tRec, pfPreprocOutTmp, ps->iMaxOut),
    TOVIX_MODULE_ARRAY(tRec, ppfAmbsimOutTmp, TovixAlgCoreAtLeastOne(ps->iNumLspOut), ps->iMaxOut),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tRec, ppfTmpSRCIn, 1),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tRec, ppfTmpSRCOut, 1),
    TOVIX_MODULE_ARRAY(tRec, ppfAnalysisResults, ps->iNumAnalysisResults, ps->iCapacityFrames),
    TOVIX_MODULE_ARRAY(tRec, ppfAuxMicIn, 1, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tRec, sScan.pfTimeEnvelope, ps->sScan.iMaxBlocks),
    TOVIX_MODULE_ARRAY(tRec, sScan.piTimeEnvelopeIndex, ps->sScan.iMaxBlocks),
};
const tTovixAlgCoreModuleType kRecType =
    TOVIX_MODULE_TYPE(tRec, "Rec", "Recording", TOVIX_MODULE_PROFILER_ALWAYS, kRecArrays,
                      TOVIX_MODULE_COUNT(kRecArrays), kRecTables, TOVIX_MODULE_COUNT(kRecTables));

// Frames of a task of the given length, halves away from zero.
int maxFrames(T_FLOAT fSampleRate, int iFrameshift, T_FLOAT fMinutes)
{
    const double d = double(fSampleRate) / iFrameshift * double(fMinutes) * 60.0;
    const long n = std::lround(d);
    return n > 0 ? int(n) : 1;
}

tSrc* makeConverter(tRec* ps, int iChannels)
{
    tSrc* psSrc = TovixAlgCoreCommonSamplerateconV2Init(ps->psMemManagement, ps->psProfiler, ps->fSampleRate,
                                                        ps->fSampleRate / float(ps->iDecimationFactor),
                                                        ps->iFrameshift, iChannels, 0, 0);
    if (psSrc != nullptr && psSrc->iFrameshiftOut > ps->iMaxOut)
        ps->iMaxOut = psSrc->iFrameshiftOut;
    return psSrc;
}

// Converts one frame and appends what the converter delivered; the store
// keeps what fits.
void convertAppend(tRec* ps, tSrc* psSrc, int iGroup, T_FLOAT** ppfIn, T_FLOAT** ppfTmp, T_FLOAT** ppfStore,
                   int iRows)
{
    int iCount = TovixAlgCoreCommonSamplerateconV2Process(psSrc, ps->iFrameshift, ppfIn, ppfTmp);
    if (iCount < 0)
        iCount = 0;
    if (iCount > ps->iMaxOut)
        iCount = ps->iMaxOut;
    const int iAt = ps->iDecimated[iGroup];
    if (iAt + iCount > ps->iDecimatedCapacity)
        iCount = ps->iDecimatedCapacity - iAt;
    for (int r = 0; r < iRows; r++)
        std::memcpy(ppfStore[r] + iAt, ppfTmp[r], sizeof(T_FLOAT) * size_t(iCount));
    ps->iDecimated[iGroup] = iAt + iCount;
}

// Starts the WAV recording of microphone 0 into the task's folder.
void startWavRecording(tRec* ps, const tTovixAlgCoreLogoParkMan* psMan)
{
    tTovixAlgCoreMeasrecRec* psMeasrec = TovixAlgCoreMeasrecRecGetCurrent();
    if (psMeasrec == nullptr)
    {
        TovixAlgCoreMessagePost("Parkinson Recording: no recordings module; the task is not written as WAV.",
                                TOVIX_MESSAGE_WARNING);
        return;
    }
    if (psMan == nullptr || psMan->pcEvalDir[0] == '\0')
    {
        TovixAlgCoreMessagePost("Parkinson Recording: no evaluation folder; the task is not written as WAV.",
                                TOVIX_MESSAGE_WARNING);
        return;
    }
    char acGroup[2 * TOVIX_TEXT_SIZE], acTest[2 * TOVIX_TEXT_SIZE], acScenario[2 * TOVIX_TEXT_SIZE];
    TovixAlgCoreMakeFileName(psMan->pcGroupName, acGroup);
    TovixAlgCoreMakeFileName(psMan->pcTestName, acTest);
    TovixAlgCoreMakeFileName(psMan->pcNoiseScenarioName, acScenario);
    char acBase[TOVIX_TEXT_SIZE];
    const size_t iEvalLength = strnlen(psMan->pcEvalDir, sizeof(psMan->pcEvalDir));
    const char* pcSep = iEvalLength > 0 && psMan->pcEvalDir[iEvalLength - 1] == '/' ? "" : "/";
    const int iLen = std::snprintf(acBase, sizeof(acBase), "%s%s%s/%s/", psMan->pcEvalDir, pcSep, acGroup, acTest);
    if (iLen < 0 || iLen >= int(sizeof(acBase)) || std::strlen(acScenario) >= TOVIX_TEXT_SIZE)
    {
        TovixAlgCoreMessagePost("Parkinson Recording: the task's folder path is too long; not written as WAV.",
                                TOVIX_MESSAGE_WARNING);
        return;
    }
    tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    if (!ps->bPathRedirected)
    {
        const char* pcPath = psGlobals != nullptr ? psGlobals->pcRecordingsPath : nullptr;
        std::snprintf(ps->pcSavedRecordingsPath, sizeof(ps->pcSavedRecordingsPath), "%s", pcPath ? pcPath : "");
        ps->bPathRedirected = 1;
    }
    TovixAlgCoreMeasrecSetRecordingsPath(acBase, iLen);
    TovixAlgCoreMeasrecRecSetFolderName(acScenario, int(std::strlen(acScenario)));
    tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfAuxMicIn");
    if (psEntry == nullptr || TovixAlgCoreSalSelectForRecording(psEntry, 1) != 0 ||
        TovixAlgCoreSalSelectForWav(psEntry, 1) != 0 || TovixAlgCoreMeasrecRecRequestStart() != 0)
    {
        TovixAlgCoreMessagePost("Parkinson Recording: the WAV recording of the task could not be started.",
                                TOVIX_MESSAGE_WARNING);
        return;
    }
    ps->bWavRecording = 1;
}

// The program's own recordings path again.
void restoreRecordingsPath(tRec* ps)
{
    TovixAlgCoreMeasrecSetRecordingsPath(ps->pcSavedRecordingsPath, TOVIX_TEXT_SIZE);
    ps->bPathRedirected = 0;
}

// The path and folder handed to the start stay until its job has read them.
bool startHasReadTheFolder()
{
    return !TovixAlgCoreMeasrecRecStartPending(TovixAlgCoreMeasrecRecGetCurrent());
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkRecGetType()
{
    return &kRecType;
}

tTovixAlgCoreLogoParkRec* TovixAlgCoreLogoParkRecInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumMedIn,
                                                      T_INT iNumLspOut)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMicIn < 1 || iNumMedIn < 0 || iNumLspOut < 0)
        return nullptr;
    tRec* ps = TovixAlgCoreModuleCreate<tRec>(&kRecType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bActive = 0;
    ps->iNumMicIn = iNumMicIn;
    ps->iNumMedIn = iNumMedIn;
    ps->iNumLspOut = iNumLspOut;
    ps->iNumAnalysisResults = TOVIX_PARK_NUM_RESULTS;
    ps->iDecimationFactor = TOVIX_PARKREC_DECIMATION;
    TovixAlgCoreParamTableSetDefaults(&kRecTable, ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixParkIniFile);
    TovixAlgCoreParamTableRead(&kRecTable, ps, "REC", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    ps->iMaxFrames = maxFrames(fSampleRate, iFrameshift, ps->fMaxRecLengthInMin);
    ps->iCapacityFrames = ps->iMaxFrames;

    bool bFailed = (ps->psSrcMic = makeConverter(ps, iNumMicIn)) == nullptr ||
                   (ps->psSrcPreproc = makeConverter(ps, 1)) == nullptr ||
                   (iNumMedIn > 0 && (ps->psSrcMed = makeConverter(ps, iNumMedIn)) == nullptr) ||
                   (iNumLspOut > 0 && (ps->psSrcAmbsim = makeConverter(ps, iNumLspOut)) == nullptr);
    // Decimated samples of the longest task, with room for the converters'
    // rounding.
    const long lDecimated = (long(ps->iCapacityFrames) * iFrameshift + ps->iDecimationFactor - 1) /
                                ps->iDecimationFactor + ps->iMaxOut + 1;
    ps->iDecimatedCapacity = int(lDecimated);
    ps->sScan.fSampleRate = fSampleRate;
    ps->sScan.fOffanaBlockLengthMs = 10.0f;
    const long lSamples = long(ps->iCapacityFrames) * iFrameshift;
    const int iBlock = TovixAlgCoreLogoParkVowelDurationBlockLength(fSampleRate, 10.0f);
    ps->sScan.iMaxBlocks = int((lSamples + iBlock - 1) / iBlock);
    if (bFailed || TovixAlgCoreModuleAllocArrays(&kRecType, ps) != 0 ||
        TovixAlgCoreSalAddSignal(ps->ppfAuxMicIn, ps->psMemManagement, "ppfAuxMicIn",
                                 "Microphone 0 of the Parkinson task", fSampleRate, iFrameshift,
                                 TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_CHANNEL, 1}, {TOVIX_SAL_AXIS_SAMPLE, iFrameshift}}) != 0)
    {
        TovixAlgCoreLogoParkRecFree(ps);
        return nullptr;
    }
    ps->sScan.pfSignal = ps->pfMicInForNorm;
    ps->sScan.iStart = ps->sScan.iEnd = -1;
    return ps;
}

void TovixAlgCoreLogoParkRecProcess(tTovixAlgCoreLogoParkRec* ps, struct tTovixAlgCoreLogoParkMan* psMan,
                                    const T_FLOAT* pfAnaResults, T_FLOAT** ppfMic, T_FLOAT** ppfMed,
                                    T_FLOAT* pfPreproc, T_FLOAT** ppfAmbsim)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int k = ps->iCounterFrames;
    if (k >= ps->iMaxFrames)
    {
        TovixAlgCoreMessageLimited(&ps->sOverflowLimiter, "Parkinson Recording: iCounterFrames too large.",
                                   TOVIX_MESSAGE_ERROR);
        return;
    }
    ps->ppfTmpSRCIn[0] = pfPreproc;
    ps->ppfTmpSRCOut[0] = ps->pfPreprocOutTmp;
    std::memcpy(ps->ppfAuxMicIn[0], ppfMic[0], sizeof(T_FLOAT) * size_t(F));
    if (TovixAlgCoreFieldLoad(&ps->bNewRecordingFolder))
    {
        TovixAlgCoreFieldStore(&ps->bNewRecordingFolder, 0);
        startWavRecording(ps, psMan);
    }
    if (ps->psSrcAmbsim != nullptr && ppfAmbsim != nullptr)
        convertAppend(ps, ps->psSrcAmbsim, TOVIX_PARKREC_AMBSIM, ppfAmbsim, ps->ppfAmbsimOutTmp, ps->ppfAmbsimOut,
                      ps->iNumLspOut);
    convertAppend(ps, ps->psSrcPreproc, TOVIX_PARKREC_PREPROC, ps->ppfTmpSRCIn, ps->ppfTmpSRCOut,
                  &ps->pfPreprocOut, 1);
    convertAppend(ps, ps->psSrcMic, TOVIX_PARKREC_MIC, ppfMic, ps->ppfInputTmp, ps->ppfInput, ps->iNumMicIn);
    std::memcpy(ps->pfMicInForNorm + size_t(k) * size_t(F), ppfMic[0], sizeof(T_FLOAT) * size_t(F));
    // The vowel-duration job may write the third result meanwhile.
    for (int i = 0; i < ps->iNumAnalysisResults; i++)
        ps->ppfAnalysisResults[i][k] = TovixAlgCoreFieldLoad(&pfAnaResults[i]);
    if (ps->psSrcMed != nullptr && ppfMed != nullptr)
        convertAppend(ps, ps->psSrcMed, TOVIX_PARKREC_MED, ppfMed, ps->ppfMedInputTmp, ps->ppfMedInput,
                      ps->iNumMedIn);
    ps->iCounterFrames = k + 1;
}

void TovixAlgCoreLogoParkRecEndTask(tTovixAlgCoreLogoParkRec* ps)
{
    if (ps->bWavRecording)
    {
        ps->bWavRecording = 0;
        if (TovixAlgCoreMeasrecRecRequestStop() != 0)
            TovixAlgCoreMessagePost("Parkinson Recording: the end of the task's WAV recording was refused.",
                                    TOVIX_MESSAGE_WARNING);
        else
            ps->bWavStopping = 1;
    }
    if (ps->bPathRedirected && startHasReadTheFolder())
        restoreRecordingsPath(ps);
}

bool TovixAlgCoreLogoParkRecHoldsTaskStart(tTovixAlgCoreLogoParkRec* ps)
{
    if (ps->bPathRedirected && !ps->bWavRecording && startHasReadTheFolder())
        restoreRecordingsPath(ps);
    if (ps->bWavStopping && !TovixAlgCoreMeasrecRecBusy(TovixAlgCoreMeasrecRecGetCurrent()))
        ps->bWavStopping = 0;
    // A recording still running (a task that ended without its end) is
    // ended by the task start's reset.
    return TovixAlgCoreLogoParkRecScanRunning(ps) || (ps->bPathRedirected && !ps->bWavRecording) ||
           ps->bWavStopping;
}

void TovixAlgCoreLogoParkRecSubmitVowelDuration(tTovixAlgCoreLogoParkRec* ps, T_FLOAT* pfResult)
{
    if (ps->bScanPending)
        TovixAlgCoreJobmanWait(ps->sScanJob);
    ps->sScan.pfSignal = ps->pfMicInForNorm;
    ps->sScan.iNumSamples = ps->iCounterFrames * ps->iFrameshift;
    ps->sScan.pfResult = pfResult;
    ps->sScanJob = TovixAlgCoreJobmanAddJob(TovixAlgCoreLogoParkVowelDurationJob, &ps->sScan, 0, false);
    ps->bScanPending = ps->sScanJob.psRecord != nullptr;
}

bool TovixAlgCoreLogoParkRecScanRunning(const tTovixAlgCoreLogoParkRec* ps)
{
    return ps->bScanPending && !TovixAlgCoreJobmanIsDone(ps->sScanJob);
}

int TovixAlgCoreLogoParkRecReset(tTovixAlgCoreLogoParkRec* ps)
{
    // The scan of the last task reads the full-rate store: it ends first
    // (a 2-minute recording takes a few milliseconds).
    if (ps->bScanPending)
    {
        TovixAlgCoreJobmanWait(ps->sScanJob);
        ps->bScanPending = 0;
    }
    TovixAlgCoreLogoParkRecEndTask(ps);
    // Zero what the last task wrote, nothing more.
    const int iFrames = ps->iCounterFrames > ps->iFramesLastTask ? ps->iCounterFrames : ps->iFramesLastTask;
    for (int i = 0; i < ps->iNumAnalysisResults; i++)
        std::memset(ps->ppfAnalysisResults[i], 0, sizeof(T_FLOAT) * size_t(iFrames));
    for (int r = 0; r < ps->iNumMicIn; r++)
        std::memset(ps->ppfInput[r], 0, sizeof(T_FLOAT) * size_t(ps->iDecimated[TOVIX_PARKREC_MIC]));
    for (int g = 0; g < TOVIX_PARKREC_GROUPS; g++)
    {
        ps->iDecimatedLastTask[g] = ps->iDecimated[g];
        ps->iDecimated[g] = 0;
    }
    ps->iFramesLastTask = ps->iCounterFrames;
    ps->iCounterFrames = 0;
    const int iWanted = maxFrames(ps->fSampleRate, ps->iFrameshift, TovixAlgCoreFieldLoad(&ps->fMaxRecLengthInMin));
    if (iWanted > ps->iCapacityFrames)
    {
        TovixAlgCoreMessagePost("Parkinson Recording: the longer maximum recording length takes effect at the next "
                                "start of processing.",
                                TOVIX_MESSAGE_WARNING);
        ps->iMaxFrames = ps->iCapacityFrames;
    }
    else
        ps->iMaxFrames = iWanted;
    int iResult = 0;
    for (tSrc* psSrc : {ps->psSrcMic, ps->psSrcMed, ps->psSrcAmbsim, ps->psSrcPreproc})
        if (psSrc != nullptr && iResult == 0)
            iResult = TovixAlgCoreCommonSamplerateconV2Reset(psSrc);
    return iResult;
}

int TovixAlgCoreLogoParkRecFree(tTovixAlgCoreLogoParkRec* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->bScanPending)
        TovixAlgCoreJobmanWait(ps->sScanJob);
    TovixAlgCoreLogoParkRecEndTask(ps);
    // No frame follows to wait in; the recordings module's own free waits
    // for a start job still to come.
    if (ps->bPathRedirected)
        restoreRecordingsPath(ps);
    int iResult = 0;
    for (tSrc** ppsSrc : {&ps->psSrcMic, &ps->psSrcMed, &ps->psSrcAmbsim, &ps->psSrcPreproc})
    {
        if (iResult == 0)
            iResult = TovixAlgCoreCommonSamplerateconV2Free(*ppsSrc);
        if (iResult == 0)
            *ppsSrc = nullptr;
    }
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kRecType, ps);
        return iResult;
    }
    TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixAlgCoreModuleDestroy(&kRecType, ps);
}
