// Video control: length and position of the scene in milliseconds from the
// ambiance signals' loudspeaker player (0 without one), the requests in the
// shared word answered by a responder that acts as the video window does
// (on its own thread, fed by the posted requests), and the switch's bounded
// wait when nobody answers (a stepping clock, no wall clock).
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ambsim_fixture.h"
#include "core/ambsim/ambsig.h"
#include "core/ambsim/vidplay.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace core_ambsim_vidplay_test {

namespace
{

typedef tTovixAlgCoreAmbsimVidplay tVidplay;

const int kF = 64;
const float kFs = 44100.0f;
const int kN = 256;
const int kFileFrames = 400;

// Stands in for the video window: every "Tovix.Exo.Videoplayer" posted is
// handled on the responder's thread, which reads the word once and answers
// as the window does (open, start/pause, stop, hide/show), then posts the
// page's refresh.  The posted requests are recorded in order.
class Responder
{
public:
    explicit Responder(tVidplay* ps) : m_ps(ps)
    {
        s_pInstance = this;
        TovixAlgCoreSetGuiRequestReceiver(&receive);
        m_thread = std::thread([this] { run(); });
    }
    ~Responder()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bQuit = true;
        }
        m_cv.notify_all();
        m_thread.join();
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        s_pInstance = nullptr;
    }
    // Waits until every request posted so far has been handled.
    void drain()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_queue.empty() && !m_bBusy; });
    }
    std::vector<std::string> posted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posted;
    }
    std::vector<int> answers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }

private:
    static void receive(const char* pcText)
    {
        Responder* p = s_pInstance;
        std::lock_guard<std::mutex> lock(p->m_mutex);
        p->m_posted.push_back(pcText);
        if (std::strcmp(pcText, TOVIX_VIDPLAY_REQUEST_WINDOW) == 0)
        {
            p->m_queue.push_back(pcText);
            p->m_cv.notify_all();
        }
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            m_cv.wait(lock, [this] { return m_bQuit || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            m_queue.pop_front();
            m_bBusy = true;
            lock.unlock();
            const int iAnswer = act(TovixAlgCoreFlagLoad(&m_ps->iVideoPlayerState));
            if (iAnswer >= 0)
            {
                TovixAlgCoreFlagStore(&m_ps->iVideoPlayerState, iAnswer);
                TovixAlgCoreNotifyGui(TOVIX_VIDPLAY_REQUEST_PAGE);
            }
            lock.lock();
            if (iAnswer >= 0)
                m_answers.push_back(iAnswer);
            m_bBusy = false;
            m_cv.notify_all();
        }
    }
    // The window's table: the word it writes back, or -1 for none.
    int act(int iWord)
    {
        switch (iWord)
        {
        case TOVIX_VIDPLAY_OPEN_FILE:
            m_bPlaying = false;
            return m_ps->pcFileName[0] != '\0' ? TOVIX_VIDPLAY_READY : TOVIX_VIDPLAY_ERROR;
        case TOVIX_VIDPLAY_START:
            m_bPlaying = !m_bPlaying;
            return m_bPlaying ? TOVIX_VIDPLAY_RUNNING : TOVIX_VIDPLAY_WAITING;
        case TOVIX_VIDPLAY_STOP:
            m_bPlaying = false;
            return TOVIX_VIDPLAY_READY;
        case TOVIX_VIDPLAY_HIDE:
            m_bVisible = !m_bVisible;
            return m_bVisible ? TOVIX_VIDPLAY_RUNNING : -1;
        default:
            return -1;
        }
    }

    static Responder* s_pInstance;
    tVidplay* m_ps;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::string> m_queue;
    std::vector<std::string> m_posted;
    std::vector<int> m_answers;
    bool m_bQuit = false;
    bool m_bBusy = false;
    bool m_bPlaying = false;  // window thread only
    bool m_bVisible = true;   // window thread only
};
Responder* Responder::s_pInstance = nullptr;

// A clock that moves 100 ms on every reading.
std::atomic<int64_t> g_iClockNs{1};
int64_t steppingClock()
{
    return g_iClockNs.fetch_add(100000000);
}

