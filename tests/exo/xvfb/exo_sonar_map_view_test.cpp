// The sonar windows' map view on an X server of its own: the compiled-in
// view loads with every import, its objects are there and the window's calls
// move the map.  CTest also runs it inside a
// network namespace with loopback only, where no tile can come from outside.

#include "exo/exo_sonar_map.h"
#include "exo_network_namespace.h"
#include "exo/exo_sonar_settings.h"
#include "map_proxy_recorder.h"
#include "plotter/map_marker_model.h"

#include <gtest/gtest.h>

#include <QGeoCoordinate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkInterface>
#include <QNetworkProxyFactory>
#include <QMutex>
#include <QTemporaryDir>
#include <QQmlError>
#include <QQuickWidget>
#include <QTest>
#include <QVariant>

#include <cstdio>

namespace
{

TEST(ExoSonarMapView, LoadsWithItsObjectsAndFollowsTheWindowsCalls)
{
    TovixExoSonarSettings settings;
    settings.UseOfflineMaps = false;
    settings.MapOfflineDirectory = QStringLiteral("/nowhere/else");
    settings.UseHighDpiMaps = true;
    MarkerModel markers;
    TovixExoSonarMapView view;
    ASSERT_TRUE(exoSonarMapViewBuild(&view, &markers, settings, nullptr));
    ASSERT_NE(view.pWidget, nullptr);
    EXPECT_EQ(view.pWidget->status(), QQuickWidget::Ready);
    EXPECT_TRUE(view.pWidget->errors().isEmpty());
    ASSERT_NE(view.pMainMap, nullptr);
    EXPECT_EQ(view.pMainItem->objectName(), QStringLiteral("mainItem"));
    // Offline maps off: the default folder below the configuration folder.
    const QString folder = exoSonarMapTileFolder(settings);
    EXPECT_EQ(folder, exoDefaultMapFolder("TovixMapOffline"));
    EXPECT_EQ(view.pOfflineDir->property("value").toString(), folder);
    EXPECT_EQ(view.pRepositoryAddress->property("value").toString(), folder);
    EXPECT_EQ(view.pHighDpi->property("value").toInt(), 1);
    settings.UseOfflineMaps = true;
    EXPECT_EQ(exoSonarMapTileFolder(settings), QStringLiteral("/nowhere/else"));

    view.pWidget->resize(400, 300);
    view.pWidget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.pWidget));
    // The count of map types is taken from the plugin once it reports them;
    // before that it is 0, never negative.
    EXPECT_GE(view.pMainMap->property("numberMapTypes").toInt(), 0);
    EXPECT_FALSE(view.pMainMap->property("visible").toBool());
    QMetaObject::invokeMethod(view.pMainMap, "showMap", Q_ARG(QVariant, QVariant(true)));
    EXPECT_TRUE(view.pMainMap->property("visible").toBool());
    QMetaObject::invokeMethod(view.pMainMap, "recenter", Q_ARG(QVariant, QVariant(43.3)),
                              Q_ARG(QVariant, QVariant(5.1)), Q_ARG(QVariant, QVariant(11.0)));
    EXPECT_DOUBLE_EQ(view.pMainMap->property("zoomLevel").toDouble(), 11.0);
    QMetaObject::invokeMethod(view.pMainMap, "showMap", Q_ARG(QVariant, QVariant(false)));
    EXPECT_FALSE(view.pMainMap->property("visible").toBool());
    for (int i = 0; i < 3; ++i)
        markers.addMarker(QGeoCoordinate(43.3 + 0.01 * i, 5.1));
    QCoreApplication::processEvents();
    EXPECT_EQ(markers.rowCount(), 3);
    delete view.pWidget;
}

