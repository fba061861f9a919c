#ifndef TOVIX_CORE_AMBSIM_VSOURCES_H
#define TOVIX_CORE_AMBSIM_VSOURCES_H
// Virtual sources: one wave-file channel per source, weighted by the gain
// of its moving-source trajectory and analysed into a spectrum; the
// trajectory's positions are published for the spatial rendering.
//
// Reads "ambsim.ini" itself: the wave reader's keys under "Vsources"
// ("VsourcesFileName%d", ...) and the trajectory's moving-source keys
// ("MovingSource%dNumPos", ...).  The three enable bytes are not read; they
// stay 1.  Process allocates, locks and logs nothing.
#include "core/common/filterbank_analysis.h"
#include "core/common/trajectory.h"
#include "core/common/wavreader.h"
#include "core/pal/random_fast.h"
#include "core/runtime/maths.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreAmbsimVsources
{
    T_BOOL bActive;
    T_BOOL bFilterbankEnabled;
    T_BOOL bWavreaderEnabled;
    T_BOOL bTrajectoryEnabled;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iFftSize;
    T_INT iNumBins;
    T_INT iNumVsources;
    T_FLOAT** ppfBuffer;                  // [iNumVsources][iFrameshift]
    T_FLOAT* pfGains;                     // [iNumVsources] linear
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreCommonWavreader* psWavreader;
    tTovixAlgCoreCommonFilterbankAnalysis* psFilterbank;
    tTovixAlgCoreCommonTrajectory* psTrajectory;
    tTovixPalRng sRng;                    // tiny noise
} tTovixAlgCoreAmbsimVsources;

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimVsourcesGetType();

// Null on failure.
tTovixAlgCoreAmbsimVsources* TovixAlgCoreAmbsimVsourcesInit(tTovixAlgCoreMemManagement* psMemParent,
                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                            T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iFftSize,
                                                            T_INT iNumVsources);
// ppcOut [iNumVsources][iNumBins] written; psPos [iNumVsources] written
// while the trajectory is active (kept otherwise).
void TovixAlgCoreAmbsimVsourcesProcess(tTovixAlgCoreAmbsimVsources* ps, tTovixAlgCoreComplex** ppcOut,
                                       tTovixAlgCorePosition3D* psPos);
// Rewinds the wave reader and the trajectory, clears the filterbank.  0.
int TovixAlgCoreAmbsimVsourcesReset(tTovixAlgCoreAmbsimVsources* ps);
// 0 or the first child error; null accepted.
int TovixAlgCoreAmbsimVsourcesFree(tTovixAlgCoreAmbsimVsources* ps);

#endif
