/*
 * Supplies the shared subband stage with the parts particular to combining phone channels with
 * delay correction: an alignment hook, two alternative combinations and a hook that frees four
 * child modules. Init lets the stage template build the common object, turns the bands into bins
 * and then creates the children from those bins. Process hands the frame to the stage, which calls
 * back through kRoad: the alignment hook changes the input spectra, and the combination that runs
 * reads the result. Delays travel from estimation to alignment through pfDelayInMilliseconds,
 * which the estimation writes only when an estimate completes.
 */
#include "core/ctc/pre_comb_delay_correction.h"

#include "core/runtime/module.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCtcPreCombDelayCorrection tParent;

// Both combinations have a key, but setting the chunk key alone changes nothing while the signal
// combination runs, since that one comes first in kCombinations. To get the chunk combiner,
// "bChCombinerEnabled" has to be 0 as well.
const tTovixAlgCoreParam kPreCombDelayCorrectionSettings[] = {
    TOVIX_PARAM(tParent, bChunkBasedCombinerEnabled, "bChunkBasedCombinerEnabled").byDefault(0),
    TOVIX_PARAM(tParent, bChCombinerEnabled, "bChCombinerEnabled").byDefault(1),
    // Its run switch, in the family's "% Actives" block.
    TOVIX_PARAM(tParent, bActive, "bActiveCominer").column(20).byDefault(1),
};
const tTovixAlgCoreParamTable kPreCombDelayCorrectionSettingsTable =
    TOVIX_PARAM_TABLE("Combiner settings", kPreCombDelayCorrectionSettings);
const tTovixAlgCoreParamTable* const kPreCombDelayCorrectionTables[] = {&kPreCombDelayCorrectionSettingsTable};
// The delay array has at least one element, so entry 0, the reference channel's delay, exists even
// with zero input channels.
const tTovixAlgCoreModuleArray kPreCombDelayCorrectionArrays[] = {
    TOVIX_CTC_SUBBAND_SPECTRA(tParent, ppcAnaOut, ppcSynIn),
    TOVIX_MODULE_ARRAY(tParent, pfDelayInMilliseconds, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn)),
};
const tTovixAlgCoreModuleType kPreCombDelayCorrectionType =
    TOVIX_MODULE_TYPE(tParent, "Comb_Delay_Correction", "CombinerDelayCorrection", TOVIX_MODULE_PROFILER_ALWAYS,
                      kPreCombDelayCorrectionArrays, TOVIX_MODULE_COUNT(kPreCombDelayCorrectionArrays),
                      kPreCombDelayCorrectionTables, TOVIX_MODULE_COUNT(kPreCombDelayCorrectionTables));

// Delay estimation and alignment work on the input spectra in place.
void alignInputs(tTovixAlgCoreCtcSubbandStage* psStage, tTovixAlgCoreComplex** ppcIn)
{
    // Estimation has to come first. Alignment overwrites the spectra, so in the other order the
    // estimate would measure what is left after correction instead of the full delay. A delay
    // finished in this frame is already used by the alignment below.
    tParent* ps = static_cast<tParent*>(psStage);
    tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* psEst = ps->psDelayEst;
    if (psEst != nullptr && TovixAlgCoreFieldLoad(&ps->bDelayEstEnabled) && TovixAlgCoreFieldLoad(&psEst->bActive))
        TovixAlgCoreCtcPreCombDelayCorrectionDelayEstProcess(ppcIn, ps->pfDelayInMilliseconds, psEst);
    // Alignment does not need the estimation to be active. With the estimation off it is still
    // handed pfDelayInMilliseconds, which then holds the values last written there.
    tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* psAlign = ps->psSigAlign;
    if (psAlign != nullptr && TovixAlgCoreFieldLoad(&psAlign->bActive) && TovixAlgCoreFieldLoad(&ps->bSigAlignEnabled))
        TovixAlgCoreCtcPreCombDelayCorrectionSigAlignProcess(psAlign, ppcIn, ps->pfDelayInMilliseconds);
}

// True only if the child exists, the parent enables it and the child's own switch is set. The
// switches are loaded on every call, so a change counts from the next query. The process function
// below passes the child on without a null test and relies on this answer.
bool signalCombinationRuns(const tTovixAlgCoreCtcSubbandStage* psStage)
{
    const tParent* ps = static_cast<const tParent*>(psStage);
    tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* psComb = ps->psSignalCombination;
    return psComb != nullptr && TovixAlgCoreFieldLoad(&ps->bChCombinerEnabled) &&
           TovixAlgCoreFieldLoad(&psComb->bActive);
}

