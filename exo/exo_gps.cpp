// The GPS map window and its preferences tab.

#include "exo/exo_gps.h"
#include "exo/exo_gps_values.h"

#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/gps.h"
#include "core/uwsigpro/uwsigpro.h"
#include "plotter/gps_gauges.h"
#include "plotter/gps_map_calls.h"
#include "plotter/gps_map_folder.h"
#include "plotter/gps_marker_models.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextEdit>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <qwt_compass.h>

// A plain function outside any namespace, because Q_INIT_RESOURCE declares an external function
// that a namespace would rename. buildMainPage() calls it before it sets the source of the
// orientation scene.
static void initOrientationResources()
{
    Q_INIT_RESOURCE(exo_gps);
}

QUrl TovixExoGps::orientationScene = QUrl(QStringLiteral("qrc:///qmlres/orientation.qml"));

// The route table's map: the custom path of "mainMap".
class TovixExoGps::SceneRouteMap : public TovixExoRouteMap
{
public:
    // The map object belongs to the QML scene and is only borrowed here. It is null in the adapter
    // the constructor makes first, which is all an empty window has.
    explicit SceneRouteMap(QObject* pMap) : m_pMap(pMap) {}
    void alterCoord(const QVariant& first, const QVariant& second, int iIndex) override
    {
        gpsMapCall(m_pMap, "alterCoord", first, second, QVariant(iIndex));
    }
    void resetCustomPath() override { gpsMapCall(m_pMap, "resetCustomPath"); }

private:
    QObject* m_pMap;
};

void customDial::paintEvent(QPaintEvent* pEvent)
{
    // The dial paints first; drawn the other way round, its face would cover the text.
    QwtDial::paintEvent(pEvent);
    QPainter painter(this);
    QFont font = painter.font();
    font.setPointSize(11);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString text = QStringLiteral("km/h");
    const QFontMetrics metrics(font);
    const QSize size = metrics.size(Qt::TextSingleLine, text);
    const QRectF inner = innerRect();
    // Four text heights below the centre, but never below the dial's edge
    // (a small dial would cut it off).
    const double dBaseline = qMin(inner.center().y() + 4.0 * size.height(), inner.bottom() - metrics.descent() - 1.0);
    // drawText() takes the left end of the baseline, hence the half width to the left and the room
    // kept for the descent. With centre 60, text height 18, bottom 115 and descent 4 the wish is
    // 60 + 72 = 132, the limit 115 - 4 - 1 = 110, so the text sits at 110.
    painter.drawText(QPointF(inner.center().x() - size.width() / 2.0, dBaseline), text);
}

