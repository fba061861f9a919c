#ifndef TOVIX_CORE_CTC_PRE_COMB_DELAY_CORRECTION_H
#define TOVIX_CORE_CTC_PRE_COMB_DELAY_CORRECTION_H
// Combiner with delay correction, the first stage of CTC pre: merges more
// narrowband phone channels than the core has phone inputs into broadband
// channels.  Per frame: one analysis filterbank over every input channel,
// the delay estimation of every channel against channel 0 (reference bands,
// core/ctc/pre_delay_est.h), the alignment of the spectra by those delays or
// by manual ones (core/ctc/pre_sig_align.h), the signal combination (groups
// of S channels side by side, core/ctc/pre_signal_combination.h) or else the
// chunk-based phone combiner (core/ctc/pre_chunk_based_phone_combiner.h), and
// one synthesis filterbank over the output spectra.  With neither
// combination running the output is silent.
//
// Keys (empty prefix, "ctc_pre.ini"): "bChCombinerEnabled" (default 1),
// "bChunkBasedCombinerEnabled" (default 0) and the children's active keys.
// A child whose init fails stays absent and is skipped.
#include "core/ctc/chunk.h"
#include "core/ctc/pre_chunk_based_phone_combiner.h"
#include "core/ctc/pre_delay_est.h"
#include "core/ctc/pre_sig_align.h"
#include "core/ctc/pre_signal_combination.h"
#include "core/ctc/subband_stage.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// The shared head (core/ctc/subband_stage.h): bActive (CTC pre runs the
// stage only while set), the layout (S = iNumSubChannelsPerChannel, N =
// iFftOrder of both filterbanks, the bands in Hz), the borrowed chunk table
// and the filterbanks psFbAna, psFbSyn.
typedef struct tTovixAlgCoreCtcPreCombDelayCorrection : tTovixAlgCoreCtcSubbandStage
{
    T_FLOAT* pfDelayInMilliseconds;  // [in] delay against channel 0, ms
    T_INT iBRefSig;                   // bins
    T_INT iBSubChannel;               // bins
    T_FLOAT fMemoryEmphasisOldDB;
    T_FLOAT fCCEstRepetitionInSec;
    T_FLOAT fDelayMaxInMilliSec;
    T_FLOAT fMaxDelayCompensationInMilliSec;
    T_INT iRefSigStartBin;            // iBSubChannel - 5 iBRefSig + 1
    T_BOOL bAnaFbEnabled;
    T_BOOL bSynFbEnabled;
    T_BOOL bDelayEstEnabled;
    T_BOOL bSigAlignEnabled;
    T_BOOL bChCombinerEnabled;          // key "bChCombinerEnabled", default 1
    T_BOOL bChunkBasedCombinerEnabled;  // key "bChunkBasedCombinerEnabled", default 0
    tTovixAlgCoreComplex** ppcAnaOut;   // [in][N/2+1]
    tTovixAlgCoreComplex** ppcSynIn;    // [out][N/2+1]
    tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* psDelayEst;
    tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* psSigAlign;
    tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* psSignalCombination;
    tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* psChunkBasedPhoneCombiner;
} tTovixAlgCoreCtcPreCombDelayCorrection;

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreCombDelayCorrectionGetType();

tTovixAlgCoreCtcPreCombDelayCorrection* TovixAlgCoreCtcPreCombDelayCorrectionInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannelsIn,
    T_INT iNumChannelsOut, T_INT iNumSubChannelsPerChannel, T_INT iFftOrder, T_FLOAT fBRefSig, T_FLOAT fBSubChannel,
    T_FLOAT fMemoryEmphasisOldDB, T_FLOAT fCCEstRepetitionInSec, T_FLOAT fDelayMaxInMilliSec,
    T_FLOAT fMaxDelayCompensationInMilliSec, T_INT iNumOfChunk, tTovixAlgCoreCtcChunk** ppsChunk);
// ppfIn [in][R] (the analysis's pre-emphasis filters it in place),
// ppfOut [out][R], written.
void TovixAlgCoreCtcPreCombDelayCorrectionProcess(tTovixAlgCoreCtcPreCombDelayCorrection* ps, T_FLOAT** ppfIn,
                                                  T_FLOAT** ppfOut);
int TovixAlgCoreCtcPreCombDelayCorrectionReset(tTovixAlgCoreCtcPreCombDelayCorrection* ps);
int TovixAlgCoreCtcPreCombDelayCorrectionFree(tTovixAlgCoreCtcPreCombDelayCorrection* ps);

#endif
