// Cardio report: the patient record of the configuration, and the calendar
// of a report (names, titles and pages of every minute, the RR statistics
// every ten minutes, the week's end) on counted and on clock time.  Time
// zone UTC and the C locale for the weekday names.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "core/common/histogram.h"
#include "core/medsigpro/cardio_report.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "medsigpro_fixture.h"

namespace
{

typedef tTovixAlgCoreCardioReport tReport;

// Seconds since the epoch of a UTC date and time.
int64_t utc(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond)
{
    struct tm t = {};
    t.tm_year = iYear - 1900;
    t.tm_mon = iMonth - 1;
    t.tm_mday = iDay;
    t.tm_hour = iHour;
    t.tm_min = iMinute;
    t.tm_sec = iSecond;
    return static_cast<int64_t>(timegm(&t));
}

int64_t g_clockNow = 0;
int64_t testClock()
{
    return g_clockNow;
}

// What the writer job gave each figure, through plot wrappers stubbed for
// the test.  The lines of the RR figures are kept whole; of the time-signal
// figures only their point count and x range (a week holds 10,080 of them).
struct DrawnFigure
{
    std::string file;
    double adEnvironment[4] = {0.0, 0.0, 0.0, 0.0};  // x min, x max, y min, y max
    std::string xLabel, yLabel, title;
    int iLinePoints = 0;
    double dLineXFirst = 0.0, dLineXLast = 0.0;
    std::vector<double> x, y;  // RR figures: the line or the points
    bool bClosed = false;
};
struct PlotRecord
{
    std::vector<DrawnFigure> figures;
    int iUnbalanced = 0;       // calls outside an open figure
};
PlotRecord g_plot;  // written by the writer job only, read once it is idle

DrawnFigure* currentStubFigure()
{
    if (g_plot.figures.empty() || g_plot.figures.back().bClosed)
    {
        g_plot.iUnbalanced++;
        return nullptr;
    }
    return &g_plot.figures.back();
}
int stubOpen(const char* pcFileName, const char*, int, int, int, int, int)
{
    g_plot.figures.emplace_back();
    g_plot.figures.back().file = pcFileName;
    return 0;
}
void stubEnd()
{
    if (DrawnFigure* f = currentStubFigure())
        f->bClosed = true;
}
void stubEnvironment(double dXMin, double dXMax, double dYMin, double dYMax, int, int)
{
    if (DrawnFigure* f = currentStubFigure())
    {
        f->adEnvironment[0] = dXMin;
        f->adEnvironment[1] = dXMax;
        f->adEnvironment[2] = dYMin;
        f->adEnvironment[3] = dYMax;
    }
}
void stubLabels(const char* pcX, const char* pcY, const char* pcTitle, int)
{
    if (DrawnFigure* f = currentStubFigure())
    {
        f->xLabel = pcX;
        f->yLabel = pcY;
        f->title = pcTitle;
    }
}
void stubLine(int iNumPoints, const double* pdX, const double* pdY, int)
{
    DrawnFigure* f = currentStubFigure();
    if (f == nullptr || iNumPoints <= 0)
        return;
    f->iLinePoints = iNumPoints;
    f->dLineXFirst = pdX[0];
    f->dLineXLast = pdX[iNumPoints - 1];
    if (f->title.compare(0, 2, "RR") == 0)
    {
        f->x.assign(pdX, pdX + iNumPoints);
        f->y.assign(pdY, pdY + iNumPoints);
    }
}
void stubPoints(int iNumPoints, const double* pdX, const double* pdY, int, int)
{
    DrawnFigure* f = currentStubFigure();
    if (f == nullptr || iNumPoints <= 0)
        return;
    f->x.assign(pdX, pdX + iNumPoints);
    f->y.assign(pdY, pdY + iNumPoints);
}
void stubBox(int, const char*, float, int, const char*, float, int)
{
    currentStubFigure();
}
void stubCharSize(double, double)
{
    currentStubFigure();
}
void stubColorMap(int, int, int, int)
{
    currentStubFigure();
}
void stubColor(int)
{
    currentStubFigure();
}
void stubWidth(double)
{
    currentStubFigure();
}
const tTovixAlgCoreCardioReportPlotter kStubPlotter = {stubOpen,   stubEnd,      stubEnvironment, stubBox,
                                                       stubLine,   stubPoints,   stubLabels,      stubCharSize,
                                                       stubColorMap, stubColor, stubWidth};

// The one figure of a title (null when there is none or more than one).
const DrawnFigure* drawnFigureTitled(const std::string& title)
{
    const DrawnFigure* psFound = nullptr;
    for (const DrawnFigure& f : g_plot.figures)
        if (f.title == title)
        {
            if (psFound != nullptr)
                return nullptr;
            psFound = &f;
        }
    return psFound;
}

class CardioReportTest : public CardioTest
{
protected:
    void SetUp() override
    {
        CardioTest::SetUp();
        const char* pcTz = std::getenv("TZ");
        m_hadTz = pcTz != nullptr;
        if (m_hadTz)
            m_tz = pcTz;
        setenv("TZ", "UTC0", 1);
        tzset();
        const char* pcLocale = std::setlocale(LC_TIME, nullptr);
        m_locale = pcLocale != nullptr ? pcLocale : "C";
        std::setlocale(LC_TIME, "C");
    }
    void TearDown() override
    {
        TovixAlgCoreCardioReportSetClock(nullptr);
        TovixAlgCoreCardioReportSetPlotter(nullptr);
        TovixAlgCoreCardioReportSetOwnWriter(true);
        g_plot = PlotRecord();
        std::setlocale(LC_TIME, m_locale.c_str());
        if (m_hadTz)
            setenv("TZ", m_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        CardioTest::TearDown();
    }
    // Runs frames of zeros until the report has completed n more minutes
    // (a frame that completes a minute lowers the fill), each minute written
    // before the next frame: the writer keeps pace as it does in real time.
    void runMinutes(tReport* ps, int n)
    {
        Rows frame(1, ps->iFrameshift);
        for (int m = 0; m < n;)
        {
            const int iFill = ps->bStartNewReport ? 0 : ps->iTimeSignalBufferFill;
            TovixAlgCoreCardioReportProcess(ps, frame.rows());
            if (ps->iTimeSignalBufferFill < iFill + ps->iFrameshift)
            {
                ++m;
                TovixAlgCoreCardioReportWaitForWriter(ps);
            }
        }
    }
    // A report under a fresh root folder of the test (the root is read at
    // init from the configured cardio report folder).
    tReport* makeReportUnderRoot(tTovixAlgCoreCommonHistogram* psHist, int iFrameshift, float fFs,
                                 const std::string& root)
    {
        if (!QDir().mkpath(QString::fromStdString(root)))
            return nullptr;
        char pcRoot[256];
        std::snprintf(pcRoot, sizeof(pcRoot), "%s", root.c_str());
        tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
        char* pcPrevious = psGlobals->pcCardioReportsPath;
        psGlobals->pcCardioReportsPath = pcRoot;
        tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, psHist, iFrameshift, fFs, 1, 0);
        psGlobals->pcCardioReportsPath = pcPrevious;
        return ps;
    }
    // The report folders below a root, sorted.
    static QStringList reportFolders(const std::string& root)
    {
        return QDir(QString::fromStdString(root)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // report_check.py over a folder: figures, pages, links, unresolved, network.
    std::vector<int> checkTree(const std::string& folder)
    {
        std::vector<int> v(5, -1);
        const std::string out = runReference("report_check.py", folder);
        std::sscanf(out.c_str(), "%d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4]);
        return v;
    }
    tTovixAlgCoreCommonHistogram* makeRrHistogram(int iLength)
    {
        return TovixAlgCoreCommonHistogramInit(psRoot, psRootProfiler, nullptr, "RWaveHistRRDuration",
                                               "RWaveHistRRDuration", kF, kFs, 1, "RR duration in seconds", 1,
                                               iLength, 1, 2.0f, 0.01f, 0.01f);
    }
    // The same, its ring full of beats of 0.8 s (null on failure).
    tTovixAlgCoreCommonHistogram* makeFullRrHistogram(int iLength)
    {
        tTovixAlgCoreCommonHistogram* psHist = makeRrHistogram(iLength);
        const float fRr = 0.8f;
        const unsigned char bNew = 1;
        for (int k = 0; psHist != nullptr && k < iLength; ++k)
            TovixAlgCoreCommonHistogramProcess(psHist, &fRr, &bNew);
        return psHist;
    }

    bool m_hadTz = false;
    std::string m_tz;
    std::string m_locale;
};

}  // namespace

// Without keys the record is the plain test record; keys behind the module
// key replace it.
TEST_F(CardioReportTest, PatientRecordFromTheConfiguration)
{
    struct Case
    {
        const char* pcIni;
        const char* pcName;
        const char* pcGender;
        const char* pcHealth;
        int iAge;
        int iHeight;
        float fWeight;
    };
    const Case cases[] = {
        {"", "Test patient", "", "", 46, 186, 91.0f},
        {"ReppcName = \"Jane Roe\"\nReppcGender = \"Female\"\nReppcHealthCondition = \"Healthy\"\nRepiAge = 30\n"
         "RepiHeight = 170\nRepfWeight = 60.5\n",
         "Jane Roe", "Female", "Healthy", 30, 170, 60.5f},
        {"ReppcName = \"<script>&; J\xc3\xbcrgen\"\n", "<script>&; J\xc3\xbcrgen", "", "", 46, 186, 91.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcIni);
        writeCardioIni(c.pcIni);
        tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, nullptr, kF, kFs, 1, 0);
        ASSERT_NE(ps, nullptr);
        EXPECT_STREQ(ps->pcName, c.pcName);
        EXPECT_STREQ(ps->pcGender, c.pcGender);
        EXPECT_STREQ(ps->pcHealthCondition, c.pcHealth);
        EXPECT_EQ(ps->iAge, c.iAge);
        EXPECT_EQ(ps->iHeight, c.iHeight);
        EXPECT_EQ(ps->fWeight, c.fWeight);
        EXPECT_TRUE(ps->bActive);
        EXPECT_TRUE(ps->bHtmlOutputActive);
        EXPECT_EQ(ps->iTimeSignalFigureLength, 60000);
        EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
    }
}

// A report started at Monday 14:23:10 (counted time): the first 10 s of
// the minute are zeros, the first figure ends at 14:24 and is named after
// it, titled "14:23 h to 14:24 h", on the page time_signal_14h of the block
// monday_12h_16h; the first RR statistics come with the figure ending at
// 14:30, and their heading names the intervals the ring holds.
TEST_F(CardioReportTest, CalendarOfAReportStartedAt142310)
{
    writeCardioIni("");
    tTovixAlgCoreCommonHistogram* psHist = makeRrHistogram(50);
    ASSERT_NE(psHist, nullptr);
    tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, psHist, kF, kFs, 1, 0);
    ASSERT_NE(ps, nullptr);
    ps->tCurrentTime = utc(2024, 5, 6, 14, 23, 10);
    const float fRr = 0.8f;
    const unsigned char bNew = 1;
    for (int k = 0; k < 20; ++k)
        TovixAlgCoreCommonHistogramProcess(psHist, &fRr, &bNew);

