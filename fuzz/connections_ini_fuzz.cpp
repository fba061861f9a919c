// "connections.ini" as the connections manager and a serial device's serial
// module read it: the switches and the serial settings under the prefix
// "GPS".  Each input builds a manager (with no serial port, then with one)
// and a serial module, writes the file from them, and reads that back into
// fresh ones.
//
// Checked: the written text reads back to the same text (manager and serial
// section), the CAN switch is always written off, a port name read from the
// written file holds no character the reader cannot take back, and no input
// leaves memory of the memory manager behind.

#include "connections/manager/connections.h"
#include "connections/serial/serial_module.h"
#include "connections/serial/serial_ports.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <QDateTime>

#include <cstdlib>

namespace
{

void check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

const QDateTime kWhen(QDate(2026, 1, 2), QTime(3, 4));

// The manager's text and the serial section, as one file.
QString writeBoth(const TovixSerialPortEnumerator& ports, tTovixAlgCoreMemManagement* psRoot,
                  tTovixAlgCoreProfiler* psProfiler, QString* pManagerText, bool bWritten)
{
    TovixConnections manager(psRoot, psProfiler, nullptr, 64, 16000.0f, &ports);
    check(!manager.bCanEnabled());
    TovixSerialModule serial(nullptr, manager.memoryContext(), "GPS", "connections.ini");
    *pManagerText = manager.generateIniText(kWhen);
    check(pManagerText->contains(QStringLiteral("\r\nbCanEnabled       = false\r\n")));
    // A port name read from a written file holds nothing the writer had to
    // replace (the input itself may hold a carriage return in a value).
    if (bWritten)
        for (QChar c : serial.getComport())
            check(c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('%') && c != QLatin1Char('"'));
    return *pManagerText + serial.writeIniSection(QStringLiteral("   "), QStringLiteral("GPS "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const TovixSerialPortList noPorts;
    const TovixSerialPortList onePort(QStringList{QStringLiteral("ttyFUZZ0")});
    for (const TovixSerialPortEnumerator* pPorts : {static_cast<const TovixSerialPortEnumerator*>(&noPorts),
                                                    static_cast<const TovixSerialPortEnumerator*>(&onePort)})
    {
        tovixfuzz::writeInput("connections.ini", data, size);
        tovixfuzz::requireNoMemoryLeft(r.root, [&] {
            QString first;
            const QString text = writeBoth(*pPorts, r.root, r.profiler, &first, false);
            tovixfuzz::writeInput("connections.ini", text.toUtf8().toStdString());
            QString second;
            check(writeBoth(*pPorts, r.root, r.profiler, &second, true) == text);
        });
    }
    return 0;
}
