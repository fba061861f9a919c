#ifndef TOVIX_CORE_MEDSIGPRO_LOC_POSEST_MATCHEDFILT_H
#define TOVIX_CORE_MEDSIGPRO_LOC_POSEST_MATCHEDFILT_H
// Matched filter of the position estimation: every sensor signal is
// correlated with every excitation signal over the lags -(N-1) .. N-1 (the
// full convolution with the time-reversed excitation frame, 2N - 1 samples;
// lag 0 at index N - 1).  Per sensor m the largest magnitude over all its
// correlations gives one lag c (first in row order), and output[m][e] is the
// signed correlation with excitation e at that lag.
//
// bNormaliseSensors (default on) then divides each sensor's row by its
// largest magnitude, so that it holds +-1.  The owner switches it off where
// the pattern across sensors of one excitation is what is compared (coils
// as targets): there the per-sensor scaling would make every entry +-1 for
// one excitation.  A sensor whose correlations are all zero (or not finite)
// gives a zero row.  Reads no configuration key.
#include "core/medsigpro/loc_posest_part.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLocPosestMatchedfilt : tTovixAlgCoreMedsigproLocPosestPart
{
    T_INT iNumExcSignals;            // E
    T_INT iConvLength;               // 2N - 1
    T_BOOL bNormaliseSensors;        // see above; set by the owner after init
    T_FLOAT** ppfMatchedFilter;      // [E][N] time-reversed excitation frames
    T_FLOAT*** pppfMatchedFiltOut;   // [M][E][2N - 1] correlations
    T_FLOAT** ppfMfAbs;              // [E][2N - 1] magnitudes of one sensor
} tTovixAlgCoreMedsigproLocPosestMatchedfilt;

// Key "Matchedfilt"; no parameter set.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestMatchedfiltGetType();

tTovixAlgCoreMedsigproLocPosestMatchedfilt* TovixAlgCoreMedsigproLocPosestMatchedfiltInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumSensors, T_INT iNumExcSignals);
// ppfSensors [M][N], ppfExc [E][N] -> ppfOut [M][E].
void TovixAlgCoreMedsigproLocPosestMatchedfiltProcess(tTovixAlgCoreMedsigproLocPosestMatchedfilt* ps,
                                                      T_FLOAT** ppfSensors, T_FLOAT** ppfExc, T_FLOAT** ppfOut);
int TovixAlgCoreMedsigproLocPosestMatchedfiltFree(tTovixAlgCoreMedsigproLocPosestMatchedfilt* ps);

#endif
