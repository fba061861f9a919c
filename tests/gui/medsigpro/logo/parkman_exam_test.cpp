// The test manager's writes into the manager core struct: the task codes of
// every group and test type, the next measurement chosen by names (first
// match, names cut to 255 bytes, nothing written when nothing matches), the
// task pages kept below the configuration folder, and the writer that waits
// for the lock word on its timer and gives up after 1000 tries.

#include "core/medsigpro/logo/parkman.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "gui/medsigpro/logo/parkman_eval.h"
#include "gui/medsigpro/logo/parkman_exam.h"
#include "scoped_globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTreeWidget>
#include <QWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gui_medsigpro_logo_parkman_exam_test {

namespace
{

// Checks how the GUI side hands work to the manager core through the fields of one shared struct.
// ParkManWriter runs queued writes while it holds the lock word, ExoSender collects announced
// names and passes them through such a write to parkWriteNextMeas, and EvalManager keeps the
// checked tests, announces them one by one and follows iState. The tests play the core themselves:
// they take the lock, set iState, clear iCommand and call the poll functions directly. The fixture
// loads a plan of two groups with two tests each, in which both groups own a test named "Vowel".
class ParkManExam : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        globals.reset(new ScopedGlobals(folder));
        // Written after the globals point to the folder and before the manager's init, which
        // builds its groups from this file.
        writeFileBytes(folder + "parksigpro_manager.ini",
                       "iNumGroups = 2\r\niNumTestsGroup0 = 2\r\niNumTestsGroup1 = 2\r\n"
                       "Group0Name = \"Speech\"\r\nGroup0Type = \"Analysis\"\r\n"
                       "Group0Test0Type = \"Sustained Vowel\"\r\nGroup0Test0Name = \"Vowel\"\r\n"
                       "Group0Test0HTMLStart = \"pages\\a_start.html\"\r\nGroup0Test0HTMLRun = \"pages\\a_run.html\"\r\n"
                       "Group0Test1Type = \"Repeated Syllables\"\r\nGroup0Test1Name = \"Pataka\"\r\n"
                       "Group1Name = \"Practice\"\r\nGroup1Type = \"Training\"\r\n"
                       "Group1Test0Type = \"Read Text\"\r\nGroup1Test0Name = \"Vowel\"\r\n"
                       "Group1Test1Type = \"Free Speech\"\r\nGroup1Test1Name = \"Talk\"\r\n");
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        man = TovixAlgCoreLogoParkManInit(root, profiler, 64, 44100.0f, 0, nullptr);
        ASSERT_NE(man, nullptr);
        ASSERT_EQ(man->iNumGroups, 2);
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: the manager was built from root and profiler,
        // the profiler from root. The globals go last.
        TovixAlgCoreLogoParkManFree(man);
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
        globals.reset();
    }

    QTemporaryDir dir;
    std::string folder;
    std::unique_ptr<ScopedGlobals> globals;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    tTovixAlgCoreLogoParkMan* man = nullptr;
};

TEST(ParkManExamCodes, EveryGroupAndTestType)
{
    struct Case
    {
        const char* group;
        const char* test;
        bool known;
        int kind, code;  // expected; code 99 = left unchanged
    };
    // Matching is case-sensitive, and the return value reports the group alone. "Analysis" with
    // "read text" is therefore known and gives kind 1, but leaves the code at 99, while "analysis"
    // leaves both outputs alone. The same test type has a different code in each group: "Read
    // Text" is 2 for Analysis and 8 for Training.
    const Case cases[] = {
        {"Analysis", "Sustained Vowel", true, 1, 1},    {"Analysis", "Read Text", true, 1, 2},
        {"Analysis", "Short Sentences", true, 1, 3},    {"Analysis", "Free Speech", true, 1, 4},
        {"Analysis", "Repeated Syllables", true, 1, 5}, {"Training", "Sustained Vowel", true, 2, 6},
        {"Training", "Free Speech", true, 2, 7},        {"Training", "Read Text", true, 2, 8},
        {"Training", "Short Sentences", true, 2, 99},   {"Analysis", "read text", true, 1, 99},
        {"analysis", "Read Text", false, 77, 99},       {"", "Read Text", false, 77, 99},
    };
    for (const Case& c : cases)
    {
        // Start values that no expected result uses for a real code, so an output that was not
        // written can be told from one that was.
        int kind = 77, code = 99;
        EXPECT_EQ(parkTaskCodes(c.group, c.test, &kind, &code), c.known) << c.group << " / " << c.test;
        EXPECT_EQ(kind, c.kind) << c.group << " / " << c.test;
        EXPECT_EQ(code, c.code) << c.group << " / " << c.test;
    }
}

