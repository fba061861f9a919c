/*
 * Builds a block diagram of the EMG pre-processing and, beside it, the response pages of its
 * filters. The constructor creates the filter pages first, from the cascades present in the core
 * struct, since the diagram's buttons take those page pointers. The check boxes work directly on
 * the switches in that struct; which pages and usable boxes exist is settled by the switches'
 * values at construction.
 */
#include "gui/medsigpro/neuro/tremor_analysis_emgpreprocessing_tab.h"

#include "app/widgets/overview_page.h"
#include "core/medsigpro/neuro/tremor_analysis_emgpreprocessing.h"
#include "gui/common/biquad.h"

namespace
{

// Both lines of a two-line label are added at the same point, so these alignments alone keep "EMG"
// and "signals" apart.
const int kEmgTop = Qt::AlignTop | Qt::AlignHCenter;
const int kEmgBottom = Qt::AlignBottom | Qt::AlignHCenter;
const int kEmgNarrowThreshold = 1325;
const QString kEmgInfoPage = QStringLiteral("qrc:/res/gui_pc_tremor_analysis_overview.html");
const QString kEmgBiquadPage = QStringLiteral("qrc:/res/gui_pc_common_biquad.html");

// A stage block at column x with its "On" box below it.  The block is
// enabled when the stage was on at construction and then switches to pPage
// (null: no page); the box is bound to the switch only then, disabled
// otherwise.
void emgStage(TabAlgoStructureCommonOverviewGui* o, const QString& wide, const QString& narrow, QWidget* pPage,
              T_BOOL* pbFlag, double x)
{
    const bool bOn = *pbFlag != 0;
    o->addPushButton(o, wide, narrow, bOn, pPage, x, 0, 0, 0, 1, 1);
    TovixGuiCommonOverviewCheckBox* pBox =
        o->addCheckBox(o, bOn ? pbFlag : nullptr, x, 1, 0, 0, QObject::tr("On"), QString());
    if (!bOn && pBox != nullptr)
        pBox->setEnabled(false);
}

void emgArrow(TabAlgoStructureCommonOverviewGui* o, double x1, double x2)
{
    // Blocks are one unit wide with a unit gap: the high-pass at 0 ends at 1, and the arrow from 1
    // to 2 reaches the rectification. A y of 0.5 is half the block height.
    o->addConnector(0, 6, x1, 0.5, 0, 0, x2, 0.5, 0, 0, true);
}

}  // namespace

TabAlgoStructureTovixTremorAnalysisEmgpreprocessing::TabAlgoStructureTovixTremorAnalysisEmgpreprocessing(
    tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kEmgInfoPage), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    // The pointer is tested as well as the switch because the page works on the cascade itself;
    // without one the page pointer stays null.
    if (ps->bHighpassBiquadsEnabled && ps->psHighpassBiquad != nullptr)
    {
        m_pHighpass = new TabAlgoStructureTovixCommonBiquadPlot(ps->psHighpassBiquad, this, nullptr, kEmgBiquadPage);
        m_pTabs->addTab(m_pHighpass, tr("Highpass filter"));
    }
    if (ps->bLowpassBiquadsEnabled && ps->psLowpassBiquad != nullptr)
    {
        m_pLowpass = new TabAlgoStructureTovixCommonBiquadPlot(ps->psLowpassBiquad, this, nullptr, kEmgBiquadPage);
        m_pTabs->addTab(m_pLowpass, tr("Lowpass filter"));
    }
    TabAlgoStructureCommonOverviewGui* o =
        new TabAlgoStructureCommonOverviewGui(3, 2, m_pTabs, kEmgInfoPage, this, nullptr);
    o->setNarrowWidthThreshold(kEmgNarrowThreshold);
    m_pOverview = o;
    o->addLabel(tr("EMG"), tr("EMG"), kEmgTop, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("sig."), kEmgBottom, -1, 0.5, 0, 0);
    emgArrow(o, -1, 0);
    emgStage(o, tr("Highpass\nfilter"), tr("HP"), m_pHighpass, &ps->bHighpassBiquadsEnabled, 0);
    emgArrow(o, 1, 2);
    emgStage(o, tr("Rectification"), tr("Rect."), nullptr, &ps->bRectificationEnabled, 2);
    emgArrow(o, 3, 4);
    emgStage(o, tr("Lowpass\nfilter"), tr("LP"), m_pLowpass, &ps->bLowpassBiquadsEnabled, 4);
    emgArrow(o, 5, 6);
    o->addLabel(tr("Output"), tr("Out."), kEmgTop, 6, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("sig."), kEmgBottom, 6, 0.5, 0, 0);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    // Put in front last because it needs the finished pages. Inserting a tab does not make it
    // current when others exist, so it is selected explicitly.
    m_pTabs->insertTab(0, o, tr("Main"));
    m_pTabs->setCurrentWidget(o);
}
