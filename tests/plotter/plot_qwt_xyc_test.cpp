// The colour view: raster values, colour maps, spectrogram ticks, packing of
// active channels and the refresh from the capture.

#include <QGraphicsView>
#include <QLocale>
#include <cmath>
#include <limits>

#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

#include "plotter/plot_qwt_xyc.h"
#include "plotter_gui_fixture.h"

namespace
{
// Shared base of the colour view tests. The view keeps one plot and one data object per slot, and
// channels are mapped to slots, so the tests go through slot indices. Captured rows reach a data
// object only through refresh, whereas axis limits, labels and activity each have an update method
// of their own.
class PlotQwtXyc : public PlotterGuiTest
{
protected:
    void SetUp() override
    {
        PlotterGuiTest::SetUp();
        makeSettings();
    }
    void TearDown() override
    {
        // The view holds the raw settings pointer and is therefore destroyed before the base
        // teardown.
        view.reset();
        PlotterGuiTest::TearDown();
    }
    // A short history keeps the replots short.
    void startView(TovixPlotterScenario* s, int kind, float seconds = 1.0f)
    {
        // The length is set before the scenario becomes current, so the colour dimensions are
        // worked out from it.
        s->setXLength(seconds);
        ASSERT_TRUE(settings->setCurrentScenario(s));
        settings->setPlottingEnabled(1);
        view.reset(new TovixPlotterGuiPlotQwtXyc(settings.get(), kind));
        view->start();
        view->setVisible(true);
        view->widget()->resize(600, 400);
        view->widget()->show();
        QApplication::processEvents();
        // Qwt computes the scale divisions on replot, and every slot has its own plot. With no
        // slots the loop does nothing.
        for (int i = 0; i < view->numSlots(); i++)
            view->plot(i)->replot();
    }
    std::unique_ptr<TovixPlotterGuiPlotQwtXyc> view;
};
}  // namespace

// Nearest cell, halves away from zero; NaN beyond the outer cell edges and
// without data.
TEST_F(PlotQwtXyc, ValueTakesTheNearestCell)
{
    const int A = 3, B = 4;
    double m[A * B];
    for (int i = 0; i < A * B; i++)
        m[i] = 10.0 * (i / B) + (i % B);  // row x, column y: 10 x + y
    TovixPlotterGuiPlotQwtXycData data(settings.get());
    EXPECT_TRUE(std::isnan(data.value(0.0, 0.0)));
    data.setChannelData(m, A, B);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x, y, expected;
    };
    // (1.49, 2.51) rounds to cell (1, 3) and reads 13. The outer edges belong to the border cells:
    // (-0.5, -0.5) would round to -1 but reads cell (0, 0), and (2.5, 3.5) reads the last cell (2,
    // 3), 23. A hundredth further out gives NaN.
    const Case cases[] = {
        {0.0, 0.0, 0.0},   {1.0, 2.0, 12.0},  {1.49, 2.51, 13.0}, {0.5, 0.5, 11.0},  {1.5, 2.5, 23.0},
        {-0.5, -0.5, 0.0}, {2.5, 3.5, 23.0},  {-0.51, 0.0, nan},  {0.0, -0.51, nan}, {2.51, 0.0, nan},
        {0.0, 3.51, nan},  {-0.2, 3.2, 3.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const double v = data.value(c.x, c.y);
        // NaN is unequal even to itself, so it needs its own check.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(v));
        else
            EXPECT_EQ(v, c.expected);
    }
    // A zero dimension counts as no data even though the pointer is valid; each of the two is
    // tried alone.
    data.setChannelData(m, 0, B);
    EXPECT_TRUE(std::isnan(data.value(0.0, 0.0)));
    data.setChannelData(m, A, 0);
    EXPECT_TRUE(std::isnan(data.value(0.0, 0.0)));
}

TEST_F(PlotQwtXyc, ColourMapsHaveTheirStops)
{
    // Over the unit interval the value looked up equals the position within the map.
    const QwtInterval unit(0.0, 1.0);
    struct Case
    {
        int choice;
        double at;
        QColor colour;
    };
    // The last row uses choice 7, which gives cyan at 0.4 just as map 0 does: an unknown choice
    // falls back to map 0.
    const Case cases[] = {
        {0, 0.0, Qt::darkBlue}, {0, 0.2, Qt::blue},        {0, 0.4, Qt::cyan},        {0, 0.6, Qt::yellow},
        {0, 0.8, Qt::red},      {0, 1.0, Qt::darkRed},     {1, 0.0, Qt::darkGreen},   {1, 0.3, Qt::green},
        {1, 5.0 / 6.0, Qt::yellow}, {1, 11.0 / 12.0, Qt::red}, {1, 1.0, Qt::darkRed}, {7, 0.4, Qt::cyan},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.choice << " at " << c.at);
        // The caller owns the map that newColorMap returns.
        std::unique_ptr<QwtLinearColorMap> map(TovixPlotterGuiPlotQwtXyc::newColorMap(c.choice));
        EXPECT_EQ(map->format(), QwtColorMap::RGB);
        EXPECT_EQ(QColor(map->rgb(unit, c.at)), c.colour);
    }
}

