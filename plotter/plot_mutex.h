#ifndef TOVIX_PLOTTER_PLOT_MUTEX_H
#define TOVIX_PLOTTER_PLOT_MUTEX_H

// The plot mutex: one process-wide lock between the GUI, which builds and
// changes plot trees, channels and window lists, and the processing thread,
// which captures plot data once per frame.
//
// The processing thread only ever calls tryLock and drops the frame's plot
// data when the GUI holds the lock; the GUI may wait (lock), but holds the
// lock only for pointer swaps and small field writes, never while it
// allocates, frees or logs.  A plain std::mutex underneath keeps the
// acquire/release pairs visible to the thread sanitizer.

#include <mutex>

class TovixPlotMutex
{
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool tryLock() { return m_mutex.try_lock(); }
    // Standard Lockable names, for std::lock_guard and std::unique_lock.
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::mutex m_mutex;
};

// Exists for the whole life of the program (before main and after it).
TovixPlotMutex* plotMutex();

// Scope guard of the plot mutex on the GUI side.
typedef std::lock_guard<TovixPlotMutex> TovixPlotLock;

#endif
