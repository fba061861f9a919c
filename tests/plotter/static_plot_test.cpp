// The static plot base: axis limits with clamping and widening, scale
// engines, the y tick count, wheel zoom, the properties popup and the image
// export.

#include "plotter/static_plot.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <qwt_plot_canvas.h>
#include <qwt_plot_magnifier.h>
#include <qwt_plot_panner.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>

#include <gtest/gtest.h>

#include <cmath>

#include "core/runtime/message.h"
#include "static_plot_fixture.h"
#include "test_support.h"

namespace
{

// The base with a data export that only counts; redrawn at every change,
// as the derived plots are.
class TestPlot : public TovixStaticPlot
{
public:
    // The range given to the base is also the cached x range, which later calls of setXLimits()
    // leave alone.
    TestPlot() : TovixStaticPlot(nullptr, 0.0f, 100.0f)
    {
        // With automatic replot on, a changed limit is already in the scale division when the
        // tests read it, without a replot() of their own.
        setAutoReplot(true);
        setXLimits(0.0f, 100.0f);
        setYLimits(-100.0f, 0.0f);
        // A fixed size and a shown widget give the canvas a real geometry, which the wheel tests
        // need to turn pixels into axis values.
        resize(600, 400);
        show();
        replot();
    }
    int exports() const { return m_iExports; }

protected:
    // Called when the data button of the popup is pressed; counting the calls is enough to see
    // that the request arrived.
    void exportDataToFile() override { ++m_iExports; }

private:
    int m_iExports = 0;
};

// Reads the scale division in use, not the cached limits that the getters of the plot fill, so the
// two can be told apart.
double lower(const QwtPlot& plot, int iAxis)
{
    return plot.axisScaleDiv(iAxis).lowerBound();
}
double upper(const QwtPlot& plot, int iAxis)
{
    return plot.axisScaleDiv(iAxis).upperBound();
}

// A wheel turn of the given angle at a point of the canvas.
void turnWheel(TovixStaticPlot* pPlot, QPoint qCanvasPoint, int iDelta)
{
    // The wheel position is expected in plot coordinates, and the canvas is shifted inside the
    // plot by the axes and their titles.
    const QPointF qPos = pPlot->canvas()->mapTo(pPlot, qCanvasPoint);
    // The angle goes in as the vertical part, in eighths of a degree, so 120 is one notch of a
    // common wheel.
    QWheelEvent event(qPos, pPlot->mapToGlobal(qPos.toPoint()), QPoint(), QPoint(0, iDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() delivers at once, so the caller can read the new limits on the next line.
    QApplication::sendEvent(pPlot, &event);
}

}  // namespace

TEST(StaticPlot, YLimitsAreClampedWidenedAndSteppedByTheTickCount)
{
    struct Case
    {
        const char* name;
        float fMin, fMax;
        int iTicks;  // 0: none set
        double dLower, dUpper;
        double dStep;  // 0: not checked
        const char* pcMessage;
    };
    // The widening is 5 % of the lower limit: 10 to 10.2 grows by 0.5 on each side, while an empty
    // range at 0 grows by nothing. Five ticks divide the range into four parts, 100 / 4 = 25. A
    // single tick has no such division, so no step is set.
    const Case cases[] = {
        {"narrow range widened by 5 % of the lower limit", 10.0f, 10.2f, 0, 9.5, 10.7, 0, nullptr},
        {"empty range at zero unchanged", 0.0f, 0.0f, 0, 0.0, 0.0, 0, nullptr},
        {"wide range unchanged", -90.0f, 5.0f, 0, -90.0, 5.0, 0, nullptr},
        {"lower limit clamped", -2e15f, 1.0f, 0, -1e15, 1.0, 0,
         "Static plotter: lower limit of the y-axis seems to be too low. Reset to -1e15."},
        {"upper limit clamped", 1.0f, 3e15f, 0, 1.0, 1e15, 0,
         "Static plotter: upper limit of the y-axis seems to be too high. Reset to 1e15."},
        {"five ticks give quarters", -100.0f, 0.0f, 5, -100.0, 0.0, 25.0, nullptr},
        {"one tick sets no step", -100.0f, 0.0f, 1, -100.0, 0.0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own plot, so no limit or tick count carries over from the case
        // before.
        TestPlot plot;
        // The count is set before the limits, since the ticks are checked as they stand after
        // setYLimits().
        if (c.iTicks > 0)
            plot.setNumYTicks(c.iTicks);
        // Starts after the plot has been built and configured, so only messages of setYLimits()
        // are counted.
        MessageCapture capture;
        plot.setYLimits(c.fMin, c.fMax);
        // Limits are single precision.
        EXPECT_NEAR(lower(plot, QwtPlot::yLeft), c.dLower, 1e-7 * (1.0 + std::fabs(c.dLower)));
        // The tolerance grows with the limit: near 1e15 it is 1e8, above the float spacing of 2^26
        // or about 6.7e7 there, while for 10.7 it is about 1.2e-6.
        EXPECT_NEAR(upper(plot, QwtPlot::yLeft), c.dUpper, 1e-7 * (1.0 + std::fabs(c.dUpper)));
        // A clamped limit has to produce its own text exactly once at debug level, and the other
        // cases must stay silent altogether.
        if (c.pcMessage != nullptr)
        {
            EXPECT_EQ(capture.count(c.pcMessage, TOVIX_MESSAGE_DEBUG), 1) << capture.dump();
        }
        else
        {
            EXPECT_EQ(capture.entries().size(), 0u) << capture.dump();
        }
        const QList<double> ticks = plot.axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick);
        if (c.dLower == c.dUpper)
            continue;  // an empty range has no ticks
        ASSERT_FALSE(ticks.isEmpty());
        // Catches a step divided by zero: one tick would mean 100 / (1 - 1), and infinite or
        // undefined tick positions would follow.
        for (double d : ticks)
            EXPECT_TRUE(std::isfinite(d));
        if (c.dStep > 0)
        {
            // Both ends count as ticks, so -100, -75, -50, -25 and 0 make five.
            ASSERT_EQ(ticks.size(), 5);
            for (int i = 1; i < ticks.size(); ++i)
                EXPECT_DOUBLE_EQ(ticks[i] - ticks[i - 1], c.dStep);
        }
    }
}

TEST(StaticPlot, TickCountsBelowOneKeepThePreviousCount)
{
    TestPlot plot;
    plot.setNumYTicks(5);
    // Zero and negative counts are ignored rather than taken as a way to switch the step off.
    plot.setNumYTicks(0);
    plot.setNumYTicks(-3);
    EXPECT_EQ(plot.numYTicks(), 5);
    // The kept count must also reach the scale, not just the getter.
    plot.setYLimits(-100.0f, 0.0f);
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick).size(), 5);
}

