#ifndef TOVIX_IO_IO_UDP_H
#define TOVIX_IO_IO_UDP_H

// UDP audio stream device: receives a peer's channels as device inputs and
// sends the device's outputs to the peer, in UDP audio datagrams
// (connections/common/udp_audio_datagram.h).  Usually a slave; as master it
// calls the frame callback once after each batch of received datagrams,
// which does not follow any frame clock (it warns so at construction).
//
// The processing side never touches the network: the I/O manager reads
// iFrameshift samples per input channel from the receive ring
// (readInputFrame, with the ring's error concealment on underrun) and writes
// iFrameshift samples per output channel into the send ring
// (writeOutputFrame).  The device thread owns both sockets, parses arriving
// datagrams into the receive ring and sends a datagram whenever the send
// ring holds a packet's worth.  The base's chain is not applied to UDP
// channels.
//
// Datagrams from any address but the configured peer (or, with several
// sources, the configured source addresses) are dropped before anything is
// parsed or logged.  Bind failures are reported at level 3 and shown by
// connectionState().
//
// Threads: the device thread runs process(); the master's thread calls
// readInputFrame/writeOutputFrame (no waits, locks or allocations there; a
// frame that cannot be exchanged becomes silence or is dropped); the page
// calls applyConnectionSettings and the concealment setters.  The pending
// address and ports are guarded by a mutex and handed over with a
// release/acquire reconnect request.  The thread sleeps in poll() on the
// receive socket and a wake-up descriptor that every written frame, every
// request and the destructor signal: an idle device costs no wake-ups.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <vector>

#include "connections/common/udp_audio_datagram.h"
#include "io/io_abstract.h"

class QThread;
class QUdpSocket;
struct TovixConnectionsCommonRingbufferMultichannel;

class IOUdp : public QObject, public IOAbstract
{
    Q_OBJECT

public:
    IOUdp(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent);
    IOUdp(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, float fMasterSampleRate,
          float fMasterFrameshift);
    ~IOUdp() override;

    void configureRole() override;
    int initDevice() override;
    void readIni() override;
    int start() override;
    int reset() override { return 0; }
    void sendAnalogGains() override {}
    QString writeIni() override;
    void callFrameCallback() override;
    bool callReadyCallback() override { return true; }
    void activate() override;
    void deactivate() override;
    // Frame-callback side (the manager calls these for every device).
    bool readInputFrame(T_FLOAT* const* ppfRows) override;
    bool writeOutputFrame(T_FLOAT* const* ppfRows) override;

    // The page's address and port texts; with bReconnect the thread
    // rebuilds both sockets with them on its next pass.  An invalid address
    // keeps the current one (warning); a port text that is no number in
    // 1..65535 is refused (warning) and keeps the current port.
    void applyConnectionSettings(const QString& address, const QString& portOut, const QString& portIn,
                                 bool bReconnect);
    bool isErrConcealActive() const;
    void setErrConcealActive(bool bActive);
    int maxFrameReps() const;
    void setMaxFrameReps(int iMax);
    void setExperimentalConcealment(bool bOn) { m_receiver.bExperimentalConcealment.store(bOn); }
    bool experimentalConcealment() const { return m_receiver.bExperimentalConcealment.load(); }

