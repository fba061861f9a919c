// The GPS device against a receiver played by a TCP server on loopback:
// sentences split over several writes, a refused port, io.ini round trip,
// getters by user id and the accessors by index.

#include "io/io_gps_async.h"

#include "core/runtime/app_services.h"
#include "core/runtime/message.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_fixture.h"
#include "io/io_manager.h"
#include "io/io_types.h"
#include "test_support.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace io_io_gps_async_test {

namespace
{

std::string sentence(const std::string& body)
{
    unsigned x = 0;
    for (unsigned char c : body)
        x ^= c;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", x);
    return "$" + body + "*" + hex + "\r\n";
}

const std::string kRmc = sentence("GPRMC,123519.000,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,003.1,W");

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 30000);
}

// A closed loopback port: listened on once, then closed.
quint16 refusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The ids a device signal carries, collected on the thread that emits them
// (the device's own; a signal spy would fill its list there while the test
// reads it here).  Made before the device, so that the device and its thread
// are gone before the log.
class IdLog
{
public:
    void watch(IOGpsAsync* pDevice, void (IOGpsAsync::*pSignal)(int))
    {
        QObject::connect(
            pDevice, pSignal, &m_context,
            [this](int iId) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_ids.push_back(iId);
            },
            Qt::DirectConnection);
    }
    int count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_ids.size());
    }
    int first() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids.empty() ? -1 : m_ids.front();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_ids;
    QObject m_context;  // goes first, and with it the connection
};

} // namespace

// The example sentence reaches the device in three writes, each split
// inside the sentence; the getters by user id return its values, the
// service functions of the core find them through the I/O manager's list.
// A sentence with a wrong checksum is reported and changes nothing.
TEST(GpsAsync, SentenceSplitOverThreeWritesGivesTheValues)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "AGPS NumberOfInputs = 2\nAGPS0Active = true\nAGPS0UserDefinedId = 7\n"
                                       "AGPS0IPAddress = 127.0.0.1\nAGPS0Port = " +
                                           std::to_string(server.serverPort()) + "\nAGPS1UserDefinedId = 3\n"}}));
    MessageCapture messages;
    IdLog started, finished;
    std::unique_ptr<IOGpsAsync> gps(new IOGpsAsync(test.psRoot, test.psRootProfiler));
    ASSERT_EQ(gps->init(), 0);
    ASSERT_EQ(gps->numSources(), 2);
    started.watch(gps.get(), &IOGpsAsync::connectionStarted);
    finished.watch(gps.get(), &IOGpsAsync::connectionFinished);
    gps->start();
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* pPeer = server.nextPendingConnection();
    ASSERT_TRUE(waitFor([&] { return gps->connectionPassDone(); }));
    EXPECT_TRUE(messages.contains("Asynchronous GPS: Connection established!", TOVIX_MESSAGE_INFO)) << messages.dump();
    const std::string parts[] = {kRmc.substr(0, 20), kRmc.substr(20, 25), kRmc.substr(45)};
    for (const std::string& part : parts)
    {
        pPeer->write(part.data(), static_cast<qint64>(part.size()));
        pPeer->flush();
        const QString expected = QString::fromStdString(part);
        ASSERT_TRUE(waitFor([&] { return gps->getLastReceivedText(0) == expected; }));
    }
    ASSERT_TRUE(waitFor([&] { return gps->getLatitude(7) > 0.0f; }));
    EXPECT_NEAR(gps->getLatitude(7), 48.0 + 7.038 / 60.0, 1e-5);
    EXPECT_NEAR(gps->getLongitude(7), 11.0 + 31.0 / 60.0, 1e-5);
    EXPECT_NEAR(gps->rmcData(0).fSpeed, 22.4 * 1.852, 1e-4);
    EXPECT_TRUE(gps->isActive(7));
    EXPECT_FALSE(gps->isActive(3));  // the second source is configured but inactive
    EXPECT_TRUE(gps->hasNewData());
    IOGpsAsyncRmcData taken;
    gps->takeNewRmcData(&taken);
    EXPECT_EQ(taken.iDay, 23);
    EXPECT_FALSE(gps->hasNewData());
    EXPECT_FALSE(messages.contains("CHECKSUM", TOVIX_MESSAGE_WARNING)) << messages.dump();

    const std::string bad = "$GPRMC,000000.000,A,1000.0000,N,01000.0000,E,0,0,010100,0,W*00\r\n";
    pPeer->write(bad.data(), static_cast<qint64>(bad.size()));
    pPeer->flush();
    ASSERT_TRUE(waitFor([&] { return messages.contains("Asynchronous GPS: NMEA STRING CHECKSUM ERROR!"); }));
    EXPECT_EQ(messages.count("NMEA STRING CHECKSUM ERROR!", TOVIX_MESSAGE_WARNING), 1);
    EXPECT_NEAR(gps->getLatitude(7), 48.0 + 7.038 / 60.0, 1e-5);
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(finished.count(), 2);
    gps.reset();  // disconnects in the device thread and ends it
    EXPECT_TRUE(messages.contains("Asynchronous GPS: Disconnected.", TOVIX_MESSAGE_INFO));
}

