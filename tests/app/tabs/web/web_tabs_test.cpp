// The web-view pages on the web engine: the about and information pages from
// the compiled-in resources, result pages from local files, and the news
// page's downloads from a loopback HTTP server.

#include "app/tabs/web_tabs.h"

#include "app/layout/gui_layout_settings.h"
#include "app/tabs/chooser_fixture.h"
#include "app/tabs/file_downloader.h"
#include "app/tabs/http_server_fixture.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "test_support.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace app_tabs_web_web_tabs_test {

namespace
{

// Drives real web views and judges them by what the loaded documents report. Page scripts answer
// asynchronously, so runScript turns them into blocking calls, and waitForPage polls through it
// until a document is ready; the title, text and colour checks come after that wait. The two
// fixtures give each test its own folder, a chooser that records requests and replies with a
// preset path, and a tab. Start addresses are static members, so a test sets them before it
// constructs the tab, and they are cleared afterwards so that no later test loads them.
const int kWaitMs = 60000;

// Result of a script run in the page.
QVariant runScript(QWebEngineView* pView, const QString& script)
{
    // Shared with the callback, which may come after a timeout.
    struct Answer
    {
        // Stays an invalid QVariant until the callback runs, which converts to an empty string, an
        // empty list or 0 in the callers.
        QVariant result;
        bool bDone = false;
    };
    auto answer = std::make_shared<Answer>();
    pView->page()->runJavaScript(script, [answer](const QVariant& v) {
        answer->result = v;
        answer->bDone = true;
    });
    // qWaitFor keeps processing events while it waits. The answer is delivered through the event
    // loop, so a plain sleep here would never see it.
    if (!QTest::qWaitFor([&] { return answer->bDone; }, kWaitMs))
        return QVariant();  // a script that never answers
    return answer->result;
}

// Waits until the view's document is the URL's, completely loaded.
bool waitForPage(QWebEngineView* pView, const QUrl& url)
{
    // Asks the document itself instead of waiting for a load signal, so a load that finished
    // before this call is still noticed. The URL is compared as well, because the previous or
    // blank document also reports "complete".
    return QTest::qWaitFor(
        [&] {
            const QStringList state =
                runScript(pView, QStringLiteral("[document.URL, document.readyState]")).toStringList();
            // The size check comes first: a script without an answer gives an empty list, and
            // state[0] must not be read then.
            return state.size() == 2 && QUrl(state[0]) == url && state[1] == QLatin1String("complete");
        },
        kWaitMs);
}

QString pageText(QWebEngineView* pView)
{
    // The body can still be null while a document is being parsed; the script then yields an empty
    // text instead of throwing.
    return runScript(pView, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

// Colour the style sheet gives the first heading.
QString headingColour(QWebEngineView* pView)
{
    // The computed style is reported as decimal rgb() however the style sheet writes the colour;
    // #1f4e8c, for example, reads "rgb(31, 78, 140)". Without an h1 the script throws and the
    // result is an empty string.
    return runScript(pView, QStringLiteral("getComputedStyle(document.querySelector('h1')).color")).toString();
}

QString groupTitle(QWebEngineView* pView)
{
    // Works only for a view whose direct parent is the group box. Otherwise the placeholder title
    // makes the comparison fail with a readable text instead of dereferencing null.
    QGroupBox* pBox = qobject_cast<QGroupBox*>(pView->parentWidget());
    return pBox ? pBox->title() : QStringLiteral("<no box>");
}

} // namespace

TEST(WebTabs, AboutPageRendersFromTheCompiledInResources)
{
    AboutTab tab(nullptr, nullptr);
    tab.show();
    // Fatal on failure, since the title, text and colour below would otherwise be read from a
    // blank page.
    ASSERT_TRUE(waitForPage(tab.view(), QUrl("qrc:/res/abouttab.html")));
    EXPECT_EQ(tab.view()->title(), "Credentials and License Agreement");
    EXPECT_EQ(groupTitle(tab.view()), "Credentials and License Agreement");
    EXPECT_EQ(tab.view()->zoomFactor(), 1.0);
    const QString text = pageText(tab.view());
    for (const char* part : {"About ToVIX", "License Agreement", "Qt 5", "FFTW", "PLplot"})
        EXPECT_TRUE(text.contains(part)) << part;
    // Its style sheet came along.
    EXPECT_EQ(headingColour(tab.view()), "rgb(31, 78, 140)");
    EXPECT_EQ(runScript(tab.view(), "document.querySelectorAll('ol li').length").toInt(), 6);
}

TEST(WebTabs, InformationPagesOfTheVisibleModuleLoadIntoTheInformationTab)
{
    // The layout settings are global, so the old factor is put back right after construction. The
    // page must therefore take its zoom while it is being constructed; the check for 1.25 below
    // relies on that. 1.25 is exact in binary, so the way from float to double loses nothing.
    const float fZoom = tovixGuiLayout.zoomFactorInfoTab();
    tovixGuiLayout.setZoomFactorInfoTab(1.25f);
    std::unique_ptr<InfoTabPage> page(new InfoTabPage(nullptr));
    tovixGuiLayout.setZoomFactorInfoTab(fZoom);
    page->show();
    EXPECT_EQ(InfoTab::informationView(), page.get());
    EXPECT_DOUBLE_EQ(page->view()->zoomFactor(), 1.25);

    // An InfoTab is given only an address, not the page. It reaches the page through the static
    // informationView, which is set while an InfoTabPage exists and null again after its
    // destruction.
    const InfoTab io(QStringLiteral("qrc:/res/gui_pc_io.html"));
    ASSERT_TRUE(io.isAvailable());
    EXPECT_TRUE(io.showInfoPage());
    ASSERT_TRUE(waitForPage(page->view(), QUrl("qrc:/res/gui_pc_io.html")));
    EXPECT_EQ(page->view()->title(), "IO manager");
    EXPECT_EQ(headingColour(page->view()), "rgb(31, 78, 140)");

    const InfoTab main(QStringLiteral("qrc:/res/main_overview.html"));
    EXPECT_TRUE(main.showInfoPage());
    ASSERT_TRUE(waitForPage(page->view(), QUrl("qrc:/res/main_overview.html")));
    EXPECT_TRUE(pageText(page->view()).contains("Main processing overview"));

    // A page that is not compiled in loads nothing.
    const InfoTab missing(QStringLiteral("qrc:/res/gui_pc_no_such_module.html"));
    EXPECT_FALSE(missing.isAvailable());
    EXPECT_FALSE(missing.showInfoPage());
    // A failed showInfoPage leaves the page shown before in place instead of blanking the view.
    EXPECT_EQ(page->view()->url(), QUrl("qrc:/res/main_overview.html"));

    page.reset();
    EXPECT_EQ(InfoTab::informationView(), nullptr);
}

namespace
{

class HtmlResultTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The tab goes first, while the folder and the chooser it may use still exist.
        tab.reset();
        HtmlResultTab::firstExampleAddress.clear();
        HtmlResultTab::secondExampleAddress.clear();
    }
    QString writePage(const QString& name, const QString& title)
    {
        const QString path = dir.filePath(name);
        writeFileBytes(path.toStdString(),
                       ("<html><head><title>" + title + "</title></head><body>" + title + "</body></html>")
                           .toStdString());
        return path;
    }

    QTemporaryDir dir;
    ScopedChooser chooser;
    // References into chooser, so chooser must be declared before them.
    std::vector<TovixChoiceRequest>& requests = chooser.requests;
    // Path the next file dialog returns; empty means that the user cancelled.
    QString& answer = chooser.answer;
    std::unique_ptr<HtmlResultTab> tab;
};

} // namespace

