/*
 * Drives a mixer with gain and volume commands, sent as UDP datagrams that each hold one float.
 * The constructor reads the settings, creates the port and encodes four message templates. Each
 * send passes templates and current values to sendFloats, which patches copies on its own stack
 * and gives them to OSCPort as one batch. The send path only reads the templates and the target
 * address; the atomic counters are the members it writes. generateIniText puts the settings back
 * into text under the key prefix they were read with.
 */
#include "connections/osc/osc_connection.h"

#include "connections/osc/osc_packet.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"

#include <netinet/in.h>
#include <sys/uio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

Q_LOGGING_CATEGORY(lcTovixOsc, "tovix.connections.osc", QtWarningMsg)

namespace
{

// Column of the values ("      OSC pcIP  = ").
const int kOscValueColumn = 18;
const char* const kOscIndent = "      ";
const char* const kOscSupportedDefault = "ASIO Fireface USB";
// Gains are sent as a fraction of the mixer's 65 dB range.
const float kOscGainRangeDb = 65.0f;
// Longest message the mixer control encodes (its addresses are fixed).
const int kOscMaxMessage = 64;

// A text the file could not keep (a carriage return inside the line) is
// refused: the field keeps its value.
int parseOscText(void* pvField, const char* pcText)
{
    // Both text settings pass through here, so the device list is cut to the same 255 UTF-16 units
    // as the address. The cut comes first, and the check below judges only the part that would be
    // kept.
    const QString text = QString::fromUtf8(pcText).left(TovixConnectionsOSC::IP_MAX_CHARS);
    if (!iniTextKeepable(text))
        return -1;
    *static_cast<QString*>(pvField) = text;
    return 0;
}

// Encodes a message whose single float fills its last four bytes, the layout sendFloats relies on
// when it patches. "/2/gain" has 7 characters and takes 8 bytes with its NUL, ",f" and two NULs
// take 4, and the float lies at offsets 12 to 15 of 16.
QByteArray oscFloatMessage(const char* pcAddress, float fValue)
{
    OSCMessage m(QString::fromLatin1(pcAddress));
    // The variant must hold a float: a double would be tagged 'd' and take eight bytes, and
    // patching the last four would then hit only half of it.
    m.addArgument(QVariant(fValue));
    return m.toByteArray();
}

}  // namespace

// ------------------------------------------------------------------ OSCPort

OSCPort::OSCPort(const QHostAddress& address, quint16 uPort) : m_address(address), m_uPort(uPort)
{
    qCDebug(lcTovixOsc) << "Setting up OSCPort";
    sockaddr_storage target;
    std::memset(&target, 0, sizeof target);
    bool bIpv4 = false;
    // The flag also comes back true for an IPv6 address that maps an IPv4 one, so such a target
    // gets an IPv4 socket. That is why this test comes before the protocol test.
    const quint32 uIpv4 = address.toIPv4Address(&bIpv4);
    if (bIpv4)
    {
        sockaddr_in* p = reinterpret_cast<sockaddr_in*>(&target);
        p->sin_family = AF_INET;
        p->sin_port = htons(uPort);
        // toIPv4Address returns the number in host byte order, while the socket structure wants
        // network order. The IPv6 bytes further down are in network order already and are copied
        // as they are.
        p->sin_addr.s_addr = htonl(uIpv4);
        m_uTargetSize = sizeof(sockaddr_in);
    }
    else if (address.protocol() == QAbstractSocket::IPv6Protocol)
    {
        sockaddr_in6* p = reinterpret_cast<sockaddr_in6*>(&target);
        p->sin6_family = AF_INET6;
        p->sin6_port = htons(uPort);
        const Q_IPV6ADDR a = address.toIPv6Address();
        std::memcpy(&p->sin6_addr, a.c, 16);
        m_uTargetSize = sizeof(sockaddr_in6);
    }
    static_assert(sizeof(sockaddr_storage) <= sizeof m_aucTarget, "target address does not fit");
    std::memcpy(m_aucTarget, &target, sizeof target);
    // A size of zero means neither family matched, as with a null address. The socket then stays
    // -1, which sendDatagrams takes as the sign to count everything as dropped.
    if (m_uTargetSize == 0)
        return;
    // The socket is never connected; each datagram names its target itself. Its family must match
    // the address stored above. Non-blocking mode makes a full send buffer an error return instead
    // of a wait, and close-on-exec keeps the descriptor out of programs started by this process.
    m_iSocket = ::socket(reinterpret_cast<sockaddr*>(&target)->sa_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_iSocket < 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "OSC: no UDP socket for %s port %u: %s.",
                             address.toString().toUtf8().constData(), static_cast<unsigned>(uPort),
                             std::strerror(errno));
}

OSCPort::~OSCPort()
{
    if (m_iSocket >= 0)
        ::close(m_iSocket);
}

