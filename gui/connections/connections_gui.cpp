/*
 * Builds the tab with one page per enabled connection module behind a main overview page, and
 * passes signals and requests between them. Static tables tie each module's switch number to its
 * page factory, tab title, overview signals and request key, and the constructor walks them to
 * create and wire the pages. Pages are mostly handled as plain widgets whose optional methods are
 * looked up by name at run time, so a replacement factory may supply a page of another class.
 * Factories therefore have to be set before the tab is constructed.
 */
#include "gui/connections/connections_gui.h"

#include "app/family/family_row.h"
#include "app/widgets/bound_controls.h"
#include "connections/answerma/answerma.h"
#include "connections/manager/connections.h"
#include "connections/gps/gps.h"
#include "connections/gsm/gsm.h"
#include "connections/handsfree/handsfree.h"
#include "connections/osc/osc_connection.h"
#include "connections/quspinopm/quspinopm.h"
#include "connections/tcpip/tcpip.h"
#include "connections/udpip/udpip_audio.h"
#include "core/runtime/message.h"
#include "gui/connections/answerma_gui.h"
#include "gui/connections/connections_overview_gui.h"
#include "gui/connections/gps_gui.h"
#include "gui/connections/gsm_gui.h"
#include "gui/connections/handsfree_gui.h"
#include "gui/connections/osc_gui.h"
#include "gui/connections/quspinopm_gui.h"
#include "gui/connections/tcpip_gui.h"
#include "gui/connections/udpip_audio_gui.h"
#include "io/io_manager.h"

#include <QHBoxLayout>
#include <QMetaMethod>
#include <QMetaObject>

