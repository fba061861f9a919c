// The serial module on a pseudo-terminal pair: the test plays the device on
// the master side, the module opens the slave side by its path.  Baud rate,
// parity and flow control have no effect on a pseudo-terminal; the settings
// text and the warning items come from the module's own checks.

#include "connections/serial/serial_module.h"

#include "core/runtime/message.h"
#include "core_root_fixture.h"
#include "pty_pair.h"
#include "serial_recorder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

class SerialModuleTest : public CoreRootTest
{
protected:
    // A module named "GPS" reading "connections.ini", with its recorder.
    void make(const char* pcName = "GPS")
    {
        module.reset(new TovixSerialModule(&recorder, psRoot, pcName, "connections.ini"));
        recorder.attach(module.get());
        module->connectOnStartup();
    }
    void TearDown() override
    {
        module.reset();
        CoreRootTest::TearDown();
    }
    // Opens the slave side; true when the module reports the connection.
    bool open(const PtyPair& pty)
    {
        module->openSerialPort(QString::fromStdString(pty.path));
        return recorder.waitFor([](const std::vector<SerialEvent>& v) {
            for (const SerialEvent& e : v)
                if (e.what == "status")
                    return true;
            return false;
        }) && module->isConnected();
    }

    SerialRecorder recorder;
    std::unique_ptr<TovixSerialModule> module;
};

bool hasOwnerLine(const std::vector<SerialEvent>& v, const std::string& line)
{
    for (const SerialEvent& e : v)
        if (e.what == "owner" && e.text == line)
            return true;
    return false;
}

} // namespace

