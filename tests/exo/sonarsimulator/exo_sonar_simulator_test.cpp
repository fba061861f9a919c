// The sonar simulator window over a real sonar simulation (simple channel,
// three targets) with the real environment tab and parameter object:
// refusals, Start/Stop, the environment controls and their mirroring with
// the environment tab, the target tabs with "+" and close, the target
// panel's way-point editing, and adding and removing targets while another
// thread runs the frames.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>
#include <QCoreApplication>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core/syssim/sonar/target.h"
#include "core/syssim/syssim.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "exo/exo_displays.h"
#include "exo/exo_sonar_settings.h"
#include "exo/sonarsimulator/exo_sonar_simulator.h"
#include "exo/sonarsimulator/exo_sonar_simulator_tab.h"
#include "exo/sonarsimulator/exo_target_panel.h"
#include "gui/syssim/sonar/sonar_env_algstruct.h"
#include "gui/syssim/sonar/sonar_env_tab.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace exo_sonar_simulator_test
{

namespace
{
const int kFrameshift = 256;

QStringList gSimRequests;
void recordSimRequest(const char* pcText) { gSimRequests << QString::fromUtf8(pcText); }

// Three targets with 3, 2 and 1 way points; room for 4 targets and 5 way points each.
const char* const kpcConfig =
    "SonarSimWavereaderEnabled = 0\n"
    "SonarSimEnvEnvironmentalSizeX[m] = 60\nSonarSimEnvEnvironmentalSizeY[m] = 50\n"
    "SonarSimEnvEnvironmentalSizeZ[m] = 40\n"
    "SonarSimEnvMinimumWindSpeed[m/s] = 0\nSonarSimEnvMaximumWindSpeed[m/s] = 30\n"
    "SonarSimEnvCurrentWindSpeed[m/s] = 15\n"
    "SonarSimEnvMinimumShippingActivity = 0\nSonarSimEnvMaximumShippingActivity = 1\n"
    "SonarSimEnvCurrentShippingActivity = 0.5\n"
    "SonarSimEnvMaximumNumberOfTargets = 4\nSonarSimEnvNumberOfTargets = 3\n"
    "SonarSimEnvMaximumNumberOfWaypoints = 5\n"
    "SonarSimEnvTarget0NumberOfWaypoints = 3\n"
    "SonarSimEnvTarget0Wp0PosX[m] = 10\nSonarSimEnvTarget0Wp0PosY[m] = 10\nSonarSimEnvTarget0Wp0PosZ[m] = 20\n"
    "SonarSimEnvTarget0Wp1PosX[m] = 20\nSonarSimEnvTarget0Wp1PosY[m] = 30\nSonarSimEnvTarget0Wp1PosZ[m] = 20\n"
    "SonarSimEnvTarget0Wp2PosX[m] = 40\nSonarSimEnvTarget0Wp2PosY[m] = 30\nSonarSimEnvTarget0Wp2PosZ[m] = 25\n"
    "SonarSimEnvTarget0Wp0Vel[m/s] = 2\nSonarSimEnvTarget0Wp1Vel[m/s] = 3\nSonarSimEnvTarget0Wp2Vel[m/s] = 4\n"
    "SonarSimEnvTarget1NumberOfWaypoints = 2\nSonarSimEnvTarget1TargetType = 1\n"
    "SonarSimEnvTarget1Wp0PosX[m] = 30\nSonarSimEnvTarget1Wp1PosX[m] = 50\n"
    "SonarSimEnvTarget2NumberOfWaypoints = 1\nSonarSimEnvTarget2TargetType = 2\n"
    "SonarSimEnvTarget2Wp0PosX[m] = 5\n";

class ExoSonarSimulatorTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        gSimRequests.clear();
        TovixAlgCoreSetGuiRequestReceiver(recordSimRequest);
        TovixExoSonarSimulator::setNotifier([this](QWidget*, const QString& text) { m_notes << text; });
        TovixTargetControlPanel::setNotifier([this](QWidget*, const QString& text) { m_notes << text; });
    }
    void TearDown() override
    {
        m_window.reset();
        m_envObject.reset();
        m_envTab.reset();
        TovixExoSonarSimulator::setNotifier(nullptr);
        TovixTargetControlPanel::setNotifier(nullptr);
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        if (m_ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSyssimSonarFree(m_ps), 0);
        }
        CoreRootTest::TearDown();
    }
    // The simulation, the core record around it and the environment's tab
    // and parameter object, as the program has them when the window opens.
    void makeSimulation(const std::string& extra = std::string())
    {
        writeConfigFile("syssim.ini", std::string(kpcConfig) + extra);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        m_ps = TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, psList, "SonarSim", "Sonar system simulation",
                                           kFrameshift, 2 * kFrameshift, 250000.0f, 4, 2);
        TovixAlgCoreConfigFree(psList);
        ASSERT_NE(m_ps, nullptr);
        ASSERT_NE(m_ps->psChannelSim, nullptr);
        m_core->sMainParams.bSyssimEnabled = 1;
        m_core->psSyssim = &m_syssim;
        m_syssim.bSimSonarEnabled = 1;
        m_syssim.psSimSonar = m_ps;
        m_envTab.reset(new TabAlgstructSyssimSonarEnv(m_ps->psEnvironment, nullptr, nullptr));
        m_envObject.reset(new TovixAlgstructSyssimSonarEnv(m_ps->psEnvironment));
        m_envObject->updateTargetObjects();
    }
    TovixExoSonarSimulator* open()
    {
        m_window.reset(new TovixExoSonarSimulator(m_core.get(), &m_settings, nullptr));
        return m_window.get();
    }
    tTovixAlgCoreSyssimSonarEnvironment* env() const { return m_ps->psEnvironment; }

    tTovixAlgCoreSyssimSonar* m_ps = nullptr;
    std::unique_ptr<tTovixAlgCore> m_core{new tTovixAlgCore()};
    tTovixAlgCoreSyssim m_syssim{};
    TovixExoSonarSimulatorSettings m_settings;
    std::unique_ptr<TabAlgstructSyssimSonarEnv> m_envTab;
    std::unique_ptr<TovixAlgstructSyssimSonarEnv> m_envObject;
    std::unique_ptr<TovixExoSonarSimulator> m_window;
    QStringList m_notes;
};