void signalCombinationProcess(tTovixAlgCoreCtcSubbandStage* psStage, tTovixAlgCoreComplex** ppcIn,
                              tTovixAlgCoreComplex** ppcOut)
{
    TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationProcess(static_cast<tParent*>(psStage)->psSignalCombination,
                                                                  ppcIn, ppcOut);
}

bool chunkCombinerRuns(const tTovixAlgCoreCtcSubbandStage* psStage)
{
    const tParent* ps = static_cast<const tParent*>(psStage);
    tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* psChunk = ps->psChunkBasedPhoneCombiner;
    // The null test must stay in front, because the last condition reads a field of the child.
    return psChunk != nullptr && TovixAlgCoreFieldLoad(&ps->bChunkBasedCombinerEnabled) &&
           TovixAlgCoreFieldLoad(&psChunk->bActive);
}

void chunkCombinerProcess(tTovixAlgCoreCtcSubbandStage* psStage, tTovixAlgCoreComplex** ppcIn,
                          tTovixAlgCoreComplex** ppcOut)
{
    // The combiner expects the chunk table it was initialised with. Init gives the same ppsChunk
    // to the stage and to the combiner, so the stage's pointer is the right one here.
    tParent* ps = static_cast<tParent*>(psStage);
    TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerProcess(ppcIn, ppcOut, ps->psChunkBasedPhoneCombiner,
                                                                       ps->ppsChunk);
}

// Frees the children one after another and stops at the first failure with that child's code. A
// pointer is cleared only after its child was freed, so a repeated call skips the finished ones:
// if the alignment fails, psDelayEst is already null and the next call starts again at psSigAlign.
int freeChildren(tTovixAlgCoreCtcSubbandStage* psStage)
{
    tParent* ps = static_cast<tParent*>(psStage);
    int iResult = 0;
    if (ps->psDelayEst != nullptr && (iResult = TovixAlgCoreCtcPreCombDelayCorrectionDelayEstFree(ps->psDelayEst)) != 0)
        return iResult;
    ps->psDelayEst = nullptr;
    if (ps->psSigAlign != nullptr && (iResult = TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(ps->psSigAlign)) != 0)
        return iResult;
    ps->psSigAlign = nullptr;
    if (ps->psSignalCombination != nullptr &&
        (iResult = TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationFree(ps->psSignalCombination)) != 0)
        return iResult;
    ps->psSignalCombination = nullptr;
    if (ps->psChunkBasedPhoneCombiner != nullptr &&
        (iResult = TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerFree(ps->psChunkBasedPhoneCombiner)) !=
            0)
        return iResult;
    ps->psChunkBasedPhoneCombiner = nullptr;
    return 0;
}

// With neither combination running the output is silent.
const tTovixAlgCoreCtcSubbandVariant kCombinations[] = {{signalCombinationRuns, signalCombinationProcess},
                                                        {chunkCombinerRuns, chunkCombinerProcess}};
// The one description that create, process and free all hand to the shared stage code. The order
// of kCombinations is the precedence: the chunk combiner gets its turn only when
// signalCombinationRuns is false.
const tTovixAlgCoreCtcSubbandRoad kRoad = {&kPreCombDelayCorrectionType,
                                           &kPreCombDelayCorrectionSettingsTable,
                                           "Combiner with delay correction",
                                           alignInputs,
                                           kCombinations,
                                           TOVIX_MODULE_COUNT(kCombinations),
                                           TOVIX_CTC_SUBBAND_SILENT,
                                           freeChildren};

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreCombDelayCorrectionGetType()
{
    return &kPreCombDelayCorrectionType;
}

