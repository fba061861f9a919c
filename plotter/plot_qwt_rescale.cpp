// Rescale and export popup of the Qwt views.

#include "plotter/plot_qwt_rescale.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <qwt_plot.h>
#include <qwt_text.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/runtime/message.h"
#include "ini/app_data_folder.h"
#include "plotter/mat_file_generator.h"
#include "plotter/plot_signal.h"
#include "plotter/plot_view.h"
#include "plotter/plotter_gui.h"
#include "plotter/plotter_settings.h"
#include "plotter/static_plot.h"

namespace
{
// Builds a popup whose boxes edit the axis limits held in the window's settings and whose buttons
// autoscale those limits or export the plot. The settings are the shared state: show() loads the
// four y limits from them, while Apply and Autoscale write limits back and then call updateAxes().
// Autoscale gathers one range for linear channels and one for dB channels from copies of the
// channel data. The two export slots hide the popup first and then work on the view's widget. The
// frame is built once and only hidden between uses, so it can be shown again.
QDoubleSpinBox* spinBox(QWidget* parent, double minimum, double maximum, int decimals)
{
    QDoubleSpinBox* box = new QDoubleSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setDecimals(decimals);
    box->setMinimumWidth(10);
    box->setMaximumWidth(100);
    return box;
}

// Smallest and largest of the values seen so far.
struct Range
{
    // Until found is true the two limits hold placeholder zeros, so a reader has to test found
    // before using them.
    bool found = false;
    float minimum = 0.0f;
    float maximum = 0.0f;
    // The first value sets both ends, which keeps the initial zeros out of the result: adding 5, 8
    // and 6 gives 5 to 8, not 0 to 8.
    void add(float v)
    {
        if (!found)
        {
            minimum = maximum = v;
            found = true;
            return;
        }
        if (v < minimum)
            minimum = v;
        if (v > maximum)
            maximum = v;
    }
};
}  // namespace

