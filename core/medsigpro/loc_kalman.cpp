/*
 * Smooths six measured coordinates per target with a Kalman filter that also estimates their
 * velocities and accelerations. Init builds the constant model from the frame period and resets
 * the targets. For each target, Process loads the state and covariance into shared work arrays,
 * runs predict and, when the measurement is finite, update, then stores the result back. Because
 * the work arrays are shared, targets are handled one after another, and calls of Process on one
 * object must not overlap.
 */
#include "core/medsigpro/loc_kalman.h"

#include <cmath>

#include "core/pal/matrix.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocKalman tKalman;

// buildModel needs N = 18 and M = 6: states 0 to 5 are the measured coordinates, 6 to 11 their
// velocities and 12 to 17 their accelerations. It uses the literals 6 and 12 for these offsets, so
// they must change together with the constants.
const int N = TOVIX_LOC_KALMAN_STATES;
const int M = TOVIX_LOC_KALMAN_MEASUREMENTS;
// Row 0 of A has entries in columns 0, 6 and 12, the fullest case. The fill in buildModel stops at
// this count, so a denser A needs a larger value.
const int kMaxNonZeros = 3;

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tKalman, ppfIdentMatI, N, N),
    TOVIX_MODULE_ARRAY(tKalman, pfStateEstX, N),
    TOVIX_MODULE_ARRAY(tKalman, pfMeasZ, M),
    TOVIX_MODULE_ARRAY(tKalman, pfInnoY, M),
    TOVIX_MODULE_ARRAY(tKalman, pfTempVecN, N),
    TOVIX_MODULE_ARRAY(tKalman, ppfTempMatNxN, N, N),
    TOVIX_MODULE_ARRAY(tKalman, ppfTempSecMatNxN, N, N),
    TOVIX_MODULE_ARRAY(tKalman, ppfTempMatNxM, N, M),
    TOVIX_MODULE_ARRAY(tKalman, ppfTempMatMxM, M, M),
    TOVIX_MODULE_ARRAY(tKalman, ppfSysMatA, N, N),
    TOVIX_MODULE_ARRAY(tKalman, ppfSysMatAT, N, N),
    TOVIX_MODULE_ARRAY(tKalman, ppfCovMatP, N, N),
    TOVIX_MODULE_ARRAY(tKalman, ppfProcNoiseCovMatQ, N, N),
    TOVIX_MODULE_ARRAY(tKalman, ppfMeasNoisCovMatR, M, M),
    TOVIX_MODULE_ARRAY(tKalman, ppfMeasFuncMatH, M, N),
    TOVIX_MODULE_ARRAY(tKalman, ppfMeasFuncMatHT, N, M),
    TOVIX_MODULE_ARRAY(tKalman, ppfKalmanGainK, N, M),
    TOVIX_MODULE_ARRAY(tKalman, ppfInnoCovS, M, M),
    TOVIX_MODULE_ARRAY(tKalman, ppfInnoCovSInv, M, M),
    TOVIX_MODULE_ARRAY(tKalman, ppfStateEstXBuff, TovixAlgCoreAtLeastOne(ps->iNumTargets), N),
    TOVIX_MODULE_ARRAY(tKalman, pppfCovMatPBuff, TovixAlgCoreAtLeastOne(ps->iNumTargets), N, N),
    TOVIX_MODULE_ARRAY(tKalman, ppiSysMatANonZeroCol, N, kMaxNonZeros),
    TOVIX_MODULE_ARRAY(tKalman, ppfSysMatANonZero, N, kMaxNonZeros),
    TOVIX_MODULE_ARRAY(tKalman, piSysMatANonZeros, N),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tKalman, "Kalman", "Kalman filter", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Fills the matrices that stay constant while the filter runs. They depend on the frame period
