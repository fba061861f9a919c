// The rescale and export popup of the Qwt views: limits, Apply/Ok/Cancel,
// autoscale over the shown values, image export and data export.

#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QImageReader>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "plotter/plot_qwt_rescale.h"
#include "plotter/plot_qwt_xy.h"
#include "plotter/plot_qwt_xyc.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_gui.h"
#include "plotter_gui_fixture.h"
#include "static_plot_fixture.h"
#include "test_support_gui.h"
#include "core/runtime/message.h"

namespace
{
// Drives the rescale and export popup through real mouse and button events, then checks the
// settings, the files and the messages that result. The tests with curve or spectrum views put a
// scenario into the fixture's settings, build a view on them with startView and reach the popup
// through that view. Limits travel from the settings into the popup's boxes when it opens and back
// when a button accepts them. Two tests go without startView: the colour view is a local object,
// and the time window test builds a whole plotter window with settings of its own. A view holds a
// raw pointer to its settings, so it has to be destroyed before them.
class PlotQwtRescale : public PlotterGuiTest
{
protected:
    void SetUp() override
    {
        PlotterGuiTest::SetUp();
        makeSettings();
    }
    void TearDown() override
    {
        // The view goes first because it was built on settings.get(), which the base class part of
        // the fixture looks after.
        view.reset();
        PlotterGuiTest::TearDown();
    }
    // Needs a scenario of the same plot kind as the view. The scenario must be current before the
    // view is built and started on the settings.
    void startView(TovixPlotterScenario* s, int kind)
    {
        ASSERT_TRUE(settings->setCurrentScenario(s));
        settings->setPlottingEnabled(1);
        // reset() takes the finished new view and only then deletes the old one, so for a moment
        // both exist. A test that must be rid of the old view earlier calls view.reset() itself,
        // as AutoscaleLimits does.
        view.reset(new TovixPlotterGuiPlotQwtXy(settings.get(), kind));
        view->start();
        view->setVisible(true);
        // A fixed size keeps click positions such as (200, 100) inside the plot.
        view->widget()->resize(500, 300);
        view->widget()->show();
        // Lets the pending show and resize events arrive, so that the layout is settled before a
        // test clicks or maps coordinates.
        QApplication::processEvents();
    }
    // Asks the current view at each call, so it follows a view replaced by startView. It must not
    // be called while view is empty.
    TovixPlotterGuiQwtRescale* popup() const { return view->rescale(); }
    std::unique_ptr<TovixPlotterGuiPlotQwtXy> view;
};
}  // namespace

// A double click on the plot opens the popup at (x - 150, y - 75) with the
// scenario's limits; Apply writes them and stays open, Ok closes, Cancel
// writes nothing.
TEST_F(PlotQwtRescale, DoubleClickShowApplyOkCancel)
{
    TovixPlotterScenario* s = scenario(QStringLiteral("time"), TOVIX_PLOT_KIND_TIME, {sine});
    startView(s, TOVIX_PLOT_KIND_TIME);
    EXPECT_FALSE(popup()->frame()->isVisible());
    EXPECT_EQ(popup()->timeWindowBox()->suffix(), QStringLiteral(" s"));
    EXPECT_FLOAT_EQ(static_cast<float>(popup()->timeWindowBox()->value()), settings->getXLengthTime());
    // Changed after the popup was built but before it opens. Finding 0.75 in the box later proves
    // that opening reads the settings afresh.
    settings->setYAxisLinMax(0.75f);
    QWidget* canvas = view->plot();
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    ASSERT_TRUE(popup()->frame()->isVisible());
    // Placed at the click; the layout may widen it beyond 340 x 200.
    const QPoint global = canvas->mapToGlobal(QPoint(200, 100));
    // With the click at (200, 100), the popup's corner lies at canvas position (50, 25).
    EXPECT_EQ(popup()->frame()->pos(), QPoint(global.x() - 150, global.y() - 75));
    EXPECT_GE(popup()->frame()->width(), 340);
    EXPECT_DOUBLE_EQ(popup()->upperLinearBox()->value(), 0.75);

    // The box needs three decimals to hold -0.125. This value and 6.5 are exact in binary, so the
    // settings can be compared with EXPECT_EQ after the conversion to float.
    popup()->lowerLinearBox()->setValue(-0.125);
    popup()->upperDbBox()->setValue(6.5);
    popup()->applyButton()->click();
    EXPECT_EQ(settings->getYAxisLinMin(), -0.125f);
    EXPECT_EQ(settings->getYAxisLogMax(), 6.5f);
    EXPECT_TRUE(popup()->frame()->isVisible());

    popup()->lowerDbBox()->setValue(-90);
    popup()->cancelButton()->click();
    EXPECT_FALSE(popup()->frame()->isVisible());
    // This tells something only while the limit the settings start with differs from -90.
    EXPECT_NE(settings->getYAxisLogMin(), -90.0f);

    popup()->show(300, 300);
    popup()->lowerDbBox()->setValue(-90);
    popup()->okButton()->click();
    EXPECT_EQ(settings->getYAxisLogMin(), -90.0f);
    EXPECT_FALSE(popup()->frame()->isVisible());
}