TEST_F(ParkManExam, NextMeasurementByNames)
{
    // The steps below rely on slot 0 being silence, since they look it up by name and later change
    // its index.
    ASSERT_GE(man->iNumNoiseScenarios, 1);
    ASSERT_STREQ(man->psNoiseScenarioInfo[0].pcName, "Silence");

    // The test "Vowel" exists in both groups: the group name decides.
    ASSERT_TRUE(parkWriteNextMeas(man, QStringLiteral("Practice"), QStringLiteral("Vowel"), QStringLiteral("Silence")));
    EXPECT_STREQ(man->pcGroupName, "Practice");
    EXPECT_STREQ(man->pcTestName, "Vowel");
    // Kind and code come from the types, not the names: Practice is of type Training, and its
    // "Vowel" is of type "Read Text", hence 2 and 8.
    EXPECT_EQ(man->iGroupKind, 2);
    EXPECT_EQ(man->iTaskCode, 8);
    EXPECT_STREQ(man->pcNoiseScenarioName, "Silence");
    // Silence carries the index -1 and needs no loading, so the scenario counts as ready at once
    // and no load is requested.
    EXPECT_EQ(man->iNoiseScenarioIndex, -1);
    EXPECT_EQ(man->bScenarioReady, 1);
    EXPECT_EQ(man->bLoadScenario, 0);

    ASSERT_TRUE(parkWriteNextMeas(man, QStringLiteral("Speech"), QStringLiteral("Vowel"), QStringLiteral("Silence")));
    EXPECT_STREQ(man->pcGroupName, "Speech");
    EXPECT_EQ(man->iGroupKind, 1);
    EXPECT_EQ(man->iTaskCode, 1);
    // The paths are copied as the INI has them, backslashes included; parkTaskPageUrl turns them
    // into slashes.
    EXPECT_STREQ(man->pcHtmlStart, "pages\\a_start.html");
    EXPECT_STREQ(man->pcHtmlRun, "pages\\a_run.html");

    // A scenario other than silence must be loaded.
    man->psNoiseScenarioInfo[0].iIndex = 3;
    // The calls before left this at 1. Cleared here, it shows that a scenario which still has to
    // be loaded is not reported as ready.
    man->bScenarioReady = 0;
    ASSERT_TRUE(parkWriteNextMeas(man, QStringLiteral("Speech"), QStringLiteral("Pataka"), QStringLiteral("Silence")));
    EXPECT_EQ(man->iTaskCode, 5);
    EXPECT_EQ(man->iNoiseScenarioIndex, 3);
    EXPECT_EQ(man->bLoadScenario, 1);
    EXPECT_EQ(man->bScenarioReady, 0);
    // Back to silence, so that the remaining steps do not depend on the changed index.
    man->psNoiseScenarioInfo[0].iIndex = -1;

    // Nothing matches: nothing is written.
    const struct
    {
        const char *group, *test, *scenario;
    } misses[] = {{"Speech", "Talk", "Silence"}, {"speech", "Vowel", "Silence"}, {"Speech", "Vowel", "Rain"},
                  {"Nobody", "Vowel", "Silence"}};
    // Each row misses for its own reason: "Talk" exists only in Practice, "speech" differs in
    // case, "Rain" is no scenario and "Nobody" is no group.
    for (const auto& m : misses)
    {
        // Markers for the struct's old contents. In the "Rain" row group and test do match, so all
        // three names must be found before the first field is written.
        std::strcpy(man->pcTestName, "kept");
        man->iTaskCode = 42;
        EXPECT_FALSE(parkWriteNextMeas(man, QString::fromUtf8(m.group), QString::fromUtf8(m.test),
                                       QString::fromUtf8(m.scenario)))
            << m.group << " / " << m.test << " / " << m.scenario;
        EXPECT_STREQ(man->pcTestName, "kept");
        EXPECT_EQ(man->iTaskCode, 42);
    }

    // Names filling the field are cut to 255 bytes and terminated.
    std::memset(man->psGroupInfo[1].psTestInfo[1].pcHtmlRun, 'r', TOVIX_TEXT_SIZE);
    // The source field is now full of 'r' without a terminator, and the target is full of 'x'. A
    // length of TOVIX_TEXT_SIZE - 1 therefore proves both that the text was copied and that the
    // last byte was set to zero.
    std::memset(man->pcHtmlRun, 'x', TOVIX_TEXT_SIZE);
    ASSERT_TRUE(parkWriteNextMeas(man, QStringLiteral("Practice"), QStringLiteral("Talk"), QStringLiteral("Silence")));
    EXPECT_EQ(std::strlen(man->pcHtmlRun), size_t(TOVIX_TEXT_SIZE - 1));
    EXPECT_EQ(man->iTaskCode, 7);
}

