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
#include <QTimerEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollBar>
#include <QSlider>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QQuickWidget>

#include <atomic>
#include <cmath>
#include <cstdio>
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
#include "core/runtime/published_set.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core/syssim/sonar/surface.h"
#include "core/syssim/sonar/target.h"
#include "core/syssim/syssim.h"
#include "core/top/algcore.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/cfar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "exo/recording_map_fixture.h"
#include "exo/exo_map_tiles.h"
#include "exo/exo_sonar_operator.h"
#include "plotter/sonar_display_snapshot.h"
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

// The underwater family's sonar as far as page 3 reads it: 2 spreads, 8
// range cells by 6 beams over 200 m and 90 degrees, detection with CFAR.
struct SonarStandIn
{
    tTovixAlgCoreUwsigpro uw{};
    tTovixAlgCoreSonar sonar{};
    tTovixAlgCoreSonarDetection detection{};
    tTovixAlgCoreSonarCfar cfar{};
    static const int kSpreads = 2, kCells = 8, kBeams = 6;
    // A published result: map value 1000 f + 10 r + b.
    std::vector<float> values;
    std::vector<float*> rows;
    std::vector<float**> frames;
    tTovixAlgCoreSonarDetectionSet set{};

    void plugInto(tTovixAlgCore* psCore)
    {
        psCore->sMainParams.bUwsigproEnabled = 1;
        psCore->psUwsigpro = &uw;
        uw.bSonarEnabled = 1;
        uw.psSonar = &sonar;
        sonar.iNumberSpreads = kSpreads;
        sonar.iNumRangeCells = kCells;
        sonar.iNumBeams = kBeams;
        sonar.iAllocSpreads = kSpreads;
        sonar.iAllocCells = kCells;
        sonar.iAllocBeams = kBeams;
        sonar.fRxBfFanWidth = 90.0f;
        sonar.fDetectionRange = 200.0f;
        sonar.fSoundVelocity = 1500.0f;
        sonar.fDopplerFactorMin = 0.99f;
        sonar.fDopplerFactorMax = 1.01f;
        sonar.psDetection = &detection;
        detection.psCfar = &cfar;
    }
    void publish(int iPing)
    {
        const int F = kSpreads + 1;
        values.resize(size_t(F) * kCells * kBeams);
        for (int f = 0; f < F; ++f)
            for (int r = 0; r < kCells; ++r)
                for (int b = 0; b < kBeams; ++b)
                    values[(size_t(f) * kCells + r) * kBeams + b] = 1000.0f * f + 10.0f * r + b;
        rows.clear();
        frames.clear();
        for (int i = 0; i < F * kCells; ++i)
            rows.push_back(&values[size_t(i) * kBeams]);
        for (int f = 0; f < F; ++f)
            frames.push_back(&rows[size_t(f) * kCells]);
        set.iPingNumber = iPing;
        set.pppfDetectorMap = frames.data();
        sonar.psPublishedSet = &set;
    }
};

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
    // The window shown on page 3 with a recording map of 600 x 400 pixels
    // in place of the QML view, on the plot's corner.
    TovixExoSonarSimulator* openWithMap()
    {
        TovixExoSonarSimulator* w = open();
        w->pageTabs()->setCurrentIndex(2);
        w->resize(1280, 800);
        w->show();
        QCoreApplication::processEvents();
        TovixExoSonarMapView v;
        QWidget* pPlot = w->ppiPlot();
        v.pWidget = new QQuickWidget(pPlot->parentWidget());
        v.pWidget->setGeometry(pPlot->geometry().x(), pPlot->geometry().y(), 600, 400);
        v.pMainMap = &m_map;
        w->useMapView(v);
        return w;
    }
    QString z() const { return RecordingMap::num(m_settings.PPIGeneralMapZoomLevel); }
    RecordingMap m_map;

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
    const char* pcOff = exoSonarSimulatorRefusal(m_core.get());  // no system simulation
    ASSERT_NE(pcOff, nullptr);
    EXPECT_NE(std::string(pcOff).find("\"SimSonarEnabled\" in syssim.ini"), std::string::npos) << pcOff;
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
    // The refusal says which key gives the window its environment.
    EXPECT_EQ(psWave->psChannelSim, nullptr);
    const char* pcWave = exoSonarSimulatorRefusal(m_core.get());
    ASSERT_NE(pcWave, nullptr);
    EXPECT_NE(std::string(pcWave).find("no environment"), std::string::npos) << pcWave;
    EXPECT_NE(std::string(pcWave).find("\"SonarSimWavereaderEnabled = false\" in syssim.ini"), std::string::npos)
        << pcWave;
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
    // The rows after the removed one moved up: each shows and writes the way
    // point of its new place.
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(p->wayPoints()[i]->index(), i);
        EXPECT_EQ(p->wayPoints()[i]->indexLabel()->text(), QString::number(i));
        EXPECT_FLOAT_EQ(float(p->wayPoints()[i]->posBox(0)->value()), t->ppfWaypointPos[i][0]);
    }
    p->wayPoints()[2]->posBox(1)->setValue(44.4);
    EXPECT_FLOAT_EQ(t->ppfWaypointPos[2][1], 44.4f);
    EXPECT_FLOAT_EQ(t->ppfWaypointPos[1][1], p->wayPoints()[1]->posBox(1)->value());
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

