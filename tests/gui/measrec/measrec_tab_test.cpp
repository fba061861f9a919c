// Recording tab and family tab, offscreen: the buttons are clicked, the
// processing side is stepped by hand, and the buttons, pages and the
// module's fields are read back.

#include "measrec_fixture.h"

namespace gui_measrec_measrec_tab_test {

namespace
{
using namespace measrec_test;

struct ButtonState
{
    bool start, stop, single, repeat, internal, format;
};
ButtonState state(TabAlgoStructureTovixMeasrecRec* r)
{
    return {r->startButton()->isEnabled(), r->stopButton()->isEnabled(),     r->singleButton()->isEnabled(),
            r->repeatButton()->isEnabled(), r->internalPage()->isEnabled(), r->formatBox()->isEnabled()};
}
std::string text(const ButtonState& s)
{
    return std::string("start ") + (s.start ? "1" : "0") + " stop " + (s.stop ? "1" : "0") + " single " +
           (s.single ? "1" : "0") + " repeat " + (s.repeat ? "1" : "0") + " internal " + (s.internal ? "1" : "0") +
           " format " + (s.format ? "1" : "0");
}

// Start and Stop clicked: the buttons follow the recording state on each
// refresh the module asks for; the page and the format follow too.
TEST_F(MeasrecTabs, ButtonsFollowTheRecordingStateThroughStartAndStop)
{
    makeTop();
    tabs.reset(new TabAlgoStructureTovixMeasrec(core.get(), nullptr));
    TabAlgoStructureTovixMeasrecRec* r = tabs->recordingPage();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(tabs->tabWidget()->tabText(0), "Recording");
    EXPECT_EQ(text(state(r)), "start 0 stop 0 single 0 repeat 0 internal 1 format 1");
    tabs->startProcessing();
    EXPECT_EQ(text(state(r)), "start 1 stop 0 single 1 repeat 1 internal 1 format 1");
    QTest::mouseClick(r->startButton(), Qt::LeftButton);
    EXPECT_EQ(text(state(r)), "start 0 stop 0 single 1 repeat 1 internal 0 format 0");
    EXPECT_TRUE(TovixAlgCoreMeasrecRecBusy(rec()));
    frameAndRefresh(tabs.get());  // the start job runs and asks for the refresh
    ASSERT_TRUE(TovixAlgCoreFlagLoad(&rec()->bRecording));
    EXPECT_EQ(text(state(r)), "start 0 stop 1 single 0 repeat 0 internal 0 format 0");
    const QString qFile = reviewPicture("measrec_recording_tab.png");
    if (!qFile.isEmpty())
    {
        tabs->resize(1300, 500);
        EXPECT_TRUE(tabs->grab().save(qFile)) << qFile.toStdString();
    }
    QTest::mouseClick(r->stopButton(), Qt::LeftButton);
    EXPECT_EQ(text(state(r)).substr(0, 14), "start 0 stop 0");
    frameAndRefresh(tabs.get());  // the finishing job
    EXPECT_FALSE(TovixAlgCoreFlagLoad(&rec()->bRecording));
    EXPECT_EQ(text(state(r)), "start 1 stop 0 single 1 repeat 1 internal 1 format 1");
    tabs->stopProcessing();
    EXPECT_EQ(text(state(r)), "start 0 stop 0 single 0 repeat 0 internal 1 format 1");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

// The automatic start asks for a recording when processing starts; the
// format choice is what the next recording writes.
TEST_F(MeasrecTabs, AutomaticStartAndWavFormat)
{
    makeTop();
    tabs.reset(new TabAlgoStructureTovixMeasrec(core.get(), nullptr));
    TabAlgoStructureTovixMeasrecRec* r = tabs->recordingPage();
    EXPECT_EQ(r->formatBox()->count(), 2);
    EXPECT_EQ(r->formatBox()->itemText(1), "IEEE 32-bit WAV-format");
    r->formatBox()->setCurrentIndex(1);
    emit r->formatBox()->activated(1);
    EXPECT_EQ(rec()->iWavFormat, 1);
    r->automaticBox()->click();
    EXPECT_EQ(rec()->bStartAutomatically, 1);
    tabs->startProcessing();
    EXPECT_TRUE(TovixAlgCoreMeasrecRecBusy(rec()));
    frameAndRefresh(tabs.get());
    EXPECT_TRUE(TovixAlgCoreFlagLoad(&rec()->bRecording));
    EXPECT_TRUE(r->stopButton()->isEnabled());
    tabs->stopProcessing();
    frameAndRefresh(tabs.get());
    EXPECT_FALSE(TovixAlgCoreFlagLoad(&rec()->bRecording));
}

// Repeat single frame: only Stop is usable while it repeats; every period
// records one frame in a folder of its own; Stop ends the repetition.
TEST_F(MeasrecTabs, RepeatedSingleFramesUntilStop)
{
    makeTop();
    ASSERT_EQ(TovixAlgCoreSalSelectForRecording(entry("ppfTime"), 1), 0);
    tabs.reset(new TabAlgoStructureTovixMeasrec(core.get(), nullptr));
    TabAlgoStructureTovixMeasrecRec* r = tabs->recordingPage();
    tabs->startProcessing();
    EXPECT_EQ(r->intervalBox()->value(), 1);
    r->intervalBox()->setValue(2);
    QTest::mouseClick(r->repeatButton(), Qt::LeftButton);
    ASSERT_NE(r->repeatTimer(), nullptr);
    EXPECT_EQ(r->repeatTimer()->interval(), 2000);
    EXPECT_TRUE(r->repeatTimer()->isActive());
    EXPECT_EQ(text(state(r)).substr(0, 41), "start 0 stop 1 single 0 repeat 0 internal");
    for (int period = 0; period < 3; period++)
    {
        QMetaObject::invokeMethod(r->repeatTimer(), "timeout", Qt::DirectConnection);
        frameAndRefresh(tabs.get());  // start job
        frameAndRefresh(tabs.get());  // the one frame
        frameAndRefresh(tabs.get());  // finishing job
        EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(rec()));
        EXPECT_EQ(text(state(r)).substr(0, 41), "start 0 stop 1 single 0 repeat 0 internal");
    }
    QTest::mouseClick(r->stopButton(), Qt::LeftButton);
    EXPECT_EQ(r->repeatTimer(), nullptr);
    EXPECT_EQ(text(state(r)), "start 1 stop 0 single 1 repeat 1 internal 1 format 1");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

// Without recordings the family tab has no "Recording" page and ignores
// the recordings' update path; without measurements no "Measurements" page.
TEST_F(MeasrecTabs, FamilyWithoutRecordingsHasNoRecordingPage)
{
    makeTop("RecordingEnabled = false\r\nMeasurementEnabled = false\r\n");
    tabs.reset(new TabAlgoStructureTovixMeasrec(core.get(), nullptr));
    EXPECT_EQ(tabs->recordingPage(), nullptr);
    EXPECT_EQ(tabs->measurementsPage(), nullptr);
    EXPECT_EQ(tabs->tabWidget()->count(), 0);
    tabs->handleUpdateRequest("Rec");
    tabs->startProcessing();
    tabs->switchToRecordingsTab();
}

}  // namespace

}  // namespace gui_measrec_measrec_tab_test
