#ifndef TOVIX_IO_IO_HAND_OFF_H
#define TOVIX_IO_IO_HAND_OFF_H

// Frame hand-off between two threads through a counting semaphore, for the
// waits of the processing loop and of the file master.
//
// A blocking acquire costs a sleep and a wake-up (system calls and a context
// switch each way) per frame; with frames of a microsecond or two the two
// threads would spend most of their time waking each other.  The waiter
// therefore first watches the semaphore's count for a number of rounds (a
// load and a pause per round, no write, so the releasing thread's cache line
// is not disturbed) and blocks only when nothing arrived meanwhile.  Release
// on the other side stays one atomic add; it enters the kernel only when a
// waiter really sleeps.  (The toolkit's QSemaphore enters the kernel on
// every release that finds a count above zero, some microseconds each on a
// virtual machine: the count is kept here instead, and a QSemaphore serves
// only as the place where the sleeping side sleeps.)
//
// The spin only pays when the releasing thread runs on another core at the
// same time.  When it cannot (both threads on one core, or the other thread
// waits for a core of a loaded machine, or a sound card delivers a frame
// every millisecond or so) every round is lost time, taken from the thread
// that is to deliver.  So the number of rounds adapts, per waiter: a wait
// that the spin served doubles the budget (up to IO_HAND_OFF_MAX_NS), a
// wait that had to block halves it, down to none.  A waiter without budget
// spins a full budget once every IO_HAND_OFF_PROBE_PERIOD waits, to find out
// whether spinning pays again.  Bounded by rounds, not by time (no clock on
// the frame path): a full budget is some 23 microseconds, far below a frame
// of a real-time device (1.45 ms at 64 samples and 44.1 kHz), and a device
// that paces the road costs one such spin every few hundred frames.
//
// The budgets are set in nanoseconds and turned into rounds once, from the
// time a pause takes on this processor, measured when the first spin budget
// is made (a thread's budget, made with the device or the manager, before
// any frame runs).  A pause takes some 45 ns on recent Intel server cores
// and some 20 ns on recent AMD ones; with rounds fixed for the former, the
// spins on the latter ran out before a frame of the partner's work was done:
// one paired wait in ten slept, and the file road ran at some 60 % of its
// speed.

#include <QSemaphore>

#include <atomic>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

enum
{
    // How long an acquirer spins while the releasing thread is known to be
    // awake (see IoHandOffSemaphore::setPartner): several frames of the
    // road's own work, so it runs out when the other thread has lost its
    // core (a loaded machine) or works on a long frame; then the wait
    // sleeps.  Longer spins cost the partner its core where both share one:
    // on two cores busy with two other threads, spins eight times as long
    // made the file road about three times slower than sleeping at once did.
    IO_HAND_OFF_PARTNER_NS = 5800,
    IO_HAND_OFF_MAX_NS = 23000,  // the longest unpaired spin
    IO_HAND_OFF_MIN_NS = 2900,   // the budget a successful spin grows from
    IO_HAND_OFF_PROBE_PERIOD = 256
};

inline void ioHandOffPause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

// The spin budgets in rounds of one pause each, for this processor.
struct tIoHandOffRounds
{
    int iPartner;
    int iMax;
    int iMin;
};

// The time of one pause in nanoseconds: the shortest of a few timed runs (a
// run that lost its core only takes longer), kept between 1 and 200 ns so
// that a clock without resolution cannot make the spins vanish or endless.
inline double ioHandOffMeasurePauseNs()
{
    using Clock = std::chrono::steady_clock;
    const int kPauses = 256;
    double dBest = 200.0;
    for (int iRun = 0; iRun < 5; iRun++)
    {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kPauses; i++)
            ioHandOffPause();
        const double dNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kPauses;
        if (dNs < dBest)
            dBest = dNs;
    }
    return dBest < 1.0 ? 1.0 : dBest;
}

inline tIoHandOffRounds ioHandOffRoundsFor(double dPauseNs)
{
    auto rounds = [dPauseNs](int iNs) {
        const double d = iNs / dPauseNs;
        return d < 1.0 ? 1 : static_cast<int>(d + 0.5);
    };
    return tIoHandOffRounds{rounds(IO_HAND_OFF_PARTNER_NS), rounds(IO_HAND_OFF_MAX_NS), rounds(IO_HAND_OFF_MIN_NS)};
}

// Measured on the first call (some 30 microseconds), then kept.
inline const tIoHandOffRounds& ioHandOffRounds()
{
    static const tIoHandOffRounds s_sRounds = ioHandOffRoundsFor(ioHandOffMeasurePauseNs());
    return s_sRounds;
}