// The framing table: each case's pieces are written in turn, then a line
// "END" marks the end of the case; the owner sees exactly the case's lines.
TEST_F(SerialModuleTest, ReceivedTextIsCutIntoLinesAtLineFeeds)
{
    PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    make();
    ASSERT_TRUE(open(pty));
    struct Case
    {
        const char* pcName;
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
    } cases[] = {
        {"line, CR LF, start of the next; the next ended later", {"A\r\nB", "\n"}, {"A", "B"}},
        {"CR LF CR LF gives no line", {"\r\n\r\n"}, {}},
        {"a lone CR ends no line", {"C\rD", "\n"}, {"CD"}},
        {"two lines in one read, in order", {"L1\nL2\n"}, {"L1", "L2"}},
        {"UTF-8 text", {"\xc3\xa4\xc3\xb6\r\n"}, {"\xc3\xa4\xc3\xb6"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        recorder.clear();
        for (const std::string& p : c.pieces)
        {
            // Each piece waits for the line it completes, so that pieces
            // meant to arrive apart do.
            pty.writeBytes(p);
            if (p.find('\n') != std::string::npos && !c.lines.empty() && p != c.pieces.back())
            {
                ASSERT_TRUE(recorder.waitFor([&](const std::vector<SerialEvent>& v) {
                    return hasOwnerLine(v, c.lines.front());
                }));
            }
        }
        pty.writeBytes("END\n");
        ASSERT_TRUE(recorder.waitFor([](const std::vector<SerialEvent>& v) { return hasOwnerLine(v, "END"); }));
        std::vector<std::string> lines = recorder.ownerLines();
        lines.pop_back();
        EXPECT_EQ(lines, c.lines);
    }
}

// Per line: the last-line text, the receive item, the data signal, then the
// owner's call, which reads the line it is called for.
TEST_F(SerialModuleTest, EachLineIsAnnouncedInOrderBeforeTheOwnerIsCalled)
{
    PtyPair pty;
    make();
    ASSERT_TRUE(open(pty));
    recorder.clear();
    pty.writeBytes("first\r\nsecond\r\n");
    ASSERT_TRUE(recorder.waitFor([](const std::vector<SerialEvent>& v) { return hasOwnerLine(v, "second"); }));
    const std::vector<SerialEvent> expected = {{"item", 0, "first"},  {"data", 0, ""}, {"owner", 0, "first"},
                                               {"item", 0, "second"}, {"data", 0, ""}, {"owner", 0, "second"}};
    EXPECT_EQ(recorder.events(), expected);
    EXPECT_EQ(module->lastReceivedLine(), QStringLiteral("second"));
}

// A command goes out as its text and CR LF (a two-letter command is four
// bytes); the send item names the command alone.  Not connected, nothing
// is written and a warning item says so.
TEST_F(SerialModuleTest, CommandsGoOutWithCrLf)
{
    PtyPair pty;
    make();
    module->setWaitms(0);
    module->sendCommand(QStringLiteral("AT"));
    EXPECT_TRUE(recorder.waitForEvent({"item", 3, "Serial port not connected. Cannot send command 'AT'"}));
    ASSERT_TRUE(open(pty));
    recorder.clear();
    module->sendCommand(QStringLiteral("AT"));
    EXPECT_EQ(pty.readBytes(4), std::string("AT\r\n"));
    module->sendCommand(QStringLiteral("ATZ"));
    EXPECT_EQ(pty.readBytes(5), std::string("ATZ\r\n"));
    ASSERT_TRUE(recorder.waitForEvent({"item", 1, "ATZ"}));
    const std::vector<SerialEvent> expected = {{"item", 1, "AT"}, {"item", 1, "ATZ"}};
    EXPECT_EQ(recorder.events(), expected);
}

// Defaults: the settings text "9600-8/N/1-NoFC-Ign" and the status signal
// with the baud rate; closing reports the change once; closing again and
// closing while never connected emit nothing (the failed open after it is
// the next thing the recorder sees).
TEST_F(SerialModuleTest, OpenAndCloseReportTheirStatus)
{
    PtyPair pty;
    make();
    module->closeSerialPort();
    ASSERT_TRUE(open(pty));
    EXPECT_EQ(recorder.events(), (std::vector<SerialEvent>{{"status", 1, "Baudrate: 9600 bit"}}));
    EXPECT_EQ(module->getStatusText(), QStringLiteral("9600-8/N/1-NoFC-Ign"));
    EXPECT_TRUE(module->isStatusChanged());
    module->setStatusChanged(false);
    recorder.clear();

    module->closeSerialPort();
    ASSERT_TRUE(recorder.waitForEvent({"status", 0, "Baudrate: 9600 bit"}));
    EXPECT_FALSE(module->isConnected());
    EXPECT_TRUE(module->isStatusChanged());
    module->closeSerialPort();
    module->openSerialPort(QStringLiteral("/nonexistent/tty"));
    ASSERT_TRUE(recorder.waitForEvent({"status", 0, "Baudrate: 9600 bit"}));
    ASSERT_TRUE(recorder.waitFor([](const std::vector<SerialEvent>& v) { return v.size() >= 4; }));
    const std::vector<SerialEvent> expected = {{"status", 0, "Baudrate: 9600 bit"},
                                               {"item", 2, "Could not open device."},
                                               {"item", 2, "Could not connect to /nonexistent/tty"},
                                               {"status", 0, "Baudrate: 9600 bit"}};
    EXPECT_EQ(recorder.events(), expected);
    EXPECT_EQ(module->getStatusText(), QStringLiteral("Not connected"));
}

// The six settings: each invalid value gives its warning and its
// replacement in the settings text; the stored settings keep the value.
TEST(SerialSettingsText, InvalidSettingsAreReplaced)
{
    const TovixSerialModule::Settings defaults = {150, 9600, 8, 0, 1, 0, 2};
    struct Case
    {
        int TovixSerialModule::Settings::*pField;
        int iValue;
        const char* pcText;
        const char* pcWarning;
    } cases[] = {
        {&TovixSerialModule::Settings::iBaudrate, 300, "4800-8/N/1-NoFC-Ign", "Invalid baudrate: 300 ->using 4800"},
        {&TovixSerialModule::Settings::iBaudrate, 115200, "115200-8/N/1-NoFC-Ign", nullptr},
        {&TovixSerialModule::Settings::iDatasize, 9, "9600-7/N/1-NoFC-Ign", "Invalid data bits: 9 ->using 7"},
        {&TovixSerialModule::Settings::iDatasize, 5, "9600-5/N/1-NoFC-Ign", nullptr},
        {&TovixSerialModule::Settings::iParity, 1, "9600-8/N/1-NoFC-Ign",
         "Invalid parity check: enum 1 ->using no parity check"},
        {&TovixSerialModule::Settings::iParity, 2, "9600-8/E/1-NoFC-Ign", nullptr},
        {&TovixSerialModule::Settings::iParity, 5, "9600-8/M/1-NoFC-Ign", nullptr},
        {&TovixSerialModule::Settings::iStopbits, 0, "9600-8/N/1-NoFC-Ign",
         "Invalid number of stopbits: enum 0 ->using 1 stopbit"},
        {&TovixSerialModule::Settings::iStopbits, 3, "9600-8/N/1.5-NoFC-Ign", nullptr},
        {&TovixSerialModule::Settings::iFlowcontrol, 3, "9600-8/N/1-NoFC-Ign",
         "Invalid type of flow control: enum 3 ->using no flow control"},
        {&TovixSerialModule::Settings::iFlowcontrol, 1, "9600-8/N/1-HWFC-Ign", nullptr},
        {&TovixSerialModule::Settings::iErrorpolicy, 4, "9600-8/N/1-NoFC-Ign",
         "Invalid data error policy: enum 4 ->using ignore policy"},
        {&TovixSerialModule::Settings::iErrorpolicy, 3, "9600-8/N/1-NoFC-SRc-", nullptr},
        {&TovixSerialModule::Settings::iErrorpolicy, 0, "9600-8/N/1-NoFC-NoP", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcText);
        TovixSerialModule::Settings s = defaults;
        s.*c.pField = c.iValue;
        QStringList warnings;
        // The port's own rate and data bits stand in for invalid ones.
        EXPECT_EQ(TovixSerialModule::settingsText(s, 4800, 7, &warnings), QString::fromUtf8(c.pcText));
        EXPECT_EQ(warnings, c.pcWarning ? QStringList{QString::fromUtf8(c.pcWarning)} : QStringList());
    }
}

// On a real port: baud rate 300 and error policy 4 from the file warn with
// the port's current rate; 1.5 stop bits, which the platform refuses, give
// a warning item of their own and the port still opens.
TEST_F(SerialModuleTest, InvalidSettingsFromTheFileWarnWhenThePortOpens)
{
    PtyPair pty;
    writeConfigFile("connections.ini", "GPS Baudrate = 300\nGPS Errorpolicy = 4\nGPS Stopbits = 3\n");
    make();
    EXPECT_EQ(module->getBaudrate(), 300);
    ASSERT_TRUE(open(pty));
    const std::vector<SerialEvent> items = recorder.eventsOf("item");
    ASSERT_GE(items.size(), 3u);
    const std::string status = module->getStatusText().toStdString();
    const std::string rate = status.substr(0, status.find('-'));
    EXPECT_EQ(items[0], (SerialEvent{"item", 3, "Invalid baudrate: 300 ->using " + rate}));
    EXPECT_EQ(items[1], (SerialEvent{"item", 3, "Invalid data error policy: enum 4 ->using ignore policy"}));
    EXPECT_EQ(status, rate + "-8/N/1.5-NoFC-Ign");
    EXPECT_EQ(items[2].iKind, 3);
    EXPECT_EQ(items[2].text.rfind("Could not set stop bits enum 3", 0), 0u) << items[2].text;
    EXPECT_EQ(module->getBaudrate(), 300);
}

// A peer that sends no line feed cannot grow the receive buffer: the line
// is dropped at 64 KiB with one warning item, and the next line arrives.
TEST_F(SerialModuleTest, AnOverlongLineIsDroppedWithOneWarning)
{
    PtyPair pty;
    make();
    ASSERT_TRUE(open(pty));
    const int fl = fcntl(pty.master, F_GETFL);
    ASSERT_EQ(fcntl(pty.master, F_SETFL, fl & ~O_NONBLOCK), 0);
    MessageCapture messages;
    std::thread writer([&] { pty.writeBytes(std::string(TovixSerialModule::RECEIVE_CAP + 5000, 'x') + "\nnext\n"); });
    ASSERT_TRUE(recorder.waitFor([](const std::vector<SerialEvent>& v) { return hasOwnerLine(v, "next"); }));
    writer.join();
    EXPECT_EQ(recorder.ownerLines(), std::vector<std::string>{"next"});
    int iWarnings = 0;
    for (const SerialEvent& e : recorder.eventsOf("item"))
        if (e.iKind == 3)
        {
            EXPECT_EQ(e.text, "Received line longer than 65536 bytes dropped.");
            iWarnings++;
        }
    EXPECT_EQ(iWarnings, 1);
    EXPECT_EQ(messages.count("Received line longer than 65536 bytes dropped.", TOVIX_MESSAGE_WARNING), 1);
}

// Settings written into the device's section and read back by a fresh
// module give the same settings and the same text; the port name is
// written between quotes.
TEST_F(SerialModuleTest, SettingsSectionRoundTrips)
{
    make();
    module->setComport(QStringLiteral("/dev/ttyUSB3"));
    module->setWaitms(35);
    module->setBaudrate(115200);
    module->setDatasize(7);
    module->setParity(2);
    module->setStopbits(2);
    module->setFlowcontrol(1);
    module->setErrorpolicy(0);
    module->setProtocolShowReceive(false);
    module->setProtocolShowCom(false);
    const QString text = module->writeIniSection(QStringLiteral("   "), QStringLiteral("GPS "));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   GPS SerialPort = \"/dev/ttyUSB3\"\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   GPS Waitms      =  35\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   GPS Baudrate    = 115200\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   GPS ProtcolShowReceive = false\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   GPS ProtocolShowSend   = true\r\n"))) << text.toStdString();
    writeConfigFile("connections.ini", text.toStdString());

    SerialRecorder other;
    TovixSerialModule fresh(&other, psRoot, "GPS", "connections.ini");
    EXPECT_EQ(fresh.getComport(), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(fresh.getWaitms(), 35);
    EXPECT_EQ(fresh.getBaudrate(), 115200);
    EXPECT_EQ(fresh.getDatasize(), 7);
    EXPECT_EQ(fresh.getParity(), 2);
    EXPECT_EQ(fresh.getStopbits(), 2);
    EXPECT_EQ(fresh.getFlowcontrol(), 1);
    EXPECT_EQ(fresh.getErrorpolicy(), 0);
    EXPECT_FALSE(fresh.getProtocolShowReceive());
    EXPECT_TRUE(fresh.getProtocolShowSend());
    EXPECT_FALSE(fresh.getProtocolShowCom());
    EXPECT_TRUE(fresh.getProtocolShowWarning());
    EXPECT_EQ(fresh.writeIniSection(QStringLiteral("   "), QStringLiteral("GPS ")), text);
}

