// The cardio window on the real R-wave analysis and HRV extraction of the
// cardio chain, fed synthetic beat trains: interval boxes, hues, measure
// texts against numpy, Poincare and tachogram points, histogram zoom, the
// report buttons, the saved dock layout and the files written on closing.
#include "exo/medical/exo_cardio.h"

#include "core/common/histogram.h"
#include "core/medsigpro/cardio.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_intervals.h"
#include "core/medsigpro/cardio_report.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/message.h"
#include "core/runtime/report_html.h"
#include "core/top/algcore.h"
#include "app/tabs/local_web_view.h"
#include "app/widgets/file_chooser.h"
#include "exo/exo_displays.h"
#include "exo/exo_geometry.h"
#include "exo/exo_host.h"
#include "exo/exo_window.h"
#include "exo/medical/exo_cardio_panels.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "core_root_fixture.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLCDNumber>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <QWebEngineView>

#include <unistd.h>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_histogram.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
const int kCardioFrame = 64;
const float kCardioRate = 1000.0f;
const char kCardioKey[] = "FeatExtrwavealysis";

class CardioWindowScreens : public TovixExoScreenProvider
{
public:
    QVector<QRect> screenRects() const override { return {QRect(0, 0, 1920, 1080)}; }
    int primaryScreen() const override { return 0; }
};

// RR = 0.8 s + 0.05 sin(2 pi 0.25 t) + noise (sigma 10 ms), t the beat time.
std::vector<double> cardioWindowBeats(int n)
{
    std::mt19937 gen(11);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> rr;
    double t = 0.0;
    for (int i = 0; i < n; i++)
    {
        const double d = 0.8 + 0.05 * std::sin(2.0 * M_PI * 0.25 * t) + noise(gen);
        rr.push_back(d);
        t += d;
    }
    return rr;
}

// Marker rows for the beats (1 kHz, whole samples); the first marker only
// starts the counting.  The extraction is paused while the ring fills and
// computes every window on the one frame after.
void feedBeats(tTovixAlgCoreCardioRwaveanalysis* ps, const std::vector<double>& rr, bool bPauseExtraction = true)
{
    std::vector<int> marks;
    int pos = 100;
    marks.push_back(pos);
    for (double d : rr)
    {
        pos += int(std::lround(d * 1000.0)) + 1;
        marks.push_back(pos);
    }
    std::vector<float> row(kCardioFrame);
    float* pRow = row.data();
    if (bPauseExtraction)
        ps->psParameterExtraction->bActive = 0;
    size_t next = 0;
    const int iFrames = marks.back() / kCardioFrame + 2;
    for (int f = 0; f <= iFrames; f++)
    {
        if (f == iFrames && bPauseExtraction)
            ps->psParameterExtraction->bActive = 1;
        for (int j = 0; j < kCardioFrame; j++)
        {
            row[size_t(j)] = 0.0f;
            if (next < marks.size() && marks[next] == f * kCardioFrame + j)
            {
                row[size_t(j)] = 1.0f;
                next++;
            }
        }
        TovixAlgCoreCardioRwaveanalysisProcess(ps, &pRow);
    }
}

// The chain from the main record to the R-wave analysis (real module, its
// settings from "medsigpro_cardio.ini" in the configuration folder).
struct CardioChain
{
    explicit CardioChain(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProf)
    {
        core.sMainParams.bMedsigproEnabled = 1;
        core.psMedsigpro = &med;
        med.bCardioEnabled = 1;
        med.psCardio = &cardio;
        cardio.bCardSigProEnabled = 1;
        cardio.psSigpro = &sigpro;
        sigpro.bFeatureextractionEnabled = 1;
        sigpro.psFeatureextraction = &feat;
        feat.bRwaveanalysis = 1;
        psRwave = TovixAlgCoreCardioRwaveanalysisInit(psRoot, psProf, kCardioKey, kCardioFrame, kCardioRate, 1);
        feat.psRwaveanalysis = psRwave;
    }
    ~CardioChain()
    {
        if (psRwave != nullptr)
            TovixAlgCoreCardioRwaveanalysisFree(psRwave);
    }
    tTovixAlgCore core{};
    tTovixAlgCoreMedsigpro med{};
    tTovixAlgCoreCardio cardio{};
    tTovixAlgCoreCardioSigpro sigpro{};
    tTovixAlgCoreCardioFeatureextraction feat{};
    tTovixAlgCoreCardioRwaveanalysis* psRwave = nullptr;
};

template <class T>
T* dockOf(TovixExoCardio* pWindow, const QString& title)
{
    for (QDockWidget* pDock : pWindow->mDocks)
        if (pDock->windowTitle() == title)
            return qobject_cast<T*>(pDock);
    return nullptr;
}

QString axisTitle(QwtPlot* pPlot, int iAxis) { return pPlot->axisTitle(iAxis).text(); }

// Receives the URLs the window hands to the desktop.
class CardioUrlReceiver : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class CardioWindowHrv : public CoreRootTest
{
protected:
    void writeCardioIni(const std::string& text) { writeConfigFile("medsigpro_cardio.ini", text); }
    QString configFile(const char* pcName) const { return QString::fromStdString(m_folder) + pcName; }
    CardioWindowScreens screens;
};