    Rows frame(1, kF);
    TovixAlgCoreCardioReportProcess(ps, frame.rows());
    EXPECT_STREQ(ps->pcReportTimeStamp, "2024-05-06_14-23-10");
    EXPECT_EQ(ps->iStartBlock, 6 + 3);
    EXPECT_EQ(ps->iStartHour, 2);
    EXPECT_EQ(ps->iStartMinute, 23);
    EXPECT_EQ(ps->iStartRrGroup, 2);
    EXPECT_EQ(ps->iFiguresSinceRrStatistics, 4);
    EXPECT_EQ(ps->iCurRrPage, 7);
    EXPECT_EQ(ps->iTimeSignalBufferFill, 10000 + kF);

    runMinutes(ps, 1);
    EXPECT_STREQ(ps->ppppcTimeSignalFileNames[9][2][23], "2024-05-06_14-24");
    EXPECT_STREQ(ps->ppppcTimeSignalFigureTitles[9][2][23], "14:23 h to 14:24 h");
    EXPECT_STREQ(ps->pppcTimeSignalPageFileNames[9][2], "monday_12h_16h/time_signal_14h/time_signal_14h");
    EXPECT_STREQ(ps->pcBlockTitle, "Monday: 12 to 16 o'clock");
    EXPECT_STREQ(ps->pcTimeSignalPageTitle, "Time signal: 14 o'clock");
    EXPECT_STREQ(ps->pppcRrStatisticsPageFileNames[9][2], "");
    EXPECT_EQ(ps->iCurMinute, 24);

    runMinutes(ps, 5);
    EXPECT_STREQ(ps->pppcRrStatisticsPageFileNames[9][2], "") << "no RR statistics before the figure of 14:29";
    runMinutes(ps, 1);
    EXPECT_STREQ(ps->ppppcTimeSignalFigureTitles[9][2][29], "14:29 h to 14:30 h");
    EXPECT_STREQ(ps->pppcRrStatisticsPageFileNames[9][2], "monday_12h_16h/rr_statistics_14h/rr_statistics_14h");
    EXPECT_STREQ(ps->ppppcRrStatisticsGroupTitles[9][2][2], "RR-statistics of last 20 pulses at 14:30 h");
    EXPECT_STREQ(ps->ppppcRrPoincareFigureFileNames[9][2][2], "rr_poincare_2024-05-06_14-30");
    EXPECT_STREQ(ps->ppppcRrDensityFigureFileNames[9][2][2], "rr_density_2024-05-06_14-30");
    EXPECT_STREQ(ps->ppppcRrTachogramFigureFileNames[9][2][2], "rr_tachogram_2024-05-06_14-30");
    EXPECT_STREQ(ps->pcRrStatisticsPageTitle, "RR statistics: 14 o'clock");
    EXPECT_EQ(ps->iCurRrGroup, 3);
    EXPECT_EQ(ps->iFiguresSinceRrStatistics, 1);

    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psHist), 0);
}

