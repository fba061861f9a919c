/*
 * Convolves every input with its filters towards every output in the frequency domain, one frame
 * of N samples at a time. Filters are cut into partitions of N taps, and each input's set holds
 * these partition spectra together with a ring of the input's past spectra. A frame is analysed
 * straight into that ring, multiplied with the partitions, summed per output and turned back into
 * time by the synthesis filterbank. Sets are built outside the frame processing and reach it
 * through one swap per input, so the processing works on the pointers it took over at the start of
 * the frame.
 */
#include "core/common/conv_ola.h"

#include "core/common/conv_ols.h"
#include "core/common/conv_rows.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonConvOla tOla;
typedef tTovixAlgCoreCommonConvOlsCpuInput tInput;

const char* const kAnalysisFailed = "Initialization of analysis filterbank failed!";
const char* const kSynthesisFailed = "Initialization of synthesis filterbank failed!";

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tOla, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tOla, fNonSparsePower, "NonSparsePower").db().byDefault(-300.0).unit("dB"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Overlap-add settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// The sizes are read from the engine's own fields, so the counts, F and the bin number must be set
// before these arrays are allocated. The two arrays of pointers own no rows: their entries point
// into the sets or the spare spectra. At least one row is requested even when a count is zero.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_OF_POINTERS(tOla, ppcCurrentSpectrum, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY(tOla, ppcSpareSpectrum, TovixAlgCoreAtLeastOne(ps->iNumInputs), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tOla, ppcOutputBufferFreq, TovixAlgCoreAtLeastOne(ps->iNumOutputs), ps->iNumBins),
    TOVIX_MODULE_ARRAY(tOla, pfImpresZeroPadded, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tOla, psSwap, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tOla, ppsCurrent, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tOla, "Ola", "Overlap-add", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Adapter with the signature that the filter update and the draining of the swaps expect.
void freeInputSet(tOla* ps, tInput* psSet)
{
    TovixAlgCoreCommonConvInputSetFree(ps->psMemManagement, psSet);
}

// Partitions of every path of input i: the transfer function of each block
// of N taps (the taps at the start of F zeros).  Null on failure.
tInput* buildInput(tOla* ps, int iInput)
{
    // The zero-padding row and the builder FFT are single scratch objects of the engine, so two
    // builds must not run at the same time. The frame processing uses neither.
    const tTovixAlgCoreCommonConvMatrixParams* psParams = ps->psParams;
    const int N = ps->iFrameshift;
    const int F = ps->iFftLength;
    const int B = ps->iNumBins;
    const int O = ps->iNumOutputs;
    const int iCap = psParams->iMaxFilterLength;
    int* piBlocks = nullptr;
    if (TovixAlgCoreMemmanAlloc1D(&piBlocks, TovixAlgCoreAtLeastOne(O), static_cast<int>(sizeof(int)), "piBlocks",
                                  ps->psMemManagement) != 0)
        return nullptr;
    for (int j = 0; j < O; ++j)
    {
        // A path without a response counts as zero taps, whatever its stored length says.
        const int iTaps =
            psParams->pppfImpulseResponses[iInput][j] != nullptr ? psParams->ppiImpulseResponseLengths[iInput][j] : 0;
        piBlocks[j] = TovixAlgCoreCommonConvNumBlocks(iTaps > iCap ? iCap : iTaps, N);
    }
    tInput* psSet = TovixAlgCoreCommonConvInputSetAlloc(ps->psMemManagement, O, piBlocks, B);
    // Released before the null test so that both exits give it back; from here on the block counts
    // are read from the set itself.
    TovixAlgCoreMemmanFree1D(&piBlocks, TovixAlgCoreAtLeastOne(O), static_cast<int>(sizeof(int)),
                             ps->psMemManagement);
    if (psSet == nullptr)
        return nullptr;
    for (int j = 0; j < O; ++j)
    {
        const T_FLOAT* pfTaps = psParams->pppfImpulseResponses[iInput][j];
        int iTaps = pfTaps != nullptr ? psParams->ppiImpulseResponseLengths[iInput][j] : 0;
        // Must be the same cap as in the count above, or blocks and taps would no longer match.
        iTaps = iTaps > iCap ? iCap : iTaps;
        for (int k = 0; k < psSet->piNumberBlocks[j]; ++k)
        {
            // The last block may be short: with N = 256 and 600 taps, block 2 gets 600 - 512 = 88
            // taps. A block that starts at or beyond the last tap gives a count of zero or less
            // and is built from no taps at all.
            const int iCount = iTaps - k * N < N ? iTaps - k * N : N;
            tTovixAlgCoreComplex* pcPart = psSet->pppcFilter[j][k];
            TovixAlgCoreCommonConvPartitionSpectrum(ps->psFftBuilder, ps->pfImpresZeroPadded, F,
                                                    iCount > 0 ? pfTaps + k * N : nullptr, iCount > 0 ? iCount : 0,
                                                    pcPart);
            // Decided once per build: the frame processing skips partitions flagged as not useful,
            // and a changed threshold only affects sets built afterwards.
            psSet->ppbNonSparseIndicatorFilter[j][k] =
                TovixAlgCoreCommonConvPartitionUseful(pcPart, B, ps->fNonSparsePower);
        }
    }
    return psSet;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvOlaGetType()
{
    return &kType;
}

tTovixAlgCoreCommonConvOla* TovixAlgCoreCommonConvOlaInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig,
                                                          tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                          const char* pcPrefix, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumInputs, T_INT iNumOutputs)
{
    tOla* ps = TovixAlgCoreCommonConvMatrixCreate<tOla>(
        &kType, psMemParent, psProfilerParent, psParams,
        "Overlap-add: invalid store, frameshift or channel count.", iFrameshift, fSampleRate, iNumInputs, iNumOutputs);
    if (ps == nullptr)
        return nullptr;
    // The product of an N-sample frame and an N-tap block spans 2N - 1 samples; a shorter
    // transform would wrap its end onto its start.
    ps->iFftLength = TovixAlgCoreCommonConvFftLength(iFrameshift);
    // A real transform needs only the non-negative frequencies: F = 512 gives 257 bins.
    ps->iNumBins = ps->iFftLength / 2 + 1;
    ps->bResetPending.store(0);
    TovixAlgCoreFormatString(ps->pcKeyPrefix, sizeof(ps->pcKeyPrefix), "%s%s", pcPrefix != nullptr ? pcPrefix : "",
                             kType.pcKey);
    // Defaults come first, so that a key absent from the configuration still leaves a defined
    // value.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, ps->pcKeyPrefix, psConfig, iFrameshift, fSampleRate);
    ps->psAnalysis = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                              ps->pcKeyPrefix, "", "", 0, ps->iFftLength, iFrameshift,
                                                              fSampleRate, iNumInputs, 0);
    if (ps->psAnalysis == nullptr)
    {
        TovixAlgCoreMessage(kAnalysisFailed, TOVIX_MESSAGE_ERROR);
        TovixAlgCoreCommonConvOlaFree(ps);
        return nullptr;
    }
    ps->psSynthesis = TovixAlgCoreCommonFilterbankSynthesisInit(ps->psMemManagement, ps->psProfiler, psConfig,
                                                                ps->pcKeyPrefix, "", "", 0, ps->iFftLength,
                                                                ps->iFftLength, iFrameshift, fSampleRate, iNumOutputs,
                                                                0);
    if (ps->psSynthesis == nullptr)
    {
        TovixAlgCoreMessage(kSynthesisFailed, TOVIX_MESSAGE_ERROR);
        TovixAlgCoreCommonConvOlaFree(ps);
        return nullptr;
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonConvOlaFree(ps);
        return nullptr;
    }
    // Needs the swap array allocated just before, and covers the same count that the free function
    // drains later.
    TovixAlgCoreCommonConvInstallRows(ps->psSwap, TovixAlgCoreAtLeastOne(iNumInputs));
    ps->psFftBuilder = TovixAlgCorePalFftInit(ps->psMemManagement, ps->iFftLength, TOVIX_PAL_FFT_REAL);
    if (ps->psFftBuilder == nullptr)
    {
        TovixAlgCoreCommonConvOlaFree(ps);
        return nullptr;
    }
    // Comes last because building needs the scratch row, the FFT, the swaps and the threshold read
    // from the settings.
    if (!TovixAlgCoreCommonConvBuildRows(ps->psSwap, iNumInputs, [ps](int i) { return buildInput(ps, i); }))
    {
        TovixAlgCoreCommonConvOlaFree(ps);
        return nullptr;
    }
    return ps;
}

int TovixAlgCoreCommonConvOlaSetFilter(tTovixAlgCoreCommonConvOla* psOla, T_INT iInput, T_INT iOutput)
{
    // One changed path costs a rebuild of all the input's paths, since a set covers every output
    // of its input.
    return TovixAlgCoreCommonConvSetFilter(psOla, iInput, iOutput, freeInputSet, buildInput);
}

void TovixAlgCoreCommonConvOlaTakeOverSets(tTovixAlgCoreCommonConvOla* psOla)
{
    TovixAlgCoreCommonConvTakeOverRows(psOla->psSwap, psOla->ppsCurrent, psOla->iNumInputs, [](int) {});
}

void TovixAlgCoreCommonConvOlaProcess(tTovixAlgCoreCommonConvOla* psOla, T_FLOAT** ppfInput, T_FLOAT** ppfOutput)
{
    tTovixAlgCoreProfiler* psProfiler = psOla->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    const int B = psOla->iNumBins;
    const tTovixAlgCoreCommonConvMatrixParams* psParams = psOla->psParams;
    // Done before the reset, so that the clearing hits the sets this frame will use.
    TovixAlgCoreCommonConvOlaTakeOverSets(psOla);
    // The exchange reads and clears the request in one step; several resets before a frame
    // collapse into one.
    if (psOla->bResetPending.exchange(0, std::memory_order_acq_rel) != 0)
    {
        // The ring position can stay where it is, because all slots are equal once cleared.
        for (int i = 0; i < psOla->iNumInputs; ++i)
            for (int k = 0; psOla->ppsCurrent[i] != nullptr && k < psOla->ppsCurrent[i]->iMaxNumberBlocks; ++k)
                TovixPalSet1DComplexToZero(psOla->ppsCurrent[i]->ppcInputBufferFreq[k], B);
        TovixAlgCoreCommonFilterbankAnalysisReset(psOla->psAnalysis);
        TovixAlgCoreCommonFilterbankSynthesisReset(psOla->psSynthesis);
    }
    // The analysis writes every input's spectrum straight into its history.
    for (int i = 0; i < psOla->iNumInputs; ++i)
    {
        tInput* psSet = psOla->ppsCurrent[i];
        if (psSet == nullptr)
        {
            // The analysis needs a destination for every input; this one is never read for output,
            // as inputs without a set are skipped below.
            psOla->ppcCurrentSpectrum[i] = psOla->ppcSpareSpectrum[i];
            continue;
        }
        int iNewest = psSet->iInputBufferBlockPointerFreq + 1;
        if (iNewest >= psSet->iMaxNumberBlocks)
            iNewest = 0;
        psSet->iInputBufferBlockPointerFreq = iNewest;
        psOla->ppcCurrentSpectrum[i] = psSet->ppcInputBufferFreq[iNewest];
    }
    TovixAlgCoreCommonFilterbankAnalysisProcess(psOla->psAnalysis, ppfInput, psOla->ppcCurrentSpectrum);
    // The gain is stored with the history, so a new input gain affects only frames from now on,
    // while path and output gains act on the whole sum of the current frame.
    for (int i = 0; i < psOla->iNumInputs; ++i)
        TovixPalMult1DComplexWithScalar(psOla->ppcCurrentSpectrum[i],
                                        TovixAlgCoreFieldLoad(&psParams->pfGainFactorInput[i]), B);
    for (int j = 0; j < psOla->iNumOutputs; ++j)
    {
        tTovixAlgCoreComplex* pcOut = psOla->ppcOutputBufferFreq[j];
        // Synthesis runs for every output, so one without contributions must deliver zeros, not
        // the previous frame's sum.
        TovixPalSet1DComplexToZero(pcOut, B);
        bool bContribution = false;
        for (int i = 0; i < psOla->iNumInputs; ++i)
        {
            const tInput* psSet = psOla->ppsCurrent[i];
            if (psSet == nullptr)
                continue;
            // Loaded once per path, so all its partitions use the same gain within a frame.
            const T_FLOAT fPath = TovixAlgCoreFieldLoad(&psParams->ppfGainFactorInternal[i][j]);
            const T_BOOL* pbUseful = psSet->ppbNonSparseIndicatorFilter[j];
            // Partition k belongs to the input of k frames ago, so the walk starts at the newest
            // slot and goes backwards. With 3 slots and the newest at 0, the order is 0, 2, 1.
            int iSlot = psSet->iInputBufferBlockPointerFreq;
            for (int k = 0; k < psSet->piNumberBlocks[j]; ++k)
            {
                if (pbUseful[k])
                {
                    TovixPalMultAccScaled1DComplexWith1DComplex(psSet->ppcInputBufferFreq[iSlot],
                                                                psSet->pppcFilter[j][k], fPath, pcOut, B);
                    bContribution = true;
                }
                // Advances for skipped partitions too, otherwise later ones would meet the wrong
                // frame.
                iSlot = iSlot == 0 ? psSet->iMaxNumberBlocks - 1 : iSlot - 1;
            }
        }
        if (bContribution)
            TovixPalMult1DComplexWithScalar(pcOut, TovixAlgCoreFieldLoad(&psParams->pfGainFactorOutput[j]), B);
    }
    TovixAlgCoreCommonFilterbankSynthesisProcess(psOla->psSynthesis, psOla->ppcOutputBufferFreq, ppfOutput);
}

int TovixAlgCoreCommonConvOlaReset(tTovixAlgCoreCommonConvOla* psOla)
{
    // Only raises a flag; the buffers are cleared by the next processed frame, so this call never
    // touches them while a frame is running.
    if (psOla != nullptr)
        psOla->bResetPending.store(1, std::memory_order_release);
    return 0;
}

int TovixAlgCoreCommonConvOlaFree(tTovixAlgCoreCommonConvOla* psOla)
{
    // Also the failure exit of the init function, so it can meet an engine whose later parts were
    // never made.
    if (psOla == nullptr)
        return 0;
    // The sets go first, since freeing them needs the engine's memory management, which must still
    // exist.
    TovixAlgCoreCommonConvDrainRows(psOla->psSwap, TovixAlgCoreAtLeastOne(psOla->iNumInputs), psOla, freeInputSet);
    TovixAlgCorePalFftFree(psOla->psFftBuilder);
    psOla->psFftBuilder = nullptr;
    int iResult = TovixAlgCoreCommonFilterbankSynthesisFree(psOla->psSynthesis);
    psOla->psSynthesis = nullptr;
    const int iAnalysis = TovixAlgCoreCommonFilterbankAnalysisFree(psOla->psAnalysis);
    psOla->psAnalysis = nullptr;
    // The first error wins, in the order synthesis, analysis, module, but every part is freed
    // regardless.
    iResult = iResult != 0 ? iResult : iAnalysis;
    const int iModule = TovixAlgCoreModuleDestroy(&kType, psOla);
    return iResult != 0 ? iResult : iModule;
}
