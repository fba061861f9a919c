#ifndef TOVIX_CORE_MEDSIGPRO_LOC_KALMAN_H
#define TOVIX_CORE_MEDSIGPRO_LOC_KALMAN_H
// Kalman filter of the localisation: every target's six measured coordinates
// (position x, y, z, orientation x, y, z) are smoothed by a constant-
// acceleration model of 18 states (the six coordinates, their velocities,
// their accelerations: state c, c + 6, c + 12 of coordinate c).  All targets
// share A, H, Q, R (fixed at init, dt = frameshift / sample rate) and keep
// their own state and covariance:
//   A = I, A[i][i + 6] = dt (i < 12), A[i][i + 12] = dt^2 / 2 (i < 6);
//   H picks the first six states; R = I;
//   Q per coordinate (p, v, a): pp dt^4/4, pv dt^3/2, pa dt^2/2, vv dt^2/2,
//   va dt, aa 1.
// Every target starts with all states 0.1 and P = 10 I; the first frame
// after init or reset puts the measurement into the first six states.  Per
// frame: x = A x, P = A P A^T + Q, S = H P H^T + R, K = P H^T S^-1 (the
// pseudo-inverse of the linear-algebra layer), x += K (z - H x),
// P = (I - K H) P.  A and H are used through their non-zero entries.
//
// A target whose measurement row holds a value that is not finite is only
// predicted that frame; a target whose state or covariance stops being
// finite starts again from 0.1 and 10 I (and from its next measurement).
// Reads no configuration key.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_LOC_KALMAN_STATES = 18,
    TOVIX_LOC_KALMAN_MEASUREMENTS = 6
};

typedef struct tTovixAlgCoreMedsigproLocKalman
{
    T_BOOL bActive;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    T_FLOAT fSampleRate;
    T_INT iFrameshift;
    T_INT iNumTargets;
    T_INT iNumStates;                // 18
    T_INT iNumMeasurements;          // 6
    T_INT bInitFromMeasurement;      // the next frame copies the measurements into the states
    T_FLOAT** ppfIdentMatI;          // [N][N]
    T_FLOAT* pfStateEstX;            // [N] target being processed
    T_FLOAT* pfMeasZ;                // [M]
    T_FLOAT* pfInnoY;                // [M]
    T_FLOAT* pfTempVecN;             // [N]
    T_FLOAT** ppfTempMatNxN;         // [N][N]
    T_FLOAT** ppfTempSecMatNxN;      // [N][N]
    T_FLOAT** ppfTempMatNxM;         // [N][M] P H^T
    T_FLOAT** ppfTempMatMxM;         // [M][M] scratch of the inversion
    T_FLOAT** ppfSysMatA;            // [N][N]
    T_FLOAT** ppfSysMatAT;           // [N][N]
    T_FLOAT** ppfCovMatP;            // [N][N] target being processed
    T_FLOAT** ppfProcNoiseCovMatQ;   // [N][N]
    T_FLOAT** ppfMeasNoisCovMatR;    // [M][M]
    T_FLOAT** ppfMeasFuncMatH;       // [M][N]
    T_FLOAT** ppfMeasFuncMatHT;      // [N][M]
    T_FLOAT** ppfKalmanGainK;        // [N][M]
    T_FLOAT** ppfInnoCovS;           // [M][M]
    T_FLOAT** ppfInnoCovSInv;        // [M][M]
    T_FLOAT** ppfStateEstXBuff;      // [iNumTargets][N]
    T_FLOAT*** pppfCovMatPBuff;      // [iNumTargets][N][N]
    // Non-zero entries of A by row: column and value (at most 3 per row).
    T_INT** ppiSysMatANonZeroCol;    // [N][3]
    T_FLOAT** ppfSysMatANonZero;     // [N][3]
    T_INT* piSysMatANonZeros;        // [N]
} tTovixAlgCoreMedsigproLocKalman;

// Key "Kalman"; no parameter set.
const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocKalmanGetType();

tTovixAlgCoreMedsigproLocKalman* TovixAlgCoreMedsigproLocKalmanInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                    T_INT iNumTargets);
// ppfMeas, ppfOut [iNumTargets][6] (may be the same rows).
void TovixAlgCoreMedsigproLocKalmanProcess(tTovixAlgCoreMedsigproLocKalman* ps, T_FLOAT** ppfMeas, T_FLOAT** ppfOut);
int TovixAlgCoreMedsigproLocKalmanReset(tTovixAlgCoreMedsigproLocKalman* ps);
int TovixAlgCoreMedsigproLocKalmanFree(tTovixAlgCoreMedsigproLocKalman* ps);

#endif
