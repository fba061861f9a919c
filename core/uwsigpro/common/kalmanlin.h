#ifndef TOVIX_CORE_UWSIGPRO_COMMON_KALMANLIN_H
#define TOVIX_CORE_UWSIGPRO_COMMON_KALMANLIN_H
// Linear Kalman filter of the sonar tracking: a stateless engine on the
// caller's state x [n], covariance P [n][n] and measurement noise R [m][m]
// of one track (n = 9, m = 3, constant acceleration in three axes).  The
// prediction also computes the innovation covariance S, its inverse and the
// gain K, which the tracking reads (probabilistic data association forms
// the innovation and the spread of the contacts' innovations); the update
// adds K y to the state and the PDA covariance step forms the track's new
// covariance.  Call the prediction before the update.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/common/kalman_engine_fields.h"

typedef struct tTovixAlgCoreUwsigproCommonKalmanLin
{
    TOVIX_UWSIGPRO_KALMAN_ENGINE_FIELDS_HEAD
    T_FLOAT** ppfKalmanGainKT;        // [m][n]
    TOVIX_UWSIGPRO_KALMAN_ENGINE_FIELDS_TAIL
} tTovixAlgCoreUwsigproCommonKalmanLin;

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproCommonKalmanLinGetType();

// n = 9 and m = 3.  Null on failure (logged).
tTovixAlgCoreUwsigproCommonKalmanLin* TovixAlgCoreUwsigproCommonKalmanLinInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                                              T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                              T_INT iDimState, T_INT iDimMeas);
// x = A x, P = A P A^T + Q, R = T I, S = H P H^T + R, S^-1, K = P H^T S^-1
// and K^T.  0; 1 when S is not positive definite: K and K^T are then zero,
// so the update leaves the prediction as it is.
int TovixAlgCoreUwsigproCommonKalmanLinPredict(tTovixAlgCoreUwsigproCommonKalmanLin* ps, T_FLOAT fTimeStep,
                                               T_FLOAT* pfX, T_FLOAT** ppfP, T_FLOAT** ppfR);
// x = x + K y with the K of the last prediction.
void TovixAlgCoreUwsigproCommonKalmanLinUpdate(tTovixAlgCoreUwsigproCommonKalmanLin* ps, T_FLOAT fTimeStep,
                                               T_FLOAT y0, T_FLOAT y1, T_FLOAT y2, T_FLOAT* pfX);
// Covariance of a probabilistic data association step, with the S, K and
// K^T of the last prediction: P = (1 - B) P + B (P - K S K^T) + K Psi K^T
// on the caller's predicted P [n][n], where B is the summed association
// weight of the gated contacts and Psi [m][m] the spread of their weighted
// innovations (sum of b_j v_j v_j^T minus v v^T, v = sum of b_j v_j).  With
// no gain (a failed prediction) P stays the prediction.
void TovixAlgCoreUwsigproCommonKalmanLinPdaCovariance(tTovixAlgCoreUwsigproCommonKalmanLin* ps, T_FLOAT fWeight,
                                                      T_FLOAT** ppfSpread, T_FLOAT** ppfP);
// 0 or the first error; null accepted.
int TovixAlgCoreUwsigproCommonKalmanLinFree(tTovixAlgCoreUwsigproCommonKalmanLin* ps);

#endif
