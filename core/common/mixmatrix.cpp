#include "core/common/mixmatrix.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TOVIX_MIXMATRIX_X86 1
#endif

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_primitives.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonMixmatrix tMix;

// Gains up to 300 dB are taken as written, -inf dB (a factor of 0)
// included; above, the factor would overflow to an infinite output.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tMix, bActive, "Active").byDefault(1).written("%pActive"),
    TOVIX_PARAM_MATRIX(tMix, ppbActivationMatrix, "In%dOut%dActive", ps->iNumInputs, ps->iNumOutputs)
        .byDefault(0)
        .written("%pIn%d Out%d Active"),
    TOVIX_PARAM_MATRIX(tMix, ppfGainMatrix, "In%dOut%dGain", ps->iNumInputs, ps->iNumOutputs)
        .written("%pIn%d Out%d Gain")
        .db()
        .byDefault(0)
        .max(300)
        .unit("dB"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Mixing matrix settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

// A matrix without inputs or outputs keeps one element so that its rows
// exist; nothing reads it.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tMix, ppbActivationMatrix, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY(tMix, ppfGainMatrix, TovixAlgCoreAtLeastOne(ps->iNumInputs),
                       TovixAlgCoreAtLeastOne(ps->iNumOutputs)),
    TOVIX_MODULE_ARRAY_OF_POINTERS(tMix, ppfPairInput, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
    TOVIX_MODULE_ARRAY(tMix, pfPairGain, TovixAlgCoreAtLeastOne(ps->iNumInputs)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tMix, "Mixmatrix", "Mixing matrix", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

#if defined(TOVIX_MIXMATRIX_X86)
// W registers of sums (8 samples each) from k on: every pair's gain times its
// input added in, in pair order, then stored once.
template <int W>
__attribute__((target("avx2"), always_inline)) inline void mixBlockAvx2(const T_FLOAT* const* ppfIn,
                                                                         const T_FLOAT* pfGain, int iPairs,
                                                                         T_FLOAT* pfOut, int k)
{
    __m256 acc[W];
    for (int r = 0; r < W; ++r)
        acc[r] = _mm256_setzero_ps();
    for (int p = 0; p < iPairs; ++p)
    {
        const __m256 g = _mm256_set1_ps(pfGain[p]);
        const T_FLOAT* pf = ppfIn[p] + k;
        for (int r = 0; r < W; ++r)
            acc[r] = _mm256_add_ps(acc[r], _mm256_mul_ps(g, _mm256_loadu_ps(pf + 8 * r)));
    }
    for (int r = 0; r < W; ++r)
        _mm256_storeu_ps(pfOut + k + 8 * r, acc[r]);
}

// pfOut[k] = sum over the pairs p, in input order, of pfGain[p] ppfIn[p][k],
// each sum starting at +0: the bits of zeroing the output and accumulating
// the pairs one after another.  The sums of 32 samples stay in four
// registers across the pairs (one pass over the pair list per 32 samples),
// so each output is written once and never read.  No fused multiply-add.
__attribute__((target("avx2"), always_inline)) inline void mixRowAvx2(const T_FLOAT* const* ppfIn,
                                                                       const T_FLOAT* pfGain, int iPairs,
                                                                       T_FLOAT* pfOut, int N)
{
    int k = 0;
    for (; k + 32 <= N; k += 32)
        mixBlockAvx2<4>(ppfIn, pfGain, iPairs, pfOut, k);
    if (k + 16 <= N)
    {
        mixBlockAvx2<2>(ppfIn, pfGain, iPairs, pfOut, k);
        k += 16;
    }
    if (k + 8 <= N)
    {
        mixBlockAvx2<1>(ppfIn, pfGain, iPairs, pfOut, k);
        k += 8;
    }
    for (; k < N; ++k)
    {
        T_FLOAT fAcc = 0.0f;
        for (int p = 0; p < iPairs; ++p)
            fAcc = fAcc + pfGain[p] * ppfIn[p][k];
        pfOut[k] = fAcc;
    }
}
#endif

// The pairs switched on for output j, in input order, into the work lists;
// returns their number.
inline int gatherPairs(tMix* ps, T_FLOAT* const* ppfInput, int j)
{
    int iPairs = 0;
    for (int i = 0; i < ps->iNumInputs; ++i)
        if (TovixAlgCoreFieldLoad(&ps->ppbActivationMatrix[i][j]))
        {
            ps->ppfPairInput[iPairs] = ppfInput[i];
            ps->pfPairGain[iPairs] = TovixAlgCoreFieldLoad(&ps->ppfGainMatrix[i][j]);
            ++iPairs;
        }
    return iPairs;
}

#if defined(TOVIX_MIXMATRIX_X86)
// The frame on AVX2: every output in one pass over its pairs, the row
// kernel inlined.
__attribute__((target("avx2"))) void mixFrameAvx2(tMix* ps, T_FLOAT* const* ppfInput, T_FLOAT* const* ppfOutput)
{
    const int N = ps->iFrameshift;
    for (int j = 0; j < ps->iNumOutputs; ++j)
    {
        const int iPairs = gatherPairs(ps, ppfInput, j);
        if (iPairs == 0)
            TovixPalSet1DFloatToZero(ppfOutput[j], N);
        else
            mixRowAvx2(ps->ppfPairInput, ps->pfPairGain, iPairs, ppfOutput[j], N);
    }
}
#endif

// Elsewhere each output zeroed and the pairs accumulated one by one through
// the vector layer.  Out of line: inlined into the member, its register
// saves would run on the way to the AVX2 frame too.
__attribute__((noinline)) void mixFramePlain(tMix* ps, T_FLOAT* const* ppfInput, T_FLOAT* const* ppfOutput)
{
    const int N = ps->iFrameshift;
    for (int j = 0; j < ps->iNumOutputs; ++j)
    {
        const int iPairs = gatherPairs(ps, ppfInput, j);
        TovixPalSet1DFloatToZero(ppfOutput[j], N);
        for (int p = 0; p < iPairs; ++p)
            TovixPalMultAcc1DFloatWithScalar(ps->ppfPairInput[p], ps->pfPairGain[p], ppfOutput[j], N);
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonMixmatrixGetType()
{
    return &kType;
}

tTovixAlgCoreCommonMixmatrix* TovixAlgCoreCommonMixmatrixInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumInputs,
                                                              T_INT iNumOutputs)
{
    TovixAlgCoreMessage("Initialization of common mix matrix...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 0 || iNumInputs < 0 || iNumOutputs < 0)
    {
        TovixAlgCoreMessage("Mixing matrix: invalid frameshift or channel count.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tMix* ps = TovixAlgCoreModuleCreate<tMix>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumInputs = iNumInputs;
    ps->iNumOutputs = iNumOutputs;
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    // Pairs start switched off at 0 dB.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcPrefix != nullptr ? pcPrefix : "", psConfig, iFrameshift,
                               fSampleRate);
    return ps;
}

int TovixAlgCoreCommonMixmatrixProcess(tTovixAlgCoreCommonMixmatrix* ps, T_FLOAT** ppfInput, T_FLOAT** ppfOutput)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // The vector layer's choice, read once a frame.
#if defined(TOVIX_MIXMATRIX_X86)
    if (tovixpal::avx2InForce())
    {
        mixFrameAvx2(ps, ppfInput, ppfOutput);
        return 0;
    }
#endif
    mixFramePlain(ps, ppfInput, ppfOutput);
    return 0;
}

int TovixAlgCoreCommonMixmatrixFree(tTovixAlgCoreCommonMixmatrix* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
