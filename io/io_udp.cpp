#include "io/io_udp.h"
#include "ini/ini_line_break.h"

#include "connections/common/ringbuffer.h"
#include "connections/common/ringbuffer_multichannel.h"
#include "connections/common/scenario_ring_plot.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "io/io_thread_join.h"
#include "io/io_types.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"
#include "plotter/plotter_scenario.h"

#include <QThread>
#include <QUdpSocket>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

const char* const K = "UDP";
const int kIdlePollMs = 100;  // longest sleep before a stop request is seen

struct UdpIni
{
    UdpIni() : psList(TovixAlgCoreConfigLoad("io.ini")) {}
    ~UdpIni()
    {
        if (psList != nullptr)
            TovixAlgCoreConfigFree(psList);
    }
    UdpIni(const UdpIni&) = delete;
    UdpIni& operator=(const UdpIni&) = delete;
    tTovixAlgCoreConfig* psList;
};

// A port text: a decimal number in 1..65535, else -1.
int portFromText(const QString& text)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok, 10);
    return ok && v >= 1 && v <= 65535 ? static_cast<int>(v) : -1;
}

QHostAddress anyFor(const QHostAddress& peer)
{
    return peer.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress(QHostAddress::Any)
                                                              : QHostAddress(QHostAddress::AnyIPv4);
}

}  // namespace

IOUdp::IOUdp(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent)
    : QObject(nullptr), IOAbstract(psMemParent, psProfilerParent)
{
    configureRole();
}

IOUdp::IOUdp(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
             float fMasterSampleRateIn, float fMasterFrameshiftIn)
    : QObject(nullptr), IOAbstract(psMemParent, psProfilerParent, fMasterSampleRateIn, fMasterFrameshiftIn)
{
    configureRole();
}

IOUdp::~IOUdp()
{
    m_bStopRequested.store(true);
    wake();
    if (m_bLoopStarted && m_pThread != nullptr)
    {
        // The finished flag (set last by the loop) orders everything the
        // loop did before what is freed here.
        ioJoinDeviceThread(m_pThread, m_bThreadFinished);
        delete m_pThread;
    }
    if (m_iWakeFd >= 0)
        ::close(m_iWakeFd);
    freeRings();
    freeBuffers();
}

void IOUdp::configureRole()
{
    eIOType = IO_UDP;
    qsModuleName = QStringLiteral("UDP");
    if (bIsMaster)
    {
        iFrameshift = iMasterFrameshift = 1024;
        fSampleRate = fMasterSampleRate = 44100.0f;
        logMessage(QStringLiteral("is master IO module."), TOVIX_MESSAGE_INFO);
        logMessage(QStringLiteral("is currently not properly working as Master IO!"), TOVIX_MESSAGE_WARNING);
    }
    else
    {
        fSampleRate = fMasterSampleRate;
        iFrameshift = iMasterFrameshift;
        logMessage(QStringLiteral("initialized as slave IO."), TOVIX_MESSAGE_INFO);
    }
    iNumInputs = 2;
    iNumOutputs = 2;
    bPlotterEnabled = 1;
    iSizeBuffer = static_cast<int>(2.0f * fSampleRate);
    m_channelsPerSource.assign(1, iNumInputs);
}

namespace
{

// A port kept in an atomic; a text that is no number keeps the port (the
// reader says so).
int parseAtomicPort(void* pvField, const char* pcText)
{
    int v = 0;
    if (TovixAlgCoreParseInt(pcText, &v) != 0)
        return -1;
    static_cast<std::atomic<int>*>(pvField)->store(v);
    return 0;
}

void formatAtomicPort(const void* pvField, char* pcText, int iSize)
{
    std::snprintf(pcText, static_cast<size_t>(iSize), "%d", static_cast<const std::atomic<int>*>(pvField)->load());
}

// The peer's address; a text that is no address makes the peer this host.
int parseRemoteAddress(void* pvField, const char* pcText)
{
    QHostAddress* pAddress = static_cast<QHostAddress*>(pvField);
    QHostAddress a;
    if (a.setAddress(QString::fromUtf8(pcText)))
        *pAddress = a;
    else
    {
        *pAddress = QHostAddress(QHostAddress::LocalHost);
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Host address \"%s\" is not valid, reset to %s.", pcText,
                             pAddress->toString().toUtf8().constData());
    }
    return 0;
}