// Week's end on counted time (fs 250 Hz, frameshift 50): a report started
// at Saturday 23:20 draws 40 figures in the block saturday_20h_0h, RR groups
// at 23:30, 23:40, 23:50 and 0:00, and at Sunday 0:00 a second report starts
// with its own time stamp in block 0.  Without an RR histogram no RR page is
// planned.
TEST_F(CardioReportTest, WeekEndStartsASecondReport)
{
    writeCardioIni("");
    for (bool bHistogram : {true, false})
    {
        SCOPED_TRACE(bHistogram);
        tTovixAlgCoreCommonHistogram* psHist = bHistogram ? makeRrHistogram(50) : nullptr;
        tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, psHist, 50, 250.0f, 1, 0);
        ASSERT_NE(ps, nullptr);
        ps->tCurrentTime = utc(2024, 5, 11, 23, 20, 0);
        runMinutes(ps, 40);
        EXPECT_EQ(ps->iNumReportsStarted, 1);
        EXPECT_TRUE(ps->bStartNewReport);
        EXPECT_STREQ(ps->pppcTimeSignalPageFileNames[41][3], "saturday_20h_0h/time_signal_23h/time_signal_23h");
        EXPECT_STREQ(ps->ppppcTimeSignalFigureTitles[41][3][59], "23:59 h to 00:00 h");
        EXPECT_STREQ(ps->ppppcTimeSignalFileNames[41][3][59], "2024-05-12_00-00");
        int iGroups = 0;
        for (int g = 0; g < TOVIX_CARDIO_REPORT_RR_GROUPS; ++g)
            iGroups += ps->ppppcRrStatisticsGroupTitles[41][3][g][0] != '\0' ? 1 : 0;
        EXPECT_EQ(iGroups, bHistogram ? 4 : 0);
        EXPECT_STREQ(ps->pppcRrStatisticsPageFileNames[41][3],
                     bHistogram ? "saturday_20h_0h/rr_statistics_23h/rr_statistics_23h" : "");

        runMinutes(ps, 5);
        EXPECT_EQ(ps->iNumReportsStarted, 2);
        EXPECT_STREQ(ps->pcReportTimeStamp, "2024-05-12_00-00-00");
        EXPECT_EQ(ps->iStartBlock, 0);
        EXPECT_EQ(ps->iCurBlock, 0);
        EXPECT_EQ(ps->iCurMinute, 5);
        EXPECT_STREQ(ps->pppcTimeSignalPageFileNames[0][0], "sunday_0h_4h/time_signal_00h/time_signal_00h");
        EXPECT_STREQ(ps->ppppcTimeSignalFileNames[0][0][4], "2024-05-12_00-05");
        EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
        EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psHist), 0);
    }
}

// On clock time every figure is named by the clock when it completes (a
// clock that has run ahead names the second figure after 14:26), while the
// indices count figures.
TEST_F(CardioReportTest, RealTimeStampsComeFromTheClock)
{
    writeCardioIni("");
    TovixAlgCoreCardioReportSetClock(testClock);
    g_clockNow = utc(2024, 5, 6, 14, 23, 10);
    tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, nullptr, kF, kFs, 1, 0);
    ASSERT_NE(ps, nullptr);
    ps->bRealTimeProcessing = 1;
    Rows frame(1, kF);
    TovixAlgCoreCardioReportProcess(ps, frame.rows());
    EXPECT_STREQ(ps->pcReportTimeStamp, "2024-05-06_14-23-10");
    g_clockNow = utc(2024, 5, 6, 14, 24, 30);
    runMinutes(ps, 1);
    EXPECT_STREQ(ps->ppppcTimeSignalFileNames[9][2][23], "2024-05-06_14-24");
    EXPECT_STREQ(ps->ppppcTimeSignalFigureTitles[9][2][23], "14:23 h to 14:24 h");
    g_clockNow = utc(2024, 5, 6, 14, 26, 5);
    runMinutes(ps, 1);
    EXPECT_STREQ(ps->ppppcTimeSignalFileNames[9][2][24], "2024-05-06_14-26");
    EXPECT_EQ(ps->iCurMinute, 25);
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
}

