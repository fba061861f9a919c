// A whole examination through the logopedic module and the Parkinson top,
// without a GUI: a second thread plays the GUI's test manager and task
// window through the real lock word (announce the next measurement, Start,
// Stop, the final abort) while this thread runs frames back to back.  The
// plan: 2 groups x 2 tests x {Silence, scenario 0} under a fake ambience
// module (one scenario, a loader counting its calls, a 10-frame fade-out).
// Run with the job pool and without it; the program's recordings module
// writes each task's WAV file.  Also the GUI-writer stress: a
// measurement rewritten as fast as the lock allows while frames run; the
// manager branch must never see a half-written one.

#include "core/ambsim/ambsim.h"
#include "core/measrec/measrec_rec.h"
#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/runtime/app_services.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "parkchain_fixture.h"
#include "worker_gate.h"

#include <QDir>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace core_medsigpro_logo_parkexam_test {

namespace
{

struct ExamCounters
{
    std::atomic<int> enables{0}, disables{0}, requests{0}, otherRequests{0}, loads{0}, fades{0};
    char path[TOVIX_TEXT_SIZE] = {0};
};
ExamCounters* gExam = nullptr;

void examControls(void* pvWindow, bool bEnabled)
{
    if (pvWindow == gExam)
        (bEnabled ? gExam->enables : gExam->disables)++;
}
void examRequest(const char* pcText)
{
    if (gExam == nullptr)
        return;
    (std::strcmp(pcText, gExam->path) == 0 ? gExam->requests : gExam->otherRequests)++;
}
void examLoad(void*, int iIndex)
{
    if (iIndex == 0)
        gExam->loads++;
}
void examFadeOut(tTovixAlgCoreAmbsim*)
{
    gExam->fades++;
}
T_INT examFadeFrames(const tTovixAlgCoreAmbsim*)
{
    return 10;
}

const char kPlan[] =
    "iNumGroups = 2\r\niNumNoiseScenarios = 1\r\n"
    "iNumTestsGroup0 = 2\r\nGroup0Name = \"First\"\r\nGroup0Type = \"Analysis\"\r\n"
    "Group0Test0Type = \"Read Text\"\r\nGroup0Test0Name = \"Text\"\r\n"
    "Group0Test1Type = \"Sustained Vowel\"\r\nGroup0Test1Name = \"Vowel\"\r\n"
    "iNumTestsGroup1 = 2\r\nGroup1Name = \"Second\"\r\nGroup1Type = \"Analysis\"\r\n"
    "Group1Test0Type = \"Read Text\"\r\nGroup1Test0Name = \"Text\"\r\n"
    "Group1Test1Type = \"Sustained Vowel\"\r\nGroup1Test1Name = \"Vowel\"\r\n";

class ParkExam : public ParkChainFixture
{
protected:
    void SetUp() override
    {
        ParkChainFixture::SetUp();
        gExam = &counters;
        hooks.pfSetUserControlsEnabled = examControls;
        TovixAppServicesInstall(&hooks);
        TovixAlgCoreSetGuiRequestReceiver(examRequest);
        std::memset(&ambsim, 0, sizeof(ambsim));
        std::memset(&scenario, 0, sizeof(scenario));
        std::snprintf(scenario.pcName, sizeof(scenario.pcName), "Street");
        ambsim.iNumScenarios = 1;
        ambsim.psScen = &scenario;
        write("medsigpro.ini", "LOGO bParkinsonEnabled = 1\r\n");
        write("parksigpro.ini", "bManagerEnabled = 1\r\nbRecordingEnabled = 1\r\nbSigAnaEnabled = 1\r\n"
                                "bSiganaPreproEnabled = 1\r\nbHtmlOutputActive = 1\r\n"
                                "REC fMaxRecLengthInMin = 0.1\r\n");
        write("parksigpro_manager.ini", kPlan);
    }
    void TearDown() override
    {
        if (logo != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreLogoFree(logo), 0);
        }
        logo = nullptr;
        if (measrec != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMeasrecRecFree(measrec), 0);
        }
        measrec = nullptr;
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        TovixAppServicesInstall(nullptr);
        setTovixJobPool(nullptr);
        gExam = nullptr;
        ParkChainFixture::TearDown();
    }
    tTovixAlgCoreLogoPark* makeLogo()
    {
        logo = TovixAlgCoreLogoInit(root, profiler, 64, 44100.0f, 4, 2, 2, 2, &ambsim);
        if (logo == nullptr || logo->psParksigpro == nullptr || logo->psParksigpro->psMan == nullptr)
            return nullptr;
        tTovixAlgCoreLogoPark* park = logo->psParksigpro;
        park->pfStartFadeOut = examFadeOut;
        park->pfFadeOutFrames = examFadeFrames;
        park->psMan->pfScenarioLoader = examLoad;
        std::snprintf(counters.path, sizeof(counters.path), "%s", park->pcManagerPath);
        return park;
    }

    ExamCounters counters;
    TovixAppServiceHooks hooks{};
    tTovixAlgCoreAmbsim ambsim;
    tTovixAlgCoreAmbsimScenario scenario;
    tTovixAlgCoreLogo* logo = nullptr;
    tTovixAlgCoreMeasrecRec* measrec = nullptr;  // the program's recordings module, where a test makes one
};

