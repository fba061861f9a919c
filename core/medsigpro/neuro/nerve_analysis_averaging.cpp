/*
 * Adds up the stretch of nerve signal that precedes each trigger edge and plays the mean of these
 * stretches back as output. The init turns the configured lowest frequency into the window length
 * L, on which the buffer sizes depend, so the parameters are read before anything is allocated.
 * Within a frame the order is fixed: search for an edge, add the ring to the sums, write the new
 * frame into the ring, copy out the next piece of the means. The edge count links sums and means,
 * so both are cleared together with it.
 */
#include "core/medsigpro/neuro/nerve_analysis_averaging.h"

#include <cmath>

#include "core/medsigpro/neuro/nerve_analysis_ini.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreNeuroNerveAnalysisAveraging tAvg;

// fMinFrequency is checked by the init (it refuses the module).
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAvg, fMaxFrequency, "fMaxFrequency").byDefault(10.0).unit("Hz"),
    TOVIX_PARAM(tAvg, fMinFrequency, "fMinFrequency").byDefault(8.0).range(0.001, 1000000.0).ownerChecks().unit("Hz"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Nerve averaging settings", kSettings);
const tTovixAlgCoreParam kTrigger[] = {
    TOVIX_PARAM(tAvg, fAmplitude, "fAmplitude").byDefault(1.0),
};
const tTovixAlgCoreParamTable kTriggerTable = TOVIX_PARAM_TABLE("Nerve averaging trigger height", kTrigger);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kTriggerTable};