// A source's address; a text that is no address never matches a sender.
int parseSourceAddress(void* pvField, const char* pcText)
{
    QHostAddress a;
    a.setAddress(QString::fromUtf8(pcText));
    *static_cast<QHostAddress*>(pvField) = a;
    return 0;
}

int parseSourceName(void* pvField, const char* pcText)
{
    *static_cast<QString*>(pvField) = QString::fromUtf8(pcText).left(255);
    return 0;
}

}  // namespace

const tTovixAlgCoreParamTable* IOUdp::paramTable()
{
    typedef IOUdp T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iProtocolVersion, "iProtocolVersion"),
        TOVIX_PARAM_CUSTOM(T, m_iPortOut, "iPortOut", parseAtomicPort, formatAtomicPort).bare(),
        TOVIX_PARAM_CUSTOM(T, m_iPortIn, "iPortIn", parseAtomicPort, formatAtomicPort).bare(),
        TOVIX_PARAM(T, iSizeBuffer, "iSizeBuffer"),
        TOVIX_PARAM(T, iSizePacket, "iSizePacket"),
        TOVIX_PARAM(T, bActiveErrConceal, "bActiveErrConceal"),
        TOVIX_PARAM(T, iMaxFrameReps, "iMaxFrameReps"),
        TOVIX_PARAM(T, bEnabledPacketLossAnalytics, "bEnabledPacketLossAnalytics"),
        TOVIX_PARAM_CUSTOM(T, m_remoteAddress, "pcRemoteAddress", parseRemoteAddress, IOFormatHostAddress).bare(),
        TOVIX_PARAM(T, bMultipleSourcesEnabled, "bMultipleSourcesEnabled"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("UDP device", kParams);
    return &kTable;
}

const tTovixAlgCoreParamTable* IOUdp::sourcesParamTable()
{
    typedef IOUdp T;
    // Checked by readIni with the device's own message.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iNumSources, "iNumSources").range(1, 256).ownerChecks().shape(),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("UDP sources", kParams);
    return &kTable;
}

