#ifndef TOVIX_CONNECTIONS_QUSPINOPM_QUSPIN_SENSOR_H
#define TOVIX_CONNECTIONS_QUSPINOPM_QUSPIN_SENSOR_H

// One optically pumped magnetometer on a serial line of its own.  A sensor
// module owns a serial module ("QzfmSerialModule" or "QtfmSerialModule"
// followed by its index, keys in "connections.ini") whose line settings it
// forces to 115200 baud, 8 data bits, no parity, 1 stop bit, no flow
// control and the ignore policy, whatever the file says; only the port, the
// answer wait and the protocol switches of the file take effect.
//
// Threads: the serial module's thread opens and closes the line, sends the
// commands and calls newSerialInput per received line, which parses the
// line under the module's mutex and emits the signals of what changed.  A
// watch thread of the sensor module looks at the line's connected flag
// every 100 ms and reports each change (sensorConnectionStatusChanged, the
// real line state: a failed open reports nothing).  Receivers in the GUI
// thread get every signal queued.  setThreadEnding (or the destructor)
// wakes the watch thread at once, so both threads end within one pass.
//
// The sensor module object stays in the thread that built it, which may run
// no event loop: its slots are called directly.

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "connections/common/common_module.h"
#include "connections/quspinopm/quspin_lines.h"
#include "core/runtime/message.h"

class TovixSerialModule;

class TovixConnectionsQuspinSensor : public QThread, public TovixConnectionsCommonModule
{
    Q_OBJECT
public:
    ~TovixConnectionsQuspinSensor() override;

    int sensorIndex() const { return m_iSensorIndex; }
    TovixSerialModule* serialModule() const { return m_pSerial; }
    // Hands the text to the serial module when its line is open (the module
    // appends CR LF); a closed line drops it without a message.
    void sendCommandToSensor(QString qCommand);
    // The port the serial module opens and writes to its section; the
    // port-name copy of the module stays as it was.
    void setSerialPort(QString qSerialPort);
    // The port the file configured, taken at construction.
    QString serialPortName() const { return m_qsPortName; }
    // The serial module's section (indent, prefix "<name><index> ").
    QString writeSensorIniSection(const QString& qIndent) const;

signals:
    // The line opened (true) or closed (false); the second argument is the
    // sensor index.
    void sensorConnectionStatusChanged(bool bIsActive, int iSensorIndex);
    // A command was handed to the open line (in the caller's thread).
    void commandSent(QString qCommand, int iSensorIndex);

public slots:
    // Both threads end after their current pass (nothing is waited for).
    void setThreadEnding();
    void connectSensor(QString qSerialPort);
    void disconnectSensor();

protected:
    struct Kind
    {
        const char* pcContextKey;   // memory context key
        const char* pcContextName;  // its long name
        const char* pcSerialName;   // serial module name before the index
        const char* pcLabel;        // "QZFM", "QTFM" in messages
    };
    TovixConnectionsQuspinSensor(tTovixAlgCoreMemManagement* psMemParent, int iSensorIndex, const Kind& sKind);
    // The connection watch.
    void run() override;
    // Ends both threads and deletes the serial module: the first step of a
    // kind's destructor, before its parse state goes away.
    void shutDown();
    // Parses the line the serial module has just received into the state
    // (serial thread, during newSerialInput, under the mutex); a line no
    // rule takes gives a rate-limited debug message.  Returns the change
    // bits.
    template <class State>
    int parseCurrentLine(State* psState, int (*pfParse)(const QString&, State*))
    {
        const QString line = currentLine();
        const int iBits = pfParse(line, psState);
        if (iBits & TOVIX_OPM_IGNORED)
            lineIgnored(line);
        return iBits;
    }
    QString currentLine() const;
    void lineIgnored(const QString& qLine);

    // Held while a received line is parsed and while its state is read.
    mutable QMutex m_mutex;
    const int m_iSensorIndex;

private:
    const Kind m_sKind;
    std::atomic<bool> m_bThreadEnd{false};
    bool m_bLastConnectionState = false;
    bool m_bConnectionState = false;
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    TovixSerialModule* m_pSerial = nullptr;
    QString m_qsPortName;
    tTovixAlgCoreMessageLimiter m_sLineLimiter = {0, 0, 0};
};

