/*
 * Streams multichannel audio over UDP between ring buffers and the network, on a thread of its
 * own. The constructor reads the settings, derives the accepted sources and the values per channel
 * of a datagram, makes the rings and, if configured, starts the thread; these steps build on each
 * other in that order. Each pass of the thread takes over requested addresses and ports, moves
 * received datagrams into the downlink rings, sends the complete blocks of the uplink rings and
 * sleeps in poll. Requests from outside reach it through values under a mutex, atomic flags and an
 * eventfd that ends the sleep early.
 */
#include "connections/udpip/udpip_audio.h"

#include "connections/common/ringbuffer.h"
#include "connections/common/ringbuffer_multichannel.h"
#include "connections/common/scenario_ring_plot.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"

#include <QUdpSocket>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// Longest wait of one pass: bounds how long an uplink block waits to be
// sent and how long a stop request waits to be seen.
const int kPassWaitMs = 2;
// Value column of the first block of the section ("Udpipaudio PortOut            = ").
const int kColumn = 32;
// Value column of the NumSources line, which stands in the indented block for several sources.
const int kSourcesColumn = 39;
const char* const kBroadcast = "255.255.255.255";
// Bounds of what a file can ask for: channels per direction and domain,
// and samples of one ring (all channels), 256 MB of floats.
const int kMaxChannels = 1024;
// 2^26 = 67108864 floats of 4 bytes make the 256 MB.
const long long kMaxRingSamples = 1LL << 26;

// An address as the file can hold it: a scope ("%eth0") would end the
// line, so it is left out.
QHostAddress withoutScope(QHostAddress a)
{
    a.setScopeId(QString());
    return a;
}

// Leaves an address in the field in either case: text that is no numeric address, a host name or
// an empty value included, becomes the broadcast address with a warning.
int parseRemoteAddress(void* pvField, const char* pcText)
{
    QHostAddress a;
    if (a.setAddress(QString::fromUtf8(pcText).trimmed()))
        *static_cast<QHostAddress*>(pvField) = withoutScope(a);
    else
    {
        *static_cast<QHostAddress*>(pvField) = QHostAddress(QString::fromLatin1(kBroadcast));
        TovixAlgCoreMessage("Host address not valid, reset to \"255.255.255.255\".", TOVIX_MESSAGE_WARNING);
    }
    return 0;
}

// A source's address; a text that is no address never matches a sender.
int parseSourceAddress(void* pvField, const char* pcText)
{
    QHostAddress a;
    // The result is not looked at: after a failed parse the address stays null, which is the value
    // that matches no sender.
    a.setAddress(QString::fromUtf8(pcText).trimmed());
    *static_cast<QHostAddress*>(pvField) = withoutScope(a);
    return 0;
}

// A null address becomes an empty text, which parseSourceAddress turns into a null address again.
// snprintf cuts to iSize and ends the text.
void formatAddress(const void* pvField, char* pcText, int iSize)
{
    const QHostAddress* p = static_cast<const QHostAddress*>(pvField);
    const QByteArray text = p->isNull() ? QByteArray() : p->toString().toLatin1();
    std::snprintf(pcText, static_cast<size_t>(iSize), "%s", text.constData());
}

// A source's name is shown on the page: control characters are left out,
// and it is cut to what its line in the file can hold (the reader keeps 255
// bytes of a line; key, indent and quotes take about 45 of them).
const int kNameMaxBytes = 200;

// Filters first and shortens afterwards, counting UTF-8 bytes and not characters: 150 characters
// of two bytes each are 300 bytes, so 50 of them are dropped to reach 200.
int parseSourceName(void* pvField, const char* pcText)
{
    QString name;
    for (const QChar ch : QString::fromUtf8(pcText))
        if (!ch.isNull() && ch.category() != QChar::Other_Control)
            name += ch;
    // Bounds the loop below, which converts the whole name again for each character it drops. A
    // name shortened here still has at least 255 bytes, so the loop runs and also removes half a
    // surrogate pair that this cut may have left at the end.
    name = name.left(255);
    while (name.toUtf8().size() > kNameMaxBytes)
        name.chop(name.size() > 1 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    *static_cast<QString*>(pvField) = name;
    return 0;
}

// The netmask is not known here, so a last byte of 255 counts as the broadcast address of an IPv4
// network. The answer only decides whether applyPending logs its note; the sending is the same.
bool isBroadcast(const QHostAddress& a)
{
    return a.isBroadcast() || (a.protocol() == QAbstractSocket::IPv4Protocol && (a.toIPv4Address() & 0xffu) == 0xffu);
}

}  // namespace

// Ties the keys of the file to fields of the class, for reading in readSettings and for writing in
// writeIniSection. The table is static and shared by all objects, as it describes members and
// holds no values. A key added here is read at once, but it gets into a saved file only when
// writeIniSection has a line for it.
const tTovixAlgCoreParamTable* TovixConnectionsUdpipAudio::paramTable()
{
    typedef TovixConnectionsUdpipAudio T;
    // SizeBuffer's default is two seconds at the manager's rate (set by the
    // constructor); nothing is clamped, the constructor checks what the
    // sizes allow.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iProtocolVersion, "ProtocolVersion").byDefault(1).column(kColumn),
        TOVIX_PARAM(T, iPortOutIni, "PortOut").byDefault(9988).column(kColumn),
        TOVIX_PARAM(T, iPortInIni, "PortIn").byDefault(9988).column(kColumn),
        TOVIX_PARAM(T, iNumChannelsOutTime, "NumChannelsOutTime").byDefault(2).column(kColumn),
        TOVIX_PARAM(T, iNumChannelsInTime, "NumChannelsInTime").byDefault(2).column(kColumn),
        TOVIX_PARAM(T, iNumChannelsOutSpec, "NumChannelsOutSpec").byDefault(0).column(kColumn),
        TOVIX_PARAM(T, iNumChannelsInSpec, "NumChannelsInSpec").byDefault(0).column(kColumn),
        TOVIX_PARAM(T, iSizeBuffer, "SizeBuffer").column(kColumn),
        TOVIX_PARAM(T, iSizePacket, "SizePacket").byDefault(512).column(kColumn),
        TOVIX_PARAM(T, bActiveOnStartup, "ActiveOnStartup").byDefault(0).column(kColumn),
        TOVIX_PARAM(T, bActiveErrConceal, "ActiveErrConceal").byDefault(0).column(kColumn),
        TOVIX_PARAM(T, iMaxFrameReps, "MaxFrameReps").byDefault(0).column(kColumn),
        TOVIX_PARAM(T, bEnabledPacketLossAnalytics, "EnabledPacketLossAnalytics").byDefault(0),
        TOVIX_PARAM_CUSTOM(T, m_remoteAddressIni, "RemoteAddress", parseRemoteAddress, formatAddress)
            .bare()
            .column(kColumn),
        TOVIX_PARAM(T, bMultipleSourcesEnabled, "MultipleSourcesEnabled").byDefault(0),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("UDP/IP audio", kParams);
    return &kTable;
}

