/*
 * Convolves a matrix of paths: each output is the sum over the inputs of input i filtered by the
 * response of path i, j. An input owns one set, which holds the partitions of all its paths and a
 * single history of input spectra they share. The builder side counts the partitions, allocates
 * the set, fills in the spectra and flags those with enough energy, and the set then reaches the
 * processing side through psSwap. Process takes over new sets, serves a pending reset and runs
 * ProcessSets, which handles all inputs before the first output. Allocation, release and the
 * energy test of a set need no engine, only their arguments.
 */
#include "core/common/conv_ols_cpu.h"

#include "core/common/conv_ols.h"
#include "core/common/conv_rows.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

// Partition counts of up to this many outputs are kept on the stack while a
// set is built.
enum { TOVIX_CONV_MAX_OUTPUTS_ON_STACK = 64 };

typedef tTovixAlgCoreCommonConvOlsCpu tOls;
typedef tTovixAlgCoreCommonConvOlsCpuInput tInput;

// A changed fNonSparsePower has no effect on sets that already exist: the flags derived from it
// are computed in BuildInput and stored in the set, so an input follows only when it is rebuilt.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tOls, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tOls, fNonSparsePower, "NonSparsePower").db().byDefault(-300.0).unit("dB").written("Non Sparse Power"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Overlap-save matrix settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// Time buffers exist per input because each carries samples from frame to frame. The output
// spectrum and output time buffer carry nothing over and are reused for one output after another.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tOls, ppfInputBufferTime, TovixAlgCoreAtLeastOne(ps->iNumInputs), ps->iFftLength),
    TOVIX_MODULE_ARRAY(tOls, pcOutputBufferFreq, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tOls, pfOutputBufferTime, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tOls, pfFftInBuffer, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tOls, psSwap, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tOls, ppsCurrent, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tOls, "OlsCpu", "Overlap-save CPU", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Partitions of each path (rows of their own length, outputs beyond the
// count get none) and the history of the longest path.
const tTovixAlgCoreModuleArray kInputArrays[] = {
    TOVIX_MODULE_ARRAY(tInput, piNumberBlocks, TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY_MATRIX_ROWS_MANAGED(tInput, pppcFilter, TovixAlgCoreAtLeastOne(ps->iNumOutputs),
                                           row < ps->iNumOutputs ? ps->piNumberBlocks[row] : 0, ps->iNumBins),
    TOVIX_MODULE_ARRAY_ROWS_MANAGED(tInput, ppbNonSparseIndicatorFilter, TovixAlgCoreAtLeastOne(ps->iNumOutputs),
                                    row < ps->iNumOutputs ? ps->piNumberBlocks[row] : 0),
    TOVIX_MODULE_ARRAY_MANAGED(tInput, ppcInputBufferFreq, ps->iMaxNumberBlocks, ps->iNumBins),
};
// Only piNumberBlocks can be sized when the record is created. The managed arrays take their sizes
// from the block counts, so TovixAlgCoreCommonConvInputSetAlloc allocates them by name once those
// are filled in.
const tTovixAlgCoreRecordType kInputType = TOVIX_RECORD_TYPE(tInput, "psSet", kInputArrays);

void freeInputSet(tOls* ps, tInput* psSet)
{
    TovixAlgCoreCommonConvOlsCpuFreeInput(ps, psSet);
}

// Common body of Init and InitHead. Zero inputs or outputs are accepted and only negative counts
// are refused, which is why the per-input arrays have at-least-one sizes.
tOls* create(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
             const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreCommonConvMatrixParams* psParams,
             const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumInputs, T_INT iNumOutputs,
             bool bBuildSets)
{
    if (psParams == nullptr || iFrameshift < 1 || iNumInputs < 0 || iNumOutputs < 0)
    {
        TovixAlgCoreMessage("Overlap-save matrix: invalid store, frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    return TovixAlgCoreCommonConvOlsCreate<tOls>(
        &kType, &kSettingsTable, psMemParent, psProfilerParent, psConfig, pcPrefix, iFrameshift, fSampleRate,
        iNumInputs, bBuildSets, TovixAlgCoreCommonConvOlsCpuFree,
        [&](tOls* ps) {
            ps->psParams = psParams;
            ps->iNumInputs = iNumInputs;
            ps->iNumOutputs = iNumOutputs;
            // BuildInput compares partition energies with fNonSparsePower, so the field needs a
            // value before the build callback runs.
            TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
        },
        [](tOls* ps, int i) {
            // There is no test for a missing response here: a path without taps gets silent
            // partitions, so every input has a set after a successful build.
            tInput* psSet = TovixAlgCoreCommonConvOlsCpuBuildInput(ps, i, ps->psParams->iMaxFilterLength);
            if (psSet == nullptr)
                return 1;
            TovixAlgCoreFrameSwapInstall(&ps->psSwap[i], psSet);
            return 0;
        });
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvOlsCpuGetType()
{
    return &kType;
}

tTovixAlgCoreCommonConvOlsCpu* TovixAlgCoreCommonConvOlsCpuInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psConfig,
                                                                tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                                const char* pcPrefix, T_INT iFrameshift,
                                                                T_FLOAT fSampleRate, T_INT iNumInputs,
                                                                T_INT iNumOutputs)
{
    return create(psMemParent, psProfilerParent, psConfig, psParams, pcPrefix, iFrameshift, fSampleRate, iNumInputs,
                  iNumOutputs, true);
}

tTovixAlgCoreCommonConvOlsCpu* TovixAlgCoreCommonConvOlsCpuInitHead(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                                    const char* pcPrefix, T_INT iFrameshift,
                                                                    T_FLOAT fSampleRate, T_INT iNumInputs,
                                                                    T_INT iNumOutputs)
{
    return create(psMemParent, psProfilerParent, psConfig, psParams, pcPrefix, iFrameshift, fSampleRate, iNumInputs,
                  iNumOutputs, false);
}

// Works in two steps: the record with its count array first, then the arrays whose sizes follow
// from the counts. piBlocks is only read during the call, so the caller may release it right
// after.
tTovixAlgCoreCommonConvOlsCpuInput* TovixAlgCoreCommonConvInputSetAlloc(tTovixAlgCoreMemManagement* psMem,
                                                                        T_INT iNumOutputs, const T_INT* piBlocks,
                                                                        T_INT iNumBins)
{
    const int O = iNumOutputs < 0 ? 0 : iNumOutputs;
    tInput* psSet = TovixAlgCoreRecordCreate<tInput>(&kInputType, psMem, [&](tInput* p) {
        p->iNumOutputs = O;
        p->iNumBins = iNumBins;
    });
    if (psSet == nullptr)
        return nullptr;
    // Starting at 1 gives the history a slot even when there are no outputs; the input stage
    // writes a spectrum every frame without looking at the outputs.
    int iMax = 1;
    for (int j = 0; j < O; ++j)
    {
        // Counts of 2, 5 and 0 become 2, 5 and 1, and the history gets 5 slots.
        psSet->piNumberBlocks[j] = piBlocks[j] < 1 ? 1 : piBlocks[j];
        iMax = psSet->piNumberBlocks[j] > iMax ? psSet->piNumberBlocks[j] : iMax;
    }
    psSet->iMaxNumberBlocks = iMax;
    // iMaxNumberBlocks and the counts must be final at this point, as they determine the sizes. If
    // one of the three allocations fails, the whole set is given back and the caller sees only
    // null.
    if (TovixAlgCoreRecordAllocArray(&kInputType, psSet, "pppcFilter", psMem) != 0 ||
        TovixAlgCoreRecordAllocArray(&kInputType, psSet, "ppbNonSparseIndicatorFilter", psMem) != 0 ||
        TovixAlgCoreRecordAllocArray(&kInputType, psSet, "ppcInputBufferFreq", psMem) != 0)
    {
        TovixAlgCoreCommonConvInputSetFree(psMem, psSet);
        return nullptr;
    }
    return psSet;
}

void TovixAlgCoreCommonConvInputSetFree(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreCommonConvOlsCpuInput* psSet)
{
    TovixAlgCoreRecordFree(&kInputType, &psSet, psMem);
}

// The energy is the plain sum of squared magnitudes over the bins, not an average, so the same
// threshold is relatively lower for a longer transform. An all-zero partition has energy 0 and is
// dropped by any threshold above 0.
T_BOOL TovixAlgCoreCommonConvPartitionUseful(const tTovixAlgCoreComplex* pcPartition, T_INT iNumBins,
                                             T_FLOAT fThreshold)
{
    // Summed in double because squares of tiny values leave the single-precision range: 1e-25
    // squared is 1e-50, which a 32-bit float would turn into 0.
    double dEnergy = 0.0;
    for (int b = 0; b < iNumBins; ++b)
        dEnergy += static_cast<double>(pcPartition[b].re) * pcPartition[b].re +
                   static_cast<double>(pcPartition[b].im) * pcPartition[b].im;
    return dEnergy >= fThreshold ? 1 : 0;
}

// Goes over the outputs twice, first to count the partitions so that the set can be allocated,
// then to fill it. Null means a bad input or a failed allocation.
tTovixAlgCoreCommonConvOlsCpuInput* TovixAlgCoreCommonConvOlsCpuBuildInput(tTovixAlgCoreCommonConvOlsCpu* psOls,
                                                                           T_INT iInput, T_INT iCap)
{
    const tTovixAlgCoreCommonConvMatrixParams* psParams = psOls->psParams;
    if (iInput < 0 || iInput >= psOls->iNumInputs)
        return nullptr;
    const int N = psOls->iFrameshift;
    const int B = psOls->iNumBins;
    const int O = psOls->iNumOutputs;
    int piBlocks[TOVIX_CONV_MAX_OUTPUTS_ON_STACK] = {0};
    int* piUse = piBlocks;
    int* piHeap = nullptr;
    // 64 outputs still fit the stack array; from 65 on the counts go into a temporary heap block.
    if (O > TOVIX_CONV_MAX_OUTPUTS_ON_STACK)
    {
        if (TovixAlgCoreMemmanAlloc1D(&piHeap, O, static_cast<int>(sizeof(int)), "piBlocks",
                                      psOls->psMemManagement) != 0)
            return nullptr;
        piUse = piHeap;
    }
    for (int j = 0; j < O; ++j)
    {
        int iTaps = psParams->ppiImpulseResponseLengths[iInput][j];
        // Without taps the stored length is ignored, so it cannot reserve partitions that nothing
        // would fill.
        if (psParams->pppfImpulseResponses[iInput][j] == nullptr)
            iTaps = 0;
        piUse[j] = TovixAlgCoreCommonConvNumBlocks(iTaps > iCap ? (iCap < 0 ? 0 : iCap) : iTaps, N);
    }
    tInput* psSet = TovixAlgCoreCommonConvInputSetAlloc(psOls->psMemManagement, O, piUse, B);
    // Released before psSet is tested, so the counts are also given back when the set could not be
    // allocated.
    if (piHeap != nullptr)
        TovixAlgCoreMemmanFree1D(&piHeap, O, static_cast<int>(sizeof(int)), psOls->psMemManagement);
    if (psSet == nullptr)
        return nullptr;
    for (int j = 0; j < O; ++j)
    {
        int iTaps = psParams->ppiImpulseResponseLengths[iInput][j];
        const T_FLOAT* pfTaps = psParams->pppfImpulseResponses[iInput][j];
        if (pfTaps == nullptr)
            iTaps = 0;
        // This clamp has to agree with the one in the counting pass. The call below fills exactly
        // piNumberBlocks[j] partitions, so taps beyond that count would be left out.
        if (iTaps > iCap)
            iTaps = iCap < 0 ? 0 : iCap;
        TovixAlgCoreCommonConvPartitionSpectra(psOls->psFftBuilder, psOls->pfFftInBuffer, psOls->iFftLength, pfTaps,
                                               iTaps, N, psSet->piNumberBlocks[j], psSet->pppcFilter[j]);
        // 300 taps with N = 64 make 5 partitions. If the first 128 taps are zero and the threshold
        // is positive, partitions 0 and 1 are flagged 0 and cost no multiplication later.
        for (int k = 0; k < psSet->piNumberBlocks[j]; ++k)
            psSet->ppbNonSparseIndicatorFilter[j][k] =
                TovixAlgCoreCommonConvPartitionUseful(psSet->pppcFilter[j][k], B, psOls->fNonSparsePower);
    }
    return psSet;
}

void TovixAlgCoreCommonConvOlsCpuFreeInput(tTovixAlgCoreCommonConvOlsCpu* psOls,
                                           tTovixAlgCoreCommonConvOlsCpuInput* psSet)
{
    TovixAlgCoreCommonConvInputSetFree(psOls->psMemManagement, psSet);
}

// iOutput is only checked, because the set covers all paths of the input. After changing several
// responses of one input in the store, a single call picks them all up.
int TovixAlgCoreCommonConvOlsCpuSetFilter(tTovixAlgCoreCommonConvOlsCpu* psOls, T_INT iInput, T_INT iOutput)
{
    if (psOls == nullptr || iInput < 0 || iInput >= psOls->iNumInputs || iOutput < 0 ||
        iOutput >= psOls->iNumOutputs)
        return -1;
    return TovixAlgCoreCommonConvRebuildRow(&psOls->psSwap[iInput], psOls, freeInputSet, [psOls, iInput] {
        return TovixAlgCoreCommonConvOlsCpuBuildInput(psOls, iInput, psOls->psParams->iMaxFilterLength);
    });
}

void TovixAlgCoreCommonConvOlsCpuClear(tTovixAlgCoreCommonConvOlsCpu* psOls,
                                       tTovixAlgCoreCommonConvOlsCpuInput* const* ppsSets)
{
    // The whole ring of iMaxNumberBlocks slots is cleared, as all paths of the input read from it.
    // With ppsSets null only the time buffers are cleared.
    for (int i = 0; i < psOls->iNumInputs; ++i)
    {
        TovixPalSet1DFloatToZero(psOls->ppfInputBufferTime[i], psOls->iFftLength);
        tInput* psSet = ppsSets != nullptr ? ppsSets[i] : nullptr;
        for (int k = 0; psSet != nullptr && k < psSet->iMaxNumberBlocks; ++k)
            TovixPalSet1DComplexToZero(psSet->ppcInputBufferFreq[k], psOls->iNumBins);
    }
}

// The transforms grow with inputs plus outputs, not with paths: 4 inputs with sets and 8 outputs
// take 4 forward and 8 inverse transforms for 32 paths.
void TovixAlgCoreCommonConvOlsCpuProcessSets(tTovixAlgCoreCommonConvOlsCpu* psOls,
                                             tTovixAlgCoreCommonConvOlsCpuInput* const* ppsSets, T_FLOAT** ppfInput,
                                             T_FLOAT** ppfOutput)
{
    tTovixAlgCoreProfilerScope sProfile(psOls->psProfiler);
    const int N = psOls->iFrameshift;
    const int F = psOls->iFftLength;
    const int B = psOls->iNumBins;
    const tTovixAlgCoreCommonConvMatrixParams* psParams = psOls->psParams;
    // Input stage: every input's newest spectrum (all of it before any
    // output is written, so input and output rows may be the same).
    for (int i = 0; i < psOls->iNumInputs; ++i)
    {
        T_FLOAT* pfTime = psOls->ppfInputBufferTime[i];
        TovixPalMove1DFloat(pfTime + N, pfTime, F - N);
        // The gain is multiplied into the caller's row itself, so the row holds gained samples
        // after this step. Spectra already in the history keep the gain of their own frame.
        TovixPalMult1DFloatWithScalar(ppfInput[i], TovixAlgCoreFieldLoad(&psParams->pfGainFactorInput[i]), N);
        TovixPalCopy1DFloat(ppfInput[i], pfTime + F - N, N);
        tInput* psSet = ppsSets[i];
        if (psSet == nullptr)
            continue;
        // Advanced once per frame and before any output reads it, so all paths of this input start
        // from the same newest slot.
        int iNewest = psSet->iInputBufferBlockPointerFreq + 1;
        if (iNewest >= psSet->iMaxNumberBlocks)
            iNewest = 0;
        psSet->iInputBufferBlockPointerFreq = iNewest;
        TovixAlgCorePalFftForwardReal(psOls->psFft, pfTime, psSet->ppcInputBufferFreq[iNewest]);
    }
    // Output stage: the sum over inputs of every useful partition.
    tTovixAlgCoreComplex* pcOut = psOls->pcOutputBufferFreq;
    for (int j = 0; j < psOls->iNumOutputs; ++j)
    {
        TovixPalSet1DComplexToZero(pcOut, B);
        for (int i = 0; i < psOls->iNumInputs; ++i)
        {
            const tInput* psSet = ppsSets[i];
            if (psSet == nullptr)
                continue;
            // Path and output gains are applied to the sum over the history, so unlike the input
            // gain a change also affects the tail of earlier input at once.
            const T_FLOAT fPath = TovixAlgCoreFieldLoad(&psParams->ppfGainFactorInternal[i][j]);
            const int P = psSet->piNumberBlocks[j];
            // The ring has the length of the longest path, not of this one. With 5 slots, P = 2
            // and the newest spectrum in slot 0, the slots read are 0 and 4; wrapping at P would
            // read slot 1, which is four frames old.
            const int iSlots = psSet->iMaxNumberBlocks;
            const T_BOOL* pbUseful = psSet->ppbNonSparseIndicatorFilter[j];
            tTovixAlgCoreComplex* const* ppcFilter = psSet->pppcFilter[j];
            int iSlot = psSet->iInputBufferBlockPointerFreq;
            for (int k = 0; k < P; ++k)
            {
                if (pbUseful[k])
                    TovixPalMultAccScaled1DComplexWith1DComplex(psSet->ppcInputBufferFreq[iSlot], ppcFilter[k],
                                                                fPath, pcOut, B);
                // The step back is also taken for a skipped partition; otherwise the later ones
                // would meet spectra of the wrong age.
                iSlot = iSlot == 0 ? iSlots - 1 : iSlot - 1;
            }
        }
        TovixAlgCorePalFftInverseReal(psOls->psFft, pcOut, psOls->pfOutputBufferTime);
        TovixPalCopy1DFloat(psOls->pfOutputBufferTime + F - N, ppfOutput[j], N);
        TovixPalMult1DFloatWithScalar(ppfOutput[j], TovixAlgCoreFieldLoad(&psParams->pfGainFactorOutput[j]), N);
    }
}

void TovixAlgCoreCommonConvOlsCpuTakeOverSets(tTovixAlgCoreCommonConvOlsCpu* psOls)
{
    // Every path of an input with new partitions starts from silence.
    TovixAlgCoreCommonConvTakeOverRows(psOls->psSwap, psOls->ppsCurrent, psOls->iNumInputs, [psOls](int i) {
        TovixPalSet1DFloatToZero(psOls->ppfInputBufferTime[i], psOls->iFftLength);
    });
}

void TovixAlgCoreCommonConvOlsCpuProcess(tTovixAlgCoreCommonConvOlsCpu* psOls, T_FLOAT** ppfInput,
                                         T_FLOAT** ppfOutput)
{
    // ppsCurrent is updated here and read by both the clear and ProcessSets, so this call has to
    // come first. Several resets requested between two frames lead to a single clear.
    TovixAlgCoreCommonConvOlsCpuTakeOverSets(psOls);
    if (psOls->bResetPending.exchange(0, std::memory_order_acq_rel) != 0)
        TovixAlgCoreCommonConvOlsCpuClear(psOls, psOls->ppsCurrent);
    TovixAlgCoreCommonConvOlsCpuProcessSets(psOls, psOls->ppsCurrent, ppfInput, ppfOutput);
}

int TovixAlgCoreCommonConvOlsCpuReset(tTovixAlgCoreCommonConvOlsCpu* psOls)
{
    return TovixAlgCoreCommonConvOlsRequestReset(psOls);
}

int TovixAlgCoreCommonConvOlsCpuFree(tTovixAlgCoreCommonConvOlsCpu* psOls)
{
    return TovixAlgCoreCommonConvOlsTearDown(psOls, &kType, psOls != nullptr ? psOls->iNumInputs : 0, freeInputSet);
}
