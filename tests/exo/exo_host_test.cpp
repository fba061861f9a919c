// The extra window's host: where the window opens, what the geometry file
// holds after a close, fullscreen, and the window's lifetime.

#include "exo/exo_host.h"
#include "exo/exo_levelmeter.h"
#include "exo/exo_settings.h"
#include "exo/exo_window.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>

namespace
{

// Stands in for the real desktop, so that opening positions do not depend on the machine. The host
// gets only a pointer to it; each test declares the screens before the host, and they are
// destroyed after it.
class FakeScreens : public TovixExoScreenProvider
{
public:
    FakeScreens(QVector<QRect> rects, int iPrimary) : m_rects(std::move(rects)), m_iPrimary(iPrimary) {}
    QVector<QRect> screenRects() const override { return m_rects; }
    int primaryScreen() const override { return m_iPrimary; }

private:
    QVector<QRect> m_rects;
    int m_iPrimary;
};

const QRect kFullHd(0, 0, 1920, 1080);
// Joined to the right edge of the first screen: together they span x from 0 to 3199, but the
// second one is only 1024 high.
const QRect kSecond(1920, 0, 1280, 1024);

std::string bytesOf(const QRect& r)
{
    unsigned char ac[16];
    exoGeometryToBytes(r, ac);
    // The length is given because the bytes contain zeros. The number 200 alone has three of them,
    // and a plain C string would end there.
    return std::string(reinterpret_cast<const char*>(ac), 16);
}

// Four numbers as a file may hold them, also those no rectangle holds.
std::string bytesOf(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The casts keep the bit pattern, so -3 is stored as FD FF FF FF, just as a signed number lies
    // in the file.
    return littleEndian32(static_cast<uint32_t>(x)) + littleEndian32(static_cast<uint32_t>(y)) +
           littleEndian32(static_cast<uint32_t>(w)) + littleEndian32(static_cast<uint32_t>(h));
}

struct GeometryCase
{
    const char* pcName;
    QVector<QRect> screens;
    int iPrimary;
    bool bFile;          // a file is there
    std::string bytes;   // its content
    QRect expected;
};

// Every test works in its own folder. config is built from dir's path and must stay declared after
// it. levelMeter is handed to the hosts as a pointer and outlives them, as they are locals of the
// test bodies.
class ExoHostTest : public ::testing::Test
{
protected:
    TovixExoLevelMeterSettings levelMeter;
    QTemporaryDir dir;
    ScopedConfigPath config{(dir.path() + "/").toStdString()};

    std::string geometryPath() const { return (dir.path() + "/window_settings_exo.cfg").toStdString(); }
    bool haveFile() const { return QFile::exists(QString::fromStdString(geometryPath())); }
    QRect fileRect() const
    {
        const std::string bytes = readFileBytes(geometryPath());
        EXPECT_EQ(bytes.size(), 16u);
        // EXPECT_EQ does not stop the test, so this return keeps the conversion from reading past
        // the end of a short file.
        if (bytes.size() != 16)
            return QRect();
        const TovixExoGeometryRecord r = exoGeometryFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()));
        return QRect(r.x, r.y, r.iWidth, r.iHeight);
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(ExoHostTest, OpeningGeometry)
{
    // A stored rectangle counts only if the file has exactly 16 bytes and the window lies within
    // the desktop: 1500 + 800 = 2300 exceeds 1920, and 500 + 600 = 1100 exceeds 1080. Otherwise
    // the window opens with 800 x 600, 100 pixels in from the corner of a screen other than the
    // primary one if there is one. With screen 0 primary that gives x = 1920 + 100 = 2020.
    const GeometryCase cases[] = {
        {"no file, one screen", {kFullHd}, 0, false, "", QRect(100, 100, 800, 600)},
        {"stored fits", {kFullHd}, 0, true, bytesOf(QRect(200, 150, 640, 480)), QRect(200, 150, 640, 480)},
        {"right edge beyond the desktop", {kFullHd}, 0, true, bytesOf(QRect(1500, 100, 800, 600)),
         QRect(100, 100, 800, 600)},
        {"left of the desktop", {kFullHd}, 0, true, bytesOf(QRect(-5, 100, 800, 600)), QRect(100, 100, 800, 600)},
        {"below the desktop", {kFullHd}, 0, true, bytesOf(QRect(0, 500, 800, 600)), QRect(100, 100, 800, 600)},
        {"no size", {kFullHd}, 0, true, bytesOf(QRect(10, 10, 0, 600)), QRect(100, 100, 800, 600)},
        {"huge numbers", {kFullHd}, 0, true, bytesOf(2147483000, 0, 2147483000, 10), QRect(100, 100, 800, 600)},
        {"negative size", {kFullHd}, 0, true, bytesOf(500, 500, -2147483647, -3), QRect(100, 100, 800, 600)},
        {"15 bytes", {kFullHd}, 0, true, bytesOf(QRect(200, 150, 640, 480)).substr(0, 15), QRect(100, 100, 800, 600)},
        {"17 bytes", {kFullHd}, 0, true, bytesOf(QRect(200, 150, 640, 480)) + "x", QRect(100, 100, 800, 600)},
        {"two screens, primary 0", {kFullHd, kSecond}, 0, false, "", QRect(2020, 100, 800, 600)},
        {"two screens, primary 1", {kFullHd, kSecond}, 1, false, "", QRect(100, 100, 800, 600)},
        {"on the second screen", {kFullHd, kSecond}, 0, true, bytesOf(QRect(2500, 300, 600, 400)),
         QRect(2500, 300, 600, 400)},
    };
    for (const GeometryCase& c : cases)
    {
        // The host of the previous pass is destroyed while its window is open and stores its
        // geometry then, so cases without a file need it removed first.
        QFile::remove(QString::fromStdString(geometryPath()));
        if (c.bFile)
            writeFileBytes(geometryPath(), c.bytes);
        FakeScreens screens(c.screens, c.iPrimary);
        TovixExo host(nullptr, 4, false, nullptr, &levelMeter, QString(), &screens);
        host.toggleVisible();
        EXPECT_EQ(QRect(host.window()->pos(), host.window()->size()), c.expected) << c.pcName;
        EXPECT_FALSE(host.isFullscreen()) << c.pcName;
    }
}

TEST_F(ExoHostTest, ClosingStoresTheWindowedRectangle)
{
    writeFileBytes(geometryPath(), bytesOf(QRect(200, 150, 640, 480)));
    FakeScreens screens({kFullHd}, 0);
    TovixExo host(nullptr, 4, false, nullptr, &levelMeter, QString(), &screens);
    // Both spies are connected before the first toggle, so no signal can be missed.
    QSignalSpy deleted(&host, &TovixExo::deleteExo);
    QSignalSpy toggled(&host, &TovixExo::fullScreenToggled);
    host.toggleVisible();
    host.toggleFullscreen();
    EXPECT_TRUE(host.isFullscreen());
    EXPECT_TRUE(host.window()->isFullScreen());
    EXPECT_TRUE(host.window()->isFullscreen());
    // While the window fills the screen, the host remembers the rectangle it had before. Closing
    // must store this one and not 1920 x 1080, or the next start would open a screen-sized window.
    EXPECT_EQ(host.windowedGeometry(), QRect(200, 150, 640, 480));
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());

