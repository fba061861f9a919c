// The scenario control page driving a real top: a thread runs the top's
// frames while the page's jobs run on the real job pool (and once without a
// pool, inline); the top's refresh requests are collected by the core's
// request receiver and handed to the page on the GUI thread, as the GUI
// timer's drain does.  Next and Previous wrap and queue exactly one
// pause-and-reinit each with one "reinit." row; Preparation waits for
// processing; Run reaches state 4; the state rows and the player's buttons
// follow their tables.
#include <QPushButton>
#include <QHeaderView>
#include <QTreeWidget>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "core/ambsim/ambsim.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "gui/ambsim/control_tab.h"
#include "core_root_fixture.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_ambsim_control_tab_test {

namespace
{

const int kF = 16;
const float kFs = 16000.0f;

// Requests posted from any thread, taken by the GUI thread.
std::mutex g_mutex;
std::deque<std::string> g_requests;

void receive(const char* pcText)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_requests.emplace_back(pcText);
}

class ControlTabGui : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_requests.clear();
        }
        TovixAlgCoreSetGuiRequestReceiver(receive);
        writeConfigFile("ambsim.ini", "Ambsim iNumScenarios = 3\nAmbsim iNumAuxLspOut = 2\n");
        for (int i = 0; i < 3; ++i)
            writeConfigFile("scenario_" + std::to_string(i) + ".ini",
                            "AmbsimScenario" + std::to_string(i) + "Name = \"Scene " + std::to_string(i) + "\"\n");
        ps = TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, kF, kFs, 1, 2);
        ASSERT_NE(ps, nullptr);
    }
    void TearDown() override
    {
        stopFrames();
        setTovixJobPool(nullptr);
        delete pPool;
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
        CoreRootTest::TearDown();
    }
    // The processing thread: frames one after the other until stopped.
    void startFrames()
    {
        bRun = true;
        frameThread = std::thread([this]() {
            TestRows<float> mic(1, kF);
            TestRows<float> y(2, kF);
            while (bRun.load())
            {
                TovixAlgCoreAmbsimProcess(ps, mic.ptr(), y.ptr());
                iFrames.fetch_add(1);
                std::this_thread::yield();
            }
        });
    }
    void stopFrames()
    {
        bRun = false;
        if (frameThread.joinable())
            frameThread.join();
    }
    void usePool()
    {
        pPool = createJobPool(2, 64);
        setTovixJobPool(pPool);
    }
    // Waits until the pool has run everything, then hands the requests
    // posted so far to the page.
    int drain(TabAlgstructAmbsimControl& tab)
    {
        if (pPool != nullptr)
            pPool->waitUntilPendingAtMost(0);
        std::deque<std::string> taken;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            taken.swap(g_requests);
        }
        int n = 0;
        for (const std::string& r : taken)
        {
            // The module's path below the test's root "Tovix" (the program's
            // core puts "Algcore" between them).
            QString path = QString::fromStdString(r).section('.', 1);
            if (path.startsWith(QLatin1String("Algcore.")))
                path = path.section('.', 1);
            if (path.section('.', 0, 0) != QLatin1String("Ambsim"))
                continue;
            // The family tab hands on the rest; the top's own path arrives
            // as "Ambsim" (its refreshes name no sub-module).
            const QString rest = path.section('.', 1);
            tab.handleUpdateRequest(rest.isEmpty() ? QStringLiteral("Ambsim") : rest);
            ++n;
        }
        return n;
    }
    static QString lastMessage(const TabAlgstructAmbsimControl& tab)
    {
        const QTreeWidget* p = tab.infoList();
        return p->topLevelItemCount() > 0 ? p->topLevelItem(p->topLevelItemCount() - 1)->text(1) : QString();
    }

    tTovixAlgCoreAmbsim* ps = nullptr;
    TovixJobPool* pPool = nullptr;
    std::thread frameThread;
    std::atomic<bool> bRun{false};
    std::atomic<int> iFrames{0};
};

}  // namespace