// alone, so Reset has no need to rebuild them.
void buildModel(tKalman* ps)
{
    const double dt = double(ps->iFrameshift) / double(ps->fSampleRate);
    TovixPalSet2DFloatToIdentity(ps->ppfIdentMatI, N);
    TovixPalSet2DFloatToIdentity(ps->ppfSysMatA, N);
    // Constant acceleration over one frame: a position gains dt times its velocity plus dt * dt /
    // 2 times its acceleration, and a velocity gains dt times its acceleration. With 256 samples
    // at 1000 Hz, dt is 0.256 and row 0 holds 1, 0.256 and 0.032768.
    for (int i = 0; i < 12; ++i)
        ps->ppfSysMatA[i][i + 6] = T_FLOAT(dt);
    for (int i = 0; i < 6; ++i)
        ps->ppfSysMatA[i][i + 12] = T_FLOAT(dt * dt / 2.0);
    TovixPalTranspose2DFloat(ps->ppfSysMatA, ps->ppfSysMatAT, N, N);
    // Lists the non-zero entries by row, so predict handles 36 products per state vector instead
    // of 324. Any later change to ppfSysMatA must be repeated in these lists, because predict
    // reads them and not A.
    for (int i = 0; i < N; ++i)
    {
        int n = 0;
        for (int j = 0; j < N && n < kMaxNonZeros; ++j)
            if (ps->ppfSysMatA[i][j] != 0.0f)
            {
                ps->ppiSysMatANonZeroCol[i][n] = j;
                ps->ppfSysMatANonZero[i][n] = ps->ppfSysMatA[i][j];
                ++n;
            }
        ps->piSysMatANonZeros[i] = n;
    }
    for (int i = 0; i < M; ++i)
        ps->ppfMeasFuncMatH[i][i] = 1.0f;
    TovixPalTranspose2DFloat(ps->ppfMeasFuncMatH, ps->ppfMeasFuncMatHT, N, M);
    // Unit measurement variance, independent between coordinates; update adds it to the diagonal
    // of S.
    TovixPalSet2DFloatToIdentity(ps->ppfMeasNoisCovMatR, M);
    T_FLOAT** Q = ps->ppfProcNoiseCovMatQ;
    // Noise links just the three states of one coordinate. The mirrored writes keep Q symmetric,
    // which the covariance relies on, and the entries not written here have to be zero.
    for (int c = 0; c < M; ++c)
    {
        const int p = c, v = c + 6, a = c + 12;
        Q[p][p] = T_FLOAT(dt * dt * dt * dt / 4.0);
        Q[p][v] = Q[v][p] = T_FLOAT(dt * dt * dt / 2.0);
        Q[p][a] = Q[a][p] = T_FLOAT(dt * dt / 2.0);
        Q[v][v] = T_FLOAT(dt * dt / 2.0);
        Q[v][a] = Q[a][v] = T_FLOAT(dt);
        Q[a][a] = 1.0f;
    }
}

// Changes the target's stored state and covariance, not the work arrays. The variance of 10
// against a measurement variance of 1 makes the first update follow the measurement closely: at dt
// = 0.256 the predicted position variance is about 10.667, so the gain is 10.667 / 11.667, about
// 0.914.
void restartTarget(tKalman* ps, int t)
{
    for (int i = 0; i < N; ++i)
    {
        ps->ppfStateEstXBuff[t][i] = 0.1f;
        for (int j = 0; j < N; ++j)
            ps->pppfCovMatPBuff[t][i][j] = i == j ? 10.0f : 0.0f;
    }
}

// A single NaN or infinity rejects the whole row. It screens measurements as well as filter
// results.
bool rowFinite(const T_FLOAT* pf, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(pf[i]))
            return false;
    return true;
}

// x = A x; P = A P A^T + Q, through the non-zero entries of A.
void predict(tKalman* ps)
{
    T_FLOAT* x = ps->pfStateEstX;
    T_FLOAT* ax = ps->pfTempVecN;
    T_FLOAT** P = ps->ppfCovMatP;
    T_FLOAT** AP = ps->ppfTempMatNxN;
    for (int i = 0; i < N; ++i)
    {
        const int n = ps->piSysMatANonZeros[i];
        const T_INT* piCol = ps->ppiSysMatANonZeroCol[i];
        const T_FLOAT* pfVal = ps->ppfSysMatANonZero[i];
        T_FLOAT s = 0.0f;
        for (int k = 0; k < n; ++k)
            s += pfVal[k] * x[piCol[k]];
        ax[i] = s;
        for (int j = 0; j < N; ++j)
        {
            T_FLOAT r = 0.0f;
            for (int k = 0; k < n; ++k)
                r += pfVal[k] * P[piCol[k]][j];
            AP[i][j] = r;
        }
    }
    for (int i = 0; i < N; ++i)
        x[i] = ax[i];
    // The product A P is complete in AP by now, so P can be overwritten in place while A^T is
    // applied from the right.
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
        {
            const int n = ps->piSysMatANonZeros[j];
            const T_INT* piCol = ps->ppiSysMatANonZeroCol[j];
            const T_FLOAT* pfVal = ps->ppfSysMatANonZero[j];
            T_FLOAT r = 0.0f;
            for (int k = 0; k < n; ++k)
                r += AP[i][piCol[k]] * pfVal[k];
            P[i][j] = r + ps->ppfProcNoiseCovMatQ[i][j];
        }
}

