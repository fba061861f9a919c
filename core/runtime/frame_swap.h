#ifndef TOVIX_CORE_RUNTIME_FRAME_SWAP_H
#define TOVIX_CORE_RUNTIME_FRAME_SWAP_H
// Frame-boundary exchange of a parameter block between a builder thread (GUI,
// owner, init) and the processing thread.
//
// The builder allocates and fills a new block off the processing thread and
// publishes it.  At the top of its next process call the processing thread
// takes the block over (carrying its running state across if it wants) and
// hands the block it used before back as retired.  The builder frees retired
// blocks on its next publish (or at teardown).  The processing side never
// allocates, frees, locks or waits: it swaps only while the retired slot is
// empty, so every block it ever used stays alive until the builder has seen
// it come back.
//
// Roles: one builder at a time (callers serialise their own builders), one
// processing thread.  Blocks are opaque to this helper; their owner frees them.
#include <atomic>

typedef struct tTovixAlgCoreFrameSwap
{
    std::atomic<void*> pvPending;  // published, not yet taken by the processing side
    std::atomic<void*> pvRetired;  // given back by the processing side, not yet freed
    void* pvCurrent;               // the block in use; processing thread only once running
} tTovixAlgCoreFrameSwap;

// Sets the block in use before processing starts (init); no block may be in
// use yet.
void TovixAlgCoreFrameSwapInstall(tTovixAlgCoreFrameSwap* psSwap, void* pvBlock);

// Builder side.  Returns the retired block (or null); the caller frees it.
void* TovixAlgCoreFrameSwapCollect(tTovixAlgCoreFrameSwap* psSwap);
// Builder side.  Publishes pvBlock for the next frame boundary and returns
// the block it displaced from the pending slot (one the processing side
// never took), or null; the caller frees it.
void* TovixAlgCoreFrameSwapPublish(tTovixAlgCoreFrameSwap* psSwap, void* pvBlock);

// Processing side, at the top of a process call.  Returns the block to use
// for this frame.  When a published block was taken over, *ppvPrevious
// receives the block used before (else null): the caller copies whatever
// running state it keeps across and then calls TovixAlgCoreFrameSwapRetire.
void* TovixAlgCoreFrameSwapAcquire(tTovixAlgCoreFrameSwap* psSwap, void** ppvPrevious);
// Processing side: gives the previous block back to the builder.
void TovixAlgCoreFrameSwapRetire(tTovixAlgCoreFrameSwap* psSwap, void* pvPrevious);

// Teardown (no processing running): moves the three slots into ppvBlocks[3]
// (current, pending, retired; null where empty) and clears them.
void TovixAlgCoreFrameSwapDrain(tTovixAlgCoreFrameSwap* psSwap, void* ppvBlocks[3]);

#endif
