// The capture on a processing thread at about 1 kHz while the GUI side
// changes signals, selections, gains and channels, switches scenarios and
// opens and closes windows.  Run under the thread sanitizer in its own
// build; in a plain build it checks that nothing crashes and frames are
// captured.

#include <atomic>
#include <chrono>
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

    std::atomic<bool> stop{false};
    std::atomic<long> frames{0};
    std::thread processing([&] {
        auto next = std::chrono::steady_clock::now();
        while (!stop.load())
        {
            capturePlotData();
            frames++;
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
    });

    // A fixed amount of work on both sides rather than a fixed time, so a
    // slow or loaded machine runs the same test, only longer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int step = 0;
    while ((step < 1500 || frames.load() < 1000) && std::chrono::steady_clock::now() < deadline)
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
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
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
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    stop = true;
    processing.join();
    unregisterPlotterWindow(&settings);
    settings.setCurrentScenario(nullptr);
    EXPECT_GE(frames.load(), 1000);
    EXPECT_GE(step, 1500);
}