// numpy's SDNN, SDSD (ms), NN50 and pNN50 (%) of the newest W values of
// the ring for every window, as the HRV extraction defines them (NN50 on
// whole samples of the 1 kHz rate, which the RR durations are made of).
std::vector<std::vector<double>> numpyMeasures(const tTovixAlgCoreCommonHistogram* ps, const std::string& folder)
{
    std::ostringstream text;
    text.precision(9);
    text << ps->iLengthBuffer << " " << ps->iNumIntervalsHist << "\n";
    for (int j = 0; j < ps->iLengthBuffer; j++)
        text << TovixCardioNewest(ps, j) << " ";
    text << "\n";
    writeFileBytes(folder + "newest.txt", text.str());
    const std::string script =
        "import sys\n"
        "import numpy as np\n"
        "lines = open(sys.argv[1]).read().split('\\n')\n"
        "L, K = (int(v) for v in lines[0].split())\n"
        "newest = np.array([float(v) for v in lines[1].split()], dtype=np.float32).astype(np.float64)\n"
        "for k in range(K):\n"
        "    W = (L // K) * (k + 1)\n"
        "    v = newest[:W][::-1]\n"
        "    d = np.diff(v)\n"
        "    nn50 = int(np.sum(np.rint(np.abs(d) * 1000.0) >= 50))\n"  // whole samples at 1 kHz
        "    m = np.sum(d) / W\n"
        "    print('%.9g %.9g %d %.9g' % (1000.0 * np.std(v), 1000.0 * np.sqrt(np.sum((m - d) ** 2) / (W - 1)),\n"
        "                                nn50, nn50 / W * 100.0))\n";
    std::istringstream out(runPythonScript(script, folder + "measures.py", folder + "newest.txt"));
    std::vector<std::vector<double>> rows;
    double a, b, c, d;
    while (out >> a >> b >> c >> d)
        rows.push_back({a, b, c, d});
    return rows;
}

}  // namespace