// Ticking "Show map" the first time places the start tiles around the
// sonar for the plot's size and scale, with the user's tile backed up; the
// map is set up once per window, and closing the window gives the cache
// back byte for byte.
TEST_F(ExoSonarSimulatorTest, StartTilesAreCopiedOnFirstShowingAndTheCacheRestoredOnClose)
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
    m_settings.MapCacheSize = 10.0;
    ASSERT_TRUE(QDir().mkpath(m_settings.MapOfflineDirectory));
    ASSERT_TRUE(QDir().mkpath(m_settings.MapCacheDirectory));
    TovixExoSonarSimulator* w = openWithMap();
    TovixPlotPolarSpectrogram* p = w->ppiPlot();
    TovixExoMapTileArea area;
    ASSERT_TRUE(exoMapTileArea(TovixPlotPolarSpectrogram::computeMapZoomLevel(p, 0.0), 0.0, 0.0, p->width(),
                               p->height(), &area));
    const QStringList names = exoMapTileNames(area, false, m_settings.MapTypeIndex);
    ASSERT_GT(names.size(), 10);
    for (const QString& n : names)
    {
        QFile f(m_settings.MapOfflineDirectory + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("offline");
    }
    const QString users = m_settings.MapCacheDirectory + "/" + names[3];
    {
        QFile f(users);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's tile");
    }
    w->showMapCheckBox()->setChecked(true);
    EXPECT_TRUE(m_settings.bStartTilesCopied);
    EXPECT_EQ(m_settings.startTilesCopied, names);
    EXPECT_EQ(QDir(m_settings.MapCacheDirectory).entryList(QDir::Files).size(), names.size());
    EXPECT_TRUE(QFileInfo::exists(m_settings.MapOfflineDirectory + "/Temp/" + names[3]));
    EXPECT_TRUE(m_map.calls.contains("showMap 1"));
    EXPECT_DOUBLE_EQ(m_settings.MapCacheSize, double(names.size()));  // raised to hold every start tile
    w->showMapCheckBox()->setChecked(false);
    w->showMapCheckBox()->setChecked(true);
    EXPECT_EQ(m_map.calls.filter("showMap").size(), 3);
    m_window.reset();
    EXPECT_FALSE(m_settings.bStartTilesCopied);
    EXPECT_EQ(QDir(m_settings.MapCacheDirectory).entryList(QDir::Files), QStringList{names[3]});
    QFile f(users);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's tile"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("C:")));
}

