/*
 * Presents the tremor signal test as a diagram of three tests feeding a combiner, with pages for
 * the enabled parts. The power test and combiner pages hold one control bound to a scalar in the
 * core struct, so a change goes directly to the processing. The main tab creates the pages first
 * and then the diagram, whose blocks take the page pointers and whose boxes take the enable flags.
 * Switching a test later does not add or remove pages.
 */
#include "gui/medsigpro/neuro/tremor_analysis_signaltest_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/neuro/tremor_analysis_signaltest.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/neuro/neuro_overview_parts.h"
#include "gui/medsigpro/neuro/tremor_analysis_stages.h"

namespace
{

const QString kSignaltestInfoPage = QStringLiteral("qrc:/res/gui_pc_tremor_analysis_overview.html");

// A resizable scroll area filling pOwner with a group box of this title at
// the top of its grid; the group's grid for the controls.
QGridLayout* signaltestGroup(QWidget* pOwner, const QString& title, QGridLayout** ppOuter)
{
    // pOwner must not have a layout yet: this constructor installs pLayout as its layout, and Qt
    // refuses a second one.
    QHBoxLayout* pLayout = new QHBoxLayout(pOwner);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    QWidget* pContent = new QWidget;
    QGridLayout* pGrid = new QGridLayout(pContent);
    QGroupBox* pGroup = new QGroupBox(title);
    pGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QGridLayout* pGroupGrid = new QGridLayout(pGroup);
    pGroupGrid->setAlignment(Qt::AlignTop);
    pGrid->addWidget(pGroup, 0, 0);
    // Set after the content has its grid, since a layout added later would leave the content
    // invisible. The scroll area takes ownership of it.
    pScroll->setWidget(pContent);
    pLayout->addWidget(pScroll);
    *ppOuter = pGrid;
    return pGroupGrid;
}

}  // namespace

TabAlgoStructureTovixTremorAnalysisSignaltestPowertest::TabAlgoStructureTovixTremorAnalysisSignaltestPowertest(
    tTovixAlgCoreNeuroTremorAnalysisSignaltestPowertest* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kSignaltestInfoPage), m_ps(ps)
{
    QGridLayout* pOuter = nullptr;
    QGridLayout* pGrid = signaltestGroup(this, tr("Power test parameters:"), &pOuter);
    pGrid->addWidget(new QLabel(tr("Power threshold (between 0 and 1):")), 0, 0);
    m_pThreshold =
        new TovixGuiSpinBox(&ps->fPowerThreshold, 0, ps->iFrameshift, ps->fSampleRate, 0.0f, 1.0f, 0.05f);
    // A step of 0.05 needs two decimals; one decimal could not show it. The value is refreshed
    // after the precision is set.
    m_pThreshold->setDecimals(2);
    m_pThreshold->updateValue();
    pGrid->addWidget(m_pThreshold, 0, 1);
}

TabAlgoStructureTovixCombinerComboBox::TabAlgoStructureTovixCombinerComboBox(T_INT* piType, QWidget* pParent)
    : QComboBox(pParent), m_piType(piType)
{
    addItem(tr("And"));
    setMaximumWidth(100);
    // A stored type without an item, such as 1, leaves the box with no selection and the core
    // value unchanged.
    setCurrentIndex(TovixAlgCoreFieldLoad(piType));
    // Connected last: addItem() on an empty box already selects index 0, and with the slot
    // attached that would overwrite the core value before it is loaded.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCombinerComboBox::handleType);
}

void TabAlgoStructureTovixCombinerComboBox::handleType(int iIndex)
{
    // Qt reports -1 when nothing is selected; that is not a type and must not reach the core.
    if (iIndex >= 0)
        TovixAlgCoreFieldStore(m_piType, iIndex);
}

TabAlgoStructureTovixTremorAnalysisSignaltestCombiner::TabAlgoStructureTovixTremorAnalysisSignaltestCombiner(
    tTovixAlgCoreNeuroTremorAnalysisSignaltestCombiner* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kSignaltestInfoPage), m_ps(ps)
{
    QGridLayout* pOuter = nullptr;
    QGridLayout* pGrid = signaltestGroup(this, tr("Combiner parameters"), &pOuter);
    pGrid->addWidget(new QLabel(tr("Combiner type: ")), 0, 0);
    m_pType = new TabAlgoStructureTovixCombinerComboBox(&ps->iCombinationType);
    pGrid->addWidget(m_pType, 0, 1);
    // The empty column 1 has the only stretch and takes the spare width, so the group stays narrow
    // at the left, unlike the power test's.
    pOuter->setColumnStretch(1, 1);
}

