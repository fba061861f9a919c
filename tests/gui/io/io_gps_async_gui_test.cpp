// The GPS device's page on a real device whose receivers are played by a
// TCP server on loopback: the source table and buttons, connecting and
// disconnecting through the page (the server sees the connections), the
// parameter edits that lock while a source is active, the red title of a
// failed connection, the text listing, and io.ini after page edits.

#include "gui/io/io_gps_async_gui.h"

#include "core_fixture.h"
#include "io/io_gps_async.h"
#include "test_support.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

namespace gui_io_io_gps_async_gui_test {

namespace
{

std::string nmeaSentence(const std::string& body)
{
    unsigned x = 0;
    for (unsigned char c : body)
        x ^= c;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", x);
    return "$" + body + "*" + hex + "\r\n";
}

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 30000);
}

QList<int> indices(const QSignalSpy& spy)
{
    QList<int> l;
    for (const QList<QVariant>& args : spy)
        l << args.at(0).toInt();
    return l;
}

class GpsPage : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)); }
    void TearDown() override
    {
        page.reset();
        gps.reset();
    }
    // Three inactive sources on the server's port; the device thread runs.
    void make(const std::string& extra = "")
    {
        const std::string port = std::to_string(server.serverPort());
        ASSERT_TRUE(test.start({{"io.ini", "AGPS NumberOfInputs = 3\nAGPS0IPAddress = 127.0.0.1\nAGPS0Port = " + port +
                                               "\nAGPS1IPAddress = 127.0.0.1\nAGPS1Port = " + port +
                                               "\nAGPS2IPAddress = 127.0.0.1\nAGPS2Port = " + port +
                                               "\nAGPS2UserDefinedId = 12\n" + extra}}));
        gps.reset(new IOGpsAsync(test.psRoot, test.psRootProfiler));
        ASSERT_EQ(gps->init(), 0);
        gps->setSocketTimeoutMs(2000);
        // Counted on the device thread, which emits the failures (a signal
        // spy would append to its list there while this thread reads it);
        // connected before the thread starts, so that the thread sees the
        // connection's counter.
        QObject::connect(gps.get(), &IOGpsAsync::connectionFailed, &failureCounter, [this](int) { ++failures; },
                         Qt::DirectConnection);
        page.reset(new IOGpsAsyncGui(gps.get(), &root, nullptr));
        gps->start();
        ASSERT_TRUE(waitFor([&] { return gps->connectionPassDone(); }));
    }
    QString act(int row) const { return page->sourceModel()->item(row, 2)->text(); }
    void clickRow(int row)
    {
        QTableView* t = page->sourceTable();
        const QRect r = t->visualRect(page->sourceModel()->index(row, 0));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    // Accepted connections so far (the server keeps them open).
    int acceptConnections()
    {
        while (server.hasPendingConnections())
            peers.push_back(server.nextPendingConnection());
        return peers.size();
    }

    QTcpServer server;
    QList<QTcpSocket*> peers;
    TestCore test;
    TovixWidget root{nullptr, nullptr, QString()};
    // Failed connections the device reported; both outlive the device.
    std::atomic<int> failures{0};
    QObject failureCounter;
    std::unique_ptr<IOGpsAsync> gps;
    std::unique_ptr<IOGpsAsyncGui> page;
};

}  // namespace

TEST_F(GpsPage, ThreeInactiveSourcesAtFirst)
{
    make();
    ASSERT_EQ(page->sourceModel()->rowCount(), 3);
    for (int r = 0; r < 3; r++)
    {
        EXPECT_EQ(page->sourceModel()->item(r, 0)->text(), QString::number(r));
        EXPECT_EQ(act(r), QString("I"));
        EXPECT_EQ(page->sourceModel()->item(r, 0)->textAlignment(), Qt::AlignCenter);
        EXPECT_FALSE(page->sourceModel()->item(r, 1)->isEditable());
    }
    EXPECT_EQ(page->sourceModel()->item(2, 1)->text(), QString("12"));
    EXPECT_EQ(page->connectAllButton()->text(), QString("Connect all"));
    EXPECT_FALSE(page->reconnectActiveButton()->isEnabled());
    EXPECT_EQ(page->selectedBox()->title(), QString("SELECTED: GPS - ID: 0 | UID: 0"));
    EXPECT_EQ(page->selectedBox()->styleSheet(), QString("color: rgb(0, 0, 0);"));
    EXPECT_TRUE(page->userIdEdit()->isEnabled());
    EXPECT_FALSE(page->reconnectGpsButton()->isEnabled());
    EXPECT_EQ(page->portEdit()->text(), QString::number(server.serverPort()));
    EXPECT_EQ(page->addressEdit()->text(), QString("127.0.0.1"));
    EXPECT_EQ(page->retriesEdit()->text(), QString("5"));
    EXPECT_FALSE(page->nmeaView()->isEnabled());
    EXPECT_TRUE(page->autoscrollBox()->isChecked());
    EXPECT_FALSE(page->listingBox()->isChecked());
    EXPECT_EQ(page->sourceTable()->columnWidth(1), 50);
}