// ConnectOnStartup opens the configured port when the owner has made the
// module, as the page's Connect button does (a device then works without a
// person at the page); the key round-trips.  Without it the port stays
// closed.
TEST_F(SerialModuleTest, ConnectOnStartupOpensTheConfiguredPortWhenTheModuleIsMade)
{
    PtyPair pty;
    writeConfigFile("connections.ini", "GPS SerialPort = \"" + pty.path + "\"\n");
    make();
    EXPECT_FALSE(module->isConnected());
    const QString closedText = module->writeIniSection(QStringLiteral("   "), QStringLiteral("GPS "));
    EXPECT_TRUE(closedText.contains(QStringLiteral("\r\n   GPS ConnectOnStartup   = false\r\n"))) << closedText.toStdString();
    module.reset();

    writeConfigFile("connections.ini", "GPS SerialPort = \"" + pty.path + "\"\nGPS ConnectOnStartup = true\n");
    make();
    // The port opens once the owner has wired the module (make() attaches
    // the recorder first), so the status reaches it.
    ASSERT_TRUE(recorder.waitFor([](const std::vector<SerialEvent>& v) {
        for (const SerialEvent& e : v)
            if (e.what == "status" && e.iKind == 1)
                return true;
        return false;
    }));
    EXPECT_TRUE(module->isConnected());
    pty.writeBytes("HELLO\n");
    ASSERT_TRUE(recorder.waitFor([](const std::vector<SerialEvent>& v) { return hasOwnerLine(v, "HELLO"); }));
    const QString text = module->writeIniSection(QStringLiteral("   "), QStringLiteral("GPS "));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   GPS ConnectOnStartup   = true\r\n"))) << text.toStdString();
    module.reset();
    writeConfigFile("connections.ini", text.toStdString());
    make();
    ASSERT_TRUE(recorder.waitFor([this](const std::vector<SerialEvent>&) { return module->isConnected(); }));
    EXPECT_EQ(module->writeIniSection(QStringLiteral("   "), QStringLiteral("GPS ")), text);
}