const tTovixAlgCoreParamTable* IOUdp::sourceItemsParamTable()
{
    typedef IOUdp T;
    // The channel counts make up the input count.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_ITEMS(T, m_channelsPerSource, "iNumChannelsSource%d", ps->m_channelsPerSource.size())
            .written("iNumChannelsSource       %d")
            .shape(),
        TOVIX_PARAM_ITEMS_CUSTOM(T, m_sourceAddresses, "pcSourceAddressForSource%d", ps->m_sourceAddresses.size(),
                                 parseSourceAddress, IOFormatHostAddress)
            .bare()
            .written("pcSourceAddressForSource %d"),
        TOVIX_PARAM_ITEMS_CUSTOM(T, m_sourceNames, "pcSourceNameSource%d", ps->m_sourceNames.size(), parseSourceName,
                                 iniFormatQString)
            .written("pcSourceNameSource       %d"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("UDP source items", kParams);
    return &kTable;
}

void IOUdp::readIni()
{
    // The rings exchange frames of the master's size at the master's rate:
    // a slave's own rate and frameshift keys (read by the base) would give
    // blocks of another length than the frame rows they are copied into.
    if (!bIsMaster)
    {
        fSampleRate = fMasterSampleRate;
        iFrameshift = iMasterFrameshift;
    }
    UdpIni ini;
    if (ini.psList == nullptr)
        return;
    int n = 0;
    if (readChannelCount(&iNumOutputs, ini.psList, &n))
        iNumOutputs = n;  // checked by validateConfiguration
    if (readChannelCount(&iNumInputs, ini.psList, &n))
        iNumInputs = n;
    TovixAlgCoreParamTableRead(paramTable(), this, K, ini.psList, 1, 1.0f);
    m_sourceNames.clear();
    m_sourceAddresses.clear();
    if (bMultipleSourcesEnabled)
    {
        TovixAlgCoreParamTableRead(sourcesParamTable(), this, K, ini.psList, 1, 1.0f);
        if (iNumSources < 1 || iNumSources > 256)
        {
            logMessage(QStringLiteral("iNumSources = %1 is out of range (1..256).").arg(iNumSources),
                       TOVIX_MESSAGE_ERROR);
            m_bConfigValid = false;
            iNumSources = 1;
        }
        // Absent keys: no channels, an address that never matches a sender,
        // no name.
        m_channelsPerSource.assign(static_cast<size_t>(iNumSources), 0);
        for (int i = 0; i < iNumSources; i++)
        {
            m_sourceAddresses.append(QHostAddress());
            m_sourceNames.append(QString());
        }
        TovixAlgCoreParamTableRead(sourceItemsParamTable(), this, K, ini.psList, 1, 1.0f);
        // Summed without overflow: a sum beyond the limit is refused by the
        // validation, never wrapped into a small count.
        iNumInputs = 0;
        for (const int iChannels : m_channelsPerSource)
            if (iChannels > 0)
                iNumInputs = static_cast<int>(std::min<long long>(static_cast<long long>(iNumInputs) + iChannels,
                                                                  std::numeric_limits<int>::max()));
    }
    else
    {
        iNumSources = 1;
        m_channelsPerSource.assign(1, iNumInputs);
    }
}

int IOUdp::validateConfiguration()
{
    if (!m_bConfigValid)
        return -1;
    if (iNumInputs < 0 || iNumOutputs < 0 || iNumInputs > 1024 || iNumOutputs > 1024)
    {
        logMessage(QStringLiteral("Channel counts %1 in, %2 out are out of range (0..1024).")
                       .arg(iNumInputs)
                       .arg(iNumOutputs),
                   TOVIX_MESSAGE_ERROR);
        return -1;
    }
    int iLargest = iNumOutputs;
    for (size_t j = 0; j < m_channelsPerSource.size(); j++)
    {
        if (bMultipleSourcesEnabled && m_channelsPerSource[j] < 1)
        {
            logMessage(QStringLiteral("Source %1 has no channels (iNumChannelsSource%1 = %2).")
                           .arg(j)
                           .arg(m_channelsPerSource[j]),
                       TOVIX_MESSAGE_ERROR);
            return -1;
        }
        iLargest = std::max(iLargest, m_channelsPerSource[j]);
    }
    const int iNeeded = UDP_AUDIO_HEADER_SIZE + 4 * iLargest;
    if (iSizePacket < iNeeded || iSizePacket > UDP_AUDIO_MAX_DATAGRAM)
    {
        logMessage(QStringLiteral("iSizePacket = %1 leaves no room for one sample of every channel "
                                  "(%2..%3 bytes).")
                       .arg(iSizePacket)
                       .arg(iNeeded)
                       .arg(static_cast<int>(UDP_AUDIO_MAX_DATAGRAM)),
                   TOVIX_MESSAGE_ERROR);
        return -1;
    }
    for (const int iPort : {m_iPortOut.load(), m_iPortIn.load()})
        if (iPort < 1 || iPort > 65535)
        {
            logMessage(QStringLiteral("Port %1 is out of range (1..65535).").arg(iPort), TOVIX_MESSAGE_ERROR);
            return -1;
        }
    return 0;
}

int IOUdp::samplesPerPacketIn(int iChannel) const
{
    return iChannel >= 0 && iChannel < static_cast<int>(m_packetSamplesPerInput.size())
               ? m_packetSamplesPerInput[static_cast<size_t>(iChannel)]
               : 0;
}

int IOUdp::initBuffers()
{
    m_packetSamplesPerInput.clear();
    std::vector<UdpAudioReceiver::Source> sources;
    for (const int c : m_channelsPerSource)
    {
        const int n = c > 0 ? (iSizePacket - UDP_AUDIO_HEADER_SIZE) / c / 4 : 0;
        for (int k = 0; k < c; k++)
            m_packetSamplesPerInput.push_back(n);
        if (c > 0)
            sources.push_back({c, n});
    }
    m_iSamplesPerChannelSent = iNumOutputs > 0 ? (iSizePacket - UDP_AUDIO_HEADER_SIZE) / iNumOutputs / 4 : 0;
    // Each ring must hold a frame and a packet of samples.
    int iNeeded = iFrameshift;
    for (const int n : m_packetSamplesPerInput)
        iNeeded = std::max(iNeeded, n);
    iNeeded = std::max(iNeeded, m_iSamplesPerChannelSent);
    if (iSizeBuffer < iNeeded)
    {
        logMessage(QStringLiteral("iSizeBuffer = %1 is smaller than a frame or a packet (%2 samples).")
                       .arg(iSizeBuffer)
                       .arg(iNeeded),
                   TOVIX_MESSAGE_ERROR);
        return -1;
    }
    m_pScenario = TovixScenarioRingPlot::makeScenario(QStringLiteral("UDP/IP audio"), pPlotCategory);
    TovixScenarioRingPlot ringPlot(m_pScenario);
    m_psSendRing = new TovixConnectionsCommonRingbuffer;
    TovixConnectionsCommonRingbuffer::init(m_psSendRing, "Bufferout", "Buffer (uplink)", iFrameshift, fSampleRate,
                                           psMemManagement, ringPlot.get(), iNumOutputs, iSizeBuffer, iFrameshift,
                                           std::max(m_iSamplesPerChannelSent, 1), TOVIX_RING_FLOAT);
    m_psReceiveRing = new TovixConnectionsCommonRingbufferMultichannel;
    TovixConnectionsCommonRingbufferMultichannel::init(m_psReceiveRing, "Bufferin", "Buffer (downlink)", iFrameshift,
                                                       fSampleRate, psMemManagement, ringPlot.get(), iNumInputs,
                                                       iSizeBuffer, iFrameshift, TOVIX_RING_FLOAT,
                                                       bActiveErrConceal != 0, iMaxFrameReps, iFrameshift);
    if (m_psSendRing->iAllocStatus != 0 || m_psReceiveRing->iAllocStatus != 0)
        return -1;
    // The rings are empty before any thread can use them; the device
    // thread never resets them while the master's frames run.
    TovixConnectionsCommonRingbuffer::reset(m_psSendRing);
    TovixConnectionsCommonRingbufferMultichannel::reset(m_psReceiveRing);

    m_sendRows.assign(static_cast<size_t>(iNumOutputs), std::vector<float>(static_cast<size_t>(m_iSamplesPerChannelSent)));
    m_sendRowPointers.clear();
    for (std::vector<float>& r : m_sendRows)
        m_sendRowPointers.push_back(r.data());
    m_sendBuffer.assign(static_cast<size_t>(iSizePacket), 0);
    m_receiveBuffer.assign(65536, 0);
    m_bReceiverReady = false;
    if (!sources.empty())
    {
        if (!m_receiver.configure(iProtocolVersion, 4, sources, bEnabledPacketLossAnalytics != 0, iSizeBuffer))
            return -1;
        m_bReceiverReady = true;
    }
    return 0;
}

void IOUdp::freeRings()
{
    if (m_psSendRing != nullptr)
    {
        TovixConnectionsCommonRingbuffer::free(m_psSendRing);
        delete m_psSendRing;
        m_psSendRing = nullptr;
    }
    if (m_psReceiveRing != nullptr)
    {
        TovixConnectionsCommonRingbufferMultichannel::free(m_psReceiveRing);
        delete m_psReceiveRing;
        m_psReceiveRing = nullptr;
    }
}

int IOUdp::initDevice()
{
    if (validateConfiguration() < 0)
        return -1;
    if (initBuffers() < 0)
    {
        logMessage(QStringLiteral(" could not allocate buffers of UDP"), TOVIX_MESSAGE_ERROR);
        return -1;
    }
    if (m_iWakeFd < 0)
        m_iWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pendingAddress = m_remoteAddress;
        m_iPendingPortOut = m_iPortOut.load();
        m_iPendingPortIn = m_iPortIn.load();
    }
    m_bReconnect.store(true, std::memory_order_release);
    return 0;
}

