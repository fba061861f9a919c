#ifndef TOVIX_CORE_SPEECHENH_ICC_PREPROC_FIXEDBF_H
#define TOVIX_CORE_SPEECHENH_ICC_PREPROC_FIXEDBF_H
// Fixed beamformer of the ICC pre-processing: groups the microphone spectra
// into arrays (a signal selection, or microphones taken in order), forms
// each array's beams with the common fixed beamformer and fills the internal
// microphone channels with the beams of array 0, array 1, ... (channels left
// over are zero).  Without the beamformer, internal channel a is the first
// microphone of array a and channels from the array count on are quiet
// noise.
//
// Keys: "EnabledFixedbfSigSel", "EnabledFixedbfBeamform",
// "PreprocFixedbfNumArrays" (>= 1, else 2), "FixedbfNumMicPerArray%d"
// (>= 1, else 1), "IccPreProcBeamFixedbfNumBeamsPerArray%d" (>= 1, else 1);
// the selection reads "PreProcFixedbfSigSel...", the beamformer
// "IccPreProcBeam...".
#include "core/common/fixedbf.h"
#include "core/common/sigsel.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"

typedef struct tTovixAlgCoreSpeechenhIccFixedbf : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_BOOL bEnabledFixedbfSigSel;
    T_BOOL bEnabledFixedbfBeamform;
    T_INT iFftSize;
    T_INT iNumMicIn;
    T_INT iNumMicInternal;
    T_INT iNumArrays;
    T_INT* piNumMicPerArray;    // [arrays]
    T_INT* piNumBeamsPerArray;  // [arrays]
    T_INT iMaxMicPerArray;
    T_INT iMaxBeamsPerArray;
    tTovixAlgCoreComplex*** pppcSigSelOut;      // [array][microphone][K]
    tTovixAlgCoreComplex*** pppcBeamformerOut;  // [array][beam][K]
    tTovixAlgCoreComplex** pppcSigSelIn[1];  // the caller's rows, set at process time
    tTovixAlgCoreCommonSigsel* psSigSel;
    tTovixAlgCoreCommonFixedbf* psBeamformer;
} tTovixAlgCoreSpeechenhIccFixedbf;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccFixedbfGetType();

tTovixAlgCoreSpeechenhIccFixedbf* TovixAlgCoreSpeechenhIccFixedbfInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFftSize, T_INT iNumSubbands, T_FLOAT fSampleRate, T_INT iFrameshift,
    T_INT iNumMicIn, T_INT iNumMicInternal);
// ppcMicSpecAna [iNumMicIn][>= K] in, ppcMicInSpec [iNumMicInternal][K] out.
void TovixAlgCoreSpeechenhIccFixedbfProcess(tTovixAlgCoreSpeechenhIccFixedbf* ps, tTovixAlgCoreComplex** ppcMicSpecAna,
                                            tTovixAlgCoreComplex** ppcMicInSpec);
int TovixAlgCoreSpeechenhIccFixedbfReset(tTovixAlgCoreSpeechenhIccFixedbf* ps);
int TovixAlgCoreSpeechenhIccFixedbfFree(tTovixAlgCoreSpeechenhIccFixedbf* ps);

#endif
