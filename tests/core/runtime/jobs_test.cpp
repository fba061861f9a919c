#include "core/runtime/jobs.h"

#include "test_support.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

namespace {

void addOne(void* ctx, int arg)
{
    static_cast<std::atomic<int>*>(ctx)->fetch_add(arg);
}

// A job that counts its start and then blocks until the gate opens; the
// test waits on the condition variable for the starts it expects.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool isOpen = false;
    int started = 0;
    std::atomic<int> finished{0};

    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            isOpen = true;
        }
        changed.notify_all();
    }
    bool opened()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return isOpen;
    }
    // True once n jobs have started; false only if that never happens (a
    // generous bound that turns a hang into a failure).
    bool waitStarted(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return started >= n; });
    }
    int startedCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return started;
    }
};

void gatedJob(void* ctx, int)
{
    Gate* g = static_cast<Gate*>(ctx);
    {
        std::unique_lock<std::mutex> lock(g->mutex);
        g->started++;
        g->changed.notify_all();
        g->changed.wait(lock, [g] { return g->isOpen; });
    }
    g->finished.fetch_add(1);
}

} // namespace

// A pool is handed out with every worker started: the workers' start-up
// (their message, which allocates) is over before the first job or frame,
// so allocation counts taken after creation never see it.
TEST(JobPool, CreationReturnsWithEveryWorkerStarted)
{
    for (int n : {1, 2, 4})
    {
        MessageCapture messages;
        std::unique_ptr<TovixJobPool> pool(createJobPool(n, 8));
        EXPECT_EQ(messages.count("is now running."), n) << messages.dump();
    }
}

TEST(JobPool, WithoutPoolJobsRunAtOnceAndReadAsDone)
{
    ASSERT_EQ(tovixJobPool(), nullptr);
    std::atomic<int> sum{0};
    tTovixAlgCoreJob job = TovixAlgCoreJobmanAddJob(addOne, &sum, 7, false);
    EXPECT_EQ(job.psRecord, nullptr);
    EXPECT_EQ(sum.load(), 7);  // complete when the call returns
    EXPECT_TRUE(TovixAlgCoreJobmanIsDone(job));
    TovixAlgCoreJobmanWait(job);  // returns at once
}

TEST(JobPool, ManyJobsAllRunAndAreCounted)
{
    TovixJobPool pool(4, 64);  // fewer records than jobs: submit must recycle and block
    setTovixJobPool(&pool);
    std::atomic<int> sum{0};
    std::vector<tTovixAlgCoreJob> jobs;
    const int n = 5000;
    for (int i = 0; i < n; ++i)
        jobs.push_back(TovixAlgCoreJobmanAddJob(addOne, &sum, 1, false));
    for (const auto& j : jobs)
        TovixAlgCoreJobmanWait(j);
    EXPECT_EQ(sum.load(), n);
    for (const auto& j : jobs)
        EXPECT_TRUE(TovixAlgCoreJobmanIsDone(j));
    pool.waitUntilPendingAtMost(0);
    EXPECT_EQ(pool.completedJobs(), n);
    EXPECT_EQ(pool.pendingJobs(), 0);
    setTovixJobPool(nullptr);
}

TEST(JobPool, PendingCountFollowsRunningJobs)
{
    TovixJobPool pool(4, 32);
    EXPECT_EQ(pool.pendingJobs(), 0);
    Gate gate;
    std::vector<tTovixAlgCoreJob> jobs;
    for (int i = 0; i < 5; ++i)
        jobs.push_back(pool.submit(gatedJob, &gate, 0, false));
    EXPECT_EQ(pool.pendingJobs(), 5);  // four running, one queued
    ASSERT_TRUE(gate.waitStarted(4));
    EXPECT_EQ(gate.startedCount(), 4);
    for (const auto& j : jobs)
        EXPECT_FALSE(isJobDone(j));
    gate.open();
    for (const auto& j : jobs)
        waitForJob(j);
    EXPECT_EQ(gate.finished.load(), 5);
    pool.waitUntilPendingAtMost(0);
    EXPECT_EQ(pool.completedJobs(), 5);
}

