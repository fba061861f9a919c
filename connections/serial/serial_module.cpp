/*
 * Runs one serial port on a thread of its own: the QSerialPort is created, used and deleted by
 * run() and the methods it calls, while other threads only leave requests. Open, close and send
 * each have a flag, set through post() and cleared by run() once the request is served.
 * m_requestMutex and its condition cover these flags; the getters and setters work under
 * m_settingsMutex. Neither mutex may be locked twice by one thread, so a method that locks must be
 * called with that mutex free. Received lines go out as signals and to the owner, whose answers
 * run() writes afterwards.
 */
#include "connections/serial/serial_module.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

#include <QSerialPort>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

namespace
{

// The port name is kept in a char block of the module's memory context, as
// UTF-8 (the file's encoding), cut at a character boundary to what the
// reader gives back of a value written between quotes, so that what is
// written reads back to the same name.
void storeComport(char* pc, const QString& qs)
{
    // Sizes are counted in bytes, not characters, and the block must have room for
    // COMPORT_MAX_BYTES plus the closing zero.
    QByteArray bytes = qs.toUtf8();
    if (bytes.size() > TovixSerialModule::COMPORT_MAX_BYTES)
    {
        // bytes[n] is the first byte to be cut off. If it is a UTF-8 continuation byte (10xxxxxx),
        // the cut would split a character, so n moves back to that character's lead byte, which is
        // then dropped too. A two-byte character starting at COMPORT_MAX_BYTES - 1 therefore goes
        // as a whole.
        int n = TovixSerialModule::COMPORT_MAX_BYTES;
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
            n--;
        bytes.truncate(n);
    }
    std::memcpy(pc, bytes.constData(), static_cast<size_t>(bytes.size()));
    pc[bytes.size()] = '\0';
}

// The table passes the address of the field, and the field is itself a pointer, hence the double
// indirection. Without a block the text is ignored and the result is still 0.
int parseComport(void* pvField, const char* pcText)
{
    char* pc = *static_cast<char**>(pvField);
    if (pc != nullptr)
        storeComport(pc, QString::fromUtf8(pcText));
    return 0;
}

// strncpy writes no closing zero when the text fills the space, so the last byte is set by hand. A
// size of 0 or less must return first, as iSize - 1 would turn into a huge unsigned length.
void formatComport(const void* pvField, char* pcText, int iSize)
{
    const char* pc = *static_cast<char* const*>(pvField);
    if (iSize <= 0)
        return;
    std::strncpy(pcText, pc != nullptr ? pc : "", static_cast<size_t>(iSize - 1));
    pcText[iSize - 1] = '\0';
}

// Only an exact match counts; settingsText() and configurePort() both ask here, so the text and
// the port agree on which rates are accepted.
bool validBaudrate(int i)
{
    static const int kRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return std::find(std::begin(kRates), std::end(kRates), i) != std::end(kRates);
}

// Widths of the written keys (the "=" stands after them).
const int kNumberKeyWidth = 12;
// Both widths must exceed the longest key of their group to keep the "=" signs in one column:
// "ProtcolShowWarning" has 18 characters and gets one blank.
const int kFlagKeyWidth = 19;

} // namespace

const tTovixAlgCoreParamTable* TovixSerialModule::paramTable()
{
    typedef TovixSerialModule T;
    // "SerialPort" has to stay the first entry, since configuredPort() takes it by position. It
    // has no default here; the constructor supplies one. The line settings from the baud rate to
    // the error policy have no range, so odd values from the file are kept and only replaced when
    // a port is configured.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_CUSTOM(T, pcComport, "SerialPort", parseComport, formatComport),
        // The page offers 0 to 999; a negative wait would stall the thread.
        TOVIX_PARAM(T, iWaitms, "Waitms").byDefault(150).range(0, WAIT_MAX_MS).clamp().unit("ms"),
        TOVIX_PARAM(T, iBaudrate, "Baudrate").byDefault(9600),
        TOVIX_PARAM(T, iDatasize, "Datasize").byDefault(8),
        TOVIX_PARAM(T, iParity, "Parity").byDefault(0),
        TOVIX_PARAM(T, iStopbits, "Stopbits").byDefault(1),
        TOVIX_PARAM(T, iFlowcontrol, "Flowcontrol").byDefault(0),
        TOVIX_PARAM(T, iErrorpolicy, "Errorpolicy").byDefault(2),
        TOVIX_PARAM(T, bProtcolShowReceive, "ProtcolShowReceive").byDefault(1),
        TOVIX_PARAM(T, bProtocolShowSend, "ProtocolShowSend").byDefault(1),
        TOVIX_PARAM(T, bProtcolShowCom, "ProtcolShowCom").byDefault(1),
        TOVIX_PARAM(T, bProtcolShowWarning, "ProtcolShowWarning").byDefault(1),
        TOVIX_PARAM(T, bConnectOnStartup, "ConnectOnStartup").byDefault(0),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Serial module", kParams);
    return &kTable;
}

