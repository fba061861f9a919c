/*
 * Scans all candidate sources with an adaptive beamformer in a job, so that a frame need not wait,
 * and reports the strongest ones. Process snapshots the correlation matrix and the sensor frame,
 * submits the job and keeps handing out the last finished estimates. The job computes one weight
 * row per source, multiplies the weights with the frame, takes every output's standard deviation
 * as its level and picks one source per target. While bJobPending is set the snapshots and the
 * job's result arrays belong to the job; Process, Reset and Free touch them only after it has
 * finished.
 */
#include "core/medsigpro/loc_posest_beamformer.h"

#include <cmath>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/pal/matrix.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_isa.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/message.h"

namespace
{

typedef tTovixAlgCoreMedsigproLocPosestBeamformer tBf;

// The results exist twice: ppfSrcEstJob and pfSrcValJob are written by the job, ppfSrcEst and
// pfSrcVal by Process alone, so the estimates handed out never change halfway through a frame.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tBf, ppfLfMatTransp, ps->iNumPotSrc, TovixAlgCoreAtLeastOne(ps->iNumSensors)),
    TOVIX_MODULE_ARRAY(tBf, ppfPotDip, ps->iNumPotSrc, 6),
    TOVIX_MODULE_ARRAY(tBf, pppfAcf, 2, TovixAlgCoreAtLeastOne(ps->iNumSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumSensors)),
    TOVIX_MODULE_ARRAY(tBf, ppfAcfInv, TovixAlgCoreAtLeastOne(ps->iNumSensors),
                       TovixAlgCoreAtLeastOne(ps->iNumSensors)),
    TOVIX_MODULE_ARRAY(tBf, ppfChol, TovixAlgCoreAtLeastOne(ps->iNumSensors), TovixAlgCoreAtLeastOne(ps->iNumSensors)),
    TOVIX_MODULE_ARRAY(tBf, pfInStd, ps->iNumPotSrc),
    TOVIX_MODULE_ARRAY(tBf, ppfInData, TovixAlgCoreAtLeastOne(ps->iNumSensors), ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tBf, ppfBeamfOut, ps->iNumPotSrc, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tBf, ppfHelp, ps->iNumPotSrc, TovixAlgCoreAtLeastOne(ps->iNumSensors)),
    TOVIX_MODULE_ARRAY(tBf, pfHelp, TovixAlgCoreAtLeastOne(ps->iNumSensors)),
    TOVIX_MODULE_ARRAY(tBf, pfTmp, TovixAlgCoreAtLeastOne(ps->iNumSensors)),
    TOVIX_MODULE_ARRAY(tBf, ppfSrcEstJob, TovixAlgCoreAtLeastOne(ps->iNumTargets), 6),
    TOVIX_MODULE_ARRAY(tBf, pfSrcValJob, TovixAlgCoreAtLeastOne(ps->iNumTargets)),
    TOVIX_MODULE_ARRAY(tBf, ppfSrcEst, TovixAlgCoreAtLeastOne(ps->iNumTargets), 6),
    TOVIX_MODULE_ARRAY(tBf, pfSrcVal, TovixAlgCoreAtLeastOne(ps->iNumTargets)),
};
const tTovixAlgCoreModuleType kType = TOVIX_MODULE_TYPE(tBf, "Beamf", "Beamformer", TOVIX_MODULE_PROFILER_ALWAYS,
                                                        kArrays, TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// Samples of the product's output held in registers at once.
const int kProductBlock = 32;

// The product's kernel: two sources at a time share every load of X; 32
// samples of each are summed in registers over the sensors.
#define TOVIX_BF_PRODUCT_KERNEL                                                                              \
    void product(T_FLOAT** ppfW, T_FLOAT** ppfX, T_FLOAT** ppfY, int iNumPotSrc, int M, int N)            \
    {                                                                                                        \
        int p = 0;                                                                                           \
        for (; p + 2 <= iNumPotSrc; p += 2)                                                                  \
        {                                                                                                    \
            const T_FLOAT* __restrict pfW0 = ppfW[p];                                                        \
            const T_FLOAT* __restrict pfW1 = ppfW[p + 1];                                                    \
            T_FLOAT* __restrict pfY0 = ppfY[p];                                                              \
            T_FLOAT* __restrict pfY1 = ppfY[p + 1];                                                          \
            int n = 0;                                                                                       \
            for (; n + kProductBlock <= N; n += kProductBlock)                                               \
            {                                                                                                \
                T_FLOAT afAcc0[kProductBlock] = {}, afAcc1[kProductBlock] = {};                              \
                for (int m = 0; m < M; ++m)                                                                  \
                {                                                                                            \
                    const T_FLOAT w0 = pfW0[m], w1 = pfW1[m];                                                \
                    const T_FLOAT* __restrict pfX = ppfX[m] + n;                                             \
                    for (int k = 0; k < kProductBlock; ++k)                                                  \
                    {                                                                                        \
                        afAcc0[k] += w0 * pfX[k];                                                            \
                        afAcc1[k] += w1 * pfX[k];                                                            \
                    }                                                                                        \
                }                                                                                            \
                for (int k = 0; k < kProductBlock; ++k)                                                      \
                {                                                                                            \
                    pfY0[n + k] = afAcc0[k];                                                                 \
                    pfY1[n + k] = afAcc1[k];                                                                 \
                }                                                                                            \
            }                                                                                                \
            for (; n < N; ++n)                                                                               \
            {                                                                                                \
                T_FLOAT s0 = 0.0f, s1 = 0.0f;                                                                \
                for (int m = 0; m < M; ++m)                                                                  \
                {                                                                                            \
                    s0 += pfW0[m] * ppfX[m][n];                                                              \
                    s1 += pfW1[m] * ppfX[m][n];                                                              \
                }                                                                                            \
                pfY0[n] = s0;                                                                                \
                pfY1[n] = s1;                                                                                \
            }                                                                                                \
        }                                                                                                    \
        for (; p < iNumPotSrc; ++p)                                                                          \
            for (int n = 0; n < N; ++n)                                                                      \
            {                                                                                                \
                T_FLOAT s0 = 0.0f;                                                                           \
                for (int m = 0; m < M; ++m)                                                                  \
                    s0 += ppfW[p][m] * ppfX[m][n];                                                           \
                ppfY[p][n] = s0;                                                                             \
            }                                                                                                \
    }

namespace bf_product_plain
{
TOVIX_BF_PRODUCT_KERNEL
}  // namespace bf_product_plain

// The same kernel for processors with AVX2 and FMA (chosen at run time).
#if defined(__GNUC__) && defined(__x86_64__)
#define TOVIX_BF_PRODUCT_X86 1
// AVX2 and FMA instructions are confined to this namespace so that the rest of the code still runs
// on processors without them. The function may be entered only after the processor test in
// TovixAlgCoreMedsigproLocPosestBeamformerProduct.
TOVIX_PAL_TARGET_BEGIN("avx2,fma")
namespace bf_product_avx2
{
// Two sources by 32 samples in eight registers, summed over the sensors
// with fused multiply-adds (the plain kernel's loops, written out).
__attribute__((target("avx2,fma"))) void product(T_FLOAT** ppfW, T_FLOAT** ppfX, T_FLOAT** ppfY, int iNumPotSrc, int M, int N)
{
    int p = 0;
    // Sources are taken in pairs so that each load of x serves both; with an odd iNumPotSrc the
    // last source is left to the scalar loop at the end.
    for (; p + 2 <= iNumPotSrc; p += 2)
    {
        const T_FLOAT* pfW0 = ppfW[p];
        const T_FLOAT* pfW1 = ppfW[p + 1];
        T_FLOAT* pfY0 = ppfY[p];
        T_FLOAT* pfY1 = ppfY[p + 1];
        int n = 0;
        // Whole blocks only: N = 100 gives blocks at 0, 32 and 64, and the scalar loop below
        // finishes samples 96 to 99. The written-out offsets 8, 16 and 24 rely on kProductBlock
        // being 32.
        for (; n + kProductBlock <= N; n += kProductBlock)
        {
            // a0 to a3 collect 32 output samples of the first source and b0 to b3 those of the
            // second. They stay in registers over the whole sensor loop, so the output rows are
            // written once per block. With two weights and four loads of x the loop needs 14
            // vector registers, within the 16 that AVX2 offers; a wider block would spill to
            // memory.
            __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
            __m256 b0 = a0, b1 = a0, b2 = a0, b3 = a0;
            for (int m = 0; m < M; ++m)
            {
                const __m256 w0 = _mm256_broadcast_ss(pfW0 + m);
                const __m256 w1 = _mm256_broadcast_ss(pfW1 + m);
                const T_FLOAT* pfX = ppfX[m] + n;
                const __m256 x0 = _mm256_loadu_ps(pfX), x1 = _mm256_loadu_ps(pfX + 8);
                const __m256 x2 = _mm256_loadu_ps(pfX + 16), x3 = _mm256_loadu_ps(pfX + 24);
                // A fused multiply-add rounds once instead of twice, so results can differ from
                // the plain kernel in the last bits.
                a0 = _mm256_fmadd_ps(w0, x0, a0);
                a1 = _mm256_fmadd_ps(w0, x1, a1);
                a2 = _mm256_fmadd_ps(w0, x2, a2);
                a3 = _mm256_fmadd_ps(w0, x3, a3);
                b0 = _mm256_fmadd_ps(w1, x0, b0);
                b1 = _mm256_fmadd_ps(w1, x1, b1);
                b2 = _mm256_fmadd_ps(w1, x2, b2);
                b3 = _mm256_fmadd_ps(w1, x3, b3);
            }
            _mm256_storeu_ps(pfY0 + n, a0);
            _mm256_storeu_ps(pfY0 + n + 8, a1);
            _mm256_storeu_ps(pfY0 + n + 16, a2);
            _mm256_storeu_ps(pfY0 + n + 24, a3);
            _mm256_storeu_ps(pfY1 + n, b0);
            _mm256_storeu_ps(pfY1 + n + 8, b1);
            _mm256_storeu_ps(pfY1 + n + 16, b2);
            _mm256_storeu_ps(pfY1 + n + 24, b3);
        }
        for (; n < N; ++n)
        {
            T_FLOAT s0 = 0.0f, s1 = 0.0f;
            for (int m = 0; m < M; ++m)
            {
                s0 += pfW0[m] * ppfX[m][n];
                s1 += pfW1[m] * ppfX[m][n];
            }
            pfY0[n] = s0;
            pfY1[n] = s1;
        }
    }
    for (; p < iNumPotSrc; ++p)
        for (int n = 0; n < N; ++n)
        {
            T_FLOAT s0 = 0.0f;
            for (int m = 0; m < M; ++m)
                s0 += ppfW[p][m] * ppfX[m][n];
            ppfY[p][n] = s0;
        }
}
}  // namespace bf_product_avx2
TOVIX_PAL_TARGET_END
#endif
#undef TOVIX_BF_PRODUCT_KERNEL

bool allFinite(T_FLOAT** ppf, int iRows, int iCols)
{
    for (int i = 0; i < iRows; ++i)
        for (int j = 0; j < iCols; ++j)
            if (!std::isfinite(ppf[i][j]))
                return false;
    return true;
}

// Weights of every source from R^-1; zero weights when R is not positive
// definite or a pattern's a^T R^-1 a is 0 or not finite.
void computeWeights(tBf* ps, int iBuffer)
{
    const int M = ps->iNumSensors, Np = ps->iNumPotSrc;
    TovixPalCopy2DFloat(ps->pppfAcf[iBuffer], ps->ppfChol, M, M);
    // The order of the tests matters: NaN and infinity are caught before the factorisation, and
    // the inverse is formed only from a factor that succeeded. A nearly singular R can still
    // overflow while it is inverted, hence the check of the result. An all-zero R, as handed in
    // while the autocorrelation does not run, is not positive definite and ends in zero weights.
    bool bInverse = allFinite(ps->ppfChol, M, M) && TovixPalCholesky2DFloat(ps->ppfChol, M) == 0 &&
                    TovixPalCholeskyInverse2DFloat(ps->ppfAcfInv, ps->ppfChol, M) == 0 &&
                    allFinite(ps->ppfAcfInv, M, M);
    if (!bInverse)
    {
        // Zero weights bring every level to 0, so the job still fills its rows, with the
        // coordinates of source 0 and the value 0 that marks them as no estimate.
        TovixPalSet2DFloatToZero(ps->ppfHelp, Np, M);
        return;
    }
    for (int p = 0; p < Np; ++p)
    {
        const T_FLOAT* pfA = ps->ppfLfMatTransp[p];
        TovixPalMatrixVectorMult2DFloatToDest(ps->ppfAcfInv, pfA, ps->pfTmp, M, M);
        T_FLOAT s = 0.0f;
        for (int m = 0; m < M; ++m)
            s += pfA[m] * ps->pfTmp[m];
        T_FLOAT* pfW = ps->ppfHelp[p];
        // s is 0 for a source whose pattern is all zero, and dividing by it would put NaN into the
        // row. Only this source is silenced; the others keep their weights.
        if (s == 0.0f || !std::isfinite(s))
            TovixPalSet1DFloatToZero(pfW, M);
        else
            for (int m = 0; m < M; ++m)
                pfW[m] = ps->pfTmp[m] / s;
    }
}

}  // namespace

