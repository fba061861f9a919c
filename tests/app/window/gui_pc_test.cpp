#include "app/window/gui_pc.h"

#include "app/main/gui_main.h"
#include "app/main/gui_settings.h"
#include "app/main/splash.h"
#include "app/tabs/message_tab.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "app/window/gui_pc_dock.h"
#include "app/window/main_overview.h"
#include "core/runtime/message.h"
#include "core/top/empty_families.h"
#include "core_fixture.h"
#include "ini/ini_registry.h"
#include "io/io_manager.h"
#include "test_support.h"

#include <QDial>
#include <QDir>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Stands in for a family's tab: records what the window calls on it, and
// optionally holds an inner tab widget with a few pages.
class StubTab : public TovixWidget
{
    Q_OBJECT
public:
    StubTab(const TovixGuiPc::TabContext& context, int iPages)
        : TovixWidget(context.pParent, context.pParentTovixWidget, QString()), pvModule(context.pvModule)
    {
        if (iPages > 0)
        {
            inner = new TovixTabWidget(this);
            for (int i = 0; i < iPages; ++i)
                inner->addTab(new QLabel(QString("Page %1").arg(i)), QString("Page %1").arg(i));
        }
    }
    void* pvModule;
    TovixTabWidget* inner = nullptr;
    QStringList calls;

public slots:
    void handleUpdateRequest(const QString& path) { calls << "update " + path; }
    void startProcessing() { calls << "start"; }
    void stopProcessing() { calls << "stop"; }
    void switchToTabMapperIn(int k) { calls << QString("in %1").arg(k); }
    void switchToTabMapperOut(int k) { calls << QString("out %1").arg(k); }
};

// Every family's tab is a stub with three inner pages; the stubs are kept
// by tab so tests can look at them.
StubTab* g_stubs[TovixGuiPc::NUM_TABS];

void installStubTabs()
{
    for (int t = 0; t < TovixGuiPc::NUM_TABS; ++t)
    {
        g_stubs[t] = nullptr;
        TovixGuiPc::setTabFactory(t, [t](const TovixGuiPc::TabContext& c) {
            g_stubs[t] = new StubTab(c, 3);
            return g_stubs[t];
        });
    }
}

const char kGuiIni[] =
    "bSplashScreenEnabled = false\nbInfoTabEnabled = false\nbHtmlResultTabEnabled = false\n"
    "bNewsTabEnabled = false\nbAboutTabEnabled = false\nbIniTabEnabled = false\n";