// Builds either the whole window or nothing. After the early return m_pTabs, m_pRoute, the buttons
// and the timers stay null, and the public slots rely on those null pointers to do nothing. For
// the full window the order matters: folder, tabs, main page with its scenes, route table,
// connections, timers.
TovixExoGps::TovixExoGps(tTovixAlgCore* psCore, void* pvSettings, QWidget* pParent)
    : QWidget(pParent), m_pvSettings(pvSettings), m_psCore(psCore),
      m_pMarkerPri(new MarkerModelPri), m_pMarkerPost(new MarkerModelPost),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    if (psCore != nullptr)
    {
        // These pointers are set even when the family is switched off, so a non-null m_psGps does
        // not mean that there are widgets. That is why updatePlot() and logToCSV() also test
        // m_pTabs.
        m_psUwsigpro = psCore->psUwsigpro;
        m_psGps = m_psUwsigpro != nullptr ? m_psUwsigpro->psGps : nullptr;
    }
    m_pRouteMap.reset(new SceneRouteMap(nullptr));
    // Without the underwater family the window stays empty, without timers.
    if (psCore == nullptr || !psCore->sMainParams.bUwsigproEnabled)
        return;

    // Without the GPS module the folder search gets this one-byte array with length 0 instead of a
    // null pointer.
    static const char kNone[1] = {0};
    m_mapFolder = gpsMapTileFolder(m_psGps != nullptr ? m_psGps->sMapDataDirectory : kNone,
                                   m_psGps != nullptr ? TOVIX_UWSIGPRO_GPS_PATH_SIZE : 0,
                                   QCoreApplication::applicationDirPath(), gpsMapFolderFallback());

    QVBoxLayout* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);
    if (pParent != nullptr)
        pParent->setMinimumSize(1080, 720);

    // Has to come before the route table is wired: it loads the map scene and finds m_pMainMap and
    // m_pPathArea, which the next steps use.
    QWidget* pMain = buildMainPage();

    m_pRoute = new TovixExoRouteTable(m_pTabs);
    // Replaces the adapter that had no map. The table is given the raw pointer afterwards, and
    // only if the scene has its map object, so it never holds the adapter destroyed here.
    m_pRouteMap.reset(new SceneRouteMap(m_pMainMap));
    if (m_pMainMap != nullptr)
        m_pRoute->setMap(m_pRouteMap.get());
    // The signal is declared in the QML scene and known only at run time, so the connection has to
    // be made by text; the form with member pointers cannot name it.
    if (m_pPathArea != nullptr)
        connect(m_pPathArea, SIGNAL(qmlSignal(QString)), this, SLOT(updatePath(QString)));

    m_pTabs->insertTab(0, pMain, tr("Main"));
    m_pTabs->insertTab(1, m_pRoute, tr("Path"));
    m_pTabs->setCurrentIndex(0);

    // Kept for inspection, never shown.
    m_pStateText = new QTextEdit(this);
    m_pStateText->setReadOnly(true);
    m_pStateText->setLineWrapMode(QTextEdit::FixedColumnWidth);
    m_pStateText->setLineWrapColumnOrWidth(64);
    m_pStateText->hide();

    connect(m_pStart, &QPushButton::clicked, this, &TovixExoGps::startTovixProcessing);
    connect(m_pStop, &QPushButton::clicked, this, &TovixExoGps::stopTovixProcessing);
    connect(m_pPathInput, &QPushButton::clicked, this, &TovixExoGps::startCustomPathInput);
    connect(m_pStopPathInput, &QPushButton::clicked, this, &TovixExoGps::stopCustomPathInput);
    connect(m_pResetPath, &QPushButton::clicked, this, &TovixExoGps::resetCustomPath);
    // Connected after buildMainPage() has set both boxes, so their first states do not reach the
    // slots. The ticked centre box and the clear log box must therefore match the initial values
    // of m_bKeepCentred (true) and m_bLogging (false).
    connect(m_pCentreBox, &QCheckBox::stateChanged, this, &TovixExoGps::updateCenterPolicy);
    connect(m_pLogBox, &QCheckBox::stateChanged, this, &TovixExoGps::toggleLogger);

    m_pPlotTimer = new QTimer(this);
    connect(m_pPlotTimer, &QTimer::timeout, this, &TovixExoGps::updatePlot);
    // The first timeout comes through the event loop, thus after the constructor has finished.
    m_pPlotTimer->start(100);
    m_pLogTimer = new QTimer(this);
    connect(m_pLogTimer, &QTimer::timeout, this, &TovixExoGps::logToCSV);
    m_pLogTimer->start(500);

    // Processing may already run when the window opens, so the buttons start from the core's flag;
    // later changes come through onProcessingStarted() and onProcessingStopped(). A relaxed load
    // is enough, as nothing else is read on the strength of the flag.
    setRunButtons(psCore->bRun.load(std::memory_order_relaxed));
    m_pPathInput->setEnabled(true);
    m_pStopPathInput->setEnabled(false);
}