// 2,100 beats through the real chain, the window opened through the host:
// every box enabled, "Last 250 pulses" ... "Last 2000 pulses", hues 120,
// 154, ..., 358; the measures equal numpy's in their formats; Poincare and
// tachogram points; minutes on the time axis; closing writes the plotter
// file before the layout file and a new window restores the layout.
TEST_F(CardioWindowHrv, TwoThousandBeatsThroughTheChain)
{
    writeCardioIni("");
    CardioChain chain(psRoot, psRootProfiler);
    ASSERT_NE(chain.psRwave, nullptr);
    const std::vector<double> rr = cardioWindowBeats(2100);
    feedBeats(chain.psRwave, rr);
    const tTovixAlgCoreCommonHistogram* psRR = chain.psRwave->psRrHistogram;
    ASSERT_EQ(psRR->piNumValues[0], 2000);

    QByteArray savedState;
    {
        TovixAlgstructConfigIni* pSlot = nullptr;
        TovixExo host(nullptr, TOVIX_EXO_KIND_CARDIO, false, &chain.core, &pSlot, QString(), &screens);
        auto* pWin = qobject_cast<TovixExoCardio*>(host.display());
        ASSERT_NE(pWin, nullptr);
        EXPECT_EQ(pSlot, static_cast<TovixAlgstructConfigIni*>(pWin));
        EXPECT_EQ(pWin->psRwaveAnalysis, chain.psRwave);
        ASSERT_EQ(pWin->mDocks.size(), 21);
        // Every dock of the first arrangement has its place in the inner
        // window (none is dropped for want of room).
        QApplication::processEvents();
        for (QDockWidget* pDock : pWin->mDocks)
            EXPECT_TRUE(pWin->mpInner->rect().contains(pDock->geometry()))
                << pDock->objectName().toStdString() << " at " << pDock->x() << "," << pDock->y();
        QStringList names;
        for (QDockWidget* pDock : pWin->mDocks)
        {
            EXPECT_FALSE(names.contains(pDock->objectName())) << pDock->objectName().toStdString();
            names << pDock->objectName();
            EXPECT_FALSE(pDock->features() & QDockWidget::DockWidgetClosable);
        }
        TovixBPMControl* pControl = pWin->mpControl;
        ASSERT_EQ(pControl->numIntervals(), 8);
        for (int k = 0; k < 8; k++)
        {
            EXPECT_EQ(pControl->mBoxes[k]->text().toStdString(),
                      "Last " + std::to_string(250 * (k + 1)) + " pulses");
            EXPECT_EQ(pControl->mBoxes[k]->isChecked(), k == 0);
            pControl->mBoxes[k]->setChecked(true);
        }
        emit pWin->updatePlots();
        for (int k = 0; k < 8; k++)
            EXPECT_TRUE(pControl->mBoxes[k]->isEnabled()) << k;

        // Measures in their formats, against numpy.
        const auto model = numpyMeasures(psRR, m_folder);
        ASSERT_EQ(model.size(), 8u);
        auto* pSdnn = dockOf<TovixBPMMedicalvalues>(pWin, "SDNN in milliseconds");
        auto* pSdsd = dockOf<TovixBPMMedicalvalues>(pWin, "SDSD in milliseconds");
        auto* pNn50 = dockOf<TovixBPMMedicalvalues>(pWin, "NN50");
        auto* pPnn50 = dockOf<TovixBPMMedicalvalues>(pWin, "pNN50 in percent");
        auto* pLfHf = dockOf<TovixBPMMedicalvalues>(pWin, "LF/HF");
        ASSERT_TRUE(pSdnn && pSdsd && pNn50 && pPnn50 && pLfHf);
        double dWorstSd = 0.0, dWorstP = 0.0;
        for (int k = 0; k < 8; k++)
        {
            SCOPED_TRACE(k);
            const QString sdnn = pSdnn->mTexts[k], sdsd = pSdsd->mTexts[k];
            EXPECT_EQ(sdnn.section('.', 1).size(), 1) << sdnn.toStdString();
            EXPECT_EQ(sdsd.section('.', 1).size(), 2) << sdsd.toStdString();
            EXPECT_EQ(pNn50->mTexts[k].toStdString(), QString::number(model[k][2], 'f', 2).toStdString());
            EXPECT_EQ(pPnn50->mTexts[k].section('.', 1).size(), 2);
            // The texts round to 0.05 ms (one decimal) and 0.005 (two).
            EXPECT_NEAR(sdnn.toDouble(), model[k][0], 0.05 + 1e-9);
            EXPECT_NEAR(sdsd.toDouble(), model[k][1], 0.05);
            EXPECT_NEAR(pPnn50->mTexts[k].toDouble(), model[k][3], 0.01);
            dWorstSd = std::max({dWorstSd, std::fabs(sdnn.toDouble() - model[k][0]),
                                 std::fabs(sdsd.toDouble() - model[k][1])});
            dWorstP = std::max(dWorstP, std::fabs(pPnn50->mTexts[k].toDouble() - model[k][3]));
            EXPECT_TRUE(pSdnn->mLcds[k]->isEnabled());
            EXPECT_FALSE(pSdnn->mLcds[k]->isHidden());
            EXPECT_EQ(pSdnn->mLcds[k]->palette().color(QPalette::WindowText).hslHue(), 120 + 34 * k);
        }
        std::printf("cardio window: SDNN/SDSD within %.4f ms, pNN50 within %.4f %% of numpy\n", dWorstSd, dWorstP);

        // Poincare: interval 7 pairs the newest 2000 values, (x_j, x_{j+1}).
        auto* pPoincare = dockOf<TovixBPMPoincare>(pWin, "BPM Poincare");
        ASSERT_NE(pPoincare, nullptr);
        const QwtSeriesData<QPointF>* pPoints = pPoincare->mCurves[7]->data();
        ASSERT_EQ(int(pPoints->size()), 1999);
        for (int j = 0; j < 1999; j++)
        {
            ASSERT_EQ(pPoints->sample(size_t(j)).x(), double(TovixCardioNewest(psRR, j))) << j;
            ASSERT_EQ(pPoints->sample(size_t(j)).y(), double(TovixCardioNewest(psRR, j + 1))) << j;
        }
        EXPECT_EQ(int(pPoincare->mCurves[0]->data()->size()), 249);

        // Tachogram: 2000 beats of about 0.8 s are about 27 minutes.
        auto* pTacho = dockOf<TovixBPMTachogram>(pWin, "BPM Tachogram");
        ASSERT_NE(pTacho, nullptr);
        EXPECT_EQ(axisTitle(pTacho->mpPlot, QwtPlot::xBottom).toStdString(), "Time in minutes");
        const QwtSeriesData<QPointF>* pTimes = pTacho->mCurves[7]->data();
        ASSERT_EQ(int(pTimes->size()), 2000);
        double dSum = 0.0;
        for (int j = 0; j < 1999; j++)
            dSum += double(TovixCardioNewest(psRR, j));
        EXPECT_NEAR(pTimes->sample(1999).x(), -dSum / 60.0, 0.125 / 60.0);
        EXPECT_GT(-pTimes->sample(1999).x(), 25.0);
        EXPECT_LT(-pTimes->sample(1999).x(), 29.0);
        // Every curve in the unit of the largest interval.
        EXPECT_NEAR(pTacho->mCurves[0]->data()->sample(249).x(),
                    double(TovixCardioTachogramPoints(psRR, psRR, 250, std::vector<double>(250).data(),
                                                      std::vector<double>(250).data())) /
                        60.0,
                    1e-5);

        // The histogram is zoomed to five bins beyond the occupied bars.
        auto* pHist = dockOf<TovixBPMHist>(pWin, "Histogram");
        ASSERT_NE(pHist, nullptr);
        float fLower = 0.0f, fUpper = 0.0f;
        TovixCardioHistLimits(psRR, 7, 1, &fLower, &fUpper);
        for (int k = 6; k >= 0; k--)
            TovixCardioHistLimits(psRR, k, 0, &fLower, &fUpper);
        const QwtScaleDiv& div = pHist->mpPlot->axisScaleDiv(QwtPlot::xBottom);
        EXPECT_FLOAT_EQ(float(div.lowerBound()), fLower);
        EXPECT_FLOAT_EQ(float(div.upperBound()), fUpper);
        EXPECT_EQ(axisTitle(pHist->mpPlot, QwtPlot::yLeft).toStdString(), "Counts");
        EXPECT_FALSE(pHist->mCurves[0]->plot());  // no density curve in counts mode

        // Beats per minute: the bars, titles and times follow on the next tick.
        pControl->mpQuantity->setCurrentIndex(1);
        pControl->mpScale->setCurrentIndex(1);
        emit pWin->updatePlots();
        EXPECT_EQ(axisTitle(pHist->mpPlot, QwtPlot::xBottom).toStdString(), "Beats per minutes");
        EXPECT_EQ(axisTitle(pHist->mpPlot, QwtPlot::yLeft).toStdString(), "Density");
        EXPECT_EQ(pHist->mCurves[0]->plot(), pHist->mpPlot);
        EXPECT_EQ(axisTitle(pTacho->mpPlot, QwtPlot::xBottom).toStdString(), "Time in minutes");
        EXPECT_NEAR(pTacho->mCurves[7]->data()->sample(1999).x(), -dSum / 60.0, 0.125 / 60.0);
        double dArea = 0.0;
        const QwtSeriesData<QwtIntervalSample>* pBars = pHist->mHists[7]->data();
        for (size_t b = 0; b < pBars->size(); b++)
            dArea += pBars->sample(b).value * pBars->sample(b).interval.width();
        EXPECT_NEAR(dArea, 1.0, 1e-4);

        // Rearranged, then closed: the layout file keeps it.
        pWin->mpInner->tabifyDockWidget(pWin->mDocks[2], pWin->mDocks[3]);
        savedState = pWin->mpInner->saveState(0);
        host.window()->resize(1400, 900);
        pWin->resize(1400, 900);
        const QString review = reviewPicture(QStringLiteral("exo_cardio_window.png"));
        if (!review.isEmpty())
            pWin->mpInner->grab().save(review);  // every dock, beyond the scrolled view
        // The docks' float buttons are Qt's own, drawn at the style's size.
        QStringList faults = layoutFaultsAt(pWin, 1400, 900);
        faults = faults.filter(QRegularExpression(QStringLiteral("^(?!QDockWidgetTitleButton 'qt_dockwidget_)")));
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        // The current heart rate in digits three lines of text high.
        auto* pBpm = dockOf<TovixBPM>(pWin, "Beats per minute");
        ASSERT_NE(pBpm, nullptr);
        auto* pLcd = pBpm->findChild<QLCDNumber*>();
        ASSERT_NE(pLcd, nullptr);
        EXPECT_GE(pLcd->height(), 3 * pLcd->fontMetrics().height());
    }
    // Closing: the plotter file was already there when the layout was saved.
    EXPECT_TRUE(QFile::exists(configFile("plotter_cardio_liveview.ini")));
    EXPECT_TRUE(QFile::exists(configFile("window_settings_exo_cardio.ini")));
    {
        // A new window restores the arrangement; a rearrangement lasts until
        // the host window is resized.
        TovixAlgstructConfigIni* pSlot = nullptr;
        TovixExo host(nullptr, TOVIX_EXO_KIND_CARDIO, false, &chain.core, &pSlot, QString(), &screens);
        auto* pAgain = qobject_cast<TovixExoCardio*>(host.display());
        ASSERT_NE(pAgain, nullptr);
        QList<QDockWidget*> tabbed = pAgain->mpInner->tabifiedDockWidgets(pAgain->mDocks[2]);
        ASSERT_EQ(tabbed.size(), 1);
        EXPECT_EQ(tabbed[0], pAgain->mDocks[3]);
        pAgain->mpInner->splitDockWidget(pAgain->mDocks[2], pAgain->mDocks[3], Qt::Horizontal);
        EXPECT_TRUE(pAgain->mpInner->tabifiedDockWidgets(pAgain->mDocks[2]).isEmpty());
        host.resizeExoWidgets();
        tabbed = pAgain->mpInner->tabifiedDockWidgets(pAgain->mDocks[2]);
        ASSERT_EQ(tabbed.size(), 1);
        EXPECT_EQ(tabbed[0], pAgain->mDocks[3]);
    }
}