// The section of a module with the defaults, as a device writes it (indent
// of three blanks, prefix "GSM ").
TEST_F(SerialModuleTest, DefaultSectionIsTheKnownText)
{
    make("GSM");
    const std::string rule = "   %" + std::string(110, '-') + "\r\n";
    const std::string expected =
        rule + "   % Serial port setup\r\n" + rule +
        "   % --- Serial port\r\n"
        "   GSM SerialPort = \"COM1\"\r\n"
        "\r\n   % --- Wait x ms for response\r\n"
        "   GSM Waitms      = 150\r\n"
        "\r\n   % --- Baud rate {1200; 2400; 4800; 9600; 19200; 38400; 57600; 115200}\r\n"
        "   GSM Baudrate    = 9600\r\n"
        "\r\n   % --- No. of data bytes: {5;6;7;8}\r\n"
        "   GSM Datasize    =   8\r\n"
        "\r\n   % --- Paritycheck: {0:none; 2:even; 3:odd; 4:space; 5:mark}\r\n"
        "   GSM Parity      =   0\r\n"
        "\r\n   % --- No. of stopbits: {1:1; 2:2; 3:1.5}\r\n"
        "   GSM Stopbits    =   1\r\n"
        "\r\n   % --- Use flow control: {0:none; 1:hardware; 2:software}\r\n"
        "   GSM Flowcontrol =   0\r\n"
        "\r\n   % --- Error policy {0:SkipPolicy; 1:PassZeroPolicy; 2:IgnorePolicy; 3:StopReceivingPolicy; "
        "4:UnknownPolicy}\r\n"
        "   GSM Errorpolicy =   2\r\n"
        "\r\n" +
        rule + "   % Serial protocol setup\r\n" + rule +
        "   GSM ProtcolShowReceive = true\r\n"
        "   GSM ProtocolShowSend   = true\r\n"
        "   GSM ProtcolShowCom     = true\r\n"
        "   GSM ProtcolShowWarning = true\r\n"
        "\r\n"
        "   % --- Open the port at start-up (as the Connect button does)\r\n"
        "   GSM ConnectOnStartup   = false\r\n"
        "\r\n";
    EXPECT_EQ(module->writeIniSection(QStringLiteral("   "), QStringLiteral("GSM ")).toStdString(), expected);
}

