// The UDP stream device's page on a real device bound to 127.0.0.1: what the
// page shows at first, address and ports typed and applied (the device thread
// rebuilds its sockets), the concealment controls, the channel mapping of
// several sources, a failed bind and the io.ini text after page edits.

#include "gui/io/io_udp_gui.h"

#include "core_fixture.h"
#include "io/io_udp.h"
#include "test_support.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gui_io_io_udp_gui_test {

namespace
{

int freeUdpPort()
{
    QUdpSocket s;
    if (!s.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return -1;
    return s.localPort();
}

class UdpPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        portIn = freeUdpPort();
        portOut = freeUdpPort();
        ASSERT_GT(portIn, 0);
        ASSERT_GT(portOut, 0);
        ASSERT_TRUE(test.start({{"parameters.ini", "iNumAudioIn = 2\n"}}));
    }
    void TearDown() override
    {
        page.reset();
        device.reset();
    }
    // A slave device with the ports and extra io.ini keys, and its page.
    void make(const std::string& extra = "")
    {
        page.reset();
        device.reset();
        writeFileBytes(test.folder + "io.ini", "UDP iPortIn = " + std::to_string(portIn) + "\nUDP iPortOut = " +
                                                   std::to_string(portOut) + "\nUDP bPlotterEnabled = false\n" +
                                                   extra);
        device.reset(new IOUdp(test.psRoot, test.psRootProfiler, 44100.0f, 60.0f));
        ASSERT_EQ(device->init(), 0);
        page.reset(new IOUdpGui(device.get(), &root, nullptr));
    }
    QString lastProtocolLine() const
    {
        QTreeWidget* p = page->protocol();
        return p->topLevelItemCount() ? p->topLevelItem(p->topLevelItemCount() - 1)->text(2) : QString();
    }
    static void type(QLineEdit* pEdit, const QString& text)
    {
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClicks(pEdit, text);
        QTest::keyClick(pEdit, Qt::Key_Return);  // editingFinished
    }
    QString activation(const QString& address, int out, int in) const
    {
        return "UDP/IP activated - sending to IP-address: " + address + " - Port: " + QString::number(out) +
               " - listen to Port: " + QString::number(in);
    }

    TestCore test;
    TovixWidget root{nullptr, nullptr, QString()};
    std::unique_ptr<IOUdp> device;
    std::unique_ptr<IOUdpGui> page;
    int portIn = 0;
    int portOut = 0;
};

}  // namespace

TEST_F(UdpPage, ShowsTheDeviceSettingsAtFirst)
{
    make("UDP bActiveErrConceal = true\nUDP iMaxFrameReps = 4\nUDP pcRemoteAddress = 127.0.0.7\n");
    EXPECT_EQ(page->statusLabel()->text(), QString("UDP/IP connected"));
    EXPECT_EQ(page->updateButton()->text(), QString("&Update Connection"));
    EXPECT_EQ(page->addressEdit()->text(), QString("127.0.0.7"));
    EXPECT_EQ(page->portOutEdit()->text(), QString::number(portOut));
    EXPECT_EQ(page->portInEdit()->text(), QString::number(portIn));
    EXPECT_TRUE(page->errConcealBox()->isChecked());
    EXPECT_EQ(page->maxRepsSpin()->value(), 4.0);
    EXPECT_EQ(page->maxRepsSpin()->maximum(), 100.0);
    EXPECT_EQ(page->maxRepsSpin()->decimals(), 0);
    EXPECT_FALSE(page->experimentalBox()->isChecked());
    ASSERT_EQ(page->protocol()->topLevelItemCount(), 1);
    EXPECT_EQ(lastProtocolLine(), activation("127.0.0.7", portOut, portIn));
    const QStringList header = {page->protocol()->headerItem()->text(0), page->protocol()->headerItem()->text(1),
                                page->protocol()->headerItem()->text(2)};
    EXPECT_EQ(header, QStringList({"Date", "Time", "Message"}));
    EXPECT_EQ(page->moduleName(), QString("UDP"));
}

