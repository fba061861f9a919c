#ifndef TOVIX_EXO_EXO_SONAR_MAP_H
#define TOVIX_EXO_EXO_SONAR_MAP_H
// The street map view of the sonar windows (":/qmlres/exo_sonar_operator.qml")
// in a Qt Quick widget, with the objects the windows drive it through.  The
// view is loaded from its qrc: address, so no file on disk can stand in for
// it; its tiles come from the offline folder of the settings, or from the
// default folder below the configuration folder while offline maps are off.
// GUI thread.

#include <QString>

class QAbstractItemModel;
class QObject;
class QQuickWidget;
class QWidget;
struct TovixExoSonarCommonSettings;

struct TovixExoSonarMapView
{
    QQuickWidget* pWidget = nullptr;
    QObject* pMainItem = nullptr;
    QObject* pMainMap = nullptr;
    QObject* pOsmPlugin = nullptr;
    QObject* pOfflineDir = nullptr;
    QObject* pRepositoryAddress = nullptr;
    QObject* pHighDpi = nullptr;
    QObject* pCustomHost = nullptr;
};

// The tile folder the view is given.
// Registers the sonar windows' resources (the map's QML, its marker, the
// operator window's logo); repeated calls do nothing more.
void exoSonarInitResources();
QString exoSonarMapTileFolder(const TovixExoSonarCommonSettings& s);

// The address the map's custom type loads its tiles from: the settings'
// tile host when it is a file address or an http(s) address of this
// machine's loopback, else (with a level-2 message for a host refused) the
// tile folder as a file address.  Nothing is ever fetched from outside.
QString exoSonarMapTileHost(const TovixExoSonarCommonSettings& s);

// Builds the view under pParent; pMarkers (may be null: no markers shown)
// becomes the context property "markerModel".  Sets the offline folder, the
// repository address and the high-DPI switch and the map type of the
// settings; the custom map type's source is exoSonarMapTileHost.  False
// (with a level-2 message) when the view or one of its objects does not
// load.
bool exoSonarMapViewBuild(TovixExoSonarMapView* psView, QAbstractItemModel* pMarkers,
                          const TovixExoSonarCommonSettings& s, QWidget* pParent);

// The view built hidden under pOver, in cell (0, 0) of pGrid, which holds
// pOver; pOver is raised over it.  False, *psView empty, when the view does
// not load.
bool exoSonarMapViewBuildUnder(TovixExoSonarMapView* psView, QAbstractItemModel* pMarkers,
                               const TovixExoSonarCommonSettings& s, class QGridLayout* pGrid, QWidget* pOver);

// The tile cache's folder (the settings') and size (dSizeTiles tiles) into
// the plugin, before the map is first shown.  The plugin starts only once
// every one of its parameters has a value: until this call the map has no
// map types and loads no tiles.  False when the view has no cache objects.
bool exoSonarMapViewSetCache(TovixExoSonarMapView* psView, const TovixExoSonarCommonSettings& s, double dSizeTiles);

#endif
