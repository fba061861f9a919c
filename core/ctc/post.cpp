/*
 * Describes the CTC post chain as data for the shared stage builder: key tables, work buffers,
 * stage order and the hooks of the channel splitter. The entry points generated at the end all
 * work from the one constant kOrder, so a change there affects creation, processing, reset and
 * free together. The splitter is reached through small adapters and takes its input from
 * ppfSplitterIn.
 */
#include "core/ctc/post.h"

#include "core/ctc/stage_builder.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCtcPost tPost;

const tTovixAlgCoreParam kPostSettings[] = {
    TOVIX_PARAM(tPost, bSplitterEnabled, "bSplitterEnabled").byDefault(1),
};
const tTovixAlgCoreParamTable kPostSettingsTable = TOVIX_PARAM_TABLE("CTC post settings", kPostSettings);
const tTovixAlgCoreParamTable* const kPostTables[] = {&kTovixAlgCoreCtcStagesTable, &kPostSettingsTable};
// Rows follow the input count, since the channel count changes only in the splitter. Each first
// dimension is at least one, so a count of 0 still gives an array with a valid first row or entry.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY_OF_POINTERS(tPost, ppsChunk, TovixAlgCoreAtLeastOne(ps->iNumOfChunk)),
    TOVIX_MODULE_ARRAY(tPost, ppfSpeechenhToTrans, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPost, ppfTransToMonostereo, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPost, ppfSplitterIn, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kPostType =
    TOVIX_MODULE_TYPE(tPost, "CtcPost", "Channel transmission characteristics (post)", TOVIX_MODULE_PROFILER_ALWAYS,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), kPostTables, TOVIX_MODULE_COUNT(kPostTables));

// The splitter's init takes the output count before the input count. Both are T_INT, so swapping
// them would compile without a warning. The chunk table is only lent, so it must be filled before
// this call and outlive the splitter.
tTovixAlgCoreCtcPostChannelSplitter* createSplitter(tPost* ps, const tTovixAlgCoreConfig* psConfig)
{
    return TovixAlgCoreCtcPostChannelSplitterInit(psConfig, ps->psMemManagement, ps->psProfiler, ps->iFrameshift,
                                                  ps->fSampleRate, ps->iNumChannelsOut, ps->iNumChannelsIn,
                                                  ps->iFftOrder, ps->iNumSubChannelsPerChannel, ps->fBRefSig,
                                                  ps->fBSubChannel, ps->iNumOfChunk, ps->ppsChunk);
}

void processSplitter(tPost* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    TovixAlgCoreCtcPostChannelSplitterProcess(ps->psChannelSplitter, ppfIn, ppfOut);
}

// The splitter is created first and runs last; a sub-module that fails
// makes the family fail.
const tTovixAlgCoreCtcStage kStages[] = {TOVIX_CTC_STAGE_BRIDGE,    TOVIX_CTC_STAGE_TRANSQUAL,
                                         TOVIX_CTC_STAGE_MONOSTEREO, TOVIX_CTC_STAGE_EQUALIZER,
                                         TOVIX_CTC_STAGE_DELAY,     TOVIX_CTC_STAGE_GAIN};
// Pointers to members let shared code reach these buffers without knowing the family's type.
// ppfSplitterIn is not in this list; kOrder names it separately.
T_FLOAT** tPost::* const kResetBuffers[] = {&tPost::ppfSpeechenhToTrans, &tPost::ppfTransToMonostereo};
// Initialised by position, so entries must follow the field order of the struct. The two
// neighbouring bools could be swapped without a compile error.
const tTovixAlgCoreCtcStageOrder<tPost, tTovixAlgCoreCtcPostChannelSplitter> kOrder = {
    &kPostType, &kPostSettingsTable, "ctc_post.ini",
    "Initialization of the channel transmission characteristics (post) module...", kStages,
    TOVIX_MODULE_COUNT(kStages), false /* bridge last */, false /* fail with a failed stage */, "splitter",
    &tPost::bSplitterEnabled, &tPost::psChannelSplitter, &tPost::ppfSplitterIn, kResetBuffers,
    TOVIX_MODULE_COUNT(kResetBuffers), nullptr, createSplitter, processSplitter,
    TovixAlgCoreCtcPostChannelSplitterReset, TovixAlgCoreCtcPostChannelSplitterFree};

}  // namespace

// Placed outside the unnamed namespace so that the functions declared in the header get external
// linkage; kOrder is still visible here.
TOVIX_CTC_STAGE_ENTRY_POINTS(tTovixAlgCoreCtcPost, kOrder, TovixAlgCoreCtcPostGetType, TovixAlgCoreCtcPostGetTable,
                             TovixAlgCoreCtcPostInit, iNumChannelsIn, iNumChannelsOut, TovixAlgCoreCtcPostProcess,
                             TovixAlgCoreCtcPostReset, TovixAlgCoreCtcPostFree)
