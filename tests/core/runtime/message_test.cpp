/*
 * Checks the message list and the core functions in front of it: levels, formatting, log files,
 * concurrent writers, requests to the interface, rate limits and posts. Some tests use a
 * TovixMessageList of their own, which keeps the error flag and the entries apart from other
 * tests. The others go through the core functions into the shared list and read what arrived
 * through a MessageCapture. The limiter tests replace the clock, so that intervals pass only when
 * the test moves them on. The tests on posts depend on the order of calls, because using the list
 * is what empties the slots.
 */
#include "core/runtime/message.h"
#include "core/runtime/message_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <thread>

TEST(Message, LevelsAndErrorFlag)
{
    EXPECT_STREQ(messageLevelName(0), "Debug");
    EXPECT_STREQ(messageLevelName(1), "Info");
    EXPECT_STREQ(messageLevelName(2), "Warning");
    EXPECT_STREQ(messageLevelName(3), "Error");
    // A level above the known ones is named like an error, but as the next steps show it does not
    // count as one for the error flag.
    EXPECT_STREQ(messageLevelName(7), "Error");

    TovixMessageList list;
    list.setEcho(false);
    list.append("odd level", 7);
    list.append("warning", TOVIX_MESSAGE_WARNING);
    // Neither the odd level 7 nor the warning may set the flag, so the flag is not simply a matter
    // of "at least this level".
    EXPECT_FALSE(list.errorSeen());
    list.append("real error", TOVIX_MESSAGE_ERROR);
    EXPECT_TRUE(list.errorSeen());
    list.append("later info", TOVIX_MESSAGE_INFO);
    // The flag stays set: a later message of a lower level does not take it back.
    EXPECT_TRUE(list.errorSeen());

    MessageCapture capture;
    TovixAlgCoreMessage("through the core entry", TOVIX_MESSAGE_ERROR);
    EXPECT_EQ(capture.count("through the core entry", 3), 1);
    EXPECT_TRUE(TovixAlgCoreErrorMessagesOccurred());
}

TEST(Message, StoredWithDateTimeAndInOrder)
{
    MessageCapture capture;
    TovixAlgCoreMessage("first", TOVIX_MESSAGE_INFO);
    TovixAlgCoreMessage("second", TOVIX_MESSAGE_WARNING);
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "first");
    EXPECT_EQ(entries[1].text, "second");
    // The shared list may hold messages from earlier tests, so the walk goes on to its end. New
    // messages are added there, which makes the last node the one just written.
    TovixMessage* last = nullptr;
    for (TovixMessage* m = messageListHead(); m; m = m->next.load())
        last = m;
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(last->date).hasMatch()) << last->date.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d,\\d{3}$").match(last->time).hasMatch()) << last->time.toStdString();
}

TEST(Message, FormatStringReportsOnlyTextsThatWereCut)
{
    struct Case
    {
        int length;
        int expected;
    };
    // Buffer of 16 bytes: up to 15 characters fit; 16 are cut.
    for (const Case& c : {Case{14, 0}, Case{15, 0}, Case{16, -1}, Case{40, -1}})
    {
        MessageCapture capture;
        char buffer[16];
        std::string text(static_cast<size_t>(c.length), 'x');
        // The result is 0 or -1 and not a length as with snprintf. Fifteen characters and the
        // terminator fill the 16 bytes exactly, so 16 characters are the first text to be cut.
        EXPECT_EQ(TovixAlgCoreFormatString(buffer, sizeof buffer, "%s", text.c_str()), c.expected) << c.length;
        // A cut text still ends with its terminator: 40 characters leave 15 in the buffer.
        EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(std::min(c.length, 15)));
        EXPECT_EQ(capture.count("sprintf: Buffer too small.", 3), c.expected == 0 ? 0 : 1) << c.length;
    }
}

