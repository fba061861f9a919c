#ifndef TOVIX_CORE_SPEECHENH_PAS_PREPROC_H
#define TOVIX_CORE_SPEECHENH_PAS_PREPROC_H
// Public-address pre-processing: a 100 Hz Butterworth high-pass on the
// microphone frames (in place) and the analysis filterbank that turns them
// into spectra.  When the filterbank does not run, the processed subbands of
// the spectra get quiet noise (+-1e-10) every frame.
//
// Keys of "speechenh_pas.ini" (no prefix): "EnabledHighpassMic",
// "EnabledAnaFBMic", "HighpassMicNumBiquads", "PreEmphaseNumBiquads",
// "ActivePreprocMicHighpass", "ActivePreprocMicAnaFB"; the cascade reads its
// own keys under "HighpassMic", the pre-emphasis under "PreEmphase".
#include "core/common/biquad.h"
#include "core/common/filterbank_analysis.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreSpeechenhPasPreproc
{
    T_BOOL bActive;  // no key; the overview's check box
    T_BOOL bEnabledHighpassMic;
    T_BOOL bEnabledAnaFBMic;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;  // Hz
    T_INT iFrameshift;
    T_INT iNumMicIn;
    T_INT iHighpassMicNumBiquads;
    T_INT iPreEmphaseNumBiquads;
    tTovixAlgCoreCommonBiquad* psHighpassMic;
    tTovixAlgCoreCommonFilterbankAnalysis* psAnaFBMic;
} tTovixAlgCoreSpeechenhPasPreproc;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasPreprocGetType();

tTovixAlgCoreSpeechenhPasPreproc* TovixAlgCoreSpeechenhPasPreprocInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iNumMicIn, T_BOOL bLowDelay, T_INT iPreEmphaseNumBiquads);
// ppfMicIn [mics][frameshift] filtered in place; ppcMicSpec [mics][bins].
void TovixAlgCoreSpeechenhPasPreprocProcess(tTovixAlgCoreSpeechenhPasPreproc* ps, T_FLOAT** ppfMicIn,
                                            tTovixAlgCoreComplex** ppcMicSpec);
int TovixAlgCoreSpeechenhPasPreprocReset(tTovixAlgCoreSpeechenhPasPreproc* ps);
int TovixAlgCoreSpeechenhPasPreprocFree(tTovixAlgCoreSpeechenhPasPreproc* ps);

#endif