// "Connect all" connects the three sources (the server accepts three
// connections), "Disconnect all" disconnects them again; then row 2 alone is
// connected through its check box, which locks its parameter edits.
TEST_F(GpsPage, ConnectAllThenOneSource)
{
    make();
    QSignalSpy connects(page.get(), &IOGpsAsyncGui::triggeringConnect);
    QSignalSpy disconnects(page.get(), &IOGpsAsyncGui::triggeringDisconnect);
    QTest::mouseClick(page->connectAllButton(), Qt::LeftButton);
    EXPECT_EQ(indices(connects), (QList<int>{0, 1, 2}));
    for (int r = 0; r < 3; r++)
        EXPECT_EQ(act(r), QString("A"));
    EXPECT_EQ(page->connectAllButton()->text(), QString("Disconnect all"));
    EXPECT_TRUE(page->reconnectActiveButton()->isEnabled());
    EXPECT_TRUE(page->activeBox()->isChecked());
    EXPECT_FALSE(page->portEdit()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return acceptConnections() == 3; }));
    // The attempts' start and end signals leave the controls enabled.
    ASSERT_TRUE(waitFor([&] { return page->selectedBox()->isEnabled() && page->connectAllButton()->isEnabled(); }));

    QTest::mouseClick(page->connectAllButton(), Qt::LeftButton);
    EXPECT_EQ(indices(disconnects), (QList<int>{0, 1, 2}));
    EXPECT_EQ(page->connectAllButton()->text(), QString("Connect all"));
    for (int r = 0; r < 3; r++)
        EXPECT_FALSE(gps->isSourceActive(r));
    for (QTcpSocket* p : peers)
        ASSERT_TRUE(p->state() == QAbstractSocket::UnconnectedState || p->waitForDisconnected(30000));

    connects.clear();
    clickRow(2);
    EXPECT_EQ(page->selectedGps(), 2);
    EXPECT_EQ(page->selectedBox()->title(), QString("SELECTED: GPS - ID: 2 | UID: 12"));
    QTest::mouseClick(page->activeBox(), Qt::LeftButton);
    EXPECT_EQ(indices(connects), (QList<int>{2}));
    EXPECT_TRUE(gps->isSourceActive(2));
    EXPECT_FALSE(gps->isSourceActive(0));
    EXPECT_EQ(act(2), QString("A"));
    EXPECT_EQ(act(0), QString("I"));
    for (QLineEdit* e : {page->userIdEdit(), page->retriesEdit(), page->addressEdit(), page->portEdit()})
        EXPECT_FALSE(e->isEnabled());
    EXPECT_TRUE(page->reconnectGpsButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return acceptConnections() == 4; }));
    // "Reconnect GPS" reconnects the selected source: a fifth connection.
    QSignalSpy reconnects(page.get(), &IOGpsAsyncGui::triggeringReconnect);
    ASSERT_TRUE(waitFor([&] { return page->reconnectGpsButton()->isEnabled() && page->selectedBox()->isEnabled(); }));
    QTest::mouseClick(page->reconnectGpsButton(), Qt::LeftButton);
    EXPECT_EQ(indices(reconnects), (QList<int>{2}));
    ASSERT_TRUE(waitFor([&] { return acceptConnections() == 5; }));
}

