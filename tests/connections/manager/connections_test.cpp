// The connections manager: the switches of "connections.ini", the serial
// devices' port test through an injected port list, and the file it
// writes.

#include "connections/manager/connections.h"

#include "connections/serial/serial_ports.h"
#include "connections/tcpip/tcpip.h"
#include "connections/udpip/udpip_audio.h"
#include "core/runtime/message.h"
#include "core_root_fixture.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "pty_pair.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

const char* const kAllOn =
    "bCanEnabled = true\nbEegEnabled = true\nbGpsEnabled = true\nbGsmEnabled = true\nbTcpipEnabled = true\n"
    "bUdpipEnabled = true\nbTvCtrlEnabled = true\nbOscEnabled = true\nbAnswermaEnabled = true\n"
    "bHandsfreeEnabled = true\nbQuspinOpmEnabled = true\n";

class ConnectionsTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // Every manager makes the plot category "Connections".
        delete getPlotterCategoryRoot();
        CoreRootTest::TearDown();
    }
    std::unique_ptr<TovixConnections> make(const TovixSerialPortEnumerator* pPorts)
    {
        return std::unique_ptr<TovixConnections>(new TovixConnections(psRoot, psRootProfiler, nullptr, 64, 44100.0f, pPorts));
    }
    std::vector<std::string> warnings(const MessageCapture& m) const
    {
        std::vector<std::string> out;
        for (const MessageCapture::Entry& e : m.entries())
            if (e.level == TOVIX_MESSAGE_WARNING)
                out.push_back(e.text);
        return out;
    }
    const QDateTime when{QDate(2026, 3, 9), QTime(7, 5)};
    TovixSerialPortList noPorts;
    TovixSerialPortList onePort{QStringList{QStringLiteral("ttyUSB0")}};
};

// The whole text of a manager whose file switches on TCP/IP and the EEG
// display only: the switches and the TCP/IP server's section.
const char* const kGolden =
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "% ToVIX configuration file --- connections settings\r\n"
    "%\r\n"
    "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n"
    "%\r\n"
    "% Date of generation: 09.03.2026\r\n"
    "% Time of generation: 07:05 h\r\n"
    "% ToVIX version:      3.4.0\r\n"
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "\r\n"
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "% Enable or disable individual modules (set to 'true' or 'false')\r\n"
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "bCanEnabled       = false\r\n"
    "bEegEnabled       = true\r\n"
    "bGpsEnabled       = false\r\n"
    "bGsmEnabled       = false\r\n"
    "bTcpipEnabled     = true\r\n"
    "bTvCtrlEnabled    = false\r\n"
    "bUdpipEnabled     = false\r\n"
    "bOscEnabled       = false\r\n"
    "bAnswermaEnabled  = false\r\n"
    "bHandsfreeEnabled = false\r\n"
    "bQuspinOpmEnabled   = false\r\n"
    "\r\n"
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "% TCP/IP module settings\r\n"
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "Tcpip ActiveOnStartup   = false\r\n"
    "Tcpip Address           = 127.0.0.1\r\n"
    "Tcpip Port              = 9876\r\n"
    "Tcpip Password          = \"\"\r\n"
    "\r\n";

} // namespace

TEST_F(ConnectionsTest, GeneratedTextIsTheKnownFile)
{
    writeConfigFile("connections.ini", "bEegEnabled = true\nbTcpipEnabled = 1\n");
    std::unique_ptr<TovixConnections> c = make(&noPorts);
    EXPECT_EQ(c->generateIniText(when).toStdString(), std::string(kGolden));
}

// 'T', 't' and '1' at the start of the value switch on; anything else, a
// word such as "yes" included, switches off; a missing key keeps off.
TEST_F(ConnectionsTest, SwitchValues)
{
    struct Case
    {
        const char* pcValue;
        bool bOn;
    } cases[] = {{"true", true}, {"T", true},      {"t", true},     {"1", true},  {"True", true},
                 {"yes", false}, {"false", false}, {"0", false},    {"on", false}, {"\"true\"", true}};
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(cs.pcValue);
        writeConfigFile("connections.ini", std::string("bTcpipEnabled = ") + cs.pcValue + "\n");
        std::unique_ptr<TovixConnections> c = make(&noPorts);
        EXPECT_EQ(c->bTcpipEnabled(), cs.bOn);
        EXPECT_EQ(c->isEnabledInFile(TovixConnections::TCPIP), cs.bOn);
        EXPECT_FALSE(c->bUdpipEnabled());
    }
}