TabAlgoStructureTovixTremorAnalysisSignaltest::TabAlgoStructureTovixTremorAnalysisSignaltest(
    tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kSignaltestInfoPage), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    auto progress = [](const char* pcTest) {
        neuroProgress("Medical signal processing - Neuro - Tremor analysis - Signal test - ", pcTest);
    };
    if (ps->bZerotestEnabled && ps->psZerotest != nullptr)
    {
        progress("Zero test ...");
        m_pZerotest = new TabAlgoStructureTovixTremorAnalysisSignaltestZerotest(ps->psZerotest, this, nullptr);
        m_pTabs->addTab(m_pZerotest, tr("Zero test"));
    }
    if (ps->bKStestEnabled && ps->psKstest != nullptr)
    {
        progress("KS test ...");
        m_pKstest = new TabAlgoStructureTovixTremorAnalysisSignaltestKstest(ps->psKstest, this, nullptr);
        m_pTabs->addTab(m_pKstest, tr("KS test"));
    }
    if (ps->bPowertestEnabled && ps->psPowertest != nullptr)
    {
        progress("Power test ...");
        m_pPowertest = new TabAlgoStructureTovixTremorAnalysisSignaltestPowertest(ps->psPowertest, this, nullptr);
        m_pTabs->addTab(m_pPowertest, tr("Power test"));
    }
    if (ps->bCombinerEnabled && ps->psCombiner != nullptr)
    {
        progress("Combiner ...");
        m_pCombiner = new TabAlgoStructureTovixTremorAnalysisSignaltestCombiner(ps->psCombiner, this, nullptr);
        m_pTabs->addTab(m_pCombiner, tr("Combiner"));
    }

    // The three tests one above the other in column 0 (rows 0, 2, 4, each
    // with its box below), the combiner in column 1 beside the middle one.
    // Both inputs reach every test over one bus; the tests feed the combiner.
    TabAlgoStructureCommonOverviewGui* o =
        new TabAlgoStructureCommonOverviewGui(2, 6, m_pTabs, kSignaltestInfoPage, this, nullptr);
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    m_pOverview = o;
    locOverviewLabels(o, tr("Accelerometer"), tr("Acc"), tr("signals"), tr("sig."), -1, 2.5);
    locOverviewLabels(o, tr("EMG"), tr("EMG"), tr("signals"), tr("sig."), -1, 6.5);
    struct Test
    {
        QString wide, narrow;
        QWidget* pPage;
        T_BOOL* pbFlag;
        double x, y;
    };
    // Two units make one grid row or column: y 0, 4 and 8 are rows 0, 2 and 4, and the combiner's
    // x 2 is column 1.
    const Test tests[] = {
        {tr("Zero\ntest"), tr("ZT"), m_pZerotest, &ps->bZerotestEnabled, 0, 0},
        {tr("Kolmogorow-\nSmirnow\ntest"), tr("KST"), m_pKstest, &ps->bKStestEnabled, 0, 4},
        {tr("Power\ntest"), tr("PT"), m_pPowertest, &ps->bPowertestEnabled, 0, 8},
        {tr("Combiner"), tr("Comb."), m_pCombiner, &ps->bCombinerEnabled, 2, 4},
    };
    for (const Test& t : tests)
    {
        // The box gets the flag only if the part was on at this point. It sits one unit below its
        // block, so the KS test at y 4 has its box at y 5.
        const bool bOn = *t.pbFlag != 0;
        neuroBlock(o, t.wide, t.narrow, bOn, t.pPage, bOn ? t.pbFlag : nullptr, t.x, t.y, 1, 1, t.x, t.y + 1);
    }
    // The inputs enter midway between tests, 2.5 lying between the centres 0.5 and 4.5, so their
    // lines meet the bus at -0.5 apart from the tests' arrows. The line at 1.5 gathers the test
    // outputs in the same way.
    locOverviewLine(o, -1, 2.5, -0.5, 2.5);
    locOverviewLine(o, -1, 6.5, -0.5, 6.5);
    locOverviewLine(o, -0.5, 0.5, -0.5, 8.5);
    locOverviewLine(o, 1.5, 0.5, 1.5, 8.5);
    for (double y : {0.5, 4.5, 8.5})
    {
        locOverviewArrow(o, -0.5, y, 0, y);
        locOverviewLine(o, 1, y, 1.5, y);
    }
    locOverviewArrow(o, 1.5, 4.5, 2, 4.5);
    locOverviewArrow(o, 3, 4.5, 4, 4.5);
    locOverviewLabels(o, tr("Testoutput"), tr("Testout."), tr("signal"), tr("sig."), 4, 4.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    // Index 0 places the diagram before the pages; the explicit selection is needed because the
    // first page added is current until then.
    m_pTabs->insertTab(0, o, tr("Main"));
    m_pTabs->setCurrentWidget(o);
}
