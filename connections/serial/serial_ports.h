#ifndef TOVIX_CONNECTIONS_SERIAL_SERIAL_PORTS_H
#define TOVIX_CONNECTIONS_SERIAL_SERIAL_PORTS_H

// Which serial ports a serial device may use: the ports the platform lists
// (QSerialPortInfo), and each configured port path that exists although the
// platform does not list it (a pseudo-terminal, a symbolic link made by a
// udev rule).  The connections manager asks before it creates a serial
// device; the serial pages fill their port lists from it.  Tests hand in a
// list of their own.

#include <QStringList>

class TovixSerialPortEnumerator
{
public:
    virtual ~TovixSerialPortEnumerator() = default;
    // Port names in the platform's list, then the configured paths that
    // exist and are not in it (each once, empty names left out).
    virtual QStringList availablePorts(const QStringList& configured = QStringList()) const;

    // The enumerator of the platform (process-wide, never deleted).
    static const TovixSerialPortEnumerator* system();
};

// A fixed list, whatever is configured.
class TovixSerialPortList : public TovixSerialPortEnumerator
{
public:
    explicit TovixSerialPortList(const QStringList& ports = QStringList()) : m_ports(ports) {}
    QStringList availablePorts(const QStringList& configured = QStringList()) const override;

private:
    QStringList m_ports;
};

#endif
