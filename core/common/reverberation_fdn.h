#ifndef TOVIX_CORE_COMMON_REVERBERATION_FDN_H
#define TOVIX_CORE_COMMON_REVERBERATION_FDN_H
// Feedback-delay-network reverberation of the audio-effects channel strip:
// eight circular delay lines whose outputs are added to the dry signal and
// fed back into all lines through a scattering matrix M and a gain per line:
//   y[n] = x[n] + sum_k s_k[n],   s_k[n] = v_k[n - D_k],
//   v[n] = g o (M s[n] + x[n] 1).
// Every channel of the frame runs its own network (own line contents) with
// the shared lengths, matrix and gains; reset clears every channel.
//
// Defaults: lengths 1, 2, 4, ..., 128 samples, gains 0.4, diagonal 0.8 and
// 0.2/7 elsewhere (rows sum to 1).  Keys under the owner's prefix:
// "Active", "DelayLine%dDelay" (samples, 1 .. 44100), "DelayLine%dGain",
// "FeedbackMatrixIn%dOut%d" (element (p, q): line q's output into line p).
//
// Threads.  The tab writes matrix elements and gains with single stores and
// changes lengths through ...SetDelay, which clears the line (zeros only)
// and resets its position before it stores the new length; the processing
// thread loads each length and position once per frame and keeps them in
// range.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_FDN_NUM_LINES = 8,
    TOVIX_FDN_MAX_DELAY = 44100  // samples per line at any sample rate
};

typedef struct tTovixAlgCoreCommonReverberationFdnMatrix
{
    T_INT iSize;        // N
    T_FLOAT* pfMatrix;  // [N * N] row-major
    T_FLOAT* pfBuffer;  // [N] scratch for in-place products
} tTovixAlgCoreCommonReverberationFdnMatrix;

typedef struct tTovixAlgCoreCommonReverberationFdnGains
{
    T_INT iNumGains;
    T_FLOAT* pfGains;  // [iNumGains]
} tTovixAlgCoreCommonReverberationFdnGains;

typedef struct tTovixAlgCoreCommonReverberationFdnDelayLine
{
    T_INT iDelay;        // current length, 1 .. iMaxDelay
    T_INT iPosition;     // 0 .. iDelay - 1, shared by the channels
    T_FLOAT* pfData;     // [iNumChannels * iMaxDelay], channel c at c * iMaxDelay
    T_INT iMaxDelay;     // capacity per channel
    T_INT iNumChannels;  // channels held in pfData
} tTovixAlgCoreCommonReverberationFdnDelayLine;

typedef struct tTovixAlgCoreCommonReverberationFdn
{
    T_BOOL bActive;  // key "Active"
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_INT iNumDelayLines;  // 8
    tTovixAlgCoreCommonReverberationFdnMatrix* psScatteringMatrix;
    tTovixAlgCoreCommonReverberationFdnGains* psGains;
    tTovixAlgCoreCommonReverberationFdnDelayLine* psDelayLines;  // [8]
    T_FLOAT* pfBuffer;  // [8] line outputs, then line inputs, of one sample
} tTovixAlgCoreCommonReverberationFdn;

const tTovixAlgCoreModuleType* TovixAlgCoreCommonReverberationFdnGetType();

// Null configuration: the defaults above.
tTovixAlgCoreCommonReverberationFdn* TovixAlgCoreCommonReverberationFdnInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, const char* pcPrefix, T_INT iFrameshift, T_INT iNumChannels,
    T_FLOAT fSampleRate);
// ppfInput, ppfOutput [channels][frameshift]; may be the same frame.
void TovixAlgCoreCommonReverberationFdnProcess(tTovixAlgCoreCommonReverberationFdn* psFdn, T_FLOAT** ppfInput,
                                               T_FLOAT** ppfOutput);
// Clears every line of every channel; lengths, matrix and gains stay.  0.
int TovixAlgCoreCommonReverberationFdnReset(tTovixAlgCoreCommonReverberationFdn* psFdn);
int TovixAlgCoreCommonReverberationFdnFree(tTovixAlgCoreCommonReverberationFdn* psFdn);

// Clears the line (all channels), position 0, then the length (1 .. iMaxDelay).
void TovixAlgCoreCommonReverberationFdnSetDelay(tTovixAlgCoreCommonReverberationFdnDelayLine* psLine, T_INT iDelay);
// 0, or -1 for a null record, N <= 0 or a failed allocation.
int TovixAlgCoreCommonReverberationFdnMatrixInit(tTovixAlgCoreCommonReverberationFdnMatrix* psMatrix, T_INT iSize,
                                                 const T_FLOAT* pfValues, tTovixAlgCoreMemManagement* psMem);
int TovixAlgCoreCommonReverberationFdnMatrixFree(tTovixAlgCoreCommonReverberationFdnMatrix* psMatrix,
                                                 tTovixAlgCoreMemManagement* psMem);
// out = M in; in and out may overlap.
void TovixAlgCoreCommonReverberationFdnMatrixMultiply(tTovixAlgCoreCommonReverberationFdnMatrix* psMatrix,
                                                      const T_FLOAT* pfIn, T_FLOAT* pfOut);
// 0, or -1 for a null record or values, or 1 when the allocation failed.
int TovixAlgCoreCommonReverberationFdnGainsInit(tTovixAlgCoreCommonReverberationFdnGains* psGains, T_INT iNumGains,
                                                const T_FLOAT* pfValues, tTovixAlgCoreMemManagement* psMem);

#endif