QString TovixSerialModule::configuredPort(const char* pcPrefix, const tTovixAlgCoreConfig* psList)
{
    // The port name is the table's first entry.
    const tTovixAlgCoreParam* psPort = &paramTable()->psParams[0];
    char acKey[TOVIX_CONFIG_TEXT_SIZE];
    char acValue[TOVIX_CONFIG_TEXT_SIZE];
    // The tests run in this order because the key must be formatted before it can be looked up.
    // Any failure gives an empty string, and no module or thread is needed to ask.
    if (psList == nullptr || TovixAlgCoreParamFormatKey(psPort, pcPrefix, 0, 0, acKey, sizeof acKey) != 0 ||
        TovixAlgCoreConfigGetString("", acKey, acValue, psList) != 0)
        return QString();
    return QString::fromUtf8(acValue);
}

TovixSerialModule::TovixSerialModule(TovixConnectionsCommonModule* pOwner, tTovixAlgCoreMemManagement* psMemParent,
                                     const char* pcName, const char* pcIniFile)
    : m_qsName(QString::fromUtf8(pcName != nullptr ? pcName : "")), m_pOwner(pOwner)
{
    // Without a memory context or block, pcComport is null and the module still runs; the methods
    // that use the name test for that.
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, "Serial", "Serial module");
    if (psMemManagement == nullptr ||
        TovixAlgCoreMemmanAlloc1D(reinterpret_cast<void**>(&pcComport), COMPORT_SIZE, 1, "pcComport",
                                  psMemManagement) != 0)
        pcComport = nullptr;
    // Written before the file is read, so that a "SerialPort" value in the file replaces it and a
    // missing one leaves "COM1".
    if (pcComport != nullptr)
        std::strcpy(pcComport, "COM1");
    TovixAlgCoreParamTableSetDefaults(paramTable(), this);
    // The module's name is the prefix of its keys in the file, so a module without a name keeps
    // the defaults.
    if (pcIniFile != nullptr && !m_qsName.isEmpty())
    {
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(pcIniFile);
        if (psList != nullptr)
        {
            TovixAlgCoreParamTableRead(paramTable(), this, m_qsName.toUtf8().constData(), psList, 1, 1.0f);
            TovixAlgCoreConfigFree(psList);
        }
    }
    // Started last, because run() reads the settings on its first pass and must find them filled
    // in.
    start();
}

// Leaves an open request like any other caller and returns before the port is open; the result
// arrives through connectionStatusChanged.
void TovixSerialModule::connectOnStartup()
{
    if (bConnectOnStartup && pcComport != nullptr)
        openSerialPort(QString::fromUtf8(pcComport));
}

TovixSerialModule::~TovixSerialModule()
{
    {
        // The flags are set under the mutex that idle() holds while it tests them. Set without it,
        // they could change between the test and the sleep, and the wake-up would be lost until
        // the wait ran out.
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_bCloseRequest.store(true, std::memory_order_release);
        m_bStopRequest.store(true, std::memory_order_release);
    }
    m_requestCondition.notify_all();
    wait();
    {
        // The thread's last step was under this lock: taking it makes
        // everything the thread did visible here (QThread::wait alone is
        // not seen by the thread sanitizer).
        std::lock_guard<std::mutex> lock(m_requestMutex);
    }
    // The block belongs to the module's context and is freed before the context itself.
    if (pcComport != nullptr)
        TovixAlgCoreMemmanFree1D(reinterpret_cast<void**>(&pcComport), COMPORT_SIZE, 1, psMemManagement);
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
}

