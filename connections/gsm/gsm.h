#ifndef TOVIX_CONNECTIONS_GSM_GSM_H
#define TOVIX_CONNECTIONS_GSM_GSM_H

// A GSM modem on a serial line that speaks the AT command set: the page
// dials, answers and hangs up through the serial module "GSM"; the module
// notes an incoming call (a received line holding "ring" in any case) and
// keeps the phone book of "connections.ini" (phone_device.h).

#include "connections/phone/phone_device.h"

class TovixConnectionsGsm : public TovixPhoneDevice
{
    Q_OBJECT
public:
    explicit TovixConnectionsGsm(tTovixAlgCoreMemManagement* psMemParent);
    ~TovixConnectionsGsm() override;

    void handleLine(const QString& line) override;
};

#endif
