// The sonar environment's frame (moving surface, target motion with its
// depth rules and boundary queries) and the ray tracers' lookups must not allocate.  This
// program replaces the global allocation functions by counting ones
// (alloc_counter.cpp, hence a program of its own); the memory manager's
// block count is watched as well.

#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/target.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>

// 10,000 frames of three targets (back and forth, once, forward loop; a ship,
// a submarine and a marine mammal) with a wind change every 100 frames and
// depth and sound-speed queries at their positions: no heap allocation and
// no memory-manager block.
TEST(SonarEnvironmentNoAlloc, FramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string name = dir.path().toStdString() + "/syssim.ini";
    {
        FILE* f = std::fopen(name.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("SonarSimEnvNumberOfTargets = 3\nSonarSimEnvMaximumNumberOfWaypoints = 3\n", f);
        // The moving surface too (a small grid keeps the 10,000 frames short).
        std::fputs("SonarSimEnvSurfaceenabled = 1\nSonarSimEnvSurfaceGraphResolutionX = 32\n"
                   "SonarSimEnvSurfaceGraphResolutionY = 24\n", f);
        for (int t = 0; t < 3; ++t)
        {
            std::fprintf(f, "SonarSimEnvTarget%dLoopType = %d\nSonarSimEnvTarget%dTargetType = %d\n", t, (t + 2) % 3,
                         t, (t + 1) % 3);
            std::fprintf(f, "SonarSimEnvTarget%dNumberOfWaypoints = 3\n", t);
            for (int w = 0; w < 3; ++w)
                std::fprintf(f,
                             "SonarSimEnvTarget%dWp%dPosX[m] = %d\nSonarSimEnvTarget%dWp%dPosY[m] = %d\n"
                             "SonarSimEnvTarget%dWp%dPosZ[m] = %d\nSonarSimEnvTarget%dWp%dVel[m/s] = %d\n",
                             t, w, 100 + 7 * w, t, w, 100 + 5 * t, t, w, 20 + 30 * w * t, t, w, 20 + 10 * w);
        }
        std::fclose(f);
    }
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(name.c_str());
    tTovixAlgCoreSyssimSonarEnvironment* ps = TovixAlgCoreSyssimSonarEnvironmentInit(
        psRoot, psProfiler, psList, "Env", "Environment", "SonarSim", 1024, 48000.0f, 2048);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumberOfTargets, 3);
    TovixAlgCoreSyssimSonarEnvironmentReset(ps);
    TovixAlgCoreSyssimSonarEnvironmentProcess(ps);  // warm-up frame

    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    for (int n = 0; n < 10000; ++n)
    {
        if (n % 100 == 0)
            ps->fCurrentWindSpeed = float(n % 3000) * 0.01f;
        if (n % 170 == 0)
            ps->fWindDirection = float(n % 360);
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
        for (int t = 0; t < ps->iNumberOfTargets; ++t)
        {
            const float* p = ps->ppsTargets[t]->pfCurrPos;
            const float b = TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, p[0], p[1], 'B');
            const float s = TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, p[0], p[1], 'S');
            bFinite = bFinite && std::isfinite(s) && s >= 0.0f && s <= ps->fSurfaceThreshold;
            const float c = TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeed(ps, p[2]);
            bFinite = bFinite && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) &&
                      std::isfinite(b) && std::isfinite(c);
        }
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bFinite);

    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}

// Targets added and removed from the GUI side: making and freeing them
// allocates there, applying the edits at the start of a frame does not.
TEST(SonarEnvironmentNoAlloc, ApplyingTargetEditsAllocatesNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string name = dir.path().toStdString() + "/syssim.ini";
    {
        FILE* f = std::fopen(name.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("SonarSimEnvNumberOfTargets = 1\nSonarSimEnvMaximumNumberOfTargets = 6\n", f);
        std::fclose(f);
    }
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(name.c_str());
    tTovixAlgCoreSyssimSonarEnvironment* ps = TovixAlgCoreSyssimSonarEnvironmentInit(
        psRoot, psProfiler, psList, "Env", "Environment", "SonarSim", 1024, 48000.0f, 2048);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreSyssimSonarEnvironmentProcess(ps);  // warm-up frame
    long lInFrames = 0;
    for (int n = 0; n < 50; ++n)
    {
        // GUI side (counted apart): two adds, or a removal.
        if (ps->iNumberOfTargetsGui < 5)
        {
            ASSERT_NE(TovixAlgCoreSyssimSonarEnvironmentAddTarget(ps), nullptr);
            ASSERT_NE(TovixAlgCoreSyssimSonarEnvironmentAddTarget(ps), nullptr);
        }
        else
            ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(ps, n % 5), 0);
        const long lBefore = tovixTestAllocations();
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
        lInFrames += tovixTestAllocations() - lBefore;
        ASSERT_EQ(ps->iNumberOfTargets, ps->iNumberOfTargetsGui);
    }
    EXPECT_EQ(lInFrames, 0);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
