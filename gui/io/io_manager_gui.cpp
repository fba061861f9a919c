/*
 * Builds a tab for each device of the manager, picking the page class from factory tables keyed by
 * device type, and adds tabs for the signal mappers and a block diagram as main page. The order of
 * construction matters: the device pages supply the channel sums that decide on the mapper tabs,
 * and the diagram needs the finished pages for its buttons. The factory tables are shared by the
 * whole process, so a registration affects only pages built after it. Later calls for file
 * playback are passed on to the first device page, provided it is a file page.
 */
#include "gui/io/io_manager_gui.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "gui/io/io_abstract_gui.h"
#include "gui/io/io_async_abstract_gui.h"
#include "gui/io/io_ecg_bt12_gui.h"
#include "gui/io/io_file_gui.h"
#include "gui/io/io_gps_async_gui.h"
#include "gui/io/io_gtec_gui.h"
#include "gui/io/io_ni_gui.h"
#include "gui/io/io_portaudio_gui.h"
#include "gui/io/io_signal_mapper_gui.h"
#include "gui/io/io_udp_gui.h"
#include "io/io_abstract.h"
#include "io/io_async_abstract.h"
#include "io/io_ecg_bt12.h"
#include "io/io_file.h"
#include "io/io_gps_async.h"
#include "io/io_gtec.h"
#include "io/io_manager.h"
#include "io/io_ni.h"
#include "io/io_portaudio.h"
#include "io/io_types.h"
#include "io/io_udp.h"

namespace
{

std::map<int, IOManagerGui::DevicePageFactory>& devicePageFactories()
{
    // A local static is constructed at first use, so a registration made during static
    // initialisation of another source file finds a usable map.
    static std::map<int, IOManagerGui::DevicePageFactory> factories;
    return factories;
}

// A table of its own because its keys come from eAsyncIOType and its factories take another device
// base class.
std::map<int, IOManagerGui::AsyncDevicePageFactory>& asyncDevicePageFactories()
{
    static std::map<int, IOManagerGui::AsyncDevicePageFactory> factories;
    return factories;
}

// The library's own page of a device type (empty for the others).
IOManagerGui::DevicePageFactory ownDevicePage(int iType)
{
    // The casts in these factories are unchecked. They rely on a device with a given eIOType
    // really being an object of the class named in that case.
    switch (iType)
    {
    case IO_FILE:
        return [](IOAbstract* d, TovixWidget* t, QWidget* p) -> IOAbstractGui* {
            return new IOFileGui(static_cast<IOFile*>(d), t, p);
        };
    case IO_GTEC:
        return [](IOAbstract* d, TovixWidget* t, QWidget* p) -> IOAbstractGui* {
            return new IOGtecGui(static_cast<IOGtec*>(d), t, p);
        };
    case IO_NI:
        return [](IOAbstract* d, TovixWidget* t, QWidget* p) -> IOAbstractGui* {
            return new IONiGui(static_cast<IONi*>(d), t, p);
        };
    case IO_PA:
        return [](IOAbstract* d, TovixWidget* t, QWidget* p) -> IOAbstractGui* {
            return new IOPortaudioGui(static_cast<IOPortaudio*>(d), t, p);
        };
    case IO_ECG:
        return [](IOAbstract* d, TovixWidget* t, QWidget* p) -> IOAbstractGui* {
            return new IOEcgBt12Gui(static_cast<IOEcgBt12*>(d), t, p);
        };
    case IO_UDP:
        return [](IOAbstract* d, TovixWidget* t, QWidget* p) -> IOAbstractGui* {
            return new IOUdpGui(static_cast<IOUdp*>(d), t, p);
        };
    default:
        // An empty function tests false, which is how registerDevicePage() recognises a type
        // without an own page.
        return IOManagerGui::DevicePageFactory();
    }
}

IOManagerGui::AsyncDevicePageFactory ownAsyncDevicePage(int iType)
{
    if (iType == IO_AGPS)
        return [](IOAsyncAbstract* d, TovixWidget* t, QWidget* p) -> IOAsyncAbstractGui* {
            return new IOGpsAsyncGui(static_cast<IOGpsAsync*>(d), t, p);
        };
    return IOManagerGui::AsyncDevicePageFactory();
}

// The pages of this library, registered once, before the first tab is built
// (a registration at static initialisation could be dropped by the linker
// with the rest of an unreferenced object file).
void registerOwnPages()
{
    static bool bDone = false;
    if (bDone)
        return;
    bDone = true;
    // Each type listed here needs a case in ownDevicePage(). Without one, an empty function would
    // be stored, and calling it in addDevicePage() would throw std::bad_function_call.
    for (int iType : {IO_PA, IO_FILE, IO_GTEC, IO_NI, IO_UDP, IO_ECG})
    {
        if (!devicePageFactories().count(iType))
            devicePageFactories()[iType] = ownDevicePage(iType);
    }
    if (!asyncDevicePageFactories().count(IO_AGPS))
        asyncDevicePageFactories()[IO_AGPS] = ownAsyncDevicePage(IO_AGPS);
}

} // namespace

