/*
 * Receives GPS text over TCP, one socket per configured source, and keeps the latest position and
 * sensor values of each source for other threads to read. start() moves the object to its own
 * thread, where process() connects the sources and then runs an event loop; arriving bytes go
 * through onReadyRead and handleChunk into the fields of the source. Numbers cross threads by
 * field loads and stores, strings under the textLock of the source. Sources are addressed by index
 * for settings and connections, but by user defined id for the values the core asks for through
 * the service functions at the end.
 */
#include "io/io_gps_async.h"

#include "core/runtime/app_services.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"
#include "io/io_manager.h"
#include "io/io_thread_join.h"
#include "io/io_types.h"

#include <QAbstractEventDispatcher>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

// The section writes the address bare: a blank, quote or "%" would not
// read back as written.
bool ioGpsAddressUsable(const QString& address)
{
    // The test for 127 is needed because isLetterOrNumber also accepts letters beyond ASCII, such
    // as "ä" (228). The colon lets an IPv6 address like "::1" through. "my host" fails at its
    // blank. An empty text passes, since the loop finds nothing to refuse.
    for (const QChar c : address)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                                   c == QLatin1Char(':') || c == QLatin1Char('_')))
            return false;
    return true;
}

namespace
{

// Longest text of a chunk kept for the page (a chunk normally holds a few
// sentences of at most 82 characters).
const int kMaxKeptText = 4096;
// Longest sleep in pause before it looks at bStopRequested again; the wait for a connection is cut
// into the same slices.
const int kSliceMs = 100;

// Indexed by Getter, so the order of the texts must stay the order of the enum values below.
const char* const kGetterTexts[] = {
    "Could not get latitude. Wrong user id",
    "Could not get longitude. Wrong user id",
    "Could not get x-acceleration. Wrong user id",
    "Could not get y-acceleration. Wrong user id",
    "Could not get z-acceleration. Wrong user id",
    "Could not get x-magnetic field. Wrong user id",
    "Could not get y-magnetic field. Wrong user id",
    "Could not get z-magnetic field. Wrong user id",
    "Could not get x-rotational acceleration. Wrong user id",
    "Could not get y-rotational acceleration. Wrong user id",
    "Could not get z-rotational acceleration. Wrong user id",
    "Could not get time since last update. Wrong user id",
};

// The values start at 0 and index both kGetterTexts and m_getterLimiters: a new value needs its
// text at the same place and a limiter of its own.
enum Getter
{
    G_LAT,
    G_LON,
    G_AX,
    G_AY,
    G_AZ,
    G_MX,
    G_MY,
    G_MZ,
    G_RX,
    G_RY,
    G_RZ,
    G_TIME
};

} // namespace

// The QObject gets no parent, because Qt refuses to move an object with a parent to another
// thread, which start() has to do.
IOGpsAsync::IOGpsAsync(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent)
    : QObject(nullptr), IOAsyncAbstract(psMemParent, psProfilerParent)
{
    // Cleared ahead of initDevice, whose last step, readDeviceIni, sets it.
    bDeviceIniRead = false;
    initDevice();
}

IOGpsAsync::~IOGpsAsync()
{
    bStopRequested.store(true);
    if (pDeviceThread != nullptr)
    {
        // The device thread leaves its event loop, closes the sockets (they
        // belong to it) and says so through an atomic flag; the thread then
        // ends.
        ioJoinDeviceThread(pDeviceThread, m_bThreadFinished, [this] {
            // process() sleeps inside processEvents until an event arrives, so the stop flag alone
            // would not be noticed; wakeUp may be called from another thread and makes it return.
            // The dispatcher can be null when the thread has none yet or no longer has one.
            if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance(pDeviceThread))
                pDispatcher->wakeUp();
        });
    }
    else
        disconnectAllSources();
    delete pDeviceThread;
    pDeviceThread = nullptr;
    // Only after the join: the device thread still walks the sources in its closing
    // disconnectAllSources.
    m_sources.clear();
}

// The order matters: createSources makes one source per input, so iNumInputs has to be settled
// first, and readDeviceIni fills the sources that createSources made.
void IOGpsAsync::initDevice()
{
    qsModuleName = QStringLiteral("Asynchronous GPS");
    fSampleRate = 1.0f;
    eAsyncIOType = IO_AGPS;
    logMessage(QStringLiteral("is async. IO module."), TOVIX_MESSAGE_INFO);
    bStopRequested.store(false);
    bDeviceActive.store(false);
    iNumInputs = 1;
    readChannelCounts();
    createSources();
    readDeviceIni();
}

void IOGpsAsync::createSources()
{
    // Replaces the whole list, so a pointer to a source taken earlier ends here. The sources are
    // held by pointer: each contains a mutex and cannot be moved, and its address stays the same
    // while the list grows.
    m_sources.clear();
    for (int i = 0; i < iNumInputs; i++)
    {
        std::unique_ptr<IOGpsAsyncSource> s(new IOGpsAsyncSource);
        s->iId = i;
        // The index serves as the default user id, which makes the defaults unique (0, 1, 2, ...)
        // until io.ini or setUserId changes them. iId itself stays the index and forms the key
        // prefix in io.ini.
        s->iUserDefinedId = i;
        s->qIpAddress = QHostAddress(QHostAddress::LocalHost).toString();
        m_sources.push_back(std::move(s));
    }
}