// The real GUI controller builds the real window over a real core; family
// tabs are stubs.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixAlgCoreSetGuiRequestReceiver(queueSystemRequest);
        TovixGuiMain::setMainWindowFactory([this](TovixGuiMain* controller) -> QWidget* {
            TovixGuiPc* pWindow = new TovixGuiPc(controller, controller->settings());
            pWindow->setIoManagerFallback(io.get());
            pWindow->buildMainWindow();
            return pWindow;
        });
    }
    void TearDown() override
    {
        finish();
        TovixGuiMain::setMainWindowFactory(nullptr);
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        for (int t = 0; t < TovixGuiPc::NUM_TABS; ++t)
            TovixGuiPc::setTabFactory(t, nullptr);
    }

    // Ends the GUI, the I/O manager and the core (a table case starts afresh).
    void finish()
    {
        gui.reset();
        window = nullptr;
        io.reset();
        deinitFlagContainer();
        freeIniFileList();
        core.reset();
        system.clear();
    }

    bool start(const std::string& parameters, const std::string& guiIni = kGuiIni, bool stubs = true)
    {
        if (stubs)
            installStubTabs();
        core.reset(new TestCore);
        TestCore& test = *core;
        if (!test.start({{"parameters.ini", parameters}, {"gui.ini", guiIni}}))
            return false;
        io.reset(new IOManager(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false));
        gui.reset(new TovixGuiMain(nullptr, true));
        gui->setSystemRequestHandler([this](const QString& r) { system << r; });
        return build();
    }
    bool build()
    {
        gui->requestState(3, true, core->core.get());
        window = qobject_cast<TovixGuiPc*>(gui->mainWindow());
        return window != nullptr && gui->state() == 4;
    }
    // Deletes the window as the shut-down does (the window settings are
    // written) and builds it again.
    bool rebuild()
    {
        gui->requestState(5, true, nullptr);
        window = nullptr;
        return build();
    }

    QStringList algorithmicTitles() const
    {
        QStringList titles;
        for (int i = 0; i < window->algorithmicTabWidget()->count(); ++i)
            titles << window->algorithmicTabWidget()->tabText(i);
        return titles;
    }
    QStringList visualizationTitles() const
    {
        QStringList titles;
        for (int i = 0; i < window->visualizationTabWidget()->count(); ++i)
            titles << window->visualizationTabWidget()->tabText(i);
        return titles;
    }
    QStringList shortcutLabels() const
    {
        QStringList labels;
        if (window->shortcutsGroup())
            for (QPushButton* b : window->shortcutsGroup()->findChildren<QPushButton*>())
                labels << b->text();
        return labels;
    }
    // Shows page iPage of the family tab's inner tab widget.
    void selectInnerPage(int iTab, int iPage)
    {
        window->algorithmicTabWidget()->setCurrentWidget(window->tab(iTab));
        g_stubs[iTab]->inner->setCurrentIndex(iPage);
    }
    // Runs the controller's queue once.
    void drain() { gui->tick(); }

    std::unique_ptr<TestCore> core;
    std::unique_ptr<IOManager> io;
    std::unique_ptr<TovixGuiMain> gui;
    TovixGuiPc* window = nullptr;
    QStringList system;
};

const char kSpeechAndMixer[] =
    "iNumStdMicIn = 2\niNumStdLspOut = 2\nbSpeechenhEnabled = true\nbMixerEnabled = true\n";
const char kSpeechOnly[] = "iNumStdMicIn = 2\niNumStdLspOut = 2\nbSpeechenhEnabled = true\n";

} // namespace

// The tab tree and the shortcut rows follow the core's enable bytes in their
// fixed orders.
TEST_F(MainWindow, TabsAndShortcutsFollowTheEnableFlags)
{
    struct Case
    {
        const char* name;
        std::string parameters;
        QStringList tabs;
        QStringList shortcuts;
    };
    const Case cases[] = {
        {"no family", "iNumStdMicIn = 1\niNumStdLspOut = 1\n", {"Main", "IO manager"}, {}},
        {"speech enhancement and mixer", kSpeechAndMixer,
         {"Main", "IO manager", "Speech enhancement", "Mixer and amplifier simulation"},
         {"&Mixer"}},
        {"many families",
         "iNumStdMicIn = 2\niNumStdLspOut = 2\niNumAuxMicIn = 1\niNumAuxLspOut = 1\niNumMedIn = 1\niNumMedOut = 1\n"
         "iNumHydIn = 1\niNumProjOut = 1\niNumAudioIn = 2\n"
         "bSpeechenhEnabled = true\nbMixerEnabled = true\nbAmbsimEnabled = true\nbAudioenhEnabled = true\n"
         "bMedsigproEnabled = true\nbUwsigproEnabled = true\nbSyssimEnabled = true\nbDialogEnabled = true\n",
         {"Main", "IO manager", "Ambiance simulation", "Dialog system", "Speech enhancement",
          "Mixer and amplifier simulation", "Medical signal processing", "Underwater signal processing",
          "System simulation", "Audio enhancement"},
         {"&Sys. sim.", "&Audio enh.", "&Mixer", "&Amb. sim.", "Med. proc.", "Dialog sys."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start(c.parameters));
        EXPECT_EQ(algorithmicTitles(), c.tabs);
        EXPECT_EQ(shortcutLabels(), c.shortcuts);
        EXPECT_EQ(window->shortcutsGroup() != nullptr, !c.shortcuts.isEmpty());
        finish();
    }
}

// The shortcut boxes write the module's bActive byte at once.
TEST_F(MainWindow, ShortcutBoxesSwitchTheirModules)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    QList<TovixGuiCheckBox*> boxes = window->shortcutsGroup()->findChildren<TovixGuiCheckBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->flag(), &core->core->psMixer->bActive);
    EXPECT_TRUE(boxes[0]->isChecked());
    boxes[0]->click();
    EXPECT_EQ(core->core->psMixer->bActive, 0);
    QPushButton* mixer = window->shortcutsGroup()->findChild<QPushButton*>();
    mixer->click();
    EXPECT_EQ(window->algorithmicTabWidget()->currentWidget(), window->tab(TovixGuiPc::TAB_MIXER));
}

