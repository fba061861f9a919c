/*
 * Turns button clicks into one-character commands for a list of sensors. The base class keeps a
 * selected flag, a connected flag and a port name per sensor, updated through its slots, and
 * sendCommandToSensors delivers a command only where both flags are set. The two derived classes
 * add the button groups and tie the buttons to slots that hold the characters. Some characters
 * mean different things to the two families, so a command cannot be carried over from one class to
 * the other.
 */
#include "gui/connections/quspinopm_control_gui.h"

#include "connections/quspinopm/quspin_sensor.h"
#include "connections/quspinopm/quspinopm.h"

#include <QGridLayout>
#include <QPushButton>

TovixConnectionsQuspinControlBase::TovixConnectionsQuspinControlBase(
    const QString& qTitle, const QVector<TovixConnectionsQuspinSensor*>& sensors, QWidget* pParent)
    : QGroupBox(qTitle, pParent), m_sensors(sensors)
{
    for (TovixConnectionsQuspinSensor* p : m_sensors)
        connect(p, &TovixConnectionsQuspinSensor::sensorConnectionStatusChanged, this,
                &TovixConnectionsQuspinControlBase::setSensorConnectionStatus);
    // All four lists share one index, the sensor's position, which the slots below take as
    // iSensorIndex. Sensors start selected, not connected and with an empty port name; a connected
    // flag changes only through setSensorConnectionStatus.
    m_selected.fill(true, m_sensors.size());
    m_connected.fill(false, m_sensors.size());
    m_ports.resize(m_sensors.size());
    m_pGrid = new QGridLayout(this);
}

// Groups stand side by side in row 0. Callers pass a stretch equal to the number of buttons in the
// group, such as 7 for the seven QTFM startup buttons, so an added button calls for a higher
// stretch to keep the widths even.
QGroupBox* TovixConnectionsQuspinControlBase::addGroup(const char* pcTitle, int iColumn, int iStretch,
                                                       QGridLayout** ppGrid)
{
    QGroupBox* g = new QGroupBox(tr(pcTitle), this);
    *ppGrid = new QGridLayout(g);
    m_pGrid->addWidget(g, 0, iColumn);
    m_pGrid->setColumnStretch(iColumn, iStretch);
    return g;
}

QPushButton* TovixConnectionsQuspinControlBase::addButton(QGroupBox* pGroup, QGridLayout* pGrid, const char* pcText,
                                                          int iRow, int iColumn, int iRowSpan, int iColumnSpan,
                                                          bool bExpanding)
{
    QPushButton* b = new QPushButton(tr(pcText), pGroup);
    // Without this a button keeps QPushButton's own policy, which lets it grow in width but not in
    // height.
    if (bExpanding)
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pGrid->addWidget(b, iRow, iColumn, iRowSpan, iColumnSpan);
    return b;
}

// Fills columns 0 to 2 of the group's row 0; callers go on at column 3.
void TovixConnectionsQuspinControlBase::addConnectButtons(QGroupBox* pGroup, QGridLayout* pGrid)
{
    typedef TovixConnectionsQuspinControlBase B;
    connect(addButton(pGroup, pGrid, "Connect", 0, 0), &QPushButton::clicked, this, &B::connectSensors);
    connect(addButton(pGroup, pGrid, "Disonnect", 0, 1), &QPushButton::clicked, this, &B::disconnectSensors);
    connect(addButton(pGroup, pGrid, "Auto start", 0, 2), &QPushButton::clicked, this, &B::autoStartSensors);
}

// The click goes on as availableSerialPortsUpdateRequest; the selected and connected flags play no
// part in it.
void TovixConnectionsQuspinControlBase::addRescanButton(QGroupBox* pGroup, QGridLayout* pGrid, int iRow, int iColumn)
{
    connect(addButton(pGroup, pGrid, "Rescan", iRow, iColumn), &QPushButton::clicked, this,
            &TovixConnectionsQuspinControlBase::availableSerialPortsUpdateRequest);
}

// Compares the text as shown, which addButton has passed through tr, so under a translation the
// translated text is needed, line breaks included. The search reaches into the groups, the first
// match wins, and null means there is no such button.
QPushButton* TovixConnectionsQuspinControlBase::button(const QString& qText) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == qText)
            return b;
    return nullptr;
}