// Tabs, panels, the GUI's target list and the INI objects agree in number
// and order; the "+" tab is last.
::testing::AssertionResult targetsAligned(TovixExoSonarSimulator* w, const tTovixAlgCoreSyssimSonarEnvironment* e,
                                          const TovixAlgstructSyssimSonarEnv* o)
{
    const int n = e->iNumberOfTargetsGui;
    if (w->targetPanels().size() != n || w->targetTabs()->count() != n + 1 || o->numTargetObjects() != n)
        return ::testing::AssertionFailure() << "targets " << n << ", panels " << w->targetPanels().size()
                                             << ", tabs " << w->targetTabs()->count() << ", objects "
                                             << o->numTargetObjects();
    if (w->targetTabs()->tabText(n) != QStringLiteral("+"))
        return ::testing::AssertionFailure() << "last tab " << w->targetTabs()->tabText(n).toStdString();
    for (int i = 0; i < n; ++i)
    {
        if (w->targetPanels()[i]->target() != e->ppsTargetsGui[i] || w->targetTabs()->widget(i) != w->targetPanels()[i])
            return ::testing::AssertionFailure() << "panel " << i << " edits another target";
        if (e->ppsTargetsGui[i]->iTargetIndex != i)
            return ::testing::AssertionFailure() << "target " << i << " has index " << e->ppsTargetsGui[i]->iTargetIndex;
        if (w->targetTabs()->tabText(i) != QStringLiteral("Target %1").arg(i))
            return ::testing::AssertionFailure() << "tab " << i << " reads " << w->targetTabs()->tabText(i).toStdString();
    }
    return ::testing::AssertionSuccess();
}
}  // namespace