// Each family tab gets its module from the core record.
TEST_F(MainWindow, FamilyTabsGetTheirModules)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_SPEECHENH]->pvModule, core->core->psSpeechenh);
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_MIXER]->pvModule, core->core->psMixer);
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_IOMANAGER]->pvModule, nullptr);
}

// Without a registered tab the family still gets its page with its title.
TEST_F(MainWindow, FamiliesWithoutTabsGetPlainPages)
{
    ASSERT_TRUE(start(kSpeechAndMixer, kGuiIni, false));
    EXPECT_EQ(algorithmicTitles(),
              QStringList({"Main", "IO manager", "Speech enhancement", "Mixer and amplifier simulation"}));
    MessageCapture capture;
    TovixAlgCoreNotifyGui("Tovix.Algcore.Speechenh.Icc");
    drain();
    EXPECT_TRUE(capture.entries().empty());
}

// A posted module path reaches the tab that owns it, without the product
// word and the family key; paths of families without refreshes, and of tabs
// that were not built, are dropped silently.
TEST_F(MainWindow, RequestsReachTheTabThatOwnsThem)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    struct Case
    {
        const char* request;
        int tab;  // -1: no tab gets it
        const char* rest;
    };
    const Case cases[] = {
        {"Tovix.Algcore.Speechenh.Icc", TovixGuiPc::TAB_SPEECHENH, "Icc"},
        {"Tovix.Algcore.Speechenh.Icc.Postproc", TovixGuiPc::TAB_SPEECHENH, "Icc.Postproc"},
        {"Tovix.Algcore.Speechenh", TovixGuiPc::TAB_SPEECHENH, ""},
        {"Tovix.IOManager.MapperIn", TovixGuiPc::TAB_IOMANAGER, "MapperIn"},
        {"Tovix.Algcore.Mixer.Gain", -1, ""},
        {"Tovix.Algcore.Syssim.Room", -1, ""},
        {"Tovix.Algcore.Nothing.Here", -1, ""},
        {"Tovix.Exo.Window", -1, ""},
        {"Tovix.Connections.Gps", -1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        for (StubTab* s : g_stubs)
            if (s)
                s->calls.clear();
        MessageCapture capture;
        TovixAlgCoreNotifyGui(c.request);
        drain();
        for (int t = 0; t < TovixGuiPc::NUM_TABS; ++t)
        {
            if (!g_stubs[t])
                continue;
            EXPECT_EQ(g_stubs[t]->calls, t == c.tab ? QStringList({QString("update ") + c.rest}) : QStringList())
                << "tab " << t;
        }
        EXPECT_TRUE(capture.entries().empty());
    }
}