// A table apart, because NumSources is read only with MultipleSourcesEnabled and must be known
// before the lists of the item table can be sized.
const tTovixAlgCoreParamTable* TovixConnectionsUdpipAudio::sourcesParamTable()
{
    typedef TovixConnectionsUdpipAudio T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iNumSources, "NumSources").byDefault(1).range(1, 256).ownerChecks().shape().column(
            kSourcesColumn),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("UDP/IP audio sources", kParams);
    return &kTable;
}

// One item per source for each key. The item counts come from the sizes of the lists, so
// readSettings has to size all four before it reads with this table; empty lists have no items to
// read.
const tTovixAlgCoreParamTable* TovixConnectionsUdpipAudio::sourceItemsParamTable()
{
    typedef TovixConnectionsUdpipAudio T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_ITEMS(T, m_sourceChannels, "NumChannelsSource%d", ps->m_sourceChannels.size())
            .written("NumChannelsSource       %d")
            .shape(),
        TOVIX_PARAM_ITEMS(T, m_sourceSpec, "SpecDomainSignalSource%d", ps->m_sourceSpec.size())
            .written("SpecDomainSignalSource  %d"),
        TOVIX_PARAM_ITEMS_CUSTOM(T, m_sourceAddresses, "SourceAddressForSource%d", ps->m_sourceAddresses.size(),
                                 parseSourceAddress, formatAddress)
            .bare()
            .written("SourceAddressForSource  %d"),
        TOVIX_PARAM_ITEMS_CUSTOM(T, m_sourceNames, "SourceNameSource%d", ps->m_sourceNames.size(), parseSourceName,
                                 iniFormatQString)
            .written("SourceNameSource        %d"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("UDP/IP audio source items", kParams);
    return &kTable;
}

// The memory manager comes first because the profiler and the rings are made with it. The thread
// is started last, when the eventfd, the sources, the rings and the addresses it uses all exist.
TovixConnectionsUdpipAudio::TovixConnectionsUdpipAudio(tTovixAlgCoreMemManagement* psMemParent,
                                                       tTovixAlgCoreProfiler* psProfilerParent,
                                                       const tTovixAlgCoreConfig* psList, int iFrameshift,
                                                       float fSampleRate, const char* pcKey, const char* pcPrefix,
                                                       int iSpecBlockSize, TovixPlotterCategory* pPlotCategory)
    : QThread(nullptr),
      m_key(QString::fromUtf8(pcKey)),
      m_prefix(QString::fromUtf8(pcPrefix)),
      m_iFrameshift(iFrameshift),
      m_fSampleRate(fSampleRate),
      m_iSpecBlockSize(iSpecBlockSize < 0 ? 0 : iSpecBlockSize)
{
    qsModuleName = QStringLiteral("UDP/IP audio");
    setObjectName(qsModuleName);  // also the name of its thread
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, pcKey, "UDP/IP audio");
    m_psProfiler = TovixAlgCoreProfilerInit(psProfilerParent, psMemManagement, pcKey, "UDP/IP audio", iFrameshift,
                                            fSampleRate);
    // Writes add to the eventfd's counter, so several wakes are answered by one read. If it cannot
    // be made, the descriptor is negative: poll ignores such an entry, and requests are then seen
    // when the pass time is over.
    m_iWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    readSettings(psList);
    buildSources();
    m_pScenario = TovixScenarioRingPlot::makeScenario(QStringLiteral("UDP/IP audio"), pPlotCategory);
    TovixScenarioRingPlot ringPlot(m_pScenario);
    initRings(ringPlot.get());
    m_activeAddress = m_remoteAddressIni;
    m_iActivePortOut = iPortOutIni;
    m_iActivePortIn = iPortInIni;
    // The pending values start as the configured ones, since applyPending copies pending over
    // active on the first pass even when nobody has called setAddressAndPorts.
    m_pendingAddress = m_activeAddress;
    m_iPendingPortOut = m_iActivePortOut;
    m_iPendingPortIn = m_iActivePortIn;
    if (bActiveOnStartup)
    {
        m_bApply.store(true, std::memory_order_release);
        startThread();
    }
}