// The measurement update; H picks the first M states, so H P H^T is the
// leading M x M block of P, P H^T its first M columns and H P its first M
// rows.
void update(tKalman* ps)
{
    T_FLOAT* x = ps->pfStateEstX;
    T_FLOAT** P = ps->ppfCovMatP;
    T_FLOAT** PHt = ps->ppfTempMatNxM;
    T_FLOAT** S = ps->ppfInnoCovS;
    T_FLOAT** K = ps->ppfKalmanGainK;
    for (int i = 0; i < N; ++i)
        for (int m = 0; m < M; ++m)
            PHt[i][m] = P[i][m];
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j)
            S[i][j] = P[i][j] + ps->ppfMeasNoisCovMatR[i][j];
    // Rank deficient (not finite): the inverse is all zeros, K = 0.
    TovixPalPseudoInverse2DFloat(S, ps->ppfTempMatMxM, ps->ppfInnoCovSInv, M, M);
    TovixPalMatrixMult2DFloatToDest(PHt, ps->ppfInnoCovSInv, K, N, M, M);
    // The innovation is taken from the predicted state for every measurement before the correction
    // below starts to change x.
    for (int m = 0; m < M; ++m)
        ps->pfInnoY[m] = ps->pfMeasZ[m] - x[m];
    for (int i = 0; i < N; ++i)
    {
        T_FLOAT s = 0.0f;
        for (int m = 0; m < M; ++m)
            s += K[i][m] * ps->pfInnoY[m];
        x[i] += s;
    }
    // P = (I - K H) P = P - K (H P).
    T_FLOAT** KHP = ps->ppfTempSecMatNxN;
    // K (H P) is completed in a separate matrix because every row of it reads the first M rows of
    // P. Subtracting row by row would feed already corrected values into the later rows.
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
        {
            T_FLOAT s = 0.0f;
            for (int m = 0; m < M; ++m)
                s += K[i][m] * P[m][j];
            KHP[i][j] = s;
        }
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            P[i][j] -= KHP[i][j];
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocKalmanGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproLocKalman* TovixAlgCoreMedsigproLocKalmanInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                    T_INT iNumTargets)
{
    TovixAlgCoreMessage("Initialization of the kalman filter module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumTargets < 0 || !(fSampleRate > 0.0f))
        return nullptr;
    tKalman* ps = TovixAlgCoreModuleCreate<tKalman>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Set before the allocation, because the per-target buffers take their size from it.
    ps->iNumTargets = iNumTargets;
    ps->iNumStates = N;
    ps->iNumMeasurements = M;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    buildModel(ps);
    TovixAlgCoreMedsigproLocKalmanReset(ps);
    return ps;
}

void TovixAlgCoreMedsigproLocKalmanProcess(tTovixAlgCoreMedsigproLocKalman* ps, T_FLOAT** ppfMeas, T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // On the first frame after a reset, targets with a finite measurement start at that position
    // instead of 0.1. The flag is cleared for all targets at once, so one without a finite
    // measurement keeps the 0.1 start and is pulled in by later updates.
    if (ps->bInitFromMeasurement)
    {
        for (int t = 0; t < ps->iNumTargets; ++t)
            if (rowFinite(ppfMeas[t], M))
                for (int m = 0; m < M; ++m)
                    ps->ppfStateEstXBuff[t][m] = ppfMeas[t][m];
        ps->bInitFromMeasurement = 0;
    }
    for (int t = 0; t < ps->iNumTargets; ++t)
    {
        T_FLOAT* pfX = ps->ppfStateEstXBuff[t];
        T_FLOAT** ppfP = ps->pppfCovMatPBuff[t];
        for (int i = 0; i < N; ++i)
        {
            ps->pfStateEstX[i] = pfX[i];
            for (int j = 0; j < N; ++j)
                ps->ppfCovMatP[i][j] = ppfP[i][j];
        }
        // A target that was not located can be marked by a non-finite value. It is then only
        // predicted: it coasts on its velocity and acceleration while the process noise is still
        // added. The copy into pfMeasZ is harmless then, because it is read only when bMeasured is
        // set.
        const bool bMeasured = rowFinite(ppfMeas[t], M);
        for (int m = 0; m < M; ++m)
            ps->pfMeasZ[m] = ppfMeas[t][m];
        predict(ps);
        if (bMeasured)
            update(ps);
        // The state and the full covariance are checked before anything is stored, so a numeric
        // breakdown cannot reach the next frame or another target.
        bool bFinite = rowFinite(ps->pfStateEstX, N);
        for (int i = 0; bFinite && i < N; ++i)
            bFinite = rowFinite(ps->ppfCovMatP[i], N);
        // The work copies are dropped and the target starts afresh, at the measured position if
        // there is one. Either way pfX is finite when it is written to ppfOut.
        if (!bFinite)
        {
            restartTarget(ps, t);
            if (bMeasured)
                for (int m = 0; m < M; ++m)
                    pfX[m] = ps->pfMeasZ[m];
        }
        else
        {
            for (int i = 0; i < N; ++i)
            {
                pfX[i] = ps->pfStateEstX[i];
                for (int j = 0; j < N; ++j)
                    ppfP[i][j] = ps->ppfCovMatP[i][j];
            }
        }
        // The output is the enhanced estimate the windows read while frames
        // run: one word at a time.
        for (int m = 0; m < M; ++m)
            TovixAlgCoreFieldStore(&ppfOut[t][m], pfX[m]);
    }
}

// Takes effect at the next Process call, which seeds the positions from its measurements. The work
// arrays need no clearing, as they are loaded anew for each target.
int TovixAlgCoreMedsigproLocKalmanReset(tTovixAlgCoreMedsigproLocKalman* ps)
{
    ps->bInitFromMeasurement = 1;
    for (int t = 0; t < ps->iNumTargets; ++t)
        restartTarget(ps, t);
    return 0;
}

int TovixAlgCoreMedsigproLocKalmanFree(tTovixAlgCoreMedsigproLocKalman* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