TEST_F(MainWindow, AnUnknownReceiverIsReported)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    MessageCapture capture;
    TovixAlgCoreNotifyGui("Tovix.Foo.Bar.Baz");
    drain();
    ASSERT_EQ(capture.entries().size(), 2u);
    EXPECT_EQ(capture.entries()[0].text, "Unhandled GUI update request");
    EXPECT_EQ(capture.entries()[0].level, TOVIX_MESSAGE_WARNING);
    EXPECT_EQ(capture.entries()[1].text, "Bar.Baz");
    EXPECT_EQ(capture.entries()[1].level, TOVIX_MESSAGE_WARNING);
}

// The buttons only post requests; they change when the outcome comes back.
TEST_F(MainWindow, ButtonsPostRequestsAndFollowTheOutcome)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    QPushButton* start = window->startButton();
    QPushButton* stop = window->stopButton();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    start->click();
    drain();
    EXPECT_EQ(system, QStringList({"Start"}));
    EXPECT_TRUE(start->isEnabled());

    gui->processingStarted();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_SPEECHENH]->calls, QStringList({"start"}));
    EXPECT_TRUE(g_stubs[TovixGuiPc::TAB_MIXER]->calls.isEmpty());  // the mixer has no start hook

    stop->click();
    drain();
    EXPECT_EQ(system, QStringList({"Start", "Stop"}));
    gui->processingStopped();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_SPEECHENH]->calls, QStringList({"start", "stop"}));

    gui->disableProcessingControls();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == "Exit")
            b->click();
    drain();
    EXPECT_EQ(system, QStringList({"Start", "Stop", "Exit"}));
}

TEST_F(MainWindow, ClosingTheWindowPostsExitAndLeavesItOpen)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    drain();
    EXPECT_EQ(system, QStringList({"Exit"}));
}

TEST_F(MainWindow, AFailedCoreShowsOnlyTheMessages)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    gui->requestState(5, true, nullptr);
    core->core->iInitResult = 1;
    ASSERT_TRUE(build());
    EXPECT_EQ(algorithmicTitles(), QStringList());
    EXPECT_EQ(visualizationTitles(), QStringList({"Messages"}));
    EXPECT_FALSE(window->startButton()->isEnabled());
    EXPECT_EQ(window->mainTab(), nullptr);
    // The column still follows the enable flags; its buttons switch to nothing.
    ASSERT_NE(window->shortcutsGroup(), nullptr);
    window->shortcutsGroup()->findChild<QPushButton*>()->click();
    gui->requestState(5, true, nullptr);
    core->core->iInitResult = 0;
}

TEST_F(MainWindow, VisualizationPagesFollowTheGuiSettings)
{
    ASSERT_TRUE(start(kSpeechOnly, std::string(kGuiIni) + "bConsoleTabEnabled = true\n"));
    EXPECT_EQ(visualizationTitles(),
              QStringList({"Memory management", "Complexity profiler", "Console", "Messages"}));
    EXPECT_EQ(currentMessageTab, window->messageTab());
}

// The start page: the settings' choice when that page exists, else the first
// page; the messages after an error.
TEST_F(MainWindow, StartPageFollowsTheSettings)
{
    struct Case
    {
        const char* gui;
        const char* page;
    };
    const Case cases[] = {
        {"bConsoleTabEnabled = true\nqActiveVisuTabAtStartup = console\n", "Console"},
        {"bConsoleTabEnabled = false\nqActiveVisuTabAtStartup = console\n", "Memory management"},
        {"bConsoleTabEnabled = true\nqActiveVisuTabAtStartup = plotter\n", "Memory management"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gui);
        ASSERT_TRUE(start(kSpeechOnly, std::string(kGuiIni) + c.gui));
        TovixTabWidget* visu = window->visualizationTabWidget();
        const QString expected = TovixAlgCoreErrorMessagesOccurred() ? QString("Messages") : QString(c.page);
        EXPECT_EQ(visu->tabText(visu->currentIndex()), expected);
        finish();
    }
}

