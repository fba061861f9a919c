#ifndef TOVIX_CORE_COMMON_CONV_ROWS_H
#define TOVIX_CORE_COMMON_CONV_ROWS_H
// Row-wise frame swaps of the convolution engines: every channel (or input)
// of an engine has a set of its own (partitions, history, taps), built off
// the processing thread and taken over at the top of a frame through a frame
// swap of its own, so that a change of one row leaves the others running.
#include "core/runtime/frame_swap.h"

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

#endif
