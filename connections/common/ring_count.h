#ifndef TOVIX_CONNECTIONS_COMMON_RING_COUNT_H
#define TOVIX_CONNECTIONS_COMMON_RING_COUNT_H

// Hand-over count of one ring (or of one channel of a ring) between its one
// writer thread and its one reader thread: the samples written and not yet
// read.  Each side changes it with a single atomic operation after copying
// its samples (release) and reads it before copying (acquire), so an
// operation with a time-out of 0 never waits or locks.
//
// A side that passes a time-out above 0 (a device or network thread that
// may block) sleeps on the wake-up semaphore of its direction; the other
// side releases that semaphore only while a sleeper has announced itself,
// so the sleeper's announcement and the other side's count change cannot
// both be missed (sequentially consistent flag and count).  That release is
// the only call a non-waiting side makes besides its atomics (a futex
// wake-up on Linux), and only while its peer has chosen to sleep.  A wake-up that
// finds too few samples or slots sleeps again until the time-out ends.
//
// Counts are samples per channel, 0 .. size.  reset runs while neither side
// does.

#include <atomic>

class QSemaphore;

class TovixRingCount
{
public:
    TovixRingCount();
    ~TovixRingCount();
    TovixRingCount(const TovixRingCount&) = delete;
    TovixRingCount& operator=(const TovixRingCount&) = delete;

    // Empties the ring of iSize slots (also the first set-up).
    void reset(int iSize);

    // Reader: true when iCount samples are there, waiting up to iTimeoutMs.
    bool takeFilled(int iCount, int iTimeoutMs);
    // Reader, after copying iCount samples out: their slots are free.
    void releaseSlots(int iCount);
    // Writer: true when iCount slots are free, waiting up to iTimeoutMs.
    bool takeFree(int iCount, int iTimeoutMs);
    // Writer, after copying iCount samples in: they may be read.
    void publish(int iCount);

    int filled() const;
    int free() const;

private:
    // Waits until ready() holds or the time-out ends; pbWaiting announces
    // the sleeper on the semaphore pqWake.
    template <typename Ready>
    bool waitFor(Ready ready, std::atomic<int>* pbWaiting, QSemaphore* pqWake, int iTimeoutMs);

    std::atomic<int> m_iFilled{0};
    std::atomic<int> m_bReaderWaits{0};
    std::atomic<int> m_bWriterWaits{0};
    int m_iSize = 0;
    QSemaphore* m_pqReaderWake;  // owned
    QSemaphore* m_pqWriterWake;  // owned
};

#endif
