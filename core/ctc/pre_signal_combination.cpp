#include "core/ctc/pre_signal_combination.h"

#include "core/ctc/chunk.h"
#include "core/ctc/subband_stage.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination tComb;

const tTovixAlgCoreParam kPreSignalCombinationSettings[] = {
    TOVIX_PARAM(tComb, bActive, "bSignalCombinationActive").byDefault(1),
};
const tTovixAlgCoreParamTable kPreSignalCombinationSettingsTable =
    TOVIX_PARAM_TABLE("Signal combination settings", kPreSignalCombinationSettings);
const tTovixAlgCoreParamTable* const kPreSignalCombinationTables[] = {&kPreSignalCombinationSettingsTable};
const tTovixAlgCoreModuleArray kPreSignalCombinationArrays[] = {
    TOVIX_MODULE_ARRAY(tComb, pcModulationTerms, TovixAlgCoreAtLeastOne(ps->iNumSubChannelsPerChannel - 1)),
    TOVIX_MODULE_ARRAY(tComb, pcModulators, TovixAlgCoreAtLeastOne(ps->iNumSubChannelsPerChannel - 1)),
};
const tTovixAlgCoreModuleType kPreSignalCombinationType =
    TOVIX_MODULE_TYPE(tComb, "Signal_Combination", "Signal_Combination", TOVIX_MODULE_PROFILER_UNDER_PARENT,
                      kPreSignalCombinationArrays, TOVIX_MODULE_COUNT(kPreSignalCombinationArrays),
                      kPreSignalCombinationTables, TOVIX_MODULE_COUNT(kPreSignalCombinationTables));

const char* preSignalCombinationLayoutProblem(int N, int C, int O, int S, int B, int iRef, int s0)
{
    const long K = N / 2 + 1;
    if (S < 1)
        return "at least one sub-channel per channel is needed";
    if (B < 1)
        return "a sub-channel must span at least one bin";
    if (C > static_cast<long>(S) * O)
        return "more input channels than sub-channels times output channels";
    if (static_cast<long>(S) * B > K)
        return "the sub-channels need bins above N/2";
    if (iRef < 0 || s0 < 1)
        return "the reference band would start below bin 0";
    return "";
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationGetType()
{
    return &kPreSignalCombinationType;
}

tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftOrder, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumChannelsIn, T_INT iNumChannelsOut, T_INT iNumSubChannelsPerChannel, T_INT iBRefSig,
    T_INT iBSubChannel, T_INT iRefSigStartBin)
{
    const char* pcProblem = iFftOrder < 2 || iFrameshift < 1 || iNumChannelsIn < 0 || iNumChannelsOut < 0
                                ? "invalid FFT length, frameshift or channel count"
                                : preSignalCombinationLayoutProblem(iFftOrder, iNumChannelsIn, iNumChannelsOut,
                                                iNumSubChannelsPerChannel, iBSubChannel, iBRefSig, iRefSigStartBin);
    if (pcProblem[0] != '\0')
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Signal combination: %s (%d input and %d output channels, %d sub-channels of %d bins, "
                             "%d bins). The signal combination is left out.",
                             pcProblem, static_cast<int>(iNumChannelsIn), static_cast<int>(iNumChannelsOut),
                             static_cast<int>(iNumSubChannelsPerChannel), static_cast<int>(iBSubChannel),
                             static_cast<int>(iFftOrder / 2 + 1));
        return nullptr;
    }
    tComb* ps = TovixAlgCoreCtcSubbandModuleCreate<tComb>(&kPreSignalCombinationType, psMemParent, psProfilerParent,
                                                          iFrameshift, fSampleRate, iFftOrder, iNumChannelsIn,
                                                          iNumChannelsOut, iNumSubChannelsPerChannel);
    if (ps == nullptr)
        return nullptr;
    ps->iBRefSig = iBRefSig;
    ps->iBSubChannel = iBSubChannel;
    ps->iRefSigStartBin = iRefSigStartBin;
    TovixAlgCoreParamTableSetDefaults(&kPreSignalCombinationSettingsTable, ps);
    TovixAlgCoreParamTableRead(&kPreSignalCombinationSettingsTable, ps, "", psConfig, iFrameshift, fSampleRate);
    if (TovixAlgCoreModuleAllocArrays(&kPreSignalCombinationType, ps) != 0)
    {
        TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationFree(ps);
        return nullptr;
    }
    // Sub-channel n + 1 moves up by (n + 1) B bins: the conjugate of the
    // splitter's turn for the same move down.
    for (int n = 0; n < iNumSubChannelsPerChannel - 1; ++n)
        TovixAlgCoreCtcModulatorInit(-static_cast<long long>(n + 1) * iBSubChannel, iFrameshift, iFftOrder,
                                     &ps->pcModulators[n], &ps->pcModulationTerms[n]);
    return ps;
}

void TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationProcess(
    tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* ps, tTovixAlgCoreComplex** ppcIn,
    tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int S = ps->iNumSubChannelsPerChannel;
    const int B = ps->iBSubChannel;
    const int K = ps->iFftOrder / 2 + 1;
    const int C = ps->iNumChannelsIn;
    TovixAlgCoreCtcModulatorsAdvance(ps->pcModulators, ps->pcModulationTerms, S - 1);
    int o = 0;
    for (; o * S < C && o < ps->iNumChannelsOut; ++o)
    {
        tTovixAlgCoreComplex* pcOut = ppcOut[o];
        TovixPalCopy1DComplex(ppcIn[o * S], pcOut, B);
        int a = B;
        for (int k = 1; k < S && o * S + k < C; ++k)
        {
            tTovixAlgCoreComplex* pcIn = ppcIn[o * S + k];
            TovixPalMult1DComplexWithComplexScalar(pcIn, &ps->pcModulators[k - 1], B);
            TovixPalCopy1DComplex(pcIn, pcOut + a, B);
            a += B;
            // The reference band the sub-channel carried, with a bin on
            // either side, inside the moved copy only.
            int iStart = k * B + ps->iRefSigStartBin - 1;
            int iEnd = iStart + ps->iBRefSig + 2;
            if (iEnd > K)
                iEnd = K;
            if (iStart < iEnd)
                TovixPalSet1DComplexToZero(pcOut + iStart, iEnd - iStart);
        }
        TovixPalSet1DComplexToZero(pcOut + a, K - a);
    }
    // Outputs no group reaches are silent (not the last frame's spectrum).
    for (; o < ps->iNumChannelsOut; ++o)
        TovixPalSet1DComplexToZero(ppcOut[o], K);
}

int TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationFree(
    tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* ps)
{
    return TovixAlgCoreModuleDestroy(&kPreSignalCombinationType, ps);
}
