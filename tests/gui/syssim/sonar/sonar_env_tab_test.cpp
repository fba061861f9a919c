// The sonar simulation's "Environment" page, offscreen, on environments
// made by the real init: a profile choice refilling both sound-speed tables
// (against numpy's float64 closed forms of the profile reference), the
// processing hooks taking the boundary switches and the profile choice away
// before the first frame (and a refill asked for meanwhile refused), the
// simulator-window link in both directions with a stand-in window, the
// target listing and its fold, the layout check and the review picture.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core/syssim/sonar/target.h"
#include "core_root_fixture.h"
#include "sonar_sim_fixture.h"
#include "gui/syssim/sonar/sonar_env_tab.h"
#include "gui/syssim/sonar/sonar_tab.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

// A stand-in for the sonar simulator window: its signals towards the page
// and its slots from the page's boxes, which count what they receive.
class FakeSonarWindow : public QObject
{
    Q_OBJECT
public:
    std::vector<std::pair<std::string, bool>> received;

signals:
    void signalWindSpeedChanged(float fValue);
    void signalShippingActivityChanged(float fValue);
    void signalSurfaceStatusChanged(bool bEnabled);
    void signalBottomStatusChanged(bool bEnabled);
    void signalNorthWallStatusChanged(bool bEnabled);
    void signalSouthWallStatusChanged(bool bEnabled);
    void signalEastWallStatusChanged(bool bEnabled);
    void signalWestWallStatusChanged(bool bEnabled);

public slots:
    void updateSignalSurfaceStatusWidgetsFromGui(bool b) { received.emplace_back("surface", b); }
    void updateSignalBottomStatusWidgetsFromGui(bool b) { received.emplace_back("bottom", b); }
    void updateSignalNorthWallStatusWidgetsFromGui(bool b) { received.emplace_back("north", b); }
    void updateSignalSouthWallStatusWidgetsFromGui(bool b) { received.emplace_back("south", b); }
    void updateSignalEastWallStatusWidgetsFromGui(bool b) { received.emplace_back("east", b); }
    void updateSignalWestWallStatusWidgetsFromGui(bool b) { received.emplace_back("west", b); }
};

