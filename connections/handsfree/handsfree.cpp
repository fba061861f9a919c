#include "connections/handsfree/handsfree.h"

#include "connections/phone/phone_lines.h"
#include "connections/serial/serial_module.h"

TovixConnectionsHandsfree::TovixConnectionsHandsfree(tTovixAlgCoreMemManagement* psMemParent)
    : TovixPhoneDevice(psMemParent, "Handsfree")
{
    m_sLinkLimiter.iIntervalMs = 1000;
}

TovixConnectionsHandsfree::~TovixConnectionsHandsfree()
{
    endSerial();
}

QString TovixConnectionsHandsfree::linkId() const
{
    std::lock_guard<std::mutex> lock(m_linkMutex);
    return qsLinkId;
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
        getSerialModule()->sendCommand(QStringLiteral("@") + l.qsLink + QStringLiteral(" AT+NREC=0"));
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