// Asks the thread to end without waiting for it; run() closes the port on its way out. Requests
// posted after the thread has ended are dropped by post().
void TovixSerialModule::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_bStopRequest.store(true, std::memory_order_release);
    }
    m_requestCondition.notify_all();
}

// ------------------------------------------------------------ settings

// Each setting's getter and setter under the settings lock.
#define TOVIX_SERIAL_SETTING(Type, Get, Set, field)            \
    Type TovixSerialModule::Get() const                       \
    {                                                         \
        std::lock_guard<std::mutex> lock(m_settingsMutex);    \
        return field;                                         \
    }                                                         \
    void TovixSerialModule::Set(Type value)                   \
    {                                                         \
        std::lock_guard<std::mutex> lock(m_settingsMutex);    \
        field = value;                                        \
    }
// A setter changes the stored value only. The line settings reach the port in configurePort(),
// which runs on opening, so a port that is already open keeps its old ones until it is opened
// again.
TOVIX_SERIAL_SETTING(int, getBaudrate, setBaudrate, iBaudrate)
TOVIX_SERIAL_SETTING(int, getDatasize, setDatasize, iDatasize)
TOVIX_SERIAL_SETTING(int, getParity, setParity, iParity)
TOVIX_SERIAL_SETTING(int, getStopbits, setStopbits, iStopbits)
TOVIX_SERIAL_SETTING(int, getFlowcontrol, setFlowcontrol, iFlowcontrol)
TOVIX_SERIAL_SETTING(int, getErrorpolicy, setErrorpolicy, iErrorpolicy)
TOVIX_SERIAL_SETTING(bool, getProtocolShowReceive, setProtocolShowReceive, bProtcolShowReceive)
TOVIX_SERIAL_SETTING(bool, getProtocolShowSend, setProtocolShowSend, bProtocolShowSend)
TOVIX_SERIAL_SETTING(bool, getProtocolShowCom, setProtocolShowCom, bProtcolShowCom)
TOVIX_SERIAL_SETTING(bool, getProtocolShowWarning, setProtocolShowWarning, bProtcolShowWarning)
#undef TOVIX_SERIAL_SETTING

int TovixSerialModule::getWaitms() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return iWaitms;
}

void TovixSerialModule::setWaitms(int i)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    // The table clamps only what it reads from the file, so the same limits are applied here: -5
    // becomes 0. run() fetches the value on each pass, so a change takes effect without reopening
    // the port.
    iWaitms = i < 0 ? 0 : (i > WAIT_MAX_MS ? WAIT_MAX_MS : i);
}

QString TovixSerialModule::getComport() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return QString::fromUtf8(pcComport != nullptr ? pcComport : "");
}

bool TovixSerialModule::setComport(const QString& qs)
{
    // The name is written between quotes on one line of a file where "%" begins a comment, so
    // these four characters would keep it from reading back unchanged.
    static const struct
    {
        QChar c;
        const char* pcName;
    } kRefused[] = {{QLatin1Char('%'), "'%'"}, {QLatin1Char('"'), "'\"'"}, {QLatin1Char('\r'), "a carriage return"},
                    {QLatin1Char('\n'), "a line feed"}};
    for (const auto& r : kRefused)
        if (qs.contains(r.c))
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: the serial port name may not hold %s; it was not taken.",
                                 m_qsName.toUtf8().constData(), r.pcName);
            return false;
        }
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    if (pcComport == nullptr)
        return false;
    // A name that is too long is shortened and still reported as taken. An open port is not
    // affected; the name is only stored.
    storeComport(pcComport, qs);
    return true;
}

QString TovixSerialModule::getStatusText() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_qsStatusText;
}

QString TovixSerialModule::lastReceivedLine() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_qsLastLine;
}

// Copies the values under one lock, so that the caller works with a set that belongs together even
// while setters run. The order in the braces must follow the order of the members of Settings.
TovixSerialModule::Settings TovixSerialModule::settings() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return {iWaitms, iBaudrate, iDatasize, iParity, iStopbits, iFlowcontrol, iErrorpolicy};
}

