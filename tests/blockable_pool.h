#ifndef TOVIX_TESTS_BLOCKABLE_POOL_H
#define TOVIX_TESTS_BLOCKABLE_POOL_H
#include <condition_variable>
#include <mutex>

#include "core/runtime/jobs.h"

// A published job pool of one worker whose worker a test can block: close()
// queues a job that waits until open(), so that the jobs submitted after it
// cannot finish before the test lets them.
class BlockablePool
{
public:
    BlockablePool() : m_pool(createJobPool(1, 64)) { setTovixJobPool(m_pool); }
    ~BlockablePool()
    {
        open();
        m_pool->waitUntilPendingAtMost(0);
        setTovixJobPool(nullptr);
        delete m_pool;
    }
    TovixJobPool* pool() const { return m_pool; }
    // Returns once every job submitted so far has finished (after open()).
    void drain() { m_pool->waitUntilPendingAtMost(0); }
    void close()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bClosed = true;
        }
        TovixAlgCoreJobmanAddJob(&BlockablePool::barrier, this, 0, false);
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bClosed = false;
        m_changed.notify_all();
    }

private:
    static void barrier(void* pv, int)
    {
        BlockablePool* p = static_cast<BlockablePool*>(pv);
        std::unique_lock<std::mutex> lock(p->m_mutex);
        p->m_changed.wait(lock, [p] { return !p->m_bClosed; });
    }
    TovixJobPool* m_pool;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bClosed = false;
};

#endif