// The layout is saved after the plotter settings: when the layout file's
// path is printed, the plotter file exists and the layout file not yet.
TEST_F(CardioWindowHrv, ClosingWritesThePlotterFileFirst)
{
    writeCardioIni("");
    CardioChain chain(psRoot, psRootProfiler);
    ASSERT_NE(chain.psRwave, nullptr);
    static QString s_layoutPath, s_plotterPath;
    static int s_seen = 0;
    static bool s_plotterFirst = false;
    s_layoutPath = configFile("window_settings_exo_cardio.ini");
    s_plotterPath = configFile("plotter_cardio_liveview.ini");
    s_seen = 0;
    s_plotterFirst = false;
    // A scenario whose name is not ASCII becomes the live plot's current one.
    ASSERT_EQ(getPlotterCategoryRoot(), nullptr);
    auto* pModule = new TovixPlotterCategory(QStringLiteral("Herzfrequenz"), nullptr, true, nullptr);
    new TovixPlotterScenario(QStringLiteral("Größe µV"), pModule, true, nullptr);
    {
        TovixExoCardio window(&chain.core, nullptr, nullptr);
        QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m == s_layoutPath)
            {
                s_seen++;
                s_plotterFirst = QFile::exists(s_plotterPath) && !QFile::exists(s_layoutPath);
            }
        });
        (void)previous;
    }
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(s_seen, 1);
    EXPECT_TRUE(s_plotterFirst);
    delete getPlotterCategoryRoot();
    // The plotter text is written in UTF-8: the scenario's name survives.
    QFile plotter(s_plotterPath);
    ASSERT_TRUE(plotter.open(QIODevice::ReadOnly));
    const QByteArray bytes = plotter.readAll();
    EXPECT_TRUE(bytes.contains(QStringLiteral("Herzfrequenz.Größe µV").toUtf8())) << bytes.left(2000).toStdString();
}

// A plotter file that cannot be written is reported at level 3 and the
// layout is saved all the same.
TEST_F(CardioWindowHrv, UnwritablePlotterFileIsReported)
{
    writeCardioIni("");
    CardioChain chain(psRoot, psRootProfiler);
    ASSERT_NE(chain.psRwave, nullptr);
    const QString plotter = configFile("plotter_cardio_liveview.ini");
    ASSERT_TRUE(QDir().mkpath(plotter));  // a folder in the file's place
    MessageCapture capture;
    {
        TovixExoCardio window(&chain.core, nullptr, nullptr);
    }
    const std::string text = "Ini file \"" + plotter.toStdString() +
                             "\"could not be saved. Please check write-permissions for this directory.";
    EXPECT_EQ(capture.count(text, TOVIX_MESSAGE_ERROR), 1);
    EXPECT_TRUE(QFile::exists(configFile("window_settings_exo_cardio.ini")));
}