// Parameters typed into the edits of an inactive source reach the device
// (an emptied user id is 0 on the way); pointed at a closed port and made
// active, the source fails and the title turns red; a failure of another
// source would leave it black.  io.ini after the edits reads back.
TEST_F(GpsPage, EditsAndAFailedConnection)
{
    make();
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    clickRow(1);
    // The page learns of the start's connection pass through queued signals:
    // its edits come back once it has seen the pass end.
    ASSERT_TRUE(waitFor([&] { return page->selectedBox()->isEnabled() && page->userIdEdit()->isEnabled(); }));
    page->userIdEdit()->selectAll();
    QTest::keyClick(page->userIdEdit(), Qt::Key_Delete);
    EXPECT_EQ(gps->getUserId(1), 0);
    QTest::keyClicks(page->userIdEdit(), "42");
    EXPECT_EQ(gps->getUserId(1), 42);
    page->retriesEdit()->selectAll();
    QTest::keyClicks(page->retriesEdit(), "1");
    EXPECT_EQ(gps->getConnectionRetries(1), 1);
    page->portEdit()->selectAll();
    QTest::keyClicks(page->portEdit(), QString::number(closedPort));
    EXPECT_EQ(gps->getPort(1), closedPort);
    // The validators refuse what is no port or address.
    QTest::keyClicks(page->portEdit(), "9");
    EXPECT_EQ(gps->getPort(1), closedPort);
    page->addressEdit()->selectAll();
    QTest::keyClicks(page->addressEdit(), "127.0.0.1x");
    EXPECT_EQ(gps->getIpAddress(1), QString("127.0.0.1"));

    const int iFailedBefore = failures.load();
    QTest::mouseClick(page->activeBox(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return failures.load() == iFailedBefore + 1; }));
    ASSERT_TRUE(waitFor([&] { return page->selectedBox()->title().endsWith(" | Connection failure. Try to reconnect."); }));
    EXPECT_EQ(page->selectedBox()->title(),
              QString("SELECTED: GPS - ID: 1 | UID: 42 | Connection failure. Try to reconnect."));
    EXPECT_EQ(page->selectedBox()->styleSheet(), QString("color: rgb(255, 0, 0);"));
    // Unticking makes the source inactive: black again.
    ASSERT_TRUE(waitFor([&] { return page->selectedBox()->isEnabled(); }));
    QTest::mouseClick(page->activeBox(), Qt::LeftButton);
    EXPECT_EQ(page->selectedBox()->title(), QString("SELECTED: GPS - ID: 1 | UID: 42"));
    EXPECT_EQ(page->selectedBox()->styleSheet(), QString("color: rgb(0, 0, 0);"));
    EXPECT_TRUE(page->portEdit()->isEnabled());
    // A connection's progress shows in the selected source's title until the
    // attempt ends; another source's progress does not.
    page->showConnectionProgress(0, 1, 3);
    EXPECT_EQ(page->selectedBox()->title(), QString("SELECTED: GPS - ID: 1 | UID: 42"));
    page->disableUi(1);
    page->showConnectionProgress(1, 2, 3);
    EXPECT_EQ(page->selectedBox()->title(), QString("SELECTED: GPS - ID: 1 | UID: 42 | Connecting (attempt 2 of 3) ..."));
    page->enableUi(1);
    EXPECT_EQ(page->selectedBox()->title(), QString("SELECTED: GPS - ID: 1 | UID: 42"));

    const QString ini = gps->writeIni();
    EXPECT_NE(ini.indexOf("AGPS 1 User Defined Id    = 42"), -1) << ini.toStdString();
    page.reset();
    gps.reset();
    writeFileBytes(test.folder + "io.ini", ini.toStdString());
    IOGpsAsync again(test.psRoot, test.psRootProfiler);
    ASSERT_EQ(again.init(), 0);
    EXPECT_EQ(again.getUserId(1), 42);
    EXPECT_EQ(again.getPort(1), closedPort);
    EXPECT_EQ(again.writeIni(), ini);
}

// With listing on, every chunk a source sends is listed; 151 chunks leave
// the newest 150 and the view at the newest; listing off stops the list.
TEST_F(GpsPage, ListingKeepsTheNewest150Chunks)
{
    make("AGPS0Active = true\n");
    ASSERT_TRUE(waitFor([&] { return acceptConnections() == 1; }));
    ASSERT_TRUE(waitFor([&] { return page->selectedBox()->isEnabled(); }));
    page->resize(900, 500);
    page->show();
    QTest::mouseClick(page->listingBox(), Qt::LeftButton);
    EXPECT_TRUE(page->nmeaView()->isEnabled());
    QTcpSocket* peer = peers[0];
    QStringList sent;
    for (int i = 0; i < 151; i++)
    {
        const std::string s = nmeaSentence("GPTXT,01,01,02,chunk " + std::to_string(i));
        sent << QString::fromStdString(s);
        peer->write(s.data(), static_cast<qint64>(s.size()));
        peer->flush();
        const int expected = std::min(i + 1, 150);
        ASSERT_TRUE(waitFor([&] {
            return page->nmeaList(0).size() == expected && page->nmeaList(0).last() == sent.last();
        })) << i;
    }
    EXPECT_EQ(page->nmeaList(0), sent.mid(1));
    EXPECT_EQ(page->nmeaView()->model()->rowCount(), 150);
    QScrollBar* bar = page->nmeaView()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(page->nmeaList(1).isEmpty());

    QTest::mouseClick(page->listingBox(), Qt::LeftButton);
    EXPECT_FALSE(page->nmeaView()->isEnabled());
    const std::string last = nmeaSentence("GPTXT,01,01,02,after");
    peer->write(last.data(), static_cast<qint64>(last.size()));
    peer->flush();
    ASSERT_TRUE(waitFor([&] { return gps->getLastReceivedText(0) == QString::fromStdString(last); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->nmeaList(0).last(), sent.last());
}

}  // namespace gui_io_io_gps_async_gui_test