TEST_F(ExoSonarSimulatorTest, RefusedWithoutItsModulesAndTheFactoryBuildsNothing)
{
    const TovixExoDisplayFactory* psFactory = exoDisplayFactory(TOVIX_EXO_KIND_SONAR_SIMULATOR);
    ASSERT_NE(psFactory, nullptr);
    EXPECT_STREQ(psFactory->pcPreferencesTitle, "Sonar simulator");
    EXPECT_NE(exoSonarSimulatorRefusal(nullptr), nullptr);
    EXPECT_NE(exoSonarSimulatorRefusal(m_core.get()), nullptr);  // no system simulation
    EXPECT_EQ(psFactory->pfCreate(m_core.get(), &m_settings, nullptr, nullptr), nullptr);

    // The wave reader's defaults: no channel simulation.
    writeConfigFile("syssim.ini", "SonarSimEnvNumberOfTargets = 1\n");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
    tTovixAlgCoreSyssimSonar* psWave = TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, psList, "SonarSim",
                                                                   "Sonar system simulation", kFrameshift,
                                                                   2 * kFrameshift, 250000.0f, 4, 2);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(psWave, nullptr);
    m_core->sMainParams.bSyssimEnabled = 1;
    m_core->psSyssim = &m_syssim;
    m_syssim.bSimSonarEnabled = 1;
    m_syssim.psSimSonar = psWave;
    if (psWave->psChannelSim == nullptr)
    {
        EXPECT_NE(exoSonarSimulatorRefusal(m_core.get()), nullptr);
    }
    EXPECT_EQ(TovixAlgCoreSyssimSonarFree(psWave), 0);
    m_syssim.psSimSonar = nullptr;

    // With the channel simulation but without the environment's tab.
    makeSimulation();
    m_envTab.reset();
    const char* pcWhy = exoSonarSimulatorRefusal(m_core.get());
    ASSERT_NE(pcWhy, nullptr);
    EXPECT_NE(std::string(pcWhy).find("environment tab"), std::string::npos);
    m_envTab.reset(new TabAlgstructSyssimSonarEnv(m_ps->psEnvironment, nullptr, nullptr));
    EXPECT_EQ(exoSonarSimulatorRefusal(m_core.get()), nullptr);
    // The underwater family switched on without its sonar module counts as switched off.
    tTovixAlgCoreUwsigpro uw{};
    m_core->sMainParams.bUwsigproEnabled = 1;
    m_core->psUwsigpro = &uw;
    m_settings.TrackingPPIShowTargetMarker = true;
    m_settings.PPIEnableDetMarkers = true;
    m_settings.GlobalPPIAutoIntensityScale = true;
    QWidget* pDisplay = psFactory->pfCreate(m_core.get(), &m_settings, nullptr, nullptr);
    ASSERT_NE(pDisplay, nullptr);
    EXPECT_EQ(static_cast<TovixExoSonarSimulator*>(pDisplay)->numberOfSpreads(), 0);
    EXPECT_FALSE(m_settings.TrackingPPIShowTargetMarker);
    EXPECT_FALSE(m_settings.PPIEnableDetMarkers);
    EXPECT_FALSE(m_settings.GlobalPPIAutoIntensityScale);
    delete pDisplay;
    m_core->psUwsigpro = nullptr;
}

TEST_F(ExoSonarSimulatorTest, RefreshPeriodStartStopAndTheProcessingHooks)
{
    makeSimulation();
    const struct
    {
        int iFps;
        int iMs;
    } cases[] = {{1, 1000}, {3, 333}, {0, 1000}, {-5, 1000}};
    for (const auto& c : cases)
    {
        m_settings.DesiredFps = c.iFps;
        EXPECT_EQ(open()->timerIntervalMs(), c.iMs) << c.iFps;
    }
    TovixExoSonarSimulator* w = m_window.get();
    EXPECT_TRUE(w->startButton()->isEnabled());
    EXPECT_FALSE(w->stopButton()->isEnabled());
    EXPECT_FALSE(w->refreshRunning());
    w->startButton()->click();
    EXPECT_EQ(gSimRequests, QStringList{QStringLiteral("Tovix.System.Start")});
    EXPECT_FALSE(w->startButton()->isEnabled());
    EXPECT_TRUE(w->stopButton()->isEnabled());
    for (int i = 0; i < TovixExoSonarSimulator::BoundaryCount; ++i)
        EXPECT_FALSE(w->boundaryBox(i)->isEnabled()) << i;
    EXPECT_TRUE(w->targetPanels()[0]->typeBox()->isEnabled());  // editors lock with the real start only
    w->onProcessingStarted();
    EXPECT_TRUE(w->refreshRunning());
    EXPECT_FALSE(w->targetPanels()[0]->typeBox()->isEnabled());
    EXPECT_FALSE(w->targetPanels()[0]->wayPoints()[0]->speedBox()->isEnabled());
    EXPECT_TRUE(w->targetPanels()[0]->addButtons()[0]->isEnabled());
    EXPECT_TRUE(w->windSpeedSlider()->isEnabled());
    w->stopButton()->click();
    EXPECT_EQ(gSimRequests.last(), QStringLiteral("Tovix.System.Stop"));
    EXPECT_TRUE(w->boundaryBox(TovixExoSonarSimulator::NorthWall)->isEnabled());
    w->onProcessingStopped();
    EXPECT_FALSE(w->refreshRunning());
    EXPECT_TRUE(w->targetPanels()[0]->typeBox()->isEnabled());
    EXPECT_FALSE(w->targetPanels()[0]->refreshRunning());

    // Opened while processing runs.
    m_core->bRun.store(1);
    w = open();
    EXPECT_TRUE(w->refreshRunning());
    EXPECT_FALSE(w->startButton()->isEnabled());
    EXPECT_TRUE(w->stopButton()->isEnabled());
    m_core->bRun.store(0);

    QSignalSpy fullscreen(w, SIGNAL(toggleFullscreen()));
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &click);
    EXPECT_EQ(fullscreen.count(), 1);
}

