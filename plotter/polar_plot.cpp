// Polar plot on Qwt's scale classes and QPainter.

#include "plotter/polar_plot.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <functional>
#include <cmath>
#include <vector>

#include <qwt_color_map.h>
#include <qwt_raster_data.h>
#include <qwt_round_scale_draw.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_symbol.h>

namespace
{
// One full turn in radians. The azimuth scale is stretched over it whatever its own bounds are, so
// a scale from 0 to 360 fills the circle just as one from 0 to 2 pi does.
const double kTwoPi = 2.0 * M_PI;
// Room around the outer circle for the rim's ticks and labels: at least
// this, more when the widest bearing label needs it.
const double kRimMargin = 28.0;

// Render threads of a raster: the thread sanitizer cannot see the joins of
// Qt's thread pool, so its build fills rows on the GUI thread alone.
#if defined(__SANITIZE_THREAD__)
const bool kSerialRaster = true;
#else
const bool kSerialRaster = false;
#endif

}  // namespace

// ------------------------------------------------------------ geometry

TovixPolarGeometry TovixPolarPlot::geometry() const
{
    // Gathers everything a pixel conversion needs into one plain value. renderImage takes it once
    // and uses it on its worker threads, which then need not touch the widget, its font or its
    // scales.
    TovixPolarGeometry g;
    const QPointF c = poleCenter();
    g.cx = c.x();
    g.cy = c.y();
    g.factor = m_zoomFactor;
    g.radius = plotRadius();
    const QwtScaleDiv& rd = m_div[TOVIX_POLAR_SCALE_RADIUS];
    const QwtScaleDiv& ad = m_div[TOVIX_POLAR_SCALE_AZIMUTH];
    g.r0 = rd.lowerBound();
    g.r1 = rd.upperBound();
    g.a0 = ad.lowerBound();
    g.a1 = ad.upperBound();
    g.origin = m_origin;
    g.zx = g.zy = 0.0;
    // At full view the zoom position is ignored and the pole sits in the middle of the canvas.
    if (g.factor < 1.0)
    {
        // The zoom centre as a pixel offset from the pole, measured before magnification. With a
        // range of 0 to 1000, a plot radius of 200 and a zoom position at radius 500 straight up,
        // rr is 100 and the offset is (0, -100); y is negated because screen y grows downwards. An
        // empty radius range gives 0 instead of a division by zero.
        const double rr = g.r1 != g.r0 ? (m_zoomPos.radius() - g.r0) / (g.r1 - g.r0) * g.radius : 0.0;
        const double th = azimuthToAngle(m_zoomPos.azimuth());
        g.zx = rr * std::cos(th);
        g.zy = -rr * std::sin(th);
    }
    return g;
}

// ------------------------------------------------------------ items

TovixPolarItem::~TovixPolarItem()
{
    // An item deleted on its own leaves the plot's list here. detachItems clears m_plot before it
    // deletes, so this step is then skipped.
    if (m_plot != nullptr)
        m_plot->removeItem(this);
}

void TovixPolarItem::attach(TovixPolarPlot* plot)
{
    // Attaching again to the same plot changes nothing, not even the order among items of equal z.
    // Another plot first takes the item out of the old list, and null just detaches it. No repaint
    // is requested; the caller does that.
    if (plot == m_plot)
        return;
    if (m_plot != nullptr)
        m_plot->removeItem(this);
    m_plot = plot;
    if (m_plot != nullptr)
        m_plot->insertItem(this);
}

void TovixPolarItem::setZ(double z)
{
    // The new value must be stored before the sort that compares it.
    m_z = z;
    if (m_plot != nullptr)
        m_plot->sortItems();
}

// ------------------------------------------------------------ canvas

TovixPolarCanvas::TovixPolarCanvas(TovixPolarPlot* plot) : QFrame(plot), m_plot(plot)
{
    // With tracking on, move events arrive without a pressed button, which the picker needs for
    // its AlwaysOn tracker.
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
}

void TovixPolarCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF r = contentsRect();
    // With no brush nothing is filled, and the widget's own background stays visible behind the
    // items.
    if (m_plot->plotBackground().style() != Qt::NoBrush)
        painter.fillRect(r, m_plot->plotBackground());
    m_plot->drawCanvas(&painter, r);
}

// ------------------------------------------------------------ plot

TovixPolarPlot::TovixPolarPlot(QWidget* parent) : QFrame(parent)
{
    // The canvas has to exist before the two setScale calls, since these can lead through
    // autoRefresh to replot, which uses it.
    m_canvas = new TovixPolarCanvas(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_canvas);
    // A quarter-pi step over the full turn gives nine major ticks, the last of them in the same
    // direction as the first; the grid leaves that one out.
    setScale(TOVIX_POLAR_SCALE_AZIMUTH, 0.0, kTwoPi, M_PI / 4.0);
    setScale(TOVIX_POLAR_SCALE_RADIUS, 0.0, 1000.0);
}

TovixPolarPlot::~TovixPolarPlot()
{
    // Type 0 stands for all items, and they are deleted. An item still attached at this point must
    // therefore have been made with new and have no other owner.
    detachItems(0, true);
}

void TovixPolarPlot::setAzimuthOrigin(double origin)
{
    m_origin = origin;
    emit layoutChanged();
    autoRefresh();
}