    QPointer<TovixExoWindow> window = host.window();
    window->close();
    // deleteExo is sent and the file written during close() itself. Only the window object waits
    // for the deferred deletes flushed below.
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(fileRect(), QRect(200, 150, 640, 480));
    // The closed window does not stay behind.
    flushDeletes();
    EXPECT_TRUE(window.isNull());

    // An independent reader of the file.
    const std::string out = runPythonScript("import struct,sys\n"
                                            "d=open(sys.argv[1],'rb').read()\n"
                                            "print(len(d), *struct.unpack('<4i', d))\n",
                                            (dir.path() + "/read_geometry.py").toStdString(), geometryPath());
    // fileRect() decodes with the program's own function and could share a mistake with the
    // writer. Python's <4i reads four little-endian 32-bit integers without it.
    EXPECT_EQ(out, "16 200 150 640 480\n");
}

TEST_F(ExoHostTest, WindowedCloseAndReopenKeepThePlace)
{
    FakeScreens screens({kFullHd}, 0);
    {
        // With no file yet, the window opens at 100,100 with 800 x 600. Only the place is changed
        // before closing, so the stored size is the default one.
        TovixExo host(nullptr, 3, false, nullptr, nullptr, QString(), &screens);
        host.toggleVisible();
        host.window()->move(300, 200);
        host.window()->close();
    }
    flushDeletes();
    EXPECT_EQ(fileRect(), QRect(300, 200, 800, 600));
    TovixExo again(nullptr, 3, false, nullptr, nullptr, QString(), &screens);
    again.toggleVisible();
    EXPECT_EQ(again.window()->pos(), QPoint(300, 200));
    EXPECT_EQ(again.window()->size(), QSize(800, 600));
}

TEST_F(ExoHostTest, HidingWritesOnlyInWindowedMode)
{
    FakeScreens screens({kFullHd}, 0);
    {
        // Started fullscreen, taken down by the settings tab: nothing written.
        TovixExo host(nullptr, 4, true, nullptr, &levelMeter, QString(), &screens);
        host.toggleVisible();
        EXPECT_TRUE(host.window()->isFullScreen());
        // The second toggle hides the window. In fullscreen this must not create the file, as the
        // window was never placed by the user.
        host.toggleVisible();
        EXPECT_FALSE(host.window()->isVisible());
    }
    EXPECT_FALSE(haveFile());
    {
        TovixExo host(nullptr, 4, false, nullptr, &levelMeter, QString(), &screens);
        host.toggleVisible();
        // The block ends with the window still open, so it is the host's destructor that has to
        // store the moved rectangle.
        host.window()->move(40, 50);
    }
    EXPECT_EQ(fileRect(), QRect(40, 50, 800, 600));
}

