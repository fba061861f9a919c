#ifndef TOVIX_CORE_UWSIGPRO_COMMON_KALMANLINMCU_H
#define TOVIX_CORE_UWSIGPRO_COMMON_KALMANLINMCU_H
// Linear Kalman filter of the main control unit's track prediction: a
// stateless engine that works in place on the caller's state x [n],
// covariance P [n][n] and measurement noise R [m][m] of one track, with its
// own scratch.  Constant-acceleration model in three axes (n = 9, m = 3:
// the measurement is the position).  A full step predicts and updates;
// a prediction-only step and a look-ahead of the position need no
// measurement.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/common/kalman_engine_fields.h"

typedef struct tTovixAlgCoreUwsigproCommonKalmanLinMcu
{
    TOVIX_UWSIGPRO_KALMAN_ENGINE_FIELDS_HEAD
    TOVIX_UWSIGPRO_KALMAN_ENGINE_FIELDS_TAIL
} tTovixAlgCoreUwsigproCommonKalmanLinMcu;

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproCommonKalmanLinMcuGetType();

// n = 9 and m = 3 (the process noise knows three axes of three orders only).
// Null on failure (logged).
tTovixAlgCoreUwsigproCommonKalmanLinMcu* TovixAlgCoreUwsigproCommonKalmanLinMcuInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iDimState, T_INT iDimMeas);
// One step of T seconds with the measured position z: prediction, then the
// update; R becomes 2000 T I.  0; 1 when S is not positive definite, in
// which case x and P keep the prediction.
int TovixAlgCoreUwsigproCommonKalmanLinMcuProcess(tTovixAlgCoreUwsigproCommonKalmanLinMcu* ps, T_FLOAT fTimeStep,
                                                  T_FLOAT z0, T_FLOAT z1, T_FLOAT z2, T_FLOAT* pfX, T_FLOAT** ppfP,
                                                  T_FLOAT** ppfR);
// Prediction only: x = A x, P = A P A^T + Q with the Q of the last full step
// (zero before the first).
void TovixAlgCoreUwsigproCommonKalmanLinMcuPredict(tTovixAlgCoreUwsigproCommonKalmanLinMcu* ps, T_FLOAT* pfX,
                                                   T_FLOAT** ppfP, T_FLOAT fTimeStep);
// The position T seconds ahead (first three entries of A x); x stays.
void TovixAlgCoreUwsigproCommonKalmanLinMcuPredictPosition(tTovixAlgCoreUwsigproCommonKalmanLinMcu* ps,
                                                           const T_FLOAT* pfX, T_FLOAT fTimeStep, T_FLOAT* pfOutX,
                                                           T_FLOAT* pfOutY, T_FLOAT* pfOutZ);
// 0 or the first error; null accepted.
int TovixAlgCoreUwsigproCommonKalmanLinMcuFree(tTovixAlgCoreUwsigproCommonKalmanLinMcu* ps);

#endif
