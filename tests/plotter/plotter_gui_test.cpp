// The plotter window: views by the scenario's plot kinds, new time spans,
// the window lists, named windows, review pictures of live plots and the
// capture on a processing thread while the window's timers run.

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <thread>

#include <qwt_plot_curve.h>

#include "plotter/plot_qwt_xy.h"
#include "plotter/plot_qwt_xyc.h"
#include "plotter/plotter_gui.h"
#include "plotter/plotter_gui_control.h"
#include "plotter_gui_fixture.h"
#include "static_plot_fixture.h"

namespace
{
class PlotterGui : public PlotterGuiTest
{
protected:
    void SetUp() override
    {
        PlotterGuiTest::SetUp();
        TovixPlotterCategory* module = new TovixPlotterCategory("Test module", nullptr, true, nullptr);
        time = templateScenario("Time", module, TOVIX_PLOT_KIND_TIME, {sine});
        both = templateScenario("Time and spectrum", module, TOVIX_PLOT_KIND_TIME | TOVIX_PLOT_KIND_SPECTRUM,
                                {sine, spectrum});
        subbands = templateScenario("Spectrum and subbands", module, -1, {spectrum});
        spectrogram = templateScenario("Spectrogram", module, TOVIX_PLOT_KIND_SPECTROGRAM, {spectrum});
    }
    void TearDown() override
    {
        window.reset();
        PlotterGuiTest::TearDown();
    }
    // kind -1: derived from the signals.
    TovixPlotterScenario* templateScenario(const QString& name, TovixPlotterCategory* parent, int kind,
                                           std::initializer_list<void*> buffers)
    {
        TovixPlotterScenario* s = new TovixPlotterScenario(name, parent, true, nullptr);
        for (void* b : buffers)
            s->addSignal(psMem, b);
        if (kind >= 0)
            s->setPlotSetting(kind);
        s->setXLength(0.1f);
        return s;
    }
    void makeWindow()
    {
        window.reset(new TovixPlotterGui(kFrame, kRate, true));
        window->resize(1400, 700);
        window->show();
        QApplication::processEvents();
    }
    // The window's copy of a template scenario.
    TovixPlotterScenario* copyOf(const QString& name) const
    {
        for (TovixPlotterCategory* n = window->tree(); n; n = n->getNext())
            if (n->isScenario() && n->getName() == name)
                return static_cast<TovixPlotterScenario*>(n);
        return nullptr;
    }
    TovixPlotterGuiControlPanel* panel() const { return window->control()->panel(); }
    // Picks signal s for channel c and ticks its active box, as a user would.
    void chooseSignal(int c, int s)
    {
        TovixPlotterGuiControlPanelChannel* p = panel()->channelPanel(c);
        ASSERT_NE(p, nullptr);
        p->signalBox()->setCurrentIndex(s);
        emit p->signalBox()->activated(s);
        if (!p->activeBox()->isChecked())
            p->activeBox()->click();
    }
    // Runs frames through the registered windows' capture, then one refresh
    // of every running view.
    void liveFrames(int first, int count)
    {
        // Widgets a switch showed are laid out by posted events.
        QApplication::processEvents();
        for (int f = first; f < first + count; f++)
        {
            fillFrame(f);
            capturePlotData();
        }
        for (int i = 0; i < TovixPlotterGui::NumViews; i++)
        {
            if (auto* xy = dynamic_cast<TovixPlotterGuiPlotQwtXy*>(window->view(i)))
                xy->refresh();
            if (auto* xyc = dynamic_cast<TovixPlotterGuiPlotQwtXyc*>(window->view(i)))
                xyc->refresh();
        }
    }
    // Refreshes that drew, over all views of the window.
    int refreshCount() const
    {
        int n = 0;
        for (int i = 0; i < TovixPlotterGui::NumViews; i++)
        {
            if (auto* xy = dynamic_cast<TovixPlotterGuiPlotQwtXy*>(window->view(i)))
                n += xy->refreshCount();
            if (auto* xyc = dynamic_cast<TovixPlotterGuiPlotQwtXyc*>(window->view(i)))
                n += xyc->refreshCount();
        }
        return n;
    }
    // Whether a pixel near the colour appears in the image's rectangle.
    static int pixelsNear(const QImage& image, const QRect& area, const QColor& colour)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); y++)
            for (int x = area.left(); x <= area.right(); x++)
            {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - colour.red()) < 40 && std::abs(p.green() - colour.green()) < 40 &&
                    std::abs(p.blue() - colour.blue()) < 40)
                    n++;
            }
        return n;
    }

    TovixPlotterScenario* time = nullptr;
    TovixPlotterScenario* both = nullptr;
    TovixPlotterScenario* subbands = nullptr;
    TovixPlotterScenario* spectrogram = nullptr;
    std::unique_ptr<TovixPlotterGui> window;
};
}  // namespace

