// The sonar operator window's predictor map on an X server with the real QML
// view: built when "Show map" is first checked, with the tile folders and
// the tile cache of the settings, so that its plugin starts; its centre,
// zoom and bearing then follow the predictor view.  The plugin, once
// started, may ask its built-in providers for tiles, so this runs where no
// host outside can be reached (CTest runs it in a network namespace).

#include "exo/exo_sonar_operator.h"
#include "exo/exo_sonar_settings.h"

#include "app/widgets/tovix_widget.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/uwsigpro.h"
#include "plotter/pred_plot_2d.h"
#include "exo_network_namespace.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGeoCoordinate>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <cmath>
#include <memory>

namespace exo_sonar_operator_maps_test
{

class MapsTopStandIn : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void connectExoSonarOperator(QWidget*) {}
    Q_INVOKABLE void disconnectExoSonarOperator() {}
};

// A sonar with correlation, tracking and main control unit: the PPI and the
// predictor pages, over a display copy of one spread of 8 range cells and 6
// beams.
struct MapsCore
{
    std::unique_ptr<tTovixAlgCore> core{new tTovixAlgCore()};
    tTovixAlgCoreUwsigpro uw{};
    tTovixAlgCoreSonar sonar{};
    tTovixAlgCoreSonarDetection detection{};
    MapsTopStandIn top;
    MapsCore()
    {
        core->sMainParams.bUwsigproEnabled = 1;
        core->psUwsigpro = &uw;
        uw.bSonarEnabled = 1;
        uw.psSonar = &sonar;
        sonar.bEnableTracking = 1;
        sonar.bEnableMultichannelCorrelation = 1;
        sonar.bEnableMainControlUnit = 1;
        sonar.iNumberProcessedSignals = 1;
        sonar.iNumberSpreads = 1;
        sonar.iNumRangeCells = 8;
        sonar.iNumBeams = 6;
        sonar.iAllocSpreads = 1;
        sonar.iAllocCells = 8;
        sonar.iAllocBeams = 6;
        sonar.fDetectionRange = 200.0f;
        sonar.fSoundVelocity = 1500.0f;
        sonar.psDetection = &detection;
        sonar.pTabSonar = static_cast<QObject*>(&top);
    }
};

// A window on the core with offline maps on, the tile folders in a
// folder of its own and the sonar at 54.5 N, 10.25 E; shown on page iPage.
struct OfflineMapWindow
{
    QTemporaryDir dir;
    TovixExoSonarSettings settings;
    MapsCore c;
    std::unique_ptr<TovixExoSonarOperator> w;
    OfflineMapWindow()
    {
        settings.UseOfflineMaps = true;
        settings.MapOfflineDirectory = dir.filePath("offline");
        settings.MapCacheDirectory = dir.filePath("cache");
        settings.PPIGeneralLatitude = 54.5;
        settings.PPIGeneralLongitude = 10.25;
    }
    bool open(int iPage)
    {
        w = std::make_unique<TovixExoSonarOperator>(c.core.get(), &settings, nullptr);
        w->pages()->setCurrentIndex(iPage);
        w->resize(1280, 720);
        w->show();
        return dir.isValid() && QTest::qWaitForWindowExposed(w.get());
    }
};

QGeoCoordinate centre(const TovixExoSonarMapView& map)
{
    return map.pMainMap->property("center").value<QGeoCoordinate>();
}

