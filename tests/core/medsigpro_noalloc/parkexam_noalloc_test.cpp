// A scripted Parkinson examination (three tasks, task starts and ends, the
// vowel-duration job, each task's WAV recording) allocates nothing on the
// processing thread after init: with a pool, and with jobs run at once
// (there without the WAV files, whose opening by the recordings module then
// runs inside the frame).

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
        long allocations = 0, frames = 0, transitions = 0;
        while (!exam.finished() && frames < 20000)
        {
            exam.gui();
            const long before = tovixTestThreadAllocations();
            const bool bTransition = exam.frame();
            transitions += bTransition ? 1 : 0;
            allocations += tovixTestThreadAllocations() - before;
            frames++;
            // A paced device gives the jobs a task's seconds; these frames
            // run back to back, so the jobs a transition submits (the WAV
            // recording's start and stop among them) are let finish before
            // the task runs on.
            if (scope.pool && (bTransition || TovixAlgCoreMeasrecRecBusy(TovixAlgCoreMeasrecRecGetCurrent()) ||
                               exam.man->iState == PARKMAN_STATE_READY))
                scope.pool->waitUntilPendingAtMost(0);
        }
        EXPECT_TRUE(exam.finished());
        EXPECT_EQ(exam.tasksDone(), 3);
        EXPECT_EQ(transitions, 6);
        EXPECT_EQ(allocations, 0) << "over " << frames << " frames";
        if (scope.pool)
            scope.pool->waitUntilPendingAtMost(0);
        for (const char* test : {"sustained_a_", "nordwind", "free"})
            EXPECT_EQ(QFileInfo::exists(QString::fromStdString(folder + "eval/analysis/" + test +
                                                               "/silence/internal_ppfAuxMicIn_0_ch_0.wav")),
                      wav)
                << test;
        TovixAlgCoreProfilerSetClock(nullptr, 0);
    }
}

}  // namespace
