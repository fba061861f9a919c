/*
 * Keeps the fill count of a ring and lets either side wait for it to change. The reader calls
 * takeFilled, copies, then releaseSlots; the writer calls takeFree, copies, then publish. The take
 * calls reserve nothing: they only test the count, which moves in the second call of each pair.
 */
#include "connections/common/ring_count.h"

#include <QDeadlineTimer>
#include <QSemaphore>

TovixRingCount::TovixRingCount() : m_pqReaderWake(new QSemaphore(0)), m_pqWriterWake(new QSemaphore(0)) {}

TovixRingCount::~TovixRingCount()
{
    delete m_pqReaderWake;
    delete m_pqWriterWake;
}

void TovixRingCount::reset(int iSize)
{
    m_iSize = iSize;
    m_iFilled.store(0, std::memory_order_seq_cst);
    // Wake-ups left from earlier waits would only cost a spurious turn.
    m_pqReaderWake->tryAcquire(m_pqReaderWake->available());
    m_pqWriterWake->tryAcquire(m_pqWriterWake->available());
}

template <typename Ready>
bool TovixRingCount::waitFor(Ready ready, std::atomic<int>* pbWaiting, QSemaphore* pqWake, int iTimeoutMs)
{
    if (ready(std::memory_order_acquire))
        return true;
    if (iTimeoutMs <= 0)
        return false;
    const QDeadlineTimer deadline(iTimeoutMs);
    for (;;)
    {
        pbWaiting->store(1, std::memory_order_seq_cst);
        // Tested again after the announcement: a count changed just before it brought no wake-up,
        // and sleeping on it could last the whole time-out.
        if (ready(std::memory_order_seq_cst))
        {
            // The other side may already have released the semaphore; that spare permit just makes
            // a later wait go round once more.
            pbWaiting->store(0, std::memory_order_relaxed);
            return true;
        }
        const qint64 iLeft = deadline.remainingTime();
        const bool bWoken = iLeft > 0 && pqWake->tryAcquire(1, static_cast<int>(iLeft));
        pbWaiting->store(0, std::memory_order_relaxed);
        if (ready(std::memory_order_acquire))
            return true;
        // A wake-up that brought too little loops again even at the deadline; the next turn then
        // has no time left and ends here.
        if (!bWoken && deadline.hasExpired())
            return false;
    }
}

bool TovixRingCount::takeFilled(int iCount, int iTimeoutMs)
{
    return waitFor([&](std::memory_order order) { return m_iFilled.load(order) >= iCount; }, &m_bReaderWaits,
                   m_pqReaderWake, iTimeoutMs);
}

bool TovixRingCount::takeFree(int iCount, int iTimeoutMs)
{
    // With 8 slots and 6 filled, a request for 2 succeeds and one for 3 waits.
    return waitFor([&](std::memory_order order) { return m_iSize - m_iFilled.load(order) >= iCount; },
                   &m_bWriterWaits, m_pqWriterWake, iTimeoutMs);
}

void TovixRingCount::publish(int iCount)
{
    m_iFilled.fetch_add(iCount, std::memory_order_seq_cst);
    if (m_bReaderWaits.load(std::memory_order_seq_cst) != 0)
        m_pqReaderWake->release(1);
}

void TovixRingCount::releaseSlots(int iCount)
{
    m_iFilled.fetch_sub(iCount, std::memory_order_seq_cst);
    if (m_bWriterWaits.load(std::memory_order_seq_cst) != 0)
        m_pqWriterWake->release(1);
}

int TovixRingCount::filled() const
{
    return m_iFilled.load(std::memory_order_acquire);
}

int TovixRingCount::free() const
{
    return m_iSize - m_iFilled.load(std::memory_order_acquire);
}
