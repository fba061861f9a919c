#ifndef TOVIX_CONNECTIONS_HANDSFREE_HANDSFREE_H
#define TOVIX_CONNECTIONS_HANDSFREE_HANDSFREE_H

// A Bluetooth hands-free unit on a serial line.  After the port opens the
// page sends "LIST"; the unit's line naming the HFP link ("LIST",
// "CONNECTED" and "HFP" in it) gives the link identifier (its second
// blank-separated field), which every link-addressed command carries after
// "@", and the module answers "@<link> AT+NREC=0" from the serial thread
// (queued there, never waiting).  Until that line comes nothing else is
// looked at.  Afterwards "RING" with a first field "HFP" marks an incoming
// call, "STATUS "call" 1" a call in progress, and "STATUS "call" 0",
// "NO CARRIER" or "ERROR" the end of both.
//
// A link identifier must be digits: another one is refused (the previous
// stays, a rate-limited warning says so), so the unit's output never
// becomes command text.  The phone book is that of phone_book.h under
// "Handsfree".
//
// Threads: lines arrive on the serial thread; the page runs on the GUI
// thread.  The three flags are atomics, the link identifier is guarded by a
// lock.

#include <QString>

#include <atomic>
#include <mutex>

#include "connections/phone/phone_device.h"
#include "core/runtime/message.h"

class TovixConnectionsHandsfree : public TovixPhoneDevice
{
    Q_OBJECT
public:
    explicit TovixConnectionsHandsfree(tTovixAlgCoreMemManagement* psMemParent);
    ~TovixConnectionsHandsfree() override;

    void handleLine(const QString& line) override;

    bool isCallActive() const { return m_bCallActive.load(); }
    bool isListRequested() const { return m_bListRequested.load(); }
    void setListRequested(bool b) { m_bListRequested.store(b); }
    QString linkId() const;

private:
    std::atomic<bool> m_bCallActive{false};
    std::atomic<bool> m_bListRequested{false};
    mutable std::mutex m_linkMutex;
    QString qsLinkId = QStringLiteral("0");
    tTovixAlgCoreMessageLimiter m_sLinkLimiter = {0, 0, 0};
};

#endif
