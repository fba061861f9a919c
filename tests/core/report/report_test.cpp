/*
 * Writes HTML reports and plot figures into temporary folders, reads the files back from disk and
 * checks them as text, as valid XHTML and by their signatures. The report tests share a fixture
 * that gives them a fresh folder and a memory manager, and that fails a test whose report objects
 * were not released. A page is built strictly in the order header, sidebar, content, footer, all
 * into one file, with the content appended here by hand. Figures run from an open call to an end
 * call, and the lock taken in between is checked for refused opens and for several threads.
 * Messages are caught by capture objects, which see only what is reported while they exist.
 */
#include "core/report/report_plot.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/report_html.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Append mode keeps what the header and sidebar calls have already written to the page. The ASSERT
// leaves only this helper, so after a failed open the calling test runs on with the failure
// recorded.
void appendText(const std::string& path, const std::string& text)
{
    FILE* ps = std::fopen(path.c_str(), "a");
    ASSERT_NE(ps, nullptr);
    std::fputs(text.c_str(), ps);
    std::fclose(ps);
}

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
int countOf(const std::string& text, const std::string& fragment)
{
    int n = 0;
    for (size_t i = text.find(fragment); i != std::string::npos; i = text.find(fragment, i + 1))
        n++;
    return n;
}

// Each test gets its own instance, hence its own folder and memory manager. A test has to free its
// report before its body ends, because TearDown treats reported leaks as failures.
class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psMem = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Report test");
        folder = dir.path().toStdString();
    }
    void TearDown() override
    {
        // The capture must exist before the manager is closed, since leaks are reported during
        // that call. The fragment "eak" matches both "Leak" and "leak".
        MessageCapture capture;
        TovixAlgCoreMemmanDeinit(psMem);
        EXPECT_FALSE(capture.contains("eak")) << capture.dump();
    }
    // The folder is deleted with this member, which happens after TearDown, so the files are still
    // there while the manager closes.
    QTemporaryDir dir;
    std::string folder;
    tTovixAlgCoreMemManagement* psMem = nullptr;
};

// A figure drawn through the plot wrappers into a PNG file.
void drawFigure(const std::string& path)
{
    // A refused open returns from here before any drawing. Once it succeeds, nothing below returns
    // early, so the end call is reached and the next figure can be opened.
    ASSERT_EQ(TovixAlgCorePlotOpen(path.c_str(), "pngcairo", 255, 255, 255, 640, 360), 0);
    TovixAlgCorePlotSetColorMap(1, 36, 81, 133);
    TovixAlgCorePlotSetCharSize(0.0, 0.8);
    TovixAlgCorePlotSetWidth(1.5);
    TovixAlgCorePlotEnvironment(0.0, 10.0, -1.2, 1.2, 0, 0);
    TovixAlgCorePlotBox(2, "g", 1.0f, 0, "g", 0.5f, 0);
    std::vector<double> x(1000), y(1000);
    for (int i = 0; i < 1000; i++)
    {
        // x runs from 0 to 9.99 and y stays within -1 and 1, so the whole curve lies inside the
        // limits 0 to 10 and -1.2 to 1.2 set above.
        x[i] = i * 0.01;
        y[i] = std::sin(x[i] * 2.0);
    }
    TovixAlgCorePlotLine(1000, x.data(), y.data(), 1);
    TovixAlgCorePlotLineDecimated(1000, 7, x.data(), y.data(), 3);
    TovixAlgCorePlotPoints(5, x.data(), y.data(), 4, 2);
    TovixAlgCorePlotSetColor(1);
    TovixAlgCorePlotLabels("time in s", "amplitude", "Sine <&>", 1);
    TovixAlgCorePlotEnd();
}

}  // namespace

