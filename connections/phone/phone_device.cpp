#include "connections/phone/phone_device.h"

#include "connections/serial/serial_module.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "ini/ini_text.h"

namespace
{
const char* const kPhoneIniFile = "connections.ini";
}  // namespace

TovixPhoneDevice::TovixPhoneDevice(tTovixAlgCoreMemManagement* psMemParent, const char* pcKey)
    : m_key(QString::fromLatin1(pcKey))
{
    const QByteArray longName = m_key.toLatin1() + " module";
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, pcKey, longName.constData());
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kPhoneIniFile);
    m_pSerial = new TovixSerialModule(this, psMemManagement, pcKey, kPhoneIniFile);
    m_book.read(pcKey, psList);
    if (psList != nullptr)
        TovixAlgCoreConfigFree(psList);
    m_pSerial->connectOnStartup();  // a first line finds the book read
}

TovixPhoneDevice::~TovixPhoneDevice()
{
    endSerial();
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
}

void TovixPhoneDevice::endSerial()
{
    delete m_pSerial;
    m_pSerial = nullptr;
}

void TovixPhoneDevice::newSerialInput()
{
    handleLine(m_pSerial->lastReceivedLine());
}

void TovixPhoneDevice::stopSerialThread()
{
    if (m_pSerial != nullptr)
        m_pSerial->requestStop();
}

QString TovixPhoneDevice::writeIniSection() const
{
    const QString indent = QStringLiteral("   ");
    QString t = iniSectionHeader(QString(), m_key + QStringLiteral(" module"));
    t += QStringLiteral("\r\n");
    t += m_pSerial->writeIniSection(indent, m_key + QLatin1Char(' '));
    t += m_book.writeSection(indent, m_key, m_key + QStringLiteral(" Set telephone book entries"));
    return t;
}