// With the pool and without: Next on the last scenario selects the first,
// runs one pause-and-reinit and appends one "reinit." row; Previous on the
// first selects the last.
TEST_F(ControlTabGui, NextAndPreviousWrapWithOneJobAndOneRowEach)
{
    for (const bool bPool : {true, false})
    {
        SCOPED_TRACE(bPool ? "pool" : "inline");
        if (bPool)
            usePool();
        startFrames();
        TabAlgstructAmbsimControl tab(ps, nullptr, nullptr);
        ASSERT_EQ(tab.scenarioTabs()->count(), 3);
        EXPECT_EQ(tab.scenarioTabs()->tabText(2), QStringLiteral("Scene 2"));
        EXPECT_TRUE(tab.nextButton()->isEnabled());
        EXPECT_FALSE(tab.startButton()->isEnabled());
        EXPECT_FALSE(tab.preparationButton()->isEnabled());
        tab.startProcessing();
        tab.scenarioTabs()->setCurrentIndex(2);
        drain(tab);
        EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iCurrentScenario), 2);

        struct Step
        {
            QPushButton* pButton;
            int iExpected;
        };
        for (const Step& s : {Step{tab.nextButton(), 0}, Step{tab.previousButton(), 2}, Step{tab.previousButton(), 1}})
        {
            const int iRows = tab.infoList()->topLevelItemCount();
            const int iDone = pPool != nullptr ? pPool->completedJobs() : 0;
            s.pButton->click();
            EXPECT_EQ(tab.scenarioTabs()->currentIndex(), s.iExpected);
            EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iCurrentScenario), s.iExpected);
            ASSERT_EQ(tab.infoList()->topLevelItemCount(), iRows + 1);
            const QTreeWidgetItem* pRow = tab.infoList()->topLevelItem(iRows);
            EXPECT_EQ(pRow->text(0), QStringLiteral("Scene %1").arg(s.iExpected));
            EXPECT_EQ(pRow->text(1), QStringLiteral("reinit."));
            EXPECT_EQ(pRow->foreground(1).color(), QColor("green"));
            if (pPool != nullptr)
            {
                pPool->waitUntilPendingAtMost(0);
                EXPECT_EQ(pPool->completedJobs(), iDone + 1);
            }
            // The switch re-initialised the top: it waits for preparation.
            EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), TOVIX_AMBSIM_STATE_READY_FOR_PREP);
            EXPECT_GE(drain(tab), 1);
            EXPECT_EQ(lastMessage(tab), QStringLiteral("ready for prep."));
            EXPECT_TRUE(tab.preparationButton()->isEnabled());
        }
        EXPECT_TRUE(tab.stopButton()->isEnabled() || ps->psAmbsig == nullptr);
        stopFrames();
        setTovixJobPool(nullptr);
        delete pPool;
        pPool = nullptr;
    }
}

// Preparation stays off in state 1 while processing is stopped; with
// processing it prepares (state 3, Run on), and Run reaches state 4.
TEST_F(ControlTabGui, PreparationNeedsProcessingAndRunReachesStateFour)
{
    usePool();
    startFrames();
    TabAlgstructAmbsimControl tab(ps, nullptr, nullptr);
    ASSERT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), TOVIX_AMBSIM_STATE_READY_FOR_PREP);
    tab.handleUpdateRequest(QString());
    EXPECT_EQ(lastMessage(tab), QStringLiteral("ready for prep."));
    EXPECT_FALSE(tab.preparationButton()->isEnabled());
    tab.startProcessing();
    tab.handleUpdateRequest(QStringLiteral("Ambsim"));
    ASSERT_TRUE(tab.preparationButton()->isEnabled());
    EXPECT_FALSE(tab.runButton()->isEnabled());
    tab.preparationButton()->click();
    drain(tab);
    ASSERT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), TOVIX_AMBSIM_STATE_READY_FOR_RUNNING);
    EXPECT_EQ(lastMessage(tab), QStringLiteral("ready for running."));
    EXPECT_FALSE(tab.preparationButton()->isEnabled());
    ASSERT_TRUE(tab.runButton()->isEnabled());
    tab.runButton()->click();
    drain(tab);
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), TOVIX_AMBSIM_STATE_RUNNING);
    EXPECT_EQ(lastMessage(tab), QStringLiteral("running."));
    EXPECT_FALSE(tab.runButton()->isEnabled());
    // A refresh of another module adds no row.
    const int iRows = tab.infoList()->topLevelItemCount();
    tab.handleUpdateRequest(QStringLiteral("Siggen"));
    EXPECT_EQ(tab.infoList()->topLevelItemCount(), iRows);
    tab.stopProcessing();
    EXPECT_FALSE(tab.startButton()->isEnabled());
    EXPECT_FALSE(tab.stopButton()->isEnabled());
}

