#ifndef TOVIX_PLOTTER_DECISION_PLOT_H
#define TOVIX_PLOTTER_DECISION_PLOT_H

// The decision maps of the sonar's cognitive main control unit as a polar
// 3D surface (rating over azimuth and range), with the area of interest
// around the chosen cell lifted slightly above the map in magenta.  Graph
// coordinates: X azimuth in degrees, Y rating, Z range in metres, cells
// counted from zero (cell j at j * azimuth resolution, cell i at i * range
// resolution).
//
// The plot reads a display copy of the maps and of the decision, renewed by
// its owner once per tick from the set the unit published whole after its
// last build (take, copyFrom), never the unit's live maps, which its job
// thread rewrites.  Needs an OpenGL context (the graph).  GUI thread only.

#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>

#include "core/uwsigpro/sonar/mctrl_unit.h"

// The four maps (first elevation cell, [range cell][azimuth cell] row by
// row), their geometry and the decision.
struct TovixDecisionDisplayCopy
{
    enum
    {
        MAIN = TOVIX_MCTRL_MAP_MAIN,
        PREDICTION = TOVIX_MCTRL_MAP_PREDICTION,
        MODE_OFFSET = TOVIX_MCTRL_MAP_MODE_OFFSET,
        REDUCTION = TOVIX_MCTRL_MAP_REDUCTION,
        NUM_MAPS = TOVIX_MCTRL_NUM_MAPS
    };
    float fRangeStart = 0, fRangeStop = 0, fRangeSpan = 0, fRangeResolution = 1;
    int iNumRangeCells = 0;
    float fAzimuthStart = 0, fAzimuthStop = 0, fAzimuthSpan = 0, fAzimuthResolution = 1;
    int iNumAzimuthCells = 0;
    std::vector<float> afMaps[NUM_MAPS];
    int iDecisionRangeCell = -1, iDecisionAzimuthCell = -1;
    int iRangeOfInterestCells = 0, iAzimuthOfInterestCells = 0;
    int iBuild = -1;  // the unit's build the copy holds (-1: none yet)

    // Sizes the maps for the geometry (zeros).
    void resize(int rangeCells, int azimuthCells);
    float at(int map, int r, int a) const { return afMaps[map][size_t(r) * iNumAzimuthCells + a]; }
    // A published set of the unit: its geometry, maps and decision.  Null:
    // nothing changes.
    void copyFrom(const tTovixAlgCoreSonarMctrlDecisionSet* psSet);
    // The unit's latest published set, held only while it is copied.  False,
    // and nothing changed, while the unit has published none.
    bool take(tTovixAlgCoreSonarMctrlUnit* psUnit);
};

class TovixDecisionPlotWidget : public QtDataVisualization::Q3DSurface
{
    Q_OBJECT
public:
    using FileChooser = std::function<QString(QWidget* parent)>;

    // The graph drawn into (owned) and the display copy (not owned).
    TovixDecisionPlotWidget(QtDataVisualization::Q3DSurface* qGraph, const TovixDecisionDisplayCopy* psCopy);
    ~TovixDecisionPlotWidget() override;

    void showDecisionMap(int iMapType, bool bChecked);
    void refreshDecisionMap();
    void highlightAreaOfInterest(QPoint cell);
    void useGradientBlueToDarkRed();
    void useGradientGreenToDarkRed();
    void useSelectionItem();
    void useSelectionRowSlice();
    void useSelectionColumnSlice();
    // The rating surface of a map (items of the map series' rows).
    QtDataVisualization::QSurfaceDataArray* fillSurfaceArray(int iMapType) const;
    // The same for given cells and resolutions (what a tick computes).
    static QtDataVisualization::QSurfaceDataArray* surfaceArray(const TovixDecisionDisplayCopy& copy, int iMapType,
                                                               int rows, int cols, float rangeResolution,
                                                               float azimuthResolution);
    // The area of interest over a surface around cell (x range, y azimuth)
    // with extents R and A cells: columns wrapped in azimuth, rows clamped,
    // the last row left out, extents by magnitude and at most the surface.
    static QtDataVisualization::QSurfaceDataArray* areaArray(const QtDataVisualization::QSurfaceDataArray& surface,
                                                            QPoint cell, int R, int A);

    // The exported picture: size and multisampling (3200 x 2400, 64 by
    // default) and the file name chooser (a save dialog by default).
    void setExportImage(const QSize& size, int samples);
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // What the last saveSurface did: 1 saved, 0 cancelled, -1 failed.
    int lastSaveResult() const { return m_lastSave; }

    QtDataVisualization::Q3DSurface* qGraph;
    const TovixDecisionDisplayCopy* psCopy;
    float fRangeStart, fRangeStop, fRangeSpan, fRangeResolution;
    int iNumRangeCells;
    float fAzimuthStart, fAzimuthStop, fAzimuthSpan, fAzimuthResolution;
    int iNumAzimuthCells;
    QtDataVisualization::QSurfaceDataProxy* qMapProxy = nullptr;
    QtDataVisualization::QSurface3DSeries* qMapSeries = nullptr;
    int iMapType = 0;
    QPoint qSelectedCell;
    QtDataVisualization::QSurfaceDataProxy* qAreaProxy = nullptr;
    QtDataVisualization::QSurface3DSeries* qAreaSeries = nullptr;
    bool bViewAbove = false;

public Q_SLOTS:
    void changeTheme(int iTheme);
    void saveSurface(QWidget* parent);
    void viewAbove(bool bChecked);

private:
    QSize m_exportSize{3200, 2400};
    int m_exportSamples = 64;
    FileChooser m_chooser;
    int m_lastSave = 0;
};

#endif
