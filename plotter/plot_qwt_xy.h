#ifndef TOVIX_PLOTTER_PLOT_QWT_XY_H
#define TOVIX_PLOTTER_PLOT_QWT_XY_H

// Curve view of a plotter window: one Qwt curve per plot channel over time,
// frequency, subband time or angle, with a linear and a dB y axis (left and
// right, assigned by the curves present), wheel zoom of the y limits and a
// refresh every 50 ms.
//
// The curves draw the view's own display copy of each channel buffer; the
// refresh renews the copy (plot mutex, in short pieces) and replots, so the
// drawing never reads a value the capture is writing.  The x values are
// computed once per start.

#include <QList>
#include <QObject>
#include <QPen>
#include <vector>

#include "plotter/plot_view.h"

class QGraphicsView;
class QTimerEvent;
class QwtPlotCurve;
class QwtPlotGrid;
class TovixPlotterGuiQwtRescale;
class TovixPlotterSettings;

class TovixPlotterGuiPlotQwtXy : public QObject, public TovixPlotterGuiPlotGeneric
{
    Q_OBJECT
public:
    // kind: the plot-kind bit served (time, subbands, spectrum or angular).
    TovixPlotterGuiPlotQwtXy(TovixPlotterSettings* settings, int kind);
    ~TovixPlotterGuiPlotQwtXy() override;

    bool isRunning() const override { return m_running; }
    bool isShown() const override;
    int plotKind() const override { return m_plotKind; }
    void stop() override;
    void start() override;
    void updateLabels() override;
    void updateVisibility() override;
    void setPlotKind(int kind) override;
    void updateAxes() override;
    void setVisible(bool visible) override;
    QWidget* widget() override;

    // One refresh tick: what the 50 ms timer does (tests call it directly).
    void refresh();
    int refreshInterval() const { return m_refreshInterval; }
    // Ticks that drew since construction.
    int refreshCount() const { return m_refreshCount; }
    int xAxisType() const { return m_xType; }
    // Mode code of the left (0) or right (1) y axis: 0 linear, 2 dB, 4
    // linear values on a logarithmic axis.
    int yAxisMode(int axis) const { return m_yModes[axis & 1]; }
    TovixQwtPlot* plot() const { return m_plot; }
    // Curve of channel c (null when not running or out of range).
    QwtPlotCurve* curve(int c) const;
    const double* xValues() const { return m_x.data(); }
    // The popup a double click on the plot opens.
    TovixPlotterGuiQwtRescale* rescale() const { return m_rescale; }

public slots:
    void onWheelEvent(QWheelEvent* e);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QPen channelPen(int c) const;

    TovixQwtPlot* m_plot = nullptr;
    TovixPlotterGuiQwtRescale* m_rescale = nullptr;
    QGraphicsView* m_host = nullptr;
    QList<QwtPlotCurve*> m_curves;
    QwtPlotGrid* m_grid = nullptr;
    TovixPlotterSettings* m_settings;
    int m_plotKind;
    int m_xType;
    int m_yModes[2] = {0, 0};
    bool m_running = false;
    std::vector<double> m_x;
    // Display copy of each channel's buffer (empty: the channel has none).
    std::vector<std::vector<double>> m_display;
    int m_refreshInterval = 50;  // ms
    int m_timerId = -1;
    int m_refreshCount = 0;
};

#endif
