/*
 * Describes the CTC pre chain to the shared stage code, which runs the stages. The settings, the
 * arrays, the stage list and the combiner's hooks are gathered in kPreOrder, and the macro at the
 * end makes the public entry points from it. Only the combiner needs code of its own here: its
 * forgetting rate is corrected, it is created from the fields of ps, and its input is copied
 * before it runs.
 */
#include "core/ctc/pre.h"

#include <cmath>

#include "core/ctc/stage_builder.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/param_table.h"

namespace
{

typedef tTovixAlgCoreCtcPre tPre;

// The combiner's own values; its children check their timing and bands
// themselves.
const tTovixAlgCoreParam kPreSettings[] = {
    TOVIX_PARAM(tPre, bCombinerEnabled, "bCombinerEnabled").byDefault(1),
    TOVIX_PARAM(tPre, fMemoryEmphasisOldDB, "fMemoryEmphasisOldDB").byDefault(-2.99f).ownerChecks().unit("dB/s"),
    TOVIX_PARAM(tPre, fCCEstRepetitionInSec, "fCCEstRepetitionInSec").byDefault(2).ownerChecks().unit("s"),
    TOVIX_PARAM(tPre, fDelayMaxInMilliSec, "fDelayMaxInMilliSec").byDefault(500).ownerChecks().unit("ms"),
    TOVIX_PARAM(tPre, fMaxDelayCompensationInMilliSec, "fMaxDelayCompensationInMilliSec")
        .byDefault(50)
        .ownerChecks()
        .unit("ms"),
};
// The four numeric values are marked as checked by their owner. Only fMemoryEmphasisOldDB is
// tested in the code below; the other three are handed to the combiner as they stand in ps.
const tTovixAlgCoreParamTable kPreSettingsTable = TOVIX_PARAM_TABLE("CTC pre settings", kPreSettings);
const tTovixAlgCoreParamTable* const kPreTables[] = {&kTovixAlgCoreCtcStagesTable, &kPreSettingsTable};
// Among the sample buffers only the combiner's input copy has a row per arriving channel; those
// between the stages have a row per outgoing channel.
const tTovixAlgCoreModuleArray kPreArrays[] = {
    TOVIX_MODULE_ARRAY_OF_POINTERS(tPre, ppsChunk, TovixAlgCoreAtLeastOne(ps->iNumOfChunk)),
    TOVIX_MODULE_ARRAY(tPre, ppfSubbandChannelsToCombinerDelayEstimator, TovixAlgCoreAtLeastOne(ps->iNumChannelsIn),
                       ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPre, ppfSpeechenhToTrans, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPre, ppfTransToMonostereo, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPre, ppfMonostereoToPosteq, TovixAlgCoreAtLeastOne(ps->iNumChannelsOut), ps->iFrameshift),
};
const tTovixAlgCoreModuleType kPreType =
    TOVIX_MODULE_TYPE(tPre, "CtcPre", "Channel transmission characteristics (pre)", TOVIX_MODULE_PROFILER_ALWAYS,
                      kPreArrays, TOVIX_MODULE_COUNT(kPreArrays), kPreTables, TOVIX_MODULE_COUNT(kPreTables));

// A positive rate would make the correlation average grow without bound.
void checkForgettingRate(tPre* ps)
{
    // A rate of 0 is accepted. NaN would pass the comparison, which is false for it, so isfinite
    // has to catch it; minus infinity is replaced too.
    if (!std::isfinite(ps->fMemoryEmphasisOldDB) || ps->fMemoryEmphasisOldDB > 0.0f)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "ctc_pre.ini: fMemoryEmphasisOldDB = %g is not a forgetting rate (0 or below, dB/s), "
                             "using -2.99.",
                             static_cast<double>(ps->fMemoryEmphasisOldDB));
        ps->fMemoryEmphasisOldDB = -2.99f;
    }
}

tTovixAlgCoreCtcPreCombDelayCorrection* createCombiner(tPre* ps, const tTovixAlgCoreConfig* psConfig)
{
    // The values are taken from ps at this moment, so a corrected forgetting rate reaches the
    // combiner only if checkForgettingRate has run before.
    return TovixAlgCoreCtcPreCombDelayCorrectionInit(
        psConfig, ps->psMemManagement, ps->psProfiler, ps->iFrameshift, ps->fSampleRate, ps->iNumChannelsIn,
        ps->iNumChannelsOut, ps->iNumSubChannelsPerChannel, ps->iFftOrder, ps->fBRefSig, ps->fBSubChannel,
        ps->fMemoryEmphasisOldDB, ps->fCCEstRepetitionInSec, ps->fDelayMaxInMilliSec,
        ps->fMaxDelayCompensationInMilliSec, ps->iNumOfChunk, ps->ppsChunk);
}

// The analysis filterbank filters its input in place: it gets a copy.
void processCombiner(tPre* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut)
{
    TovixPalCopy2DFloat(ppfIn, ps->ppfSubbandChannelsToCombinerDelayEstimator, ps->iNumChannelsIn, ps->iFrameshift);
    TovixAlgCoreCtcPreCombDelayCorrectionProcess(ps->psCombDelayCorrection,
                                                 ps->ppfSubbandChannelsToCombinerDelayEstimator, ppfOut);
}

// The combiner is created after mono/stereo, and runs first.
const tTovixAlgCoreCtcStage kPreStages[] = {TOVIX_CTC_STAGE_TRANSQUAL, TOVIX_CTC_STAGE_MONOSTEREO,
                                         TOVIX_CTC_STAGE_BRIDGE,    TOVIX_CTC_STAGE_EQUALIZER,
                                         TOVIX_CTC_STAGE_DELAY,     TOVIX_CTC_STAGE_GAIN};
// The combiner's input copy is not in this list: processCombiner overwrites it completely before
// each use, so it holds no old samples when it is read.
T_FLOAT** tPre::* const kPreResetBuffers[] = {&tPre::ppfSpeechenhToTrans, &tPre::ppfTransToMonostereo,
                                            &tPre::ppfMonostereoToPosteq};
// The entries are matched by position. The two flags are neighbours of the same type, so swapping
// them would still compile.
const tTovixAlgCoreCtcStageOrder<tPre, tTovixAlgCoreCtcPreCombDelayCorrection> kPreOrder = {
    &kPreType,
    &kPreSettingsTable,
    "ctc_pre.ini",
    "Initialization of the channel transmission characteristics (pre) module...",
    kPreStages,
    TOVIX_MODULE_COUNT(kPreStages),
    true /* bridge first */,
    true /* keep without failed stages */,
    "combiner",
    &tPre::bCombinerEnabled,
    &tPre::psCombDelayCorrection,
    nullptr,
    kPreResetBuffers,
    TOVIX_MODULE_COUNT(kPreResetBuffers),
    checkForgettingRate,
    createCombiner,
    processCombiner,
    TovixAlgCoreCtcPreCombDelayCorrectionReset,
    TovixAlgCoreCtcPreCombDelayCorrectionFree};

}  // namespace

// iNumChannelsOut stands before iNumChannelsIn both here and in the header's declaration macro.
// The two must keep the same order, or the counts would change places between declaration and
// definition.
TOVIX_CTC_STAGE_ENTRY_POINTS(tTovixAlgCoreCtcPre, kPreOrder, TovixAlgCoreCtcPreGetType, TovixAlgCoreCtcPreGetTable,
                             TovixAlgCoreCtcPreInit, iNumChannelsOut, iNumChannelsIn, TovixAlgCoreCtcPreProcess,
                             TovixAlgCoreCtcPreReset, TovixAlgCoreCtcPreFree)