// The keys are read under the module's name only: an empty name reads
// none; a negative wait time is clamped to 0 with the reader's message.
TEST_F(SerialModuleTest, KeysAreReadUnderTheName)
{
    writeConfigFile("connections.ini", "GPS Waitms = -20\nGPS SerialPort = \"/dev/ttyS7\"\nWaitms = 40\n");
    MessageCapture messages;
    make("");
    EXPECT_EQ(module->getWaitms(), 150);
    EXPECT_EQ(module->getComport(), QStringLiteral("COM1"));
    module.reset();
    make("GPS");
    EXPECT_EQ(module->getWaitms(), 0);
    EXPECT_EQ(module->getComport(), QStringLiteral("/dev/ttyS7"));
    EXPECT_TRUE(messages.contains("Waitms", TOVIX_MESSAGE_WARNING) || messages.contains("Waitms", TOVIX_MESSAGE_INFO) ||
                messages.contains("Waitms", TOVIX_MESSAGE_ERROR))
        << messages.dump();
}

// Port names typed into the page: the characters the INI file cannot hold
// are refused with a message naming them; a long name is cut.
TEST_F(SerialModuleTest, PortNamesTheFileCannotHoldAreRefused)
{
    make();
    struct Case
    {
        QString name;
        const char* pcNamed;
    } refused[] = {{QStringLiteral("COM%1"), "'%'"},
                   {QStringLiteral("CO\"M"), "'\"'"},
                   {QStringLiteral("COM\r"), "a carriage return"},
                   {QStringLiteral("COM\n2"), "a line feed"}};
    for (const Case& c : refused)
    {
        MessageCapture messages;
        EXPECT_FALSE(module->setComport(c.name));
        EXPECT_TRUE(messages.contains(c.pcNamed, TOVIX_MESSAGE_WARNING)) << messages.dump();
        EXPECT_EQ(module->getComport(), QStringLiteral("COM1"));
    }
    // Cut to what a quoted INI value gives back, at a character boundary.
    EXPECT_TRUE(module->setComport(QString(300, QLatin1Char('p'))));
    EXPECT_EQ(module->getComport(), QString(200, QLatin1Char('p')));
    EXPECT_TRUE(module->setComport(QStringLiteral("p") + QString(150, QChar(0x00e4))));
    EXPECT_EQ(module->getComport(), QStringLiteral("p") + QString(99, QChar(0x00e4)));
}