// An index outside the list is ignored: with 3 sensors, -1 and 3 change nothing. The two slots
// below keep the same rule.
void TovixConnectionsQuspinControlBase::sensorSelectionChanged(int iSensorIndex, bool bIsSelected)
{
    if (iSensorIndex >= 0 && iSensorIndex < m_selected.size())
        m_selected[iSensorIndex] = bIsSelected;
}

void TovixConnectionsQuspinControlBase::serialPortSelectionChanged(QString qSerialPort, int iSensorIndex)
{
    if (iSensorIndex >= 0 && iSensorIndex < m_ports.size())
        m_ports[iSensorIndex] = qSerialPort;
}

void TovixConnectionsQuspinControlBase::setSensorConnectionStatus(bool bIsConnected, int iSensorIndex)
{
    if (iSensorIndex >= 0 && iSensorIndex < m_connected.size())
        m_connected[iSensorIndex] = bIsConnected;
}

// The connected flag is not set here but when the sensor reports, so an attempt without a report
// leaves it false and the next click tries again. The port is the last one chosen for that sensor,
// or empty when none was.
void TovixConnectionsQuspinControlBase::connectSensors()
{
    for (int i = 0; i < m_sensors.size(); i++)
        if (m_selected[i] && !m_connected[i])
            m_sensors[i]->connectSensor(m_ports[i]);
}

// A sensor may report its new state during the call; this does not disturb the loop, as each index
// is looked at once.
void TovixConnectionsQuspinControlBase::disconnectSensors()
{
    for (int i = 0; i < m_sensors.size(); i++)
        if (m_selected[i] && m_connected[i])
            m_sensors[i]->disconnectSensor();
}

void TovixConnectionsQuspinControlBase::autoStartSensors()
{
    sendCommandToSensors(QStringLiteral(">"));
}

// With selected flags 1, 1, 0 and connected flags 1, 0, 1 only sensor 0 gets the command. The
// others are skipped without notice.
void TovixConnectionsQuspinControlBase::sendCommandToSensors(QString qCommand)
{
    for (int i = 0; i < m_sensors.size(); i++)
        if (m_selected[i] && m_connected[i])
            m_sensors[i]->sendCommandToSensor(qCommand);
}

// ---------------------------------------------------------------- QZFM

TovixConnectionsQzfmControlGui::TovixConnectionsQzfmControlGui(const QString& qTitle,
                                                               TovixConnectionsQuspinopm* pManager, QWidget* pParent)
    : TovixConnectionsQuspinControlBase(
          qTitle,
          pManager->qzfmSensorList(),
          pParent)
{
    typedef TovixConnectionsQzfmControlGui P;
    QGridLayout* g = nullptr;
    QGroupBox* b = addGroup("Startup commands", 0, 5, &g);
    addConnectButtons(b, g);
    QPushButton* pZero = addButton(b, g, "Field zero", 0, 3);
    // A checkable button emits clicked with its new state, so the first click sends "D" and the
    // next one "E". The state belongs to the button and not to a sensor: one that is selected or
    // connected later is not brought into line with it.
    pZero->setCheckable(true);
    connect(pZero, &QPushButton::clicked, this, &P::setFieldZeroingOfSensors);
    connect(addButton(b, g, "Calibrate", 0, 4), &QPushButton::clicked, this, &P::calibrateSensors);

    // From here b and g stand for the new group; an addGroup call redirects the addButton calls
    // that follow it.
    b = addGroup("Field settings", 1, 3, &g);
    connect(addButton(b, g, "X, Y, Z", 0, 0, 1, 1, false), &QPushButton::clicked, this,
            &P::setZeroFieldOfSensorsToXyzAxes);
    connect(addButton(b, g, "Y, Z", 0, 1, 1, 1, false), &QPushButton::clicked, this,
            &P::setZeroFieldOfSensorsToYzAxes);
    connect(addButton(b, g, "Field reset", 1, 0, 1, 2, false), &QPushButton::clicked, this,
            &P::resetZeroFieldOfSensors);

    b = addGroup("Sensitive axis", 2, 3, &g);
    connect(addButton(b, g, "Z", 0, 0, 1, 1, false), &QPushButton::clicked, this, &P::setSensitiveAxisOfSensorsToZ);
    connect(addButton(b, g, "Y", 1, 0, 1, 1, false), &QPushButton::clicked, this, &P::setSensitiveAxisOfSensorsToY);
    QPushButton* pDual = addButton(b, g, "Dual", 0, 1, 2, 1, false);
    // Replaces the policy that addButton left: the button spans rows 0 and 1, and the expanding
    // height lets it fill both beside "Z" and "Y".
    pDual->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(pDual, &QPushButton::clicked, this, &P::setSensitiveAxisOfSensorsToDualAxes);

    b = addGroup("Analog output gain", 3, 3, &g);
    connect(addButton(b, g, "0.33x", 0, 0), &QPushButton::clicked, this, &P::setAnalogOutputGainOfSensorsToOneThird);
    connect(addButton(b, g, "1x", 0, 1), &QPushButton::clicked, this, &P::setAnalogOutputGainOfSensorsToOne);
    connect(addButton(b, g, "3x", 0, 2), &QPushButton::clicked, this, &P::setAnalogOutputGainOfSensorsToThree);

    b = addGroup("Restart commands", 4, 2, &g);
    connect(addButton(b, g, "Reboot", 0, 0), &QPushButton::clicked, this, &P::rebootSensors);
    addRescanButton(b, g, 0, 1);
}

