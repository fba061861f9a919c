/*
 * Builds the list of usable serial ports from a fresh Qt query on each call, then appends
 * configured paths; a second class answers with a stored list instead.
 */
#include "connections/serial/serial_ports.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QStringList TovixSerialPortEnumerator::availablePorts(const QStringList& configured) const
{
    QStringList ports;
    QStringList locations;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    {
        ports << info.portName();
        locations << info.systemLocation();
    }
    // Both name and system location are compared, so a configured "/dev/ttyUSB0" is not added
    // beside a listed "ttyUSB0".
    for (const QString& path : configured)
        if (!path.isEmpty() && !ports.contains(path) && !locations.contains(path) && QFileInfo::exists(path))
            ports << path;
    ports.removeDuplicates();
    return ports;
}

const TovixSerialPortEnumerator* TovixSerialPortEnumerator::system()
{
    static const TovixSerialPortEnumerator kSystem{};
    return &kSystem;
}

QStringList TovixSerialPortList::availablePorts(const QStringList&) const
{
    return m_ports;
}