// Blocks of the Main diagram and the switch slots bring pages to the front.
TEST_F(MainWindow, BlocksAndSwitchSlotsShowTheirPages)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    TovixTabWidget* alg = window->algorithmicTabWidget();
    window->mainTab()->block(18)->click();  // speech enhancement
    EXPECT_EQ(alg->currentWidget(), window->tab(TovixGuiPc::TAB_SPEECHENH));
    window->switchToTabMainProcessing();
    EXPECT_EQ(alg->currentIndex(), 0);

    struct Case
    {
        void (TovixGuiPc::*slot)();
        const char* call;
    };
    const Case cases[] = {
        {&TovixGuiPc::switchToTabInputsHydro, "in 2"},       {&TovixGuiPc::switchToTabInputsStandardMic, "in 2"},
        {&TovixGuiPc::switchToTabInputsAuxMic, "in 6"},      {&TovixGuiPc::switchToTabInputsMed, "in 7"},
        {&TovixGuiPc::switchToTabOutputsStandardLoudspeaker, "out 5"},
        {&TovixGuiPc::switchToTabOutputsAuxLoudspeaker, "out 6"}, {&TovixGuiPc::switchToTabOutputsMic, "out 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        g_stubs[TovixGuiPc::TAB_IOMANAGER]->calls.clear();
        window->switchToTabMainProcessing();
        (window->*c.slot)();
        EXPECT_EQ(alg->currentWidget(), window->tab(TovixGuiPc::TAB_IOMANAGER));
        EXPECT_EQ(g_stubs[TovixGuiPc::TAB_IOMANAGER]->calls, QStringList({c.call}));
    }
    // Slots of tabs that were not built change nothing.
    window->switchToTabMainProcessing();
    window->switchToTabSyssim();
    window->switchToTabConnectionsGps();
    EXPECT_EQ(alg->currentIndex(), 0);
}

// Only the deepest page of a path on which no tab widget shows its first page
// may be undocked.
TEST_F(MainWindow, UndockFollowsTheCurrentPage)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    TovixTabWidget* alg = window->algorithmicTabWidget();
    alg->setCurrentIndex(0);
    EXPECT_FALSE(window->undockButton()->isEnabled());
    selectInnerPage(TovixGuiPc::TAB_SPEECHENH, 0);
    EXPECT_FALSE(window->undockButton()->isEnabled());
    selectInnerPage(TovixGuiPc::TAB_SPEECHENH, 2);
    EXPECT_TRUE(window->undockButton()->isEnabled());
    EXPECT_EQ(window->currentTabPath(), QList<int>({2, 2}));
    EXPECT_EQ(window->undockSource(), g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner);

    window->undockButton()->click();
    ASSERT_EQ(window->undockedWidgets().size(), 1);
    EXPECT_EQ(window->undockedWidgets()[0]->title(), QString("Page 2"));
    EXPECT_TRUE(qobject_cast<PlaceholderWidget*>(g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner->widget(2)));
    // The tab widget moved on to the page before; the placeholder itself
    // cannot be undocked.
    EXPECT_EQ(window->currentTabPath(), QList<int>({2, 1}));
    EXPECT_TRUE(window->undockButton()->isEnabled());
    g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner->setCurrentIndex(2);
    EXPECT_FALSE(window->undockButton()->isEnabled());
    EXPECT_TRUE(window->redockButton()->isEnabled());
    ASSERT_NE(window->dockWindow(), nullptr);
    EXPECT_EQ(window->dockWindow()->findChildren<QDockWidget*>().size(), 1);
}

