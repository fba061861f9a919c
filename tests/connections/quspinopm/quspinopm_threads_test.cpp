// Sixteen sensors (eight of each kind) on pseudo-terminals, opened and
// closed three times while a device thread plays all sixteen sensors
// (answer lines on every pass, commands read back): two threads per
// sensor, every line report arrives, every command reaches its line, and
// the manager is deleted while the devices still talk.  Built with
// -DTOVIX_TSAN=ON this is the thread sanitizer's run of the sensors.

#include "connections/quspinopm/quspin_sensor.h"
#include "connections/quspinopm/quspinopm.h"

#include "connections/serial/serial_module.h"
#include "core_root_fixture.h"
#include "pty_pair.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace
{

const int kSensors = 16;
const int kPerKind = 8;
const int kRounds = 3;

// What the test waits for, with a bounded wait on a condition.
struct Counters
{
    std::mutex mutex;
    std::condition_variable changed;
    int iOpen = 0;
    std::array<size_t, kSensors> received{};  // bytes each device got

    template <class Condition>
    bool waitFor(Condition c)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return c(); });
    }
};

class QuspinopmThreads : public CoreRootTest
{
};

} // namespace

TEST_F(QuspinopmThreads, SixteenSensorsOpenAndCloseTheirLines)
{
    std::array<PtyPair, kSensors> pty;
    std::string ini = "iNumberOfQzfmSensors = 8\niNumberOfQtfmSensors = 8\n";
    for (int k = 0; k < kSensors; k++)
    {
        ASSERT_FALSE(pty[k].path.empty());
        fcntl(pty[k].master, F_SETFL, fcntl(pty[k].master, F_GETFL) | O_NONBLOCK);
        const std::string name = std::string(k < kPerKind ? "QzfmSerialModule" : "QtfmSerialModule") +
                                 std::to_string(k % kPerKind);
        ini += name + "SerialPort = \"" + pty[k].path + "\"\n" + name + "Waitms = 0\n";
    }
    writeConfigFile("connections.ini", ini);

    std::unique_ptr<TovixConnectionsQuspinopm> m(new TovixConnectionsQuspinopm(psRoot));
    std::vector<TovixConnectionsQuspinSensor*> sensors;
    for (int k = 0; k < kSensors; k++)
        sensors.push_back(k < kPerKind ? static_cast<TovixConnectionsQuspinSensor*>(m->qzfmSensor(k))
                                       : m->qtfmSensor(k - kPerKind));
    // A serial thread and a watch thread per sensor, each running.  (Asked
    // of the threads, not counted in the process: the threads of an earlier
    // test in this process may still be leaving it, which the system shows
    // a little after they have ended.)
    for (TovixConnectionsQuspinSensor* p : sensors)
    {
        EXPECT_TRUE(p->isRunning());
        ASSERT_NE(p->serialModule(), nullptr);
        EXPECT_TRUE(p->serialModule()->isRunning());
        EXPECT_NE(static_cast<QThread*>(p->serialModule()), static_cast<QThread*>(p));
    }
    Counters counters;
    std::atomic<int> iParsed{0};
    for (TovixConnectionsQuspinSensor* p : sensors)
    {
        QObject::connect(p, &TovixConnectionsQuspinSensor::sensorConnectionStatusChanged, p,
                         [&counters](bool b, int) {
                             std::lock_guard<std::mutex> lock(counters.mutex);
                             counters.iOpen += b ? 1 : -1;
                             counters.changed.notify_all();
                         },
                         Qt::DirectConnection);
    }
    for (int k = 0; k < kPerKind; k++)
    {
        QObject::connect(m->qzfmSensor(k), &TovixConnectionsQzfm::measuredFieldZeroValueChanged, m->qzfmSensor(k),
                         [&iParsed](double) { iParsed++; }, Qt::DirectConnection);
        QObject::connect(m->qtfmSensor(k), &TovixConnectionsQtfm::magnetometerOutputChanged, m->qtfmSensor(k),
                         [&iParsed](QString) { iParsed++; }, Qt::DirectConnection);
    }

    // The devices: on every pass each reads what came and sends a line.
    std::atomic<bool> bStop{false};
    std::thread devices([&] {
        std::array<pollfd, kSensors> fds;
        for (int k = 0; k < kSensors; k++)
            fds[k] = {pty[k].master, POLLIN, 0};
        while (!bStop.load())
        {
            poll(fds.data(), kSensors, 2);
            for (int k = 0; k < kSensors; k++)
            {
                char buf[256];
                const ssize_t r = read(pty[k].master, buf, sizeof buf);
                if (r > 0)
                {
                    std::lock_guard<std::mutex> lock(counters.mutex);
                    counters.received[k] += static_cast<size_t>(r);
                    counters.changed.notify_all();
                }
                const char* pcLine = k < kPerKind ? "~x932800\r\n|11\r\n" : "!60000@0.5^12\r\n*3\r\n";
                (void)!write(pty[k].master, pcLine, std::strlen(pcLine));
            }
        }
    });

    for (int round = 0; round < kRounds; round++)
    {
        SCOPED_TRACE(round);
        for (int k = 0; k < kSensors; k++)
            sensors[k]->connectSensor(QString::fromStdString(pty[k].path));
        ASSERT_TRUE(counters.waitFor([&] { return counters.iOpen == kSensors; }));
        for (int k = 0; k < kSensors; k++)
            sensors[k]->sendCommandToSensor(k < kPerKind ? QStringLiteral("9") : QStringLiteral("!"));
        // Each line has carried its command ("9\r\n" or "!\r\n").
        ASSERT_TRUE(counters.waitFor([&] {
            for (size_t n : counters.received)
                if (n < 3u * static_cast<size_t>(round + 1))
                    return false;
            return true;
        }));
        for (int k = 0; k < kSensors; k++)
            sensors[k]->disconnectSensor();
        ASSERT_TRUE(counters.waitFor([&] { return counters.iOpen == 0; }));
    }
    EXPECT_GT(iParsed.load(), 0);
    for (int k = 0; k < kPerKind; k++)
    {
        EXPECT_EQ(m->qzfmSensor(k)->state().fB0, 32.0f);
        EXPECT_EQ(m->qtfmSensor(k)->state().qsOutputText, "9.9845");
    }
    // The lines open once more, and the manager goes while they talk.
    for (int k = 0; k < kSensors; k++)
        sensors[k]->connectSensor(QString::fromStdString(pty[k].path));
    ASSERT_TRUE(counters.waitFor([&] { return counters.iOpen == kSensors; }));
    // Deletion returns once every sensor's threads have ended (the
    // system may drop a finished thread's task a little later).
    m->endSensorThreads();
    m.reset();
    bStop = true;
    devices.join();
}

