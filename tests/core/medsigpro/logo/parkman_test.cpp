// Test-manager core: every (state, command, unattended start) against the
// transition table written out here, the step's handling of the pending
// command, the plan and scenario lists read from the files, the scenario
// job with and without a pool, and the GUI posting commands while another
// thread steps the manager (also run under ThreadSanitizer).

#include "core/ambsim/ambsim.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/runtime/jobs.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "scoped_globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace core_medsigpro_logo_parkman_test {

namespace
{

class ParkMan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        globals.reset(new ScopedGlobals(folder));
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
    }
    void TearDown() override
    {
        for (tTovixAlgCoreLogoParkMan* ps : made)
            EXPECT_EQ(TovixAlgCoreLogoParkManFree(ps), 0);
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
        globals.reset();
    }
    tTovixAlgCoreLogoParkMan* init(T_BOOL bActiveOnStartup, tTovixAlgCoreAmbsim* psAmbsim = nullptr)
    {
        tTovixAlgCoreLogoParkMan* ps =
            TovixAlgCoreLogoParkManInit(root, profiler, 64, 44100.0f, bActiveOnStartup, psAmbsim);
        if (ps != nullptr)
            made.push_back(ps);
        return ps;
    }
    void write(const std::string& name, const std::string& text) { writeFileBytes(folder + name, text); }

    QTemporaryDir dir;
    std::string folder;
    std::unique_ptr<ScopedGlobals> globals;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    std::vector<tTovixAlgCoreLogoParkMan*> made;
};

// The seven transitions as the examination needs them, written out
// independently of the table in the code.  -1: no transition.
int expectedState(int state, int command)
{
    if (command == 3)
        return 0;
    if (command == 1)
        return state == 0 ? 1 : state == 1 ? 2 : state == 2 ? 3 : state == 4 ? 2 : -1;
    if (command == 2)
        return state == 3 ? 4 : state == 4 ? 0 : -1;
    return -1;
}

TEST_F(ParkMan, EveryStateAndCommandFollowsTheTransitionTable)
{
    for (T_BOOL onStartup : {T_BOOL(0), T_BOOL(1)})
    {
        tTovixAlgCoreLogoParkMan* ps = init(onStartup);
        ASSERT_NE(ps, nullptr);
        for (int state = 0; state <= 4; state++)
        {
            for (int command : {0, 1, 2, 3, 7})
            {
                SCOPED_TRACE("unattended " + std::to_string(onStartup) + " state " + std::to_string(state) +
                             " command " + std::to_string(command));
                ps->iState = state;
                ps->iCommand = command;
                ps->bStateChanged = 1;  // a READY entry not yet taken up keeps it
                TovixAlgCoreLogoParkManProcess(ps);
                const int want = expectedState(state, command);
                EXPECT_EQ(ps->iState, want < 0 ? state : want);
                const int follow = (want == 1 && state == 0 && onStartup) ? 1 : 0;
                EXPECT_EQ(ps->iCommand, follow);  // unmatched commands are discarded
                const bool changed = want >= 0 || state == 2;
                EXPECT_EQ(ps->bStateChanged, changed ? 1 : 0);
            }
        }
    }
}

TEST_F(ParkMan, StartOfProcessingArmsAndAnUnattendedStartGoesOnToReadyOneStepLater)
{
    struct Case
    {
        T_BOOL onStartup;
        std::vector<int> states;  // after each step
    };
    const Case cases[] = {{0, {1, 1, 1}}, {1, {1, 2, 2}}};
    for (const Case& c : cases)
    {
        tTovixAlgCoreLogoParkMan* ps = init(c.onStartup);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(TovixAlgCoreLogoParkManReset(ps), 0);
        EXPECT_EQ(ps->iCoreCommand, 1);
        EXPECT_EQ(ps->iCommand, 0);
        std::vector<int> got;
        for (size_t k = 0; k < c.states.size(); k++)
        {
            TovixAlgCoreLogoParkManProcess(ps);
            got.push_back(ps->iState);
        }
        EXPECT_EQ(got, c.states) << "unattended " << int(c.onStartup);
        // A GUI command pending over a reset is kept; an unattended manager
        // is not even armed then.
        ps->iState = 0;
        ps->iCommand = 3;
        ps->bNewMeasRequested = 1;
        TovixAlgCoreLogoParkManReset(ps);
        EXPECT_EQ(ps->iCommand, 3);
        EXPECT_EQ(ps->iCoreCommand, c.onStartup ? 0 : 1);
        EXPECT_EQ(ps->bNewMeasRequested, c.onStartup ? 1 : 0);
    }
}

