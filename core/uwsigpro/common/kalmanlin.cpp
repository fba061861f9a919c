/*
 * Linear Kalman filter whose state vector and covariance stay with the caller, while the module
 * holds the gain and the innovation covariance. A cycle starts with the predict call, which
 * advances x and P and leaves K, its transpose and S in the module. The state update and the
 * covariance correction read these, so both belong after the predict of the same state and before
 * the next predict on this instance.
 */
#include "core/uwsigpro/common/kalmanlin.h"

#include "core/uwsigpro/common/kalman_engine.h"

namespace
{

typedef tTovixAlgCoreUwsigproCommonKalmanLin tLkf;

// The sizes are expressions on ps, so iDimState and iDimMeas must be set before the arrays are
// allocated; the engine's init does it in that order.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_UWSIGPRO_KALMAN_ENGINE_ARRAYS_HEAD(tLkf),
    TOVIX_MODULE_ARRAY(tLkf, ppfKalmanGainKT, ps->iDimMeas, ps->iDimState),
    TOVIX_UWSIGPRO_KALMAN_ENGINE_ARRAYS_TAIL(tLkf),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tLkf, "LinearKalmanFilter", "LinearKalmanFilter", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproCommonKalmanLinGetType()
{
    return &kType;
}

tTovixAlgCoreUwsigproCommonKalmanLin* TovixAlgCoreUwsigproCommonKalmanLinInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                                              T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                              T_INT iDimState, T_INT iDimMeas)
{
    TovixAlgCoreMessage("Initialization of the kalman filter for the tarcking module...", TOVIX_MESSAGE_DEBUG);
    // Dimensions other than 9 and 3 give null here. The free function is handed over so that the
    // engine can release a module whose arrays could not be allocated.
    tLkf* ps = TovixUwsigproKalmanEngineInit<tLkf>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                   iDimState, iDimMeas,
                                                   "Initialization of the kalman filter module failed!",
                                                   &TovixAlgCoreUwsigproCommonKalmanLinFree);
    if (ps != nullptr)
        TovixAlgCoreMessage("Initialization of the kalman filter module successful.", TOVIX_MESSAGE_DEBUG);
    return ps;
}

int TovixAlgCoreUwsigproCommonKalmanLinPredict(tTovixAlgCoreUwsigproCommonKalmanLin* ps, T_FLOAT fTimeStep,
                                               T_FLOAT* pfX, T_FLOAT** ppfP, T_FLOAT** ppfR)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int n = ps->iDimState;
    const int m = ps->iDimMeas;
    // x and P are advanced before the gain is attempted, so a result of 1 still leaves the caller
    // with the full prediction.
    TovixUwsigproKalmanEnginePredict(ps, fTimeStep, pfX, ppfP);
    // Uses the already predicted x, so pfTempRes4D holds the measurement expected for this step.
    TovixPalMatrixVectorMult2DFloatToDest(ps->ppfMeasFuncMatH, pfX, ps->pfTempRes4D, m, n);
    int iResult = TovixUwsigproKalmanEngineGain(ps, ppfP, ppfR, fTimeStep);
    // Without an inverse of S no gain: the update then keeps the prediction.
    if (iResult != 0)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                ps->ppfKalmanGainK[i][j] = 0.0f;
    TovixPalTranspose2DFloat(ps->ppfKalmanGainK, ps->ppfKalmanGainKT, m, n);
    return iResult;
}

// y0 to y2 are innovations, measurement minus prediction, not raw measurements: they go straight
// into x += K y. P is not touched here.
void TovixAlgCoreUwsigproCommonKalmanLinUpdate(tTovixAlgCoreUwsigproCommonKalmanLin* ps, T_FLOAT fTimeStep,
                                               T_FLOAT y0, T_FLOAT y1, T_FLOAT y2, T_FLOAT* pfX)
{
    (void)fTimeStep;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    ps->pfInnoY[0] = y0;
    ps->pfInnoY[1] = y1;
    ps->pfInnoY[2] = y2;
    TovixUwsigproKalmanCorrectState(ps->ppfKalmanGainK, ps->pfInnoY, pfX, ps->iDimState, ps->iDimMeas);
}

void TovixAlgCoreUwsigproCommonKalmanLinPdaCovariance(tTovixAlgCoreUwsigproCommonKalmanLin* ps, T_FLOAT fWeight,
                                                      T_FLOAT** ppfSpread, T_FLOAT** ppfP)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int n = ps->iDimState;
    const int m = ps->iDimMeas;
    // K S K^T and K Psi K^T through the n x m scratch.
    TovixPalMatrixMult2DFloatToDest(ps->ppfKalmanGainK, ps->ppfInnoCovS, ps->ppfTempDimMeas, n, m, m);
    TovixPalMatrixMult2DFloatToDest(ps->ppfTempDimMeas, ps->ppfKalmanGainKT, ps->ppfTemp1DimDim, n, n, m);
    // Reuses the n x m scratch, so K S K^T must already be complete in ppfTemp1DimDim.
    TovixPalMatrixMult2DFloatToDest(ps->ppfKalmanGainK, ppfSpread, ps->ppfTempDimMeas, n, m, m);
    TovixPalMatrixMult2DFloatToDest(ps->ppfTempDimMeas, ps->ppfKalmanGainKT, ps->ppfTemp2DimDim, n, n, m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const T_FLOAT fPred = ppfP[i][j];
            // fWeight blends the predicted with the corrected covariance, and the spread term
            // widens the result. For scalars P = 4, K S K^T = 2, weight 0.5 and spread term 0.5,
            // this gives 2 + 1 + 0.5 = 3.5.
            ppfP[i][j] = (1.0f - fWeight) * fPred + fWeight * (fPred - ps->ppfTemp1DimDim[i][j]) +
                         ps->ppfTemp2DimDim[i][j];
        }
}

int TovixAlgCoreUwsigproCommonKalmanLinFree(tTovixAlgCoreUwsigproCommonKalmanLin* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
