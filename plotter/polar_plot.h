#ifndef TOVIX_PLOTTER_POLAR_PLOT_H
#define TOVIX_PLOTTER_POLAR_PLOT_H

// A small polar plot on Qwt's scale classes and QPainter: an azimuth scale
// laid around the full circle from an adjustable origin, a radius scale from
// the pole outwards, and items drawn on a canvas in z order (grid, raster,
// markers, curves).  Panner, magnifier and pickers work on the canvas.
//
// Geometry.  An azimuth value a of the scale interval [a0, a1] lies at the
// mathematical angle theta = origin + (a - a0) / (a1 - a0) * 2 pi
// (counter-clockwise from the right, y up).  A radius r of [r0, r1] lies at
// the distance (r - r0) / (r1 - r0) * R from the pole, R being the largest
// circle that fits the canvas with room for the rim labels.  Zoom: factor f
// (0 < f <= 1) magnifies by 1 / f around the zoom position, which then lies
// at the canvas centre.  At f = 1 the pole is at the centre whatever the zoom
// position: the whole plot is shown and a drag does nothing (the panner only
// moves a magnified picture, so plot and an owner's map never part).
//
// GUI thread only.  Rasters are filled on worker threads (row-parallel)
// joined before drawing.

#include <QFrame>
#include <QList>
#include <QVector>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>

#include <qwt_interval.h>
#include <qwt_point_polar.h>
#include <qwt_scale_div.h>
#include <qwt_series_data.h>
#include <qwt_text.h>

#include <QMetaType>

#include <cmath>

class QPainter;
class QwtAbstractScaleDraw;
class QwtColorMap;
class QwtRasterData;
class QwtRoundScaleDraw;
class QwtScaleDraw;
class QwtSymbol;
class TovixPolarPlot;

// Nearest integer, halves away from zero (the rounding of the sonar plots).
inline int tovixRoundHalfAway(double v)
{
    return static_cast<int>(std::round(v));
}

// What mapping canvas pixels to polar points needs, taken once (see
// TovixPolarPlot::geometry).
struct TovixPolarGeometry
{
    double cx, cy;    // canvas point of the zoom centre (the pole at factor 1)
    double zx, zy;    // offset of the zoom position from the pole, pixels at factor 1
    double factor;    // zoom factor
    double radius;    // pixels of the outer circle at factor 1
    double r0, r1;    // radius interval
    double a0, a1;    // azimuth interval
    double origin;    // radians
    // The polar point of a canvas position.
    void toPolar(double px, double py, double* azimuth, double* rad) const
    {
        const double x = (px - cx) * factor + zx;
        const double y = (py - cy) * factor + zy;
        *rad = r0 + std::sqrt(x * x + y * y) / radius * (r1 - r0);
        const double twoPi = 2.0 * M_PI;
        double t = std::fmod((std::atan2(-y, x) - origin) / twoPi, 1.0);
        if (t < 0.0)
            t += 1.0;
        *azimuth = a0 + t * (a1 - a0);
    }
};

// Runs fill(rowBegin, rowEnd) over bands of rows on up to threadCount
// threads (0: one per processor), joined before it returns.
void tovixPolarForRowBands(int rows, unsigned threadCount, const std::function<void(int, int)>& fill);

// Scales and axes of the polar plot.
enum
{
    TOVIX_POLAR_SCALE_AZIMUTH = 0,
    TOVIX_POLAR_SCALE_RADIUS = 1,
    TOVIX_POLAR_NUM_SCALES = 2
};
enum
{
    TOVIX_POLAR_AXIS_AZIMUTH = 0,
    TOVIX_POLAR_AXIS_LEFT = 1,
    TOVIX_POLAR_AXIS_RIGHT = 2,
    TOVIX_POLAR_AXIS_TOP = 3,
    TOVIX_POLAR_AXIS_BOTTOM = 4,
    TOVIX_POLAR_NUM_AXES = 5
};

// Something drawn on the canvas.  An attached item belongs to the plot,
// which deletes it with itself or when detachItems is asked to.
class TovixPolarItem
{
public:
    enum Rtti
    {
        Rtti_Grid = 1,
        Rtti_Spectrogram = 2,
        Rtti_Marker = 3,
        Rtti_Curve = 4
    };
    virtual ~TovixPolarItem();
    virtual int rtti() const = 0;
    virtual void draw(QPainter* painter, const TovixPolarPlot* plot, const QRectF& canvasRect) const = 0;
    void attach(TovixPolarPlot* plot);
    void detach() { attach(nullptr); }
    TovixPolarPlot* plot() const { return m_plot; }
    double z() const { return m_z; }
    void setZ(double z);
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }

