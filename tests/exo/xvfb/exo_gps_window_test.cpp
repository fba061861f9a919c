// The GPS map window on an X server of its own over a real GPS module with
// its position filter: the map scene's markers, trail and centre after the
// window's updates, the attitude handed to the 3-D scene, the gauges, the
// position log, path input and the route table on the map, the host's hooks,
// the layout and a picture for review.

#include "exo/exo_displays.h"
#include "exo/exo_gps.h"
#include "exo/exo_gps_values.h"
#include "exo/exo_host.h"
#include "exo/exo_route_table.h"
#include "exo/exo_window.h"

#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/common/kalmanlin6d.h"
#include "core/uwsigpro/gps.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGeoCoordinate>
#include <QGuiApplication>
#include <QImage>
#include <QLCDNumber>
#include <QLibraryInfo>
#include <QMatrix4x4>
#include <QPushButton>
#include <QQmlError>
#include <QQuaternion>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVector3D>

#include <qwt_compass.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace exo_xvfb_gps_window_test
{

// A 3-D scene with the window's object name whose rotate() keeps what it
// was given: the arguments as passed, the axis unnormalised (the real scene
// normalises it into its rotation).
const char kRecordingScene[] =
    "import QtQuick 2.0\n"
    "Item {\n"
    "    objectName: \"rootscene\"\n"
    "    property var received: []\n"
    "    function rotate(x, y, z, angle) { received = [x, y, z, angle] }\n"
    "}\n";

int64_t fixedLimiterClock()
{
    return 1;
}

class ExoGpsWindowTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(m_sceneDir.isValid());
    }
    void TearDown() override
    {
        m_pWindow.reset();
        TovixAlgCoreUwsigproGpsFree(m_psGps);
        TovixExoGps::orientationScene = m_defaultScene;
        CoreRootTest::TearDown();
    }

    // The module from its file (filter on), the core record around it and
    // the window over that, with its timers stopped: the test runs the
    // updates itself.  A scene text replaces the 3-D scene.
    void make(int iPathLength, const char* pcScene = nullptr)
    {
        writeConfigFile("gps_asynch.ini",
                        "bKalmanActive = true\r\niPlotPathLength = " + std::to_string(iPathLength) + "\r\n");
        m_psGps = TovixAlgCoreUwsigproGpsInit(psRoot, psRootProfiler, 64, 6400.0f);
        ASSERT_NE(m_psGps, nullptr);
        ASSERT_NE(m_psGps->psKalman, nullptr);
        m_uw.psGps = m_psGps;
        m_pCore->psUwsigpro = &m_uw;
        m_pCore->sMainParams.bUwsigproEnabled = 1;
        if (pcScene != nullptr)
        {
            const QString path = m_sceneDir.filePath(QStringLiteral("scene.qml"));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(pcScene);
            f.close();
            TovixExoGps::orientationScene = QUrl::fromLocalFile(path);
        }
        m_pWindow.reset(new TovixExoGps(m_pCore.get(), nullptr, nullptr));
        m_pWindow->plotTimer()->stop();
        m_pWindow->logTimer()->stop();
    }

    // The filter's position and the module's other values, as a frame of
    // the processing would leave them.
    void feed(double dLat, double dLon, bool bFix, float fSpeed = 0.0f, float fCourse = 0.0f)
    {
        TovixAlgCoreUwsigproCommonKalmanLin6DMoveTo(m_psGps->psKalman, dLon, dLat);
        m_psGps->bFixValid = bFix ? 1 : 0;
        m_psGps->fSpeed = fSpeed;
        m_psGps->fCourse = fCourse;
    }

    QObject* sceneObject(const char* pcName) const
    {
        return m_pWindow->mapView()->rootObject()->findChild<QObject*>(QString::fromLatin1(pcName));
    }
    QGeoCoordinate coordinateOf(const char* pcName) const
    {
        return sceneObject(pcName)->property("coordinate").value<QGeoCoordinate>();
    }
    int trailLength() const
    {
        int n = -1;
        QMetaObject::invokeMethod(sceneObject("trajectory"), "pathLength", Q_RETURN_ARG(int, n));
        return n;
    }
    int customPathLength() const
    {
        int n = -1;
        QMetaObject::invokeMethod(sceneObject("customPath"), "pathLength", Q_RETURN_ARG(int, n));
        return n;
    }

    QTemporaryDir m_sceneDir;
    QUrl m_defaultScene = TovixExoGps::orientationScene;
    std::unique_ptr<tTovixAlgCore> m_pCore{new tTovixAlgCore()};
    tTovixAlgCoreUwsigpro m_uw{};
    tTovixAlgCoreUwsigproGps* m_psGps = nullptr;
    std::unique_ptr<TovixExoGps> m_pWindow;
};