namespace
{

// A page of the module's own GUI class, or null when the module is of
// another class.
template <class Module, class Page>
QWidget* makePage(TovixWidget* pOverview, QObject* pModule, QWidget* pParent)
{
    // The cast also gives null for a null module, so a factory made from this template can be
    // called without checking the module first.
    Module* p = qobject_cast<Module*>(pModule);
    return p != nullptr ? new Page(pOverview, p, pParent) : nullptr;
}

// The pages built in: the ones a null factory gives back.
struct BuiltInPage
{
    int iSwitch;
    TovixConnectionsGui::PageFactory pfFactory;
};
// Searched by switch number, so the order of the rows does not matter. A switch without a row has
// no built-in page.
const BuiltInPage kBuiltInPages[] = {
    {TovixConnections::UDPIP, &makePage<TovixConnectionsUdpipAudio, TovixConnectionsUdpipAudioGui>},
    {TovixConnections::TCPIP, &makePage<TovixConnectionsTcpip, TovixConnectionsTcpipGui>},
    {TovixConnections::ANSWERMA, &makePage<TovixConnectionsAnswerma, TovixConnectionsAnswermaGui>},
    {TovixConnections::QUSPINOPM, &makePage<TovixConnectionsQuspinopm, TovixConnectionsQuspinopmGui>},
    {TovixConnections::OSC, &makePage<TovixConnectionsOSC, TovixConnectionsOSCGui>},
    {TovixConnections::GPS, &makePage<TovixConnectionsGps, TovixConnectionsGpsGui>},
    {TovixConnections::GSM, &makePage<TovixConnectionsGsm, TovixConnectionsGsmGui>},
    {TovixConnections::HANDSFREE, &makePage<TovixConnectionsHandsfree, TovixConnectionsHandsfreeGui>},
};

TovixConnectionsGui::PageFactory builtInFactory(int iSwitch)
{
    for (const BuiltInPage& r : kBuiltInPages)
        if (r.iSwitch == iSwitch)
            return r.pfFactory;
    return nullptr;
}

// Returns a reference so that setPageFactory can write through it. The index is not checked here;
// both callers test the range first.
TovixConnectionsGui::PageFactory& factorySlot(int iSwitch)
{
    static TovixConnectionsGui::PageFactory factories[TovixConnections::NUM_SWITCHES] = {};
    // The initializer runs once, on the first call, and before any slot is handed out. A factory
    // set by that first call is therefore stored over the built-in one and not overwritten by it
    // later.
    static bool bBuiltIn = [] {
        for (int i = 0; i < TovixConnections::NUM_SWITCHES; ++i)
            factories[i] = builtInFactory(i);
        return true;
    }();
    (void)bBuiltIn;
    return factories[iSwitch];
}

// The pages in the order of the tab, with their tab texts and overview
// signals.
struct PageRow
{
    int iSwitch;
    const char* pcTitle;
    // The overview signal that a page's own status signal is relayed to.
    void (TovixConnectionsOverviewGui::*pfStatus)(bool, QString);
    // The overview's wish to show this page; it is connected to pfShow, the slot of the tab that
    // brings the page to the front.
    void (TovixConnectionsOverviewGui::*pfSwitch)();
    void (TovixConnectionsGui::*pfShow)();
};
typedef TovixConnectionsOverviewGui O;
typedef TovixConnectionsGui G;
// The constructor adds tabs in this order. A module needs a row here as well as a factory to get a
// page, and the titles are translated only when the tab is added.
const PageRow kPages[] = {
    {TovixConnections::GSM, "GSM module", &O::moduleStatusChangedGsm, &O::switchToTabConnectionsGsm,
     &G::switchToTabConnectionsGsm},
    {TovixConnections::GPS, "GPS module", &O::moduleStatusChangedGps, &O::switchToTabConnectionsGps,
     &G::switchToTabConnectionsGps},
    {TovixConnections::TCPIP, "TCP/IP module", &O::moduleStatusChangedTcpip, &O::switchToTabConnectionsTcpip,
     &G::switchToTabConnectionsTcpip},
    {TovixConnections::UDPIP, "UDP/IP audio module", &O::moduleStatusChangedUdpip, &O::switchToTabConnectionsUdp,
     &G::switchToTabConnectionsUdp},
    {TovixConnections::OSC, "OSC module", &O::moduleStatusChangedOsc, &O::switchToTabConnectionsOsc,
     &G::switchToTabConnectionsOsc},
    {TovixConnections::ANSWERMA, "Answering machine module", &O::moduleStatusChangedAnswerma,
     &O::switchToTabConnectionsAnswerma, &G::switchToTabConnectionsAnswerma},
    {TovixConnections::HANDSFREE, "Handsfree module", &O::moduleStatusChangedHandsfree,
     &O::switchToTabConnectionsHandsfree, &G::switchToTabConnectionsHandsfree},
    {TovixConnections::QUSPINOPM, "QuSpin OPM module", &O::moduleStatusChangedQuspinOpm,
     &O::switchToTabConnectionsQuspinOpm, &G::switchToTabConnectionsQuspinOpm},
};

// Receivers of update requests by their first section (the modules'
// memory-context keys).
struct Route
{
    const char* pcKey;
    int iSwitch;
};
const Route kRoutes[] = {
    {"GPS", TovixConnections::GPS},           {"GSM", TovixConnections::GSM},
    {"ANSWERMA", TovixConnections::ANSWERMA}, {"Handsfree", TovixConnections::HANDSFREE},
    {"QuSpin OPM", TovixConnections::QUSPINOPM},
};

// Finds signals, slots and invokable methods, inherited ones included. The lookup needs Qt's
// normalized spelling, in which "f( const QString & )" becomes "f(QString)", so callers may write
// the signature either way. A null object has no methods, which spares callers their own check.
bool hasMethod(QObject* pObject, const char* pcSignature)
{
    return pObject != nullptr &&
           pObject->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(pcSignature).constData()) >= 0;
}

// Takes the bare name and adds the brackets for the lookup: "announceState" is searched as
// "announceState()". The direct connection makes the method finish before this returns.
void callIfPresent(QObject* pObject, const char* pcName)
{
    if (hasMethod(pObject, (QByteArray(pcName) + "()").constData()))
        QMetaObject::invokeMethod(pObject, pcName, Qt::DirectConnection);
}

}  // namespace