// Typed values reach the device's pending settings at once and io.ini;
// "Update Connection" makes the running device bind the new receive port
// and logs the activation; the io.ini text reads back unchanged.
TEST_F(UdpPage, TypedAddressAndPortsAreAppliedAndWritten)
{
    make();
    device->start();
    device->activate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->connectionCount() > 0; }, 30000));
    const int newIn = freeUdpPort();
    ASSERT_GT(newIn, 0);
    type(page->addressEdit(), QStringLiteral("127.0.0.9"));
    type(page->portInEdit(), QString::number(newIn));
    EXPECT_EQ(device->pendingRemoteAddress(), QString("127.0.0.9"));
    // Not applied yet: the port in use is written.
    QString ini = device->writeIni();
    EXPECT_NE(ini.indexOf("UDP pcRemoteAddress     = 127.0.0.9\r\n"), -1) << ini.toStdString();
    EXPECT_NE(ini.indexOf("UDP iPortIn             = " + QString::number(portIn) + "\r\n"), -1);
    EXPECT_EQ(device->portIn(), portIn);

    const int before = device->connectionCount();
    QTest::mouseClick(page->updateButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->connectionCount() > before; }, 30000));
    EXPECT_EQ(device->portIn(), newIn);
    EXPECT_EQ(device->connectionState(), IOUdp::CONNECTED);
    EXPECT_EQ(page->statusLabel()->text(), QString("UDP/IP connected"));
    EXPECT_EQ(lastProtocolLine(), activation("127.0.0.9", portOut, newIn));
    // The new port receives: a datagram sent there is taken by the device
    // (from a foreign sender it is dropped, but only after arriving, so use
    // the bound port itself as the proof).
    QUdpSocket probe;
    EXPECT_FALSE(probe.bind(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(newIn)));

    // An invalid address keeps the pending one, with the device's warning.
    MessageCapture messages;
    type(page->addressEdit(), QStringLiteral("not an address"));
    EXPECT_EQ(messages.count("Please enter a valid host address, reset to old value internally.",
                             TOVIX_MESSAGE_WARNING),
              1);
    EXPECT_EQ(device->pendingRemoteAddress(), QString("127.0.0.9"));

    ini = device->writeIni();
    EXPECT_NE(ini.indexOf("UDP iPortIn             = " + QString::number(newIn) + "\r\n"), -1);
    page.reset();
    device.reset();
    writeFileBytes(test.folder + "io.ini", ini.toStdString());
    IOUdp again(test.psRoot, test.psRootProfiler, 44100.0f, 60.0f);
    ASSERT_EQ(again.init(), 0);
    EXPECT_EQ(again.writeIni(), ini);
}

TEST_F(UdpPage, ConcealmentControlsSetTheReceiveRing)
{
    make("UDP bActiveErrConceal = true\nUDP iMaxFrameReps = 2\n");
    QTest::mouseClick(page->errConcealBox(), Qt::LeftButton);
    EXPECT_FALSE(device->isErrConcealActive());
    page->maxRepsSpin()->setFocus();
    page->maxRepsSpin()->selectAll();
    QTest::keyClicks(page->maxRepsSpin(), "7");
    EXPECT_EQ(device->maxFrameReps(), 7);
    QTest::keyClick(page->maxRepsSpin(), Qt::Key_Up);
    EXPECT_EQ(device->maxFrameReps(), 8);
    QTest::mouseClick(page->experimentalBox(), Qt::LeftButton);
    EXPECT_TRUE(device->experimentalConcealment());
    const QString ini = device->writeIni();
    EXPECT_NE(ini.indexOf("UDP bActiveErrConceal   = false\r\n"), -1) << ini.toStdString();
    EXPECT_NE(ini.indexOf("UDP iMaxFrameReps       = 8\r\n"), -1);
    QTest::mouseClick(page->errConcealBox(), Qt::LeftButton);
    EXPECT_TRUE(device->isErrConcealActive());
}

TEST_F(UdpPage, SeveralSourcesListTheChannelMapping)
{
    make("UDP bMultipleSourcesEnabled = true\nUDP iNumSources = 2\n"
         "UDP iNumChannelsSource0 = 1\nUDP pcSourceAddressForSource0 = 127.0.0.1\n"
         "UDP pcSourceNameSource0 = \"left box\"\n"
         "UDP iNumChannelsSource1 = 2\nUDP pcSourceAddressForSource1 = 127.0.0.3\n"
         "UDP pcSourceNameSource1 = \"right box\"\n");
    const QStringList expected = {"Channel mapping for network inputs:", "Network input channel 0: left box channel 0",
                                  "Network input channel 1: right box channel 0",
                                  "Network input channel 2: right box channel 1",
                                  activation("127.0.0.1", portOut, portIn)};
    QStringList shown;
    for (int i = 0; i < page->protocol()->topLevelItemCount(); i++)
        shown << page->protocol()->topLevelItem(i)->text(2);
    EXPECT_EQ(shown, expected);
}

// A receive port that another socket holds: the status says so instead of
// claiming a connection.
TEST_F(UdpPage, FailedBindIsShown)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(portIn)));
    make();
    device->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->connectionCount() > 0; }, 30000));
    page->refreshStatus();
    EXPECT_EQ(page->statusLabel()->text(), "UDP/IP could not bind port " + QString::number(portIn));
    EXPECT_EQ(lastProtocolLine(), page->statusLabel()->text());
    // Shown once per connection attempt.
    const int lines = page->protocol()->topLevelItemCount();
    page->refreshStatus();
    EXPECT_EQ(page->protocol()->topLevelItemCount(), lines);
}

}  // namespace gui_io_io_udp_gui_test
