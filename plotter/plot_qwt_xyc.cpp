// Colour view of a plotter window.

#include "plotter/plot_qwt_xyc.h"

#include <QMouseEvent>

#include "plotter/plot_qwt_rescale.h"

#include <QApplication>
#include <QGraphicsView>
#include <QLayoutItem>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

#include "plotter/plot_mutex.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"
#include "plotter/spectrogram_threads.h"

// ------------------------------------------------------------ colour maps

TovixPlotterSpectrogramColorMapClassic::TovixPlotterSpectrogramColorMapClassic()
    : QwtLinearColorMap(Qt::darkBlue, Qt::darkRed, QwtColorMap::RGB)
{
    // The stops cut the z range into fifths: a value 40 % of the way up is pure cyan, and one at
    // 50 % lies halfway between cyan and yellow. The two dark colours given to the base class sit
    // at 0 and 1.
    addColorStop(0.2, Qt::blue);
    addColorStop(0.4, Qt::cyan);
    addColorStop(0.6, Qt::yellow);
    addColorStop(0.8, Qt::red);
}

TovixPlotterSpectrogramColorMapGreenToRed::TovixPlotterSpectrogramColorMapGreenToRed()
    : QwtLinearColorMap(Qt::darkGreen, Qt::darkRed, QwtColorMap::RGB)
{
    addColorStop(0.3, Qt::green);
    // The stops crowd towards the top: green turns to yellow over more than half of the range (0.3
    // to 5/6), and the reds share the last twelfth.
    addColorStop(5.0 / 6.0, Qt::yellow);
    addColorStop(11.0 / 12.0, Qt::red);
}

QwtText TovixPlotterGuiPlotQwtXycScaleLabels::label(double value) const
{
    // Only the text is scaled; the ticks themselves stay at cell indices. With a factor of 0.01
    // the tick at cell 100 reads 1.
    return QwtAbstractScaleDraw::label(factor * value);
}

// ------------------------------------------------------------ raster data

TovixPlotterGuiPlotQwtXycData::TovixPlotterGuiPlotQwtXycData(TovixPlotterSettings* settings) : m_settings(settings)
{
}

void TovixPlotterGuiPlotQwtXycData::setChannelData(const double* matrix, int A, int B)
{
    // Only the pointer is kept, so the caller must call again whenever the buffer may have moved.
    // updateVisibility does so after each resize of a slot's copy.
    m_matrix = matrix;
    m_rows = A;
    m_columns = B;
    // Cells are centred on whole numbers, so the edges lie half a cell outside: 10 rows span -0.5
    // to 9.5.
    setInterval(Qt::XAxis, QwtInterval(-0.5, A - 0.5));
    setInterval(Qt::YAxis, QwtInterval(-0.5, B - 0.5));
    updateZRange();
}

void TovixPlotterGuiPlotQwtXycData::updateZRange()
{
    const int mode = m_settings->getChannelDisplayMode(0);
    if (mode == 1 || mode == 2 || mode == 3)
        setInterval(Qt::ZAxis, QwtInterval(m_settings->getYAxisLogMin(), m_settings->getYAxisLogMax()));
    else
        setInterval(Qt::ZAxis, QwtInterval(m_settings->getYAxisLinMin(), m_settings->getYAxisLinMax()));
}

double TovixPlotterGuiPlotQwtXycData::value(double x, double y) const
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A slot with empty dimensions is given a null matrix, so this test must come before any
    // indexing.
    if (m_rows <= 0 || m_columns <= 0 || m_matrix == nullptr)
        return nan;
    const QwtInterval ix = interval(Qt::XAxis);
    const QwtInterval iy = interval(Qt::YAxis);
    if (!ix.isValid() || !iy.isValid() || !ix.contains(x) || !iy.contains(y))
        return nan;
    // std::lround rounds halves away from zero.
    long r = std::lround(x);
    long c = std::lround(y);
    // The interval includes its borders, where rounding leaves the matrix: with 10 rows, x = 9.5
    // rounds to 10 and x = -0.5 to -1. Clamping brings them back to rows 9 and 0.
    r = r < 0 ? 0 : (r > m_rows - 1 ? m_rows - 1 : r);
    c = c < 0 ? 0 : (c > m_columns - 1 ? m_columns - 1 : c);
    // Each x position is a whole matrix row, stored contiguously. With 5 columns, x = 2.4 and y =
    // 3 read element 2 * 5 + 3 = 13.
    return m_matrix[static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c)];
}

