#ifndef TOVIX_CONNECTIONS_ANSWERMA_ANSWERMA_H
#define TOVIX_CONNECTIONS_ANSWERMA_ANSWERMA_H

// The answering machine on a serial line: it takes a telephone call ("PICKUP")
// and ends it ("HANGUP") on command, "RESET" readies it, and it reports its
// state in text lines (answerma_lines.h).  Commands and the bookkeeping of
// the communication-system evaluation's call state run on the caller's
// (GUI) thread; status lines arrive on the serial module's thread.  What the
// two share are single-byte flags and the record's call fields, all written
// through shared_field.h.  The thread base is never started.
//
// Call state written into the evaluation record (may be absent):
//   activate    -> 0, pending cleared (also when already active: a restart
//                  of the evaluation while active ends at 0, flag clear;
//                  "RESET" goes out only when not yet active)
//   deactivate  -> -1, pending cleared (only when active)
//   pickUp      -> 1, ringing and pending cleared
//   hangUp      -> 3, ringing and pending cleared

#include <QString>
#include <QThread>

#include "connections/answerma/answerma_lines.h"
#include "connections/common/common_module.h"

class TovixSerialModule;
struct tTovixAlgCoreSysevalComsys;

class TovixConnectionsAnswerma : public QThread, public TovixConnectionsCommonModule
{
    Q_OBJECT

public:
    // Creates the memory context "ANSWERMA" under psMemParent and the serial
    // module reading its keys with the prefix "ANSWERMA" from pcIniFile; the
    // evaluation record may be null and gets this module as its answering
    // machine.
    TovixConnectionsAnswerma(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreSysevalComsys* psComsys,
                             const char* pcIniFile);
    ~TovixConnectionsAnswerma() override;

    // The evaluation record to report to (may be null), for a core whose
    // evaluation comes up after the connections; this module becomes its
    // answering machine.  Call before any command or line.
    void setEvaluationRecord(tTovixAlgCoreSysevalComsys* psComsys);

    void activate();
    void deactivate();
    void pickUp();
    void hangUp();
    void reset();

    void newSerialInput() override;
    // Ends the serial thread and waits for it (the port is closed); call
    // before the machine goes.
    void stopSerialThread();
    // The module's "connections.ini" section (CRLF line ends).
    QString writeIniSection() const;

    TovixSerialModule* serialModule() const { return m_pSerial; }
    bool isActive() const;
    bool isRinging() const;
    bool isPickedUp() const;
    bool isHungUp() const;

private:
    // Sends the command and moves the call: ringing and the request done.
    void callCommand(const char* pcCommand, int iCallState);

    unsigned char bActive = 0;
    tTovixConnectionsAnswermaFlags m_sFlags = {0, 0, 0};
    tTovixAlgCoreSysevalComsys* m_psComsys;
    TovixSerialModule* m_pSerial = nullptr;
};

#endif