private:
    friend class TovixPolarPlot;
    TovixPolarPlot* m_plot = nullptr;
    double m_z = 0.0;
    bool m_visible = true;
};

class TovixPolarCanvas : public QFrame
{
    Q_OBJECT
public:
    explicit TovixPolarCanvas(TovixPolarPlot* plot);
    TovixPolarPlot* plot() const { return m_plot; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TovixPolarPlot* m_plot;
};

class TovixPolarPlot : public QFrame
{
    Q_OBJECT
public:
    explicit TovixPolarPlot(QWidget* parent = nullptr);
    ~TovixPolarPlot() override;

    TovixPolarCanvas* canvas() const { return m_canvas; }

    // Radians, counter-clockwise from the right.
    void setAzimuthOrigin(double origin);
    double azimuthOrigin() const { return m_origin; }
    // Interval and divisions of a scale; step 0 chooses it (at most 8
    // major steps).
    void setScale(int scaleId, double min, double max, double step = 0.0);
    void setScaleMaxMinor(int scaleId, int maxMinor);
    int scaleMaxMinor(int scaleId) const;
    const QwtScaleDiv& scaleDiv(int scaleId) const;

    // Zoom position and factor (clamped to (0, 1]); both emit layoutChanged.
    void zoom(const QwtPointPolar& pos, double factor);
    void unzoom();
    const QwtPointPolar& zoomPos() const { return m_zoomPos; }
    double zoomFactor() const { return m_zoomFactor; }

    void setPlotBackground(const QBrush& brush);
    const QBrush& plotBackground() const { return m_background; }
    void setAutoReplot(bool on) { m_autoReplot = on; }
    bool autoReplot() const { return m_autoReplot; }
    // Repaints the canvas now (offscreen tests grab afterwards).
    void replot();
    // Asks for a repaint when auto-replot is on.
    void autoRefresh();
    int replotCount() const { return m_replots; }

    // Pixels from the pole to the outer circle at zoom factor 1 and the
    // canvas point of the pole at zoom factor 1.
    double plotRadius() const;
    QPointF poleCenter() const;
    TovixPolarGeometry geometry() const;
    // Canvas pixel of a polar point and back (the plot's own geometry,
    // current zoom).
    QPointF transform(const QwtPointPolar& p) const;
    QwtPointPolar invTransform(const QPointF& pos) const;
    // Angle (radians, counter-clockwise) of an azimuth value, and back.
    double azimuthToAngle(double azimuth) const;
    double angleToAzimuth(double angle) const;

    const QList<TovixPolarItem*>& itemList() const { return m_items; }
    // Detaches every item of a kind (0: all), deleting them with autoDelete.
    void detachItems(int rtti = 0, bool autoDelete = true);

    // Draws the items into a painter over a canvas rectangle.
    void drawCanvas(QPainter* painter, const QRectF& canvasRect) const;
    // Text an active picker shows at a canvas position (empty: none).
    void setTrackerOverlay(const QwtText& text, const QPointF& pos);

Q_SIGNALS:
    // Geometry changed: zoom, scales, origin or size.
    void layoutChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TovixPolarItem;
    void insertItem(TovixPolarItem* item);
    void removeItem(TovixPolarItem* item);
    void sortItems();

    TovixPolarCanvas* m_canvas = nullptr;
    double m_origin = 0.0;
    QwtInterval m_interval[TOVIX_POLAR_NUM_SCALES];
    QwtScaleDiv m_div[TOVIX_POLAR_NUM_SCALES];
    int m_maxMinor[TOVIX_POLAR_NUM_SCALES] = {5, 5};
    double m_step[TOVIX_POLAR_NUM_SCALES] = {0.0, 0.0};
    QwtPointPolar m_zoomPos;
    double m_zoomFactor = 1.0;
    QBrush m_background;
    bool m_autoReplot = false;
    int m_replots = 0;
    QList<TovixPolarItem*> m_items;
    QwtText m_trackerText;
    QPointF m_trackerPos;
};

// Rings and spokes at the scale ticks, the rim with its azimuth scale and
// up to four range axes along the horizontal and vertical through the pole.
class TovixPolarGrid : public TovixPolarItem
{
public:
    TovixPolarGrid();
    ~TovixPolarGrid() override;
    int rtti() const override { return Rtti_Grid; }
    void draw(QPainter* painter, const TovixPolarPlot* plot, const QRectF& canvasRect) const override;

