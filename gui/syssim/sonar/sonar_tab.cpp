/*
 * Builds the tabs of one sonar simulation and links them to each other. The child pages come
 * first, because the block diagram takes their pointers; the diagram is then inserted in front,
 * the environment page is connected to the noise and channel pages, and m_bBuilt is set last. The
 * environment and channel pages can come from a factory, so they are held as plain QWidget and
 * reached by looking up signatures in their meta-object. A signal or slot that a page does not
 * have is skipped quietly.
 */
#include "gui/syssim/sonar/sonar_tab.h"

#include <QMetaMethod>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/hardware_sim.h"
#include "core/syssim/sonar/noise_gen.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "gui/common/wavreader.h"
#include "gui/syssim/sonar/sonar_chan_tab.h"
#include "gui/syssim/sonar/sonar_env_tab.h"
#include "gui/syssim/overview_blocks.h"
#include "gui/syssim/sonar/sonar_hardware_tabs.h"
#include "gui/syssim/sonar/sonar_noise_tabs.h"
#include "gui/syssim/sonar/sonar_sys_tab.h"

namespace
{

// Head codes for the second field of a SyssimLine. In the table below the right arrow goes with
// horizontal lines, the up arrow with vertical ones, and no head with a segment that another line
// continues.
const int kSonarArrowRight = 6;
const int kSonarArrowUp = 0;
const int kSonarNoHead = 8;

// The array is created on the first call, so a factory can be installed before any page exists,
// even during static initialisation. It is shared by all instances, and ePage indexes it
// unchecked, so PageCount itself must not be passed.
TabAlgstructSyssimSonar::PageFactory& sonarPageFactory(TabAlgstructSyssimSonar::Page ePage)
{
    static TabAlgstructSyssimSonar::PageFactory s_factories[TabAlgstructSyssimSonar::PageCount];
    return s_factories[ePage];
}

// Looks for a signal or slot, inherited ones included, by its signature without the code digit
// that SIGNAL() and SLOT() put in front. A null object offers nothing, which lets callers pass
// pages that were not built.
bool sonarOffers(const QObject* p, const char* pcSignature, bool bSignal)
{
    if (p == nullptr)
        return false;
    const QByteArray normalised = QMetaObject::normalizedSignature(pcSignature);
    return bSignal ? p->metaObject()->indexOfSignal(normalised) >= 0 : p->metaObject()->indexOfSlot(normalised) >= 0;
}

// pcSignature is what gets checked and pcName what gets called, so both must name the same slot
// without arguments. The direct connection means the slot has finished when this returns.
void sonarCallIfOffered(QWidget* pPage, const char* pcSignature, const char* pcName)
{
    if (sonarOffers(pPage, pcSignature, false))
        QMetaObject::invokeMethod(pPage, pcName, Qt::DirectConnection);
}

}  // namespace

void TabAlgstructSyssimSonar::setPageFactory(Page ePage, PageFactory factory)
{
    // Takes effect for pages built afterwards; the constructor reads the factories once.
    sonarPageFactory(ePage) = std::move(factory);
}