TEST_F(HtmlResultTabTest, ChosenFilesLoadIntoEitherView)
{
    tab.reset(new HtmlResultTab(nullptr, nullptr));
    tab->show();
    EXPECT_EQ(groupTitle(tab->firstView()), "Current result window");
    EXPECT_EQ(groupTitle(tab->secondView()), "Previous result window");
    EXPECT_EQ(tab->firstLoadButton()->text(), "Load html file");
    EXPECT_EQ(tab->secondLoadButton()->text(), "Load html file for right view");
    EXPECT_GE(tab->firstLoadButton()->minimumWidth(), 200);
    // No example address configured: nothing is fetched.
    EXPECT_TRUE(tab->firstView()->url().isEmpty());
    EXPECT_TRUE(tab->secondView()->url().isEmpty());

    // Cancelled: nothing changes.
    tab->firstLoadButton()->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, TovixChoiceKind::OpenFile);
    EXPECT_EQ(requests[0].title, "Load file...");
    EXPECT_EQ(requests[0].filter, "Html files (*.html);;All files (*.*)");
    EXPECT_TRUE(requests[0].start.isEmpty());
    EXPECT_TRUE(tab->firstView()->url().isEmpty());

    // A path with blanks, as the dialog returns it.
    answer = writePage("current result.html", "Current");
    tab->firstLoadButton()->click();
    ASSERT_TRUE(waitForPage(tab->firstView(), QUrl::fromLocalFile(answer)));
    // toString shows the blank decoded, not as %20, so the plain path can be compared. The path
    // starts with a slash, which gives three slashes after "file:".
    EXPECT_EQ(tab->firstView()->url().toString(), "file://" + answer);
    EXPECT_EQ(tab->firstView()->title(), "Current");

    answer = writePage("previous.html", "Previous");
    tab->secondLoadButton()->click();
    ASSERT_TRUE(waitForPage(tab->secondView(), QUrl::fromLocalFile(answer)));
    EXPECT_EQ(tab->secondView()->title(), "Previous");
    EXPECT_EQ(tab->firstView()->title(), "Current");
}

