// The cross-correlation allocates nothing per call: cross and auto
// correlations in turn, every normalisation, on sequence lengths whose
// transform rows go straight to the plans and on lengths that are no power of
// two (the transform length is one all the same).

#include "core/common/crosscorrelation.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Runs four cross-correlation modules of different lengths, normalisations and lag limits for 200
// rounds and requires that neither the heap counter nor the memory manager's block count moves.
// Modules and buffers are set up first, the two counters are read, and only then does the loop
// start. The profiler and all modules hang on one memory root, so they are released before it.
TEST(CrosscorrelationNoAlloc, ProcessAllocatesNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    struct Case
    {
        int n, norm, maxLag;
    };
    // A lag limit of -1 and one of 600 on 257 samples cannot size a buffer, so the output rows
    // below follow the iMaxLag that the module reports.
    const Case cases[] = {{64, 3, -1}, {100, 2, 30}, {257, 1, 600}, {33, 0, -1}};
    std::vector<tTovixAlgCoreCommonCrosscorrelation*> modules;
    for (const Case& c : cases)
    {
        modules.push_back(TovixAlgCoreCommonCrosscorrelationInit(psRoot, psProfiler, c.n, c.norm, c.maxLag, c.n,
                                                                 16000.0f));
        ASSERT_NE(modules.back(), nullptr);
    }
    std::vector<std::vector<float>> x1(modules.size()), x2(modules.size()), r(modules.size());
    for (size_t m = 0; m < modules.size(); ++m)
    {
        x1[m].resize(size_t(cases[m].n));
        x2[m].resize(size_t(cases[m].n));
        // One value per lag from -iMaxLag to +iMaxLag; with iMaxLag 30 that is 61 values, and the
        // index 61 / 2 = 30 checked in the loop is the middle one.
        r[m].assign(size_t(2 * modules[m]->iMaxLag + 1), 0.0f);
    }
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    for (int k = 0; k < 200; ++k)
    {
        for (size_t m = 0; m < modules.size(); ++m)
        {
            for (int i = 0; i < cases[m].n; ++i)
            {
                x1[m][size_t(i)] = std::sin(0.3f * float(i + k));
                x2[m][size_t(i)] = std::cos(0.2f * float(i * 3 + k));
            }
            // Odd rounds pass the same pointer twice, which makes them autocorrelations.
            const float* pfSecond = k % 2 == 0 ? x2[m].data() : x1[m].data();
            TovixAlgCoreCommonCrosscorrelationProcess(modules[m], x1[m].data(), pfSecond, r[m].data());
            bFinite = bFinite && std::isfinite(r[m][r[m].size() / 2]);
        }
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bFinite);
    for (tTovixAlgCoreCommonCrosscorrelation* ps : modules)
        EXPECT_EQ(TovixAlgCoreCommonCrosscorrelationFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
