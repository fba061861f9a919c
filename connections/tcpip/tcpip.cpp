#include "connections/tcpip/tcpip.h"

#include "connections/tcpip/remote_command_interpreter.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

namespace
{

const char* const kTcpipIniFile = "connections.ini";
const char* const kTcpipPrefix = "Tcpip";
// Column of the values in the written lines ("Tcpip ActiveOnStartup   = ").
const int kTcpipValueColumn = 26;

// A character the configuration file cannot keep in a value, or 0.
QChar tcpipUnkeepable(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('%') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return c;
    return QChar();
}

// UTF-8 cut to iMax bytes at a character boundary.
QString tcpipCutUtf8(const QString& text, int iMax)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= iMax)
        return text;
    int n = iMax;
    while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
        n--;
    bytes.truncate(n);
    return QString::fromUtf8(bytes);
}

// A password the file could not keep (a carriage return inside its line)
// could not be written back: it is not used, and the warning does not show
// it (the table's own refusal would).
int parseTcpipPassword(void* pvField, const char* pcText)
{
    const QString password = tcpipCutUtf8(QString::fromUtf8(pcText), TovixConnectionsTcpip::PASSWORD_MAX_BYTES);
    if (!tcpipUnkeepable(password).isNull())
    {
        TovixAlgCoreMessage("connections.ini: Tcpip Password holds a character a configuration file cannot keep; "
                            "no password is used.",
                            TOVIX_MESSAGE_WARNING);
        static_cast<QString*>(pvField)->clear();
        return 0;
    }
    *static_cast<QString*>(pvField) = password;
    return 0;
}

int parseTcpipAddress(void* pvField, const char* pcText)
{
    *static_cast<QString*>(pvField) = QString::fromUtf8(pcText).left(255);
    return 0;
}

QString describeListen(const QHostAddress& address, int iPort)
{
    return QStringLiteral("IP address %1, port %2").arg(address.toString()).arg(iPort);
}

}  // namespace

const tTovixAlgCoreParamTable* TovixConnectionsTcpip::paramTable()
{
    typedef TovixConnectionsTcpip T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, bActiveOnStartup, "ActiveOnStartup").byDefault(0).column(kTcpipValueColumn),
        TOVIX_PARAM_CUSTOM(T, qsAddress, "Address", parseTcpipAddress, iniFormatQString).bare().column(kTcpipValueColumn),
        TOVIX_PARAM(T, iPort, "Port").byDefault(9876).range(0, 65535).column(kTcpipValueColumn),
        // Quoted: blanks and ';' belong to a password.
        TOVIX_PARAM_CUSTOM(T, qsPassword, "Password", parseTcpipPassword, iniFormatQString).column(kTcpipValueColumn),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("TCP/IP server", kParams);
    return &kTable;
}

TovixConnectionsTcpip::TovixConnectionsTcpip(tTovixAlgCore* psCore) : m_psCore(psCore)
{
    TovixAlgCoreMessage("Initialization of TCP/IP module...", TOVIX_MESSAGE_DEBUG);
    qsModuleName = QStringLiteral("TCP/IP");
    TovixAlgCoreParamTableSetDefaults(paramTable(), this);
    qsAddress = QStringLiteral("127.0.0.1");
    qsPassword.clear();
    if (tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTcpipIniFile))
    {
        TovixAlgCoreParamTableRead(paramTable(), this, kTcpipPrefix, psList, 1, 1.0f);
        TovixAlgCoreConfigFree(psList);
    }
    m_activeAddress = QHostAddress(qsAddress);
    m_requestedAddress = m_activeAddress;
    m_iRequestedPort = iPort;
    m_pInterpreter.reset(new RemoteCommandInterpreter(psCore, this));
    m_bRunning.store(bActiveOnStartup);
    m_bStopRequest.store(!bActiveOnStartup);
    // A server switched on in the file listens on the configured address
    // and port at once, as if Start had been pressed.
    m_bStartRequest.store(bActiveOnStartup);
    if (bActiveOnStartup)
        start();
}