// Frequency ticks at multiples of the smallest power of ten giving at most
// ten of them, labelled in Hertz; time ticks one second apart.
TEST_F(PlotQwtXyc, SpectrogramTicksReadInHertzAndSeconds)
{
    struct Case
    {
        float span;
        double spacing;
    };
    // For 22050 Hz a spacing of 1000 would give 22 steps, so 10000 is taken, with ticks at 0,
    // 10000 and 20000. For 8000 Hz a spacing of 1000 gives 8 steps, while 100 would give 80.
    for (const Case c : {Case{22050.0f, 10000.0}, Case{8000.0f, 1000.0}})
    {
        SCOPED_TRACE(c.span);
        // View, scenario and category root are released in this order, so nothing from the
        // previous case is in use when the root is deleted.
        view.reset();
        settings->setCurrentScenario(nullptr);
        delete getPlotterCategoryRoot();
        TovixPlotterScenario* s = scenario("spectrogram", TOVIX_PLOT_KIND_SPECTROGRAM, {spectrum});
        s->setXLengthFrequency(c.span);
        startView(s, TOVIX_PLOT_KIND_SPECTROGRAM, 3.0f);
        ASSERT_GE(view->numSlots(), 1);
        const QwtPlot* plot = view->plot(0);
        int A = 0, B = 0;
        // A is the number of rows in time, drawn along x, and B the number of frequency bins,
        // drawn along y.
        settings->getColorDimensions(&A, &B);
        ASSERT_EQ(B, kBins);
        const QList<double> ticks = plot->axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick);
        ASSERT_GE(ticks.size(), 2);
        const QwtScaleDraw* draw = plot->axisScaleDraw(QwtPlot::yLeft);
        for (int k = 0; k < ticks.size(); k++)
        {
            // The axis runs in bins, not Hertz, so a frequency f sits at f * B / span; 10000 Hz of
            // 22050 lies about 0.4535 B up the axis. The label converts the position back to
            // Hertz.
            EXPECT_NEAR(ticks[k], k * c.spacing * B / c.span, 1e-6);
            // The expected text comes from the default locale too, so the test holds whatever
            // group separator the machine uses.
            EXPECT_EQ(draw->label(ticks[k]).text(), QLocale().toString(k * c.spacing));
        }
        EXPECT_LE(ticks.last() * c.span / B, c.span);
        const QList<double> time = plot->axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick);
        ASSERT_GE(time.size(), 2);
        // One row is one frame of kFrame samples, so kRate / kFrame rows make a second.
        EXPECT_NEAR(time[1] - time[0], kRate / kFrame, 1e-6);
        EXPECT_EQ(plot->axisScaleDraw(QwtPlot::xBottom)->label(time[1]).text(), QStringLiteral("1"));
        EXPECT_EQ(plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0);
        // The time axis ends at the centre of the last row, A - 1, unlike the colour domain
        // matrix, whose axes run half a cell further out.
        EXPECT_EQ(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), A - 1.0);
        EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), QStringLiteral("Unknown x scale"));
        EXPECT_TRUE(plot->axisWidget(QwtPlot::yRight)->isColorBarEnabled());
    }
}

// Spectrum in dB (mode 2) takes the dB limits for the colours; linear mode
// the linear ones.
TEST_F(PlotQwtXyc, ColourRangeFollowsTheFirstChannelsMode)
{
    struct Case
    {
        int mode;
        bool db;
    };
    // Modes 1, 2 and 3 use the dB limits; 0 and 4 use the linear ones.
    for (const Case c : {Case{2, true}, Case{1, true}, Case{3, true}, Case{0, false}, Case{4, false}})
    {
        SCOPED_TRACE(c.mode);
        view.reset();
        settings->setCurrentScenario(nullptr);
        delete getPlotterCategoryRoot();
        TovixPlotterScenario* s = scenario("spectrogram", TOVIX_PLOT_KIND_SPECTROGRAM, {spectrum});
        s->setSignalDisplayMode(0, c.mode);
        startView(s, TOVIX_PLOT_KIND_SPECTROGRAM);
        // The z interval of the data picks the colours. The colour bar on the right axis must show
        // the same range, or it would mislabel them.
        const QwtInterval z = view->data(0)->interval(Qt::ZAxis);
        EXPECT_EQ(z.minValue(), c.db ? settings->getYAxisLogMin() : settings->getYAxisLinMin());
        EXPECT_EQ(z.maxValue(), c.db ? settings->getYAxisLogMax() : settings->getYAxisLinMax());
        const QwtScaleDiv& bar = view->plot(0)->axisScaleDiv(QwtPlot::yRight);
        EXPECT_EQ(bar.lowerBound(), z.minValue());
        EXPECT_EQ(bar.upperBound(), z.maxValue());
        // A new limit reaches the colour bar through updateAxes.
        settings->setYAxisLogMax(0.0f);
        settings->setYAxisLinMax(1.0f);
        view->updateAxes();
        // updateAxes sets the new range, but the scale division read below is only brought up to
        // date by a replot.
        view->plot(0)->replot();
        EXPECT_EQ(view->plot(0)->axisScaleDiv(QwtPlot::yRight).upperBound(), c.db ? 0.0 : 1.0);
    }
}