TEST(Message, MessagefStoresTheFormattedTextAtItsLevel)
{
    // A key and a file name of 255 characters each fit whole; a longer text
    // is reported, stored cut to 1023 characters, and answered with -1.
    const std::string key(255, 'k');
    const std::string file(255, 'f');
    const std::string longText(1500, 'x');
    struct Case
    {
        int level;
        const char* pcArgument;
        int expected;
        size_t storedLength;
    };
    // "Value: " has 7 characters and " in " has 4, so the stored text is 7 + 255 + 4 + 255 = 521
    // characters long. The short case gives 7 + 5 = 12.
    const std::string keyAndFile = key + " in " + file;
    for (const Case& c :
         {Case{TOVIX_MESSAGE_DEBUG, "short", 0, 12}, Case{TOVIX_MESSAGE_WARNING, keyAndFile.c_str(), 0, 521},
          Case{TOVIX_MESSAGE_INFO, longText.c_str(), -1, 1023}})
    {
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMessagef(c.level, "Value: %s", c.pcArgument), c.expected);
        const std::vector<MessageCapture::Entry> entries = capture.entries();
        // A cut text leaves two entries. The error about the buffer comes first and the shortened
        // message follows at the level the caller asked for, so the message itself is the last
        // entry in every case.
        ASSERT_EQ(entries.size(), c.expected == 0 ? 1u : 2u) << capture.dump();
        if (c.expected != 0)
        {
            EXPECT_EQ(entries[0].text, "sprintf: Buffer too small.");
            EXPECT_EQ(entries[0].level, TOVIX_MESSAGE_ERROR);
        }
        EXPECT_EQ(entries.back().level, c.level);
        EXPECT_EQ(entries.back().text.size(), c.storedLength);
        EXPECT_EQ(entries.back().text, (std::string("Value: ") + c.pcArgument).substr(0, c.storedLength));
    }
}

TEST(Message, LogFileReplaysEarlierMessagesInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TovixMessageList list;
    list.setEcho(false);
    list.append("before one", TOVIX_MESSAGE_INFO);
    list.append("before two", TOVIX_MESSAGE_WARNING);
    // The folder name needs its trailing '/'. The bytes are held in a variable because constData()
    // is valid only as long as the array exists.
    const QByteArray folder = (dir.path() + "/").toUtf8();
    list.openLogFile(folder.constData());
    ASSERT_TRUE(list.logFileOpen());
    list.append("after", TOVIX_MESSAGE_ERROR);
    // The file is closed before it is read, so that the last line is not still waiting in a
    // buffer.
    list.closeLogFile();

    const QStringList files = QDir(dir.path()).entryList({"log_*.log"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^log_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.log$").match(files[0]).hasMatch());
    const QString content = QString::fromStdString(readFileBytes((dir.path() + "/" + files[0]).toStdString()));
    const QStringList lines = content.split('\n', Qt::SkipEmptyParts);
    // Three messages were appended, and opening the file adds a fourth of its own. It stands
    // between the two replayed lines and the one written afterwards.
    ASSERT_EQ(lines.size(), 4) << content.toStdString();
    // The fields are separated by tabs: the time stamp, the name of the level and the text. The
    // date is written year first here, unlike the date kept in the message itself.
    const QRegularExpression line("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3}\\t(\\w+)\\t(.*)$");
    const char* expected[][2] = {{"Info", "before one"}, {"Warning", "before two"}, {"Debug", "Started logging to file."}, {"Error", "after"}};
    for (int i = 0; i < 4; ++i)
    {
        auto match = line.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(1), expected[i][0]);
        EXPECT_EQ(match.captured(2), expected[i][1]);
    }
}

TEST(Message, MissingLogFolderIsReportedOnceAndNullFolderDoesNothing)
{
    TovixMessageList list;
    list.setEcho(false);
    list.openLogFile(nullptr);
    EXPECT_EQ(list.head(), nullptr);
    list.openLogFile("/nonexistent-folder-of-tovix/");
    ASSERT_NE(list.head(), nullptr);
    EXPECT_EQ(list.head()->text, "Could not create log file!");
    // Level 2 is a warning, so a missing folder does not set the error flag.
    EXPECT_EQ(list.head()->level, 2);
    EXPECT_FALSE(list.logFileOpen());
}

TEST(Message, ConcurrentWritersKeepEveryMessage)
{
    TovixMessageList list;
    list.setEcho(false);
    const int perThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&list, t] {
            for (int i = 0; i < perThread; ++i)
                list.append(QString("t%1 m%2").arg(t).arg(i), TOVIX_MESSAGE_DEBUG);
        });
    int seen = 0;
    // The list is read while the four threads are still appending, and each pass counts again from
    // the head. The loop ends once all 4 * 500 = 2000 messages can be reached, so the walk has to
    // hold up against nodes being added at the same time.
    while (seen < 4 * perThread)
    {
        seen = 0;
        for (TovixMessage* m = list.head(); m; m = m->next.load(std::memory_order_acquire))
            ++seen;
    }
    for (auto& th : threads)
        th.join();
    // The loop already guarantees at least 2000 messages; the equality adds that none was linked
    // twice.
    EXPECT_EQ(seen, 4 * perThread);
}