namespace gui_syssim_sonar_sonar_env_tab_test {

namespace
{

typedef tTovixAlgCoreSyssimSonar tSonar;
typedef tTovixAlgCoreSyssimSonarEnvironment tEnv;
typedef TabAlgstructSyssimSonarEnv tTab;

const std::string kBox =
    "SonarSimWavereaderEnabled = 0\n"
    "SonarSimEnvEnvironmentalSizeX[m] = 60\nSonarSimEnvEnvironmentalSizeY[m] = 50\nSonarSimEnvEnvironmentalSizeZ[m] = 40\n"
    "SonarSimEnvNumberOfTargets = 2\nSonarSimEnvMaximumNumberOfWaypoints = 4\n"
    "SonarSimEnvTarget0NumberOfWaypoints = 3\nSonarSimEnvTarget0Wp1PosX[m] = 12.25\n"
    "SonarSimEnvTarget0Wp1PosY[m] = 7.5\nSonarSimEnvTarget0Wp1PosZ[m] = 20\nSonarSimEnvTarget0Wp0Vel[m/s] = 4.5\n";

class SonarEnvTabTest : public SonarSimTest
{
};

// Every entry of the profile list, picked while processing stands still:
// the type stored, both tables refilled over all their entries (0.01 m/s
// for the float speed, 1e-6 (m/s)/m for the gradient, as the profile test).
TEST_F(SonarEnvTabTest, ProfileChoiceRefillsBothTables)
{
    tSonar* ps = init(kBox);
    ASSERT_NE(ps, nullptr);
    tEnv* e = ps->psEnvironment;
    ASSERT_EQ(e->iNumProfileDepths, e->iNumGradientDepths);
    const int n = e->iNumProfileDepths;
    const std::string script =
        readFileBytes(TOVIX_TEST_SOURCE_DIR "/../../../core/syssim/sonar/sound_profile_ref.py");
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(runPythonScript(script, m_folder + "ref.py",
                              m_folder + " " + std::to_string(n) + " " + std::to_string(double(e->fProfileDepthStep))),
              "ok\n");
    ASSERT_EQ(e->fProfileDepthStep, e->fGradientDepthStep);
    tTab tab(e, nullptr, nullptr);
    EXPECT_EQ(e->pEnvironmentTab, &tab);
    ASSERT_EQ(tab.soundProfileBox()->count(), 8);
    EXPECT_EQ(tab.soundProfileBox()->itemText(7).toStdString(), "UNKNOWN");
    EXPECT_EQ(tab.soundProfileBox()->currentIndex(), 5);  // Munk by default
    for (int k : {7, 0, 1, 2, 3, 4, 6, 5})
    {
        SCOPED_TRACE(k);
        // Spoil both tables: a refill must write every entry.
        std::fill(e->pfSoundSpeedProfile, e->pfSoundSpeedProfile + n, -1.0f);
        std::fill(e->pfSoundSpeedGradient, e->pfSoundSpeedGradient + n, -1.0f);
        tab.soundProfileBox()->setCurrentIndex(k);
        EXPECT_EQ(e->iSoundProfileType, k);
        const std::vector<double> c = readRawValues<double>(m_folder + "c" + std::to_string(k) + ".f64");
        const std::vector<double> g = readRawValues<double>(m_folder + "g" + std::to_string(k) + ".f64");
        ASSERT_EQ(c.size(), size_t(n));
        ASSERT_EQ(g.size(), size_t(n));
        for (int i = 0; i < n; ++i)
        {
            EXPECT_NEAR(e->pfSoundSpeedProfile[i], c[size_t(i)], 0.01) << i;
            EXPECT_NEAR(e->pfSoundSpeedGradient[i], g[size_t(i)], 1e-6) << i;
        }
    }
    // The other two lists act on the struct at once.
    tab.bottomTypeBox()->setCurrentIndex(8);
    tab.surfaceModelBox()->setCurrentIndex(0);
    EXPECT_EQ(e->iBottomType, 8);
    EXPECT_EQ(e->iSurfacemodelType, 0);
}

// The sonar page's start hook reaches the environment page before it
// returns (so before the first frame): the six switches and the profile
// choice are disabled, the surface model and bottom type stay usable; a
// refill asked for meanwhile is refused and leaves choice and tables alone.
TEST_F(SonarEnvTabTest, ProcessingTakesTheSwitchesAndTheProfileAway)
{
    tSonar* ps = init(kBox);
    ASSERT_NE(ps, nullptr);
    tEnv* e = ps->psEnvironment;
    TabAlgstructSyssimSonar sonar(ps, nullptr, nullptr);
    tTab* pTab = qobject_cast<tTab*>(sonar.environmentTab());
    ASSERT_NE(pTab, nullptr);
    auto enabled = [&] {
        std::vector<bool> v;
        for (int b = 0; b < tTab::BoundaryCount; ++b)
            v.push_back(pTab->boundaryBox(tTab::Boundary(b))->isEnabled());
        v.push_back(pTab->soundProfileBox()->isEnabled());
        v.push_back(pTab->surfaceModelBox()->isEnabled());
        v.push_back(pTab->bottomTypeBox()->isEnabled());
        return v;
    };
    const std::vector<bool> all(9, true);
    EXPECT_EQ(enabled(), all);
    sonar.startProcessing();
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false, false, false, false, true, true}));

    const std::vector<float> before(e->pfSoundSpeedProfile, e->pfSoundSpeedProfile + e->iNumProfileDepths);
    MessageCapture messages;
    pTab->updateSoundprofile(1);
    EXPECT_TRUE(messages.contains("cannot change while processing runs", 2)) << messages.dump();
    EXPECT_EQ(e->iSoundProfileType, 5);
    EXPECT_EQ(pTab->soundProfileBox()->currentIndex(), 5);
    EXPECT_EQ(std::vector<float>(e->pfSoundSpeedProfile, e->pfSoundSpeedProfile + e->iNumProfileDepths), before);
    // The surface model still acts on the running struct.
    pTab->surfaceModelBox()->setCurrentIndex(2);
    EXPECT_EQ(e->iSurfacemodelType, 2);

    sonar.stopProcessing();
    EXPECT_EQ(enabled(), all);
    pTab->soundProfileBox()->setCurrentIndex(1);
    EXPECT_EQ(e->iSoundProfileType, 1);
    EXPECT_NE(std::vector<float>(e->pfSoundSpeedProfile, e->pfSoundSpeedProfile + e->iNumProfileDepths), before);
}