// Any switch or part off: an empty window that writes nothing on closing.
TEST_F(CardioWindowHrv, IncompleteChainGivesAnEmptyWindowThatNamesTheSwitch)
{
    writeCardioIni("");
    struct Case
    {
        const char* pcName;
        void (*pfBreak)(CardioChain*);
        const char* pcFile;    // where the switch is set
        const char* pcSwitch;  // the line that starts it
    } const cases[] = {
        {"medical family", [](CardioChain* p) { p->core.sMainParams.bMedsigproEnabled = 0; }, "parameters.ini",
         "bMedsigproEnabled = true"},
        {"cardiology", [](CardioChain* p) { p->med.bCardioEnabled = 0; }, "medsigpro.ini", "bCardioEnabled = true"},
        {"signal processing", [](CardioChain* p) { p->cardio.bCardSigProEnabled = 0; }, "medsigpro_cardio.ini",
         "bCardSigProEnabled = true"},
        {"feature extraction", [](CardioChain* p) { p->sigpro.bFeatureextractionEnabled = 0; },
         "medsigpro_cardio.ini", " bFeatureextractionEnabled = true"},
        {"R-wave analysis", [](CardioChain* p) { p->feat.bRwaveanalysis = 0; }, "medsigpro_cardio.ini",
         " bRwaveanalysis = true"},
        {"RR histogram", [](CardioChain* p) { p->psRwave->bRRDurationHistEnabled = 0; }, "medsigpro_cardio.ini",
         " bRRDurationHistEnabled = true"},
        {"BPM histogram", [](CardioChain* p) { p->psRwave->bBPMHistEnabled = 0; }, "medsigpro_cardio.ini",
         " bBPMHistEnabled = true"},
        {"parameter extraction", [](CardioChain* p) { p->psRwave->bParameterExtraction = 0; },
         "medsigpro_cardio.ini", " bParameterExtraction = true"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        CardioChain chain(psRoot, psRootProfiler);
        ASSERT_NE(chain.psRwave, nullptr);
        EXPECT_EQ(exoCardioRwaveGap(&chain.core), QString());
        c.pfBreak(&chain);
        EXPECT_EQ(exoCardioFindRwave(&chain.core), nullptr);
        const QString qGap = exoCardioRwaveGap(&chain.core);
        EXPECT_TRUE(qGap.startsWith(QString::fromLatin1(c.pcFile) + QStringLiteral(": "))) << qGap.toStdString();
        EXPECT_TRUE(qGap.endsWith(QString::fromLatin1(c.pcSwitch))) << qGap.toStdString();
        {
            TovixAlgstructConfigIni* pSlot = nullptr;
            TovixExoCardio window(&chain.core, &pSlot, nullptr);
            EXPECT_EQ(pSlot, nullptr);
            EXPECT_TRUE(window.mDocks.isEmpty());
            // Not a blank page: the window says what it shows and which
            // switch is off.
            auto* pNotice = window.findChild<QLabel*>(QStringLiteral("ExoMissingData"));
            ASSERT_NE(pNotice, nullptr);
            EXPECT_TRUE(pNotice->text().startsWith(QStringLiteral("No data to show."))) << pNotice->text().toStdString();
            EXPECT_TRUE(pNotice->text().contains(QStringLiteral("cardiology"))) << pNotice->text().toStdString();
            EXPECT_TRUE(pNotice->text().contains(qGap)) << pNotice->text().toStdString();
            window.resize(800, 600);
            window.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            EXPECT_TRUE(pNotice->isVisible());
            EXPECT_GT(pNotice->height(), pNotice->fontMetrics().height());
            if (std::string(c.pcName) == "feature extraction" && !reviewPicture("exo_cardio_no_data.png").isEmpty())
                window.grab().save(reviewPicture("exo_cardio_no_data.png"));
            window.onProcessingStarted();
            window.restoreDockLocations();
        }
        EXPECT_FALSE(QFile::exists(configFile("plotter_cardio_liveview.ini")));
        EXPECT_FALSE(QFile::exists(configFile("window_settings_exo_cardio.ini")));
    }
    EXPECT_EQ(exoCardioFindRwave(nullptr), nullptr);
    EXPECT_EQ(exoCardioRwaveGap(nullptr), QStringLiteral("parameters.ini: bMedsigproEnabled = true"));
}

// Where no web view can run (root without the sandbox switch) the
// preferences page shows the information page's text and builds no view.
TEST_F(CardioWindowHrv, PreferencesPageWithoutWebViewShowsThePageText)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a root process refuses web views";
    const QByteArray previous = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const bool bHadPrevious = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    ASSERT_FALSE(tovixWebViewsCanStart());
    {
        TabTovixExoCardio tab(nullptr, nullptr, nullptr);
        EXPECT_EQ(tab.mpInfoView, nullptr);
        ASSERT_NE(tab.mpInfoText, nullptr);
        EXPECT_GT(tab.mpInfoText->toPlainText().trimmed().size(), 20) << tab.mpInfoText->toPlainText().toStdString();
        EXPECT_TRUE(tab.findChildren<QWebEngineView*>().isEmpty());
    }
    if (bHadPrevious)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", previous);
    EXPECT_EQ(tovixWebViewsCanStart(), bHadPrevious && previous != "0" && !previous.isEmpty());
}

