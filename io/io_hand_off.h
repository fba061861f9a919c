#ifndef TOVIX_IO_IO_HAND_OFF_H
#define TOVIX_IO_IO_HAND_OFF_H

// Frame hand-off between two threads through a counting semaphore, for the
// waits of the processing loop and of the file master.
//
// A blocking acquire costs a sleep and a wake-up (two system calls and a
// context switch each way) per frame; with frames of a few microseconds the
// two threads would spend most of their time waking each other.  The waiter
// therefore first watches the semaphore's count for a bounded number of
// rounds (a load per round, no write, so the releasing thread's cache line
// is not disturbed) and blocks only when nothing arrived meanwhile.  Release
// on the other side stays one atomic add; it enters the kernel only when a
// waiter really sleeps.
//
// The spin is bounded by rounds, not by time (no clock on the frame path).
// The first rounds only pause the processor (the other thread is running
// and about to deliver); the later rounds yield the processor, so that on a
// machine with more runnable threads than cores the thread that is to
// deliver gets a core instead of waiting behind the spinner.  Altogether
// some tens of microseconds, far below a frame of a real-time device, so an
// idle device costs a short spin per frame at most.

#include <QSemaphore>

#include <sched.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

enum
{
    IO_HAND_OFF_PAUSE_ROUNDS = 2000,
    IO_HAND_OFF_YIELD_ROUNDS = 20
};

inline void ioHandOffPause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

// Acquires n from the semaphore: at once when available, after a bounded
// spin when the count arrives meanwhile, otherwise waiting at most
// iTimeoutMs.  True when acquired.
inline bool ioHandOffAcquire(QSemaphore* pSemaphore, int n, int iTimeoutMs)
{
    for (int i = 0; i < IO_HAND_OFF_PAUSE_ROUNDS + IO_HAND_OFF_YIELD_ROUNDS; i++)
    {
        if (pSemaphore->available() >= n && pSemaphore->tryAcquire(n))
            return true;
        if (i < IO_HAND_OFF_PAUSE_ROUNDS)
            ioHandOffPause();
        else
            sched_yield();
    }
    return pSemaphore->tryAcquire(n, iTimeoutMs);
}

#endif