TEST(Message, RequestsReachTheInstalledReceiverOnly)
{
    static std::vector<std::string> received;
    received.clear();
    TovixAlgCoreNotifyGui("Tovix.System.Stop"); // no receiver: dropped without harm
    TovixAlgCoreSetGuiRequestReceiver([](const char* text) { received.push_back(text); });
    TovixAlgCoreNotifyGui("Tovix.Algcore.Speechenh.Icc");
    // From here on requests are dropped again, so of the three sent only the middle one may
    // arrive. The receiver is also gone before an ASSERT can end the test.
    TovixAlgCoreSetGuiRequestReceiver(nullptr);
    TovixAlgCoreNotifyGui("Tovix.System.Exit");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "Tovix.Algcore.Speechenh.Icc");
}

namespace
{
// The limiters' clock while a test runs: nanoseconds set by the test.  Starts
// away from 0, which a limiter reads as "never".
std::atomic<int64_t> g_i64LimiterNowNs{0};
int64_t testLimiterClock()
{
    return g_i64LimiterNowNs.load();
}

// Installs the test clock for the lifetime of the object and removes it in the destructor, so a
// failed ASSERT cannot leave later tests with a clock that stands still. The time is set before
// the clock is installed, so no limiter can read a value left by an earlier test.
class LimiterClock
{
public:
    LimiterClock()
    {
        g_i64LimiterNowNs = 1000000000;
        TovixAlgCoreMessageSetClock(&testLimiterClock);
    }
    ~LimiterClock() { TovixAlgCoreMessageSetClock(nullptr); }
    // One millisecond is 1000000 nanoseconds, the unit of the clock.
    void advanceMs(int64_t iMs) { g_i64LimiterNowNs += iMs * 1000000; }
};
}  // namespace

TEST(Message, LimiterHoldsBackRepeatsAndCountsThem)
{
    LimiterClock clock;
    MessageCapture capture;
    tTovixAlgCoreMessageLimiter limiter{};
    limiter.iIntervalMs = 200;
    int written = 0;
    for (int i = 0; i < 1000; ++i)
        written += TovixAlgCoreMessageLimited(&limiter, "Short datagram dropped.", TOVIX_MESSAGE_WARNING);
    // The clock does not move during the loop, so only the first of the 1000 calls writes and the
    // other 999 fall within its interval.
    EXPECT_EQ(written, 1);
    EXPECT_EQ(limiter.iSuppressed, 999);
    clock.advanceMs(250);
    EXPECT_EQ(TovixAlgCoreMessageLimited(&limiter, "Short datagram dropped.", TOVIX_MESSAGE_WARNING), 1);
    // Both messages are counted, since the second one holds the same text and only adds the number
    // of suppressed repeats behind it.
    EXPECT_EQ(capture.count("Short datagram dropped.", 2), 2);
    EXPECT_TRUE(capture.contains("(999 similar messages suppressed)"));
}