// Five updates on a moving position: both markers at the last position, the
// active one shown while the fix is valid, the trail holding the newest
// min(iPlotPathLength, 5) points, the map centred on the vehicle.
TEST_F(ExoGpsWindowTest, FiveUpdatesPutTheMarkersTrailAndCentre)
{
    for (int iPathLength : {3, 5, 8})
    {
        make(iPathLength);
        ASSERT_EQ(m_pWindow->mapView()->status(), QQuickWidget::Ready);
        ASSERT_NE(m_pWindow->mainMap(), nullptr);
        ASSERT_NE(m_pWindow->pathArea(), nullptr);
        EXPECT_FALSE(sceneObject("markerActive")->property("visible").toBool());
        EXPECT_EQ(m_pWindow->plotTimer()->interval(), 100);
        EXPECT_EQ(m_pWindow->logTimer()->interval(), 500);
        for (int i = 0; i < 5; ++i)
        {
            feed(43.35 + 0.001 * i, 5.1615 - 0.002 * i, true, 3.5f, 270.0f);
            m_pWindow->updatePlot();
        }
        const QGeoCoordinate expected(43.35 + 0.004, 5.1615 - 0.008);
        for (const char* pcMarker : {"markerActive", "markerInactive"})
        {
            EXPECT_NEAR(coordinateOf(pcMarker).latitude(), expected.latitude(), 1e-5) << pcMarker;
            EXPECT_NEAR(coordinateOf(pcMarker).longitude(), expected.longitude(), 1e-5) << pcMarker;
        }
        EXPECT_TRUE(sceneObject("markerActive")->property("visible").toBool());
        EXPECT_FALSE(sceneObject("markerInactive")->property("visible").toBool());
        EXPECT_EQ(trailLength(), std::min(iPathLength, 5)) << iPathLength;
        const QGeoCoordinate centre = m_pWindow->mainMap()->property("center").value<QGeoCoordinate>();
        EXPECT_NEAR(centre.latitude(), expected.latitude(), 1e-5);
        EXPECT_NEAR(centre.longitude(), expected.longitude(), 1e-5);
        m_pWindow.reset();
        TovixAlgCoreUwsigproGpsFree(m_psGps);
        m_psGps = nullptr;
    }
}

// Unticked "Keep map centered to position": the centre stays while markers
// and trail move on; a lost fix shows the inactive marker at the position.
TEST_F(ExoGpsWindowTest, CentreKeptWhenUntickedAndInactiveMarkerWithoutFix)
{
    make(10);
    feed(43.35, 5.1615, true);
    m_pWindow->updatePlot();
    m_pWindow->centreBox()->setChecked(false);
    EXPECT_FALSE(m_pWindow->keepCentred());
    feed(43.40, 5.20, false);
    m_pWindow->updatePlot();
    const QGeoCoordinate centre = m_pWindow->mainMap()->property("center").value<QGeoCoordinate>();
    EXPECT_NEAR(centre.latitude(), 43.35, 1e-5);
    EXPECT_NEAR(centre.longitude(), 5.1615, 1e-5);
    EXPECT_NEAR(coordinateOf("markerInactive").latitude(), 43.40, 1e-5);
    EXPECT_TRUE(sceneObject("markerInactive")->property("visible").toBool());
    EXPECT_FALSE(sceneObject("markerActive")->property("visible").toBool());
    EXPECT_EQ(trailLength(), 2);
    m_pWindow->centreBox()->setChecked(true);
    m_pWindow->updatePlot();
    EXPECT_NEAR(m_pWindow->mainMap()->property("center").value<QGeoCoordinate>().latitude(), 43.40, 1e-5);
}