// Each control state's row text and colour and the two buttons, with
// processing running; states outside 0..7 add no row and change nothing.
TEST_F(ControlTabGui, StateRowsAndButtonsFollowTheTable)
{
    TabAlgstructAmbsimControl tab(ps, nullptr, nullptr);
    tab.startProcessing();
    struct Case
    {
        int iState;
        const char* pcText;
        const char* pcColour;
        bool bPreparation;
        bool bRun;
    };
    const Case cases[] = {{0, "reinit.", "green", false, false},
                          {1, "ready for prep.", "green", true, false},
                          {2, "preparation.", "green", false, false},
                          {3, "ready for running.", "green", false, true},
                          {4, "running.", "green", false, false},
                          {5, "Waiting.", "green", false, false},
                          {6, "done.", "green", false, false},
                          {7, "error.", "red", false, false},
                          {8, nullptr, nullptr, false, false},
                          {-1, nullptr, nullptr, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iState);
        // The previous case's buttons stand for "unchanged".
        const bool bPrepBefore = tab.preparationButton()->isEnabled();
        const bool bRunBefore = tab.runButton()->isEnabled();
        const int iRows = tab.infoList()->topLevelItemCount();
        TovixAlgCoreFlagStore(&ps->iControlState, c.iState);
        tab.handleUpdateRequest(QStringLiteral("Ambsim.Something"));
        if (c.pcText == nullptr)
        {
            EXPECT_EQ(tab.infoList()->topLevelItemCount(), iRows);
            EXPECT_EQ(tab.preparationButton()->isEnabled(), bPrepBefore);
            EXPECT_EQ(tab.runButton()->isEnabled(), bRunBefore);
            continue;
        }
        ASSERT_EQ(tab.infoList()->topLevelItemCount(), iRows + 1);
        const QTreeWidgetItem* pRow = tab.infoList()->topLevelItem(iRows);
        EXPECT_EQ(pRow->text(0), QStringLiteral("Scene 0"));
        EXPECT_EQ(pRow->text(1), QString::fromLatin1(c.pcText));
        EXPECT_EQ(pRow->foreground(1).color(), QColor(c.pcColour));
        EXPECT_EQ(tab.preparationButton()->isEnabled(), c.bPreparation);
        EXPECT_EQ(tab.runButton()->isEnabled(), c.bRun);
    }
    TovixAlgCoreFlagStore(&ps->iControlState, 1);
}

// The info list shows its messages whole: the message column is as wide as
// its longest message, and the list scrolls sideways for it.
TEST_F(ControlTabGui, InfoListShowsItsMessagesWhole)
{
    TabAlgstructAmbsimControl tab(ps, nullptr, nullptr);
    tab.startProcessing();
    for (int iState : {3, 1, 6})
    {
        TovixAlgCoreFlagStore(&ps->iControlState, iState);
        tab.handleUpdateRequest(QStringLiteral("Ambsim.Something"));
    }
    const QStringList faults = layoutFaultsAt(&tab, 1100, 600);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    const QTreeWidget* pList = tab.infoList();
    const int iText = pList->fontMetrics().horizontalAdvance(QStringLiteral("ready for running."));
    EXPECT_GE(pList->header()->sectionSize(1), iText);
    EXPECT_TRUE(shortenedColumns(&tab).isEmpty()) << shortenedColumns(&tab).join('\n').toStdString();
    TovixAlgCoreFlagStore(&ps->iControlState, 1);
}

// A null top gives a page whose operations do nothing; the page has no
// layout faults at two widths.
TEST_F(ControlTabGui, InertWithoutATopAndLaidOutCleanly)
{
    TabAlgstructAmbsimControl none(nullptr, nullptr, nullptr);
    none.startProcessing();
    none.nextButton()->click();
    none.startScenario();
    none.preparation();
    none.handleUpdateRequest(QString());
    EXPECT_EQ(none.infoList()->topLevelItemCount(), 0);
    EXPECT_EQ(none.scenarioTabs()->count(), 0);

    TabAlgstructAmbsimControl tab(ps, nullptr, nullptr);
    tab.handleUpdateRequest(QString());
    for (const int w : {800, 1400})
    {
        SCOPED_TRACE(w);
        EXPECT_TRUE(layoutFaultsAt(&tab, w, 600).isEmpty()) << layoutFaultsAt(&tab, w, 600).join('\n').toStdString();
    }
    tab.resize(1000, 600);
    EXPECT_TRUE(tab.grab().save(reviewPicture(QStringLiteral("ambsim_scenario_control.png"))));
}

}  // namespace gui_ambsim_control_tab_test
