// The environment and ray-tracing pages' plain controls while another
// thread runs the ray-traced simulation's frames (under the thread
// sanitizer: every switch, type and tracer value the pages store while
// frames run is stored and read whole): the six boundary switches, the
// surface model and bottom type, and per tracer the plot switch, the
// gradient limit and the spreading-loss step.  The buffer-sizing controls
// are disabled meanwhile.  The frames stay finite and the last values stand.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/config.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core_root_fixture.h"
#include "gui/syssim/sonar/sonar_chan_tab.h"
#include "gui/syssim/sonar/sonar_env_tab.h"
#include "gui/syssim/sonar/sonar_ray_tracing_tab.h"
#include "gui/syssim/sonar/sonar_tab.h"
#include "test_support.h"

namespace gui_syssim_sonar_sonar_pages_concurrent_test {

namespace
{

typedef tTovixAlgCoreSyssimSonar tSonar;
const int kFrameshift = 256;

class SonarPagesConcurrentTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        if (m_ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSyssimSonarFree(m_ps), 0);
        }
        CoreRootTest::TearDown();
    }
    tSonar* m_ps = nullptr;
};

TEST_F(SonarPagesConcurrentTest, PlainControlsWhileFramesRun)
{
    writeConfigFile("syssim.ini",
                    "SonarSimWavereaderEnabled = 0\n"
                    "SonarSimEnvEnvironmentalSizeX[m] = 60\nSonarSimEnvEnvironmentalSizeY[m] = 50\n"
                    "SonarSimEnvEnvironmentalSizeZ[m] = 40\n"
                    "SonarSimChanRespSimpleChannelSimulationEnabled = 0\n"
                    "SonarSimChanRespRayTracTrTTMaximumrangestepsize[m] = 20\n"
                    "SonarSimChanRespRayTracTTRMaximumrangestepsize[m] = 20\n"
                    "SonarSimChanRespRayTracTrTRMaximumrangestepsize[m] = 20\n");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
    m_ps = TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, psList, "SonarSim", "Sonar system simulation",
                                       kFrameshift, 2 * kFrameshift, 250000.0f, 4, 2);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(m_ps, nullptr);
    tSonar* ps = m_ps;
    TabAlgstructSyssimSonar tab(ps, nullptr, nullptr);
    auto* pEnv = qobject_cast<TabAlgstructSyssimSonarEnv*>(tab.environmentTab());
    auto* pChan = qobject_cast<TabAlgstructSyssimSonarChanFreqResp*>(tab.channelSimTab());
    ASSERT_NE(pEnv, nullptr);
    ASSERT_NE(pChan, nullptr);
    tab.startProcessing();

    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::atomic<bool> bFinite{true};
    std::mutex m;
    std::condition_variable cv;
    std::thread frames([&] {
        TestRows<float> hyd(4, kFrameshift, 0.0f), proj(2, kFrameshift, 0.0f);
        for (int s = 0; s < kFrameshift; s += 17)
            proj.data[0][size_t(s)] = 1.0f;
        while (!bStop.load())
        {
            TovixAlgCoreSyssimSonarProcess(ps, hyd.ptr(), proj.ptr());
            for (const auto& row : hyd.data)
                for (float v : row)
                    if (!std::isfinite(v))
                        bFinite.store(false);
            {
                std::lock_guard<std::mutex> lock(m);
                iFrames.fetch_add(1);
            }
            cv.notify_all();
        }
    });
    // The changes start once the frames run.
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return iFrames.load() > 0; });
    }

    const int kChanges = 300;
    for (int i = 0; i < kChanges; ++i)
    {
        // The switches go through the window's path (a disabled box still
        // follows the window) and so write the struct.
        pEnv->updateNorthWallStatusWidgetFromExo(i % 2 == 0);
        pEnv->updateEastWallStatusWidgetFromExo(i % 3 != 0);
        pEnv->updateSurfaceStatusWidgetFromExo(i % 5 == 1);
        pEnv->updateBottonStatusWidgetFromExo(i % 7 == 2);
        pEnv->bottomTypeBox()->setCurrentIndex(i % 9);
        pEnv->surfaceModelBox()->setCurrentIndex(i % 4);
        for (int t = 0; t < 3; ++t)
        {
            TabAlgstructSyssimSonarChanFreqRespRayTracing* pPage = pChan->rayTracingTab(t);
            pPage->plotEnabledBox()->setChecked((i + t) % 2 == 0);
            pPage->setMaxSoundSpeedGrad(0.01 + 0.0001 * (i % 50));
            pPage->setPolAngleStepSizeForSprLoss(0.001 + 0.0001 * (i % 30));
        }
    }
    bStop.store(true);
    frames.join();
    tab.stopProcessing();

    EXPECT_TRUE(bFinite.load());
    const int iLast = kChanges - 1;
    const tTovixAlgCoreSyssimSonarEnvironment* e = ps->psEnvironment;
    EXPECT_EQ(e->bNorthwallenabled, iLast % 2 == 0 ? 1 : 0);
    EXPECT_EQ(e->bEastwallenabled, iLast % 3 != 0 ? 1 : 0);
    EXPECT_EQ(e->bSurfaceenabled, iLast % 5 == 1 ? 1 : 0);
    EXPECT_EQ(e->bBottomenabled, iLast % 7 == 2 ? 1 : 0);
    EXPECT_EQ(e->iBottomType, iLast % 9);
    EXPECT_EQ(e->iSurfacemodelType, iLast % 4);
    EXPECT_EQ(ps->psChannelSim->psRayTracTTR->bEnableRayTracesPlot, (iLast + 1) % 2 == 0 ? 1 : 0);
    EXPECT_EQ(ps->psChannelSim->psRayTracTrTR->fMaxSoundSpeedGradient,
              static_cast<T_FLOAT>(0.01 + 0.0001 * (iLast % 50)));
}

}  // namespace

}  // namespace gui_syssim_sonar_sonar_pages_concurrent_test
