/*
 * Builds a grid of check boxes, port lists, lamp pictures and labels, one row per sensor, and
 * keeps it in step with the sensors' signals. Each derived constructor sizes its vectors of shown
 * states, hands its column table to build() and then connects its sensors, because value signals
 * go straight to labels that build() creates. State signals take another path: a slot per lamp
 * calls showState(), which compares, repaints and remembers. Port choices run the other way, from
 * a row's list through serialPortSelectionChanged() to the sensor. m_connected decides which lists
 * a port scan may refill.
 */
#include "gui/connections/quspinopm_feedback_gui.h"

#include "connections/quspinopm/quspin_sensor.h"
#include "connections/quspinopm/quspinopm.h"
#include "connections/serial/serial_ports.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace
{

// The QZFM page sets this: its status column starts at 19 and spans 4, so it ends in column 22 and
// 23 entries are needed. build() indexes by a table's column number without a check, so a number
// of 23 or more would fall outside the vectors.
const int kGridColumns = 23;
const int kColSelect = 0;
const int kColPort = 1;
const int kColLine = 2;

QPixmap lampPicture(const char* pcResource)
{
    // The height follows the picture's own proportions: 80 by 60 becomes 40 by 30.
    return QPixmap(QString::fromLatin1(pcResource))
        .scaledToWidth(TovixConnectionsQuspinFeedbackBase::LAMP_WIDTH, Qt::FastTransformation);
}

} // namespace

// Leaves the rows to build(), because the columns come from the derived class. An enumerator
// passed in is kept as a bare pointer and used again at each refresh, so it must outlive the page.
TovixConnectionsQuspinFeedbackBase::TovixConnectionsQuspinFeedbackBase(
    const QString& qTitle, const QVector<TovixConnectionsQuspinSensor*>& sensors,
    const TovixSerialPortEnumerator* pPorts, QWidget* pParent)
    : QGroupBox(qTitle, pParent), m_sensors(sensors),
      m_pPorts(pPorts != nullptr ? pPorts : TovixSerialPortEnumerator::system())
{
    m_off = lampPicture(":/res/gui_pc_connections_qzfm_orange_led.png");
    m_on = lampPicture(":/res/gui_pc_connections_qzfm_green_led.png");
    m_lineClosed = lampPicture(":/res/gui_pc_connections_qzfm_green_power_led_off.png");
    m_lineOpen = lampPicture(":/res/gui_pc_connections_qzfm_green_power_led_on.png");
    m_slave = lampPicture(":/res/gui_pc_connections_qzfm_slave_sensor.png");
    m_master = lampPicture(":/res/gui_pc_connections_qzfm_master_sensor.png");
    m_connected.fill(false, m_sensors.size());
    m_cells.resize(m_sensors.size());
    // Null marks a grid column where no label starts, such as the second half of a two-column
    // value.
    for (QVector<QLabel*>& row : m_cells)
        row.fill(nullptr, kGridColumns);
    m_headers.fill(nullptr, kGridColumns);
    // Read once, before any row sends a port to its sensor. Later refreshes go back to this name,
    // even when the user had picked another port in between.
    for (TovixConnectionsQuspinSensor* p : m_sensors)
        m_configuredPorts << p->serialPortName();
    m_pGrid = new QGridLayout(this);
    m_pHeaderBox = new QCheckBox(tr("Select\nSensors"), this);
    m_pHeaderBox->setChecked(true);
    m_pGroup = new QButtonGroup(this);
    // A button group is exclusive by default, which would let just one sensor be selected at a
    // time.
    m_pGroup->setExclusive(false);
}

