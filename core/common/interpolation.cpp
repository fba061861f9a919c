#include "core/common/interpolation.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonInterpolation tInterpolation;

// M = L T taps of the oversampled sinc table.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tInterpolation, pfSiFunctionvalues, ps->iOversampling * ps->iNumTaps),
    TOVIX_MODULE_ARRAY(tInterpolation, pfSpreads, ps->iNumSpreads),
    TOVIX_MODULE_ARRAY(tInterpolation, ppfInputBuffer, ps->iNumChannels, ps->iNumTaps),
    TOVIX_MODULE_ARRAY(tInterpolation, pppfOutputBuffer, ps->iNumChannels, ps->iNumSpreads, ps->iOutputBufferAlloc),
    TOVIX_MODULE_ARRAY(tInterpolation, ppfSiValuesBuffer, ps->iNumChannels, ps->iNumTaps),
    TOVIX_MODULE_ARRAY(tInterpolation, ppfDecCounter, ps->iNumChannels, ps->iNumSpreads),
    TOVIX_MODULE_ARRAY(tInterpolation, ppiStorCounter, ps->iNumChannels, ps->iNumSpreads),
    TOVIX_MODULE_ARRAY(tInterpolation, pfHannWindow, ps->iOversampling * ps->iNumTaps),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tInterpolation, "Interpolation", "Interpolation", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonInterpolationGetType()
{
    return &kType;
}

