#include "ini/ini_registry.h"
#include "app/main/gui_main.h"
#include "app/main/gui_settings.h"
#include "app/main/splash.h"
#include "core/top/algcore.h"
#include "core/runtime/message.h"
#include "test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace app_main_gui_main_test {

namespace {

// Stands in for the PC main window: records the routed requests.
class RecordingWindow : public QWidget
{
    Q_OBJECT
public:
    QStringList requests;
    int startedCalls = 0;
public slots:
    void handleGuiUpdateRequest(const QString& path) { requests << path; }
    void onProcessingStarted() { ++startedCalls; }
    void onProcessingStopped() {}
    void disableProcessingButtons() {}
    void updateAllPlots() {}
};

// A main window with the window module's optional steps: records them and
// its showing and hiding, in order, into a log that outlives it.
class StepWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StepWindow(QStringList* pLog) : m_pLog(pLog) {}
public slots:
    void handleGuiUpdateRequest(const QString&) {}
    void onProcessingStarted() {}
    void onProcessingStopped() {}
    void disableProcessingButtons() {}
    void updateAllPlots() {}
    void fadeIn(int iMilliseconds) { *m_pLog << QString("fadeIn %1").arg(iMilliseconds); }
    void launchDefaultExo() { *m_pLog << "launchDefaultExo"; }
    void hideExo() { *m_pLog << "hideExo"; }

protected:
    void showEvent(QShowEvent*) override { *m_pLog << "show"; }
    void hideEvent(QHideEvent*) override { *m_pLog << "hide"; }

private:
    QStringList* m_pLog;
};

class GuiController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixGuiMain::setMainWindowFactory([this](TovixGuiMain* controller) {
            coreSeenByFactory = controller->coreRecord();
            window = new RecordingWindow;
            return window;
        });
        gui = std::make_unique<TovixGuiMain>(nullptr, true);
        gui->setSystemRequestHandler([this](const QString& r) {
            system << r;
            if (r == "Start")
                running = true;
            else if (r == "Stop")
                running = false;
        });
        TovixAlgCoreSetGuiRequestReceiver(queueSystemRequest);
    }
    void TearDown() override
    {
        gui.reset();
        freeIniFileList(); // the controller's settings registered gui.ini
        TovixGuiMain::setMainWindowFactory(nullptr);
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
    }
    void toRunning()
    {
        gui->requestState(3, true, nullptr);
        ASSERT_EQ(gui->state(), 4);
        ASSERT_NE(window, nullptr);
    }

    std::unique_ptr<TovixGuiMain> gui;
    RecordingWindow* window = nullptr;
    tTovixAlgCore* coreSeenByFactory = nullptr;
    QStringList system;
    bool running = false;
};

} // namespace

