// Frame-boundary exchange in its typed form: a builder thread publishes
// blocks while a processing thread takes them over at frame boundaries.
// The processing side must never see a block that is half written or already
// freed, must see the builder's blocks in order, and every block must be
// freed exactly once.

#include "core/runtime/frame_swap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

enum { kPayload = 64 };

struct tBlock
{
    int iSequence;
    int piPayload[kPayload];  // every value equals iSequence while the block is alive
    std::atomic<int>* piFrees;
};

tBlock* makeBlock(int iSequence, std::atomic<int>* piFrees)
{
    tBlock* ps = new tBlock;
    ps->iSequence = iSequence;
    for (int& i : ps->piPayload)
        i = iSequence;
    ps->piFrees = piFrees;
    return ps;
}

void freeBlock(void*, tBlock* ps)
{
    // Poison first: a reader of a freed block would see -1 (and ASan the free).
    for (int& i : ps->piPayload)
        i = -1;
    ps->piFrees->fetch_add(1);
    delete ps;
}

}  // namespace

TEST(FrameSwap, SingleThreadedSlotsBehaveAsDocumented)
{
    std::atomic<int> iFrees{0};
    tTovixAlgCoreFrameSwapOf<tBlock> sSwap;
    TovixAlgCoreFrameSwapInstall(&sSwap, makeBlock(0, &iFrees));
    tBlock* psPrevious = nullptr;
    EXPECT_EQ(TovixAlgCoreFrameSwapAcquire(&sSwap, &psPrevious)->iSequence, 0);
    EXPECT_EQ(psPrevious, nullptr);

    // A second publish before the processing side took the first displaces it.
    EXPECT_EQ(TovixAlgCoreFrameSwapPublish(&sSwap, makeBlock(1, &iFrees)), nullptr);
    tBlock* psDisplaced = TovixAlgCoreFrameSwapPublish(&sSwap, makeBlock(2, &iFrees));
    ASSERT_NE(psDisplaced, nullptr);
    EXPECT_EQ(psDisplaced->iSequence, 1);
    freeBlock(nullptr, psDisplaced);

    EXPECT_EQ(TovixAlgCoreFrameSwapAcquire(&sSwap, &psPrevious)->iSequence, 2);
    ASSERT_NE(psPrevious, nullptr);
    EXPECT_EQ(psPrevious->iSequence, 0);
    TovixAlgCoreFrameSwapRetire(&sSwap, psPrevious);

    // One block given back and not yet collected still leaves a slot: the
    // next published block is taken at once.
    TovixAlgCoreFrameSwapPublish(&sSwap, makeBlock(3, &iFrees));
    EXPECT_EQ(TovixAlgCoreFrameSwapAcquire(&sSwap, &psPrevious)->iSequence, 3);
    ASSERT_NE(psPrevious, nullptr);
    EXPECT_EQ(psPrevious->iSequence, 2);
    TovixAlgCoreFrameSwapRetire(&sSwap, psPrevious);

    // Both slots full: a new block waits until the builder collects one.
    TovixAlgCoreFrameSwapPublish(&sSwap, makeBlock(4, &iFrees));
    EXPECT_EQ(TovixAlgCoreFrameSwapAcquire(&sSwap, &psPrevious)->iSequence, 3);
    EXPECT_EQ(psPrevious, nullptr);
    tBlock* psRetired = TovixAlgCoreFrameSwapCollect(&sSwap);
    ASSERT_NE(psRetired, nullptr);
    EXPECT_EQ(psRetired->iSequence, 0);
    freeBlock(nullptr, psRetired);
    EXPECT_EQ(TovixAlgCoreFrameSwapAcquire(&sSwap, &psPrevious)->iSequence, 4);
    TovixAlgCoreFrameSwapRetire(&sSwap, psPrevious);
    EXPECT_EQ(TovixAlgCoreFrameSwapCurrent(&sSwap)->iSequence, 4);

    // Teardown hands over every block still held: current 4, retired 2 and 3.
    TovixAlgCoreFrameSwapDrain(&sSwap, static_cast<void*>(nullptr), freeBlock);
    EXPECT_EQ(iFrees.load(), 5);
    EXPECT_EQ(TovixAlgCoreFrameSwapCurrent(&sSwap), nullptr);
}

