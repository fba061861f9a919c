#include "io/io_demetec.h"
#include "ini/ini_line_break.h"

#include "connections/common/ringbuffer.h"
#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "io/io_thread_join.h"
#include "io/io_types.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

#include <QThread>
#include <QUdpSocket>

#include <cstdio>

namespace
{

const int kReceiveWaitMs = 100;
const int kFrameBytes = 82;
const int kFirstFrame = 10;
const float kSampleRates[] = {256.0f, 512.0f, 1024.0f, 2048.0f};

// A port number: its low 16 bits.  A text that is no number keeps the port
// (the reader says so).
int parseShortPort(void* pvField, const char* pcText)
{
    int v = 0;
    if (TovixAlgCoreParseInt(pcText, &v) != 0)
        return -1;
    *static_cast<quint16*>(pvField) = static_cast<quint16>(v & 0xFFFF);
    return 0;
}

void formatShortPort(const void* pvField, char* pcText, int iSize)
{
    const unsigned uPort = *static_cast<const quint16*>(pvField);
    std::snprintf(pcText, static_cast<size_t>(iSize), "%u", uPort);
}

// The amplifier's address; an empty text keeps it, a text that is no
// address too, with a warning.
int parseAmplifierAddress(void* pvField, const char* pcText)
{
    if (pcText[0] == '\0')
        return 0;
    QHostAddress* pAddress = static_cast<QHostAddress*>(pvField);
    const QHostAddress a(QString::fromLatin1(pcText));
    if (a.isNull())
    {
        const QByteArray line = QStringLiteral("Demetec: DemetecEeg QHostAddress = %1 is no address, keeping %2.")
                                    .arg(QString::fromLatin1(pcText), pAddress->toString())
                                    .toUtf8();
        TovixAlgCoreMessage(line.constData(), TOVIX_MESSAGE_WARNING);
    }
    else
        *pAddress = a;
    return 0;
}

// The client's address; a text that is no address keeps it.
int parseClientAddress(void* pvField, const char* pcText)
{
    const QHostAddress a(QString::fromLatin1(pcText));
    if (pcText[0] != '\0' && !a.isNull())
        *static_cast<QHostAddress*>(pvField) = a;
    return 0;
}

} // namespace

const tTovixAlgCoreParamTable* IODemetec::paramTable()
{
    typedef IODemetec T;
    // The file aligns the values three blanks after "=".
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, bAutoStart, "bAutoStart").written("%p bAutoStart").column(56),
        TOVIX_PARAM(T, eSamplingFrequency, "eSamplingFrequency").written("%p eSamplingFrequency").column(56),
        TOVIX_PARAM(T, eReferenceElectrode, "eReferenceElectrode").written("%p eReferenceElectrode").column(56),
        TOVIX_PARAM_CUSTOM(T, m_amplifier, "QHostAddress", parseAmplifierAddress, IOFormatHostAddress)
            .bare()
            .written("%p QHostAddress")
            .column(56),
        TOVIX_PARAM_CUSTOM(T, m_client, "QClientAddress", parseClientAddress, IOFormatHostAddress)
            .bare()
            .written("%p QClientAddress")
            .column(56),
        TOVIX_PARAM_CUSTOM(T, m_iPortClient, "iPortClient", parseShortPort, formatShortPort)
            .bare()
            .written("%p iPortClient")
            .column(56),
        TOVIX_PARAM_CUSTOM(T, m_iPortHost, "iPortHost", parseShortPort, formatShortPort).bare().written("%p iPortHost").column(56),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Demetec device", kParams);
    return &kTable;
}

unsigned ioDemetecCrc16(const unsigned char* pc, int n)
{
    unsigned crc = 0;
    for (int i = 0; i < n; i++)
    {
        crc ^= static_cast<unsigned>(pc[i]) << 8;
        for (int k = 0; k < 8; k++)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return crc;
}

QByteArray ioDemetecCommand(int iCode)
{
    unsigned char c[5] = {0x88, 0x01, static_cast<unsigned char>(iCode), 0, 0};
    const unsigned crc = ioDemetecCrc16(c, 3);
    c[3] = static_cast<unsigned char>(crc >> 8);
    c[4] = static_cast<unsigned char>(crc & 0xFF);
    return QByteArray(reinterpret_cast<const char*>(c), 5);
}

bool ioDemetecDecodeDatagram(const char* pcData, int iLength, T_FLOAT* const* ppfRows)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pcData);
    if (iLength != IODemetec::DATAGRAM_LENGTH || p[0] != 0x0E || p[1] != 0x88)
        return false;
    for (int f = 0; f < IODemetec::FRAMES_PER_DATAGRAM; f++)
        for (int c = 0; c < IODemetec::CHANNELS; c++)
        {
            const unsigned char* s = p + kFirstFrame + kFrameBytes * f + 27 * (c / 8) + 3 * (c % 8);
            int32_t v = (static_cast<int32_t>(s[0]) << 16) | (static_cast<int32_t>(s[1]) << 8) | s[2];
            if (v & 0x800000)
                v -= 0x1000000;
            ppfRows[c][f] = static_cast<T_FLOAT>(static_cast<double>(v) / 1778.0);
        }
    return true;
}