TovixPlotterGuiQwtRescale::TovixPlotterGuiQwtRescale(TovixPlotterGuiPlotGeneric* view,
                                                     TovixPlotterSettings* settings)
    : QObject(nullptr), m_view(view), m_settings(settings)
{
    // Without a parent the popup is a top-level window of its own, and no other widget deletes it.
    // The labels, boxes and buttons below are its children and are destroyed with it.
    m_frame = new QFrame(nullptr, Qt::Popup);
    m_frame->setFrameShape(QFrame::WinPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    m_frame->setLineWidth(3);
    const char* texts[8] = {"Title",      "Change value (y or c) range", "Upper (linear)", "Lower (linear)",
                            "Upper (dB)", "Lower (dB)",                  "Export:",        ""};
    for (int i = 0; i < 8; i++)
        m_labels[i] = new QLabel(tr(texts[i]), m_frame);
    QLabel* timeLabel = new QLabel(tr("Time window"), m_frame);
    m_upperLin = spinBox(m_frame, -500000, 500000, 6);
    m_lowerLin = spinBox(m_frame, -500000, 500000, 6);
    m_upperDb = spinBox(m_frame, -500, 500, 2);
    m_lowerDb = spinBox(m_frame, -500, 500, 2);
    m_timeWindow = spinBox(m_frame, 0, 100, 2);
    m_timeWindow->setSuffix(QStringLiteral(" s"));
    // setValue() clamps to the box's range and rounds to its decimals, so both are set beforehand
    // in spinBox(). With two decimals, a dB limit of -60.456 would appear as -60.46.
    m_upperLin->setValue(m_settings->getYAxisLinMax());
    m_lowerLin->setValue(m_settings->getYAxisLinMin());
    m_upperDb->setValue(m_settings->getYAxisLogMax());
    m_lowerDb->setValue(m_settings->getYAxisLogMin());
    // Kept as the reference against which Apply decides whether the time window was edited.
    m_timeWindowAtCreation = m_settings->getXLengthTime();
    m_timeWindow->setValue(m_timeWindowAtCreation);
    m_savePlot = new QPushButton(tr("Save plot"), m_frame);
    m_saveData = new QPushButton(tr("Save data"), m_frame);
    m_ok = new QPushButton(tr("Ok"), m_frame);
    m_apply = new QPushButton(tr("Apply"), m_frame);
    m_cancel = new QPushButton(tr("Cancel"), m_frame);
    m_autoscale = new QPushButton(tr("Autoscale"), m_frame);

    QGridLayout* layout = new QGridLayout(m_frame);
    layout->addWidget(m_labels[0], 0, 0, 1, 4);
    layout->addWidget(m_labels[1], 1, 0, 1, 2);
    layout->addWidget(m_upperLin, 2, 0);
    layout->addWidget(m_labels[2], 2, 1);
    layout->addWidget(m_upperDb, 2, 2);
    layout->addWidget(m_labels[4], 2, 3);
    layout->addWidget(m_lowerLin, 3, 0);
    layout->addWidget(m_labels[3], 3, 1);
    layout->addWidget(m_lowerDb, 3, 2);
    layout->addWidget(m_labels[5], 3, 3);
    layout->addWidget(m_timeWindow, 4, 0);
    layout->addWidget(timeLabel, 4, 1);
    layout->addWidget(m_labels[6], 5, 0);
    layout->addWidget(m_savePlot, 6, 0);
    layout->addWidget(m_saveData, 6, 1);
    layout->addWidget(m_labels[7], 7, 0);
    layout->addWidget(m_ok, 8, 0);
    layout->addWidget(m_cancel, 8, 1);
    layout->addWidget(m_apply, 8, 2);
    layout->addWidget(m_autoscale, 8, 3);
    for (int c = 0; c < 4; c++)
        layout->setColumnStretch(c, 33);

    connect(m_ok, &QPushButton::clicked, this, &TovixPlotterGuiQwtRescale::mPushButtonOkClicked);
    connect(m_apply, &QPushButton::clicked, this, &TovixPlotterGuiQwtRescale::mPushButtonApplyClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TovixPlotterGuiQwtRescale::mPushButtonCancelClicked);
    connect(m_autoscale, &QPushButton::clicked, this, &TovixPlotterGuiQwtRescale::mPushButtonAutoScalePlot);
    connect(m_savePlot, &QPushButton::clicked, this, &TovixPlotterGuiQwtRescale::mPushButtonExportPlotToFile);
    connect(m_saveData, &QPushButton::clicked, this, &TovixPlotterGuiQwtRescale::mPushButtonExportDataToFile);
    m_frame->hide();
}

TovixPlotterGuiQwtRescale::~TovixPlotterGuiQwtRescale()
{
    // Takes the child widgets along. The view and the settings are only referenced and stay with
    // their owners.
    delete m_frame;
}

void TovixPlotterGuiQwtRescale::show(T_INT iGlobalX, T_INT iGlobalY)
{
    // At the click, but whole on the screen's free area: a click near an
    // edge moves the popup in instead of letting its buttons run off.  The
    // size is known once the popup is shown (polished with the style).
    const QPoint click(iGlobalX, iGlobalY);
    m_frame->setGeometry(QRect(click - QPoint(150, 75), QSize(340, 200)));
    // The limits are read again at each opening because wheel zoom and autoscale change them in
    // the settings without touching these boxes.
    m_upperLin->setValue(m_settings->getYAxisLinMax());
    m_lowerLin->setValue(m_settings->getYAxisLinMin());
    m_upperDb->setValue(m_settings->getYAxisLogMax());
    m_lowerDb->setValue(m_settings->getYAxisLogMin());
    m_frame->show();
    QScreen* screen = QGuiApplication::screenAt(click);
    // screenAt() returns null for a point that lies on no screen; the primary screen then supplies
    // the free area.
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr)
    {
        const QRect free = screen->availableGeometry();
        QRect area = m_frame->frameGeometry();
        // Right and bottom are corrected before left and top, so a popup larger than the free area
        // keeps its top-left corner visible. With a free area of 1920 by 1080 at the origin and a
        // 340 by 200 frame, a click at (1900, 1000) first gives the corner (1750, 925); the right
        // edge moves from 2089 to 1919 and the bottom from 1124 to 1079, which leaves the corner
        // at (1580, 880).
        area.moveRight(std::min(area.right(), free.right()));
        area.moveBottom(std::min(area.bottom(), free.bottom()));
        area.moveLeft(std::max(area.left(), free.left()));
        area.moveTop(std::max(area.top(), free.top()));
        // move() positions the window including any window frame, which is why the area was taken
        // from frameGeometry() and not from geometry().
        m_frame->move(area.topLeft());
    }
}