TEST_F(ParkMan, PlanAndScenariosComeFromTheFilesWithCountsChecked)
{
    // Without any file: the built-in plan and the silence alone.
    tTovixAlgCoreLogoParkMan* ps = init(0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bTaskPagesEnabled, 0);
    EXPECT_EQ(ps->iNumNoiseScenarios, 1);
    EXPECT_STREQ(ps->psNoiseScenarioInfo[0].pcName, "Silence");
    EXPECT_EQ(ps->psNoiseScenarioInfo[0].iIndex, -1);
    ASSERT_EQ(ps->iNumGroups, 2);
    EXPECT_STREQ(ps->psGroupInfo[1].pcName, "Training");
    EXPECT_STREQ(ps->psGroupInfo[1].psTestInfo[0].pcName, "Sustained /a:/");
    EXPECT_STREQ(ps->psGroupInfo[1].psTestInfo[0].pcHtmlRun, " ");
    EXPECT_EQ(ps->psGroupInfo[0].psTestInfo[0].pbScenarioInfo[0], 1);
    EXPECT_STREQ(ps->pcReportLastSection, "Nothing");

    // Five ambience scenarios where the ambience family writes them; the
    // plan names two, so flags 3 to 5 stay off; a group with a negative test
    // count gets none.
    write("ambsim.ini", "AmbsimiNumScenarios = 5\r\n");
    write("scenario_1.ini", "AmbsimScenario1Name = \"Cafe\"\r\n");
    write("parksigpro_manager.ini",
          "bResultButtonEnabled = true\r\niNumGroups = 2\r\niNumNoiseScenarios = 2\r\n"
          "Group0 Name = \"Vowels\"\r\niNumTestsGroup0 = 1\r\nGroup0 Test0 Name = \"A\"\r\n"
          "Group0 Test0 NoiseScenarioSilence NoiseScenEnabled = true\r\n"
          "Group0 Test0 NoiseScenario0 NoiseScenEnabled = false\r\n"
          "Group0 Test0 NoiseScenario1 NoiseScenEnabled = true\r\n"
          "Group0 Test0 NoiseScenario2 NoiseScenEnabled = true\r\n"
          "Group0 Test0 NoiseScenario4 NoiseScenEnabled = true\r\n"
          "iNumTestsGroup1 = -4\r\n");
    write("patient_data.ini", "PatientName = \"Jo\"\r\nPatientStatus = \"mild\"\r\n");
    {
        MessageCapture capture;
        ps = init(0);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(capture.contains("iNumTestsGroup1 = -4", TOVIX_MESSAGE_WARNING)) << capture.dump();
    }
    EXPECT_EQ(ps->bTaskPagesEnabled, 1);
    EXPECT_EQ(ps->bResultButtonEnabled, 1);
    EXPECT_EQ(ps->iNumScenarios, 5);
    ASSERT_EQ(ps->iNumNoiseScenarios, 6);
    EXPECT_STREQ(ps->psNoiseScenarioInfo[1].pcName, "scenario_0");
    EXPECT_STREQ(ps->psNoiseScenarioInfo[2].pcName, "Cafe");
    EXPECT_EQ(ps->psNoiseScenarioInfo[5].iIndex, 4);
    const T_BOOL* flags = ps->psGroupInfo[0].psTestInfo[0].pbScenarioInfo;
    EXPECT_EQ(std::vector<int>(flags, flags + 6), (std::vector<int>{1, 0, 1, 0, 0, 0}));
    EXPECT_EQ(ps->psGroupInfo[1].iNumTests, 0);
    EXPECT_STREQ(ps->pcPatientName, "Jo");
    EXPECT_STREQ(ps->pcPatientAge, "");
    EXPECT_STREQ(ps->pcPatientStatus, "mild");

    // 1,000 ambience scenarios are more than the plan can name.
    write("ambsim.ini", "AmbsimiNumScenarios = 1000\r\n");
    MessageCapture capture;
    const int64_t before = root->i64TotalBytes;
    EXPECT_EQ(init(0), nullptr);
    EXPECT_EQ(root->i64TotalBytes, before);  // what the failed init made is freed
    EXPECT_TRUE(capture.contains("Improper use of parkinson noise scenario control.", TOVIX_MESSAGE_ERROR));
}

