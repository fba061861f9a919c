#include "core/runtime/jobs.h"

#include "core/runtime/message.h"
#include "core/runtime/types.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include <pthread.h>

namespace {

std::atomic<TovixJobPool*> g_pool{nullptr};

// The pool whose worker this thread is (null on other threads).
thread_local TovixJobPool* t_pWorkerOf = nullptr;

} // namespace

// ------------------------------------------------------------------ record

bool TovixJob::isDone(uint64_t u64Generation) const
{
    return doneGeneration.load(std::memory_order_acquire) >= u64Generation;
}

void TovixJob::wait(uint64_t u64Generation) const
{
    if (isDone(u64Generation))
        return;
    std::unique_lock<std::mutex> lock(pool->m_mutex);
    // A worker that waits for a job still queued behind it runs that job
    // itself: were every worker waiting so, the queue would never move (with
    // one worker at once: a job that queues a job and waits for it).
    if (t_pWorkerOf == pool && queued && generation == u64Generation)
    {
        TovixJob* self = const_cast<TovixJob*>(this);
        pool->unlinkQueued(self);
        lock.unlock();
        pool->run(self);
        return;
    }
    pool->m_jobDone.wait(lock, [&] { return isDone(u64Generation); });
}

// ------------------------------------------------------------------ worker

TTovixAbstractThread::TTovixAbstractThread(int index, TovixJobPool* pool)
    : m_index(index), m_pool(pool), m_thread(&TTovixAbstractThread::run, this)
{
}

TTovixAbstractThread::~TTovixAbstractThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TTovixAbstractThread::run()
{
    // The kernel keeps 15 characters of a thread name.
    char name[16];
    std::snprintf(name, sizeof name, "Worker thread %d", m_index);
    pthread_setname_np(pthread_self(), name);
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "Worker thread %d is now running.", m_index);
    t_pWorkerOf = m_pool;
    {
        std::lock_guard<std::mutex> lock(m_pool->m_mutex);
        ++m_pool->m_started;
    }
    m_pool->m_workerStarted.notify_all();
    for (;;)
    {
        TovixJob* record = m_pool->take();
        if (!record)
            break;
        m_busy.store(true, std::memory_order_relaxed);
        m_pool->run(record);
        m_busy.store(false, std::memory_order_relaxed);
    }
}

// -------------------------------------------------------------------- pool

TovixJobPool::TovixJobPool(int numThreads, int numRecords)
    : m_numRecords(std::max(2, numRecords)), m_numThreads(std::max(1, numThreads))
{
    // Plain storage: a record is initialised when it is first handed out, so
    // pages of records never used are never touched.
    m_records = static_cast<TovixJob*>(::operator new(sizeof(TovixJob) * static_cast<size_t>(m_numRecords)));
    m_numUnused = m_numRecords;

    TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "Job management: Creating %d worker threads.", m_numThreads);

    m_threads = new TTovixAbstractThread*[m_numThreads];
    for (int i = 0; i < m_numThreads; ++i)
        m_threads[i] = new TTovixAbstractThread(i, this);
    // The pool is returned with every worker started: a worker's start-up
    // (its message, which allocates) never falls into the first frames.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_workerStarted.wait(lock, [&] { return m_started == m_numThreads; });
}

TovixJobPool::~TovixJobPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_workAvailable.notify_all();
    for (int i = 0; i < m_numThreads; ++i)
        delete m_threads[i]; // joins
    delete[] m_threads;
    // Records handed out were constructed in place; their members are
    // trivially destructible except the atomic, which needs no destructor.
    ::operator delete(m_records);
    TovixJobPool* self = this;
    g_pool.compare_exchange_strong(self, nullptr);
}

