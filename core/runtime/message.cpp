/*
 * Messages reach one shared list by two routes: appendMessage stores directly, allocating and
 * taking the list's lock, while TovixAlgCoreMessagePost copies text into a fixed slot without
 * either. Posted texts stay in their slots until appendMessage, messageListHead or
 * TovixAlgCoreErrorMessagesOccurred calls takePostedMessages, which moves them into the list in
 * posting order. The list links each kept message under its mutex, writes it to the log file if
 * one is open, and remembers whether an error passed through. Formatting helpers report their own
 * failures through the same list, and TovixAlgCoreMessageLimited thins repeated messages before
 * posting them.
 */
#include "core/runtime/message.h"
#include "core/runtime/message_list.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Null until a receiver is set; postGuiRequest drops requests while it is null.
std::atomic<TovixGuiRequestReceiver> g_requestReceiver{nullptr};

const char* const kLevelNames[] = {"Debug", "Info", "Warning", "Error"};

// Monotonic, so a change of the system time neither stretches nor shortens a limiter's interval.
int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Clock of the rate limiters; replaced only while no limiter is in use (tests).
std::atomic<TovixAlgCoreMessageClock> g_pfLimiterClock{&steadyNanoseconds};

} // namespace

// ---------------------------------------------------------------------------
// Posts from the processing thread

namespace {

// A slot goes round in this order. The poster owns its fields while filling, the taker while
// taking, and nobody may touch them in the other two states.
enum { kSlotFree = 0, kSlotFilling = 1, kSlotReady = 2, kSlotTaking = 3 };

// Only the state is atomic; the plain fields are handed between threads by its release stores and
// acquire exchanges.
struct PostSlot
{
    std::atomic<int> state{kSlotFree};
    uint64_t sequence = 0;
    int64_t msecsSinceEpoch = 0;
    int level = 0;
    char text[TOVIX_MESSAGE_POST_TEXT_SIZE] = {};
};

PostSlot g_postSlots[TOVIX_MESSAGE_POST_SLOTS];
std::atomic<int> g_postsPending{0};
std::atomic<uint64_t> g_postSequence{0};
std::atomic<long> g_postsDropped{0};
std::atomic<bool> g_postsTaking{false};

} // namespace

// Callable from several threads at once, because the exchange on a slot's state lets one poster
// win it and sends the others on to the next slot. When no slot is free it gives up at once
// instead of waiting, counts the loss and returns -1.
int TovixAlgCoreMessagePost(const char* pcText, int iLevel)
{
    for (PostSlot& slot : g_postSlots)
    {
        int expected = kSlotFree;
        if (!slot.state.compare_exchange_strong(expected, kSlotFilling, std::memory_order_acquire))
            continue;
        const char* src = pcText ? pcText : "";
        size_t n = 0;
        // Stops one short of the array so that the terminator always fits; longer text is cut.
        for (; n + 1 < sizeof slot.text && src[n] != '\0'; ++n)
            slot.text[n] = src[n];
        slot.text[n] = '\0';
        slot.level = iLevel;
        slot.msecsSinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
        // Slots are refilled in whatever order they come free, so their position says nothing
        // about age; this number restores the order. Relaxed is enough because the release store
        // of the state below publishes it with the other fields.
        slot.sequence = g_postSequence.fetch_add(1, std::memory_order_relaxed);
        slot.state.store(kSlotReady, std::memory_order_release);
        // Raised after the slot is ready, so that a reader seeing the count finds something to
        // take.
        g_postsPending.fetch_add(1, std::memory_order_release);
        return 0;
    }
    g_postsDropped.fetch_add(1, std::memory_order_relaxed);
    return -1;
}

long TovixAlgCoreMessagePostsDropped()
{
    return g_postsDropped.load(std::memory_order_relaxed);
}

