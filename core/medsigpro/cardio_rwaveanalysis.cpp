/*
 * Measures the time between R-wave markers by counting the unmarked samples between them,
 * separately for each channel and across frame borders, and turns the count into a duration and a
 * heart rate. Init reads the settings, builds the children that are switched on and allocates the
 * per-channel arrays last. Process first updates the current values and beat flags, then feeds the
 * two histograms, then runs the parameter extraction on the RR histogram's own rows. After Init a
 * set child switch means that the child exists; Process and Reset rely on this and follow the
 * pointers without a null test.
 */
#include "core/medsigpro/cardio_rwaveanalysis.h"

#include <climits>

#include "core/medsigpro/cardio_ini.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCardioRwaveanalysis tRa;

// Bin limits and window sizes are checked by the histograms (a histogram
// that refuses them is not created).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tRa, bBPMHistEnabled, "bBPMHistEnabled").byDefault(1),
    TOVIX_PARAM(tRa, bRRDurationHistEnabled, "bRRDurationHistEnabled").byDefault(1),
    TOVIX_PARAM(tRa, bParameterExtraction, "bParameterExtraction").byDefault(1),
    TOVIX_PARAM(tRa, fRRDurationBinMax, "fRRDurationBinMax").byDefault(2.0).unit("s"),
    TOVIX_PARAM(tRa, fRRDurationBinMin, "fRRDurationBinMin").byDefault(0.25).unit("s"),
    TOVIX_PARAM(tRa, fRRDurationBinRes, "fRRDurationBinRes").byDefault(0.0125).unit("s"),
    TOVIX_PARAM(tRa, fBPMBinMax, "fBPMBinMax").byDefault(240.0),
    TOVIX_PARAM(tRa, fBPMBinMin, "fBPMBinMin").byDefault(30.0),
    TOVIX_PARAM(tRa, fBPMBinRes, "fBPMBinRes").byDefault(1.5),
    TOVIX_PARAM(tRa, iLengthBuffer, "iLengthBuffer").byDefault(2000).range(1, 100000).shape(),
    TOVIX_PARAM(tRa, iBufferRes, "iBufferRes").byDefault(100).range(1, 100000),
    TOVIX_PARAM(tRa, iNumIntervalsHist, "iNumIntervalsHist").byDefault(8).range(1, 1000).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("R wave analysis settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are expressions on ps, so iNumChannels has to be set before
// TovixAlgCoreModuleAllocArrays runs.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tRa, piCurrentRRDurationInSample, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tRa, pfCurrentRRDurationInSec, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tRa, pfCurrentBPM, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tRa, piFrameCounter, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tRa, pbCounter, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tRa, pbCounting, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tRa, "rwavealysis", "R wave analysis", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Turns a child's failure into a switched-off child instead of a failed module, so the analysis
// goes on with what remains. It also serves for a child that is not even attempted because its
// data source is absent.
void childFailed(T_BOOL* pbSwitch, const char* pcName)
{
    *pbSwitch = 0;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "R wave analysis: initialization of the %s failed, switched off!",
                         pcName);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCardioRwaveanalysisGetType()
{
    return &kType;
}

tTovixAlgCoreCardioRwaveanalysis* TovixAlgCoreCardioRwaveanalysisInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      const char* pcKey, T_INT iFrameshift,
                                                                      T_FLOAT fSampleRate, T_INT iNumChannels)
{
    tRa* ps = nullptr;
    // A NaN sample rate fails this comparison too. Refused arguments leave ps null and so share
    // the error path of a failed creation; Process later divides by fSampleRate without a check.
    if (iFrameshift >= 1 && iNumChannels >= 1 && fSampleRate > 0.0f)
        ps = TovixAlgCoreModuleCreate<tRa>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate, pcKey);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of r wave analysis module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iNumChannels = iNumChannels;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixCardioIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), psList,
                               iFrameshift, fSampleRate);
    if (ps->bRRDurationHistEnabled)
    {
        ps->psRrHistogram = TovixAlgCoreCommonHistogramInit(
            ps->psMemManagement, ps->psProfiler, psList, "RWaveHistRRDuration", "RWaveHistRRDuration", iFrameshift,
            fSampleRate, 1, "RR duration in seconds", ps->iNumIntervalsHist, ps->iLengthBuffer, ps->iBufferRes,
            ps->fRRDurationBinMax, ps->fRRDurationBinMin, ps->fRRDurationBinRes);
        if (ps->psRrHistogram == nullptr)
            childFailed(&ps->bRRDurationHistEnabled, "RR duration histogram");
    }
    if (ps->bBPMHistEnabled)
    {
        ps->psBpmHistogram = TovixAlgCoreCommonHistogramInit(
            ps->psMemManagement, ps->psProfiler, psList, "RWaveHistBPM", "RWaveHistBPM", iFrameshift, fSampleRate, 1,
            "Beats per minutes", ps->iNumIntervalsHist, ps->iLengthBuffer, ps->iBufferRes, ps->fBPMBinMax,
            ps->fBPMBinMin, ps->fBPMBinRes);
        if (ps->psBpmHistogram == nullptr)
            childFailed(&ps->bBPMHistEnabled, "BPM histogram");
    }
    // The parameter extraction reads the RR-duration histogram: without it
    // there is nothing to extract.
    if (ps->bParameterExtraction && !ps->bRRDurationHistEnabled)
        childFailed(&ps->bParameterExtraction, "parameter extraction (no RR duration histogram)");
    if (ps->bParameterExtraction)
    {
        // Gets the same window count, ring length and bin limits as the RR histogram, because
        // Process hands it that histogram's arrays directly. A change to one argument list has to
        // be made in the other as well.
        ps->psParameterExtraction = TovixAlgCoreCardioParameterExtractionInit(
            ps->psMemManagement, ps->psProfiler, "ParameterExtraction", iFrameshift, fSampleRate, iNumChannels,
            ps->iNumIntervalsHist, ps->iLengthBuffer, ps->fRRDurationBinMax, ps->fRRDurationBinMin,
            ps->fRRDurationBinRes);
        if (ps->psParameterExtraction == nullptr)
            childFailed(&ps->bParameterExtraction, "parameter extraction");
    }
    // Both histogram inits are given psList, so it can be released only after them.
    TovixAlgCoreConfigFree(psList);
    // The children exist by now, so a failure has to go through the module's own Free, which
    // releases them before the module itself.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCardioRwaveanalysisFree(ps);
        return nullptr;
    }
    return ps;
}