// Three sections of six pages with pages (0,0), (0,1) and (1,0) active: every
// page is valid XHTML 1.0 Strict, lists the four pages for printing, and the
// figure is a PNG made by PLplot.
TEST_F(ReportTest, ThreeSectionReportValidatesAndCarriesItsFigure)
{
    // The last two bytes of the title are the UTF-8 form of U+00E4, expected further down as
    // &#228;. Section 2 is allocated but never gets a page, so it must not show up in the page
    // list.
    tTovixAlgCoreHtmlout* ps = TovixAlgCoreHtmloutInit(psMem, folder.c_str(), 3, 6, "index", "Result <A&B> \"x\" \xc3\xa4");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(TovixAlgCoreHtmloutAddPage(ps, 0, 0, "Overview & summary", "sec0/index"), 0);
    EXPECT_EQ(TovixAlgCoreHtmloutAddPage(ps, 0, 1, "Details <1>", "sec0/details/page1"), 0);
    EXPECT_EQ(TovixAlgCoreHtmloutAddPage(ps, 1, 0, "Second", "sec1/index"), 0);
    ASSERT_EQ(TovixAlgCoreHtmloutWriteStyleSheet(ps), 0);

    struct Page
    {
        // Section times ten plus sub-page: 1 is page (0,1) and 10 is page (1,0). The main page has
        // a constant of its own outside this scheme.
        int iNumber;
        // One "../" for each folder between the page and the report root: sec0/details/page1.html
        // lies two levels down and needs "../../styles/".
        const char* pcStyle;
        const char* pcFile;
    };
    const Page pages[] = {{TOVIX_HTMLOUT_MAIN_PAGE, "./styles/", "index.html"},
                          {0, "../styles/", "sec0/index.html"},
                          {1, "../../styles/", "sec0/details/page1.html"},
                          {10, "../styles/", "sec1/index.html"}};
    for (const Page& page : pages)
    {
        SCOPED_TRACE(page.pcFile);
        // A new capture for each page, so a warning is blamed on the page that caused it.
        MessageCapture capture;
        ASSERT_EQ(TovixAlgCoreHtmloutWriteHeader(ps, page.iNumber, page.pcStyle), 0);
        ASSERT_EQ(TovixAlgCoreHtmloutWriteSidebar(ps, page.iNumber), 0);
        char pcPath[TOVIX_TEXT_SIZE];
        ASSERT_EQ(TovixAlgCoreHtmloutGetPagePath(ps, page.iNumber, pcPath, sizeof(pcPath)), 0);
        EXPECT_EQ(std::string(pcPath), folder + "/" + page.pcFile);
        std::string content = "<li><h2>Results</h2><p>Some text.</p>";
        if (page.iNumber == 0)
            content += "<p><img src=\"figure.png\" alt=\"Figure\" /></p>";
        // The content is a list item, so it is valid only inside a list that the earlier parts
        // leave open and the footer closes. It ends in CR LF because the line end check below
        // covers the whole file, this text included.
        appendText(pcPath, content + "</li>\r\n");
        ASSERT_EQ(TovixAlgCoreHtmloutWriteFooter(ps, page.iNumber), 0);
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();

        std::string output;
        // Validation is against the DTD, and --nonet forbids fetching it, so it has to be
        // available locally. Standard error is folded into the output, so a mere warning with exit
        // status 0 still fails the test.
        const int iStatus = runCommand("xmllint --noout --nonet --valid '" + std::string(pcPath) + "' 2>&1", &output);
        EXPECT_EQ(iStatus, 0) << output;
        EXPECT_EQ(output, "");

        const std::string html = readFileBytes(pcPath);
        // Four pages to print, four seconds to wait.
        const size_t iArray = html.find("var pages = new Array(");
        ASSERT_NE(iArray, std::string::npos);
        // Only the text up to the closing ");" is counted, because the sidebar links contain
        // .html" as well. The four entries are the main page and the three active ones.
        const std::string array = html.substr(iArray, html.find(");", iArray) - iArray);
        EXPECT_EQ(countOf(array, ".html\""), 4) << array;
        EXPECT_NE(html.find("window.setTimeout(PrintAll, 4000);"), std::string::npos);
        // Escaped texts, CR LF line ends, nothing from outside.
        EXPECT_NE(html.find("<title>Result &lt;A&amp;B&gt; &quot;x&quot; &#228;</title>"), std::string::npos);
        EXPECT_EQ(html.find("<A&B>"), std::string::npos);
        // Each CR LF contains one LF, so equal counts mean that no line ends in a bare LF.
        EXPECT_EQ(countOf(html, "\r\n"), countOf(html, "\n"));
        EXPECT_NE(html.find("src=\"" + std::string(page.pcStyle) + "MathJax/MathJax.js?config=TeX-AMS-MML_HTMLorMML\""),
                  std::string::npos);
        EXPECT_EQ(html.find("src=\"http"), std::string::npos);
        EXPECT_EQ(html.find("href=\"http"), std::string::npos);
        // Day, month and hour are padded with a blank, not a zero: " 7. 3.2024,  9:05 h" matches,
        // "07.03.2024" does not. Minutes always have two digits.
        EXPECT_TRUE(QRegularExpression(" Evaluation performed at: [ 123]\\d\\.[ 1]\\d\\.\\d{4}, [ 12]\\d:\\d\\d h\\. ")
                        .match(QString::fromStdString(html))
                        .hasMatch());
        // Without the print-all flag the button prints the page only.
        EXPECT_NE(html.find("onclick=\"window.print();\""), std::string::npos);
    }

    // Opening a figure needs an existing folder; sec0 is there because page 0 has been written.
    // The validation above did not need the image, as it does not follow the src attribute.
    drawFigure(folder + "/sec0/figure.png");

    // Sidebar of page 1: Main, section 0 with its sub-page 1 in bold and
    // aligned right, then section 1.
    const std::string sub = readFileBytes(folder + "/sec0/details/page1.html");
    const size_t iMain = sub.find(">Main</a>");
    const size_t iSec0 = sub.find("href=\"../../sec0/index.html\">Overview &amp; summary</a>");
    const size_t iSub1 =
        sub.find("<li style=\"text-align: right\"><a href=\"../../sec0/details/page1.html\"><strong>Details &lt;1&gt;</strong>");
    const size_t iSec1 = sub.find("href=\"../../sec1/index.html\">Second</a>");
    ASSERT_NE(iMain, std::string::npos);
    ASSERT_NE(iSec0, std::string::npos);
    ASSERT_NE(iSub1, std::string::npos) << sub;
    ASSERT_NE(iSec1, std::string::npos);
    // The offsets in the file stand for the order of the sidebar entries.
    EXPECT_LT(iMain, iSec0);
    EXPECT_LT(iSec0, iSub1);
    EXPECT_LT(iSub1, iSec1);
    // The main page shows no sub-pages and "Main" in bold.
    const std::string main = readFileBytes(folder + "/index.html");
    EXPECT_NE(main.find("<strong>Main</strong>"), std::string::npos);
    // The search is case-sensitive, so the path sec0/details/page1.html in the print list does not
    // match; only the sub-page's title would.
    EXPECT_EQ(main.find("Details"), std::string::npos);

    // Style sheet and logos; the figure is a PNG.
    const std::string css = readFileBytes(folder + "/styles/styles.css");
    EXPECT_NE(css.find("@media all {"), std::string::npos);
    EXPECT_NE(css.find("@media screen {"), std::string::npos);
    EXPECT_NE(css.find("@media print {"), std::string::npos);
    EXPECT_EQ(readFileBytes(folder + "/styles/zel_logo.gif").substr(0, 6), "GIF89a");
    EXPECT_EQ(readFileBytes(folder + "/styles/zel_logo.ico"), readFileBytes(folder + "/styles/zel_logo.gif"));
    const std::string png = readFileBytes(folder + "/sec0/figure.png");
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // Print-all: the button prints the whole report.
    ps->bPrintAll = 1;
    // The flag acts when a page is written, so the page is written again. No footer follows
    // because only the button is looked up.
    ASSERT_EQ(TovixAlgCoreHtmloutWriteHeader(ps, 10, "../styles/"), 0);
    ASSERT_EQ(TovixAlgCoreHtmloutWriteSidebar(ps, 10), 0);
    EXPECT_NE(readFileBytes(folder + "/sec1/index.html").find("onclick=\"PrintReport();\""), std::string::npos);
    EXPECT_EQ(TovixAlgCoreHtmloutFree(ps), 0);
}

