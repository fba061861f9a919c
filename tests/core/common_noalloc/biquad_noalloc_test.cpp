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