// A connect triggered on a source that is connected already keeps one read
// handler: a sentence that follows is taken once and flags new data (a
// second handler would read nothing and clear the flag and the text).
TEST(GpsAsync, TriggeredConnectOnAConnectedSourceKeepsOneReader)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "AGPS0Active = true\nAGPS0UserDefinedId = 7\nAGPS0IPAddress = 127.0.0.1\n"
                                       "AGPS0Port = " + std::to_string(server.serverPort()) + "\n"}}));
    MessageCapture messages;
    IdLog finished;
    std::unique_ptr<IOGpsAsync> gps(new IOGpsAsync(test.psRoot, test.psRootProfiler));
    ASSERT_EQ(gps->init(), 0);
    finished.watch(gps.get(), &IOGpsAsync::connectionFinished);
    gps->start();
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* pPeer = server.nextPendingConnection();
    ASSERT_TRUE(waitFor([&] { return gps->connectionPassDone() && finished.count() == 1; }));
    // Served on the device thread, which owns the socket.  Queued by name:
    // Qt copies the call and its argument and hands them over under its own
    // lock (a functor, or an argument on this stack, would be read there).
    ASSERT_TRUE(QMetaObject::invokeMethod(gps.get(), "triggerConnect", Qt::QueuedConnection, Q_ARG(int, 0)));
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    EXPECT_FALSE(server.hasPendingConnections());  // the connected socket was kept
    pPeer->write(kRmc.data(), static_cast<qint64>(kRmc.size()));
    pPeer->flush();
    ASSERT_TRUE(waitFor([&] { return gps->getLatitude(7) > 0.0f; }));
    EXPECT_TRUE(gps->hasNewData());
    EXPECT_EQ(gps->getLastReceivedText(0), QString::fromStdString(kRmc));
    gps.reset();
}

// New data stays flagged until taken: chunks without a whole sentence (the
// start of the next one, a bad checksum) do not clear it.
TEST(GpsAsync, NewDataStaysFlaggedUntilTaken)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "AGPS0UserDefinedId = 7\n"}}));
    IOGpsAsync gps(test.psRoot, test.psRootProfiler);
    EXPECT_TRUE(gps.handleChunk(0, QByteArray::fromStdString(kRmc)));
    EXPECT_TRUE(gps.hasNewData());
    EXPECT_FALSE(gps.handleChunk(0, QByteArray::fromStdString(kRmc.substr(0, 20))));
    EXPECT_TRUE(gps.hasNewData());
    EXPECT_FALSE(gps.handleChunk(0, QByteArray("\r\n$GPRMC,1*00\r\n")));
    EXPECT_TRUE(gps.hasNewData());
    IOGpsAsyncRmcData taken;
    gps.takeNewRmcData(&taken);
    EXPECT_EQ(taken.iDay, 23);
    EXPECT_FALSE(gps.hasNewData());
}