// ------------------------------------------------------------------ view

TovixPlotterGuiPlotQwtXyc::TovixPlotterGuiPlotQwtXyc(TovixPlotterSettings* settings, int kind)
    : m_settings(settings), m_plotKind(kind)
{
    m_host = new QGraphicsView();
    // The view is given no scene here; it serves as the container whose layout stacks the plots,
    // and it owns that layout.
    m_layout = new QVBoxLayout(m_host);
    m_rescale = new TovixPlotterGuiQwtRescale(this, m_settings);
    // The timer runs for the whole life of the object, also while stopped; refresh() then finds
    // empty lists and draws nothing.
    m_timerId = startTimer(m_refreshInterval, Qt::CoarseTimer);
}

TovixPlotterGuiPlotQwtXyc::~TovixPlotterGuiPlotQwtXyc()
{
    if (m_timerId >= 0)
        killTimer(m_timerId);
    // Setting the flag makes stop() clean up even if start() never ran. It has to happen before
    // m_host is deleted, because stop() empties the layout that goes with the host.
    m_running = true;
    stop();
    delete m_rescale;
    delete m_host;
}

QWidget* TovixPlotterGuiPlotQwtXyc::widget()
{
    return m_host;
}

void TovixPlotterGuiPlotQwtXyc::setVisible(bool visible)
{
    m_host->setVisible(visible);
}

int TovixPlotterGuiPlotQwtXyc::slotChannel(int slot) const
{
    // The vector is empty before start() and after stop(), so every slot gives -1 then.
    return slot >= 0 && slot < static_cast<int>(m_slotChannel.size()) ? m_slotChannel[static_cast<size_t>(slot)]
                                                                        : -1;
}

QwtLinearColorMap* TovixPlotterGuiPlotQwtXyc::newColorMap(int choice)
{
    if (choice == 1)
        return new TovixPlotterSpectrogramColorMapGreenToRed();
    return new TovixPlotterSpectrogramColorMapClassic();
}

