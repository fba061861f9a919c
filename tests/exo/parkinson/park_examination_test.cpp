// A whole Parkinson examination offscreen: the real medical chain with the
// test manager, the recording and the report page; a thread playing the
// processing loop (the logopedic module and the recordings module every
// 1.45 ms); the logopedic tab with its "Manager" page and the task window
// bound to the core.  The script presses what the examiner and the patient
// press: Ok with the patient "Über Öl", Start, then the window's Start and
// Stop for each checked scenario.  The requests the core posts are routed
// to the tab as the main window would; "Tovix.System.Exit" is only read.
// Also: a core stuck in state 4 at the end of the list is given up on after
// 5 s of real timer polls while the event loop keeps running; a local task
// page loads in the window and the tab while its outside picture is
// blocked, and a page name leading out of the folder is refused.

#include "core/measrec/measrec_rec.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "exo/medical/exo_parkinson.h"
#include "gui/medsigpro/logo/logo_tab.h"
#include "gui/medsigpro/logo/parkman_eval.h"
#include "gui/medsigpro/logo/parkman_tab.h"
#include "gui/medsigpro/logo/parksigpro_tab.h"
#include "app/tabs/local_web_view.h"
#include "park_requests_fixture.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <atomic>
#include <chrono>
#include <thread>

