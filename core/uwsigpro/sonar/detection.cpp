/*
 * Runs one sonar ping as a chain of bounded steps: CFAR on the Doppler spreads, the display maps,
 * then the connected-component analysis. Begin stores the caller's arguments in the module and
 * enters the first phase; Step does one part from the phase, spread and row kept there, and
 * enterDetPhase moves on, passing over a disabled child. Process is the same sequence looped to
 * its end. Beside the ping, a multiplier search can run as a job, started and collected at the
 * start of the CFAR phase. Reset and Free wait for that job before they touch the children.
 */
#include "core/uwsigpro/sonar/detection.h"

#include "core/runtime/profiler.h"

#include <algorithm>
#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/common/free_child.h"

namespace
{

typedef tTovixAlgCoreSonarDetection tDet;

// The sizes are expressions over the module's own fields, so Init must set the cell, beam, spread
// and sample counts before it allocates. With 2 spreads, 500 range cells and 64 beams the filtered
// data is [2][500][64], while the spread detection map is [64][500], beam first.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tDet, fAbsBuffer, TovixAlgCoreAtLeastOne(ps->iNumSamplesPerRangeCell)),
    TOVIX_MODULE_ARRAY(tDet, pppfCfarFilteredData, ps->iAllocSpreads, ps->iNumRangeCells, ps->iNumBeams),
    TOVIX_MODULE_ARRAY(tDet, pppfModifiedCfarFilteredDataToPlot, ps->iAllocSpreads, ps->iNumRangeCells,
                       ps->iNumBeams),
    TOVIX_MODULE_ARRAY(tDet, ppbSpreadDetection, ps->iNumBeams, ps->iNumRangeCells),
    TOVIX_MODULE_ARRAY(tDet, ppfDetectedAmplitude, ps->iNumRangeCells, ps->iNumBeams),
};

const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tDet, "Det", "Detection", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// The argument is taken as a power: 100 gives 20 dB and 1e-6 gives -60 dB. Zero would give minus
// infinity, so display mode 1 replaces it first.
T_FLOAT toDb(T_FLOAT f)
{
    return 10.0f * std::log10(f);
}

// Spread s's detections joined into the detection map; a cell keeps the
// largest amplitude of the spreads that detected it.
void joinSpread(tDet* ps, const T_FLOAT* const* ppfMap, T_BOOL** ppbDetection)
{
    // Needs the joined map cleared and the amplitudes preset from spread 0, as enterDetPhase does.
    // The first detection overwrites the preset even with a smaller value: with preset 5, a spread
    // detecting at 3 makes the cell 3, a next one at 4 raises it to 4, and a later 3.5 changes
    // nothing.
    for (int b = 0; b < ps->iNumBeams; ++b)
    {
        const T_BOOL* pbSpread = ps->ppbSpreadDetection[b];
        T_BOOL* pbJoined = ppbDetection[b];
        for (int j = 0; j < ps->iNumRangeCells; ++j)
        {
            if (pbSpread[j] == 0)
                continue;
            // Detection maps are indexed beam first, amplitude maps range cell first.
            const T_FLOAT fValue = ppfMap[j][b];
            if (pbJoined[j] == 0 || fValue > ps->ppfDetectedAmplitude[j][b])
            {
                pbJoined[j] = 1;
                ps->ppfDetectedAmplitude[j][b] = fValue;
            }
        }
    }
}

// Rows [j, jEnd) of spread s's display map.
void fillDisplay(tDet* ps, int iMode, int s, T_FLOAT** ppfMap, T_FLOAT** ppfDisplay, int j, int jEnd)
{
    // The two maps passed in belong to spread s already; s itself only selects from the module's
    // own per-spread arrays.
    const int B = ps->iNumBeams;
    for (; j < jEnd; ++j)
    {
        T_FLOAT* pfOut = ppfDisplay[j];
        T_FLOAT* pfIn = ppfMap[j];
        switch (iMode)
        {
        case 0:
            TovixPalCopy1DFloat(pfIn, pfOut, B);
            break;
        case 1:
            for (int b = 0; b < B; ++b)
            {
                // The replacement goes into the input map itself, not just the display. With one
                // spread the CCA reads that map afterwards and sees 1e-6 in these cells; with
                // several it reads amplitudes copied before the display phase.
                if (pfIn[b] == 0.0f)
                    pfIn[b] = 1e-6f;
                pfOut[b] = toDb(pfIn[b]);
            }
            break;
        case 2:
            for (int b = 0; b < B; ++b)
                pfOut[b] = toDb(ps->pppfCfarFilteredData[s][j][b]);
            break;
        // Mode 3 lands here together with values outside 0 to 2, so the row is filled whatever the
        // shared field holds.
        default:
            TovixPalCopy1DFloat(ps->pppfModifiedCfarFilteredDataToPlot[s][j], pfOut, B);
            break;
        }
    }
}