TEST_F(ReportTest, InactivePagesAndUnsafeNamesAreRefused)
{
    MessageCapture capture;
    // With 11 sub-pages, sub-page 10 of section 0 would get number 10, which already means page
    // (1,0).
    EXPECT_EQ(TovixAlgCoreHtmloutInit(psMem, folder.c_str(), 2, 11, "index", "T"), nullptr);
    // The main file takes a bare name without any folder, whereas the page names given to AddPage
    // may contain folders.
    EXPECT_EQ(TovixAlgCoreHtmloutInit(psMem, folder.c_str(), 2, 4, "../index", "T"), nullptr);
    EXPECT_EQ(TovixAlgCoreHtmloutInit(psMem, folder.c_str(), 2, 4, "a/index", "T"), nullptr);
    tTovixAlgCoreHtmlout* ps = TovixAlgCoreHtmloutInit(psMem, folder.c_str(), 2, 4, "index", "T");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("Initialization of html_output...", TOVIX_MESSAGE_DEBUG));

    // Names that climb out of the folder at the start or in the middle, an absolute path, a
    // backslash, an empty name, an empty path part, a blank, and a quote that would end an href
    // attribute.
    for (const char* pcName : {"../x", "sec/../../x", "/etc/x", "a\\b", "", "a//b", "a b", "x\"y"})
    {
        SCOPED_TRACE(pcName);
        EXPECT_EQ(TovixAlgCoreHtmloutAddPage(ps, 0, 0, "Text", pcName), -1);
    }
    EXPECT_EQ(TovixAlgCoreHtmloutAddPage(ps, -1, 0, "Text", "x"), -1);
    EXPECT_TRUE(capture.contains("There is no main section for html output.", TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(TovixAlgCoreHtmloutAddPage(ps, 0, -1, "Text", "x"), -1);
    // Two sections and four pages allow indices 0 to 1 and 0 to 3, so 2 and 4 are the first values
    // past the end.
    EXPECT_EQ(TovixAlgCoreHtmloutAddPage(ps, 2, 0, "Text", "x"), -1);
    EXPECT_EQ(TovixAlgCoreHtmloutAddPage(ps, 0, 4, "Text", "x"), -1);
    EXPECT_EQ(TovixAlgCoreHtmloutSetPageActive(ps, 1, 45), -1);
    // Neither the initialization nor a refused call may leave anything on disk.
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // An inactive page creates no file and warns for each part.
    EXPECT_EQ(TovixAlgCoreHtmloutWriteHeader(ps, 11, "../styles/"), -1);
    EXPECT_EQ(TovixAlgCoreHtmloutWriteSidebar(ps, 11), -1);
    EXPECT_EQ(TovixAlgCoreHtmloutWriteFooter(ps, 11), -1);
    EXPECT_TRUE(capture.contains("Header: The choosen sidebar level is not activated for the output.", 2));
    EXPECT_TRUE(capture.contains("Sidebar: The choosen sidebar level is not activated for the output.", 2));
    EXPECT_TRUE(capture.contains("Footer: The choosen sidebar level is not activated for the output.", 2));
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // A page activated and then deactivated is not written either.
    ASSERT_EQ(TovixAlgCoreHtmloutAddPage(ps, 1, 1, "Sub", "s1/p/one"), 0);
    // The flag comes first and the page number second, so this switches page 11 off.
    ASSERT_EQ(TovixAlgCoreHtmloutSetPageActive(ps, 0, 11), 0);
    EXPECT_EQ(TovixAlgCoreHtmloutWriteHeader(ps, 11, "../../styles/"), -1);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/s1/p/one.html")));
    EXPECT_EQ(TovixAlgCoreHtmloutFree(ps), 0);
}

// A report folder that cannot be written: every failure is a warning that
// names the file, and no call reports success.
TEST_F(ReportTest, UnwritableFolderIsReportedNotSucceeded)
{
    // A regular file in place of the folder makes any path below it impossible to open, even for
    // root, whom read-only permissions would not stop.
    const std::string blocked = folder + "/blocked";
    writeFileBytes(blocked, "a file where the report folder should be");
    tTovixAlgCoreHtmlout* ps = TovixAlgCoreHtmloutInit(psMem, blocked.c_str(), 1, 2, "index", "T");
    // Initialization succeeds because it does not touch the disk; the failures start with the
    // first write.
    ASSERT_NE(ps, nullptr);
    MessageCapture capture;
    EXPECT_NE(TovixAlgCoreHtmloutWriteStyleSheet(ps), 0);
    EXPECT_TRUE(capture.contains(blocked + "/styles/styles.css", TOVIX_MESSAGE_WARNING)) << capture.dump();
    EXPECT_TRUE(capture.contains("The Zel logo file can not be written!", TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(TovixAlgCoreHtmloutWriteHeader(ps, TOVIX_HTMLOUT_MAIN_PAGE, "./styles/"), -1);
    EXPECT_TRUE(capture.contains("The output file " + blocked + "/index.html, could not be opened!",
                                 TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(TovixAlgCoreHtmloutWriteSidebar(ps, TOVIX_HTMLOUT_MAIN_PAGE), -1);
    EXPECT_EQ(TovixAlgCoreHtmloutWriteFooter(ps, TOVIX_HTMLOUT_MAIN_PAGE), -1);
    EXPECT_EQ(TovixAlgCoreHtmloutWriteLogo(nullptr), 1);
    EXPECT_EQ(TovixAlgCoreHtmloutFree(ps), 0);
}

TEST(HtmlEscape, EscapesMarkupAndNonAscii)
{
    char pc[64];
    // Decoded by hand: c3 a4 is 228, and e2 82 ac is 2*4096 + 2*64 + 44 = 8364. The lone ff is not
    // valid UTF-8 and comes out as its byte value 255.
    TovixAlgCoreHtmlEscape("a<b>&\"c'\xc3\xa4\xe2\x82\xac\xff", pc, sizeof(pc));
    EXPECT_STREQ(pc, "a&lt;b&gt;&amp;&quot;c&#39;&#228;&#8364;&#255;");
    // Cut before an entity that would not fit, never inside it.
    TovixAlgCoreHtmlEscape("ab&cd", pc, 5);
    EXPECT_STREQ(pc, "ab");
    TovixAlgCoreHtmlEscape(nullptr, pc, sizeof(pc));
    EXPECT_STREQ(pc, "");
}

TEST(ReportPlot, OpenNeedsAnExistingFolderAndAKnownDevice)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    EXPECT_NE(TovixAlgCorePlotOpen((folder + "/missing/fig.png").c_str(), "pngcairo", 0, 0, 0, 100, 100), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/missing/fig.png")));
    // Drawing without an open figure does nothing.
    const double x[2] = {0, 1};
    TovixAlgCorePlotLine(2, x, x, 1);
    // Ending without an open figure must leave the lock usable, which the later opens in this test
    // depend on.
    TovixAlgCorePlotEnd();
    {
        MessageCapture capture;
        EXPECT_NE(TovixAlgCorePlotOpen((folder + "/fig.xyz").c_str(), "no-such-device", 0, 0, 0, 100, 100), 0);
        EXPECT_TRUE(capture.contains("no-such-device", TOVIX_MESSAGE_ERROR));
    }
    // The lock is free again after a refused open: a real figure follows.
    drawFigure(folder + "/ok.png");
    EXPECT_EQ(readFileBytes(folder + "/ok.png").substr(1, 3), "PNG");
}

// Decimation: n 105, step 10 draws the 11 points 0, 10, ..., 100 (read back
// from the SVG device's polyline).
TEST(ReportPlot, DecimatedLineTakesEveryStepthPoint)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/dec.svg";
    std::vector<double> x(105), y(105);
    for (int i = 0; i < 105; i++)
    {
        x[i] = i;
        // The picked points alternate between 0 and 10, so no three of them lie on one line, and
        // all stay inside the limits set below, where nothing is clipped.
        y[i] = (i % 20) * 1.0;
    }
    ASSERT_EQ(TovixAlgCorePlotOpen(file.c_str(), "svg", 255, 255, 255, 400, 300), 0);
    TovixAlgCorePlotEnvironment(0, 110, -1, 21, 0, -2);  // no box or labels: the only polyline is ours
    TovixAlgCorePlotLineDecimated(105, 10, x.data(), y.data(), 1);
    TovixAlgCorePlotLineDecimated(105, 0, x.data(), y.data(), 1);  // refused, nothing drawn
    TovixAlgCorePlotEnd();
    const std::string svg = readFileBytes(file);
    const size_t i = svg.find("points=\"");
    ASSERT_NE(i, std::string::npos) << svg;
    // The 8 skips points=" itself, and the text runs to the closing quote.
    const std::string points = svg.substr(i + 8, svg.find('"', i + 8) - i - 8);
    // An SVG point is written as x,y, so commas count points: indices 0 to 104 in steps of 10 give
    // 11.
    EXPECT_EQ(countOf(points, ","), 11) << points;
    // A single polyline also shows that the call with step 0 drew nothing.
    EXPECT_EQ(countOf(svg, "points=\""), 1);
}

// Limits PLplot refuses (a flat minute gives equal y limits) are reported
// through the message list, and the figure still closes as a valid file.
TEST(ReportPlot, RefusedLimitsGoToTheMessageList)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/flat.svg";
    MessageCapture capture;
    ASSERT_EQ(TovixAlgCorePlotOpen(file.c_str(), "svg", 255, 255, 255, 400, 300), 0);
    TovixAlgCorePlotEnvironment(0, 60, 0, 0, 0, -2);
    TovixAlgCorePlotEnd();
    EXPECT_TRUE(capture.contains("Plot: plenv: Invalid ymin and ymax arguments", TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_NE(readFileBytes(file).find("</svg>"), std::string::npos);
}

// Figures from several threads are drawn one after the other.
TEST(ReportPlot, ConcurrentFiguresAreSerialised)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while threads run. The folder may
    // be captured by reference, since all threads are joined before it goes out of scope.
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&folder, t] { drawFigure(folder + "/t" + std::to_string(t) + ".png"); });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 4; t++)
        EXPECT_EQ(readFileBytes(folder + "/t" + std::to_string(t) + ".png").substr(1, 3), "PNG") << t;
}
