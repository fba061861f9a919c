#include "gui/medsigpro/neuro/tremor_analysis_signaltest_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/neuro/tremor_analysis_signaltest.h"
#include "core/runtime/shared_field.h"

namespace
{

const QString kSignaltestInfoPage = QStringLiteral("qrc:/res/gui_pc_tremor_analysis_overview.html");

// A resizable scroll area filling pOwner with a group box of this title at
// the top of its grid; the group's grid for the controls.
QGridLayout* signaltestGroup(QWidget* pOwner, const QString& title, QGridLayout** ppOuter)
{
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
    m_pThreshold->setDecimals(2);
    m_pThreshold->updateValue();
    pGrid->addWidget(m_pThreshold, 0, 1);
}

TabAlgoStructureTovixCombinerComboBox::TabAlgoStructureTovixCombinerComboBox(T_INT* piType, QWidget* pParent)
    : QComboBox(pParent), m_piType(piType)
{
    addItem(tr("And"));
    setMaximumWidth(100);
    setCurrentIndex(TovixAlgCoreFieldLoad(piType));
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCombinerComboBox::handleType);
}

void TabAlgoStructureTovixCombinerComboBox::handleType(int iIndex)
{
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
    pOuter->setColumnStretch(1, 1);
}
