// The hand-off semaphore between a device thread and the processing thread:
// counts visible at once, wake-ups only where asked for, and a two-thread
// hand-over through a small ring that delivers every item once and in order
// whichever way the releasing side wakes the other.

#include "io/io_hand_off.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

// Long enough that a wait only ends by a wake-up or a stop: a lost wake-up
// shows as a wait that ran out.
const int kNoTimeoutMs = 60000;

} // namespace

TEST(IoHandOffSemaphore, CountsReleasedWithoutWakeUpAreAvailableAtOnce)
{
    IoHandOffSemaphore s(2);
    EXPECT_EQ(s.available(), 2);
    s.release(3, false);
    EXPECT_EQ(s.available(), 5);
    EXPECT_FALSE(s.tryAcquire(6));
    EXPECT_TRUE(s.tryAcquire(5));
    EXPECT_EQ(s.available(), 0);
    EXPECT_FALSE(s.tryAcquire(1));
}

// A sleep that finds too little and ends by its time-out leaves nothing
// behind: the next sleep still sleeps until its count is there.
TEST(IoHandOffSemaphore, ASleepThatRunsOutLeavesNoWakeUpBehind)
{
    IoHandOffSemaphore s;
    EXPECT_FALSE(s.sleepAcquire(1, 0));
    s.wake();  // nobody sleeps: nothing to do
    s.release(1);
    EXPECT_TRUE(s.sleepAcquire(1, kNoTimeoutMs));
    EXPECT_FALSE(s.sleepAcquire(1, 0));
    EXPECT_EQ(s.available(), 0);
    // Two sleeps that ran out; the one that found its count did not sleep.
    EXPECT_EQ(s.counts().uSleeps, 2u);
    EXPECT_EQ(s.counts().uTimeouts, 2u);
    EXPECT_EQ(s.counts().uWakes, 0u);
}

namespace
{

// A producer hands numbered items through a ring of kSlots to a consumer:
// free slots go back through one semaphore, filled slots forward through the
// other.  bBatched: the producer releases filled slots without a wake-up and
// wakes the consumer only before it waits itself; the consumer's sleep for
// free slots wakes at all kSlots, as the file master's does.  bPaired: each
// side's wait names the other's (setPartner), as the file road's do.
// Returns the items in the order the consumer got them; piTimedOut counts
// waits that ran out (lost wake-ups).
std::vector<int> handOver(int iItems, bool bBatched, bool bPaired, int* piTimedOut)
{
    const int kSlots = 3;
    std::vector<int> ring(kSlots, -1);
    IoHandOffSemaphore freeSlots(kSlots);
    IoHandOffSemaphore filledSlots(0);
    if (bPaired)
    {
        freeSlots.setPartner(&filledSlots);
        filledSlots.setPartner(&freeSlots);
    }
    std::vector<int> received;
    received.reserve(static_cast<size_t>(iItems));
    int iProducerTimedOut = 0;
    std::thread producer([&] {
        tIoHandOffSpin spin;
        for (int i = 0; i < iItems; i++)
        {
            if (!freeSlots.tryAcquire(1))
            {
                if (bBatched)
                    filledSlots.wake();
                while (!freeSlots.acquire(1, kNoTimeoutMs, &spin, bBatched ? kSlots : 1))
                    ++iProducerTimedOut;
            }
            ring[static_cast<size_t>(i % kSlots)] = i;
            filledSlots.release(1, !bBatched);
        }
        filledSlots.wake();
    });
    tIoHandOffSpin spin;
    int iConsumerTimedOut = 0;
    for (int i = 0; i < iItems; i++)
    {
        while (!filledSlots.acquire(1, kNoTimeoutMs, &spin))
            ++iConsumerTimedOut;
        received.push_back(ring[static_cast<size_t>(i % kSlots)]);
        ring[static_cast<size_t>(i % kSlots)] = -1;
        freeSlots.release(1);
    }
    producer.join();
    *piTimedOut = iProducerTimedOut + iConsumerTimedOut;
    return received;
}

} // namespace