TEST_F(MainWindow, RedockAllReturnsEveryPageAndRemovesTheDockArea)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    EXPECT_EQ(window->dockGroup(), nullptr);  // nothing to restore: no dock area
    EXPECT_FALSE(window->redockButton()->isEnabled());
    selectInnerPage(TovixGuiPc::TAB_SPEECHENH, 1);
    window->undockButton()->click();
    selectInnerPage(TovixGuiPc::TAB_MIXER, 2);
    window->undockButton()->click();
    ASSERT_EQ(window->undockedWidgets().size(), 2);
    QWidget* speechPage = window->undockedWidgets()[0]->page();
    QWidget* mixerPage = window->undockedWidgets()[1]->page();
    QSignalSpy speechRemoved(g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner, &QTabWidget::currentChanged);

    window->redockButton()->click();
    EXPECT_TRUE(window->undockedWidgets().isEmpty());
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner->widget(1), speechPage);
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_MIXER]->inner->widget(2), mixerPage);
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_MIXER]->inner->tabText(2), QString("Page 2"));
    EXPECT_EQ(window->dockGroup(), nullptr);
    EXPECT_EQ(window->dockWindow(), nullptr);
    EXPECT_FALSE(window->redockButton()->isEnabled());
    EXPECT_TRUE(window->findChildren<PlaceholderWidget*>().isEmpty());
}

// A page goes back where its placeholder stands, even after the user moved
// the tabs of its tab widget.
TEST_F(MainWindow, RedockFindsThePlaceholderAfterTabsMoved)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    TovixTabWidget* inner = g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner;
    selectInnerPage(TovixGuiPc::TAB_SPEECHENH, 1);
    window->undockButton()->click();
    QWidget* page = window->undockedWidgets()[0]->page();
    inner->tabBar()->moveTab(1, 2);  // placeholder now third
    inner->tabBar()->moveTab(0, 1);
    ASSERT_TRUE(qobject_cast<PlaceholderWidget*>(inner->widget(2)));
    window->undockedWidgets()[0]->findChild<QPushButton*>()->click();  // the holder's own "Redock"
    EXPECT_EQ(inner->count(), 3);
    EXPECT_EQ(inner->widget(2), page);
    EXPECT_EQ(inner->tabText(2), QString("Page 1"));
    EXPECT_TRUE(window->findChildren<PlaceholderWidget*>().isEmpty());
}

// Undocked pages, the window size and the splitters come back in the next
// window; entries that no longer lead to a page are skipped.
TEST_F(MainWindow, WindowSettingsRestoreUndockedPages)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    selectInnerPage(TovixGuiPc::TAB_SPEECHENH, 2);
    window->undockButton()->click();
    window->showNormal();
    window->resize(1300, 900);
    ASSERT_TRUE(rebuild());

    ASSERT_EQ(window->undockedWidgets().size(), 1);
    EXPECT_EQ(window->undockedWidgets()[0]->title(), QString("Page 2"));
    EXPECT_EQ(window->undockedWidgets()[0]->tabPath(), QList<QVariant>({2, 2}));
    EXPECT_TRUE(qobject_cast<PlaceholderWidget*>(g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner->widget(2)));
    EXPECT_TRUE(window->redockButton()->isEnabled());

    // Written by the shut-down of the second window: one undocked page.
    gui->requestState(5, true, nullptr);
    QSettings saved(QString::fromStdString(core->folder) + "window_settings_main.ini", QSettings::IniFormat);
    EXPECT_EQ(saved.value("NUM_UNDOCKED_WIDGETS").toInt(), 1);
    EXPECT_EQ(saved.value("UNDOCKED_WIDGETS_0").toList().size(), 2);
    EXPECT_TRUE(saved.contains("SPLITTER_HOR"));
    EXPECT_TRUE(saved.contains("DOCK_LOCATIONS"));

    // Entries that lead nowhere, or to a tab holding a tab widget, are
    // skipped; a small size is raised to the minimum.
    saved.setValue("NUM_UNDOCKED_WIDGETS", 4);
    saved.setValue("UNDOCKED_WIDGETS_0", QVariantList({9, 9}));
    saved.setValue("UNDOCKED_WIDGETS_1", QVariantList({3, 1}));
    saved.setValue("UNDOCKED_WIDGETS_2", QVariantList({}));
    saved.setValue("UNDOCKED_WIDGETS_3", QVariantList({3, 7, 1}));
    saved.setValue("SIZE", QSize(640, 480));
    saved.setValue("MAXIMIZED", false);
    saved.sync();
    ASSERT_TRUE(build());
    ASSERT_EQ(window->undockedWidgets().size(), 1);
    EXPECT_EQ(window->undockedWidgets()[0]->tabPath(), QList<QVariant>({3, 1}));
    EXPECT_TRUE(qobject_cast<PlaceholderWidget*>(g_stubs[TovixGuiPc::TAB_MIXER]->inner->widget(1)));
    EXPECT_GE(window->width(), 1200);
    EXPECT_GE(window->height(), 800);
}

