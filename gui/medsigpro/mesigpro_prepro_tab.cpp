/*
 * Builds the tab of one pre-processing instance in two passes, first the stage pages and then the
 * block diagram that refers to them. A stage whose page was not made leaves its page pointer null,
 * and the diagram uses that pointer both as the block's target and as the sign that the stage is
 * present. The diagram therefore has to be built after the pages, although it becomes the first
 * tab. Later update requests are passed on to the equalization page alone.
 */
#include "gui/medsigpro/mesigpro_prepro_tab.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro_prepro.h"
#include "core/runtime/memman.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/loc_overview.h"
#include "gui/medsigpro/mesigpro_demodulation_tab.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "gui/medsigpro/mesigpro_prepro_filter.h"

namespace
{

// The two labels of an input or output share one diagram point and differ in vertical alignment,
// which keeps their texts apart.
const int kPreproTop = Qt::AlignTop | Qt::AlignHCenter;
const int kPreproBottom = Qt::AlignBottom | Qt::AlignHCenter;
const int kPreproTopRight = Qt::AlignTop | Qt::AlignRight;
const int kPreproBottomRight = Qt::AlignBottom | Qt::AlignRight;

// The first byte of every stage is its switch.
template <class T>
T_BOOL* preproStageSwitch(T* ps)
{
    // Null is passed through, so that no member address is formed from a null stage.
    return ps != nullptr ? &ps->bActive : nullptr;
}

}  // namespace

TabAlgoStructureTovixMedsigproMesigproPrepro::TabAlgoStructureTovixMedsigproMesigproPrepro(
    tTovixAlgCoreMedsigproMesigproPrepro* psPrepro, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_prepro_overview.html")),
      m_psPrepro(psPrepro)
{
    tTovixAlgCoreMedsigproMesigproPrepro* ps = psPrepro;
    m_pTabs = new TovixTabWidget(this);
    // The flag alone is not enough: the page's constructor reads the struct at once, for example
    // its channel count, so the pointer must be set too.
    if (ps->bPreFilterEnabled && ps->psPreFilter != nullptr)
    {
        m_pPreFilter = new TabAlgoStructureTovixMedsigproMesigproPreproFilter(ps->psPreFilter, this, this);
        m_pTabs->addTab(m_pPreFilter, tr("Pre filter"));
    }
    if (ps->bSigselModulationSignalEnabled && ps->psSigselModulation != nullptr)
    {
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSigselModulation, {tr("Demodulation signal"), tr("Demodulation signal (quad)")},
            {tr("External modulation signal"), tr("Internal modulation signal")},
            {tr("Demodulation signal"), tr("Demodulation signal (quad)")});
        m_pTabs->addTab(m_pSigsel, tr("Modulation signal selection"));
    }
    if (ps->bDemodulationEnabled && ps->psDemodulation != nullptr)
    {
        // Made without a Qt parent, unlike the filter pages; addTab then places it under the tab
        // widget, which takes over its deletion.
        m_pDemodulation = new TabAlgoStructureTovixMedsigproMesigproPreproDemodulation(ps->psDemodulation, this, nullptr);
        m_pTabs->addTab(m_pDemodulation, tr("Demodulation"));
    }
    if (ps->bPostFilterEnabled && ps->psPostFilter != nullptr)
    {
        m_pPostFilter = new TabAlgoStructureTovixMedsigproMesigproPreproFilter(ps->psPostFilter, this, this);
        m_pTabs->addTab(m_pPostFilter, tr("Post filter"));
    }
    // The helper is given the tab widget itself, and no addTab follows here. Its result is tested
    // for null wherever it is used.
    m_pEqualization = mesigproEqualizationPage(ps, this, m_pTabs);
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // The first stage page added would otherwise stay current after the insertion in front of it.
    m_pTabs->setCurrentWidget(m_pOverview);
}