TovixConnectionsTcpip::~TovixConnectionsTcpip()
{
    if (isRunning())
    {
        {
            std::lock_guard<std::mutex> lock(m_idleMutex);
            m_bStopRequest.store(true, std::memory_order_release);
        }
        m_idleCondition.notify_all();
        TovixAlgCoreMessage("Waiting for TCP/IP thread to end...", TOVIX_MESSAGE_DEBUG);
        wait();
    }
    {
        // The thread's last steps were under these locks: taking them makes
        // what it did visible here.
        std::lock_guard<std::mutex> lock(m_idleMutex);
        std::lock_guard<std::mutex> lock2(m_queueMutex);
    }
    m_pInterpreter.reset();
    TovixAlgCoreMessage("TCP/IP module deinitialized.", TOVIX_MESSAGE_DEBUG);
}

void TovixConnectionsTcpip::setServerAddress(const QString& address, const QString& port)
{
    bool bOk = false;
    const uint uPort = port.trimmed().toUInt(&bOk);
    const QHostAddress a(address.trimmed());
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        // The address stays a numeric one: anything else could not be
        // listened on, nor written to the file.
        if (!a.isNull())
            m_requestedAddress = a;
        m_iRequestedPort = bOk && uPort <= 65535u ? static_cast<int>(uPort) : 0;
    }
    if (a.isNull())
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "TCP/IP server: \"%s\" is no numeric IP address; the address stays %s.",
                             address.left(64).toUtf8().constData(), getAddressText().toUtf8().constData());
    m_bStartRequest.store(true, std::memory_order_release);
}

void TovixConnectionsTcpip::startServerThread()
{
    if (m_bRunning.load(std::memory_order_acquire))
        return;
    // A thread still ending after a stop (at most one pass) is waited for,
    // so that the new start is not lost.
    if (isRunning())
        wait();
    m_bStopRequest.store(false, std::memory_order_release);
    m_bRunning.store(true, std::memory_order_release);
    start();
}

void TovixConnectionsTcpip::stopServer()
{
    if (!m_bRunning.exchange(false))
        return;
    {
        std::lock_guard<std::mutex> lock(m_idleMutex);
        m_bStopRequest.store(true, std::memory_order_release);
    }
    m_idleCondition.notify_all();
}

void TovixConnectionsTcpip::queueText(const QByteArray& text)
{
    // A copy of the bytes, never a share of the caller's buffer: appended
    // to an empty queue, a QByteArray would take the caller's data with its
    // count of owners, and the two threads would then release and grow one
    // buffer whose hand-over happens inside Qt, out of the thread
    // sanitizer's sight.
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.append(text.constData(), text.size());
}

QByteArray TovixConnectionsTcpip::queuedText() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue;
}

void TovixConnectionsTcpip::notifyProcessingStarted()
{
    m_pInterpreter->notifyProcessingStarted();
}

void TovixConnectionsTcpip::notifyProcessingStopped()
{
    m_pInterpreter->notifyProcessingStopped();
}

int TovixConnectionsTcpip::getPort() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return iPort;
}

QString TovixConnectionsTcpip::getAddressText() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_activeAddress.isNull() ? qsAddress : m_activeAddress.toString();
}

bool TovixConnectionsTcpip::hasPassword() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return !qsPassword.isEmpty();
}

QString TovixConnectionsTcpip::passwordCopy() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return qsPassword;
}

bool TovixConnectionsTcpip::setPassword(const QString& password)
{
    const QChar c = tcpipUnkeepable(password);
    if (!c.isNull())
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "TCP/IP server: a password cannot hold the character %s; it was not changed.",
                             c == QLatin1Char('%') ? "'%'" : (c == QLatin1Char('"') ? "'\"'" : "line break"));
        return false;
    }
    if (password.toUtf8().size() > PASSWORD_MAX_BYTES)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "TCP/IP server: a password is at most %d bytes long; it was not changed.",
                             int(PASSWORD_MAX_BYTES));
        return false;
    }
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    qsPassword = password;
    return true;
}