// Must run once, from the derived constructor, before cell() is used as a connection target.
void TovixConnectionsQuspinFeedbackBase::build(const Column* psColumns, int iCount)
{
    // The header lambda reads just the column, span and text of these entries; their widgets are
    // made by hand in the row loop.
    const Column kCommon[] = {{kColPort, 1, "Serial Port", TEXT, nullptr},
                              {kColLine, 1, "Sensor\nconnection", LAMP, nullptr}};
    m_pGrid->addWidget(m_pHeaderBox, 0, kColSelect, Qt::AlignCenter);
    auto addHeader = [this](const Column& c) {
        QLabel* l = new QLabel(tr(c.pcHeader), this);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m_headers[c.iColumn] = l;
        m_pGrid->addWidget(l, 0, c.iColumn, 1, c.iSpan);
    };
    for (const Column& c : kCommon)
        addHeader(c);
    for (int k = 0; k < iCount; k++)
        addHeader(psColumns[k]);

    // The group's button ids are the sensor indices, so the toggle can be passed on directly as
    // the page's own signal.
    connect(m_pGroup, &QButtonGroup::idToggled, this,
            &TovixConnectionsQuspinFeedbackBase::sensorSelectionChanged);
    for (int i = 0; i < m_sensors.size(); i++)
    {
        const int iRow = i + 1;
        QCheckBox* pSelect = new QCheckBox(this);
        // Checked before it joins the group, so the starting state, with all rows selected, sends
        // no sensorSelectionChanged.
        pSelect->setChecked(true);
        // One way only: clearing a row leaves the header box as it is. With three rows and one
        // already cleared, clearing the header changes two boxes and so sends two selection
        // signals.
        connect(m_pHeaderBox, &QCheckBox::toggled, pSelect, &QCheckBox::setChecked);
        m_pGroup->addButton(pSelect, i);
        m_selectBoxes.append(pSelect);
        m_pGrid->addWidget(pSelect, iRow, kColSelect, Qt::AlignCenter);

        QComboBox* pPorts = new QComboBox(this);
        pPorts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Connected while the list is still empty, so the first scan already reports its choice to
        // the sensor.
        connect(pPorts, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, i](int) { serialPortSelectionChanged(i); });
        m_portLists.append(pPorts);
        m_pGrid->addWidget(pPorts, iRow, kColPort, Qt::AlignCenter);

        QLabel* pLine = new QLabel(this);
        pLine->setPixmap(m_lineClosed);
        m_cells[i][kColLine] = pLine;
        m_pGrid->addWidget(pLine, iRow, kColLine, Qt::AlignCenter);

        for (int k = 0; k < iCount; k++)
        {
            // The starting pictures must stand for false, the value the shown-state vectors start
            // with; otherwise a first report of false would be dropped and the wrong picture would
            // stay.
            const Column& c = psColumns[k];
            QLabel* l = new QLabel(this);
            if (c.eKind == LAMP)
                l->setPixmap(m_off);
            else if (c.eKind == HIERARCHY)
                l->setPixmap(m_slave);
            else
                l->setText(QString::fromLatin1(c.pcInitial));
            l->setAlignment(Qt::AlignCenter);
            m_cells[i][c.iColumn] = l;
            m_pGrid->addWidget(l, iRow, c.iColumn, 1, c.iSpan, Qt::AlignCenter);
        }
        connect(m_sensors[i], &TovixConnectionsQuspinSensor::sensorConnectionStatusChanged, this,
                &TovixConnectionsQuspinFeedbackBase::setSensorConnectionStatus);
    }
    // Comes last because the scan indexes m_portLists for every sensor.
    getAvailableSerialPorts();
}

QCheckBox* TovixConnectionsQuspinFeedbackBase::selectBox(int i) const
{
    return i >= 0 && i < m_selectBoxes.size() ? m_selectBoxes[i] : nullptr;
}

QComboBox* TovixConnectionsQuspinFeedbackBase::portList(int i) const
{
    return i >= 0 && i < m_portLists.size() ? m_portLists[i] : nullptr;
}

// Also null for the check box and port list columns, which hold no label; selectBox() and
// portList() give those.
QLabel* TovixConnectionsQuspinFeedbackBase::cell(int i, int iColumn) const
{
    return i >= 0 && i < m_cells.size() && iColumn >= 0 && iColumn < kGridColumns ? m_cells[i][iColumn] : nullptr;
}

QLabel* TovixConnectionsQuspinFeedbackBase::header(int iColumn) const
{
    return iColumn >= 0 && iColumn < kGridColumns ? m_headers[iColumn] : nullptr;
}

