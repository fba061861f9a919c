/*
 * Builds one page per child of the control branch and a block diagram that links to those pages. A
 * page pointer stays null when its child is switched off or absent, and that null is the only sign
 * the diagram and the refresh handler use to tell that a child is missing. The pages therefore
 * have to be created before buildOverview runs. Refresh requests are matched against the carrier
 * compensation's module key and passed on without their first section.
 */
#include "gui/medsigpro/mesigpro_control_tab.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro_control.h"
#include "core/runtime/memman.h"
#include "gui/common/filterbank.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/loc_overview.h"
#include "gui/medsigpro/mesigpro_control_carcan_tab.h"
#include "gui/medsigpro/mesigpro_control_dcantifield_tab.h"

TabAlgoStructureTovixMedsigproMesigproControl::TabAlgoStructureTovixMedsigproMesigproControl(
    tTovixAlgCoreMedsigproMesigproControl* psControl, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_control.html")),
      m_psControl(psControl)
{
    tTovixAlgCoreMedsigproMesigproControl* ps = psControl;
    // Created first, since the pages below are added to it and the diagram takes it as an
    // argument.
    m_pTabs = new TovixTabWidget(this);
    // The same double test guards each page: the switch says the child is wanted, the pointer that
    // it exists. The tabs appear in the order of these blocks.
    if (ps->bSigselAnaEnabled && ps->psSigselAna != nullptr)
    {
        m_pSigselAna = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigselAna, {tr("Analysis input")},
                                                             {tr("ME input")}, {tr("Analysis input")});
        m_pTabs->addTab(m_pSigselAna, tr("Signal selection to analysis"));
    }
    if (ps->bDcantifieldEnabled && ps->psDcantifield != nullptr)
    {
        m_pDcantifield = new TabAlgoStructureMedsigproMesigproControlDcantifield(ps->psDcantifield, this, nullptr);
        m_pTabs->addTab(m_pDcantifield, tr("DC anti field"));
    }
    if (ps->bAnaFBEnabled && ps->psAnaFB != nullptr)
    {
        // This filterbank is shown with fSampleRate, the DC one below with fSampleRateIn; the rate
        // has to stay with its filterbank.
        m_pAnaFB = new TabAlgoStructureTovixCommonFilterbank(ps->psAnaFB, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pAnaFB, tr("Analysis filterbank"));
    }
    if (ps->bAnaFBDcEnabled && ps->psAnaFBDc != nullptr)
    {
        m_pAnaFBDc = new TabAlgoStructureTovixCommonFilterbank(ps->psAnaFBDc, ps->fSampleRateIn, this, nullptr);
        m_pTabs->addTab(m_pAnaFBDc, tr("Analysis filterbank (DC control)"));
    }
    if (ps->bSigselAnaDcEnabled && ps->psSigselAnaDc != nullptr)
    {
        m_pSigselAnaDc = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigselAnaDc, {tr("Input signal")},
                                                               {tr("Output signal")}, {tr("Output signal")});
        m_pTabs->addTab(m_pSigselAnaDc, tr("Signal selection (DC control)"));
    }
    if (ps->bSigselEnabled && ps->psSigsel != nullptr)
    {
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigsel, {tr("Carrier cancellation")},
                                                          {tr("Signal enhancement"), tr("Analysis FB")},
                                                          {tr("Carrier cancellation")});
        m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
    }
    if (ps->bCarcanEnabled && ps->psCarcan != nullptr)
    {
        m_pCarcan = new TabAlgoStructureTovixMedsigproMesigproControlCarcan(ps->psCarcan, this, nullptr);
        m_pTabs->addTab(m_pCarcan, tr("Carrier cancellation"));
    }
    // Runs after the last page is made, because the diagram copies the page pointers; called
    // earlier it would show existing children as disabled.
    buildOverview();
    // Inserting at index 0 moves the other pages one place to the right. The tab widget keeps its
    // current page on an insert, so the diagram is selected explicitly.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Draws the diagram in grid units: a block at (x, y) is 1 by 1, so its connectors meet its sides