// Expects a marker row for each of the iNumChannels channels. The current duration and rate keep
// their last values through frames without a beat; only pbCounter tells whether they are new.
void TovixAlgCoreCardioRwaveanalysisProcess(tTovixAlgCoreCardioRwaveanalysis* ps, T_FLOAT** ppfRWave)
{
    const int C = ps->iNumChannels;
    const int F = ps->iFrameshift;
    // Cleared in every frame, otherwise a beat would still be flagged to the histograms in the
    // frames after it.
    TovixPalSet1DBoolToValue(ps->pbCounter, C, 0);
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    for (int c = 0; c < C; ++c)
    {
        // The running count is carried from frame to frame in piFrameCounter, so an interval may
        // be longer than a frame.
        int iCount = ps->piFrameCounter[c];
        for (int j = 0; j < F; ++j)
        {
            if (ppfRWave[c][j] != 1.0f)
            {
                // Stops at INT_MAX, since a signed overflow would be undefined. At 1000 Hz that is
                // reached after about 24.8 days without a marker.
                iCount = iCount < INT_MAX ? iCount + 1 : INT_MAX;
                continue;
            }
            // The first marker only starts the count; a marker right after
            // another is the same R wave.
            if (ps->pbCounting[c] && iCount > 0)
            {
                // Example: 800 unmarked samples between two markers at 1000 Hz give 0.8 s and 60 /
                // 0.8 = 75 BPM. The test for iCount > 0 above keeps the division below from
                // dividing by zero.
                ps->piCurrentRRDurationInSample[c] = iCount;
                ps->pfCurrentRRDurationInSec[c] = float(iCount) / ps->fSampleRate;
                ps->pfCurrentBPM[c] = 60.0f / ps->pfCurrentRRDurationInSec[c];
                ps->pbCounter[c] = 1;
            }
            ps->pbCounting[c] = 1;
            // Restarts at every marker, also at one that gave no beat, so a run of adjacent
            // markers counts from its last sample.
            iCount = 0;
        }
        ps->piFrameCounter[c] = iCount;
    }
    // The switch is tested before bActive is read, because a cleared switch can go with a null
    // child. Beats that arrive while a histogram is paused are not handed to it later.
    if (ps->bRRDurationHistEnabled && TovixAlgCoreFieldLoad(&ps->psRrHistogram->bActive))
        TovixAlgCoreCommonHistogramProcess(ps->psRrHistogram, ps->pfCurrentRRDurationInSec, ps->pbCounter);
    if (ps->bBPMHistEnabled && TovixAlgCoreFieldLoad(&ps->psBpmHistogram->bActive))
        TovixAlgCoreCommonHistogramProcess(ps->psBpmHistogram, ps->pfCurrentBPM, ps->pbCounter);
    // Runs in frames without a beat as well, and does not look at the RR histogram's bActive: with
    // that histogram paused it works on the contents held so far.
    if (ps->bParameterExtraction && TovixAlgCoreFieldLoad(&ps->psParameterExtraction->bActive))
    {
        const tTovixAlgCoreCommonHistogram* psRr = ps->psRrHistogram;
        TovixAlgCoreCardioParameterExtractionProcess(ps->psParameterExtraction, ps->pfCurrentBPM,
                                                     psRr->pppfMeanVarianceHist, psRr->ppfBuffer,
                                                     psRr->piPointBuffer, psRr->ppfHist, psRr->piNumValues);
    }
}

