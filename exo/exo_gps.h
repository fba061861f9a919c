#ifndef TOVIX_EXO_EXO_GPS_H
#define TOVIX_EXO_EXO_GPS_H
// The GPS map window of the extra window: the tracked vehicle on the offline
// street map (current-position marker and trail), a compass for its course,
// a speed dial with a read-out, a 3-D model turned with its attitude, the
// position log, and the page "Path" with the route table.
//
// Values come from the underwater family's GPS module and its position
// filter, read without locks every 100 ms; the log is written every 500 ms
// while "Log Position" is ticked.  Without the module or its filter the
// window skips both and the map keeps its default centre.  The scenes are
// driven only through object names and invoked methods ("mainMap" and
// "pathArea" of "qrc:///qmlres/gps.qml", "rootscene" of
// "qrc:///qmlres/orientation.qml"); a scene that did not load is skipped.
// GUI thread only.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/message.h"
#include "exo/exo_route_table.h"
#include "plotter/gps_gauges.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

#include <qwt_dial.h>

class QCheckBox;
class QLCDNumber;
class QTextEdit;
class QPushButton;
class QQuickWidget;
class QTimer;
class QwtCompass;
class MarkerModelPri;
class MarkerModelPost;
struct tTovixAlgCore;
struct tTovixAlgCoreUwsigpro;
struct tTovixAlgCoreUwsigproGps;

// The speed dial: the standard dial with "km/h" below its centre.
class customDial : public QwtDial
{
public:
    using QwtDial::QwtDial;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};

class TovixExoGps : public QWidget
{
    Q_OBJECT
public:
    // pvSettings: none for this kind (kept, never used).
    TovixExoGps(tTovixAlgCore* psCore, void* pvSettings, QWidget* pParent);
    ~TovixExoGps() override;

    void onProcessingStarted();
    void onProcessingStopped();
    void applySettings();

    // The 3-D scene the window loads (tests may load another with the same
    // object names).
    static QUrl orientationScene;
    // Clock of the position log (local date of the file name, seconds of
    // the line); the wall clock by default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // For inspection.
    bool isEmptyWindow() const { return m_pTabs == nullptr; }
    QTabWidget* tabs() const;
    QObject* mainMap() const { return m_pMainMap; }
    QObject* pathArea() const { return m_pPathArea; }
    QObject* rootScene() const { return m_pRootScene; }
    QQuickWidget* mapView() const { return m_pMapView; }
    QQuickWidget* orientationView() const { return m_pOrientationView; }
    QString mapFolder() const { return m_mapFolder; }
    QString logFileName() const;
    QwtCompass* compass() const { return m_pCompass; }
    customDial* speedDial() const { return m_pDial; }
    QLCDNumber* speedLcd() const { return m_pLcd; }
    const QString& speedText() const { return m_speedText; }
    QCheckBox* logBox() const { return m_pLogBox; }
    QCheckBox* centreBox() const { return m_pCentreBox; }
    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QPushButton* pathInputButton() const { return m_pPathInput; }
    QPushButton* stopPathInputButton() const { return m_pStopPathInput; }
    QPushButton* resetPathButton() const { return m_pResetPath; }
    TovixExoRouteTable* routeTable() const { return m_pRoute; }
    QTimer* plotTimer() const { return m_pPlotTimer; }
    QTimer* logTimer() const { return m_pLogTimer; }
    bool keepCentred() const { return m_bKeepCentred; }
    bool logging() const { return m_bLogging; }

signals:
    void toggleFullscreen();
    void qmlSignal();

public slots:
    void shutdownTovix();
    void startTovixProcessing();
    void stopTovixProcessing();
    void startCustomPathInput();
    void stopCustomPathInput();
    void resetCustomPath();
    void alterCoord(int iRow, int iColumn);
    void editRow(int iRow, int iColumn);
    void updatePath(QString path);
    void exportTableToCsv();
    void importTableFromCsv();
    void clearTable();
    void updatePlot();
    void updateCenterPolicy();
    void toggleLogger();
    void logToCSV();
    void plotState();

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    class SceneRouteMap;

    QWidget* buildMainPage();
    void setRunButtons(bool bRunning);

    void* m_pvSettings;
    tTovixAlgCore* m_psCore;
    tTovixAlgCoreUwsigpro* m_psUwsigpro = nullptr;
    tTovixAlgCoreUwsigproGps* m_psGps = nullptr;
    bool m_bKeepCentred = true;
    bool m_bLogging = false;
    std::unique_ptr<MarkerModelPri> m_pMarkerPri;
    std::unique_ptr<MarkerModelPost> m_pMarkerPost;
    std::unique_ptr<SceneRouteMap> m_pRouteMap;
    TovixGpsTrack m_track;
    std::function<QDateTime()> m_clock;
    tTovixAlgCoreMessageLimiter m_logLimiter{0, 0, 10000};
    QString m_mapFolder;
    QString m_speedText;

    TovixTabWidget* m_pTabs = nullptr;
    QQuickWidget* m_pMapView = nullptr;
    QQuickWidget* m_pOrientationView = nullptr;
    QObject* m_pMainMap = nullptr;
    QObject* m_pPathArea = nullptr;
    QObject* m_pRootScene = nullptr;
    QwtCompass* m_pCompass = nullptr;
    customDial* m_pDial = nullptr;
    QLCDNumber* m_pLcd = nullptr;
    QCheckBox* m_pLogBox = nullptr;
    QCheckBox* m_pCentreBox = nullptr;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pPathInput = nullptr;
    QPushButton* m_pStopPathInput = nullptr;
    QPushButton* m_pResetPath = nullptr;
    QTextEdit* m_pStateText = nullptr;
    TovixExoRouteTable* m_pRoute = nullptr;
    QTimer* m_pPlotTimer = nullptr;
    QTimer* m_pLogTimer = nullptr;
};

// Preferences of the GPS map window: information only.
class TabTovixExoGps : public TovixWidget
{
    Q_OBJECT
public:
    TabTovixExoGps(float* pfGpsValue, TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged();

private:
    float* m_pfGpsValue;  // kept, not used
};

#endif