TEST_F(ExoSonarSimulatorTest, WeatherSlidersWriteTheEnvironmentAndReachTheTab)
{
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    EXPECT_EQ(w->windSpeedLabel()->text(), QStringLiteral("Wind speed 15 [m/s]"));
    EXPECT_EQ(w->shippingSlider()->value(), 5);
    EXPECT_EQ(w->shippingLabel()->text(), QStringLiteral("Shipping activity 0.5"));
    QSignalSpy wind(w, SIGNAL(signalWindSpeedChanged(float)));
    QSignalSpy shipping(w, SIGNAL(signalShippingActivityChanged(float)));
    QSignalSpy tabWind(m_envTab.get(), SIGNAL(windSpeedChanged(float)));
    w->windSpeedSlider()->setValue(20);
    EXPECT_EQ(env()->fCurrentWindSpeed, 20.0f);
    EXPECT_NEAR(env()->fSurfaceThreshold, 13.333333f, 1e-5f);
    EXPECT_EQ(w->windSpeedLabel()->text(), QStringLiteral("Wind speed 20 m/s"));
    ASSERT_EQ(wind.count(), 1);
    EXPECT_EQ(wind[0][0].toFloat(), 20.0f);
    EXPECT_EQ(tabWind.count(), 1);
    w->shippingSlider()->setValue(7);
    EXPECT_FLOAT_EQ(env()->fCurrentShippingActivity, 0.7f);
    EXPECT_EQ(w->shippingLabel()->text(), QStringLiteral("Shipping activity 0.7"));
    ASSERT_EQ(shipping.count(), 1);
    EXPECT_EQ(shipping[0][0].toFloat(), 7.0f);
    w->scalingSlider()->setValue(3);
    EXPECT_EQ(env()->fWavesScalingFactor, 3.0f);
    EXPECT_EQ(w->scalingLabel()->text(), QStringLiteral("Scaling factor 3"));
    w->setWindDirection(135.0);
    EXPECT_EQ(env()->fWindDirection, 135.0f);
    w->hydrophonesBox()->setChecked(!w->hydrophonesBox()->isChecked());
    EXPECT_EQ(env()->bShowHydrophones != 0, w->hydrophonesBox()->isChecked());
    w->projectorsBox()->setChecked(!w->projectorsBox()->isChecked());
    EXPECT_EQ(env()->bShowProjectors != 0, w->projectorsBox()->isChecked());

    // A zero maximum leaves the surface band at 0 instead of dividing by it.
    env()->fMaximumWindSpeed = 0.0f;
    w->setWindSpeed(0);
    EXPECT_EQ(env()->fSurfaceThreshold, 0.0f);
}

