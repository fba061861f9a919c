#include "io/io_ecg_bt12.h"
#include "ini/ini_line_break.h"

#include "connections/common/ringbuffer.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "io/io_ecg_decoder.h"
#include "io/io_thread_join.h"
#include "io/io_types.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"

#include <QSerialPort>
#include <QThread>

namespace
{

const int kReadWaitMs = 100;
const int kCommandWaitMs = 10000;

void sendCommand(QSerialPort* pPort, const unsigned char* pc, int n)
{
    if (pPort == nullptr || !pPort->isOpen())
        return;
    pPort->write(reinterpret_cast<const char*>(pc), n);
    pPort->waitForBytesWritten(kCommandWaitMs);
    pPort->flush();
}

} // namespace

const unsigned char IOEcgBt12::kInitCommand[9] = {0xFC, 0x04, 0x01, 0x09, 0x02, 0x05, 0xE8, 0x46, 0xFD};
const unsigned char IOEcgBt12::kStartCommand[8] = {0xFC, 0x05, 0x05, 0x09, 0x01, 0xCC, 0x79, 0xFD};
const unsigned char IOEcgBt12::kStopCommand[8] = {0xFC, 0x06, 0x05, 0x09, 0x00, 0x31, 0xF2, 0xFD};

IOEcgBt12::IOEcgBt12(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent)
    : IOAbstract(psMemParent, psProfilerParent)
{
    configureRole();
}

IOEcgBt12::IOEcgBt12(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                     float fMasterSampleRateIn, float fMasterFrameshiftIn)
    : IOAbstract(psMemParent, psProfilerParent, fMasterSampleRateIn, fMasterFrameshiftIn)
{
    configureRole();
}

IOEcgBt12::~IOEcgBt12()
{
    m_bStopRequested.store(true);
    if (m_bLoopStarted && pDeviceThread != nullptr)
    {
        // The loop's last store, seen here: everything it did happens
        // before the teardown below.
        // The loop sends the stop command and ends within one read wait.
        ioJoinDeviceThread(pDeviceThread, m_bThreadFinished);
        delete pDeviceThread;
        pDeviceThread = nullptr;
    }
    if (pSerialPort != nullptr)
    {
        pSerialPort->close();
        delete pSerialPort;
        pSerialPort = nullptr;
    }
    if (mppfPreBuffer != nullptr)
        TovixAlgCoreMemmanFree2D(&mppfPreBuffer, m_iPreBufferRows, 1, sizeof(T_FLOAT), psMemManagement);
    if (psPreBuffer != nullptr)
    {
        TovixConnectionsCommonRingbuffer::free(psPreBuffer);
        delete psPreBuffer;
        psPreBuffer = nullptr;
    }
    freeBuffers();
}

void IOEcgBt12::configureRole()
{
    eIOType = IO_ECG;
    qsModuleName = QStringLiteral("ECG IO");
    if (bIsMaster)
    {
        iFrameshift = iMasterFrameshift = 32;
        fSampleRate = fMasterSampleRate = 500.0f;
        logMessage(QStringLiteral("is master IO module."), TOVIX_MESSAGE_INFO);
    }
    else
    {
        fSampleRate = fMasterSampleRate;
        iFrameshift = iMasterFrameshift;
        logMessage(QStringLiteral("initialized as slave IO."), TOVIX_MESSAGE_INFO);
    }
    iNumInputs = 12;
    iNumOutputs = 0;
}

const tTovixAlgCoreParamTable* IOEcgBt12::paramTable()
{
    typedef IOEcgBt12 T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_CUSTOM(T, m_qsPortName, "pcPortName", iniParseQString, iniFormatQString),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("ECG device", kParams);
    return &kTable;
}

void IOEcgBt12::readIni()
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("io.ini");
    if (psList == nullptr)
        return;
    int n = iNumInputs;
    if (readChannelCount(&iNumInputs, psList, &n))
        iNumInputs = n;  // checked by initDevice
    TovixAlgCoreParamTableRead(paramTable(), this, "ECG", psList, 1, 1.0f);
    TovixAlgCoreConfigFree(psList);
}

int IOEcgBt12::initDevice()
{
    // The decoder writes channels 0 to 5 and the page shows ten electrodes.
    if (iNumInputs < IOEcgDecoder::MIN_CHANNELS || iNumInputs > IOEcgDecoder::MAX_CHANNELS)
    {
        logMessage(QStringLiteral("iNumChannelsIn = %1 is out of range (%2..%3).")
                       .arg(iNumInputs)
                       .arg(static_cast<int>(IOEcgDecoder::MIN_CHANNELS))
                       .arg(static_cast<int>(IOEcgDecoder::MAX_CHANNELS)),
                   TOVIX_MESSAGE_ERROR);
        return -1;
    }
    pSerialPort = new QSerialPort(m_qsPortName);
    pSerialPort->setBaudRate(230400);
    pSerialPort->setDataBits(QSerialPort::Data8);
    pSerialPort->setStopBits(QSerialPort::OneStop);
    pSerialPort->setParity(QSerialPort::NoParity);
    pSerialPort->setFlowControl(QSerialPort::NoFlowControl);
    if (!pSerialPort->open(QIODevice::ReadWrite))
    {
        logMessage(QStringLiteral("Could not open the serial port %1: %2.").arg(m_qsPortName, pSerialPort->errorString()),
                   TOVIX_MESSAGE_ERROR);
        delete pSerialPort;
        pSerialPort = nullptr;
        return -1;
    }
    // Not every line has these lines (a pseudo-terminal has none); their
    // results do not matter.
    pSerialPort->setRequestToSend(false);
    pSerialPort->setDataTerminalReady(false);
    sendCommand(pSerialPort, kInitCommand, static_cast<int>(sizeof kInitCommand));

    psPreBuffer = new TovixConnectionsCommonRingbuffer;
    TovixConnectionsCommonRingbuffer::init(psPreBuffer, "Buffer pre", "Buffer prebuffer", iFrameshift, fSampleRate,
                                           psMemManagement, nullptr, iNumInputs, iFrameshift * 100, iFrameshift,
                                           iFrameshift, TOVIX_RING_FLOAT);
    m_iPreBufferRows = iNumInputs;
    if (psPreBuffer->iAllocStatus != 0 ||
        TovixAlgCoreMemmanAlloc2D(&mppfPreBuffer, iNumInputs, 1, sizeof(T_FLOAT), "mppfPreBuffer",
                                  psMemManagement) != 0)
    {
        mppfPreBuffer = nullptr;
        return -1;
    }
    m_pDecoder.reset(new IOEcgDecoder(iNumInputs));
    return 0;
}