    void setPen(const QPen& pen);  // major pen of both scales
    void setMajorGridPen(int scaleId, const QPen& pen) { m_majorPen[scaleId] = pen; }
    void setMinorGridPen(int scaleId, const QPen& pen) { m_minorPen[scaleId] = pen; }
    QPen majorGridPen(int scaleId) const { return m_majorPen[scaleId]; }
    QPen minorGridPen(int scaleId) const { return m_minorPen[scaleId]; }
    void showGrid(int scaleId, bool on) { m_showGrid[scaleId] = on; }
    void showMinorGrid(int scaleId, bool on) { m_showMinor[scaleId] = on; }
    bool isGridVisible(int scaleId) const { return m_showGrid[scaleId]; }
    bool isMinorGridVisible(int scaleId) const { return m_showMinor[scaleId]; }
    void showAxis(int axisId, bool on) { m_showAxis[axisId] = on; }
    bool isAxisVisible(int axisId) const { return m_showAxis[axisId]; }
    void setAxisPen(int axisId, const QPen& pen) { m_axisPen[axisId] = pen; }
    QPen axisPen(int axisId) const { return m_axisPen[axisId]; }
    // The grid takes the scale draw over (azimuth: a QwtRoundScaleDraw).
    void setAzimuthScaleDraw(QwtRoundScaleDraw* draw);
    void setScaleDraw(int axisId, QwtScaleDraw* draw);
    QwtRoundScaleDraw* azimuthScaleDraw() const { return m_azimuthDraw; }
    QwtScaleDraw* scaleDraw(int axisId) const;
    // Where the labels of the rim and of the range axes are drawn on the
    // canvas: only labels that lie inside the canvas and clear of each other
    // are drawn, so a small plot shows fewer of them.
    QVector<QRectF> labelRects(const TovixPolarPlot* plot) const;

private:
    // The azimuth scale with the labels that fit as its major ticks (the
    // others become minor ticks), and the range axis likewise; the kept
    // labels' rectangles are appended to pRects.
    QwtScaleDiv fittedAzimuthDiv(const TovixPolarPlot* plot, QVector<QRectF>* pRects) const;
    QwtScaleDiv fittedRangeDiv(int axisId, const TovixPolarPlot* plot, QVector<QRectF>* pRects) const;

    QPen m_majorPen[TOVIX_POLAR_NUM_SCALES];
    QPen m_minorPen[TOVIX_POLAR_NUM_SCALES];
    bool m_showGrid[TOVIX_POLAR_NUM_SCALES] = {true, true};
    bool m_showMinor[TOVIX_POLAR_NUM_SCALES] = {false, false};
    bool m_showAxis[TOVIX_POLAR_NUM_AXES] = {true, false, false, false, false};
    QPen m_axisPen[TOVIX_POLAR_NUM_AXES];
    QwtRoundScaleDraw* m_azimuthDraw = nullptr;
    QwtScaleDraw* m_axisDraw[TOVIX_POLAR_NUM_AXES] = {};
};

// A raster over the polar plane: value(azimuth, radius) of the data through
// the colour map for every canvas pixel inside the radius interval; NaN is
// left transparent.  Rows are filled on up to renderThreadCount threads
// (0: one per processor).
class TovixPolarSpectrogram : public TovixPolarItem
{
public:
    TovixPolarSpectrogram();
    ~TovixPolarSpectrogram() override;
    int rtti() const override { return Rtti_Spectrogram; }
    void draw(QPainter* painter, const TovixPolarPlot* plot, const QRectF& canvasRect) const override;

