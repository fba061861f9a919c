#ifndef TOVIX_CORE_RUNTIME_COMMAND_MAILBOX_H
#define TOVIX_CORE_RUNTIME_COMMAND_MAILBOX_H
// Commands from other threads to a module's processing thread.
//
// A tab, a remote command or any other thread that wants a running module to
// change several elements at once (a row of step sizes, a set of coupling
// factors, a reset) posts a command: a code chosen by the module and a small
// payload, copied into a slot of the mailbox.  At the start of its next frame
// the processing thread runs the mailbox: every command posted before that
// point is handed to the module's apply function, in posting order, and its
// slot is given back.  A frame therefore sees either none or all of a
// command, never a part of one.
//
// The rule when commands pile up: nothing is lost, and only a value posted
// with PostLatest (below) is replaced, by a newer value for the same target.
// Each command waits in its own slot; when every slot is taken, Post refuses
// the new command as a whole (TOVIX_COMMAND_MAILBOX_FULL, nothing written)
// and the poster decides (try again after the next frame, or report).
// PostWaiting is that retry for callers that may wait: it yields until a
// slot frees, so only a thread other than the processing one may use it, and
// only while processing runs (else it returns FULL after iMaxTries).
//
// Settings that a user drags through many values (a coupling vector, a row
// of step sizes) are posted with PostLatest and a target: while the earlier
// command for the same code and target still waits, the new payload replaces
// it in its slot, so a poster that runs ahead of the frames (or while no
// frame runs at all) holds one slot per target and its last value wins.  The
// module chooses the targets so that commands of different targets touch
// different state; a command posted with Post is a barrier: nothing posted
// after it is merged into a command before it, so a reset or a one-off
// reaction keeps its place between the values around it.
//
// The processing side never allocates, locks or waits: it reads the posted
// count once, applies that many commands and publishes the slots as free.
// Posters may be several threads; they take turns through a poster flag
// (they may wait for each other, never for the processing thread).  When no
// processing runs (stopped, before the first frame), the owner may run the
// mailbox from its own thread instead; there is one runner at a time.
//
// Slots and payload size are fixed at init; the storage comes from the
// module's memory context.
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "core/runtime/memman.h"
#include "core/runtime/types.h"

enum
{
    TOVIX_COMMAND_MAILBOX_FULL = 1,      // every slot waits for the processing side; nothing posted
    TOVIX_COMMAND_MAILBOX_TOO_BIG = 2,   // payload larger than the slots (or negative, or no storage)
};

typedef struct tTovixAlgCoreCommandMailbox
{
    unsigned char* pbySlots;  // iNumSlots × iSlotBytes
    T_INT iNumSlots;          // a power of two
    T_INT iSlotBytes;         // header and payload, a multiple of 16
    T_INT iMaxPayloadBytes;
    std::atomic<uint32_t> uPosted;  // commands written so far (posters)
    std::atomic<uint32_t> uTaken;   // commands applied so far (processing side)
    std::atomic<int> iPosterBusy;   // a poster is filling a slot
} tTovixAlgCoreCommandMailbox;

// Applies one command on the processing thread (the payload is valid for the
// call only).
typedef void (*tTovixAlgCoreCommandApply)(void* pvOwner, T_INT iCode, const void* pvPayload, T_INT iBytes);

// At least iNumSlots slots (rounded up to a power of two) of at most
// iMaxPayloadBytes each.  Returns 0, or nonzero when the storage cannot be
// allocated (the mailbox then refuses every post).  The struct may be
// zeroed memory before the call.
int TovixAlgCoreCommandMailboxInit(tTovixAlgCoreCommandMailbox* psBox, tTovixAlgCoreMemManagement* psMem,
                                   T_INT iNumSlots, T_INT iMaxPayloadBytes);
// No processing may run.  Commands still waiting are dropped.
void TovixAlgCoreCommandMailboxFree(tTovixAlgCoreCommandMailbox* psBox, tTovixAlgCoreMemManagement* psMem);

// Poster side (any thread but the processing one).  Returns 0 when the
// command is queued, TOVIX_COMMAND_MAILBOX_FULL or _TOO_BIG when not.
int TovixAlgCoreCommandMailboxPost(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, const void* pvPayload,
                                   T_INT iBytes);
// As Post for a command whose newer payload for the same iCode and iTarget
// (>= 0) replaces a waiting one (see above): returns 0 when merged or queued.
int TovixAlgCoreCommandMailboxPostLatest(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, T_INT iTarget,
                                         const void* pvPayload, T_INT iBytes);
// As Post, yielding between at most iMaxTries attempts while the mailbox is full.
int TovixAlgCoreCommandMailboxPostWaiting(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, const void* pvPayload,
                                          T_INT iBytes, long iMaxTries);

// Processing side, at the start of a frame: applies every command posted
// before the call, oldest first; returns how many.  A command whose payload a
// poster is replacing at that moment ends the run there: it and the ones
// after it wait for the next run (the processing side never waits).
int TovixAlgCoreCommandMailboxRun(tTovixAlgCoreCommandMailbox* psBox, tTovixAlgCoreCommandApply pfApply,
                                  void* pvOwner);

// Commands posted and not yet applied (a snapshot; any thread).
int TovixAlgCoreCommandMailboxPending(const tTovixAlgCoreCommandMailbox* psBox);

// Typed payloads: any trivially copyable struct.
template <typename T>
inline int TovixAlgCoreCommandMailboxPost(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, const T& payload)
{
    static_assert(std::is_trivially_copyable<T>::value, "payloads are copied bytewise");
    return TovixAlgCoreCommandMailboxPost(psBox, iCode, &payload, static_cast<T_INT>(sizeof(T)));
}

template <typename T>
inline int TovixAlgCoreCommandMailboxPostLatest(tTovixAlgCoreCommandMailbox* psBox, T_INT iCode, T_INT iTarget,
                                                const T& payload)
{
    static_assert(std::is_trivially_copyable<T>::value, "payloads are copied bytewise");
    return TovixAlgCoreCommandMailboxPostLatest(psBox, iCode, iTarget, &payload, static_cast<T_INT>(sizeof(T)));
}

#endif
