/*
 * Turns the GPS module's settings and filtered position into properties and method calls of the
 * map scene. The resources have to be registered and the properties set before the scene is
 * loaded; position calls follow once its map object exists. gpsMapShowPosition and gpsMapRecenter
 * reach the scene through the gpsMapCall overloads, which is where a null map is stopped.
 */
#include "plotter/gps_map_calls.h"

#include <QDir>
#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include "core/runtime/message.h"
#include "core/uwsigpro/common/kalmanlin6d.h"
#include "core/uwsigpro/gps.h"
#include "plotter/gps_map_folder.h"

void gpsMapInitResources()
{
    // The macro declares an external function, so this has to stay at global scope; inside a
    // namespace the link would fail.
    Q_INIT_RESOURCE(gps_map);
}

QString gpsMapTileSource(const char* pcConfigured, int iSize, const char* pcWhat)
{
    // Reads up to the terminator but never beyond iSize bytes, so a completely filled buffer
    // without a terminator is fine. A negative size counts as zero and gives "".
    const QString text = QString::fromUtf8(pcConfigured, int(qstrnlen(pcConfigured, uint(iSize < 0 ? 0 : iSize))))
                             .trimmed();
    if (text.isEmpty())
        return QString();
    // Strict parsing makes a malformed address invalid instead of repairing it. QUrl lowers the
    // case of the scheme, so "HTTP" passes the comparison below, while a plain "maps/tiles" has no
    // scheme and is refused.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("file")))
    {
        TovixAlgCoreMessage(QStringLiteral("GPS map: the %1 \"%2\" is no http, https or file address; the map "
                                           "uses its offline tiles only.")
                                .arg(QLatin1String(pcWhat), text)
                                .toUtf8()
                                .constData(),
                            TOVIX_MESSAGE_WARNING);
        return QString();
    }
    return url.toString();
}

QVector<QPair<QString, QVariant>> gpsMapSceneProperties(const tTovixAlgCoreUwsigproGps* psGps,
                                                         const QString& tileFolder)
{
    // The scene reads tiles through "file://" + folder: an unset or relative
    // folder would be read against the working folder.
    const QString folder =
        tileFolder.isEmpty() || QDir::isRelativePath(tileFolder) ? gpsMapFolderFallback() : tileFolder;
    // Both folder names get the same value. Without a module the two tile sources are still
    // listed, as empty texts, so the scene finds all four names defined.
    QVector<QPair<QString, QVariant>> properties;
    properties.append({QStringLiteral("mapDataPath"), folder});
    properties.append({QStringLiteral("mapDataPathx"), folder});
    properties.append({QStringLiteral("mapTileHost"),
                       psGps != nullptr
                           ? gpsMapTileSource(psGps->sMapTileHost, TOVIX_UWSIGPRO_GPS_PATH_SIZE, "tile server")
                           : QString()});
    properties.append({QStringLiteral("mapProvidersRepository"),
                       psGps != nullptr ? gpsMapTileSource(psGps->sMapProvidersRepository,
                                                           TOVIX_UWSIGPRO_GPS_PATH_SIZE, "providers repository")
                                        : QString()});
    return properties;
}

// The method is looked up by name and argument types at run time: a misspelt name or a wrong
// argument count still compiles and shows only as a Qt warning, since the result is dropped.
// Functions written in QML take QVariant parameters, hence the QVariant arguments of the
// overloads.
void gpsMapCall(QObject* pMap, const char* pcFunction)
{
    if (pMap != nullptr)
        QMetaObject::invokeMethod(pMap, pcFunction);
}

void gpsMapCall(QObject* pMap, const char* pcFunction, const QVariant& a)
{
    if (pMap != nullptr)
        QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a));
}

void gpsMapCall(QObject* pMap, const char* pcFunction, const QVariant& a, const QVariant& b)
{
    if (pMap != nullptr)
        QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a), Q_ARG(QVariant, b));
}

void gpsMapCall(QObject* pMap, const char* pcFunction, const QVariant& a, const QVariant& b, const QVariant& c)
{
    if (pMap != nullptr)
        QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
}

void gpsMapCall(QObject* pMap, const char* pcFunction, const QVariant& a, const QVariant& b, const QVariant& c,
                const QVariant& d)
{
    if (pMap != nullptr)
        QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c),
                                  Q_ARG(QVariant, d));
}

// The filter's values are rounded to float. Between 64 and 128 degrees neighbouring floats lie
// about 0.0000076 degrees apart, which is some 0.85 m of latitude.
bool gpsFilteredPosition(const tTovixAlgCoreUwsigproGps* psGps, float* pfLatitude, float* pfLongitude)
{
    if (psGps == nullptr || psGps->psKalman == nullptr)
        return false;
    // The filter keeps its positions as offsets from an origin.
    *pfLatitude = float(TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(psGps->psKalman));
    *pfLongitude = float(TovixAlgCoreUwsigproCommonKalmanLin6DLongitude(psGps->psKalman));
    return true;
}

// Mind the argument order: "positionChange" takes the latitude first, "updatePath" the longitude
// first. Without a valid fix the markers still move and the trail still gets its point; only the
// choice of marker changes.
void gpsMapShowPosition(QObject* pMap, float fLatitude, float fLongitude, bool bFixValid, int iPlotPathLength)
{
    gpsMapCall(pMap, "positionChange", QVariant(fLatitude), QVariant(fLongitude));
    gpsMapCall(pMap, "toggleMarkerVisibility",
               QVariant(bFixValid ? QStringLiteral("modelCur") : QStringLiteral("modelCurInactive")));
    gpsMapCall(pMap, "updatePath", QVariant(fLongitude), QVariant(fLatitude), QVariant(iPlotPathLength));
}

// Longitude first here as well, although the parameters come latitude first.
void gpsMapRecenter(QObject* pMap, float fLatitude, float fLongitude)
{
    gpsMapCall(pMap, "recenter", QVariant(fLongitude), QVariant(fLatitude));
}
