#ifndef TOVIX_GUI_UWSIGPRO_GPS_TAB_H
#define TOVIX_GUI_UWSIGPRO_GPS_TAB_H
// "GPS" sub-tab of the underwater top tab: the offline street map of
// gps.qml with the filtered position, its trail and the two marker layers,
// beside a compass for the course and a dial and LCD number for the speed.
// Its own 100 ms timer runs updatePlot() from construction on, whether
// processing runs or not; without the GPS module's position filter a tick
// changes nothing.
//
// The map is driven only through the QML view's functions on the object
// "mainMap" (positionChange, toggleMarkerVisibility, updatePath, recenter),
// each called with QVariant arguments; the only program objects bound into
// the view are the two marker models.  Tile sources: the offline folder and,
// only when the GPS settings name them, a tile server and a providers
// repository; the view never falls back to an outside provider.
// GUI thread; the module's fields are read without locks.

#include <QString>
#include <QUrl>

#include "app/widgets/tovix_widget.h"
#include "plotter/gps_gauges.h"
#include "plotter/gps_marker_models.h"

class QLCDNumber;
class QQuickWidget;
class QTimer;
class QwtCompass;
class QwtDial;
struct tTovixAlgCoreUwsigpro;
struct tTovixAlgCoreUwsigproGps;

class TabAlgStructTovixUwsigproGps : public TovixWidget
{
    Q_OBJECT
public:
    // The view of qSource is loaded (the program's map view by default).
    // psUwsigpro and its GPS module must outlive the tab.
    TabAlgStructTovixUwsigproGps(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                 QWidget* pParent, const QUrl& qSource = QUrl(QStringLiteral("qrc:///qmlres/gps.qml")));
    ~TabAlgStructTovixUwsigproGps() override;

    // The folder handed to the view as "mapDataPath" and "mapDataPathx".
    const QString& mapFolder() const { return qMapFolder; }
    QQuickWidget* mapView() const { return qMapQuickWidget; }
    // The object the map calls go to: "mainMap" of the view, or null.  A
    // test may give one of its own with the same invokable functions.
    QObject* mainMap() const { return qMainMap; }
    void setMainMap(QObject* pMainMap) { qMainMap = pMainMap; }
    QTimer* timer() const { return qTimer; }
    MarkerModelPri& markerModelPri() { return qMarkerModelPri; }
    MarkerModelPost& markerModelPost() { return qMarkerModelPost; }
    QwtCompass* compass() const { return qCompass; }
    QwtDial* speedDial() const { return qSpeedDial; }
    QLCDNumber* speedLcd() const { return qSpeedLcd; }
    // What the LCD was last told to show ("0", "12.50", "HIGH").
    const QString& speedText() const { return qSpeedText; }

public slots:
    void updatePlot();

private:
    tTovixAlgCoreUwsigproGps* psGps;  // not owned
    MarkerModelPri qMarkerModelPri;
    MarkerModelPost qMarkerModelPost;
    TovixGpsTrack sTrack;
    TovixTabWidget* qTabWidget = nullptr;
    QQuickWidget* qMapQuickWidget = nullptr;
    QObject* qMainMap = nullptr;
    QwtCompass* qCompass = nullptr;
    QwtDial* qSpeedDial = nullptr;
    QLCDNumber* qSpeedLcd = nullptr;
    QTimer* qTimer = nullptr;
    QString qMapFolder;
    QString qSpeedText;
};

#endif
