// The GPS map tab over a real GPS module with its position filter: the calls
// a map object of the test's own records, the speed and course displays,
// the marker models and the map folder.

#include "core_root_fixture.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGeoCoordinate>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <QLCDNumber>
#include <QQmlContext>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <qwt_compass.h>
#include <qwt_dial.h>

#include <cmath>
#include <limits>

#include "core/runtime/message.h"
#include "core/uwsigpro/common/kalmanlin6d.h"
#include "core/uwsigpro/uwsigpro.h"
#include "plotter/gps_map_calls.h"
#include "plotter/gps_map_folder.h"
#include "plotter/gps_marker_models.h"
#include "gui/uwsigpro/gps_tab.h"
#include "ini/app_data_folder.h"
#include "layout_checks.h"
#include "test_support_gui.h"

// Stands in for the view's "mainMap": the same invokable functions, each
// call logged as "name(type:value,...)".
class RecordingMap : public QObject
{
    Q_OBJECT
public:
    // Calls in the order they arrive, so a test can check order and arguments in one comparison.
    QStringList log;

    // Latitude comes first here, but longitude comes first in updatePath and recenter. The log
    // keeps the arguments by position, so a swap shows up as a difference.
    Q_INVOKABLE void positionChange(const QVariant& lat, const QVariant& lon) { add("positionChange", {lat, lon}); }
    Q_INVOKABLE void toggleMarkerVisibility(const QVariant& marker) { add("toggleMarkerVisibility", {marker}); }
    Q_INVOKABLE void updatePath(const QVariant& lon, const QVariant& lat, const QVariant& length)
    {
        add("updatePath", {lon, lat, length});
    }
    Q_INVOKABLE void recenter(const QVariant& lon, const QVariant& lat) { add("recenter", {lon, lat}); }

    // The type name is part of the text, so a value passed as another type fails even when it
    // prints alike: an int 5 gives "int:5", a double 5 gives "double:5".
    static QString arg(const QVariant& v) { return QString::fromLatin1(v.typeName()) + ':' + v.toString(); }

private:
    void add(const char* pcName, const QVariantList& args)
    {
        QStringList texts;
        for (const QVariant& v : args)
            texts << arg(v);
        log << QString::fromLatin1(pcName) + '(' + texts.join(',') + ')';
    }
};

