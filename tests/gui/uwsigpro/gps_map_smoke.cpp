// The GPS tab with the program's own map view over offline tiles, run on an
// X server by gps_map_smoke.sh inside a network namespace that has loopback
// only.  Arguments: the configured map folder (below this program's folder),
// a file for the review picture ("" for none), the tiles' colour "#rrggbb",
// the position's longitude and latitude, optionally a tile server to
// configure (the tiles are then not required to be drawn).
//
// Checks: the view's map exists, offers map types and shows the custom type
// (whose one source is the offline folder); zoom level 12; the map follows
// recenter to two positions; the trail and the current-position markers
// follow the ticks (the trail keeps its newest 5 points); the drawn path's
// functions edit it; the generated tiles are drawn (their colour covers most
// of the map).  Exit 0 when all hold, 1 otherwise with the reasons on
// stderr.

#include <QApplication>
#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QImage>
#include <QNetworkProxyFactory>
#include <QQmlListReference>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/uwsigpro/common/kalmanlin6d.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/gps_tab.h"

namespace
{

int g_iFaults = 0;

void fault(const QString& text)
{
    std::fprintf(stderr, "FAULT: %s\n", text.toUtf8().constData());
    ++g_iFaults;
}

// Runs the event loop until the condition holds or the time is up.
template <class Condition>
bool waitFor(Condition condition, int iMilliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition())
    {
        if (clock.elapsed() > iMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

QGeoCoordinate centre(QObject* pMap)
{
    return QQmlProperty::read(pMap, QStringLiteral("center")).value<QGeoCoordinate>();
}

bool near(const QGeoCoordinate& a, double dLat, double dLon)
{
    return std::fabs(a.latitude() - dLat) < 1e-5 && std::fabs(a.longitude() - dLon) < 1e-5;
}

// Share of the view's pixels within 8 of the colour in every channel.
double colourShare(QQuickWidget* pView, QRgb colour)
{
    const QImage image = pView->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return 0.0;
    long iHits = 0, iAll = 0;
    for (int y = 0; y < image.height(); y += 2)
    {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2)
        {
            ++iAll;
            if (std::abs(qRed(pLine[x]) - qRed(colour)) <= 8 && std::abs(qGreen(pLine[x]) - qGreen(colour)) <= 8 &&
                std::abs(qBlue(pLine[x]) - qBlue(colour)) <= 8)
                ++iHits;
        }
    }
    return iAll > 0 ? double(iHits) / double(iAll) : 0.0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: %s <map folder> <review png> <#rrggbb> <lon> <lat>\n", argv[0]);
        return 2;
    }
    // Any request the view makes goes through the proxy of the environment
    // (the test's recording proxy on loopback).
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const QRgb tileColour = QColor(QString::fromLatin1(argv[3])).rgb();
    const double dLon = std::atof(argv[4]);
    const double dLat = std::atof(argv[5]);

    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    tTovixAlgCoreUwsigproGps gps{};
    std::strncpy(gps.sMapDataDirectory, argv[1], sizeof(gps.sMapDataDirectory) - 1);
    const bool bTileHost = argc > 6;
    if (bTileHost)
        std::strncpy(gps.sMapTileHost, argv[6], sizeof(gps.sMapTileHost) - 1);
    gps.iPlotPathLength = 5;
    gps.psKalman =
        TovixAlgCoreUwsigproCommonKalmanLin6DInit(psRoot, psProfiler, 64, 6400.0f, 0.1f, float(dLat), float(dLon), 0, 0);
    tTovixAlgCoreUwsigpro uw{};
    uw.psGps = &gps;

    int iResult = 0;
    {
        TabAlgStructTovixUwsigproGps tab(&uw, nullptr, nullptr);
        tab.timer()->stop();  // the ticks are made below
        tab.resize(1100, 700);
        tab.show();
        QObject* pMap = tab.mainMap();
        if (pMap == nullptr)
        {
            fault(QStringLiteral("the view has no \"mainMap\" (errors: %1)")
                      .arg(tab.mapView()->errors().isEmpty() ? QString()
                                                             : tab.mapView()->errors().first().toString()));
            return 1;
        }
        std::fprintf(stderr, "map folder: %s\n", tab.mapFolder().toUtf8().constData());
        if (!waitFor([&] { return QQmlListReference(pMap, "supportedMapTypes").count() > 0; }, 10000))
            fault(QStringLiteral("the map offers no map type"));
        QObject* pType = QQmlProperty::read(pMap, QStringLiteral("activeMapType")).value<QObject*>();
        // 100: the plugin's custom map type.
        if (pType == nullptr || pType->property("style").toInt() != 100)
            fault(QStringLiteral("the active map type is not the custom one: %1")
                      .arg(pType != nullptr ? pType->property("name").toString() : QStringLiteral("none")));
        if (QQmlProperty::read(pMap, QStringLiteral("zoomLevel")).toDouble() != 12.0)
            fault(QStringLiteral("zoom level %1").arg(QQmlProperty::read(pMap, QStringLiteral("zoomLevel")).toDouble()));
        if (!near(centre(pMap), 43.35, 5.1615))
            fault(QStringLiteral("the initial centre is not 43.35, 5.1615"));

        // Two ticks at two positions: the map follows.
        const double adLon[2] = {dLon, dLon + 0.01};
        const double adLat[2] = {dLat, dLat + 0.005};
        for (int i = 0; i < 2; ++i)
        {
            TovixAlgCoreUwsigproCommonKalmanLin6DMoveTo(gps.psKalman, adLon[i], adLat[i]);
            gps.bFixValid = T_BOOL(i);
            tab.updatePlot();
            const double dWantLat = double(float(adLat[i])), dWantLon = double(float(adLon[i]));
            if (!waitFor([&] { return near(centre(pMap), dWantLat, dWantLon); }, 5000))
                fault(QStringLiteral("tick %1: the centre is %2, %3").arg(i).arg(centre(pMap).latitude(), 0, 'g', 9)
                          .arg(centre(pMap).longitude(), 0, 'g', 9));
        }
        QObject* pTrail = pMap->findChild<QObject*>(QStringLiteral("trajectory"));
        int iLength = -1;
        if (pTrail == nullptr || !QMetaObject::invokeMethod(pTrail, "pathLength", Q_RETURN_ARG(int, iLength)) ||
            iLength != 2)
            fault(QStringLiteral("the trail holds %1 points, not 2").arg(iLength));
        QObject* pActive = pMap->findChild<QObject*>(QStringLiteral("markerActive"));
        QObject* pInactive = pMap->findChild<QObject*>(QStringLiteral("markerInactive"));
        if (pActive == nullptr || pInactive == nullptr || !pActive->property("visible").toBool() ||
            pInactive->property("visible").toBool())
            fault(QStringLiteral("with a valid fix the active marker is not the one shown"));
        else
        {
            const QGeoCoordinate at = pActive->property("coordinate").value<QGeoCoordinate>();
            if (!near(at, double(float(adLat[1])), double(float(adLon[1]))))
                fault(QStringLiteral("the marker is not at the position"));
        }

        // The trail keeps the newest iPlotPathLength (5) points.
        for (int i = 0; i < 5; ++i)
        {
            TovixAlgCoreUwsigproCommonKalmanLin6DMoveTo(gps.psKalman, dLon + 0.001 * i, dLat);
            tab.updatePlot();
        }
        if (pTrail != nullptr && QMetaObject::invokeMethod(pTrail, "pathLength", Q_RETURN_ARG(int, iLength)) &&
            iLength != 5)
            fault(QStringLiteral("after 7 ticks the trail holds %1 points, not 5").arg(iLength));

        // The drawn path's functions (used by the GPS window): append, insert
        // before, remove, set, reset; the click area follows setCustomInput.
        QObject* pPath = pMap->findChild<QObject*>(QStringLiteral("customPath"));
        QObject* pArea = tab.mapView()->rootObject()->findChild<QObject*>(QStringLiteral("pathArea"));
        if (pPath == nullptr || pArea == nullptr)
            fault(QStringLiteral("the view lacks the drawn path or \"pathArea\""));
        else
        {
            const auto call = [&](const char* pcName, const QVariant& a, const QVariant& b, const QVariant& c) {
                QMetaObject::invokeMethod(pMap, pcName, Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
            };
            const auto pathText = [&] {
                QStringList points;
                int n = 0;
                QMetaObject::invokeMethod(pPath, "pathLength", Q_RETURN_ARG(int, n));
                for (int i = 0; i < n; ++i)
                {
                    QGeoCoordinate c;
                    QMetaObject::invokeMethod(pPath, "coordinateAt", Q_RETURN_ARG(QGeoCoordinate, c), Q_ARG(int, i));
                    points << QStringLiteral("%1 %2").arg(c.latitude()).arg(c.longitude());
                }
                return points.join(QLatin1Char(';'));
            };
            if (pArea->property("enabled").toBool() || pPath->property("visible").toBool())
                fault(QStringLiteral("the click area or the drawn path is on at start"));
            QMetaObject::invokeMethod(pMap, "setCustomInput", Q_ARG(QVariant, true));
            if (!pArea->property("enabled").toBool())
                fault(QStringLiteral("setCustomInput(true) leaves the click area off"));
            call("alterCoord", 54.1, 10.1, -1);
            call("alterCoord", 54.2, 10.2, -1);
            call("alterCoord", QStringLiteral("add"), QVariant(), 1);      // (0, 0) before point 1
            call("alterCoord", 54.3, 10.3, 1);                             // set point 1
            call("alterCoord", QStringLiteral("remove"), QVariant(), 0);
            call("alterCoord", 54.25, 10.25, 5);                           // no point 5: nothing
            const QString text = pathText();
            if (text != QStringLiteral("54.3 10.3;54.2 10.2") || !pPath->property("visible").toBool())
                fault(QStringLiteral("drawn path after the edits: %1").arg(text));
            QMetaObject::invokeMethod(pMap, "resetCustomPath");
            if (!pathText().isEmpty() || pPath->property("visible").toBool())
                fault(QStringLiteral("resetCustomPath leaves %1").arg(pathText()));
            // A click adds the point under it and sends the whole path.
            QSignalSpy sent(pArea, SIGNAL(qmlSignal(QString)));
            QTest::mouseClick(tab.mapView(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(tab.mapView()->width() / 2, tab.mapView()->height() / 2));
            waitFor([&] { return sent.count() > 0; }, 3000);
            int n = 0;
            QMetaObject::invokeMethod(pPath, "pathLength", Q_RETURN_ARG(int, n));
            if (sent.count() != 1 || n != 1 || !sent[0][0].toString().contains(QStringLiteral("N, ")))
                fault(QStringLiteral("a click gave %1 signals, %2 points, \"%3\"")
                          .arg(sent.count())
                          .arg(n)
                          .arg(sent.isEmpty() ? QString() : sent[0][0].toString()));
            else
                std::fprintf(stderr, "a click sent \"%s\"\n", sent[0][0].toString().toUtf8().constData());
            QMetaObject::invokeMethod(pMap, "setCustomInput", Q_ARG(QVariant, false));
            if (pArea->property("enabled").toBool())
                fault(QStringLiteral("setCustomInput(false) leaves the click area on"));
            QTest::mouseClick(tab.mapView(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            QCoreApplication::processEvents();
            if (sent.count() != 1)
                fault(QStringLiteral("a click with the input off sent the path"));
        }

        // The tiles of the offline folder are drawn.
        double dShare = 0.0;
        waitFor([&] { return (dShare = colourShare(tab.mapView(), tileColour)) > 0.9; }, bTileHost ? 3000 : 15000);
        std::fprintf(stderr, "tile colour covers %.1f %% of the map\n", 100.0 * dShare);
        if (!bTileHost && dShare <= 0.9)
            fault(QStringLiteral("the offline tiles are not drawn (%1 % of the map in their colour)").arg(100.0 * dShare));
        if (argv[2][0] != 0)
            tab.grab().save(QString::fromLocal8Bit(argv[2]));
        iResult = g_iFaults == 0 ? 0 : 1;
    }
    // The map plugin's tile replies go with deferred deletes: let them run
    // before the application ends.
    for (int i = 0; i < 3; ++i)
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TovixAlgCoreUwsigproCommonKalmanLin6DFree(gps.psKalman);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    return iResult;
}
