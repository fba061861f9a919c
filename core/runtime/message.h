#ifndef TOVIX_CORE_RUNTIME_MESSAGE_H
#define TOVIX_CORE_RUNTIME_MESSAGE_H

// Messages, the log file and dotted GUI requests.
//
// Every part of the program reports through TovixAlgCoreMessage(text, level).
// Messages are kept in one process-wide list that only grows; an optional log
// file receives each one as a line.  Levels: 0 Debug, 1 Info, 2 Warning,
// 3 Error (any other value is written as "Error" without setting the
// error-seen flag).

#include <cstdarg>
#include <cstdint>

enum TovixAlgCoreMessageLevel
{
    TOVIX_MESSAGE_DEBUG = 0,
    TOVIX_MESSAGE_INFO = 1,
    TOVIX_MESSAGE_WARNING = 2,
    TOVIX_MESSAGE_ERROR = 3
};

// Stores and logs one message; the text is copied.
void TovixAlgCoreMessage(const char* pcText, int iLevel);

// Posts a message from the processing thread, where TovixAlgCoreMessage must
// not run (it allocates and locks): the text (cut to
// TOVIX_MESSAGE_POST_TEXT_SIZE - 1 bytes), the level and the time of the call
// are copied into one of TOVIX_MESSAGE_POST_SLOTS preallocated slots, with
// neither lock nor allocation.  The message enters the list (and the log
// file, and the echo) the next time the list is read or written on any
// thread.  Returns 0, or -1 when every slot still holds an earlier post: the
// message is then dropped and counted, so a flood cannot grow anything.
enum { TOVIX_MESSAGE_POST_SLOTS = 16, TOVIX_MESSAGE_POST_TEXT_SIZE = 256 };
int TovixAlgCoreMessagePost(const char* pcText, int iLevel);
// Posts dropped so far because every slot was taken.
long TovixAlgCoreMessagePostsDropped();

// True once any level-3 message was stored (never cleared).
bool TovixAlgCoreErrorMessagesOccurred();

// Bounded formatted print into a buffer of iSize bytes, always terminated.
// Returns 0 when the whole text fit; otherwise reports "sprintf: Buffer too
// small." at level 3, leaves the text cut to iSize - 1 characters and
// returns -1.
int TovixAlgCoreFormatString(char* pcBuffer, int iSize, const char* pcFormat, ...)
    __attribute__((format(printf, 3, 4)));
int formatStringV(char* pcBuffer, int iSize, const char* pcFormat, va_list args);

// Formats a message (room for a key, a module path and a file name:
// TOVIX_MESSAGE_TEXT_SIZE bytes) and stores it at iLevel.  A text that does
// not fit is reported as by TovixAlgCoreFormatString and stored cut.  Returns
// the formatting result (0, or -1 when the text was cut).
enum { TOVIX_MESSAGE_TEXT_SIZE = 1024 };
int TovixAlgCoreMessagef(int iLevel, const char* pcFormat, ...) __attribute__((format(printf, 2, 3)));

// Posts a dotted request ("Tovix.System.Stop", a module path) to the GUI
// controller.  Never fails for the caller; without a receiver it is dropped.
void TovixAlgCoreNotifyGui(const char* pcText);

// Receiver of posted requests; the GUI controller installs itself here.
typedef void (*TovixGuiRequestReceiver)(const char* pcText);
void TovixAlgCoreSetGuiRequestReceiver(TovixGuiRequestReceiver pfReceiver);

// Rate limit for messages that per-frame or network input can trigger over
// and over (a short datagram, a bad line, a lost frame): at most one message
// per interval; the ones held back are counted and named in the next one.
// Never allocates or locks: the message written is posted as by
// TovixAlgCoreMessagePost (so it is cut to TOVIX_MESSAGE_POST_TEXT_SIZE - 1
// bytes and reaches the list at its next reader).
typedef struct tTovixAlgCoreMessageLimiter
{
    int64_t iLastNs;      // steady-clock time of the last message written, 0 = never
    int32_t iSuppressed;  // messages held back since then
    int32_t iIntervalMs;  // 0 means 1000 ms
} tTovixAlgCoreMessageLimiter;

// Returns 1 when the message was written, 0 when it was held back.
int TovixAlgCoreMessageLimited(tTovixAlgCoreMessageLimiter* psLimiter, const char* pcText, int iLevel);

// Clock of every limiter: a steady counter in nanoseconds.  The default is
// the monotonic clock; tests install their own (its readings must not be 0,
// which a limiter takes for "never").  A null function restores the default.
typedef int64_t (*TovixAlgCoreMessageClock)();
void TovixAlgCoreMessageSetClock(TovixAlgCoreMessageClock pfClock);

#endif
