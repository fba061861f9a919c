// The curve view: axes by the curves present, curves from the captured
// buffers, label and activity rules, wheel zoom and the refresh tick.

#include <QGraphicsView>
#include <QWheelEvent>
#include <cmath>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_engine.h>

#include "plotter/plot_qwt_xy.h"
#include "plotter_gui_fixture.h"

namespace
{
// Shared base of the curve view tests. Each test builds a scenario, starts the view through
// startView, and compares the Qwt axes and curves with the values held in settings. The view works
// on the same settings object as the test, so changing a setting and then calling an update method
// or refresh is how a test drives it.
class PlotQwtXy : public PlotterGuiTest
{
protected:
    void SetUp() override
    {
        PlotterGuiTest::SetUp();
        makeSettings();
    }
    void TearDown() override
    {
        // The view was constructed with the raw settings pointer, so it is destroyed before the
        // base fixture takes its own objects down.
        view.reset();
        PlotterGuiTest::TearDown();
    }
    // Prepares s, makes a view of kind and starts it, shown at 600 x 400.
    void startView(TovixPlotterScenario* s, int kind)
    {
        // A failed ASSERT returns from this helper only, not from the calling test. The scenario
        // must be current before the view starts, because start takes channels, axes and buffer
        // lengths from the settings.
        ASSERT_TRUE(settings->setCurrentScenario(s));
        settings->setPlottingEnabled(1);
        view.reset(new TovixPlotterGuiPlotQwtXy(settings.get(), kind));
        view->start();
        view->setVisible(true);
        view->widget()->resize(600, 400);
        view->widget()->show();
        // Handling the pending events gives the canvas its real size, which the wheel tests need
        // to turn pixels into axis values. The replot after it makes Qwt compute the scale
        // divisions that the tests read.
        QApplication::processEvents();
        view->plot()->replot();
    }
    std::unique_ptr<TovixPlotterGuiPlotQwtXy> view;
};

bool isLog(const QwtPlot* plot, int axis)
{
    // The pointer form of dynamic_cast gives null for any other engine, so a linear axis yields
    // false instead of an exception.
    return dynamic_cast<const QwtLogScaleEngine*>(plot->axisScaleEngine(axis)) != nullptr;
}
}  // namespace

// Which y axis each scale of curves takes, by plot kind and display modes.
TEST_F(PlotQwtXy, AxesFollowTheCurvesPresent)
{
    struct Case
    {
        const char* name;
        int kind;
        int sineMode;       // -1: no sine
        int spectrumModes;  // number of spectrum signals: 0, 1 (dB) or 2 (dB and linear)
        bool leftOn, rightOn;
        // Expected yAxisMode(0) and yAxisMode(1). The right mode is 0 both for a linear right axis
        // and for a right axis that is off, so rightOn is needed to tell the two apart.
        int leftMode, rightMode;
        const char* leftTitle;
        const char* xTitle;
        double xMax;
    };
    // In the last row both signals are spectra: the first keeps its dB mode and takes the left
    // axis, the second is set to mode 0 and therefore needs the right one. With a single mode
    // present, that mode takes the left axis, be it linear or dB.
    const Case cases[] = {
        {"time linear", 1, 0, 0, true, false, 0, 0, "Amplitude", "Time in seconds", 0.1},
        {"time dB only", 1, 2, 0, true, false, 2, 0, "dB", "Time in seconds", 0.1},
        {"spectrum dB", 2, -1, 1, true, false, 2, 0, "dB", "Frequency in Hertz", 22050.0},
        {"spectrum dB and linear", 2, -1, 2, true, true, 2, 0, "dB", "Frequency in Hertz", 22050.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts afresh, and the order counts: the view goes first, then the settings
        // let go of the scenario, and only then is the category root deleted, so neither still
        // uses objects of the previous case.
        view.reset();
        settings->setCurrentScenario(nullptr);
        delete getPlotterCategoryRoot();
        TovixPlotterScenario* s = scenario(c.name, c.kind, {});
        if (c.sineMode >= 0)
        {
            s->addSignal(psMem, sine);
            s->setSignalDisplayMode(0, c.sineMode);
        }
        for (int i = 0; i < c.spectrumModes; i++)
            s->addSignal(psMem, spectrum);
        if (c.spectrumModes == 2)
            s->setSignalDisplayMode(1, 0);
        // This length matters for the time rows only; the spectrum rows expect 22050 Hz in spite
        // of it.
        s->setXLength(0.1f);
        startView(s, c.kind);
        const QwtPlot* plot = view->plot();
        EXPECT_EQ(plot->axisEnabled(QwtPlot::yLeft), c.leftOn);
        EXPECT_EQ(plot->axisEnabled(QwtPlot::yRight), c.rightOn);
        EXPECT_EQ(view->yAxisMode(0), c.leftMode);
        EXPECT_EQ(view->yAxisMode(1), c.rightMode);
        EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).text(), QString(c.leftTitle));
        if (c.rightOn)
        {
            EXPECT_EQ(plot->axisTitle(QwtPlot::yRight).text(), QStringLiteral("Amplitude"));
        }
        EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), QString(c.xTitle));
        EXPECT_DOUBLE_EQ(plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0);
        // The tolerance is relative because the length is stored as a float: 0.1f is about 1.5e-9
        // above 0.1, well inside the 1e-7 allowed here.
        EXPECT_NEAR(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), c.xMax, 1e-6 * c.xMax);
        const double dbLo = settings->getYAxisLogMin(), dbHi = settings->getYAxisLogMax();
        if (c.leftMode == 2)
        {
            EXPECT_DOUBLE_EQ(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), dbLo);
            EXPECT_DOUBLE_EQ(plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), dbHi);
        }
        else
        {
            EXPECT_DOUBLE_EQ(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), settings->getYAxisLinMin());
            EXPECT_DOUBLE_EQ(plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), settings->getYAxisLinMax());
        }
        // A curve whose mode differs from the left axis' mode sits on the right.
        for (int j = 0; j < settings->getNumChannels(); j++)
        {
            // A channel may have no curve, or one that is not attached to the plot; neither has an
            // axis worth checking.
            QwtPlotCurve* curve = view->curve(j);
            if (curve != nullptr && curve->plot() != nullptr)
            {
                // The comparison binds tighter than the conditional, so the expected value is
                // yLeft if the modes are equal and yRight otherwise.
                EXPECT_EQ(curve->yAxis(), settings->getChannelDisplayMode(j) == view->yAxisMode(0)
                                              ? int(QwtPlot::yLeft)
                                              : int(QwtPlot::yRight));
            }
        }
    }
}

