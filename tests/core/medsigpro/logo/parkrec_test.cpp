// Parkinson recording: sizes at 64 and 256 samples, bit-exact full-rate and
// result stores, the decimated stores appending what the converters
// deliver, the overflow message rate-limited, and the WAV file of a task
// written by the real recordings module into the task's folder (read back
// with Python's wave module), with the recordings path restored afterwards.

#include "core/measrec/measrec_rec.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"
#include "core/runtime/message.h"
#include "parkchain_fixture.h"
#include "worker_gate.h"

#include <QDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace core_medsigpro_logo_parkrec_test {

namespace
{

const double kPi = 3.14159265358979323846;
const float fs = 44100.0f;

int64_t gClock = 1;
int64_t fixedClock()
{
    return gClock;
}

class ParkRec : public ParkChainFixture
{
protected:
    void TearDown() override
    {
        TovixAlgCoreMessageSetClock(nullptr);
        ParkChainFixture::TearDown();
    }
    // Rows of a frame of the test signals: microphone r is a sine of
    // 50 (r + 1) Hz; medical rows and ambience rows ramps.
    struct Frame
    {
        Frame(int rows, int F) : data(size_t(rows), std::vector<float>(size_t(F)))
        {
            for (auto& r : data)
                ptr.push_back(r.data());
        }
        std::vector<std::vector<float>> data;
        std::vector<float*> ptr;
    };
    static float mic(int r, long n) { return float(0.5 * std::sin(2 * kPi * 50.0 * (r + 1) * double(n) / fs)); }

    // A pool published for one scope (none for 0 threads: jobs run at once).
    struct PublishedPool
    {
        explicit PublishedPool(int threads) : pool(threads ? createJobPool(threads, 64) : nullptr)
        {
            setTovixJobPool(pool.get());
        }
        ~PublishedPool()
        {
            if (pool)
                pool->waitUntilPendingAtMost(0);
            setTovixJobPool(nullptr);
        }
        std::unique_ptr<TovixJobPool> pool;
    };

    // A recording of two microphones with the program's recordings module
    // (no device paces the frames: the writer sets the pace) in a core
    // context, and a manager naming the task "Analysis", "Sustained /a:/",
    // "Silence" below the evaluation folder.  Freed before the pool goes.
    struct WavRig
    {
        WavRig(ParkRec* t, int F, const std::string& evalFolder) : eval(evalFolder)
        {
            core = TovixAlgCoreMemmanInit(t->root, "Algcore", "Algorithmic core");
            measrec = TovixAlgCoreMeasrecRecInit(core, t->profiler, nullptr, F, fs, core);
            if (measrec != nullptr)
                measrec->bWaitForWriter = 1;
            ps = TovixAlgCoreLogoParkRecInit(core, t->profiler, F, fs, 2, 0, 0);
            std::snprintf(man->pcEvalDir, sizeof(man->pcEvalDir), "%s", eval.c_str());
            std::snprintf(man->pcGroupName, sizeof(man->pcGroupName), "Analysis");
            std::snprintf(man->pcTestName, sizeof(man->pcTestName), "Sustained /a:/");
            std::snprintf(man->pcNoiseScenarioName, sizeof(man->pcNoiseScenarioName), "Silence");
        }
        ~WavRig()
        {
            EXPECT_EQ(TovixAlgCoreLogoParkRecFree(ps), 0);
            EXPECT_EQ(TovixAlgCoreMeasrecRecFree(measrec), 0);
            TovixAlgCoreMemmanDeinit(core);
        }
        bool made() const { return measrec != nullptr && ps != nullptr; }

