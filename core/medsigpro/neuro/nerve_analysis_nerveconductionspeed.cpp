/*
 * Estimates a conduction speed from the time shift between two nerve channels. Each call appends
 * one frame of two rows, picked by the signal selection or taken from the first two inputs, to a
 * block. Only a full block is cross-correlated; the position of the peak gives the delay, and the
 * configured distance divided by it gives the speed. The results are left in the struct's fields
 * and hold until the next block is full. The init fixes the block length first, because the
 * correlation, its lag range and the arrays are sized from it.
 */
#include "core/medsigpro/neuro/nerve_analysis_nerveconductionspeed.h"

#include "core/medsigpro/neuro/nerve_analysis_averaging.h"
#include "core/medsigpro/neuro/nerve_analysis_ini.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed tNcs;

// Key under which the signal selection is set up from the same loaded configuration.
const char kSigselKey[] = "NCSSignalSelMedInput";

// The averaging reads the same unprefixed fMinFrequency from the same file, but its default is 8
// Hz, not 10 Hz. Without the key the two windows can differ: at 1000 Hz and 8 samples per frame,
// 16 frames there and 13 here.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tNcs, bSigSelNCSEnabled, "bSigSelNCSEnabled").byDefault(0),
    TOVIX_PARAM(tNcs, bXCorrNCSEnabled, "bXCorrNCSEnabled").byDefault(0),
    TOVIX_PARAM(tNcs, fMinFrequency, "fMinFrequency").byDefault(10.0).range(0.001, 1000000.0).ownerChecks().unit("Hz"),
    // The tab's range; a value outside it keeps the default.
    TOVIX_PARAM(tNcs, fDistance, "fDistance").byDefault(30.0).range(0.0, 50.0).unit("cm"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Nerve conduction speed settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tNcs, ppfSigSelToXcorr, 2, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tNcs, ppfSignalBuffer, 2, ps->iBufferLength),
    TOVIX_MODULE_ARRAY(tNcs, ppfCrossCorrSignal, 1, 2 * ps->iMaxLag + 1),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tNcs, "Nerv cond. speed", "Nervconductionspeed", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Lag entry of the largest correlation value over every written entry;
