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

// Without a pool a job runs at once; its handle, the null handle, reads as done.
tTovixAlgCoreJob runJobAtOnce(TovixJobFunction function, void* context, int argument)
{
    if (function)
        function(context, argument);
    return tTovixAlgCoreJob{nullptr, 0};
}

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
    // one worker at once: a job that queues a job and waits for it).  With
    // the inbox drained under the lock, a record marked queued with this
    // generation is in the queue, and nobody else can take it meanwhile.
    if (t_pWorkerOf == pool)
    {
        pool->drainInbox();
        if (queued.load(std::memory_order_acquire) && generation.load(std::memory_order_relaxed) == u64Generation)
        {
            TovixJob* self = const_cast<TovixJob*>(this);
            pool->unlinkQueued(self);
            lock.unlock();
            pool->run(self);
            return;
        }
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

namespace {

const uint64_t kFreeIndexMask = 0xffffffffu;

uint64_t freeHeadValue(uint64_t u64Tag, uint32_t u32IndexPlusOne)
{
    return (u64Tag << 32) | u32IndexPlusOne;
}

} // namespace

TovixJobPool::TovixJobPool(int numThreads, int numRecords)
    : m_numRecords(std::max(2, numRecords)), m_numThreads(std::max(1, numThreads))
{
    // Plain storage: a record is initialised when it is first handed out, so
    // pages of records never used are never touched.
    m_records = static_cast<TovixJob*>(::operator new(sizeof(TovixJob) * static_cast<size_t>(m_numRecords)));
    m_numUnused.store(m_numRecords, std::memory_order_relaxed);
    if (sem_init(&m_work, 0, 0) != 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Job management: Cannot create the workers' semaphore.");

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
        m_stop.store(true, std::memory_order_release);
    }
    m_recordFree.notify_all();
    for (int i = 0; i < m_numThreads; ++i)
        sem_post(&m_work);
    for (int i = 0; i < m_numThreads; ++i)
        delete m_threads[i]; // joins
    delete[] m_threads;
    sem_destroy(&m_work);
    // Records handed out were constructed in place; their members are
    // trivially destructible except the atomics, which need no destructor.
    ::operator delete(m_records);
    TovixJobPool* self = this;
    g_pool.compare_exchange_strong(self, nullptr);
}

bool TovixJobPool::reserveRecord()
{
    // One record always stays free.
    int inUse = m_inUse.load(std::memory_order_relaxed);
    do
    {
        if (inUse >= m_numRecords - 1)
            return false;
    } while (!m_inUse.compare_exchange_weak(inUse, inUse + 1, std::memory_order_acq_rel, std::memory_order_relaxed));
    return true;
}

TovixJob* TovixJobPool::popRecord()
{
    // A reservation leaves a record on the free list or unused for its
    // holder; the loop repeats only while other threads change the two.
    for (;;)
    {
        uint64_t head = m_freeHead.load(std::memory_order_acquire);
        while ((head & kFreeIndexMask) != 0)
        {
            TovixJob* record = &m_records[(head & kFreeIndexMask) - 1];
            // Another submitter may take this record meanwhile: its link is
            // then stale, and the tag, changed by every pop and push, makes
            // the exchange fail.
            const uint32_t next = record->freeNext.load(std::memory_order_relaxed);
            if (m_freeHead.compare_exchange_weak(head, freeHeadValue((head >> 32) + 1, next),
                                                 std::memory_order_acquire, std::memory_order_acquire))
                return record;
        }
        int unused = m_numUnused.load(std::memory_order_relaxed);
        while (unused > 0)
        {
            if (m_numUnused.compare_exchange_weak(unused, unused - 1, std::memory_order_relaxed))
            {
                TovixJob* record = new (&m_records[m_numRecords - unused]) TovixJob;
                record->doneGeneration.store(0, std::memory_order_relaxed);
                record->generation.store(0, std::memory_order_relaxed);
                record->queued.store(false, std::memory_order_relaxed);
                record->freeNext.store(0, std::memory_order_relaxed);
                record->pool = this;
                return record;
            }
        }
    }
}

void TovixJobPool::pushFreeRecord(TovixJob* record)
{
    const uint32_t index = static_cast<uint32_t>(record - m_records) + 1;
    uint64_t head = m_freeHead.load(std::memory_order_relaxed);
    do
    {
        record->freeNext.store(static_cast<uint32_t>(head & kFreeIndexMask), std::memory_order_relaxed);
    } while (!m_freeHead.compare_exchange_weak(head, freeHeadValue((head >> 32) + 1, index), std::memory_order_release,
                                               std::memory_order_relaxed));
}

tTovixAlgCoreJob TovixJobPool::enqueue(TovixJobFunction function, void* context, int argument, bool flag)
{
    TovixJob* record = popRecord();
    record->context = context;
    record->function = function;
    record->argument = argument;
    record->flag = flag;
    const uint64_t generation = m_lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
    record->generation.store(generation, std::memory_order_relaxed);
    // After the generation: a waiter that sees the mark sees this generation.
    record->queued.store(true, std::memory_order_release);
    TovixJob* head = m_inbox.load(std::memory_order_relaxed);
    do
        record->next = head;
    while (!m_inbox.compare_exchange_weak(head, record, std::memory_order_release, std::memory_order_relaxed));
    sem_post(&m_work);
    return tTovixAlgCoreJob{record, generation};
}

tTovixAlgCoreJob TovixJobPool::submit(TovixJobFunction function, void* context, int argument, bool flag)
{
    while (!reserveRecord())
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_recordFree.wait(lock, [&] {
            return m_inUse.load(std::memory_order_relaxed) < m_numRecords - 1 || m_stop.load(std::memory_order_relaxed);
        });
        // A stopping pool takes no more jobs: the handle reads as done.
        if (m_stop.load(std::memory_order_relaxed))
            return tTovixAlgCoreJob{nullptr, 0};
    }
    return enqueue(function, context, argument, flag);
}

