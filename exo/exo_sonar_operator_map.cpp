// The sonar operator's street map under the PPI plot: controls, showing,
// alignment after pans and zooms, the plots' zoom limits, markers and the
// offline start tiles.

#include "exo/exo_sonar_operator.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGeoCoordinate>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QQuickWidget>
#include <QVariant>

#include <cmath>
#include <cstdlib>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/uwsigpro.h"
#include "exo/exo_map_align.h"
#include "exo/exo_map_tiles.h"
#include "exo/exo_sonar_settings.h"
#include "plotter/map_marker_model.h"
#include "plotter/plot_polar_spectrogram.h"

namespace
{
// The recorded-ping reader while the underwater family runs it, else null.
tTovixAlgCoreUwsigproPelmaron* operatorMapPingReader(tTovixAlgCore* psCore)
{
    tTovixAlgCoreUwsigpro* psUw = psCore != nullptr ? psCore->psUwsigpro : nullptr;
    if (psUw == nullptr || !psUw->bPelmaronEnabled || psUw->psPelmaron == nullptr ||
        !TovixAlgCoreFieldLoad(&psUw->psPelmaron->bActive))
        return nullptr;
    return psUw->psPelmaron;
}

void operatorMapCall(QObject* pMap, const char* pcFunction, const QVariant& a)
{
    if (pMap != nullptr)
        QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a));
}

void operatorMapCall(QObject* pMap, const char* pcFunction, const QVariant& a, const QVariant& b, const QVariant& c)
{
    if (pMap != nullptr)
        QMetaObject::invokeMethod(pMap, pcFunction, Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
}
}  // namespace

int TovixExoSonarOperator::buildMapControls(QGridLayout* pGrid, QWidget* pParent, int iRow)
{
    pGrid->addWidget(new QLabel(tr("Map marker:"), pParent), iRow, 0, 1, 4);
    qRemoveMarkersButton = new QPushButton(tr("Remove all"), pParent);
    pGrid->addWidget(qRemoveMarkersButton, iRow + 1, 0, 1, 4, Qt::AlignLeft);
    pGrid->addWidget(new QLabel(tr("Activate map:"), pParent), iRow + 2, 0, 1, 4);
    // Unchecked at start: no setting of its own says otherwise.
    qShowMapCheckBox = new QCheckBox(tr("Show map"), pParent);
    pGrid->addWidget(qShowMapCheckBox, iRow + 3, 0, 1, 4, Qt::AlignLeft);
    pGrid->addWidget(new QLabel(tr("Rotate map:"), pParent), iRow + 4, 0, 1, 4);
    qRotateMapSpinBox = new QDoubleSpinBox(pParent);
    qRotateMapSpinBox->setRange(-360.0, 360.0);
    qRotateMapSpinBox->setSuffix(QStringLiteral("\u00b0"));
    qRotateMapSpinBox->setValue(0.0);
    pGrid->addWidget(qRotateMapSpinBox, iRow + 5, 0, 1, 4, Qt::AlignLeft);
    iRow += 6;
    if (tTovixAlgCoreUwsigproPelmaron* psReader = operatorMapPingReader(psAlgCore))
    {
        pGrid->addWidget(new QLabel(tr("Pelmaron rotation:"), pParent), iRow, 0, 1, 4);
        qPelmaronRotationSpinBox = new QDoubleSpinBox(pParent);
        qPelmaronRotationSpinBox->setRange(0.0, 360.0);
        qPelmaronRotationSpinBox->setSuffix(QStringLiteral("\u00b0"));
        qPelmaronRotationSpinBox->setValue(TovixAlgCoreFieldLoad(&psReader->dCompass));
        pGrid->addWidget(qPelmaronRotationSpinBox, iRow + 1, 0, 1, 4, Qt::AlignLeft);
        iRow += 2;
    }
    return iRow;
}

void TovixExoSonarOperator::connectMapControls()
{
    qMarkerModel = new MarkerModel(this);
    connect(qShowMapCheckBox, &QCheckBox::stateChanged, this,
            [this](int iState) { showMap(iState, qPpiPlot, sPpiMap.pWidget); });
    connect(qRotateMapSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double) { applyMapRotation(); });
    if (qPelmaronRotationSpinBox != nullptr)
        connect(qPelmaronRotationSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this](double) { applyMapRotation(); });
    connect(qRemoveMarkersButton, &QPushButton::clicked, this, &TovixExoSonarOperator::removeMarkersFromMap);
    connect(qTopHalfViewButton, &QPushButton::clicked, this,
            [this]() { qPpiPlot->zoomAtRange(psSonar->fDetectionRange * 0.5f); });
    connect(qPpiPlot->qPanner, &TovixPolarPanner::panned, this,
            [this](int dx, int dy) { updateMapCenter(qPpiPlot, sPpiMap.pWidget, dx, dy); });
    connect(qPpiPlot, &TovixPolarPlot::layoutChanged, this, [this]() { limitZoom(qPpiPlot, sPpiMap.pWidget); });
    connect(qPpiPlot->qMarkerPicker, &TovixPolarPicker::selected, this, &TovixExoSonarOperator::setMarkerOnMap);
    updateMapCenter(qPpiPlot, sPpiMap.pWidget, 0, 0);
}

