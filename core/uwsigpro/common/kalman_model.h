#ifndef TOVIX_CORE_UWSIGPRO_COMMON_KALMAN_MODEL_H
#define TOVIX_CORE_UWSIGPRO_COMMON_KALMAN_MODEL_H
// The constant-acceleration motion model the underwater Kalman filters
// share.  A state of s axes holds one block of s entries per order
// (position, velocity, acceleration): component k of axis a sits at index
// k * s + a.  Nothing here allocates; all of it runs on the processing thread.
#include "core/runtime/types.h"

// Transition A (n x n) for the time step T (s): 1 on the diagonal, T one
// block (s entries) right of it, T^2/2 two blocks right of it.
void TovixUwsigproKalmanTransition(T_FLOAT** ppfA, T_INT n, T_INT s, T_FLOAT fT);
// Process noise Q (n x n) = G G^T per axis with G = (T^2/2, T, 1); entries
// of different axes are 0.
void TovixUwsigproKalmanProcessNoise(T_FLOAT** ppfQ, T_INT n, T_INT s, T_FLOAT fT);
// H = [I 0] (m x n) and its transpose (n x m).
void TovixUwsigproKalmanMeasurementMatrix(T_FLOAT** ppfH, T_FLOAT** ppfHT, T_INT m, T_INT n);
// D (n x n) = f * I.
void TovixUwsigproKalmanScaledIdentity(T_FLOAT** ppfD, T_INT n, T_FLOAT f);

// The scratch a step works in: two n x n, one n x m, one m x n, one m x m.
typedef struct tTovixUwsigproKalmanScratch
{
    T_FLOAT** ppfNN1;
    T_FLOAT** ppfNN2;
    T_FLOAT** ppfNM;
    T_FLOAT** ppfMN;
    T_FLOAT** ppfMM;
    T_FLOAT* pfN;
} tTovixUwsigproKalmanScratch;

// x = A x, P = A P A^T + Q (AT receives A^T).
void TovixUwsigproKalmanPredict(T_FLOAT** ppfA, T_FLOAT** ppfAT, T_FLOAT** ppfQ, T_FLOAT* pfX, T_FLOAT** ppfP,
                                T_INT n, const tTovixUwsigproKalmanScratch* psScratch);
// S = H P H^T + R (m x m).
void TovixUwsigproKalmanInnovationCovariance(T_FLOAT** ppfH, T_FLOAT** ppfHT, T_FLOAT** ppfP, T_FLOAT** ppfR,
                                             T_FLOAT** ppfS, T_INT n, T_INT m,
                                             const tTovixUwsigproKalmanScratch* psScratch);
// K (n x m) = P H^T Sinv.
void TovixUwsigproKalmanGain(T_FLOAT** ppfP, T_FLOAT** ppfHT, T_FLOAT** ppfSinv, T_FLOAT** ppfK, T_INT n, T_INT m,
                             const tTovixUwsigproKalmanScratch* psScratch);
// x = x + K y.
void TovixUwsigproKalmanCorrectState(T_FLOAT** ppfK, const T_FLOAT* pfY, T_FLOAT* pfX, T_INT n, T_INT m);
// P = (I - K H) P.
void TovixUwsigproKalmanCorrectCovariance(T_FLOAT** ppfK, T_FLOAT** ppfH, T_FLOAT** ppfI, T_FLOAT** ppfP, T_INT n,
                                          T_INT m, const tTovixUwsigproKalmanScratch* psScratch);
// y (m) = z - H x.
void TovixUwsigproKalmanInnovation(T_FLOAT** ppfH, const T_FLOAT* pfX, const T_FLOAT* pfZ, T_FLOAT* pfY,
                                   T_FLOAT* pfHx, T_INT n, T_INT m);

#endif
