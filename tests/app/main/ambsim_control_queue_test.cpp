// The ambience simulation's family tab driven through the program's
// request queue: the top runs its frames on a thread of its own, the tab's
// jobs run on the real job pool, and the top's refresh requests reach the
// tab only when the GUI controller's timer tick drains the queue (a window
// routes "Algcore.Ambsim.<rest>" to the tab as the main window does).
// "Next" on the last scenario selects the first, queues exactly one
// pause-and-reinit and appends one "reinit." row; Preparation and Run then
// reach state 4, each state logged once.
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "app/main/gui_main.h"
#include "core/ambsim/ambsim.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "gui/ambsim/ambsim_tab.h"
#include "gui/ambsim/control_tab.h"
#include "ini/ini_registry.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace app_main_ambsim_control_queue_test {

namespace
{

// Routes the family's refreshes as the main window does.
class RoutingWindow : public QWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsim* pTab = nullptr;
    int iRouted = 0;
public slots:
    void handleGuiUpdateRequest(const QString& path)
    {
        if (pTab == nullptr || path.section('.', 0, 0) != QLatin1String("Algcore") ||
            path.section('.', 1, 1) != QLatin1String("Ambsim"))
            return;
        pTab->handleUpdateRequest(path.section('.', 2));
        ++iRouted;
    }
    void onProcessingStarted() {}
    void onProcessingStopped() {}
    void disableProcessingButtons() {}
    void updateAllPlots() {}
};

const int kF = 16;

class AmbsimControlQueue : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        TovixGuiMain::setMainWindowFactory([this](TovixGuiMain*) {
            pWindow = new RoutingWindow;
            return pWindow;
        });
        pGui = std::make_unique<TovixGuiMain>(nullptr, true);
        pGui->setSystemRequestHandler([](const QString&) {});
        TovixAlgCoreSetGuiRequestReceiver(queueSystemRequest);
        pGui->requestState(3, true, nullptr);
        ASSERT_EQ(pGui->state(), 4);
        ASSERT_NE(pWindow, nullptr);
        TovixGuiMain::clearRequests();

        writeConfigFile("ambsim.ini", "Ambsim iNumScenarios = 3\nAmbsim iNumAuxLspOut = 2\n");
        for (int i = 0; i < 3; ++i)
            writeConfigFile("scenario_" + std::to_string(i) + ".ini",
                            "AmbsimScenario" + std::to_string(i) + "Name = \"Scene " + std::to_string(i) + "\"\n");
        // The program's path of the family: "Tovix.Algcore.Ambsim".
        psAlgcore = TovixAlgCoreMemmanInit(psRoot, "Algcore", "Algorithmic core");
        ASSERT_NE(psAlgcore, nullptr);
        ps = TovixAlgCoreAmbsimInit(psAlgcore, psRootProfiler, kF, 16000.0f, 1, 2);
        ASSERT_NE(ps, nullptr);
        pPool = createJobPool(2, 64);
        setTovixJobPool(pPool);
        bRun = true;
        frames = std::thread([this]() {
            TestRows<float> mic(1, kF);
            TestRows<float> out(2, kF);
            while (bRun.load())
            {
                TovixAlgCoreAmbsimProcess(ps, mic.ptr(), out.ptr());
                std::this_thread::yield();
            }
        });
    }
    void TearDown() override
    {
        bRun = false;
        if (frames.joinable())
            frames.join();
        setTovixJobPool(nullptr);
        delete pPool;
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        if (pWindow != nullptr)
            pWindow->pTab = nullptr;
        pGui.reset();
        freeIniFileList();
        TovixGuiMain::setMainWindowFactory(nullptr);
        EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psAlgcore), 0);
        CoreRootTest::TearDown();
    }
    // The jobs finished, then one timer tick.
    void settleAndTick()
    {
        pPool->waitUntilPendingAtMost(0);
        pGui->tick();
    }
    static QStringList messages(const TabAlgstructAmbsimControl* p)
    {
        QStringList list;
        for (int i = 0; i < p->infoList()->topLevelItemCount(); ++i)
            list << p->infoList()->topLevelItem(i)->text(1);
        return list;
    }

    std::unique_ptr<TovixGuiMain> pGui;
    RoutingWindow* pWindow = nullptr;
    tTovixAlgCoreMemManagement* psAlgcore = nullptr;
    tTovixAlgCoreAmbsim* ps = nullptr;
    TovixJobPool* pPool = nullptr;
    std::thread frames;
    std::atomic<bool> bRun{false};
};

}  // namespace

TEST_F(AmbsimControlQueue, NextWrapsWithOneJobAndRunReachesStateFourThroughTheQueue)
{
    TabAlgstructAmbsim tab(ps, nullptr, nullptr);
    pWindow->pTab = &tab;
    TabAlgstructAmbsimControl* pControl = tab.control();
    tab.startProcessing();
    pControl->scenarioTabs()->setCurrentIndex(2);
    settleAndTick();
    const int iRows = pControl->infoList()->topLevelItemCount();
    const int iDone = pPool->completedJobs();

    pControl->nextButton()->click();
    EXPECT_EQ(pControl->scenarioTabs()->currentIndex(), 0);
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iCurrentScenario), 0);
    ASSERT_EQ(pControl->infoList()->topLevelItemCount(), iRows + 1);
    EXPECT_EQ(pControl->infoList()->topLevelItem(iRows)->text(0), QStringLiteral("Scene 0"));
    EXPECT_EQ(pControl->infoList()->topLevelItem(iRows)->text(1), QStringLiteral("reinit."));
    pPool->waitUntilPendingAtMost(0);
    EXPECT_EQ(pPool->completedJobs(), iDone + 1);
    // Nothing of the job's refresh reaches the page before the tick.
    EXPECT_EQ(pControl->infoList()->topLevelItemCount(), iRows + 1);
    const int iRouted = pWindow->iRouted;
    pGui->tick();
    EXPECT_GT(pWindow->iRouted, iRouted);
    EXPECT_EQ(messages(pControl).mid(iRows + 1), (QStringList{"ready for prep."}));
    ASSERT_TRUE(pControl->preparationButton()->isEnabled());

    pControl->preparationButton()->click();
    settleAndTick();
    ASSERT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), TOVIX_AMBSIM_STATE_READY_FOR_RUNNING);
    ASSERT_TRUE(pControl->runButton()->isEnabled());
    pControl->runButton()->click();
    settleAndTick();
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iControlState), TOVIX_AMBSIM_STATE_RUNNING);
    EXPECT_EQ(messages(pControl).mid(iRows), (QStringList{"reinit.", "ready for prep.", "ready for running.",
                                                           "running."}));
    EXPECT_FALSE(pControl->runButton()->isEnabled());
    EXPECT_TRUE(TovixGuiMain::pendingRequests().isEmpty());
}

}  // namespace app_main_ambsim_control_queue_test

#include "ambsim_control_queue_test.moc"