void TovixPolarPlot::setScale(int scaleId, double min, double max, double step)
{
    if (scaleId < 0 || scaleId >= TOVIX_POLAR_NUM_SCALES)
        return;
    // Interval and step are kept beside the finished division because setScaleMaxMinor needs them
    // to build it again.
    m_interval[scaleId] = QwtInterval(min, max);
    m_step[scaleId] = step;
    QwtLinearScaleEngine engine(10);
    // A step of 0 lets the engine choose, with at most 8 major steps: 0 to 1000 is divided by 200.
    // The division is complete before layoutChanged goes out, so listeners read the new one.
    m_div[scaleId] = engine.divideScale(min, max, 8, m_maxMinor[scaleId], step);
    emit layoutChanged();
    autoRefresh();
}

void TovixPolarPlot::setScaleMaxMinor(int scaleId, int maxMinor)
{
    if (scaleId < 0 || scaleId >= TOVIX_POLAR_NUM_SCALES)
        return;
    m_maxMinor[scaleId] = maxMinor;
    setScale(scaleId, m_interval[scaleId].minValue(), m_interval[scaleId].maxValue(), m_step[scaleId]);
}

int TovixPolarPlot::scaleMaxMinor(int scaleId) const
{
    // The index is not checked here or in scaleDiv, so it must be one of the valid scale ids.
    return m_maxMinor[scaleId];
}

const QwtScaleDiv& TovixPolarPlot::scaleDiv(int scaleId) const
{
    return m_div[scaleId];
}

// The factor is the part of the plot that stays visible: 1 shows the whole of it and 0.5 magnifies
// twice, with pos moved to the middle of the canvas. Values above 1 are cut to 1.
void TovixPolarPlot::zoom(const QwtPointPolar& pos, double factor)
{
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // factors.
    if (!(factor > 0.0))
        return;
    m_zoomFactor = std::min(factor, 1.0);
    m_zoomPos = pos;
    emit layoutChanged();
    autoRefresh();
}

void TovixPolarPlot::unzoom()
{
    zoom(QwtPointPolar(), 1.0);
}

void TovixPolarPlot::setPlotBackground(const QBrush& brush)
{
    m_background = brush;
    autoRefresh();
}

void TovixPolarPlot::replot()
{
    // Counts the requests, not the paints: update() only schedules a paint, and several requests
    // before the next one are merged.
    ++m_replots;
    m_canvas->update();
}

void TovixPolarPlot::autoRefresh()
{
    if (m_autoReplot)
        replot();
}

// The radius of the unmagnified disc in pixels. On a canvas of 200 by 100, half is 50 and the
// margin is capped at a quarter of that, 12.5, although kRimMargin asks for 28; the radius is
// 37.5. It is at least 1, even on an empty canvas, so that it can serve as a divisor.
double TovixPolarPlot::plotRadius() const
{
    const QRect r = m_canvas->contentsRect();
    const QFontMetrics fm(m_canvas->font());
    const double half = 0.5 * std::min(r.width(), r.height());
    // A small plot keeps most of its room for the disc; the bearing labels
    // that no longer fit beside it are left out (TovixPolarGrid).
    const double margin =
        std::min(std::max(kRimMargin, fm.horizontalAdvance(QStringLiteral("-135\u00b0")) + 12.0), 0.25 * half);
    return std::max(1.0, half - margin);
}

QPointF TovixPolarPlot::poleCenter() const
{
    const QRect r = m_canvas->contentsRect();
    return QPointF(r.x() + 0.5 * r.width(), r.y() + 0.5 * r.height());
}

// Angles count counterclockwise from the 3 o'clock direction, with the scale's lower bound placed
// at the origin. With origin 0 and a scale of 0 to 2 pi, the azimuth pi / 2 points straight up.
double TovixPolarPlot::azimuthToAngle(double azimuth) const
{
    const QwtScaleDiv& d = m_div[TOVIX_POLAR_SCALE_AZIMUTH];
    const double w = d.upperBound() - d.lowerBound();
    return m_origin + (w != 0.0 ? (azimuth - d.lowerBound()) / w * kTwoPi : 0.0);
}

double TovixPolarPlot::angleToAzimuth(double angle) const
{
    const QwtScaleDiv& d = m_div[TOVIX_POLAR_SCALE_AZIMUTH];
    // fmod keeps the sign of its argument, so a negative part of a turn is moved up by one. With
    // origin 0 the angle -pi / 2 gives -0.25, then 0.75, which is 1.5 pi on a scale of 0 to 2 pi.
    double t = std::fmod((angle - m_origin) / kTwoPi, 1.0);
    if (t < 0.0)
        t += 1.0;
    return d.lowerBound() + t * (d.upperBound() - d.lowerBound());
}

// Scales the radius to pixels, turns it into x and y around the pole, subtracts the zoom centre
// and magnifies. With the canvas middle at (200, 200), a plot radius of 150 and a range of 0 to
// 1000, azimuth pi / 2 at radius 500 lands at (200, 125); zoomed to 0.5 about the pole it lands at
// (200, 50). Radii beyond the range are not cut and land outside the rim.
QPointF TovixPolarPlot::transform(const QwtPointPolar& p) const
{
    const TovixPolarGeometry g = geometry();
    const double rr = g.r1 != g.r0 ? (p.radius() - g.r0) / (g.r1 - g.r0) * g.radius : 0.0;
    const double th = azimuthToAngle(p.azimuth());
    const double x = rr * std::cos(th), y = -rr * std::sin(th);
    return QPointF(g.cx + (x - g.zx) / g.factor, g.cy + (y - g.zy) / g.factor);
}

