#ifndef TOVIX_CORE_CTC_POST_CHANNEL_SPLITTER_H
#define TOVIX_CORE_CTC_POST_CHANNEL_SPLITTER_H
// Channel splitter, the last stage of CTC post: an analysis filterbank takes
// every broadband input channel to a spectrum, the phone channel splitter or
// the chunk-based phone splitter rearranges the spectra into the output
// spectra, and a synthesis filterbank makes frames of them again.  With
// neither phone splitter running the first spectra pass unchanged and the
// other outputs are silent.
//
// Keys (empty prefix, the family's "ctc_post.ini"): "bChSplitterEnabled"
// (default 1) selects the phone channel splitter, "bChunkBasedSplitterEnabled"
// (default 0) the chunk-based one when the former is not selected.
#include "core/ctc/chunk.h"
#include "core/ctc/post_chunk_based_phone_splitter.h"
#include "core/ctc/post_phone_channel_splitter.h"
#include "core/ctc/subband_stage.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// The shared head (core/ctc/subband_stage.h): bActive (CTC post runs the
// splitter only while set), the layout, the borrowed chunk table and the
// filterbanks psFbAna, psFbSyn.
typedef struct tTovixAlgCoreCtcPostChannelSplitter : tTovixAlgCoreCtcSubbandStage
{
    T_BOOL bChSplitterEnabled;
    T_BOOL bChunkBasedSplitterEnabled;
    tTovixAlgCoreComplex** ppcFBAnaOut;      // [in][N/2+1] input spectra
    tTovixAlgCoreComplex** ppcFBSynIn;       // [out][N/2+1] output spectra
    tTovixAlgCoreCtcPostPhoneChannelSplitter* psPhoneChannelSplitter;
    tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* psChunkBasedPhoneSplitter;
} tTovixAlgCoreCtcPostChannelSplitter;

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPostChannelSplitterGetType();

tTovixAlgCoreCtcPostChannelSplitter* TovixAlgCoreCtcPostChannelSplitterInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannelsOut,
    T_INT iNumChannelsIn, T_INT iFftOrder, T_INT iNumSubChannelsPerChannel, T_FLOAT fBRefSig, T_FLOAT fBSubChannel,
    T_INT iNumOfChunk, tTovixAlgCoreCtcChunk** ppsChunk);
// ppfIn [iNumChannelsIn][R] (the analysis's pre-emphasis works on it in
// place), ppfOut [iNumChannelsOut][R], written.
void TovixAlgCoreCtcPostChannelSplitterProcess(tTovixAlgCoreCtcPostChannelSplitter* ps, T_FLOAT** ppfIn,
                                               T_FLOAT** ppfOut);
int TovixAlgCoreCtcPostChannelSplitterReset(tTovixAlgCoreCtcPostChannelSplitter* ps);
int TovixAlgCoreCtcPostChannelSplitterFree(tTovixAlgCoreCtcPostChannelSplitter* ps);

#endif
