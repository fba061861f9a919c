/*
 * Shows the OPM enhancement as a set of tabs and lets the user edit the active shielding's live
 * struct. Data runs both ways on the shielding page: choosing a sensor loads that sensor's values
 * into the controls, and a change in a control is stored to the struct field at once, with no
 * apply step. A flag mutes the per-sensor store handlers during loading, so that filling the
 * controls does not write back. The outer tab creates the pages first and then the diagram, since
 * the blocks take the page pointers.
 */
#include "gui/medsigpro/opmenhancement_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/opmenhancement.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/loc_overview.h"

namespace
{

const QString kOpmInfoPage = QStringLiteral("qrc:/res/gui_pc_medsigpro_signalenh_overview.html");

}  // namespace

// ---------------------------------------------------- active shielding

TabAlgoStructureTovixOpmenhancementActiveshielding::TabAlgoStructureTovixOpmenhancementActiveshielding(
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* psShield, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kOpmInfoPage), m_psShield(psShield)
{
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* ps = psShield;
    QVBoxLayout* pOuter = new QVBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pOuter->addWidget(pScroll);
    QWidget* pInner = new QWidget(pScroll);
    pScroll->setWidget(pInner);
    QHBoxLayout* pRow = new QHBoxLayout(pInner);

    QGroupBox* pSensorGroup = new QGroupBox(tr("Sensor parameters"), pInner);
    QFormLayout* pSensorForm = new QFormLayout(pSensorGroup);
    m_pSensor = new QComboBox(pSensorGroup);
    // Items are added in order from 0, so the combo box index is the sensor index used for the
    // arrays.
    for (int s = 0; s < ps->iNumberOfActiveShieldedSensors; ++s)
        m_pSensor->addItem(QString::number(s));
    pSensorForm->addRow(tr("Sensor"), m_pSensor);
    m_pTotalField = new QCheckBox(pSensorGroup);
    // Without sensors the per-sensor arrays have no entry to edit, so this box and the weight
    // boxes are locked.
    m_pTotalField->setEnabled(ps->iNumberOfActiveShieldedSensors > 0);
    pSensorForm->addRow(tr("Sensor measures total field"), m_pTotalField);
    pRow->addWidget(pSensorGroup, 0, Qt::AlignTop);

    QGroupBox* pControlGroup = new QGroupBox(tr("Control parameters"), pInner);
    QFormLayout* pControlForm = new QFormLayout(pControlGroup);
    // The box rounds to 3 decimals and clamps to its range, so it may differ from the field:
    // 0.1234 shows as 0.123. Since the signal is connected only after this, the field keeps 0.1234
    // until the user edits.
    m_pTarget = tovixDoubleSpinBox(pControlGroup, -100000, 100000, 0.001, 3,
                                   TovixAlgCoreFieldLoad(&ps->fControlTargetValue));
    pControlForm->addRow(tr("Control target value"), m_pTarget);
    m_pProportional = tovixDoubleSpinBox(pControlGroup, -1000, 1000, 0.00001, 5,
                                         TovixAlgCoreFieldLoad(&ps->fProportionalControlConstant));
    pControlForm->addRow(tr("Proportional control constant"), m_pProportional);
    m_pIntegral = tovixDoubleSpinBox(pControlGroup, -1000, 1000, 0.00001, 5,
                                     TovixAlgCoreFieldLoad(&ps->fIntegralControlConstant));
    pControlForm->addRow(tr("Integral control constant"), m_pIntegral);
    pRow->addWidget(pControlGroup, 0, Qt::AlignTop);

    QGroupBox* pWeightGroup = new QGroupBox(tr("Output weights"), pInner);
    QFormLayout* pWeightForm = new QFormLayout(pWeightGroup);
    for (int c = 0; c < ps->iNumberOfOutputChannelsPerActiveShieldedSensor; ++c)
    {
        // Starts at 0.0 as a placeholder; the real weight is loaded by selectedSensorChanged once
        // all boxes exist.
        QDoubleSpinBox* pBox = tovixDoubleSpinBox(pWeightGroup, -10, 10, 0.0001, 4, 0.0);
        pBox->setEnabled(ps->iNumberOfActiveShieldedSensors > 0);
        pWeightForm->addRow(tr("Channel %1").arg(c), pBox);
        m_weights.append(pBox);
        // Each box names its own channel (no signal mapper).
        connect(pBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, c](double) { outputWeightChanged(c); });
    }
    pRow->addWidget(pWeightGroup, 0, Qt::AlignTop);
    pRow->addStretch(1);

    // Called by hand because filling the combo box selected its first item before any connection
    // existed. With no sensors the index is -1 and the call returns without touching the controls.
    // The weight boxes are already connected here, so the m_bShowing flag is what keeps this first
    // load from storing.
    selectedSensorChanged(m_pSensor->currentIndex());
    connect(m_pSensor, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int i) { selectedSensorChanged(i); });
    connect(m_pTotalField, &QCheckBox::toggled, this, [this](bool b) { sensorTypeChanged(b); });
    connect(m_pTarget, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { controlTargetValueChanged(v); });
    connect(m_pProportional, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { proportionalControlConstantChanged(v); });
    connect(m_pIntegral, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { integralControlConstantChanged(v); });
}

