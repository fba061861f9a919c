#include "io/io_async_abstract.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "io/io_types.h"
#include "ini/ini_param_text.h"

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

const tTovixAlgCoreParamTable* IOAsyncAbstract::paramTable()
{
    typedef IOAsyncAbstract T;
    // Checked by readChannelCounts with the device's own messages (0 ..
    // MAX_CHANNELS).
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iNumInputs, "NumberOfInputs").min(0).ownerChecks().shape().written("Number Of Inputs "),
        TOVIX_PARAM(T, iNumOutputs, "NumberOfOutputs").min(0).ownerChecks().shape().written("Number Of Outputs"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Asynchronous IO device", kParams);
    return &kTable;
}

void IOAsyncAbstract::readChannelCounts()
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("io.ini");
    const QByteArray key = typeKey().toLatin1();
    const tTovixAlgCoreParamTable* psTable = paramTable();
    for (int k = 0; k < psTable->iNumParams; ++k)
    {
        const tTovixAlgCoreParam* psParam = &psTable->psParams[k];
        int* piCount = static_cast<int*>(TovixAlgCoreParamElement(psParam, this, 0, 0));
        const int iKeep = *piCount;
        if (psList == nullptr || TovixAlgCoreParamRead(psParam, this, key.constData(), psList, 1, 1.0f) != 0)
            continue;
        const int n = *piCount;
        *piCount = iKeep;
        if (n < 0 || n > MAX_CHANNELS)
            logMessage(QStringLiteral("%1 = %2 is out of range, using %3.")
                           .arg(QLatin1String(psParam->pcKey))
                           .arg(n)
                           .arg(iKeep),
                       TOVIX_MESSAGE_WARNING);
        else
            *piCount = n;
    }
    TovixAlgCoreConfigFree(psList);
    bConfigured = 1;
}

QString IOAsyncAbstract::generateIniSection() const
{
    // Lines ending in a bare line feed.
    const IniParamWriter w(paramTable(), this, typeKey());
    return w.key(&iNumInputs) + QStringLiteral(" = ") + w.value(&iNumInputs) + QLatin1Char('\n') +
           w.key(&iNumOutputs) + QStringLiteral(" = ") + w.value(&iNumOutputs) + QLatin1Char('\n');
}
