// The sound-card calibration page on a real power calibration: what a fresh
// page shows, what its controls write, each calibration state as a row shows
// it, a calibration run on a 1 kHz tone followed by "Apply", and the gains
// file written by "Apply" (or its failure reported with the file name).

#include "gui/common/calibpower.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/calibpower.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "test_support.h"

namespace gui_common_calibpower_test {

namespace
{

const int kR = 64;
const float kFs = 44100.0f;
const double kPi = 3.14159265358979323846;

class CalibpowerGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        config.reset(new ScopedConfigPath(folder));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        if (psCalib != nullptr)
            TovixAlgCoreCommonCalibpowerFree(psCalib);
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
        config.reset();
    }
    // A module of the sound card without a gains file (and, unless a test
    // says otherwise, without writing one at the end).
    void make(int iChannels, bool bSave = false)
    {
        psCalib = TovixAlgCoreCommonCalibpowerInit(psRoot, nullptr, nullptr, "PACalibpower", kR, kFs, iChannels);
        ASSERT_NE(psCalib, nullptr);
        psCalib->bSaveGainsToFile = bSave ? 1 : 0;
    }
    // Text of the widget at a grid cell ("" for none or a non-label).
    static QString textAt(QGridLayout* pGrid, int r, int c)
    {
        QLayoutItem* pItem = pGrid->itemAtPosition(r, c);
        auto* pLabel = pItem != nullptr ? qobject_cast<QLabel*>(pItem->widget()) : nullptr;
        return pLabel != nullptr ? pLabel->text() : QString();
    }
    template <typename T>
    static T* widgetAt(QGridLayout* pGrid, int r, int c)
    {
        QLayoutItem* pItem = pGrid->itemAtPosition(r, c);
        return pItem != nullptr ? qobject_cast<T*>(pItem->widget()) : nullptr;
    }
    // Frames of a 1 kHz sine of RMS fRms on one channel, silence on the
    // others, until that channel's state is one of the given ones (or
    // iMaxFrames have passed); the number of frames run.
    int runTone(int iChannel, float fRms, int iMaxFrames, std::vector<int> untilStates)
    {
        const int M = psCalib->iNumChannels;
        std::vector<std::vector<float>> frame(static_cast<size_t>(M), std::vector<float>(kR, 0.0f));
        std::vector<float*> rows;
        for (auto& row : frame)
            rows.push_back(row.data());
        for (int k = 0; k < iMaxFrames; k++)
        {
            for (int n = 0; n < kR; n++, sampleIndex++)
                frame[static_cast<size_t>(iChannel)][static_cast<size_t>(n)] = static_cast<float>(
                    fRms * std::sqrt(2.0) * std::sin(2.0 * kPi * 1000.0 * static_cast<double>(sampleIndex) / kFs));
            TovixAlgCoreCommonCalibpowerProcess(psCalib, rows.data());
            for (int s : untilStates)
                if (psCalib->peCalibState[iChannel] == s)
                    return k + 1;
        }
        return iMaxFrames;
    }

    QTemporaryDir dir;
    std::string folder;
    std::unique_ptr<ScopedConfigPath> config;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreCommonCalibpower* psCalib = nullptr;
    long sampleIndex = 0;
};

}  // namespace