void TovixPlotterGuiPlotQwtXyc::start()
{
    // The lists below are appended to, not replaced, so a second start() needs a stop() in
    // between; otherwise the slot vectors would be shorter than the plot lists.
    m_running = true;
    const int n = m_settings->getNumChannels();
    const QFont appFont = QApplication::font();
    for (int i = 0; i < n; i++)
    {
        TovixQwtPlot* plot = new TovixQwtPlot();
        plot->plotLayout()->setAlignCanvasToScales(true);
        connect(plot, &TovixQwtPlot::signalShowRescaleGui, this, [this](QMouseEvent* e) {
            m_rescale->show(e->globalPos().x(), e->globalPos().y());
        });
        m_layout->addWidget(plot);
        QwtPlotSpectrogram* spectrogram = new QwtPlotSpectrogram();
        // A placeholder: the second loop installs the chosen map, and Qwt deletes this one when it
        // is replaced.
        spectrogram->setColorMap(new QwtLinearColorMap());
        spectrogram->setRenderThreadCount(kTovixSpectrogramRenderThreads);
        spectrogram->setCachePolicy(QwtPlotRasterItem::NoCache);
        spectrogram->attach(plot);
        QwtPlotGrid* grid = new QwtPlotGrid();
        grid->enableXMin(true);
        grid->enableYMin(true);
        grid->attach(plot);
        TovixPlotterGuiPlotQwtXycData* data = new TovixPlotterGuiPlotQwtXycData(m_settings);
        // The spectrogram takes ownership of the data, and the plot of its attached items, so
        // deleting the plot later frees all of them.
        spectrogram->setData(data);
        QwtText title(m_settings->getChannelLabel(i));
        title.setFont(QFont(appFont.family(), static_cast<int>(appFont.pointSizeF() * 1.2)));
        plot->setTitle(title);
        // One index addresses the same slot in all four lists and in the three vectors below, so
        // they must grow and be cleared together.
        m_grids.append(grid);
        m_spectrograms.append(spectrogram);
        m_plots.append(plot);
        m_data.append(data);
    }
    // With no channel assigned, updateVisibility() treats every slot as changed and makes a full
    // first copy.
    m_slotChannel.assign(static_cast<size_t>(n), -1);
    m_copies.assign(static_cast<size_t>(n), std::vector<double>());
    m_copiedRow.assign(static_cast<size_t>(n), -1);

    int A = 0, B = 0;
    m_settings->getColorDimensions(&A, &B);
    const int choice = m_settings->getColorMap();
    for (int i = 0; i < n; i++)
    {
        TovixQwtPlot* plot = m_plots[i];
        QwtPlotGrid* grid = m_grids[i];
        m_spectrograms[i]->setColorMap(newColorMap(choice));
        if (m_settings->getPlotSetting() == TOVIX_PLOT_KIND_SPECTROGRAM)
        {
            grid->setMajorPen(QPen(Qt::white, 0, Qt::DotLine));
            grid->setMinorPen(QPen(Qt::NoPen));
            // These limits matter only while no explicit step is set; the axis scale set below
            // with a non-zero step overrides the major one.
            plot->setAxisMaxMajor(QwtPlot::yLeft, B / 20);
            plot->setAxisMaxMinor(QwtPlot::yLeft, B / 10);
            // Frequency ticks at multiples of the smallest power of ten that
            // gives at most ten of them over the frequency span F.
            const double F = m_settings->getXLength(1);
            if (F > 0.0 && B > 0)
            {
                // For F = 8000 the quotient falls from 8000 through 800 and 80 to 8, so p ends at
                // 1000. With B = 512 the step is 512 / 8000 * 1000 = 64 cells, and the label
                // factor 8000 / 512 turns cell 64 into 1000.
                double p = 1.0;
                while (static_cast<long long>(F / p) > 10)
                    p *= 10.0;
                plot->setAxisScale(QwtPlot::yLeft, -0.5, B - 0.5, (B / F) * p);
                TovixPlotterGuiPlotQwtXycScaleLabels* labels = new TovixPlotterGuiPlotQwtXycScaleLabels();
                labels->factor = static_cast<float>(F / B);
                plot->setAxisScaleDraw(QwtPlot::yLeft, labels);
            }
            // Time ticks one second apart; A - 1 frames span the history.
            const int frameshift = m_settings->getFrameshift();
            const float rate = m_settings->getSampleRate();
            if (frameshift > 0 && rate > 0.0f)
            {
                TovixPlotterGuiPlotQwtXycScaleLabels* labels = new TovixPlotterGuiPlotQwtXycScaleLabels();
                // Each row lasts frameshift / rate seconds. A shift of 160 at 16000 Hz gives 0.01
                // s per row, and the step below becomes 100 rows, labelled 1, 2 and so on.
                labels->factor = static_cast<float>(frameshift) / rate;
                plot->setAxisScaleDraw(QwtPlot::xBottom, labels);
                plot->setAxisScale(QwtPlot::xBottom, 0.0, A - 1, static_cast<double>(rate) / frameshift);
            }
        }
        else
        {
            grid->setMajorPen(QPen(Qt::NoPen));
            grid->setMinorPen(QPen(Qt::white, 0, Qt::DotLine));
            for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)})
            {
                plot->setAxisMaxMajor(axis, 10);
                plot->setAxisMaxMinor(axis, 3);
            }
            // The steps are integer divisions: 24 rows give a step of 2. Below 10 cells the step
            // is 0, and Qwt then chooses one itself from the limits set above.
            plot->setAxisScale(QwtPlot::xBottom, -0.5, A - 0.5, A / 10);
            plot->setAxisScale(QwtPlot::yLeft, -0.5, B - 0.5, B / 10);
        }
        // No channel data has been set yet, so this is still the default interval of the raster;
        // updateAxes() at the end of start() puts in the range from the settings.
        const QwtInterval z = m_spectrograms[i]->data()->interval(Qt::ZAxis);
        QwtScaleWidget* bar = plot->axisWidget(QwtPlot::yRight);
        bar->setColorBarEnabled(true);
        // The colour bar needs a map object of its own, since it and the spectrogram each delete
        // the one they hold.
        bar->setColorMap(z, newColorMap(choice));
        plot->setAxisScale(QwtPlot::yRight, z.minValue(), z.maxValue());
        plot->enableAxis(QwtPlot::yRight, true);
        plot->setAxisTitle(QwtPlot::xBottom, m_settings->getXLabel(5));
        plot->setAxisTitle(QwtPlot::yLeft, m_settings->getYLabel());
        plot->setAxisTitle(QwtPlot::yRight, m_settings->getZLabel());
    }
    // The order matters: updateVisibility() assigns channels and hands out the copies, then
    // updateAxes() brings all colour bars to the current z range.
    updateVisibility();
    updateAxes();
}