// The window link: a window's boundary change reaches the page's box once
// (flag written, the page's signal once, the window told back once), the
// same state again changes nothing; the user's toggle reaches the window;
// wind and shipping values leave truncated; after the disconnection
// nothing passes.
TEST_F(SonarEnvTabTest, WindowLinkKeepsTheSwitchesInStep)
{
    tSonar* ps = init(kBox);
    ASSERT_NE(ps, nullptr);
    tEnv* e = ps->psEnvironment;
    tTab tab(e, nullptr, nullptr);
    FakeSonarWindow window;
    tab.setSonarSimulator(&window);
    EXPECT_EQ(tab.numWindowConnections(), 14);

    struct Wall
    {
        const char* pcName;
        tTab::Boundary eBox;
        void (FakeSonarWindow::*pSignal)(bool);
        void (tTab::*pTabSignal)(bool);
        T_BOOL tEnv::*pbFlag;
    };
    const Wall walls[] = {
        {"surface", tTab::Surface, &FakeSonarWindow::signalSurfaceStatusChanged, &tTab::signalSurfaceStatusChanged,
         &tEnv::bSurfaceenabled},
        {"bottom", tTab::Bottom, &FakeSonarWindow::signalBottomStatusChanged, &tTab::signalBottomStatusChanged,
         &tEnv::bBottomenabled},
        {"north", tTab::NorthWall, &FakeSonarWindow::signalNorthWallStatusChanged, &tTab::signalNorthWallStatusChanged,
         &tEnv::bNorthwallenabled},
        {"south", tTab::SouthWall, &FakeSonarWindow::signalSouthWallStatusChanged, &tTab::signalSouthWallStatusChanged,
         &tEnv::bSouthwallenabled},
        {"east", tTab::EastWall, &FakeSonarWindow::signalEastWallStatusChanged, &tTab::signalEastWallStatusChanged,
         &tEnv::bEastwallenabled},
        {"west", tTab::WestWall, &FakeSonarWindow::signalWestWallStatusChanged, &tTab::signalWestWallStatusChanged,
         &tEnv::bWestwallenabled},
    };
    for (const Wall& w : walls)
    {
        SCOPED_TRACE(w.pcName);
        QCheckBox* pBox = tab.boundaryBox(w.eBox);
        const bool bWas = pBox->isChecked();
        ASSERT_EQ(bWas, e->*w.pbFlag != 0);
        QSignalSpy spy(&tab, w.pTabSignal);
        window.received.clear();
        emit(window.*w.pSignal)(!bWas);
        EXPECT_EQ(pBox->isChecked(), !bWas);
        EXPECT_EQ(e->*w.pbFlag != 0, !bWas);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toBool(), !bWas);
        EXPECT_EQ(window.received, (std::vector<std::pair<std::string, bool>>{{w.pcName, !bWas}}));
        // The window setting the same state back: nothing further.
        emit(window.*w.pSignal)(!bWas);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(window.received.size(), 1u);
        // And back from the page's side.
        pBox->click();
        EXPECT_EQ(e->*w.pbFlag != 0, bWas);
        EXPECT_EQ(spy.count(), 2);
        EXPECT_EQ(window.received.back(), std::make_pair(std::string(w.pcName), bWas));
    }

    struct Value
    {
        float fIn;
        bool bWind;
        float fOut;
    };
    const Value values[] = {{7.9f, true, 7.0f}, {-2.5f, true, -2.0f}, {35.0f, false, 3.5f}, {3.99f, false, 0.3f}};
    for (const Value& v : values)
    {
        SCOPED_TRACE(v.fIn);
        QSignalSpy wind(&tab, &tTab::windSpeedChanged);
        QSignalSpy shipping(&tab, &tTab::shippingActivityChanged);
        e->fSurfaceThreshold = 3.25f;
        if (v.bWind)
            emit window.signalWindSpeedChanged(v.fIn);
        else
            emit window.signalShippingActivityChanged(v.fIn);
        QSignalSpy& spy = v.bWind ? wind : shipping;
        ASSERT_EQ(spy.count(), 1);
        EXPECT_FLOAT_EQ(spy.at(0).at(0).toFloat(), v.fOut);
        EXPECT_EQ((v.bWind ? shipping : wind).count(), 0);
        if (v.bWind)
        {
            EXPECT_EQ(tab.waveHeightLabel()->text().toStdString(), "3.3 m");
        }
    }

    tab.disconnectSonarSimulator();
    EXPECT_EQ(tab.numWindowConnections(), 0);
    const bool bNorth = tab.boundaryBox(tTab::NorthWall)->isChecked();
    emit window.signalNorthWallStatusChanged(!bNorth);
    EXPECT_EQ(tab.boundaryBox(tTab::NorthWall)->isChecked(), bNorth);
    window.received.clear();
    tab.boundaryBox(tTab::NorthWall)->click();
    EXPECT_TRUE(window.received.empty());
}

