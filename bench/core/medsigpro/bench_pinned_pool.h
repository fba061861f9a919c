#ifndef TOVIX_BENCH_CORE_MEDSIGPRO_BENCH_PINNED_POOL_H
#define TOVIX_BENCH_CORE_MEDSIGPRO_BENCH_PINNED_POOL_H
// A job pool for benchmarks of pooled stages, see the class.
#include <pthread.h>
#include <sched.h>

#include <memory>

#include "core/runtime/jobs.h"

// The pool's workers on every processor but the first, the benchmark's own
// thread (the processing thread) on the first alone, as a processing thread
// with a core of its own has it; bPin false: no pinning.  The workers take
// the creating thread's processor set with them.  The thread's previous set
// comes back when the object goes.
class PinnedPool
{
public:
    PinnedPool(int iWorkers, bool bPin)
    {
        pthread_getaffinity_np(pthread_self(), sizeof(m_old), &m_old);
        int iFirst = -1;
        cpu_set_t rest = m_old;
        for (int c = 0; c < CPU_SETSIZE && iFirst < 0; ++c)
            if (CPU_ISSET(c, &m_old))
                iFirst = c;
        m_bPinned = bPin && iFirst >= 0 && CPU_COUNT(&m_old) > 1;
        if (m_bPinned)
        {
            CPU_CLR(iFirst, &rest);
            pthread_setaffinity_np(pthread_self(), sizeof(rest), &rest);
        }
        m_pool.reset(createJobPool(iWorkers, 64));
        if (m_bPinned)
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(iFirst, &one);
            pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        }
    }
    ~PinnedPool()
    {
        m_pool.reset();
        pthread_setaffinity_np(pthread_self(), sizeof(m_old), &m_old);
    }
    PinnedPool(const PinnedPool&) = delete;
    PinnedPool& operator=(const PinnedPool&) = delete;
    TovixJobPool* get() const { return m_pool.get(); }

private:
    cpu_set_t m_old;
    bool m_bPinned = false;
    std::unique_ptr<TovixJobPool> m_pool;
};

#endif