void takePostedMessages()
{
    // Keeps the usual case, nothing posted, down to one atomic load.
    if (g_postsPending.load(std::memory_order_acquire) == 0)
        return;
    // One thread takes at a time; one that finds another at it leaves the
    // posts to it.
    if (g_postsTaking.exchange(true, std::memory_order_acquire))
        return;
    PostSlot* taken[TOVIX_MESSAGE_POST_SLOTS];
    int count = 0;
    for (PostSlot& slot : g_postSlots)
    {
        int expected = kSlotReady;
        // Slots still being filled are passed over; they stay counted as pending and are picked up
        // by a later call.
        if (slot.state.compare_exchange_strong(expected, kSlotTaking, std::memory_order_acquire))
            taken[count++] = &slot;
    }
    // Orders this batch only. If slot 0 holds number 9 and slot 1 number 8, slot 1 is appended
    // first.
    std::sort(taken, taken + count, [](const PostSlot* a, const PostSlot* b) { return a->sequence < b->sequence; });
    for (int i = 0; i < count; ++i)
    {
        PostSlot* slot = taken[i];
        tovixMessageList().append(QString::fromUtf8(slot->text), slot->level,
                                  QDateTime::fromMSecsSinceEpoch(slot->msecsSinceEpoch));
        // Released only after append has copied the text, since a poster may overwrite the slot
        // from here on.
        slot->state.store(kSlotFree, std::memory_order_release);
        g_postsPending.fetch_sub(1, std::memory_order_release);
    }
    g_postsTaking.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// List

TovixMessageList& tovixMessageList()
{
    // Created on first use and never destroyed, so that messages logged while
    // the process ends still have a list; lines are flushed as they are
    // written, and the process exit closes the log file.
    static TovixMessageList* list = new TovixMessageList;
    return *list;
}

// Walks the list without the lock, so no other thread may still use the list or hold a message
// from it.
TovixMessageList::~TovixMessageList()
{
    closeLogFile();
    TovixMessage* m = m_head.load(std::memory_order_acquire);
    while (m)
    {
        TovixMessage* next = m->next.load(std::memory_order_acquire);
        delete m;
        m = next;
    }
}

void TovixMessageList::append(const QString& text, int level)
{
    // A list that keeps nothing has no use for the time.
    append(text, level, m_keep.load(std::memory_order_relaxed) ? QDateTime::currentDateTime() : QDateTime());
}

void TovixMessageList::append(const QString& text, int level, const QDateTime& now)
{
    if (!m_keep.load(std::memory_order_relaxed))
    {
        // Even when nothing is kept, an error must still be remembered for
        // TovixAlgCoreErrorMessagesOccurred.
        if (level == TOVIX_MESSAGE_ERROR)
            m_errorSeen.store(true, std::memory_order_relaxed);
        if (m_echo)
            qDebug().noquote() << text;
        return;
    }
    // Built completely before the lock is taken, which keeps the locked part short.
    auto* message = new TovixMessage;
    message->date = now.toString(QStringLiteral("dd.MM.yyyy"));
    message->time = now.toString(QStringLiteral("hh:mm:ss,zzz"));
    message->text = text;
    message->level = level;

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (level == TOVIX_MESSAGE_ERROR)
            m_errorSeen.store(true, std::memory_order_relaxed);
        // The release store makes the filled message visible to readers that follow the links with
        // acquire loads and without the lock. m_tail is used only under the lock.
        if (m_tail)
            m_tail->next.store(message, std::memory_order_release);
        else
            m_head.store(message, std::memory_order_release);
        m_tail = message;
        writeLogLine(message);
    }
    if (m_echo)
        qDebug().noquote() << text;
}

// The caller must hold m_mutex. The stamp is the time of writing, so messages replayed by
// openLogFile carry the opening time. The buffer must stay large enough for the stamp (23
// characters now): a formatting failure would log a message and try to lock the same mutex again.
void TovixMessageList::writeLogLine(const TovixMessage* message)
{
    if (!m_logFile)
        return;
    char stamp[64];
    logLineTimeStamp(stamp, sizeof stamp);
    // Texts are kept in UTF-8, the encoding of every file the program writes.
    const QByteArray text = message->text.toUtf8();
    std::fprintf(m_logFile, "%s\t%s\t%s\n", stamp, messageLevelName(message->level), text.constData());
    // Flushed line by line so that a crash does not lose the last messages.
    std::fflush(m_logFile);
}

