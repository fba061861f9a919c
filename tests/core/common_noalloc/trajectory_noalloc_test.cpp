// The moving-source trajectory allocates nothing per frame (counting
// allocation functions, hence this program of its own).

#include "core/common/trajectory.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

// 3,000 frames of a looping and a waiting source with every output:
// no heap allocation, no memory-manager block.
TEST(TrajectoryNoAlloc, ProcessAllocatesNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    // The process id keeps test programs running at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "tovix_trajectory_noalloc_" + std::to_string(getpid()) + ".ini";
    FILE* pFile = std::fopen(path.c_str(), "w");
    ASSERT_NE(pFile, nullptr);
    // Source 0 has two positions, reaches x = 1 at 1 s and loops; source 1 has only a time for its
    // position 0 and so waits.
    std::fputs("TrajectMovingSource0NumPos = 2\nTrajectMovingSource0Loop = true\n"
               "TrajectMovingSource0ReturnToPos0AfterS = 3\nTrajectMovingSource0Pos1X = 1\n"
               "TrajectMovingSource0Pos1timeInS = 1\nTrajectMovingSource1Pos0timeInS = 1\n",
               pFile);
    std::fclose(pFile);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    // The file is removed before the check, so a failed load leaves nothing behind.
    std::remove(path.c_str());
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonTrajectory* ps =
        TovixAlgCoreCommonTrajectoryInit(psRoot, psProfiler, psConfig, "", "", "", 64, 44100.0f, 2);
    // The configuration is gone before the first frame; the trajectory has to run without it.
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    // One entry per source, matching the 2 passed to Init.
    tTovixAlgCorePosition3D asPos[2], asStep[2];
    T_FLOAT pfGains[2];
    TovixAlgCoreCommonTrajectoryProcess(ps, asPos, asStep, pfGains);  // warm-up

    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    // 3,000 frames of 64 samples at 44.1 kHz are about 4.35 s. That is past the move of 1 s plus
    // the 3 s before the return, so the jump back to position 0 is counted too.
    for (int f = 0; f < 3000; ++f)
        TovixAlgCoreCommonTrajectoryProcess(ps, asPos, asStep, pfGains);
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);

    EXPECT_EQ(TovixAlgCoreCommonTrajectoryFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
