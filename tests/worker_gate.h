#ifndef TOVIX_TESTS_WORKER_GATE_H
#define TOVIX_TESTS_WORKER_GATE_H
// Holds workers of the published job pool, so that the jobs submitted next
// wait behind them: hold(n) submits n jobs that wait at the gate and returns
// once all n are waiting there; open() lets every one held so far go.  The
// gate opens when it goes, so a failed test leaves no worker stuck, and it
// goes only once its jobs have left it.

#include "core/runtime/jobs.h"

#include <condition_variable>
#include <mutex>

class WorkerGate
{
public:
    WorkerGate() = default;
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;
    ~WorkerGate()
    {
        open();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_inside == 0; });
    }

    void hold(int workers)
    {
        int generation;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            generation = ++m_closed;
            m_arrived = 0;
            m_inside += workers;
        }
        for (int i = 0; i < workers; i++)
            submitJob(wait, this, generation, false);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_arrived == workers; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_opened = m_closed;
        }
        m_changed.notify_all();
    }

private:
    // A held job: waits until the gate has been opened after its hold.
    static void wait(void* pvGate, int generation)
    {
        auto* g = static_cast<WorkerGate*>(pvGate);
        std::unique_lock<std::mutex> lock(g->m_mutex);
        if (generation == g->m_closed)
            g->m_arrived++;
        g->m_changed.notify_all();
        g->m_changed.wait(lock, [&] { return g->m_opened >= generation; });
        // The last touch of the gate, under its lock: the destructor waits
        // for it.
        g->m_inside--;
        g->m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_closed = 0;   // generation of the last hold
    int m_opened = 0;   // holds up to this generation are let go
    int m_arrived = 0;  // jobs of the last hold waiting at the gate
    int m_inside = 0;   // jobs submitted that have not left the gate yet
};

#endif