// The spectrogram shows each captured spectrum as one row, in dB.
TEST_F(PlotQwtXyc, RefreshShowsTheCapturedSpectra)
{
    TovixPlotterScenario* s = scenario("spectrogram", TOVIX_PLOT_KIND_SPECTROGRAM, {spectrum});
    startView(s, TOVIX_PLOT_KIND_SPECTROGRAM);
    TovixPlotterGuiPlotQwtXycData* data = view->data(0);
    runFrames(0, 40);
    EXPECT_EQ(data->value(5.0, kPeakBin), 0.0);  // not refreshed yet
    view->refresh();
    // 20 log10(|X| + 1e-15) in single precision: 0 dB and -60 dB within a few
    // float steps.
    for (int row = 0; row < 40; row += 3)
    {
        EXPECT_NEAR(data->value(row, kPeakBin), 0.0, 1e-5);
        // Off the peak the magnitude is 0.001, and 20 log10(0.001) = -60.
        EXPECT_NEAR(data->value(row, 3.0), -60.0, 1e-4);
    }
    EXPECT_EQ(data->value(45.0, kPeakBin), 0.0);
    // Later rows arrive with the next tick; earlier ones stay.
    runFrames(40, 10);
    view->refresh();
    EXPECT_NEAR(data->value(45.0, kPeakBin), 0.0, 1e-5);
    EXPECT_NEAR(data->value(2.0, 100.0), -60.0, 1e-4);
    // A busy settings mutex skips the tick.
    runFrames(50, 10);
    settings->lock();
    view->refresh();
    settings->unlock();
    EXPECT_EQ(data->value(55.0, kPeakBin), 0.0);
}

// Active channels are packed into the first slots; a channel of its own
// data and label per slot, the rest hidden.
TEST_F(PlotQwtXyc, ActiveChannelsFillTheFirstSlots)
{
    TovixPlotterScenario* s = scenario("spectrogram", TOVIX_PLOT_KIND_SPECTROGRAM, {spectrum, spectrum});
    // A label of its own lets the title show which channel a slot is drawing.
    s->setChannelLabel(1, "second");
    startView(s, TOVIX_PLOT_KIND_SPECTROGRAM);
    // There are three slots for two signals; the third channel has none, so its plot stays hidden.
    ASSERT_EQ(view->numSlots(), 3);
    EXPECT_EQ(view->slotChannel(0), 0);
    EXPECT_EQ(view->slotChannel(1), 1);
    // isHidden reports whether the plot itself was hidden, independent of whether its parents are
    // on screen.
    EXPECT_FALSE(view->plot(1)->isHidden());
    EXPECT_TRUE(view->plot(2)->isHidden());
    settings->setChannelActive(0, false);
    view->updateVisibility();
    // Slots close up: with channel 0 inactive, channel 1 moves from slot 1 to slot 0 and brings
    // its title along, and slot 1 is hidden. A slot index is therefore no channel index.
    EXPECT_EQ(view->slotChannel(0), 1);
    EXPECT_EQ(view->plot(0)->title().text(), QStringLiteral("second"));
    EXPECT_FALSE(view->plot(0)->isHidden());
    EXPECT_TRUE(view->plot(1)->isHidden());
    EXPECT_TRUE(view->plot(2)->isHidden());
    settings->setChannelLabel(1, "renamed");
    // A rename needs only updateLabels, which looks up the channel of each slot and so puts the
    // text on slot 0.
    view->updateLabels();
    EXPECT_EQ(view->plot(0)->title().text(), QStringLiteral("renamed"));
    EXPECT_EQ(view->plot(0)->title().font().pixelSize(), 12);
}