namespace
{

// A negative id is no id: the receiver keeps its own, without a word.
bool userIdUsable(const tTovixAlgCoreParam*, const char*, const char*, double dValue, double)
{
    return dValue >= 0.0;
}

// At most 255 characters of an address.
int parseAddress(void* pvField, const char* pcText)
{
    // Cut first and checked afterwards: a text of 300 letters is accepted with its first 255 and
    // not refused for its length.
    const QString address = QString::fromUtf8(pcText).left(255);
    // The field is written only after the check, so a refused address leaves the one it held
    // before.
    if (!ioGpsAddressUsable(address))
        return -1;
    *static_cast<QString*>(pvField) = address;
    return 0;
}

}  // namespace

// One table for reading and writing the keys of a source. readDeviceIni picks up a new entry by
// itself, but writeIni lists its lines one by one and needs a line for it too. The written names
// are padded to 18 characters, so that the equal signs stand below each other.
const tTovixAlgCoreParamTable* IOGpsAsync::sourceParamTable()
{
    typedef IOGpsAsyncSource T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iUserDefinedId, "UserDefinedId").min(0).ownerChecks(userIdUsable).written("User Defined Id   "),
        TOVIX_PARAM(T, bActive, "Active").written("Active            "),
        TOVIX_PARAM(T, iConnectionRetries, "ConnectionRetries")
            .min(0)
            .max(IOGpsAsync::kMaxConnectionRetries)
            .written("Connection Retries"),
        TOVIX_PARAM_CUSTOM(T, qIpAddress, "IPAddress", parseAddress, iniFormatQString)
            .bare()
            .written("IP Address        "),
        TOVIX_PARAM(T, iPort, "Port").written("Port              "),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("GPS receiver", kParams);
    return &kTable;
}

// Without io.ini the sources keep the defaults they were made with; the check for unique ids runs
// in either case.
void IOGpsAsync::readDeviceIni()
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("io.ini");
    if (psList != nullptr)
    {
        for (auto& s : m_sources)
        {
            const QByteArray prefix = typeKey().toLatin1() + QByteArray::number(s->iId);
            // Read before the receiver's thread runs; the address under its
            // lock all the same.
            std::lock_guard<std::mutex> lock(s->textLock);
            TovixAlgCoreParamTableRead(sourceParamTable(), s.get(), prefix.constData(), psList, 1, 1.0f);
        }
        TovixAlgCoreConfigFree(psList);
    }
    // Compares every pair. A duplicate is only reported, the ids stay as read: with the ids 0, 3,
    // 3 a request for user id 3 reaches index 1, because sourceByUserId stops at the first match,
    // and index 2 cannot be reached by user id.
    bool bUnique = true;
    for (size_t i = 0; i < m_sources.size(); i++)
        for (size_t j = i + 1; j < m_sources.size(); j++)
            if (m_sources[i]->iUserDefinedId == m_sources[j]->iUserDefinedId)
                bUnique = false;
    if (!bUnique)
        logMessage(QStringLiteral("One or more user Id is not setup to be unique.          will result in undesired "
                                  "behavior"),
                   TOVIX_MESSAGE_ERROR);
    // Set even when the file could not be loaded: it says that the attempt was made.
    bDeviceIniRead = true;
}

int IOGpsAsync::start()
{
    // The thread is made once and kept until the destructor, so a second start does nothing.
    if (pDeviceThread != nullptr)
        return 0;
    pDeviceThread = new QThread();
    connect(pDeviceThread, &QThread::started, this, &IOGpsAsync::process);
    pDeviceThread->setObjectName(qsModuleName + QStringLiteral(" processing"));
    // Has to happen before the thread starts and on the thread the object still belongs to, since
    // Qt lets an object be pushed away only from its own thread. From here on, queued calls to
    // this object run on the device thread, and process() runs there when the thread reports its
    // start.
    moveToThread(pDeviceThread);
    // Cleared here, so that a caller that waits for the pass right after the
    // start does not find the state before the pass began.
    bConnectionPassDone.store(false);
    pDeviceThread->start();
    return 0;
}

// Connections are made on the device's own thread only: a caller (the GUI)
// never waits for a connection attempt.  Requests queue behind a pass that
// runs; without a thread, the start's own pass connects every active source.
bool IOGpsAsync::runsOnDeviceThread(const char* pcSlot, int iId)
{
    // The result tells the caller who does the work: false means the caller does it now, true
    // means it was queued or is left to the pass of a thread just started. Either way a caller on
    // another thread does not wait for the connection.
    if (pDeviceThread != nullptr && QThread::currentThread() == pDeviceThread)
        return false;  // already there: the caller runs the request itself
    if (pDeviceThread == nullptr)
    {
        start();
        return true;
    }
    // By name, with the index by value: nothing of the caller's is read on
    // the device thread.
    if (iId < 0)
        QMetaObject::invokeMethod(this, pcSlot, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, pcSlot, Qt::QueuedConnection, Q_ARG(int, iId));
    return true;
}

