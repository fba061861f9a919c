#ifndef TOVIX_TESTS_PLOTTER_PLOTTER_GUI_FIXTURE_H
#define TOVIX_TESTS_PLOTTER_PLOTTER_GUI_FIXTURE_H

// A test module for the live plotter's views and window: a 64-sample sine
// frame at 44.1 kHz (100 Hz, amplitude 0.15) and one 513-bin spectrum whose
// bin 10 has magnitude 1 and every other bin 1e-3 (0 dB and -60 dB).  The
// capture runs synchronously from the test, one call per frame.

#include <QApplication>
#include <QFont>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "plotter/plotter_settings.h"
#include "plotter_fixture.h"
#include "test_support_gui.h"

class PlotterGuiTest : public PlotterTest
{
protected:
    static constexpr int kFrame = 64;
    static constexpr float kRate = 44100.0f;
    static constexpr int kBins = 513;
    static constexpr int kPeakBin = 10;
    static constexpr double kAmplitude = 0.15;
    static constexpr double kSineHz = 100.0;

    void SetUp() override
    {
        PlotterTest::SetUp();
        // A fixed font that exists on every machine here.
        m_font = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        ASSERT_TRUE(m_dir.isValid());
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
        sine = static_cast<float*>(add1D("pfSine", TOVIX_SAL_TYPE_FLOAT, kFrame, TOVIX_SAL_AXIS_SAMPLE,
                                         TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_SCALE_LINEAR, kRate, kFrame));
        spectrum = addSpectrum("ppcSpectrum", 1, kBins, kRate, kFrame);
    }
    void TearDown() override
    {
        if (settings)
        {
            unregisterPlotterWindow(settings.get());
            settings->setCurrentScenario(nullptr);
        }
        settings.reset();
        m_config.reset();
        QApplication::setFont(m_font);
        PlotterTest::TearDown();
    }

    // Settings of a view test without a window.
    void makeSettings()
    {
        settings.reset(new TovixPlotterSettings(QStringLiteral("plotter_gui_test.ini")));
        settings->setup(nullptr, kFrame, kRate);
    }
    // A template scenario with the given kind and signals (channel i shows
    // signal i), bound to the settings.
    TovixPlotterScenario* scenario(const QString& name, int kind, std::initializer_list<void*> buffers)
    {
        TovixPlotterScenario* s = new TovixPlotterScenario(name, nullptr, true, nullptr);
        for (void* b : buffers)
            s->addSignal(psMem, b);
        s->setPlotSetting(kind);
        if (settings)
            s->setSettings(settings.get());
        return s;
    }

    double sineAt(long long n) const { return kAmplitude * std::sin(2.0 * M_PI * kSineHz * n / kRate); }

    // Fills the module's buffers for frame f.
    void fillFrame(int f)
    {
        for (int i = 0; i < kFrame; i++)
            sine[i] = static_cast<float>(sineAt(static_cast<long long>(f) * kFrame + i));
        for (int k = 0; k < kBins; k++)
            spectrum[0][k] = {k == kPeakBin ? 1.0f : 1e-3f, 0.0f};
    }
    // Frames first .. first + count - 1, each captured for the settings'
    // current scenario.
    void runFrames(int first, int count)
    {
        for (int f = first; f < first + count; f++)
        {
            fillFrame(f);
            if (settings && settings->getCurrentScenario())
                settings->getCurrentScenario()->capture();
        }
    }

    float* sine = nullptr;
    tTovixAlgCoreComplex** spectrum = nullptr;
    std::unique_ptr<TovixPlotterSettings> settings;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    QFont m_font;
};

#endif
