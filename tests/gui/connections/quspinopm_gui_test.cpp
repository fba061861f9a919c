// The magnetometer pages offscreen over a real manager: command routing to
// the selected sensors whose lines are open (pseudo-terminal pairs play the
// sensors), the feedback rows' port lists from an enumerator the test sets,
// lamps and values from the sensors' signals, the connected-sensor count
// behind the overview's lamp, and the page in the connections tab with its
// layout check and review pictures.

#include "gui/connections/quspinopm_control_gui.h"
#include "gui/connections/quspinopm_feedback_gui.h"
#include "gui/connections/quspinopm_gui.h"

#include "connections/manager/connections.h"
#include "connections/quspinopm/quspin_sensor.h"
#include "connections/quspinopm/quspinopm.h"
#include "connections/serial/serial_module.h"
#include "connections/serial/serial_ports.h"
#include "core_root_fixture.h"
#include "gui/connections/connections_gui.h"
#include "gui/connections/connections_overview_gui.h"
#include "layout_checks.h"
#include "pty_pair.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quspinopm_gui_test
{

// A port list the test changes between refreshes.
class SettablePorts : public TovixSerialPortEnumerator
{
public:
    QStringList availablePorts(const QStringList& = QStringList()) const override { return ports; }
    QStringList ports;
};

QStringList items(const QComboBox* p)
{
    QStringList out;
    for (int i = 0; i < p->count(); i++)
        out << p->itemText(i);
    return out;
}

class QuspinopmPages : public CoreRootTest
{
protected:
    void TearDown() override
    {
        page.reset();
        manager.reset();
        CoreRootTest::TearDown();
    }
    void make(const std::string& ini)
    {
        writeConfigFile("connections.ini", ini);
        manager.reset(new TovixConnectionsQuspinopm(psRoot));
    }

    SettablePorts ports;
    std::unique_ptr<TovixConnectionsQuspinopm> manager;
    std::unique_ptr<TovixConnectionsQuspinopmGui> page;
};

// One sensor of each kind on a pseudo-terminal: every sensor is selected at
// the start, and every command key (each toggle on and off) puts its own
// character on its own kind's line and nothing on the other.
TEST_F(QuspinopmPages, EveryCommandByteReachesItsSensor)
{
    PtyPair pty[2];
    std::string ini = "iNumberOfQzfmSensors = 1\niNumberOfQtfmSensors = 1\n";
    const char* const names[2] = {"QzfmSerialModule0", "QtfmSerialModule0"};
    for (int k = 0; k < 2; k++)
    {
        ASSERT_FALSE(pty[k].path.empty());
        ports.ports << QString::fromStdString(pty[k].path);
        ini += std::string(names[k]) + "SerialPort = \"" + pty[k].path + "\"\n" + names[k] + "Waitms = 0\n";
    }
    make(ini);
    page.reset(new TovixConnectionsQuspinopmGui(nullptr, manager.get(), nullptr, &ports));
    TovixConnectionsQzfmControlGui* zc = page->qzfmControl();
    TovixConnectionsQtfmControlGui* tc = page->qtfmControl();
    ASSERT_NE(zc, nullptr);
    ASSERT_NE(tc, nullptr);
    EXPECT_TRUE(zc->isSelected(0));
    EXPECT_TRUE(tc->isSelected(0));
    EXPECT_TRUE(page->qzfmFeedback()->selectBox(0)->isChecked());
    EXPECT_TRUE(page->qtfmFeedback()->selectBox(0)->isChecked());
    QTest::mouseClick(zc->button("Connect"), Qt::LeftButton);
    QTest::mouseClick(tc->button("Connect"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(zc->isConnected(0) && tc->isConnected(0), 10000);
    EXPECT_FALSE(page->qzfmFeedback()->portList(0)->isEnabled());
    EXPECT_FALSE(page->qtfmFeedback()->portList(0)->isEnabled());

    const struct
    {
        int iKind;  // 0 QZFM, 1 QTFM
        const char* pcButton;
        char cCommand;
    } keys[] = {{0, "Auto start", '>'},
                {0, "Calibrate", '9'},
                {0, "Field zero", 'D'},
                {0, "Field zero", 'E'},
                {0, "X, Y, Z", 'i'},
                {0, "Y, Z", 'h'},
                {0, "Field reset", 'V'},
                {0, "Z", 'C'},
                {0, "Y", 'F'},
                {0, "Dual", 'B'},
                {0, "0.33x", 'a'},
                {0, "1x", '`'},
                {0, "3x", 'b'},
                {0, "Reboot", 'e'},
                {1, "Auto start", '>'},
                {1, "Change\ndata rate", 'o'},
                {1, "RF lock", 'B'},
                {1, "RF lock", 'C'},
                {1, "Line filter", 'y'},
                {1, "Line filter", 'z'},
                {1, "ISR", 'a'},
                {1, "ISR", 'b'},
                {1, "Coms check", '!'},
                {1, "Data rate\nannouncement", 'p'},
                {1, "Serial number\nannouncement", 'q'},
                {1, "Star code\nannouncement", 'r'},
                {1, "Firmware\nannouncement", 's'},
                {1, "Reset zero\ncycle counters", '^'},
                {1, "Restart sensors", '_'}};
    for (const auto& k : keys)
    {
        SCOPED_TRACE(k.pcButton);
        TovixConnectionsQuspinControlBase* p = k.iKind == 0 ? static_cast<TovixConnectionsQuspinControlBase*>(zc)
                                                            : static_cast<TovixConnectionsQuspinControlBase*>(tc);
        QPushButton* b = p->button(QString::fromLatin1(k.pcButton));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(pty[k.iKind].readBytes(3), std::string(1, k.cCommand) + "\r\n");
    }
    // Nothing went to the other kind's line: a marker is the next it reads.
    manager->qzfmSensor(0)->sendCommandToSensor(QStringLiteral("M"));
    manager->qtfmSensor(0)->sendCommandToSensor(QStringLiteral("N"));
    EXPECT_EQ(pty[0].readBytes(3), "M\r\n");
    EXPECT_EQ(pty[1].readBytes(3), "N\r\n");
}

// Three QZFM sensors and one QTFM sensor on pseudo-terminals, QZFM sensor 1
// deselected: "Connect" opens 0 and 2 only; "Calibrate" hands "9" to 0 and
// 2 in index order and the lines carry "9\r\n"; the toggles send D then E
// (QZFM) and B then C (QTFM), each only to its own kind; "Rescan" sends
// nothing; a second "Connect" opens nothing new.
TEST_F(QuspinopmPages, CommandsReachTheSelectedOpenSensors)
{
    PtyPair pty[4];
    std::string ini = "iNumberOfQzfmSensors = 3\niNumberOfQtfmSensors = 1\n";
    const char* const names[4] = {"QzfmSerialModule0", "QzfmSerialModule1", "QzfmSerialModule2", "QtfmSerialModule0"};
    for (int k = 0; k < 4; k++)
    {
        ASSERT_FALSE(pty[k].path.empty());
        ports.ports << QString::fromStdString(pty[k].path);
        ini += std::string(names[k]) + "SerialPort = \"" + pty[k].path + "\"\n" + names[k] + "Waitms = 0\n";
    }
    make(ini);
    page.reset(new TovixConnectionsQuspinopmGui(nullptr, manager.get(), nullptr, &ports));
    TovixConnectionsQzfmControlGui* zc = page->qzfmControl();
    TovixConnectionsQtfmControlGui* tc = page->qtfmControl();
    ASSERT_NE(zc, nullptr);
    ASSERT_NE(tc, nullptr);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(zc->portName(i).toStdString(), pty[i].path);
    EXPECT_EQ(tc->portName(0).toStdString(), pty[3].path);

    std::vector<std::string> sent;
    std::vector<TovixConnectionsQuspinSensor*> sensors = {manager->qzfmSensor(0), manager->qzfmSensor(1),
                                                          manager->qzfmSensor(2), manager->qtfmSensor(0)};
    for (int k = 0; k < 4; k++)
        QObject::connect(sensors[k], &TovixConnectionsQuspinSensor::commandSent, sensors[k],
                         [&sent, k](QString c, int) { sent.push_back(c.toStdString() + std::to_string(k)); },
                         Qt::DirectConnection);

    // The row's box as the user ticks it (the page is not shown).
    page->qzfmFeedback()->selectBox(1)->click();
    EXPECT_FALSE(zc->isSelected(1));
    QTest::mouseClick(zc->button("Connect"), Qt::LeftButton);
    QTest::mouseClick(tc->button("Connect"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(zc->isConnected(0) && zc->isConnected(2) && tc->isConnected(0), 10000);
    EXPECT_FALSE(zc->isConnected(1));
    EXPECT_FALSE(sensors[1]->serialModule()->isConnected());
    // The feedback rows of open lines cannot change their port.
    EXPECT_FALSE(page->qzfmFeedback()->portList(0)->isEnabled());
    EXPECT_TRUE(page->qzfmFeedback()->portList(1)->isEnabled());

    // The spy records on the line's own thread (a direct connection): it is
    // gone before "Disonnect" makes that thread report.
    std::unique_ptr<QSignalSpy> lineReports(
        new QSignalSpy(sensors[0]->serialModule(), &TovixSerialModule::connectionStatusChanged));
    QTest::mouseClick(zc->button("Connect"), Qt::LeftButton);
    QTest::mouseClick(zc->button("Rescan"), Qt::LeftButton);
    QTest::mouseClick(zc->button("Calibrate"), Qt::LeftButton);
    EXPECT_EQ(sent, (std::vector<std::string>{"90", "92"}));
    EXPECT_EQ(pty[0].readBytes(3), "9\r\n");
    EXPECT_EQ(pty[2].readBytes(3), "9\r\n");

    const struct
    {
        TovixConnectionsQuspinControlBase* pPage;
        const char* pcButton;
        std::vector<std::string> sent;
    } toggles[] = {{zc, "Field zero", {"D0", "D2"}}, {zc, "Field zero", {"E0", "E2"}},
                   {tc, "RF lock", {"B3"}},          {tc, "RF lock", {"C3"}},
                   {zc, "Dual", {"B0", "B2"}},       {zc, "1x", {"`0", "`2"}},
                   {tc, "ISR", {"a3"}},              {tc, "Restart sensors", {"_3"}}};
    for (const auto& t : toggles)
    {
        SCOPED_TRACE(t.pcButton);
        sent.clear();
        QTest::mouseClick(t.pPage->button(QString::fromLatin1(t.pcButton)), Qt::LeftButton);
        EXPECT_EQ(sent, t.sent);
        for (const std::string& s : t.sent)
            EXPECT_EQ(pty[s[1] - '0'].readBytes(3), s.substr(0, 1) + "\r\n");
    }
    // No line was opened again by the second "Connect".
    EXPECT_EQ(lineReports->count(), 0);
    lineReports.reset();

    // "Disonnect" closes the selected open lines; their commands stop.
    QTest::mouseClick(zc->button("Disonnect"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!zc->isConnected(0) && !zc->isConnected(2), 10000);
    sent.clear();
    QTest::mouseClick(zc->button("Reboot"), Qt::LeftButton);
    EXPECT_TRUE(sent.empty());
}

// Ports A and B configured, A and C present: both rows select A, and both
// sensors and the command page have A.  A disconnect report refreshes only
// the rows whose lines are closed: the reporting row keeps its items and is
// enabled again, another row's own pick is replaced.
TEST_F(QuspinopmPages, FeedbackPortLists)
{
    make("iNumberOfQzfmSensors = 2\nQzfmSerialModule0SerialPort = \"/dev/ttyA\"\n"
         "QzfmSerialModule1SerialPort = \"/dev/ttyB\"\n");
    ports.ports = QStringList{"/dev/ttyA", "/dev/ttyC"};
    page.reset(new TovixConnectionsQuspinopmGui(nullptr, manager.get(), nullptr, &ports));
    TovixConnectionsQzfmFeedbackGui* f = page->qzfmFeedback();
    TovixConnectionsQzfmControlGui* c = page->qzfmControl();
    for (int i = 0; i < 2; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(f->portList(i)->currentText(), "/dev/ttyA");
        EXPECT_EQ(c->portName(i), "/dev/ttyA");
        EXPECT_EQ(manager->qzfmSensor(i)->serialModule()->getComport(), "/dev/ttyA");
    }
    // The configured copy stays.
    EXPECT_EQ(manager->qzfmSensor(1)->serialPortName(), "/dev/ttyB");

    f->portList(1)->setCurrentIndex(1);
    EXPECT_EQ(c->portName(1), "/dev/ttyC");
    EXPECT_EQ(manager->qzfmSensor(1)->serialModule()->getComport(), "/dev/ttyC");

    f->setSensorConnectionStatus(true, 0);
    EXPECT_FALSE(f->portList(0)->isEnabled());
    ports.ports = QStringList{"/dev/ttyB", "/dev/ttyD"};
    f->setSensorConnectionStatus(false, 0);
    EXPECT_TRUE(f->portList(0)->isEnabled());
    EXPECT_EQ(items(f->portList(0)), (QStringList{"/dev/ttyA", "/dev/ttyC"}));
    EXPECT_EQ(items(f->portList(1)), (QStringList{"/dev/ttyB", "/dev/ttyD"}));
    EXPECT_EQ(f->portList(1)->currentText(), "/dev/ttyB");
    EXPECT_EQ(c->portName(1), "/dev/ttyB");

    // The header box unticks every row, one report per row.
    QSignalSpy selection(f, &TovixConnectionsQuspinFeedbackBase::sensorSelectionChanged);
    QTest::mouseClick(f->headerSelectBox(), Qt::LeftButton);
    ASSERT_EQ(selection.count(), 2);
    EXPECT_EQ(selection.at(0), (QList<QVariant>{0, false}));
    EXPECT_EQ(selection.at(1), (QList<QVariant>{1, false}));
    EXPECT_FALSE(c->isSelected(0));
    EXPECT_FALSE(c->isSelected(1));

    // No port at all: empty lists and an empty port.
    ports.ports.clear();
    QTest::mouseClick(c->button("Rescan"), Qt::LeftButton);
    EXPECT_EQ(f->portList(0)->count(), 0);
    EXPECT_EQ(c->portName(0), "");
}

// The sensors' signals drive the rows: lamps on change, values as numbers
// or as sent, the QTFM status column last.
TEST_F(QuspinopmPages, RowsFollowTheSensors)
{
    make("iNumberOfQzfmSensors = 1\niNumberOfQtfmSensors = 1\n");
    page.reset(new TovixConnectionsQuspinopmGui(nullptr, manager.get(), nullptr, &ports));
    TovixConnectionsQzfmFeedbackGui* z = page->qzfmFeedback();
    TovixConnectionsQtfmFeedbackGui* t = page->qtfmFeedback();
    TovixConnectionsQzfm* zs = manager->qzfmSensor(0);
    TovixConnectionsQtfm* ts = manager->qtfmSensor(0);
    typedef TovixConnectionsQzfmFeedbackGui Z;
    typedef TovixConnectionsQtfmFeedbackGui T;

    auto picture = [](const QLabel* l) { return l->pixmap(Qt::ReturnByValue).toImage(); };
    const QImage off = picture(z->cell(0, Z::COL_LASER));
    const QImage slave = picture(z->cell(0, Z::COL_HIERARCHY));
    EXPECT_EQ(off.width(), TovixConnectionsQuspinFeedbackBase::LAMP_WIDTH);
    emit zs->laserActivityChanged(true, 0);
    const QImage on = picture(z->cell(0, Z::COL_LASER));
    EXPECT_NE(on, off);
    emit zs->sensorHierarchyChanged(true, 0);
    EXPECT_NE(picture(z->cell(0, Z::COL_HIERARCHY)), slave);
    emit zs->sensorHierarchyChanged(false, 0);
    EXPECT_EQ(picture(z->cell(0, Z::COL_HIERARCHY)), slave);
    emit zs->measuredFieldZeroValueChanged(32.0);
    emit zs->measuredFieldYValueChanged(-68.25);
    emit zs->cellTemperatureErrorValueChanged(QStringLiteral("0.5000"));
    emit zs->sensorStatusChanged(QStringLiteral("Ready"));
    EXPECT_EQ(z->cell(0, Z::COL_B0)->text(), "32");
    EXPECT_EQ(z->cell(0, Z::COL_BY)->text(), "-68.25");
    EXPECT_EQ(z->cell(0, Z::COL_BZ)->text(), "0");
    EXPECT_EQ(z->cell(0, Z::COL_CELL_ERROR)->text(), "0.5000");
    EXPECT_EQ(z->cell(0, Z::COL_STATUS)->text(), "Ready");

    emit ts->rfLockChanged(true, 0);
    EXPECT_EQ(picture(t->cell(0, T::COL_RF_LOCK)), on);
    EXPECT_EQ(picture(t->cell(0, T::COL_LASER)), off);
    emit ts->magnetometerOutputChanged(QStringLiteral("9.9845"));
    emit ts->signalStrengthChanged(0.5);
    emit ts->cycleCounterChanged(12);
    emit ts->sensorIdentifierChanged(QStringLiteral("QTFA-7"));
    EXPECT_EQ(t->cell(0, T::COL_DATA)->text(), "9.9845");
    EXPECT_EQ(t->cell(0, T::COL_STRENGTH)->text(), "0.5");
    EXPECT_EQ(t->cell(0, T::COL_COUNTER)->text(), "12");
    EXPECT_EQ(t->cell(0, T::COL_IDENTIFIER)->text(), "QTFA-7");
    EXPECT_EQ(t->header(T::COL_STATUS)->text(), "Sensor status");
    EXPECT_EQ(t->header(T::COL_DATA)->text(), "Sensor\ndata (nT)");
    int iLastColumn = 0;
    for (int k = 0; k < t->layout()->count(); k++)
    {
        int r, col, rs, cs;
        static_cast<QGridLayout*>(t->layout())->getItemPosition(k, &r, &col, &rs, &cs);
        iLastColumn = std::max(iLastColumn, col);
    }
    EXPECT_EQ(iLastColumn, T::COL_STATUS);
}

// The count of open lines: kept to 0 .. total, the lamp's signal only when
// it leaves or returns to 0; with only QTFM sensors their pages stand at
// the top of the grid.
TEST_F(QuspinopmPages, ConnectedSensorCount)
{
    make("iNumberOfQtfmSensors = 2\n");
    page.reset(new TovixConnectionsQuspinopmGui(nullptr, manager.get(), nullptr, &ports));
    EXPECT_EQ(page->qzfmControl(), nullptr);
    EXPECT_EQ(page->pageGrid()->itemAtPosition(0, 0)->widget(), page->qtfmControl());
    EXPECT_EQ(page->pageGrid()->itemAtPosition(1, 0)->widget(), page->qtfmFeedback());
    QSignalSpy lamp(page.get(), &TovixConnectionsQuspinopmGui::moduleStatusChanged);
    const struct
    {
        bool bConnected;
        int iCount;
        int iSignals;
    } steps[] = {{false, 0, 0}, {false, 0, 0}, {true, 1, 1}, {true, 2, 1}, {true, 2, 1},
                 {false, 1, 1}, {false, 0, 2}, {false, 0, 2}, {true, 1, 3}};
    for (const auto& s : steps)
    {
        page->connectionStatusChanged(s.bConnected, QString());
        EXPECT_EQ(page->connectedSensors(), s.iCount);
        EXPECT_EQ(lamp.count(), s.iSignals);
    }
    EXPECT_EQ(lamp.at(0), (QList<QVariant>{true, "At least one sensor connected"}));
    EXPECT_EQ(lamp.at(1), (QList<QVariant>{false, ""}));
}

// The page in the connections tab (two QZFM and one QTFM sensors): laid out
// without faults at both widths, with its review pictures.
TEST_F(QuspinopmPages, TabLayout)
{
    writeConfigFile("connections.ini", "bQuspinOpmEnabled = true\niNumberOfQzfmSensors = 2\niNumberOfQtfmSensors = 1\n");
    const TovixSerialPortList onePort(QStringList{QStringLiteral("/dev/ttyS0")});
    TovixConnections connections(psRoot, psRootProfiler, nullptr, 64, 16000.0f, &onePort);
    ASSERT_TRUE(connections.bQuspinOpmEnabled());
    QWidget top;
    QHBoxLayout* l = new QHBoxLayout(&top);
    TovixConnectionsGui* tab = new TovixConnectionsGui(&connections, nullptr);
    l->addWidget(tab);
    QWidget* p = tab->page(TovixConnections::QUSPINOPM);
    ASSERT_NE(qobject_cast<TovixConnectionsQuspinopmGui*>(p), nullptr);
    tab->switchToTabConnectionsQuspinOpm();
    for (int w : {1100, 1600})
    {
        SCOPED_TRACE(w);
        EXPECT_EQ(layoutFaultsAt(&top, w, 700).join('\n').toStdString(), "");
        const QString file = reviewPicture(QStringLiteral("connections_quspinopm_%1.png").arg(w));
        if (!file.isEmpty())
            top.grab().save(file);
    }
}

}  // namespace quspinopm_gui_test