// A refused port with two attempts: both retries are reported, then the
// failure with the user id, the failed flag and the signal.
TEST(GpsAsync, RefusedPortFailsAfterItsRetries)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "AGPS0Active = true\nAGPS0ConnectionRetries = 2\nAGPS0IPAddress = 127.0.0.1\n"
                                       "AGPS0Port = " + std::to_string(refusedPort()) + "\n"}}));
    MessageCapture messages;
    IdLog failed;
    IOGpsAsync gps(test.psRoot, test.psRootProfiler);
    gps.setSocketTimeoutMs(2000);
    failed.watch(&gps, &IOGpsAsync::connectionFailed);
    gps.start();
    ASSERT_TRUE(waitFor([&] { return gps.connectionPassDone() && failed.count() == 1; }));
    EXPECT_EQ(failed.first(), 0);
    EXPECT_TRUE(gps.hasConnectionFailed(0));
    EXPECT_TRUE(messages.contains("Asynchronous GPS: Retrying 1/2 ...", TOVIX_MESSAGE_INFO)) << messages.dump();
    EXPECT_TRUE(messages.contains("Asynchronous GPS: Retrying 2/2 ...", TOVIX_MESSAGE_INFO));
    EXPECT_TRUE(messages.contains("Asynchronous GPS: Could not establish connection (UID 0).", TOVIX_MESSAGE_WARNING));
}

// Connection attempts run on the device's own thread only: a connect asked
// for before the device runs starts its thread (whose pass connects), a
// reconnect is queued there; the caller never runs an attempt.  Each attempt
// is announced with its number.  Retry counts are bounded (io.ini and setter).
TEST(GpsAsync, ConnectionAttemptsNeverRunOnTheCallersThread)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "AGPS0Active = true\nAGPS0ConnectionRetries = 2\nAGPS0IPAddress = 127.0.0.1\n"
                                       "AGPS0Port = " + std::to_string(refusedPort()) + "\n"
                                       "AGPS1Active = false\nAGPS1ConnectionRetries = 1000000\nAGPS1Port = 1\n"
                                       "AGPSNumberOfInputs = 2\n"}}));
    MessageCapture messages;
    IdLog failed;
    IOGpsAsync gps(test.psRoot, test.psRootProfiler);
    ASSERT_EQ(gps.numSources(), 2);
    // A count beyond the bound is not taken; the reader says so.
    EXPECT_LE(gps.getConnectionRetries(1), IOGpsAsync::kMaxConnectionRetries);
    EXPECT_TRUE(messages.contains("ConnectionRetries", TOVIX_MESSAGE_WARNING)) << messages.dump();
    gps.setConnectionRetries(1, -3);
    EXPECT_EQ(gps.getConnectionRetries(1), 0);
    gps.setConnectionRetries(1, 99);
    EXPECT_EQ(gps.getConnectionRetries(1), IOGpsAsync::kMaxConnectionRetries);
    gps.setSocketTimeoutMs(2000);
    std::atomic<int> iOnCaller{0}, iAttempts{0};
    QThread* pCaller = QThread::currentThread();
    QObject::connect(&gps, &IOGpsAsync::connectionStarted, &gps,
                     [&](int) {
                         if (QThread::currentThread() == pCaller)
                             ++iOnCaller;
                     },
                     Qt::DirectConnection);
    QObject::connect(&gps, &IOGpsAsync::connectionProgress, &gps,
                     [&](int iId, int, int iRetries) {
                         if (iId == 0 && iRetries == 2)
                             ++iAttempts;
                     },
                     Qt::DirectConnection);
    failed.watch(&gps, &IOGpsAsync::connectionFailed);
    gps.triggerConnect(0);  // before any start
    ASSERT_TRUE(waitFor([&] { return gps.connectionPassDone() && failed.count() == 1; }));
    EXPECT_EQ(iAttempts.load(), 2);
    EXPECT_EQ(gps.reconnect(), 0);
    ASSERT_TRUE(waitFor([&] { return failed.count() == 2; }));
    EXPECT_EQ(iAttempts.load(), 4);
    gps.triggerReconnect(0);
    ASSERT_TRUE(waitFor([&] { return failed.count() == 3; }));
    EXPECT_EQ(iOnCaller.load(), 0);
}

