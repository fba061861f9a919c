#include "io/io_file.h"
#include "ini/ini_line_break.h"

#include "connections/common/ringbuffer.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/wavfile.h"
#include "io/io_hand_off.h"
#include "io/io_thread_join.h"
#include "io/io_types.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"

#include <QThread>
#include <QTime>

#include <cmath>
#include <cstring>

namespace
{

const int kWaitSliceMs = 100;  // longest wait before a stop request is seen

struct FileIni
{
    FileIni() : psList(TovixAlgCoreConfigLoad("io.ini")) {}
    ~FileIni() { TovixAlgCoreConfigFree(psList); }
    FileIni(const FileIni&) = delete;
    FileIni& operator=(const FileIni&) = delete;
    tTovixAlgCoreConfig* psList;
};

int msecsSinceMidnight()
{
    return QTime(0, 0).msecsTo(QTime::currentTime());
}

} // namespace

IOFile::IOFile(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent)
    : IOAbstract(psMemParent, psProfilerParent)
{
    configureRole();
}

IOFile::IOFile(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
               float fMasterSampleRateIn, float fMasterFrameshiftIn)
    : IOAbstract(psMemParent, psProfilerParent, fMasterSampleRateIn, fMasterFrameshiftIn)
{
    configureRole();
}

IOFile::~IOFile()
{
    bStopRequested.store(true);
    // Ends a master loop waiting for a processed frame or a step.
    if (pFrameSemaphore != nullptr)
        pFrameSemaphore->release(m_iFrameLead);
    m_stepSemaphore.release();
    if (m_loopStarted)
    {
        ioJoinDeviceThread(pDeviceThread, bThreadFinished);
        delete pDeviceThread;
    }
    freeBuffers();
    for (size_t i = 0; i < ppfFileSamples.size(); i++)
        freeChannel(static_cast<int>(i));
    delete pFrameSemaphore;
}

void IOFile::configureRole()
{
    eIOType = IO_FILE;
    qsModuleName = QStringLiteral("File IO");
    if (bIsMaster)
    {
        iFrameshift = iMasterFrameshift = 64;
        fSampleRate = fMasterSampleRate = 44100.0f;
        logMessage(QStringLiteral("is master IO module."), TOVIX_MESSAGE_INFO);
    }
    else
    {
        fSampleRate = fMasterSampleRate;
        iFrameshift = iMasterFrameshift;
        logMessage(QStringLiteral("initialized as slave IO."), TOVIX_MESSAGE_INFO);
    }
    iNumInputs = 2;
    iNumOutputs = 0;
    resizeChannelLists(iNumInputs);
}

void IOFile::resizeChannelLists(int n)
{
    if (n < 0)
        n = 0;
    std::lock_guard<std::mutex> lock(fileLock);
    for (int i = n; i < static_cast<int>(ppfFileSamples.size()); i++)
    {
        delete[] ppfFileSamples[static_cast<size_t>(i)];
        ppfFileSamples[static_cast<size_t>(i)] = nullptr;
    }
    while (pqFileDir.size() < n)
        pqFileDir.append(QString());
    while (pqFileDir.size() > n)
        pqFileDir.removeLast();
    while (pqFileName.size() < n)
        pqFileName.append(QString());
    while (pqFileName.size() > n)
        pqFileName.removeLast();
    pbFileLoaded.resize(static_cast<size_t>(n), 0);
    piNumSamples.resize(static_cast<size_t>(n), 0);
    ppfFileSamples.resize(static_cast<size_t>(n), nullptr);
    piReadPosition.resize(static_cast<size_t>(n), 0);
}

