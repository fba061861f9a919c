#include "io/io_async_abstract.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "io/io_types.h"

IOAsyncAbstract::IOAsyncAbstract(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent)
    : psMemManagement(psMemParent),
      psProfiler(psProfilerParent),
      m_psMemParent(psMemParent),
      m_psProfilerParent(psProfilerParent)
{
}

IOAsyncAbstract::~IOAsyncAbstract()
{
    // Only the device's own context and profiler (made by init) are torn
    // down, never the parents'.
    if (psMemManagement != nullptr && psMemManagement != m_psMemParent && psProfiler != nullptr &&
        psProfiler != m_psProfilerParent)
        TovixAlgCoreProfilerDeinit(psProfiler, psMemManagement);
    if (psMemManagement != nullptr && psMemManagement != m_psMemParent)
        TovixAlgCoreMemmanDeinit(psMemManagement);
}

QString IOAsyncAbstract::typeKey() const
{
    return (eAsyncIOType >= 0 && eAsyncIOType < IO_NUM_ASYNC_TYPES) ? QString::fromLatin1(IOAsyncTypeKeys[eAsyncIOType])
                                                                   : QString();
}

void IOAsyncAbstract::logMessage(const QString& text, int iLevel) const
{
    const QByteArray line = (qsModuleName + QStringLiteral(": ") + text).toUtf8();
    TovixAlgCoreMessage(line.constData(), iLevel);
}

int IOAsyncAbstract::initMemoryAndProfiler()
{
    const QByteArray key = typeKey().toLatin1();
    tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(m_psMemParent, key.constData(), key.constData());
    if (psMem == nullptr)
    {
        logMessage(QStringLiteral("Error initializing memory management for asynchronous IO module."),
                   TOVIX_MESSAGE_ERROR);
        return -1;
    }
    psMemManagement = psMem;
    tTovixAlgCoreProfiler* psProf =
        TovixAlgCoreProfilerInit(m_psProfilerParent, psMem, key.constData(), key.constData(), 1, fSampleRate);
    if (psProf == nullptr)
    {
        logMessage(QStringLiteral("Error initializing complexity profiler for asynchronous IO module."),
                   TOVIX_MESSAGE_ERROR);
        return -1;
    }
    psProfiler = psProf;
    return 0;
}

int IOAsyncAbstract::init()
{
    initMemoryAndProfiler();
    readChannelCounts();
    readDeviceIni();
    return 0;
}

void IOAsyncAbstract::readChannelCounts()
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("io.ini");
    const QByteArray key = typeKey().toLatin1();
    int n = iNumInputs;
    if (TovixAlgCoreConfigGetInt(key.constData(), "NumberOfInputs", &n, psList) == 0)
    {
        if (n < 0)
            logMessage(QStringLiteral("NumberOfInputs = %1 is out of range, using %2.").arg(n).arg(iNumInputs),
                       TOVIX_MESSAGE_WARNING);
        else
            iNumInputs = n;
    }
    n = iNumOutputs;
    if (TovixAlgCoreConfigGetInt(key.constData(), "NumberOfOutputs", &n, psList) == 0)
    {
        if (n < 0)
            logMessage(QStringLiteral("NumberOfOutputs = %1 is out of range, using %2.").arg(n).arg(iNumOutputs),
                       TOVIX_MESSAGE_WARNING);
        else
            iNumOutputs = n;
    }
    TovixAlgCoreConfigFree(psList);
    bConfigured = 1;
}

QString IOAsyncAbstract::generateIniSection() const
{
    const QString K = typeKey();
    return K + QStringLiteral(" Number Of Inputs  = ") + QString::number(iNumInputs) + QLatin1Char('\n') + K +
           QStringLiteral(" Number Of Outputs = ") + QString::number(iNumOutputs) + QLatin1Char('\n');
}
