#include "connections/gsm/gsm.h"

#include "connections/phone/phone_lines.h"

TovixConnectionsGsm::TovixConnectionsGsm(tTovixAlgCoreMemManagement* psMemParent)
    : TovixPhoneDevice(psMemParent, "GSM")
{
}

TovixConnectionsGsm::~TovixConnectionsGsm()
{
    endSerial();
}

void TovixConnectionsGsm::handleLine(const QString& line)
{
    if (TovixGsmLineRings(line))
        m_bRinging.store(true);
}