// Output under a configured root (counted time from Monday 14:23:10, 8
// minutes at 1 kHz, a name with markup): one report folder, the minute
// figures and the first RR figures where the calendar puts them, every
// figure well-formed, every link resolving, nothing from the network, the
// patient name escaped on the main page.  A second start in the same second
// gets a folder of its own.
TEST_F(CardioReportTest, WritesFoldersFiguresAndPagesUnderTheRoot)
{
    writeCardioIni("");
    const std::string root = m_folder + "reports";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root)));
    char pcRoot[256];
    std::snprintf(pcRoot, sizeof(pcRoot), "%s", root.c_str());  // no separator: the report adds one
    tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
    char* pcPrevious = psGlobals->pcCardioReportsPath;
    psGlobals->pcCardioReportsPath = pcRoot;
    tTovixAlgCoreCommonHistogram* psHist = makeRrHistogram(50);
    ASSERT_NE(psHist, nullptr);
    tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, psHist, kF, kFs, 1, 0);
    psGlobals->pcCardioReportsPath = pcPrevious;
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(std::string(ps->pcReportsDirectory), root + "/");
    std::snprintf(ps->pcName, sizeof(ps->pcName), "%s", "<script>alert(1)</script> & J\xc3\xbcrgen;");
    const float fRr = 0.8f;
    const unsigned char bNew = 1;
    for (int k = 0; k < 20; ++k)
        TovixAlgCoreCommonHistogramProcess(psHist, &fRr, &bNew);
    const int64_t tStart = utc(2024, 5, 6, 14, 23, 10);
    ps->tCurrentTime = tStart;
    runMinutes(ps, 8);
    EXPECT_EQ(ps->sMinute.iSampleStep, 4) << "fewer than 400 points per second";
    EXPECT_EQ(ps->iNumMinutesWritten, 8);
    EXPECT_EQ(ps->iNumMinutesSkipped, 0);

    const QStringList reports = QDir(QString::fromStdString(root)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(reports.size(), 1) << reports.join(' ').toStdString();
    EXPECT_TRUE(reports[0].startsWith("cardio_report_")) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].endsWith("_2024-05-06_14-23-10")) << reports[0].toStdString();
    const std::string report = root + "/" + reports[0].toStdString() + "/";
    for (const char* pcFile :
         {"cardio_report_overview.html", "styles/styles.css", "monday_12h_16h/time_signal_14h/time_signal_14h.html",
          "monday_12h_16h/time_signal_14h/figures/2024-05-06_14-24.svg",
          "monday_12h_16h/time_signal_14h/figures/2024-05-06_14-31.svg",
          "monday_12h_16h/rr_statistics_14h/rr_statistics_14h.html",
          "monday_12h_16h/rr_statistics_14h/figures/rr_poincare_2024-05-06_14-30.svg",
          "monday_12h_16h/rr_statistics_14h/figures/rr_density_2024-05-06_14-30.svg",
          "monday_12h_16h/rr_statistics_14h/figures/rr_tachogram_2024-05-06_14-30.svg"})
        EXPECT_TRUE(QFile::exists(QString::fromStdString(report + pcFile))) << pcFile;
    // Every 4th sample of the minute at 1 kHz: 15000 points.  The device
    // writes a long line as polylines of up to 256 points in the curve's
    // colour (36, 81, 133), each starting at the end of the one before.
    const std::string svg = readFileBytes(report + "monday_12h_16h/time_signal_14h/figures/2024-05-06_14-25.svg");
    size_t uPoints = 0, uPolylines = 0;
    for (size_t i = svg.find("<polyline"); i != std::string::npos; i = svg.find("<polyline", i + 1))
    {
        const std::string element = svg.substr(i, svg.find("/>", i) - i);
        if (element.find("#245185") == std::string::npos)
            continue;
        const size_t p = element.find("points=\"");
        if (p == std::string::npos)
            continue;
        const std::string points = element.substr(p + 8, element.find('"', p + 8) - p - 8);
        uPoints += size_t(std::count(points.begin(), points.end(), ','));
        uPolylines++;
    }
    EXPECT_EQ(uPoints - (uPolylines - 1), 15000u) << uPolylines << " polylines";
    const std::string main = readFileBytes(report + "cardio_report_overview.html");
    EXPECT_NE(main.find("<tr><td>Name</td><td>&lt;script&gt;alert(1)&lt;/script&gt; &amp; J"), std::string::npos)
        << main;
    EXPECT_EQ(main.find("<script>alert"), std::string::npos);
    EXPECT_NE(main.find("<tr><td>Age</td><td>46 years</td></tr>"), std::string::npos);
    const std::string page = readFileBytes(report + "monday_12h_16h/time_signal_14h/time_signal_14h.html");
    EXPECT_NE(page.find("alt=\"14:23 h to 14:24 h\""), std::string::npos);
    EXPECT_NE(page.find("alt=\"14:30 h to 14:31 h\""), std::string::npos);
    const std::string rr = readFileBytes(report + "monday_12h_16h/rr_statistics_14h/rr_statistics_14h.html");
    EXPECT_NE(rr.find("<H2>RR-statistics of last 20 pulses at 14:30 h</H2>"), std::string::npos);

    int iFigures = 0, iPages = 0, iLinks = 0, iUnresolved = -1, iNetwork = -1;
    const std::string check = runReference("report_check.py", root);
    ASSERT_EQ(std::sscanf(check.c_str(), "%d %d %d %d %d", &iFigures, &iPages, &iLinks, &iUnresolved, &iNetwork), 5)
        << check;
    EXPECT_EQ(iFigures, 8 + 3);
    EXPECT_GE(iPages, 3);
    EXPECT_GT(iLinks, 8);
    EXPECT_EQ(iUnresolved, 0);
    EXPECT_EQ(iNetwork, 0);

    // A second report started in the same second.
    TovixAlgCoreCardioReportReset(ps);
    ps->tCurrentTime = tStart;
    runMinutes(ps, 1);
    EXPECT_TRUE(QDir(QString::fromStdString(root + "/" + reports[0].toStdString() + "_2")).exists());
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psHist), 0);
}

// Without a configured root nothing is written, not even relative to the
// working directory.
TEST_F(CardioReportTest, WritesNothingWithoutARoot)
{
    writeCardioIni("");
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(m_folder)));
    const QStringList before = QDir(QString::fromStdString(m_folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, nullptr, kF, kFs, 1, 0);
    ASSERT_NE(ps, nullptr);
    ps->tCurrentTime = utc(2024, 5, 6, 14, 23, 10);
    runMinutes(ps, 2);
    EXPECT_EQ(ps->iNumMinutesWritten, 2);
    EXPECT_EQ(QDir(QString::fromStdString(m_folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
    QDir::setCurrent(cwd);
}

// The report root as the main settings give it: without a separator at its
// end, with one (as the settings' comment asks for), or relative to the
// working folder (like the recordings folder; made there when missing).
// Each gets its report folder with the overview page below that root.
TEST_F(CardioReportTest, ReportRootWithOrWithoutSeparatorOrRelative)
{
    writeCardioIni("");
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(m_folder)));
    struct Case
    {
        const char* pcName;
        std::string configured;  // pcCardioReportsPath
        std::string root;        // where the report must land
        bool bMake;              // the test makes the root first
    } const cases[] = {
        {"absolute", m_folder + "root_plain", m_folder + "root_plain", true},
        {"absolute with separator", m_folder + "root_slash/", m_folder + "root_slash", true},
        {"relative", "root_relative/", m_folder + "root_relative", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        if (c.bMake)
        {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(c.root)));
        }
        char pcRoot[256];
        std::snprintf(pcRoot, sizeof(pcRoot), "%s", c.configured.c_str());
        tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
        char* pcPrevious = psGlobals->pcCardioReportsPath;
        psGlobals->pcCardioReportsPath = pcRoot;
        tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, nullptr, kF, kFs, 1, 0);
        psGlobals->pcCardioReportsPath = pcPrevious;
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(std::string(ps->pcReportsDirectory), c.root + "/");
        ps->tCurrentTime = utc(2024, 5, 6, 14, 23, 0);
        runMinutes(ps, 1);
        EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
        const QStringList reports = reportFolders(c.root);
        ASSERT_EQ(reports.size(), 1) << reports.join(' ').toStdString();
        EXPECT_TRUE(QFile::exists(QString::fromStdString(c.root + "/" + reports[0].toStdString() +
                                                         "/cardio_report_overview.html")));
    }
    QDir::setCurrent(cwd);
}