// A builder that collects and publishes once per change (as every module's
// setter does) can collect between the processing side's take-over and its
// retire.  The block it published then must still be taken at the next frame
// boundary, without a further call from the builder.
TEST(FrameSwap, ChangeMadeBetweenTakeOverAndRetireIsNotHeldBack)
{
    std::atomic<int> iFrees{0};
    tTovixAlgCoreFrameSwapOf<tBlock> sSwap;
    TovixAlgCoreFrameSwapInstall(&sSwap, makeBlock(10, &iFrees));
    TovixAlgCoreFrameSwapPublish(&sSwap, makeBlock(11, &iFrees));

    tBlock* psPrevious = nullptr;
    ASSERT_EQ(TovixAlgCoreFrameSwapAcquire(&sSwap, &psPrevious)->iSequence, 11);  // frame starts
    // The builder's one call for the next change falls here.
    EXPECT_EQ(TovixAlgCoreFrameSwapCollect(&sSwap), nullptr);
    EXPECT_EQ(TovixAlgCoreFrameSwapPublish(&sSwap, makeBlock(12, &iFrees)), nullptr);
    TovixAlgCoreFrameSwapRetire(&sSwap, psPrevious);  // the frame gives block 10 back

    tBlock* psNext = nullptr;
    EXPECT_EQ(TovixAlgCoreFrameSwapAcquire(&sSwap, &psNext)->iSequence, 12);
    ASSERT_NE(psNext, nullptr);
    EXPECT_EQ(psNext->iSequence, 11);
    TovixAlgCoreFrameSwapRetire(&sSwap, psNext);

    TovixAlgCoreFrameSwapDrain(&sSwap, static_cast<void*>(nullptr), freeBlock);
    EXPECT_EQ(iFrees.load(), 3);
}

TEST(FrameSwap, BuilderAndProcessingThreadsExchangeWholeBlocksInOrder)
{
    const int kBlocks = 2000;
    std::atomic<int> iFrees{0};
    std::atomic<bool> bDone{false};
    tTovixAlgCoreFrameSwapOf<tBlock> sSwap;
    TovixAlgCoreFrameSwapInstall(&sSwap, makeBlock(0, &iFrees));

    int iLastSeen = 0;
    int iTorn = 0, iBackwards = 0, iFrames = 0;
    std::thread processing([&] {
        // One iteration is one frame: take over what was published, use it.
        while (iLastSeen < kBlocks)
        {
            tBlock* psPrevious = nullptr;
            tBlock* ps = TovixAlgCoreFrameSwapAcquire(&sSwap, &psPrevious);
            for (int i : ps->piPayload)
                if (i != ps->iSequence)
                    ++iTorn;
            if (ps->iSequence < iLastSeen)
                ++iBackwards;
            iLastSeen = ps->iSequence;
            if (psPrevious != nullptr)
                TovixAlgCoreFrameSwapRetire(&sSwap, psPrevious);
            ++iFrames;
            std::this_thread::yield();
        }
        bDone.store(true);
    });

    // Builder: collect what came back, publish the next block.
    for (int k = 1; k <= kBlocks; ++k)
    {
        if (tBlock* psRetired = TovixAlgCoreFrameSwapCollect(&sSwap))
            freeBlock(nullptr, psRetired);
        if (tBlock* psDisplaced = TovixAlgCoreFrameSwapPublish(&sSwap, makeBlock(k, &iFrees)))
            freeBlock(nullptr, psDisplaced);
    }
    // The last block must reach the processing side: keep collecting so the
    // retired slot frees up.
    while (!bDone.load())
    {
        if (tBlock* psRetired = TovixAlgCoreFrameSwapCollect(&sSwap))
            freeBlock(nullptr, psRetired);
        std::this_thread::yield();
    }
    processing.join();
    TovixAlgCoreFrameSwapDrain(&sSwap, static_cast<void*>(nullptr), freeBlock);

    EXPECT_EQ(iTorn, 0);
    EXPECT_EQ(iBackwards, 0);
    EXPECT_EQ(iLastSeen, kBlocks);
    EXPECT_EQ(iFrees.load(), kBlocks + 1);  // every block freed exactly once
    EXPECT_GT(iFrames, 0);
}

