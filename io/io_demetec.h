#ifndef TOVIX_IO_IO_DEMETEC_H
#define TOVIX_IO_IO_DEMETEC_H

// The 24-channel EEG amplifier on UDP.  Short command datagrams (stop, and
// start with a sampling-frequency and reference-electrode code) protected by
// a CRC-16/XMODEM configure it; data datagrams of 17 sample frames arrive
// from it, whose signed 24-bit samples (divided by 1778) are re-blocked into
// frames of iFrameshift samples for the I/O layer.  Input channels only;
// slave form only (the I/O manager never creates this device).
//
// The socket is connected to the configured amplifier address and port:
// datagrams of any other sender are dropped (by the kernel, and checked once
// more here), and received data never changes where commands go.
//
// Threads: the device thread owns the socket, decodes, re-blocks and writes
// the input ring; the I/O layer reads that ring.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <atomic>

#include "io/io_abstract.h"

class QThread;

// The command datagram with its code (0: stop; 4 x sampling-frequency code +
// reference-electrode code: start), five bytes.
QByteArray ioDemetecCommand(int iCode);
// CRC-16/XMODEM (polynomial 0x1021, initial 0, no final inversion).
unsigned ioDemetecCrc16(const unsigned char* pc, int n);
// Decodes a data datagram into rows (24 channels x 17 frames); false, with
// the rows untouched, for anything but a 1406-byte datagram that starts with
// 0x0E 0x88.
bool ioDemetecDecodeDatagram(const char* pcData, int iLength, T_FLOAT* const* ppfRows);

class IODemetec : public QObject, public IOAbstract
{
    Q_OBJECT

public:
    enum
    {
        CHANNELS = 24,
        FRAMES_PER_DATAGRAM = 17,
        DATAGRAM_LENGTH = 1406
    };
    IODemetec(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
              float fMasterSampleRate, float fMasterFrameshift);
    ~IODemetec() override;

    void configureRole() override;
    int initDevice() override;
    void readIni() override;
    int start() override;
    int reset() override { return 0; }
    void sendAnalogGains() override {}
    QString writeIni() override;
    // The amplifier's own keys (prefix "DemetecEeg").
    static const tTovixAlgCoreParamTable* paramTable();
    void callFrameCallback() override;
    bool callReadyCallback() override;
    void activate() override;
    void deactivate() override;

    QHostAddress amplifierAddress() const { return m_amplifier; }
    quint16 hostPort() const { return m_iPortHost; }
    int startCode() const { return 4 * eSamplingFrequency + eReferenceElectrode; }

    T_BOOL bAutoStart = 1;
    int eSamplingFrequency = 0;
    int eReferenceElectrode = 2;

public slots:
    void process();
    void onFrameProcessed() override {}

signals:
    void finished();

private:
    void receive(class QUdpSocket* pSocket);

    QThread* pDeviceThread = nullptr;
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bThreadFinished{true};
    bool m_bLoopStarted = false;
    QHostAddress m_amplifier{QStringLiteral("192.168.100.2")};
    QHostAddress m_client{QStringLiteral("192.168.100.1")};
    quint16 m_iPortClient = 35428;
    quint16 m_iPortHost = 35428;
    TovixConnectionsCommonRingbuffer* psReblock = nullptr;
    T_FLOAT** ppfEegBuf = nullptr;
    T_FLOAT** ppfEegHiFrameshiftBuf = nullptr;
    int m_iAllocRows = 0;
    int m_iAllocFrameshift = 0;
};

#endif