TEST(IoHandOffSemaphore, EveryItemArrivesOnceAndInOrder)
{
    struct Case
    {
        bool bBatched, bPaired;
        const char* pcName;
    };
    for (const Case& c : {Case{false, false, "a wake-up per item"}, Case{true, false, "batched wake-ups"},
                          Case{true, true, "batched wake-ups, waits paired"}})
    {
        SCOPED_TRACE(c.pcName);
        const int kItems = 20000;
        int iTimedOut = -1;
        const std::vector<int> received = handOver(kItems, c.bBatched, c.bPaired, &iTimedOut);
        ASSERT_EQ(received.size(), static_cast<size_t>(kItems));
        int iOutOfOrder = 0;
        for (int i = 0; i < kItems; i++)
            if (received[static_cast<size_t>(i)] != i)
                ++iOutOfOrder;
        EXPECT_EQ(iOutOfOrder, 0);
        EXPECT_EQ(iTimedOut, 0);
    }
}

// A paired wait spins only while the other side is awake: with the partner
// asleep or idle it gives up at once (no spin counted), with the partner
// awake and nothing arriving it spins its bounded rounds once and then
// leaves the wait to sleep.
TEST(IoHandOffSemaphore, APairedWaitSpinsOnlyWhileThePartnerIsAwake)
{
    IoHandOffSemaphore mine(0);
    IoHandOffSemaphore partners(0);
    mine.setPartner(&partners);
    tIoHandOffSpin spin;

    partners.setAcquirerIdle(true);
    EXPECT_FALSE(partners.acquirerAwake());
    EXPECT_FALSE(mine.spinAcquire(1, &spin));
    EXPECT_EQ(mine.counts().uPartnerSpinsLost, 0u);

    partners.setAcquirerIdle(false);
    EXPECT_TRUE(partners.acquirerAwake());
    EXPECT_FALSE(mine.spinAcquire(1, &spin));
    EXPECT_EQ(mine.counts().uPartnerSpinsLost, 1u);

    // A partner asleep in its own wait (announced, nothing released).
    std::thread sleeper([&] { EXPECT_TRUE(partners.sleepAcquire(1, kNoTimeoutMs)); });
    while (partners.acquirerAwake())
        std::this_thread::yield();
    EXPECT_FALSE(mine.spinAcquire(1, &spin));
    EXPECT_EQ(mine.counts().uPartnerSpinsLost, 1u);
    partners.release(1);
    sleeper.join();

    mine.release(1, false);
    EXPECT_TRUE(mine.spinAcquire(1, &spin));
}

// The spin budgets are times turned into rounds of one pause: a processor
// whose pause is shorter spins more rounds for the same time, and no budget
// becomes zero or negative whatever the measured pause time was.
TEST(IoHandOffSemaphore, SpinBudgetsAreTimesTurnedIntoRounds)
{
    const tIoHandOffRounds sSlowPause = ioHandOffRoundsFor(45.0);
    EXPECT_EQ(sSlowPause.iPartner, 129);
    EXPECT_EQ(sSlowPause.iMax, 511);
    EXPECT_EQ(sSlowPause.iMin, 64);
    const tIoHandOffRounds sFastPause = ioHandOffRoundsFor(20.0);
    EXPECT_EQ(sFastPause.iPartner, 290);
    EXPECT_EQ(sFastPause.iMax, 1150);
    EXPECT_EQ(sFastPause.iMin, 145);
    const tIoHandOffRounds sEndless = ioHandOffRoundsFor(1e9);
    EXPECT_EQ(sEndless.iPartner, 1);
    EXPECT_EQ(sEndless.iMax, 1);
    EXPECT_EQ(sEndless.iMin, 1);

    const tIoHandOffRounds& sHere = ioHandOffRounds();
    EXPECT_GE(sHere.iMin, 1);
    EXPECT_LT(sHere.iMin, sHere.iPartner);
    EXPECT_LT(sHere.iPartner, sHere.iMax);
    tIoHandOffSpin spin;
    EXPECT_EQ(spin.iRounds, sHere.iMax);
}
