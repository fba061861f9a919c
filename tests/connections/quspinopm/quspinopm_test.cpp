// The magnetometer manager and its sensor modules: counts, serial module
// names and forced line settings, the section of "connections.ini" (golden
// text and a write -> read -> write round trip), and one sensor of each
// kind on a pseudo-terminal (connection reports from the watch thread,
// answer lines into signals, commands only on an open line).

#include "connections/quspinopm/quspin_sensor.h"
#include "connections/quspinopm/quspinopm.h"

#include "connections/serial/serial_module.h"
#include "core/runtime/message.h"
#include "core_root_fixture.h"
#include "pty_pair.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

class QuspinopmTest : public CoreRootTest
{
protected:
    std::unique_ptr<TovixConnectionsQuspinopm> make(const std::string& ini)
    {
        writeConfigFile("connections.ini", ini);
        return std::unique_ptr<TovixConnectionsQuspinopm>(new TovixConnectionsQuspinopm(psRoot));
    }
};

// A heading's rule: 114 characters with the indent.
std::string rule(const std::string& indent)
{
    return indent + "%" + std::string(113 - indent.size(), '-') + "\r\n";
}

// The section of one sensor's serial module as the file has it.
std::string serialSection(const std::string& name, const std::string& port, int iWait)
{
    const std::string p = "   " + name + " ";
    const std::string w = std::to_string(iWait);
    return rule("   ") + "   % Serial port setup\r\n" + rule("   ") + "   % --- Serial port\r\n" +
           p + "SerialPort = \"" + port + "\"\r\n" +
           "\r\n"
           "   % --- Wait x ms for response\r\n" +
           p + "Waitms      = " + std::string(3 - w.size(), ' ') + w + "\r\n" +
           "\r\n"
           "   % --- Baud rate {1200; 2400; 4800; 9600; 19200; 38400; 57600; 115200}\r\n" +
           p + "Baudrate    = 115200\r\n" +
           "\r\n"
           "   % --- No. of data bytes: {5;6;7;8}\r\n" +
           p + "Datasize    =   8\r\n" +
           "\r\n"
           "   % --- Paritycheck: {0:none; 2:even; 3:odd; 4:space; 5:mark}\r\n" +
           p + "Parity      =   0\r\n" +
           "\r\n"
           "   % --- No. of stopbits: {1:1; 2:2; 3:1.5}\r\n" +
           p + "Stopbits    =   1\r\n" +
           "\r\n"
           "   % --- Use flow control: {0:none; 1:hardware; 2:software}\r\n" +
           p + "Flowcontrol =   0\r\n" +
           "\r\n"
           "   % --- Error policy {0:SkipPolicy; 1:PassZeroPolicy; 2:IgnorePolicy; 3:StopReceivingPolicy; "
           "4:UnknownPolicy}\r\n" +
           p + "Errorpolicy =   2\r\n" +
           "\r\n" + rule("   ") + "   % Serial protocol setup\r\n" + rule("   ") +
           p + "ProtcolShowReceive = true\r\n" + p + "ProtocolShowSend   = true\r\n" + p +
           "ProtcolShowCom     = true\r\n" + p + "ProtcolShowWarning = true\r\n" + "\r\n" +
           "   % --- Open the port at start-up (as the Connect button does)\r\n" + p +
           "ConnectOnStartup   = false\r\n" + "\r\n";
}

} // namespace

