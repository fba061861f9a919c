// Parkinson top, the faults mended in its frame: a frame skipped while the
// GUI holds the measurement (also with a command pending) writes nothing and
// says "Loading active" at most once a second; the loudspeaker selection
// reads silence for the speech-therapy input when the therapy is off; the
// next task's recording reset waits in frames for the last task's
// vowel-duration scan; a task stopped while it runs ends its WAV recording
// at idle; a report page that cannot be opened is reported.

#include "core/common/sigsel.h"
#include "core/measrec/measrec_rec.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "parkchain_fixture.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace core_medsigpro_logo_parksigpro_test {

namespace
{

std::atomic<int64_t> gParkClockNs{1};
int64_t parkClock()
{
    return gParkClockNs.load();
}

struct ParkFrame
{
    explicit ParkFrame(int rows, float fill = 0.0f) : data(size_t(rows), std::vector<float>(64, fill))
    {
        for (auto& r : data)
            ptr.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptr;
};

class ParkTop : public ParkChainFixture
{
protected:
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreLogoParkFree(ps), 0);
        }
        ps = nullptr;
        if (measrec != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMeasrecRecFree(measrec), 0);
        }
        measrec = nullptr;
        TovixAlgCoreMessageSetClock(nullptr);
        setTovixJobPool(nullptr);
        ParkChainFixture::TearDown();
    }
    tTovixAlgCoreLogoPark* init(const std::string& switches)
    {
        write("parksigpro.ini", switches);
        ps = TovixAlgCoreLogoParkInit(root, profiler, 64, 44100.0f, 2, 4, 2, 2, nullptr);
        return ps;
    }
    void frame()
    {
        TovixAlgCoreLogoParkProcess(ps, mic.ptr.data(), med.ptr.data(), amb.ptr.data(), lsp.ptr.data(),
                                    medOut.ptr.data());
    }
    // Reset, armed, ready.
    void toReady()
    {
        ASSERT_EQ(TovixAlgCoreLogoParkReset(ps), 0);
        frame();
        TovixAlgCoreLogoParkManPost(ps->psMan, PARKMAN_EVENT_START);
        frame();
        ASSERT_EQ(ps->psMan->iState, PARKMAN_STATE_READY);
    }
    void announce(int iTaskCode)
    {
        tTovixAlgCoreLogoParkMan* man = ps->psMan;
        ASSERT_TRUE(TovixAlgCoreLogoParkManGuiTryLock(man));
        std::snprintf(man->pcGroupName, sizeof(man->pcGroupName), "Analysis");
        std::snprintf(man->pcTestName, sizeof(man->pcTestName), "Vowel");
        std::snprintf(man->pcNoiseScenarioName, sizeof(man->pcNoiseScenarioName), "Silence");
        man->iGroupKind = 1;
        man->iTaskCode = iTaskCode;
        man->bScenarioReady = 1;
        man->bNewMeasRequested = 1;
        TovixAlgCoreLogoParkManGuiUnlock(man);
    }
    tTovixAlgCoreLogoPark* ps = nullptr;
    tTovixAlgCoreMeasrecRec* measrec = nullptr;  // the program's recordings module, where a test makes one
    ParkFrame mic{4, 0.25f}, med{2, 0.5f}, amb{2}, lsp{2, 9.0f}, medOut{2, 9.0f};
};

TEST_F(ParkTop, FramesSkippedWhileTheGuiWritesLeaveEverythingAndSaySoOnceASecond)
{
    ASSERT_NE(init("bManagerEnabled = 1\r\nbSigselEnabled = 1\r\nbSiggenEnabledLsp = 1\r\nbSiggenEnabledMed = 1\r\n"),
              nullptr);
    toReady();
    TovixAlgCoreLogoParkManPost(ps->psMan, PARKMAN_EVENT_START);
    frame();
    ASSERT_EQ(ps->psMan->iState, PARKMAN_STATE_RUNNING);
    TovixAlgCoreMessageSetClock(parkClock);
    for (auto& r : lsp.data)
        std::fill(r.begin(), r.end(), 9.0f);
    for (auto& r : medOut.data)
        std::fill(r.begin(), r.end(), 9.0f);
    // The GUI holds the word with a stop pending.
    ASSERT_TRUE(TovixAlgCoreLogoParkManGuiTryLock(ps->psMan));
    TovixAlgCoreLogoParkManPost(ps->psMan, PARKMAN_EVENT_TEST_DONE);
    MessageCapture messages;
    for (int second = 0; second < 3; second++)
    {
        for (int k = 0; k < 700; k++)
            frame();
        gParkClockNs += 1000000000;
    }
    EXPECT_EQ(messages.count("Loading active", TOVIX_MESSAGE_INFO), 3) << messages.dump();
    EXPECT_EQ(ps->psMan->iState, PARKMAN_STATE_RUNNING);
    EXPECT_EQ(ps->psMan->iCommand, PARKMAN_EVENT_TEST_DONE);
    EXPECT_EQ(ps->psMan->bCoreBusy, 0);
    for (int r = 0; r < 2; r++)
        for (int n = 0; n < 64; n++)
        {
            ASSERT_EQ(lsp.data[size_t(r)][size_t(n)], 9.0f);
            ASSERT_EQ(medOut.data[size_t(r)][size_t(n)], 9.0f);
        }
    // Released: the stop is served by the next frame.
    TovixAlgCoreLogoParkManGuiUnlock(ps->psMan);
    frame();
    EXPECT_EQ(ps->psMan->iState, PARKMAN_STATE_FINISHED);
    EXPECT_EQ(ps->psMan->bGuiWriting, 0);
}

