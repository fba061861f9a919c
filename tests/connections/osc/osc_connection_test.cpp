// The OSC mixer control: its settings in "connections.ini" and its section
// read back, the mixer commands as an independent decoder sees them on a
// loopback peer, sends from two threads at once, and the supported list.

#include "connections/osc/osc_connection.h"

#include "connections/manager/connections.h"
#include "connections/serial/serial_ports.h"
#include "core/runtime/message.h"
#include "core_root_fixture.h"
#include "osc_peer_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

class OscConnectionTest : public CoreRootTest
{
protected:
    std::unique_ptr<TovixConnectionsOSC> make()
    {
        return std::unique_ptr<TovixConnectionsOSC>(
            new TovixConnectionsOSC(nullptr, psRoot, QStringLiteral("connections.ini")));
    }
    std::unique_ptr<TovixConnectionsOSC> makeFor(const OscTestPeer& peer)
    {
        writeConfigFile("connections.ini",
                        "OSC pcIP = 127.0.0.1\nOSC iPort = " + std::to_string(peer.port()) + "\n");
        return make();
    }
};

}  // namespace

// What the file gives: address, port and supported list, the messages of
// refused values, and the section written from it read back into the same
// settings and written again identically.
TEST_F(OscConnectionTest, SettingsFromTheFileAndTheirSection)
{
    struct Case
    {
        const char* pcName;
        std::string file;
        const char* pcIp;
        int iPort;
        QStringList supported;
        const char* pcMessage;  // a message that must come, or null
        int iLevel;
    };
    const QStringList def{QStringLiteral("ASIO Fireface USB")};
    const Case cases[] = {
        {"no keys: defaults, nothing sent", "bOscEnabled = true\n", "", 7001, def, "nothing is sent", TOVIX_MESSAGE_INFO},
        {"port 9000", "OSC pcIP = 127.0.0.1\nOSC iPort = 9000\n", "127.0.0.1", 9000, def, nullptr, 0},
        {"port 65537 refused", "OSC pcIP = 127.0.0.1\nOSC iPort = 65537\n", "127.0.0.1", 7001, def, "iPort", TOVIX_MESSAGE_WARNING},
        {"port 0 refused", "OSC pcIP = 127.0.0.1\nOSC iPort = 0\n", "127.0.0.1", 7001, def, "iPort", TOVIX_MESSAGE_WARNING},
        {"not an address", "OSC pcIP = mixer;x\nOSC iPort = 7002\n", "mixer", 7002, def, "is not an IP address", TOVIX_MESSAGE_WARNING},
        {"IPv6 loopback", "OSC pcIP = ::1\n", "::1", 7001, def, nullptr, 0},
        // Written between quotes: bare, the blanks and ';' would be lost.
        {"quoted address with blanks", "OSC pcIP = 12 = \"mixer one; x\"\n", "12=mixer one; x", 7001, def,
         "is not an IP address", TOVIX_MESSAGE_WARNING},
        // A carriage return inside the line: refused, the address stays.
        {"carriage return in the address", "OSC pcIP = 127.0.0.1\r0\nOSC iPort = 7003\n", "", 7003, def,
         "cannot be used, keeping the present value", TOVIX_MESSAGE_WARNING},
        {"supported list", "OSC pcIP = 10.0.0.2\nOSC SupportedDevices = \"ASIO Fireface USB, system\"\n", "10.0.0.2", 7001,
         QStringList{QStringLiteral("ASIO Fireface USB"), QStringLiteral("system")}, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        writeConfigFile("connections.ini", c.file);
        MessageCapture messages;
        std::unique_ptr<TovixConnectionsOSC> osc = make();
        EXPECT_EQ(osc->ipText(), QString::fromLatin1(c.pcIp));
        EXPECT_EQ(osc->portNumber(), c.iPort);
        EXPECT_EQ(osc->oscPort()->port(), c.iPort);
        EXPECT_EQ(osc->supportedDevices(), c.supported);
        if (c.pcMessage != nullptr)
            EXPECT_TRUE(messages.contains(c.pcMessage, c.iLevel)) << messages.dump();
        else
            EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();

        const QString text = osc->generateIniText();
        writeConfigFile("connections.ini", text.toStdString());
        std::unique_ptr<TovixConnectionsOSC> again = make();
        EXPECT_EQ(again->ipText(), osc->ipText());
        EXPECT_EQ(again->portNumber(), osc->portNumber());
        EXPECT_EQ(again->supportedDevices(), osc->supportedDevices());
        EXPECT_EQ(again->generateIniText(), text);
    }
}

// The section's layout with the defaults.
TEST_F(OscConnectionTest, SectionTextWithTheDefaults)
{
    std::unique_ptr<TovixConnectionsOSC> osc = make();
    const QString rule = QStringLiteral("      %") + QString(107, QLatin1Char('-')) + QStringLiteral("\r\n");
    EXPECT_EQ(osc->generateIniText(), rule + QStringLiteral("      % OSC module settings\r\n") + rule +
                                          QStringLiteral("      OSC pcIP  = \r\n"
                                                         "      OSC iPort = 7001\r\n"
                                                         "      OSC SupportedDevices = \"ASIO Fireface USB\"\r\n"
                                                         "\r\n"));
}

// The mixer commands as the mixer reads them: sendGain(3, 32.5) is bank 3
// and gain 0.5; sendVolume(0, 0.25) is bus input 1, bank 0, volume 0.25;
// gains outside 0..65 dB pass unchanged (-13 dB gives -0.2).
TEST_F(OscConnectionTest, GainAndVolumeCommandsReachThePeer)
{
    OscTestPeer peer;
    ASSERT_GT(peer.port(), 0);
    std::unique_ptr<TovixConnectionsOSC> osc = makeFor(peer);
    osc->sendGain(3, 32.5f);
    osc->sendVolume(0, 0.25f);
    osc->sendGain(7, -13.0f);
    const std::vector<QByteArray> got = peer.receive(7);
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].size(), 24);
    EXPECT_EQ(got[1].toHex(' ').toStdString(), "2f 32 2f 67 61 69 6e 00 2c 66 00 00 3f 00 00 00");
    EXPECT_EQ(decodeOscPackets(got),
              (std::vector<std::string>{"/setBankStart|f|3.0", "/2/gain|f|0.5", "/2/busInput|f|1.0",
                                        "/setBankStart|f|0.0", "/2/volume|f|0.25", "/setBankStart|f|7.0",
                                        "/2/gain|f|-0.20000000298023224"}));
    EXPECT_EQ(osc->oscPort()->sentCount(), 7);
    EXPECT_EQ(osc->oscPort()->droppedCount(), 0);
}

