#ifndef TOVIX_CONNECTIONS_COMMON_COMMON_MODULE_H
#define TOVIX_CONNECTIONS_COMMON_COMMON_MODULE_H

// Second base of every connection module (after QObject or QThread): the
// module's memory context and the one call a serial module makes to the
// device that owns it.
//
// newSerialInput comes on the serial module's own thread, once for every
// complete, non-empty received line, in the order the lines arrived; the
// line is already stored in the serial module (its lastReceivedLine) and the
// serial thread reads nothing further until the call returns.  It never
// comes on the GUI thread: an override locks whatever it shares with the
// GUI, or keeps it to single-byte flags.

#include <QString>

struct tTovixAlgCoreMemManagement;

class TovixConnectionsCommonModule
{
public:
    TovixConnectionsCommonModule() = default;
    virtual ~TovixConnectionsCommonModule() = default;
    TovixConnectionsCommonModule(const TovixConnectionsCommonModule&) = delete;
    TovixConnectionsCommonModule& operator=(const TovixConnectionsCommonModule&) = delete;

    // A complete line has arrived at the serial module this module owns.
    virtual void newSerialInput() {}

    tTovixAlgCoreMemManagement* memoryContext() const { return psMemManagement; }

protected:
    // Kept as the modules have always had them; only the memory context is
    // used.
    bool bFlag = false;
    QString qsModuleName;
    // The context the module's constructor created (torn down by its
    // destructor, not by this base); null until then.
    tTovixAlgCoreMemManagement* psMemManagement = nullptr;
    void* pvSecond = nullptr;
};

#endif
