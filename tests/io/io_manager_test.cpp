// The stand-in I/O manager's processing loop over a real core: every frame it
// processes while real-time processing is on is captured by the open plot
// windows, as long as the plotter switch is on.

#include "io/io_manager.h"

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/module.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/top/algcore.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"
#include "core_fixture.h"
#include "test_support.h"

#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace
{

// Polls the condition until it holds; false after a minute (a hang, not a
// timing assumption).
bool waitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// A core with loudspeaker rows under a root context, its configuration in a
// temporary folder; io.ini runs frames as fast as they come (no pacing).
class IoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test.start({{"parameters.ini", "iNumStdLspOut = 2\niNumStdMicIn = 1\n"},
                                {"io.ini", "bRealtimePacing = false\n"}}));
        core = test.core.get();
        psRoot = test.psRoot;
        psRootProfiler = test.psRootProfiler;
    }

    TestCore test;
    tTovixAlgCore* core = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
};

}  // namespace

// A plot window shows a row group the core registered; the loop runs at
// least 200 frames.  Each processed frame moves the scenario's frame counter
// by one when the plotter switch is on, and not at all when it is off.
TEST_F(IoManagerTest, EveryProcessedFrameIsCapturedWhileThePlotterIsOn)
{
    const int kFrames = 200;
    for (const bool bPlotterEnabled : {true, false})
    {
        SCOPED_TRACE(bPlotterEnabled ? "plotter on" : "plotter off");
        TovixPlotterSettings settings("io_manager_test.ini");
        settings.setup(nullptr, core->sMainParams.iFrameshift, core->sMainParams.fSampleRate);
        std::unique_ptr<TovixPlotterScenario> scenario(
            new TovixPlotterScenario("Loudspeaker mix", nullptr, false, nullptr));
        ASSERT_EQ(scenario->addSignal(core->sMainSignals.psMemManagement,
                                      core->sMainSignals.ppfSpeechenhToMixerInternal),
                  0);
        // The frame counter returns to 0 only after 100000 s of frames.
        scenario->setXLength(100000.0f);
        scenario->setSettings(&settings);
        ASSERT_TRUE(settings.setCurrentScenario(scenario.get()));
        registerPlotterWindow(&settings);
        {
            IOManager io(psRoot, psRootProfiler, core, nullptr, false);
            ASSERT_EQ(io.init(), 0);
            io.setPlotterEnabled(bPlotterEnabled);
            setRealtimeProcessing(&io, true);
            io.startIOs();
            EXPECT_TRUE(waitFor([&] { return TovixAlgCoreGetFrameCounter() >= kFrames; }));
            setRealtimeProcessing(&io, false);
        }  // the loop's thread has ended
        unregisterPlotterWindow(&settings);

        const int iFrames = TovixAlgCoreGetFrameCounter();
        EXPECT_GE(iFrames, kFrames);
        EXPECT_EQ(scenario->getFrameCounter(), bPlotterEnabled ? iFrames : 0);
        settings.setCurrentScenario(nullptr);
    }
}

// A hold lets the caller use the core alone: once holdFrames returns, the
// master thread runs no frame (with processing on or off) until the last
// hold is released; holds nest.
TEST_F(IoManagerTest, HeldFramesWaitForTheRelease)
{
    IOManager io(psRoot, psRootProfiler, core, nullptr, false);
    ASSERT_EQ(io.init(), 0);
    io.startIOs();
    for (const bool bProcessing : {false, true})
    {
        SCOPED_TRACE(bProcessing ? "processing on" : "processing off");
        setRealtimeProcessing(&io, bProcessing);
        const long long iStart = io.framesRun();
        ASSERT_TRUE(waitFor([&] { return io.framesRun() > iStart + 10; }));
        io.holdFrames();
        io.holdFrames();
        EXPECT_TRUE(io.framesHeld());
        const long long iHeld = io.framesRun();
        // The core alone: what the frames would touch.
        TovixAlgCoreReset(core);
        TovixAlgCoreProcess(core);
        EXPECT_EQ(io.framesRun(), iHeld);
        io.releaseFrames();
        EXPECT_TRUE(io.framesHeld());
        EXPECT_EQ(io.framesRun(), iHeld);
        io.releaseFrames();
        io.releaseFrames();  // one more than held: no effect
        EXPECT_FALSE(io.framesHeld());
        ASSERT_TRUE(waitFor([&] { return io.framesRun() > iHeld + 10; }));
        if (bProcessing)
        {
            EXPECT_GT(TovixAlgCoreGetFrameCounter(), 0);  // the reset set it to 0
        }
    }
    setRealtimeProcessing(&io, false);
}
