#include "core/medsigpro/loc_posest_music.h"

#include <cmath>

#include "core/pal/matrix.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocPosestMusic tMusic;

int noiseDims(const tMusic* ps)
{
    return TovixAlgCoreAtLeastOne(ps->iNumSensors - ps->iNumExcSignals);
}

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMusic, pppfRxx, 2, ps->iNumSensors, ps->iNumSensors),
    TOVIX_MODULE_ARRAY(tMusic, ppfLfMat, ps->iNumSensors, ps->iNumPotSrc),
    // The decomposition of the M x M matrix uses M x M and M entries here,
    // whatever the grid's size.
    TOVIX_MODULE_ARRAY(tMusic, ppfV, ps->iNumSensors, ps->iNumSensors),
    TOVIX_MODULE_ARRAY(tMusic, ppfS, ps->iNumSensors, noiseDims(ps)),
    TOVIX_MODULE_ARRAY(tMusic, ppfP, ps->iNumSensors, ps->iNumSensors),
    TOVIX_MODULE_ARRAY(tMusic, pfW, ps->iNumSensors),
    TOVIX_MODULE_ARRAY(tMusic, pfTmpSvd1, ps->iNumSensors),
    TOVIX_MODULE_ARRAY(tMusic, pfTmpSvd2, ps->iNumSensors),
    TOVIX_MODULE_ARRAY(tMusic, pfHelp, ps->iNumSensors),
    TOVIX_MODULE_ARRAY(tMusic, pfHelp2, ps->iNumSensors),
    TOVIX_MODULE_ARRAY(tMusic, pfMusicVal, ps->iNumPotSrc),
    TOVIX_MODULE_ARRAY(tMusic, ppfDipValXY, ps->iResPointsX, ps->iResPointsY),
    TOVIX_MODULE_ARRAY(tMusic, ppfDipValXZ, ps->iResPointsX, ps->iResPointsZ),
    TOVIX_MODULE_ARRAY(tMusic, ppfDipValYZ, ps->iResPointsY, ps->iResPointsZ),
    TOVIX_MODULE_ARRAY(tMusic, ppfPotDip, ps->iNumPotSrc, 6),
    TOVIX_MODULE_ARRAY(tMusic, ppfSrcEstJob, TovixAlgCoreAtLeastOne(ps->iNumExcSignals), 6),
    TOVIX_MODULE_ARRAY(tMusic, pfSrcValJob, TovixAlgCoreAtLeastOne(ps->iNumExcSignals)),
    TOVIX_MODULE_ARRAY(tMusic, ppfSrcEst, TovixAlgCoreAtLeastOne(ps->iNumExcSignals), 6),
    TOVIX_MODULE_ARRAY(tMusic, pfSrcVal, TovixAlgCoreAtLeastOne(ps->iNumExcSignals)),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tMusic, "Music", "Music algorithm",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Divides a map by its largest cell; an all-zero map stays as it is.
void normaliseMap(T_FLOAT** ppf, int iRows, int iCols)
{
    T_FLOAT fMax = 0.0f;
    for (int i = 0; i < iRows; ++i)
        for (int j = 0; j < iCols; ++j)
            if (ppf[i][j] > fMax)
                fMax = ppf[i][j];
    if (!(fMax > 0.0f) || !std::isfinite(fMax))
        return;
    for (int i = 0; i < iRows; ++i)
        for (int j = 0; j < iCols; ++j)
            ppf[i][j] /= fMax;
}

void publish(tMusic* ps)
{
    TovixPalCopy2DFloat(ps->ppfSrcEstJob, ps->ppfSrcEst, ps->iNumExcSignals, 6);
    TovixPalCopy1DFloat(ps->pfSrcValJob, ps->pfSrcVal, ps->iNumExcSignals);
}

}  // namespace

