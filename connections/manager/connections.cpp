#include "connections/manager/connections.h"
#include "connections/answerma/answerma.h"

#include "connections/gps/gps.h"
#include "connections/gsm/gsm.h"
#include "connections/handsfree/handsfree.h"
#include "connections/osc/osc_connection.h"
#include "connections/quspinopm/quspinopm.h"
#include "connections/serial/serial_module.h"
#include "connections/serial/serial_ports.h"
#include "connections/tcpip/tcpip.h"
#include "connections/udpip/udpip_audio.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/syseval/syseval.h"
#include "core/top/algcore.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"
#include "ini/ini_text.h"

namespace
{

const char* const kIniFile = "connections.ini";

// Value column of the switch lines; the magnetometers' key line has two
// blanks more before its "=".
const int kSwitchColumn = 20;
const int kQuspinSwitchColumn = 22;

// The TCP/IP remote-control server and the processing notices it passes on.
QObject* createTcpip(TovixConnections* pManager)
{
    return new TovixConnectionsTcpip(pManager->core());
}

void tcpipProcessing(QObject* pModule, bool bStarted)
{
    TovixConnectionsTcpip* p = static_cast<TovixConnectionsTcpip*>(pModule);
    if (bStarted)
        p->notifyProcessingStarted();
    else
        p->notifyProcessingStopped();
}

// The GPS receiver: its serial thread ends when the module goes.
QObject* createGps(TovixConnections* pManager)
{
    return new TovixConnectionsGps(pManager->memoryContext());
}

// The telephone devices: their serial threads are stopped at exit.
QObject* createGsm(TovixConnections* pManager)
{
    return new TovixConnectionsGsm(pManager->memoryContext());
}

void gsmStopSerial(QObject* pModule)
{
    static_cast<TovixConnectionsGsm*>(pModule)->stopSerialThread();
}

QObject* createHandsfree(TovixConnections* pManager)
{
    return new TovixConnectionsHandsfree(pManager->memoryContext());
}

void handsfreeStopSerial(QObject* pModule)
{
    static_cast<TovixConnectionsHandsfree*>(pModule)->stopSerialThread();
}

// The sound card's mixer control over OSC: its settings are in the same
// file.
QObject* createOsc(TovixConnections* pManager)
{
    return new TovixConnectionsOSC(pManager, pManager->memoryContext(), QString::fromLatin1(kIniFile));
}

// The magnetometers: their threads end with the serial threads.
QObject* createQuspinopm(TovixConnections* pManager)
{
    return new TovixConnectionsQuspinopm(pManager->memoryContext());
}

// The answering machine, reporting to the communication evaluation of the
// core's system evaluation when there is one (taken once, here; the core
// goes after the connections).  Without it the machine runs from its page
// alone.
QObject* createAnswerma(TovixConnections* pManager)
{
    const tTovixAlgCore* psCore = pManager->core();
    tTovixAlgCoreSysevalComsys* psComsys =
        psCore != nullptr && psCore->psSyseval != nullptr ? psCore->psSyseval->psComsys : nullptr;
    return new TovixConnectionsAnswerma(pManager->memoryContext(), psComsys, kIniFile);
}

void answermaStopSerial(QObject* pModule)
{
    static_cast<TovixConnectionsAnswerma*>(pModule)->stopSerialThread();
}

void quspinopmStopSerial(QObject* pModule)
{
    static_cast<TovixConnectionsQuspinopm*>(pModule)->endSensorThreads();
}

} // namespace

const tTovixAlgCoreParamTable* TovixConnections::paramTable()
{
    typedef TovixConnections T;
    // In the order the switches are read.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, bCanEnabledInFile, "bCanEnabled").byDefault(0).column(kSwitchColumn),
        TOVIX_PARAM(T, bEegEnabledInFile, "bEegEnabled").byDefault(0).column(kSwitchColumn),
        TOVIX_PARAM(T, bGpsEnabledInFile, "bGpsEnabled").byDefault(0).column(kSwitchColumn),
        TOVIX_PARAM(T, bGsmEnabledInFile, "bGsmEnabled").byDefault(0).column(kSwitchColumn),
        TOVIX_PARAM(T, bTcpipEnabledInFile, "bTcpipEnabled").byDefault(0).column(kSwitchColumn),
        TOVIX_PARAM(T, bUdpipEnabledInFile, "bUdpipEnabled").byDefault(0).column(kSwitchColumn),
        TOVIX_PARAM(T, bTvCtrlEnabledInFile, "bTvCtrlEnabled").byDefault(0).column(kSwitchColumn),
        TOVIX_PARAM(T, bOscEnabledInFile, "bOscEnabled").byDefault(0).column(kSwitchColumn),
        TOVIX_PARAM(T, bAnswermaEnabledInFile, "bAnswermaEnabled").byDefault(0).column(kSwitchColumn),
        TOVIX_PARAM(T, bHandsfreeEnabledInFile, "bHandsfreeEnabled").byDefault(0).column(kSwitchColumn),
        TOVIX_PARAM(T, bQuspinOpmEnabledInFile, "bQuspinOpmEnabled").byDefault(0).column(kQuspinSwitchColumn),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Connections", kParams);
    return &kTable;
}

