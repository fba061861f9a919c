#ifndef TOVIX_CORE_AMBSIM_ROOMEST_H
#define TOVIX_CORE_AMBSIM_ROOMEST_H
// Room estimation, the first phase of the calibration: windowed uniform
// noise is played through one full-range auxiliary loudspeaker after the
// other for fNlmsTime[s] each, and a partitioned frequency-domain NLMS
// filter matrix learns every loudspeaker-to-microphone path (only the input
// of the loudspeaker being measured adapts).  After the last loudspeaker a
// result job turns the filters into |H|^2 per partition (for display), the
// mapping matrix for the equaliser and the frame delays (two bands) for the
// delay module, then calls the completion handler.
//
// Keys (prefix "AmbsimCalibRoomest"): "bActive", "bNlmsEnabled",
// "fNlmsFilterLength[ms]", "fStepSize", "fNlmsTime[s]", "fNoisegenGaindB",
// "eMappingSwitch" (0 zero, 1 winner takes all, 2 normalised over the
// loudspeakers).
//
// Threads.  Process runs on the processing thread and allocates, locks and
// logs nothing.  The result job runs on a worker and reads the filters,
// which no longer change once the done flag is set; it publishes its arrays
// before it stores bResultsReady (sequentially consistent) and calls the
// handler.  Reset and Free wait for a pending result job.
#include "core/ambsim/ambsim_shared.h"
#include "core/common/nlms.h"
#include "core/pal/fft.h"
#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Completion handler: (user data, the job's integer argument).
typedef void (*TovixAlgCoreAmbsimRoomestDoneCallback)(void* pvData, int iArgument);

typedef struct tTovixAlgCoreAmbsimRoomest : tTovixAlgCoreAmbsimSpectralHead
{
    // bActive: cleared when the measurement ends
    T_INT iNumLsp;
    T_INT iNumSub;                        // the first iNumLsp - iNumSub channels are measured
    T_INT iNumMic;
    T_BOOL bNlmsEnabled;
    T_INT eMappingSwitch;                 // 1 without a list, key default 0
    T_FLOAT fNlmsTimeS;                   // "fNlmsTime[s]"
    T_INT iFrameCounter;
    T_INT iFramesPerLsp;                  // trunc(fs / frame shift x fNlmsTimeS)
    T_INT iCurrentLsp;
    T_FLOAT fNoiseGain;                   // linear; key "fNoisegenGaindB"
    T_FLOAT fNlmsFilterLengthMs;          // "fNlmsFilterLength[ms]"
    T_INT iNumPartitions;                 // P
    T_FLOAT fStepSize;                    // read and limited; the NLMS steps with 0.1
    T_BOOL bDone;                         // the last loudspeaker has been measured
    T_INT iBandSplitBin;                  // iNumBins
    TovixAlgCoreAmbsimRoomestDoneCallback pfDoneCallback;
    void* pvDoneData;
    T_FLOAT* pfOutBufferTime;             // [iFftSize] sliding excitation
    T_FLOAT* pfBufferTimeWindowed;        // [iFftSize]
    T_FLOAT* pfWindow;                    // [iFftSize]
    tTovixAlgCoreComplex** ppcOutBufferSpec;  // [L][iNumBins], L = iNumLsp - iNumSub
    T_FLOAT* pfSquaredNormSubbands;       // [iNumBins]
    T_FLOAT* pfSquaredNormFiltertabs;     // [P]
    T_FLOAT* pfSummedSquaredNormSubbands; // [iNumBins]
    tTovixAlgCoreComplex**** ppppcTempFilterMatrixRearranged;  // [iNumMic][L][iNumBins][P]
    T_FLOAT*** pppfMappingMatrix;         // [L][iNumMic][iNumBins]
    T_INT*** pppiFrameDelayMatrix;        // [L][iNumMic][2]
    T_FLOAT**** ppppfAbsFilterMatrix;     // [iNumMic][L][iNumBins][P]
    T_FLOAT* pfRandNoise;                 // [iFrameshift]
    tTovixAlgCoreCommonNlms* psNlms;
    T_FLOAT*** pppfImpulseResponse;       // the NLMS's, after the result job
    tTovixAlgCorePalFft* psFft;
    tTovixPalRng sRng;                    // excitation and tiny noise
    tTovixAlgCoreJob sResultJob;          // processing thread, reset and free only
    T_BOOL bResultPending;                // processing thread, reset and free only
    T_BOOL bResultsReady;                 // set by the result job (sequentially consistent)
} tTovixAlgCoreAmbsimRoomest;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimRoomestGetType();

// Null on failure ("Room estimation: Could not initialize NLMS wrapper."
// when the NLMS cannot be made).
tTovixAlgCoreAmbsimRoomest* TovixAlgCoreAmbsimRoomestInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psList, const char* pcKey,
                                                          const char* pcDescription, const char* pcPrefix,
                                                          T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                          T_INT iNumMic, T_INT iNumLsp, T_INT iNumSub);
// ppcMic [iNumMic][iNumBins]; ppcLsp [iNumLsp - iNumSub][iNumBins] written.
void TovixAlgCoreAmbsimRoomestProcess(tTovixAlgCoreAmbsimRoomest* ps, tTovixAlgCoreComplex** ppcMic,
                                      tTovixAlgCoreComplex** ppcLsp);
// Starts again at loudspeaker 0 (after a pending result job).  0.
int TovixAlgCoreAmbsimRoomestReset(tTovixAlgCoreAmbsimRoomest* ps);
// The deinit wrapper's result (or the first child error); null accepted.
int TovixAlgCoreAmbsimRoomestFree(tTovixAlgCoreAmbsimRoomest* ps);
void TovixAlgCoreAmbsimRoomestSetDoneCallback(tTovixAlgCoreAmbsimRoomest* ps,
                                              TovixAlgCoreAmbsimRoomestDoneCallback pfCallback, void* pvData);
T_FLOAT*** TovixAlgCoreAmbsimRoomestGetMappingMatrix(tTovixAlgCoreAmbsimRoomest* ps);
T_INT*** TovixAlgCoreAmbsimRoomestGetFrameDelayMatrix(tTovixAlgCoreAmbsimRoomest* ps);
// The result job (context: the module).
void TovixAlgCoreAmbsimRoomestComputeResults(void* pvRoomest, int iArgument);
// Partitions of a filter length: 1 + trunc(ms x fs / 1000 / frame shift) -
// fft size / frame shift.
T_INT TovixAlgCoreAmbsimRoomestPartitions(T_FLOAT fLengthMs, T_FLOAT fSampleRate, T_INT iFrameshift,
                                          T_INT iFftSize);

#endif
