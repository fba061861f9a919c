/*
 * Builds the tremor analysis pages and their diagram in one pass of the constructor. Each
 * sub-module's struct and enable flag go through tremorPage, which yields either a page already
 * added to the tabs or null. The resulting pointers are then handed to the diagram's blocks, so
 * the pages have to be made before the diagram. The blocks also receive the address of bActive
 * inside the live struct, not a copy of its value.
 */
#include "gui/medsigpro/neuro/tremor_analysis_tab.h"

#include <QByteArray>

#include "app/widgets/overview_page.h"
#include "core/medsigpro/neuro/tremor_analysis.h"
#include "core/runtime/message.h"
#include "gui/medsigpro/neuro/neuro_overview_parts.h"
#include "gui/medsigpro/neuro/tremor_analysis_emgpreprocessing_tab.h"
#include "gui/medsigpro/neuro/tremor_analysis_signaltest_tab.h"
#include "gui/medsigpro/neuro/tremor_analysis_stages.h"

namespace
{

const QString kTremorInfoPage = QStringLiteral("qrc:/res/gui_pc_tremor_analysis_overview.html");

// The page of a sub-module that exists and is switched on, announced first.
template <typename Tab, typename Core>
Tab* tremorPage(TovixTabWidget* pTabs, TovixWidget* pOwner, T_BOOL bEnabled, Core* psChild, const char* pcName,
                const QString& title)
{
    // Null is a normal result and means that no tab was added; the constructor keeps it in the
    // member and passes it on as an absent block.
    if (!bEnabled || psChild == nullptr)
        return nullptr;
    // The joined text is a temporary that dies at the end of this statement, so its pointer is
    // good for the duration of the call alone.
    neuroProgress("Medical signal processing - Neuro - Tremor analysis - ", (QByteArray(pcName) + " ...").constData());
    Tab* pTab = new Tab(psChild, pOwner, nullptr);
    pTabs->addTab(pTab, title);
    return pTab;
}

template <typename Core>
T_BOOL* tremorActive(Core* psChild)
{
    // The enable flag plays no part here: a sub-module that exists but is switched off gets no
    // page, yet its address is still returned.
    return psChild != nullptr ? &psChild->bActive : nullptr;
}

}  // namespace

TabAlgoStructureTovixTremorAnalysis::TabAlgoStructureTovixTremorAnalysis(tTovixAlgCoreNeuroTremorAnalysis* ps,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kTremorInfoPage), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    m_pEmg = tremorPage<TabAlgoStructureTovixTremorAnalysisEmgpreprocessing>(
        m_pTabs, this, ps->bEmgpreprocessingEnabled, ps->psEmgpreprocessing, "EMG preprocessing",
        tr("EMG preprocessing"));
    m_pAcc = tremorPage<TabAlgoStructureTovixTremorAnalysisAccpreprocessing>(
        m_pTabs, this, ps->bAccpreprocessingEnabled, ps->psAccpreprocessing, "Accelerometer preprocessing",
        tr("Accelerometer preprocessing"));
    m_pSignaltest = tremorPage<TabAlgoStructureTovixTremorAnalysisSignaltest>(
        m_pTabs, this, ps->bSignaltestEnabled, ps->psSignaltest, "Signal test", tr("Signal test"));
    m_pFeature = tremorPage<TabAlgoStructureTovixTremorAnalysisFeatureextraction>(
        m_pTabs, this, ps->bFeatureextractionEnabled, ps->psFeatureextraction, "Feature extraction",
        tr("Feature extraction"));
    m_pClassification = tremorPage<TabAlgoStructureTovixTremorAnalysisClassification>(
        m_pTabs, this, ps->bClassificationEnabled, ps->psClassification, "Classification", tr("Classification"));

    // Column 0: the accelerometer (row 0) and EMG (row 2) pre-processing;
    // columns 1 to 3: signal test, feature extraction and classification
    // over rows 0 to 2.  Each "On" box sits below its block.
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(4, 4, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    m_pOverview = o;
    locOverviewLabels(o, tr("Accelerometer"), tr("Acc"), tr("signals"), tr("sig."), -1, 0.5);
    locOverviewLabels(o, tr("EMG"), tr("EMG"), tr("signals"), tr("sig."), -1, 4.5);
    locOverviewArrow(o, -1, 0.5, 0, 0.5);
    locOverviewArrow(o, -1, 4.5, 0, 4.5);
    // The last six numbers are column, row, width and height of the block, then column and row of
    // its box. The box row is row plus height: 0 + 1 = 1 here, 4 + 1 = 5 for EMG, 0 + 5 = 5 for
    // the tall blocks.
    neuroBlock(o, tr("Accelerom.\nprepro."), tr("Acc\nprepr."), m_pAcc != nullptr, m_pAcc,
               tremorActive(ps->psAccpreprocessing), 0, 0, 1, 1, 0, 1);
    neuroBlock(o, tr("EMG\nprepro."), tr("EMG\nprepr."), m_pEmg != nullptr, m_pEmg,
               tremorActive(ps->psEmgpreprocessing), 0, 4, 1, 1, 0, 5);
    locOverviewArrow(o, 1, 0.5, 2, 0.5);
    locOverviewArrow(o, 1, 4.5, 2, 4.5);
    neuroBlock(o, tr("Signal\ntest"), tr("Sig.\ntest"), m_pSignaltest != nullptr, m_pSignaltest,
               tremorActive(ps->psSignaltest), 2, 0, 1, 5, 2, 5);
    // Row 2.5 is the middle of the tall blocks (0 to 5), and the arrow spans the gap from the
    // right edge of one, 2 + 1 = 3, to the next at column 4.
    locOverviewArrow(o, 3, 2.5, 4, 2.5);
    neuroBlock(o, tr("Feature\nextraction"), tr("Feat.\nextr."), m_pFeature != nullptr, m_pFeature,
               tremorActive(ps->psFeatureextraction), 4, 0, 1, 5, 4, 5);
    locOverviewArrow(o, 5, 2.5, 6, 2.5);
    neuroBlock(o, tr("Classification"), tr("Clas."), m_pClassification != nullptr, m_pClassification,
               tremorActive(ps->psClassification), 6, 0, 1, 5, 6, 5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    // Index 0 puts the diagram before the pages added earlier, and selecting it makes the tab open
    // there and not on a sub-module.
    m_pTabs->insertTab(0, o, tr("Main"));
    m_pTabs->setCurrentWidget(o);
}
