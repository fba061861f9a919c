#include "connections/handsfree/handsfree.h"

#include "connections/phone/phone_lines.h"
#include "connections/serial/serial_module.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "ini/ini_text.h"

namespace
{
const char* const kHandsfreeIniFile = "connections.ini";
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
    TovixHandsfreeLine l;
    TovixHandsfreeParseLine(line, m_bListRequested.load(), &l);
    if (l.bListAnswer)
    {
        m_bListRequested.store(false);
        if (!l.bLinkOk)
        {
            TovixAlgCoreMessageLimited(&m_sLinkLimiter,
                                       "Handsfree: the unit named a link that is not a number; the previous link "
                                       "stays.",
                                       TOVIX_MESSAGE_WARNING);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_linkMutex);
            qsLinkId = l.qsLink;
        }
        m_pSerial->sendCommand(QStringLiteral("@") + l.qsLink + QStringLiteral(" AT+NREC=0"));
        return;
    }
    if (l.bRing)
        m_bRinging.store(true);
    if (l.bCallStarts)
        m_bCallActive.store(true);
    if (l.bCallEnds)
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