// An empty factory restores the library's own page. If the type has none, its entry is removed and
// addDevicePage() falls back to the plain base page.
void IOManagerGui::registerDevicePage(int iType, DevicePageFactory factory)
{
    registerOwnPages();
    if (!factory)
        factory = ownDevicePage(iType);
    if (factory)
        devicePageFactories()[iType] = std::move(factory);
    else
        devicePageFactories().erase(iType);
}

// Same rules as registerDevicePage(), with ownAsyncDevicePage() as the source of the default.
void IOManagerGui::registerAsyncDevicePage(int iType, AsyncDevicePageFactory factory)
{
    registerOwnPages();
    if (!factory)
        factory = ownAsyncDevicePage(iType);
    if (factory)
        asyncDevicePageFactories()[iType] = std::move(factory);
    else
        asyncDevicePageFactories().erase(iType);
}

IOManagerGui::IOManagerGui(IOManager* pIoManager, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_io.html")),
      m_pParentTovixWidget(pParentTovixWidget)
{
    registerOwnPages();
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    m_pTabWidget = new TovixTabWidget(nullptr);
    pLayout->addWidget(m_pTabWidget);

    if (pIoManager)
    {
        // The master goes first so that its page is at index 0, where masterFilePage() and the
        // signal forwarding in addDevicePage() expect it.
        if (pIoManager->master())
            addDevicePage(pIoManager->master());
        for (IOAbstract* pSlave : pIoManager->slaves())
            addDevicePage(pSlave);
        for (IOAsyncAbstract* pAsync : pIoManager->asyncDevices())
            addAsyncDevicePage(pAsync);
    }
    // Only pages from m_devicePages count; asynchronous devices add nothing to the sums.
    for (IOAbstractGui* pPage : m_devicePages)
    {
        m_iInputSum += pPage->inputChannelCount();
        m_iOutputSum += pPage->outputChannelCount();
    }
    // Without input channels or without a mapper no tab is made, which is why
    // switchToTabMapperIn() tests the pointer.
    if (m_iInputSum > 0 && pIoManager && pIoManager->inputMapper())
    {
        m_pMapperIn = new IOSignalMapperGui(pIoManager->inputMapper(), m_pParentTovixWidget, pParent);
        m_pTabWidget->addTab(m_pMapperIn, tr("Signal mapping input"));
    }
    if (m_iOutputSum > 0 && pIoManager && pIoManager->outputMapper())
    {
        m_pMapperOut = new IOSignalMapperGui(pIoManager->outputMapper(), m_pParentTovixWidget, pParent);
        m_pTabWidget->addTab(m_pMapperOut, tr("Signal mapping output"));
    }
    buildMainPage();
    m_pTabWidget->insertTab(0, m_pMainPage, tr("Main"));
    // Inserting a tab in front does not select it; the first device tab would stay current.
    m_pTabWidget->setCurrentWidget(m_pMainPage);
    // Connected last, so that tab changes during construction do not reach the slot.
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, &IOManagerGui::switchToTabMapperDirectly);
}

IOManagerGui::~IOManagerGui()
{
    // Empties the pointer lists only. The pages are children of the tab widget, and Qt deletes
    // them with it.
    m_devicePages.clear();
    m_asyncPages.clear();
}

void IOManagerGui::addDevicePage(IOAbstract* pDevice)
{
    auto it = devicePageFactories().find(pDevice->eIOType);
    IOAbstractGui* pPage = nullptr;
    if (it != devicePageFactories().end())
        pPage = it->second(pDevice, m_pParentTovixWidget, parentWidget());
    // Covers both a type without an entry and a factory that returned null, so each device gets a
    // tab.
    if (!pPage)
        pPage = new IOAbstractGui(pDevice, m_pParentTovixWidget, parentWidget(), QString());
    m_devicePages.append(pPage);
    m_pTabWidget->addTab(pPage, pDevice->qsModuleName);
    IOFileGui* pFile = qobject_cast<IOFileGui*>(pPage);
    // The page has just been appended, so a size of 1 means it is the first. A file device further
    // down the list gets its tab, but its signals are not forwarded.
    if (pFile && m_devicePages.size() == 1)
    {
        connect(pFile, &IOFileGui::stepControlEnabled, this, &IOManagerGui::stepControlEnabled);
        connect(pFile, &IOFileGui::stepTimeSimEnabled, this, &IOManagerGui::stepTimeSimEnabled);
    }
}

void IOManagerGui::addAsyncDevicePage(IOAsyncAbstract* pDevice)
{
    auto it = asyncDevicePageFactories().find(pDevice->eAsyncIOType);
    IOAsyncAbstractGui* pPage = nullptr;
    if (it != asyncDevicePageFactories().end())
        pPage = it->second(pDevice, m_pParentTovixWidget, parentWidget());
    if (!pPage)
        pPage = new IOAsyncAbstractGui(pDevice, m_pParentTovixWidget, parentWidget(), QString());
    // Kept apart from m_devicePages, so these pages have a tab but no block in the diagram and get
    // no update requests.
    m_asyncPages.append(pPage);
    m_pTabWidget->addTab(pPage, pDevice->qsModuleName);
}