// Without an address nothing leaves: every send is counted as dropped.
TEST_F(OscConnectionTest, WithoutAnAddressNothingIsSent)
{
    std::unique_ptr<TovixConnectionsOSC> osc = make();
    osc->sendGain(0, 10.0f);
    osc->sendVolume(1, 0.5f);
    EXPECT_EQ(osc->oscPort()->sentCount(), 0);
    EXPECT_EQ(osc->oscPort()->droppedCount(), 5);
}

// The GUI thread and the audio thread send at once: every datagram arrives
// whole and decodes, and each thread's datagrams keep their order.
TEST_F(OscConnectionTest, TwoThreadsSendingAtOnceKeepEveryDatagramWhole)
{
    OscTestPeer peer;
    ASSERT_GT(peer.port(), 0);
    std::unique_ptr<TovixConnectionsOSC> osc = makeFor(peer);
    const int kRounds = 500;
    std::thread audio([&] {
        for (int i = 0; i < kRounds; i++)
            osc->sendGain(1, static_cast<float>(i));
    });
    for (int i = 0; i < kRounds; i++)
        osc->sendVolume(2, static_cast<float>(i));
    audio.join();
    const int kTotal = kRounds * 5;
    const std::vector<QByteArray> got = peer.receive(kTotal);
    ASSERT_EQ(static_cast<int>(got.size()), kTotal);
    const std::vector<std::string> lines = decodeOscPackets(got);
    ASSERT_EQ(static_cast<int>(lines.size()), kTotal);
    int iNextGain = 0, iNextVolume = 0, iBank1 = 0, iBank2 = 0, iBus = 0;
    for (const std::string& l : lines)
    {
        ASSERT_EQ(l.find("error"), std::string::npos) << l;
        if (l == "/setBankStart|f|1.0")
            iBank1++;
        else if (l == "/setBankStart|f|2.0")
            iBank2++;
        else if (l == "/2/busInput|f|1.0")
            iBus++;
        else if (l.rfind("/2/gain|f|", 0) == 0)
        {
            const float f = std::stof(l.substr(10));
            EXPECT_FLOAT_EQ(f, static_cast<float>(iNextGain) / 65.0f);
            iNextGain++;
        }
        else if (l.rfind("/2/volume|f|", 0) == 0)
            EXPECT_EQ(std::stof(l.substr(12)), static_cast<float>(iNextVolume++));
        else
            ADD_FAILURE() << l;
    }
    EXPECT_EQ(iNextGain, kRounds);
    EXPECT_EQ(iNextVolume, kRounds);
    EXPECT_EQ(iBank1, kRounds);
    EXPECT_EQ(iBank2, kRounds);
    EXPECT_EQ(iBus, kRounds);
}

// The supported list compares names exactly.
TEST_F(OscConnectionTest, SupportedSoundCardsCompareExactly)
{
    writeConfigFile("connections.ini", "OSC SupportedDevices = \"ASIO Fireface USB,system\"\n");
    std::unique_ptr<TovixConnectionsOSC> osc = make();
    const struct
    {
        const char* pcName;
        bool bSupported;
    } cases[] = {{"ASIO Fireface USB", true}, {"system", true},  {"asio fireface usb", false},
                 {"ASIO Fireface USB 2", false}, {"", false},    {"System", false}};
    for (const auto& c : cases)
        EXPECT_EQ(osc->isOscDevice(QString::fromLatin1(c.pcName)), c.bSupported) << c.pcName;
}

// Through the manager: "bOscEnabled" makes the connection, and its section
// follows the TCP/IP section in the manager's text.
TEST_F(OscConnectionTest, TheManagerMakesItAndWritesItsSection)
{
    writeConfigFile("connections.ini", "bOscEnabled = true\nbTcpipEnabled = true\nOSC iPort = 9000\n");
    TovixSerialPortList noPorts;
    TovixConnections manager(psRoot, psRootProfiler, nullptr, 64, 44100.0f, &noPorts);
    TovixConnectionsOSC* osc = qobject_cast<TovixConnectionsOSC*>(manager.module(TovixConnections::OSC));
    ASSERT_NE(osc, nullptr);
    EXPECT_EQ(osc->portNumber(), 9000);
    const QString text = manager.generateIniText();
    const int iTcpip = text.indexOf(QStringLiteral("% TCP/IP module settings"));
    const int iOsc = text.indexOf(QStringLiteral("      OSC iPort = 9000\r\n"));
    EXPECT_GT(iTcpip, 0);
    EXPECT_GT(iOsc, iTcpip);
}
