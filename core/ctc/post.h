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
#include "core/common/delay.h"
#include "core/common/equalizer_peak.h"
#include "core/common/gain.h"
#include "core/ctc/chunk.h"
#include "core/ctc/monostereo.h"
#include "core/ctc/post_channel_splitter.h"
#include "core/ctc/stage_builder.h"
#include "core/ctc/transqual.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCtcPost
{
    T_BOOL bActive;  // key "CtcActive", default 1
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bTransqualEnabled;
    T_BOOL bMonostereoEnabled;
    T_BOOL bEqualizerEnabled;
    T_BOOL bDelayEnabled;
    T_BOOL bGainEnabled;
    T_BOOL bSplitterEnabled;
    T_FLOAT fSampleRate;               // Hz
    T_INT iFrameshift;                 // R
    T_INT iNumChannelsIn;              // phone channels from the speech enhancement
    T_INT iMaxDelayInSamples;          // delay line capacity: half a second
    T_INT iNumPeakFilters;             // per channel of the equaliser: 5
    T_INT iNumChannelsOut;             // phone output channels
    T_INT iNumSubChannelsPerChannel;   // 1 .. TOVIX_CTC_MAX_SUB_CHANNELS
    T_FLOAT fBRefSig;                  // Hz
    T_FLOAT fBSubChannel;              // Hz
    T_INT iFftOrder;                   // FFT length N of the splitter and the chunk bins
    T_INT iNumOfChunk;                 // 0 .. TOVIX_CTC_MAX_CHUNKS
    tTovixAlgCoreCtcChunk** ppsChunk;  // [iNumOfChunk] owned records
    T_FLOAT** ppfSpeechenhToTrans;     // [in][R] copy of the input frame
    T_FLOAT** ppfTransToMonostereo;    // [in][R]
    T_FLOAT** ppfSplitterIn;           // [in][R] equaliser, gain, delay in place
    tTovixAlgCoreCtcTransqual* psTransqual;
    tTovixAlgCoreCtcMonostereo* psMonostereo;
    tTovixAlgCoreCommonEqualizerPeak* psEqualizer;
    tTovixAlgCoreCommonDelay* psDelay;
    tTovixAlgCoreCommonGain* psGain;
    tTovixAlgCoreCtcPostChannelSplitter* psChannelSplitter;
} tTovixAlgCoreCtcPost;

// Keys of "ctc_post.ini" read by the module itself (its writer takes the
// values from this table).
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