// Ends the thread before releasing what it uses, and frees the memory manager after the rings and
// the profiler, which were made with it. The join covers the network side only: whoever reads or
// writes the rings on the other side must have stopped before.
TovixConnectionsUdpipAudio::~TovixConnectionsUdpipAudio()
{
    if (isRunning())
    {
        m_bRunning.store(false, std::memory_order_release);
        wake();
        TovixAlgCoreMessage("Waiting for UDP/IP thread to end...", TOVIX_MESSAGE_DEBUG);
        join();
        TovixAlgCoreMessage("UDP/IP thread has ended.", TOVIX_MESSAGE_DEBUG);
    }
    // Also reached when the thread had ended by itself: the acquire load in join makes its last
    // writes visible before the rings are freed.
    join();
    if (m_iWakeFd >= 0)
        ::close(m_iWakeFd);
    freeRings();
    if (m_psProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(m_psProfiler, psMemManagement);
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
}

void TovixConnectionsUdpipAudio::readSettings(const tTovixAlgCoreConfig* psList)
{
    const QByteArray prefix = m_prefix.toUtf8();
    TovixAlgCoreParamTableSetDefaults(paramTable(), this);
    // Has to stand between the defaults and the read: after the read it would overwrite the file's
    // value. At 48000 Hz it gives 96000 samples per channel.
    iSizeBuffer = static_cast<int>(2.0f * m_fSampleRate);
    TovixAlgCoreParamTableRead(paramTable(), this, prefix.constData(), psList, m_iFrameshift, m_fSampleRate);
    m_sourceChannels.clear();
    m_sourceSpec.clear();
    m_sourceAddresses.clear();
    m_sourceNames.clear();
    if (!bMultipleSourcesEnabled)
    {
        // With one source the per-source lists stay empty; buildSources then takes the source from
        // NumChannelsInTime and RemoteAddress.
        iNumSources = 1;
        return;
    }
    TovixAlgCoreParamTableSetDefaults(sourcesParamTable(), this);
    TovixAlgCoreParamTableRead(sourcesParamTable(), this, prefix.constData(), psList, m_iFrameshift, m_fSampleRate);
    // Checked before the count sizes the lists. A count out of range becomes 0, not the nearest
    // bound, so the lists stay empty and buildSources accepts no source.
    if (iNumSources < 1 || iNumSources > 256)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "UDP/IP audio: NumSources = %d is out of range (1..256), no source is received.",
                             iNumSources);
        iNumSources = 0;
    }
    // Absent keys: no channels, time domain, an address that never matches
    // a sender, no name.
    m_sourceChannels.assign(static_cast<size_t>(iNumSources), 0);
    m_sourceSpec.assign(static_cast<size_t>(iNumSources), 0);
    for (int i = 0; i < iNumSources; i++)
    {
        m_sourceAddresses.append(QHostAddress());
        m_sourceNames.append(QString());
    }
    TovixAlgCoreParamTableRead(sourceItemsParamTable(), this, prefix.constData(), psList, m_iFrameshift,
                               m_fSampleRate);
}

// The sources the thread accepts, the expected sizes of every input channel
// and the outgoing sizes.  A source that cannot be received (no channels,
// no room for one value per channel) is refused with a warning.
void TovixConnectionsUdpipAudio::buildSources()
{
    // Bytes left for values. The default SizePacket of 512 less the 32 header bytes leaves 480;
    // two float channels then get 480 / 2 / 4 = 60 samples each. The result is negative for a
    // packet size below the header, so bPacketOk is tested before it is used.
    const int iPayload = iSizePacket - UDP_AUDIO_HEADER_SIZE;
    const bool bPacketOk = iSizePacket >= UDP_AUDIO_HEADER_SIZE && iSizePacket <= UDP_AUDIO_MAX_DATAGRAM;
    if (!bPacketOk)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "UDP/IP audio: SizePacket = %d is out of range (32..%d), nothing is sent or received.",
                             iSizePacket, static_cast<int>(UDP_AUDIO_MAX_DATAGRAM));
    // A source as the settings describe it, not yet checked; its place in the list is its number
    // in the file.
    struct Configured
    {
        int iChannels;
        bool bSpec;
        QHostAddress address;
    };
    std::vector<Configured> configured;
    // Both modes fill the same list, so the checks below exist once. With a single source, a
    // channel count of 0 means that nothing is to be received and adds no entry, hence no warning;
    // a negative count is added and then refused with one.
    if (bMultipleSourcesEnabled)
    {
        for (size_t j = 0; j < m_sourceChannels.size(); j++)
            configured.push_back({m_sourceChannels[j], m_sourceSpec[j] != 0, m_sourceAddresses.value(static_cast<int>(j))});
    }
    else if (iNumChannelsInTime != 0)
        configured.push_back({iNumChannelsInTime, false, m_remoteAddressIni});

    m_acceptedSources.clear();
    m_channelDomain.clear();
    m_channelIndex.clear();
    m_expectedTime.clear();
    m_expectedSpec.clear();
    std::vector<UdpAudioReceiver::Source> sources;
    for (size_t j = 0; j < configured.size(); j++)
    {
        const Configured& c = configured[j];
        // A spectral value is complex, two floats of 4 bytes; a time-domain value is one float.
        const int iBytes = c.bSpec ? 8 : 4;
        const size_t uInDomain = (c.bSpec ? m_expectedSpec : m_expectedTime).size();
        // At least one value per channel must fit, and the channels of all accepted sources of one
        // domain together stay within kMaxChannels. Refusing counts below 1 also keeps zero out of
        // the division below.
        if (c.iChannels < 1 || !bPacketOk || iPayload < c.iChannels * iBytes ||
            static_cast<long long>(uInDomain) + c.iChannels > kMaxChannels)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "UDP/IP audio: source %d with %d channels cannot be received in datagrams of %d "
                                 "bytes, its datagrams are dropped.",
                                 static_cast<int>(j), c.iChannels, iSizePacket);
            continue;
        }
        // The divisions round down, and what is left over stays unused: 480 bytes for 7 float
        // channels give 17 values each, 476 bytes in all.
        const int iValues = iPayload / c.iChannels / iBytes;
        std::vector<int>& expected = c.bSpec ? m_expectedSpec : m_expectedTime;
        // Channels are numbered on through all accepted sources, and two parallel lists translate
        // that number into a domain and a channel of that domain's ring. Time sources with 2 and 1
        // channels around a spectral one with 1 channel give the domains 0, 0, 1, 0 and the ring
        // channels 0, 1, 0, 2.
        for (int k = 0; k < c.iChannels; k++)
        {
            m_channelDomain.push_back(c.bSpec ? 1 : 0);
            m_channelIndex.push_back(static_cast<int>(expected.size()));
            expected.push_back(iValues);
        }
        // The position in this list, not the number in the file, is the index that sourceOf
        // returns and the receiver expects. Both lists must therefore grow together: if source 0
        // was refused, source 1 has index 0 in both.
        m_acceptedSources.push_back({c.address, static_cast<int>(j)});
        UdpAudioReceiver::Source s{c.iChannels, iValues};
        s.iElementSize = iBytes;
        sources.push_back(s);
    }
    // With several sources the input counts are those of the accepted ones.
    // (With one source NumChannelsInSpec is kept as read, and unused.)
    if (bMultipleSourcesEnabled)
    {
        iNumChannelsInTime = static_cast<int>(m_expectedTime.size());
        iNumChannelsInSpec = static_cast<int>(m_expectedSpec.size());
    }
    // Without an accepted source the receiver is not configured, and handleDatagram drops whatever
    // comes. SizeBuffer is limited for this call on its own because initRings, which replaces a
    // value below 1, runs later.
    m_bReceiverReady = !sources.empty() &&
                       m_receiver.configure(iProtocolVersion, 4, sources, bEnabledPacketLossAnalytics,
                                            static_cast<int>(std::min<long long>(std::max(iSizeBuffer, 1),
                                                                                 kMaxRingSamples)));

    m_iFramesOut = 0;
    m_iValuesOutSpec = 0;
    m_bSendTime = false;
    m_bSendSpec = false;
    // A direction that is not configured or does not fit keeps its send flag false; initRings then
    // makes no ring for it, and run does not call sendPending for it.
    if (iNumChannelsOutTime > 0)
    {
        if (bPacketOk && iNumChannelsOutTime <= kMaxChannels && iPayload >= 4 * iNumChannelsOutTime)
        {
            m_iFramesOut = iPayload / iNumChannelsOutTime / 4;
            m_bSendTime = true;
        }
        else
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "UDP/IP audio: %d time-domain channels cannot be sent in datagrams of %d bytes.",
                                 iNumChannelsOutTime, iSizePacket);
    }
    if (iNumChannelsOutSpec > 0)
    {
        if (bPacketOk && iNumChannelsOutSpec <= kMaxChannels && iPayload >= 8 * iNumChannelsOutSpec)
        {
            // With 480 payload bytes and 4 channels this is 480 / 4 / 8 = 15 complex values per
            // channel.
            m_iValuesOutSpec = iPayload / iNumChannelsOutSpec / 8;
            m_bSendSpec = true;
        }
        else
            TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                 "UDP/IP audio: %d frequency-domain channels cannot be sent in datagrams of %d bytes.",
                                 iNumChannelsOutSpec, iSizePacket);
    }
}