// Scans once and uses the same result for all rows that are refilled.
void TovixConnectionsQuspinFeedbackBase::getAvailableSerialPorts()
{
    const QStringList ports = m_pPorts->availablePorts(m_configuredPorts);
    for (int i = 0; i < m_sensors.size(); i++)
    {
        if (m_connected[i])
            continue;
        QComboBox* p = m_portLists[i];
        // Refilling passes through intermediate choices, and each index change reaches the sensor.
        // With COM1 and COM3 found and COM3 configured, a filled list reports an empty text, then
        // COM1, then COM3. If no port is found, the empty text is the last one reported.
        p->clear();
        for (const QString& port : ports)
            p->addItem(port);
        // Gives -1 when the name is absent, which leaves the first entry that addItem() made
        // current.
        const int iConfigured = p->findText(m_configuredPorts[i], Qt::MatchExactly);
        if (iConfigured >= 0)
            p->setCurrentIndex(iConfigured);
    }
}

// Takes the text from the list itself, so the port lists must be filled or cleared before the
// call. The sensor is told first, then the signal's listeners.
void TovixConnectionsQuspinFeedbackBase::serialPortSelectionChanged(int iSensorIndex)
{
    if (iSensorIndex < 0 || iSensorIndex >= m_sensors.size())
        return;
    const QString port = m_portLists[iSensorIndex]->currentText();
    m_sensors[iSensorIndex]->setSerialPort(port);
    emit serialPortSelectionChanged(port, iSensorIndex);
}

void TovixConnectionsQuspinFeedbackBase::setSensorConnectionStatus(bool bIsConnected, int iSensorIndex)
{
    // A repeated report stops here, so a second "closed" does not start another scan that would
    // reset the ports chosen in other closed rows.
    if (iSensorIndex < 0 || iSensorIndex >= m_sensors.size() || m_connected[iSensorIndex] == bIsConnected)
        return;
    if (bIsConnected)
        m_cells[iSensorIndex][kColLine]->setPixmap(m_lineOpen);
    else
    {
        m_cells[iSensorIndex][kColLine]->setPixmap(m_lineClosed);
        // Still counted as open here: its own list stays as it was.
        getAvailableSerialPorts();
    }
    // The user cannot change the port while its line is open.
    m_portLists[iSensorIndex]->setEnabled(!bIsConnected);
    // Must stay after the refresh above. Set earlier, it would let the scan rebuild this row's
    // list and return it to the configured port.
    m_connected[iSensorIndex] = bIsConnected;
}

// pShown must be the vector that belongs to iColumn, since it alone records which picture that
// column shows. The label is used without a null check, so build() must have made it.
void TovixConnectionsQuspinFeedbackBase::showState(QVector<bool>* pShown, int iColumn, bool bValue, int i,
                                                   const QPixmap& on, const QPixmap& off)
{
    if (i < 0 || i >= pShown->size() || (*pShown)[i] == bValue)
        return;
    m_cells[i][iColumn]->setPixmap(bValue ? on : off);
    (*pShown)[i] = bValue;
}

// ---------------------------------------------------------------- QZFM

