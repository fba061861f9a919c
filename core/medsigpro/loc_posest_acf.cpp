/*
 * Estimates the M x M correlation matrix of the sensor frames, either over a window read back from
 * a ring buffer or by smoothing from frame to frame. Process stores each frame in the ring before
 * it looks at the mode, so the window is up to date when the tab changes to the linear estimate.
 * Both modes keep their result in ppfRxxOld, which is therefore the state that carries over a
 * change of mode and that Reset clears together with the ring.
 */
#include "core/medsigpro/loc_posest_acf.h"

#include "core/medsigpro/loc_ini.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocPosestAcf tAcf;

// A ring of 0 frames would make the write position's modulo divide by zero;
// the reader clamps into the range with its warning.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tAcf, iRingbufferFramesMax, "iRingbufferFramesMax").byDefault(1).range(1, 4096).clamp().shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Autocorrelation settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tAcf, ppfInRingbuff, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iRingbufferLength),
    TOVIX_MODULE_ARRAY(tAcf, ppfInToAcf, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iRingbufferLength),
    TOVIX_MODULE_ARRAY(tAcf, ppfRxxAct, TovixAlgCoreAtLeastOne(ps->iNumSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumSensors)),
    TOVIX_MODULE_ARRAY(tAcf, ppfRxxOld, TovixAlgCoreAtLeastOne(ps->iNumSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumSensors)),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tAcf, "Acf", "Autocorrelation function",
                                                        TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                                                        TOVIX_MODULE_COUNT(kArrays), kTables,
                                                        TOVIX_MODULE_COUNT(kTables));

// R (M x M) = X X^T * fScale over iLen samples of every row of X.
void outerProduct(T_FLOAT** ppfX, T_FLOAT** ppfR, int M, int iLen, double dScale)
{
    // R is symmetric, so only j >= i is summed and then mirrored: 10 sums in place of 16 for M =
    // 4.
    for (int i = 0; i < M; ++i)
        for (int j = i; j < M; ++j)
        {
            double s = 0.0;
            const T_FLOAT* pfA = ppfX[i];
            const T_FLOAT* pfB = ppfX[j];
            for (int n = 0; n < iLen; ++n)
                s += double(pfA[n]) * double(pfB[n]);
            ppfR[i][j] = ppfR[j][i] = T_FLOAT(s * dScale);
        }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestAcfGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproLocPosestAcf* TovixAlgCoreMedsigproLocPosestAcfInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                          T_INT iNumSensors)
{
    TovixAlgCoreMessage("Initialization of the autocorrelation estimation module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumSensors < 0)
        return nullptr;
    tAcf* ps = TovixAlgCoreModuleCreate<tAcf>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSensors = iNumSensors;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    ps->iRingbufferWritePos = 0;
    ps->eAcfMode = 1;
    ps->fSmoothingFactor = 0.1f;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixLocIniFile);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);
    // The linear window starts out as the whole ring: 3 frames of 64 samples give 192 for both
    // lengths. This must precede the allocation, which sizes the ring arrays by iRingbufferLength.
    ps->iRingbufferLength = ps->iAcfLength = ps->iRingbufferFramesMax * iFrameshift;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproLocPosestAcfProcess(tTovixAlgCoreMedsigproLocPosestAcf* ps, T_FLOAT** ppfIn,
                                              T_FLOAT** ppfRxx)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumSensors, N = ps->iFrameshift, C = ps->iRingbufferLength;
    TovixPalCopy2DFloatToRingbuffer(ppfIn, ps->ppfInRingbuff, M, ps->iRingbufferWritePos, N, C);
    const T_INT eMode = TovixAlgCoreFieldLoad(&ps->eAcfMode);
    if (eMode == 0)
    {
        // A whole number of frames within the ring (the tab writes k N).
        int iLen = TovixAlgCoreFieldLoad(&ps->iAcfLength);
        // The tab may write the length while processing runs, so the local copy is held to N .. C;
        // a row of ppfInToAcf has room for C samples and no more.
        if (iLen < N)
            iLen = N;
        if (iLen > C)
            iLen = C;
        TovixPalCopy2DFloatFromRingbuffer(ps->ppfInRingbuff, ps->ppfInToAcf, M, ps->iRingbufferWritePos, iLen, C);
        // The divisor stays the frame length whatever the window: a constant signal of 1 with N =
        // 64 and iLen = 192 gives 3. Because the result goes to ppfRxxOld, the recursive mode
        // continues from it after a change of mode.
        outerProduct(ps->ppfInToAcf, ps->ppfRxxOld, M, iLen, 1.0 / double(N));
        TovixPalCopy2DFloat(ps->ppfRxxOld, ppfRxx, M, M);
    }
    else if (eMode == 1)
    {
        const T_FLOAT a = TovixAlgCoreFieldLoad(&ps->fSmoothingFactor);
        // The scale of 1 leaves the frame's sum undivided. From a cleared matrix, a constant
        // signal of 1 with N = 64 and a = 0.1 takes an entry to 6.4, then 12.16, and on towards
        // 64.
        outerProduct(ppfIn, ps->ppfRxxAct, M, N, 1.0);
        for (int i = 0; i < M; ++i)
            for (int j = 0; j < M; ++j)
                ps->ppfRxxOld[i][j] += a * (ps->ppfRxxAct[i][j] - ps->ppfRxxOld[i][j]);
        TovixPalCopy2DFloat(ps->ppfRxxOld, ppfRxx, M, M);
    }
    // Advanced only after the window was read, since the read starts at the frame just stored. C
    // is a multiple of N, so the position stays on frame borders: N = 64 and C = 192 give 0, 64,
    // 128, 0.
    ps->iRingbufferWritePos = (ps->iRingbufferWritePos + N) % C;
}

// ppfRxxAct and ppfInToAcf are rewritten before they are read and need no clearing. The mode, the
// smoothing factor and the window length stay as the tab set them.
int TovixAlgCoreMedsigproLocPosestAcfReset(tTovixAlgCoreMedsigproLocPosestAcf* ps)
{
    TovixPalSet2DFloatToZero(ps->ppfInRingbuff, ps->iNumSensors, ps->iRingbufferLength);
    TovixPalSet2DFloatToZero(ps->ppfRxxOld, ps->iNumSensors, ps->iNumSensors);
    ps->iRingbufferWritePos = 0;
    return 0;
}

int TovixAlgCoreMedsigproLocPosestAcfFree(tTovixAlgCoreMedsigproLocPosestAcf* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