// A switch out of range is ignored. Pages that already exist are not rebuilt.
void TovixConnectionsGui::setPageFactory(int iSwitch, PageFactory pfFactory)
{
    if (iSwitch >= 0 && iSwitch < TovixConnections::NUM_SWITCHES)
        factorySlot(iSwitch) = pfFactory != nullptr ? pfFactory : builtInFactory(iSwitch);
}

TovixConnectionsGui::PageFactory TovixConnectionsGui::pageFactory(int iSwitch)
{
    return iSwitch >= 0 && iSwitch < TovixConnections::NUM_SWITCHES ? factorySlot(iSwitch) : nullptr;
}

TovixConnectionsGui::TovixConnectionsGui(TovixConnections* pManager, TovixWidget* pParentTovixWidget,
                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_connections.html")),
      m_pManager(pManager)
{
    new QHBoxLayout(this);
    m_pTabs = new TovixTabWidget(this);
    // Created before the module pages because each factory receives it as the parent in the
    // TovixWidget chain and the loop connects to its signals.
    m_pOverview = new TovixConnectionsOverviewGui(this, pManager, m_pTabs);
    m_pTabs->addTab(m_pOverview, tr("Main"));
    for (const PageRow& r : kPages)
    {
        const TovixConnections::Switch e = static_cast<TovixConnections::Switch>(r.iSwitch);
        // The null test has to come first, since the manager is asked right after it. With a null
        // manager only the main page appears.
        if (pManager == nullptr || !pManager->isEnabled(e) || pageFactory(r.iSwitch) == nullptr)
            continue;
        QWidget* pPage = pageFactory(r.iSwitch)(m_pOverview, pManager->module(e), m_pTabs);
        if (pPage == nullptr)
            continue;
        // Stored by switch number, not by tab position, so skipped modules do not shift the lookup
        // in page().
        m_apPages[r.iSwitch] = pPage;
        m_pTabs->addTab(pPage, tr(r.pcTitle));
        connect(m_pOverview, r.pfSwitch, this, r.pfShow);
        // The page is known only as a QWidget here, so its signal is found by name. A page without
        // it still gets its tab, but nothing feeds its box in the overview.
        if (hasMethod(pPage, "moduleStatusChanged(bool,QString)"))
        {
            // Through the overview's status signal of the module to its box.
            const QMetaMethod signal = pPage->metaObject()->method(
                pPage->metaObject()->indexOfSignal("moduleStatusChanged(bool,QString)"));
            const QMetaMethod relay = QMetaMethod::fromSignal(r.pfStatus);
            // Has to be in place before the state calls below, or the first status would be
            // emitted with no receiver and the overview would miss it.
            connect(pPage, signal, m_pOverview, relay);
        }
        // The stream may run since the program started: its box starts in
        // the right state.
        if (TovixConnectionsUdpipAudioGui* pUdp = qobject_cast<TovixConnectionsUdpipAudioGui*>(pPage))
            pUdp->showRunningState();
        else
        {
            // Pages that lack one or both of these methods are simply left alone.
            callIfPresent(pPage, "announceState");
            // The OSC module is shown connected while it exists.
            callIfPresent(pPage, "emitModuleStatus");
        }
    }
}

QWidget* TovixConnectionsGui::page(int iSwitch) const
{
    return iSwitch >= 0 && iSwitch < TovixConnections::NUM_SWITCHES ? m_apPages[iSwitch] : nullptr;
}

QWidget* TovixConnectionsGui::gpsPage() const { return page(TovixConnections::GPS); }
QWidget* TovixConnectionsGui::gsmPage() const { return page(TovixConnections::GSM); }
QWidget* TovixConnectionsGui::tcpipPage() const { return page(TovixConnections::TCPIP); }
// Null as well when a replacement factory supplied a page of another class.
TovixConnectionsUdpipAudioGui* TovixConnectionsGui::udpipPage() const
{
    return qobject_cast<TovixConnectionsUdpipAudioGui*>(page(TovixConnections::UDPIP));
}

// Without a page for the switch the current tab stays in front.
void TovixConnectionsGui::showPage(int iSwitch)
{
    if (QWidget* pPage = page(iSwitch))
        m_pTabs->setCurrentWidget(pPage);
}

// The overview's signals carry no argument, so each switch has its own slot that adds the number.
void TovixConnectionsGui::switchToTabConnectionsGsm() { showPage(TovixConnections::GSM); }
void TovixConnectionsGui::switchToTabConnectionsCan() { showPage(TovixConnections::CAN); }
void TovixConnectionsGui::switchToTabConnectionsGps() { showPage(TovixConnections::GPS); }
void TovixConnectionsGui::switchToTabConnectionsTcpip() { showPage(TovixConnections::TCPIP); }
void TovixConnectionsGui::switchToTabConnectionsUdp() { showPage(TovixConnections::UDPIP); }
void TovixConnectionsGui::switchToTabConnectionsOsc() { showPage(TovixConnections::OSC); }
void TovixConnectionsGui::switchToTabConnectionsAnswerma() { showPage(TovixConnections::ANSWERMA); }
void TovixConnectionsGui::switchToTabConnectionsHandsfree() { showPage(TovixConnections::HANDSFREE); }
void TovixConnectionsGui::switchToTabConnectionsQuspinOpm() { showPage(TovixConnections::QUSPINOPM); }

// Splits the path at its first section and gives the rest to the matching page. For
// "ANSWERMA.PickUp" the key "ANSWERMA" selects the answering machine's page, which receives
// "PickUp" and calls pickUp() on its module.
void TovixConnectionsGui::handleUpdateRequest(QString qPath)
{
    const QString first = firstNameSection(qPath);
    for (const Route& r : kRoutes)
        if (first == QLatin1String(r.pcKey))
        {
            // A request for a page that does not exist is dropped.
            QWidget* pPage = page(r.iSwitch);
            // False for a null page too, so this one test covers both a missing page and a page
            // that takes no requests.
            if (hasMethod(pPage, "handleUpdateRequest(QString)"))
                QMetaObject::invokeMethod(pPage, "handleUpdateRequest", Qt::DirectConnection,
                                          Q_ARG(QString, remainingNameSections(qPath)));
            return;
        }
    // Reached only when no key matched; a known key returns above without a warning, even if its
    // page is missing. The second message names the path.
    TovixAlgCoreMessage("Connections: Unhandled GUI update request.", TOVIX_MESSAGE_WARNING);
    TovixAlgCoreMessage(qPath.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
}

// The GPS page may be missing although the module is enabled, for instance when its factory
// returned null; callIfPresent accepts that.
void TovixConnectionsGui::onProcessingStarted()
{
    if (m_pManager != nullptr && m_pManager->isEnabled(TovixConnections::GPS))
        callIfPresent(gpsPage(), "autoStartRecording");
}

// Counterpart of onProcessingStarted, with the same conditions.
void TovixConnectionsGui::onProcessingStopped()
{
    if (m_pManager != nullptr && m_pManager->isEnabled(TovixConnections::GPS))
        callIfPresent(gpsPage(), "autoStopRecording");
}

// Returns null when there is no I/O manager or it has no connections object, so a tab made here
// always has a manager.
QWidget* makeConnectionsTab(const TovixFamilyTabContext& sContext)
{
    TovixConnections* pManager = sContext.pIoManager != nullptr ? sContext.pIoManager->connections() : nullptr;
    if (pManager == nullptr)
        return nullptr;
    return new TovixConnectionsGui(pManager, sContext.pParentTovixWidget, sContext.pParent);
}
