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

// Entry points as CTC pre's, the counts in the other order; the table lists
// the key only CTC post reads ("bSplitterEnabled"; the writer takes the
// values from both of the type's tables).  Rows of the output the chain
// does not fill are zero.
TOVIX_CTC_STAGE_DECLARE_ENTRY_POINTS(tTovixAlgCoreCtcPost, TovixAlgCoreCtcPostGetType, TovixAlgCoreCtcPostGetTable,
                                     TovixAlgCoreCtcPostInit, iNumChannelsIn, iNumChannelsOut,
                                     TovixAlgCoreCtcPostProcess, TovixAlgCoreCtcPostReset, TovixAlgCoreCtcPostFree)

#endif
