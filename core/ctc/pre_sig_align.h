#ifndef TOVIX_CORE_CTC_PRE_SIG_ALIGN_H
#define TOVIX_CORE_CTC_PRE_SIG_ALIGN_H
// Signal alignment of the CTC pre combiner: delays the analysis spectra of
// the phone input channels in place so that they line up.  The targets are
// the estimated delays (ms against channel 0) or the user's manual delays;
// they are shifted so that none is negative, and each applied delay moves
// towards its target by at most fMaxDelayCompensationInMilliSec per frame.
// A delay is applied as whole frames, read from a ring of F + 1 spectra per
// channel (F = round(fDelayMax fs / 1000 / R)), and the rest of a frame as a
// linear phase on the spectrum: a further delay of R f samples for a
// fraction f < 0.5, else an advance of R (1 - f) samples with the whole
// frames rounded up.  Whole-frame delays beyond the ring are clamped to F
// (warned about, rate-limited).
//
// The phase factors of a channel are kept while its fraction is unchanged
// (bCachePhaseTerms; clear it to recompute them every frame).
//
// Threads: the tab switches bUseManualDelays (read once per frame) and hands
// the manual delays over with TovixAlgCoreCtcPreCombDelayCorrectionSigAlign-
// SetManualDelays, which publishes them as one block taken over at the next
// frame boundary: a frame never sees half of a change.  The tab reads
// pfDelayTarget (one float per channel).
#include <atomic>

#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Manual delays on their way from the tab to the processing side.
typedef struct tTovixAlgCoreCtcPreCombDelayCorrectionSigAlignManual
{
    T_INT iNumChannels;            // C
    T_FLOAT* pfDelays;             // [C] ms
} tTovixAlgCoreCtcPreCombDelayCorrectionSigAlignManual;

typedef struct tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign
{
    T_BOOL bActive;                // key "bSigAlignActive", default 1
    T_INT* piDelayInSamples;       // [C] kept for the signal layer; not used by the processing
    T_INT* piDelayInFrames;        // [C] whole frames of the applied delay
    T_FLOAT* pfDelayLeft;          // [C] fraction of a frame applied by the phase factor
    tTovixAlgCoreComplex* pcExpontentialDelayTerm;  // [K] phase factor of the channel processed last
    T_BOOL bUseManualDelays;       // 1: the targets are the manual delays
    T_INT iFrameshift;             // R
    T_FLOAT fSampleRate;
    T_INT iFftOrder;
    T_INT iNumChannelsIn;          // C
    T_INT iNumChannelsOut;         // stored only
    T_INT iNumSubChannelsPerChannel;  // stored only
    T_INT iMemoryLength;           // F K complex values
    T_FLOAT fDelayMaxInMilliSec;
    T_FLOAT fMaxDelayCompensationInMilliSec;
    T_INT iWriteFrame;             // ring slot of the next spectrum, 0 .. F
    tTovixAlgCoreComplex** ppcSignalMemory;  // [C][(F + 1) K]
    T_FLOAT* pfDelayUserDefined;   // [C] manual delays in use, ms (processing side)
    T_FLOAT* pfDelayActual;        // [C] applied delay, ms
    T_FLOAT* pfDelayTarget;        // [C] target after the shift to non-negative values, ms
    T_INT* piDelayActual;          // [C] applied delay, samples
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    // Cache of the phase factors, one row per channel.
    T_BOOL bCachePhaseTerms;            // default 1
    tTovixAlgCoreComplex** ppcPhaseTerms;  // [C][K]
    T_FLOAT* pfPhaseTermsFraction;      // [C] fraction of a frame the row was made for (-1: none)
    T_INT* piPhaseTermsSign;            // [C] -1 delay, +1 advance
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCtcPreCombDelayCorrectionSigAlignManual> sManualSwap;
    T_FLOAT* pfManualGiven;             // [C] builder side only: the manual delays the tab gave last
    T_INT iNumMemFrames;                // F
    T_INT iNumBins;                     // K
    tTovixAlgCoreMessageLimiter sClampLimiter;
} tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign;

const tTovixAlgCoreModuleType* TovixAlgCoreCtcPreCombDelayCorrectionSigAlignGetType();

tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* TovixAlgCoreCtcPreCombDelayCorrectionSigAlignInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftOrder,
    T_INT iNumChannelsIn, T_INT iNumChannelsOut, T_INT iNumSubChannelsPerChannel, T_FLOAT fDelayMaxInMilliSec,
    T_FLOAT fMaxDelayCompensationInMilliSec);
// ppcSpectra [C][K] delayed in place; pfDelays [C] estimated delays in ms.
void TovixAlgCoreCtcPreCombDelayCorrectionSigAlignProcess(tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps,
                                                          tTovixAlgCoreComplex** ppcSpectra,
                                                          const T_FLOAT* pfDelays);
// GUI side (one caller at a time): the manual delays of all C channels, in
// ms, taken over as a whole at the next frame boundary (before the first
// process call: at once).  iCount values are used (at most C; the rest keep
// their values).  0, or -1 when the block cannot be allocated (the previous
// manual delays stay in use).
int TovixAlgCoreCtcPreCombDelayCorrectionSigAlignSetManualDelays(tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps,
                                                                 const T_FLOAT* pfDelays, T_INT iCount);
int TovixAlgCoreCtcPreCombDelayCorrectionSigAlignReset(tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps);
int TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps);

#endif
