// The decision maps as a polar 3D surface.

#include "plotter/decision_plot.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLinearGradient>
#include <QStandardPaths>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QValue3DAxis>
#include <algorithm>
#include <cmath>

#include "core/runtime/message.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "plotter/polar_plot.h"

using namespace QtDataVisualization;

// ------------------------------------------------------------ display copy

void TovixDecisionDisplayCopy::resize(int rangeCells, int azimuthCells)
{
    // Negative counts become 0, so an invalid geometry gives empty maps rather than a huge
    // allocation.
    iNumRangeCells = std::max(0, rangeCells);
    iNumAzimuthCells = std::max(0, azimuthCells);
    // assign() overwrites old cells as well as new ones: after a resize every map is all zero, and
    // nothing of the former layout remains.
    for (std::vector<float>& m : afMaps)
        m.assign(size_t(iNumRangeCells) * iNumAzimuthCells, 0.0f);
}

// Copies geometry, maps, result and build number out of the set, so the display needs no pointer
// into it afterwards. A null set leaves the previous content in place.
void TovixDecisionDisplayCopy::copyFrom(const tTovixAlgCoreSonarMctrlDecisionSet* psSet)
{
    if (psSet == nullptr)
        return;
    const tTovixAlgCoreSonarMctrlGeometry& g = psSet->sGeo;
    fRangeStart = g.fMapRangeStart;
    fRangeStop = g.fMapRangeStop;
    fRangeSpan = g.fMapRangeSpan;
    fRangeResolution = g.fMapRangeResolution;
    fAzimuthStart = g.fMapAzimuthStart;
    fAzimuthStop = g.fMapAzimuthStop;
    fAzimuthSpan = g.fMapAzimuthSpan;
    fAzimuthResolution = g.fMapAzimuthResolution;
    // Has to come before the maps are copied, because std::copy writes into afMaps without growing
    // them. With unchanged counts the buffers are reused.
    if (g.iMapNumRange != iNumRangeCells || g.iMapNumAzimuth != iNumAzimuthCells)
        resize(g.iMapNumRange, g.iMapNumAzimuth);
    const size_t cells = size_t(iNumRangeCells) * iNumAzimuthCells;
    // The maps lie one after the other in pfMaps, each with range cells times azimuth cells
    // values. With 10 by 36 cells, map 2 occupies values 720 to 1079.
    for (int m = 0; m < NUM_MAPS; ++m)
        std::copy(psSet->pfMaps + m * cells, psSet->pfMaps + (m + 1) * cells, afMaps[m].begin());
    const tTovixAlgCoreSonarMainCtrlDecisionResult& r = psSet->sResult;
    iDecisionRangeCell = r.iRangeIndex;
    iDecisionAzimuthCell = r.iAzimuthIndex;
    iRangeOfInterestCells = r.iRangeCells;
    iAzimuthOfInterestCells = r.iAzimuthCells;
    iBuild = psSet->iBuild;
}

// The set is held only between acquire and release, and copyFrom() takes everything needed in that
// time. Returns false when there is no unit or no set; the copy then still shows its earlier
// content.
bool TovixDecisionDisplayCopy::take(tTovixAlgCoreSonarMctrlUnit* psUnit)
{
    if (psUnit == nullptr)
        return false;
    const tTovixAlgCoreSonarMctrlDecisionSet* psSet = TovixAlgCoreSonarMctrlUnitAcquireDecision(psUnit);
    copyFrom(psSet);
    TovixAlgCoreSonarMctrlUnitReleaseDecision(psUnit, psSet);
    return psSet != nullptr;
}

// ------------------------------------------------------------ widget

