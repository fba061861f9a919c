/*
 * Builds one page for each child module that is both enabled and allocated, and stores it in
 * m_apPages under a fixed order from 1 to 5. The block diagram is built afterwards from that
 * array, because a block opens a page and offers a switch only where its slot is filled. The
 * diagram is then inserted in front of the pages and made current. Later, handleUpdateRequest
 * compares the first section of a path with the time-domain module's key and hands the rest to
 * that page.
 */
#include "gui/medsigpro/mesigpro_sigana_tab.h"

#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro_sigana.h"
#include "core/runtime/memman.h"
#include "gui/common/filterbank.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/loc_overview.h"
#include "gui/medsigpro/mesigpro_sigana_spectrum_tab.h"
#include "gui/medsigpro/mesigpro_sigana_tdana_tab.h"

TabAlgoStructureTovixMedsigproMesigproSigana::TabAlgoStructureTovixMedsigproMesigproSigana(
    tTovixAlgCoreMedsigproMesigproSigana* psSigana, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_sigana_overview.html")),
      m_ps(psSigana)
{
    tTovixAlgCoreMedsigproMesigproSigana* ps = psSigana;
    QVBoxLayout* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new TovixTabWidget(this);
    pOuter->addWidget(m_pTabs);
    // The order is the slot in m_apPages, not the tab position. If only orders 2 and 4 are built,
    // their tabs sit at 0 and 1 and move to 1 and 2 once "Main" is inserted, while the slots stay
    // 2 and 4.
    const auto add = [&](int iOrder, QWidget* pPage, const QString& title) {
        m_apPages[iOrder] = pPage;
        m_pTabs->addTab(pPage, title);
    };
    if (ps->bSigselToFftEnabled && ps->psSigselToFft != nullptr)
        add(1, new TabAlgoStructureTovixCommonSigsel(this, this, ps->psSigselToFft, {tr("Analysis input")},
                                                     {tr("ME input")}, {tr("Analysis input")}),
            tr("Signal selection to analysis"));
    if (ps->bFbAnaEnabled && ps->psFbAna != nullptr)
        add(2, new TabAlgoStructureTovixCommonFilterbank(ps->psFbAna, ps->fSampleRate, this, nullptr),
            tr("Analysis filterbank"));
    if (ps->bSigselToSpecEnabled && ps->psSigselToSpec != nullptr)
        add(3,
            new TabAlgoStructureTovixCommonSigsel(this, this, ps->psSigselToSpec, {tr("Spectrum analyzer")},
                                                  {tr("Signal enhancement"), tr("Analysis FB")},
                                                  {tr("Spectrum analyzer")}),
            tr("Signal selection"));
    if (ps->bSpecEnabled && ps->psSpec != nullptr)
        add(4, new TabAlgoStructureTovixMedsigproMesigproSiganaSpec(ps->psSpec, this, nullptr),
            tr("Spectrum analyzer"));
    if (ps->bTdAnalysisEnabled && ps->psTdana != nullptr)
    {
        // The page is kept a second time under its own type, because handleUpdateRequest needs
        // more than the QWidget in the slot.
        m_pTdana = new TabAlgoStructureTovixMedsigproMesigproSiganaTdana(ps->psTdana, this, nullptr);
        add(5, m_pTdana, tr("Time domain analysis"));
    }
    // Must follow the last add(): the blocks read m_apPages while they are drawn, so a page added
    // later would have no link or switch.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // Inserting a tab in front leaves the earlier current page selected, so "Main" has to be
    // chosen explicitly.
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Blocks are one unit wide and arrows meet them at half height: the block at (0, 2) with height 1
// is entered at (0, 2.5) and left at (1, 2.5). Moving a block means moving its arrows by hand.
void TabAlgoStructureTovixMedsigproMesigproSigana::buildOverview()
{
    tTovixAlgCoreMedsigproMesigproSigana* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(4, 4, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const int kTop = Qt::AlignTop, kTopLeft = Qt::AlignTop | Qt::AlignLeft;
    const int kBottomLeft = Qt::AlignBottom | Qt::AlignLeft;
    // A block with its "On" box, bound to the child's switch when its page exists.
    const auto block = [&](const QString& wide, const QString& narrow, int iOrder, T_BOOL* pbFlag, double x, double y,
                           double h) {
        QWidget* pPage = m_apPages[iOrder];
        locOverviewBlock(o, wide, narrow, pPage != nullptr, pPage, pPage != nullptr ? pbFlag : nullptr, x, y, 1, h);
    };
    // The argument is evaluated for each block, even one without a page, so a null child must be
    // caught here before the address of its bActive is formed.
    const auto flag = [](auto* psChild) -> T_BOOL* { return psChild != nullptr ? &psChild->bActive : nullptr; };

    o->addLabel(tr("ME"), tr("ME"), kTop, -1, 0.5, 0, 0);
    o->addLabel(tr("Input signal"), tr("In sig."), kBottomLeft, -1, 0.5, 0, 0);
    locOverviewArrow(o, -1, 0.5, 6, 0.5);
    // Branches the ME input off its straight run at y 0.5 down to y 2.5, where it enters the first
    // selection.
    locOverviewLine(o, -0.2, 0.5, -0.2, 2.5);
    locOverviewArrow(o, -0.2, 2.5, 0, 2.5);
    o->addLabel(tr("Supplementary"), tr("Spp"), kTopLeft, -1, 2.5, 0, 0);
    o->addLabel(tr("Input signal"), tr("In sig."), kBottomLeft, -1, 2.5, 0, 0);
    locOverviewArrow(o, -1, 2.5, -0.5, 2.5);
    o->addLabel(tr("ME"), tr("ME"), kTopLeft, -1, 4.5, 0, 0);
    o->addLabel(tr("spectrum"), tr("spec."), kBottomLeft, -1, 4.5, 0, 0);
    locOverviewArrow(o, -1, 4.5, 4, 4.5);
    block(tr("Signal\nselection"), tr("Sig.\nsel."), 1, flag(ps->psSigselToFft), 0, 2, 1);
    locOverviewArrow(o, 1, 2.5, 2, 2.5);
    block(tr("Analysis\nfilterbank"), tr("Ana.\nFB"), 2, flag(ps->psFbAna), 2, 2, 1);
    locOverviewArrow(o, 3, 2.5, 4, 2.5);
    // Three units high, from y 2 to 5, so that it takes both the filterbank output at 2.5 and the
    // ME spectrum at 4.5.
    block(tr("Signal\nselection"), tr("Sig.\nsel."), 3, flag(ps->psSigselToSpec), 4, 2, 3);
    locOverviewArrow(o, 5, 2.5, 6, 2.5);
    block(tr("Time domain\nanalyis"), tr("Td.\nanalysis"), 5, flag(ps->psTdana), 6, 0, 1);
    block(tr("Spectrum\nanalyzer"), tr("Spec."), 4, flag(ps->psSpec), 6, 2, 1);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixMedsigproMesigproSigana::handleUpdateRequest(const QString& qModulePath)
{
    // m_pTdana is null when the analysis was not enabled at construction; the child pointer is
    // checked too because its key is read next.
    if (m_pTdana == nullptr || m_ps->psTdana == nullptr)
        return;
    if (firstNameSection(qModulePath) == QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(m_ps->psTdana->psMemManagement)))
        m_pTdana->handleUpdateRequest(remainingNameSections(qModulePath));
}
