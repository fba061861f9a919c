#ifndef TOVIX_CORE_COMMON_CONV_ROWS_H
#define TOVIX_CORE_COMMON_CONV_ROWS_H
// Row-wise frame swaps of the convolution engines: every channel (or input)
// of an engine has a set of its own (partitions, history, taps), built off
// the processing thread and taken over at the top of a frame through a frame
// swap of its own, so that a change of one row leaves the others running.
#include "core/common/conv_ols.h"
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"

// Init: every row starts without a set.
template <typename Set>
inline void TovixAlgCoreCommonConvInstallRows(tTovixAlgCoreFrameSwapOf<Set>* psSwap, int iRows)
{
    for (int r = 0; r < iRows; ++r)
        TovixAlgCoreFrameSwapInstall(&psSwap[r], static_cast<Set*>(nullptr));
}

// Processing side, at the top of a frame: the set of every row goes to
// ppsCurrent[row]; for a row that took a new set over, pfTaken(row) runs
// before the old set goes back to the builder.
template <typename Set, typename Taken>
inline void TovixAlgCoreCommonConvTakeOverRows(tTovixAlgCoreFrameSwapOf<Set>* psSwap, Set** ppsCurrent, int iRows,
                                              Taken pfTaken)
{
    for (int r = 0; r < iRows; ++r)
    {
        Set* psPrevious = nullptr;
        ppsCurrent[r] = TovixAlgCoreFrameSwapAcquire(&psSwap[r], &psPrevious);
        if (psPrevious != nullptr)
        {
            pfTaken(r);
            TovixAlgCoreFrameSwapRetire(&psSwap[r], psPrevious);
        }
    }
}

// Builder side: frees the sets of the row that came back, builds a new one
// (pfBuild() -> set, or null on failure) and hands it over.  0, or 1 when
// nothing could be built (the row keeps its set).
template <typename Owner, typename Set, typename Build>
inline int TovixAlgCoreCommonConvRebuildRow(tTovixAlgCoreFrameSwapOf<Set>* psSwap, Owner* psOwner,
                                            void (*pfFree)(Owner*, Set*), Build pfBuild)
{
    pfFree(psOwner, TovixAlgCoreFrameSwapCollect(psSwap));
    Set* psSet = pfBuild();
    if (psSet == nullptr)
        return 1;
    TovixAlgCoreFrameSwapHandOver(psSwap, psSet, psOwner, pfFree);
    return 0;
}

// Init: the first set of every row, pfBuild(row) -> set, or null on
// failure.  False at the first failure (the rows built so far keep their
// sets for the teardown).
template <typename Set, typename Build>
inline bool TovixAlgCoreCommonConvBuildRows(tTovixAlgCoreFrameSwapOf<Set>* psSwap, int iRows, Build pfBuild)
{
    for (int r = 0; r < iRows; ++r)
    {
        Set* psSet = pfBuild(r);
        if (psSet == nullptr)
            return false;
        TovixAlgCoreFrameSwapInstall(&psSwap[r], psSet);
    }
    return true;
}

// Builder side, a new filter of the pair (iInput, iOutput) of a convolution
// with a row per input (psSwap, iNumInputs, iNumOutputs): the input's row
// rebuilt by pfBuild(iInput).  -1 for a pair out of range, else as
// TovixAlgCoreCommonConvRebuildRow.
template <typename Owner, typename Set, typename Build>
inline int TovixAlgCoreCommonConvSetFilter(Owner* psOwner, int iInput, int iOutput, void (*pfFree)(Owner*, Set*),
                                           Build pfBuild)
{
    if (psOwner == nullptr || iInput < 0 || iInput >= psOwner->iNumInputs || iOutput < 0 ||
        iOutput >= psOwner->iNumOutputs)
        return -1;
    return TovixAlgCoreCommonConvRebuildRow(&psOwner->psSwap[iInput], psOwner, pfFree,
                                            [psOwner, iInput, pfBuild] { return pfBuild(psOwner, iInput); });
}

// Teardown (no processing running): every set of every row to pfFree.
template <typename Owner, typename Set>
inline void TovixAlgCoreCommonConvDrainRows(tTovixAlgCoreFrameSwapOf<Set>* psSwap, int iRows, Owner* psOwner,
                                            void (*pfFree)(Owner*, Set*))
{
    for (int r = 0; psSwap != nullptr && r < iRows; ++r)
        TovixAlgCoreFrameSwapDrain(&psSwap[r], psOwner, pfFree);
}

// ------------------------------ the two uniformly partitioned overlap-save
// engines (per channel and matrix) share their set-up and teardown: Engine
// has iFrameshift, iFftLength, iNumBins, bResetPending, psSwap, psFft and
// psFftBuilder; iRows is its channel (input) count.