// Requests run first in, first out: the user's last command wins.
TEST_F(GuiController, QueueTable)
{
    toRunning();
    struct Case
    {
        const char* name;
        QStringList posts;
        bool runningAfter;
        QStringList routedAfter;
    };
    QStringList tenRefreshes;
    for (int i = 0; i < 10; ++i)
        tenRefreshes << QString("Tovix.Algcore.Module%1").arg(i);
    QStringList tenRouted;
    for (int i = 0; i < 10; ++i)
        tenRouted << QString("Algcore.Module%1").arg(i);
    const Case cases[] = {
        {"start then stop", {"Tovix.System.Start", "Tovix.System.Stop"}, false, {}},
        {"stop then start", {"Tovix.System.Stop", "Tovix.System.Start"}, true, {}},
        {"ten refreshes then stop", tenRefreshes + QStringList{"Tovix.System.Start", "Tovix.System.Stop"}, false,
         tenRouted},
        {"refresh order", {"Tovix.Algcore.A", "Tovix.Exo.B", "Tovix.Algcore.C"}, false,
         {"Algcore.A", "Exo.B", "Algcore.C"}},
        {"duplicates coalesce", {"Tovix.Algcore.A", "Tovix.Algcore.A", "Tovix.Algcore.B"}, false,
         {"Algcore.A", "Algcore.B"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        running = false;
        window->requests.clear();
        for (const QString& p : c.posts)
            TovixAlgCoreNotifyGui(p.toUtf8().constData());
        gui->tick();
        EXPECT_EQ(running, c.runningAfter);
        EXPECT_EQ(window->requests, c.routedAfter);
        EXPECT_TRUE(TovixGuiMain::pendingRequests().isEmpty());
    }
}

// A full queue drops refreshes (with one rate-limited warning), never
// system requests.
TEST_F(GuiController, FullQueueDropsRefreshesOnly)
{
    MessageCapture capture;
    for (int i = 0; i < 25; ++i)
        TovixAlgCoreNotifyGui(QString("Tovix.Algcore.M%1").arg(i).toUtf8().constData());
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
    EXPECT_EQ(TovixGuiMain::pendingRequests().size(), 11);
    EXPECT_EQ(TovixGuiMain::pendingRequests().last(), QString("Tovix.System.Stop"));
    EXPECT_EQ(capture.count("GUI request queue full", TOVIX_MESSAGE_WARNING), 1) << capture.dump();
    // Not handled before the running state.
    gui->tick();
    EXPECT_TRUE(system.isEmpty());
    toRunning();
    gui->tick();
    EXPECT_EQ(system, QStringList{"Stop"});
    EXPECT_EQ(window->requests.size(), 10);
    EXPECT_EQ(window->requests.first(), QString("Algcore.M0"));
}

// Generators of one family post their refreshes in the same frame: a full
// queue takes a refresh into the pending one of its family that shares most
// of its path (nothing dropped, no warning); a refresh of a family with
// nothing pending is still dropped.
TEST_F(GuiController, FullQueueTakesARefreshIntoItsFamilysSharedPath)
{
    MessageCapture capture;
    for (int i = 0; i < 9; ++i)
        TovixAlgCoreNotifyGui(QString("Tovix.Algcore.Syssim.SimMedical.Gen%1.Singen").arg(i).toUtf8().constData());
    TovixAlgCoreNotifyGui("Tovix.Algcore.Mixer.Siggen.Singen");
    ASSERT_EQ(TovixGuiMain::pendingRequests().size(), 10);
    TovixAlgCoreNotifyGui("Tovix.Algcore.Syssim.SimMedical.Gen9.Singen");
    TovixAlgCoreNotifyGui("Tovix.Algcore.Syssim.SimMedical.Gen10.Singen");
    EXPECT_EQ(capture.count("GUI request queue full"), 0) << capture.dump();
    QStringList pending = TovixGuiMain::pendingRequests();
    EXPECT_EQ(pending.size(), 10);
    EXPECT_EQ(pending.count("Tovix.Algcore.Syssim.SimMedical"), 1) << pending.join(", ").toStdString();
    EXPECT_EQ(pending.count("Tovix.Algcore.Mixer.Siggen.Singen"), 1);
    // A second full queue's worth of the family's refreshes stays covered.
    for (int i = 0; i < 20; ++i)
        TovixAlgCoreNotifyGui(QString("Tovix.Algcore.Syssim.SimMedical.More%1").arg(i).toUtf8().constData());
    EXPECT_EQ(TovixGuiMain::pendingRequests().size(), 10);
    EXPECT_EQ(capture.count("GUI request queue full"), 0) << capture.dump();
    // A refresh of another family: the family's pending refreshes become
    // one, which leaves room for it.
    TovixAlgCoreNotifyGui("Tovix.Algcore.Ambsim");
    pending = TovixGuiMain::pendingRequests();
    EXPECT_EQ(pending, (QStringList{"Tovix.Algcore.Syssim.SimMedical", "Tovix.Algcore.Mixer.Siggen.Singen",
                                    "Tovix.Algcore.Ambsim"}));
    EXPECT_EQ(capture.count("GUI request queue full"), 0) << capture.dump();
    // Commands are never merged: with ten of them pending, one more is dropped.
    for (int i = 0; i < 7; ++i)
        TovixAlgCoreNotifyGui(QString("Tovix.Connections.Module%1.Activate").arg(i).toUtf8().constData());
    EXPECT_EQ(TovixGuiMain::pendingRequests().size(), 10);
    TovixAlgCoreNotifyGui("Tovix.Connections.ANSWERMA.Activate");
    EXPECT_EQ(capture.count("GUI request queue full", TOVIX_MESSAGE_WARNING), 1) << capture.dump();
    toRunning();
    gui->tick();
    EXPECT_EQ(window->requests.size(), 10);
    EXPECT_EQ(window->requests.first(), QString("Algcore.Syssim.SimMedical"));
    EXPECT_TRUE(TovixGuiMain::pendingRequests().isEmpty());
}

// The start-up job asks for the main GUI from its own thread; the GUI
// thread's timer builds it.  Whatever the timer reads (the core record) is
// in place before the state is published.  The GUI thread learns of the new
// state only through the state itself, as in the program, and the build runs
// from the real timer event.
TEST_F(GuiController, MainGuiRequestedFromAnotherThreadSeesTheCore)
{
    gui->requestState(2, true, nullptr);
    tTovixAlgCore core{};
    core.iInitResult = 0;
    core.bRun.store(1);
    std::thread startup([&] { gui->requestState(3, false, &core); });
    while (gui->state() == 2)
        std::this_thread::yield();
    QTRY_COMPARE_WITH_TIMEOUT(gui->state(), 4, 10000);
    startup.join();
    EXPECT_EQ(coreSeenByFactory, &core);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->startedCalls, 1); // the build saw a running core
    EXPECT_EQ(gui->coreRecord(), &core);
}

TEST_F(GuiController, RequestsWithoutControllerAreDroppedUnlessSystem)
{
    gui.reset();
    TovixAlgCoreNotifyGui("Tovix.Algcore.A");  // no controller, no main object: dropped, no crash
    EXPECT_TRUE(TovixGuiMain::pendingRequests().isEmpty());
}

TEST(Autoscale, FactorTable)
{
    struct Case
    {
        double w, h, dpi, ratio, adjust, expected;
    };
    const Case cases[] = {
        {1920, 1080, 110, 1, 1, 1.0},
        {3840, 2160, 96, 1, 1, 2.0 * 96.0 / 110.0},
        {1280, 720, 96, 1, 1, 1.0},           // never below 1
        {1920, 1200, 110, 1, 1, 1.0},         // the narrower ratio rules
        {3840, 2160, 110, 2, 1, 4.0},
        {3840, 2160, 110, 1, 0.5, 1.0},
        {2560, 1440, 110, 1, 1.5, 2.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(computeAutoscaleFactor(c.w, c.h, c.dpi, c.ratio, c.adjust), c.expected, 1e-12)
            << c.w << "x" << c.h << " dpi " << c.dpi;
    EXPECT_NEAR(std::cbrt(2.0 * 96.0 / 110.0), 1.204, 1e-3);
}

TEST_F(GuiController, FontScalingOncePerWidgetAndIndicators)
{
    gui->settings()->dAutoscaleFactor = 2.0;
    QWidget parent;
    QVBoxLayout* l = new QVBoxLayout(&parent);
    QLabel* label = new QLabel("x");
    QCheckBox* box = new QCheckBox("c");
    QRadioButton* radio = new QRadioButton("r");
    l->addWidget(label);
    l->addWidget(box);
    l->addWidget(radio);
    QFont f = label->font();
    f.setPointSizeF(10.0);
    label->setFont(f);
    gui->scaleWidgetFonts(parent.children(), false);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 20.0);
    EXPECT_EQ(box->styleSheet(), QString("QCheckBox::indicator { width: 30px; height: 30px;}"));
    EXPECT_EQ(radio->styleSheet(), QString("QRadioButton::indicator { width: 30px; height: 30px;}"));
    gui->scaleWidgetFonts(parent.children(), false);  // already scaled: unchanged
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 20.0);

    // A widget deleted and another created (perhaps at the same address) is
    // scaled: the list does not keep dangling entries.
    delete label;
    QLabel* fresh = new QLabel("y");
    fresh->setFont(f);
    l->addWidget(fresh);
    gui->scaleWidgetFonts(QObjectList{fresh}, false);
    EXPECT_DOUBLE_EQ(fresh->font().pointSizeF(), 20.0);
}

// Building the main window fades it in (when asked to), shows it and
// launches the default extra window; tearing it down hides the extra window
// before the main window goes.  A window without these steps is built and
// torn down all the same.
TEST_F(GuiController, MainWindowStepsInOrder)
{
    QStringList log;
    TovixGuiMain::setMainWindowFactory([&log](TovixGuiMain*) { return new StepWindow(&log); });
    gui->settings()->bFadeInEnabled = true;
    gui->settings()->iFadeInDuration = 1500;
    gui->requestState(3, true, nullptr);
    ASSERT_EQ(gui->state(), 4);
    EXPECT_EQ(log, (QStringList{"fadeIn 1500", "show", "launchDefaultExo"}));

    log.clear();
    gui->requestState(5, true, nullptr);
    EXPECT_EQ(gui->state(), 2);
    EXPECT_EQ(gui->mainWindow(), nullptr);
    EXPECT_EQ(log.mid(0, 2), (QStringList{"hideExo", "hide"}));

    // Without fade-in: no fade.
    log.clear();
    gui->settings()->bFadeInEnabled = false;
    gui->requestState(3, true, nullptr);
    EXPECT_EQ(log, (QStringList{"show", "launchDefaultExo"}));
    gui->requestState(5, true, nullptr);

    // The plain stand-in window has none of the steps.
    TovixGuiMain::setMainWindowFactory([this](TovixGuiMain*) {
        window = new RecordingWindow;
        return window;
    });
    gui->settings()->bFadeInEnabled = true;
    gui->requestState(3, true, nullptr);
    EXPECT_EQ(gui->state(), 4);
    EXPECT_NE(gui->mainWindow(), nullptr);
    gui->requestState(5, true, nullptr);
    EXPECT_EQ(gui->mainWindow(), nullptr);
}

// The start-up splash gives way to the main window; a program without a
// main window keeps it, so that the messages stay in view and closing it
// ends the program.
TEST_F(GuiController, SplashStaysUntilAMainWindowReplacesIt)
{
    gui->requestState(1, true, nullptr);
    ASSERT_NE(gui->splash(), nullptr);
    EXPECT_TRUE(gui->splash()->isVisible());
    TovixGuiMain::setMainWindowFactory(nullptr);
    gui->requestState(3, true, nullptr);
    ASSERT_EQ(gui->state(), 4);
    EXPECT_EQ(gui->mainWindow(), nullptr);
    EXPECT_TRUE(gui->splash()->isVisible());

    gui.reset();  // one controller at a time
    gui = std::make_unique<TovixGuiMain>(nullptr, true);
    TovixGuiMain::setMainWindowFactory([this](TovixGuiMain*) {
        window = new RecordingWindow;
        return window;
    });
    gui->requestState(1, true, nullptr);
    gui->requestState(3, true, nullptr);
    ASSERT_NE(gui->mainWindow(), nullptr);
    EXPECT_FALSE(gui->splash()->isVisible());
}

TEST(TouchWindow, ButtonsPostRequestsAndToggle)
{
    QStringList posted;
    static QStringList* sink = nullptr;
    sink = &posted;
    TovixAlgCoreSetGuiRequestReceiver([](const char* t) { sink->append(QString::fromUtf8(t)); });
    TovixGuiTouch touch(nullptr);
    touch.show();
    EXPECT_FALSE(touch.stopButton()->isEnabled());
    QTest::mouseClick(touch.startButton(), Qt::LeftButton);
    EXPECT_FALSE(touch.startButton()->isEnabled());
    EXPECT_TRUE(touch.stopButton()->isEnabled());
    touch.controlBox()->setChecked(false);
    EXPECT_FALSE(touch.startButton()->isVisible());
    touch.controlBox()->setChecked(true);
    EXPECT_TRUE(touch.startButton()->isVisible());
    touch.close();  // Stop was enabled: posts Stop
    QTest::mouseClick(touch.exitButton(), Qt::LeftButton);
    EXPECT_EQ(posted, (QStringList{"Tovix.System.Start", "Tovix.System.Stop", "Tovix.System.Exit"}));
    EXPECT_TRUE(touch.startButton()->isEnabled());
    TovixAlgCoreSetGuiRequestReceiver(nullptr);
}

TEST(Logo, ShiftClickAndAnimation)
{
    TovixGuiPcLogo logo("Logo", 200);
    EXPECT_EQ(logo.maximumWidth(), 200);
    EXPECT_EQ(logo.pictureWidth(), 140);
    QSignalSpy spy(&logo, &TovixGuiPcLogo::shiftClick);
    QTest::mouseClick(&logo, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(logo.animationTimer()->isActive());
    QTest::mouseClick(&logo, Qt::LeftButton, Qt::ShiftModifier);  // stops the animation first
    EXPECT_FALSE(logo.animationTimer()->isActive());
    EXPECT_FALSE(logo.isProductLogoShown());
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseClick(&logo, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(spy.count(), 1);
}

TEST(TipsPane, EmptyAddressLoadsNothing)
{
    TovixGuiPcTaT::tipsAddress.clear();
    TovixGuiPcTaT pane;
    EXPECT_TRUE(pane.view()->source().isEmpty());
    EXPECT_TRUE(pane.view()->toPlainText().isEmpty());
    TovixGuiPcTaT::tipsAddress = "https://example.invalid/tips";  // never fetched
    TovixGuiPcTaT remote;
    EXPECT_TRUE(remote.view()->source().isEmpty());
    TovixGuiPcTaT::tipsAddress.clear();
}

}  // namespace app_main_gui_main_test

#include "gui_main_test.moc"
