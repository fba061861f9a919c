// Commands posted from other threads reach the processing thread whole, in
// posting order, at frame starts; a full mailbox refuses a command as a whole
// and loses none that it accepted.

#include "core/runtime/command_mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

enum { kSetSize = 48 };

// A multi-element write: every value of a set carries the set's number, so a
// frame that saw part of one set and part of another would find two numbers.
struct tSet
{
    int iWriter;
    int iSequence;
    float pfValues[kSetSize];
};

tSet makeSet(int iWriter, int iSequence)
{
    tSet s;
    s.iWriter = iWriter;
    s.iSequence = iSequence;
    for (float& f : s.pfValues)
        f = static_cast<float>(iSequence);
    return s;
}

enum { kCodeSet = 7, kCodeReset = 8 };

// What the processing side holds: the set of each writer in use, and a log of
// the commands applied in one run.
struct tOwner
{
    tSet psCurrent[2];
    int iResets = 0;
    int iOutOfOrder = 0;  // a set whose number does not follow its writer's last one
    std::vector<int> log;  // single-threaded cases only
};

void apply(void* pvOwner, T_INT iCode, const void* pvPayload, T_INT iBytes)
{
    tOwner* ps = static_cast<tOwner*>(pvOwner);
    if (iCode == kCodeSet && iBytes == static_cast<T_INT>(sizeof(tSet)))
    {
        tSet s;
        std::memcpy(&s, pvPayload, sizeof(s));
        if (s.iSequence != ps->psCurrent[s.iWriter].iSequence + 1)
            ++ps->iOutOfOrder;
        ps->psCurrent[s.iWriter] = s;
        ps->log.push_back(s.iSequence);
    }
    else if (iCode == kCodeReset && iBytes == 0)
    {
        ++ps->iResets;
        ps->log.push_back(-1);
    }
}

}  // namespace

TEST(CommandMailbox, AppliesWholeCommandsInPostingOrderAtTheNextRun)
{
    tTovixAlgCoreCommandMailbox sBox{};
    ASSERT_EQ(TovixAlgCoreCommandMailboxInit(&sBox, nullptr, 3, static_cast<T_INT>(sizeof(tSet))), 0);
    EXPECT_EQ(sBox.iNumSlots, 4);  // rounded up to a power of two
    tOwner sOwner{};

    tSet s = makeSet(0, 1);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, kCodeSet, s), 0);
    // The payload was copied: the poster's later changes do not reach the frame.
    s.pfValues[5] = -99.0f;
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, kCodeReset, nullptr, 0), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, kCodeSet, makeSet(0, 2)), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&sBox), 3);
    EXPECT_EQ(sOwner.log.size(), 0u);  // nothing happens before the frame starts

    EXPECT_EQ(TovixAlgCoreCommandMailboxRun(&sBox, apply, &sOwner), 3);
    EXPECT_EQ(sOwner.log, (std::vector<int>{1, -1, 2}));
    EXPECT_EQ(sOwner.psCurrent[0].iSequence, 2);
    EXPECT_EQ(sOwner.iResets, 1);
    EXPECT_EQ(sOwner.iOutOfOrder, 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&sBox), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxRun(&sBox, apply, &sOwner), 0);
    TovixAlgCoreCommandMailboxFree(&sBox, nullptr);
}

TEST(CommandMailbox, FullMailboxRefusesTheNewCommandAndKeepsTheWaitingOnes)
{
    tTovixAlgCoreCommandMailbox sBox{};
    ASSERT_EQ(TovixAlgCoreCommandMailboxInit(&sBox, nullptr, 2, static_cast<T_INT>(sizeof(tSet))), 0);
    tOwner sOwner{};
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, kCodeSet, makeSet(0, 1)), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, kCodeSet, makeSet(0, 2)), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, kCodeSet, makeSet(0, 3)), TOVIX_COMMAND_MAILBOX_FULL);
    // Waiting without a processing thread gives up after its tries.
    EXPECT_EQ(TovixAlgCoreCommandMailboxPostWaiting(&sBox, kCodeSet, &sOwner.psCurrent[0],
                                                    static_cast<T_INT>(sizeof(tSet)), 3),
              TOVIX_COMMAND_MAILBOX_FULL);
    EXPECT_EQ(TovixAlgCoreCommandMailboxRun(&sBox, apply, &sOwner), 2);
    EXPECT_EQ(sOwner.log, (std::vector<int>{1, 2}));
    EXPECT_EQ(sOwner.psCurrent[0].pfValues[kSetSize - 1], 2.0f);
    // The slots are free again, around the ring.
    for (int n = 3; n < 40; ++n)
    {
        EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, kCodeSet, makeSet(0, n)), 0);
        EXPECT_EQ(TovixAlgCoreCommandMailboxRun(&sBox, apply, &sOwner), 1);
        EXPECT_EQ(sOwner.psCurrent[0].iSequence, n);
    }
    TovixAlgCoreCommandMailboxFree(&sBox, nullptr);
}

