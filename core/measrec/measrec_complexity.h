#ifndef TOVIX_CORE_MEASREC_MEASREC_COMPLEXITY_H
#define TOVIX_CORE_MEASREC_MEASREC_COMPLEXITY_H

// Computational-complexity measurement: a load generator.  While it runs,
// every frame carries out a configurable number of FFTs, FIR frames,
// inverse square roots and divisions on fresh random data, each batch
// between the start and stop stamps of its own profiler record ("FFT",
// "FIR", "ISQRT", "DIV" below the module's record), so that the running
// times appear in the profiler view.  Nothing here computes a time.
//
// The random data come from a generator of the module's own, so that the
// measurement changes neither the system's signals nor the sequence of the
// shared noise generator (the outputs stay bit-identical with and without
// it).  Results land in pcFFTOutput so that no operation can be dropped.
//
// Threads: Process and Start run on the processing thread.  The tab writes
// the enables, cycle counts and modes (read once per frame) and the request
// bytes (TovixAlgCoreFlagLoad / ...Store of shared_field.h, sequentially consistent).

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCorePalFft;
struct tTovixAlgCoreCommonFirConvolution;

typedef struct tTovixAlgCoreMeasrecMeasComplexity
{
    T_BOOL bActiveFFT;    // "ActiveFFT"
    T_BOOL bActiveFIR;    // "ActiveFIR"
    T_BOOL bActiveISQRT;  // "ActiveISQRT"
    T_BOOL bActiveDIV;    // "ActiveDIV"
    tTovixAlgCoreMemManagement* psMemManagement;  // "Complexity", "Computational complexity"
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreProfiler* psProfilerFFT;    // "FFT", "Complexity FFT"
    tTovixAlgCoreProfiler* psProfilerFIR;    // "FIR", "Complexity FIR"
    tTovixAlgCoreProfiler* psProfilerISQRT;  // "ISQRT", "Complexity ISQRT"
    tTovixAlgCoreProfiler* psProfilerDIV;    // "DIV", "Complexity DIV"
    T_BOOL bStartRequest;
    T_BOOL bStopRequest;
    T_BOOL bRunning;
    T_BOOL bStartAutomatically;  // "ComplexityMeasurementStartAutomatically"; read by the tab
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumCyclesMax;    // upper bound of every cycle count
    T_INT iNumCyclesFFT;
    T_INT iOrderFFT;        // FFT length, a power of two (2 .. 65536)
    T_INT iModeFFT;         // 0 real to complex, 1 complex to complex, other: nothing
    struct tTovixAlgCorePalFft* psFftReal;
    struct tTovixAlgCorePalFft* psFftComplex;
    T_INT iNumCyclesFIR;
    T_INT iNumTapsFIRMax;   // taps allocated in the FIR filter
    T_INT iNumTapsFIR;      // taps used
    struct tTovixAlgCoreCommonFirConvolution* psFir;
    T_INT iNumCyclesISQRT;
    T_INT iModeISQRT;       // 0 exact (double root), 1 fast, 2 approximation (both single precision)
    T_INT iNumCyclesDIV;
    T_INT iDataLength;      // max(iNumCyclesMax, iOrderFFT, iFrameshift): length of the two float arrays
    T_FLOAT* pfRandomData1;  // [iDataLength]
    T_FLOAT* pfRandomData2;  // [iDataLength]
    tTovixAlgCoreComplex* pcRandomData;  // [iOrderFFT]
    tTovixAlgCoreComplex* pcFFTOutput;   // [iOrderFFT]; [0] also gets the last root (re) and quotient (im)
    uint32_t uRandomState;   // the module's own generator
} tTovixAlgCoreMeasrecMeasComplexity;

const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecMeasComplexityGetType();

// Reads measrec.ini.  Null on failure.
tTovixAlgCoreMeasrecMeasComplexity* TovixAlgCoreMeasrecMeasComplexityInit(tTovixAlgCoreMemManagement* psParentMem,
                                                                          tTovixAlgCoreProfiler* psParentProfiler,
                                                                          T_FLOAT fSampleRate, T_INT iFrameshift);
// The same with the keys from the given list (null: defaults only).
tTovixAlgCoreMeasrecMeasComplexity* TovixAlgCoreMeasrecMeasComplexityInitFrom(
    tTovixAlgCoreMemManagement* psParentMem, tTovixAlgCoreProfiler* psParentProfiler, T_FLOAT fSampleRate,
    T_INT iFrameshift, const tTovixAlgCoreConfig* psList);
// Clears the FIR filter's signal buffers; its result.
int TovixAlgCoreMeasrecMeasComplexityStart(tTovixAlgCoreMeasrecMeasComplexity* ps);
// One frame of load; touches no signal of the system.
void TovixAlgCoreMeasrecMeasComplexityProcess(tTovixAlgCoreMeasrecMeasComplexity* ps);
// Builder side (tab): the FIR filter uses the first iTaps taps from its next
// frame (clamped to 1 .. iNumTapsFIRMax).  The count in use, or -1.
int TovixAlgCoreMeasrecMeasComplexitySetFirTaps(tTovixAlgCoreMeasrecMeasComplexity* ps, T_INT iTaps);
int TovixAlgCoreMeasrecMeasComplexityFree(tTovixAlgCoreMeasrecMeasComplexity* ps);

#endif
