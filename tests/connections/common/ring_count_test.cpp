// The hand-over count of the sample rings: what each side may take, and a
// side that sleeps with a time-out is woken by the other side's change
// rather than by its time-out.

#include "connections/common/ring_count.h"

#include <gtest/gtest.h>

#include <thread>

TEST(RingCount, EachSideTakesWhatTheOtherLeft)
{
    TovixRingCount count;
    count.reset(8);
    EXPECT_EQ(count.filled(), 0);
    EXPECT_EQ(count.free(), 8);
    EXPECT_TRUE(count.takeFree(8, 0));
    EXPECT_FALSE(count.takeFree(9, 0));
    EXPECT_FALSE(count.takeFilled(1, 0));
    count.publish(5);
    EXPECT_EQ(count.filled(), 5);
    EXPECT_EQ(count.free(), 3);
    EXPECT_TRUE(count.takeFilled(5, 0));
    EXPECT_FALSE(count.takeFilled(6, 0));
    EXPECT_FALSE(count.takeFree(4, 0));
    count.releaseSlots(2);
    EXPECT_EQ(count.filled(), 3);
    EXPECT_TRUE(count.takeFree(5, 0));
    count.reset(8);
    EXPECT_EQ(count.filled(), 0);
    // A short wait on an empty ring ends with its time-out.
    EXPECT_FALSE(count.takeFilled(1, 5));
}

// A reader waiting up to a minute for a block gets it when it is published,
// and so does a writer waiting for room; a lost wake-up would hold the
// test for a minute per turn and fail it.  Many turns, so that the other
// side's change lands both before and while the waiter sleeps.
TEST(RingCount, SleepingSidesAreWokenByTheOtherSide)
{
    TovixRingCount count;
    count.reset(4);
    for (int k = 0; k < 200; k++)
    {
        bool bGot = false;
        std::thread reader([&] { bGot = count.takeFilled(4, 60000); });
        count.publish(4);
        reader.join();
        ASSERT_TRUE(bGot) << k;
        std::thread writer([&] { bGot = count.takeFree(4, 60000); });
        count.releaseSlots(4);
        writer.join();
        ASSERT_TRUE(bGot) << k;
    }
}