// Values per channel in one datagram of the source that the channel belongs to. iChannel counts
// within its domain, not through all sources; a channel that does not exist gives 0.
int TovixConnectionsUdpipAudio::expectedValuesIn(bool bSpec, int iChannel) const
{
    const std::vector<int>& v = bSpec ? m_expectedSpec : m_expectedTime;
    return iChannel >= 0 && iChannel < static_cast<int>(v.size()) ? v[static_cast<size_t>(iChannel)] : 0;
}

// Makes a ring for each direction and domain in use, all with the same number of samples per
// channel. The pointers of the others stay null, which is what the code using them tests for.
// Needs the sizes from buildSources. Returns -1 when an allocation failed.
int TovixConnectionsUdpipAudio::initRings(TovixRingPlot* psPlot)
{
    if (iSizeBuffer < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "UDP/IP audio: SizeBuffer = %d is not a size, using %d.",
                             iSizeBuffer, static_cast<int>(2.0f * m_fSampleRate));
        // The lower bound of 1 keeps the size positive even for a sample rate of zero.
        iSizeBuffer = std::max(1, static_cast<int>(2.0f * m_fSampleRate));
    }
    // The largest ring decides (the file's value is written back as read).
    int iWidest = 1;
    // Spectral channels count twice, as each complex value takes the room of two floats.
    for (const int c : {m_bSendTime ? iNumChannelsOutTime : 0, m_bSendSpec ? 2 * iNumChannelsOutSpec : 0,
                        static_cast<int>(m_expectedTime.size()), 2 * static_cast<int>(m_expectedSpec.size())})
        iWidest = std::max(iWidest, c);
    int iRingSize = iSizeBuffer;
    if (static_cast<long long>(iRingSize) * iWidest > kMaxRingSamples)
    {
        // Samples per channel that the widest ring can have within the limit: with 1024 channels,
        // 67108864 / 1024 = 65536. The product above is formed in 64 bits, as it can exceed an
        // int.
        iRingSize = static_cast<int>(kMaxRingSamples / iWidest);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "UDP/IP audio: SizeBuffer = %d is too large, using %d.",
                             iSizeBuffer, iRingSize);
    }
    int iFail = 0;
    if (m_bSendTime)
    {
        // The ring stands between blocks of m_iFrameshift samples and the m_iFramesOut samples of
        // a datagram, so the two sizes need not match.
        m_psUpTime = new TovixConnectionsCommonRingbuffer;
        TovixConnectionsCommonRingbuffer::init(m_psUpTime, "Bufferout", "Buffer (uplink, time domain)", m_iFrameshift,
                                               m_fSampleRate, psMemManagement, psPlot, iNumChannelsOutTime,
                                               iRingSize, m_iFrameshift, m_iFramesOut, TOVIX_RING_FLOAT);
        iFail |= m_psUpTime->iAllocStatus;
        // Rows that the thread reads each outgoing block into, made once so that sending needs no
        // new memory. m_outRowPointers points into them, so they must not be resized afterwards.
        m_outRows.assign(static_cast<size_t>(iNumChannelsOutTime), std::vector<float>(static_cast<size_t>(m_iFramesOut)));
        for (std::vector<float>& r : m_outRows)
            m_outRowPointers.push_back(r.data());
    }
    if (!m_expectedTime.empty())
    {
        // Downlink channels can belong to different sources, whose datagrams arrive independently
        // and may carry different numbers of values. writeBlock therefore fills this kind of ring
        // one channel at a time.
        m_psDownTime = new TovixConnectionsCommonRingbufferMultichannel;
        TovixConnectionsCommonRingbufferMultichannel::init(
            m_psDownTime, "Bufferin", "Buffer (downlink, time domain)", m_iFrameshift, m_fSampleRate, psMemManagement,
            psPlot, static_cast<int>(m_expectedTime.size()), iRingSize, 0, TOVIX_RING_FLOAT, bActiveErrConceal,
            iMaxFrameReps, m_iFrameshift);
        iFail |= m_psDownTime->iAllocStatus;
    }
    if (m_bSendSpec)
    {
        m_psUpSpec = new TovixConnectionsCommonRingbuffer;
        TovixConnectionsCommonRingbuffer::init(m_psUpSpec, "Bufferout", "Buffer (uplink, frequency domain)",
                                               m_iFrameshift, m_fSampleRate, psMemManagement, psPlot,
                                               iNumChannelsOutSpec, iRingSize, m_iSpecBlockSize, m_iValuesOutSpec,
                                               TOVIX_RING_COMPLEX);
        iFail |= m_psUpSpec->iAllocStatus;
        m_outSpecRows.assign(static_cast<size_t>(iNumChannelsOutSpec),
                             std::vector<tTovixAlgCoreComplex>(static_cast<size_t>(m_iValuesOutSpec)));
        for (std::vector<tTovixAlgCoreComplex>& r : m_outSpecRows)
            m_outSpecRowPointers.push_back(r.data());
    }
    if (!m_expectedSpec.empty())
    {
        m_psDownSpec = new TovixConnectionsCommonRingbufferMultichannel;
        TovixConnectionsCommonRingbufferMultichannel::init(
            m_psDownSpec, "Bufferin", "Buffer (downlink, frequency domain)", m_iFrameshift, m_fSampleRate,
            psMemManagement, psPlot, static_cast<int>(m_expectedSpec.size()), iRingSize, 0, TOVIX_RING_COMPLEX,
            bActiveErrConceal, iMaxFrameReps, m_iSpecBlockSize);
        iFail |= m_psDownSpec->iAllocStatus;
    }
    if (iFail != 0)
        TovixAlgCoreMessage("UDP/IP audio: the ring buffers could not be allocated.", TOVIX_MESSAGE_ERROR);
    // Has at least the size of the header, also when SizePacket is negative; converted to size_t,
    // a negative number would ask for a huge buffer.
    m_sendBuffer.assign(static_cast<size_t>(std::max(iSizePacket, static_cast<int>(UDP_AUDIO_HEADER_SIZE))), 0);
    // Larger than the longest possible UDP payload, so reading cuts no datagram short, whatever
    // its sender made of it.
    m_receiveBuffer.assign(65536, 0);
    return iFail != 0 ? -1 : 0;
}