QwtPointPolar TovixPolarPlot::invTransform(const QPointF& pos) const
{
    double azimuth, radius;
    // Uses the same conversion as the raster, so a picked position and the raster pixel under it
    // agree.
    geometry().toPolar(pos.x(), pos.y(), &azimuth, &radius);
    return QwtPointPolar(azimuth, radius);
}

void TovixPolarPlot::detachItems(int rtti, bool autoDelete)
{
    // One pass: the kept items stay in order, the others leave together.
    QList<TovixPolarItem*> kept, gone;
    // The condition selects the list: an item is kept only when a type was asked for and it has
    // another one.
    for (TovixPolarItem* item : m_items)
        (rtti != 0 && item->rtti() != rtti ? kept : gone).append(item);
    m_items = kept;
    for (TovixPolarItem* item : gone)
    {
        // Must be cleared before the delete, or the item's destructor would call back into the
        // plot. Without autoDelete the items live on unattached and the caller has to look after
        // them.
        item->m_plot = nullptr;
        if (autoDelete)
            delete item;
    }
}

void TovixPolarPlot::insertItem(TovixPolarItem* item)
{
    // After every item of the same or a lower z: attachment order within a z.
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), item,
                                     [](const TovixPolarItem* a, const TovixPolarItem* b) { return a->z() < b->z(); });
    m_items.insert(at, item);
}

void TovixPolarPlot::removeItem(TovixPolarItem* item)
{
    m_items.removeOne(item);
}

void TovixPolarPlot::sortItems()
{
    // A stable sort, so that items of equal z keep their order of attachment, as insertItem
    // arranges it.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const TovixPolarItem* a, const TovixPolarItem* b) { return a->z() < b->z(); });
}

void TovixPolarPlot::drawCanvas(QPainter* painter, const QRectF& canvasRect) const
{
    // The list is sorted by z, so later items cover earlier ones.
    for (const TovixPolarItem* item : m_items)
    {
        if (!item->isVisible())
            continue;
        // Each item gets its own saved painter state, so pens, brushes, hints and clipping set by
        // one do not reach the next.
        painter->save();
        painter->setClipRect(canvasRect);
        item->draw(painter, this, canvasRect);
        painter->restore();
    }
    if (!m_trackerText.isEmpty())
    {
        const QSizeF sz = m_trackerText.textSize(painter->font());
        // Places the text to the upper right of the cursor. A text of 60 by 14 at cursor (100, 50)
        // gets its top left corner at (108, 32) and ends 4 pixels above the cursor.
        QRectF r(m_trackerPos + QPointF(8, -sz.height() - 4), sz);
        // Kept inside the canvas.
        if (r.right() > canvasRect.right())
            r.moveRight(canvasRect.right());
        if (r.top() < canvasRect.top())
            r.moveTop(canvasRect.top());
        m_trackerText.draw(painter, r);
    }
}

void TovixPolarPlot::setTrackerOverlay(const QwtText& text, const QPointF& pos)
{
    m_trackerText = text;
    m_trackerPos = pos;
    // Calls update() and not replot(), so tracker moves do not add to the replot count. The whole
    // canvas is still painted again, all items included.
    m_canvas->update();
}

void TovixPolarPlot::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    emit layoutChanged();
}

// ------------------------------------------------------------ grid

TovixPolarGrid::TovixPolarGrid()
{
    for (int i = 0; i < TOVIX_POLAR_NUM_SCALES; ++i)
    {
        // Width 0 is a cosmetic pen, one pixel wide under any painter scaling.
        m_majorPen[i] = QPen(Qt::gray, 0, Qt::SolidLine);
        m_minorPen[i] = QPen(Qt::lightGray, 0, Qt::DotLine);
    }
    for (QPen& pen : m_axisPen)
        pen = QPen(Qt::black, 1);
    m_azimuthDraw = new QwtRoundScaleDraw;
    for (int a = TOVIX_POLAR_AXIS_LEFT; a < TOVIX_POLAR_NUM_AXES; ++a)
    {
        m_axisDraw[a] = new QwtScaleDraw;
        // The top and bottom axes run vertically from the pole, so they need a vertical scale; the
        // left and right ones run horizontally.
        m_axisDraw[a]->setAlignment(a == TOVIX_POLAR_AXIS_TOP || a == TOVIX_POLAR_AXIS_BOTTOM
                                        ? QwtScaleDraw::LeftScale
                                        : QwtScaleDraw::BottomScale);
    }
}

TovixPolarGrid::~TovixPolarGrid()
{
    delete m_azimuthDraw;
    for (QwtScaleDraw* d : m_axisDraw)
        delete d;
}

void TovixPolarGrid::setPen(const QPen& pen)
{
    m_majorPen[TOVIX_POLAR_SCALE_AZIMUTH] = pen;
    m_majorPen[TOVIX_POLAR_SCALE_RADIUS] = pen;
}

void TovixPolarGrid::setAzimuthScaleDraw(QwtRoundScaleDraw* draw)
{
    // The grid owns its scale draws. Passing the one already set must do nothing, because the
    // delete below would destroy the object that is kept; null is ignored, so the old one stays.
    if (draw == m_azimuthDraw || draw == nullptr)
        return;
    delete m_azimuthDraw;
    m_azimuthDraw = draw;
}

