// The video player window and its tab driven offscreen: the command protocol
// with a fake ambience video control, the command running once, the tab's
// controls and read-outs, and the seek that does not fit the video.

#include "exo/exo_gui.h"
#include "exo/exo_host.h"
#include "exo/exo_settings.h"
#include "exo/exo_video_player.h"
#include "exo/exo_window.h"

#include "core/ambsim/ambsim.h"
#include "core/ambsim/vidplay.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"

#include "ini/ini_registry.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"
#include "exo_video_rig_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <QVideoWidget>

#include <cstring>
#include <memory>


// The protocol's sequences: stop, open without a name, open a file, start,
// hide and show.  No video can be decoded here, so the player stays stopped
// and every start is a start from stopped.
TEST(ExoVideoPlayer, AmbienceCommandsGiveTheStateWords)
{
    VideoPlayerRig rig(true);
    EXPECT_EQ(rig.word(), TOVIX_VIDPLAY_ERROR);  // no file in exo.ini
    EXPECT_EQ(rig.pWindow->stack()->currentIndex(), 0);

    MessageCapture messages;
    struct Step
    {
        int iWord;
        const char* pcPath;
        int iExpectedWord;
        bool bVideoVisible;
        int iStackPage;
    };
    const Step steps[] = {
        {TOVIX_VIDPLAY_STOP, nullptr, TOVIX_VIDPLAY_READY, true, 0},
        {TOVIX_VIDPLAY_OPEN_FILE, "", TOVIX_VIDPLAY_ERROR, true, 0},
        {TOVIX_VIDPLAY_OPEN_FILE, "/nonexistent/scene.ogg", TOVIX_VIDPLAY_READY, true, 0},
        {TOVIX_VIDPLAY_START, nullptr, TOVIX_VIDPLAY_RUNNING, true, 1},
        {TOVIX_VIDPLAY_HIDE, nullptr, TOVIX_VIDPLAY_HIDE, false, 1},   // hidden: no word written
        {TOVIX_VIDPLAY_HIDE, nullptr, TOVIX_VIDPLAY_RUNNING, true, 1}, // shown again: 4
        {TOVIX_VIDPLAY_STOP, nullptr, TOVIX_VIDPLAY_READY, true, 0},
        {3, nullptr, 3, true, 0},                                     // unused word: nothing
    };
    for (const Step& s : steps)
    {
        rig.request(s.iWord, s.pcPath);
        EXPECT_EQ(rig.word(), s.iExpectedWord) << "request " << s.iWord;
        EXPECT_EQ(!rig.pWindow->isPictureHidden(), s.bVideoVisible) << "request " << s.iWord;
        EXPECT_EQ(rig.pWindow->stack()->currentIndex(), s.iStackPage) << "request " << s.iWord;
        EXPECT_EQ(rig.settings.iCommand, -1) << "request " << s.iWord;
    }
    EXPECT_EQ(rig.settings.Vidfile, QStringLiteral("/nonexistent/scene.ogg"));
    EXPECT_EQ(rig.pWindow->currentFile(), QStringLiteral("/nonexistent/scene.ogg"));
    EXPECT_EQ(rig.pWindow->playlist()->mediaCount(), 1);
    EXPECT_EQ(messages.count("Video player: No video file specified.", 2), 1) << messages.dump();

    // A player error (reported through the tab) is written out and takes
    // the failing entry off the playlist.
    MessageCapture errors;
    rig.pTab->slotError();
    EXPECT_EQ(errors.count("Video Player: ", 3), 1) << errors.dump();
    EXPECT_EQ(rig.pWindow->playlist()->mediaCount(), 0);
    EXPECT_EQ(rig.settings.iCommand, -1);
}

