#ifndef TOVIX_CORE_SPEECHENH_PAS_POSTPROC_H
#define TOVIX_CORE_SPEECHENH_PAS_POSTPROC_H
// Public-address post-processing: frequency-domain equaliser on the
// loudspeaker spectra (in place), synthesis filterbank into the loudspeaker
// frames, peak/shelving equaliser and hybrid limiter on the frames.
//
// The bins above the processed subbands get quiet noise before the
// synthesis, so no stale value reaches the output.  When the synthesis does
// not run the frames are zeroed: the equaliser and the limiter then work on
// silence, never on the last frame again.
//
// Limiter thresholds: "SoftlimiterThreshold" and "HardlimiterThreshold" are
// dB below full scale; a missing soft key means 0 dB, a missing hard key
// repeats the soft value.  Both the dB fields and the linear factors are
// set, so a saved file keeps what was read.
#include "core/common/equalizer_peak.h"
#include "core/common/fd_equalizer.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/limiter_hybrid.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhPasPostproc
{
    T_BOOL bActive;  // no key; the overview's check box
    T_BOOL bEnabledSynFBLspOut;
    T_BOOL bEnabledEqualizer;
    T_BOOL bEnabledLimiter;
    T_BOOL bEnabledFreqEq;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;
    T_INT iNumLspOut;
    T_INT iDeEmphaseNumBiquads;
    tTovixAlgCoreCommonEqualizerPeak* psEqualizer;
    tTovixAlgCoreCommonFdEqualizer* psFreqEq;
    tTovixAlgCoreCommonLimiterHybrid* psLimiter;
    tTovixAlgCoreCommonFilterbankSynthesis* psSynFBLspOut;
} tTovixAlgCoreSpeechenhPasPostproc;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasPostprocGetType();

tTovixAlgCoreSpeechenhPasPostproc* TovixAlgCoreSpeechenhPasPostprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_INT iFrameshift, T_INT iNumLspOut,
    T_FLOAT fSampleRate, T_BOOL bLowDelay, T_INT iDeEmphaseNumBiquads);
// ppcLspSpec [lsps][bins] (changed in place), ppfLspOut [lsps][frameshift].
void TovixAlgCoreSpeechenhPasPostprocProcess(tTovixAlgCoreSpeechenhPasPostproc* ps, tTovixAlgCoreComplex** ppcLspSpec,
                                             T_FLOAT** ppfLspOut);
int TovixAlgCoreSpeechenhPasPostprocReset(tTovixAlgCoreSpeechenhPasPostproc* ps);
int TovixAlgCoreSpeechenhPasPostprocFree(tTovixAlgCoreSpeechenhPasPostproc* ps);

#endif
