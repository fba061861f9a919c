#ifndef TOVIX_CORE_AMBSIM_CALIB_H
#define TOVIX_CORE_AMBSIM_CALIB_H
// Calibration of the ambience simulation: the room estimation, the delay
// module and the equaliser in three phases inside the frames.  After init
// or a reset the room estimation plays its excitation; its result job hands
// the frame delays to the delay module and the mapping matrix to the
// equaliser and switches both on (and starts the video); once the equaliser
// has converged, a job sets iCalibState to 2 and calls the completion
// callback (the top's).  The equaliser keeps applying its gains.
//
// Keys (prefix "AmbsimCalib"): "bActive", "bRoomestEnabled",
// "bDelayEnabled", "bEqualEnabled" (the room estimation is needed by the
// other two, and alone it is switched off, each with a warning).
//
// Threads.  Process runs on the processing thread.  The room estimation's
// handler and the equaliser's completion run on workers: the handler
// publishes the delays and the mapping matrix before it stores the
// modules' bActive bytes (sequentially consistent), which Process loads
// before it runs them.  iCalibState is stored and loaded the same way.
#include "core/ambsim/calib_delay.h"
#include "core/ambsim/calib_equal.h"
#include "core/ambsim/roomest.h"
#include "core/ambsim/vidplay.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_CALIB_STATE_TO_RUN = 0,
    TOVIX_CALIB_STATE_DONE = 2
};

typedef void (*TovixAlgCoreAmbsimCalibCallback)(void* pvData, int iArgument);

typedef struct tTovixAlgCoreAmbsimCalib
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bRoomestEnabled;
    T_BOOL bDelayEnabled;
    T_BOOL bEqualEnabled;
    T_INT iCalibState;                    // 0 to run, 2 converged (sequentially consistent)
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumRef;
    T_INT iNumLsp;
    T_INT iNumSub;
    T_INT iNumMic;
    TovixAlgCoreAmbsimCalibCallback pfCallback;
    void* pvCallbackData;
    T_FLOAT*** pppfMappingMatrix;         // the room estimation's
    T_INT*** pppiFrameDelayMatrix;        // the room estimation's
    tTovixAlgCoreComplex** ppcRefInDelayed;     // [iNumRef][iNumBins]
    tTovixAlgCoreComplex** ppcSiggenInDelayed;  // [iNumLsp][iNumBins]
    tTovixAlgCoreAmbsimVidplay* psVidplay;      // not owned; may be null
    tTovixAlgCoreAmbsimRoomest* psRoomest;
    tTovixAlgCoreAmbsimCalibDelay* psDelay;
    tTovixAlgCoreAmbsimCalibEqual* psEqual;
} tTovixAlgCoreAmbsimCalib;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimCalibGetType();

// Null on failure.
tTovixAlgCoreAmbsimCalib* TovixAlgCoreAmbsimCalibInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                      const tTovixAlgCoreConfig* psList,
                                                      tTovixAlgCoreAmbsimVidplay* psVidplay, const char* pcKey,
                                                      const char* pcDescription, const char* pcPrefix,
                                                      T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                      T_INT iNumMic, T_INT iNumRef, T_INT iNumLsp, T_INT iNumSub);
// ppcRef [iNumRef], ppcMic [iNumMic], ppcGen [iNumLsp] in; ppcOut
// [iNumLsp] the calibrated spectra.
void TovixAlgCoreAmbsimCalibProcess(tTovixAlgCoreAmbsimCalib* ps, tTovixAlgCoreComplex** ppcRef,
                                    tTovixAlgCoreComplex** ppcMic, tTovixAlgCoreComplex** ppcGen,
                                    tTovixAlgCoreComplex** ppcOut);
// Starts the calibration again.  0 or the first child error.
int TovixAlgCoreAmbsimCalibReset(tTovixAlgCoreAmbsimCalib* ps);
int TovixAlgCoreAmbsimCalibFree(tTovixAlgCoreAmbsimCalib* ps);
void TovixAlgCoreAmbsimCalibSetCallback(tTovixAlgCoreAmbsimCalib* ps, TovixAlgCoreAmbsimCalibCallback pfCallback,
                                        void* pvData);
// The room estimation's handler and the equaliser's completion (context:
// the calibration).
void TovixAlgCoreAmbsimCalibOnRoomestDone(void* pvCalib, int iArgument);
void TovixAlgCoreAmbsimCalibOnEqualDone(void* pvCalib, int iArgument);

#endif