// The unique_ptr members are destroyed before the QWidget base deletes its children. Left to that
// order, the table and the QML contexts would for a while hold pointers to a dead adapter and dead
// marker models.
TovixExoGps::~TovixExoGps()
{
    // The table's map and the views' marker models go before the widgets
    // that name them.
    if (m_pRoute != nullptr)
        m_pRoute->setMap(nullptr);
    // Deleting the views here also ends their scenes while the marker models still exist. In an
    // empty window both pointers are null and delete does nothing.
    delete m_pMapView;
    delete m_pOrientationView;
    // These objects belonged to the scenes just deleted.
    m_pMainMap = m_pPathArea = m_pRootScene = nullptr;
}

// Creates the controls and both QML scenes and stores them in the members. It needs m_pTabs as
// parent and m_mapFolder for the map scene, so both must be set before. Qt's parent chain owns the
// widgets; the scene pointers stay null when a scene or its named object is not there.
QWidget* TovixExoGps::buildMainPage()
{
    QScrollArea* pScroll = new QScrollArea(m_pTabs);
    pScroll->setWidgetResizable(true);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QWidget* pContent = new QWidget(pScroll);
    QHBoxLayout* pContentLayout = new QHBoxLayout(pContent);

    QGroupBox* pInfos = new QGroupBox(tr("Infos"), pContent);
    pInfos->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QGridLayout* pGrid = new QGridLayout(pInfos);

    QGroupBox* pLogoBox = new QGroupBox(tr("Zel"), pInfos);
    QVBoxLayout* pLogoLayout = new QVBoxLayout(pLogoBox);
    QLabel* pLogo = new QLabel(pLogoBox);
    pLogo->setPixmap(QPixmap(QStringLiteral(":/res/zel_logo_only_blue.png")).scaledToWidth(120));
    pLogo->setAlignment(Qt::AlignCenter);
    pLogoLayout->addWidget(pLogo);
    pGrid->addWidget(pLogoBox, 0, 0);

    QGroupBox* pState = new QGroupBox(tr("State"), pInfos);
    QVBoxLayout* pStateLayout = new QVBoxLayout(pState);
    m_pCompass = new QwtCompass(pState);
    gpsStyleCompass(m_pCompass);
    // Big enough to read the rose and the scale.
    m_pCompass->setMinimumSize(120, 120);
    m_pDial = new customDial(pState);
    gpsStyleSpeedDial(m_pDial, QwtDialSimpleNeedle::Arrow);
    m_pDial->setMinimumSize(120, 120);
    QHBoxLayout* pSpeedRow = new QHBoxLayout;
    m_pLcd = new QLCDNumber(pState);
    m_pLcd->setStyleSheet(QStringLiteral("color:rgb(43, 49, 129);background-color:transparent;"));
    // Room for "99.99" and "HIGH".
    m_pLcd->setDigitCount(5);
    m_pLcd->setMinimumHeight(30);
    // Keeps the text on the display; updatePlot() passes it to gpsViewTick() together with the
    // display itself.
    m_speedText = QStringLiteral("0");
    m_pLcd->display(m_speedText);
    pSpeedRow->addWidget(m_pLcd);
    pSpeedRow->addWidget(new QLabel(tr("km/h"), pState));
    pStateLayout->addWidget(m_pCompass, 1);
    pStateLayout->addWidget(m_pDial, 1);
    pStateLayout->addLayout(pSpeedRow);
    pGrid->addWidget(pState, 1, 0);

    QGroupBox* pControl = new QGroupBox(tr("Control"), pInfos);
    QVBoxLayout* pControlLayout = new QVBoxLayout(pControl);
    m_pLogBox = new QCheckBox(tr("Log Position"), pControl);
    m_pLogBox->setChecked(false);
    m_pCentreBox = new QCheckBox(tr("Keep map centered to position"), pControl);
    m_pCentreBox->setChecked(true);
    m_pStart = new QPushButton(tr("Start"), pControl);
    m_pStop = new QPushButton(tr("Stop"), pControl);
    QFrame* pLine = new QFrame(pControl);
    pLine->setFixedHeight(2);
    pLine->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
    m_pPathInput = new QPushButton(tr("Custom path input"), pControl);
    m_pStopPathInput = new QPushButton(tr("Stop path input"), pControl);
    m_pResetPath = new QPushButton(tr("Reset path"), pControl);
    for (QWidget* p : {static_cast<QWidget*>(m_pLogBox), static_cast<QWidget*>(m_pCentreBox),
                       static_cast<QWidget*>(m_pStart), static_cast<QWidget*>(m_pStop), static_cast<QWidget*>(pLine),
                       static_cast<QWidget*>(m_pPathInput), static_cast<QWidget*>(m_pStopPathInput),
                       static_cast<QWidget*>(m_pResetPath)})
        pControlLayout->addWidget(p);
    pGrid->addWidget(pControl, 2, 0);

    QGroupBox* pOrientation = new QGroupBox(tr("Orientation"), pInfos);
    QVBoxLayout* pOrientationLayout = new QVBoxLayout(pOrientation);
    initOrientationResources();
    m_pOrientationView = new QQuickWidget(pOrientation);
    m_pOrientationView->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_pOrientationView->setSource(orientationScene);
    m_pOrientationView->resize(200, 200);
    m_pOrientationView->setMinimumSize(200, 200);
    // rootObject() is null when the scene did not load. findChild() looks only at descendants, so
    // the root's own name has to be tested first.
    if (QQuickItem* pRoot = m_pOrientationView->rootObject())
        m_pRootScene = pRoot->objectName() == QLatin1String("rootscene")
                           ? pRoot
                           : pRoot->findChild<QObject*>(QStringLiteral("rootscene"));
    pOrientationLayout->addWidget(m_pOrientationView);
    pGrid->addWidget(pOrientation, 3, 0);

    QGroupBox* pMapBox = new QGroupBox(tr("Map"), pContent);
    pMapBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QVBoxLayout* pMapLayout = new QVBoxLayout(pMapBox);
    gpsMapInitResources();
    m_pMapView = new QQuickWidget(pMapBox);
    m_pMapView->setFocusPolicy(Qt::TabFocus);
    m_pMapView->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_pMapView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pMapView->setMinimumSize(320, 240);
    QQmlContext* pContext = m_pMapView->rootContext();
    // The context properties go in before setSource(), because the scene's bindings are evaluated
    // while it loads and would find the names undefined.
    for (const auto& property : gpsMapSceneProperties(m_psGps, m_mapFolder))
        pContext->setContextProperty(property.first, property.second);
    // A context property does not take ownership: the models stay with their unique_ptr members
    // and must outlive the view, which the destructor sees to.
    pContext->setContextProperty(QStringLiteral("markerModelPri"), m_pMarkerPri.get());
    pContext->setContextProperty(QStringLiteral("markerModelPost"), m_pMarkerPost.get());
    m_pMapView->setSource(QUrl(QStringLiteral("qrc:///qmlres/gps.qml")));
    // A scene from the resources is loaded by the time setSource() returns, so its objects can be
    // looked up at once. If loading failed, both pointers stay null.
    if (QQuickItem* pRoot = m_pMapView->rootObject())
    {
        m_pMainMap = pRoot->findChild<QObject*>(QStringLiteral("mainMap"));
        m_pPathArea = pRoot->findChild<QObject*>(QStringLiteral("pathArea"));
    }
    pMapLayout->addWidget(m_pMapView);

    pContentLayout->addWidget(pInfos);
    pContentLayout->addWidget(pMapBox, 1);
    pScroll->setWidget(pContent);
    return pScroll;
}