// Two QZFM sensors and one QTFM sensor: the serial modules' names, the line
// settings forced whatever the file says (9600 baud, odd parity, hardware
// flow control configured), the configured port kept, and the section with
// both QZFM sections before the QTFM one, 115200 written.  What is written
// reads back to the same text.
TEST_F(QuspinopmTest, SectionOfTwoQzfmAndOneQtfmSensor)
{
    std::unique_ptr<TovixConnectionsQuspinopm> m =
        make("iNumberOfQzfmSensors = 2\niNumberOfQtfmSensors = 1\n"
             "QzfmSerialModule0SerialPort = \"/dev/ttyUSB3\"\nQzfmSerialModule0Baudrate = 9600\n"
             "QzfmSerialModule0Parity = 3\nQzfmSerialModule0Flowcontrol = 1\nQzfmSerialModule0Waitms = 20\n"
             "QtfmSerialModule0SerialPort = \"/dev/ttyUSB7\"\nQtfmSerialModule0Stopbits = 2\n");
    ASSERT_EQ(m->numberOfQzfmSensors(), 2);
    ASSERT_EQ(m->numberOfQtfmSensors(), 1);
    EXPECT_EQ(m->numberOfSensors(), 3);
    EXPECT_EQ(*m->qzfmSensor(0)->serialModule()->getName(), "QzfmSerialModule0");
    EXPECT_EQ(*m->qzfmSensor(1)->serialModule()->getName(), "QzfmSerialModule1");
    EXPECT_EQ(*m->qtfmSensor(0)->serialModule()->getName(), "QtfmSerialModule0");
    EXPECT_EQ(m->qzfmSensor(2), nullptr);
    EXPECT_EQ(m->qtfmSensor(-1), nullptr);
    for (TovixConnectionsQuspinSensor* p : std::vector<TovixConnectionsQuspinSensor*>{
             m->qzfmSensor(0), m->qzfmSensor(1), m->qtfmSensor(0)})
    {
        const TovixSerialModule* s = p->serialModule();
        EXPECT_EQ(s->getBaudrate(), 115200);
        EXPECT_EQ(s->getDatasize(), 8);
        EXPECT_EQ(s->getParity(), 0);
        EXPECT_EQ(s->getStopbits(), 1);
        EXPECT_EQ(s->getFlowcontrol(), 0);
        EXPECT_EQ(s->getErrorpolicy(), 2);
    }
    EXPECT_EQ(m->qzfmSensor(0)->serialPortName(), "/dev/ttyUSB3");
    EXPECT_EQ(m->qzfmSensor(0)->serialModule()->getWaitms(), 20);
    EXPECT_EQ(m->qtfmSensor(0)->serialPortName(), "/dev/ttyUSB7");

    const std::string golden =
        rule("") + "% QuSpin OPM module\r\n" + rule("") +
        "\r\n"
        "iNumberOfQzfmSensors = 2\r\n \r\n"
        "iNumberOfQtfmSensors = 1\r\n \r\n" +
        serialSection("QzfmSerialModule0", "/dev/ttyUSB3", 20) + serialSection("QzfmSerialModule1", "COM1", 150) +
        serialSection("QtfmSerialModule0", "/dev/ttyUSB7", 150);
    const QString text = m->writeQuspinOpmIniSection();
    EXPECT_EQ(text.toStdString(), golden);

    // Setting a port changes what is written, not the configured copy.
    m->qzfmSensor(1)->setSerialPort(QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(m->qzfmSensor(1)->serialPortName(), "COM1");
    const QString written = m->writeQuspinOpmIniSection();
    m.reset();
    std::unique_ptr<TovixConnectionsQuspinopm> again = make(written.toStdString());
    EXPECT_EQ(again->qzfmSensor(1)->serialPortName(), "/dev/ttyACM0");
    EXPECT_EQ(again->writeQuspinOpmIniSection().toStdString(), written.toStdString());
}

// Each count is kept to 0 .. 32 with a warning and written as used; a
// missing file gives no sensor and no message.
TEST_F(QuspinopmTest, CountsAreKeptTo32)
{
    const struct
    {
        const char* pcIni;
        int iQzfm, iQtfm;
        int iWarnings;
    } cases[] = {
        {"iNumberOfQzfmSensors = 40\niNumberOfQtfmSensors = -3\n", 32, 0, 2},
        {"iNumberOfQzfmSensors = 32\niNumberOfQtfmSensors = 33\n", 32, 32, 1},
        {"iNumberOfQzfmSensors = 0\niNumberOfQtfmSensors = 1\n", 0, 1, 0},
        {"iNumberOfQzfmSensors = many\n", 0, 0, 0},
        {nullptr, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcIni != nullptr ? c.pcIni : "no file");
        std::remove("connections.ini");
        MessageCapture messages;
        std::unique_ptr<TovixConnectionsQuspinopm> m;
        if (c.pcIni != nullptr)
            m = make(c.pcIni);
        else
            m.reset(new TovixConnectionsQuspinopm(psRoot));
        EXPECT_EQ(m->numberOfQzfmSensors(), c.iQzfm);
        EXPECT_EQ(m->numberOfQtfmSensors(), c.iQtfm);
        EXPECT_EQ(m->numberOfSensors(), c.iQzfm + c.iQtfm);
        EXPECT_EQ(m->qzfmSensor(c.iQzfm - 1) != nullptr, c.iQzfm > 0);
        EXPECT_EQ(m->qzfmSensor(c.iQzfm), nullptr);
        EXPECT_EQ(m->qtfmSensor(c.iQtfm), nullptr);
        EXPECT_EQ(messages.count("out of range (0..32)", TOVIX_MESSAGE_WARNING), c.iWarnings) << messages.dump();
        const QString text = m->writeQuspinOpmIniSection();
        EXPECT_TRUE(text.contains(QStringLiteral("iNumberOfQzfmSensors = %1\r\n").arg(c.iQzfm)));
        EXPECT_TRUE(text.contains(QStringLiteral("iNumberOfQtfmSensors = %1\r\n").arg(c.iQtfm)));
    }
}

namespace
{

// What a sensor tells (from its watch and serial threads, connected
// directly), with a bounded wait on a condition.
class SensorLog
{
public:
    // Notified under the lock: a waiter that returns may end the log.
    void add(const std::string& s)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(s);
        m_changed.notify_all();
    }
    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    // True when the event came within 10 s.
    bool waitFor(const std::string& s) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const std::string& e : m_events)
                if (e == s)
                    return true;
            return false;
        });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

