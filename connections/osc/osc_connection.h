#ifndef TOVIX_CONNECTIONS_OSC_OSC_CONNECTION_H
#define TOVIX_CONNECTIONS_OSC_OSC_CONNECTION_H

// Mixer control of a sound card over OSC: channel gains and volumes sent as
// single-float messages in UDP datagrams to the mixer's host ("OSC pcIP",
// "OSC iPort" of "connections.ini").  Nothing is received.
//
// Callers: the page (GUI thread) and the sound card's analog gain control,
// which sends every input gain once per frame from the audio thread.  A
// send therefore never blocks, locks, allocates or logs: the messages are
// encoded once at construction and only their float bytes are patched per
// send; the datagram leaves through a non-blocking socket of the port's own
// (sendto is safe from both threads and keeps every datagram whole).  The
// per-datagram trace is the logging category "tovix.connections.osc", off
// by default.
//
// Settings: the address defaults to empty (nothing is sent until one is
// set; an address that does not parse is said once and sends nothing); the
// port must lie in 1..65535 (else the default 7001 stays, with a message);
// the sound cards whose mixer this drives are a setting
// ("OSC SupportedDevices", names separated by ',', compared exactly).

#include <QByteArray>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

#include "connections/common/common_module.h"
#include "core/runtime/param_table.h"
#include "ini/config_ini.h"

class OSCPacket;

Q_DECLARE_LOGGING_CATEGORY(lcTovixOsc)

class OSCPort : public QObject
{
    Q_OBJECT
public:
    // A null address makes a port that drops every datagram.
    OSCPort(const QHostAddress& address, quint16 uPort);
    ~OSCPort() override;

    // The packet's encoding as one datagram.
    void sendPacket(OSCPacket* pPacket);
    // One datagram of these bytes (any thread; never waits).
    void sendBytes(const char* pcBytes, int iSize);
    // iCount datagrams (at most MAX_BATCH) in one system call, in order.
    void sendDatagrams(const char* const* ppcBytes, const int* piSizes, int iCount);

    enum
    {
        MAX_BATCH = 4
    };

    const QHostAddress& address() const { return m_address; }
    quint16 port() const { return m_uPort; }
    // Datagrams handed to the system, and ones it refused or that had no
    // address to go to.
    int sentCount() const { return m_iSent.load(std::memory_order_relaxed); }
    int droppedCount() const { return m_iDropped.load(std::memory_order_relaxed); }

private:
    QHostAddress m_address;
    quint16 m_uPort;
    int m_iSocket = -1;
    // struct sockaddr_storage, kept opaque here.
    alignas(8) unsigned char m_aucTarget[128] = {};
    unsigned m_uTargetSize = 0;
    std::atomic<int> m_iSent{0};
    std::atomic<int> m_iDropped{0};
};

class TovixConnectionsOSC : public QObject, public TovixConnectionsCommonModule, public TovixAlgstructConfigIni
{
    Q_OBJECT
public:
    enum
    {
        DEFAULT_PORT = 7001,
        // Longest address text kept.
        IP_MAX_CHARS = 255
    };

    // pManager: the connections manager (not owned, may be null);
    // iniFile: the file the settings are read from.
    TovixConnectionsOSC(QObject* pManager, tTovixAlgCoreMemManagement* psMemParent, const QString& iniFile);
    ~TovixConnectionsOSC() override;

    static const tTovixAlgCoreParamTable* paramTable();
    // The supported list as the file has it when the key is absent.
    static const char* defaultSupportedDevices();

    // True when the sound card of this name is on the supported list
    // (exact comparison).
    bool isOscDevice(const QString& deviceName) const;
    // "/setBankStart" with the channel, then "/2/gain" with fGainDb / 65.
    void sendGain(int iChannel, float fGainDb);
    // "/2/busInput" 1, "/setBankStart" with the channel, "/2/volume".
    void sendVolume(int iChannel, float fVolume);

    QString generateIniText() const override;

    const QString& ipText() const { return pcIP; }
    int portNumber() const { return iPort; }
    QStringList supportedDevices() const;
    OSCPort* oscPort() const { return m_pPort; }

private:
    // The commands in one go: each message encoded at construction with its
    // float argument replaced (null value: sent as it is).
    void sendFloats(const QByteArray* const* ppMessages, const float* const* ppfValues, int iCount);

    // Settings (the table's fields).
    QString pcIP;
    int iPort = DEFAULT_PORT;
    QString qsSupportedDevices;

    QStringList m_supported;
    OSCPort* m_pPort = nullptr;  // owned
    QByteArray m_bankStart;
    QByteArray m_gain;
    QByteArray m_busInput;
    QByteArray m_volume;
};

#endif