// Defaults without device keys; the io.ini text read back by a new device
// gives the same table; duplicate user ids are an error and the lower index
// wins; accessors and getters outside the table.
TEST(GpsAsync, SectionDefaultsAndLookups)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", ""}}));
    {
        MessageCapture messages;
        IOGpsAsync gps(test.psRoot, test.psRootProfiler);
        EXPECT_TRUE(messages.contains("Asynchronous GPS: is async. IO module.", TOVIX_MESSAGE_INFO));
        ASSERT_EQ(gps.numSources(), 1);
        EXPECT_EQ(gps.getUserId(0), 0);
        EXPECT_FALSE(gps.isSourceActive(0));
        EXPECT_EQ(gps.getIpAddress(0), "127.0.0.1");
        EXPECT_EQ(gps.getPort(0), 8080);
        EXPECT_EQ(gps.getConnectionRetries(0), 5);
        EXPECT_EQ(gps.getLastReceivedText(0), "NO VALID SENTENCE");
        EXPECT_EQ(gps.getLatitude(0), -1.0f);
    }
    writeFileBytes(test.folder + "io.ini", "AGPS NumberOfInputs = 3\nAGPS0UserDefinedId = 4\nAGPS1UserDefinedId = 4\n"
                                           "AGPS1Active = true\nAGPS2Port = 9001\nAGPS2IPAddress = 10.1.2.3\n"
                                           "AGPS2ConnectionRetries = 0\nAGPS2UserDefinedId = -5\n");
    QString text;
    {
        MessageCapture messages;
        IOGpsAsync gps(test.psRoot, test.psRootProfiler);
        EXPECT_EQ(messages.count("One or more user Id is not setup to be unique.          will result in undesired "
                                 "behavior",
                                 TOVIX_MESSAGE_ERROR),
                  1);
        EXPECT_FALSE(gps.isActive(4));  // source 0, the lower index
        EXPECT_EQ(gps.getUserId(2), 2);  // a negative id is not taken
        EXPECT_EQ(gps.getIpAddress(2), "10.1.2.3");
        text = gps.writeIni();
        // Accessors outside the table.
        EXPECT_EQ(gps.getUserId(3), -1);
        EXPECT_EQ(gps.getIpAddress(-1), "ERROR");
        EXPECT_EQ(gps.getLastReceivedText(3), "ERROR! WRONG ID!");
        gps.setPort(3, 1);
        EXPECT_TRUE(messages.contains("Could not set port of GPS!", TOVIX_MESSAGE_WARNING));
        gps.triggerConnect(5);
        EXPECT_TRUE(messages.contains("Not able to trigger reconnect. Wrong GPS id.", TOVIX_MESSAGE_WARNING));
        // An unknown user id: -1 and one warning, not one per call.
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(gps.getMagneticFieldY(99), -1.0f);
        EXPECT_EQ(gps.getTimeSinceLastUpdate(99), -1);
        EXPECT_EQ(messages.count("Could not get y-magnetic field. Wrong user id", TOVIX_MESSAGE_WARNING), 1);
        EXPECT_EQ(messages.count("Could not get time since last update. Wrong user id", TOVIX_MESSAGE_WARNING), 1);
        EXPECT_FALSE(gps.isActive(99));
    }
    const std::string s = text.toStdString();
    EXPECT_NE(s.find("AGPS Number Of Inputs  = 3\n"), std::string::npos) << s;
    EXPECT_NE(s.find("   AGPS 2 IP Address         = 10.1.2.3\n"), std::string::npos) << s;
    EXPECT_NE(s.find("   AGPS 1 Active             = true\n"), std::string::npos) << s;
    writeFileBytes(test.folder + "io.ini", s);
    IOGpsAsync again(test.psRoot, test.psRootProfiler);
    EXPECT_EQ(again.writeIni(), text);
}

// An address io.ini or the page gives is taken only when it can be a host
// name or address: the section writes it bare, and a blank or quote in it
// would read back as another address.
TEST(GpsAsync, AddressesThatCannotReadBackAreRefused)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", ""}}));
    struct Case
    {
        const char* value;  // as io.ini gives it
        const char* taken;
    };
    for (const Case c : {Case{"gps-1.local", "gps-1.local"}, Case{"::1", "::1"}, Case{"10.0.0.7", "10.0.0.7"},
                         Case{"\"NumberOfInputs = 24", "127.0.0.1"}, Case{"\"two words\"", "127.0.0.1"},
                         Case{"gps=1", "127.0.0.1"}})
    {
        SCOPED_TRACE(c.value);
        writeFileBytes(test.folder + "io.ini", std::string("AGPS0IPAddress = ") + c.value + "\n");
        QString text;
        {
            IOGpsAsync gps(test.psRoot, test.psRootProfiler);
            EXPECT_EQ(gps.getIpAddress(0).toStdString(), c.taken);
            text = gps.writeIni();
        }
        writeFileBytes(test.folder + "io.ini", text.toStdString());
        IOGpsAsync again(test.psRoot, test.psRootProfiler);
        EXPECT_EQ(again.writeIni().toStdString(), text.toStdString());
    }
    writeFileBytes(test.folder + "io.ini", "");
    IOGpsAsync gps(test.psRoot, test.psRootProfiler);
    MessageCapture messages;
    gps.setIpAddress(0, QStringLiteral("host name"));
    EXPECT_EQ(gps.getIpAddress(0), "127.0.0.1");
    EXPECT_TRUE(messages.contains("Could not set adress of GPS: not a host name or address.", TOVIX_MESSAGE_WARNING));
    gps.setIpAddress(0, QStringLiteral("10.1.1.1"));
    EXPECT_EQ(gps.getIpAddress(0), "10.1.1.1");
}

