#include "io/io_demetec.h"

#include "connections/common/ringbuffer.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "io/io_thread_join.h"
#include "io/io_types.h"
#include "ini/ini_text.h"

#include <QThread>
#include <QUdpSocket>

namespace
{

const char* const kCrLf = "\r\n";
const int kReceiveWaitMs = 100;
const int kFrameBytes = 82;
const int kFirstFrame = 10;
const float kSampleRates[] = {256.0f, 512.0f, 1024.0f, 2048.0f};

} // namespace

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
    TovixAlgCoreConfigGetBool("", "DemetecEegbAutoStart", &bAutoStart, psList);
    TovixAlgCoreConfigGetInt("", "DemetecEegeSamplingFrequency", &eSamplingFrequency, psList);
    TovixAlgCoreConfigGetInt("", "DemetecEegeReferenceElectrode", &eReferenceElectrode, psList);
    int v = 0;
    if (TovixAlgCoreConfigGetInt("", "DemetecEegiPortClient", &v, psList) == 0)
        m_iPortClient = static_cast<quint16>(v & 0xFFFF);
    if (TovixAlgCoreConfigGetInt("", "DemetecEegiPortHost", &v, psList) == 0)
        m_iPortHost = static_cast<quint16>(v & 0xFFFF);
    char pcText[TOVIX_CONFIG_TEXT_SIZE];
    if (TovixAlgCoreConfigGetString("", "DemetecEegQHostAddress", pcText, psList) == 0 && pcText[0] != '\0')
    {
        const QHostAddress a(QString::fromLatin1(pcText));
        if (a.isNull())
            logMessage(QStringLiteral("DemetecEeg QHostAddress = %1 is no address, keeping %2.")
                           .arg(QString::fromLatin1(pcText), m_amplifier.toString()),
                       TOVIX_MESSAGE_WARNING);
        else
            m_amplifier = a;
    }
    if (TovixAlgCoreConfigGetString("", "DemetecEegQClientAddress", pcText, psList) == 0 && pcText[0] != '\0')
    {
        const QHostAddress a(QString::fromLatin1(pcText));
        if (!a.isNull())
            m_client = a;
    }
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
    const QString I = QStringLiteral("      DemetecEeg ");
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    QString t;
    t += rule + kCrLf;
    t += QStringLiteral("% Demetec ") + kCrLf;
    t += rule + kCrLf;
    t += QStringLiteral("% These params only apply when the module is not master ") + kCrLf;
    t += P + " fSampleRate = " + QString::number(static_cast<double>(fSampleRate), 'g', 6) + kCrLf;
    t += P + " iFrameshift = " + QString::number(iFrameshift) + kCrLf;
    t += kCrLf;
    t += P + " iNumChannelsIn = " + QString::number(iNumInputs) + kCrLf;
    t += kCrLf;
    t += I + "bAutoStart                           =   " + iniBoolText(bAutoStart != 0) + kCrLf;
    t += QStringLiteral("      % --- Sampling Frequency (256 Hz = 0; 512 Hz = 1; 1024 Hz = 2; 2048 Hz = 3)") + kCrLf;
    t += I + "eSamplingFrequency                   =   " + QString::number(eSamplingFrequency) + kCrLf;
    t += QStringLiteral("      % --- ReferenceElectrode (Rev  = 1; CzRef = 2; (A1+A2)/2 = 3; (C3+C4)/2 = 4)") + kCrLf;
    t += I + "eReferenceElectrode                  =   " + QString::number(eReferenceElectrode) + kCrLf;
    t += I + "QHostAddress                         =   " + m_amplifier.toString() + kCrLf;
    t += I + "QClientAddress                       =   " + m_client.toString() + kCrLf;
    t += I + "iPortClient                          =   " + QString::number(m_iPortClient) + kCrLf;
    t += I + "iPortHost                            =   " + QString::number(m_iPortHost) + kCrLf;
    t += kCrLf;
    return t;
}