TEST_F(ParkTop, SelectionReadsSilenceForTheSpeechTherapyWhenItIsOff)
{
    ASSERT_NE(init("bManagerEnabled = 1\r\nbSigselEnabled = 1\r\n"), nullptr);
    ASSERT_EQ(ps->psSpeechTherapy, nullptr);
    ASSERT_NE(ps->ppfSpeechTherapyOutput, nullptr);
    // Loudspeaker 0 takes the speech therapy, loudspeaker 1 microphone 1.
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps->psSigsel, 0, 0, 1, 0), 0);
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps->psSigsel, 0, 1, 0, 1), 0);
    toReady();
    TovixAlgCoreLogoParkManPost(ps->psMan, PARKMAN_EVENT_START);
    frame();
    ASSERT_EQ(ps->psMan->iState, PARKMAN_STATE_RUNNING);
    frame();
    for (int n = 0; n < 64; n++)
    {
        ASSERT_EQ(lsp.data[0][size_t(n)], 0.0f);
        ASSERT_EQ(lsp.data[1][size_t(n)], mic.data[1][size_t(n)]);
    }
}

std::atomic<bool> gRelease{false};
void holdPool(void*, int)
{
    while (!gRelease.load())
        std::this_thread::yield();
}

TEST_F(ParkTop, NextTaskStartWaitsInFramesForTheVowelScan)
{
    ASSERT_NE(init("bManagerEnabled = 1\r\nbRecordingEnabled = 1\r\nREC fMaxRecLengthInMin = 0.1\r\n"), nullptr);
    TovixJobPool* pool = createJobPool(1, 8);
    setTovixJobPool(pool);
    toReady();
    announce(1);
    frame();  // the task starts
    ASSERT_EQ(ps->psMan->bNewMeasRequested, 0);
    TovixAlgCoreLogoParkManPost(ps->psMan, PARKMAN_EVENT_START);
    for (int k = 0; k < 50; k++)
        frame();
    ASSERT_EQ(ps->psRec->iCounterFrames, 50);
    // The pool's one thread is busy: the scan submitted at the task's end
    // waits behind it.
    gRelease = false;
    tTovixAlgCoreJob blocker = TovixAlgCoreJobmanAddJob(holdPool, nullptr, 0, false);
    ASSERT_NE(blocker.psRecord, nullptr);
    TovixAlgCoreLogoParkManPost(ps->psMan, PARKMAN_EVENT_TEST_DONE);
    frame();  // task end: scan submitted, advance posted
    frame();
    ASSERT_EQ(ps->psMan->iState, PARKMAN_STATE_READY);
    announce(2);
    for (int k = 0; k < 100; k++)
        frame();
    EXPECT_TRUE(TovixAlgCoreLogoParkRecScanRunning(ps->psRec));
    EXPECT_EQ(ps->psMan->bNewMeasRequested, 1);   // not started
    EXPECT_EQ(ps->psRec->iCounterFrames, 50);     // not reset
    gRelease = true;
    pool->waitUntilPendingAtMost(0);
    frame();
    EXPECT_EQ(ps->psMan->bNewMeasRequested, 0);   // started
    EXPECT_EQ(ps->psRec->iCounterFrames, 0);
    EXPECT_NEAR(ps->pfAnaResults[2], -1.0f, 0.0f);  // a silent task has no vowel
    setTovixJobPool(nullptr);
    delete pool;
}