QTabWidget* TovixExoGps::tabs() const
{
    return m_pTabs;
}

// Testing m_pStart covers both buttons, since buildMainPage() creates them together. Start and
// Stop are never enabled at the same time.
void TovixExoGps::setRunButtons(bool bRunning)
{
    if (m_pStart == nullptr)
        return;
    m_pStart->setEnabled(!bRunning);
    m_pStop->setEnabled(bRunning);
}

void TovixExoGps::onProcessingStarted()
{
    setRunButtons(true);
}

void TovixExoGps::onProcessingStopped()
{
    setRunButtons(false);
}

// Nothing to do: this window has no settings to take over.
void TovixExoGps::applySettings()
{
}

void TovixExoGps::shutdownTovix()
{
    TovixAlgCoreNotifyGui("Tovix.System.Exit");
}

// The buttons change at once, without waiting for the core. When onProcessingStarted() is called
// later it sets the same state again, which does no harm.
void TovixExoGps::startTovixProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Start");
    setRunButtons(true);
}

void TovixExoGps::stopTovixProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
    setRunButtons(false);
}

// The map is told to take input and the two path buttons swap, so that just the one that makes
// sense next is enabled. The swap does not depend on the map scene having loaded.
void TovixExoGps::startCustomPathInput()
{
    gpsMapCall(m_pMainMap, "setCustomInput", QVariant(true));
    if (m_pPathInput != nullptr)
    {
        m_pPathInput->setEnabled(false);
        m_pStopPathInput->setEnabled(true);
    }
}