QString TovixSerialModule::writeIniSection(const QString& indent, const QString& prefix) const
{
    // Held for the whole text, so the section shows one state. The fields are read directly below
    // because the getters would lock the same mutex again.
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    const IniParamWriter w(paramTable(), this, prefix.trimmed());
    // Turns a column width into the number of blanks after the key: with width 12, "Waitms" (6)
    // gets 6 and "Baudrate" (8) gets 4. A key as long as the width or longer still gets one.
    auto padded = [&](const void* pvField, int iWidth, const QString& valueText) {
        const int iKey = static_cast<int>(std::strlen(w.entry(pvField)->pcKey));
        return iniPaddedLine(w, indent, pvField, iWidth > iKey ? iWidth - iKey : 1, valueText);
    };
    QString t = iniSectionHeader(indent, QStringLiteral("Serial port setup"));
    t += indent + QStringLiteral("% --- Serial port") + kCrLf;
    t += iniPaddedLine(w, indent, &pcComport, 1);
    static const struct
    {
        int TovixSerialModule::*pField;
        const char* pcComment;
    } kNumbers[] = {
        {&TovixSerialModule::iWaitms, "% --- Wait x ms for response"},
        {&TovixSerialModule::iBaudrate, "% --- Baud rate {1200; 2400; 4800; 9600; 19200; 38400; 57600; 115200}"},
        {&TovixSerialModule::iDatasize, "% --- No. of data bytes: {5;6;7;8}"},
        {&TovixSerialModule::iParity, "% --- Paritycheck: {0:none; 2:even; 3:odd; 4:space; 5:mark}"},
        {&TovixSerialModule::iStopbits, "% --- No. of stopbits: {1:1; 2:2; 3:1.5}"},
        {&TovixSerialModule::iFlowcontrol, "% --- Use flow control: {0:none; 1:hardware; 2:software}"},
        {&TovixSerialModule::iErrorpolicy,
         "% --- Error policy {0:SkipPolicy; 1:PassZeroPolicy; 2:IgnorePolicy; 3:StopReceivingPolicy; 4:UnknownPolicy}"},
    };
    for (const auto& n : kNumbers)
    {
        // The writer looks the parameter up by address, so this must point at the member itself
        // and not at a copy of its value.
        const int* piField = &(this->*n.pField);
        t += kCrLf;
        t += indent + QString::fromLatin1(n.pcComment) + kCrLf;
        // Numbers are right-aligned to three places, so 8 becomes "  8"; longer ones such as 9600
        // are written in full.
        t += padded(piField, kNumberKeyWidth, QStringLiteral("%1").arg(*piField, 3));
    }
    t += kCrLf;
    t += iniSectionHeader(indent, QStringLiteral("Serial protocol setup"));
    for (const bool* pb : {&bProtcolShowReceive, &bProtocolShowSend, &bProtcolShowCom, &bProtcolShowWarning})
        t += padded(pb, kFlagKeyWidth, iniBoolText(*pb));
    t += kCrLf;
    t += indent + QStringLiteral("% --- Open the port at start-up (as the Connect button does)") + kCrLf;
    t += padded(&bConnectOnStartup, kFlagKeyWidth, iniBoolText(bConnectOnStartup));
    t += kCrLf;
    return t;
}

