#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_H
// Tremor analysis: every frame the accelerometer and EMG rows at the tremor
// rate are copied into ppfAccEnh / ppfEmgEnh, conditioned (EMG and
// accelerometer pre-processing), tested per channel (signal test into
// piTestOut, accelerometer channels first), analysed (feature extraction)
// and classified; besides, the posture sequence of the examination runs in
// processed seconds:
//   1 rest instruction, 9 countdown (3 s), 2 rest recording, 3 hold
//   instruction, 7 first correction, 9, 4 hold recording, 5 weight
//   instruction, 8 second correction, 9, 6 weight recording, 10 finished,
//   0 idle.
// The sequence starts with the first frame after init or, after a stop, with
// the first frame after the next start.
//
// A child runs while it exists, its switch is on and its bActive is set
// (the "On" boxes of the block diagram).
//
// Threads.  The tremor window reads the sequence fields (FieldLoad) and
// moves the sequence only through TovixAlgCoreNeuroTremorAnalysisRequest:
// pause, stop and start are served by the processing thread at the top of
// its next frame (stop, then pause, then start), so a frame still running
// after a pause or stop never undoes it.
//
// Configuration "neuro_tremor_analysis.ini", no prefix: "bActive", the five
// "b…Enabled" switches, "fRecordingTime", "fInstructionTime",
// "fCorrectionTime" (seconds, default 0).
#include "core/medsigpro/neuro/tremor_analysis_accpreprocessing.h"
#include "core/medsigpro/neuro/tremor_analysis_emgpreprocessing.h"
#include "core/medsigpro/neuro/tremor_analysis_featureextraction.h"
#include "core/medsigpro/neuro/tremor_analysis_signaltest.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreParamTable;

// Requests of the tremor window (bits, several may be pending).
enum
{
    TOVIX_TREMOR_REQUEST_STOP = 1,   // sequence to 0, counters and times cleared
    TOVIX_TREMOR_REQUEST_PAUSE = 2,  // iPaused = 1, back to the interrupted posture's instruction
    TOVIX_TREMOR_REQUEST_START = 4   // iPaused = 0, the current state timed afresh
};

typedef struct tTovixAlgCoreNeuroTremorAnalysis
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreNeuroTremorAnalysisAccpreprocessing* psAccpreprocessing;
    tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* psEmgpreprocessing;
    tTovixAlgCoreNeuroTremorAnalysisSignaltest* psSignaltest;
    tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* psFeatureextraction;
    tTovixAlgCoreNeuroTremorAnalysisClassification* psClassification;
    T_BOOL bAccpreprocessingEnabled;
    T_BOOL bEmgpreprocessingEnabled;
    T_BOOL bSignaltestEnabled;
    T_BOOL bFeatureextractionEnabled;
    T_BOOL bClassificationEnabled;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumAccChannels;
    T_INT iNumEmgChannels;
    T_INT iSequenceState;       // 0 .. 10
    T_INT iReturnState;         // the state whose successor follows the countdown
    T_INT iCorrectionRequest;   // 1 first correction video next, 2 the second
    T_INT iPaused;              // 1 while the window has paused the sequence
    T_FLOAT fSequenceTime;      // s of processed signal since the sequence started
    T_FLOAT fStateStartTime;    // fSequenceTime when the state was entered
    T_INT iFrameCount;          // frames since init or the last stop
    T_FLOAT fRecordingTime;     // s
    T_FLOAT fInstructionTime;   // s
    T_FLOAT fCorrectionTime;    // s
    T_FLOAT** ppfEmgEnh;        // [EMG][F]
    T_FLOAT** ppfAccEnh;        // [acc][F]
    T_FLOAT** ppfAccOut;        // [acc][F] classification output (stays zero)
    T_FLOAT** ppfEmgOut;        // [EMG][F] classification output (stays zero)
    T_INT* piTestOut;           // [acc + EMG] 1 passed, 0 failed
    T_INT iRequests;            // pending TOVIX_TREMOR_REQUEST_… bits
    // Set by a stop, cleared by a start: frames that still run after the stop
    // neither count nor move the sequence, so the examination begins with the
    // first frame after the next start.
    T_INT iStopped;
    // When the power test ran on this frame with the feature extraction's FFT
    // length, the feature extraction takes its spectra instead of running a
    // second analysis of the same rows (identical results).  Off: each runs
    // its own (after switching back, the feature extraction's filterbank
    // needs iFftOrder / frameshift frames to refill its history).
    T_BOOL bShareSpectra;       // 1 from init
    T_INT iSharedSpectraFrames; // frames whose feature extraction took the power test's spectra
} tTovixAlgCoreNeuroTremorAnalysis;

// Key "Tremorana".
const tTovixAlgCoreModuleType* TovixAlgCoreNeuroTremorAnalysisGetType();
const tTovixAlgCoreParamTable* TovixAlgCoreNeuroTremorAnalysisSettings();

// Null when the node cannot be made, a count is out of range, an enabled
// child's init fails (its level-3 message) or an allocation fails; nothing
// is left behind then.
tTovixAlgCoreNeuroTremorAnalysis* TovixAlgCoreNeuroTremorAnalysisInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                      tTovixAlgCoreProfiler* psProfilerParent,
                                                                      T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                      T_INT iNumAccChannels, T_INT iNumEmgChannels);
// ppfAcc [acc][F], ppfEmg [EMG][F] (the EMG rows are high-passed in place).
void TovixAlgCoreNeuroTremorAnalysisProcess(tTovixAlgCoreNeuroTremorAnalysis* ps, T_FLOAT** ppfAcc, T_FLOAT** ppfEmg);
// One step of the posture sequence (process calls it).
void TovixAlgCoreNeuroTremorAnalysisUpdateSequence(tTovixAlgCoreNeuroTremorAnalysis* ps);
// Any thread: raises request bits for the next frame.
void TovixAlgCoreNeuroTremorAnalysisRequest(tTovixAlgCoreNeuroTremorAnalysis* ps, T_INT iRequest);
// Processing thread (or while no frame runs): serves the pending requests.
void TovixAlgCoreNeuroTremorAnalysisServeRequests(tTovixAlgCoreNeuroTremorAnalysis* ps);
int TovixAlgCoreNeuroTremorAnalysisReset(tTovixAlgCoreNeuroTremorAnalysis* ps);
int TovixAlgCoreNeuroTremorAnalysisFree(tTovixAlgCoreNeuroTremorAnalysis* ps);

#endif
