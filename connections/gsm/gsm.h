#ifndef TOVIX_CONNECTIONS_GSM_GSM_H
#define TOVIX_CONNECTIONS_GSM_GSM_H

// A GSM modem on a serial line that speaks the AT command set: the page
// dials, answers and hangs up through the serial module "GSM"; the module
// notes an incoming call (a received line holding "ring" in any case) and
// keeps the phone book of "connections.ini" (see phone_book.h).
//
// Threads: lines arrive on the serial thread, the page runs on the GUI
// thread; the ringing flag is an atomic.

#include <QObject>
#include <QString>

#include <atomic>

#include "connections/common/common_module.h"
#include "connections/phone/phone_book.h"

class TovixSerialModule;

class TovixConnectionsGsm : public QObject, public TovixConnectionsCommonModule
{
    Q_OBJECT
public:
    explicit TovixConnectionsGsm(tTovixAlgCoreMemManagement* psMemParent);
    // Stops the serial thread and waits for it.
    ~TovixConnectionsGsm() override;

    void newSerialInput() override;
    // One received line, as newSerialInput hands it on.
    void handleLine(const QString& line);

    QString writeIniSection() const;
    void stopSerialThread();

    TovixSerialModule* getSerialModule() const { return m_pSerial; }
    const TovixPhoneBook& phoneBook() const { return m_book; }
    TovixPhoneBook& phoneBook() { return m_book; }
    bool isRinging() const { return m_bRinging.load(); }
    void setRinging(bool b) { m_bRinging.store(b); }

private:
    std::atomic<bool> m_bRinging{false};
    TovixSerialModule* m_pSerial = nullptr;  // owned
    TovixPhoneBook m_book;
};

#endif
