#ifndef TOVIX_CONNECTIONS_TCPIP_REMOTE_COMMAND_INTERPRETER_H
#define TOVIX_CONNECTIONS_TCPIP_REMOTE_COMMAND_INTERPRETER_H

// The text protocol of the TCP remote control.  A request is what one read
// of the server delivered (at most 1023 bytes, cut at the first NUL): its
// body (before the first '|'; between the first two '#' when it holds one)
// is split at '%' into commands and each command at ':' into fields (verb,
// dotted path, kind, value).  The reply holds the commands' replies in
// order, joined by '%' and ended by '|'; a read without '|' is answered
// "Error:Transmission" (no '|') and nothing runs.
//
// Verbs: "Pw" (password check), "Get", "Set", "Disco"; anything else
// "Error:Command".  Paths: the processing start and stop
// ("Gui.Pc.startAudioProcessing", "Gui.Pc.stopAudioProcessing", posted to
// the main object as "Tovix.System.Start" / "Tovix.System.Stop"), the
// hardware self test ("AlgCore.Speechenh.Icc.startSelftest" /
// "stopSelftest"), the noise-to-gain mapping of the ICC's noise-dependent
// gain control ("AlgCore.Speechenh.Icc.SplitterEq.NDGC.MappingNoiseGain",
// kind "T_FLOAT[T][B][Q][V]") and its global corrections
// ("AlgStruct.Speechenh.Icc.SplitterEq.NDGC.GlobalCorrection", read only).
// A section that matches nothing is "Error:Path", as is a record of the
// core that does not exist.
//
// Login: with a non-empty password a session must pass "Pw" (compared in
// constant time) before its "Get" and "Set" run; until then they answer
// "Error:Login".  A failed "Pw" ends a session's login, and the further "Pw"
// commands of its request fail unchecked.  With the empty
// password every command runs (meant for loopback only; the server refuses
// any other address without a password).
//
// Mapping writes: the kind's four bracketed numbers (any length) are the
// talkers, mel bands, points and values per point; they are checked
// against the module ("Error:Setup:Talker", "Error:Setup:Sbb",
// "Error:Setup:MappingPoints"; a kind that does not hold four numbers is
// "Error:Setup:Kind"), and every number of the value must be finite
// ("Error:Value"); after an error nothing is written.  The values go
// through the module's own setter, which hands them to the processing at a
// frame boundary.  Talker t goes to loudspeaker |t + s - 1| of seat
// position s = 0 and 1 of row 0.
//
// Threads: requests are interpreted on the server thread; the notifications
// come from the GUI thread.  Both only queue text through the owner's
// locked send queue.  The core's records are reached by direct access, the
// self-test counter and run flag through their atomic accessors.

#include <QByteArray>
#include <QString>

#include "core/runtime/message.h"

struct tTovixAlgCore;
class TovixConnectionsTcpip;

class RemoteCommandInterpreter
{
public:
    // The login state of one connection, and its "Pw" results so far (the
    // server makes a client wait after each failure).
    struct Session
    {
        bool bLoggedIn = false;
        int iFailedLogins = 0;
        int iSucceededLogins = 0;
        // A "Pw" of this request failed: the request's later "Pw" commands
        // fail without a comparison, so one request tries one password.
        bool bFailedInRequest = false;
    };

    // psCore: the core's main record (may be null: every core path answers
    // "Error:Path"); pOwner: the module whose send queue gets replies and
    // notifications (may be null: nothing is queued).
    RemoteCommandInterpreter(tTovixAlgCore* psCore, TovixConnectionsTcpip* pOwner);

    // Interprets the request within the session (null: a session of this
    // request alone), queues the reply to the owner and logs a reply that
    // holds "Error" (a warning, at most one a second).  Returns the reply.
    QByteArray handleRequest(const QByteArray& request, const QString& password, Session* psSession);
    // The reply to one request; nothing queued or logged.
    QByteArray interpret(const QByteArray& request, const QString& password, Session* psSession = nullptr);

    // Queued to the client when the main object has started or stopped the
    // processing.
    void notifyProcessingStarted();
    void notifyProcessingStopped();

    static const char* startedNotification() { return "Info:Gui.Pc.startAudioProcessing:SIGNAL|"; }
    static const char* stoppedNotification() { return "Info:Gui.Pc.stopAudioProcessing:SIGNAL|"; }

    // True when the two texts are equal; the time taken depends on their
    // lengths only, not on where they differ.
    static bool passwordMatches(const QByteArray& given, const QByteArray& expected);

private:
    QByteArray command(const QList<QByteArray>& fields, const QByteArray& password, Session* psSession);
    QByteArray path(bool bSet, const QList<QByteArray>& fields);
    QByteArray selftest(bool bStart);
    QByteArray mapping(bool bSet, const QList<QByteArray>& sections, const QList<QByteArray>& fields);
    QByteArray globalCorrection(const QList<QByteArray>& sections, const QList<QByteArray>& fields);

    tTovixAlgCore* m_psCore;
    TovixConnectionsTcpip* m_pOwner;
    tTovixAlgCoreMessageLimiter m_sErrorLimiter = {0, 0, 0};
};

#endif
