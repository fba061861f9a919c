// The telephone devices: the phone book of "connections.ini" (round trip
// with hostile texts, the count's layout and range), dial strings, the GSM
// modem's ring detection, and the hands-free unit's line handling with the
// link it learns and its answer through a pseudo-terminal.

#include "connections/gsm/gsm.h"
#include "connections/handsfree/handsfree.h"
#include "connections/phone/phone_book.h"

#include "connections/serial/serial_module.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core_root_fixture.h"
#include "pty_pair.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace
{

class TelephoneTest : public CoreRootTest
{
};

// Opens the device's serial port on the pty and waits for it.
bool telephoneOpen(TovixSerialModule* serial, const PtyPair& pty)
{
    std::mutex m;
    std::condition_variable cv;
    bool bConnected = false;
    QMetaObject::Connection c = QObject::connect(
        serial, &TovixSerialModule::connectionStatusChanged, serial,
        [&](bool b, QString) {
            std::lock_guard<std::mutex> lock(m);
            bConnected = b;
            cv.notify_all();
        },
        Qt::DirectConnection);
    serial->openSerialPort(QString::fromStdString(pty.path));
    std::unique_lock<std::mutex> lock(m);
    const bool bOk = cv.wait_for(lock, std::chrono::seconds(10), [&] { return bConnected; });
    lock.unlock();
    QObject::disconnect(c);
    return bOk;
}

}  // namespace

// Labels and numbers with blanks, ';', '%', '"' and line breaks: written
// quoted, read back equal ('%', '"', CR and LF as '_', with a warning);
// twelve entries give a count of " 12" and entry eleven's keys.
TEST_F(TelephoneTest, PhoneBookRoundTripWithHostileTexts)
{
    QVector<QString> labels, numbers;
    const QString hostile[] = {QStringLiteral("Home office"), QStringLiteral("a;b"), QStringLiteral("x%y"),
                               QStringLiteral("q\"z"), QStringLiteral("line\r\nbreak"), QStringLiteral("  lead")};
    for (int i = 0; i < 12; i++)
    {
        labels << (i < 6 ? hostile[i] : QStringLiteral("Entry %1").arg(i));
        numbers << QStringLiteral("+49 30 %1;ATH").arg(i);
    }
    TovixPhoneBook book;
    book.set(labels, numbers);
    MessageCapture messages;
    const QString text = book.writeSection(QStringLiteral("   "), QStringLiteral("GSM"),
                                           QStringLiteral("GSM Set telephone book entries"));
    EXPECT_GE(messages.count("", TOVIX_MESSAGE_WARNING), 3) << messages.dump();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   GSM NumberOfEntries =  12\r\n\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   GSM Label  Entry11   = \"Entry 11\"\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   GSM Number Entry0   = \"+49 30 0;ATH\"\r\n")))
        << text.toStdString();
    writeConfigFile("connections.ini", text.toStdString());
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("connections.ini");
    ASSERT_NE(psList, nullptr);
    TovixPhoneBook back;
    back.read("GSM", psList);
    TovixAlgCoreConfigFree(psList);
    ASSERT_EQ(back.count(), 12);
    const QString expected[] = {QStringLiteral("Home office"), QStringLiteral("a;b"), QStringLiteral("x_y"),
                                QStringLiteral("q_z"), QStringLiteral("line__break"), QStringLiteral("  lead")};
    for (int i = 0; i < 12; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.label(i), i < 6 ? expected[i] : labels[i]);
        EXPECT_EQ(back.number(i), numbers[i]);
    }
}

// The count: absent or 0 gives no entries and the line "  0"; a count
// outside 0..999 or not a number gives an empty book with a warning.
TEST_F(TelephoneTest, PhoneBookCountIsChecked)
{
    struct Case
    {
        const char* pcFile;
        int iCount;
        bool bWarning;
    } cases[] = {{"", 0, false},
                 {"HandsfreeNumberOfEntries = 0\n", 0, false},
                 {"HandsfreeNumberOfEntries = 2\nHandsfreeLabelEntry1 = \"B\"\n", 2, false},
                 {"HandsfreeNumberOfEntries = -1\n", 0, true},
                 {"HandsfreeNumberOfEntries = 5000\n", 0, true},
                 {"HandsfreeNumberOfEntries = 2000000000\n", 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcFile);
        writeConfigFile("connections.ini", c.pcFile);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("connections.ini");
        MessageCapture messages;
        TovixPhoneBook book;
        book.read("Handsfree", psList);
        if (psList != nullptr)
            TovixAlgCoreConfigFree(psList);
        EXPECT_EQ(book.count(), c.iCount);
        EXPECT_EQ(messages.contains("NumberOfEntries", TOVIX_MESSAGE_WARNING), c.bWarning) << messages.dump();
        if (c.iCount == 2)
        {
            EXPECT_EQ(book.label(1), QStringLiteral("B"));
        }
        const QString text = book.writeSection(QStringLiteral("   "), QStringLiteral("Handsfree"),
                                               QStringLiteral("Handsfree Set telephone book entries"));
        EXPECT_TRUE(text.contains(QStringLiteral("   Handsfree NumberOfEntries = %1\r\n").arg(c.iCount, 3)));
    }
}