void TovixAlgCoreMedsigproLocPosestBeamformerProduct(T_FLOAT** ppfW, T_FLOAT** ppfX, T_FLOAT** ppfY, T_INT iNumPotSrc,
                                                     T_INT iNumSensors, T_INT iFrameshift)
{
#if defined(TOVIX_BF_PRODUCT_X86)
    const int iNeed = TOVIX_PAL_CPU_AVX2 | TOVIX_PAL_CPU_FMA;
    // The processor is queried once, at the first call. Initialising a function-local static is
    // thread-safe in C++, which matters because the product is called from jobs. Both feature bits
    // must be present, so AVX2 without FMA selects the plain kernel.
    static const bool bAvx2 = (TovixPalCpuFeatures() & iNeed) == iNeed;
    if (bAvx2)
    {
        bf_product_avx2::product(ppfW, ppfX, ppfY, iNumPotSrc, iNumSensors, iFrameshift);
        return;
    }
#endif
    bf_product_plain::product(ppfW, ppfX, ppfY, iNumPotSrc, iNumSensors, iFrameshift);
}

// Runs on the job pool, or inside the submission when there is no pool. It takes no lock: it works
// only on the module's own arrays, and Process leaves those alone while the job is pending.
// iBuffer names the correlation snapshot to read.
void TovixAlgCoreMedsigproLocPosestBeamformerJob(void* pvBeamformer, int iBuffer)
{
    tBf* ps = static_cast<tBf*>(pvBeamformer);
    const int Np = ps->iNumPotSrc, N = ps->iFrameshift, T = ps->iNumTargets;
    computeWeights(ps, iBuffer);
    TovixAlgCoreMedsigproLocPosestBeamformerProduct(ps->ppfHelp, ps->ppfInData, ps->ppfBeamfOut, Np, ps->iNumSensors,
                                                     N);
    // Collects the strongest level, by which the levels are then divided: 2, 4 and 1 become 0.5, 1
    // and 0.25. The values handed out thus do not depend on the overall gain of the signals.
    T_FLOAT fMax = 0.0f;
    for (int p = 0; p < Np; ++p)
    {
        T_FLOAT fMean;
        // The standard deviation leaves out the mean, so a constant offset in a source's output
        // does not count as level. A level that is not finite becomes 0; a NaN at source 0 would
        // otherwise win the search below, since no comparison with NaN is true.
        const T_FLOAT fStd = TovixPalGetStdOf1DFloatToDest(ps->ppfBeamfOut[p], N, &fMean);
        ps->pfInStd[p] = std::isfinite(fStd) ? fStd : 0.0f;
        if (ps->pfInStd[p] > fMax)
            fMax = ps->pfInStd[p];
    }
    // All levels 0: nothing to normalise, every value below comes out 0.
    if (fMax > 0.0f && std::isfinite(fMax))
        for (int p = 0; p < Np; ++p)
            ps->pfInStd[p] /= fMax;
    // One source per target, strongest first: levels 0.5, 1 and 0.25 give target 0 source 1,
    // target 1 source 0 and target 2 source 2. The picked level is cleared at the end of each
    // round so that the next search finds another source. Once all levels are 0, further targets
    // get source 0 with the value 0. On a tie the lower index wins.
    for (int t = 0; t < T; ++t)
    {
        int iBest = 0;
        for (int p = 1; p < Np; ++p)
            if (ps->pfInStd[p] > ps->pfInStd[iBest])
                iBest = p;
        // Five values on purpose: the orientation's z is not handed on.
        for (int j = 0; j < 5; ++j)
            ps->ppfSrcEstJob[t][j] = ps->ppfPotDip[iBest][j];
        ps->ppfSrcEstJob[t][5] = 0.0f;
        T_FLOAT fMean;
        // The value is the variance of the levels still standing, the picked one included, so it
        // has to be taken before that level is cleared. One source standing out gives a large
        // value, equal levels give 0.
        const T_FLOAT fStd = TovixPalGetStdOf1DFloatToDest(ps->pfInStd, Np, &fMean);
        ps->pfSrcValJob[t] = fStd * fStd;
        ps->pfInStd[iBest] = 0.0f;
    }
}

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproLocPosestBeamformerGetType()
{
    return &kType;
}

