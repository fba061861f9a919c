// The magnetometer page in the connections tab against emulated sensors:
// two QZFM and one QTFM emulator (opm_emulator.py), each on a socat
// pseudo-terminal pair of its own, started by the test and stopped by their
// process ids.  Every wait is a bounded loop on events.

#include "gui/connections/connections_gui.h"
#include "gui/connections/connections_overview_gui.h"
#include "gui/connections/quspinopm_control_gui.h"
#include "gui/connections/quspinopm_feedback_gui.h"
#include "gui/connections/quspinopm_gui.h"

#include "connections/manager/connections.h"
#include "connections/quspinopm/quspin_sensor.h"
#include "connections/quspinopm/quspinopm.h"
#include "connections/serial/serial_ports.h"
#include "core_root_fixture.h"
#include "socat_pair.h"
#include "test_support.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quspinopm_emulator_test
{

// One emulated sensor: its socat pair and the Python process on the peer
// end, which logs every byte it receives.
class EmulatedSensor
{
public:
    EmulatedSensor(const char* pcKind, const QString& qName) : m_pair(false)
    {
        log = m_pair.device + ".log";
        if (!m_pair.linksExist())
            return;
        m_emulator.start("/usr/bin/python3", {QStringLiteral(TOVIX_SOURCE_DIR "/tests/gui/connections/opm_emulator.py"),
                                              QString::fromLatin1(pcKind), m_pair.peer, log, qName});
        m_bReady = m_emulator.waitForReadyRead(10000) && m_emulator.readAll().startsWith("ready");
    }
    ~EmulatedSensor() { stopProcessByPid(&m_emulator); }
    bool ready() const { return m_bReady; }
    QString device() const { return m_pair.device; }
    // What the emulator received so far.
    QByteArray received() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString log;

private:
    SocatPair m_pair;
    QProcess m_emulator;
    bool m_bReady = false;
};

class QuspinopmEmulators : public CoreRootTest
{
};

// Connect on both command pages; the overview's lamp lights; "Auto start"
// brings the scripted answers into the rows (B0 "32", QTFM data "9.9845");
// "Calibrate" delivers "9\r\n" to exactly the selected, open QZFM
// emulators, handed over in index order; "Disonnect" puts the lamp out.
TEST_F(QuspinopmEmulators, PagesDriveEmulatedSensors)
{
    EmulatedSensor qzfm0("qzfm", "Z0");
    EmulatedSensor qzfm1("qzfm", "Z1");
    EmulatedSensor qtfm0("qtfm", "T0");
    ASSERT_TRUE(qzfm0.ready() && qzfm1.ready() && qtfm0.ready());
    writeConfigFile("connections.ini",
                    "bQuspinOpmEnabled = true\niNumberOfQzfmSensors = 2\niNumberOfQtfmSensors = 1\n"
                    "QzfmSerialModule0SerialPort = \"" + qzfm0.device().toStdString() + "\"\n" +
                        "QzfmSerialModule1SerialPort = \"" + qzfm1.device().toStdString() + "\"\n" +
                        "QtfmSerialModule0SerialPort = \"" + qtfm0.device().toStdString() + "\"\n" +
                        "QzfmSerialModule0Waitms = 0\nQzfmSerialModule1Waitms = 0\nQtfmSerialModule0Waitms = 0\n");
    const TovixSerialPortList ports(QStringList{qzfm0.device(), qzfm1.device(), qtfm0.device()});
    TovixConnections connections(psRoot, psRootProfiler, nullptr, 64, 16000.0f, &ports);
    ASSERT_TRUE(connections.bQuspinOpmEnabled());
    TovixConnectionsGui tab(&connections, nullptr);
    TovixConnectionsQuspinopmGui* page = qobject_cast<TovixConnectionsQuspinopmGui*>(tab.page(TovixConnections::QUSPINOPM));
    ASSERT_NE(page, nullptr);
    TovixConnectionsQuspinopm* manager = qobject_cast<TovixConnectionsQuspinopm*>(connections.module(TovixConnections::QUSPINOPM));
    ASSERT_NE(manager, nullptr);
    // The platform's list with the configured links that exist: each row
    // shows its own emulator.
    EXPECT_EQ(page->qzfmFeedback()->portList(1)->currentText(), qzfm1.device());
    EXPECT_EQ(page->qzfmControl()->portName(1), qzfm1.device());
    const QLabel* lampInfo = tab.overview()->box(TovixConnectionsOverviewGui::BOX_QUSPINOPM)->infoLabel();

    std::vector<std::string> handedOver;
    for (int i = 0; i < 2; i++)
        QObject::connect(manager->qzfmSensor(i), &TovixConnectionsQuspinSensor::commandSent, page,
                         [&handedOver](QString c, int k) { handedOver.push_back(c.toStdString() + std::to_string(k)); },
                         Qt::DirectConnection);

    QTest::mouseClick(page->qzfmControl()->button("Connect"), Qt::LeftButton);
    QTest::mouseClick(page->qtfmControl()->button("Connect"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->qzfmControl()->isConnected(0) && page->qzfmControl()->isConnected(1) &&
                                 page->qtfmControl()->isConnected(0),
                             10000);
    EXPECT_EQ(page->connectedSensors(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(lampInfo->text(), QStringLiteral("At least one sensor connected"), 10000);

    QTest::mouseClick(page->qzfmControl()->button("Auto start"), Qt::LeftButton);
    QTest::mouseClick(page->qtfmControl()->button("Auto start"), Qt::LeftButton);
    typedef TovixConnectionsQzfmFeedbackGui Z;
    typedef TovixConnectionsQtfmFeedbackGui T;
    QTRY_COMPARE_WITH_TIMEOUT(page->qzfmFeedback()->cell(1, Z::COL_IDENTIFIER)->text(), QStringLiteral("QZFM QuSpin Z1"),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(page->qzfmFeedback()->cell(0, Z::COL_IDENTIFIER)->text(), QStringLiteral("QZFM QuSpin Z0"),
                              10000);
    EXPECT_EQ(page->qzfmFeedback()->cell(0, Z::COL_B0)->text(), "32");
    EXPECT_EQ(page->qzfmFeedback()->cell(1, Z::COL_BY)->text(), "-68");
    EXPECT_EQ(page->qzfmFeedback()->cell(1, Z::COL_STATUS)->text(), "Auto start");
    QTRY_COMPARE_WITH_TIMEOUT(page->qtfmFeedback()->cell(0, T::COL_IDENTIFIER)->text(), QStringLiteral("QTFA T0"), 10000);
    EXPECT_EQ(page->qtfmFeedback()->cell(0, T::COL_DATA)->text(), "9.9845");
    EXPECT_EQ(page->qtfmFeedback()->cell(0, T::COL_STRENGTH)->text(), "0.5");
    EXPECT_EQ(page->qtfmFeedback()->cell(0, T::COL_COUNTER)->text(), "12");

    handedOver.clear();
    QTest::mouseClick(page->qzfmControl()->button("Calibrate"), Qt::LeftButton);
    EXPECT_EQ(handedOver, (std::vector<std::string>{"90", "91"}));
    QTRY_COMPARE_WITH_TIMEOUT(page->qzfmFeedback()->cell(1, Z::COL_STATUS)->text(), QStringLiteral("Calibrating"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(page->qzfmFeedback()->cell(0, Z::COL_STATUS)->text(), QStringLiteral("Calibrating"), 10000);
    // Sensor 1 deselected: only emulator 0 gets the second one.
    page->qzfmFeedback()->selectBox(1)->click();
    handedOver.clear();
    QTest::mouseClick(page->qzfmControl()->button("Calibrate"), Qt::LeftButton);
    EXPECT_EQ(handedOver, (std::vector<std::string>{"90"}));
    QTRY_COMPARE_WITH_TIMEOUT(qzfm0.received(), QByteArray(">\r\n9\r\n9\r\n"), 10000);
    EXPECT_EQ(qzfm1.received(), QByteArray(">\r\n9\r\n"));
    EXPECT_EQ(qtfm0.received(), QByteArray(">\r\n"));

    // Every line closed: the lamp goes out.
    page->qzfmFeedback()->selectBox(1)->click();
    QTest::mouseClick(page->qzfmControl()->button("Disonnect"), Qt::LeftButton);
    QTest::mouseClick(page->qtfmControl()->button("Disonnect"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page->connectedSensors(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(lampInfo->text(), QString(), 10000);
}

}  // namespace quspinopm_emulator_test
