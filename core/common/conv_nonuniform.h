#ifndef TOVIX_CORE_COMMON_CONV_NONUNIFORM_H
#define TOVIX_CORE_COMMON_CONV_NONUNIFORM_H
// Non-uniformly partitioned convolution with the tail on worker jobs, per
// channel and as a matrix.  No added latency: the output of a frame is the
// full linear convolution up to its last input sample.
//
// The first 2N taps (N: frame shift) are filtered by a uniform overlap-save
// head engine on the processing thread.  The taps from 2N on are cut into
// blocks that double every second block (N, N, 2N, 2N, 4N, 4N, ...; the last
// one may stand alone); the pair of blocks of size f starts at tap 2f, and
// the pair is convolved by one overlap-save transform of length 2f (the
// second block as a second partition of f) on a job of the job pool once
// every f/N frames; its output is due one block period after its submission.
// Per frame the processing thread copies the input into a ring and adds N
// samples of every block size's finished output; once the frame's output is
// complete it starts the block sizes that are due, on their input up to the
// end of the previous frame, which it gathers from the ring itself (2f
// samples per input once every f/N frames).  Sizes of up to 4N it computes
// itself (a few transforms of at most 8N points, cheaper than waking another
// thread every frame); the larger sizes are due one block period (at least 8
// frames) later, so that no job has to finish within a frame.  Per channel,
// the larger sizes due in a frame go to one job (one worker woken, not one
// per size: their transforms cost little beside a wake-up); in the matrix,
// whose block jobs transform every input and output, each goes to a job of
// its own, so that the workers share them.  The ring length C is 2N plus the sum of the block sizes.
//
// Gains: the store's gains act on the whole response.  Per channel, the
// channel gain scales the input of head and tail alike; in the matrix the
// input gain scales the input (the caller's frame in place, and the ring),
// the path gains of the submitting frame travel with each block job, and the
// output gain scales the tail's output as it scales the head's.
//
// Threads and waiting.  Everything the engine builds (ring, blocks, their
// job records and FFT set-ups, and the head's partitions of the first 2N
// taps) is one set, built off the processing thread (UpdatePartitions: owner
// init, GUI) and taken over at the top of the next Process through the
// engine's frame swap; head and tail then restart from silence together.  A
// set that came back may still have jobs running: the builder waits for them
// before it frees the set (next UpdatePartitions, or Free).  On the
// processing thread the engine allocates and frees nothing.  A submission
// neither locks nor waits (the job pool's core submission); the processing
// thread waits only for a block job before it reads its output; that job was
// submitted one block period earlier, so the wait is bounded by the job's
// own work when the pool keeps up.  Block jobs never share work buffers:
// each of the three job records of a block size has its own input and
// output rows, spectra and FFT set-up; a job reads the input spectra its
// predecessor kept, which the processing thread waited for (to read its
// output) before it submitted this one.  Without a job pool every job runs
// at once on the calling thread, with bit-identical results.
#include <atomic>

#include "core/common/conv_ols.h"
#include "core/common/conv_ols_cpu.h"
#include "core/common/conv_params.h"
#include "core/pal/fft.h"
#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreCommonConvNonuniformBlock;
struct tTovixAlgCoreCommonConvNonuniformSet;

// One job record of a block size (three per size: submitted, running,
// read).
typedef struct tTovixAlgCoreCommonConvNonuniformJob
{
    tTovixAlgCoreJob sJob;                       // block job last submitted with this record
    struct tTovixAlgCoreCommonConvNonuniformBlock* psBlock;
    struct tTovixAlgCoreCommonConvNonuniformJob* psPrevious;  // record of the submission before this one
    struct tTovixAlgCoreCommonConvNonuniformJob* psNextDue;   // next record of the same job, or null
    T_FLOAT** ppfSignal;                         // [inputs][2f] input rows; per channel also the output
    T_FLOAT** ppfSignalOut;                      // [outputs][2f] output rows (matrix only)
    tTovixAlgCoreComplex** ppcSignalIn;          // [inputs][f + 1] input spectra, kept for the next submission
    tTovixAlgCoreComplex** ppcSignalOut;         // [outputs (per channel: 1)][f + 1] output spectra
    T_FLOAT** ppfGainInternal;                   // [inputs][outputs] path gains of the submitting frame (matrix)
    tTovixAlgCorePalFft* psFft;                  // real FFT of length 2f, this record's own
} tTovixAlgCoreCommonConvNonuniformJob;

// One block size f: its even block (taps 2f .. 3f - 1) and, where the
// response reaches on, its odd block (3f .. 4f - 1).  Both take the same 2f
// input samples one block period apart, so one transform per submission
// serves both: the odd block multiplies the input spectrum of the previous
// submission.
typedef struct tTovixAlgCoreCommonConvNonuniformBlock
{
    tTovixAlgCoreCommonConvNonuniformJob pBlockJobs[3];
    tTovixAlgCoreComplex*** pppcImpres;          // [inputs][outputs (per channel: 1)][f + 1] even block
    tTovixAlgCoreComplex*** pppcImpresOdd;       // the same for the odd block, or null
    T_BOOL** ppbUsed;                            // [inputs][outputs (per channel: 1)] spectrum not all zero
    T_BOOL** ppbUsedOdd;                         // the same for the odd block, or null
    T_INT iOffset;                               // first tap of the even block: 2f
    T_INT iSize;                                 // f
    T_INT iFill;                                 // samples gathered since the last submission (processing thread)
    T_INT iReadOffset;                           // within the read slot's output (processing thread)
    T_INT iSubmitSlot;                           // 0..2 (processing thread)
    T_INT iReadSlot;                             // 0..2 (processing thread)
    struct tTovixAlgCoreCommonConvNonuniformSet* psSet;
} tTovixAlgCoreCommonConvNonuniformBlock;

