#ifndef TOVIX_CORE_CTC_PRE_H
#define TOVIX_CORE_CTC_PRE_H
// Channel transmission characteristics before processing ("CTC pre"): the
// phone channels as they arrive (iNumChannelsIn of them) are combined into
// the core's phone channels (iNumChannelsOut) by the combiner with delay
// correction when the counts differ, then pass transmission quality,
// mono/stereo, a peak equaliser, a per-channel gain and a delay line.  A
// stage that is switched off or inactive is replaced by a copy (or, for the
// in-place stages, skipped).
//
// Configuration: "ctc_pre.ini" (enable keys, the combiner's sizes and
// timing, the chunk table of core/ctc/chunk.h, the combiner's children's
// keys); transmission quality reads "transqual.ini", mono/stereo "ctc.ini".
// The equaliser, gain and delay start as identities.
//
// A stage whose init fails is left out together with the stages that would
// have been created after it; their enable bytes are cleared, so that the
// processing, the tabs and the configuration writer all see them absent.
//
// Threads: the tabs switch the stages' bActive bytes while processing runs;
// process reads each once per frame.
#include "core/ctc/pre_comb_delay_correction.h"
#include "core/ctc/stage_builder.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// iNumChannelsIn: phone channels arriving (the core's iNumPhoneToCtcPre);
// iNumChannelsOut: phone channels for the speech enhancement (iNumPhoneIn),
// the chain's channels.
typedef struct tTovixAlgCoreCtcPre : tTovixAlgCoreCtcStages
{
    T_BOOL bCombinerEnabled;
    T_FLOAT fMemoryEmphasisOldDB;      // dB per second
    T_FLOAT fCCEstRepetitionInSec;
    T_FLOAT fDelayMaxInMilliSec;
    T_FLOAT fMaxDelayCompensationInMilliSec;
    T_FLOAT** ppfSubbandChannelsToCombinerDelayEstimator;  // [in][R] the combiner's copy of the input
    T_FLOAT** ppfMonostereoToPosteq;   // [out][R] kept for the signal layer
    tTovixAlgCoreCtcPreCombDelayCorrection* psCombDelayCorrection;
} tTovixAlgCoreCtcPre;

// The table: keys of "ctc_pre.ini" only CTC pre reads (the type lists the
// shared table first).  Process: ppfIn [iNumChannelsIn][R] (not changed),
// ppfOut [iNumChannelsOut][R], every row written (rows without an input are
// zero).
TOVIX_CTC_STAGE_DECLARE_ENTRY_POINTS(tTovixAlgCoreCtcPre, TovixAlgCoreCtcPreGetType, TovixAlgCoreCtcPreGetTable,
                                     TovixAlgCoreCtcPreInit, iNumChannelsOut, iNumChannelsIn,
                                     TovixAlgCoreCtcPreProcess, TovixAlgCoreCtcPreReset, TovixAlgCoreCtcPreFree)

#endif