TovixDecisionPlotWidget::TovixDecisionPlotWidget(Q3DSurface* graph, const TovixDecisionDisplayCopy* copy)
    : Q3DSurface(),
      qGraph(graph),
      psCopy(copy),
      fRangeStart(copy->fRangeStart),
      fRangeStop(copy->fRangeStop),
      fRangeSpan(copy->fRangeSpan),
      fRangeResolution(copy->fRangeResolution),
      iNumRangeCells(copy->iNumRangeCells),
      fAzimuthStart(copy->fAzimuthStart),
      fAzimuthStop(copy->fAzimuthStop),
      fAzimuthSpan(copy->fAzimuthSpan),
      fAzimuthResolution(copy->fAzimuthResolution),
      iNumAzimuthCells(copy->iNumAzimuthCells)
{
    qGraph->setPolar(true);
    auto* x = new QValue3DAxis;
    auto* y = new QValue3DAxis;
    auto* z = new QValue3DAxis;
    x->setLabelFormat(QStringLiteral("%i"));
    y->setLabelFormat(QStringLiteral("%0.1f"));
    z->setLabelFormat(QStringLiteral("%i"));
    x->setRange(0, 360);
    y->setRange(0, 2);
    // Cells are placed by index times resolution, counted from the first cell, so this axis runs
    // from 0 to the span and not from start to stop.
    z->setRange(0, fRangeSpan);
    x->setTitle(QStringLiteral("Azimuth [") + QChar(0x00B0) + QStringLiteral("]"));
    y->setTitle(QStringLiteral("Rating"));
    z->setTitle(QStringLiteral("Range [m]"));
    x->setTitleVisible(true);
    y->setTitleVisible(true);
    z->setTitleVisible(true);
    x->setSegmentCount(8);
    // The graph takes ownership of the axes. In polar mode X is the angle and Z the radius.
    qGraph->setAxisX(x);
    qGraph->setAxisY(y);
    qGraph->setAxisZ(z);

    qMapProxy = new QSurfaceDataProxy;
    qMapSeries = new QSurface3DSeries(qMapProxy);
    qMapSeries->setDrawMode(QSurface3DSeries::DrawSurface);
    qMapSeries->setFlatShadingEnabled(true);
    // The map series must be added first: the gradient methods address it as series 0, and
    // highlightAreaOfInterest() colours series 1. Each series owns its proxy, and the graph owns
    // the series.
    qGraph->addSeries(qMapSeries);
    qAreaProxy = new QSurfaceDataProxy;
    qAreaSeries = new QSurface3DSeries(qAreaProxy);
    qAreaSeries->setDrawMode(QSurface3DSeries::DrawSurface);
    qAreaSeries->setFlatShadingEnabled(false);
    qGraph->addSeries(qAreaSeries);

    iMapType = 0;
    bViewAbove = false;
    // These calls use the axes and series, so they come after both are attached to the graph.
    viewAbove(false);
    showDecisionMap(0, true);
    useGradientBlueToDarkRed();
}

TovixDecisionPlotWidget::~TovixDecisionPlotWidget()
{
    // The widget owns the graph handed to its constructor, and the axes and series go with it. The
    // display copy is not owned and must stay valid as long as maps are shown.
    delete qGraph;
}

QSurfaceDataArray* TovixDecisionPlotWidget::fillSurfaceArray(int type) const
{
    // The copy may have changed size since construction: only the cells
    // both know are shown.
    return surfaceArray(*psCopy, type, std::min(iNumRangeCells, psCopy->iNumRangeCells),
                        std::min(iNumAzimuthCells, psCopy->iNumAzimuthCells), fRangeResolution, fAzimuthResolution);
}

QSurfaceDataArray* TovixDecisionPlotWidget::surfaceArray(const TovixDecisionDisplayCopy& copy, int type, int rows,
                                                         int cols, float rangeResolution, float azimuthResolution)
{
    // Types 1 to 3 select their own map; any other value, such as 0 or 7, falls back to the main
    // map.
    const int map = type >= 1 && type <= 3 ? type : TovixDecisionDisplayCopy::MAIN;
    rows = std::max(0, std::min(rows, copy.iNumRangeCells));
    cols = std::max(0, std::min(cols, copy.iNumAzimuthCells));
    auto* array = new QSurfaceDataArray;
    array->reserve(rows);
    for (int i = 0; i < rows; ++i)
    {
        auto* row = new QSurfaceDataRow(cols);
        for (int j = 0; j < cols; ++j)
            (*row)[j].setPosition(QVector3D(j * azimuthResolution, copy.at(map, i, j), i * rangeResolution));
        array->append(row);
    }
    // The rows are allocated singly and the list does not free them; the proxy that receives the
    // array through resetArray() takes over both.
    return array;
}

