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

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class TovixJobPool;

// One job record.  Fields other than the done generation are written by the
// submitter and read by the worker under the pool's lock hand-over.
struct TovixJob
{
    TovixJob* next;
    void* context;
    TovixJobFunction function;
    int32_t argument;
    bool flag;  // stored with the job; not interpreted
    bool queued; // in the pool's queue, not yet taken by a thread
    uint64_t generation;                  // of the job the record holds now
    std::atomic<uint64_t> doneGeneration; // newest job of this record that finished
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

    // Blocks while every record but one is in use.
    tTovixAlgCoreJob submit(TovixJobFunction function, void* context, int argument, bool flag);
    // Jobs queued or running.
    int pendingJobs() const;
    // Jobs finished since creation.
    int completedJobs() const;
    // Returns once at most n jobs are unfinished (the shut-down job passes 1:
    // itself).
    void waitUntilPendingAtMost(int n) const;

    int numThreads() const { return m_numThreads; }
    int numRecords() const { return m_numRecords; }

private:
    friend class TTovixAbstractThread;
    friend struct TovixJob;

    // Worker side: next queued record, or null when stopping.
    TovixJob* take();
    // Runs a record taken from the queue on the calling thread, then frees it.
    void run(TovixJob* record);
    void finish(TovixJob* record);
    // Takes a record out of the queue (the caller holds m_mutex).
    void unlinkQueued(TovixJob* record);

    int m_numRecords;
    int m_numThreads;
    TovixJob* m_records;         // m_numRecords, pages touched on first use
    int m_numUnused;             // records never handed out yet (from the end)
    TovixJob* m_freeHead = nullptr;
    TovixJob* m_queueHead = nullptr;
    TovixJob* m_queueTail = nullptr;
    int m_inUse = 0;             // queued + running
    int m_completed = 0;
    int m_started = 0;           // workers past their start-up (its message logged)
    uint64_t m_lastGeneration = 0;
    bool m_stop = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_workAvailable;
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
