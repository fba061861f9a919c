#include "connections/quspinopm/quspin_sensor.h"

#include "connections/serial/serial_module.h"
#include "core/runtime/memman.h"

#include <QMutexLocker>

#include <chrono>

namespace
{

const char* const kSensorIniFile = "connections.ini";
const int kWatchPeriodMs = 100;

// Line settings the sensors need (QSerialPort codes).
const int kSensorBaudrate = 115200;
const int kSensorDatasize = 8;
const int kSensorParity = 0;
const int kSensorStopbits = 1;
const int kSensorFlowcontrol = 0;
const int kSensorErrorpolicy = 2;

} // namespace

TovixConnectionsQuspinSensor::TovixConnectionsQuspinSensor(tTovixAlgCoreMemManagement* psMemParent, int iSensorIndex,
                                                           const Kind& sKind)
    : m_iSensorIndex(iSensorIndex), m_sKind(sKind)
{
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, sKind.pcContextKey, sKind.pcContextName);
    const QByteArray name = (QString::fromLatin1(sKind.pcSerialName) + QString::number(iSensorIndex)).toLocal8Bit();
    m_pSerial = new TovixSerialModule(this, psMemManagement, name.constData(), kSensorIniFile);
    m_pSerial->setBaudrate(kSensorBaudrate);
    m_pSerial->setDatasize(kSensorDatasize);
    m_pSerial->setParity(kSensorParity);
    m_pSerial->setStopbits(kSensorStopbits);
    m_pSerial->setFlowcontrol(kSensorFlowcontrol);
    m_pSerial->setErrorpolicy(kSensorErrorpolicy);
    m_qsPortName = m_pSerial->getComport();
    start();
}

TovixConnectionsQuspinSensor::~TovixConnectionsQuspinSensor()
{
    shutDown();
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "%s module deinitialized.", m_sKind.pcLabel);
}

void TovixConnectionsQuspinSensor::shutDown()
{
    if (isRunning())
        TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "Waiting for %s thread to end...", m_sKind.pcLabel);
    setThreadEnding();
    wait();
    {
        // The watch thread's last step was under this lock.
        std::lock_guard<std::mutex> lock(m_watchMutex);
    }
    // Its destructor closes the line and waits for its thread: no line is
    // parsed after this.
    delete m_pSerial;
    m_pSerial = nullptr;
}

void TovixConnectionsQuspinSensor::setThreadEnding()
{
    if (m_pSerial != nullptr)
        m_pSerial->requestStop();
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_bThreadEnd.store(true, std::memory_order_release);
    }
    m_watchWake.notify_all();
}

void TovixConnectionsQuspinSensor::run()
{
    std::unique_lock<std::mutex> lock(m_watchMutex);
    while (!m_bThreadEnd.load(std::memory_order_acquire))
    {
        m_bConnectionState = m_pSerial->isConnected();
        if (m_bConnectionState != m_bLastConnectionState)
        {
            m_bLastConnectionState = m_bConnectionState;
            lock.unlock();
            emit sensorConnectionStatusChanged(m_bConnectionState, m_iSensorIndex);
            lock.lock();
        }
        // The end request wakes the wait at once.
        m_watchWake.wait_for(lock, std::chrono::milliseconds(kWatchPeriodMs),
                             [this] { return m_bThreadEnd.load(std::memory_order_acquire); });
    }
}

void TovixConnectionsQuspinSensor::connectSensor(QString qSerialPort)
{
    m_pSerial->openSerialPort(qSerialPort);
}

void TovixConnectionsQuspinSensor::disconnectSensor()
{
    m_pSerial->closeSerialPort();
}

void TovixConnectionsQuspinSensor::sendCommandToSensor(QString qCommand)
{
    if (!m_pSerial->isConnected())
        return;
    m_pSerial->sendCommand(qCommand);
    emit commandSent(qCommand, m_iSensorIndex);
}

void TovixConnectionsQuspinSensor::setSerialPort(QString qSerialPort)
{
    m_pSerial->setComport(qSerialPort);
}

QString TovixConnectionsQuspinSensor::writeSensorIniSection(const QString& qIndent) const
{
    return m_pSerial->writeIniSection(qIndent, *m_pSerial->getName() + QStringLiteral(" "));
}

QString TovixConnectionsQuspinSensor::currentLine() const
{
    return *m_pSerial->getSerialInputData();
}

void TovixConnectionsQuspinSensor::lineIgnored(const QString& qLine)
{
    // The line is outside input: cut, and at most one message a second.
    const QString text = QStringLiteral("%1 sensor %2: line ignored: %3")
                             .arg(QLatin1String(m_sKind.pcLabel))
                             .arg(m_iSensorIndex)
                             .arg(qLine.left(64));
    TovixAlgCoreMessageLimited(&m_sLineLimiter, text.toUtf8().constData(), TOVIX_MESSAGE_DEBUG);
}

// ---------------------------------------------------------------- QZFM

