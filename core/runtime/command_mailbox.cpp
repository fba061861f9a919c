#include "core/runtime/command_mailbox.h"

#include <cstring>
#include <thread>

namespace
{

// Slot header; the payload starts 16 bytes in, suitably aligned for any
// plain struct of floats, ints and pointers.  iTarget is -1 for a command
// posted with Post.  iState is the only field both sides touch: a poster
// that replaces a waiting payload and the processing side that takes the
// command each claim it from kReady first, so they never meet in a slot.
struct tSlotHeader
{
    T_INT iCode;
    T_INT iBytes;
    T_INT iTarget;
    T_INT iState;
};
const int kHeaderBytes = 16;
static_assert(sizeof(tSlotHeader) <= kHeaderBytes, "header fits its room");
enum
{
    kReady = 1,    // posted, waiting for a run
    kTaking = 2,   // the processing side took it (or has applied it)
    kWriting = 3,  // a poster replaces its payload
};

void lockPosters(tTovixAlgCoreCommandMailbox* psBox)
{
    while (psBox->iPosterBusy.exchange(1, std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

void unlockPosters(tTovixAlgCoreCommandMailbox* psBox)
{
    psBox->iPosterBusy.store(0, std::memory_order_release);
}

tSlotHeader* slotAt(const tTovixAlgCoreCommandMailbox* psBox, uint32_t u)
{
    unsigned char* pbySlot = psBox->pbySlots + static_cast<size_t>(u & static_cast<uint32_t>(psBox->iNumSlots - 1)) *
                                                   static_cast<size_t>(psBox->iSlotBytes);
    return reinterpret_cast<tSlotHeader*>(pbySlot);
}

unsigned char* payloadOf(tSlotHeader* psSlot)
{
    return reinterpret_cast<unsigned char*>(psSlot) + kHeaderBytes;
}

bool validPost(const tTovixAlgCoreCommandMailbox* psBox, const void* pvPayload, T_INT iBytes)
{
    return psBox->pbySlots != nullptr && iBytes >= 0 && iBytes <= psBox->iMaxPayloadBytes &&
           (iBytes == 0 || pvPayload != nullptr);
}

// Posters' flag held: the command goes into the next free slot.
int appendLocked(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, T_INT iTarget, const void* pvPayload,
                 T_INT iBytes)
{
    // Only posters write uPosted (under the flag).  Acquire on uTaken: the
    // processing side finished reading a slot before it counted it taken, so
    // a slot counted free may be overwritten.
    const uint32_t uPosted = psBox->uPosted.load(std::memory_order_relaxed);
    const uint32_t uTaken = psBox->uTaken.load(std::memory_order_acquire);
    if (uPosted - uTaken >= static_cast<uint32_t>(psBox->iNumSlots))
        return TOVIX_COMMAND_MAILBOX_FULL;
    tSlotHeader* psSlot = slotAt(psBox, uPosted);
    psSlot->iCode = iCode;
    psSlot->iBytes = iBytes;
    psSlot->iTarget = iTarget;
    __atomic_store_n(&psSlot->iState, static_cast<T_INT>(kReady), __ATOMIC_RELAXED);
    if (iBytes > 0)
        std::memcpy(payloadOf(psSlot), pvPayload, static_cast<size_t>(iBytes));
    // Release: the slot is complete before the processing side can count it.
    psBox->uPosted.store(uPosted + 1u, std::memory_order_release);
    return 0;
}

// Posters' flag held: replaces the payload of the newest waiting command of
// (iCode, iTarget) posted after the last barrier; false when there is none
// or the processing side is taking it already.
bool mergeLocked(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, T_INT iTarget, const void* pvPayload,
                 T_INT iBytes)
{
    // A stale uTaken only adds slots already taken: their state is kTaking
    // and no poster can reuse them while this one holds the flag.
    const uint32_t uTaken = psBox->uTaken.load(std::memory_order_acquire);
    for (uint32_t u = psBox->uPosted.load(std::memory_order_relaxed); u != uTaken;)
    {
        tSlotHeader* psSlot = slotAt(psBox, --u);
        if (psSlot->iTarget < 0)
            return false;
        if (psSlot->iCode != iCode || psSlot->iTarget != iTarget)
            continue;
        T_INT iExpected = kReady;
        if (!__atomic_compare_exchange_n(&psSlot->iState, &iExpected, static_cast<T_INT>(kWriting), false,
                                         __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return false;
        psSlot->iBytes = iBytes;
        if (iBytes > 0)
            std::memcpy(payloadOf(psSlot), pvPayload, static_cast<size_t>(iBytes));
        // Release: the processing side that claims it next reads the new payload.
        __atomic_store_n(&psSlot->iState, static_cast<T_INT>(kReady), __ATOMIC_RELEASE);
        return true;
    }
    return false;
}

// No storage, nothing posted or taken.
void clearBox(tTovixAlgCoreCommandMailbox* psBox)
{
    psBox->pbySlots = nullptr;
    psBox->iNumSlots = 0;
    psBox->iSlotBytes = 0;
    psBox->iMaxPayloadBytes = 0;
    psBox->uPosted.store(0, std::memory_order_relaxed);
    psBox->uTaken.store(0, std::memory_order_relaxed);
}

}  // namespace

int TovixAlgCoreCommandMailboxInit(tTovixAlgCoreCommandMailbox* psBox, tTovixAlgCoreMemManagement* psMem,
                                   T_INT iNumSlots, T_INT iMaxPayloadBytes)
{
    clearBox(psBox);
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
    clearBox(psBox);
}

int TovixAlgCoreCommandMailboxPost(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, const void* pvPayload,
                                   T_INT iBytes)
{
    if (!validPost(psBox, pvPayload, iBytes))
        return TOVIX_COMMAND_MAILBOX_TOO_BIG;
    lockPosters(psBox);
    const int iResult = appendLocked(psBox, iCode, -1, pvPayload, iBytes);
    unlockPosters(psBox);
    return iResult;
}

int TovixAlgCoreCommandMailboxPostLatest(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, T_INT iTarget,
                                         const void* pvPayload, T_INT iBytes)
{
    if (!validPost(psBox, pvPayload, iBytes))
        return TOVIX_COMMAND_MAILBOX_TOO_BIG;
    if (iTarget < 0)
        iTarget = -1;
    lockPosters(psBox);
    const int iResult = (iTarget >= 0 && mergeLocked(psBox, iCode, iTarget, pvPayload, iBytes))
                            ? 0
                            : appendLocked(psBox, iCode, iTarget, pvPayload, iBytes);
    unlockPosters(psBox);
    return iResult;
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
    uint32_t n = 0;
    for (; n < uCount; ++n)
    {
        tSlotHeader* psSlot = slotAt(psBox, uTaken);
        // A poster replacing this payload right now: it and everything after
        // it wait for the next run rather than the frame waiting here.
        T_INT iExpected = kReady;
        if (!__atomic_compare_exchange_n(&psSlot->iState, &iExpected, static_cast<T_INT>(kTaking), false,
                                         __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            break;
        pfApply(pvOwner, psSlot->iCode, payloadOf(psSlot), psSlot->iBytes);
        // Release: the slot has been read before a poster may reuse it.
        psBox->uTaken.store(++uTaken, std::memory_order_release);
    }
    return static_cast<int>(n);
}

int TovixAlgCoreCommandMailboxPending(const tTovixAlgCoreCommandMailbox* psBox)
{
    const uint32_t uTaken = psBox->uTaken.load(std::memory_order_acquire);
    const uint32_t uPosted = psBox->uPosted.load(std::memory_order_acquire);
    return static_cast<int>(uPosted - uTaken);
}
