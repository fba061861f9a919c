// The sonar simulator's 3-D scene on an X server with OpenGL (Mesa's
// software renderer), over a real sonar simulation: scene data, not pixels
// (series rows and items, item positions and rotations, mesh and texture
// files), the empty entry of an unsupported target type, the sensor cubes,
// the update that skips an unchanged sea surface, and the window with its
// four scenes adding and removing targets; the street map under the
// window's plan position indicator.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickWidget>
#include <QTest>
#include <QGeoCoordinate>
#include <QQuaternion>
#include <QTemporaryDir>

#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QCustom3DItem>
#include <QtDataVisualization/QSurfaceDataProxy>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "core/runtime/config.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core/syssim/sonar/surface.h"
#include "core/syssim/sonar/system.h"
#include "core/syssim/sonar/target.h"
#include "core/syssim/syssim.h"
#include "core/top/algcore.h"
#include "core_root_fixture.h"
#include "exo/exo_sonar_settings.h"
#include "exo/sonarsimulator/exo_sonar_scene.h"
#include "exo/sonarsimulator/exo_sonar_simulator.h"
#include "exo/sonarsimulator/exo_target_panel.h"
#include "gui/syssim/sonar/sonar_env_algstruct.h"
#include "gui/syssim/sonar/sonar_env_tab.h"
#include "map_proxy_recorder.h"
#include "test_support.h"
#include "test_support_gui.h"
#include "plotter/plot_polar_spectrogram.h"

namespace exo_sonar_scene_test
{

namespace
{
using namespace QtDataVisualization;
const int kSceneFrameshift = 256;

// Three targets: a mammal, an unsupported type 3, a submarine; 2 of 4 hydrophones shown.
const char* const kpcSceneConfig =
    "SonarSimWavereaderEnabled = 0\nSonarSimEnvSurfaceenabled = true\n"
    "SonarSimEnvEnvironmentalSizeX[m] = 60\nSonarSimEnvEnvironmentalSizeY[m] = 50\n"
    "SonarSimEnvEnvironmentalSizeZ[m] = 40\n"
    "SonarSimEnvMaximumNumberOfTargets = 5\nSonarSimEnvNumberOfTargets = 3\n"
    "SonarSimEnvMaximumNumberOfWaypoints = 3\n"
    "SonarSimEnvTarget0NumberOfWaypoints = 2\n"
    "SonarSimEnvTarget0Wp0PosX[m] = 10\nSonarSimEnvTarget0Wp0PosY[m] = 20\nSonarSimEnvTarget0Wp0PosZ[m] = 15\n"
    "SonarSimEnvTarget0Wp1PosX[m] = 10\nSonarSimEnvTarget0Wp1PosY[m] = 20\nSonarSimEnvTarget0Wp1PosZ[m] = 30\n"
    "SonarSimEnvTarget1TargetType = 3\n"
    "SonarSimEnvTarget2TargetType = 2\nSonarSimEnvTarget2Wp0PosX[m] = 30\n";

class ExoSonarSceneTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        m_window.reset();
        m_envObject.reset();
        m_envTab.reset();
        if (m_ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSyssimSonarFree(m_ps), 0);
        }
        TovixExoSonarSimulator::setNotifier(nullptr);
        CoreRootTest::TearDown();
    }
    void makeSimulation(const std::string& extra = std::string())
    {
        writeConfigFile("syssim.ini", std::string(kpcSceneConfig) + extra);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim.ini");
        m_ps = TovixAlgCoreSyssimSonarInit(psRoot, psRootProfiler, psList, "SonarSim", "Sonar system simulation",
                                           kSceneFrameshift, 2 * kSceneFrameshift, 250000.0f, 4, 2);
        TovixAlgCoreConfigFree(psList);
        ASSERT_NE(m_ps, nullptr);
        ASSERT_NE(m_ps->psChannelSim, nullptr);
    }
    tTovixAlgCoreSyssimSonarEnvironment* env() const { return m_ps->psEnvironment; }
    // The window over the simulation, with the environment's tab and
    // parameter object it links to.
    TovixExoSonarSimulator* openWindow()
    {
        m_core->sMainParams.bSyssimEnabled = 1;
        m_core->psSyssim = &m_syssim;
        m_syssim.bSimSonarEnabled = 1;
        m_syssim.psSimSonar = m_ps;
        m_envTab.reset(new TabAlgstructSyssimSonarEnv(env(), nullptr, nullptr));
        m_envObject.reset(new TovixAlgstructSyssimSonarEnv(env()));
        EXPECT_EQ(exoSonarSimulatorRefusal(m_core.get()), nullptr);
        m_window.reset(new TovixExoSonarSimulator(m_core.get(), &m_settings, nullptr));
        return m_window.get();
    }
    void step(int iFrames)
    {
        TestRows<float> hyd(4, kSceneFrameshift, 0.0f), proj(2, kSceneFrameshift, 0.0f);
        for (int i = 0; i < iFrames; ++i)
            TovixAlgCoreSyssimSonarProcess(m_ps, hyd.ptr(), proj.ptr());
    }

    tTovixAlgCoreSyssimSonar* m_ps = nullptr;
    std::unique_ptr<tTovixAlgCore> m_core{new tTovixAlgCore()};
    tTovixAlgCoreSyssim m_syssim{};
    TovixExoSonarSimulatorSettings m_settings;
    std::unique_ptr<TabAlgstructSyssimSonarEnv> m_envTab;
    std::unique_ptr<TovixAlgstructSyssimSonarEnv> m_envObject;
    std::unique_ptr<TovixExoSonarSimulator> m_window;
};
}  // namespace