// Clearing pbCounting together with the counts makes the next marker a mere starting point, so no
// interval spans the reset. The children are reset even while paused by their bActive.
int TovixAlgCoreCardioRwaveanalysisReset(tTovixAlgCoreCardioRwaveanalysis* ps)
{
    const int C = ps->iNumChannels;
    TovixPalSet1DIntToZero(ps->piCurrentRRDurationInSample, C);
    TovixPalSet1DFloatToZero(ps->pfCurrentRRDurationInSec, C);
    TovixPalSet1DFloatToZero(ps->pfCurrentBPM, C);
    TovixPalSet1DIntToZero(ps->piFrameCounter, C);
    TovixPalSet1DBoolToValue(ps->pbCounter, C, 0);
    TovixPalSet1DBoolToValue(ps->pbCounting, C, 0);
    if (ps->bRRDurationHistEnabled)
        TovixAlgCoreCommonHistogramReset(ps->psRrHistogram);
    if (ps->bBPMHistEnabled)
        TovixAlgCoreCommonHistogramReset(ps->psBpmHistogram);
    if (ps->bParameterExtraction)
        TovixAlgCoreCardioParameterExtractionReset(ps->psParameterExtraction);
    return 0;
}

int TovixAlgCoreCardioRwaveanalysisFree(tTovixAlgCoreCardioRwaveanalysis* ps)
{
    if (ps == nullptr)
        return 0;
    // Goes by the pointers, not the switches, since a switch says only whether a child is in use.
    // Each pointer is cleared after its attempt, whatever the result.
    int iResult = TovixAlgCoreCommonHistogramFree(ps->psRrHistogram);
    ps->psRrHistogram = nullptr;
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonHistogramFree(ps->psBpmHistogram);
        ps->psBpmHistogram = nullptr;
    }
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCardioParameterExtractionFree(ps->psParameterExtraction);
        ps->psParameterExtraction = nullptr;
    }
    // The first nonzero result ends the chain: the children after it are not freed, and the module
    // is abandoned rather than destroyed, with that result passed to the caller.
    if (iResult != 0)
    {
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
