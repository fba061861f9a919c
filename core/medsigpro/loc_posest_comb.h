#ifndef TOVIX_CORE_MEDSIGPRO_LOC_POSEST_COMB_H
#define TOVIX_CORE_MEDSIGPRO_LOC_POSEST_COMB_H
// Combination of the position estimates, target by target: the beamformer
// (B), minimum-norm (N) and MUSIC (U) rows with their values vB, vN, vU.  An
// estimate is valid when its value is non-zero and finite (a value of 0 is
// the estimator's "no estimate"; one that is not finite came from a
// degenerate frame).  No valid estimate gives a zero row.
//  - ePosComb 0, combination: the mean of the valid rows among those whose
//    use flag (bCombBeamf, bCombMinnorm, bCombMusic) is set.
//  - ePosComb 1, best (default; ignores the use flags): two valid estimates
//    agree when their x, y and z are all equal; agreeing pairs give (a B +
//    b B + c U) / (a + b + c) with a = B~N, b = B~U, c = N~U; without
//    agreement B when vB > (1 if vN and vU are both non-zero, else 0), else
//    N by the same rule against vB and vU, else U.
//  - any other mode repeats the last combined row.
// iDefaultSignal non-zero replaces all this by a test signal: row t = (cos
// phi, sin phi, 0, -cos(phi + pi/2), sin(phi + pi/2), 0) plus uniform noise
// in [-fNoiseLevel, fNoiseLevel), phi advancing by pi/100 per target and
// frame (restarting at 0 on reset).  The tab writes the mode, the switches
// and the noise level while processing runs; they are read once per frame.
// Reads no configuration key.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLocPosestComb
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumTargets;               // T
    T_INT ePosComb;                  // 0 combination, 1 best
    T_INT iDefaultSignal;            // non-zero: the test signal
    T_FLOAT fDefaultPhase;           // rad, 0 .. 2 pi
    T_FLOAT fNoiseLevel;             // amplitude of the test signal's noise
    T_BOOL bCombBeamf;
    T_BOOL bCombMinnorm;
    T_BOOL bCombMusic;
    T_FLOAT** ppfSrcPos;             // [T][6] last combined rows
    T_FLOAT* pfDist;                 // [3] coordinate differences of two estimates
    T_FLOAT** ppfWhiteNoise;         // [T][6] noise rows of the test signal
} tTovixAlgCoreMedsigproLocPosestComb;

// Key "Comb"; no parameter set.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestCombGetType();

tTovixAlgCoreMedsigproLocPosestComb* TovixAlgCoreMedsigproLocPosestCombInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                            T_INT iNumTargets);
// Estimates [T][6] and values [T] of beamformer, minimum norm, MUSIC ->
// ppfOut [T][6].
void TovixAlgCoreMedsigproLocPosestCombProcess(tTovixAlgCoreMedsigproLocPosestComb* ps, T_FLOAT** ppfBf,
                                               T_FLOAT** ppfMinnorm, T_FLOAT** ppfMusic, const T_FLOAT* pfValBf,
                                               const T_FLOAT* pfValMinnorm, const T_FLOAT* pfValMusic,
                                               T_FLOAT** ppfOut);
// The test signal's phase back to 0.  0.
int TovixAlgCoreMedsigproLocPosestCombReset(tTovixAlgCoreMedsigproLocPosestComb* ps);
int TovixAlgCoreMedsigproLocPosestCombFree(tTovixAlgCoreMedsigproLocPosestComb* ps);

#endif