// Works on the addresses of the members so that it can set them to null; a second call then finds
// nothing to free. Needs the memory manager, and no thread may be using the rings.
void TovixConnectionsUdpipAudio::freeRings()
{
    for (TovixConnectionsCommonRingbuffer** pp : {&m_psUpTime, &m_psUpSpec})
        if (*pp != nullptr)
        {
            TovixConnectionsCommonRingbuffer::free(*pp);
            delete *pp;
            *pp = nullptr;
        }
    for (TovixConnectionsCommonRingbufferMultichannel** pp : {&m_psDownTime, &m_psDownSpec})
        if (*pp != nullptr)
        {
            TovixConnectionsCommonRingbufferMultichannel::free(*pp);
            delete *pp;
            *pp = nullptr;
        }
}

// Only stores the request: the thread takes it over at the start of its next pass. Without a
// running thread it waits for the next start, because run sets the apply flag itself. A port text
// that is no number becomes 0. After an invalid address the active one is kept, but the ports are
// still taken.
void TovixConnectionsUdpipAudio::setAddressAndPorts(const QString& address, const QString& portOut,
                                                    const QString& portIn)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QHostAddress a;
        if (a.setAddress(address.trimmed()))
            m_pendingAddress = withoutScope(a);
        else
        {
            m_pendingAddress = m_activeAddress;
            TovixAlgCoreMessage("Please enter a valid host address, reset to old value internally.",
                                TOVIX_MESSAGE_WARNING);
        }
        m_iPendingPortOut = static_cast<int>(portOut.trimmed().toUInt());
        m_iPendingPortIn = static_cast<int>(portIn.trimmed().toUInt());
    }
    // Raised when all values are complete, so the thread cannot take over half a request. The wake
    // comes after the flag; the other way round the thread could use up the wake, find no request
    // and sleep again.
    m_bApply.store(true, std::memory_order_release);
    wake();
}

// Waits for the QThread and then for the flag that run sets as its last step; the acquire load
// makes all the thread wrote visible to the caller. For a thread that was never started wait
// returns at once, so the flag must be true from construction on. Must not be called from the
// thread itself, which would wait for its own end.
void TovixConnectionsUdpipAudio::join()
{
    wait();
    while (!m_bThreadEnded.load(std::memory_order_acquire))
        QThread::yieldCurrentThread();
}

void TovixConnectionsUdpipAudio::startThread()
{
    if (m_bRunning.load(std::memory_order_acquire))
        return;
    // A thread that stopped itself, or was just asked to stop, ends within
    // one pass; the new one starts after it.
    join();
    // Both flags must be set before start: the new thread would leave its loop at once if it found
    // m_bRunning false, and a join right after the start must find m_bThreadEnded false to wait
    // for it.
    m_bThreadEnded.store(false, std::memory_order_relaxed);
    m_bRunning.store(true, std::memory_order_release);
    start(QThread::InheritPriority);
}

// Asks and returns without waiting; the sockets are closed when run has left its loop. The next
// startThread or the destructor waits for that.
void TovixConnectionsUdpipAudio::stopThread()
{
    m_bRunning.store(false, std::memory_order_release);
    wake();
}