std::string flag(const char* pcName, bool b, int i)
{
    return std::string(pcName) + " " + (b ? "1" : "0") + " " + std::to_string(i);
}

void attachCommon(TovixConnectionsQuspinSensor* p, SensorLog* pLog)
{
    const auto d = Qt::DirectConnection;
    QObject::connect(p, &TovixConnectionsQuspinSensor::sensorConnectionStatusChanged, p,
                     [pLog](bool b, int i) { pLog->add(flag("line", b, i)); }, d);
    QObject::connect(p, &TovixConnectionsQuspinSensor::commandSent, p,
                     [pLog](QString c, int i) { pLog->add("sent " + c.toStdString() + " " + std::to_string(i)); }, d);
    QObject::connect(p->serialModule(), &TovixSerialModule::connectionStatusChanged, p,
                     [pLog](bool b, QString t) { pLog->add(std::string("serial ") + (b ? "1 " : "0 ") + t.toStdString()); },
                     d);
}

} // namespace

// A QZFM sensor configured at 9600 baud on a pseudo-terminal: the line opens
// at 115200 8N1, the watch thread reports it, the answer lines give exactly
// the changes they carry, a command reaches the line as the character and
// CR LF, and once the line is closed a command is dropped.
TEST_F(QuspinopmTest, QzfmSensorOnALine)
{
    PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    // The log outlives the sensors that write to it.
    SensorLog log;
    std::unique_ptr<TovixConnectionsQuspinopm> m =
        make("iNumberOfQzfmSensors = 1\nQzfmSerialModule0Baudrate = 9600\nQzfmSerialModule0Waitms = 0\n");
    TovixConnectionsQzfm* p = m->qzfmSensor(0);
    attachCommon(p, &log);
    const auto d = Qt::DirectConnection;
    typedef TovixConnectionsQzfm Q;
    QObject::connect(p, &Q::sensorHierarchyChanged, p, [&](bool b, int i) { log.add(flag("master", b, i)); }, d);
    QObject::connect(p, &Q::laserActivityChanged, p, [&](bool b, int i) { log.add(flag("laser", b, i)); }, d);
    QObject::connect(p, &Q::cellTemperatureLockChanged, p, [&](bool b, int i) { log.add(flag("cell", b, i)); }, d);
    QObject::connect(p, &Q::laserLockChanged, p, [&](bool b, int i) { log.add(flag("laserlock", b, i)); }, d);
    QObject::connect(p, &Q::fieldZeroingActivityChanged, p, [&](bool b, int i) { log.add(flag("zero", b, i)); }, d);
    QObject::connect(p, &Q::measuredFieldZeroValueChanged, p,
                     [&](double v) { log.add("B0 " + QString::number(v).toStdString()); }, d);
    QObject::connect(p, &Q::measuredFieldYValueChanged, p,
                     [&](double v) { log.add("By " + QString::number(v).toStdString()); }, d);
    QObject::connect(p, &Q::measuredFieldZValueChanged, p,
                     [&](double v) { log.add("Bz " + QString::number(v).toStdString()); }, d);
    QObject::connect(p, &Q::cellTemperatureErrorValueChanged, p, [&](QString s) { log.add("err " + s.toStdString()); },
                     d);
    QObject::connect(p, &Q::cellTemperatureControlVoltageChanged, p,
                     [&](double v) { log.add("volt " + QString::number(v).toStdString()); }, d);
    QObject::connect(p, &Q::magnetometerOutputChanged, p,
                     [&](double v) { log.add("out " + QString::number(v).toStdString()); }, d);
    QObject::connect(p, &Q::sensorIdentifierChanged, p, [&](QString s) { log.add("id " + s.toStdString()); }, d);
    QObject::connect(p, &Q::sensorStatusChanged, p, [&](QString s) { log.add("status " + s.toStdString()); }, d);

    // A closed line takes no command.
    p->sendCommandToSensor(QStringLiteral("9"));
    p->connectSensor(QString::fromStdString(pty.path));
    // The serial thread's report and the watch thread's come in either
    // order.
    ASSERT_TRUE(log.waitFor("line 1 0"));
    ASSERT_TRUE(log.waitFor("serial 1 Baudrate: 115200 bit"));
    EXPECT_EQ(p->serialModule()->getStatusText(), "115200-8/N/1-NoFC-Ign");
    EXPECT_EQ(log.events().size(), 2u);

    log.clear();
    pty.writeBytes("#Ready\r\n|51\r\n|50\r\n|11\r\n|21\r\n|31\r\n|41\r\n|41\r\n~x932800\r\n~x832700\r\n~x732769\r\n"
                   "~x40.5\r\n~x51.25\r\n~x612345\r\n!8388708\r\n#Ready\r\nhello\r\nQZFM QuSpin 1.0\r\n");
    ASSERT_TRUE(log.waitFor("id QZFM QuSpin 1.0"));
    EXPECT_EQ(log.events(), (std::vector<std::string>{"status Ready", "master 1 0", "laser 1 0", "cell 1 0",
                                                      "laserlock 1 0", "zero 1 0", "B0 32", "By -68", "Bz 1",
                                                      "err 0.5000", "volt 1.25", "out 1", "id QZFM QuSpin 1.0"}));
    const tTovixQzfmLineState s = p->state();
    EXPECT_TRUE(s.bMaster);
    EXPECT_EQ(s.fB0, 32.0f);

    log.clear();
    p->sendCommandToSensor(QStringLiteral("9"));
    EXPECT_EQ(pty.readBytes(3), "9\r\n");
    p->disconnectSensor();
    ASSERT_TRUE(log.waitFor("line 0 0"));
    ASSERT_TRUE(log.waitFor("serial 0 Baudrate: 115200 bit"));
    p->sendCommandToSensor(QStringLiteral("9"));
    const std::vector<std::string> events = log.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "sent 9 0");
}

