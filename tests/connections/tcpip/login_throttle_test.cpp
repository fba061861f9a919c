// The waits after failed logins on a clock of the test's own: doubling from
// 250 ms to at most 4 s per address, cleared by a success or by ten quiet
// minutes, and a bounded number of addresses kept.

#include "connections/tcpip/login_throttle.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace login_throttle_test
{

TEST(RemoteLoginThrottle, WaitsDoubleUpToTheCapPerAddressAndEndWithASuccessOrQuiet)
{
    int64_t now = 5000;
    RemoteLoginThrottle t([&now] { return now; });
    const QHostAddress a(QStringLiteral("127.0.0.1")), b(QStringLiteral("10.0.0.7"));
    EXPECT_EQ(t.waitMs(a), 0);
    const int64_t waits[] = {250, 500, 1000, 2000, 4000, 4000, 4000};
    for (int64_t w : waits)
    {
        EXPECT_EQ(t.failed(a), w);
        EXPECT_EQ(t.waitMs(a), w);
        EXPECT_EQ(t.waitMs(b), 0);  // another address is not held
        now += w - 1;
        EXPECT_EQ(t.waitMs(a), 1);
        now += 1;
        EXPECT_EQ(t.waitMs(a), 0);
    }
    EXPECT_EQ(t.failures(a), 7);
    // The same address written as an IPv4-mapped IPv6 address is the same.
    EXPECT_EQ(t.failed(QHostAddress(QStringLiteral("::ffff:127.0.0.1"))), 4000);
    t.succeeded(a);
    EXPECT_EQ(t.failures(a), 0);
    EXPECT_EQ(t.failed(a), 250);
    // Ten quiet minutes after the last failure start the count again.
    EXPECT_EQ(t.failed(a), 500);
    now += RemoteLoginThrottle::FORGET_MS;
    EXPECT_EQ(t.failures(a), 0);
    EXPECT_EQ(t.failed(a), 250);
}

TEST(RemoteLoginThrottle, KeepsABoundedNumberOfAddresses)
{
    int64_t now = 1;
    RemoteLoginThrottle t([&now] { return now; });
    for (int i = 0; i < RemoteLoginThrottle::MAX_ADDRESSES + 10; ++i)
    {
        ++now;
        t.failed(QHostAddress(static_cast<quint32>(0x0A000000u + static_cast<quint32>(i))));
    }
    // The oldest went first; the latest are all kept.
    EXPECT_EQ(t.failures(QHostAddress(static_cast<quint32>(0x0A000000u))), 0);
    for (int i = 10; i < RemoteLoginThrottle::MAX_ADDRESSES + 10; ++i)
        EXPECT_EQ(t.failures(QHostAddress(static_cast<quint32>(0x0A000000u + static_cast<quint32>(i)))), 1) << i;
}

}  // namespace login_throttle_test
