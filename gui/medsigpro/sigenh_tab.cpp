/*
 * Builds the signal enhancement's sub-tabs and its block diagram, and passes refresh requests on
 * to the ME chain's page. The constructor first makes a page for each enabled part whose struct
 * exists, then the diagram, because the diagram's blocks are given the page pointers. The diagram
 * is put in front of the other tabs and made current. Later requests reach the chain's page by
 * slot name, since the page is known here merely as a QWidget.
 */
#include "gui/medsigpro/sigenh_tab.h"

#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/opmenhancement.h"
#include "core/medsigpro/sigenh.h"
#include "core/runtime/message.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/loc_overview.h"
#include "gui/medsigpro/medsigpro_tab.h"
#include "gui/medsigpro/mesigpro_tab.h"
#include "gui/medsigpro/opmenhancement_tab.h"

namespace
{

// Holds the one factory shared by all tabs of this class; empty until a test installs one, and
// empty means the built-in page.
TabAlgoStructureTovixSigenh::MesigproTabFactory& mesigproTabFactory()
{
    static TabAlgoStructureTovixSigenh::MesigproTabFactory s_factory;
    return s_factory;
}

}  // namespace

// Tabs that already exist keep their page; the factory is asked during construction.
void TabAlgoStructureTovixSigenh::setMesigproTabFactory(MesigproTabFactory factory)
{
    mesigproTabFactory() = std::move(factory);
}

