#ifndef TOVIX_CONNECTIONS_UDPIP_UDPIP_AUDIO_H
#define TOVIX_CONNECTIONS_UDPIP_UDPIP_AUDIO_H

// UDP/IP audio stream module of the connections manager: exchanges
// multichannel blocks with one or several network peers in UDP audio
// datagrams (connections/common/udp_audio_datagram.h).  Outgoing blocks come
// from the uplink rings ("Bufferout", time and frequency domain) and go to
// one remote address; incoming datagrams of the known sources are checked
// and their channels written into the downlink rings ("Bufferin"), one ring
// channel per network input channel.  The rings are the module's interface
// to other threads.
//
// Settings come from "connections.ini" under the prefix "Udpipaudio" (one
// table, read at construction and written back by writeIniSection).  A
// source whose channel count is below 1, or whose datagram cannot carry one
// value per channel within SizePacket, is refused with a warning: its
// datagrams are dropped like those of any unknown sender, and the file's
// values are written back unchanged.  The same holds for the outgoing side.
//
// A datagram whose length is not 32 + channels x values x bytes is dropped
// with a rate-limited warning (the receiver's rule, shared with the UDP
// device).  A protocol version, channel count or value count that does not
// match stops the module; pages follow it through runningChanged.
//
// Threads: the module's own thread (run) owns both sockets and the receive
// state.  The GUI thread sets the pending address and ports (under a mutex,
// handed over by the apply request), starts and stops the thread and
// changes the rings' concealment settings (single words).  The thread waits
// in poll() on the receive socket and a wake-up descriptor with a time-out
// of 2 ms, so an idle module costs no processor time and an uplink block
// waits at most that long.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

#include "connections/common/common_module.h"
#include "connections/common/udp_audio_datagram.h"
#include "core/runtime/param_table.h"

class QUdpSocket;
class TovixPlotterCategory;
class TovixPlotterScenario;
class TovixRingPlot;
struct TovixConnectionsCommonRingbuffer;
struct TovixConnectionsCommonRingbufferMultichannel;
struct tTovixAlgCoreConfig;
struct tTovixAlgCoreProfiler;

class TovixConnectionsUdpipAudio : public QThread, public TovixConnectionsCommonModule
{
    Q_OBJECT

public:
    // psList: the loaded "connections.ini" (null: defaults).  pcKey names
    // the memory context, pcPrefix the keys ("Udpipaudio" both, from the
    // manager).  iSpecBlockSize: frequency-domain block size (the manager
    // gives 0).  pPlotCategory: where the scenario "UDP/IP audio" with the
    // rings' fill levels goes (null: no plot); the scenario joins the plot
    // tree, which owns it.
    TovixConnectionsUdpipAudio(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                               const tTovixAlgCoreConfig* psList, int iFrameshift, float fSampleRate,
                               const char* pcKey = "Udpipaudio", const char* pcPrefix = "Udpipaudio",
                               int iSpecBlockSize = 0, TovixPlotterCategory* pPlotCategory = nullptr);
    ~TovixConnectionsUdpipAudio() override;

    // Pending address and ports for the next apply (an invalid address keeps
    // the active one, with a warning; a port text that is no number gives
    // 0); raises the apply request.
    void setAddressAndPorts(const QString& address, const QString& portOut, const QString& portIn);
    void startThread();
    // The thread ends after its current pass.
    void stopThread();
    void setErrorConcealment(bool bOn);
    void setMaxFrameRepetitions(int iMax);

    bool isActive() const { return m_bRunning.load(std::memory_order_acquire); }
    bool isErrorConcealmentActive() const;
    int getMaxFrameRepetitions() const;
    bool isMultipleSourcesEnabled() const { return bMultipleSourcesEnabled; }
    int getNumChannelsInTime() const { return iNumChannelsInTime; }
    int getNumChannelsInSpec() const { return iNumChannelsInSpec; }
    int getPortOut() const;
    int getPortIn() const;
    QString getRemoteAddressText() const;
    QStringList getSourceNames() const { return m_sourceNames; }
    std::vector<int> getSourceChannels() const { return m_sourceChannels; }
    // The experimental concealment (repeat a block for every packet lost;
    // acts with the loss analysis), for a bound check box: the page stores
    // it, the thread loads it per datagram.
    T_BOOL* experimentalConcealmentFlag() { return &m_bExperimentalConcealment; }

    QString writeIniSection() const;

    // Keys under the prefix; the per-source items; for tests and the
    // key-spelling check.
    static const tTovixAlgCoreParamTable* paramTable();
    static const tTovixAlgCoreParamTable* sourcesParamTable();
    static const tTovixAlgCoreParamTable* sourceItemsParamTable();

    // The four rings (null when the domain and direction has no channels).
    TovixConnectionsCommonRingbuffer* uplinkTime() const { return m_psUpTime; }
    // The rings' fill levels in the plot tree (null without a category).
    TovixPlotterScenario* plotScenario() const { return m_pScenario; }
    TovixConnectionsCommonRingbuffer* uplinkSpec() const { return m_psUpSpec; }
    TovixConnectionsCommonRingbufferMultichannel* downlinkTime() const { return m_psDownTime; }
    TovixConnectionsCommonRingbufferMultichannel* downlinkSpec() const { return m_psDownSpec; }

    // Sizes that follow from the settings: frames per outgoing time
    // datagram (F), values per outgoing frequency datagram (G), the
    // expected values of an input channel of either domain.
    int framesPerDatagramOut() const { return m_iFramesOut; }
    int valuesPerDatagramOutSpec() const { return m_iValuesOutSpec; }
    int expectedValuesIn(bool bSpec, int iChannel) const;
    // Sources whose datagrams are taken (the refused ones left out).
    int acceptedSourceCount() const { return static_cast<int>(m_acceptedSources.size()); }

