#ifndef TOVIX_CORE_CTC_PRE_SIGNAL_COMBINATION_H
#define TOVIX_CORE_CTC_PRE_SIGNAL_COMBINATION_H
// Signal combination of the CTC pre combiner: input channels in groups of S
// make one output spectrum each.  Sub-channel 0 of a group keeps its bins
// 0 .. B-1; sub-channel k moves its bins 0 .. B-1 up to k B .. k B + B - 1,
// turned per frame by exp(+j 2 pi k B R / N) so that a moved tone stays
// coherent across the overlapping frames (no turn at all when k B R / N is
// whole, as at the defaults), and the reference band that it carried (with
// one bin on either side) is cleared there.  Bins above the last sub-channel
// and output spectra no group reaches are zero.
//
// Init refuses (level 3, null) more inputs than S times the outputs and
// sub-channels that do not fit into the spectra.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination
{
    T_BOOL bActive;                          // key "bSignalCombinationActive", default 1
    tTovixAlgCoreComplex* pcModulators;      // [S-1] phase of sub-channels 1 .. S-1, unit magnitude
    tTovixAlgCoreComplex* pcModulationTerms; // [S-1] per-frame step
    T_INT iFftOrder;                         // N
    T_INT iFrameshift;                       // R
    T_FLOAT fSampleRate;
    T_INT iNumChannelsIn;
    T_INT iNumChannelsOut;
    T_INT iNumSubChannelsPerChannel;         // S
    T_INT iBRefSig;                          // bins
    T_INT iBSubChannel;                      // B, bins
    T_INT iRefSigStartBin;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination;

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationGetType();

tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumChannelsIn, T_INT iNumChannelsOut, T_INT iNumSubChannelsPerChannel, T_INT iBRefSig,
    T_INT iBSubChannel, T_INT iRefSigStartBin);
// ppcIn [in][N/2+1] (the moved bins are turned in place), ppcOut
// [out][N/2+1], every row written.
void TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationProcess(
    tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* ps, tTovixAlgCoreComplex** ppcIn,
    tTovixAlgCoreComplex** ppcOut);
int TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationFree(
    tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* ps);

#endif