IODemetec::IODemetec(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                     float fMasterSampleRateIn, float fMasterFrameshiftIn)
    : QObject(nullptr), IOAbstract(psMemParent, psProfilerParent, fMasterSampleRateIn, fMasterFrameshiftIn)
{
    configureRole();
}

IODemetec::~IODemetec()
{
    m_bStopRequested.store(true);
    if (m_bLoopStarted && pDeviceThread != nullptr)
    {
        // The loop's last store, seen here: everything it did happens
        // before the teardown below.
        // The loop ends within one receive wait.
        ioJoinDeviceThread(pDeviceThread, m_bThreadFinished);
        delete pDeviceThread;
        pDeviceThread = nullptr;
    }
    if (ppfEegBuf != nullptr)
        TovixAlgCoreMemmanFree2D(&ppfEegBuf, m_iAllocRows, FRAMES_PER_DATAGRAM, sizeof(T_FLOAT), psMemManagement);
    if (ppfEegHiFrameshiftBuf != nullptr)
        TovixAlgCoreMemmanFree2D(&ppfEegHiFrameshiftBuf, m_iAllocRows, m_iAllocFrameshift, sizeof(T_FLOAT),
                                 psMemManagement);
    if (psReblock != nullptr)
    {
        TovixConnectionsCommonRingbuffer::free(psReblock);
        delete psReblock;
        psReblock = nullptr;
    }
    freeBuffers();
}

void IODemetec::configureRole()
{
    eIOType = IO_DEMETEC;
    qsModuleName = QStringLiteral("Demetec");
    if (bIsMaster)
    {
        iFrameshift = iMasterFrameshift = 256;
        fSampleRate = fMasterSampleRate = 256.0f;
        logMessage(QStringLiteral("is master IO module."), TOVIX_MESSAGE_INFO);
    }
    else
    {
        fSampleRate = fMasterSampleRate;
        iFrameshift = iMasterFrameshift;
        logMessage(QStringLiteral("initialized as slave IO."), TOVIX_MESSAGE_INFO);
    }
    iNumInputs = CHANNELS;
    iNumOutputs = 0;
}

void IODemetec::readIni()
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("io.ini");
    if (psList == nullptr)
        return;
    TovixAlgCoreParamTableRead(paramTable(), this, "DemetecEeg", psList, 1, 1.0f);
    TovixAlgCoreConfigFree(psList);
}

int IODemetec::initDevice()
{
    // The device's own rate; when it differs from the system's, the base
    // converts (a slave's frames must be at the master's rate).
    if (eSamplingFrequency >= 0 && eSamplingFrequency < 4)
        fSampleRate = kSampleRates[eSamplingFrequency];
    if (eReferenceElectrode < 1 || eReferenceElectrode > 4 || eSamplingFrequency < 0 || eSamplingFrequency > 3)
    {
        logMessage(QStringLiteral("Sampling frequency code %1 or reference electrode code %2 out of range.")
                       .arg(eSamplingFrequency)
                       .arg(eReferenceElectrode),
                   TOVIX_MESSAGE_ERROR);
        return -1;
    }
    if (iNumInputs != CHANNELS || iFrameshift < 1)
        return -1;
    psReblock = new TovixConnectionsCommonRingbuffer;
    TovixConnectionsCommonRingbuffer::init(psReblock, "Temp buffer", "Temporary buffer", iFrameshift, fSampleRate,
                                           psMemManagement, nullptr, iNumInputs, iFrameshift + FRAMES_PER_DATAGRAM,
                                           FRAMES_PER_DATAGRAM, iFrameshift, TOVIX_RING_FLOAT);
    m_iAllocRows = iNumInputs;
    m_iAllocFrameshift = iFrameshift;
    if (psReblock->iAllocStatus != 0 ||
        TovixAlgCoreMemmanAlloc2D(&ppfEegBuf, iNumInputs, FRAMES_PER_DATAGRAM, sizeof(T_FLOAT), "ppfEegBuf",
                                  psMemManagement) != 0 ||
        TovixAlgCoreMemmanAlloc2D(&ppfEegHiFrameshiftBuf, iNumInputs, iFrameshift, sizeof(T_FLOAT),
                                  "ppfEegHiFrameshiftBuf", psMemManagement) != 0)
        return -1;
    return 0;
}

