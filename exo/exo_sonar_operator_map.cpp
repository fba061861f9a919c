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
#include "exo/exo_ppi_controls.h"
#include "exo/exo_ppi_map.h"
#include "exo/exo_sonar_settings.h"
#include "plotter/map_marker_model.h"
#include "plotter/plot_polar_spectrogram.h"

int TovixExoSonarOperator::buildMapControls(QGridLayout* pGrid, QWidget* pParent, int iRow)
{
    pGrid->addWidget(new QLabel(tr("Map marker:"), pParent), iRow, 0, 1, 4);
    qRemoveMarkersButton = new QPushButton(tr("Remove all"), pParent);
    pGrid->addWidget(qRemoveMarkersButton, iRow + 1, 0, 1, 4, Qt::AlignLeft);
    pGrid->addWidget(new QLabel(tr("Activate map:"), pParent), iRow + 2, 0, 1, 4);
    // Unchecked at start: no setting of its own says otherwise.
    qShowMapCheckBox = new QCheckBox(tr("Show map"), pParent);
    pGrid->addWidget(qShowMapCheckBox, iRow + 3, 0, 1, 4, Qt::AlignLeft);
    qRotateMapSpinBox = exoPpiAddDegreesRows(pGrid, pParent, iRow + 4, tr("Rotate map:"), -360.0, 360.0, 0.0);
    return exoPpiBuildPingReaderRotation(pGrid, pParent, iRow + 6, psAlgCore, &qPelmaronRotationSpinBox);
}

void TovixExoSonarOperator::connectMapControls()
{
    qMarkerModel = new MarkerModel(this);
    sPpiMap.attach(qPpiPlot, qPpiGridLayout, qMarkerModel);
    sPpiMap.connectControls(this, qShowMapCheckBox, qRotateMapSpinBox, qPelmaronRotationSpinBox,
                            [this]() { applyMapRotation(); });
    connect(qRemoveMarkersButton, &QPushButton::clicked, this, &TovixExoSonarOperator::removeMarkersFromMap);
    connect(qTopHalfViewButton, &QPushButton::clicked, this,
            [this]() { qPpiPlot->zoomAtRange(psSonar->fDetectionRange * 0.5f); });
    connect(qPpiPlot->qMarkerPicker, &TovixPolarPicker::selected, this, &TovixExoSonarOperator::setMarkerOnMap);
    updateMapCenter(qPpiPlot, sPpiMap.view().pWidget, 0, 0);
}

void TovixExoSonarOperator::useMapView(const TovixExoSonarMapView& sView)
{
    sPpiMap.useView(sView);
}

void TovixExoSonarOperator::sonarPosition(double* pdLat, double* pdLon) const
{
    sPpiMap.position(pdLat, pdLon);
}

void TovixExoSonarOperator::showMap(int iValue, TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget)
{
    sPpiMap.show(iValue, qPlot, qMapQuickWidget);
}

void TovixExoSonarOperator::updateMapCenter(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget, int h,
                                            int v)
{
    sPpiMap.updateCenter(qPlot, qMapQuickWidget, h, v);
}

void TovixExoSonarOperator::limitZoom(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapQuickWidget)
{
    sPpiMap.limitZoom(qPlot, qMapQuickWidget);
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
    sPpiMap.applyRotation(qRotateMapSpinBox, qPelmaronRotationSpinBox);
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
    sPpiMap.setStartTiles(qPlot);
}

void TovixExoSonarOperator::deleteStartTilesForOfflineMaps()
{
    sPpiMap.deleteStartTiles();
}