// Week's end with output (counted time from Saturday 23:20 UTC, 45 minutes
// at 250 Hz, frameshift 50, beats of 0.8 s): the first report holds the
// block saturday_20h_0h with time_signal_23h (40 minute figures) and four RR
// groups (23:30, 23:40, 23:50, 0:00); at Sunday 0:00 its main page is
// written once more and a second report folder with its own time stamp
// takes the remaining 5 minutes.  Every figure parses, every link resolves.
TEST_F(CardioReportTest, WeekEndWithOutput)
{
    writeCardioIni("");
    const std::string root = m_folder + "weekend";
    tTovixAlgCoreCommonHistogram* psHist = makeRrHistogram(100);
    ASSERT_NE(psHist, nullptr);
    tReport* ps = makeReportUnderRoot(psHist, 50, 250.0f, root);
    ASSERT_NE(ps, nullptr);
    ps->tCurrentTime = utc(2024, 5, 11, 23, 20, 0);
    const float fRr = 0.8f;
    const unsigned char bNew = 1;
    for (int m = 0; m < 45; ++m)
    {
        for (int k = 0; k < 75; ++k)
            TovixAlgCoreCommonHistogramProcess(psHist, &fRr, &bNew);
        runMinutes(ps, 1);
    }
    EXPECT_EQ(ps->sMinute.iSampleStep, 1) << "every sample below 400 Hz";
    const QStringList reports = reportFolders(root);
    ASSERT_EQ(reports.size(), 2) << reports.join(' ').toStdString();
    EXPECT_TRUE(reports[0].endsWith("_2024-05-11_23-20-00")) << reports[0].toStdString();
    EXPECT_TRUE(reports[1].endsWith("_2024-05-12_00-00-00")) << reports[1].toStdString();
    const std::string first = root + "/" + reports[0].toStdString() + "/";
    const std::string second = root + "/" + reports[1].toStdString() + "/";
    const QDir figures(QString::fromStdString(first + "saturday_20h_0h/time_signal_23h/figures"));
    EXPECT_EQ(figures.entryList(QDir::Files).size(), 40);
    const QDir rr(QString::fromStdString(first + "saturday_20h_0h/rr_statistics_23h/figures"));
    EXPECT_EQ(rr.entryList(QDir::Files).size(), 4 * 3);
    const std::string rrPage = readFileBytes(first + "saturday_20h_0h/rr_statistics_23h/rr_statistics_23h.html");
    for (const char* pcAt : {"23:30 h", "23:40 h", "23:50 h", "00:00 h"})
        EXPECT_NE(rrPage.find(std::string("pulses at ") + pcAt + "</H2>"), std::string::npos) << pcAt;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(first + "cardio_report_overview.html")));
    EXPECT_EQ(QDir(QString::fromStdString(second + "sunday_0h_4h/time_signal_00h/figures")).entryList(QDir::Files).size(),
              5);
    const std::vector<int> check = checkTree(root);
    EXPECT_EQ(check[0], 40 + 12 + 5);
    EXPECT_EQ(check[3], 0) << "unresolved links";
    EXPECT_EQ(check[4], 0) << "network links";
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psHist), 0);
}

// The autumn change of central European time on counted time: from
// 02:55 CEST to 02:05 CET (10 minutes) the hour 02 comes twice; its folders
// exist already the second time, which is no failure, so the output stays
// on and every link resolves.
TEST_F(CardioReportTest, AutumnClockChangeKeepsTheOutput)
{
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    writeCardioIni("");
    const std::string root = m_folder + "autumn";
    tReport* ps = makeReportUnderRoot(nullptr, 50, 250.0f, root);
    ASSERT_NE(ps, nullptr);
    ps->tCurrentTime = utc(2024, 10, 27, 0, 55, 0);  // 02:55 CEST
    MessageCapture capture;
    runMinutes(ps, 10);
    EXPECT_FALSE(capture.contains("Could not create directory")) << capture.dump();
    ASSERT_NE(ps->psHtmlout, nullptr);
    EXPECT_TRUE(ps->psHtmlout->bActive);
    EXPECT_STREQ(ps->pcMinuteTimeStamp, "2024-10-27_02-05");
    EXPECT_STREQ(ps->pppcTimeSignalPageFileNames[0][3], "sunday_0h_4h/time_signal_02h/time_signal_02h");
    const std::vector<int> check = checkTree(root);
    EXPECT_GT(check[0], 0);
    EXPECT_EQ(check[3], 0) << "unresolved links";
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
}

// A whole counted week without output (the calendar alone, nothing drawn):
// from Sunday 0:00 every block and hour gets its page names, the RR groups
// come every ten minutes, and exactly at the next Sunday 0:00 a second
// report starts.
TEST_F(CardioReportTest, WholeWeekCalendar)
{
    writeCardioIni("");
    tTovixAlgCoreCommonHistogram* psHist = makeFullRrHistogram(10);
    ASSERT_NE(psHist, nullptr);
    tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, psHist, 50, 250.0f, 1, 0);
    ASSERT_NE(ps, nullptr);
    ps->tCurrentTime = utc(2024, 5, 5, 0, 0, 0);  // Sunday
    runMinutes(ps, 7 * 24 * 60 - 1);
    EXPECT_EQ(ps->iNumReportsStarted, 1);
    int iPages = 0, iRrPages = 0, iGroups = 0;
    for (int b = 0; b < 42; ++b)
        for (int h = 0; h < 4; ++h)
        {
            iPages += ps->pppcTimeSignalPageFileNames[b][h][0] != '\0' ? 1 : 0;
            iRrPages += ps->pppcRrStatisticsPageFileNames[b][h][0] != '\0' ? 1 : 0;
            for (int g = 0; g < 6; ++g)
                iGroups += ps->ppppcRrStatisticsGroupTitles[b][h][g][0] != '\0' ? 1 : 0;
        }
    EXPECT_EQ(iPages, 168);
    EXPECT_EQ(iRrPages, 168);
    EXPECT_EQ(iGroups, 168 * 6 - 1) << "the group of the last minute comes with it";
    EXPECT_STREQ(ps->pppcTimeSignalPageFileNames[41][3], "saturday_20h_0h/time_signal_23h/time_signal_23h");
    runMinutes(ps, 2);
    EXPECT_EQ(ps->iNumReportsStarted, 2);
    EXPECT_STREQ(ps->pcReportTimeStamp, "2024-05-12_00-00-00");
    EXPECT_EQ(ps->iNumMinutesWritten, 7 * 24 * 60 + 1);
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psHist), 0);
}

// Patient data and recording time reach the report as one request, taken at
// the next report start: the running report keeps its record, the next one
// (after a reset) shows the new name and starts at the recording time.
TEST_F(CardioReportTest, RequestIsTakenAtTheNextReportStart)
{
    writeCardioIni("");
    tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, nullptr, kF, kFs, 1, 0);
    ASSERT_NE(ps, nullptr);
    ps->tCurrentTime = utc(2024, 5, 6, 14, 23, 10);
    Rows frame(1, kF);
    TovixAlgCoreCardioReportProcess(ps, frame.rows());
    tTovixAlgCoreCardioReportRequest sRequest = {};
    TovixAlgCoreCardioReportCopyText("<script>&; J\xc3\xbcrgen", sRequest.pcName);
    TovixAlgCoreCardioReportCopyText("female", sRequest.pcGender);
    sRequest.iAge = 50;
    sRequest.iHeight = 170;
    sRequest.fWeight = 60.5f;
    sRequest.tRecordingTime = utc(2023, 1, 2, 3, 4, 5);
    EXPECT_EQ(TovixAlgCoreCardioReportRequestSettings(ps, &sRequest), 0);
    runMinutes(ps, 1);
    EXPECT_STREQ(ps->pcName, "Test patient") << "a running report keeps its record";
    TovixAlgCoreCardioReportReset(ps);
    TovixAlgCoreCardioReportProcess(ps, frame.rows());
    EXPECT_STREQ(ps->pcName, "<script>&; J\xc3\xbcrgen");
    EXPECT_STREQ(ps->pcGender, "female");
    EXPECT_EQ(ps->iAge, 50);
    EXPECT_EQ(ps->fWeight, 60.5f);
    EXPECT_STREQ(ps->pcReportTimeStamp, "2023-01-02_03-04-05");
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
}