TEST_F(HtmlResultTabTest, DualViewShowsAndHidesTheSecondViewWithItsPage)
{
    const QString first = writePage("a.html", "First example");
    const QString second = writePage("b.html", "Second example");
    // Plain paths are given here, yet the views must end up at the matching file URLs. Both are
    // set before the constructor call, as the tab gets no address in any other way.
    HtmlResultTab::firstExampleAddress = first;
    HtmlResultTab::secondExampleAddress = second;
    tab.reset(new HtmlResultTab(nullptr, nullptr));
    tab->show();
    ASSERT_TRUE(waitForPage(tab->firstView(), QUrl::fromLocalFile(first)));
    ASSERT_TRUE(waitForPage(tab->secondView(), QUrl::fromLocalFile(second)));
    EXPECT_TRUE(tab->isDualView());
    // isVisible is true only if all parents are shown too, so this depends on the show() above.
    EXPECT_TRUE(tab->secondBox()->isVisible());
    EXPECT_TRUE(tab->dualViewBox()->isChecked());

    tab->dualViewBox()->setChecked(false);
    EXPECT_FALSE(tab->isDualView());
    EXPECT_FALSE(tab->secondBox()->isVisible());
    EXPECT_FALSE(tab->secondLoadButton()->isVisible());
    tab->dualViewBox()->setChecked(true);
    EXPECT_TRUE(tab->secondBox()->isVisible());
    EXPECT_TRUE(tab->secondLoadButton()->isVisible());
    // Hiding must not drop the page: the title is still there without waiting for a new load.
    EXPECT_EQ(tab->secondView()->title(), "Second example");
}

TEST_F(HtmlResultTabTest, DialogsStartInTheSystemEvaluationFolderWhenItRuns)
{
    std::unique_ptr<tTovixAlgCore> core(new tTovixAlgCore());
    char pcSysEvalPath[256] = "/results/syseval/";
    tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    char* pcPrevious = psGlobals->pcSysEvalPath;
    // Points the global at a local array, so it has to be restored before this function returns.
    psGlobals->pcSysEvalPath = pcSysEvalPath;
    tab.reset(new HtmlResultTab(core.get(), nullptr));
    tab->loadFirstView();
    // Switched on after the tab was constructed and the first dialog opened. The second dialog
    // must see it, so the flag has to be read at each load and not once in the constructor.
    core->sMainParams.bSysevalEnabled = 1;
    tab->loadSecondView();
    // Restored before the ASSERT below, which returns from the test on failure and would leave the
    // global dangling.
    psGlobals->pcSysEvalPath = pcPrevious;
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].start.isEmpty());
    EXPECT_EQ(requests[1].start, "/results/syseval/");
}

