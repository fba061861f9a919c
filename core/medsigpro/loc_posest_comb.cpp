/*
 * Reduces up to three six-value rows per target to one output row, or generates a rotating test
 * row in their place. Init creates the module from the type table, sets the defaults and allocates
 * the work arrays; Process then runs once per frame and handles the targets independently, apart
 * from the test signal's phase, which runs on from one target to the next. Combined rows are built
 * in ppfSrcPos and copied out from there, so they outlast the frame. Reset rewinds only the phase,
 * and Free destroys the module.
 */
#include "core/medsigpro/loc_posest_comb.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocPosestComb tComb;

// The row counts read ps->iNumTargets, so Init has to store that field before it allocates from
// this table.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tComb, ppfSrcPos, TovixAlgCoreAtLeastOne(ps->iNumTargets), 6),
    TOVIX_MODULE_ARRAY(tComb, pfDist, 3),
    TOVIX_MODULE_ARRAY(tComb, ppfWhiteNoise, TovixAlgCoreAtLeastOne(ps->iNumTargets), 6),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tComb, "Comb", "Combination", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Phase step per target and frame (pi / 100) and the phase's period, in
// single precision.
const T_FLOAT kPhaseStep = 0.0314159282f;
const T_FLOAT kTwoPi = 6.28318548f;

// Returns an int because the result also serves as a 0/1 weight in products and sums. Negative
// values count as valid; NaN compares unequal to 0 and is caught by isfinite alone.
int valid(T_FLOAT v)
{
    return v != 0.0f && std::isfinite(v) ? 1 : 0;
}

// 1 when x, y and z of the two rows are all equal (the rows' differences go
// to pfDist).
int agree(T_FLOAT* pfDist, const T_FLOAT* pfA, const T_FLOAT* pfB)
{
    for (int j = 0; j < 3; ++j)
        pfDist[j] = pfA[j] - pfB[j];
    // The comparison is exact, with no tolerance, and leaves out the orientation: rows at the same
    // position agree even when their last three values differ.
    return pfDist[0] == 0.0f && pfDist[1] == 0.0f && pfDist[2] == 0.0f ? 1 : 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestCombGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproLocPosestComb* TovixAlgCoreMedsigproLocPosestCombInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                            tTovixAlgCoreProfiler* psProfilerParent,
                                                                            T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                            T_INT iNumTargets)
{
    TovixAlgCoreMessage("Initialization of the Combination module...", TOVIX_MESSAGE_DEBUG);
    // Zero targets is accepted and makes Process an empty loop.
    if (iNumTargets < 0)
        return nullptr;
    tComb* ps = TovixAlgCoreModuleCreate<tComb>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumTargets = iNumTargets;
    ps->ePosComb = 1;
    ps->iDefaultSignal = 0;
    ps->fDefaultPhase = 0.0f;
    ps->fNoiseLevel = 0.0f;
    ps->bCombBeamf = ps->bCombMinnorm = ps->bCombMusic = 1;
    // On failure the partly built module is destroyed here, so the caller has nothing to free.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    return ps;
}

