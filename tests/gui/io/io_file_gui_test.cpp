// The file device page: pacing controls bound to the device's fields with
// their enable rules, rows that load a file only when a path naming a
// regular file is committed (Enter, a list choice, "Browse"), the waveform
// overview, the measured-factor text and the slave's reduced page.

#include "gui/io/io_file_gui.h"

#include "app/widgets/file_chooser.h"
#include "io/io_file.h"
#include "io_gui_fixture.h"
#include "plotter/static_plot_vector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <qwt_analog_clock.h>
#include <qwt_plot.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace gui_io_io_file_gui_test {

namespace
{

class FilePage : public ::testing::Test
{
protected:
    void start(const std::string& extra = "")
    {
        ASSERT_TRUE(f.start(extra));
        dev = static_cast<IOFile*>(f.io->master());
        page.reset(new IOFileGui(dev, &root, nullptr));
    }
    void TearDown() override { setTovixChooser(TovixChooser()); }

    IoGuiFileMaster f;
    TovixWidget root{nullptr, nullptr, QString()};
    IOFile* dev = nullptr;
    std::unique_ptr<IOFileGui> page;
};

} // namespace

// Building the page writes no pacing field; each box writes its field and
// the enable rules act one after the other on the state they find.
TEST_F(FilePage, PacingControlsAndTheirEnableRules)
{
    start("FILE bSingleIteration = true\n");
    EXPECT_TRUE(page->singleIterationBox()->isChecked());
    EXPECT_TRUE(page->automaticShutdownBox()->isEnabled());
    EXPECT_FALSE(page->stepButton()->isEnabled());
    EXPECT_NE(page->clock(), nullptr);
    EXPECT_EQ(page->fileRows().size(), 2);

    QSignalSpy stepSpy(page.get(), &IOFileGui::stepControlEnabled);
    QSignalSpy timeSpy(page.get(), &IOFileGui::stepTimeSimEnabled);
    page->singleIterationBox()->click();  // off: "Stepwise" enabled, shutdown disabled
    EXPECT_EQ(dev->bSingleIteration, 0);
    EXPECT_FALSE(page->automaticShutdownBox()->isEnabled());
    EXPECT_TRUE(page->stepwiseBox()->isEnabled());

    page->stepwiseBox()->click();
    EXPECT_EQ(dev->bStepwise, 1);
    EXPECT_TRUE(page->stepButton()->isEnabled());
    EXPECT_FALSE(page->timeSimulationBox()->isEnabled());
    EXPECT_FALSE(page->speedBox()->isEnabled());
    EXPECT_FALSE(page->singleIterationBox()->isEnabled());
    page->stepButton()->click();
    EXPECT_EQ(dev->bStepRequested, 1);
    page->setStepControl(false);
    EXPECT_EQ(dev->bStepwise, 0);
    ASSERT_EQ(stepSpy.count(), 2);
    EXPECT_TRUE(stepSpy[0][0].toBool());
    EXPECT_FALSE(stepSpy[1][0].toBool());
    EXPECT_TRUE(page->timeSimulationBox()->isEnabled());

    // With time simulation on, "Stepwise" is disabled and a request to
    // switch it on does nothing.
    page->setTimeSimulation(true);
    EXPECT_EQ(dev->bTimeSimulation, 1);
    ASSERT_EQ(timeSpy.count(), 1);
    page->setStepControl(true);
    EXPECT_EQ(dev->bStepwise, 0);
    EXPECT_EQ(stepSpy.count(), 2);

    page->speedBox()->setValue(3.5);
    EXPECT_FLOAT_EQ(dev->fFactorFasterThanRealtime, 3.5f);
    page->automaticShutdownBox()->setEnabled(true);
    page->automaticShutdownBox()->click();
    EXPECT_EQ(dev->bAutomaticShutdown, 1);
}

TEST(IOFileGuiText, MeasuredFactor)
{
    struct Case
    {
        float f;
        const char* text;
    };
    const Case cases[] = {{0.5f, "/ 0.5 x faster than real-time)"},
                          {12.7f, "/ 1e+01 x faster than real-time)"},
                          {3.0f, "/ 3 x faster than real-time)"},
                          {0.0f, ""},
                          {-2.0f, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(IOFileGui::factorText(c.f), QString(c.text)) << c.f;
}

// Typing colours the box but loads nothing; Enter loads a regular file; a
// FIFO or a folder is never opened (it would block or fail) and the device
// keeps its previous file.
TEST_F(FilePage, PathsLoadWhenCommittedAndOnlyRegularFiles)
{
    start();
    SingleFileLoadWidget* row = page->fileRows()[0];
    const std::string other = f.folder + "other.wav";
    std::vector<int16_t> mono(1000, 1000);
    writeFileBytes(other, ioTestWav(1, mono));
    const int before = dev->channelSampleCount(0);
    ASSERT_GT(before, 0);
    ASSERT_NE(before, 1000);

    QLineEdit* edit = row->pathBox()->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(other));
    EXPECT_TRUE(row->pathBox()->styleSheet().contains("#AADDAA"));
    EXPECT_EQ(dev->channelSampleCount(0), before);  // typed, not committed
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dev->channelSampleCount(0), 1000);
    EXPECT_EQ(dev->filePath(0), QString::fromStdString(other));
    ASSERT_NE(row->waveformPlot(), nullptr);
    EXPECT_TRUE(row->waveformPlot()->isHidden());

    // A path the list holds, committed with Enter, loads once although the
    // box activates its entry as well.
    row->pathBox()->addItem(QString::fromStdString(other));
    QSignalSpy loads(row, &SingleFileLoadWidget::fileLoadSuccess);
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(other));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(loads.count(), 1);

    const std::string fifo = f.folder + "pipe.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& bad : {fifo, f.folder, f.folder + "missing.wav"})
    {
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(bad));
        EXPECT_TRUE(row->pathBox()->styleSheet().contains("#DDAAAA")) << bad;
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dev->channelSampleCount(0), 1000) << bad;
        EXPECT_EQ(dev->filePath(0), QString::fromStdString(other)) << bad;
    }
}