int IOUdp::start()
{
    if (m_bLoopStarted)
        return 0;
    m_pThread = new QThread();
    connect(m_pThread, &QThread::started, this, &IOUdp::process);
    connect(this, &IOUdp::finished, m_pThread, &QThread::quit, Qt::DirectConnection);
    m_pThread->setObjectName(qsModuleName + QStringLiteral(" processing"));
    moveToThread(m_pThread);
    m_bThreadFinished.store(false);
    m_bLoopStarted = true;
    m_pThread->start(QThread::InheritPriority);
    m_pThread->setPriority(QThread::TimeCriticalPriority);
    return 0;
}

void IOUdp::activate()
{
    m_bStreamActive.store(true, std::memory_order_release);
    setProcessingActive(true);
    wake();
}

void IOUdp::deactivate()
{
    m_bStreamActive.store(false, std::memory_order_release);
    setProcessingActive(false);
    wake();
}

void IOUdp::callFrameCallback()
{
    if (frameCallback)
        frameCallback(isProcessingActive() ? 1 : 0);
}

void IOUdp::wake()
{
    if (m_iWakeFd >= 0)
    {
        const uint64_t one = 1;
        // Never blocks (non-blocking descriptor); a full counter is awake anyway.
        const ssize_t r = ::write(m_iWakeFd, &one, sizeof one);
        (void)r;
    }
}

