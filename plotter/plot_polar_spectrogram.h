#ifndef TOVIX_PLOTTER_PLOT_POLAR_SPECTROGRAM_H
#define TOVIX_PLOTTER_PLOT_POLAR_SPECTROGRAM_H

// The plan position indicator (PPI) of the sonar windows: a polar plot
// whose background is the colour-coded sonar picture (range cells by beams)
// with range rings, bearing spokes, a bearing scale around the rim, range
// scales, panning, zooming and a measuring tracker; on top the contacts of
// the ping and, beside the channel simulation, the simulated targets.  In
// map mode the plot turns transparent over a map its owner shows behind it.
//
// Orientation: bearings in degrees, 0 straight up, positive clockwise.  The
// azimuth scale runs in radians from 0 to 2 pi with its origin at the bottom
// (3 pi / 2), so a bearing b lies at the scale value (180 - b) / 180 * pi.
//
// The plot reads a display copy (TovixSonarDisplaySnapshot) that its owner
// renews once per tick before calling refreshOverlays or selectSpread: the
// frame pointers, the contact records and their count given at construction
// point into that copy.  GUI thread only.

#include <QColor>
#include <QString>
#include <cstdint>
#include <vector>

#include <qwt_color_map.h>
#include <qwt_raster_data.h>
#include <qwt_round_scale_draw.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_series_data.h>

#include "core/uwsigpro/sonar/contacts.h"
#include "plotter/polar_plot.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QwtSymbol;
class TovixPlotPolarSpectrogram;
struct tTovixAlgCoreSonar;

// The simulated sea beside the plot (the channel simulation's targets), as
// the owner copied it for this tick.  Positions in metres, x to the right of
// the display, y straight ahead.
struct TovixSonarSimScene
{
    struct Target
    {
        std::vector<float> afWaypoints;  // x, y, z per way point
        float afPosition[3] = {0, 0, 0};
        float fFirstSpeed = 0.0f;        // m/s at way point 0
        float afDirection[3] = {0, 0, 0};  // unit vector of movement
    };
    // The system simulation, its sonar simulation and that one's channel
    // simulation all run.
    bool bChannelSimEnabled = false;
    // Receiving hydrophone positions, x, y, z each.
    std::vector<float> afHydrophones;
    std::vector<Target> targets;
};

// Web-map zoom level (256-pixel tiles, equatorial circumference 40075016 m)
// whose metres per pixel are the given ones at the latitude: NaN (no
// update) for a degenerate scale or |latitude| >= 90 degrees, else in
// [0, 20] with the latitude held within +-85.05 degrees.
double tovixWebMapZoomLevel(float fMetresPerPixel, double dLatitudeDeg);

// Raster source over the PPI frames [frame][range cell][azimuth cell].
class TovixPlotPolarSpectrogramData : public QwtRasterData
{
public:
    TovixPlotPolarSpectrogramData(float*** pppfPpi, int iNumRangeCells, int iNumAzimuthCells, float fApertureDeg);
    // Bilinear between cell centres, the edge cells held at the edges; NaN
    // outside the radius interval, outside the sector, and with no cells or
    // no aperture.  x = azimuth scale value, y = radius.
    double value(double x, double y) const override;
    // The four cells and the two weights of a point: false (NaN) where
    // value() has none.  value() = (1 - wa) ((1 - wr) P[r1][a1] + wr P[r0][a1])
    // + wa ((1 - wr) P[r1][a0] + wr P[r0][a0]).
    bool cellWeights(double x, double y, int* r0, int* r1, int* a0, int* a1, double* wr, double* wa) const;
    void selectFrame(int i);
    // Extremes of the shown frame, or of frames 0 .. n - 1.
    void measure();
    void measureMultiPpi(int n);

    double dAzimuthMin = 0.0, dAzimuthMax = 0.0, dAzimuthWidth = 0.0;
    int iNumRangeCells = 0;
    int iNumAzimuthCells = 0;
    float*** pppfPpi = nullptr;
    float** ppfPpi = nullptr;
    int iDataMin = 0, iDataMinMultiPpi = 0, iDataMax = 0, iDataMaxMultiPpi = 0;
};