// A command runs once: a later settings change reaching the window (another
// tab's change) must not replay it.
TEST(ExoVideoPlayer, CommandRunsOnceAndIsCleared)
{
    VideoPlayerRig rig(true);
    rig.request(TOVIX_VIDPLAY_STOP);
    ASSERT_EQ(rig.word(), TOVIX_VIDPLAY_READY);
    // The core writes its next word; an unrelated settings change arrives.
    TovixAlgCoreFieldStore(&rig.pVid->iVideoPlayerState, int(TOVIX_VIDPLAY_START));
    rig.pWindow->updateParams();
    EXPECT_EQ(rig.word(), TOVIX_VIDPLAY_START);

    rig.request(TOVIX_VIDPLAY_HIDE);
    ASSERT_TRUE(rig.pWindow->isPictureHidden());
    rig.pWindow->updateParams();
    EXPECT_TRUE(rig.pWindow->isPictureHidden());
}

// Without the ambience simulation the tab alone drives the window and no
// state word is written.
TEST(ExoVideoPlayer, TabButtonsDriveTheWindowWithoutAmbience)
{
    VideoPlayerRig rig(false);
    TovixAlgCoreFieldStore(&rig.pVid->iVideoPlayerState, 99);
    MessageCapture messages;
    rig.pTab->playButton()->click();  // no file loaded
    EXPECT_EQ(messages.count("Video player: No video file specified.", 2), 1) << messages.dump();
    EXPECT_EQ(rig.pWindow->stack()->currentIndex(), 1);
    rig.pTab->stopButton()->click();
    EXPECT_EQ(rig.pWindow->stack()->currentIndex(), 0);
    rig.pWindow->setChosenFile(QStringLiteral("/nonexistent/chosen.ogg"));
    rig.pTab->openButton()->click();
    EXPECT_EQ(rig.pWindow->currentFile(), QStringLiteral("/nonexistent/chosen.ogg"));
    EXPECT_EQ(rig.settings.Vidfile, QStringLiteral("/nonexistent/chosen.ogg"));

    // Hide Video is enabled while playing and switches its text and the
    // picture each press.
    EXPECT_FALSE(rig.pTab->hideButton()->isEnabled());
    rig.pTab->mediaStateChanged(QMediaPlayer::PlayingState);
    EXPECT_TRUE(rig.pTab->hideButton()->isEnabled());
    const char* const apTexts[] = {"Show Video", "Hide Video", "Show Video"};
    for (const char* pcText : apTexts)
    {
        const bool bWasHidden = rig.pWindow->isPictureHidden();
        rig.pTab->hideButton()->click();
        EXPECT_EQ(rig.pTab->hideButton()->text(), QString::fromLatin1(pcText));
        EXPECT_NE(rig.pWindow->isPictureHidden(), bWasHidden);
    }
    EXPECT_EQ(rig.word(), 99);
    EXPECT_EQ(rig.settings.iCommand, -1);
    rig.pTab->mediaStateChanged(QMediaPlayer::PausedState);
    EXPECT_FALSE(rig.pTab->hideButton()->isEnabled());
    rig.pTab->mediaStateChanged(QMediaPlayer::StoppedState);
    EXPECT_FALSE(rig.pTab->hideButton()->isEnabled());
    EXPECT_EQ(rig.pTab->hideButton()->text(), QStringLiteral("Hide Video"));
}