// Builds the short text for the status display from its arguments alone, for example
// "9600-8/N/1-NoFC-Ign" for 9600, 8, 0, 1, 0, 2. Each value out of range is replaced and adds one
// warning; pWarnings may be null. configurePort() repeats these range tests when it sets the port,
// so the two must be changed together.
QString TovixSerialModule::settingsText(const Settings& s, int iCurrentBaud, int iCurrentDataBits,
                                        QStringList* pWarnings)
{
    auto warn = [pWarnings](const QString& w) {
        if (pWarnings != nullptr)
            pWarnings->append(w);
    };
    QString t;
    if (validBaudrate(s.iBaudrate))
        t += QString::number(s.iBaudrate) + QStringLiteral("-");
    else
    {
        // The rate named here is the one the port already has, because configurePort() sets no
        // rate in this case. The data bits below are treated the same way.
        warn(QStringLiteral("Invalid baudrate: %1 ->using %2").arg(s.iBaudrate).arg(iCurrentBaud));
        t += QString::number(iCurrentBaud) + QStringLiteral("-");
    }
    if (s.iDatasize >= 5 && s.iDatasize <= 8)
        t += QString::number(s.iDatasize) + QStringLiteral("/");
    else
    {
        warn(QStringLiteral("Invalid data bits: %1 ->using %2").arg(s.iDatasize).arg(iCurrentDataBits));
        t += QString::number(iCurrentDataBits) + QStringLiteral("/");
    }
    // The index is the value of QSerialPort::Parity, which has no 1; the null entry sends that
    // value to the warning branch.
    static const char* const kParity[] = {"N/", nullptr, "E/", "O/", "S/", "M/"};
    if (s.iParity >= 0 && s.iParity <= 5 && kParity[s.iParity] != nullptr)
        t += QLatin1String(kParity[s.iParity]);
    else
    {
        warn(QStringLiteral("Invalid parity check: enum %1 ->using no parity check").arg(s.iParity));
        t += QStringLiteral("N/");
    }
    // Indexed by QSerialPort::StopBits, where 3 means one and a half; the values start at 1, so
    // entry 0 is never read.
    static const char* const kStop[] = {nullptr, "1-", "2-", "1.5-"};
    if (s.iStopbits >= 1 && s.iStopbits <= 3)
        t += QLatin1String(kStop[s.iStopbits]);
    else
    {
        warn(QStringLiteral("Invalid number of stopbits: enum %1 ->using 1 stopbit").arg(s.iStopbits));
        t += QStringLiteral("1-");
    }
    static const char* const kFlow[] = {"NoFC-", "HWFC-", "SWFC-"};
    if (s.iFlowcontrol >= 0 && s.iFlowcontrol <= 2)
        t += QLatin1String(kFlow[s.iFlowcontrol]);
    else
    {
        warn(QStringLiteral("Invalid type of flow control: enum %1 ->using no flow control").arg(s.iFlowcontrol));
        t += QStringLiteral("NoFC-");
    }
    static const char* const kPolicy[] = {"NoP", "Ps0", "Ign", "SRc-"};
    if (s.iErrorpolicy >= 0 && s.iErrorpolicy <= 3)
        t += QLatin1String(kPolicy[s.iErrorpolicy]);
    else
    {
        warn(QStringLiteral("Invalid data error policy: enum %1 ->using ignore policy").arg(s.iErrorpolicy));
        t += QStringLiteral("Ign");
    }
    return t;
}

// ----------------------------------------------------------- mailboxes

void TovixSerialModule::post(std::atomic<bool>& bRequest, QString* pArgument, const QString& qsArgument)
{
    // Blocks while an earlier request of the same kind is still pending or being served, so a
    // second command waits until the first has been written and its pause is over. It returns once
    // the request is left, not once it is carried out. On the module's own thread such a wait
    // could not end, as only that thread clears the flag.
    std::unique_lock<std::mutex> lock(m_requestMutex);
    // A thread that has ended serves nothing more: the request is dropped.
    m_requestCondition.wait(lock, [&] {
        return !bRequest.load(std::memory_order_acquire) || m_bThreadEnded.load(std::memory_order_acquire);
    });
    // Tested again because the wait also ends when the thread does, and then nobody would ever
    // clear the flag.
    if (m_bThreadEnded.load(std::memory_order_acquire))
        return;
    // The argument is stored before the flag and under the same lock, so run() cannot see the flag
    // with an older argument.
    if (pArgument != nullptr)
        *pArgument = qsArgument;
    bRequest.store(true, std::memory_order_release);
    lock.unlock();
    // Callers blocked in post() wait on the same condition as the thread, so waking just one could
    // reach the wrong waiter.
    m_requestCondition.notify_all();
}

void TovixSerialModule::openSerialPort(QString qsPort)
{
    post(m_bOpenRequest, &m_qsRequestedPort, qsPort);
}

void TovixSerialModule::closeSerialPort()
{
    post(m_bCloseRequest, nullptr, QString());
}

void TovixSerialModule::sendCommand(QString qsCommand)
{
    // A line handler answering from this thread must not wait for the slot
    // that only this thread empties: its command waits in a queue of the
    // thread's own, written after the lines at hand are handled.
    if (QThread::currentThread() == this)
    {
        // Needs no lock: the list is filled here and emptied in run(), both on this thread.
        m_ownCommands.append(qsCommand);
        return;
    }
    post(m_bSendRequest, &m_qsPendingCommand, qsCommand);
}

