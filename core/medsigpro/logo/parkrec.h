#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_PARKREC_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_PARKREC_H
// Recording of one Parkinson task: a copy of every input of the Parkinson
// top decimated by 128 (microphones, medical inputs, pre-processed signal,
// ambience), the first microphone at full rate for the vowel-duration scan,
// and the three analysis results of every frame.  At the start of a
// measurement (bNewRecordingFolder, set by the task window) the program's
// recordings module writes the first microphone as a WAV file into
// <evaluation folder>/<group>/<test>/<scenario>/ (each part in its
// file-name form), as "internal_ppfAuxMicIn_0_ch_0.wav".
//
// Sizes.  Every buffer is allocated at init for the longest task
// ("REC fMaxRecLengthInMin" of "parksigpro.ini", 2 minutes by default:
// iMaxFrames = fs / F x minutes x 60, halves away from zero); a task start
// (reset) only resets the counters, so the processing thread neither frees
// nor allocates while frames run.  A longer maximum set while the program
// runs takes effect at the next start (a level-2 message says so).  The
// converters deliver a varying number of samples per frame when the frame
// is not a multiple of 128 (at 64 samples: 0 or 1); each count is stored as
// delivered, so the decimated stores hold iDecimated[] samples.
//
// Threads.  Process and reset run on the processing thread and post their
// messages (the overflow message at most once per second).  The vowel-
// duration scan of the full-rate microphone runs as a job
// (TovixAlgCoreLogoParkRecSubmitVowelDuration); the next task start comes
// after it (the owner asks TovixAlgCoreLogoParkRecHoldsTaskStart every frame;
// the reset waits as a last guard), so its buffers are never written while
// it reads them.  Redirecting the program's recordings path into the
// evaluation folder lasts one task: the end of the task
// (TovixAlgCoreLogoParkRecEndTask, also called by reset) requests the end of
// the WAV recording, which the recordings module queues behind a start still
// being served.  The recordings path and the folder name stay as the start
// request left them until its start job has read them (the path is given
// back at the first frame after that), and the next task starts only once
// the stop has been served, so each task's WAV file is its own and
// complete; the processing thread never waits for these jobs.

#include "core/medsigpro/logo/parksigana.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonSamplerateconV2;
struct tTovixAlgCoreLogoParkMan;

enum
{
    TOVIX_PARKREC_DECIMATION = 128,
    // Decimated stores of the four signal groups (iDecimated[] index).
    TOVIX_PARKREC_MIC = 0,
    TOVIX_PARKREC_PREPROC = 1,
    TOVIX_PARKREC_AMBSIM = 2,
    TOVIX_PARKREC_MED = 3,
    TOVIX_PARKREC_GROUPS = 4
};