bool IOUdp::readInputFrame(T_FLOAT* const* ppfRows)
{
    if (iNumInputs < 1)
        return true;
    if (m_psReceiveRing == nullptr)
    {
        for (int c = 0; c < iNumInputs; c++)
            std::memset(ppfRows[c], 0, sizeof(T_FLOAT) * static_cast<size_t>(iFrameshift));
        return false;
    }
    return TovixConnectionsCommonRingbufferMultichannel::read(m_psReceiveRing, ppfRows, 0);
}

bool IOUdp::writeOutputFrame(T_FLOAT* const* ppfRows)
{
    if (iNumOutputs < 1 || m_psSendRing == nullptr)
        return true;
    const bool bWritten = TovixConnectionsCommonRingbuffer::write(m_psSendRing, ppfRows, 0);
    if (!bWritten)
        m_iFramesDropped.fetch_add(1, std::memory_order_relaxed);
    // The frame is in the ring before the sleep flag is read; the thread sets
    // the flag before it looks at the ring (both sequentially consistent), so
    // either it sees the frame or this sees it asleep.
    if (m_bSleeping.exchange(false, std::memory_order_seq_cst))
    {
        m_iFrameWakeups.fetch_add(1, std::memory_order_relaxed);
        wake();
    }
    return bWritten;
}

bool IOUdp::writeBlock(void* pContext, int iChannel, const float* pfBlock, int iWords)
{
    IOUdp* self = static_cast<IOUdp*>(pContext);
    return TovixConnectionsCommonRingbufferMultichannel::writeFloat(self->m_psReceiveRing, pfBlock, iWords, iChannel);
}

int IOUdp::sourceOf(const QHostAddress& sender) const
{
    for (int j = 0; j < m_acceptedSources.size(); j++)
        if (sender.isEqual(m_acceptedSources[j], QHostAddress::TolerantConversion))
            return j;
    return -1;
}