TEST_F(PlotQwtXy, LogarithmicAxisStartsAboveZeroAndYLabelWins)
{
    TovixPlotterScenario* s = scenario("log", 1, {sine});
    // Mode 4 is linear amplitude on a logarithmic axis, unlike the dB modes, which keep a linear
    // scale engine.
    s->setSignalDisplayMode(0, 4);
    s->setYLabel("Amplitude in pT");
    s->setXLength(0.1f);
    startView(s, 1);
    const QwtPlot* plot = view->plot();
    EXPECT_TRUE(isLog(plot, QwtPlot::yLeft));
    EXPECT_EQ(view->yAxisMode(0), 4);
    // A logarithmic scale cannot include zero, so the axis begins at this tiny positive floor and
    // not at the linear minimum from the settings.
    EXPECT_DOUBLE_EQ(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), 1e-15);
    EXPECT_NEAR(plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), 0.2, 1e-7);
    EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).text(), QStringLiteral("Amplitude in pT"));
    // Back to linear values: a linear engine again.
    view->stop();
    // The display mode is changed while the view is stopped, and the next start picks it up. The
    // plot pointer fetched earlier is used again below, so the view has to keep the same QwtPlot
    // across a restart.
    s->setSignalDisplayMode(0, 0);
    view->start();
    view->plot()->replot();
    EXPECT_FALSE(isLog(plot, QwtPlot::yLeft));
    EXPECT_DOUBLE_EQ(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), settings->getYAxisLinMin());
}

// The curve draws the captured sine after a refresh, over x = i / 44100 s.
TEST_F(PlotQwtXy, RefreshShowsTheCapturedSine)
{
    TovixPlotterScenario* s = scenario("sine", 1, {sine});
    s->setXLength(0.1f);
    startView(s, 1);
    // 0.1 s at 44100 samples per second makes 4410 samples.
    ASSERT_EQ(settings->getBufferLength(0), 4410);
    // The captured frames fill only the front of the buffer, which leaves a tail of zeros to check
    // at the end.
    const int frames = 20;
    runFrames(0, frames);
    QwtPlotCurve* curve = view->curve(0);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->dataSize(), 4410u);
    // Not yet refreshed: the display copy still holds the zeros of start.
    EXPECT_EQ(curve->sample(100).y(), 0.0);
    view->refresh();
    // x = i L / n with the span L = 0.1f as stored; float samples of a
    // double sine: error below one float step of 0.15.
    const double step = static_cast<double>(0.1f) / 4410;
    for (int i = 0; i < frames * kFrame; i += 7)
    {
        EXPECT_DOUBLE_EQ(curve->sample(i).x(), i * step);
        EXPECT_NEAR(curve->sample(i).y(), sineAt(i), 2e-8) << i;
    }
    // Five samples past the last captured frame nothing has been written, so the refresh must
    // leave zero there.
    EXPECT_EQ(curve->sample(frames * kFrame + 5).y(), 0.0);
    EXPECT_EQ(curve->pen().color(), settings->getChannelColor(0));
    EXPECT_EQ(curve->title().text(), QStringLiteral("pfSine"));
}

