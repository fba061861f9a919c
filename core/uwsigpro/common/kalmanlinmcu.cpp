/*
 * Runs Kalman steps for tracks whose state, covariance and measurement noise belong to the caller,
 * so one instance can serve many tracks in turn. The full step chains prediction, innovation, gain
 * and correction through the shared engine routines, while the two other calls use only the motion
 * model. What the instance carries between calls is its matrices and scratch: A is rebuilt for the
 * time step of a call, but Q stays from the last full step. Calls on one instance must therefore
 * not overlap, and a prediction-only call depends on an earlier full step for its process noise.
 */
#include "core/uwsigpro/common/kalmanlinmcu.h"

#include "core/uwsigpro/common/kalman_engine.h"

namespace
{

typedef tTovixAlgCoreUwsigproCommonKalmanLinMcu tMcu;

// The two macros list the arrays belonging to the field macros of the struct; an array field added
// to this struct alone needs its own row here.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_UWSIGPRO_KALMAN_ENGINE_ARRAYS_HEAD(tMcu),
    TOVIX_UWSIGPRO_KALMAN_ENGINE_ARRAYS_TAIL(tMcu),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMcu, "LkfMcuPred", "Linear Kalman Filter Mcu Prediction", TOVIX_MODULE_PROFILER_ALWAYS,
                      kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproCommonKalmanLinMcuGetType()
{
    return &kType;
}

tTovixAlgCoreUwsigproCommonKalmanLinMcu* TovixAlgCoreUwsigproCommonKalmanLinMcuInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iDimState, T_INT iDimMeas)
{
    TovixAlgCoreMessage("Initialization of the KalmanLinMcu module...", TOVIX_MESSAGE_DEBUG);
    // The Free function is handed over so that the shared initialization can clean up a partly
    // built instance; the caller then gets null and the success message is skipped.
    tMcu* ps = TovixUwsigproKalmanEngineInit<tMcu>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                   iDimState, iDimMeas,
                                                   "Initialization of the KalmanLinMcu module failed!",
                                                   &TovixAlgCoreUwsigproCommonKalmanLinMcuFree);
    if (ps != nullptr)
        TovixAlgCoreMessage("Initialization of the KalmanLinMcu module successful.", TOVIX_MESSAGE_DEBUG);
    return ps;
}

int TovixAlgCoreUwsigproCommonKalmanLinMcuProcess(tTovixAlgCoreUwsigproCommonKalmanLinMcu* ps, T_FLOAT fTimeStep,
                                                  T_FLOAT z0, T_FLOAT z1, T_FLOAT z2, T_FLOAT* pfX, T_FLOAT** ppfP,
                                                  T_FLOAT** ppfR)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int n = ps->iDimState;
    const int m = ps->iDimMeas;
    // Moves the caller's x and P forward in place. The innovation and the gain below must see
    // these predicted values, so this has to come first.
    TovixUwsigproKalmanEnginePredict(ps, fTimeStep, pfX, ppfP);
    ps->pfMeasZ[0] = z0;
    ps->pfMeasZ[1] = z1;
    ps->pfMeasZ[2] = z2;
    TovixUwsigproKalmanInnovation(ps->ppfMeasFuncMatH, pfX, ps->pfMeasZ, ps->pfInnoY, ps->pfTempRes4D, n, m);
    // Without an inverse of S the gain would be garbage: the prediction stands.
    if (TovixUwsigproKalmanEngineGain(ps, ppfP, ppfR, 2000.0f * fTimeStep) != 0)
        return 1;
    // From here on x and P are corrected in place. The gain was computed from the predicted P, so
    // correcting P has to stay behind it. R was filled from the factor passed above, for example
    // 1000 on the diagonal for a step of 0.5 s.
    const tTovixUwsigproKalmanScratch sScratch = TovixUwsigproKalmanEngineScratch(ps);
    TovixUwsigproKalmanCorrectState(ps->ppfKalmanGainK, ps->pfInnoY, pfX, n, m);
    TovixUwsigproKalmanCorrectCovariance(ps->ppfKalmanGainK, ps->ppfMeasFuncMatH, ps->ppfIdentMatI, ppfP, n, m,
                                         &sScratch);
    return 0;
}

void TovixAlgCoreUwsigproCommonKalmanLinMcuPredict(tTovixAlgCoreUwsigproCommonKalmanLinMcu* ps, T_FLOAT* pfX,
                                                   T_FLOAT** ppfP, T_FLOAT fTimeStep)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tTovixUwsigproKalmanScratch sScratch = TovixUwsigproKalmanEngineScratch(ps);
    // A is rebuilt on each call because the time step may differ from the last one. The
    // measurement dimension doubles as the number of axes, which holds because each axis has one
    // measured position.
    TovixUwsigproKalmanTransition(ps->ppfSysMatA, ps->iDimState, ps->iDimMeas, fTimeStep);
    TovixUwsigproKalmanPredict(ps->ppfSysMatA, ps->ppfSysMatAT, ps->ppfProcNoiseCovMatQ, pfX, ppfP, ps->iDimState,
                               &sScratch);
}

// Applies A to the state without touching P or Q. For one axis with position 10, rate 2 and
// acceleration 4, a look-ahead of 0.5 s gives 10 + 1 + 0.5 = 11.5.
void TovixAlgCoreUwsigproCommonKalmanLinMcuPredictPosition(tTovixAlgCoreUwsigproCommonKalmanLinMcu* ps,
                                                           const T_FLOAT* pfX, T_FLOAT fTimeStep, T_FLOAT* pfOutX,
                                                           T_FLOAT* pfOutY, T_FLOAT* pfOutZ)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    TovixUwsigproKalmanTransition(ps->ppfSysMatA, ps->iDimState, ps->iDimMeas, fTimeStep);
    // The product goes to scratch, which leaves the caller's state untouched; the whole vector is
    // computed although only the three positions are handed out.
    TovixPalMatrixVectorMult2DFloatToDest(ps->ppfSysMatA, pfX, ps->pfTempRes, ps->iDimState, ps->iDimState);
    *pfOutX = ps->pfTempRes[0];
    *pfOutY = ps->pfTempRes[1];
    *pfOutZ = ps->pfTempRes[2];
}

int TovixAlgCoreUwsigproCommonKalmanLinMcuFree(tTovixAlgCoreUwsigproCommonKalmanLinMcu* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