// A QTFM sensor: every state line gives all four flags, a data line its
// output text and only the strength and counter that changed, the other
// kind's identification is ignored, the firmware is taken.
TEST_F(QuspinopmTest, QtfmSensorOnALine)
{
    PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    SensorLog log;
    std::unique_ptr<TovixConnectionsQuspinopm> m = make("iNumberOfQtfmSensors = 2\n");
    TovixConnectionsQtfm* p = m->qtfmSensor(1);
    attachCommon(p, &log);
    const auto d = Qt::DirectConnection;
    typedef TovixConnectionsQtfm Q;
    QObject::connect(p, &Q::laserActivityChanged, p, [&](bool b, int i) { log.add(flag("laser", b, i)); }, d);
    QObject::connect(p, &Q::laserLockChanged, p, [&](bool b, int i) { log.add(flag("laserlock", b, i)); }, d);
    QObject::connect(p, &Q::rfLockChanged, p, [&](bool b, int i) { log.add(flag("rf", b, i)); }, d);
    QObject::connect(p, &Q::cellTemperatureLockChanged, p, [&](bool b, int i) { log.add(flag("cell", b, i)); }, d);
    QObject::connect(p, &Q::magnetometerOutputChanged, p, [&](QString s) { log.add("out " + s.toStdString()); }, d);
    QObject::connect(p, &Q::signalStrengthChanged, p,
                     [&](double v) { log.add("strength " + QString::number(v).toStdString()); }, d);
    QObject::connect(p, &Q::cycleCounterChanged, p, [&](int v) { log.add("counter " + std::to_string(v)); }, d);
    QObject::connect(p, &Q::sensorIdentifierChanged, p, [&](QString s) { log.add("id " + s.toStdString()); }, d);
    QObject::connect(p, &Q::sensorFirmwareChanged, p, [&](QString s) { log.add("fw " + s.toStdString()); }, d);
    QObject::connect(p, &Q::sensorStatusChanged, p, [&](QString s) { log.add("status " + s.toStdString()); }, d);

    p->connectSensor(QString::fromStdString(pty.path));
    ASSERT_TRUE(log.waitFor("line 1 1"));
    log.clear();
    pty.writeBytes("*3\r\n*3\r\n!60000@0.5^12\r\n!60000@0.5^12\r\nQZFM QuSpin 1.0\r\nQTFA-7\r\nFirmware 2.1\r\n");
    ASSERT_TRUE(log.waitFor("fw 2.1"));
    EXPECT_EQ(log.events(),
              (std::vector<std::string>{"laser 1 1", "laserlock 1 1", "rf 1 1", "cell 0 1", "laser 1 1",
                                        "laserlock 1 1", "rf 1 1", "cell 0 1", "out 9.9845", "strength 0.5",
                                        "counter 12", "out 9.9845", "id QTFA-7", "fw 2.1"}));
}
