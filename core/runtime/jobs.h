#ifndef TOVIX_CORE_RUNTIME_JOBS_H
#define TOVIX_CORE_RUNTIME_JOBS_H

// Jobs: long or blocking work (start-up and shut-down, file readers, a
// convolution partition, an evaluation) run on a fixed pool of workers.
//
// The core sees three plain functions.  Without a published pool a job runs
// at once on the caller's thread and its handle is the null handle, which
// reads as done.  With a pool, jobs are taken in submission order by one
// worker per logical processor.
//
// A handle names one job, not one record: records are recycled, and every
// submission gets a new generation number, so a handle kept after its record
// was reused still reads as done and never waits for a later job.
//
// Records are allocated once when the pool is created (address space only:
// pages are touched as records come into use); submitting and running a job
// allocate nothing.  One record always stays free.
//
// A submission from the core (TovixAlgCoreJobmanAddJob, submitJobFromCore)
// runs on the processing thread and neither locks nor waits: the record comes
// from a lock-free free list, the job goes into a lock-free inbox the workers
// drain, and a counting semaphore wakes them.  When every record but one is in
// use, the core's job runs at once on the caller's thread, as without a pool
// (a warning, rate-limited, says so), and the null handle is returned.
// TovixJobPool::submit, for the application's own threads, waits for a record
// instead.

#include <cstdint>

typedef void (*TovixJobFunction)(void* pvContext, int iArgument);

struct TovixJob;

// Handle of a submitted job; null record: the job already ran (no pool).
typedef struct tTovixAlgCoreJob
{
    TovixJob* psRecord;
    uint64_t u64Generation;
} tTovixAlgCoreJob;

tTovixAlgCoreJob TovixAlgCoreJobmanAddJob(TovixJobFunction pfFunction, void* pvContext, int iArgument, bool bFlag);
bool TovixAlgCoreJobmanIsDone(tTovixAlgCoreJob sJob);
void TovixAlgCoreJobmanWait(tTovixAlgCoreJob sJob);

#include "core/runtime/message.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <semaphore.h>

class TovixJobPool;

// One job record.  The submitter fills it while it holds it alone (taken from
// the free list), and publishes it through the pool's inbox; the queue link
// is then only touched under the pool's lock.  Generation and the queued mark
// are atomics: a waiter holding an old handle may read them while a new
// submission reuses the record.
struct TovixJob
{
    TovixJob* next;  // inbox, then queue link
    void* context;
    TovixJobFunction function;
    int32_t argument;
    bool flag;  // stored with the job; not interpreted
    std::atomic<bool> queued;             // in the pool's inbox or queue, not yet taken by a thread
    std::atomic<uint64_t> generation;     // of the job the record holds now
    std::atomic<uint64_t> doneGeneration; // newest job of this record that finished
    std::atomic<uint32_t> freeNext;       // free list: index + 1 of the next free record, 0 = none
    TovixJobPool* pool;

    // Done when the job of this generation has finished (or was never
    // submitted here).
    bool isDone(uint64_t u64Generation) const;
    void wait(uint64_t u64Generation) const;
};

// A worker of the pool ("Worker thread <index>").  A plain std::thread:
// joining it is a synchronisation every tool sees, so everything the worker
// did is ordered before the pool's destruction.  Qt still gives the thread
// a QThread object when a job asks for one (QObjects made by jobs).
class TTovixAbstractThread
{
public:
    TTovixAbstractThread(int index, TovixJobPool* pool);
    ~TTovixAbstractThread(); // joins; the pool has told the worker to stop
    TTovixAbstractThread(const TTovixAbstractThread&) = delete;
    TTovixAbstractThread& operator=(const TTovixAbstractThread&) = delete;
    int index() const { return m_index; }
    bool isBusy() const { return m_busy.load(std::memory_order_relaxed); }

private:
    void run();

    int m_index;
    TovixJobPool* m_pool;
    std::atomic<bool> m_busy{false};
    std::thread m_thread;
};

class TovixJobPool
{
public:
    // Starts the workers at once; logs "Job management: Creating %1 worker
    // threads.".  Counts below 1 are raised to 1; records below 2 to 2.
    TovixJobPool(int numThreads, int numRecords);
    // Stops and joins the workers (after their current job); queued jobs
    // that no worker took are not run.  The program's own pool lives until
    // the process ends.
    ~TovixJobPool();
    TovixJobPool(const TovixJobPool&) = delete;
    TovixJobPool& operator=(const TovixJobPool&) = delete;

