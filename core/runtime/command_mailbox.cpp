#include "core/runtime/command_mailbox.h"

#include <cstring>
#include <thread>

namespace
{

// Slot header; the payload starts 16 bytes in, suitably aligned for any
// plain struct of floats, ints and pointers.
struct tSlotHeader
{
    T_INT iCode;
    T_INT iBytes;
};
const int kHeaderBytes = 16;
static_assert(sizeof(tSlotHeader) <= kHeaderBytes, "header fits its room");

void lockPosters(tTovixAlgCoreCommandMailbox* psBox)
{
    while (psBox->iPosterBusy.exchange(1, std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

void unlockPosters(tTovixAlgCoreCommandMailbox* psBox)
{
    psBox->iPosterBusy.store(0, std::memory_order_release);
}

}  // namespace

int TovixAlgCoreCommandMailboxInit(tTovixAlgCoreCommandMailbox* psBox, tTovixAlgCoreMemManagement* psMem,
                                   T_INT iNumSlots, T_INT iMaxPayloadBytes)
{
    psBox->pbySlots = nullptr;
    psBox->iNumSlots = 0;
    psBox->iSlotBytes = 0;
    psBox->iMaxPayloadBytes = 0;
    psBox->uPosted.store(0, std::memory_order_relaxed);
    psBox->uTaken.store(0, std::memory_order_relaxed);
    psBox->iPosterBusy.store(0, std::memory_order_relaxed);
    if (iNumSlots < 1 || iMaxPayloadBytes < 0 || iNumSlots > (1 << 16) || iMaxPayloadBytes > (1 << 20))
        return 1;
    int iSlots = 1;
    while (iSlots < iNumSlots)
        iSlots *= 2;
    const int iSlotBytes = (kHeaderBytes + iMaxPayloadBytes + 15) / 16 * 16;
    void* pv = nullptr;
    if (TovixAlgCoreMemmanAlloc1D(&pv, iSlots, iSlotBytes, "pbyCommandSlots", psMem) != 0)
        return 1;
    psBox->pbySlots = static_cast<unsigned char*>(pv);
    psBox->iNumSlots = iSlots;
    psBox->iSlotBytes = iSlotBytes;
    psBox->iMaxPayloadBytes = iMaxPayloadBytes;
    // Publishes the storage to threads that start posting later.
    std::atomic_thread_fence(std::memory_order_release);
    return 0;
}

void TovixAlgCoreCommandMailboxFree(tTovixAlgCoreCommandMailbox* psBox, tTovixAlgCoreMemManagement* psMem)
{
    if (psBox->pbySlots != nullptr)
    {
        void* pv = psBox->pbySlots;
        TovixAlgCoreMemmanFree1D(&pv, psBox->iNumSlots, psBox->iSlotBytes, psMem);
    }
    psBox->pbySlots = nullptr;
    psBox->iNumSlots = 0;
    psBox->iSlotBytes = 0;
    psBox->iMaxPayloadBytes = 0;
    psBox->uPosted.store(0, std::memory_order_relaxed);
    psBox->uTaken.store(0, std::memory_order_relaxed);
}

int TovixAlgCoreCommandMailboxPost(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, const void* pvPayload,
                                   T_INT iBytes)
{
    if (psBox->pbySlots == nullptr || iBytes < 0 || iBytes > psBox->iMaxPayloadBytes ||
        (iBytes > 0 && pvPayload == nullptr))
        return TOVIX_COMMAND_MAILBOX_TOO_BIG;
    lockPosters(psBox);
    // Only posters write uPosted (under the flag).  Acquire on uTaken: the
    // processing side finished reading a slot before it counted it taken, so
    // a slot counted free may be overwritten.
    const uint32_t uPosted = psBox->uPosted.load(std::memory_order_relaxed);
    const uint32_t uTaken = psBox->uTaken.load(std::memory_order_acquire);
    if (uPosted - uTaken >= static_cast<uint32_t>(psBox->iNumSlots))
    {
        unlockPosters(psBox);
        return TOVIX_COMMAND_MAILBOX_FULL;
    }
    unsigned char* pbySlot =
        psBox->pbySlots + static_cast<size_t>(uPosted & static_cast<uint32_t>(psBox->iNumSlots - 1)) *
                              static_cast<size_t>(psBox->iSlotBytes);
    tSlotHeader sHeader{iCode, iBytes};
    std::memcpy(pbySlot, &sHeader, sizeof(sHeader));
    if (iBytes > 0)
        std::memcpy(pbySlot + kHeaderBytes, pvPayload, static_cast<size_t>(iBytes));
    // Release: the slot is complete before the processing side can count it.
    psBox->uPosted.store(uPosted + 1u, std::memory_order_release);
    unlockPosters(psBox);
    return 0;
}

int TovixAlgCoreCommandMailboxPostWaiting(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, const void* pvPayload,
                                          T_INT iBytes, long iMaxTries)
{
    int iResult = TOVIX_COMMAND_MAILBOX_FULL;
    for (long n = 0; n < iMaxTries; ++n)
    {
        iResult = TovixAlgCoreCommandMailboxPost(psBox, iCode, pvPayload, iBytes);
        if (iResult != TOVIX_COMMAND_MAILBOX_FULL)
            break;
        std::this_thread::yield();
    }
    return iResult;
}

int TovixAlgCoreCommandMailboxRun(tTovixAlgCoreCommandMailbox* psBox, tTovixAlgCoreCommandApply pfApply,
                                  void* pvOwner)
{
    if (psBox->pbySlots == nullptr)
        return 0;
    // Only the runner writes uTaken.  Acquire on uPosted: every slot counted
    // posted is complete.  Commands posted after this load wait for the next
    // frame, so a busy poster cannot keep the frame here.
    uint32_t uTaken = psBox->uTaken.load(std::memory_order_relaxed);
    const uint32_t uPosted = psBox->uPosted.load(std::memory_order_acquire);
    const uint32_t uCount = uPosted - uTaken;
    for (uint32_t n = 0; n < uCount; ++n)
    {
        const unsigned char* pbySlot =
            psBox->pbySlots + static_cast<size_t>(uTaken & static_cast<uint32_t>(psBox->iNumSlots - 1)) *
                                  static_cast<size_t>(psBox->iSlotBytes);
        tSlotHeader sHeader;
        std::memcpy(&sHeader, pbySlot, sizeof(sHeader));
        pfApply(pvOwner, sHeader.iCode, pbySlot + kHeaderBytes, sHeader.iBytes);
        // Release: the slot has been read before a poster may reuse it.
        psBox->uTaken.store(++uTaken, std::memory_order_release);
    }
    return static_cast<int>(uCount);
}

int TovixAlgCoreCommandMailboxPending(const tTovixAlgCoreCommandMailbox* psBox)
{
    const uint32_t uTaken = psBox->uTaken.load(std::memory_order_acquire);
    const uint32_t uPosted = psBox->uPosted.load(std::memory_order_acquire);
    return static_cast<int>(uPosted - uTaken);
}