// The predictor map gets the tile cache and folders of the settings, its
// plugin starts, and it keeps the view's centre, zoom and bearing: after
// the plugin started, after a zoom of the view with the wheel and after a
// new position.
TEST(ExoSonarMapView, PredictorMapStartsWithTheTileCacheAndFollowsTheView)
{
    if (!exoOnlyLoopback())
        GTEST_SKIP() << "runs inside the network namespace only";
    OfflineMapWindow o;
    TovixExoSonarSettings& settings = o.settings;
    settings.MapCacheSize = 321.0;
    settings.PredictorBearing = 12.0f;
    ASSERT_TRUE(o.open(3));
    TovixExoSonarOperator* w = o.w.get();
    TovixPredPlot2DWidget* pView = w->predPlot2D();
    ASSERT_NE(pView, nullptr);

    w->predictor2DShowMapCheckBox()->setChecked(true);
    const TovixExoSonarMapView& map = w->predictor2DMap();
    ASSERT_NE(map.pMainMap, nullptr);
    QObject* pCacheDir = map.pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheDir"));
    QObject* pCacheSize = map.pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheSize"));
    ASSERT_NE(pCacheDir, nullptr);
    ASSERT_NE(pCacheSize, nullptr);
    EXPECT_EQ(pCacheDir->property("value").toString(), settings.MapCacheDirectory);
    EXPECT_EQ(pCacheSize->property("value").toDouble(), 321.0);
    EXPECT_EQ(map.pOfflineDir->property("value").toString(), settings.MapOfflineDirectory);
    QTRY_VERIFY_WITH_TIMEOUT(map.pOsmPlugin->property("isAttached").toBool(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(map.pMainMap->property("numberMapTypes").toInt() > 0, 10000);
    EXPECT_TRUE(map.pWidget->isVisible());

    // The plugin started after the first alignment: the next one (a tick's)
    // still finds the map where the view is.
    w->refreshTick();
    EXPECT_GT(pView->fMapZoomLevel, 5.0f);
    EXPECT_NEAR(centre(map).latitude(), 54.5, 1e-6);
    EXPECT_NEAR(centre(map).longitude(), 10.25, 1e-6);
    EXPECT_NEAR(map.pMainMap->property("zoomLevel").toDouble(), double(pView->fMapZoomLevel), 1e-6);
    EXPECT_NEAR(map.pMainMap->property("bearing").toDouble(), 12.0, 1e-6);

    // A new position recentres the map on the next update; a new bearing
    // turns it at once.
    settings.PPIGeneralLatitude = -33.875;
    settings.PPIGeneralLongitude = 151.2;
    w->bearingSpinBox()->setValue(-40.0);
    EXPECT_NEAR(map.pMainMap->property("bearing").toDouble(), 320.0, 1e-6);  // the map keeps 0 ... 360
    EXPECT_NEAR(centre(map).latitude(), -33.875, 1e-6);
    EXPECT_NEAR(centre(map).longitude(), 151.2, 1e-6);
    EXPECT_NEAR(map.pMainMap->property("zoomLevel").toDouble(), double(pView->fMapZoomLevel), 1e-6);

    // A zoom in of the view with the wheel: the map's zoom follows (the
    // view's zoom taken first at the new latitude).
    pView->updateMapZoom();
    const float fZoomBefore = pView->fMapZoomLevel;
    const QPointF at(pView->width() / 2.0, pView->height() / 2.0);
    QWheelEvent wheel(at, QPointF(pView->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pView, &wheel);
    w->refreshTick();
    EXPECT_NEAR(pView->fMapZoomLevel - fZoomBefore, std::log2(1.2), 1e-4);
    EXPECT_NEAR(map.pMainMap->property("zoomLevel").toDouble(), double(pView->fMapZoomLevel), 1e-6);
}

// The PPI map's first showing with start tiles: the plugin's cache is set
// to hold every start tile when the settings' size is smaller, and the
// plugin starts.
TEST(ExoSonarMapView, PpiMapCacheHoldsEveryStartTile)
{
    if (!exoOnlyLoopback())
        GTEST_SKIP() << "runs inside the network namespace only";
    OfflineMapWindow o;
    TovixExoSonarSettings& settings = o.settings;
    settings.CopyTilesForStart = true;
    settings.MapCacheSize = 3.0;
    ASSERT_TRUE(o.open(0));
    TovixExoSonarOperator* w = o.w.get();
    w->showMapCheckBox()->setChecked(true);
    const TovixExoSonarMapView& map = w->ppiMap();
    ASSERT_NE(map.pMainMap, nullptr);
    ASSERT_TRUE(settings.bStartTilesCopied);
    const int iTiles = settings.startTilesCopied.size();
    EXPECT_GE(iTiles, 4);
    QObject* pCacheSize = map.pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheSize"));
    ASSERT_NE(pCacheSize, nullptr);
    EXPECT_EQ(pCacheSize->property("value").toDouble(), double(iTiles));
    QTRY_VERIFY_WITH_TIMEOUT(map.pOsmPlugin->property("isAttached").toBool(), 10000);
    // The predictor map, shown afterwards, gets the same cache.
    w->pages()->setCurrentIndex(3);
    w->predictor2DShowMapCheckBox()->setChecked(true);
    ASSERT_NE(w->predictor2DMap().pOsmPlugin, nullptr);
    EXPECT_EQ(w->predictor2DMap()
                  .pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheSize"))
                  ->property("value")
                  .toDouble(),
              double(iTiles));
    o.w.reset();
    EXPECT_FALSE(settings.bStartTilesCopied);
}

}  // namespace exo_sonar_operator_maps_test

#include "exo_sonar_operator_maps_test.moc"