// A handle kept after its record was reused must neither read the later
// job's state nor wait for it.
TEST(JobPool, StaleHandleNeverObservesALaterJob)
{
    TovixJobPool pool(1, 2);  // one usable record: every job reuses it
    std::atomic<int> sum{0};
    tTovixAlgCoreJob first = pool.submit(addOne, &sum, 1, false);
    waitForJob(first);
    Gate gate;
    tTovixAlgCoreJob second = pool.submit(gatedJob, &gate, 0, false);
    ASSERT_EQ(second.psRecord, first.psRecord);  // the same record
    ASSERT_TRUE(gate.waitStarted(1));
    EXPECT_FALSE(isJobDone(second));
    EXPECT_TRUE(isJobDone(first));
    waitForJob(first);  // returns at once although the record is busy
    gate.open();
    waitForJob(second);
    EXPECT_TRUE(isJobDone(second));
}

struct WaitFromJob
{
    TovixJobPool* pool = nullptr;
    Gate* gate = nullptr;
    Gate entered;  // the waiter counts itself in here before it waits
    std::atomic<bool> returned{false};
    std::atomic<bool> returnedWhileClosed{false};
    std::atomic<int> finishedWhenReturned{-1};
};

void waitForOthers(void* ctx, int)
{
    WaitFromJob* w = static_cast<WaitFromJob*>(ctx);
    {
        std::lock_guard<std::mutex> lock(w->entered.mutex);
        w->entered.started++;
    }
    w->entered.changed.notify_all();
    w->pool->waitUntilPendingAtMost(1);  // 1: this job itself
    w->returnedWhileClosed = !w->gate->opened();
    w->finishedWhenReturned = w->gate->finished.load();
    w->returned = true;
}

// The waiter runs while the gated jobs block; it must not come back before
// they have finished, which they can only do once the gate is open.
TEST(JobPool, WaitUntilPendingAtMostFromInsideAJob)
{
    TovixJobPool pool(4, 32);
    Gate gate;
    for (int i = 0; i < 3; ++i)
        pool.submit(gatedJob, &gate, 0, false);
    WaitFromJob w;
    w.pool = &pool;
    w.gate = &gate;
    tTovixAlgCoreJob waiter = pool.submit(waitForOthers, &w, 0, false);
    ASSERT_TRUE(gate.waitStarted(3));
    ASSERT_TRUE(w.entered.waitStarted(1));
    EXPECT_FALSE(w.returned.load());  // the gate is still closed
    gate.open();
    waitForJob(waiter);
    EXPECT_TRUE(w.returned.load());
    EXPECT_FALSE(w.returnedWhileClosed.load());
    EXPECT_EQ(w.finishedWhenReturned.load(), 3);
}

TEST(JobPool, FullSizePoolRunsAJobAndStops)
{
    // The program's pool: one worker per logical processor and 2^18
    // records.  Records are only touched when used, so creation is cheap.
    auto pool = std::make_unique<TovixJobPool>(QThread::idealThreadCount(), TOVIX_JOB_RECORDS);
    std::atomic<int> sum{0};
    waitForJob(pool->submit(addOne, &sum, 3, true));
    EXPECT_EQ(sum.load(), 3);
    EXPECT_EQ(pool->numRecords(), TOVIX_JOB_RECORDS);
    pool.reset();  // stops and joins the workers
}

namespace {

// A job that queues a second job on its own pool and waits for it.
struct Nested
{
    TovixJobPool* pool = nullptr;
    std::atomic<int> inner{0};
    std::atomic<int> innerDoneBeforeReturn{0};
};

void nestedOuter(void* ctx, int)
{
    Nested* n = static_cast<Nested*>(ctx);
    tTovixAlgCoreJob inner = n->pool->submit(addOne, &n->inner, 1, false);
    waitForJob(inner);
    if (isJobDone(inner))
        n->innerDoneBeforeReturn.fetch_add(1);
}

} // namespace