// The core's services through the I/O manager: a GPS device configured in
// io.ini is created, started and found by type; without one the services
// answer -1 without a message.
TEST(GpsAsync, TheManagerCreatesTheDeviceForTheServices)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\nbAsyncGpsEnabled = true\n"
                                       "AGPS0UserDefinedId = 5\n"}}));
    IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
    ASSERT_EQ(io.init(), 0);
    ASSERT_NE(io.findAsyncIOByType(IO_AGPS), nullptr);
    double d = 0.0;
    EXPECT_EQ(IOGpsAsyncServiceRead(&io, 5, TOVIX_GPS_LATITUDE, &d), 0);
    EXPECT_EQ(d, -1.0);  // nothing received yet
    EXPECT_EQ(IOGpsAsyncServiceRead(&io, 5, TOVIX_GPS_ACCELERATION_Z, &d), 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_FALSE(IOGpsAsyncServiceIsActive(&io, 5));
    EXPECT_EQ(IOGpsAsyncServiceRead(nullptr, 5, TOVIX_GPS_LATITUDE, &d), -1);
    EXPECT_NE(io.generateIniText().indexOf("AGPS 0 User Defined Id    = 5"), -1);
}

// At start-up the manager hands itself to the underwater GPS module, whose
// device getters search it.
TEST(GpsAsync, TheManagerIsStoredInTheUnderwaterGpsModule)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"parameters.ini", "bUwsigproEnabled = true\n"},
                            {"uwsigpro.ini", "SonarSignalProcessingActive = true\nbGpsEnabled = true\n"},
                            {"io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\n"}}));
    ASSERT_NE(test.core->psUwsigpro, nullptr);
    ASSERT_NE(test.core->psUwsigpro->psGps, nullptr);
    EXPECT_EQ(test.core->psUwsigpro->psGps->pIoManager, nullptr);
    IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
    ASSERT_EQ(io.init(), 0);
    EXPECT_EQ(test.core->psUwsigpro->psGps->pIoManager, static_cast<void*>(&io));
}

// The core's service functions reach the manager's GPS device through the
// hooks the I/O layer installs; a manager without a GPS device gives the
// "not available" results; removing the hooks ends it.
TEST(GpsAsync, CoreServicesThroughTheInstalledHooks)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\nbAsyncGpsEnabled = true\n"
                                       "AGPS0UserDefinedId = 5\n"}}));
    IOManager io(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
    ASSERT_EQ(io.init(), 0);
    ASSERT_NE(IOManagerServiceHooks(), nullptr);
    TovixAppServicesInstall(IOManagerServiceHooks());
    EXPECT_EQ(gpsGetLatitude(&io, 5), -1.0f);  // nothing received yet
    EXPECT_EQ(gpsGetAccelerationZ(&io, 5), 0.0f);
    EXPECT_FALSE(gpsIsActive(&io, 5));
    setAnalogAgcActive(&io, true);  // no chain with gain control: nothing to switch, no crash
    {
        writeFileBytes(test.folder + "io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\n");
        IOManager plain(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false);
        ASSERT_EQ(plain.init(), 0);
        EXPECT_EQ(gpsGetAccelerationZ(&plain, 5), -1.0f);
        EXPECT_FALSE(gpsIsActive(&plain, 5));
    }
    TovixAppServicesInstall(nullptr);
    MessageCapture messages;
    EXPECT_EQ(gpsGetAccelerationZ(&io, 5), -1.0f);
    EXPECT_TRUE(messages.contains("GPS readings are not available: no GPS service is installed."))
        << messages.dump();
}

}  // namespace io_io_gps_async_test