TEST_F(PlotterGui, ViewsFollowThePlotKinds)
{
    makeWindow();
    struct Case
    {
        const char* scenario;
        int kind;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"Time and spectrum", 3, {0, 2}},
        {"Spectrogram", 64, {6}},
        {"Spectrum and subbands", 6, {1, 2}},
        {"Time", 1, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scenario);
        TovixPlotterScenario* s = copyOf(c.scenario);
        ASSERT_NE(s, nullptr);
        window->switchScenario(s);
        EXPECT_EQ(window->settings()->getCurrentScenario(), s);
        EXPECT_EQ(s->getPlotSetting(), c.kind);
        EXPECT_TRUE(window->settings()->isPlottingEnabled());
        for (int i = 0; i < TovixPlotterGui::NumViews; i++)
        {
            TovixPlotterGuiPlotGeneric* v = window->view(i);
            ASSERT_NE(v, nullptr) << i;
            const bool shown = std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end();
            EXPECT_EQ(v->isRunning(), shown) << i;
            EXPECT_EQ(!v->widget()->isHidden(), shown) << i;
        }
    }
}

// The first scenario of the copy is current after construction; the
// window is listed until it is destroyed, for the capture too.
TEST_F(PlotterGui, WindowListsFollowConstructionAndDestruction)
{
    const int before = getNumPlotterWindows();
    const int guis = getPlotterGuiList().size();
    makeWindow();
    EXPECT_EQ(getNumPlotterWindows(), before + 1);
    ASSERT_EQ(getPlotterGuiList().size(), guis + 1);
    EXPECT_EQ(getPlotterGuiList().last(), window.get());
    EXPECT_EQ(window->settings()->getCurrentScenario(), copyOf("Time"));
    EXPECT_TRUE(copyOf("Time")->isShown());
    EXPECT_NE(copyOf("Time"), time);
    EXPECT_EQ(window->settings()->getWindow(), window.get());
    window.reset();
    EXPECT_EQ(getNumPlotterWindows(), before);
    EXPECT_EQ(getPlotterGuiList().size(), guis);
}

// A window with its own file takes the first window's rate and still
// advances the plotter numbers; without any window it warns and follows
// its signals.
TEST_F(PlotterGui, NamedWindowTakesTheFirstWindowsRate)
{
    {
        MessageCapture messages;
        TovixPlotterGui alone(QStringLiteral("plotter_alone.ini"));
        EXPECT_EQ(alone.settings()->getFrameshift(), 0);
        EXPECT_TRUE(messages.contains("no plotter window to take the frame rate from", TOVIX_MESSAGE_WARNING))
            << messages.dump();
        EXPECT_EQ(alone.control()->parent(), nullptr);
    }
    makeWindow();
    TovixPlotterGui named(QStringLiteral("plotter_named.ini"));
    EXPECT_EQ(named.settings()->getFrameshift(), kFrame);
    EXPECT_EQ(named.settings()->getSampleRate(), kRate);
    EXPECT_EQ(named.settings()->getPlotterNumber(), window->settings()->getPlotterNumber() + 1);
    EXPECT_EQ(named.settings()->getFileName(), QStringLiteral("plotter_named.ini"));
    EXPECT_EQ(named.settingsIniText(), named.settings()->generateIniText());
}

// A new span reaches the current scenario even while it is shown, and the
// time view restarts on the new buffers.
TEST_F(PlotterGui, NewTimeSpanRebuildsTheRunningViews)
{
    makeWindow();
    TovixPlotterScenario* s = copyOf("Time");
    ASSERT_EQ(window->settings()->getCurrentScenario(), s);
    window->applyXLength(10.0f);
    EXPECT_EQ(s->getXLengthTime(), 10.0f);
    EXPECT_EQ(s->getXLengthSubTime(), 10.0f);
    EXPECT_EQ(s->getBufferLength(TOVIX_PLOT_BUFFER_TIME), 8192);
    auto* view = dynamic_cast<TovixPlotterGuiPlotQwtXy*>(window->view(0));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isRunning());
    view->plot()->replot();
    EXPECT_EQ(view->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 10.0);
    EXPECT_TRUE(window->settings()->isPlottingEnabled());
}

// A restart starts the time window again; the running views keep drawing
// the rebuilt buffers.
TEST_F(PlotterGui, RestartKeepsTheViewsDrawing)
{
    makeWindow();
    chooseSignal(0, 0);
    liveFrames(0, 30);
    TovixPlotterScenario* s = copyOf("Time");
    EXPECT_EQ(s->getFrameCounter(), 30);
    window->restartPlot();
    EXPECT_EQ(s->getFrameCounter(), 0);
    EXPECT_TRUE(window->view(0)->isRunning());
    liveFrames(100, 2);
    auto* view = dynamic_cast<TovixPlotterGuiPlotQwtXy*>(window->view(0));
    QwtPlotCurve* curve = view->curve(0);
    ASSERT_NE(curve, nullptr);
    // Frame 100 now sits at the start of the window.
    EXPECT_NEAR(curve->sample(3).y(), sineAt(100 * kFrame + 3), 2e-8);
}

