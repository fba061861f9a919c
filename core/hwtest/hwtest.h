#ifndef TOVIX_CORE_HWTEST_HWTEST_H
#define TOVIX_CORE_HWTEST_HWTEST_H
// Hardware test of the standard loudspeakers and microphones: noise is played
// on one loudspeaker after the other while every microphone is recorded; one
// evaluation frame then decides which loudspeakers and microphones work and
// estimates the delay and distance of every pair from the cross-correlation
// of the played noise with the recording.
//
// iFrameCounter is -1 while no test runs; the tab stores 0 to start one (the
// core then runs only this module until the counter is -1 again).  A test
// lasts L * F measuring frames (F frames per loudspeaker, latched at the
// test's first frame) and the evaluation, after which the module posts its
// path as a GUI request.  The evaluation (L * M long cross-correlations) runs
// as a job of the pool, so the processing thread keeps its frames; the
// loudspeakers stay silent until it is done.  Without a pool it runs within
// the frame that starts it, and the test lasts L * F + 1 frames.
//
// The record rows are sized for the longest duration the tab offers
// (TOVIX_HWTEST_MAX_DURATION); the rows are cleared at the start of every
// test, so a shorter test correlates its own samples followed by zeros.
// Distances subtract the measured input-output latency of the core
// (pfIoLatencyMs); while it is unknown the distances are -1.
#include "core/common/crosscorrelation.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Longest noise time per loudspeaker in seconds.
#define TOVIX_HWTEST_MAX_DURATION 2.0f
// Speed of sound in m/s.
#define TOVIX_HWTEST_SPEED_OF_SOUND 343.2f

typedef struct tTovixAlgCoreHwtest
{
    T_INT iFrameshift;     // samples per frame
    T_FLOAT fSampleRate;   // Hz
    T_INT iFrameCounter;   // frame of the running test; -1: none runs
    T_INT iNumFramesPerLsp;  // F = (int)(fSampleRate / iFrameshift * fDuration)
    T_INT iCurrentLsp;
    T_INT iFftSize;        // kept, not used
    T_INT iNumBins;        // iFftSize / 2 + 1, kept, not used
    T_INT iNumLsp;         // L
    T_INT iNumMic;         // M
    T_FLOAT fGain;         // amplitude of the test noise, default 0.75
    T_FLOAT fDuration;     // s of noise per loudspeaker, default 0.64
    T_FLOAT fThreshold;    // relative power of a working pair, default 0.01
    T_FLOAT** ppfMeanPowerLspMic;               // [L][M]
    T_FLOAT** ppfReferenceNoiseLspOut;          // [L][iNumFramesPerLspMax * iFrameshift]
    T_FLOAT*** pppfLspMicIn;                    // [L][M][iNumFramesPerLspMax * iFrameshift]
    T_FLOAT*** pppfResult;                      // [L][M][2 * iMaxLag + 1]
    T_FLOAT** ppfCrossCorrelationMaxLspMic;     // [L][M]
    T_FLOAT*** pppfCrossCorrelationMaxIndexLspMic;  // [L][M][1]
    T_BOOL* pbMicState;                         // [M]
    T_BOOL* pbLspState;                         // [L]
    T_FLOAT** ppfDistanceLspMic;                // [L][M] m; -1 while the latency is unknown or without correlation
    T_FLOAT** ppfRuntimeLspMic;                 // [L][M] s; -1 for a pair without any correlation (silence)
    tTovixAlgCoreMemManagement* psMemManagement;  // "Hwtest"
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonCrosscorrelation* psCrossCorrelation;
    T_INT iNumFramesPerLspMax;    // F of the longest duration: the record rows' frames
    T_INT iNumFramesPerLspInTest; // F latched at the running test's first frame
    const T_FLOAT* pfIoLatencyMs; // the core's input-output latency (ms, negative: unknown), or null
    T_INT iNumLags;               // 2 * iMaxLag + 1 of the cross-correlation: pppfResult's rows
    T_BOOL bEvaluating;           // the evaluation job was submitted and has not been taken back
    tTovixAlgCoreJob sEvaluationJob;
} tTovixAlgCoreHwtest;

const tTovixAlgCoreModuleType* TovixAlgCoreHwtestGetType();

// iInitialFrames is replaced by the frames of the default duration.
tTovixAlgCoreHwtest* TovixAlgCoreHwtestInit(tTovixAlgCoreMemManagement* psMemParent,
                                            tTovixAlgCoreProfiler* psProfilerParent, T_INT iNumMic, T_INT iNumLsp,
                                            T_INT iInitialFrames, T_INT iFrameshift, T_FLOAT fSampleRate,
                                            T_INT iFftSize);
// ppfMicIn [M][iFrameshift], ppfLspOut [L][iFrameshift].
void TovixAlgCoreHwtestProcess(tTovixAlgCoreHwtest* ps, T_FLOAT** ppfMicIn, T_FLOAT** ppfLspOut);
int TovixAlgCoreHwtestFree(tTovixAlgCoreHwtest* ps);

// Frames per loudspeaker of a duration in s, limited to 1 .. the record rows.
T_INT TovixAlgCoreHwtestFramesForDuration(const tTovixAlgCoreHwtest* ps, T_FLOAT fDuration);
// Sets fDuration (limited to 0.1 .. TOVIX_HWTEST_MAX_DURATION) and F; GUI thread.
void TovixAlgCoreHwtestSetDuration(tTovixAlgCoreHwtest* ps, T_FLOAT fDuration);

#endif