TEST(WebTabs, PageAddresses)
{
    struct Case
    {
        QString address;
        QUrl url;
    };
    // The drive letter case must not be parsed as a URL with the scheme "c". The last case is
    // relative and is resolved against the configuration folder: "/config/folder/" and
    // "pages/news.html" give "/config/folder/pages/news.html".
    const Case cases[] = {
        {"", QUrl()},
        {":/res/news.html", QUrl("qrc:/res/news.html")},
        {"qrc:/res/news.html", QUrl("qrc:/res/news.html")},
        {"https://example.org/news.html", QUrl("https://example.org/news.html")},
        {"/var/www/news page.html", QUrl::fromLocalFile("/var/www/news page.html")},
        {"C:/news/news.html", QUrl::fromLocalFile("C:/news/news.html")},
        {"pages/news.html", QUrl::fromLocalFile("/config/folder/pages/news.html")},
    };
    ScopedConfigPath config("/config/folder/");
    for (const Case& c : cases)
        EXPECT_EQ(tovixWebPageUrl(c.address), c.url) << c.address.toStdString();
}

namespace
{

class NewsTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.isListening());
        body = QByteArray(70000, '\0');
        // i * 131 alone repeats every 256 bytes; i / 256 shifts each block by one more, so byte 0
        // is 0, byte 1 is 131 and byte 256 is 1. Swapped or lost blocks thus change the content,
        // and the zero bytes reveal any handling as a C string.
        for (int i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
        server.route("/x.bin", {200, body, "application/octet-stream", -1});
        // The download attribute makes a click on the link start a download instead of navigating
        // away from the page.
        server.route("/news.html",
                     {200,
                      "<html><head><title>News</title></head><body><h1>News</h1>"
                      "<a id=\"bin\" href=\"/x.bin\" download>Data</a></body></html>",
                      "text/html", -1});
    }
    void TearDown() override
    {
        tab.reset();
        NewsTab::newsPageAddress.clear();
    }

    QTemporaryDir dir;
    LoopbackHttpServer server;
    QByteArray body;
    ScopedChooser chooser;
    std::vector<TovixChoiceRequest>& requests = chooser.requests;
    QString& answer = chooser.answer;
    std::unique_ptr<NewsTab> tab;
};

} // namespace

TEST_F(NewsTabTest, WithoutAnAddressNothingIsFetched)
{
    tab.reset(new NewsTab(nullptr, nullptr));
    tab->show();
    EXPECT_EQ(groupTitle(tab->view()), "Latest news about ToVIX from the Zel team");
    // A factor that had passed through a float would be about 1.10000002 and fail this comparison.
    EXPECT_DOUBLE_EQ(tab->view()->zoomFactor(), 1.1);
    EXPECT_FALSE(tab->view()->settings()->testAttribute(QWebEngineSettings::PluginsEnabled));
    EXPECT_TRUE(tab->view()->url().isEmpty());
    EXPECT_EQ(server.requests("/news.html"), 0);
}

