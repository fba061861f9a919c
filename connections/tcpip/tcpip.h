#ifndef TOVIX_CONNECTIONS_TCPIP_TCPIP_H
#define TOVIX_CONNECTIONS_TCPIP_TCPIP_H

// The TCP/IP remote-control server: a thread of its own listens on one
// address and port, serves one client at a time, hands every read (at most
// 1023 bytes, cut at the first NUL) to the remote command interpreter and
// sends the queued replies and processing notifications back.  A further
// client waits as the one pending connection until the current one has
// gone; text queued while no client is there goes to the next one.
//
// Settings: section "Tcpip" of "connections.ini" (ActiveOnStartup, Address,
// Port, Password).  With ActiveOnStartup the server listens on the
// configured address and port from construction on.  The password is a
// setting only: it is never logged, never shown, and it is written back
// between quotes.  A listen on an address other than loopback with the
// empty password is refused (level 3): the protocol travels in the clear
// and without a password anybody on the network could steer the system.
//
// Clients: a connection that has gone (also one that closed before it was
// accepted) is dropped at once and the next one is served without a pause.
// After a failed login ("Pw") the server does not answer that client's
// address again until a wait has passed (RemoteLoginThrottle: doubling from
// 250 ms up to 4 s; reconnecting does not end it); every failure is logged
// with the address and the wait, never with the password.
//
// Threads: the object stays with the thread that made it (the start-up job,
// no event loop); the server thread owns the server and the client socket
// (made and deleted there) and emits every signal, which the page receives
// queued.  The GUI thread calls setServerAddress, startServerThread and
// stopServer; the requested address and port are handed over under a
// lock, the flags are atomics.  The send queue is shared under its own
// lock (replies from the server thread, notifications from the GUI thread).
// A start while the previous thread is still ending waits for it.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "connections/common/common_module.h"
#include "connections/tcpip/login_throttle.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

struct tTovixAlgCore;
class RemoteCommandInterpreter;
class QTcpServer;

class TovixConnectionsTcpip : public QThread, public TovixConnectionsCommonModule
{
    Q_OBJECT

public:
    enum
    {
        // Longest read handed to the interpreter.
        READ_SIZE = 1023,
        // Longest password kept (UTF-8 bytes): its line in the file also
        // holds the key and the quotes.
        PASSWORD_MAX_BYTES = 200,
        // Waits of one pass of the server thread (ms).
        WAIT_MS = 100
    };

    // Reads the "Tcpip" keys of "connections.ini"; with ActiveOnStartup
    // starts the server thread, which then listens on the configured
    // address and port.
    explicit TovixConnectionsTcpip(tTovixAlgCore* psCore);
    // Stops the server thread and waits for it.
    ~TovixConnectionsTcpip() override;

    static const tTovixAlgCoreParamTable* paramTable();

    // The address and port the next start listens on; the port text as an
    // unsigned decimal number (no number: 0, any free port).
    void setServerAddress(const QString& address, const QString& port);
    // Starts the server thread unless it runs (waiting for a thread that is
    // still ending after a stop).
    void startServerThread();
    // The thread ends after its current pass; the server and the client
    // connection are closed.
    void stopServer();

    // Appends text to the send queue (any thread).
    void queueText(const QByteArray& text);
    void queueText(const QString& text) { queueText(text.toLatin1()); }
    // What waits in the send queue (tests).
    QByteArray queuedText() const;

    // Real-time processing started or stopped: told to the client.
    void notifyProcessingStarted();
    void notifyProcessingStopped();

    // The active port (the one the server listens on, once it does) and
    // address.
    int getPort() const;
    QString getAddressText() const;
    bool isActiveOnStartup() const { return bActiveOnStartup; }
    // Started and not stopped.
    bool isServerRunning() const { return m_bRunning.load(std::memory_order_acquire); }
    bool isListening() const { return m_bListening.load(std::memory_order_acquire); }
    bool hasPassword() const;
    // Replaces the password (a setting; tests).  A password holding '%',
    // '"', a line break or more than PASSWORD_MAX_BYTES cannot be kept in
    // the file and is refused with a message (false) that does not show it.
    bool setPassword(const QString& password);

    // The module's section of "connections.ini".
    QString writeIniSection() const;

    RemoteCommandInterpreter* interpreter() const { return m_pInterpreter.get(); }

    // The clock of the waits after failed logins (tests); set before the
    // server thread starts.
    void setLoginClock(RemoteLoginThrottle::Clock clock) { m_loginThrottle.setClock(std::move(clock)); }
    // Counters of the server thread (tests): the milliseconds it paused
    // although a client or a waiting connection was there to serve (the
    // pauses after a failed login count apart, as passes), and the requests
    // it handled.
    int pausedMsWithWork() const { return m_iPausedMsWithWork.load(std::memory_order_acquire); }
    int pausesAfterFailedLogin() const { return m_iPausesAfterFailedLogin.load(std::memory_order_acquire); }
    int requestsHandled() const { return m_iRequestsHandled.load(std::memory_order_acquire); }

signals:
    // A line for the page's connection protocol.
    void newTcpProtocolItem(QString qStrTcpProt);
    // The server began to listen (true) or could not (false; the thread has
    // ended); the text says which.
    void serverStateChanged(bool bListening, QString qText);

protected:
    void run() override;

private:
    bool listen(QTcpServer* pServer);
    // Waits up to iMs or until a stop is requested; bWork: a client or a
    // connection waits meanwhile (counted, see pausedMsWithWork).
    void idle(int iMs, bool bWork);
    QString passwordCopy() const;

    // Settings (the table's fields); the address as configured.
    bool bActiveOnStartup = false;
    QString qsAddress;
    int iPort = 9876;
    QString qsPassword;

    tTovixAlgCore* m_psCore;
    std::unique_ptr<RemoteCommandInterpreter> m_pInterpreter;

    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStopRequest{true};
    std::atomic<bool> m_bStartRequest{false};
    std::atomic<bool> m_bListening{false};
    // Active and requested address and port, the settings fields and the
    // password.
    mutable std::mutex m_settingsMutex;
    QHostAddress m_activeAddress;
    QHostAddress m_requestedAddress;
    int m_iRequestedPort = 0;
    // The send queue.
    mutable std::mutex m_queueMutex;
    QByteArray m_queue;
    // The server thread's waits, cut short by a stop.
    std::mutex m_idleMutex;
    std::condition_variable m_idleCondition;
    // Server thread only (the clock is set before it starts).
    RemoteLoginThrottle m_loginThrottle;
    tTovixAlgCoreMessageLimiter m_sLoginLimiter = {0, 0, 0};
    std::atomic<int> m_iPausedMsWithWork{0};
    std::atomic<int> m_iPausesAfterFailedLogin{0};
    std::atomic<int> m_iRequestsHandled{0};
};

#endif