namespace
{

// Owns a module, the struct that points to it and a tab over both. make() builds them in that
// order, and they have to be taken down in reverse.
class GpsTabTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        ASSERT_TRUE(m_qml.isValid());
    }
    void TearDown() override
    {
        // The tab goes first because it works on the module through m_uw. The module goes before
        // the base class's TearDown, since it was created on that class's psRoot.
        m_pTab.reset();
        TovixAlgCoreUwsigproGpsFree(m_psGps);
        CoreRootTest::TearDown();
    }

    // The module from the text; the tab over it with a view whose QML is
    // given (an empty item: no "mainMap").
    void make(const char* pcIni, const char* pcQml = "import QtQuick 2.0\nItem {}\n")
    {
        writeConfigFile("gps_asynch.ini", pcIni);
        m_psGps = TovixAlgCoreUwsigproGpsInit(psRoot, psRootProfiler, 64, 6400.0f);
        ASSERT_NE(m_psGps, nullptr);
        m_uw.psGps = m_psGps;
        QFile f(m_qml.filePath(QStringLiteral("view.qml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pcQml);
        // Closing flushes the text to disk before the tab loads the file by its URL.
        f.close();
        m_pTab.reset(new TabAlgStructTovixUwsigproGps(&m_uw, nullptr, nullptr, QUrl::fromLocalFile(f.fileName())));
        // The test runs the ticks itself.
        m_pTab->timer()->stop();
    }

    QTemporaryDir m_qml;
    // A member rather than a local of make(), because the tab is handed its address and is used
    // long after make() returns.
    tTovixAlgCoreUwsigpro m_uw{};
    tTovixAlgCoreUwsigproGps* m_psGps = nullptr;
    std::unique_ptr<TabAlgStructTovixUwsigproGps> m_pTab;
};

TEST_F(GpsTabTest, TenTicksCallTheMapInOrderAndShowSpeedAndCourse)
{
    make("bKalmanActive = true\r\niPlotPathLength = 5\r\n");
    ASSERT_NE(m_psGps->psKalman, nullptr);
    EXPECT_EQ(m_pTab->timer()->interval(), 100);
    RecordingMap map;
    m_pTab->setMainMap(&map);
    const double kNaN = std::numeric_limits<double>::quiet_NaN();

    // Position, fix, speed (km/h), course; what the LCD, the dial and the
    // compass show after the tick.  The compass follows the course only
    // when the position moved (a NaN counts as a move).
    const struct
    {
        // In the third row the dial stops at 40 while the LCD still shows 99.99, and the LCD
        // changes to "HIGH" from 100.0. The seventh row repeats the NaN position: NaN is unequal
        // even to itself, so the compass goes on to 130. In the last row the position stays put,
        // so the compass keeps 210 although the course is 220. 39.999f reads "40.00" because the
        // LCD rounds to two decimals, but the dial keeps the unrounded value.
        double dLon, dLat;
        bool bFix;
        float fSpeed, fCourse;
        const char* pcLcd;
        double dDial, dCompass;
    } aTicks[] = {
        {10.15, 54.33, false, 0.0f, 10.0f, "0.00", 0.0, 10.0},
        {10.16, 54.33, true, 12.5f, 90.0f, "12.50", 12.5, 90.0},
        {10.16, 54.33, true, 99.99f, 180.0f, "99.99", 40.0, 90.0},
        {10.17, 54.34, true, 100.0f, 45.0f, "HIGH", 40.0, 45.0},
        {10.17, 54.34, false, 100.01f, 300.0f, "HIGH", 40.0, 45.0},
        {kNaN, 54.34, false, 3.0f, 120.0f, "3.00", 3.0, 120.0},
        {kNaN, 54.34, false, 3.0f, 130.0f, "3.00", 3.0, 130.0},
        {10.17, 54.34, true, 7.25f, 200.0f, "7.25", 7.25, 200.0},
        {10.17, 54.35, true, 39.999f, 210.0f, "40.00", 39.999f, 210.0},
        {10.17, 54.35, true, 0.0f, 220.0f, "0.00", 0.0, 210.0},
    };
    QStringList expected;
    for (const auto& t : aTicks)
    {
        SCOPED_TRACE(t.fCourse);
        TovixAlgCoreUwsigproCommonKalmanLin6DMoveTo(m_psGps->psKalman, t.dLon, t.dLat);
        m_psGps->bFixValid = t.bFix;
        m_psGps->fSpeed = t.fSpeed;
        m_psGps->fCourse = t.fCourse;
        m_pTab->updatePlot();

        // The positions are doubles in the table but reach the map as floats. Narrowing them here
        // and formatting them with the recorder's own arg() makes the texts agree to the last
        // digit, for NaN as well.
        const QString lat = RecordingMap::arg(QVariant(float(t.dLat)));
        const QString lon = RecordingMap::arg(QVariant(float(t.dLon)));
        // A tick makes four calls, also when the position has not changed. The marker name follows
        // the fix of that same tick.
        expected << QStringLiteral("positionChange(%1,%2)").arg(lat, lon)
                 << QStringLiteral("toggleMarkerVisibility(QString:%1)")
                        .arg(t.bFix ? QStringLiteral("modelCur") : QStringLiteral("modelCurInactive"))
                 << QStringLiteral("updatePath(%1,%2,int:5)").arg(lon, lat)
                 << QStringLiteral("recenter(%1,%2)").arg(lon, lat);
        EXPECT_EQ(m_pTab->speedText(), QString::fromLatin1(t.pcLcd));
        EXPECT_DOUBLE_EQ(m_pTab->speedDial()->value(), t.dDial);
        EXPECT_DOUBLE_EQ(m_pTab->compass()->value(), t.dCompass);
    }
    // Joined into one string so that a failure prints both sequences. The 40 entries are 10 ticks
    // of 4 calls.
    EXPECT_EQ(map.log.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_EQ(map.log.size(), 40);
}

TEST_F(GpsTabTest, WithoutThePositionFilterATickChangesNothing)
{
    make("bKalmanActive = false\r\n");
    ASSERT_EQ(m_psGps->psKalman, nullptr);
    RecordingMap map;
    m_pTab->setMainMap(&map);
    // Speed and course are not zero, so displays that stay at zero show that the tick stopped
    // before reaching them.
    m_psGps->fSpeed = 25.0f;
    m_psGps->fCourse = 77.0f;
    for (int i = 0; i < 3; ++i)
        m_pTab->updatePlot();
    EXPECT_TRUE(map.log.isEmpty());
    // "0" is the text from before any tick; a tick that showed a zero speed would have written
    // "0.00".
    EXPECT_EQ(m_pTab->speedText(), QStringLiteral("0"));
    EXPECT_EQ(m_pTab->speedDial()->value(), 0.0);
    EXPECT_EQ(m_pTab->compass()->value(), 0.0);
}

TEST_F(GpsTabTest, TheViewsMainMapIsFoundAndAViewWithoutOneStillShowsSpeed)
{
    // The item sits two levels below the root, so a lookup limited to the root or its direct
    // children would miss it.
    make("bKalmanActive = true\r\n", "import QtQuick 2.0\nItem { Item { Item { objectName: \"mainMap\" } } }\n");
    ASSERT_NE(m_pTab->mainMap(), nullptr);
    EXPECT_EQ(m_pTab->mainMap()->objectName(), QStringLiteral("mainMap"));
    // make() overwrites m_psGps without freeing it, so the first module must be released before
    // the second call, and the tab before the module.
    m_pTab.reset();
    TovixAlgCoreUwsigproGpsFree(m_psGps);
    m_psGps = nullptr;

    make("bKalmanActive = true\r\n");
    EXPECT_EQ(m_pTab->mainMap(), nullptr);
    m_psGps->fSpeed = 8.0f;
    m_psGps->fCourse = 33.0f;
    m_pTab->updatePlot();
    EXPECT_EQ(m_pTab->speedText(), QStringLiteral("8.00"));
    // No position was set beforehand: the first tick counts as a move and turns the compass.
    EXPECT_EQ(m_pTab->compass()->value(), 33.0);
}

TEST_F(GpsTabTest, OnlyHttpOrFileAddressesBecomeTileSources)
{
    // Configured tile server, what the view gets as "mapTileHost" ("" with
    // a warning where refused).
    const struct
    {
        const char* pcConfigured;
        const char* pcGiven;
        bool bWarned;
    } aCases[] = {
        {"", "", false},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/", false},
        {"  https://tiles.example.org/osm/ ", "https://tiles.example.org/osm/", false},
        {"file:///srv/tiles/", "file:///srv/tiles/", false},
        {"ftp://127.0.0.1/tiles/", "", true},
        {"javascript:alert(1)", "", true},
        {"127.0.0.1:8080", "", true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pcConfigured);
        m_pTab.reset();
        TovixAlgCoreUwsigproGpsFree(m_psGps);
        m_psGps = nullptr;
        // Starts after the old tab is gone and before the new one is built, so it counts only the
        // messages of this case.
        MessageCapture messages;
        // The joined string is a temporary that lives until the end of this full expression, so
        // the pointer from c_str() is valid throughout make().
        make((std::string("sMapTileHost = \"") + c.pcConfigured + "\"\r\nsMapProvidersRepository = \"" +
              c.pcConfigured + "\"\r\n")
                 .c_str());
        QQmlContext* pContext = m_pTab->mapView()->rootContext();
        EXPECT_EQ(pContext->contextProperty(QStringLiteral("mapTileHost")).toString(),
                  QString::fromLatin1(c.pcGiven));
        EXPECT_EQ(pContext->contextProperty(QStringLiteral("mapProvidersRepository")).toString(),
                  QString::fromLatin1(c.pcGiven));
        // Both settings carry the same text, so a refused address warns twice, once for each.
        EXPECT_EQ(messages.count("uses its offline tiles only", TOVIX_MESSAGE_WARNING), c.bWarned ? 2 : 0);
        EXPECT_EQ(pContext->contextProperty(QStringLiteral("mapDataPath")).toString(), m_pTab->mapFolder());
        EXPECT_EQ(pContext->contextProperty(QStringLiteral("mapDataPathx")).toString(), m_pTab->mapFolder());
    }
}

TEST_F(GpsTabTest, LayoutHoldsAtBothWidths)
{
    make("bKalmanActive = true\r\n");
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = layoutFaultsAt(m_pTab.get(), iWidth, 700);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        // An empty name means that no picture is wanted; the layout check above runs either way.
        const QString file = reviewPicture(QStringLiteral("uwsigpro_gps_%1.png").arg(iWidth));
        if (!file.isEmpty())
            m_pTab->grab().save(file);
    }
}

TEST(GpsMarkerModels, KeepTheNewestMarkersUpToTheirCaps)
{
    // Markers added, rows kept, the first kept marker (numbered from 1).
    const struct
    {
        // The caps are 1 row for MarkerModelPri and 11 for MarkerModelPost. With 20 markers added
        // to the latter, 20 - 11 = 9 are removed and marker 10 becomes the first one kept.
        bool bPost;
        int iAdds, iRows, iFirst;
    } aCases[] = {
        {false, 1, 1, 1}, {false, 2, 1, 2}, {false, 5, 1, 5},
        {true, 11, 11, 1}, {true, 12, 11, 2}, {true, 20, 11, 10},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << c.bPost << " " << c.iAdds);
        MarkerModelPri pri;
        MarkerModelPost post;
        // The cast gives both branches a common base type as an lvalue, so the reference binds to
        // the object itself. The two models are unrelated to each other, and the conditional would
        // not compile without it.
        TovixMapMarkerModel& model = c.bPost ? static_cast<TovixMapMarkerModel&>(post) : pri;
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Called by name, as a QML scene would do it. The latitude 50 + n carries the marker's
        // number, which the row check below reads back.
        for (int n = 1; n <= c.iAdds; ++n)
            QMetaObject::invokeMethod(&model, "addMarker", Q_ARG(QGeoCoordinate, QGeoCoordinate(50.0 + n, 8.0)));
        ASSERT_EQ(model.rowCount(), c.iRows);
        EXPECT_EQ(removed.size(), c.iAdds - c.iRows);
        // Argument 1 of rowsRemoved is the first removed row; 0 means that the oldest marker goes.
        for (const QList<QVariant>& r : removed)
            EXPECT_EQ(r.value(1).toInt(), 0);
        ASSERT_EQ(inserted.size(), c.iAdds);
        // Each insertion is at the row after the list as it was.
        EXPECT_EQ(inserted.last().value(1).toInt(), c.iRows - 1);
        for (int r = 0; r < c.iRows; ++r)
        {
            const QVariant v = model.data(model.index(r), Qt::UserRole + 1);
            ASSERT_TRUE(v.canConvert<QGeoCoordinate>());
            EXPECT_EQ(v.value<QGeoCoordinate>(), QGeoCoordinate(50.0 + c.iFirst + r, 8.0));
        }
        EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
        // The row just past the end yields an invalid index, for which data() must give an empty
        // variant. Role 257 in the next check is Qt::UserRole + 1.
        EXPECT_FALSE(model.data(model.index(c.iRows), Qt::UserRole + 1).isValid());
        EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, QByteArrayLiteral("position")}}));
    }
}

