// The sonar simulation's pages while frames run: the dials and the noise
// changes moved 1,000 times while another thread processes the simulation
// (under the thread sanitizer: the dial stores and the density hand-over are
// race-free), and the same changes at the same frames, handed over frame by
// frame between the two threads, give exactly the output of one thread
// doing both.  Also the environment page's hooks and signals, with a page
// made by the factory: the noise follows the environment, the processing
// hooks reach the page once the sonar page is built.
#include <gtest/gtest.h>

#include <QDial>
#include <QLabel>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/pal/random_fast.h"
#include "core/runtime/config.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/hardware_sim.h"
#include "core/syssim/sonar/noise_gen.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core_root_fixture.h"
#include "gui/syssim/sonar/sonar_hardware_tabs.h"
#include "gui/syssim/sonar/sonar_noise_tabs.h"
#include "gui/syssim/sonar/sonar_tab.h"
#include "test_support.h"
#include "sonar_env_page_fixture.h"

namespace gui_syssim_sonar_sonar_processing_test {

namespace
{

typedef tTovixAlgCoreSyssimSonar tSonar;

const std::string kChannelAndNoise =
    "SonarSimWavereaderEnabled = 0\nSonarSimNoisegenerationEnabled = 1\n"
    "SonarSimEnvEnvironmentalSizeX[m] = 60\nSonarSimEnvEnvironmentalSizeY[m] = 50\n"
    "SonarSimEnvEnvironmentalSizeZ[m] = 40\n";
const int kFrameshift = 256;
const int kHydrophones = 4;
const int kProjectors = 2;
const uint64_t kSeed = 0x5eed5eedULL;

class SonarProcessingTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        TabAlgstructSyssimSonar::setPageFactory(TabAlgstructSyssimSonar::PageEnvironment, nullptr);
        for (tSonar* ps : m_made)
            EXPECT_EQ(TovixAlgCoreSyssimSonarFree(ps), 0);
        CoreRootTest::TearDown();
    }
    tSonar* init()
    {
        writeConfigFile("syssim.ini", kChannelAndNoise);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        tSonar* ps = TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, psList, "SonarSim", "Sonar system simulation",
                                                 kFrameshift, 2 * kFrameshift, 250000.0f, kHydrophones, kProjectors);
        TovixAlgCoreConfigFree(psList);
        if (ps != nullptr)
        {
            m_made.push_back(ps);
            TovixPalRngSeed(&ps->psNoiseGen->sRng, kSeed);
            // The sea's surface draws from the process-wide generator, so the
            // channel would differ from run to run: the output is the noise
            // through the receiving hardware.
            ps->psChannelSim->bActive = 0;
        }
        return ps;
    }
    std::vector<tSonar*> m_made;
};

// Change i, made on the GUI thread before frame i: the four dials, and every
// fifth frame a new shipping activity or wind speed.
void applyChange(TabAlgstructSyssimSonar& tab, int i)
{
    TabAlgstructSyssimSonarHardwareSimWetToDry* pRx = tab.wetToDryTab()->receiverTab();
    TabAlgstructSyssimSonarHardwareSimDryToWet* pTx = tab.dryToWetTab()->transmitterTab();
    pRx->gainDial()->setValue(i % 40);
    pRx->voltageDial()->setValue(1 + i % 17);
    pTx->gainDial()->setValue((3 * i) % 100);
    pTx->voltageDial()->setValue(1 + (7 * i) % 47);
    if (i % 10 == 5)
        tab.noiseGenTab()->changeShippingActivity(static_cast<float>(i % 7) * 0.5f);
    else if (i % 10 == 0)
        tab.noiseGenTab()->changeWindSpeed(static_cast<float>(i % 13));
}

// The hydrophone frames of one frame, appended.
void runFrame(tSonar* ps, std::vector<float>& out)
{
    TestRows<float> hyd(kHydrophones, kFrameshift, 0.0f), proj(kProjectors, kFrameshift, 0.0f);
    TovixAlgCoreSyssimSonarProcess(ps, hyd.ptr(), proj.ptr());
    for (const auto& row : hyd.data)
        out.insert(out.end(), row.begin(), row.end());
}