typedef struct tTovixAlgCoreLogoParkRec
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumMicIn;
    T_INT iNumLspOut;                // ambience rows recorded
    T_INT iNumMedIn;
    T_FLOAT fMaxRecLengthInMin;      // minutes
    T_INT iMaxFrames;                // frames of the current task at most
    T_INT iNumAnalysisResults;       // 3
    T_INT iCounterFrames;            // frames recorded in the current task
    T_INT iDecimationFactor;         // 128
    T_BOOL bNewRecordingFolder;      // the next frame starts the WAV recording (task window)
    T_FLOAT** ppfInput;              // [iNumMicIn][iDecimatedCapacity]
    T_FLOAT** ppfMedInput;           // [iNumMedIn][iDecimatedCapacity]
    T_FLOAT* pfPreprocOut;           // [iDecimatedCapacity]
    T_FLOAT** ppfAmbsimOut;          // [iNumLspOut][iDecimatedCapacity]
    T_FLOAT* pfMicInForNorm;         // [iCapacityFrames x F] microphone 0 at full rate
    T_FLOAT** ppfInputTmp;           // [iNumMicIn][iMaxOut] the current frame after decimation
    T_FLOAT** ppfMedInputTmp;        // [iNumMedIn][iMaxOut]
    T_FLOAT* pfPreprocOutTmp;        // [iMaxOut]
    T_FLOAT** ppfAmbsimOutTmp;       // [iNumLspOut][iMaxOut]
    T_FLOAT** ppfTmpSRCIn;           // one-row view of the pre-processed input
    T_FLOAT** ppfTmpSRCOut;          // one-row view of pfPreprocOutTmp
    T_FLOAT** ppfAnalysisResults;    // [3][iCapacityFrames]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonSamplerateconV2* psSrcMic;
    struct tTovixAlgCoreCommonSamplerateconV2* psSrcMed;     // only with medical inputs
    struct tTovixAlgCoreCommonSamplerateconV2* psSrcAmbsim;  // only with ambience rows
    struct tTovixAlgCoreCommonSamplerateconV2* psSrcPreproc;
    // Sizes of the allocation.
    T_INT iCapacityFrames;           // iMaxFrames at init
    T_INT iMaxOut;                   // most samples a converter delivers per frame
    T_INT iDecimatedCapacity;        // decimated samples per row
    T_INT iDecimated[TOVIX_PARKREC_GROUPS];  // decimated samples stored per group in this task
    T_INT iDecimatedLastTask[TOVIX_PARKREC_GROUPS];
    T_INT iFramesLastTask;
    // Microphone 0 of the current frame, the signal the recordings module
    // writes as WAV ("ppfAuxMicIn", [1][F]).
    T_FLOAT** ppfAuxMicIn;
    // Vowel-duration scan of the full-rate microphone.
    tTovixAlgCoreLogoParkVowelDuration sScan;
    tTovixAlgCoreJob sScanJob;
    T_BOOL bScanPending;
    // The program's recordings path while a task redirects it.
    char pcSavedRecordingsPath[TOVIX_TEXT_SIZE];
    T_BOOL bPathRedirected;
    T_BOOL bWavRecording;            // a WAV recording of this task was requested
    T_BOOL bWavStopping;             // its stop was accepted and is not yet served
    tTovixAlgCoreMessageLimiter sOverflowLimiter;
} tTovixAlgCoreLogoParkRec;

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkRecGetType();

// iNumMedIn and iNumLspOut may be 0.  Null on failure, with everything it
// made freed.
tTovixAlgCoreLogoParkRec* TovixAlgCoreLogoParkRecInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate, T_INT iNumMicIn, T_INT iNumMedIn,
                                                      T_INT iNumLspOut);
// One frame of a running task: ppfMic [iNumMicIn][F], ppfMed [iNumMedIn][F]
// (null without medical inputs), pfPreproc [F], ppfAmbsim [iNumLspOut][F],
// pfAnaResults [3].
void TovixAlgCoreLogoParkRecProcess(tTovixAlgCoreLogoParkRec* ps, struct tTovixAlgCoreLogoParkMan* psMan,
                                    const T_FLOAT* pfAnaResults, T_FLOAT** ppfMic, T_FLOAT** ppfMed,
                                    T_FLOAT* pfPreproc, T_FLOAT** ppfAmbsim);
// Task start: 0.  Waits for a scan still running (see below).
int TovixAlgCoreLogoParkRecReset(tTovixAlgCoreLogoParkRec* ps);
// True while the vowel-duration scan of the last task runs: the owner holds
// the next task start back by a frame rather than let the reset wait.
bool TovixAlgCoreLogoParkRecScanRunning(const tTovixAlgCoreLogoParkRec* ps);
// Every frame of the owner's task sequence (processing thread): gives the
// recordings path back once the WAV recording's start job has read it, and
// is true while the next task start has to wait a frame: the last task's
// vowel-duration scan still runs, its WAV start has not yet read the task's
// folder, or its stop has not been served.
bool TovixAlgCoreLogoParkRecHoldsTaskStart(tTovixAlgCoreLogoParkRec* ps);
// Task end: the WAV recording is asked to end; the recordings path is
// restored at once when the start job has read it, else by
// TovixAlgCoreLogoParkRecHoldsTaskStart later.
void TovixAlgCoreLogoParkRecEndTask(tTovixAlgCoreLogoParkRec* ps);
// Submits the vowel-duration scan of the task just recorded; the duration
// goes to *pfResult (written with a relaxed atomic store).
void TovixAlgCoreLogoParkRecSubmitVowelDuration(tTovixAlgCoreLogoParkRec* ps, T_FLOAT* pfResult);
int TovixAlgCoreLogoParkRecFree(tTovixAlgCoreLogoParkRec* ps);

#endif