const TovixConnections::Creator* TovixConnections::creators(int* piCount)
{
    // The device modules join here as they are built.
    static const Creator kCreators[] = {
        {GPS, "GPS", "No serial ports available. GPS module disabled.", "GPS", createGps, nullptr, nullptr},
        {GSM, "GSM", "No serial ports available. GSM module disabled.", "GSM", createGsm, gsmStopSerial, nullptr},
        {TCPIP, nullptr, nullptr, "TCP/IP", createTcpip, nullptr, tcpipProcessing},
        {UDPIP, nullptr, nullptr, "UDP/IP audio",
         [](TovixConnections* pManager) -> QObject* {
             tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kIniFile);
             QObject* pModule = new TovixConnectionsUdpipAudio(pManager->memoryContext(), pManager->profiler(), psList,
                                                               pManager->frameshift(), pManager->sampleRate(),
                                                               "Udpipaudio", "Udpipaudio", 0,
                                                               pManager->plotCategory());
             if (psList != nullptr)
                 TovixAlgCoreConfigFree(psList);
             return pModule;
         },
         nullptr, nullptr},
        {OSC, nullptr, nullptr, "OSC", createOsc, nullptr, nullptr},
        {ANSWERMA, "ANSWERMA", "No serial ports available. Answering machine module disabled.", "Answering machine",
         createAnswerma, answermaStopSerial, nullptr},
        {HANDSFREE, "Handsfree", "No serial ports available. Handsfree module disabled.", "Handsfree",
         createHandsfree, handsfreeStopSerial, nullptr},
        {QUSPINOPM, "", "No serial ports available. QuSpin OPM module disabled.", "QuSpin OPM", createQuspinopm,
         quspinopmStopSerial, nullptr},
    };
    if (piCount != nullptr)
        *piCount = static_cast<int>(sizeof kCreators / sizeof kCreators[0]);
    return kCreators;
}

const bool* TovixConnections::fileSwitch(Switch e) const
{
    const bool* const apb[NUM_SWITCHES] = {&bCanEnabledInFile,   &bEegEnabledInFile,      &bGpsEnabledInFile,
                                           &bGsmEnabledInFile,   &bTcpipEnabledInFile,    &bUdpipEnabledInFile,
                                           &bTvCtrlEnabledInFile, &bOscEnabledInFile,      &bAnswermaEnabledInFile,
                                           &bHandsfreeEnabledInFile, &bQuspinOpmEnabledInFile};
    return e >= 0 && e < NUM_SWITCHES ? apb[e] : nullptr;
}

bool TovixConnections::isEnabledInFile(Switch e) const
{
    const bool* pb = fileSwitch(e);
    return pb != nullptr && *pb;
}

TovixConnections::TovixConnections(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                   tTovixAlgCore* psCore, int iFrameshiftIn, float fSampleRateIn,
                                   const TovixSerialPortEnumerator* pPorts)
    : iFrameshift(iFrameshiftIn), fSampleRate(fSampleRateIn), m_psCore(psCore)
{
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, "Connections", "Connections");
    psProfiler = TovixAlgCoreProfilerInit(psProfilerParent, psMemManagement, "Connections", "Connections",
                                          iFrameshift, fSampleRate);
    // It names serial ports and network peers: saved for its owner only.
    registerIniFile(this, QStringLiteral("Connections module"), QString::fromLatin1(kIniFile), true);

    TovixAlgCoreParamTableSetDefaults(paramTable(), this);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kIniFile);
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(paramTable(), this, "", psList, iFrameshift, fSampleRate);
    // There is no CAN module.
    bCanEnabledInFile = false;
    for (int e = 0; e < NUM_SWITCHES; e++)
        m_abActive[e] = isEnabledInFile(static_cast<Switch>(e));
    m_pPlotCategory = new TovixPlotterCategory(QStringLiteral("Connections"), nullptr, true, nullptr);

    if (pPorts == nullptr)
        pPorts = TovixSerialPortEnumerator::system();
    int iCount = 0;
    const Creator* psCreators = creators(&iCount);
    for (int k = 0; k < iCount; k++)
    {
        const Creator& c = psCreators[k];
        if (!m_abActive[c.eSwitch])
            continue;
        if (c.pcSerialPrefix != nullptr)
        {
            // The list is fetched anew for each device.
            QStringList configured;
            if (c.pcSerialPrefix[0] != '\0')
                configured << TovixSerialModule::configuredPort(c.pcSerialPrefix, psList);
            if (pPorts->availablePorts(configured).isEmpty())
            {
                m_abActive[c.eSwitch] = false;
                TovixAlgCoreMessage(c.pcNoPortMessage, TOVIX_MESSAGE_WARNING);
                continue;
            }
        }
        if (c.pfCreate == nullptr)
        {
            TovixAlgCoreMessagef(TOVIX_MESSAGE_INFO, "Connections: the %s module is not part of this build.", c.pcName);
            continue;
        }
        m_apModules[c.eSwitch] = c.pfCreate(this);
    }
    if (psList != nullptr)
        TovixAlgCoreConfigFree(psList);
}

