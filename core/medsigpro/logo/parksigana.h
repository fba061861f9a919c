#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_PARKSIGANA_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_PARKSIGANA_H
// Signal analysis of the Parkinson chain, frame by frame while a task runs:
// the pitch and, for the speaking tasks, the A-weighted level of the
// pre-processed speech, into the three-value result vector
// (-1 where a result does not apply):
//   task 1 sustained vowel        pitch, -1, (vowel duration at the end)
//   tasks 2, 3, 4 speaking        pitch, A-weighted level, -1
//   task 5 repeated syllables     pitch, -1, -1
//   other codes                   nothing written
// The A-weighted level of a frame: its spectrum (analysis filterbank, Hann
// window, FFT of 2^ceil(log2 F) points) as |re| + |im| per bin, weighted by
// the A curve (core/common/spectralwgt.h), squared, averaged over the bins,
// divided by fs: 10 log10 of that + 72 dB.  |re| + |im| overstates a tone
// by 0 .. 3 dB depending on its phase; the measure is kept as it is, since
// recorded results are compared with it.  The mean power is floored at
// 1e-20 (-128 dB) so that a silent frame gives a finite level.
// The pitch is estimated on the newest H samples, H a power of two of at
// least fs / 80 + 1 samples (1024 at 44.1 kHz), so that voices down to 80 Hz
// are in reach whatever the frame length.
//
// The vowel duration of a sustained-vowel task is measured after the task
// by a job (TovixAlgCoreLogoParkVowelDurationJob) on the recorded signal:
// block maxima (10 ms blocks), onset at the first block reaching a third of
// the largest maximum, offset at the first later block at or below it.
//
// Configuration "parksigpro.ini": "SIGANA bPitchEstimationEnabled",
// "SIGANA bFbanaEnabled", "SIGANA bAWeightingEnabled",
// "AWEIGHT bSpectralWeightingEnabled" and the weighting's own keys.

#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonFilterbankAnalysis;
struct tTovixAlgCoreCommonPitchest;
struct tTovixAlgCoreCommonSpectralwgt;

enum { TOVIX_PARK_NUM_RESULTS = 3 };

typedef struct tTovixAlgCoreLogoParkSiganaAweight
{
    T_BOOL bActive;
    T_INT iNumChannels;
    T_INT iNumBins;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_BOOL bSpectralWeightingEnabled;
    T_FLOAT* pfAweightOutMean;       // [iNumChannels] dB
    T_FLOAT** ppfMicIn;              // [iNumChannels][F]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonSpectralwgt* psSpectralwgt;
} tTovixAlgCoreLogoParkSiganaAweight;

typedef struct tTovixAlgCoreLogoParkSigana
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;              // 1
    T_INT iFftSize;                  // 2^ceil(log2 F)
    T_INT iNumBins;                  // iFftSize / 2 + 1
    T_BOOL bPitchEstimationEnabled;
    T_BOOL bFbanaEnabled;
    T_BOOL bAWeightingEnabled;
    tTovixAlgCoreComplex** ppcFbOut;  // [iNumChannels][iNumBins]
    T_FLOAT* pfPitchOut;             // [iNumChannels] Hz, -1 when none
    T_FLOAT** ppfMagSpectraInput;    // [iNumChannels][iNumBins] |re| + |im|
    T_FLOAT* pfAweightOutMean;       // [iNumChannels] dB
    T_FLOAT** ppfMicIn;              // [iNumChannels][F]
    T_INT iPitchHistory;             // H samples the pitch is estimated on
    T_FLOAT** ppfPitchHistory;       // [iNumChannels][H], newest samples last
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    struct tTovixAlgCoreCommonFilterbankAnalysis* psFbAna;
    struct tTovixAlgCoreCommonPitchest* psPitchest;
    tTovixAlgCoreLogoParkSiganaAweight* psAweight;
} tTovixAlgCoreLogoParkSigana;

const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkSiganaGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreLogoParkSiganaAweightGetType();

// Null on failure, with everything it made freed (the failing sub-module
// named at level 3).
tTovixAlgCoreLogoParkSigana* TovixAlgCoreLogoParkSiganaInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                            T_INT iNumChannels);
// ppfIn [iNumChannels][F]; pfAnaResults [3].
void TovixAlgCoreLogoParkSiganaProcess(tTovixAlgCoreLogoParkSigana* ps, T_FLOAT** ppfIn, T_FLOAT* pfAnaResults,
                                       T_INT iTaskCode);
int TovixAlgCoreLogoParkSiganaReset(tTovixAlgCoreLogoParkSigana* ps);
int TovixAlgCoreLogoParkSiganaFree(tTovixAlgCoreLogoParkSigana* ps);

tTovixAlgCoreLogoParkSiganaAweight* TovixAlgCoreLogoParkSiganaAweightInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                          T_INT iNumChannels, T_INT iNumBins);
// ppfSpectra [iNumChannels][iNumBins] are weighted (and squared) in place.
void TovixAlgCoreLogoParkSiganaAweightProcess(tTovixAlgCoreLogoParkSiganaAweight* ps, T_FLOAT** ppfIn,
                                              T_FLOAT** ppfSpectra, T_FLOAT* pfLevel);
int TovixAlgCoreLogoParkSiganaAweightFree(tTovixAlgCoreLogoParkSiganaAweight* ps);

// ------------------------------------------------------------ vowel duration

// One scan of a recording.  The owner of the recording fills the input
// fields and allocates both tables for the longest recording
// (iMaxBlocks = ceil(longest recording / block length)); the scan writes the
// tables, iStart, iEnd and *pfResult.
typedef struct tTovixAlgCoreLogoParkVowelDuration
{
    const T_FLOAT* pfSignal;         // recorded full-rate microphone channel
    T_INT iNumSamples;               // samples recorded
    T_FLOAT fSampleRate;
    T_FLOAT fOffanaBlockLengthMs;    // 10 ms
    T_INT iMaxBlocks;
    T_FLOAT* pfTimeEnvelope;         // [iMaxBlocks] largest (signed) sample of each block
    T_INT* piTimeEnvelopeIndex;      // [iMaxBlocks] its index from the start of the recording
    T_INT iStart;                    // onset sample, -1 when none
    T_INT iEnd;                      // offset sample, -1 when none
    T_FLOAT* pfResult;               // receives the duration in s, or -1 without onset or offset
} tTovixAlgCoreLogoParkVowelDuration;

// Samples per block: ceil(fs * ms / 1000) (441 at 44.1 kHz and 10 ms).
T_INT TovixAlgCoreLogoParkVowelDurationBlockLength(T_FLOAT fSampleRate, T_FLOAT fBlockLengthMs);
// The scan on the calling thread; returns the duration (or -1).
T_FLOAT TovixAlgCoreLogoParkVowelDurationScan(tTovixAlgCoreLogoParkVowelDuration* ps);
// Job entry (context: the scan record).
void TovixAlgCoreLogoParkVowelDurationJob(void* pvScan, int iArgument);

#endif