// The spin budget of one waiting thread; only that thread touches it.
struct tIoHandOffSpin
{
    tIoHandOffRounds sLimits = ioHandOffRounds();
    int iRounds = sLimits.iMax;
    unsigned uWaitsWithoutSpin = 0;
};

// How often the acquirer of a hand-off slept and was woken (kernel entries
// each); counted on the sleeping path only, for the road's benchmark.
struct tIoHandOffCounts
{
    unsigned long long uSleeps = 0;  // waits that blocked in the kernel
    unsigned long long uWakes = 0;   // wake-ups released to a sleeping acquirer
    unsigned long long uPartnerSpinsLost = 0;  // spins for an awake partner that ran out
    unsigned long long uTimeouts = 0;          // sleeps that ended by their time-out, not a wake-up
};

// The counting semaphore of a hand-off: one thread releases, one acquires.
//
// Unlike a plain semaphore a release need not wake the acquirer.  A device
// thread that hands over several frames in a row (the file master in free
// run) releases them without a wake-up and wakes the processing thread once,
// before it waits or sleeps itself (wake): on a machine where both threads
// share a core, a wake-up per frame would switch to the processing thread for
// every frame and back.  The count itself is visible at once, so a spinning
// acquirer takes each frame as it comes.
//
// An acquirer that blocks names the count it wants to be woken at (at least
// what it acquires): the file master, which needs one processed frame to go
// on, sleeps until the processing has caught up with all of its lead, and so
// wakes once per lead instead of once per frame.
class IoHandOffSemaphore
{
public:
    explicit IoHandOffSemaphore(int n = 0) : m_iCount(n) {}
    IoHandOffSemaphore(const IoHandOffSemaphore&) = delete;
    IoHandOffSemaphore& operator=(const IoHandOffSemaphore&) = delete;

    int available() const { return m_iCount.load(std::memory_order_acquire); }

    tIoHandOffCounts counts() const
    {
        tIoHandOffCounts s;
        s.uSleeps = m_uSleeps.load(std::memory_order_relaxed);
        s.uWakes = m_uWakes.load(std::memory_order_relaxed);
        s.uPartnerSpinsLost = m_uPartnerSpinsLost.load(std::memory_order_relaxed);
        s.uTimeouts = m_uTimeouts.load(std::memory_order_relaxed);
        return s;
    }

    // Takes n when available; never waits.
    bool tryAcquire(int n)
    {
        int c = m_iCount.load(std::memory_order_acquire);
        while (c >= n)
            if (m_iCount.compare_exchange_weak(c, c - n, std::memory_order_acq_rel, std::memory_order_acquire))
                return true;
        return false;
    }

    // Adds n; with bWake a sleeping acquirer whose count is reached wakes.
    void release(int n, bool bWake = true)
    {
        m_iCount.fetch_add(n, std::memory_order_seq_cst);
        if (bWake)
            wake();
    }

    // Wakes a sleeping acquirer whose count is reached (after releases
    // without a wake-up).  A load when nobody sleeps.
    void wake()
    {
        int iWakeAt = m_iWakeAt.load(std::memory_order_seq_cst);
        if (iWakeAt != 0 && m_iCount.load(std::memory_order_seq_cst) >= iWakeAt &&
            m_iWakeAt.compare_exchange_strong(iWakeAt, 0, std::memory_order_seq_cst))
        {
            m_uWakes.fetch_add(1, std::memory_order_relaxed);
            m_wake.release(1);
        }
    }

    // Two threads that wait for each other (the file master for processed
    // frames, the processing loop for input) each name the semaphore the
    // other one sleeps on.  While that thread is awake and not idle its next
    // release is near (it works on a frame, or waits for one of ours, which
    // we are about to hand over), so a wait here spins up to
    // IO_HAND_OFF_PARTNER_NS for it before sleeping; while it sleeps or
    // is idle nothing arrives before this thread hands it something, so the
    // wait sleeps at once.  (The spin budget, which serves unpaired waits,
    // would settle into both threads sleeping in turn: each sleep makes the
    // other's spin fail, which halves its budget.)  Set before the threads
    // start; the partner outlives the waits on this one.
    void setPartner(const IoHandOffSemaphore* pPartner) { m_pPartner = pPartner; }