void TovixPolarGrid::setScaleDraw(int axisId, QwtScaleDraw* draw)
{
    // The azimuth axis is refused here because it has a round scale draw with its own setter.
    if (axisId <= TOVIX_POLAR_AXIS_AZIMUTH || axisId >= TOVIX_POLAR_NUM_AXES || draw == nullptr ||
        draw == m_axisDraw[axisId])
        return;
    delete m_axisDraw[axisId];
    m_axisDraw[axisId] = draw;
}

QwtScaleDraw* TovixPolarGrid::scaleDraw(int axisId) const
{
    return axisId > TOVIX_POLAR_AXIS_AZIMUTH && axisId < TOVIX_POLAR_NUM_AXES ? m_axisDraw[axisId] : nullptr;
}

namespace
{

// The major ticks whose labels (rectangles from rectOf) lie inside the room
// and clear of the labels kept before them; the others join the minor
// ticks.
QwtScaleDiv keepFittingLabels(const QwtScaleDiv& div, const QRectF& room,
                              const std::function<QRectF(double)>& rectOf, QVector<QRectF>* pRects)
{
    const double kGap = 2.0;
    // Starts from the existing minor ticks, so a major tick that loses its label joins them and
    // still shows a short mark.
    QList<double> kept, dropped = div.ticks(QwtScaleDiv::MinorTick);
    QVector<QRectF> rects;
    for (double v : div.ticks(QwtScaleDiv::MajorTick))
    {
        const QRectF r = rectOf(v);
        // An empty rectangle means that this tick has no label to draw. It is dropped to the minor
        // ticks like one that does not fit.
        bool bFits = !r.isEmpty() && room.contains(r);
        // Earlier ticks win. With labels spanning 0 to 30, 20 to 50 and 40 to 70 pixels, the
        // second hits the first and is dropped, and the third is kept because only the first one,
        // widened to 32, counts.
        for (const QRectF& k : rects)
            bFits = bFits && !k.adjusted(-kGap, -kGap, kGap, kGap).intersects(r);
        if (bFits)
        {
            kept << v;
            rects << r;
        }
        else
            dropped << v;
    }
    // The list is output only: rectangles already in it are not tested against the new ones.
    if (pRects != nullptr)
        *pRects += rects;
    // The bounds stay those of the given division, so dropping labels does not move the remaining
    // ticks.
    QwtScaleDiv fitted(div.lowerBound(), div.upperBound());
    fitted.setTicks(QwtScaleDiv::MajorTick, kept);
    fitted.setTicks(QwtScaleDiv::MediumTick, div.ticks(QwtScaleDiv::MediumTick));
    fitted.setTicks(QwtScaleDiv::MinorTick, dropped);
    return fitted;
}

}  // namespace

// Besides returning the division, this sets centre, radius and angle range on the round scale
// draw, although the method is const. draw() relies on that and sets none of these itself, so it
// must call this before it paints the rim.
QwtScaleDiv TovixPolarGrid::fittedAzimuthDiv(const TovixPolarPlot* plot, QVector<QRectF>* pRects) const
{
    const QwtScaleDiv& ad = plot->scaleDiv(TOVIX_POLAR_SCALE_AZIMUTH);
    if (m_azimuthDraw == nullptr)
        return ad;
    const QwtScaleDiv& rd = plot->scaleDiv(TOVIX_POLAR_SCALE_RADIUS);
    const QPointF pole = plot->transform(QwtPointPolar(ad.lowerBound(), rd.lowerBound()));
    // The rim as seen on the screen grows with the zoom: a plot radius of 150 at factor 0.5 gives
    // 300 pixels.
    const double outer = plot->plotRadius() / plot->zoomFactor();
    QwtRoundScaleDraw* d = m_azimuthDraw;
    // The grid draws the rim circle itself, so the scale's own arc is switched off.
    d->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    d->setScaleDiv(ad);
    d->setRadius(outer);
    d->moveCenter(pole);
    // Converts radians counterclockwise from 3 o'clock to Qwt's degrees clockwise from 12 o'clock.
    // Origin 0 gives 90, origin pi / 2 gives 0, and origin pi gives -90, which becomes 270.
    double start = std::fmod(90.0 - plot->azimuthOrigin() * 180.0 / M_PI, 360.0);
    if (start < 0.0)
        start += 360.0;
    // The end lies below the start so that bearings run counterclockwise, as in azimuthToAngle.
    // With start brought into 0 to 360, both ends stay within the -360 to 360 that the round scale
    // accepts.
    d->setAngleRange(start, start - 360.0);
    const QFont font = plot->canvas()->font();
    // As the round scale places a label: beyond the ticks, centred on the
    // bearing's direction.
    auto rectOf = [d, &font, &ad](double v) {
        if (v >= ad.upperBound() && ad.upperBound() - ad.lowerBound() >= kTwoPi - 1e-12)
            return QRectF();  // the upper bound is the lower one again
        const QwtText text = d->label(v);
        if (text.isEmpty())
            return QRectF();
        double radius = d->radius();
        if (d->hasComponent(QwtAbstractScaleDraw::Ticks))
            radius += d->spacing() + d->tickLength(QwtScaleDiv::MajorTick);
        const QSizeF size = text.textSize(font);
        const double arc = d->scaleMap().transform(v) * M_PI / 180.0;
        // Sine for x and minus cosine for y, because the arc counts clockwise from the top. Half
        // the label size is added to the radius to clear the ticks: at 90 degrees, radius 160 and
        // width 40, the label is centred 180 pixels right of the pole and its left edge lies at
        // 160.
        const double x = d->center().x() + (radius + 0.5 * size.width()) * std::sin(arc);
        const double y = d->center().y() - (radius + 0.5 * size.height()) * std::cos(arc);
        return QRectF(x - 0.5 * size.width(), y - 0.5 * size.height(), size.width(), size.height());
    };
    return keepFittingLabels(ad, QRectF(plot->canvas()->contentsRect()), rectOf, pRects);
}