TEST(GpsMapFolder, FilterKeepsTheFolderBelowTheApplicationOrFallsBackBelowTheDataFolder)
{
    QTemporaryDir app;
    ASSERT_TRUE(app.isValid());
    const QString appDir = app.path();
    // These folders must exist on disk, because a filtered path that names no existing folder
    // gives the fallback.
    ASSERT_TRUE(QDir(appDir).mkpath(QStringLiteral("tiles/kiel")));
    ASSERT_TRUE(QDir(appDir).mkpath(QStringLiteral("C/maps")));
    ASSERT_TRUE(QDir(appDir).mkpath(QStringLiteral("etc")));
    const QString fallback = gpsMapFolderFallback();
    EXPECT_TRUE(fallback.startsWith(tovixApplicationDataFolder() + QLatin1Char('/'))) << fallback.toStdString();
    EXPECT_TRUE(fallback.endsWith(QLatin1Char('/')));

    // Configured text and the folder it gives ("" for the fallback).
    const struct
    {
        // Filtering comes before the lookup. "/../../etc" loses its dots and is left with slashes
        // and "etc", which is found below the application folder.
        const char* pcConfigured;
        const char* pcFolder;
    } aCases[] = {
        {"/tiles/kiel", "/tiles/kiel/"},
        {"/tiles/kiel/", "/tiles/kiel/"},
        {"/C:/maps", "/C/maps/"},              // a drive's colon goes: below the application folder
        {"C:/maps", "/C/maps/"},
        {"/C:\\maps", ""},                     // "/Cmaps" does not exist
        {"tiles/kiel", "/tiles/kiel/"},        // below, not a sibling "<application folder>tiles"
        {"/../../etc", "/etc/"},               // no climbing out: the dots go
        {"/ti.les/ki-el", "/tiles/kiel/"},
        {"/tiles/k\xC3\xAF" "el", ""},         // a non-ASCII letter goes: "/tiles/kel" is missing
        {"/missing", ""},
        {"", "/"},                             // the application folder itself
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pcConfigured);
        char acField[TOVIX_UWSIGPRO_GPS_PATH_SIZE] = {};
        qstrncpy(acField, c.pcConfigured, sizeof(acField));
        const QString folder = gpsMapFolderText(acField, int(sizeof(acField)), appDir, fallback);
        if (*c.pcFolder == 0)
            EXPECT_EQ(folder, fallback);
        else
            EXPECT_EQ(folder, QDir(appDir).absolutePath() + QString::fromLatin1(c.pcFolder));
    }
    // The text has 19 characters. The dot, colon, backslash and hyphen go, which leaves 15; the
    // caret, underscore, blank and tab stay.
    EXPECT_EQ(gpsMapFolderFilter("a.b:c\\d-e^f/g_h i\tj", 19), QStringLiteral("abcde^f/g_h i\tj"));
}