TEST(ParkManExamPages, KeptBelowTheConfigurationFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither this folder nor the pages are created by the test, so an accepted page shows that
    // the decision is made on the path and not on the file's existence.
    const QString config = dir.path() + QStringLiteral("/config/");
    // Cleaned and without a trailing slash, because the expected paths below start with one.
    const QString rootPath = QDir::cleanPath(dir.path() + QStringLiteral("/config"));
    struct Case
    {
        const char* page;
        const char* expected;  // path below the folder, nullptr: refused
    };
    // Paths are judged after cleaning: "pages/../b.html" ends inside the folder and is accepted,
    // "pages/../../x.html" ends one level above and is refused. Absolute paths, drive letters and
    // web addresses are refused too, as are an empty name and a suffix other than .html or .htm.
    const Case cases[] = {
        {"pages\\a_start.html", "/pages/a_start.html"},
        {"task.htm", "/task.htm"},
        {"pages/../b.html", "/b.html"},
        {"Über Öl #1.html", "/Über Öl #1.html"},
        {"../../x.html", nullptr},
        {"pages/../../x.html", nullptr},
        {"..\\x.html", nullptr},
        {"/etc/x.html", nullptr},
        {"C:\\pages\\x.html", nullptr},
        {"http://example.invalid/x.html", nullptr},
        {"pages/run.sh", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        MessageCapture capture;
        const QUrl url = parkTaskPageUrl(config, c.page);
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(url.isEmpty()) << c.page << " -> " << url.toString().toStdString();
            // A refusal returns an empty URL and gives exactly one warning, so the caller need not
            // report it again.
            EXPECT_EQ(capture.count("task page", TOVIX_MESSAGE_WARNING), 1) << c.page << capture.dump();
            continue;
        }
        EXPECT_TRUE(url.isLocalFile()) << c.page;
        // The '#' has to be part of the file name. Taken as the start of a URL fragment, "/Über Öl
        // #1.html" would come back cut off before it.
        EXPECT_EQ(url.toLocalFile(), rootPath + QString::fromUtf8(c.expected)) << c.page;
        EXPECT_EQ(url.scheme(), QStringLiteral("file"));
        EXPECT_EQ(capture.count("", -1), 0) << c.page << capture.dump();
    }
}