const tTovixAlgCoreParamTable* IOFile::paramTable()
{
    typedef IOFile T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, bTimeSimulation, "bTimeSimulation").written("bTimeSimulation          "),
        TOVIX_PARAM(T, fFactorFasterThanRealtime, "fFactorFasterThanRealtime"),
        TOVIX_PARAM(T, bSingleIteration, "bSingleIteration").written("bSingleIteration         "),
        TOVIX_PARAM(T, bAutomaticShutdown, "bAutomaticShutdown").written("bAutomaticShutdown       "),
        TOVIX_PARAM(T, bStepwise, "bStepwise").written("bStepwise                "),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("File device", kParams);
    return &kTable;
}

const tTovixAlgCoreParamTable* IOFile::fileParamTable()
{
    typedef IOFile T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_ITEMS_CUSTOM(T, pqFileDir, "pcFileDir%d", ps->pqFileDir.size(), iniParseQString, iniFormatQString)
            .written("pcFileDir %d "),
        TOVIX_PARAM_ITEMS_CUSTOM(T, pqFileName, "pcFileName%d", ps->pqFileName.size(), iniParseQString,
                                 iniFormatQString)
            .written("pcFileName %d"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("File device files", kParams);
    return &kTable;
}

void IOFile::readIni()
{
    FileIni ini;
    if (ini.psList == nullptr)
        return;
    const char* K = "FILE";
    TovixAlgCoreParamTableRead(paramTable(), this, K, ini.psList, 1, 1.0f);
    int n = iNumInputs;
    if (readChannelCount(&iNumInputs, ini.psList, &n))
    {
        // A count the system cannot lay out is refused (rows are allocated
        // per channel).
        if (n < 0 || n > 1024)
            logMessage(QStringLiteral("iNumChannelsIn = %1 is out of range (0..1024), using %2.").arg(n).arg(iNumInputs),
                       TOVIX_MESSAGE_WARNING);
        else
            iNumInputs = n;
        // Without channels there is nothing to play: as master the run
        // processes nothing at all.
        if (iNumInputs == 0)
            logMessage(bIsMaster ? QStringLiteral("FILE iNumChannelsIn = 0 in io.ini: the master has no channel and "
                                                  "plays nothing.")
                                 : QStringLiteral("FILE iNumChannelsIn = 0 in io.ini: the device has no channel."),
                       bIsMaster ? TOVIX_MESSAGE_ERROR : TOVIX_MESSAGE_WARNING);
    }
    resizeChannelLists(iNumInputs);
    TovixAlgCoreParamTableRead(fileParamTable(), this, K, ini.psList, 1, 1.0f);
}

int IOFile::initDevice()
{
    delete pFrameSemaphore;
    pFrameSemaphore = new IoHandOffSemaphore(1);
    // Idle until the loop runs: the processing does not spin for it.
    pFrameSemaphore->setAcquirerIdle(true);
    m_iFrameLead = 1;
    rewind();
    for (int i = 0; i < iNumInputs; i++)
        loadFile(i);
    return 0;
}

void IOFile::freeChannel(int i)
{
    std::lock_guard<std::mutex> lock(fileLock);
    pbFileLoaded[static_cast<size_t>(i)] = 0;
    delete[] ppfFileSamples[static_cast<size_t>(i)];
    ppfFileSamples[static_cast<size_t>(i)] = nullptr;
    piNumSamples[static_cast<size_t>(i)] = 0;
}

QString IOFile::filePath(int iChannel) const
{
    if (iChannel < 0 || iChannel >= pqFileDir.size() || iChannel >= pqFileName.size())
        return QString();
    return pqFileDir[iChannel] + pqFileName[iChannel];
}

void IOFile::loadFile(int i)
{
    if (i < 0 || i >= static_cast<int>(pbFileLoaded.size()))
        return;
    if (pqFileName.isEmpty())
        return;
    freeChannel(i);
    if (pqFileName[i].isEmpty())
        return;
    const QString path = filePath(i);
    const QByteArray latin = path.toUtf8();
    tTovixAlgCoreWavefileInfo* psInfo = TovixAlgCoreWavefileOpen(latin.constData(), nullptr);
    if (psInfo == nullptr)
        return;
    const int iCheck = TovixAlgCoreWavefileCheck(psInfo);
    if (iCheck != 0)
    {
        if (iCheck < 0)
        {
            // One message for one cause: the file and why it was refused (a
            // refused format names its tag and sub-format).
            logMessage(QStringLiteral("Could not load wave file. %1: %2")
                           .arg(path, QString::fromUtf8(TovixAlgCoreWavefileGetErrorText(psInfo))),
                       TOVIX_MESSAGE_ERROR);
        }
        else
        {
            // A wrong path would otherwise play silence without a trace.
            logMessage(QStringLiteral("Could not open wave file %1.").arg(path), TOVIX_MESSAGE_ERROR);
        }
        TovixAlgCoreWavefileClose(&psInfo, nullptr);
        return;
    }
    const int n = psInfo->iFrames;
    // A file without samples (or without channels) counts as not loaded:
    // nothing to read and nothing to divide by.
    if (n <= 0 || psInfo->iChannels < 1)
    {
        logMessage(QStringLiteral("The wave file %1 holds no samples.").arg(path), TOVIX_MESSAGE_ERROR);
        TovixAlgCoreWavefileClose(&psInfo, nullptr);
        return;
    }
    if (psInfo->bDataTruncated)
        logMessage(QStringLiteral("The wave file %1 is truncated: it holds fewer samples than its header claims; the "
                                  "%2 samples present are played.")
                       .arg(path)
                       .arg(n),
                   TOVIX_MESSAGE_ERROR);
    // Samples are played as they are: a file of another rate plays at the
    // wrong speed and pitch.
    if (psInfo->iSampleRate > 0 && fSampleRate > 0.0f && static_cast<float>(psInfo->iSampleRate) != fSampleRate)
    {
        const double dLonger = static_cast<double>(psInfo->iSampleRate) / static_cast<double>(fSampleRate) - 1.0;
        logMessage(QStringLiteral("The wave file %1 has a sample rate of %2 Hz, but the device runs at %3 Hz: it "
                                  "plays without conversion, %4 % %5 and %6 in pitch.")
                       .arg(path)
                       .arg(psInfo->iSampleRate)
                       .arg(static_cast<double>(fSampleRate), 0, 'g', 6)
                       .arg(std::fabs(dLonger) * 100.0, 0, 'f', 1)
                       .arg(dLonger > 0.0 ? QStringLiteral("longer") : QStringLiteral("shorter"))
                       .arg(dLonger > 0.0 ? QStringLiteral("lower") : QStringLiteral("higher")),
                   TOVIX_MESSAGE_WARNING);
    }
    float* pfSamples = new (std::nothrow) float[static_cast<size_t>(n)]();
    if (pfSamples == nullptr)
    {
        logMessage(QStringLiteral("Not enough memory for the wave file %1.").arg(path), TOVIX_MESSAGE_ERROR);
        TovixAlgCoreWavefileClose(&psInfo, nullptr);
        return;
    }
    const int iRead = TovixAlgCoreWavefileRead(psInfo, pfSamples, 0, n, i % psInfo->iChannels);
    TovixAlgCoreWavefileClose(&psInfo, nullptr);
    {
        std::lock_guard<std::mutex> lock(fileLock);
        ppfFileSamples[static_cast<size_t>(i)] = pfSamples;
        piNumSamples[static_cast<size_t>(i)] = n;
        pbFileLoaded[static_cast<size_t>(i)] = iRead == 0 ? 1 : 0;
    }
    reset();
}

const float* IOFile::channelSamples(int i) const
{
    std::lock_guard<std::mutex> lock(fileLock);
    if (i < 0 || i >= static_cast<int>(pbFileLoaded.size()) || !pbFileLoaded[static_cast<size_t>(i)])
        return nullptr;
    return ppfFileSamples[static_cast<size_t>(i)];
}

int IOFile::channelSampleCount(int i) const
{
    std::lock_guard<std::mutex> lock(fileLock);
    if (i < 0 || i >= static_cast<int>(pbFileLoaded.size()) || !pbFileLoaded[static_cast<size_t>(i)])
        return -1;
    return piNumSamples[static_cast<size_t>(i)];
}

void IOFile::rewind()
{
    std::lock_guard<std::mutex> lock(fileLock);
    for (int& p : piReadPosition)
        p = 0;
}

int IOFile::reset()
{
    iMeasurePosition.store(0);
    rewind();
    return 0;
}

void IOFile::activate()
{
    rewind();
    setProcessingActive(true);
}

void IOFile::deactivate()
{
    setProcessingActive(false);
}

void IOFile::callFrameCallback()
{
    if (bIsMaster && frameCallback)
        frameCallback(isProcessingActive() ? 1 : 0);
}

bool IOFile::callReadyCallback()
{
    return readyCallback ? readyCallback() : false;
}

bool IOFile::readWrapped(const float* pfSamples, int n, int* piPosition, float* pfRow, int F)
{
    int p = *piPosition;
    if (p < 0)
        p = 0;
    bool bWrapped = false;
    int k = 0;
    while (k < F)
    {
        // A frame that needs the sample after the last one wraps (and a
        // position at the end from the previous frame wraps here).
        if (p >= n)
        {
            p = 0;
            bWrapped = true;
        }
        const int take = (n - p) < (F - k) ? (n - p) : (F - k);
        std::memcpy(pfRow + k, pfSamples + p, sizeof(float) * static_cast<size_t>(take));
        k += take;
        p += take;
    }
    *piPosition = p;
    return bWrapped;
}

bool IOFile::readPadded(const float* pfSamples, int n, int* piPosition, float* pfRow, int F)
{
    int p = *piPosition;
    if (p < 0)
        p = 0;
    const int take = p < n ? (n - p < F ? n - p : F) : 0;
    if (take > 0)
        std::memcpy(pfRow, pfSamples + p, sizeof(float) * static_cast<size_t>(take));
    if (take < F)
        std::memset(pfRow + take, 0, sizeof(float) * static_cast<size_t>(F - take));
    *piPosition = p + take;
    return p + take >= n;
}

void IOFile::readFrameFromFiles()
{
    std::lock_guard<std::mutex> lock(fileLock);
    bool bEndOfFile = false;
    int q = -1;
    // A single iteration plays each file once: the frame that holds the
    // last sample is filled up with zeros and ends the iteration.  Looping
    // files go on from their first sample within the frame.
    const bool bOnce = bIsMaster && TovixAlgCoreFieldLoad(&bSingleIteration);
    for (int i = 0; i < iNumInputs; i++)
    {
        const size_t c = static_cast<size_t>(i);
        if (!pbFileLoaded[c] || ppfFileSamples[c] == nullptr || piNumSamples[c] <= 0)
            continue;
        const bool bEnd = bOnce ? readPadded(ppfFileSamples[c], piNumSamples[c], &piReadPosition[c], mppfBufferIn[i],
                                             iFrameshift)
                                : readWrapped(ppfFileSamples[c], piNumSamples[c], &piReadPosition[c], mppfBufferIn[i],
                                              iFrameshift);
        if (bEnd)
            bEndOfFile = true;
        q = piReadPosition[c];
    }
    if (!bIsMaster)
        return;
    // Speed measurement.
    const int iMeasured = iMeasurePosition.load();
    if (q >= 0 && (static_cast<float>(q - iMeasured) > fSampleRate || iMeasured > q))
    {
        const int t = msecsSinceMidnight();
        const int dt = t - iMeasureTime;
        // The page reads the factor on the GUI thread when newFactor() arrives.
        if (dt != 0)
            TovixAlgCoreFieldStore(
                &fFactorMeasured,
                static_cast<float>(static_cast<double>((static_cast<float>(q - iMeasured) / fSampleRate) /
                                                       static_cast<float>(dt)) *
                                   1000.0));
        iMeasurePosition.store(q);
        iMeasureTime = t;
        emit newFactor();
    }
    if (!bOnce)
        return;
    // Without any loaded channel a single iteration ends at once, with
    // nothing played.  Otherwise the frame with the last samples is still
    // processed: the iteration ends once it has been handed on.
    if (q < 0)
        endOfIteration();
    else if (bEndOfFile)
        m_bLastFrameRead = true;
}

void IOFile::deliverFrame()
{
    callFrameCallback();
    if (m_bLastFrameRead)
    {
        m_bLastFrameRead = false;
        endOfIteration();
    }
}

void IOFile::endOfIteration()
{
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
    deactivate();
    if (TovixAlgCoreFieldLoad(&bAutomaticShutdown))
        TovixAlgCoreNotifyGui("Tovix.System.Exit");
}

void IOFile::processFrame()
{
    if (mppfBufferIn == nullptr)
        return;
    TovixAlgCoreProfilerStart(psProfiler);
    readFrameFromFiles();
    applyInputProcessing();
    if (psBufferIn != nullptr)
    {
        if (bIsMaster)
            writeInputToRingbuffer();
        else
        {
            for (int k = 0; k < 100 && !bStopRequested.load(); k++)
                if (TovixConnectionsCommonRingbuffer::write(psBufferIn, mppfBufferIn, kWaitSliceMs))
                    break;
        }
    }
    TovixAlgCoreProfilerStop(psProfiler);
}

long long IOFile::timeSimulationSleepUs(int iFrameshiftIn, float fFactor, float fSampleRateIn)
{
    if (!(fFactor >= 0.01f))
        fFactor = 0.01f;
    if (!(fSampleRateIn > 0.0f) || iFrameshiftIn <= 0)
        return 0;
    return static_cast<long long>(static_cast<double>(iFrameshiftIn) /
                                  (static_cast<double>(fFactor) * static_cast<double>(fSampleRateIn)) * 1e6);
}

void IOFile::setFrameLead(int iFrames)
{
    if (pFrameSemaphore != nullptr && iFrames > 1)
    {
        pFrameSemaphore->release(iFrames - 1);
        m_iFrameLead = iFrames;
    }
}

void IOFile::wakeProcessing()
{
    if (wakeCallback)
        wakeCallback();
}

void IOFile::requestStep()
{
    TovixAlgCoreFieldStore(&bStepRequested, 1);
    m_stepSemaphore.release();
}

void IOFile::setIdle(bool on)
{
    if (pFrameSemaphore != nullptr)
        pFrameSemaphore->setAcquirerIdle(on);
}

void IOFile::paceMaster()
{
    if (!TovixAlgCoreFieldLoad(&bTimeSimulation) && !TovixAlgCoreFieldLoad(&bStepwise))
        return;
    // Sleeping here, the processing should not spin for the next frame.
    setIdle(true);
    pacedWait();
    setIdle(false);
}

void IOFile::pacedWait()
{
    if (TovixAlgCoreFieldLoad(&bTimeSimulation))
    {
        const long long us =
            timeSimulationSleepUs(iFrameshift, TovixAlgCoreFieldLoad(&fFactorFasterThanRealtime), fSampleRate);
        // In slices, so that a stop is seen within one slice.
        long long left = us;
        while (left > 0 && !bStopRequested.load())
        {
            const long long slice = left < kWaitSliceMs * 1000LL ? left : kWaitSliceMs * 1000LL;
            QThread::usleep(static_cast<unsigned long>(slice));
            left -= slice;
        }
    }
    else if (TovixAlgCoreFieldLoad(&bStepwise))
    {
        while (!TovixAlgCoreFieldLoad(&bStepRequested) && !bStopRequested.load() && TovixAlgCoreFieldLoad(&bStepwise))
            m_stepSemaphore.tryAcquire(1, kWaitSliceMs);
        TovixAlgCoreFieldStore(&bStepRequested, 0);
    }
}

void IOFile::process()
{
    rewind();
    setIdle(false);
    while (!bStopRequested.load())
    {
        if (isProcessingActive())
        {
            processFrame();
            if (!bIsMaster)
                continue;
            // Paced by the processing: at most the frame lead ahead.  A master
            // that has to wait first hands the processing what it has, and
            // when it sleeps it wakes once the processing has caught up with
            // the whole lead.  The wait is sliced so that a stop ends it.
            if (pFrameSemaphore != nullptr && !pFrameSemaphore->tryAcquire(1))
            {
                wakeProcessing();
                if (!pFrameSemaphore->spinAcquire(1, &m_frameSpin))
                    while (!bStopRequested.load() && !pFrameSemaphore->sleepAcquire(1, kWaitSliceMs, m_iFrameLead))
                    {
                    }
            }
            if (bStopRequested.load())
                break;
            deliverFrame();
        }
        else
        {
            wakeProcessing();
            setIdle(true);
            QThread::usleep(1000);
            setIdle(false);
            if (iMeasurePosition.exchange(0) != 0)
                emit newFactor();
            if (!bIsMaster)
                continue;
        }
        if (!bIsMaster)
            continue;
        if (TovixAlgCoreFieldLoad(&bTimeSimulation) || TovixAlgCoreFieldLoad(&bStepwise))
            wakeProcessing();
        paceMaster();
        if (!isProcessingActive())
        {
            wakeProcessing();
            setIdle(true);
            QThread::usleep(1000);
            setIdle(false);
            rewind();
        }
    }
    setIdle(true);
    emit finished();
    bThreadFinished.store(true);
}

void IOFile::onFrameProcessed()
{
    if (pFrameSemaphore != nullptr && pFrameSemaphore->available() < 1000000)
        pFrameSemaphore->release(1);
}

int IOFile::start()
{
    if (m_loopStarted)
        return 0;
    pDeviceThread = new QThread();
    pDeviceThread->setObjectName(qsModuleName + QStringLiteral(" processing"));
    connect(pDeviceThread, &QThread::started, this, &IOFile::process);
    connect(this, &IOFile::finished, pDeviceThread, &QThread::quit, Qt::DirectConnection);
    moveToThread(pDeviceThread);
    m_loopStarted = true;
    bThreadFinished.store(false);
    pDeviceThread->start();
    pDeviceThread->setPriority(QThread::TimeCriticalPriority);
    return 0;
}

QString IOFile::writeIni()
{
    const QString K = QStringLiteral("FILE");
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    QString t;
    t += rule + kCrLf;
    t += QStringLiteral("% File ") + kCrLf;
    t += rule + kCrLf;
    t += QStringLiteral("% Simulate real time execution of the file (very experimental -- use with caution) ") + kCrLf;
    const IniParamWriter own(paramTable(), this, K);
    t += own.line(&bTimeSimulation);
    t += own.line(&fFactorFasterThanRealtime);
    for (const T_BOOL* pb : {&bSingleIteration, &bAutomaticShutdown, &bStepwise})
        t += own.line(pb);
    // The base's tables hold the base's fields: written from the base's
    // part of the device.
    const IniParamWriter w({slaveParamTable(), channelParamTable()}, static_cast<const IOAbstract*>(this), K);
    t += kCrLf;
    t += QStringLiteral("% These params only apply when the module is not master ") + kCrLf;
    t += w.line(&fSampleRate);
    t += w.line(&iFrameshift);
    t += kCrLf;
    t += w.line(&iNumInputs);
    t += kCrLf;
    t += generateIniSection();
    // The lists follow the channel count (resizeChannelLists).
    const IniParamWriter files(fileParamTable(), this, K);
    for (int i = 0; i < iNumInputs && i < pqFileDir.size() && i < pqFileName.size(); i++)
    {
        t += files.line(&pqFileDir.at(i));
        t += files.line(&pqFileName.at(i));
    }
    t += kCrLf;
    return t;
}
