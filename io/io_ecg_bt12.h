#ifndef TOVIX_IO_IO_ECG_BT12_H
#define TOVIX_IO_IO_ECG_BT12_H

// The 12-channel ECG recorder on a serial line: input channels only, as
// master or slave (own defaults 500 Hz, 32 samples).  Its thread reads the
// recorder's frames, decodes them (IOEcgDecoder) one sample set at a time
// into a pre-buffer ring, and hands a frame to the system whenever the
// pre-buffer holds one.  Pulse, battery level and electrode contacts of the
// last frame header are kept for the device page.
//
// The port is the io.ini setting "ECG pcPortName" (default "COM8"; a path
// such as a pseudo-terminal works).  A port that cannot be opened fails the
// device's init.  Every command goes out from the thread that owns the
// port: init on the start-up job before the device moves to its thread,
// start and stop on the device thread.
//
// Threads: the device thread runs the loop, the decoder, the pre-buffer
// (its only writer and reader) and the frame delivery; the page reads the
// header values (relaxed atomic accesses).

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include "io/io_abstract.h"

class IOEcgDecoder;
class QSerialPort;
class QThread;

class IOEcgBt12 : public QObject, public IOAbstract
{
    Q_OBJECT

public:
    IOEcgBt12(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent);
    IOEcgBt12(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
              float fMasterSampleRate, float fMasterFrameshift);
    ~IOEcgBt12() override;

    void configureRole() override;
    int initDevice() override;
    void readIni() override;
    int start() override;
    int reset() override { return 0; }
    void sendAnalogGains() override {}
    QString writeIni() override;
    // The ECG receiver's own keys (prefix "ECG").
    static const tTovixAlgCoreParamTable* paramTable();
    void callFrameCallback() override;
    bool callReadyCallback() override;
    void activate() override;
    void deactivate() override;

    // Commands to the recorder (start marker, body, CRC-16 low byte first,
    // end marker).
    static const unsigned char kInitCommand[9];
    static const unsigned char kStartCommand[8];
    static const unsigned char kStopCommand[8];

    QString portName() const { return m_qsPortName; }
    float pulse() const { return m_fPulse.load(std::memory_order_relaxed); }
    float batteryLevel() const { return m_fBattery.load(std::memory_order_relaxed); }
    int electrodesConnected() const { return m_iElectrodes.load(std::memory_order_relaxed); }
    // Bit i: electrode i (C1 ... L) has contact.
    int electrodeBits() const { return m_iElectrodeBits.load(std::memory_order_relaxed); }

public slots:
    void process();

signals:
    void finished();

private:
    void initFields();
    void deliverFrames();

    QThread* pDeviceThread = nullptr;
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bThreadFinished{true};
    bool m_bLoopStarted = false;
    QSerialPort* pSerialPort = nullptr;
    TovixConnectionsCommonRingbuffer* psPreBuffer = nullptr;
    T_FLOAT** mppfPreBuffer = nullptr;
    int m_iPreBufferRows = 0;
    std::unique_ptr<IOEcgDecoder> m_pDecoder;
    QString m_qsPortName = QStringLiteral("COM8");
    std::atomic<float> m_fPulse{0.0f};
    std::atomic<float> m_fBattery{0.0f};
    std::atomic<int> m_iElectrodes{0};
    std::atomic<int> m_iElectrodeBits{0};
};

#endif