// Like fittedAzimuthDiv, this also places the scale draw, which draw() depends on. The axis spans
// the distance from pole to rim, with the range's lower bound at the pole on all four sides.
QwtScaleDiv TovixPolarGrid::fittedRangeDiv(int axisId, const TovixPolarPlot* plot, QVector<QRectF>* pRects) const
{
    QwtScaleDraw* d = m_axisDraw[axisId];
    const QwtScaleDiv& rd = plot->scaleDiv(TOVIX_POLAR_SCALE_RADIUS);
    const QwtScaleDiv& ad = plot->scaleDiv(TOVIX_POLAR_SCALE_AZIMUTH);
    const QPointF pole = plot->transform(QwtPointPolar(ad.lowerBound(), rd.lowerBound()));
    const double outer = plot->plotRadius() / plot->zoomFactor();
    QwtScaleDiv div = rd;
    QPointF pos = pole;
    switch (axisId)
    {
    case TOVIX_POLAR_AXIS_LEFT:
        // A horizontal scale runs from left to right starting at its position, here the rim.
        // Inverting the division puts the upper bound there and the lower one at the pole.
        div.invert();
        pos = pole - QPointF(outer, 0.0);
        break;
    case TOVIX_POLAR_AXIS_TOP:
        // A vertical scale is placed by its upper end and has its lower bound at the bottom, which
        // is already the pole, so nothing is inverted.
        pos = pole - QPointF(0.0, outer);
        break;
    case TOVIX_POLAR_AXIS_BOTTOM:
        // This axis hangs down from the pole, so the lower bound has to come to its upper end.
        div.invert();
        break;
    default:
        break;
    }
    d->setScaleDiv(div);
    d->move(pos);
    d->setLength(outer);
    const QFont font = plot->canvas()->font();
    auto rectOf = [d, &font](double v) {
        return d->label(v).isEmpty() ? QRectF() : QRectF(d->boundingLabelRect(font, v));
    };
    return keepFittingLabels(div, QRectF(plot->canvas()->contentsRect()), rectOf, pRects);
}

// Goes through the same helpers as draw(), so it reports the labels as they are painted. It moves
// the scale draws as a side effect, and hidden axes add nothing.
QVector<QRectF> TovixPolarGrid::labelRects(const TovixPolarPlot* plot) const
{
    QVector<QRectF> rects;
    if (m_showAxis[TOVIX_POLAR_AXIS_AZIMUTH])
        fittedAzimuthDiv(plot, &rects);
    for (int a = TOVIX_POLAR_AXIS_LEFT; a < TOVIX_POLAR_NUM_AXES; ++a)
        if (m_showAxis[a] && m_axisDraw[a] != nullptr)
        {
            // Each axis keeps its labels clear of the ones kept already.
            QVector<QRectF> axis;
            fittedRangeDiv(a, plot, &axis);
            rects += axis;
        }
    return rects;
}