// The interval is measured from the last message written: one nanosecond
// short of it the message is held back, at it the message goes out; without
// an interval set, one second applies.
TEST(Message, LimiterIntervalEndsExactlyAtItsLength)
{
    LimiterClock clock;
    MessageCapture capture;
    struct Case
    {
        int32_t iIntervalMs;
        int64_t i64IntervalNs;
    };
    for (const Case& c : {Case{200, 200000000}, Case{0, 1000000000}, Case{1, 1000000}})
    {
        SCOPED_TRACE(c.iIntervalMs);
        tTovixAlgCoreMessageLimiter limiter{};
        limiter.iIntervalMs = c.iIntervalMs;
        ASSERT_EQ(TovixAlgCoreMessageLimited(&limiter, "Bad line.", TOVIX_MESSAGE_WARNING), 1);
        // For an interval of 200 ms this moves the clock by 199999999 ns, and the single
        // nanosecond further down completes it. A comparison that demanded more than the interval
        // would hold back the third call.
        g_i64LimiterNowNs += c.i64IntervalNs - 1;
        EXPECT_EQ(TovixAlgCoreMessageLimited(&limiter, "Bad line.", TOVIX_MESSAGE_WARNING), 0);
        EXPECT_EQ(limiter.iSuppressed, 1);
        g_i64LimiterNowNs += 1;
        EXPECT_EQ(TovixAlgCoreMessageLimited(&limiter, "Bad line.", TOVIX_MESSAGE_WARNING), 1);
        // Writing the message hands the count over to its text and starts again from 0.
        EXPECT_EQ(limiter.iSuppressed, 0);
        // The next interval starts at the message just written.
        g_i64LimiterNowNs += c.i64IntervalNs - 1;
        EXPECT_EQ(TovixAlgCoreMessageLimited(&limiter, "Bad line.", TOVIX_MESSAGE_WARNING), 0);
        clock.advanceMs(1000);
    }
    // Each of the three cases writes this text once, at the end of its first interval. The repeat
    // held back in the second interval is never announced, because its limiter is not used again.
    EXPECT_EQ(capture.count("Bad line. (1 similar messages suppressed)", TOVIX_MESSAGE_WARNING), 3);
}

TEST(Message, PostsEnterTheListInOrderWhenItIsNextUsed)
{
    // A post waits in its slot until the list is used; then every pending
    // post enters it, oldest first, at its level, with its date and time.
    MessageCapture capture;
    const std::string longText(TOVIX_MESSAGE_POST_TEXT_SIZE + 40, 'x');
    ASSERT_EQ(TovixAlgCoreMessagePost("posted warning", TOVIX_MESSAGE_WARNING), 0);
    ASSERT_EQ(TovixAlgCoreMessagePost(longText.c_str(), TOVIX_MESSAGE_INFO), 0);
    ASSERT_EQ(TovixAlgCoreMessagePost(nullptr, TOVIX_MESSAGE_DEBUG), 0);
    TovixAlgCoreMessage("written after the posts", TOVIX_MESSAGE_INFO);
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 4u) << capture.dump();
    EXPECT_EQ(entries[0].text, "posted warning");
    EXPECT_EQ(entries[0].level, TOVIX_MESSAGE_WARNING);
    // The slot keeps one byte for the terminator, so the text is cut to one character less than
    // its size. Unlike the formatting functions, a post that was cut still returns 0.
    EXPECT_EQ(entries[1].text, std::string(TOVIX_MESSAGE_POST_TEXT_SIZE - 1, 'x'));
    EXPECT_EQ(entries[1].level, TOVIX_MESSAGE_INFO);
    // A null text is accepted and enters the list as an empty message instead of being refused.
    EXPECT_EQ(entries[2].text, "");
    EXPECT_EQ(entries[3].text, "written after the posts");
    TovixMessage* last = nullptr;
    for (TovixMessage* m = messageListHead(); m; m = m->next.load())
        if (m->text == QStringLiteral("posted warning"))
            last = m;
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d,\\d{3}$").match(last->time).hasMatch());

    // A flood fills the slots and the rest is dropped and counted; the slots
    // are free again once the list took their messages.
    const long iDropped = TovixAlgCoreMessagePostsDropped();
    for (int i = 0; i < TOVIX_MESSAGE_POST_SLOTS + 5; ++i)
        TovixAlgCoreMessagePost("flood", TOVIX_MESSAGE_WARNING);
    EXPECT_EQ(TovixAlgCoreMessagePostsDropped() - iDropped, 5);
    // Counting uses the list, and that is what moves the waiting posts into it and frees their
    // slots. The order matters: without this line the next post would find every slot taken and be
    // dropped.
    EXPECT_EQ(capture.count("flood"), TOVIX_MESSAGE_POST_SLOTS);
    EXPECT_EQ(TovixAlgCoreMessagePost("after the flood", TOVIX_MESSAGE_ERROR), 0);
    EXPECT_TRUE(TovixAlgCoreErrorMessagesOccurred());
    EXPECT_EQ(capture.count("after the flood", TOVIX_MESSAGE_ERROR), 1);
}