void OSCPort::sendPacket(OSCPacket* pPacket)
{
    // The local array keeps the bytes alive until the send has returned.
    const QByteArray bytes = pPacket->toByteArray();
    sendBytes(bytes.constData(), bytes.size());
}

void OSCPort::sendBytes(const char* pcBytes, int iSize)
{
    sendDatagrams(&pcBytes, &iSize, 1);
}

void OSCPort::sendDatagrams(const char* const* ppcBytes, const int* piSizes, int iCount)
{
    // The arrays below have MAX_BATCH places. Entries beyond that are cut off before the counting,
    // so they appear in neither counter.
    if (iCount > MAX_BATCH)
        iCount = MAX_BATCH;
    // Tested once ahead of the loop, so that with tracing off the audio thread builds none of
    // these strings, which would allocate.
    if (lcTovixOsc().isDebugEnabled())
        for (int i = 0; i < iCount; i++)
            qCDebug(lcTovixOsc).noquote() << "Writing OSC packet:"
                                          << QString::fromLatin1(QByteArray(ppcBytes[i], piSizes[i]).toPercentEncoding())
                                          << "to" << m_address.toString() << "port" << m_uPort;
    int iSent = 0;
    if (m_iSocket >= 0 && iCount > 0)
    {
        iovec asIov[MAX_BATCH];
        mmsghdr asMsg[MAX_BATCH];
        // Zeroing leaves the control data and flags of each header empty; only the target and the
        // single buffer are filled in below.
        std::memset(asMsg, 0, sizeof asMsg);
        for (int i = 0; i < iCount; i++)
        {
            asIov[i].iov_base = const_cast<char*>(ppcBytes[i]);
            asIov[i].iov_len = static_cast<size_t>(piSizes[i]);
            asMsg[i].msg_hdr.msg_name = m_aucTarget;
            asMsg[i].msg_hdr.msg_namelen = m_uTargetSize;
            asMsg[i].msg_hdr.msg_iov = &asIov[i];
            asMsg[i].msg_hdr.msg_iovlen = 1;
        }
        const int r = ::sendmmsg(m_iSocket, asMsg, static_cast<unsigned>(iCount), MSG_DONTWAIT | MSG_NOSIGNAL);
        // sendmmsg stops at the first datagram it can't send and returns how many went out, or -1
        // if the first one failed. With three given and a result of 2, two count as sent and one
        // as dropped; there is no retry.
        iSent = r > 0 ? r : 0;
    }
    // Relaxed order is enough because the counters only tally and no other data is published
    // through them.
    m_iSent.fetch_add(iSent, std::memory_order_relaxed);
    if (iSent < iCount)
        m_iDropped.fetch_add(iCount - iSent, std::memory_order_relaxed);
}

// ------------------------------------------------------- TovixConnectionsOSC

const tTovixAlgCoreParamTable* TovixConnectionsOSC::paramTable()
{
    // The constructor uses this table for defaults and reading, and generateIniText for writing.
    // The writer names each field itself, so a setting added here needs a line there too.
    typedef TovixConnectionsOSC T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_CUSTOM(T, pcIP, "pcIP", parseOscText, iniFormatQString).bare().column(kOscValueColumn),
        TOVIX_PARAM(T, iPort, "iPort").byDefault(DEFAULT_PORT).range(1, 65535).column(kOscValueColumn),
        // Quoted: device names hold blanks.
        TOVIX_PARAM_CUSTOM(T, qsSupportedDevices, "SupportedDevices", parseOscText, iniFormatQString)
            .column(kOscValueColumn),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("OSC module", kParams);
    return &kTable;
}

const char* TovixConnectionsOSC::defaultSupportedDevices()
{
    return kOscSupportedDefault;
}