void TovixPolarGrid::draw(QPainter* painter, const TovixPolarPlot* plot, const QRectF&) const
{
    const QwtScaleDiv& rd = plot->scaleDiv(TOVIX_POLAR_SCALE_RADIUS);
    const QwtScaleDiv& ad = plot->scaleDiv(TOVIX_POLAR_SCALE_AZIMUTH);
    const double r0 = rd.lowerBound(), r1 = rd.upperBound();
    const QPointF pole = plot->transform(QwtPointPolar(ad.lowerBound(), r0));
    const double scale = plot->plotRadius() / plot->zoomFactor();
    const double outer = scale;
    // Pixels from the pole for a range value, magnification included. An empty range gives 0, and
    // the rings are then left out by the test below.
    auto ringRadius = [&](double r) { return r1 != r0 ? (r - r0) / (r1 - r0) * scale : 0.0; };
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);

    // Rings (radius scale) and spokes (azimuth scale), minor under major.
    const int tickTypes[2] = {QwtScaleDiv::MinorTick, QwtScaleDiv::MajorTick};
    for (int tt : tickTypes)
    {
        const bool major = tt == QwtScaleDiv::MajorTick;
        if (m_showGrid[TOVIX_POLAR_SCALE_RADIUS] && (major || m_showMinor[TOVIX_POLAR_SCALE_RADIUS]))
        {
            painter->setPen(major ? m_majorPen[TOVIX_POLAR_SCALE_RADIUS] : m_minorPen[TOVIX_POLAR_SCALE_RADIUS]);
            for (double v : rd.ticks(tt))
            {
                const double rr = ringRadius(v);
                // A ring at the lower bound would have no size, and the one at the upper bound is
                // the rim, drawn with the azimuth axis. A range of 0 to 1000 in steps of 200 gives
                // rings at 200, 400, 600 and 800.
                if (rr > 0.0 && v < r1)
                    painter->drawEllipse(pole, rr, rr);
            }
        }
        if (m_showGrid[TOVIX_POLAR_SCALE_AZIMUTH] && (major || m_showMinor[TOVIX_POLAR_SCALE_AZIMUTH]))
        {
            painter->setPen(major ? m_majorPen[TOVIX_POLAR_SCALE_AZIMUTH] : m_minorPen[TOVIX_POLAR_SCALE_AZIMUTH]);
            for (double v : ad.ticks(tt))
            {
                // The upper bound is the lower one again.
                if (v >= ad.upperBound() && ad.upperBound() - ad.lowerBound() >= kTwoPi - 1e-12)
                    continue;
                const double th = plot->azimuthToAngle(v);
                painter->drawLine(pole, pole + QPointF(std::cos(th) * outer, -std::sin(th) * outer));
            }
        }
    }

    // The rim: circle and azimuth scale.
    QPalette palette;
    if (m_showAxis[TOVIX_POLAR_AXIS_AZIMUTH])
    {
        painter->setPen(m_axisPen[TOVIX_POLAR_AXIS_AZIMUTH]);
        painter->drawEllipse(pole, outer, outer);
        if (m_azimuthDraw != nullptr)
        {
            // Qwt takes the colour of the ticks from WindowText and that of the labels from Text,
            // so the labels stay black whatever the axis pen is.
            palette.setColor(QPalette::WindowText, m_axisPen[TOVIX_POLAR_AXIS_AZIMUTH].color());
            palette.setColor(QPalette::Text, Qt::black);
            // Placed as the round scale draws it (degrees clockwise from 12
            // o'clock), with the labels that fit.
            m_azimuthDraw->setScaleDiv(fittedAzimuthDiv(plot, nullptr));
            painter->setPen(m_axisPen[TOVIX_POLAR_AXIS_AZIMUTH]);
            m_azimuthDraw->draw(painter, palette);
        }
    }

    // Range axes through the pole.
    for (int a = TOVIX_POLAR_AXIS_LEFT; a < TOVIX_POLAR_NUM_AXES; ++a)
    {
        QwtScaleDraw* d = m_axisDraw[a];
        if (!m_showAxis[a] || d == nullptr)
            continue;
        // The argument is evaluated first: it places the scale with the full division, which the
        // fitted one then replaces.
        d->setScaleDiv(fittedRangeDiv(a, plot, nullptr));
        palette.setColor(QPalette::WindowText, m_axisPen[a].color());
        palette.setColor(QPalette::Text, Qt::black);
        painter->setPen(m_axisPen[a]);
        d->draw(painter, palette);
    }
}

// ------------------------------------------------------------ raster

TovixPolarSpectrogram::TovixPolarSpectrogram()
{
    setZ(1.0);
}

TovixPolarSpectrogram::~TovixPolarSpectrogram()
{
    delete m_data;
    delete m_colorMap;
}

void TovixPolarSpectrogram::setData(QwtRasterData* data)
{
    // The spectrogram owns its data and its colour map. The comparison lets a caller set the same
    // object again without having it deleted; null removes it.
    if (data != m_data)
        delete m_data;
    m_data = data;
}

void TovixPolarSpectrogram::setColorMap(QwtColorMap* map)
{
    if (map != m_colorMap)
        delete m_colorMap;
    m_colorMap = map;
}

QImage TovixPolarSpectrogram::renderImage(const TovixPolarPlot* plot, const QRectF& canvasRect) const
{
    const QRect rect = canvasRect.toAlignedRect();
    QImage image(rect.size(), QImage::Format_ARGB32);
    // Starts fully transparent, so pixels that are skipped below let the items underneath show
    // through.
    image.fill(0);
    if (m_data == nullptr || m_colorMap == nullptr || rect.isEmpty())
        return image;
    const TovixPolarGeometry g = plot->geometry();
    const QwtInterval zInterval = m_data->interval(Qt::ZAxis);
    const QwtRasterData* data = m_data;
    const QwtColorMap* map = m_colorMap;
    const int width = rect.width();

    // Runs on several threads at once, each call with its own rows. The value() of the data and
    // the rgb() of the colour map must therefore be callable in parallel, and neither may be
    // changed until the fill is done.
    auto fillRows = [&](int rowBegin, int rowEnd) {
        for (int row = rowBegin; row < rowEnd; ++row)
        {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int col = 0; col < width; ++col)
            {
                double azimuth, radius;
                // Adding half a pixel samples the centre of the pixel and not its corner.
                g.toPolar(rect.x() + col + 0.5, rect.y() + row + 0.5, &azimuth, &radius);
                // Pixels beyond the rim stay transparent, as do those below whose value is NaN.
                if (radius > g.r1)
                    continue;
                const double v = data->value(azimuth, radius);
                if (std::isnan(v))
                    continue;
                line[col] = map->rgb(zInterval, v);
            }
        }
    };

    tovixPolarForRowBands(rect.height(), m_threads, fillRows);
    return image;
}