int IODemetec::start()
{
    if (m_bLoopStarted)
        return 0;
    pDeviceThread = new QThread();
    connect(pDeviceThread, &QThread::started, this, &IODemetec::process);
    connect(this, &IODemetec::finished, pDeviceThread, &QThread::quit, Qt::DirectConnection);
    pDeviceThread->setObjectName(qsModuleName + QStringLiteral(" processing"));
    moveToThread(pDeviceThread);
    m_bLoopStarted = true;
    m_bThreadFinished.store(false);
    pDeviceThread->start();
    pDeviceThread->setPriority(QThread::TimeCriticalPriority);
    return 0;
}

void IODemetec::process()
{
    {
        QUdpSocket socket;
        socket.connectToHost(m_amplifier, m_iPortHost, QIODevice::ReadWrite);
        socket.waitForConnected(1000);
        // Whatever the amplifier was doing, it stops first.
        socket.write(ioDemetecCommand(0));
        // The amplifier takes its time to stop; the wait ends at a stop request.
        for (int k = 0; k < 5 && !m_bStopRequested.load(); k++)
            QThread::msleep(100);
        if (bAutoStart && !m_bStopRequested.load())
        {
            const QByteArray go = ioDemetecCommand(startCode());
            const bool bRunning = socket.write(go) == go.size();
            while (bRunning && !m_bStopRequested.load())
                receive(&socket);
        }
    }
    emit finished();
    m_bThreadFinished.store(true);
}

void IODemetec::receive(QUdpSocket* pSocket)
{
    if (!pSocket->hasPendingDatagrams() && !pSocket->waitForReadyRead(kReceiveWaitMs))
        return;
    while (pSocket->hasPendingDatagrams())
    {
        QByteArray datagram(static_cast<int>(std::max<qint64>(0, pSocket->pendingDatagramSize())), '\0');
        QHostAddress sender;
        quint16 port = 0;
        const qint64 n = pSocket->readDatagram(datagram.data(), datagram.size(), &sender, &port);
        // Only the configured amplifier is heard, and it stays the target.
        if (n != DATAGRAM_LENGTH || !sender.isEqual(m_amplifier, QHostAddress::TolerantConversion) ||
            port != m_iPortHost)
            continue;
        if (!ioDemetecDecodeDatagram(datagram.constData(), static_cast<int>(n), ppfEegBuf))
            continue;
        TovixConnectionsCommonRingbuffer::write(psReblock, ppfEegBuf, 0);
        while (TovixConnectionsCommonRingbuffer::filledCount(psReblock) >= iFrameshift &&
               TovixConnectionsCommonRingbuffer::read(psReblock, mppfBufferIn, 0))
        {
            writeInputToRingbuffer();
            callFrameCallback();
        }
    }
}

void IODemetec::callFrameCallback()
{
    if (bIsMaster && frameCallback)
        frameCallback(isProcessingActive() ? 1 : 0);
}

bool IODemetec::callReadyCallback()
{
    return readyCallback ? readyCallback() : false;
}

void IODemetec::activate()
{
    setProcessingActive(true);
}

void IODemetec::deactivate()
{
    setProcessingActive(false);
}

QString IODemetec::writeIni()
{
    const QString P = QStringLiteral("DEMETEC");
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    QString t;
    t += rule + kCrLf;
    t += QStringLiteral("% Demetec ") + kCrLf;
    t += rule + kCrLf;
    t += QStringLiteral("% These params only apply when the module is not master ") + kCrLf;
    // The base's tables hold the base's fields: written from the base's
    // part of the device.
    const IniParamWriter w({slaveParamTable(), channelParamTable()}, static_cast<const IOAbstract*>(this), P);
    t += w.line(&fSampleRate);
    t += w.line(&iFrameshift);
    t += kCrLf;
    t += w.line(&iNumInputs);
    t += kCrLf;
    const IniParamWriter amplifier(paramTable(), this, QStringLiteral("DemetecEeg"));
    const QString I = QStringLiteral("      ");
    auto line = [&](const void* pv) {
        return amplifier.lineWithValue(I, pv, QStringLiteral("  ") + amplifier.value(pv));
    };
    t += line(&bAutoStart);
    t += QStringLiteral("      % --- Sampling Frequency (256 Hz = 0; 512 Hz = 1; 1024 Hz = 2; 2048 Hz = 3)") + kCrLf;
    t += line(&eSamplingFrequency);
    t += QStringLiteral("      % --- ReferenceElectrode (Rev  = 1; CzRef = 2; (A1+A2)/2 = 3; (C3+C4)/2 = 4)") + kCrLf;
    t += line(&eReferenceElectrode);
    for (const void* pv : {static_cast<const void*>(&m_amplifier), static_cast<const void*>(&m_client),
                           static_cast<const void*>(&m_iPortClient), static_cast<const void*>(&m_iPortHost)})
        t += line(pv);
    t += kCrLf;
    return t;
}