TEST(StaticPlot, XLimitsAreClampedAndLeaveTheCachedRangeAlone)
{
    TestPlot plot;
    MessageCapture capture;
    // Both limits are out of range in one call, so each must be clamped and reported separately.
    plot.setXLimits(-5e15f, 4e15f);
    // Compared with the float literal, because 1e15 has no exact single precision form and the
    // clamped limit is held as a float.
    EXPECT_DOUBLE_EQ(lower(plot, QwtPlot::xBottom), -1e15f);
    EXPECT_DOUBLE_EQ(upper(plot, QwtPlot::xBottom), 1e15f);
    EXPECT_EQ(capture.count("Static plotter: lower limit of the x-axis seems to be too low. Reset to -1e15.",
                            TOVIX_MESSAGE_DEBUG),
              1);
    EXPECT_EQ(capture.count("Static plotter: upper limit of the x-axis seems to be too high. Reset to 1e15.",
                            TOVIX_MESSAGE_DEBUG),
              1);
    // The scale engines span from the given minimum to the cached maximum,
    // still the constructor's 100.
    plot.setXAxisScale(1, 1.0f);
    // Mode 1 selects the logarithmic engine and mode 0 the linear one. The cast tells which engine
    // the axis really has.
    EXPECT_NE(dynamic_cast<QwtLogScaleEngine*>(plot.axisScaleEngine(QwtPlot::xBottom)), nullptr);
    EXPECT_DOUBLE_EQ(lower(plot, QwtPlot::xBottom), 1.0);
    // The upper end is 100 and not the 1e15 just set, because setXLimits() changes the scale
    // without touching the cached maximum.
    EXPECT_DOUBLE_EQ(upper(plot, QwtPlot::xBottom), 100.0);
    plot.setXAxisScale(0, 5.0f);
    EXPECT_NE(dynamic_cast<QwtLinearScaleEngine*>(plot.axisScaleEngine(QwtPlot::xBottom)), nullptr);
    EXPECT_DOUBLE_EQ(lower(plot, QwtPlot::xBottom), 5.0);
    // Unknown modes change nothing.
    plot.setXAxisScale(2, 50.0f);
    // The ignored call asked for a minimum of 50, so a lower end of 5 shows that neither the
    // engine nor the range was touched.
    EXPECT_DOUBLE_EQ(lower(plot, QwtPlot::xBottom), 5.0);
}