// ties keep the earlier (smaller) lag.
int peakEntry(const T_FLOAT* pfCorr, int iNumLags)
{
    // Entry 0 is the first candidate, so at least one lag is needed. The strict comparison keeps
    // the earlier of equal values: 1, 3, 3 gives entry 1.
    int iBest = 0;
    for (int j = 1; j < iNumLags; ++j)
        if (pfCorr[j] > pfCorr[iBest])
            iBest = j;
    return iBest;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedSettings()
{
    return &kSettingsTable;
}

tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumEngChannels, T_INT iNumMngChannels)
{
    if (iFrameshift < 1 || iNumEngChannels < 0 || iNumMngChannels < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tNcs* ps = TovixAlgCoreModuleCreate<tNcs>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumEngChannels = iNumEngChannels;
    ps->iNumMngChannels = iNumMngChannels;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixNerveAnalysisIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);

    // From here on errors are collected in iResult instead of returned at once, so that the
    // configuration list and the half-built module are released in one place at the end.
    int iResult = 0;
    const int C = iNumEngChannels + iNumMngChannels;
    ps->iNumFrames = TovixAlgCoreNeuroNerveWindowFrames(ps->fMinFrequency, fSampleRate, iFrameshift);
    if (ps->iNumFrames < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Nerve conduction speed est.: fMinFrequency = %g Hz gives no window (it must be above "
                             "0 Hz and at most 10 s long).",
                             double(ps->fMinFrequency));
        iResult = -1;
    }
    else if (!ps->bSigSelNCSEnabled && C < 2)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Nerve conduction speed est.: %d nerve channel(s) and no signal selection; two channels "
                             "are needed.",
                             C);
        iResult = -1;
    }
    ps->iBufferLength = ps->iNumFrames * iFrameshift;
    // The lag range spans the whole block in both directions, which gives 2 * iBufferLength + 1
    // correlation entries.
    ps->iMaxLag = ps->iBufferLength;
    if (iResult == 0 && ps->bSigSelNCSEnabled)
    {
        const T_INT iIn = C;
        const T_INT iOut = 2;
        // Set up as one input group of C rows and one output group of 2 rows. It still needs
        // psList, which is why the list is freed only after the children are made.
        ps->psSigsel = TovixAlgCoreCommonSigselInit(ps->psMemManagement, ps->psProfiler, psList, kSigselKey,
                                                    "Nerve conduction speed Signal Selection", iFrameshift,
                                                    fSampleRate, iFrameshift, 1, &iIn, 1, &iOut);
        if (ps->psSigsel == nullptr)
        {
            TovixAlgCoreMessage(" Nerve conduction speed est.: Signal Selection init. failed!", TOVIX_MESSAGE_ERROR);
            ps->bSigSelNCSEnabled = 0;
            iResult = -1;
        }
        else
        {
            ps->psSigsel->bActive = 1;
        }
    }
    if (iResult == 0)
    {
        ps->psCrossCorrelation =
            TovixAlgCoreCommonCrosscorrelationInit(ps->psMemManagement, ps->psProfiler, ps->iBufferLength,
                                                   TOVIX_CROSSCORR_NORM_NONE, ps->iMaxLag, iFrameshift, fSampleRate);
        if (ps->psCrossCorrelation == nullptr)
        {
            TovixAlgCoreMessage("Nerve conduction speed est.: Cross correlation init. failed!", TOVIX_MESSAGE_ERROR);
            ps->bXCorrNCSEnabled = 0;
            iResult = -1;
        }
        else
        {
            ps->psCrossCorrelation->bActive = 1;
            // The zero-lag position is asked from the correlation itself; the peak search and the
            // delay both count from it.
            ps->iZeroLag = TovixAlgCoreCommonCrosscorrelationZeroLagIndex(ps->psCrossCorrelation);
            ps->iNumLags = 2 * ps->iZeroLag + 1;
        }
    }
    if (iResult == 0 && TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        iResult = -1;
    TovixAlgCoreConfigFree(psList);
    if (iResult != 0)
    {
        TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedProcess(tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps,
                                                               T_FLOAT** ppfIn)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    // The selection's flag is loaded in each frame, so switching it off takes effect with the next
    // frame, which then uses the first two input rows.
    if (ps->bSigSelNCSEnabled && TovixAlgCoreFieldLoad(&ps->psSigsel->bActive))
    {
        T_FLOAT** pppfIn[1] = {ppfIn};
        T_FLOAT** pppfOut[1] = {ps->ppfSigSelToXcorr};
        TovixAlgCoreCommonSigselProcess(ps->psSigsel, pppfIn, pppfOut);
    }
    else
    {
        TovixPalCopy2DFloat(ppfIn, ps->ppfSigSelToXcorr, 2, F);
    }
    // iWritePos is a multiple of F and the block a whole number of frames, so a frame fits without
    // a wrap and the correlation gets its samples in time order.
    T_FLOAT* ppfWindow[2] = {ps->ppfSignalBuffer[0] + ps->iWritePos, ps->ppfSignalBuffer[1] + ps->iWritePos};
    TovixPalCopy2DFloat(ps->ppfSigSelToXcorr, ppfWindow, 2, F);
    ps->iWritePos += F;
    // Most of the work is done only once per iNumFrames calls; with 4 frames per block, every
    // fourth call gets past this point.
    if (ps->iWritePos < ps->iBufferLength)
        return;
    ps->iWritePos = 0;
    ps->iNumBlocks += 1;
    T_FLOAT fDelay = 0.0f;
    // The first block is collected but not correlated: its delay stays 0 and the speed is marked
    // as not valid.
    if (ps->iNumBlocks > 1)
    {
        T_FLOAT* pfCorr = ps->ppfCrossCorrSignal[0];
        TovixAlgCoreCommonCrosscorrelationProcess(ps->psCrossCorrelation, ps->ppfSignalBuffer[0],
                                                  ps->ppfSignalBuffer[1], pfCorr);
        // The distance of the peak from the zero lag, in samples, becomes seconds: 6 entries above
        // it at 1000 Hz are 0.006 s. A peak below the zero lag gives a negative delay, and the
        // speed takes over the sign.
        fDelay = T_FLOAT(peakEntry(pfCorr, ps->iNumLags) - ps->iZeroLag) / ps->fSampleRate;
    }
    // The output page reads the delay, the speed and its flag while frames
    // run: relaxed stores.
    TovixAlgCoreFieldStore(&ps->fDelay, fDelay);
    // A delay of exactly 0 also comes from a peak at the zero lag; no speed follows from it, and
    // the test keeps the division below from dividing by zero.
    const bool bValid = fDelay != 0.0f;
    // The distance is in cm, hence the division by 100 to get m/s: 30 cm and 0.006 s give 50 m/s.
    // It is loaded once per block, so a changed distance counts from the next full block on.
    TovixAlgCoreFieldStore(&ps->fConductionSpeed,
                           bValid ? TovixAlgCoreFieldLoad(&ps->fDistance) / 100.0f / fDelay : 0.0f);
    TovixAlgCoreFieldStore(&ps->bSpeedValid, bValid ? 1 : 0);
}

int TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedReset(tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps)
{
    // Only the correlation values are cleared. The partly filled block, the block count and the
    // last delay and speed stay as they are.
    TovixPalSet2DFloatToZero(ps->ppfCrossCorrSignal, 1, 2 * ps->iMaxLag + 1);
    return 0;
}

// Also called by the init for a module that failed partway. The children go before the struct,
// because their pointers live in it.
int TovixAlgCoreNeuroNerveAnalysisNerveconductionspeedFree(tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    int iResult = TovixAlgCoreCommonSigselFree(ps->psSigsel);
    ps->psSigsel = nullptr;
    // After a failed free of the selection the correlation is left untouched, and the first error
    // code is the one returned.
    if (iResult == 0)
    {
        iResult = TovixAlgCoreCommonCrosscorrelationFree(ps->psCrossCorrelation);
        ps->psCrossCorrelation = nullptr;
    }
    if (iResult != 0)
    {
        // With a child that could not be freed, the module is abandoned instead of destroyed, and
        // the caller gets the error.
        TovixAlgCoreModuleAbandon(&kType, ps);
        return iResult;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