// An unset map folder gives the fallback below the user's data folder, never
// the application folder itself; the others as gpsMapFolderText.
TEST(GpsMapFolder, UnsetTileFolderFallsBackBelowTheDataFolder)
{
    QTemporaryDir app;
    ASSERT_TRUE(app.isValid());
    ASSERT_TRUE(QDir(app.path()).mkpath(QStringLiteral("tiles")));
    // Only compared as text, so this folder need not exist.
    const QString fallback = QStringLiteral("/data/ToVIX/offline_tiles/");
    const struct
    {
        // Blanks, slashes and dots alone count as unset. The empty text gives the fallback here,
        // whereas gpsMapFolderText turns it into the application folder.
        const char* pcConfigured;
        const char* pcFolder;  // "" for the fallback
    } aCases[] = {{"", ""}, {"/", ""}, {"  ", ""}, {"//", ""}, {"./", ""}, {"..", ""}, {" / ", ""},
                  {"tiles", "/tiles/"}, {"/tiles/", "/tiles/"}, {"/missing", ""}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pcConfigured);
        char acField[TOVIX_UWSIGPRO_GPS_PATH_SIZE] = {};
        qstrncpy(acField, c.pcConfigured, sizeof(acField));
        const QString folder = gpsMapTileFolder(acField, int(sizeof(acField)), app.path(), fallback);
        EXPECT_EQ(folder, *c.pcFolder == 0 ? fallback
                                           : QDir(app.path()).absolutePath() + QString::fromLatin1(c.pcFolder));
    }
    // The scene never gets an unset or relative folder.
    for (const QString& given : {QString(), QStringLiteral("tiles/")})
        for (const auto& property : gpsMapSceneProperties(nullptr, given))
            if (property.first.startsWith(QLatin1String("mapDataPath")))
            {
                // The prefix match covers mapDataPath and mapDataPathx alike, and both must hold
                // the fallback.
                EXPECT_EQ(property.second.toString(), gpsMapFolderFallback()) << given.toStdString();
            }
}