// Duration, segment, slider and time label as the player reports them.
TEST(ExoVideoPlayer, TabFollowsDurationAndPosition)
{
    struct Case
    {
        bool bAmbience;
        int iStart, iStop;
        qlonglong iDurationMs, iPositionMs;
        float fLength, fStart;
        const char* pcLabel;
    };
    const Case cases[] = {
        {true, 10, 40, 125000, 61000, 30.0f, 10.0f, "01:01 / 02:05"},
        {true, 10, 0, 125500, 0, 125.5f, 0.0f, "00:00 / 02:05"},
        {true, 0, 0, 3599000, 3599000, 3599.0f, 0.0f, "59:59 / 59:59"},
        {true, 0, 0, 3600000, 3599000, 3600.0f, 0.0f, "00:59:59 / 01:00:00"},
        {false, 10, 40, 125000, 61000, 7.0f, 3.0f, "01:01 / 02:05"},  // record kept as it was
        {true, 0, 0, 0, 0, 0.0f, 0.0f, ""},
    };
    for (const Case& c : cases)
    {
        VideoPlayerRig rig(c.bAmbience);
        rig.settings.fSegmentLength = 7.0f;
        rig.settings.fSegmentStart = 3.0f;
        rig.pVid->iPosAinSeconds = c.iStart;
        rig.pVid->iPosBinSeconds = c.iStop;
        rig.pTab->durationChanged(c.iDurationMs);
        rig.pTab->positionChanged(c.iPositionMs);
        EXPECT_EQ(rig.settings.iDurationMs, c.iDurationMs);
        EXPECT_FLOAT_EQ(rig.settings.fSegmentLength, c.fLength) << c.iDurationMs;
        EXPECT_FLOAT_EQ(rig.settings.fSegmentStart, c.fStart) << c.iDurationMs;
        EXPECT_EQ(rig.pTab->slider()->maximum(), int(c.iDurationMs));
        EXPECT_EQ(rig.pTab->slider()->value(), int(c.iPositionMs));
        EXPECT_EQ(rig.pTab->timeLabel()->text(), QString::fromLatin1(c.pcLabel));
    }
}

// A segment longer than the video: the seek reports it and starts nothing.
TEST(ExoVideoPlayer, SeekOutOfRangeIsReported)
{
    VideoPlayerRig rig(true);
    rig.pVid->iPosAinSeconds = 0;
    rig.pVid->iPosBinSeconds = 30;
    rig.pTab->durationChanged(20000);
    MessageCapture messages;
    EXPECT_EQ(rig.pWindow->seek(), -1);
    EXPECT_EQ(messages.count("Video player: Seeking out of range.", 3), 1) << messages.dump();
    rig.pVid->iPosBinSeconds = 20;
    rig.pTab->durationChanged(20000);
    MessageCapture fits;
    EXPECT_EQ(rig.pWindow->seek(), 0);
    EXPECT_EQ(fits.count("Seeking out of range"), 0) << fits.dump();
}

// The tab's row fits its group at the usual sizes; review picture.
TEST(ExoVideoPlayer, TabLayout)
{
    VideoPlayerRig rig(true);
    rig.pTab->durationChanged(125000);
    rig.pTab->positionChanged(61000);
    for (const QSize& s : {QSize(800, 200), QSize(1200, 400)})
        EXPECT_EQ(layoutFaultsAt(rig.pTab.get(), s.width(), s.height()), QStringList()) << s.width();
    rig.pTab->resize(800, 200);
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/gui_pc_exo_videoplayer_overview.html")));
    EXPECT_TRUE(rig.pTab->grab().save(reviewPicture(QStringLiteral("exo_video_player_tab.png"))));
}