// Buttons: "Start ToVIX" only posts the request; the processing hooks swap
// the states.  The window's exo.ini text is its header only.
TEST_F(CardioWindowHrv, ButtonsFollowTheProcessingHooks)
{
    writeCardioIni("");
    CardioChain chain(psRoot, psRootProfiler);
    TovixExoCardio window(&chain.core, nullptr, nullptr);
    ASSERT_NE(window.mpStart, nullptr);
    EXPECT_TRUE(window.mpStart->isEnabled());
    EXPECT_FALSE(window.mpStop->isEnabled());
    EXPECT_GE(window.mpStart->minimumHeight(), 30);
    window.mpStart->click();
    EXPECT_TRUE(window.mpStart->isEnabled());
    EXPECT_FALSE(window.mpStop->isEnabled());
    exoDisplayFactory(TOVIX_EXO_KIND_CARDIO)->pfStarted(&window);
    EXPECT_FALSE(window.mpStart->isEnabled());
    EXPECT_TRUE(window.mpStop->isEnabled());
    exoDisplayFactory(TOVIX_EXO_KIND_CARDIO)->pfStopped(&window);
    EXPECT_TRUE(window.mpStart->isEnabled());
    EXPECT_EQ(window.mpShowReport, nullptr);  // no report module
    for (const QString& value : window.patientValues())
        EXPECT_TRUE(value.isEmpty());
    const QString rule = QStringLiteral("%") + QString(113, '-') + QStringLiteral("\r\n");
    EXPECT_EQ(window.generateIniText().toStdString(),
              (rule + QStringLiteral("% ME exo window - MCG\r\n") + rule + QStringLiteral("\r\n")).toStdString());
    QSignalSpy fullscreen(&window, &TovixExoCardio::toggleFullscreen);
    QTest::mouseDClick(&window, Qt::LeftButton);
    EXPECT_EQ(fullscreen.count(), 1);
}

// The report module: the patient record, the two buttons, and only an
// existing ".html" below the report root reaches the desktop; a cancelled
// chooser opens nothing.
TEST_F(CardioWindowHrv, ReportButtonsOpenOnlyPagesBelowTheRoot)
{
    writeCardioIni("");
    CardioChain chain(psRoot, psRootProfiler);
    tTovixAlgCoreCardioReport report{};
    tTovixAlgCoreHtmlout html{};
    html.bActive = 1;
    std::snprintf(html.pcMainFileName, sizeof(html.pcMainFileName), "cardio_report_overview");
    report.psHtmlout = &html;
    std::snprintf(report.pcName, sizeof(report.pcName), "Erika Muster");
    std::snprintf(report.pcGender, sizeof(report.pcGender), "female");
    std::snprintf(report.pcHealthCondition, sizeof(report.pcHealthCondition), "none");
    report.iAge = 47;
    report.iHeight = 168;
    report.fWeight = 61.25f;
    const QString root = QString::fromStdString(m_folder) + "reports/";
    const QString folder = root + "2026-12-17_08-00-00/";
    ASSERT_TRUE(QDir().mkpath(folder));
    std::snprintf(report.pcReportsDirectory, sizeof(report.pcReportsDirectory), "%s", root.toUtf8().constData());
    std::snprintf(report.pcReportFolder, sizeof(report.pcReportFolder), "%s", folder.toUtf8().constData());
    chain.sigpro.bReportEnabled = 1;
    chain.sigpro.psReport = &report;

    CardioUrlReceiver receiver;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &receiver, "open");
    QStringList notices;
    {
        TovixExoCardio window(&chain.core, nullptr, nullptr);
        window.mNotice = [&](QWidget*, const QString& text) { notices << text; };
        EXPECT_EQ(window.patientValues().join('|').toStdString(),
                  "Erika Muster|female|47 years|168 cm|61.25 kg|none");
        ASSERT_NE(window.mpShowReport, nullptr);
        ASSERT_NE(window.mpShowPrevious, nullptr);

        // The page does not exist yet: a notice, nothing opened.
        window.mpShowReport->click();
        EXPECT_TRUE(receiver.urls.isEmpty());
        EXPECT_EQ(notices, QStringList{QStringLiteral("Report can not be opened.")});
        writeFileBytes((folder + "cardio_report_overview.html").toStdString(), "<html></html>");
        window.mpShowReport->click();
        ASSERT_EQ(receiver.urls.size(), 1);
        EXPECT_EQ(receiver.urls[0], QUrl::fromLocalFile(folder + "cardio_report_overview.html"));

        // Previous reports: the chooser's answer, checked the same way.
        writeFileBytes(m_folder + "outside.html", "<html></html>");
        writeFileBytes((folder + "notes.txt").toStdString(), "x");
        struct Case
        {
            QString answer;
            bool bOpens;
        } const cases[] = {
            {QString(), false},  // cancelled: nothing, no notice
            {folder + "cardio_report_overview.html", true},
            {QString::fromStdString(m_folder) + "outside.html", false},
            {folder + "../../outside.html", false},
            {folder + "notes.txt", false},
            {folder + "missing.html", false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.answer.toStdString());
            TovixChoiceRequest asked{};
            setTovixChooser([&](const TovixChoiceRequest& r) {
                asked = r;
                return c.answer;
            });
            const int iUrls = receiver.urls.size();
            const int iNotices = notices.size();
            window.mpShowPrevious->click();
            EXPECT_EQ(asked.title.toStdString(), "Open report overview");
            EXPECT_EQ(asked.filter.toStdString(), "Overview files (cardio_report_overview.html)");
            EXPECT_EQ(receiver.urls.size() - iUrls, c.bOpens ? 1 : 0);
            EXPECT_EQ(notices.size() - iNotices, (c.bOpens || c.answer.isEmpty()) ? 0 : 1);
        }
        setTovixChooser(nullptr);
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // The HTML page switched off: no report buttons, the record stays.
    html.bActive = 0;
    TovixExoCardio window(&chain.core, nullptr, nullptr);
    EXPECT_EQ(window.mpShowReport, nullptr);
    EXPECT_EQ(window.mpShowPrevious, nullptr);
    EXPECT_EQ(window.patientValues()[0].toStdString(), "Erika Muster");
}

