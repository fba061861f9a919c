// The TCP/IP server's page offscreen, on a real server: Start and Stop
// with the address and port edits, a changed port that listens after Stop
// and Start, a port the system chooses, a listen that fails and shows the
// server as not running, and the page's layout at the two window widths.

#include "gui/connections/tcpip_gui.h"

#include "connections/tcpip/tcpip.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tcpip_gui_test
{

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return -1;
    return probe.serverPort();
}

// A client on the port gets the reply to "Disco|".
bool answers(int iPort)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(iPort));
    if (!socket.waitForConnected(10000))
        return false;
    socket.write("Disco|");
    QByteArray reply;
    while (!reply.endsWith('|') && socket.waitForReadyRead(10000))
        reply += socket.readAll();
    return reply == "Disconnected|";
}

class TcpipPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config.reset(new ScopedConfigPath(dir.path().toStdString() + "/"));
    }
    void TearDown() override
    {
        page.reset();
        module.reset();
        config.reset();
    }
    void make(const std::string& ini = std::string())
    {
        if (!ini.empty())
            writeFileBytes(dir.path().toStdString() + "/connections.ini", ini);
        module.reset(new TovixConnectionsTcpip(nullptr));
        page.reset(new TovixConnectionsTcpipGui(nullptr, module.get(), nullptr));
        page->resize(1100, 500);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    QString lastLine() const
    {
        QTreeWidget* t = page->protocol();
        return t->topLevelItemCount() > 0 ? t->topLevelItem(t->topLevelItemCount() - 1)->text(2) : QString();
    }
    bool listensOn(int iPort)
    {
        return QTest::qWaitFor([&] { return module->isListening() && module->getPort() == iPort; }, 20000);
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedConfigPath> config;
    std::unique_ptr<TovixConnectionsTcpip> module;
    std::unique_ptr<TovixConnectionsTcpipGui> page;
};

TEST_F(TcpipPage, StartStopAndAChangedPort)
{
    make();
    QSignalSpy status(page.get(), &TovixConnectionsTcpipGui::moduleStatusChanged);
    EXPECT_TRUE(page->startButton()->isEnabled());
    EXPECT_FALSE(page->stopButton()->isEnabled());
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("TCP/IP server disconnected"));
    EXPECT_EQ(page->addressEdit()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(page->portEdit()->text(), QStringLiteral("9876"));

    const int iFirst = freePort();
    page->portEdit()->setText(QString::number(iFirst));
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    EXPECT_FALSE(page->startButton()->isEnabled());
    EXPECT_TRUE(page->stopButton()->isEnabled());
    EXPECT_FALSE(page->addressEdit()->isEnabled());
    EXPECT_FALSE(page->portEdit()->isEnabled());
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("TCP/IP server running."));
    EXPECT_EQ(lastLine(), QStringLiteral("TCP/IP server activated - waiting for connection at IP address 127.0.0.1, "
                                         "port %1.")
                              .arg(iFirst));
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.at(0).at(0).toBool());
    EXPECT_EQ(status.at(0).at(1).toString(), QStringLiteral("IP-address: 127.0.0.1"));
    ASSERT_TRUE(listensOn(iFirst));
    EXPECT_TRUE(answers(iFirst));
    // The server thread's lines reach the list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastLine() == QStringLiteral("Client disconnected"); }, 20000))
        << lastLine().toStdString();

    QTest::mouseClick(page->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(page->startButton()->isEnabled());
    EXPECT_FALSE(page->stopButton()->isEnabled());
    EXPECT_TRUE(page->portEdit()->isEnabled());
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("TCP/IP server stopped."));
    EXPECT_EQ(lastLine(), QStringLiteral("TCP/IP server closed."));
    ASSERT_EQ(status.count(), 2);
    EXPECT_FALSE(status.at(1).at(0).toBool());

    // Stop and Start at once with another port: the new port listens.
    const int iSecond = freePort();
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    QTest::mouseClick(page->stopButton(), Qt::LeftButton);
    page->portEdit()->setText(QString::number(iSecond));
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    ASSERT_TRUE(listensOn(iSecond));
    EXPECT_TRUE(answers(iSecond));
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("TCP/IP server running."));
    EXPECT_TRUE(page->stopButton()->isEnabled());
}

// A port text that is no number: the system chooses a port, and the page
// shows it once the server listens.
TEST_F(TcpipPage, AFreePortIsShown)
{
    make();
    page->portEdit()->setText(QStringLiteral("x"));
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return module->isListening(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->portEdit()->text() == QString::number(module->getPort()); },
                                20000));
    EXPECT_GT(module->getPort(), 0);
    EXPECT_TRUE(answers(module->getPort()));
}

// A listen that fails (the port is taken): the page shows the server not
// running and lets Start be pressed again; the overview hears it.
TEST_F(TcpipPage, AFailedListenShowsNotRunning)
{
    make();
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    QSignalSpy status(page.get(), &TovixConnectionsTcpipGui::moduleStatusChanged);
    page->portEdit()->setText(QString::number(taken.serverPort()));
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->startButton()->isEnabled(); }, 20000));
    EXPECT_FALSE(page->stopButton()->isEnabled());
    EXPECT_TRUE(page->portEdit()->isEnabled());
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("TCP/IP server not running."));
    EXPECT_TRUE(lastLine().startsWith(QStringLiteral("TCP/IP server couldn't start listening"))) << lastLine().toStdString();
    ASSERT_EQ(status.count(), 2);
    EXPECT_TRUE(status.at(0).at(0).toBool());
    EXPECT_FALSE(status.at(1).at(0).toBool());
    EXPECT_FALSE(module->isServerRunning());

    // Another port: it runs.
    const int iPort = freePort();
    page->portEdit()->setText(QString::number(iPort));
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    ASSERT_TRUE(listensOn(iPort));
    EXPECT_TRUE(answers(iPort));
}

// A server the file starts is shown running.
TEST_F(TcpipPage, AServerStartedByTheFileIsShownRunning)
{
    const int iPort = freePort();
    writeFileBytes(dir.path().toStdString() + "/connections.ini",
                   "Tcpip ActiveOnStartup = true\nTcpip Port = " + std::to_string(iPort) + "\n");
    module.reset(new TovixConnectionsTcpip(nullptr));
    ASSERT_TRUE(listensOn(iPort));
    page.reset(new TovixConnectionsTcpipGui(nullptr, module.get(), nullptr));
    EXPECT_FALSE(page->startButton()->isEnabled());
    EXPECT_TRUE(page->stopButton()->isEnabled());
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("TCP/IP server running."));
    EXPECT_EQ(page->portEdit()->text(), QString::number(iPort));
}

// Nothing cut or on top of something else at both widths, with protocol
// lines in the list; the pictures go to the review folder.
TEST_F(TcpipPage, EveryTextIsWholeAtBothWidths)
{
    make();
    page->addProtocolItem(QStringLiteral("TCP/IP server activated - waiting for connection at IP address 127.0.0.1, "
                                         "port 9876."));
    page->addProtocolItem(QStringLiteral("Client connected"));
    for (int iWidth : {1100, 1600})
    {
        const QStringList faults = layoutFaultsAt(page.get(), iWidth, 700);
        EXPECT_TRUE(faults.isEmpty()) << iWidth << "\n" << faults.join("\n").toStdString();
        page->grab().save(reviewPicture(QStringLiteral("connections_tcpip_%1.png").arg(iWidth)));
    }
}

}  // namespace tcpip_gui_test