TEST_F(ParkManExam, WriterWaitsForTheLockAndGivesUp)
{
    ParkManWriter writer(man);
    int written = 0, timedOut = 0;
    QObject::connect(&writer, &ParkManWriter::written, [&] { written++; });
    QObject::connect(&writer, &ParkManWriter::timedOut, [&] { timedOut++; });

    // Free lock: the write runs at once, under the lock, and releases it.
    int ran = 0;
    writer.write([&](tTovixAlgCoreLogoParkMan* ps) {
        ran++;
        // The lock word reads 0 when free, 1 while the GUI writes and 2 while the core holds it.
        EXPECT_EQ(ps->bGuiWriting, 1);
        ps->iTaskCode = 3;
    });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(written, 1);
    EXPECT_FALSE(writer.busy());
    EXPECT_EQ(man->bGuiWriting, 0);

    // The core holds the lock: the writes wait, in order, and run once it is free.
    ASSERT_TRUE(TovixAlgCoreLogoParkManCoreTryLock(man));
    std::string order;
    writer.write([&](tTovixAlgCoreLogoParkMan*) { order += "a"; });
    writer.write([&](tTovixAlgCoreLogoParkMan*) { order += "b"; });
    // The call of write() above was the first try, so these kMaxPolls - 2 polls bring the count to
    // 999 of 1000. The poll after the unlock is the last one allowed, and it still succeeds;
    // queuing the second write did not use up a try.
    for (int i = 0; i < ParkManWriter::kMaxPolls - 2; i++)
        writer.poll();
    EXPECT_EQ(order, "");
    EXPECT_TRUE(writer.busy());
    TovixAlgCoreLogoParkManCoreUnlock(man);
    writer.poll();
    EXPECT_EQ(order, "ab");
    // One signal stands for the whole queue: two writes ran, but the count only went from 1 to 2.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(timedOut, 0);

    // A core stuck with the lock: after 1000 tries the writes are dropped
    // with a warning, the lock is left to the core.
    ASSERT_TRUE(TovixAlgCoreLogoParkManCoreTryLock(man));
    MessageCapture capture;
    writer.write([&](tTovixAlgCoreLogoParkMan*) { order += "c"; });
    // write() counts as the first try and the loop adds 999 polls. The assertion before each poll
    // makes sure that the timeout comes with the last one and not earlier.
    for (int i = 1; i < ParkManWriter::kMaxPolls; i++)
    {
        ASSERT_EQ(timedOut, 0) << i;
        writer.poll();
    }
    EXPECT_EQ(timedOut, 1);
    EXPECT_FALSE(writer.busy());
    EXPECT_EQ(capture.count("5 s", TOVIX_MESSAGE_WARNING), 1) << capture.dump();
    EXPECT_EQ(man->bGuiWriting, 2);
    TovixAlgCoreLogoParkManCoreUnlock(man);
    // The lock is free again, but the dropped write must not run late: "c" never appears and no
    // further signal comes.
    writer.poll();
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(written, 2);
}

TEST_F(ParkManExam, SenderWritesTheAnnouncedMeasurement)
{
    ParkManWriter writer(man);
    QObject window;
    ExoSender sender(man, &writer, &window);
    EXPECT_EQ(sender.exoWindow(), &window);
    int prepared = 0;
    QObject::connect(&sender, &ExoSender::onNextMeas, [&] {
        prepared++;
        EXPECT_EQ(man->bGuiWriting, 1);  // still under the lock
    });

    // Announced as the list walks: group, test, then the scenario writes.
    man->pcTestName[0] = '\0';
    sender.setNextGroup(QStringLiteral("Practice"));
    sender.setNextMeas(QStringLiteral("Vowel"));
    EXPECT_EQ(prepared, 0);
    EXPECT_STREQ(man->pcTestName, "");
    sender.setNextScenario(QStringLiteral("Silence"));
    EXPECT_EQ(prepared, 1);
    EXPECT_STREQ(man->pcGroupName, "Practice");
    EXPECT_STREQ(man->pcTestName, "Vowel");
    // Practice's "Vowel" is a Training test of type "Read Text", hence 8; Speech's test of the
    // same name would give 1.
    EXPECT_EQ(man->iTaskCode, 8);
    EXPECT_EQ(man->iNoiseScenarioIndex, -1);
    EXPECT_EQ(man->bScenarioReady, 1);
    EXPECT_EQ(man->bGuiWriting, 0);

    // A scenario the test does not know: nothing written, no signal.
    sender.setNextScenario(QStringLiteral("Rain"));
    EXPECT_EQ(prepared, 1);
    EXPECT_STREQ(man->pcNoiseScenarioName, "Silence");

    // The core holds the lock: the write waits with the names announced at
    // the time; a later announcement does not change it.
    ASSERT_TRUE(TovixAlgCoreLogoParkManCoreTryLock(man));
    sender.setNextGroup(QStringLiteral("Speech"));
    sender.setNextMeas(QStringLiteral("Pataka"));
    sender.setNextScenario(QStringLiteral("Silence"));
    // No scenario follows these two names, so they queue no write of their own. They only replace
    // the sender's names while the write for Speech and Pataka is still waiting.
    sender.setNextGroup(QStringLiteral("Practice"));
    sender.setNextMeas(QStringLiteral("Talk"));
    writer.poll();
    EXPECT_EQ(prepared, 1);
    EXPECT_STREQ(man->pcTestName, "Vowel");
    TovixAlgCoreLogoParkManCoreUnlock(man);
    writer.poll();
    EXPECT_EQ(prepared, 2);
    EXPECT_STREQ(man->pcGroupName, "Speech");
    EXPECT_STREQ(man->pcTestName, "Pataka");
    EXPECT_EQ(man->iTaskCode, 5);
    EXPECT_EQ(man->bGuiWriting, 0);
}