// On a running device thread the pass is queued to it by name: the call is
// then made and handed over inside Qt, under Qt's own lock, and nothing made
// on this thread is read on the device thread.
int IOGpsAsync::reconnect()
{
    // The slot is looked up by this text at run time, so renaming the slot without changing the
    // text compiles but the call no longer arrives.
    if (!runsOnDeviceThread("reconnectAllSources"))
        reconnectAllSources();
    return 0;
}

// From another thread this returns before the sockets are closed. The method hides
// QObject::disconnect within the class, which is why the signal handlers are removed with the
// qualified name.
int IOGpsAsync::disconnect()
{
    if (pDeviceThread == nullptr || QThread::currentThread() == pDeviceThread)
        disconnectAllSources();  // nothing is connected without the thread
    else
        QMetaObject::invokeMethod(this, "disconnectAllSources", Qt::QueuedConnection);
    return 0;
}

// Sets flags only, as deactivate clears them: the sockets stay as they are, and sentences are
// still received and parsed while the device is inactive.
void IOGpsAsync::activate()
{
    bDeviceActive.store(true);
    TovixAlgCoreFieldStore(&bProcessingActive, 1);
}

void IOGpsAsync::deactivate()
{
    bDeviceActive.store(false);
    TovixAlgCoreFieldStore(&bProcessingActive, 0);
}

// Runs on the device thread for the whole life of that thread: first the connection pass, then the
// event loop, and on a stop request the closing of the sockets.
void IOGpsAsync::process()
{
    bConnectionPassDone.store(false);
    for (int i = 0; i < numSources() && !bStopRequested.load(); i++)
        connectSource(i);
    // Set before the signal, so that a receiver of finished() finds the pass done. It is also set
    // when a stop request cut the pass short, and when sources failed to connect;
    // hasConnectionFailed tells the outcome of a single source.
    bConnectionPassDone.store(true);
    emit finished();
    // The device's own event loop: sockets and requests until destruction.
    QAbstractEventDispatcher* pDispatcher = QThread::currentThread()->eventDispatcher();
    // Each return from processEvents leads to a new look at the stop flag. Queued reconnect and
    // connect requests are carried out inside this call, so while one runs no other event is
    // handled.
    while (!bStopRequested.load() && pDispatcher != nullptr)
        pDispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Closed here because a socket may be used and deleted only on the thread it belongs to.
    disconnectAllSources();
    // After the sockets are gone, because the destructor relies on this flag to know that the
    // device thread has finished with them.
    m_bThreadFinished.store(true);
    // The started signal is emitted before the thread enters its own exec(). A quit() at this
    // point makes that exec() return at once, so the thread ends.
    QThread::currentThread()->quit();
}

void IOGpsAsync::socketConnected()
{
    logMessage(QStringLiteral("Connection established!"), TOVIX_MESSAGE_INFO);
}

// Sleeps without handling events, so the sockets of this thread are not served meanwhile. 1000 ms
// become ten sleeps of 100 ms and 5 ms a single short one; zero or less returns at once.
void IOGpsAsync::pause(int iMs)
{
    for (int left = iMs; left > 0 && !bStopRequested.load(); left -= kSliceMs)
        QThread::msleep(static_cast<unsigned long>(left < kSliceMs ? left : kSliceMs));
}