TEST(CommandMailbox, RefusesPayloadsThatDoNotFitAndPostsNothingWithoutStorage)
{
    tTovixAlgCoreCommandMailbox sBox{};
    ASSERT_EQ(TovixAlgCoreCommandMailboxInit(&sBox, nullptr, 4, 8), 0);
    const char pc[9] = "12345678";
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, 1, pc, 9), TOVIX_COMMAND_MAILBOX_TOO_BIG);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, 1, pc, -1), TOVIX_COMMAND_MAILBOX_TOO_BIG);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, 1, nullptr, 4), TOVIX_COMMAND_MAILBOX_TOO_BIG);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, 1, pc, 8), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&sBox), 1);
    TovixAlgCoreCommandMailboxFree(&sBox, nullptr);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, 1, pc, 8), TOVIX_COMMAND_MAILBOX_TOO_BIG);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&sBox), 0);

    tTovixAlgCoreCommandMailbox sBad{};
    EXPECT_NE(TovixAlgCoreCommandMailboxInit(&sBad, nullptr, 0, 8), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBad, 1, pc, 1), TOVIX_COMMAND_MAILBOX_TOO_BIG);
}

// Two posting threads at frame rate against a processing thread: every frame
// sees, per writer, one complete set; the sets arrive in order and none is
// lost, also when a writer posts bursts longer than the mailbox.
TEST(CommandMailbox, FramesSeeWholeSetsInOrderWhileTwoThreadsPost)
{
    // At least 10^5 frames, and on until each writer has posted 2·10^4 sets.
    const int kFrames = 100000;
    const int kMinPosts = 20000;
    tTovixAlgCoreCommandMailbox sBox{};
    ASSERT_EQ(TovixAlgCoreCommandMailboxInit(&sBox, nullptr, 4, static_cast<T_INT>(sizeof(tSet))), 0);
    std::atomic<int> iFrame{0};
    std::atomic<bool> bStop{false};
    int piPosted[2] = {0, 0};
    std::atomic<int> piPosting[2];
    piPosting[0].store(0);
    piPosting[1].store(0);

    auto writer = [&](int iWriter) {
        int iSequence = 0;
        int iSeenFrame = 0;
        while (!bStop.load())
        {
            // One post per frame; every 1000th frame a burst of 9, more than
            // the 4 slots hold, so posts meet a full mailbox and retry.
            const int iBurst = (iSequence % 1000 == 999) ? 9 : 1;
            for (int b = 0; b < iBurst && !bStop.load(); ++b)
            {
                const tSet s = makeSet(iWriter, iSequence + 1);
                int r;
                while ((r = TovixAlgCoreCommandMailboxPost(&sBox, kCodeSet, s)) == TOVIX_COMMAND_MAILBOX_FULL &&
                       !bStop.load())
                    std::this_thread::yield();
                if (r == 0)
                    piPosting[iWriter].store(++iSequence);
            }
            while (iFrame.load() == iSeenFrame && !bStop.load())
                std::this_thread::yield();
            iSeenFrame = iFrame.load();
        }
        piPosted[iWriter] = iSequence;
    };

    tOwner sOwner{};
    sOwner.psCurrent[0] = makeSet(0, 0);
    sOwner.psCurrent[1] = makeSet(1, 0);
    sOwner.log.reserve(64);
    int iTorn = 0;
    std::thread processing([&] {
        for (int n = 0; n < kFrames || piPosting[0].load() < kMinPosts || piPosting[1].load() < kMinPosts; ++n)
        {
            sOwner.log.clear();
            TovixAlgCoreCommandMailboxRun(&sBox, apply, &sOwner);
            for (int w = 0; w < 2; ++w)
            {
                const tSet& s = sOwner.psCurrent[w];
                for (float f : s.pfValues)
                    iTorn += f != static_cast<float>(s.iSequence) ? 1 : 0;
            }
            iFrame.fetch_add(1);
        }
    });
    std::thread writer0(writer, 0), writer1(writer, 1);
    processing.join();
    bStop.store(true);
    writer0.join();
    writer1.join();

    // What was posted after the last frame is still waiting; apply it and
    // the sets must end at the last number posted.
    TovixAlgCoreCommandMailboxRun(&sBox, apply, &sOwner);
    EXPECT_EQ(iTorn, 0);
    EXPECT_EQ(sOwner.iOutOfOrder, 0);
    EXPECT_EQ(sOwner.psCurrent[0].iSequence, piPosted[0]);
    EXPECT_EQ(sOwner.psCurrent[1].iSequence, piPosted[1]);
    EXPECT_GE(piPosted[0], kMinPosts);
    EXPECT_GE(piPosted[1], kMinPosts);
    EXPECT_GE(iFrame.load(), kFrames);
    TovixAlgCoreCommandMailboxFree(&sBox, nullptr);
}

