// A scripted Parkinson examination (three tasks, task starts and ends, the
// vowel-duration job, each task's WAV recording) allocates nothing on the
// processing thread after init: with a pool, and with jobs run at once
// (there without the WAV files, whose opening by the recordings module then
// runs inside the frame).  The frames run back to back, with nothing waiting
// for the jobs: every task still gets its own whole WAV file.

#include "../medsigpro/logo/parkexam_script.h"

#include "core/measrec/measrec_rec.h"
#include "core/runtime/globals.h"
#include "core/runtime/jobs.h"

#include "alloc_counter.h"
#include "scoped_globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace
{

TEST(ParkExamNoAlloc, ProcessingThreadAllocatesNothingOverAWholeExamination)
{
    for (int threads : {0, 2})
    {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const bool wav = threads > 0;
        struct PoolScope
        {
            std::unique_ptr<TovixJobPool> pool;
            ~PoolScope()
            {
                if (pool)
                    pool->waitUntilPendingAtMost(0);
                setTovixJobPool(nullptr);
            }
        } scope{std::unique_ptr<TovixJobPool>(threads > 0 ? createJobPool(threads, 64) : nullptr)};
        setTovixJobPool(scope.pool.get());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString() + "/";
        ScopedGlobals globals(folder);
        TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
        ParkExamScript exam;
        ASSERT_TRUE(exam.init(folder, 64, 44100.0f));
        exam.wav = wav;
        MessageCapture capture;
        long allocations = 0, frames = 0, transitions = 0;
        // Frames back to back: the jobs (the WAV recording's start and stop,
        // the vowel-duration scan) run while the frames go on.
        while (!exam.finished() && frames < 200000)
        {
            exam.gui();
            const long before = tovixTestThreadAllocations();
            transitions += exam.frame() ? 1 : 0;
            allocations += tovixTestThreadAllocations() - before;
            frames++;
        }
        EXPECT_TRUE(exam.finished());
        EXPECT_EQ(exam.tasksDone(), 3);
        EXPECT_EQ(transitions, 6);
        EXPECT_EQ(allocations, 0) << "over " << frames << " frames";
        // The last task's stop is served by the frames that follow.
        for (long k = 0; k < 50000000 && TovixAlgCoreMeasrecRecBusy(exam.measrec); k++)
            exam.recordings();
        EXPECT_FALSE(TovixAlgCoreMeasrecRecBusy(exam.measrec));
        EXPECT_FALSE(capture.contains("Parkinson Recording")) << capture.dump();
        EXPECT_EQ(capture.count("Recording started. Using 1 internal signals."), wav ? 3 : 0) << capture.dump();
        EXPECT_EQ(capture.count("Finished recording of 1 internal signals."), wav ? 3 : 0) << capture.dump();
        std::string wavs;
        for (const char* test : {"sustained_a_", "nordwind", "free"})
        {
            const std::string name = folder + "eval/analysis/" + test + "/silence/internal_ppfAuxMicIn_0_ch_0.wav";
            EXPECT_EQ(QFileInfo::exists(QString::fromStdString(name)), wav) << test;
            wavs += " " + name;
        }
        if (wav)
        {
            const std::string out = runPythonScript(
                readFileBytes(TOVIX_TEST_SOURCE_DIR "/../medsigpro/logo/parkexam_wav_check.py"),
                folder + "parkexam_wav_check.py", "64" + wavs);
            EXPECT_NE(out.find("\nOK"), std::string::npos) << out;
        }
        TovixAlgCoreProfilerSetClock(nullptr, 0);
    }
}

}  // namespace
