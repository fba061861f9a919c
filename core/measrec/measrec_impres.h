#ifndef TOVIX_CORE_MEASREC_MEASREC_IMPRES_H
#define TOVIX_CORE_MEASREC_MEASREC_IMPRES_H

// Impulse-response measurement: visits the selected loudspeaker-microphone
// pairs one after another, adds uniform white noise to the current
// loudspeaker's output frame and identifies the response from that output
// (its own content plus the noise) to the current microphone with a
// frequency-domain, partitioned NLMS filter (FFT length N, the smallest power
// of two above 2R; P partitions of R samples; Hann-type analysis and
// synthesis window).  A pair ends when the smoothed error power has fallen
// below the target relative to the microphone power (after at least
// iMinFrames frames) or after iMaxFrames frames.  The filter is then turned
// into a time-domain response, written as "impulse_response_<pair>.fir"
// (int32 count, float32 samples, little-endian) into the measurement folder,
// and the reached error is added to "log.txt" there.  Nothing compensates
// the system's input-output latency or its channel gains.
//
// Threads: Process runs on the processing thread; the measurements module
// serves the request bytes there and hands the file work to jobs on the job
// pool: a start job makes the folder and runs Start (result arrays, log), a
// finishing job closes the log after the last file.  A finished pair costs
// the processing thread a copy of its filter and its reached error; a write
// job turns the copy into the response, writes the ".fir" file and the log
// line.  Jobs of one measurement never overlap; bJobPending is set while a
// start or finishing job is served and refuses a new start meanwhile.
// When pairs end faster than the writer (a copy still waiting), the next
// pair's response is made on the processing thread instead.
// The tab writes the parameters, the selection and the request bytes; the
// response length and the maximum duration reach the running code only
// through Start (iIrLengthNext, iMaxFramesNext), the step size, threshold
// and noise amplitude at once.  Results are read once the measurement is
// neither running nor busy (TovixAlgCoreMeasrecMeasImpresBusy).

#include <cstdio>

#include "core/runtime/config.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCorePalFft;

typedef struct tTovixAlgCoreMeasrecMeasImpres
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;  // "Impres", "Measurement of impulse responses"
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bStartRequest;
    T_BOOL bStopRequest;
    T_BOOL bRunning;
    T_BOOL bStartAutomatically;  // "ImpulseResponseMeasurementStartAutomatically"; read by the tab
    T_FLOAT fSampleRate;
    T_INT iFrameshift;           // R
    T_INT iFftLength;            // N
    T_INT iNumBins;              // N/2 + 1
    T_INT iNumBlocksPerFft;      // K = N / R
    T_INT iNumStdMic, iNumStdLsp;
    T_INT iNumMic, iNumLsp;      // standard plus auxiliary; standard ones first
    T_INT iIrLength;             // samples of the running measurement's responses, incl. the block delay N
    T_INT iIrLengthNext;
    T_INT iImpulseResponseDuration;  // ms, "ImpulseResponseDuration"
    T_FLOAT fMeasurementError;   // dB, "MeasurementError"
    T_FLOAT fErrorThreshold;     // 10^(-fMeasurementError / 10)
    T_INT iNumPartitions;        // P = ceil(iIrLength / R)
    T_INT iMaxFrames, iMaxFramesNext;
    T_INT iMinFrames;
    T_FLOAT fStepSize;           // "StepSize"
    T_FLOAT fMaxMeasurementDuration;  // ms, "MaxMeasurementDuration"
    T_INT iFrameCount, iPartition, iMic, iLsp, iIrIdx, iLspRow;
    T_FLOAT fPowerError, fPowerIn;
    T_INT iOlaBlock;
    T_FLOAT fSmoothingDecay;     // dB per second
    T_FLOAT fSmoothingFactor;
    T_FLOAT fNoiseGeneratorGain; // dB, "NoiseGeneratorGain"
    T_FLOAT fNoiseAmplitude;
    char pcMeasurementPath[TOVIX_TEXT_SIZE];  // folder of the current measurement, ends with '/'
    char pcFoldername[TOVIX_TEXT_SIZE];       // "ImpulseResponseMeasurementFoldername"
    FILE* pLogFile;
    const T_FLOAT* pfIoLatency;  // ms, negative when unknown; may be null
    tTovixAlgCorePalFft* psFft;

    // Fixed at init.
    T_FLOAT* pfWindow;               // [N]
    T_FLOAT* pfInBufferTime;         // [N] microphone
    T_FLOAT* pfBufferTimeWindowed;   // [N]
    T_FLOAT* pfRefBufferTime;        // [N] loudspeaker reference
    T_FLOAT* pfErrorTimeDomain;      // [N] overlap-add ring of the error
    tTovixAlgCoreComplex* pcInBufferSpec;  // [bins]
    tTovixAlgCoreComplex* pcErrorSpec;     // [bins]
    T_FLOAT* pfOutNorm;              // [bins]
    T_INT** piOLAAddresses;          // [3][K]
    T_FLOAT* pfRandNoise;            // [R]
    T_BOOL** ppbMeasureActive;       // [iNumLsp][iNumMic] selection
    T_INT* piNumIrPerLsp;            // [iNumLsp] selected pairs per loudspeaker at start
    T_FLOAT** ppfFinalError;         // [iNumLsp][iNumMic] linear error ratio reached
    T_INT* piFileResult;             // [iNumLsp * iNumMic] 0, or the write error of the pair's file
    // Of the running measurement (allocated at Start).  Pairs are numbered
    // by measured loudspeaker row, then by selected microphone.
    T_INT iNumLspMeasured;
    T_INT iNumPairs;                 // selected pairs
    T_INT* piRowFirstPair;           // [iNumLsp] first pair of each row
    T_INT* piPairLsp;                // [max(1, iNumPairs)] loudspeaker of each pair
    T_INT* piPairMic;                // [max(1, iNumPairs)] microphone of each pair
    T_FLOAT** ppfImpulseResponse;    // [pairs][iIrLength]
    T_FLOAT** ppfPowerError;         // [pairs][iMaxFrames]
    T_FLOAT** ppfPowerIn;            // [pairs][iMaxFrames]
    tTovixAlgCoreComplex** ppcOutBufferSpec;  // [P][bins] reference ring
    tTovixAlgCoreComplex** ppcFilterCoeffs;   // [P][bins]

    // Hand-over of finished pairs to the write job (atomic accesses).
    T_BOOL bJobPending;              // a start or finishing job is being served
    T_BOOL bWriteBusy;               // a write job is queued or running
    T_INT iPairsDone;                // pairs finished by the processing thread
    T_INT iPairsWritten;             // pairs whose file and log line are done (jobs)
    T_INT iSnapshotPair;             // pair whose filter waits in ppcFilterSnapshot, -1: none
    tTovixAlgCoreComplex** ppcFilterSnapshot;  // [P][bins] filter of a finished pair (allocated at Start)
    tTovixAlgCorePalFft* psFftJob;   // the write job's own set-up of length N
    T_FLOAT* pfJobTime;              // [N] write job scratch
    tTovixAlgCoreComplex* pcJobSpec;     // [bins]
    tTovixAlgCoreComplex* pcJobScratch;  // [bins]
    tTovixAlgCoreJob sWriteJob;      // the last write job (waited for by the finishing job and the free)
    tTovixAlgCoreJob sServeJob;      // the last start or finishing job
} tTovixAlgCoreMeasrecMeasImpres;

