// The video player window with a real Theora file, made here by GStreamer's
// command-line tool: the ambience words while the player really loads,
// plays and pauses, the tab's read-out from the player's own duration and
// position, and a segment longer than the video.

#include "exo/exo_settings.h"
#include "exo/exo_video_player.h"

#include "core/ambsim/vidplay.h"
#include "core/runtime/shared_field.h"

#include "exo_video_rig_fixture.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace exo_video_media_test
{

const int kWaitMs = 30000;

// A Theora video in an Ogg file: iSeconds frames of 160 x 120 at one frame
// a second.  Empty when the tool is missing (the caller skips) or failed.
QString makeTheoraFile(const QTemporaryDir& dir, int iSeconds, QString* pWhy)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (tool.isEmpty())
    {
        *pWhy = QStringLiteral("gst-launch-1.0 is not installed (Debian gstreamer1.0-tools)");
        return QString();
    }
    const QString path = dir.filePath(QStringLiteral("scene_%1s.ogg").arg(iSeconds));
    QProcess gst;
    gst.setProcessChannelMode(QProcess::MergedChannels);
    gst.start(tool, {QStringLiteral("-q"), QStringLiteral("videotestsrc"),
                     QStringLiteral("num-buffers=%1").arg(iSeconds), QStringLiteral("!"),
                     QStringLiteral("video/x-raw,width=160,height=120,framerate=1/1"), QStringLiteral("!"),
                     QStringLiteral("theoraenc"), QStringLiteral("!"), QStringLiteral("oggmux"), QStringLiteral("!"),
                     QStringLiteral("filesink"), QStringLiteral("location=") + path});
    if (!gst.waitForFinished(kWaitMs) || gst.exitStatus() != QProcess::NormalExit || gst.exitCode() != 0)
    {
        *pWhy = QStringLiteral("gst-launch-1.0 failed: ") + QString::fromUtf8(gst.readAll());
        return QString();
    }
    return path;
}

QMediaPlayer* playerOf(VideoPlayerRig& rig)
{
    return exoVideoPlayerOf(&rig.settings);
}

// Each test's video, made in a folder of its own; the test is skipped when
// the tool is missing.
class ExoVideoMedia : public ::testing::Test
{
protected:
    // The file, or "" after a skip or a failure (the test then returns).
    void video(int iSeconds, QString* pPath)
    {
        QString why;
        *pPath = makeTheoraFile(m_dir, iSeconds, &why);
        if (pPath->isEmpty() && why.startsWith(QStringLiteral("gst-launch-1.0 is not")))
            GTEST_SKIP() << why.toStdString();
        EXPECT_FALSE(pPath->isEmpty()) << why.toStdString();
    }

    QTemporaryDir m_dir;
};

// The ambience requests 5, 0, 2, 2, 6, 6, 5 on a real file: stopped, loaded,
// playing, paused, picture hidden and shown again, stopped.
TEST_F(ExoVideoMedia, TheoraFileFollowsTheAmbienceWords)
{
    QString path;
    video(125, &path);
    if (path.isEmpty())
        return;

    VideoPlayerRig rig(true);
    rig.pVid->iPosAinSeconds = 2;  // the ambient loop: 2 s .. 12 s of the video
    rig.pVid->iPosBinSeconds = 12;
    QMediaPlayer* pPlayer = playerOf(rig);
    MessageCapture messages;

    rig.request(TOVIX_VIDPLAY_STOP);
    EXPECT_EQ(rig.word(), TOVIX_VIDPLAY_READY);
    rig.request(TOVIX_VIDPLAY_OPEN_FILE, path.toUtf8().constData());
    EXPECT_EQ(rig.word(), TOVIX_VIDPLAY_READY);
    EXPECT_EQ(rig.pWindow->currentFile(), path);
    // The player's own duration reaches the record and the tab: 125 frames
    // at one a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.settings.iDurationMs > 0; }, kWaitMs)) << messages.dump();
    EXPECT_NEAR(double(rig.settings.iDurationMs), 125000.0, 1000.0);
    EXPECT_FLOAT_EQ(rig.settings.fSegmentStart, 2.0f);
    EXPECT_FLOAT_EQ(rig.settings.fSegmentLength, 10.0f);

    rig.request(TOVIX_VIDPLAY_START);
    EXPECT_EQ(rig.word(), TOVIX_VIDPLAY_RUNNING);
    EXPECT_EQ(rig.pWindow->stack()->currentIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPlayer->state() == QMediaPlayer::PlayingState; }, kWaitMs));
    // Decoding runs: the player's media status reaches the buffered state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pPlayer->mediaStatus() == QMediaPlayer::BufferedMedia; }, kWaitMs))
        << int(pPlayer->mediaStatus());

    rig.request(TOVIX_VIDPLAY_START);
    EXPECT_EQ(rig.word(), TOVIX_VIDPLAY_WAITING);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pPlayer->state() == QMediaPlayer::PausedState; }, kWaitMs));

    // Hide on a shown picture writes no word; showing it again writes 4.
    rig.request(TOVIX_VIDPLAY_HIDE);
    EXPECT_TRUE(rig.pWindow->isPictureHidden());
    EXPECT_EQ(rig.word(), TOVIX_VIDPLAY_HIDE);
    rig.request(TOVIX_VIDPLAY_HIDE);
    EXPECT_FALSE(rig.pWindow->isPictureHidden());
    EXPECT_EQ(rig.word(), TOVIX_VIDPLAY_RUNNING);

    // The slider's position through the real player: the label reads the
    // player's position against its duration.
    rig.pTab->setPosition(61000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.pTab->timeLabel()->text() == QStringLiteral("01:01 / 02:05"); },
                                kWaitMs))
        << rig.pTab->timeLabel()->text().toStdString();

    rig.request(TOVIX_VIDPLAY_STOP);
    EXPECT_EQ(rig.word(), TOVIX_VIDPLAY_READY);
    EXPECT_EQ(rig.pWindow->stack()->currentIndex(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pPlayer->state() == QMediaPlayer::StoppedState; }, kWaitMs));
    EXPECT_EQ(rig.settings.iCommand, -1);
    EXPECT_EQ(messages.count("Video Player: ", 3), 0) << messages.dump();
    EXPECT_EQ(messages.count("Seeking out of range"), 0) << messages.dump();
}

// A 30 s ambient loop on a 20 s video: the start's seek reports it at level 3
// and stops the player.
TEST_F(ExoVideoMedia, SegmentLongerThanTheVideoIsReported)
{
    QString path;
    video(20, &path);
    if (path.isEmpty())
        return;

    VideoPlayerRig rig(true);
    rig.pVid->iPosAinSeconds = 0;
    rig.pVid->iPosBinSeconds = 30;
    QMediaPlayer* pPlayer = playerOf(rig);
    MessageCapture messages;
    rig.request(TOVIX_VIDPLAY_OPEN_FILE, path.toUtf8().constData());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.settings.iDurationMs > 0; }, kWaitMs)) << messages.dump();
    EXPECT_NEAR(double(rig.settings.iDurationMs), 20000.0, 1000.0);

    rig.request(TOVIX_VIDPLAY_START);
    EXPECT_EQ(rig.word(), TOVIX_VIDPLAY_RUNNING);
    // The seek follows the start by a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.count("Video player: Seeking out of range.", 3) == 1; },
                                kWaitMs))
        << messages.dump();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pPlayer->state() == QMediaPlayer::StoppedState; }, kWaitMs));
    EXPECT_EQ(rig.pTab->timeLabel()->text().right(5), QStringLiteral("00:20"));
}

}  // namespace exo_video_media_test
