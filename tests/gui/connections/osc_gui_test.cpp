// The OSC mixer control's page offscreen, sending to a loopback stand-in
// of the mixer whose port comes from "connections.ini": the gain box sends
// the gain pair for the channel shown, the channel box sends nothing, "Set"
// sends the gain pair and the volume triple; the labels show the settings;
// oscdump decodes the same; the layout at both window widths.

#include "gui/connections/osc_gui.h"

#include "connections/osc/osc_connection.h"
#include "connections/osc/osc_peer_fixture.h"
#include "core_root_fixture.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace osc_gui_test
{

class OscPage : public CoreRootTest
{
protected:
    void make(int iPort = 0)
    {
        if (iPort == 0)
            iPort = peer.port();
        ASSERT_GT(iPort, 0);
        writeConfigFile("connections.ini",
                        "bOscEnabled = true\nOSC pcIP = 127.0.0.1\nOSC iPort = " + std::to_string(iPort) + "\n");
        module.reset(new TovixConnectionsOSC(nullptr, psRoot, QStringLiteral("connections.ini")));
        page.reset(new TovixConnectionsOSCGui(nullptr, module.get(), nullptr));
    }
    void TearDown() override
    {
        page.reset();
        module.reset();
        CoreRootTest::TearDown();
    }
    OscTestPeer peer;
    std::unique_ptr<TovixConnectionsOSC> module;
    std::unique_ptr<TovixConnectionsOSCGui> page;
};

TEST_F(OscPage, ControlsSendWhatTheMixerReads)
{
    make();
    EXPECT_EQ(page->ipLabel()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(page->portLabel()->text(), QString::number(peer.port()));
    EXPECT_EQ(page->channelSpinBox()->maximum(), 99);
    EXPECT_EQ(page->gainSpinBox()->maximum(), 65.0);
    EXPECT_EQ(page->volumeSpinBox()->maximum(), 1.0);

    // The channel box sends nothing; one step of the gain box sends the
    // pair for channel 4.
    page->channelSpinBox()->setValue(4);
    page->gainSpinBox()->stepUp();
    EXPECT_EQ(page->gainSpinBox()->value(), 0.5);
    EXPECT_EQ(module->oscPort()->sentCount(), 2);
    page->volumeSpinBox()->setValue(0.25);
    QTest::mouseClick(page->setButton(), Qt::LeftButton);
    const std::vector<QByteArray> got = peer.receive(10);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(decodeOscPackets(got),
              (std::vector<std::string>{"/setBankStart|f|4.0", "/2/gain|f|0.007692307699471712",
                                        "/2/busInput|f|1.0", "/setBankStart|f|4.0", "/2/volume|f|0.25",
                                        "/setBankStart|f|4.0", "/2/gain|f|0.007692307699471712",
                                        "/2/busInput|f|1.0", "/setBankStart|f|4.0", "/2/volume|f|0.25"}));

    // Shown connected, once, when the tab asks.
    QSignalSpy status(page.get(), &TovixConnectionsOSCGui::moduleStatusChanged);
    page->emitModuleStatus();
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.at(0).at(0).toBool());
}

namespace
{

// A UDP port nobody uses at the moment, or 0.  The mixer's usual port 9000
// is not taken: test programs run in parallel.
int oscFreeUdpPort()
{
    const int iSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (iSocket < 0)
        return 0;
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    socklen_t n = sizeof a;
    int iPort = 0;
    if (::bind(iSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(iSocket, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        iPort = ntohs(a.sin_port);
    ::close(iSocket);
    return iPort;
}

// True when some socket of this machine listens on UDP port iPort.
bool oscUdpPortBound(int iPort)
{
    const QString local = QStringLiteral(":%1 ").arg(iPort, 4, 16, QLatin1Char('0')).toUpper();
    for (const char* pcTable : {"/proc/net/udp", "/proc/net/udp6"})
    {
        QFile f(QString::fromLatin1(pcTable));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
        {
            const QList<QByteArray> columns = line.simplified().split(' ');
            if (columns.size() > 1 && (columns[1] + ' ').endsWith(local.toLatin1()))
                return true;
        }
    }
    return false;
}

}  // namespace

// The page's commands read by a packaged OSC receiver, oscdump, listening on
// the port that connections.ini names: channel 3, gain 32.5 dB (the pair),
// volume 0.25 (the triple), then "Set" (both again), as the mixer sees them.
TEST_F(OscPage, OscdumpDecodesWhatThePageSends)
{
    const QString oscdump = QStandardPaths::findExecutable(QStringLiteral("oscdump"));
    if (oscdump.isEmpty())
        GTEST_SKIP() << "oscdump is not installed (liblo-tools; scripts/setup.sh installs it)";
    QProcess dump;
    dump.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    int iPort = 0;
    // A port found free may be taken by another program before oscdump binds
    // it: oscdump then ends, and the next port is tried.
    for (int iTry = 0; iTry < 5 && iPort == 0; iTry++)
    {
        const int iCandidate = oscFreeUdpPort();
        ASSERT_GT(iCandidate, 0);
        dump.start(oscdump, {QStringLiteral("-L"), QString::number(iCandidate)});
        ASSERT_TRUE(dump.waitForStarted(10000));
        if (QTest::qWaitFor([&] { return dump.state() != QProcess::Running || oscUdpPortBound(iCandidate); }, 10000) &&
            dump.state() == QProcess::Running)
            iPort = iCandidate;
        else
            dump.waitForFinished(10000);
    }
    ASSERT_GT(iPort, 0) << "oscdump did not listen";
    make(iPort);
    page->channelSpinBox()->setValue(3);
    page->gainSpinBox()->setValue(32.5);
    page->volumeSpinBox()->setValue(0.25);
    QTest::mouseClick(page->setButton(), Qt::LeftButton);

    // oscdump prints "<time tag> <address> <tags> <values>" a line.
    std::vector<std::string> got;
    QByteArray pending;
    while (got.size() < 10 && dump.waitForReadyRead(10000))
    {
        pending += dump.readAllStandardOutput();
        int iEnd;
        while ((iEnd = pending.indexOf('\n')) >= 0)
        {
            const QByteArray line = pending.left(iEnd).trimmed();
            pending.remove(0, iEnd + 1);
            const int iSpace = line.indexOf(' ');
            got.push_back(line.mid(iSpace + 1).toStdString());
        }
    }
    dump.terminate();
    EXPECT_TRUE(dump.waitForFinished(10000));
    const std::vector<std::string> gain = {"/setBankStart f 3.000000", "/2/gain f 0.500000"};
    const std::vector<std::string> volume = {"/2/busInput f 1.000000", "/setBankStart f 3.000000",
                                             "/2/volume f 0.250000"};
    std::vector<std::string> expected;
    for (const auto* pGroup : {&gain, &volume, &gain, &volume})
        expected.insert(expected.end(), pGroup->begin(), pGroup->end());
    EXPECT_EQ(got, expected);
}

TEST_F(OscPage, EveryTextIsWholeAtBothWidths)
{
    make();
    for (int iWidth : {1100, 1600})
    {
        const QStringList faults = layoutFaultsAt(page.get(), iWidth, 700);
        EXPECT_TRUE(faults.isEmpty()) << iWidth << "\n" << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("connections_osc_%1.png").arg(iWidth));
        if (!file.isEmpty())
            page->grab().save(file);
    }
}

}  // namespace osc_gui_test