TEST(StaticPlot, YScaleEnginesUseTheCachedYMaximumOfTheLastReadAxis)
{
    TestPlot plot;
    plot.enableAxis(QwtPlot::yRight);
    // The right axis gets a maximum of 40, a number that the left axis does not have, so its
    // origin can be recognised later.
    plot.setYLimits(-10.0f, 40.0f, QwtPlot::yRight);
    // Before any read the cached pair is 0.
    plot.setYAxisScale(0, -50.0f, QwtPlot::yLeft);
    EXPECT_DOUBLE_EQ(upper(plot, QwtPlot::yLeft), 0.0);
    // Reading the right axis leaves its maximum in the one cached pair.
    EXPECT_FLOAT_EQ(plot.getYmax(QwtPlot::yRight), 40.0f);
    // Only the minimum is passed; the maximum comes from the cached pair that both y axes share.
    // Having just read the right axis, the left one now ends at 40. Code that wants the maximum of
    // the left axis has to read that axis first.
    plot.setYAxisScale(1, 0.1f, QwtPlot::yLeft);
    EXPECT_NE(dynamic_cast<QwtLogScaleEngine*>(plot.axisScaleEngine(QwtPlot::yLeft)), nullptr);
    // 0.1 is not exact in single precision, hence the tolerance; 40 is exact and is compared
    // directly.
    EXPECT_NEAR(lower(plot, QwtPlot::yLeft), 0.1, 1e-7);
    EXPECT_DOUBLE_EQ(upper(plot, QwtPlot::yLeft), 40.0);
}

TEST(StaticPlot, TitlesHaveOneBoldLookAndDisabledAxesNone)
{
    TestPlot plot;
    EXPECT_EQ(plot.getAxisTitle(QwtPlot::xBottom), "xlabel");
    EXPECT_EQ(plot.getAxisTitle(QwtPlot::yLeft), "ylabel");
    EXPECT_EQ(plot.getAxisTitle(QwtPlot::yRight), "");  // right axis not enabled
    plot.enableAxis(QwtPlot::yRight);
    // The title existed all along, but getAxisTitle() gives an empty text for an axis that is not
    // enabled.
    EXPECT_EQ(plot.getAxisTitle(QwtPlot::yRight), "ylabel right");
    plot.setXLabel("Frequency in Hz");
    plot.setYLabel("Magnitude in dB", QwtPlot::yLeft);
    EXPECT_EQ(plot.getAxisTitle(QwtPlot::xBottom), "Frequency in Hz");
    const QwtText title = plot.axisTitle(QwtPlot::yLeft);
    EXPECT_EQ(title.text(), "Magnitude in dB");
    // family() returns the name that was requested, so this holds on machines without that font as
    // well.
    EXPECT_EQ(title.font().family(), "Helvetica");
    EXPECT_EQ(title.font().pointSize(), 9);
    // On the weight scale of Qt 5, 75 is bold.
    EXPECT_EQ(title.font().weight(), 75);
    EXPECT_EQ(title.color(), QColor(Qt::black));
    EXPECT_EQ(plot.toolTip(), "Double click on the plot to set its properties");
    EXPECT_EQ(plot.getDataLabel(0), "");  // the base has no curves
}

TEST(StaticPlot, ZoomerIsOffUntilTheTabSwitchesItOn)
{
    TestPlot plot;
    EXPECT_FALSE(plot.zoomerEnabled());
    // Called without an argument it switches the zoomer on; false switches it off again.
    plot.enableZoomer();
    EXPECT_TRUE(plot.zoomerEnabled());
    plot.enableZoomer(false);
    EXPECT_FALSE(plot.zoomerEnabled());
}