TEST_F(PlotQwtXyc, StartWithoutChannelsRunsEmptyAndStopClears)
{
    TovixPlotterScenario* s = scenario("spectrogram", TOVIX_PLOT_KIND_SPECTROGRAM, {spectrum});
    // Removing from the end keeps the remaining indices valid.
    for (int i = s->getNumChannels() - 1; i >= 0; i--)
        s->removeChannel(i);
    ASSERT_EQ(s->getNumChannels(), 0);
    startView(s, TOVIX_PLOT_KIND_SPECTROGRAM);
    EXPECT_TRUE(view->isRunning());
    // The view runs but does not count as shown, although startView asked for it to be visible,
    // because there is no slot to show.
    EXPECT_FALSE(view->isShown());
    EXPECT_EQ(view->numSlots(), 0);
    EXPECT_EQ(view->refreshInterval(), 100);
    view->stop();
    EXPECT_FALSE(view->isRunning());
}

// A colour-domain matrix is drawn cell by cell over -0.5 .. A - 0.5; a
// scenario with more than one kind gives empty plots.
TEST_F(PlotQwtXyc, ColourDomainAxesAndMixedKinds)
{
    float** matrix = addFloat2D("ppfMatrix", 6, TOVIX_SAL_AXIS_CHANNEL, 20, TOVIX_SAL_AXIS_LAG,
                                TOVIX_SAL_DOMAIN_COLOR);
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 20; c++)
            matrix[r][c] = 0.01f * (r * 20 + c);
    TovixPlotterScenario* s = scenario("matrix", TOVIX_PLOT_KIND_COLOR, {matrix});
    // Linear mode leaves the matrix values as they are, so they can be compared directly.
    s->setSignalDisplayMode(0, 0);
    startView(s, TOVIX_PLOT_KIND_COLOR);
    int A = 0, B = 0;
    settings->getColorDimensions(&A, &B);
    ASSERT_EQ(A, 6);
    ASSERT_EQ(B, 20);
    const QwtPlot* plot = view->plot(0);
    // Cells are centred on whole numbers, so the axes reach half a cell beyond the first and last:
    // 6 rows span -0.5 to 5.5 and 20 columns end at 19.5.
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), -0.5);
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), 5.5);
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), 19.5);
    s->capture();
    view->refresh();
    // 4.2 rounds to row 4, so the cell is 4 * 20 + 7 = 87 and the value 0.87.
    EXPECT_NEAR(view->data(0)->value(4.2, 7.0), 0.01f * (4 * 20 + 7), 1e-7);

    view.reset();
    settings->setCurrentScenario(nullptr);
    // The kinds are bit flags, so a scenario can carry several at once. Such a mix gives a first
    // dimension of 0; the slot and its data object still exist, but every lookup yields NaN.
    TovixPlotterScenario* mixed = scenario("mixed", TOVIX_PLOT_KIND_COLOR | TOVIX_PLOT_KIND_SPECTRUM, {matrix});
    startView(mixed, TOVIX_PLOT_KIND_COLOR);
    settings->getColorDimensions(&A, &B);
    EXPECT_EQ(A, 0);
    EXPECT_TRUE(std::isnan(view->data(0)->value(0.0, 0.0)));
}

// Rows that arrive between two ticks reach the copy also when they make
// one or more full turns of the ring.
TEST_F(PlotQwtXyc, FullTurnsOfTheRingReachTheCopy)
{
    for (int turns : {1, 2})
        for (int extra : {0, 5})
        {
            SCOPED_TRACE(testing::Message() << turns << " turns + " << extra);
            view.reset();
            settings->setCurrentScenario(nullptr);
            delete getPlotterCategoryRoot();
            TovixPlotterScenario* s = scenario("spectrogram", TOVIX_PLOT_KIND_SPECTROGRAM, {spectrum});
            startView(s, TOVIX_PLOT_KIND_SPECTROGRAM, 0.1f);
            int A = 0, B = 0;
            settings->getColorDimensions(&A, &B);
            // 4410 samples at 64 per frame make 68.9 frames, and the incomplete one is dropped.
            ASSERT_EQ(A, 68);  // whole frames in 0.1 s
            // Seven rows first, so that the write position is not at the start of the ring when
            // the large batch arrives.
            runFrames(0, 7);
            view->refresh();
            // With extra = 0 the write position ends where the last refresh saw it: 7 + 68 = 75,
            // which is row 7 again. Comparing positions alone would look as if nothing had
            // arrived. With 5 extra it ends at row 12 after passing every row.
            runFrames(7, turns * A + extra);
            view->refresh();
            for (int row = 0; row < A; row++)
            {
                // The first refresh covered rows 0 to 6 only, so the others read -60 just when the
                // second refresh copied the whole ring.
                EXPECT_NEAR(view->data(0)->value(row, 3.0), -60.0, 1e-4) << row;
                EXPECT_NEAR(view->data(0)->value(row, kPeakBin), 0.0, 1e-5) << row;
            }
        }
}