// "Browse" asks through the file chooser: the same file twice gives one list
// entry, and the chosen file is loaded.  "Show waveform" shows the plot,
// whose amplitude range is the overview's peak rounded to two decimals.
TEST_F(FilePage, BrowseAndWaveform)
{
    start();
    SingleFileLoadWidget* row = page->fileRows()[1];
    const std::string loud = f.folder + "loud.wav";
    std::vector<int16_t> samples(3000);
    for (size_t n = 0; n < samples.size(); n++)
        samples[n] = static_cast<int16_t>(n == 1500 ? 32637 : 100);  // 32637 / 32768 = 0.996
    writeFileBytes(loud, ioTestWav(1, samples));
    int asked = 0;
    setTovixChooser([&](const TovixChoiceRequest& r) {
        ++asked;
        EXPECT_EQ(r.title, QString("Open audio input file"));
        EXPECT_EQ(r.filter, QString("Audio files (*.wav *.pcm)"));
        return QString::fromStdString(loud);
    });
    const int entries = row->pathBox()->count();
    row->browseButton()->click();
    row->browseButton()->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(row->pathBox()->count(), entries + 1);
    EXPECT_EQ(dev->channelSampleCount(1), 3000);

    page->showWaveformBox()->click();
    ASSERT_NE(row->waveformPlot(), nullptr);
    EXPECT_FALSE(row->waveformPlot()->isHidden());
    const QwtInterval y = row->waveformPlot()->axisInterval(QwtPlot::yLeft);
    EXPECT_NEAR(y.maxValue(), 1.0, 1e-6);
    EXPECT_NEAR(y.minValue(), -1.0, 1e-6);
    page->showWaveformBox()->click();
    EXPECT_TRUE(row->waveformPlot()->isHidden());
}

// A slave's page has only "Show waveform" and the rows: no pacing controls
// and no clock.
TEST(IOFileGuiSlave, HasNoPacingControls)
{
    IoGuiFileMaster f;
    ASSERT_TRUE(f.test.start({{"parameters.ini", "fSampleRate = 44100\niFrameshift = 64\n"},
                              {"io.ini", "FILE iNumChannelsIn = 1\n"}}));
    IOFile slave(f.test.psRoot, f.test.psRootProfiler, 44100.0f, 64.0f);
    ASSERT_EQ(slave.init(), 0);
    TovixWidget root(nullptr, nullptr, QString());
    IOFileGui page(&slave, &root, nullptr);
    EXPECT_NE(page.showWaveformBox(), nullptr);
    EXPECT_EQ(page.stepwiseBox(), nullptr);
    EXPECT_EQ(page.timeSimulationBox(), nullptr);
    EXPECT_EQ(page.clock(), nullptr);
    EXPECT_EQ(page.fileRows().size(), 1);
}

// The device's newFactor() arrives queued: the label shows the measured
// factor with one significant digit (a factor of 0 or less leaves it), the
// clock the play position in whole seconds.
TEST_F(FilePage, MeasuredFactorAndClockFollowTheDevice)
{
    start();
    dev->fFactorMeasured = 0.5f;
    dev->iMeasurePosition.store(44100 * 3725 + 100);  // 1 h 2 min 5 s
    ASSERT_TRUE(QMetaObject::invokeMethod(dev, "newFactor", Qt::DirectConnection));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->clock()->value() != 0.0; }, 60000));
    EXPECT_EQ(page->measuredFactorLabel()->text(), QString("/ 0.5 x faster than real-time)"));
    EXPECT_DOUBLE_EQ(page->clock()->value(), 3725.0);

    dev->fFactorMeasured = -1.0f;
    dev->iMeasurePosition.store(0);
    page->onNewFactor();
    EXPECT_EQ(page->measuredFactorLabel()->text(), QString("/ 0.5 x faster than real-time)"));
    EXPECT_DOUBLE_EQ(page->clock()->value(), 0.0);
}

// While the file plays, the device measures its pace on its own thread once
// per second of signal and posts each measurement: the page shows the factor
// it measured (the label is cleared first, so only a posted measurement
// fills it again).  The file holds two seconds.
TEST_F(FilePage, PlayingDevicePostsItsMeasuredFactorToThePage)
{
    ASSERT_TRUE(f.start("", 2 * 44100));
    dev = static_cast<IOFile*>(f.io->master());
    page.reset(new IOFileGui(dev, &root, nullptr));
    page->measuredFactorLabel()->setText(QString());
    setRealtimeProcessing(f.io.get(), true);
    f.io->startIOs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->measuredFactorLabel()->text().isEmpty(); }, 60000));
    const QRegularExpression shown(QStringLiteral("^/ (\\S+) x faster than real-time\\)$"));
    const QRegularExpressionMatch m = shown.match(page->measuredFactorLabel()->text());
    ASSERT_TRUE(m.hasMatch()) << page->measuredFactorLabel()->text().toStdString();
    bool bNumber = false;
    EXPECT_GT(m.captured(1).toDouble(&bNumber), 0.0);
    EXPECT_TRUE(bNumber);
    setRealtimeProcessing(f.io.get(), false);
}

}  // namespace gui_io_io_file_gui_test