TovixConnectionsQzfmFeedbackGui::TovixConnectionsQzfmFeedbackGui(const QString& qTitle,
                                                                 TovixConnectionsQuspinopm* pManager,
                                                                 QWidget* pParent,
                                                                 const TovixSerialPortEnumerator* pPorts)
    : TovixConnectionsQuspinFeedbackBase(
          qTitle, pManager->qzfmSensorList(), pPorts,
          pParent)
{
    // The vectors and the connection loop use this count while the rows come from the sensor list,
    // so the two must agree.
    const int n = pManager->numberOfQzfmSensors();
    for (QVector<bool>* p : {&m_masterShown, &m_laser, &m_laserLock, &m_cellLock, &m_fieldZero})
        p->fill(false, n);
    // A new column needs an entry here, a column number that no other span covers, and a
    // connection below.
    static const Column kColumns[] = {
        {COL_IDENTIFIER, 2, "Sensor identifier", TEXT, ""},
        {COL_HIERARCHY, 1, "Sensor\nhierarchy", HIERARCHY, nullptr},
        {COL_LASER, 1, "Laser\non/off", LAMP, nullptr},
        {COL_CELL_LOCK, 1, "Cell T\nlock", LAMP, nullptr},
        {COL_LASER_LOCK, 1, "Laser\nlock", LAMP, nullptr},
        {COL_FIELD_ZERO, 1, "Field\nzero", LAMP, nullptr},
        {COL_B0, 2, "B0 (pT)", TEXT, "0"},
        {COL_BY, 2, "By (pT)", TEXT, "0"},
        {COL_BZ, 2, "Bz (pT)", TEXT, "0"},
        {COL_CELL_ERROR, 2, "Cell temperature error", TEXT, "0"},
        {COL_STATUS, 4, "Sensor status", TEXT, ""},
    };
    build(kColumns, static_cast<int>(sizeof kColumns / sizeof kColumns[0]));
    typedef TovixConnectionsQzfm S;
    typedef TovixConnectionsQzfmFeedbackGui P;
    for (int i = 0; i < n; i++)
    {
        S* s = pManager->qzfmSensor(i);
        // Lamp signals carry the sensor index, which picks the row; the value signals further down
        // are bound to row i by their label.
        connect(s, &S::sensorHierarchyChanged, this, &P::setSensorHierarchy);
        connect(s, &S::laserActivityChanged, this, &P::setLaserActivity);
        connect(s, &S::cellTemperatureLockChanged, this, &P::setCellTemperatureLock);
        connect(s, &S::laserLockChanged, this, &P::setLaserLock);
        connect(s, &S::fieldZeroingActivityChanged, this, &P::setFieldZeroing);
        connect(s, &S::sensorIdentifierChanged, cell(i, COL_IDENTIFIER), &QLabel::setText);
        // setNum() is overloaded for int and double, so the choice must be spelled out. The double
        // form shows six significant digits: 1234.567 appears as 1234.57.
        connect(s, &S::measuredFieldZeroValueChanged, cell(i, COL_B0), QOverload<double>::of(&QLabel::setNum));
        connect(s, &S::measuredFieldYValueChanged, cell(i, COL_BY), QOverload<double>::of(&QLabel::setNum));
        connect(s, &S::measuredFieldZValueChanged, cell(i, COL_BZ), QOverload<double>::of(&QLabel::setNum));
        connect(s, &S::cellTemperatureErrorValueChanged, cell(i, COL_CELL_ERROR), &QLabel::setText);
        connect(s, &S::sensorStatusChanged, cell(i, COL_STATUS), &QLabel::setText);
    }
}

// Master takes the place of the "on" picture and slave that of "off", matching the slave picture
// each row starts with.
void TovixConnectionsQzfmFeedbackGui::setSensorHierarchy(bool bIsMaster, int iSensorIndex)
{
    showState(&m_masterShown, COL_HIERARCHY, bIsMaster, iSensorIndex, m_master, m_slave);
}

void TovixConnectionsQzfmFeedbackGui::setLaserActivity(bool bIsActive, int iSensorIndex)
{
    showState(&m_laser, COL_LASER, bIsActive, iSensorIndex, m_on, m_off);
}

void TovixConnectionsQzfmFeedbackGui::setCellTemperatureLock(bool bIsLocked, int iSensorIndex)
{
    showState(&m_cellLock, COL_CELL_LOCK, bIsLocked, iSensorIndex, m_on, m_off);
}

void TovixConnectionsQzfmFeedbackGui::setLaserLock(bool bIsLocked, int iSensorIndex)
{
    showState(&m_laserLock, COL_LASER_LOCK, bIsLocked, iSensorIndex, m_on, m_off);
}

void TovixConnectionsQzfmFeedbackGui::setFieldZeroing(bool bIsAdjusted, int iSensorIndex)
{
    showState(&m_fieldZero, COL_FIELD_ZERO, bIsAdjusted, iSensorIndex, m_on, m_off);
}

// ---------------------------------------------------------------- QTFM