// The search job: works on the CFAR's candidate tables, which nothing else
// uses while it runs.
void searchJob(void* pvContext, int)
{
    // Inputs are the copies startSearch made, and results go to fields of the module, not to the
    // CFAR's multipliers, so a ping running meanwhile keeps its thresholds. The result fields are
    // valid only once the job is done.
    tDet* ps = static_cast<tDet*>(pvContext);
    if (ps->bSearchTemporal)
        ps->fSearchTemporalResult = TovixAlgCoreSonarCfarCalcTemporalMultiplier(ps->psCfar, ps->fSearchFalseAlarmRate,
                                                                                ps->fSearchForgettingFactor);
    if (ps->bSearchOs)
        ps->fSearchOsResult =
            TovixAlgCoreSonarCfarCalcOsMultiplier(ps->psCfar, ps->fSearchFalseAlarmRate, ps->iSearchOrder);
}

// A finished search's multipliers go to the CFAR.
void applySearch(tDet* ps)
{
    // Does not block: while the search still runs nothing changes, and a later ping tries again.
    if (!ps->bSearchPending || !TovixAlgCoreJobmanIsDone(ps->sSearchJob))
        return;
    // Only a multiplier that was asked for is replaced; the other result field may still hold the
    // value of an earlier search.
    if (ps->bSearchTemporal)
        ps->psCfar->fTempMultiplier = ps->fSearchTemporalResult;
    if (ps->bSearchOs)
        ps->psCfar->fOsMultiplier = ps->fSearchOsResult;
    ps->bSearchPending = 0;
    ++ps->iSearchesApplied;
}

// Takes the CFAR tab's search requests (unless a search still runs: they
// stay raised until it is done) and starts them as a job.
void startSearch(tDet* ps)
{
    // Collect a finished search first, since that frees the single slot for a new one.
    applySearch(ps);
    if (ps->bSearchPending)
        return;
    tTovixAlgCoreSonarCfar* psCfar = ps->psCfar;
    // Both flags are claimed together, so one job can serve both requests. Claiming them before
    // the parameters are read leaves a request raised later standing for a following ping.
    const bool bTemporal = TovixAlgCoreFlagClaim(&psCfar->bRecalcTempMultiplier, 1, 0);
    const bool bOs = TovixAlgCoreFlagClaim(&psCfar->bRecalcOsMultiplier, 1, 0);
    if (!bTemporal && !bOs)
        return;
    ps->bSearchTemporal = bTemporal ? 1 : 0;
    ps->bSearchOs = bOs ? 1 : 0;
    // Copied now so that the job works on fixed values even if the shared fields change while it
    // runs.
    ps->fSearchFalseAlarmRate = TovixAlgCoreFieldLoad(&psCfar->fCfarFalseAlarmRate);
    ps->fSearchForgettingFactor = TovixAlgCoreFieldLoad(&psCfar->fForgettingFactor);
    ps->iSearchOrder = TovixAlgCoreFieldLoad(&psCfar->iCfarOsOrder);
    // Set before the job is added, as are its inputs: the job may run inside the call, and
    // applySearch returns early unless a search is pending.
    ps->bSearchPending = 1;
    ps->sSearchJob = TovixAlgCoreJobmanAddJob(searchJob, ps, 0, false);
    applySearch(ps);  // without a pool it already ran
}

}  // namespace

