// Curve view of a plotter window.

#include "plotter/plot_qwt_xy.h"

#include <QMouseEvent>

#include "plotter/plot_qwt_rescale.h"

#include <QGraphicsView>
#include <QGridLayout>
#include <QTimerEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_legenditem.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

#include "plotter/plotter_settings.h"

namespace
{

// Legend in the top right corner of the canvas, on a translucent white.
class LegendItem : public QwtPlotLegendItem
{
public:
    LegendItem()
    {
        setAlignment(Qt::AlignRight | Qt::AlignTop);
        setBackgroundBrush(QBrush(QColor(255, 255, 255, 200), Qt::SolidPattern));
    }
};

// Lower limit of a logarithmic axis: values at or below zero cannot be drawn.
const double kLogFloor = 1e-15;

}  // namespace

// Creates the plot, its grid and its axes, but no curves; those come with start(). The x type
// derived from the kind selects the buffers, the length and the label of the x axis in the methods
// below.
TovixPlotterGuiPlotQwtXy::TovixPlotterGuiPlotQwtXy(TovixPlotterSettings* settings, int kind)
    : m_settings(settings), m_plotKind(kind), m_xType(TovixPlotterSettings::plotKindToXType(kind))
{
    m_host = new QGraphicsView();
    QGridLayout* layout = new QGridLayout(m_host);
    m_plot = new TovixQwtPlot();
    m_plot->setLineWidth(3);
    // The layout makes the plot a child of the host widget, which therefore also deletes it.
    layout->addWidget(m_plot);

    (new LegendItem())->attach(m_plot);
    m_grid = new QwtPlotGrid();
    m_grid->enableXMin(true);
    m_grid->enableYMin(false);
    const QPen gridPen(Qt::gray, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    m_grid->setMajorPen(gridPen);
    m_grid->setMinorPen(gridPen);
    m_grid->attach(m_plot);
    // Reserves at least 50 pixels for the scale, so the canvas does not shift sideways when the
    // labels gain or lose a digit within that width.
    m_plot->axisScaleDraw(QwtPlot::yLeft)->setMinimumExtent(50);
    updateAxes();
    for (int axis = 0; axis < QwtPlot::axisCnt; axis++)
    {
        m_plot->axisWidget(axis)->setMargin(0);
        m_plot->axisScaleDraw(axis)->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    }
    m_host->hide();
    // The timer runs for the whole life of the view, also before start() and after stop();
    // refresh() decides on each tick whether there is anything to do.
    m_timerId = startTimer(m_refreshInterval, Qt::CoarseTimer);
    connect(m_plot, &TovixQwtPlot::signalWheelEvent, this, &TovixPlotterGuiPlotQwtXy::onWheelEvent);
    m_rescale = new TovixPlotterGuiQwtRescale(this, m_settings);
    connect(m_plot, &TovixQwtPlot::signalShowRescaleGui, this, [this](QMouseEvent* e) {
        m_rescale->show(e->globalPos().x(), e->globalPos().y());
    });
}

TovixPlotterGuiPlotQwtXy::~TovixPlotterGuiPlotQwtXy()
{
    if (m_timerId >= 0)
        killTimer(m_timerId);
    // The plot deletes its attached items (curves, grid, legend).
    for (QwtPlotCurve* c : m_curves)
        c->detach();
    qDeleteAll(m_curves);
    m_curves.clear();
    delete m_rescale;
    delete m_host;  // and with it the plot
}

bool TovixPlotterGuiPlotQwtXy::isShown() const
{
    return m_host->isVisible();
}

QWidget* TovixPlotterGuiPlotQwtXy::widget()
{
    return m_host;
}

void TovixPlotterGuiPlotQwtXy::setVisible(bool visible)
{
    m_host->setVisible(visible);
}

// Changes only the two codes. The x values and display copies keep the shape of the last start()
// until the view is started again.
void TovixPlotterGuiPlotQwtXy::setPlotKind(int kind)
{
    m_plotKind = kind;
    m_xType = TovixPlotterSettings::plotKindToXType(kind);
}

QwtPlotCurve* TovixPlotterGuiPlotQwtXy::curve(int c) const
{
    return c >= 0 && c < m_curves.size() ? m_curves[c] : nullptr;
}

QPen TovixPlotterGuiPlotQwtXy::channelPen(int c) const
{
    // The product is truncated to whole pixels: 2.5 becomes 2. A product below 1 becomes 0, which
    // QPen treats as a cosmetic line one pixel wide.
    const int width = static_cast<int>(m_settings->getChannelLineFactor(c) * m_settings->getLineWidth());
    return QPen(m_settings->getChannelColor(c), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Appends one curve per channel to m_curves, so the curves of an earlier run have to be removed by
// stop() first.
void TovixPlotterGuiPlotQwtXy::start()
{
    const int n = std::max(0, m_settings->getBufferLength(m_xType));
    const double L = m_settings->getXLength(m_xType);
    const double S = m_settings->getXStart(m_xType);
    m_x.assign(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; i++)
        m_x[static_cast<size_t>(i)] = i * (L / n) + S;
    // Has to precede updateLabels(), which compares each channel's mode with the m_yModes[0] set
    // here to choose its y axis.
    updateAxes();

    const int channels = m_settings->getNumChannels();
    m_display.assign(static_cast<size_t>(std::max(0, channels)), std::vector<double>());
    for (int j = 0; j < channels; j++)
    {
        QwtPlotCurve* c = new QwtPlotCurve(m_settings->getChannelLabel(j));
        c->setPen(channelPen(j));
        // Also done for a channel without a buffer, so that the index in m_curves remains the
        // channel number.
        m_curves.append(c);
        const double* source = m_settings->getChannelBuffer(m_xType, j);
        std::vector<double>& display = m_display[static_cast<size_t>(j)];
        if (source != nullptr && n > 0)
        {
            display.assign(static_cast<size_t>(n), 0.0);
            tovixPlotCopyShared(display.data(), source, display.size());
            // setRawSamples() stores the pointers and copies nothing. Neither m_x nor this display
            // copy may be reallocated while the curve exists, which is why refresh() overwrites
            // the values in place.
            c->setRawSamples(m_x.data(), display.data(), n);
        }
    }
    // Attaches the new curves to the plot; until this call none of them can be drawn.
    updateLabels();
    updateVisibility();
    m_running = true;
}

void TovixPlotterGuiPlotQwtXy::stop()
{
    if (!m_running)
        return;
    // The curves go before the display copies are cleared, because they hold raw pointers into
    // them.
    for (QwtPlotCurve* c : m_curves)
    {
        c->detach();
        delete c;
    }
    m_curves.clear();
    m_display.clear();
    m_running = false;
}

void TovixPlotterGuiPlotQwtXy::updateLabels()
{
    for (int i = 0; i < m_curves.size(); i++)
    {
        QwtPlotCurve* c = m_curves[i];
        const QString label = m_settings->getChannelLabel(i);
        if (!label.isEmpty() && m_settings->isChannelActive(i))
        {
            c->setPen(channelPen(i));
            c->setTitle(label);
            // A channel whose mode matches the left axis goes there, any other to the right. In a
            // time view with both types the left mode is 0, so a channel of mode 2 lands on the
            // right.
            c->setYAxis(m_settings->getChannelDisplayMode(i) == m_yModes[0] ? QwtPlot::yLeft : QwtPlot::yRight);
            c->attach(m_plot);
        }
        else
            c->detach();
    }
    updateAxes();
}

// Sets only the visible flag; whether a curve is attached at all is decided in updateLabels().
void TovixPlotterGuiPlotQwtXy::updateVisibility()
{
    for (int i = 0; i < m_curves.size(); i++)
        m_curves[i]->setVisible(m_settings->isChannelActive(i));
}

void TovixPlotterGuiPlotQwtXy::updateAxes()
{
    const int t = m_xType;
    const double S = m_settings->getXStart(t);
    m_plot->setAxisScale(QwtPlot::xBottom, S, S + m_settings->getXLength(t));
    m_plot->setAxisTitle(QwtPlot::xBottom, m_settings->getXLabel(t));

    const bool linear = m_settings->hasLinearCurves(t);
    const bool db = m_settings->hasDbCurves(t);
    // The value -1 means that no curve needs this axis. Type 0 gives the left side to linear
    // curves, the other types give it to dB curves; the second type moves to the right only if
    // both are present. Linear and dB curves in a spectrum thus put dB on the left and linear on
    // the right.
    int linAxis = -1, dbAxis = -1;
    if (t == 0)
    {
        if (linear)
            linAxis = QwtPlot::yLeft;
        if (db)
            dbAxis = linear ? QwtPlot::yRight : QwtPlot::yLeft;
    }
    else
    {
        if (db)
            dbAxis = QwtPlot::yLeft;
        if (linear)
            linAxis = db ? QwtPlot::yRight : QwtPlot::yLeft;
    }
    const QString yLabel = m_settings->getYLabel();
    if (linAxis >= 0)
    {
        m_plot->setAxisTitle(linAxis, yLabel.isEmpty() ? QStringLiteral("Amplitude") : yLabel);
        // Channel 0 alone decides whether the linear axis is drawn logarithmically, for all curves
        // on it.
        if (m_settings->getChannelDisplayMode(0) == 4)
        {
            // The plot takes ownership of the engine and deletes the one it replaces, so a new one
            // can be made on each call.
            m_plot->setAxisScaleEngine(linAxis, new QwtLogScaleEngine(10));
            m_yModes[linAxis] = 4;
            m_plot->setAxisScale(linAxis, std::max<double>(m_settings->getYAxisLinMin(), kLogFloor),
                                 std::max<double>(m_settings->getYAxisLinMax(), kLogFloor));
        }
        else
        {
            m_plot->setAxisScaleEngine(linAxis, new QwtLinearScaleEngine(10));
            m_yModes[linAxis] = 0;
            m_plot->setAxisScale(linAxis, m_settings->getYAxisLinMin(), m_settings->getYAxisLinMax());
        }
        m_plot->enableAxis(linAxis, true);
    }
    if (dbAxis >= 0)
    {
        m_plot->setAxisTitle(dbAxis, yLabel.isEmpty() ? QStringLiteral("dB") : yLabel);
        m_plot->setAxisScaleEngine(dbAxis, new QwtLinearScaleEngine(10));
        m_plot->setAxisScale(dbAxis, m_settings->getYAxisLogMin(), m_settings->getYAxisLogMax());
        m_yModes[dbAxis] = 2;
        m_plot->enableAxis(dbAxis, true);
    }
    // Switches off a side that was used before but has no curves now.
    for (int axis : {int(QwtPlot::yLeft), int(QwtPlot::yRight)})
        if (axis != linAxis && axis != dbAxis)
            m_plot->enableAxis(axis, false);
    // Replaces the x scale set at the top, so the time axis starts at 0 whatever start value the
    // settings return; it has to stay after that call.
    if (t == 0)
        m_plot->setAxisScale(QwtPlot::xBottom, 0.0, m_settings->getXLengthTime());
}

void TovixPlotterGuiPlotQwtXy::onWheelEvent(QWheelEvent* e)
{
    // The sign of the step decides the direction, so high-resolution wheels
    // and touch pads (steps below one notch of 120) zoom the same way as a
    // notched wheel; a purely horizontal step zooms nothing.
    const int delta = e->angleDelta().y();
    if (delta == 0)
    {
        e->accept();
        return;
    }
    // A step up shrinks the span to 90 %, a step down widens it to 110 %. One of each does not
    // restore it exactly, as 0.9 * 1.1 = 0.99.
    const double factor = delta > 0 ? 0.9 : 1.1;
    // invTransform() expects canvas pixels, while the event position is relative to the whole plot
    // with its axes and titles.
    const QPoint pos = m_plot->canvas()->mapFrom(m_plot, e->position().toPoint());
    const double x = m_plot->invTransform(QwtPlot::xBottom, pos.x());
    const double xUpper = m_plot->axisScaleDiv(QwtPlot::xBottom).upperBound();
    // With both axes shown, the pointer's side selects the one to zoom: on a time axis from 0 to
    // 10, a pointer at 7 takes the right axis and one at 3 the left.
    const int axis =
        m_plot->axisEnabled(QwtPlot::yRight) && x > xUpper / 2.0 ? QwtPlot::yRight : QwtPlot::yLeft;
    const double y0 = m_plot->invTransform(axis, pos.y());
    // Masking out bit 4 maps modes 0 and 4 to zero, as both use the linear limits; mode 2 remains
    // and selects the dB limits.
    if ((m_yModes[axis] & ~4) != 0)
    {
        const double lo = (m_settings->getYAxisLogMin() - y0) * factor + y0;
        const double hi = (m_settings->getYAxisLogMax() - y0) * factor + y0;
        m_settings->setYAxisLogMin(static_cast<float>(lo));
        m_settings->setYAxisLogMax(static_cast<float>(hi));
    }
    else
    {
        // Scales the distance of each limit from the value under the pointer, which itself stays
        // in place. With limits -1 and 1, a pointer at 0.5 and factor 0.9, the new limits are
        // -0.85 and 0.95.
        const double lo = (m_settings->getYAxisLinMin() - y0) * factor + y0;
        const double hi = (m_settings->getYAxisLinMax() - y0) * factor + y0;
        m_settings->setYAxisLinMin(static_cast<float>(lo));
        m_settings->setYAxisLinMax(static_cast<float>(hi));
    }
    m_settings->updateAxes();
    e->accept();
}

void TovixPlotterGuiPlotQwtXy::refresh()
{
    // tryLock() does not wait: if the lock is taken, this tick is dropped and a later one draws.
    // Visibility is tested first, so a hidden view never takes the lock.
    if (!isShown() || !m_settings->tryLock())
        return;
    // With plotting disabled the copies and the picture stay as they are, and the tick is not
    // counted.
    if (m_settings->isPlottingEnabled())
    {
        // The buffers are looked up afresh: a restart of the window rebuilds
        // them while the views keep running.
        const size_t n = static_cast<size_t>(std::max(0, m_settings->getBufferLength(m_xType)));
        for (size_t j = 0; j < m_display.size(); j++)
        {
            const double* source = m_settings->getChannelBuffer(m_xType, static_cast<int>(j));
            // The length check keeps a rebuilt buffer of another size from being copied past the
            // end of the display copy; such a channel keeps its last values until start() sizes
            // the copy anew.
            if (source != nullptr && m_display[j].size() == n)
                tovixPlotCopyShared(m_display[j].data(), source, n);
        }
        // The curves point straight at the renewed copies, so a replot is enough to show the new
        // values.
        m_plot->replot();
        m_refreshCount++;
    }
    m_settings->unlock();
}

void TovixPlotterGuiPlotQwtXy::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        refresh();
}