// A sensor deleted while its serial thread is parsing a line: the line is
// held in the serial thread until the deletion has ended the watch thread
// (the first step of shutting the sensor down), and then parsed.  Its
// signals are emitted by the sensor's own kind (a sensor whose kind part
// was already gone called a pure virtual function and aborted the program).
TEST_F(QuspinopmThreads, ASensorDeletedWhileItsLineIsParsedParsesItWhole)
{
    struct Case
    {
        bool bQzfm;
        const char* pcLine;
    };
    for (const Case c : {Case{true, "~x932800\r\n"}, Case{false, "!60000@0.5^12\r\n"}})
    {
        SCOPED_TRACE(c.bQzfm ? "QZFM" : "QTFM");
        PtyPair pty;
        ASSERT_FALSE(pty.path.empty());
        const std::string name = c.bQzfm ? "QzfmSerialModule0" : "QtfmSerialModule0";
        writeConfigFile("connections.ini", name + "Waitms = 0\n");
        std::unique_ptr<TovixConnectionsQuspinSensor> p;
        if (c.bQzfm)
            p.reset(new TovixConnectionsQzfm(psRoot, 0));
        else
            p.reset(new TovixConnectionsQtfm(psRoot, 0));

        std::mutex mutex;
        std::condition_variable changed;
        bool bOpen = false, bHeld = false, bWatchEnded = false;
        std::atomic<bool> bHold{true};
        std::atomic<int> iParsed{0};
        const auto notify = [&](bool* pb) {
            std::lock_guard<std::mutex> lock(mutex);
            *pb = true;
            changed.notify_all();
        };
        const auto waitFor = [&](const bool* pb) {
            std::unique_lock<std::mutex> lock(mutex);
            return changed.wait_for(lock, std::chrono::seconds(60), [pb] { return *pb; });
        };
        QObject::connect(p.get(), &TovixConnectionsQuspinSensor::sensorConnectionStatusChanged, p.get(),
                         [&](bool b, int) {
                             if (b)
                                 notify(&bOpen);
                         },
                         Qt::DirectConnection);
        QObject::connect(p.get(), &QThread::finished, p.get(), [&] { notify(&bWatchEnded); }, Qt::DirectConnection);
        // Reported by the serial thread for each received line before the
        // sensor parses it.
        QObject::connect(p->serialModule(), &TovixSerialModule::newProtocolItem, p->serialModule(),
                         [&](int iType, QString) {
                             if (iType != TovixSerialModule::ITEM_RECEIVE || !bHold.exchange(false))
                                 return;
                             notify(&bHeld);
                             waitFor(&bWatchEnded);
                         },
                         Qt::DirectConnection);
        if (c.bQzfm)
        {
            QObject::connect(static_cast<TovixConnectionsQzfm*>(p.get()),
                             &TovixConnectionsQzfm::measuredFieldZeroValueChanged, p.get(),
                             [&](double) { iParsed++; }, Qt::DirectConnection);
        }
        else
        {
            QObject::connect(static_cast<TovixConnectionsQtfm*>(p.get()),
                             &TovixConnectionsQtfm::magnetometerOutputChanged, p.get(),
                             [&](QString) { iParsed++; }, Qt::DirectConnection);
        }

        p->connectSensor(QString::fromStdString(pty.path));
        ASSERT_TRUE(waitFor(&bOpen));
        pty.writeBytes(c.pcLine);
        ASSERT_TRUE(waitFor(&bHeld));
        p.reset();
        EXPECT_TRUE(bWatchEnded);
        EXPECT_EQ(iParsed.load(), 1);
    }
}