TovixConnectionsQzfm::TovixConnectionsQzfm(tTovixAlgCoreMemManagement* psMemParent, int iSensorIndex)
    : TovixConnectionsQuspinSensor(psMemParent, iSensorIndex,
                                   Kind{"QZFM connection", "QzfmConnection", "QzfmSerialModule", "QZFM"})
{
}

TovixConnectionsQzfm::~TovixConnectionsQzfm()
{
    shutDown();
}

tTovixQzfmLineState TovixConnectionsQzfm::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_sState;
}

QString TovixConnectionsQzfm::writeQzfmIniSection(QString qIndent) const
{
    return writeSensorIniSection(qIndent);
}

void TovixConnectionsQzfm::newSerialInput()
{
    QMutexLocker lock(&m_mutex);
    const int iBits = parseCurrentLine(&m_sState, &TovixQzfmParseLine);
    const tTovixQzfmLineState& s = m_sState;
    const int i = m_iSensorIndex;
    if (iBits & TOVIX_QZFM_STATUS)
        emit sensorStatusChanged(s.qsStatus);
    if (iBits & TOVIX_QZFM_LASER_ON)
        emit laserActivityChanged(s.bLaserOn, i);
    if (iBits & TOVIX_QZFM_CELL_TEMPERATURE_LOCK)
        emit cellTemperatureLockChanged(s.bCellTemperatureLock, i);
    if (iBits & TOVIX_QZFM_LASER_LOCK)
        emit laserLockChanged(s.bLaserLock, i);
    if (iBits & TOVIX_QZFM_FIELD_ZEROING)
        emit fieldZeroingActivityChanged(s.bFieldZeroing, i);
    if (iBits & TOVIX_QZFM_MASTER)
        emit sensorHierarchyChanged(s.bMaster, i);
    if (iBits & TOVIX_QZFM_CELL_TEMPERATURE_ERROR)
        emit cellTemperatureErrorValueChanged(QString::number(static_cast<double>(s.fCellTemperatureError), 'f', 4));
    if (iBits & TOVIX_QZFM_CELL_TEMPERATURE_VOLTAGE)
        emit cellTemperatureControlVoltageChanged(s.fCellTemperatureControlVoltage);
    if (iBits & TOVIX_QZFM_BZ)
        emit measuredFieldZValueChanged(s.fBz);
    if (iBits & TOVIX_QZFM_BY)
        emit measuredFieldYValueChanged(s.fBy);
    if (iBits & TOVIX_QZFM_B0)
        emit measuredFieldZeroValueChanged(s.fB0);
    if (iBits & TOVIX_QZFM_OUTPUT)
        emit magnetometerOutputChanged(s.fMagnetometerOutput);
    if (iBits & TOVIX_QZFM_IDENTIFIER)
        emit sensorIdentifierChanged(s.qsIdentifier);
}

// ---------------------------------------------------------------- QTFM

TovixConnectionsQtfm::TovixConnectionsQtfm(tTovixAlgCoreMemManagement* psMemParent, int iSensorIndex)
    : TovixConnectionsQuspinSensor(psMemParent, iSensorIndex,
                                   Kind{"QTFM connection", "QtfmConnection", "QtfmSerialModule", "QTFM"})
{
}

TovixConnectionsQtfm::~TovixConnectionsQtfm()
{
    shutDown();
}

tTovixQtfmLineState TovixConnectionsQtfm::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_sState;
}

QString TovixConnectionsQtfm::writeQtfmIniSection(QString qIndent) const
{
    return writeSensorIniSection(qIndent);
}

void TovixConnectionsQtfm::newSerialInput()
{
    QMutexLocker lock(&m_mutex);
    const int iBits = parseCurrentLine(&m_sState, &TovixQtfmParseLine);
    const tTovixQtfmLineState& s = m_sState;
    const int i = m_iSensorIndex;
    if (iBits & TOVIX_QTFM_STATUS)
        emit sensorStatusChanged(s.qsStatus);
    if (iBits & TOVIX_QTFM_STATE)
    {
        emit laserActivityChanged(s.bLaserOn, i);
        emit laserLockChanged(s.bLaserLock, i);
        emit rfLockChanged(s.bRfLock, i);
        emit cellTemperatureLockChanged(s.bCellTemperatureLock, i);
    }
    if (iBits & TOVIX_QTFM_OUTPUT)
        emit magnetometerOutputChanged(s.qsOutputText);
    if (iBits & TOVIX_QTFM_SIGNAL_STRENGTH)
        emit signalStrengthChanged(s.fSignalStrength);
    if (iBits & TOVIX_QTFM_CYCLE_COUNTER)
        emit cycleCounterChanged(s.iCycleCounter);
    if (iBits & TOVIX_QTFM_IDENTIFIER)
        emit sensorIdentifierChanged(s.qsIdentifier);
    if (iBits & TOVIX_QTFM_FIRMWARE)
        emit sensorFirmwareChanged(s.qsFirmware);
}
