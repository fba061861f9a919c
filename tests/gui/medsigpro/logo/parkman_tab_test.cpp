// The test manager's page offscreen on a real manager struct: the form
// starts with the patient fields, Ok (enabled by the start of processing)
// enters the typed data and makes the evaluation folder, then enables
// Start; Start and Stop post the manager's commands; an Ok while the core
// holds the lock word writes nothing until the lock is free; the end of
// processing aborts to idle at once; the page lays out at two widths.

#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "gui/medsigpro/logo/parkman_eval.h"
#include "gui/medsigpro/logo/parkman_exam.h"
#include "gui/medsigpro/logo/parkman_tab.h"
#include "layout_checks.h"
#include "scoped_globals.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace gui_medsigpro_logo_parkman_tab_test {

namespace
{

class ParkManTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        globals.reset(new ScopedGlobals(folder));
        std::snprintf(results, sizeof results, "%sresults/", folder.c_str());
        globals->g.pcParkSigProPath = results;
        writeFileBytes(folder + "patient_data.ini",
                       "PatientName = \"Ann\"\r\nPatientAge = \"60\"\r\nPatientGender = \"f\"\r\n"
                       "PatientStatus = \"mild\"\r\n");
        writeFileBytes(folder + "parksigpro_manager.ini",
                       "iNumGroups = 1\r\niNumTestsGroup0 = 2\r\nGroup0Name = \"Speech\"\r\n"
                       "Group0Type = \"Analysis\"\r\nGroup0Test0Type = \"Sustained Vowel\"\r\n"
                       "Group0Test0Name = \"Vowel\"\r\nGroup0Test1Type = \"Read Text\"\r\n"
                       "Group0Test1Name = \"Text\"\r\n"
                       "Group0Test1NoiseScenarioSilenceNoiseScenEnabled = 1\r\n");
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        man = TovixAlgCoreLogoParkManInit(root, profiler, 64, 44100.0f, 0, nullptr);
        ASSERT_NE(man, nullptr);
    }
    void TearDown() override
    {
        TovixAlgCoreLogoParkManFree(man);
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
        globals.reset();
    }

    QTemporaryDir dir;
    std::string folder;
    char results[256];
    std::unique_ptr<ScopedGlobals> globals;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    tTovixAlgCoreLogoParkMan* man = nullptr;
};

void retype(QLineEdit* p, const QString& text)
{
    p->selectAll();
    QTest::keyClicks(p, text);
}

