#ifndef TOVIX_CORE_AMBSIM_CALIB_EQUAL_H
#define TOVIX_CORE_AMBSIM_CALIB_EQUAL_H
// Equaliser of the calibration: one real gain G per full-range loudspeaker
// and bin, applied to the generated spectra every frame, adapted until the
// smoothed microphone spectra match the smoothed (delayed) reference
// spectra.  Magnitudes (or dB) are smoothed over time in one or two stages
// and optionally along the bins; the error per microphone is mapped onto
// the loudspeakers by the room estimation's mapping matrix and normalised by
// the smoothed generated magnitudes; the gains step multiplicatively by the
// error's sign (eAdaptSwitch 0) or by the error itself (1), limited to
// fMaxAmplification.  Adaptation pauses while the microphones or the
// loudspeakers show no activity.  It stops once the largest error is below
// fErrorThreshold after more than trunc(fs) / frame shift steps; the
// completion callback then runs as a job.
//
// Keys (prefix "AmbsimCalibEqual"): "bActive", "fMaxAmplification[dB]",
// "fMinAmplification[dB]", "fMicActivityThreshold[dB]",
// "fAdaptationFactor[dB/s]", "fErrorThreshold[dB]",
// "fActivityThreshold[dB]", "bTimeSmoothEnabled", "fSmoothingBetaTime",
// "iTimeSmoothingOrder", "iTimeSmoothingLinOrLog", "eAdaptSwitch",
// "bFreqSmoothEnabled", "fSmoothingBetaFreqLower", "fSmoothingBetaFreqUpper".
//
// Threads.  Process runs on the processing thread and allocates, locks and
// logs nothing (the one activity warning is posted into a preallocated
// slot).  The mapping matrix is handed
// over by the room estimation's job while the module is inactive; the
// calibration then switches it on with a sequentially consistent store.
#include "core/runtime/config.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef void (*TovixAlgCoreAmbsimCalibEqualCallback)(void* pvData, int iArgument);

typedef struct tTovixAlgCoreAmbsimCalibEqual
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreProfiler* psProfilerAdaption;  // "Adaption"
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumLsp;                        // full-range loudspeakers
    T_INT iNumMic;
    T_BOOL bTimeSmoothEnabled;
    T_FLOAT fSmoothingBetaTime;
    T_INT iTimeSmoothingOrder;
    T_INT iTimeSmoothingLinOrLog;
    T_INT iFrameCounter;                  // up to 5000
    T_BOOL bFreqSmoothEnabled;
    T_FLOAT fSmoothingBetaFreqLower;
    T_FLOAT fSmoothingBetaFreqUpper;
    T_INT eAdaptSwitch;
    T_FLOAT fMaxAmplification;            // linear
    T_FLOAT fMinAmplification;            // linear, stored only
    T_FLOAT fMicActivityThreshold;        // linear, stored only
    T_FLOAT fErrorThreshold;              // linear
    T_FLOAT fAdaptationFactor;            // per-frame factor
    T_INT iAdaptationCounter;
    T_BOOL bDone;
    T_BOOL bLspActivity, bMicActivity;
    T_BOOL bActivityWarningShown;
    T_FLOAT fActivityThreshold;           // linear
    TovixAlgCoreAmbsimCalibEqualCallback pfCallback;
    void* pvCallbackData;
    T_FLOAT** ppfEqualFilterMatrix;       // [iNumLsp][iNumBins] the gains G
    T_FLOAT** ppfMicInAbsSpec;            // [iNumMic][iNumBins]
    T_FLOAT** ppfRefInPowerSpectrum;      // [iNumMic][iNumBins]
    T_FLOAT** ppfSiggenInAbsSpec;         // [iNumLsp][iNumBins]
    T_FLOAT** ppfMicInLinOrLogSmoothFirst;
    T_FLOAT** ppfRefInLinOrLogSmoothFirst;
    T_FLOAT** ppfSiggenInLinOrLogSmoothFirst;
    T_FLOAT** ppfMicInLinOrLogSmoothSecond;
    T_FLOAT** ppfRefInLinOrLogSmoothSecond;
    T_FLOAT** ppfSiggenInLinOrLogSmoothSecond;
    T_FLOAT** ppfMicInLinOrLogSmoothFreq;
    T_FLOAT** ppfRefInLinOrLogSmoothFreq;
    T_FLOAT** ppfSiggenInLinOrLogSmoothFreq;
    T_FLOAT** ppfError;                   // [iNumMic][iNumBins]
    T_FLOAT** ppfAbsError;
    T_FLOAT** ppfMappedNormError;         // [iNumLsp][iNumBins]
    T_FLOAT** ppfAbsMappedNormError;
    T_BOOL* pbErrorTest;                  // [iNumMic], kept zero
    T_FLOAT*** pppfMappingMatrix;         // the room estimation's [iNumLsp][iNumMic][iNumBins], not owned
    tTovixAlgCoreJob sDoneJob;            // processing thread, reset and free only
    T_BOOL bDonePending;
} tTovixAlgCoreAmbsimCalibEqual;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimCalibEqualGetType();

// Null on failure.  iNumLsp counts all loudspeakers; iNumSub of them are
// subwoofers, which the equaliser leaves alone.
tTovixAlgCoreAmbsimCalibEqual* TovixAlgCoreAmbsimCalibEqualInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                                const char* pcDescription, const char* pcPrefix,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                                T_INT iNumMic, T_INT iNumLsp, T_INT iNumSub);
// ppcGen, ppcGenDelayed [full-range loudspeakers], ppcRefDelayed, ppcMic
// [iNumMic]; ppcOut [full-range loudspeakers] = G x ppcGen.
void TovixAlgCoreAmbsimCalibEqualProcess(tTovixAlgCoreAmbsimCalibEqual* ps, tTovixAlgCoreComplex** ppcGen,
                                         tTovixAlgCoreComplex** ppcGenDelayed, tTovixAlgCoreComplex** ppcRefDelayed,
                                         tTovixAlgCoreComplex** ppcMic, tTovixAlgCoreComplex** ppcOut);
void TovixAlgCoreAmbsimCalibEqualSetMappingMatrix(tTovixAlgCoreAmbsimCalibEqual* ps, T_FLOAT*** pppfMapping);
void TovixAlgCoreAmbsimCalibEqualSetCallback(tTovixAlgCoreAmbsimCalibEqual* ps,
                                             TovixAlgCoreAmbsimCalibEqualCallback pfCallback, void* pvData);
// Waits for a pending completion job.  0.
int TovixAlgCoreAmbsimCalibEqualReset(tTovixAlgCoreAmbsimCalibEqual* ps);
int TovixAlgCoreAmbsimCalibEqualFree(tTovixAlgCoreAmbsimCalibEqual* ps);

#endif
