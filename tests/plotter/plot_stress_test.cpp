// The capture on a processing thread while the GUI side changes signals,
// selections, gains and channels, switches scenarios and opens and closes
// windows, each change followed by at least one capture.  Run under the
// thread sanitizer in its own build.  When the changes stop, one fixed
// configuration must be captured in full: every frame after it, with the
// selected row's values in the time buffer.
//
// The GUI side waits for the processing side through a relaxed frame count
// only, so the test adds no ordering the sanitizer could mistake for the
// plotter's own.

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

#include <QTemporaryDir>

#include "plotter/plotter_settings.h"
#include "plotter_fixture.h"
#include "test_support.h"

using PlotStress = PlotterTest;

TEST_F(PlotStress, CaptureWhileTheGuiChangesEverything)
{
    QTemporaryDir dir;
    ScopedConfigPath config(dir.path().toStdString() + "/");
    float** time4 = addFloat2D("ppfTime", 4, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    float* time1 = static_cast<float*>(add1D("pfMono", TOVIX_SAL_TYPE_FLOAT, 32, TOVIX_SAL_AXIS_SAMPLE,
                                             TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_SCALE_LINEAR, 22050.0f, 32));
    tTovixAlgCoreComplex** spec = addSpectrum("ppcSpec", 3, 129);
    float*** cube = nullptr;
    {
        void* pv = nullptr;
        ASSERT_EQ(TovixAlgCoreMemmanAlloc3D(&pv, 2, 3, 16, sizeof(float), "pppfCube", psMem), 0);
        ASSERT_EQ(TovixAlgCoreSalAddSignal(pv, psMem, "pppfCube", "Cube", 44100.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_SUBBAND,
                                           {{TOVIX_SAL_AXIS_MICROPHONE, 2},
                                            {TOVIX_SAL_AXIS_CHANNEL, 3},
                                            {TOVIX_SAL_AXIS_SUBBAND, 16}}),
                  0);
        cube = static_cast<float***>(pv);
    }
    TovixPlotterCategory* main = new TovixPlotterCategory("Main", nullptr, true, nullptr);
    TovixPlotterScenario* a = new TovixPlotterScenario("A", main, true, nullptr);
    a->addSignal(psMem, time4);
    a->addSignal(psMem, time1);
    a->addSignal(psMem, spec);
    a->addSignal(psMem, cube);
    TovixPlotterScenario* b = new TovixPlotterScenario("B", main, true, nullptr);
    b->addSignal(psMem, spec);
    b->addSignal(psMem, cube);
    b->setPlotSetting(TOVIX_PLOT_KIND_SPECTROGRAM | TOVIX_PLOT_KIND_SPECTRUM);

    std::unique_ptr<TovixPlotterCategory> tree(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterSettings settings("plotter_stress.ini");
    settings.setup(nullptr, 64, 44100.0f);
    std::vector<TovixPlotterScenario*> scenarios;
    for (TovixPlotterCategory* n = tree.get(); n; n = n->getNext())
        if (n->isScenario())
        {
            scenarios.push_back(static_cast<TovixPlotterScenario*>(n));
            scenarios.back()->setSettings(&settings);
        }
    ASSERT_EQ(scenarios.size(), 2u);
    ASSERT_TRUE(settings.setCurrentScenario(scenarios[0]));
    registerPlotterWindow(&settings);

    // Constant rows, written before the processing thread starts: row r of
    // the four-channel signal holds r + 1.
    for (int r = 0; r < 4; r++)
        for (int i = 0; i < 64; i++)
            time4[r][i] = static_cast<float>(r + 1);
    for (int i = 0; i < 32; i++)
        time1[i] = 7.0f;
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 129; k++)
            spec[r][k] = {static_cast<float>(r + 1), 0.0f};
    for (int m = 0; m < 2; m++)
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 16; k++)
                cube[m][c][k] = static_cast<float>(10 * m + c);

    // The processing side stops by itself after its last capture call
    // (frames reaching last), so the test knows how many calls there were.
    std::atomic<long> last{std::numeric_limits<long>::max()};
    std::atomic<long> frames{0};
    std::thread processing([&] {
        while (frames.load(std::memory_order_relaxed) < last.load())
        {
            capturePlotData();
            frames.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Returns once the processing side has run n more capture calls.
    auto waitFrames = [&](long n) {
        const long target = frames.load(std::memory_order_relaxed) + n;
        while (frames.load(std::memory_order_relaxed) < target)
            std::this_thread::yield();
    };

    // A fixed amount of work on both sides, each change followed by a
    // capture call, so a slow or loaded machine runs the same test, only
    // longer.
    int step = 0;
    while (step < 1500 || frames.load() < 1000)
    {
        TovixPlotterScenario* s = settings.getCurrentScenario();
        const int c = step % std::max(1, s->getNumChannels());
        switch (step % 9)
        {
        case 0: settings.setChannelSignal(c, step % (s->getNumSignals() + 1) - 1); break;
        case 1: s->setChannelDimSelection(c, step % 3, step % 5); break;
        case 2: settings.setChannelDimSelectionByKind(c, TOVIX_SAL_AXIS_CHANNEL, step % 4); break;
        case 3: s->setChannelGainDb(c, (step % 20) - 10.0); s->setChannelOffset(c, step % 3); break;
        case 4: s->setChannelFrozen(c, step % 2 == 0); break;
        case 5:
            if (s->getNumChannels() < 8)
                settings.addChannel();
            else
                settings.removeChannel(step % s->getNumChannels());
            break;
        case 6: s->setSelectedFrequency((step % 30) * 1000.0); s->setFrequencyRange(0.0f, (step % 3) * 11025.0f); break;
        case 7:
        {
            // A second window opens and closes.
            TovixPlotterSettings* extra = new TovixPlotterSettings("plotter_stress_extra.ini");
            extra->setup(nullptr, 64, 44100.0f);
            std::unique_ptr<TovixPlotterCategory> own(cloneCategoryTree(getPlotterCategoryRoot()));
            auto* first = static_cast<TovixPlotterScenario*>(own->getNext()->getNext());
            first->setSettings(extra);
            extra->setCurrentScenario(first);
            registerPlotterWindow(extra);
            waitFrames(2);
            unregisterPlotterWindow(extra);
            extra->setCurrentScenario(nullptr);
            own.reset();
            delete extra;
            break;
        }
        case 8:
            ASSERT_TRUE(settings.setCurrentScenario(scenarios[static_cast<size_t>(step / 9) % 2]));
            s = settings.getCurrentScenario();
            s->setSignalDisplayMode(step % std::max(1, s->getNumSignals()), step % 2 ? 0 : 2);
            break;
        }
        step++;
        waitFrames(1);
    }

    // The changes stop: channel 0 of scenario A shows row 2 of the
    // four-channel signal, linear, unscaled, from a fresh start.
    TovixPlotterScenario* shown = scenarios[0];
    ASSERT_TRUE(settings.setCurrentScenario(shown));
    while (shown->getNumChannels() < 1)
        settings.addChannel();
    settings.setChannelSignal(0, 0);
    shown->setChannelDimSelection(0, 0, 2);
    shown->setChannelGainDb(0, 0.0);
    shown->setChannelOffset(0, 0.0);
    shown->setChannelFrozen(0, false);
    shown->setSignalDisplayMode(0, 0);
    shown->restartPlot();
    const long settled = frames.load(std::memory_order_relaxed);
    last = settled + 40;
    processing.join();
    const long after = frames.load() - settled;
    unregisterPlotterWindow(&settings);

    // Nothing holds the plot mutex any more: every capture call counted
    // since the restart was a capture of the scenario (the count was read
    // after the restart, when one call may have been between its capture and
    // its count).
    ASSERT_TRUE(shown->getPlotSetting() & TOVIX_PLOT_KIND_TIME);
    const int captured = shown->getFrameCounter();
    EXPECT_GE(captured, after - 1);
    ASSERT_GE(captured, 39);
    // Frame f fills the time points from f N a / T on (N points for T
    // window samples, a samples per frame); the row is constant, so every
    // point filled since the restart holds its value.
    const long long N = shown->getBufferLength(TOVIX_PLOT_BUFFER_TIME);
    const long long perFrame = shown->getLargestFrameshift();
    const long long T = static_cast<long long>(shown->getLargestSampleRate() * shown->getXLengthTime());
    ASSERT_EQ(perFrame, 64);
    ASSERT_GT(T, 0);
    const long long filled = std::min(N, (captured * N * perFrame - 1) / T + 1);
    ASSERT_GT(filled, 0);
    const double* t = settings.getChannelBuffer(TOVIX_PLOT_BUFFER_TIME, 0);
    ASSERT_NE(t, nullptr);
    for (long long k = 0; k < filled; k++)
        ASSERT_EQ(t[k], 3.0) << "point " << k << " of " << filled;
    settings.setCurrentScenario(nullptr);
    EXPECT_GE(frames.load(), 1000);
    EXPECT_GE(step, 1500);
}