// Half-block grid units: block column c spans x = 2c .. 2c + 1, block row i
// spans y = 2i .. 2i + 1; connectors run through the middle of a row from
// the right edge of one column to the left edge of the next.
void IOManagerGui::buildMainPage()
{
    const int N = m_devicePages.size();
    // Five block columns: inputs, input mapping, core, output mapping and outputs. The row
    // argument is at least 2, so 0, 1 or 2 devices give 2 and three devices give 3.
    m_pMainPage = new TabAlgoStructureCommonOverviewGui(5, N == 1 ? 2 : std::max(N, 2), m_pTabWidget, QString(),
                                                        this, nullptr);
    TabAlgoStructureCommonOverviewGui* p = m_pMainPage;
    for (int i = 0; i < N; i++)
    {
        IOAbstractGui* pPage = m_devicePages[i];
        // For i = 2 the button starts at y = 4 and the connector runs at y = 4.5, the middle of
        // that block, from x = 1 to x = 2.
        p->addConnector(0, 6, 1, 2 * i + 0.5, 0, 0, 2, 2 * i + 0.5, 0, 0, true);
        p->addPushButton(this, pPage->moduleName(), pPage->moduleName(), pPage->inputChannelCount() > 0, pPage, 0,
                         2 * i, 0, 0, 1, 1);
    }
    // Height from the top of the first device block to the bottom of the last: three devices give
    // 2 * 2 + 1 = 5, and no device still gives one block.
    const double dSpan = N > 0 ? 2 * (N - 1) + 1 : 1;
    p->addPushButton(this, tr("Signal\nmapping"), tr("Signal\nmap."), m_iInputSum > 0, m_pMapperIn, 2, 0, 0, 0, 1,
                     dSpan);
    p->addConnector(0, 6, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    TovixGuiCommonOverviewPushButton* pCore =
        p->addPushButton(this, tr("Algorithmic\ncore"), tr("Alg.\ncore"), true, nullptr, 4, 0, 0, 0, 1, 1);
    // The core has no page to open, hence the null pointer above; its click is passed on through
    // this connection instead.
    connect(pCore, &QPushButton::clicked, this, &IOManagerGui::switchToMainOverviewTab);
    p->addConnector(0, 6, 5, 0.5, 0, 0, 6, 0.5, 0, 0, true);
    p->addPushButton(this, tr("Signal\nmapping"), tr("Signal\nmap."), m_iOutputSum > 0, m_pMapperOut, 6, 0, 0, 0, 1,
                     dSpan);
    for (int i = 0; i < N; i++)
    {
        // Each device appears a second time on the output side, with the same page behind both
        // buttons.
        IOAbstractGui* pPage = m_devicePages[i];
        p->addConnector(0, 6, 7, 2 * i + 0.5, 0, 0, 8, 2 * i + 0.5, 0, 0, true);
        p->addPushButton(this, pPage->moduleName(), pPage->moduleName(), pPage->outputChannelCount() > 0, pPage, 8,
                         2 * i, 0, 0, 1, 1);
    }
    // Both calls come after the loops, when all blocks and connectors have been added.
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
}

IOFileGui* IOManagerGui::masterFilePage() const
{
    // Null when there are no pages or the first one is not a file page; the callers below then do
    // nothing.
    return m_devicePages.isEmpty() ? nullptr : qobject_cast<IOFileGui*>(m_devicePages.first());
}

void IOManagerGui::setFileStepControl(bool bOn)
{
    if (IOFileGui* p = masterFilePage())
        p->setStepControl(bOn);
}

void IOManagerGui::setFileTimeSimulation(bool bOn)
{
    if (IOFileGui* p = masterFilePage())
        p->setTimeSimulation(bOn);
}

void IOManagerGui::fileStep()
{
    if (IOFileGui* p = masterFilePage())
    {
        // Going through click() runs whatever is connected to the button and has no effect while
        // the button is disabled.
        if (p->stepButton())
            p->stepButton()->click();
    }
}

void IOManagerGui::setFileSpeed(T_FLOAT fFactor)
{
    if (IOFileGui* p = masterFilePage())
    {
        if (p->speedBox())
            p->speedBox()->setValue(static_cast<double>(fFactor));
    }
}

void IOManagerGui::switchToTabMapperIn(int)
{
    if (m_pMapperIn)
        m_pTabWidget->setCurrentWidget(m_pMapperIn);
}

void IOManagerGui::switchToTabMapperOut(int)
{
    // Null when the output mapping tab was not built; the current tab then stays.
    if (m_pMapperOut)
        m_pTabWidget->setCurrentWidget(m_pMapperOut);
}

void IOManagerGui::switchToTabMapperDirectly(int) {}

void IOManagerGui::handleUpdateRequest(const QString& qPath)
{
    // This page's part of the path is removed once, and each device page receives the same
    // remainder.
    const QString qRest = remainingNameSections(qPath);
    for (IOAbstractGui* pPage : m_devicePages)
        pPage->handleUpdateRequest(qRest);
}