// The signal path runs from left to right at y = 0.5, through blocks one unit wide at x = 0, 2, 4
// and 6. The arrows fill the gaps, for instance from the pre filter's right edge at 1 to the
// demodulation's left edge at 2. Every text is given in a long and a short form for wide and
// narrow display.
void TabAlgoStructureTovixMedsigproMesigproPrepro::buildOverview()
{
    tTovixAlgCoreMedsigproMesigproPrepro* ps = m_psPrepro;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(4, 3, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    m_pOverview = o;
    // The y values are the heights at which the inputs meet a block: 0.5 is the middle of the pre
    // filter, while 2.5 and 4.5 both fall on the signal selection, which spans 2 to 5.
    const struct
    {
        QString topWide, topNarrow;
        double y;
    } inputs[] = {{tr("ME sensor"), tr("ME s."), 0.5},
                  {tr("External Modulation"), tr("Ext. Mod."), 2.5},
                  {tr("Internal Modulation"), tr("Int. Mod."), 4.5}};
    for (const auto& in : inputs)
    {
        o->addLabel(in.topWide, in.topNarrow, kPreproTop, -1, in.y, 0, 0);
        o->addLabel(tr("input signals"), tr("i. sig."), kPreproBottom, -1, in.y, 0, 0);
        locOverviewArrow(o, -1, in.y, 0, in.y);
    }
    // A stage without a page hands over false and two null pointers but keeps its place in the
    // diagram, and the arrows around it are drawn in either case.
    locOverviewBlock(o, tr("Pre filter"), tr("Pre filt."), m_pPreFilter != nullptr, m_pPreFilter,
                     m_pPreFilter != nullptr ? preproStageSwitch(ps->psPreFilter) : nullptr, 0, 0, 1, 1);
    locOverviewArrow(o, 1, 0.5, 2, 0.5);
    locOverviewBlock(o, tr("Demodulation"), tr("Demod."), m_pDemodulation != nullptr, m_pDemodulation,
                     m_pDemodulation != nullptr ? preproStageSwitch(ps->psDemodulation) : nullptr, 2, 0, 1, 1);
    locOverviewArrow(o, 3, 0.5, 4, 0.5);
    locOverviewBlock(o, tr("Post filter"), tr("Post filt."), m_pPostFilter != nullptr, m_pPostFilter,
                     m_pPostFilter != nullptr ? preproStageSwitch(ps->psPostFilter) : nullptr, 4, 0, 1, 1);
    locOverviewArrow(o, 5, 0.5, 6, 0.5);
    locOverviewBlock(o, tr("Equalization"), tr("EQ"), m_pEqualization != nullptr, m_pEqualization,
                     m_pEqualization != nullptr ? preproStageSwitch(ps->psGainAndDelay) : nullptr, 6, 0, 1, 1);
    // Right-aligned just short of x = 8, where the output arrow ends.
    o->addLabel(tr("ME sensor"), tr("ME s."), kPreproTopRight, 7.9, 0.5, 0, 0);
    o->addLabel(tr("output signals"), tr("o. sig."), kPreproBottomRight, 7.9, 0.5, 0, 0);
    locOverviewArrow(o, 7, 0.5, 8, 0.5);
    locOverviewBlock(o, tr("Signal\nselection"), tr("Sig.\nSel."), m_pSigsel != nullptr, m_pSigsel,
                     m_pSigsel != nullptr ? preproStageSwitch(ps->psSigselModulation) : nullptr, 0, 2, 1, 3);
    // Leaves the signal selection at half its height, 2 + 3 / 2 = 3.5, and runs to x = 2.5, below
    // the middle of the demodulation block. The connector then goes up from there to that block's
    // lower edge at y = 1.
    locOverviewLine(o, 1, 3.5, 2.5, 3.5);
    o->addConnector(1, 0, 2.5, 3.5, 0, 0, 2.5, 1.0, 0, 0, true);
    // Both updates come last, when every block, line and connector has been added.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixMedsigproMesigproPrepro::handleUpdateRequest(QString qModulePath)
{
    if (m_pEqualization == nullptr)
        return;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(m_psPrepro->psGainAndDelay->psMemManagement);
    // A null key has to be ruled out first: fromUtf8 would turn it into an empty string, which
    // compares equal to an empty first section.
    if (pcKey != nullptr && firstNameSection(qModulePath) == QString::fromUtf8(pcKey))
        m_pEqualization->handleUpdateRequest(remainingNameSections(qModulePath));
}