// Writes all four y limits, edited or not, and leaves the popup open so that further values can be
// tried.
void TovixPlotterGuiQwtRescale::mPushButtonApplyClicked()
{
    m_settings->setYAxisLinMin(static_cast<float>(m_lowerLin->value()));
    m_settings->setYAxisLinMax(static_cast<float>(m_upperLin->value()));
    m_settings->setYAxisLogMin(static_cast<float>(m_lowerDb->value()));
    m_settings->setYAxisLogMax(static_cast<float>(m_upperDb->value()));
    // The cast to float matters for the comparison below: a stored 0.1f and the box's double 0.1
    // differ, but they are equal once both are float.
    const float seconds = static_cast<float>(m_timeWindow->value());
    if (seconds != m_timeWindowAtCreation)
        if (TovixPlotterGui* window = qobject_cast<TovixPlotterGui*>(m_settings->getWindow()))
            window->applyXLength(seconds);
    // Comes after all limits are stored, so that the axes are not updated from a mix of old and
    // new values.
    m_settings->updateAxes();
}

void TovixPlotterGuiQwtRescale::mPushButtonOkClicked()
{
    mPushButtonApplyClicked();
    m_frame->hide();
}

void TovixPlotterGuiQwtRescale::mPushButtonCancelClicked()
{
    // Nothing is rolled back: limits applied earlier stay in the settings, and unapplied limits in
    // the boxes are overwritten by the next show().
    m_frame->close();
}

// Runs in two passes: the loop collects the ranges over the active channels, and the limits are
// written only afterwards. Channels without usable data are skipped, and a display type for which
// no value was found keeps its present limits.
void TovixPlotterGuiQwtRescale::mPushButtonAutoScalePlot()
{
    Range linear, db;
    bool halve = false;
    // These two kinds take their values from a channel matrix, the others from a one-dimensional
    // channel buffer.
    const bool colorKind = m_settings->getPlotSetting() == TOVIX_PLOT_KIND_COLOR ||
                           m_settings->getPlotSetting() == TOVIX_PLOT_KIND_SPECTROGRAM;
    // The value the dB conversion gives for silence (20 log10 of 1e-15).
    const float silence = 20.0f * std::log10(1e-15f);
    // Declared outside the loop so that its memory is reused from channel to channel.
    std::vector<double> copy;
    const int numChannels = m_settings->getNumChannels();
    for (int c = 0; c < numChannels; c++)
    {
        if (!m_settings->isChannelActive(c))
            continue;
        const int mode = m_settings->getChannelDisplayMode(c);
        const bool isLinear = tovixPlotIsLinearMode(mode);
        if (!isLinear && !tovixPlotIsDbMode(mode))
            continue;  // shows nothing
        Range& range = isLinear ? linear : db;
        // Mode 4 shows linear values on a logarithmic axis. One such channel sets the flag for the
        // whole linear range, even if its buffer turns out to be missing.
        if (mode == 4)
            halve = true;
        if (!colorKind)
        {
            const int domain = m_settings->getChannelDomain(c);
            const double* buffer = m_settings->getChannelBuffer(domain, c);
            const int n = m_settings->getBufferLength(domain);
            if (buffer == nullptr || n <= 0 || domain == TOVIX_PLOT_BUFFER_CIRCULAR)
                continue;
            // The product is truncated: 480 values give t = 4 and the indices 4 to 475 are read,
            // while a buffer of 50 values gives t = 0 and is read whole.
            const int t = static_cast<int>(0.01f * n);
            if (t >= n - t)
                continue;
            copy.resize(static_cast<size_t>(n));
            // The scan runs on this copy, since the capture may be writing to the buffer
            // meanwhile.
            tovixPlotCopyShared(copy.data(), buffer, copy.size());
            for (int i = t; i < n - t; i++)
            {
                const float v = static_cast<float>(copy[i]);
                // The value was converted to float first, so it is compared with the silence
                // level, about -300 dB, in the same precision. Such a value can still raise the
                // maximum when everything so far lies below it.
                if (!isLinear && range.found && v == silence)
                {
                    // Silent stretches never pull the dB minimum down.
                    if (v > range.maximum)
                        range.maximum = v;
                    continue;
                }
                range.add(v);
            }
        }
        else
        {
            int rows = 0, columns = 0;
            m_settings->getColorDimensions(&rows, &columns);
            const double* matrix = m_settings->getChannelMatrix(c);
            if (matrix == nullptr || rows <= 0 || columns <= 0)
                continue;
            // Rows and columns are trimmed separately: a matrix of 250 rows and 50 columns gives
            // tq = 2 and tp = 0, so rows 2 to 247 are read in full width.
            const int tq = static_cast<int>(0.01f * rows);
            const int tp = static_cast<int>(0.01f * columns);
            if (tq >= rows - tq)
                continue;
            // The cast comes before the multiplication, so the element count is computed in size_t
            // and cannot overflow an int. The matrix lies row by row, which gives the index r *
            // columns + p below.
            copy.resize(static_cast<size_t>(rows) * columns);
            tovixPlotCopyShared(copy.data(), matrix, copy.size());
            for (int r = tq; r < rows - tq; r++)
                for (int p = tp; p < columns - tp; p++)
                    range.add(static_cast<float>(copy[static_cast<size_t>(r) * columns + p]));
        }
    }
    // The gain stretches the linear span about its centre, half of the extra on each side. For
    // values from -1 to 1 and a gain of 1.2 the margin is 2 * 0.5 * 0.2 = 0.2, so the limits
    // become -1.2 and 1.2; a gain of 1 adds nothing.
    const double gain = m_settings->getGainAutoscale();
    const float margin =
        linear.found ? static_cast<float>((static_cast<double>(linear.maximum) - linear.minimum) * 0.5 * (gain - 1.0))
                     : 0.0f;
    if (linear.found)
    {
        // A logarithmic axis needs a lower limit above zero. Subtracting a margin could cross
        // zero, whereas halving keeps a positive minimum positive: 0.02 becomes 0.01.
        m_settings->setYAxisLinMin(halve ? linear.minimum * 0.5f : linear.minimum - margin);
        m_settings->setYAxisLinMax(linear.maximum + margin);
    }
    if (db.found)
    {
        m_settings->setYAxisLogMin(db.minimum - margin);
        m_settings->setYAxisLogMax(db.maximum + margin);
    }
    m_settings->updateAxes();
    m_frame->hide();
}