// Frames of one group of signals, rows of 64.
struct Frame
{
    explicit Frame(int rows) : data(size_t(rows), std::vector<float>(64, 0.0f))
    {
        for (auto& r : data)
            ptr.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptr;
};

constexpr int kVowelStart = 20, kVowelFrames = 150, kTaskFrames = 200;

// The GUI: lock, write, unlock (retrying while the frame holds the word).
template <typename Fn>
void guiWrite(tTovixAlgCoreLogoParkMan* man, Fn fn)
{
    while (!TovixAlgCoreLogoParkManGuiTryLock(man))
        std::this_thread::yield();
    fn();
    TovixAlgCoreLogoParkManGuiUnlock(man);
}
template <typename Fn>
void guiWaitUntil(tTovixAlgCoreLogoParkMan* man, Fn condition)
{
    for (;;)
    {
        bool bDone = false;
        guiWrite(man, [&] { bDone = condition(); });
        if (bDone)
            return;
        std::this_thread::yield();
    }
}

TEST_F(ParkExam, WholeExaminationThroughTheLockWithAndWithoutPool)
{
    for (int threads : {0, 2})
    {
        SCOPED_TRACE("pool threads " + std::to_string(threads));
        TovixJobPool* pool = threads ? createJobPool(threads, 8) : nullptr;
        setTovixJobPool(pool);
        counters.enables = counters.disables = counters.requests = counters.otherRequests = counters.loads =
            counters.fades = 0;
        const std::string eval = folder + "eval" + std::to_string(threads) + "/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(eval)));
        // The program's recordings module, writing each task's WAV file; no
        // device paces these frames (the writer sets the pace).
        measrec = TovixAlgCoreMeasrecRecInit(root, profiler, nullptr, 64, 44100.0f, root);
        ASSERT_NE(measrec, nullptr);
        measrec->bWaitForWriter = 1;
        MessageCapture capture;
        tTovixAlgCoreLogoPark* park = makeLogo();
        ASSERT_NE(park, nullptr);
        tTovixAlgCoreLogoParkMan* man = park->psMan;
        man->bExoConnected = 1;
        man->pExoWindow = &counters;
        std::snprintf(man->pcEvalDir, sizeof(man->pcEvalDir), "%s", eval.c_str());
        std::snprintf(man->pcPatientName, sizeof(man->pcPatientName), "Test Patient");
        man->bEvalDirCreated = 1;
        man->bPatientDataEntered = 1;
        ASSERT_EQ(TovixAlgCoreLogoReset(logo), 0);

        std::atomic<int> runningFrames{0};
        std::thread gui([&] {
            guiWaitUntil(man, [&] { return man->iState == PARKMAN_STATE_WAIT_START; });
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);  // the manager's Start
            for (int m = 0; m < 8; m++)
            {
                const int g = m / 4, t = (m / 2) % 2, s = m % 2;
                guiWaitUntil(man, [&] {
                    if (man->iState != PARKMAN_STATE_READY || man->bNewMeasRequested)
                        return false;
                    std::snprintf(man->pcGroupName, sizeof(man->pcGroupName), "%s", g ? "Second" : "First");
                    std::snprintf(man->pcTestName, sizeof(man->pcTestName), "%s", t ? "Vowel" : "Text");
                    std::snprintf(man->pcNoiseScenarioName, sizeof(man->pcNoiseScenarioName), "%s",
                                  s ? "Street" : "Silence");
                    man->iGroupKind = 1;
                    man->iTaskCode = t ? 1 : 2;
                    man->iNoiseScenarioIndex = s ? 0 : -1;
                    man->bLoadScenario = s ? 1 : 0;
                    man->bScenarioReady = s ? 0 : 1;
                    man->bNewMeasRequested = 1;
                    return true;
                });
                // The task window's Start once the task has started: a new
                // recording folder, then the event.
                guiWaitUntil(man, [&] { return !man->bNewMeasRequested; });
                runningFrames = 0;
                TovixAlgCoreFieldStore(&park->psRec->bNewRecordingFolder, 1);
                TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
                while (runningFrames.load() < kTaskFrames)
                    std::this_thread::yield();
                TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_TEST_DONE);  // the window's Stop
                guiWaitUntil(man, [&] { return man->iState == PARKMAN_STATE_READY; });
            }
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_STOP);  // end of the list
        });

        Frame mic(4), med(2), amb(2), lsp(2), medOut(2);
        std::vector<int> trace{TovixAlgCoreFieldLoad(&man->iState)};
        // Frames the manager branch waited after each scenario task (the
        // highest count reached; frames skipped while the GUI holds the lock
        // do not count).
        std::vector<int> waits;
        int waiting = 0, decreases = 0, freshStarts = 0, lastCounter = 0, runIndex = 0;
        bool started = false;
        for (long k = 0; k < 4000000; k++)
        {
            const int state = TovixAlgCoreFieldLoad(&man->iState);
            for (int r = 0; r < 4; r++)
                for (int n = 0; n < 64; n++)
                {
                    const bool vowel = state == PARKMAN_STATE_RUNNING && runIndex >= kVowelStart &&
                                       runIndex < kVowelStart + kVowelFrames;
                    const double x = double(runIndex * 64 + n) / 44100.0;
                    mic.data[size_t(r)][size_t(n)] =
                        vowel ? float(0.4 * std::sin(2 * M_PI * 220.0 * x) / (1 + r)) : 0.0f;
                }
            TovixAlgCoreLogoProcess(logo, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), lsp.ptr.data(),
                                    medOut.ptr.data());
            TovixAlgCoreMeasrecRecProcess(measrec);
            const int after = TovixAlgCoreFieldLoad(&man->iState);
            if (after != trace.back())
                trace.push_back(after);
            if (after == PARKMAN_STATE_RUNNING)
            {
                runIndex++;
                runningFrames++;
            }
            else
                runIndex = 0;
            if (man->iFadeOutWaitCounter > 0)
                waiting = man->iFadeOutWaitCounter;
            else if (waiting > 0)
            {
                waits.push_back(waiting);
                waiting = 0;
            }
            // A reset sets the recording's frame count back: every task's
            // first frame is its recording's first, and the count never
            // falls inside a task.
            if (park->psRec->iCounterFrames < lastCounter)
                decreases++;
            if (after == PARKMAN_STATE_RUNNING && runIndex == 1 && park->psRec->iCounterFrames == 1)
                freshStarts++;
            lastCounter = park->psRec->iCounterFrames;
            started = started || after != PARKMAN_STATE_IDLE;
            if (started && after == PARKMAN_STATE_IDLE)
                break;
        }
        gui.join();
        // The last task's stop is served by the frames that follow.
        for (long k = 0; k < 50000000 && TovixAlgCoreMeasrecRecBusy(measrec); k++)
            TovixAlgCoreMeasrecRecProcess(measrec);
        EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(measrec));
        if (pool)
            pool->waitUntilPendingAtMost(0);
        // Every task has its own whole WAV file, and no request of the
        // recording was refused.
        EXPECT_FALSE(capture.contains("Parkinson Recording")) << capture.dump();
        EXPECT_EQ(capture.count("Recording started. Using 1 internal signals."), 8);
        EXPECT_EQ(capture.count("Finished recording of 1 internal signals."), 8);
        std::string wavs;
        for (const char* task : {"first/text/silence", "first/text/street", "first/vowel/silence",
                                 "first/vowel/street", "second/text/silence", "second/text/street",
                                 "second/vowel/silence", "second/vowel/street"})
            wavs += " " + eval + task + "/internal_ppfAuxMicIn_0_ch_0.wav";
        const std::string checked = python("parkexam_wav_check.py", "64" + wavs);
        EXPECT_NE(checked.find("\nOK"), std::string::npos) << checked;

        std::vector<int> expected{0, 1};
        for (int m = 0; m < 8; m++)
            expected.insert(expected.end(), {2, 3, 4});
        expected.insert(expected.end(), {2, 0});
        EXPECT_EQ(trace, expected);
        EXPECT_EQ(waits, std::vector<int>(4, 11));  // iFadeOutFrames + 1 after each scenario task
        EXPECT_EQ(freshStarts, 8);
        EXPECT_EQ(decreases, 7);
        EXPECT_EQ(counters.loads.load(), 4);
        EXPECT_EQ(counters.fades.load(), 4);
        EXPECT_EQ(counters.enables.load(), 8);
        EXPECT_EQ(counters.disables.load(), 9);   // each task end and the return to idle
        EXPECT_EQ(counters.requests.load(), 17);  // task start, running, and idle
        // The recordings module's own, after each task's start and finish.
        EXPECT_EQ(counters.otherRequests.load(), 16);
        // The vowel of the last task: 150 frames of 64 samples.
        EXPECT_NEAR(park->pfAnaResults[2], kVowelFrames * 64 / 44100.0, 0.02);
        const std::string page = readFileBytes(eval + kTovixParkSigproMainPage + ".html");
        auto count = [&](const std::string& what) {
            int n = 0;
            for (size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1))
                n++;
            return n;
        };
        // Patient, overview of the plan, one heading per group.
        EXPECT_EQ(count("<H2>"), 4) << page.substr(0, 400);
        EXPECT_EQ(count("<H2>First</H2>"), 1);
        EXPECT_EQ(count("<H2>Second</H2>"), 1);
        EXPECT_EQ(count("<table width=\"720\">"), 8);        // one table per task
        EXPECT_EQ(count("Test Patient"), 1);
        EXPECT_EQ(TovixAlgCoreLogoFree(logo), 0);
        logo = nullptr;
        EXPECT_EQ(TovixAlgCoreMeasrecRecFree(measrec), 0);
        measrec = nullptr;
        setTovixJobPool(nullptr);
        delete pool;
    }
}

