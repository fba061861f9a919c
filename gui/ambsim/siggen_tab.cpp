/*
 * Builds the signal generation page: a tab widget whose first tab is a block diagram and whose
 * other tabs belong to the parts of the module. The constructor makes the sub-pages before the
 * diagram, because the diagram's blocks are given the page pointers. Later update requests go
 * through the same syncSubPages() and then refresh the buttons and check boxes by block number.
 * The noise and gain pages hold just one static widget at the top left of a scroll area.
 */
#include "gui/ambsim/siggen_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/ambsim/siggen.h"
#include "gui/ambsim/ambsim_blocks.h"
#include "gui/common/sigsel.h"

namespace
{

// A scrollable grid with one widget at its top left.
void placeAlone(QWidget* pPage, QWidget* pWidget)
{
    QVBoxLayout* pOuter = new QVBoxLayout(pPage);
    QScrollArea* pScroll = new QScrollArea(pPage);
    // Lets the inner widget grow to the visible area; without this the stretches below would have
    // no spare space to take.
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pScroll);
    QGridLayout* pGrid = new QGridLayout(pInner);
    // The callers create the widget without a parent; from here on Qt's parent tree deletes it.
    pWidget->setParent(pInner);
    pGrid->addWidget(pWidget, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    // The empty row 1 and column 1 take the spare space, so the widget in cell 0,0 stays in the
    // corner at its own size.
    pGrid->setRowStretch(1, 1);
    pGrid->setColumnStretch(1, 1);
    pScroll->setWidget(pInner);
    pOuter->addWidget(pScroll);
}

}  // namespace

