#ifndef TOVIX_CONNECTIONS_PHONE_PHONE_DEVICE_H
#define TOVIX_CONNECTIONS_PHONE_PHONE_DEVICE_H

// What a telephone device on a serial line (GSM modem, hands-free unit)
// is made of: its memory context (key "GSM" or "Handsfree"), the serial
// module of that name, the phone book under that prefix, the ringing flag
// (an atomic: written on the serial thread, read and cleared on the GUI
// thread), and its section of "connections.ini" (heading, serial settings,
// phone book).  Each device reads its lines in handleLine.
//
// A device ends its serial thread in its own destructor (endSerial), so
// that no line reaches a handler that is already gone.

#include <QObject>
#include <QString>

#include <atomic>

#include "connections/common/common_module.h"
#include "connections/phone/phone_book.h"

class TovixSerialModule;

class TovixPhoneDevice : public QObject, public TovixConnectionsCommonModule
{
    Q_OBJECT
public:
    ~TovixPhoneDevice() override;

    void newSerialInput() override;
    // One received line, on the serial thread.
    virtual void handleLine(const QString& line) = 0;

    QString writeIniSection() const;
    void stopSerialThread();

    TovixSerialModule* getSerialModule() const { return m_pSerial; }
    const TovixPhoneBook& phoneBook() const { return m_book; }
    TovixPhoneBook& phoneBook() { return m_book; }
    bool isRinging() const { return m_bRinging.load(); }
    void setRinging(bool b) { m_bRinging.store(b); }

protected:
    // pcKey: the context's key, the serial module's name and the prefix of
    // the keys; the long name is pcKey + " module".
    TovixPhoneDevice(tTovixAlgCoreMemManagement* psMemParent, const char* pcKey);
    // Stops the serial thread and waits for it.
    void endSerial();

    std::atomic<bool> m_bRinging{false};

private:
    QString m_key;
    TovixSerialModule* m_pSerial = nullptr;  // owned
    TovixPhoneBook m_book;
};

#endif
