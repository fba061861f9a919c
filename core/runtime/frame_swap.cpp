#include "core/runtime/frame_swap.h"

void TovixAlgCoreFrameSwapInstall(tTovixAlgCoreFrameSwap* psSwap, void* pvBlock)
{
    psSwap->pvPending.store(nullptr, std::memory_order_relaxed);
    for (std::atomic<void*>& pv : psSwap->pvRetired)
        pv.store(nullptr, std::memory_order_relaxed);
    psSwap->pvCurrent = pvBlock;
    std::atomic_thread_fence(std::memory_order_release);
}

void* TovixAlgCoreFrameSwapCollect(tTovixAlgCoreFrameSwap* psSwap)
{
    // Acquire: the processing side's last use of the block happens before it
    // stored the block here.
    for (std::atomic<void*>& pv : psSwap->pvRetired)
        if (pv.load(std::memory_order_relaxed) != nullptr)
            return pv.exchange(nullptr, std::memory_order_acq_rel);
    return nullptr;
}

void* TovixAlgCoreFrameSwapPublish(tTovixAlgCoreFrameSwap* psSwap, void* pvBlock)
{
    // Release: the block's contents are complete before it becomes visible.
    return psSwap->pvPending.exchange(pvBlock, std::memory_order_acq_rel);
}

void* TovixAlgCoreFrameSwapAcquire(tTovixAlgCoreFrameSwap* psSwap, void** ppvPrevious)
{
    *ppvPrevious = nullptr;
    // Swap only while a retired slot is empty.  Only this side fills the
    // slots, so the one found empty here is still empty at the retire.
    if (psSwap->pvPending.load(std::memory_order_relaxed) != nullptr &&
        (psSwap->pvRetired[0].load(std::memory_order_acquire) == nullptr ||
         psSwap->pvRetired[1].load(std::memory_order_acquire) == nullptr))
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
    if (pvPrevious == nullptr)
        return;
    for (std::atomic<void*>& pv : psSwap->pvRetired)
    {
        void* pvEmpty = nullptr;
        if (pv.compare_exchange_strong(pvEmpty, pvPrevious, std::memory_order_release, std::memory_order_relaxed))
            return;
    }
}

void TovixAlgCoreFrameSwapDrain(tTovixAlgCoreFrameSwap* psSwap, void* ppvBlocks[4])
{
    ppvBlocks[0] = psSwap->pvCurrent;
    ppvBlocks[1] = psSwap->pvPending.exchange(nullptr, std::memory_order_acq_rel);
    ppvBlocks[2] = psSwap->pvRetired[0].exchange(nullptr, std::memory_order_acq_rel);
    ppvBlocks[3] = psSwap->pvRetired[1].exchange(nullptr, std::memory_order_acq_rel);
    psSwap->pvCurrent = nullptr;
}
