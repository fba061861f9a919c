#include "connections/handsfree/handsfree.h"

#include "connections/serial/serial_module.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "ini/ini_text.h"

namespace
{

const char* const kHandsfreeIniFile = "connections.ini";

bool handsfreeHas(const QString& line, const char* pcWord)
{
    return line.contains(QLatin1String(pcWord), Qt::CaseInsensitive);
}

bool handsfreeDigits(const QString& s)
{
    if (s.isEmpty() || s.size() > 8)
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

}  // namespace

TovixConnectionsHandsfree::TovixConnectionsHandsfree(tTovixAlgCoreMemManagement* psMemParent)
{
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, "Handsfree", "Handsfree module");
    m_sLinkLimiter.iIntervalMs = 1000;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kHandsfreeIniFile);
    m_pSerial = new TovixSerialModule(this, psMemManagement, "Handsfree", kHandsfreeIniFile);
    m_book.read("Handsfree", psList);
    if (psList != nullptr)
        TovixAlgCoreConfigFree(psList);
}

TovixConnectionsHandsfree::~TovixConnectionsHandsfree()
{
    delete m_pSerial;
    m_pSerial = nullptr;
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
}

QString TovixConnectionsHandsfree::linkId() const
{
    std::lock_guard<std::mutex> lock(m_linkMutex);
    return qsLinkId;
}

void TovixConnectionsHandsfree::newSerialInput()
{
    handleLine(m_pSerial->lastReceivedLine());
}

void TovixConnectionsHandsfree::handleLine(const QString& line)
{
    if (m_bListRequested.load())
    {
        if (!handsfreeHas(line, "LIST") || !handsfreeHas(line, "CONNECTED") || !handsfreeHas(line, "HFP"))
            return;
        // One blank separates the fields: two in a row delimit an empty one.
        const QString link = line.split(QLatin1Char(' ')).value(1);
        m_bListRequested.store(false);
        if (!handsfreeDigits(link))
        {
            TovixAlgCoreMessageLimited(&m_sLinkLimiter,
                                       "Handsfree: the unit named a link that is not a number; the previous link "
                                       "stays.",
                                       TOVIX_MESSAGE_WARNING);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_linkMutex);
            qsLinkId = link;
        }
        m_pSerial->sendCommand(QStringLiteral("@") + link + QStringLiteral(" AT+NREC=0"));
        return;
    }
    if (handsfreeHas(line, "RING") && line.split(QLatin1Char(' ')).value(0) == QLatin1String("HFP"))
        m_bRinging.store(true);
    if (handsfreeHas(line, "STATUS \"call\" 1"))
        m_bCallActive.store(true);
    if (handsfreeHas(line, "STATUS \"call\" 0") || handsfreeHas(line, "NO CARRIER") || handsfreeHas(line, "ERROR"))
    {
        m_bRinging.store(false);
        m_bCallActive.store(false);
    }
}

void TovixConnectionsHandsfree::stopSerialThread()
{
    m_pSerial->requestStop();
}

QString TovixConnectionsHandsfree::writeIniSection() const
{
    const QString indent = QStringLiteral("   ");
    QString t = iniSectionHeader(QString(), QStringLiteral("Handsfree module"));
    t += QStringLiteral("\r\n");
    t += m_pSerial->writeIniSection(indent, QStringLiteral("Handsfree "));
    t += m_book.writeSection(indent, QStringLiteral("Handsfree"),
                             QStringLiteral("Handsfree Set telephone book entries"));
    return t;
}