void TovixPlotterGuiPlotQwtXyc::stop()
{
    if (!m_running)
        return;
    m_running = false;
    while (QLayoutItem* item = m_layout->takeAt(0))
    {
        delete item->widget();  // the plot, with its spectrogram, data and grid
        delete item;
    }
    // The copies are released only after the plots are gone, because the raster data point into
    // them.
    m_spectrograms.clear();
    m_data.clear();
    m_plots.clear();
    m_grids.clear();
    m_slotChannel.clear();
    m_copies.clear();
    m_copiedRow.clear();
}

void TovixPlotterGuiPlotQwtXyc::updateVisibility()
{
    int A = 0, B = 0;
    m_settings->getColorDimensions(&A, &B);
    const int slotCount = m_plots.size();
    const int channels = m_settings->getNumChannels();
    int i = 0;
    // Active channels are packed into the first slots. With channels 0 and 2 active out of three,
    // slot 0 shows channel 0, slot 1 shows channel 2 and slot 2 is hidden.
    for (int j = 0; j < channels && i < slotCount; j++)
    {
        if (!m_settings->isChannelActive(j))
            continue;
        const size_t s = static_cast<size_t>(i);
        const size_t cells = A > 0 && B > 0 ? static_cast<size_t>(A) * static_cast<size_t>(B) : 0;
        // An unchanged slot keeps its copy and its row count, so toggling another channel costs it
        // no full copy. A new channel or a new matrix size starts again from zeros.
        const bool sameChannel = m_slotChannel[s] == j && m_copies[s].size() == cells;
        m_slotChannel[s] = j;
        if (!sameChannel)
        {
            m_copies[s].assign(cells, 0.0);
            m_copiedRow[s] = -1;
            copySlot(i);
        }
        m_data[i]->setChannelData(cells ? m_copies[s].data() : nullptr, A, B);
        // The existing title is changed and set again, so that its font survives the new text.
        QwtText title = m_plots[i]->title();
        title.setText(m_settings->getChannelLabel(j));
        m_plots[i]->setTitle(title);
        m_plots[i]->show();
        i++;
    }
    for (; i < slotCount; i++)
    {
        // Forgetting the channel stops refresh() from copying for a hidden slot and forces a full
        // copy when the slot is used again.
        m_slotChannel[static_cast<size_t>(i)] = -1;
        m_plots[i]->hide();
    }
}

void TovixPlotterGuiPlotQwtXyc::updateLabels()
{
    for (int i = 0; i < m_plots.size(); i++)
    {
        const int j = m_slotChannel[static_cast<size_t>(i)];
        if (j < 0)
            continue;
        QwtText title(m_settings->getChannelLabel(j));
        QFont font = title.font();
        font.setPixelSize(12);
        title.setFont(font);
        m_plots[i]->setTitle(title);
    }
    updateAxes();
}