void IOUdp::applyConnectionSettings(const QString& address, const QString& portOut, const QString& portIn,
                                    bool bReconnect)
{
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        QHostAddress a;
        if (a.setAddress(address.trimmed()))
            m_pendingAddress = a;
        else
        {
            m_pendingAddress = m_remoteAddress;
            TovixAlgCoreMessage("Please enter a valid host address, reset to old value internally.",
                                TOVIX_MESSAGE_WARNING);
        }
        // A port text that is no port keeps the current one: a socket bound
        // to port 0 would listen on a port nobody knows.
        const int iOut = portFromText(portOut);
        const int iIn = portFromText(portIn);
        if (iOut < 0 || iIn < 0)
            logMessage(QStringLiteral("Please enter ports between 1 and 65535, the old values are kept."),
                       TOVIX_MESSAGE_WARNING);
        m_iPendingPortOut = iOut > 0 ? iOut : m_iPortOut.load();
        m_iPendingPortIn = iIn > 0 ? iIn : m_iPortIn.load();
    }
    if (bReconnect)
    {
        m_bReconnect.store(true, std::memory_order_release);
        wake();
    }
}

QString IOUdp::pendingRemoteAddress() const
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return m_pendingAddress.toString();
}

bool IOUdp::isErrConcealActive() const
{
    return m_psReceiveRing != nullptr ? TovixConnectionsCommonRingbufferMultichannel::isErrConcealActive(m_psReceiveRing)
                                      : bActiveErrConceal != 0;
}

void IOUdp::setErrConcealActive(bool bActive)
{
    if (m_psReceiveRing != nullptr)
        TovixConnectionsCommonRingbufferMultichannel::setErrConcealActive(m_psReceiveRing, bActive);
    bActiveErrConceal = bActive ? 1 : 0;
}

int IOUdp::maxFrameReps() const
{
    return m_psReceiveRing != nullptr ? TovixConnectionsCommonRingbufferMultichannel::getMaxFrameReps(m_psReceiveRing)
                                      : iMaxFrameReps;
}

void IOUdp::setMaxFrameReps(int iMax)
{
    if (m_psReceiveRing != nullptr)
        TovixConnectionsCommonRingbufferMultichannel::setMaxFrameReps(m_psReceiveRing, iMax);
}

void IOUdp::applyPendingConnection(QUdpSocket** ppSend, QUdpSocket** ppReceive)
{
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_remoteAddress = m_pendingAddress;
        m_iPortOut.store(m_iPendingPortOut);
        m_iPortIn.store(m_iPendingPortIn);
    }
    if (bMultipleSourcesEnabled)
        m_acceptedSources = m_sourceAddresses;
    else
        m_acceptedSources = QList<QHostAddress>{m_remoteAddress};
    delete *ppSend;
    delete *ppReceive;
    *ppSend = new QUdpSocket();
    *ppReceive = new QUdpSocket();
    bool bOk = true;
    if (!(*ppSend)->bind(anyFor(m_remoteAddress), 0))
    {
        logMessage(QStringLiteral("Could not open the send socket for %1 port %2: %3")
                       .arg(m_remoteAddress.toString())
                       .arg(m_iPortOut.load())
                       .arg((*ppSend)->errorString()),
                   TOVIX_MESSAGE_ERROR);
        bOk = false;
    }
    // Not shared: a port another program (or device) listens on already is
    // reported instead of silently splitting the stream.
    if (iNumInputs > 0 && !(*ppReceive)->bind(anyFor(m_remoteAddress), static_cast<quint16>(m_iPortIn.load()),
                                              QUdpSocket::DontShareAddress))
    {
        logMessage(QStringLiteral("Could not bind port %1: %2").arg(m_iPortIn.load()).arg((*ppReceive)->errorString()),
                   TOVIX_MESSAGE_ERROR);
        bOk = false;
    }
    // A larger queue than the system's default (about 200 kB, a few hundred
    // datagrams) rides out a receive thread that is not scheduled for a
    // while; the system caps the request at its own limit.
    if (iNumInputs > 0 && bOk)
        (*ppReceive)->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 2 * 1024 * 1024);
    m_iConnectionState.store(bOk ? CONNECTED : CONNECTION_FAILED, std::memory_order_release);
    m_iConnections.fetch_add(1, std::memory_order_acq_rel);
}