const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecMeasImpresGetType();

tTovixAlgCoreMeasrecMeasImpres* TovixAlgCoreMeasrecMeasImpresInit(
    tTovixAlgCoreMemManagement* psParentMem, tTovixAlgCoreProfiler* psParentProfiler, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumStdMic, T_INT iNumStdLsp, T_INT iNumAuxMic, T_INT iNumAuxLsp,
    const T_FLOAT* pfIoLatency, const tTovixAlgCoreConfig* psList);
// Prepares a new measurement into pcMeasurementPath: 0, or 1 when the
// result arrays cannot be had (no log is open then).
int TovixAlgCoreMeasrecMeasImpresStart(tTovixAlgCoreMeasrecMeasImpres* ps);
void TovixAlgCoreMeasrecMeasImpresProcess(tTovixAlgCoreMeasrecMeasImpres* ps, T_FLOAT** ppfStdMicIn,
                                          T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfStdLspOut, T_FLOAT** ppfAuxLspOut);
int TovixAlgCoreMeasrecMeasImpresFree(tTovixAlgCoreMeasrecMeasImpres* ps);
// Name of the pair ("lsp0_to_mic1", "auxlsp0_to_auxmic0"; numbered within
// their kind).
void TovixAlgCoreMeasrecMeasImpresPairName(const tTovixAlgCoreMeasrecMeasImpres* ps, int iLsp, int iMic, char* pcOut,
                                           int iSize);
// Closes the log when it is open.
void TovixAlgCoreMeasrecMeasImpresCloseLog(tTovixAlgCoreMeasrecMeasImpres* ps);
// True while the measurement runs or a job of it is still being served; the
// results may be read once it is false.
bool TovixAlgCoreMeasrecMeasImpresBusy(const tTovixAlgCoreMeasrecMeasImpres* ps);
// Writes the files and log lines of the finished pairs not yet written (the
// write job; the finishing job and the free run it once more).  Context: the
// module.
void TovixAlgCoreMeasrecMeasImpresWriteJob(void* pvModule, int iArgument);
// Waits for the write job of the running measurement, writes what is left
// and closes the log (the finishing job, the free).
void TovixAlgCoreMeasrecMeasImpresFinishWrites(tTovixAlgCoreMeasrecMeasImpres* ps);

#endif