void TovixAlgCoreMedsigproLocPosestCombProcess(tTovixAlgCoreMedsigproLocPosestComb* ps, T_FLOAT** ppfBf,
                                               T_FLOAT** ppfMinnorm, T_FLOAT** ppfMusic, const T_FLOAT* pfValBf,
                                               const T_FLOAT* pfValMinnorm, const T_FLOAT* pfValMusic,
                                               T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const T_INT eMode = TovixAlgCoreFieldLoad(&ps->ePosComb);
    const bool bDefault = TovixAlgCoreFieldLoad(&ps->iDefaultSignal) != 0;
    const T_FLOAT fNoise = TovixAlgCoreFieldLoad(&ps->fNoiseLevel);
    const bool bUseB = TovixAlgCoreFieldLoad(&ps->bCombBeamf) != 0;
    const bool bUseN = TovixAlgCoreFieldLoad(&ps->bCombMinnorm) != 0;
    const bool bUseU = TovixAlgCoreFieldLoad(&ps->bCombMusic) != 0;
    for (int t = 0; t < ps->iNumTargets; ++t)
    {
        T_FLOAT* pfOut = ppfOut[t];
        if (bDefault)
        {
            const T_FLOAT phi = ps->fDefaultPhase;
            const T_FLOAT fHalfPi = 1.57079637f;
            // At phi = 0 the row is about (1, 0, 0, 0, 1, 0) before the noise, which is added to
            // all six values, the two zeros included.
            pfOut[0] = std::cos(phi);
            pfOut[1] = std::sin(phi);
            pfOut[2] = 0.0f;
            pfOut[3] = -std::cos(phi + fHalfPi);
            pfOut[4] = std::sin(phi + fHalfPi);
            pfOut[5] = 0.0f;
            TovixPalSet1DFloatToRandomUniform(6, ps->ppfWhiteNoise[t], fNoise);
            for (int j = 0; j < 6; ++j)
                pfOut[j] += ps->ppfWhiteNoise[t][j];
            // The phase advances inside the target loop: with 3 targets the next frame starts 3
            // steps further on, and a full turn takes about 200 rows. The wrap keeps phi small, so
            // single precision still resolves the step.
            ps->fDefaultPhase = std::fmod(phi + kPhaseStep, kTwoPi);
            continue;
        }
        const T_FLOAT* B = ppfBf[t];
        const T_FLOAT* N = ppfMinnorm[t];
        const T_FLOAT* U = ppfMusic[t];
        const T_FLOAT vB = pfValBf[t], vN = pfValMinnorm[t], vU = pfValMusic[t];
        int cB = valid(vB), cN = valid(vN), cU = valid(vU);
        if (eMode == 0)
        {
            cB = bUseB ? cB : 0;
            cN = bUseN ? cN : 0;
            cU = bUseU ? cU : 0;
        }
        const int n = cB + cN + cU;
        // Applies in every mode and keeps the divisor of the mean above 0. ppfSrcPos is not
        // touched, so it still holds the row combined earlier.
        if (n == 0)
        {
            TovixPalSet1DFloatToZero(pfOut, 6);
            continue;
        }
        T_FLOAT* pfPos = ps->ppfSrcPos[t];
        if (eMode == 0)
        {
            for (int j = 0; j < 6; ++j)
                pfPos[j] = (cB * B[j] + cN * N[j] + cU * U[j]) / T_FLOAT(n);
        }
        else if (eMode == 1)
        {
            const int a = cB * cN * agree(ps->pfDist, N, B);
            const int b = cB * cU * agree(ps->pfDist, U, B);
            const int c = cN * cU * agree(ps->pfDist, U, N);
            // If all three agree, the result is (2 B + U) / 3: the shared position, with B's
            // orientation weighted double. A single agreeing pair gives B, or U when the pair is N
            // and U.
            if (a + b + c > 0)
            {
                for (int j = 0; j < 6; ++j)
                    pfPos[j] = (a * B[j] + b * B[j] + c * U[j]) / T_FLOAT(a + b + c);
            }
            else
            {
                // With all three valid, vB = 0.8 and vN = 1.2, B misses the threshold of 1 and N
                // is taken. Without a valid U the threshold for B drops to 0 and the same vB
                // selects B. U is the fallback, and vU is not compared with a threshold.
                const T_FLOAT* pfChosen = U;
                if (cB && vB > ((cN && cU) ? 1.0f : 0.0f))
                    pfChosen = B;
                else if (cN && vN > ((cB && cU) ? 1.0f : 0.0f))
                    pfChosen = N;
                TovixPalCopy1DFloat(pfChosen, pfPos, 6);
            }
        }
        TovixPalCopy1DFloat(pfPos, pfOut, 6);
    }
}

int TovixAlgCoreMedsigproLocPosestCombReset(tTovixAlgCoreMedsigproLocPosestComb* ps)
{
    // The settings and the rows in ppfSrcPos survive a reset.
    ps->fDefaultPhase = 0.0f;
    return 0;
}

int TovixAlgCoreMedsigproLocPosestCombFree(tTovixAlgCoreMedsigproLocPosestComb* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