TEST_F(ExoSonarSimulatorTest, BoundarySwitchesMirrorTheEnvironmentTabOnce)
{
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    EXPECT_GT(m_envTab->numWindowConnections(), 0);
    const bool bNorth = env()->bNorthwallenabled != 0;
    QSignalSpy north(w, SIGNAL(signalNorthWallStatusChanged(bool)));
    QSignalSpy tabNorth(m_envTab.get(), SIGNAL(signalNorthWallStatusChanged(bool)));
    w->boundaryBox(TovixExoSonarSimulator::NorthWall)->setChecked(!bNorth);
    EXPECT_EQ(env()->bNorthwallenabled != 0, !bNorth);
    EXPECT_EQ(north.count(), 1);
    EXPECT_EQ(tabNorth.count(), 1);  // the tab's box changed once
    EXPECT_EQ(m_envTab->boundaryBox(TabAlgstructSyssimSonarEnv::NorthWall)->isChecked(), !bNorth);
    // And from the tab: the window's box follows, its signal once.
    north.clear();
    m_envTab->boundaryBox(TabAlgstructSyssimSonarEnv::EastWall)->setChecked(!env()->bEastwallenabled);
    EXPECT_EQ(w->boundaryBox(TovixExoSonarSimulator::EastWall)->isChecked(), env()->bEastwallenabled != 0);
    QSignalSpy bottom(w, SIGNAL(signalBottomStatusChanged(bool)));
    m_envTab->boundaryBox(TabAlgstructSyssimSonarEnv::Bottom)->setChecked(!env()->bBottomenabled);
    EXPECT_EQ(bottom.count(), 1);
    EXPECT_EQ(north.count(), 0);

    // Closing the window drops every connection of both objects.
    m_window.reset();
    EXPECT_EQ(m_envTab->numWindowConnections(), 0);
}

TEST_F(ExoSonarSimulatorTest, TargetTabsAddRemoveAndTheMaximum)
{
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    ASSERT_TRUE(targetsAligned(w, env(), m_envObject.get()));
    EXPECT_EQ(w->targetTabs()->tabPosition(), QTabWidget::East);
    EXPECT_EQ(w->targetTabs()->tabBar()->tabButton(3, QTabBar::RightSide) == nullptr ||
                  !w->targetTabs()->tabBar()->tabButton(3, QTabBar::RightSide)->isVisible(),
              true);
    QSignalSpy changed(w, SIGNAL(signalTargetsChanged()));
    // "+" adds target 3 and selects it.
    w->targetTabs()->setCurrentIndex(3);
    EXPECT_EQ(env()->iNumberOfTargetsGui, 4);
    EXPECT_TRUE(targetsAligned(w, env(), m_envObject.get()));
    EXPECT_EQ(w->targetTabs()->currentIndex(), 3);
    EXPECT_GE(changed.count(), 1);
    // At the maximum: the message, then the last target's tab.
    w->targetTabs()->setCurrentIndex(4);
    EXPECT_EQ(m_notes, QStringList{QStringLiteral("Maximum number of targets has been reached!")});
    EXPECT_EQ(env()->iNumberOfTargetsGui, 4);
    EXPECT_EQ(w->targetTabs()->currentIndex(), 3);
    // Removing target 1 retitles and selects the tab before it.
    tTovixAlgCoreSyssimSonarTarget* psThird = env()->ppsTargetsGui[2];
    changed.clear();
    emit w->targetTabs()->tabCloseRequested(1);
    EXPECT_GE(changed.count(), 1);  // also from the selections on the way
    EXPECT_EQ(env()->iNumberOfTargetsGui, 3);
    EXPECT_EQ(env()->ppsTargetsGui[1], psThird);
    EXPECT_EQ(w->targetTabs()->currentIndex(), 0);
    EXPECT_TRUE(targetsAligned(w, env(), m_envObject.get()));
    // A close request at or beyond the count changes nothing but still tells.
    const int iBefore = changed.count();
    emit w->targetTabs()->tabCloseRequested(3);
    EXPECT_EQ(changed.count(), iBefore + 1);
    EXPECT_TRUE(targetsAligned(w, env(), m_envObject.get()));
    // Removing target 0.
    emit w->targetTabs()->tabCloseRequested(0);
    EXPECT_TRUE(targetsAligned(w, env(), m_envObject.get()));
    EXPECT_EQ(env()->ppsTargetsGui[0], psThird);
    TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(env());
    EXPECT_EQ(env()->iNumberOfTargets, 2);
}