// With every switch on and no serial port: CAN is forced off, the five
// serial devices are switched off with their warnings in order, TCP/IP,
// UDP/IP audio and OSC stay on, EEG and TvCtrl are written back.  The file's
// switches of the serial devices are kept, so that saving does not lose
// them.
TEST_F(ConnectionsTest, WithoutSerialPortsTheSerialDevicesAreSwitchedOff)
{
    writeConfigFile("connections.ini", kAllOn);
    MessageCapture messages;
    std::unique_ptr<TovixConnections> c = make(&noPorts);
    EXPECT_EQ(warnings(messages), (std::vector<std::string>{
                                      "No serial ports available. GPS module disabled.",
                                      "No serial ports available. GSM module disabled.",
                                      "No serial ports available. Answering machine module disabled.",
                                      "No serial ports available. Handsfree module disabled.",
                                      "No serial ports available. QuSpin OPM module disabled.",
                                  }));
    struct Expect
    {
        TovixConnections::Switch e;
        bool bOn;
        bool bInFile;
    } expect[] = {{TovixConnections::CAN, false, false},      {TovixConnections::EEG, true, true},
                  {TovixConnections::GPS, false, true},       {TovixConnections::GSM, false, true},
                  {TovixConnections::TCPIP, true, true},      {TovixConnections::UDPIP, true, true},
                  {TovixConnections::TVCTRL, true, true},     {TovixConnections::OSC, true, true},
                  {TovixConnections::ANSWERMA, false, true},  {TovixConnections::HANDSFREE, false, true},
                  {TovixConnections::QUSPINOPM, false, true}};
    for (const Expect& x : expect)
    {
        SCOPED_TRACE(static_cast<int>(x.e));
        EXPECT_EQ(c->isEnabled(x.e), x.bOn);
        EXPECT_EQ(c->isEnabledInFile(x.e), x.bInFile);
    }
    const QString text = c->generateIniText(when);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nbCanEnabled       = false\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nbGpsEnabled       = true\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nbQuspinOpmEnabled   = true\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nbTvCtrlEnabled    = true\r\n")));
}

// With a port the serial devices stay on and no port warning comes.
TEST_F(ConnectionsTest, WithASerialPortTheSerialDevicesStayOn)
{
    writeConfigFile("connections.ini", kAllOn);
    MessageCapture messages;
    std::unique_ptr<TovixConnections> c = make(&onePort);
    EXPECT_TRUE(warnings(messages).empty()) << messages.dump();
    for (TovixConnections::Switch e : {TovixConnections::GPS, TovixConnections::GSM, TovixConnections::ANSWERMA,
                                       TovixConnections::HANDSFREE, TovixConnections::QUSPINOPM})
        EXPECT_TRUE(c->isEnabled(e));
    EXPECT_FALSE(c->bCanEnabled());
}

// The platform's enumerator adds a configured port path that exists (a
// pseudo-terminal, which the platform's list leaves out): a GPS device
// configured on one keeps its switch.
TEST_F(ConnectionsTest, AConfiguredPortPathThatExistsCounts)
{
    PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    const QString path = QString::fromStdString(pty.path);
    const QStringList ports =
        TovixSerialPortEnumerator::system()->availablePorts({path, QStringLiteral("/nonexistent/tty"), QString()});
    EXPECT_TRUE(ports.contains(path));
    EXPECT_FALSE(ports.contains(QStringLiteral("/nonexistent/tty")));
    EXPECT_FALSE(ports.contains(QString()));
    EXPECT_EQ(ports.count(path), 1);

    writeConfigFile("connections.ini", "bGpsEnabled = true\nGPS SerialPort = \"" + pty.path + "\"\n");
    MessageCapture messages;
    std::unique_ptr<TovixConnections> c = make(nullptr);
    EXPECT_TRUE(c->bGpsEnabled());
    EXPECT_FALSE(messages.contains("No serial ports available."));
}

// A missing file: no message, every switch off, no module; the file is
// registered (to be saved for its owner only) and can be written.
TEST_F(ConnectionsTest, WithoutTheFileEverythingIsOff)
{
    MessageCapture messages;
    std::unique_ptr<TovixConnections> c = make(&onePort);
    EXPECT_TRUE(messages.entries().empty()) << messages.dump();
    for (int e = 0; e < TovixConnections::NUM_SWITCHES; e++)
    {
        EXPECT_FALSE(c->isEnabled(static_cast<TovixConnections::Switch>(e)));
        EXPECT_EQ(c->module(static_cast<TovixConnections::Switch>(e)), nullptr);
    }
    bool bFound = false;
    for (IniFileListEntry* p = getIniFileList(); p != nullptr; p = p->next)
        if (p->object == c.get())
        {
            bFound = true;
            EXPECT_EQ(p->displayName, QStringLiteral("Connections module"));
            EXPECT_EQ(getIniFileName(p), QStringLiteral("connections.ini"));
            EXPECT_TRUE(p->bOwnerOnly);
            EXPECT_EQ(getIniFileText(p), c->generateIniText());
        }
    EXPECT_TRUE(bFound);
    c.reset();
    for (IniFileListEntry* p = getIniFileList(); p != nullptr; p = p->next)
        EXPECT_NE(p->object, nullptr);
}