TEST(PhoneDialString, OnlyDialCharacters)
{
    struct Case
    {
        const char* pcText;
        bool bGsm, bHandsfree;
    } cases[] = {{"0123", true, true},       {"+49,30p1w2#*", true, true}, {"PWpw", true, true},
                 {"A1", false, true},        {"ABCD", false, true},        {"", false, false},
                 {"0123;ATH", false, false}, {"012 3", false, false},      {"01\r\nATZ", false, false},
                 {"E", false, false},        {"a", false, false},          {"0\xC2\xB9", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcText);
        EXPECT_EQ(TovixPhoneDialStringOk(QString::fromUtf8(c.pcText), false), c.bGsm);
        EXPECT_EQ(TovixPhoneDialStringOk(QString::fromUtf8(c.pcText), true), c.bHandsfree);
    }
}

// "ring" anywhere, in any case, rings; nothing else does.
TEST_F(TelephoneTest, GsmRingsOnAnyCase)
{
    TovixConnectionsGsm gsm(psRoot);
    EXPECT_EQ(gsm.phoneBook().count(), 0);
    const struct
    {
        const char* pcLine;
        bool bRings;
    } cases[] = {{"RING", true}, {"ring", true}, {"+CRING: VOICE", true}, {"xxRiNgxx", true},
                 {"OK", false},  {"NO CARRIER", false}, {"RIN G", false}};
    for (const auto& c : cases)
    {
        gsm.setRinging(false);
        gsm.handleLine(QString::fromLatin1(c.pcLine));
        EXPECT_EQ(gsm.isRinging(), c.bRings) << c.pcLine;
    }
}

// The hands-free unit's lines in order, with the flags after each.
TEST_F(TelephoneTest, HandsfreeLineHandling)
{
    TovixConnectionsHandsfree hf(psRoot);
    EXPECT_EQ(hf.linkId(), QStringLiteral("0"));
    hf.setListRequested(true);
    const struct
    {
        const char* pcLine;
        bool bList, bRinging, bCall;
        const char* pcLink;
    } steps[] = {
        {"HFP RING", true, false, false, "0"},                 // not seen while waiting
        {"LIST 2 CONNECTED", true, false, false, "0"},         // no HFP
        {"list 2 connected hfp 0", false, false, false, "2"},  // any case
        {"hfp RING", false, false, false, "2"},                // first field is case-sensitive
        {"HFP ring 2", false, true, false, "2"},
        {"STATUS \"call\" 1", false, true, true, "2"},
        {"NO CARRIER", false, false, false, "2"},
        {"STATUS \"call\" 1 ERROR", false, false, false, "2"},  // clearing runs after setting
        {"STATUS \"call\" 1", false, false, true, "2"},
        {"STATUS \"call\" 0", false, false, false, "2"},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.pcLine);
        hf.handleLine(QString::fromLatin1(s.pcLine));
        EXPECT_EQ(hf.isListRequested(), s.bList);
        EXPECT_EQ(hf.isRinging(), s.bRinging);
        EXPECT_EQ(hf.isCallActive(), s.bCall);
        EXPECT_EQ(hf.linkId().toStdString(), s.pcLink);
    }
    // A link that is not a number is refused; the previous one stays.
    hf.setListRequested(true);
    MessageCapture messages;
    hf.handleLine(QStringLiteral("LIST 3;AT+CHUP CONNECTED HFP"));
    EXPECT_FALSE(hf.isListRequested());
    EXPECT_EQ(hf.linkId(), QStringLiteral("2"));
    EXPECT_TRUE(messages.contains("not a number", TOVIX_MESSAGE_WARNING));
    hf.setListRequested(true);
    hf.handleLine(QStringLiteral("LIST  CONNECTED HFP"));  // empty second field
    EXPECT_EQ(hf.linkId(), QStringLiteral("2"));
}

// Through a pseudo-terminal: the LIST answer makes the module send
// "@7 AT+NREC=0" from the serial thread itself, without waiting.
TEST_F(TelephoneTest, HandsfreeAnswersTheListFromTheSerialThread)
{
    TovixConnectionsHandsfree hf(psRoot);
    PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    ASSERT_TRUE(telephoneOpen(hf.getSerialModule(), pty));
    hf.getSerialModule()->setWaitms(0);
    hf.setListRequested(true);
    const std::string lines = "noise\r\nLIST 7 CONNECTED HFP 0\r\n";
    ASSERT_EQ(::write(pty.master, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    EXPECT_EQ(pty.readBytes(14), "@7 AT+NREC=0\r\n");
    EXPECT_EQ(hf.linkId(), QStringLiteral("7"));
}
