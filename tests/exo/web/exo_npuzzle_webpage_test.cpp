// The puzzle window's "Webpage" page on the web engine, against loopback
// HTTP servers: the page at the address of the settings loads, a picture
// from the same host is fetched, a picture and a frame from another host
// (127.0.0.2: the rule compares hosts, not ports) are refused and never reach
// that host's server; plug-ins are off; the window's layout holds with the
// page shown; the window closes without the web engine's warning about a
// profile that went before its page.

#include "exo/exo_settings.h"
#include "exo/exo_webpage.h"
#include "exo/medical/exo_npuzzle.h"
#include "exo/medical/exo_npuzzle_recorder.h"
#include "exo/medical/npuzzle_window_chain.h"

#include "app/tabs/http_server_fixture.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <mutex>

namespace
{

// Limit in milliseconds for each wait on the engine. A wait ends once its condition is true, so
// only a failing run takes this long.
const int kNpuzzleWebWaitMs = 60000;

// Recorder that claims success and does nothing, so the window can be built and closed without a
// real recording. start() returns true and leaves its error string untouched.
class NpuzzleWebNoRecording : public TovixExoNpuzzleRecorderDevice
{
public:
    bool start(const QString&, int, QString*) override { return true; }
    void stop() override {}
};

// Qt may call a message handler from whichever thread logs, so the list is touched only under this
// lock.
std::mutex gNpuzzleWebWarningsLock;
QStringList gNpuzzleWebWarnings;
QtMessageHandler gNpuzzleWebPreviousHandler = nullptr;

void captureNpuzzleWebWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Debug and info texts are left out of the list; warnings and anything more severe are kept.
    // The lock covers the append alone and is released before the message is passed on.
    if (type != QtDebugMsg && type != QtInfoMsg)
    {
        std::lock_guard<std::mutex> lock(gNpuzzleWebWarningsLock);
        gNpuzzleWebWarnings.append(text);
    }
    // Each message goes on to the earlier handler, captured or not, so the test's normal log
    // output stays complete.
    if (gNpuzzleWebPreviousHandler != nullptr)
        gNpuzzleWebPreviousHandler(type, context, text);
}

QStringList npuzzleWebWarnings()
{
    // Returns a copy made under the lock, so the caller can loop over it while other threads may
    // still log.
    std::lock_guard<std::mutex> lock(gNpuzzleWebWarningsLock);
    return gNpuzzleWebWarnings;
}

}  // namespace

TEST(NpuzzleWebpage, SetAddressLoadsAndOtherHostsAreRefused)
{
    LoopbackHttpServer server;
    // A second loopback address gives another host without leaving the machine. Not every system
    // lets it be bound, hence the message on the ASSERT below.
    LoopbackHttpServer other(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(server.isListening());
    ASSERT_TRUE(other.isListening()) << "127.0.0.2 cannot be bound";
    LoopbackHttpServer::Reply picture;
    picture.body = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    picture.contentType = "image/gif";
    server.route(QStringLiteral("/tile.gif"), picture);
    // The refused picture really exists on the other server, so a request that got through would
    // be answered and counted there.
    other.route(QStringLiteral("/tile.gif"), picture);
    LoopbackHttpServer::Reply frame;
    frame.body = "<html><body>frame</body></html>";
    frame.contentType = "text/html";
    other.route(QStringLiteral("/frame.html"), frame);
    const QUrl otherPicture = other.url(QStringLiteral("/tile.gif"));
    const QUrl otherFrame = other.url(QStringLiteral("/frame.html"));
    LoopbackHttpServer::Reply page;
    page.body = QStringLiteral("<html><head><title>Puzzle game</title></head><body>"
                               "<img src=\"/tile.gif\"><img src=\"%1\"><iframe src=\"%2\"></iframe></body></html>")
                    .arg(otherPicture.toString(), otherFrame.toString())
                    .toUtf8();
    page.contentType = "text/html";
    server.route(QStringLiteral("/game.html"), page);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config((dir.path() + "/").toStdString());
    NpuzzleWindowChain chain;
    TovixExoNpuzzleSettings settings;
    settings.sWebAddress = server.url(QStringLiteral("/game.html")).toString();
    TovixExoNpuzzle::Options options;
    options.frameCounter = [] { return 0; };
    options.recorderDevice = [] {
        return std::unique_ptr<TovixExoNpuzzleRecorderDevice>(new NpuzzleWebNoRecording());
    };
    // The window gets pointers to chain.core and settings, so both are declared earlier and
    // outlive it. It is a raw pointer because the test deletes it by hand at a chosen moment
    // below.
    auto* pWindow = new TovixExoNpuzzle(&chain.core, &settings, nullptr, options);
    auto* pView = qobject_cast<QWebEngineView*>(pWindow->mpWebView);
    ASSERT_NE(pView, nullptr);
    auto* pRule = pWindow->findChild<TovixExoWebInterceptor*>();
    ASSERT_NE(pRule, nullptr);
    EXPECT_FALSE(pView->page()->settings()->testAttribute(QWebEngineSettings::PluginsEnabled));
    EXPECT_DOUBLE_EQ(pView->zoomFactor(), 1.0);

    QSignalSpy loaded(pView, SIGNAL(loadFinished(bool)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, kNpuzzleWebWaitMs));
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    // The title is waited for separately, as it need not be there yet when loadFinished arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pView->title() == QStringLiteral("Puzzle game"); }, kNpuzzleWebWaitMs))
        << pView->title().toStdString();
    EXPECT_EQ(server.requests(QStringLiteral("/game.html")), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests(QStringLiteral("/tile.gif")) == 1; }, kNpuzzleWebWaitMs));
    // Waits until the rule has recorded both refusals. Only then do the zero counts below mean
    // something: before that, the requests might simply not have been made yet.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pRule->refused().contains(otherPicture) && pRule->refused().contains(otherFrame); },
        kNpuzzleWebWaitMs));
    EXPECT_EQ(other.requests(QStringLiteral("/tile.gif")), 0);
    EXPECT_EQ(other.requests(QStringLiteral("/frame.html")), 0);
    // Checks whole lists, not just the known addresses, so a request the engine adds by itself
    // must fall on the right side too.
    for (const QUrl& url : pRule->passed())
        EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1")) << url.toString().toStdString();
    for (const QUrl& url : pRule->refused())
        EXPECT_EQ(url.host(), QStringLiteral("127.0.0.2")) << url.toString().toStdString();

    // The page among the window's tabs at the host's size, for a person to
    // look at.
    pWindow->mpTabs->setCurrentIndex(2);
    pWindow->resize(1280, 960);
    pWindow->show();
    const QStringList faults = layoutFaultsAt(pWindow, 1280, 960);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    const QString review = reviewPicture(QStringLiteral("exo_npuzzle_webpage.png"));
    if (!review.isEmpty())
        pWindow->grab().save(review);

    // Closing the window takes the page down before its profile.
    gNpuzzleWebPreviousHandler = qInstallMessageHandler(captureNpuzzleWebWarning);
    delete pWindow;
    // The handler is put back before the warnings are read, so the list covers just the time in
    // which the window was deleted.
    qInstallMessageHandler(gNpuzzleWebPreviousHandler);
    for (const QString& sWarning : npuzzleWebWarnings())
        EXPECT_FALSE(sWarning.contains(QStringLiteral("profile"), Qt::CaseInsensitive)) << sWarning.toStdString();
}