// The PPI's raster: per canvas pixel its cells and weights, kept in a table
// that is rebuilt only when the geometry changes (size, zoom, rotation,
// scales, cells); each paint then reads four cells per pixel.
class TovixPlotPolarSpectrogramRaster : public TovixPolarSpectrogram
{
public:
    QImage renderImage(const TovixPolarPlot* plot, const QRectF& canvasRect) const override;
    // Table builds since construction.
    int tableBuilds() const { return m_builds; }

private:
    struct Cell
    {
        int32_t r1 = -1, a1 = 0;  // r1 < 0: nothing drawn
        uint8_t dr = 0, da = 0;   // r0 = r1 - dr, a0 = a1 - da
        float wr = 0, wa = 0;
    };
    mutable std::vector<Cell> m_table;
    mutable std::vector<double> m_key;
    mutable int m_builds = 0;
};

// Transparent at 0, then dark blue, blue, cyan, yellow, red, dark red.
class TovixPlotPolarSpectrogramColorMap : public QwtLinearColorMap
{
public:
    explicit TovixPlotPolarSpectrogramColorMap(int alpha = 255);
    // The colours again with alpha for their opaque stops (transparency t:
    // alpha 255 - t).
    void setAlpha(int alpha);
};

// The colour bar beside a plot.
class TovixPlotPolarSpectrogramColorMapScale : public QwtScaleWidget
{
    Q_OBJECT
public:
    explicit TovixPlotPolarSpectrogramColorMapScale(TovixPlotPolarSpectrogram* plot);
    TovixPlotPolarSpectrogram* plot() const { return m_plot; }

private:
    TovixPlotPolarSpectrogram* m_plot;
};

class TovixPlotPolarSpectrogramPicker : public TovixPolarPicker
{
    Q_OBJECT
public:
    TovixPlotPolarSpectrogramPicker(TovixPolarCanvas* canvas, TovixPlotPolarSpectrogramData* data);
    QwtText trackerTextPolar(const QwtPointPolar& pos) const override;

private:
    TovixPlotPolarSpectrogramData* m_data;
};

class TovixPlotPolarSpectrogramAzimuthScaleDraw : public QwtRoundScaleDraw
{
public:
    QwtText label(double v) const override;
};

class TovixPlotPolarSpectrogramScaleDraw : public QwtScaleDraw
{
public:
    QwtText label(double v) const override;
};

// The points of an overlay curve with their polar bounding rectangle.
class TovixPlotPolarSpectrogramPainterData : public QwtArraySeriesData<QwtPointPolar>
{
public:
    explicit TovixPlotPolarSpectrogramPainterData(const QVector<QwtPointPolar>& points);
    QRectF boundingRect() const override { return m_rect; }
    void setRectOfInterest(const QRectF&) override {}

private:
    QRectF m_rect;
};

class TovixPlotPolarSpectrogram : public TovixPolarPlot
{
    Q_OBJECT
public:
    // pppfPpi: the display copy's frames; pcContacts and piNumContacts: its
    // contact records and count; psSim: the simulated sea or null.
    TovixPlotPolarSpectrogram(const TovixSonarSimScene* psSim, float*** pppfPpi,
                              const tTovixAlgCoreSonarContactData* pcContacts, const int* piNumContacts,
                              int iNumRangeCells, int iNumAzimuthCells, float fApertureDeg, float fMaxRange,
                              float fIntensityMax, float fGridLineWidth);
    ~TovixPlotPolarSpectrogram() override;

    // ---- raster and scaling
    void setAutoIntensityScaling(bool on);
    void resetAutoIntensityScaling();
    bool autoIntensityScaling() const { return bAutoIntensityScale; }
    void setIntensityMinFollowsMax(bool on) { bIntensityMinFollowsMax = on; }
    int dataIntensityMin() const { return qData->iDataMin; }
    int dataIntensityMax() const { return qData->iDataMax; }
    int dataIntensityMinMultiPpi() const { return qData->iDataMinMultiPpi; }
    int dataIntensityMaxMultiPpi() const { return qData->iDataMaxMultiPpi; }
    void updateAutoIntensity();
    void updateAutoIntensityMultiPpi(int n);
    void setAxesVisible(bool left, bool right, bool top);
    void zoomAtRange(float r);
    void setColorMapTransparency(int t);
    // The z interval of the raster (the colour map's range).
    QwtInterval intensityInterval() const;
    void setIntensityInterval(double min, double max);

