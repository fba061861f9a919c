#ifndef TOVIX_CORE_RUNTIME_MESSAGE_LIST_H
#define TOVIX_CORE_RUNTIME_MESSAGE_LIST_H

// The program-wide message list behind TovixAlgCoreMessage, and the log file.
//
// Writers append under the list mutex.  Readers (the message tab, the main
// window builder) walk the list from messageListHead() without the mutex: a
// message is fully built before it is published with release order, and the
// list never shrinks, so a reader always sees a consistent prefix.

#include <QString>

#include <atomic>
#include <cstdio>
#include <mutex>

struct TovixMessage
{
    QString date;   // "dd.MM.yyyy", local date of the call
    QString time;   // "hh:mm:ss,zzz", local time of the call
    QString text;
    int level = 0;
    std::atomic<TovixMessage*> next{nullptr};
};

class QDateTime;

class TovixMessageList
{
public:
    void append(const QString& text, int level);
    // As append, stamped with the given local time instead of now.
    void append(const QString& text, int level, const QDateTime& when);
    void writeLogLine(const TovixMessage* message);

    TovixMessage* head() const { return m_head.load(std::memory_order_acquire); }
    bool errorSeen() const { return m_errorSeen.load(std::memory_order_relaxed); }
    bool logFileOpen() const { return m_logFile != nullptr; }

    // Opens "<folder>log_<yyyy-MM-dd_hh-mm-ss>.log", replays every stored
    // message into it and logs "Started logging to file.".  A null folder
    // does nothing; a file that cannot be created is reported once.
    void openLogFile(const char* folder);
    // Closes the log file (the process exit closes it otherwise).
    void closeLogFile();

    // The qDebug echo of every message (on by default).
    void setEcho(bool on) { m_echo = on; }
    // Whether messages are stored and logged (on by default).  Off only in
    // programs that produce messages without end and never show them, such
    // as the fuzz drivers: the list would grow for ever.  The error flag and
    // the echo still follow every message.
    void setKeeping(bool on) { m_keep.store(on, std::memory_order_relaxed); }

    ~TovixMessageList();

private:
    std::mutex m_mutex;
    std::atomic<TovixMessage*> m_head{nullptr};
    TovixMessage* m_tail = nullptr;
    std::atomic<bool> m_errorSeen{false};
    FILE* m_logFile = nullptr;
    bool m_echo = true;
    std::atomic<bool> m_keep{true};
};

// The one process-wide list.
TovixMessageList& tovixMessageList();

void appendMessage(const QString& text, int level);
void appendMessage(const char* text, int level);
TovixMessage* messageListHead();
// Moves the messages posted by TovixAlgCoreMessagePost into the list, oldest
// first.  Every entry above and the list's readers call it; a reader that
// walks on from a message it already holds (the message tab's timer) calls it
// itself.  Cheap when nothing is pending.
void takePostedMessages();
const char* messageLevelName(int level);
void openLogFile(TovixMessageList& list, const char* folder);
int logFileTimeStamp(char* buffer, int size);
int logLineTimeStamp(char* buffer, int size);
void postGuiRequest(const char* text);

#endif
