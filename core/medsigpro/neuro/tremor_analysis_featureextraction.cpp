/*
 * Turns each frame of accelerometer and EMG samples into smoothed power spectra, their dB values
 * and a copy of the lowest bins. Init settles the FFT length first, because the bin counts, the
 * buffers and the filterbanks all follow from it. A frame then enters either through Process,
 * which runs the filterbanks, or through ProcessSpectra, which takes ready power spectra; both end
 * in smoothAndLog. That helper updates running averages held in the module, so a frame sent
 * through both entries would count twice.
 */
#include "core/medsigpro/neuro/tremor_analysis_featureextraction.h"

#include <cmath>

#include "core/medsigpro/medsigpro_child.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/medsigpro/neuro/tremor_analysis_psd.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysisFeatureextraction tFeat;

// iFftOrder has no table default because its default depends on the frameshift; Init sets it
// between the table defaults and the read.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFeat, bActive, "bActive").byDefault(0),
    TOVIX_PARAM(tFeat, iFftOrder, "iFftOrder").flags(TOVIX_PARAM_SHAPE),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Tremor feature extraction", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

#define TREMOR_ROWS(n) TovixAlgCoreAtLeastOne(ps->n)
// The sizes are expressions over ps, so the channel counts, iFftOrder and both bin counts must be
// final before the arrays are allocated.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFeat, ppfInputPsdEmg, TREMOR_ROWS(iNumEmgChannels), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tFeat, ppfSmoothedPsdEmg, TREMOR_ROWS(iNumEmgChannels), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tFeat, ppfSmoothedLogPsdEmg, TREMOR_ROWS(iNumEmgChannels), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tFeat, ppfSmoothedLogShortenedPsdEmg, TREMOR_ROWS(iNumEmgChannels), ps->iNumShortenedBins),
    TOVIX_MODULE_ARRAY(tFeat, ppcInEmg, TREMOR_ROWS(iNumEmgChannels), ps->iFftOrder),
    TOVIX_MODULE_ARRAY(tFeat, ppfInputPsdAcc, TREMOR_ROWS(iNumAccChannels), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tFeat, ppfSmoothedPsdAcc, TREMOR_ROWS(iNumAccChannels), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tFeat, ppfSmoothedLogPsdAcc, TREMOR_ROWS(iNumAccChannels), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tFeat, ppfSmoothedLogShortenedPsdAcc, TREMOR_ROWS(iNumAccChannels), ps->iNumShortenedBins),
    TOVIX_MODULE_ARRAY(tFeat, ppcInAcc, TREMOR_ROWS(iNumAccChannels), ps->iFftOrder),
};
#undef TREMOR_ROWS
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFeat, "Featextr", "Feature extraction", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Smoothing, dB and the kept band of one group of channels.
void smoothAndLog(const tFeat* ps, T_FLOAT* const* ppfPsd, T_FLOAT** ppfSmoothed, T_FLOAT** ppfLog,
                  T_FLOAT** ppfShort, int C)
{
    const int K = ps->iNumBins;
    for (int c = 0; c < C; ++c)
    {
        const T_FLOAT* pfPsd = ppfPsd[c];
        T_FLOAT* pfSmoothed = ppfSmoothed[c];
        // Moves each bin halfway to the new power: a bin at 0 that receives 8 three times goes to
        // 4, 6 and 7. The row carries over to the next call, so the weight of an old frame halves
        // with each new one.
        for (int k = 0; k < K; ++k)
            pfSmoothed[k] += 0.5f * (pfPsd[k] - pfSmoothed[k]);
        // The dB values go to their own row, so the linear average stays intact for the next
        // update; a smoothed power of 100 gives 20 dB.
        TovixPal1DFloatLog10MultToDest(pfSmoothed, ppfLog[c], 10.0f, K);
        // The kept band starts at bin 0 and is thus a prefix of the dB row; the copy relies on
        // iNumShortenedBins never exceeding iNumBins.
        TovixPalCopy1DFloat(ppfLog[c], ppfShort[c], ps->iNumShortenedBins);
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisFeatureextractionGetType()
{
    return &kType;
}

const tTovixAlgCoreParamTable* TovixAlgCoreNeuroTremorAnalysisFeatureextractionSettings()
{
    return &kSettingsTable;
}

tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* TovixAlgCoreNeuroTremorAnalysisFeatureextractionInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumAccChannels, T_INT iNumEmgChannels)
{
    // The negated comparison also refuses a NaN sample rate. A count of 0 is accepted for either
    // group, whose loops then do nothing.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumAccChannels < 0 || iNumAccChannels > kTovixTremorMaxChannels ||
        iNumEmgChannels < 0 || iNumEmgChannels > kTovixTremorMaxChannels)
        return nullptr;
    TovixAlgCoreMessage(kTovixTremorAnalysisInitMessage, TOVIX_MESSAGE_DEBUG);
    tFeat* ps = TovixAlgCoreModuleCreate<tFeat>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumAccChannels = iNumAccChannels;
    ps->iNumEmgChannels = iNumEmgChannels;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    // Stands after the table defaults and before the read, so that a value from the file wins over
    // two frameshifts.
    ps->iFftOrder = 2 * iFrameshift;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixTremorAnalysisIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    ps->iFftOrder = TovixAlgCoreNeuroTremorFftOrder(ps->iFftOrder, iFrameshift, "Feature extraction");
    // Real input of N samples has N / 2 + 1 distinct bins, from DC to half the sample rate: 128
    // points give 65.
    ps->iNumBins = ps->iFftOrder / 2 + 1;
    ps->iNumShortenedBins =
        TovixAlgCoreNeuroTremorShortenedLength(ps->iNumBins, fSampleRate, ps->iFftOrder, "Feature extraction");
    int iResult = TovixAlgCoreModuleAllocArrays(&kType, ps);
    if (iResult == 0)
    {
        iResult = TovixAlgCoreNeuroTremorFilterbanksInit(ps->psMemManagement, ps->psProfiler, psList, ps->iFftOrder,
                                                        iFrameshift, fSampleRate, iNumEmgChannels, iNumAccChannels,
                                                        &ps->psFilterbankEmg, &ps->psFilterbankAcc);
        ps->bFilterbanksActive = 1;
    }
    // The filterbank init above still takes psList, so the list is released only here, on success
    // and on failure alike.
    TovixAlgCoreConfigFree(psList);
    if (iResult != 0)
    {
        TovixAlgCoreNeuroTremorAnalysisFeatureextractionFree(ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreNeuroTremorAnalysisFeatureextractionProcess(tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* ps,
                                                             T_FLOAT** ppfAcc, T_FLOAT** ppfEmg)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    TovixAlgCoreNeuroTremorPowerSpectrum(ps->psFilterbankEmg, ppfEmg, ps->ppcInEmg, ps->ppfInputPsdEmg,
                                         ps->iNumEmgChannels, ps->iNumBins);
    smoothAndLog(ps, ps->ppfInputPsdEmg, ps->ppfSmoothedPsdEmg, ps->ppfSmoothedLogPsdEmg,
                 ps->ppfSmoothedLogShortenedPsdEmg, ps->iNumEmgChannels);
    TovixAlgCoreNeuroTremorPowerSpectrum(ps->psFilterbankAcc, ppfAcc, ps->ppcInAcc, ps->ppfInputPsdAcc,
                                         ps->iNumAccChannels, ps->iNumBins);
    smoothAndLog(ps, ps->ppfInputPsdAcc, ps->ppfSmoothedPsdAcc, ps->ppfSmoothedLogPsdAcc,
                 ps->ppfSmoothedLogShortenedPsdAcc, ps->iNumAccChannels);
}

void TovixAlgCoreNeuroTremorAnalysisFeatureextractionProcessSpectra(
    tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* ps, T_FLOAT* const* ppfPsdAcc, T_FLOAT* const* ppfPsdEmg)
{
    // No filterbank runs here, so ppcIn... and ppfInputPsd... keep what the last Process call
    // wrote. Each given row must hold iNumBins values, as smoothAndLog reads that many.
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    smoothAndLog(ps, ppfPsdEmg, ps->ppfSmoothedPsdEmg, ps->ppfSmoothedLogPsdEmg, ps->ppfSmoothedLogShortenedPsdEmg,
                 ps->iNumEmgChannels);
    smoothAndLog(ps, ppfPsdAcc, ps->ppfSmoothedPsdAcc, ps->ppfSmoothedLogPsdAcc, ps->ppfSmoothedLogShortenedPsdAcc,
                 ps->iNumAccChannels);
}

int TovixAlgCoreNeuroTremorAnalysisFeatureextractionFree(tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* ps)
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreModuleFreeArrays(&kType, ps);
    const int iResult = TovixAlgCoreNeuroTremorFilterbanksFree(&ps->psFilterbankEmg, &ps->psFilterbankAcc);
    return TovixMedsigproFinishFree(&kType, ps, iResult);
}