int IOEcgBt12::start()
{
    if (m_bLoopStarted || pSerialPort == nullptr)
        return 0;
    pDeviceThread = new QThread();
    connect(pDeviceThread, &QThread::started, this, &IOEcgBt12::process);
    connect(this, &IOEcgBt12::finished, pDeviceThread, &QThread::quit, Qt::DirectConnection);
    pDeviceThread->setObjectName(qsModuleName + QStringLiteral(" processing"));
    // The port is a child of nothing; it moves with the device explicitly.
    moveToThread(pDeviceThread);
    pSerialPort->moveToThread(pDeviceThread);
    m_bLoopStarted = true;
    m_bThreadFinished.store(false);
    pDeviceThread->start();
    pDeviceThread->setPriority(QThread::TimeCriticalPriority);
    return 0;
}

void IOEcgBt12::process()
{
    // The start command goes out from the thread that owns the port now.
    sendCommand(pSerialPort, kStartCommand, static_cast<int>(sizeof kStartCommand));
    while (!m_bStopRequested.load())
    {
        if (!pSerialPort->waitForReadyRead(kReadWaitMs) && pSerialPort->bytesAvailable() == 0)
        {
            deliverFrames();
            continue;
        }
        const QByteArray bytes = pSerialPort->readAll();
        m_pDecoder->feed(bytes, [this](const float* pfSet) {
            for (int c = 0; c < iNumInputs; c++)
                mppfPreBuffer[c][0] = pfSet[c];
            // A full pre-buffer (100 frames) drops the newest set.
            TovixConnectionsCommonRingbuffer::write(psPreBuffer, mppfPreBuffer, 0, 1);
        });
        m_fPulse.store(m_pDecoder->fPulse, std::memory_order_relaxed);
        m_fBattery.store(m_pDecoder->fBatteryLevel, std::memory_order_relaxed);
        m_iElectrodes.store(m_pDecoder->iElectrodesConnected, std::memory_order_relaxed);
        int iBits = 0;
        for (size_t i = 0; i < m_pDecoder->electrodeConnected.size(); i++)
            if (m_pDecoder->electrodeConnected[i])
                iBits |= 1 << i;
        m_iElectrodeBits.store(iBits, std::memory_order_relaxed);
        deliverFrames();
    }
    sendCommand(pSerialPort, kStopCommand, static_cast<int>(sizeof kStopCommand));
    // Closed here, by the thread that owns it now.
    pSerialPort->close();
    emit finished();
    m_bThreadFinished.store(true);
}

void IOEcgBt12::deliverFrames()
{
    // Whole frames leave the pre-buffer as long as the input ring has room
    // for them (a master's frame callback empties it at once, a slave's ring
    // is emptied by the master); the rest waits in the pre-buffer, which
    // absorbs the bursts of the serial line.
    const int iBlock = bSampleRateConversion ? iFrameshiftInSRC : iFrameshift;
    while (TovixConnectionsCommonRingbuffer::filledCount(psPreBuffer) >= iFrameshift &&
           TovixConnectionsCommonRingbuffer::freeCount(psBufferIn) >= iBlock &&
           TovixConnectionsCommonRingbuffer::read(psPreBuffer, mppfBufferIn, 0))
    {
        writeInputToRingbuffer();
        callFrameCallback();
    }
}

void IOEcgBt12::callFrameCallback()
{
    if (bIsMaster && frameCallback)
        frameCallback(isProcessingActive() ? 1 : 0);
}

bool IOEcgBt12::callReadyCallback()
{
    return readyCallback ? readyCallback() : false;
}

void IOEcgBt12::activate()
{
    setProcessingActive(true);
}

void IOEcgBt12::deactivate()
{
    setProcessingActive(false);
}

QString IOEcgBt12::writeIni()
{
    const QString K = QStringLiteral("ECG");
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    QString t;
    t += rule + kCrLf;
    t += QStringLiteral("% ECG ") + kCrLf;
    t += rule + kCrLf;
    t += kCrLf;
    // The base's tables hold the base's fields: written from the base's
    // part of the device.
    const IniParamWriter w({slaveParamTable(), channelParamTable()}, static_cast<const IOAbstract*>(this), K);
    t += IniParamWriter(paramTable(), this, K).line(&m_qsPortName);
    t += kCrLf;
    t += QStringLiteral("% These params only apply when the module is not master ") + kCrLf;
    t += w.line(&fSampleRate);
    t += w.line(&iFrameshift);
    t += kCrLf;
    t += w.line(&iNumInputs);
    t += kCrLf;
    t += generateIniSection();
    t += kCrLf;
    return t;
}
