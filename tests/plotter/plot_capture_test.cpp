// Scenario preparation and the per-frame capture.

#include <cmath>

#include <QTemporaryDir>

#include "plotter/plotter_settings.h"
#include "plotter_fixture.h"
#include "test_support.h"

namespace
{
// Fixture that gives each test its own settings object and configuration directory. A test
// registers buffers in psMem, wraps them in a scenario with scenarioWith, and makes it current
// through the settings, which prepares the buffers. Only then do captures have somewhere to write.
class PlotCapture : public PlotterTest
{
protected:
    void SetUp() override
    {
        PlotterTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // QTemporaryDir::path() has no trailing slash, so one is added. The path is redirected
        // before the settings are constructed and restored only after they are gone.
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
        settings.reset(new TovixPlotterSettings("plotter_capture_test.ini"));
        // The expected numbers below rest on 64 samples per frame at 44100 Hz, about 689 frames
        // per second.
        settings->setup(nullptr, 64, 44100.0f);
    }
    void TearDown() override
    {
        // The current scenario is detached while the settings still exist, and the base fixture is
        // torn down last.
        settings->setCurrentScenario(nullptr);
        settings.reset();
        m_config.reset();
        PlotterTest::TearDown();
    }
    TovixPlotterScenario* scenarioWith(std::initializer_list<void*> buffers)
    {
        // The counter gives the scenarios of one test different names: S0, S1 and so on.
        TovixPlotterScenario* s = new TovixPlotterScenario(QString("S%1").arg(m_count++), nullptr, true, nullptr);
        for (void* b : buffers)
            s->addSignal(psMem, b);
        s->setSettings(settings.get());
        return s;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    std::unique_ptr<TovixPlotterSettings> settings;
    int m_count = 0;
};
}  // namespace

TEST_F(PlotCapture, TimeSignalAtTheWindowRate)
{
    float** x = addFloat2D("ppfX", 1, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    TovixPlotterScenario* s = scenarioWith({x});
    ASSERT_TRUE(settings->setCurrentScenario(s));
    EXPECT_TRUE(s->isShown());
    EXPECT_EQ(settings->getCurrentScenario(), s);
    EXPECT_EQ(s->getPlotSetting(), TOVIX_PLOT_KIND_TIME);
    EXPECT_EQ(s->getLargestFrameshift(), 64);
    EXPECT_FLOAT_EQ(s->getLargestSampleRate(), 44100.0f);
    EXPECT_FLOAT_EQ(s->getFrameRatio(), 1.0f);
    EXPECT_EQ(s->getBufferLength(TOVIX_PLOT_BUFFER_TIME), 8192);
    EXPECT_TRUE(settings->hasLinearCurves(0));
    EXPECT_FALSE(settings->hasDbCurves(0));
    // The frame counter runs 0 ... 3444 and wraps.
    int largest = 0;
    // Five seconds hold 5 * 44100 / 64 = 3445.3 frames, so 3445 whole ones. The last of the 3445
    // captures brings the counter back to 0, which is why the largest value is tracked inside the
    // loop.
    for (int i = 0; i < 3445; i++)
    {
        s->capture();
        largest = std::max(largest, s->getFrameCounter());
    }
    EXPECT_EQ(largest, 3444);
    EXPECT_EQ(s->getFrameCounter(), 0);
}

TEST_F(PlotCapture, ShortWindowCopiesEveryFrame)
{
    float** x = addFloat2D("ppfX", 1, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    TovixPlotterScenario* s = scenarioWith({x});
    // 0.1 s at 44100 Hz are 4410 samples. The buffer has one point for each, so nothing is
    // decimated and samples can be compared one by one.
    s->setXLength(0.1f);
    ASSERT_TRUE(settings->setCurrentScenario(s));
    EXPECT_EQ(s->getBufferLength(TOVIX_PLOT_BUFFER_TIME), 4410);
    // capturePlotData reaches these settings only while they are registered.
    registerPlotterWindow(settings.get());
    for (int frame = 0; frame < 3; frame++)
    {
        // Each value encodes its frame and sample, so a misplaced copy shows where it came from:
        // sample 5 of frame 2 is 2005 and belongs at t[133].
        for (int i = 0; i < 64; i++)
            x[0][i] = static_cast<float>(1000 * frame + i);
        capturePlotData();
    }
    unregisterPlotterWindow(settings.get());
    const double* t = settings->getChannelBuffer(TOVIX_PLOT_BUFFER_TIME, 0);
    ASSERT_NE(t, nullptr);
    for (int frame = 0; frame < 3; frame++)
        for (int i = 0; i < 64; i++)
            ASSERT_DOUBLE_EQ(t[64 * frame + i], 1000.0 * frame + i) << frame << " " << i;
    // Three frames fill points 0 to 191; the next one must still hold its initial zero.
    EXPECT_DOUBLE_EQ(t[192], 0.0);
}

TEST_F(PlotCapture, SlowerSignalHasFrameRatioOne)
{
    // 32 samples at 22050 Hz last as long as 64 at 44100 Hz, so signal and window advance by the
    // same time per frame and the ratio stays 1.
    float** x =
        addFloat2D("ppfX", 1, TOVIX_SAL_AXIS_CHANNEL, 32, TOVIX_SAL_AXIS_SAMPLE, TOVIX_SAL_DOMAIN_TIME, 22050.0f, 32);
    // Values start at 1 so that a written sample can't be mistaken for the cleared buffer.
    for (int i = 0; i < 32; i++)
        x[0][i] = static_cast<float>(i + 1);
    TovixPlotterScenario* s = scenarioWith({x});
    s->setXLength(0.1f);
    ASSERT_TRUE(settings->setCurrentScenario(s));
    EXPECT_FLOAT_EQ(s->getFrameRatio(), 1.0f);
    // The buffer follows the signal's own rate: 0.1 s at 22050 Hz are 2205 points.
    EXPECT_EQ(s->getBufferLength(TOVIX_PLOT_BUFFER_TIME), 2205);
    s->capture();
    s->capture();
    const double* t = settings->getChannelBuffer(TOVIX_PLOT_BUFFER_TIME, 0);
    // 32 samples per frame at 22050 Hz.
    EXPECT_DOUBLE_EQ(t[31], 32.0);
    EXPECT_DOUBLE_EQ(t[32], 1.0);
    EXPECT_DOUBLE_EQ(t[64], 0.0);
}

TEST_F(PlotCapture, SpectrumDerivesKindsAndSpansOnce)
{
    tTovixAlgCoreComplex** spec = addSpectrum("ppcSpec", 2, 513);
    TovixPlotterScenario* s = scenarioWith({spec});
    ASSERT_TRUE(settings->setCurrentScenario(s));
    // Plot kinds combine as bits, so 6 stands for kinds 2 and 4 together.
    EXPECT_EQ(s->getPlotSetting(), 6);
    EXPECT_EQ(s->getBufferLength(TOVIX_PLOT_BUFFER_FREQUENCY), 513);
    EXPECT_FLOAT_EQ(s->getXLengthFrequency(), 22050.0f);
    // The subband history takes one point per frame, hence the same 3445 as the number of frames
    // in five seconds.
    EXPECT_EQ(s->getBufferLength(TOVIX_PLOT_BUFFER_SUBBAND), 3445);
    EXPECT_TRUE(settings->hasDbCurves(1));
    EXPECT_EQ(settings->getXLabel(1), "Frequency in Hertz");
    // Bin 1000 Hz of 22050 over 512 steps: int(23.2 + 0.5) = 23.
    spec[0][23] = {10.0f, 0.0f};
    // A magnitude of 10 is 20 log10(10) = 20 dB. The history has it at point 0, the first frame,
    // and the spectrum at its own bin, 23.
    s->capture();
    EXPECT_NEAR(settings->getChannelBuffer(TOVIX_PLOT_BUFFER_SUBBAND, 0)[0], 20.0, 1e-5);
    EXPECT_NEAR(settings->getChannelBuffer(TOVIX_PLOT_BUFFER_FREQUENCY, 0)[23], 20.0, 1e-5);
    EXPECT_EQ(s->getSubbandRow(), 1);
    // A second preparation keeps the settled frequency span.
    s->setXLengthFrequency(8000.0f);
    // The first preparation derived the span of 22050 Hz; repeating it must not overwrite a value
    // set since then.
    ASSERT_TRUE(settings->setCurrentScenario(s));
    EXPECT_FLOAT_EQ(s->getXLengthFrequency(), 8000.0f);
}

TEST_F(PlotCapture, MixedDomainsDeriveSevenAndIgnoreLaterKinds)
{
    float** x = addFloat2D("ppfX", 1, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    tTovixAlgCoreComplex** spec = addSpectrum("ppcSpec", 1, 257);
    TovixPlotterScenario* s = scenarioWith({x, spec});
    ASSERT_TRUE(settings->setCurrentScenario(s));
    EXPECT_EQ(s->getPlotSetting(), 7);
    // With both domains present the kinds are fixed at 7, so this request must change neither the
    // scenario nor the settings.
    s->setPlotSetting(64);
    EXPECT_EQ(s->getPlotSetting(), 7);
    EXPECT_EQ(settings->getPlotSetting(), 7);
    EXPECT_TRUE(settings->hasPlotKind(4));
}

TEST_F(PlotCapture, BusyPlotMutexSkipsTheFrame)
{
    float** x = addFloat2D("ppfX", 1, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    TovixPlotterScenario* s = scenarioWith({x});
    ASSERT_TRUE(settings->setCurrentScenario(s));
    registerPlotterWindow(settings.get());
    capturePlotData();
    EXPECT_EQ(s->getFrameCounter(), 1);
    // The test thread itself holds the mutex, so a capture that waited for it would never return.
    // Both ways in, through the registered window and directly, have to drop the frame: the
    // counter stays at 1.
    plotMutex()->lock();
    capturePlotData();
    s->capture();
    plotMutex()->unlock();
    EXPECT_EQ(s->getFrameCounter(), 1);
    capturePlotData();
    EXPECT_EQ(s->getFrameCounter(), 2);
    // After this the call no longer reaches the scenario, so the counter stays at 2.
    unregisterPlotterWindow(settings.get());
    capturePlotData();
    EXPECT_EQ(s->getFrameCounter(), 2);
    EXPECT_EQ(getNumPlotterWindows(), 0);
}

TEST_F(PlotCapture, ScenarioWithoutSignalsPreparesEmpty)
{
    TovixPlotterScenario* s = scenarioWith({});
    // Without signals there is nothing to derive the kinds from, so they are set by hand.
    s->setPlotSetting(TOVIX_PLOT_KIND_TIME | TOVIX_PLOT_KIND_SUBBANDS | TOVIX_PLOT_KIND_SPECTROGRAM);
    ASSERT_TRUE(settings->setCurrentScenario(s));
    // The largest rate of no signals is 0, and the frame ratio must still come out as 1 and not as
    // a quotient of zeros.
    EXPECT_FLOAT_EQ(s->getLargestSampleRate(), 0.0f);
    EXPECT_FLOAT_EQ(s->getFrameRatio(), 1.0f);
    for (int kind = 0; kind <= 5; kind++)
        EXPECT_EQ(s->getBufferLength(kind), 0) << kind;
    EXPECT_EQ(settings->getChannelBuffer(TOVIX_PLOT_BUFFER_TIME, 0), nullptr);
    s->capture();  // nothing to write into
    EXPECT_EQ(settings->getChannelMatrix(0), nullptr);
}

TEST_F(PlotCapture, ColourMatrixAndSpectrogram)
{
    // Colour domain [4 rows][6 angles].
    float** m = addFloat2D("ppfM", 4, TOVIX_SAL_AXIS_ROW, 6, TOVIX_SAL_AXIS_ANGLE, TOVIX_SAL_DOMAIN_COLOR);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 6; c++)
            m[r][c] = static_cast<float>(10 * r + c);
    TovixPlotterScenario* s = scenarioWith({m});
    // The kind is chosen before the scenario becomes current, because the preparation sizes the
    // matrix by it.
    s->setPlotSetting(TOVIX_PLOT_KIND_COLOR);
    ASSERT_TRUE(settings->setCurrentScenario(s));
    int rows = 0, columns = 0;
    settings->getColorDimensions(&rows, &columns);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(columns, 6);
    s->capture();
    const double* matrix = settings->getChannelMatrix(0);
    ASSERT_NE(matrix, nullptr);
    // The matrix is stored row by row with six columns: row 2, column 3 is element 15 and holds
    // 23.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 6; c++)
            EXPECT_DOUBLE_EQ(matrix[r * 6 + c], 10.0 * r + c);

    // Spectrogram of a 9-bin spectrum: one row per frame, in a ring of
    // R x XLengthTime / F frames.
    tTovixAlgCoreComplex** spec = addSpectrum("ppcSpec", 1, 9);
    TovixPlotterScenario* g = scenarioWith({spec});
    g->setPlotSetting(TOVIX_PLOT_KIND_SPECTROGRAM);
    g->setXLength(0.01f);  // int(441 / 64) = 6 rows
    // Linear display makes the matrix hold plain magnitudes, so the frame number can be read back
    // directly.
    g->setSignalDisplayMode(0, 0);
    ASSERT_TRUE(settings->setCurrentScenario(g));
    EXPECT_FALSE(s->isShown());
    settings->getColorDimensions(&rows, &columns);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(columns, 9);
    // Frames 0 to 5 fill the six rows and frame 6 overwrites row 0. Row 5 keeps frame 5, and the
    // next row to write is 1.
    for (int frame = 0; frame < 7; frame++)
    {
        spec[0][4] = {static_cast<float>(frame), 0.0f};
        g->capture();
    }
    const double* sg = settings->getChannelMatrix(0);
    EXPECT_DOUBLE_EQ(sg[0 * 9 + 4], 6.0);  // frame 6 wrapped onto row 0
    EXPECT_DOUBLE_EQ(sg[5 * 9 + 4], 5.0);
    EXPECT_EQ(g->getChannel(0)->getRingRow(), 1);
}

TEST(PlotCaptureNoWindows, ReturnsAtOnce)
{
    // This test has no fixture, so the zero also depends on earlier tests in the same process
    // having unregistered their windows.
    EXPECT_EQ(getNumPlotterWindows(), 0);
    capturePlotData();
}
