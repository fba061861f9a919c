// A rate-limited message is what the processing thread and the network
// readers write when something goes wrong frame after frame: writing it must
// neither allocate nor lock, also at the moments the limit lets one through.
// The messages still reach the list, suppression counts included.

#include "core/runtime/message.h"
#include "core/runtime/message_list.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace
{
std::atomic<int64_t> g_now{1};

// Moves on by 0.4 s at each reading: with a 1 s interval every third call
// gets through, and the ones between are counted.
int64_t steppingClock()
{
    return g_now.fetch_add(400000000) + 400000000;
}

int countMessagesContaining(const std::string& needle)
{
    takePostedMessages();
    int n = 0;
    for (TovixMessage* m = messageListHead(); m; m = m->next.load(std::memory_order_acquire))
        if (m->text.toStdString().find(needle) != std::string::npos)
            ++n;
    return n;
}
}  // namespace

TEST(MessageLimiterNoAlloc, MessagesLetThroughAllocateNothingAndReachTheList)
{
    TovixAlgCoreMessageSetClock(&steppingClock);
    tTovixAlgCoreMessageLimiter limiter = {0, 0, 1000};
    const char* text = "Limiter test: frame lost in the noalloc check";
    // Fewer let through than there are posting slots, so none is dropped.
    const int calls = 3 * (TOVIX_MESSAGE_POST_SLOTS / 2);

    const long before = tovixTestAllocations();
    int written = 0;
    for (int i = 0; i < calls; ++i)
        written += TovixAlgCoreMessageLimited(&limiter, text, TOVIX_MESSAGE_WARNING);
    const long allocations = tovixTestAllocations() - before;
    TovixAlgCoreMessageSetClock(nullptr);

    EXPECT_EQ(allocations, 0);
    EXPECT_GE(written, TOVIX_MESSAGE_POST_SLOTS / 2 - 1);
    EXPECT_LT(written, calls);
    // Every message let through is in the list; all but the first name the
    // ones held back before them.
    EXPECT_EQ(countMessagesContaining(text), written);
    EXPECT_EQ(countMessagesContaining(std::string(text) + " ("), written - 1);
}