TovixConnections::~TovixConnections()
{
    unregisterIniFile(this);
    // The modules' plot scenarios read buffers that go with the modules: no
    // plotter window made later may copy them.
    TovixPlotterCategory::deleteTemplateSubtree(m_pPlotCategory);
    m_pPlotCategory = nullptr;
    static const Switch kOrder[] = {UDPIP, TCPIP, GSM, GPS, OSC, ANSWERMA, HANDSFREE, QUSPINOPM};
    for (Switch e : kOrder)
    {
        delete m_apModules[e];
        m_apModules[e] = nullptr;
    }
    if (psProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psProfiler, psMemManagement);
    psProfiler = nullptr;
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
}

void TovixConnections::stopSerialModules()
{
    int iCount = 0;
    const Creator* psCreators = creators(&iCount);
    for (int k = 0; k < iCount; k++)
        if (psCreators[k].pfStopSerial != nullptr && m_abActive[psCreators[k].eSwitch] &&
            m_apModules[psCreators[k].eSwitch] != nullptr)
            psCreators[k].pfStopSerial(m_apModules[psCreators[k].eSwitch]);
}

void TovixConnections::notifyProcessingStarted()
{
    notifyProcessing(true);
}

void TovixConnections::notifyProcessingStopped()
{
    notifyProcessing(false);
}

void TovixConnections::notifyProcessing(bool bStarted)
{
    int iCount = 0;
    const Creator* psCreators = creators(&iCount);
    for (int k = 0; k < iCount; k++)
        if (psCreators[k].pfProcessing != nullptr && m_apModules[psCreators[k].eSwitch] != nullptr)
            psCreators[k].pfProcessing(m_apModules[psCreators[k].eSwitch], bStarted);
}

QString TovixConnections::generateIniText() const
{
    return generateIniText(QDateTime::currentDateTime());
}

QString TovixConnections::generateIniText(const QDateTime& when) const
{
    QString t = iniFileHeader(QStringLiteral("connections settings"), IniHeaderStyle::BarePercent, when);
    t += kCrLf;
    t += iniRuleLine(QString());
    t += QStringLiteral("% Enable or disable individual modules (set to 'true' or 'false')") + kCrLf;
    t += iniRuleLine(QString());
    const IniParamWriter w(paramTable(), this);
    for (const bool* pb : {&bCanEnabledInFile, &bEegEnabledInFile, &bGpsEnabledInFile, &bGsmEnabledInFile,
                           &bTcpipEnabledInFile, &bTvCtrlEnabledInFile, &bUdpipEnabledInFile, &bOscEnabledInFile,
                           &bAnswermaEnabledInFile, &bHandsfreeEnabledInFile, &bQuspinOpmEnabledInFile})
        t += w.line(pb);
    t += kCrLf;
    // The modules' sections follow here as the modules are built, in the
    // order GPS, GSM, UDP/IP audio, TCP/IP, OSC, answering machine,
    // hands-free, QuSpin OPM.
    if (const TovixConnectionsGps* pGps = qobject_cast<const TovixConnectionsGps*>(m_apModules[GPS]))
        t += pGps->writeIniSection();
    if (const TovixConnectionsGsm* pGsm = qobject_cast<const TovixConnectionsGsm*>(m_apModules[GSM]))
        t += pGsm->writeIniSection();
    if (const TovixConnectionsUdpipAudio* pUdp = qobject_cast<const TovixConnectionsUdpipAudio*>(m_apModules[UDPIP]))
        t += pUdp->writeIniSection();
    if (const TovixConnectionsTcpip* pTcpip = static_cast<const TovixConnectionsTcpip*>(m_apModules[TCPIP]))
        t += pTcpip->writeIniSection();
    if (const TovixConnectionsOSC* pOsc = qobject_cast<const TovixConnectionsOSC*>(m_apModules[OSC]))
        t += pOsc->generateIniText();
    if (const TovixConnectionsAnswerma* pAnswerma = qobject_cast<const TovixConnectionsAnswerma*>(m_apModules[ANSWERMA]))
        t += pAnswerma->writeIniSection();
    if (const TovixConnectionsHandsfree* pHf = qobject_cast<const TovixConnectionsHandsfree*>(m_apModules[HANDSFREE]))
        t += pHf->writeIniSection();
    if (const TovixConnectionsQuspinopm* pOpm = qobject_cast<const TovixConnectionsQuspinopm*>(m_apModules[QUSPINOPM]))
        t += pOpm->writeQuspinOpmIniSection();
    return t;
}