// A busy settings mutex or disabled plotting skips the tick; a hidden view
// does not refresh.
TEST_F(PlotQwtXy, RefreshSkipsWhileBusyDisabledOrHidden)
{
    TovixPlotterScenario* s = scenario("sine", 1, {sine});
    s->setXLength(0.1f);
    startView(s, 1);
    runFrames(0, 4);
    QwtPlotCurve* curve = view->curve(0);
    // Sample 10 of the fourth frame, the last one that runFrames(0, 4) captures.
    const int i = 3 * kFrame + 10;
    // The lock is held by the very thread that calls refresh, so refresh has to give up at once;
    // waiting for the mutex would never end.
    settings->lock();
    view->refresh();
    settings->unlock();
    EXPECT_EQ(curve->sample(i).y(), 0.0);
    settings->setPlottingEnabled(0);
    view->refresh();
    EXPECT_EQ(curve->sample(i).y(), 0.0);
    // Each obstacle is removed before the next is set up, so every skipped tick has just one
    // cause.
    settings->setPlottingEnabled(1);
    view->setVisible(false);
    view->refresh();
    EXPECT_EQ(curve->sample(i).y(), 0.0);
    view->setVisible(true);
    // With all obstacles gone the same sample appears, which shows that the data was captured all
    // along and that the zeros above came from skipped ticks.
    view->refresh();
    EXPECT_NEAR(curve->sample(i).y(), sineAt(i), 2e-8);
}

TEST_F(PlotQwtXy, InactiveOrUnlabelledChannelsAreNotDrawn)
{
    TovixPlotterScenario* s = scenario("sine", 1, {sine});
    s->setXLength(0.1f);
    startView(s, 1);
    ASSERT_EQ(settings->getNumChannels(), 3);
    // Channel 0 shows the sine; channels 1 and 2 have no signal, so no label.
    EXPECT_NE(view->curve(0)->plot(), nullptr);
    EXPECT_EQ(view->curve(1)->plot(), nullptr);
    // Being active is not enough: without a label the curve stays detached, and plot() returns
    // null for a detached curve.
    settings->setChannelActive(1, true);
    view->updateLabels();
    EXPECT_EQ(view->curve(1)->plot(), nullptr);
    settings->setChannelActive(0, false);
    // The two updates act differently. updateVisibility hides the curve but leaves it attached,
    // while updateLabels detaches it.
    view->updateVisibility();
    EXPECT_FALSE(view->curve(0)->isVisible());
    view->updateLabels();
    EXPECT_EQ(view->curve(0)->plot(), nullptr);
    settings->setChannelActive(0, true);
    settings->setChannelLineFactor(0, 3.0f);
    settings->setChannelColor(0, QColor(10, 200, 30));
    view->updateVisibility();
    view->updateLabels();
    EXPECT_TRUE(view->curve(0)->isVisible());
    EXPECT_EQ(view->curve(0)->plot(), view->plot());
    // The pen width is the channel's factor times the common line width from the settings.
    EXPECT_EQ(view->curve(0)->pen().width(), 3 * settings->getLineWidth());
    EXPECT_EQ(view->curve(0)->pen().color(), QColor(10, 200, 30));
}

TEST_F(PlotQwtXy, StopOnlyActsWhenRunning)
{
    TovixPlotterScenario* s = scenario("sine", 1, {sine});
    s->setXLength(0.1f);
    ASSERT_TRUE(settings->setCurrentScenario(s));
    // A local view that is never shown, so running and shown can be told apart. It is destroyed at
    // the end of the test body, before TearDown.
    TovixPlotterGuiPlotQwtXy v(settings.get(), 1);
    EXPECT_FALSE(v.isRunning());
    EXPECT_FALSE(v.isShown());
    EXPECT_EQ(v.plotKind(), 1);
    EXPECT_EQ(v.refreshInterval(), 50);
    v.stop();
    EXPECT_FALSE(v.isRunning());
    v.start();
    EXPECT_TRUE(v.isRunning());
    // Entry i is i L / n, so entry 1 is a single step of 0.1f / 4410.
    EXPECT_DOUBLE_EQ(v.xValues()[1], static_cast<double>(0.1f) / 4410);
    v.stop();
    EXPECT_FALSE(v.isRunning());
    // Stopping drops the curves, so pointers obtained from curve() must not be kept across a stop.
    EXPECT_EQ(v.curve(0), nullptr);
    v.setPlotKind(TOVIX_PLOT_KIND_ANGULAR);
    EXPECT_EQ(v.xAxisType(), 3);
    EXPECT_EQ(v.plotKind(), TOVIX_PLOT_KIND_ANGULAR);
}