void TovixExoGps::stopCustomPathInput()
{
    gpsMapCall(m_pMainMap, "setCustomInput", QVariant(false));
    if (m_pPathInput != nullptr)
    {
        m_pStopPathInput->setEnabled(false);
        m_pPathInput->setEnabled(true);
    }
}

// This slot and the following ones down to importTableFromCsv() pass the call on to the route
// table. They are public and can be called on an empty window too, where m_pRoute is null.
void TovixExoGps::resetCustomPath()
{
    if (m_pRoute != nullptr)
        m_pRoute->resetCustomPath();
}

void TovixExoGps::clearTable()
{
    if (m_pRoute != nullptr)
        m_pRoute->clearTable();
}

void TovixExoGps::alterCoord(int iRow, int iColumn)
{
    if (m_pRoute != nullptr)
        m_pRoute->alterCoord(iRow, iColumn);
}

void TovixExoGps::editRow(int iRow, int iColumn)
{
    if (m_pRoute != nullptr)
        m_pRoute->editRow(iRow, iColumn);
}

// Reached from the scene: the "pathArea" object sends its path as text, and the route table makes
// the rows of it.
void TovixExoGps::updatePath(QString path)
{
    if (m_pRoute != nullptr)
        m_pRoute->updatePath(path);
}

void TovixExoGps::exportTableToCsv()
{
    if (m_pRoute != nullptr)
        m_pRoute->exportTableToCsv();
}

void TovixExoGps::importTableFromCsv()
{
    if (m_pRoute != nullptr)
        m_pRoute->importTableFromCsv();
}

// One step of the display: gpsViewTick() brings the map, gauges and m_track up to date, then the
// model is turned and the map recentred. If the tick reports false, the later steps are skipped,
// so the model and the view stay as they were.
void TovixExoGps::updatePlot()
{
    // Without the module or its filter nothing moves: the map keeps its
    // default centre.
    if (m_pTabs == nullptr ||
        !gpsViewTick(m_psGps, m_pMainMap, m_pLcd, m_pDial, m_pCompass, &m_track, &m_speedText))
        return;
    // m_psGps is used without a test of its own; the successful tick above vouches for it.
    const TovixExoGpsRotation r = exoGpsRotation(m_psGps->fRoll, m_psGps->fPitch, m_psGps->fHeading);
    gpsMapCall(m_pRootScene, "rotate", QVariant(float(r.x)), QVariant(float(r.y)), QVariant(float(r.z)),
               QVariant(float(r.dAngle)));
    // Comes after the tick, so the centre is the position just put into m_track.
    if (m_bKeepCentred)
        gpsMapRecenter(m_pMainMap, m_track.fLatitude, m_track.fLongitude);
}

// Reads the box instead of the signal's argument, so the slot also works when called directly.
void TovixExoGps::updateCenterPolicy()
{
    m_bKeepCentred = m_pCentreBox->isChecked();
}