bool IOUdp::receivePending(QUdpSocket* pReceive)
{
    bool bAny = false;
    // A stop request ends the pass even while a sender keeps the socket
    // queue full; otherwise the thread (and the destructor joining it)
    // would wait for the sender to pause.
    while (!m_bStopRequested.load(std::memory_order_relaxed) && pReceive->state() == QAbstractSocket::BoundState &&
           pReceive->hasPendingDatagrams() && m_bStreamActive.load(std::memory_order_acquire))
    {
        QHostAddress sender;
        const qint64 n = pReceive->readDatagram(reinterpret_cast<char*>(m_receiveBuffer.data()),
                                                static_cast<qint64>(m_receiveBuffer.size()), &sender);
        if (n < 0)
            break;
        const int iSource = sourceOf(sender);
        if (iSource < 0)
            continue;  // foreign traffic: dropped before it is looked at
        bAny = true;
        if (!m_bReceiverReady)
            continue;
        if (m_receiver.receive(m_receiveBuffer.data(), static_cast<size_t>(n), iSource, &IOUdp::writeBlock, this) ==
            UdpAudioReceiver::STOP)
        {
            // A configuration mismatch: nothing is received or sent until
            // the next activation.
            m_bStreamActive.store(false, std::memory_order_release);
            break;
        }
    }
    return bAny;
}

