#ifndef TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_COUPLFAC_H
#define TOVIX_CORE_SPEECHENH_ICC_FEEDBACKEST_COUPLFAC_H
// Standard coupling-factor estimation of the ICC feedback cancellers: fixed
// loudspeaker-to-microphone coupling factors per subband, taken from the
// measured feedback-path files "parameters/residual_feedback_lsp<l>_mic<m>.par"
// of the configuration folder, and handed out every frame times an adaptive
// overestimation per microphone and subband (the canceller's smoothed error
// to microphone ratio) and a fixed one per microphone and loudspeaker.
//
// Tables are [microphone][loudspeaker][subband], linear amplitudes.  Keys
// are read behind the prefix "FCCouplFac".  The canceller may scale the
// fixed factors between frames on its own thread (divergence correction).
//
// Process allocates, locks and logs nothing.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhIccCouplfac
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;
    T_INT iNumSubbands;  // K
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_BOOL bActiveOverestFixed;
    T_BOOL bActiveOverestAdaptive;
    T_FLOAT fCfInitLspMic;                // factor of a path or subband without a file entry, linear
    T_FLOAT** ppfOverestimation;          // [M][L] fixed overestimation, linear
    T_INT iNumMics;                       // M
    T_INT iNumLsps;                       // L
    T_FLOAT*** pppfCouplingFactorsLspMic;  // [M][L][K] fixed coupling factors, linear
} tTovixAlgCoreSpeechenhIccCouplfac;

// Key "Couplfac", long name "Coupling factor estimation".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccCouplfacGetType();

// Null when a size is below 1 (level-3 message) or an allocation fails.
tTovixAlgCoreSpeechenhIccCouplfac* TovixAlgCoreSpeechenhIccCouplfacInit(
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreMemManagement* psMemParent,
    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumMics, T_INT iNumLsps);
// ppfAdaptive [M][K]: the canceller's adaptive overestimation.
void TovixAlgCoreSpeechenhIccCouplfacProcess(tTovixAlgCoreSpeechenhIccCouplfac* ps, T_FLOAT*** pppfOut,
                                             T_FLOAT** ppfAdaptive);
// As Process, then every output element limited to the bound's element.
void TovixAlgCoreSpeechenhIccCouplfacProcessLimited(tTovixAlgCoreSpeechenhIccCouplfac* ps, T_FLOAT*** pppfOut,
                                                    T_FLOAT*** pppfUpperBound, T_FLOAT** ppfAdaptive);
// Nothing to reset: 0.
int TovixAlgCoreSpeechenhIccCouplfacReset(tTovixAlgCoreSpeechenhIccCouplfac* ps);
int TovixAlgCoreSpeechenhIccCouplfacFree(tTovixAlgCoreSpeechenhIccCouplfac* ps);

// Fills pppfFactors [M][L][K] from the feedback-path files: the key
// "CouplingFactor<k>" in dB of each file, fDefaultLinear where the file or
// the key is missing (a missing file is warned about at level 2).  A value
// that is not a number, or whose linear form is not a finite number, keeps
// the default too (one level-2 warning per file).  Init only.
void TovixAlgCoreSpeechenhIccCouplfacReadPathFiles(T_FLOAT*** pppfFactors, T_INT iNumMics, T_INT iNumLsps,
                                                   T_INT iNumSubbands, T_FLOAT fDefaultLinear);

#endif