TEST(JobPool, AJobWaitingForAJobItQueuedFinishesOnEveryPoolSize)
{
    // With one worker the inner job sits behind the waiting outer one: the
    // waiter runs it itself.  With more workers either may run it.
    for (int workers : {1, 2})
    {
        SCOPED_TRACE(workers);
        TovixJobPool pool(workers, 8);
        Nested n;
        n.pool = &pool;
        std::vector<tTovixAlgCoreJob> outer;
        for (int i = 0; i < 3; ++i)
            outer.push_back(pool.submit(nestedOuter, &n, 0, false));
        for (const tTovixAlgCoreJob& job : outer)
            waitForJob(job);
        EXPECT_EQ(n.inner.load(), 3);
        EXPECT_EQ(n.innerDoneBeforeReturn.load(), 3);
        EXPECT_EQ(pool.pendingJobs(), 0);
        EXPECT_EQ(pool.completedJobs(), 6);
    }
}

namespace {

// Submits core jobs on its own thread and tells when every call returned.
struct CoreSubmitter
{
    std::atomic<int>* sum = nullptr;
    int count = 0;
    std::vector<tTovixAlgCoreJob> jobs;
    std::vector<int> sumAfterCall;  // the sum right after each call returned
    Gate returned;                  // started: 1 once every call returned

    void run()
    {
        for (int i = 0; i < count; ++i)
        {
            jobs.push_back(TovixAlgCoreJobmanAddJob(addOne, sum, 1, false));
            sumAfterCall.push_back(sum->load());
        }
        std::lock_guard<std::mutex> lock(returned.mutex);
        returned.started = 1;
        returned.changed.notify_all();
    }
};

} // namespace