void TabAlgoStructureTovixOpmenhancementActiveshielding::selectedSensorChanged(int iSensorIndex)
{
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* ps = m_psShield;
    // A combo box reports -1 when it has no current item; m_iSensor then keeps its former value.
    if (iSensorIndex < 0 || iSensorIndex >= ps->iNumberOfActiveShieldedSensors)
        return;
    m_iSensor = iSensorIndex;
    // setChecked and setValue emit their signals at once. Without the flag the handlers would
    // store the rounded or clamped display value over the field: a weight of 0.12346 would become
    // 0.1235, and 12 would become 10.
    m_bShowing = true;
    m_pTotalField->setChecked(TovixAlgCoreFieldLoad(&ps->pbSensorMeasuresTotalField[iSensorIndex]) != 0);
    // There are as many boxes as there were output channels when the page was built, so c stays
    // inside the sensor's row as long as that count is unchanged.
    for (int c = 0; c < m_weights.size(); ++c)
        m_weights[c]->setValue(TovixAlgCoreFieldLoad(&ps->ppfOutputWeights[iSensorIndex][c]));
    m_bShowing = false;
}

void TabAlgoStructureTovixOpmenhancementActiveshielding::sensorTypeChanged(bool bIsTotalFieldSensor)
{
    // The index test also covers the case of no sensors, where a count of 0 rejects index 0.
    if (m_bShowing || m_iSensor >= m_psShield->iNumberOfActiveShieldedSensors)
        return;
    TovixAlgCoreFieldStore(&m_psShield->pbSensorMeasuresTotalField[m_iSensor], T_BOOL(bIsTotalFieldSensor ? 1 : 0));
}

void TabAlgoStructureTovixOpmenhancementActiveshielding::controlTargetValueChanged(double newValue)
{
    // No m_bShowing test here or in the two handlers below: these values are shared by all
    // sensors, so selecting a sensor does not touch their boxes. The double is narrowed to float
    // on storing.
    TovixAlgCoreFieldStore(&m_psShield->fControlTargetValue, float(newValue));
}

void TabAlgoStructureTovixOpmenhancementActiveshielding::proportionalControlConstantChanged(double newValue)
{
    TovixAlgCoreFieldStore(&m_psShield->fProportionalControlConstant, float(newValue));
}

void TabAlgoStructureTovixOpmenhancementActiveshielding::integralControlConstantChanged(double newValue)
{
    TovixAlgCoreFieldStore(&m_psShield->fIntegralControlConstant, float(newValue));
}

void TabAlgoStructureTovixOpmenhancementActiveshielding::outputWeightChanged(int iChannelIndex)
{
    if (m_bShowing || m_iSensor >= m_psShield->iNumberOfActiveShieldedSensors || iChannelIndex < 0 ||
        iChannelIndex >= m_weights.size())
        return;
    // The value is read from the box, not from the signal's argument. Sensor 1 and channel 2
    // address ppfOutputWeights[1][2].
    TovixAlgCoreFieldStore(&m_psShield->ppfOutputWeights[m_iSensor][iChannelIndex],
                           float(m_weights[iChannelIndex]->value()));
}

// ---------------------------------------------------- QZFM enhancement

TabAlgoStructureTovixOpmenhancementQzfmenhancement::TabAlgoStructureTovixOpmenhancementQzfmenhancement(
    tTovixAlgCoreMedsigproOpmenhancementQzfm* psQzfm, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kOpmInfoPage), m_psQzfm(psQzfm)
{
    // The tab widget has to exist first: the overview takes it as an argument and is then added to
    // it as a page.
    m_pTabs = new TovixTabWidget(this);
    m_pOverview = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview->setNarrowWidthThreshold(kLocNarrowThreshold);
    m_pOverview->updateConnectorGeometry();
    m_pOverview->updateConnectorJunctions();
    m_pTabs->addTab(m_pOverview, tr("Main"));
}

// ----------------------------------------------------- OPM enhancement