// Speed read-out and dial, and the compass following the course only when
// the position moved.
TEST_F(ExoGpsWindowTest, GaugesFollowSpeedAndCourse)
{
    make(5);
    struct Tick
    {
        double dLat;
        float fSpeed, fCourse;
        const char* pcLcd;
        double dDial, dCompass;
    } const ticks[] = {
        {43.35, 99.99f, 90.0f, "99.99", 40.0, 90.0},
        {43.35, 100.0f, 180.0f, "HIGH", 40.0, 90.0},  // not moved: compass kept
        {43.36, 12.5f, 45.0f, "12.50", 12.5, 45.0},
    };
    for (const Tick& t : ticks)
    {
        feed(t.dLat, 5.1615, true, t.fSpeed, t.fCourse);
        m_pWindow->updatePlot();
        EXPECT_EQ(m_pWindow->speedText(), QString::fromLatin1(t.pcLcd));
        EXPECT_DOUBLE_EQ(m_pWindow->speedDial()->value(), t.dDial);
        EXPECT_DOUBLE_EQ(m_pWindow->compass()->value(), t.dCompass);
    }
}

// The attitude reaches "rootscene" as rotate(qx, qz, -qy, angle): the
// three worked examples and a random table against the formula's helper
// (itself checked against scipy's rotations in the values' tests).
TEST_F(ExoGpsWindowTest, AttitudeTurnsTheSceneByTheFormula)
{
    make(5, kRecordingScene);
    ASSERT_NE(m_pWindow->rootScene(), nullptr);
    struct Case
    {
        float fRoll, fPitch, fYaw;
        double x, y, z, dAngle;
    };
    const double h = std::sqrt(0.5);
    std::vector<Case> cases = {
        {90.0f, 0.0f, 0.0f, 0.0, 0.0, 0.0, 0.0},
        {90.0f, 0.0f, 90.0f, 0.0, -h, 0.0, 90.0},
        {0.0f, 0.0f, 0.0f, -h, 0.0, 0.0, 90.0},
    };
    std::mt19937 rng(139);
    std::uniform_real_distribution<float> deg(-180.0f, 180.0f);
    for (int i = 0; i < 20; ++i)
    {
        Case c{deg(rng), deg(rng) / 2.0f, deg(rng), 0, 0, 0, 0};
        const TovixExoGpsRotation r = exoGpsRotation(c.fRoll, c.fPitch, c.fYaw);
        c.x = r.x, c.y = r.y, c.z = r.z, c.dAngle = r.dAngle;
        cases.push_back(c);
    }
    for (const Case& c : cases)
    {
        feed(43.35, 5.1615, true);
        m_psGps->fRoll = c.fRoll;
        m_psGps->fPitch = c.fPitch;
        m_psGps->fHeading = c.fYaw;
        m_pWindow->updatePlot();
        const QVariantList got = m_pWindow->rootScene()->property("received").toList();
        ASSERT_EQ(got.size(), 4);
        // Floats on the way: 1e-4 of the unit axis, 1e-3 degrees.
        EXPECT_NEAR(got[0].toDouble(), c.x, 1e-4) << c.fRoll << " " << c.fPitch << " " << c.fYaw;
        EXPECT_NEAR(got[1].toDouble(), c.y, 1e-4) << c.fRoll << " " << c.fPitch << " " << c.fYaw;
        EXPECT_NEAR(got[2].toDouble(), c.z, 1e-4) << c.fRoll << " " << c.fPitch << " " << c.fYaw;
        EXPECT_NEAR(got[3].toDouble(), c.dAngle, 1e-3) << c.fRoll << " " << c.fPitch << " " << c.fYaw;
    }
}

// The Debian packages of the attitude scene's declarative modules, found by
// their module definitions in the import folder.
QStringList missingScenePackages()
{
    const QString imports = QLibraryInfo::location(QLibraryInfo::Qml2ImportsPath);
    QStringList missing;
    if (!QFile::exists(imports + QStringLiteral("/QtQuick/Scene3D/qmldir")))
        missing << QStringLiteral("qml-module-qtquick-scene3d");
    for (const char* pcModule : {"Core", "Render", "Input", "Extras"})
        if (!QFile::exists(imports + QStringLiteral("/Qt3D/") + QLatin1String(pcModule) + QStringLiteral("/qmldir")))
        {
            missing << QStringLiteral("qml-module-qt3d");
            break;
        }
    return missing;
}