// The map shows the plugin's custom type, whose tiles come from the offline
// folder as file addresses: a tile there reaches the tile cache, and no
// address but a file or loopback one is ever asked for.
TEST(ExoSonarMapView, TilesComeFromTheOfflineFolderOnly)
{
    auto* pProxies = new MapProxyRecorder;
    QNetworkProxyFactory::setApplicationProxyFactory(pProxies);  // owned by Qt from here
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TovixExoSonarSettings settings;
    settings.UseOfflineMaps = true;
    settings.MapOfflineDirectory = dir.filePath("offline");
    settings.MapCacheDirectory = dir.filePath("cache");
    // The tiles of the area at zoom 3 as "<zoom>/<x>/<y>.png".
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(Qt::darkCyan);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
        {
            const QString folder = QStringLiteral("%1/3/%2").arg(settings.MapOfflineDirectory).arg(x);
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(tile.save(QStringLiteral("%1/%2.png").arg(folder).arg(y)));
        }
    TovixExoSonarMapView view;
    ASSERT_TRUE(exoSonarMapViewBuild(&view, nullptr, settings, nullptr));
    EXPECT_TRUE(view.pCustomHost->property("value").toString().startsWith(QStringLiteral("file:///")));
    ASSERT_TRUE(exoSonarMapViewSetCache(&view, settings, 100.0));
    view.pWidget->resize(400, 300);
    view.pWidget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.pWidget));
    QTRY_VERIFY_WITH_TIMEOUT(view.pMainMap->property("numberMapTypes").toInt() > 0, 10000);
    QMetaObject::invokeMethod(view.pMainMap, "showMap", Q_ARG(QVariant, QVariant(true)));
    QMetaObject::invokeMethod(view.pMainMap, "changeMapType", Q_ARG(QVariant, QVariant(1)));
    QMetaObject::invokeMethod(view.pMainMap, "recenter", Q_ARG(QVariant, QVariant(43.3)),
                              Q_ARG(QVariant, QVariant(5.1)), Q_ARG(QVariant, QVariant(3.0)));
    auto cachedTiles = [&settings]() {
        return QDir(settings.MapCacheDirectory).entryList({QStringLiteral("osm_100-*.png")}, QDir::Files).size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(cachedTiles() > 0, 20000);
    for (const QUrl& url : pProxies->outside())
        ADD_FAILURE() << url.toString().toStdString();
    std::printf("tiles cached from the offline folder: %d; addresses asked through the network: %d\n",
                int(cachedTiles()), int(pProxies->recorded().size()));
    delete view.pWidget;
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
}

// The osm plugin starts only once every one of its parameters has a value:
// without the tile cache's folder and size the map has no map types (and
// loads nothing); with them it reports its types.  A started plugin may ask
// its built-in providers for missing tiles, so this runs only where no host
// outside can be reached.
TEST(ExoSonarMapView, PluginStartsOnlyWithTheTileCacheSet)
{
    if (!exoOnlyLoopback())
        GTEST_SKIP() << "runs inside the network namespace only";
    QTemporaryDir dir;
    TovixExoSonarSettings settings;
    settings.UseOfflineMaps = true;
    settings.MapOfflineDirectory = dir.filePath("offline");
    settings.MapCacheDirectory = dir.filePath("cache");
    TovixExoSonarMapView view;
    ASSERT_TRUE(exoSonarMapViewBuild(&view, nullptr, settings, nullptr));
    view.pWidget->resize(400, 300);
    view.pWidget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.pWidget));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.pMainMap->property("numberMapTypes").toInt(), 0);
    EXPECT_FALSE(view.pOsmPlugin->property("isAttached").toBool());
    ASSERT_TRUE(exoSonarMapViewSetCache(&view, settings, 250.0));
    QTRY_VERIFY_WITH_TIMEOUT(view.pOsmPlugin->property("isAttached").toBool(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(view.pMainMap->property("numberMapTypes").toInt() > 0, 10000);
    EXPECT_EQ(view.pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheDir"))->property("value").toString(),
              settings.MapCacheDirectory);
    EXPECT_EQ(view.pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheSize"))->property("value").toDouble(), 250.0);
    delete view.pWidget;
}

}  // namespace