// Qt's message handler is a plain function without a context argument, so it finds the list of the
// running test through this pointer. While it is null, messages are dropped.
QStringList* gpsTileMessages = nullptr;

void gpsTileMessageHandler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (gpsTileMessages != nullptr)
        gpsTileMessages->append(text);
}

// The real view with the map folder unset, run from a working folder (and
// beside an application folder) that holds the tile the plugin would ask
// for with a relative folder: every tile the plugin opens lies below the
// fallback folder, none in the working or the application folder.
TEST_F(GpsTabTest, UnsetMapFolderReadsNoTileFromTheWorkingOrApplicationFolder)
{
    QTemporaryDir work;
    QTemporaryDir data;
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(data.isValid());
    // The tile of the view's first centre (43.35 N, 5.1615 E) at zoom 12.
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("12/2106")));
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(Qt::red);
    // Tiles are stored as zoom/x/y.png. At zoom 12 there are 4096 columns: (5.1615 + 180) / 360 *
    // 4096 = 2106.7, so x is 2106, and the Mercator formula gives about 1499.6 for 43.35 N, so y
    // is 1499. The picture is valid, so a relative folder would open it without an error and the
    // awaited message would not come.
    ASSERT_TRUE(tile.save(work.filePath(QStringLiteral("12/2106/1499.png"))));
    const QByteArray oldAppData = qgetenv("APPDATA");
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag
    // decides whether to restore or to unset it at the end.
    const bool bHadAppData = qEnvironmentVariableIsSet("APPDATA");
    // Must be set before the tab is built, because the expected fallback folder lies below this
    // temporary data folder.
    qputenv("APPDATA", data.path().toUtf8());
    const QString oldWorking = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    QStringList messages;
    gpsTileMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(gpsTileMessageHandler);

    writeConfigFile("gps_asynch.ini", "sMapDataDirectory = \"\"\r\n");
    m_psGps = TovixAlgCoreUwsigproGpsInit(psRoot, psRootProfiler, 64, 6400.0f);
    ASSERT_NE(m_psGps, nullptr);
    m_uw.psGps = m_psGps;
    // Built without make(), which would pass a QML file of its own; leaving out the URL gives the
    // tab its real view.
    m_pTab.reset(new TabAlgStructTovixUwsigproGps(&m_uw, nullptr, nullptr));
    m_pTab->timer()->stop();
    const QString fallback = data.path() + QStringLiteral("/ToVIX/offline_tiles/");
    EXPECT_EQ(m_pTab->mapFolder().toStdString(), fallback.toStdString());
    EXPECT_EQ(
        m_pTab->mapView()->rootContext()->contextProperty(QStringLiteral("mapDataPath")).toString().toStdString(),
        fallback.toStdString());
    m_pTab->resize(1100, 700);
    m_pTab->show();
    // Holds the list by reference, so each call filters the messages that have arrived by then.
    const auto opened = [&messages] {
        QStringList paths;
        for (const QString& m : messages)
            if (m.contains(QLatin1String("Error opening")))
                paths << m;
        return paths;
    };
    // The plugin gives a tile up after a few tries spaced in time: wait for
    // the centre tile's message, which names the folder it was asked from.
    const QString centreTile = fallback + QStringLiteral("12/2106/1499.png");
    // The macro keeps the event loop running while it polls, for up to two minutes, which lets the
    // plugin's retries proceed.
    QTRY_VERIFY_WITH_TIMEOUT(opened().filter(centreTile).size() == 1, 120000);
    // The tab is destroyed while the handler is still installed, so messages from its teardown are
    // checked too. Afterwards the handler is put back and the pointer cleared before the local
    // list goes away.
    m_pTab.reset();

    qInstallMessageHandler(previous);
    gpsTileMessages = nullptr;
    QDir::setCurrent(oldWorking);
    if (bHadAppData)
        qputenv("APPDATA", oldAppData);
    else
        qunsetenv("APPDATA");
    const QString appDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Every failed opening is checked, not just that of the centre tile, since the view asks for
    // its neighbours as well.
    for (const QString& m : opened())
    {
        EXPECT_TRUE(m.contains(fallback)) << m.toStdString();
        EXPECT_FALSE(m.contains(work.path())) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("Error opening ") + appDir + QStringLiteral("12/")))
            << m.toStdString();
    }
}

}  // namespace

#include "gps_tab_test.moc"
