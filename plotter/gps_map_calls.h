#ifndef TOVIX_PLOTTER_GPS_MAP_CALLS_H
#define TOVIX_PLOTTER_GPS_MAP_CALLS_H
// What the GPS map views ("qrc:///qmlres/gps.qml", plotter/gps_map.qrc)
// share: the scene's text properties from the GPS module's settings, and the
// calls that move the vehicle on "mainMap".  Every call is a method
// invocation with QVariant arguments; a null map takes none.  GUI thread.

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

class QObject;
struct tTovixAlgCoreUwsigproGps;

// Registers the scene and its marker pictures (a static library's resources
// are registered by hand).
void gpsMapInitResources();

// A configured tile source as the scene's plug-in takes it: an http(s) or
// file address, or "" (none).  Anything else is left out with a warning.
QString gpsMapTileSource(const char* pcConfigured, int iSize, const char* pcWhat);

// The scene's text properties, set on the view's context before the scene
// is loaded: "mapDataPath" and "mapDataPathx" (the tile folder; an empty or
// relative one is replaced by gpsMapFolderFallback()),
// "mapTileHost" and "mapProvidersRepository" (the module's settings; empty
// without a module).
QVector<QPair<QString, QVariant>> gpsMapSceneProperties(const tTovixAlgCoreUwsigproGps* psGps,
                                                         const QString& tileFolder);

void gpsMapCall(QObject* pMap, const char* pcFunction);
void gpsMapCall(QObject* pMap, const char* pcFunction, const QVariant& a);
void gpsMapCall(QObject* pMap, const char* pcFunction, const QVariant& a, const QVariant& b);
void gpsMapCall(QObject* pMap, const char* pcFunction, const QVariant& a, const QVariant& b, const QVariant& c);
void gpsMapCall(QObject* pMap, const char* pcFunction, const QVariant& a, const QVariant& b, const QVariant& c,
                const QVariant& d);

// The filtered position of the module (absolute degrees): false, nothing
// written, without the module or its filter.
bool gpsFilteredPosition(const tTovixAlgCoreUwsigproGps* psGps, float* pfLatitude, float* pfLongitude);

// Both position markers to the position, the active one while the fix is
// valid (else the inactive one), and the point appended to the trail, which
// keeps at most iPlotPathLength points.
void gpsMapShowPosition(QObject* pMap, float fLatitude, float fLongitude, bool bFixValid, int iPlotPathLength);
// The map's centre to the position.
void gpsMapRecenter(QObject* pMap, float fLatitude, float fLongitude);

#endif
