#ifndef TOVIX_CORE_UWSIGPRO_COMMON_KALMANLIN6D_H
#define TOVIX_CORE_UWSIGPRO_COMMON_KALMANLIN6D_H
// Linear Kalman filter of a position on the earth's surface, constant
// acceleration model with two axes: state (longitude, latitude, their rates,
// their accelerations) in degrees, degrees per second and per second
// squared; measurement (longitude, latitude, longitude rate, latitude rate).
// The filter keeps its own state and covariance; prediction and measurement
// update are separate calls.  Used by the GPS module, which writes the
// measurement fields and reads the state.
//
// The positions of the state are kept as offsets from an origin held in
// double precision (at init the initial position): in single precision a
// latitude of 54 degrees resolves only 0.4 m, so a tenth of a second's
// movement of a ship would be rounded by several per cent and the rates
// with it.  TovixAlgCoreUwsigproCommonKalmanLin6DLongitude / ...Latitude
// give the absolute position; measurements are passed absolute.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

typedef struct tTovixAlgCoreUwsigproCommonKalmanLin6D
{
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;         // times the prediction
    tTovixAlgCoreProfiler* psProfilerMeasUpd;  // under the same parent; null without a parent
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iDimState;                           // 6
    T_INT iDimMeas;                            // 4
    T_FLOAT fTimeStep;                         // s, fixed at init (A and Q)
    T_FLOAT fMeasLat, fMeasLon, fMeasVelLat, fMeasVelLon;  // last measurement, degrees and degrees per second
    double dOriginLon, dOriginLat;             // degrees; the positions of the state are offsets from here
    T_FLOAT* pfEstStateXPri;                   // [6] state right after the last prediction
    T_FLOAT* pfEstStateX;                      // [6] current estimate (positions relative to the origin)
    T_FLOAT* pfMeasZ;                          // [4]
    T_FLOAT* pfInnoY;                          // [4]
    T_FLOAT* pfTempRes;                        // [6]
    T_FLOAT* pfTempRes4D;                      // [4]
    T_FLOAT** ppfSysMatA;                      // [6][6]
    T_FLOAT** ppfAT;
    T_FLOAT** ppfProcNoiseCovMatQ;
    T_FLOAT** ppfCovMatP;
    T_FLOAT** ppfIdentMatI;
    T_FLOAT** ppfMeasNoisCovMatR;              // [4][4]
    T_FLOAT** ppfInnoCovS;
    T_FLOAT** ppfInnoCovInvS;
    T_FLOAT** ppfMeasFuncMatH;                 // [4][6]
    T_FLOAT** ppfHT;                           // [6][4]
    T_FLOAT** ppfKalmanGainK;                  // [6][4]
    T_FLOAT** ppfTempResMat;                   // [6][6]
    T_FLOAT** ppfTempResMat6D;                 // [6][6]
    T_FLOAT** ppfTempResMat4D;                 // [4][4]
    T_FLOAT** ppfTempResMat4D6D;               // [4][6]
    T_FLOAT** ppfTempResMat6D4D;               // [6][4]
} tTovixAlgCoreUwsigproCommonKalmanLin6D;

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproCommonKalmanLin6DGetType();

// fTimeStep in s.  The initial state is (longitude, latitude, 0, 0, latitude
// rate, longitude rate); P = T I, R = 1000 T I.  Null on failure (logged).
tTovixAlgCoreUwsigproCommonKalmanLin6D* TovixAlgCoreUwsigproCommonKalmanLin6DInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT fTimeStep, T_FLOAT fInitLat, T_FLOAT fInitLon, T_FLOAT fInitVelLat,
    T_FLOAT fInitVelLon);
// x = A x (copied to pfEstStateXPri), P = A P A^T + Q.
void TovixAlgCoreUwsigproCommonKalmanLin6DPredict(tTovixAlgCoreUwsigproCommonKalmanLin6D* ps);
// Update with z = (z0, z1, z2, z3).  0; 1 when S cannot be inverted, in
// which case state and covariance keep the prediction.
int TovixAlgCoreUwsigproCommonKalmanLin6DMeasUpdate(tTovixAlgCoreUwsigproCommonKalmanLin6D* ps, T_FLOAT z0,
                                                    T_FLOAT z1, T_FLOAT z2, T_FLOAT z3);
// Update with the measured position alone, z = (longitude, latitude): the
// rates are left to the model instead of being told a measured value.  0;
// 1 when S cannot be inverted (the prediction stands).
int TovixAlgCoreUwsigproCommonKalmanLin6DMeasUpdatePosition(tTovixAlgCoreUwsigproCommonKalmanLin6D* ps, T_FLOAT z0,
                                                            T_FLOAT z1);
// Absolute position of the current estimate (bPrior: of the state right
// after the last prediction), degrees.
double TovixAlgCoreUwsigproCommonKalmanLin6DLongitude(const tTovixAlgCoreUwsigproCommonKalmanLin6D* ps,
                                                     bool bPrior = false);
double TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(const tTovixAlgCoreUwsigproCommonKalmanLin6D* ps,
                                                    bool bPrior = false);
// Puts the estimate at the absolute position (the origin moves there; the
// rates and the covariance stay, the accelerations become 0).
void TovixAlgCoreUwsigproCommonKalmanLin6DMoveTo(tTovixAlgCoreUwsigproCommonKalmanLin6D* ps, double dLon,
                                                 double dLat);
// 0 or the first error; null accepted.
int TovixAlgCoreUwsigproCommonKalmanLin6DFree(tTovixAlgCoreUwsigproCommonKalmanLin6D* ps);

#endif