tTovixAlgCoreSonarDetection* TovixAlgCoreSonarDetectionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT fDetectionTime, T_INT iMaxContacts, T_INT iNumRangeCells, T_INT iNumBeams,
    T_INT iRangeCellSamples, T_FLOAT fFanWidth, T_FLOAT fAngularResolution, T_INT iNumTrainingsCells,
    T_INT iNumGuardCellsRange, T_INT iNumGuardCellsAzimuth, T_INT iCfarOsOrder, T_INT iCfarType,
    T_FLOAT fFalseAlarmRate, T_FLOAT fVariabilityThreshold, T_FLOAT fMeanRatioThreshold,
    T_FLOAT fForgettingFactorDbPerS, T_INT iNumSimulatedTargets, T_BOOL bDopplerDataUsage, T_INT iNumberSpreads,
    T_FLOAT fRangeCellLength, T_FLOAT fSoundVelocity, T_BOOL bEnableCca, T_BOOL bEnableCfar)
{
    TovixAlgCoreMessage("Initialization of the detection module...", 0);
    // These counts size the arrays and bound the loops, so a value below 1 is refused before
    // anything is created.
    if (iNumRangeCells < 1 || iNumBeams < 1 || iNumberSpreads < 1)
    {
        TovixAlgCoreMessagef(3, "Detection: a map of %d range cells, %d beams and %d spreads cannot be processed.",
                             int(iNumRangeCells), int(iNumBeams), int(iNumberSpreads));
        return nullptr;
    }
    tDet* ps = TovixAlgCoreModuleCreate<tDet>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->bEnableCfar = bEnableCfar;
    ps->bEnableCca = bEnableCca;
    ps->fCfarFalseAlarmRate = fFalseAlarmRate;
    ps->fSoundVelocity = fSoundVelocity;
    ps->fVariabilityThreshold = fVariabilityThreshold;
    ps->fMeanRatioThreshold = fMeanRatioThreshold;
    ps->fCfarForgettingFactor = fForgettingFactorDbPerS;
    ps->iNumTrainingsCells = iNumTrainingsCells;
    ps->iNumGuardCellsRange = iNumGuardCellsRange;
    ps->iNumGuardCellsAzimuth = iNumGuardCellsAzimuth;
    ps->iCfarOsOrder = iCfarOsOrder;
    ps->iCfarType = iCfarType;
    ps->iNumSamplesPerRangeCell = iRangeCellSamples;
    ps->iNumRangeCells = iNumRangeCells;
    ps->iNumBeams = iNumBeams;
    ps->fRangeCellLength = fRangeCellLength;
    // The configured length stands in when the samples per cell or the sound velocity is not
    // positive, since no length can be derived then.
    ps->fEffectiveRangeCellLength =
        iRangeCellSamples > 0 && fSoundVelocity > 0.0f
            ? TovixAlgCoreSonarCcaEffectiveCellLength(iRangeCellSamples, fSoundVelocity, fSampleRate)
            : fRangeCellLength;
    ps->iNumberSpreads = iNumberSpreads;
    // Array sizes follow iAllocSpreads while the ping's loops follow iNumberSpreads, so the second
    // must never exceed the first.
    ps->iAllocSpreads = iNumberSpreads;
    ps->iDisplayMode = 0;
    ps->bProcessed = 0;

    // A child that is switched off is not a failure; only one that was asked for and came back
    // null ends the initialization.
    bool bChildFailed = false;
    if (bEnableCfar)
    {
        ps->psCfar = TovixAlgCoreSonarCfarInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                               iNumRangeCells, iNumBeams, iNumTrainingsCells, iNumGuardCellsRange,
                                               iNumGuardCellsAzimuth, iCfarOsOrder, iCfarType, fFalseAlarmRate,
                                               fVariabilityThreshold, fMeanRatioThreshold, fForgettingFactorDbPerS,
                                               fRangeCellLength);
        bChildFailed = ps->psCfar == nullptr;
        TovixAlgCoreMessage(bChildFailed ? "cfar module inititialization failed!"
                                         : "cfar module inititialization successful.",
                            bChildFailed ? 3 : 0);
    }
    if (bEnableCca)
    {
        // After a CFAR failure the CCA is not even tried, as the module is about to be freed, but
        // it is still reported as failed.
        if (bChildFailed)
            TovixAlgCoreMessage("cca module inititialization failed!", 3);
        else
        {
            // The CCA gets the effective cell length, unlike the CFAR above, which gets the
            // configured one.
            ps->psCca = TovixAlgCoreSonarCcaInit(ps->psMemManagement, ps->psProfiler, iFrameshift, fSampleRate,
                                                 fDetectionTime, iMaxContacts, iNumRangeCells, iNumBeams, fFanWidth,
                                                 fAngularResolution, iNumSimulatedTargets, bDopplerDataUsage,
                                                 ps->fEffectiveRangeCellLength);
            bChildFailed = ps->psCca == nullptr;
            TovixAlgCoreMessage(bChildFailed ? "cca module inititialization failed!"
                                             : "cca module inititialization successful.",
                                bChildFailed ? 3 : 0);
        }
    }
    ps->psProfilerFill = TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, "One", "Fill and acc buffer",
                                                  iFrameshift, fSampleRate);
    // The arrays come last because their sizes are read from the fields set above. A failed child
    // skips the allocation, and both failures leave through Free, which releases what was made so
    // far.
    if (bChildFailed || TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreSonarDetectionFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreSonarDetectionSetPingPeriod(tTovixAlgCoreSonarDetection* ps, T_INT iPingSamples)
{
    // Null or a period below one sample leaves the budgets as they are.
    if (ps == nullptr || iPingSamples < 1)
        return;
    // The children have profilers of their own, so the period has to be set on each that exists.
    TovixAlgCoreProfilerSetFramePeriod(ps->psProfiler, iPingSamples, ps->fSampleRate);
    if (ps->psCfar != nullptr)
        TovixAlgCoreProfilerSetFramePeriod(ps->psCfar->psProfiler, iPingSamples, ps->fSampleRate);
    if (ps->psCca != nullptr)
        TovixAlgCoreProfilerSetFramePeriod(ps->psCca->psProfiler, iPingSamples, ps->fSampleRate);
}

namespace
{

// The order is the order of the ping, and detStep treats a phase below kDetDone as work left, so a
// new phase must go before it.
enum
{
    kDetCfar,     // the spreads' CFAR, one after the other (joined as each ends)
    kDetDisplay,  // the display maps of every spread
    kDetCca,      // contacts
    kDetDone
};

// Display rows of one step (a log10 a cell at most).
const int kDisplayCellsPerStep = 8192;

void beginSpread(tDet* ps, int s)
{
    // A single spread writes straight into the caller's map and needs no join. Several share one
    // scratch map, which the next spread reuses, so a spread must be joined before the following
    // one begins.
    T_BOOL** ppbMap = ps->iNumberSpreads == 1 ? ps->ppbStepDetection : ps->ppbSpreadDetection;
    TovixAlgCoreSonarCfarBegin(ps->psCfar, ps->pppfStepInput[s] + ps->iStepFirstRow, ps->pppfCfarFilteredData[s],
                               ppbMap, ps->pppfModifiedCfarFilteredDataToPlot[s]);
}

void enterDetPhase(tDet* ps, int iPhase)
{
    // The spread and row positions restart with each phase, because the CFAR and display phases
    // both count from spread 0.
    ps->iStepPhase = iPhase;
    ps->iStepSpread = 0;
    ps->iStepRow = 0;
    if (iPhase == kDetCfar)
    {
        // Without a CFAR the caller's detection map is left as passed in, and the CCA, if enabled,
        // labels that.
        if (!(ps->bEnableCfar && ps->psCfar != nullptr))
        {
            enterDetPhase(ps, kDetDisplay);
            return;
        }
        // Has to come before the first spread begins, so that a finished search's multipliers
        // apply from spread 0 on.
        startSearch(ps);
        const int S = ps->iNumberSpreads, R = ps->iNumRangeCells, B = ps->iNumBeams;
        if (S > 1)
        {
            T_FLOAT*** pppfInput = ps->pppfStepInput;
            // joinSpread only ever sets cells, so detections left from the previous ping must be
            // cleared here.
            for (int b = 0; b < B; ++b)
                for (int j = 0; j < R; ++j)
                    ps->ppbStepDetection[b][j] = 0;
            // A copy, taken before the display phase can alter exact zeros in the input.
            for (int j = 0; j < R; ++j)
                TovixPalCopy1DFloat(pppfInput[0][ps->iStepFirstRow + j], ps->ppfDetectedAmplitude[j], B);
            ps->bStepJoined = 1;
        }
        beginSpread(ps, 0);
    }
    else if (iPhase == kDetDisplay)
        ps->iStepDisplayMode = TovixAlgCoreFieldLoad(&ps->iDisplayMode);
    else if (iPhase == kDetCca && !(ps->bEnableCca && ps->psCca != nullptr))
        enterDetPhase(ps, kDetDone);
}

// One part of the ping; true while more follow.
bool detStep(tDet* ps)
{
    const int S = ps->iNumberSpreads, R = ps->iNumRangeCells;
    switch (ps->iStepPhase)
    {
    case kDetCfar:
    {
        // While the CFAR has chunks left, the phase stays and the check at the end reports more
        // work.
        if (TovixAlgCoreSonarCfarStep(ps->psCfar))
            break;
        const int s = ps->iStepSpread;
        if (S > 1)
            joinSpread(ps, ps->pppfStepInput[s] + ps->iStepFirstRow, ps->ppbStepDetection);
        if (s + 1 < S)
        {
            ps->iStepSpread = s + 1;
            beginSpread(ps, s + 1);
        }
        else
            enterDetPhase(ps, kDetDisplay);
        break;
    }
    case kDetDisplay:
    {
        const int s = ps->iStepSpread, j = ps->iStepRow;
        // With 100 beams a step covers 8192 / 100 = 81 rows, so 1000 range cells take 13 steps a
        // spread, the last with 28 rows. The outer max keeps at least one row a step when there
        // are more than 8192 beams; without it the ping would never end.
        const int jEnd = std::min(R, j + std::max(1, kDisplayCellsPerStep / std::max(1, int(ps->iNumBeams))));
        fillDisplay(ps, ps->iStepDisplayMode, s, ps->pppfStepInput[s] + ps->iStepFirstRow, ps->pppfStepDisplay[s], j,
                    jEnd);
        ps->iStepRow = jEnd;
        if (jEnd >= R)
        {
            ps->iStepRow = 0;
            if (++ps->iStepSpread >= S)
                enterDetPhase(ps, kDetCca);
        }
        break;
    }
    case kDetCca:
    {
        // Spread 0's amplitudes wherever no spread detects (and with one spread).
        const T_FLOAT* const* ppfAmplitude =
            ps->bStepJoined ? ps->ppfDetectedAmplitude : ps->pppfStepInput[0] + ps->iStepFirstRow;
        TovixAlgCoreSonarCcaProcess(ps->psCca, ps->iStepSignalType, ps->psStepContacts, ppfAmplitude,
                                    ps->ppbStepDetection, ps->piStepNumContacts, ps->pfStepRegions,
                                    ps->piStepNumSimulatedTargets, ps->pfStepReserved);
        enterDetPhase(ps, kDetDone);
        break;
    }
    default:
        break;
    }
    // With the CCA disabled, the last display step already reaches kDetDone and so ends the ping
    // itself.
    if (ps->iStepPhase < kDetDone)
        return true;
    ps->bProcessed = 1;
    return false;
}

}  // namespace

void TovixAlgCoreSonarDetectionBegin(tTovixAlgCoreSonarDetection* ps, const T_INT* piSignalType,
                                     tTovixAlgCoreSonarContactData* psContacts, T_BOOL** ppbDetection,
                                     T_INT* piNumContacts, T_FLOAT* pfRegions, T_INT* piNumSimulatedTargets,
                                     T_FLOAT* pfReserved, T_FLOAT*** pppfInput, T_FLOAT*** pppfDisplay,
                                     T_INT iFirstRow)
{
    // The signal type is read here once, with 0 for a null pointer; the other arguments are kept
    // as pointers and used during the steps.
    ps->iStepSignalType = piSignalType != nullptr ? *piSignalType : 0;
    ps->psStepContacts = psContacts;
    ps->ppbStepDetection = ppbDetection;
    ps->piStepNumContacts = piNumContacts;
    ps->pfStepRegions = pfRegions;
    ps->piStepNumSimulatedTargets = piNumSimulatedTargets;
    ps->pfStepReserved = pfReserved;
    ps->pppfStepInput = pppfInput;
    ps->pppfStepDisplay = pppfDisplay;
    ps->iStepFirstRow = iFirstRow;
    ps->bStepJoined = 0;
    ps->bStepStarted = 0;
    // Must stay last, since it reads the fields set above. It already does work: it may start a
    // search, presets the joined maps and begins spread 0, all before the first Step starts the
    // profiler.
    enterDetPhase(ps, kDetCfar);
}

bool TovixAlgCoreSonarDetectionStep(tTovixAlgCoreSonarDetection* ps)
{
    // One measurement a ping: the steps' times add up (paused in between).
    if (ps->bStepStarted == 0)
        TovixAlgCoreProfilerStart(ps->psProfiler);
    else
        TovixAlgCoreProfilerResume(ps->psProfiler);
    // Set after the choice above, so only the first step of a ping starts a new measurement; Begin
    // clears it for the next one.
    ps->bStepStarted = 1;
    const bool bMore = detStep(ps);
    if (bMore)
        TovixAlgCoreProfilerPause(ps->psProfiler);
    else
        TovixAlgCoreProfilerStop(ps->psProfiler);
    return bMore;
}

void TovixAlgCoreSonarDetectionProcess(tTovixAlgCoreSonarDetection* ps, const T_INT* piSignalType,
                                       tTovixAlgCoreSonarContactData* psContacts, T_BOOL** ppbDetection,
                                       T_INT* piNumContacts, T_FLOAT* pfRegions, T_INT* piNumSimulatedTargets,
                                       T_FLOAT* pfReserved, T_FLOAT*** pppfInput, T_FLOAT*** pppfDisplay,
                                       T_INT iFirstRow)
{
    TovixAlgCoreSonarDetectionBegin(ps, piSignalType, psContacts, ppbDetection, piNumContacts, pfRegions,
                                    piNumSimulatedTargets, pfReserved, pppfInput, pppfDisplay, iFirstRow);
    while (TovixAlgCoreSonarDetectionStep(ps))
    {
    }
}

int TovixAlgCoreSonarDetectionReset(tTovixAlgCoreSonarDetection* ps)
{
    // The search uses the CFAR's tables, so it must have ended before the CFAR is reset; its
    // result is then applied rather than lost.
    TovixAlgCoreJobmanWait(ps->sSearchJob);
    if (ps->psCfar != nullptr)
        applySearch(ps);
    // Both children are reset even if the CCA reports an error; the CFAR's code is returned only
    // when the CCA gave 0.
    int iResult = 0;
    if (ps->bEnableCca && ps->psCca != nullptr)
        iResult = TovixAlgCoreSonarCcaReset(ps->psCca);
    if (ps->bEnableCfar && ps->psCfar != nullptr)
    {
        const int iCfar = TovixAlgCoreSonarCfarReset(ps->psCfar);
        if (iResult == 0)
            iResult = iCfar;
    }
    return iResult;
}

int TovixAlgCoreSonarDetectionFree(tTovixAlgCoreSonarDetection* ps)
{
    if (ps == nullptr)
        return 0;
    // The job holds a pointer to this module and works in the CFAR, so neither may go before it
    // ends.
    TovixAlgCoreJobmanWait(ps->sSearchJob);
    int iResult;
    // The CFAR goes first, and an error stops here: the CCA is then not tried and the module
    // itself is not destroyed.
    if ((iResult = TovixUwsigproFreeChild(&ps->psCfar, TovixAlgCoreSonarCfarFree)) != 0 ||
        (iResult = TovixUwsigproFreeChild(&ps->psCca, TovixAlgCoreSonarCcaFree)) != 0)
        return iResult;
    // Released before the module, whose memory management it was created from.
    if (ps->psProfilerFill != nullptr)
    {
        TovixAlgCoreProfilerDeinit(ps->psProfilerFill, ps->psMemManagement);
        ps->psProfilerFill = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