void TovixPlotterGuiPlotQwtXyc::updateAxes()
{
    const int choice = m_settings->getColorMap();
    for (int i = 0; i < m_plots.size(); i++)
    {
        m_data[i]->updateZRange();
        const QwtInterval z = m_data[i]->interval(Qt::ZAxis);
        m_plots[i]->setAxisScale(QwtPlot::yRight, z.minValue(), z.maxValue());
        m_plots[i]->axisWidget(QwtPlot::yRight)->setColorMap(z, newColorMap(choice));
    }
}

void TovixPlotterGuiPlotQwtXyc::copySlot(int i)
{
    const size_t s = static_cast<size_t>(i);
    const int j = m_slotChannel[s];
    std::vector<double>& copy = m_copies[s];
    TovixPlotterScenario* scenario = m_settings->getCurrentScenario();
    TovixPlotterChannel* channel = scenario ? scenario->getChannel(j) : nullptr;
    const double* source = channel ? channel->getMatrix() : nullptr;
    // On each early return the copy keeps its former contents and the row count stays put, so the
    // next tick tries again.
    if (source == nullptr || copy.empty())
        return;
    int A = 0, B = 0;
    m_settings->getColorDimensions(&A, &B);
    if (static_cast<size_t>(A) * static_cast<size_t>(B) != copy.size() || channel->getMatrixColumns() != B ||
        channel->getMatrixRows() < A)
        return;
    if (m_plotKind != TOVIX_PLOT_KIND_SPECTROGRAM)
    {
        tovixPlotCopyShared(copy.data(), source, copy.size());
        return;
    }
    // A spectrogram's capture writes one row per frame at its ring row: copy
    // the rows written since the last copy (all of them after a full turn).
    int ring;
    long long written;
    {
        TovixPlotLock lock(*plotMutex());
        // Ring row and row count are read under one lock so that they describe the same moment;
        // the arithmetic below relies on that.
        ring = channel->getRingRow();
        written = channel->getRowsCaptured();
    }
    // A negative count, which a restarted capture would give, leads to a full copy just like a
    // count of A or more.
    const long long fresh = m_copiedRow[s] < 0 ? A : written - m_copiedRow[s];
    const size_t b = static_cast<size_t>(B);
    auto rows = [&](int r0, int r1) {
        if (r1 > r0)
            tovixPlotCopyShared(copy.data() + r0 * b, source + r0 * b, static_cast<size_t>(r1 - r0) * b);
    };
    if (fresh >= A || fresh < 0 || ring < 0 || ring >= A)
        rows(0, A);
    else if (fresh > 0)
    {
        // The ring row is one past the newest row. With A = 100, ring = 3 and 5 fresh rows, from
        // is -2: rows 98 and 99 are copied first, then 0 to 2.
        const int from = ring - static_cast<int>(fresh);
        if (from >= 0)
            rows(from, ring);
        else
        {
            rows(A + from, A);
            rows(0, ring);
        }
    }
    // The count was taken before copying, so rows captured in the meantime count as fresh at the
    // next tick.
    m_copiedRow[s] = written;
}

void TovixPlotterGuiPlotQwtXyc::refresh()
{
    // The tick gives way instead of blocking the interface while the settings are held elsewhere.
    // No rows are lost, since copySlot() catches up from its row count.
    if (!m_settings->tryLock())
        return;
    if (m_settings->isPlottingEnabled())
    {
        for (int i = 0; i < m_plots.size(); i++)
        {
            if (m_slotChannel[static_cast<size_t>(i)] >= 0)
                copySlot(i);
            m_spectrograms[i]->invalidateCache();
            m_plots[i]->replot();
        }
        m_refreshCount++;
    }
    m_settings->unlock();
}

void TovixPlotterGuiPlotQwtXyc::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        refresh();
}
