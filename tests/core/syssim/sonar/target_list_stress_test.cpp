// Targets added and removed from a GUI thread while frames run on another:
// ten seconds of frames (fs 250 kHz, 512 samples a frame: 4,883 frames,
// counted, no clock) with an add or a removal twenty times a second of them
// (every 24.4 frames, 200 edits).  The frame thread moves every target of
// its list and reads its surface and bottom depths, as the tracers do.
// Under the address and thread sanitizers this shows that no target is read
// after it was freed or before it was complete, and that the hand-over is
// free of data races; in every build, that nothing is lost (every add and
// removal arrives, in order) and nothing is left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>

#include "core/runtime/config.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/target.h"
#include "core_root_fixture.h"

namespace core_syssim_sonar_target_list_stress_test {

namespace
{

typedef tTovixAlgCoreSyssimSonarEnvironment tEnv;

const int kF = 512;
const float kFs = 250000.0f;
const int kFrames = static_cast<int>(10.0 * kFs / kF + 0.5);  // 10 s
const int kEdits = 20 * 10;  // 20 per second
const int kMaxTargets = 8;

// Frame at which edit k is due.
int dueFrame(int k)
{
    return static_cast<int>(static_cast<long>(k) * kFrames / kEdits);
}

class TargetListStressTest : public CoreRootTest
{
};

TEST_F(TargetListStressTest, AddAndRemoveAtTwentyHertzWhileFramesRun)
{
    // Every index has way points, so whatever index an added target takes
    // it moves (back and forth) through the box.
    std::string text = "SonarSimEnvNumberOfTargets = 2\nSonarSimEnvMaximumNumberOfTargets = " +
                       std::to_string(kMaxTargets) +
                       "\nSonarSimEnvMaximumNumberOfWaypoints = 3\nSonarSimEnvSurfaceenabled = 1\n"
                       "SonarSimEnvSurfaceGraphResolutionX = 16\nSonarSimEnvSurfaceGraphResolutionY = 16\n";
    for (int t = 0; t < kMaxTargets; ++t)
    {
        const std::string p = "SonarSimEnvTarget" + std::to_string(t);
        text += p + "LoopType = 2\n" + p + "TargetType = " + std::to_string(t % 3) + "\n" + p +
                "NumberOfWaypoints = 3\n";
        for (int w = 0; w < 3; ++w)
        {
            const std::string q = p + "Wp" + std::to_string(w);
            text += q + "PosX[m] = " + std::to_string(100 + 20 * w + t) + "\n" + q +
                    "PosY[m] = " + std::to_string(200 - 15 * w) + "\n" + q + "PosZ[m] = " +
                    std::to_string(30 + 10 * w * (t % 4)) + "\n" + q + "Vel[m/s] = " + std::to_string(20 + 5 * w) +
                    "\n";
        }
    }
    writeConfigFile("syssim.ini", text);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
    tEnv* ps = TovixAlgCoreSyssimSonarEnvironmentInit(psRoot, psRootProfiler, psList, "Env", "Environment",
                                                      "SonarSim", kF, kFs, 2 * kF);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreSyssimSonarEnvironmentReset(ps);

    std::atomic<int> framesDone{0};
    std::atomic<int> editsDone{0};
    int iAdds = 0, iRemoves = 0, iRefused = 0, iFreed = 0;
    std::thread gui([&] {
        std::mt19937 rng(12345);
        for (int k = 0; k < kEdits; ++k)
        {
            while (framesDone.load(std::memory_order_acquire) < dueFrame(k))
                std::this_thread::yield();
            const int n = ps->iNumberOfTargetsGui;
            const bool bAdd = n == 0 || (n < kMaxTargets && rng() % 2 == 0);
            if (bAdd)
            {
                if (TovixAlgCoreSyssimSonarEnvironmentAddTarget(ps) != nullptr)
                    ++iAdds;
                else
                    ++iRefused;
            }
            else
            {
                if (TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(ps, static_cast<T_INT>(rng() % n)) == 0)
                    ++iRemoves;
                else
                    ++iRefused;
            }
            // The panel's edits of a live target's way points are plain
            // field writes of fixed-capacity arrays; the GUI reads its own list.
            for (int i = 0; i < ps->iNumberOfTargetsGui; ++i)
                EXPECT_EQ(ps->ppsTargetsGui[i]->iTargetIndex, i);
            iFreed += TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(ps);
            editsDone.store(k + 1, std::memory_order_release);
        }
    });

    bool bFinite = true;
    int iMostTargets = 0;
    for (int n = 0; n < kFrames; ++n)
    {
        // The frames do not run away from the edits: at most one period of
        // edits behind (so that the edits fall between frames all through
        // the run, however slow a sanitizer makes the GUI thread).
        while (editsDone.load(std::memory_order_acquire) < kEdits &&
               dueFrame(editsDone.load(std::memory_order_acquire) + 1) < n)
            std::this_thread::yield();
        TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
        const int iTargets = ps->iNumberOfTargets;
        iMostTargets = std::max(iMostTargets, iTargets);
        for (int i = 0; i < iTargets; ++i)
        {
            const T_FLOAT* p = ps->ppsTargets[i]->pfCurrPos;
            const T_FLOAT s = TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, p[0], p[1], 'S');
            const T_FLOAT b = TovixAlgCoreSyssimSonarEnvironmentGetBoundaryDepth(ps, p[0], p[1], 'B');
            bFinite = bFinite && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) &&
                      std::isfinite(s) && std::isfinite(b);
        }
        framesDone.store(n + 1, std::memory_order_release);
    }
    gui.join();
    EXPECT_TRUE(bFinite);
    EXPECT_EQ(iAdds + iRemoves + iRefused, kEdits);
    EXPECT_EQ(iRefused, 0);
    EXPECT_GT(iAdds, 50);
    EXPECT_GT(iRemoves, 50);
    EXPECT_GE(iMostTargets, 3);
    // Every edit arrived: after one more frame the two lists are equal.
    TovixAlgCoreSyssimSonarEnvironmentProcess(ps);
    ASSERT_EQ(ps->iNumberOfTargets, ps->iNumberOfTargetsGui);
    EXPECT_EQ(ps->iNumberOfTargets, 2 + iAdds - iRemoves);
    for (int i = 0; i < ps->iNumberOfTargets; ++i)
        EXPECT_EQ(ps->ppsTargets[i], ps->ppsTargetsGui[i]);
    // Every removed target freed, once: adds and removals collect as well,
    // so which call frees a target depends on how the two threads meet; the
    // environment's own count covers them all.
    iFreed += TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(ps);
    EXPECT_EQ(ps->iNumRemoved, 0);
    EXPECT_EQ(ps->iNumRemovedFreed, iRemoves);
    EXPECT_LE(iFreed, iRemoves);
    RecordProperty("frames", kFrames);
    RecordProperty("adds", iAdds);
    RecordProperty("removals", iRemoves);
    // The fixture finds every target freed.
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentFree(ps), 0);
}

}  // namespace

}  // namespace core_syssim_sonar_target_list_stress_test