void TovixExoSonarOperator::useMapView(const TovixExoSonarMapView& sView)
{
    sPpiMap = sView;
    bPpiMapTried = true;
}

// Under the plot in its cell, with the marker model; made when the map is
// first shown (a window whose map stays off loads no map view).
void TovixExoSonarOperator::buildPpiMap()
{
    if (bPpiMapTried || qPpiGridLayout == nullptr)
        return;
    bPpiMapTried = true;
    exoSonarMapViewBuildUnder(&sPpiMap, qMarkerModel, *psSettings, qPpiGridLayout, qPpiPlot);
}

void TovixExoSonarOperator::sonarPosition(double* pdLat, double* pdLon) const
{
    // The reader's file and position as one set it published: never the
    // position of one file with another file open.
    tTovixUwsigproPelmaronPosition sReader;
    tTovixAlgCoreUwsigproPelmaron* psReader = operatorMapPingReader(psAlgCore);
    if (psReader != nullptr && TovixAlgCoreUwsigproPelmaronPosition(psReader, &sReader) && sReader.bFileOpen)
    {
        *pdLat = sReader.dReferenceLat;
        *pdLon = sReader.dReferenceLong;
        return;
    }
    *pdLat = psSettings->PPIGeneralLatitude;
    *pdLon = psSettings->PPIGeneralLongitude;
}

// With start tiles placed the cache holds at least all of them, so that
// none is evicted.
double TovixExoSonarOperator::mapCacheSizeTiles() const
{
    if (!psSettings->bStartTilesCopied)
        return psSettings->MapCacheSize;
    return std::max(psSettings->MapCacheSize, double(psSettings->startTilesCopied.size()));
}

void TovixExoSonarOperator::showMap(int iValue, TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget)
{
    const bool bOn = iValue != 0;
    qPlot->showMap(bOn);
    if (bOn && qMapQuickWidget == nullptr)
    {
        buildPpiMap();
        qMapQuickWidget = sPpiMap.pWidget;
    }
    if (qMapQuickWidget != nullptr)
        qMapQuickWidget->setVisible(bOn);
    if (sPpiMap.pMainMap == nullptr)
        return;
    if (!bMapInitialised)
    {
        if (psSettings->UseOfflineMaps && psSettings->CopyTilesForStart)
            setStartTilesForOfflineMaps(qPpiPlot);
        exoSonarMapViewSetCache(&sPpiMap, *psSettings, mapCacheSizeTiles());
        bMapInitialised = true;
    }
    operatorMapCall(sPpiMap.pMainMap, "showMap", QVariant(bOn));
    if (bOn)
        updateMapCenter(qPlot, qMapQuickWidget, 0, 0);
}

void TovixExoSonarOperator::updateMapCenter(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget, int h,
                                            int v)
{
    if (qPlot == nullptr)
        return;
    const int W = qMapQuickWidget != nullptr ? qMapQuickWidget->width() : 0;
    const int H = qMapQuickWidget != nullptr ? qMapQuickWidget->height() : 0;
    // A pan larger than half the map goes in two steps: the map only pans
    // by what it shows.
    if (W > 0 && std::abs(h) > W / 2)
    {
        const int iStep = h > 0 ? W / 2 : -(W / 2);
        updateMapCenter(qPlot, qMapQuickWidget, iStep, 0);
        h -= iStep;
    }
    if (H > 0 && std::abs(v) > H / 2)
    {
        const int iStep = v > 0 ? H / 2 : -(H / 2);
        updateMapCenter(qPlot, qMapQuickWidget, 0, iStep);
        v -= iStep;
    }
    if (qMapQuickWidget != sPpiMap.pWidget)
        return;
    double dLat = 0.0, dLon = 0.0;
    sonarPosition(&dLat, &dLon);
    const double dZoom = TovixPlotPolarSpectrogram::computeMapZoomLevel(qPlot, dLat);
    // A plot without a scale yet, or a latitude at a pole, gives no zoom:
    // nothing reaches the map then.
    if (!std::isfinite(dZoom))
        return;
    psSettings->PPIGeneralMapZoomLevel = dZoom;
    QObject* pMap = sPpiMap.pMainMap;
    if (pMap == nullptr || qMapQuickWidget == nullptr)
        return;
    if (qPlot->zoomFactor() == 1.0)
    {
        operatorMapCall(pMap, "recenter", dLat, dLon, dZoom);
        operatorMapCall(pMap, "bearingOfMap", psSettings->dMapRotation);
    }
    else if (float((psSettings->dMapRotation - psSettings->dMapRotationApplied) * M_PI / 180.0) != 0.0f && h == 0 &&
             v == 0)
    {
        // The sonar position: the pole, in the map widget's pixels.
        // The map turned about the sonar: its centre goes where the sonar
        // lies at the pole's pixel K.  Placed by coordinate, not by a pan of
        // whole pixels, so no fraction of a pixel is lost (it would grow with
        // every later zoom).
        const QPoint qOffset = qMapQuickWidget->mapFrom(window(), qPlot->canvas()->mapTo(window(), QPoint(0, 0)));
        const QPointF qK = qPlot->transform(QwtPointPolar(0.0, 0.0)) + QPointF(qOffset);
        double dCentreLat = dLat, dCentreLon = dLon;
        if (!exoMapCentreForOffset(dLat, dLon, W / 2.0 - qK.x(), H / 2.0 - qK.y(), psSettings->dMapRotation, dZoom,
                                   &dCentreLat, &dCentreLon))
        {
            dCentreLat = dLat;
            dCentreLon = dLon;
        }
        operatorMapCall(pMap, "recenter", dCentreLat, dCentreLon, dZoom);
        operatorMapCall(pMap, "bearingOfMap", psSettings->dMapRotation);
        psSettings->dMapRotationApplied = psSettings->dMapRotation;
    }
    operatorMapCall(pMap, "panMap", -h, -v, dZoom);
}