TabAlgoStructureTovixOpmenhancement::TabAlgoStructureTovixOpmenhancement(tTovixAlgCoreMedsigproOpmenhancement* psOpm,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kOpmInfoPage), m_psOpm(psOpm)
{
    tTovixAlgCoreMedsigproOpmenhancement* ps = psOpm;
    m_pTabs = new TovixTabWidget(this);
    if (ps->bInputSignalSelectionEnabled && ps->psInputSignalSelection != nullptr)
    {
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psInputSignalSelection,
            {tr("Medical input"), tr("Medical for active shielding"), tr("Reference for active shielding"),
             tr("Medical for QZFM enhancement"), tr("Status for QZFM enhancement")},
            {tr("Medical input")},
            {tr("Medical input"), tr("Medical for active shielding"), tr("Reference for active shielding"),
             tr("Medical for QZFM enhancement"), tr("Status for QZFM enhancement")});
        m_pTabs->addTab(m_pSigsel, tr("Input signal selection"));
    }
    // The struct test matters because the page's constructor reads the struct at once.
    if (ps->bActiveShieldingEnabled && ps->psActiveshielding != nullptr)
    {
        TovixAlgCoreMessage(
            "GUI: Initializing algorithmic layout - Medical signal processing - OPM enhancement - Active shielding...",
            TOVIX_MESSAGE_INFO);
        m_pShield = new TabAlgoStructureTovixOpmenhancementActiveshielding(ps->psActiveshielding, this, nullptr);
        m_pTabs->addTab(m_pShield, tr("Active shielding"));
    }
    if (ps->bQzfmEnhancementEnabled && ps->psQzfm != nullptr)
    {
        TovixAlgCoreMessage(
            "GUI: Initializing algorithmic layout - Medical signal processing - OPM enhancement - QZFM enhancement...",
            TOVIX_MESSAGE_INFO);
        m_pQzfm = new TabAlgoStructureTovixOpmenhancementQzfmenhancement(ps->psQzfm, this, nullptr);
        m_pTabs->addTab(m_pQzfm, tr("QZFM enhancement"));
    }
    // Needs the page pointers set above, and sets m_pOverview, which the next line inserts in
    // front of the pages.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixOpmenhancement::buildOverview()
{
    tTovixAlgCoreMedsigproOpmenhancement* ps = m_psOpm;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    // Same tests as in the constructor. They also guard the addresses taken below, which lead
    // through the sub-module's pointer and would not be valid for a null one.
    const bool bSel = ps->bInputSignalSelectionEnabled && ps->psInputSignalSelection != nullptr;
    const bool bShield = ps->bActiveShieldingEnabled && ps->psActiveshielding != nullptr;
    const bool bQzfm = ps->bQzfmEnhancementEnabled && ps->psQzfm != nullptr;
    // The last four numbers are column, row, width and height. This block covers rows 0 to 9, the
    // shielding rows 2 to 5 and QZFM rows 6 to 9, which leaves rows 0 to 2 beside the selection
    // free for the direct medical path.
    locOverviewBlock(o, tr("Signal\nselection"), tr("Sig.\nsel."), bSel, m_pSigsel,
                     bSel ? &ps->psInputSignalSelection->bActive : nullptr, 0, 0, 1, 9);
    locOverviewBlock(o, tr("Active\nshielding"), tr("Act.\nshield."), bShield, m_pShield,
                     bShield ? &ps->psActiveshielding->bActive : nullptr, 2, 2, 1, 3);
    locOverviewBlock(o, tr("QZFM\nenhancement"), tr("QZFM.\nenh."), bQzfm, m_pQzfm,
                     bQzfm ? &ps->psQzfm->bActive : nullptr, 2, 6, 1, 3);
    o->addLabel(tr("Input"), tr("Input"), Qt::AlignTop | Qt::AlignLeft, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("sig."), Qt::AlignBottom | Qt::AlignLeft, -1, 0.5, 0, 0);
    o->addLabel(tr("Medical input"), tr("Medical input"), Qt::AlignTop | Qt::AlignRight, 9.9, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("sig."), Qt::AlignBottom | Qt::AlignRight, 9.9, 0.5, 0, 0);
    // Column 1.5 is the middle of the gap between the selection's right edge (1) and the blocks at
    // 2; each row matches an arrow below.
    locOverviewLabels(o, tr("Medical input"), tr("ME in."), tr("signals"), tr("signals"), 1.5, 2.5);
    locOverviewLabels(o, tr("Reference"), tr("Ref."), QString(), QString(), 1.5, 4.5);
    locOverviewLabels(o, tr("Medical input"), tr("ME in."), QString(), QString(), 1.5, 6.5);
    locOverviewLabels(o, tr("Status"), tr("Stat."), QString(), QString(), 1.5, 8.5);
    o->addLabel(tr("Medical output"), tr("ME out."), Qt::AlignTop | Qt::AlignRight, 9.9, 2.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom | Qt::AlignRight, 9.9, 2.5, 0, 0);
    locOverviewArrow(o, -1, 0.5, 0, 0.5);
    locOverviewArrow(o, 1, 0.5, 10, 0.5);
    locOverviewArrow(o, 1, 2.5, 2, 2.5);
    locOverviewArrow(o, 1, 4.5, 2, 4.5);
    locOverviewArrow(o, 1, 6.5, 2, 6.5);
    locOverviewArrow(o, 1, 8.5, 2, 8.5);
    // Starts at the shielding's right edge, 2 + 1 = 3, and ends at column 10, just past its labels
    // at 9.9.
    locOverviewArrow(o, 3, 2.5, 10, 2.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