// Opened near an edge of the screen, the popup lies whole on the screen's
// available area at its full size; away from the edges it sits at the click.
TEST_F(PlotQwtRescale, PopupStaysOnTheScreen)
{
    TovixPlotterScenario* s = scenario(QStringLiteral("time"), TOVIX_PLOT_KIND_TIME, {sine});
    startView(s, TOVIX_PLOT_KIND_TIME);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // expandedTo takes the larger value in each direction: a hint of 360 x 180 would give 360 x
    // 200.
    const QSize full = popup()->frame()->minimumSizeHint().expandedTo(QSize(340, 200));
    // A popup larger than the available area could not lie whole on it, so the cases below would
    // mean nothing.
    ASSERT_LE(full.width(), free.width());
    ASSERT_LE(full.height(), free.height());
    struct Case
    {
        const char* name;
        QPoint click;
        bool atClick;
    };
    // Each click near an edge would push the usual placement off the screen. At the top left, a
    // click 5 pixels in would put the corner at (-145, -70) from the area's origin; at the right
    // edge only the horizontal position has to give way.
    const Case cases[] = {
        {"middle", free.center(), true},
        {"bottom right", free.bottomRight() - QPoint(5, 5), false},
        {"bottom left", free.bottomLeft() + QPoint(5, -5), false},
        {"top left", free.topLeft() + QPoint(5, 5), false},
        {"right edge", QPoint(free.right() - 5, free.center().y()), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        popup()->show(c.click.x(), c.click.y());
        QFrame* frame = popup()->frame();
        ASSERT_TRUE(frame->isVisible());
        // frameGeometry() includes any window decoration, so that has to fit on the screen as
        // well.
        EXPECT_TRUE(free.contains(frame->frameGeometry())) << frame->frameGeometry().x() << ","
                                                           << frame->frameGeometry().y();
        EXPECT_GE(frame->width(), full.width());
        EXPECT_GE(frame->height(), full.height());
        if (c.atClick)
        {
            EXPECT_EQ(frame->pos(), c.click - QPoint(150, 75));
        }
        popup()->cancelButton()->click();
    }
}

// Autoscale over spectra of N bins, leaving out the first and last 1 %.
TEST_F(PlotQwtRescale, AutoscaleLimits)
{
    // This is -300 dB, the level that stands for silence in the cases below.
    const float F = 20.0f * std::log10(1e-15f);
    struct Channel
    {
        int bins;
        int mode;                  // display mode of the signal
        std::vector<double> used;  // values after the left-out ends (others are extreme)
        // One hundredth of the bins, rounded down: 4 of 441, 1 of 100, and none of 99 or of a
        // single bin.
        int leftOut;               // values left out at each end
    };
    struct Case
    {
        const char* name;
        std::vector<Channel> channels;
        float linMin, linMax, logMin, logMax;  // expected (NAN: unchanged)
    };
    // NAN marks a limit that autoscale must leave alone; it equals nothing, itself included, so
    // the check below asks isnan.
    const float keep = NAN;
    // All channels of a scenario share one buffer length.
    const Case cases[] = {
        {"linear -0.5 .. 1.5", {{441, 0, {-0.5, 1.5, 0.2}, 4}}, -0.6f, 1.6f, keep, keep},
        {"dB gets the linear margin",
         {{100, 0, {-0.5, 1.5}, 1}, {100, 2, {-80, -10, -20}, 1}},
         -0.6f,
         1.6f,
         -80.1f,
         -9.9f},
        {"only dB: bare range", {{100, 2, {-70, -15}, 1}}, keep, keep, -70.0f, -15.0f},
        {"mode 4 halves the minimum", {{99, 4, {2, 10, 5}, 0}}, 1.0f, 10.4f, keep, keep},
        {"silence does not lower the dB minimum", {{99, 2, {-50, F, -20, F}, 0}}, keep, keep, -50.0f, -20.0f},
        {"a first silent value does", {{99, 2, {F, -50, -20}, 0}}, keep, keep, F, -20.0f},
        {"one point is used", {{1, 0, {0.25}, 0}}, 0.25f, 0.25f, keep, keep},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // First the view and then the settings let go of the last case's scenario, so neither
        // still refers to it when the category tree is deleted.
        view.reset();
        settings->setCurrentScenario(nullptr);
        delete getPlotterCategoryRoot();
        std::vector<void*> buffers;
        for (size_t i = 0; i < c.channels.size(); i++)
            buffers.push_back(addSpectrum(("ppcAuto" + std::to_string(&c - cases) + "_" + std::to_string(i)).c_str(),
                                          1, c.channels[i].bins));
        TovixPlotterScenario* s = new TovixPlotterScenario(QStringLiteral("auto"), nullptr, true, nullptr);
        for (void* b : buffers)
            s->addSignal(psMem, b);
        s->setPlotSetting(TOVIX_PLOT_KIND_SPECTRUM);
        for (size_t i = 0; i < c.channels.size(); i++)
            s->setSignalDisplayMode(static_cast<int>(i), c.channels[i].mode);
        s->setSettings(settings.get());
        startView(s, TOVIX_PLOT_KIND_SPECTRUM);
        // No case expects 7 or -7, so a limit that autoscale wrote can be told from one it left
        // alone.
        settings->setYAxisLinMin(-7.0f);
        settings->setYAxisLinMax(7.0f);
        settings->setYAxisLogMin(-7.0f);
        settings->setYAxisLogMax(7.0f);
        for (size_t i = 0; i < c.channels.size(); i++)
        {
            const Channel& ch = c.channels[i];
            // The loop below writes ch.bins values, so a shorter buffer would be overrun.
            ASSERT_EQ(settings->getBufferLength(TOVIX_PLOT_BUFFER_FREQUENCY), ch.bins);
            // No frames run in this test; autoscale sees the values written here directly.
            double* b = settings->getChannelBuffer(TOVIX_PLOT_BUFFER_FREQUENCY, static_cast<int>(i));
            ASSERT_NE(b, nullptr);
            // Left-out ends hold extreme values; the middle repeats the used ones.
            for (int k = 0; k < ch.bins; k++)
                b[k] = (k < ch.leftOut || k >= ch.bins - ch.leftOut) ? 1e6 : ch.used[std::min<size_t>(
                                                                                  k - ch.leftOut, ch.used.size() - 1)];
            for (size_t k = 0; k < ch.used.size(); k++)
                b[ch.leftOut + k] = ch.used[k];
        }
        popup()->show(100, 100);
        popup()->autoscaleButton()->click();
        EXPECT_FALSE(popup()->frame()->isVisible());
        auto expect = [](float expected, float got, float unchanged) {
            EXPECT_FLOAT_EQ(got, std::isnan(expected) ? unchanged : expected);
        };
        expect(c.linMin, settings->getYAxisLinMin(), -7.0f);
        expect(c.linMax, settings->getYAxisLinMax(), 7.0f);
        expect(c.logMin, settings->getYAxisLogMin(), -7.0f);
        expect(c.logMax, settings->getYAxisLogMax(), 7.0f);
    }
}

// "Save plot" writes the view in the chosen format at the view's size.
TEST_F(PlotQwtRescale, SavePlotReloadsWithTheViewSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    startView(scenario(QStringLiteral("time"), TOVIX_PLOT_KIND_TIME, {sine}), TOVIX_PLOT_KIND_TIME);
    runFrames(0, 50);
    view->refresh();
    struct Case
    {
        const char* typed;
        const char* filter;
        const char* written;
        const char* format;
    };
    // The chosen filter decides the format and the extension: "view.png" saved as JPEG becomes
    // "view.jpeg", and a bare "view" gains ".bmp".
    const Case cases[] = {
        {"view.png", "Portable Network Graphics file (*.png)", "view.png", "png"},
        {"view.png", "JPEG file (*.jpeg)", "view.jpeg", "jpeg"},
        {"view", "Windows Bitmap(*.bmp)", "view.bmp", "bmp"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        ScopedSaveDialog dialog(dir.filePath(c.typed), c.filter);
        popup()->show(50, 50);
        popup()->savePlotButton()->click();
        EXPECT_FALSE(popup()->frame()->isVisible());
        EXPECT_EQ(dialog.caption(), "Save Image");
        // A missing file would give an empty format and an invalid size, so the two checks below
        // also prove that the file was written.
        QImageReader reader(dir.filePath(c.written));
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        EXPECT_EQ(reader.size(), view->widget()->size());
    }
    const QString review = reviewPicture(QStringLiteral("plotter_rescale_export.png"));
    if (!review.isEmpty())
    {
        // QFile::copy does not overwrite, so a picture from an earlier run has to go first.
        QFile::remove(review);
        QFile::copy(dir.filePath("view.png"), review);
    }
    ScopedSaveDialog failing(QStringLiteral("/nonexistent-folder/v.png"), "Portable Network Graphics file (*.png)");
    MessageCapture messages;
    // The popup is closed by now; click() works on a hidden button as long as it is enabled.
    popup()->savePlotButton()->click();
    EXPECT_TRUE(messages.contains("/nonexistent-folder/v.png", TOVIX_MESSAGE_WARNING)) << messages.dump();
}

// "Save data" asks for a ".mat" name and exports; other names write nothing.
TEST_F(PlotQwtRescale, SaveDataExports)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    startView(scenario(QStringLiteral("time"), TOVIX_PLOT_KIND_TIME, {sine}), TOVIX_PLOT_KIND_TIME);
    runFrames(0, 10);
    {
        ScopedSaveDialog dialog(dir.filePath("data.mat"), "(*.mat)");
        popup()->show(50, 50);
        popup()->saveDataButton()->click();
        EXPECT_FALSE(popup()->frame()->isVisible());
        EXPECT_EQ(dialog.caption(), "Save Data");
        EXPECT_TRUE(dialog.folder().endsWith("/tovix/plot_data"));
        EXPECT_EQ(dialog.filterList(), "(*.mat)");
        EXPECT_TRUE(QFile::exists(dir.filePath("data.mat")));
        EXPECT_TRUE(QFile::exists(dir.filePath("data.m")));
    }
    {
        ScopedSaveDialog dialog(dir.filePath("data.txt"), "(*.mat)");
        popup()->saveDataButton()->click();
        EXPECT_FALSE(QFile::exists(dir.filePath("data.txt")));
    }
}

// The default name offered by the dialog has no extension: accepting it
// saves "plot_data.mat" and its script, says so, and the exported y label
// is the one the plot shows ("Amplitude" on a linear axis without a label
// of the scenario), not the placeholder "YLabel".
TEST_F(PlotQwtRescale, SaveDataAddsTheExtensionAndExportsTheShownLabel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    startView(scenario(QStringLiteral("time"), TOVIX_PLOT_KIND_TIME, {sine}), TOVIX_PLOT_KIND_TIME);
    runFrames(0, 10);
    // The fallback to "Amplitude" is reached only when the scenario brings no label of its own.
    ASSERT_TRUE(settings->getYLabel().isEmpty());
    ScopedSaveDialog dialog(dir.filePath("plot_data"), "(*.mat)");
    MessageCapture messages;
    popup()->saveDataButton()->click();
    ASSERT_TRUE(QFile::exists(dir.filePath("plot_data.mat")));
    EXPECT_TRUE(QFile::exists(dir.filePath("plot_data.m")));
    EXPECT_TRUE(messages.contains(dir.filePath("plot_data.mat").toStdString(), TOVIX_MESSAGE_INFO)) << messages.dump();
    QFile file(dir.filePath("plot_data.mat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The tag holds two little-endian numbers, 16 for the type and 9 for the length. Its zero
    // bytes would end a plain C string, hence the explicit size of 8.
    const QByteArray bytes = file.readAll();
    // "ylab" padded to 8 bytes, the text's tag (miUTF8, 9 characters), the text.
    const QByteArray ylab = QByteArray("ylab    ") + QByteArray::fromRawData("\x10\0\0\0\x09\0\0\0", 8) + "Amplitude";
    EXPECT_TRUE(bytes.contains(ylab));
    EXPECT_FALSE(bytes.contains("YLabel"));
}

// The colour view opens the same popup from each of its plots.
TEST_F(PlotQwtRescale, ColourViewOpensThePopup)
{
    TovixPlotterScenario* s = scenario(QStringLiteral("gram"), TOVIX_PLOT_KIND_SPECTROGRAM, {spectrum});
    ASSERT_TRUE(settings->setCurrentScenario(s));
    // This view is local and not the fixture's, so the test stops it itself, and it is gone before
    // TearDown runs.
    TovixPlotterGuiPlotQwtXyc colour(settings.get(), TOVIX_PLOT_KIND_SPECTROGRAM);
    colour.start();
    colour.widget()->resize(400, 300);
    colour.widget()->show();
    QApplication::processEvents();
    ASSERT_NE(colour.plot(0), nullptr);
    QTest::mouseDClick(colour.plot(0), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_TRUE(colour.rescale()->frame()->isVisible());
    colour.rescale()->cancelButton()->click();
    colour.stop();
}

// Apply hands a changed time window to the plotter window, which rebuilds
// the buffers; an unchanged one leaves them alone.
TEST_F(PlotQwtRescale, ApplyRestartsOnlyForANewTimeWindow)
{
    // The window below brings its own settings, so the fixture's are dropped before it is built.
    settings.reset();
    TovixPlotterCategory* module = new TovixPlotterCategory("Rescale module", nullptr, true, nullptr);
    TovixPlotterScenario* s = new TovixPlotterScenario(QStringLiteral("Sine"), module, true, nullptr);
    s->addSignal(psMem, sine);
    s->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    s->setXLength(0.2f);
    TovixPlotterGui window(kFrame, kRate, true);
    auto* curves = dynamic_cast<TovixPlotterGuiPlotQwtXy*>(window.view(0));
    ASSERT_NE(curves, nullptr);
    TovixPlotterSettings* windowSettings = window.settings();
    // The address serves as a mark: if it is the same after Apply, the buffer was left in place.
    // It may dangle after a rebuild, so it must only be compared, never read through.
    const double* before = windowSettings->getChannelBuffer(TOVIX_PLOT_BUFFER_TIME, 0);
    ASSERT_NE(before, nullptr);
    const int pointsBefore = windowSettings->getBufferLength(TOVIX_PLOT_BUFFER_TIME);
    TovixPlotterGuiQwtRescale* rescale = curves->rescale();
    // The scenario holds 0.2f, which is slightly more than 0.2; rounding in the box makes the
    // comparison as double hold.
    EXPECT_DOUBLE_EQ(rescale->timeWindowBox()->value(), 0.2);  // two decimals
    rescale->upperLinearBox()->setValue(0.5);
    // The box's 0.2 and the stored 0.2f differ as doubles, yet this Apply must count the time
    // window as unchanged.
    rescale->applyButton()->click();
    EXPECT_EQ(windowSettings->getYAxisLinMax(), 0.5f);
    EXPECT_EQ(windowSettings->getChannelBuffer(TOVIX_PLOT_BUFFER_TIME, 0), before);
    rescale->timeWindowBox()->setValue(0.1);
    rescale->applyButton()->click();
    EXPECT_EQ(windowSettings->getXLengthTime(), 0.1f);
    // Half the window needs fewer points. The length is compared because a new buffer could happen
    // to get the old address.
    EXPECT_LT(windowSettings->getBufferLength(TOVIX_PLOT_BUFFER_TIME), pointsBefore);
    // The same view object must survive the restart and be running again, as curves and rescale
    // are still in use here.
    EXPECT_TRUE(curves->isRunning());
}