QString TovixConnectionsTcpip::writeIniSection() const
{
    QString t;
    t += iniRuleLine(QString());
    t += QStringLiteral("% TCP/IP module settings\r\n");
    t += iniRuleLine(QString());
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    const IniParamWriter w(paramTable(), this, QString::fromLatin1(kTcpipPrefix));
    t += w.line(&bActiveOnStartup);
    t += w.lineWithValue(QString(), &qsAddress,
                         m_activeAddress.isNull() ? QString() : m_activeAddress.toString());
    t += w.line(&iPort);
    // The password cannot hold what the file cannot keep (read from a line,
    // or refused by setPassword), so the quoting writer never has to name
    // it in a warning.
    t += w.lineWithValue(QString(), &qsPassword,
                         tcpipUnkeepable(qsPassword).isNull() ? iniQuotedText(qsPassword) : QStringLiteral("\"\""));
    t += QStringLiteral("\r\n");
    return t;
}

void TovixConnectionsTcpip::idle(int iMs, bool bWork)
{
    if (bWork)
        m_iPausedMsWithWork.fetch_add(iMs, std::memory_order_acq_rel);
    std::unique_lock<std::mutex> lock(m_idleMutex);
    m_idleCondition.wait_for(lock, std::chrono::milliseconds(iMs),
                             [this] { return m_bStopRequest.load(std::memory_order_acquire); });
}

bool TovixConnectionsTcpip::listen(QTcpServer* pServer)
{
    QHostAddress address;
    int iListenPort = 0;
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        m_activeAddress = m_requestedAddress;
        iPort = m_iRequestedPort;
        if (!m_activeAddress.isNull())
            qsAddress = m_activeAddress.toString();
        address = m_activeAddress;
        iListenPort = iPort;
    }
    QString reason;
    if (address.isNull())
        reason = QStringLiteral("no numeric IP address to listen on");
    else if (!address.isLoopback() && passwordCopy().isEmpty())
    {
        // The protocol starts and stops the processing and rewrites gains:
        // off the loopback interface only with a password.
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "TCP/IP server: listening on %s needs a password (Tcpip Password in connections.ini); "
                             "the server does not start.",
                             address.toString().toUtf8().constData());
        reason = QStringLiteral("a password is needed off the loopback interface");
    }
    else if (!pServer->listen(address, static_cast<quint16>(iListenPort)))
        reason = pServer->errorString();
    if (!reason.isEmpty())
    {
        TovixAlgCoreMessage("TCP/IP server couldn't start listening!", TOVIX_MESSAGE_ERROR);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "TCP/IP server: %s (%s).", reason.toUtf8().constData(),
                             describeListen(address, iListenPort).toUtf8().constData());
        emit serverStateChanged(false, QStringLiteral("TCP/IP server couldn't start listening: %1.").arg(reason));
        return false;
    }
    pServer->setMaxPendingConnections(1);
    {
        // Port 0 asked for any free port: the one the system chose.
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        iPort = pServer->serverPort();
        iListenPort = iPort;
    }
    m_bListening.store(true, std::memory_order_release);
    emit serverStateChanged(true, QStringLiteral("TCP/IP server listening at %1.").arg(describeListen(address, iListenPort)));
    return true;
}

