#ifndef TOVIX_CORE_CTC_FILTERBANK_PAIR_H
#define TOVIX_CORE_CTC_FILTERBANK_PAIR_H
// The two filterbanks around the combiner of CTC pre and the channel
// splitter of CTC post: an analysis over the iNumChannelsIn inputs and a
// synthesis over the iNumChannelsOut outputs, both of FFT length N with the
// frame shift R, keys of their own none (empty prefix, "FB").
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// True when N is even and at least R and 2, R at least 1, the channel counts
// not negative and the rate positive; otherwise a level-3 message naming
// pcOwner and the values.
bool TovixAlgCoreCtcFilterbankLayoutUsable(const char* pcOwner, T_INT iFftOrder, T_INT iFrameshift,
                                           T_INT iNumChannelsIn, T_INT iNumChannelsOut, T_FLOAT fSampleRate);
// Creates the analysis, then (when it exists) the synthesis; false when
// either fails (what exists stays for the free).
bool TovixAlgCoreCtcFilterbankPairInit(tTovixAlgCoreCommonFilterbankAnalysis** ppsAna,
                                       tTovixAlgCoreCommonFilterbankSynthesis** ppsSyn,
                                       tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler,
                                       T_INT iFftOrder, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumChannelsIn,
                                       T_INT iNumChannelsOut);
// Synthesis, then analysis; 0 or the first failure.
int TovixAlgCoreCtcFilterbankPairReset(tTovixAlgCoreCommonFilterbankAnalysis* psAna,
                                       tTovixAlgCoreCommonFilterbankSynthesis* psSyn);
// Synthesis, then analysis, each pointer set to null once freed; stops at
// the first failure and returns it.  Null pointers accepted.
int TovixAlgCoreCtcFilterbankPairFree(tTovixAlgCoreCommonFilterbankAnalysis** ppsAna,
                                      tTovixAlgCoreCommonFilterbankSynthesis** ppsSyn);

#endif
