#ifndef TOVIX_CORE_PAL_FFT_H
#define TOVIX_CORE_PAL_FFT_H

// Fast Fourier transforms of the vector layer (single precision, FFTW3
// underneath).
//
// A module creates one set-up per transform length and type in its init
// function, uses it in every frame and frees it in its free function.  All
// memory of a set-up is booked in the caller's memory context: the record
// "tTovixAlgCorePalFft", the plan record "cIppiSpecArea" and the two aligned
// staging buffers "cIppiSpecBuffer" (input side) and "cIppiBuffer" (output
// side).  FFTW's own plan memory is outside the context.
//
// Layout and scaling:
// - Real transform of N samples: N/2 + 1 complex bins, bin k at k * fs / N,
//   from 0 up to and including fs / 2 (for even N); the imaginary parts of
//   bin 0 and bin N/2 are 0.  The inverse expects the same layout.
// - Forward transforms are unscaled sums; inverse transforms divide by N, so
//   forward followed by inverse returns the input.
// - Source and destination may be any 4-byte aligned rows; rows that are not
//   16-byte aligned go through the staging buffers.  No transform changes its
//   source, and source and destination may even be the same buffer.
//
// Threading: Init and Free plan and destroy under one process-wide mutex and
// belong to module init/free (never the processing thread).  A transform
// allocates, locks and logs nothing in normal operation; one set-up serves
// one thread at a time, different set-ups are independent.
//
// Planning: Init measures candidate algorithms on the set-up's own buffers
// (FFTW_MEASURE) unless another effort is chosen, which costs from a few ms
// (N = 64) to several hundred ms (N >= 1024) per length and type the first
// time.  What the planner learns is kept for the rest of the process and, once
// a wisdom file is in use, written there after every set-up that had to be
// planned, so that the next start finds its plans in milliseconds.  The
// effort comes from TovixAlgCorePalFftSetPlanningEffort, else from the
// environment variable TOVIX_FFT_PLANNING ("estimate", "measure" or
// "patient"), else it is "measure".  The test programs and the fuzz targets
// set "estimate": their hundreds of short processes (or inputs) would
// otherwise spend most of their time planning, and estimated plans give the
// same results run after run.

#include "core/runtime/types.h"

struct tTovixAlgCoreMemManagement;

enum
{
    TOVIX_PAL_FFT_REAL = 1,
    TOVIX_PAL_FFT_COMPLEX = 2
};

typedef struct tTovixAlgCorePalFft
{
    void* pvRealSpec;              // plans of the real transform (type 1), in the spec area
    void* pvComplexSpec;           // plans of the complex transform (type 2), in the spec area
    T_INT iSpecSize;               // bytes of pcSpecArea
    unsigned char* pcSpecArea;     // "cIppiSpecArea"
    T_INT iSpecBufferSize;         // bytes of pcSpecBuffer
    unsigned char* pcSpecBuffer;   // "cIppiSpecBuffer": input staging
    T_INT iBufferSize;             // bytes of pcBuffer
    unsigned char* pcBuffer;       // "cIppiBuffer": output staging
    T_INT iType;                   // TOVIX_PAL_FFT_REAL or TOVIX_PAL_FFT_COMPLEX
    T_INT iOrder;                  // nearest integer to log2 N
    struct tTovixAlgCoreMemManagement* psMem;  // context that holds the record and its blocks
    T_INT iLength;                 // N; every N >= 1 is transformed exactly
    T_FLOAT fInverseScale;         // 1 / N
    T_FLOAT* pfStageIn;            // 64-byte aligned start within pcSpecBuffer
    T_FLOAT* pfStageOut;           // 64-byte aligned start within pcBuffer
    T_INT iPlanSource;             // TOVIX_PAL_FFT_PLANNED_* : how the plans were had
    T_INT iRowAlignMask;           // rows r with (r & mask) == 0 run without staging (-1: none)
} tTovixAlgCorePalFft;

// Planning efforts (FFTW_ESTIMATE, FFTW_MEASURE, FFTW_PATIENT).  A patient
// search times a superset of the measured candidates, so its plan is the
// faster of both by the planner's own measurement; it takes about ten times
// as long to plan.
enum
{
    TOVIX_PAL_FFT_PLAN_DEFAULT = -1,  // environment variable, else measure
    TOVIX_PAL_FFT_PLAN_ESTIMATE = 0,
    TOVIX_PAL_FFT_PLAN_MEASURE = 1,
    TOVIX_PAL_FFT_PLAN_PATIENT = 2
};

// Where the plans of a set-up came from (iPlanSource).
enum
{
    TOVIX_PAL_FFT_PLANNED_ESTIMATED = 0,  // heuristics only, nothing timed
    TOVIX_PAL_FFT_PLANNED_MEASURED = 1,   // timed now, at this Init
    TOVIX_PAL_FFT_PLANNED_FROM_WISDOM = 2 // known from the wisdom (file or an earlier Init)
};

// Effort of the set-ups made from now on; TOVIX_PAL_FFT_PLAN_DEFAULT goes
// back to the environment variable or "measure".  Set-ups made earlier keep
// their plans.
void TovixAlgCorePalFftSetPlanningEffort(T_INT iEffort);
T_INT TovixAlgCorePalFftGetPlanningEffort();

// File name of the planner's wisdom inside the configuration folder.
#define TOVIX_PAL_FFT_WISDOM_FILE_NAME "fftw_wisdom.txt"