// Two rows numbered 0 and 1, both waiting in grey with "Apply" disabled; the
// settings column shows the module's defaults in their display units.
TEST_F(CalibpowerGui, FreshPageShowsTwoWaitingRowsAndTheDefaults)
{
    make(2);
    TovixAlgstructCommonCalibpowerGui page(psCalib);
    ASSERT_EQ(page.channelCount(), 2);
    EXPECT_EQ(page.channel(2), nullptr);
    EXPECT_EQ(page.gainApplicationBox()->text(), QStringLiteral("Gain application active"));
    EXPECT_TRUE(page.gainApplicationBox()->isChecked());  // made active on start-up
    EXPECT_EQ(page.calibrationBox()->text(), QStringLiteral("Calibration active"));
    EXPECT_FALSE(page.calibrationBox()->isChecked());
    EXPECT_EQ(page.channelScrollArea()->minimumWidth(), 730);
    EXPECT_TRUE(page.channelScrollArea()->widgetResizable());
    EXPECT_TRUE(page.settingsScrollArea()->widgetResizable());
    for (int c = 0; c < 2; c++)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(textAt(page.channelGrid(), c, 0), QStringLiteral(" Soundcard input channel %1   ").arg(c));
        EXPECT_EQ(widgetAt<TovixGuiSpinBox>(page.channelGrid(), c, 1), page.channel(c)->gainSpinBox());
        EXPECT_EQ(textAt(page.channelGrid(), c, 2), QStringLiteral("Gain in dB   "));
        EXPECT_EQ(widgetAt<QLabel>(page.channelGrid(), c, 3), page.channel(c)->stateLabel());
        EXPECT_EQ(widgetAt<QPushButton>(page.channelGrid(), c, 4), page.channel(c)->applyButton());
        EXPECT_EQ(page.channel(c)->stateLabel()->text(), QStringLiteral(" State: Waiting for signal."));
        EXPECT_EQ(page.channel(c)->stateLabel()->styleSheet(), QStringLiteral("background-color: #AAAAAA;"));
        EXPECT_GE(page.channel(c)->stateLabel()->minimumWidth(), 300);
        EXPECT_EQ(page.channel(c)->applyButton()->text(), QStringLiteral("Apply"));
        EXPECT_FALSE(page.channel(c)->applyButton()->isEnabled());
        EXPECT_NEAR(page.channel(c)->gainSpinBox()->value(), 0.0, 1e-9);
    }

    QGridLayout* g = page.settingsGrid();
    struct Row
    {
        int row;
        const char* text;
        const char* unit;
        double shown;  // NaN: a check box
        bool isLabel;
    };
    const double kBox = std::nan("");
    // Shown values: -20 dB target, the per-frame factors as the dB/s they
    // were made from, 10^0.3 as 6 dB; the fixed values with two decimals.
    const Row rows[] = {
        {0, "Make active on start-up", "", kBox, false},
        {1, "Load gains from file at start-up", "", kBox, false},
        {2, "Save gains to file at quit", "", kBox, false},
        {4, "Target level", "dB", -20.0, false},
        {6, "Filter center frequency", "Hz", 1000.0, true},
        {7, "Filter bandwidth", "Hz", 30.0, true},
        {8, "Filter gain", "dB", 30.0, true},
        {10, "Smoothing notch-filtered signal power", "dB/s", -500.0, false},
        {11, "Smoothing peak-filtered signal power", "dB/s", -500.0, false},
        {12, "Smoothing maximum power", "dB/s", -20.0, false},
        {13, "Power estimate increase", "dB/s", 200.0, false},
        {14, "Notch-filtered power estimate decrease", "dB/s", -60.0, false},
        {15, "Peak-filtered power estimate decrease", "dB/s", -300.0, false},
        {17, "Activity threshold", "dB", 6.0, false},
        {18, "Activity before calibration", "s", 3.0, true},
        {19, "Calibration duration", "s", 3.0, false},
        {20, "Max. tolerated aberration", "dB", 1.0, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(textAt(g, r.row, 0), QString::fromUtf8(r.text));
        EXPECT_EQ(textAt(g, r.row, 2), QString::fromUtf8(r.unit));
        if (std::isnan(r.shown))
            EXPECT_NE(widgetAt<TovixGuiCheckBox>(g, r.row, 1), nullptr);
        else if (r.isLabel)
        {
            EXPECT_EQ(textAt(g, r.row, 1), QString::number(r.shown, 'f', 2));
            EXPECT_TRUE(widgetAt<QLabel>(g, r.row, 1)->alignment() & Qt::AlignRight);
        }
        else
        {
            auto* pSpin = widgetAt<TovixGuiSpinBox>(g, r.row, 1);
            ASSERT_NE(pSpin, nullptr);
            // The box shows two decimals.
            EXPECT_NEAR(pSpin->value(), r.shown, 0.005);
        }
    }
    for (int r : {3, 5, 9, 16})
        EXPECT_EQ(g->rowMinimumHeight(r), 10) << r;
    EXPECT_EQ(widgetAt<TovixGuiCheckBox>(g, 0, 1)->flag(), &psCalib->bMakeActiveOnStartup);
    EXPECT_EQ(widgetAt<TovixGuiCheckBox>(g, 1, 1)->flag(), &psCalib->bLoadGainsFromFile);
    EXPECT_EQ(widgetAt<TovixGuiCheckBox>(g, 2, 1)->flag(), &psCalib->bSaveGainsToFile);
    EXPECT_EQ(widgetAt<TovixGuiSpinBox>(g, 12, 1)->scale(), TOVIX_SCALE_FACTOR_DB_PER_S);
}