// Returns null only if the stage itself cannot be created. A child that fails leaves a null
// pointer, and the hooks above test for that before using it.
tTovixAlgCoreCtcPreCombDelayCorrection* TovixAlgCoreCtcPreCombDelayCorrectionInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannelsIn,
    T_INT iNumChannelsOut, T_INT iNumSubChannelsPerChannel, T_INT iFftOrder, T_FLOAT fBRefSig, T_FLOAT fBSubChannel,
    T_FLOAT fMemoryEmphasisOldDB, T_FLOAT fCCEstRepetitionInSec, T_FLOAT fDelayMaxInMilliSec,
    T_FLOAT fMaxDelayCompensationInMilliSec, T_INT iNumOfChunk, tTovixAlgCoreCtcChunk** ppsChunk)
{
    tParent* ps = TovixAlgCoreCtcSubbandStageCreate<tParent>(
        &kRoad, psConfig, psMemParent, psProfilerParent, iFrameshift, fSampleRate, iNumChannelsIn, iNumChannelsOut,
        iFftOrder, iNumSubChannelsPerChannel, fBRefSig, fBSubChannel, iNumOfChunk, ppsChunk);
    if (ps == nullptr)
        return nullptr;
    ps->fMemoryEmphasisOldDB = fMemoryEmphasisOldDB;
    ps->fCCEstRepetitionInSec = fCCEstRepetitionInSec;
    ps->fDelayMaxInMilliSec = fDelayMaxInMilliSec;
    ps->fMaxDelayCompensationInMilliSec = fMaxDelayCompensationInMilliSec;
    // The settings table has no keys for these four switches, so they start set whatever the
    // configuration says.
    ps->bAnaFbEnabled = ps->bSynFbEnabled = ps->bDelayEstEnabled = ps->bSigAlignEnabled = 1;
    // Must run before the children are created, since three of them or their callers depend on
    // bins instead of Hz. With iBRefSig = 9 and iBSubChannel = 129 the start bin is 129 - 45 + 1 =
    // 85, so the reference band covers bins 85 to 93.
    TovixAlgCoreCtcSubbandBandsInBins(fSampleRate, iFftOrder, fBRefSig, fBSubChannel, &ps->iBRefSig,
                                      &ps->iBSubChannel, &ps->iRefSigStartBin);
    // The children refuse what they cannot use with their own messages and
    // then stay absent.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // This init takes the profiler before the memory manager, while the three below take them the
    // other way round.
    ps->psDelayEst = TovixAlgCoreCtcPreCombDelayCorrectionDelayEstInit(
        psConfig, ps->psProfiler, psMem, iFrameshift, fSampleRate, iFftOrder, iNumChannelsIn, ps->iBRefSig,
        ps->iBSubChannel, fMemoryEmphasisOldDB, fCCEstRepetitionInSec, fDelayMaxInMilliSec, ps->iRefSigStartBin);
    ps->psSigAlign = TovixAlgCoreCtcPreCombDelayCorrectionSigAlignInit(
        psConfig, psMem, ps->psProfiler, iFrameshift, fSampleRate, iFftOrder, iNumChannelsIn, iNumChannelsOut,
        iNumSubChannelsPerChannel, fDelayMaxInMilliSec, fMaxDelayCompensationInMilliSec);
    ps->psSignalCombination = TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationInit(
        psConfig, psMem, ps->psProfiler, iFftOrder, iFrameshift, fSampleRate, iNumChannelsIn, iNumChannelsOut,
        iNumSubChannelsPerChannel, ps->iBRefSig, ps->iBSubChannel, ps->iRefSigStartBin);
    // Takes no band sizes: its bands come from the chunk table.
    ps->psChunkBasedPhoneCombiner = TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerInit(
        psConfig, psMem, ps->psProfiler, iFftOrder, iFrameshift, iNumChannelsIn, iNumChannelsOut, fSampleRate,
        iNumOfChunk, ppsChunk);
    return ps;
}

void TovixAlgCoreCtcPreCombDelayCorrectionProcess(tTovixAlgCoreCtcPreCombDelayCorrection* ps, T_FLOAT** ppfIn,
                                                  T_FLOAT** ppfOut)
{
    // ppcAnaOut and ppcSynIn are the module's own work spectra. The alignment changes ppcAnaOut in
    // place, so after the call it holds aligned spectra, not the plain analysis result.
    TovixAlgCoreCtcSubbandStageProcess(&kRoad, ps, ppfIn, ppfOut, ps->ppcAnaOut, ps->ppcSynIn);
}

// Resets the shared stage first and gives up there if that fails, leaving the children as they
// were.
int TovixAlgCoreCtcPreCombDelayCorrectionReset(tTovixAlgCoreCtcPreCombDelayCorrection* ps)
{
    int iResult = TovixAlgCoreCtcSubbandStageReset(ps);
    if (iResult != 0)
        return iResult;
    // The result is not looked at because the estimation's reset returns 0 on its only path; the
    // alignment's reset can fail and is checked.
    if (ps->psDelayEst != nullptr)
        TovixAlgCoreCtcPreCombDelayCorrectionDelayEstReset(ps->psDelayEst);
    if (ps->psSigAlign != nullptr && (iResult = TovixAlgCoreCtcPreCombDelayCorrectionSigAlignReset(ps->psSigAlign)) != 0)
        return iResult;
    return TovixAlgCoreNoOp(ps->psSignalCombination);
}

// The children are released through the freeChildren hook in kRoad, so a new child has to be added
// there and not here.
int TovixAlgCoreCtcPreCombDelayCorrectionFree(tTovixAlgCoreCtcPreCombDelayCorrection* ps)
{
    return TovixAlgCoreCtcSubbandStageFree(&kRoad, ps);
}