// The tachogram's unit follows the time its largest checked interval spans:
// seconds up to 300 s, minutes below 7,200 s, hours beyond.
TEST_F(CardioWindowHrv, TachogramUnitFollowsTheSpan)
{
    struct Case
    {
        int iLength;
        double dRr;
        const char* pcTitle;
        double dFactor;
    } const cases[] = {
        {300, 0.8, "Time in seconds", 1.0},
        {300, 1.9, "Time in minutes", 60.0},
        {4000, 1.9, "Time in hours", 3600.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcTitle);
        writeCardioIni(std::string(kCardioKey) + "iNumIntervalsHist = 1\n" + kCardioKey +
                       "iLengthBuffer = " + std::to_string(c.iLength) + "\n");
        CardioChain chain(psRoot, psRootProfiler);
        ASSERT_NE(chain.psRwave, nullptr);
        feedBeats(chain.psRwave, std::vector<double>(size_t(c.iLength) + 1, c.dRr));
        TovixExoCardio window(&chain.core, nullptr, nullptr);
        emit window.updatePlots();
        auto* pTacho = dockOf<TovixBPMTachogram>(&window, "BPM Tachogram");
        ASSERT_NE(pTacho, nullptr);
        EXPECT_EQ(axisTitle(pTacho->mpPlot, QwtPlot::xBottom).toStdString(), c.pcTitle);
        const QwtSeriesData<QPointF>* pTimes = pTacho->mCurves[0]->data();
        ASSERT_EQ(int(pTimes->size()), c.iLength);
        // Whole samples at 1 kHz: each duration is the rounded RR.
        const double dSpan = double(c.iLength - 1) * std::round(c.dRr * 1000.0) / 1000.0;
        EXPECT_NEAR(pTimes->sample(size_t(c.iLength - 1)).x(), -dSpan / c.dFactor, 1e-3 * dSpan / c.dFactor);
    }
}

// One interval (K = 1: hue 120), equal RR values (SDNN 0) and a heart-rate
// histogram with twice the bins of the RR one, in density mode with the
// heart rate shown: every panel renders (run under ASan as well).
TEST_F(CardioWindowHrv, SingleIntervalEqualValuesAndWiderBpmHistogram)
{
    writeCardioIni(std::string(kCardioKey) + "iNumIntervalsHist = 1\n" + kCardioKey + "fBPMBinRes = 0.75\n");
    CardioChain chain(psRoot, psRootProfiler);
    ASSERT_NE(chain.psRwave, nullptr);
    ASSERT_EQ(chain.psRwave->psRrHistogram->iNumIntervalsHist, 1);
    ASSERT_EQ(chain.psRwave->psBpmHistogram->iNumBins, 280);
    ASSERT_EQ(chain.psRwave->psRrHistogram->iNumBins, 140);
    TovixExoCardio window(&chain.core, nullptr, nullptr);
    ASSERT_EQ(window.mpControl->numIntervals(), 1);
    auto* pSdnn = dockOf<TovixBPMMedicalvalues>(&window, "SDNN in milliseconds");
    ASSERT_NE(pSdnn, nullptr);
    EXPECT_EQ(pSdnn->mLcds[0]->palette().color(QPalette::WindowText).hslHue(), 120);
    // Empty: the box is disabled and the measures hidden; density with S = 0
    // draws flat bars.
    window.mpControl->mpScale->setCurrentIndex(1);
    emit window.updatePlots();
    EXPECT_FALSE(window.mpControl->mBoxes[0]->isEnabled());
    EXPECT_TRUE(pSdnn->mLcds[0]->isHidden());
    auto* pHist = dockOf<TovixBPMHist>(&window, "Histogram");
    ASSERT_NE(pHist, nullptr);
    for (size_t b = 0; b < pHist->mHists[0]->data()->size(); b++)
        ASSERT_EQ(pHist->mHists[0]->data()->sample(b).value, 0.0);

    feedBeats(chain.psRwave, std::vector<double>(2001, 0.8));
    window.mpControl->mpQuantity->setCurrentIndex(1);
    emit window.updatePlots();
    EXPECT_TRUE(window.mpControl->mBoxes[0]->isEnabled());
    EXPECT_EQ(pSdnn->mTexts[0].toStdString(), "0.0");
    EXPECT_EQ(pHist->mHists[0]->data()->size(), 280u);
    EXPECT_EQ(pHist->mCurves[0]->data()->size(), 280u);
    auto* pLfHf = dockOf<TovixBPMMedicalvalues>(&window, "LF/HF");
    ASSERT_NE(pLfHf, nullptr);
    EXPECT_EQ(pLfHf->mTexts[0].toStdString(), "-");  // HF = 0
    window.resize(1200, 800);
    const QImage image = window.grab().toImage();
    EXPECT_GT(colourCount(image), 2);
}