void TovixConnectionsQzfmControlGui::setFieldZeroingOfSensors(bool bOn)
{
    sendCommandToSensors(bOn ? QStringLiteral("D") : QStringLiteral("E"));
}

// Upper and lower case matter in these characters: "b" sets an output gain and "B" the dual axes,
// "e" reboots and "E" switches field zeroing off.
void TovixConnectionsQzfmControlGui::calibrateSensors() { sendCommandToSensors(QStringLiteral("9")); }
void TovixConnectionsQzfmControlGui::setZeroFieldOfSensorsToXyzAxes() { sendCommandToSensors(QStringLiteral("i")); }
void TovixConnectionsQzfmControlGui::setZeroFieldOfSensorsToYzAxes() { sendCommandToSensors(QStringLiteral("h")); }
void TovixConnectionsQzfmControlGui::resetZeroFieldOfSensors() { sendCommandToSensors(QStringLiteral("V")); }
void TovixConnectionsQzfmControlGui::setSensitiveAxisOfSensorsToZ() { sendCommandToSensors(QStringLiteral("C")); }
void TovixConnectionsQzfmControlGui::setSensitiveAxisOfSensorsToY() { sendCommandToSensors(QStringLiteral("F")); }
void TovixConnectionsQzfmControlGui::setSensitiveAxisOfSensorsToDualAxes() { sendCommandToSensors(QStringLiteral("B")); }
void TovixConnectionsQzfmControlGui::setAnalogOutputGainOfSensorsToOneThird()
{
    sendCommandToSensors(QStringLiteral("a"));
}
void TovixConnectionsQzfmControlGui::setAnalogOutputGainOfSensorsToOne()
{
    // The grave accent.
    sendCommandToSensors(QString(QChar(0x60)));
}
void TovixConnectionsQzfmControlGui::setAnalogOutputGainOfSensorsToThree() { sendCommandToSensors(QStringLiteral("b")); }
void TovixConnectionsQzfmControlGui::rebootSensors() { sendCommandToSensors(QStringLiteral("e")); }

// ---------------------------------------------------------------- QTFM

