#ifndef TOVIX_PLOTTER_PLOT_VIEW_H
#define TOVIX_PLOTTER_PLOT_VIEW_H

// The interface through which a plotter window drives its plot views, and
// the Qwt plot both Qwt views draw in.
//
// A window (plotter_gui.h) makes one view per plot-kind bit, starts and
// shows those whose bit the current scenario's PlotSetting holds, and never
// touches a view's insides.  Views read the scenario only through the
// window's TovixPlotterSettings.
//
// Threads: GUI thread only.  A view's refresh only try-locks the settings
// mutex (the window holds it while it stops, re-prepares and starts views)
// and skips the tick when it is busy.

#include <cstddef>

#include <qwt_plot.h>

class QMouseEvent;
class QWheelEvent;
class QWidget;

class TovixPlotterGuiPlotGeneric
{
public:
    virtual ~TovixPlotterGuiPlotGeneric() = default;
    // true between start and stop.
    virtual bool isRunning() const = 0;
    // Whether the view is on screen.
    virtual bool isShown() const = 0;
    // The plot-kind bit served (TovixPlotKind).
    virtual int plotKind() const = 0;
    // Drops what start built; nothing when not running.
    virtual void stop() = 0;
    // Builds the plot items for the current scenario; running afterwards.
    virtual void start() = 0;
    // Re-reads labels, colours, line widths and activity.
    virtual void updateLabels() = 0;
    // Shows or hides per-channel items by the channel's active flag.
    virtual void updateVisibility() = 0;
    virtual void setPlotKind(int kind) = 0;
    // Re-reads ranges and scales.
    virtual void updateAxes() = 0;
    // Shows or hides the host widget.
    virtual void setVisible(bool visible) = 0;
    virtual QWidget* widget() = 0;
};

// Copies count doubles that the capture writes (channel buffers, matrices)
// into a view's own display copy.  The copy is taken in short pieces, each
// under the plot mutex, so the views never read a value while the capture
// writes it and the capture's try-lock meets a held mutex only for a few
// microseconds at a time.  A copy may mix two frames.
void tovixPlotCopyShared(double* destination, const double* source, std::size_t count);

// A QwtPlot that hands double clicks and wheel steps to its view instead of
// handling them itself.
class TovixQwtPlot : public QwtPlot
{
    Q_OBJECT
public:
    explicit TovixQwtPlot(QWidget* parent = nullptr) : QwtPlot(parent) {}

signals:
    void signalShowRescaleGui(QMouseEvent* pMouseEvent);
    void signalWheelEvent(QWheelEvent* pMouseEvent);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override { emit signalShowRescaleGui(event); }
    void wheelEvent(QWheelEvent* event) override { emit signalWheelEvent(event); }
};

#endif
