#ifndef TOVIX_CORE_SPEECHENH_ICC_FCTEST_H
#define TOVIX_CORE_SPEECHENH_ICC_FCTEST_H
// Feedback-cancellation test of the ICC: measures reference frequency
// responses of the feedback paths with the ICC in a fixed state and compares
// the canceller's current estimates with them.
//
// States (iState, written by the test's tab, acted on at the next frame):
//   0 inactive; 1 the next frame starts a measurement; 2 measuring; 3 the
//   next frame ends the measurement; 4 testing (compare every frame).
// Starting a measurement saves the run switches and settings of the other
// ICC parts listed in fctest.cpp and forces them (echo cancellation, signal
// enhancement, equalisers, gain control, additional outputs and phone paths
// off; canceller, decorrelation noise and mixer on, fixed noise level and,
// optionally, a fixed step size).  Ending it takes the canceller's estimates
// as the reference and writes the saved values back.  A measurement that is
// cut short (processing stopped, or a reset while measuring) restores the
// saved values without taking a reference; every save and restore runs
// between frames (on the processing thread, or while no frame runs).
//
// Reference files (".tvb", complex, records x partitions x subbands) are
// read and written in the recordings folder: a name from
// "FCTestReferenceFrMic%iLsp%i" must stay inside that folder (no ".."; an
// absolute name must lie below it), the last record of a file is loaded,
// and the files are read before any writer is opened.  Writers never replace
// an existing file: when "ppppcReferenceFrequencyResponse_lsp%d_mic%d.tvb"
// exists, the next free "..._run%d.tvb" is used.
//
// Keys (no prefix): see kSettings in fctest.cpp.  "FCTestResetTimeInMs" is,
// despite its name, a time in seconds (files written so far rely on it):
// iResetTimeInFrames = (int)(value * fs / F).  The fixed-step flag is read
// from "FCTestMeasureUseFixedStepSize" and, as the test's writer spells it,
// "FCTestUseMeasureFixedStepSize".
//
// Threads: process, reset and the start, stop and compare steps run on the
// processing thread; the tab writes iState, the switches, ranges, modes and
// MSC settings as single words, read once per frame.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenhIcc;
struct tTovixAlgCoreSpeechenhIccFeedbcanc;
struct tTovixAlgCoreTvbFileInfo;

enum TovixAlgCoreSpeechenhIccFctestState
{
    FCTEST_INACTIVE = 0,
    FCTEST_START_MEASUREMENT = 1,
    FCTEST_MEASURING = 2,
    FCTEST_STOP_MEASUREMENT = 3,
    FCTEST_TESTING = 4
};

enum
{
    // Rows of the table of run switches that a measurement forces.
    TOVIX_FCTEST_NUM_SWITCHES = 29,
    TOVIX_FCTEST_NAME_SIZE = 256
};

typedef struct tTovixAlgCoreSpeechenhIccFctest
{
    T_INT iState;  // TovixAlgCoreSpeechenhIccFctestState
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_INT iNumSubbands;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMic;
    T_INT iNumLsp;
    T_INT iMaxPartitions;  // the canceller's largest partition count (sizes the references)
    T_BOOL bEnabledTvbWriter;
    T_BOOL bInitFromTvb;
    char*** pppcTvbFileNames;  // [iNumMic][iNumLsp][TOVIX_FCTEST_NAME_SIZE]
    T_BOOL bUseResetTimer;
    T_BOOL bResetTimerExpired;
    T_FLOAT fResetTimeInMs;  // seconds, see above
    T_INT iResetTimeInFrames;
    T_INT iResetTimerCount;
    T_INT iFirstPartition;
    T_INT iLastPartition;  // exclusive
    T_INT iSubbandMin;
    T_INT iSubbandMax;  // exclusive
    T_INT iComputationModeError;  // 0 inactive, 1 exact, 2 approximation
    T_INT iComputationModeAccResp;   // 0 inactive, 1 exact, 2 approximation
    T_BOOL bAutoStartMeasure;
    T_BOOL bAutoStartComparison;
    T_BOOL bAutoResetFrequencyResponseAfterMeasurement;
    T_BOOL bUseMeasureTimer;
    T_BOOL bReferenceAvailable;  // a reference was taken or loaded
    T_FLOAT fMeasureDuration;   // ms
    T_FLOAT fMeasureTime;       // ms
    T_FLOAT fFrameDurationMs;
    T_FLOAT fMeasureNoiseGain;  // linear (the file: dB)
    T_BOOL bMeasureUseFixedStepSize;
    T_FLOAT fMeasureFixedStepSize;
    // Saved at the start of a measurement, written back at its end.
    T_BOOL bSwitchesSaved;  // a measurement started and its restore is pending
    T_BOOL pbMemSwitch[TOVIX_FCTEST_NUM_SWITCHES];
    T_BOOL pbSwitchSaved[TOVIX_FCTEST_NUM_SWITCHES];  // the row's condition held at the start
    T_BOOL** ppbMemActiveConvolution;  // [iNumMic][iNumLsp]
    T_BOOL** ppbMemActiveAdaptation;   // [iNumMic][iNumLsp]
    T_BOOL bMemActiveFixedStepSize;
    T_FLOAT fMemFixedStepSize;
    T_INT iMemMaskingType;
    T_FLOAT fMemFixedNoiseLevel;
    T_INT iMemMixType;
    T_BOOL bMemUnweightedAddNoise;
    T_BOOL bMemUnweightedAddSignalOnlyWhenVad;
    T_BOOL bMemUnweightedAddSignal;
    // Magnitude-squared coherence.
    T_BOOL bMscComputationActive;
    T_BOOL* pbMscComputationChActive;  // [iMscComputationNumChannels]
    T_INT iMscComputationNumChannels;
    T_FLOAT fMscComputationTimeConstant;  // "FCTestMscComputationTimeConstant" in ms, converted
    T_FLOAT fMscComputationTimeMs;        // the time constant as configured, in ms (default 40)
    // References and measures.  The reference of path (m, l) uses the first
    // L = the path's partition count rows of [iMaxPartitions][iNumSubbands].
    tTovixAlgCoreComplex**** ppppcReferenceFrequencyResponse;  // [M][L][iMaxPartitions][K]
    T_FLOAT*** pppfFrequencyResponseError;    // [M][L][K]
    T_FLOAT** ppfChannelEstimationError;      // [M][L]
    T_FLOAT** ppfChannelEstimationErrorCopy;  // [M][L]
    T_FLOAT*** pppfAccFreqResp;               // [M][L][K]
    T_FLOAT*** pppfAccFreqRespReference;      // [M][L][K]
    T_FLOAT*** pppfAccSubbandIr;              // [M][L][iMaxPartitions]
    T_FLOAT*** pppfAccSubbandIrReference;     // [M][L][iMaxPartitions]
    T_FLOAT** ppfAccReference;                // [M][L]
    tTovixAlgCoreComplex*** pppcMscSource;    // [channels][2] borrowed rows
    T_FLOAT*** pppfMscAutoPsd;                // [channels][2][K]
    tTovixAlgCoreComplex** ppcMscCrossPsd;    // [channels][K]
    T_FLOAT** ppfMsc;                         // [channels][K]
    struct tTovixAlgCoreSpeechenhIcc* psIcc;  // borrowed
    struct tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbackCanceller;  // borrowed
    struct tTovixAlgCoreTvbFileInfo*** pppsTvbWriters;  // [M][L], only with bEnabledTvbWriter
} tTovixAlgCoreSpeechenhIccFctest;

