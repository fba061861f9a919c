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
    m_pSerial->connectOnStartup();  // with the sensor's own settings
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
    : TovixConnectionsQuspinSensorOf(psMemParent, iSensorIndex,
                                     Kind{"QZFM connection", "QzfmConnection", "QzfmSerialModule", "QZFM"},
                                     &TovixQzfmParseLine)
{
}

namespace
{
typedef TovixConnectionsQzfm tQzfm;
typedef tTovixQzfmLineState tQzfmState;
// The switches of a flag line: bit, signal (with the sensor index), field.
struct QzfmFlag
{
    int iBit;
    void (tQzfm::*pfSignal)(bool, int);
    bool tQzfmState::*pbField;
};
const QzfmFlag kQzfmFlags[] = {
    {TOVIX_QZFM_LASER_ON, &tQzfm::laserActivityChanged, &tQzfmState::bLaserOn},
    {TOVIX_QZFM_CELL_TEMPERATURE_LOCK, &tQzfm::cellTemperatureLockChanged, &tQzfmState::bCellTemperatureLock},
    {TOVIX_QZFM_LASER_LOCK, &tQzfm::laserLockChanged, &tQzfmState::bLaserLock},
    {TOVIX_QZFM_FIELD_ZEROING, &tQzfm::fieldZeroingActivityChanged, &tQzfmState::bFieldZeroing},
    {TOVIX_QZFM_MASTER, &tQzfm::sensorHierarchyChanged, &tQzfmState::bMaster},
};
// The numbers of a value line: bit, signal, field.
struct QzfmValue
{
    int iBit;
    void (tQzfm::*pfSignal)(double);
    float tQzfmState::*pfField;
};
const QzfmValue kQzfmValues[] = {
    {TOVIX_QZFM_CELL_TEMPERATURE_VOLTAGE, &tQzfm::cellTemperatureControlVoltageChanged,
     &tQzfmState::fCellTemperatureControlVoltage},
    {TOVIX_QZFM_BZ, &tQzfm::measuredFieldZValueChanged, &tQzfmState::fBz},
    {TOVIX_QZFM_BY, &tQzfm::measuredFieldYValueChanged, &tQzfmState::fBy},
    {TOVIX_QZFM_B0, &tQzfm::measuredFieldZeroValueChanged, &tQzfmState::fB0},
    {TOVIX_QZFM_OUTPUT, &tQzfm::magnetometerOutputChanged, &tQzfmState::fMagnetometerOutput},
};
}  // namespace

void TovixConnectionsQzfm::emitChanges(int iBits, const tTovixQzfmLineState& s)
{
    if (iBits & TOVIX_QZFM_STATUS)
        emit sensorStatusChanged(s.qsStatus);
    for (const QzfmFlag& f : kQzfmFlags)
        if (iBits & f.iBit)
            emit(this->*f.pfSignal)(s.*f.pbField, m_iSensorIndex);
    if (iBits & TOVIX_QZFM_CELL_TEMPERATURE_ERROR)
        emit cellTemperatureErrorValueChanged(QString::number(static_cast<double>(s.fCellTemperatureError), 'f', 4));
    for (const QzfmValue& v : kQzfmValues)
        if (iBits & v.iBit)
            emit(this->*v.pfSignal)(s.*v.pfField);
    if (iBits & TOVIX_QZFM_IDENTIFIER)
        emit sensorIdentifierChanged(s.qsIdentifier);
}

// ---------------------------------------------------------------- QTFM

TovixConnectionsQtfm::TovixConnectionsQtfm(tTovixAlgCoreMemManagement* psMemParent, int iSensorIndex)
    : TovixConnectionsQuspinSensorOf(psMemParent, iSensorIndex,
                                     Kind{"QTFM connection", "QtfmConnection", "QtfmSerialModule", "QTFM"},
                                     &TovixQtfmParseLine)
{
}

void TovixConnectionsQtfm::emitChanges(int iBits, const tTovixQtfmLineState& s)
{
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