// A matrix engine of psType with its store and channel counts set, after
// the check every matrix engine makes (pcInvalid is its message when the
// store, frame shift or a count is unusable).  Null on failure.
template <typename Engine>
inline Engine* TovixAlgCoreCommonConvMatrixCreate(const tTovixAlgCoreModuleType* psType,
                                                  tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent,
                                                  tTovixAlgCoreCommonConvMatrixParams* psParams, const char* pcInvalid,
                                                  T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumInputs,
                                                  T_INT iNumOutputs)
{
    if (psParams == nullptr || iFrameshift < 1 || iNumInputs < 0 || iNumOutputs < 0)
    {
        TovixAlgCoreMessage(pcInvalid, TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    Engine* ps = TovixAlgCoreModuleCreate<Engine>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->psParams = psParams;
    ps->iNumInputs = iNumInputs;
    ps->iNumOutputs = iNumOutputs;
    return ps;
}

// The engine of psType with its settings read under pcPrefix + the type's
// key, the transform length of the frame shift, the arrays, every row
// without a set, the processing and builder FFT set-ups.  pfFill(ps) sets
// the store and the counts first; with bBuildSets, pfBuildRow(ps, row) then
// builds and installs the set of every row (0, or non-zero on failure).
// Null on failure (pfFree has released what was made).
template <typename Engine, typename Fill, typename BuildRow>
inline Engine* TovixAlgCoreCommonConvOlsCreate(const tTovixAlgCoreModuleType* psType,
                                               const tTovixAlgCoreParamTable* psSettings,
                                               tTovixAlgCoreMemManagement* psMemParent,
                                               tTovixAlgCoreProfiler* psProfilerParent,
                                               const tTovixAlgCoreConfig* psConfig, const char* pcPrefix,
                                               T_INT iFrameshift, T_FLOAT fSampleRate, int iRows, bool bBuildSets,
                                               int (*pfFree)(Engine*), Fill pfFill, BuildRow pfBuildRow)
{
    Engine* ps = TovixAlgCoreModuleCreate<Engine>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    pfFill(ps);
    ps->iFftLength = TovixAlgCoreCommonConvFftLength(iFrameshift);
    ps->iNumBins = ps->iFftLength / 2 + 1;
    ps->bResetPending.store(0);
    char pcKeyPrefix[TOVIX_TEXT_SIZE];
    TovixAlgCoreFormatString(pcKeyPrefix, sizeof(pcKeyPrefix), "%s%s", pcPrefix != nullptr ? pcPrefix : "",
                             psType->pcKey);
    TovixAlgCoreParamTableRead(psSettings, ps, pcKeyPrefix, psConfig, iFrameshift, fSampleRate);
    bool bOk = TovixAlgCoreModuleAllocArrays(psType, ps) == 0;
    if (bOk)
    {
        TovixAlgCoreCommonConvInstallRows(ps->psSwap, iRows < 1 ? 1 : iRows);
        ps->psFft = TovixAlgCorePalFftInit(ps->psMemManagement, ps->iFftLength, TOVIX_PAL_FFT_REAL);
        ps->psFftBuilder = TovixAlgCorePalFftInit(ps->psMemManagement, ps->iFftLength, TOVIX_PAL_FFT_REAL);
        bOk = ps->psFft != nullptr && ps->psFftBuilder != nullptr;
    }
    for (int r = 0; bOk && bBuildSets && r < iRows; ++r)
        bOk = pfBuildRow(ps, r) == 0;
    if (!bOk)
    {
        pfFree(ps);
        return nullptr;
    }
    return ps;
}

// Histories and time buffers are cleared at the next frame.  0.
template <typename Engine>
inline int TovixAlgCoreCommonConvOlsRequestReset(Engine* ps)
{
    if (ps != nullptr)
        ps->bResetPending.store(1, std::memory_order_release);
    return 0;
}

// No processing may run: every set to pfFree, the FFT set-ups, the module.
// 0 or the first error.
template <typename Engine, typename Set>
inline int TovixAlgCoreCommonConvOlsTearDown(Engine* ps, const tTovixAlgCoreModuleType* psType, int iRows,
                                             void (*pfFree)(Engine*, Set*))
{
    if (ps == nullptr)
        return 0;
    TovixAlgCoreCommonConvDrainRows(ps->psSwap, iRows < 1 ? 1 : iRows, ps, pfFree);
    TovixAlgCorePalFftFree(ps->psFft);
    ps->psFft = nullptr;
    TovixAlgCorePalFftFree(ps->psFftBuilder);
    ps->psFftBuilder = nullptr;
    return TovixAlgCoreModuleDestroy(psType, static_cast<void*>(ps));
}

#endif