// What the scenario loader (run inside the manager branch, no pool) saw.
struct StressSeen
{
    tTovixAlgCoreLogoParkMan* man = nullptr;
    int loads = 0, mixed = 0;
};
StressSeen* gStress = nullptr;

void stressLoad(void*, int iIndex)
{
    tTovixAlgCoreLogoParkMan* man = gStress->man;
    char group[32], test[32];
    std::snprintf(group, sizeof(group), "G%d", iIndex);
    std::snprintf(test, sizeof(test), "T%d", iIndex);
    gStress->loads++;
    if (std::strcmp(man->pcGroupName, group) != 0 || std::strcmp(man->pcTestName, test) != 0 ||
        man->iTaskCode != 1 + iIndex % 8)
        gStress->mixed++;
}

// The GUI rewrites the next measurement 20,000 times (the sequence number,
// the scenario index, written last), each time with a command pending,
// while this thread runs frames; the manager branch loads the scenario of
// every measurement it sees and checks that the names and the task code
// belong to that number.
TEST_F(ParkExam, GuiWriterNeverLeavesAHalfWrittenMeasurementToTheCore)
{
    write("parksigpro.ini", "bManagerEnabled = 1\r\n");
    tTovixAlgCoreLogoPark* park = makeLogo();
    ASSERT_NE(park, nullptr);
    tTovixAlgCoreLogoParkMan* man = park->psMan;
    StressSeen seen;
    seen.man = man;
    gStress = &seen;
    man->pfScenarioLoader = stressLoad;
    ASSERT_EQ(TovixAlgCoreLogoReset(logo), 0);
    Frame mic(4), med(2), amb(2), lsp(2), medOut(2);
    auto frame = [&] {
        TovixAlgCoreLogoProcess(logo, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), lsp.ptr.data(),
                                medOut.ptr.data());
    };
    frame();  // armed
    TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
    frame();
    ASSERT_EQ(man->iState, PARKMAN_STATE_READY);

    constexpr int kWrites = 20000;
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int seq = 0; seq < kWrites; seq++)
        {
            guiWrite(man, [&] {
                // A command is pending while the GUI writes (2 is discarded
                // in state 2).
                TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_TEST_DONE);
                std::snprintf(man->pcGroupName, sizeof(man->pcGroupName), "G%d", seq);
                std::snprintf(man->pcTestName, sizeof(man->pcTestName), "T%d", seq);
                man->iTaskCode = 1 + seq % 8;
                man->bScenarioReady = 0;
                man->bLoadScenario = 1;
                man->iNoiseScenarioIndex = seq;
            });
        }
        done = true;
    });
    long frames = 0;
    while (!done.load())
    {
        frame();
        frames++;
    }
    gui.join();
    frame();
    EXPECT_GT(seen.loads, 0);
    EXPECT_EQ(seen.mixed, 0) << seen.loads << " loads in " << frames << " frames";
    EXPECT_EQ(man->iState, PARKMAN_STATE_READY);
    gStress = nullptr;
}

