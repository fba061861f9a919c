/*
 * Tracks a geographic position with a six-state linear Kalman filter that owns its state,
 * covariance and scratch. Init builds A, Q, H and R once for a fixed time step; a cycle is then a
 * prediction followed, when a measurement is at hand, by one of the two updates, which share one
 * routine. Positions pass through the filter as offsets from a double-precision origin: the
 * updates subtract it, the position getters add it back and MoveTo shifts it. Prediction and
 * updates write the same state and scratch arrays, so calls on one instance must not overlap.
 */
#include "core/uwsigpro/common/kalmanlin6d.h"

#include "core/pal/matrix.h"
#include "core/runtime/message.h"
#include "core/uwsigpro/common/kalman_model.h"

namespace
{

typedef tTovixAlgCoreUwsigproCommonKalmanLin6D tK6;

// kAxes has two uses: the number of axes of the motion model, and the measurement count of the
// position-only update, since the positions are the first two measurements.
enum
{
    kN = 6,
    kM = 4,
    kAxes = 2
};

// Dimensions of the arrays that Init has allocated through the module type. A new array field of
// the struct needs a row here too, or Init leaves it without storage.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tK6, pfEstStateXPri, kN),
    TOVIX_MODULE_ARRAY(tK6, pfEstStateX, kN),
    TOVIX_MODULE_ARRAY(tK6, pfMeasZ, kM),
    TOVIX_MODULE_ARRAY(tK6, pfInnoY, kM),
    TOVIX_MODULE_ARRAY(tK6, pfTempRes, kN),
    TOVIX_MODULE_ARRAY(tK6, pfTempRes4D, kM),
    TOVIX_MODULE_ARRAY(tK6, ppfSysMatA, kN, kN),
    TOVIX_MODULE_ARRAY(tK6, ppfAT, kN, kN),
    TOVIX_MODULE_ARRAY(tK6, ppfProcNoiseCovMatQ, kN, kN),
    TOVIX_MODULE_ARRAY(tK6, ppfCovMatP, kN, kN),
    TOVIX_MODULE_ARRAY(tK6, ppfIdentMatI, kN, kN),
    TOVIX_MODULE_ARRAY(tK6, ppfMeasNoisCovMatR, kM, kM),
    TOVIX_MODULE_ARRAY(tK6, ppfInnoCovS, kM, kM),
    TOVIX_MODULE_ARRAY(tK6, ppfInnoCovInvS, kM, kM),
    TOVIX_MODULE_ARRAY(tK6, ppfMeasFuncMatH, kM, kN),
    TOVIX_MODULE_ARRAY(tK6, ppfHT, kN, kM),
    TOVIX_MODULE_ARRAY(tK6, ppfKalmanGainK, kN, kM),
    TOVIX_MODULE_ARRAY(tK6, ppfTempResMat, kN, kN),
    TOVIX_MODULE_ARRAY(tK6, ppfTempResMat6D, kN, kN),
    TOVIX_MODULE_ARRAY(tK6, ppfTempResMat4D, kM, kM),
    TOVIX_MODULE_ARRAY(tK6, ppfTempResMat4D6D, kM, kN),
    TOVIX_MODULE_ARRAY(tK6, ppfTempResMat6D4D, kN, kM),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tK6, "Lkf6DPred", "Linear 6D Kalman Filter Prediction", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Bundles the instance's temporary arrays for the shared matrix routines. The initializer is
// positional, so its order must follow the fields of the scratch struct; only pointers are copied,
// and each bundle refers to the same memory.
tTovixUwsigproKalmanScratch scratchOf(const tK6* ps)
{
    return tTovixUwsigproKalmanScratch{ps->ppfTempResMat,     ps->ppfTempResMat6D, ps->ppfTempResMat6D4D,
                                       ps->ppfTempResMat4D6D, ps->ppfTempResMat4D, ps->pfTempRes};
}

// The update with the first m measurements (4: positions and rates; 2: the
// positions alone).  H, H^T, R and the scratch are used as their leading
// m rows or columns.
int update(tK6* ps, int m)
{
    const tTovixUwsigproKalmanScratch sScratch = scratchOf(ps);
    // The innovation z - H x is taken against the predicted state, so it has to be formed before
    // the state is corrected below.
    TovixUwsigproKalmanInnovation(ps->ppfMeasFuncMatH, ps->pfEstStateX, ps->pfMeasZ, ps->pfInnoY, ps->pfTempRes4D,
                                  kN, m);
    // S = H P H^T + R over the leading m rows and columns; with m = 2 the rate entries of R play
    // no part.
    TovixUwsigproKalmanInnovationCovariance(ps->ppfMeasFuncMatH, ps->ppfHT, ps->ppfCovMatP, ps->ppfMeasNoisCovMatR,
                                            ps->ppfInnoCovS, kN, m, &sScratch);
    // A singular S would give a gain of garbage: the prediction stands.
    if (TovixPalPseudoInverse2DFloat(ps->ppfInnoCovS, ps->ppfTempResMat4D, ps->ppfInnoCovInvS, m, m) != 0)
        return 1;
    // The gain needs the predicted covariance, hence its place before the covariance correction
    // overwrites P.
    TovixUwsigproKalmanGain(ps->ppfCovMatP, ps->ppfHT, ps->ppfInnoCovInvS, ps->ppfKalmanGainK, kN, m, &sScratch);
    TovixUwsigproKalmanCorrectState(ps->ppfKalmanGainK, ps->pfInnoY, ps->pfEstStateX, kN, m);
    // State and covariance are corrected with the same K. Both steps follow the inversion check,
    // so a return of 1 has changed only the innovation, S and work arrays.
    TovixUwsigproKalmanCorrectCovariance(ps->ppfKalmanGainK, ps->ppfMeasFuncMatH, ps->ppfIdentMatI, ps->ppfCovMatP,
                                         kN, m, &sScratch);
    return 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproCommonKalmanLin6DGetType()
{
    return &kType;
}

tTovixAlgCoreUwsigproCommonKalmanLin6D* TovixAlgCoreUwsigproCommonKalmanLin6DInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT fTimeStep, T_FLOAT fInitLat, T_FLOAT fInitLon, T_FLOAT fInitVelLat,
    T_FLOAT fInitVelLon)
{
    TovixAlgCoreMessage("Initialization of the KalmanLin6D module...", TOVIX_MESSAGE_DEBUG);
    tK6* ps = TovixAlgCoreModuleCreate<tK6>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the KalmanLin6D module failed!", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    // The second profiler hangs beside the module's own one under the caller's parent, but takes
    // its memory from this module, which is why Free has to release it first.
    if (psProfilerParent != nullptr)
        ps->psProfilerMeasUpd =
            TovixAlgCoreProfilerInit(psProfilerParent, ps->psMemManagement, "Lkf6DMeasupd",
                                     "Linear 6D Kalman Filter Measurement update", iFrameshift, fSampleRate);
    ps->iDimState = kN;
    ps->iDimMeas = kM;
    // A and Q are computed from this value once, so each prediction advances by exactly this step
    // however much time has really passed between calls.
    ps->fTimeStep = fTimeStep;
    ps->fMeasLat = fInitLat;
    ps->fMeasLon = fInitLon;
    ps->fMeasVelLat = fInitVelLat;
    ps->fMeasVelLon = fInitVelLon;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreMessage("Initialization of the KalmanLin6D module failed!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreUwsigproCommonKalmanLin6DFree(ps);
        return nullptr;
    }
    // The initial rates go where the model keeps its accelerations; the GPS
    // module starts them at 0.
    ps->dOriginLon = fInitLon;
    // The origin takes the initial position, so the position entries of the start state are 0 and
    // not the coordinates themselves.
    ps->dOriginLat = fInitLat;
    const T_FLOAT pfStart[kN] = {0.0f, 0.0f, 0.0f, 0.0f, fInitVelLat, fInitVelLon};
    for (int i = 0; i < kN; ++i)
        ps->pfEstStateX[i] = ps->pfEstStateXPri[i] = pfStart[i];
    TovixUwsigproKalmanTransition(ps->ppfSysMatA, kN, kAxes, fTimeStep);
    TovixUwsigproKalmanProcessNoise(ps->ppfProcNoiseCovMatQ, kN, kAxes, fTimeStep);
    TovixPalSet2DFloatToIdentity(ps->ppfIdentMatI, kN);
    // P and R both scale with the time step: for T = 0.1 s the diagonal of P starts at 0.1 and
    // that of R is 100. R stays as set here, while P changes with each prediction and successful
    // update.
    TovixUwsigproKalmanScaledIdentity(ps->ppfCovMatP, kN, fTimeStep);
    TovixUwsigproKalmanScaledIdentity(ps->ppfMeasNoisCovMatR, kM, 1000.0f * fTimeStep);
    TovixUwsigproKalmanMeasurementMatrix(ps->ppfMeasFuncMatH, ps->ppfHT, kM, kN);
    TovixAlgCoreMessage("Initialization of the KalmanLin6D module successful.", TOVIX_MESSAGE_DEBUG);
    return ps;
}

void TovixAlgCoreUwsigproCommonKalmanLin6DPredict(tTovixAlgCoreUwsigproCommonKalmanLin6D* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const tTovixUwsigproKalmanScratch sScratch = scratchOf(ps);
    TovixUwsigproKalmanPredict(ps->ppfSysMatA, ps->ppfAT, ps->ppfProcNoiseCovMatQ, ps->pfEstStateX, ps->ppfCovMatP,
                               kN, &sScratch);
    // The copy keeps the pure prediction readable after an update, which corrects pfEstStateX
    // only; the getters select it with bPrior.
    for (int i = 0; i < kN; ++i)
        ps->pfEstStateXPri[i] = ps->pfEstStateX[i];
}

int TovixAlgCoreUwsigproCommonKalmanLin6DMeasUpdate(tTovixAlgCoreUwsigproCommonKalmanLin6D* ps, T_FLOAT z0,
                                                    T_FLOAT z1, T_FLOAT z2, T_FLOAT z3)
{
    // The state holds offsets, so the measured position must be reduced by the same origin: with
    // an origin of 10.0, a longitude of 10.5 enters as 0.5. The rates need no shift, as a constant
    // origin drops out of them.
    ps->pfMeasZ[0] = T_FLOAT(double(z0) - ps->dOriginLon);
    ps->pfMeasZ[1] = T_FLOAT(double(z1) - ps->dOriginLat);
    ps->pfMeasZ[2] = z2;
    ps->pfMeasZ[3] = z3;
    return update(ps, kM);
}

int TovixAlgCoreUwsigproCommonKalmanLin6DMeasUpdatePosition(tTovixAlgCoreUwsigproCommonKalmanLin6D* ps, T_FLOAT z0,
                                                            T_FLOAT z1)
{
    // Entries 2 and 3 of pfMeasZ keep their former values; the update with m = 2 does not read
    // them.
    ps->pfMeasZ[0] = T_FLOAT(double(z0) - ps->dOriginLon);
    ps->pfMeasZ[1] = T_FLOAT(double(z1) - ps->dOriginLat);
    return update(ps, kAxes);
}

// The offset is widened to double before the sum, so the result keeps the small movements that a
// single-precision absolute longitude would round away.
double TovixAlgCoreUwsigproCommonKalmanLin6DLongitude(const tTovixAlgCoreUwsigproCommonKalmanLin6D* ps, bool bPrior)
{
    return ps->dOriginLon + double((bPrior ? ps->pfEstStateXPri : ps->pfEstStateX)[0]);
}

double TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(const tTovixAlgCoreUwsigproCommonKalmanLin6D* ps, bool bPrior)
{
    return ps->dOriginLat + double((bPrior ? ps->pfEstStateXPri : ps->pfEstStateX)[1]);
}

void TovixAlgCoreUwsigproCommonKalmanLin6DMoveTo(tTovixAlgCoreUwsigproCommonKalmanLin6D* ps, double dLon, double dLat)
{
    // The prior keeps its absolute position under the new origin.
    ps->pfEstStateXPri[0] = T_FLOAT(ps->dOriginLon + double(ps->pfEstStateXPri[0]) - dLon);
    // Both prior offsets are converted while the old origin is still stored. Moving from 10.0 to
    // 10.2 turns an offset of 0.5 into 0.3, and the absolute value stays 10.5; with the origin
    // replaced first, the prior would jump.
    ps->pfEstStateXPri[1] = T_FLOAT(ps->dOriginLat + double(ps->pfEstStateXPri[1]) - dLat);
    ps->dOriginLon = dLon;
    ps->dOriginLat = dLat;
    // The new origin is the wanted position itself, so the estimate's offsets are 0.
    ps->pfEstStateX[0] = 0.0f;
    ps->pfEstStateX[1] = 0.0f;
    // Left in place, the old accelerations would go on changing the rates from the next prediction
    // onwards.
    ps->pfEstStateX[4] = 0.0f;
    ps->pfEstStateX[5] = 0.0f;
}

int TovixAlgCoreUwsigproCommonKalmanLin6DFree(tTovixAlgCoreUwsigproCommonKalmanLin6D* ps)
{
    if (ps == nullptr)
        return 0;
    // Released before the module, whose memory management it needs. On an error the module is left
    // standing and the pointer kept, so the caller still holds a valid instance; clearing the
    // pointer after success prevents a second release.
    if (ps->psProfilerMeasUpd != nullptr)
    {
        const int iResult = TovixAlgCoreProfilerDeinit(ps->psProfilerMeasUpd, ps->psMemManagement);
        if (iResult != 0)
            return iResult;
        ps->psProfilerMeasUpd = nullptr;
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