// Runs on the device thread and blocks it until the source is connected or the attempts are used
// up. iId must be a valid index, which the callers see to. Every connectionStarted is followed by
// one connectionFinished, also for an inactive source and after a failure, so a listener can pair
// the two.
void IOGpsAsync::connectSource(int iId)
{
    IOGpsAsyncSource* s = m_sources[static_cast<size_t>(iId)].get();
    emit connectionStarted(iId);
    // Cleared before the look at bActive, so that a source switched off does not go on showing the
    // failure of an earlier pass.
    TovixAlgCoreFieldStore(&s->bConnectionFailed, 0);
    if (!TovixAlgCoreFieldLoad(&s->bActive))
    {
        emit connectionFinished(iId);
        return;
    }
    if (s->pSocket == nullptr)
    {
        // Made here and not in createSources, so that the socket belongs to the device thread. It
        // has no parent; disconnectSource deletes it.
        s->pSocket = new QTcpSocket();
        // The socket's own buffer is bounded; a receiver that floods is read
        // in pieces.
        s->pSocket->setReadBufferSize(64 * 1024);
    }
    // Half a line left from an earlier connection must not be joined to the first bytes of the new
    // one.
    s->lines.clear();
    QTcpSocket* pSocket = s->pSocket;
    // A socket kept from an earlier pass (a connect triggered on a source
    // that is connected) gets its handlers once, not once more per pass.
    QObject::disconnect(pSocket, nullptr, this, nullptr);
    connect(pSocket, &QTcpSocket::connected, this, &IOGpsAsync::socketConnected);
    connect(pSocket, &QTcpSocket::readyRead, this, [this, iId] { onReadyRead(iId); }, Qt::DirectConnection);
    // The settings are copied once for this pass: a change made while the attempts run counts from
    // the next pass on.
    const QString address = getIpAddress(iId);
    const int iPort = getPort(iId);
    const int iRetries = getConnectionRetries(iId);
    const quint16 port = static_cast<quint16>(iPort & 0xffff);
    logMessage(QStringLiteral("Connecting to %1:%2...").arg(address).arg(iPort), TOVIX_MESSAGE_INFO);
    pause(5);
    int a = 0;
    // iRetries is the number of attempts in all, not of those after the first: 3 allows three
    // calls of connectToHost. With 0 none is made, and a source that is not yet connected ends up
    // as failed. A socket still connected from an earlier pass skips the loop and is kept.
    while (a < iRetries && pSocket->state() != QAbstractSocket::ConnectedState &&
           !bStopRequested.load())
    {
        ++a;
        emit connectionProgress(iId, a, iRetries);
        pause(5);
        pSocket->connectToHost(address, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
        // In slices, so that a stop request ends the wait.
        bool bConnected = false;
        for (int left = m_iSocketTimeoutMs; left > 0 && !bStopRequested.load(); left -= kSliceMs)
        {
            bConnected = pSocket->waitForConnected(left < kSliceMs ? left : kSliceMs);
            if (bConnected || pSocket->state() == QAbstractSocket::UnconnectedState)
                break;
        }
        if (!bConnected)
        {
            logMessage(QStringLiteral("Retrying %1/%2 ...").arg(a).arg(iRetries), TOVIX_MESSAGE_INFO);
            // connectToHost does not accept a socket that is still looking up or connecting, so
            // the pending attempt is dropped before the next one.
            if (pSocket->state() != QAbstractSocket::UnconnectedState)
                pSocket->abort();
        }
    }
    if (pSocket->state() != QAbstractSocket::ConnectedState)
    {
        // Deletes the socket, so pSocket must not be used below this call; s stays valid.
        disconnectSource(iId);
        logMessage(QStringLiteral("Could not establish connection (UID %1).").arg(getUserId(iId)),
                   TOVIX_MESSAGE_WARNING);
        // Stored before the signal, so that a slot that asks hasConnectionFailed sees the failure.
        TovixAlgCoreFieldStore(&s->bConnectionFailed, 1);
        pause(5);
        emit connectionFailed(iId);
    }
    emit connectionFinished(iId);
}

// Closes politely first and by force after m_iSocketTimeoutMs, then deletes the socket; the next
// connectSource makes a new one. A source without a socket is reported as disconnected as well.
void IOGpsAsync::disconnectSource(int iId)
{
    IOGpsAsyncSource* s = m_sources[static_cast<size_t>(iId)].get();
    logMessage(QStringLiteral("Disconnecting ..."), TOVIX_MESSAGE_INFO);
    QTcpSocket* pSocket = s->pSocket;
    bool bUnconnected = true;
    if (pSocket != nullptr)
    {
        // The handlers go first, so that data arriving while the connection closes no longer
        // reaches onReadyRead.
        QObject::disconnect(pSocket, nullptr, this, nullptr);
        if (pSocket->state() != QAbstractSocket::UnconnectedState)
        {
            pSocket->disconnectFromHost();
            // The state is looked at again because disconnectFromHost may finish at once when
            // nothing is left to send, and there is then nothing to wait for.
            if (pSocket->state() != QAbstractSocket::UnconnectedState &&
                !pSocket->waitForDisconnected(m_iSocketTimeoutMs))
            {
                pSocket->abort();
                pSocket->close();
            }
        }
        // Read before the delete, since the message below still needs the outcome.
        bUnconnected = pSocket->state() == QAbstractSocket::UnconnectedState;
        delete pSocket;
        s->pSocket = nullptr;
    }
    s->lines.clear();
    if (bUnconnected)
        logMessage(QStringLiteral("Disconnected."), TOVIX_MESSAGE_INFO);
    else
        logMessage(QStringLiteral("Could not disconnect!"), TOVIX_MESSAGE_WARNING);
}

// For an inactive source this amounts to a disconnect, because connectSource returns early. When a
// stop is requested during the pause, connectSource makes no attempt and an active source is
// marked as failed.
void IOGpsAsync::reconnectSource(int iId)
{
    logMessage(QStringLiteral("Reconnecting ..."), TOVIX_MESSAGE_INFO);
    disconnectSource(iId);
    pause(1000);
    connectSource(iId);
}

void IOGpsAsync::connectAllSources()
{
    for (int i = 0; i < numSources(); i++)
        connectSource(i);
}

void IOGpsAsync::disconnectAllSources()
{
    for (int i = 0; i < numSources(); i++)
        disconnectSource(i);
}

void IOGpsAsync::reconnectAllSources()
{
    // One source after the other, each with its pause of a second: three sources take at least
    // three seconds, during which the device thread handles no events.
    for (int i = 0; i < numSources(); i++)
        reconnectSource(i);
}

void IOGpsAsync::triggerConnect(int iId)
{
    // Checked on the thread of the caller too, so a wrong index is reported at once and never
    // queued.
    if (!validIndex(iId))
    {
        logMessage(QStringLiteral("Not able to trigger reconnect. Wrong GPS id."), TOVIX_MESSAGE_WARNING);
        return;
    }
    // From another thread this same slot is queued by name; when it runs again on the device
    // thread, the test yields false and the connection is made there.
    if (!runsOnDeviceThread("triggerConnect", iId))
        connectSource(iId);
}

void IOGpsAsync::triggerDisconnect(int iId)
{
    if (!validIndex(iId))
    {
        logMessage(QStringLiteral("Not able to trigger reconnect. Wrong GPS id."), TOVIX_MESSAGE_WARNING);
        return;
    }
    disconnectSource(iId);
}

void IOGpsAsync::triggerReconnect(int iId)
{
    if (!validIndex(iId))
    {
        logMessage(QStringLiteral("Not able to trigger reconnect. Wrong GPS id."), TOVIX_MESSAGE_WARNING);
        return;
    }
    // As in triggerConnect, but an existing connection is closed first.
    if (!runsOnDeviceThread("triggerReconnect", iId))
        reconnectSource(iId);
}

void IOGpsAsync::onReadyRead(int iId)
{
    IOGpsAsyncSource* s = m_sources[static_cast<size_t>(iId)].get();
    if (s->pSocket == nullptr)
        return;
    // Takes whatever has arrived, which may be part of a sentence or several of them; handleChunk
    // puts the lines together.
    const QByteArray chunk = s->pSocket->readAll();
    {
        std::lock_guard<std::mutex> lock(s->textLock);
        // Only the text for display is cut: of a chunk of 5000 bytes the first 4096 are kept here,
        // while handleChunk gets all 5000.
        s->sRmc.qLastText = QString::fromUtf8(chunk.left(kMaxKeptText));
    }
    // Emitted after the lock is released: a slot connected directly that calls getLastReceivedText
    // would otherwise wait for ever on the mutex this thread holds. The sentences are parsed
    // afterwards, so such a slot sees the new text but still the earlier values.
    emit newInput(iId);
    handleChunk(iId, chunk);
}

// Feeds one chunk to the line buffer of the source and parses the lines that it completes. True
// when at least one sentence was taken over, even if others in the same chunk were bad.
bool IOGpsAsync::handleChunk(int iId, const QByteArray& chunk)
{
    if (!validIndex(iId))
        return false;
    IOGpsAsyncSource* s = m_sources[static_cast<size_t>(iId)].get();
    int iDropped = 0;
    const QList<QByteArray> lines = s->lines.feed(chunk, &iDropped);
    // Shares its limiter with the message for bad checksums below, so both causes together count
    // against one limit and a noisy line does not flood the log.
    if (iDropped > 0)
        TovixAlgCoreMessageLimited(&m_checksumLimiter,
                                   (qsModuleName + QStringLiteral(": NMEA STRING CHECKSUM ERROR!")).toUtf8().constData(),
                                   TOVIX_MESSAGE_WARNING);
    bool bHandled = false;
    for (const QByteArray& line : lines)
    {
        const IONmeaSentence e = ioNmeaParseLine(line, &s->sRmc, &s->sSensors);
        if (e == IO_NMEA_BAD_CHECKSUM)
            TovixAlgCoreMessageLimited(
                &m_checksumLimiter, (qsModuleName + QStringLiteral(": NMEA STRING CHECKSUM ERROR!")).toUtf8().constData(),
                TOVIX_MESSAGE_WARNING);
        else if (e != IO_NMEA_NONE)
            bHandled = true;
    }
    // Set by a handled sentence, cleared only when taken: a chunk without a
    // whole sentence does not hide data that was not taken yet.
    if (bHandled)
        TovixAlgCoreFieldStore(&s->bNewData, 1);
    return bHandled;
}

bool IOGpsAsync::hasNewData() const
{
    for (const auto& s : m_sources)
        if (TovixAlgCoreFieldLoad(&s->bNewData))
            return true;
    return false;
}

void IOGpsAsync::takeNewRmcData(IOGpsAsyncRmcData* psData)
{
    // Without new data *psData keeps what it held, so the caller may pass its last record again.
    if (psData == nullptr || !hasNewData() || m_sources.empty())
        return;
    *psData = rmcData(0);
    for (auto& s : m_sources)
        TovixAlgCoreFieldStore(&s->bNewData, 0);
}

// Copies field by field, so a new member of the record has to be added here too. The numbers are
// loaded singly and not under one lock: the copy is not a snapshot of one sentence. A wrong index
// gives a default record.
IOGpsAsyncRmcData IOGpsAsync::rmcData(int iId) const
{
    IOGpsAsyncRmcData d;
    if (!validIndex(iId))
        return d;
    const IOGpsAsyncSource* s = m_sources[static_cast<size_t>(iId)].get();
    const IOGpsAsyncRmcData& r = s->sRmc;
    d.iHours = TovixAlgCoreFieldLoad(&r.iHours);
    d.iMinutes = TovixAlgCoreFieldLoad(&r.iMinutes);
    d.fSeconds = TovixAlgCoreFieldLoad(&r.fSeconds);
    d.iYear = TovixAlgCoreFieldLoad(&r.iYear);
    d.iMonth = TovixAlgCoreFieldLoad(&r.iMonth);
    d.iDay = TovixAlgCoreFieldLoad(&r.iDay);
    d.fLatitude = TovixAlgCoreFieldLoad(&r.fLatitude);
    d.fLongitude = TovixAlgCoreFieldLoad(&r.fLongitude);
    d.fSpeed = TovixAlgCoreFieldLoad(&r.fSpeed);
    // Needed for the string only, which cannot be read by a field load while onReadyRead replaces
    // it.
    std::lock_guard<std::mutex> lock(s->textLock);
    d.qLastText = r.qLastText;
    return d;
}

// Works like rmcData, but needs no lock because the fields copied are all plain values.
IOGpsAsyncSensorData IOGpsAsync::sensorData(int iId) const
{
    IOGpsAsyncSensorData d;
    if (!validIndex(iId))
        return d;
    const IOGpsAsyncSensorData& r = m_sources[static_cast<size_t>(iId)]->sSensors;
    d.fAccelerationX = TovixAlgCoreFieldLoad(&r.fAccelerationX);
    d.fAccelerationY = TovixAlgCoreFieldLoad(&r.fAccelerationY);
    d.fAccelerationZ = TovixAlgCoreFieldLoad(&r.fAccelerationZ);
    d.fMagneticFieldX = TovixAlgCoreFieldLoad(&r.fMagneticFieldX);
    d.fMagneticFieldY = TovixAlgCoreFieldLoad(&r.fMagneticFieldY);
    d.fMagneticFieldZ = TovixAlgCoreFieldLoad(&r.fMagneticFieldZ);
    d.fRotationX = TovixAlgCoreFieldLoad(&r.fRotationX);
    d.fRotationY = TovixAlgCoreFieldLoad(&r.fRotationY);
    d.fRotationZ = TovixAlgCoreFieldLoad(&r.fRotationZ);
    d.iTimeSinceLastUpdate = TovixAlgCoreFieldLoad(&r.iTimeSinceLastUpdate);
    d.bAccelerationFlag = TovixAlgCoreFieldLoad(&r.bAccelerationFlag);
    return d;
}

// Searches by the id the user assigned, not by index, and returns the first match or null. The
// pointer is owned by m_sources and must not be kept beyond a new createSources.
IOGpsAsyncSource* IOGpsAsync::sourceByUserId(int iUserId) const
{
    for (const auto& s : m_sources)
        if (TovixAlgCoreFieldLoad(&s->iUserDefinedId) == iUserId)
            return s.get();
    return nullptr;
}

// Reports through a limiter per getter: a caller that polls with a wrong id in every frame does
// not fill the log, and one quantity does not silence the message of another.
float IOGpsAsync::wrongUserId(int iGetter)
{
    const QByteArray text = (qsModuleName + QStringLiteral(": ") + QLatin1String(kGetterTexts[iGetter])).toUtf8();
    TovixAlgCoreMessageLimited(&m_getterLimiters[iGetter], text.constData(), TOVIX_MESSAGE_WARNING);
    return -1.0f;
}

// Builds a getter that finds the source by user id and loads one field; member is the path inside
// the source, such as sRmc.fLatitude. An unknown id is logged and gives -1.
#define TOVIX_GPS_GETTER(name, getter, member)                                                                        \
    float IOGpsAsync::name(int iUserId)                                                                                \
    {                                                                                                                  \
        const IOGpsAsyncSource* s = sourceByUserId(iUserId);                                                           \
        return s != nullptr ? TovixAlgCoreFieldLoad(&s->member) : wrongUserId(getter);                                 \
    }

// The enum value selects the warning text, so it has to name the same quantity as the member
// beside it.
TOVIX_GPS_GETTER(getLatitude, G_LAT, sRmc.fLatitude)
TOVIX_GPS_GETTER(getLongitude, G_LON, sRmc.fLongitude)
TOVIX_GPS_GETTER(getAccelerationX, G_AX, sSensors.fAccelerationX)
TOVIX_GPS_GETTER(getAccelerationY, G_AY, sSensors.fAccelerationY)
TOVIX_GPS_GETTER(getAccelerationZ, G_AZ, sSensors.fAccelerationZ)
TOVIX_GPS_GETTER(getMagneticFieldX, G_MX, sSensors.fMagneticFieldX)
TOVIX_GPS_GETTER(getMagneticFieldY, G_MY, sSensors.fMagneticFieldY)
TOVIX_GPS_GETTER(getMagneticFieldZ, G_MZ, sSensors.fMagneticFieldZ)
TOVIX_GPS_GETTER(getRotationalAccelerationX, G_RX, sSensors.fRotationX)
TOVIX_GPS_GETTER(getRotationalAccelerationY, G_RY, sSensors.fRotationY)
TOVIX_GPS_GETTER(getRotationalAccelerationZ, G_RZ, sSensors.fRotationZ)

#undef TOVIX_GPS_GETTER

int IOGpsAsync::getTimeSinceLastUpdate(int iUserId)
{
    const IOGpsAsyncSource* s = sourceByUserId(iUserId);
    if (s == nullptr)
    {
        // Called for the message alone; its float result is dropped because this getter returns an
        // int.
        wrongUserId(G_TIME);
        return -1;
    }
    return TovixAlgCoreFieldLoad(&s->sSensors.iTimeSinceLastUpdate);
}

// Takes a user id, whereas isSourceActive takes an index: if index 0 has the user id 7,
// isActive(7) and isSourceActive(0) ask the same source. An unknown id counts as inactive.
bool IOGpsAsync::isActive(int iUserId) const
{
    const IOGpsAsyncSource* s = sourceByUserId(iUserId);
    return s != nullptr && TovixAlgCoreFieldLoad(&s->bActive) != 0;
}

bool IOGpsAsync::isSourceActive(int iId) const
{
    return validIndex(iId) && TovixAlgCoreFieldLoad(&m_sources[static_cast<size_t>(iId)]->bActive) != 0;
}

bool IOGpsAsync::hasConnectionFailed(int iId) const
{
    return validIndex(iId) && TovixAlgCoreFieldLoad(&m_sources[static_cast<size_t>(iId)]->bConnectionFailed) != 0;
}

int IOGpsAsync::getUserId(int iId) const
{
    return validIndex(iId) ? TovixAlgCoreFieldLoad(&m_sources[static_cast<size_t>(iId)]->iUserDefinedId) : -1;
}

QString IOGpsAsync::getLastReceivedText(int iId) const
{
    if (!validIndex(iId))
        return QStringLiteral("ERROR! WRONG ID!");
    const IOGpsAsyncSource* s = m_sources[static_cast<size_t>(iId)].get();
    // The string is copied for the return value while the lock is held, so the caller's text does
    // not change with the next chunk.
    std::lock_guard<std::mutex> lock(s->textLock);
    return s->sRmc.qLastText;
}

int IOGpsAsync::getConnectionRetries(int iId) const
{
    return validIndex(iId) ? TovixAlgCoreFieldLoad(&m_sources[static_cast<size_t>(iId)]->iConnectionRetries) : -1;
}

QString IOGpsAsync::getIpAddress(int iId) const
{
    if (!validIndex(iId))
        return QStringLiteral("ERROR");
    const IOGpsAsyncSource* s = m_sources[static_cast<size_t>(iId)].get();
    std::lock_guard<std::mutex> lock(s->textLock);
    return s->qIpAddress;
}

int IOGpsAsync::getPort(int iId) const
{
    return validIndex(iId) ? TovixAlgCoreFieldLoad(&m_sources[static_cast<size_t>(iId)]->iPort) : -1;
}

// Changes the setting only. A connection that is open stays open when the source is switched off;
// connectSource looks at the flag at its next pass.
void IOGpsAsync::setSourceActive(int iId, bool bActive)
{
    if (!validIndex(iId))
    {
        logMessage(QStringLiteral("Could not set active state of GPS!"), TOVIX_MESSAGE_WARNING);
        return;
    }
    TovixAlgCoreFieldStore(&m_sources[static_cast<size_t>(iId)]->bActive, bActive ? 1 : 0);
}

void IOGpsAsync::setConnectionRetries(int iId, int iRetries)
{
    if (!validIndex(iId))
    {
        logMessage(QStringLiteral("Could not set number of connection retries of GPS!"), TOVIX_MESSAGE_WARNING);
        return;
    }
    // Keeps the range the parameter table demands of io.ini: -2 becomes 0, and anything above
    // kMaxConnectionRetries becomes that limit.
    TovixAlgCoreFieldStore(&m_sources[static_cast<size_t>(iId)]->iConnectionRetries,
                           std::min(std::max(iRetries, 0), kMaxConnectionRetries));
}

void IOGpsAsync::setIpAddress(int iId, const QString& address)
{
    if (!validIndex(iId))
    {
        logMessage(QStringLiteral("Could not set adress of GPS!"), TOVIX_MESSAGE_WARNING);
        return;
    }
    if (!ioGpsAddressUsable(address))
    {
        logMessage(QStringLiteral("Could not set adress of GPS: not a host name or address."), TOVIX_MESSAGE_WARNING);
        return;
    }
    IOGpsAsyncSource* s = m_sources[static_cast<size_t>(iId)].get();
    std::lock_guard<std::mutex> lock(s->textLock);
    // An open connection keeps its old peer; the address takes effect the next time connectSource
    // has to connect.
    s->qIpAddress = address;
}

void IOGpsAsync::setPort(int iId, int iPort)
{
    if (!validIndex(iId))
    {
        logMessage(QStringLiteral("Could not set port of GPS!"), TOVIX_MESSAGE_WARNING);
        return;
    }
    TovixAlgCoreFieldStore(&m_sources[static_cast<size_t>(iId)]->iPort, iPort);
}

void IOGpsAsync::setUserId(int iId, int iUserId)
{
    if (!validIndex(iId))
    {
        logMessage(QStringLiteral("Could not set new user id of GPS!"), TOVIX_MESSAGE_WARNING);
        return;
    }
    TovixAlgCoreFieldStore(&m_sources[static_cast<size_t>(iId)]->iUserDefinedId, iUserId);
}

// Builds the section as text and writes no file itself. The keys come from the table that
// readDeviceIni reads with, the values from the sources as they stand now.
QString IOGpsAsync::writeIni()
{
    const QString K = typeKey();
    const QString I = QStringLiteral("   ");
    QString t;
    t += iniSectionHeader(QString(), QStringLiteral("Asynchronous GPS"));
    t += generateIniSection();
    t += QStringLiteral("\r\n");
    for (int j = 0; j < numSources(); j++)
    {
        // Values through the receiver's guarded getters; the lines end in a
        // bare line feed.
        const IOGpsAsyncSource* s = m_sources[static_cast<size_t>(j)].get();
        const IniParamWriter w(sourceParamTable(), s, K + QLatin1Char(' ') + QString::number(j));
        // The address of the field serves to find its key in the table; the value is passed
        // separately, so that it is not read through the bare pointer.
        auto line = [&](const void* pv, const QString& value) {
            return I + w.key(pv) + QStringLiteral(" = ") + value + QLatin1Char('\n');
        };
        t += iniSubsectionLine(I, QStringLiteral("Settings for GPS No. ") + QString::number(j));
        t += line(&s->iUserDefinedId, QString::number(getUserId(j)));
        t += line(&s->bActive, iniBoolText(isSourceActive(j)));
        t += line(&s->iConnectionRetries, QString::number(getConnectionRetries(j)));
        t += line(&s->qIpAddress, getIpAddress(j));
        t += line(&s->iPort, QString::number(getPort(j)));
    }
    t += QStringLiteral("\r\n");
    return t;
}

// --------------------------------------------------------- the core's services

int IOGpsAsyncServiceRead(void* pvIoManager, int iUserId, int eQuantity, double* pdValue)
{
    // Every return of -1 leaves *pdValue untouched: a null argument, no GPS device in the manager
    // or an unknown quantity.
    if (pvIoManager == nullptr || pdValue == nullptr)
        return -1;
    // The pointer must have been an IOManager* when it became a void*, since static_cast cannot
    // check it. The dynamic_cast yields null when no device was found or it is of another class.
    IOGpsAsync* pGps = dynamic_cast<IOGpsAsync*>(static_cast<IOManager*>(pvIoManager)->findAsyncIOByType(IO_AGPS));
    if (pGps == nullptr)
        return -1;
    // An unknown user id is not an error at this level: the getter logs it, *pdValue becomes -1
    // and the function still returns 0.
    switch (eQuantity)
    {
    case TOVIX_GPS_ACCELERATION_X: *pdValue = pGps->getAccelerationX(iUserId); break;
    case TOVIX_GPS_ACCELERATION_Y: *pdValue = pGps->getAccelerationY(iUserId); break;
    case TOVIX_GPS_ACCELERATION_Z: *pdValue = pGps->getAccelerationZ(iUserId); break;
    case TOVIX_GPS_ROTATIONAL_ACCELERATION_X: *pdValue = pGps->getRotationalAccelerationX(iUserId); break;
    case TOVIX_GPS_ROTATIONAL_ACCELERATION_Y: *pdValue = pGps->getRotationalAccelerationY(iUserId); break;
    case TOVIX_GPS_ROTATIONAL_ACCELERATION_Z: *pdValue = pGps->getRotationalAccelerationZ(iUserId); break;
    case TOVIX_GPS_MAGNETIC_FIELD_X: *pdValue = pGps->getMagneticFieldX(iUserId); break;
    case TOVIX_GPS_MAGNETIC_FIELD_Y: *pdValue = pGps->getMagneticFieldY(iUserId); break;
    case TOVIX_GPS_MAGNETIC_FIELD_Z: *pdValue = pGps->getMagneticFieldZ(iUserId); break;
    case TOVIX_GPS_LATITUDE: *pdValue = pGps->getLatitude(iUserId); break;
    case TOVIX_GPS_LONGITUDE: *pdValue = pGps->getLongitude(iUserId); break;
    case TOVIX_GPS_TIME_SINCE_LAST_UPDATE: *pdValue = pGps->getTimeSinceLastUpdate(iUserId); break;
    default: return -1;
    }
    return 0;
}

bool IOGpsAsyncServiceIsActive(void* pvIoManager, int iUserId)
{
    if (pvIoManager == nullptr)
        return false;
    const IOGpsAsync* pGps =
        dynamic_cast<const IOGpsAsync*>(static_cast<IOManager*>(pvIoManager)->findAsyncIOByType(IO_AGPS));
    return pGps != nullptr && pGps->isActive(iUserId);
}

namespace
{

// Adapts the signature: the hook passes the enum type, the service function takes an int.
int serviceGpsRead(void* pvIoManager, int iUserId, TovixGpsQuantity eQuantity, double* pdValue)
{
    return IOGpsAsyncServiceRead(pvIoManager, iUserId, eQuantity, pdValue);
}

void serviceSetAnalogAgcActive(void* pvIoManager, bool bOn)
{
    if (pvIoManager != nullptr)
        static_cast<IOManager*>(pvIoManager)->setAnalogGainControlActive(bOn);
}

// Filled by position, so the order must follow the members of TovixAppServiceHooks; the first hook
// is left null.
const TovixAppServiceHooks kIoServiceHooks = {nullptr, &serviceGpsRead, &IOGpsAsyncServiceIsActive,
                                              &serviceSetAnalogAgcActive};

}  // namespace

const TovixAppServiceHooks* IOManagerServiceHooks()
{
    // Points to a constant that lasts as long as the program, so the caller may keep it and must
    // not free it.
    return &kIoServiceHooks;
}