// The report page is written by jobs: with a pool the frame thread makes no
// report write during the examination, and once the top is freed the page is
// whole (footer last) and byte for byte the page written without a pool,
// where every write runs in the frame (head, four sections, footer).  The
// examination is driven from this thread between frames.
TEST_F(ParkExam, ReportWritesLeaveTheFrameThreadWithAPoolAndThePageStaysTheSame)
{
    std::string pages[2];
    for (int threads : {0, 2})
    {
        SCOPED_TRACE("pool threads " + std::to_string(threads));
        TovixJobPool* pool = threads ? createJobPool(threads, 8) : nullptr;
        setTovixJobPool(pool);
        const std::string eval = folder + "report" + std::to_string(threads) + "/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(eval)));
        tTovixAlgCoreLogoPark* park = makeLogo();
        ASSERT_NE(park, nullptr);
        tTovixAlgCoreLogoParkMan* man = park->psMan;
        std::snprintf(man->pcEvalDir, sizeof(man->pcEvalDir), "%s", eval.c_str());
        std::snprintf(man->pcPatientName, sizeof(man->pcPatientName), "A <Patient> & Co");
        std::snprintf(man->pcPatientAge, sizeof(man->pcPatientAge), "71");
        man->bEvalDirCreated = 1;
        man->bPatientDataEntered = 1;
        ASSERT_EQ(TovixAlgCoreLogoReset(logo), 0);

        const int writesBefore = TovixAlgCoreLogoParkReportWritesOnThisThread();
        Frame mic(4), med(2), amb(2), lsp(2), medOut(2);
        long frames = 0;
        auto runUntil = [&](auto condition) {
            for (int k = 0; k < 200000 && !condition(); k++, frames++)
                TovixAlgCoreLogoProcess(logo, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), lsp.ptr.data(),
                                        medOut.ptr.data());
            return condition();
        };
        auto state = [&] { return TovixAlgCoreFieldLoad(&man->iState); };
        ASSERT_TRUE(runUntil([&] { return state() == PARKMAN_STATE_WAIT_START; }));
        TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
        for (int m = 0; m < 4; m++)
        {
            ASSERT_TRUE(runUntil([&] { return state() == PARKMAN_STATE_READY && !man->bNewMeasRequested; }));
            std::snprintf(man->pcGroupName, sizeof(man->pcGroupName), "%s", m / 2 ? "Second" : "First");
            std::snprintf(man->pcTestName, sizeof(man->pcTestName), "%s", m % 2 ? "Vowel" : "Text");
            std::snprintf(man->pcNoiseScenarioName, sizeof(man->pcNoiseScenarioName), "Silence");
            man->iGroupKind = 1;
            man->iTaskCode = m % 2 ? 1 : 2;
            man->iNoiseScenarioIndex = -1;
            man->bLoadScenario = 0;
            man->bScenarioReady = 1;
            man->bNewMeasRequested = 1;
            ASSERT_TRUE(runUntil([&] { return !man->bNewMeasRequested; }));
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
            ASSERT_TRUE(runUntil([&] { return state() == PARKMAN_STATE_RUNNING; }));
            long runUntilFrame = frames + 40;
            runUntil([&] { return frames >= runUntilFrame; });
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_TEST_DONE);
            ASSERT_TRUE(runUntil([&] { return state() == PARKMAN_STATE_READY; }));
        }
        TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_STOP);
        ASSERT_TRUE(runUntil([&] { return state() == PARKMAN_STATE_IDLE; }));
        const int frameWrites = TovixAlgCoreLogoParkReportWritesOnThisThread() - writesBefore;
        EXPECT_EQ(frameWrites, threads ? 0 : 6);

        // Freed at once: the writes still to come end first.
        EXPECT_EQ(TovixAlgCoreLogoFree(logo), 0);
        logo = nullptr;
        EXPECT_EQ(TovixAlgCoreLogoParkReportWritesOnThisThread() - writesBefore, threads ? 0 : 6);
        std::string page = readFileBytes(eval + kTovixParkSigproMainPage + ".html");
        EXPECT_NE(page.find("A &lt;Patient&gt; &amp; Co"), std::string::npos);
        const size_t footer = page.find("screen_footer");
        ASSERT_NE(footer, std::string::npos) << page.substr(page.size() > 400 ? page.size() - 400 : 0);
        EXPECT_LT(page.rfind("<table width=\"720\">"), footer);
        // The footer's time stamp (minutes) may differ between the runs.
        const size_t stamp = page.find("Evaluation performed at:");
        ASSERT_NE(stamp, std::string::npos);
        page.erase(stamp, page.find(" h. ", stamp) - stamp);
        pages[threads ? 1 : 0] = page;
        setTovixJobPool(nullptr);
        delete pool;
    }
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_GT(pages[0].size(), 1000u);
}