// at height y + 0.5. The DC path uses y = 0 and the carrier path y = 2, hence the 0.5 and 2.5 in
// the labels and arrows.
void TabAlgoStructureTovixMedsigproMesigproControl::buildOverview()
{
    tTovixAlgCoreMedsigproMesigproControl* ps = m_psControl;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 3, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    // The input labels sit at x = -1, where the first arrow of each row starts.
    locOverviewLabels(o, tr("Unprocessed"), tr("Unprocessed"), tr("ME"), tr("ME"), -1, 0.5);
    locOverviewLabels(o, tr("ME"), tr("ME"), tr("signals"), tr("in"), -1, 2.5);
    // The "On" box of a child that does not exist is unbound and disabled.
    struct Block
    {
        QString wide, narrow;
        QWidget* pPage;
        T_BOOL* pbActive;
        double x, y;
    };
    // The address of a child's bActive is formed only when its page exists. The constructor makes
    // a page only for a non-null child, so testing the page also protects the dereference.
    const Block blocks[] = {
        {tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigselAnaDc,
         m_pSigselAnaDc != nullptr ? &ps->psSigselAnaDc->bActive : nullptr, 0, 0},
        {tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigselAna,
         m_pSigselAna != nullptr ? &ps->psSigselAna->bActive : nullptr, 0, 2},
        {tr("Analysis\nfilterbank"), tr("Ana.\nFB"), m_pAnaFBDc,
         m_pAnaFBDc != nullptr ? &ps->psAnaFBDc->bActive : nullptr, 2, 0},
        {tr("Analysis\nfilterbank"), tr("Ana.\nFB"), m_pAnaFB,
         m_pAnaFB != nullptr ? &ps->psAnaFB->bActive : nullptr, 2, 2},
        {tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigsel,
         m_pSigsel != nullptr ? &ps->psSigsel->bActive : nullptr, 4, 2},
        {tr("DC\nantifield"), tr("DC.\nantif."), m_pDcantifield,
         m_pDcantifield != nullptr ? &ps->psDcantifield->bActive : nullptr, 6, 0},
        {tr("Carrier\ncancellation"), tr("Car.\ncan."), m_pCarcan,
         m_pCarcan != nullptr ? &ps->psCarcan->bActive : nullptr, 6, 2},
    };
    // The table is local, but pbActive points into the child's struct, so a bound box still has a
    // valid target after this method returns.
    for (const Block& b : blocks)
        locOverviewBlock(o, b.wide, b.narrow, b.pPage != nullptr, b.pPage, b.pbActive, b.x, b.y, 1, 1);
    // Both output labels share one point and differ only in their vertical alignment.
    o->addLabel(tr("Control"), tr("Cont."), Qt::AlignTop | Qt::AlignRight, 9.9, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("in"), Qt::AlignBottom | Qt::AlignRight, 9.9, 0.5, 0, 0);

    // DC path along row 0, carrier path along row 2; both control outputs
    // meet on their way to the generator.
    const double adArrows[][4] = {{-1, 0.5, 0, 0.5}, {1, 0.5, 2, 0.5}, {3, 0.5, 6, 0.5}, {7, 0.5, 10, 0.5},
                                  {-1, 2.5, 0, 2.5}, {1, 2.5, 2, 2.5}, {3, 2.5, 4, 2.5}, {5, 2.5, 6, 2.5}};
    // Each entry is start x, start y, end x, end y. For example {3, 0.5, 6, 0.5} leaves the DC
    // filterbank, which spans x = 2 to 3, and runs to the DC block at x = 6, passing column 4,
    // which is filled only in the lower row.
    for (const auto& a : adArrows)
        locOverviewArrow(o, a[0], a[1], a[2], a[3]);
    // The carrier output leaves its block at x = 7, runs to x = 8.5 and then up to y = 0.5, where
    // it joins the DC arrow from 7 to 10. Plain lines are used because that arrow already carries
    // the head.
    locOverviewLine(o, 7, 2.5, 8.5, 2.5);
    locOverviewLine(o, 8.5, 2.5, 8.5, 0.5);
    // Called once the last connector has been added, so that both updates cover the whole set,
    // including the join at (8.5, 0.5).
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// Only the carrier page takes part in refreshes. Without that page, or when the first section is
// not its module key, the request ends here without effect.
void TabAlgoStructureTovixMedsigproMesigproControl::handleUpdateRequest(const QString& qModulePath)
{
    const tTovixAlgCoreMedsigproMesigproControl* ps = m_psControl;
    if (m_pCarcan == nullptr || ps->psCarcan == nullptr)
        return;
    if (firstNameSection(qModulePath) != QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psCarcan->psMemManagement)))
        return;
    // The matched section is removed, so the carrier page sees a path relative to itself, which
    // may be empty when the key was the last section.
    m_pCarcan->handleUpdateRequest(remainingNameSections(qModulePath));
}
