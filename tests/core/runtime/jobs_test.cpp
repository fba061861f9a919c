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