// A newer payload for the same code and target replaces the waiting one in
// its slot; other targets keep their own slots and their order; a plain post
// is a barrier nothing later is merged across; after a run the next post of
// a target is queued anew.
TEST(CommandMailbox, LatestPayloadPerTargetReplacesTheWaitingOneUpToABarrier)
{
    tTovixAlgCoreCommandMailbox sBox{};
    ASSERT_EQ(TovixAlgCoreCommandMailboxInit(&sBox, nullptr, 4, static_cast<T_INT>(sizeof(tSet))), 0);
    tOwner sOwner{};
    // Target = writer: 50 values of writer 0 and 50 of writer 1 interleaved
    // need two slots, not a hundred.
    for (int n = 1; n <= 50; ++n)
        for (int w = 0; w < 2; ++w)
            ASSERT_EQ(TovixAlgCoreCommandMailboxPostLatest(&sBox, kCodeSet, w, makeSet(w, n)), 0) << n;
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&sBox), 2);
    // The same target under another code is another command.
    EXPECT_EQ(TovixAlgCoreCommandMailboxPostLatest(&sBox, kCodeReset, 0, nullptr, 0), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&sBox), 3);
    EXPECT_EQ(TovixAlgCoreCommandMailboxRun(&sBox, apply, &sOwner), 3);
    EXPECT_EQ(sOwner.log, (std::vector<int>{50, 50, -1}));
    for (int w = 0; w < 2; ++w)
        for (float f : sOwner.psCurrent[w].pfValues)
            ASSERT_EQ(f, 50.0f);

    // Value, barrier, value of one target: both values stay, around the
    // barrier; a third value merges into the second.
    sOwner.log.clear();
    sOwner.iOutOfOrder = 0;  // 0 -> 50 above
    EXPECT_EQ(TovixAlgCoreCommandMailboxPostLatest(&sBox, kCodeSet, 0, makeSet(0, 51)), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPost(&sBox, kCodeReset, nullptr, 0), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPostLatest(&sBox, kCodeSet, 0, makeSet(0, 52)), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPostLatest(&sBox, kCodeSet, 0, makeSet(0, 53)), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&sBox), 3);
    // A negative target is a plain post.
    EXPECT_EQ(TovixAlgCoreCommandMailboxPostLatest(&sBox, kCodeReset, -5, nullptr, 0), 0);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPostLatest(&sBox, kCodeReset, -5, nullptr, 0),
              TOVIX_COMMAND_MAILBOX_FULL);
    EXPECT_EQ(TovixAlgCoreCommandMailboxRun(&sBox, apply, &sOwner), 4);
    EXPECT_EQ(sOwner.log, (std::vector<int>{51, -1, 53, -1}));
    EXPECT_EQ(sOwner.iOutOfOrder, 1);  // 51 -> 53: 52 was replaced, as intended
    TovixAlgCoreCommandMailboxFree(&sBox, nullptr);
}

// A poster that never waits for frames keeps replacing the payloads of two
// targets while a processing thread runs frames: it never finds the mailbox
// full (one waiting slot per target), every frame sees whole sets whose
// numbers only grow, and after the last run each target holds the last set
// posted for it.
TEST(CommandMailbox, LatestPayloadsRacingTheFramesArriveWholeAndTheLastOneWins)
{
    const int kPosts = 200000;
    tTovixAlgCoreCommandMailbox sBox{};
    ASSERT_EQ(TovixAlgCoreCommandMailboxInit(&sBox, nullptr, 4, static_cast<T_INT>(sizeof(tSet))), 0);
    std::atomic<bool> bDone{false};
    int iFull = 0;
    std::thread poster([&] {
        for (int n = 1; n <= kPosts; ++n)
            for (int w = 0; w < 2; ++w)
                iFull += TovixAlgCoreCommandMailboxPostLatest(&sBox, kCodeSet, w, makeSet(w, n)) != 0 ? 1 : 0;
        bDone.store(true);
    });
    tOwner sOwner{};
    int iTorn = 0;
    int iBackwards = 0;
    long iFrames = 0;
    int piLast[2] = {0, 0};
    for (bool bLast = false; !bLast; ++iFrames)
    {
        bLast = bDone.load();
        TovixAlgCoreCommandMailboxRun(&sBox, apply, &sOwner);
        for (int w = 0; w < 2; ++w)
        {
            const tSet& s = sOwner.psCurrent[w];
            for (float f : s.pfValues)
                iTorn += f != static_cast<float>(s.iSequence) ? 1 : 0;
            iBackwards += s.iSequence < piLast[w] ? 1 : 0;
            piLast[w] = s.iSequence;
        }
    }
    poster.join();
    // A payload being replaced during the last run waits for one more.
    TovixAlgCoreCommandMailboxRun(&sBox, apply, &sOwner);
    EXPECT_EQ(iFull, 0);
    EXPECT_EQ(iTorn, 0);
    EXPECT_EQ(iBackwards, 0);
    EXPECT_EQ(sOwner.psCurrent[0].iSequence, kPosts);
    EXPECT_EQ(sOwner.psCurrent[1].iSequence, kPosts);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&sBox), 0);
    EXPECT_GT(iFrames, 1);
    TovixAlgCoreCommandMailboxFree(&sBox, nullptr);
}