// A long port name, also one of bytes that are not UTF-8, is written and
// read back to the same name.
TEST_F(SerialModuleTest, LongPortNamesReadBackUnchanged)
{
    for (const std::string& value : {std::string(300, 'q'), "a" + std::string(120, '\xff'),
                                     "\"" + std::string(260, 'r') + "\""})
    {
        writeConfigFile("connections.ini", "GPS SerialPort = " + value + "\n");
        make();
        const QString name = module->getComport();
        EXPECT_LE(name.toUtf8().size(), 200);
        writeConfigFile("connections.ini",
                        module->writeIniSection(QStringLiteral("   "), QStringLiteral("GPS ")).toStdString());
        module.reset();
        make();
        EXPECT_EQ(module->getComport(), name);
        module.reset();
    }
}

// Two threads open, send and close while the peer streams lines: every
// request is served or waits its turn, lines keep arriving, and the module
// ends when deleted (run under the thread sanitizer).
TEST_F(SerialModuleTest, ConcurrentRequestsWhileThePeerStreams)
{
    PtyPair pty;
    make();
    module->setWaitms(0);
    const int fl = fcntl(pty.master, F_GETFL);
    ASSERT_EQ(fcntl(pty.master, F_SETFL, fl | O_NONBLOCK), 0);
    std::atomic<bool> bDone{false};
    std::thread peer([&] {
        char buf[256];
        int n = 0;
        while (!bDone.load())
        {
            const std::string line = "line " + std::to_string(n++) + "\r\n";
            (void)!write(pty.master, line.data(), line.size());
            while (read(pty.master, buf, sizeof buf) > 0)
            {
            }
            std::this_thread::yield();
        }
    });
    const QString path = QString::fromStdString(pty.path);
    auto caller = [&](int iSeed) {
        for (int k = 0; k < 40; k++)
        {
            switch ((k + iSeed) % 3)
            {
            case 0:
                module->openSerialPort(path);
                break;
            case 1:
                module->sendCommand(QStringLiteral("C%1").arg(k));
                break;
            default:
                module->closeSerialPort();
                break;
            }
        }
    };
    std::thread a(caller, 0);
    std::thread b(caller, 1);
    a.join();
    b.join();
    module->openSerialPort(path);
    EXPECT_TRUE(recorder.waitFor([](const std::vector<SerialEvent>& v) {
        for (const SerialEvent& e : v)
            if (e.what == "owner")
                return true;
        return false;
    }));
    module.reset();
    bDone.store(true);
    peer.join();
    for (const std::string& line : recorder.ownerLines())
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
}
