// The channel branch of the sonar simulation (both hardware sides, the
// simple or the ray-traced channel with moving targets, the noise with its
// spatial correlation) allocates nothing per frame; every output sample is
// finite.

#include "core/syssim/sonar/sonar_sim.h"
#include "core/syssim/sonar/channel_sim.h"

#include "core/runtime/config.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// bOnPool: the frames run with a published job pool of one worker and only
// the allocations of the processing thread (this one) count.
void runChannelFrames(const char* pcExtra, int iFrames, bool bOnPool = false)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string name = dir.path().toStdString() + "/syssim.ini";
    {
        FILE* f = std::fopen(name.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(pcExtra, f);
        std::fputs("SonarSimWavereaderEnabled = 0\nSonarSimNoisegenerationEnabled = 1\n"
                   "SonarSimEnvEnvironmentalSizeX[m] = 120\nSonarSimEnvEnvironmentalSizeY[m] = 100\n"
                   "SonarSimEnvEnvironmentalSizeZ[m] = 60\nSonarSimEnvNumberOfTargets = 2\n"
                   "SonarSimEnvMaximumNumberOfWaypoints = 2\n",
                   f);
        for (int t = 0; t < 2; ++t)
        {
            std::fprintf(f, "SonarSimEnvTarget%dNumberOfWaypoints = 2\nSonarSimEnvTarget%dLoopType = 0\n", t, t);
            for (int w = 0; w < 2; ++w)
                std::fprintf(f,
                             "SonarSimEnvTarget%dWp%dPosX[m] = %d\nSonarSimEnvTarget%dWp%dPosY[m] = %d\n"
                             "SonarSimEnvTarget%dWp%dPosZ[m] = %d\nSonarSimEnvTarget%dWp%dVel[m/s] = 5\n",
                             t, w, 30 + 40 * w, t, w, 40 + 10 * t, t, w, 20 + 5 * t, t, w);
        }
        for (int h = 0; h < 3; ++h)
            std::fprintf(f, "SonarSimSysHyd%dPosX[m] = %.2f\nSonarSimSysHyd%dPosY[m] = 10\nSonarSimSysHyd%dPosZ[m] = 15\n",
                         h, 60.0 + 0.05 * h, h, h);
        std::fputs("SonarSimSysProj0PosX[m] = 60\nSonarSimSysProj0PosY[m] = 10\nSonarSimSysProj0PosZ[m] = 15\n", f);
        std::fclose(f);
    }
    TovixJobPool* psPool = bOnPool ? createJobPool(1, 64) : nullptr;
    setTovixJobPool(psPool);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(name.c_str());
    tTovixAlgCoreSyssimSonar* ps = TovixAlgCoreSyssimSonarInit(psRoot, psProfiler, psList, "SonarSim", "Sonar", 256, 512,
                                                               96000.0f, 3, 1);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psChannelSim, nullptr);
    ASSERT_NE(ps->psNoiseGen, nullptr);
    EXPECT_EQ(TovixAlgCoreSyssimSonarReset(ps), 0);
    std::vector<float> hyd(3 * 256), proj(256);
    float* ppfHyd[3] = {&hyd[0], &hyd[256], &hyd[512]};
    float* ppfProj[1] = {proj.data()};
    TovixAlgCoreSyssimSonarProcess(ps, ppfHyd, ppfProj);  // warm-up frame

    const long lBefore = bOnPool ? tovixTestThreadAllocations() : tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    bool bFinite = true;
    for (int n = 0; n < iFrames; ++n)
    {
        for (int i = 0; i < 256; ++i)
            proj[size_t(i)] = std::sin(0.7f * float(n * 256 + i));
        TovixAlgCoreSyssimSonarProcess(ps, ppfHyd, ppfProj);
        for (float v : hyd)
            bFinite = bFinite && std::isfinite(v);
    }
    EXPECT_EQ((bOnPool ? tovixTestThreadAllocations() : tovixTestAllocations()) - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    if (bOnPool)
    {
        EXPECT_NE(ps->psChannelSim->sJob.psRecord, nullptr);  // the trace ran on the pool
    }
    EXPECT_TRUE(bFinite);

    EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
    setTovixJobPool(nullptr);
    delete psPool;
}

}  // namespace

TEST(SonarChannelNoAlloc, ChannelFramesAllocateNothing)
{
    runChannelFrames("", 2000);
}

// The ray-traced channel (all three tracers, traces recorded and swapped).
TEST(SonarChannelNoAlloc, RayTracedFramesAllocateNothing)
{
    runChannelFrames("SonarSimChanRespSimpleChannelSimulationEnabled = 0\n", 40);
}

// The ray-traced channel tracing on a pool job while the frames run.
TEST(SonarChannelNoAlloc, RayTracedFramesOnAPoolAllocateNothing)
{
    runChannelFrames("SonarSimChanRespSimpleChannelSimulationEnabled = 0\n", 40, true);
}

// The same with the moving sea surface on: the frames hand the job a copy of
// the surface grid.
TEST(SonarChannelNoAlloc, RayTracedFramesOnAPoolWithTheMovingSurfaceAllocateNothing)
{
    runChannelFrames("SonarSimChanRespSimpleChannelSimulationEnabled = 0\nSonarSimEnvSurfaceenabled = 1\n", 40, true);
}
