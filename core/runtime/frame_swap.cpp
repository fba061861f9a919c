#include "core/runtime/frame_swap.h"

void TovixAlgCoreFrameSwapInstall(tTovixAlgCoreFrameSwap* psSwap, void* pvBlock)
{
    psSwap->pvPending.store(nullptr, std::memory_order_relaxed);
    psSwap->pvRetired.store(nullptr, std::memory_order_relaxed);
    psSwap->pvCurrent = pvBlock;
    std::atomic_thread_fence(std::memory_order_release);
}

void* TovixAlgCoreFrameSwapCollect(tTovixAlgCoreFrameSwap* psSwap)
{
    // Acquire: the processing side's last use of the block happens before it
    // stored the block here.
    return psSwap->pvRetired.exchange(nullptr, std::memory_order_acq_rel);
}

void* TovixAlgCoreFrameSwapPublish(tTovixAlgCoreFrameSwap* psSwap, void* pvBlock)
{
    // Release: the block's contents are complete before it becomes visible.
    return psSwap->pvPending.exchange(pvBlock, std::memory_order_acq_rel);
}

void* TovixAlgCoreFrameSwapAcquire(tTovixAlgCoreFrameSwap* psSwap, void** ppvPrevious)
{
    *ppvPrevious = nullptr;
    // Swap only when the builder has collected the last retired block, so the
    // retired slot never has to hold two blocks.
    if (psSwap->pvPending.load(std::memory_order_relaxed) != nullptr &&
        psSwap->pvRetired.load(std::memory_order_acquire) == nullptr)
    {
        void* pvNew = psSwap->pvPending.exchange(nullptr, std::memory_order_acq_rel);
        if (pvNew != nullptr)
        {
            *ppvPrevious = psSwap->pvCurrent;
            psSwap->pvCurrent = pvNew;
        }
    }
    return psSwap->pvCurrent;
}

void TovixAlgCoreFrameSwapRetire(tTovixAlgCoreFrameSwap* psSwap, void* pvPrevious)
{
    if (pvPrevious != nullptr)
        psSwap->pvRetired.store(pvPrevious, std::memory_order_release);
}

void TovixAlgCoreFrameSwapDrain(tTovixAlgCoreFrameSwap* psSwap, void* ppvBlocks[3])
{
    ppvBlocks[0] = psSwap->pvCurrent;
    ppvBlocks[1] = psSwap->pvPending.exchange(nullptr, std::memory_order_acq_rel);
    ppvBlocks[2] = psSwap->pvRetired.exchange(nullptr, std::memory_order_acq_rel);
    psSwap->pvCurrent = nullptr;
}