// The processing thread's submission needs no lock: with the lock the
// workers share held by the test, core submissions still return.  Three
// records are usable: the first three jobs queue (no worker can take them
// without the lock), the next two find no record and run at once on the
// submitting thread, with a warning and the null handle.
TEST(JobPool, CoreSubmissionNeverTakesTheWorkersLockNorWaitsForARecord)
{
    MessageCapture messages;
    TovixJobPool pool(2, 4);
    setTovixJobPool(&pool);
    std::atomic<int> sum{0};
    CoreSubmitter submitter;
    submitter.sum = &sum;
    submitter.count = 5;
    bool allReturned = false;
    int pendingWhileHeld = -1, sumWhileHeld = -1;
    {
        std::unique_lock<std::mutex> held(pool.workerLock());
        std::thread thread(&CoreSubmitter::run, &submitter);
        allReturned = submitter.returned.waitStarted(1);
        pendingWhileHeld = pool.pendingJobs();
        sumWhileHeld = sum.load();
        held.unlock();
        thread.join();
    }
    ASSERT_TRUE(allReturned);
    EXPECT_EQ(pendingWhileHeld, 3);
    EXPECT_EQ(sumWhileHeld, 2);  // only the two run by the submitter
    ASSERT_EQ(submitter.jobs.size(), 5u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(submitter.jobs[size_t(i)].psRecord, nullptr) << i;
    for (int i = 3; i < 5; ++i)
    {
        EXPECT_EQ(submitter.jobs[size_t(i)].psRecord, nullptr) << i;  // reads as done
        EXPECT_EQ(submitter.sumAfterCall[size_t(i)], i - 2) << i;     // ran before the call returned
    }
    for (const tTovixAlgCoreJob& job : submitter.jobs)
        TovixAlgCoreJobmanWait(job);
    EXPECT_EQ(sum.load(), 5);
    pool.waitUntilPendingAtMost(0);
    EXPECT_EQ(pool.completedJobs(), 5);
    EXPECT_EQ(pool.jobsRunBySubmitter(), 2);
    EXPECT_EQ(pool.freeRecords(), 4);
    setTovixJobPool(nullptr);
    EXPECT_EQ(messages.count("No free job record; the job runs on the submitting thread.", TOVIX_MESSAGE_WARNING), 1)
        << messages.dump();
}

namespace {

struct StressSlot
{
    std::atomic<int> runs{0};
};

void countRun(void* ctx, int)
{
    static_cast<StressSlot*>(ctx)->runs.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// Many producers, core and application submissions mixed, on pools small
// enough that records are recycled all the time and core jobs find none
// free: every job runs exactly once, every handle reads as done, and every
// record is back on the free list.
TEST(JobPool, ManyProducersEveryJobRunsOnceAndNoRecordIsLost)
{
    struct Case
    {
        int workers, records, producers, jobsEach;
    };
    const Case cases[] = {{1, 2, 4, 500}, {3, 16, 6, 2000}, {4, 4096, 8, 1500}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.records << " records");
        TovixJobPool pool(c.workers, c.records);
        setTovixJobPool(&pool);
        const int total = c.producers * c.jobsEach;
        std::unique_ptr<StressSlot[]> slots(new StressSlot[size_t(total)]);
        std::vector<std::vector<tTovixAlgCoreJob>> handles(size_t(c.producers));
        std::vector<std::thread> producers;
        for (int p = 0; p < c.producers; ++p)
            producers.emplace_back([&, p] {
                std::vector<tTovixAlgCoreJob>& mine = handles[size_t(p)];
                for (int j = 0; j < c.jobsEach; ++j)
                {
                    StressSlot* slot = &slots[size_t(p * c.jobsEach + j)];
                    // Even producers submit as the core does, odd ones as
                    // the application does (waiting for a record).
                    mine.push_back(p % 2 == 0 ? TovixAlgCoreJobmanAddJob(countRun, slot, 0, false)
                                              : pool.submit(countRun, slot, 0, false));
                    if (j % 97 == 0)
                        waitForJob(mine.back());
                }
            });
        for (std::thread& t : producers)
            t.join();
        for (const std::vector<tTovixAlgCoreJob>& mine : handles)
            for (const tTovixAlgCoreJob& job : mine)
                waitForJob(job);
        pool.waitUntilPendingAtMost(0);
        int wrong = 0;
        for (int i = 0; i < total; ++i)
            wrong += slots[size_t(i)].runs.load() != 1;
        EXPECT_EQ(wrong, 0);
        int notDone = 0;
        for (const std::vector<tTovixAlgCoreJob>& mine : handles)
            for (const tTovixAlgCoreJob& job : mine)
                notDone += !isJobDone(job);
        EXPECT_EQ(notDone, 0);
        EXPECT_EQ(pool.completedJobs(), total);
        EXPECT_EQ(pool.pendingJobs(), 0);
        EXPECT_EQ(pool.freeRecords(), c.records);
        setTovixJobPool(nullptr);
    }
}

namespace {

struct OrderLog
{
    std::vector<int> order;  // written by the one worker only
};

void logArgument(void* ctx, int arg)
{
    static_cast<OrderLog*>(ctx)->order.push_back(arg);
}

} // namespace

// Jobs are taken in submission order, core and application submissions
// alike: with the one worker held, thirty jobs gather in the inbox and must
// come out oldest first.
TEST(JobPool, JobsRunInSubmissionOrder)
{
    TovixJobPool pool(1, 64);
    setTovixJobPool(&pool);
    Gate gate;
    tTovixAlgCoreJob held = pool.submit(gatedJob, &gate, 0, false);
    ASSERT_TRUE(gate.waitStarted(1));
    OrderLog log;
    log.order.reserve(30);
    std::vector<tTovixAlgCoreJob> jobs;
    for (int i = 0; i < 30; ++i)
        jobs.push_back(i % 3 == 0 ? pool.submit(logArgument, &log, i, false)
                                  : TovixAlgCoreJobmanAddJob(logArgument, &log, i, false));
    gate.open();
    waitForJob(held);
    for (const tTovixAlgCoreJob& job : jobs)
        waitForJob(job);
    std::vector<int> expected;
    for (int i = 0; i < 30; ++i)
        expected.push_back(i);
    EXPECT_EQ(log.order, expected);
    setTovixJobPool(nullptr);
}