// Every way the frames of the processing thread can fall between the steps
// of three changes made as the modules make them (collect what came back,
// build, hand the new block over), replayed on one thread.  Once the last
// change is made and the frame running then has ended, the next frame must
// take the last block, and every block must be freed exactly once, never
// while the processing side can still use it.
namespace
{

struct tStepBlock
{
    int iSequence;
    int iFrees;
};

struct tStepOwner
{
    int iInUse;  // sequence of the block the processing side uses, -1 before the replay
    int iHeld;   // sequence of the block taken over and not yet given back, or -1
    bool bUsedFreed;
};

void freeStepBlock(tStepOwner* psOwner, tStepBlock* ps)
{
    if (ps->iSequence == psOwner->iInUse || ps->iSequence == psOwner->iHeld)
        psOwner->bUsedFreed = true;
    ++ps->iFrees;
}

}  // namespace

TEST(FrameSwap, EveryInterleavingOfThreeChangesReachesTheNextFrame)
{
    enum { kChanges = 3, kMaxFrameSteps = 6 };
    int iSchedules = 0;
    for (int iFrameSteps = 0; iFrameSteps <= kMaxFrameSteps; ++iFrameSteps)
    {
        const int n = 2 * kChanges + iFrameSteps;
        for (unsigned uMask = 0; uMask < (1u << n); ++uMask)
        {
            if (__builtin_popcount(uMask) != iFrameSteps)
                continue;
            ++iSchedules;
            tStepBlock psBlocks[kChanges + 1];
            for (int k = 0; k <= kChanges; ++k)
                psBlocks[k] = {k, 0};
            tStepOwner sOwner = {0, -1, false};
            tTovixAlgCoreFrameSwapOf<tStepBlock> sSwap;
            TovixAlgCoreFrameSwapInstall(&sSwap, &psBlocks[0]);
            std::string schedule;
            int iBuilderStep = 0;
            tStepBlock* psPrevious = nullptr;
            // Processing side: a take-over, then (when it swapped) the retire
            // as a step of its own.
            auto frameStep = [&]() {
                if (psPrevious == nullptr)
                {
                    tStepBlock* psCurrent = TovixAlgCoreFrameSwapAcquire(&sSwap, &psPrevious);
                    sOwner.iInUse = psCurrent->iSequence;
                    sOwner.iHeld = psPrevious != nullptr ? psPrevious->iSequence : -1;
                    schedule += psPrevious != nullptr ? " take" + std::to_string(psCurrent->iSequence) : " frame";
                }
                else
                {
                    TovixAlgCoreFrameSwapRetire(&sSwap, psPrevious);
                    psPrevious = nullptr;
                    sOwner.iHeld = -1;
                    schedule += " retire";
                }
            };
            for (int i = 0; i < n; ++i)
            {
                if ((uMask >> i) & 1u)
                {
                    frameStep();
                    continue;
                }
                const int iChange = 1 + iBuilderStep / 2;
                if (iBuilderStep++ % 2 == 0)
                {
                    if (tStepBlock* psRetired = TovixAlgCoreFrameSwapCollect(&sSwap))
                        freeStepBlock(&sOwner, psRetired);
                    schedule += " collect";
                }
                else
                {
                    TovixAlgCoreFrameSwapHandOver(&sSwap, &psBlocks[iChange], &sOwner, freeStepBlock);
                    schedule += " handover" + std::to_string(iChange);
                }
            }
            if (psPrevious != nullptr)
                frameStep();  // the frame running at the end of the last change ends
            frameStep();      // the next frame
            ASSERT_EQ(sOwner.iInUse, kChanges) << "schedule:" << schedule;
            if (psPrevious != nullptr)
                frameStep();
            ASSERT_FALSE(sOwner.bUsedFreed) << "schedule:" << schedule;
            sOwner.iInUse = -1;
            TovixAlgCoreFrameSwapDrain(&sSwap, &sOwner, freeStepBlock);
            for (const tStepBlock& s : psBlocks)
                ASSERT_EQ(s.iFrees, 1) << "block " << s.iSequence << ", schedule:" << schedule;
        }
    }
    EXPECT_EQ(iSchedules, 1716);  // sum over f = 0..6 of C(6 + f, f)
}