// Without frames the environment's queue of target edits fills up; an add
// it refuses builds no tab and no panel, and the tabs stay aligned.
TEST_F(ExoSonarSimulatorTest, AnAddTheEnvironmentRefusesBuildsNoPanel)
{
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    bool bAddRefused = false, bRemoveRefused = false;
    for (int i = 0; i < 64 && !bAddRefused && !bRemoveRefused; ++i)
    {
        QSignalSpy changed(w, SIGNAL(signalTargetsChanged()));
        w->targetTabs()->setCurrentIndex(3);  // "+"
        EXPECT_GE(changed.count(), 1);
        ASSERT_TRUE(targetsAligned(w, env(), m_envObject.get())) << i;
        if (env()->iNumberOfTargetsGui == 3)
        {
            bAddRefused = true;
            EXPECT_NE(w->targetTabs()->currentIndex(), 3);  // not left on "+"
            break;
        }
        emit w->targetTabs()->tabCloseRequested(3);
        ASSERT_TRUE(targetsAligned(w, env(), m_envObject.get())) << i;
        bRemoveRefused = env()->iNumberOfTargetsGui == 4;
    }
    EXPECT_TRUE(bAddRefused || bRemoveRefused);
    if (bRemoveRefused)
    {
        emit w->targetTabs()->tabCloseRequested(3);
        TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(env());
        TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(env());
        emit w->targetTabs()->tabCloseRequested(3);
    }
    ASSERT_EQ(env()->iNumberOfTargetsGui, 3);
    // Once a frame has applied the edits, "+" adds again.
    TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(env());
    TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(env());
    w->targetTabs()->setCurrentIndex(3);
    EXPECT_EQ(env()->iNumberOfTargetsGui, 4);
    EXPECT_TRUE(targetsAligned(w, env(), m_envObject.get()));
}