// Without the underwater family: the plot spans the largest side of the sea
// and shows only the simulated targets; "Specific controls" starts with
// their switches; the stored transparency reaches the plot.
TEST_F(ExoSonarSimulatorTest, PageThreeWithoutSonarProcessing)
{
    makeSimulation();
    m_settings.TrackingPPIShowTargetMarker = true;
    m_settings.PPIGeneralTransparencyinpercent = 40.0f;
    TovixExoSonarSimulator* w = open();
    EXPECT_FALSE(m_settings.TrackingPPIShowTargetMarker);
    TovixPlotPolarSpectrogram* p = w->ppiPlot();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(w->ppiColorMapScale(), nullptr);
    EXPECT_EQ(w->displayCopy(), nullptr);
    EXPECT_EQ(w->spreadComboBox(), nullptr);
    EXPECT_EQ(w->intensityControls().qMinSlider, nullptr);
    EXPECT_DOUBLE_EQ(p->scaleDiv(TOVIX_POLAR_SCALE_RADIUS).upperBound(), 60.0);
    QGridLayout* pGrid = qobject_cast<QGridLayout*>(w->specificControls()->layout());
    ASSERT_NE(pGrid, nullptr);
    QLabel* pFirst = qobject_cast<QLabel*>(pGrid->itemAtPosition(0, 0)->widget());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->text(), QStringLiteral("Target markers (Simulation):"));
    QStringList texts;
    for (int i = 0; i < 5; ++i)
        texts << w->simCheckBox(i)->text();
    EXPECT_EQ(texts, (QStringList{"enable Marker", "enable Label", "enable Label Boxes", "enable Heading",
                                  "enable Paths"}));
    EXPECT_FALSE(w->showMapCheckBox()->isChecked());
    EXPECT_EQ(w->ppiMap().pWidget, nullptr);  // no map view before the first showing
    EXPECT_DOUBLE_EQ(w->rotateMapSpinBox()->minimum(), -360.0);
    EXPECT_DOUBLE_EQ(w->rotateMapSpinBox()->maximum(), 360.0);
    EXPECT_EQ(w->transparencySlider()->value(), 102);
    w->transparencySlider()->setValue(255);
    EXPECT_FLOAT_EQ(m_settings.PPIGeneralTransparencyinpercent, 100.0f);

    // The simulated-target switches write the record and the plot; the
    // marker switch enables the other four.
    w->simCheckBox(0)->setChecked(false);
    EXPECT_FALSE(m_settings.PPISimMarkersEnabled);
    EXPECT_FALSE(p->bShowSimTargets);
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(w->simCheckBox(i)->isEnabled()) << i;
    w->simCheckBox(0)->setChecked(true);
    w->simCheckBox(4)->setChecked(false);
    EXPECT_FALSE(m_settings.PPISimTargetPathsEnabled);
    EXPECT_FALSE(p->bShowSimTargetPaths);

    // The simulated sea: the three targets with their way points.
    const TovixSonarSimScene& sea = w->simScene();
    ASSERT_EQ(sea.targets.size(), 3u);
    EXPECT_EQ(sea.targets[0].afWaypoints, (std::vector<float>{10, 10, 20, 20, 30, 20, 40, 30, 25}));
    EXPECT_EQ(sea.targets[1].afWaypoints.size(), 6u);
    EXPECT_EQ(sea.afHydrophones.size(), size_t(3 * m_ps->psChannelSim->psSystem->iNumHydrophones));

    // "Set top half view": zoomed by 0.65 around half the sea's x size.
    w->topHalfViewButton()->click();
    EXPECT_DOUBLE_EQ(p->zoomFactor(), 0.65);
    EXPECT_NEAR(p->zoomPos().radius(), 30.0, 1e-4);
    EXPECT_NEAR(p->zoomPos().azimuth(), M_PI / 2, 1e-6);
}

// The refresh timer's tick copies the target positions and redraws the
// overlays; it runs only while processing runs.
TEST_F(ExoSonarSimulatorTest, RefreshTickFollowsTheTargets)
{
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    w->onProcessingStarted();
    ASSERT_NE(w->timerId(), 0);
    env()->ppsTargetsGui[2]->pfCurrPos[0] = 33.0f;
    env()->ppsTargetsGui[2]->pfCurrPos[1] = 44.0f;
    QTimerEvent tick(w->timerId());
    QCoreApplication::sendEvent(w, &tick);
    EXPECT_EQ(w->ticks(), 1);
    EXPECT_FLOAT_EQ(w->simScene().targets[2].afPosition[0], 33.0f);
    EXPECT_FLOAT_EQ(w->simScene().targets[2].afPosition[1], 44.0f);
    // Another timer's event is no tick.
    QTimerEvent other(w->timerId() + 1000);
    QCoreApplication::sendEvent(w, &other);
    EXPECT_EQ(w->ticks(), 1);
    w->onProcessingStopped();
    EXPECT_EQ(w->timerId(), 0);
}