TEST_F(ParkManTab, FormAndButtonsDriveTheManager)
{
    TabAlgoStructureTovixLogoParkMan tab(man, nullptr, nullptr);
    ControlManager* control = tab.controlManager();
    // The edits start with the stored patient.
    EXPECT_EQ(tab.nameEdit()->text().toStdString(), std::string(man->pcPatientName));
    EXPECT_EQ(tab.severityEdit()->text().toStdString(), std::string(man->pcPatientStatus));
    EXPECT_FALSE(tab.okButton()->isEnabled());
    EXPECT_FALSE(control->startButton()->isEnabled());
    EXPECT_FALSE(control->stopButton()->isEnabled());

    TovixAlgCoreLogoParkManReset(man);
    QObject window;  // the bound task window
    man->pExoWindow = &window;
    tab.onProcessingStarted();
    ASSERT_TRUE(tab.okButton()->isEnabled());
    ASSERT_NE(tab.exoSender(), nullptr);
    EXPECT_EQ(tab.exoSender()->exoWindow(), &window);
    EXPECT_EQ(man->bItemsEnabled, 0);  // the list is locked while processing runs
    const int checkedLeaves = tab.evalManager()->getMaxNumberofTests();
    ASSERT_EQ(checkedLeaves, 1);  // Text under silence; Vowel's silence is off

    // Ok while the core's frame holds the lock: nothing is taken yet.
    retype(tab.nameEdit(), QStringLiteral("Über Öl"));
    retype(tab.ageEdit(), QStringLiteral("71"));
    retype(tab.genderEdit(), QStringLiteral("m"));
    retype(tab.severityEdit(), QStringLiteral("Stage 2"));
    ASSERT_TRUE(TovixAlgCoreLogoParkManCoreTryLock(man));
    QTest::mouseClick(tab.okButton(), Qt::LeftButton);
    EXPECT_TRUE(tab.writer()->busy());
    EXPECT_EQ(man->bEvalDirCreated, 0);
    EXPECT_FALSE(control->startButton()->isEnabled());
    TovixAlgCoreLogoParkManCoreUnlock(man);
    tab.writer()->poll();
    EXPECT_FALSE(tab.writer()->busy());
    EXPECT_STREQ(man->pcPatientName, "Über Öl");
    EXPECT_STREQ(man->pcPatientAge, "71");
    EXPECT_STREQ(man->pcPatientGender, "m");
    EXPECT_STREQ(man->pcPatientStatus, "Stage 2");
    ASSERT_EQ(man->bEvalDirCreated, 1);
    const QString evalDir = QString::fromUtf8(man->pcEvalDir);
    EXPECT_TRUE(evalDir.startsWith(QString::fromUtf8(results) + QStringLiteral("park_speech_ana_ueber_oel_")))
        << evalDir.toStdString();
    EXPECT_TRUE(QDir(evalDir).exists(QStringLiteral("info.txt")));
    EXPECT_TRUE(control->startButton()->isEnabled());

    // Start: the first checked item is made current, advance; the progress
    // counts checked leaves; a refresh in state 2 shows the item "Ready".
    QTest::mouseClick(control->startButton(), Qt::LeftButton);
    EXPECT_EQ(man->iCommand, int(PARKMAN_EVENT_START));
    EXPECT_FALSE(control->startButton()->isEnabled());
    EXPECT_TRUE(control->stopButton()->isEnabled());
    EXPECT_EQ(control->progressBar()->maximum(), checkedLeaves);
    QTreeWidgetItem* current = tab.evalManager()->tree()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->childCount(), 0);
    EXPECT_EQ(current->parent()->text(0), QStringLiteral("Text"));
    // The announced measurement was written through the sender.
    EXPECT_STREQ(man->pcGroupName, "Speech");
    EXPECT_STREQ(man->pcTestName, "Text");
    EXPECT_EQ(man->iTaskCode, 2);
    EXPECT_EQ(man->iNoiseScenarioIndex, -1);
    man->iState = PARKMAN_STATE_READY;
    tab.handleUpdateRequest(QStringLiteral("Man"));
    EXPECT_EQ(current->text(2), QStringLiteral("Ready"));
    // Stop: abort, and the stop is remembered.
    QTest::mouseClick(control->stopButton(), Qt::LeftButton);
    EXPECT_EQ(man->iCommand, int(PARKMAN_EVENT_STOP));
    EXPECT_EQ(man->bStopRequested, 1);
    EXPECT_TRUE(control->startButton()->isEnabled());
    EXPECT_FALSE(control->stopButton()->isEnabled());

    tab.onProcessingStopped();
    man->pExoWindow = nullptr;
    EXPECT_EQ(man->bItemsEnabled, 1);
    EXPECT_EQ(current->text(2), QString());
    EXPECT_FALSE(tab.okButton()->isEnabled());
    EXPECT_FALSE(control->startButton()->isEnabled());
    EXPECT_FALSE(control->stopButton()->isEnabled());
}

TEST_F(ParkManTab, EndOfProcessingAbortsAtOnce)
{
    TabAlgoStructureTovixLogoParkMan tab(man, nullptr, nullptr);
    TovixAlgCoreLogoParkManReset(man);
    TovixAlgCoreLogoParkManProcess(man);  // first frame: armed
    ASSERT_EQ(man->iState, int(PARKMAN_STATE_WAIT_START));
    tab.onProcessingStarted();
    tab.onProcessingStopped();  // no frame follows
    EXPECT_EQ(man->iState, int(PARKMAN_STATE_IDLE));
    EXPECT_EQ(man->bStopRequested, 1);
}

TEST_F(ParkManTab, LaysOutWithoutFaults)
{
    TabAlgoStructureTovixLogoParkMan tab(man, nullptr, nullptr);
    for (int iWidth : {700, 1400})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = layoutFaultsAt(&tab, iWidth, 600);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("medsigpro_park_manager_%1.png").arg(iWidth));
        if (!file.isEmpty())
            tab.grab().save(file);
    }
}

}  // namespace

}  // namespace gui_medsigpro_logo_parkman_tab_test