void TovixMessageList::openLogFile(const char* folder)
{
    if (!folder)
        return;
    char stamp[64];
    logFileTimeStamp(stamp, sizeof stamp);
    // The folder is joined as it is, so it must end with a path separator.
    const QByteArray name = QByteArray(folder) + QByteArray("log_") + QByteArray(stamp) + QByteArray(".log");
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_logFile)
        {
            m_logFile = std::fopen(name.constData(), "w");
            if (m_logFile)
            {
                // Replays what was kept before the file existed. Holding the lock from opening to
                // the end of the replay means each message is written once, either here or by its
                // own append.
                for (TovixMessage* m = m_head.load(std::memory_order_acquire); m;
                     m = m->next.load(std::memory_order_acquire))
                    writeLogLine(m);
                opened = true;
            }
        }
        else
        {
            opened = true; // already logging; keep the open file
        }
    }
    // Outside the locked block because append locks m_mutex itself.
    if (opened)
        append(QStringLiteral("Started logging to file."), TOVIX_MESSAGE_DEBUG);
    else
        append(QStringLiteral("Could not create log file!"), TOVIX_MESSAGE_WARNING);
}

void TovixMessageList::closeLogFile()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_logFile)
    {
        std::fclose(m_logFile);
        m_logFile = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Application entries

void appendMessage(const QString& text, int level)
{
    // Earlier posts go in first, so that the list keeps the order of events.
    takePostedMessages();
    tovixMessageList().append(text, level);
}

void appendMessage(const char* text, int level)
{
    takePostedMessages();
    tovixMessageList().append(QString::fromUtf8(text ? text : ""), level);
}

TovixMessage* messageListHead()
{
    takePostedMessages();
    return tovixMessageList().head();
}

// Levels outside 0 to 3 are named like errors: both -1 and 7 give "Error".
const char* messageLevelName(int level)
{
    if (level >= 0 && level <= 3)
        return kLevelNames[level];
    return kLevelNames[3];
}

void openLogFile(TovixMessageList& list, const char* folder)
{
    list.openLogFile(folder);
}

// Uses dashes in the time because a colon is not allowed in Windows file names.
int logFileTimeStamp(char* buffer, int size)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray date = now.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    const QByteArray time = now.toString(QStringLiteral("hh-mm-ss")).toLatin1();
    return TovixAlgCoreFormatString(buffer, size, "%s_%s", date.constData(), time.constData());
}

int logLineTimeStamp(char* buffer, int size)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray date = now.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    const QByteArray time = now.toString(QStringLiteral("hh:mm:ss,zzz")).toLatin1();
    return TovixAlgCoreFormatString(buffer, size, "%s %s", date.constData(), time.constData());
}

// The receiver runs on the calling thread, before this returns.
void postGuiRequest(const char* text)
{
    TovixGuiRequestReceiver receiver = g_requestReceiver.load(std::memory_order_acquire);
    if (receiver && text)
        receiver(text);
}

// ---------------------------------------------------------------------------
// Core entries

void TovixAlgCoreMessage(const char* pcText, int iLevel)
{
    appendMessage(pcText, iLevel);
}

bool TovixAlgCoreErrorMessagesOccurred()
{
    // A posted error sets the flag only when it enters the list, so pending posts are moved first.
    takePostedMessages();
    return tovixMessageList().errorSeen();
}

