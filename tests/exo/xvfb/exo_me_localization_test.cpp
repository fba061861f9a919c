// The localisation window and its 3-D scene on a real X server (Xvfb,
// software OpenGL): targets placed at (x, z, y) and turned by the shortest
// arc (against numpy), axis ranges, the board, meshes from a 3-D object
// folder in the configuration folder and the compiled-in fallback, the
// target list, camera presets, one refresh timer across start and stop, and
// the 3200 x 2400 export through the chooser.

#include "exo/exo_displays.h"
#include "exo/exo_host.h"
#include "exo/exo_settings.h"
#include "exo/exo_window.h"
#include "exo/medical/exo_loc_plot3d.h"
#include "exo/medical/exo_me_localization.h"

#include "app/widgets/file_chooser.h"
#include "core/medsigpro/loc_top.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QValue3DAxis>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace QtDataVisualization;

namespace
{
class LocScreens : public TovixExoScreenProvider
{
public:
    QVector<QRect> screenRects() const override { return {QRect(0, 0, 1920, 1080)}; }
    int primaryScreen() const override { return 0; }
};

// A localisation struct with four fixed items and three targets on a circle
// of radius 5 cm around (2, -1) at z = 3, each pointing outwards and up.
struct LocChain
{
    explicit LocChain(int eTargetType)
    {
        core.sMainParams.bMedsigproEnabled = 1;
        core.psMedsigpro = &med;
        med.bLocEnabled = 1;
        med.psLoc = &loc;
        loc.eTargetType = eTargetType;
        loc.iNumGiven = 4;
        const float given[4][3] = {{-4.0f, -4.0f, 1.0f}, {6.0f, -4.0f, 1.0f}, {6.0f, 5.0f, 1.5f}, {-4.0f, 5.0f, 1.0f}};
        for (int i = 0; i < 4; i++)
        {
            for (int d = 0; d < 3; d++)
            {
                givenPos[i][d] = given[i][d];
                givenDir[i][d] = d == 2 ? 1.0f : 0.0f;
            }
            posRows[i] = givenPos[i];
            dirRows[i] = givenDir[i];
        }
        loc.ppfGivenPos = posRows;
        loc.ppfGivenDir = dirRows;
        const float lim[3][2] = {{-8.0f, 9.0f}, {-7.0f, 6.0f}, {2.0f, 12.0f}};
        for (int d = 0; d < 3; d++)
        {
            limits[d][0] = lim[d][0];
            limits[d][1] = lim[d][1];
            limRows[d] = limits[d];
        }
        loc.ppfLim = limRows;
        loc.iNumTargets = 3;
        for (int i = 0; i < 3; i++)
            estRows[i] = est[i];
        loc.ppfSrcEstEnh = estRows;
        place(0.0);
    }
    // Targets at angle phase + 120 degrees i.
    void place(double dPhase)
    {
        for (int i = 0; i < 3; i++)
        {
            const double a = dPhase + 2.0 * M_PI * i / 3.0;
            est[i][0] = float(2.0 + 5.0 * std::cos(a));
            est[i][1] = float(-1.0 + 5.0 * std::sin(a));
            est[i][2] = 3.0f;
            est[i][3] = float(std::cos(a));
            est[i][4] = float(std::sin(a));
            est[i][5] = float(0.5 + 0.25 * i);
        }
    }
    tTovixAlgCore core{};
    tTovixAlgCoreMedsigpro med{};
    tTovixAlgCoreMedsigproLoc loc{};
    float givenPos[4][3], givenDir[4][3], limits[3][2], est[3][6];
    float* posRows[4];
    float* dirRows[4];
    float* limRows[3];
    float* estRows[3];
};

class LocWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), "xcb"); }
    QString configFile(const QString& name) const { return dir.path() + "/" + name; }
    // A tiny cube with its texture below the configuration folder.
    void writeMesh(const QString& folder, const QString& name, bool bTexture)
    {
        const QString base = configFile(folder + "/" + name + "/");
        ASSERT_TRUE(QDir().mkpath(base + "texture"));
        writeFileBytes((base + name + ".obj").toStdString(),
                       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                       "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
                       "f 1/1/1 2/2/1 3/3/1\nf 5/1/1 6/2/1 7/3/1\nf 1/1/1 5/2/1 8/3/1\nf 2/1/1 6/2/1 7/3/1\n");
        if (bTexture)
        {
            QImage texture(8, 8, QImage::Format_RGB32);
            texture.fill(Qt::darkGreen);
            ASSERT_TRUE(texture.save(base + "texture/" + name + ".jpg"));
        }
    }
    QTemporaryDir dir;
    ScopedConfigPath config{(dir.path() + "/").toStdString()};
    LocScreens screens;
};