// Ends the poll of the thread early. An eventfd takes writes of 8 bytes, hence the 64-bit value.
// The result is ignored, since poll also returns after kPassWaitMs.
void TovixConnectionsUdpipAudio::wake()
{
    if (m_iWakeFd >= 0)
    {
        const uint64_t one = 1;
        const ssize_t r = ::write(m_iWakeFd, &one, sizeof one);
        (void)r;
    }
}

// The time-domain downlink ring holds the current state, which can differ from the setting as
// read; without that ring the setting answers.
bool TovixConnectionsUdpipAudio::isErrorConcealmentActive() const
{
    return m_psDownTime != nullptr ? TovixConnectionsCommonRingbufferMultichannel::isErrConcealActive(m_psDownTime)
                                   : bActiveErrConceal;
}

int TovixConnectionsUdpipAudio::getMaxFrameRepetitions() const
{
    return m_psDownTime != nullptr ? TovixConnectionsCommonRingbufferMultichannel::getMaxFrameReps(m_psDownTime)
                                   : iMaxFrameReps;
}

// Changes the downlink rings only; bActiveErrConceal keeps the value read from the file.
void TovixConnectionsUdpipAudio::setErrorConcealment(bool bOn)
{
    for (TovixConnectionsCommonRingbufferMultichannel* ps : {m_psDownTime, m_psDownSpec})
        if (ps != nullptr)
            TovixConnectionsCommonRingbufferMultichannel::setErrConcealActive(ps, bOn);
}

void TovixConnectionsUdpipAudio::setMaxFrameRepetitions(int iMax)
{
    for (TovixConnectionsCommonRingbufferMultichannel* ps : {m_psDownTime, m_psDownSpec})
        if (ps != nullptr)
            TovixConnectionsCommonRingbufferMultichannel::setMaxFrameReps(ps, iMax);
}

// The port in use: after setAddressAndPorts this is still the old one until the thread has applied
// the request. The same holds for the two getters below.
int TovixConnectionsUdpipAudio::getPortOut() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iActivePortOut;
}

int TovixConnectionsUdpipAudio::getPortIn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iActivePortIn;
}

QString TovixConnectionsUdpipAudio::getRemoteAddressText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_activeAddress.toString();
}

// Compares addresses without the sender's port; the tolerant comparison also matches an IPv4
// address with its IPv4-mapped IPv6 form. The first match wins, so every source needs an address
// of its own. Reads a list that applyPending rebuilds, without a lock, so it belongs to the
// thread.
int TovixConnectionsUdpipAudio::sourceOf(const QHostAddress& sender) const
{
    for (int j = 0; j < m_threadSources.size(); j++)
        if (sender.isEqual(m_threadSources[j], QHostAddress::TolerantConversion))
            return j;
    return -1;
}

// The receiver's callback for the values of one channel; being static, it gets the object through
// pContext. iChannel is the number running through all sources, iWords counts floats: 30 words are
// 30 time-domain samples or 15 complex values. Returns false for an unknown channel, a missing
// ring or a refused write.
bool TovixConnectionsUdpipAudio::writeBlock(void* pContext, int iChannel, const float* pfBlock, int iWords)
{
    TovixConnectionsUdpipAudio* self = static_cast<TovixConnectionsUdpipAudio*>(pContext);
    if (iChannel < 0 || iChannel >= static_cast<int>(self->m_channelDomain.size()))
        return false;
    const int iIndex = self->m_channelIndex[static_cast<size_t>(iChannel)];
    if (self->m_channelDomain[static_cast<size_t>(iChannel)] == 0)
        return self->m_psDownTime != nullptr &&
               TovixConnectionsCommonRingbufferMultichannel::writeFloat(self->m_psDownTime, pfBlock, iWords, iIndex);
    // A complex value is its real and imaginary part, two floats in a row.
    return self->m_psDownSpec != nullptr &&
           TovixConnectionsCommonRingbufferMultichannel::writeComplex(
               self->m_psDownSpec, reinterpret_cast<const tTovixAlgCoreComplex*>(pfBlock), iWords / 2, iIndex);
}

// Hands one datagram to the receiver, which delivers its values through writeBlock. iSource is a
// position among the accepted sources. A STOP result clears m_bRunning, so a datagram can end the
// thread as stopThread does.
UdpAudioReceiver::Result TovixConnectionsUdpipAudio::handleDatagram(const uint8_t* p, size_t n, int iSource)
{
    if (!m_bReceiverReady || iSource < 0 || iSource >= m_receiver.numSources())
        return UdpAudioReceiver::DROPPED;
    // Passed on before each datagram, so a change of the switch takes effect with the next one.
    m_receiver.bExperimentalConcealment.store(TovixAlgCoreFieldLoad(&m_bExperimentalConcealment) != 0,
                                              std::memory_order_relaxed);
    const UdpAudioReceiver::Result r = m_receiver.receive(p, n, iSource, &TovixConnectionsUdpipAudio::writeBlock, this);
    if (r == UdpAudioReceiver::STOP)
        m_bRunning.store(false, std::memory_order_release);
    return r;
}