// Rotation matrix of a unit quaternion (w, x, y, z), row by row.
void quaternionMatrix(const double q[4], double m[3][3])
{
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    const double rows[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
        {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)},
    };
    std::memcpy(m, rows, sizeof(rows));
}

// Pixels of a picture of the attitude view that are not its light-blue
// background (173, 216, 230): the vehicle as drawn.
int vehiclePixels(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
    {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (std::abs(qRed(pLine[x]) - 173) + std::abs(qGreen(pLine[x]) - 216) + std::abs(qBlue(pLine[x]) - 230) > 60)
                ++n;
    }
    return n;
}

// Whether a quick view draws through OpenGL, the only way Qt 3D draws: not
// on Qt Quick's software renderer (the test entry's default).
bool drawsThroughOpenGL(QQuickWidget* pView)
{
    const QSGRendererInterface* pRenderer = pView->quickWindow()->rendererInterface();
    return pRenderer != nullptr && pRenderer->graphicsApi() == QSGRendererInterface::OpenGL;
}

// The window's own attitude scene on Qt 3D: "rootscene" found, and its
// vehicle transform turned by the attitude: the three worked examples and
// angles drawn at random (numpy seed 139), the reference being
// scipy.spatial.transform.Rotation.from_euler("ZYX", [-yaw, pitch, roll - 90])
// as the quaternion (w, qx, qz, -qy) with w >= 0.  Tolerance 1e-4: the
// angles and the axis go through floats (about 1e-6 of a unit), and Qt 3D
// builds the rotation in floats.  The scene draws the vehicle, and draws it
// anew when it turns.  Without the declarative modules the test is skipped,
// naming the packages.
TEST_F(ExoGpsWindowTest, OwnAttitudeSceneTurnsItsTransform)
{
    const QStringList missing = missingScenePackages();
    if (!missing.isEmpty())
        GTEST_SKIP() << "the attitude scene needs the Debian packages " << missing.join(", ").toStdString();
    make(5);
    QStringList errors;
    for (const QQmlError& e : m_pWindow->orientationView()->errors())
        errors << e.toString();
    ASSERT_NE(m_pWindow->rootScene(), nullptr) << errors.join("; ").toStdString();
    EXPECT_EQ(m_pWindow->orientationView()->status(), QQuickWidget::Ready);
    QObject* pTransform = m_pWindow->rootScene()->findChild<QObject*>(QStringLiteral("vehicleTransform"));
    ASSERT_NE(pTransform, nullptr);

    struct Case
    {
        float fRoll, fPitch, fYaw;
        double q[4];  // w, x, y, z of the transform's rotation
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {90.0f, 0.0f, 0.0f, {1.0, 0.0, 0.0, 0.0}},
        {90.0f, 0.0f, 90.0f, {h, 0.0, -h, 0.0}},
        {0.0f, 0.0f, 0.0f, {h, -h, 0.0, 0.0}},
        {-29.9655f, 14.0528f, -128.9364f, {0.118422912, -0.425618911, 0.493670836, 0.749075204}},
        {-153.3247f, 80.9607f, -148.5940f, {0.639997870, -0.152825130, 0.234811209, -0.715479491}},
        {97.2905f, -48.5911f, 133.2208f, {0.385100187, -0.353865656, -0.824462476, 0.216191050}},
        {93.1907f, -75.6138f, -134.8642f, {0.287338824, 0.574284056, 0.735847891, 0.214853681}},
        {-131.8044f, 88.1084f, -118.2996f, {0.689154877, 0.131305562, -0.112972659, -0.703606128}},
        {-80.0008f, 27.7766f, 173.2599f, {0.243676303, -0.035966771, -0.070398375, -0.966629360}},
        {-145.9052f, -4.4002f, -170.1746f, {0.006326053, 0.093519782, 0.469578744, -0.877900812}},
        {101.9248f, -38.5210f, 167.1055f, {0.139478177, -0.314993101, -0.929136044, 0.134281035}},
        {6.0126f, 70.5647f, 96.2118f, {0.692791376, -0.045145045, -0.193563969, -0.693206336}},
        {-169.3704f, 81.4978f, -147.7674f, {0.616875619, -0.238606727, 0.325313035, -0.675797847}},
    };
    for (const Case& c : cases)
    {
        feed(43.35, 5.1615, true);
        m_psGps->fRoll = c.fRoll;
        m_psGps->fPitch = c.fPitch;
        m_psGps->fHeading = c.fYaw;
        m_pWindow->updatePlot();
        const std::string where =
            std::to_string(c.fRoll) + " " + std::to_string(c.fPitch) + " " + std::to_string(c.fYaw);
        QQuaternion got = pTransform->property("rotation").value<QQuaternion>();
        if (got.scalar() < 0.0f)
            got = -got;
        EXPECT_NEAR(got.scalar(), c.q[0], 1e-4) << where;
        EXPECT_NEAR(got.x(), c.q[1], 1e-4) << where;
        EXPECT_NEAR(got.y(), c.q[2], 1e-4) << where;
        EXPECT_NEAR(got.z(), c.q[3], 1e-4) << where;
        // The transform's matrix: that rotation at scale 1, no translation.
        const QMatrix4x4 matrix = pTransform->property("matrix").value<QMatrix4x4>();
        double expected[3][3];
        quaternionMatrix(c.q, expected);
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(matrix(i, j), expected[i][j], 1e-4) << where << " at " << i << "," << j;
            EXPECT_NEAR(matrix(i, 3), 0.0, 1e-6) << where;
        }
    }

    // Drawn: the vehicle stands out of the background, and a turn changes
    // the picture.  Qt 3D draws on its own threads: wait for the frames.
    m_pWindow->resize(1280, 1000);
    m_pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
    QQuickWidget* pView = m_pWindow->orientationView();
    if (!drawsThroughOpenGL(pView))
        GTEST_SKIP() << "Qt Quick runs on its software renderer here (QT_QUICK_BACKEND=software): the attitude "
                        "scene turns but is not drawn; run with QT_QUICK_BACKEND empty on an X server";
    QImage before;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            before = pView->grabFramebuffer();
            return vehiclePixels(before) > 100;
        },
        20000))
        << "the attitude view shows no vehicle: " << vehiclePixels(before) << " pixels";
    feed(43.35, 5.1615, true);
    m_psGps->fRoll = 90.0f;
    m_psGps->fPitch = 0.0f;
    m_psGps->fHeading = 90.0f;
    m_pWindow->updatePlot();
    QImage after;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            after = pView->grabFramebuffer();
            return vehiclePixels(after) > 100 && after != before;
        },
        20000));
}