    enum ConnectionState
    {
        NOT_CONNECTED = 0,
        CONNECTED = 1,
        CONNECTION_FAILED = -1
    };
    int connectionState() const { return m_iConnectionState.load(std::memory_order_acquire); }
    // Reconnections the thread has completed (successful or not).
    int connectionCount() const { return m_iConnections.load(std::memory_order_acquire); }
    bool isStreamActive() const { return m_bStreamActive.load(std::memory_order_acquire); }
    const UdpAudioReceiver& receiver() const { return m_receiver; }
    long long datagramsSent() const { return m_iSent.load(std::memory_order_relaxed); }
    long long framesDropped() const { return m_iFramesDropped.load(std::memory_order_relaxed); }
    // Wake-ups of the sending thread that written frames caused: one when a
    // frame finds the thread asleep, none while it is awake anyway.
    long long frameWakeups() const { return m_iFrameWakeups.load(std::memory_order_relaxed); }
    bool isSenderAsleep() const { return m_bSleeping.load(std::memory_order_seq_cst); }
    QString pendingRemoteAddress() const;
    // The stream's own keys (prefix "UDP"), and the source count that only
    // a stream of several sources reads.
    static const tTovixAlgCoreParamTable* paramTable();
    static const tTovixAlgCoreParamTable* sourcesParamTable();
    // Channels, address and name of every source (several sources).
    static const tTovixAlgCoreParamTable* sourceItemsParamTable();
    int portOut() const { return m_iPortOut.load(); }
    int portIn() const { return m_iPortIn.load(); }
    int samplesPerChannelSent() const { return m_iSamplesPerChannelSent; }
    int samplesPerPacketIn(int iChannel) const;
    QStringList sourceNames() const { return m_sourceNames; }
    std::vector<int> channelsPerSource() const { return m_channelsPerSource; }

    // io.ini values.
    int iProtocolVersion = 1;
    int iSizePacket = 512;
    int iSizeBuffer = 88200;
    T_BOOL bActiveErrConceal = 0;
    int iMaxFrameReps = 0;
    T_BOOL bEnabledPacketLossAnalytics = 0;
    T_BOOL bMultipleSourcesEnabled = 0;
    int iNumSources = 1;

signals:
    void finished();

private slots:
    void process();

private:
    int initBuffers();
    void freeRings();
    void applyPendingConnection(QUdpSocket** ppSend, QUdpSocket** ppReceive);
    bool receivePending(QUdpSocket* pReceive);
    void sendPending(QUdpSocket* pSend);
    int sourceOf(const QHostAddress& sender) const;
    void wake();
    int validateConfiguration();
    static bool writeBlock(void* pContext, int iChannel, const float* pfBlock, int iWords);

    QHostAddress m_remoteAddress{QHostAddress::LocalHost};
    QHostAddress m_pendingAddress{QHostAddress::LocalHost};
    std::atomic<int> m_iPortOut{11101};
    std::atomic<int> m_iPortIn{11100};
    int m_iPendingPortOut = 11101;
    int m_iPendingPortIn = 11100;
    mutable std::mutex m_pendingMutex;  // the pending address and ports
    std::atomic<bool> m_bReconnect{false};
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bThreadFinished{true};
    std::atomic<bool> m_bStreamActive{false};
    std::atomic<int> m_iConnectionState{NOT_CONNECTED};
    std::atomic<int> m_iConnections{0};
    std::atomic<long long> m_iSent{0};
    std::atomic<long long> m_iFramesDropped{0};
    std::atomic<long long> m_iFrameWakeups{0};
    // Set by the thread just before it sleeps: the processing thread writes
    // the wake-up descriptor only then, not once per frame.
    std::atomic<bool> m_bSleeping{false};
    int m_iWakeFd = -1;
    bool m_bLoopStarted = false;
    QThread* m_pThread = nullptr;

    TovixConnectionsCommonRingbufferMultichannel* m_psReceiveRing = nullptr;
    TovixConnectionsCommonRingbuffer* m_psSendRing = nullptr;
    UdpAudioReceiver m_receiver;
    bool m_bReceiverReady = false;
    int m_iSendCounter = 0;
    int m_iSamplesPerChannelSent = 0;
    std::vector<int> m_packetSamplesPerInput;  // per input channel
    std::vector<std::vector<float>> m_sendRows;
    std::vector<float*> m_sendRowPointers;
    std::vector<uint8_t> m_sendBuffer;
    std::vector<uint8_t> m_receiveBuffer;

    std::vector<int> m_channelsPerSource;
    QStringList m_sourceNames;
    QList<QHostAddress> m_sourceAddresses;  // configured (several sources)
    QList<QHostAddress> m_acceptedSources;  // the thread's copy
    TovixPlotterScenario* m_pScenario = nullptr;
    bool m_bConfigValid = true;
};

#endif