void TovixExoGps::toggleLogger()
{
    m_bLogging = m_pLogBox->isChecked();
}

// The name is worked out anew for each line, so the log moves on to a new file after midnight. The
// date is in Qt's text form, spaces included, as in "Sat May 20 1995_log.csv".
QString TovixExoGps::logFileName() const
{
    static const char kNone[1] = {0};
    const char* pcFolder = m_psGps != nullptr ? m_psGps->sLogDataDirectory : kNone;
    const QString appDir = QCoreApplication::applicationDirPath();
    // The module's folder is a fixed-size array, so the length is bounded by that size in case
    // there is no terminating zero.
    const QString folder = gpsMapFolderText(pcFolder, int(qstrnlen(pcFolder, TOVIX_UWSIGPRO_GPS_PATH_SIZE)), appDir,
                                            appDir + QStringLiteral("/ressources/"));
    return folder + m_clock().date().toString(Qt::TextDate) + QStringLiteral("_log.csv");
}

// The position comes from the filter, speed and course straight from the module.
// gpsFilteredPosition() has to succeed before m_psGps is read below; while it fails no line is
// written, so gaps in the log mean that there was no position.
void TovixExoGps::logToCSV()
{
    float fLat = 0.0f, fLon = 0.0f;
    if (!m_bLogging || m_pTabs == nullptr || !gpsFilteredPosition(m_psGps, &fLat, &fLon))
        return;
    const QString line = exoGpsLogLine(fLat, fLon, m_psGps->fSpeed, m_psGps->fCourse, m_clock().toSecsSinceEpoch());
    QString error;
    // The timer comes back twice a second, and a folder that cannot be written would give a
    // warning each time; the limiter holds them back. Logging stays on, so it resumes once writing
    // works again.
    if (exoGpsLogAppend(logFileName(), line, &error) != 0)
        TovixAlgCoreMessageLimited(&m_logLimiter, error.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
}

void TovixExoGps::plotState()
{
    if (m_pStateText != nullptr)
        m_pStateText->append(QStringLiteral("fired"));
}

// Only announces the wish; the window state is left to whoever is connected to the signal.
void TovixExoGps::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    Q_UNUSED(pEvent);
    emit toggleFullscreen();
}

void TovixExoGps::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
}

TabTovixExoGps::TabTovixExoGps(float* pfGpsValue, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_gps_overview.html")),
      m_pfGpsValue(pfGpsValue)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QGroupBox* pTracker = new QGroupBox(tr("GPS tracker"), this);
    pTracker->setMinimumHeight(200);
    pTracker->setFixedWidth(300);
    QVBoxLayout* pTrackerLayout = new QVBoxLayout(pTracker);
    QLabel* pNote =
        new QLabel(tr("Currently the GPS module has no parameters that can be adjusted during run time."), pTracker);
    pNote->setWordWrap(true);
    pTrackerLayout->addWidget(pNote);
    // The stretching spacer takes up the spare height and keeps the note at the top.
    pTrackerLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The information page is compiled in and shown as rich text: no web
    // engine, no plug-ins, nothing fetched.
    QGroupBox* pInformation = new QGroupBox(tr("Information"), this);
    QVBoxLayout* pInformationLayout = new QVBoxLayout(pInformation);
    QTextBrowser* pBrowser = new QTextBrowser(pInformation);
    // A click on a link then neither changes the page nor opens another program.
    pBrowser->setOpenLinks(false);
    pBrowser->setSource(QUrl(QStringLiteral("qrc:/res/gui_pc_exo_gps_info.html")));
    pInformationLayout->addWidget(pBrowser);

    pLayout->addWidget(pTracker);
    pLayout->addWidget(pInformation, 1);
}

// Passes a change on as paramsChanged(), the signal TovixExoGui connects by name for each
// preferences tab it adds.
void TabTovixExoGps::slotParamsChanged()
{
    emit paramsChanged();
}
