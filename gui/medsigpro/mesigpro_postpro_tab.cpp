/*
 * Builds the post-processing tab once, from the stages found in the struct. The constructor makes
 * the pages first, and buildOverview then draws the signal path from the resulting page pointers.
 * A null page pointer marks a stage as absent and decides whether its block and box can be used,
 * so a stage flag changed later neither adds nor removes a page.
 */
#include "gui/medsigpro/mesigpro_postpro_tab.h"

#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro_postpro.h"
#include "gui/common/biquad.h"
#include "gui/common/offset_removal.h"
#include "gui/medsigpro/mesigpro_page_parts.h"

namespace
{

const int kPostproNarrowThreshold = 1325;

// A stage's block with its "On" box one column right, bound to the stage's
// bActive when its page exists (unbound and disabled otherwise).
void stageBlock(TabAlgoStructureCommonOverviewGui* o, const QString& wide, const QString& narrow, QWidget* pPage,
                T_BOOL* pbActive, double x)
{
    o->addPushButton(o, wide, narrow, pPage != nullptr, pPage, x, 0, 0, 0, 1, 1);
    // pbActive can be non-null without a page, when the stage's struct exists but its enable flag
    // was off; it is dropped here so that the box is not tied to such a stage.
    TovixGuiCommonOverviewCheckBox* pBox =
        o->addCheckBox(o, pPage != nullptr ? pbActive : nullptr, x + 1, 0, 0, 0, QObject::tr("On"), QString());
    if (pPage == nullptr && pBox != nullptr)
        pBox->setEnabled(false);
}

void arrowRight(TabAlgoStructureCommonOverviewGui* o, double x1, double x2)
{
    o->addConnector(0, 6, x1, 0.5, 0, 0, x2, 0.5, 0, 0, true);
}

}  // namespace

TabAlgoStructureTovixMedsigproMesigproPostpro::TabAlgoStructureTovixMedsigproMesigproPostpro(
    tTovixAlgCoreMedsigproMesigproPostpro* psPostpro, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psPostpro)
{
    tTovixAlgCoreMedsigproMesigproPostpro* ps = psPostpro;
    m_pTabs = new TovixTabWidget(this);
    const QString biquadPage = QStringLiteral("qrc:/res/gui_pc_common_biquad.html");
    if (ps->bDetrendingEnabled && ps->psOffsetRemoval != nullptr)
    {
        m_pDetrending = new TabAlgoStructureTovixCommonOffsetremoval(ps->psOffsetRemoval, this, this);
        m_pTabs->addTab(m_pDetrending, tr("Detrending"));
    }
    if (ps->bHighpassBiquadsEnabled && ps->psHighpass != nullptr)
    {
        m_pHighpass = new TabAlgoStructureTovixCommonBiquadPlot(ps->psHighpass, this, this, biquadPage);
        m_pTabs->addTab(m_pHighpass, tr("Highpass filter biquad"));
    }
    if (ps->bLowpassBiquadsEnabled && ps->psLowpass != nullptr)
    {
        m_pLowpass = new TabAlgoStructureTovixCommonBiquadPlot(ps->psLowpass, this, this, biquadPage);
        m_pTabs->addTab(m_pLowpass, tr("Lowpass filter biquad"));
    }
    // The helper adds the tab itself, so no addTab follows; called last, it keeps the tabs in the
    // order of the signal path.
    m_pEqualization = mesigproEqualizationPage(ps, this, m_pTabs);
    // Has to come after the pages, since the blocks take their state from the page pointers, which
    // are null until then.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // QTabWidget makes the first tab added the current one and keeps that page current when
    // another is inserted before it, so "Main" must be selected explicitly.
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixMedsigproMesigproPostpro::buildOverview()
{
    tTovixAlgCoreMedsigproMesigproPostpro* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(4, 2, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kPostproNarrowThreshold);
    m_pOverview = o;
    o->addLabel(tr("Input"), tr("In."), Qt::AlignTop | Qt::AlignLeft, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("sig."), Qt::AlignBottom | Qt::AlignLeft, -1, 0.5, 0, 0);
    arrowRight(o, -1, 0);
    // A stage takes two columns, its block at x and its box at x + 1: detrending has 0 and 1, the
    // next arrow runs from 1 to 2, and the high-pass starts at 2. The null test comes first
    // because the address of bActive is taken through the stage pointer.
    stageBlock(o, tr("Detrending"), tr("Det."), m_pDetrending,
               ps->psOffsetRemoval != nullptr ? &ps->psOffsetRemoval->bActive : nullptr, 0);
    arrowRight(o, 1, 2);
    stageBlock(o, tr("Highpass\nfilter"), tr("HP"), m_pHighpass,
               ps->psHighpass != nullptr ? &ps->psHighpass->bActive : nullptr, 2);
    arrowRight(o, 3, 4);
    stageBlock(o, tr("Lowpass\nfilter"), tr("LP"), m_pLowpass,
               ps->psLowpass != nullptr ? &ps->psLowpass->bActive : nullptr, 4);
    arrowRight(o, 5, 6);
    stageBlock(o, tr("Equalization"), tr("Equalization"), m_pEqualization,
               ps->psGainAndDelay != nullptr ? &ps->psGainAndDelay->bActive : nullptr, 6);
    arrowRight(o, 7, 8);
    o->addLabel(tr("Output"), tr("Out."), Qt::AlignTop | Qt::AlignRight, 8, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("sig."), Qt::AlignBottom | Qt::AlignRight, 8, 0.5, 0, 0);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