void TovixPlotterGuiQwtRescale::mPushButtonExportPlotToFile()
{
    m_frame->hide();
    // The picture is taken before the dialog opens.
    QWidget* plot = m_view->widget();
    // grab() is evaluated as an argument, so the picture exists before the save function starts.
    // It renders the widget itself, not the screen, so windows lying on top do not appear in it.
    tovixPlotSaveImage(plot->grab(), nullptr, "Plotter");
}

void TovixPlotterGuiQwtRescale::mPushButtonExportDataToFile()
{
    m_frame->hide();
    // A variable and not a literal, because its address is also passed for the dialog to report
    // the chosen filter.
    QString filter = QStringLiteral("(*.mat)");
    const QString name = tovixStaticPlotSaveFileName(nullptr, tr("Save Data"),
                                                     tovixApplicationDataFolder() + QStringLiteral("/tovix/plot_data"),
                                                     filter, &filter);
    if (name.isEmpty())
        return;  // cancelled
    // A name typed (or accepted) without the extension gets it.
    const QString path = name.contains(QLatin1String(".mat")) ? name : name + QStringLiteral(".mat");
    // The label the view shows on its value axis (the view's default when
    // the scenario sets none).
    QString yLabel;
    // The view's widget may be the plot itself or a host around it. The curve view returns a host
    // with the plot in its layout, so there the cast fails and findChild() finds the plot.
    QWidget* widget = m_view->widget();
    QwtPlot* plot = qobject_cast<QwtPlot*>(widget);
    if (plot == nullptr && widget != nullptr)
        plot = widget->findChild<QwtPlot*>();
    // With the left axis switched off, or no Qwt plot at all, the label stays empty and the export
    // still goes ahead.
    if (plot != nullptr && plot->axisEnabled(QwtPlot::yLeft))
        yLabel = plot->axisTitle(QwtPlot::yLeft).text();
    // The message appears only if the export reports success. The temporary byte arrays behind
    // constData() live until the end of the whole call, so the pointers are valid while the
    // message is formatted.
    if (tovixPlotterExportMatFile(m_settings, path, yLabel))
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "Plotter: the plot data was saved to %s, the plotting script to %s.",
                             path.toUtf8().constData(),
                             TovixMatFileGenerator::scriptPath(path).toUtf8().constData());
}