// The switches are read while building, so a part enabled later gets no page until the tab is
// built anew. Pages of disabled parts stay null, which the accessors then return.
TabAlgoStructureTovixSigenh::TabAlgoStructureTovixSigenh(tTovixAlgCoreMedsigproSigenh* psSigenh,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_signalenh_overview.html")),
      m_psSigenh(psSigenh)
{
    tTovixAlgCoreMedsigproSigenh* ps = psSigenh;
    m_pTabs = new TovixTabWidget(this);
    if (ps->bMesigproSignalselInputEnabled && ps->psSigselInput != nullptr)
    {
        m_pSigselIn = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSigselInput, {tr("ME"), tr("Supplementary"), tr("Modulation"), tr("OPM")},
            {tr("Medical")}, {tr("ME"), tr("Supplementary"), tr("Modulation"), tr("OPM")});
        m_pTabs->addTab(m_pSigselIn, tr("Input signal selection"));
    }
    if (ps->bMesigproSignalselOutputEnabled && ps->psSigselOutput != nullptr)
    {
        m_pSigselOut = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSigselOutput, {tr("Enhanced medical"), tr("Output medical")},
            {tr("ME"), tr("Modulation"), tr("OPM medical input"), tr("OPM medical output")},
            {tr("Enhanced medical"), tr("Output medical")});
        m_pTabs->addTab(m_pSigselOut, tr("Ouput signal selection"));
    }
    if (ps->bMesigproEnabled && ps->psMesigpro != nullptr)
    {
        TovixAlgCoreMessage("GUI: Initializing algorithmic layout - Medical signal processing - ME signal processing...",
                            TOVIX_MESSAGE_INFO);
        if (mesigproTabFactory())
            m_pMesigpro = mesigproTabFactory()(ps->psMesigpro, this);
        else
            m_pMesigpro = new TabAlgoStructureTovixMedsigproMesigpro(ps->psMesigpro, this, nullptr);
        // Catches a factory that returned null. The placeholder keeps m_pMesigpro non-null for an
        // enabled chain, so the tab and the diagram's block still have a widget to show.
        if (m_pMesigpro == nullptr)
            m_pMesigpro = new TabAlgoStructureTovixMedsigproPlaceholder(
                tr("The pages of the ME signal processing are not available in this program."), this);
        m_pTabs->addTab(m_pMesigpro, tr("ME signal processing"));
    }
    if (ps->bOpmEnhancementEnabled && ps->psOpmenhancement != nullptr)
    {
        TovixAlgCoreMessage("GUI: Initializing algorithmic layout - Medical signal processing - OPM enhancement ...",
                            TOVIX_MESSAGE_INFO);
        m_pOpm = new TabAlgoStructureTovixOpmenhancement(ps->psOpmenhancement, this, nullptr);
        m_pTabs->addTab(m_pOpm, tr("OPM enhancement"));
    }
    // Must come after the pages are made: the diagram takes the page pointers as they are now, and
    // a page created later would not be linked to its block.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // Qt keeps the page that was current when a tab is inserted before it, so without this call
    // the first part's page would be shown instead of the diagram.
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Blocks sit on even columns 0 to 8 and are one unit wide; the odd columns between them hold
// arrows and labels. A full-height block covers rows 0 to 9. In column 4 the ME block covers 0 to
// 5 and the OPM block 6 to 9, which leaves row 5 as the gap.
void TabAlgoStructureTovixSigenh::buildOverview()
{
    tTovixAlgCoreMedsigproSigenh* ps = m_psSigenh;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    // The same conditions as in the constructor, so a block is marked as present exactly when its
    // page was made. They also guard the bActive addresses below, which go through pointers that
    // may be null.
    const bool bIn = ps->bMesigproSignalselInputEnabled && ps->psSigselInput != nullptr;
    const bool bOut = ps->bMesigproSignalselOutputEnabled && ps->psSigselOutput != nullptr;
    const bool bMe = ps->bMesigproEnabled && ps->psMesigpro != nullptr;
    const bool bOpm = ps->bOpmEnhancementEnabled && ps->psOpmenhancement != nullptr;
    locOverviewBlock(o, tr("Signal\nselection"), tr("Sig.\nsel."), bIn, m_pSigselIn,
                     bIn ? &ps->psSigselInput->bActive : nullptr, 0, 0, 1, 9);
    // Both conversion blocks are drawn without a page and without an activation flag, whatever the
    // settings.
    locOverviewBlock(o, tr("Sample\nrate\nconversion"), tr("SRC"), false, nullptr, nullptr, 2, 0, 1, 9);
    locOverviewBlock(o, tr("Magnetic\nsignal\nenhancement"), tr("Mag.\nsig.\nenh."), bMe, m_pMesigpro,
                     bMe ? &ps->psMesigpro->bActive : nullptr, 4, 0, 1, 5);
    locOverviewBlock(o, tr("OPM\nenhancement"), tr("OPM.\nenh."), bOpm, m_pOpm,
                     bOpm ? &ps->psOpmenhancement->bActive : nullptr, 4, 6, 1, 3);
    locOverviewBlock(o, tr("Sample\nrate\nconversion"), tr("SRC"), false, nullptr, nullptr, 6, 0, 1, 9);
    locOverviewBlock(o, tr("Signal\nselection"), tr("Sig.\nsel."), bOut, m_pSigselOut,
                     bOut ? &ps->psSigselOutput->bActive : nullptr, 8, 0, 1, 9);
    o->addLabel(tr("Medical input"), tr("Med. i."), Qt::AlignTop | Qt::AlignLeft, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("sig."), Qt::AlignBottom | Qt::AlignLeft, -1, 0.5, 0, 0);
    locOverviewLabels(o, tr("ME"), tr("ME"), tr("signals"), tr("sig."), 1.5, 0.5);
    locOverviewLabels(o, tr("Suppl."), tr("Suppl."), tr("signals"), tr("sig."), 1.5, 2.5);
    locOverviewLabels(o, tr("Modulation"), tr("Mod."), tr("signals"), tr("sig."), 1.5, 4.5);
    locOverviewLabels(o, tr("OPM"), tr("OPM"), tr("signals"), tr("sig."), 1.5, 6.5);
    // Column 9.9 with right alignment ends the text just short of the arrow tip at column 10.
    o->addLabel(tr("Enh. medical"), tr("Enh. med."), Qt::AlignTop | Qt::AlignRight, 9.9, 0.5, 0, 0);
    o->addLabel(tr("input signals"), tr("i. sig."), Qt::AlignBottom | Qt::AlignRight, 9.9, 0.5, 0, 0);
    o->addLabel(tr("Medical output"), tr("Med. o."), Qt::AlignTop | Qt::AlignRight, 9.9, 4.5, 0, 0);
    o->addLabel(tr("signals"), tr("sig."), Qt::AlignBottom | Qt::AlignRight, 9.9, 4.5, 0, 0);
    // Start x, start y, end x, end y. For example {5, 8.5, 6, 8.5} leaves the OPM block at its
    // right edge, 4 + 1 = 5, at a height within its rows 6 to 9, and ends at the second conversion
    // block in column 6. Moving a block means changing the arrows on both of its sides.
    const double adArrows[][4] = {{-1, 0.5, 0, 0.5}, {1, 0.5, 2, 0.5}, {1, 2.5, 2, 2.5}, {1, 4.5, 2, 4.5},
                                  {1, 6.5, 2, 6.5},  {3, 0.5, 4, 0.5}, {3, 2.5, 4, 2.5}, {3, 4.5, 4, 4.5},
                                  {3, 6.5, 4, 6.5},  {5, 0.5, 6, 0.5}, {5, 4.5, 6, 4.5}, {5, 6.5, 6, 6.5},
                                  {5, 8.5, 6, 8.5},  {7, 0.5, 8, 0.5}, {7, 4.5, 8, 4.5}, {7, 6.5, 8, 6.5},
                                  {7, 8.5, 8, 8.5},  {9, 0.5, 10, 0.5}, {9, 4.5, 10, 4.5}};
    for (const auto& a : adArrows)
        locOverviewArrow(o, a[0], a[1], a[2], a[3]);
    // Done once, after the last arrow has been added, with the geometry updated before the
    // junctions.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// For "Mesigpro.Prepro.Key" the first section matches and the chain's page receives "Prepro.Key".
void TabAlgoStructureTovixSigenh::handleUpdateRequest(const QString& qModulePath)
{
    if (m_pMesigpro == nullptr || firstNameSection(qModulePath) != QLatin1String("Mesigpro"))
        return;
    const QString rest = remainingNameSections(qModulePath);
    // A factory's widget or the placeholder may lack the slot, and invokeMethod would then fail
    // with a warning. The signature must be in Qt's normalised form, QString without const and
    // reference, or the lookup finds nothing. The direct call finishes before rest goes out of
    // scope.
    if (m_pMesigpro->metaObject()->indexOfMethod("handleUpdateRequest(QString)") >= 0)
        QMetaObject::invokeMethod(m_pMesigpro, "handleUpdateRequest", Qt::DirectConnection, Q_ARG(QString, rest));
}