// With the workers busy the report writes wait, in page order: the task
// after the head waits in whole frames for the head (it refills the texts a
// section reads), the footer stays behind the last section, and the freed
// top leaves the page whole and in order.
TEST_F(ParkExam, ReportWritesWaitInPageOrderWhileTheWorkersAreBusy)
{
    TovixJobPool* pool = createJobPool(2, 16);
    setTovixJobPool(pool);
    WorkerGate gate;
    const std::string eval = folder + "busy/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(eval)));
    tTovixAlgCoreLogoPark* park = makeLogo();
    ASSERT_NE(park, nullptr);
    tTovixAlgCoreLogoParkMan* man = park->psMan;
    std::snprintf(man->pcEvalDir, sizeof(man->pcEvalDir), "%s", eval.c_str());
    std::snprintf(man->pcPatientName, sizeof(man->pcPatientName), "Held Patient");
    man->bEvalDirCreated = 1;
    man->bPatientDataEntered = 1;
    ASSERT_EQ(TovixAlgCoreLogoReset(logo), 0);
    const std::string pageName = eval + kTovixParkSigproMainPage + ".html";
    auto page = [&] {
        FILE* f = std::fopen(pageName.c_str(), "rb");
        if (f == nullptr)
            return std::string();
        std::fclose(f);
        return readFileBytes(pageName);
    };
    gate.hold(2);

    Frame mic(4), med(2), amb(2), lsp(2), medOut(2);
    auto frame = [&] {
        TovixAlgCoreLogoProcess(logo, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), lsp.ptr.data(),
                                medOut.ptr.data());
    };
    auto runUntil = [&](auto condition) {
        for (int k = 0; k < 200000 && !condition(); k++)
            frame();
        return condition();
    };
    auto state = [&] { return TovixAlgCoreFieldLoad(&man->iState); };
    auto announce = [&](const char* pcGroup) {
        std::snprintf(man->pcGroupName, sizeof(man->pcGroupName), "%s", pcGroup);
        std::snprintf(man->pcTestName, sizeof(man->pcTestName), "Text");
        std::snprintf(man->pcNoiseScenarioName, sizeof(man->pcNoiseScenarioName), "Silence");
        man->iGroupKind = 1;
        man->iTaskCode = 2;
        man->iNoiseScenarioIndex = -1;
        man->bLoadScenario = 0;
        man->bScenarioReady = 1;
        man->bNewMeasRequested = 1;
    };
    ASSERT_TRUE(runUntil([&] { return state() == PARKMAN_STATE_WAIT_START; }));
    EXPECT_EQ(man->bPatientDataEntered, 0);  // the head was asked for
    TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
    ASSERT_TRUE(runUntil([&] { return state() == PARKMAN_STATE_READY; }));
    announce("First");
    for (int k = 0; k < 50; k++)
        frame();
    // The head has not run: no page, and the task has not started.
    EXPECT_EQ(page().find("Held Patient"), std::string::npos);
    EXPECT_EQ(man->bNewMeasRequested, 1);
    EXPECT_EQ(state(), PARKMAN_STATE_READY);

    gate.open();
    ASSERT_TRUE(runUntil([&] { return !man->bNewMeasRequested; }));
    pool->waitUntilPendingAtMost(0);
    EXPECT_NE(page().find("Held Patient"), std::string::npos);

    // The section and the footer behind busy workers.
    gate.hold(2);
    TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
    ASSERT_TRUE(runUntil([&] { return state() == PARKMAN_STATE_RUNNING; }));
    for (int k = 0; k < 40; k++)
        frame();
    TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_TEST_DONE);
    ASSERT_TRUE(runUntil([&] { return state() == PARKMAN_STATE_READY; }));
    TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_STOP);
    ASSERT_TRUE(runUntil([&] { return state() == PARKMAN_STATE_IDLE; }));
    for (int k = 0; k < 20; k++)
        frame();
    EXPECT_EQ(page().find("<table width=\"720\">"), std::string::npos);
    EXPECT_EQ(page().find("screen_footer"), std::string::npos);

    gate.open();
    EXPECT_EQ(TovixAlgCoreLogoFree(logo), 0);
    logo = nullptr;
    const std::string whole = page();
    const size_t patient = whole.find("Held Patient"), heading = whole.find("<H2>First</H2>"),
                 table = whole.find("<table width=\"720\">"), footer = whole.find("screen_footer");
    ASSERT_NE(patient, std::string::npos);
    ASSERT_NE(heading, std::string::npos);
    ASSERT_NE(table, std::string::npos);
    ASSERT_NE(footer, std::string::npos);
    EXPECT_LT(patient, heading);
    EXPECT_LT(heading, table);
    EXPECT_LT(table, footer);
    setTovixJobPool(nullptr);
    delete pool;
}

}  // namespace

}  // namespace core_medsigpro_logo_parkexam_test
