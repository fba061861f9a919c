// The level meter on a core record of our own: levels against their closed
// form, labels of the channel groups, processing load, time and messages.

#include "exo/exo_levelmeter.h"
#include "exo/exo_settings.h"
#include "exo/exo_window.h"

#include "core/runtime/message.h"
#include "core/runtime/message_list.h"
#include "core/runtime/profiler.h"
#include "core/top/algcore.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include <qwt_thermo.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

const int kFrame = 256;
const float kFs = 16000.0f;

// A core record with its rows: inputs 1 external loudspeaker, 2 audio, 1
// standard microphone, 1 medical; outputs 2 standard loudspeakers, no
// auxiliary ones, 2 medical.
struct FakeCore
{
    std::unique_ptr<tTovixAlgCore> core{new tTovixAlgCore()};
    std::vector<std::vector<float>> rows;
    std::vector<float*> inputs, outputs;
    // Value-initialised, so the call count and total time start at zero, which the load test uses
    // as its "nothing measured" case.
    tTovixAlgCoreProfiler profiler{};

    FakeCore()
    {
        tTovixAlgCoreMainParams& p = core->sMainParams;
        p.iFrameshift = kFrame;
        p.fSampleRate = kFs;
        p.iNumExtLspIn = 1;
        p.iNumAudioIn = 2;
        p.iNumStdMicIn = 1;
        // The medical inputs have no count of their own here; they are what remains: 5 - 1 - 2 - 1
        // = 1. For the outputs it is 4 - 2 = 2.
        p.iNumInputSignals = 5;
        p.iNumStdLspOut = 2;
        p.iNumOutputSignals = 4;
        // Nine rows, five inputs followed by four outputs. The core keeps raw pointers into them
        // and into the two pointer tables, so none of these vectors may grow after the
        // constructor.
        rows.assign(9, std::vector<float>(kFrame, 0.0f));
        for (int i = 0; i < 5; ++i)
            inputs.push_back(rows[i].data());
        for (int i = 5; i < 9; ++i)
            outputs.push_back(rows[i].data());
        core->sMainSignals.ppfInputs = inputs.data();
        core->sMainSignals.ppfOutputs = outputs.data();
        profiler.iFramePeriod = 16000;  // µs: 256 samples at 16 kHz
        core->psProfiler = &profiler;
    }
    // Sine of the amplitude with a whole number of periods in the frame.
    void sine(float* pf, float fAmplitude)
    {
        // 1000 Hz over 256 samples at 16 kHz is 16 whole periods, so the mean square is A^2 / 2
        // without a remainder from a cut period.
        for (int n = 0; n < kFrame; ++n)
            pf[n] = fAmplitude * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * n / kFs));
    }
};

class ExoLevelMeterTest : public ::testing::Test
{
protected:
    FakeCore fake;
    TovixExoLevelMeterSettings settings;
    bool bFullscreen = false;
    TovixExoWindow window{&bFullscreen};
};