bool TovixJobPool::trySubmit(TovixJobFunction function, void* context, int argument, bool flag, tTovixAlgCoreJob* job)
{
    if (!reserveRecord())
        return false;
    *job = enqueue(function, context, argument, flag);
    return true;
}

tTovixAlgCoreJob TovixJobPool::submitFromCore(TovixJobFunction function, void* context, int argument, bool flag)
{
    tTovixAlgCoreJob job;
    if (trySubmit(function, context, argument, flag, &job))
        return job;
    // Every record but one is in use.  Refusing would lose the job (no caller
    // checks for that) and waiting would stall the frame for as long as the
    // workers need: the job runs here instead, as it does without a pool.
    if (!m_fullLimiterBusy.test_and_set(std::memory_order_acquire))
    {
        TovixAlgCoreMessageLimited(&m_fullLimiter, "Job management: No free job record; the job runs on the submitting thread.",
                                   TOVIX_MESSAGE_WARNING);
        m_fullLimiterBusy.clear(std::memory_order_release);
    }
    runJobAtOnce(function, context, argument);
    m_runBySubmitter.fetch_add(1, std::memory_order_relaxed);
    m_completed.fetch_add(1, std::memory_order_release);
    return tTovixAlgCoreJob{nullptr, 0};
}

void TovixJobPool::drainInbox()
{
    TovixJob* newest = m_inbox.exchange(nullptr, std::memory_order_acquire);
    if (!newest)
        return;
    // The inbox holds the newest first: reversed, it extends the queue in
    // submission order.
    TovixJob* oldest = nullptr;
    TovixJob* last = newest;
    while (newest)
    {
        TovixJob* older = newest->next;
        newest->next = oldest;
        oldest = newest;
        newest = older;
    }
    if (m_queueTail)
        m_queueTail->next = oldest;
    else
        m_queueHead = oldest;
    m_queueTail = last;
}

TovixJob* TovixJobPool::take()
{
    for (;;)
    {
        // Each submission posted once; a job a waiter ran itself leaves its
        // post behind, and the worker finds the queue empty and waits again.
        while (sem_wait(&m_work) != 0)
        {
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop.load(std::memory_order_acquire))
            return nullptr;
        drainInbox();
        if (m_queueHead)
        {
            TovixJob* record = m_queueHead;
            unlinkQueued(record);
            return record;
        }
    }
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
    record->queued.store(false, std::memory_order_relaxed);
}

void TovixJobPool::run(TovixJob* record)
{
    if (record->function)
        record->function(record->context, record->argument);
    finish(record);
}

void TovixJobPool::finish(TovixJob* record)
{
    record->context = nullptr;
    record->function = nullptr;
    record->argument = 0;
    record->doneGeneration.store(record->generation.load(std::memory_order_relaxed), std::memory_order_release);
    m_completed.fetch_add(1, std::memory_order_release);
    // Back on the free list before the count drops: a reservation always
    // finds its record.
    pushFreeRecord(record);
    m_inUse.fetch_sub(1, std::memory_order_acq_rel);
    // Waiters check under the lock: taking it once orders this finish before
    // their next check, so none misses the notification.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_jobDone.notify_all();
    m_recordFree.notify_one();
}

int TovixJobPool::pendingJobs() const
{
    return m_inUse.load(std::memory_order_acquire);
}

int TovixJobPool::completedJobs() const
{
    return m_completed.load(std::memory_order_acquire);
}

int TovixJobPool::jobsRunBySubmitter() const
{
    return m_runBySubmitter.load(std::memory_order_acquire);
}

int TovixJobPool::freeRecords() const
{
    int count = m_numUnused.load(std::memory_order_acquire);
    for (uint32_t i = static_cast<uint32_t>(m_freeHead.load(std::memory_order_acquire) & kFreeIndexMask); i != 0;
         i = m_records[i - 1].freeNext.load(std::memory_order_relaxed))
        ++count;
    return count;
}

void TovixJobPool::waitUntilPendingAtMost(int n) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_jobDone.wait(lock, [&] { return m_inUse.load(std::memory_order_acquire) <= n; });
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
    return pool ? pool->submit(function, context, argument, flag) : runJobAtOnce(function, context, argument);
}

tTovixAlgCoreJob submitJobFromCore(TovixJobFunction function, void* context, int argument, bool flag)
{
    TovixJobPool* pool = tovixJobPool();
    return pool ? pool->submitFromCore(function, context, argument, flag) : runJobAtOnce(function, context, argument);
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
