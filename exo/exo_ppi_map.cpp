#include "exo/exo_ppi_map.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QQuickWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/uwsigpro.h"
#include "exo/exo_map_align.h"
#include "exo/exo_sonar_settings.h"
#include "plotter/plot_polar_spectrogram.h"

namespace
{
void ppiMapCall(QObject* pMap, const char* pcFunction, const QVariant& a)
{
    if (pMap != nullptr)
        QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a));
}

void ppiMapCall(QObject* pMap, const char* pcFunction, const QVariant& a, const QVariant& b, const QVariant& c)
{
    if (pMap != nullptr)
        QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
}
}  // namespace

tTovixAlgCoreUwsigproPelmaron* exoSonarPingReader(tTovixAlgCore* psCore)
{
    tTovixAlgCoreUwsigpro* psUw = psCore != nullptr ? psCore->psUwsigpro : nullptr;
    if (psCore == nullptr || !psCore->sMainParams.bUwsigproEnabled || psUw == nullptr || !psUw->bPelmaronEnabled ||
        psUw->psPelmaron == nullptr || !TovixAlgCoreFieldLoad(&psUw->psPelmaron->bActive))
        return nullptr;
    return psUw->psPelmaron;
}

TovixExoPpiMap::TovixExoPpiMap(tTovixAlgCore* psCoreIn, TovixExoSonarCommonSettings* psSettingsIn,
                               const char* pcWindowIn)
    : psCore(psCoreIn), psSettings(psSettingsIn), pcWindow(pcWindowIn)
{
}

void TovixExoPpiMap::attach(TovixPlotPolarSpectrogram* pPlotIn, QGridLayout* pGridIn, QAbstractItemModel* pMarkersIn)
{
    pPlot = pPlotIn;
    pGrid = pGridIn;
    pMarkers = pMarkersIn;
}

void TovixExoPpiMap::useView(const TovixExoSonarMapView& s)
{
    sView = s;
    bTried = true;
}

void TovixExoPpiMap::position(double* pdLat, double* pdLon) const
{
    // The reader's file and position as one set it published: never the
    // position of one file with another file open.
    tTovixUwsigproPelmaronPosition sReader;
    tTovixAlgCoreUwsigproPelmaron* psReader = exoSonarPingReader(psCore);
    if (psReader != nullptr && TovixAlgCoreUwsigproPelmaronPosition(psReader, &sReader) && sReader.bFileOpen)
    {
        *pdLat = sReader.dReferenceLat;
        *pdLon = sReader.dReferenceLong;
        return;
    }
    *pdLat = psSettings->PPIGeneralLatitude;
    *pdLon = psSettings->PPIGeneralLongitude;
}

void TovixExoPpiMap::show(int iValue, TovixPlotPolarSpectrogram* qPlot, QWidget* qMapWidget)
{
    if (qPlot == nullptr)
        return;
    const bool bOn = iValue != 0;
    qPlot->showMap(bOn);
    // Under the plot in its cell; made when the map is first shown (a
    // window whose map stays off loads no map view).
    if (bOn && qMapWidget == nullptr && !bTried && pGrid != nullptr && pPlot != nullptr)
    {
        bTried = true;
        exoSonarMapViewBuildUnder(&sView, pMarkers, *psSettings, pGrid, pPlot);
        qMapWidget = sView.pWidget;
    }
    if (qMapWidget != nullptr)
        qMapWidget->setVisible(bOn);
    if (sView.pMainMap == nullptr)
        return;
    if (!bInitialised)
    {
        // The cache holds at least every start tile, or the plugin would
        // evict some before they are shown.
        if (psSettings->UseOfflineMaps && psSettings->CopyTilesForStart)
        {
            setStartTiles(pPlot);
            psSettings->MapCacheSize = std::max(psSettings->MapCacheSize, double(psSettings->startTilesCopied.size()));
        }
        exoSonarMapViewSetCache(&sView, *psSettings, psSettings->MapCacheSize);
        bInitialised = true;
    }
    ppiMapCall(sView.pMainMap, "showMap", QVariant(bOn));
    if (bOn)
        updateCenter(qPlot, qMapWidget, 0, 0);
}