TEST_F(ExoSonarSimulatorTest, TargetPanelEditsWayPoints)
{
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    TovixTargetControlPanel* p = w->targetPanels()[0];
    tTovixAlgCoreSyssimSonarTarget* t = env()->ppsTargetsGui[0];
    EXPECT_EQ(p->typeBox()->count(), 3);
    EXPECT_EQ(p->loopBox()->itemText(2), QStringLiteral("InfBw"));
    t->pfCurrPos[0] = 1.24f;
    t->pfCurrPos[1] = 2.0f;
    t->pfCurrPos[2] = 100.0f;
    p->updateTarPosition();
    EXPECT_EQ(p->positionLabel()->text(), QStringLiteral("X = 1.2 m | Y = 2.0 m | Z = -100.0 m"));
    ASSERT_EQ(p->wayPoints().size(), 3);
    // "+" of row 0 inserts a zero way point at 1; the former rows 1, 2 write slots 2, 3.
    p->addButtons()[0]->click();
    ASSERT_EQ(t->iNumberOfWaypoints, 4);
    ASSERT_EQ(p->wayPoints().size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p->wayPoints()[i]->index(), i);
        EXPECT_EQ(p->wayPoints()[i]->indexLabel()->text(), QString::number(i));
    }
    EXPECT_EQ(p->wayPoints()[1]->posBox(0)->value(), 0.0);
    EXPECT_EQ(t->ppfWaypointPos[2][0], 20.0f);
    p->wayPoints()[3]->posBox(1)->setValue(33.3);
    EXPECT_FLOAT_EQ(t->ppfWaypointPos[3][1], 33.3f);
    p->wayPoints()[2]->speedBox()->setValue(7.5);
    EXPECT_EQ(t->pfVelocity[2], 7.5f);
    // "+" of the last row appends; at the maximum the message.
    p->addButtons()[3]->click();
    EXPECT_EQ(t->iNumberOfWaypoints, 5);
    p->addButtons()[4]->click();
    EXPECT_EQ(m_notes.last(), QStringLiteral("Maximum number of waypoints has been reached!"));
    // "X" of row 1 and of the last row.
    p->removeButtons()[1]->click();
    EXPECT_EQ(t->iNumberOfWaypoints, 4);
    EXPECT_EQ(p->wayPoints().size(), 4);
    EXPECT_EQ(t->ppfWaypointPos[1][0], 20.0f);
    p->removeButtons()[3]->click();
    EXPECT_EQ(t->iNumberOfWaypoints, 3);
    EXPECT_EQ(p->wayPoints().size(), 3);
    EXPECT_EQ(p->wayPoints()[2]->index(), 2);
    // The only way point of target 2 stays.
    TovixTargetControlPanel* p2 = w->targetPanels()[2];
    p2->removeButtons()[0]->click();
    EXPECT_EQ(env()->ppsTargetsGui[2]->iNumberOfWaypoints, 1);
    // A refresh shows the core's depth rounded and writes the shown value back.
    t->ppfWaypointPos[0][2] = 23.456f;
    p->updateWayPoints();
    EXPECT_DOUBLE_EQ(p->wayPoints()[0]->posBox(2)->value(), 23.5);
    EXPECT_FLOAT_EQ(t->ppfWaypointPos[0][2], 23.5f);
    // Unchecking greys the row's boxes; they stay grey after a stop.
    p->wayPoints()[0]->enableBox()->setChecked(false);
    EXPECT_EQ(t->pbWayPointEnabled[0], 0);
    EXPECT_FALSE(p->wayPoints()[0]->speedBox()->isEnabled());
    p->startProcessing();
    p->stopProcessing();
    EXPECT_FALSE(p->wayPoints()[0]->posBox(0)->isEnabled());
    EXPECT_TRUE(p->wayPoints()[1]->posBox(0)->isEnabled());
    p->typeBox()->setCurrentIndex(2);
    EXPECT_EQ(t->iTargetType, 2);
    p->loopBox()->setCurrentIndex(1);
    EXPECT_EQ(t->iLoopType, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Another thread runs the simulation's frames while the window adds a
// target, edits a way point and removes target 0.  The removal and the
// hand-over of every edit of the target list run against free-running
// frames (the removal reaches the frames at their next start; the GUI never
// frees a target they still move).  The panels and sliders read and write
// single scalars of the moving targets and of the wind, which the frames
// read and write without atomics: those steps run while the frame thread
// waits between two frames, so the thread sanitizer checks the list's
// hand-over, not those scalars.
TEST_F(ExoSonarSimulatorTest, AddEditRemoveWhileFramesRun)
{
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    w->onProcessingStarted();
    tTovixAlgCoreSyssimSonar* ps = m_ps;
    std::atomic<bool> bStop{false};
    std::atomic<bool> bFinite{true};
    std::mutex m;
    std::condition_variable cv;
    int iFrames = 0;
    bool bHold = false;    // the GUI asks the frames to wait
    bool bHeld = false;    // the frame thread waits between two frames
    std::thread frames([&] {
        TestRows<float> hyd(4, kFrameshift, 0.0f), proj(2, kFrameshift, 0.0f);
        for (int s = 0; s < kFrameshift; s += 17)
            proj.data[0][size_t(s)] = 1.0f;
        while (!bStop.load())
        {
            {
                std::unique_lock<std::mutex> lock(m);
                bHeld = bHold;
                cv.notify_all();
                cv.wait(lock, [&] { return !bHold || bStop.load(); });
                bHeld = false;
            }
            TovixAlgCoreSyssimSonarProcess(ps, hyd.ptr(), proj.ptr());
            for (const auto& row : hyd.data)
                for (float v : row)
                    if (!std::isfinite(v))
                        bFinite.store(false);
            {
                std::lock_guard<std::mutex> lock(m);
                ++iFrames;
            }
            cv.notify_all();
        }
    });
    auto waitFrames = [&](int iMore) {
        std::unique_lock<std::mutex> lock(m);
        const int iTarget = iFrames + iMore;
        cv.wait(lock, [&] { return iFrames >= iTarget; });
    };
    auto hold = [&](bool bOn) {
        std::unique_lock<std::mutex> lock(m);
        bHold = bOn;
        cv.notify_all();
        if (bOn)
            cv.wait(lock, [&] { return bHeld; });
    };
    waitFrames(1);
    for (int round = 0; round < 20; ++round)
    {
        hold(true);
        w->targetTabs()->setCurrentIndex(env()->iNumberOfTargetsGui);  // "+"
        TovixTargetControlPanel* pNew = w->targetPanels().last();
        pNew->wayPoints()[0]->posBox(0)->setValue(10.0 + round);
        pNew->addButtons()[0]->click();
        w->targetPanels()[0]->wayPoints()[0]->posBox(1)->setValue(5.0 + round);
        w->windSpeedSlider()->setValue(round % 30);
        hold(false);
        w->boundaryBox(TovixExoSonarSimulator::NorthWall)->setChecked(round % 2 == 0);
        waitFrames(1);
        emit w->targetTabs()->tabCloseRequested(0);
        ASSERT_TRUE(targetsAligned(w, env(), m_envObject.get())) << round;
        waitFrames(1);
    }
    {
        std::lock_guard<std::mutex> lock(m);
        bStop.store(true);
    }
    cv.notify_all();
    frames.join();
    w->onProcessingStopped();
    EXPECT_TRUE(bFinite.load());
    TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(env());
    TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(env());
    EXPECT_EQ(env()->iNumberOfTargets, env()->iNumberOfTargetsGui);
    for (int i = 0; i < env()->iNumberOfTargets; ++i)
        EXPECT_EQ(env()->ppsTargets[i], env()->ppsTargetsGui[i]) << i;
    EXPECT_TRUE(targetsAligned(w, env(), m_envObject.get()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The start tiles for a plot of 1280 x 600 at the equator, zoom 13: copied
// into the cache with the user's tile backed up, and the cache given back
// byte for byte when the window closes.
TEST_F(ExoSonarSimulatorTest, StartTilesAreCopiedAndTheCacheRestoredOnClose)
{
    makeSimulation();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    m_settings.MapOfflineDirectory = scratch.filePath("offline");
    m_settings.MapCacheDirectory = scratch.filePath("cache");
    m_settings.UseOfflineMaps = true;
    m_settings.CopyTilesForStart = true;
    m_settings.PPIGeneralLatitude = 0.0;
    m_settings.PPIGeneralLongitude = 0.0;
    m_settings.PPIGeneralMapZoomLevel = 13.0;
    m_settings.MapTypeIndex = 1;
    ASSERT_TRUE(QDir().mkpath(m_settings.MapOfflineDirectory));
    ASSERT_TRUE(QDir().mkpath(m_settings.MapCacheDirectory));
    for (int x = 4093; x <= 4098; ++x)
        for (int y = 4094; y <= 4097; ++y)
        {
            QFile f(m_settings.MapOfflineDirectory + QStringLiteral("/osm_100-l-1-13-%1-%2.png").arg(x).arg(y));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("offline");
        }
    const QString users = m_settings.MapCacheDirectory + "/osm_100-l-1-13-4096-4096.png";
    {
        QFile f(users);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's tile");
    }
    TovixExoSonarSimulator* w = open();
    QWidget plot;
    plot.resize(1280, 600);
    w->setStartTilesForOfflineMaps(&plot);
    EXPECT_TRUE(m_settings.bStartTilesCopied);
    ASSERT_EQ(m_settings.startTilesCopied.size(), 24);
    EXPECT_EQ(m_settings.startTilesCopied.first(), QStringLiteral("osm_100-l-1-13-4093-4094.png"));
    EXPECT_EQ(QDir(m_settings.MapCacheDirectory).entryList(QDir::Files).size(), 24);
    EXPECT_TRUE(QFileInfo::exists(m_settings.MapOfflineDirectory + "/Temp/osm_100-l-1-13-4096-4096.png"));
    m_window.reset();
    EXPECT_FALSE(m_settings.bStartTilesCopied);
    EXPECT_EQ(QDir(m_settings.MapCacheDirectory).entryList(QDir::Files), QStringList{"osm_100-l-1-13-4096-4096.png"});
    QFile f(users);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's tile"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("C:")));
}

TEST_F(ExoSonarSimulatorTest, LayoutAndPreferencesTab)
{
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    for (const QSize size : {QSize(1280, 720), QSize(1600, 900)})
    {
        const QStringList faults = layoutFaultsAt(w, size.width(), size.height());
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    w->resize(1280, 720);
    EXPECT_TRUE(w->grab().save(reviewPicture("exo_sonar_simulator.png")));
    QStringList pages;
    for (int i = 0; i < w->pageTabs()->count(); ++i)
        pages << w->pageTabs()->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Environment graph", "Multiple environment graphs", "Plan position indicator plot"}));

    TabTovixExoSonarSimulator tab(&m_settings, nullptr);
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/gui_pc_exo_sonar_simulator_overview.html")));
    QSignalSpy params(&tab, SIGNAL(paramsChanged()));
    tab.slotParamsChanged();
    EXPECT_EQ(params.count(), 1);
    const QStringList faults = layoutFaultsAt(&tab, 600, 400);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

}  // namespace exo_sonar_simulator_test
