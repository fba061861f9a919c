// The web page window on the web engine: the compiled-in start page, the
// request rule against a loopback HTTP server and outside addresses, the
// navigation panel and its preferences tab.

#include "exo/exo_displays.h"
#include "exo/exo_settings.h"
#include "exo/exo_webpage.h"
#include "exo/exo_window.h"

#include "app/tabs/http_server_fixture.h"
#include "layout_checks.h"
#include "test_support_gui.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace exo_web_exo_webpage_test {

namespace
{

// Limit in milliseconds for one wait on the engine; a wait that succeeds ends earlier.
const int kWaitMs = 60000;

// Shared settings, fullscreen flag and host window. Each test builds its page as a local object,
// so the page is destroyed before the members it points to.
class ExoWebpageTest : public ::testing::Test
{
protected:
    TovixExoWebpageSettings settings;
    bool bFullscreen = false;
    // Holds the address of bFullscreen, so the flag has to be declared before the window.
    TovixExoWindow window{&bFullscreen};
};

// True at once if the spy already holds a signal, false after the time limit. A spy used for
// several loads must therefore be cleared before each new one, or the old result would count for
// the next load.
bool waitForLoad(QSignalSpy& loaded)
{
    return QTest::qWaitFor([&] { return loaded.count() > 0; }, kWaitMs);
}

TEST_F(ExoWebpageTest, DefaultStartPageIsLocalAndLoads)
{
    // The settings' defaults: the compiled-in page, no outside host.
    ASSERT_EQ(settings.StartPage, QString::fromLatin1(kExoWebpageDefaultStartPage));
    ASSERT_TRUE(settings.AllowedHosts.isEmpty());
    TovixExoWebpage page(&settings, &window);
    // Set up right after the page is built and before any event loop runs, so the first load's
    // signal is not missed.
    QSignalSpy loaded(page.view(), SIGNAL(loadFinished(bool)));
    ASSERT_TRUE(waitForLoad(loaded));
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    EXPECT_EQ(page.view()->url().scheme(), "qrc");
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.view()->title() == "ToVIX"; }, kWaitMs));
    EXPECT_TRUE(page.interceptor()->refused().isEmpty());
    // Guards the loop below, which would prove nothing on an empty list.
    EXPECT_FALSE(page.interceptor()->passed().isEmpty());
    for (const QUrl& url : page.interceptor()->passed())
        EXPECT_EQ(url.scheme(), "qrc") << url.toString().toStdString();
}

// A local start page asks for a picture on the loopback server (listed) and
// for pictures, a script and a frame on outside hosts: only the loopback
// request leaves the view.  A navigation to an outside page is refused too.
TEST_F(ExoWebpageTest, OnlyListedHostsAreReached)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.isListening());
    LoopbackHttpServer::Reply picture;
    picture.body = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    picture.contentType = "image/gif";
    server.route(QStringLiteral("/ok.gif"), picture);
    LoopbackHttpServer::Reply page2;
    page2.body = "<html><head><title>second</title></head><body>second</body></html>";
    page2.contentType = "text/html";
    server.route(QStringLiteral("/second.html"), page2);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("start.html"));
    {
        // The inner block closes the file at its end, so the whole text is on disk before the page
        // opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One request of each sort: a script, pictures by name and by number, and a frame. Only
        // the picture put in for %1 is on the listed host.
        const QString html = QStringLiteral(
                                 "<html><head><title>start</title>"
                                 "<script src=\"https://outside.example/x.js\"></script></head><body>"
                                 "<img src=\"%1\"><img src=\"http://198.51.100.7/x.gif\">"
                                 "<img src=\"https://127.0.0.1.outside.example/y.gif\">"
                                 "<iframe src=\"http://203.0.113.9/frame.html\"></iframe></body></html>")
                                 .arg(server.url(QStringLiteral("/ok.gif")).toString());
        ASSERT_GT(file.write(html.toUtf8()), 0);
    }
    settings.StartPage = path;
    // Bare host, matching the loopback server. The start page itself is a local file and needs no
    // entry.
    settings.AllowedHosts = QStringLiteral("127.0.0.1");
    TovixExoWebpage page(&settings, &window);
    QSignalSpy loaded(page.view(), SIGNAL(loadFinished(bool)));
    ASSERT_TRUE(waitForLoad(loaded));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests(QStringLiteral("/ok.gif")) == 1; }, kWaitMs));
    // The third name begins with the listed text: 127.0.0.1.outside.example would pass a test on
    // the start of the name, yet it is a different host and must be refused.
    const QStringList expectedRefused = {"outside.example", "198.51.100.7", "127.0.0.1.outside.example",
                                         "203.0.113.9"};
    auto refusedHosts = [&] {
        QStringList hosts;
        for (const QUrl& url : page.interceptor()->refused())
            hosts.append(url.host());
        return hosts;
    };
    // The requests come in no fixed order and may follow loadFinished, so the list is read again
    // on each poll until all four hosts are in it. Extra refused hosts do no harm. On a timeout
    // the hosts seen so far are printed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList hosts = refusedHosts();
            for (const QString& h : expectedRefused)
                if (!hosts.contains(h))
                    return false;
            return true;
        },
        kWaitMs))
        << refusedHosts().join(' ').toStdString();

    // A navigation to an outside page never leaves; one to the listed host does.
    loaded.clear();
    page.view()->setUrl(QUrl(QStringLiteral("https://outside.example/page.html")));
    // Waits only for the end of the load and leaves the flag unchecked; the refusal is read from
    // the interceptor. The listed address further down must also report success.
    ASSERT_TRUE(waitForLoad(loaded));
    EXPECT_TRUE(page.interceptor()->refused().contains(QUrl(QStringLiteral("https://outside.example/page.html"))));
    loaded.clear();
    page.view()->setUrl(server.url(QStringLiteral("/second.html")));
    ASSERT_TRUE(waitForLoad(loaded));
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    EXPECT_EQ(server.requests(QStringLiteral("/second.html")), 1);

    // Covers everything passed since the page was built: the start file, its picture and the
    // second page. The host is compared without its port.
    for (const QUrl& url : page.interceptor()->passed())
        EXPECT_TRUE(url.isLocalFile() || url.host() == "127.0.0.1") << url.toString().toStdString();
}