void TovixExoPpiMap::updateCenter(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapWidget, int h, int v)
{
    if (qPlot == nullptr)
        return;
    const int W = qMapWidget != nullptr ? qMapWidget->width() : 0;
    const int H = qMapWidget != nullptr ? qMapWidget->height() : 0;
    // A pan larger than half the map goes in two steps: the map only pans
    // by what it shows.
    if (W > 0 && std::abs(h) > W / 2)
    {
        const int iStep = h > 0 ? W / 2 : -(W / 2);
        updateCenter(qPlot, qMapWidget, iStep, 0);
        h -= iStep;
    }
    if (H > 0 && std::abs(v) > H / 2)
    {
        const int iStep = v > 0 ? H / 2 : -(H / 2);
        updateCenter(qPlot, qMapWidget, 0, iStep);
        v -= iStep;
    }
    if (qMapWidget != sView.pWidget)
        return;
    double dLat = 0.0, dLon = 0.0;
    position(&dLat, &dLon);
    const double dZoom = TovixPlotPolarSpectrogram::computeMapZoomLevel(qPlot, dLat);
    // A plot without a scale yet, or a latitude at a pole, gives no zoom:
    // nothing reaches the map then.
    if (!std::isfinite(dZoom))
        return;
    psSettings->PPIGeneralMapZoomLevel = dZoom;
    QObject* pMap = sView.pMainMap;
    if (pMap == nullptr || qMapWidget == nullptr)
        return;
    if (qPlot->zoomFactor() == 1.0)
    {
        ppiMapCall(pMap, "recenter", dLat, dLon, dZoom);
        ppiMapCall(pMap, "bearingOfMap", psSettings->dMapRotation);
    }
    else if (float((psSettings->dMapRotation - psSettings->dMapRotationApplied) * M_PI / 180.0) != 0.0f && h == 0 &&
             v == 0)
    {
        // The map turned about the sonar: its centre goes where the sonar
        // lies at the pole's pixel K.  Placed by coordinate, not by a pan of
        // whole pixels, so no fraction of a pixel is lost (it would grow with
        // every later zoom).
        QWidget* pTop = qMapWidget->window();
        const QPoint qOffset = qMapWidget->mapFrom(pTop, qPlot->canvas()->mapTo(pTop, QPoint(0, 0)));
        const QPointF qK = qPlot->transform(QwtPointPolar(0.0, 0.0)) + QPointF(qOffset);
        double dCentreLat = dLat, dCentreLon = dLon;
        if (!exoMapCentreForOffset(dLat, dLon, W / 2.0 - qK.x(), H / 2.0 - qK.y(), psSettings->dMapRotation, dZoom,
                                   &dCentreLat, &dCentreLon))
        {
            dCentreLat = dLat;
            dCentreLon = dLon;
        }
        ppiMapCall(pMap, "recenter", dCentreLat, dCentreLon, dZoom);
        ppiMapCall(pMap, "bearingOfMap", psSettings->dMapRotation);
        psSettings->dMapRotationApplied = psSettings->dMapRotation;
    }
    ppiMapCall(pMap, "panMap", -h, -v, dZoom);
}

void TovixExoPpiMap::limitZoom(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapWidget)
{
    if (qPlot == nullptr)
        return;
    // Strictly below: zooming to the factor a plot has already would only
    // announce the same layout again, without end.
    if (qPlot->zoomFactor() < psSettings->dSmallestZoomFactor)
        qPlot->zoom(qPlot->zoomPos(), psSettings->dSmallestZoomFactor);
    else
        updateCenter(qPlot, qMapWidget, 0, 0);
}

void TovixExoPpiMap::applyRotation(const QDoubleSpinBox* pRotation, const QDoubleSpinBox* pCompass)
{
    psSettings->dMapRotation = pRotation->value();
    // The reader takes the rotation with its next ping: it reads the
    // compass once when a ping starts, so a ping is never read half with
    // the old rotation.
    if (pCompass != nullptr)
        if (tTovixAlgCoreUwsigproPelmaron* psReader = exoSonarPingReader(psCore))
            TovixAlgCoreFieldStore(&psReader->dCompass, pCompass->value());
    updateCenter(pPlot, sView.pWidget, 0, 0);
}

void TovixExoPpiMap::connectControls(QObject* pContext, QCheckBox* pShowMap, QDoubleSpinBox* pRotation,
                                     QDoubleSpinBox* pCompass, const std::function<void()>& applyRotations)
{
    QObject::connect(pPlot->qPanner, &TovixPolarPanner::panned, pContext,
                     [this](int dx, int dy) { updateCenter(pPlot, sView.pWidget, dx, dy); });
    QObject::connect(pPlot, &TovixPolarPlot::layoutChanged, pContext, [this]() { limitZoom(pPlot, sView.pWidget); });
    QObject::connect(pShowMap, &QCheckBox::stateChanged, pContext,
                     [this](int iState) { show(iState, pPlot, sView.pWidget); });
    for (QDoubleSpinBox* pBox : {pRotation, pCompass})
        if (pBox != nullptr)
            QObject::connect(pBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), pContext,
                             [applyRotations](double) { applyRotations(); });
}

void TovixExoPpiMap::setStartTiles(TovixPlotPolarSpectrogram* qPlot)
{
    TovixExoSonarCommonSettings& S = *psSettings;
    TovixExoMapTileArea sArea;
    if (qPlot == nullptr ||
        !exoMapTileArea(TovixPlotPolarSpectrogram::computeMapZoomLevel(qPlot, S.PPIGeneralLatitude),
                        S.PPIGeneralLatitude, S.PPIGeneralLongitude, qPlot->width(), qPlot->height(), &sArea))
    {
        TovixAlgCoreMessagef(2, "%s: no map zoom for the start tiles yet; the map starts without them.", pcWindow);
        return;
    }
    S.startTilesCopied = exoMapTileNames(sArea, S.UseHighDpiMaps, S.MapTypeIndex);
    exoStartTilesSetUp(&sStartTiles, S.startTilesCopied, S.MapCacheDirectory, S.MapOfflineDirectory);
    if (sStartTiles.iFailed > 0)
        TovixAlgCoreMessagef(2, "%s map tiles: %d start tiles left alone (not regular files or not copied).", pcWindow,
                             sStartTiles.iFailed);
    S.bStartTilesCopied = true;
}

void TovixExoPpiMap::deleteStartTiles()
{
    exoStartTilesRemove(&sStartTiles);
    psSettings->bStartTilesCopied = false;
}