    // One datagram of accepted source iSource, as the thread handles it: a
    // configuration mismatch clears the running flag.  Also the fuzz
    // target's entry (no socket needed).
    UdpAudioReceiver::Result handleDatagram(const uint8_t* p, size_t n, int iSource);
    const UdpAudioReceiver& receiver() const { return m_receiver; }
    long long datagramsSent() const { return m_iSent.load(std::memory_order_relaxed); }
    long long foreignDatagrams() const { return m_iForeign.load(std::memory_order_relaxed); }
    // The receive socket is bound (the thread's last apply).
    bool isReceiving() const { return m_bReceiving.load(std::memory_order_acquire); }
    // Passes of the thread (for tests of the waiting loop).
    long long passes() const { return m_iPasses.load(std::memory_order_relaxed); }

    // connections.ini values.
    int iProtocolVersion = 1;
    int iPortOutIni = 9988;
    int iPortInIni = 9988;
    int iNumChannelsOutTime = 2;
    int iNumChannelsInTime = 2;
    int iNumChannelsOutSpec = 0;
    int iNumChannelsInSpec = 0;
    int iSizeBuffer = 0;
    int iSizePacket = 512;
    bool bActiveOnStartup = false;
    bool bActiveErrConceal = false;
    int iMaxFrameReps = 0;
    bool bEnabledPacketLossAnalytics = false;
    bool bMultipleSourcesEnabled = false;
    int iNumSources = 1;

signals:
    // From the module's thread: true as it starts, false as it ends (also
    // when a datagram stopped it).  Pages connect queued.
    void runningChanged(bool bRunning);

protected:
    void run() override;

private:
    struct Accepted
    {
        QHostAddress address;
        int iConfigured;  // index in the file's source list
    };
    void readSettings(const tTovixAlgCoreConfig* psList);
    void buildSources();
    int initRings(TovixRingPlot* psPlot);
    void freeRings();
    void applyPending(QUdpSocket* pSend, QUdpSocket* pReceive);
    void receivePending(QUdpSocket* pReceive);
    void sendPending(QUdpSocket* pSend, bool bSpec);
    int sourceOf(const QHostAddress& sender) const;
    void wake();
    // Waits for the thread to end (nothing when it never ran).
    void join();
    static bool writeBlock(void* pContext, int iChannel, const float* pfBlock, int iWords);

    QString m_key;
    QString m_prefix;
    int m_iFrameshift;
    float m_fSampleRate;
    int m_iSpecBlockSize;
    tTovixAlgCoreProfiler* m_psProfiler = nullptr;

    // Remote address as the file has it (the reader's field) and the active
    // and pending values; the active ones are written by the thread.
    QHostAddress m_remoteAddressIni{QStringLiteral("255.255.255.255")};
    mutable std::mutex m_mutex;  // active and pending address and ports
    QHostAddress m_activeAddress;
    int m_iActivePortOut = 0;
    int m_iActivePortIn = 0;
    QHostAddress m_pendingAddress;
    int m_iPendingPortOut = 0;
    int m_iPendingPortIn = 0;
    std::atomic<bool> m_bApply{false};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bReceiving{false};
    // Set by run() as its last step (release): what the thread did is seen
    // by whoever then frees or restarts (QThread's own hand-over is not
    // visible to the thread sanitizer).
    std::atomic<bool> m_bThreadEnded{true};
    T_BOOL m_bExperimentalConcealment = 0;  // not stored in the file
    int m_iWakeFd = -1;

    // Sources as the file has them (written back as they are).
    std::vector<int> m_sourceChannels;
    std::vector<T_BOOL> m_sourceSpec;  // the source sends frequency-domain datagrams
    QList<QHostAddress> m_sourceAddresses;
    QStringList m_sourceNames;
    // Sources the thread accepts datagrams from (refused ones left out) and
    // the ring channel of every input channel of the receiver.
    std::vector<Accepted> m_acceptedSources;
    QList<QHostAddress> m_threadSources;  // the thread's copy of the accepted addresses
    std::vector<int> m_channelDomain;     // per receiver channel: 0 time, 1 frequency
    std::vector<int> m_channelIndex;      // per receiver channel: its channel in the domain's ring
    std::vector<int> m_expectedTime;      // per time input channel: values per datagram
    std::vector<int> m_expectedSpec;
    bool m_bReceiverReady = false;
    bool m_bSendTime = false;
    bool m_bSendSpec = false;
    int m_iFramesOut = 0;
    int m_iValuesOutSpec = 0;

    TovixPlotterScenario* m_pScenario = nullptr;  // owned by the plot tree
    TovixConnectionsCommonRingbuffer* m_psUpTime = nullptr;
    TovixConnectionsCommonRingbuffer* m_psUpSpec = nullptr;
    TovixConnectionsCommonRingbufferMultichannel* m_psDownTime = nullptr;
    TovixConnectionsCommonRingbufferMultichannel* m_psDownSpec = nullptr;
    UdpAudioReceiver m_receiver;
    // Buffers of the thread: outgoing rows and datagrams, the received one.
    std::vector<std::vector<float>> m_outRows;
    std::vector<float*> m_outRowPointers;
    std::vector<std::vector<tTovixAlgCoreComplex>> m_outSpecRows;
    std::vector<tTovixAlgCoreComplex*> m_outSpecRowPointers;
    std::vector<uint8_t> m_sendBuffer;
    std::vector<uint8_t> m_receiveBuffer;
    int m_iCounterTime = 0;
    int m_iCounterSpec = 0;
    std::atomic<long long> m_iSent{0};
    std::atomic<long long> m_iForeign{0};
    std::atomic<long long> m_iPasses{0};
};

#endif