// A sensor of one kind: its parse state, read and written under the mutex.
template <class State>
class TovixConnectionsQuspinSensorOf : public TovixConnectionsQuspinSensor
{
public:
    // The threads end before the state goes away.
    ~TovixConnectionsQuspinSensorOf() override { shutDown(); }
    // A copy of the parsed state.
    State state() const
    {
        QMutexLocker lock(&m_mutex);
        return m_sState;
    }
    // Parses the received line into the state and emits what changed.
    void newSerialInput() override
    {
        QMutexLocker lock(&m_mutex);
        emitChanges(parseCurrentLine(&m_sState, m_pfParse), m_sState);
    }

protected:
    typedef int (*ParseFn)(const QString&, State*);
    TovixConnectionsQuspinSensorOf(tTovixAlgCoreMemManagement* psMemParent, int iSensorIndex, const Kind& sKind,
                                   ParseFn pfParse)
        : TovixConnectionsQuspinSensor(psMemParent, iSensorIndex, sKind), m_pfParse(pfParse)
    {
    }
    // The signals of the change bits (serial thread, under the mutex).
    virtual void emitChanges(int iBits, const State& s) = 0;

private:
    const ParseFn m_pfParse;
    State m_sState;
};

class TovixConnectionsQzfm : public TovixConnectionsQuspinSensorOf<tTovixQzfmLineState>
{
    Q_OBJECT
public:
    TovixConnectionsQzfm(tTovixAlgCoreMemManagement* psMemParent, int iSensorIndex);
    // The line's and the watch threads end before anything of the sensor
    // goes: they call its overrides (emitChanges) until then.
    ~TovixConnectionsQzfm() override { shutDown(); }

protected:
    void emitChanges(int iBits, const tTovixQzfmLineState& s) override;

signals:
    void sensorHierarchyChanged(bool bIsMaster, int iSensorIndex);
    void laserActivityChanged(bool bIsActive, int iSensorIndex);
    void cellTemperatureLockChanged(bool bIsLocked, int iSensorIndex);
    void laserLockChanged(bool bIsLocked, int iSensorIndex);
    void fieldZeroingActivityChanged(bool bIsAdjusted, int iSensorIndex);
    void measuredFieldZeroValueChanged(double dValue);
    void measuredFieldYValueChanged(double dValue);
    void measuredFieldZValueChanged(double dValue);
    void cellTemperatureErrorValueChanged(QString qValue);
    void cellTemperatureControlVoltageChanged(double dValue);
    void magnetometerOutputChanged(double dValue);
    void sensorIdentifierChanged(QString qIdentifier);
    void sensorStatusChanged(QString qStatus);
};

class TovixConnectionsQtfm : public TovixConnectionsQuspinSensorOf<tTovixQtfmLineState>
{
    Q_OBJECT
public:
    TovixConnectionsQtfm(tTovixAlgCoreMemManagement* psMemParent, int iSensorIndex);
    // The line's and the watch threads end before anything of the sensor
    // goes: they call its overrides (emitChanges) until then.
    ~TovixConnectionsQtfm() override { shutDown(); }

protected:
    void emitChanges(int iBits, const tTovixQtfmLineState& s) override;

signals:
    void laserActivityChanged(bool bIsActive, int iSensorIndex);
    void laserLockChanged(bool bIsLocked, int iSensorIndex);
    void rfLockChanged(bool bIsLocked, int iSensorIndex);
    void cellTemperatureLockChanged(bool bIsLocked, int iSensorIndex);
    void magnetometerOutputChanged(QString qValue);
    void signalStrengthChanged(double dValue);
    void cycleCounterChanged(int iValue);
    void sensorIdentifierChanged(QString qIdentifier);
    void sensorFirmwareChanged(QString qIdentifier);
    void sensorStatusChanged(QString qStatus);
};

#endif
