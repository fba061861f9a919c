#ifndef TOVIX_CONNECTIONS_TCPIP_LOGIN_THROTTLE_H
#define TOVIX_CONNECTIONS_TCPIP_LOGIN_THROTTLE_H

// Waits after failed logins of the remote control, per client address: after
// the n-th failed "Pw" in a row the server does not answer that address again
// for FIRST_WAIT_MS * 2^(n-1), at most MAX_WAIT_MS.  The count follows the
// address, not the connection, so that reconnecting does not start it again;
// a successful login clears it, and so does a quiet time of FORGET_MS after
// the last failure.  At most MAX_ADDRESSES are kept (the one quiet longest
// goes first).
//
// Times come from a clock in milliseconds (monotonic; tests set their own).
// Not locked: the server thread alone uses it.

#include <QHostAddress>

#include <cstdint>
#include <functional>
#include <vector>

class RemoteLoginThrottle
{
public:
    enum
    {
        FIRST_WAIT_MS = 250,
        MAX_WAIT_MS = 4000,
        FORGET_MS = 10 * 60 * 1000,
        MAX_ADDRESSES = 256
    };
    typedef std::function<int64_t()> Clock;

    // The steady clock of the system in milliseconds.
    static int64_t steadyMs();

    explicit RemoteLoginThrottle(Clock clock = &RemoteLoginThrottle::steadyMs) : m_clock(std::move(clock)) {}
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // A failed login of the address; returns the wait that now applies (ms).
    int64_t failed(const QHostAddress& address);
    // A successful login: the address waits no more.
    void succeeded(const QHostAddress& address);
    // Milliseconds until the address is answered again (0: now).
    int64_t waitMs(const QHostAddress& address) const;
    // Failed logins in a row of the address (0 when none is kept).
    int failures(const QHostAddress& address) const;

private:
    struct Entry
    {
        QHostAddress address;
        int iFailures;
        int64_t iLastFailureMs;
        int64_t iUntilMs;
    };
    Entry* find(const QHostAddress& address);
    const Entry* find(const QHostAddress& address) const;
    bool forgotten(const Entry& e, int64_t iNow) const { return iNow - e.iLastFailureMs >= FORGET_MS; }

    Clock m_clock;
    std::vector<Entry> m_entries;
};

#endif