// The host builds the window for kind 2 through the display table, runs the
// record's command on a settings change once, and a double click asks for
// fullscreen.
TEST(ExoVideoPlayer, HostBuildsTheWindowAndRunsCommandsOnce)
{
    QTemporaryDir dir;
    ScopedConfigPath config{(dir.path() + "/").toStdString()};
    tTovixAlgCoreAmbsimVidplay vid{};
    tTovixAlgCoreAmbsim ambsim{};
    ambsim.psVidplay = &vid;
    std::unique_ptr<tTovixAlgCore> pCore(new tTovixAlgCore());
    pCore->psAmbsim = &ambsim;
    TovixExoVideoSettings settings;
    settings.Vidfile = QStringLiteral("/nonexistent/from_ini.ogg");
    {
        TovixExo host(nullptr, TOVIX_EXO_KIND_VIDEO, false, pCore.get(), &settings, QString());
        host.toggleVisible();
        auto* pPlayer = qobject_cast<TovixExoVideoPlayer*>(host.display());
        ASSERT_NE(pPlayer, nullptr);
        EXPECT_EQ(host.window()->windowTitle(), QStringLiteral("Video player"));
        EXPECT_EQ(pPlayer->currentFile(), settings.Vidfile);
        EXPECT_EQ(TovixAlgCoreFieldLoad(&vid.iVideoPlayerState), int(TOVIX_VIDPLAY_READY));
        EXPECT_EQ(pPlayer->size(), host.window()->size());

        settings.iCommand = TOVIX_EXO_VIDEO_HIDE;
        host.applySettings();
        EXPECT_TRUE(pPlayer->isPictureHidden());
        host.applySettings();  // another tab's change: nothing replayed
        EXPECT_TRUE(pPlayer->isPictureHidden());

        QTest::mouseDClick(pPlayer, Qt::LeftButton);
        EXPECT_TRUE(host.isFullscreen());
        QTest::mouseDClick(pPlayer, Qt::LeftButton);
        EXPECT_FALSE(host.isFullscreen());
        host.window()->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(settings.psVidplay, nullptr);  // no window, no link to the core
}

namespace
{
class VideoTestScreen : public TovixExoScreenProvider
{
public:
    QVector<QRect> screenRects() const override { return {QRect(0, 0, 1920, 1080)}; }
    int primaryScreen() const override { return 0; }
};
}  // namespace

// The whole way of a request of the ambience side: the settings tab hands
// "Videoplayer" to the video tab, the tab sets the command, the host runs it.
TEST(ExoVideoPlayer, AmbienceRequestThroughTheSettingsTab)
{
    QTemporaryDir dir;
    ScopedConfigPath config{(dir.path() + "/").toStdString()};
    writeFileBytes((dir.path() + "/exo.ini").toStdString(),
                   "VidPlayEnabled = true\r\nDefaultModule = VideoPlayer\r\nLaunchFullScreenActive = false\r\n");
    tTovixAlgCoreAmbsimVidplay vid{};
    tTovixAlgCoreAmbsim ambsim{};
    ambsim.psVidplay = &vid;
    std::unique_ptr<tTovixAlgCore> pCore(new tTovixAlgCore());
    pCore->psAmbsim = &ambsim;
    VideoTestScreen screen;
    {
        TovixExoGui gui(pCore.get(), nullptr);
        gui.setScreenProvider(&screen);
        ASSERT_NE(gui.preferencesTab(TOVIX_EXO_KIND_VIDEO), nullptr);
        gui.launchDefaultExo();
        ASSERT_TRUE(gui.isExoLaunched());
        auto* pPlayer = qobject_cast<TovixExoVideoPlayer*>(gui.host()->display());
        ASSERT_NE(pPlayer, nullptr);
        EXPECT_EQ(TovixAlgCoreFieldLoad(&vid.iVideoPlayerState), int(TOVIX_VIDPLAY_ERROR));
        std::strncpy(vid.pcFileName, "/nonexistent/scene.ogg", TOVIX_VIDPLAY_NAME_SIZE - 1);
        TovixAlgCoreFieldStore(&vid.iVideoPlayerState, int(TOVIX_VIDPLAY_OPEN_FILE));
        gui.handleUpdateRequest(QStringLiteral("Videoplayer"));
        EXPECT_EQ(TovixAlgCoreFieldLoad(&vid.iVideoPlayerState), int(TOVIX_VIDPLAY_READY));
        EXPECT_EQ(pPlayer->currentFile(), QStringLiteral("/nonexistent/scene.ogg"));
        TovixAlgCoreFieldStore(&vid.iVideoPlayerState, int(TOVIX_VIDPLAY_HIDE));
        gui.handleUpdateRequest(QStringLiteral("Videoplayer"));
        EXPECT_TRUE(pPlayer->isPictureHidden());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    freeIniFileList();
}
