#ifndef TOVIX_PLOTTER_PLOT_QWT_XYC_H
#define TOVIX_PLOTTER_PLOT_QWT_XYC_H

// Colour view of a plotter window: one Qwt spectrogram plot per plot
// channel, stacked, for spectrograms (history of spectra: time along x,
// frequency along y) and colour-domain matrices (cell by cell), with a
// colour bar on the right axis; refreshed every 100 ms.
//
// The raster reads a display copy of each channel's matrix, renewed by the
// refresh under the plot mutex: spectrogram rows as the capture's ring
// advances, colour matrices whole.  The spectrograms keep no cache, so each
// replot shows the newest copy.

#include <QList>
#include <QObject>
#include <vector>

#include <qwt_color_map.h>
#include <qwt_raster_data.h>
#include <qwt_scale_draw.h>

#include "plotter/plot_view.h"

class QGraphicsView;
class QTimerEvent;
class QVBoxLayout;
class QwtPlotGrid;
class QwtPlotSpectrogram;
class TovixPlotterGuiQwtRescale;
class TovixPlotterSettings;

// Fixed colour maps of the colour views (Qt's named colours).
class TovixPlotterSpectrogramColorMapClassic : public QwtLinearColorMap
{
public:
    TovixPlotterSpectrogramColorMapClassic();
};

class TovixPlotterSpectrogramColorMapGreenToRed : public QwtLinearColorMap
{
public:
    TovixPlotterSpectrogramColorMapGreenToRed();
};

// Tick labels of factor x value: cell indices read as Hertz or seconds.
class TovixPlotterGuiPlotQwtXycScaleLabels : public QwtScaleDraw
{
public:
    float factor = 1.0f;
    QwtText label(double value) const override;
};

// Raster over one channel matrix of A rows (x) by B columns (y).  The
// matrix is not owned.
class TovixPlotterGuiPlotQwtXycData : public QwtRasterData
{
public:
    explicit TovixPlotterGuiPlotQwtXycData(TovixPlotterSettings* settings);
    // Stores the matrix and its size, sets the x and y intervals, then the
    // z range.
    void setChannelData(const double* matrix, int A, int B);
    // z interval from the settings: dB limits when channel 0 shows dB
    // (display modes 1, 2 and 3), else the linear limits.
    void updateZRange();
    // The nearest cell; NaN without data or outside the cells' edges.
    double value(double x, double y) const override;

private:
    const double* m_matrix = nullptr;
    int m_columns = 0;  // B
    int m_rows = 0;     // A
    TovixPlotterSettings* m_settings;
};

class TovixPlotterGuiPlotQwtXyc : public QObject, public TovixPlotterGuiPlotGeneric
{
    Q_OBJECT
public:
    // kind: TOVIX_PLOT_KIND_COLOR or TOVIX_PLOT_KIND_SPECTROGRAM.
    TovixPlotterGuiPlotQwtXyc(TovixPlotterSettings* settings, int kind);
    ~TovixPlotterGuiPlotQwtXyc() override;

    bool isRunning() const override { return m_running; }
    bool isShown() const override { return false; }
    int plotKind() const override { return m_plotKind; }
    void stop() override;
    void start() override;
    void updateLabels() override;
    void updateVisibility() override;
    void setPlotKind(int) override {}
    void updateAxes() override;
    void setVisible(bool visible) override;
    QWidget* widget() override;

    // One refresh tick: what the 100 ms timer does (tests call it directly).
    void refresh();
    int refreshInterval() const { return m_refreshInterval; }
    // Ticks that drew since construction.
    int refreshCount() const { return m_refreshCount; }
    int numSlots() const { return m_plots.size(); }
    // The popup a double click on a plot opens.
    TovixPlotterGuiQwtRescale* rescale() const { return m_rescale; }
    TovixQwtPlot* plot(int slot) const { return slot >= 0 && slot < m_plots.size() ? m_plots[slot] : nullptr; }
    TovixPlotterGuiPlotQwtXycData* data(int slot) const
    {
        return slot >= 0 && slot < m_data.size() ? m_data[slot] : nullptr;
    }
    // Channel shown in a slot (-1: none).
    int slotChannel(int slot) const;

    // The colour map the scenario chooses (1 green to red, else classic);
    // a new object each time, for Qwt takes ownership.
    static QwtLinearColorMap* newColorMap(int choice);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // Renews the display copy of slot i from its channel's matrix.
    void copySlot(int i);

    QList<QwtPlotSpectrogram*> m_spectrograms;
    QList<TovixPlotterGuiPlotQwtXycData*> m_data;  // owned by the spectrograms
    QList<TovixQwtPlot*> m_plots;
    QList<QwtPlotGrid*> m_grids;
    TovixPlotterSettings* m_settings;
    QGraphicsView* m_host = nullptr;
    TovixPlotterGuiQwtRescale* m_rescale = nullptr;
    QVBoxLayout* m_layout = nullptr;
    int m_plotKind;
    bool m_running = false;
    int m_refreshInterval = 100;  // ms
    int m_timerId = -1;
    int m_refreshCount = 0;
    // Per slot: the channel shown, its display copy and the count of
    // captured rows the copy holds (-1: copy everything next time).
    std::vector<int> m_slotChannel;
    std::vector<std::vector<double>> m_copies;
    std::vector<long long> m_copiedRow;
};

#endif