        std::string eval;
        tTovixAlgCoreMemManagement* core = nullptr;
        tTovixAlgCoreMeasrecRec* measrec = nullptr;
        tTovixAlgCoreLogoParkRec* ps = nullptr;
        std::unique_ptr<tTovixAlgCoreLogoParkMan> man{new tTovixAlgCoreLogoParkMan()};
    };
};

TEST_F(ParkRec, StoresEveryFrameBitExactAndDecimatesWhatTheConvertersDeliver)
{
    struct Case
    {
        int F;
        int maxFrames;   // at the default 2 minutes
        int maxOut;      // decimated samples per frame at most
        int medical;
    };
    for (const Case& c : {Case{64, 82688, 1, 0}, Case{256, 20672, 2, 2}})
    {
        SCOPED_TRACE("frame " + std::to_string(c.F));
        tTovixAlgCoreLogoParkRec* ps = TovixAlgCoreLogoParkRecInit(root, profiler, c.F, fs, 2, c.medical, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iMaxFrames, c.maxFrames);
        EXPECT_EQ(ps->iMaxOut, c.maxOut);
        EXPECT_EQ(ps->psSrcMed != nullptr, c.medical > 0);
        Frame micF(2, c.F), medF(2, c.F), ambF(1, c.F);
        std::vector<float> pre(size_t(c.F));
        const int frames = 2 * 44100 / c.F;  // two seconds
        for (int task = 0; task < 2; task++)
        {
            EXPECT_EQ(TovixAlgCoreLogoParkRecReset(ps), 0);
            for (int k = 0; k < frames; k++)
            {
                for (int n = 0; n < c.F; n++)
                {
                    const long t = long(k) * c.F + n;
                    for (int r = 0; r < 2; r++)
                    {
                        micF.data[size_t(r)][size_t(n)] = mic(r, t);
                        medF.data[size_t(r)][size_t(n)] = float(r + 1) * 0.25f;
                    }
                    ambF.data[0][size_t(n)] = 0.1f;
                    pre[size_t(n)] = mic(0, t) * 0.5f;
                }
                const float results[3] = {float(k), -1.0f, float(task)};
                TovixAlgCoreLogoParkRecProcess(ps, nullptr, results, micF.ptr.data(),
                                               c.medical ? medF.ptr.data() : nullptr, pre.data(), ambF.ptr.data());
            }
            ASSERT_EQ(ps->iCounterFrames, frames);
            for (long t = 0; t < long(frames) * c.F; t++)
                ASSERT_EQ(ps->pfMicInForNorm[t], mic(0, t)) << t;
            for (int k = 0; k < frames; k++)
            {
                ASSERT_EQ(ps->ppfAnalysisResults[0][k], float(k));
                ASSERT_EQ(ps->ppfAnalysisResults[2][k], float(task));
            }
            // Every decimated sample delivered is kept: 1 of 128 inputs.
            const int expected = frames * c.F / 128;
            for (int g : {TOVIX_PARKREC_MIC, TOVIX_PARKREC_PREPROC, TOVIX_PARKREC_AMBSIM})
                EXPECT_NEAR(ps->iDecimated[g], expected, 2) << g;
            EXPECT_EQ(ps->iDecimated[TOVIX_PARKREC_MED], c.medical ? ps->iDecimated[TOVIX_PARKREC_MIC] : 0);
            // A 50 Hz sine keeps its level through the decimation to 344.5 Hz
            // (second half, after the filters' start).
            const int D = ps->iDecimated[TOVIX_PARKREC_MIC];
            double power = 0.0;
            for (int i = D / 2; i < D; i++)
                power += double(ps->ppfInput[0][i]) * ps->ppfInput[0][i];
            const double rmsDb = 10 * std::log10(power / (D - D / 2) / (0.125));
            EXPECT_NEAR(rmsDb, 0.0, 0.5) << "50 Hz level after decimation";
            if (c.medical)
            {
                EXPECT_NEAR(ps->ppfMedInput[1][D - 1], 0.5f, 0.01f);
            }
        }
        EXPECT_EQ(TovixAlgCoreLogoParkRecFree(ps), 0);
    }
}

TEST_F(ParkRec, TaskLongerThanTheMaximumKeepsItsFirstFramesAndSaysSoOncePerSecond)
{
    TovixAlgCoreMessageSetClock(fixedClock);
    write("parksigpro.ini", "REC fMaxRecLengthInMin = 0.01\r\n");
    const int F = 64;
    tTovixAlgCoreLogoParkRec* ps = TovixAlgCoreLogoParkRecInit(root, profiler, F, fs, 1, 0, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iMaxFrames, 413);  // 0.6 s: 413.4375 frames
    TovixAlgCoreLogoParkRecReset(ps);
    Frame micF(1, F);
    std::vector<float> pre(size_t(F), 0.0f);
    const float results[3] = {1.0f, 2.0f, 3.0f};
    MessageCapture capture;
    for (int k = 0; k < 500; k++)
    {
        std::fill(micF.data[0].begin(), micF.data[0].end(), float(k));
        TovixAlgCoreLogoParkRecProcess(ps, nullptr, results, micF.ptr.data(), nullptr, pre.data(), nullptr);
    }
    EXPECT_EQ(ps->iCounterFrames, 413);
    EXPECT_EQ(ps->pfMicInForNorm[413 * F - 1], 412.0f);
    EXPECT_EQ(capture.count("Parkinson Recording: iCounterFrames too large.", TOVIX_MESSAGE_ERROR), 1)
        << capture.dump();
    // No recordings module: the task window's Start gives a warning and the
    // frames are still stored.
    ps->bNewRecordingFolder = 1;
    TovixAlgCoreLogoParkRecReset(ps);
    TovixAlgCoreLogoParkRecProcess(ps, nullptr, results, micF.ptr.data(), nullptr, pre.data(), nullptr);
    EXPECT_EQ(ps->bNewRecordingFolder, 0);
    EXPECT_EQ(ps->iCounterFrames, 1);
    EXPECT_TRUE(capture.contains("no recordings module", TOVIX_MESSAGE_WARNING)) << capture.dump();
    EXPECT_EQ(TovixAlgCoreLogoParkRecFree(ps), 0);
}

// A sustained vowel recorded frame by frame is scanned by the job after the
// task (pool and no pool); the next task start waits for the job.
TEST_F(ParkRec, VowelDurationOfTheRecordedTask)
{
    const std::string out = python("parksigana_ref.py", "vowel " + folder + "vowel.f32 44100");
    long S = -1, E = -1;
    ASSERT_EQ(std::sscanf(out.c_str(), "S %ld E %ld", &S, &E), 2) << out;
    const std::vector<float> x = readRawValues<float>(folder + "vowel.f32");
    const int F = 64;
    for (int threads : {0, 2})
    {
        SCOPED_TRACE("threads " + std::to_string(threads));
        TovixJobPool* pool = threads ? createJobPool(threads, 8) : nullptr;
        setTovixJobPool(pool);
        tTovixAlgCoreLogoParkRec* ps = TovixAlgCoreLogoParkRecInit(root, profiler, F, fs, 1, 0, 0);
        ASSERT_NE(ps, nullptr);
        TovixAlgCoreLogoParkRecReset(ps);
        Frame micF(1, F);
        std::vector<float> pre(size_t(F), 0.0f);
        float results[3] = {0.0f, -1.0f, -1.0f};
        for (size_t k = 0; k + F <= x.size(); k += F)
        {
            std::memcpy(micF.data[0].data(), x.data() + k, sizeof(float) * F);
            TovixAlgCoreLogoParkRecProcess(ps, nullptr, results, micF.ptr.data(), nullptr, pre.data(), nullptr);
        }
        TovixAlgCoreLogoParkRecSubmitVowelDuration(ps, &results[2]);
        TovixAlgCoreLogoParkRecReset(ps);  // the next task: waits for the scan
        EXPECT_EQ(ps->sScan.iStart, S);
        EXPECT_EQ(ps->sScan.iEnd, E);
        EXPECT_NEAR(results[2], 3.0f, 0.02f);
        EXPECT_EQ(TovixAlgCoreLogoParkRecFree(ps), 0);
        setTovixJobPool(nullptr);
        delete pool;
    }
}

// The task's microphone goes to <evaluation folder>/analysis/sustained_a_/
// silence/internal_ppfAuxMicIn_0_ch_0.wav through the recordings module, with
// its jobs run at once and on a pool, at 64 and 256 samples per frame; the
// recordings path is the program's own again after the task.
TEST_F(ParkRec, TaskWavGoesIntoItsFolderThroughTheRecordingsModule)
{
    struct Case
    {
        int threads;  // 0: jobs run at once
        int F;
    };
    for (const Case& c : {Case{0, 64}, Case{2, 64}, Case{2, 256}})
    {
        const int threads = c.threads;
        const int F = c.F;
        SCOPED_TRACE("threads " + std::to_string(threads) + " frame " + std::to_string(F));
        PublishedPool published(threads);
        TovixJobPool* pool = published.pool.get();
        WavRig rig(this, F, folder + "eval" + std::to_string(threads) + "_" + std::to_string(F) + "/");
        ASSERT_TRUE(rig.made());
        tTovixAlgCoreLogoParkRec* ps = rig.ps;
        tTovixAlgCoreMeasrecRec* measrec = rig.measrec;
        const std::string before = TovixAlgCoreGetGlobals()->pcRecordingsPath;

        const int frames = 300;
        std::vector<float> signal(size_t(frames) * F);
        for (size_t n = 0; n < signal.size(); n++)
            signal[n] = float(0.7 * std::sin(2 * kPi * 440.0 * double(n) / fs));
        writeFileBytes(folder + "signal.f32",
                       std::string(reinterpret_cast<const char*>(signal.data()), signal.size() * 4));
        TovixAlgCoreLogoParkRecReset(ps);
        ps->bNewRecordingFolder = 1;
        Frame micF(2, F);
        std::vector<float> pre(size_t(F), 0.0f);
        const float results[3] = {0.0f, -1.0f, -1.0f};
        MessageCapture capture;
        for (int k = 0; k < frames; k++)
        {
            std::memcpy(micF.data[0].data(), signal.data() + size_t(k) * F, sizeof(float) * F);
            TovixAlgCoreLogoParkRecProcess(ps, rig.man.get(), results, micF.ptr.data(), nullptr, pre.data(),
                                           nullptr);
            TovixAlgCoreMeasrecRecProcess(measrec);
            if (k == 0 && pool)
                pool->waitUntilPendingAtMost(0);  // the start job opens the file before the next frame
        }
        TovixAlgCoreLogoParkRecEndTask(ps);
        EXPECT_EQ(std::string(TovixAlgCoreGetGlobals()->pcRecordingsPath), before);
        TovixAlgCoreMeasrecRecProcess(measrec);  // serves the stop
        if (pool)
            pool->waitUntilPendingAtMost(0);
        EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(measrec));
        EXPECT_FALSE(capture.contains("Parkinson Recording")) << capture.dump();
        // The request of the first frame is served after it: the file holds
        // frames 1 .. 299.
        const std::string wav = rig.eval + "analysis/sustained_a_/silence/internal_ppfAuxMicIn_0_ch_0.wav";
        const std::string out = python("parkrec_wav_check.py", wav + " " + folder + "signal.f32 " +
                                                                   std::to_string(F) + " 44100");
        EXPECT_NE(out.find("frames " + std::to_string((frames - 1) * F)), std::string::npos) << out;
        EXPECT_NE(out.find("\nOK"), std::string::npos) << out;
    }
}