tTovixAlgCoreMedsigproLocPosestBeamformer* TovixAlgCoreMedsigproLocPosestBeamformerInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
    T_FLOAT fSampleRate, T_FLOAT** ppfLfMat, T_FLOAT** ppfPotSrc, T_INT iNumSensors, T_INT iNumPotSrc,
    T_INT iNumTargets)
{
    TovixAlgCoreMessage("Initialization of the beamformer module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumSensors < 1 || iNumPotSrc < 1 || iNumTargets < 0)
        return nullptr;
    tBf* ps = TovixAlgCoreModuleCreate<tBf>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumSensors = iNumSensors;
    ps->iNumPotSrc = iNumPotSrc;
    ps->iNumTargets = iNumTargets;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    // The lead field arrives as sensors by sources. Transposed, the pattern of each source is one
    // row, which computeWeights can pass on as a vector.
    TovixPalTranspose2DFloat(ppfLfMat, ps->ppfLfMatTransp, iNumPotSrc, iNumSensors);
    TovixPalCopy2DFloat(ppfPotSrc, ps->ppfPotDip, iNumPotSrc, 6);
    TovixAlgCoreMedsigproLocPosestBeamformerReset(ps);
    return ps;
}

// Does not wait for a running job: such a frame gets the previous estimates again, and its own
// input is not used. With a pool the estimates lag by at least one frame: a job submitted in frame
// 10 and done by frame 11 is taken over there, and frame 11's data goes into the next job.
void TovixAlgCoreMedsigproLocPosestBeamformerProcess(tTovixAlgCoreMedsigproLocPosestBeamformer* ps,
                                                     T_FLOAT** ppfSensors, T_FLOAT** ppfRxx, T_FLOAT** ppfEst,
                                                     T_FLOAT* pfVal)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int M = ps->iNumSensors, T = ps->iNumTargets;
    if (ps->bJobPending && !TovixAlgCoreJobmanIsDone(ps->sJob))
        ++ps->iThreadFrameCounter;
    else
    {
        // The results have to be fetched before the next submission, because the new job writes to
        // the same result arrays.
        if (ps->bJobPending)
        {
            // The finished job's set, taken over whole.
            TovixPalCopy2DFloat(ps->ppfSrcEstJob, ps->ppfSrcEst, T, 6);
            TovixPalCopy1DFloat(ps->pfSrcValJob, ps->pfSrcVal, T);
            ps->bJobPending = 0;
        }
        // The two buffers change places for every job. After a reset the indices are 1 and 0, and
        // as the swap comes before the copy, the first job reads buffer 0.
        const T_INT iSwap = ps->iAcfBufferIdxPrev;
        ps->iAcfBufferIdxPrev = ps->iAcfBufferIdxJob;
        ps->iAcfBufferIdxJob = iSwap;
        // Both inputs are copied because the caller fills ppfRxx again in the next frame, when the
        // job may still be running.
        TovixPalCopy2DFloat(ppfRxx, ps->pppfAcf[ps->iAcfBufferIdxJob], M, M);
        TovixPalCopy2DFloat(ppfSensors, ps->ppfInData, M, ps->iFrameshift);
        ps->sJob = TovixAlgCoreJobmanAddJob(&TovixAlgCoreMedsigproLocPosestBeamformerJob, ps, ps->iAcfBufferIdxJob,
                                            false);
        if (ps->sJob.psRecord == nullptr)
        {
            // No pool: the job has run inside the submission.
            TovixPalCopy2DFloat(ps->ppfSrcEstJob, ps->ppfSrcEst, T, 6);
            TovixPalCopy1DFloat(ps->pfSrcValJob, ps->pfSrcVal, T);
        }
        else
            ps->bJobPending = 1;
        ps->iThreadFrameCounter = 0;
    }
    TovixPalCopy2DFloat(ps->ppfSrcEst, ppfEst, T, 6);
    TovixPalCopy1DFloat(ps->pfSrcVal, pfVal, T);
}

// Waits for a running job, which still uses the module's arrays, and drops its results by clearing
// bJobPending without copying them.
int TovixAlgCoreMedsigproLocPosestBeamformerReset(tTovixAlgCoreMedsigproLocPosestBeamformer* ps)
{
    if (ps->bJobPending)
        TovixAlgCoreJobmanWait(ps->sJob);
    ps->bJobPending = 0;
    ps->sJob = tTovixAlgCoreJob{nullptr, 0};
    ps->iAcfBufferIdxJob = 1;
    ps->iAcfBufferIdxPrev = 0;
    ps->iThreadFrameCounter = 0;
    return 0;
}

// The wait has to come before the destruction, or a running job would go on writing to released
// arrays.
int TovixAlgCoreMedsigproLocPosestBeamformerFree(tTovixAlgCoreMedsigproLocPosestBeamformer* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->bJobPending)
        TovixAlgCoreJobmanWait(ps->sJob);
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
