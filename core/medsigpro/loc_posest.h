#ifndef TOVIX_CORE_MEDSIGPRO_LOC_POSEST_H
#define TOVIX_CORE_MEDSIGPRO_LOC_POSEST_H
// Position estimation of the localisation: one frame of sensor signals (M x
// N) and excitation signals (E x N) becomes one position-and-orientation
// row per target (x, y, z in the unit of the array geometry, then a unit
// orientation).  Children, each switched on at init by its key:
//   autocorrelation (sensors -> R, M x M), matched filter (sensors x
//   excitations -> M x E), beamformer and MUSIC (R -> estimates, on the job
//   pool), minimum norm (matched filter -> estimates), combination (the
//   three estimates -> the output).
// Without the combination the output is the minimum norm's estimates when
// it is enabled, else MUSIC's when enabled, else the beamformer's.  A child
// that is switched off through its bActive has its outputs zeroed every
// frame; a value of 0 means "no estimate".
//
// Target type 0 (coils are the targets): L = M lead-field rows, T = E
// targets; type 1 (sensors are the targets): L = E, T = M; any other type
// leaves L and T at 0.  The beamformer and MUSIC read one lead-field row per
// sensor and write one estimate per excitation, so they are created only
// when L = M and T = E (MUSIC also needs E < M for a noise subspace);
// otherwise init reports it (error level) and clears the switch.  With
// target type 0 the matched filter leaves the sensors' rows unscaled (the
// minimum norm compares the pattern across the sensors).
//
// "localization.ini", no prefix: "bPosestActive" (default true),
// "bAcfEnabled", "bBeamformerEnabled", "bCombEnabled",
// "bMatchedfiltEnabled", "bMusicEnabled", "bMinnormEnabled" (default
// false); the autocorrelation reads "iRingbufferFramesMax".
#include "core/medsigpro/loc_posest_acf.h"
#include "core/medsigpro/loc_posest_beamformer.h"
#include "core/medsigpro/loc_posest_comb.h"
#include "core/medsigpro/loc_posest_matchedfilt.h"
#include "core/medsigpro/loc_posest_minnorm.h"
#include "core/medsigpro/loc_posest_music.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreMedsigproLocPosest
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_BOOL bAcfEnabled;
    T_BOOL bBeamformerEnabled;
    T_BOOL bMatchedfiltEnabled;
    T_BOOL bMusicEnabled;
    T_BOOL bMinnormEnabled;
    T_BOOL bCombEnabled;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;               // N
    T_INT iNumSensors;               // M
    T_INT iNumPotSrc;                // Np
    T_INT iNumExcSignals;            // E
    T_INT iNumLfRows;                // L
    T_INT iNumTargets;               // T
    T_INT eTargetType;
    T_FLOAT** ppfPotSrc;             // [Np][6]
    T_FLOAT** ppfLfMat;              // [L][Np]
    T_FLOAT** ppfRxx;                // [M][M]
    T_FLOAT** ppfMatchedfiltOut;     // [M][E]
    T_FLOAT** ppfSrcEstBf;           // [T][6]
    T_FLOAT** ppfSrcEstMusic;        // [T][6]
    T_FLOAT** ppfSrcEstMinnorm;      // [T][6]
    T_FLOAT* pfSrcValBf;             // [T]
    T_FLOAT* pfSrcValMinnorm;        // [T]
    T_FLOAT* pfSrcValMusic;          // [T]
    tTovixAlgCoreMedsigproLocPosestAcf* psAcf;
    tTovixAlgCoreMedsigproLocPosestBeamformer* psBeamformer;
    tTovixAlgCoreMedsigproLocPosestMatchedfilt* psMatchedfilt;
    tTovixAlgCoreMedsigproLocPosestMusic* psMusic;
    tTovixAlgCoreMedsigproLocPosestMinnorm* psMinnorm;
    tTovixAlgCoreMedsigproLocPosestComb* psComb;
} tTovixAlgCoreMedsigproLocPosest;

// Key "Posest"; parameter set: the module's and the children's switches.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestGetType();

// ppfLfMat [L][iNumPotSrc], ppfPotSrc [iNumPotSrc][6], piResPoints [3]
// (grid points along x, y, z) stay the caller's; the module and its
// children keep copies.
tTovixAlgCoreMedsigproLocPosest* TovixAlgCoreMedsigproLocPosestInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumSensors, T_INT iNumExcSignals, T_INT iNumPotSrc, T_INT eTargetType,
    T_FLOAT** ppfLfMat, T_FLOAT** ppfPotSrc, T_INT* piResPoints);
// ppfSensors [M][N], ppfExc [E][N] -> ppfEst [T][6].
void TovixAlgCoreMedsigproLocPosestProcess(tTovixAlgCoreMedsigproLocPosest* ps, T_FLOAT** ppfSensors,
                                           T_FLOAT** ppfExc, T_FLOAT** ppfEst);
// 0 or the first non-zero result of a child's reset.
int TovixAlgCoreMedsigproLocPosestReset(tTovixAlgCoreMedsigproLocPosest* ps);
int TovixAlgCoreMedsigproLocPosestFree(tTovixAlgCoreMedsigproLocPosest* ps);

#endif