TEST_F(ExoLevelMeterTest, LevelsOfEveryRow)
{
    TovixExoLevelMeter meter(fake.core.get(), &settings, &window);
    fake.sine(fake.inputs[0], 1.0f);
    fake.sine(fake.inputs[3], 0.5f);
    fake.sine(fake.outputs[1], 0.01f);
    for (int n = 0; n < kFrame; ++n)
        fake.inputs[4][n] = (n % 2 == 0) ? 0.25f : -0.25f;
    // Called by hand in place of the timer, which keeps the test independent of real time.
    meter.updateChannels();
    // 10 log10 of the mean square: A^2 / 2 for a sine, A^2 for a square wave.
    const struct
    {
        QwtThermo* pBar;
        double dExpected;
    } cases[] = {
        {meter.inputs()[0]->bar(), 10.0 * std::log10(0.5)},              // -3.0103
        {meter.inputs()[1]->bar(), -150.0},                              // silence
        {meter.inputs()[3]->bar(), 10.0 * std::log10(0.125)},            // -9.0309
        {meter.inputs()[4]->bar(), 10.0 * std::log10(0.0625)},           // -12.0412
        {meter.outputs()[1]->bar(), 10.0 * std::log10(0.5 * 1e-4)},      // -43.0103
        {meter.outputs()[3]->bar(), -150.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.pBar->value(), c.dExpected, 0.01);
    EXPECT_NEAR(meter.inputs()[0]->bar()->value(), -3.0103, 0.01);
    // Silence stays at the floor end of the scale.
    EXPECT_DOUBLE_EQ(meter.inputs()[1]->bar()->lowerBound(), -80.0);
}

// The labels come from the group counts alone, in row order, and the number restarts at 0 in each
// group.
TEST_F(ExoLevelMeterTest, ChannelLabels)
{
    TovixExoLevelMeter meter(fake.core.get(), &settings, &window);
    EXPECT_EQ(meter.inputLabels(), QStringList({"Standard loudspeaker input 0", "Audio input 0", "Audio input 1",
                                                "Standard microphone input 0", "Medical input 0"}));
    // No auxiliary loudspeakers: the rest are medical outputs.
    EXPECT_EQ(meter.outputLabels(), QStringList({"Standard loudspeaker output 0", "Standard loudspeaker output 1",
                                                 "Medical output 0", "Medical output 1"}));
}

TEST_F(ExoLevelMeterTest, RefreshInterval)
{
    // The interval is 1000 / fps cut to whole milliseconds: 1000 / 7 = 142.86 gives 142. Zero and
    // negative rates count as 1 fps, and 500 fps is held at the 8 ms of 120 fps instead of 2 ms.
    const int cases[][2] = {{30, 33}, {7, 142}, {1, 1000}, {120, 8}, {0, 1000}, {-4, 1000}, {500, 8}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(exoLevelMeterIntervalMs(c[0]), c[1]) << c[0];
        settings.DesiredFps = c[0];
        // A new meter for each case, because the rate is taken from the settings when the meter is
        // built.
        TovixExoLevelMeter meter(fake.core.get(), &settings, &window);
        EXPECT_EQ(meter.intervalMs(), c[1]) << c[0];
    }
    settings.DesiredFps = 30;
    TovixExoLevelMeter meter(fake.core.get(), &settings, &window);
    EXPECT_FALSE(meter.isRunning());
    meter.onProcessingStarted();
    EXPECT_TRUE(meter.isRunning());
    // The timer is found as a child object of the meter, so it must stay the first QTimer among
    // its children.
    EXPECT_EQ(meter.findChild<QTimer*>()->interval(), 33);
    meter.onProcessingStopped();
    EXPECT_FALSE(meter.isRunning());
    // Built while the core runs: the timer starts at once.
    fake.core->bRun.store(1);
    // With bRun set beforehand the meter must start by itself, as no onProcessingStarted() call
    // will follow.
    TovixExoLevelMeter running(fake.core.get(), &settings, &window);
    EXPECT_TRUE(running.isRunning());
}

TEST_F(ExoLevelMeterTest, ProcessingLoadAndTime)
{
    TovixExoLevelMeter meter(fake.core.get(), &settings, &window);
    meter.updateChannels();
    // With a call count of 0 there is no average to form; the bar must show 0 and not the result
    // of a division by zero.
    EXPECT_DOUBLE_EQ(meter.cpuBar()->value(), 0.0);  // no call measured yet
    fake.profiler.iCallCount = 10;
    fake.profiler.fTotalTime = 40000.0f;  // 4 ms per frame of 16 ms
    meter.updateChannels();
    // 40000 µs over 10 calls is 4000 µs per frame, and 4000 / 16000 is 25 percent.
    EXPECT_NEAR(meter.cpuBar()->value(), 25.0, 1e-4);
    EXPECT_DOUBLE_EQ(meter.cpuBar()->upperBound(), 100.0);

    const struct
    {
        // Time is frames * 256 / 16000 s, shown modulo one day: 86400 s / 0.016 s = 5 400 000
        // frames, so the 125 beyond that leave 2 s. A negative count is shown as zero.
        long long llFrames;
        const char* pcText;
    } times[] = {
        {0, "00:00:00.000"},
        {625, "00:00:10.000"},                 // 625 x 16 ms
        {1, "00:00:00.016"},
        {5400000 + 125, "00:00:02.000"},       // 24 h wrap: 5 400 000 frames are one day
        {-3, "00:00:00.000"},
    };
    for (const auto& t : times)
        EXPECT_EQ(exoProcessedTimeText(t.llFrames, kFrame, kFs).toStdString(), t.pcText) << t.llFrames;
    EXPECT_TRUE(meter.timeLabel()->text().startsWith("<font size=5>"));
}

TEST_F(ExoLevelMeterTest, MessagesAppendedWithTheirColours)
{
    TovixExoLevelMeter meter(fake.core.get(), &settings, &window);
    // The message list is shared by the whole process and may already hold entries from other
    // tests, so the checks count from here and not from zero.
    const int iBefore = meter.messages()->count();
    TovixAlgCoreMessage("level meter test: note", 1);
    TovixAlgCoreMessage("level meter test: warning", 2);
    TovixAlgCoreMessage("level meter test: error", 3);
    meter.updateChannels();
    // Three messages were sent but two rows are added: level 1 is a note and is left out.
    ASSERT_EQ(meter.messages()->count(), iBefore + 2);
    EXPECT_EQ(meter.messages()->item(iBefore)->text(), "level meter test: warning");
    EXPECT_EQ(meter.messages()->item(iBefore)->foreground().color(), QColor("#806000"));
    EXPECT_EQ(meter.messages()->item(iBefore + 1)->foreground().color(), QColor("#A00000"));
    // Only what is new is added.
    meter.updateChannels();
    EXPECT_EQ(meter.messages()->count(), iBefore + 2);
    TovixAlgCoreMessage("level meter test: second warning", 2);
    meter.updateChannels();
    ASSERT_EQ(meter.messages()->count(), iBefore + 3);
    EXPECT_EQ(meter.messages()->item(iBefore + 2)->text(), "level meter test: second warning");
    // A new window takes every stored warning and error.
    TovixExoLevelMeter second(fake.core.get(), &settings, &window);
    // Compared with the first meter and not with a fixed number, since earlier messages of the
    // process count as well.
    EXPECT_EQ(second.messages()->count(), meter.messages()->count());
}

TEST_F(ExoLevelMeterTest, NewFloorAndLoadScale)
{
    TovixExoLevelMeter meter(fake.core.get(), &settings, &window);
    fake.sine(fake.inputs[0], 1.0f);
    meter.updateChannels();
    settings.LevelFloor = -40.0f;
    settings.MaxCpuLoad = 50.0f;
    // Order matters here: while stopped, a new floor resets the bars, so the -3.01 dB just shown
    // becomes -40 although the input row still holds the sine.
    meter.applySettings();  // stopped: every bar drops to the new floor
    EXPECT_DOUBLE_EQ(meter.inputs()[0]->bar()->lowerBound(), -40.0);
    EXPECT_DOUBLE_EQ(meter.inputs()[0]->bar()->value(), -40.0);
    EXPECT_DOUBLE_EQ(meter.cpuBar()->upperBound(), 50.0);
    meter.onProcessingStarted();
    // Brings the level back from the unchanged input row, so that the next applySettings() has a
    // value to preserve.
    meter.updateChannels();
    settings.LevelFloor = -100.0f;
    meter.applySettings();  // running: rescaled, the level kept
    EXPECT_DOUBLE_EQ(meter.outputs()[0]->bar()->lowerBound(), -100.0);
    EXPECT_NEAR(meter.inputs()[0]->bar()->value(), -3.0103, 0.01);
    meter.onProcessingStopped();
}

TEST_F(ExoLevelMeterTest, PreferencesTabWritesTheRecord)
{
    TabTovixExoLevelMeter tab(&settings, nullptr);
    QSignalSpy changed(&tab, SIGNAL(paramsChanged()));
    // The boxes are told apart by position, floor first and load second, so adding or reordering
    // spin boxes in the tab breaks the checks below.
    QList<QDoubleSpinBox*> boxes = tab.findChildren<QDoubleSpinBox*>();
    ASSERT_EQ(boxes.size(), 2);
    boxes[0]->setValue(-95.0);
    boxes[1]->setValue(157.5);
    EXPECT_FLOAT_EQ(settings.LevelFloor, -95.0f);
    EXPECT_FLOAT_EQ(settings.MaxCpuLoad, 157.5f);
    // One signal per changed value, two in all.
    EXPECT_EQ(changed.count(), 2);
    // The spin box clamps -500 to its minimum, and the clamped -150 is what reaches the record.
    boxes[0]->setValue(-500.0);  // the range holds
    EXPECT_FLOAT_EQ(settings.LevelFloor, -150.0f);
}

}  // namespace
