#ifndef TOVIX_CORE_SPEECHENH_ICC_CALIBRATION_H
#define TOVIX_CORE_SPEECHENH_ICC_CALIBRATION_H
// ICC microphone calibration: per internal microphone and subband a factor
// that moves by +-fIncDec dB/s so that the microphone's noise level times
// its factor approaches the mean noise level of its reference group.  The
// factors start at 1 and stay within [10^(-Max/20), 10^(Max/20)]; they are
// written into the microphone analysis record (ppfCalibrationFactor) for the
// parts that apply them; the pre-processing applies none.  Microphones the
// analysis marks unavailable are left out of their group's mean; a group
// without an available microphone leaves its factors unchanged.
//
// Keys: "PreprocCalibrationIncDec" (dB/s), "PreprocCalibrationMaxCalibration"
// (dB), "PreProcCalibrationNumReferenceGroups" (at least 1),
// "PreProcCalibrationGroupMicrophone%d" (0 .. groups - 1).
#include "core/common/noiseest_basic.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/speechenh/icc/module_head.h"
#include "core/speechenh/icc/sigana.h"

struct tTovixAlgCoreSpeechenhIccPreproc;

typedef struct tTovixAlgCoreSpeechenhIccCalibration : tTovixAlgCoreSpeechenhIccModuleHead
{
    T_BOOL bSignalAnaMicEnabled;
    T_INT iNumMics;
    T_INT iNumReferenceGroups;
    T_INT* piRefGroupForMic;  // [iNumMics]
    T_FLOAT* pfNumMicInGrpDiv;     // [groups] 1 / usable microphones (0 for none)
    T_FLOAT* pfNumMicInGrp;        // [groups] usable microphones
    T_FLOAT* pfNumMicInGrpDivOld;  // saved configured values
    T_FLOAT* pfNumMicInGrpOld;
    T_FLOAT** ppfMeanRefGrp;  // [groups][iNumSubbands]
    T_FLOAT fIncDec;          // dB/s
    T_FLOAT fIncFactor;       // per frame
    T_FLOAT fDecFactor;
    T_FLOAT fMaxCalibration;  // dB
    T_FLOAT fMinFactor;
    T_FLOAT fMaxFactor;
    tTovixAlgCoreSpeechenhIccSiganaResults* psResults;  // the microphone record, not owned
    tTovixAlgCoreCommonNoiseestBasic* psNoiseest;
    T_BOOL bOwnsAvailable;  // pbChannelAvailable was allocated here (no microphone analysis)
} tTovixAlgCoreSpeechenhIccCalibration;

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccCalibrationGetType();

tTovixAlgCoreSpeechenhIccCalibration* TovixAlgCoreSpeechenhIccCalibrationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreSpeechenhIccSiganaResults* psResults, T_INT iNumMicInternal,
    T_FLOAT fSampleRate, T_INT iFrameshift, T_INT iNumSubbands, T_BOOL bEnabledSignalAnaMic);
// ppcMicInSpec [iNumMics][iNumSubbands]; psPreproc gives the microphone
// analysis whose diagnosis decides availability (null: all available).
void TovixAlgCoreSpeechenhIccCalibrationProcess(tTovixAlgCoreSpeechenhIccCalibration* ps,
                                                tTovixAlgCoreComplex** ppcMicInSpec,
                                                const tTovixAlgCoreSpeechenhIccPreproc* psPreproc);
int TovixAlgCoreSpeechenhIccCalibrationReset(tTovixAlgCoreSpeechenhIccCalibration* ps);
int TovixAlgCoreSpeechenhIccCalibrationFree(tTovixAlgCoreSpeechenhIccCalibration* ps);

#endif