// Written, read by a fresh manager, written again: the same text.
TEST_F(ConnectionsTest, WrittenFileReadsBackToTheSameText)
{
    writeConfigFile("connections.ini", "bGsmEnabled = T\nbOscEnabled = t\nbTvCtrlEnabled = 1\nbCanEnabled = 1\n");
    std::unique_ptr<TovixConnections> first = make(&noPorts);
    const QString text = first->generateIniText(when);
    first.reset();
    writeConfigFile("connections.ini", text.toStdString());
    std::unique_ptr<TovixConnections> second = make(&noPorts);
    EXPECT_EQ(second->generateIniText(when), text);
    EXPECT_TRUE(second->isEnabledInFile(TovixConnections::GSM));
    EXPECT_FALSE(second->bGsmEnabled());
    EXPECT_TRUE(second->bOscEnabled());
}

// The TCP/IP switch makes the server (not started without ActiveOnStartup),
// and the processing start and stop reach its send queue.
TEST_F(ConnectionsTest, TcpipServerGetsTheProcessingNotices)
{
    writeConfigFile("connections.ini", "bTcpipEnabled = true\n");
    std::unique_ptr<TovixConnections> c = make(&noPorts);
    TovixConnectionsTcpip* p = qobject_cast<TovixConnectionsTcpip*>(c->module(TovixConnections::TCPIP));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->isServerRunning());
    c->notifyProcessingStarted();
    c->notifyProcessingStopped();
    EXPECT_EQ(p->queuedText(),
              QByteArray("Info:Gui.Pc.startAudioProcessing:SIGNAL|Info:Gui.Pc.stopAudioProcessing:SIGNAL|"));
}

// With its switch on, the manager makes the UDP/IP audio stream and writes
// its section after the switches.
// The manager makes the root plot category "Connections" whether or not a
// module uses it; the UDP/IP audio stream puts its scenario of the rings'
// fill levels there.
TEST_F(ConnectionsTest, RootPlotCategoryConnectionsHoldsTheUdpipAudioScenario)
{
    for (const bool bUdp : {false, true})
    {
        SCOPED_TRACE(bUdp);
        writeConfigFile("connections.ini", std::string("bUdpipEnabled = ") + (bUdp ? "true" : "false") +
                                               "\nUdpipaudio PortIn = 0\n");
        std::unique_ptr<TovixConnections> c = make(&noPorts);
        const TovixPlotterCategory* pCategory = c->plotCategory();
        ASSERT_NE(pCategory, nullptr);
        EXPECT_EQ(pCategory->getName(), QStringLiteral("Connections"));
        EXPECT_EQ(pCategory->getParent(), nullptr);
        EXPECT_FALSE(pCategory->isScenario());
        // In the plot tree, below nothing.
        bool bInTree = false;
        for (const TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
            bInTree = bInTree || p == pCategory;
        EXPECT_TRUE(bInTree);
        std::vector<const TovixPlotterCategory*> children;
        for (const TovixPlotterCategory* p = pCategory->getNext(); p != nullptr && p->getParent() == pCategory;
             p = p->getNext())
            children.push_back(p);
        const TovixConnectionsUdpipAudio* pUdp =
            qobject_cast<TovixConnectionsUdpipAudio*>(c->module(TovixConnections::UDPIP));
        if (bUdp)
        {
            ASSERT_NE(pUdp, nullptr);
            ASSERT_EQ(children.size(), 1u);
            EXPECT_EQ(children[0], pUdp->plotScenario());
            EXPECT_TRUE(children[0]->isScenario());
            EXPECT_EQ(children[0]->getName(), QStringLiteral("UDP/IP audio"));
            EXPECT_EQ(pUdp->plotScenario()->getNumSignals(), 7);
        }
        else
        {
            EXPECT_EQ(pUdp, nullptr);
            EXPECT_TRUE(children.empty());
        }
        // The tree goes before the signals it shows.
        delete getPlotterCategoryRoot();
    }
}

TEST_F(ConnectionsTest, UdpipAudioStreamIsMadeAndWritesItsSection)
{
    writeConfigFile("connections.ini", "bUdpipEnabled = true\nUdpipaudio PortIn = 0\nUdpipaudio SizePacket = 1056\n");
    std::unique_ptr<TovixConnections> c = make(&noPorts);
    const TovixConnectionsUdpipAudio* pUdp = qobject_cast<TovixConnectionsUdpipAudio*>(c->module(TovixConnections::UDPIP));
    ASSERT_NE(pUdp, nullptr);
    EXPECT_EQ(pUdp->framesPerDatagramOut(), (1056 - 32) / 2 / 4);
    const std::string text = c->generateIniText(when).toStdString();
    const size_t switches = text.find("bQuspinOpmEnabled   = false\r\n\r\n");
    const size_t section = text.find("% UDP/IP audio module settings\r\n");
    ASSERT_NE(switches, std::string::npos);
    ASSERT_NE(section, std::string::npos);
    EXPECT_LT(switches, section);
    EXPECT_NE(text.find("\r\nUdpipaudio SizePacket         = 1056\r\n"), std::string::npos) << text;
}