    // Blocks while every record but one is in use (application threads).
    tTovixAlgCoreJob submit(TovixJobFunction function, void* context, int argument, bool flag);
    // Never locks and never waits: queues the job, or returns false and
    // leaves *job untouched when every record but one is in use.
    bool trySubmit(TovixJobFunction function, void* context, int argument, bool flag, tTovixAlgCoreJob* job);
    // The core's submission: trySubmit, or, with no record free, the job run
    // at once on the caller's thread (counted as completed and as run on the
    // submitter) with a rate-limited warning; then the null handle.
    tTovixAlgCoreJob submitFromCore(TovixJobFunction function, void* context, int argument, bool flag);
    // Jobs queued or running.
    int pendingJobs() const;
    // Jobs finished since creation.
    int completedJobs() const;
    // Core jobs that found no free record and ran on the submitting thread.
    int jobsRunBySubmitter() const;
    // Records on the free list or never handed out (exact while no
    // submission or finish runs).
    int freeRecords() const;
    // Returns once at most n jobs are unfinished (the shut-down job passes 1:
    // itself).
    void waitUntilPendingAtMost(int n) const;

    int numThreads() const { return m_numThreads; }
    int numRecords() const { return m_numRecords; }

    // The lock workers and waiters still share (taking a job off the queue,
    // sleeping until a job is done).  Tests hold it to show that a
    // submission never needs it.
    std::mutex& workerLock() { return m_mutex; }

private:
    friend class TTovixAbstractThread;
    friend struct TovixJob;

    // Counts one more job in use unless every record but one is; never waits.
    bool reserveRecord();
    // A record for a reservation: the free list, else one never used.
    TovixJob* popRecord();
    void pushFreeRecord(TovixJob* record);
    // Fills a reserved record, puts it into the inbox and wakes a worker.
    tTovixAlgCoreJob enqueue(TovixJobFunction function, void* context, int argument, bool flag);
    // Moves the inbox, in submission order, to the end of the queue (the
    // caller holds m_mutex).
    void drainInbox();

    // Worker side: next queued record, or null when stopping.
    TovixJob* take();
    // Runs a record taken from the queue on the calling thread, then frees it.
    void run(TovixJob* record);
    void finish(TovixJob* record);
    // Takes a record out of the queue (the caller holds m_mutex).
    void unlinkQueued(TovixJob* record);

    int m_numRecords;
    int m_numThreads;
    TovixJob* m_records;                 // m_numRecords, pages touched on first use
    std::atomic<int> m_numUnused;        // records never handed out yet (from the end)
    std::atomic<uint64_t> m_freeHead{0}; // tag (high 32 bits) and index + 1 of the top free record
    std::atomic<TovixJob*> m_inbox{nullptr}; // submitted, not yet in the queue: newest first
    TovixJob* m_queueHead = nullptr;     // under m_mutex
    TovixJob* m_queueTail = nullptr;
    std::atomic<int> m_inUse{0};         // queued + running
    std::atomic<int> m_completed{0};
    std::atomic<int> m_runBySubmitter{0};
    int m_started = 0;                   // workers past their start-up (its message logged)
    std::atomic<uint64_t> m_lastGeneration{0};
    std::atomic<bool> m_stop{false};

    // The warning of a core job run by its submitter; the flag keeps two
    // submitters off the limiter at once (the later one stays silent).
    tTovixAlgCoreMessageLimiter m_fullLimiter{0, 0, 0};
    std::atomic_flag m_fullLimiterBusy = ATOMIC_FLAG_INIT;

    mutable std::mutex m_mutex;
    sem_t m_work; // one post per submission (and per worker at stop)
    std::condition_variable m_recordFree;
    mutable std::condition_variable m_jobDone;
    std::condition_variable m_workerStarted;

    TTovixAbstractThread** m_threads;
};

// Process-wide pool used by the core's functions (null: jobs run at once).
TovixJobPool* tovixJobPool();
void setTovixJobPool(TovixJobPool* pool);

// Creates a pool (not published).
TovixJobPool* createJobPool(int numThreads, int numRecords);
// With the published pool, TovixJobPool::submit; without, runs the job at
// once and returns the null handle.
tTovixAlgCoreJob submitJob(TovixJobFunction function, void* context, int argument, bool flag);
tTovixAlgCoreJob submitJobFromCore(TovixJobFunction function, void* context, int argument, bool flag);
bool isJobDone(tTovixAlgCoreJob job);
void waitForJob(tTovixAlgCoreJob job);

enum { TOVIX_JOB_RECORDS = 0x40000 };

#endif