// The listing: per target velocity, way-point count and positions; the
// fold of "Target specific parameters:"; a null environment gives an empty
// page; the layout check and the review picture.
TEST_F(SonarEnvTabTest, PageListsTheTargetsAndLaysOut)
{
    tSonar* ps = init(kBox);
    ASSERT_NE(ps, nullptr);
    tTab tab(ps->psEnvironment, nullptr, nullptr);
    ASSERT_EQ(tab.velocityLabels().size(), 2);
    ASSERT_EQ(tab.wayPointCountLabels().size(), 2);
    ASSERT_EQ(tab.wayPointLabels().size(), 3 + 1);
    EXPECT_EQ(tab.velocityLabels()[0]->text().toStdString(), "4.5m/s");
    EXPECT_EQ(tab.wayPointCountLabels()[0]->text().toStdString(), "3");
    EXPECT_EQ(tab.wayPointLabels()[1]->text().toStdString(), "X = 12.3 m | Y = 7.5 m | Z = 20.0 m");
    EXPECT_EQ(tab.findChildren<QSplitter*>().size(), 2);

    QGroupBox* pGroup = tab.targetGroup();
    const int iOpen = pGroup->maximumHeight();
    pGroup->setChecked(false);
    EXPECT_EQ(pGroup->maximumHeight(), std::max(20, pGroup->minimumSizeHint().height()));
    pGroup->setChecked(true);
    EXPECT_EQ(pGroup->maximumHeight(), iOpen);

    for (const QSize& size : {QSize(1100, 700), QSize(1600, 900)})
    {
        const QStringList faults = layoutFaultsAt(&tab, size.width(), size.height());
        EXPECT_TRUE(faults.isEmpty()) << size.width() << ": " << faults.join(QStringLiteral("; ")).toStdString();
        tab.grab().save(reviewPicture(QStringLiteral("sonar_sim_environment_%1.png").arg(size.width())));
    }

    tTab empty(nullptr, nullptr, nullptr);
    EXPECT_EQ(empty.targetGroup(), nullptr);
    EXPECT_EQ(empty.findChildren<QCheckBox*>().size(), 0);
    empty.startProcessing();
    empty.stopProcessing();
}

}  // namespace

}  // namespace gui_syssim_sonar_sonar_env_tab_test

#include "sonar_env_tab_test.moc"
