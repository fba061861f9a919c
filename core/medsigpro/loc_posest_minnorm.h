#ifndef TOVIX_CORE_MEDSIGPRO_LOC_POSEST_MINNORM_H
#define TOVIX_CORE_MEDSIGPRO_LOC_POSEST_MINNORM_H
// Minimum-norm estimate of the position estimation: the measured pattern of
// matched-filter values of each target is compared in shape with the
// lead-field pattern of every potential source; the source with the
// smallest sum of squared differences is the estimate (all six values of
// its row), its value the standard deviation of the costs over the grid.
//
// Target type 0 (coils are the targets): the pattern of target t is column t
// of the matched-filter output (the M sensors for excitation t); type 1: row
// t (sensor t for the E excitations).  Both patterns are normalised at the
// row k of the strongest measured value (signed maximum):
//   cost[p] = sum_l (LF[l][p] / (LF[k][p] + 1e-15) - in[l] / in[k])^2.
// The ratios LF[l][p] / (LF[k][p] + 1e-15) depend on k only; they are
// tabled for every k at init when the table stays within 16 M values.
//
// A pattern whose strongest value is 0 (or that holds a value that is not
// finite) has no estimate: its value is 0 (absent) and its estimate row
// keeps what it held.  The value is the deviation of the finite costs.
// Reads no configuration key.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLocPosestMinnorm
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumLfRows;                // L
    T_INT iNumPotSrc;                // Np
    T_INT iNumTargets;               // T
    T_INT eTargetType;
    T_FLOAT** ppfLfMat;              // [L][Np] copy of the lead field
    T_FLOAT** ppfPotDip;             // [Np][6] copy of the potential sources
    T_FLOAT** ppfIn;                 // [T][L] measured pattern per target
    T_FLOAT* pfCostVal;              // [Np]
    T_FLOAT* pfIn;                   // [L] pattern of the current target ("Mean value")
    T_FLOAT* pfRatio;                // [Np]
    T_BOOL bRatioTable;              // the ratio table below exists
    T_FLOAT*** pppfRatioTable;       // [L][L][Np]: [k][l][p] = LF[l][p] / (LF[k][p] + 1e-15)
} tTovixAlgCoreMedsigproLocPosestMinnorm;

// Key "Minnorm"; no parameter set.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestMinnormGetType();

// ppfLfMat [L][Np] and ppfPotSrc [Np][6] are copied.
tTovixAlgCoreMedsigproLocPosestMinnorm* TovixAlgCoreMedsigproLocPosestMinnormInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT** ppfLfMat, T_FLOAT** ppfPotSrc, T_INT iNumLfRows, T_INT iNumPotSrc,
    T_INT iNumTargets, T_INT eTargetType);
// ppfMf [M][E] (matched-filter output) -> ppfEst [T][6], pfVal [T].
void TovixAlgCoreMedsigproLocPosestMinnormProcess(tTovixAlgCoreMedsigproLocPosestMinnorm* ps, T_FLOAT** ppfMf,
                                                  T_FLOAT** ppfEst, T_FLOAT* pfVal);
// Zeroes pfIn.  0.
int TovixAlgCoreMedsigproLocPosestMinnormReset(tTovixAlgCoreMedsigproLocPosestMinnorm* ps);
int TovixAlgCoreMedsigproLocPosestMinnormFree(tTovixAlgCoreMedsigproLocPosestMinnorm* ps);

#endif