// With an ambience module the scenario list is the module's own, whatever
// the files say.
TEST_F(ParkMan, ScenariosOfALiveAmbienceModuleAreListed)
{
    write("ambsim.ini", "AmbsimiNumScenarios = 7\r\n");
    tTovixAlgCoreAmbsimScenario scen[2];
    std::memset(scen, 0, sizeof(scen));
    std::snprintf(scen[0].pcName, sizeof(scen[0].pcName), "Street");
    std::snprintf(scen[1].pcName, sizeof(scen[1].pcName), "Canteen");
    tTovixAlgCoreAmbsim ambsim;
    std::memset(&ambsim, 0, sizeof(ambsim));
    ambsim.iNumScenarios = 2;
    ambsim.psScen = scen;
    tTovixAlgCoreLogoParkMan* ps = init(0, &ambsim);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumNoiseScenarios, 3);
    EXPECT_STREQ(ps->psNoiseScenarioInfo[1].pcName, "Street");
    EXPECT_STREQ(ps->psNoiseScenarioInfo[2].pcName, "Canteen");
    EXPECT_EQ(ps->psNoiseScenarioInfo[2].iIndex, 1);
    // The built-in plan runs every test under every entry.
    const T_BOOL* flags = ps->psGroupInfo[0].psTestInfo[0].pbScenarioInfo;
    EXPECT_EQ(std::vector<int>(flags, flags + 3), (std::vector<int>{1, 1, 1}));
}

struct Loads
{
    std::atomic<int> calls{0};
    std::atomic<int> lastIndex{-2};
};
Loads gLoads;
void countLoad(void*, int iIndex)
{
    gLoads.lastIndex = iIndex;
    gLoads.calls++;
}

// A scenario measurement becomes ready once its loading job is done: at
// once without a pool, after the job with one; the handle is dropped once
// seen, so a later silence measurement is not made ready by it.
TEST_F(ParkMan, ScenarioBecomesReadyWhenItsJobIsDoneWithAndWithoutPool)
{
    tTovixAlgCoreAmbsim ambsim;
    std::memset(&ambsim, 0, sizeof(ambsim));
    ambsim.iNumScenarios = 1;
    for (int threads : {0, 2})
    {
        SCOPED_TRACE("threads " + std::to_string(threads));
        TovixJobPool* pool = threads ? createJobPool(threads, 8) : nullptr;
        setTovixJobPool(pool);
        gLoads.calls = 0;
        tTovixAlgCoreLogoParkMan* ps = init(0, &ambsim);
        ASSERT_NE(ps, nullptr);
        ps->pfScenarioLoader = countLoad;
        ps->iState = 2;
        ps->iNoiseScenarioIndex = 0;
        ps->bLoadScenario = 1;
        TovixAlgCoreLogoParkManProcess(ps);
        EXPECT_EQ(ps->bScenarioJobStarted, 1);
        EXPECT_EQ(ps->bLoadScenario, 0);
        if (pool)
        {
            pool->waitUntilPendingAtMost(0);
            TovixAlgCoreLogoParkManProcess(ps);
        }
        EXPECT_EQ(ps->bScenarioReady, 1);
        EXPECT_EQ(gLoads.calls.load(), 1);
        EXPECT_EQ(gLoads.lastIndex.load(), 0);
        EXPECT_EQ(ps->bJobPending, 0);
        // The task window clears the flag for a silence measurement.
        ps->bScenarioReady = 0;
        TovixAlgCoreLogoParkManProcess(ps);
        EXPECT_EQ(ps->bScenarioReady, 0);
        setTovixJobPool(nullptr);
        delete pool;
    }
}

// A GUI command posted before the first frame after a reset, or in the
// frame in which the manager posts its own command, is neither overwritten
// nor merged with the manager's: each is handled in a step of its own, the
// manager's first.  A Stop goes first and drops the manager's command (one
// step after the end of processing reaches idle).  Before, the GUI's Start
// merged with the reset's and the manager stayed armed (1, 1, 1).
TEST_F(ParkMan, AGuiCommandPostedBeforeTheFirstFrameOrWithTheManagersOwnIsKept)
{
    enum When
    {
        kBeforeReset,   // posted while processing is stopped, then the reset
        kAfterReset,    // between the reset and the first frame
        kWithTaskEnd    // in state 4, in the frame the manager posts its advance
    };
    struct Case
    {
        T_BOOL onStartup;
        When when;
        int command;
        std::vector<int> states;  // after each step
    };
    const Case cases[] = {
        {0, kAfterReset, PARKMAN_EVENT_START, {1, 2, 2}},
        {0, kBeforeReset, PARKMAN_EVENT_START, {1, 2, 2}},
        {0, kAfterReset, PARKMAN_EVENT_STOP, {0, 0}},
        {0, kBeforeReset, PARKMAN_EVENT_STOP, {0, 0}},
        // Unattended: the reset's Start and its follow-up reach Ready, the
        // GUI's Start then starts the task, as it does when posted later.
        {1, kAfterReset, PARKMAN_EVENT_START, {1, 2, 3, 3}},
        // Unattended with a command pending: the reset leaves it alone.
        {1, kBeforeReset, PARKMAN_EVENT_START, {1, 2, 2}},
        {0, kWithTaskEnd, PARKMAN_EVENT_STOP, {0, 0}},
        {1, kWithTaskEnd, PARKMAN_EVENT_STOP, {0, 0}},
        {0, kWithTaskEnd, PARKMAN_EVENT_START, {2, 3, 3}},  // the advance, then the GUI's Start
        {0, kWithTaskEnd, PARKMAN_EVENT_TEST_DONE, {2, 2}},  // no row in 2: discarded, not lost
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("unattended " + std::to_string(c.onStartup) + " when " + std::to_string(c.when) +
                     " command " + std::to_string(c.command));
        tTovixAlgCoreLogoParkMan* ps = init(c.onStartup);
        ASSERT_NE(ps, nullptr);
        if (c.when == kBeforeReset)
            TovixAlgCoreLogoParkManPost(ps, c.command);
        EXPECT_EQ(TovixAlgCoreLogoParkManReset(ps), 0);
        if (c.when == kAfterReset)
            TovixAlgCoreLogoParkManPost(ps, c.command);
        if (c.when == kWithTaskEnd)
        {
            ps->iCoreCommand = PARKMAN_EVENT_NONE;
            ps->iState = PARKMAN_STATE_FINISHED;
            TovixAlgCoreLogoParkManPost(ps, c.command);
            TovixAlgCoreLogoParkManPostCore(ps, PARKMAN_EVENT_START);
        }
        std::vector<int> got;
        for (size_t k = 0; k < c.states.size(); k++)
        {
            TovixAlgCoreLogoParkManProcess(ps);
            got.push_back(ps->iState);
        }
        EXPECT_EQ(got, c.states);
        EXPECT_EQ(ps->iCommand, PARKMAN_EVENT_NONE);
        EXPECT_EQ(ps->iCoreCommand, PARKMAN_EVENT_NONE);
    }
}