// Cuts a window of R range rows by A azimuth columns around the cell out of the surface. Rows stop
// at the map's edge, while columns wrap round the circle. The caller owns the returned array,
// which may be empty.
QSurfaceDataArray* TovixDecisionPlotWidget::areaArray(const QSurfaceDataArray& surface, QPoint cell, int R, int A)
{
    const int rows = surface.size();
    const int cols = rows > 0 ? surface.at(0)->size() : 0;
    // Extents are sizes: their magnitudes, at most the whole map.
    R = std::min(std::abs(R), rows);
    A = std::min(std::abs(A), cols);
    const int c0 = tovixRoundHalfAway(cell.y() - A / 2.0);
    // The limit keeps a column from appearing twice. With 5 columns, A = 5 and cell column 2, ends
    // of -0.5 and 4.5 rounded to -1 and 5 would span 6 columns; the limit makes it 5.
    const int c1 = std::min(tovixRoundHalfAway(cell.y() + A / 2.0), c0 + cols);
    const int r0 = std::max(0, tovixRoundHalfAway(cell.x() - R / 2.0));
    const int r1 = std::min(rows - 1, tovixRoundHalfAway(cell.x() + R / 2.0));
    auto* array = new QSurfaceDataArray;
    for (int r = r0; r < r1 && cols > 0; ++r)
    {
        auto* row = new QSurfaceDataRow(std::max(0, c1 - c0));
        for (int k = 0; k < c1 - c0; ++k)
        {
            // In C++ the remainder of a negative number is not positive, hence the correction
            // below. With 36 columns, cell column 1 and A = 6, c0 is -2 and the columns taken are
            // 34, 35, 0, 1, 2, 3.
            int c = (c0 + k) % cols;
            if (c < 0)
                c += cols;
            QVector3D p = surface.at(r)->at(c).position();
            // Lifts the area slightly above the map, as two surfaces at the same height would
            // flicker through each other.
            p.setY(p.y() + 0.001f);
            (*row)[k].setPosition(p);
        }
        array->append(row);
    }
    return array;
}

// A call with checked false changes nothing, so a button that is being switched off does not
// redraw the map.
void TovixDecisionPlotWidget::showDecisionMap(int type, bool checked)
{
    if (!checked)
        return;
    // The proxy takes the new array and frees its old one. This must precede the highlight, which
    // cuts its area out of the proxy's current array.
    qMapProxy->resetArray(fillSurfaceArray(type));
    emit qGraph->selectedSeriesChanged(qMapSeries);
    iMapType = type;
    // Showing a map moves the selection back to the decision cell. In these points x is the range
    // row and y the azimuth column.
    qSelectedCell = QPoint(psCopy->iDecisionRangeCell, psCopy->iDecisionAzimuthCell);
    highlightAreaOfInterest(qSelectedCell);
}

void TovixDecisionPlotWidget::refreshDecisionMap()
{
    // Rereads the display copy for the map type shown last; a cell selected by hand is replaced by
    // the decision cell.
    showDecisionMap(iMapType, true);
}

void TovixDecisionPlotWidget::highlightAreaOfInterest(QPoint cell)
{
    qSelectedCell = cell;
    // Without a selected cell the area is only hidden; its old array stays in the proxy until the
    // next valid cell.
    if (cell == QSurface3DSeries::invalidSelectionPosition())
    {
        qAreaSeries->setVisible(false);
        return;
    }
    QSurfaceDataArray* array =
        areaArray(*qMapProxy->array(), cell, psCopy->iRangeOfInterestCells, psCopy->iAzimuthOfInterestCells);
    qAreaProxy->resetArray(array);
    qAreaSeries->setVisible(true);
    QLinearGradient g;
    // Both stops have the same colour, so the area is uniform whatever its ratings.
    g.setColorAt(0.0, Qt::magenta);
    g.setColorAt(1.0, Qt::magenta);
    const QList<QSurface3DSeries*> series = qGraph->seriesList();
    if (series.size() > 1)
    {
        series[1]->setBaseGradient(g);
        series[1]->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    }
}

void TovixDecisionPlotWidget::useGradientBlueToDarkRed()
{
    // The range gradient spreads over the whole rating axis, not over the values present. With the
    // axis at 0 to 2, cyan at 0.4 stands for rating 0.8 and red at 0.8 for 1.6, so colours stay
    // comparable between maps.
    QLinearGradient g;
    g.setColorAt(0.0, Qt::darkBlue);
    g.setColorAt(0.1, Qt::blue);
    g.setColorAt(0.4, Qt::cyan);
    g.setColorAt(0.6, Qt::yellow);
    g.setColorAt(0.8, Qt::red);
    g.setColorAt(1.0, Qt::darkRed);
    qGraph->seriesList().at(0)->setBaseGradient(g);
    qGraph->seriesList().at(0)->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
}

