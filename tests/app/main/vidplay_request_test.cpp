// The ambience video control and a video window answering it through the
// program's real request queue: the control posts "Tovix.Exo.Videoplayer"
// from a worker thread, the GUI controller routes it on the GUI thread to
// the window, which reads the shared word, writes its outcome and posts
// "Tovix.Algcore.Ambsim.Vidplay" back.  A switch gives 5 -> 1 -> 0 (stop,
// stopped, open), two start/pause posts give 4 (playing) and then 7
// (paused); without a window the switch warns after its bounded wait (on a
// stepping clock) and opens the new video anyway.
#include "app/main/gui_main.h"
#include "core/ambsim/vidplay.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_registry.h"
#include "test_support.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace app_main_vidplay_request_test {

namespace {

// Stands in for the video window: answers each request on the GUI thread
// the way the window does, and keeps the words it was asked with.
class ResponderWindow : public QWidget
{
    Q_OBJECT
public:
    tTovixAlgCoreAmbsimVidplay* psVid = nullptr;
    QList<int> asked;
    QStringList routed;
    bool bPlaying = false;
public slots:
    void handleGuiUpdateRequest(const QString& path)
    {
        routed << path;
        if (path != QString("Exo.Videoplayer") || psVid == nullptr)
            return;
        const int iWord = TovixAlgCoreFlagLoad(&psVid->iVideoPlayerState);
        asked << iWord;
        int iAnswer = -1;
        if (iWord == TOVIX_VIDPLAY_OPEN_FILE)
            iAnswer = psVid->pcFileName[0] != '\0' ? TOVIX_VIDPLAY_READY : TOVIX_VIDPLAY_ERROR;
        else if (iWord == TOVIX_VIDPLAY_STOP)
        {
            bPlaying = false;
            iAnswer = TOVIX_VIDPLAY_READY;
        }
        else if (iWord == TOVIX_VIDPLAY_START)
        {
            bPlaying = !bPlaying;
            iAnswer = bPlaying ? TOVIX_VIDPLAY_RUNNING : TOVIX_VIDPLAY_WAITING;
        }
        if (iAnswer < 0)
            return;
        TovixAlgCoreFlagStore(&psVid->iVideoPlayerState, iAnswer);
        TovixAlgCoreNotifyGui(TOVIX_VIDPLAY_REQUEST_PAGE);
    }
    void onProcessingStarted() {}
    void onProcessingStopped() {}
    void disableProcessingButtons() {}
    void updateAllPlots() {}
};

int64_t steppingClock()
{
    static std::atomic<int64_t> s_iNow{0};
    return s_iNow.fetch_add(1000000000) + 1000000000;
}

class VidplayRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixGuiMain::setMainWindowFactory([this](TovixGuiMain*) {
            window = new ResponderWindow;
            return window;
        });
        gui = std::make_unique<TovixGuiMain>(nullptr, true);
        gui->setSystemRequestHandler([](const QString&) {});
        TovixAlgCoreSetGuiRequestReceiver(queueSystemRequest);
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        psVid = TovixAlgCoreAmbsimVidplayInit(psRoot, psProfiler, nullptr, nullptr, "Vidplay", "Video player",
                                              "Ambsim", 64, 44100.0f, "a.ogv", 0, 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreAmbsimVidplayFree(psVid), 0);
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        TovixAlgCoreAmbsimVidplaySetClock(nullptr);
        gui.reset();
        freeIniFileList();
        TovixGuiMain::setMainWindowFactory(nullptr);
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
    }
    // Runs pfWork on a worker thread while the GUI thread drains the queue.
    template <class Work>
    void onWorkerWhileGuiTicks(Work work)
    {
        std::atomic<bool> bDone{false};
        std::thread worker([&] {
            work();
            bDone.store(true);
        });
        while (!bDone.load())
            gui->tick();
        worker.join();
        gui->tick();
    }

    std::unique_ptr<TovixGuiMain> gui;
    ResponderWindow* window = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tTovixAlgCoreAmbsimVidplay* psVid = nullptr;
};

}  // namespace

TEST_F(VidplayRequests, SwitchAndStartPauseAnsweredOnTheGuiThread)
{
    ASSERT_NE(psVid, nullptr);
    gui->requestState(3, true, nullptr);
    ASSERT_EQ(gui->state(), 4);
    ASSERT_NE(window, nullptr);
    window->psVid = psVid;
    MessageCapture messages;
    onWorkerWhileGuiTicks([&] { TovixAlgCoreAmbsimVidplaySwitchVideo(psVid, "b.ogv"); });
    // Asked to stop (5), answered 1; then asked to open (0), answered 1.
    EXPECT_EQ(window->asked, (QList<int>{TOVIX_VIDPLAY_STOP, TOVIX_VIDPLAY_OPEN_FILE}));
    EXPECT_EQ(TovixAlgCoreFlagLoad(&psVid->iVideoPlayerState), int(TOVIX_VIDPLAY_READY));
    EXPECT_STREQ(psVid->pcFileName, "b.ogv");
    EXPECT_TRUE(window->routed.contains("Algcore.Ambsim.Vidplay"));
    EXPECT_EQ(messages.count("did not confirm the stop"), 0) << messages.dump();
    // Two start/pause posts: playing, then paused.
    onWorkerWhileGuiTicks([&] { TovixAlgCoreAmbsimVidplayStartPause(psVid); });
    EXPECT_EQ(TovixAlgCoreFlagLoad(&psVid->iVideoPlayerState), int(TOVIX_VIDPLAY_RUNNING));
    onWorkerWhileGuiTicks([&] { TovixAlgCoreAmbsimVidplayStartPause(psVid); });
    EXPECT_EQ(TovixAlgCoreFlagLoad(&psVid->iVideoPlayerState), int(TOVIX_VIDPLAY_WAITING));
}

TEST_F(VidplayRequests, WithoutAWindowTheSwitchWarnsAfterItsBoundedWait)
{
    ASSERT_NE(psVid, nullptr);
    TovixAlgCoreAmbsimVidplaySetClock(&steppingClock);
    MessageCapture messages;
    // Nobody answers: no window reads the queue.
    TovixAlgCoreAmbsimVidplaySwitchVideo(psVid, "c.ogv");
    EXPECT_EQ(messages.count("did not confirm the stop", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
    EXPECT_EQ(TovixAlgCoreFlagLoad(&psVid->iVideoPlayerState), int(TOVIX_VIDPLAY_OPEN_FILE));
    EXPECT_STREQ(psVid->pcFileName, "c.ogv");
}

}  // namespace app_main_vidplay_request_test

#include "vidplay_request_test.moc"