// Texts the configuration file cannot keep are refused with a message that
// names the character; long texts are cut at a character boundary.
TEST_F(CardioReportTest, RequestTextsAreCheckedAndCutOnCharacters)
{
    writeCardioIni("");
    tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, nullptr, kF, kFs, 1, 0);
    ASSERT_NE(ps, nullptr);
    struct Case
    {
        const char* pcName;
        int iResult;
        const char* pcMessage;
    };
    const Case cases[] = {
        {"Jane \"JR\" Roe", 1, "the character \""},
        {"100% Roe", 1, "the character %"},
        {"Jane\nRoe", 1, "the control character 0x0A"},
        {"<b>Roe</b> & sons; \xc3\x84rger", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreCardioReportRequest sRequest = {};
        TovixAlgCoreCardioReportCopyText(c.pcName, sRequest.pcName);
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreCardioReportRequestSettings(ps, &sRequest), c.iResult);
        if (c.iResult != 0)
        {
            EXPECT_TRUE(capture.contains(std::string("patient name holds ") + c.pcMessage, 2)) << capture.dump();
        }
    }
    // 127 two-byte letters and one more: the cut falls before the letter
    // that would be split.
    std::string longName;
    for (int k = 0; k < 130; ++k)
        longName += "\xc3\xa4";
    char pcCut[256];
    TovixAlgCoreCardioReportCopyText(longName.c_str(), pcCut);
    EXPECT_EQ(std::string(pcCut), longName.substr(0, 254));
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
}

// A builder thread hands requests over while the processing thread runs
// frames and report starts: every start takes a whole request (name and age
// belong together), nothing is lost or leaked.
TEST_F(CardioReportTest, RequestsFromAnotherThreadWhileProcessing)
{
    writeCardioIni("");
    tReport* ps = TovixAlgCoreCardioReportInit(psRoot, psRootProfiler, nullptr, kF, kFs, 1, 0);
    ASSERT_NE(ps, nullptr);
    std::atomic<bool> bDone{false};
    std::thread builder([&] {
        for (int k = 0; k < 2000; ++k)
        {
            tTovixAlgCoreCardioReportRequest sRequest = {};
            std::snprintf(sRequest.pcName, sizeof(sRequest.pcName), "patient %d", k);
            sRequest.iAge = k;
            sRequest.tRecordingTime = utc(2024, 5, 6, 14, 0, 0);
            TovixAlgCoreCardioReportRequestSettings(ps, &sRequest);
        }
        bDone.store(true);
    });
    Rows frame(1, kF);
    int iMismatches = 0;
    for (int f = 0; !bDone.load() || f < 10; ++f)
    {
        if (f % 3 == 0)
            TovixAlgCoreCardioReportReset(ps);
        TovixAlgCoreCardioReportProcess(ps, frame.rows());
        if (ps->iAge != 46)
        {
            char pcExpected[64];
            std::snprintf(pcExpected, sizeof(pcExpected), "patient %d", ps->iAge);
            iMismatches += std::string(ps->pcName) != pcExpected ? 1 : 0;
        }
    }
    builder.join();
    TovixAlgCoreCardioReportReset(ps);
    TovixAlgCoreCardioReportProcess(ps, frame.rows());
    EXPECT_EQ(iMismatches, 0);
    EXPECT_STREQ(ps->pcName, "patient 1999");
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
}

// The RR figures against the ring they show, computed here from the values
// pushed (not from the ring): a ring of N intervals that has wrapped, its
// oldest beat 252 s, 300 s, 600 s or 7200 s before the newest.  The
// tachogram plots the intervals in the order they came, at minus the time
// still to come after each, in seconds up to 300 s, in minutes below 7200 s
// and in hours from there; its axis runs from 1.1 times the oldest time to 0
// (-11 to 0 minutes for 600 s).  The density is the count of each bin over
// the ring (values in [0.01 (l-1), 0.01 l) + 0.01 in bin l) over their sum,
// at the bin centres 0.01 + (l - 0.5) 0.01.  The Poincare plot pairs each
// interval with the next.
//
// Tolerances: the times are sums of the same floats in double (relative
// 1e-12 of the span); the bin centres are float arithmetic near 2 s (two
// roundings, 2.5e-7); the densities are float quotients (one rounding,
// 6e-8 relative).
TEST_F(CardioReportTest, RrFiguresShowTheRingAsComputedIndependently)
{
    struct Case
    {
        int iNumIntervals;
        const char* pcUnit;
        double dScale;
        double dAxisMin;  // the axis's left end the span gives, in its unit
    };
    const Case cases[] = {
        {253, "Time in seconds", 1.0, -1.1 * 252.0},
        {301, "Time in seconds", 1.0, -330.0},
        {601, "Time in minutes", 1.0 / 60.0, -11.0},
        {7201, "Time in hours", 1.0 / 3600.0, -2.2},
    };
    // Four intervals of n/128 s summing to exactly 4 s (so that 300 s is the
    // boundary itself), each at least 2 ms from a bin edge.
    const float afPattern[4] = {0.7578125f, 1.2421875f, 0.8828125f, 1.1171875f};
    TovixAlgCoreCardioReportSetPlotter(&kStubPlotter);
    writeCardioIni("");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iNumIntervals);
        g_plot = PlotRecord();
        const int N = c.iNumIntervals;
        tTovixAlgCoreCommonHistogram* psHist = makeRrHistogram(N);
        ASSERT_NE(psHist, nullptr);
        std::vector<float> pushed;
        const unsigned char bNew = 1;
        for (int k = 0; k < N + 137; ++k)
        {
            pushed.push_back(afPattern[k % 4]);
            TovixAlgCoreCommonHistogramProcess(psHist, &pushed.back(), &bNew);
        }
        const std::vector<float> ring(pushed.end() - N, pushed.end());
        tReport* ps = makeReportUnderRoot(psHist, 50, 250.0f, m_folder + "rr_" + std::to_string(N));
        ASSERT_NE(ps, nullptr);
        ps->tCurrentTime = utc(2024, 5, 6, 14, 23, 10);
        for (int m = 0; m < 11 && drawnFigureTitled("RR Tachogram") == nullptr; ++m)
        {
            runMinutes(ps, 1);
            TovixAlgCoreJobmanWait(ps->sWriterJob);
        }
        EXPECT_EQ(g_plot.iUnbalanced, 0);

        // Tachogram.
        const DrawnFigure* psTacho = drawnFigureTitled("RR Tachogram");
        ASSERT_NE(psTacho, nullptr);
        EXPECT_EQ(psTacho->xLabel, c.pcUnit);
        ASSERT_EQ(psTacho->x.size(), size_t(N));
        long double ldLater = 0.0L;
        std::vector<double> times(N);
        for (int k = N - 1; k >= 0; --k)
        {
            times[k] = static_cast<double>(-ldLater) * c.dScale;
            ldLater += ring[k];
        }
        const double dSpan = -times[0];
        for (int k = 0; k < N; ++k)
        {
            ASSERT_NEAR(psTacho->x[k], times[k], 1e-12 * dSpan) << "interval " << k;
            ASSERT_EQ(psTacho->y[k], double(ring[k])) << "interval " << k;
        }
        EXPECT_NEAR(psTacho->adEnvironment[0], 1.1 * times[0], 1e-12 * dSpan);
        EXPECT_NEAR(psTacho->adEnvironment[0], c.dAxisMin, 1e-4 * std::fabs(c.dAxisMin)) << "the nominal axis";
        EXPECT_EQ(psTacho->adEnvironment[1], 0.0);
        EXPECT_EQ(psTacho->adEnvironment[2], 0.0);
        EXPECT_EQ(psTacho->adEnvironment[3], 2.0);

        // Density.
        const DrawnFigure* psDensity = drawnFigureTitled("RR density");
        ASSERT_NE(psDensity, nullptr);
        const int Nb = psHist->iNumBins;
        ASSERT_EQ(Nb, 199);
        ASSERT_EQ(psDensity->x.size(), size_t(Nb));
        std::vector<double> counts(Nb, 0.0);
        double dBinned = 0.0;
        for (float v : ring)
        {
            const int l = v < 0.01 ? 0 : int(std::floor((double(v) - 0.01) / 0.01)) + 1;
            if (l < Nb)
            {
                counts[l] += 1.0;
                dBinned += 1.0;
            }
        }
        ASSERT_EQ(dBinned, double(N));
        int iFilled = 0;
        for (int l = 0; l < Nb; ++l)
        {
            ASSERT_NEAR(psDensity->x[l], 0.01 + (l - 0.5) * 0.01, 2.5e-7) << "bin " << l;
            const double dExpected = counts[l] / dBinned;
            ASSERT_NEAR(psDensity->y[l], dExpected, 6e-8 * dExpected) << "bin " << l;
            iFilled += counts[l] > 0.0 ? 1 : 0;
        }
        EXPECT_EQ(iFilled, 4);
        double dMax = 0.0;
        for (double d : counts)
            dMax = std::max(dMax, d / dBinned);
        EXPECT_NEAR(psDensity->adEnvironment[0], 0.01, 1e-7);
        EXPECT_NEAR(psDensity->adEnvironment[1], 2.0, 1e-7);
        EXPECT_NEAR(psDensity->adEnvironment[3], 1.2 * dMax, 1e-7 * dMax);
        EXPECT_EQ(psDensity->xLabel, "RR-duration in seconds");
        EXPECT_EQ(psDensity->yLabel, "Empirical probability density");

        // Poincare plot: each interval against the next, in the order they came.
        const DrawnFigure* psPoincare = drawnFigureTitled("RR Poincare");
        ASSERT_NE(psPoincare, nullptr);
        ASSERT_EQ(psPoincare->x.size(), size_t(N - 1));
        for (int k = 0; k + 1 < N; ++k)
        {
            ASSERT_EQ(psPoincare->x[k], double(ring[k])) << k;
            ASSERT_EQ(psPoincare->y[k], double(ring[k + 1])) << k;
        }
        EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
        EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psHist), 0);
    }
}