// Every interval of every count of intervals has a colour: where K - 1
// divides the span (K = 2 ... 7, 9, ...) the last hue comes out at 360,
// which is hue 0.
TEST(CardioIntervalColour, EveryIntervalOfEveryCountHasAValidHue)
{
    for (int K = 1; K <= 17; K++)
        for (int iSpan : {239, 240})
            for (int k = 0; k < K; k++)
            {
                const QColor colour = exoCardioIntervalColor(k, K, iSpan, 200);
                ASSERT_TRUE(colour.isValid()) << K << " " << iSpan << " " << k;
                EXPECT_EQ(colour.hslHue(), TovixCardioIntervalHue(k, K, iSpan) % 360) << K << " " << iSpan << " " << k;
                EXPECT_EQ(colour.alpha(), 200);
            }
    EXPECT_EQ(exoCardioIntervalColor(1, 2, 240).hslHue(), 0);
    EXPECT_EQ(exoCardioIntervalColor(7, 8, 240).hslHue(), 358);
}

// The panels draw while the frames run on their own thread (with a reset of
// the chain between two beat trains, as the start of processing does): they
// read only the copies the frames publish and the figures stored one word
// at a time (the thread sanitizer reports any other read of what the frames
// write), and once the frames stop every panel shows the last beat: the
// histogram bars, the Poincare points and the spectra equal the module's own.
TEST_F(CardioWindowHrv, PanelsDrawWhileFramesRunAndShowTheLastBeat)
{
    // 400 beats of 0.8 s span enough for a spectrum in the second window.
    writeCardioIni(std::string(kCardioKey) + "iNumIntervalsHist = 2\n" + kCardioKey + "iLengthBuffer = 400\n");
    CardioChain chain(psRoot, psRootProfiler);
    ASSERT_NE(chain.psRwave, nullptr);
    TovixExoCardio window(&chain.core, nullptr, nullptr);
    TovixBPMControl* pControl = window.mpControl;
    ASSERT_EQ(pControl->numIntervals(), 2);
    for (QCheckBox* pBox : pControl->mBoxes)
        pBox->setChecked(true);
    auto* pHist = dockOf<TovixBPMHist>(&window, "Histogram");
    auto* pPsd = dockOf<TovixBPMPSD>(&window, "Power spectral density");
    auto* pPoincare = dockOf<TovixBPMPoincare>(&window, "BPM Poincare");
    auto* pSdnn = dockOf<TovixBPMMedicalvalues>(&window, "SDNN in milliseconds");
    ASSERT_TRUE(pHist && pPsd && pPoincare && pSdnn);

    std::atomic<bool> bFramesDone{false};
    std::thread frames([&] {
        feedBeats(chain.psRwave, cardioWindowBeats(150), false);
        TovixAlgCoreCardioRwaveanalysisReset(chain.psRwave);
        feedBeats(chain.psRwave, cardioWindowBeats(420), false);
        bFramesDone.store(true);
    });
    int iTicks = 0;
    while (!bFramesDone.load())
    {
        // Both quantities and both scales, as a user switches them.
        pControl->mpQuantity->setCurrentIndex(iTicks % 2);
        pControl->mpScale->setCurrentIndex((iTicks / 2) % 2);
        emit window.updatePlots();
        ++iTicks;
    }
    frames.join();
    std::printf("cardio window: %d ticks drawn while the frames ran\n", iTicks);

    pControl->mpQuantity->setCurrentIndex(0);
    pControl->mpScale->setCurrentIndex(0);
    emit window.updatePlots();
    const tTovixAlgCoreCommonHistogram* psRR = chain.psRwave->psRrHistogram;
    ASSERT_EQ(psRR->piNumValues[0], 400);
    for (int k = 0; k < 2; k++)
    {
        SCOPED_TRACE(k);
        EXPECT_TRUE(pControl->mBoxes[k]->isEnabled());
        const QwtSeriesData<QwtIntervalSample>* pBars = pHist->mHists[k]->data();
        ASSERT_EQ(int(pBars->size()), psRR->iNumBins);
        for (int b = 0; b < psRR->iNumBins; b++)
            ASSERT_EQ(pBars->sample(size_t(b)).value, double(psRR->ppfHist[0][k][b])) << b;
        const QwtSeriesData<QPointF>* pPoints = pPoincare->mCurves[k]->data();
        ASSERT_EQ(int(pPoints->size()), 200 * (k + 1) - 1);
        for (int j = 0; j + 1 < 200 * (k + 1); j++)
        {
            ASSERT_EQ(pPoints->sample(size_t(j)).x(), double(TovixCardioNewest(psRR, j))) << j;
            ASSERT_EQ(pPoints->sample(size_t(j)).y(), double(TovixCardioNewest(psRR, j + 1))) << j;
        }
        const tTovixAlgCoreCardioParameterExtraction* psPe = chain.psRwave->psParameterExtraction;
        const QwtSeriesData<QPointF>* pSpectrum = pPsd->mCurves[k]->data();
        ASSERT_EQ(int(pSpectrum->size()), psPe->iFftLength);
        double dPower = 0.0;
        for (int i = 0; i < psPe->iFftLength; i++)
        {
            ASSERT_EQ(pSpectrum->sample(size_t(i)).x(), psPe->pdPSDFreq[i]) << i;
            ASSERT_EQ(pSpectrum->sample(size_t(i)).y(), psPe->pppdPSD[0][k][i]) << i;
            dPower += psPe->pppdPSD[0][k][i];
        }
        // Only the 400 beats of the second window span a spectrum.
        EXPECT_EQ(dPower > 0.0, k == 1) << dPower;
        EXPECT_EQ(pSdnn->mTexts[k].toStdString(),
                  QString::number(double(psPe->ppfSDNN[0][k]), 'f', 1).toStdString());
    }
}

#include "exo_cardio_test.moc"
