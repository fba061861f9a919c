#ifndef TOVIX_IO_IO_THREAD_JOIN_H
#define TOVIX_IO_IO_THREAD_JOIN_H

// Shut-down of a device's own thread, shared by the devices' destructors.
//
// The device loop's last act is to set its finished flag; seeing it here
// orders everything the loop did before what the caller frees next.  The
// loop leaves within one of its waits once a stop is requested; poke (when
// given) is called between the checks to cut such a wait short.  The
// thread itself is then joined.

#include <QThread>

#include <atomic>

template <typename Poke>
inline void ioJoinDeviceThread(QThread* pThread, const std::atomic<bool>& bFinished, Poke poke)
{
    while (!bFinished.load(std::memory_order_acquire))
    {
        poke();
        QThread::usleep(100);
    }
    if (pThread != nullptr)
        pThread->wait();
}

inline void ioJoinDeviceThread(QThread* pThread, const std::atomic<bool>& bFinished)
{
    ioJoinDeviceThread(pThread, bFinished, [] {});
}

#endif