void IOUdp::sendPending(QUdpSocket* pSend)
{
    while (m_bStreamActive.load(std::memory_order_acquire) &&
           TovixConnectionsCommonRingbuffer::read(m_psSendRing, m_sendRowPointers.data(), 0))
    {
        m_iSendCounter = udpAudioNextCounter(m_iSendCounter, bEnabledPacketLossAnalytics != 0);
        UdpAudioHeader h;
        h.iProtocolVersion = iProtocolVersion;
        h.iNumChannels = iNumOutputs;
        h.iSamplesPerChannel = m_iSamplesPerChannelSent;
        h.iRingPosition = m_psSendRing->iReadPos;
        h.iErrorFlag = 0;
        h.iPacketCounter = m_iSendCounter;
        const long n = udpAudioEncodeFloat(m_sendBuffer.data(), m_sendBuffer.size(), h, m_sendRowPointers.data(),
                                           m_iSamplesPerChannelSent);
        if (n > 0)
        {
            pSend->writeDatagram(reinterpret_cast<const char*>(m_sendBuffer.data()), n, m_remoteAddress,
                                 static_cast<quint16>(m_iPortOut.load()));
            m_iSent.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

void IOUdp::process()
{
    logMessage(QStringLiteral("Thread started."), TOVIX_MESSAGE_INFO);
    QUdpSocket* pSend = nullptr;
    QUdpSocket* pReceive = nullptr;
    while (!m_bStopRequested.load())
    {
        if (m_bReconnect.exchange(false, std::memory_order_acq_rel))
            applyPendingConnection(&pSend, &pReceive);
        const bool bActive = m_bStreamActive.load(std::memory_order_acquire);
        if (bActive && pReceive != nullptr && iNumInputs > 0)
        {
            if (receivePending(pReceive) && bIsMaster)
                callFrameCallback();
        }
        if (m_bStreamActive.load(std::memory_order_acquire) && pSend != nullptr && iNumOutputs > 0)
            sendPending(pSend);
        // Sleep until a datagram arrives, a frame is written, a request is
        // made, or the idle time-out passes.
        struct pollfd fds[2];
        int nfds = 0;
        fds[nfds++] = {m_iWakeFd, POLLIN, 0};
        if (m_bStreamActive.load(std::memory_order_acquire) && pReceive != nullptr &&
            pReceive->state() == QAbstractSocket::BoundState)
            fds[nfds++] = {static_cast<int>(pReceive->socketDescriptor()), POLLIN, 0};
        m_bSleeping.store(true, std::memory_order_seq_cst);
        if (m_bStreamActive.load(std::memory_order_acquire) && pSend != nullptr && iNumOutputs > 0 &&
            m_psSendRing != nullptr &&
            TovixConnectionsCommonRingbuffer::filledCount(m_psSendRing) >= std::max(m_psSendRing->iReadBlock, 1))
        {
            // A whole packet came in after the send pass: send it first.
            m_bSleeping.store(false, std::memory_order_seq_cst);
            continue;
        }
        if (::poll(fds, static_cast<nfds_t>(nfds), kIdlePollMs) > 0 && (fds[0].revents & POLLIN))
        {
            uint64_t v;
            const ssize_t r = ::read(m_iWakeFd, &v, sizeof v);
            (void)r;
        }
        m_bSleeping.store(false, std::memory_order_seq_cst);
    }
    delete pSend;
    delete pReceive;
    logMessage(QStringLiteral("Thread ended."), TOVIX_MESSAGE_INFO);
    m_bThreadFinished.store(true, std::memory_order_release);
    emit finished();
}

QString IOUdp::writeIni()
{
    const QString P = QString::fromLatin1(K);
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    QString t;
    t += rule + kCrLf;
    t += QStringLiteral("% UDP/IP audio module settings") + kCrLf;
    t += QStringLiteral("% (calibration and input/output equalizers currently not implemented for UDP/IP audio)") +
         kCrLf;
    t += rule + kCrLf;
    t += generateIniSection();
    // Values one column after the longest key of the block; some through
    // the guarded getters.
    const IniParamWriter w({paramTable(), sourcesParamTable()}, this, P);
    // The base's tables hold the base's fields: written from the base's
    // part of the device.
    const IniParamWriter counts(channelParamTable(), static_cast<const IOAbstract*>(this), P);
    const int iColumn = P.length() + 23;
    t += w.line(QString(), &m_iPortOut, iColumn);
    t += w.line(QString(), &m_iPortIn, iColumn);
    t += counts.line(QString(), &iNumInputs, iColumn);
    t += counts.line(QString(), &iNumOutputs, iColumn);
    t += w.line(QString(), &iSizeBuffer, iColumn);
    t += w.line(QString(), &iSizePacket, iColumn);
    t += w.lineWithValue(QString(), &m_remoteAddress, pendingRemoteAddress(), iColumn);
    t += w.lineWithValue(QString(), &bActiveErrConceal, iniBoolText(isErrConcealActive()), iColumn);
    t += w.lineWithValue(QString(), &iMaxFrameReps, QString::number(maxFrameReps()), iColumn);
    t += kCrLf;
    t += w.line(&bEnabledPacketLossAnalytics);
    t += kCrLf;
    t += iniCommentBlock(QStringLiteral("Parameters for receiving multiple sources"), 3);
    const QString I = QStringLiteral("   ");
    t += w.line(I, &bMultipleSourcesEnabled);
    if (bMultipleSourcesEnabled)
    {
        t += w.line(I, &iNumSources, I.length() + P.length() + 27);
        // The reader gives every source its channels, address and name.
        const IniParamWriter items(sourceItemsParamTable(), this, P);
        for (int i = 0; i < iNumSources && i < static_cast<int>(m_channelsPerSource.size()) &&
                        i < m_sourceAddresses.size() && i < m_sourceNames.size();
             i++)
        {
            t += kCrLf;
            t += items.line(I, &m_channelsPerSource[static_cast<size_t>(i)]);
            t += items.line(I, &m_sourceAddresses.at(i));
            t += items.line(I, &m_sourceNames.at(i));
        }
    }
    t += kCrLf;
    return t;
}