class VidplayTest : public AmbsimTest
{
protected:
    void SetUp() override
    {
        AmbsimTest::SetUp();
        ASSERT_EQ(runReference("ambsig_ref.py", "write " + m_dir.path().toStdString() + " " +
                                                    std::to_string(kFileFrames * kF)),
                  "ok\n");
    }
    tTovixAlgCoreAmbsimAmbsig* makeAmbsig(const std::string& extra = "")
    {
        const std::string ini = "AmbsimAmbsigWavreaderLspFileName0 = " + m_folder + "lsp0.wav\n" +
                                "AmbsimAmbsigWavreaderLspFileName1 = " + m_folder + "lsp1.wav\n" +
                                "AmbsimAmbsigWavreaderRefFileName0 = " + m_folder + "ref0.wav\n" + extra;
        return TovixAlgCoreAmbsimAmbsigInit(psRoot, psRootProfiler, loadAmbsimIni(ini), "Ambsig",
                                            "Ambiance signals", "Ambsim", kF, kFs, kN, 2, 1);
    }
    tVidplay* make(tTovixAlgCoreAmbsimAmbsig* psAmbsig, const char* pcFile = "scene.ogv")
    {
        return TovixAlgCoreAmbsimVidplayInit(psRoot, psRootProfiler, psList, psAmbsig, "Vidplay", "Video player",
                                             "Ambsim", kF, kFs, pcFile, 3, 9);
    }
};

// int(samples / fs * 1000), computed in integers (no sample count here is
// a whole number of milliseconds, so the float path cannot round across).
int millisecondsOf(long lSamples)
{
    return static_cast<int>(lSamples * 1000 / 44100);
}

}  // namespace

TEST_F(VidplayTest, LengthAndPositionOfTheSceneInMilliseconds)
{
    tTovixAlgCoreAmbsimAmbsig* psAmbsig = makeAmbsig();
    ASSERT_NE(psAmbsig, nullptr);
    tVidplay* ps = make(psAmbsig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_STREQ(ps->pcFileName, "scene.ogv");
    EXPECT_EQ(ps->iPosAinSeconds, 3);
    EXPECT_EQ(ps->iPosBinSeconds, 9);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iVideoPlayerState), int(TOVIX_VIDPLAY_OPEN_FILE));
    EXPECT_EQ(ps->iLengthMs, millisecondsOf(kFileFrames * kF));  // 580
    TestRows<tTovixAlgCoreComplex> lsp(2, kN / 2 + 1), ref(1, kN / 2 + 1);
    TovixAlgCoreAmbsimAmbsigStartPlayback(psAmbsig);
    for (int t = 1; t <= 150; ++t)
    {
        TovixAlgCoreAmbsimAmbsigProcess(psAmbsig, lsp.ptr(), ref.ptr());
        TovixAlgCoreAmbsimVidplayUpdatePosition(ps);
        ASSERT_EQ(ps->iPositionMs, millisecondsOf(long(psAmbsig->psWavreaderLsp->psWaveAbstraction[0].iPlayPos)))
            << t;
    }
    EXPECT_GT(ps->iPositionMs, 200);
    EXPECT_EQ(TovixAlgCoreAmbsimVidplayFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(psAmbsig), 0);
}

// Without the ambiance signals, or without their loudspeaker player, the
// length and the position are 0.
TEST_F(VidplayTest, NoLoudspeakerPlayerGivesZeroLengthAndPosition)
{
    tTovixAlgCoreAmbsimAmbsig* psAmbsig = makeAmbsig("AmbsimAmbsigbWavreaderLoudspeakerEnabled = false\n");
    ASSERT_NE(psAmbsig, nullptr);
    ASSERT_EQ(psAmbsig->psWavreaderLsp, nullptr);
    for (tTovixAlgCoreAmbsimAmbsig* p : {psAmbsig, static_cast<tTovixAlgCoreAmbsimAmbsig*>(nullptr)})
    {
        tVidplay* ps = make(p);
        ASSERT_NE(ps, nullptr);
        ps->iPositionMs = 77;
        TovixAlgCoreAmbsimVidplayUpdatePosition(ps);
        EXPECT_EQ(ps->iLengthMs, 0);
        EXPECT_EQ(ps->iPositionMs, 0);
        EXPECT_EQ(TovixAlgCoreAmbsimVidplayReset(ps), 0);
        EXPECT_EQ(ps->iLengthMs, 0);
        EXPECT_EQ(TovixAlgCoreAmbsimVidplayFree(ps), 0);
    }
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(psAmbsig), 0);
}

TEST_F(VidplayTest, KeyReadUnderThePrefix)
{
    loadAmbsimIni("AmbsimVidplaybActive = false\n");
    tVidplay* ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(TovixAlgCoreAmbsimVidplayFree(ps), 0);
}