TEST_F(SonarProcessingTest, DialsAndNoiseChangesWhileFramesRun)
{
    const int kChanges = 1000;
    // Free run: the GUI thread moves everything while frames run as they come.
    {
        tSonar* ps = init();
        ASSERT_NE(ps, nullptr);
        ps->psChannelSim->bActive = 1;  // the transmitting side's dials are read too
        TabAlgstructSyssimSonar tab(ps, nullptr, nullptr);
        std::atomic<bool> bStop{false};
        std::atomic<int> iFrames{0};
        std::thread frames([&] {
            std::vector<float> out;
            while (!bStop.load())
            {
                out.clear();
                runFrame(ps, out);
                iFrames.fetch_add(1);
            }
        });
        for (int i = 0; i < kChanges; ++i)
            applyChange(tab, i);
        bStop.store(true);
        frames.join();
        EXPECT_EQ(ps->psHardwareSimWetToDry->psWetToDry->fCurrentGain, static_cast<float>((kChanges - 1) % 40));
    }
    // Frame by frame: change i, then frame i on the other thread.
    std::vector<float> handed;
    {
        tSonar* ps = init();
        ASSERT_NE(ps, nullptr);
        TabAlgstructSyssimSonar tab(ps, nullptr, nullptr);
        std::mutex m;
        std::condition_variable cv;
        int iChanged = 0, iDone = 0;
        std::thread frames([&] {
            for (int i = 0; i < kChanges; ++i)
            {
                {
                    std::unique_lock<std::mutex> lock(m);
                    cv.wait(lock, [&] { return iChanged > i; });
                }
                runFrame(ps, handed);
                {
                    std::lock_guard<std::mutex> lock(m);
                    iDone = i + 1;
                }
                cv.notify_all();
            }
        });
        for (int i = 0; i < kChanges; ++i)
        {
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return iDone >= i; });
            }
            applyChange(tab, i);
            {
                std::lock_guard<std::mutex> lock(m);
                iChanged = i + 1;
            }
            cv.notify_all();
        }
        frames.join();
    }
    // One thread: the same changes at the same frames.
    std::vector<float> sequential;
    {
        tSonar* ps = init();
        ASSERT_NE(ps, nullptr);
        TabAlgstructSyssimSonar tab(ps, nullptr, nullptr);
        for (int i = 0; i < kChanges; ++i)
        {
            applyChange(tab, i);
            runFrame(ps, sequential);
        }
    }
    ASSERT_EQ(handed.size(), sequential.size());
    size_t iFirst = 0;
    while (iFirst < handed.size() && handed[iFirst] == sequential[iFirst])
        ++iFirst;
    EXPECT_EQ(iFirst, handed.size()) << "first difference in frame " << iFirst / (kHydrophones * kFrameshift) << ": "
                                     << (iFirst < handed.size() ? handed[iFirst] : 0.0f) << " against "
                                     << (iFirst < handed.size() ? sequential[iFirst] : 0.0f);
    // The noise reaches the hydrophones (the comparison is not of silence).
    double dEnergy = 0.0;
    for (float v : sequential)
        dEnergy += double(v) * v;
    EXPECT_GT(dEnergy, 0.0);
}

// The environment page made by the factory: its activity and wind signals
// reach the noise, its hooks are called once the sonar page is built.
TEST_F(SonarProcessingTest, EnvironmentPageJoinsTheNoiseAndTheHooks)
{
    tSonar* ps = init();
    ASSERT_NE(ps, nullptr);
    EnvironmentTestPage* pEnv = nullptr;
    TabAlgstructSyssimSonar::setPageFactory(TabAlgstructSyssimSonar::PageEnvironment,
                                            [&](void* pvModule, TovixWidget* pOwner) -> QWidget* {
                                                EXPECT_EQ(pvModule, ps->psEnvironment);
                                                pEnv = new EnvironmentTestPage(pOwner);
                                                return pEnv;
                                            });
    // A page made while the sonar page is still being built that calls its
    // hooks reaches nothing: the hooks wait for the constructor to finish.
    TabAlgstructSyssimSonar::setPageFactory(TabAlgstructSyssimSonar::PageChannelSim,
                                            [&](void* pvModule, TovixWidget* pOwner) -> QWidget* {
                                                EXPECT_EQ(pvModule, ps->psChannelSim);
                                                static_cast<TabAlgstructSyssimSonar*>(pOwner)->startProcessing();
                                                return new EnvironmentTestPage(pOwner);
                                            });
    // The page starts from the environment's values.
    ps->psEnvironment->fCurrentWindSpeed = 7.0f;
    TabAlgstructSyssimSonar tab(ps, nullptr, nullptr);
    TabAlgstructSyssimSonar::setPageFactory(TabAlgstructSyssimSonar::PageChannelSim, nullptr);
    ASSERT_NE(pEnv, nullptr);
    EXPECT_EQ(tab.environmentTab(), pEnv);
    EXPECT_EQ(tab.noiseGenTab()->windTab()->valueLabel()->text().toStdString(), "\t7.0");
    EXPECT_EQ(tab.noiseGenTab()->shippingTab()->valueLabel()->text().toStdString(), "\t0.5");
    emit pEnv->shippingActivityChanged(2.5f);
    EXPECT_EQ(tab.noiseGenTab()->shippingTab()->valueLabel()->text().toStdString(), "\t2.5");
    std::vector<float> expected(ps->psNoiseGen->psShippingnoise->iNumBins);
    TovixAlgCoreSyssimSonarShippingNoiseSpectrum(expected.data(), static_cast<int>(expected.size()),
                                                 ps->psNoiseGen->psShippingnoise->fFrequencyResolution, 2.5f);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ps->psNoiseGen->psShippingnoise->pfNoiseMsd));
    emit pEnv->windSpeedChanged(12.0f);
    EXPECT_EQ(tab.noiseGenTab()->windTab()->valueLabel()->text().toStdString(), "\t12.0");
    EXPECT_EQ(pEnv->iStarts, 0);
    auto* pChannel = static_cast<EnvironmentTestPage*>(tab.channelSimTab());
    EXPECT_EQ(pChannel->iStarts, 0);
    tab.startProcessing();
    tab.stopProcessing();
    tab.stopProcessing();
    EXPECT_EQ(pEnv->iStarts, 1);
    EXPECT_EQ(pEnv->iStops, 2);
    EXPECT_EQ(pChannel->iStarts, 1);
    EXPECT_EQ(pChannel->iStops, 2);
}

}  // namespace

}  // namespace gui_syssim_sonar_sonar_processing_test