void TovixExoSonarOperator::limitZoom(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget)
{
    // Strictly below: zooming to the factor a plot has already would only
    // announce the same layout again.
    if (qPlot->zoomFactor() < psSettings->dSmallestZoomFactor)
        qPlot->zoom(qPlot->zoomPos(), psSettings->dSmallestZoomFactor);
    else
        updateMapCenter(qPlot, qMapQuickWidget, 0, 0);
}

void TovixExoSonarOperator::syncZoom(TovixPlotPolarSpectrogram** qPlots, int iIndex, int iNPpi, double* dFactors,
                                     QwtPointPolar* qPositions)
{
    if (iIndex < 0 || iIndex >= iNPpi || qPlots[iIndex] == nullptr)
        return;
    const double f = qPlots[iIndex]->zoomFactor();
    const QwtPointPolar qPos = qPlots[iIndex]->zoomPos();
    if (f == dFactors[iIndex] && qPos == qPositions[iIndex])
        return;
    for (int k = 0; k < iNPpi; ++k)
    {
        const double fk = k != iIndex && f < psSettings->dSmallestZoomFactor ? psSettings->dSmallestZoomFactor : f;
        dFactors[k] = fk;
        qPositions[k] = qPos;
        if (k == iIndex || qPlots[k] == nullptr)
            continue;
        qPlots[k]->zoom(qPos, fk);
        qPlots[k]->refreshOverlays(true, iNumSpreads);
    }
}

void TovixExoSonarOperator::applyMapRotation()
{
    psSettings->dMapRotation = qRotateMapSpinBox->value();
    // The reader takes the rotation with its next ping: it reads the
    // compass once when a ping starts, so a ping is never read half with
    // the old rotation.
    if (qPelmaronRotationSpinBox != nullptr)
        if (tTovixAlgCoreUwsigproPelmaron* psReader = operatorMapPingReader(psAlgCore))
            TovixAlgCoreFieldStore(&psReader->dCompass, qPelmaronRotationSpinBox->value());
    updateMapCenter(qPpiPlot, sPpiMap.pWidget, 0, 0);
}

void TovixExoSonarOperator::setMarkerOnMap(const QwtPointPolar& pos)
{
    double dLat0 = 0.0, dLon0 = 0.0;
    sonarPosition(&dLat0, &dLon0);
    double dLat = 0.0, dLon = 0.0;
    if (!exoMapMarkerPosition(dLat0, dLon0, psSettings->dMapRotation, pos.radius(), pos.azimuth(), &dLat, &dLon))
        return;
    qMarkerModel->addMarker(QGeoCoordinate(dLat, dLon));
}

void TovixExoSonarOperator::removeMarkersFromMap()
{
    qMarkerModel->removeAllMarkers();
}

void TovixExoSonarOperator::setStartTilesForOfflineMaps(TovixPlotPolarSpectrogram* qPlot)
{
    TovixExoSonarCommonSettings& S = *psSettings;
    const double dZoom = TovixPlotPolarSpectrogram::computeMapZoomLevel(qPlot, S.PPIGeneralLatitude);
    TovixExoMapTileArea sArea;
    if (!exoMapTileArea(dZoom, S.PPIGeneralLatitude, S.PPIGeneralLongitude, qPlot->width(), qPlot->height(), &sArea))
    {
        TovixAlgCoreMessage("Sonar operator: no map zoom for the start tiles yet; the map starts without them.", 2);
        return;
    }
    S.startTilesCopied = exoMapTileNames(sArea, S.UseHighDpiMaps, S.MapTypeIndex);
    exoStartTilesSetUp(&sStartTiles, S.startTilesCopied, S.MapCacheDirectory, S.MapOfflineDirectory);
    S.bStartTilesCopied = true;
}

void TovixExoSonarOperator::deleteStartTilesForOfflineMaps()
{
    exoStartTilesRemove(&sStartTiles);
    psSettings->bStartTilesCopied = false;
}
