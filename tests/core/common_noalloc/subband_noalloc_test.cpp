// The subband modules on the processing side: 1,000 frames of the NLMS
// matrix (filtering and adaptation), the frequency-domain delay, mixer and
// equaliser, the frequency shift and the fixed beamformer allocate nothing on
// the heap and take no memory-manager block, on every instruction set of the
// vector layer.

#include "core/common/fd_equalizer.h"
#include "core/common/fixedbf.h"
#include "core/common/freqdelay.h"
#include "core/common/freqdelaymix.h"
#include "core/common/freqshiftbasic.h"
#include "core/common/nlms.h"
#include "core/common/subset.h"
#include "core/pal/pal_primitives.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace core_common_noalloc_subband_noalloc_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

// Owns r rows of c bins and the table of row pointers the C interfaces take. The table is filled
// once in the constructor, so the inner vectors must keep their size, and a copy would still point
// into the rows of its source.
struct Rows
{
    Rows(int r, int c) : data(size_t(r), std::vector<Cx>(size_t(c))), rows(size_t(r))
    {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = data[i].data();
    }
    Cx** ptr() { return rows.data(); }
    std::vector<std::vector<Cx>> data;
    std::vector<Cx*> rows;
};

}  // namespace

TEST(SubbandNoAlloc, ProcessPathsAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 16000.0f);
    const int N = 128, R = 32, K = N / 2 + 1, I = 3, O = 2;
    tTovixAlgCoreCommonNlms* psNlms = TovixAlgCoreCommonNlmsInit(psRoot, psProfiler, R, 16000.0f, N, K, I, O, 70, 0);
    tTovixAlgCoreCommonFreqdelay* psDelay =
        TovixAlgCoreCommonFreqdelayInit(psRoot, psProfiler, R, K, 16000.0f, N, I, 20.0f);
    tTovixAlgCoreCommonFreqdelaymix* psMix =
        TovixAlgCoreCommonFreqdelaymixInit(psRoot, psProfiler, R, 16000.0f, N, I, O, 20.0f);
    tTovixAlgCoreCommonFreqshiftbasic* psShift =
        TovixAlgCoreCommonFreqshiftbasicInit(nullptr, "", psRoot, psProfiler, I, N, K, 16000.0f, R);
    tTovixAlgCoreCommonFdEqualizer* psEq =
        TovixAlgCoreCommonFdEqualizerInit(nullptr, psRoot, R, 16000.0f, I, K, N, "NoAlloc");
    const T_INT piSensors[] = {I}, piBeams[] = {O};
    tTovixAlgCoreCommonFixedbf* psBf = TovixAlgCoreCommonFixedbfInit(psRoot, psProfiler, nullptr, "", R, 16000.0f,
                                                                    343.0f, K, N, I, 1, piSensors, O, piBeams);
    // This subset is handed to the delay mixer alone; the other modules are called without it.
    tTovixAlgCoreCommonSubset* psBins = TovixAlgCoreCommonSubsetInitRange(psRoot, K, 3, 40);
    ASSERT_TRUE(psNlms && psDelay && psMix && psShift && psEq && psBf && psBins);
    TovixAlgCoreCommonNlmsSetStepSize(psNlms, 0.1f);
    // The starting delays run from 0 to 1.5 * (2 + 1) = 4.5, different for neighbouring pairs,
    // below the 20 passed to Init.
    for (int i = 0; i < I; ++i)
        for (int o = 0; o < O; ++o)
        {
            TovixAlgCoreCommonFreqdelaymixSetDelay(psMix, i, o, 1.5f * float(i + o));
            TovixAlgCoreCommonFreqdelaymixSetGain(psMix, i, o, 0.5f);
        }
    // The output matrices are shared: y is written by the NLMS filter, the mixer and the
    // beamformer in turn, z by the delay and then the shift. Their contents are not checked, so
    // overwriting them does no harm.
    Rows x(I, K), d(O, K), y(O, K), z(I, K);
    Cx** ppcIn = x.ptr();
    Cx** ppcBeams = y.ptr();
    // One frame through every module. The lambda captures by reference and is kept as its own
    // type, not in a std::function, so calling it adds no allocation to the count.
    auto frame = [&](int t) {
        for (int i = 0; i < I; ++i)
            for (int k = 0; k < K; ++k)
                x.data[size_t(i)][size_t(k)] = Cx{std::sin(0.1f * float(t + k + i)), std::cos(0.3f * float(t * i + k))};
        // Both desired rows are copies of input row 0, so the adaptation has a target that its
        // input can reach.
        for (int o = 0; o < O; ++o)
            for (int k = 0; k < K; ++k)
                d.data[size_t(o)][size_t(k)] = x.data[0][size_t(k)];
        TovixAlgCoreCommonNlmsProcessAndAdapt(psNlms, x.ptr(), d.ptr());
        TovixAlgCoreCommonNlmsProcess(psNlms, x.ptr(), y.ptr());
        // The bin t % K stays within 0..64 and the delay within 0..9.9. For t = 130 it is bin 0
        // with a delay of 3.0. Delay changes between frames are thereby part of what is counted.
        for (int i = 0; i < I; ++i)
            TovixAlgCoreCommonFreqdelaySetDelay(psDelay, i, t % K, 0.1f * float(t % 100));
        TovixAlgCoreCommonFreqdelayProcess(psDelay, x.ptr(), z.ptr());
        TovixAlgCoreCommonFreqdelaymixSetDelay(psMix, 0, 1, 0.1f * float(t % 100));
        TovixAlgCoreCommonFreqdelaymixProcess(psMix, x.ptr(), y.ptr(), nullptr, psBins);
        TovixAlgCoreCommonFreqshiftbasicProcess(psShift, x.ptr(), z.ptr());
        // The equaliser takes a single table and works on the output the shift has just written to
        // z.
        TovixAlgCoreCommonFdEqualizerProcess(psEq, z.ptr());
        TovixAlgCoreCommonFixedbfProcess(psBf, &ppcIn, &ppcBeams);
    };
    frame(0);  // warm-up (the profiler may look the thread up once)
    // The returned level is the upper bound of the loop below, so that the loop stops at the level
    // granted and not at the one asked for.
    const int iBest = TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    for (int isa = TOVIX_PAL_ISA_PLAIN; isa <= iBest; ++isa)
    {
        // The trace may itself allocate to keep its message, so it has to stand before the counter
        // is read. The same holds for the change of level.
        SCOPED_TRACE(isa);
        TovixPalLimitIsa(isa);
        const long lBefore = tovixTestAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        // The modules are not reset between levels: each level carries on with the filters and
        // delays the one before left behind.
        for (int t = 1; t <= 1000; ++t)
            frame(t);
        EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    }
    // The limit outlives this test, so it is put back to the value requested before the loop.
    TovixPalLimitIsa(TOVIX_PAL_ISA_AVX2);
    // Row 1 is the last of the O = 2 outputs. An adaptation that ran away would show up here as
    // infinity or NaN. The matrix belongs to the NLMS module, so this must come before its free.
    for (int k = 0; k < K; ++k)
        EXPECT_TRUE(std::isfinite(psNlms->ppcErrorSignalMatrix[1][k].re));

    // Everything is released in reverse order of creation, the root last. The subset keeps no root
    // of its own here and is given psRoot for its free.
    TovixAlgCoreCommonSubsetFree(psRoot, psBins);
    EXPECT_EQ(TovixAlgCoreCommonFixedbfFree(psBf), 0);
    EXPECT_EQ(TovixAlgCoreCommonFdEqualizerFree(psEq), 0);
    EXPECT_EQ(TovixAlgCoreCommonFreqshiftbasicFree(psShift), 0);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelaymixFree(psMix), 0);
    EXPECT_EQ(TovixAlgCoreCommonFreqdelayFree(psDelay), 0);
    EXPECT_EQ(TovixAlgCoreCommonNlmsFree(psNlms), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}

}  // namespace core_common_noalloc_subband_noalloc_test
