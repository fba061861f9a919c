/*
 * Builds the GPS page once, then refreshes it from a 100 ms timer. The constructor picks the tile
 * folder, fills the QML context, loads the view and then looks up "mainMap" in it, and sets the
 * view beside a column of gauges. Each tick hands the module struct, the map object and the gauges
 * to gpsViewTick; sTrack and qSpeedText carry state from one tick to the next.
 */
#include "gui/uwsigpro/gps_tab.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <qwt_compass.h>
#include <qwt_dial.h>

#include "core/runtime/message.h"
#include "core/uwsigpro/uwsigpro.h"
#include "plotter/gps_gauges.h"
#include "plotter/gps_map_calls.h"
#include "plotter/gps_map_folder.h"


// psUwsigpro is dereferenced in the initialiser list and must not be null; its psGps may be null,
// which the folder lookup below allows for.
TabAlgStructTovixUwsigproGps::TabAlgStructTovixUwsigproGps(tTovixAlgCoreUwsigpro* psUwsigpro,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent,
                                                           const QUrl& qSource)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_uwsigpro_overview.html")),
      psGps(psUwsigpro->psGps)
{
    qTabWidget = new TovixTabWidget(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    QWidget* pContent = new QWidget(pScroll);
    QHBoxLayout* pContentLayout = new QHBoxLayout(pContent);
    pContentLayout->setContentsMargins(0, 0, 0, 0);

    // Timeouts are delivered by the event loop, so updatePlot() does not meet half-built gauges as
    // long as the constructor does not run an event loop itself.
    qTimer = new QTimer(this);
    connect(qTimer, &QTimer::timeout, this, &TabAlgStructTovixUwsigproGps::updatePlot);
    qTimer->start(100);

    // Stands in for the folder field when there is no GPS module: a valid pointer with length 0
    // instead of null.
    static const char kNone[1] = {0};
    qMapFolder = gpsMapTileFolder(psGps != nullptr ? psGps->sMapDataDirectory : kNone,
                                  psGps != nullptr ? TOVIX_UWSIGPRO_GPS_PATH_SIZE : 0,
                                  QCoreApplication::applicationDirPath(), gpsMapFolderFallback());

    gpsMapInitResources();
    qMapQuickWidget = new QQuickWidget(pContent);
    QQmlContext* pContext = qMapQuickWidget->rootContext();
    // The context is filled before setSource(), because the bindings of the QML file look these
    // names up while it loads.
    for (const auto& property : gpsMapSceneProperties(psGps, qMapFolder))
        pContext->setContextProperty(property.first, property.second);
    pContext->setContextProperty(QStringLiteral("markerModelPri"), &qMarkerModelPri);
    pContext->setContextProperty(QStringLiteral("markerModelPost"), &qMarkerModelPost);
    qMapQuickWidget->setSource(qSource);
    qMapQuickWidget->setFocusPolicy(Qt::TabFocus);
    qMapQuickWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    qMapQuickWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    qMapQuickWidget->setMinimumSize(320, 240);
    // rootObject() is null when the view did not load; qMainMap then stays null.
    if (QQuickItem* pRoot = qMapQuickWidget->rootObject())
        qMainMap = pRoot->findChild<QObject*>(QStringLiteral("mainMap"));

    QGroupBox* pState = new QGroupBox(QStringLiteral("State"), pContent);
    pState->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QVBoxLayout* pStateLayout = new QVBoxLayout(pState);

    qCompass = new QwtCompass(pState);
    gpsStyleCompass(qCompass);
    qCompass->setMinimumSize(150, 150);
    pStateLayout->addWidget(qCompass);

    qSpeedDial = new QwtDial(pState);
    gpsStyleSpeedDial(qSpeedDial, QwtDialSimpleNeedle::Ray);
    qSpeedDial->setMinimumSize(150, 150);
    pStateLayout->addWidget(qSpeedDial);

    qSpeedLcd = new QLCDNumber(pState);
    // Room for "99.99" and "HIGH"; the compass and the dial take the height.
    qSpeedLcd->setDigitCount(6);
    qSpeedLcd->setMinimumHeight(40);
    qSpeedLcd->setMaximumHeight(70);
    qSpeedText = QStringLiteral("0");
    qSpeedLcd->display(qSpeedText);
    pStateLayout->addWidget(qSpeedLcd);

    QLabel* pNote = new QLabel(QStringLiteral("For further functionalities please\nrefer to the exo implementation."),
                               pState);
    pNote->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pStateLayout->addWidget(pNote);

    pContentLayout->addWidget(pState);
    pContentLayout->addWidget(qMapQuickWidget);
    // The content gets its layout before it is handed over; QScrollArea would not show a layout
    // added later.
    pScroll->setWidget(pContent);
    qTabWidget->insertTab(0, pScroll, QStringLiteral("Main"));
}

// Members are destroyed before the QWidget base deletes its children, so without the explicit
// delete the view would outlive both marker models.
TabAlgStructTovixUwsigproGps::~TabAlgStructTovixUwsigproGps()
{
    // The view's context names the models: the view goes first.
    delete qMapQuickWidget;
    qMapQuickWidget = nullptr;
    qMainMap = nullptr;
}

void TabAlgStructTovixUwsigproGps::updatePlot()
{
    if (!gpsViewTick(psGps, qMainMap, qSpeedLcd, qSpeedDial, qCompass, &sTrack, &qSpeedText))
        return;
    // Reached only after a tick that returned true; the position comes from sTrack, which that
    // tick was given by pointer.
    gpsMapRecenter(qMainMap, sTrack.fLatitude, sTrack.fLongitude);
}