// Key "Fctest", long name "Feedback cancellation test".
const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhIccFctestGetType();

// *pbStatus is 1 at entry; 0 when a part the test needs is missing (the
// ICC's bEnabledFeedbackCancellationTest is then cleared and null is
// returned).  Null with status 1 is a failure.
tTovixAlgCoreSpeechenhIccFctest* TovixAlgCoreSpeechenhIccFctestInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    struct tTovixAlgCoreSpeechenhIcc* psIcc,
                                                                    T_BOOL* pbStatus);
void TovixAlgCoreSpeechenhIccFctestProcess(tTovixAlgCoreSpeechenhIccFctest* ps);
// Restores the switches of a measurement that was cut short, then sets the
// state as a processing start does.  Returns 0.
int TovixAlgCoreSpeechenhIccFctestReset(tTovixAlgCoreSpeechenhIccFctest* ps);
int TovixAlgCoreSpeechenhIccFctestFree(tTovixAlgCoreSpeechenhIccFctest* ps);

// Steps of the process (processing thread, between the parts' frames).
void TovixAlgCoreSpeechenhIccFctestStartMeasurement(tTovixAlgCoreSpeechenhIccFctest* ps);
void TovixAlgCoreSpeechenhIccFctestStopMeasurement(tTovixAlgCoreSpeechenhIccFctest* ps);
void TovixAlgCoreSpeechenhIccFctestCompare(tTovixAlgCoreSpeechenhIccFctest* ps);
// For the tab's stopProcessing hook, called once no frame runs any more: a
// measurement that is running ends without a reference, its switches are
// written back and the state becomes 0.
void TovixAlgCoreSpeechenhIccFctestProcessingStopped(tTovixAlgCoreSpeechenhIccFctest* ps);

// Time constant t (ms) <-> per-frame smoothing factor at fs and frame shift F:
// x = t fs / (F 1000), factor = 1 - c^(1 / (x + 1)), c = 0.10000002f.
T_FLOAT TovixAlgCoreSpeechenhIccTimeMsToSmoothingFactor(T_FLOAT fTimeMs, T_FLOAT fSampleRate, T_INT iFrameshift);
T_FLOAT TovixAlgCoreSpeechenhIccSmoothingFactorToTimeMs(T_FLOAT fFactor, T_FLOAT fSampleRate, T_INT iFrameshift);

// The last record of a reference file (complex, records x L x K) into
// ppcReference [L][K]; the name is resolved inside pcFolder.  0, or a
// negative code (after a level-2 message naming the file).
int TovixAlgCoreSpeechenhIccFctestLoadReference(const char* pcFolder, const char* pcName,
                                                tTovixAlgCoreComplex** ppcReference, T_INT iNumPartitions,
                                                T_INT iNumSubbands, tTovixAlgCoreMemManagement* psMem);

#endif