// Everything one response set needs; see above.
typedef struct tTovixAlgCoreCommonConvNonuniformSet
{
    T_INT iFrameshift;                           // N
    T_INT iNumInputs;                            // channels (per channel) or inputs
    T_INT iNumOutputs;                           // channels (per channel) or outputs
    T_BOOL bDiagonal;                            // per channel: input c feeds output c only
    T_INT iNumBlocks;                            // block sizes (records of psBlock)
    T_INT iRingLength;                           // C
    T_INT iWritePosition;                        // ring position of the next frame
    T_FLOAT** ppfSignalBuffer;                   // [inputs][C] ring of gained input samples
    tTovixAlgCoreCommonConvNonuniformBlock* psBlock;  // [block sizes]
    tTovixAlgCoreCommonConvOlsChannel** ppsHeadChannel;   // [channels] head sets (per channel)
    tTovixAlgCoreCommonConvOlsCpuInput** ppsHeadInput;    // [inputs] head sets (matrix)
    tTovixAlgCoreMemManagement* psMem;           // where the set lives
} tTovixAlgCoreCommonConvNonuniformSet;

typedef struct tTovixAlgCoreCommonConvNonuniform
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreProfiler* psProfilerBuffer;     // "Buffer" ("Buffering")
    tTovixAlgCoreProfiler* psProfilerAdd;        // "Add" ("Adding")
    tTovixAlgCoreCommonConvParams* psParams;     // not owned
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumChannels;
    tTovixAlgCoreCommonConvOls* psHead;
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonConvNonuniformSet> sSwap;
    std::atomic<T_BOOL> bResetPending;
} tTovixAlgCoreCommonConvNonuniform;

typedef struct tTovixAlgCoreCommonConvNonuniformMatrix
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreProfiler* psProfilerBuffer;
    tTovixAlgCoreProfiler* psProfilerAdd;
    tTovixAlgCoreCommonConvMatrixParams* psParams;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumInputs;
    T_INT iNumOutputs;
    tTovixAlgCoreCommonConvOlsCpu* psHead;
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonConvNonuniformSet> sSwap;
    std::atomic<T_BOOL> bResetPending;
} tTovixAlgCoreCommonConvNonuniformMatrix;

// Key "Nonuniform", parameter "Active".  The head engine reads its keys under
// prefix + "Nonuniform" + "Ols" (matrix: "OlsCpu").
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvNonuniformGetType();
const tTovixAlgCoreModuleType* TovixAlgCoreCommonConvNonuniformMatrixGetType();

// Block sizes of the tail of an L-tap response at frame shift N: writes at
// most iMax sizes (null: none) and returns the number of blocks; *piRing
// receives C (may be null).
T_INT TovixAlgCoreCommonConvNonuniformPartition(T_INT iLength, T_INT iFrameshift, T_INT* piSizes, T_INT iMax,
                                                T_INT* piRing);

// --------------------------------------------------------------- per channel

tTovixAlgCoreCommonConvNonuniform* TovixAlgCoreCommonConvNonuniformInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        const tTovixAlgCoreConfig* psConfig,
                                                                        tTovixAlgCoreCommonConvParams* psParams,
                                                                        const char* pcPrefix, T_INT iFrameshift,
                                                                        T_FLOAT fSampleRate, T_INT iNumChannels);
void TovixAlgCoreCommonConvNonuniformProcess(tTovixAlgCoreCommonConvNonuniform* psNu, T_FLOAT** ppfInput,
                                             T_FLOAT** ppfOutput);
// Ring, job buffers and head are cleared at the next frame.  0.
int TovixAlgCoreCommonConvNonuniformReset(tTovixAlgCoreCommonConvNonuniform* psNu);
// Rebuilds every block and the head from the store and publishes the set.
// 0, or the first error (-1 when an FFT set-up cannot be made): the engine
// then keeps the set it had.
int TovixAlgCoreCommonConvNonuniformUpdatePartitions(tTovixAlgCoreCommonConvNonuniform* psNu);
// Frees every set the engine holds, after their jobs.  No processing may run.
void TovixAlgCoreCommonConvNonuniformFreePartitions(tTovixAlgCoreCommonConvNonuniform* psNu);
int TovixAlgCoreCommonConvNonuniformFree(tTovixAlgCoreCommonConvNonuniform* psNu);

// -------------------------------------------------------------------- matrix

tTovixAlgCoreCommonConvNonuniformMatrix* TovixAlgCoreCommonConvNonuniformMatrixInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, tTovixAlgCoreCommonConvMatrixParams* psParams, const char* pcPrefix,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumInputs, T_INT iNumOutputs);
// ppfInput [inputs][N] (scaled in place by the input gains), ppfOutput
// [outputs][N].
void TovixAlgCoreCommonConvNonuniformMatrixProcess(tTovixAlgCoreCommonConvNonuniformMatrix* psNu, T_FLOAT** ppfInput,
                                                   T_FLOAT** ppfOutput);
int TovixAlgCoreCommonConvNonuniformMatrixReset(tTovixAlgCoreCommonConvNonuniformMatrix* psNu);
int TovixAlgCoreCommonConvNonuniformMatrixUpdatePartitions(tTovixAlgCoreCommonConvNonuniformMatrix* psNu);
void TovixAlgCoreCommonConvNonuniformMatrixFreePartitions(tTovixAlgCoreCommonConvNonuniformMatrix* psNu);
int TovixAlgCoreCommonConvNonuniformMatrixFree(tTovixAlgCoreCommonConvNonuniformMatrix* psNu);

#endif