void TovixConnectionsTcpip::run()
{
    TovixAlgCoreMessage("TCP/IP thread running.", TOVIX_MESSAGE_DEBUG);
    std::unique_ptr<QTcpServer> pServer(new QTcpServer);
    QTcpSocket* pClient = nullptr;
    QHostAddress peer;
    RemoteCommandInterpreter::Session sSession;
    const QString password = passwordCopy();
    // Every wait below ends early on what it waits for (a connection, data,
    // a stop), so that no pass pauses while there is something to serve.
    while (!m_bStopRequest.load(std::memory_order_acquire))
    {
        if (m_bStartRequest.exchange(false, std::memory_order_acq_rel) && !pServer->isListening())
        {
            if (!listen(pServer.get()))
            {
                // Nothing to serve: the thread ends, and the page shows the
                // server as stopped.
                m_bRunning.store(false, std::memory_order_release);
                break;
            }
        }
        if (pClient == nullptr)
        {
            if (!pServer->isListening())
            {
                idle(WAIT_MS, false);
                continue;
            }
            if (!pServer->hasPendingConnections() && !pServer->waitForNewConnection(WAIT_MS))
                continue;
            pClient = pServer->nextPendingConnection();
            if (pClient == nullptr)
                continue;
            peer = pClient->peerAddress();
            sSession = RemoteCommandInterpreter::Session();
            emit newTcpProtocolItem(QStringLiteral("Client connected"));
        }
        // After a failed login the client's address is not answered (its
        // requests are not even read) until its wait has passed.
        const int64_t iLoginWait = m_loginThrottle.waitMs(peer);
        if (iLoginWait > 0)
        {
            m_iPausesAfterFailedLogin.fetch_add(1, std::memory_order_acq_rel);
            idle(static_cast<int>(iLoginWait < int64_t(WAIT_MS) ? iLoginWait : int64_t(WAIT_MS)), false);
            continue;
        }
        if (pClient->bytesAvailable() > 0 || pClient->waitForReadyRead(WAIT_MS))
        {
            QByteArray request = pClient->read(READ_SIZE);
            const int iNul = request.indexOf('\0');
            if (iNul >= 0)
                request.truncate(iNul);
            const int iFailedBefore = sSession.iFailedLogins;
            const int iSucceededBefore = sSession.iSucceededLogins;
            m_pInterpreter->handleRequest(request, password, &sSession);
            m_iRequestsHandled.fetch_add(1, std::memory_order_acq_rel);
            if (sSession.iSucceededLogins > iSucceededBefore && sSession.iFailedLogins == iFailedBefore)
                m_loginThrottle.succeeded(peer);
            else if (sSession.iFailedLogins > iFailedBefore)
            {
                const int64_t iWait = m_loginThrottle.failed(peer);
                // The address and the count, never what was sent.
                char pcText[160];
                TovixAlgCoreFormatString(pcText, sizeof pcText,
                                         "TCP/IP server: failed login from %s (%d in a row); it is answered again "
                                         "in %lld ms.",
                                         peer.toString().toUtf8().constData(), m_loginThrottle.failures(peer),
                                         static_cast<long long>(iWait));
                TovixAlgCoreMessageLimited(&m_sLoginLimiter, pcText, TOVIX_MESSAGE_WARNING);
            }
        }
        if (pClient->state() == QAbstractSocket::UnconnectedState)
        {
            // Gone (also a connection closed before it was accepted): the
            // next one is served in the next pass, without a pause.
            pClient->close();
            delete pClient;
            pClient = nullptr;
            {
                // What was queued in this pass had nobody to go to; what
                // comes after the line below waits for the next client.
                std::lock_guard<std::mutex> lock(m_queueMutex);
                m_queue.clear();
            }
            emit newTcpProtocolItem(QStringLiteral("Client disconnected"));
            continue;
        }
        QByteArray out;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            out.swap(m_queue);
        }
        if (!out.isEmpty())
        {
            pClient->write(out);
            pClient->waitForBytesWritten(WAIT_MS);
        }
    }
    if (pClient != nullptr)
    {
        pClient->close();
        delete pClient;
    }
    pServer->close();
    pServer.reset();
    // An end asked for by a stop is not announced: the page that asked
    // knows it, and a late signal would meet the next start.
    m_bListening.store(false, std::memory_order_release);
    TovixAlgCoreMessage("TCP/IP thread ending.", TOVIX_MESSAGE_DEBUG);
    {
        // Last step under the locks the destructor takes.
        std::lock_guard<std::mutex> lock(m_idleMutex);
    }
}