// numpy's shortest-arc quaternions (w, x, y, z) from +z onto each direction.
std::vector<std::vector<double>> numpyShortestArcs(const std::vector<QVector3D>& dirs, const std::string& folder)
{
    std::ostringstream args;
    args.precision(9);
    for (const QVector3D& v : dirs)
        args << v.x() << " " << v.y() << " " << v.z() << " ";
    const std::string script =
        "import sys\n"
        "import numpy as np\n"
        "v = np.array([float(a) for a in sys.argv[1:]]).reshape(-1, 3)\n"
        "z = np.array([0.0, 0.0, 1.0])\n"
        "for d in v:\n"
        "    d = d / np.linalg.norm(d)\n"
        "    q = np.concatenate(([1.0 + np.dot(z, d)], np.cross(z, d)))\n"
        "    q = q / np.linalg.norm(q)\n"
        "    print('%.12f %.12f %.12f %.12f' % tuple(q))\n";
    std::istringstream out(runPythonScript(script, folder + "arc.py", args.str()));
    std::vector<std::vector<double>> rows;
    double w, x, y, zz;
    while (out >> w >> x >> y >> zz)
        rows.push_back({w, x, y, zz});
    return rows;
}

}  // namespace

// Opened through the host: the list, the scene's items at (x, z, y) turned
// like numpy's shortest arcs, following the estimates on a tick; axis
// ranges; the board in the middle; meshes from the relative 3-D folder.
TEST_F(LocWindowTest, TargetsSitAndTurnAsTheEstimatesSay)
{
    writeMesh("objs", "sensor", true);
    writeMesh("objs", "coil", true);
    writeMesh("objs", "board", true);
    LocChain chain(1);
    TovixExoLocalizationSettings settings;
    settings.q3DObjPath = "objs";
    MessageCapture capture;
    TovixExo host(nullptr, TOVIX_EXO_KIND_LOCALIZATION, false, &chain.core, &settings, QString(), &screens);
    auto* pWin = qobject_cast<TovixExoMeLocalization*>(host.display());
    ASSERT_NE(pWin, nullptr);
    EXPECT_EQ(settings.pWindow, pWin);
    TovixLocPlot3DWidget* pScene = pWin->mpScene;
    ASSERT_NE(pScene, nullptr);
    EXPECT_EQ(capture.count("3D", TOVIX_MESSAGE_WARNING), 0);

    // The list: Sensor 0 ... 2, all checked.
    ASSERT_EQ(pWin->mTargetBoxes.size(), 3);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(pWin->mTargetBoxes[i]->text().toStdString(), "Sensor " + std::to_string(i));
        EXPECT_TRUE(pWin->mTargetBoxes[i]->isChecked());
    }

    // Meshes: fixed coils and target sensors from the folder in the
    // configuration folder, at scale 0.1; the board.
    ASSERT_EQ(pScene->mFixedItems.size(), 4);
    ASSERT_EQ(pScene->mTargetItems.size(), 3);
    ASSERT_EQ(pScene->mBoardItems.size(), 1);
    EXPECT_EQ(pScene->mFixedItems[0]->meshFile(), configFile("objs/coil/coil.obj"));
    EXPECT_EQ(pScene->mTargetItems[0]->meshFile(), configFile("objs/sensor/sensor.obj"));
    EXPECT_EQ(pScene->mTargetItems[0]->scaling(), QVector3D(0.1f, 0.1f, 0.1f));
    EXPECT_TRUE(pScene->mTargetItems[0]->isScalingAbsolute());

    // Axis ranges: fixed items widened to the limits, z-min 0.5 lower.
    EXPECT_FLOAT_EQ(pWin->mpGraph->axisX()->min(), -8.0f);
    EXPECT_FLOAT_EQ(pWin->mpGraph->axisX()->max(), 9.0f);
    EXPECT_FLOAT_EQ(pWin->mpGraph->axisZ()->min(), -7.0f);
    EXPECT_FLOAT_EQ(pWin->mpGraph->axisZ()->max(), 6.0f);
    EXPECT_FLOAT_EQ(pWin->mpGraph->axisY()->min(), 1.0f - 0.5f);
    EXPECT_FLOAT_EQ(pWin->mpGraph->axisY()->max(), 12.0f);
    EXPECT_EQ(pWin->mpGraph->axisY()->title().toStdString(), "z / cm");
    EXPECT_EQ(pWin->mpGraph->axisX()->title().toStdString(), "x / cm");
    EXPECT_EQ(pWin->mpGraph->axisZ()->title().toStdString(), "y / cm");
    // The board stands in the middle of the limits: ((9 - 8) / 2, z-min, (6 - 7) / 2).
    EXPECT_EQ(pScene->mBoardItems[0]->position(), QVector3D(0.5f, 0.5f, -0.5f));

    // A tick after the targets moved along the circle.
    for (double dPhase : {0.0, 0.7, 2.1})
    {
        SCOPED_TRACE(dPhase);
        chain.place(dPhase);
        pWin->updateTargetLabels();
        std::vector<QVector3D> dirs;
        for (int i = 0; i < 3; i++)
            dirs.push_back(QVector3D(chain.est[i][3], chain.est[i][5], chain.est[i][4]));
        const auto model = numpyShortestArcs(dirs, dir.path().toStdString() + "/");
        ASSERT_EQ(model.size(), 3u);
        for (int i = 0; i < 3; i++)
        {
            const QVector3D p = pScene->mTargetItems[i]->position();
            EXPECT_NEAR(p.x(), chain.est[i][0], 1e-4);
            EXPECT_NEAR(p.y(), chain.est[i][2], 1e-4);
            EXPECT_NEAR(p.z(), chain.est[i][1], 1e-4);
            const QQuaternion q = pScene->mTargetItems[i]->rotation();
            EXPECT_NEAR(q.scalar(), model[size_t(i)][0], 1e-5);
            EXPECT_NEAR(q.x(), model[size_t(i)][1], 1e-5);
            EXPECT_NEAR(q.y(), model[size_t(i)][2], 1e-5);
            EXPECT_NEAR(q.z(), model[size_t(i)][3], 1e-5);
            // The rotation takes +z onto the direction.
            const QVector3D turned = q.rotatedVector(QVector3D(0, 0, 1));
            EXPECT_NEAR((turned - dirs[size_t(i)].normalized()).length(), 0.0, 1e-5);
        }
        const QString expected = QStringLiteral("%1 %2 %3")
                                     .arg(double(chain.est[0][0]), 0, 'f', 2)
                                     .arg(double(chain.est[0][1]), 0, 'f', 2)
                                     .arg(double(chain.est[0][2]), 0, 'f', 2);
        EXPECT_EQ(pWin->mPositionLabels[0]->toolTip(), expected);
    }

    // Unchecking a target hides it and greys its labels, which keep their
    // text; the item still follows, so it comes back at the estimate.
    const QString kept = pWin->mPositionLabels[1]->toolTip();
    pWin->mTargetBoxes[1]->setChecked(false);
    EXPECT_FALSE(pScene->mTargetItems[1]->isVisible());
    EXPECT_FALSE(pWin->mPositionLabels[1]->isEnabled());
    EXPECT_FALSE(pWin->mOrientationLabels[1]->isEnabled());
    chain.place(1.0);
    pWin->updateTargetLabels();
    EXPECT_EQ(pWin->mPositionLabels[1]->toolTip(), kept);
    EXPECT_NEAR(pScene->mTargetItems[1]->position().x(), chain.est[1][0], 1e-4);
    pWin->mTargetBoxes[1]->setChecked(true);
    pWin->updateTargetLabels();
    EXPECT_TRUE(pScene->mTargetItems[1]->isVisible());
    EXPECT_TRUE(pWin->mPositionLabels[1]->isEnabled());
    EXPECT_NE(pWin->mPositionLabels[1]->toolTip(), kept);

    host.window()->resize(1280, 900);
    pWin->resize(1280, 900);
    const QString review = reviewPicture(QStringLiteral("exo_me_localization.png"));
    if (!review.isEmpty())
        pWin->grab().save(review);
    const QStringList faults = layoutFaultsAt(pWin, 1280, 900);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Coils as targets; the compiled-in meshes where a file is missing (with
// the warning), no board without its files.
TEST_F(LocWindowTest, MissingMeshFilesFallBackToTheCompiledInMeshes)
{
    struct Case
    {
        const char* pcName;
        int eTargetType;
        bool bSensorTexture, bCoilTexture;
        const char* pcFixedMesh;   // relative to the configuration folder, or a resource
        const char* pcTargetMesh;
        int iSensorWarnings, iCoilWarnings;
    } const cases[] = {
        {"all files", 0, true, true, "objs/sensor/sensor.obj", "objs/coil/coil.obj", 0, 0},
        {"no coil texture", 0, true, false, "objs/sensor/sensor.obj", ":/res/sphere.obj", 0, 1},
        {"no sensor texture", 1, false, true, "objs/coil/coil.obj", ":/res/cube.obj", 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        QDir(configFile("objs")).removeRecursively();
        writeMesh("objs", "sensor", c.bSensorTexture);
        writeMesh("objs", "coil", c.bCoilTexture);
        LocChain chain(c.eTargetType);
        TovixExoLocalizationSettings settings;
        settings.q3DObjPath = "objs/";
        MessageCapture capture;
        TovixExoMeLocalization window(&chain.core, &settings, nullptr);
        ASSERT_NE(window.mpScene, nullptr);
        auto path = [&](const char* pc) {
            return QString(pc).startsWith(':') ? QString(pc) : configFile(QString::fromLatin1(pc));
        };
        EXPECT_EQ(window.mpScene->mFixedItems[0]->meshFile(), path(c.pcFixedMesh));
        EXPECT_EQ(window.mpScene->mTargetItems[0]->meshFile(), path(c.pcTargetMesh));
        EXPECT_TRUE(window.mpScene->mBoardItems.isEmpty());
        EXPECT_EQ(capture.count("reading the file with 3D sensor item failed! Use the default file.",
                                TOVIX_MESSAGE_WARNING),
                  c.iSensorWarnings);
        EXPECT_EQ(capture.count("reading the file with 3D coil item failed! Use the default file.",
                                TOVIX_MESSAGE_WARNING),
                  c.iCoilWarnings);
        const char* pcBox = c.eTargetType == 1 ? "Sensor 2" : "Coil 2";
        EXPECT_EQ(window.mTargetBoxes[2]->text().toStdString(), pcBox);
        if (QString(c.pcTargetMesh).startsWith(':'))
        {
            EXPECT_EQ(window.mpScene->mTargetItems[0]->scaling(), QVector3D(0.01f, 0.01f, 0.01f));
        }
    }
    // Folder rules: none and relative ones in the configuration folder (never
    // the working folder), absolute kept.
    EXPECT_EQ(exoLocObjectFolder(QString()), configFile(""));
    EXPECT_EQ(exoLocObjectFolder("objs"), configFile("objs/"));
    EXPECT_EQ(exoLocObjectFolder("/opt/meshes"), QString("/opt/meshes/"));
    EXPECT_EQ(exoLocShortestArc(QVector3D(0, 0, 0)), QQuaternion());
    // With no folder configured the meshes come from the configuration
    // folder, whatever the working folder is.
    {
        writeMesh("", "sensor", true);
        LocChain chain(0);
        TovixExoLocalizationSettings settings;
        settings.q3DObjPath = QString();
        TovixExoMeLocalization window(&chain.core, &settings, nullptr);
        ASSERT_NE(window.mpScene, nullptr);
        EXPECT_EQ(window.mpScene->mFixedItems[0]->meshFile(), configFile("sensor/sensor.obj"));
    }
}

// Views, buttons and the one refresh timer; the export through the chooser.
TEST_F(LocWindowTest, ViewsTimerAndExport)
{
    LocChain chain(0);
    chain.loc.bLocActive = 1;
    TovixExoLocalizationSettings settings;
    TovixExoMeLocalization window(&chain.core, &settings, nullptr);
    ASSERT_NE(window.mpScene, nullptr);
    EXPECT_NEAR(window.mfIntervalMs, 33.333f, 1e-3f);
    // Active at construction: refreshing; a start keeps the one timer, a
    // stop ends it and no timer survives the cycles.
    EXPECT_TRUE(window.refreshing());
    const int iFirst = window.miTimer;
    for (int cycle = 0; cycle < 3; cycle++)
    {
        window.onProcessingStarted();
        EXPECT_TRUE(window.refreshing());
        EXPECT_FALSE(window.mpStart->isEnabled());
        EXPECT_TRUE(window.mpStop->isEnabled());
        if (cycle == 0)
        {
            EXPECT_EQ(window.miTimer, iFirst);
        }
        window.onProcessingStopped();
        EXPECT_FALSE(window.refreshing());
        EXPECT_TRUE(window.mpStart->isEnabled());
        EXPECT_FALSE(window.mpStop->isEnabled());
    }

    // XY and then XZ: the XZ view stays.
    QtDataVisualization::Q3DSurface* pGraph = window.mpGraph;
    window.mpViewXY->setChecked(true);
    EXPECT_TRUE(pGraph->isOrthoProjection());
    EXPECT_TRUE(pGraph->flipHorizontalGrid());
    EXPECT_EQ(pGraph->scene()->activeCamera()->cameraPreset(), Q3DCamera::CameraPresetDirectlyAbove);
    EXPECT_FLOAT_EQ(pGraph->activeTheme()->lightStrength(), 0.0f);
    window.mpViewXZ->setChecked(true);
    EXPECT_TRUE(pGraph->isOrthoProjection());
    EXPECT_FALSE(pGraph->flipHorizontalGrid());
    EXPECT_FLOAT_EQ(pGraph->scene()->activeCamera()->xRotation(), 0.0f);
    EXPECT_FLOAT_EQ(pGraph->activeTheme()->lightStrength(), 1.0f);
    window.mpViewSpace->setChecked(true);
    EXPECT_FALSE(pGraph->isOrthoProjection());
    EXPECT_FLOAT_EQ(pGraph->scene()->activeCamera()->xRotation(), -45.0f);
    EXPECT_FLOAT_EQ(pGraph->scene()->activeCamera()->yRotation(), 45.0f);
    EXPECT_FLOAT_EQ(float(pGraph->reflectivity()), 1.0f);
    EXPECT_FALSE(pGraph->activeTheme()->isBackgroundEnabled());

    // Export: cancelled saves nothing; a chosen name gets 3200 x 2400.
    TovixChoiceRequest asked{};
    QString answer;
    setTovixChooser([&](const TovixChoiceRequest& r) {
        asked = r;
        return answer;
    });
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.mpSaveImage->click();
    EXPECT_EQ(window.mpScene->miLastSave, 0);
    EXPECT_EQ(asked.title.toStdString(), "Save File");
    EXPECT_EQ(asked.filter.toStdString(), "JPEG (*.jpg *.jpeg);;PNG (*.png)");
    EXPECT_EQ(asked.kind, TovixChoiceKind::SaveFile);
    answer = configFile("scene.png");
    window.mpSaveImage->click();
    setTovixChooser(nullptr);
    EXPECT_EQ(window.mpScene->miLastSave, 1);
    const QImage image(answer);
    EXPECT_EQ(image.size(), QSize(3200, 2400));
    EXPECT_GT(colourCount(image), 2);
    const QString review = reviewPicture(QStringLiteral("exo_me_localization_scene.png"));
    if (!review.isEmpty())
        image.scaledToWidth(800, Qt::SmoothTransformation).save(review);

    // Start and Stop post their requests and swap the buttons themselves.
    window.mpStart->click();
    EXPECT_FALSE(window.mpStart->isEnabled());
    window.mpStop->click();
    EXPECT_TRUE(window.mpStart->isEnabled());
}

// Without the module: an empty window that leaves the slot alone.
TEST_F(LocWindowTest, WithoutTheModuleTheWindowNamesItsSwitch)
{
    for (int iCase = 0; iCase < 2; iCase++)
    {
        LocChain chain(0);
        if (iCase == 0)
            chain.med.bLocEnabled = 0;
        else
            chain.core.sMainParams.bMedsigproEnabled = 0;
        TovixExoLocalizationSettings settings;
        TovixExoMeLocalization window(&chain.core, &settings, nullptr);
        EXPECT_EQ(window.mpScene, nullptr);
        // No blank page: the window names the switch that feeds it.
        auto* pNotice = window.findChild<QLabel*>(QStringLiteral("ExoMissingData"));
        ASSERT_NE(pNotice, nullptr);
        EXPECT_TRUE(pNotice->text().contains(iCase == 0 ? QStringLiteral("medsigpro.ini: bLocEnabled = true")
                                                        : QStringLiteral("parameters.ini: bMedsigproEnabled = true")))
            << pNotice->text().toStdString();
        EXPECT_EQ(settings.pWindow, nullptr);
        window.onProcessingStarted();
        window.onProcessingStopped();
        EXPECT_FALSE(window.refreshing());
    }
}