// With the sonar processing: the spread list, the intensity controls, the
// data selection and the marker rows, then the simulated targets' switches
// at row 20; each tick shows the sonar's published result, whose value
// 1000 f + 10 r + b is linear in the cells, so the bilinear picture at any
// inner point is that plane (here 200 m range over 8 cells, beams centred
// straight ahead).
TEST_F(ExoSonarSimulatorTest, PageThreeShowsTheSonarsPublishedResult)
{
    SonarStandIn s;
    s.plugInto(m_core.get());
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    TovixPlotPolarSpectrogram* p = w->ppiPlot();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(w->displayCopy(), nullptr);
    ASSERT_NE(w->spreadComboBox(), nullptr);
    EXPECT_EQ(w->spreadComboBox()->count(), 3);
    EXPECT_EQ(w->spreadComboBox()->itemText(2), QStringLiteral("Combined"));
    EXPECT_DOUBLE_EQ(p->scaleDiv(TOVIX_POLAR_SCALE_RADIUS).upperBound(), 200.0);
    ASSERT_NE(w->dataToPlotComboBox(), nullptr);
    ASSERT_NE(w->setMinValueCheckBox(), nullptr);
    EXPECT_FALSE(w->setMinValueCheckBox()->isEnabled());  // selection 0 at construction
    QGridLayout* pGrid = qobject_cast<QGridLayout*>(w->specificControls()->layout());
    QLabel* pSim = qobject_cast<QLabel*>(pGrid->itemAtPosition(20, 0)->widget());
    ASSERT_NE(pSim, nullptr);
    EXPECT_EQ(pSim->text(), QStringLiteral("Target markers (Simulation):"));
    EXPECT_EQ(w->pelmaronRotationSpinBox(), nullptr);
    // The colour scale starts at the record's initial range: the empty
    // picture before the first ping is not measured.
    EXPECT_TRUE(p->autoIntensityScaling());
    EXPECT_DOUBLE_EQ(p->intensityInterval().maxValue(), 25000.0);

    w->refreshTick();  // nothing published yet
    EXPECT_EQ(w->displayCopy()->copies(), 0);
    s.publish(7);
    w->refreshTick();
    EXPECT_EQ(w->displayCopy()->copies(), 1);
    EXPECT_EQ(s.set.iReaders, 0);  // given back
    // Radius 100 m: cell coordinate 100 / 25 - 0.5 = 3.5; straight ahead:
    // beam coordinate 2.5.  Radius 60 m, 10 degrees to either side (15
    // degrees per beam): 1.9 and 2.5 -+ 10 / 15.
    EXPECT_NEAR(p->data()->value(M_PI, 100.0), 37.5, 1e-3);
    const double dLeft = p->data()->value(M_PI + 10.0 / 180.0 * M_PI, 60.0);
    const double dRight = p->data()->value(M_PI - 10.0 / 180.0 * M_PI, 60.0);
    EXPECT_NEAR(dLeft + dRight, 2 * (19.0 + 2.5), 1e-3);
    EXPECT_NEAR(std::fabs(dLeft - dRight), 2 * 10.0 / 15.0, 1e-3);
    w->spreadComboBox()->setCurrentIndex(2);
    EXPECT_NEAR(p->data()->value(M_PI, 100.0), 2037.5, 1e-3);

    // "Set min. value to plot:" writes the CFAR's clamp; the contact
    // markers' switch the record and the plot.
    s.cfar.bClipDisplay = 0;
    w->setMinValueCheckBox()->setChecked(true);
    EXPECT_EQ(s.cfar.bClipDisplay, 1);
    w->detMarkerCheckBox()->setChecked(true);
    EXPECT_TRUE(m_settings.PPIEnableDetMarkers);
    EXPECT_TRUE(p->bShowDetMarkers);
}