void tovixPolarForRowBands(int rows, unsigned threadCount, const std::function<void(int, int)>& fill)
{
    // A count of 0 means one thread per processor core. The next line allows no more threads than
    // rows and at least one, so 0 rows ends in a single call fill(0, 0).
    int threads = threadCount == 0 ? QThread::idealThreadCount() : static_cast<int>(threadCount);
    threads = std::max(1, std::min(threads, rows));
    if (kSerialRaster || threads == 1)
    {
        fill(0, rows);
        return;
    }
    // Bands of rows, several per thread so that uneven bands even out.
    const int bands = std::min(rows, threads * 4);
    std::vector<int> bandIndex(bands);
    for (int i = 0; i < bands; ++i)
        bandIndex[i] = i;
    QtConcurrent::blockingMap(bandIndex, [&](int& b) {
        // The end of one band is computed just as the start of the next, so each row is filled
        // exactly once. With 100 rows and 4 threads there are 16 bands: 0 to 6, 6 to 12, and so on
        // up to 93 to 100. The product is formed in long long so that it cannot overflow an int.
        // blockingMap returns after the last band, which keeps the captured references valid.
        fill(static_cast<int>(static_cast<long long>(rows) * b / bands),
             static_cast<int>(static_cast<long long>(rows) * (b + 1) / bands));
    });
}

void TovixPolarSpectrogram::draw(QPainter* painter, const TovixPolarPlot* plot, const QRectF& canvasRect) const
{
    // The image is computed anew at each paint and not cached, so tracker moves also pay for it.
    const QImage image = renderImage(plot, canvasRect);
    painter->drawImage(canvasRect.topLeft(), image);
}

// ------------------------------------------------------------ marker, curve

TovixPolarMarker::~TovixPolarMarker()
{
    delete m_symbol;
}

void TovixPolarMarker::setSymbol(const QwtSymbol* symbol)
{
    // The marker owns its symbol; setting the same one again must not delete it.
    if (symbol != m_symbol)
        delete m_symbol;
    m_symbol = symbol;
}

void TovixPolarMarker::draw(QPainter* painter, const TovixPolarPlot* plot, const QRectF&) const
{
    const QPointF p = plot->transform(m_pos);
    // Stays 0 without a symbol, so the label then keeps just the spacing from the point.
    QSizeF symbolSize(0, 0);
    if (m_symbol != nullptr && m_symbol->style() != QwtSymbol::NoSymbol)
    {
        m_symbol->drawSymbol(painter, p);
        symbolSize = m_symbol->size();
    }
    if (m_label.isEmpty())
        return;
    const QSizeF sz = m_label.textSize(painter->font());
    const double spacing = 2.0;
    QRectF r(QPointF(0, 0), sz);
    // Centred on the point first; each alignment flag then moves one direction only. With the
    // point at x = 100 and a symbol 10 wide, AlignRight puts the left edge of the label at 107.
    r.moveCenter(p);
    if (m_align & Qt::AlignLeft)
        r.moveRight(p.x() - symbolSize.width() / 2 - spacing);
    else if (m_align & Qt::AlignRight)
        r.moveLeft(p.x() + symbolSize.width() / 2 + spacing);
    if (m_align & Qt::AlignTop)
        r.moveBottom(p.y() - symbolSize.height() / 2 - spacing);
    else if (m_align & Qt::AlignBottom)
        r.moveTop(p.y() + symbolSize.height() / 2 + spacing);
    m_label.draw(painter, r);
}

TovixPolarCurve::~TovixPolarCurve()
{
    delete m_data;
}

void TovixPolarCurve::setData(QwtSeriesData<QwtPointPolar>* data)
{
    // The curve owns its samples in the same way.
    if (data != m_data)
        delete m_data;
    m_data = data;
}

void TovixPolarCurve::draw(QPainter* painter, const TovixPolarPlot* plot, const QRectF&) const
{
    // A line needs two points; a single sample draws nothing.
    if (m_data == nullptr || m_data->size() < 2)
        return;
    QPolygonF line;
    line.reserve(static_cast<int>(m_data->size()));
    // Samples are joined by straight lines on the screen, not by arcs, so a round shape needs
    // closely spaced samples. Parts beyond the rim are drawn too, up to the clip of the canvas.
    for (size_t i = 0; i < m_data->size(); ++i)
        line.append(plot->transform(m_data->sample(i)));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(line);
}

// ------------------------------------------------------------ panner

TovixPolarPanner::TovixPolarPanner(TovixPolarCanvas* canvas) : QObject(canvas), m_canvas(canvas)
{
    // As a child of the canvas the panner is destroyed together with it, so m_canvas stays valid
    // for the panner's lifetime.
    canvas->installEventFilter(this);
}

void TovixPolarPanner::setMouseButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    m_drag.button = button;
    m_drag.modifiers = modifiers;
}

void TovixPolarPanner::moveCanvas(int dx, int dy)
{
    TovixPolarPlot* plot = m_canvas->plot();
    // The whole plot has nothing to pan, so panned is not emitted then.
    if (plot->zoomFactor() >= 1.0 || (dx == 0 && dy == 0))
        return;
    // The point (dx, dy) before the centre comes to the centre.
    const QwtPointPolar pos = plot->invTransform(plot->poleCenter() - QPointF(dx, dy));
    plot->zoom(pos, plot->zoomFactor());
    emit panned(dx, dy);
}

