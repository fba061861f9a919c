#ifndef TOVIX_CORE_CTC_POST_H
#define TOVIX_CORE_CTC_POST_H
// Channel transmission characteristics after processing ("CTC post"): the
// phone signal leaving the speech enhancement passes transmission quality,
// mono/stereo, a peak equaliser, a per-channel gain and a delay line, and at
// the end the channel splitter splits it into phone sub-channels when the
// core asks for a different number of phone output channels.
//
// Configuration: "ctc_post.ini" (the enable keys, the splitter's layout and
// the chunk table, core/ctc/chunk.h); the transmission quality reads
// "transqual.ini", the mono/stereo stage "ctc.ini".  The equaliser, gain and
// delay start as identities; the tabs change them at run time.
//
// Threads: the tabs switch the stages' bActive bytes while processing runs;
// process reads each once per frame.  The chunk table and the enable bytes
// are fixed after init.
#include "core/ctc/post_channel_splitter.h"
#include "core/ctc/stage_builder.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// iNumChannelsIn: phone channels from the speech enhancement, the chain's
// channels; iNumChannelsOut: phone output channels.
typedef struct tTovixAlgCoreCtcPost : tTovixAlgCoreCtcStages
{
    T_BOOL bSplitterEnabled;
    T_FLOAT** ppfSplitterIn;           // [in][R] equaliser, gain, delay in place
    tTovixAlgCoreCtcPostChannelSplitter* psChannelSplitter;
} tTovixAlgCoreCtcPost;

// Keys of "ctc_post.ini" only CTC post reads (the type lists the shared
// table first; the writer takes the values from both).
const tTovixAlgCoreModuleType* TovixAlgCoreCtcPostGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreCtcPostGetTable();

tTovixAlgCoreCtcPost* TovixAlgCoreCtcPostInit(tTovixAlgCoreMemManagement* psMemParent,
                                              tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                              T_FLOAT fSampleRate, T_INT iNumChannelsIn, T_INT iNumChannelsOut);
// ppfIn [iNumChannelsIn][R] (not changed), ppfOut [iNumChannelsOut][R]:
// every row written (rows the chain does not fill are zero).
void TovixAlgCoreCtcPostProcess(tTovixAlgCoreCtcPost* ps, T_FLOAT** ppfIn, T_FLOAT** ppfOut);
int TovixAlgCoreCtcPostReset(tTovixAlgCoreCtcPost* ps);
int TovixAlgCoreCtcPostFree(tTovixAlgCoreCtcPost* ps);

#endif
