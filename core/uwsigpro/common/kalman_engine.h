#ifndef TOVIX_CORE_UWSIGPRO_COMMON_KALMAN_ENGINE_H
#define TOVIX_CORE_UWSIGPRO_COMMON_KALMAN_ENGINE_H
// What the two stateless Kalman engines (main control unit, tracking) have
// in common: their arrays, their init and their prediction.  Internal to
// the filters' sources.
#include <cmath>

#include "core/pal/matrix.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/uwsigpro/common/kalman_model.h"

// The process noise knows three axes of position, velocity and acceleration.
enum
{
    kTovixUwsigproKalmanAxes = 3
};

// The arrays both engines allocate, in this order (T the struct type).
#define TOVIX_UWSIGPRO_KALMAN_ENGINE_ARRAYS_HEAD(T)                                 \
    TOVIX_MODULE_ARRAY(T, pfMeasZ, ps->iDimMeas), TOVIX_MODULE_ARRAY(T, pfInnoY, ps->iDimMeas), \
        TOVIX_MODULE_ARRAY(T, ppfSysMatA, ps->iDimState, ps->iDimState),                      \
        TOVIX_MODULE_ARRAY(T, ppfSysMatAT, ps->iDimState, ps->iDimState),                     \
        TOVIX_MODULE_ARRAY(T, ppfProcNoiseCovMatQ, ps->iDimState, ps->iDimState),             \
        TOVIX_MODULE_ARRAY(T, ppfMeasFuncMatH, ps->iDimMeas, ps->iDimState),                  \
        TOVIX_MODULE_ARRAY(T, ppfMeasFuncMatHT, ps->iDimState, ps->iDimMeas),                 \
        TOVIX_MODULE_ARRAY(T, ppfInnoCovS, ps->iDimMeas, ps->iDimMeas),                       \
        TOVIX_MODULE_ARRAY(T, ppfInnoCovInvS, ps->iDimMeas, ps->iDimMeas),                    \
        TOVIX_MODULE_ARRAY(T, ppfKalmanGainK, ps->iDimState, ps->iDimMeas)
#define TOVIX_UWSIGPRO_KALMAN_ENGINE_ARRAYS_TAIL(T)                                            \
    TOVIX_MODULE_ARRAY(T, pfTempRes, ps->iDimState), TOVIX_MODULE_ARRAY(T, pfTempRes4D, ps->iDimMeas), \
        TOVIX_MODULE_ARRAY(T, ppfIdentMatI, ps->iDimState, ps->iDimState),                    \
        TOVIX_MODULE_ARRAY(T, ppfTemp1DimDim, ps->iDimState, ps->iDimState),                  \
        TOVIX_MODULE_ARRAY(T, ppfTemp2DimDim, ps->iDimState, ps->iDimState),                  \
        TOVIX_MODULE_ARRAY(T, ppfTempDimMeas, ps->iDimState, ps->iDimMeas),                   \
        TOVIX_MODULE_ARRAY(T, ppfTempMeasDim, ps->iDimMeas, ps->iDimState),                   \
        TOVIX_MODULE_ARRAY(T, ppfTempMeasMeas, ps->iDimMeas, ps->iDimMeas)

template <typename T>
tTovixUwsigproKalmanScratch TovixUwsigproKalmanEngineScratch(const T* ps)
{
    return tTovixUwsigproKalmanScratch{ps->ppfTemp1DimDim, ps->ppfTemp2DimDim, ps->ppfTempDimMeas,
                                       ps->ppfTempMeasDim, ps->ppfTempMeasMeas, ps->pfTempRes};
}

// Creates the engine with its arrays, I, H and H^T; null (with pcFailed
// logged) on failure.  Only n = 9, m = 3 is supported.
template <typename T>
T* TovixUwsigproKalmanEngineInit(const tTovixAlgCoreModuleType* psType, tTovixAlgCoreMemManagement* psMemParent,
                                 tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift, T_FLOAT fSampleRate,
                                 T_INT iDimState, T_INT iDimMeas, const char* pcFailed, int (*pfFree)(T*))
{
    if (iDimState != 3 * kTovixUwsigproKalmanAxes || iDimMeas != kTovixUwsigproKalmanAxes)
    {
        TovixAlgCoreMessage(pcFailed, TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    T* ps = TovixAlgCoreModuleCreate<T>(psType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage(pcFailed, TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    ps->iDimState = iDimState;
    ps->iDimMeas = iDimMeas;
    if (TovixAlgCoreModuleAllocArrays(psType, ps) != 0)
    {
        TovixAlgCoreMessage(pcFailed, TOVIX_MESSAGE_ERROR);
        pfFree(ps);
        return nullptr;
    }
    TovixPalSet2DFloatToIdentity(ps->ppfIdentMatI, iDimState);
    TovixUwsigproKalmanMeasurementMatrix(ps->ppfMeasFuncMatH, ps->ppfMeasFuncMatHT, iDimMeas, iDimState);
    return ps;
}

// A, A^T and Q for T; x = A x; P = A P A^T + Q.
template <typename T>
void TovixUwsigproKalmanEnginePredict(T* ps, T_FLOAT fTimeStep, T_FLOAT* pfX, T_FLOAT** ppfP)
{
    const int n = ps->iDimState;
    const tTovixUwsigproKalmanScratch sScratch = TovixUwsigproKalmanEngineScratch(ps);
    TovixUwsigproKalmanTransition(ps->ppfSysMatA, n, ps->iDimMeas, fTimeStep);
    TovixUwsigproKalmanProcessNoise(ps->ppfProcNoiseCovMatQ, n, kTovixUwsigproKalmanAxes, fTimeStep);
    TovixUwsigproKalmanPredict(ps->ppfSysMatA, ps->ppfSysMatAT, ps->ppfProcNoiseCovMatQ, pfX, ppfP, n, &sScratch);
}

// R = f I; S = H P H^T + R; S^-1 by Cholesky; K = P H^T S^-1.  0, or 1
// when S is not positive definite or its inverse not finite (a nearly
// singular S overflows it; K untouched).
template <typename T>
int TovixUwsigproKalmanEngineGain(T* ps, T_FLOAT** ppfP, T_FLOAT** ppfR, T_FLOAT fMeasNoise)
{
    const int n = ps->iDimState;
    const int m = ps->iDimMeas;
    const tTovixUwsigproKalmanScratch sScratch = TovixUwsigproKalmanEngineScratch(ps);
    TovixUwsigproKalmanScaledIdentity(ppfR, m, fMeasNoise);
    TovixUwsigproKalmanInnovationCovariance(ps->ppfMeasFuncMatH, ps->ppfMeasFuncMatHT, ppfP, ppfR, ps->ppfInnoCovS, n,
                                            m, &sScratch);
    if (TovixPalInvertPosDef2DFloat(ps->ppfInnoCovS, ps->ppfTempMeasMeas, ps->ppfInnoCovInvS, m) != 0)
        return 1;
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < m; ++k)
            if (!std::isfinite(ps->ppfInnoCovInvS[i][k]))
                return 1;
    TovixUwsigproKalmanGain(ppfP, ps->ppfMeasFuncMatHT, ps->ppfInnoCovInvS, ps->ppfKalmanGainK, n, m, &sScratch);
    return 0;
}

#endif