TabAlgstructSyssimSonar::TabAlgstructSyssimSonar(tTovixAlgCoreSyssimSonar* psSonar, TovixWidget* pParentTovixWidget,
                                                 QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_sonar_overview.html")),
      m_ps(psSonar)
{
    m_pTabs = new TovixTabWidget(this);
    tTovixAlgCoreSyssimSonar* ps = m_ps;
    // A factory that returns null still gives a page, an empty one, so the tab always has a widget
    // to show.
    auto made = [this](Page ePage, void* pvModule) {
        QWidget* p = sonarPageFactory(ePage) ? sonarPageFactory(ePage)(pvModule, this) : nullptr;
        return p != nullptr ? p : new TovixWidget(nullptr, this, QString());
    };
    // Always, also for a child that does not exist (its page is then empty).
    m_pEnvironment = sonarPageFactory(PageEnvironment)
                         ? made(PageEnvironment, ps->psEnvironment)
                         : new TabAlgstructSyssimSonarEnv(ps->psEnvironment, this, nullptr);
    m_pTabs->addTab(m_pEnvironment, tr("Environment"));
    m_pSystem = new TabAlgstructSyssimSonarSys(ps->psSystem, this, nullptr);
    m_pTabs->addTab(m_pSystem, tr("System"));
    m_pDryToWet = new TabAlgstructSyssimSonarHardwareSim(ps->psHardwareSimDryToWet, this, nullptr);
    m_pTabs->addTab(m_pDryToWet, tr("Hardware sim dry to wet"));
    m_pWetToDry = new TabAlgstructSyssimSonarHardwareSim(ps->psHardwareSimWetToDry, this, nullptr);
    m_pTabs->addTab(m_pWetToDry, tr("Hardware sim wet to dry"));
    // The wave reader wins when both are available: the channel page is then not built and
    // m_pChannelSim stays null, which the later connection and start/stop code accepts.
    if (ps->bWavereaderEnabled && ps->psWavreader != nullptr)
    {
        m_pWavreader = new TabAlgoStructureTovixCommonWavreader(ps->psWavreader, tr("Hyd In"), this, nullptr,
                                                                QStringLiteral("qrc:/res/gui_pc_common_wavreader.html"), 0);
        m_pTabs->addTab(m_pWavreader, tr("Wave reader"));
    }
    else if (ps->bChannelsimulationEnabled && ps->psChannelSim != nullptr)
    {
        m_pChannelSim = sonarPageFactory(PageChannelSim)
                            ? made(PageChannelSim, ps->psChannelSim)
                            : new TabAlgstructSyssimSonarChanFreqResp(ps->psChannelSim, this, nullptr);
        m_pTabs->addTab(m_pChannelSim, tr("Channel Sim."));
    }
    if (ps->bNoisegenerationEnabled && ps->psNoiseGen != nullptr)
    {
        m_pNoiseGen = new TabAlgstructSyssimSonarNoiseGen(ps->psNoiseGen, this, nullptr);
        m_pTabs->addTab(m_pNoiseGen, tr("Noise gen."));
    }
    // The diagram needs the page pointers, so it is built after the pages and then moved to the
    // front. It has to be selected explicitly, since the environment page was the first one added.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
    connectEnvironment();
    // Until this is set, handleUpdateRequest, startProcessing and stopProcessing do nothing;
    // m_pOverview is still null during most of the constructor.
    m_bBuilt = true;
}

void TabAlgstructSyssimSonar::buildOverview()
{
    tTovixAlgCoreSyssimSonar* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // One flag covers both hardware blocks. When it is off they are still passed as enabled and
    // keep their pages, but get no switch to bind.
    const bool bHardware = ps->bHardwaresimulationEnabled != 0;
    addSyssimBlock(o, tr("Hardware \nsimulation \ndry to wet"), tr("Hardw. sim. \n dry to wet"), true, m_pDryToWet, 2,
                   0, 3, bHardware ? syssimSwitchOf(ps->psHardwareSimDryToWet) : nullptr);
    addSyssimBlock(o, tr("Hardware \nsimulation \nwet to dry"), tr("Hardw. sim. \n wet to dry"), true, m_pWetToDry, 6,
                   0, 3, bHardware ? syssimSwitchOf(ps->psHardwareSimWetToDry) : nullptr);
    o->addPushButton(o, tr("Environment"), tr("Environ \nment"), true, m_pEnvironment, 2, 4, 0, 0, 1, 1);
    o->addPushButton(o, tr("System"), tr("System"), true, m_pSystem, 2, 6, 0, 0, 1, 1);
    // For the channel, noise and wave reader blocks the module's flag decides both the enabled
    // state and whether a switch is looked up at all.
    addSyssimBlock(o, tr("Channel \nsimulation"), tr("Chan. \nsim."), ps->bChannelsimulationEnabled != 0,
                   m_pChannelSim, 4, 0, 3,
                   ps->bChannelsimulationEnabled ? syssimSwitchOf(ps->psChannelSim) : nullptr);
    addSyssimBlock(o, tr("Noise \ngeneration"), tr("Noise \ngen."), ps->bNoisegenerationEnabled != 0, m_pNoiseGen, 4,
                   4, 3, ps->bNoisegenerationEnabled ? syssimSwitchOf(ps->psNoiseGen) : nullptr);
    addSyssimBlock(o, tr("Wave \nreader"), tr("Wav proj.\nreader"), ps->bWavereaderEnabled != 0, m_pWavreader, 4, 8, 1,
                   ps->bWavereaderEnabled ? syssimSwitchOf(ps->psWavreader) : nullptr);

    const int iTop = Qt::AlignTop | Qt::AlignLeft, iBottom = Qt::AlignBottom | Qt::AlignLeft;
    const int iTopRight = Qt::AlignTop | Qt::AlignRight, iBottomRight = Qt::AlignBottom | Qt::AlignRight;
    // Each caption is split into two labels at the same point, one aligned to the top and one to
    // the bottom, so the signal line at height 0.5 runs between them. Columns -1 and 10 are where
    // the first line starts and the main path ends.
    o->addLabel(tr("Projector"), tr("Proj."), iTop, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), iBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Hydrophone"), tr("Hyd."), iTopRight, 10, 0.5, -20, 0);
    o->addLabel(tr("signals"), tr("signals"), iBottomRight, 10, 0.5, -20, 0);

    // The summation nodes at 5.7, clear of the channel block's "On" box
    // on a narrow page.
    const SyssimLine lines[] = {
        {0, kSonarArrowRight, -1, 0.5, 2, 0.5},  {0, kSonarArrowRight, 3, 0.5, 4, 0.5},   {0, kSonarArrowRight, 5, 0.5, 6, 0.5},
        {0, kSonarArrowRight, 7, 0.5, 10, 0.5},  {0, kSonarArrowRight, 5, 6, 5.7, 6},     {1, kSonarArrowUp, 5.7, 6, 5.7, 0.5},
        {0, kSonarNoHead, 5, 8.5, 5.7, 8.5},     {1, kSonarArrowUp, 5.7, 8.5, 5.7, 6},    {0, kSonarArrowRight, 3, 4.5, 4, 4.5},
        {1, kSonarNoHead, 3.75, 4.5, 3.75, 2.5}, {0, kSonarArrowRight, 3.75, 2.5, 4, 2.5}, {0, kSonarArrowRight, 3, 6.5, 4, 6.5},
        {1, kSonarNoHead, 3.5, 6.5, 3.5, 1.5},   {0, kSonarArrowRight, 3.5, 1.5, 4, 1.5},
    };
    // Each entry gives the direction (0 horizontal, 1 vertical), the head, then start and end as
    // column and row. The noise output, for example, runs from (5, 6) to (5.7, 6) and then up to
    // (5.7, 0.5) on the main path; the wave reader joins it from (5.7, 8.5). The environment line
    // at row 4.5 enters the noise block and branches at column 3.75 up to row 2.5 for the channel
    // block. Moving a block means moving its lines here too.
    addSyssimLines(o, lines);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgstructSyssimSonar::connectEnvironment()
{
    // The environment page's changes reach the noise and the channel pages
    // where both ends exist.
    struct Link
    {
        const char* pcSignal;
        QObject* pReceiver;
        const char* pcSlot;
    };
    const Link links[] = {
        {SIGNAL(shippingActivityChanged(float)), m_pNoiseGen, SLOT(changeShippingActivity(float))},
        {SIGNAL(windSpeedChanged(float)), m_pNoiseGen, SLOT(changeWindSpeed(float))},
        {SIGNAL(signalNorthWallStatusChanged(bool)), m_pChannelSim, SLOT(updateNorthWall(bool))},
        {SIGNAL(signalSouthWallStatusChanged(bool)), m_pChannelSim, SLOT(updateSouthWall(bool))},
        {SIGNAL(signalWestWallStatusChanged(bool)), m_pChannelSim, SLOT(updateWestWall(bool))},
        {SIGNAL(signalEastWallStatusChanged(bool)), m_pChannelSim, SLOT(updateEastWall(bool))},
    };
    // The +1 skips the code digit of SIGNAL() and SLOT() for the lookup, while connect needs the
    // full string. Checking both ends first also covers a null receiver.
    for (const Link& l : links)
        if (sonarOffers(m_pEnvironment, l.pcSignal + 1, true) && sonarOffers(l.pReceiver, l.pcSlot + 1, false))
            connect(m_pEnvironment, l.pcSignal, l.pReceiver, l.pcSlot);
    // The noise starts from the environment's current values.
    tTovixAlgCoreSyssimSonar* ps = m_ps;
    // The connections carry only later changes, so the current values are handed over once by
    // hand, each only if its noise source exists.
    if (ps->bNoisegenerationEnabled && m_pNoiseGen != nullptr && ps->psNoiseGen != nullptr &&
        ps->psEnvironment != nullptr)
    {
        if (ps->psNoiseGen->psShippingnoise != nullptr)
            m_pNoiseGen->changeShippingActivity(ps->psEnvironment->fCurrentShippingActivity);
        if (ps->psNoiseGen->psWindnoise != nullptr)
            m_pNoiseGen->changeWindSpeed(ps->psEnvironment->fCurrentWindSpeed);
    }
}

void TabAlgstructSyssimSonar::handleUpdateRequest(QString qModulePath)
{
    (void)firstNameSection(qModulePath);
    if (m_bBuilt)
        m_pOverview->updateWidgets();
}

void TabAlgstructSyssimSonar::startProcessing()
{
    if (!m_bBuilt)
        return;
    // The channel page may be null here, as it is with the wave reader; the helper then does
    // nothing.
    sonarCallIfOffered(m_pChannelSim, "startProcessing()", "startProcessing");
    sonarCallIfOffered(m_pEnvironment, "startProcessing()", "startProcessing");
}

void TabAlgstructSyssimSonar::stopProcessing()
{
    if (!m_bBuilt)
        return;
    sonarCallIfOffered(m_pChannelSim, "stopProcessing()", "stopProcessing");
    sonarCallIfOffered(m_pEnvironment, "stopProcessing()", "stopProcessing");
}