// Sleeps for at most iMs. A stop request always ends the sleep, the other requests only with
// bAnyRequest. The condition is tested before sleeping, so a request left just before the call is
// not missed.
void TovixSerialModule::idle(int iMs, bool bAnyRequest)
{
    std::unique_lock<std::mutex> lock(m_requestMutex);
    m_requestCondition.wait_for(lock, std::chrono::milliseconds(iMs), [&] {
        return m_bStopRequest.load(std::memory_order_acquire) ||
               (bAnyRequest && (m_bOpenRequest.load(std::memory_order_acquire) ||
                                m_bCloseRequest.load(std::memory_order_acquire) ||
                                m_bSendRequest.load(std::memory_order_acquire)));
    });
}

// -------------------------------------------------------------- thread

void TovixSerialModule::run()
{
    for (;;)
    {
        Request eRequest = REQUEST_NONE;
        QString qsArgument;
        {
            // The request and its argument are copied under the lock, one request per pass. When
            // several are pending, close is taken before open and open before send, whatever order
            // they were posted in.
            std::lock_guard<std::mutex> lock(m_requestMutex);
            if (m_bCloseRequest.load(std::memory_order_acquire))
                eRequest = REQUEST_CLOSE;
            else if (m_bOpenRequest.load(std::memory_order_acquire))
            {
                eRequest = REQUEST_OPEN;
                qsArgument = m_qsRequestedPort;
            }
            else if (m_bSendRequest.load(std::memory_order_acquire))
            {
                eRequest = REQUEST_SEND;
                qsArgument = m_qsPendingCommand;
            }
        }
        // Served with the mutex released: writeCommand() locks it for its pause, and other threads
        // must be able to leave requests while a slow port is opened.
        switch (eRequest)
        {
        case REQUEST_CLOSE:
            closePort();
            break;
        case REQUEST_OPEN:
            openPort(qsArgument);
            break;
        case REQUEST_SEND:
            writeCommand(qsArgument);
            break;
        case REQUEST_NONE:
            break;
        }
        if (eRequest != REQUEST_NONE)
        {
            {
                // The flag is cleared only after the work is done. Until then post() holds back
                // the next request of this kind, so its argument cannot overwrite one still in
                // use.
                std::lock_guard<std::mutex> lock(m_requestMutex);
                std::atomic<bool>& b = eRequest == REQUEST_CLOSE  ? m_bCloseRequest
                                       : eRequest == REQUEST_OPEN ? m_bOpenRequest
                                                                  : m_bSendRequest;
                b.store(false, std::memory_order_release);
            }
            m_requestCondition.notify_all();
        }

        // waitForReadyRead() is not woken by the condition, so on an open port a request may wait
        // up to this time before it is seen. If no data came, idle() follows with the same limit:
        // at 150 ms a silent pass takes up to 300 ms.
        const int iWait = settings().iWaitms;
        if (isConnected() && m_pPort->waitForReadyRead(iWait))
            handleSerialInput();
        else if (!m_bStopRequest.load(std::memory_order_acquire))
            idle(iWait, true);
        // Writes what line handlers queued during handleSerialInput(), in order and each with its
        // full pause. A stop request leaves the rest unwritten.
        while (!m_ownCommands.isEmpty() && !m_bStopRequest.load(std::memory_order_acquire))
            writeCommand(m_ownCommands.takeFirst());

        if (m_bStopRequest.load(std::memory_order_acquire))
        {
            closePort();
            break;
        }
    }
    // Notified under the lock: the destructor takes it after the thread has
    // ended and may then destroy the condition.
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // Set under the mutex so that callers blocked in post() see it when woken and return instead
    // of waiting for a thread that has gone.
    m_bThreadEnded.store(true, std::memory_order_release);
    m_requestCondition.notify_all();
}