// What each control writes: the switches, the target level and threshold
// from dB, the rates from dB/s into per-frame factors, the durations as is,
// a channel's gain from dB.
TEST_F(CalibpowerGui, ControlsWriteTheirFieldsInTheModulesUnits)
{
    make(2);
    TovixAlgstructCommonCalibpowerGui page(psCalib);
    page.show();
    page.calibrationBox()->click();
    EXPECT_EQ(psCalib->bCalibrationActive, 1);
    page.gainApplicationBox()->click();
    EXPECT_EQ(psCalib->bActive, 0);

    QGridLayout* g = page.settingsGrid();
    const double dFrameRate = kFs / kR;  // frames per second
    struct Case
    {
        int row;
        double shown;
        const float* field;
        double expected;
    };
    const Case cases[] = {
        {4, -26.0, &psCalib->fTargetLevelLinear, std::pow(10.0, -26.0 / 20.0)},
        {10, -400.0, &psCalib->fSmoothingBetaNotch, std::pow(10.0, -400.0 / 20.0 / dFrameRate)},
        {11, -250.0, &psCalib->fSmoothingBetaPeak, std::pow(10.0, -250.0 / 20.0 / dFrameRate)},
        {12, -40.0, &psCalib->fSmoothingBetaMeasurement, std::pow(10.0, -40.0 / 20.0 / dFrameRate)},
        {13, 100.0, &psCalib->fIncSlow, std::pow(10.0, 100.0 / 20.0 / dFrameRate)},
        {14, -30.0, &psCalib->fDecSlow, std::pow(10.0, -30.0 / 20.0 / dFrameRate)},
        {15, -600.0, &psCalib->fDecFast, std::pow(10.0, -600.0 / 20.0 / dFrameRate)},
        {17, 10.0, &psCalib->fThreshold, std::pow(10.0, 10.0 / 20.0)},
        {19, 5.5, &psCalib->fMeasurementTimeS, 5.5},
        {20, 0.5, &psCalib->fToleratedAberrationdB, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        auto* pSpin = widgetAt<TovixGuiSpinBox>(g, c.row, 1);
        ASSERT_NE(pSpin, nullptr);
        pSpin->setValue(c.shown);
        // Single-precision conversion of the shown value.
        EXPECT_NEAR(*c.field, c.expected, 1e-6 * std::fabs(c.expected));
    }
    page.channel(1)->gainSpinBox()->setValue(-6.0);
    EXPECT_NEAR(psCalib->pfCorrectionGain[1], std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_EQ(psCalib->pfCorrectionGain[0], 1.0f);
    widgetAt<TovixGuiCheckBox>(g, 2, 1)->click();
    EXPECT_EQ(psCalib->bSaveGainsToFile, 1);
}

// Every state as a row shows it; g is the suggestion in dB with two decimals;
// state 3 enables "Apply", no other state disables it; an unknown state
// leaves the row as it was.
TEST_F(CalibpowerGui, RowShowsEachStateWithItsColour)
{
    make(1);
    TovixAlgstructCommonCalibpowerGui page(psCalib);
    TovixSoundcardCalibrationChannel* row = page.channel(0);
    struct Case
    {
        int state;
        float suggested;
        const char* text;
        const char* colour;
        bool applyEnabled;
    };
    const Case cases[] = {
        {1, 1.0f, " State: Starting calibration...", "#AADDDD", false},
        {2, 1.0f, " State: Calibrating...", "#AAAADD", false},
        {3, 2.0f, " State: Suggested gain: 6.02 dB.", "#DDDDAA", true},
        {4, 1.05f, " State: Calibration successful! (0.42 dB aberration)", "#AADDAA", true},
        {8, 1.0f, " State: Calibration successful! (0.42 dB aberration)", "#AADDAA", true},
        {6, 1.0f, " State: Calibration failed! Clipping detected.", "#DDAAAA", true},
        {5, 1.0f, " Gain applied. Repeat calibration for verification.", "#DDDDAA", true},
        {7, 1.0f, " State: Calibration failed! Clipping detected.", "#DDAAAA", true},
        {0, 0.5f, " State: Waiting for signal.", "#AAAAAA", true},
        {3, 0.5f, " State: Suggested gain: -6.02 dB.", "#DDDDAA", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        psCalib->peCalibState[0] = c.state;
        psCalib->pfCorrectionGainSuggested[0] = c.suggested;
        page.updateChannelStates(QStringLiteral("Tovix.IOManager.PA.PACalibpower"));
        EXPECT_EQ(row->stateLabel()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(row->stateLabel()->styleSheet(), QStringLiteral("background-color: %1;").arg(c.colour));
        EXPECT_EQ(row->applyButton()->isEnabled(), c.applyEnabled);
    }
}

// A 1 kHz tone of RMS 0.05 on input 1 with calibration switched on from the
// page: the row follows the module through detection and measurement to the
// suggestion 0.1 / 0.05 = 2 (6.02 dB); "Apply" doubles the channel's gain,
// shows 6.02 dB more in its box, marks the row applied and writes the gains
// file; the next frame is measured with the new gain.
TEST_F(CalibpowerGui, ToneRunSuggestsTheGainAndApplyTakesIt)
{
    make(2, true);
    TovixAlgstructCommonCalibpowerGui page(psCalib);
    page.show();
    page.calibrationBox()->click();
    ASSERT_EQ(psCalib->bCalibrationActive, 1);
    TovixSoundcardCalibrationChannel* row = page.channel(1);

    // Detection needs the trackers to settle (below a second) and then 3 s
    // of tone; the measurement 3 s more: 20 s is far beyond.
    const int iLimit = static_cast<int>(20.0f * kFs / kR);
    runTone(1, 0.05f, iLimit, {CALIBPOWER_DETECTED});
    ASSERT_EQ(psCalib->peCalibState[1], CALIBPOWER_DETECTED);
    page.updateChannelStates(QString());
    EXPECT_EQ(row->stateLabel()->text(), QStringLiteral(" State: Starting calibration..."));
    runTone(1, 0.05f, iLimit, {CALIBPOWER_MEASURING});
    ASSERT_EQ(psCalib->peCalibState[1], CALIBPOWER_MEASURING);
    page.updateChannelStates(QString());
    EXPECT_EQ(row->stateLabel()->text(), QStringLiteral(" State: Calibrating..."));
    runTone(1, 0.05f, iLimit, {CALIBPOWER_OFF_TARGET, CALIBPOWER_ON_TARGET});
    ASSERT_EQ(psCalib->peCalibState[1], CALIBPOWER_OFF_TARGET);
    EXPECT_EQ(psCalib->peCalibState[0], CALIBPOWER_WAITING);
    // The measured power is a smoothed mean over hundreds of 64-sample
    // frames of a steady tone at the filters' centre: within 1 %.
    const float fSuggested = psCalib->pfCorrectionGainSuggested[1];
    EXPECT_NEAR(fSuggested, 2.0f, 0.02f);
    page.updateChannelStates(QString());
    EXPECT_EQ(row->stateLabel()->text(),
              QStringLiteral(" State: Suggested gain: %1 dB.")
                  .arg(QString::number(20.0 * std::log10(static_cast<double>(fSuggested)), 'f', 2)));
    EXPECT_TRUE(row->applyButton()->isEnabled());
    EXPECT_FALSE(page.channel(0)->applyButton()->isEnabled());

    const double dBefore = row->gainSpinBox()->value();
    QTest::mouseClick(row->applyButton(), Qt::LeftButton);
    EXPECT_EQ(psCalib->pfCorrectionGain[1], fSuggested);
    EXPECT_EQ(psCalib->pfCorrectionGain[0], 1.0f);
    EXPECT_EQ(psCalib->peCalibState[1], CALIBPOWER_APPLIED);
    EXPECT_NEAR(row->gainSpinBox()->value() - dBefore, 20.0 * std::log10(static_cast<double>(fSuggested)), 0.005);
    EXPECT_FALSE(row->applyButton()->isEnabled());
    EXPECT_EQ(row->stateLabel()->text(), QStringLiteral(" Gain applied. Repeat calibration for verification."));
    EXPECT_EQ(row->stateLabel()->styleSheet(), QStringLiteral("background-color: #DDDDAA;"));
    uint32_t uGain;
    std::memcpy(&uGain, &fSuggested, 4);
    EXPECT_EQ(readFileBytes(folder + "/PACalibpower_calibration.cfg"),
              littleEndian32(0x3f800000u) + littleEndian32(uGain));

    const long n0 = sampleIndex;
    runTone(1, 0.05f, 1, {});
    for (int n = 0; n < kR; n++)
    {
        const float x = static_cast<float>(0.05f * std::sqrt(2.0) *
                                           std::sin(2.0 * kPi * 1000.0 * static_cast<double>(n0 + n) / kFs));
        ASSERT_EQ(psCalib->ppfInCalibrated[1][n], x * fSuggested) << n;
    }
}

// "Apply" with the gains file unwritable (its folder is gone): the gain is
// applied for this run and the failure is reported with the file name.
TEST_F(CalibpowerGui, ApplyReportsAGainsFileThatCannotBeWritten)
{
    make(1, true);
    TovixAlgstructCommonCalibpowerGui page(psCalib);
    page.show();
    psCalib->peCalibState[0] = CALIBPOWER_OFF_TARGET;
    psCalib->pfCorrectionGainSuggested[0] = 2.0f;
    page.updateChannelStates(QString());
    const std::string missing = folder + "/gone";
    ScopedConfigPath elsewhere(missing);
    MessageCapture capture;
    QTest::mouseClick(page.channel(0)->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(capture.contains(missing + "/PACalibpower_calibration.cfg", TOVIX_MESSAGE_ERROR)) << capture.dump();
    EXPECT_EQ(psCalib->pfCorrectionGain[0], 2.0f);
    EXPECT_EQ(page.channel(0)->stateLabel()->text(),
              QStringLiteral(" Gain applied. Repeat calibration for verification."));
    psCalib->bSaveGainsToFile = 0;  // nothing more to report at the end
}

// The page works on a module that the device thread runs: while a tone is
// measured there, the target level is lowered to -26 dB from the page and
// the rows are refreshed; the measurement ends with the new target, so the
// suggestion is 10^(-26/20) / 0.05 = 1.0024 and the channel is on target.
TEST_F(CalibpowerGui, TargetChangedFromThePageDuringAMeasurementIsUsedAtItsEnd)
{
    make(2);
    TovixAlgstructCommonCalibpowerGui page(psCalib);
    page.show();
    page.calibrationBox()->click();
    std::atomic<bool> bMeasuring{false};
    std::atomic<bool> bChanged{false};
    std::atomic<bool> bDone{false};
    std::thread device([&] {
        const int iLimit = static_cast<int>(20.0f * kFs / kR);
        runTone(1, 0.05f, iLimit, {CALIBPOWER_MEASURING});
        bMeasuring = true;
        // The measurement goes on only after the page's change.
        while (!bChanged)
            std::this_thread::yield();
        runTone(1, 0.05f, iLimit, {CALIBPOWER_OFF_TARGET, CALIBPOWER_ON_TARGET});
        bDone = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return bMeasuring.load(); }, 60000));
    widgetAt<TovixGuiSpinBox>(page.settingsGrid(), 4, 1)->setValue(-26.0);
    page.updateChannelStates(QString());
    bChanged = true;
    // Refreshed while the device thread writes the states.
    while (!bDone)
    {
        page.updateChannelStates(QString());
        QCoreApplication::processEvents();
    }
    device.join();
    ASSERT_EQ(psCalib->peCalibState[1], CALIBPOWER_ON_TARGET);
    EXPECT_NEAR(psCalib->pfCorrectionGainSuggested[1], std::pow(10.0, -26.0 / 20.0) / 0.05, 0.01);
    page.updateChannelStates(QString());
    EXPECT_TRUE(page.channel(1)->stateLabel()->text().startsWith(QStringLiteral(" State: Calibration successful! (")));
}

// With "Save gains to file at quit" off, "Apply" changes the gain for this
// run only and writes no file.
TEST_F(CalibpowerGui, ApplyWithSavingOffWritesNoFile)
{
    make(1, false);
    TovixAlgstructCommonCalibpowerGui page(psCalib);
    page.show();
    psCalib->peCalibState[0] = CALIBPOWER_OFF_TARGET;
    psCalib->pfCorrectionGainSuggested[0] = 0.5f;
    page.updateChannelStates(QString());
    QTest::mouseClick(page.channel(0)->applyButton(), Qt::LeftButton);
    EXPECT_EQ(psCalib->pfCorrectionGain[0], 0.5f);
    EXPECT_NEAR(page.channel(0)->gainSpinBox()->value(), -6.02, 0.005);
    EXPECT_EQ(readFileBytes(folder + "/PACalibpower_calibration.cfg"), "");
}

}  // namespace gui_common_calibpower_test
