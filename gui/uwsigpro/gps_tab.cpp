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
#include <qwt_compass_rose.h>
#include <qwt_dial.h>
#include <qwt_dial_needle.h>

#include "core/runtime/message.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/gps_map_folder.h"

// The view and its pictures live in this library's resources: a static
// library's resources are registered by hand.
static void initMapResources()
{
    Q_INIT_RESOURCE(gps_map);
}

namespace
{

// A configured tile source as the view's plugin takes it: an http(s) or
// file URL, or "" (none).  Anything else is left out with a message.
QString tileSource(const char* pcConfigured, const char* pcWhat)
{
    const QString text = QString::fromUtf8(pcConfigured, int(qstrnlen(pcConfigured, TOVIX_UWSIGPRO_GPS_PATH_SIZE)))
                             .trimmed();
    if (text.isEmpty())
        return QString();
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

void callMap(QObject* pMap, const char* pcFunction, const QVariant& a)
{
    QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a));
}

void callMap(QObject* pMap, const char* pcFunction, const QVariant& a, const QVariant& b)
{
    QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a), Q_ARG(QVariant, b));
}

void callMap(QObject* pMap, const char* pcFunction, const QVariant& a, const QVariant& b, const QVariant& c)
{
    QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
}

}  // namespace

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

    qTimer = new QTimer(this);
    connect(qTimer, &QTimer::timeout, this, &TabAlgStructTovixUwsigproGps::updatePlot);
    qTimer->start(100);

    static const char kNone[1] = {0};
    qMapFolder = gpsMapFolderText(psGps != nullptr ? psGps->sMapDataDirectory : kNone,
                                  psGps != nullptr ? TOVIX_UWSIGPRO_GPS_PATH_SIZE : 0,
                                  QCoreApplication::applicationDirPath(), gpsMapFolderFallback());

    initMapResources();
    qMapQuickWidget = new QQuickWidget(pContent);
    QQmlContext* pContext = qMapQuickWidget->rootContext();
    pContext->setContextProperty(QStringLiteral("mapDataPath"), qMapFolder);
    pContext->setContextProperty(QStringLiteral("mapDataPathx"), qMapFolder);
    pContext->setContextProperty(QStringLiteral("mapTileHost"),
                                 psGps != nullptr ? tileSource(psGps->sMapTileHost, "tile server") : QString());
    pContext->setContextProperty(
        QStringLiteral("mapProvidersRepository"),
        psGps != nullptr ? tileSource(psGps->sMapProvidersRepository, "providers repository") : QString());
    pContext->setContextProperty(QStringLiteral("markerModelPri"), &qMarkerModelPri);
    pContext->setContextProperty(QStringLiteral("markerModelPost"), &qMarkerModelPost);
    qMapQuickWidget->setSource(qSource);
    qMapQuickWidget->setFocusPolicy(Qt::TabFocus);
    qMapQuickWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    qMapQuickWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    qMapQuickWidget->setMinimumSize(320, 240);
    if (QQuickItem* pRoot = qMapQuickWidget->rootObject())
        qMainMap = pRoot->findChild<QObject*>(QStringLiteral("mainMap"));

    QGroupBox* pState = new QGroupBox(QStringLiteral("State"), pContent);
    pState->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QVBoxLayout* pStateLayout = new QVBoxLayout(pState);

    qCompass = new QwtCompass(pState);
    qCompass->setReadOnly(true);
    qCompassRose = new QwtSimpleCompassRose(16, 2);
    qCompass->setRose(qCompassRose);
    qCompassNeedle = new QwtCompassMagnetNeedle(QwtCompassMagnetNeedle::TriangleStyle, Qt::white, Qt::red);
    qCompass->setNeedle(qCompassNeedle);
    qCompass->setValue(0.0);
    qCompass->setMinimumSize(150, 150);
    pStateLayout->addWidget(qCompass);

    qSpeedDial = new QwtDial(pState);
    qSpeedDial->setReadOnly(true);
    qSpeedDial->setOrigin(90.0);
    qSpeedDial->setScaleArc(30.0, 330.0);
    qSpeedDial->setScale(0.0, 40.0);
    qSpeedDialNeedle = new QwtDialSimpleNeedle(QwtDialSimpleNeedle::Ray, true, Qt::red, Qt::black);
    qSpeedDial->setNeedle(qSpeedDialNeedle);
    qSpeedDial->setValue(0.0);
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
    pScroll->setWidget(pContent);
    qTabWidget->insertTab(0, pScroll, QStringLiteral("Main"));
}

TabAlgStructTovixUwsigproGps::~TabAlgStructTovixUwsigproGps()
{
    // The view's context names the models: the view goes first.
    delete qMapQuickWidget;
    qMapQuickWidget = nullptr;
    qMainMap = nullptr;
}

void TabAlgStructTovixUwsigproGps::updatePlot()
{
    if (psGps == nullptr || psGps->psKalman == nullptr)
        return;
    const tTovixAlgCoreUwsigproCommonKalmanLin6D* psFilter = psGps->psKalman;
    // The filter keeps its positions as offsets from an origin; the map
    // takes the absolute position.
    const float fLon = float(TovixAlgCoreUwsigproCommonKalmanLin6DLongitude(psFilter));
    const float fLat = float(TovixAlgCoreUwsigproCommonKalmanLin6DLatitude(psFilter));
    fLatitudePrev = fLatitude;
    fLongitudePrev = fLongitude;
    fLongitude = fLon;
    fLatitude = fLat;

    if (qMainMap != nullptr)
    {
        callMap(qMainMap, "positionChange", QVariant(fLatitude), QVariant(fLongitude));
        callMap(qMainMap, "toggleMarkerVisibility",
                QVariant(psGps->bFixValid ? QStringLiteral("modelCur") : QStringLiteral("modelCurInactive")));
        callMap(qMainMap, "updatePath", QVariant(fLon), QVariant(fLat), QVariant(int(psGps->iPlotPathLength)));
    }

    const float fSpeed = psGps->fSpeed;
    qSpeedText = fSpeed <= 99.99f ? QString::number(fSpeed, 'f', 2) : QStringLiteral("HIGH");
    qSpeedLcd->display(qSpeedText);
    qSpeedDial->setValue(fSpeed);

    // A NaN compares unequal, so it counts as a move.
    if (fLatitude != fLatitudePrev || fLongitude != fLongitudePrev)
        qCompass->setValue(psGps->fCourse);

    if (qMainMap != nullptr)
        callMap(qMainMap, "recenter", QVariant(fLon), QVariant(fLat));
}