// Call it after m_bConnected has its new value, as that is what the signal reports, and without
// holding m_settingsMutex, which getBaudrate() locks.
void TovixSerialModule::statusChanged()
{
    const int iBaud = getBaudrate();
    emit connectionStatusChanged(isConnected(), QStringLiteral("Baudrate: %1 bit").arg(iBaud));
    if (psMemManagement != nullptr)
        TovixAlgCoreNotifyGuiModule(psMemManagement);
}

void TovixSerialModule::openPort(const QString& qsPort)
{
    // An open port is closed first (the page never asks for this; two
    // callers might).
    closePort();
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        // Set before the attempt, so a failed open leaves this text; on success configurePort()
        // replaces it.
        m_qsStatusText = QStringLiteral("Not connected");
    }
    // Created here and not in the constructor, because a QSerialPort has to be used on the thread
    // it belongs to, and this method runs on the module's thread.
    m_pPort = new QSerialPort(qsPort);
    if (!m_pPort->open(QIODevice::ReadWrite))
        emit newProtocolItem(ITEM_COM, QStringLiteral("Could not open device."));
    if (m_pPort->isOpen())
    {
        m_bConnected.store(true, std::memory_order_release);
        m_bStatusChanged.store(true, std::memory_order_release);
        configurePort();
        // Discards bytes that arrived before the settings were applied, and with m_receive also
        // the start of a line left from an earlier connection, which would otherwise be joined to
        // the first new one.
        m_pPort->clear();
        m_receive.clear();
    }
    else
    {
        m_bConnected.store(false, std::memory_order_release);
        emit newProtocolItem(ITEM_COM, QStringLiteral("Could not connect to ") + qsPort);
        // Keeps the rule that m_pPort is set exactly while the module counts as connected; run()
        // uses the pointer on the strength of isConnected() alone.
        delete m_pPort;
        m_pPort = nullptr;
    }
    statusChanged();
}

void TovixSerialModule::closePort()
{
    // Makes a repeated close harmless: no signal is sent and the pointer is not touched.
    // openPort() and the end of run() rely on this and call it without asking first.
    if (!isConnected())
        return;
    if (m_pPort->isOpen())
        m_pPort->close();
    delete m_pPort;
    m_pPort = nullptr;
    m_bConnected.store(false, std::memory_order_release);
    m_bStatusChanged.store(true, std::memory_order_release);
    statusChanged();
}

void TovixSerialModule::configurePort()
{
    const Settings s = settings();
    QStringList warnings;
    // The port's present rate and data bits are passed as the values to name when the stored ones
    // are not valid. With a stored rate of 300 on a port at 9600, the warning reads "Invalid
    // baudrate: 300 ->using 9600".
    const QString text = settingsText(s, m_pPort->baudRate(), m_pPort->dataBits(), &warnings);
    for (const QString& w : warnings)
        emit newProtocolItem(ITEM_WARNING, w);
    // The values the text names are set; a set call the platform refuses
    // (1.5 stop bits on Linux) becomes a warning item of its own.
    auto check = [this](bool bOk, const QString& what) {
        if (!bOk)
            emit newProtocolItem(ITEM_WARNING, QStringLiteral("Could not set %1: %2").arg(what, m_pPort->errorString()));
    };
    // An invalid rate or data size is skipped, so the port keeps its own. Parity, stop bits and
    // flow control are set in any case, with a fixed fallback for invalid values.
    if (validBaudrate(s.iBaudrate))
        check(m_pPort->setBaudRate(s.iBaudrate), QStringLiteral("baud rate %1").arg(s.iBaudrate));
    if (s.iDatasize >= 5 && s.iDatasize <= 8)
        check(m_pPort->setDataBits(static_cast<QSerialPort::DataBits>(s.iDatasize)),
              QStringLiteral("data bits %1").arg(s.iDatasize));
    // Leaves out 1, which QSerialPort::Parity does not define, to match the gap in the table of
    // settingsText().
    const bool bParity = s.iParity == 0 || (s.iParity >= 2 && s.iParity <= 5);
    check(m_pPort->setParity(bParity ? static_cast<QSerialPort::Parity>(s.iParity) : QSerialPort::NoParity),
          QStringLiteral("parity enum %1").arg(bParity ? s.iParity : 0));
    const bool bStop = s.iStopbits >= 1 && s.iStopbits <= 3;
#ifndef Q_OS_WIN
    // The serial lines of this platform have no 1.5 stop bits; the port
    // library quietly takes 1, which is said here.
    if (s.iStopbits == QSerialPort::OneAndHalfStop)
    {
        emit newProtocolItem(ITEM_WARNING, QStringLiteral("Could not set stop bits enum %1: not supported on this "
                                                          "platform ->using 1 stopbit")
                                               .arg(s.iStopbits));
        check(m_pPort->setStopBits(QSerialPort::OneStop), QStringLiteral("stop bits enum 1"));
    }
    else
#endif
        check(m_pPort->setStopBits(bStop ? static_cast<QSerialPort::StopBits>(s.iStopbits) : QSerialPort::OneStop),
              QStringLiteral("stop bits enum %1").arg(bStop ? s.iStopbits : 1));
    const bool bFlow = s.iFlowcontrol >= 0 && s.iFlowcontrol <= 2;
    check(m_pPort->setFlowControl(bFlow ? static_cast<QSerialPort::FlowControl>(s.iFlowcontrol)
                                        : QSerialPort::NoFlowControl),
          QStringLiteral("flow control enum %1").arg(bFlow ? s.iFlowcontrol : 0));
    // The data-error policy has no effect on the platform's serial ports any
    // more; it is named in the settings text only.
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_qsStatusText = text;
}