// A link of the news page saves exactly the served bytes under the chosen
// name, after the download has completed.
TEST_F(NewsTabTest, ADownloadFromTheNewsPageSavesTheServedBytes)
{
    NewsTab::newsPageAddress = server.url("/news.html").toString();
    tab.reset(new NewsTab(nullptr, nullptr));
    tab->show();
    ASSERT_TRUE(waitForPage(tab->view(), server.url("/news.html")));
    // Set before the click, because the dialog is answered from it as soon as the download has
    // completed.
    answer = dir.filePath("saved data.bin");
    // The closing "true" gives the script a plain result to return. It arrives without waiting for
    // the download, hence the separate wait below.
    runScript(tab->view(), "document.getElementById('bin').click(); true");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requests.empty(); }, kWaitMs));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, TovixChoiceKind::SaveFile);
    EXPECT_EQ(requests[0].title, "Save link");
    EXPECT_EQ(requests[0].start, "x.bin");
    EXPECT_EQ(requests[0].filter, "*.bin;; *.*");
    ASSERT_NE(tab->currentDownloader(), nullptr);
    EXPECT_TRUE(tab->currentDownloader()->succeeded());
    // Both conversions carry the length, so the zero bytes in the body do not cut the comparison
    // short.
    EXPECT_EQ(QByteArray::fromStdString(readFileBytes(answer.toStdString())), body);
}

TEST_F(NewsTabTest, FailedDownloadsAreReportedAndNothingIsSaved)
{
    tab.reset(new NewsTab(nullptr, nullptr));
    // Same body and status 200 as "/x.bin", but with 1000 in the last field; this download must
    // count as failed despite the good status.
    server.route("/short.bin", {200, body, "application/octet-stream", 1000});
    // A writable path, so a save made by mistake would leave a file that the check after the loop
    // finds.
    answer = dir.filePath("never.bin");
    for (const char* path : {"/missing.bin", "/short.bin"})
    {
        SCOPED_TRACE(path);
        // A new capture for each path, so the count of 1 holds per download and not for the whole
        // loop.
        MessageCapture capture;
        tab->startDownload(server.url(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab->currentDownloader()->isFinished(); }, kWaitMs));
        EXPECT_EQ(capture.count("nothing was saved", TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        EXPECT_TRUE(capture.contains(server.url(path).toString().toStdString())) << capture.dump();
    }
    EXPECT_TRUE(requests.empty());  // never offered for saving
    EXPECT_FALSE(QFileInfo::exists(answer));

    // Declined: nothing saved either.
    answer.clear();
    tab->startDownload(server.url("/x.bin"));
    // The chooser is asked only after a successful download, so its first request also marks the
    // end of the transfer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requests.empty(); }, kWaitMs));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A file that cannot be written is reported with its name.
    answer = dir.filePath("no folder/x.bin");
    MessageCapture capture;
    tab->startDownload(server.url("/x.bin"));
    // The declined save above was request one, so this one is the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests.size() == 2; }, kWaitMs));
    EXPECT_TRUE(capture.contains("\"" + answer.toStdString() + "\" could not be saved", TOVIX_MESSAGE_ERROR))
        << capture.dump();
}

// The web engine's profile is shared: a download started in another view is
// not acted on.
TEST_F(NewsTabTest, DownloadsOfOtherViewsAreNotActedOn)
{
    tab.reset(new NewsTab(nullptr, nullptr));
    const QString page = dir.filePath("result.html");
    // The link needs the full server address: this page is a local file, and "/x.bin" alone would
    // resolve to a file path.
    writeFileBytes(page.toStdString(), ("<html><body><a id=\"bin\" href=\"" + server.url("/x.bin").toString() +
                                        "\" download>Data</a></body></html>")
                                           .toStdString());
    HtmlResultTab::firstExampleAddress = page;
    HtmlResultTab results(nullptr, nullptr);
    // Cleared at once because this fixture's TearDown resets only the news address. The page still
    // loads, so the address is taken during construction.
    HtmlResultTab::firstExampleAddress.clear();
    results.show();
    ASSERT_TRUE(waitForPage(results.firstView(), QUrl::fromLocalFile(page)));
    MessageCapture capture;
    runScript(results.firstView(), "document.getElementById('bin').click(); true");
    // Waiting for the message proves that the download reached the news tab. Without it, the null
    // downloader below could just mean that nothing had happened yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.contains("not started from the news page"); }, kWaitMs));
    EXPECT_EQ(tab->currentDownloader(), nullptr);
    EXPECT_TRUE(requests.empty());
}

}  // namespace app_tabs_web_web_tabs_test