// Review pictures of a live time and spectrum plot and of a spectrogram,
// with the curve's colour along the trace.
TEST_F(PlotterGui, LivePlotsForReview)
{
    makeWindow();
    window->switchScenario(copyOf("Time and spectrum"));
    chooseSignal(0, 0);
    chooseSignal(1, 1);
    liveFrames(0, 69);
    auto* timeView = dynamic_cast<TovixPlotterGuiPlotQwtXy*>(window->view(0));
    auto* spectrumView = dynamic_cast<TovixPlotterGuiPlotQwtXy*>(window->view(2));
    ASSERT_TRUE(timeView && spectrumView);
    ASSERT_NE(timeView->curve(0), nullptr);
    ASSERT_NE(timeView->curve(0)->plot(), nullptr);
    EXPECT_EQ(spectrumView->plot()->axisTitle(QwtPlot::xBottom).text(), QStringLiteral("Frequency in Hertz"));
    EXPECT_EQ(timeView->plot()->axisTitle(QwtPlot::xBottom).text(), QStringLiteral("Time in seconds"));
    const QImage image = window->grab().toImage();
    const QString name = reviewPicture(QStringLiteral("plotter_time_spectrum.png"));
    if (!name.isEmpty())
    {
        EXPECT_TRUE(image.save(name));
    }
    // The sine's colour shows in the time view's canvas, the spectrum's in
    // the spectrum view's.
    QWidget* canvas = timeView->plot()->canvas();
    const QRect timeArea(canvas->mapTo(window.get(), QPoint(0, 0)), canvas->size());
    EXPECT_GT(pixelsNear(image, timeArea, window->settings()->getChannelColor(0)), 100);
    QWidget* spectrumCanvas = spectrumView->plot()->canvas();
    const QRect spectrumArea(spectrumCanvas->mapTo(window.get(), QPoint(0, 0)), spectrumCanvas->size());
    EXPECT_GT(pixelsNear(image, spectrumArea, window->settings()->getChannelColor(1)), 20);

    window->switchScenario(copyOf("Spectrogram"));
    chooseSignal(0, 0);
    liveFrames(0, 69);
    auto* colour = dynamic_cast<TovixPlotterGuiPlotQwtXyc*>(window->view(6));
    ASSERT_NE(colour, nullptr);
    ASSERT_GE(colour->numSlots(), 1);
    // 0 dB at the peak is the top of the dB range's classic map: between
    // red (0.8) and dark red.
    EXPECT_NEAR(colour->data(0)->value(10.0, kPeakBin), 0.0, 1e-5);
    EXPECT_NEAR(colour->data(0)->value(10.0, 3.0), -60.0, 1e-4);
    const QImage picture = window->grab().toImage();
    const QString spectrogramName = reviewPicture(QStringLiteral("plotter_spectrogram.png"));
    if (!spectrogramName.isEmpty())
    {
        EXPECT_TRUE(picture.save(spectrogramName));
    }
    QWidget* area = colour->plot(0)->canvas();
    const QRect canvasArea(area->mapTo(window.get(), QPoint(0, 0)), area->size());
    std::unique_ptr<QwtLinearColorMap> map(TovixPlotterGuiPlotQwtXyc::newColorMap(0));
    const QColor peak = QColor(map->rgb(QwtInterval(-60.0, 20.0), 0.0));
    EXPECT_GT(pixelsNear(picture, canvasArea, peak), 5);
    const QColor floor = QColor(Qt::darkBlue);
    EXPECT_GT(pixelsNear(picture, canvasArea, floor), 100);
}

// The capture runs on a processing thread while the window switches
// scenarios, changes channels and its views' timers refresh (thread
// sanitizer build: no finding).
TEST_F(PlotterGui, CaptureWhileTheWindowsTimersRun)
{
    makeWindow();
    chooseSignal(0, 0);
    std::atomic<bool> stop(false);
    std::atomic<long> frames(0);
    std::thread processing([&] {
        int f = 0;
        while (!stop.load(std::memory_order_relaxed))
        {
            fillFrame(f++);
            capturePlotData();
            frames.fetch_add(1, std::memory_order_relaxed);
        }
    });
    const char* const order[] = {"Time and spectrum", "Spectrogram", "Spectrum and subbands", "Time"};
    for (int round = 0; round < 8; round++)
    {
        window->switchScenario(copyOf(order[round % 4]));
        chooseSignal(0, 0);
        if (round == 3)
            window->applyXLength(0.2f);
        if (round == 5)
            window->restartPlot();
        // Frames run while the window's own timers refresh its views twice.
        const long target = frames.load(std::memory_order_relaxed) + 200;
        const int refreshes = refreshCount();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return frames.load(std::memory_order_relaxed) >= target && refreshCount() >= refreshes + 2; },
            10000));
    }
    stop.store(true, std::memory_order_relaxed);
    processing.join();
    EXPECT_GT(frames.load(), 1600);
}