// A whole counted week with its pages, the plot wrappers stubbed (nothing
// drawn, no figure file): from Sunday 0:00, 10,080 minute figures over 60 s
// of 15,000 samples each, every ten minutes the three RR figures (1,008
// groups, the last with the minute that ends the week), each figure opened
// in the figure folder of its block and hour under the name the calendar
// gave it; 42 block folders of 4 hours with their pages.  The minute after
// the week starts the second report.  (Figures drawn for real, with every
// link resolving, are the week-end test's.)
TEST_F(CardioReportTest, WholeWeekWithStubbedPlotWrappers)
{
    TovixAlgCoreCardioReportSetPlotter(&kStubPlotter);
    writeCardioIni("");
    // The hour page is rewritten every minute (about 1 GB over the week, 72
    // MB kept): in memory where the machine offers a memory file system.
    QTemporaryDir memory(QStringLiteral("/dev/shm/tovix_cardio_week_XXXXXX"));
    const std::string root = memory.isValid() ? memory.path().toStdString() + "/week" : m_folder + "week";
    tTovixAlgCoreCommonHistogram* psHist = makeFullRrHistogram(10);
    ASSERT_NE(psHist, nullptr);
    tReport* ps = makeReportUnderRoot(psHist, 50, 250.0f, root);
    ASSERT_NE(ps, nullptr);
    ps->tCurrentTime = utc(2024, 5, 5, 0, 0, 0);  // Sunday
    const int iWeek = 7 * 24 * 60;
    runMinutes(ps, iWeek);
    TovixAlgCoreJobmanWait(ps->sWriterJob);
    EXPECT_EQ(ps->iNumMinutesWritten, iWeek);
    EXPECT_EQ(ps->iNumMinutesSkipped, 0);
    EXPECT_EQ(g_plot.iUnbalanced, 0);
    QStringList reports = reportFolders(root);
    ASSERT_EQ(reports.size(), 1) << reports.join(' ').toStdString();
    const std::string report = root + "/" + reports[0].toStdString() + "/";

    // The figures in the order drawn: per minute its time signal, every
    // tenth minute the three RR figures after it.
    static const char* const kDays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday",
                                        "saturday"};
    static const char* const kBlocks[] = {"0h_4h", "4h_8h", "8h_12h", "12h_16h", "16h_20h", "20h_0h"};
    size_t uFigure = 0;
    int iWrong = 0;
    for (int m = 0; m < iWeek && uFigure < g_plot.figures.size(); ++m)
    {
        const int64_t tEnd = utc(2024, 5, 5, 0, 0, 0) + 60 * int64_t(m + 1);
        const int iHour = (m / 60) % 24;
        char pcFolder[128], pcEnd[32], pcStart[16], pcTo[16];
        std::snprintf(pcFolder, sizeof(pcFolder), "%s%s_%s/", report.c_str(), kDays[m / 1440], kBlocks[iHour / 4]);
        const time_t t = static_cast<time_t>(tEnd);
        struct tm sEnd;
        gmtime_r(&t, &sEnd);
        std::strftime(pcEnd, sizeof(pcEnd), "%Y-%m-%d_%H-%M", &sEnd);
        std::strftime(pcTo, sizeof(pcTo), "%H:%M", &sEnd);
        std::snprintf(pcStart, sizeof(pcStart), "%02d:%02d", iHour, m % 60);
        const DrawnFigure& f = g_plot.figures[uFigure++];
        char pcExpected[256];
        std::snprintf(pcExpected, sizeof(pcExpected), "%stime_signal_%02dh/figures/%s.svg", pcFolder, iHour, pcEnd);
        const bool bTimeOk = f.file == pcExpected && f.title == std::string(pcStart) + " h to " + pcTo + " h" &&
                             f.bClosed && f.adEnvironment[0] == 0.0 && f.adEnvironment[1] == 60.0 &&
                             f.iLinePoints == 15000 && f.dLineXFirst == 0.0 &&
                             std::fabs(f.dLineXLast - 59.996) < 4e-6;
        if (!bTimeOk && iWrong++ < 5)
            ADD_FAILURE() << "minute " << m << ": " << f.file << " \"" << f.title << "\", expected " << pcExpected;
        if ((m + 1) % 10 != 0)
            continue;
        // The RR figures of the hour the ten minutes end in (the last group
        // of an hour belongs to the hour before).
        const int iRrHour = (m / 60) % 24;
        const char* const apcKinds[] = {"poincare", "density", "tachogram"};
        const char* const apcTitles[] = {"RR Poincare", "RR density", "RR Tachogram"};
        for (int k = 0; k < 3 && uFigure < g_plot.figures.size(); ++k)
        {
            const DrawnFigure& r = g_plot.figures[uFigure++];
            std::snprintf(pcExpected, sizeof(pcExpected), "%srr_statistics_%02dh/figures/rr_%s_%s.svg", pcFolder,
                          iRrHour, apcKinds[k], pcEnd);
            if ((r.file != pcExpected || r.title != apcTitles[k] || !r.bClosed) && iWrong++ < 5)
                ADD_FAILURE() << "minute " << m << ": " << r.file << " \"" << r.title << "\", expected "
                              << pcExpected;
        }
    }
    EXPECT_EQ(iWrong, 0);
    EXPECT_EQ(uFigure, g_plot.figures.size());
    EXPECT_EQ(g_plot.figures.size(), size_t(iWeek + 3 * iWeek / 10));

    const QDir first(QString::fromStdString(report));
    EXPECT_EQ(first.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 42 + 2) << "42 blocks, styles, figures";
    int iPages = 0;
    for (int d = 0; d < 7; ++d)
        for (int b = 0; b < 6; ++b)
            for (int h = 0; h < 4; ++h)
            {
                const std::string hour = std::to_string(4 * b + h);
                const std::string hh = hour.size() == 1 ? "0" + hour : hour;
                const std::string block = report + kDays[d] + "_" + kBlocks[b] + "/";
                for (const std::string& page : {block + "time_signal_" + hh + "h/time_signal_" + hh + "h.html",
                                                block + "rr_statistics_" + hh + "h/rr_statistics_" + hh + "h.html"})
                    iPages += QFile::exists(QString::fromStdString(page)) ? 1 : 0;
            }
    EXPECT_EQ(iPages, 2 * 168);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(report + "cardio_report_overview.html")));

    runMinutes(ps, 1);
    TovixAlgCoreJobmanWait(ps->sWriterJob);
    EXPECT_EQ(ps->iNumReportsStarted, 2);
    reports = reportFolders(root);
    ASSERT_EQ(reports.size(), 2) << reports.join(' ').toStdString();
    EXPECT_TRUE(reports[1].endsWith("_2024-05-12_00-00-00")) << reports[1].toStdString();
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psHist), 0);
}