// Runs on the thread, which owns both sockets. The request is copied under the mutex and used
// after its release, so callers do not wait for socket work. Both sockets are bound anew even if
// nothing changed, which interrupts the reception for a moment.
void TovixConnectionsUdpipAudio::applyPending(QUdpSocket* pSend, QUdpSocket* pReceive)
{
    QHostAddress address;
    int iPortIn = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_activeAddress = m_pendingAddress;
        m_iActivePortOut = m_iPendingPortOut;
        m_iActivePortIn = m_iPendingPortIn;
        address = m_activeAddress;
        iPortIn = m_iActivePortIn;
    }
    // Keeps the order of m_acceptedSources, whose index the receiver expects. A single source is
    // matched against the address just applied, not against the stored one, which is that of the
    // file.
    m_threadSources.clear();
    if (bMultipleSourcesEnabled)
        for (const Accepted& a : m_acceptedSources)
            m_threadSources.append(a.address);
    else if (!m_acceptedSources.empty())
        m_threadSources.append(address);
    if (isBroadcast(address) && (m_bSendTime || m_bSendSpec))
        TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "UDP/IP audio: sending to the broadcast address %s, every host of "
                                                 "the network receives the stream.",
                             address.toString().toUtf8().constData());
    // abort gives up the old binding, without which bind would fail. The socket takes the address
    // family of the destination, and port 0 lets the system choose the local port.
    pSend->abort();
    pSend->bind(address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress(QHostAddress::AnyIPv6)
                                                                    : QHostAddress(QHostAddress::AnyIPv4),
                0);
    pReceive->abort();
    // Not shared: another program on this host cannot bind the same port
    // and take part of the stream.  A failed bind is not reported (nothing
    // is received), as before.
    if (!m_acceptedSources.empty())
    {
        pReceive->bind(QHostAddress(QHostAddress::AnyIPv4), static_cast<quint16>(iPortIn),
                       QUdpSocket::DontShareAddress);
        // Rides out a thread that is not scheduled for a while.
        if (pReceive->state() == QAbstractSocket::BoundState)
            pReceive->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 2 * 1024 * 1024);
    }
    // Shows a failed bind: the flag is then false, and the thread goes on with sending.
    m_bReceiving.store(pReceive->state() == QAbstractSocket::BoundState, std::memory_order_release);
}

