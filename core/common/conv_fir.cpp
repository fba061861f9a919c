/*
 * Computes each output row as a sum of dot products between a path's reversed taps and a ring of
 * past input samples. Init fixes the ring size, allocates and builds one tap set per input;
 * SetFilter later builds a replacement for one input. The sets travel through psSwap, and Process
 * picks them up into ppsCurrent before it filters. Once Init is done, the rings and the write
 * position are changed by Process alone.
 */
#include "core/common/conv_fir.h"

#include <cmath>

#include "core/common/conv_rows.h"

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCommonConvFir tFir;
typedef tTovixAlgCoreCommonConvFirInput tInput;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tFir, bActive, "Active").byDefault(1),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Direct-form FIR settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tFir, ppfSignalBuffer, TovixAlgCoreAtLeastOne(ps->iNumInputs), ps->iRingLength),
    TOVIX_MODULE_ARRAY(tFir, psSwap, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tFir, ppsCurrent, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tFir, "Fir", "Overlap-add", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// A path's taps, reversed; a path without taps has no row.
const tTovixAlgCoreModuleArray kInputArrays[] = {
    TOVIX_MODULE_ARRAY(tInput, piFilterLength, TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY_ROWS_MANAGED(tInput, ppfTapsReversed, TovixAlgCoreAtLeastOne(ps->iNumOutputs),
                                    row < ps->iNumOutputs ? ps->piFilterLength[row] : 0),
};
// Allocated in two steps, because the row sizes come from piFilterLength, which buildInput can
// fill only after it has measured the responses.
const tTovixAlgCoreRecordType kInputType = TOVIX_RECORD_TYPE(tInput, "psSet", kInputArrays);

void freeInputSet(tFir* ps, tInput* psSet)
{
    TovixAlgCoreRecordFree(&kInputType, &psSet, ps->psMemManagement);
}

// Copies the taps of all paths of one input. Each response is first cut to the cap and then
// trimmed: with iMaxLength 4, {0.5, 0.25, 0, 0, 9} is cut to four taps, trimmed to two and stored
// as {0.25, 0.5}. Returns null when an allocation fails.
tInput* buildInput(tFir* ps, int iInput)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const tTovixAlgCoreCommonConvMatrixParams* psParams = ps->psParams;
    const int O = ps->iNumOutputs;
    tInput* psSet = TovixAlgCoreRecordCreate<tInput>(&kInputType, psMem, [&](tInput* p) { p->iNumOutputs = O; });
    if (psSet == nullptr)
        return nullptr;
    for (int j = 0; j < O; ++j)
    {
        const T_FLOAT* pfTaps = psParams->pppfImpulseResponses[iInput][j];
        int n = pfTaps != nullptr ? psParams->ppiImpulseResponseLengths[iInput][j] : 0;
        // iMaxLength is the cap the ring was sized for. The store's own cap may have changed
        // since, and a longer path would reach ring places already overwritten by the new frame.
        n = n > ps->iMaxLength ? ps->iMaxLength : n;
        psSet->piFilterLength[j] = TovixAlgCoreCommonConvTrimmedLength(pfTaps, n);
    }
    if (TovixAlgCoreRecordAllocArray(&kInputType, psSet, "ppfTapsReversed", psMem) != 0)
    {
        freeInputSet(ps, psSet);
        return nullptr;
    }
    for (int j = 0; j < O; ++j)
        if (psSet->piFilterLength[j] > 0)
            TovixPalFlip1DFloatToDest(psParams->pppfImpulseResponses[iInput][j], psSet->ppfTapsReversed[j],
                                      psSet->piFilterLength[j]);
    return psSet;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvFirGetType()
{
    return &kType;
}

// Zeros between non-zero taps stay: {1, 0, 2, 0, 0} gives 3. An all-zero response gives 0, and
// Process then skips its path.
T_INT TovixAlgCoreCommonConvTrimmedLength(const T_FLOAT* pfTaps, T_INT iLength)
{
    if (pfTaps == nullptr)
        return 0;
    int n = iLength;
    // NaN compares unequal to 0 and stops the trimming like any other tap.
    while (n > 0 && pfTaps[n - 1] == 0.0f)
        --n;
    return n;
}

// Needs 0 <= p < iRingLength and iLength <= iRingLength, so that the window wraps at most once.
// With a ring of 8, 4 taps and p = 1, iStart is -2: the first two reversed taps meet ring[6] and
// ring[7], the last two ring[0] and ring[1].
T_FLOAT TovixAlgCoreCommonConvRingDot(const T_FLOAT* pfReversed, T_INT iLength, const T_FLOAT* pfRing, T_INT p,
                                      T_INT iRingLength)
{
    const int iStart = p - iLength + 1;
    if (iStart >= 0)
        return TovixPalGetDotProduct1DFloat(pfReversed, pfRing + iStart, iLength);
    const int iWrapped = -iStart;  // samples taken from the ring's end
    return TovixPalGetDotProduct1DFloat(pfReversed, pfRing + iRingLength - iWrapped, iWrapped) +
           TovixPalGetDotProduct1DFloat(pfReversed + iWrapped, pfRing, iLength - iWrapped);
}

tTovixAlgCoreCommonConvFir* TovixAlgCoreCommonConvFirInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig,
                                                          tTovixAlgCoreCommonConvMatrixParams* psParams,
                                                          const char* pcPrefix, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumInputs, T_INT iNumOutputs)
{
    tFir* ps = TovixAlgCoreCommonConvMatrixCreate<tFir>(
        &kType, psMemParent, psProfilerParent, psParams,
        "Direct-form FIR: invalid store, frameshift or channel count.", iFrameshift, fSampleRate, iNumInputs,
        iNumOutputs);
    if (ps == nullptr)
        return nullptr;
    // A cap below one tap would leave a ring without room (and a modulo by 0).
    ps->iMaxLength = psParams->iMaxFilterLength < 1 ? 1 : psParams->iMaxFilterLength;
    // Set before the arrays are allocated, as kArrays reads it. With L = 4 and N = 2 the ring has
    // 6 places: a frame written at 0 and 1 leaves 3, 4 and 5 intact, the three older samples its
    // first output needs.
    ps->iRingLength = ps->iMaxLength + iFrameshift;
    ps->iWritePosition = 0;
    ps->bResetPending.store(0);
    char pcKeyPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcKeyPrefix, sizeof(pcKeyPrefix), "%s%s", pcPrefix != nullptr ? pcPrefix : "",
                             kType.pcKey);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKeyPrefix, psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonConvFirFree(ps);
        return nullptr;
    }
    TovixAlgCoreCommonConvInstallRows(ps->psSwap, TovixAlgCoreAtLeastOne(iNumInputs));
    if (!TovixAlgCoreCommonConvBuildRows(ps->psSwap, iNumInputs, [ps](int i) { return buildInput(ps, i); }))
    {
        TovixAlgCoreCommonConvFirFree(ps);
        return nullptr;
    }
    return ps;
}