// A task that ends before its WAV recording's start job ran (every worker
// held): the stop waits behind the start, the recordings path and the task's
// folder stay as the start left them until its job has read them, and the
// next task waits in frames until the stop has been served.  Each task gets
// its own whole file, nothing is refused, and the program's recordings path
// is its own again.
TEST_F(ParkRec, TaskEndingBeforeItsWavStartRanStillGetsItsOwnFile)
{
    const int F = 64;
    PublishedPool published(2);
    WavRig rig(this, F, folder + "eval/");
    ASSERT_TRUE(rig.made());
    tTovixAlgCoreLogoParkRec* ps = rig.ps;
    tTovixAlgCoreMeasrecRec* measrec = rig.measrec;
    const std::string eval = rig.eval;
    tTovixAlgCoreLogoParkMan* man = rig.man.get();
    const std::string before = TovixAlgCoreGetGlobals()->pcRecordingsPath;
    auto path = [] { return std::string(TovixAlgCoreGetGlobals()->pcRecordingsPath); };
    MessageCapture capture;
    Frame micF(2, F);
    std::vector<float> pre(size_t(F), 0.0f);
    const float results[3] = {0.0f, -1.0f, -1.0f};
    long n = 0;
    auto taskFrame = [&] {
        for (int r = 0; r < 2; r++)
            for (int i = 0; i < F; i++)
                micF.data[size_t(r)][size_t(i)] = mic(r, n + i);
        n += F;
        TovixAlgCoreLogoParkRecProcess(ps, man, results, micF.ptr.data(), nullptr, pre.data(), nullptr);
        TovixAlgCoreMeasrecRecProcess(measrec);
    };
    // Frames between tasks, back to back, until the next task may start (a
    // generous bound turns a hang into a failure).
    auto untilTaskMayStart = [&] {
        for (long k = 0; k < 50000000 && TovixAlgCoreLogoParkRecHoldsTaskStart(ps); k++)
            TovixAlgCoreMeasrecRecProcess(measrec);
        return !TovixAlgCoreLogoParkRecHoldsTaskStart(ps);
    };

    WorkerGate gate;
    gate.hold(2);
    TovixAlgCoreLogoParkRecReset(ps);
    ps->bNewRecordingFolder = 1;
    for (int k = 0; k < 20; k++)
        taskFrame();
    TovixAlgCoreLogoParkRecEndTask(ps);
    EXPECT_TRUE(TovixAlgCoreMeasrecRecStartPending(measrec));
    for (int k = 0; k < 10; k++)
    {
        EXPECT_TRUE(TovixAlgCoreLogoParkRecHoldsTaskStart(ps));
        TovixAlgCoreMeasrecRecProcess(measrec);
    }
    EXPECT_EQ(path(), eval + "analysis/sustained_a_/");  // still the task's, for its start job
    gate.open();
    ASSERT_TRUE(untilTaskMayStart());
    EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(measrec));
    EXPECT_EQ(path(), before);

    // The next task, in a folder of its own; its jobs run while it does.
    std::snprintf(man->pcTestName, sizeof(man->pcTestName), "Nordwind");
    TovixAlgCoreLogoParkRecReset(ps);
    ps->bNewRecordingFolder = 1;
    for (int k = 0; k < 30; k++)
        taskFrame();
    TovixAlgCoreLogoParkRecEndTask(ps);
    ASSERT_TRUE(untilTaskMayStart());
    EXPECT_EQ(path(), before);
    EXPECT_FALSE(capture.contains("Parkinson Recording")) << capture.dump();
    EXPECT_EQ(capture.count("Recording started. Using 1 internal signals."), 2);
    EXPECT_EQ(capture.count("Finished recording of 1 internal signals."), 2);
    const std::string out =
        python("parkexam_wav_check.py", std::to_string(F) + " " + eval +
                                            "analysis/sustained_a_/silence/internal_ppfAuxMicIn_0_ch_0.wav " + eval +
                                            "analysis/nordwind/silence/internal_ppfAuxMicIn_0_ch_0.wav");
    EXPECT_NE(out.find("\nOK"), std::string::npos) << out;
}

}  // namespace

}  // namespace core_medsigpro_logo_parkrec_test
