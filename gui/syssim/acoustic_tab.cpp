/*
 * Builds the tab of one acoustic simulation: one page for each sub-module whose pointer is set,
 * then a block diagram that links to these pages and is put in front. Whether a page exists
 * depends on the sub-module's pointer, while a block is enabled by the module's matching flag.
 * After construction the tab reacts to refresh requests, which update the diagram and possibly the
 * local noise's page, and to the start and stop of processing, which lock and unlock the file
 * loading of its pages.
 */
#include "gui/syssim/acoustic_tab.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/syssim/acoustic.h"
#include "gui/common/conv_diag.h"
#include "gui/common/conv_matrix.h"
#include "gui/common/gain_delay.h"
#include "gui/common/limiter.h"
#include "gui/common/snrest.h"
#include "gui/common/wavreader.h"
#include "gui/syssim/overview_blocks.h"

namespace
{

const int kAcArrowRight = 6;
const int kAcArrowUp = 0;
// For pieces of a path that continue in another connector, so that the arrow head appears only at
// the end of the path.
const int kAcNoHead = 8;

}  // namespace

TabAlgstructSyssimAcoustic::TabAlgstructSyssimAcoustic(tTovixAlgCoreSyssimAcoustic* psAcoustic,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_acoustic_overview.html")),
      m_psAcoustic(psAcoustic)
{
    tTovixAlgCoreSyssimAcoustic* ps = psAcoustic;
    m_pTabs = new TovixTabWidget(this);
    // Returns a plain QWidget*, so its result suits only the members declared as QWidget*. Pages
    // whose own methods are called later (convolutions, equaliser) are assigned inside the
    // argument, where the type is still known.
    auto add = [&](QWidget* pPage, const QString& title) {
        m_pTabs->addTab(pPage, title);
        return pPage;
    };
    // The order of these tests is the order of the tabs.
    if (ps->psLocalNoise != nullptr)
    {
        m_pLocalNoise = new TabAlgoStructureTovixCommonWavreader(
            ps->psLocalNoise, tr("Local noise"), this, this, QStringLiteral("qrc:/res/gui_pc_common_wavreader.html"), 0);
        add(m_pLocalNoise, tr("Local noise"));
    }
    if (ps->psConvLsp != nullptr)
        add(m_pConvLsp = new TabAlgstructCommonConvOlsMatrix(ps->psConvLsp, this, this), tr("Lsp conv."));
    if (ps->psConvSource != nullptr)
        add(m_pConvSource = new TabAlgstructCommonConvOlsMatrix(ps->psConvSource, this, this),
            tr("Loc. source conv."));
    if (ps->psConvLocalNoise != nullptr)
        add(m_pConvLocalNoise = new TabAlgstructCommonConvOlsDiag(ps->psConvLocalNoise, this, this),
            tr("Local noise conv."));
    if (ps->psGainDelayLsp != nullptr)
        m_pGainDelayLsp = add(new TabAlgoStructureTovixCommonGainDelay(ps->psGainDelayLsp, this, this),
                              tr("Lsp gain and delay"));
    if (ps->psGainDelaySource != nullptr)
        m_pGainDelaySource = add(new TabAlgoStructureTovixCommonGainDelay(ps->psGainDelaySource, this, this),
                                 tr("Loc. source gain and delay"));
    if (ps->psGainDelayNoise != nullptr)
        m_pGainDelayNoise = add(new TabAlgoStructureTovixCommonGainDelay(ps->psGainDelayNoise, this, this),
                                tr("Local noise gain and delay"));
    if (ps->psSnrest != nullptr)
        m_pSnrest = add(new TabAlgoStructureTovixCommonSnrest(ps->psSnrest, this, this), tr("SNR estimation"));
    if (ps->psEqualizer != nullptr)
        add(m_pEqualizer = new TabAlgstructCommonConvOlsDiag(ps->psEqualizer, this, this), tr("Equalizer"));
    if (ps->psLimiter != nullptr)
        m_pLimiter = add(new TabAlgoStructureTovixCommonLimiter(ps->psLimiter, this, this), tr("Limiter"));
    // Needs all page members set, since each block is given its page pointer here; a null pointer
    // means that the part has no page.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgstructSyssimAcoustic::buildOverview()
{
    tTovixAlgCoreSyssimAcoustic* ps = m_psAcoustic;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(6, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    auto block = [o](const QString& wide, const QString& narrow, bool bEnabled, QWidget* pPage, double x, double y,
                     double h, T_BOOL* pbFlag) { addSyssimBlock(o, wide, narrow, bEnabled, pPage, x, y, h, pbFlag); };
    const QString conv = tr("Convolution");
    const QString gain = tr("Gain and\ndelay");
    // Convolutions stand in column 2, gains and delays in column 4; the rows at y 0, 2 and 4 carry
    // loudspeaker, local source and local noise.
    block(conv, conv, ps->bConvLspEnabled, m_pConvLsp, 2, 0, 1, syssimSwitchOf(ps->psConvLsp));
    block(gain, gain, ps->bGainDelayLspEnabled, m_pGainDelayLsp, 4, 0, 1, syssimSwitchOf(ps->psGainDelayLsp));
    block(conv, conv, ps->bConvLocalSourceEnabled, m_pConvSource, 2, 2, 1, syssimSwitchOf(ps->psConvSource));
    block(gain, gain, ps->bGainDelayLocalSourceEnabled, m_pGainDelaySource, 4, 2, 1,
          syssimSwitchOf(ps->psGainDelaySource));
    block(tr("Local\nnoise"), tr("Local\nnoise"), ps->bLocalNoiseEnabled, m_pLocalNoise, 0, 4, 1,
          syssimSwitchOf(ps->psLocalNoise));
    block(conv, conv, ps->bConvLocalNoiseEnabled, m_pConvLocalNoise, 2, 4, 1, syssimSwitchOf(ps->psConvLocalNoise));
    block(gain, gain, ps->bGainDelayLocalNoiseEnabled, m_pGainDelayNoise, 4, 4, 1, syssimSwitchOf(ps->psGainDelayNoise));
    // Three cells high, from y 6 to 9, so that its two inputs at 6.5 and 8.5 both meet its left
    // edge.
    block(tr("SNR\nestimation"), tr("SNR\nest."), ps->bSnrEstimationEnabled, m_pSnrest, 6, 6, 3,
          syssimSwitchOf(ps->psSnrest));
    block(tr("Equalizer"), tr("Equalizer"), ps->bEqualizerEnabled, m_pEqualizer, 8, 0, 1, syssimSwitchOf(ps->psEqualizer));
    // The limiter's box is the selector's switch.
    block(tr("Limiter"), tr("Limiter"), ps->bLimiterEnabled, m_pLimiter, 10, 0, 1, syssimSwitchOf(ps->psLimiter));

    const int iTop = Qt::AlignTop | Qt::AlignLeft;
    const int iBottom = Qt::AlignBottom | Qt::AlignLeft;
    // Each pair of labels shares one point on the signal line; the top and bottom alignments
    // separate the two words.
    o->addLabel(tr("Loudspeaker"), tr("Loudspeaker"), iTop, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), iBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Local source"), tr("Local source"), iTop, -1, 2.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), iBottom, -1, 2.5, 0, 0);
    o->addLabel(tr("Output"), tr("Output"), Qt::AlignTop | Qt::AlignRight, 12, 0.5, -20, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom | Qt::AlignRight, 12, 0.5, -20, 0);

    auto arrow = [&](double x1, double y1, double x2, double y2) {
        o->addConnector(0, kAcArrowRight, x1, y1, 0, 0, x2, y2, 0, 0, true);
    };
    // The third arrow ends at x 6.5, on the vertical summing line and not at a block. The noise
    // row is drawn separately because it begins at its own block, with an arrow from 1 to 2.
    for (double y : {0.5, 2.5})
    {
        arrow(-1, y, 2, y);
        arrow(3, y, 4, y);
        arrow(5, y, 6.5, y);
    }
    // Carries the local source up into the loudspeaker row. The noise joins it from below in the
    // same way, and the sum leaves at y 0.5 for the equaliser.
    o->addConnector(1, kAcArrowUp, 6.5, 2.5, 0, 0, 6.5, 0.5, 0, 0, true);
    arrow(1, 4.5, 2, 4.5);
    arrow(3, 4.5, 4, 4.5);
    o->addConnector(0, kAcNoHead, 5, 4.5, 0, 0, 6.5, 4.5, 0, 0, true);
    o->addConnector(1, kAcArrowUp, 6.5, 4.5, 0, 0, 6.5, 2.5, 0, 0, true);
    arrow(6.5, 0.5, 8, 0.5);
    arrow(9, 0.5, 10, 0.5);
    arrow(11, 0.5, 12, 0.5);
    // Two branches feed the SNR estimation with source and noise before they are summed: one
    // leaves the source line at x 5.7, the other the noise line at x 5.5. Different x values keep
    // the two vertical lines from lying on each other.
    o->addConnector(1, kAcNoHead, 5.7, 2.5, 0, 0, 5.7, 6.5, 0, 0, true);
    arrow(5.7, 6.5, 6, 6.5);
    o->addConnector(1, kAcNoHead, 5.5, 4.5, 0, 0, 5.5, 8.5, 0, 0, true);
    arrow(5.5, 8.5, 6, 8.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgstructSyssimAcoustic::handleUpdateRequest(const QString& qPath)
{
    // Runs for every path, so the diagram is refreshed even if the request concerns a part without
    // a handler here.
    m_pOverview->updateWidgets();
    const QString first = firstNameSection(qPath);
    // An empty first section counts as a request for everything. The page gets the path without
    // its first section.
    if (m_pLocalNoise != nullptr && (first.isEmpty() || first == QLatin1String("LocalNoise")))
        m_pLocalNoise->handleUpdateRequest(remainingNameSections(qPath));
}

void TabAlgstructSyssimAcoustic::startProcessing()
{
    setLoadingEnabled(false);
}

void TabAlgstructSyssimAcoustic::stopProcessing()
{
    setLoadingEnabled(true);
}

// Handles only the pages that load files; gains, SNR estimation and limiter are left alone. Any
// page may be null, hence the test before each call.
void TabAlgstructSyssimAcoustic::setLoadingEnabled(bool bEnabled)
{
    if (m_pLocalNoise != nullptr)
        bEnabled ? m_pLocalNoise->enableFileSelection() : m_pLocalNoise->disableFileSelection();
    for (TabAlgstructCommonConvOlsMatrix* p : {m_pConvLsp, m_pConvSource})
        if (p != nullptr)
            bEnabled ? p->enableLoadWidgets() : p->disableLoadWidgets();
    // The equaliser has the same page type as the noise convolution and is therefore locked along
    // with it.
    for (TabAlgstructCommonConvOlsDiag* p : {m_pConvLocalNoise, m_pEqualizer})
        if (p != nullptr)
            bEnabled ? p->enableLoadWidgets() : p->disableLoadWidgets();
}