// Returns 0 when the whole text fits, else -1 after logging an error. With iSize 4, "abc" gives n
// = 3 and fits; "abcd" gives n = 4 and leaves "abc" in the buffer.
int formatStringV(char* pcBuffer, int iSize, const char* pcFormat, va_list args)
{
    if (!pcBuffer || iSize <= 0)
    {
        TovixAlgCoreMessage("sprintf: Buffer too small.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    const int n = std::vsnprintf(pcBuffer, static_cast<size_t>(iSize), pcFormat ? pcFormat : "", args);
    // Only a text that was really cut (or a formatting failure) is reported;
    // one that fills the buffer exactly fits.
    if (n < 0 || n >= iSize)
    {
        // The buffer's content is not dependable after a formatting failure, so callers get an
        // empty text.
        if (n < 0)
            pcBuffer[0] = '\0';
        TovixAlgCoreMessage("sprintf: Buffer too small.", TOVIX_MESSAGE_ERROR);
        return -1;
    }
    return 0;
}

int TovixAlgCoreFormatString(char* pcBuffer, int iSize, const char* pcFormat, ...)
{
    va_list args;
    va_start(args, pcFormat);
    const int result = formatStringV(pcBuffer, iSize, pcFormat, args);
    va_end(args);
    return result;
}

// A text that was cut is still logged, after the error that reports the cut.
int TovixAlgCoreMessagef(int iLevel, const char* pcFormat, ...)
{
    char pcText[TOVIX_MESSAGE_TEXT_SIZE];
    va_list args;
    va_start(args, pcFormat);
    const int iResult = formatStringV(pcText, sizeof(pcText), pcFormat, args);
    va_end(args);
    TovixAlgCoreMessage(pcText, iLevel);
    return iResult;
}

void TovixAlgCoreNotifyGui(const char* pcText)
{
    postGuiRequest(pcText);
}

void TovixAlgCoreSetGuiRequestReceiver(TovixGuiRequestReceiver pfReceiver)
{
    g_requestReceiver.store(pfReceiver, std::memory_order_release);
}

// The clock must count in nanoseconds, as the limiter compares it with an interval in that unit.
// Null restores the steady clock.
void TovixAlgCoreMessageSetClock(TovixAlgCoreMessageClock pfClock)
{
    g_pfLimiterClock.store(pfClock != nullptr ? pfClock : &steadyNanoseconds, std::memory_order_relaxed);
}

// Returns 0 for a suppressed message, 1 otherwise. With iIntervalMs 500, a message at 2.0 s is
// posted, one at 2.3 s is only counted, and one at 2.5 s is posted with "(1 similar messages
// suppressed)".
int TovixAlgCoreMessageLimited(tTovixAlgCoreMessageLimiter* psLimiter, const char* pcText, int iLevel)
{
    const int64_t now = g_pfLimiterClock.load(std::memory_order_relaxed)();
    const int64_t interval = static_cast<int64_t>(psLimiter->iIntervalMs > 0 ? psLimiter->iIntervalMs : 1000) * 1000000;
    // A last time of 0 means nothing was sent yet, so the first message passes at once.
    if (psLimiter->iLastNs != 0 && now - psLimiter->iLastNs < interval)
    {
        // Stops at the largest value instead of overflowing.
        if (psLimiter->iSuppressed < INT32_MAX)
            psLimiter->iSuppressed++;
        return 0;
    }
    // Limited messages come from the processing thread and network readers,
    // where storing the message (allocation, the list's lock) must not run:
    // the text goes through a posting slot and enters the list at its next
    // reader.
    if (psLimiter->iSuppressed > 0)
    {
        char text[TOVIX_MESSAGE_POST_TEXT_SIZE];
        std::snprintf(text, sizeof text, "%s (%d similar messages suppressed)", pcText ? pcText : "",
                      psLimiter->iSuppressed);
        TovixAlgCoreMessagePost(text, iLevel);
    }
    else
    {
        TovixAlgCoreMessagePost(pcText ? pcText : "", iLevel);
    }
    // Set only when a message goes out, so a steady stream still yields one per interval.
    psLimiter->iLastNs = now;
    psLimiter->iSuppressed = 0;
    return 1;
}