void TovixDecisionPlotWidget::useGradientGreenToDarkRed()
{
    QLinearGradient g;
    g.setColorAt(0.0, Qt::darkGreen);
    g.setColorAt(0.5, Qt::yellow);
    g.setColorAt(0.8, Qt::red);
    g.setColorAt(1.0, Qt::darkRed);
    qGraph->seriesList().at(0)->setBaseGradient(g);
    qGraph->seriesList().at(0)->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
}

void TovixDecisionPlotWidget::useSelectionItem()
{
    qGraph->setSelectionMode(QAbstract3DGraph::SelectionItem);
}

void TovixDecisionPlotWidget::useSelectionRowSlice()
{
    // A slice needs exactly one of row and column. A row is one range cell, so this slice shows
    // the rating over azimuth.
    qGraph->setSelectionMode(QAbstract3DGraph::SelectionItemAndRow | QAbstract3DGraph::SelectionSlice);
}

void TovixDecisionPlotWidget::useSelectionColumnSlice()
{
    // A column is one azimuth cell, so this slice shows the rating over range.
    qGraph->setSelectionMode(QAbstract3DGraph::SelectionItemAndColumn | QAbstract3DGraph::SelectionSlice);
}

void TovixDecisionPlotWidget::viewAbove(bool checked)
{
    qGraph->setOrthoProjection(checked);
    Q3DCamera* camera = qGraph->scene()->activeCamera();
    if (checked)
        camera->setCameraPreset(Q3DCamera::CameraPresetDirectlyAbove);
    else
    {
        // The preset sets the rotations itself, so the two angles have to follow it.
        camera->setCameraPreset(Q3DCamera::CameraPresetFront);
        camera->setXRotation(-45.0f);
        camera->setYRotation(45.0f);
    }
    camera->setZoomLevel(90.0f);
    qGraph->setReflectivity(checked ? 0.0 : 1.0);
    qGraph->setFlipHorizontalGrid(checked);
    Q3DTheme* theme = qGraph->activeTheme();
    // Seen from above, directional light and reflections are off and only ambient light remains,
    // so shading does not alter the map's colours.
    theme->setLightStrength(checked ? 0.0f : 1.0f);
    theme->setAmbientLightStrength(1.0f);
    theme->setBackgroundEnabled(false);
    bViewAbove = checked;
}

void TovixDecisionPlotWidget::changeTheme(int theme)
{
    qGraph->activeTheme()->setType(Q3DTheme::Theme(theme));
    // Setting the type replaces the theme's properties with its predefined ones, so the font is
    // set after it and viewAbove() restores light and background.
    qGraph->activeTheme()->setFont(QFont(QStringLiteral("Times"), 75));
    viewAbove(bViewAbove);
}

void TovixDecisionPlotWidget::setExportImage(const QSize& size, int samples)
{
    m_exportSize = size;
    m_exportSamples = samples;
}

void TovixDecisionPlotWidget::saveSurface(QWidget* parent)
{
    // The name first: Cancel does nothing, not even the long render.
    QString name;
    if (m_chooser)
        name = m_chooser(parent);
    else
    {
        const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
        name = QFileDialog::getSaveFileName(parent, tr("Save File"), pictures.isEmpty() ? QString() : pictures.last(),
                                            tr("PNG (*.png)"));
    }
    if (name.isEmpty())
    {
        // m_lastSave is 0 after a cancel, 1 after a saved picture and -1 after a failure.
        m_lastSave = 0;
        return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const QImage image = qGraph->renderToImage(m_exportSamples, m_exportSize);
    // A failed render gives a null image, which counts as a failed save just like a file that
    // cannot be written.
    const bool ok = !image.isNull() && image.save(name);
    QApplication::restoreOverrideCursor();
    m_lastSave = ok ? 1 : -1;
    if (!ok)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Decision plot: the picture could not be saved to %s.",
                             name.toUtf8().constData());
}
