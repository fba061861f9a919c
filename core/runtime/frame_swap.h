#ifndef TOVIX_CORE_RUNTIME_FRAME_SWAP_H
#define TOVIX_CORE_RUNTIME_FRAME_SWAP_H
// Frame-boundary exchange of a parameter block between a builder thread (GUI,
// owner, init) and the processing thread.
//
// The builder allocates and fills a new block off the processing thread and
// publishes it.  At the top of its next process call the processing thread
// takes the block over (carrying its running state across if it wants) and
// hands the block it used before back as retired.  The builder frees retired
// blocks when it hands the next block over (or at teardown).  The processing
// side never allocates, frees, locks or waits: it swaps only while a retired
// slot is empty, so every block it ever used stays alive until the builder
// has seen it come back.
//
// A builder hands a block over with TovixAlgCoreFrameSwapHandOver: publish,
// then collect once more.  Frames may fall anywhere between the builder's
// steps: one may take the previous block over and give it back between a
// collect made before the publish and the publish itself, and without the
// collect after the publish both retired slots could then be full while the
// new block waits for a change that may never come.  After that collect,
// only a frame already past its take-over when the block was published can
// still give a block back before the new one is taken (a later frame either
// takes the new block or, finding both slots full, takes nothing).  That
// frame found a slot empty at its take-over and only the builder empties
// slots, so once it has given its block back at most one slot is full and
// the next frame takes the new block.  Two slots, because the collect can
// fall between that frame's take-over and its retire.
//
// Roles: one builder at a time (callers serialise their own builders), one
// processing thread.  Blocks are opaque to this helper; their owner frees them.
#include <atomic>

typedef struct tTovixAlgCoreFrameSwap
{
    std::atomic<void*> pvPending;  // published, not yet taken by the processing side
    std::atomic<void*> pvRetired[2];  // given back by the processing side, not yet freed
    void* pvCurrent;               // the block in use; processing thread only once running
} tTovixAlgCoreFrameSwap;

// Sets the block in use before processing starts (init); no block may be in
// use yet.
void TovixAlgCoreFrameSwapInstall(tTovixAlgCoreFrameSwap* psSwap, void* pvBlock);

// Builder side.  Returns one retired block (or null); the caller frees it.
void* TovixAlgCoreFrameSwapCollect(tTovixAlgCoreFrameSwap* psSwap);
// Builder side.  Publishes pvBlock for the next frame boundary and returns
// the block it displaced from the pending slot (one the processing side
// never took), or null; the caller frees it.  A builder that publishes on
// its own must collect once more afterwards (see above); modules hand their
// blocks over with TovixAlgCoreFrameSwapHandOver, which does.
void* TovixAlgCoreFrameSwapPublish(tTovixAlgCoreFrameSwap* psSwap, void* pvBlock);

// Processing side, at the top of a process call.  Returns the block to use
// for this frame.  When a published block was taken over, *ppvPrevious
// receives the block used before (else null): the caller copies whatever
// running state it keeps across and then calls TovixAlgCoreFrameSwapRetire.
void* TovixAlgCoreFrameSwapAcquire(tTovixAlgCoreFrameSwap* psSwap, void** ppvPrevious);
// Processing side: gives the previous block back to the builder.
void TovixAlgCoreFrameSwapRetire(tTovixAlgCoreFrameSwap* psSwap, void* pvPrevious);

// Teardown (no processing running): moves the four slots into ppvBlocks[4]
// (current, pending, two retired; null where empty) and clears them.
void TovixAlgCoreFrameSwapDrain(tTovixAlgCoreFrameSwap* psSwap, void* ppvBlocks[4]);

// ------------------------------------------------------------- typed form
// The same exchange for blocks of one type T; modules use this form and never
// cast.  tTovixAlgCoreFrameSwapOf<tMySet> sSwap; in the module struct.
template <typename T>
struct tTovixAlgCoreFrameSwapOf
{
    tTovixAlgCoreFrameSwap sSwap;
};

template <typename T>
inline void TovixAlgCoreFrameSwapInstall(tTovixAlgCoreFrameSwapOf<T>* psSwap, T* psBlock)
{
    TovixAlgCoreFrameSwapInstall(&psSwap->sSwap, static_cast<void*>(psBlock));
}
template <typename T>
inline T* TovixAlgCoreFrameSwapCollect(tTovixAlgCoreFrameSwapOf<T>* psSwap)
{
    return static_cast<T*>(TovixAlgCoreFrameSwapCollect(&psSwap->sSwap));
}
template <typename T>
inline T* TovixAlgCoreFrameSwapPublish(tTovixAlgCoreFrameSwapOf<T>* psSwap, T* psBlock)
{
    return static_cast<T*>(TovixAlgCoreFrameSwapPublish(&psSwap->sSwap, static_cast<void*>(psBlock)));
}
// Builder side, the end of one change: publishes psBlock, hands the block
// it displaced to pfFree(psOwner, block), then collects once more and hands
// over what came back, so that the next frame takes psBlock however the
// frames fell between this change's steps.
template <typename T, typename Owner>
inline void TovixAlgCoreFrameSwapHandOver(tTovixAlgCoreFrameSwapOf<T>* psSwap, T* psBlock, Owner* psOwner,
                                          void (*pfFree)(Owner*, T*))
{
    if (T* psDisplaced = TovixAlgCoreFrameSwapPublish(psSwap, psBlock))
        pfFree(psOwner, psDisplaced);
    if (T* psRetired = TovixAlgCoreFrameSwapCollect(psSwap))
        pfFree(psOwner, psRetired);
}
template <typename T>
inline T* TovixAlgCoreFrameSwapAcquire(tTovixAlgCoreFrameSwapOf<T>* psSwap, T** ppsPrevious)
{
    void* pvPrevious = nullptr;
    T* psCurrent = static_cast<T*>(TovixAlgCoreFrameSwapAcquire(&psSwap->sSwap, &pvPrevious));
    *ppsPrevious = static_cast<T*>(pvPrevious);
    return psCurrent;
}
template <typename T>
inline void TovixAlgCoreFrameSwapRetire(tTovixAlgCoreFrameSwapOf<T>* psSwap, T* psPrevious)
{
    TovixAlgCoreFrameSwapRetire(&psSwap->sSwap, static_cast<void*>(psPrevious));
}
// The block in use (processing thread, or any thread before processing starts).
template <typename T>
inline T* TovixAlgCoreFrameSwapCurrent(const tTovixAlgCoreFrameSwapOf<T>* psSwap)
{
    return static_cast<T*>(psSwap->sSwap.pvCurrent);
}
// True while a published block waits for the next acquire (processing
// thread: a frame that finds none has nothing to take over).
template <typename T>
inline bool TovixAlgCoreFrameSwapHasPending(const tTovixAlgCoreFrameSwapOf<T>* psSwap)
{
    return psSwap->sSwap.pvPending.load(std::memory_order_relaxed) != nullptr;
}
// Teardown: hands every block still held (current, pending, retired) to
// pfFree(psOwner, block) and leaves the exchange empty.
template <typename T, typename Owner>
inline void TovixAlgCoreFrameSwapDrain(tTovixAlgCoreFrameSwapOf<T>* psSwap, Owner* psOwner,
                                       void (*pfFree)(Owner*, T*))
{
    void* ppvBlocks[4];
    TovixAlgCoreFrameSwapDrain(&psSwap->sSwap, ppvBlocks);
    for (void* pv : ppvBlocks)
        if (pv != nullptr)
            pfFree(psOwner, static_cast<T*>(pv));
}

#endif