    // ---- overlays
    void refreshOverlays(bool multiplePpi, int n);
    void selectSpread(int i);
    void setShowSimulationTargets(bool on) { bShowSimTargets = on; }
    void setShowTargetLabels(bool on) { bShowSimLabels = on; }
    void setShowTargetLabelBoxes(bool on) { bShowSimLabelBoxes = on; }
    void setShowTargetHeadings(bool on) { bShowSimHeadings = on; }
    void setShowTargetPaths(bool on) { bShowSimTargetPaths = on; }
    void setShowContacts(bool on) { bShowDetMarkers = on; }
    void setContactMarkerSize(int width, int height);
    void setTargetMarkerSize(int width, int height);
    void setTargetLabelBoxColor(const QColor& c) { qSimLabelsBoxColor = c; }
    void setTargetLabelBackgroundColor(const QColor& c) { qSimLabelBackgroundColor = c; }
    void setTargetHeadingVelColor(const QColor& c) { qSimHeadingVelColor = c; }
    void setTargetHeadingLongColor(const QColor& c) { qSimHeadingLongColor = c; }
    void setTargetPathColor(const QColor& c) { qSimTargetPathsColor = c; }
    void setTargetLabelBoxWidth(int w) { iSimLabelsBoxWidth = w; }
    void setTargetHeadingVelWidth(int w) { iSimHeadingVelWidth = w; }
    void setTargetHeadingLongWidth(int w) { iSimHeadingLongWidth = w; }
    void setTargetPathWidth(int w) { iSimTargetPathsWidth = w; }
    void setTargetPathStyle(int s) { iSimTargetPathsStyle = s; }