// One log line per tick while "Log Position" is ticked, into the day's file
// of the log folder below the application folder; a folder that cannot be
// written reports the file once per interval.
TEST_F(ExoGpsWindowTest, PositionLogLinesAndFailedWrites)
{
    QTemporaryDir logs(QCoreApplication::applicationDirPath() + QStringLiteral("/gpslog_XXXXXX"));
    ASSERT_TRUE(logs.isValid());
    make(5);
    const QByteArray name = QDir(logs.path()).dirName().toUtf8();
    std::strncpy(m_psGps->sLogDataDirectory, name.constData(), TOVIX_UWSIGPRO_GPS_PATH_SIZE - 1);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(100, Qt::UTC);
    m_pWindow->setClock([when] { return when; });
    const QString file = QDir(logs.path()).absolutePath() + "/" + when.date().toString(Qt::TextDate) + "_log.csv";
    EXPECT_EQ(m_pWindow->logFileName(), file);

    feed(43.35, 5.1615, true, 3.5f, 270.0f);
    m_pWindow->logToCSV();  // not logging yet
    EXPECT_FALSE(QFile::exists(file));
    m_pWindow->logBox()->setChecked(true);
    EXPECT_TRUE(m_pWindow->logging());
    m_pWindow->logToCSV();
    m_pWindow->logToCSV();
    EXPECT_EQ(readFileBytes(file.toStdString()), ";43.35; 5.1615;3.5;270;100\n;43.35; 5.1615;3.5;270;100\n");

    // A missing log folder: the fallback folder, here a file.  Every write
    // fails, one message per interval names the file.
    std::strncpy(m_psGps->sLogDataDirectory, "no_such_gps_log_folder", TOVIX_UWSIGPRO_GPS_PATH_SIZE - 1);
    writeFileBytes((QCoreApplication::applicationDirPath() + "/ressources").toStdString(), "x");
    TovixAlgCoreMessageSetClock(&fixedLimiterClock);
    MessageCapture messages;
    for (int i = 0; i < 3; ++i)
        m_pWindow->logToCSV();
    TovixAlgCoreMessageSetClock(nullptr);
    QFile::remove(QCoreApplication::applicationDirPath() + "/ressources");
    EXPECT_EQ(messages.count("_log.csv", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
    EXPECT_EQ(messages.count("ressources"), 1) << messages.dump();
}

// Path input on the map: a click adds a point that reaches the table; the
// table's rows go back to the map; reset clears both.
TEST_F(ExoGpsWindowTest, PathInputAndRouteTableOnTheMap)
{
    make(5);
    m_pWindow->resize(1280, 800);
    m_pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
    EXPECT_TRUE(m_pWindow->pathInputButton()->isEnabled());
    EXPECT_FALSE(m_pWindow->stopPathInputButton()->isEnabled());
    EXPECT_FALSE(m_pWindow->pathArea()->property("enabled").toBool());
    m_pWindow->pathInputButton()->click();
    EXPECT_TRUE(m_pWindow->pathArea()->property("enabled").toBool());
    EXPECT_FALSE(m_pWindow->pathInputButton()->isEnabled());
    EXPECT_TRUE(m_pWindow->stopPathInputButton()->isEnabled());

    QQuickWidget* pView = m_pWindow->mapView();
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, QPoint(pView->width() / 2, pView->height() / 2));
    QTableWidget* pTable = m_pWindow->routeTable()->table();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pTable->rowCount() == 2; }, 10000)) << pTable->rowCount();
    EXPECT_EQ(customPathLength(), 1);
    m_pWindow->stopPathInputButton()->click();
    EXPECT_FALSE(m_pWindow->pathArea()->property("enabled").toBool());

    // A coordinate typed into the entry row goes to the map's path.
    const int iEntry = pTable->rowCount() - 1;
    pTable->item(iEntry, 1)->setText(QStringLiteral("43.35"));
    pTable->item(iEntry, 2)->setText(QStringLiteral("5.1615"));
    EXPECT_EQ(customPathLength(), 2);

    m_pWindow->resetPathButton()->click();
    EXPECT_EQ(customPathLength(), 0);
    EXPECT_EQ(pTable->rowCount(), 1);
    EXPECT_FALSE(sceneObject("customPath")->property("visible").toBool());
}

