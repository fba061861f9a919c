#ifndef TOVIX_CORE_UWSIGPRO_COMMON_KALMAN_ENGINE_FIELDS_H
#define TOVIX_CORE_UWSIGPRO_COMMON_KALMAN_ENGINE_FIELDS_H
// The members both stateless Kalman engines (main control unit, tracking)
// hold, in the order of their arrays (see kalman_engine.h): the module's
// context, the dimensions n (state) and m (measurement), the model and gain
// matrices (HEAD), then the scratch (TAIL).
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

#define TOVIX_UWSIGPRO_KALMAN_ENGINE_FIELDS_HEAD                                            \
    tTovixAlgCoreMemManagement* psMemManagement;                                            \
    tTovixAlgCoreProfiler* psProfiler;                                                      \
    T_INT iFrameshift;                                                                      \
    T_FLOAT fSampleRate;                                                                    \
    T_INT iDimState;                  /* n */                                               \
    T_INT iDimMeas;                   /* m */                                               \
    T_FLOAT* pfMeasZ;                 /* [m] */                                             \
    T_FLOAT* pfInnoY;                 /* [m] innovation of the last update */               \
    T_FLOAT** ppfSysMatA;             /* [n][n] A, A^T and Q of the last prediction */      \
    T_FLOAT** ppfSysMatAT;                                                                  \
    T_FLOAT** ppfProcNoiseCovMatQ;                                                          \
    T_FLOAT** ppfMeasFuncMatH;        /* [m][n] */                                          \
    T_FLOAT** ppfMeasFuncMatHT;       /* [n][m] */                                          \
    T_FLOAT** ppfInnoCovS;            /* [m][m] */                                          \
    T_FLOAT** ppfInnoCovInvS;                                                               \
    T_FLOAT** ppfKalmanGainK;         /* [n][m] */
#define TOVIX_UWSIGPRO_KALMAN_ENGINE_FIELDS_TAIL                                            \
    T_FLOAT* pfTempRes;               /* [n] */                                             \
    T_FLOAT* pfTempRes4D;             /* [m] predicted measurement H x */                   \
    T_FLOAT** ppfIdentMatI;           /* [n][n] */                                          \
    T_FLOAT** ppfTemp1DimDim;         /* [n][n] */                                          \
    T_FLOAT** ppfTemp2DimDim;         /* [n][n] */                                          \
    T_FLOAT** ppfTempDimMeas;         /* [n][m] */                                          \
    T_FLOAT** ppfTempMeasDim;         /* [m][n] */                                          \
    T_FLOAT** ppfTempMeasMeas;        /* [m][m] */

#endif
