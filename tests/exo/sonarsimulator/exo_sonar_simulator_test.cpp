// The sonar simulator window over a real sonar simulation (simple channel,
// three targets) with the real environment tab and parameter object:
// refusals, Start/Stop, the environment controls and their mirroring with
// the environment tab, the target tabs with "+" and close, the target
// panel's way-point editing, and the window's edits while another thread
// runs the frames freely, checked against a sequential run.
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
#include <cstdint>
#include <functional>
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
#include "core/syssim/sonar/surface.h"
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
    for (int i = 0; i < 256 && !bAddRefused && !bRemoveRefused; ++i)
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

// While frames run, "+" and "X" post their edits; when the edits waiting
// for the next frame fill the environment's mailbox, the next click is
// refused as a whole: the rows stay as they are, a message says why, and
// once a frame has taken the edits the rows and the core's way points agree.
TEST_F(ExoSonarSimulatorTest, RefusedWayPointEditLeavesTheRows)
{
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    w->onProcessingStarted();  // frames would run: nothing is applied at once
    TovixTargetControlPanel* p = w->targetPanels()[2];
    tTovixAlgCoreSyssimSonarTarget* t = env()->ppsTargetsGui[2];
    ASSERT_EQ(p->wayPoints().size(), 1);
    MessageCapture messages;
    bool bRefused = false;
    for (int i = 0; i < 1000 && !bRefused; ++i)
    {
        const int iRows = p->wayPoints().size(), iPosted = env()->iTargetCommandsPosted;
        if (iRows == 1)
            p->addButtons()[0]->click();
        else
            p->removeButtons()[iRows - 1]->click();
        bRefused = env()->iTargetCommandsPosted == iPosted;
        EXPECT_EQ(p->wayPoints().size(), bRefused ? iRows : (iRows == 1 ? 2 : 1)) << i;
        EXPECT_TRUE(TovixAlgCoreSyssimSonarEnvironmentEditsPending(env()));
    }
    ASSERT_TRUE(bRefused);
    EXPECT_EQ(messages.count("Way-point edit not applied: earlier edits still wait for the next frame.", 2), 1);
    TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(env());
    EXPECT_FALSE(TovixAlgCoreSyssimSonarEnvironmentEditsPending(env()));
    EXPECT_EQ(t->iNumberOfWaypoints, p->wayPoints().size());
    w->onProcessingStopped();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What one frame left in the environment, as bits: every live target's
// motion state and way points, the surface's current grid and state.  Equal
// fingerprints frame by frame mean bit-equal runs.
uint64_t frameFingerprint(const tTovixAlgCoreSyssimSonarEnvironment* e)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* pv, size_t n) {
        const unsigned char* pb = static_cast<const unsigned char*>(pv);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ pb[i]) * 1099511628211ull;
    };
    mix(&e->iNumberOfTargets, sizeof(e->iNumberOfTargets));
    for (int i = 0; i < e->iNumberOfTargets; ++i)
    {
        const tTovixAlgCoreSyssimSonarTarget* t = e->ppsTargets[i];
        mix(t->pfCurrPos, 3 * sizeof(float));
        mix(t->pfMovementDirection, 3 * sizeof(float));
        mix(&t->fCurrentVelocity, sizeof(float));
        mix(&t->iCurrentWaypoint, sizeof(T_INT));
        mix(&t->iDirection, sizeof(T_INT));
        mix(&t->iNumberOfWaypoints, sizeof(T_INT));
        for (int k = 0; k < t->iNumberOfWaypoints; ++k)
        {
            mix(t->ppfWaypointPos[k], 3 * sizeof(float));
            mix(&t->pfVelocity[k], sizeof(float));
            mix(&t->pbWayPointEnabled[k], sizeof(T_BOOL));
        }
    }
    const tTovixAlgCoreSyssimSonarSurface* s = e->psSurface;
    for (int x = 0; x < s->iRx; ++x)
        mix(s->ppfCurrentSurface[x], size_t(s->iRy) * sizeof(float));
    mix(&s->iFrameCounter, sizeof(T_INT));
    mix(&s->iSpectrumCount, sizeof(T_INT));
    mix(&e->fSurfaceRoughnessRms, sizeof(float));
    mix(&e->bWindSpeedChanged, sizeof(T_BOOL));
    mix(&e->bWindDirectionChanged, sizeof(T_BOOL));
    return h;
}

