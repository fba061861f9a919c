/*
 * Builds the matrices of a constant-acceleration Kalman filter and carries out its steps on arrays
 * the caller owns. A cycle runs prediction, innovation covariance, gain and then the corrections,
 * with the caller inverting S before the gain. Nothing is kept between calls: state and covariance
 * are updated in place, and intermediate products go through the caller's scratch.
 */
#include "core/uwsigpro/common/kalman_model.h"

#include "core/pal/matrix.h"

void TovixUwsigproKalmanTransition(T_FLOAT** ppfA, T_INT n, T_INT s, T_FLOAT fT)
{
    for (T_INT i = 0; i < n; ++i)
        for (T_INT j = 0; j < n; ++j)
        {
            const T_INT d = j - i;
            // With s = 3 and T = 0.5, row 0 gets 1 at column 0, 0.5 at column 3 and 0.125 at
            // column 6. Below the diagonal d is negative, so those entries are 0.
            ppfA[i][j] = d == 0 ? 1.0f : d == s ? fT : d == 2 * s ? 0.5f * fT * fT : 0.0f;
        }
}

void TovixUwsigproKalmanProcessNoise(T_FLOAT** ppfQ, T_INT n, T_INT s, T_FLOAT fT)
{
    const T_FLOAT pfG[3] = {0.5f * fT * fT, fT, 1.0f};
    for (T_INT i = 0; i < n; ++i)
        for (T_INT j = 0; j < n; ++j)
        {
            const T_INT k = i / s;
            const T_INT l = j / s;
            // The tests on k and l come before pfG is indexed, so blocks past the third get 0
            // instead of reading beyond its three entries. For s = 3 and T = 0.5, Q[0][3] is 0.125
            // * 0.5 = 0.0625, while Q[0][4] crosses axes and is 0.
            ppfQ[i][j] = (i % s != j % s || k > 2 || l > 2) ? 0.0f : pfG[k] * pfG[l];
        }
}

void TovixUwsigproKalmanMeasurementMatrix(T_FLOAT** ppfH, T_FLOAT** ppfHT, T_INT m, T_INT n)
{
    for (T_INT i = 0; i < m; ++i)
        for (T_INT j = 0; j < n; ++j)
        {
            ppfH[i][j] = i == j ? 1.0f : 0.0f;
            ppfHT[j][i] = ppfH[i][j];
        }
}

void TovixUwsigproKalmanScaledIdentity(T_FLOAT** ppfD, T_INT n, T_FLOAT f)
{
    for (T_INT i = 0; i < n; ++i)
        for (T_INT j = 0; j < n; ++j)
            ppfD[i][j] = i == j ? f : 0.0f;
}

void TovixUwsigproKalmanPredict(T_FLOAT** ppfA, T_FLOAT** ppfAT, T_FLOAT** ppfQ, T_FLOAT* pfX, T_FLOAT** ppfP,
                                T_INT n, const tTovixUwsigproKalmanScratch* psScratch)
{
    // The product goes to scratch first because the new entries of x need the old ones; P is
    // likewise overwritten only after both of its products are done.
    TovixPalMatrixVectorMult2DFloatToDest(ppfA, pfX, psScratch->pfN, n, n);
    for (T_INT i = 0; i < n; ++i)
        pfX[i] = psScratch->pfN[i];
    TovixPalMatrixMultSquare2DFloatToDest(ppfA, ppfP, psScratch->ppfNN1, n);
    TovixPalTranspose2DFloat(ppfA, ppfAT, n, n);
    TovixPalMatrixMultSquare2DFloatToDest(psScratch->ppfNN1, ppfAT, psScratch->ppfNN2, n);
    for (T_INT i = 0; i < n; ++i)
        for (T_INT j = 0; j < n; ++j)
            ppfP[i][j] = psScratch->ppfNN2[i][j] + ppfQ[i][j];
}

void TovixUwsigproKalmanInnovationCovariance(T_FLOAT** ppfH, T_FLOAT** ppfHT, T_FLOAT** ppfP, T_FLOAT** ppfR,
                                             T_FLOAT** ppfS, T_INT n, T_INT m,
                                             const tTovixUwsigproKalmanScratch* psScratch)
{
    TovixPalMatrixMult2DFloatToDest(ppfH, ppfP, psScratch->ppfMN, m, n, n);
    TovixPalMatrixMult2DFloatToDest(psScratch->ppfMN, ppfHT, ppfS, m, m, n);
    for (T_INT i = 0; i < m; ++i)
        for (T_INT j = 0; j < m; ++j)
            ppfS[i][j] += ppfR[i][j];
}

void TovixUwsigproKalmanGain(T_FLOAT** ppfP, T_FLOAT** ppfHT, T_FLOAT** ppfSinv, T_FLOAT** ppfK, T_INT n, T_INT m,
                             const tTovixUwsigproKalmanScratch* psScratch)
{
    TovixPalMatrixMult2DFloatToDest(ppfP, ppfHT, psScratch->ppfNM, n, m, n);
    TovixPalMatrixMult2DFloatToDest(psScratch->ppfNM, ppfSinv, ppfK, n, m, m);
}

void TovixUwsigproKalmanCorrectState(T_FLOAT** ppfK, const T_FLOAT* pfY, T_FLOAT* pfX, T_INT n, T_INT m)
{
    for (T_INT i = 0; i < n; ++i)
    {
        T_FLOAT fSum = 0.0f;
        for (T_INT j = 0; j < m; ++j)
            fSum += ppfK[i][j] * pfY[j];
        // Adding in place works because fSum depends on K and y only; a zero gain leaves x as it
        // was.
        pfX[i] += fSum;
    }
}

// This short form holds only for the gain computed from the same P: for scalars P = 4 and R = 1, K
// is 0.8 and P becomes 0.2 * 4 = 0.8.
void TovixUwsigproKalmanCorrectCovariance(T_FLOAT** ppfK, T_FLOAT** ppfH, T_FLOAT** ppfI, T_FLOAT** ppfP, T_INT n,
                                          T_INT m, const tTovixUwsigproKalmanScratch* psScratch)
{
    TovixPalMatrixMult2DFloatToDest(ppfK, ppfH, psScratch->ppfNN1, n, n, m);
    for (T_INT i = 0; i < n; ++i)
        for (T_INT j = 0; j < n; ++j)
            psScratch->ppfNN1[i][j] = ppfI[i][j] - psScratch->ppfNN1[i][j];
    TovixPalMatrixMultSquare2DFloatToDest(psScratch->ppfNN1, ppfP, psScratch->ppfNN2, n);
    for (T_INT i = 0; i < n; ++i)
        for (T_INT j = 0; j < n; ++j)
            ppfP[i][j] = psScratch->ppfNN2[i][j];
}

void TovixUwsigproKalmanInnovation(T_FLOAT** ppfH, const T_FLOAT* pfX, const T_FLOAT* pfZ, T_FLOAT* pfY,
                                   T_FLOAT* pfHx, T_INT n, T_INT m)
{
    TovixPalMatrixVectorMult2DFloatToDest(ppfH, pfX, pfHx, m, n);
    for (T_INT i = 0; i < m; ++i)
        pfY[i] = pfZ[i] - pfHx[i];
}