TEST_F(MainWindow, GainDialSetsTheOutputGain)
{
    ASSERT_TRUE(start(kSpeechOnly, std::string(kGuiIni) + "bGlobalGainEnabled = true\n"));
    ASSERT_NE(window->gainDial(), nullptr);
    EXPECT_EQ(window->gainDial()->minimum(), -60);
    EXPECT_EQ(window->gainDial()->maximum(), 60);
    EXPECT_EQ(window->gainLabel()->text(), QString("0 dB"));
    struct Case
    {
        int db;
        float gain;
        const char* text;
    };
    // 10^(dB/20) in single precision is within 2 ulp of the double value.
    const Case cases[] = {{-20, 0.1f, "-20 dB"}, {6, 1.9952623f, "6 dB"}, {0, 1.0f, "0 dB"}, {-60, 0.001f, "-60 dB"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.db);
        window->gainDial()->setValue(c.db);
        EXPECT_NEAR(io->globalGain(), c.gain, c.gain * 2.4e-7f);
        EXPECT_EQ(window->gainLabel()->text(), QString(c.text));
    }
}

TEST_F(MainWindow, NoGainControlUnlessSwitchedOn)
{
    ASSERT_TRUE(start(kSpeechOnly));
    EXPECT_EQ(window->gainDial(), nullptr);
}

TEST_F(MainWindow, ShiftClicksOnTheLogoOpenAndCloseTheTips)
{
    ASSERT_TRUE(start(kSpeechOnly));
    TovixGuiPcLogo* logo = window->findChild<TovixGuiPcLogo*>();
    ASSERT_NE(logo, nullptr);
    QTest::mouseClick(logo, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_NE(window->tatPane(), nullptr);
    EXPECT_EQ(window->horizontalSplitter()->indexOf(window->tatPane()), window->horizontalSplitter()->count() - 1);
    QTest::mouseClick(logo, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(window->tatPane(), nullptr);
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_TRUE(logo->animationTimer()->isActive());
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_FALSE(logo->animationTimer()->isActive());
}

TEST_F(MainWindow, FadeInEndsFullyOpaque)
{
    ASSERT_TRUE(start(kSpeechOnly));
    window->fadeIn(60);
    ASSERT_NE(window->fader(), nullptr);
    EXPECT_LT(window->windowOpacity(), 1.0);
    QTRY_COMPARE(window->fader(), static_cast<FaderWidget*>(nullptr));
    EXPECT_EQ(window->windowOpacity(), 1.0);
}

TEST_F(MainWindow, GlobalCorrectionsAddUpAndPassOnTheIncrements)
{
    ASSERT_TRUE(start(kSpeechOnly));
    QSignalSpy spy(window, &TovixGuiPc::sigPassGlobalCorr);
    window->passGlobalCorrection(1.5f, -2.0f);
    window->passGlobalCorrection(0.25f, 1.0f);
    EXPECT_EQ(window->correctionGainTotal(), 1.75f);
    EXPECT_EQ(window->correctionNoiseTotal(), -1.0f);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].toFloat(), 0.25f);
    EXPECT_EQ(spy[1][1].toFloat(), 1.0f);
}

#include "gui_pc_test.moc"