TovixConnectionsQtfmControlGui::TovixConnectionsQtfmControlGui(const QString& qTitle,
                                                               TovixConnectionsQuspinopm* pManager, QWidget* pParent)
    : TovixConnectionsQuspinControlBase(
          qTitle,
          pManager->qtfmSensorList(),
          pParent)
{
    typedef TovixConnectionsQtfmControlGui P;
    QGridLayout* g = nullptr;
    QGroupBox* b = addGroup("Startup commands", 0, 7, &g);
    addConnectButtons(b, g);
    connect(addButton(b, g, "Change\ndata rate", 0, 3), &QPushButton::clicked, this, &P::changeDataRateOfSensors);
    // The toggles need a table apart from the announcements below, because their slots take the
    // button's state and so have a different member pointer type.
    const struct
    {
        const char* pcText;
        void (P::*pfSlot)(bool);
    } kToggles[] = {{"RF lock", &P::activateRfLockOfSensorsManually},
                    {"Line filter", &P::activateLineFilterOfSensors},
                    {"ISR", &P::activateIsrOfSensors}};
    int iColumn = 4;
    for (const auto& t : kToggles)
    {
        QPushButton* p = addButton(b, g, t.pcText, 0, iColumn++);
        p->setCheckable(true);
        // connect copies the slot pointer, so the table may end with the constructor.
        connect(p, &QPushButton::clicked, this, t.pfSlot);
    }

    b = addGroup("Announcement commands", 1, 5, &g);
    const struct
    {
        const char* pcText;
        void (P::*pfSlot)();
    } kAnnouncements[] = {{"Coms check", &P::checkComsOfSensors},
                          {"Data rate\nannouncement", &P::dataRateAnnouncementsOfSensors},
                          {"Serial number\nannouncement", &P::serialNumberAnnouncementsOfSensors},
                          {"Star code\nannouncement", &P::starCodeAnnouncementsOfSensors},
                          {"Firmware\nannouncement", &P::firmwareAnnouncementsOfSensors}};
    // The new group has its own grid, so the column count starts over.
    iColumn = 0;
    for (const auto& a : kAnnouncements)
        connect(addButton(b, g, a.pcText, 0, iColumn++), &QPushButton::clicked, this, a.pfSlot);

    b = addGroup("Reset commands", 2, 3, &g);
    connect(addButton(b, g, "Reset zero\ncycle counters", 0, 0), &QPushButton::clicked, this,
            &P::resetZeroCylcleCounterOfSensors);
    connect(addButton(b, g, "Restart sensors", 0, 1), &QPushButton::clicked, this, &P::resetSensors);
    addRescanButton(b, g, 0, 2);
}

void TovixConnectionsQtfmControlGui::changeDataRateOfSensors() { sendCommandToSensors(QStringLiteral("o")); }
// Here "B" and "C" switch the RF lock, while the QZFM class sends them to choose the sensitive
// axis.
void TovixConnectionsQtfmControlGui::activateRfLockOfSensorsManually(bool bOn)
{
    sendCommandToSensors(bOn ? QStringLiteral("B") : QStringLiteral("C"));
}
void TovixConnectionsQtfmControlGui::activateLineFilterOfSensors(bool bOn)
{
    sendCommandToSensors(bOn ? QStringLiteral("y") : QStringLiteral("z"));
}
// The QZFM class uses the same two characters for output gains.
void TovixConnectionsQtfmControlGui::activateIsrOfSensors(bool bOn)
{
    sendCommandToSensors(bOn ? QStringLiteral("a") : QStringLiteral("b"));
}
void TovixConnectionsQtfmControlGui::checkComsOfSensors() { sendCommandToSensors(QStringLiteral("!")); }
void TovixConnectionsQtfmControlGui::dataRateAnnouncementsOfSensors() { sendCommandToSensors(QStringLiteral("p")); }
void TovixConnectionsQtfmControlGui::serialNumberAnnouncementsOfSensors() { sendCommandToSensors(QStringLiteral("q")); }
void TovixConnectionsQtfmControlGui::starCodeAnnouncementsOfSensors() { sendCommandToSensors(QStringLiteral("r")); }
void TovixConnectionsQtfmControlGui::firmwareAnnouncementsOfSensors() { sendCommandToSensors(QStringLiteral("s")); }
void TovixConnectionsQtfmControlGui::resetZeroCylcleCounterOfSensors() { sendCommandToSensors(QStringLiteral("^")); }
// Unlike "Rescan" beside it, this button reaches only sensors that are selected and connected.
void TovixConnectionsQtfmControlGui::resetSensors() { sendCommandToSensors(QStringLiteral("_")); }
