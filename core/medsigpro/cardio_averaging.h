#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_AVERAGING_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_AVERAGING_H
// ME averaging with R-wave time equalisation (long name "ME averaging"),
// child of the cardio feature extraction.  The ME channels, the ECG channel
// and the R-wave marker enter a history ring (a delay line of about 5 s);
// each frame the ring is searched half a ring behind the newest sample for
// one R wave, a window of +-r around it is added into R-aligned sums, and per
// ME channel the average is the mean (type 0), the recursive mean (type 1)
// or the mean weighted by the inverse short-term power of the channel
// (type 2, power of the channel over a window P centred on the beat by an
// alignment delay).  Optionally the signal between successive R peaks is
// resampled so that the R peaks lie D samples apart in a record of
// iTimeEqualizedMaxNumRWaves beats, which is averaged as well.  The first
// iNumRWavesToIgnore R waves after a reset are only marked.
//
// Guards of this implementation: the averaging radius r is at most
// (A - 1) / 2 so that the window stays inside the averaged buffer; a type-2
// channel whose short-term power is 0 (or not finite) skips the beat
// (impact 0) instead of taking an infinite weight; D or T not positive
// switch the time equalisation off at init with a warning; the short-term
// power comes from running sums over the power window (exact sums again
// once per ring cycle); the resampling of the gap between two beats runs
// on unwrapped source time, so a gap across the ring's end is filled.
//
// Threads.  The tab writes the parameters, bTimeEqualizedActive,
// peAveragedType and bReset as single words; bReset is served at the start
// of the next process call.  The process reads each of these words once per
// frame (the types into peAveragedTypeOfFrame), so a write counts whole from
// the next frame; a radius the process clamps is stored back.  The radius warnings of the process are posted
// (no lock, no allocation).
#include "core/common/delay.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreCardioAveraging
{
    T_BOOL bActive;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumMeChannels;                       // ME
    T_INT iNumEcgChannels;                      // EC, must be 1
    T_FLOAT fPreDelayPowerShortBufferSizeInSec;
    T_INT iPreDelayPowerShortBufferSize;        // P
    T_FLOAT fDelayBufferSizeInSec;
    T_INT iDelayBufferSize;                     // R: history ring length
    T_BOOL bTimeEqualizedEnable;
    T_BOOL bTimeEqualizedActive;
    T_INT iTimeEqualizedMaxNumRWaves;
    T_INT iNumRWavesToIgnore;
    T_INT iNumRWavesIgnored;
    T_INT iNumAveraged;                         // N
    T_INT iTimeEqualizedNumRWaves;              // n
    T_INT iTimeEqualizedNumAveraged;            // N_TE
    T_INT iTimeEqualizedWritePos;               // Wp
    T_INT iTimeEqualizedBufferSize;             // T
    T_FLOAT fTimeEqualizedBufferSizeInSec;
    T_INT iLastRPeakIndex;
    T_FLOAT fDesiredRWaveDistanceInSec;
    T_INT iDesiredRWaveDistance;                // D
    T_FLOAT fAverageBufferSizeInSec;
    T_INT iAveragedBufferLength;                // A
    T_FLOAT fAverageBufferCopyRadiusInSec;
    T_FLOAT fTimeEqualizedBufferCopyRadiusInSec;
    T_INT* peAveragedType;                      // [ME] 0, 1, 2
    T_INT* peAveragedTypeOfFrame;               // [ME] the types read once for the frame being processed
    T_BOOL bReset;                              // request, served at the next frame
    // Odd while the process (or a reset) writes the averaged beats, even
    // otherwise; a reader on another thread takes a beat only when the
    // serial was even before its copy and unchanged after it
    // (TovixAlgCoreCardioAveragingCopyBeat).
    T_INT iBeatSerial;
    T_FLOAT** ppfModuleIn;                      // [ME + 2 EC][F]
    T_FLOAT** ppfPreDelayPowerShortIn;          // [ME + 2 EC][F]
    T_FLOAT* pfPreDelayPowerShortBufferMeMean;  // [ME]
    T_FLOAT* ppfPreDelayPowerShortBufferMePower;  // [ME]
    T_FLOAT** ppfDelayIn;                       // [2 (ME + EC)][F]
    T_FLOAT** ppfTimeEqualizedBuffer;           // [ME + EC][T]
    T_FLOAT** ppfSumBuffer;                     // [ME + EC][A]
    T_FLOAT** ppfTimeEqualizedSumBuffer;        // [ME + EC][T]
    T_FLOAT** ppfAverageBufferMe;               // [ME][A]
    T_FLOAT* pfRPeakImpact;                     // [ME]
    T_FLOAT** ppfAverageBufferEcg;              // [EC][A]
    T_FLOAT* pfSumPower;                        // [ME]
    T_FLOAT** ppfTimeEqualizedAverageBufferMe;  // [ME][T]
    T_FLOAT* pfTimeEqualizedRPeakImpact;        // [ME]
    T_FLOAT** ppfTimeEqualizedAverageBufferEcg; // [EC][T]
    T_FLOAT* pfTimeEqualizedSumPower;           // [ME]
    double* pdPowerSum;                         // [ME] running sums over the power window
    double* pdPowerSumSq;                       // [ME]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonDelay* psDelayPreDelayPowerShort;
    tTovixAlgCoreCommonDelay* psDelaySignalMemory;
    tTovixAlgCoreCommonDelay* psDelayAlign;
    // The delays in ms the power and alignment delay lines were given by
    // default at init (from the buffer lengths), before their keys were
    // read: the INI text writes only the rows set otherwise, so that rows
    // left at the default follow the buffer lengths of the next start.
    T_FLOAT fPreDelayPowerShortDefaultDelayInMs;
    T_FLOAT fDelayAlignDefaultDelayInMs;
} tTovixAlgCoreCardioAveraging;

const tTovixAlgCoreModuleType* TovixAlgCoreCardioAveragingGetType();

tTovixAlgCoreCardioAveraging* TovixAlgCoreCardioAveragingInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const char* pcKey, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumMeChannels,
                                                              T_INT iNumEcgChannels);
// ppfMe [ME][F], ppfEcg [EC][F], ppfRWave [EC][F], ppfAveragedOut [ME][A].
void TovixAlgCoreCardioAveragingProcess(tTovixAlgCoreCardioAveraging* ps, T_FLOAT** ppfMe, T_FLOAT** ppfEcg,
                                        T_FLOAT** ppfRWave, T_FLOAT** ppfAveragedOut);
// Copies iLength samples of an averaged beat (bEcg: ECG row iRow, else ME
// row iRow) for a reader on another thread.  1 when the copy is one whole
// beat; 0 (pfOut then undefined) when the process wrote during the copy.
int TovixAlgCoreCardioAveragingCopyBeat(const tTovixAlgCoreCardioAveraging* ps, int bEcg, int iRow, float* pfOut,
                                        int iLength);
int TovixAlgCoreCardioAveragingReset(tTovixAlgCoreCardioAveraging* ps);
int TovixAlgCoreCardioAveragingFree(tTovixAlgCoreCardioAveraging* ps);

#endif