    // ---- shared operations of both windows
    static void updateColorMapScale(TovixPlotPolarSpectrogramColorMapScale* bar);
    static void updateColorMapScaleAt(TovixPlotPolarSpectrogramColorMapScale** bars, int i);
    static void applyDataIntensityRange(TovixPlotPolarSpectrogram* plot, TovixPlotPolarSpectrogramColorMapScale* bar,
                                        bool automatic);
    static void setIntensityRange(TovixPlotPolarSpectrogram** plots, TovixPlotPolarSpectrogramColorMapScale** bars,
                                  int min, int max, int n);
    static void onIntensityMaxSlider(TovixPlotPolarSpectrogram** plots, TovixPlotPolarSpectrogramColorMapScale** bars,
                                     QSlider* minSlider, QSlider* maxSlider, QLabel* label, int n);
    static void onIntensityMinSlider(TovixPlotPolarSpectrogram** plots, TovixPlotPolarSpectrogramColorMapScale** bars,
                                     QSlider* minSlider, QSlider* maxSlider, QLabel* label, int n);
    static void setSliderMaximumFromText(QSlider* slider, QLineEdit* edit);
    static void setSliderMinimumFromText(QSlider* slider, QLineEdit* edit);
    static void setColorMapScaleTitle(TovixPlotPolarSpectrogramColorMapScale* bar, const QString& title);
    static void setButtonChecked(bool on, QAbstractButton* button);
    static void setShowDetMarkersAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots, int n);
    static void setShowSimLabelsAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots, int n);
    static void setShowSimLabelBoxesAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots, int n);
    static void setShowSimHeadingsAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots, int n);
    static void setShowSimTargetPathsAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots, int n);
    static void setShowSimTargetsAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots, QWidget* labels,
                                     QWidget* boxes, QWidget* headings, QWidget* paths, int n);
    static bool setSettingFlag(bool on, uint8_t* setting);
    // Web-map zoom level matching the plot's scale; NaN (no update) when the
    // scale is degenerate or |latitude| >= 90, else in [0, 20] with the
    // latitude clamped to +-85.05 degrees.
    static double computeMapZoomLevel(const TovixPolarPlot* plot, double latitudeDeg);
    static void panMapStepwise(QObject* map, int width, int height, int dx, int dy, double zoom);
    static void updateSpreadComboBox(const tTovixAlgCoreSonar* psSonar, QComboBox* combo, const QString& prefix);
    static TovixPolarMarker* addPolarMarker(TovixPolarPlot* plot, const QwtPointPolar& pos, QwtSymbol* symbol,
                                            const QwtText& label, Qt::Alignment align);

    TovixPlotPolarSpectrogramData* data() const { return qData; }
    TovixPolarGrid* grid() const { return qGrid; }
    TovixPlotPolarSpectrogramRaster* spectrogram() const { return qSpectrogram; }

    // Members as the windows set and read them.
    TovixPlotPolarSpectrogramRaster* qSpectrogram = nullptr;
    TovixPlotPolarSpectrogramData* qData = nullptr;
    TovixPolarPanner* qPanner = nullptr;
    TovixPolarPicker* qMarkerPicker = nullptr;
    TovixPolarGrid* qGrid = nullptr;
    TovixPlotPolarSpectrogramPicker* qPicker = nullptr;
    TovixPolarMagnifier* qMagnifier = nullptr;
    TovixPlotPolarSpectrogramColorMap* qColorMap = nullptr;
    TovixPlotPolarSpectrogramAzimuthScaleDraw* qAzimuthScaleDraw = nullptr;
    TovixPlotPolarSpectrogramScaleDraw* qScaleDrawLeft = nullptr;
    TovixPlotPolarSpectrogramScaleDraw* qScaleDrawRight = nullptr;
    TovixPlotPolarSpectrogramScaleDraw* qScaleDrawTop = nullptr;
    const int* piNumContacts = nullptr;
    float pfArrayCenter[3] = {0, 0, 0};
    bool bSimulationView = false;
    bool bShowTrackingMarkers = false;
    bool bShowSimTargets = false, bShowSimLabels = false, bShowSimLabelBoxes = false, bShowSimHeadings = false,
         bShowSimTargetPaths = false;
    QColor qSimLabelsTextColor = Qt::black;
    QColor qSimLabelsBoxColor = Qt::red;
    QColor qSimLabelBackgroundColor = QColor(255, 255, 255, 200);
    QColor qSimHeadingVelColor = Qt::red;
    QColor qSimHeadingLongColor = QColor(197, 198, 198, 255);
    QColor qSimTargetPathsColor = QColor(0, 191, 255, 255);
    int iSimMarkersWidth = 50, iSimMarkersHeight = 50;
    int iSimLabelsBoxWidth = 1;
    int iSimHeadingVelWidth = 4;
    int iSimHeadingLongWidth = 1;
    int iSimTargetPathsWidth = 2;
    bool bShowDetMarkers = false;
    QColor qDetMarkersColor = Qt::magenta;
    // Contact marker size in pixels (kept as int: the full range survives).
    int cDetMarkersWidth = 10, cDetMarkersHeight = 10;
    float fGridLineWidth = 1.0f;
    int iSimTargetPathsStyle = Qt::DashLine;
    bool bAxisLeftEnabled = false, bAxisRightEnabled = true, bAxisTopEnabled = false;
    bool bAutoIntensityScale = true;
    int iIntensityMin = 10000, iIntensityMax = -10000;
    int iIntensityMinMultiPpi = 10000, iIntensityMaxMultiPpi = -10000;
    int iCountMin = 5, iCountMax = 5, iCountMinMultiPpi = 5, iCountMaxMultiPpi = 5;
    int iCountThreshold = 4;
    bool bIntensityMinFollowsMax = false;
    const TovixSonarSimScene* psSim = nullptr;
    const tTovixAlgCoreSonarContactData* pcContacts = nullptr;

public Q_SLOTS:
    void showGrid(bool on);
    void showMap(bool on);
    void rotate(int step);

Q_SIGNALS:
    void autoIntensityUpdateDone();
    void autoIntensityUpdateDoneMultiPpi();

private:
    // The settings byte and one switch of each of the n plots.
    static void setFlagAll(bool on, uint8_t* setting, TovixPlotPolarSpectrogram** plots, int n,
                           bool TovixPlotPolarSpectrogram::*flag);
    void drawContacts();
    void drawSimTargets();
    void applyLook(bool map);
};

#endif