void TovixAlgCoreMedsigproLocPosestMusicJob(void* pvMusic, int iBuffer)
{
    tMusic* ps = static_cast<tMusic*>(pvMusic);
    const int M = ps->iNumSensors, E = ps->iNumExcSignals, Np = ps->iNumPotSrc;
    const int K = M - E;
    T_FLOAT** ppfU = ps->pppfRxx[iBuffer];
    TovixPalSvd2DFloat(ppfU, ps->pfW, ps->ppfV, ps->pfTmpSvd1, ps->pfTmpSvd2, M, M, ps->iMaxSvdIterations);
    for (int m = 0; m < M; ++m)
        for (int k = 0; k < K; ++k)
            ps->ppfS[m][k] = ppfU[m][E + k];
    TovixPalMatrixMultTransposed2DFloatToDest(ps->ppfS, ps->ppfS, ps->ppfP, M, M, K);
    // An all-zero matrix (the autocorrelation off) has no subspaces to tell
    // apart: no source scores.
    const bool bSignal = ps->pfW[0] > 0.0f && std::isfinite(ps->pfW[0]);
    T_FLOAT fMax = 0.0f;
    for (int p = 0; p < Np; ++p)
    {
        if (!bSignal)
        {
            ps->pfMusicVal[p] = 0.0f;
            continue;
        }
        // a^T P a = |S^T a|^2: the same form, summed as squares so that
        // rounding can never make it negative for a pattern that lies in
        // the signal subspace (a^T (P a) can come out below 0 there and
        // would lose the best sources).
        for (int m = 0; m < M; ++m)
            ps->pfHelp[m] = ps->ppfLfMat[m][p];
        T_FLOAT s = 0.0f;
        for (int k = 0; k < K; ++k)
        {
            T_FLOAT c = 0.0f;
            for (int m = 0; m < M; ++m)
                c += ps->ppfS[m][k] * ps->pfHelp[m];
            ps->pfHelp2[k] = c;  // K = M - E <= M
            s += c * c;
        }
        const T_FLOAT fScore = s == 0.0f ? 0.0f : 1.0f / s;
        ps->pfMusicVal[p] = std::isfinite(fScore) ? fScore : 0.0f;
        if (ps->pfMusicVal[p] > fMax)
            fMax = ps->pfMusicVal[p];
    }
    if (fMax > 0.0f)
        for (int p = 0; p < Np; ++p)
            ps->pfMusicVal[p] /= fMax;
    const int Rx = ps->iResPointsX, Ry = ps->iResPointsY;
    TovixPalSet2DFloatToZero(ps->ppfDipValXY, Rx, Ry);
    TovixPalSet2DFloatToZero(ps->ppfDipValXZ, Rx, ps->iResPointsZ);
    TovixPalSet2DFloatToZero(ps->ppfDipValYZ, Ry, ps->iResPointsZ);
    for (int p = 0; p < Np; ++p)
    {
        const int g = p / 3;
        const int ix = g % Rx, iy = (g / Rx) % Ry, iz = g / (Rx * Ry);
        ps->ppfDipValXY[ix][iy] += ps->pfMusicVal[p];
        ps->ppfDipValXZ[ix][iz] += ps->pfMusicVal[p];
        ps->ppfDipValYZ[iy][iz] += ps->pfMusicVal[p];
    }
    normaliseMap(ps->ppfDipValXY, Rx, Ry);
    normaliseMap(ps->ppfDipValXZ, Rx, ps->iResPointsZ);
    normaliseMap(ps->ppfDipValYZ, Ry, ps->iResPointsZ);
    for (int e = 0; e < E; ++e)
    {
        int iBest = 0;
        double dSum = 0.0;
        for (int p = 0; p < Np; ++p)
        {
            dSum += ps->pfMusicVal[p];
            if (ps->pfMusicVal[p] > ps->pfMusicVal[iBest])
                iBest = p;
        }
        ps->pfSrcValJob[e] = T_FLOAT(dSum / Np);
        // Five values on purpose: the orientation's z is not handed on.
        for (int j = 0; j < 5; ++j)
            ps->ppfSrcEstJob[e][j] = ps->ppfPotDip[iBest][j];
        ps->ppfSrcEstJob[e][5] = 0.0f;
        ps->pfMusicVal[iBest] = 0.0f;
    }
}

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestMusicGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproLocPosestMusic* TovixAlgCoreMedsigproLocPosestMusicInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT** ppfLfMat, T_FLOAT** ppfPotSrc, const T_INT* piResPoints, T_INT iNumSensors,
    T_INT iNumPotSrc, T_INT iNumExcSignals)
{
    TovixAlgCoreMessage("Initialization of the music algorithm module...", TOVIX_MESSAGE_DEBUG);
    if (iNumSensors < 1 || iNumExcSignals < 0 || iNumExcSignals >= iNumSensors || iNumPotSrc < 1 ||
        piResPoints[0] < 1 || piResPoints[1] < 1 || piResPoints[2] < 1 ||
        long(piResPoints[0]) * piResPoints[1] * piResPoints[2] * 3 < iNumPotSrc)
        return nullptr;
    tMusic* ps = TovixAlgCoreModuleCreate<tMusic>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSensors = iNumSensors;
    ps->iNumPotSrc = iNumPotSrc;
    ps->iNumExcSignals = iNumExcSignals;
    ps->iMaxSvdIterations = 30;
    ps->iResPointsX = piResPoints[0];
    ps->iResPointsY = piResPoints[1];
    ps->iResPointsZ = piResPoints[2];
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    TovixPalCopy2DFloat(ppfLfMat, ps->ppfLfMat, iNumSensors, iNumPotSrc);
    TovixPalCopy2DFloat(ppfPotSrc, ps->ppfPotDip, iNumPotSrc, 6);
    TovixAlgCoreMedsigproLocPosestMusicReset(ps);
    return ps;
}