// Built by the host for kind 13: title, size, processing hooks, fullscreen
// on a double click, a picture for review and the layout at two sizes.
TEST_F(ExoGpsWindowTest, ThroughTheHostWithLayoutAndPicture)
{
    writeConfigFile("gps_asynch.ini", "bKalmanActive = true\r\niPlotPathLength = 20\r\n");
    m_psGps = TovixAlgCoreUwsigproGpsInit(psRoot, psRootProfiler, 64, 6400.0f);
    ASSERT_NE(m_psGps, nullptr);
    m_uw.psGps = m_psGps;
    m_pCore->psUwsigpro = &m_uw;
    m_pCore->sMainParams.bUwsigproEnabled = 1;
    {
        TovixExo host(nullptr, TOVIX_EXO_KIND_GPS, false, m_pCore.get(), nullptr, QString());
        host.toggleVisible();
        auto* pGps = qobject_cast<TovixExoGps*>(host.display());
        ASSERT_NE(pGps, nullptr);
        EXPECT_EQ(host.window()->windowTitle(), QStringLiteral("GPS"));
        EXPECT_EQ(host.window()->minimumSize(), QSize(1080, 720));
        EXPECT_TRUE(pGps->startButton()->isEnabled());
        EXPECT_FALSE(pGps->stopButton()->isEnabled());
        host.onProcessingStarted();
        EXPECT_FALSE(pGps->startButton()->isEnabled());
        EXPECT_TRUE(pGps->stopButton()->isEnabled());
        host.onProcessingStopped();
        EXPECT_TRUE(pGps->startButton()->isEnabled());
        EXPECT_EQ(pGps->tabs()->tabText(0), QStringLiteral("Main"));
        EXPECT_EQ(pGps->tabs()->tabText(1), QStringLiteral("Path"));

        pGps->plotTimer()->stop();
        for (int i = 0; i < 12; ++i)
        {
            feed(43.35 + 0.002 * std::sin(0.5 * i), 5.1615 + 0.003 * i, i > 3, 2.0f * float(i), 30.0f * float(i));
            pGps->updatePlot();
        }
        for (const QSize& s : {QSize(1080, 720), QSize(1920, 1080)})
            EXPECT_EQ(layoutFaultsAt(pGps, s.width(), s.height()).join('\n').toStdString(), "") << s.width();
        // At full size the attitude view shows below the controls; on
        // OpenGL wait for Qt 3D's first frames of the vehicle.
        pGps->resize(1920, 1080);
        if (drawsThroughOpenGL(pGps->orientationView()))
        {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return vehiclePixels(pGps->orientationView()->grabFramebuffer()) > 100; }, 20000));
        }
        EXPECT_TRUE(pGps->grab().save(reviewPicture(QStringLiteral("exo_gps_window_full.png"))));
        pGps->resize(1280, 800);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pGps->size() == QSize(1280, 800); }, 5000));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(pGps->grab().save(reviewPicture(QStringLiteral("exo_gps_window.png"))));
        pGps->tabs()->setCurrentIndex(1);
        EXPECT_TRUE(pGps->grab().save(reviewPicture(QStringLiteral("exo_gps_window_path.png"))));
        pGps->tabs()->setCurrentIndex(0);

        QTest::mouseDClick(pGps, Qt::LeftButton);
        EXPECT_TRUE(host.isFullscreen());
        QTest::mouseDClick(pGps, Qt::LeftButton);
        EXPECT_FALSE(host.isFullscreen());
        host.window()->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Without the underwater family, or without the module's filter, nothing