// Uses the wisdom file pcFile from now on: what it holds is loaded at once,
// and it is rewritten (through a temporary file and a rename, its folder
// created when missing) after every Init that had to plan.  Returns 0 when
// it was loaded, 1 when there is no such file, -1 when it could not be read
// or is not FFTW wisdom of this build; in the last two cases a level-1
// message says that the set-ups are planned afresh, and the file is replaced
// by the next save.  Null or "" stops using a file (returns 0).
int TovixAlgCorePalFftUseWisdomFile(const char* pcFile);
// Forgets what the planner learnt in this process (plans of live set-ups
// stay valid): the next Init of every length plans again or loads from the
// file.  For tests and benchmarks.
void TovixAlgCorePalFftForgetWisdom();

// New set-up for N-point transforms of the given type (1 real, 2 complex),
// or null: for another type (silently), for N < 1, or when memory or a plan
// cannot be had (with a level-3 message).  Nothing stays allocated then.
tTovixAlgCorePalFft* TovixAlgCorePalFftInit(struct tTovixAlgCoreMemManagement* psMem, T_INT iLength, T_INT iType);

// N real samples to N/2 + 1 bins, unscaled.
void TovixAlgCorePalFftForwardReal(tTovixAlgCorePalFft* psFft, const T_FLOAT* pfSrc, tTovixAlgCoreComplex* pcDst);
// N/2 + 1 bins to N real samples, divided by N.  The bins are left unchanged.
void TovixAlgCorePalFftInverseReal(tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc, T_FLOAT* pfDst);
// As TovixAlgCorePalFftInverseReal, but not divided by N: for callers that
// fold 1/N into a multiplication of their own.
void TovixAlgCorePalFftInverseRealUnscaled(tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc,
                                           T_FLOAT* pfDst);
// As TovixAlgCorePalFftInverseRealUnscaled for bins that the caller no
// longer needs: when bins and destination are aligned like the plans and
// apart, the transform runs on the bins themselves and may overwrite them
// (the input copy is saved); otherwise they are copied first and stay.  The
// samples are the same bits either way.
void TovixAlgCorePalFftInverseRealUnscaledConsuming(tTovixAlgCorePalFft* psFft, tTovixAlgCoreComplex* pcSrc,
                                                    T_FLOAT* pfDst);
// N complex values; direction 1 forward (unscaled), -1 inverse (divided by
// N); any other direction does nothing.
void TovixAlgCorePalFftComplex(tTovixAlgCorePalFft* psFft, const tTovixAlgCoreComplex* pcSrc,
                               tTovixAlgCoreComplex* pcDst, T_INT iDirection);

// Destroys the plans and releases the blocks and the record from the
// context they were booked in.  The caller's pointer is not cleared.
// Returns 0 (also for null).
int TovixAlgCorePalFftFree(tTovixAlgCorePalFft* psFft);

// Two-dimensional complex transforms of R rows by C columns, row-major in
// one contiguous block (element (r, c) at r * C + c), set up once at module
// init like the one-dimensional ones.  Memory is booked in the caller's
// context under the same names ("tTovixAlgCorePalFft2D", "cIppiSpecArea",
// "cIppiSpecBuffer", "cIppiBuffer"); source and destination may be any
// 4-byte aligned blocks, also the same one (blocks the plans cannot run on
// directly go through the staging buffers).  Forward is the unscaled sum,
// inverse divides by R * C (numpy's fft2 / ifft2).  A transform allocates,
// locks and logs nothing.
typedef struct tTovixAlgCorePalFft2D
{
    T_INT iRows;                   // R
    T_INT iColumns;                // C
    T_FLOAT fInverseScale;         // 1 / (R * C)
    T_INT iSpecSize;               // bytes of pcSpecArea
    unsigned char* pcSpecArea;     // "cIppiSpecArea": the two plans
    T_INT iBufferSize;             // bytes of each staging buffer
    unsigned char* pcSpecBuffer;   // "cIppiSpecBuffer": input staging
    unsigned char* pcBuffer;       // "cIppiBuffer": output staging
    T_FLOAT* pfStageIn;            // 64-byte aligned start within pcSpecBuffer
    T_FLOAT* pfStageOut;           // 64-byte aligned start within pcBuffer
    T_INT iPlanSource;             // TOVIX_PAL_FFT_PLANNED_*
    struct tTovixAlgCoreMemManagement* psMem;
} tTovixAlgCorePalFft2D;

// New set-up for R x C complex transforms, or null for R or C < 1, more than
// 2^24 points, or when memory or a plan cannot be had (level-3 message).
tTovixAlgCorePalFft2D* TovixAlgCorePalFft2DInit(struct tTovixAlgCoreMemManagement* psMem, T_INT iRows,
                                                T_INT iColumns);
// R * C complex values; direction 1 forward (unscaled), -1 inverse (divided
// by R * C); any other direction does nothing.
void TovixAlgCorePalFft2DComplex(tTovixAlgCorePalFft2D* psFft, const tTovixAlgCoreComplex* pcSrc,
                                 tTovixAlgCoreComplex* pcDst, T_INT iDirection);
// The same transforms without the division by R * C in either direction,
// for callers that normalise the result themselves anyway (one pass over the
// block less).
void TovixAlgCorePalFft2DComplexUnscaled(tTovixAlgCorePalFft2D* psFft, const tTovixAlgCoreComplex* pcSrc,
                                         tTovixAlgCoreComplex* pcDst, T_INT iDirection);
// Destroys the plans and releases the blocks.  Returns 0 (also for null).
int TovixAlgCorePalFft2DFree(tTovixAlgCorePalFft2D* psFft);

#endif