// The size expressions refer to ps, so the channel counts and iBufferLength must be set before the
// arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAvg, ppfSignalBuffer, TovixAlgCoreAtLeastOne(ps->iNumEngChannels + ps->iNumMngChannels),
                       ps->iBufferLength),
    TOVIX_MODULE_ARRAY(tAvg, ppfAverageBufferEng, TovixAlgCoreAtLeastOne(ps->iNumEngChannels), ps->iBufferLength),
    TOVIX_MODULE_ARRAY(tAvg, ppfAverageBufferMng, TovixAlgCoreAtLeastOne(ps->iNumMngChannels), ps->iBufferLength),
    TOVIX_MODULE_ARRAY(tAvg, ppfOutputBufferEng, TovixAlgCoreAtLeastOne(ps->iNumEngChannels), ps->iBufferLength),
    TOVIX_MODULE_ARRAY(tAvg, ppfOutputBufferMng, TovixAlgCoreAtLeastOne(ps->iNumMngChannels), ps->iBufferLength),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tAvg, "Averag.", "Averaging", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Adds the window before the current frame (ring rows from iWritePos on,
// oldest first) to the sums and recomputes the means.
void addWindow(T_FLOAT** ppfRing, T_FLOAT** ppfSum, T_FLOAT** ppfMean, int iRows, int L, int iStart, T_FLOAT fInvN)
{
    // iStart lies in 0 ... L - 1, so the first part is never empty. With L = 8 and iStart = 2,
    // ring samples 2 ... 7 go to sum entries 0 ... 5 and ring samples 0 ... 1 to entries 6 ... 7.
    const int iFirst = L - iStart;  // samples from iStart to the end of the ring
    for (int r = 0; r < iRows; ++r)
    {
        const T_FLOAT* pfRing = ppfRing[r];
        T_FLOAT* pfSum = ppfSum[r];
        T_FLOAT* pfMean = ppfMean[r];
        for (int k = 0; k < iFirst; ++k)
            pfSum[k] += pfRing[iStart + k];
        for (int k = iFirst; k < L; ++k)
            pfSum[k] += pfRing[k - iFirst];
        // The sum itself stays undivided, so that the next edge can add its window with equal
        // weight and divide by the larger count.
        for (int k = 0; k < L; ++k)
            pfMean[k] = pfSum[k] * fInvN;
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroNerveAnalysisAveragingGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisAveragingSettings()
{
    return &kSettingsTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroNerveAnalysisAveragingTriggerSettings()
{
    return &kTriggerTable;
}

T_INT TovixAlgCoreNeuroNerveWindowFrames(T_FLOAT fMinFrequency, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    // The comparison is negated so that a NaN frequency is refused as well.
    if (!(fMinFrequency > 0.0f) || !std::isfinite(fMinFrequency) || iFrameshift < 1)
        return 0;
    const double dSamples = double(fSampleRate) / double(fMinFrequency);
    // More than 10 s of samples means a frequency below 0.1 Hz, whatever the sample rate: 0.05 Hz
    // would need 20 s and gives 0.
    if (dSamples > 10.0 * double(fSampleRate))
        return 0;
    // Example: 8 Hz at a sample rate of 1000 Hz is 125 samples; with 32 samples per frame that is
    // 3.9 frames, rounded up to 4, so L becomes 128.
    return T_INT(std::ceil(dSamples / iFrameshift));
}

tTovixAlgCoreNeuroNerveAnalysisAveraging* TovixAlgCoreNeuroNerveAnalysisAveragingInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumEngChannels, T_INT iNumMngChannels)
{
    if (iFrameshift < 1 || iNumEngChannels < 0 || iNumMngChannels < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    TovixAlgCoreMessage("Initialization of the Nerve analysis averaging module...", TOVIX_MESSAGE_DEBUG);
    tAvg* ps = TovixAlgCoreModuleCreate<tAvg>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumEngChannels = iNumEngChannels;
    ps->iNumMngChannels = iNumMngChannels;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableSetDefaults(&kTriggerTable, ps, iFrameshift, fSampleRate);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixNerveAnalysisIniFile);
    // One loaded list serves both tables, each with its own prefix. The list is freed right after
    // the reads, so the error exits below need not care for it.
    TovixAlgCoreParamTableRead(&kTriggerTable, ps, kTovixNerveAnalysisTriggenKey, psList, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);

    ps->iNumFrames = TovixAlgCoreNeuroNerveWindowFrames(ps->fMinFrequency, fSampleRate, iFrameshift);
    if (ps->iNumFrames < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Nerve analysis averaging: fMinFrequency = %g Hz gives no averaging window (it must "
                             "be above 0 Hz and at most 10 s long).",
                             double(ps->fMinFrequency));
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // A whole number of frames: the ring and play-out positions move by iFrameshift, so they hit L
    // exactly and no frame is split at the wrap.
    ps->iBufferLength = ps->iNumFrames * iFrameshift;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // Views into the one ring, not memory of their own; the MNG rows follow directly behind the
    // ENG rows.
    ps->ppfSignalBufferEng = ps->ppfSignalBuffer;
    ps->ppfSignalBufferMng = ps->ppfSignalBuffer + iNumEngChannels;
    // Writing the zeros here maps the pages now, not at the first edge.
    TovixPalSet2DFloatToZero(ps->ppfSignalBuffer, iNumEngChannels + iNumMngChannels, ps->iBufferLength);
    // The ring had to be cleared separately above, because the reset leaves it alone.
    TovixAlgCoreNeuroNerveAnalysisAveragingReset(ps);
    return ps;
}

void TovixAlgCoreNeuroNerveAnalysisAveragingProcess(tTovixAlgCoreNeuroNerveAnalysisAveraging* ps, T_FLOAT** ppfIn,
                                                    T_FLOAT** ppfOut, T_FLOAT** ppfTrigger)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int L = ps->iBufferLength;
    const int E = ps->iNumEngChannels;
    const int M = ps->iNumMngChannels;

    // Edge search: the first rising crossing of A/2 in the frame.
    const T_FLOAT fHeight =
        ps->pfTriggerAmplitude != nullptr ? TovixAlgCoreFieldLoad(ps->pfTriggerAmplitude) : ps->fAmplitude;
    // Stays 0 for a height that is zero, negative or not finite, since the search is then skipped.
    ps->bTriggerDetected = 0;
    const T_FLOAT* pfTrigger = ppfTrigger[0];
    if (fHeight > 0.0f && std::isfinite(fHeight))
    {
        const T_FLOAT fThreshold = 0.5f * fHeight;
        T_FLOAT fPrev = ps->fPrevTriggerSample;
        for (int i = 0; i < F; ++i)
        {
            // With A = 1 the threshold is 0.5: after a 0, the samples 0.2, 0.7, 0.9 have their
            // edge at 0.7.
            if (fPrev < fThreshold && pfTrigger[i] >= fThreshold)
            {
                ps->bTriggerDetected = 1;
                break;
            }
            fPrev = pfTrigger[i];
        }
    }
    // Taken from the end of the frame and not from fPrev, because the search may have stopped at
    // an edge or not run at all.
    ps->fPrevTriggerSample = pfTrigger[F - 1];

    // The ring still ends with the previous frame here, so iWritePos points at its oldest sample.
    // Storing the current frame first would overwrite that oldest frame and move the window. An
    // edge within the first L samples after the init adds zeros for the time not yet recorded.
    if (ps->bTriggerDetected)
    {
        // The output page reads the count while frames run: a relaxed store.
        const int iCount = ps->iNumAverages + 1;
        TovixAlgCoreFieldStore(&ps->iNumAverages, iCount);
        // Restarts the play-out, so this same frame already carries the first F samples of the new
        // means.
        ps->iReadPos = 0;
        // The count includes the window about to be added: at the third edge the sums will hold
        // three windows and the factor is 1/3.
        const T_FLOAT fInvN = 1.0f / T_FLOAT(iCount);
        if (E > 0)
            addWindow(ps->ppfSignalBufferEng, ps->ppfAverageBufferEng, ps->ppfOutputBufferEng, E, L, ps->iWritePos,
                      fInvN);
        if (M > 0)
            addWindow(ps->ppfSignalBufferMng, ps->ppfAverageBufferMng, ps->ppfOutputBufferMng, M, L, ps->iWritePos,
                      fInvN);
    }

    // Runs with or without an edge, so that the ring holds the latest L samples for the next one.
    TovixPalCopy2DFloatToRingbuffer(ppfIn, ps->ppfSignalBuffer, E + M, ps->iWritePos, F, L);
    ps->iWritePos += F;
    if (ps->iWritePos >= L)
        ps->iWritePos = 0;

    for (int r = 0; r < E; ++r)
        TovixPalCopy1DFloat(ps->ppfOutputBufferEng[r] + ps->iReadPos, ppfOut[r], F);
    for (int r = 0; r < M; ++r)
        TovixPalCopy1DFloat(ps->ppfOutputBufferMng[r] + ps->iReadPos, ppfOut[E + r], F);
    // Without a new edge the same means repeat every iNumFrames frames.
    ps->iReadPos += F;
    if (ps->iReadPos >= L)
        ps->iReadPos = 0;
}

int TovixAlgCoreNeuroNerveAnalysisAveragingReset(tTovixAlgCoreNeuroNerveAnalysisAveraging* ps)
{
    // Count and sums must go together: old sums divided by a restarted count would give means that
    // are too large. As the ring and the previous trigger sample are kept, the next edge still
    // finds its full history, and a pulse that is high across the reset is not counted again.
    TovixAlgCoreFieldStore(&ps->iNumAverages, 0);
    const int L = ps->iBufferLength;
    if (ps->iNumEngChannels > 0)
    {
        TovixPalSet2DFloatToZero(ps->ppfAverageBufferEng, ps->iNumEngChannels, L);
        TovixPalSet2DFloatToZero(ps->ppfOutputBufferEng, ps->iNumEngChannels, L);
    }
    if (ps->iNumMngChannels > 0)
    {
        TovixPalSet2DFloatToZero(ps->ppfAverageBufferMng, ps->iNumMngChannels, L);
        TovixPalSet2DFloatToZero(ps->ppfOutputBufferMng, ps->iNumMngChannels, L);
    }
    return 0;
}

int TovixAlgCoreNeuroNerveAnalysisAveragingFree(tTovixAlgCoreNeuroNerveAnalysisAveraging* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