// Wheel steps scale the limits around the value under the mouse: forward
// (any positive step, also below one notch) by 0.9, backward by 1.1.
TEST_F(PlotQwtXy, WheelZoomsAroundTheValueUnderTheMouse)
{
    TovixPlotterScenario* s = scenario("both", 2, {spectrum, spectrum});
    s->setSignalDisplayMode(1, 0);
    startView(s, 2);
    ASSERT_TRUE(view->plot()->axisEnabled(QwtPlot::yRight));
    struct Case
    {
        // Vertical angle in eighths of a degree, as Qt reports it; one notch of a usual wheel is
        // 120.
        int delta;
        bool rightHalf;
        double factor;
    };
    const Case cases[] = {{120, false, 0.9}, {15, false, 0.9}, {-120, false, 1.1}, {-15, false, 1.1},
                          {120, true, 0.9},  {-40, true, 1.1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.delta << (c.rightHalf ? " right" : " left"));
        QwtPlot* plot = view->plot();
        QWidget* canvas = plot->canvas();
        // A third of the way down, not halfway, so that the fixed point differs from the middle of
        // the axis and a zoom around the centre would fail.
        const QPoint inCanvas(c.rightHalf ? canvas->width() * 3 / 4 : canvas->width() / 4, canvas->height() / 3);
        const int axis = c.rightHalf ? QwtPlot::yRight : QwtPlot::yLeft;
        // Read before the event, while the scale still matches the old limits. With limits -120
        // and 0 and y0 = -40, a forward step gives (-120 + 40) * 0.9 - 40 = -112 and (0 + 40) *
        // 0.9 - 40 = -4.
        const double y0 = plot->invTransform(axis, inCanvas.y());
        const double linLo = settings->getYAxisLinMin(), linHi = settings->getYAxisLinMax();
        const double dbLo = settings->getYAxisLogMin(), dbHi = settings->getYAxisLogMax();
        // The event goes to the plot and not to the canvas, so its position must be in plot
        // coordinates.
        const QPointF at = canvas->mapTo(plot, inCanvas);
        QWheelEvent event(at, plot->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &event);
        EXPECT_TRUE(event.isAccepted());
        // Float limits: relative error of one float step.
        if (c.rightHalf)
        {
            EXPECT_NEAR(settings->getYAxisLinMin(), (linLo - y0) * c.factor + y0, 1e-6);
            EXPECT_NEAR(settings->getYAxisLinMax(), (linHi - y0) * c.factor + y0, 1e-6);
            // The limits of the other axis must not move at all, hence the exact comparison; the
            // double came from a float, so casting it back loses nothing.
            EXPECT_EQ(settings->getYAxisLogMin(), static_cast<float>(dbLo));
            EXPECT_EQ(settings->getYAxisLogMax(), static_cast<float>(dbHi));
        }
        else
        {
            EXPECT_NEAR(settings->getYAxisLogMin(), (dbLo - y0) * c.factor + y0, 1e-4);
            EXPECT_NEAR(settings->getYAxisLogMax(), (dbHi - y0) * c.factor + y0, 1e-4);
            EXPECT_EQ(settings->getYAxisLinMin(), static_cast<float>(linLo));
            EXPECT_EQ(settings->getYAxisLinMax(), static_cast<float>(linHi));
        }
        // The zooms add up from case to case. Without this update the next invTransform would
        // still use the old scale and give a wrong y0.
        view->updateAxes();
        view->plot()->replot();
    }
}

// Without a right axis the right half zooms the left axis.
TEST_F(PlotQwtXy, WheelOnTheRightHalfWithoutRightAxisZoomsTheLeftOne)
{
    TovixPlotterScenario* s = scenario("dB", 2, {spectrum});
    startView(s, 2);
    ASSERT_FALSE(view->plot()->axisEnabled(QwtPlot::yRight));
    QwtPlot* plot = view->plot();
    QWidget* canvas = plot->canvas();
    // Same horizontal position as the right half cases above, where the linear axis was zoomed.
    const QPoint inCanvas(canvas->width() * 3 / 4, canvas->height() / 2);
    const double y0 = plot->invTransform(QwtPlot::yLeft, inCanvas.y());
    const double lo = settings->getYAxisLogMin();
    const QPointF at = canvas->mapTo(plot, inCanvas);
    QWheelEvent event(at, plot->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &event);
    EXPECT_NEAR(settings->getYAxisLogMin(), (lo - y0) * 0.9 + y0, 1e-4);
}