// iOutput does not narrow the work: buildInput takes only the input, so the taps of its other
// paths are copied again as well.
int TovixAlgCoreCommonConvFirSetFilter(tTovixAlgCoreCommonConvFir* psFir, T_INT iInput, T_INT iOutput)
{
    return TovixAlgCoreCommonConvSetFilter(psFir, iInput, iOutput, freeInputSet, buildInput);
}

void TovixAlgCoreCommonConvFirProcess(tTovixAlgCoreCommonConvFir* psFir, T_FLOAT** ppfInput, T_FLOAT** ppfOutput)
{
    tTovixAlgCoreProfiler* psProfiler = psFir->psProfiler;
    tTovixAlgCoreProfilerScope sProfile(psProfiler);
    const int N = psFir->iFrameshift;
    const int R = psFir->iRingLength;
    // Done once, before any filtering, so that a whole frame uses the same taps. The callback is
    // empty because the rings hold plain input samples, which stay valid for new taps.
    TovixAlgCoreCommonConvTakeOverRows(psFir->psSwap, psFir->ppsCurrent, psFir->iNumInputs, [](int) {});
    // The exchange reads and clears in one step, so a Reset that arrives later in this frame stays
    // pending for the next one.
    if (psFir->bResetPending.exchange(0, std::memory_order_acq_rel) != 0)
    {
        for (int i = 0; i < psFir->iNumInputs; ++i)
            TovixPalSet1DFloatToZero(psFir->ppfSignalBuffer[i], R);
        psFir->iWritePosition = 0;
    }
    const int p0 = psFir->iWritePosition;
    // The whole frame enters the rings first (the ring holds L + N samples),
    // so output rows may be the input rows.
    for (int i = 0; i < psFir->iNumInputs; ++i)
        TovixPalCopy1DFloatToRingbuffer(ppfInput[i], psFir->ppfSignalBuffer[i], p0, N, R);
    for (int j = 0; j < psFir->iNumOutputs; ++j)
    {
        T_FLOAT* pfOut = ppfOutput[j];
        TovixPalSet1DFloatToZero(pfOut, N);
        for (int i = 0; i < psFir->iNumInputs; ++i)
        {
            const tInput* psSet = psFir->ppsCurrent[i];
            if (psSet == nullptr || psSet->piFilterLength[j] == 0)
                continue;
            const int iLength = psSet->piFilterLength[j];
            const T_FLOAT* pfTaps = psSet->ppfTapsReversed[j];
            const T_FLOAT* pfRing = psFir->ppfSignalBuffer[i];
            // Each path starts again at p0, the place of the frame's first sample. Later samples
            // of the frame are already in the ring, but lie outside the window of at most L
            // samples that ends at p.
            int p = p0;
            for (int n = 0; n < N; ++n)
            {
                pfOut[n] += TovixAlgCoreCommonConvRingDot(pfTaps, iLength, pfRing, p, R);
                p = p + 1 == R ? 0 : p + 1;
            }
        }
    }
    psFir->iWritePosition = (p0 + N) % R;
}

int TovixAlgCoreCommonConvFirReset(tTovixAlgCoreCommonConvFir* psFir)
{
    if (psFir != nullptr)
        psFir->bResetPending.store(1, std::memory_order_release);
    return 0;
}

int TovixAlgCoreCommonConvFirFree(tTovixAlgCoreCommonConvFir* psFir)
{
    if (psFir == nullptr)
        return 0;
    // Sets still in the slots are freed through the module's memory manager, so this comes before
    // the module is destroyed.
    TovixAlgCoreCommonConvDrainRows(psFir->psSwap, TovixAlgCoreAtLeastOne(psFir->iNumInputs), psFir, freeInputSet);
    return TovixAlgCoreModuleDestroy(&kType, psFir);
}
