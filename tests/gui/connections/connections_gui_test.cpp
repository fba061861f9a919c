// The connections pages offscreen over real modules: the UDP/IP audio page
// on a stream bound to 127.0.0.1 (every action reaches the module; a stream
// stopped by a foreign-format datagram shows as stopped), the "Connections"
// tab with its overview (page order, box enabling, the CAN box, the
// "Unhandled" warnings, the GPS box and recording hooks through registered
// pages), and the serial module page on a socat pseudo-terminal pair.

#include "gui/connections/connections_gui.h"
#include "gui/connections/tcpip_gui.h"
#include "gui/connections/connections_overview_gui.h"
#include "gui/connections/serial_module_gui.h"
#include "gui/connections/udpip_audio_gui.h"

#include "app/widgets/bound_controls.h"
#include "connections/manager/connections.h"
#include "connections/serial/serial_module.h"
#include "connections/common/ringbuffer_multichannel.h"
#include "connections/serial/serial_ports.h"
#include "connections/udpip/udpip_audio.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core_root_fixture.h"
#include "layout_checks.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_gui.h"
#include "socat_pair.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace gui_connections_test
{

int freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

// A datagram of the stream's format (2 channels of 60 values) with the
// given protocol version, from 127.0.0.1.
void sendDatagram(int port, int version)
{
    std::string d;
    for (int32_t v : {0x42424242, version, 2, 60, 0, 0, 0, 0})
        d.append(reinterpret_cast<const char*>(&v), 4);
    d.append(2 * 60 * 4, '\0');
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    s.writeDatagram(d.data(), static_cast<qint64>(d.size()), QHostAddress(QHostAddress::LocalHost),
                    static_cast<quint16>(port));
}

QStringList protocolMessages(const QTreeWidget* p, int column)
{
    QStringList out;
    for (int i = 0; i < p->topLevelItemCount(); i++)
        out << p->topLevelItem(i)->text(column);
    return out;
}

class ConnectionsPages : public CoreRootTest
{
protected:
    void TearDown() override
    {
        tab.reset();
        page.reset();
        manager.reset();
        module.reset();
        for (int e = 0; e < TovixConnections::NUM_SWITCHES; e++)
            if (e != TovixConnections::UDPIP)
                TovixConnectionsGui::setPageFactory(e, nullptr);
        CoreRootTest::TearDown();
    }
    TovixConnectionsUdpipAudio* makeModule(const std::string& more = std::string())
    {
        portIn = freeUdpPort();
        portOut = freeUdpPort();
        writeConfigFile("connections.ini", "Udpipaudio RemoteAddress = 127.0.0.1\nUdpipaudio PortIn = " +
                                               std::to_string(portIn) + "\nUdpipaudio PortOut = " +
                                               std::to_string(portOut) + "\n" + more);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("connections.ini");
        module.reset(new TovixConnectionsUdpipAudio(psRoot, psRootProfiler, psList, 64, 16000.0f));
        TovixAlgCoreConfigFree(psList);
        return module.get();
    }
    TovixConnectionsUdpipAudioGui* makePage()
    {
        page.reset(new TovixConnectionsUdpipAudioGui(nullptr, module.get()));
        return page.get();
    }

    int portIn = 0;
    int portOut = 0;
    std::unique_ptr<TovixConnectionsUdpipAudio> module;
    std::unique_ptr<TovixConnectionsUdpipAudioGui> page;
    std::unique_ptr<TovixConnections> manager;
    std::unique_ptr<TovixConnectionsGui> tab;
};

// Stand-ins for pages that other parts of the program provide: they count
// what the tab asks of them.
class StubPage : public TovixWidget
{
    Q_OBJECT
public:
    StubPage(TovixWidget* pParentTovixWidget, QWidget* pParent) : TovixWidget(pParent, pParentTovixWidget, QString()) {}
    QStringList calls;
signals:
    void moduleStatusChanged(bool bConnected, QString qInfoText);
public slots:
    void handleUpdateRequest(QString qPath) { calls << "update " + qPath; }
    void autoStartRecording() { calls << "start recording"; }
    void autoStopRecording() { calls << "stop recording"; }
};

QWidget* makeStub(TovixWidget* pOverview, QObject*, QWidget* pParent) { return new StubPage(pOverview, pParent); }


// What the page shows first, and every action reaching the module.
TEST_F(ConnectionsPages, UdpPageActionsReachTheModule)
{
    makeModule("Udpipaudio MaxFrameReps = 3\n");
    TovixConnectionsUdpipAudioGui* p = makePage();
    EXPECT_TRUE(p->connectButton()->isEnabled());
    EXPECT_FALSE(p->disconnectButton()->isEnabled());
    EXPECT_EQ(p->statusLabel()->text(), "UDP/IP disconnected");
    EXPECT_EQ(p->addressEdit()->text(), "127.0.0.1");
    EXPECT_EQ(p->portInEdit()->text(), QString::number(portIn));
    EXPECT_EQ(p->maxRepsSpin()->value(), 3.0);
    EXPECT_FALSE(p->errConcealBox()->isChecked());
    QSignalSpy status(p, &TovixConnectionsUdpipAudioGui::moduleStatusChanged);

    QTest::mouseClick(p->errConcealBox(), Qt::LeftButton);
    EXPECT_TRUE(module->isErrorConcealmentActive());
    p->maxRepsSpin()->setValue(7);
    EXPECT_EQ(module->getMaxFrameRepetitions(), 7);
    QTest::mouseClick(p->experimentalBox(), Qt::LeftButton);
    EXPECT_EQ(*module->experimentalConcealmentFlag(), 1);

    p->portOutEdit()->setText("4711");
    emit p->portOutEdit()->editingFinished();
    EXPECT_NE(module->writeIniSection().indexOf("Udpipaudio PortOut            = 4711\r\n"), -1);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.last().at(0).toBool(), false);
    EXPECT_EQ(status.last().at(1).toString(), "IP-address: 127.0.0.1");

    QTest::mouseClick(p->connectButton(), Qt::LeftButton);
    EXPECT_TRUE(module->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(module->isReceiving(), 10000);
    EXPECT_EQ(module->getPortOut(), 4711);
    EXPECT_FALSE(p->connectButton()->isEnabled());
    EXPECT_FALSE(p->addressEdit()->isEnabled());
    EXPECT_EQ(p->statusLabel()->text(), "UDP/IP connected");
    EXPECT_EQ(protocolMessages(p->protocol(), 2).last(),
              "UDP/IP activated - sending to IP-address: 127.0.0.1 - Port: 4711 - listen to Port: " +
                  QString::number(portIn));
    EXPECT_EQ(status.last().at(0).toBool(), true);

    QTest::mouseClick(p->disconnectButton(), Qt::LeftButton);
    EXPECT_FALSE(module->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(module->isFinished(), 10000);
    EXPECT_EQ(p->statusLabel()->text(), "UDP/IP disconnected");
    EXPECT_EQ(protocolMessages(p->protocol(), 2).last(), "UDP/IP deactivated");
    EXPECT_EQ(status.last().at(0).toBool(), false);
    // Disconnect then Connect runs a new thread.
    QTest::mouseClick(p->connectButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(module->isReceiving(), 10000);
    QTest::mouseClick(p->disconnectButton(), Qt::LeftButton);
}

// A datagram of another protocol version stops the stream; the page and the
// status signal follow (the overview box with it), and Connect runs again.
TEST_F(ConnectionsPages, UdpPageFollowsAModuleThatStoppedItself)
{
    makeModule();
    TovixConnectionsUdpipAudioGui* p = makePage();
    QSignalSpy status(p, &TovixConnectionsUdpipAudioGui::moduleStatusChanged);
    QTest::mouseClick(p->connectButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(module->isReceiving(), 10000);
    MessageCapture messages;
    sendDatagram(portIn, 2);
    QTRY_VERIFY_WITH_TIMEOUT(!p->isShownConnected(), 10000);
    EXPECT_TRUE(messages.contains("UDP/IP audio stream - protocol version mismatch.", TOVIX_MESSAGE_ERROR));
    EXPECT_EQ(p->statusLabel()->text(), "UDP/IP disconnected");
    EXPECT_TRUE(p->connectButton()->isEnabled());
    EXPECT_FALSE(p->disconnectButton()->isEnabled());
    EXPECT_EQ(protocolMessages(p->protocol(), 2).last(), "UDP/IP stopped by the module (see the messages)");
    EXPECT_EQ(status.last().at(0).toBool(), false);
    QTest::mouseClick(p->connectButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(module->isReceiving(), 10000);
    sendDatagram(portIn, 1);
    QTRY_COMPARE_WITH_TIMEOUT(module->receiver().iAccepted.load(), 1LL, 10000);
    EXPECT_TRUE(p->isShownConnected());
}

// The page toggles Connect/Disconnect, the concealment, its repetitions
// and the experimental switch while a peer streams from 127.0.0.1 and a
// reader drains the downlink ring as the processing side would (the run to
// watch under ThreadSanitizer); the blocks read are whole blocks of the
// peer's values.
TEST_F(ConnectionsPages, UdpPageTogglesWhileThePeerStreams)
{
    makeModule("Udpipaudio EnabledPacketLossAnalytics = true\n");
    TovixConnectionsUdpipAudioGui* p = makePage();
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> wrong{0};
    const int port = portIn;
    std::thread peer([&] {
        QUdpSocket s;
        s.bind(QHostAddress(QHostAddress::LocalHost), 0);
        for (int i = 0; !stop.load(); i++)
        {
            std::string d;
            for (int32_t v : {0x42424242, 1, 2, 60, 0, 0, (i + 1) % 1024, 0})
                d.append(reinterpret_cast<const char*>(&v), 4);
            for (int k = 0; k < 120; k++)
            {
                const float f = static_cast<float>(i % 1000);
                d.append(reinterpret_cast<const char*>(&f), 4);
            }
            s.writeDatagram(d.data(), static_cast<qint64>(d.size()), QHostAddress(QHostAddress::LocalHost),
                            static_cast<quint16>(port));
            if (i % 8 == 0)
                std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        std::vector<std::vector<float>> rows(2, std::vector<float>(64));
        std::vector<float*> q = {rows[0].data(), rows[1].data()};
        while (!stop.load())
            if (TovixConnectionsCommonRingbufferMultichannel::read(module->downlinkTime(), q.data(), 1))
            {
                blocks.fetch_add(1);
                for (const std::vector<float>& r : rows)
                    for (float f : r)
                        if (f < 0.0f || f >= 1000.0f || f != std::floor(f))
                            wrong.fetch_add(1);
            }
    });
    for (int round = 0; round < 40; round++)
    {
        QTest::mouseClick(p->connectButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(module->isReceiving(), 10000);
        QTest::mouseClick(p->errConcealBox(), Qt::LeftButton);
        p->maxRepsSpin()->setValue(round % 5);
        QTest::mouseClick(p->experimentalBox(), Qt::LeftButton);
        const long long before = module->receiver().iAccepted.load();
        QTRY_VERIFY_WITH_TIMEOUT(module->receiver().iAccepted.load() > before + 10, 10000);
        QTest::mouseClick(p->disconnectButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(module->isFinished(), 10000);
    }
    stop.store(true);
    peer.join();
    reader.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(module->receiver().iDropped.load(), 0);
}

// With sources of 2 and 1 channels named A and B the protocol begins with
// the channel mapping; a stream started with the program shows connected.
TEST_F(ConnectionsPages, UdpPageChannelMappingAndRunningState)
{
    makeModule("Udpipaudio ActiveOnStartup = true\nUdpipaudio MultipleSourcesEnabled = true\n"
               "Udpipaudio NumSources = 2\nUdpipaudio NumChannelsSource0 = 2\n"
               "Udpipaudio SourceAddressForSource0 = 127.0.0.1\nUdpipaudio SourceNameSource0 = \"A\"\n"
               "Udpipaudio NumChannelsSource1 = 1\nUdpipaudio SourceAddressForSource1 = 127.0.0.2\n"
               "Udpipaudio SourceNameSource1 = \"B\"\n");
    TovixConnectionsUdpipAudioGui* p = makePage();
    EXPECT_EQ(protocolMessages(p->protocol(), 2),
              (QStringList{"Channel mapping for network inputs:", "Network input channel 0: A channel 0",
                           "Network input channel 1: A channel 1", "Network input channel 2: B channel 0"}));
    QSignalSpy status(p, &TovixConnectionsUdpipAudioGui::moduleStatusChanged);
    p->showRunningState();
    EXPECT_TRUE(p->isShownConnected());
    EXPECT_FALSE(p->connectButton()->isEnabled());
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.last().at(1).toString(), "IP-address: 127.0.0.1");
    EXPECT_TRUE(protocolMessages(p->protocol(), 2).last().startsWith("UDP/IP activated"));
}

// The page and its review pictures at the two window widths.
TEST_F(ConnectionsPages, UdpPageLayout)
{
    makeModule();
    QWidget top;
    QHBoxLayout* l = new QHBoxLayout(&top);
    l->addWidget(new TovixConnectionsUdpipAudioGui(nullptr, module.get()));
    for (int w : {1100, 1600})
    {
        SCOPED_TRACE(w);
        EXPECT_EQ(layoutFaultsAt(&top, w, 600).join('\n').toStdString(), "");
        const QString file = reviewPicture(QStringLiteral("connections_udpip_%1.png").arg(w));
        if (!file.isEmpty())
            top.grab().save(file);
    }
}

// A manager with every switch on and one serial port: the tab holds "Main"
// and the pages that have a page factory, in the tab's order; the boxes of
// the modules that exist are enabled, the CAN box never.
TEST_F(ConnectionsPages, TabOrderAndBoxes)
{
    writeConfigFile("connections.ini",
                    "bCanEnabled = true\nbGpsEnabled = true\nbGsmEnabled = true\nbTcpipEnabled = true\n"
                    "bUdpipEnabled = true\nbOscEnabled = true\nbAnswermaEnabled = true\nbHandsfreeEnabled = true\n"
                    "bQuspinOpmEnabled = true\nUdpipaudio PortIn = " + std::to_string(freeUdpPort()) + "\n");
    TovixConnectionsGui::setPageFactory(TovixConnections::HANDSFREE, &makeStub);
    TovixConnectionsGui::setPageFactory(TovixConnections::GPS, &makeStub);
    const TovixSerialPortList onePort(QStringList{QStringLiteral("ttyUSB0")});
    manager.reset(new TovixConnections(psRoot, psRootProfiler, nullptr, 64, 16000.0f, &onePort));
    tab.reset(new TovixConnectionsGui(manager.get(), nullptr));
    QStringList titles;
    for (int i = 0; i < tab->tabWidget()->count(); i++)
        titles << tab->tabWidget()->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Main", "GSM module", "GPS module", "TCP/IP module", "UDP/IP audio module",
                                   "OSC module",
                                   "Answering machine module", "Handsfree module", "QuSpin OPM module"}));
    EXPECT_NE(qobject_cast<TovixConnectionsTcpipGui*>(tab->tcpipPage()), nullptr);
    const bool enabled[] = {true, false, true, true, true, true, true, true, true};
    for (int b = 0; b < TovixConnectionsOverviewGui::NUM_BOXES; b++)
    {
        SCOPED_TRACE(b);
        WidgetConnectionModuleBox* box = tab->overview()->box(b);
        EXPECT_EQ(box->isEnabled(), enabled[b]);
        // (Within the box: a disabled box greys all of it.)  The OSC
        // module is shown connected for as long as it exists.
        const bool bOsc = b == TovixConnectionsOverviewGui::BOX_OSC;
        EXPECT_EQ(box->connectedLabel()->isEnabledTo(box), bOsc);
        EXPECT_EQ(box->disconnectedLabel()->isEnabledTo(box), !bOsc);
        EXPECT_EQ(box->infoLabel()->text(), "");
    }
    EXPECT_EQ(tab->overview()->box(TovixConnectionsOverviewGui::BOX_CAN)->button()->text(), "CAN module");

    // The GPS box's button shows the GPS page; the UDP page's status reaches
    // its box.
    tab->tabWidget()->setCurrentIndex(0);
    QTest::mouseClick(tab->overview()->box(TovixConnectionsOverviewGui::BOX_GPS)->button(), Qt::LeftButton);
    EXPECT_EQ(tab->tabWidget()->currentWidget(), tab->gpsPage());
    emit tab->udpipPage()->moduleStatusChanged(true, QStringLiteral("IP-address: 127.0.0.9"));
    WidgetConnectionModuleBox* udp = tab->overview()->box(TovixConnectionsOverviewGui::BOX_UDPIP);
    EXPECT_TRUE(udp->connectedLabel()->isEnabled());
    EXPECT_FALSE(udp->disconnectedLabel()->isEnabled());
    EXPECT_EQ(udp->infoLabel()->text(), "IP-address: 127.0.0.9");
    QTest::mouseClick(udp->button(), Qt::LeftButton);
    EXPECT_EQ(tab->tabWidget()->currentWidget(), tab->udpipPage());
    // The TCP/IP server's page is built in too; its status reaches its box.
    emit qobject_cast<TovixConnectionsTcpipGui*>(tab->tcpipPage())->moduleStatusChanged(true, QStringLiteral("Port 5025"));
    WidgetConnectionModuleBox* tcp = tab->overview()->box(TovixConnectionsOverviewGui::BOX_TCPIP);
    EXPECT_TRUE(tcp->connectedLabel()->isEnabled());
    EXPECT_EQ(tcp->infoLabel()->text(), "Port 5025");
    QTest::mouseClick(tcp->button(), Qt::LeftButton);
    EXPECT_EQ(tab->tabWidget()->currentWidget(), tab->tcpipPage());
}

// The manager's "Connections" plots go with it: the UDP/IP audio scenario
// reads the module's rings, so a plotter window made after the manager went
// must not copy it (it did, and its copy read freed memory); a plot tree made
// before the manager stays.
TEST_F(ConnectionsPages, AManagerTakesItsPlotsAlongAndLaterWindowsCopyTheRest)
{
    delete getPlotterCategoryRoot();
    TovixPlotterCategory* before = new TovixPlotterCategory(QStringLiteral("Earlier"), nullptr, true, nullptr);
    writeConfigFile("connections.ini", "bUdpipEnabled = true\nUdpipaudio RemoteAddress = 127.0.0.1\n"
                                       "Udpipaudio PortIn = " + std::to_string(freeUdpPort()) + "\n");
    const TovixSerialPortList noPorts{QStringList()};
    manager.reset(new TovixConnections(psRoot, psRootProfiler, nullptr, 64, 16000.0f, &noPorts));
    auto names = []() {
        QStringList out;
        for (const TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
            out << n->getFullName();
        return out;
    };
    EXPECT_TRUE(names().contains(QStringLiteral("Connections.UDP/IP audio"))) << names().join(", ").toStdString();
    manager.reset();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Earlier")});
    {
        TovixPlotterGui window(64, 16000.0f, true);
        EXPECT_EQ(window.tree()->getName(), QStringLiteral("Earlier"));
        EXPECT_EQ(window.tree()->getNext(), nullptr);
    }
    delete before;
}

// Without modules only "Main", all boxes greyed; with only the hands-free
// module on, "Main" and "Handsfree module".
TEST_F(ConnectionsPages, TabWithoutModulesAndWithOneModule)
{
    TovixConnectionsGui::setPageFactory(TovixConnections::HANDSFREE, &makeStub);
    const TovixSerialPortList onePort(QStringList{QStringLiteral("ttyUSB0")});
    struct Case
    {
        const char* ini;
        QStringList titles;
        int enabledBox;
    } cases[] = {{"", {"Main"}, -1},
                 {"bHandsfreeEnabled = true\n", {"Main", "Handsfree module"}, TovixConnectionsOverviewGui::BOX_HANDSFREE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        tab.reset();
        writeConfigFile("connections.ini", c.ini);
        manager.reset(new TovixConnections(psRoot, psRootProfiler, nullptr, 64, 16000.0f, &onePort));
        tab.reset(new TovixConnectionsGui(manager.get(), nullptr));
        QStringList titles;
        for (int i = 0; i < tab->tabWidget()->count(); i++)
            titles << tab->tabWidget()->tabText(i);
        EXPECT_EQ(titles, c.titles);
        for (int b = 0; b < TovixConnectionsOverviewGui::NUM_BOXES; b++)
            EXPECT_EQ(tab->overview()->box(b)->isEnabled(), b == c.enabledBox) << b;
    }
}

// Update requests go to the page their first section names; others give
// the two warnings, the second the path as the tab got it; processing start
// and stop reach the GPS page's recording.
TEST_F(ConnectionsPages, UpdateRoutingAndGpsRecording)
{
    writeConfigFile("connections.ini", "bGpsEnabled = true\nbHandsfreeEnabled = true\n");
    TovixConnectionsGui::setPageFactory(TovixConnections::GPS, &makeStub);
    TovixConnectionsGui::setPageFactory(TovixConnections::HANDSFREE, &makeStub);
    const TovixSerialPortList onePort(QStringList{QStringLiteral("ttyUSB0")});
    manager.reset(new TovixConnections(psRoot, psRootProfiler, nullptr, 64, 16000.0f, &onePort));
    tab.reset(new TovixConnectionsGui(manager.get(), nullptr));
    StubPage* gps = qobject_cast<StubPage*>(tab->gpsPage());
    StubPage* handsfree = qobject_cast<StubPage*>(tab->page(TovixConnections::HANDSFREE));
    ASSERT_NE(gps, nullptr);
    ASSERT_NE(handsfree, nullptr);
    MessageCapture messages;
    tab->handleUpdateRequest(QStringLiteral("GPS.Serial"));
    tab->handleUpdateRequest(QStringLiteral("Handsfree.Serial"));
    tab->handleUpdateRequest(QStringLiteral("GSM.Serial"));  // no GSM page: dropped
    EXPECT_EQ(gps->calls, QStringList{"update Serial"});
    EXPECT_EQ(handsfree->calls, QStringList{"update Serial"});
    EXPECT_EQ(messages.entries().size(), 0u) << messages.dump();
    tab->handleUpdateRequest(QStringLiteral("CAN.Bus.Frame"));
    const std::vector<MessageCapture::Entry> e = messages.entries();
    ASSERT_EQ(e.size(), 2u) << messages.dump();
    EXPECT_EQ(e[0].text, "Connections: Unhandled GUI update request.");
    EXPECT_EQ(e[0].level, TOVIX_MESSAGE_WARNING);
    EXPECT_EQ(e[1].text, "CAN.Bus.Frame");
    EXPECT_EQ(e[1].level, TOVIX_MESSAGE_WARNING);

    gps->calls.clear();
    tab->startProcessing();
    tab->stopProcessing();
    EXPECT_EQ(gps->calls, (QStringList{"start recording", "stop recording"}));
    EXPECT_TRUE(handsfree->calls == QStringList{"update Serial"});
}

// The tab's review pictures and layout at both widths.
TEST_F(ConnectionsPages, TabLayout)
{
    writeConfigFile("connections.ini", "bUdpipEnabled = true\nUdpipaudio PortIn = " + std::to_string(freeUdpPort()) + "\n");
    manager.reset(new TovixConnections(psRoot, psRootProfiler, nullptr, 64, 16000.0f));
    QWidget top;
    QHBoxLayout* l = new QHBoxLayout(&top);
    TovixConnectionsGui* t = new TovixConnectionsGui(manager.get(), nullptr);
    l->addWidget(t);
    for (int w : {1100, 1600})
    {
        SCOPED_TRACE(w);
        EXPECT_EQ(layoutFaultsAt(&top, w, 500).join('\n').toStdString(), "");
        const QString file = reviewPicture(QStringLiteral("connections_tab_%1.png").arg(w));
        if (!file.isEmpty())
            top.grab().save(file);
    }
}

// Parity 2 shows "even" and any change writes 2 back; the port list shows
// the configured port; unchecking "Receive" hides only later received
// lines; kind 7 is always shown; Return on an empty line sends a bare CR LF.
TEST_F(ConnectionsPages, SerialPage)
{
    SocatPair pty;
    ASSERT_TRUE(pty.ok());
    writeConfigFile("connections.ini", "GPSSerialPort = \"" + pty.device.toStdString() +
                                           "\"\nGPSParity = 2\nGPSBaudrate = 19200\nGPSStopbits = 2\n");
    TovixSerialModule serial(nullptr, psRoot, "GPS", "connections.ini");
    const TovixSerialPortList ports(QStringList{QStringLiteral("/dev/ttyS99"), pty.device});
    std::unique_ptr<TovixSerialModuleGui> p(new TovixSerialModuleGui(&serial, &ports));
    EXPECT_EQ(p->parityList()->currentText(), "even");
    EXPECT_EQ(p->baudList()->currentText(), " 19200 bit");
    EXPECT_EQ(p->stopList()->currentText(), "2");
    EXPECT_EQ(p->portList()->currentText(), pty.device);
    EXPECT_EQ(p->portList()->count(), 2);
    EXPECT_EQ(protocolMessages(p->protocol(), 3), QStringList{"Serial device disconnected."});
    EXPECT_FALSE(p->statusLabel()->isEnabled());
    p->waitSpin()->setValue(20);
    EXPECT_EQ(serial.getParity(), 2);
    EXPECT_EQ(serial.getWaitms(), 20);
    p->parityList()->setCurrentIndex(2);
    EXPECT_EQ(serial.getParity(), 3);
    p->parityList()->setCurrentIndex(1);
    EXPECT_EQ(serial.getParity(), 2);

    // The module's signals come from its thread (queued).
    QSignalSpy connected(p.get(), &TovixSerialModuleGui::connectionStatusChanged);
    QTest::mouseClick(p->connectButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(serial.isConnected() && serial.isStatusChanged(), 10000);
    p->handleUpdateRequest(QString());
    EXPECT_TRUE(p->sendButton()->isEnabled());
    EXPECT_FALSE(p->connectButton()->isEnabled());
    EXPECT_FALSE(p->parityList()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);

    // A line's protocol item comes before its input signal (both queued).
    QSignalSpy input(p.get(), &TovixSerialModuleGui::newSerialInputData);
    pty.write("first\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(input.count(), 1, 10000);
    EXPECT_TRUE(protocolMessages(p->protocol(), 3).contains("first"));
    QTest::mouseClick(p->showBox(0), Qt::LeftButton);
    EXPECT_FALSE(serial.getProtocolShowReceive());
    pty.write("second\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(input.count(), 2, 10000);
    p->addProtocolItem(7, QStringLiteral("marker"));
    const QStringList messages = protocolMessages(p->protocol(), 3);
    EXPECT_TRUE(messages.contains("first"));
    EXPECT_FALSE(messages.contains("second"));
    EXPECT_EQ(messages.last(), "marker");
    EXPECT_EQ(protocolMessages(p->protocol(), 2).last(), "");

    p->commandLine()->clear();
    QTest::keyClick(p->commandLine(), Qt::Key_Return);
    EXPECT_EQ(pty.read(2), "\r\n");
    p->commandLine()->setText("AT");
    QTest::keyClick(p->commandLine(), Qt::Key_Return);
    EXPECT_EQ(pty.read(4), "AT\r\n");
    EXPECT_EQ(p->commandLine()->text(), "");

    QTest::mouseClick(p->disconnectButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!serial.isConnected() && serial.isStatusChanged(), 10000);
    p->handleUpdateRequest(QString());
    EXPECT_TRUE(p->connectButton()->isEnabled());
    EXPECT_EQ(p->statusLabel()->text(), "Not connected");
    // Not connected: Return sends nothing and keeps the text.
    p->commandLine()->setText("ATZ");
    QTest::keyClick(p->commandLine(), Qt::Key_Return);
    EXPECT_EQ(p->commandLine()->text(), "ATZ");
}

// No port listed: Connect says so in the protocol.
TEST_F(ConnectionsPages, SerialPageWithoutPorts)
{
    writeConfigFile("connections.ini", "");
    TovixSerialModule serial(nullptr, psRoot, "GSM", "connections.ini");
    const TovixSerialPortList none;
    TovixSerialModuleGui p(&serial, &none);
    EXPECT_EQ(p.portList()->count(), 0);
    QTest::mouseClick(p.connectButton(), Qt::LeftButton);
    EXPECT_EQ(protocolMessages(p.protocol(), 3).last(),
              "GSM module cannot be connected. No port information available.");
}

// The two boxes belong to the page that places them; boxes no page placed
// go with the serial module's widget (they were left behind).
TEST_F(ConnectionsPages, SerialBoxesGoWithTheirPageOrTheirWidget)
{
    writeConfigFile("connections.ini", "");
    TovixSerialModule serial(nullptr, psRoot, "GSM", "connections.ini");
    const TovixSerialPortList none;
    for (const bool bPlaced : {false, true})
    {
        SCOPED_TRACE(bPlaced ? "placed" : "not placed");
        std::unique_ptr<QWidget> page(new QWidget);
        std::unique_ptr<TovixSerialModuleGui> p(new TovixSerialModuleGui(&serial, &none));
        const QPointer<QGroupBox> serialBox = p->serialPortBox, protocolBox = p->protocolBox;
        if (bPlaced)
        {
            QGridLayout* pGrid = new QGridLayout(page.get());
            pGrid->addWidget(p->serialPortBox, 0, 0);
            pGrid->addWidget(p->protocolBox, 0, 1);
        }
        p.reset();
        EXPECT_EQ(serialBox.isNull(), !bPlaced);
        EXPECT_EQ(protocolBox.isNull(), !bPlaced);
        page.reset();
        EXPECT_TRUE(serialBox.isNull());
        EXPECT_TRUE(protocolBox.isNull());
    }
}

}  // namespace gui_connections_test

#include "connections_gui_test.moc"