TabAlgstructAmbsimSiggenNoisegen::TabAlgstructAmbsimSiggenNoisegen(tTovixAlgCoreAmbsimSiggenNoisegen* psNoisegen,
                                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_siggen_noisegen_overview.html")),
      m_psNoisegen(psNoisegen)
{
    placeAlone(this, new QLabel(tr("Pseudo-random noise generator\nUniform distribution\nMean = 0\nVariance = 1")));
}

TabAlgstructAmbsimSiggenSubgain::TabAlgstructAmbsimSiggenSubgain(tTovixAlgCoreAmbsimSiggenSubgain* psSubgain,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_siggen_subgain_overview.html")),
      m_psSubgain(psSubgain)
{
    QGroupBox* pGroup = new QGroupBox(tr("Gain adaptation settings"));
    keepMinimumWidth(pGroup, 0);  // the title shown whole, in the fonts and margins it gets
    placeAlone(this, pGroup);
}

TabAlgstructAmbsimSiggen::TabAlgstructAmbsimSiggen(tTovixAlgCoreAmbsimSiggen* psSiggen,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_siggen_overview.html")),
      m_psSiggen(psSiggen)
{
    tTovixAlgCoreAmbsimSiggen* ps = psSiggen;
    m_pTabs = new TovixTabWidget(this);
    syncSubPages();
    // The selection page is made once, here. syncSubPages() handles the noise and gain pages only,
    // so a later change of this flag neither adds nor removes this tab.
    if (ps->bSignalselEnabled && ps->psSignalsel != nullptr)
    {
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSignalsel, {tr("Aux. loudspeaker")}, {tr("Generated signal"), tr("Reference signal")},
            {tr("Lsp. output")});
        m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
    }
    buildOverview();
    // The sub-pages are already in the tab widget, so the diagram has to be inserted at index 0 to
    // come first, and made current explicitly, as a page added earlier could otherwise stay in
    // front.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgstructAmbsimSiggen::syncSubPages()
{
    tTovixAlgCoreAmbsimSiggen* ps = m_psSiggen;
    // Appended in this order (an index beyond the count appends).
    const int iEnd = 1 << 20;
    // The helper gets the member's address so that it can set it, and a function that builds the
    // page instead of a finished page, since this method runs again on every update request.
    updateAmbsimSubPage(m_pTabs, &m_pNoisegen, ps->bNoisegenEnabled, ps->psNoisegen, iEnd, tr("Noise generation"),
                        [&] { return new TabAlgstructAmbsimSiggenNoisegen(ps->psNoisegen, this, this); });
    updateAmbsimSubPage(m_pTabs, &m_pSubgain, ps->bSubgainEnabled, ps->psSubgain, iEnd, tr("Gain"),
                        [&] { return new TabAlgstructAmbsimSiggenSubgain(ps->psSubgain, this, this); });
}

void TabAlgstructAmbsimSiggen::buildOverview()
{
    tTovixAlgCoreAmbsimSiggen* ps = m_psSiggen;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const QString noise = tr("Noise\ngeneration"), gain = tr("Gain\nadjustment"), sel = tr("Signal\nselection");
    // The order of these calls gives the block numbers: handleUpdateRequest() addresses noise as 0
    // and gain as 1, so a new block belongs after them. The four numbers are x, y, width and
    // height in grid cells. Noise spans x 2 to 3 and gain x 4 to 5, both at y 2 to 3; the
    // selection spans x 6 to 7 and y 0 to 4. The connector ends below rely on these edges.
    addAmbsimBlock(o, noise, noise, ps->bNoisegenEnabled, m_pNoisegen, 2, 2, 1, 1,
                   ambsimSwitchOf(ps->bNoisegenEnabled, ps->psNoisegen));
    addAmbsimBlock(o, gain, gain, ps->bSubgainEnabled, m_pSubgain, 4, 2, 1, 1,
                   ambsimSwitchOf(ps->bSubgainEnabled, ps->psSubgain));
    addAmbsimBlock(o, sel, sel, ps->bSignalselEnabled, m_pSigsel, 6, 0, 1, 4,
                   ambsimSwitchOf(ps->bSignalselEnabled, ps->psSignalsel));
    const int iTop = Qt::AlignTop, iBottom = Qt::AlignBottom;
    const int iTopRight = Qt::AlignTop | Qt::AlignRight, iBottomRight = Qt::AlignBottom | Qt::AlignRight;
    // Each pair of labels shares one position and differs in its vertical alignment, which keeps
    // the two lines of text apart. Both a full and a shortened wording are given.
    o->addLabel(tr("Aux. loudspeaker"), tr("Aux. loudsp."), iTop, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spectra"), iBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Ref. microphone"), tr("Ref. mic."), iTop, -1, 4.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spectra"), iBottom, -1, 4.5, 0, 0);
    o->addLabel(tr("Aux. loudspeaker"), tr("Aux. loudsp."), iTopRight, 10, 0.5, -20, 0);
    o->addLabel(tr("spectra"), tr("spectra"), iBottomRight, 10, 0.5, -20, 0);
    o->addLabel(tr("Ref. microphone"), tr("Ref. mic."), iTopRight, 10, 4.5, -20, 0);
    o->addLabel(tr("spectra"), tr("spectra"), iBottomRight, 10, 4.5, -20, 0);
    const int kUp = 0;
    // Connector ends use the same grid units, from -1 at the left to 10 at the right. The
    // loudspeaker line at y 0.5 ends at the selection's left edge, x 6; the reference line at y
    // 4.5 passes below the selection, which ends at y 4.
    o->addConnector(0, kAmbsimArrowRight, -1, 0.5, 0, 0, 6, 0.5, 0, 0, true);
    o->addConnector(0, kAmbsimArrowRight, -1, 4.5, 0, 0, 10, 4.5, 0, 0, true);
    // Branches off the reference line at x 4.5, the middle of the gain block, and runs up to y 3,
    // its lower edge.
    o->addConnector(1, kUp, 4.5, 4.5, 0, 0, 4.5, 3, 0, 0, true);
    o->addConnector(0, kAmbsimArrowRight, 3, 2.5, 0, 0, 4, 2.5, 0, 0, true);
    o->addConnector(0, kAmbsimArrowRight, 5, 2.5, 0, 0, 6, 2.5, 0, 0, true);
    o->addConnector(0, kAmbsimArrowRight, 7, 0.5, 0, 0, 10, 0.5, 0, 0, true);
    // Both updates follow the last addConnector() call, so that they cover all the lines.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgstructAmbsimSiggen::handleUpdateRequest(const QString& qPath)
{
    (void)qPath;
    tTovixAlgCoreAmbsimSiggen* ps = m_psSiggen;
    // Pages first: the calls below hand on the page pointers, which this step may change. The path
    // is ignored, so every request refreshes both blocks.
    syncSubPages();
    m_pOverview->setPushButtonEnabled(0, ps->bNoisegenEnabled, m_pNoisegen);
    m_pOverview->setCheckBoxFlag(0, ambsimSwitchOf(ps->bNoisegenEnabled, ps->psNoisegen));
    m_pOverview->setPushButtonEnabled(1, ps->bSubgainEnabled, m_pSubgain);
    m_pOverview->setCheckBoxFlag(1, ambsimSwitchOf(ps->bSubgainEnabled, ps->psSubgain));
}
