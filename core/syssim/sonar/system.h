#ifndef TOVIX_CORE_SYSSIM_SONAR_SYSTEM_H
#define TOVIX_CORE_SYSSIM_SONAR_SYSTEM_H
// What the simulated sonar hardware looks like to the water: where each
// projector and hydrophone sits in the environment (m; z is the depth) and
// how each side converts between voltage and sound pressure per FFT bin
// (one sensitivity curve per side, read from a text file, shared by all
// transducers of that side).  No processing and no reset of its own.
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/syssim/sonar/sonar_head.h"

#include <cstdio>

enum
{
    // Longest FFT a sensitivity curve may be made for.
    TOVIX_SONAR_MAX_SENSITIVITY_FFT = 65536
};

typedef struct tTovixAlgCoreSyssimSonarSystem : tTovixAlgCoreSyssimSonarHead
{
    T_INT iNumBins;  // iFftOrder / 2 + 1
    T_INT iNumProjectors;
    T_INT iNumHydrophones;
    T_FLOAT** ppfTxArrayPos;  // [iNumProjectors][3] m
    T_FLOAT** ppfRxArrayPos;  // [iNumHydrophones][3] m
    FILE* pTxSensitivityFile;  // open only during init
    FILE* pRxSensitivityFile;
    char** ppcFileName;  // [2][TOVIX_TEXT_SIZE] transmitter, receiver curve
    // The curve files as the file gives them: a common folder and the names
    // relative to it, joined into ppcFileName.
    char pcCommonPath[TOVIX_TEXT_SIZE];
    char ppcSensitivityName[2][TOVIX_TEXT_SIZE];
    T_FLOAT* pfSampeRateFromFile;  // [2] rate of each curve file (the system's without one)
    T_INT* piNfftHalfPlusOneFromFile;  // [2] columns of each table (always iNumBins)
    T_FLOAT** ppfTransmittingSensitivityLin;  // [iNumProjectors][iNumBins] pressure per volt
    T_FLOAT** ppfReceivingSensitivityLin;  // [iNumHydrophones][iNumBins] volt per pressure
} tTovixAlgCoreSyssimSonarSystem;

// pcParentPrefix + pcKey is the key prefix ("SonarSim" + "Sys").
// pfEnvSize [3]: the environment's size (default positions: a line array
// with 0.03 m spacing centred in x at y = 0, z = 0).  Null on an unusable
// FFT length or rate, or an allocation failure (what was made is freed).
tTovixAlgCoreSyssimSonarSystem* TovixAlgCoreSyssimSonarSystemInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcKey, const char* pcLongName, const char* pcParentPrefix, T_INT iFrameshift, T_FLOAT fSampleRate,
    T_INT iFftOrder, T_INT iNumHydrophones, T_INT iNumProjectors, const T_FLOAT* pfEnvSize);
// Keys behind the system's prefix ("SonarSimSys"): the curve files and the
// positions of the projectors and hydrophones ("Proj%dPosX[m]"; a value that
// is not a finite number keeps the default position).
const tTovixAlgCoreParamTable* TovixAlgCoreSyssimSonarSystemTable();
int TovixAlgCoreSyssimSonarSystemFree(tTovixAlgCoreSyssimSonarSystem* ps);
// Reads both curve files (part of init).  A configured file that cannot be
// opened falls back to the default file below the configuration folder
// ("sonar/syssim_ray_tracing/tx_s_curve.txt", "rx_s_curve.txt"), then to a
// constant (2.4e7 transmitting, 1.25e-10 receiving).  A file made for
// another sample rate, with an FFT length that is odd or out of 2..65536, or
// with fewer finite values than it announces gives the constant with a
// level-2 message; a curve of another length at the same rate is resampled
// linearly in frequency to iNumBins.  0 or the allocator's result.
int TovixAlgCoreSyssimSonarSystemReadSensitivity(tTovixAlgCoreSyssimSonarSystem* ps);

#endif