// Another thread runs the simulation's frames freely while the window
// changes the wind (slider and compass), shipping and wave scaling, switches
// boundaries and sensors, edits and inserts way points, adds a target and
// removes target 0, round after round (the panels' read-outs and the
// environment's INI section read the moving targets meanwhile); each change
// is followed by a
// handshake on the frame counter (the GUI waits until frames have run past
// it), never by holding the frames.  Under the thread sanitizer the whole
// run is clean.  The frame thread notes after every frame how many posted
// edits the frames have applied and the settings the frame loaded; a second
// simulation then runs the same frames one by one with the same edits posted
// before the frame that applied them and the same settings, and every frame
// of both runs leaves the same bits.
TEST_F(ExoSonarSimulatorTest, WindowEditsWhileFramesRunFreelyMatchASequentialRun)
{
    makeSimulation("SonarSimEnvSurfaceenabled = 1\nSonarSimEnvSurfaceGraphResolutionX = 32\n"
                   "SonarSimEnvSurfaceGraphResolutionY = 32\n");
    // A second simulation of the same file for the sequential run, on the
    // same sea (the Gaussian numbers are drawn once per init).
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
    tTovixAlgCoreSyssimSonar* psReplay = TovixAlgCoreSyssimSonarInit(
        psRoot, psRootProfiler, psList, "SonarSim", "Sonar system simulation", kFrameshift, 2 * kFrameshift,
        250000.0f, 4, 2);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(psReplay, nullptr);
    const std::unique_ptr<tTovixAlgCoreSyssimSonar, int (*)(tTovixAlgCoreSyssimSonar*)> replayOwner(
        psReplay, TovixAlgCoreSyssimSonarFree);
    tTovixAlgCoreSyssimSonarEnvironment* e2 = psReplay->psEnvironment;
    {
        tTovixAlgCoreSyssimSonarSurface* s1 = env()->psSurface;
        const std::vector<tTovixAlgCoreComplex> xi(s1->pcGaussianRandNumber,
                                                   s1->pcGaussianRandNumber + size_t(s1->iRx) * s1->iRy);
        for (tTovixAlgCoreSyssimSonarEnvironment* e : {env(), e2})
        {
            TovixAlgCoreSyssimSonarSurfaceSetGaussianNumbers(e->psSurface, xi.data());
            TovixAlgCoreSyssimSonarSurfaceComputeSpectrum(e->psSurface);
            TovixAlgCoreSyssimSonarSurfaceProcess(e->psSurface);
            TovixAlgCoreSyssimSonarEnvironmentReset(e);
        }
    }
    TovixExoSonarSimulator* w = open();
    w->onProcessingStarted();
    tTovixAlgCoreSyssimSonar* ps = m_ps;
    tTovixAlgCoreSyssimSonarEnvironment* e1 = env();

    struct FrameNote
    {
        int iApplied;
        tTovixAlgCoreSyssimSonarEnvironmentSettings sSettings;
        uint64_t uFingerprint;
    };
    std::vector<FrameNote> notes;
    notes.reserve(100000);
    std::atomic<bool> bStop{false};
    std::atomic<bool> bFinite{true};
    std::mutex m;
    std::condition_variable cv;
    int iFrames = 0;
    const int iPostedAtStart = e1->iTargetCommandsPosted;
    std::thread frames([&] {
        TestRows<float> hyd(4, kFrameshift, 0.0f), proj(2, kFrameshift, 0.0f);
        for (int s = 0; s < kFrameshift; s += 17)
            proj.data[0][size_t(s)] = 1.0f;
        while (!bStop.load())
        {
            TovixAlgCoreSyssimSonarProcess(ps, hyd.ptr(), proj.ptr());
            for (const auto& row : hyd.data)
                for (float v : row)
                    if (!std::isfinite(v))
                        bFinite.store(false);
            // This thread wrote all of it: plain reads.
            const FrameNote note{e1->iTargetCommandsApplied, e1->sFrame, frameFingerprint(e1)};
            {
                std::lock_guard<std::mutex> lock(m);
                notes.push_back(note);
                ++iFrames;
            }
            cv.notify_all();
        }
    });
    // Stops the frames (also when an assertion ends the test early).
    auto stopFrames = [&] {
        {
            std::lock_guard<std::mutex> lock(m);
            bStop.store(true);
        }
        cv.notify_all();
        if (frames.joinable())
            frames.join();
    };
    const std::unique_ptr<void, std::function<void(void*)>> framesOwner(&frames, [&](void*) { stopFrames(); });
    // The handshake: a change made now is taken by the frame after next at
    // the latest.
    auto passFrames = [&](int iMore) {
        std::unique_lock<std::mutex> lock(m);
        const int iTarget = iFrames + iMore;
        cv.wait(lock, [&] { return iFrames >= iTarget; });
    };
    // Every edit the window posts, with what the sequential run posts for it.
    std::vector<std::function<void(tTovixAlgCoreSyssimSonarEnvironment*)>> posted;
    auto expectPosted = [&](int iBefore, std::function<void(tTovixAlgCoreSyssimSonarEnvironment*)> replay) {
        ASSERT_EQ(e1->iTargetCommandsPosted, iBefore + 1);
        posted.push_back(std::move(replay));
    };
    auto setEdit = [](int iTarget, int iWayPoint, int iAxis, double dValue) {
        return [=](tTovixAlgCoreSyssimSonarEnvironment* e) {
            tTovixAlgCoreSyssimSonarWaypointEdit sEdit{};
            sEdit.psTarget = e->ppsTargetsGui[iTarget];
            sEdit.iOp = TOVIX_SONAR_WAYPOINT_SET;
            sEdit.iIndex = iWayPoint;
            sEdit.iFields = TOVIX_SONAR_WAYPOINT_X << iAxis;
            sEdit.pfPos[iAxis] = static_cast<float>(dValue);
            ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit(e, &sEdit, false), 0);
        };
    };
    passFrames(1);
    const int kRounds = 12;
    for (int round = 0; round < kRounds; ++round)
    {
        w->windSpeedSlider()->setValue(1 + (round * 7) % 29);
        passFrames(1);
        w->setWindDirection(15.0 * round);
        w->shippingSlider()->setValue(round % 10);
        w->scalingSlider()->setValue(1 + round % 5);
        w->boundaryBox(TovixExoSonarSimulator::NorthWall)->setChecked(round % 2 == 0);
        w->boundaryBox(TovixExoSonarSimulator::Bottom)->setChecked(round % 3 == 0);
        QCheckBox* pSurface = w->boundaryBox(TovixExoSonarSimulator::Surface);
        if (round % 4 == 3)
            pSurface->setChecked(!pSurface->isChecked());
        w->hydrophonesBox()->setChecked(round % 2 == 1);
        passFrames(2);

        // Add a target; edit its first way point, give it a second one.
        int iBefore = e1->iTargetCommandsPosted;
        w->targetTabs()->setCurrentIndex(e1->iNumberOfTargetsGui);  // "+"
        expectPosted(iBefore, [](tTovixAlgCoreSyssimSonarEnvironment* e) {
            ASSERT_NE(TovixAlgCoreSyssimSonarEnvironmentAddTarget(e), nullptr);
        });
        const int iNew = e1->iNumberOfTargetsGui - 1;
        TovixTargetControlPanel* pNew = w->targetPanels().last();
        iBefore = e1->iTargetCommandsPosted;
        pNew->wayPoints()[0]->posBox(0)->setValue(10.0 + round);
        expectPosted(iBefore, setEdit(iNew, 0, 0, pNew->wayPoints()[0]->posBox(0)->value()));
        iBefore = e1->iTargetCommandsPosted;
        pNew->addButtons()[0]->click();
        expectPosted(iBefore, [iNew](tTovixAlgCoreSyssimSonarEnvironment* e) {
            tTovixAlgCoreSyssimSonarWaypointEdit sEdit{};
            sEdit.psTarget = e->ppsTargetsGui[iNew];
            sEdit.iOp = TOVIX_SONAR_WAYPOINT_APPEND;
            sEdit.iIndex = 1;
            ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit(e, &sEdit, false), 0);
        });
        passFrames(1);
        // The first target: a way point's y, and one inserted after row 0.
        TovixTargetControlPanel* p0 = w->targetPanels()[0];
        if (p0->wayPoints().size() > 1)
        {
            iBefore = e1->iTargetCommandsPosted;
            p0->wayPoints()[1]->posBox(1)->setValue(5.0 + round);
            expectPosted(iBefore, setEdit(0, 1, 1, p0->wayPoints()[1]->posBox(1)->value()));
        }
        if (p0->wayPoints().size() < e1->iMaximumNumberOfWaypoints)
        {
            // After the only row "+" appends, else it inserts.
            const int iOp = p0->wayPoints().size() == 1 ? TOVIX_SONAR_WAYPOINT_APPEND : TOVIX_SONAR_WAYPOINT_INSERT;
            iBefore = e1->iTargetCommandsPosted;
            p0->addButtons()[0]->click();
            expectPosted(iBefore, [iOp](tTovixAlgCoreSyssimSonarEnvironment* e) {
                tTovixAlgCoreSyssimSonarWaypointEdit sEdit{};
                sEdit.psTarget = e->ppsTargetsGui[0];
                sEdit.iOp = iOp;
                sEdit.iIndex = 1;
                ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentPostWaypointEdit(e, &sEdit, false), 0);
            });
        }
        // The panels' read-outs and the environment's section read the
        // moving targets and their way points.
        for (TovixTargetControlPanel* p : w->targetPanels())
        {
            p->updateTarPosition();
            p->updateTarVelocity();
        }
        EXPECT_TRUE(m_envObject->writeSyssimSonarEnvIniSection(QString(), QStringLiteral("SonarSim"))
                        .contains(QStringLiteral("Wp0")));
        passFrames(1);
        iBefore = e1->iTargetCommandsPosted;
        emit w->targetTabs()->tabCloseRequested(0);
        expectPosted(iBefore, [](tTovixAlgCoreSyssimSonarEnvironment* e) {
            ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(e, 0), 0);
        });
        ASSERT_TRUE(targetsAligned(w, env(), m_envObject.get())) << round;
        passFrames(2);
    }
    stopFrames();
    w->onProcessingStopped();
    EXPECT_TRUE(bFinite.load());
    ASSERT_FALSE(notes.empty());
    // Every edit was taken by a frame.
    EXPECT_EQ(notes.back().iApplied, e1->iTargetCommandsPosted);
    EXPECT_EQ(e1->iNumberOfTargets, e1->iNumberOfTargetsGui);
    for (int i = 0; i < e1->iNumberOfTargets; ++i)
        EXPECT_EQ(e1->ppsTargets[i], e1->ppsTargetsGui[i]) << i;
    EXPECT_TRUE(targetsAligned(w, env(), m_envObject.get()));

    // The sequential run: before frame f, the edits frame f applied, and the
    // settings it loaded.
    TestRows<float> hyd(4, kFrameshift, 0.0f), proj(2, kFrameshift, 0.0f);
    for (int s = 0; s < kFrameshift; s += 17)
        proj.data[0][size_t(s)] = 1.0f;
    size_t iNextEdit = 0;
    int iMismatch = -1;
    for (size_t f = 0; f < notes.size(); ++f)
    {
        const FrameNote& n = notes[f];
        while (iNextEdit < posted.size() && iPostedAtStart + static_cast<int>(iNextEdit) < n.iApplied)
            posted[iNextEdit++](e2);
        e2->fCurrentWindSpeed = n.sSettings.fWindSpeed;
        e2->fWindDirection = n.sSettings.fWindDirection;
        e2->fSurfaceThreshold = n.sSettings.fSurfaceThreshold;
        e2->bSurfaceenabled = n.sSettings.bSurface;
        e2->bBottomenabled = n.sSettings.bBottom;
        e2->bEastwallenabled = n.sSettings.bEastWall;
        e2->bWestwallenabled = n.sSettings.bWestWall;
        e2->bNorthwallenabled = n.sSettings.bNorthWall;
        e2->bSouthwallenabled = n.sSettings.bSouthWall;
        TovixAlgCoreSyssimSonarProcess(psReplay, hyd.ptr(), proj.ptr());
        if (frameFingerprint(e2) != n.uFingerprint)
        {
            iMismatch = static_cast<int>(f);
            break;
        }
    }
    EXPECT_EQ(iMismatch, -1) << "of " << notes.size() << " frames";
    EXPECT_EQ(iNextEdit, posted.size());
    RecordProperty("frames", static_cast<int>(notes.size()));
    RecordProperty("edits", static_cast<int>(posted.size()));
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