// A typical run against the responder: reset opens (1), two start/pause
// requests give 4 and then 7, hide/show gives nothing, then 4 when shown
// again; a scenario switch while playing goes 5 -> 1 (the window) -> 0 and
// the new file is opened (1).  Every request is logged and posted.
TEST_F(VidplayTest, WordSequenceAnsweredByTheWindow)
{
    tVidplay* ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    MessageCapture messages;
    {
        Responder window(ps);
        EXPECT_TRUE(window.posted().empty());  // init posts nothing
        EXPECT_EQ(TovixAlgCoreAmbsimVidplayReset(ps), 0);
        window.drain();
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iVideoPlayerState), int(TOVIX_VIDPLAY_READY));
        TovixAlgCoreAmbsimVidplayStartPause(ps);
        window.drain();
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iVideoPlayerState), int(TOVIX_VIDPLAY_RUNNING));
        TovixAlgCoreAmbsimVidplayStartPause(ps);
        window.drain();
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iVideoPlayerState), int(TOVIX_VIDPLAY_WAITING));
        TovixAlgCoreAmbsimVidplayStartPause(ps);
        window.drain();
        TovixAlgCoreAmbsimVidplayToggleHide(ps);
        window.drain();
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iVideoPlayerState), int(TOVIX_VIDPLAY_HIDE));
        TovixAlgCoreAmbsimVidplayToggleHide(ps);
        window.drain();
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iVideoPlayerState), int(TOVIX_VIDPLAY_RUNNING));
        TovixAlgCoreAmbsimVidplaySwitchVideo(ps, "next.ogv");
        window.drain();
        EXPECT_STREQ(ps->pcFileName, "next.ogv");
        EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iVideoPlayerState), int(TOVIX_VIDPLAY_READY));
        const std::vector<int> expected = {1, 4, 7, 4, 4, 1, 1};
        EXPECT_EQ(window.answers(), expected);
        int iWindow = 0, iPage = 0;
        for (const std::string& s : window.posted())
        {
            iWindow += s == TOVIX_VIDPLAY_REQUEST_WINDOW ? 1 : 0;
            iPage += s == TOVIX_VIDPLAY_REQUEST_PAGE ? 1 : 0;
        }
        EXPECT_EQ(iWindow, 8);
        EXPECT_EQ(iPage, 7);
    }
    EXPECT_EQ(messages.count("Ambsim: Open new video.", TOVIX_MESSAGE_DEBUG), 2);
    EXPECT_EQ(messages.count("Ambsim: Start/Pause video playback.", TOVIX_MESSAGE_DEBUG), 3);
    EXPECT_EQ(messages.count("Ambsim: Hide/Show video playback.", TOVIX_MESSAGE_DEBUG), 2);
    EXPECT_EQ(messages.count("Ambsim: Stop video playback.", TOVIX_MESSAGE_DEBUG), 1);
    EXPECT_EQ(messages.count("did not confirm", -1), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimVidplayFree(ps), 0);
}

// An empty file name: the window answers 8 ("Error").
TEST_F(VidplayTest, EmptyFileNameIsAnsweredWithError)
{
    tVidplay* ps = make(nullptr, nullptr);
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->pcFileName, "");
    {
        Responder window(ps);
        EXPECT_EQ(TovixAlgCoreAmbsimVidplayReset(ps), 0);
        window.drain();
    }
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iVideoPlayerState), int(TOVIX_VIDPLAY_ERROR));
    EXPECT_EQ(TovixAlgCoreAmbsimVidplayFree(ps), 0);
}

// Nobody answers the stop: after the bounded wait (20 readings of a clock
// that moves 100 ms each) a warning, and the new file is requested anyway.
TEST_F(VidplayTest, SwitchWithoutAWindowEndsAfterTheBoundedWait)
{
    tVidplay* ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreAmbsimVidplaySetClock(&steppingClock);
    const int64_t iBefore = g_iClockNs.load();
    MessageCapture messages;
    TovixAlgCoreAmbsimVidplaySwitchVideo(ps, "next.ogv");
    TovixAlgCoreAmbsimVidplaySetClock(nullptr);
    EXPECT_EQ((g_iClockNs.load() - iBefore) / 100000000, TOVIX_VIDPLAY_SWITCH_WAIT_MS / 100 + 1);
    EXPECT_EQ(messages.count("Ambsim: The video player did not confirm the stop; the new video is opened anyway.",
                             TOVIX_MESSAGE_WARNING),
              1);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iVideoPlayerState), int(TOVIX_VIDPLAY_OPEN_FILE));
    EXPECT_STREQ(ps->pcFileName, "next.ogv");
    EXPECT_EQ(TovixAlgCoreAmbsimVidplayFree(ps), 0);
}

}  // namespace core_ambsim_vidplay_test
