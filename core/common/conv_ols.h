#ifndef TOVIX_CORE_COMMON_CONV_OLS_H
#define TOVIX_CORE_COMMON_CONV_OLS_H
// Uniformly partitioned overlap-save convolution, per channel: channel i is
// filtered by response i of a per-channel store, scaled by the store's gain
// of the channel.  The response is cut into partitions of one frame (N
// taps), each transformed once with a real FFT of length F (the smallest
// power of two not below 2N - 1); every frame the spectrum of the last F
// input samples enters a circular history and the output is the inverse
// transform of the sum of history spectra times partition spectra.  No
// latency: the output of a frame holds the convolution up to its last input
// sample.
//
// Threads.  Each channel's partitions and history form one set, built off
// the processing thread (SetFilter, owner init, GUI) and taken over at the
// top of the next Process through a frame swap of its own; the channel then
// starts from silence (empty history and time buffer) while the other
// channels go on without a gap.  Sets that came back are freed by the next
// SetFilter of the channel, or by Free.  The builder FFT set-up and work
// buffer belong to the builder side; Process uses its own set-up and never
// allocates, locks, waits or logs.  Builders must not run concurrently.
#include <atomic>

#include "core/common/conv_params.h"
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Partitions and history of one channel.
typedef struct tTovixAlgCoreCommonConvOlsChannel
{
    T_INT iNumBlocks;                          // partitions P, at least 1
    T_INT iInputBufferOffset;                  // history slot of the newest spectrum, below P
    T_INT iNumBins;                            // B, the owner's bins when built
    tTovixAlgCoreComplex** ppcFilter;          // [P][B] partition spectra
    tTovixAlgCoreComplex** ppcInputBufferFreq; // [P][B] circular history of input spectra
} tTovixAlgCoreCommonConvOlsChannel;

typedef struct tTovixAlgCoreCommonConvOls
{
    T_BOOL bActive;                            // selectors run the engine only while set
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonConvParams* psParams;   // the selector's store (not owned)
    T_INT iFftLength;                          // F
    T_INT iNumBins;                            // B = F/2 + 1
    T_INT iFrameshift;                         // N
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    T_FLOAT** ppfInputBufferTime;              // [channels][F] last F gained input samples, newest last
    tTovixAlgCoreComplex* pcOutputBufferFreq;  // [B] work spectrum of the processing side
    T_FLOAT* pfOutputBufferTime;               // [F] work buffer of the processing side
    T_FLOAT* pfFftInBuffer;                    // [F] builder work buffer
    tTovixAlgCorePalFft* psFft;                // processing side
    tTovixAlgCorePalFft* psFftBuilder;         // builder side
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonConvOlsChannel>* psSwap;  // [channels]
    tTovixAlgCoreCommonConvOlsChannel** ppsCurrent;  // [channels] sets of the frame (processing side)
    std::atomic<T_BOOL> bResetPending;         // state is cleared at the next frame
} tTovixAlgCoreCommonConvOls;

// Key "Ols", arrays and the parameter set ("Active").
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvOlsGetType();
// Transform length of the engines for frame shift N: the smallest power of
// two not below 2N - 1.
T_INT TovixAlgCoreCommonConvFftLength(T_INT iFrameshift);

// Number of partitions of iTaps taps in blocks of N: (taps - 1) / N + 1
// (truncating), so an empty response still has one (silent) partition.
T_INT TovixAlgCoreCommonConvNumBlocks(T_INT iTaps, T_INT iFrameshift);
// Spectrum of iCount taps (0 allowed) placed at the start of an F-sample
// work buffer, zeros behind, into B bins.  Builder side.
void TovixAlgCoreCommonConvPartitionSpectrum(tTovixAlgCorePalFft* psFft, T_FLOAT* pfWork, T_INT iFftLength,
                                             const T_FLOAT* pfTaps, T_INT iCount, tTovixAlgCoreComplex* pcOut);

// Spectra of partitions 0 .. iNumBlocks - 1 of iTaps taps in blocks of N
// (the partitions past the taps silent) into ppcOut[k].  Builder side.
void TovixAlgCoreCommonConvPartitionSpectra(tTovixAlgCorePalFft* psFft, T_FLOAT* pfWork, T_INT iFftLength,
                                            const T_FLOAT* pfTaps, T_INT iTaps, T_INT iFrameshift, T_INT iNumBlocks,
                                            tTovixAlgCoreComplex* const* ppcOut);

// Keys under pcPrefix + "Ols".  Null on failure.
tTovixAlgCoreCommonConvOls* TovixAlgCoreCommonConvOlsInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psConfig,
                                                          tTovixAlgCoreCommonConvParams* psParams,
                                                          const char* pcPrefix, T_INT iFrameshift,
                                                          T_FLOAT fSampleRate, T_INT iNumChannels);
// ppfInput [channels][N], ppfOutput [channels][N]; a row may be both.
void TovixAlgCoreCommonConvOlsProcess(tTovixAlgCoreCommonConvOls* psOls, T_FLOAT** ppfInput, T_FLOAT** ppfOutput);
// Histories and time buffers are cleared at the next frame.  0.
int TovixAlgCoreCommonConvOlsReset(tTovixAlgCoreCommonConvOls* psOls);
// Rebuilds channel c from the store (cap: the store's) and publishes it.
// 0, -1 for a bad channel, or the allocator's error: the channel then keeps
// the set it had.
int TovixAlgCoreCommonConvOlsSetFilter(tTovixAlgCoreCommonConvOls* psOls, T_INT iChannel);
// No processing may run.  0 or the first error.
int TovixAlgCoreCommonConvOlsFree(tTovixAlgCoreCommonConvOls* psOls);

// ----------------------------------------- head of the non-uniform engine
// The non-uniform engine keeps the head's channel sets in its own sets, so
// that head and tail change at the same frame.

// As Init, without building any channel set.
tTovixAlgCoreCommonConvOls* TovixAlgCoreCommonConvOlsInitHead(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              tTovixAlgCoreCommonConvParams* psParams,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumChannels);
// Builder side: a new set of channel c from the first min(length, iCap)
// taps of the stored response, with an empty history.  Null on failure.
tTovixAlgCoreCommonConvOlsChannel* TovixAlgCoreCommonConvOlsBuildChannel(tTovixAlgCoreCommonConvOls* psOls,
                                                                         T_INT iChannel, T_INT iCap);
void TovixAlgCoreCommonConvOlsFreeChannel(tTovixAlgCoreCommonConvOls* psOls, tTovixAlgCoreCommonConvOlsChannel* psSet);
// Processing side: one frame with the given sets ([channels], null rows
// give silence); no frame swap.
void TovixAlgCoreCommonConvOlsProcessSets(tTovixAlgCoreCommonConvOls* psOls,
                                          tTovixAlgCoreCommonConvOlsChannel* const* ppsSets, T_FLOAT** ppfInput,
                                          T_FLOAT** ppfOutput);
// Processing side: clears the time buffers, and the histories of the given
// sets (null: none).
void TovixAlgCoreCommonConvOlsClear(tTovixAlgCoreCommonConvOls* psOls,
                                    tTovixAlgCoreCommonConvOlsChannel* const* ppsSets);

#endif
