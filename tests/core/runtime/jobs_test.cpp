#include "core/runtime/jobs.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

void addOne(void* ctx, int arg)
{
    static_cast<std::atomic<int>*>(ctx)->fetch_add(arg);
}

// Blocks until its gate opens.
struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
};

void gatedJob(void* ctx, int)
{
    Gate* g = static_cast<Gate*>(ctx);
    g->started.fetch_add(1);
    while (!g->open.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g->finished.fetch_add(1);
}

bool waitFor(const std::function<bool()>& cond, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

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
    ASSERT_TRUE(waitFor([&] { return gate.started.load() == 4; }));
    for (const auto& j : jobs)
        EXPECT_FALSE(isJobDone(j));
    gate.open = true;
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
    ASSERT_TRUE(waitFor([&] { return gate.started.load() == 1; }));
    EXPECT_FALSE(isJobDone(second));
    EXPECT_TRUE(isJobDone(first));
    waitForJob(first);  // returns at once although the record is busy
    gate.open = true;
    waitForJob(second);
    EXPECT_TRUE(isJobDone(second));
}

struct WaitFromJob
{
    TovixJobPool* pool;
    Gate* gate;
    std::atomic<bool> returned{false};
    std::atomic<int> finishedWhenReturned{-1};
};

void waitForOthers(void* ctx, int)
{
    WaitFromJob* w = static_cast<WaitFromJob*>(ctx);
    w->pool->waitUntilPendingAtMost(1);  // 1: this job itself
    w->finishedWhenReturned = w->gate->finished.load();
    w->returned = true;
}

TEST(JobPool, WaitUntilPendingAtMostFromInsideAJob)
{
    TovixJobPool pool(4, 32);
    Gate gate;
    for (int i = 0; i < 3; ++i)
        pool.submit(gatedJob, &gate, 0, false);
    WaitFromJob w{&pool, &gate};
    tTovixAlgCoreJob waiter = pool.submit(waitForOthers, &w, 0, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(w.returned.load());
    gate.open = true;
    waitForJob(waiter);
    EXPECT_TRUE(w.returned.load());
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