// A task stopped while it runs (the manager's Stop) has no task end: its
// WAV recording ends when the manager goes idle, and the next
// examination's first task records into its own folder.  Frames back to
// back, the jobs on a pool; every file whole, nothing refused, and the
// program's recordings path its own again.
TEST_F(ParkTop, ATaskStoppedWhileItRunsEndsItsWavRecordingAtIdle)
{
    ASSERT_NE(init("bManagerEnabled = 1\r\nbRecordingEnabled = 1\r\nREC fMaxRecLengthInMin = 0.1\r\n"), nullptr);
    struct PoolScope
    {
        TovixJobPool* pool = createJobPool(2, 16);
        PoolScope() { setTovixJobPool(pool); }
        ~PoolScope()
        {
            pool->waitUntilPendingAtMost(0);
            setTovixJobPool(nullptr);
            delete pool;
        }
    } scope;
    measrec = TovixAlgCoreMeasrecRecInit(root, profiler, nullptr, 64, 44100.0f, root);
    ASSERT_NE(measrec, nullptr);
    measrec->bWaitForWriter = 1;
    tTovixAlgCoreLogoParkMan* man = ps->psMan;
    const std::string eval = folder + "eval/";
    std::snprintf(man->pcEvalDir, sizeof(man->pcEvalDir), "%s", eval.c_str());
    const std::string before = TovixAlgCoreGetGlobals()->pcRecordingsPath;
    MessageCapture capture;
    auto recordedFrame = [&] {
        frame();
        TovixAlgCoreMeasrecRecProcess(measrec);
    };
    auto runUntil = [&](auto condition) {
        for (long k = 0; k < 50000000 && !condition(); k++)
            recordedFrame();
        return condition();
    };
    auto task = [&](const char* pcTest) {
        announce(2);
        std::snprintf(man->pcTestName, sizeof(man->pcTestName), "%s", pcTest);
        ASSERT_TRUE(runUntil([&] { return man->bNewMeasRequested == 0; }));  // the task starts
        ps->psRec->bNewRecordingFolder = 1;  // the task window's Start
        TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
        for (int k = 0; k < 30; k++)
            recordedFrame();
        ASSERT_EQ(man->iState, PARKMAN_STATE_RUNNING);
    };
    toReady();
    task("Stopped");
    TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_STOP);
    ASSERT_TRUE(runUntil([&] { return man->iState == PARKMAN_STATE_IDLE && !TovixAlgCoreMeasrecRecBusy(measrec); }));
    ASSERT_TRUE(runUntil([&] { return !TovixAlgCoreLogoParkRecHoldsTaskStart(ps->psRec); }));
    EXPECT_EQ(std::string(TovixAlgCoreGetGlobals()->pcRecordingsPath), before);

    TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
    ASSERT_TRUE(runUntil([&] { return man->iState == PARKMAN_STATE_WAIT_START; }));
    TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
    ASSERT_TRUE(runUntil([&] { return man->iState == PARKMAN_STATE_READY; }));
    task("Next");
    TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_TEST_DONE);
    ASSERT_TRUE(runUntil([&] {
        return man->iState == PARKMAN_STATE_READY && !TovixAlgCoreLogoParkRecHoldsTaskStart(ps->psRec);
    }));
    EXPECT_EQ(std::string(TovixAlgCoreGetGlobals()->pcRecordingsPath), before);
    EXPECT_FALSE(capture.contains("Parkinson Recording")) << capture.dump();
    EXPECT_EQ(capture.count("Recording started. Using 1 internal signals."), 2);
    EXPECT_EQ(capture.count("Finished recording of 1 internal signals."), 2);
    const std::string out = python("parkexam_wav_check.py",
                                   "64 " + eval + "analysis/stopped/silence/internal_ppfAuxMicIn_0_ch_0.wav " + eval +
                                       "analysis/next/silence/internal_ppfAuxMicIn_0_ch_0.wav");
    EXPECT_NE(out.find("\nOK"), std::string::npos) << out;
}

// The signal analysis writes the recording's results: without the
// recording it does not run (it used to write three results into an empty
// array and corrupt the heap).
TEST_F(ParkTop, SignalAnalysisWithoutTheRecordingDoesNotRun)
{
    ASSERT_NE(init("bManagerEnabled = 1\r\nbSigAnaEnabled = 1\r\nbSiganaPreproEnabled = 1\r\n"), nullptr);
    ASSERT_EQ(ps->psRec, nullptr);
    ASSERT_NE(ps->psSigana, nullptr);
    toReady();
    TovixAlgCoreLogoParkManPost(ps->psMan, PARKMAN_EVENT_START);
    for (int k = 0; k < 300; k++)
        frame();
    EXPECT_EQ(ps->psMan->iState, PARKMAN_STATE_RUNNING);
    TovixAlgCoreLogoParkManPost(ps->psMan, PARKMAN_EVENT_TEST_DONE);
    frame();
    frame();
    EXPECT_EQ(ps->psMan->iState, PARKMAN_STATE_READY);
    EXPECT_EQ(TovixAlgCoreLogoParkFree(ps), 0);
    ps = nullptr;
}

TEST_F(ParkTop, ReportPageThatCannotBeOpenedIsReported)
{
    ASSERT_NE(init("bManagerEnabled = 1\r\nbHtmlOutputActive = 1\r\n"), nullptr);
    write("plainfile", "x");
    tTovixAlgCoreLogoParkMan* man = ps->psMan;
    // The folder's parent is a regular file: nothing can be made there.
    std::snprintf(man->pcEvalDir, sizeof(man->pcEvalDir), "%splainfile/eval/", folder.c_str());
    man->bEvalDirCreated = 1;
    man->bPatientDataEntered = 1;
    MessageCapture messages;
    frame();
    frame();
    EXPECT_EQ(man->bPatientDataEntered, 0);
    EXPECT_EQ(messages.count("plainfile/eval/parkinson_analysis_main.html could not be opened",
                             TOVIX_MESSAGE_WARNING),
              1)
        << messages.dump();
}

}  // namespace

}  // namespace core_medsigpro_logo_parksigpro_test