// The intensity widgets with the record's defaults (automatic scaling on):
// one table of cases, each on a freshly opened window.
TEST_F(ExoSonarSimulatorTest, IntensitySlidersAndTheirBounds)
{
    SonarStandIn s;
    s.plugInto(m_core.get());
    makeSimulation();
    typedef const TovixExoSonarIntensityControls& C;
    struct Case
    {
        const char* pcName;
        std::function<void(TovixExoSonarSimulator*)> act;
        std::function<void(TovixExoSonarSimulator*, C)> check;
    };
    const Case cases[] = {
        {"defaults", [](TovixExoSonarSimulator*) {},
         [](TovixExoSonarSimulator*, C c) {
             EXPECT_EQ(c.qMinSlider->minimum(), 0);
             EXPECT_EQ(c.qMinSlider->maximum(), 24999);
             EXPECT_EQ(c.qMinSlider->value(), 0);
             EXPECT_EQ(c.qMaxSlider->minimum(), 1);
             EXPECT_EQ(c.qMaxSlider->maximum(), 100000);
             EXPECT_EQ(c.qMaxSlider->value(), 25000);
             EXPECT_EQ(c.qMinMinEdit->text(), QStringLiteral("0"));
             EXPECT_EQ(c.qMaxMaxEdit->text(), QStringLiteral("100000"));
             EXPECT_TRUE(c.qAutoCheckBox->isChecked());
             for (QWidget* pW : {static_cast<QWidget*>(c.qMinSlider), static_cast<QWidget*>(c.qMaxSlider),
                                 static_cast<QWidget*>(c.qMinMinEdit), static_cast<QWidget*>(c.qMaxMaxEdit),
                                 static_cast<QWidget*>(c.qMinLabel), static_cast<QWidget*>(c.qMaxLabel),
                                 static_cast<QWidget*>(c.qMinMaxLabel), static_cast<QWidget*>(c.qMaxMinLabel)})
                 EXPECT_FALSE(pW->isEnabled());
         }},
        {"minimum to 300", [](TovixExoSonarSimulator* w) { w->intensityControls().qMinSlider->setValue(300); },
         [](TovixExoSonarSimulator*, C c) {
             EXPECT_EQ(c.qMaxSlider->minimum(), 301);
             EXPECT_EQ(c.qMaxMinLabel->text(), QStringLiteral("301"));
         }},
        {"maximum to 20000", [](TovixExoSonarSimulator* w) { w->intensityControls().qMaxSlider->setValue(20000); },
         [](TovixExoSonarSimulator* w, C c) {
             EXPECT_EQ(c.qMinSlider->maximum(), 19999);
             EXPECT_EQ(c.qMinMaxLabel->text(), QStringLiteral("19999"));
             EXPECT_DOUBLE_EQ(w->ppiPlot()->intensityInterval().maxValue(), 20000.0);
         }},
        {"minimum bound 50",
         [](TovixExoSonarSimulator* w) {
             w->intensityControls().qMinMinEdit->setText(QStringLiteral("50"));
             emit w->intensityControls().qMinMinEdit->editingFinished();
         },
         [](TovixExoSonarSimulator*, C c) {
             EXPECT_EQ(c.qMinSlider->minimum(), 50);
             EXPECT_EQ(c.qMinSlider->value(), 50);
         }},
        {"automatic off after a ping",
         [&s](TovixExoSonarSimulator* w) {
             s.publish(3);
             w->refreshTick();
             w->intensityControls().qAutoCheckBox->setChecked(false);
         },
         [](TovixExoSonarSimulator* w, C c) {
             EXPECT_FALSE(w->ppiPlot()->autoIntensityScaling());
             EXPECT_TRUE(c.qMinSlider->isEnabled());
             EXPECT_TRUE(c.qMaxMaxEdit->isEnabled());
             EXPECT_EQ(c.qMinSlider->value(), std::max(0, w->ppiPlot()->dataIntensityMin()));
             EXPECT_EQ(c.qMaxSlider->value(), std::max(c.qMaxSlider->minimum(), w->ppiPlot()->dataIntensityMax()));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        s.sonar.psPublishedSet = nullptr;
        TovixExoSonarSimulator* w = open();
        c.act(w);
        c.check(w, w->intensityControls());
    }
}

// operator_map_run over the simulator's page: the same inputs give the map
// calls the operator window gives (a pan beyond half the map in two steps,
// a zoom beyond 0.01 held there once, a rotation recentring and turning the
// map), and the map follows applySettings.
TEST_F(ExoSonarSimulatorTest, MapFollowsPansZoomsRotationsAndSettings)
{
    makeSimulation();
    m_settings.PPIGeneralLatitude = 54.5;
    m_settings.PPIGeneralLongitude = 10.25;
    TovixExoSonarSimulator* w = openWithMap();
    TovixPlotPolarSpectrogram* p = w->ppiPlot();
    QWidget* pMap = w->ppiMap().pWidget;
    ASSERT_TRUE(std::isfinite(TovixPlotPolarSpectrogram::computeMapZoomLevel(p, 54.5)));
    w->updateMapCenter(p, pMap, 0, 0);
    EXPECT_EQ(m_map.calls, QStringList({"recenter 54.500000 10.250000 " + z(), "bearingOfMap 0.000000",
                                        "panMap 0 0 " + z()}));
    const double dUnzoomed = m_settings.PPIGeneralMapZoomLevel;
    ASSERT_LT(dUnzoomed, 19.0);
    p->zoom(QwtPointPolar(M_PI / 2, 20.0), 0.5);
    EXPECT_NEAR(m_settings.PPIGeneralMapZoomLevel, dUnzoomed + 1.0, 1e-9);
    m_map.calls.clear();
    w->updateMapCenter(p, pMap, 500, 0);
    EXPECT_EQ(m_map.calls, QStringList({"panMap -300 0 " + z(), "panMap -200 0 " + z()}));
    m_map.calls.clear();
    w->updateMapCenter(p, pMap, -30, 450);
    EXPECT_EQ(m_map.calls, QStringList({"panMap 0 -200 " + z(), "panMap 30 -250 " + z()}));
    // A pan of the plot's panner reaches the map in the opposite direction.
    m_map.calls.clear();
    p->qPanner->moveCanvas(40, -25);
    ASSERT_FALSE(m_map.calls.isEmpty());
    EXPECT_EQ(m_map.calls.last(), "panMap -40 25 " + z());

    // Beyond the strongest magnification: back to 0.01 once, the map follows.
    m_map.calls.clear();
    QSignalSpy layouts(p, SIGNAL(layoutChanged()));
    p->zoom(QwtPointPolar(M_PI / 2, 20.0), 0.005);
    EXPECT_DOUBLE_EQ(p->zoomFactor(), 0.01);
    EXPECT_EQ(layouts.count(), 2);  // the zoom and the one snap back
    EXPECT_EQ(m_map.calls, QStringList({"panMap 0 0 " + z()}));
    // At exactly the smallest factor nothing more happens.
    m_map.calls.clear();
    w->limitZoom(p, pMap);
    EXPECT_DOUBLE_EQ(p->zoomFactor(), 0.01);
    EXPECT_EQ(layouts.count(), 2);
    EXPECT_EQ(m_map.calls, QStringList({"panMap 0 0 " + z()}));

    // A rotation while zoomed: recentred about the sonar off the centre,
    // turned, applied once.
    m_map.calls.clear();
    w->rotateMapSpinBox()->setValue(30.0);
    ASSERT_EQ(m_map.calls.size(), 3);
    EXPECT_TRUE(m_map.calls[0].startsWith("recenter ")) << m_map.calls[0].toStdString();
    EXPECT_NE(m_map.calls[0], "recenter 54.500000 10.250000 " + z());
    EXPECT_EQ(m_map.calls[1], "bearingOfMap 30.000000");
    EXPECT_EQ(m_map.calls[2], "panMap 0 0 " + z());
    EXPECT_DOUBLE_EQ(m_settings.dMapRotationApplied, 30.0);
    m_map.calls.clear();
    w->applySettings();
    EXPECT_EQ(m_map.calls, QStringList({"panMap 0 0 " + z()}));
    // Unzoomed, a new position from the preferences reaches the map.
    p->unzoom();
    m_settings.PPIGeneralLatitude = 54.25;
    m_map.calls.clear();
    w->applySettings();
    EXPECT_EQ(m_map.calls, QStringList({"recenter 54.250000 10.250000 " + z(), "bearingOfMap 30.000000",
                                        "panMap 0 0 " + z()}));
}

// With the recorded-ping reader running: "Pelmaron rotation:" after the
// marker rows hands its value to the reader's compass, and the map centres
// on the reader's reference position while it has a file open.
TEST_F(ExoSonarSimulatorTest, PingReaderRotationAndReferencePosition)
{
    SonarStandIn s;
    s.plugInto(m_core.get());
    tTovixAlgCoreUwsigproPelmaron reader{};
    reader.bActive = 1;
    reader.dCompass = 15.0;
    s.uw.bPelmaronEnabled = 1;
    s.uw.psPelmaron = &reader;
    makeSimulation();
    m_settings.PPIGeneralLatitude = 54.5;
    m_settings.PPIGeneralLongitude = 10.25;
    TovixExoSonarSimulator* w = openWithMap();
    ASSERT_NE(w->pelmaronRotationSpinBox(), nullptr);
    EXPECT_DOUBLE_EQ(w->pelmaronRotationSpinBox()->value(), 15.0);
    QGridLayout* pGrid = qobject_cast<QGridLayout*>(w->specificControls()->layout());
    QLabel* pCaption = qobject_cast<QLabel*>(pGrid->itemAtPosition(20, 0)->widget());
    ASSERT_NE(pCaption, nullptr);
    EXPECT_EQ(pCaption->text(), QStringLiteral("Pelmaron rotation:"));
    w->pelmaronRotationSpinBox()->setValue(90.0);
    EXPECT_DOUBLE_EQ(TovixAlgCoreFieldLoad(&reader.dCompass), 90.0);
    EXPECT_EQ(m_map.calls.first(), "recenter 54.500000 10.250000 " + z());  // no file open
    // The reader publishes its open file and position as one set.
    tTovixUwsigproPelmaronPosition& sSet = reader.asPositionSets[0].sPosition;
    sSet.bFileOpen = 1;
    std::snprintf(sSet.acFileName, sizeof(sSet.acFileName), "%s", "ping.sig");
    sSet.dReferenceLat = 12.5;
    sSet.dReferenceLong = -3.25;
    TovixAlgCorePublishedSetPublish(&reader.psPublishedPosition, &reader.asPositionSets[0]);
    m_map.calls.clear();
    w->applySettings();
    EXPECT_EQ(m_map.calls.first(), "recenter 12.500000 -3.250000 " + z());
}

// The same pans, zooms and rotations on the sonar operator's PPI and on
// the simulator's, both plots 520 x 420 pixels over the same sonar, each
// with a recording map on its plot: the two maps receive the same calls to
// the last digit.
TEST_F(ExoSonarSimulatorTest, MapCallsEqualTheOperatorWindowsForTheSameInputs)
{
    SonarStandIn s;
    s.sonar.bEnableMultichannelCorrelation = 1;  // the operator's PPI pages
    s.plugInto(m_core.get());
    makeSimulation();
    m_settings.PPIGeneralLatitude = 54.5;
    m_settings.PPIGeneralLongitude = 10.25;
    TovixExoSonarSettings operatorSettings;
    operatorSettings.PPIGeneralLatitude = 54.5;
    operatorSettings.PPIGeneralLongitude = 10.25;
    TovixExoSonarOperator op(m_core.get(), &operatorSettings, nullptr);
    TovixExoSonarSimulator* sim = open();
    RecordingMap opMap;
    struct Side
    {
        QWidget* pWindow;
        TovixPlotPolarSpectrogram* pPlot;
        RecordingMap* pMap;
        std::function<void(const TovixExoSonarMapView&)> use;
        std::function<void(double)> rotate;
        QWidget* pMapWidget = nullptr;
    };
    Side sides[2] = {
        {&op, op.ppiPlot(), &opMap, [&op](const TovixExoSonarMapView& v) { op.useMapView(v); },
         [&op](double d) { op.rotateMapSpinBox()->setValue(d); }},
        {sim, sim->ppiPlot(), &m_map, [sim](const TovixExoSonarMapView& v) { sim->useMapView(v); },
         [sim](double d) { sim->rotateMapSpinBox()->setValue(d); }},
    };
    op.pages()->setCurrentIndex(0);
    sim->pageTabs()->setCurrentIndex(2);
    for (Side& side : sides)
    {
        ASSERT_NE(side.pPlot, nullptr);
        side.pPlot->setFixedSize(520, 420);
        side.pWindow->resize(1400, 900);
        side.pWindow->show();
    }
    QCoreApplication::processEvents();
    for (Side& side : sides)
    {
        ASSERT_EQ(side.pPlot->size(), QSize(520, 420));
        TovixExoSonarMapView v;
        v.pWidget = new QQuickWidget(side.pPlot->parentWidget());
        v.pWidget->setGeometry(static_cast<QWidget*>(side.pPlot)->geometry());
        v.pMainMap = side.pMap;
        side.use(v);
        side.pMapWidget = v.pWidget;
        side.pMap->calls.clear();
    }
    const std::vector<std::function<void(Side&)>> steps = {
        [](Side& x) { x.pPlot->zoom(QwtPointPolar(M_PI / 2, 60.0), 0.5); },
        [](Side& x) { x.pPlot->qPanner->moveCanvas(300, -40); },
        [](Side& x) { x.rotate(30.0); },
        [](Side& x) { x.pPlot->zoom(x.pPlot->zoomPos(), 0.004); },
        [](Side& x) { x.pPlot->qPanner->moveCanvas(-700, 500); },
        [](Side& x) { x.pPlot->unzoom(); },
        [](Side& x) { x.rotate(-45.0); },
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(i);
        for (Side& side : sides)
        {
            side.pMap->exact.clear();
            steps[i](side);
        }
        EXPECT_FALSE(sides[1].pMap->exact.isEmpty());
        EXPECT_EQ(sides[1].pMap->exact, sides[0].pMap->exact);
        EXPECT_DOUBLE_EQ(sides[1].pPlot->zoomFactor(), sides[0].pPlot->zoomFactor());
    }
    EXPECT_DOUBLE_EQ(m_settings.PPIGeneralMapZoomLevel, operatorSettings.PPIGeneralMapZoomLevel);
    m_window.reset();
}

// Page 3 with the sonar processing's longer "Specific controls" (spread,
// intensity, data selection, marker rows and the ping reader's rotation).
TEST_F(ExoSonarSimulatorTest, LayoutOfPageThreeWithSonarProcessing)
{
    SonarStandIn s;
    s.plugInto(m_core.get());
    tTovixAlgCoreUwsigproPelmaron reader{};
    reader.bActive = 1;
    s.uw.bPelmaronEnabled = 1;
    s.uw.psPelmaron = &reader;
    makeSimulation();
    TovixExoSonarSimulator* w = open();
    w->pageTabs()->setCurrentIndex(2);
    for (const QSize size : {QSize(1280, 720), QSize(1600, 900)})
    {
        const QStringList faults = layoutFaultsAt(w, size.width(), size.height());
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    w->resize(1600, 900);
    EXPECT_TRUE(w->grab().save(reviewPicture("exo_sonar_simulator_ppi_sonar.png")));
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
    QCoreApplication::processEvents();
    // The target panel's group keeps its fixed width: every column of the
    // way-point rows (Z and the row buttons too) lies within the panel's
    // view, which does not scroll sideways.
    for (TovixTargetControlPanel* panel : w->findChildren<TovixTargetControlPanel*>())
    {
        if (!panel->isVisible())
            continue;
        EXPECT_EQ(panel->horizontalScrollBar()->maximum(), 0);
        const QRect view = panel->viewport()->rect();
        for (QWidget* c : panel->widget()->findChildren<QWidget*>())
        {
            if (!c->isVisible() || c->isWindow() || c->parentWidget()->inherits("QAbstractSpinBox"))
                continue;
            const QRect r(c->mapTo(panel->viewport(), QPoint(0, 0)), c->size());
            EXPECT_LE(r.right(), view.right()) << c->metaObject()->className() << " "
                                               << c->objectName().toStdString();
        }
    }
    EXPECT_TRUE(w->grab().save(reviewPicture("exo_sonar_simulator.png")));
    // Page 3, the plan position indicator with its controls.
    w->pageTabs()->setCurrentIndex(2);
    for (const QSize size : {QSize(1280, 720), QSize(1600, 900)})
    {
        const QStringList faults = layoutFaultsAt(w, size.width(), size.height());
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    w->resize(1280, 720);
    EXPECT_TRUE(w->grab().save(reviewPicture("exo_sonar_simulator_ppi.png")));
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