TEST_F(ExoHostTest, DisplayFollowsTheWindowAndAsksForFullscreen)
{
    FakeScreens screens({kFullHd}, 0);
    TovixExo host(nullptr, 4, false, nullptr, &levelMeter, QString(), &screens);
    host.toggleVisible();
    auto* pMeter = qobject_cast<TovixExoLevelMeter*>(host.display());
    ASSERT_NE(pMeter, nullptr);
    EXPECT_EQ(pMeter->parentWidget(), host.window());
    host.window()->resize(1000, 700);
    EXPECT_EQ(pMeter->size(), QSize(1000, 700));
    // A double click in the display switches the mode, twice back.
    QTest::mouseDClick(pMeter, Qt::LeftButton);
    EXPECT_TRUE(host.isFullscreen());
    QTest::mouseDClick(pMeter, Qt::LeftButton);
    EXPECT_FALSE(host.isFullscreen());
    // Leaving fullscreen brings back the size set before it, 1000 x 700, and not the 800 x 600 of
    // the start.
    EXPECT_EQ(host.window()->size(), QSize(1000, 700));
    host.window()->move(20, 30);
    QPointer<TovixExoLevelMeter> meter(pMeter);
    host.window()->close();
    // No deferred deletes are flushed before this check: the display has to be gone when close()
    // returns, earlier than its window.
    EXPECT_TRUE(meter.isNull());
    EXPECT_EQ(fileRect(), QRect(20, 30, 1000, 700));
}

TEST_F(ExoHostTest, KindsAndTheirWindows)
{
    // Larger than the biggest minimum size below, 1280 x 960, so every window fits on it.
    FakeScreens screens({QRect(0, 0, 2560, 1440)}, 0);
    struct Case
    {
        int iKind;
        const char* pcTitle;
        QSize minimum;
    } const cases[] = {
        {0, "", QSize(1, 1)},          {1, "", QSize(1, 1)},
        {4, "Level meter", QSize(1, 1)}, {9, "ME sensor", QSize(1280, 960)},
        {14, "Tremor", QSize(1280, 960)}, {13, "GPS", QSize(1080, 720)},
        {15, "", QSize(1, 1)},         {-3, "", QSize(1, 1)},
    };
    for (const Case& c : cases)
    {
        // All kinds are built without settings, so the constructor has to accept a null record.
        // Even -3, which is no kind, gives a window with an empty title, and kind() returns the
        // number unchanged.
        TovixExo host(nullptr, c.iKind, false, nullptr, nullptr, QString(), &screens);
        EXPECT_EQ(host.kind(), c.iKind);
        EXPECT_EQ(host.window()->windowTitle().toStdString(), c.pcTitle) << c.iKind;
        EXPECT_EQ(host.window()->minimumSize(), c.minimum) << c.iKind;
        EXPECT_EQ(host.window()->styleSheet(), TovixExo::builtInStyleSheet());
    }
    // Kind 1 keeps its visibility whatever the toggle says.
    TovixExo one(nullptr, 1, false, nullptr, nullptr, QString(), &screens);
    // The state is read first and compared afterwards, so the test does not fix whether the window
    // is visible, only that the toggle leaves it alone.
    const bool bVisible = one.window()->isVisible();
    one.toggleVisible();
    EXPECT_EQ(one.window()->isVisible(), bVisible);
}

TEST_F(ExoHostTest, LayoutFileBecomesTheStyleSheet)
{
    const QString path = dir.path() + "/layout.qss";
    writeFileBytes(path.toStdString(), "QLabel { color: red; }");
    FakeScreens screens({kFullHd}, 0);
    TovixExo host(nullptr, 4, false, nullptr, nullptr, path, &screens);
    // The sheet is in place after construction, before the window is shown. A path that cannot be
    // read falls back to the built-in sheet instead of leaving the window without style.
    EXPECT_EQ(host.window()->styleSheet(), "QLabel { color: red; }");
    TovixExo missing(nullptr, 4, false, nullptr, nullptr, dir.path() + "/none.qss", &screens);
    EXPECT_EQ(missing.window()->styleSheet(), TovixExo::builtInStyleSheet());
}

TEST_F(ExoHostTest, FailedWriteNamesTheFile)
{
    FakeScreens screens({kFullHd}, 0);
    // Replaces the fixture's path with a folder that does not exist. It is declared outside the
    // block below, so it still applies when the host's destructor tries to write, and the captured
    // messages are checked only after that.
    ScopedConfigPath missing((dir.path() + "/no/such/folder/").toStdString());
    MessageCapture messages;
    {
        TovixExo host(nullptr, 4, false, nullptr, &levelMeter, QString(), &screens);
        host.toggleVisible();
    }
    EXPECT_TRUE(messages.contains("window_settings_exo.cfg")) << messages.dump();
}

}  // namespace