TEST_F(ParkManExam, EvaluationListWritesBackAndWalks)
{
    // With silence as the only scenario each test has one leaf, and its flag is slot 0 of
    // pbScenarioInfo.
    ASSERT_EQ(man->iNumNoiseScenarios, 1);
    // Set before the EvalManager is built, because the tree takes its check marks from these flags
    // at construction.
    for (int g = 0; g < 2; g++)
        for (int t = 0; t < 2; t++)
            man->psGroupInfo[g].psTestInfo[t].pbScenarioInfo[0] = 1;
    man->psGroupInfo[1].psTestInfo[1].pbScenarioInfo[0] = 0;  // Practice / Talk off
    QWidget parent;
    EvalManager eval(man, &parent);
    QTreeWidget* tree = eval.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* speech = tree->topLevelItem(0);
    QTreeWidgetItem* practice = tree->topLevelItem(1);
    EXPECT_EQ(speech->text(0), QStringLiteral("Speech"));
    EXPECT_EQ(practice->child(1)->text(0), QStringLiteral("Talk"));
    EXPECT_EQ(practice->child(1)->child(0)->text(0), QStringLiteral("Silence"));
    // A test's own box starts checked even though its only leaf is off. The count below goes by
    // the leaves: three of four are on.
    EXPECT_EQ(practice->child(1)->checkState(1), Qt::Checked);
    EXPECT_EQ(practice->child(1)->child(0)->checkState(1), Qt::Unchecked);
    EXPECT_EQ(eval.getMaxNumberofTests(), 3);

    // Column 0 of a group switches to its tab; column 1 copies the check down
    // and writes every leaf back into the plan.
    std::string log;
    QObject::connect(&eval, &EvalManager::switchToTabSpeechAnalysisIntern, [&] { log += "A"; });
    QObject::connect(&eval, &EvalManager::switchToTabTrainingIntern, [&] { log += "T"; });
    eval.clickOnModules(speech, 0);
    eval.clickOnModules(practice, 0);
    // A click on a test in column 0 switches no tab, so the log stays at two letters.
    eval.clickOnModules(speech->child(0), 0);
    EXPECT_EQ(log, "AT");
    // setCheckState changes only the tree. The direct call of clickOnModules stands for the mouse
    // click and does the copying and the writing back.
    speech->child(1)->setCheckState(1, Qt::Unchecked);  // Pataka
    eval.clickOnModules(speech->child(1), 1);
    EXPECT_EQ(speech->child(1)->child(0)->checkState(1), Qt::Unchecked);
    EXPECT_EQ(man->psGroupInfo[0].psTestInfo[1].pbScenarioInfo[0], 0);
    EXPECT_EQ(man->psGroupInfo[0].psTestInfo[0].pbScenarioInfo[0], 1);
    practice->setCheckState(1, Qt::Checked);
    eval.clickOnModules(practice, 1);
    // The group's check travels two levels down, through "Talk" to its "Silence" leaf, and turns
    // the stored 0 into 1.
    EXPECT_EQ(man->psGroupInfo[1].psTestInfo[1].pbScenarioInfo[0], 1);
    practice->child(1)->setCheckState(1, Qt::Unchecked);
    eval.clickOnModules(practice->child(1), 1);
    EXPECT_EQ(man->psGroupInfo[1].psTestInfo[1].pbScenarioInfo[0], 0);
    // "Pataka" and "Talk" are off now, which leaves 4 - 2 = 2 tests.
    EXPECT_EQ(eval.getMaxNumberofTests(), 2);

    // Locked while processing runs: a click writes nothing.
    eval.beginEvaluation();
    EXPECT_EQ(man->bItemsEnabled, 0);
    EXPECT_FALSE(speech->flags() & Qt::ItemIsUserCheckable);
    // Code can still change the mark when the user can no longer do so. The plan has to stay at 0
    // even then; the mark is taken back afterwards so that the walk passes over "Talk".
    practice->child(1)->child(0)->setCheckState(1, Qt::Checked);
    eval.clickOnModules(practice->child(1)->child(0), 1);
    EXPECT_EQ(man->psGroupInfo[1].psTestInfo[1].pbScenarioInfo[0], 0);
    practice->child(1)->child(0)->setCheckState(1, Qt::Unchecked);

    // The walk announces group, test and scenario of each checked leaf.
    std::string walk;
    std::vector<int> progress;
    int finished = 0;
    QObject::connect(&eval, &EvalManager::onNextGroup, [&](const QString& n) { walk += "G:" + n.toStdString() + " "; });
    QObject::connect(&eval, &EvalManager::onNextMeas, [&](const QString& n) { walk += "M:" + n.toStdString() + " "; });
    QObject::connect(&eval, &EvalManager::onNextScenario,
                     [&](const QString& n) { walk += "S:" + n.toStdString() + " "; });
    QObject::connect(&eval, &EvalManager::onSetProgressBarValue, [&](int v) { progress.push_back(v); });
    QObject::connect(&eval, &EvalManager::onTestsFinished, [&] { finished++; });
    // Column 2 of a leaf shows its status.
    const auto status = [&](QTreeWidgetItem* p) { return p->text(2).toStdString(); };
    QTreeWidgetItem* first = speech->child(0)->child(0);
    QTreeWidgetItem* second = practice->child(0)->child(0);

    man->iState = PARKMAN_STATE_IDLE;
    // The signals are only recorded here and no ExoSender is connected, so bNewMeasRequested is
    // set by the list itself.
    eval.startNextEval();
    EXPECT_EQ(walk, "G:Speech M:Vowel S:Silence ");
    EXPECT_EQ(man->bNewMeasRequested, 1);
    man->iState = PARKMAN_STATE_READY;
    eval.updateItemStatus();
    EXPECT_EQ(status(first), "Ready");
    // No core runs here to take commands, so the field is cleared by hand; otherwise an old value
    // could satisfy the next check.
    man->iCommand = PARKMAN_EVENT_NONE;
    eval.startExoProgress();
    EXPECT_EQ(man->iCommand, PARKMAN_EVENT_START);
    man->iState = PARKMAN_STATE_RUNNING;
    eval.updateItemStatus();
    EXPECT_EQ(status(first), "In progress...");

    // The window's Stop: the next one is announced, then the finished one is
    // done and the next one prepares.
    walk.clear();
    // The announcement comes first, while the first task is still running; stopExoProgress then
    // closes that task and moves the status of the announced one to "Preparation...".
    eval.startNextEval();
    eval.stopExoProgress();
    EXPECT_EQ(walk, "G:Practice M:Vowel S:Silence ");  // Pataka passed over
    EXPECT_EQ(man->iCommand, PARKMAN_EVENT_TEST_DONE);
    EXPECT_EQ(status(first), "Done");
    EXPECT_EQ(status(second), "Preparation...");
    EXPECT_EQ(progress, std::vector<int>({1}));
    eval.stopExoProgress();  // a second Stop counts nothing
    EXPECT_EQ(progress, std::vector<int>({1}));

    man->iState = PARKMAN_STATE_READY;
    eval.updateItemStatus();
    EXPECT_EQ(status(second), "Ready");
    man->iState = PARKMAN_STATE_RUNNING;
    eval.updateItemStatus();

    // Last Stop: the list ends while the task still runs; the end waits on
    // polls through states 3 and 4 and then stops the examination from 2.
    man->iCommand = PARKMAN_EVENT_NONE;
    walk.clear();
    eval.startNextEval();
    eval.stopExoProgress();
    // "Talk" is unchecked, so nothing is left to announce and the list reports its end instead.
    EXPECT_EQ(walk, "");
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(man->iCommand, PARKMAN_EVENT_TEST_DONE);
    EXPECT_EQ(status(second), "Done");
    EXPECT_EQ(progress, std::vector<int>({1, 2}));
    EXPECT_TRUE(eval.waitingForEnd());
    eval.pollEnd();
    man->iState = PARKMAN_STATE_FINISHED;
    for (int i = 0; i < 10; i++)
        eval.pollEnd();
    EXPECT_TRUE(eval.waitingForEnd());
    // iCommand holds a single command. A stop written during these polls would replace the
    // TEST_DONE there, so the list waits for READY first.
    EXPECT_EQ(man->iCommand, PARKMAN_EVENT_TEST_DONE);
    man->iState = PARKMAN_STATE_READY;
    eval.pollEnd();
    EXPECT_FALSE(eval.waitingForEnd());
    EXPECT_EQ(man->iCommand, PARKMAN_EVENT_STOP);

    // End of the examination: unlocked, statuses and count cleared.
    eval.resetEvaluation();
    EXPECT_EQ(man->bItemsEnabled, 1);
    EXPECT_TRUE(speech->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(status(first), "");
    // The finished count starts again from zero, so a new examination does not carry on from the
    // two tests of this one.
    EXPECT_EQ(eval.finishedCount(), 0);
}

TEST_F(ParkManExam, EndOfListGivesUpOnAStuckCore)
{
    for (int g = 0; g < 2; g++)
        for (int t = 0; t < 2; t++)
            man->psGroupInfo[g].psTestInfo[t].pbScenarioInfo[0] = 0;
    QWidget parent;
    EvalManager eval(man, &parent);
    int finished = 0, timedOut = 0;
    QObject::connect(&eval, &EvalManager::onTestsFinished, [&] { finished++; });
    QObject::connect(&eval, &EvalManager::endTimedOut, [&] { timedOut++; });
    eval.beginEvaluation();
    // The state stays at FINISHED for the whole test, so the READY that the end of the list waits
    // for never comes.
    man->iState = PARKMAN_STATE_FINISHED;
    man->iCommand = PARKMAN_EVENT_NONE;
    MessageCapture capture;
    eval.startNextEval();  // nothing checked: the list ends at once
    EXPECT_EQ(finished, 1);
    // The call of startNextEval already counts as the first try, so kMaxPolls - 1 polls reach the
    // limit, and the timeout may come only with the last of them.
    for (int i = 1; i < EvalManager::kMaxPolls; i++)
    {
        ASSERT_EQ(timedOut, 0) << i;
        eval.pollEnd();
    }
    EXPECT_EQ(timedOut, 1);
    EXPECT_FALSE(eval.waitingForEnd());
    // Giving up still sends the stop command, unlike ParkManWriter, which drops its writes on a
    // timeout.
    EXPECT_EQ(man->iCommand, PARKMAN_EVENT_STOP);
    EXPECT_EQ(capture.count("5 s", TOVIX_MESSAGE_WARNING), 1) << capture.dump();
}

}  // namespace

}  // namespace gui_medsigpro_logo_parkman_exam_test