tTovixAlgCoreJob TovixJobPool::submit(TovixJobFunction function, void* context, int argument, bool flag)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // One record always stays free.
    m_recordFree.wait(lock, [&] { return m_inUse < m_numRecords - 1 || m_stop; });
    TovixJob* record;
    if (m_freeHead)
    {
        record = m_freeHead;
        m_freeHead = record->next;
    }
    else
    {
        record = new (&m_records[m_numRecords - m_numUnused]) TovixJob;
        --m_numUnused;
        record->doneGeneration.store(0, std::memory_order_relaxed);
        record->pool = this;
    }
    record->next = nullptr;
    record->context = context;
    record->function = function;
    record->argument = argument;
    record->flag = flag;
    record->queued = true;
    record->generation = ++m_lastGeneration;
    if (m_queueTail)
        m_queueTail->next = record;
    else
        m_queueHead = record;
    m_queueTail = record;
    ++m_inUse;
    const tTovixAlgCoreJob handle{record, record->generation};
    lock.unlock();
    m_workAvailable.notify_one();
    return handle;
}

TovixJob* TovixJobPool::take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_workAvailable.wait(lock, [&] { return m_queueHead != nullptr || m_stop; });
    if (m_stop)
        return nullptr;
    TovixJob* record = m_queueHead;
    unlinkQueued(record);
    return record;
}

void TovixJobPool::unlinkQueued(TovixJob* record)
{
    TovixJob* previous = nullptr;
    for (TovixJob* r = m_queueHead; r != record; r = r->next)
        previous = r;
    (previous ? previous->next : m_queueHead) = record->next;
    if (m_queueTail == record)
        m_queueTail = previous;
    record->next = nullptr;
    record->queued = false;
}

void TovixJobPool::run(TovixJob* record)
{
    if (record->function)
        record->function(record->context, record->argument);
    finish(record);
}

void TovixJobPool::finish(TovixJob* record)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        record->context = nullptr;
        record->function = nullptr;
        record->argument = 0;
        record->doneGeneration.store(record->generation, std::memory_order_release);
        record->next = m_freeHead;
        m_freeHead = record;
        --m_inUse;
        ++m_completed;
    }
    m_jobDone.notify_all();
    m_recordFree.notify_one();
}

int TovixJobPool::pendingJobs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inUse;
}

int TovixJobPool::completedJobs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_completed;
}

void TovixJobPool::waitUntilPendingAtMost(int n) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_jobDone.wait(lock, [&] { return m_inUse <= n; });
}

// ------------------------------------------------------------ free functions

TovixJobPool* tovixJobPool()
{
    return g_pool.load(std::memory_order_acquire);
}

void setTovixJobPool(TovixJobPool* pool)
{
    g_pool.store(pool, std::memory_order_release);
}

TovixJobPool* createJobPool(int numThreads, int numRecords)
{
    return new TovixJobPool(numThreads, numRecords);
}

tTovixAlgCoreJob submitJob(TovixJobFunction function, void* context, int argument, bool flag)
{
    TovixJobPool* pool = tovixJobPool();
    if (pool)
        return pool->submit(function, context, argument, flag);
    if (function)
        function(context, argument);
    return tTovixAlgCoreJob{nullptr, 0};
}

tTovixAlgCoreJob submitJobFromCore(TovixJobFunction function, void* context, int argument, bool flag)
{
    return submitJob(function, context, argument, flag);
}

bool isJobDone(tTovixAlgCoreJob job)
{
    return !job.psRecord || job.psRecord->isDone(job.u64Generation);
}

void waitForJob(tTovixAlgCoreJob job)
{
    if (job.psRecord)
        job.psRecord->wait(job.u64Generation);
}

tTovixAlgCoreJob TovixAlgCoreJobmanAddJob(TovixJobFunction pfFunction, void* pvContext, int iArgument, bool bFlag)
{
    return submitJobFromCore(pfFunction, pvContext, iArgument, bFlag);
}

bool TovixAlgCoreJobmanIsDone(tTovixAlgCoreJob sJob)
{
    return isJobDone(sJob);
}

void TovixAlgCoreJobmanWait(tTovixAlgCoreJob sJob)
{
    waitForJob(sJob);
}