TovixConnectionsOSC::TovixConnectionsOSC(QObject* pManager, tTovixAlgCoreMemManagement* psMemParent,
                                         const QString& iniFile)
{
    (void)pManager;
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, "OSC", "OSC module");
    const char* pcPrefix = psMemManagement != nullptr ? TovixAlgCoreMemmanGetModuleKey(psMemManagement) : "OSC";
    // Defaults go in before the file is read, so they stand when the file can't be loaded.
    TovixAlgCoreParamTableSetDefaults(paramTable(), this);
    pcIP.clear();
    qsSupportedDevices = QString::fromLatin1(kOscSupportedDefault);
    if (tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(iniFile.toUtf8().constData()))
    {
        TovixAlgCoreParamTableRead(paramTable(), this, pcPrefix, psList, 1, 1.0f);
        TovixAlgCoreConfigFree(psList);
    }
    // Splitting drops empty parts, and the trimmed test also drops parts made of blanks. "A, ,B "
    // gives the two names "A" and "B".
    for (const QString& name : qsSupportedDevices.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            m_supported << name.trimmed();

    const QHostAddress address(pcIP);
    if (pcIP.isEmpty())
        TovixAlgCoreMessage("OSC: no mixer address set (OSC pcIP): nothing is sent.", TOVIX_MESSAGE_INFO);
    else if (address.isNull())
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "OSC: pcIP \"%s\" is not an IP address: nothing is sent.",
                             pcIP.toUtf8().constData());
    // The port is created even for a null address, so the send methods can use m_pPort without
    // testing it.
    m_pPort = new OSCPort(address, static_cast<quint16>(iPort));

    // The zeros are placeholders that each send overwrites. The 1 in the bus input message is its
    // real value, since sendVolume sends that one unpatched.
    m_bankStart = oscFloatMessage("/setBankStart", 0.0f);
    m_gain = oscFloatMessage("/2/gain", 0.0f);
    m_busInput = oscFloatMessage("/2/busInput", 1.0f);
    m_volume = oscFloatMessage("/2/volume", 0.0f);
}

TovixConnectionsOSC::~TovixConnectionsOSC()
{
    delete m_pPort;
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
}

QStringList TovixConnectionsOSC::supportedDevices() const
{
    return m_supported;
}

bool TovixConnectionsOSC::isOscDevice(const QString& deviceName) const
{
    // The listed names were trimmed by the constructor but deviceName is compared as given, so a
    // blank at either end makes it fail.
    return m_supported.contains(deviceName, Qt::CaseSensitive);
}

void TovixConnectionsOSC::sendFloats(const QByteArray* const* ppMessages, const float* const* ppfValues, int iCount)
{
    // Patching happens in copies on the stack, so two threads sending at once can't mix their
    // values in a shared template.
    char aacBytes[OSCPort::MAX_BATCH][kOscMaxMessage];
    const char* apcBytes[OSCPort::MAX_BATCH];
    int aiSizes[OSCPort::MAX_BATCH];
    int n = 0;
    for (int i = 0; i < iCount && i < OSCPort::MAX_BATCH; i++)
    {
        const int iSize = ppMessages[i]->size();
        // Fewer than four bytes leave no room for a float, and more than 64 would overrun the
        // copy. Such a message is skipped, and n, unlike i, advances only for accepted ones, so
        // the batch has no gaps.
        if (iSize < 4 || iSize > kOscMaxMessage)
            continue;
        std::memcpy(aacBytes[n], ppMessages[i]->constData(), static_cast<size_t>(iSize));
        if (ppfValues[i] != nullptr)
            oscPutFloat(aacBytes[n] + iSize - 4, *ppfValues[i]);
        apcBytes[n] = aacBytes[n];
        aiSizes[n] = iSize;
        n++;
    }
    m_pPort->sendDatagrams(apcBytes, aiSizes, n);
}

void TovixConnectionsOSC::sendGain(int iChannel, float fGainDb)
{
    const float fBank = static_cast<float>(iChannel);
    // 32.5 dB goes out as 0.5. The result is not limited here.
    const float fGain = fGainDb / kOscGainRangeDb;
    // The gain message carries no channel of its own. The bank message ahead of it does, so the
    // two must keep this order.
    const QByteArray* apMessages[] = {&m_bankStart, &m_gain};
    const float* apfValues[] = {&fBank, &fGain};
    sendFloats(apMessages, apfValues, 2);
}

void TovixConnectionsOSC::sendVolume(int iChannel, float fVolume)
{
    const float fBank = static_cast<float>(iChannel);
    const QByteArray* apMessages[] = {&m_busInput, &m_bankStart, &m_volume};
    // The null entry lets the bus input message go out as encoded. Three messages stay within the
    // batch limit of four.
    const float* apfValues[] = {nullptr, &fBank, &fVolume};
    sendFloats(apMessages, apfValues, 3);
}

QString TovixConnectionsOSC::generateIniText() const
{
    const QString indent = QString::fromLatin1(kOscIndent);
    QString t;
    t += iniRuleLine(indent);
    t += indent + QStringLiteral("% OSC module settings\r\n");
    t += iniRuleLine(indent);
    // The same prefix choice as in the constructor, so the written keys are the ones it looks up.
    const char* pcPrefix = psMemManagement != nullptr ? TovixAlgCoreMemmanGetModuleKey(psMemManagement) : "OSC";
    const IniParamWriter w(paramTable(), this, QString::fromLatin1(pcPrefix));
    // Bare where it can be (an address holds no blank), else between quotes.
    t += w.lineWithValue(indent, &pcIP, iniBareOrQuotedText(pcIP));
    t += w.line(indent, &iPort);
    t += w.line(indent, &qsSupportedDevices);
    t += QStringLiteral("\r\n");
    return t;
}