bool TovixPolarPanner::eventFilter(QObject* object, QEvent* event)
{
    QPoint d;
    if (object == m_canvas && m_drag.follow(event, &d))
    {
        moveCanvas(d.x(), d.y());
        // zoom() repaints only when automatic replotting is on; this covers the other case.
        m_canvas->plot()->replot();
    }
    // The event is passed on, so the magnifier and the picker can watch the same mouse.
    return false;
}

// Follows one drag through press, move and release. It returns true, and writes delta, only for a
// move during a drag.
bool TovixPolarDrag::follow(const QEvent* event, QPoint* delta)
{
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    {
        const auto* e = static_cast<const QMouseEvent*>(event);
        // The modifiers must match exactly, so an extra key held down prevents the start. They are
        // not looked at again until the next press.
        if (e->button() == button && e->modifiers() == modifiers)
        {
            dragging = true;
            last = e->pos();
        }
        return false;
    }
    case QEvent::MouseMove:
    {
        if (!dragging)
            return false;
        const auto* e = static_cast<const QMouseEvent*>(event);
        *delta = e->pos() - last;
        // Remembering each position makes delta the step since the last event: positions 10, 14
        // and 20 give 4 and then 6.
        last = e->pos();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<const QMouseEvent*>(event)->button() == button)
            dragging = false;
        return false;
    default:
        return false;
    }
}

// ------------------------------------------------------------ magnifier

TovixPolarMagnifier::TovixPolarMagnifier(TovixPolarCanvas* canvas) : QObject(canvas), m_canvas(canvas)
{
    canvas->installEventFilter(this);
}

void TovixPolarMagnifier::setMouseButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    m_drag.button = button;
    m_drag.modifiers = modifiers;
}

void TovixPolarMagnifier::rescale(double factor)
{
    TovixPolarPlot* plot = m_canvas->plot();
    if (!(factor > 0.0) || factor == 1.0)
        return;
    // Magnification ends at a thousandfold. Reaching 1 goes through unzoom, which also resets the
    // zoom position.
    const double f = std::max(1e-3, std::min(1.0, plot->zoomFactor() * factor));
    if (f >= 1.0)
        plot->unzoom();
    else
        // Zooming in from the whole plot starts at the pole.
        plot->zoom(plot->zoomFactor() >= 1.0 ? plot->invTransform(plot->poleCenter()) : plot->zoomPos(), f);
    plot->replot();
}

bool TovixPolarMagnifier::eventFilter(QObject* object, QEvent* event)
{
    if (object != m_canvas)
        return false;
    if (event->type() == QEvent::Wheel)
    {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0)
        {
            // An ordinary wheel notch is 120 units, so 240 applies the wheel factor twice and
            // finer devices apply a fraction of it. Turning back uses the reciprocal and so undoes
            // a step, unless a limit was reached.
            const double f = std::pow(m_wheelFactor, std::abs(delta) / 120.0);
            rescale(delta > 0 ? f : 1.0 / f);
        }
        // Wheel events end here, even those without vertical movement, and do not reach the
        // canvas.
        return true;
    }
    QPoint d;
    if (m_drag.follow(event, &d) && d.y() != 0)
        rescale(std::pow(0.95, -d.y()));  // dragging down zooms in
    return false;
}

// ------------------------------------------------------------ picker

TovixPolarPicker::TovixPolarPicker(TovixPolarCanvas* canvas) : QObject(canvas), m_canvas(canvas)
{
    canvas->installEventFilter(this);
}

TovixPolarPicker::~TovixPolarPicker() = default;

void TovixPolarPicker::setMousePattern(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    m_button = button;
    m_modifiers = modifiers;
}

QwtText TovixPolarPicker::trackerTextPolar(const QwtPointPolar& pos) const
{
    return QwtText(QString::asprintf("%.4f, %.4f", pos.azimuth(), pos.radius()));
}

void TovixPolarPicker::track(const QPoint& pos)
{
    const QwtPointPolar p = plot()->invTransform(pos);
    // The mode only decides about the text on the canvas; the moved signal below goes out in any
    // mode.
    if (m_trackerMode == AlwaysOn || (m_trackerMode == ActiveOnly && m_active))
        plot()->setTrackerOverlay(trackerTextPolar(p), pos);
    emit moved(p);
}

bool TovixPolarPicker::eventFilter(QObject* object, QEvent* event)
{
    // A disabled picker ignores all events and leaves them to the canvas.
    if (object != m_canvas || !m_enabled)
        return false;
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == m_button && e->modifiers() == m_modifiers)
        {
            m_active = true;
            track(e->pos());
        }
        break;
    }
    case QEvent::MouseMove:
        // Without a button, moves are followed only when the tracker is always on.
        if (m_active || m_trackerMode == AlwaysOn)
            track(static_cast<QMouseEvent*>(event)->pos());
        break;
    case QEvent::MouseButtonRelease:
    {
        auto* e = static_cast<QMouseEvent*>(event);
        if (m_active && e->button() == m_button)
        {
            m_active = false;
            // Clears the text at the end of a selection; a tracker that is always on keeps showing
            // it.
            if (m_trackerMode != AlwaysOn)
                plot()->setTrackerOverlay(QwtText(), QPointF());
            // Reports the place of the release, not of the press, and only when the press matched
            // the pattern.
            emit selected(plot()->invTransform(e->pos()));
        }
        break;
    }
    default:
        break;
    }
    return false;
}