    // The acquirer says that it is idle for a while although it does not
    // sleep here (a file master pacing itself, a loop that ended), so that
    // its partner does not spin for it.
    void setAcquirerIdle(bool on) { m_bAcquirerIdle.store(on, std::memory_order_seq_cst); }

    // The acquiring thread neither sleeps here nor is idle.
    bool acquirerAwake() const
    {
        return m_iWakeAt.load(std::memory_order_relaxed) == 0 && !m_bAcquirerIdle.load(std::memory_order_relaxed);
    }

    // Acquires n: at once when available, after the spin when the count
    // arrives meanwhile, otherwise sleeping until the count reaches iWakeAt
    // (at least n) or iTimeoutMs have passed.  True when acquired.
    bool acquire(int n, int iTimeoutMs, tIoHandOffSpin* psSpin, int iWakeAt = 0)
    {
        return spinAcquire(n, psSpin) || sleepAcquire(n, iTimeoutMs, iWakeAt);
    }

    // The first two steps of acquire: at once, or within the spin.
    bool spinAcquire(int n, tIoHandOffSpin* psSpin) { return tryAcquire(n) || spin(n, psSpin); }

    // The last step of acquire: sleeps until the count reaches iWakeAt (at
    // least n) or iTimeoutMs have passed, then takes n when available.
    bool sleepAcquire(int n, int iTimeoutMs, int iWakeAt = 0)
    {
        if (iWakeAt < n)
            iWakeAt = n;
        if (iWakeAt < 1)
            iWakeAt = 1;
        // Announce the sleep, then look at the count once more: either this
        // thread sees a release, or the releaser sees the announcement.
        m_iWakeAt.store(iWakeAt, std::memory_order_seq_cst);
        bool bWoken = false;
        if (m_iCount.load(std::memory_order_seq_cst) < iWakeAt)
        {
            m_uSleeps.fetch_add(1, std::memory_order_relaxed);
            bWoken = m_wake.tryAcquire(1, iTimeoutMs);
            if (!bWoken)
                m_uTimeouts.fetch_add(1, std::memory_order_relaxed);
        }
        // A releaser that took the announcement releases one wake-up; it is
        // consumed here so the next sleep does not end at once.
        if (!bWoken && m_iWakeAt.exchange(0, std::memory_order_seq_cst) == 0)
            m_wake.acquire(1);
        return tryAcquire(n);
    }

private:
    bool spin(int n, tIoHandOffSpin* psSpin)
    {
        if (m_pPartner != nullptr)
        {
            if (!m_pPartner->acquirerAwake())
                return false;
            const int iPartnerRounds = psSpin->sLimits.iPartner;
            for (int i = 0; i < iPartnerRounds; i++)
            {
                ioHandOffPause();
                if (available() >= n && tryAcquire(n))
                    return true;
                if (!m_pPartner->acquirerAwake())
                    break;
            }
            m_uPartnerSpinsLost.fetch_add(1, std::memory_order_relaxed);
            return tryAcquire(n);
        }
        int iRounds = psSpin->iRounds;
        if (iRounds == 0 && ++psSpin->uWaitsWithoutSpin >= IO_HAND_OFF_PROBE_PERIOD)
        {
            psSpin->uWaitsWithoutSpin = 0;
            iRounds = psSpin->sLimits.iMax;
        }
        for (int i = 0; i < iRounds; i++)
        {
            ioHandOffPause();
            if (available() >= n && tryAcquire(n))
            {
                const tIoHandOffRounds& sLimits = psSpin->sLimits;
                const int iGrown = psSpin->iRounds < sLimits.iMin ? sLimits.iMin : 2 * psSpin->iRounds;
                psSpin->iRounds = iGrown < sLimits.iMax ? iGrown : sLimits.iMax;
                return true;
            }
        }
        psSpin->iRounds /= 2;
        if (psSpin->iRounds < psSpin->sLimits.iMin / 2)
            psSpin->iRounds = 0;
        return false;
    }

    std::atomic<int> m_iCount;
    std::atomic<int> m_iWakeAt{0};  // 0, or the count the sleeping acquirer waits for
    QSemaphore m_wake;              // the acquirer sleeps here
    const IoHandOffSemaphore* m_pPartner = nullptr;  // where the releasing thread sleeps
    std::atomic<bool> m_bAcquirerIdle{false};
    std::atomic<unsigned long long> m_uPartnerSpinsLost{0};  // partner spins that ran out
    std::atomic<unsigned long long> m_uTimeouts{0};
    std::atomic<unsigned long long> m_uSleeps{0};
    std::atomic<unsigned long long> m_uWakes{0};
};

#endif