// is read: an empty window, or a window whose map keeps its default centre.
TEST_F(ExoGpsWindowTest, MissingFamilyModuleOrFilter)
{
    {
        std::unique_ptr<tTovixAlgCore> pCore(new tTovixAlgCore());
        TovixExoGps empty(pCore.get(), nullptr, nullptr);
        EXPECT_TRUE(empty.isEmptyWindow());
        EXPECT_EQ(empty.plotTimer(), nullptr);
        empty.updatePlot();
        empty.logToCSV();
        empty.onProcessingStarted();
    }
    writeConfigFile("gps_asynch.ini", "bKalmanActive = false\r\n");
    m_psGps = TovixAlgCoreUwsigproGpsInit(psRoot, psRootProfiler, 64, 6400.0f);
    ASSERT_NE(m_psGps, nullptr);
    ASSERT_EQ(m_psGps->psKalman, nullptr);
    for (bool bModule : {false, true})
    {
        m_uw.psGps = bModule ? m_psGps : nullptr;
        m_pCore->psUwsigpro = &m_uw;
        m_pCore->sMainParams.bUwsigproEnabled = 1;
        TovixExoGps window(m_pCore.get(), nullptr, nullptr);
        ASSERT_FALSE(window.isEmptyWindow());
        ASSERT_NE(window.mainMap(), nullptr);
        window.plotTimer()->stop();
        window.logBox()->setChecked(true);
        m_psGps->fSpeed = 55.0f;
        window.updatePlot();
        window.logToCSV();
        EXPECT_EQ(window.speedText(), QStringLiteral("0"));
        const QGeoCoordinate centre = window.mainMap()->property("center").value<QGeoCoordinate>();
        EXPECT_NEAR(centre.latitude(), 43.35, 1e-9);
        EXPECT_NEAR(centre.longitude(), 5.1615, 1e-9);
    }
}

}  // namespace exo_xvfb_gps_window_test