void TovixAlgCoreMedsigproLocPosestMusicProcess(tTovixAlgCoreMedsigproLocPosestMusic* ps, T_FLOAT** ppfRxx,
                                                T_FLOAT** ppfEst, T_FLOAT* pfVal)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumSensors, E = ps->iNumExcSignals;
    if (ps->bJobPending && !TovixAlgCoreJobmanIsDone(ps->sJob))
        ++ps->iThreadFrameCounter;
    else
    {
        if (ps->bJobPending)
        {
            publish(ps);
            ps->bJobPending = 0;
        }
        const T_INT iSwap = ps->iRxxBufferIdxPrev;
        ps->iRxxBufferIdxPrev = ps->iRxxBufferIdxJob;
        ps->iRxxBufferIdxJob = iSwap;
        TovixPalCopy2DFloat(ppfRxx, ps->pppfRxx[ps->iRxxBufferIdxJob], M, M);
        ps->sJob = TovixAlgCoreJobmanAddJob(&TovixAlgCoreMedsigproLocPosestMusicJob, ps, ps->iRxxBufferIdxJob, false);
        if (ps->sJob.psRecord == nullptr)
            publish(ps);  // no pool: the job has run inside the submission
        else
            ps->bJobPending = 1;
        ps->iThreadFrameCounter = 0;
    }
    TovixPalCopy2DFloat(ps->ppfSrcEst, ppfEst, E, 6);
    for (int e = 0; e < E; ++e)
        pfVal[e] = ps->pfSrcVal[e] * ps->pfSrcVal[e];
}

int TovixAlgCoreMedsigproLocPosestMusicReset(tTovixAlgCoreMedsigproLocPosestMusic* ps)
{
    if (ps->bJobPending)
        TovixAlgCoreJobmanWait(ps->sJob);
    ps->bJobPending = 0;
    ps->sJob = tTovixAlgCoreJob{nullptr, 0};
    ps->iRxxBufferIdxJob = 1;
    ps->iRxxBufferIdxPrev = 0;
    ps->iThreadFrameCounter = 0;
    return 0;
}

int TovixAlgCoreMedsigproLocPosestMusicFree(tTovixAlgCoreMedsigproLocPosestMusic* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->bJobPending)
        TovixAlgCoreJobmanWait(ps->sJob);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