TEST_F(ExoWebpageTest, PanelFollowsPreferencesAndFullscreen)
{
    settings.ShowControls = true;
    TovixExoWebpage page(&settings, &window);
    // Gets the address of the same bool that the page's settings hold, so a click in the tab
    // changes what the page reads.
    TabTovixExoWebpage tab(&settings.ShowControls, nullptr);
    // As the settings tab forwards a change to the host, which applies it.
    const TovixExoDisplayFactory* psFactory = exoDisplayFactory(TOVIX_EXO_KIND_WEBPAGE);
    ASSERT_NE(psFactory, nullptr);
    ASSERT_NE(psFactory->pfSettings, nullptr);
    // A click writes the bool, paramsChanged fires, and pfSettings makes the page apply it. The
    // lambda refers to the local page; tab is declared after page and so is destroyed first, which
    // ends the connection in time.
    QObject::connect(&tab, &TabTovixExoWebpage::paramsChanged, [&] { psFactory->pfSettings(&page); });
    window.resize(900, 500);
    page.resize(900, 500);
    window.show();
    // isVisible() stays false while a parent is hidden, so the window must be shown before the
    // panel checks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(tab.showControlsBox()->isChecked());
    EXPECT_TRUE(page.controlPanel()->isVisible());
    // Traced: ShowControls goes from true to false and the panel hides; the second click brings
    // both back.
    tab.showControlsBox()->click();
    EXPECT_FALSE(settings.ShowControls);
    EXPECT_FALSE(page.controlPanel()->isVisible());
    tab.showControlsBox()->click();
    EXPECT_TRUE(settings.ShowControls);
    EXPECT_TRUE(page.controlPanel()->isVisible());

    EXPECT_EQ(page.fullscreenButton()->text(), "Fullscreen");
    QSignalSpy toggles(&page, SIGNAL(toggleFullscreen()));
    // Plays the host's part by flipping the flag the window was given, here from false to true. It
    // runs inside the signal, so the flag has changed by the time click() returns and the button
    // text is read.
    QObject::connect(&page, &TovixExoWebpage::toggleFullscreen, [this] { bFullscreen = !bFullscreen; });
    page.fullscreenButton()->click();
    EXPECT_EQ(toggles.count(), 1);
    EXPECT_EQ(page.fullscreenButton()->text(), "Windowed");
    // A double click does nothing.
    QTest::mouseDClick(&page, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // The count is still 1 from the button click, so the double click sent no further toggle.
    EXPECT_EQ(toggles.count(), 1);
    for (QPushButton* pButton : {page.backButton(), page.reloadButton(), page.forwardButton()})
    {
        // At least 26 pixels high, and level with the fullscreen button, so the panel's row stays
        // even.
        EXPECT_GE(pButton->height(), 26);
        EXPECT_EQ(pButton->height(), page.fullscreenButton()->height());
    }

    EXPECT_TRUE(layoutFaultsAt(&page, 900, 500).isEmpty()) << layoutFaultsAt(&page, 900, 500).join('\n').toStdString();
    EXPECT_TRUE(page.grab().toImage().save(reviewPicture("exo_webpage.png")));
    EXPECT_TRUE(tab.grab().toImage().save(reviewPicture("exo_webpage_preferences.png")));
}

}  // namespace

}  // namespace exo_web_exo_webpage_test
