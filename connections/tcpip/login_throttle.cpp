/*
 * Keeps one record per client address and turns consecutive failed logins into growing waits. A
 * failure creates or updates the record and a success removes it, while the const queries only
 * compare it with the current clock. No timer purges old records; their age is judged when they
 * are next looked at.
 */
#include "connections/tcpip/login_throttle.h"

#include <algorithm>
#include <chrono>

int64_t RemoteLoginThrottle::steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RemoteLoginThrottle::Entry* RemoteLoginThrottle::find(const QHostAddress& address)
{
    // Tolerant comparison treats an IPv4 address and its IPv4-mapped IPv6 form as one client, so
    // both share a count.
    for (Entry& e : m_entries)
        if (e.address.isEqual(address, QHostAddress::TolerantConversion))
            return &e;
    return nullptr;
}

const RemoteLoginThrottle::Entry* RemoteLoginThrottle::find(const QHostAddress& address) const
{
    return const_cast<RemoteLoginThrottle*>(this)->find(address);
}

int64_t RemoteLoginThrottle::failed(const QHostAddress& address)
{
    const int64_t iNow = m_clock();
    Entry* e = find(address);
    // Must run before iLastFailureMs is renewed below, or the quiet time would be lost.
    if (e != nullptr && forgotten(*e, iNow))
        e->iFailures = 0;
    if (e == nullptr)
    {
        if (m_entries.size() >= static_cast<size_t>(MAX_ADDRESSES))
            m_entries.erase(std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                return a.iLastFailureMs < b.iLastFailureMs;
            }));
        m_entries.push_back(Entry{address, 0, iNow, iNow});
        e = &m_entries.back();
    }
    if (e->iFailures < 30)
        ++e->iFailures;
    // The first failure skips the loop and waits 250 ms, the third doubles twice to 1000 ms, and
    // from the fifth on the wait stays at 4000 ms.
    int64_t iWait = FIRST_WAIT_MS;
    for (int i = 1; i < e->iFailures && iWait < MAX_WAIT_MS; ++i)
        iWait *= 2;
    iWait = std::min<int64_t>(iWait, MAX_WAIT_MS);
    e->iLastFailureMs = iNow;
    e->iUntilMs = iNow + iWait;
    return iWait;
}

void RemoteLoginThrottle::succeeded(const QHostAddress& address)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) {
                                       return e.address.isEqual(address, QHostAddress::TolerantConversion);
                                   }),
                    m_entries.end());
}

int64_t RemoteLoginThrottle::waitMs(const QHostAddress& address) const
{
    const Entry* e = find(address);
    if (e == nullptr)
        return 0;
    const int64_t iLeft = e->iUntilMs - m_clock();
    return iLeft > 0 ? iLeft : 0;
}

int RemoteLoginThrottle::failures(const QHostAddress& address) const
{
    const Entry* e = find(address);
    return e == nullptr || forgotten(*e, m_clock()) ? 0 : e->iFailures;
}
