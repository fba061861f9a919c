#ifndef TOVIX_EXO_EXO_PPI_MAP_H
#define TOVIX_EXO_EXO_PPI_MAP_H
// The street map under a sonar window's plan position indicator, as both
// sonar windows (operator and simulator) keep it: built under the plot the
// first time it is shown, its tile cache set up once (with the offline start
// tiles around the sonar), and kept aligned with the plot after every pan,
// zoom and rotation.  The plot's pole is the sonar's position: the
// recorded-ping reader's reference while it plays a file, else the
// settings' position.
//
// Not a QObject: the windows keep their slots and call through.  GUI thread.

#include <functional>

#include "exo/exo_map_tiles.h"
#include "exo/exo_sonar_map.h"

class QAbstractItemModel;
class QCheckBox;
class QDoubleSpinBox;
class QObject;
class QGridLayout;
class QWidget;
class TovixPlotPolarSpectrogram;
struct tTovixAlgCore;
struct tTovixAlgCoreUwsigproPelmaron;
struct TovixExoSonarCommonSettings;

// The recorded-ping reader while the underwater family runs it, else null.
tTovixAlgCoreUwsigproPelmaron* exoSonarPingReader(tTovixAlgCore* psCore);

class TovixExoPpiMap
{
public:
    // pcWindow names the window in messages ("Sonar operator").
    TovixExoPpiMap(tTovixAlgCore* psCore, TovixExoSonarCommonSettings* psSettings, const char* pcWindow);

    // The plot the map lies under, the grid whose cell (0, 0) holds it, and
    // the markers the map shows (may be null).
    void attach(TovixPlotPolarSpectrogram* pPlot, QGridLayout* pGrid, QAbstractItemModel* pMarkers);
    TovixPlotPolarSpectrogram* plot() const { return pPlot; }

    // The view (empty until the map is first shown, or when it did not
    // load).  useView puts another view in its place before the first
    // showing (the tests record the calls on a map of their own).
    const TovixExoSonarMapView& view() const { return sView; }
    void useView(const TovixExoSonarMapView& s);
    bool initialised() const { return bInitialised; }
    const TovixExoStartTiles& startTiles() const { return sStartTiles; }

    // The sonar position in degrees.
    void position(double* pdLat, double* pdLon) const;

    // Map background of the plot on or off; the first time on, the view is
    // built and its cache set up.
    void show(int iValue, TovixPlotPolarSpectrogram* qPlot, QWidget* qMapWidget);
    // The map follows a pan of the plot by (h, v) pixels, or is aligned
    // again (0, 0) after a zoom or a new rotation or position.
    void updateCenter(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapWidget, int h, int v);
    // A zoom beyond the settings' smallest factor snaps back to it (the
    // plot's layoutChanged then comes back here once and aligns the map).
    void limitZoom(TovixPlotPolarSpectrogram* qPlot, QWidget* qMapWidget);
    // The map's rotation from its spin box (degrees), and the ping reader's
    // compass from its box (null: left alone) while the reader runs; then
    // the map aligned.
    void applyRotation(const QDoubleSpinBox* pRotation, const QDoubleSpinBox* pCompass);

    // The plot's pans and zooms, "Show map" and the rotation boxes (the
    // compass box may be null) drive the map; a changed rotation runs
    // applyRotations (the window's settings update).  The connections end
    // with pContext.
    void connectControls(QObject* pContext, QCheckBox* pShowMap, QDoubleSpinBox* pRotation, QDoubleSpinBox* pCompass,
                         const std::function<void()>& applyRotations);

    // The offline tiles around the sonar into the tile cache, and out again.
    void setStartTiles(TovixPlotPolarSpectrogram* qPlot);
    void deleteStartTiles();

private:
    tTovixAlgCore* psCore;  // not owned
    TovixExoSonarCommonSettings* psSettings;  // not owned
    const char* pcWindow;
    TovixPlotPolarSpectrogram* pPlot = nullptr;
    QGridLayout* pGrid = nullptr;
    QAbstractItemModel* pMarkers = nullptr;
    TovixExoSonarMapView sView;
    TovixExoStartTiles sStartTiles;
    bool bTried = false;
    bool bInitialised = false;
};

#endif