TovixConnectionsQtfmFeedbackGui::TovixConnectionsQtfmFeedbackGui(const QString& qTitle,
                                                                 TovixConnectionsQuspinopm* pManager,
                                                                 QWidget* pParent,
                                                                 const TovixSerialPortEnumerator* pPorts)
    : TovixConnectionsQuspinFeedbackBase(
          qTitle, pManager->qtfmSensorList(), pPorts,
          pParent)
{
    // As on the other page, this count must match the length of the sensor list.
    const int n = pManager->numberOfQtfmSensors();
    for (QVector<bool>* p : {&m_laser, &m_laserLock, &m_rfLock, &m_cellLock})
        p->fill(false, n);
    // The status column stands last.
    static const Column kColumns[] = {
        {COL_IDENTIFIER, 2, "Sensor identifier", TEXT, ""},
        {COL_LASER, 1, "Laser\non/off", LAMP, nullptr},
        {COL_LASER_LOCK, 1, "Laser\nlock", LAMP, nullptr},
        {COL_RF_LOCK, 1, "RF\nlock", LAMP, nullptr},
        {COL_CELL_LOCK, 1, "Cell T\nlock", LAMP, nullptr},
        {COL_DATA, 2, "Sensor\ndata (nT)", TEXT, "0"},
        {COL_STRENGTH, 2, "Signal\nstrength", TEXT, "0"},
        {COL_COUNTER, 2, "Cycle\ncounter", TEXT, "0"},
        {COL_STATUS, 4, "Sensor status", TEXT, ""},
    };
    // The last column here ends at 19 (16 plus a span of 4), so the label entries for 20 to 22
    // stay null.
    build(kColumns, static_cast<int>(sizeof kColumns / sizeof kColumns[0]));
    typedef TovixConnectionsQtfm S;
    typedef TovixConnectionsQtfmFeedbackGui P;
    for (int i = 0; i < n; i++)
    {
        S* s = pManager->qtfmSensor(i);
        connect(s, &S::laserActivityChanged, this, &P::setLaserActivity);
        connect(s, &S::laserLockChanged, this, &P::setLaserLock);
        connect(s, &S::rfLockChanged, this, &P::setRfLock);
        connect(s, &S::cellTemperatureLockChanged, this, &P::setCellTemperatureLock);
        connect(s, &S::sensorIdentifierChanged, cell(i, COL_IDENTIFIER), &QLabel::setText);
        connect(s, &S::magnetometerOutputChanged, cell(i, COL_DATA), &QLabel::setText);
        connect(s, &S::signalStrengthChanged, cell(i, COL_STRENGTH), QOverload<double>::of(&QLabel::setNum));
        // The int form keeps all digits; the double form would show 1000000 as 1e+06.
        connect(s, &S::cycleCounterChanged, cell(i, COL_COUNTER), QOverload<int>::of(&QLabel::setNum));
        connect(s, &S::sensorStatusChanged, cell(i, COL_STATUS), &QLabel::setText);
    }
}

void TovixConnectionsQtfmFeedbackGui::setLaserActivity(bool bIsActive, int iSensorIndex)
{
    showState(&m_laser, COL_LASER, bIsActive, iSensorIndex, m_on, m_off);
}

void TovixConnectionsQtfmFeedbackGui::setLaserLock(bool bIsLocked, int iSensorIndex)
{
    showState(&m_laserLock, COL_LASER_LOCK, bIsLocked, iSensorIndex, m_on, m_off);
}

// Works on m_rfLock alone, so the laser and cell lamps keep their pictures whatever the RF lock
// reports.
void TovixConnectionsQtfmFeedbackGui::setRfLock(bool bIsLocked, int iSensorIndex)
{
    showState(&m_rfLock, COL_RF_LOCK, bIsLocked, iSensorIndex, m_on, m_off);
}

void TovixConnectionsQtfmFeedbackGui::setCellTemperatureLock(bool bIsLocked, int iSensorIndex)
{
    showState(&m_cellLock, COL_CELL_LOCK, bIsLocked, iSensorIndex, m_on, m_off);
}
