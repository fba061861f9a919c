/*
 * Builds the street map view in a QQuickWidget and passes the sonar settings to it. Loading the
 * QML gives a root item, in which the map, the plugin and the plugin's parameter objects are found
 * by object name; the settings then go in as their "value" properties. TovixExoSonarMapView only
 * carries these pointers: the widget belongs to its Qt parent and the found objects to the loaded
 * view, so they become invalid with the widget. The cache parameters are set apart from the rest,
 * by exoSonarMapViewSetCache after a successful build.
 */
#include "exo/exo_sonar_map.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QGridLayout>
#include <QQmlContext>
#include <QQuickItem>
#include <QQmlError>
#include <QQuickWidget>
#include <QUrl>
#include <QVariant>

#include "core/runtime/message.h"
#include "exo/exo_map_tiles.h"
#include "exo/exo_sonar_settings.h"

// The resource's registration (outside any namespace, as Qt asks).
static void initSonarMapResources()
{
    Q_INIT_RESOURCE(exo_sonar_operator);
}

void exoSonarInitResources()
{
    initSonarMapResources();
}

QString exoSonarMapTileFolder(const TovixExoSonarCommonSettings& s)
{
    return s.UseOfflineMaps ? s.MapOfflineDirectory : exoDefaultMapFolder("TovixMapOffline");
}

QString exoSonarMapTileHost(const TovixExoSonarCommonSettings& s)
{
    // The plugin takes an absolute address only.
    const QString folderAddress =
        QUrl::fromLocalFile(QFileInfo(exoSonarMapTileFolder(s)).absoluteFilePath() + QLatin1Char('/')).toString();
    bool bRefused = false;
    const QString address = exoMapTileHostAddress(s.MapTileHost, folderAddress, &bRefused);
    if (bRefused)
        TovixAlgCoreMessage(QStringLiteral("Sonar map view: the tile host \"%1\" is no file or loopback address; the "
                                           "map takes its tiles from the offline directory.")
                                .arg(s.MapTileHost.trimmed())
                                .toUtf8()
                                .constData(),
                            2);
    return address;
}

bool exoSonarMapViewBuild(TovixExoSonarMapView* psView, QAbstractItemModel* pMarkers,
                          const TovixExoSonarCommonSettings& s, QWidget* pParent)
{
    // Registered before setSource, because the qrc: address can't be resolved without the
    // resource.
    initSonarMapResources();
    *psView = TovixExoSonarMapView();
    psView->pWidget = new QQuickWidget(pParent);
    // Set before the source is loaded, so the QML finds markerModel when its bindings are first
    // evaluated.
    if (pMarkers != nullptr)
        psView->pWidget->rootContext()->setContextProperty(QStringLiteral("markerModel"), pMarkers);
    psView->pWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    psView->pWidget->setSource(QUrl(QStringLiteral("qrc:/qmlres/exo_sonar_operator.qml")));
    // Null when the QML did not load; the lookups below are then skipped and the pointers stay
    // null for the check.
    QQuickItem* pRoot = psView->pWidget->rootObject();
    if (pRoot != nullptr)
    {
        psView->pMainItem = pRoot;
        psView->pMainMap = pRoot->findChild<QObject*>(QStringLiteral("mainMap"));
        psView->pOsmPlugin = pRoot->findChild<QObject*>(QStringLiteral("mainOsmPlugin"));
    }
    if (psView->pOsmPlugin != nullptr)
    {
        psView->pOfflineDir = psView->pOsmPlugin->findChild<QObject*>(QStringLiteral("offlineDir"));
        psView->pRepositoryAddress = psView->pOsmPlugin->findChild<QObject*>(QStringLiteral("repositoryAddress"));
        psView->pHighDpi = psView->pOsmPlugin->findChild<QObject*>(QStringLiteral("highDpi"));
        psView->pCustomHost = psView->pOsmPlugin->findChild<QObject*>(QStringLiteral("customHost"));
    }
    // pMainItem needs no test, since pMainMap can only be found through it. On failure the widget
    // stays in psView, still owned by pParent.
    if (psView->pMainMap == nullptr || psView->pOfflineDir == nullptr || psView->pRepositoryAddress == nullptr ||
        psView->pHighDpi == nullptr || psView->pCustomHost == nullptr)
    {
        TovixAlgCoreMessage("Sonar map view: the view or one of its objects did not load; the map stays empty.", 2);
        return false;
    }
    const QString folder = exoSonarMapTileFolder(s);
    psView->pOfflineDir->setProperty("value", folder);
    psView->pRepositoryAddress->setProperty("value", folder);
    psView->pHighDpi->setProperty("value", s.UseHighDpiMaps ? 1 : 0);
    psView->pCustomHost->setProperty("value", exoSonarMapTileHost(s));
    // The argument is wrapped in a QVariant because functions written in QML take their untyped
    // parameters as QVariant.
    QMetaObject::invokeMethod(psView->pMainMap, "changeMapType", Q_ARG(QVariant, QVariant(s.MapTypeIndex)));
    return true;
}

// pOver needs a parent widget, which becomes the map's parent too; as siblings the two can be
// stacked with raise().
bool exoSonarMapViewBuildUnder(TovixExoSonarMapView* psView, QAbstractItemModel* pMarkers,
                               const TovixExoSonarCommonSettings& s, QGridLayout* pGrid, QWidget* pOver)
{
    if (!exoSonarMapViewBuild(psView, pMarkers, s, pOver->parentWidget()))
    {
        // Deleting the widget also ends the objects found in it, so all pointers are cleared next.
        // A null pWidget would do no harm here.
        delete psView->pWidget;
        *psView = TovixExoSonarMapView();
        return false;
    }
    psView->pWidget->hide();
    pGrid->addWidget(psView->pWidget, 0, 0);
    pOver->raise();  // drawn over the map
    return true;
}

bool exoSonarMapViewSetCache(TovixExoSonarMapView* psView, const TovixExoSonarCommonSettings& s, double dSizeTiles)
{
    if (psView == nullptr || psView->pOsmPlugin == nullptr)
        return false;
    QObject* pCacheDir = psView->pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheDir"));
    QObject* pCacheSize = psView->pOsmPlugin->findChild<QObject*>(QStringLiteral("cacheSize"));
    // Both objects must be there before either is set, so a false result leaves the plugin's cache
    // values unchanged.
    if (pCacheDir == nullptr || pCacheSize == nullptr)
        return false;
    pCacheDir->setProperty("value", s.MapCacheDirectory);
    pCacheSize->setProperty("value", dSizeTiles);
    return true;
}
