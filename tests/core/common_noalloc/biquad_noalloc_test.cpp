// The processing-thread coefficient setter of the biquad cascade must not
// allocate.  This program replaces the global allocation functions by
// counting ones (alloc_counter.cpp, hence a program of its own): operator new
// always, and the C heap (malloc, calloc, realloc) when no sanitizer owns it.
// The memory manager's block count is watched as well.

#include "core/common/biquad.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// 10,000 coefficient updates on the processing side, each followed by a
// frame: no heap allocation and no memory-manager block.  The same program
// shows that the counter works: one builder-side commit allocates.
TEST(BiquadNoAlloc, InProcessSetterAllocatesNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int L = 16;
    tTovixAlgCoreCommonBiquad* ps =
        TovixAlgCoreCommonBiquadInit(psRoot, psProfiler, nullptr, "Wah", L, 16000.0f, 1, 2, 0, 1000.0f, 0.0f);
    ASSERT_NE(ps, nullptr);
    std::vector<float> frame(L, 0.0f);
    float* pfFrame = frame.data();
    // Warm-up frame (the profiler may look the thread up once).
    TovixAlgCoreCommonBiquadProcess(ps, &pfFrame);

    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    for (int i = 0; i < 10000; ++i)
    {
        const float w = 2.0f * 3.1415927f * (300.0f + 0.2f * float(i % 10000)) / 16000.0f;
        const float a1 = -2.0f * 0.95f * std::cos(w);
        if (TovixAlgCoreCommonBiquadSetCoefficientsInProcess(ps, 0, 0.025f, 0.0f, -0.025f, a1, 0.9025f) != 0 ||
            TovixAlgCoreCommonBiquadSetCoefficientsInProcess(ps, 1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f) != 0)
            bFinite = false;
        for (int n = 0; n < L; ++n)
            frame[n] = (n + i) % 7 == 0 ? 1.0f : 0.0f;
        TovixAlgCoreCommonBiquadProcess(ps, &pfFrame);
        bFinite = bFinite && std::isfinite(frame[L - 1]);
    }
    const long lAllocations = tovixTestAllocations() - lBefore;
    EXPECT_EQ(lAllocations, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bFinite);

    // The counter sees the builder side's snapshot allocation.
    const long lBeforeCommit = tovixTestAllocations();
    const int iBlocksBeforeCommit = TovixAlgCoreMemmanGetBlockCount();
    EXPECT_EQ(TovixAlgCoreCommonBiquadCommit(ps), 0);
    EXPECT_GT(TovixAlgCoreMemmanGetBlockCount(), iBlocksBeforeCommit);
    if (tovixTestCountsCHeap())
    {
        EXPECT_GT(tovixTestAllocations(), lBeforeCommit);
    }

    EXPECT_EQ(TovixAlgCoreCommonBiquadFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}

#include "core/common/biquad_matrix.h"
#include "core/common/sampleratecon.h"
#include "core/common/sampleratecon_v2.h"
#include "core/common/equalizer_peak.h"
#include "core/pal/pal_iir.h"

// The filters whose channels run in SIMD lanes, on every instruction set of
// this machine: 1,000 frames of 17 channels (a lane remainder on every set)
// allocate nothing on the heap and take no memory-manager block.
TEST(IirLanesNoAlloc, ProcessPathsAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    // A still clock: the converters' profiler records never see a frame
    // longer than its period (whose one-time warning would allocate).
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    const int C = 17, L = 64;
    tTovixAlgCoreCommonBiquad* psBiquad =
        TovixAlgCoreCommonBiquadInit(psRoot, nullptr, nullptr, "Lanes", L, 48000.0f, C, 4, 1, 1000.0f, 0.0f);
    tTovixAlgCoreCommonBiquadMatrix* psMatrix =
        TovixAlgCoreCommonBiquadMatrixInit(psRoot, nullptr, nullptr, "M", L, 48000.0f, 3, 3, 2, 1, 1000.0f, 0.0f);
    tTovixAlgCoreCommonEqualizerPeak* psEq =
        TovixAlgCoreCommonEqualizerPeakInit(psRoot, nullptr, "Lanes", "Channel", L, C, 48000.0f);
    tTovixAlgCoreCommonSampleratecon* psSrc =
        TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 96, 32, 48000.0f, 16000.0f, C, C, 3);
    tTovixAlgCoreCommonSamplerateconV2* psDown =
        TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, 48000.0f, 16000.0f, L, C, 0, 1);
    tTovixAlgCoreCommonSamplerateconV2* psUp =
        TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, 16000.0f, 48000.0f, L, C, 0, 0);
    ASSERT_NE(psBiquad, nullptr);
    ASSERT_NE(psMatrix, nullptr);
    ASSERT_NE(psEq, nullptr);
    ASSERT_NE(psSrc, nullptr);
    ASSERT_NE(psDown, nullptr);
    ASSERT_NE(psUp, nullptr);
    psMatrix->bActive = 1;
    for (int c = 0; c < C; ++c)
    {
        TovixAlgCoreCommonEqualizerPeakSetLowShelv(psEq, c, 6.0f, 200.0f);
        TovixAlgCoreCommonEqualizerPeakSetPeakFilter(psEq, c, 0, -6.0f, 1000.0f, 200.0f);
        TovixAlgCoreCommonEqualizerPeakSetHighShelv(psEq, c, 3.0f, 8000.0f);
    }
    // Frames of up to 4 L samples; the converters write into rows2.
    std::vector<std::vector<float>> data(C, std::vector<float>(4 * L)), out(C, std::vector<float>(4 * L));
    std::vector<float*> rows(C), rows2(C);
    for (int c = 0; c < C; ++c)
    {
        rows[c] = data[c].data();
        rows2[c] = out[c].data();
    }
    std::vector<float*> grid[3];
    float** pppfGrid[3];
    for (int r = 0; r < 3; ++r)
    {
        grid[r] = {rows[3 * r], rows[3 * r + 1], rows[3 * r + 2]};
        pppfGrid[r] = grid[r].data();
    }
    auto frame = [&](int i) {
        for (int c = 0; c < C; ++c)
            for (int n = 0; n < 4 * L; ++n)
                data[c][n] = float((n * 7 + c * 3 + i) % 11) / 11.0f - 0.4f;
        TovixAlgCoreCommonBiquadProcess(psBiquad, rows.data());
        TovixAlgCoreCommonBiquadMatrixProcess(psMatrix, pppfGrid);
        TovixAlgCoreCommonEqualizerPeakProcess(psEq, rows.data());
        TovixAlgCoreCommonSamplerateconProcessDown(psSrc, rows.data(), rows2.data());
        TovixAlgCoreCommonSamplerateconProcessUp(psSrc, rows2.data(), rows.data());
        TovixAlgCoreCommonSamplerateconV2Process(psDown, L, rows.data(), rows2.data());
        TovixAlgCoreCommonSamplerateconV2Process(psUp, L, rows.data(), rows2.data());
    };
    const int best = TovixPalIirLimitIsa(TOVIX_PAL_IIR_AVX512);
    for (int isa = TOVIX_PAL_IIR_SCALAR; isa <= best; ++isa)
    {
        ASSERT_EQ(TovixPalIirLimitIsa(isa), isa);
        frame(0);  // warm-up (first frame takes the published sets over)
        const long lBefore = tovixTestAllocations();
        const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
        for (int i = 0; i < 1000; ++i)
            frame(i);
        EXPECT_EQ(tovixTestAllocations() - lBefore, 0) << "instruction set " << isa;
        EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore) << "instruction set " << isa;
    }
    TovixPalIirLimitIsa(TOVIX_PAL_IIR_AVX512);
    TovixAlgCoreCommonSamplerateconV2Free(psUp);
    TovixAlgCoreCommonSamplerateconV2Free(psDown);
    TovixAlgCoreCommonSamplerateconFree(psSrc);
    TovixAlgCoreCommonEqualizerPeakFree(psEq);
    TovixAlgCoreCommonBiquadMatrixFree(psMatrix);
    TovixAlgCoreCommonBiquadFree(psBiquad);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