namespace
{
// Every file below a folder (relative path -> contents), the evaluation time
// stamp of the page footers cut out (the wall clock of the writing).
std::map<std::string, std::string> treeWithoutStamps(const std::string& folder)
{
    std::map<std::string, std::string> files;
    const QDir root(QString::fromStdString(folder));
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    const std::regex stamp(" Evaluation performed at: [^h]*h\\. ");
    while (it.hasNext())
    {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        files[root.relativeFilePath(path).toStdString()] =
            std::regex_replace(std::string(bytes.constData(), size_t(bytes.size())), stamp, " (stamp) ");
    }
    return files;
}

std::thread::id g_drawingThread;
int stubOpenNotingThread(const char* pcFileName, const char* pcDevice, int iRed, int iGreen, int iBlue, int iWidth,
                         int iHeight)
{
    g_drawingThread = std::this_thread::get_id();
    return stubOpen(pcFileName, pcDevice, iRed, iGreen, iBlue, iWidth, iHeight);
}
}  // namespace

// Without a job pool the minutes are written on the report's own writer
// thread, with the program's pool on its worker, and where the writer is
// put back into the frame as it was before that thread: 12 minutes at 1 kHz
// from Monday 14:23:10 with RR statistics (real figures and pages), every
// file of the three reports equal byte for byte but for the pages'
// evaluation time stamps.
TEST_F(CardioReportTest, OwnWriterThreadWritesTheReportOfTheFrameWriter)
{
    writeCardioIni("");
    struct Way
    {
        const char* pcName;
        bool bOwnWriter;
        bool bPool;
    };
    const Way ways[] = {{"in_frame", false, false}, {"own_thread", true, false}, {"pool", true, true}};
    std::vector<std::map<std::string, std::string>> trees;
    for (const Way& w : ways)
    {
        SCOPED_TRACE(w.pcName);
        TovixAlgCoreCardioReportSetOwnWriter(w.bOwnWriter);
        std::unique_ptr<TovixJobPool> pool(w.bPool ? createJobPool(1, 64) : nullptr);
        setTovixJobPool(pool.get());
        tTovixAlgCoreCommonHistogram* psHist = makeFullRrHistogram(50);
        ASSERT_NE(psHist, nullptr);
        const std::string root = m_folder + "ways_" + w.pcName;
        tReport* ps = makeReportUnderRoot(psHist, kF, kFs, root);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psOwnWriter != nullptr, w.bOwnWriter && !w.bPool);
        ps->tCurrentTime = utc(2024, 5, 6, 14, 23, 10);
        runMinutes(ps, 12);
        EXPECT_EQ(ps->iNumMinutesWritten, 12);
        EXPECT_EQ(ps->iNumMinutesSkipped, 0);
        EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
        EXPECT_EQ(TovixAlgCoreCommonHistogramFree(psHist), 0);
        setTovixJobPool(nullptr);
        trees.push_back(treeWithoutStamps(root));
    }
    ASSERT_GT(trees[0].size(), size_t(12)) << "12 minute figures, RR figures, pages";
    for (size_t k = 1; k < trees.size(); ++k)
    {
        SCOPED_TRACE(ways[k].pcName);
        ASSERT_EQ(trees[k].size(), trees[0].size());
        for (const auto& file : trees[0])
        {
            const auto found = trees[k].find(file.first);
            ASSERT_NE(found, trees[k].end()) << file.first;
            EXPECT_TRUE(found->second == file.second) << file.first << " differs";
        }
    }
}

// The minute step only hands the minute over: the figures are drawn on
// another thread than the one that processes the frames, and the frame
// returns with the minute handed over (the writer may still be drawing).
TEST_F(CardioReportTest, WithoutPoolTheFiguresAreNotDrawnOnTheProcessingThread)
{
    tTovixAlgCoreCardioReportPlotter sPlotter = kStubPlotter;
    sPlotter.pfOpen = stubOpenNotingThread;
    TovixAlgCoreCardioReportSetPlotter(&sPlotter);
    writeCardioIni("");
    tReport* ps = makeReportUnderRoot(nullptr, kF, kFs, m_folder + "thread");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psOwnWriter, nullptr);
    ps->tCurrentTime = utc(2024, 5, 6, 14, 23, 10);
    g_drawingThread = std::thread::id();
    runMinutes(ps, 2);
    EXPECT_EQ(ps->iNumMinutesWritten, 2);
    EXPECT_NE(g_drawingThread, std::thread::id()) << "a figure was drawn";
    EXPECT_NE(g_drawingThread, std::this_thread::get_id());
    EXPECT_EQ(g_plot.iUnbalanced, 0);
    EXPECT_EQ(TovixAlgCoreCardioReportFree(ps), 0);
}