void TovixSerialModule::writeCommand(const QString& qsCommand)
{
    if (!isConnected())
    {
        emit newProtocolItem(ITEM_WARNING,
                             QStringLiteral("Serial port not connected. Cannot send command '") + qsCommand +
                                 QStringLiteral("'"));
        return;
    }
    emit newProtocolItem(ITEM_SEND, qsCommand);
    // Taken before the write, so the time spent writing counts towards the pause: with 150 ms and
    // a write of 40 ms, 110 ms remain. If the write took longer than the pause, the wait below
    // returns at once.
    const auto tStart = std::chrono::steady_clock::now();
    // The line ending is added here, so callers pass the command without one.
    m_pPort->write((qsCommand + QStringLiteral("\r\n")).toUtf8());
    m_pPort->waitForBytesWritten(settings().iWaitms + 100);
    // The pause after a command paces slow devices: nothing else is served
    // until it has passed (a stop request ends it).
    const auto tEnd = tStart + std::chrono::milliseconds(settings().iWaitms);
    // The wait releases the mutex, so other threads can leave requests during the pause. Their
    // notifications wake this thread, but only a stop request satisfies the test.
    std::unique_lock<std::mutex> lock(m_requestMutex);
    m_requestCondition.wait_until(lock, tEnd, [&] { return m_bStopRequest.load(std::memory_order_acquire); });
}

void TovixSerialModule::handleSerialInput()
{
    if (m_pPort == nullptr)
        return;
    int iDropped = 0;
    // One read may bring no finished line or several; all that feed() returns are handled in this
    // call, after the warnings for dropped ones.
    const QList<QByteArray> lines = m_receive.feed(m_pPort->readAll(), &iDropped);
    for (int k = 0; k < iDropped; k++)
    {
        const QString w = QStringLiteral("Received line longer than %1 bytes dropped.").arg(static_cast<int>(RECEIVE_CAP));
        emit newProtocolItem(ITEM_WARNING, w);
        const QString m = m_qsName + QStringLiteral(" serial module: ") + w;
        // The protocol gets an item for each dropped line, while the message log goes through a
        // limiter so that a noisy line does not flood it.
        TovixAlgCoreMessageLimited(&m_sDropLimiter, m.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
    }
    for (const QByteArray& line : lines)
    {
        const QString qsLine = QString::fromUtf8(line);
        {
            // The line is stored before it is announced, so that a handler called directly finds
            // it through lastReceivedLine(). The lock ends before the signals, because that getter
            // takes the same mutex.
            std::lock_guard<std::mutex> lock(m_settingsMutex);
            m_qsLastLine = qsLine;
        }
        emit newProtocolItem(ITEM_RECEIVE, qsLine);
        emit newSerialInputData();
        // Runs on the module's thread, so a slow owner delays reading and requests alike. A
        // command it sends from here goes to m_ownCommands.
        if (m_pOwner != nullptr)
            m_pOwner->newSerialInput();
    }
}