    void setData(QwtRasterData* data);  // taken over
    QwtRasterData* data() const { return m_data; }
    void setColorMap(QwtColorMap* map);  // taken over
    const QwtColorMap* colorMap() const { return m_colorMap; }
    void setRenderThreadCount(unsigned count) { m_threads = count; }
    unsigned renderThreadCount() const { return m_threads; }
    // The raster of a canvas rectangle as drawn (ARGB32).
    virtual QImage renderImage(const TovixPolarPlot* plot, const QRectF& canvasRect) const;

private:
    QwtRasterData* m_data = nullptr;
    QwtColorMap* m_colorMap = nullptr;
    unsigned m_threads = 0;
};

// A symbol with a label at a polar position.
class TovixPolarMarker : public TovixPolarItem
{
public:
    TovixPolarMarker() = default;
    ~TovixPolarMarker() override;
    int rtti() const override { return Rtti_Marker; }
    void draw(QPainter* painter, const TovixPolarPlot* plot, const QRectF& canvasRect) const override;
    void setPosition(const QwtPointPolar& pos) { m_pos = pos; }
    QwtPointPolar position() const { return m_pos; }
    void setSymbol(const QwtSymbol* symbol);  // taken over
    const QwtSymbol* symbol() const { return m_symbol; }
    void setLabel(const QwtText& label) { m_label = label; }
    QwtText label() const { return m_label; }
    void setLabelAlignment(Qt::Alignment align) { m_align = align; }
    Qt::Alignment labelAlignment() const { return m_align; }

private:
    QwtPointPolar m_pos;
    const QwtSymbol* m_symbol = nullptr;
    QwtText m_label;
    Qt::Alignment m_align = Qt::AlignCenter;
};

// A polyline through polar points.
class TovixPolarCurve : public TovixPolarItem
{
public:
    TovixPolarCurve() = default;
    ~TovixPolarCurve() override;
    int rtti() const override { return Rtti_Curve; }
    void draw(QPainter* painter, const TovixPolarPlot* plot, const QRectF& canvasRect) const override;
    void setData(QwtSeriesData<QwtPointPolar>* data);  // taken over
    QwtSeriesData<QwtPointPolar>* data() const { return m_data; }
    void setPen(const QPen& pen) { m_pen = pen; }
    QPen pen() const { return m_pen; }

private:
    QwtSeriesData<QwtPointPolar>* m_data = nullptr;
    QPen m_pen;
};

// Mouse helpers on the canvas.  Each filters the canvas's events.

// A drag with one button and its modifiers: press starts it, every move
// gives the movement since the last position, release ends it.
struct TovixPolarDrag
{
    explicit TovixPolarDrag(Qt::MouseButton b) : button(b) {}
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool dragging = false;
    QPoint last;
    // True for a move during the drag, with its movement in *delta.
    bool follow(const QEvent* event, QPoint* delta);
};

// Drag with the left button moves a magnified picture: the zoom position
// follows the mouse.  Nothing at zoom factor 1.
class TovixPolarPanner : public QObject
{
    Q_OBJECT
public:
    explicit TovixPolarPanner(TovixPolarCanvas* canvas);
    void setMouseButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Moves the picture by (dx, dy) pixels (what a drag does).
    void moveCanvas(int dx, int dy);

Q_SIGNALS:
    void panned(int dx, int dy);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TovixPolarCanvas* m_canvas;
    TovixPolarDrag m_drag{Qt::LeftButton};
};

// The wheel (and a vertical drag with the mouse button) zooms around the
// current zoom position: each wheel step scales the factor by wheelFactor
// (forward: in).  The factor stays within [1e-3, 1].
class TovixPolarMagnifier : public QObject
{
    Q_OBJECT
public:
    explicit TovixPolarMagnifier(TovixPolarCanvas* canvas);
    void setMouseButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void setWheelFactor(double factor) { m_wheelFactor = factor; }
    double wheelFactor() const { return m_wheelFactor; }
    // factor > 1 zooms out, < 1 in.
    void rescale(double factor);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TovixPolarCanvas* m_canvas;
    TovixPolarDrag m_drag{Qt::RightButton};
    double m_wheelFactor = 0.9;
};

// A point picker: active while its button (with its modifiers) is held,
// shows trackerTextPolar at the mouse while active (when the tracker mode
// asks for it) and emits selected on release.
class TovixPolarPicker : public QObject
{
    Q_OBJECT
public:
    enum TrackerMode
    {
        AlwaysOff,
        ActiveOnly,
        AlwaysOn
    };
    explicit TovixPolarPicker(TovixPolarCanvas* canvas);
    ~TovixPolarPicker() override;
    void setMousePattern(Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    Qt::MouseButton mouseButton() const { return m_button; }
    void setTrackerMode(TrackerMode mode) { m_trackerMode = mode; }
    TrackerMode trackerMode() const { return m_trackerMode; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    bool isActive() const { return m_active; }
    TovixPolarPlot* plot() const { return m_canvas->plot(); }
    virtual QwtText trackerTextPolar(const QwtPointPolar& pos) const;

Q_SIGNALS:
    void selected(const QwtPointPolar& pos);
    void moved(const QwtPointPolar& pos);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void track(const QPoint& pos);
    TovixPolarCanvas* m_canvas;
    Qt::MouseButton m_button = Qt::LeftButton;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    TrackerMode m_trackerMode = ActiveOnly;
    bool m_enabled = true;
    bool m_active = false;
};

Q_DECLARE_METATYPE(QwtPointPolar)

#endif