void TovixConnectionsUdpipAudio::receivePending(QUdpSocket* pReceive)
{
    // Foreign datagrams are dropped before anything is parsed, and the
    // pass goes on with the next one, so foreign traffic cannot hold up a
    // source's datagrams.
    while (m_bRunning.load(std::memory_order_acquire) && pReceive->state() == QAbstractSocket::BoundState &&
           pReceive->hasPendingDatagrams())
    {
        QHostAddress sender;
        const qint64 n = pReceive->readDatagram(reinterpret_cast<char*>(m_receiveBuffer.data()),
                                                static_cast<qint64>(m_receiveBuffer.size()), &sender);
        // Only a negative count is an error; an empty datagram gives 0 and goes on to the source
        // check like the others.
        if (n < 0)
            break;
        const int iSource = sourceOf(sender);
        if (iSource < 0)
        {
            m_iForeign.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        if (handleDatagram(m_receiveBuffer.data(), static_cast<size_t>(n), iSource) == UdpAudioReceiver::STOP)
            break;
    }
}

// Sends the complete blocks of one uplink ring, one datagram each, until a read finds no further
// one; an incomplete block stays in the ring for a later pass.
void TovixConnectionsUdpipAudio::sendPending(QUdpSocket* pSend, bool bSpec)
{
    TovixConnectionsCommonRingbuffer* psRing = bSpec ? m_psUpSpec : m_psUpTime;
    // Most passes find no block: they cost one relaxed look at the ring.
    if (psRing == nullptr || TovixConnectionsCommonRingbuffer::filledCount(psRing) < std::max(psRing->iReadBlock, 1))
        return;
    // Copied once per call, so the mutex is not held while sending and all blocks of this call go
    // to the same destination.
    QHostAddress address;
    int iPort = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        address = m_activeAddress;
        iPort = m_iActivePortOut;
    }
    const int iChannels = bSpec ? iNumChannelsOutSpec : iNumChannelsOutTime;
    const int iValues = bSpec ? m_iValuesOutSpec : m_iFramesOut;
    for (;;)
    {
        const bool bBlock = bSpec ? TovixConnectionsCommonRingbuffer::readComplex(psRing, m_outSpecRowPointers.data(), 0)
                                  : TovixConnectionsCommonRingbuffer::read(psRing, m_outRowPointers.data(), 0);
        if (!bBlock)
            return;
        // A reference, so that the member itself advances. Each domain numbers its packets
        // separately, as the two streams are sent independently.
        int& iCounter = bSpec ? m_iCounterSpec : m_iCounterTime;
        iCounter = udpAudioNextCounter(iCounter, bEnabledPacketLossAnalytics);
        UdpAudioHeader h;
        h.iProtocolVersion = iProtocolVersion;
        h.iNumChannels = iChannels;
        h.iSamplesPerChannel = iValues;
        h.iRingPosition = psRing->iReadPos;
        h.iErrorFlag = 0;
        h.iPacketCounter = iCounter;
        // Stays negative when a spectral packet does not fit the buffer; nothing is written then.
        long n = -1;
        if (bSpec)
        {
            // With 4 channels of 15 values: 32 + 4 * 15 * 8 = 512 bytes, exactly the default
            // packet size.
            const long iBytes = UDP_AUDIO_HEADER_SIZE + static_cast<long>(iChannels) * iValues * 8;
            if (iBytes <= static_cast<long>(m_sendBuffer.size()))
            {
                udpAudioWriteHeader(h, m_sendBuffer.data());
                // The channels follow one another as whole blocks, not interleaved: with 15 values
                // each they start at bytes 32, 152, 272 and 392.
                for (int c = 0; c < iChannels; c++)
                    std::memcpy(m_sendBuffer.data() + UDP_AUDIO_HEADER_SIZE + static_cast<size_t>(c) * iValues * 8,
                                m_outSpecRowPointers[static_cast<size_t>(c)], static_cast<size_t>(iValues) * 8);
                n = iBytes;
            }
        }
        else
            n = udpAudioEncodeFloat(m_sendBuffer.data(), m_sendBuffer.size(), h, m_outRowPointers.data(), iValues);
        if (n > 0)
        {
            pSend->writeDatagram(reinterpret_cast<const char*>(m_sendBuffer.data()), n, address,
                                 static_cast<quint16>(iPort));
            // Counts the datagrams handed to the socket, whatever writeDatagram returned.
            m_iSent.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

// The body of the thread. It runs no event loop: the sockets are polled, and they are made and
// deleted here because Qt sockets belong to the thread that created them.
void TovixConnectionsUdpipAudio::run()
{
    TovixAlgCoreMessage("UDP/IP thread running.", TOVIX_MESSAGE_DEBUG);
    emit runningChanged(true);
    QUdpSocket* pSend = new QUdpSocket();
    QUdpSocket* pReceive = new QUdpSocket();
    // A new start sends nothing that waited in the uplink rings while the
    // stream was stopped: this thread is their reader and empties them by
    // reading.  The downlink rings are left to their reader (resetting a
    // ring while the other side uses it would race with it).
    if (m_psUpTime != nullptr)
        while (TovixConnectionsCommonRingbuffer::read(m_psUpTime, m_outRowPointers.data(), 0))
        {
        }
    if (m_psUpSpec != nullptr)
        while (TovixConnectionsCommonRingbuffer::readComplex(m_psUpSpec, m_outSpecRowPointers.data(), 0))
        {
        }
    // Every start binds anew with the last address and ports.
    m_bApply.store(true, std::memory_order_release);
    while (m_bRunning.load(std::memory_order_acquire))
    {
        m_iPasses.fetch_add(1, std::memory_order_relaxed);
        // The flag is cleared before the values are read. A request that arrives during
        // applyPending sets it again and is taken over in the next pass, so none is lost; the
        // other order could wipe it out.
        if (m_bApply.exchange(false, std::memory_order_acq_rel))
            applyPending(pSend, pReceive);
        receivePending(pReceive);
        // A stop, asked for from outside or by a datagram, takes effect before anything more is
        // sent.
        if (!m_bRunning.load(std::memory_order_acquire))
            break;
        if (m_bSendTime)
            sendPending(pSend, false);
        if (m_bSendSpec)
            sendPending(pSend, true);
        // Until a datagram arrives, a request is made, or the pass time
        // is over (uplink blocks are looked for at least that often).
        struct pollfd fds[2];
        nfds_t nfds = 0;
        // The wake descriptor has to stay the first entry, as the test after poll looks at index
        // 0. The second entry exists only while the receiving socket is bound.
        fds[nfds++] = {m_iWakeFd, POLLIN, 0};
        if (pReceive->state() == QAbstractSocket::BoundState)
            fds[nfds++] = {static_cast<int>(pReceive->socketDescriptor()), POLLIN, 0};
        if (::poll(fds, nfds, kPassWaitMs) > 0 && (fds[0].revents & POLLIN))
        {
            // Reading sets the eventfd's counter back to zero; otherwise every later poll would
            // return at once and the loop would spin. A datagram is left for receivePending in the
            // next pass.
            uint64_t v;
            const ssize_t r = ::read(m_iWakeFd, &v, sizeof v);
            (void)r;
        }
    }
    m_bReceiving.store(false, std::memory_order_release);
    delete pSend;
    delete pReceive;
    TovixAlgCoreMessage("UDP/IP thread ending.", TOVIX_MESSAGE_DEBUG);
    emit runningChanged(false);
    // Must stay the last step: join takes this flag as the sign that run no longer touches the
    // object. m_bRunning needs no reset, since every way out of the loop has found it false.
    m_bThreadEnded.store(true, std::memory_order_release);
}

// Most lines write a field as it is. Where the current value lives elsewhere, lineWithValue takes
// the field only to find its key: the address and ports come from the pending request, so one not
// yet applied is saved too, and the concealment settings come from the getters, which ask the
// ring.
QString TovixConnectionsUdpipAudio::writeIniSection() const
{
    const QString P = m_prefix;
    const IniParamWriter w({paramTable(), sourcesParamTable()}, this, P);
    QString pendingAddress;
    int iPendingOut = 0;
    int iPendingIn = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pendingAddress = m_pendingAddress.toString();
        iPendingOut = m_iPendingPortOut;
        iPendingIn = m_iPendingPortIn;
    }
    QString t;
    t += iniRuleLine(QString());
    t += QStringLiteral("% UDP/IP audio module settings") + kCrLf;
    t += iniRuleLine(QString());
    t += w.line(&bActiveOnStartup);
    t += w.lineWithValue(QString(), &iPortOutIni, QString::number(iPendingOut));
    t += w.lineWithValue(QString(), &iPortInIni, QString::number(iPendingIn));
    t += w.line(&iNumChannelsInTime);
    t += w.line(&iNumChannelsOutTime);
    t += w.line(&iSizeBuffer);
    t += w.line(&iSizePacket);
    t += w.lineWithValue(QString(), &m_remoteAddressIni, pendingAddress);
    t += w.lineWithValue(QString(), &bActiveErrConceal, iniBoolText(isErrorConcealmentActive()));
    t += w.lineWithValue(QString(), &iMaxFrameReps, QString::number(getMaxFrameRepetitions()));
    // Read as well, so written too: a save keeps them.
    t += w.line(&iProtocolVersion);
    t += w.line(&iNumChannelsInSpec);
    t += w.line(&iNumChannelsOutSpec);
    t += kCrLf;
    t += w.line(&bEnabledPacketLossAnalytics);
    t += kCrLf;
    t += iniCommentBlock(QStringLiteral("Parameters for receiving multiple sources"), 3);
    const QString I = QStringLiteral("   ");
    t += w.line(I, &bMultipleSourcesEnabled);
    // Without this mode the per-source keys were not read either, so there is nothing to write for
    // them.
    if (bMultipleSourcesEnabled)
    {
        t += w.line(I, &iNumSources);
        const IniParamWriter items(sourceItemsParamTable(), this, P);
        for (int i = 0; i < static_cast<int>(m_sourceChannels.size()); i++)
        {
            t += kCrLf;
            t += items.line(I, &m_sourceChannels[static_cast<size_t>(i)]);
            t += items.line(I, &m_sourceSpec[static_cast<size_t>(i)]);
            // at gives a reference to the stored element, whose address tells the writer which
            // item is meant; a copy would have another address.
            t += items.line(I, &m_sourceAddresses.at(i));
            t += items.line(I, &m_sourceNames.at(i));
        }
    }
    t += kCrLf;
    return t;
}