// The GUI thread posts the commands of a two-task examination (and the
// final Stop) while the processing thread steps the manager and, as the
// Parkinson top does, posts the advance after each finished task.  A second
// processing thread runs another manager through every row at the same
// time.  The state trace equals the sequential one; no command is lost.
TEST_F(ParkMan, CommandsPostedFromTheGuiThreadWhileFramesRunAreNeverLost)
{
    tTovixAlgCoreLogoParkMan* ps = init(0);
    tTovixAlgCoreLogoParkMan* other = init(1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(other, nullptr);
    TovixAlgCoreLogoParkManReset(ps);
    std::atomic<bool> done{false};
    std::vector<int> trace{0};
    std::thread processing([&] {
        while (!done.load())
        {
            TovixAlgCoreLogoParkManProcess(ps);
            const int s = TovixAlgCoreFieldLoad(&ps->iState);
            if (s != trace.back())
                trace.push_back(s);
            if (s == PARKMAN_STATE_FINISHED && ps->bStateChanged)
                TovixAlgCoreLogoParkManPostCore(ps, PARKMAN_EVENT_START);
        }
    });
    std::thread second([&] {
        for (int round = 0; round < 2000; round++)
        {
            other->iState = round % 5;
            TovixAlgCoreLogoParkManPost(other, 1 + round % 3);
            TovixAlgCoreLogoParkManHandleEvent(other);
        }
    });
    auto waitFor = [&](int state) {
        while (TovixAlgCoreFlagLoad(&ps->iState) != state)
            std::this_thread::yield();
    };
    auto waitLeave = [&](int state) {
        while (TovixAlgCoreFlagLoad(&ps->iState) == state)
            std::this_thread::yield();
    };
    waitFor(PARKMAN_STATE_WAIT_START);
    TovixAlgCoreLogoParkManPost(ps, PARKMAN_EVENT_START);
    for (int task = 0; task < 2; task++)
    {
        waitFor(PARKMAN_STATE_READY);
        TovixAlgCoreLogoParkManPost(ps, PARKMAN_EVENT_START);
        waitFor(PARKMAN_STATE_RUNNING);
        TovixAlgCoreLogoParkManPost(ps, PARKMAN_EVENT_TEST_DONE);
        waitLeave(PARKMAN_STATE_RUNNING);
    }
    waitFor(PARKMAN_STATE_READY);
    TovixAlgCoreLogoParkManPost(ps, PARKMAN_EVENT_STOP);
    waitFor(PARKMAN_STATE_IDLE);
    done = true;
    processing.join();
    second.join();
    EXPECT_EQ(trace, (std::vector<int>{0, 1, 2, 3, 4, 2, 3, 4, 2, 0}));
    // The GUI's stop hook steps once more after processing has stopped.
    TovixAlgCoreLogoParkManPost(ps, PARKMAN_EVENT_STOP);
    TovixAlgCoreLogoParkManHandleEvent(ps);
    EXPECT_EQ(ps->iState, 0);
    EXPECT_EQ(ps->iCommand, 0);
    EXPECT_EQ(ps->iCoreCommand, 0);
}

}  // namespace

}  // namespace core_medsigpro_logo_parkman_test