TEST(ExoSonarSceneHeading, DirectionsGiveYawAndRoll)
{
    const struct
    {
        float d[3];
        float fYaw, fRoll;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, 0.0f, -90.0f},  // straight down
        {{0.0f, 0.0f, 0.0f}, 0.0f, 0.0f},    // standing still
        {{1.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {{0.0f, 1.0f, 0.0f}, 90.0f, 0.0f},
        {{-1.0f, 0.0f, 0.0f}, 180.0f, 0.0f},
        {{0.6f, 0.0f, -0.8f}, 0.0f, 53.130102f},  // rising
        {{0.0f, -0.6f, 0.8f}, -90.0f, -53.130102f},
    };
    for (const auto& c : cases)
    {
        float fYaw = 1.0f, fRoll = 1.0f;
        exoSonarSceneHeading(c.d, &fYaw, &fRoll);
        EXPECT_NEAR(fYaw, c.fYaw, 1e-4f) << c.d[0] << " " << c.d[1] << " " << c.d[2];
        EXPECT_NEAR(fRoll, c.fRoll, 1e-4f) << c.d[0] << " " << c.d[1] << " " << c.d[2];
    }
}

TEST_F(ExoSonarSceneTest, SceneDataFollowsTheCore)
{
    makeSimulation("SonarSimEnvShowHydrophones = 0\nSonarSimEnvShowProjectors = 1\n");
    tTovixAlgCoreSyssimSonarEnvironment* e = env();
    // A configured mesh that exists with a texture that does not: both defaults at construction.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString mesh = scratch.filePath("whale.obj");
    ASSERT_TRUE(QFile::copy(":/res/monkey.obj", mesh));
    std::snprintf(e->ppc3DObjectFileName[0], TOVIX_TEXT_SIZE, "%s", mesh.toLocal8Bit().constData());
    std::snprintf(e->ppc3DTextureFileName[0], TOVIX_TEXT_SIZE, "%s", "/nonexistent/whale.jpg");
    step(3);
    auto* pScene = new AlgstructSyssimSonarChanFreqRespSurfaceGraph(m_ps->psChannelSim, new Q3DSurface());
    std::unique_ptr<AlgstructSyssimSonarChanFreqRespSurfaceGraph> scene(pScene);
    EXPECT_STREQ(e->ppc3DObjectFileName[0], ":/res/monkey.obj");
    EXPECT_STREQ(e->ppc3DTextureFileName[0], ":/res/monkey.jpg");

    // One entry per target; the unsupported type keeps an empty one.
    ASSERT_EQ(scene->targetItems().size(), 3);
    ASSERT_NE(scene->targetItems()[0], nullptr);
    EXPECT_EQ(scene->targetItems()[1], nullptr);
    ASSERT_NE(scene->targetItems()[2], nullptr);
    EXPECT_EQ(scene->targetItems()[0]->meshFile(), QStringLiteral(":/res/monkey.obj"));
    EXPECT_EQ(scene->targetItems()[2]->meshFile(), QStringLiteral(":/res/cube.obj"));
    EXPECT_EQ(scene->graph()->customItems().size(), 2 + 2);  // two targets, two projectors
    EXPECT_TRUE(scene->hydrophoneItems().isEmpty());
    ASSERT_EQ(scene->projectorItems().size(), 2);
    const tTovixAlgCoreSyssimSonarSystem* psSys = m_ps->psChannelSim->psSystem;
    EXPECT_EQ(scene->projectorItems()[1]->position(),
              QVector3D(psSys->ppfTxArrayPos[1][0], -psSys->ppfTxArrayPos[1][2], psSys->ppfTxArrayPos[1][1]));
    EXPECT_EQ(scene->projectorItems()[0]->scaling(), QVector3D(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(scene->projectorItems()[0]->isPositionAbsolute());

    // Target 0 moves straight down: drawn at (x, -z, y), yaw 0 and roll -90 degrees.
    tTovixAlgCoreSyssimSonarTarget* t = e->ppsTargetsGui[0];
    t->pfCurrPos[0] = 10.0f;
    t->pfCurrPos[1] = 20.0f;
    t->pfCurrPos[2] = 17.5f;
    t->pfMovementDirection[0] = 0.0f;
    t->pfMovementDirection[1] = 0.0f;
    t->pfMovementDirection[2] = 1.0f;
    scene->updateGraph();
    EXPECT_EQ(scene->targetItems()[0]->position(), QVector3D(10.0f, -17.5f, 20.0f));
    const QVector3D euler = scene->targetItems()[0]->rotation().toEulerAngles();
    EXPECT_NEAR(euler.x(), 0.0f, 1e-3f);
    EXPECT_NEAR(euler.y(), 0.0f, 1e-3f);
    EXPECT_NEAR(euler.z(), -90.0f, 1e-3f);

    // The sea surface: ny rows of nx items at -h * scale (the surface is on).
    const int nx = e->piSurfaceRes[0], ny = e->piSurfaceRes[1];
    ASSERT_EQ(scene->surfaceProxy()->rowCount(), ny);
    ASSERT_EQ(scene->surfaceProxy()->columnCount(), nx);
    ASSERT_TRUE(e->bSurfaceenabled && e->fSurfaceThreshold > 0.0f && e->psSurface != nullptr);
    {
        T_FLOAT** ppfH = e->psSurface->ppfCurrentSurface;
        for (const int r : {0, ny / 2, ny - 1})
            for (const int j : {0, nx / 3, nx - 1})
            {
                const QVector3D p = scene->surfaceProxy()->itemAt(r, j)->position();
                EXPECT_FLOAT_EQ(p.y(), -ppfH[j][r] * e->fWavesScalingFactor) << r << " " << j;
                EXPECT_FLOAT_EQ(p.x(), std::fmin(60.0f, 60.0f / static_cast<float>(nx + 1) * j) + 0.01f);
                EXPECT_FLOAT_EQ(p.z(), std::fmin(50.0f, 50.0f / static_cast<float>(ny + 1) * r) + 0.01f);
            }
    }
    // An unchanged grid is not drawn again; the next frame's is.
    const int iRebuilds = scene->surfaceRebuilds();
    scene->updateGraph();
    EXPECT_EQ(scene->surfaceRebuilds(), iRebuilds);
    step(1);
    scene->updateGraph();
    EXPECT_EQ(scene->surfaceRebuilds(), e->bSurfaceenabled && e->fSurfaceThreshold > 0.0f ? iRebuilds + 1 : iRebuilds);
    // Surface off: a flat sheet at height 1.
    e->bSurfaceenabled = 0;
    scene->updateGraph();
    EXPECT_EQ(scene->surfaceProxy()->itemAt(ny - 1, nx - 1)->position().y(), 1.0f);
    // Bottom off: a flat sheet at -size z, bx rows of by items.
    e->bBottomenabled = 0;
    scene->updateBottomSurface();
    EXPECT_EQ(scene->bottomProxy()->rowCount(), e->piBottomRes[0]);
    EXPECT_EQ(scene->bottomProxy()->columnCount(), e->piBottomRes[1]);
    EXPECT_EQ(scene->bottomProxy()->itemAt(1, 2)->position().y(), -40.0f);

    // Hydrophones shown and hidden again; hiding an empty list removes nothing.
    scene->showHydrophones(true);
    EXPECT_EQ(scene->hydrophoneItems().size(), psSys->iNumHydrophones);
    scene->showHydrophones(false);
    EXPECT_TRUE(scene->hydrophoneItems().isEmpty());
    scene->showHydrophones(false);
    EXPECT_EQ(scene->graph()->customItems().size(), 4);

    // Removing the empty entry keeps the others in place; a type change swaps the mesh.
    scene->removeTargetItem(1);
    ASSERT_EQ(scene->targetItems().size(), 2);
    EXPECT_EQ(scene->targetItems()[1]->meshFile(), QStringLiteral(":/res/cube.obj"));

    // At most 30 updates a second; the timer stops and starts with processing.
    EXPECT_GE(scene->timerIntervalMs(), 1000 / 30);
    scene->stopProcessing();
    EXPECT_FALSE(scene->timerRunning());
    scene->startProcessing();
    EXPECT_TRUE(scene->timerRunning());
}

TEST_F(ExoSonarSceneTest, ATooLargeTextureIsNotDecoded)
{
    makeSimulation();
    tTovixAlgCoreSyssimSonarEnvironment* e = env();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString mesh = scratch.filePath("sub.obj");
    const QString texture = scratch.filePath("sub.png");
    ASSERT_TRUE(QFile::copy(":/res/cube.obj", mesh));
    ASSERT_TRUE(QImage(5000, 2, QImage::Format_RGB32).save(texture));
    std::snprintf(e->ppc3DObjectFileName[2], TOVIX_TEXT_SIZE, "%s", mesh.toLocal8Bit().constData());
    std::snprintf(e->ppc3DTextureFileName[2], TOVIX_TEXT_SIZE, "%s", texture.toLocal8Bit().constData());
    AlgstructSyssimSonarChanFreqRespSurfaceGraph scene(m_ps->psChannelSim, new Q3DSurface());
    ASSERT_NE(scene.targetItems()[2], nullptr);
    EXPECT_EQ(scene.targetItems()[2]->meshFile(), QStringLiteral(":/res/cube.obj"));
    EXPECT_STREQ(e->ppc3DTextureFileName[2], ":/res/cube.jpg");
}

// The window with its four scenes: every scene keeps one entry per target
// while targets are added and removed.
TEST_F(ExoSonarSceneTest, WindowScenesFollowTheTargetTabs)
{
    makeSimulation();
    TovixExoSonarSimulator* w = openWindow();
    ASSERT_EQ(w->scenes().size(), 4);
    w->targetTabs()->setCurrentIndex(3);  // "+"
    ASSERT_EQ(env()->iNumberOfTargetsGui, 4);
    for (auto* pScene : w->scenes())
        EXPECT_EQ(pScene->targetItems().size(), 4);
    emit w->targetTabs()->tabCloseRequested(0);
    for (auto* pScene : w->scenes())
    {
        ASSERT_EQ(pScene->targetItems().size(), 3);
        EXPECT_EQ(pScene->targetItems()[0], nullptr);  // the unsupported type, now first
    }
    // A type change reaches page 1's scene only.
    w->targetTabs()->setCurrentIndex(0);
    w->targetPanels()[0]->typeBox()->setCurrentIndex(1);
    ASSERT_NE(w->scenes()[0]->targetItems()[0], nullptr);
    EXPECT_EQ(w->scenes()[0]->targetItems()[0]->meshFile(), QStringLiteral(":/res/sphere.obj"));
    EXPECT_EQ(w->scenes()[1]->targetItems()[0], nullptr);
    w->resize(1280, 720);
    w->show();
    EXPECT_TRUE(w->grab().save(reviewPicture("exo_sonar_simulator_scene.png")));
}

// "Show map" builds the real map view under the plot once, shows and hides
// it, and the map takes the plot's position, zoom and bearing; tiles come
// from the offline folder as file addresses only: no other address is asked.
TEST_F(ExoSonarSceneTest, ShowMapBuildsTheRealMapOnceAndAsksNoHost)
{
    auto* pProxies = new MapProxyRecorder;
    QNetworkProxyFactory::setApplicationProxyFactory(pProxies);  // owned by Qt from here
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    m_settings.UseOfflineMaps = true;
    m_settings.CopyTilesForStart = false;
    m_settings.MapOfflineDirectory = dir.filePath("offline");
    m_settings.MapCacheDirectory = dir.filePath("cache");
    m_settings.PPIGeneralLatitude = 43.3;
    m_settings.PPIGeneralLongitude = 5.1;
    ASSERT_TRUE(QDir().mkpath(m_settings.MapOfflineDirectory));
    makeSimulation();
    TovixExoSonarSimulator* w = openWindow();
    w->pageTabs()->setCurrentIndex(2);
    w->resize(1280, 720);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(w->findChildren<QQuickWidget*>().isEmpty());
    w->showMapCheckBox()->setChecked(true);
    const TovixExoSonarMapView view = w->ppiMap();
    ASSERT_NE(view.pWidget, nullptr);
    ASSERT_NE(view.pMainMap, nullptr);
    EXPECT_TRUE(view.pWidget->isVisible());
    EXPECT_TRUE(view.pMainMap->property("visible").toBool());
    EXPECT_EQ(view.pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheDir"))->property("value").toString(),
              m_settings.MapCacheDirectory);
    w->showMapCheckBox()->setChecked(false);
    EXPECT_FALSE(view.pWidget->isVisible());
    EXPECT_FALSE(view.pMainMap->property("visible").toBool());
    w->showMapCheckBox()->setChecked(true);
    EXPECT_EQ(w->ppiMap().pWidget, view.pWidget);
    EXPECT_EQ(w->findChildren<QQuickWidget*>().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(view.pMainMap->property("numberMapTypes").toInt() > 0, 10000);
    // Centred on the sonar at the plot's scale.
    w->updateMapCenter(w->ppiPlot(), view.pWidget, 0, 0);
    EXPECT_NEAR(view.pMainMap->property("zoomLevel").toDouble(), m_settings.PPIGeneralMapZoomLevel, 1e-6);
    const QVariant centre = view.pMainMap->property("center");
    EXPECT_NEAR(centre.value<QGeoCoordinate>().latitude(), 43.3, 1e-6);
    EXPECT_NEAR(centre.value<QGeoCoordinate>().longitude(), 5.1, 1e-6);
    w->rotateMapSpinBox()->setValue(25.0);
    EXPECT_NEAR(view.pMainMap->property("bearing").toDouble(), 25.0, 1e-6);
    EXPECT_TRUE(w->grab().save(reviewPicture("exo_sonar_simulator_map.png")));
    for (const QUrl& url : pProxies->outside())
        ADD_FAILURE() << url.toString().toStdString();
    std::printf("addresses asked through the network: %d\n", int(pProxies->recorded().size()));
    m_window.reset();
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
}

}  // namespace exo_sonar_scene_test