tTovixAlgCoreCommonInterpolation* TovixAlgCoreCommonInterpolationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_INT iNumChannels, T_INT iNumSpreads, T_FLOAT fSpreadMax, T_FLOAT fSpreadMin,
    T_INT iOversampling, T_INT iNumTaps, T_INT /*iUnused*/)
{
    TovixAlgCoreMessage("Initialization of the interpolation module...", TOVIX_MESSAGE_DEBUG);
    // The buffer lengths are (fSpreadMax + 1) R samples: a factor whose
    // length would not fit an int (or infinity) is refused, not cast.  The
    // factors may come in either order (the sonar's Doppler factor of its
    // largest speed is its smallest factor); both must be positive.
    const double dLength = (double(fSpreadMax) + 1.0) * double(iFrameshift);
    if (iFrameshift < 1 || iNumChannels < 1 || iNumSpreads < 1 || iOversampling < 1 || iNumTaps < 2 ||
        !(fSpreadMin > 0.0f) || !(fSpreadMax > 0.0f) || !(dLength < 1.0e8))
    {
        TovixAlgCoreMessage("Interpolation: invalid frameshift, channel, spread, oversampling or tap count.",
                            TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tInterpolation* ps =
        TovixAlgCoreModuleCreate<tInterpolation>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->iNumSpreads = iNumSpreads;
    ps->fSpreadMax = fSpreadMax;
    ps->fSpreadMin = fSpreadMin;
    ps->iOversampling = iOversampling;
    ps->iNumTaps = iNumTaps;
    const int R = iFrameshift;
    if (fSpreadMax > 1.0019531f)
    {
        // Computed in float from the factor as given (truncated).
        ps->iOutputBufferLength = int((fSpreadMax + 1.0f) * float(R) - 1.0f);
        ps->iOverhangLength = int((fSpreadMax - 1.0f) * float(R) - 1.0f);
    }
    else
    {
        ps->iOutputBufferLength = 2 * R;
        ps->iOverhangLength = 0;
    }
    if (ps->fSpreadMax > 2.0f)
        ps->fSpreadMax = 1.0f;
    // Up to R - 1 samples stay behind after a delivery and one frame adds at
    // most ceil(kmax R) + 1: the buffer holds all of them, so no write can
    // fall past its end and no produced sample is lost.
    const float fKmax = ps->fSpreadMax > ps->fSpreadMin ? ps->fSpreadMax : ps->fSpreadMin;
    const int iNeeded = R - 1 + int(std::ceil(double(fKmax) * R)) + 1;
    ps->iOutputBufferAlloc = iNeeded > ps->iOutputBufferLength ? iNeeded : ps->iOutputBufferLength;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreCommonInterpolationFree(ps);
        return nullptr;
    }
    const int M = iOversampling * iNumTaps;
    const double kPi = 3.14159265358979323846;
    for (int i = 0; i < M; ++i)
    {
        const double m = double(i - M / 2) / iOversampling;
        const double v = (m == 0.0) ? 1.0 : std::sin(kPi * m) / (kPi * m);
        const double w = M > 1 ? 0.5 * (std::cos(2.0 * kPi * i / (M - 1) - kPi) + 1.0) : 1.0;
        ps->pfHannWindow[i] = float(w);
        ps->pfSiFunctionvalues[i] = float(v) * float(w);
    }
    if (iNumSpreads == 1)
        ps->pfSpreads[0] = ps->fSpreadMin;
    else
        for (int i = 0; i < iNumSpreads; ++i)
            ps->pfSpreads[i] = ps->fSpreadMin + (ps->fSpreadMax - ps->fSpreadMin) / float(iNumSpreads - 1) * float(i);
    return ps;
}

void TovixAlgCoreCommonInterpolationProcess(tTovixAlgCoreCommonInterpolation* ps, T_FLOAT** ppfIn,
                                            T_FLOAT**** ppppfOut, T_INT bRestart, T_INT** ppiFrameCount,
                                            T_INT** ppiFramesProduced)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int C = ps->iNumChannels, S = ps->iNumSpreads, T = ps->iNumTaps, L = ps->iOversampling;
    const int R = ps->iFrameshift, M = L * T, A = ps->iOutputBufferAlloc;
    for (int c = 0; c < C; ++c)
        for (int k = 0; k < S; ++k)
            ppiFramesProduced[c][k] = 0;
    if (bRestart == 1)
        TovixAlgCoreCommonInterpolationReset(ps);
    for (int c = 0; c < C; ++c)
    {
        float* pfHist = ps->ppfInputBuffer[c];
        float* pfTaps = ps->ppfSiValuesBuffer[c];
        for (int n = 0; n < R; ++n)
        {
            TovixPalMove1DFloat(pfHist, pfHist + 1, T - 1);
            pfHist[0] = ppfIn[c][n];
            for (int k = 0; k < S; ++k)
            {
                float& fAcc = ps->ppfDecCounter[c][k];
                fAcc += TovixAlgCoreFieldLoad(&ps->pfSpreads[k]);  // the GUI edits the factors
                while (fAcc >= 1.0f)
                {
                    const int j = int(float(L) * fAcc + 0.5f) + 1;
                    for (int t = 0, idx = j; idx < M && t < T; ++t, idx += L)
                        pfTaps[t] = ps->pfSiFunctionvalues[idx];
                    float fY = 0.0f;
                    for (int l = 0; l < T; ++l)
                        fY += pfHist[l] * pfTaps[T - 1 - l];
                    fAcc -= 1.0f;
                    int& iStored = ps->ppiStorCounter[c][k];
                    if (iStored < A)
                        ps->pppfOutputBuffer[c][k][iStored++] = fY;
                }
            }
        }
        for (int k = 0; k < S; ++k)
        {
            int& iStored = ps->ppiStorCounter[c][k];
            const int n = iStored / R > 2 ? 2 : iStored / R;
            if (n < 1)
                continue;
            ppiFramesProduced[c][k] = n;
            ppiFrameCount[c][k] += n;
            float* pfBuf = ps->pppfOutputBuffer[c][k];
            TovixPalCopy1DFloat(pfBuf, ppppfOut[c][k][0], R);
            if (n == 2)
                TovixPalCopy1DFloat(pfBuf + R, ppppfOut[c][k][1], R);
            // Every leftover sample moves to the front (none is dropped).
            const int iLeft = iStored - n * R;
            TovixPalMove1DFloat(pfBuf + n * R, pfBuf, iLeft);
            TovixPalSet1DFloatToZero(pfBuf + iLeft, A - iLeft);
            iStored = iLeft;
        }
    }
}

int TovixAlgCoreCommonInterpolationReset(tTovixAlgCoreCommonInterpolation* ps)
{
    const int C = ps->iNumChannels, S = ps->iNumSpreads, T = ps->iNumTaps;
    TovixPalSet2DFloatToZero(ps->ppfInputBuffer, C, T);
    TovixPalSet2DFloatToZero(ps->ppfSiValuesBuffer, C, T);
    TovixPalSet3DFloatToZero(ps->pppfOutputBuffer, C, S, ps->iOutputBufferAlloc);
    TovixPalSet2DFloatToZero(ps->ppfDecCounter, C, S);
    for (int c = 0; c < C; ++c)
        for (int k = 0; k < S; ++k)
            ps->ppiStorCounter[c][k] = 0;
    return 0;
}

int TovixAlgCoreCommonInterpolationFree(tTovixAlgCoreCommonInterpolation* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
