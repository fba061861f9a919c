#ifndef TOVIX_CORE_COMMON_FIR_CONVOLUTION_H
#define TOVIX_CORE_COMMON_FIR_CONVOLUTION_H
// Per-channel FIR filter in the time domain with its own coefficient files
// (".fir": an int32 count, then that many float32 coefficients): channel c
// is filtered by the first iFilterOrder coefficients of its row.  Every
// channel starts with the unit impulse ("dirac").  Used by owners that need
// a short filter per channel (a channel strip, a utility without
// configuration); the GUI replaces coefficient files at run time.
//
// Threads.  The coefficient rows, names and read results belong to the
// builder side (owner init, GUI): LoadFile reads a file into the channel's
// row (coefficients beyond the file's count are cleared, so a shorter file
// does not leave taps of the longer one) and publishes a snapshot of all
// rows, which Process takes over at the top of its next frame.  A failed
// read keeps the channel's coefficients and name and stores the negative
// read result.  Process never allocates, locks, waits or logs, and works in
// place (each input sample is stored before its output sample is written).
#include <atomic>

#include "core/runtime/config.h"
#include "core/runtime/frame_swap.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

// Coefficients as Process uses them: per channel the first iFilterOrder
// coefficients, reversed.
typedef struct tTovixAlgCoreCommonFirConvolutionSet
{
    T_INT iNumChannels;
    T_INT iFilterOrder;
    T_FLOAT** ppfReversed;           // [channels][order]
} tTovixAlgCoreCommonFirConvolutionSet;

typedef struct tTovixAlgCoreCommonFirConvolution
{
    T_BOOL bActive;                  // default 1
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumChannels;
    T_INT iFilterOrder;              // builder side: taps summed, 1 .. iNumFilterTaps (SetFilterOrder)
    T_INT iNumFilterTaps;            // length of each coefficient row, at least 1
    T_INT iWritePosition;            // ring position shared by all channels
    T_INT* piNumTapsRead;            // [channels] last read result (1 for the initial impulse)
    char** ppcFileNames;             // [channels][256]
    char pcCommonPath[256];          // folder of the file names as the file gives it (joined as it is)
    T_FLOAT** ppfSignalBuffer;       // [channels][taps] rings (the first iFilterOrder places used)
    T_FLOAT** pfFilterCoefficients;  // [channels][taps] builder-side rows
    T_FLOAT* pfReadBuffer;           // [taps] builder: a file is read here first
    tTovixAlgCoreFrameSwapOf<tTovixAlgCoreCommonFirConvolutionSet> sSwap;
    std::atomic<T_BOOL> bResetPending;
} tTovixAlgCoreCommonFirConvolution;

// Key and long name "Convolution"; parameters "FirConvolutionActive",
// "FirConvolutionNumFilterTaps" and "FirConvolutionNumFilterOrder" under the
// owner's prefix as given (no module key is added); the file names
// ("FirConvolutionImpResFileName_%d", each joined to
// "FirConvolutionCommonPath") in a table of their own.
const tTovixAlgCoreModuleType* TovixAlgCoreCommonFirConvolutionGetType();

tTovixAlgCoreCommonFirConvolution* TovixAlgCoreCommonFirConvolutionInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                        tTovixAlgCoreProfiler* psProfilerParent,
                                                                        const tTovixAlgCoreConfig* psConfig,
                                                                        const char* pcPrefix, T_INT iFrameshift,
                                                                        T_FLOAT fSampleRate, T_INT iNumChannels,
                                                                        T_INT iNumTaps);
// ppfInput [channels][N] -> ppfOutput [channels][N]; rows may be the same.
void TovixAlgCoreCommonFirConvolutionProcess(tTovixAlgCoreCommonFirConvolution* psFir, T_FLOAT** ppfInput,
                                             T_FLOAT** ppfOutput);
// Rings cleared at the next frame (the write position is kept).  0.
int TovixAlgCoreCommonFirConvolutionReset(tTovixAlgCoreCommonFirConvolution* psFir);
int TovixAlgCoreCommonFirConvolutionFree(tTovixAlgCoreCommonFirConvolution* psFir);
// Number of coefficients read (at most iNumFilterTaps), the negative read
// error (-1 open, -2 count, -3 short), or -1 for a channel out of range or a
// name of 256 bytes or more.
int TovixAlgCoreCommonFirConvolutionLoadFile(tTovixAlgCoreCommonFirConvolution* psFir, const char* pcFileName,
                                             T_INT iChannel);
// Builder call: the filter uses the first iOrder coefficients (clamped to
// 1 .. iNumFilterTaps) from its next frame.  The order in use, or -1 when
// the new taps cannot be published (nothing changed).
int TovixAlgCoreCommonFirConvolutionSetFilterOrder(tTovixAlgCoreCommonFirConvolution* psFir, T_INT iOrder);
// piNumTapsRead[channel], or -1 for a channel out of range.
int TovixAlgCoreCommonFirConvolutionGetNumTapsRead(const tTovixAlgCoreCommonFirConvolution* psFir, T_INT iChannel);

#endif