TEST(StaticPlot, WheelZoomsTheYAxisAboutTheMousePosition)
{
    struct Case
    {
        const char* name;
        int iDelta;
        double dFactor;  // 0: no change
    };
    // Forward turns zoom in and backward turns out, also for parts of a notch.
    const Case cases[] = {{"one notch forward", 120, 0.9},
                          {"half a notch forward", 60, 0.9},
                          {"one notch back", -120, 1.1},
                          {"a fifth of a notch back", -24, 1.1},
                          {"horizontal only", 0, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestPlot plot;
        // A quarter of the width lies in the half that belongs to the left axis. A third of the
        // height is off centre, so a zoom about the middle of the axis would not pass.
        const QPoint qPoint(plot.canvas()->width() / 4, plot.canvas()->height() / 3);
        // Taken before the turn, because the same pixel stands for the same value only at the
        // fixed point of the zoom.
        const double dY0 = plot.invTransform(QwtPlot::yLeft, qPoint.y());
        const double dLower = lower(plot, QwtPlot::yLeft), dUpper = upper(plot, QwtPlot::yLeft);
        turnWheel(&plot, qPoint, c.iDelta);
        const double dFactor = c.dFactor == 0.0 ? 1.0 : c.dFactor;
        // Each limit keeps its side of the mouse value and its distance is scaled. With -100 to 0
        // and the mouse near -33.3, a factor of 0.9 gives about -93.3 and -3.3.
        EXPECT_NEAR(lower(plot, QwtPlot::yLeft), (dLower - dY0) * dFactor + dY0, 1e-4);
        EXPECT_NEAR(upper(plot, QwtPlot::yLeft), (dUpper - dY0) * dFactor + dY0, 1e-4);
    }
}

TEST(StaticPlot, WheelInTheRightHalfZoomsTheRightAxis)
{
    TestPlot plot;
    plot.enableAxis(QwtPlot::yRight);
    plot.setYLimits(0.0f, 10.0f, QwtPlot::yRight);
    // The newly enabled axis takes width from the canvas, so the plot is brought up to date before
    // the canvas size and the axis value are read.
    plot.replot();
    const int iHeight = plot.canvas()->height();
    // Three quarters of the width lies in the right half, where the wheel acts on the right axis.
    const QPoint qRight(plot.canvas()->width() * 3 / 4, iHeight / 2);
    const double dY0 = plot.invTransform(QwtPlot::yRight, qRight.y());
    turnWheel(&plot, qRight, 120);
    // At half height the mouse value is about 5, so 0 to 10 shrinks to about 0.5 to 9.5.
    EXPECT_NEAR(lower(plot, QwtPlot::yRight), (0.0 - dY0) * 0.9 + dY0, 1e-4);
    EXPECT_NEAR(upper(plot, QwtPlot::yRight), (10.0 - dY0) * 0.9 + dY0, 1e-4);
    EXPECT_DOUBLE_EQ(lower(plot, QwtPlot::yLeft), -100.0);
    // The left half zooms the left axis.
    turnWheel(&plot, QPoint(plot.canvas()->width() / 4, iHeight / 2), 120);
    // The direction is enough here: around about -50 the lower limit rises to about -95.
    EXPECT_GT(lower(plot, QwtPlot::yLeft), -100.0);
}

TEST(StaticPlot, DoubleClickOpensThePopupFilledFromTheScales)
{
    TestPlot plot;
    plot.setXLimits(10.0f, 90.0f);
    // The popup exists from the start but is hidden, so its boxes can be reached before it has
    // been opened.
    PlotProptertiesGuiHandle* pPopup = plot.propertiesPopup();
    ASSERT_NE(pPopup, nullptr);
    EXPECT_FALSE(pPopup->popupFrame()->isVisible());
    const QPoint qPos(200, 150);
    // Sent to the plot itself with a position in plot coordinates; the global position decides
    // where the popup opens.
    QMouseEvent event(QEvent::MouseButtonDblClick, qPos, plot.mapToGlobal(qPos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&plot, &event);
    QFrame* pFrame = pPopup->popupFrame();
    ASSERT_TRUE(pFrame->isVisible());
    EXPECT_TRUE(pFrame->windowFlags().testFlag(Qt::Popup));
    const QPoint qGlobal = plot.mapToGlobal(qPos);
    // The frame is placed 150 pixels to the left of the click and 75 above it.
    EXPECT_EQ(pFrame->geometry().topLeft(), QPoint(qGlobal.x() - 150, qGlobal.y() - 75));
    // 340 x 260, or what its contents need at the platform's font.
    EXPECT_GE(pFrame->width(), 340);
    EXPECT_GE(pFrame->height(), 260);
    EXPECT_DOUBLE_EQ(pPopup->leftUpperBox()->value(), 0.0);
    EXPECT_DOUBLE_EQ(pPopup->leftLowerBox()->value(), -100.0);
    // 10 and 90 are the limits set above, not the constructor's 0 and 100, so the boxes follow the
    // scales in use.
    EXPECT_DOUBLE_EQ(pPopup->xLowerBox()->value(), 10.0);
    EXPECT_DOUBLE_EQ(pPopup->xUpperBox()->value(), 90.0);
    // The right axis is off: its boxes are greyed out.
    EXPECT_TRUE(pPopup->leftUpperBox()->isEnabled());
    EXPECT_FALSE(pPopup->rightUpperBox()->isEnabled());
    EXPECT_FALSE(pPopup->rightLowerBox()->isEnabled());
    EXPECT_TRUE(pPopup->xUpperBox()->isEnabled());
    // isVisible() is true only while all parents are shown too, so the buttons are checked before
    // the popup closes.
    for (QPushButton* pButton : {pPopup->applyButton(), pPopup->okButton(), pPopup->cancelButton(),
                                 pPopup->savePlotButton(), pPopup->saveDataButton()})
        EXPECT_TRUE(pButton->isVisible());
    pPopup->cancelButton()->click();
    EXPECT_FALSE(pFrame->isVisible());
}

TEST(StaticPlot, ApplyAndOkPassEverySpinBoxToThePlot)
{
    TestPlot plot;
    PlotProptertiesGuiHandle* pPopup = plot.propertiesPopup();
    // Opening the popup fills the boxes from the scales, so the test enters its own values
    // afterwards.
    pPopup->showAt(10, 10);
    pPopup->leftLowerBox()->setValue(-60.0);
    pPopup->leftUpperBox()->setValue(10.0);
    // Greyed out, but still applied.
    pPopup->rightLowerBox()->setValue(2.0);
    pPopup->rightUpperBox()->setValue(4.0);
    pPopup->xLowerBox()->setValue(20.0);
    pPopup->xUpperBox()->setValue(80.0);
    pPopup->applyButton()->click();
    // Apply hands over the values and leaves the popup open for further changes, while OK below
    // hands them over and closes it.
    EXPECT_TRUE(pPopup->popupFrame()->isVisible());
    EXPECT_DOUBLE_EQ(lower(plot, QwtPlot::yLeft), -60.0);
    EXPECT_DOUBLE_EQ(upper(plot, QwtPlot::yLeft), 10.0);
    // A disabled axis still keeps a scale, so the values of the right axis can be read although it
    // is not drawn.
    EXPECT_DOUBLE_EQ(lower(plot, QwtPlot::yRight), 2.0);
    EXPECT_DOUBLE_EQ(upper(plot, QwtPlot::yRight), 4.0);
    EXPECT_DOUBLE_EQ(lower(plot, QwtPlot::xBottom), 20.0);
    EXPECT_DOUBLE_EQ(upper(plot, QwtPlot::xBottom), 80.0);
    // The rules of the limits apply: a narrow range is widened.
    pPopup->leftLowerBox()->setValue(10.0);
    pPopup->leftUpperBox()->setValue(10.2);
    pPopup->okButton()->click();
    EXPECT_FALSE(pPopup->popupFrame()->isVisible());
    // The range from 10 to 10.2 is widened by 0.5 on each side, as with a direct call of
    // setYLimits().
    EXPECT_NEAR(lower(plot, QwtPlot::yLeft), 9.5, 1e-6);
    EXPECT_NEAR(upper(plot, QwtPlot::yLeft), 10.7, 1e-6);
}

TEST(StaticPlot, SaveDataAsksTheDerivedPlotAndKeepsThePopupOpen)
{
    TestPlot plot;
    plot.propertiesPopup()->showAt(10, 10);
    plot.propertiesPopup()->saveDataButton()->click();
    EXPECT_EQ(plot.exports(), 1);
    // Saving the image closes the popup, saving the data does not.
    EXPECT_TRUE(plot.propertiesPopup()->popupFrame()->isVisible());
}

TEST(StaticPlot, SavePlotWritesTheImageInTheChosenFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char* pcTyped;
        const char* pcFilter;
        const char* pcWritten;  // null: nothing written
        const char* pcFormat;   // as the image reader names it
    };
    // The chosen filter decides the format and the extension. A known extension at the end is
    // replaced whatever its case, as with shot.BMP. An unknown one such as .tiff stays and the new
    // one is added behind it, and .png in the middle of a name does not count. A filter without a
    // format writes nothing.
    const Case cases[] = {
        {"curve.png", "JPEG file (*.jpeg)", "curve.jpeg", "jpeg"},
        {"plain", "Portable Network Graphics file (*.png)", "plain.png", "png"},
        {"shot.BMP", "Windows Bitmap(*.bmp)", "shot.bmp", "bmp"},
        // Only a known extension at the end gives way.
        {"graph.tiff", "Portable Network Graphics file (*.png)", "graph.tiff.png", "png"},
        {"v.png.d", "Windows Bitmap(*.bmp)", "v.png.d.bmp", "bmp"},
        {"none.png", "All files (*)", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcTyped);
        TestPlot plot;
        plot.propertiesPopup()->showAt(10, 10);
        // While this object lives, the save dialog is answered with this path and filter, and the
        // arguments it was opened with are recorded.
        ScopedSaveDialog dialog(dir.filePath(c.pcTyped), c.pcFilter);
        plot.propertiesPopup()->savePlotButton()->click();
        EXPECT_EQ(dialog.calls(), 1);
        EXPECT_EQ(dialog.caption(), "Save Image");
        EXPECT_TRUE(dialog.folder().endsWith("/tovix/plot")) << dialog.folder().toStdString();
        EXPECT_EQ(dialog.filterList(), "JPEG file (*.jpeg);;Portable Network Graphics file (*.png);;Tiff "
                                       "Bitmap(*.tif);;Windows Bitmap(*.bmp);;");
        // The popup is closed in every case, also when the filter leads to no file.
        EXPECT_FALSE(plot.propertiesPopup()->popupFrame()->isVisible());
        if (c.pcWritten == nullptr)
        {
            EXPECT_FALSE(QFile::exists(dir.filePath(c.pcTyped)));
            continue;
        }
        const QString qFile = dir.filePath(c.pcWritten);
        ASSERT_TRUE(QFile::exists(qFile)) << qFile.toStdString();
        // The reader looks at the written file itself, so a mismatch between content and extension
        // would show.
        QImageReader reader(qFile);
        EXPECT_EQ(reader.format(), QByteArray(c.pcFormat));
        // The image has the size of the whole plot widget, axes and titles included, and not just
        // that of the canvas.
        EXPECT_EQ(reader.size(), plot.size());
        QFile::remove(qFile);
    }
}

TEST(StaticPlot, SavePlotReportsAFileThatCannotBeWrittenAndACancelWritesNothing)
{
    TestPlot plot;
    {
        ScopedSaveDialog dialog("/nonexistent-folder/plot.png", "Portable Network Graphics file (*.png)");
        MessageCapture capture;
        plot.propertiesPopup()->savePlotButton()->click();
        // A failed write gives one warning with the path, so the user learns which file is
        // concerned.
        EXPECT_EQ(capture.count("/nonexistent-folder/plot.png", TOVIX_MESSAGE_WARNING), 1) << capture.dump();
    }
    {
        ScopedSaveDialog dialog("", "Portable Network Graphics file (*.png)");
        MessageCapture capture;
        plot.propertiesPopup()->savePlotButton()->click();
        EXPECT_EQ(dialog.calls(), 1);
        // The dialog did open, but cancelling it is no failure and must not leave a message.
        EXPECT_EQ(capture.entries().size(), 0u);
    }
}

TEST(StaticPlot, ExportFolderLiesBelowTheApplicationDataFolder)
{
    // Both variables are saved because the checks below overwrite and remove them for the whole
    // process.
    const QByteArray appData = qgetenv("APPDATA"), xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("APPDATA", "/data/app");
    // APPDATA comes first, then XDG_CONFIG_HOME, and last the .config folder of the user.
    EXPECT_EQ(tovixStaticPlotExportFolder(), "/data/app/tovix/plot");
    qunsetenv("APPDATA");
    qputenv("XDG_CONFIG_HOME", "/data/xdg");
    EXPECT_EQ(tovixStaticPlotExportFolder(), "/data/xdg/tovix/plot");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(tovixStaticPlotExportFolder().endsWith("/.config/tovix/plot"));
    // A path starting with /.config would mean that the home folder had come out empty.
    EXPECT_FALSE(tovixStaticPlotExportFolder().startsWith("/.config"));
    // A null array means the variable was not set, which differs from being set to nothing. In
    // that case it stays removed, as the steps above left it.
    if (!appData.isNull())
        qputenv("APPDATA", appData);
    if (!xdg.isNull())
        qputenv("XDG_CONFIG_HOME", xdg);
}