namespace exo_parkinson_park_examination_test {

namespace
{

const int kWaitMs = 20000;

// The processing loop's stand-in: one frame of the logopedic module and of
// the recordings module every 1.45 ms (a late frame is not caught up).
class ParkProcessingThread
{
public:
    ParkProcessingThread(MedicalChain* pChain, tTovixAlgCoreMeasrecRec* psMeasrec)
        : m_thread([this, pChain, psMeasrec] {
              using Clock = std::chrono::steady_clock;
              const auto period = std::chrono::microseconds(1450);
              auto next = Clock::now();
              while (!m_bStop.load())
              {
                  pChain->processLogo();
                  if (psMeasrec != nullptr)
                      TovixAlgCoreMeasrecRecProcess(psMeasrec);
                  m_iFrames.fetch_add(1);
                  next += period;
                  const auto now = Clock::now();
                  if (next < now)
                      next = now;
                  std::this_thread::sleep_until(next);
              }
          })
    {
    }
    ~ParkProcessingThread() { stop(); }
    void stop()
    {
        m_bStop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    long frames() const { return m_iFrames.load(); }

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<long> m_iFrames{0};
    std::thread m_thread;
};

const char kPlan[] =
    "iNumGroups = 1\r\niNumTestsGroup0 = 2\r\nbResultButtonEnabled = 1\r\n"
    "Group0Name = \"Speech\"\r\nGroup0Type = \"Analysis\"\r\n"
    "Group0Test0Type = \"Sustained Vowel\"\r\nGroup0Test0Name = \"Vowel\"\r\n"
    "Group0Test0HTMLStart = \"pages/start.html\"\r\nGroup0Test0HTMLRun = \"pages/run.html\"\r\n"
    "Group0Test0NoiseScenarioSilenceNoiseScenEnabled = 1\r\n"
    "Group0Test1Type = \"Read Text\"\r\nGroup0Test1Name = \"Text\"\r\n"
    "Group0Test1HTMLStart = \"pages/start.html\"\r\nGroup0Test1HTMLRun = \"pages/run.html\"\r\n"
    "Group0Test1NoiseScenarioSilenceNoiseScenEnabled = 1\r\n";

class ParkExamination : public ParkWindowTest
{
protected:
    // Routes what the core posted: module paths of the logopedic module to
    // its tab (as the main window does), everything else is kept.
    void pump(TabAlgoStructureTovixLogo* pTab)
    {
        const QString prefix = QStringLiteral("Tovix.Medsigpro.Logo.");
        for (const QString& request : ParkRequests::take())
            if (request.startsWith(prefix))
                pTab->handleUpdateRequest(request.mid(prefix.size()));
            else
                other.append(request);
    }
    bool waitFor(TabAlgoStructureTovixLogo* pTab, const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(
            [&] {
                pump(pTab);
                return condition();
            },
            kWaitMs);
    }
    // The chain with the plan above and the given lines of "parksigpro.ini",
    // the built-in task texts (the pages have their own test below) and a
    // recordings module; false when a part is missing.
    bool buildExamination(const char* pcParksigproLines, tTovixAlgCoreMeasrecRec** ppsMeasrec)
    {
        writeFileBytes(folder + "parksigpro_manager.ini", kPlan);
        MedicalChainSwitches s;
        s.parksigproLines = pcParksigproLines;
        if (!build(s) || chain.man() == nullptr)
            return false;
        chain.man()->bTaskPagesEnabled = 0;
        *ppsMeasrec = TovixAlgCoreMeasrecRecInit(root, profiler, nullptr, MedicalChain::kF, MedicalChain::kFs, root);
        if (*ppsMeasrec == nullptr)
            return false;
        (*ppsMeasrec)->bWaitForWriter = 1;
        return true;
    }
    QStringList other;
};

QStringList parkStatuses(QTreeWidget* pTree)
{
    QStringList l;
    for (QTreeWidgetItemIterator it(pTree); *it; ++it)
        if ((*it)->childCount() == 0)
            l << (*it)->text(2);
    return l;
}

TEST_F(ParkExamination, WholeExaminationOverAProcessingThread)
{
    tTovixAlgCoreMeasrecRec* psMeasrec = nullptr;
    ASSERT_TRUE(buildExamination("bRecordingEnabled = true\r\nbHtmlOutputActive = true\r\n", &psMeasrec));
    tTovixAlgCoreLogoParkMan* psMan = chain.man();
    ASSERT_EQ(psMan->iNumNoiseScenarios, 1);
    {
        auto* pWindow = new TovixExoParkinson(&chain.core, nullptr);
        ASSERT_TRUE(pWindow->isBound());
        pWindow->resize(1000, 800);
        pWindow->show();
        TabAlgoStructureTovixLogo tab(chain.logo(), nullptr, nullptr);
        ASSERT_NE(tab.parkinsonPage(), nullptr);
        TabAlgoStructureTovixLogoParkMan* pMan = tab.parkinsonPage()->managerPage();
        ASSERT_NE(pMan, nullptr);
        tab.resize(1400, 800);
        tab.show();

        // Start of processing: the core's reset, the frames, the tab's hook.
        ASSERT_EQ(TovixAlgCoreLogoReset(chain.logo()), 0);
        ParkProcessingThread processing(&chain, psMeasrec);
        tab.startProcessing();
        EXPECT_EQ(pMan->exoWindow(), static_cast<QObject*>(pWindow));
        EXPECT_TRUE(pMan->windowConnected());

        // The first frame arms the manager (the reset's command); the
        // examiner comes after it.
        ASSERT_TRUE(waitFor(&tab, [&] { return TovixAlgCoreFieldLoad(&psMan->iState) == PARKMAN_STATE_WAIT_START; }));
        pMan->nameEdit()->setText(QStringLiteral("Über Öl"));
        QTest::mouseClick(pMan->okButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor(&tab, [&] { return pMan->controlManager()->startButton()->isEnabled(); }));
        QTest::mouseClick(pMan->controlManager()->startButton(), Qt::LeftButton);
        EXPECT_EQ(pMan->controlManager()->progressBar()->maximum(), 2);

        QTreeWidget* pTree = pMan->evalManager()->tree();
        const auto state = [&] {
            return "state " + std::to_string(TovixAlgCoreFieldLoad(&psMan->iState)) + " command " +
                   std::to_string(TovixAlgCoreFlagLoad(&psMan->iCommand)) + " new " +
                   std::to_string(int(psMan->bNewMeasRequested)) + " ready " +
                   std::to_string(int(psMan->bScenarioReady)) + " test \"" + psMan->pcTestName + "\" frames " +
                   std::to_string(processing.frames());
        };
        for (int leaf = 0; leaf < 2; leaf++)
        {
            SCOPED_TRACE(leaf);
            // The core enables the window's controls when the task is ready.
            ASSERT_TRUE(waitFor(&tab, [&] { return pWindow->startButton()->isEnabled(); })) << state();
            ASSERT_TRUE(waitFor(&tab, [&] { return parkStatuses(pTree).value(leaf) == QStringLiteral("Ready"); }));
            EXPECT_FALSE(pWindow->stopButton()->isEnabled());
            EXPECT_EQ(pWindow->mainLabel()->text(), QString::fromUtf8(TovixExoParkinson::kHoldVowelText));
            EXPECT_TRUE(pMan->exoStartButton()->isEnabled());
            QTest::mouseClick(pWindow->startButton(), Qt::LeftButton);
            ASSERT_TRUE(
                waitFor(&tab, [&] { return parkStatuses(pTree).value(leaf) == QStringLiteral("In progress..."); }));
            EXPECT_TRUE(pMan->exoStopButton()->isEnabled());
            // Let the task record a little (about 0.2 s of frames).
            const long iFrom = processing.frames();
            ASSERT_TRUE(waitFor(&tab, [&] { return processing.frames() > iFrom + 140; }));
            ASSERT_TRUE(pWindow->stopButton()->isEnabled());
            QTest::mouseClick(pWindow->stopButton(), Qt::LeftButton);
            EXPECT_EQ(parkStatuses(pTree).value(leaf), QStringLiteral("Done"));
            EXPECT_EQ(pMan->controlManager()->progressBar()->value(), leaf + 1);
        }
        // The end of the list: thanks in the tab, the final text in the
        // window, and the core aborted to idle once back in state 2.
        ASSERT_TRUE(waitFor(&tab, [&] {
            return pMan->taskLabel()->text() == QString::fromUtf8(TabAlgoStructureTovixLogoParkMan::kThanksText) &&
                   TovixAlgCoreFieldLoad(&psMan->iState) == PARKMAN_STATE_IDLE &&
                   !pMan->evalManager()->waitingForEnd();
        }));
        EXPECT_EQ(pWindow->mainLabel()->text(), QString::fromUtf8(TovixExoParkinson::kFinalText));
        EXPECT_EQ(parkStatuses(pTree), (QStringList{QStringLiteral("Done"), QStringLiteral("Done")}));
        EXPECT_EQ(pMan->controlManager()->progressBar()->value(), 2);
        EXPECT_EQ(pMan->controlManager()->progressBar()->value(), pMan->controlManager()->progressBar()->maximum());
        ASSERT_TRUE(pWindow->resultsButton()->isVisible());
        processing.stop();
        pump(&tab);
        tab.stopProcessing();

        // The evaluation folder.
        const QString evalDir = QString::fromUtf8(psMan->pcEvalDir);
        EXPECT_TRUE(QDir(evalDir).dirName().startsWith(QStringLiteral("park_speech_ana_ueber_oel_")))
            << evalDir.toStdString();
        EXPECT_TRUE(QFileInfo(evalDir + QStringLiteral("info.txt")).isFile());
        EXPECT_TRUE(QFileInfo(evalDir + QStringLiteral("styles")).isDir());
        const QString report = QString::fromUtf8(chain.park()->pcReportFileName);
        ASSERT_TRUE(QFileInfo(report).isFile()) << report.toStdString();
        EXPECT_TRUE(QFileInfo(report).canonicalFilePath().startsWith(QFileInfo(evalDir).canonicalFilePath()));
        const QString page = QString::fromUtf8(readFileBytes(report.toStdString()).c_str());
        EXPECT_TRUE(page.contains(QStringLiteral("Vowel"))) << page.left(400).toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Text")));
        QStringList wavs;
        for (QDirIterator it(evalDir, {QStringLiteral("*.wav")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            wavs << QDir(evalDir).relativeFilePath(it.next());
        EXPECT_EQ(wavs.size(), 2) << wavs.join(QLatin1Char(' ')).toStdString();

        // Results opens the report through the desktop's handler.
        QTest::mouseClick(pWindow->resultsButton(), Qt::LeftButton);
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(QFileInfo(report).canonicalFilePath()));

        // Closing the window posts the program's end; it is only read here.
        delete pWindow;
        pump(&tab);
        EXPECT_TRUE(other.contains(QStringLiteral("Tovix.System.Exit")));
        EXPECT_EQ(psMan->pExoWindow, nullptr);
        EXPECT_EQ(pMan->exoWindow(), nullptr);
    }
    EXPECT_EQ(TovixAlgCoreMeasrecRecFree(psMeasrec), 0);
}

// The examiner is quicker than the processing loop: Ok and Start are
// pressed after the core's reset but before its first frame.  The Start
// must not merge with the reset's own: the first frame arms the manager,
// the next takes the examiner's Start, and the first task becomes ready.
TEST_F(ParkExamination, StartPressedBeforeTheFirstFrameIsKept)
{
    tTovixAlgCoreMeasrecRec* psMeasrec = nullptr;
    ASSERT_TRUE(buildExamination("bRecordingEnabled = true\r\n", &psMeasrec));
    tTovixAlgCoreLogoParkMan* psMan = chain.man();
    auto* pWindow = new TovixExoParkinson(&chain.core, nullptr);
    ASSERT_TRUE(pWindow->isBound());
    {
        TabAlgoStructureTovixLogo tab(chain.logo(), nullptr, nullptr);
        TabAlgoStructureTovixLogoParkMan* pMan = tab.parkinsonPage()->managerPage();
        ASSERT_NE(pMan, nullptr);
        ASSERT_EQ(TovixAlgCoreLogoReset(chain.logo()), 0);
        tab.startProcessing();
        pMan->nameEdit()->setText(QStringLiteral("Früh"));
        QTest::mouseClick(pMan->okButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor(&tab, [&] { return pMan->controlManager()->startButton()->isEnabled(); }));
        QTest::mouseClick(pMan->controlManager()->startButton(), Qt::LeftButton);
        EXPECT_EQ(TovixAlgCoreFieldLoad(&psMan->iState), PARKMAN_STATE_IDLE);  // no frame yet
        EXPECT_EQ(TovixAlgCoreFlagLoad(&psMan->iCommand), PARKMAN_EVENT_START);

        ParkProcessingThread processing(&chain, psMeasrec);
        QTreeWidget* pTree = pMan->evalManager()->tree();
        ASSERT_TRUE(waitFor(&tab, [&] { return pWindow->startButton()->isEnabled(); }))
            << "state " << TovixAlgCoreFieldLoad(&psMan->iState);
        ASSERT_TRUE(waitFor(&tab, [&] { return parkStatuses(pTree).value(0) == QStringLiteral("Ready"); }));
        EXPECT_EQ(TovixAlgCoreFieldLoad(&psMan->iState), PARKMAN_STATE_READY);
        QTest::mouseClick(pMan->controlManager()->stopButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor(&tab, [&] { return TovixAlgCoreFieldLoad(&psMan->iState) == PARKMAN_STATE_IDLE; }));
        processing.stop();
        pump(&tab);
        tab.stopProcessing();
        delete pWindow;
        pump(&tab);
    }
    EXPECT_EQ(TovixAlgCoreMeasrecRecFree(psMeasrec), 0);
}

// A core that stays in state 4 at the end of the list: the tab's timer
// polls give up after 5 s with a level-2 message and abort to idle, while
// the event loop keeps serving other timers meanwhile.
TEST_F(ParkExamination, StuckCoreAtTheEndOfTheListTimesOut)
{
    writeFileBytes(folder + "parksigpro_manager.ini", kPlan);
    ASSERT_TRUE(build());
    tTovixAlgCoreLogoParkMan* psMan = chain.man();
    TabAlgoStructureTovixLogoParkMan tab(psMan, nullptr, nullptr);
    tab.onProcessingStarted();
    QSignalSpy timedOut(tab.evalManager(), &EvalManager::endTimedOut);
    QSignalSpy finished(&tab, &TabAlgoStructureTovixLogoParkMan::onTestsFinished);
    TovixAlgCoreFieldStore(&psMan->iState, int(PARKMAN_STATE_FINISHED));
    TovixAlgCoreFlagStore(&psMan->iCommand, int(PARKMAN_EVENT_NONE));
    // Walk to the end without any checked leaf.
    for (QTreeWidgetItemIterator it(tab.evalManager()->tree()); *it; ++it)
        (*it)->setCheckState(1, Qt::Unchecked);
    int iTicks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { iTicks++; });
    other.start(20);
    tab.evalManager()->startNextEval();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(tab.taskLabel()->text(), QString::fromUtf8(TabAlgoStructureTovixLogoParkMan::kThanksText));
    EXPECT_TRUE(tab.evalManager()->waitingForEnd());
    // The application's own event loop until the manager gives up (a
    // guard ends it after kWaitMs should it never do).
    QEventLoop loop;
    QObject::connect(tab.evalManager(), &EvalManager::endTimedOut, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(timedOut.count(), 1);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&psMan->iCommand), int(PARKMAN_EVENT_STOP));
    EXPECT_FALSE(tab.evalManager()->waitingForEnd());
    // The loop ran the other timer all along (about 250 ticks in 5 s).
    EXPECT_GT(iTicks, 10);
}

// Task pages in the window and in the tab's "Exo view": a local page loads
// (title) while the picture it names on an outside host is blocked, and a
// name leading out of the configuration folder is refused.
TEST_F(ParkExamination, TaskPagesStayLocal)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "pages")));
    writeFileBytes(folder + "pages/start.html",
                   "<html><head><title>Start page</title></head><body>Bitte lesen Sie."
                   "<img src=\"http://192.0.2.1/logo.png\"></body></html>");
    writeFileBytes(folder + "parksigpro_manager.ini", kPlan);
    ASSERT_TRUE(build());
    tTovixAlgCoreLogoParkMan* psMan = chain.man();
    ASSERT_EQ(psMan->bTaskPagesEnabled, 1);
    std::snprintf(psMan->pcHtmlStart, sizeof(psMan->pcHtmlStart), "pages/start.html");

    TovixExoParkinson window(&chain.core, nullptr);
    window.resize(1000, 800);
    window.show();
    QSignalSpy loaded(window.webView(), &QWebEngineView::loadFinished);
    window.prepareNewMeas();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, kWaitMs));
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    EXPECT_EQ(window.webView()->title(), QStringLiteral("Start page"));
    EXPECT_EQ(window.webView()->url(),
              QUrl::fromLocalFile(QDir::cleanPath(QString::fromStdString(folder + "pages/start.html"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.interceptor()->refused().isEmpty(); }, kWaitMs));
    EXPECT_EQ(window.interceptor()->refused().value(0), QUrl(QStringLiteral("http://192.0.2.1/logo.png")));
    for (const QUrl& url : window.interceptor()->passed())
        EXPECT_TRUE(url.scheme() == QLatin1String("file") || url.scheme() == QLatin1String("qrc"))
            << url.toString().toStdString();

    // The tab shows the same page when the core is ready.
    TabAlgoStructureTovixLogoParkMan tab(psMan, nullptr, nullptr);
    tab.resize(1400, 700);
    tab.show();
    TovixAlgCoreFieldStore(&psMan->iState, int(PARKMAN_STATE_READY));
    tab.handleUpdateRequest(QString());
    ASSERT_NE(tab.webView(), nullptr);
    QSignalSpy tabLoaded(tab.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabLoaded.count() > 0; }, kWaitMs));
    EXPECT_EQ(tab.webView()->title(), QStringLiteral("Start page"));
    EXPECT_TRUE(tab.exoStartButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.interceptor()->refused().isEmpty(); }, kWaitMs));
    tab.grab().save(reviewPicture(QStringLiteral("parkman_exo_view.png")));

    // A page name leading out of the folder: refused, nothing loaded.
    std::snprintf(psMan->pcHtmlRun, sizeof(psMan->pcHtmlRun), "../../x.html");
    const int iLoads = loaded.count();
    const QUrl shown = window.webView()->url();
    window.startProgress();
    EXPECT_EQ(window.webView()->url(), shown);
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.count(), iLoads);
    EXPECT_EQ(window.webView()->title(), QStringLiteral("Start page"));
    EXPECT_TRUE(tovixLocalPageBelow(QString::fromStdString(folder), QStringLiteral("../../x.html")).isEmpty());
    ParkRequests::take();
}

}  // namespace

}  // namespace exo_parkinson_park_examination_test
