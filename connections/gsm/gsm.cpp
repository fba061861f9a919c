#include "connections/gsm/gsm.h"

#include "connections/phone/phone_lines.h"
#include "connections/serial/serial_module.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "ini/ini_text.h"

namespace
{
const char* const kGsmIniFile = "connections.ini";
}  // namespace

TovixConnectionsGsm::TovixConnectionsGsm(tTovixAlgCoreMemManagement* psMemParent)
{
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, "GSM", "GSM module");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kGsmIniFile);
    m_pSerial = new TovixSerialModule(this, psMemManagement, "GSM", kGsmIniFile);
    m_book.read("GSM", psList);
    if (psList != nullptr)
        TovixAlgCoreConfigFree(psList);
}

TovixConnectionsGsm::~TovixConnectionsGsm()
{
    delete m_pSerial;
    m_pSerial = nullptr;
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
}

void TovixConnectionsGsm::newSerialInput()
{
    handleLine(m_pSerial->lastReceivedLine());
}

void TovixConnectionsGsm::handleLine(const QString& line)
{
    if (TovixGsmLineRings(line))
        m_bRinging.store(true);
}

void TovixConnectionsGsm::stopSerialThread()
{
    m_pSerial->requestStop();
}

QString TovixConnectionsGsm::writeIniSection() const
{
    const QString indent = QStringLiteral("   ");
    QString t = iniSectionHeader(QString(), QStringLiteral("GSM module"));
    t += QStringLiteral("\r\n");
    t += m_pSerial->writeIniSection(indent, QStringLiteral("GSM "));
    t += m_book.writeSection(indent, QStringLiteral("GSM"), QStringLiteral("GSM Set telephone book entries"));
    return t;
}
